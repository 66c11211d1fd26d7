/*
 * Keeps one self-renewing event in the board's queue, which counts a frame and raises the
 * interrupt at each firing. Register writes start and stop that chain and acknowledge the
 * interrupt; shifting moves the queued event, and with it the frames that follow.
 */
#include "board/frame_timer.h"

namespace board {

void FrameTimer::start() {
  if (running_) return;
  running_ = true;
  // Frames keep their phase relative to time 0, as the radio's frame clock does.
  Cycles now = events_.now();
  // Strictly after now: started at 2.5 frames or at exactly 2, the first interrupt comes at 3.
  Cycles next = (now / kCyclesPerFrame + 1) * kCyclesPerFrame;
  next_due_ = next;
  next_ = events_.at(next, [this] { frame(); });
}

void FrameTimer::resume_at(Cycles first) {
  if (running_) return;
  running_ = true;
  if (first < events_.now()) first = events_.now();
  next_due_ = first;
  next_ = events_.at(first, [this] { frame(); });
}

// The frame count and an unacknowledged interrupt outlive a stop.
void FrameTimer::stop() {
  if (!running_) return;
  running_ = false;
  events_.cancel(next_);
}

void FrameTimer::shift(std::int64_t cycles) {
  if (!running_ || !events_.pending(next_)) return;
  events_.cancel(next_);
  Cycles base = next_due_;
  // Signed, so that a negative shift past time 0 is clamped to now instead of wrapping.
  std::int64_t t = static_cast<std::int64_t>(base) + cycles;
  if (t < static_cast<std::int64_t>(events_.now())) t = static_cast<std::int64_t>(events_.now());
  next_due_ = static_cast<Cycles>(t);
  next_ = events_.at(next_due_, [this] { frame(); });
}

void FrameTimer::frame() {
  ++frames_;
  next_due_ = events_.now() + kCyclesPerFrame;
  // Queued before irq_out runs, so a handler that stops or shifts the timer acts on the new event.
  next_ = events_.at(next_due_, [this] { frame(); });
  pending_ = true;
  if (irq_out) irq_out(true);
}

std::uint32_t FrameTimer::read(std::uint32_t offset, unsigned) {
  switch (offset) {
    case kCtrl:
      return running_ ? 1 : 0;
    case kStatus:
      return pending_ ? 1 : 0;
    case kFnLo:
      return frames_ & 0xFFFF;
    case kFnHi:
      return frames_ >> 16;
    default:
      return 0;
  }
}

void FrameTimer::write(std::uint32_t offset, std::uint32_t value, unsigned) {
  switch (offset) {
    case kCtrl:
      if (value & 1)
        start();
      else
        stop();
      break;
    case kStatus:
      if ((value & 1) && pending_) {
        pending_ = false;
        if (irq_out) irq_out(false);
      }
      break;
    default:
      break;
  }
}

// Neither counts a frame nor moves the schedule.
void FrameTimer::raise_now() {
  pending_ = true;
  if (irq_out) irq_out(true);
}

void FrameTimer::reset() {
  stop();
  pending_ = false;
  frames_ = 0;
}

}  // namespace board
