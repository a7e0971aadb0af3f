/*
 * Gives the plug-in handles to pages, annotations and streams, each the address of a heap record
 * that the document owns, and turns handles back into records. What the objects contain comes from
 * the source through the virtual functions. The Find functions compare addresses and never read
 * through an unproven handle, so an unknown one gives null. Page and annotation records live as
 * long as the document, while a stream's record ends with CloseStream.
 */
#include "document.h"

#include <algorithm>
#include <cstring>

#include "host_error.h"

namespace marlin::host {

Document::Document(std::string path, ASUns32 serial) : path_(std::move(path)), serial_(serial) {}

Document::~Document() = default;

Document::Page& Document::AcquirePage(int index) {
  // Indexes start at 0 but the message counts from 1, so index 4 is reported as page 5. The check
  // comes before the map access, which would otherwise leave an empty slot for a page that does
  // not exist.
  if (index < 0 || index >= PageCount()) {
    throw HostError(genErrBadParm, "There is no page " + std::to_string(index + 1));
  }
  auto& slot = acquired_pages_[index];
  // Only the first acquire makes the record. Later ones raise its count and return the same
  // address, so handles to one page compare equal.
  if (!slot) {
    slot = std::make_unique<Page>(Page{this, index, 0, {}});
  }
  ++slot->acquired;
  return *slot;
}

// A release beyond the last acquire leaves the count at 0.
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

Document::Annotation& Document::GetAnnotation(Page& page, int index) {
  const int count = AnnotationCount(page);
  if (index < 0 || index >= count) {
    throw HostError(genErrBadParm, "There is no annotation " + std::to_string(index) + " on page " +
                                       std::to_string(page.index + 1));
  }
  // The list only grows. Resizing moves the owning pointers but not the records they point to, so
  // annotation handles given out earlier stay good.
  if (page.annotations.size() < static_cast<std::size_t>(count)) {
    page.annotations.resize(static_cast<std::size_t>(count));
  }
  auto& slot = page.annotations[static_cast<std::size_t>(index)];
  // The source registers the object in AnnotationOn, so it is called only when the record is first
  // made.
  if (!slot) {
    slot = std::make_unique<Annotation>(Annotation{&page, AnnotationOn(page.index, index)});
    annotation_handles_.insert(slot.get());
  }
  // Noted for repeated requests too, but only on success: a refused index leaves the previous
  // place standing.
  last_annotation_ = AnnotationPlace{page.index, index};
  return *slot;
}

Document::Annotation* Document::FindAnnotation(PDAnnot handle) {
  const void* key = handle;
  // The cast below is sound only for addresses that GetAnnotation put into this set, so membership
  // is settled first.
  if (annotation_handles_.count(key) == 0) {
    return nullptr;
  }
  return static_cast<Annotation*>(const_cast<void*>(key));
}

ASStm Document::OpenStream(CosObj stream, CosStreamOpenMode mode, const StreamLimits& limits) {
  if (TypeOf(stream) != CosStream) {
    throw HostError(cosErrExpectedStream,
                    "CosStreamOpenStm was given an object that is not a stream");
  }
  // ReadStream is promised a known mode, so others are stopped here.
  if (mode != cosOpenFiltered && mode != cosOpenUnfiltered && mode != cosOpenRaw) {
    throw HostError(genErrBadParm, "Unknown stream open mode " + std::to_string(mode));
  }
  // ReadStream runs before anything is added, so a stream that cannot be read leaves no record.
  // The handle is the record's own address and survives growth of the vector.
  streams_.push_back(std::make_unique<Stream>(Stream{this, ReadStream(stream, mode, limits)}));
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
  // Erasing the owner destroys the record and its data, which for a SpillBuffer also closes the
  // spill file. The caller's reference is dead afterwards.
  streams_.erase(std::remove_if(streams_.begin(), streams_.end(),
                                [&](const auto& owned) { return owned.get() == &stream; }),
                 streams_.end());
}

std::size_t MemoryStreamData::Read(char* out, std::size_t size) {
  // The position never passes the end, so the subtraction cannot wrap. With 10 bytes and a
  // position of 8, a request for 5 gives 2, and the next one gives 0.
  const std::size_t count = std::min(size, bytes_.size() - read_position_);
  if (count > 0) {
    std::memcpy(out, bytes_.data() + read_position_, count);
    read_position_ += count;
  }
  return count;
}

}  // namespace marlin::host
