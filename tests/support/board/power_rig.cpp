#include "power_rig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "board/sysdev.h"
#include "din0init.h"
#include "din1exce.h"
#include "din1frame.h"
#include "din2func.h"
#include "din3def.h"
#include "dinhw.h"
#include "hen.h"
#include "hi2c.h"
#include "hw.h"
#include "look_watch.h"
#include "plh.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "../../../firmware/DRIV/hsmc/srce/hsmc_priv.h"

namespace power_rig {

namespace {
Rig* g_rig = nullptr;

// Every scripted step from the moment the test queues it until it has run.
struct Step {
  std::string what;
  test_support::SourceLine where;
  bool started = false;
};
std::map<unsigned, Step> g_steps;
unsigned g_next_step = 1;
// The first step of the current rig. The board and the kernel outlive a rig: a step an earlier
// rig queued (an action, a call message still in a task's queue) was reported by that rig as
// never run, and does not run in this one.
unsigned g_first_step_of_rig = 1;
bool stale(unsigned id) { return id < g_first_step_of_rig; }

unsigned new_step(std::string what, test_support::SourceLine where) {
  unsigned id = g_next_step++;
  g_steps.emplace(id, Step{std::move(what), where});
  return id;
}

std::string hex(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", v);
  return b;
}

// The rig's own interrupt source: the out-of-lock line (source 2), whose
// second-level slot runs the injected actions at interrupt level.
constexpr unsigned kRigSource = 2;
std::deque<std::pair<unsigned, std::function<void()>>> g_queue;  // step (0: the rig's own), action
void rig_dispatch() {
  while (!g_queue.empty()) {
    auto [id, a] = std::move(g_queue.front());
    g_queue.pop_front();
    if (id && stale(id)) continue;
    if (id) g_steps.at(id).started = true;
    a();
    if (id) g_steps.erase(id);
  }
}
void raise_rig_source() { board::sys().intc.pulse(kRigSource); }
// Queues `action` for interrupt level at the next idle point.
void post_interrupt(unsigned id, std::function<void()> action) {
  board::the_board().cpu.post([id, a = std::move(action)]() mutable {
    g_queue.emplace_back(id, std::move(a));
    raise_rig_source();
  });
}

// A call to run in a placeholder's task: the message carries the call's step
// number, so each call runs in the process it names.
constexpr std::uint16_t kCallOp = 0x7E57;
// GMM's procedures and the MAC's TBF procedures are not built yet, and the rigs use their tasks
// for their calls as they did when they were stand-ins: a call to one first puts its instance in
// a recording state.
PLH_STATE(s_powerrig_Recorder)
// The table of a table-driven process, null for any other.
t_FsmCtx* fsm_of(std::uint8_t process) {
  const t_ProcessTaskSpecification& spec = s_ProcessImplementationTable[process];
  if (spec.p_TaskDescriptors == nullptr) return nullptr;
  const t_ProcessDescriptor& d = spec.p_TaskDescriptors->p_AllProcessDescriptors[spec.v_ProcessNumberInTask];
  return d.v_ProcessType == RTK_PROCESS_FSM ? d.u_PtrProcess.p_Fsm : nullptr;
}
void record_instances(t_FsmCtx* fsm) {
  for (t_InstanceCtx* i = fsm->p_InstanceCtxTop; i != nullptr; i = i->p_Next) i->p_ActiveState = s_powerrig_Recorder;
}
void record_on_call(std::uint8_t process) {
  // The access process, the security supervisor and the toolkit process are real now: a test
  // that calls in one of them uses it as a recording process.
  if (process == PROCESS_ACC || process == PROCESS_SPE || process == PROCESS_STK) return record_process(process);
  if (process != PROCESS_GMM && process != PROCESS_MAC) return;
  if (t_FsmCtx* fsm = fsm_of(process)) record_instances(fsm);
}
struct Call {
  std::uint8_t process;
  std::function<void()> fn;
};
std::map<unsigned, Call> g_calls;
void test_hook(std::uint8_t process, t_RtkObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE || obj->u_ReceivedObj.p_Message->v_OperationType != kCallOp) return;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_Message;
  unsigned id = 0;
  if (m->v_Length >= sizeof(t_MsgHeader) + sizeof id) std::memcpy(&id, m + 1, sizeof id);
  if (id && stale(id)) return;
  // The user interface in a recording state sees each call twice (the watch on its mail and its
  // own recording): a call runs once (step numbers are never reused).
  static std::set<unsigned> ran;
  if (ran.count(id) != 0) return;
  auto it = g_calls.find(id);
  if (it == g_calls.end()) {
    ADD_FAILURE() << "process " << int(process) << " received a call message the rig did not queue";
    return;
  }
  Step& step = g_steps.at(id);
  if (it->second.process != process) {
    ADD_FAILURE_AT(step.where.file_name(), static_cast<int>(step.where.line()))
        << step.what << " was received by process " << int(process);
  }
  auto fn = std::move(it->second.fn);
  g_calls.erase(it);
  ran.insert(id);
  step.started = true;
  fn();  // may block this task; the step is done only when it returns
  g_steps.erase(id);
}

std::vector<Received> g_sent;
std::vector<const void*> g_sent_block;  // the block of each logged message
std::size_t g_sent_base = 0;            // the position of g_sent[0]: the messages forget_log() dropped
std::size_t g_boot_start = 0;           // the position of the first message logged since this boot
std::uint64_t g_sends = 0;              // every message sent, logged or not
bool g_log_some = false;                // log_only(): only the messages to the processes below are logged
bool g_log_to[256] = {};
struct Loss {
  std::uint8_t to;
  std::uint16_t type;
  test_support::SourceLine where;
};
std::vector<Loss> g_lost;
// A message lose() announced goes astray: it arrives as an on-key indication.
void lose_if_announced(t_MsgHeader* m, std::uint8_t to) {
  for (auto it = g_lost.begin(); it != g_lost.end(); ++it) {
    if (it->to == to && it->type == m->v_OperationType) {
      m->v_OperationType = 0x0A00;
      g_lost.erase(it);
      break;
    }
  }
}

// Trace point 2: every message sent, after its header is filled.
void send_hook(t_MsgHeader* m) {
  // A process that kept a request it could not serve yet (the SIM access process's private
  // queue) sends the same block to itself again, its header naming the first sender: that is
  // the one message already logged, not a second one from that sender.
  const t_RtkTaskDesc* running = p_Rtk_PtrCurrentTask;
  const std::uint8_t to = Rtk_IdentityProcess(m->s_Receiver), from = Rtk_IdentityProcess(m->s_Transmitter);
  ++g_sends;
  if (g_log_some && !g_log_to[to]) {
    lose_if_announced(m, to);
    return;
  }
  if (running && running->s_CurrentProcess.v_ProcessName == to && from != to) {
    const std::size_t first = g_boot_start > g_sent_base ? g_boot_start - g_sent_base : 0;
    for (std::size_t i = g_sent.size(); i-- > first;) {
      if (g_sent_block[i] != m) continue;
      if (g_sent[i].process == to && g_sent[i].type == m->v_OperationType && g_sent[i].from == from) return;
      break;
    }
  }
  std::size_t length = m->v_Length > sizeof(t_MsgHeader) ? m->v_Length - sizeof(t_MsgHeader) : 0;
  const auto* body = reinterpret_cast<const std::uint8_t*>(m + 1);
  Received& r = g_sent.emplace_back(Received{to, m->v_OperationType, from, length, std::vector<std::uint8_t>(12, 0),
                                             std::vector<std::uint8_t>(body, body + length)});
  std::copy(body, body + std::min<std::size_t>(length, 12), r.body.begin());
  g_sent_block.push_back(m);
  lose_if_announced(m, to);
}

void report_hook(std::uint8_t type, std::uint32_t code) {
  if (g_rig) g_rig->reports.push_back({type, code});
}

std::vector<std::uint32_t> g_expected_blocking;
unsigned g_expected_power_offs = 0;

bool g_stop_was_expected = false;

void stop_hook(std::uint32_t code) {
  if (g_rig) g_rig->blocking = code;
  auto it = std::find(g_expected_blocking.begin(), g_expected_blocking.end(), code);
  g_stop_was_expected = it != g_expected_blocking.end();
  if (!g_stop_was_expected)
    ADD_FAILURE() << "unexpected blocking error " << hex(code) << " (the handset stopped)";
  else
    g_expected_blocking.erase(it);
  for (;;) hw_halt();
}

void on_reset(board::ResetKind k) {
  if (!g_rig) return;
  if (k == board::ResetKind::kWatchdog) {
    ++g_rig->watchdog_resets;
    ADD_FAILURE() << "unexpected watchdog reset";
    return;
  }
  ++g_rig->power_cuts;
  if (g_expected_power_offs == 0)
    ADD_FAILURE() << "unexpected power-off (PMU power bit)";
  else
    --g_expected_power_offs;
}
}  // namespace

void send_now(std::uint8_t from, std::uint8_t to, std::uint16_t type, const std::vector<std::uint8_t>& body) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<std::uint16_t>(sizeof(t_MsgHeader) + body.size())));
  if (m == nullptr) {
    ADD_FAILURE() << "no kernel block for message " << hex(type) << " to process " << int(to);
    return;
  }
  auto* p = reinterpret_cast<std::uint8_t*>(m + 1);
  for (std::size_t i = 0; i < body.size(); ++i) p[i] = body[i];
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), Rtk_Identity(0, to), type, m);
}

void record_process(std::uint8_t process) {
  t_FsmCtx* fsm = fsm_of(process);
  if (fsm == nullptr) {
    ADD_FAILURE() << "process " << int(process) << " is not table-driven";
    return;
  }
  fsm->p_ActiveState = s_powerrig_Recorder;
  record_instances(fsm);
}

Rig::Rig() {
  g_rig = this;
  g_log_some = false;  // every message is logged until log_only()
  g_first_step_of_rig = g_next_step;
  // The kernel's pools are new at each boot, as a real start's cleared RAM has them: the SIM card
  // handler holds no block of an earlier boot (a test may have ended while a command was running).
  p_hsmc_ReceptionBuffer = nullptr;
  p_hsmc_PpsBlock = nullptr;
  p_hsmc_ReceivedMessage = nullptr;
  p_hsmc_PointerOnMessageRunGsmAlgoReq = nullptr;
  v_hsmc_NbRunGsmAlgoReq = 0;
  v_hsmc_CurrentPhase = HSMC_PHASE_NONE;
  board::Board& b = board::the_board();
  board::SystemDevices& d = board::sys();  // interrupt controller; I2C lines on sources 12 and 28
  d.power_on({});
  // A power-off or watchdog reset ends a real boot; here the test goes on and
  // looks at the board (the PMU shows the cut), when it announced it.
  d.reset_power.set_action(on_reset);
  // The PMU's line reaches HECI as the SIM interface driver passes it on: an
  // event of HECI's task (the driver serves the line only once the SIM card
  // handler has initialised it, which the power scenarios do not do).
  board::i2c_board().pmu.irq_line = [](bool level) {
    if (!level) return;
    g_queue.emplace_back(0, [] { RtkSetEvent(22, 0); });
    raise_rig_source();
  };
  // The interrupt controller as the hardware start leaves it.
  din0_91InitInterruptController();
  p_din_OOLCInt = rig_dispatch;
  hw_write32(DIN_INTC_IER, (1u << kRigSource) | (1u << 12));  // the I2C line as the start enables it
  p_din3_ReportHook = report_hook;
  v_din_PowerOnCause = DIN_CAUSE_ONKEY;  // what the start-up derives for this power-on
  v_din_EnvTypeMsg = 0;                  // the scenarios send ENV's start request themselves
  static t_plh_Observer observer{test_hook, nullptr};
  plh_stub_AddObserver(&observer);
  p_din3_BlockingStop = stop_hook;
  b.cpu.set_run_limit(b.events.now() + board::from_ms(20));
  din1_StartFrameTimer();
  Rtk00Go();
  p_RtkProcessTracePoint2 = send_hook;  // after the start routine installed its own
  g_boot_start = g_sent_base + g_sent.size();
  look_watch::attach();  // the user interface's calls and messages, as a placeholder's
  log_start_ = g_sent_base + g_sent.size();
}

Rig::~Rig() {
  // An announced blocking error stops the handset: what was still to run then
  // is what the test expected not to run. Otherwise every step must have run.
  bool stopped_as_announced = blocking != 0 && g_stop_was_expected;
  for (const auto& [id, step] : g_steps) {
    if (stopped_as_announced) break;
    ADD_FAILURE_AT(step.where.file_name(), static_cast<int>(step.where.line()))
        << step.what << (step.started ? " started but never returned" : " never ran");
  }
  for (const auto& l : g_lost) {
    ADD_FAILURE_AT(l.where.file_name(), static_cast<int>(l.where.line()))
        << "no message " << hex(l.type) << " to process " << int(l.to) << " was lost: none was sent";
  }
  for (std::uint32_t code : g_expected_blocking)
    ADD_FAILURE() << "expected blocking error " << hex(code) << " never came";
  if (g_expected_power_offs) ADD_FAILURE() << g_expected_power_offs << " expected power-off(s) never came";
  g_steps.clear();
  g_calls.clear();
  g_queue.clear();
  g_lost.clear();
  g_expected_blocking.clear();
  g_expected_power_offs = 0;
  g_stop_was_expected = false;
  plh_stub_Reset();
  g_rig = nullptr;
}

void Rig::expect_blocking(std::uint32_t code) { g_expected_blocking.push_back(code); }
void Rig::expect_power_off() { ++g_expected_power_offs; }

void Rig::run_for(board::Cycles c) {
  board::Board& b = board::the_board();
  if (blocking) return;  // the handset stopped; what is still queued is reported at the end
  b.cpu.set_run_limit(b.events.now() + c);
  b.cpu.resume();
}

void Rig::run_ticks(std::uint32_t ticks) { run_for(static_cast<board::Cycles>(ticks) * 2 * board::kCyclesPerFrame); }

void Rig::at_interrupt(std::function<void()> action, test_support::SourceLine where) {
  post_interrupt(new_step("action at interrupt level", where), std::move(action));
}

void Rig::send(std::uint8_t from, std::uint8_t to, std::uint16_t type, std::vector<std::uint8_t> body,
               test_support::SourceLine where) {
  unsigned id = new_step(
      "message " + hex(type) + " from process " + std::to_string(from) + " to process " + std::to_string(to), where);
  post_interrupt(id, [=] { send_now(from, to, type, body); });
}

void Rig::call_in(std::uint8_t process, std::function<void()> fn, test_support::SourceLine where) {
  unsigned id = new_step("call in process " + std::to_string(process), where);
  g_calls.emplace(id, Call{process, std::move(fn)});
  std::vector<std::uint8_t> body(sizeof id);
  std::memcpy(body.data(), &id, sizeof id);
  post_interrupt(0, [=] {
    record_on_call(process);
    send_now(process, process, kCallOp, body);
  });
}

void Rig::call_in_now(std::uint8_t process, std::function<void()> fn, test_support::SourceLine where) {
  unsigned id = new_step("call in process " + std::to_string(process), where);
  g_calls.emplace(id, Call{process, std::move(fn)});
  std::vector<std::uint8_t> body(sizeof id);
  std::memcpy(body.data(), &id, sizeof id);
  record_on_call(process);
  send_now(process, process, kCallOp, body);
}

bool Rig::has_report(std::uint32_t code) const { return count_report(code) > 0; }

std::size_t Rig::count_report(std::uint32_t code) const {
  std::size_t n = 0;
  for (const auto& r : reports) n += r.code == code;
  return n;
}

std::vector<Received> Rig::received() const {
  const auto log = log_since(log_start_);
  return std::vector<Received>(log.begin(), log.end());
}

std::span<const Received> Rig::log_since(std::size_t from) const {
  const std::span<const Received> all(g_sent);
  const std::size_t at = std::max(from, log_start_);
  return all.subspan(std::min(at > g_sent_base ? at - g_sent_base : 0, all.size()));
}

std::size_t Rig::log_end() const { return g_sent_base + g_sent.size(); }

void Rig::log_only(std::initializer_list<std::uint8_t> processes) {
  g_log_some = true;
  std::fill(std::begin(g_log_to), std::end(g_log_to), false);
  for (const std::uint8_t p : processes) g_log_to[p] = true;
}

std::uint64_t Rig::messages_sent() const { return g_sends; }

void Rig::forget_log() {
  g_sent_base += g_sent.size();
  g_sent.clear();
  g_sent_block.clear();
  log_start_ = g_sent_base;
}

std::vector<std::uint8_t> u32s(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> b;
  for (std::uint32_t v : values) {
    std::uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
  }
  return b;
}

namespace {
// The body bytes of `r` the rig holds, or a failure at the caller's line.
bool field_ok(const Received* r, std::size_t end, const test_support::SourceLine& where) {
  if (!r) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "no such message was received";
    return false;
  }
  if (end > r->length || end > r->body.size()) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "bytes up to " << end << " asked of message " << hex(r->type) << " to process " << int(r->process)
        << ", whose body holds " << r->length << " (the rig keeps " << r->body.size() << ")";
    return false;
  }
  return true;
}
}  // namespace

std::uint32_t u32_at(const Received* r, std::size_t offset, test_support::SourceLine where) {
  std::uint32_t v = 0;
  if (field_ok(r, offset + 4, where)) std::memcpy(&v, r->body.data() + offset, 4);
  return v;
}

std::uint16_t u16_at(const Received* r, std::size_t offset, test_support::SourceLine where) {
  std::uint16_t v = 0;
  if (field_ok(r, offset + 2, where)) std::memcpy(&v, r->body.data() + offset, 2);
  return v;
}

std::vector<std::uint8_t> body(const Received* r, std::size_t n, test_support::SourceLine where) {
  if (!field_ok(r, n, where)) return {};
  return std::vector<std::uint8_t>(r->body.begin(), r->body.begin() + static_cast<long>(n));
}

void Rig::lose(std::uint8_t to, std::uint16_t type, test_support::SourceLine where) {
  g_lost.push_back({to, type, where});
}

std::vector<Received> Rig::received_by(std::uint8_t process) const {
  std::vector<Received> out;
  for (const Received& r : log_since(log_start_))
    if (r.process == process) out.push_back(r);
  return out;
}

std::vector<std::uint16_t> Rig::types_to(std::uint8_t process) const {
  std::vector<std::uint16_t> out;
  for (auto& r : received_by(process)) out.push_back(r.type);
  return out;
}

const Received* Rig::last_to(std::uint8_t process, std::uint16_t type) const {
  // Kept for the rig's life, so several results may be used side by side.
  static std::deque<Received> keep;
  auto all = received_by(process);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (it->type != type) continue;
    keep.push_back(*it);
    return &keep.back();
  }
  return nullptr;
}

void Rig::clear() {
  log_start_ = log_end();
  reports.clear();
}

const void* Rig::env_state() const {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(10, 0, &s);
  return s;
}

}  // namespace power_rig
