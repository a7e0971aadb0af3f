#pragma once

#include <span>
#include <string>

namespace zrlib::vtk {

// Where the writer's bytes go, in large chunks.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes all of the bytes, or returns false; the writer stops at the first false.
  virtual bool Write(std::span<const char> bytes) = 0;
};

// Collects everything in memory.
class StringSink final : public ByteSink {
 public:
  bool Write(std::span<const char> bytes) override {
    text_.append(bytes.data(), bytes.size());
    return true;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace zrlib::vtk
