#pragma once

#include <gtest/gtest.h>

#include <string>

#include "marlin/expected.h"

namespace marlin::testing {

// EXPECT_TRUE(Succeeded(step())) prints the step's reason when it failed.
template <typename T, typename E>
::testing::AssertionResult Succeeded(const Expected<T, E>& result) {
  if (result.ok()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "failed: " << result.error().reason;
}

// The reason of a failed step; "(succeeded)" for one that did not fail, so that comparing it
// with the expected reason fails with both in the message.
template <typename T, typename E>
std::string ReasonOf(const Expected<T, E>& result) {
  return result.ok() ? std::string("(succeeded)") : result.error().reason;
}

}  // namespace marlin::testing
