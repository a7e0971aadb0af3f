#include "bit_strings.h"

#include <fstream>
#include <iterator>

namespace prc_test {

std::vector<std::uint8_t> bits(std::string_view text) {
  std::vector<std::uint8_t> out;
  unsigned count = 0;
  for (char c : text) {
    if (c != '0' && c != '1') {
      continue;
    }
    if (count % 8 == 0) {
      out.push_back(0);
    }
    if (c == '1') {
      out.back() |= static_cast<std::uint8_t>(0x80 >> (count % 8));
    }
    ++count;
  }
  return out;
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path fixture(std::string_view name) {
  return std::filesystem::path(PRC_FIXTURE_DIR) / name;
}

}  // namespace prc_test
