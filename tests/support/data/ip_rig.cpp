/*
 * Runs a test body in a task beside the IP stack's own and collects what the stack does meanwhile.
 * Hooks for error reports and for sent messages fill g_reports and g_sent, and the driver
 * callbacks fill the TestDriver of their slot. run clears all of this before it boots, so results
 * can still be read after it returns but last only until the next run. Once the body has ended,
 * each non-blocking report that the test did not take becomes a failure.
 */
#include "ip_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "din3def.h"
#include "dmm.h"
#include "error_probe.h"
#include "rtkgener.h"

namespace ip_rig {
namespace {

std::vector<Report> g_reports;
// Runs parallel to g_reports: the entry at an index tells whether the test has taken that report,
// so both must grow and be cleared together.
std::vector<bool> g_taken;
std::vector<Sent> g_sent;
std::array<TestDriver, ENIP_NB_DRIVERS> g_drivers;
std::uint32_t g_pool23 = 0, g_pool25 = 0;
t_din3_ReportHook g_previous_hook = nullptr;

void OnReport(std::uint8_t type, std::uint32_t code) {
  g_reports.push_back({type, code});
  g_taken.push_back(false);
}

void OnSend(t_MsgHeader* m) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(m + 1);
  // v_Length counts the kernel header too. A length no greater than the header gives an empty body
  // instead of a subtraction that wraps round.
  const std::size_t n = m->v_Length > sizeof(t_MsgHeader) ? m->v_Length - sizeof(t_MsgHeader) : 0;
  g_sent.push_back({m->v_OperationType, m->s_Transmitter, m->s_Receiver, {b, b + n}});
}

// The stack's callbacks pass only the module, so the driver is found by the address of the module
// inside its record. A module that is in no test slot gives null, and the callbacks then do
// nothing.
TestDriver* Of(TModule* m) {
  for (TestDriver& d : g_drivers)
    if (d.driver && &d.driver->itsModule == m) return &d;
  return nullptr;
}
void DriverRun(TModule* m) {
  if (TestDriver* d = Of(m)) {
    ++d->runs;
    if (d->on_run) d->on_run(*d);
  }
}
void DriverAvail(TModule* m, std::uint8_t flags, std::uint8_t) {
  if (TestDriver* d = Of(m)) d->avail_flags.push_back(flags);
}

}  // namespace

void run(const Setup& setup, std::function<void()> body) {
  g_reports.clear();
  g_taken.clear();
  g_sent.clear();
  for (TestDriver& d : g_drivers) d = TestDriver{};
  // The hook is a global, so the earlier one is kept and put back after the run.
  g_previous_hook = p_din3_ReportHook;
  p_din3_ReportHook = OnReport;
  ErrorProbe probe;  // a blocking report fails the test unless it asked about it
  task_rig::Setup s;
  s.recorded = setup.more_recorded;
  for (const std::uint8_t p : {std::uint8_t{PROCESS_DCM}, std::uint8_t{PROCESS_DSM}, kApp1, kApp2})
    s.recorded.push_back(p);
  s.more_tasks = {{kIpTask, kIpPriority, RtkTaskIPStack}};
  s.more_tasks.insert(s.more_tasks.end(), setup.more_tasks.begin(), setup.more_tasks.end());
  s.limit = setup.limit;
  s.after_init = [] {
    // The start-up's semaphores of the stack (free) and the data pools as task 1 sets them.
    for (std::uint8_t id = OS_FIRST_MUTEX_SEM; id < OS_FIRST_MUTEX_SEM + OS_NB_MUTEX; ++id) RtkInitSem(id, 1, 1);
    dmm0_0Init();
    dmm0_1AssociatePool(ENIP_POOL_GPRS, 30, 70);
    dmm0_1AssociatePool(ENIP_POOL_PPP, 55, 80);
    // The sizes are read after the pools are associated and before the body runs. They are the
    // baseline that expect_pools_balanced compares with.
    g_pool23 = Rtk50_13AvailableDynPoolSize(ENIP_POOL_GPRS);
    g_pool25 = Rtk50_13AvailableDynPoolSize(ENIP_POOL_PPP);
    p_RtkProcessTracePoint2 = OnSend;
  };
  task_rig::run_in_task(s, std::move(body));
  p_RtkProcessTracePoint2 = nullptr;
  p_din3_ReportHook = g_previous_hook;
  for (std::size_t i = 0; i < g_reports.size(); ++i) {
    // Blocking reports are skipped because the ErrorProbe above already deals with them.
    if (g_taken[i] || g_reports[i].type == DIN_BLOCKING_ERROR) continue;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", g_reports[i].code);
    ADD_FAILURE() << "report " << code << " (type " << int(g_reports[i].type) << ") was never taken by the test";
  }
}

std::size_t take_reports(std::uint32_t code) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < g_reports.size(); ++i) {
    if (g_taken[i] || g_reports[i].code != code) continue;
    // Marking instead of erasing keeps the indexes of both vectors in step, and a second call for
    // the same code returns 0.
    g_taken[i] = true;
    ++n;
  }
  return n;
}
bool take_report(std::uint32_t code) { return take_reports(code) != 0; }

std::vector<Sent>& sent() { return g_sent; }
std::size_t count_sent(t_OperationType op, std::uint8_t to_process) {
  std::size_t n = 0;
  // The low octet of the receiver's identity is the process number, so messages to every instance
  // of that process count.
  for (const Sent& s : g_sent) n += s.op == op && (s.to & 0xFF) == to_process;
  return n;
}

std::vector<task_rig::Received> received(t_OperationType op, std::uint8_t to_process) {
  std::vector<task_rig::Received> v;
  for (const task_rig::Received& r : task_rig::received())
    if (r.op == op && r.to == to_process) v.push_back(r);
  return v;
}

void wait_ms(std::uint32_t ms) {
  const t_TimerID id = Rtk_TimerId(Rtk_Identity(0, 122), 0x0001);
  // The timer runs one tick longer than the converted time, as the current tick may already be
  // partly over. Blocking in RtkReceive is what lets lower tasks run as well.
  RtkStartTimer(id, task_rig::kDriverTask, Rtk_MsToTicks(ms) + 1, RTK_TIMER_ONE_SHOT, 0);
  t_RtkObject obj{};
  RtkReceive(task_rig::kDriverTask, &obj);
}

TestDriver& attach_driver(std::uint16_t ntype, AutoState state) {
  void* b = os_malloc(sizeof(TIPDriver));
  EXPECT_NE(b, nullptr) << "no kernel block for the driver record";
  // The kernel block is raw memory, so the record is constructed in place, with its fields zeroed,
  // before the module inside it is initialised.
  auto* drv = new (b) TIPDriver{};
  enip_module_init(&drv->itsModule, "TEST", nullptr, nullptr, DriverRun, nullptr, nullptr, DriverAvail);
  drv->its_ntype = ntype;
  drv->its_nsapi = ntype == ENIP_NTYPE_GPRS ? kNsapi : 0;
  enip_module_change_state(&drv->itsModule, state);
  const std::uint8_t slot = PPP_AttachDriver(drv);
  EXPECT_NE(slot, ENIP_NO_SLOT) << "both driver slots in use";
  // EXPECT_NE does not stop the test, so a failed attach falls back to index 0 to keep the access
  // inside the array.
  TestDriver& d = g_drivers[slot == ENIP_NO_SLOT ? 0 : slot];
  d = TestDriver{};
  d.driver = drv;
  d.slot = slot;
  return d;
}

TestDriver& driver(std::uint8_t slot) { return g_drivers[slot]; }

void expect_pools_balanced(const char* where) {
  const t_enip_PoolCounts c = enip_packet_counts();
  // The static and reassembly counts mean something only once the packet pools have been set up,
  // which a test that never started the stack has not done.
  if (gfPacketInit) {
    EXPECT_EQ(c.v_StaticFree, ENIP_NB_STATIC_PACKETS) << where;
    EXPECT_EQ(c.v_ReasFree, ENIP_NB_REAS_PACKETS) << where;
  }
  EXPECT_EQ(c.v_DmmHeld, 0u) << where;
  EXPECT_EQ(c.v_HeaderHeld, 0u) << where;
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(ENIP_POOL_GPRS), g_pool23) << where;
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(ENIP_POOL_PPP), g_pool25) << where;
}

}  // namespace ip_rig
