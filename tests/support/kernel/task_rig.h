// A driver task and a recorder task on the real kernel, in simulated time: the test's body runs
// in the driver task as the caller of the code under test, and a task of higher priority stands
// in for the processes that code sends to, recording every message they receive (so a message
// sent from the body has reached the recorder when the send returns).
//
// The run lets nothing pass silently: every kernel error reported during it, and a body that did
// not run to its end, fail the test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "kernel_harness.h"
#include "rtkgener.h"

namespace task_rig {

inline constexpr std::uint8_t kRecorderTask = 5;
inline constexpr std::uint8_t kDriverTask = 6;
inline constexpr std::uint8_t kRecorderPriority = 200;
inline constexpr std::uint8_t kDriverPriority = 100;
// The semaphore the tasks wait on for ever once their work is done.
inline constexpr std::uint8_t kIdleSem = 3;
// The most processes one recorder stands in for.
inline constexpr std::size_t kMaxRecorded = 8;

// A message the recorder received.
struct Received {
  t_OperationType op;
  t_ProcessIdentity transmitter;
  t_ProcessIdentity receiver;
  std::uint8_t to;                  // the receiver's process number
  std::vector<std::uint8_t> bytes;  // the whole message, its kernel header first
  // Data of the buffers the message handed over, as a hook took them (see Setup::on_message).
  std::vector<std::vector<std::uint8_t>> parts;

  // The whole message read as record T (zeros past what it carried).
  template <class T>
  T As() const {
    T t{};
    std::memcpy(&t, bytes.data(), std::min(sizeof t, bytes.size()));
    return t;
  }
  // What follows the kernel header read as record B (zeros past what it carried).
  template <class B>
  B Body() const {
    B b{};
    if (bytes.size() > sizeof(t_MsgHeader))
      std::memcpy(&b, bytes.data() + sizeof(t_MsgHeader), std::min(sizeof b, bytes.size() - sizeof(t_MsgHeader)));
    return b;
  }
};

// Called by the recorder for each message after recording it, before the kernel releases it:
// the receiver's duties beyond reading (taking and releasing the buffers a message hands over).
using OnMessage = std::function<void(t_MsgHeader* message, Received& recorded)>;

struct Setup {
  std::vector<std::uint8_t> recorded{};  // the process numbers the recorder stands in for
  std::uint8_t driver_task = kDriverTask;
  std::vector<kh::Task> more_tasks{};  // other tasks of the test, created with the two
  std::function<void()> after_init{};  // kernel objects of the test, made once the kernel is up
  OnMessage on_message{};
  board::Cycles limit = board::from_ms(100);
};

// Boots the kernel with the recorder and the driver task, runs `body` in the driver task until it
// ends (or `limit` passes), and fails the test for every kernel error and for a body that did not
// end. received() is emptied first.
void run_in_task(const Setup& setup, std::function<void()> body);

// The recorder alone, for a test that makes its own tasks: `recorder_task()` is its task for
// kh::init (task kRecorderTask), standing in for `processes`; bind_recorder() routes them to it
// once the kernel is up. received() is emptied.
kh::Task recorder_task(std::vector<std::uint8_t> processes, OnMessage on_message = {},
                       std::uint8_t priority = kRecorderPriority);
void bind_recorder();

// What the recorder received since the last run_in_task() began, in order.
std::vector<Received>& received();
// The received messages of one operation type, in order.
std::vector<Received> of(t_OperationType op);

}  // namespace task_rig
