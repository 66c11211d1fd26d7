// GMM as a process for its tests: GMM's state tables run by the kernel's dispatcher in task 7,
// a test task (9) plays every peer (MM, RR, LLC management, SM, the SIM processes, the CM
// router, the network supervisor). The scenario runs in the peers' task; GMM (higher priority)
// handles each message as soon as it is sent. A blocking report fails the test; the
// non-blocking ones are kept in g_nonBlocking. Handlers that still record what they receive
// (as the stand-in process did) leave it in the placeholders' log.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "gmm_proc.h"
#include "kernel_harness.h"
#include "plh.h"
#include "plh_stub.h"
#include "process_rig.h"
#include "rtkconf.h"

namespace gmm_proc {

using proc_rig::Find;
using proc_rig::g_nonBlocking;
using proc_rig::kHeader;
using proc_rig::Ops;
using proc_rig::PeerNothing;
using proc_rig::V;
inline constexpr std::uint8_t kGmmTask = 7, kPeerTask = 9;

inline t_FsmCtx g_GmmCtx;
inline const t_ProcessDescriptor kGmmProc[] = {{{.p_Fsm = &g_GmmCtx}, s_gmm_Null, RTK_PROCESS_FSM, PROCESS_GMM}};
inline const t_TaskDescriptor kGmmTaskDesc = {kGmmProc, kGmmTask, kGmmTask, 1};
inline const t_ProcessDescriptor kPeerProc[] = {{{.p_Function = PeerNothing}, nullptr, RTK_PROCESS_PLAIN, PROCESS_MM}};
inline const t_TaskDescriptor kPeerTaskDesc = {kPeerProc, kPeerTask, kPeerTask, 1};

// A message GMM sent to a peer: receiver process, operation type, body; for an LLC frame
// (LLM_UNITDATA_REQ) the layer-3 message and the cipher wish; the frame blocks are released.
struct Out {
  u8 to;
  u16 op;
  V body;
  V l3;
  u8 ciphering;
};
inline std::vector<Out> g_out;

inline Out Take(t_MsgHeader* m) {
  Out o{};
  o.to = static_cast<u8>(m->s_Receiver & 0xFF);
  o.op = m->v_OperationType;
  const u8* b = reinterpret_cast<const u8*>(m) + kHeader;
  if (m->v_Length > kHeader) o.body.assign(b, b + (m->v_Length - kHeader));
  if (o.op == LLM_UNITDATA_REQ && o.body.size() >= sizeof(t_llm_UnitDataReq)) {
    t_llm_UnitDataReq r;
    std::memcpy(&r, b, sizeof r);
    o.l3.assign(r.p_FramePtr + GMM_L3_OFFSET, r.p_FramePtr + GMM_L3_OFFSET + r.v_L3PDULgth);
    o.ciphering = r.v_Ciphering;
    RtkReleaseMemory(r.p_FramePtr);
  }
  if (o.op == MMSM_UNITDATA_IND && o.body.size() >= sizeof(t_mmsm_UnitDataInd)) {
    t_mmsm_UnitDataInd r;
    std::memcpy(&r, b, sizeof r);
    if (r.p_SmPduPtr != nullptr) RtkReleaseMemory(r.p_SmPduPtr);
  }
  return o;
}

inline void GmmBody() {
  gmm44_08InitGmmBirth();
  Rtk05_1RunProcess(&kGmmTaskDesc);
}

inline void PeerBody() {
  proc_rig::g_scenario();
  proc_rig::EndPeers(kPeerTask);
}

inline void RunGmm(std::function<void()> scenario) {
  g_out.clear();
  proc_rig::Run(std::move(scenario), {{kGmmTask, 60, GmmBody}, {kPeerTask, 50, PeerBody}}, [] {
    kh::bind(PROCESS_GMM, &kGmmTaskDesc, 0);
    for (u8 p : {PROCESS_MM, PROCESS_RR, PROCESS_LLM, PROCESS_SM, PROCESS_SMR, PROCESS_SAP, PROCESS_SMM, PROCESS_MAC,
                 PROCESS_CMR, PROCESS_SPN})
      kh::bind(p, &kPeerTaskDesc, 0);
    g_GmmCtx = t_FsmCtx{};
  });
  plh_stub_Reset();
}

// Puts GMM's instance into a state (the procedures that lead there are other tests' business).
inline void SetState(t_RtkState s) { proc_rig::SetFsmState(g_GmmCtx, s); }
inline t_RtkState State() { return proc_rig::FsmState(g_GmmCtx); }

inline void Send(u8 from, u16 op, const V& body = {}) {
  Rtk05_10SendFilledMsgToProcess(proc_rig::NewMessage(from, PROCESS_GMM, op, body));
}

// Lets simulated time pass in kernel ticks (GMM's timers expire meanwhile); what reaches the
// peers is kept in g_out.
inline void Wait(u32 ticks) {
  proc_rig::WaitTicks(kPeerTask, PROCESS_MM, ticks, [](t_MsgHeader* m) {
    g_out.push_back(Take(m));
    RtkReleaseMemory(m);
  });
}

// What GMM sent since the last call (one tick lets the peers' mailbox empty).
inline std::vector<Out> Drain() {
  Wait(1);
  std::vector<Out> r;
  r.swap(g_out);
  return r;
}
// The layer-3 messages of the LLC frames, in order.
inline std::vector<V> Frames(const std::vector<Out>& v) {
  std::vector<V> r;
  for (const Out& o : v)
    if (o.op == LLM_UNITDATA_REQ) r.push_back(o.l3);
  return r;
}

// What GMM's recording handlers received since `from` (a v_plh_LogCount), as operation types.
inline std::vector<u16> Recorded(u32 from) {
  std::vector<u16> ops;
  for (u32 i = from; i < v_plh_LogCount; ++i) {
    const t_plh_Record& r = a_plh_Log[i % PLH_LOG_SIZE];
    if (r.v_Process == PROCESS_GMM) ops.push_back(r.v_OperationType);
  }
  return ops;
}

}  // namespace gmm_proc
