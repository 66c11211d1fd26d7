// Session management as processes for its tests: the router (26) and the seven entities
// (27) run by the kernel's dispatcher in task 9, a test task (10) plays every peer (GMM,
// SNDCP, the GPRS-context supervisor, the network supervisor). The scenario runs in the
// peers' task; session management (higher priority) handles each message as soon as it
// is sent. What it sends is taken from the peers' mailbox: frames handed to GMM are read
// back as the air message they carry. A blocking report fails the test; the non-blocking
// ones are kept in g_nonBlocking. A message sent that the scenario never took fails it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "kernel_harness.h"
#include "l23gmm.h"
#include "l23sm.h"
#include "l23smr.h"
#include "process_rig.h"
#include "rtkconf.h"
#include "spvgprsi.h"

namespace sm_proc {

using proc_rig::Find;
using proc_rig::g_nonBlocking;
using proc_rig::HexOf;
using proc_rig::kHeader;
using proc_rig::Ops;
using proc_rig::PeerNothing;
using proc_rig::V;
inline constexpr std::uint8_t kSmTask = 9, kPeerTask = 10;

inline t_FsmCtx g_SmrCtx, g_SmCtx;
inline const t_ProcessDescriptor kSmProcs[] = {
    {{.p_Fsm = &g_SmrCtx}, s_smr_Idle, RTK_PROCESS_FSM, PROCESS_SMR},
    {{.p_Fsm = &g_SmCtx}, s_sm_Idle, RTK_PROCESS_FSM, PROCESS_SM},
};
inline const t_TaskDescriptor kSmTaskDesc = {kSmProcs, kSmTask, kSmTask, 2};
inline const t_ProcessDescriptor kPeerProc[] = {{{.p_Function = PeerNothing}, nullptr, RTK_PROCESS_PLAIN, PROCESS_GMM}};
inline const t_TaskDescriptor kPeerTaskDesc = {kPeerProc, kPeerTask, kPeerTask, 1};

inline bool Reported(u32 code) {
  for (u32 c : g_nonBlocking)
    if (c == code) return true;
  return false;
}

inline void SmBody() {
  smr0_01InitProcess();
  sm0_01InitProcess();
  Rtk05_1RunProcess(&kSmTaskDesc);
}

// The state of entity `e`.
inline t_RtkState State(u8 e) {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_SM, e, &s);
  return s;
}

struct Sent {
  u8 from;
  u8 fromInstance;
  u8 to;
  u16 op;
  V body;  // for MMSM_UNITDATA_REQ: the air message the frame carries
};

inline std::vector<Sent> g_taken;

inline Sent Record(t_MsgHeader* m) {
  const u8* b = reinterpret_cast<const u8*>(m) + kHeader;
  Sent s{Rtk_IdentityProcess(m->s_Transmitter), Rtk_IdentityInstance(m->s_Transmitter),
         Rtk_IdentityProcess(m->s_Receiver), m->v_OperationType, V(b, b + (m->v_Length - kHeader))};
  if (m->v_OperationType == MMSM_UNITDATA_REQ) {
    const auto* r = reinterpret_cast<const t_mmsm_UnitDataReq*>(b);
    const auto* d = reinterpret_cast<const t_sm_FrameDescriptor*>(r->p_SmPduPtr);
    EXPECT_EQ(d->v_Offset, SM_FRAME_OFFSET);
    EXPECT_EQ(d->v_Length, r->v_SmPduLength);
    EXPECT_EQ(d->v_Pd, SM_PD);
    const u8* msg = r->p_SmPduPtr + SM_FRAME_OFFSET;
    EXPECT_EQ(d->v_Mt, msg[1]);
    EXPECT_EQ(d->v_Ti, static_cast<u8>(msg[0] >> 4));
    // The protocol-trace copy: descriptor, free octets and message as the frame holds them.
    const std::size_t at = offsetof(t_mmsm_UnitDataReq, v_FrameTrace);
    const std::size_t copy = SM_FRAME_OFFSET + r->v_SmPduLength;
    EXPECT_EQ(m->v_Length, kHeader + at + copy);
    if (m->v_Length == kHeader + at + copy) {
      EXPECT_EQ(V(b + at, b + at + copy), V(r->p_SmPduPtr, r->p_SmPduPtr + copy));
    }
    s.body = V(msg, msg + r->v_SmPduLength);
    RtkReleaseMemory(r->p_SmPduPtr);
  }
  RtkReleaseMemory(m);
  return s;
}

inline std::vector<Sent> TakeSent() { return proc_rig::TakeMail(kPeerTask, g_taken, Record); }

inline void PeerBody() {
  proc_rig::g_scenario();
  // Strict: whatever session management sent that the scenario never looked at fails it.
  for (const auto& m : TakeSent())
    ADD_FAILURE() << "message 0x" << std::hex << m.op << " to process " << std::dec << int(m.to)
                  << " was never looked at";
  proc_rig::EndPeers(kPeerTask);
}

inline void RunSm(std::function<void()> scenario) {
  proc_rig::Run(std::move(scenario), {{kSmTask, 60, SmBody}, {kPeerTask, 50, PeerBody}}, [] {
    kh::bind(PROCESS_SMR, &kSmTaskDesc, 0);
    kh::bind(PROCESS_SM, &kSmTaskDesc, 1);
    for (u8 p : {PROCESS_GMM, PROCESS_SN, PROCESS_SPG, PROCESS_SPN}) kh::bind(p, &kPeerTaskDesc, 0);
    // The supervisor's NSAPI table starts with every row free and no minimum QoS; the supervisor
    // hands SM its pool and its QoS check, as at its start.
    spg1_001InitGlobalDatas();
    spg1_002RegisterWithSm();
    g_SmrCtx = t_FsmCtx{};
    g_SmCtx = t_FsmCtx{};
  });
}
// The air messages among what was sent, in order.
inline std::vector<V> Air(const std::vector<Sent>& sent) {
  std::vector<V> out;
  for (const Sent& s : sent)
    if (s.op == MMSM_UNITDATA_REQ) out.push_back(s.body);
  return out;
}
// A record sent to the supervisor (header included), read back as its type.
template <typename T>
T As(const Sent& s) {
  T r{};
  std::memcpy(reinterpret_cast<u8*>(&r) + kHeader, s.body.data(), std::min(s.body.size(), sizeof(T) - kHeader));
  return r;
}

inline void SendBody(u8 from, u16 op, const V& body) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(kHeader + body.size())));
  if (!body.empty()) std::memcpy(reinterpret_cast<u8*>(m) + kHeader, body.data(), body.size());
  m->v_Length = static_cast<u16>(kHeader + body.size());
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), Rtk_Identity(0, PROCESS_SMR), op, m);
}
// A record whose first member is the header.
template <typename T>
void SendRecord(u8 from, u16 op, const T& rec) {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  std::memcpy(m, &rec, sizeof(T));
  auto* h = reinterpret_cast<t_MsgHeader*>(m);
  h->v_Length = sizeof(T);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), Rtk_Identity(0, PROCESS_SMR), op, h);
}

// An air message from the network, as GMM hands it over: in an LLC frame at an offset.
inline void Net(const V& msg) {
  constexpr u8 kOffset = 4;
  auto* frame = static_cast<u8*>(RtkGetMemory(static_cast<u16>(kOffset + msg.size() + 3)));
  std::memset(frame, 0xEE, kOffset);
  if (!msg.empty()) std::memcpy(frame + kOffset, msg.data(), msg.size());
  t_mmsm_UnitDataInd ind{};
  ind.p_SmPduPtr = frame;
  ind.v_SmPduLength = static_cast<u16>(msg.size());
  ind.v_SmPduOffset = kOffset;
  V body(sizeof ind);
  std::memcpy(body.data(), &ind, sizeof ind);
  SendBody(PROCESS_GMM, MMSM_UNITDATA_IND, body);
}

// Lets simulated time pass in kernel ticks (the entities' timers expire meanwhile); what
// session management sends meanwhile is kept for TakeSent().
inline void Wait(u32 ticks) {
  proc_rig::WaitTicks(kPeerTask, PROCESS_SPN, ticks, [](t_MsgHeader* m) { g_taken.push_back(Record(m)); });
}

// GMM's report that an SM message went to LLC: what GMM does for every frame it sends.
inline void DataCnf(const std::vector<Sent>& sent) {
  for (const Sent& s : sent)
    if (s.op == MMSM_UNITDATA_REQ) smr2_12DataCnf(static_cast<u8>(s.body[0] >> 4), RTK_OK, s.body[1]);
}

}  // namespace sm_proc
