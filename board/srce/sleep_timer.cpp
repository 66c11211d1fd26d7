#include "board/sleep_timer.h"

#include "board/frame_timer.h"
#include "board/intc.h"

namespace board {

SleepTimer::SleepTimer(EventQueue& events, FrameTimer& frames, InterruptController& intc, unsigned wake_source)
    : events_(events), frames_(frames), intc_(intc), wake_source_(wake_source) {}

std::uint32_t SleepTimer::clock32k() const {
  // 13 MHz / 32,768 Hz: 396.728... cycles per count.
  return static_cast<std::uint32_t>(static_cast<unsigned __int128>(events_.now()) * 32'768u / 13'000'000u);
}

void SleepTimer::power_mode_written(std::uint16_t value) {
  if (asleep_ || !(value & 0x0400)) return;
  first_mode_ = (value & 0x0200) != 0;
  const std::uint16_t count = first_mode_ ? count_a_ : count_b_;
  if (count == 0 || !frames_.running()) return;  // only the processor idles
  // An interrupt already pending ends the sleep before it begins.
  asleep_ = true;
  ++sleeps_;
  programmed_ = count;
  start_ = events_.now();
  first_boundary_ = frames_.next_frame();
  status_ = kAsleep;
  frames_.stop();
  if (on_sleep) on_sleep(true);
  // The last frame slept is the one at first boundary + (count - 1) frames.
  end_ = events_.at(first_boundary_ + static_cast<Cycles>(count - 1) * kCyclesPerFrame, [this] { wake(false); });
  if (intc_.enabled_pending()) wake(true);
}

void SleepTimer::interrupt_pending() {
  if (asleep_) wake(true);
}

void SleepTimer::wake(bool interrupted) {
  if (!asleep_) return;
  asleep_ = false;
  if (interrupted) events_.cancel(end_);
  const Cycles now = events_.now();
  const std::uint16_t slept =
      now < first_boundary_ ? 0 : static_cast<std::uint16_t>((now - first_boundary_) / kCyclesPerFrame + 1);
  const std::uint16_t left = slept >= programmed_ ? 0 : static_cast<std::uint16_t>(programmed_ - slept);
  (first_mode_ ? count_a_ : count_b_) = left;
  status_ = interrupted ? kInterrupted : kRanOut;
  slept_ += now - start_;
  ++wake_ups_;
  frames_.resume_at(first_boundary_ + static_cast<Cycles>(slept) * kCyclesPerFrame);
  if (on_sleep) on_sleep(false);
  intc_.pulse(wake_source_);
}

std::uint32_t SleepTimer::read(std::uint32_t offset, unsigned) {
  switch (offset) {
    case kCountA:
      return count_a_;
    case kCountB:
      return count_b_;
    case kClock32k:
      return clock32k() & 0xFFFF;
    case kStatus:
      return status_;
    default:
      return 0;
  }
}

void SleepTimer::write(std::uint32_t offset, std::uint32_t value, unsigned) {
  if (asleep_) return;
  if (offset == kCountA) count_a_ = static_cast<std::uint16_t>(value);
  if (offset == kCountB) count_b_ = static_cast<std::uint16_t>(value);
}

void SleepTimer::reset() {
  if (asleep_) events_.cancel(end_);
  asleep_ = false;
  count_a_ = count_b_ = status_ = 0;
  programmed_ = 0;
}

}  // namespace board
