// Documents built in memory as the plug-in sees them: the same walk as over a PDF file (pages,
// annotations, subtypes, the 3DD stream and its data), and the same refusals.
#include <gtest/gtest.h>

#include <functional>

#include "host_test_support.h"
#include "memory_document.h"

namespace marlin::host::testing {
namespace {

// Builds documents from short strings, adds them to an installed host and walks them with the
// calls a plug-in makes. The fixture holds the host and gives it a two-page document before each
// test; the tests then reach it as the active document or through the streams that ThreeDStreams
// finds. A refusal shows in two places, the failure value of the call and the host's count of
// unhandled errors, and the tests check both.
std::vector<unsigned char> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Page 1: a PRC 3D annotation and a link; page 2: a U3D 3D annotation and a 3D annotation
// without a 3DD entry.
std::vector<MemoryPage> TwoPages() {
  // The tests below count on the lengths of these texts, 9 and 10 bytes, so changing a text means
  // changing them too.
  return {
      MemoryPage{{MemoryAnnotation{"3D", MemoryStream{"PRC", Bytes("PRC first")}},
                  MemoryAnnotation{"Link", std::nullopt}}},
      MemoryPage{{MemoryAnnotation{"3D", MemoryStream{"U3D", Bytes("U3D second")}},
                  MemoryAnnotation{"3D", std::nullopt}}},
  };
}

class MemoryDocumentWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    Host& host = installed_.host();
    host.AddDocument(
        std::make_unique<MemoryDocument>("two.pdf", TwoPages(), host.NextDocumentSerial()));
  }
  InstalledHost installed_;
};

TEST_F(MemoryDocumentWalk, PagesAnnotationsSubtypesAndStreamsAreThoseGiven) {
  PDDoc doc = AVDocGetPDDoc(AVAppGetActiveDoc());
  ASSERT_EQ(PDDocGetNumPages(doc), 2);
  std::vector<std::string> seen;
  for (ASInt32 i = 0; i < 2; ++i) {
    PDPage page = PDDocAcquirePage(doc, i);
    ASSERT_EQ(PDPageGetNumAnnots(page), 2);
    for (ASInt32 j = 0; j < 2; ++j) {
      PDAnnot annot = PDPageGetAnnot(page, j);
      EXPECT_TRUE(PDAnnotIsValid(annot));
      CosObj dict = PDAnnotGetCosObj(annot);
      EXPECT_EQ(CosObjGetType(dict), CosDict);
      std::string entry = ASAtomGetString(PDAnnotGetSubtype(annot));
      CosObj stream = CosDictGet(dict, ASAtomFromString("3DD"));
      if (CosObjGetType(stream) == CosStream) {
        // For the first annotation, "3D" gains " PRC" from the stream's own Subtype and " PRC
        // first" from its data, which gives "3D PRC PRC first".
        entry += std::string(" ") +
                 ASAtomGetString(CosNameValue(CosDictGet(stream, ASAtomFromString("Subtype"))));
        const std::vector<char> data = ReadAllFiltered(stream).data;
        entry += " " + std::string(data.begin(), data.end());
      } else {
        // A missing 3DD key reads as the null object and is no error: the count of unhandled
        // errors must still be 0 at the end.
        EXPECT_EQ(CosObjGetType(stream), CosNull);
      }
      seen.push_back(entry);
    }
    PDPageRelease(page);
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"3D PRC PRC first", "Link", "3D U3D U3D second", "3D"}));
  EXPECT_EQ(installed_.host().errors.unhandled_count(), 0);
}

TEST_F(MemoryDocumentWalk, ReadsComeInThePlugInsPiecesAndEveryModeGivesTheSameBytes) {
  const std::vector<CosObj> streams = ThreeDStreams();
  ASSERT_EQ(streams.size(), 2u);
  // All 9 bytes come in one short read, which ends the reading: no further read of 0 follows.
  EXPECT_EQ(ReadAllFiltered(streams[0]).reads, (std::vector<ASTCount>{9}));
  for (CosStreamOpenMode mode : {cosOpenRaw, cosOpenUnfiltered, cosOpenFiltered}) {
    ASStm stm = CosStreamOpenStm(streams[1], mode);
    ASSERT_NE(stm, nullptr) << mode;
    char buffer[32] = {};
    // The call asks for 32 bytes and the stream has 10, so the result is the number read, not the
    // number asked for.
    EXPECT_EQ(ASStmRead(buffer, 1, sizeof buffer, stm), 10) << mode;
    EXPECT_EQ(std::string(buffer, 10), "U3D second") << mode;
    ASStmClose(stm);
  }
}

// Each is an error of the host with nobody to catch it: the call returns its failure value.
TEST_F(MemoryDocumentWalk, ObjectsOfTheWrongKindOrOfNoDocumentAreRefused) {
  const std::vector<CosObj> streams = ThreeDStreams();
  ASSERT_EQ(streams.size(), 2u);
  CosObj name = CosDictGet(streams[0], ASAtomFromString("Subtype"));
  Host& host = installed_.host();
  const struct {
    const char* what;
    std::function<bool()> call;
  } cases[] = {
      {"a name is no dictionary",
       [&] { return CosObjGetType(CosDictGet(name, ASAtomFromString("Type"))) == CosNull; }},
      {"a name is no stream", [&] { return CosStreamOpenStm(name, cosOpenFiltered) == nullptr; }},
      {"a stream is no name", [&] { return CosNameValue(streams[0]) == ASAtomNull; }},
      {"an object past the document's",
       [&] {
         return CosObjGetType(CosObj{1000, streams[0].b}) == CosNull;
       }},
      {"an object of no open document",
       [&] {
         return CosObjGetType(CosObj{1, streams[0].b + 7}) == CosNull;
       }},
  };
  for (const auto& c : cases) {
    // The count grows from case to case, so each one is compared with the value just before its
    // own call and must add exactly one.
    const int before = host.errors.unhandled_count();
    EXPECT_TRUE(c.call()) << c.what;
    EXPECT_EQ(host.errors.unhandled_count(), before + 1) << c.what;
  }
}

TEST(MemoryDocument, AStreamOverTheSizeLimitIsRefusedWhenOpened) {
  HostSettings settings;
  // The data below is 9 bytes long, one more than this limit.
  settings.stream_size_limit = 8;
  InstalledHost installed(settings);
  Host& host = installed.host();
  host.AddDocument(std::make_unique<MemoryDocument>(
      "big.pdf", std::vector<MemoryPage>{{{{"3D", MemoryStream{"PRC", Bytes("123456789")}}}}},
      host.NextDocumentSerial()));
  const std::vector<CosObj> streams = ThreeDStreams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(CosStreamOpenStm(streams[0], cosOpenFiltered), nullptr);
  // The host is new in this test, so a count of 1 also shows that adding the document and finding
  // its stream raised nothing.
  EXPECT_EQ(host.errors.unhandled_count(), 1);
}

}  // namespace
}  // namespace marlin::host::testing
