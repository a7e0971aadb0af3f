// The plug-in's last error: what the export command reads after a failing step is the message
// that step stored, whole and as it was stored, whatever came before it or after the reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LastError.h"

namespace {

std::string LastError() {
  return static_cast<const char*>(GetLastErrorMessage());
}

// Read while the program starts, before any test stores a message.
const std::string kAtStart = LastError();

TEST(LastError, IsEmptyUntilAStepStoresOne) {
  EXPECT_EQ(kAtStart, "");
}

TEST(LastError, TheMessageStoredLastIsReadWholeAndReadingLeavesIt) {
  // Each one replaces the one before: longer, shorter, empty, and back.
  const std::vector<std::string> messages = {
      "Unable to load model file",
      "Bad",
      "Invalid product occurence tree [Cyclic reference]",
      "",
      "Unable to read the 3D stream [The stream's data cannot be read: 100% %s %n]",
      "Datei \xC3\xBC"
      "berpr\xC3\xBC"
      "fen",
      std::string(1 << 20, 'x') + "end"};
  for (const std::string& message : messages) {
    SetLastErrorMessage(message.c_str());
    EXPECT_EQ(LastError(), message);
    EXPECT_EQ(GetLastErrorMessage().GetLength(), static_cast<int>(message.size()));
    EXPECT_EQ(LastError(), message) << "read a second time";
  }
}

TEST(LastError, ANullMessageClearsIt) {
  SetLastErrorMessage("Unable to retrieve tesselation data");
  SetLastErrorMessage(nullptr);
  EXPECT_EQ(LastError(), "");
}

TEST(LastError, IsACopyOfTheMessageNotOfWhereItCameFrom) {
  // The step's buffer changes, or goes, after it stored its message.
  std::vector<char> buffer(64);
  std::snprintf(buffer.data(), buffer.size(), "%s", "Unable to create PRC file");
  SetLastErrorMessage(buffer.data());
  std::snprintf(buffer.data(), buffer.size(), "%s", "overwritten");
  buffer.clear();
  buffer.shrink_to_fit();
  EXPECT_EQ(LastError(), "Unable to create PRC file");

  // What a caller read stays what it read when a later step stores another message.
  const CString read = GetLastErrorMessage();
  SetLastErrorMessage("Not enough memory to convert the model");
  EXPECT_STREQ(static_cast<const char*>(read), "Unable to create PRC file");
}

}  // namespace
