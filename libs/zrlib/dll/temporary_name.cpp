#include "temporary_name.h"

#include <chrono>

namespace zrlib {
namespace {

std::uint64_t Seed(std::uint64_t process_id) {
  std::uint64_t seed =
      process_id ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // No entropy source: the clock and the process id still make clashes unlikely, and the
    // exclusive creation makes them harmless.
  }
  return seed;
}

std::string Hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  }
  return text;
}

}  // namespace

TemporaryNames::TemporaryNames(const std::string& name, std::uint64_t process_id)
    : random_(Seed(process_id)) {
  stem_ = '.';
  stem_.append(name, 0, 200);
  stem_ += '.';
}

std::string TemporaryNames::Next() {
  return stem_ + Hex(random_()) + ".tmp";
}

}  // namespace zrlib
