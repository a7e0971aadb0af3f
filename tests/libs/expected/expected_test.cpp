/*
 * Exercises Expected through small functions that return either a plain value or an error object,
 * relying on the implicit conversion from both. Half and CheckPositive use the default error type,
 * with and without a value; Checked and CheckedVoid use RangeError, and CheckedVoid passes on the
 * failure it gets from Checked. The tests read the results directly and through the ReasonOf and
 * Succeeded helpers. The static_asserts at the end fail the build rather than a test run.
 */
#include "marlin/expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "expected_testing.h"

namespace marlin {
namespace {

Expected<int> Half(int n) {
  // The remainder of a negative odd number is -1, so the comparison is with 0, not with 1.
  if (n % 2 != 0) {
    return Error{std::to_string(n) + " is odd"};
  }
  return n / 2;
}

Expected<void> CheckPositive(int n) {
  if (n <= 0) {
    return Error{"not positive"};
  }
  return {};
}

TEST(Expected, HoldsAValueOrTheReasonThereIsNone) {
  const Expected<int> half = Half(8);
  ASSERT_TRUE(half.ok());
  EXPECT_TRUE(static_cast<bool>(half));
  EXPECT_EQ(*half, 4);

  const Expected<int> odd = Half(7);
  ASSERT_FALSE(odd.ok());
  EXPECT_FALSE(static_cast<bool>(odd));
  EXPECT_EQ(odd.error().reason, "7 is odd");
  EXPECT_EQ(testing::ReasonOf(odd), "7 is odd");
  EXPECT_EQ(testing::ReasonOf(half), "(succeeded)");
}

TEST(Expected, WithoutAValueTellsSuccessFromFailure) {
  EXPECT_TRUE(testing::Succeeded(CheckPositive(1)));
  const Expected<void> failed = CheckPositive(0);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().reason, "not positive");
  EXPECT_FALSE(testing::Succeeded(failed));
}

TEST(Expected, HandsOverValuesThatOnlyMove) {
  Expected<std::unique_ptr<int>> owned(std::make_unique<int>(5));
  std::unique_ptr<int> taken = std::move(owned).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 5);

  // A value that is a string is never mistaken for a reason.
  const Expected<std::string> text(std::string("reason?"));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "reason?");
}

// A step whose callers tell its failures apart fails with an error type of its own.
enum class Refusal { kTooLarge, kNegative };
struct RangeError {
  Refusal refusal = Refusal::kNegative;
  std::string reason;
};

Expected<int, RangeError> Checked(int n) {
  if (n < 0) {
    return RangeError{Refusal::kNegative, std::to_string(n) + " is negative"};
  }
  // 100 itself passes; 101 is the first value refused as too large.
  if (n > 100) {
    return RangeError{Refusal::kTooLarge, std::to_string(n) + " is above 100"};
  }
  return n;
}

Expected<void, RangeError> CheckedVoid(int n) {
  // A success drops the int, while a failure keeps both its refusal and its reason: -4 gives
  // kNegative and "-4 is negative".
  if (const Expected<int, RangeError> checked = Checked(n); !checked) {
    return checked.error();
  }
  return {};
}

TEST(Expected, CarriesAnErrorTypeThatTellsFailuresApart) {
  EXPECT_EQ(*Checked(5), 5);
  EXPECT_EQ(Checked(-1).error().refusal, Refusal::kNegative);
  EXPECT_EQ(Checked(101).error().refusal, Refusal::kTooLarge);
  EXPECT_EQ(testing::ReasonOf(Checked(101)), "101 is above 100");
  EXPECT_TRUE(testing::Succeeded(CheckedVoid(3)));
  EXPECT_EQ(CheckedVoid(-4).error().reason, "-4 is negative");
}

// A success without a value is the default; a value never is.
static_assert(std::is_default_constructible_v<Expected<void>>);
static_assert(!std::is_default_constructible_v<Expected<int>>);

}  // namespace
}  // namespace marlin
