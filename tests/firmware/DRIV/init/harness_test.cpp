// The boot harness's children: the parent sees only an exit code, so a failed
// assertion inside a child must not end in the code the parent expects.
#include <gtest/gtest.h>

#include "din_harness.h"

namespace {

TEST(DinHarness, FailedAssertionInAChildEndsItWithItsOwnCode) {
  EXPECT_EQ(din_test::in_child([] {
              ADD_FAILURE() << "an assertion failing inside the child (expected by this test)";
              std::_Exit(din_test::kExitWatchdog);  // the code the parent would have expected
            }),
            din_test::kExitChildFailed);
  EXPECT_EQ(din_test::in_child([] {}), din_test::kExitReturned);
}

}  // namespace
