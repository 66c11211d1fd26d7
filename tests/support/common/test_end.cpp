#include "test_end.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_end {
namespace {

std::vector<std::function<void()>> g_checks;

// Appended after the result printer; the listeners hear the end of a test in
// reverse order, so these checks run while the test is still the current one
// and before its result is printed.
class Listener : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override {
    auto checks = std::move(g_checks);
    g_checks.clear();
    for (auto& c : checks) c();
  }
};

}  // namespace

void at_end(std::function<void()> check) {
  static bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new Listener);
    return true;
  }();
  (void)installed;
  g_checks.push_back(std::move(check));
}

}  // namespace test_end
