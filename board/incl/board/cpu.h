// The processor as the board sees it: two interrupt inputs (IRQ, FIQ) driven
// by the interrupt controller model, and the CPU context behind them: the status
// word with its interrupt-disable bits, the vectors the firmware installs, the
// execution contexts (one fiber per kernel task) and wait-for-interrupt, the
// only point where simulated time advances.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "board/clock.h"

struct hw_context;  // one execution context (fiber); defined in cpu.cpp

namespace board {

class Cpu {
 public:
  static constexpr std::uint32_t kIrqDisable = 0x80;  // status-word I bit
  static constexpr std::uint32_t kFiqDisable = 0x40;  // status-word F bit

  enum class Vector : unsigned { Undefined = 1, Swi = 2, PrefetchAbort = 3, DataAbort = 4, Irq = 6, Fiq = 7 };
  enum class Pacing { Fast, Realtime };
  enum class Halt : int { None = 0, TimeLimit = 1, Idle = 2, Requested = 3 };
  using Handler = void (*)();

  Cpu();
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  void attach(EventQueue* events) { events_ = events; }

  // ---- interrupt inputs (driven by the interrupt controller model) ----
  // Raising an input while code runs with it unmasked takes the interrupt at once.
  void set_irq(bool level);
  void set_fiq(bool level);
  bool irq() const { return irq_; }
  bool fiq() const { return fiq_; }

  // ---- status word and vectors ----
  std::uint32_t psr() const { return psr_; }
  std::uint32_t mask(std::uint32_t bits, std::uint32_t values) {
    std::uint32_t prev = psr_;
    psr_ = (psr_ & ~bits) | (bits & values);
    if ((prev & ~psr_) & (kIrqDisable | kFiqDisable)) deliver_pending();
    return prev;
  }
  // A vector number outside the table is a firmware fault: installing or
  // raising it stops the program with a message; looking it up finds none.
  void install(Vector v, Handler h);
  Handler vector(Vector v) const {
    return static_cast<unsigned>(v) < kNbVectors ? vectors_[static_cast<unsigned>(v)] : nullptr;
  }
  void raise_exception(Vector v);
  void wait_for_interrupt();
  // The running code spends `span` cycles in a loop (a register poll, a delay
  // loop): device events due meanwhile fire one by one under the same guard as
  // in wait-for-interrupt, and an interrupt they raise is taken after the event,
  // at its instant, when unmasked. Host input enters; a run limit inside the
  // span halts the processor there (the loop goes on when it is resumed).
  void spend(Cycles span);

  // ---- execution contexts ----
  hw_context* create_context(void* stack_low, std::size_t size, Handler entry);
  // A context that runs calls on its stack (see hw_context_call).
  hw_context* create_call_context(void* stack_low, std::size_t size);
  void call_on(hw_context* ctx, Handler fn);
  // The status word a context starts with (default: both interrupt kinds enabled).
  void set_initial_status(hw_context* ctx, std::uint32_t psr);
  void switch_context(hw_context* from, hw_context* to);
  hw_context* current() const { return current_; }
  // Runs `first` from the host until the processor halts.
  Halt run(hw_context* first);
  // Resumes a halted processor (after a time limit) until it halts again.
  Halt resume();
  void halt(Halt reason);
  bool running() const { return running_; }
  Halt last_halt() const { return last_halt_; }
  // Number of context switches so far (statistics).
  std::uint64_t switches() const { return switches_; }

  // ---- run control ----
  // Wait-for-interrupt halts instead of moving the clock past this time.
  void set_run_limit(Cycles limit) { limit_ = limit; }
  Cycles run_limit() const { return limit_; }
  void set_pacing(Pacing p) { pacing_ = p; }
  Pacing pacing() const { return pacing_; }
  // In real-time pacing, simulated time runs `speed` times as fast as the wall clock (1: in step).
  void set_pace_speed(unsigned speed) { speed_ = speed == 0 ? 1 : speed; }
  unsigned pace_speed() const { return speed_; }
  // Host input (from any thread): runs `action` as a device event at the next
  // idle point; in real-time pacing it also wakes the idle wait.
  void post(std::function<void()> action);

  // Power-on: drops every context, vector and input; both interrupt kinds masked.
  void reset();

 private:
  void deliver_pending();
  void take(Vector v, std::uint32_t set_bits);
  void pace_until(Cycles t);
  void drain_posted();
  [[noreturn]] static void trampoline();
  static void call_loop();

  EventQueue* events_ = nullptr;
  bool irq_ = false;
  bool fiq_ = false;
  std::uint32_t psr_ = kIrqDisable | kFiqDisable;
  static constexpr unsigned kNbVectors = 8;
  Handler vectors_[kNbVectors] = {};
  std::deque<std::unique_ptr<hw_context>> contexts_;
  std::unique_ptr<hw_context> host_;
  hw_context* current_ = nullptr;
  hw_context* halted_ctx_ = nullptr;
  bool running_ = false;
  bool in_events_ = false;
  Halt last_halt_ = Halt::None;
  std::uint64_t switches_ = 0;
  Cycles limit_ = ~Cycles{0};
  Pacing pacing_ = Pacing::Fast;
  unsigned speed_ = 1;
  std::chrono::steady_clock::time_point wall0_{};
  Cycles sim0_ = 0;
  std::mutex post_mutex_;
  std::condition_variable post_cv_;
  std::vector<std::function<void()>> posted_;
  // Whether `posted_` holds anything, kept with it under the lock: the idle
  // and busy loops look at it without taking the lock.
  std::atomic<bool> has_posted_{false};
};

}  // namespace board
