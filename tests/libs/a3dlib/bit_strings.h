#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace prc_test {

// Bytes from a string of '0'/'1' (other characters ignored), most significant bit first,
// zero-padded to a whole byte.
std::vector<std::uint8_t> bits(std::string_view text);

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);

std::filesystem::path fixture(std::string_view name);

}  // namespace prc_test
