// Boots of the start-up, the interrupt layer and the error handler on the
// board, each in a fresh process where a reset is involved (a reset is a new
// process: the child ends at the watchdog reset, the next boot runs in the
// next child or in the test process itself).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "din2func.h"
#include "din3def.h"
#include "hw.h"
#include "test_end.h"

namespace din_test {

inline constexpr int kExitWatchdog = 42;
inline constexpr int kExitPowerOff = 43;
inline constexpr int kExitPowerCut = 44;
inline constexpr int kExitReturned = 45;
inline constexpr int kExitChildFailed = 46;  // an assertion failed in the child

// In a child, a failed assertion ends the child at once with kExitChildFailed
// (after the failure is printed): the parent sees only the exit code, so a
// failure inside the child must not end in the code the parent expects.
class ChildFailureExit : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed()) return;
    std::fflush(nullptr);
    std::_Exit(kExitChildFailed);
  }
};

inline std::filesystem::path fresh_dir(const std::string& name) {
  auto dir =
      std::filesystem::path(testing::TempDir()) /
      (name + "-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Gone when the test ends (a forked child ends without reaching this).
  test_end::at_end([dir] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  return dir;
}

// Powers the board on with the state directory (flash image and kept RAM);
// a watchdog reset or power-off ends the process with its exit code.
inline void power_on(const std::filesystem::path& dir,
                     board::PowerOnOptions::Cause cause = board::PowerOnOptions::Cause::kOnKey) {
  board::Board& b = board::the_board();
  ASSERT_TRUE(b.flash.attach_image((dir / "flash.img").string()));
  board::SystemDevices& d = board::sys();
  d.power_on({dir, cause});
  d.reset_power.set_action([](board::ResetKind k) {
    std::fflush(nullptr);
    std::_Exit(k == board::ResetKind::kWatchdog ? kExitWatchdog : kExitPowerOff);
  });
}

// The PC side of the handshake: answers the n-th 'I' (1-based) with `reply`.
inline void answer_handshake(std::vector<std::uint8_t> reply, int nth = 1) {
  board::SystemDevices& d = board::sys();
  auto prompts = std::make_shared<int>(0);
  d.uart0.add_tx_listener([&d, reply, nth, prompts](std::uint8_t b) {
    if (b != DIN_HANDSHAKE_PROMPT) return;
    if (++*prompts == nth) d.uart0.feed(std::span<const std::uint8_t>(reply.data(), reply.size()));
  });
}

// Runs the reset vector up to the kernel's start (the kernel is not started).
inline void start_up_without_kernel() {
  p_din_KernelStart = [] {};
  din0_00Startup();
}

// Runs `body` in a child process; returns its exit code (-1 on a signal,
// kExitChildFailed when an assertion failed in the child).
inline int in_child(const std::function<void()>& body) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    testing::UnitTest::GetInstance()->listeners().Append(new ChildFailureExit);
    body();
    std::fflush(nullptr);
    std::_Exit(kExitReturned);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child that boots and then raises a blocking error; it ends in the reset.
inline int blocking_error_in_child(const std::filesystem::path& dir, std::uint32_t code,
                                   const std::function<void()>& before = {}) {
  return in_child([&] {
    power_on(dir);
    start_up_without_kernel();
    if (before) before();
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, code);
  });
}

// Big-endian word of the flash (through the bus: the image is attached).
inline std::uint32_t flash32(std::uint32_t addr) { return hw_read32(addr); }

// Records of the crash log as the next reader sees it.
inline std::vector<std::uint32_t> crash_codes() {
  std::uint32_t base = 0;
  std::uint32_t n = din0_30CrashLogCount(&base);
  std::vector<std::uint32_t> codes;
  for (std::uint32_t i = 0; i < n; ++i) codes.push_back(flash32(base + 4 + DIN_PM_RECORD_BYTES * i + 8));
  return codes;
}

}  // namespace din_test
