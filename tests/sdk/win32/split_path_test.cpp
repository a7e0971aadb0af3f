#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include <io.h>

namespace {

struct SplitCase {
  const char* path;
  const char* drive;
  const char* dir;
  const char* fname;
  const char* ext;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << '"' << c.path << '"';
}

class SplitPathTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTest, SplitsLikeTheWindowsRuntime) {
  const SplitCase& c = GetParam();
  char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(c.path, drive, dir, fname, ext);
  EXPECT_STREQ(drive, c.drive);
  EXPECT_STREQ(dir, c.dir);
  EXPECT_STREQ(fname, c.fname);
  EXPECT_STREQ(ext, c.ext);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTest,
    testing::Values(SplitCase{"C:\\Program Files\\Adobe\\plug_ins\\Marlin.api",
                              "C:", "\\Program Files\\Adobe\\plug_ins\\", "Marlin", ".api"},
                    SplitCase{"/opt/marlin/bin/plug_ins/Marlin.api", "",
                              "/opt/marlin/bin/plug_ins/", "Marlin", ".api"},
                    SplitCase{"C:/mixed\\separators/name.tar.gz", "C:", "/mixed\\separators/",
                              "name.tar", ".gz"},
                    SplitCase{"dots.in.dir\\name", "", "dots.in.dir\\", "name", ""},
                    SplitCase{"dir\\sub\\", "", "dir\\sub\\", "", ""},
                    SplitCase{"name", "", "", "name", ""},
                    SplitCase{".profile", "", "", "", ".profile"},
                    SplitCase{"name.", "", "", "name", "."}, SplitCase{"C:", "C:", "", "", ""},
                    SplitCase{"C:name.x", "C:", "", "name", ".x"}, SplitCase{"", "", "", "", ""}));

TEST(SplitPathOutputsTest, NullOutputsAreSkipped) {
  char dir[_MAX_DIR];
  _splitpath("D:\\data\\MRVTemp.prc", nullptr, dir, nullptr, nullptr);
  EXPECT_STREQ(dir, "\\data\\");
}

TEST(SplitPathOutputsTest, PartTooLongForItsBufferEmptiesEveryOutput) {
  const std::string path = "C:\\dir\\" + std::string(_MAX_FNAME, 'n') + ".ext";
  char drive[_MAX_DRIVE] = "x", dir[_MAX_DIR] = "x", fname[_MAX_FNAME] = "x", ext[_MAX_EXT] = "x";
  errno = 0;
  _splitpath(path.c_str(), drive, dir, fname, ext);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_STREQ(drive, "");
  EXPECT_STREQ(dir, "");
  EXPECT_STREQ(fname, "");
  EXPECT_STREQ(ext, "");
}

}  // namespace
