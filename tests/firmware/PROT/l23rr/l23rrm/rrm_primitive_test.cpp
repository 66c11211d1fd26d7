// RR's service primitives: RR_* bodies towards MM and GMM, the supervisor's indications,
// the LAPDm requests with the send-sequence numbering on SAPI 0, the emergency-call test
// of an establishment request, the new-PLMN test of RR_ACT_REQ and the randomised PLMN
// lists. Builders run in GMM's placeholder task; every message sent is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "power_rig.h"
#include "rrm.h"

namespace {

// Process numbers as the recorder stores them for sender and receiver. In an address the low byte
// is the process and the high byte the instance, so 0x0101 is instance 1 of LAPDm.
constexpr std::uint8_t kRr = 3, kLapdm = 1, kMm = 16, kGmm = 17, kPhoneParam = 41, kNetwork = 44;
using Bytes = std::vector<std::uint8_t>;

class RrRig : public power_rig::Rig {
 public:
  RrRig() { settle(); }
  // Posts fn to GMM's task and lets the system run until it is quiet. The tests pass lambdas that
  // capture locals by reference and read the results straight after, so fn must have finished when
  // this returns.
  void in_task(std::function<void()> fn) {
    call_in(kGmm, std::move(fn));
    settle();
  }
  // RR's messages sent since the last clear(), in order.
  std::vector<power_rig::Received> from_rr() const {
    // Filters by sender, because the recorder also holds messages from other processes; what is
    // left keeps the recorded order, which the numbering test relies on.
    std::vector<power_rig::Received> v;
    for (const auto& r : received())
      if (r.from == kRr) v.push_back(r);
    return v;
  }
};

// A message as it would be in hand: whole length in its header.
T_FsmMsg* InHand(std::uint16_t op, const Bytes& body) {
  // Takes a kernel memory block of 8 header octets plus the body, so a 7-octet body gives a length
  // of 15. The caller owns the block and must give it back with RtkReleaseMemory.
  auto* m = static_cast<T_FsmMsg*>(RtkGetMemory(static_cast<u16>(8 + body.size())));
  m->s_MsgHeader.v_Length = static_cast<u16>(8 + body.size());
  m->s_MsgHeader.v_OperationType = op;
  m->s_MsgHeader.s_Transmitter = kMm;
  m->s_MsgHeader.s_Receiver = kRr;
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // octets.
  if (!body.empty()) std::memcpy(rrm_Body(m), body.data(), body.size());
  return m;
}

// Runs each builder in a rig of its own and expects exactly one message from RR, with its
// receiver, operation type and complete body, so a surplus trailing octet fails too.
TEST(RrPrimitives, BodiesOfTheIndicationsAndConfirmations) {
  struct Case {
    const char* name;
    std::function<void()> build;
    std::uint8_t to;
    std::uint16_t op;
    Bytes body;
  };
  const std::vector<Case> cases = {
      {"RR_ESTABLISH_CNF", [] { rrm54_06CreRrEstCnf(3); }, kMm, 0x7261, {3}},
      {"RR_ESTABLISH_IND", [] { rrm54_07CreRrEstInd(0, 2); }, kMm, 0x7263, {0, 2}},
      {"RR_RELEASE_IND after a suspension",
       [] {
         // The resumption status ends up in the third octet. The plain RR_RELEASE_IND case below
         // leaves it alone and expects 255 there.
         v_rrm_GprsResumptionStatus = 0;
         rrm54_10CreRrRelInd(0, 4);
       },
       kMm,
       0x728B,
       {0, 4, 0}},
      {"RR_RELEASE_IND", [] { rrm54_10CreRrRelInd(3, 1); }, kMm, 0x728B, {3, 1, 255}},
      {"RR_ABORT_IND", [] { rrm54_02CreRrAbortInd(1); }, kMm, 0x7243, {1}},
      {"RR_SYNC_IND",
       [] {
         s_rrm_Assign.chan_desc.channel_type = 1;
         s_rrm_Assign.channel_mode = 0x21;
         rrm54_11CreRrSyncInd(2);
       },
       kMm,
       0x7293,
       {2, 1, 0x21}},
      {"RR_ABORT_CNF", [] { rrm54_29CreRrAbortCnf(); }, kMm, 0x7241, {}},
      {"RR_GET_HPLMN_REJ", [] { rrm54_26CreRrGetHplmnRej(); }, kMm, 0x7275, {}},
      {"RR_GET_PLMN_REJ", [] { rrm54_09CreRrGetPlmnRej(); }, kMm, 0x727D, {}},
      {"RR_PACKET_PAGING_IND P-TMSI", [] { rrm54_31CrePacketPagingInd(4); }, kGmm, 0x72BB, {4}},
      {"RR_PACKET_PAGING_IND IMSI", [] { rrm54_31CrePacketPagingInd(1); }, kGmm, 0x72BB, {1}},
      {"RR_PACKET_PAGING_IND other", [] { rrm54_31CrePacketPagingInd(2); }, kGmm, 0x72BB, {1}},
      {"CAPI_RMI_CIPHER_IND", [] { rrm55_04SendCiphIndToMMI(2); }, kPhoneParam, 0x0333, {2}},
      {"CAPI_RMI_FIELD_STRENGTH_IND no service",
       [] {
         // With argument 1 the stored level 40 must not reach the display: 0 is sent, and the
         // stored level becomes 255.
         v_rrm_CampedFieldStrength = 40;
         rrm55_03sendFieldBarInfoToMMI(1);
         EXPECT_EQ(v_rrm_CampedFieldStrength, 255);
       },
       kPhoneParam,
       0x0303,
       {0}},
      {"CAPI_RMI_FIELD_STRENGTH_IND camped",
       [] {
         // Argument 0 while camped passes the stored level through unchanged. The status is put
         // back afterwards, since the variable is a global.
         v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
         v_rrm_CampedFieldStrength = 17;
         rrm55_03sendFieldBarInfoToMMI(0);
         v_rrm_CampedStatus = RRM_NOT_CAMPED;
       },
       kPhoneParam,
       0x0303,
       {17}},
      {"CAPI_RMI_NMO_CHANGE_IND mode III without PBCCH",
       [] {
         v_rrm_NMO = 2;
         rrm55_06SendNMOChangeIndToMMI();
       },
       kNetwork,
       0x033B,
       {1}},
      {"CAPI_RMI_NMO_CHANGE_IND while changing",
       [] {
         // With 254 in v_rrm_NMO the message carries the old mode, here 0, and the two variables
         // change places.
         v_rrm_NMO = 254;
         v_rrm_OldNMO = 0;
         rrm55_06SendNMOChangeIndToMMI();
         EXPECT_EQ(v_rrm_NMO, 0);
         EXPECT_EQ(v_rrm_OldNMO, 254);
       },
       kNetwork,
       0x033B,
       {0}},
      {"DL_RELEASE_REQ SAPI 3", [] { rrm53_03CreDlReleaseReq(1, 1); }, kLapdm, 0x0118, {3, 1}},
      {"MDL_RELEASE_REQ", [] { rrm53_06CreMdlReleaseReq(0); }, kLapdm, 0x0120, {}},
      {"DL_SUSPEND_REQ", [] { rrm53_05CreDlSuspendReq(); }, kLapdm, 0x0128, {}},
      {"DL_RECONNECT_REQ",
       [] {
         // The reconnect takes its channel from the last establishment, not from s_rrm_Assign:
         // type 1 gives 0x30 as first octet, where type 4 gives 0x20 in the resume case below. The
         // second octet counts the three message octets after it.
         v_rrm_LastEstabChannelType = 1;
         rrm53_02CreDlReconnectReq(0x2F, 0x03);  // ASSIGNMENT FAILURE, abnormal release
       },
       kLapdm,
       0x0108,
       {0x30, 3, 0x06, 0x2F, 0x03}},
      {"DL_RESUME_REQ",
       [] {
         // Here the channel comes from the current assignment, and the cause is no argument:
         // v_rrm_RrCause supplies the last octet.
         s_rrm_Assign.chan_desc.channel_type = 4;
         v_rrm_RrCause = 0;
         rrm53_04CreDlResumeReq(0x29);  // ASSIGNMENT COMPLETE
       },
       kLapdm,
       0x0140,
       {0x20, 3, 0x06, 0x29, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RrRig rig;
    rig.clear();
    rig.in_task(c.build);
    const auto sent = rig.from_rr();
    // ASSERT rather than EXPECT, because sent[0] is read next; a failure ends the whole test,
    // including the cases still to come.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].process, c.to);
    EXPECT_EQ(sent[0].type, c.op);
    EXPECT_EQ(sent[0].full, c.body);
  }
}

// Argument 0 claims service, but no cell is camped on: RR reports the contradiction and sends 0
// instead of the stored 30.
TEST(RrPrimitives, FieldStrengthWithoutACampedCellIsReported) {
  RrRig rig;
  rig.in_task([] {
    v_rrm_CampedStatus = RRM_NOT_CAMPED;
    v_rrm_CampedFieldStrength = 30;
    rrm55_03sendFieldBarInfoToMMI(0);
  });
  EXPECT_TRUE(rig.has_report(0x0C370100));
  const power_rig::Received* r = rig.last_to(kPhoneParam, 0x0303);
  EXPECT_EQ(power_rig::body(r, 1), Bytes{0});
}

// Establishment starts the numbering at 0, so the three SAPI 0 messages after it carry 1, 0 and 1
// in bit 6 of their message type octet. The SAPI 3 message at the end must pass without that bit.
TEST(RrPrimitives, SendSequenceNumbersZeroOneZero) {
  RrRig rig;
  rig.clear();
  rig.in_task([] {
    // The initial message: CM SERVICE REQUEST with bit 6 set on arrival; SDCCH/8 assigned.
    p_rrm_Layer3MessagePtr = InHand(RR_ESTABLISH_REQ, {0, 255, 4, 0x05, 0x64, 0x01, 0x33});
    s_rrm_Assign.chan_desc.channel_type = 4;
    s_rrm_Flags.imm_ass_repeated = 0;
    rrm53_01CreDlEstablishReq(0);
    for (int i = 0; i < 3; ++i) {
      p_rrm_InFsmMsgPtr = InHand(RR_DATA_REQ, {0, 3, 0x05, 0x14, 0x00});
      // Sets SAPI and sequence bit in the message in hand, so it has to come before the
      // forwarding. Its result is the instance part of the LAPDm address, 0 for SAPI 0.
      EXPECT_EQ(rrm53_12PreDlDataReq(), 0);
      rrm51_05PutReceivedMessage(kLapdm, 0x0138);
      // Forwarding sends a copy, so the original still belongs to the test and is released in each
      // round.
      RtkReleaseMemory(p_rrm_InFsmMsgPtr);
    }
    // SAPI 3: any non-zero SAPI octet becomes 3, instance 1, no sequence bit.
    p_rrm_InFsmMsgPtr = InHand(RR_DATA_REQ, {5, 2, 0x09, 0x01});
    EXPECT_EQ(rrm53_12PreDlDataReq(), 0x0100);
    // The address is the 0x0100 just returned combined with LAPDm's process number 1.
    rrm51_05PutReceivedMessage(0x0101, 0x0138);
    RtkReleaseMemory(p_rrm_InFsmMsgPtr);
    p_rrm_InFsmMsgPtr = nullptr;
    RtkReleaseMemory(p_rrm_Layer3MessagePtr);
    p_rrm_Layer3MessagePtr = nullptr;
  });
  const auto sent = rig.from_rr();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].type, 0x0110);
  // The type octet arrived as 0x64 and leaves as 0x24: the bit set by the sender is cleared, not
  // kept. The 255 from the request's second octet is dropped.
  EXPECT_EQ(sent[0].full, (Bytes{0x20, 4, 0x05, 0x24, 0x01, 0x33}));  // SDCCH over SAPI 0, N(SD) 0
  // 0x54 is 0x14 with bit 6 (0x40) set.
  const std::vector<Bytes> data = {{0, 3, 0x05, 0x54, 0x00}, {0, 3, 0x05, 0x14, 0x00}, {0, 3, 0x05, 0x54, 0x00}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[1 + i].type, 0x0138);
    EXPECT_EQ(sent[1 + i].full, data[i]) << "forwarded message " << i + 1;
  }
  EXPECT_EQ(sent[4].full, (Bytes{3, 2, 0x09, 0x01}));
}

TEST(RrPrimitives, EmergencyCallIsRecognisedWhateverItsSequenceBit) {
  struct Case {
    Bytes body;
    bool emergency;
  };
  // An emergency call needs SAPI 0, protocol octet 0x05, type 0x24 once bit 6 is masked out (0x64
  // becomes 0x24), and 2 in the low half of the service octet. The high half is the key sequence,
  // so 0x72 counts as well. With length 2 there is no service octet to test.
  const std::vector<Case> cases = {
      {{0, 255, 3, 0x05, 0x24, 0x02}, true},  {{0, 255, 3, 0x05, 0x64, 0x02}, true},  // N(SD) 1
      {{0, 255, 3, 0x05, 0x24, 0x72}, true},                                          // key sequence 7
      {{0, 255, 3, 0x05, 0x24, 0x01}, false},                                         // mobile-originating call
      {{0, 255, 3, 0x05, 0x08, 0x02}, false},                                         // LOCATION UPDATING REQUEST
      {{3, 255, 3, 0x05, 0x24, 0x02}, false},                                         // SAPI 3
      {{0, 255, 2, 0x05, 0x24}, false},                                               // cut short
  };
  RrRig rig;
  for (const Case& c : cases) {
    rig.in_task([&c] {
      p_rrm_InFsmMsgPtr = InHand(RR_ESTABLISH_REQ, c.body);
      EXPECT_EQ(rrm54_15EmergencyCall(), c.emergency) << testing::PrintToString(c.body);
      RtkReleaseMemory(p_rrm_InFsmMsgPtr);
      p_rrm_InFsmMsgPtr = nullptr;
    });
  }
}

TEST(RrPrimitives, NewPlmnInActivation) {
  struct Case {
    T_plmn_selected selected;
    Bytes requested;
    u8 is_new;
  };
  // The comparison is not symmetric: a stored 0x01 matches a requested 0xF1, while a stored 0xF1
  // does not match a requested 0x01.
  const std::vector<Case> cases = {
      {{{0x00, 0x01}, 0x10}, {0x00, 0xF1, 0x10}, 0},  // same PLMN, two-digit MNC with its filler
      {{{0x00, 0xF1}, 0x10}, {0x00, 0x01, 0x10}, 1},
      {{{0x00, 0xF1}, 0x10}, {0x00, 0xF1, 0x10}, 0},
      {{{0x00, 0xF1}, 0x10}, {0x00, 0xF1, 0x20}, 1},
      {{{0x00, 0xF1}, 0x10}, {0x00, 0x00, 0x00}, 1},  // no PLMN requested
  };
  RrRig rig;
  for (const Case& c : cases) {
    rig.in_task([&c] {
      s_rrm_SelectedPlmn = c.selected;
      v_rrm_LastIdleCampedArfcn = 20;
      // Layout used here: IMSI with its length octet in 0 to 8, requested PLMN in 9 to 11, SIM
      // mode in 32; the rest stays zero.
      Bytes body(sizeof(T_rr_act_req), 0);
      const Bytes imsi = {8, 0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};  // 001010000000001
      std::copy(imsi.begin(), imsi.end(), body.begin());
      std::copy(c.requested.begin(), c.requested.end(), body.begin() + 9);
      body[32] = 4;  // a test SIM
      p_rrm_InFsmMsgPtr = InHand(0x7248, body);
      EXPECT_EQ(rrm54_18NewPlmn(), c.is_new);
      EXPECT_EQ(s_rrm_SelectedPlmn.mnc, c.is_new ? c.requested[2] : c.selected.mnc);
      // The last camped channel survives only when the PLMN stays the same; a new PLMN resets it
      // to 0xFFFF.
      EXPECT_EQ(v_rrm_LastIdleCampedArfcn, c.is_new ? 0xFFFF : 20);
      // The SIM mode is taken from the request, except when no PLMN is requested: then it becomes
      // 255.
      EXPECT_EQ(v_rrm_SimAdOpMode,
                c.requested[0] == 0 && c.requested[1] == 0 && c.requested[2] == 0 && c.is_new ? 255 : 4);
      EXPECT_EQ(v_rrm_ActReqReceived, 1);
      RtkReleaseMemory(p_rrm_InFsmMsgPtr);
      p_rrm_InFsmMsgPtr = nullptr;
    });
  }
}

// A source list from levels: PLMN i has MCC digits 0x0i.
void FillList(T_rrm_PlmnList& l, const std::vector<u8>& levels) {
  l = T_rrm_PlmnList{};
  for (std::size_t i = 0; i < levels.size() && i < 11; ++i) {
    // The first MCC octet is the index plus one and so never 0, which lets the tests read 0 in an
    // output entry as empty.
    l.Plmn[i] = T_plmn_cellinfo_selected{{static_cast<u8>(i + 1), 0xF1}, 0x10, 1};
    l.Rxlevel[i] = levels[i];
    l.info[i] = 1;
    l.lac[i] = static_cast<u16>(0x1000 + i);
  }
  l.Number = static_cast<u8>(std::min<std::size_t>(levels.size(), 11));
}

TEST(RrPlmnList, StrongPlmnsInRandomOrderThenTheOthersByLevel) {
  // Levels by PLMN number 1..10 (index + 1); >= 26 strong, < 2 skipped in the RR_ACT_REJ list.
  const std::vector<u8> levels = {20, 40, 1, 26, 50, 5, 30, 0, 25, 63};
  // Index plus one of the levels 40, 26, 50, 30 and 63; 26 just qualifies, while 25 (PLMN 9) does
  // not.
  const std::set<u8> strong = {2, 4, 5, 7, 10};
  std::vector<std::set<u8>> seen_at(5);
  RrRig rig;
  rig.in_task([&] {
    for (u16 seed = 0; seed < 200; ++seed) {
      FillList(s_rrm_PlmnList, levels);
      // Camped channel and level are the only inputs varied between the rounds, to bring about
      // different orders.
      v_rrm_CampedCellArfcn = seed;
      v_rrm_CampedCellRx = static_cast<u8>(seed % 64);
      T_plmn_cellinfo_selected out[10];
      // A pattern other than zero, so that the empty entries at the end must have been written by
      // the function.
      std::memset(out, 0xAA, sizeof out);
      rrm54_27RandomPlmnList(out);
      std::set<u8> first;
      for (int i = 0; i < 5; ++i) {
        first.insert(out[i].mcc[0]);
        seen_at[i].insert(out[i].mcc[0]);
      }
      EXPECT_EQ(first, strong) << "seed " << seed;
      EXPECT_EQ(out[5].mcc[0], 9);  // then levels 25, 20, 5

      EXPECT_EQ(out[6].mcc[0], 1);
      EXPECT_EQ(out[7].mcc[0], 6);
      for (int i = 8; i < 10; ++i) {
        EXPECT_EQ(out[i].mcc[0], 0);  // levels 1 and 0 are left out
        EXPECT_EQ(out[i].mnc, 0);
      }
    }
  });
  // Over the 200 rounds each strong PLMN must have stood at each of the five positions, so a mere
  // swap of neighbours would fail.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(seen_at[i], strong) << "position " << i << " over the seeds";
}

// Levels 30 and 40 are strong, 20 is not, so PLMN 1 stays third while 2 and 3 change places.
// Comparing the whole set demands that both orders occur and no other.
TEST(RrPlmnList, ThreePlmnsAndListLimits) {
  RrRig rig;
  rig.in_task([] {
    std::set<std::vector<u8>> orders;
    for (u16 seed = 0; seed < 50; ++seed) {
      FillList(s_rrm_PlmnList, {20, 30, 40});
      v_rrm_CampedCellArfcn = static_cast<u16>(seed * 7);
      v_rrm_CampedCellRx = 33;
      T_plmn_cellinfo_selected out[10];
      rrm54_27RandomPlmnList(out);
      orders.insert({out[0].mcc[0], out[1].mcc[0], out[2].mcc[0]});
      EXPECT_EQ(out[2].mcc[0], 1);
      EXPECT_EQ(out[3].mcc[0], 0);
    }
    EXPECT_EQ(orders, (std::set<std::vector<u8>>{{3, 2, 1}, {2, 3, 1}}));
    // Eleven PLMNs give at most ten.
    FillList(s_rrm_PlmnList, {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30});
    T_plmn_cellinfo_selected out[10];
    rrm54_27RandomPlmnList(out);
    for (const auto& p : out) EXPECT_NE(p.mcc[0], 0);
    // Nothing found and not camped: an empty list.
    s_rrm_PlmnList = T_rrm_PlmnList{};
    v_rrm_CampedStatus = RRM_NOT_CAMPED;
    rrm54_27RandomPlmnList(out);
    // The array still held ten PLMNs from the call before, so zeros show that the function clears
    // it itself.
    for (const auto& p : out) EXPECT_EQ(p.mcc[0] | p.mcc[1] | p.mnc, 0);
  });
}

TEST(RrPlmnList, GetPlmnConfirmationKeepsWeakPlmnsWithTheirAreas) {
  RrRig rig;
  rig.clear();
  rig.in_task([] {
    FillList(s_rrm_VisiblePlmnList, {1, 40});
    rrm54_08CreRrGetPlmnCnf();
  });
  const power_rig::Received* r = rig.last_to(kMm, 0x7279);
  ASSERT_NE(r, nullptr);
  Bytes expected(sizeof(T_rr_get_plmn_cnf), 0);
  // Level 40 puts PLMN 2 first, and PLMN 1 stays in despite its level of 1. Each entry takes six
  // octets and ends with the area code, high octet first: index 1 gives 0x1001.
  const Bytes first = {0x02, 0xF1, 0x10, 1, 0x10, 0x01}, second = {0x01, 0xF1, 0x10, 1, 0x10, 0x00};
  std::copy(first.begin(), first.end(), expected.begin());
  std::copy(second.begin(), second.end(), expected.begin() + 6);
  EXPECT_EQ(r->full, expected);
}

}  // namespace

namespace {

// GSM 04.18 9.1.13b GPRS SUSPENSION REQUEST: TLLI, routing area identification (10.5.5.15),
// suspension cause (10.5.2.47: 0 MO call, 1 location area update, 2 SMS, 3 other, 5 MT call).
TEST(RrGprsMessages, SuspensionRequestBodyAndCause) {
  struct Case {
    Bytes kept;  // the kept RR_ESTABLISH_REQ body (empty: none)
    u8 establish_reason;
    u8 cause;
  };
  const Bytes cm_call = {0, 255, 4, 0x05, 0x24, 0x01, 0x33}, cm_sms = {0, 255, 4, 0x05, 0x64, 0x04, 0x33};
  // A kept CM SERVICE REQUEST decides by its service type, also with the sequence bit set as in
  // cm_sms. Without one the establishment cause decides, and neighbouring values can differ: 16
  // gives 3, 17 gives 5.
  const std::vector<Case> cases = {
      {cm_sms, 0xE0, 2}, {cm_call, 0xE0, 0}, {{}, 0x00, 1},      {{}, 17, 5},  {{}, 32, 5},
      {{}, 48, 5},       {{}, 128, 5},       {{}, 64, 0},        {{}, 104, 0}, {{}, 160, 0},
      {{}, 192, 0},      {{}, 0x10, 3},      {cm_call, 0xA0, 0},  // a call answered by the cause of its access
  };
  for (const Case& c : cases) {
    RrRig rig;
    rig.clear();
    rig.in_task([&c] {
      const u8 tlli[4] = {0xC0, 0x01, 0x02, 0x03};
      std::memcpy(a_rrm_Tlli, tlli, 4);
      s_rrm_StoredRai = T_rai{{0x00, 0xF1, 0x10, 0x12, 0x34}, 0x56};
      s_rrm_Access.establish_reason = c.establish_reason;
      p_rrm_Layer3MessagePtr = c.kept.empty() ? nullptr : InHand(RR_ESTABLISH_REQ, c.kept);
      rrm53_19CreGprsSuspensionReq();
      // Building the request also sets the status to 0, the value that RR_RELEASE_IND then carries
      // in its third octet.
      EXPECT_EQ(v_rrm_GprsResumptionStatus, 0);
      if (p_rrm_Layer3MessagePtr != nullptr) RtkReleaseMemory(p_rrm_Layer3MessagePtr);
      p_rrm_Layer3MessagePtr = nullptr;
    });
    const auto sent = rig.from_rr();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].process, kLapdm);
    EXPECT_EQ(sent[0].type, 0x0138);
    // Length 13 is 2 header octets, 4 of TLLI, 6 of routing area and 1 of cause.
    EXPECT_EQ(sent[0].full,
              (Bytes{0, 13, 0x06, 0x34, 0xC0, 0x01, 0x02, 0x03, 0x00, 0xF1, 0x10, 0x12, 0x34, 0x56, c.cause}))
        << "establishment cause " << int(c.establish_reason);
  }
}

// GSM 04.18 9.1.28a RR INITIALISATION REQUEST on an SDCCH: CKSN 3, classmark 2 of DCS 1800, TLLI,
// channel request description (radio priority 2, RLC unacknowledged, SNDCP PDU, peak class 3 ->
// 320, 1000 octets), measurement results (C_VALUE 40, RXQUAL 5, SIGN_VAR 9).
TEST(RrGprsMessages, InitialisationRequestBody) {
  RrRig rig;
  rig.clear();
  rig.in_task([] {
    s_rrm_Assign.chan_desc.channel_type = 3;
    v_rrm_EncryptKeySeq = 3;
    v_rrm_FreqBandInUse = 4;
    const u8 tlli[4] = {0xC0, 0x0A, 0x0B, 0x0C};
    std::memcpy(a_rrm_Tlli, tlli, 4);
    s_rrm_MacProcedureReq = t_mac_RamStartMacProcedureInd{0, 2, 1, 0, 1000, 3};
    v_rrm_C_Value = 40;
    v_rrm_RxQual = 5;
    v_rrm_SignVar = 9;
    // Starts from 1 to show that a new establishment resets the numbering to 0.
    v_rrm_SendStateVariable = 1;
    rrm53_18CreDlEstabInitialisationReq();
    EXPECT_EQ(v_rrm_SendStateVariable, 0);
    v_rrm_FreqBandInUse = 0;
  });
  const auto sent = rig.from_rr();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, 0x0110);
  // SAPI and length octet plus 18 message octets. The fixed offsets below depend on this size,
  // hence ASSERT.
  ASSERT_EQ(sent[0].full.size(), 20u);
  const Bytes head = {0x20, 18, 0x06, 0x3C, 0x13};
  EXPECT_EQ(Bytes(sent[0].full.begin(), sent[0].full.begin() + 5), head);
  EXPECT_EQ(sent[0].full[5], 3);         // classmark 2: length 3
  EXPECT_EQ(sent[0].full[6] & 0x07, 0);  // RF power class 1 on DCS 1800
  // RXQUAL 5 (binary 101) straddles two octets: its upper bits 10 end the C_VALUE octet, 40 << 2 |
  // 2 = 0xA2, and its last bit leads the SIGN_VAR octet, 0x80 | 9 = 0x89. Before them stand 0x0140
  // = 320 and 0x03E8 = 1000.
  const Bytes tail = {0xC0, 0x0A, 0x0B, 0x0C, 0x80 | 2 << 2 | 1 << 1, 0x01, 0x40, 0x03, 0xE8, 40 << 2 | 2, 0x80 | 9};
  EXPECT_EQ(Bytes(sent[0].full.begin() + 9, sent[0].full.end()), tail);
}

}  // namespace
