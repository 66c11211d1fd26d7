// The router's test application: every application of the router's table
// (and one supervisor process) as recording processes in one task above the
// sender's, so a message has been received when the send returns. The test's
// body runs in the sender's task (as a supervisor process calls the router).
//
// Nothing passes silently: a message an application received that the test
// never took, a non-blocking report it never asked about, a kernel error and
// a body that did not run to its end fail the test.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "rtkgener.h"

namespace router_app {

// One message as an application received it.
struct Received {
  std::uint8_t process;  // the receiving process
  t_OperationType op;
  t_ProcessIdentity transmitter;
  t_ProcessIdentity receiver;
  std::vector<std::uint8_t> bytes;   // the whole message, its kernel header first
  const void* block;                 // the pool block it came in
  std::optional<std::uint8_t> next;  // what its pass-on returned, when the application passed it on
};

struct Setup {
  // Applications that pass on every chained indication they receive
  // (rap1_2SendAppiMessageToNextProcess from their handler).
  std::vector<std::uint8_t> pass_on{};
  // The sender's task priority: below the applications' (they run at each
  // send) or above them (they run once the body waits).
  bool applications_above_sender = true;
};

// The process numbers the rig stands in for: the ten applications and the
// network supervisor (44), a process that is not an application.
const std::vector<std::uint8_t>& processes();

// Boots the kernel, puts the router's tables in their start state, runs
// `body` in the sender's task to its end and checks the run.
void run(const Setup& setup, std::function<void()> body);
inline void run(std::function<void()> body) { run(Setup{}, std::move(body)); }

// Removes and returns what `process` received of `op` (the first such message);
// fails the test when there is none.
Received take(std::uint8_t process, t_OperationType op);
// Everything still not taken, in order.
const std::vector<Received>& pending();
// Whether a non-blocking report with this code arrived (it counts as looked at).
bool reported(std::uint32_t code);
// Every non-blocking report of the run, in order (all count as looked at).
std::vector<std::uint32_t> reports();

// An APPI message with `body` from octet 12 (broadcast flag 0), as supervisors build it.
t_MsgHeader* appi_message(std::initializer_list<std::uint8_t> body);

}  // namespace router_app
