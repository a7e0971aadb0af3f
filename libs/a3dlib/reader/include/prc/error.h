#pragma once

#include <stdexcept>

#include "marlin/expected.h"

namespace prc {

// Why a read failed, naming where ("truncated tessellation section at bit 1234"), and a value
// or that reason. The reader's public functions return Expected and never throw; the exception
// below only travels inside the library.
using Error = marlin::Error;
template <typename T>
using Expected = marlin::Expected<T>;

// Thrown by the bit cursor and the entity readers on malformed input; caught at the reader's
// public entry points and turned into an Error.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace prc
