#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace marlin {

// Why something failed, in plain words that name where ("truncated tessellation section at
// bit 1234", "No space left on device").
struct Error {
  std::string reason;
};

// A value or the reason there is none. Our own libraries and programs return this from every
// step that can fail; the compiler refuses to let a caller drop it unlooked-at. Exceptions stay
// inside a library: its entry points catch them and hand out an Error.
//
// A step whose callers must tell its failures apart (a document that needs a password from a
// damaged one) fails with an error type of its own, which holds the `reason` as Error does
// beside what kind of failure it was.
template <typename T, typename E = Error>
class [[nodiscard]] Expected {
  static_assert(!std::is_same_v<std::remove_cv_t<T>, E>, "an error is not a value");

 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }

  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

// Success without a value (`return {};`), or the reason of the failure.
template <typename E>
class [[nodiscard]] Expected<void, E> {
 public:
  Expected() = default;
  Expected(E error) : error_(std::move(error)), failed_(true) {}

  [[nodiscard]] bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  const E& error() const { return error_; }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace marlin
