// What every MAC state does with the inputs its rows do not serve: kept for the next state,
// dropped, or reported (non-blocking) and dropped; stragglers and layer-1 or network inputs no
// list names are reported, never a restart; the ten T3172 expiries are served everywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "l1a_mp.h"
#include "mac_dw_vectors.h"
#include "mac_dwproc.h"
#include "mac_rig.h"

namespace {

using mac_rig::as;
using mac_rig::bytes_of;
using mac_rig::kRld;
using mac_rig::kRlu;
using mac_rig::kRr;
using mac_rig::Rig;

// A row of the state's own table serves the type: the row decides, not the lists.
bool RowServes(t_RtkState s, t_OperationType op) {
  for (const t_OperationDescriptor* r = s;
       r->s_OperationType != RTK_OP_CONTINUE && r->s_OperationType != RTK_OP_DEFAULT; ++r)
    if (r->s_OperationType == op) return true;
  return false;
}

// A message from whoever sends `op`, with a body of zeros (no buffer handed over).
void SendFromItsSender(Rig& rig, t_OperationType op) {
  const std::vector<std::uint8_t> body(sizeof(t_mac_RaaStartMacProcedureRsp), 0);
  if (op >= MACPH_PACK_ALOHA_52_IND && op <= MACPH_PACK_TEST_MODE_CNF) return rig.from_l1(op, body);
  if (op == MP_pack_tx_PDCH_cnf || op == MP_pack_tx_PDCH_rej) return rig.from_l1(op, body);
  if ((op & 0xFF00) == 0x7100 && (op & 0x00F0) < 0x0020) return rig.from_rld(op, body);
  if ((op & 0xFF00) == 0x7100) return rig.from_rlu(op, body);
  if (op >= RAL_PEER_DW_ASSIGN_REQ && op <= RAL_PEER_QUEUING_NOTIFICATION_REQ) return rig.from_rld(op, body);
  rig.from_rr(op, body);
}

void NothingSent(Rig& rig) {
  EXPECT_TRUE(rig.take_all(kRr).empty());
  EXPECT_TRUE(rig.take_all(kRlu).empty());
  EXPECT_TRUE(rig.take_all(kRld).empty());
  EXPECT_TRUE(rig.take_all(mac_rig::kL1).empty());
}

TEST(MacStateInputs, EveryListedInputOfEveryStateIsKeptDroppedOrReported) {
  unsigned checked = 0;
  for (const t_mac_StateNumber& st : a_mac_StateNumbers) {
    const t_mac_StateInputs* row = mac16_00StateInputs(st.number);
    ASSERT_NE(row, nullptr) << int(st.number);
    struct List {
      const t_OperationType* ops;
      int kind;  // 0 saved, 1 ignored, 2 reported
    };
    for (const List l : {List{row->p_Saved, 0}, List{row->p_Ignored, 1}, List{row->p_Reported, 2}}) {
      for (const t_OperationType* op = l.ops; op != nullptr && *op != RTK_SAVE_LIST_END; ++op) {
        if (RowServes(st.state, *op)) continue;  // the state's own row decides
        SCOPED_TRACE(testing::Message() << "state " << int(st.number) << " input 0x" << std::hex << *op << " kind "
                                        << l.kind);
        Rig rig;
        rig.set_state(st.state);
        if (l.kind == 2) rig.expect_report(MAC_ERR_UNEXPECTED | (u32{st.number} << 16) | *op);
        SendFromItsSender(rig, *op);
        EXPECT_EQ(rig.state(), st.state);
        NothingSent(rig);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0u);
}

TEST(MacStateInputs, ASavedDownlinkAssignmentIsServedInPacketIdle) {
  Rig rig;
  rig.in_rr([] { s_mac_CurrentCell = {0xFFFFFFFF, 62}; });
  // A PACKET DOWNLINK ASSIGNMENT for TFI 4 on TS 2 while MAC has no cell information: kept.
  rig.from_rld(RAL_PEER_DW_ASSIGN_REQ, mac_dw_vectors::Pda(4, 3, 0x20));
  EXPECT_EQ(rig.state(), s_mac_WaitingInfos);
  EXPECT_TRUE(rig.take_all(kRr).empty());
  // RR allows procedures in the same cell: packet idle, where the kept assignment starts the
  // downlink establishment.
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, bytes_of(t_mac_RamMacProcedureAllowedReq{62, 0}));
  rig.take(kRlu, RAL_UP_MAC_IS_READY_IND);
  rig.take(kRr, RAM_MAC_IS_READY_IND);
  EXPECT_EQ(as<t_mac_RamStartMacProcedureInd>(rig.take(kRr, RAM_START_MAC_PROCEDURE_IND)).v_MacProcedureType, 3);
  EXPECT_EQ(rig.state(), s_mac_WaitingForRrmSynchroForDwEstab);
}

TEST(MacStateInputs, RequestsThatMustBeAnsweredAreAnsweredWhereverTheyArrive) {
  {
    SCOPED_TRACE("a control block in WaitingForRlcUpReadyRsp is refused with 18 by its own row");
    Rig rig;
    rig.set_state(s_mac_WaitingForRlcUpReadyRsp);
    // The packet-idle procedures' row answers it: refused, nothing reported.
    rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, std::vector<std::uint8_t>(23, 0x2B));
    EXPECT_EQ(as<t_mac_Reject>(rig.take(kRr, RAM_SEND_CTRL_BLOCK_REJ)).v_RejCause, 18);
  }
  {
    // A straggler that crossed the end of the downlink TBF: reported, and refused.
    SCOPED_TRACE("an uplink request in UpAndDwTbfEstablished, which no row or list serves");
    Rig rig;
    rig.set_state(s_mac_UpAndDwTbfEstablished);
    rig.expect_report(MAC_ERR_UNEXPECTED | (50u << 16) | RAL_UP_TBF_ESTABLISH_REQ);
    rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ, std::vector<std::uint8_t>(12, 0));
    EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, 18);
  }
  {
    SCOPED_TRACE("a layer-1 answer no list names: reported, no restart");
    Rig rig;
    rig.set_state(s_mac_DwTbfEstablished);
    rig.expect_report(MAC_ERR_UNEXPECTED | (33u << 16) | MACPH_PACK_UL_SINGLE_BLOCK_CNF);
    rig.from_l1(MACPH_PACK_UL_SINGLE_BLOCK_CNF, std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(rig.state(), s_mac_DwTbfEstablished);
  }
}

TEST(MacStateInputs, RrsControlBlockQueuedToLayerOneIsAnsweredOnce) {
  struct Case {
    const char* name;
    t_RtkState queuedIn;  // the state in which RR's block went to layer 1
    t_RtkState answeredIn;
    bool cnf;
  };
  const Case cases[] = {
      {"refused beside an uplink request in the downlink acknowledgements",
       s_mac_WaitingForPacchAssignForUpEstabDuringDw, s_mac_WaitingForPacchAssignForUpEstabDuringDw, false},
      {"sent after the TBF ended", s_mac_UpTbfEstablished, s_mac_WaitingForReturnToIdle, true},
      {"refused once a new establishment waits for RR", s_mac_UpTbfEstablished, s_mac_WaitingForRrmSynchroForUpEstab,
       false},
      {"sent in packet idle", s_mac_DwTbfEstablished, s_mac_PacketIdle, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.set_state(c.queuedIn);
    rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, std::vector<std::uint8_t>(23, 0x2B));
    EXPECT_TRUE(rig.take_all(kRr).empty());
    rig.set_state(c.answeredIn);
    ASSERT_EQ(rig.answer_queued(c.cnf).size(), 1u);
    if (c.cnf) {
      rig.take(kRr, RAM_SEND_CTRL_BLOCK_CNF);
    } else {
      EXPECT_EQ(as<t_mac_Reject>(rig.take(kRr, RAM_SEND_CTRL_BLOCK_REJ)).v_RejCause, 1);
    }
    EXPECT_TRUE(rig.take_all(kRr).empty());
  }
}

TEST(MacStateInputs, RrsControlBlockDroppedFromLayerOnesQueueIsRefused) {
  // A downlink TBF assigned while RR's block waits in layer 1's queue during a two-phase access:
  // the queue is emptied for the downlink procedure, the block is never sent.
  Rig rig;
  rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ, bytes_of(t_mac_RamMacProcedureAllowedReq{62, 0}));
  rig.take_all(kRld);
  rig.take_all(kRlu);
  rig.set_state(s_mac_WaitingForPacchAssignForUpEstabInTwoPhases);
  rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, std::vector<std::uint8_t>(23, 0x2B));
  t_mac_RamImmediateAssignForDwReq req{};
  rig.in_rr([&] { req = {mac_dw_vectors::DownlinkIa(7), nullptr}; });
  rig.from_rr(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, bytes_of(req));
  EXPECT_EQ(as<t_mac_Reject>(rig.take(kRr, RAM_SEND_CTRL_BLOCK_REJ)).v_RejCause, 1);
  EXPECT_EQ(as<t_mac_Reject>(rig.take(kRlu, RAL_UP_TBF_ESTABLISH_REJ)).v_RejCause, 20);
  rig.take(kRr, RAM_START_MAC_PROCEDURE_IND);
  EXPECT_EQ(rig.state(), s_mac_WaitingForRrmSynchroForDwEstab);
  EXPECT_TRUE(rig.answer_queued(true).empty());
}

TEST(MacStateInputs, TestModeBsOwnUplinkRequestIsNotAnsweredToTheRlcUplink) {
  Rig rig;
  rig.set_state(s_mac_WaitingForPacchAssignForUpEstabDuringDw);
  rig.in_rr([] {
    s_mac_Flags.v_TestMode = 1;
    s_mac_TestModeParameters.v_TestModeType = 1;  // test mode B: the MAC asked for the uplink TBF
    s_mac_DownlinkTbf.v_TimeslotAllocDw = 0x20;
  });
  rig.from_rld(RAL_DW_TBF_RELEASE_REQ, bytes_of(t_mac_Release{1}));
  rig.take(kRld, RAL_REF_TO_FILTER_IND);
  rig.take(kRr, RAM_STOP_MAC_PROCEDURE_IND);
  EXPECT_TRUE(rig.take_all(kRlu).empty());
}

TEST(MacStateInputs, TheTenT3172ExpiriesAreServedInEveryState) {
  for (const t_mac_StateNumber& st : a_mac_StateNumbers) {
    SCOPED_TRACE(int(st.number));
    Rig rig;
    rig.set_state(st.state);
    // One T3172 in each of the ten rows (cells 100-109, types 0x021E ... 0x0276), none of them
    // the current cell: each expiry only frees its row.
    rig.in_rr_now([] {
      for (u16 i = 0; i < 10; ++i) {
        s_mac_CurrentCell = {0xFFFFFFFF, static_cast<u16>(100 + i)};
        mac05_14StartT3172(100);
      }
      s_mac_CurrentCell = {0xFFFFFFFF, 62};
    });
    rig.run_ticks(15);
    for (const t_mac_Cell& c : a_mac_CellWithT3172) EXPECT_EQ(c.v_Arfcn, 0xFFFF);
    EXPECT_EQ(rig.state(), st.state);
  }
}

}  // namespace
