// The fax adaptor as a process for its tests: process 5 in task 3, the data service manager's
// call record opened without its process (its buffers are the PC's side), and a test task (12)
// playing the data service manager (it sends the 100 ms events and takes what the adaptor sends
// it) and the PC (it writes the uplink buffer and reads the downlink one). With a network, the
// 20 ms blocks run through the data service manager's hooks at interrupt level to the network's
// fax side (board::NetFax) wrapped as the block rig's channel. A blocking report fails the test;
// the non-blocking ones are kept in proc_rig::g_nonBlocking.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/net_fax.h"
#include "dsm_call.h"
#include "dsp_block.h"
#include "fax.h"
#include "process_rig.h"
#include "rtkconf.h"

namespace fax_rig {

using proc_rig::V;
inline constexpr std::uint8_t kFaxTask = 3, kPeerTask = 12;

inline t_FsmCtx g_FaxCtx;
inline const t_ProcessDescriptor kFaxProc[] = {{{.p_Fsm = &g_FaxCtx}, s_fax_Close, RTK_PROCESS_FSM, PROCESS_FAX}};
inline const t_TaskDescriptor kFaxTaskDesc = {kFaxProc, kFaxTask, kFaxTask, 1};
inline const t_ProcessDescriptor kPeerProc[] = {
    {{.p_Function = proc_rig::PeerNothing}, nullptr, RTK_PROCESS_PLAIN, PROCESS_DSM}};
inline const t_TaskDescriptor kPeerTaskDesc = {kPeerProc, kPeerTask, kPeerTask, 1};

struct Sent {
  u16 op;
  V body;
};
inline std::vector<Sent> g_toDsm;  // what the adaptor sent the data service manager
inline std::string g_pc;           // what the PC read, in order
inline bool g_ended = false;
inline std::unique_ptr<board::NetFax> g_net;

inline void Take(t_MsgHeader* m) {
  const u8* b = reinterpret_cast<const u8*>(m) + proc_rig::kHeader;
  g_toDsm.push_back({m->v_OperationType, V(b, b + (m->v_Length - proc_rig::kHeader))});
  RtkReleaseMemory(m);
}

inline void ToFax(u16 op, const V& body = {}) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_DSM), Rtk_Identity(0, PROCESS_FAX), op,
                          proc_rig::NewMessage(PROCESS_DSM, PROCESS_FAX, op, body));
}
// The PC writes.
inline void Pc(const std::string& s) {
  std::size_t at = 0;
  while (at < s.size())
    at += dsm3_02WriteData(reinterpret_cast<const u8*>(s.data()) + at, static_cast<u16>(s.size() - at),
                           DSM_BUFFER_TYPE_UP);
}
inline void PcBytes(const V& v) { Pc(std::string(v.begin(), v.end())); }
inline void ReadPc() {
  u8 b[512];
  for (u16 n; (n = dsm3_01ReadData(b, sizeof b, DSM_BUFFER_TYPE_DN)) > 0;) g_pc.append(reinterpret_cast<char*>(b), n);
}
// Lets simulated time pass: the data service manager's event every 100 ms (11 ticks), the PC
// reading what arrived.
inline void Wait(u32 ticks) {
  for (u32 t = 0; t < ticks; t += 11) {
    proc_rig::WaitTicks(kPeerTask, PROCESS_DSM, 11, Take);
    ToFax(FAX_EVENT_REQ);
    proc_rig::WaitTicks(kPeerTask, PROCESS_DSM, 1, Take);
    ReadPc();
  }
}
// Waits (at most `ticks`) until the PC has read `text` after position `from`; answers where it
// ends (npos when it never came).
inline std::size_t WaitFor(const std::string& text, std::size_t from, u32 ticks = 1100) {
  for (u32 t = 0; t <= ticks; t += 11) {
    const std::size_t at = g_pc.find(text, from);
    if (at != std::string::npos) return at + text.size();
    Wait(11);
  }
  return std::string::npos;
}

inline t_dsm_Service FaxService(u8 rate, u8 origination) {
  return {rate,          DSM_CE_TRANSPARENT, DSM_ITC_FAX, DSM_RCR_FR, DSM_ONE_STOP_BIT, DSM_EIGHT_DATA_BITS,
          DSM_NO_PARITY, origination};
}
inline V ServiceBody(const t_dsm_Service& s) {
  const u8* p = reinterpret_cast<const u8*>(&s);
  return V(p, p + sizeof s);
}

inline bool Reported(u32 code) {
  for (u32 c : proc_rig::g_nonBlocking)
    if (c == code) return true;
  return false;
}

// Runs the scenario with a fax call of this service open and connected; with a network, its
// blocks run from the start. `seconds` of simulated time at most.
inline void RunFax(const t_dsm_Service& service, std::unique_ptr<board::NetFax> net, std::function<void()> scenario,
                   unsigned seconds = 60) {
  g_ended = false;
  g_toDsm.clear();
  g_pc.clear();
  g_net = std::move(net);
  ErrorProbe probe;
  proc_rig::g_nonBlocking.clear();
  const t_din3_ReportHook saved = p_din3_ReportHook;
  p_din3_ReportHook = proc_rig::RecordReport;
  proc_rig::g_scenario = [&service, scenario = std::move(scenario)] {
    {
      dsm_call::Call call(service);
      EXPECT_TRUE(call.ok());
      p_dsm->v_Connect = DSM_CARRIER;
      v_dsm_Initialised = true;
      ToFax(FAX_OPEN_REQ, ServiceBody(service));
      proc_rig::WaitTicks(kPeerTask, PROCESS_DSM, 1, Take);
      if (g_net) {
        dsp_block::Channel c;
        c.network_sends = [](dsp_block::Area& rx) { g_net->downlink_block(rx); };
        c.network_receives = [](const dsp_block::Area& tx) { g_net->uplink_block(tx); };
        dsp_block::start(c);
      }
      scenario();
      if (g_net) dsp_block::stop();
      ToFax(FAX_CLOSE_REQ);
      proc_rig::WaitTicks(kPeerTask, PROCESS_DSM, 1, Take);
      v_dsm_Initialised = false;
    }
    g_ended = true;
    proc_rig::EndPeers(kPeerTask);
  };
  kh::init({{kFaxTask, 60,
             [] {
               fax0_01Init();
               Rtk05_1RunProcess(&kFaxTaskDesc);
             }},
            {kPeerTask, 50, [] { proc_rig::g_scenario(); }}});
  kh::bind(PROCESS_FAX, &kFaxTaskDesc, 0);
  kh::bind(PROCESS_DSM, &kPeerTaskDesc, 0);
  g_FaxCtx = t_FsmCtx{};
  kh::run(board::from_s(seconds));
  p_din3_ReportHook = saved;
  EXPECT_TRUE(g_ended) << "the scenario did not end";
  g_net.reset();
}

}  // namespace fax_rig
