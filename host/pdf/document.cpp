#include "document.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "CosExpT.h"
#include "host_error.h"

namespace marlin::host {
namespace {

// Feeds pipeStreamData's output into a spill buffer. A failure to store the data is kept
// here rather than thrown through qpdf, which would turn it into a warning.
class SpillPipeline : public Pipeline {
 public:
  explicit SpillPipeline(SpillBuffer& buffer)
      : Pipeline("marlin stream", nullptr), buffer_(buffer) {}
  void write(unsigned char const* data, size_t len) override {
    if (failure_.empty()) {
      try {
        buffer_.Append(data, len);
      } catch (const std::exception& error) {
        failure_ = error.what();
      }
    }
    if (!failure_.empty()) {
      // Stops the decoding here rather than at the end of the data; qpdf makes a warning of it.
      throw std::runtime_error(failure_);
    }
  }
  void finish() override {}
  const std::string& failure() const { return failure_; }

 private:
  SpillBuffer& buffer_;
  std::string failure_;
};

std::string FiltersOf(QPDFObjectHandle stream) {
  QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
  if (filter.isName()) {
    return filter.getName();
  }
  std::string names;
  if (filter.isArray()) {
    for (int i = 0; i < filter.getArrayNItems(); ++i) {
      QPDFObjectHandle item = filter.getArrayItem(i);
      names += (names.empty() ? "" : " ") + (item.isName() ? item.getName() : std::string("?"));
    }
  }
  return names;
}

std::string LastWarning(QPDF& qpdf) {
  std::vector<QPDFExc> warnings = qpdf.getWarnings();
  return warnings.empty() ? std::string() : warnings.back().getMessageDetail();
}

}  // namespace

std::string NameWithoutSlash(const QPDFObjectHandle& name) {
  std::string text = QPDFObjectHandle(name).getName();
  if (!text.empty() && text.front() == '/') {
    text.erase(0, 1);
  }
  return text;
}

Document::Document(std::string path, ASUns32 serial) : path_(std::move(path)), serial_(serial) {}

OpenResult Document::Open(const std::string& path, const std::optional<std::string>& password,
                          ASUns32 serial) {
  OpenResult result;
  std::unique_ptr<Document> document(new Document(path, serial));
  document->qpdf_ = std::make_unique<QPDF>();
  document->qpdf_->setSuppressWarnings(true);
  try {
    document->qpdf_->processFile(path.c_str(), password ? password->c_str() : nullptr);
  } catch (const QPDFExc& error) {
    if (error.getErrorCode() == qpdf_e_password) {
      result.failure = password ? OpenFailure::kWrongPassword : OpenFailure::kNeedsPassword;
    } else {
      result.failure = OpenFailure::kUnreadable;
    }
    result.message = error.getMessageDetail().empty() ? error.what() : error.getMessageDetail();
    return result;
  } catch (const std::exception& error) {
    result.failure = OpenFailure::kUnreadable;
    result.message = error.what();
    return result;
  }
  result.document = std::move(document);
  return result;
}

std::string Document::TakeFirstWarning() {
  const std::vector<QPDFExc> warnings = qpdf_->getWarnings();
  return warnings.empty() ? std::string() : std::string(warnings.front().what());
}

const std::vector<QPDFObjectHandle>& Document::Pages() {
  if (!pages_) {
    try {
      pages_ = qpdf_->getAllPages();
    } catch (const std::exception& error) {
      throw HostError(pdErrBadFile,
                      std::string("The pages of the document cannot be read: ") + error.what());
    }
  }
  return *pages_;
}

int Document::PageCount() {
  const std::size_t count = Pages().size();
  return static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max()));
}

Document::Page& Document::AcquirePage(int index) {
  if (index < 0 || index >= PageCount()) {
    throw HostError(genErrBadParm, "There is no page " + std::to_string(index + 1));
  }
  auto& slot = acquired_pages_[index];
  if (!slot) {
    slot =
        std::make_unique<Page>(Page{this, index, Pages()[static_cast<std::size_t>(index)], 0, {}});
  }
  ++slot->acquired;
  return *slot;
}

void Document::ReleasePage(Page& page) {
  // Released pages stay known (their annotation handles may still be held) until the
  // document closes; only the count changes.
  if (page.acquired > 0) {
    --page.acquired;
  }
}

Document::Page* Document::FindPage(PDPage handle) {
  for (auto& [index, page] : acquired_pages_) {
    if (reinterpret_cast<const void*>(page.get()) == handle) {
      return page.get();
    }
  }
  return nullptr;
}

int Document::AnnotationCount(Page& page) {
  QPDFObjectHandle annots = page.object.getKey("/Annots");
  if (!annots.isArray()) {
    return 0;
  }
  return annots.getArrayNItems();
}

Document::Annotation& Document::GetAnnotation(Page& page, int index) {
  const int count = AnnotationCount(page);
  if (index < 0 || index >= count) {
    throw HostError(genErrBadParm, "There is no annotation " + std::to_string(index) + " on page " +
                                       std::to_string(page.index + 1));
  }
  if (page.annotations.size() < static_cast<std::size_t>(count)) {
    page.annotations.resize(static_cast<std::size_t>(count));
  }
  auto& slot = page.annotations[static_cast<std::size_t>(index)];
  if (!slot) {
    slot = std::make_unique<Annotation>(
        Annotation{&page, page.object.getKey("/Annots").getArrayItem(index)});
    annotation_handles_.insert(slot.get());
  }
  return *slot;
}

Document::Annotation* Document::FindAnnotation(PDAnnot handle) {
  const void* key = handle;
  if (annotation_handles_.count(key) == 0) {
    return nullptr;
  }
  return static_cast<Annotation*>(const_cast<void*>(key));
}

CosObj Document::Register(QPDFObjectHandle object) {
  if (object.isNull()) {
    return CosObj{0, 0};
  }
  const bool indirect = object.isIndirect();
  if (indirect) {
    auto it = indirect_indices_.find(object.getObjGen());
    if (it != indirect_indices_.end()) {
      return CosObj{it->second + 1, serial_};
    }
  }
  if (objects_.size() >= std::numeric_limits<ASUns32>::max() - 1) {
    throw HostError(genErrNoMemory, "Too many objects handed out for one document");
  }
  const auto index = static_cast<ASUns32>(objects_.size());
  objects_.push_back(object);
  if (indirect) {
    indirect_indices_.emplace(object.getObjGen(), index);
  }
  return CosObj{index + 1, serial_};
}

QPDFObjectHandle Document::Resolve(CosObj object) const {
  if (object.a == 0 && object.b == 0) {
    return QPDFObjectHandle::newNull();
  }
  if (object.b != serial_ || object.a == 0 || object.a > objects_.size()) {
    throw HostError(genErrBadParm, "Not a Cos object of this document");
  }
  return objects_[object.a - 1];
}

ASStm Document::OpenStream(QPDFObjectHandle stream, CosStreamOpenMode mode,
                           const std::string& spill_directory, std::size_t memory_limit,
                           std::uint64_t size_limit) {
  if (!stream.isStream()) {
    throw HostError(cosErrExpectedStream,
                    "CosStreamOpenStm was given an object that is not a stream");
  }
  qpdf_stream_decode_level_e level = qpdf_dl_none;
  if (mode == cosOpenFiltered) {
    level = qpdf_dl_all;
  } else if (mode == cosOpenUnfiltered) {
    level = qpdf_dl_none;
  } else if (mode == cosOpenRaw) {
    // qpdf hands out stream data decrypted only; the stored (encrypted) bytes are not served.
    if (qpdf_->isEncrypted()) {
      throw HostError(genErrNotImplemented,
                      "The raw (encrypted) data of a stream is not available from this host");
    }
  } else {
    throw HostError(genErrBadParm, "Unknown stream open mode " + std::to_string(mode));
  }
  const std::string object_name = "object " + std::to_string(stream.getObjectID());
  if (level != qpdf_dl_none) {
    bool filterable = false;
    stream.pipeStreamData(nullptr, &filterable, 0, level, true);
    if (!filterable && !FiltersOf(stream).empty()) {
      throw HostError(cosErrReadError, "The filters of the stream in " + object_name + " (" +
                                           FiltersOf(stream) + ") cannot be undone");
    }
  }
  std::unique_ptr<Stream> record(
      new Stream{this, SpillBuffer(spill_directory, memory_limit, size_limit)});
  SpillPipeline pipeline(record->data);
  bool attempted = false;
  bool ok = false;
  std::string thrown;
  try {
    // Warnings stay on: the document keeps them (without printing them), and the last one
    // says what went wrong.
    ok = stream.pipeStreamData(&pipeline, &attempted, 0, level, false);
  } catch (const std::exception& error) {
    thrown = error.what();
  }
  if (!pipeline.failure().empty()) {
    throw HostError(cosErrReadError, record->data.over_limit()
                                         ? "The stream in " + object_name + " " + pipeline.failure()
                                         : pipeline.failure());
  }
  if (!thrown.empty()) {
    throw HostError(cosErrReadError,
                    "The data of the stream in " + object_name + " cannot be read: " + thrown);
  }
  if (!ok) {
    std::string detail = LastWarning(*qpdf_);
    throw HostError(cosErrReadError, "The data of the stream in " + object_name +
                                         " cannot be read" + (detail.empty() ? "" : ": " + detail));
  }
  streams_.push_back(std::move(record));
  return reinterpret_cast<ASStm>(streams_.back().get());
}

Document::Stream* Document::FindStream(ASStm handle) {
  for (auto& stream : streams_) {
    if (reinterpret_cast<const void*>(stream.get()) == handle) {
      return stream.get();
    }
  }
  return nullptr;
}

void Document::CloseStream(Stream& stream) {
  streams_.erase(std::remove_if(streams_.begin(), streams_.end(),
                                [&](const auto& owned) { return owned.get() == &stream; }),
                 streams_.end());
}

}  // namespace marlin::host
