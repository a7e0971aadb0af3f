#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <io.h>

namespace {

std::string Lookup(const char* name) {
  const char* value = getenv(name);
  return value ? value : "<unset>";
}

TEST(EnvironmentTest, NamesMatchWithoutRegardToCase) {
  ::setenv("MARLIN_TEST_TEMP", "/tmp/upper", 1);
  EXPECT_EQ(Lookup("marlin_test_temp"), "/tmp/upper");
  EXPECT_EQ(Lookup("Marlin_Test_Temp"), "/tmp/upper");
  EXPECT_EQ(Lookup("MARLIN_TEST_TEM"), "<unset>");
  EXPECT_EQ(Lookup("MARLIN_TEST_TEMPX"), "<unset>");
}

TEST(EnvironmentTest, ExactCaseWinsAmongNamesDifferingOnlyInCase) {
  ::setenv("MARLIN_TEST_DIR", "upper", 1);
  ::setenv("marlin_test_dir", "lower", 1);
  EXPECT_EQ(Lookup("MARLIN_TEST_DIR"), "upper");
  EXPECT_EQ(Lookup("marlin_test_dir"), "lower");
  const std::string mixed = Lookup("Marlin_Test_Dir");
  EXPECT_TRUE(mixed == "upper" || mixed == "lower") << mixed;
}

TEST(EnvironmentTest, EmptyAndMissingNamesGiveNull) {
  EXPECT_EQ(getenv(""), nullptr);
  EXPECT_EQ(getenv("MARLIN_TEST_NEVER_SET_ANYWHERE"), nullptr);
}

}  // namespace
