// What the supervisor library's tests share: the kernel pools, and the
// reports reaching the error handler. A blocking report fails the test (no
// case here expects one: outside input never restarts the handset); every
// non-blocking one must be looked at with Taken().
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "din3def.h"
#include "error_probe.h"

class UpvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitKernelPoolsForTest();
    reports().clear();
    previous_ = p_din3_ReportHook;
    p_din3_ReportHook = [](u8 type, u32 code) {
      if (type == DIN_BLOCKING_ERROR)
        ADD_FAILURE() << "blocking error 0x" << std::hex << code;
      else
        reports().push_back(code);
    };
  }
  void TearDown() override {
    p_din3_ReportHook = previous_;
    for (std::uint32_t c : reports()) ADD_FAILURE() << "non-blocking report 0x" << std::hex << c << " not looked at";
  }
  // The non-blocking reports since the last call, in order.
  static std::vector<std::uint32_t> Taken() {
    std::vector<std::uint32_t> r;
    r.swap(reports());
    return r;
  }
  static std::vector<std::uint32_t>& reports() {
    static std::vector<std::uint32_t> r;
    return r;
  }

 private:
  t_din3_ReportHook previous_ = nullptr;
};
