/*
 * Small value types whose members start at zero; two UniqueIds are equal when all words match.
 */
#pragma once

#include <array>
#include <cstdint>

namespace prc {

struct UniqueId {
  std::array<std::uint32_t, 4> words{};
  friend bool operator==(const UniqueId&, const UniqueId&) = default;
};

struct Vector2 {
  double x = 0, y = 0;
};

struct Vector3 {
  double x = 0, y = 0, z = 0;
};

}  // namespace prc
