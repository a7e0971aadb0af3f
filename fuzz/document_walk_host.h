// The host side of the document walk fuzzer: a host whose tables the plug-in's call wrappers
// reach, with one document open. Kept apart from the fuzzer itself, and free of the host's
// and qpdf's headers, because the fuzz build compiles the host as C++17 (clang cannot compile
// qpdf 11's headers as C++20 with libstdc++ 12) and the plug-in as C++20.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AVExpT.h"

class WalkHost {
 public:
  // Streams spill into `directory` and decode to at most `stream_size_limit` bytes.
  WalkHost(const std::string& directory, std::uint64_t stream_size_limit);
  ~WalkHost();
  WalkHost(const WalkHost&) = delete;
  WalkHost& operator=(const WalkHost&) = delete;

  // Opens the PDF as `marlin` opens it and makes it the active document; null when it cannot
  // be opened.
  AVDoc Open(const std::string& path);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
