// The safe replacement of the target on Windows: a new file beside the target, flushed, then
// moved over it with MoveFileExA (replace, write through).
#include <windows.h>

#include <algorithm>
#include <span>
#include <string>

#include "file_replacement.h"
#include "system_message.h"
#include "temporary_name.h"

namespace zrlib {
namespace {

// Hands the writer's chunks to a file handle, remembering why a write failed.
class HandleSink final : public vtk::ByteSink {
 public:
  explicit HandleSink(HANDLE handle) : handle_(handle) {}

  bool Write(std::span<const char> bytes) override {
    // WriteFile takes a 32-bit count: larger chunks go in pieces.
    constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
    while (!bytes.empty()) {
      const auto piece = static_cast<DWORD>(std::min(bytes.size(), kLargestWrite));
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data(), piece, &written, nullptr)) {
        error_ = GetLastError();
        return false;
      }
      if (written == 0) {
        error_ = ERROR_WRITE_FAULT;
        return false;
      }
      bytes = bytes.subspan(written);
    }
    return true;
  }

  DWORD error() const { return error_; }

 private:
  HANDLE handle_;
  DWORD error_ = ERROR_SUCCESS;
};

// The new content's file until it is moved over the target; deleted on every other path.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    Close();
    if (!path_.empty() && !kept_) {
      DeleteFileA(path_.c_str());
    }
  }

  // Creates a new file named after `name` in the folder `prefix` names (empty, "dir\" or
  // "C:"); ERROR_SUCCESS or the error of the failure.
  DWORD Create(const std::string& prefix, const std::string& name) {
    TemporaryNames names(name, GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = prefix + names.Next();
      const HANDLE handle = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        handle_ = handle;
        path_ = std::move(candidate);
        return ERROR_SUCCESS;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
        return error;
      }
    }
    return ERROR_FILE_EXISTS;
  }

  HANDLE handle() const { return handle_; }
  const std::string& path() const { return path_; }

  // ERROR_SUCCESS or the error of a failed close; the handle is gone either way.
  DWORD Close() {
    if (handle_ == INVALID_HANDLE_VALUE) {
      return ERROR_SUCCESS;
    }
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed ? ERROR_SUCCESS : GetLastError();
  }

  // The file now lives under another name: do not delete it.
  void Keep() { kept_ = true; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::string path_;
  bool kept_ = false;
};

// Where the file name starts: after the last separator, or after a drive ("C:name").
std::size_t FileNameStart(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string::npos) {
    return separator + 1;
  }
  if (path.size() >= 2 && path[1] == ':') {
    return 2;
  }
  return 0;
}

}  // namespace

marlin::Expected<void> ReplaceFile(const std::string& target, ExistingFile existing_file,
                                   const std::function<bool(vtk::ByteSink&)>& write) {
  if (target.empty()) {
    return marlin::Error{"no file name given"};
  }
  const std::size_t name_start = FileNameStart(target);
  const std::string name = target.substr(name_start);
  if (name.empty() || name == "." || name == "..") {
    return marlin::Error{"it is a directory"};
  }

  const DWORD attributes = GetFileAttributesA(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      return marlin::Error{SystemMessage(error)};
    }
  } else {
    if (existing_file == ExistingFile::kKeep) {
      return marlin::Error{kAppearedAfterChoosing};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return marlin::Error{"it is a directory"};
    }
    // The move would get past a file's own write protection; honour it as a write would.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return marlin::Error{SystemMessage(ERROR_ACCESS_DENIED)};
    }
  }

  TemporaryFile temporary;
  if (const DWORD error = temporary.Create(target.substr(0, name_start), name);
      error != ERROR_SUCCESS) {
    return marlin::Error{SystemMessage(error)};
  }
  HandleSink sink(temporary.handle());
  if (!write(sink)) {
    return marlin::Error{
        SystemMessage(sink.error() != ERROR_SUCCESS ? sink.error() : ERROR_WRITE_FAULT)};
  }
  if (!FlushFileBuffers(temporary.handle())) {
    return marlin::Error{SystemMessage(GetLastError())};
  }
  if (const DWORD error = temporary.Close(); error != ERROR_SUCCESS) {
    return marlin::Error{SystemMessage(error)};
  }
  // A target that was not there at the start is not replaced: a file of that name that
  // appeared meanwhile is someone else's.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (exists ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!MoveFileExA(temporary.path().c_str(), target.c_str(), flags)) {
    const DWORD error = GetLastError();
    if (!exists && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
      return marlin::Error{
          "a file of that name appeared while it was being written; it was left as it was"};
    }
    return marlin::Error{SystemMessage(error)};
  }
  temporary.Keep();
  return {};
}

}  // namespace zrlib
