// A document built in memory, with no PDF file behind it: pages of annotations, where a 3D
// annotation's 3DD entry is a stream that holds given bytes (a PRC file's, say). It serves a
// host that has no PDF reader, and tests that want a document of an exact shape.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document.h"

namespace marlin::host {

// A stream with its dictionary's Subtype ("PRC", "U3D") and its data, which has no filters.
struct MemoryStream {
  std::string subtype;
  std::vector<unsigned char> data;
};

// An annotation dictionary: its Subtype ("3D", "Link") and, when given, its 3DD stream.
struct MemoryAnnotation {
  std::string subtype;
  std::optional<MemoryStream> three_d;
};

struct MemoryPage {
  std::vector<MemoryAnnotation> annotations;
};

class MemoryDocument : public Document {
 public:
  // path only names the document (in messages); nothing is read from it.
  MemoryDocument(std::string path, const std::vector<MemoryPage>& pages, ASUns32 serial);

  int PageCount() override;
  CosType TypeOf(CosObj object) const override;
  std::string NameOf(CosObj object) const override;
  CosObj DictGet(CosObj object, const std::string& key) override;
  std::string Label(CosObj object) const override;

 protected:
  int AnnotationCountOn(int page) override;
  CosObj AnnotationOn(int page, int index) override;
  std::unique_ptr<StreamData> ReadStream(CosObj stream, CosStreamOpenMode mode,
                                         const StreamLimits& limits) override;

 private:
  struct Object {
    CosType type = CosNull;
    std::string name;                       // a name's text
    std::map<std::string, CosObj> entries;  // a dictionary's, or a stream's dictionary's
    std::vector<unsigned char> data;        // a stream's
  };

  CosObj Add(Object object);
  CosObj AddName(const std::string& text);
  // The object behind a CosObj of this document; null for the null CosObj.
  const Object* Find(CosObj object) const;

  std::vector<Object> objects_;
  std::vector<std::vector<CosObj>> pages_;
};

}  // namespace marlin::host
