// _fsopen of the Windows runtime: files opened with a sharing mode that denies other opens.
//
// An advisory lock (flock) on the open file stands for the sharing mode. The lock is taken
// before anything is truncated, and a file is only taken once the path still names the locked
// file (another process may have deleted it in between), so a holder's data is never touched
// by a second opener. _unlink (crt_files.cpp) refuses to delete a held file, as Windows does.
//
// Held files are listed in a fixed table that a signal handler can read: SIGINT, SIGTERM and
// SIGHUP delete them, then the signal goes on to whatever handling was there before. An entry
// ends when _unlink deletes its file, or once its descriptor no longer names it (closed).
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

// The redirections are for callers; here the POSIX functions themselves are meant.
#undef fopen

#include "entry_guard.h"
#include "marlin/cleanup_signals.h"
#include "shared_files.h"
#include "windows_path.h"

namespace marlin::win32 {
namespace {

constexpr int kAttempts = 8;

struct HeldFile {
  volatile sig_atomic_t in_use = 0;
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  char path[PATH_MAX] = "";
};

std::array<HeldFile, 8> g_held;
int g_held_count = 0;  // changed only with the cleanup signals blocked
struct sigaction g_previous[kCleanupSignals.size()];

bool Names(const HeldFile& held, const struct stat& info) {
  return info.st_dev == held.device && info.st_ino == held.inode;
}

// The descriptor still holds the file (it has not been closed, nor reused for another file).
bool StillOpen(const HeldFile& held) {
  struct stat open {};
  return ::fstat(held.fd, &open) == 0 && Names(held, open);
}

void RemoveHeldFiles() {
  for (HeldFile& held : g_held) {
    if (held.in_use == 0 || !StillOpen(held)) {
      continue;
    }
    struct stat now {};
    // Only the file this process holds: never one that replaced it under the same name.
    if (::stat(held.path, &now) == 0 && Names(held, now)) {
      ::unlink(held.path);
    }
  }
}

extern "C" void RemoveHeldFilesAndPassOn(int signal_number, siginfo_t* info, void* context) {
  RemoveHeldFiles();
  PassCleanupSignalOn(g_previous, signal_number, info, context);
}

bool IsOurs(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == &RemoveHeldFilesAndPassOn;
}

// Puts our handler in front of whatever handles the signals now (unless it is there already).
void InstallHandlers() {
  struct sigaction action {};
  action.sa_sigaction = &RemoveHeldFilesAndPassOn;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kCleanupSignals.size(); ++i) {
    struct sigaction now {};
    if (::sigaction(kCleanupSignals[i], nullptr, &now) == 0 && !IsOurs(now)) {
      g_previous[i] = now;
      ::sigaction(kCleanupSignals[i], &action, nullptr);
    }
  }
}

// Puts back what was there before, unless someone has installed a handler since.
void RestoreHandlers() {
  for (std::size_t i = 0; i < kCleanupSignals.size(); ++i) {
    struct sigaction now {};
    if (::sigaction(kCleanupSignals[i], nullptr, &now) == 0 && IsOurs(now)) {
      ::sigaction(kCleanupSignals[i], &g_previous[i], nullptr);
    }
  }
}

void EndEntry(HeldFile& held) {
  held.in_use = 0;
  held.fd = -1;
  if (--g_held_count == 0) {
    RestoreHandlers();
  }
}

// Ends the entries whose descriptor has been closed.
void Prune() {
  for (HeldFile& held : g_held) {
    if (held.in_use != 0 && !StillOpen(held)) {
      EndEntry(held);
    }
  }
}

// Records a held file; false when the table is full or the path too long to record.
bool Hold(int fd, const std::string& path, const struct stat& info) {
  if (path.size() >= PATH_MAX) {
    return false;
  }
  Prune();
  for (HeldFile& held : g_held) {
    if (held.in_use != 0) {
      continue;
    }
    held.fd = fd;
    held.device = info.st_dev;
    held.inode = info.st_ino;
    std::memcpy(held.path, path.c_str(), path.size() + 1);
    held.in_use = 1;
    ++g_held_count;
    InstallHandlers();
    return true;
  }
  return false;
}

// The file at the path has been deleted: its entry ends.
void Forget(const std::string& path) {
  for (HeldFile& held : g_held) {
    if (held.in_use != 0 && path == held.path) {
      EndEntry(held);
    }
  }
}

int OpenFlags(const char* mode) {
  int flags = O_CLOEXEC;
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r':
      return flags | (update ? O_RDWR : O_RDONLY);
    case 'w':
      return flags | (update ? O_RDWR : O_WRONLY) | O_CREAT;
    case 'a':
      return flags | (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
      return -1;
  }
}

// Opens and locks the file the path names; -1 with errno set when it is held or cannot be
// opened. `info` describes the locked file.
int OpenLocked(const std::string& path, int flags, struct stat& info) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
      return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno == EWOULDBLOCK ? EACCES : errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    struct stat named {};
    if (::fstat(fd, &info) == 0 && ::stat(path.c_str(), &named) == 0 &&
        named.st_dev == info.st_dev && named.st_ino == info.st_ino) {
      return fd;
    }
    // Deleted or replaced by its holder between our open and our lock: open the new one.
    ::close(fd);
  }
  errno = EACCES;
  return -1;
}

}  // namespace

int UnlinkUnlessHeld(const std::string& posix_path) {
  BlockCleanupSignals block;
  const int fd = ::open(posix_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  // Deleted while locked, so nobody takes the file between the test and the deletion.
  const int result = ::unlink(posix_path.c_str());
  const int error = errno;
  if (result == 0 || error == ENOENT) {
    Forget(posix_path);
  }
  if (fd >= 0) {
    ::close(fd);
  }
  errno = error;
  return result;
}

}  // namespace marlin::win32

extern "C" {

std::FILE* _fsopen(const char* filename, const char* mode, int shflag) {
  return marlin::win32::GuardCrtEntry(static_cast<std::FILE*>(nullptr), [&]() -> std::FILE* {
    if (filename == nullptr || mode == nullptr) {
      errno = EINVAL;
      return nullptr;
    }
    if (shflag == _SH_DENYNO) {
      return marlin_crt_fopen(filename, mode);
    }
    if (shflag != _SH_DENYRW && shflag != _SH_DENYWR && shflag != _SH_DENYRD) {
      errno = EINVAL;
      return nullptr;
    }
    const int flags = marlin::win32::OpenFlags(mode);
    if (flags < 0) {
      errno = EINVAL;
      return nullptr;
    }
    const std::string path = marlin::win32::ToPosixPath(filename);

    marlin::BlockCleanupSignals block;
    struct stat info {};
    const int fd = marlin::win32::OpenLocked(path, flags, info);
    if (fd < 0) {
      return nullptr;
    }
    if (mode[0] == 'w' && ::ftruncate(fd, 0) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, mode);
    if (stream == nullptr) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return nullptr;
    }
    if (!marlin::win32::Hold(fd, path, info)) {
      std::fclose(stream);
      errno = EMFILE;
      return nullptr;
    }
    return stream;
  });
}

}  // extern "C"
