// MM as a process for its tests: MM's state tables run by the kernel's dispatcher in task 7, a
// test task (9) plays every peer (network supervisor, RR, GMM, the SIM access process, the CM
// router and any CM entity the test names). The scenario runs in the peers' task; MM (higher
// priority) handles each message as soon as it is sent. A blocking report fails the test; the
// non-blocking ones are kept in g_nonBlocking.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "kernel_harness.h"
#include "l23guf.h"
#include "l23mm.h"
#include "l23rrm.h"
#include "mma_proc.h"
#include "process_rig.h"
#include "rtkconf.h"

namespace mm_proc {

using proc_rig::Find;
using proc_rig::g_nonBlocking;
using proc_rig::HexOf;
using proc_rig::kHeader;
using proc_rig::Ops;
using proc_rig::PeerNothing;
using proc_rig::V;
inline constexpr std::uint8_t kMmTask = 7, kPeerTask = 9;

inline t_FsmCtx g_MmCtx;
inline const t_ProcessDescriptor kMmProc[] = {{{.p_Fsm = &g_MmCtx}, s_mm_Initial, RTK_PROCESS_FSM, PROCESS_MM}};
inline const t_TaskDescriptor kMmTaskDesc = {kMmProc, kMmTask, kMmTask, 1};
inline const t_ProcessDescriptor kPeerProc[] = {{{.p_Function = PeerNothing}, nullptr, RTK_PROCESS_PLAIN, PROCESS_SPN}};
inline const t_TaskDescriptor kPeerTaskDesc = {kPeerProc, kPeerTask, kPeerTask, 1};

inline void MmBody() {
  mma22_00InitMmBirth();
  Rtk05_1RunProcess(&kMmTaskDesc);
}

inline void PeerBody() {
  proc_rig::g_scenario();
  proc_rig::EndPeers(kPeerTask);
}

// Runs the scenario; `extra_peers` are further processes the peers' task plays (CM entities).
inline void RunMm(std::function<void()> scenario, std::initializer_list<u8> extra_peers = {}) {
  proc_rig::Run(std::move(scenario), {{kMmTask, 60, MmBody}, {kPeerTask, 50, PeerBody}}, [extra_peers] {
    kh::bind(PROCESS_MM, &kMmTaskDesc, 0);
    for (u8 p : {PROCESS_SPN, PROCESS_RR, PROCESS_GMM, PROCESS_SAP, PROCESS_CMR}) kh::bind(p, &kPeerTaskDesc, 0);
    for (u8 p : extra_peers) kh::bind(p, &kPeerTaskDesc, 0);
    g_MmCtx = t_FsmCtx{};
  });
  // The kernel released the last message handled: no later test may take it for MM's.
  p_mma_InFsmMsgPtr = nullptr;
}

// Puts MM's instance into a state (the procedures that lead there are other tests' business).
inline void SetState(t_RtkState s) { proc_rig::SetFsmState(g_MmCtx, s); }
inline t_RtkState State() { return proc_rig::FsmState(g_MmCtx); }

struct Sent {
  u8 to;
  u16 op;
  V body;
};

// What MM sent that Wait() or Expire() took out of the peers' mailbox meanwhile.
inline std::vector<Sent> g_taken;

inline Sent Record(t_MsgHeader* m) {
  EXPECT_EQ(m->s_Transmitter, Rtk_Identity(0, PROCESS_MM));
  const u8* b = reinterpret_cast<const u8*>(m) + kHeader;
  Sent s{static_cast<u8>(m->s_Receiver & 0xFF), m->v_OperationType, V(b, b + (m->v_Length - kHeader))};
  RtkReleaseMemory(m);
  return s;
}

inline std::vector<Sent> TakeSent() { return proc_rig::TakeMail(kPeerTask, g_taken, Record); }

inline t_MsgHeader* Message(u8 from, u16 op, const V& body) { return proc_rig::NewMessage(from, PROCESS_MM, op, body); }
inline void Send(u8 from, u16 op, const V& body) { Rtk05_10SendFilledMsgToProcess(Message(from, op, body)); }

inline void SendCapi(u16 op, std::initializer_list<t_guf_CapiValue> values, u8 from = PROCESS_SPN) {
  u8 buf[512] = {};
  const u16 len = guf3_5CapiBuildMsg(op, buf, sizeof buf, values.begin(), static_cast<u8>(values.size()));
  ASSERT_GE(len, kHeader);
  Send(from, op, V(buf + kHeader, buf + len));
}

// Lets simulated time pass (MM's timers expire meanwhile) in kernel ticks; what MM sends
// meanwhile is kept for TakeSent().
inline void Wait(u32 ticks) {
  proc_rig::WaitTicks(kPeerTask, PROCESS_SPN, ticks, [](t_MsgHeader* m) { g_taken.push_back(Record(m)); });
}

// Starts one of MM's timers for a few ticks (its expiry as the kernel delivers it).
inline void Expire(u16 timer, u32 ticks) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_MM), timer), kMmTask, ticks, RTK_TIMER_ONE_SHOT, 0);
}
// One of MM's timers run out now (a tick later), and simulated time past it.
inline void Expire(u16 timer) {
  Expire(timer, 1);
  Wait(3);
}

// Calls one of MM's handlers directly with a message, for the handlers whose rows belong to
// states built elsewhere.
inline void Call(t_RtkState (*handler)(t_RtkObject*), u8 from, u16 op, const V& body) {
  t_MsgHeader* m = Message(from, op, body);
  t_RtkObject o{};
  o.v_TypeOfObj = RTK_OBJ_MESSAGE;
  o.u_ReceivedObj.p_Message = m;
  handler(&o);
  RtkReleaseMemory(m);
}

inline V Hex(const std::string& s) {
  V b;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2)
    b.push_back(static_cast<u8>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return b;
}

// IMSI 001 01 0000000001 of the default test card (EF IMSI 6F07), as the registration request carries it.
inline const V kCardImsi = {0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};
// Its home PLMN as derived from the IMSI: MCC 001, MNC digits 0 1, MNC digit 3 =
// IMSI digit 6 (0).
inline const V kCardHome = {0x00, 0x01, 0x10};
// The cell RR camped on: the card's home PLMN, LAC 0x0001, cell 0x1234.
inline const V kCellLai = {0x00, 0x01, 0x10, 0x00, 0x01};

// RR's activation confirm (or indication) for that cell.
inline V ActCnf(bool att, u8 new_cell, u8 nmo) {
  T_rr_act_cnf c{};
  std::memcpy(c.rai.lai, kCellLai.data(), 5);
  const u8 ci[2] = {0x12, 0x34};
  std::memcpy(&c.cell_identity, ci, 2);
  c.att = att;
  c.t3212 = 10;
  c.new_camped_cell = new_cell;
  c.network_mode = nmo;
  c.split_pg_cycle = 255;
  const u8* p = reinterpret_cast<const u8*>(&c);
  return V(p, p + sizeof c);
}

// MM's data reset for the default card, automatic mode, no cell.
inline void Subscriber(u8 registration_type) {
  mma3_04InternalInit();
  v_mma_ImsiLen = static_cast<u8>(kCardImsi.size());
  std::memcpy(a_mma_Imsi, kCardImsi.data(), kCardImsi.size());
  std::memcpy(&s_mma_HomePlmn, kCardHome.data(), 3);
  v_mma_RegMode = 0;
  v_mma_RegistrationType = registration_type;
  mma6_33ResetCellInfo();
}

}  // namespace mm_proc
