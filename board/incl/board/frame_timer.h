// The TDMA frame timer: while running it signals a frame interrupt every
// 60,000 cycles (120/26 ms). Its interrupt output is a level held until the
// firmware acknowledges the frame in the status register.
//
// Registers (16-bit, offsets from board::map::kFrameTimerBase):
//   0x0 CTRL    bit 0: run (writing 1 starts the frames from the next frame boundary)
//   0x2 STATUS  bit 0: frame pending; writing 1 to bit 0 acknowledges it
//   0x4 FN_LO / 0x6 FN_HI: frames signalled since reset
#pragma once

#include <cstdint>
#include <functional>

#include "board/bus.h"
#include "board/clock.h"

namespace board {

class FrameTimer : public Device {
 public:
  static constexpr std::uint32_t kCtrl = 0x0;
  static constexpr std::uint32_t kStatus = 0x2;
  static constexpr std::uint32_t kFnLo = 0x4;
  static constexpr std::uint32_t kFnHi = 0x6;

  explicit FrameTimer(EventQueue& events) : events_(events) {}

  void start();
  // Signals a frame interrupt now (test and debug use; frames keep their phase).
  void raise_now();
  void stop();
  // Moves the frame boundary by `cycles` (the DSP's timing-offset adjustment):
  // the next frame interrupt comes that much later (earlier when negative, never
  // before now).
  void shift(std::int64_t cycles);
  bool running() const { return running_; }
  // Time of the next frame boundary while running.
  Cycles next_frame() const { return next_due_; }
  // Runs again with its first frame at `first` (after a deep sleep: the frames keep their phase).
  void resume_at(Cycles first);
  bool pending() const { return pending_; }
  std::uint32_t frames() const { return frames_; }

  // The interrupt output (wired by the board to the interrupt controller).
  std::function<void(bool)> irq_out;

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, std::uint32_t value, unsigned width) override;
  void reset() override;

 private:
  void frame();
  EventQueue& events_;
  bool running_ = false;
  bool pending_ = false;
  std::uint32_t frames_ = 0;
  EventQueue::Id next_ = 0;
  Cycles next_due_ = 0;
};

}  // namespace board
