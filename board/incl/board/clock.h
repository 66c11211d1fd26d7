// Simulated time and the ordered queue of hardware events.
//
// Time counts cycles of the 13 MHz GSM reference clock: a TDMA frame (120/26 ms)
// is exactly 60,000 cycles, a quarter-bit 12 cycles. Events at the same instant
// fire in the order they were scheduled, so every run is deterministic.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace board {

using Cycles = std::uint64_t;

inline constexpr Cycles kCyclesPerSecond = 13'000'000;
inline constexpr Cycles kCyclesPerFrame = 60'000;  // 120/26 ms

constexpr Cycles from_us(std::uint64_t us) { return us * 13; }
constexpr Cycles from_ms(std::uint64_t ms) { return ms * 13'000; }
constexpr Cycles from_s(std::uint64_t s) { return s * kCyclesPerSecond; }
constexpr std::uint64_t to_ms(Cycles c) { return c / 13'000; }
constexpr std::uint64_t to_us(Cycles c) { return c / 13; }
// Byte time on a serial line: 10 bits (start, 8 data, stop) at the given rate.
constexpr Cycles byte_time(std::uint32_t baud) { return (10 * kCyclesPerSecond + baud - 1) / baud; }

class EventQueue {
 public:
  using Id = std::uint64_t;
  using Action = std::function<void()>;

  Cycles now() const { return now_; }

  // Schedules `action` at absolute time `when` (never before now). Returns an id for cancel().
  Id at(Cycles when, Action action);
  Id after(Cycles delay, Action action) { return at(now_ + delay, std::move(action)); }
  // Cancels a pending event; false when it already fired or never existed.
  bool cancel(Id id);
  bool pending(Id id) const { return index_.count(id) != 0; }

  bool empty() const { return events_.empty(); }
  // Time of the earliest pending event; only meaningful when !empty().
  Cycles next_time() const { return events_.begin()->first.first; }

  // Advances the clock to the earliest event and fires every event due at that
  // instant (including ones scheduled for "now" by the actions themselves).
  // Returns false when nothing is pending.
  bool advance();
  // Fires events due at or before `limit`, then sets the clock to `limit`.
  void run_until(Cycles limit);
  // Fires events already due (time <= now) without moving the clock.
  void run_due();

  void reset();

 private:
  using Key = std::pair<Cycles, Id>;
  Cycles now_ = 0;
  Id next_id_ = 1;
  std::map<Key, Action> events_;
  std::map<Id, Cycles> index_;
};

}  // namespace board
