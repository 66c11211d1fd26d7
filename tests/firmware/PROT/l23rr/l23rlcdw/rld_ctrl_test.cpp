// RLC downlink control blocks: the address filters of the downlink control messages (3GPP TS
// 44.060 11.2), segmented messages (10.3.1: RBSN, RTI, FS; T3200), PACKET CONTROL
// ACKNOWLEDGEMENT in its three forms (11.2.2; read back by tshark), the messages held until it is
// sent, and GPRS test mode B (3GPP TS 44.014 5.4).
#include <gtest/gtest.h>

#include "appl_trace.h"
#include "l23rlcup.h"
#include "rld_steps.h"
#include "rtkconf.h"

using namespace rld_steps;
using csn1_bits::Bits;

namespace {

// Values of the 6-bit type field that opens a message, ahead of the 2-bit PAGE_MODE (Pda42 below
// writes both by hand). Types 4, 11 and 37 have no constant here; the tests that use them pass the
// number to msg.
constexpr std::uint32_t kMtPcco = 1, kMtPda = 2, kMtPmo = 3, kMtPpcta = 5, kMtPqn = 6, kMtPtbfr = 8, kMtPuan = 9,
                        kMtPua = 10, kMtPar = 33, kMtPpage = 34, kMtPdchRel = 35, kMtPrach = 36, kMtPsi13 = 55;

// Starting-time form of a reduced frame number (T1', T3, T2).
Bits RequestReference(std::uint16_t ra, std::uint32_t fn) {
  // 27 bits in all. T1' has 5 bits, so fn must stay below 32 * 1326 = 42432. For fn 1234 the
  // fields are 1234 / 1326 = 0, 1234 % 51 = 10 and 1234 % 26 = 12.
  return Bits().f(ra, 11).f(fn / 1326, 5).f(fn % 51, 6).f(fn % 26, 5);
}
// The leading bits choose the address form, so each helper writes its own prefix: '10' for a TLLI,
// '0' for a global TFI. The '110' (TQI) and '111' (request reference) forms are spelled out in the
// cases.
Bits Tlli(std::uint32_t t) { return Bits().s("10").f(t, 32); }
// After the '0' comes the direction bit, 1 for downlink, so the same five TFI bits name two
// different TBFs. The case with kDwTfi sent as an uplink TFI depends on this.
Bits GlobalTfi(bool downlink, std::uint8_t tfi) { return Bits().s("0").f(downlink ? 1 : 0, 1).f(tfi, 5); }

constexpr std::uint16_t kRa = 0x155;
// A decoder gets the frame back as 51 * ((T3 - T2) mod 26) + T3 + 1326 * T1'. Here (10 - 12) mod
// 26 is 24, and 51 * 24 + 10 = 1234; a remainder left at -2 would give a wrong frame.
constexpr std::uint32_t kFn = 1234;  // T3 10 < T2 12: the difference wraps modulo 26

// ---- Address filters --------------------------------------------------------------------------------------------
struct Out {
  std::uint8_t to;
  std::uint16_t op;
};
// One block received on a fresh handset and what must come of it. An empty out with report 0 means
// the message is dropped silently; a nonzero report is announced to the rig before the block goes
// in.
struct FilterCase {
  const char* name;
  // The cases show what each value opens: 1 the request reference, 2 the TQI, 3 the downlink TFI,
  // 4 the uplink TFI. TLLI addresses and messages without an address pass with 0 as well.
  std::uint8_t filter;  // the MAC's filter type (downlink TFI 5, uplink TFI 9, TQI 0x4242, reference kRa / kFn)
  std::vector<std::uint8_t> msg;
  // Must be listed in the order MAC, RR, GMM, because the test empties the queues in that order.
  // The order between two receivers is therefore not checked, but the order within one is.
  std::vector<Out> out;
  std::uint32_t report = 0;
  // Uplink ack/nacks go to the RLC uplink and not to the three queues behind out, so they are
  // counted apart.
  unsigned puans = 0;
};

TEST(RldFilter, PassesEachMessageAddressedToTheHandsetOnly) {
  const std::uint8_t mac = rld_rig::kMac, rr = rld_rig::kRr, gmm = rld_rig::kGmm;
  // The paging case sends this same IMSI with 0xF3 as its last octet instead of 0xF2. One
  // differing digit must be enough to refuse it, and the search must then step over the whole
  // record to reach the TMSI.
  const std::vector<std::uint8_t> imsi{0x29, 0x26, 0x24, 0x03, 0x00, 0x00, 0x10, 0xF2};
  // Reports are expected for malformed addresses, silence for well-formed ones of another handset.
  // In the access reject that runs past its end, 0x84 is type 33 (33 << 2) with PAGE_MODE 0, and
  // the 21 octets of ones hold no '0' to end the list of structs, so the walk has to stop at the
  // message's end.
  const FilterCase cases[] = {
      {"uplink assignment by request reference during the access",
       1,
       msg(kMtPua, Bits().s("0").s("111").add(RequestReference(kRa, kFn))),
       {{mac, RAL_PEER_UP_ASSIGN_REQ}}},
      {"uplink assignment by request reference outside an access",
       0,
       msg(kMtPua, Bits().s("0").s("111").add(RequestReference(kRa, kFn))),
       {}},
      {"uplink assignment by another reference",
       1,
       msg(kMtPua, Bits().s("0").s("111").add(RequestReference(kRa, kFn + 1))),
       {}},
      {"uplink assignment by TQI",
       2,
       msg(kMtPua, Bits().s("0").s("110").f(0x4242, 16)),
       {{mac, RAL_PEER_UP_ASSIGN_REQ}}},
      {"downlink assignment by the old TLLI",
       0,
       msg(kMtPda, Bits().s("0").add(Tlli(kOldTlli))),
       {{mac, RAL_PEER_DW_ASSIGN_REQ}}},
      {"downlink assignment to another handset, with persistence levels",
       0,
       msg(kMtPda, Bits().s("1").f(0x1234, 16).add(Tlli(0xC0000BAD))),
       {{rr, RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND}}},
      {"downlink assignment address '11'", 0, msg(kMtPda, Bits().s("0").s("11")), {}, 0xD2040300},
      {"TBF release by the downlink TFI",
       3,
       msg(kMtPtbfr, Bits().add(GlobalTfi(true, kDwTfi))),
       {{mac, RAL_PEER_TBF_RELEASE_REQ}}},
      {"TBF release by an uplink TFI with only the downlink one",
       3,
       msg(kMtPtbfr, Bits().add(GlobalTfi(false, kDwTfi))),
       {}},
      {"TBF release not by a global TFI", 3, msg(kMtPtbfr, Bits().s("1")), {}, 0xD2040C00},
      {"cell change order address '11'", 3, msg(kMtPcco, Bits().s("11")), {}, 0xD2040200},
      {"measurement order by the new TLLI",
       0,
       msg(kMtPmo, Bits().add(Tlli(kTlli))),
       {{rr, RLM_DW_OLD_TLLI_INVALID_IND}, {rr, RLM_DW_MEASUREMENT_ORDER_IND}}},
      {"power control by TQI",
       2,
       msg(kMtPpcta, Bits().s("11").s("0").f(0x4242, 16)),
       {{mac, RAL_PEER_PWRCTRL_TIMINGADV_REQ}}},
      {"power control by TQI without the TQI filter", 3, msg(kMtPpcta, Bits().s("11").s("0").f(0x4242, 16)), {}},
      {"queueing notification by request reference",
       1,
       msg(kMtPqn, Bits().s("111").add(RequestReference(kRa, kFn))),
       {{mac, RAL_PEER_QUEUING_NOTIFICATION_REQ}}},
      {"access reject, the second reject struct ours",
       4,
       msg(kMtPar, Bits().s("0").f(0xC0000BAD, 32).s("1").f(0x1F, 8).s("0").s("1").s("11").s("0").f(kUpTfi, 5)),
       {{mac, RAL_PEER_ACCESS_REJECT_REQ}}},
      {"access reject for others only", 4, msg(kMtPar, Bits().s("0").f(0xC0000BAD, 32).s("0").s("0")), {}},
      {"access reject whose structs run past the message",
       4,
       cat({0x84}, std::vector<std::uint8_t>(21, 0xFF)),
       {},
       0xD2040E21},
      {"PSI13", 0, msg(kMtPsi13, Bits()), {{rr, RLM_DW_FORWARD_PSI_IND}}},
      {"PRACH parameters", 0, msg(kMtPrach, Bits()), {{rr, RLM_DW_FORWARD_PRACH_IND}}},
      {"PDCH release", 0, msg(kMtPdchRel, Bits()), {{mac, RAL_PEER_PDCH_RELEASE_REQ}}},
      {"uplink ack/nack for the uplink TFI",
       4,
       msg(kMtPuan, Bits().s("00").f(kUpTfi, 5).s("0").f(0, 2).s("0")),
       {},
       0,
       1},
      {"uplink ack/nack for another TFI", 4, msg(kMtPuan, Bits().s("00").f(kUpTfi + 1, 5)), {}},
      {"uplink ack/nack with '01' after PAGE_MODE", 4, msg(kMtPuan, Bits().s("01").f(kUpTfi, 5)), {}, 0xD2040D00},
      {"an unknown message type", 0, msg(11, Bits()), {}, 0xD2011E00},
      {"paging: an IMSI of another, then our TMSI",
       0,
       msg(kMtPpage,
           Bits()
               .s("0")  // no persistence levels
               .s("0")  // no NLN
               .s("1")
               .s("1")
               .s("1")
               .f(8, 4)
               .f(0x29, 8)
               .f(0x26, 8)
               .f(0x24, 8)
               .f(0x03, 8)
               .f(0x00, 8)
               .f(0x00, 8)
               .f(0x10, 8)
               .f(0xF3, 8)
               .f(2, 2)
               .s("0")  // channel needed, no eMLPP
               .s("1")
               .s("1")
               .s("0")
               .f(0x12345678, 32)
               .f(1, 2)
               .s("0")
               .s("0"),
           23),
       {{rr, RLM_DW_CIRCUIT_PAGING_IND}}},
      {"paging for a TBF by the new P-TMSI",
       0,
       msg(kMtPpage, Bits().s("0").s("0").s("1").s("0").s("0").f(0xC0000001, 32).s("0")),
       {{rr, RLM_DW_OLD_TLLI_INVALID_IND}, {gmm, RR_PCCCH_PACKET_PAGING_IND}}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new handset for each case: the TLLIs, the kept request references and the notice about the
    // old TLLI are state that would carry over into the next case.
    rld_rig::Rig rig;
    // Configuring the old TLLI first and the new one next leaves both valid, which the case
    // addressed by the old TLLI needs. It also explains the extra RLM_DW_OLD_TLLI_INVALID_IND in
    // the cases that use the new TLLI or the new P-TMSI.
    rig.configure(kOldTlli);
    rig.configure(kTlli, 0xC0000001, 0x00, 0x12345678, imsi);
    rig.filter(c.filter, kDwTfi, kUpTfi, 0x4242, kFn, kRa);
    if (c.report != 0) rig.expect_report(c.report);
    std::vector<std::uint8_t> m = c.msg;
    // Brings each message to the 22 octets that follow the MAC header in a 23-octet block; a
    // longer vector is cut. The longest content, the page with two records, takes 123 bits, so a
    // cut removes padding and no field.
    m.resize(22, 0x2B);
    rig.rx({rld_rig::ctrl_block(m, 0, 0, 200, 625 * 2)});
    std::vector<Out> got;
    // Reads the queues in a fixed order, which the expected lists follow.
    for (std::uint8_t to : {mac, rr, gmm})
      for (std::uint16_t op : rig.take_all(to)) got.push_back({to, op});
    // Has to stop the test on a mismatch, since the loop below indexes both lists with one
    // counter. It also ends the remaining cases.
    ASSERT_EQ(got.size(), c.out.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].to, c.out[i].to);
      EXPECT_EQ(got[i].op, c.out[i].op) << std::hex << got[i].op;
    }
    // Checked in each case, so a message that wrongly reaches the RLC uplink is noticed even where
    // out is as expected.
    EXPECT_EQ(rig.puans().messages, c.puans);
  }
}

// What the accepted messages carry: the message octets, the block's frame and timeslot, the page.
TEST(RldFilter, OutputsCarryTheMessageAndTheBlock) {
  rld_rig::Rig rig;
  rig.configure(kTlli, 0xC0000001, 0x00, 0x12345678);
  rig.filter(3, kDwTfi);
  // The 16 bits after the address lie beyond what the filter needs, so finding 0x5A5A in the
  // output shows that the message is passed on whole.
  const std::vector<std::uint8_t> pda = msg(kMtPda, Bits().s("0").add(GlobalTfi(true, kDwTfi)).f(0x5A5A, 16));
  rig.rx({rld_rig::ctrl_block(pda, 0, 0, 300, 625 * 1)});
  const auto a = rld_rig::as<t_mac_RalPeerDwAssignReq>(rig.take(rld_rig::kMac, RAL_PEER_DW_ASSIGN_REQ));
  EXPECT_EQ(a.v_FrameNumber, 300);
  EXPECT_EQ(std::vector<std::uint8_t>(a.a_PacketDownlinkAssignment, a.a_PacketDownlinkAssignment + 22), pda);
  // The primitive's field has room for a message of two 21-octet segments, 42 octets. A single
  // block fills 22 of them and the remaining 20 must be zero, not leftovers of an earlier message.
  EXPECT_EQ(std::vector<std::uint8_t>(a.a_PacketDownlinkAssignment + 22, a.a_PacketDownlinkAssignment + 42),
            std::vector<std::uint8_t>(20, 0));
  // All ones stands for a block that was not polled. A polled one has the answer's frame in the
  // upper 16 bits and its quarter-bit position in the lower 16, as the segment test below reads
  // it.
  EXPECT_EQ(a.v_PollingExecTime, 0xFFFFFFFFu);
  // The position within the frame is 625 quarter bits a timeslot, so 625 * 6 must come out as
  // timeslot 6.
  rig.rx({rld_rig::ctrl_block(msg(kMtPdchRel, Bits()), 0, 0, 300, 625 * 6)});
  EXPECT_EQ(
      rld_rig::as<t_mac_RalPeerPdchReleaseReq>(rig.take(rld_rig::kMac, RAL_PEER_PDCH_RELEASE_REQ)).v_TimeslotNumber, 6);
  // A page with NLN 2 for an RR connection by TMSI.
  rig.rx({rld_rig::ctrl_block(msg(
      kMtPpage, Bits().s("0").s("1").f(2, 2).s("1").s("1").s("0").f(0x12345678, 32).f(3, 2).s("1").f(5, 3).s("0")))});
  const auto p = rld_rig::as<t_rld_RlmDwCircuitPagingInd>(rig.take(rld_rig::kRr, RLM_DW_CIRCUIT_PAGING_IND));
  EXPECT_EQ(p.v_Nln, 2);
  EXPECT_EQ(p.v_ChannelNeeded, 3);
  // 4 is the identity type of a TMSI; the TBF page by P-TMSI further down gives the same value.
  EXPECT_EQ(p.v_IdentityInPaging, 4);
}

TEST(RldFilter, TellsRrOnceThatTheOldTlliIsGone) {
  rld_rig::Rig rig;
  rig.configure(kOldTlli);
  // The second configuration turns kOldTlli into the old TLLI, still accepted until the network
  // first uses the new one.
  rig.configure(kTlli);
  rig.filter(0);
  // The same message twice: the first use of the new TLLI drops the old one and tells RR, the
  // second finds nothing left to drop. Both still reach the MAC.
  for (int i = 0; i < 2; ++i) rig.rx({rld_rig::ctrl_block(msg(kMtPda, Bits().s("0").add(Tlli(kTlli))))});
  EXPECT_EQ(rig.take_all(rld_rig::kRr), (std::vector<std::uint16_t>{RLM_DW_OLD_TLLI_INVALID_IND}));
  EXPECT_EQ(rig.take_all(rld_rig::kMac), (std::vector<std::uint16_t>{RAL_PEER_DW_ASSIGN_REQ, RAL_PEER_DW_ASSIGN_REQ}));
  // The old TLLI is no longer the handset's.
  rig.rx({rld_rig::ctrl_block(msg(kMtPda, Bits().s("0").add(Tlli(kOldTlli))))});
  EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
}

TEST(RldFilter, KeepsTheLastThreeRequestReferences) {
  rld_rig::Rig rig;
  rig.configure(kTlli);
  // Each call with filter type 1 adds a reference, so the fourth pushes out the first. Steps of 51
  // frames keep T3 at 10 while T2 runs 12, 11, 10, 9, and T1' turns from 0 to 1 at 1336; a
  // comparison by RA and T3 alone would take these four for one.
  for (std::uint32_t fn : {kFn, kFn + 51, kFn + 102, kFn + 153})
    rig.filter(1, 0xFF, 0xFF, 0, static_cast<std::uint16_t>(fn), kRa);
  // kFn is the reference pushed out and must be refused; the second and the fourth are still kept.
  // Three messages therefore give two assignments.
  for (std::uint32_t fn : {kFn, kFn + 51, kFn + 153})
    rig.rx({rld_rig::ctrl_block(msg(kMtPua, Bits().s("0").s("111").add(RequestReference(kRa, fn))))});
  EXPECT_EQ(rig.take_all(rld_rig::kMac), (std::vector<std::uint16_t>{RAL_PEER_UP_ASSIGN_REQ, RAL_PEER_UP_ASSIGN_REQ}));
}

// ---- Segments ---------------------------------------------------------------------------------------------------
// A 42-octet downlink assignment in two segments of 21 octets.
std::vector<std::uint8_t> Pda42() {
  // The type, PAGE_MODE, '0' and the TLLI form take 43 bits, so the counting octets behind them
  // are not octet-aligned. As their values rise, a swapped, repeated or shifted half shows up when
  // the rebuilt message is compared.
  Bits b;
  b.f(kMtPda, 6).f(0, 2).s("0").add(Tlli(kTlli));
  for (int i = 0; i < 40; ++i) b.f(static_cast<std::uint32_t>(i), 8);
  return b.octets(42);
}
std::vector<std::uint8_t> Half(const std::vector<std::uint8_t>& m, int h) {
  // h 0 takes octets 0 to 20 and h 1 octets 21 to 41, so m must have at least 42. A segment has 21
  // octets, one fewer than a whole message, because the octet with RBSN, RTI and FS takes a place
  // in the block.
  return std::vector<std::uint8_t>(m.begin() + 21 * h, m.begin() + 21 * (h + 1));
}

TEST(RldSegments, RebuildsTheMessageInOrderAndAcknowledgesBoth) {
  rld_rig::Rig rig;
  rig.configure(kTlli);
  rig.filter(3, kDwTfi);
  rig.establish(kDwTfi, 0);
  const std::vector<std::uint8_t> m = Pda42();
  // RBSN 1 with FS 1 and RTI 3. It has to be kept without any output until RBSN 0 with the same
  // RTI arrives.
  rig.rx({rld_rig::ctrl_segment(Half(m, 1), 1, 3, 1)});  // the second first
  EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
  rig.rx({rld_rig::ctrl_segment(Half(m, 0), 0, 3, 0, -1, 1, 1, 0, 400)});  // polled
  const auto a = rld_rig::as<t_mac_RalPeerDwAssignReq>(rig.take(rld_rig::kMac, RAL_PEER_DW_ASSIGN_REQ));
  EXPECT_EQ(std::vector<std::uint8_t>(a.a_PacketDownlinkAssignment, a.a_PacketDownlinkAssignment + 42), m);
  // Polled in frame 400, answered 13 frames later on timeslot 0: 413 above, 0 below. The MAC gets
  // the time from the block that completed the message, here the first segment.
  EXPECT_EQ(a.v_PollingExecTime, (413u << 16) | 0u);
  const std::vector<Queued> q = rig.queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].queue, L1_PQ_DL_CTRL_ACK);
  EXPECT_EQ(q[0].frame, 413);
  // 3 says that both segments are in. A block that leaves the second one open would not give this
  // value.
  EXPECT_EQ(one(dissect_ul({q[0].data})[0], "CTRL_ACK"), 3u);
}

struct SegmentCase {
  const char* name;
  // Chooses packet transfer or packet idle, on which the number of kept segments depends.
  bool transfer;
  std::uint32_t wait_ticks;  // between the two segments of RTI 1
  bool others;               // first segments of RTI 2 and 3 between them
  bool rebuilt;
};

TEST(RldSegments, KeepsSegmentsWhileT3200RunsAndAsManyAsTheStateAllows) {
  // Three segments are kept at most here, for RTI 1, 2 and 3. With room for two, the arrival of
  // RTI 3 pushes out RTI 1, whose second half then finds no partner; with room for eight, RTI 1 is
  // still there.
  const SegmentCase cases[] = {
      {"in time (T3200 four BS_CV_MAX block periods, 80 ticks)", false, 60, false, true},
      {"after T3200", false, 100, false, false},
      {"two other RTIs in packet idle: eight kept", false, 0, true, true},
      {"two other RTIs in transfer: two kept, the oldest pushed out", true, 0, true, false},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    rld_rig::Rig rig;
    // The last argument is BS_CV_MAX: 4 * 10 = 40 block periods, 80 ticks. The waits of 60 and 100
    // ticks lie on either side of that.
    rig.configure(kTlli, 0xC0000001, 0, 0x12345678, {}, 1, 0, 10);
    rig.filter(3, kDwTfi);
    if (c.transfer) rig.establish(kDwTfi, 0);
    const std::vector<std::uint8_t> m = Pda42();
    rig.rx({rld_rig::ctrl_segment(Half(m, 0), 0, 1, 0)});
    if (c.others)
      for (std::uint8_t rti : {2, 3}) rig.rx({rld_rig::ctrl_segment(Half(m, 0), 0, rti, 0)});
    rig.run_ticks(c.wait_ticks);
    // Same RTI as the first half and FS 1, so the message is complete if that half is still kept.
    rig.rx({rld_rig::ctrl_segment(Half(m, 1), 1, 1, 1)});
    // Counts the primitives: a half that lost its partner must yield nothing, not an assignment
    // with a gap.
    EXPECT_EQ(rig.take_all(rld_rig::kMac).size(), c.rebuilt ? 1u : 0u);
  }
}

TEST(RldSegments, ReportsASecondSegmentThatIsNotTheLast) {
  rld_rig::Rig rig;
  // A message has two segments at most, so RBSN 1 with FS 0 contradicts itself. The report must be
  // announced before the block goes in.
  rig.expect_report(0xD2012500);
  rig.rx({rld_rig::ctrl_segment(Half(Pda42(), 1), 1, 1, 0)});
}

// Without a DRX period (or BS_CV_MAX) T3200 cannot run: reported, the segment kept without it.
TEST(RldSegments, KeepsASegmentWithoutT3200WhenItsDurationIsUnknown) {
  struct Case {
    std::uint8_t drx_mode, bs_cv_max;
    std::uint32_t report;
  };
  // Each case takes away one of the two inputs of the duration, and each has a report code of its
  // own.
  for (const Case c : {Case{0, 10, 0xD2012301}, Case{1, 0, 0xD2012300}}) {
    SCOPED_TRACE(testing::Message() << "DRX mode " << int(c.drx_mode));
    rld_rig::Rig rig;
    rig.configure(kTlli, 0xC0000001, 0, 0x12345678, {}, c.drx_mode, 0, c.bs_cv_max);
    rig.filter(0);
    rig.expect_report(c.report);
    const std::vector<std::uint8_t> m = Pda42();
    rig.rx({rld_rig::ctrl_segment(Half(m, 0), 0, 6, 0)});
    // 25 times the 80 ticks T3200 lasts in the test above, so a timer started with some default of
    // that size would have dropped the segment.
    rig.run_ticks(2000);
    rig.rx({rld_rig::ctrl_segment(Half(m, 1), 1, 6, 1)});
    // Taking the assignment is the check itself: it exists only if the first half outlived the
    // wait.
    rig.take(rld_rig::kMac, RAL_PEER_DW_ASSIGN_REQ);
  }
}

// ---- Packet Control Acknowledgement -----------------------------------------------------------------------------
struct PcaCase {
  const char* name;
  // The upper nibble picks access bursts (1) or an RLC/MAC block (0), the lower one the 11-bit (1)
  // or the 8-bit (0) burst.
  std::uint8_t ctrl_ack;  // RR's CONTROL_ACK_TYPE / ACCESS_BURST_TYPE nibbles
  std::uint8_t filter;
  // The length matters too: six octets mark the block form, and the test derives the expected type
  // of the queued request from it.
  std::vector<std::uint8_t> expected_first;  // the block's first octets, or the access burst
  const char* tshark_type;
};

TEST(RldPca, TakesTheFormTheCellAndTheMessageAsk) {
  // In the block, 0x40 is the MAC header, then come type 000001, the TLLI 0xC00FFEE0 and CTRL_ACK
  // 11. The TLLI starts two bits before an octet boundary, hence 07 00 3F FB 83. The bursts end in
  // the same two bits: 0x7F is 011111 11, and the first 11 bits of FC E0 are 111111001 11. The
  // last case shows that without a TBF address the cell's choice of a block is overruled.
  const PcaCase cases[] = {
      {"RLC/MAC block", 0x00, 3, {0x40, 0x07, 0x00, 0x3F, 0xFB, 0x83}, "PACKET_CONTROL_ACKNOWLEDGEMENT (1)"},
      {"8-bit access burst", 0x10, 3, {0x7F}, "Message Type (6 bit): PACKET_CONTROL_ACKNOWLEDGEMENT"},
      {"11-bit access burst", 0x11, 3, {0xFC, 0xE0}, "Message Type (9 bit): PACKET_CONTROL_ACKNOWLEDGEMENT"},
      {"no TBF address: access bursts", 0x00, 0, {0x7F}, "Message Type (6 bit): PACKET_CONTROL_ACKNOWLEDGEMENT"},
  };
  std::vector<std::vector<std::uint8_t>> sent;
  for (const PcaCase& c : cases) {
    SCOPED_TRACE(c.name);
    rld_rig::Rig rig;
    rig.configure(kTlli, 0xC0000001, c.ctrl_ack);
    rig.filter(c.filter, kDwTfi);
    // The TLLI in the acknowledgement is the one the RLC uplink sets here, not the one from the
    // configuration; the last check of the test reads it back.
    rig.from_rlu(RLL_UPDATE_TX_TLLI_REQ, rld_rig::bytes_of(t_rld_RllUpdateTxTlliReq{0xC00FFEE0}));
    // A polled measurement order by TLLI (no TFI in the header: acknowledged once accepted).
    rig.rx({rld_rig::ctrl_block(msg(kMtPmo, Bits().add(Tlli(kTlli))), 1, 2, 500, 625 * 4)});
    rig.take(rld_rig::kRr, RLM_DW_MEASUREMENT_ORDER_IND);
    const std::vector<Queued> q = rig.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].queue, L1_PQ_DL_CTRL_ACK);
    // RRBP counts from the polled block's frame: 0 asks for 13 frames on, 1 for 17 or 18, 2 for 21
    // or 22, 3 for 26. The tests here show 100 to 113, 200 to 218, 500 to 522 and 1000 to 1026.
    EXPECT_EQ(q[0].frame, 522);  // 500 + 21 is no block's first frame (mod 13 = 1)
    // The answer goes out on the timeslot that carried the poll.
    EXPECT_EQ(q[0].qb, 625 * 4);
    EXPECT_EQ(q[0].type, c.expected_first.size() == 6 ? 0 : 1);
    EXPECT_EQ(
        std::vector<std::uint8_t>(q[0].data.begin(), q[0].data.begin() + static_cast<long>(c.expected_first.size())),
        c.expected_first);
    // Kept in the order of the cases, since the dissected texts are matched to them by index after
    // the loop.
    sent.push_back(q[0].data);
  }
  const std::vector<std::string> t = dissect_ul(sent);
  // The number of cases written out; it has to change with the table.
  ASSERT_EQ(t.size(), 4u);
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_NE(t[i].find(cases[i].tshark_type), std::string::npos) << t[i];
    EXPECT_EQ(one(t[i], "CTRL_ACK"), 3u);
  }
  EXPECT_EQ(one(t[0], "TLLI"), 0xC00FFEE0u);
}

TEST(RldPca, HoldsPolledTbfReleasesUntilTheirAcknowledgementIsSent) {
  rld_rig::Rig rig;
  open_tbf(rig, 0);
  // Both blocks carry these same octets, so the frames alone tell the two answers apart.
  const std::vector<std::uint8_t> rel = msg(kMtPtbfr, Bits().add(GlobalTfi(true, kDwTfi)).s("0").s("1").f(0, 4));
  rig.rx({rld_rig::ctrl_block(rel, 1, 0, 100)});
  rig.rx({rld_rig::ctrl_block(rel, 1, 0, 104)});
  EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
  const std::vector<Queued> q = rig.queued();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].frame, 113);
  EXPECT_EQ(q[1].frame, 117);
  // The second answer is confirmed first. One release must come out and the other stay held, so
  // each is tied to its own acknowledgement and not to the order of arrival.
  rig.answer(q[1], true);
  const auto r = rld_rig::as<t_mac_RalPeerTbfReleaseReq>(rig.take(rld_rig::kMac, RAL_PEER_TBF_RELEASE_REQ));
  EXPECT_EQ(std::vector<std::uint8_t>(r.a_PacketTbfRelease, r.a_PacketTbfRelease + 22), rel);
  rig.answer(q[0], false);  // not sent: the release is dropped with it
  EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
}

// The TFI of the block's header decides when the PCA goes: ours at once, another's only when the
// message's own address is ours.
TEST(RldPca, AnotherHandsetsHeaderTfiIsAcknowledgedOnlyForOurMessage) {
  struct Case {
    const char* name;
    int header_tfi;
    std::uint8_t msg_tfi;
    bool pca, forwarded;
  };
  // The third case is the one that needs the message to be read first: the header alone would
  // refuse the poll, the address inside earns it.
  const Case cases[] = {
      {"header ours, message ours", kDwTfi, kDwTfi, true, true},
      {"header ours, message another's", kDwTfi, 7, true, false},
      {"header another's, message ours", 7, kDwTfi, true, true},
      {"header another's, message another's", 7, 7, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rld_rig::Rig rig;
    open_tbf(rig, 0);
    // 20 octets, since this header carries two optional octets, the segment octet and the TFI
    // octet: 1 + 2 + 20 = 23.
    std::vector<std::uint8_t> m = msg(kMtPtbfr, Bits().add(GlobalTfi(true, c.msg_tfi)), 20);
    // RBSN 0 with FS 1 is a message complete in one segment, so no second half is awaited.
    rig.rx({rld_rig::ctrl_segment(m, 0, 0, 1, c.header_tfi, 1, 1, 0, 100)});
    const std::vector<Queued> q = rig.queued();
    EXPECT_EQ(q.size(), c.pca ? 1u : 0u);
    if (!q.empty()) {
      EXPECT_EQ(one(dissect_ul({q[0].data})[0], "CTRL_ACK"), 2u);  // a single-block message of payload type 10
      // A polled release is held until its acknowledgement is confirmed; without this answer the
      // count below would be 0 for our own message too.
      rig.answer(q[0], true);
    }
    EXPECT_EQ(rig.take_all(rld_rig::kMac).size(), c.forwarded ? 1u : 0u);
  }
}

// A final uplink ack/nack is always answered, on the uplink queue, and completes the uplink once
// layer 1 has sent the answer, or refused it (the TBF does not wait for an answer that never goes).
TEST(RldPca, AnswersTheFinalUplinkAckNackAndCompletesTheUplink) {
  for (const bool sent : {true, false}) {
    SCOPED_TRACE(sent ? "sent" : "refused by layer 1");
    rld_rig::Rig rig;
    rig.configure(kTlli);
    // 0xFF in place of the downlink TFI: the handset has an uplink TBF alone.
    rig.filter(4, 0xFF, kUpTfi);
    // PAGE_MODE, 00, UPLINK_TFI, '0' (GPRS), CHANNEL_CODING_COMMAND, FINAL_ACK_INDICATION 1 (octet 2, 0x20).
    const std::vector<std::uint8_t> puan = msg(kMtPuan, Bits().s("00").f(kUpTfi, 5).s("0").f(1, 2).s("1"));
    // Checks the vector before it is used. The final bit is bit 19 of the message, 8 + 2 + 5 + 1 +
    // 2 bits in front of it, which is 0x20 in octet 2.
    ASSERT_EQ(puan[2] & 0x20, 0x20);
    // The poll flag is 0, yet RRBP 1 still sets the answer's time: 200 + 17 or 18.
    rig.rx({rld_rig::ctrl_block(puan, 0, 1, 200)});  // not polled
    rld_rig::Puan p = rig.puans();
    EXPECT_EQ(p.messages, 1u);
    // The ack/nack is handed over at once, its completion only after layer 1 has answered.
    EXPECT_EQ(p.completions, 0u);
    const std::vector<Queued> q = rig.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].queue, L1_PQ_UL_CTRL_ACK);
    EXPECT_EQ(q[0].priority, 1);
    EXPECT_EQ(q[0].frame, 218);  // 217 is no block's first frame
    rig.answer(q[0], sent);
    // The counts start again with each call, so messages is 0 here and the completion is the new
    // event.
    p = rig.puans();
    EXPECT_EQ(p.messages, 0u);
    EXPECT_EQ(p.completions, 1u);
  }
}

// A polled cell change order in packet idle (on the PCCCH): the MAC has layer 1 send the PCA,
// and RR hears of the order only once it was sent.
TEST(RldPca, HoldsACellChangeOrderUntilItsAcknowledgementIsSent) {
  for (bool sent : {true, false}) {
    SCOPED_TRACE(sent ? "sent" : "not sent");
    rld_rig::Rig rig;
    rig.configure(kTlli);
    rig.filter(0);
    const std::vector<std::uint8_t> pcco = msg(kMtPcco, Bits().add(Tlli(kTlli)).s("0").f(0x12, 8));
    Block b = rld_rig::ctrl_block(pcco, 1, 0, 300, 625 * 5);
    // Delivered as a PCCCH block, not as one of a TBF's PDCH. In packet idle the MAC has to start
    // the transmission, which is why a start and an end request frame the answer.
    rig.rx_pccch(b);
    const auto start = rld_rig::as<t_mac_RalDwStartCtrlAckReq>(rig.take(rld_rig::kMac, RAL_DW_START_CTRL_ACK_REQ));
    // Frame 300 + 13 in the upper half, 625 * 5 = 3125 in the lower.
    EXPECT_EQ(start.v_PollingExecTime, (313u << 16) | (625u * 5));
    EXPECT_TRUE(rig.take_all(rld_rig::kRr).empty());
    const std::vector<Queued> q = rig.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].type, 1);  // a polled cell change order is answered by access bursts
    rig.answer(q[0], sent);
    // Status 0 is sent, 2 not sent. The MAC is told in both cases, so that what it started for the
    // answer also ends.
    EXPECT_EQ(rld_rig::as<t_mac_RalDwEndCtrlAckReq>(rig.take(rld_rig::kMac, RAL_DW_END_CTRL_ACK_REQ)).v_CtrlAckStatus,
              sent ? 0 : 2);
    if (sent) {
      const auto c = rld_rig::as<t_rld_RlmDwCellChangeInd>(rig.take(rld_rig::kRr, RLM_DW_CELL_CHANGE_IND));
      EXPECT_EQ(std::vector<std::uint8_t>(c.a_PacketCellChangeOrder, c.a_PacketCellChangeOrder + 22), pcco);
    }
    // When sent, the order was taken above and no second one may follow; when not sent, RR must
    // not hear of it at all.
    EXPECT_TRUE(rig.take_all(rld_rig::kRr).empty());
  }
}

// A PACKET POLLING REQUEST asks for the PCA's form (TYPE_OF_ACK); the MAC hears of it too.
TEST(RldPca, AnswersAPollingRequestInTheFormItAsks) {
  for (std::uint8_t type_of_ack : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "TYPE_OF_ACK " << int(type_of_ack));
    rld_rig::Rig rig;
    open_tbf(rig, 0);
    rig.rx({rld_rig::ctrl_block(msg(4, Bits().add(Tlli(kTlli)).f(type_of_ack, 1)), 1, 3, 1000)});
    rig.take(rld_rig::kMac, RAL_PEER_POLLING_REQUEST_REQ);
    const std::vector<Queued> q = rig.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].frame, 1026);
    // The two codes run opposite ways: TYPE_OF_ACK 1 asks for the RLC/MAC block, which is queued
    // as type 0, and 0 asks for access bursts, type 1.
    EXPECT_EQ(q[0].type, type_of_ack == 1 ? 0 : 1);
    EXPECT_EQ(one(dissect_ul({q[0].data})[0], "CTRL_ACK"), 3u);
  }
}

// A page for a TBF is looked at only outside full PCCCH reading and while the MAC allows it.
TEST(RldFilter, ExaminesTbfPagesOnlyWhenTheMacAllows) {
  struct Case {
    std::uint8_t full_pccch, paging;
    bool paged;
  };
  // The first case is the one that pages; each of the others changes a single setting, so either
  // of them alone must suppress the page.
  for (const Case c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 1, false}}) {
    SCOPED_TRACE(testing::Message() << "full PCCCH " << int(c.full_pccch) << ", MAC paging " << int(c.paging));
    rld_rig::Rig rig;
    rig.configure(kTlli, 0xC0000001);
    rig.filter(0, 0xFF, 0xFF, 0, 0, 0, c.paging);
    Block b = rld_rig::ctrl_block(msg(kMtPpage, Bits().s("0").s("0").s("1").s("0").s("0").f(0xC0000001, 32).s("0")));
    b.full_pccch = c.full_pccch;
    rig.rx_pccch(b);
    if (c.paged) {
      const auto p = rld_rig::as<t_rld_PccchPacketPagingInd>(rig.take(rld_rig::kGmm, RR_PCCCH_PACKET_PAGING_IND));
      EXPECT_EQ(p.v_IdentityType, 4);
    }
    // After the take above this means no second indication; in the refused cases it means none at
    // all.
    EXPECT_TRUE(rig.take_all(rld_rig::kGmm).empty());
  }
}

// ---- Test mode B ------------------------------------------------------------------------------------------------
TEST(RldTestMode, LoopsBlocksBackOnTheMappedUplinkTimeslots) {
  rld_rig::Rig rig;
  open_tbf(rig, 1);
  rig.from_mac(RAL_DW_TEST_MODE_IND, rld_rig::bytes_of(t_mac_RalDwTestModeInd{3, 0x30, 2, 2}));
  // The expectations below hold in test mode alone, so the test stops here if the handset did not
  // enter it.
  ASSERT_TRUE(rig.in_test_mode());
  std::vector<Queued> q = rig.queued();
  ASSERT_EQ(q.size(), 1u);
  // Entering test mode clears the PDCH requests first; taking this entry here keeps it out of the
  // count of looped blocks.
  EXPECT_EQ(q[0].op, MP_pack_clr_PDCH_req);
  // Created before the first block arrives, so that no looped block is missed.
  appl_trace::Traces looped(PROCESS_RLU);  // each looped block's BSN, as the uplink traces its blocks
  // A block on timeslot 2, then one on timeslot 3.
  rig.rx({rld_rig::data_block(kDwTfi, 7, seq(1, 20), 1, 0, 0, 0, 1, 0, 625 * 2),
          rld_rig::data_block(kDwTfi, 8, seq(101, 30), 1, 0, 0, 0, 1, 0, 625 * 3)});
  q = rig.queued();
  ASSERT_EQ(q.size(), 3u);
  // Two blocks give three transmissions: the one from timeslot 2 goes out on 2, the one from
  // timeslot 3 on both 3 and 4.
  const std::uint16_t slots[] = {2, 3, 4};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(q[i].queue, L1_PQ_TBF_DATA);
    EXPECT_EQ(q[i].op, MP_pack_tx_PDCH_req);
    EXPECT_EQ(q[i].qb, 625 * slots[i]);
    EXPECT_EQ(q[i].frame, 0xFFFF);
    const std::vector<std::uint8_t>& r = q[i].data;  // BlockCpt, CodingScheme, MacHeader, RlcData ...
    // BlockCpt holds the BSN in 16 bits, low octet first.
    EXPECT_EQ(r[0] | (r[1] << 8), i == 0 ? 7 : 8);
    EXPECT_EQ(r[2], 1);
    EXPECT_EQ(r[3], 0x3C);
    // Past the 4 octets of the record's head: 2 octets of RLC header and 30 of data. The 20-octet
    // payload is followed by 10 zeros, while the 30-octet one fills the field, so the zeros also
    // show that nothing of another block is left behind.
    const std::vector<std::uint8_t> rlc(r.begin() + 4, r.begin() + 4 + 32);
    EXPECT_EQ(rlc, cat(i == 0 ? std::vector<std::uint8_t>{static_cast<std::uint8_t>(kDwTfi << 1), 7 << 1 | 1}
                              : std::vector<std::uint8_t>{static_cast<std::uint8_t>(kDwTfi << 1), 8 << 1 | 1},
                       i == 0 ? cat(seq(1, 20), std::vector<std::uint8_t>(10, 0)) : seq(101, 30)));
  }
  // A control block on timeslot 3 repeats the block looped last.
  rig.rx({rld_rig::ctrl_block(msg(37, Bits().s("0")), 0, 0, 0, 625 * 3)});
  q = rig.queued();
  // Again timeslots 3 and 4, as for the data block that came on timeslot 3.
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].data[0], 8);
  EXPECT_EQ(q[1].qb, 625 * 4);
  // The block with FBI ends the test TBF.
  rig.rx({rld_rig::data_block(kDwTfi, 9, seq(1, 20), 1, 1, 0, 0, 0, 0, 625 * 2)});
  // Two release requests in this order, told apart by their first octet: 3, then 0.
  EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 3);
  EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 0);
  q = rig.queued();
  // Just the clearing of the PDCH: block 9, which carries the FBI, is not looped back.
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].op, MP_pack_clr_PDCH_req);
  // Looped data goes back to the network and must not reach LLC as well.
  EXPECT_TRUE(rig.pdus().empty());
  // The handset stays out of packet idle until the MAC confirms the release.
  rig.from_mac(RAL_DW_TBF_RELEASE_CNF);
  EXPECT_TRUE(rig.in_idle());
  // Blocks 7 and 8 looped, then 8 again for the control block: one trace a record sent.
  std::vector<std::uint8_t> bsns;
  for (const tracecodec::Record& r : looped.records()) {
    EXPECT_EQ(r.code, RLU_TRACE_BSN);
    // The size check guards the read of octet 0; a record of another size leaves the list short,
    // and the comparison below fails.
    if (r.data.size() == 1) bsns.push_back(r.data[0]);
  }
  // Block 8 went out on two timeslots each time but is traced once each time: five transmissions,
  // three traces.
  EXPECT_EQ(bsns, (std::vector<std::uint8_t>{7, 8, 8}));
}

}  // namespace
