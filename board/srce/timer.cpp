#include "board/timer.h"

#include "board/intc.h"

namespace board {

namespace {
constexpr std::uint32_t kCompareOffset[4] = {0x0E, 0x12, 0x16, 0x1A};

// Counter ticks between two instants, exact over long runs.
std::uint64_t counts_at(Cycles c) { return c * Timer::kCountsPerSecond / kCyclesPerSecond; }
}  // namespace

Timer::Timer(EventQueue& events, InterruptController& intc, unsigned source)
    : events_(events), intc_(intc), source_(source) {
  add(
      0x02, 2, [this] { return ctrl_; },
      [this](std::uint32_t v, std::uint32_t m) {
        latch_compares();
        std::uint16_t old_count = counter();
        ctrl_ = static_cast<std::uint16_t>(merge(ctrl_, v, m));
        base_count_ = old_count;
        base_time_ = events_.now();
        reschedule();
        update_line();
      });
  add(
      0x06, 2,
      [this] {
        latch_compares();
        return stat_;
      },
      [this](std::uint32_t v, std::uint32_t m) {
        latch_compares();
        stat_ &= static_cast<std::uint16_t>(~(m & ~v));
        update_line();
      });
  add(
      0x0A, 2, [this] { return counter(); },
      [this](std::uint32_t v, std::uint32_t m) {
        latch_compares();
        base_count_ = static_cast<std::uint16_t>(merge(counter(), v, m));
        base_time_ = events_.now();
        reschedule();
      });
  for (unsigned ch = 0; ch < 4; ++ch) {
    add(
        kCompareOffset[ch], 2, [this, ch] { return compare_[ch]; },
        [this, ch](std::uint32_t v, std::uint32_t m) {
          latch_compares();
          compare_[ch] = static_cast<std::uint16_t>(merge(compare_[ch], v, m));
          reschedule();
        });
  }
  // Compare-event byte: bit 1 + n is channel n's event (the same flag as in
  // STAT, set whether or not the channel's interrupt is enabled); writing 0
  // clears it, writing 1 keeps it. The other bits are plain.
  add(
      kEventByte, 1,
      [this] {
        latch_compares();
        std::uint8_t v = static_cast<std::uint8_t>(event_plain_ & ~kEventByteFlags);
        for (unsigned ch = 0; ch < 4; ++ch)
          if (stat_ & kChannelBit[ch]) v = static_cast<std::uint8_t>(v | kEventByteBit[ch]);
        return v;
      },
      [this](std::uint32_t v, std::uint32_t) {
        latch_compares();
        event_plain_ = static_cast<std::uint8_t>(v & ~kEventByteFlags);
        for (unsigned ch = 0; ch < 4; ++ch)
          if (!(v & kEventByteBit[ch])) stat_ &= static_cast<std::uint16_t>(~kChannelBit[ch]);
        update_line();
      });
}

Timer::~Timer() {
  for (auto id : pending_)
    if (id) events_.cancel(id);
}

std::uint16_t Timer::counter() const {
  if (ctrl_ & kStopBit) return base_count_;
  std::uint64_t elapsed = counts_at(events_.now()) - counts_at(base_time_);
  return static_cast<std::uint16_t>(base_count_ + elapsed);
}

// Each enabled channel gets one event at the instant its compare value comes
// round (a compare equal to the counter now matches one wrap later).
void Timer::reschedule() {
  for (auto& id : pending_) {
    if (id) events_.cancel(id);
    id = 0;
  }
  if (ctrl_ & kStopBit) return;
  std::uint16_t now_count = counter();
  std::uint64_t now_counts = counts_at(events_.now());
  for (unsigned ch = 0; ch < 4; ++ch) {
    // Only channels with their interrupt enabled are watched: nothing else
    // observes the event bits.
    if (!(ctrl_ & kChannelBit[ch])) continue;
    std::uint16_t delta = static_cast<std::uint16_t>(compare_[ch] - now_count);
    std::uint64_t target = now_counts + (delta == 0 ? 65536 : delta);
    // First cycle at which counts_at() reaches target.
    Cycles when = (target * kCyclesPerSecond + kCountsPerSecond - 1) / kCountsPerSecond;
    pending_[ch] = events_.at(when, [this, ch] {
      pending_[ch] = 0;
      fire(ch);
    });
  }
}

// Sets the event flag of every channel whose compare value the counter has
// reached since the last look (a compare equal to the counter at the last look
// matches one wrap later, as in reschedule()).
void Timer::latch_compares() {
  Cycles now = events_.now();
  std::uint64_t elapsed = (ctrl_ & kStopBit) ? 0 : counts_at(now) - counts_at(look_time_);
  if (elapsed > 0) {
    for (unsigned ch = 0; ch < 4; ++ch) {
      std::uint16_t delta = static_cast<std::uint16_t>(compare_[ch] - look_count_);
      if (elapsed >= (delta == 0 ? 65536u : delta)) stat_ |= kChannelBit[ch];
    }
  }
  look_count_ = counter();
  look_time_ = now;
}

void Timer::fire(unsigned channel) {
  latch_compares();
  stat_ |= kChannelBit[channel];
  update_line();
  reschedule();
}

void Timer::update_line() {
  bool any = asserting() || (peer && peer->asserting());
  intc_.set_line(source_, any);
}

void Timer::reset() {
  ctrl_ = stat_ = 0;
  compare_ = {};
  base_count_ = 0;
  base_time_ = events_.now();
  look_count_ = 0;
  look_time_ = base_time_;
  event_plain_ = 0;
  reschedule();
  update_line();
}

}  // namespace board
