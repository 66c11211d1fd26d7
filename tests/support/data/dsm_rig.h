// The data service manager as a process for its tests: process 29 run by the kernel's dispatcher
// in task 11 (its own task, where it starts its timers and gets its task event), a test task
// (12) plays every peer: call control's router, the radio link protocol, the fax adaptor, the
// AT side and the data call manager (the router's receivers of the connection indications), the
// user interface. The scenario runs in the peers' task; the DSM (higher priority) handles each
// message as soon as it is sent. A blocking report fails the test; the non-blocking ones are
// kept in proc_rig::g_nonBlocking. A message sent that the scenario never took fails it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "dsm_call.h"
#include "fax.h"
#include "kernel_harness.h"
#include "l23rlp.h"
#include "process_rig.h"
#include "rap.h"
#include "rtkconf.h"

namespace dsm_rig {

using proc_rig::kHeader;
using proc_rig::V;
inline constexpr std::uint8_t kDsmTask = DSM_TASK, kPeerTask = 12;

inline t_FsmCtx g_DsmCtx;
inline const t_ProcessDescriptor kDsmProc[] = {{{.p_Fsm = &g_DsmCtx}, s_dsm_Close, RTK_PROCESS_FSM, PROCESS_DSM}};
inline const t_TaskDescriptor kDsmTaskDesc = {kDsmProc, kDsmTask, kDsmTask, 1};
inline const t_ProcessDescriptor kPeerProc[] = {
    {{.p_Function = proc_rig::PeerNothing}, nullptr, RTK_PROCESS_PLAIN, PROCESS_CMR}};
inline const t_TaskDescriptor kPeerTaskDesc = {kPeerProc, kPeerTask, kPeerTask, 1};

struct Sent {
  u8 from, to;
  u16 op;
  V body;
};
inline std::vector<Sent> g_taken;
inline bool g_scenarioEnded = false;

inline Sent Record(t_MsgHeader* m) {
  const u8* b = reinterpret_cast<const u8*>(m) + kHeader;
  Sent s{Rtk_IdentityProcess(m->s_Transmitter), Rtk_IdentityProcess(m->s_Receiver), m->v_OperationType,
         V(b, b + (m->v_Length - kHeader))};
  RtkReleaseMemory(m);
  return s;
}
inline std::vector<Sent> TakeSent() { return proc_rig::TakeMail(kPeerTask, g_taken, Record); }

// A message to the DSM from a peer.
inline void Send(u8 from, u16 op, const V& body = {}) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), Rtk_Identity(0, PROCESS_DSM), op,
                          proc_rig::NewMessage(from, PROCESS_DSM, op, body));
}
// Lets simulated time pass in kernel ticks (the DSM's timers run meanwhile).
inline void Wait(u32 ticks) {
  proc_rig::WaitTicks(kPeerTask, PROCESS_CMR, ticks, [](t_MsgHeader* m) { g_taken.push_back(Record(m)); });
}
inline bool Reported(u32 code) {
  for (u32 c : proc_rig::g_nonBlocking)
    if (c == code) return true;
  return false;
}

inline void DsmBody() {
  dsm0_01Init();
  Rtk05_1RunProcess(&kDsmTaskDesc);
}
inline void PeerBody() {
  proc_rig::g_scenario();
  for (const auto& m : TakeSent())
    ADD_FAILURE() << "message 0x" << std::hex << m.op << " to process " << std::dec << int(m.to)
                  << " was never looked at";
  dsm0_11FreeRecord();
  g_scenarioEnded = true;
  proc_rig::EndPeers(kPeerTask);
}

// Fails the test when the scenario did not run to its end within the run's time.
inline void RunDsm(std::function<void()> scenario) {
  g_scenarioEnded = false;
  proc_rig::Run(std::move(scenario), {{kDsmTask, 60, DsmBody}, {kPeerTask, 50, PeerBody}}, [] {
    kh::bind(PROCESS_DSM, &kDsmTaskDesc, 0);
    for (u8 p : {PROCESS_CMR, PROCESS_RLP, PROCESS_FAX, PROCESS_ATPCTM, PROCESS_DCM, PROCESS_MMI, PROCESS_MIS})
      kh::bind(p, &kPeerTaskDesc, 0);
    g_DsmCtx = t_FsmCtx{};
    g_taken.clear();
    rap1_7Init();  // the router's registrations as at start-up
    // The entries the radio link protocol and the fax adaptor register at their processes'
    // creation (the peer task plays the processes themselves).
    static constexpr t_dsm_RlpEntries kRlp = {rlp13_18XidParameters, rlp11_01ReadyInd, rlp13_20DownlinkData, l2r0_01Up,
                                              rlp13_21PauseReq,      rlp13_22ResumeReq};
    static constexpr t_dsm_FaxEntries kFax = {fax9_01Up, fax10_01Dn, fax12_05Modify};
    dsm7_01RegisterRlp(&kRlp);
    dsm7_02RegisterFax(&kFax);
  });
  EXPECT_TRUE(g_scenarioEnded) << "the scenario did not end";
}

inline t_RtkState State() { return proc_rig::FsmState(g_DsmCtx); }

// DSM_OPEN_REQ's body for a bearer capability (length octet first).
inline V OpenBody(u8 ti, const V& bc) {
  V b{ti, static_cast<u8>(bc.size() + 1), 1};
  b.insert(b.end(), bc.begin(), bc.end());
  return b;
}

}  // namespace dsm_rig
