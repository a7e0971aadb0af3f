#include "FakeDocument.h"

#include <utility>

namespace marlin::test {

const FakeStream* FakeDocument::AddStream(FakeStream stream) {
  streams.push_back(std::make_unique<FakeStream>(std::move(stream)));
  return streams.back().get();
}

void FakeDocument::AddPage(std::vector<FakeAnnotation> annotations) {
  pages.push_back(std::move(annotations));
}

}  // namespace marlin::test
