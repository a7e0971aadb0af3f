#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace prc {

// Why a read failed, naming where ("truncated tessellation section at bit 1234").
struct Error {
  std::string reason;
};

// A value or the reason there is none. The reader's public functions return this and never
// throw; the exception below only travels inside the library.
template <typename T>
class Expected {
 public:
  Expected(T value) : state_(std::move(value)) {}
  Expected(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

// Thrown by the bit cursor and the entity readers on malformed input; caught at the reader's
// public entry points and turned into an Error.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace prc
