// GMM's identities in RR: RR_NEW_GPRS_PARAM_REQ keeps the routing area, the TLLI and the P-TMSI,
// a replaced value stays as the old one, the RLC uplink hears a changed TLLI and the RLC downlink
// every request (not in circuit-only mode); a downlink TBF's IMMEDIATE ASSIGNMENT (GSM 04.08
// 10.5.2.16, packet downlink assignment with a TLLI) is taken for the current or the old TLLI
// until the RLC says the old one is no longer used (RLM_DW_OLD_TLLI_INVALID_IND).
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "l1a_prim.h"
#include "l23mac.h"
#include "l23rlcdw.h"
#include "l23rlcup.h"
#include "l23rrm.h"
#include "rrm42gpag.h"
#include "rrm_celldb.h"
#include "rrm_task_rig.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {

using rrm_task_rig::Record;
using rrm_task_rig::RrInstance;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kMac = 2, kRr = 3, kRlcUp = 6, kRlcDw = 7, kGmm = 17;

constexpr u8 kTlliA[4] = {0xC0, 0xDE, 0x12, 0x34}, kTlliB[4] = {0x7A, 0x00, 0x00, 0x01};
constexpr u8 kPtmsi1[4] = {0xC0, 0x00, 0x12, 0x34}, kPtmsi2[4] = {0xC1, 0x11, 0x22, 0x33};
constexpr u8 kRai[6] = {0x62, 0xF2, 0x24, 0x12, 0x34, 0x9A};  // 262-42, LAC 0x1234, RAC 0x9A

class Rig : public rrm_task_rig::Rig {
 public:
  explicit Rig(u8 ms_mode = 3) {
    settle();
    call_in(kGmm, [ms_mode] {
      RrInstance()->p_ActiveState = s_rrm_I51;
      T_cell_info& c = a_rrm_CellList[0];
      rrm60_23InitCell(&c);
      c.bcch_arfcn = 62;
      std::memcpy(c.lai, kRai, 5);
      a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
      p_rrm_CampedCellPtr = &c;
      v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
      v_rrm_MsMode = ms_mode;
      v_rrm_CellReselectReason = RRM_REASON_NONE;
      s_rrm_TmsiData = T_rrm_TmsiData{};
      s_rrm_StoredRai = T_rai{};
    });
    settle();
    clear();
  }
  void gmm_gives(const u8* tlli, const u8* ptmsi) {
    T_rr_new_gprs_param_req r{};
    std::memcpy(&r.stored_rai, kRai, sizeof r.stored_rai);
    r.tlli_flag = tlli != nullptr ? 1 : 0;
    if (tlli != nullptr) std::memcpy(r.tlli, tlli, 4);
    r.ptmsi_flag = ptmsi != nullptr ? 1 : 0;
    if (ptmsi != nullptr) std::memcpy(r.ptmsi, ptmsi, 4);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
    send(kGmm, kRr, RR_NEW_GPRS_PARAM_REQ, Bytes(p, p + sizeof r));
    settle();
  }
};

bool Same(const u8* a, const u8* b) { return std::memcmp(a, b, 4) == 0; }

// IMMEDIATE ASSIGNMENT of a downlink TBF for a TLLI (rest octets H H 0 1 TLLI, L/H against 0x2B).
std::vector<u8> DownlinkIa(const u8* tlli) {
  const u32 t =
      static_cast<u32>(tlli[0]) << 24 | static_cast<u32>(tlli[1]) << 16 | static_cast<u32>(tlli[2]) << 8 | tlli[3];
  std::vector<u8> b = {0x2D, 0x06, 0x3F, 0x30, 0, 0, 1, 0x7A, 0x12, 0x34, 0x05, 0x00};
  b.push_back(static_cast<u8>(0xC0 | 0x10 | (t >> 28)));
  for (int shift = 20; shift >= 4; shift -= 8) b.push_back(static_cast<u8>(t >> shift));
  b.push_back(static_cast<u8>((t & 0x0F) << 4 | 0x0B));
  while (b.size() < 23) b.push_back(0x2B);
  return b;
}

// The assignment handed to RR's packet idle handler as layer 1 gives it.
void AssignmentFor(const u8* tlli) {
  const std::vector<u8> block = DownlinkIa(tlli);
  auto* msg = static_cast<T_FsmMsg*>(::operator new (8 + sizeof(Ph_CcchInd_t), std::align_val_t{8}));
  std::memset(msg, 0, 8 + sizeof(Ph_CcchInd_t));
  msg->s_MsgHeader.v_Length = static_cast<u16>(8 + sizeof(Ph_CcchInd_t));
  msg->s_MsgHeader.v_OperationType = PH_CCCH_IND;
  auto* b = reinterpret_cast<Ph_CcchInd_t*>(rrm_Body(msg));
  b->ChanType = 1;
  std::memcpy(b->Data, block.data(), 23);
  p_rrm_InFsmMsgPtr = msg;
  rrm42_01HandleIaInI51(0x3F);
  p_rrm_InFsmMsgPtr = nullptr;
  ::operator delete (msg, std::align_val_t{8});
}

TEST(RrGprsIdentity, ReplacedValuesAreKeptAsTheOldOnesAndTheRlcFollows) {
  Rig rig;
  rig.gmm_gives(kTlliA, kPtmsi1);
  const T_rrm_TmsiData& t = s_rrm_TmsiData;
  EXPECT_EQ(t.tlli_flag, 1);
  EXPECT_TRUE(Same(t.tlli, kTlliA));
  EXPECT_EQ(t.ptmsi_flag, 1);
  EXPECT_TRUE(Same(t.ptmsi, kPtmsi1));
  EXPECT_EQ(t.old_tlli_flag, 0);  // nothing was there before
  EXPECT_EQ(t.old_ptmsi_flag, 0);
  EXPECT_EQ(std::memcmp(&s_rrm_StoredRai, kRai, 6), 0);
  EXPECT_TRUE(Same(a_rrm_Tlli, kTlliA));
  auto up = rig.sent_to(kRlcUp, RLM_UP_UPDATE_CONFIG_REQ);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_TRUE(Same(Record<t_rlu_RlmUpUpdateConfigReq>(up[0]).a_Tlli, kTlliA));
  auto dw = rig.sent_to(kRlcDw, RLM_DW_UPDATE_CONFIG_REQ);
  ASSERT_EQ(dw.size(), 1u);
  EXPECT_TRUE(Same(Record<t_rld_RlmDwUpdateConfigReq>(dw[0]).a_Tlli, kTlliA));
  EXPECT_TRUE(Same(Record<t_rld_RlmDwUpdateConfigReq>(dw[0]).a_Ptmsi, kPtmsi1));

  // A new TLLI (the P-TMSI as it was): the previous TLLI becomes the old one.
  rig.gmm_gives(kTlliB, kPtmsi1);
  EXPECT_TRUE(Same(t.tlli, kTlliB));
  EXPECT_EQ(t.old_tlli_flag, 1);
  EXPECT_TRUE(Same(t.old_tlli, kTlliA));
  EXPECT_EQ(t.old_ptmsi_flag, 0);
  up = rig.sent_to(kRlcUp, RLM_UP_UPDATE_CONFIG_REQ);
  ASSERT_EQ(up.size(), 2u);
  EXPECT_TRUE(Same(Record<t_rlu_RlmUpUpdateConfigReq>(up[1]).a_Tlli, kTlliB));
  EXPECT_EQ(rig.sent_to(kRlcDw, RLM_DW_UPDATE_CONFIG_REQ).size(), 2u);

  // A new P-TMSI with the same TLLI: the uplink hears nothing, the downlink does.
  rig.gmm_gives(kTlliB, kPtmsi2);
  EXPECT_EQ(t.old_ptmsi_flag, 1);
  EXPECT_TRUE(Same(t.old_ptmsi, kPtmsi1));
  EXPECT_TRUE(Same(t.old_tlli, kTlliA));  // the old TLLI stays
  EXPECT_EQ(rig.sent_to(kRlcUp, RLM_UP_UPDATE_CONFIG_REQ).size(), 2u);
  EXPECT_EQ(rig.sent_to(kRlcDw, RLM_DW_UPDATE_CONFIG_REQ).size(), 3u);

  // The TLLI unassigned (detach): flag 0, the last one kept as the old.
  rig.gmm_gives(nullptr, nullptr);
  EXPECT_EQ(t.tlli_flag, 0);
  EXPECT_EQ(t.ptmsi_flag, 0);
  EXPECT_EQ(t.old_tlli_flag, 1);
  EXPECT_TRUE(Same(t.old_tlli, kTlliB));
  EXPECT_EQ(t.old_ptmsi_flag, 1);
  EXPECT_TRUE(Same(t.old_ptmsi, kPtmsi2));
}

TEST(RrGprsIdentity, CircuitOnlyModeKeepsTheIdentitiesWithoutTellingTheRlc) {
  Rig rig(1);
  rig.gmm_gives(kTlliA, kPtmsi1);
  EXPECT_TRUE(Same(s_rrm_TmsiData.tlli, kTlliA));
  EXPECT_TRUE(rig.sent_to(kRlcUp, RLM_UP_UPDATE_CONFIG_REQ).empty());
  EXPECT_TRUE(rig.sent_to(kRlcDw, RLM_DW_UPDATE_CONFIG_REQ).empty());
}

TEST(RrGprsIdentity, AShortRequestChangesNothing) {
  Rig rig;
  rig.gmm_gives(kTlliA, kPtmsi1);
  rig.clear();
  T_rr_new_gprs_param_req r{};
  std::memcpy(r.tlli, kTlliB, 4);
  r.tlli_flag = 1;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  rig.send(kGmm, kRr, RR_NEW_GPRS_PARAM_REQ, Bytes(p, p + sizeof r - 1));
  rig.settle();
  EXPECT_TRUE(Same(s_rrm_TmsiData.tlli, kTlliA));
  EXPECT_EQ(s_rrm_TmsiData.old_tlli_flag, 0);
  EXPECT_TRUE(rig.sent_to(kRlcDw, RLM_DW_UPDATE_CONFIG_REQ).empty());
}

TEST(RrGprsIdentity, DownlinkAssignmentForTheOldTlliUntilTheRlcReleasesIt) {
  struct Case {
    const char* what;
    t_RtkState state;
  };
  const Case cases[] = {{"I51", s_rrm_I51}, {"I52", s_rrm_I52}, {"Ptr", s_rrm_Ptr}};
  for (const Case& k : cases) {
    Rig rig;
    rig.gmm_gives(kTlliA, kPtmsi1);
    rig.gmm_gives(kTlliB, kPtmsi2);
    rig.clear();
    rig.in_task([] { AssignmentFor(kTlliA); });
    EXPECT_EQ(rig.sent_to(kMac, RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ).size(), 1u) << k.what << ": the old TLLI";
    EXPECT_EQ(s_rrm_TmsiData.old_tlli_flag, 1) << k.what;

    rig.in_task([&k] { RrInstance()->p_ActiveState = k.state; });
    rig.send(kRlcDw, kRr, RLM_DW_OLD_TLLI_INVALID_IND);
    rig.settle();
    EXPECT_EQ(RrInstance()->p_ActiveState, k.state) << k.what;
    EXPECT_EQ(s_rrm_TmsiData.old_tlli_flag, 0) << k.what;
    EXPECT_EQ(s_rrm_TmsiData.old_ptmsi_flag, 0) << k.what;
    EXPECT_TRUE(Same(s_rrm_TmsiData.tlli, kTlliB)) << k.what;

    rig.in_task([] {
      RrInstance()->p_ActiveState = s_rrm_I51;
      AssignmentFor(kTlliA);
    });
    EXPECT_EQ(rig.sent_to(kMac, RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ).size(), 1u) << k.what << ": no longer taken";
    rig.in_task([] { AssignmentFor(kTlliB); });
    EXPECT_EQ(rig.sent_to(kMac, RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ).size(), 2u) << k.what << ": the current TLLI";
  }
}

}  // namespace
