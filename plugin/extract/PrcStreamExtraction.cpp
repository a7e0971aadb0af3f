#include "PrcStreamExtraction.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <utility>

#include "LastError.h"
#include "ModelTreeWalk.h"

#include <share.h>

// Last: off Windows it redirects fopen, fclose and getenv to the Windows-behaving runtime.
#include <io.h>

namespace {

constexpr size_t kCopyBufferSize = 1024;

// The host's own words for an error it raised.
CString HostErrorText(ASErrorCode code) {
  char text[256] = "";
  ASGetErrorString(code, text, sizeof text);
  text[sizeof text - 1] = '\0';
  return CString(text);
}

void SetHostFailureMessage(const char* what, ASErrorCode code) {
  CString message;
  message.Format("%s [%s]", what, static_cast<const char*>(HostErrorText(code)));
  SetLastErrorMessage(message);
}

// clang-format off
// Closes the stream without letting a failure to close escape.
void CloseStream(ASStm stream) {
  DURING
    ASStmClose(stream);
  HANDLER
  END_HANDLER
}

void ReleasePage(PDPage page) {
  DURING
    PDPageRelease(page);
  HANDLER
  END_HANDLER
}
// clang-format on

// The temporary PRC file of one stream, held against every other export from its creation
// until the model conversion is done with it, then closed and deleted. Where the viewer gives
// all its processes one temporary directory, a second export meanwhile cannot create the file
// and fails, so no export ever converts data another one wrote.
class HeldPrcFile {
 public:
  explicit HeldPrcFile(const CString& path)
      : path_(path), file_(path.IsEmpty() ? nullptr : _fsopen(path, "wb", _SH_DENYWR)) {}
  ~HeldPrcFile() {
    if (file_ != nullptr) {
      fclose(file_);
      _unlink(path_);
    }
  }
  HeldPrcFile(const HeldPrcFile&) = delete;
  HeldPrcFile& operator=(const HeldPrcFile&) = delete;

  FILE* file() const { return file_; }

 private:
  const CString& path_;
  FILE* file_;
};

// Writes the stream into a fresh temporary PRC file and converts it; 0 with the last error set.
int ConvertPrcStream(CosObj stream, const CString& path, ON_ClassArray<ON_Mesh>& meshes,
                     ExportBudget& budget, std::uint64_t copies) {
  HeldPrcFile held(path);
  if (held.file() == nullptr) {
    SetLastErrorMessage("Unable to create PRC file");
    return 0;
  }
  return WriteStreamToFile(stream, held.file()) && ConvertPrcFile(path, meshes, budget, copies);
}

// Calls `visit` with the 3D stream of every valid 3D annotation that carries PRC data, page by
// page and annotation by annotation, until it returns false; false then. `page` holds the page
// being scanned, for the caller to release when the host raises.
template <class Visit>
bool ForEachPrcStream(PDDoc document, PDPage& page, Visit visit) {
  for (ASInt32 i = 0; i < PDDocGetNumPages(document); ++i) {
    page = PDDocAcquirePage(document, i);
    for (ASInt32 j = 0; j < PDPageGetNumAnnots(page); ++j) {
      PDAnnot annotation = PDPageGetAnnot(page, j);
      if (!PDAnnotIsValid(annotation) || PDAnnotGetSubtype(annotation) != ASAtomFromString("3D")) {
        continue;
      }
      CosObj stream = CosDictGet(PDAnnotGetCosObj(annotation), ASAtomFromString("3DD"));
      if (CosObjGetType(stream) != CosStream) {
        continue;  // missing, or a reference dictionary
      }
      if (CosNameValue(CosDictGet(stream, ASAtomFromString("Subtype"))) !=
          ASAtomFromString("PRC")) {
        continue;  // U3D or another format
      }
      if (!visit(stream)) {
        return false;
      }
    }
    PDPage scanned = page;
    page = nullptr;
    ReleasePage(scanned);
  }
  return true;
}

using StreamKey = std::pair<ASUns32, ASUns32>;

StreamKey KeyOf(CosObj stream) {
  return {stream.a, stream.b};
}

}  // namespace

int WriteStreamToFile(CosObj stream, FILE* file) {
  ASStm data = nullptr;
  bool read_failed = false;
  ASErrorCode read_error = genErrNoError;
  int write_errno = 0;
  // clang-format off
  DURING
    data = CosStreamOpenStm(stream, cosOpenFiltered);
    char buffer[kCopyBufferSize];
    for (;;) {
      const ASTCount count = ASStmRead(buffer, 1, kCopyBufferSize, data);
      // Never more than the buffer holds, whatever the host answers.
      const size_t bytes = count > 0 ? std::min(static_cast<size_t>(count), kCopyBufferSize) : 0;
      if (fwrite(buffer, 1, bytes, file) != bytes) {
        write_errno = errno != 0 ? errno : EIO;
        break;
      }
      if (bytes < kCopyBufferSize) {
        break;
      }
    }
  HANDLER
    read_failed = true;
    read_error = ERRORCODE;
  END_HANDLER
  // clang-format on

  if (data != nullptr) {
    CloseStream(data);
  }
  // A file cut short must never reach the model conversion, so the flush is checked too.
  if (fflush(file) != 0 && write_errno == 0) {
    write_errno = errno != 0 ? errno : EIO;
  }
  if (read_failed) {
    SetHostFailureMessage("Unable to read the 3D stream", read_error);
    return 0;
  }
  if (write_errno != 0) {
    CString message;
    message.Format("Unable to write PRC file [%s]", std::strerror(write_errno));
    SetLastErrorMessage(message);
    return 0;
  }
  return 1;
}

int Convert3DAnnotations(AVDoc document, ON_ClassArray<ON_Mesh>& meshes) {
  CString path;
  // Without `temp` (or with an empty one, which would name the root directory) there is no
  // directory to write into: the first PRC stream then fails to create its file, and a
  // document without one still succeeds.
  const char* temp = getenv("temp");
  if (temp != nullptr && temp[0] != '\0') {
    path.Format("%s\\MRVTemp.prc", temp);
  }
  meshes.Destroy();

  int result = 1;
  PDPage page = nullptr;
  // clang-format off
  try {
    DURING
      PDDoc pd_document = AVDocGetPDDoc(document);
      // How often the document refers to each stream: a model counts against the export's
      // limits that many times from its first conversion on, so many annotations sharing one
      // stream are refused before they are converted, not once memory has run out.
      std::map<StreamKey, std::uint64_t> references;
      ForEachPrcStream(pd_document, page, [&](CosObj stream) {
        ++references[KeyOf(stream)];
        return true;
      });
      ExportBudget budget;
      std::set<StreamKey> counted;
      if (!ForEachPrcStream(pd_document, page, [&](CosObj stream) {
            const StreamKey key = KeyOf(stream);
            const std::uint64_t copies = counted.insert(key).second ? references[key] : 0;
            return ConvertPrcStream(stream, path, meshes, budget, copies) != 0;
          })) {
        result = 0;
      }
    HANDLER
      SetHostFailureMessage("Unable to read the PDF document", ERRORCODE);
      result = 0;
    END_HANDLER
  } catch (const std::bad_alloc&) {
    // The walk still ends as every walk does: temporary file deleted, library released.
    SetLastErrorMessage("Not enough memory to convert the document");
    result = 0;
  }
  // clang-format on

  if (page != nullptr) {
    ReleasePage(page);
  }
  // Each stream's file is gone once converted; this removes one an earlier run left behind
  // (never one another export holds).
  if (!path.IsEmpty()) {
    _unlink(path);
  }
  return result;
}
