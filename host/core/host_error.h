// Failures inside the host, and how they reach the plug-in.
//
// Inside the host a failure is a HostError (or any other exception, for instance one of
// qpdf's). No exception leaves a host entry point: GuardEntry catches it, raises its code
// through the ErrorState (which stores it in the plug-in's innermost exception frame, or
// reports it as unhandled) and makes the entry point return its failure value.
#pragma once

#include <stdexcept>
#include <string>

#include "CoreExpT.h"

namespace marlin::host {

class HostError : public std::runtime_error {
 public:
  HostError(ASErrorCode code, const std::string& text) : std::runtime_error(text), code_(code) {}
  ASErrorCode code() const { return code_; }

 private:
  ASErrorCode code_;
};

// The fixed text of an error code, for codes raised without a detailed text.
const char* ErrorCodeText(ASErrorCode code);

}  // namespace marlin::host
