// The password of encrypted documents read from a file (--password-file), so that it never
// stands on the command line, where every user of the machine can read it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "marlin/expected.h"

namespace marlin::host {

// The longest password line read; a longer first line is taken for a file that holds no
// password (PDF passwords are at most 127 bytes).
inline constexpr std::size_t kMaxPasswordBytes = 4096;

// The first line of `in` without its line ending ("\n" or "\r\n"; a last line needs none).
// `name` says in the reasons where it came from.
Expected<std::string> ReadPasswordLine(std::FILE* in, const std::string& name);

// The first line of the file at `path`; "-" reads it from standard input.
Expected<std::string> ReadPasswordFile(const std::string& path);

}  // namespace marlin::host
