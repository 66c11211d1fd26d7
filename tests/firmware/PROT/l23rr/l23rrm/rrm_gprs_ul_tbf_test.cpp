// RR between packet idle and an uplink TBF: GMM's RR_ACT_RSP to a routing-area indication (RR
// stops waiting for it and, camped in packet idle, tells the MAC that packet procedures are
// allowed), and the network's IMMEDIATE ASSIGNMENT of an uplink TBF answering the one-phase
// packet access (GSM 04.18 3.5.2.1.3: the MAC takes over with the assignment, RR waits in Ptr).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/net_cell.h"
#include "board/net_packet.h"
#include "l1a_prim.h"
#include "l23mac.h"
#include "l23rrm.h"
#include "rrm.h"
#include "rrm57sys.h"
#include "rrm_celldb.h"
#include "mac_proc.h"
#include "rrm_task_rig.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using rrm_task_rig::Record;
using rrm_task_rig::RrInstance;
// Process numbers used as sender and receiver of the messages. The rig's records are searched by
// these values.
constexpr std::uint8_t kL1 = 0, kMac = 2, kRr = 3, kGmm = 17;
constexpr u8 kLai[5] = {0x00, 0xF1, 0x10, 0x00, 0x01};  // 001-01, LAC 1

// Puts RR into a chosen state, camped on ARFCN 40 in packet idle and waiting for RR_ACT_RSP. Tests
// then override single values before they send a message.
class Rig : public rrm_task_rig::Rig {
 public:
  explicit Rig(t_RtkState state) {
    settle();
    call_in(kGmm, [state] {
      RrInstance()->p_ActiveState = state;
      rrm60_23InitCell(&a_rrm_CellList[0]);
      a_rrm_CellList[0].bcch_arfcn = 40;
      std::memcpy(a_rrm_CellList[0].lai, kLai, 5);
      // Ends the list after one record, so there is no neighbour to move to.
      a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
      v_rrm_CellReselectReason = RRM_REASON_NONE;
      // The routing area code 90 and cell identity 0x0007 are what an RR_ACT_RSP must match to
      // count as the answer for this cell.
      v_rrm_Rac = 90;
      v_rrm_CellIdentity[0] = 0x00;
      v_rrm_CellIdentity[1] = 0x07;
      v_rrm_MsMode = 3;
      v_rrm_AcqInProgress = 0;
      // Starts at 0, so that a 1 seen afterwards was set by the answer under test.
      v_rrm_SendMacProcedureAllowed = 0;
      s_rrm_Flags.rr_act_rsp_awaited = 1;
      // Both timers are stopped because a running T3134 changes the value RR sends to the MAC.
      rrm51_10StopTimer(T3134);
      rrm51_10StopTimer(T3174);
      v_rrm_PriorityAccessThr = 6;
      v_rrm_OwnMsAccessControlClass[0] = 0;
      v_rrm_OwnMsAccessControlClass[1] = 0x01;
      v_rrm_AccessControlClass[0] = v_rrm_AccessControlClass[1] = 0;
    });
    settle();
    // Comes last, so that messages caused by the setup are not counted as results of the test.
    clear();
  }
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
};

// Builds the message body as the raw bytes of the structure, with unset members zero. Only the
// routing area code and the low octet of the cell identity vary: 90 and 7 match the rig's cell,
// any other value is an answer for somewhere else.
Bytes ActRsp(u8 rac, u8 ci_low) {
  T_rr_act_rsp r{};
  std::memcpy(r.rai.lai, kLai, 5);
  r.rai.rac = rac;
  r.cell_identity[0] = 0x00;
  r.cell_identity[1] = ci_low;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  return Bytes(p, p + sizeof r);
}

// An answer for another cell or routing area leaves RR waiting. A matching one ends the wait in
// every case, but the MAC hears of it only in packet idle with packet service and no PSI
// acquisition running. During the acquisition the message is held back and
// v_rrm_SendMacProcedureAllowed notes it.
TEST(RrActRsp, AnswerForTheCampedCellEndsTheWaitAndAllowsPacketProcedures) {
  struct Case {
    const char* what;
    t_RtkState state;
    u8 rac, ci_low, ms_mode, acq;
    bool t3134;
    bool cleared;
    int allowed;  // RAM_MAC_PROCEDURE_ALLOWED_REQ's value, -1 none
    u8 deferred;
  };
  const Case cases[] = {
      {"camped cell, I51", s_rrm_I51, 90, 7, 3, 0, false, true, 0, 0},
      {"camped cell, I52", s_rrm_I52, 90, 7, 3, 0, false, true, 0, 0},
      {"another routing area", s_rrm_I51, 91, 7, 3, 0, false, false, -1, 0},
      {"another cell", s_rrm_I51, 90, 8, 3, 0, false, false, -1, 0},
      {"circuit only", s_rrm_I51, 90, 7, 1, 0, false, true, -1, 0},
      {"T3134 running", s_rrm_I51, 90, 7, 3, 0, true, true, 1, 0},
      {"partial PSI acquisition", s_rrm_I52, 90, 7, 3, 1, false, true, -1, 1},
      {"in transfer", s_rrm_Ptr, 90, 7, 3, 0, false, true, -1, 0},
  };
  for (const Case& c : cases) {
    Rig rig(c.state);
    // Runs after the constructor, which would otherwise overwrite these values with its defaults.
    rig.in_task([&c] {
      v_rrm_MsMode = c.ms_mode;
      v_rrm_AcqInProgress = c.acq;
      if (c.t3134) rrm51_09StartTimer(T3134);
    });
    rig.send(kGmm, kRr, RR_ACT_RSP, ActRsp(c.rac, c.ci_low));
    rig.settle();
    EXPECT_EQ(s_rrm_Flags.rr_act_rsp_awaited, c.cleared ? 0 : 1) << c.what;
    const auto allowed = rig.sent_to(kMac, RAM_MAC_PROCEDURE_ALLOWED_REQ);
    if (c.allowed < 0) {
      EXPECT_TRUE(allowed.empty()) << c.what;
    } else {
      // An ASSERT, because the next line reads element 0.
      ASSERT_EQ(allowed.size(), 1u) << c.what;
      EXPECT_EQ(Record<t_mac_RamMacProcedureAllowedReq>(allowed[0]).v_NextMacProcResult, c.allowed) << c.what;
    }
    EXPECT_EQ(v_rrm_SendMacProcedureAllowed, c.deferred) << c.what;
    EXPECT_EQ(rig.state(), c.state) << c.what;
  }
}

// The network's side of the camped cell. Its ARFCN 40 agrees with the rig's list entry and with
// the indication built by CcchInd.
board::NetCell::Cell PacketCell() {
  board::NetCell::Cell c;
  c.air.arfcn = 40;
  c.air.bsic = 5;
  c.air.combination = 5;
  c.bs_ag_blks_res = 1;
  c.gprs.kind = board::NetCell::Cell::Gprs::Kind::kSi13;
  c.gprs.pdch_tn = 2;
  return c;
}

// Wraps a 23-octet block as layer 1 would deliver it from the camped cell.
Bytes CcchInd(const std::array<std::uint8_t, 23>& block) {
  Ph_CcchInd_t ind{};
  ind.ChanType = 1;
  std::memcpy(ind.Data, block.data(), 23);
  ind.Arfcn = 40;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&ind);
  return Bytes(p, p + sizeof ind);
}

// RR takes an assignment only if its request reference equals that of a burst it sent and it
// grants an uplink TBF. Otherwise it stays out of Ptr and the MAC gets no start answer.
TEST(RrWaeUplinkTbf, AssignmentAnsweringTheAccessGoesToTheMacAndRrToPtr) {
  // The access burst 0x7B sent in frame 1859 (T1' 1, T3 23, T2 13: request reference 7B 0A ED).
  constexpr u8 kRa = 0x7B;
  // One frame later the reference differs in both frame octets: 1860 gives T3 24 and T2 14, so 7B
  // 0B 0E instead of 7B 0A ED.
  constexpr std::uint32_t kAccessFn = 1859;
  struct Case {
    const char* what;
    bool uplink;
    u8 ra;
    std::uint32_t fn;
    u8 ms_mode;
    bool taken;
  };
  const Case cases[] = {
      {"uplink TBF for this access", true, kRa, kAccessFn, 3, true},
      {"another access's RA", true, 0x7C, kAccessFn, 3, false},
      {"another access's frame", true, kRa, kAccessFn + 1, 3, false},
      {"downlink TBF", false, kRa, kAccessFn, 3, false},
  };
  for (const Case& c : cases) {
    Rig rig(s_rrm_I51);
    // The rig leaves RR waiting for RR_ACT_RSP, and this test begins with that wait over.
    rig.in_task([] { s_rrm_Flags.rr_act_rsp_awaited = 0; });
    t_mac_RamStartMacProcedureInd req{};
    req.v_MacProcedureType = 1;
    const auto* p = reinterpret_cast<const std::uint8_t*>(&req);
    rig.send(kMac, kRr, RAM_START_MAC_PROCEDURE_IND, Bytes(p, p + sizeof req));
    rig.settle();
    ASSERT_EQ(rig.state(), s_rrm_Wae) << c.what;
    ASSERT_EQ(rig.sent_to(kL1, PH_FULL_CCCH_REQ).size(), 1u) << c.what;
    rig.in_task([] {
      // Layer 1 reported the burst: its request reference (04.18 10.5.2.30).
      s_rrm_Access.ra_retrans_counter = 1;
      // The second octet is T1' in the upper five bits and the high three bits of T3: 1 << 3 | 23
      // >> 3 = 0x0A. The third is the low three bits of T3 and then T2: 7 << 5 | 13 = 0xED.
      const u8 ref[3] = {kRa, static_cast<u8>((kAccessFn / 1326 % 32) << 3 | (kAccessFn % 51) >> 3),
                         static_cast<u8>(((kAccessFn % 51) & 7) << 5 | kAccessFn % 26)};
      std::memcpy(s_rrm_Access.request_reference[0], ref, 3);
    });
    // Counted before the assignment arrives, so that the difference below covers only the answers
    // it causes.
    const std::size_t calls = rig.start_answers().size();
    board::NetPacket::Uplink ul;
    ul.tfi = 3;
    ul.usf = 2;
    board::NetPacket::Downlink dl;
    dl.payload = {1};
    const auto ia = c.uplink
                        ? board::NetPacket::immediate_assignment_ul(PacketCell(), c.ra, c.fn, ul)
                        : board::NetPacket::immediate_assignment_dl(PacketCell(), 0xC0001234, c.fn, c.fn + 30, ul, dl);
    rig.send(kL1, kRr, PH_CCCH_IND, CcchInd(ia));
    rig.settle();
    EXPECT_EQ(rig.state() == s_rrm_Ptr, c.taken) << c.what;
    const auto answers = rig.start_answers();
    ASSERT_EQ(answers.size() - calls, c.taken ? 1u : 0u) << c.what;
    if (c.taken) {
      EXPECT_EQ(v_rrm_L1aNotYetInPtr, 1) << c.what;
      // The MAC's copy of the assignment, behind the L2 pseudo length and the protocol
      // discriminator as on the CCCH.
      ASSERT_EQ(answers.back().type, RAA_START_MAC_PROCEDURE_RSP) << c.what;
      const auto rsp = Record<t_mac_RaaStartMacProcedureRsp>(answers.back());
      ASSERT_NE(rsp.p_ImmediateAssignment1, nullptr) << c.what;
      // Octets 0 and 1 are the pseudo length and the protocol discriminator. Page mode and the
      // three octets of the packet channel description follow the type, which puts the RA at octet
      // 7.
      EXPECT_EQ(rsp.p_ImmediateAssignment1[2], 0x3F) << c.what;  // the message type
      EXPECT_EQ(rsp.p_ImmediateAssignment1[7], kRa) << c.what;
      EXPECT_EQ(rsp.p_ImmediateAssignment2, nullptr) << c.what;
      // The message hands over a block of RTK memory, and the test stands in for the MAC as its
      // receiver, so it has to give the block back.
      RtkReleaseMemory(rsp.p_ImmediateAssignment1);
    }
  }
}

}  // namespace
