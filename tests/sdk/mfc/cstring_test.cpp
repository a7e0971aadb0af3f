/*
 * Checks the CString behaviours that the program's text handling depends on: formatting,
 * comparing, copying and writing straight into the buffer. Each test builds its own strings and
 * shares no state.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CStringTest, FormatsTheWayThePlugInFormatsItsTexts) {
  CString title;
  title.Format("%s %s version %d.%d", "Marlin for", "Acrobat 9", 1, 0);
  EXPECT_STREQ(title, "Marlin for Acrobat 9 version 1.0");

  // A text longer than any small fixed buffer, and an argument that is the string itself.
  const std::string long_name(1000, 'x');
  CString path;
  path.Format("%s\\MRVTemp.prc", long_name.c_str());
  EXPECT_EQ(path.GetLength(), 1000 + 12);
  // The argument points into the string being written, so the result has to be complete before the
  // old text goes. The backslash and the 11-character file name gave 1012; the two brackets make
  // 1014.
  path.Format("[%s]", static_cast<LPCTSTR>(path));
  EXPECT_EQ(path.GetLength(), 1000 + 14);
  EXPECT_EQ(path.GetString()[0], '[');

  CString empty("was here");
  empty.Format("%s", "");
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(CStringTest, ComparesByTextWithStringsAndPointersOnEitherSide) {
  const CString a("Acrobat 9");
  const CString b(a);
  const char* text = "Acrobat 9";
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == text);
  EXPECT_TRUE(text == a);
  EXPECT_FALSE(a != "Acrobat 9");
  EXPECT_TRUE(a != "Acrobat ????");
  // A null pointer builds an empty string, equal to a default one.
  EXPECT_TRUE(CString() == CString(nullptr));
  EXPECT_TRUE(CString() == "");
}

TEST(CStringTest, CopiesAreIndependent) {
  CString original("one");
  CString copy = original;
  copy += " two";
  original = "changed";
  EXPECT_STREQ(copy, "one two");
  EXPECT_STREQ(original, "changed");
}

TEST(CStringTest, BufferRoundTrip) {
  CString s;
  char* buffer = s.GetBuffer(MAX_PATH);
  std::snprintf(buffer, MAX_PATH, "%s", "C:\\temp\\");
  // Writing through the pointer leaves the stored length behind; ReleaseBuffer recounts up to the
  // terminator, here 8.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 8);
  EXPECT_TRUE(s == "C:\\temp\\");
}

}  // namespace
