// RR's answers to the activation (RR_ACT_CNF, RR_ACT_IND, RR_GET_HPLMN_CNF, RR_ACT_REJ) built
// on a camped cell record, the tests on LAPDm's indications, the marking of the dedicated BA
// list after a power scan and the maximum-retransmission level test. Builders run in GMM's
// placeholder task; every message sent is recorded. Expected bodies are written from the
// field layout of the primitives (T_rr_act_cnf: LAI 5, RAC, cell identity 2, ATT,
// neighbour cells 16, T3212, new cell, network mode, split paging cycle, padding) and
// GSM 04.08 10.5.2.22 (bit map 0: ARFCN N in octet 16 - (N - 1) div 8, bit (N - 1) mod 8 + 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "l23lapdm.h"
#include "l23lint.h"
#include "power_rig.h"
#include "rrm57sys.h"
#include "rrml1.h"

namespace {

constexpr std::uint8_t kRr = 3, kMm = 16, kGmm = 17;
using Bytes = std::vector<std::uint8_t>;

// The test bodies run inside GMM's placeholder task, because RR's builders send messages and need
// a running task around them. Checks on the messages themselves come afterwards, from what the
// base rig recorded.
class RrRig : public power_rig::Rig {
 public:
  RrRig() { settle(); }
  // The settle() after call_in() makes this synchronous for the tests: they capture locals by
  // reference and read the recorded messages straight after it returns, so the function must have
  // run by then.
  void in_task(std::function<void()> fn) {
    call_in(kGmm, std::move(fn));
    settle();
  }
  // Filters on the sending process, so traffic that other processes exchange while the rig settles
  // does not upset the message counts.
  std::vector<power_rig::Received> from_rr() const {
    std::vector<power_rig::Received> v;
    for (const auto& r : received())
      if (r.from == kRr) v.push_back(r);
    return v;
  }
};

// A camped cell on `arfcn` of PLMN 001/01 (LAI 00 F1 10, LAC 0x1234), GPRS or not.
void CampOn(u16 arfcn, bool gprs, bool pbcch) {
  v_rrm_ConfigFreqBand = 0x0D;  // several bands: P-GSM 900 and DCS 1800
  // The whole record is zeroed first, so a flag or level set by an earlier case cannot reach this
  // one.
  a_rrm_CellList[0] = T_cell_info{};
  T_cell_info& c = a_rrm_CellList[0];
  c.bcch_arfcn = arfcn;
  c.rx_level = 30;
  const u8 lai[5] = {0x00, 0xF1, 0x10, 0x12, 0x34};
  std::memcpy(c.lai, lai, 5);
  c.Si3GprsIndicatorFlag = gprs;
  c.PbcchPresentFlag = pbcch;
  // RRM_NO_ARFCN ends the cell list, which leaves the camped cell as its single record. Tests that
  // add neighbours have to move this end mark.
  a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  // Equal to the first three LAI octets, so the camped cell belongs to the selected PLMN and
  // RR_ACT_CNF or RR_ACT_IND can be built. A different PLMN here turns the answer into RR_ACT_REJ.
  s_rrm_SelectedPlmn = T_plmn_selected{{0x00, 0xF1}, 0x10};
  v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
  v_rrm_CellIdentity[0] = 0xAB;
  v_rrm_CellIdentity[1] = 0xCD;
  v_rrm_Attach = 1;
  v_rrm_T3212Value = 10;
  v_rrm_Rac = 0x23;
  v_rrm_SpgcCcchSup = 0;
  v_rrm_NMO = 1;
  v_rrm_PriorityAccessThr = 6;
  v_rrm_MsMode = 1;
  // With no last camped cell, the cell counts as new by default. Cases about the same cell set
  // this to the camped ARFCN after calling CampOn.
  v_rrm_LastCampedArfcn = RRM_NO_ARFCN;
  v_rrm_ReceivedSysinfoFlags = 0;
  // SI2 with an empty bit-map-0 neighbour list (L2 length, PD, type, 16 octets).
  std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI2], 0, RRM_SI_ROW_LEN);
  // 0x59 is the L2 pseudo length: 22 octets shifted left by two, plus 1. The 16 list octets stay
  // zero, so a bit found in the answer's BA list is the camped carrier's own.
  a_rrm_CampedSysinfo[RRM_ROW_SI2][0] = 0x59;
  a_rrm_CampedSysinfo[RRM_ROW_SI2][1] = 0x06;
  a_rrm_CampedSysinfo[RRM_ROW_SI2][2] = 0x1A;
}

// The 32-octet body: LAI, RAC, CI, ATT, 16 BA octets, T3212, new cell, mode, split, 3 padding.
Bytes ActBody(u8 rac, const Bytes& ba, u8 newcell, u8 mode, u8 split) {
  // Everything but the RAC repeats the constants of CampOn, so a change to the LAI, cell identity
  // or attach flag there must be made here too.
  const u8 head[9] = {0x00, 0xF1, 0x10, 0x12, 0x34, rac, 0xAB, 0xCD, 1};
  // The 10 is the T3212 value from CampOn. The offsets add up as 9 head octets, 16 BA octets from
  // 9, and 7 tail octets from 25, giving 32.
  const u8 tail[7] = {10, newcell, mode, split, 0xFF, 0xFF, 0xFF};
  Bytes b(32, 0);
  std::copy(head, head + 9, b.begin());
  std::copy(ba.begin(), ba.begin() + 16, b.begin() + 9);
  std::copy(tail, tail + 7, b.begin() + 25);
  return b;
}
// Octet and bit both count from 0. ARFCN 1 gives octet 15 - 0 div 8 = 15, bit 0; ARFCN 124 gives
// octet 15 - 123 div 8 = 0, bit 123 mod 8 = 3.
Bytes BaWith(std::size_t octet, u8 bit) {
  Bytes ba(16, 0);
  ba[octet] = static_cast<u8>(1u << bit);
  return ba;
}

TEST(RrActivationAnswers, ActCnfAndIndBodies) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::function<void()> build;
    std::uint16_t op;
    Bytes body;
  };
  // A BA list not yet known is sent as 16 octets of 0xFF, which differs from an empty bit map of
  // zeros.
  const Bytes no_ba(16, 0xFF);
  const std::vector<Case> cases = {
      {"ARFCN 1 in a bit-map-0 list, mode III without PBCCH is II",
       [] {
         // The network mode counts from 0, so mode III is 2 and the expected mode II is 1. The
         // split paging cycle octet follows v_rrm_SpgcCcchSup here.
         CampOn(1, false, false);
         v_rrm_NMO = 2;
         v_rrm_SpgcCcchSup = 1;
       },
       rrm54_03CreRrActCnf, RR_ACT_CNF, ActBody(0x23, BaWith(15, 0), 1, 1, 1)},
      {"ARFCN 124, priority access threshold 2: no packet access",
       [] {
         // The network mode from CampOn is 1, yet the body carries 255: without a PBCCH, a
         // threshold of 2 overrides the mode.
         CampOn(124, false, false);
         v_rrm_PriorityAccessThr = 2;
       },
       rrm54_03CreRrActCnf, RR_ACT_CNF, ActBody(0x23, BaWith(0, 3), 1, 255, 0)},
      {"PBCCH cell: RAC, mode unchanged, split paging cycle 1",
       [] {
         // The counterpart of the two cases above. With a PBCCH, mode 2 is not lowered to 1,
         // threshold 0 does not force 255, and the split paging cycle is 1 although
         // v_rrm_SpgcCcchSup is 0.
         CampOn(1, true, true);
         v_rrm_NMO = 2;
         v_rrm_PriorityAccessThr = 0;
       },
       rrm54_03CreRrActCnf, RR_ACT_CNF, ActBody(0x23, BaWith(15, 0), 1, 2, 1)},
      {"RR_ACT_IND on a PBCCH cell before PSI2, not registered",
       [] {
         // The cell has valid values for RAC and mode, but the indication must send 0xFF for RAC,
         // BA list, mode and split paging cycle.
         CampOn(1, true, true);
         v_rrm_RegistrationAccepted = 0;
       },
       rrm54_04CreRrActInd, RR_ACT_IND, ActBody(0xFF, no_ba, 1, 0xFF, 0xFF)},
      {"RR_ACT_IND registered, same cell",
       [] {
         // Last camped ARFCN and camped ARFCN are both 124, so the new-cell octet is 0, and the
         // real RAC and mode are sent.
         CampOn(124, false, false);
         v_rrm_RegistrationAccepted = 1;
         v_rrm_LastCampedArfcn = 124;
       },
       rrm54_04CreRrActInd, RR_ACT_IND, ActBody(0x23, BaWith(0, 3), 0, 1, 0)},
  };
  for (const Case& c : cases) {
    RrRig rig;
    rig.in_task([&c] {
      c.setup();
      c.build();
      // The builder leaves its message in RR's output buffer; this call sends it. Without it
      // nothing would be recorded.
      rrm51_04PutMessageBuffer();
    });
    const auto sent = rig.from_rr();
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].process, kMm) << c.name;
    EXPECT_EQ(sent[0].type, c.op) << c.name;
    EXPECT_EQ(Bytes(sent[0].full.begin(), sent[0].full.begin() + 32), c.body) << c.name;
    for (const auto& r : rig.reports) {
      // The low octet of these reports holds RR's state, so it is masked off. Neither the CNF nor
      // the IND report of a PLMN mismatch may appear, whatever the state.
      const u32 kind = r.code & 0xFFFFFF00u;
      EXPECT_TRUE(kind != 0x0C360300u && kind != 0x0C360400u) << c.name << std::hex << r.code;
    }
  }
}

TEST(RrActivationAnswers, SideEffectsOfCnfAndInd) {
  RrRig rig;
  rig.in_task([] {
    // Cleared beforehand, so that reading back 20 below proves the builder stored the serving
    // cell.
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    CampOn(20, false, false);
    // These flags start set, so the zeros expected after the builder show that it cleared them.
    // The checks sit inside the task because the next builder works on the same globals.
    s_rrm_Flags.reconf = 1;
    s_rrm_Flags.ms_class_not_allowed = 1;
    v_rrm_ActReqReceived = 1;
    rrm54_03CreRrActCnf();
    rrm51_04PutMessageBuffer();
    EXPECT_EQ(s_rrm_Flags.reconf, 0);
    EXPECT_EQ(s_rrm_Flags.ms_class_not_allowed, 0);
    EXPECT_EQ(v_rrm_ActReqReceived, 0);
    EXPECT_EQ(lint02_05ReadLastServingCell(), 20);
    EXPECT_EQ(s_rrm_SaveBaList.camped_arfcn, 20);
    EXPECT_TRUE(v_rrm_FreqBandInUse == 1 || v_rrm_FreqBandInUse == 2);  // a 900 band code
    s_rrm_Flags.handover_occured = 1;
    s_rrm_Flags.rr_act_rsp_awaited = 0;
    rrm54_04CreRrActInd();
    rrm51_04PutMessageBuffer();
    EXPECT_EQ(s_rrm_Flags.handover_occured, 0);
    EXPECT_EQ(s_rrm_Flags.rr_act_rsp_awaited, 1);
    // RR_GET_HPLMN_CNF: the same body, to the head of MM's mailbox.
    rrm54_25CreRrGetHplmnCnf();
    // The low octet, 0x10, is MM's process number 16, and the message is indeed recorded for
    // process 16 below.
    EXPECT_EQ(v_rrm_DestProcess, 0x8010);
    rrm51_04PutMessageBuffer();
  });
  const auto sent = rig.from_rr();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].type, RR_ACT_CNF);
  EXPECT_EQ(sent[1].type, RR_ACT_IND);
  EXPECT_EQ(sent[2].type, RR_GET_HPLMN_CNF);
  EXPECT_EQ(sent[2].process, kMm);
}

// Checks the new_camped_cell octet alone. Each case starts from a new cell on ARFCN 20 without
// GPRS, for which the value is 1, and its setup changes just what matters.
TEST(RrActivationAnswers, NewCampedCellValues) {
  struct Case {
    const char* name;
    bool ind;
    std::function<void()> setup;
    u8 expected;
  };
  const std::vector<Case> cases = {
      {"same cell", false, [] { v_rrm_LastCampedArfcn = 20; }, 0},
      {"new cell", false, [] {}, 1},
      {"same cell after T3122", false,
       [] {
         v_rrm_LastCampedArfcn = 20;
         s_rrm_Flags.T3122_has_expired = 1;
       },
       1},
      {"new cell, mode change pending", false, [] { v_rrm_ModeChangeInActReq = 1; }, 0},
      {"new GPRS cell, mode unknown", false,
       [] {
         // This case and the next differ only in the last camped ARFCN: with the mode still 255, a
         // new cell gives 5 and the same cell gives 3.
         v_rrm_MsMode = 3;
         v_rrm_TimeToWaitForSi13Expired = 0;  // SI13 awaited
         p_rrm_CampedCellPtr->Si3GprsIndicatorFlag = 1;
         v_rrm_NMO = 255;
       },
       5},
      {"same GPRS cell, mode unknown", false,
       [] {
         v_rrm_MsMode = 3;
         v_rrm_TimeToWaitForSi13Expired = 0;
         v_rrm_LastCampedArfcn = 20;
         p_rrm_CampedCellPtr->Si3GprsIndicatorFlag = 1;
         v_rrm_NMO = 255;
       },
       3},
      {"GPRS-only mobile, cell without GPRS", false, [] { v_rrm_MsMode = 2; }, 4},
      {"wait for SI13 ran out", false,
       [] {
         // The cell announces GPRS and has a mode, but the expired wait for SI13 still gives 4,
         // the value of a cell without GPRS for a GPRS-only mobile.
         v_rrm_MsMode = 3;
         p_rrm_CampedCellPtr->Si3GprsIndicatorFlag = 1;
         v_rrm_NMO = 0;
         v_rrm_TimeToWaitForSi13Expired = 1;
       },
       4},
      {"IND: packet cell change completed", true,
       [] {
         v_rrm_CellChInProgress = 1;
         v_rrm_NMO = 0;
       },
       2},
      {"IND: packet cell change failed", true,
       [] {
         // The ARFCN is unchanged, which would give 0, but a pending failure cause makes the cell
         // count as new.
         v_rrm_LastCampedArfcn = 20;
         v_rrm_CauseOfPccoFailure = 10;
       },
       1},
      {"IND: same GPRS cell, mode unknown, no handover", true,
       [] {
         v_rrm_MsMode = 3;
         v_rrm_LastCampedArfcn = 20;
         p_rrm_CampedCellPtr->Si3GprsIndicatorFlag = 1;
         v_rrm_NMO = 255;
         v_rrm_ReceivedSysinfoFlags = RRM_SI13_RECEIVED;
       },
       3},
      {"IND: same GPRS cell, mode unknown, after a handover", true,
       [] {
         // Same inputs as the case before except for the handover flag, which raises the answer
         // from 3 to 5, as if the cell were new.
         v_rrm_MsMode = 3;
         v_rrm_LastCampedArfcn = 20;
         p_rrm_CampedCellPtr->Si3GprsIndicatorFlag = 1;
         v_rrm_NMO = 255;
         v_rrm_ReceivedSysinfoFlags = RRM_SI13_RECEIVED;
         s_rrm_Flags.handover_occured = 1;
       },
       5},
  };
  for (const Case& c : cases) {
    RrRig rig;
    // 0xEE is not an expected value in the table, so a body that was never read fails the
    // comparison.
    u8 got = 0xEE;
    rig.in_task([&c, &got] {
      CampOn(20, false, false);
      c.setup();
      if (c.ind) {
        rrm54_04CreRrActInd();
      } else {
        rrm54_03CreRrActCnf();
      }
      // Read before the send, while p_rrm_OutFsmMsgPtr still points at the message just built.
      got = reinterpret_cast<T_rr_act_cnf*>(rrm_Body(p_rrm_OutFsmMsgPtr))->new_camped_cell;
      rrm51_04PutMessageBuffer();
      EXPECT_EQ(s_rrm_Flags.T3122_has_expired, 0) << c.name;
      EXPECT_EQ(v_rrm_CellChInProgress, 0) << c.name;
      // Leave the process-wide values as a fresh start has them.
      v_rrm_CauseOfPccoFailure = 0;
      v_rrm_TimeToWaitForSi13Expired = 1;
    });
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(rig.from_rr().size(), 1u) << c.name;
  }
}

// A cell-list record of a PLMN (MCC 001, MNC `mnc`) at a level.
T_cell_info Cell(u16 arfcn, u8 mnc, u8 level, u16 flags = 0) {
  T_cell_info c{};
  c.bcch_arfcn = arfcn;
  c.rx_level = level;
  c.flags = flags;
  // The third octet holds the MNC digits swapped, so 0x20 stands for MNC 02 and 0x10 for MNC 01.
  const u8 lai[5] = {0x00, 0xF1, mnc, 0x00, 0x01};
  std::memcpy(c.lai, lai, 5);
  return c;
}

TEST(RrActivationAnswers, CampedCellOutsideTheSelectedPlmnIsRejectedWithThePlmnsFound) {
  // RR_ACT_CNF (0x0C360300) and RR_ACT_IND (0x0C360400) alike.
  for (const bool ind : {false, true}) {
    SCOPED_TRACE(ind ? "RR_ACT_IND" : "RR_ACT_CNF");
    RrRig rig;
    u32 state = 0;
    rig.in_task([&state, ind] {
      // Taken before the builder runs, because the expected report code is the base code with this
      // state in its low bits.
      state = rrm51_26GetDebugCurrentState();
      CampOn(20, false, false);
      s_rrm_SelectedPlmn = T_plmn_selected{{0x62, 0xF2}, 0x10};  // 262/01: another PLMN
      s_rrm_PlmnList = T_rrm_PlmnList{};
      a_rrm_CellList[1] = Cell(30, 0x20, 40);                   // 001/02
      a_rrm_CellList[2] = Cell(31, 0x30, 50, RRM_CELL_BARRED);  // barred: passed over
      a_rrm_CellList[3] = Cell(32, 0x40, 50, RRM_CELL_NOT_VALID);
      a_rrm_CellList[4] = Cell(33, 0x50, 50);
      std::memset(a_rrm_CellList[4].lai, 0, 3);  // LAI not decoded
      // A second, stronger cell of a PLMN already listed must not add an entry; the check for
      // zeros after the first two entries would catch it.
      a_rrm_CellList[5] = Cell(34, 0x20, 45);    // 001/02 again
      a_rrm_CellList[6].bcch_arfcn = RRM_NO_ARFCN;
      if (ind) {
        rrm54_04CreRrActInd();
      } else {
        rrm54_03CreRrActCnf();
      }
      rrm51_04PutMessageBuffer();
    });
    // The report names the state RR is in; not blocking.
    EXPECT_TRUE(rig.has_report((ind ? 0x0C360400u : 0x0C360300u) | state));
    EXPECT_EQ(rig.blocking, 0u);
    const auto sent = rig.from_rr();
    // The reject replaces the confirmation or indication, so one message is expected in all, even
    // though rrm51_04PutMessageBuffer is called after the builder.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, RR_ACT_REJ);
    EXPECT_EQ(sent[0].process, kMm);
    const Bytes& b = sent[0].full;
    ASSERT_GE(b.size(), 50u);
    // Two PLMNs (camped cell's 001/01 at 30, 001/02 at 40), both strong: in either order.
    std::set<Bytes> plmns = {Bytes(b.begin(), b.begin() + 4), Bytes(b.begin() + 4, b.begin() + 8)};
    EXPECT_EQ(plmns, (std::set<Bytes>{{0x00, 0xF1, 0x10, 1}, {0x00, 0xF1, 0x20, 1}}));
    // The list has room for ten entries, 40 octets; the eight unused ones must be zero.
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 40), Bytes(32, 0));
    // After the list come the selected PLMN (3 octets), the camped cell's LAI (5) and its cell
    // identity (2), which ends the body at octet 50.
    EXPECT_EQ(Bytes(b.begin() + 40, b.begin() + 50),
              (Bytes{0x62, 0xF2, 0x10, 0x00, 0xF1, 0x10, 0x12, 0x34, 0xAB, 0xCD}));
  }
}

TEST(RrActivationAnswers, RejectWithoutPlmnsAndFullList) {
  RrRig rig;
  rig.in_task([] {
    CampOn(20, false, false);
    s_rrm_PlmnList = T_rrm_PlmnList{};
    // Argument 0 leaves the PLMN list empty, while 1 below fills it from the cell list. Unlike the
    // other builders, this one sends its message itself, so no rrm51_04PutMessageBuffer follows.
    rrm54_05CreRrActRej(0);
    // Twelve PLMNs on the cell list: the list takes ten.
    for (u8 i = 0; i < 12; ++i) a_rrm_CellList[i] = Cell(static_cast<u16>(40 + i), static_cast<u8>(0x11 + i), 20);
    a_rrm_CellList[12].bcch_arfcn = RRM_NO_ARFCN;
    rrm54_05CreRrActRej(1);
    EXPECT_EQ(s_rrm_PlmnList.Number, 10);
  });
  const auto sent = rig.from_rr();
  ASSERT_EQ(sent.size(), 2u);
  const Bytes& b0 = sent[0].full;
  ASSERT_GE(b0.size(), 50u);
  EXPECT_EQ(Bytes(b0.begin(), b0.begin() + 43), [] {
    Bytes e(40, 0);
    e.insert(e.end(), {0x00, 0xF1, 0x10});
    return e;
  }());
  const Bytes& b1 = sent[1].full;
  ASSERT_GE(b1.size(), 40u);
  // Octet 4 * i + 2 is the MNC octet of entry i. The cells use 0x11 and up, so a zero would mean
  // an unfilled entry.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_NE(b1[4 * i + 2], 0) << "entry " << i;
}

TEST(RrLapdmIndications, SapiAndCauseTests) {
  struct Case {
    std::uint16_t op;
    Bytes body;
    // What each group of tests must answer. sapi0 and sapi3 each serve two functions, which look
    // at the SAPI octet and not at the operation type.
    bool sapi0, sapi3, release_needed, contention, est_cnf0;
  };
  // SAPI 1 counts with SAPI 3, so any non-zero value listed here lands on that side. Among the
  // error causes, 1, 5 and 7 call for a link release, 4 does not, and 16 is the contention error,
  // even on SAPI 3.
  const Case cases[] = {
      {DL_RELEASE_IND, {0}, true, false, false, false, false},
      {DL_RELEASE_IND, {3}, false, true, false, false, false},
      {DL_ESTABLISH_IND, {1}, false, true, false, false, false},
      {DL_ESTABLISH_CNF, {0}, true, false, false, false, true},
      {DL_ESTABLISH_CNF, {3}, false, true, false, false, false},
      {MDL_ERROR_IND, {0, 1}, true, false, true, false, false},
      {MDL_ERROR_IND, {0, 5}, true, false, true, false, false},
      {MDL_ERROR_IND, {0, 7}, true, false, true, false, false},
      {MDL_ERROR_IND, {0, 4}, true, false, false, false, false},
      {MDL_ERROR_IND, {3, 16}, false, true, false, true, false},
      {MDL_ERROR_IND, {0}, true, false, false, false, false},   // no cause octet
      {DL_RELEASE_IND, {}, false, false, false, false, false},  // no SAPI octet
  };
  for (const Case& c : cases) {
    RrRig rig;
    rig.in_task([&c] {
      auto* m = static_cast<T_FsmMsg*>(RtkGetMemory(static_cast<u16>(8 + c.body.size())));
      // The length covers the 8-octet header and exactly the octets given. It is how the tests can
      // tell that a SAPI or cause octet is absent and answer false.
      m->s_MsgHeader.v_Length = static_cast<u16>(8 + c.body.size());
      m->s_MsgHeader.v_OperationType = c.op;
      if (!c.body.empty()) std::memcpy(rrm_Body(m), c.body.data(), c.body.size());
      p_rrm_InFsmMsgPtr = m;
      s_rrm_Assign.chan_desc.channel_type = 3;
      s_rrm_Assign.channel_mode = 0;
      // A marker value: rrm53_10EstCnfForSapi0 must overwrite it with channel type 3 on a
      // confirmation for SAPI 0 and leave it alone otherwise.
      v_rrm_LastChannelTypeConnected = 0xEE;
      EXPECT_EQ(rrm53_13RelIndForSapi0(), c.sapi0);
      EXPECT_EQ(rrm53_09ErrorForSapi0(), c.sapi0);
      EXPECT_EQ(rrm53_14RelIndForSapi3(), c.sapi3);
      EXPECT_EQ(rrm53_11EstIndForSapi3(), c.sapi3);
      EXPECT_EQ(rrm53_08DataLinkRelNecessary(), c.release_needed);
      EXPECT_EQ(rrm53_17ContentionError(), c.contention);
      EXPECT_EQ(rrm53_10EstCnfForSapi0(), c.est_cnf0);
      EXPECT_EQ(v_rrm_LastChannelTypeConnected, c.est_cnf0 ? 3 : 0xEE);
      // The global pointer is dropped before the memory goes back, so RR is not left pointing at a
      // released message.
      p_rrm_InFsmMsgPtr = nullptr;
      RtkReleaseMemory(m);
    });
  }
}

TEST(RrPowerScan, DedicatedBaCarriersAreMarkedSearched) {
  RrRig rig;
  rig.in_task([] {
    v_rrm_ConfigFreqBand = 0x0C;  // P-GSM 900 and 1800
    std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
    // The low six bits hold the level and the top two are marks. Sorting must turn 0xC0 | 33 into
    // 0x80 | 33: the searched mark stays, the known-PLMN mark goes, the level is kept.
    a_rrm_PowerLevelList.rxlev_GSM900[10] = 0xC0 | 33;  // known PLMN, level 33
    // The DCS 1800 table starts at ARFCN 512, so carrier 600 is entry 88. It has no mark yet and
    // must gain 0x80.
    a_rrm_PowerLevelList.rxlev_GSM1800[600 - 512] = 20;
    s_rrm_DedicatedBaCells.rf_nei_cell_channels[0] = 10;
    s_rrm_DedicatedBaCells.rf_nei_cell_channels[1] = 600;
    s_rrm_DedicatedBaCells.rf_nei_cell_channels[2] = RRM_NO_ARFCN;
    rrm52_26SortPowerCnf();
    EXPECT_EQ(a_rrm_PowerLevelList.rxlev_GSM900[10], 0x80 | 33);
    EXPECT_EQ(a_rrm_PowerLevelList.rxlev_GSM1800[600 - 512], 0x80 | 20);
    // Carrier 11 is not in the dedicated BA list, so it must stay unmarked.
    EXPECT_EQ(a_rrm_PowerLevelList.rxlev_GSM900[11], 0);
  });
}

TEST(RrAccess, MaxRetransAndBetterLevel) {
  struct Case {
    u8 sim_mode, max_retrans_level, camped_level;
    bool expected;
  };
  // The camped level must exceed the stored one by more than 5: 25 against 20 fails, 26 passes. A
  // stored level of 255 gives false, and so does SIM mode 4 despite a margin of 20.
  const Case cases[] = {{1, 255, 40, false}, {1, 20, 25, false}, {1, 20, 26, true}, {4, 20, 40, false}};
  for (const Case& c : cases) {
    RrRig rig;
    rig.in_task([&c] {
      CampOn(20, false, false);
      // Set after CampOn, which would otherwise put the level back to 30.
      a_rrm_CellList[0].rx_level = c.camped_level;
      v_rrm_SimAdOpMode = c.sim_mode;
      v_rrm_MaxRetransLevel = c.max_retrans_level;
      EXPECT_EQ(rrm54_28MaxRetransAndBetterLevel(), c.expected) << int(c.camped_level);
    });
  }
}

}  // namespace
