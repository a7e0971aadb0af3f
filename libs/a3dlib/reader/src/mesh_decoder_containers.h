#pragma once

// Containers of the highly compressed mesh decoder, shaped for its traffic: a million-triangle
// mesh closes about a million edges and gives most vertices exactly one normal, and a node or a
// vector allocated for each of those costs more than the decoding itself.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace prc {

// A set of 64-bit keys (never all ones) in one open-addressed table kept at most half full.
class KeySet {
 public:
  bool contains(std::uint64_t key) const {
    for (std::size_t i = slot(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == key) {
        return true;
      }
      if (slots_[i] == kEmpty) {
        return false;
      }
    }
  }

  void insert(std::uint64_t key) {
    if (2 * (size_ + 1) > slots_.size()) {
      grow();
    }
    for (std::size_t i = slot(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == key) {
        return;
      }
      if (slots_[i] == kEmpty) {
        slots_[i] = key;
        ++size_;
        return;
      }
    }
  }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static constexpr unsigned kFirstBits = 6;

  std::size_t slot(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }

  void grow() {
    std::vector<std::uint64_t> old(std::size_t{1} << (bits_ + 1), kEmpty);
    old.swap(slots_);
    ++bits_;
    size_ = 0;
    for (const std::uint64_t key : old) {
      if (key != kEmpty) {
        insert(key);
      }
    }
  }

  unsigned bits_ = kFirstBits;
  std::vector<std::uint64_t> slots_ =
      std::vector<std::uint64_t>(std::size_t{1} << kFirstBits, kEmpty);
  std::size_t size_ = 0;
};

// The normal numbers of one vertex, in the order they were added: the first inline, any more in
// a vector of their own.
class NormalList {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::uint32_t front() const { return first_; }
  std::uint32_t back() const { return (*this)[size_ - 1]; }
  std::uint32_t operator[](std::size_t i) const { return i == 0 ? first_ : more_[i - 1]; }

  void push_back(std::uint32_t normal) {
    if (size_ == 0) {
      first_ = normal;
    } else {
      more_.push_back(normal);
    }
    ++size_;
  }

 private:
  std::uint32_t first_ = 0;
  std::uint32_t size_ = 0;
  std::vector<std::uint32_t> more_;
};

}  // namespace prc
