#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "prc/error.h"
#include "prc/model.h"

namespace prc {

// The version whose field layout the reader knows natively; schema version blocks of newer
// writers run when their version is above it.
inline constexpr std::uint32_t kReaderVersion = 8137;

// Reads a whole PRC file held in memory. Never throws; a malformed file gives an Error whose
// reason names the section and bit where reading stopped.
Expected<File> read_file(std::span<const std::uint8_t> bytes);

// The same, taking the bytes over: they are released as soon as the last section has been
// inflated, before the largest part of the model is built.
Expected<File> read_file(std::vector<std::uint8_t>&& bytes);

// Reads a PRC file from disk.
Expected<File> read_file(const std::filesystem::path& path);

}  // namespace prc
