// The input formats of the conversion and VTK writer fuzz targets, read by the targets and
// written by make_fuzz_seeds from the PRC fixtures. Little-endian throughout; every count is
// cut to what the bytes left can hold, so any input is a valid one.
//
// Tessellation input (tessellation_mesh_fuzzer):
//   u32 entity type the library reports (172 a 3D tessellation, up to 176; others unknown)
//   u8  faults: kFail* bits, each making one library answer fail or hand out a null array
//   u8  non-zero when normals must be recalculated (the index array then has no normal entries)
//   u8  non-zero when a placement follows: 16 f64, column-major
//   u32 n, n f64 coordinates
//   u32 n, n u32 triangulated index entries
//   u32 n face records, each: u16 used-entities flags, u32 first entry, u32 texture entries per
//       vertex, u32 n, n u32 sizes
//
// Mesh collection input (vtk_writer_fuzzer):
//   u8  kAscii bit: the encoding
//   meshes until the bytes end, each: u32 n, n × 3 f32 vertices, u32 n, n × 4 i32 faces
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace fuzzinput {

// Bits of the tessellation input's fault byte.
inline constexpr std::uint8_t kFailBaseGet = 1;
inline constexpr std::uint8_t kFailEntityType = 2;
inline constexpr std::uint8_t kFailTess3DGet = 4;
inline constexpr std::uint8_t kNullCoordinates = 8;
inline constexpr std::uint8_t kNullIndices = 16;
inline constexpr std::uint8_t kNullFaces = 32;

// Bit of the mesh collection input's first byte.
inline constexpr std::uint8_t kAscii = 1;

// Reads values off the front of the input; past the end every value reads as zero.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  template <class T>
  T Read() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (bytes_.size() >= sizeof(T)) {
      std::memcpy(&value, bytes_.data(), sizeof(T));
      bytes_ = bytes_.subspan(sizeof(T));
    } else {
      bytes_ = {};
    }
    return value;
  }

  // A count followed by that many values, cut to what is left.
  template <class T>
  std::vector<T> ReadArray() {
    const std::size_t stated = Read<std::uint32_t>();
    const std::size_t count =
        stated < bytes_.size() / sizeof(T) ? stated : bytes_.size() / sizeof(T);
    std::vector<T> values(count);
    if (count > 0) {
      std::memcpy(values.data(), bytes_.data(), count * sizeof(T));
      bytes_ = bytes_.subspan(count * sizeof(T));
    }
    return values;
  }

  bool empty() const { return bytes_.empty(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

class Writer {
 public:
  template <class T>
  void Write(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes_.insert(bytes_.end(), p, p + sizeof(T));
  }

  template <class T>
  void WriteArray(std::span<const T> values) {
    Write(static_cast<std::uint32_t>(values.size()));
    for (const T& v : values) {
      Write(v);
    }
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace fuzzinput
