#include "marlin/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableText, KeepsWhatATerminalShowsAsTextAndEscapesTheRest) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"file structure 0, occurrence 2: son 9", "file structure 0, occurrence 2: son 9"},
      {"a\\b \"q\" ~", "a\\b \"q\" ~"},
      // Control characters: a terminal command, line breaks, a tab, NUL, DEL.
      {"\x1b[2J", "\\x1b[2J"},
      {"one\ntwo\r", "one\\x0atwo\\x0d"},
      {std::string("a\tb\0c\x7f", 6), "a\\x09b\\x00c\\x7f"},
      // Well-formed UTF-8 of 2, 3 and 4 bytes stays.
      {"Pi\xc3\xa8"
       "ce \xe2\x82\xac \xf0\x9d\x84\x9e",
       "Pi\xc3\xa8"
       "ce \xe2\x82\xac \xf0\x9d\x84\x9e"},
      // C1 controls in UTF-8 (U+009B is a one-character terminal command on some terminals).
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},
      {"\xc2\xa0", "\xc2\xa0"},
      // Not UTF-8: a lone lead byte, a cut sequence at the end, a stray continuation byte, an
      // overlong form, a surrogate, beyond U+10FFFF, bytes never used.
      {"\xed", "\\xed"},
      {"x\xe2\x82", "x\\xe2\\x82"},
      {"\x80"
       "a",
       "\\x80a"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\xf5\xff", "\\xf5\\xff"},
      // A broken sequence does not swallow the good character after it.
      {"\xe2\xc3\xa9", "\\xe2\xc3\xa9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(marlin::PrintableText(c.in), c.out) << testing::PrintToString(c.in);
  }
}

}  // namespace
