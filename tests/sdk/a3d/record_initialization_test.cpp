// A3D_INITIALIZE_DATA on every data record of the interface: whatever the record held before,
// afterwards every byte is zero (padding and nested records included) but m_usStructSize,
// which holds the record's own size; and the macro is one statement wherever one may stand.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "A3DSDKIncludes.h"

namespace {

template <typename Record>
class RecordInitialization : public ::testing::Test {};

using Records =
    ::testing::Types<A3DVector3dData, A3DBoundingBoxData, A3DAsmModelFileData,
                     A3DAsmProductOccurrenceData, A3DAsmPartDefinitionData,
                     A3DRiRepresentationItemData, A3DRiSetData, A3DRiCoordinateSystemData,
                     A3DMiscCartesianTransformationData, A3DMiscGeneralTransformationData,
                     A3DTessBaseData, A3DTessFaceData, A3DTess3DData>;
TYPED_TEST_SUITE(RecordInitialization, Records);

TYPED_TEST(RecordInitialization, ZeroesEveryByteButTheSizeWhichItSets) {
  static_assert(sizeof(TypeParam) <= 0xFFFF, "the size must fit m_usStructSize");
  static_assert(offsetof(TypeParam, m_usStructSize) == 0);
  // A record that held something else: the library's data of an earlier Get, or stack garbage.
  TypeParam record;
  std::memset(&record, 0xA5, sizeof record);

  A3D_INITIALIZE_DATA(TypeParam, record);

  EXPECT_EQ(record.m_usStructSize, sizeof(TypeParam));
  unsigned char bytes[sizeof(TypeParam)];
  std::memcpy(bytes, &record, sizeof bytes);
  std::string dirty;
  for (std::size_t i = sizeof record.m_usStructSize; i < sizeof bytes; ++i) {
    if (bytes[i] != 0) {
      dirty += " " + std::to_string(i);
    }
  }
  EXPECT_EQ(dirty, "") << "bytes left as they were, at offsets";
}

TEST(RecordInitializationMacro, IsOneStatementInAnIfWithoutBraces) {
  for (const bool take_first : {true, false}) {
    A3DTessBaseData first{};
    A3DTess3DData second{};
    if (take_first)
      A3D_INITIALIZE_DATA(A3DTessBaseData, first);
    else
      A3D_INITIALIZE_DATA(A3DTess3DData, second);
    EXPECT_EQ(first.m_usStructSize, take_first ? sizeof first : 0u);
    EXPECT_EQ(second.m_usStructSize, take_first ? 0u : sizeof second);
  }
}

TEST(EntryPointList, HoldsAsManyEntriesAsItsCountSays) {
#define COUNT_ENTRY(name) +1
  constexpr int kListed = 0 A3D_ENTRY_POINT_LIST(COUNT_ENTRY, COUNT_ENTRY);
#undef COUNT_ENTRY
  EXPECT_EQ(kListed, kA3DEntryPointCount);
}

}  // namespace
