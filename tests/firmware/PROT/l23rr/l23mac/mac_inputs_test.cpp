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
