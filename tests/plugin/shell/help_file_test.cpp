// The help file: a compiled HTML help file built from the sources in the repository, which
// explains every message the plug-in can show.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace marlin::test {
namespace {

// Binary mode matters on Windows, where text mode would change line endings and could stop at a
// Ctrl-Z byte inside the compiled file. A file that cannot be opened gives an empty string, so the
// caller's checks fail instead of this function.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HelpFile, IsACompiledHtmlHelpFileWithEveryPage) {
  const std::string chm = ReadFile(MARLIN_HELP_FILE);
  // A missing or empty file stops the test here, before the signature and page checks add failures
  // of their own.
  ASSERT_GE(chm.size(), 4u);
  EXPECT_EQ(chm.substr(0, 4), "ITSF");
  // The directory of the file names its pages uncompressed.
  for (const char* page : {"/index.html", "/export.html", "/options.html", "/alerts.html"}) {
    EXPECT_NE(chm.find(page), std::string::npos) << page;
  }
}

TEST(HelpFile, ExplainsEveryMessage) {
  const std::string alerts = ReadFile(MARLIN_HELP_SOURCE_DIR "/alerts.html");
  // Each message is searched for byte for byte, spelling and punctuation included. In the page it
  // must therefore stand on one line, with no markup or character entity inside it.
  const std::vector<std::string> messages = {
      "Unable to create the Marlin menu",
      "This plug-in is designed to work with Acrobat 9 only",
      "Error displaying Marlin for Acrobat help file.",
      "Unable to load Acrobat 3D Library (A3DLIB.DLL)",
      "Incompatible Acrobat 3D Library [Invalid major version]",
      "Incompatible Acrobat 3D Library [Invalid minor version]",
      "Unable to initialize the Acrobat 3D Library",
      "Unable to create PRC file",
      "Unable to load model file",
      "Unable to retrieve model file data",
      "Unable to retrieve product occurence data",
      "Unable to retrieve part definition data",
      "Unable to retrieve representation item data",
      "Unable to retrieve tesselation data",
      "Unable to get tesselation type",
      "Unsupported tesselation type",
      "Unable to retrieve tesselation 3d data",
  };
  for (const std::string& message : messages) {
    EXPECT_NE(alerts.find(message), std::string::npos) << message;
  }
  // The search is case-sensitive, so a lower-case "binary" or "ascii" alone would not satisfy it.
  const std::string options = ReadFile(MARLIN_HELP_SOURCE_DIR "/options.html");
  EXPECT_NE(options.find("BINARY"), std::string::npos);
  EXPECT_NE(options.find("ASCII"), std::string::npos);
}

}  // namespace
}  // namespace marlin::test
