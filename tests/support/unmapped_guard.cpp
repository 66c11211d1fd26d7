// Compiled into every test program: a register access outside every window of
// the board's buses fails the test that made it, naming the address (the
// access itself reads 0 and writes nowhere, which would otherwise pass unseen).
#include <gtest/gtest.h>

#include "board/bus.h"

namespace {

class UnmappedAccessGuard : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { board::clear_unmapped_record(); }
  void OnTestEnd(const testing::TestInfo&) override {
    const board::UnmappedRecord& r = board::unmapped_record();
    if (r.total == 0) return;
    std::string what;
    for (const auto& a : r.accesses) what += "\n  " + board::describe(a);
    ADD_FAILURE() << r.total << " unmapped register access" << (r.total == 1 ? "" : "es") << ":" << what;
    board::clear_unmapped_record();
  }
};

const bool g_installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new UnmappedAccessGuard);
  return true;
}();

}  // namespace
