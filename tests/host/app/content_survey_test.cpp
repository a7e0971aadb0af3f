// The survey of a document's 3D content that the export's notes are made from: what each depth
// reads, and the limit on a PRC stream it reads whole.
#include "content_survey.h"

#include <gtest/gtest.h>

#include <string>

namespace marlin::host {
namespace {

std::string FixturePdf(const std::string& name) {
  return std::string(MARLIN_FIXTURE_DIR) + "/pdf/" + name;
}

TEST(ContentSurvey, TheModelsAreReadOnlyAtTheirDepthAndWithinTheStreamLimit) {
  struct Case {
    const char* what;
    SurveyDepth depth;
    std::size_t stream_limit;
    bool models_read;
  };
  const Case cases[] = {
      {"models, default limit", SurveyDepth::kModels, kDefaultStreamMemoryBytes, true},
      {"annotations only", SurveyDepth::kAnnotations, kDefaultStreamMemoryBytes, false},
      {"models, a limit below the stream's size", SurveyDepth::kModels, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Expected<DocumentContents> contents =
        SurveyDocument(FixturePdf("m01_movie15_single.pdf"), std::nullopt, c.depth, c.stream_limit);
    ASSERT_TRUE(contents) << contents.error().reason;
    EXPECT_EQ(contents->annotations_3d, 1u);
    EXPECT_EQ(contents->prc_streams, 1u);
    EXPECT_EQ(!contents->tessellations.empty(), c.models_read);
    // Only a stream the survey tried and could not take whole counts as unreadable.
    EXPECT_EQ(contents->unreadable_prc,
              c.depth == SurveyDepth::kModels && !c.models_read ? 1u : 0u);
  }
}

TEST(ContentSurvey, StreamsOfOtherFormatsAreCountedWithTheFirstOnesSubtype) {
  const Expected<DocumentContents> contents =
      SurveyDocument(FixturePdf("h03_subtype_not_a_name.pdf"), std::nullopt);
  ASSERT_TRUE(contents) << contents.error().reason;
  EXPECT_EQ(contents->other_streams, 1u);
  EXPECT_EQ(contents->first_other_format, "a /Subtype that is not a name");
  EXPECT_EQ(PassedOverNotes(*contents),
            std::vector<std::string>{"1 3D stream that is neither PRC nor U3D was passed over "
                                     "(the first has a /Subtype that is not a name)"});
}

}  // namespace
}  // namespace marlin::host
