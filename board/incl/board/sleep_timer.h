// Deep-sleep hardware: the sleep counters that stop the frame interrupts for a
// number of TDMA frames, a free-running 32 kHz counter, and the wake-up.
//
// Registers (16-bit, offsets from board::map::kSleepTimerBase):
//   0x2 COUNT_B  frames of a sleep in the second mode; reads the frames left after a wake-up
//   0x6 COUNT_A  the same for the first mode
//   0xA CLK32K   32,768 Hz counter, free running from power-on (low 16 bits)
//   0xE STATUS   bit 0 asleep, bit 1 the sleep ran out, bit 2 an interrupt ended it early
//                (bits 1-2 are cleared by the next sleep)
// A sleep starts when the firmware sets bit 10 (processor clock stop) of the
// power-mode register 0xFFFF9502 while a count is programmed (the second mode
// when bit 9 is clear... the first when it is set). The frame timer stops; the
// clock jumps to the next event. The sleep ends when the count of frames has
// passed or at once when any enabled interrupt source becomes pending; the
// frame timer then runs again from the next frame boundary and the wake-up
// source (15) is signalled. Bit 10 reads 0 again after the wake-up.
#pragma once

#include <cstdint>
#include <functional>

#include "board/bus.h"
#include "board/clock.h"

namespace board {

class FrameTimer;
class InterruptController;

class SleepTimer : public Device {
 public:
  static constexpr std::uint32_t kCountB = 0x2, kCountA = 0x6, kClock32k = 0xA, kStatus = 0xE;
  static constexpr std::uint16_t kAsleep = 1, kRanOut = 2, kInterrupted = 4;

  SleepTimer(EventQueue& events, FrameTimer& frames, InterruptController& intc, unsigned wake_source);

  // Called by the power-mode register when the firmware writes it.
  void power_mode_written(std::uint16_t value);
  // Called by the interrupt controller whenever an enabled source is pending.
  void interrupt_pending();

  bool asleep() const { return asleep_; }
  // Told when a sleep starts (true) and ends (false): what the stopped processor clock drives.
  std::function<void(bool)> on_sleep;
  // Statistics for the end of a run.
  Cycles time_asleep() const { return slept_; }
  std::uint64_t wake_ups() const { return wake_ups_; }
  std::uint64_t sleeps() const { return sleeps_; }
  std::uint32_t clock32k() const;

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, std::uint32_t value, unsigned width) override;
  void reset() override;

 private:
  void wake(bool interrupted);
  EventQueue& events_;
  FrameTimer& frames_;
  InterruptController& intc_;
  unsigned wake_source_;
  std::uint16_t count_a_ = 0, count_b_ = 0, status_ = 0;
  bool asleep_ = false, first_mode_ = false;
  Cycles start_ = 0, first_boundary_ = 0;
  std::uint16_t programmed_ = 0;
  EventQueue::Id end_ = 0;
  Cycles slept_ = 0;
  std::uint64_t wake_ups_ = 0, sleeps_ = 0;
};

}  // namespace board
