#pragma once

#include <string>

#include <windows.h>

#include "marlin/expected.h"
#include "zrlib/vtk/polydata_writer.h"

namespace zrlib {

// The options dialog: its title, prompt and choices. The index of a choice is its option
// value (ZRVTK::OPTION_ASCII, ZRVTK::OPTION_BINARY).
inline constexpr const char* kOptionsTitle = "VTK Output Options";
inline constexpr const char* kOptionsPrompt = "Format of the VTK file";
inline constexpr const char* kAsciiChoice = "ASCII";
inline constexpr const char* kBinaryChoice = "BINARY";

enum class OptionsAnswer { kChosen, kCancelled };

// Asks the user for the output format, preselecting `option` (BINARY when it is no known
// value); a choice replaces `option`, a cancel leaves it. Off Windows the desktop service asks;
// without one there is nobody to ask: `option` stays and the answer is kChosen. On Windows the
// dialog resource of the module asks, owned by `owner` (may be null). Sets the library error when
// the dialog cannot be shown or answers with something that is not one of its choices.
OptionsAnswer AskOutputOptions(int& option, HWND owner);

// ZRVTK::OPTION_ASCII or ZRVTK::OPTION_BINARY.
bool IsKnownOption(int option);

// Fails, saying why, when MeshToVTK cannot take these arguments.
marlin::Expected<void> CheckWriteArguments(int option, int reserved);

// The encoding for a checked option value.
vtk::Encoding EncodingOf(int option);

}  // namespace zrlib
