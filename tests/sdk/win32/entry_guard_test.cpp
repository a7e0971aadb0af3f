// The layer's C entry points when memory runs out inside them: each fails as its Windows or C
// runtime counterpart fails for lack of memory, and no exception reaches the calling module.
// This program replaces the global allocation functions, so that a test can refuse them.
#include <commdlg.h>
#include <gtest/gtest.h>
#include <io.h>
#include <share.h>
#include <shellapi.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "scripted_desktop.h"

namespace {

std::atomic<bool> g_refuse_allocations{false};

}  // namespace

void* operator new(std::size_t size) {
  if (!g_refuse_allocations.load(std::memory_order_relaxed)) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
      return block;
    }
  }
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

// Paths long enough that every string made of them is allocated.
constexpr char kFile[] = "C:\\a\\directory\\name\\long\\enough\\file.prc";
constexpr char kModule[] = "C:\\a\\directory\\name\\long\\enough\\Module.dll";

struct RefusedAllocations {
  RefusedAllocations() { g_refuse_allocations = true; }
  ~RefusedAllocations() { g_refuse_allocations = false; }
};

TEST(EntryGuard, EachEntryPointFailsForLackOfMemoryWithoutThrowing) {
  marlin::test::ScriptedDesktop desktop;
  desktop.AnswerSaveWith(std::string(kFile));
  OPENFILENAMEA dialog{};
  char chosen[MAX_PATH] = "";
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = "Visualization Toolkit VTK Files (*.vtk)\0*.vtk\0";
  dialog.lpstrFile = chosen;
  dialog.nMaxFile = MAX_PATH;

  struct Case {
    const char* name;
    std::function<bool()> call;   // true: the call failed as it should
    std::function<bool()> error;  // true: the error it left says memory ran out
  };
  const auto errno_says = [] { return errno == ENOMEM; };
  const auto last_error_says = [] { return GetLastError() == ERROR_NOT_ENOUGH_MEMORY; };
  const Case cases[] = {
      {"fopen", [] { return fopen(kFile, "rb") == nullptr; }, errno_says},
      {"_fsopen", [] { return _fsopen(kFile, "wb", _SH_DENYWR) == nullptr; }, errno_says},
      {"_unlink", [] { return _unlink(kFile) == -1; }, errno_says},
      {"LoadLibraryExA", [] { return LoadLibraryExA(kModule, nullptr, 0) == nullptr; },
       last_error_says},
      {"SetDllDirectoryA", [] { return SetDllDirectoryA(kModule) == FALSE; }, last_error_says},
      {"GetModuleHandleA", [] { return GetModuleHandleA(kModule) == nullptr; }, last_error_says},
      {"ShellExecuteA",
       [] { return ShellExecuteA(nullptr, "open", kFile, nullptr, nullptr, 0) == nullptr; },
       [] { return true; }},
      {"GetSaveFileNameA", [&] { return GetSaveFileNameA(&dialog) == FALSE; },
       [] { return CommDlgExtendedError() == CDERR_MEMALLOCFAILURE; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    SetLastError(ERROR_SUCCESS);
    bool failed = false;
    bool error_said = false;
    {
      const RefusedAllocations refused;
      failed = c.call();
      error_said = c.error();
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(error_said);
  }
  EXPECT_TRUE(desktop.save_requests.empty()) << "the dialog failed before it asked";
}

}  // namespace
