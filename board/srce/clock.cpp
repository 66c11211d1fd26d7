#include "board/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace board {

EventQueue::Id EventQueue::at(Cycles when, Action action) { return at(when, take_place(), std::move(action)); }

EventQueue::Id EventQueue::at(Cycles when, Place place, Action action) {
  if (when < now_) when = now_;
  std::size_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = slots_.size();
    if (slot > kSlotMask) {
      std::fprintf(stderr, "board: more than %llu events pending\n", static_cast<unsigned long long>(kSlotMask));
      std::abort();
    }
    slots_.emplace_back();
  }
  const Id id = (place << kSlotBits) | slot;
  slots_[slot].id = id;
  slots_[slot].action = std::move(action);
  heap_.push_back({when, id});
  std::push_heap(heap_.begin(), heap_.end(), later);
  ++live_;
  return id;
}

void EventQueue::release(std::size_t slot) {
  slots_[slot].id = 0;
  slots_[slot].action.reset();
  free_.push_back(static_cast<std::uint32_t>(slot));
  --live_;
}

void EventQueue::pop() {
  std::pop_heap(heap_.begin(), heap_.end(), later);
  heap_.pop_back();
}

void EventQueue::drop_stale() {
  while (!heap_.empty() && !live(heap_.front())) pop();
}

bool EventQueue::cancel(Id id) {
  if (!pending(id)) return false;
  release(id & kSlotMask);
  drop_stale();
  // Entries of cancelled events wait in the heap until they reach the top;
  // when they outnumber the pending ones the heap keeps only the pending.
  if (heap_.size() > 2 * live_ + 64) {
    std::erase_if(heap_, [this](const Entry& e) { return !live(e); });
    std::make_heap(heap_.begin(), heap_.end(), later);
  }
  return true;
}

void EventQueue::run_due() {
  while (!heap_.empty() && heap_.front().when <= now_) {
    const std::size_t slot = heap_.front().id & kSlotMask;
    pop();
    Action action = std::move(slots_[slot].action);
    release(slot);
    drop_stale();
    action();
  }
}

bool EventQueue::advance() {
  if (heap_.empty()) return false;
  Cycles t = heap_.front().when;
  if (t > now_) now_ = t;
  run_due();
  return true;
}

void EventQueue::run_until(Cycles limit) {
  while (!heap_.empty() && heap_.front().when <= limit) advance();
  if (limit > now_) now_ = limit;
}

void EventQueue::reset() {
  heap_.clear();
  slots_.clear();
  free_.clear();
  live_ = 0;
  now_ = 0;
  next_seq_ = 1;
}

}  // namespace board
