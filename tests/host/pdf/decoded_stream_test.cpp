// The spill buffer that holds a decoded stream: memory up to its limit, then an unlinked file.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "decoded_stream.h"
#include "host_error.h"
#include "host_test_support.h"

namespace marlin::host {
namespace {

namespace fs = std::filesystem;

TEST(SpillBuffer, KeepsOrderAcrossMemoryAndFile) {
  const fs::path dir = testing::FreshDir("spill");
  SpillBuffer buffer(dir.string(), 10);
  std::vector<unsigned char> data(100);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<unsigned char>(i);
  buffer.Append(data.data(), 7);
  buffer.Append(data.data() + 7, 93);
  EXPECT_TRUE(buffer.spilled());
  EXPECT_EQ(buffer.size(), 100u);
  // The spill file has no name: nothing is in the directory, even while the buffer holds it.
  EXPECT_TRUE(fs::is_empty(dir));
  std::vector<char> out;
  char piece[9];
  for (std::size_t got = 0; (got = buffer.Read(piece, sizeof piece)) > 0;)
    out.insert(out.end(), piece, piece + got);
  ASSERT_EQ(out.size(), 100u);
  for (std::size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(out[i]), i);
}

TEST(SpillBuffer, AnUnusableDirectoryIsAHostError) {
  SpillBuffer buffer("/nonexistent/marlin", 1);
  const unsigned char data[4] = {1, 2, 3, 4};
  EXPECT_THROW(buffer.Append(data, sizeof data), HostError);
}

}  // namespace
}  // namespace marlin::host
