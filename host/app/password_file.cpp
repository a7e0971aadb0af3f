#include "password_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "marlin/printable_text.h"

namespace marlin::host {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

Expected<std::string> ReadPasswordLine(std::FILE* in, const std::string& name) {
  std::string line;
  for (;;) {
    errno = 0;
    const int c = std::fgetc(in);
    if (c == EOF) {
      if (std::ferror(in) != 0) {
        const int error = errno;
        return Error{"cannot read the password from " + name + ": " +
                     (error != 0 ? std::strerror(error) : "read error")};
      }
      break;
    }
    if (c == '\n') {
      break;
    }
    if (c == '\0') {
      return Error{"the first line of " + name + " holds a NUL byte, which no password can hold"};
    }
    // One byte more than a password may have, for the '\r' of a CRLF line ending.
    if (line.size() > kMaxPasswordBytes) {
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  if (line.size() > kMaxPasswordBytes) {
    return Error{"the first line of " + name + " is longer than " +
                 std::to_string(kMaxPasswordBytes) +
                 " bytes; the password file holds the password on its first line"};
  }
  return line;
}

Expected<std::string> ReadPasswordFile(const std::string& path) {
  if (path == "-") {
    return ReadPasswordLine(stdin, "standard input");
  }
  const std::string name = PrintableText(path);
  // O_NOCTTY: a terminal named as the file does not become the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    return Error{"cannot read the password from " + name + ": " + std::strerror(error)};
  }
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "r"));
  if (!file) {
    const int error = errno;
    ::close(fd);
    return Error{"cannot read the password from " + name + ": " + std::strerror(error)};
  }
  return ReadPasswordLine(file.get(), name);
}

}  // namespace marlin::host
