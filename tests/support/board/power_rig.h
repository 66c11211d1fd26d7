// A booted handset for the power-management scenarios: the kernel runs with
// every task, the interrupt controller is set by the start-up's own routine,
// the test injects messages at interrupt level as a device would, and every
// error report and every message a process received is recorded.
//
// The rig cannot let a scenario pass silently: when it is destroyed (at the end
// of the test) it fails the test for every scripted step that never ran (an
// action, a message or a call still queued, a call that started but never
// returned, a loss that met no message), for every blocking error, watchdog
// reset or power-off the test did not announce with expect_*(), and for every
// announced one that did not happen.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "source_line.h"

#include "board/board.h"
#include "board/i2c_devices.h"

namespace power_rig {

struct Report {
  std::uint8_t type;
  std::uint32_t code;
};

struct Received {
  std::uint8_t process;            // receiving process
  std::uint16_t type;              // operation type
  std::uint8_t from;               // transmitter process
  std::size_t length;              // body length as the kernel sent it (a pool length, rounded to 4)
  std::vector<std::uint8_t> body;  // first body bytes (12; zeros beyond `length`)
  std::vector<std::uint8_t> full;  // the whole body (`length` bytes)
};

// Message bodies are host-native records: u32 fields as the host stores them.
std::vector<std::uint8_t> u32s(std::initializer_list<std::uint32_t> values);
// Fields of a received message. A missing message (null) or a field beyond the
// message's body fails the test (and gives 0 / an empty vector), so an
// expected 0 cannot pass for a message that never came.
std::uint32_t u32_at(const Received* r, std::size_t offset,
                     test_support::SourceLine where = test_support::SourceLine::current());
std::uint16_t u16_at(const Received* r, std::size_t offset,
                     test_support::SourceLine where = test_support::SourceLine::current());
std::vector<std::uint8_t> body(const Received* r, std::size_t n,
                               test_support::SourceLine where = test_support::SourceLine::current());

// Sends `type` with `body` from process `from` to process `to`, from the calling task or
// interrupt; the test fails when the kernel has no block for it.
void send_now(std::uint8_t from, std::uint8_t to, std::uint16_t type, const std::vector<std::uint8_t>& body);
// Puts the table-driven `process` (its table and every instance) in a recording state: every
// object reaching it is recorded as a placeholder does (and runs the rig's calls). The test fails
// for a process that is not table-driven.
void record_process(std::uint8_t process);

class Rig {
 public:
  // Boots the kernel and runs it until every task has settled.
  Rig();
  // Fails the test for what never happened or happened unannounced (see above).
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  board::I2cBoard& i2c() { return board::i2c_board(); }
  board::Pmu& pmu() { return board::i2c_board().pmu; }

  // Runs simulated time.
  void run_for(board::Cycles c);
  void run_ticks(std::uint32_t ticks);
  void settle() { run_for(board::from_ms(50)); }
  void settle_long() { run_for(board::from_s(2)); }

  // Runs `action` at interrupt level at the next idle point (may send messages).
  void at_interrupt(std::function<void()> action, test_support::SourceLine where = test_support::SourceLine::current());
  // Sends a message with the given body from process `from` to process `to`.
  void send(std::uint8_t from, std::uint8_t to, std::uint16_t type, std::vector<std::uint8_t> body = {},
            test_support::SourceLine where = test_support::SourceLine::current());
  // Runs `fn` in the task of placeholder process `process` (so it may block on
  // semaphores, as a synchronous caller does); returns at once, `fn` runs when
  // simulated time is run. Each call runs in the process it names, whatever
  // order the tasks receive their calls in.
  void call_in(std::uint8_t process, std::function<void()> fn,
               test_support::SourceLine where = test_support::SourceLine::current());
  // From code already running in a task: sends the call at once, so the task of
  // a higher-priority process pre-empts the caller before this returns.
  void call_in_now(std::uint8_t process, std::function<void()> fn,
                   test_support::SourceLine where = test_support::SourceLine::current());

  std::vector<Report> reports;
  bool has_report(std::uint32_t code) const;
  std::size_t count_report(std::uint32_t code) const;
  std::uint32_t blocking = 0;  // last blocking code (the handset then stops)
  unsigned power_cuts = 0;     // resets of the board by the PMU's power-off
  unsigned watchdog_resets = 0;

  // Announces what the scenario leads to; anything else of the kind fails the test.
  // A blocking error stops the handset: once an announced one has, steps still
  // queued (and the call that raised it) are not reported.
  void expect_blocking(std::uint32_t code);
  void expect_power_off();

  // The next message of this type to this process is lost on its way (it arrives as
  // an on-key indication, which ENV ignores while switching off).
  void lose(std::uint8_t to, std::uint16_t type, test_support::SourceLine where = test_support::SourceLine::current());
  // Messages sent to each process since the rig started (or since clear()).
  std::vector<Received> received() const;
  // The messages logged from position `from` on, without a copy, for readers that
  // poll: positions count every message since the rig started (clear() only moves
  // where received() begins), and log_end() is the position after the last one. The
  // view lasts until the next message is sent (simulated time runs or a send).
  std::span<const Received> log_since(std::size_t from) const;
  std::size_t log_end() const;
  // Drops the messages logged so far (as clear() does, and their copies too), for a rig that runs
  // for ever and reads each message once (the fuzz targets): positions go on counting from
  // log_end(), and log_since() of a dropped position starts at the first message kept.
  void forget_log();
  // From now on only the messages to these processes are logged (each message a copy, for rigs
  // that send thousands a second and read few); messages_sent() counts every message sent.
  void log_only(std::initializer_list<std::uint8_t> processes);
  std::uint64_t messages_sent() const;
  std::vector<Received> received_by(std::uint8_t process) const;
  std::vector<std::uint16_t> types_to(std::uint8_t process) const;
  const Received* last_to(std::uint8_t process, std::uint16_t type) const;
  void clear();

  // Current state of ENV's instance.
  const void* env_state() const;

 private:
  std::size_t log_start_ = 0;
};

}  // namespace power_rig
