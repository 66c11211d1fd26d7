// Checks a rig runs when the current test ends, for what the test body never
// looked at (an error nobody asserted on, a step that never ran). They run
// before the test's result is printed, so a failure they add fails the test.
#pragma once

#include <functional>

namespace test_end {

// Runs `check` once, at the end of the current test.
void at_end(std::function<void()> check);

}  // namespace test_end
