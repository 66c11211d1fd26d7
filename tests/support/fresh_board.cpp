// Compiled into every test program: each case starts on a new board, as it does when CTest runs it
// in a process of its own, so a case run after others in one process (the program run whole, or
// repeated) sees no device state, simulated time or flash content an earlier case left.
#include <gtest/gtest.h>

#include "board/renew.h"

namespace {

class FreshBoard : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    if (started_) board::renew_board();
    started_ = true;
  }
  bool started_ = false;
};

const bool g_installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshBoard);
  return true;
}();

}  // namespace
