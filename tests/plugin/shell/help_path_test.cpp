// Where Help looks for the help file: the module's directory, up to and including its last
// separator, then "Marlin.chm".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AboutHelp.h"

namespace marlin::test {
namespace {

TEST(HelpPath, IsTheModulesDirectoryAndMarlinChm) {
  struct Case {
    const char* module;
    const char* help;
  };
  const std::vector<Case> cases = {
      {"C:\\Program Files\\Adobe\\Acrobat 9.0\\Acrobat\\plug_ins\\Marlin.api",
       "C:\\Program Files\\Adobe\\Acrobat 9.0\\Acrobat\\plug_ins\\Marlin.chm"},
      {"D:\\Plug ins\\Marlin.api", "D:\\Plug ins\\Marlin.chm"},
      {"C:\\Marlin.api", "C:\\Marlin.chm"},
      {"/opt/acrobat 9/plug_ins/Marlin.api", "/opt/acrobat 9/plug_ins/Marlin.chm"},
      {"/opt/acrobat/bin/marlin", "/opt/acrobat/bin/Marlin.chm"},
      {"/Marlin.api", "/Marlin.chm"},
      {"C:\\dir.with.dots\\Marlin.renamed.api", "C:\\dir.with.dots\\Marlin.chm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HelpPathForModule(c.module), c.help) << c.module;
  }
}

TEST(HelpPath, APathWithoutADirectoryGivesNoHelpPath) {
  EXPECT_EQ(HelpPathForModule("Marlin.api"), "");
  EXPECT_EQ(HelpPathForModule(""), "");
}

}  // namespace
}  // namespace marlin::test
