// The IP stack's rig: the real kernel with the stack's own task (process 37 in task 13, its own
// body), the data memory manager with pools 23 and 25 as the start-up associates them, the
// stack's semaphores, a recorder task standing in for the data call manager, the data service
// manager and the applications, and test drivers that sit in the stack's driver slots.
//
// The test's body runs in a task below the IP task, so a message the body sends the stack has
// been handled when the send returns; the recorder is above both. The run lets nothing pass
// silently: a kernel error, a body that did not end, a blocking report and a non-blocking
// report that the test never took (take_report) fail the test.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "enip.h"
#include "ipstack.h"
#include "task_rig.h"

namespace ip_rig {

inline constexpr std::uint8_t kIpTask = 13;
inline constexpr std::uint8_t kIpPriority = 120;
// The applications the recorder stands in for, beside the data call manager and the DSM.
inline constexpr std::uint8_t kApp1 = PROCESS_WCTR, kApp2 = PROCESS_WNET;

struct Setup {
  board::Cycles limit = board::from_s(5);
  std::vector<kh::Task> more_tasks{};         // further tasks of the test (a resolver's task, say)
  std::vector<std::uint8_t> more_recorded{};  // further processes the recorder stands in for (SNDCP, say)
};

// Boots and runs `body` as the stack's caller (see above).
void run(const Setup& setup, std::function<void()> body);
inline void run(std::function<void()> body) { run(Setup{}, std::move(body)); }

// Reports to the system error handler since run() began (type 2 ones; blocking ones fail).
struct Report {
  std::uint8_t type;
  std::uint32_t code;
};
// True when a report of that code came (and was not taken yet); takes every one of them.
bool take_report(std::uint32_t code);
// How many reports of that code came and were not taken; takes them.
std::size_t take_reports(std::uint32_t code);

// Messages any task sent, as the kernel's send trace point saw them.
struct Sent {
  t_OperationType op;
  t_ProcessIdentity from, to;
  std::vector<std::uint8_t> body;  // what follows the kernel header
};
std::vector<Sent>& sent();
std::size_t count_sent(t_OperationType op, std::uint8_t to_process);

// What the recorder received (task_rig::received()), of one operation and receiver process.
std::vector<task_rig::Received> received(t_OperationType op, std::uint8_t to_process);

// Lets `ms` of simulated time pass in the body's task (the other tasks run meanwhile).
void wait_ms(std::uint32_t ms);

// A driver in one of the stack's slots. Its record comes from the kernel's pools, as the stack
// frees it when the driver ends; its run calls `on_run`, and what it is told of packets is
// recorded.
struct TestDriver {
  TIPDriver* driver = nullptr;
  std::uint8_t slot = ENIP_NO_SLOT;
  int runs = 0;
  std::vector<std::uint8_t> avail_flags;  // flags of every packet-available call
  std::function<void(TestDriver&)> on_run;
  TModule* module() const { return &driver->itsModule; }
};
// The NSAPI a GPRS test driver carries.
inline constexpr std::uint16_t kNsapi = 5;
// Attaches a driver of network type `ntype` in class `state` (set before it is in the slot, so
// that no notification is made) to the first free slot; the test fails when none is free.
TestDriver& attach_driver(std::uint16_t ntype, AutoState state = ENIP_CLASS_UP);
// The driver of a slot attached by attach_driver.
TestDriver& driver(std::uint8_t slot);

// The stack's pools balance: nothing held, every static and reassembly packet free, and the
// data pools back at their sizes at the start of run().
void expect_pools_balanced(const char* where);

}  // namespace ip_rig
