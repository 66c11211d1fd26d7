// What the process rigs share (GMM, MM and session management run as processes for their
// tests): a test task plays every peer of the processes under test and runs the scenario; a
// blocking report fails the test, the non-blocking ones are kept in g_nonBlocking; what the
// processes send is taken from the peers' mailbox.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "kernel_harness.h"
#include "rtkconf.h"

namespace proc_rig {

using V = std::vector<u8>;
inline constexpr u16 kHeader = sizeof(t_MsgHeader);

// The peers' process entry: never called, the scenario reads the peers' mailbox itself.
inline void PeerNothing(t_RtkObject*) {}

inline std::vector<u32> g_nonBlocking;
inline void RecordReport(u8 type, u32 code) {
  if (type == DIN_NON_BLOCKING_ERROR) g_nonBlocking.push_back(code);
}

inline std::function<void()> g_scenario;

// The end of the peers' task once the scenario is done: the run stops, the task waits for good.
inline void EndPeers(std::uint8_t peer_task) {
  kh::finish();
  for (;;) {
    t_RtkObject o{};
    RtkReceive(peer_task, &o);
  }
}

// Runs the tasks for at most three simulated seconds with the scenario in the peers' task;
// `setup` binds the processes to the tasks and resets their contexts.
inline void Run(std::function<void()> scenario, std::initializer_list<kh::Task> tasks,
                const std::function<void()>& setup) {
  ErrorProbe probe;  // a blocking report fails the test
  g_nonBlocking.clear();
  const t_din3_ReportHook saved = p_din3_ReportHook;
  p_din3_ReportHook = RecordReport;
  g_scenario = std::move(scenario);
  kh::init(tasks);
  setup();
  kh::run(board::from_s(3000));
  p_din3_ReportHook = saved;
}

// Puts a process's instance into a state (the procedures that lead there are other tests' business).
inline void SetFsmState(t_FsmCtx& ctx, t_RtkState s) {
  ctx.p_InstanceCtxTop->p_ActiveState = s;
  ctx.p_ActiveState = s;
}
inline t_RtkState FsmState(const t_FsmCtx& ctx) { return ctx.p_InstanceCtxTop->p_ActiveState; }

// A message from `from` to `to` with this body, its header filled.
inline t_MsgHeader* NewMessage(u8 from, u8 to, u16 op, const V& body) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(kHeader + body.size())));
  if (!body.empty()) std::memcpy(reinterpret_cast<u8*>(m) + kHeader, body.data(), body.size());
  m->v_Length = static_cast<u16>(kHeader + body.size());
  m->s_Transmitter = Rtk_Identity(0, from);
  m->s_Receiver = Rtk_Identity(0, to);
  m->v_OperationType = op;
  return m;
}

// Lets simulated time pass in kernel ticks, on a timer of `timer_process` in the peers' task;
// every message reaching the peers meanwhile goes to `take`.
inline void WaitTicks(std::uint8_t peer_task, u8 timer_process, u32 ticks,
                      const std::function<void(t_MsgHeader*)>& take,
                      const std::function<void(t_TimerID)>& expired = {}) {
  const t_TimerID id = Rtk_TimerId(Rtk_Identity(0, timer_process), 0x0006);
  RtkStartTimer(id, peer_task, ticks, RTK_TIMER_ONE_SHOT, 0);
  for (;;) {
    t_RtkObject o{};
    RtkReceive(peer_task, &o);
    if (o.v_TypeOfObj == RTK_OBJ_TIMER && o.u_ReceivedObj.v_TimerID == id) break;
    if (o.v_TypeOfObj == RTK_OBJ_MESSAGE) take(o.u_ReceivedObj.p_Message);
    // Another timer of the peers' (one the code under test started for a peer process).
    if (o.v_TypeOfObj == RTK_OBJ_TIMER && expired) expired(o.u_ReceivedObj.v_TimerID);
  }
}

// What was sent: the messages already taken, then those still in the peers' mailbox.
template <typename S>
std::vector<S> TakeMail(std::uint8_t peer_task, std::vector<S>& taken, S (*record)(t_MsgHeader*)) {
  std::vector<S> out = std::move(taken);
  taken.clear();
  while (RtkNumberMsgInMailBox(peer_task, 1) > 0) {
    t_RtkObject o{};
    RtkReceive(peer_task, &o);
    if (o.v_TypeOfObj == RTK_OBJ_MESSAGE) out.push_back(record(o.u_ReceivedObj.p_Message));
  }
  return out;
}

// The operation types of what was sent, in order.
template <typename S>
std::vector<u16> Ops(const std::vector<S>& sent) {
  std::vector<u16> ops;
  for (const S& m : sent) ops.push_back(m.op);
  return ops;
}
// The first message of this operation type, or null.
template <typename S>
const S* Find(const std::vector<S>& sent, u16 op) {
  for (const S& s : sent)
    if (s.op == op) return &s;
  return nullptr;
}

inline std::string HexOf(const V& b) {
  std::string s;
  char x[3];
  for (u8 v : b) std::snprintf(x, sizeof x, "%02x", v), s += x;
  return s;
}

}  // namespace proc_rig
