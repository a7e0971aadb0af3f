// Optional trace of the host's dealings with the plug-in (--trace): protocol steps, table
// requests, user-interface calls and stream reads, one line each on stderr.
#pragma once

#include <string>

#include "CoreExpT.h"

namespace marlin::host {

class Trace {
 public:
  void Enable(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }
  void Line(const std::string& text) const;

 private:
  bool enabled_ = false;
};

// "0x20000" and the like.
std::string Hex(ASUns32 value);

}  // namespace marlin::host
