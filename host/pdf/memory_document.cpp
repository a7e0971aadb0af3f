#include "memory_document.h"

#include "host_error.h"

namespace marlin::host {

MemoryDocument::MemoryDocument(std::string path, const std::vector<MemoryPage>& pages,
                               ASUns32 serial)
    : Document(std::move(path), serial) {
  for (const MemoryPage& page : pages) {
    std::vector<CosObj> annotations;
    for (const MemoryAnnotation& annotation : page.annotations) {
      Object dict{CosDict, {}, {}, {}};
      dict.entries["Type"] = AddName("Annot");
      dict.entries["Subtype"] = AddName(annotation.subtype);
      if (annotation.three_d) {
        Object stream{CosStream, {}, {}, annotation.three_d->data};
        stream.entries["Type"] = AddName("3D");
        stream.entries["Subtype"] = AddName(annotation.three_d->subtype);
        dict.entries["3DD"] = Add(std::move(stream));
      }
      annotations.push_back(Add(std::move(dict)));
    }
    pages_.push_back(std::move(annotations));
  }
}

CosObj MemoryDocument::Add(Object object) {
  objects_.push_back(std::move(object));
  return CosObj{static_cast<ASUns32>(objects_.size()), serial()};
}

CosObj MemoryDocument::AddName(const std::string& text) {
  return Add(Object{CosName, text, {}, {}});
}

const MemoryDocument::Object* MemoryDocument::Find(CosObj object) const {
  if (object.a == 0 && object.b == 0) {
    return nullptr;
  }
  if (object.b != serial() || object.a == 0 || object.a > objects_.size()) {
    throw HostError(genErrBadParm, "Not a Cos object of this document");
  }
  return &objects_[object.a - 1];
}

int MemoryDocument::PageCount() {
  return static_cast<int>(pages_.size());
}

int MemoryDocument::AnnotationCountOn(int page) {
  return static_cast<int>(pages_.at(static_cast<std::size_t>(page)).size());
}

CosObj MemoryDocument::AnnotationOn(int page, int index) {
  return pages_.at(static_cast<std::size_t>(page)).at(static_cast<std::size_t>(index));
}

CosType MemoryDocument::TypeOf(CosObj object) const {
  const Object* found = Find(object);
  return found != nullptr ? found->type : CosNull;
}

std::string MemoryDocument::NameOf(CosObj object) const {
  const Object* found = Find(object);
  if (found == nullptr || found->type != CosName) {
    throw HostError(cosErrExpectedName, "The object is not a name");
  }
  return found->name;
}

CosObj MemoryDocument::DictGet(CosObj object, const std::string& key) {
  const Object* found = Find(object);
  if (found == nullptr || (found->type != CosDict && found->type != CosStream)) {
    throw HostError(cosErrExpectedDict, "The object is not a dictionary");
  }
  const auto entry = found->entries.find(key);
  return entry != found->entries.end() ? entry->second : CosObj{0, 0};
}

std::string MemoryDocument::Label(CosObj object) const {
  return "object " + std::to_string(object.a);
}

std::unique_ptr<StreamData> MemoryDocument::ReadStream(CosObj stream, CosStreamOpenMode,
                                                       const StreamLimits& limits) {
  // The data has no filters: every mode reads the same bytes.
  const Object* found = Find(stream);
  if (found == nullptr || found->type != CosStream) {
    throw HostError(cosErrExpectedStream, "The object is not a stream");
  }
  if (found->data.size() > limits.size_limit) {
    throw HostError(cosErrReadError, "The stream in " + Label(stream) + " holds more than " +
                                         std::to_string(limits.size_limit) + " bytes");
  }
  return std::make_unique<MemoryStreamData>(found->data);
}

}  // namespace marlin::host
