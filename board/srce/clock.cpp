#include "board/clock.h"

namespace board {

EventQueue::Id EventQueue::at(Cycles when, Action action) {
  if (when < now_) when = now_;
  Id id = next_id_++;
  events_.emplace(Key{when, id}, std::move(action));
  index_.emplace(id, when);
  return id;
}

bool EventQueue::cancel(Id id) {
  auto it = index_.find(id);
  if (it == index_.end()) return false;
  events_.erase(Key{it->second, id});
  index_.erase(it);
  return true;
}

void EventQueue::run_due() {
  while (!events_.empty() && events_.begin()->first.first <= now_) {
    auto node = events_.extract(events_.begin());
    index_.erase(node.key().second);
    node.mapped()();
  }
}

bool EventQueue::advance() {
  if (events_.empty()) return false;
  Cycles t = events_.begin()->first.first;
  if (t > now_) now_ = t;
  run_due();
  return true;
}

void EventQueue::run_until(Cycles limit) {
  while (!events_.empty() && events_.begin()->first.first <= limit) advance();
  if (limit > now_) now_ = limit;
}

void EventQueue::reset() {
  events_.clear();
  index_.clear();
  now_ = 0;
  next_id_ = 1;
}

}  // namespace board
