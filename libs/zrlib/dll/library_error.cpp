/*
 * Keeps one error text per process behind a mutex; function-local statics construct both on first
 * use, and reading returns a copy made under the lock.
 */
#include "library_error.h"

#include <mutex>
#include <utility>

namespace zrlib {
namespace {

std::mutex& ErrorMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& ErrorText() {
  static std::string text;
  return text;
}

}  // namespace

void SetLibraryError(std::string text) {
  const std::lock_guard<std::mutex> lock(ErrorMutex());
  ErrorText() = std::move(text);
}

std::string LibraryError() {
  const std::lock_guard<std::mutex> lock(ErrorMutex());
  return ErrorText();
}

}  // namespace zrlib
