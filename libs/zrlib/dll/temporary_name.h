#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace zrlib {

// Names for the writer's temporary file beside its target: ".<name>.<16 hex digits>.tmp", the
// name cut to 200 bytes so that the whole stays well under the usual 255-byte limit. Each Next()
// draws a new random suffix; the caller creates the file exclusively and asks again on a clash.
class TemporaryNames {
 public:
  // `process_id` goes into the seed, so that two processes starting together still differ.
  TemporaryNames(const std::string& name, std::uint64_t process_id);

  std::string Next();

 private:
  std::string stem_;
  std::mt19937_64 random_;
};

}  // namespace zrlib
