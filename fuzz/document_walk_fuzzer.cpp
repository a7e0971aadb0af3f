// The plug-in's document walk over the host's qpdf tables: the input is a PDF, opened as
// `marlin` opens it, and every PRC stream of its 3D annotations goes through the temporary
// PRC file into the real A3DLIB.dll (beside the fuzzer, loaded once) and the model tree walk.
// A walk that fails says why, and no walk leaves its temporary file behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "A3DLibraryBinding.h"
#include "LastError.h"
#include "PrcStreamExtraction.h"
#include "document_walk_host.h"

namespace {

// Streams decode to at most this much here: enough for every real model, and a compression
// bomb stays well within the fuzzer's memory limit.
constexpr std::uint64_t kStreamSizeLimit = std::uint64_t{64} << 20;

std::string g_dir;

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void RemoveDirectory() {
  ::unlink((g_dir + "/input.pdf").c_str());
  ::rmdir(g_dir.c_str());
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/marlin-walk-fuzz-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  g_dir = pattern;
  std::atexit(RemoveDirectory);
  ::setenv("temp", g_dir.c_str(), 1);
  // The library stays loaded for the whole run, as in a viewer that exports again and again;
  // each input initialises and terminates it.
  if (LoadA3DLibrary() == nullptr) {
    std::fprintf(stderr, "%s\n", static_cast<const char*>(GetLastErrorMessage()));
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string pdf = g_dir + "/input.pdf";
  if (std::FILE* file = std::fopen(pdf.c_str(), "wb")) {
    const bool written = std::fwrite(data, 1, size, file) == size;
    Require(std::fclose(file) == 0 && written);
  } else {
    std::abort();
  }

  WalkHost host(g_dir, kStreamSizeLimit);
  const AVDoc document = host.Open(pdf);
  if (document == nullptr) {
    return 0;
  }

  Require(InitializeA3DLibrary() == 1);
  ON_ClassArray<ON_Mesh> meshes;
  SetLastErrorMessage("");
  const int walked = Convert3DAnnotations(document, meshes);
  TerminateA3DLibrary();
  Require(walked != 0 || !GetLastErrorMessage().IsEmpty());
  Require(!Exists(g_dir + "/MRVTemp.prc"));
  return 0;
}
