#include "PrcStreamExtraction.h"

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "LastError.h"
#include "ModelTreeWalk.h"

namespace {

constexpr size_t kCopyBufferSize = 1024;

// The host's own words for an error it raised.
CString HostErrorText(ASErrorCode code) {
  char text[256] = "";
  ASGetErrorString(code, text, sizeof text);
  return CString(text);
}

void SetHostFailureMessage(const char* what, ASErrorCode code) {
  CString message;
  message.Format("%s [%s]", what, static_cast<const char*>(HostErrorText(code)));
  SetLastErrorMessage(message);
}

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

}  // namespace

int WriteStreamToFile(CosObj stream, const CString& path) {
  FILE* file = path.IsEmpty() ? nullptr : fopen(path, "wb");
  if (file == nullptr) {
    SetLastErrorMessage("Unable to create PRC file");
    return 0;
  }

  ASStm data = nullptr;
  bool read_failed = false;
  ASErrorCode read_error = genErrNoError;
  int write_errno = 0;
  DURING
  data = CosStreamOpenStm(stream, cosOpenFiltered);
  char buffer[kCopyBufferSize];
  for (;;) {
    const ASTCount count = ASStmRead(buffer, 1, kCopyBufferSize, data);
    const size_t bytes = count > 0 ? static_cast<size_t>(count) : 0;
    if (fwrite(buffer, 1, bytes, file) != bytes) {
      write_errno = errno;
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

  if (data != nullptr) {
    CloseStream(data);
  }
  // A file cut short must never reach the model conversion, so the close is checked too.
  if (fclose(file) != 0 && write_errno == 0) {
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
  // Without `temp` there is no directory to write into: the first PRC stream then fails
  // to create its file, and a document without one still succeeds.
  if (const char* temp = getenv("temp")) {
    path.Format("%s\\MRVTemp.prc", temp);
  }
  meshes.Destroy();

  int result = 1;
  PDPage page = nullptr;
  DURING
  PDDoc pd_document = AVDocGetPDDoc(document);
  const ASAtom three_d = ASAtomFromString("3D");
  const ASAtom three_dd = ASAtomFromString("3DD");
  const ASAtom subtype = ASAtomFromString("Subtype");
  const ASAtom prc = ASAtomFromString("PRC");
  for (ASInt32 i = 0; result && i < PDDocGetNumPages(pd_document); ++i) {
    page = PDDocAcquirePage(pd_document, i);
    for (ASInt32 j = 0; result && j < PDPageGetNumAnnots(page); ++j) {
      PDAnnot annotation = PDPageGetAnnot(page, j);
      if (!PDAnnotIsValid(annotation) || PDAnnotGetSubtype(annotation) != three_d) {
        continue;
      }
      CosObj stream = CosDictGet(PDAnnotGetCosObj(annotation), three_dd);
      if (CosObjGetType(stream) != CosStream) {
        continue;  // missing, or a reference dictionary
      }
      if (CosNameValue(CosDictGet(stream, subtype)) != prc) {
        continue;  // U3D or another format
      }
      if (!WriteStreamToFile(stream, path) || !ConvertPrcFile(path, meshes)) {
        result = 0;
      }
    }
    PDPage scanned = page;
    page = nullptr;
    ReleasePage(scanned);
  }
  HANDLER
  SetHostFailureMessage("Unable to read the PDF document", ERRORCODE);
  result = 0;
  END_HANDLER

  if (page != nullptr) {
    ReleasePage(page);
  }
  if (!path.IsEmpty()) {
    _unlink(path);
  }
  return result;
}
