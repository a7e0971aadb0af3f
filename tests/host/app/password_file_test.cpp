// The password read from the first line of a file (--password-file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host_test_support.h"
#include "password_file.h"

namespace marlin::host {
namespace {

namespace fs = std::filesystem;

TEST(PasswordFile, TheFirstLineWithoutItsLineEnding) {
  struct Case {
    const char* what;
    std::string held;
    std::optional<std::string> password;  // none: refused
    const char* reason = "";              // how the refusal says why
  };
  const std::string longest(kMaxPasswordBytes, 'p');
  const std::vector<Case> cases = {
      {"a line", "secret\n", "secret"},
      {"no line ending", "secret", "secret"},
      {"CRLF", "secret\r\n", "secret"},
      {"CR at the end of the file", "secret\r", "secret"},
      {"further lines", "secret\nsecond\n", "secret"},
      {"spaces kept", " se cret \n", " se cret "},
      {"an empty file", "", ""},
      {"an empty first line", "\nsecret\n", ""},
      {"the longest line", longest + "\r\n", longest},
      {"a longer line", longest + "p\n", std::nullopt, "is longer than 4096 bytes"},
      {"a NUL byte", std::string("sec\0ret\n", 8), std::nullopt, "holds a NUL byte"},
  };
  const fs::path dir = testing::FreshDir("password_file");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / "password";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.held;
    const Expected<std::string> read = ReadPasswordFile(file.string());
    ASSERT_EQ(read.ok(), c.password.has_value()) << (read ? "" : read.error().reason);
    if (read) {
      EXPECT_EQ(*read, *c.password);
    } else {
      EXPECT_NE(read.error().reason.find(c.reason), std::string::npos) << read.error().reason;
      EXPECT_NE(read.error().reason.find(file.string()), std::string::npos);
    }
  }
}

TEST(PasswordFile, AFileThatCannotBeReadSaysWhy) {
  const fs::path dir = testing::FreshDir("password_unreadable");
  struct Case {
    fs::path path;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {dir / "missing", "No such file or directory"},
      {dir, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const Expected<std::string> read = ReadPasswordFile(c.path.string());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().reason,
              "cannot read the password from " + c.path.string() + ": " + c.reason);
  }
}

}  // namespace
}  // namespace marlin::host
