// Inflating the zlib-compressed sections of a PRC file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace prc {

// An inflated section, in one malloc'd block sized to its contents.
class InflatedSection {
 public:
  InflatedSection() = default;
  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }

 private:
  friend class SectionBuffer;
  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t, Free> data_;
  std::size_t size_ = 0;
};

// Inflates the zlib stream starting at `offset` (up to its end marker). `compressed_bound` is
// how many bytes from `offset` on the stream can occupy at most (up to the next section);
// 0 when unknown. Throws FormatError, naming `section`, when the stream is corrupt, ends early
// or inflates beyond the section limit (1 GiB).
//
// With libdeflate, a section is first inflated whole into a block sized from its bound;
// a section that does not fit it (or that libdeflate refuses) is streamed through zlib into a
// block grown with realloc, which moves large blocks by remapping pages rather than copying
// them, so inflating never holds two copies of a section.
InflatedSection inflate_section(std::span<const std::uint8_t> file, std::uint32_t offset,
                                const char* section, std::size_t compressed_bound = 0);

}  // namespace prc
