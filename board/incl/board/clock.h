// Simulated time and the ordered queue of hardware events.
//
// Time counts cycles of the 13 MHz GSM reference clock: a TDMA frame (120/26 ms)
// is exactly 60,000 cycles, a quarter-bit 12 cycles. Events at the same instant
// fire in the order they were scheduled, so every run is deterministic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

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

// A callable of no arguments kept in place: a capture of up to kInline bytes
// needs no allocation (larger ones are kept on the heap). Move-only.
class EventAction {
 public:
  static constexpr std::size_t kInline = 48;

  EventAction() = default;
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, EventAction>>>
  EventAction(F&& f) {  // NOLINT(google-explicit-constructor): lambdas convert as they did to std::function
    using T = std::decay_t<F>;
    if constexpr (sizeof(T) <= kInline && alignof(T) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<T>) {
      ::new (static_cast<void*>(buf_)) T(std::forward<F>(f));
      ops_ = &kInlineOps<T>;
    } else {
      *reinterpret_cast<T**>(buf_) = new T(std::forward<F>(f));
      ops_ = &kHeapOps<T>;
    }
  }
  EventAction(EventAction&& o) noexcept : ops_(o.ops_) {
    if (ops_) ops_->move(buf_, o.buf_);
    o.ops_ = nullptr;
  }
  EventAction& operator=(EventAction&& o) noexcept {
    if (this != &o) {
      reset();
      ops_ = o.ops_;
      if (ops_) ops_->move(buf_, o.buf_);
      o.ops_ = nullptr;
    }
    return *this;
  }
  EventAction(const EventAction&) = delete;
  EventAction& operator=(const EventAction&) = delete;
  ~EventAction() { reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  void operator()() { ops_->call(buf_); }
  void reset() {
    if (ops_) ops_->destroy(buf_);
    ops_ = nullptr;
  }

 private:
  struct Ops {
    void (*call)(void*);
    void (*move)(void* to, void* from);  // constructs `to` from `from` and destroys `from`
    void (*destroy)(void*);
  };
  template <typename T>
  static constexpr Ops kInlineOps = {[](void* p) { (*static_cast<T*>(p))(); },
                                     [](void* to, void* from) {
                                       ::new (to) T(std::move(*static_cast<T*>(from)));
                                       static_cast<T*>(from)->~T();
                                     },
                                     [](void* p) { static_cast<T*>(p)->~T(); }};
  template <typename T>
  static constexpr Ops kHeapOps = {[](void* p) { (**static_cast<T**>(p))(); },
                                   [](void* to, void* from) { *static_cast<T**>(to) = *static_cast<T**>(from); },
                                   [](void* p) { delete *static_cast<T**>(p); }};
  alignas(std::max_align_t) unsigned char buf_[kInline];
  const Ops* ops_ = nullptr;
};

// The queue is a binary heap of (time, id) over a table of event slots reused
// through a free list: scheduling and firing allocate nothing once the table
// has grown to the run's number of pending events. An id carries its slot in
// its low bits and a sequence number above them, so ordering by id is ordering
// by scheduling. A cancelled event leaves its heap entry behind, skipped when
// it comes to the top (the heap is rebuilt when such entries outnumber the
// pending events).
class EventQueue {
 public:
  using Id = std::uint64_t;
  using Action = EventAction;

  Cycles now() const { return now_; }

  // Schedules `action` at absolute time `when` (never before now). Returns an id for cancel().
  Id at(Cycles when, Action action);
  Id after(Cycles delay, Action action) { return at(now_ + delay, std::move(action)); }
  // A place in the scheduling order taken now for an event scheduled later:
  // at(when, place, action) orders it among same-instant events as if it had
  // been scheduled when the place was taken (a deadline that moves keeps the
  // order an event rescheduled at each move would have had).
  using Place = std::uint64_t;
  Place take_place() { return next_seq_++; }
  Id at(Cycles when, Place place, Action action);
  // Cancels a pending event; false when it already fired or never existed.
  bool cancel(Id id);
  bool pending(Id id) const {
    const std::size_t slot = id & kSlotMask;
    return id != 0 && slot < slots_.size() && slots_[slot].id == id;
  }

  bool empty() const { return heap_.empty(); }
  // Time of the earliest pending event; only meaningful when !empty().
  Cycles next_time() const { return heap_.front().when; }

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
  static constexpr unsigned kSlotBits = 24;
  static constexpr Id kSlotMask = (Id{1} << kSlotBits) - 1;
  struct Entry {
    Cycles when;
    Id id;
  };
  struct Slot {
    Id id = 0;  // 0 while free
    Action action;
  };
  static bool later(const Entry& a, const Entry& b) { return a.when != b.when ? a.when > b.when : a.id > b.id; }
  bool live(const Entry& e) const { return slots_[e.id & kSlotMask].id == e.id; }
  void pop();         // removes the top entry of the heap
  void drop_stale();  // pops cancelled entries off the top (the top is then pending, or the heap empty)
  void release(std::size_t slot);
  Cycles now_ = 0;
  Id next_seq_ = 1;
  std::vector<Entry> heap_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
};

}  // namespace board
