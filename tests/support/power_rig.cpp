#include "power_rig.h"

#include <cstring>
#include <deque>

#include "board/sysdev.h"
#include "din1exce.h"
#include "din1frame.h"
#include "din0init.h"
#include "din2func.h"
#include "hw.h"
#include "din3def.h"
#include "hen.h"
#include "hi2c.h"
#include "plh.h"
#include "rtkgener.h"

namespace power_rig {

namespace {
Rig* g_rig = nullptr;
std::deque<std::function<void()>> g_queue;

// The rig's own interrupt source: the out-of-lock line (source 2), whose
// second-level slot runs the injected actions at interrupt level.
constexpr unsigned kRigSource = 2;
void rig_dispatch() {
  while (!g_queue.empty()) {
    auto a = std::move(g_queue.front());
    g_queue.pop_front();
    a();
  }
}
void raise_rig_source() { board::sys().intc.pulse(kRigSource); }

constexpr std::uint16_t kCallOp = 0x7E57;
std::deque<std::function<void()>> g_calls;
void test_hook(std::uint8_t, t_RtkObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE || obj->u_ReceivedObj.p_Message->v_OperationType != kCallOp) return;
  if (g_calls.empty()) return;
  auto fn = std::move(g_calls.front());
  g_calls.pop_front();
  fn();
}

struct Sent {
  Received r;
};
std::vector<Received> g_sent;
std::vector<std::pair<std::uint8_t, std::uint16_t>> g_lost;
// Trace point 2: every message sent, after its header is filled.
void send_hook(t_MsgHeader* m) {
  Received r{Rtk_IdentityProcess(m->s_Receiver), m->v_OperationType, Rtk_IdentityProcess(m->s_Transmitter), {}, {}};
  const auto* body = reinterpret_cast<const std::uint8_t*>(m + 1);
  for (std::size_t i = 0; i < 12; ++i) r.body.push_back(i + sizeof(t_MsgHeader) < m->v_Length ? body[i] : 0);
  for (std::size_t i = 0; i < 256 && i + sizeof(t_MsgHeader) < m->v_Length; ++i) r.full.push_back(body[i]);
  g_sent.push_back(r);
  for (auto it = g_lost.begin(); it != g_lost.end(); ++it) {
    if (it->first == r.process && it->second == r.type) {
      m->v_OperationType = 0x0A00;
      g_lost.erase(it);
      break;
    }
  }
}

void report_hook(std::uint8_t type, std::uint32_t code) {
  if (g_rig) g_rig->reports.push_back({type, code});
}

void stop_hook(std::uint32_t code) {
  if (g_rig) g_rig->blocking = code;
  for (;;) hw_halt();
}
}  // namespace

Rig::Rig() {
  g_rig = this;
  board::Board& b = board::the_board();
  board::SystemDevices& d = board::sys();  // interrupt controller; I2C lines on sources 12 and 28
  d.power_on({});
  // A power-off or watchdog reset ends a real boot; here the test goes on and
  // looks at the board (the PMU shows the cut).
  d.reset_power.set_action([](board::ResetKind k) {
    if (g_rig) ++(k == board::ResetKind::kWatchdog ? g_rig->watchdog_resets : g_rig->power_cuts);
  });
  // The PMU's line reaches HECI as the SIM interface driver passes it on: an
  // event of HECI's task (that driver is not built yet).
  board::i2c_board().pmu.irq_line = [](bool level) {
    if (!level) return;
    g_queue.push_back([] { RtkSetEvent(22, 0); });
    raise_rig_source();
  };
  // The interrupt controller as the hardware start leaves it.
  static constexpr std::uint8_t kLevels[29] = {2, 2, 2, 2, 3, 4, 4, 4, 4, 4, 4, 5, 3, 5, 6,
                                               7, 1, 1, 1, 1, 1, 1, 4, 4, 1, 4, 4, 5, 3};
  hw_write32(0xFFFF8100, 0);
  hw_write32(0xFFFF8124, 0);
  hw_write32(0xFFFF8104, (1u << 11) | (1u << 15) | (1u << 27));
  for (std::uint8_t i = 0; i < 29; ++i) din2_64ModifyInterruptLevel(i, kLevels[i]);
  hw_write8(0xFFFF8117, 0);
  din1_31InitSlots();
  p_din_OOLCInt = rig_dispatch;
  hw_write32(0xFFFF8100, (1u << kRigSource) | (1u << 12));  // the I2C line as the start enables it
  p_din3_ReportHook = report_hook;
  v_din_PowerOnCause = DIN_CAUSE_ONKEY;  // what the start-up derives for this power-on
  v_din_EnvTypeMsg = 0;                  // the scenarios send ENV's start request themselves
  p_plh_TestHook = test_hook;
  p_din3_BlockingStop = stop_hook;
  b.cpu.set_run_limit(b.events.now() + board::from_ms(20));
  din1_StartFrameTimer();
  Rtk00Go();
  p_RtkProcessTracePoint2 = send_hook;  // after the start routine installed its own
  log_start_ = g_sent.size();
}

Rig::~Rig() { g_rig = nullptr; }

void Rig::run_for(board::Cycles c) {
  board::Board& b = board::the_board();
  if (blocking) return;
  b.cpu.set_run_limit(b.events.now() + c);
  b.cpu.resume();
}

void Rig::run_ticks(std::uint32_t ticks) { run_for(static_cast<board::Cycles>(ticks) * 2 * board::kCyclesPerFrame); }

void Rig::at_interrupt(std::function<void()> action) {
  board::the_board().cpu.post([a = std::move(action)]() mutable {
    g_queue.push_back(std::move(a));
    raise_rig_source();
  });
}

void Rig::send(std::uint8_t from, std::uint8_t to, std::uint16_t type, std::vector<std::uint8_t> body) {
  at_interrupt([=] {
    auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<std::uint16_t>(sizeof(t_MsgHeader) + body.size())));
    auto* p = reinterpret_cast<std::uint8_t*>(m + 1);
    for (std::size_t i = 0; i < body.size(); ++i) p[i] = body[i];
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), Rtk_Identity(0, to), type, m);
  });
}

void Rig::call_in(std::uint8_t process, std::function<void()> fn) {
  g_calls.push_back(std::move(fn));
  send(process, process, kCallOp);
}

bool Rig::has_report(std::uint32_t code) const { return count_report(code) > 0; }

std::size_t Rig::count_report(std::uint32_t code) const {
  std::size_t n = 0;
  for (const auto& r : reports) n += r.code == code;
  return n;
}

std::vector<Received> Rig::received() const {
  return std::vector<Received>(g_sent.begin() + static_cast<long>(log_start_), g_sent.end());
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

std::uint32_t u32_at(const Received* r, std::size_t offset) {
  std::uint32_t v = 0;
  if (r && offset + 4 <= r->body.size()) std::memcpy(&v, r->body.data() + offset, 4);
  return v;
}

std::uint16_t u16_at(const Received* r, std::size_t offset) {
  std::uint16_t v = 0;
  if (r && offset + 2 <= r->body.size()) std::memcpy(&v, r->body.data() + offset, 2);
  return v;
}

void Rig::lose(std::uint8_t to, std::uint16_t type) { g_lost.emplace_back(to, type); }

std::vector<Received> Rig::received_by(std::uint8_t process) const {
  std::vector<Received> out;
  for (auto& r : received())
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
  log_start_ = g_sent.size();
  reports.clear();
}

const void* Rig::env_state() const {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(10, 0, &s);
  return s;
}

}  // namespace power_rig
