// A PDF document opened with qpdf, and the handles the plug-in receives for it: the view
// (AVDoc) and model (PDDoc) document, pages, annotations, Cos objects and open streams.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "AVExpT.h"
#include "decoded_stream.h"

namespace marlin::host {

class AtomTable;

// Why a document could not be opened.
enum class OpenFailure { kNone, kNeedsPassword, kWrongPassword, kUnreadable };

struct OpenResult;

class Document {
 public:
  struct Page;
  struct Annotation {
    Page* page;
    QPDFObjectHandle dict;
  };
  struct Page {
    Document* document;
    int index;
    QPDFObjectHandle object;
    int acquired = 0;
    std::vector<std::unique_ptr<Annotation>> annotations;  // by index, made on first use
  };
  struct Stream {
    Document* document;
    SpillBuffer data;
  };

  // Opens path; password null tries the empty user password.
  static OpenResult Open(const std::string& path, const std::optional<std::string>& password,
                         ASUns32 serial);

  AVDoc av_handle() { return reinterpret_cast<AVDoc>(&av_anchor_); }
  PDDoc pd_handle() { return reinterpret_cast<PDDoc>(&pd_anchor_); }
  bool Owns(AVDoc doc) const { return doc == reinterpret_cast<const void*>(&av_anchor_); }
  bool Owns(PDDoc doc) const { return doc == reinterpret_cast<const void*>(&pd_anchor_); }
  const std::string& path() const { return path_; }
  ASUns32 serial() const { return serial_; }

  int PageCount();
  Page& AcquirePage(int index);
  void ReleasePage(Page& page);
  Page* FindPage(PDPage handle);
  int AnnotationCount(Page& page);
  Annotation& GetAnnotation(Page& page, int index);
  Annotation* FindAnnotation(PDAnnot handle);

  // Cos objects handed to the plug-in: the two words are (index + 1, document serial).
  CosObj Register(QPDFObjectHandle object);
  // The object behind a CosObj of this document; the null object for the null CosObj.
  QPDFObjectHandle Resolve(CosObj object) const;

  // Opens a stream's data in one of the CosStreamOpenStm modes.
  ASStm OpenStream(QPDFObjectHandle stream, CosStreamOpenMode mode,
                   const std::string& spill_directory, std::size_t memory_limit,
                   std::uint64_t size_limit = kMaxDecodedStreamBytes);
  Stream* FindStream(ASStm handle);
  void CloseStream(Stream& stream);

  // qpdf's first warning since the last call, in its own words, or empty: qpdf warns when it
  // had to repair the document (a broken cross-reference table, a damaged object).
  std::string TakeFirstWarning();

 private:
  Document(std::string path, ASUns32 serial);
  const std::vector<QPDFObjectHandle>& Pages();

  std::string path_;
  ASUns32 serial_;
  std::unique_ptr<QPDF> qpdf_;
  std::optional<std::vector<QPDFObjectHandle>> pages_;
  std::map<int, std::unique_ptr<Page>> acquired_pages_;
  std::vector<QPDFObjectHandle> objects_;
  std::map<QPDFObjGen, ASUns32> indirect_indices_;
  std::vector<std::unique_ptr<Stream>> streams_;
  // Every annotation handed out, for checking handles without a walk over the pages.
  std::unordered_set<const void*> annotation_handles_;
  char av_anchor_ = 0;
  char pd_anchor_ = 0;
};

struct OpenResult {
  std::unique_ptr<Document> document;
  OpenFailure failure = OpenFailure::kNone;
  std::string message;
};

// The PDF name of an object without its leading slash ("PRC" for /PRC).
std::string NameWithoutSlash(const QPDFObjectHandle& name);

}  // namespace marlin::host
