/*
 * Installs a host in the test process and gives the tests short ways to open fixtures and read
 * their 3D streams. InstalledHost builds the host and points the global table pointers at it, Open
 * adds a document to it, and ThreeDStreams and ReadAllFiltered then work through those globals.
 * They therefore need a living InstalledHost, and ThreeDStreams also needs an open document. The
 * globals are shared by the whole process, so only one InstalledHost can be in use at a time.
 */
#include "host_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace marlin::host::testing {

std::string FixturePath(const std::string& name) {
  return std::string(MARLIN_FIXTURE_DIR) + "/pdf/" + name;
}

std::string PrcFixturePath(const std::string& name) {
  return std::string(MARLIN_FIXTURE_DIR) + "/prc/" + name;
}

// A file that cannot be opened gives an empty vector and no error.
std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

struct ScratchRoot {
  std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / ("marlin_host_" + std::to_string(::getpid()));
  // Uses the form that takes an error code, because an exception leaving a destructor would end
  // the process.
  ~ScratchRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::filesystem::path FreshDir(const std::string& name) {
  // Made on the first call and destroyed at normal process exit, which removes every directory
  // made under it.
  static const ScratchRoot root;
  std::filesystem::path dir = root.path / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// host_ is declared before installation_, so it exists when the installation takes its reference
// and is destroyed after it.
InstalledHost::InstalledHost(HostSettings settings)
    : host_(std::make_unique<Host>(std::move(settings))),
      installation_(std::make_unique<HostInstallation>(*host_)) {
  gExtensionID = host_->NewExtension("Test.api");
  gCoreHFT = host_->tables.Table("Core");
  gAcroSupportHFT = host_->tables.Table("AcroSupport");
  gCosHFT = host_->tables.Table("Cos");
  gPDModelHFT = host_->tables.Table("PDModel");
  gAcroViewHFT = host_->tables.Table("AcroView");
}

// This body runs before the members are destroyed, so the globals are cleared while the host still
// exists.
InstalledHost::~InstalledHost() {
  gCoreHFT = gAcroSupportHFT = gCosHFT = gPDModelHFT = gAcroViewHFT = nullptr;
  gExtensionID = nullptr;
}

void InstalledHost::Open(const std::string& fixture, const std::optional<std::string>& password) {
  OpenResult opened =
      QpdfDocument::Open(FixturePath(fixture), password, host_->NextDocumentSerial());
  // A failed ASSERT returns from this function only; the calling test goes on, without the
  // document.
  ASSERT_TRUE(opened.ok()) << fixture << ": " << opened.error().reason;
  host_->AddDocument(std::move(opened).value());
}

ReadResult ReadAllFiltered(CosObj stream) {
  ReadResult result;
  ASStm stm = CosStreamOpenStm(stream, cosOpenFiltered);
  char buffer[1024];
  for (;;) {
    const ASTCount got = ASStmRead(buffer, 1, 1024, stm);
    result.reads.push_back(got);
    result.data.insert(result.data.end(), buffer, buffer + got);
    // Data whose length is a multiple of 1024 needs one more read, which returns 0.
    if (got < 1024) {
      break;
    }
  }
  ASStmClose(stm);
  return result;
}

std::vector<CosObj> ThreeDStreams() {
  std::vector<CosObj> streams;
  PDDoc doc = AVDocGetPDDoc(AVAppGetActiveDoc());
  const ASAtom three_d = ASAtomFromString("3D");
  const ASAtom key = ASAtomFromString("3DD");
  for (ASInt32 i = 0; i < PDDocGetNumPages(doc); ++i) {
    PDPage page = PDDocAcquirePage(doc, i);
    for (ASInt32 j = 0; j < PDPageGetNumAnnots(page); ++j) {
      PDAnnot annot = PDPageGetAnnot(page, j);
      // The validity check comes first, so the subtype is not asked of an invalid annotation.
      if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != three_d) {
        continue;
      }
      CosObj value = CosDictGet(PDAnnotGetCosObj(annot), key);
      if (CosObjGetType(value) == CosStream) {
        streams.push_back(value);
      }
    }
    PDPageRelease(page);
  }
  return streams;
}

}  // namespace marlin::host::testing
