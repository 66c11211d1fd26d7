// Timer unit: two timers (timer 0 and timer 1) with a 16-bit counter that
// advances 250,000 times a second (1,000 counts per 4 ms) and four compare
// channels each. All channels share interrupt source 4.
//
// Registers of one timer (offsets from its base, 16-bit unless stated):
//   +0x02 CTRL  bit 0 stop (counter frozen), bits 3, 5, 7, 9: interrupt enable
//               of channels 0-3
//   +0x06 STAT  bits 3, 5, 7, 9: compare event of channels 0-3; a write clears
//               the event bits written 0
//   +0x0A CNT   counter (read; a write loads it)
//   +0x0E, +0x12, +0x16, +0x1A  compare value of channels 0-3
//   +0x1F u8    bits 1-4: the events of channels 0-3, whether or not their
//               interrupt is enabled (writing 0 clears, 1 keeps); the power
//               driver waits on channel 3's bit for the supply to settle
#pragma once

#include <array>
#include <cstdint>

#include "board/clock.h"
#include "board/regblock.h"

namespace board {

class InterruptController;

class Timer : public RegisterBlock {
 public:
  static constexpr std::uint32_t kCountsPerSecond = 250'000;
  static constexpr std::uint16_t kChannelBit[4] = {1u << 3, 1u << 5, 1u << 7, 1u << 9};
  static constexpr std::uint16_t kStopBit = 1u << 0;
  static constexpr std::uint32_t kEventByte = 0x1F;
  static constexpr std::uint8_t kEventByteBit[4] = {1u << 1, 1u << 2, 1u << 3, 1u << 4};
  static constexpr std::uint8_t kEventByteFlags = 0x1E;

  Timer(EventQueue& events, InterruptController& intc, unsigned source);
  ~Timer() override;

  std::uint16_t counter() const;
  std::uint16_t status() const { return stat_; }
  std::uint16_t control() const { return ctrl_; }
  void reset() override;

 private:
  void reschedule();
  void fire(unsigned channel);
  void latch_compares();
  void update_line();
  EventQueue& events_;
  InterruptController& intc_;
  unsigned source_;
  std::uint16_t ctrl_ = 0, stat_ = 0;
  std::array<std::uint16_t, 4> compare_{};
  // Counter value at time base_time_ (the counter runs unless stopped).
  std::uint16_t base_count_ = 0;
  Cycles base_time_ = 0;
  // Last look at the compare channels: counter value and time.
  std::uint16_t look_count_ = 0;
  Cycles look_time_ = 0;
  std::uint8_t event_plain_ = 0;
  std::array<EventQueue::Id, 4> pending_{};
  // Shared line of the unit: the other timer's contribution.
 public:
  Timer* peer = nullptr;
  bool asserting() const { return (stat_ & ctrl_ & 0x2A8) != 0; }
};

}  // namespace board
