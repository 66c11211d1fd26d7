/*
 * Runs a test's body in a sender task while eleven application processes, all in one other task,
 * log each message they receive. run() builds the kernel afresh, starts the three tasks and
 * returns when the lowest-priority one ends the run. The log and the error reports stay in
 * file-level state, where take(), reported() and reports() look at them afterwards. Whatever was
 * not looked at fails the test at the next run or at its end.
 */
#include "router_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "din3def.h"
#include "kernel_harness.h"
#include "rap.h"
#include "rtkconf.h"
#include "test_end.h"
#include "upvi.h"

namespace router_app {
namespace {

constexpr std::uint8_t kApplicationTask = 15;
constexpr std::uint8_t kSenderTask = 14;
constexpr std::uint8_t kFinisherTask = 13;
constexpr std::uint8_t kHigh = 120, kLow = 100, kLowest = 10;
// Starts at zero and is not released here, so a task that consumes it waits for good.
constexpr std::uint8_t kIdleSem = 3;

const std::vector<std::uint8_t> kProcesses = {PROCESS_WCTR, PROCESS_WNET, PROCESS_ATPCTM, PROCESS_STK,
                                              PROCESS_SMO,  PROCESS_MAT,  PROCESS_MMI,    PROCESS_SMPB,
                                              PROCESS_IRMC, PROCESS_DCM,  PROCESS_SPN};

std::vector<Received> g_received;
std::vector<std::uint8_t> g_pass_on;
struct Report {
  std::uint32_t code;
  bool asked;
};
std::vector<Report> g_reports;
std::function<void()> g_body;
bool g_ended = false;
t_din3_ReportHook g_previous_hook = nullptr;

// A blocking error fails the test at once; other reports are kept until the test asks for them.
void OnReport(u8 vp_Type, u32 vp_Code) {
  if (vp_Type == DIN_BLOCKING_ERROR) {
    ADD_FAILURE() << "blocking error 0x" << std::hex << vp_Code;
    return;
  }
  g_reports.push_back({vp_Code, false});
}

void Application(t_RtkObject* o) {
  if (o->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  t_MsgHeader* h = o->u_ReceivedObj.p_Message;
  const auto* b = reinterpret_cast<const std::uint8_t*>(h);
  const std::uint8_t me = static_cast<std::uint8_t>(h->s_Receiver & 0xFF);
  // The bytes are copied before the message is passed on, so the record does not depend on what
  // the next process does with it.
  Received r{me, h->v_OperationType, h->s_Transmitter, h->s_Receiver, {b, b + h->v_Length}, h, std::nullopt};
  // Passed on only if the low three bits of the operation are 3 and the test listed this process:
  // 0x0B qualifies, 0x0C does not.
  if ((h->v_OperationType & 7) == 3 && std::find(g_pass_on.begin(), g_pass_on.end(), me) != g_pass_on.end())
    r.next = rap1_2SendAppiMessageToNextProcess(me, h->v_OperationType, h);
  g_received.push_back(std::move(r));
}

// Filled by run() in the order of kProcesses; the size here and the count in g_task must match
// that list.
std::array<t_ProcessDescriptor, 11> g_descriptors;
t_TaskDescriptor g_task = {g_descriptors.data(), kApplicationTask, kApplicationTask, 11};

void ApplicationBody() { Rtk05_1RunProcess(&g_task); }
void SenderBody() {
  g_body();
  // Reached only if the body returns, which is how run() tells a finished sender from a stuck one.
  g_ended = true;
  // The sender has to wait here, or the lower-priority finisher would never get the processor.
  for (;;) RtkSemConsume(kIdleSem);
}
// Runs once the sender and the applications all wait: every message sent has been received.
void FinisherBody() {
  kh::finish();
  for (;;) RtkSemConsume(kIdleSem);
}

// What the last run left that the test never looked at.
void CheckLooked() {
  for (const Received& r : g_received)
    ADD_FAILURE() << "process " << int(r.process) << " received 0x" << std::hex << r.op
                  << " and the test never took it";
  for (const Report& r : g_reports)
    if (!r.asked) ADD_FAILURE() << "non-blocking report 0x" << std::hex << r.code << " never looked at";
  g_received.clear();
  g_reports.clear();
}

void CheckEnd() {
  CheckLooked();
  p_din3_ReportHook = g_previous_hook;
}

}  // namespace

const std::vector<std::uint8_t>& processes() { return kProcesses; }

void run(const Setup& setup, std::function<void()> body) {
  CheckLooked();  // an earlier run of the same test
  g_pass_on = setup.pass_on;
  g_body = std::move(body);
  g_ended = false;
  for (std::size_t i = 0; i < kProcesses.size(); ++i)
    g_descriptors[i] = {{.p_Function = Application}, nullptr, RTK_PROCESS_PLAIN, kProcesses[i]};
  // With the applications above, each message is handled as soon as it is sent; below, messages
  // queue until the sender waits.
  const std::uint8_t app = setup.applications_above_sender ? kHigh : kLow;
  const std::uint8_t sender = setup.applications_above_sender ? kLow : kHigh;
  kh::init({{kApplicationTask, app, ApplicationBody},
            {kSenderTask, sender, SenderBody},
            {kFinisherTask, kLowest, FinisherBody}});
  // The index must be the process's position in g_descriptors, filled by the same index above.
  for (std::size_t i = 0; i < kProcesses.size(); ++i) kh::bind(kProcesses[i], &g_task, static_cast<std::uint8_t>(i));
  RtkInitSem(kIdleSem, 0, 1);
  RtkInitSem(RAP_SEMAPHORE, 1, 1);  // as the start configuration makes it
  rap1_7Init();
  // On a later run the hook is already OnReport; saving it again would lose the original one and
  // register the end check twice.
  if (p_din3_ReportHook != OnReport) {  // the test's first run
    g_previous_hook = p_din3_ReportHook;
    p_din3_ReportHook = OnReport;
    test_end::at_end(CheckEnd);
  }
  kh::run(board::from_ms(100));
  for (const kh::KernelError& e : kh::errors()) ADD_FAILURE() << "kernel error 0x" << std::hex << e.word;
  kh::clear_errors();
  EXPECT_TRUE(g_ended) << "the sender's body ran to its end";
}

// Takes the oldest match and removes it, so two equal messages need two calls. A missing one fails
// the test and gives an empty record.
Received take(std::uint8_t process, t_OperationType op) {
  auto it = std::find_if(g_received.begin(), g_received.end(),
                         [&](const Received& r) { return r.process == process && r.op == op; });
  if (it == g_received.end()) {
    ADD_FAILURE() << "process " << int(process) << " never received 0x" << std::hex << op;
    return {};
  }
  Received r = std::move(*it);
  g_received.erase(it);
  return r;
}

const std::vector<Received>& pending() { return g_received; }

// Marks every report with this code as looked at, so one call covers repeats. An absent code is
// not a failure here; the caller has to check the result.
bool reported(std::uint32_t code) {
  bool found = false;
  for (Report& r : g_reports)
    if (r.code == code) found = r.asked = true;
  return found;
}

// Marks the reports but does not remove them, so a second call returns them again until the next
// run clears them.
std::vector<std::uint32_t> reports() {
  std::vector<std::uint32_t> v;
  for (Report& r : g_reports) {
    r.asked = true;
    v.push_back(r.code);
  }
  return v;
}

// Zeroes what lies between the message header and the body. In the header only the length is set;
// operation, sender and receiver are not filled in here.
t_MsgHeader* appi_message(std::initializer_list<std::uint8_t> body) {
  const u16 size = static_cast<u16>(UPV_APPI_HEADER_SIZE + body.size());
  auto* p = static_cast<std::uint8_t*>(RtkGetMemory(size));
  std::memset(p + sizeof(t_MsgHeader), 0, size - sizeof(t_MsgHeader));
  std::copy(body.begin(), body.end(), p + UPV_APPI_HEADER_SIZE);
  auto* h = reinterpret_cast<t_MsgHeader*>(p);
  h->v_Length = size;
  return h;
}

}  // namespace router_app
