// Packet assignments outside the PACCH: the GSM 04.08 IMMEDIATE ASSIGNMENT of a TBF on the CCCH
// (checked by tshark's gsm_a_ccch) and the PDCH ASSIGNMENT COMMAND on the dedicated channel
// (which tshark's gsm_a_dtap names but does not take apart), decoded by the MAC.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "mac_vectors.h"
#include "maccodec.h"
#include "tshark.h"

using mac_vectors::Bits;
using mac_vectors::Cell;
using mac_vectors::Dissect;
using mac_vectors::Field;
using mac_vectors::Reports;

namespace {

// Dedicated mode or TBF (high half of octet 3): 0x10 TBF, 0x20 downlink, 0x40 two messages.
constexpr u8 kUplinkTbf = 0x10, kDownlinkTbf = 0x30, kTwoMessages = 0x40;

// Packet channel descriptions (GSM 04.08 10.5.2.25a): channel type 1, timeslot, TSC, then an
// ARFCN or MAIO and HSN.
std::array<u8, 3> NonHopping(u8 tn, u8 tsc, u16 arfcn) {
  // The ten-bit ARFCN is split over two octets beside the TSC, so it has to stay below 1024 or it
  // would run into the bits above it. TS 4, TSC 1, ARFCN 975 (0x3CF) gives 0x0C 0x23 0xCF.
  return {static_cast<u8>(0x08 | tn), static_cast<u8>((tsc << 5) | (arfcn >> 8)), static_cast<u8>(arfcn)};
}
std::array<u8, 3> Hopping(u8 tn, u8 tsc, u8 maio, u8 hsn) {
  // Bit 0x10 marks the channel as hopping. MAIO has six bits, the upper four here and the lower
  // two at the top of the next octet, above the six bits of HSN. TS 5, TSC 3, MAIO 1, HSN 7 gives
  // 0x0D 0x70 0x47.
  return {static_cast<u8>(0x08 | tn), static_cast<u8>((tsc << 5) | 0x10 | (maio >> 2)),
          static_cast<u8>(((maio & 3) << 6) | hsn)};
}

// The IMMEDIATE ASSIGNMENT up to its rest octets, as RR holds it: L2 pseudo length, protocol
// discriminator, message type, page mode and dedicated-or-TBF, packet channel description,
// request reference, timing advance, mobile allocation.
Bits IaHead(u8 mode, const std::array<u8, 3>& pcd, u8 ta, const std::vector<u8>& ma) {
  std::vector<u8> o = {0, 0x06, 0x3F, mode, pcd[0], pcd[1], pcd[2], 0x7A, 0x00, 0x00, ta, static_cast<u8>(ma.size())};
  o.insert(o.end(), ma.begin(), ma.end());
  // The pseudo length counts the octets after itself and so is set once the mobile allocation is
  // in place. With no mobile allocation there are 12 octets and the value is (11 << 2) | 1 = 0x2D;
  // one allocation octet makes it 0x31. The rest octets are not counted.
  o[0] = static_cast<u8>(((o.size() - 1) << 2) | 1);
  return Bits().bytes(o, o.size() * 8);
}

// IA rest octets, Packet Downlink Assignment: TLLI, TFI, RLC mode 0, ALPHA 4, GAMMA, POLLING 1,
// TA_VALID 1, optional TIMING_ADVANCE_INDEX, starting time T1' 0 T3 30 T2 2, no P0.
Bits DownlinkIa(u8 tfi, u8 gamma, int taIndex) {
  // The head has to come first in the bit string: the rest octets follow straight after it, and
  // their L and H bits are defined against the padding pattern, which depends on the position in
  // the octet.
  Bits b = IaHead(kDownlinkTbf, NonHopping(2, 2, 60), 5, {});
  b.lh(true).lh(true).s("0 1").f(0xC0010203, 32).s("1").f(tfi, 5).s("0").s("1").f(4, 4).f(gamma, 5).s("1 1");
  // A negative index stands for an absent field, coded as a single 0 bit.
  if (taIndex >= 0) {
    b.s("1").f(static_cast<u32>(taIndex), 4);
  } else {
    b.s("0");
  }
  // The starting time is 51 * ((T3 - T2) mod 26) + T3 + 1326 * T1'. Here (30 - 2) mod 26 = 2, so
  // the frame is 51 * 2 + 30 = 132.
  return b.s("1").f(0, 5).f(30, 6).f(2, 5).s("0");
}

TEST(MacAssignDecode, ImmediateAssignmentDownlink) {
  // Without tshark the test returns here and counts as passed, so such a run says nothing about
  // the decoder.
  if (!tshark::present()) return;
  const auto m = DownlinkIa(7, 11, 2).octets(23);
  const std::string t = Dissect(m, "gsm_a_ccch");
  EXPECT_EQ(Field(t, "TFI_Assignment"), 7u);
  EXPECT_NE(t.find("[TBF_Starting_Time: 132]"), std::string::npos) << t;
  Cell cell;
  t_mac_ImmediateAssignment ia;
  // The decoder fills in what a message carries and leaves other fields as they were, so the
  // record must be preset before the first message. 0xFF then marks what was not given.
  std::memset(&ia, 0xFF, sizeof ia);
  ASSERT_EQ(mac08_14DecodeCcchImmediateAssignment(m.data(), m.size(), &ia, &cell.env), MAC_DEC_OK);
  ASSERT_EQ(ia.v_UpOrDw, MAC_IA_DOWNLINK);
  const t_mac_PacketDownlinkAssignment& d = ia.u_IA.s_DwIA;
  EXPECT_EQ(d.v_Tlli, 0xC0010203u);
  EXPECT_EQ(d.v_DwTfi, 7);
  EXPECT_EQ(d.v_RlcMode, 0);
  EXPECT_EQ(d.v_Alpha, 4);
  // Gammas are indexed by timeslot. The rest octets carry one gamma without a timeslot, so its
  // place comes from the channel description, TS 2.
  EXPECT_EQ(d.a_Gamma[2], 11);
  EXPECT_EQ(ia.v_PollingCcch, 1);
  EXPECT_EQ(d.s_PacketTimingAdvance.v_Value, 5);
  EXPECT_EQ(d.s_PacketTimingAdvance.v_Index, 2);
  EXPECT_EQ(d.s_PacketTimingAdvance.v_TimeslotNumber, 2);
  EXPECT_EQ(d.v_StartingTime, 132);
  // The bitmap has TS 0 in its top bit: TS 2 is 0x80 >> 2 = 0x20.
  EXPECT_EQ(d.v_TimeslotAllocation, 0x20);
  EXPECT_EQ(d.v_ImmDwSingleBlockAssign, 0);
  EXPECT_EQ(d.v_Tsc, 2);
  EXPECT_EQ(d.v_FIType, MAC_FI_CCCH_PCD);
  // The frequencies kept for after RR's synchronisation: one ARFCN.
  t_mac_MobileAllocation ma;
  // For a downlink assignment the decoder stores the frequency information undecoded, with
  // v_FIType telling its form, and this second call resolves it. An uplink assignment has its
  // frequencies resolved in the first call.
  ASSERT_EQ(mac08_30DecodeCcchFreqParamsForDw(d.a_FrequencyInfoAT, &ma, &cell.env), MAC_DEC_OK);
  EXPECT_EQ(ma.v_NbFreq, 1);
  EXPECT_EQ(ma.a_Freq[0], 60);
  EXPECT_EQ(ma.v_FreqBand, MAC_BAND_900);
}

TEST(MacAssignDecode, TwoImmediateAssignmentsTheFirstWins) {
  if (!tshark::present()) return;
  // The first message has no TIMING_ADVANCE_INDEX, the second has one: decoded second, then first.
  const auto first = DownlinkIa(7, 11, -1).octets(23), second = DownlinkIa(9, 20, 3).octets(23);
  EXPECT_EQ(Field(Dissect(first, "gsm_a_ccch"), "TFI_Assignment"), 7u);
  EXPECT_EQ(Field(Dissect(second, "gsm_a_ccch"), "TFI_Assignment"), 9u);
  Cell cell;
  t_mac_ImmediateAssignment ia;
  std::memset(&ia, 0xFF, sizeof ia);
  ASSERT_EQ(mac08_14DecodeCcchImmediateAssignment(second.data(), second.size(), &ia, &cell.env), MAC_DEC_OK);
  // The record is deliberately not reset between the calls. The later call overwrites the fields
  // its message carries, so decoding the first message last makes its TFI 7 and gamma 11 replace 9
  // and 20.
  ASSERT_EQ(mac08_14DecodeCcchImmediateAssignment(first.data(), first.size(), &ia, &cell.env), MAC_DEC_OK);
  EXPECT_EQ(ia.u_IA.s_DwIA.v_DwTfi, 7);
  EXPECT_EQ(ia.u_IA.s_DwIA.a_Gamma[2], 11);
  EXPECT_EQ(ia.u_IA.s_DwIA.s_PacketTimingAdvance.v_Index, 3);  // only the second gave it

  // A pair whose messages assign different directions cannot share the record.
  Bits up = IaHead(kUplinkTbf, NonHopping(2, 2, 60), 5, {});
  // Uplink rest octets in order: H H, uplink, a TBF rather than a single block, TFI 13, no
  // polling, dynamic allocation with USF 6 and granularity 1, no P0, coding scheme 0, TLLI coding
  // 0, no ALPHA, gamma 17. The two zeros added next leave out the timing advance index and the
  // starting time.
  up.lh(true).lh(true).s("0 0").s("1").f(13, 5).s("0").s("0").f(6, 3).s("1").s("0").f(0, 2).s("0").s("0").f(17, 5);
  const auto upMessage = up.s("0").s("0").octets(23);
  Dissect(upMessage, "gsm_a_ccch");
  // The direction left by the pair above would otherwise count as that of an earlier message; a
  // new assignment has to start from a preset record.
  std::memset(&ia, 0xFF, sizeof ia);
  ASSERT_EQ(mac08_14DecodeCcchImmediateAssignment(second.data(), second.size(), &ia, &cell.env), MAC_DEC_OK);
  // The same message decodes on a preset record; it is refused here because the call before it has
  // already made the record a downlink one.
  EXPECT_EQ(mac08_14DecodeCcchImmediateAssignment(upMessage.data(), upMessage.size(), &ia, &cell.env),
            MAC_DEC_NOT_DECODABLE);
}

TEST(MacAssignDecode, ImmediateAssignmentUplink) {
  if (!tshark::present()) return;
  {
    SCOPED_TRACE("dynamic, hopping over the cell allocation");
    // TS 5, TSC 3, MAIO 1, HSN 7; mobile allocation 0x05: cell allocation entries 1 and 3.
    Bits b = IaHead(kUplinkTbf, Hopping(5, 3, 1, 7), 9, {0x05});
    b.lh(true).lh(true).s("0 0").s("1").f(13, 5).s("1").s("0").f(6, 3).s("1").s("0");
    // Coding scheme 2, TLLI coding 1, ALPHA 5, gamma 17, no timing advance index, then a starting
    // time whose T1' of 1 adds 26 * 51 = 1326 frames.
    b.f(2, 2).s("1").s("1").f(5, 4).f(17, 5).s("0").s("1").f(1, 5).f(0, 6).f(0, 5);
    const auto m = b.octets(23);
    const std::string t = Dissect(m, "gsm_a_ccch");
    EXPECT_EQ(Field(t, "USF"), 6u);
    Cell cell;
    t_mac_ImmediateAssignment ia;
    std::memset(&ia, 0xFF, sizeof ia);
    ASSERT_EQ(mac08_14DecodeCcchImmediateAssignment(m.data(), m.size(), &ia, &cell.env), MAC_DEC_OK);
    ASSERT_EQ(ia.v_UpOrDw, MAC_IA_UPLINK);
    const t_mac_PacketUplinkAssignment& u = ia.u_IA.s_UpIA;
    EXPECT_EQ(u.v_AllocType, MAC_ALLOC_DYNAMIC);
    EXPECT_EQ(u.u_UpAlloc.s_DynAlloc.v_Tfi, 13);
    EXPECT_EQ(u.u_UpAlloc.s_DynAlloc.a_Usf[5], 6);
    EXPECT_EQ(u.u_UpAlloc.s_DynAlloc.v_UsfGranularity, 1);
    // TS 5 is 0x80 >> 5 = 0x04. The USF and gamma are likewise found at index 5, taken from the
    // channel description.
    EXPECT_EQ(u.u_UpAlloc.s_DynAlloc.v_TimeslotAllocation, 0x04);
    EXPECT_EQ(u.u_UpAlloc.s_DynAlloc.v_NbBlocksGranted, 0);
    EXPECT_EQ(ia.v_PollingCcch, 1);
    EXPECT_EQ(u.v_DataCs, 2);
    EXPECT_EQ(u.v_TlliCs, 1);
    EXPECT_EQ(u.v_Alpha, 5);
    EXPECT_EQ(u.a_Gamma[5], 17);
    EXPECT_EQ(u.v_StartingTime, 1326);  // T1' 1, T3 0, T2 0
    EXPECT_EQ(u.s_PacketTimingAdvance.v_Value, 9);
    EXPECT_EQ(u.v_Tsc, 3);
    const t_mac_MobileAllocation& a = u.s_MobileAllocationAT;
    EXPECT_EQ(a.v_Maio, 1);
    EXPECT_EQ(a.v_Hsn, 7);
    EXPECT_EQ(a.v_MaNumber, MAC_MA_DIRECT);
    ASSERT_EQ(a.v_NbFreq, 2);
    // The lowest bit of the mobile allocation stands for the first entry of the cell allocation.
    // 0x05 has bits 1 and 3 set, and the cell's list is 1 to 8, so the ARFCNs are 1 and 3.
    EXPECT_EQ(a.a_Freq[0], 1);
    EXPECT_EQ(a.a_Freq[1], 3);
  }
  {
    SCOPED_TRACE("single block");
    Bits b = IaHead(kUplinkTbf, NonHopping(4, 1, 975), 3, {});
    b.lh(true).lh(true).s("0 0").s("0").s("1").f(2, 4).f(8, 5).s("0 1").f(0, 5).f(30, 6).f(2, 5);
    // P0 is announced by an H bit, not a 1, so that plain padding at this place reads as L,
    // meaning absent. Then come P0 6, power control mode 1 and PR_MODE 0.
    b.lh(true).f(6, 4).s("1").s("0");
    const auto m = b.octets(23);
    Dissect(m, "gsm_a_ccch");
    Cell cell;
    t_mac_ImmediateAssignment ia;
    std::memset(&ia, 0xFF, sizeof ia);
    ASSERT_EQ(mac08_14DecodeCcchImmediateAssignment(m.data(), m.size(), &ia, &cell.env), MAC_DEC_OK);
    const t_mac_PacketUplinkAssignment& u = ia.u_IA.s_UpIA;
    EXPECT_EQ(u.v_AllocType, MAC_ALLOC_SINGLE);
    EXPECT_EQ(u.u_UpAlloc.s_SingleAlloc.v_Timeslot, 4);
    EXPECT_EQ(u.a_Gamma[4], 8);
    EXPECT_EQ(u.v_StartingTime, 132);
    EXPECT_EQ(u.s_BtsDownPowerControl.v_P0, 6);
    EXPECT_EQ(u.s_BtsDownPowerControl.v_BtsPwrCtrlMode, 1);
    EXPECT_EQ(u.s_MobileAllocationAT.a_Freq[0], 975);
    EXPECT_EQ(u.s_MobileAllocationAT.v_FreqBand, MAC_BAND_900);
  }
}

TEST(MacAssignDecode, ImmediateAssignmentRefusals) {
  if (!tshark::present()) return;
  // Appends one well-formed dynamic uplink assignment to whatever head it is given, so the cases
  // that use it differ in the head alone and a refusal can be put down to that. The last case,
  // with ARFCN 20, shows that the shared part is accepted.
  const auto dynamicRest = [](Bits b) {
    return b.lh(true)
        .lh(true)
        .s("0 0")
        .s("1")
        .f(13, 5)
        .s("0")
        .s("0")
        .f(6, 3)
        .s("1")
        .s("0")
        .f(0, 2)
        .s("0")
        .s("0")
        .f(17, 5)
        .s("0")
        .s("0");
  };
  const struct {
    const char* name;
    Bits message;
    u8 result;
    // Whether the decoder also raises a report. A refusal need not come with one: hopping without
    // a mobile allocation is turned down silently.
    bool reported;
  } cases[] = {
      {"rest octets L L", IaHead(kUplinkTbf, NonHopping(1, 0, 20), 0, {}).lh(false).lh(false), MAC_DEC_NOT_DECODABLE,
       true},
      {"TBF bit clear", dynamicRest(IaHead(0x00, NonHopping(1, 0, 20), 0, {})), MAC_DEC_NOT_DECODABLE, true},
      {"ARFCN in no known band", dynamicRest(IaHead(kUplinkTbf, NonHopping(1, 0, 300), 0, {})), MAC_DEC_NOT_DECODABLE,
       true},
      {"hopping without a mobile allocation", dynamicRest(IaHead(kUplinkTbf, Hopping(1, 0, 1, 7), 0, {})),
       MAC_DEC_NOT_DECODABLE, false},
      {"ARFCN 20", dynamicRest(IaHead(kUplinkTbf, NonHopping(1, 0, 20), 0, {})), MAC_DEC_OK, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = c.message.octets(23);
    Dissect(m, "gsm_a_ccch");
    Cell cell;
    Reports reports;
    t_mac_ImmediateAssignment ia;
    std::memset(&ia, 0xFF, sizeof ia);
    EXPECT_EQ(mac08_14DecodeCcchImmediateAssignment(m.data(), m.size(), &ia, &cell.env), c.result);
    EXPECT_EQ(!reports.codes().empty(), c.reported);
  }
}

TEST(MacAssignDecode, ImmediateAssignmentSecondPartCarriesOnlyTheChannel) {
  if (!tshark::present()) return;
  // The mode octet becomes 0x50, and the 1 bit after H H marks the second part of a packet
  // assignment, which holds no TBF fields of its own.
  Bits b = IaHead(kUplinkTbf | kTwoMessages, NonHopping(6, 4, 33), 0, {});
  b.lh(true).lh(true).s("1");
  const auto m = b.octets(23);
  Dissect(m, "gsm_a_ccch");
  Cell cell;
  t_mac_ImmediateAssignment ia;
  std::memset(&ia, 0xFF, sizeof ia);
  ASSERT_EQ(mac08_14DecodeCcchImmediateAssignment(m.data(), m.size(), &ia, &cell.env), MAC_DEC_OK);
  // The channel description is kept as received: 0x08 | 6 for TS 6, with the low ARFCN octet last.
  // The first octet of the mobile allocation is its length, here 0.
  EXPECT_EQ(ia.a_PacketChannelDescription[0], 0x0E);
  EXPECT_EQ(ia.a_PacketChannelDescription[2], 33);
  EXPECT_EQ(ia.a_MobileAllocation[0], 0);
  EXPECT_EQ(ia.v_UpOrDw, 0xFF);  // nothing else decoded
}

// ---- PDCH ASSIGNMENT COMMAND --------------------------------------------------------------------------------

// The message as RR holds it: protocol discriminator, message type 0x23, the channel description
// after time (as a packet channel description), then the IEs given.
std::vector<u8> Pdch(const std::array<u8, 3>& desc, std::vector<std::vector<u8>> ies) {
  // Unlike the IMMEDIATE ASSIGNMENT, this message has no pseudo length in front. The IEs are
  // appended as they stand, so each must bring its own identifier and, where its format has one,
  // its length.
  std::vector<u8> m = {0x06, 0x23, desc[0], desc[1], desc[2]};
  for (const auto& ie : ies) m.insert(m.end(), ie.begin(), ie.end());
  return m;
}
std::vector<u8> Tlv(u8 iei, const std::vector<u8>& v) {
  std::vector<u8> o = {iei, static_cast<u8>(v.size())};
  o.insert(o.end(), v.begin(), v.end());
  return o;
}
// Rounds up to whole octets: the 35 bits of UplinkIe take 5.
std::vector<u8> Ie(const Bits& b) { return b.octets((b.size() + 7) / 8); }
// A 04.08 variable bit map frequency list of 16 octets: ORIG-ARFCN 10, then 11 to 17.
std::vector<u8> CellChannelDescription() {
  // A fixed-length IE, so there is no length octet: the identifier and 16 octets make 17.
  // ORIG-ARFCN lies across three octets, its top bit at the end of 0x8E, eight bits in 0x05 and
  // the last at the head of 0x7F, giving 10. The seven ones left in 0x7F are 11 to 17.
  std::vector<u8> v = {0x62, 0x8E, 0x05, 0x7F};
  v.resize(17, 0);
  return v;
}
// RR Packet Uplink Assignment: CS-2, TLLI coding 0, TA 9; dynamic, not extended, no P0,
// granularity 1, TFI 12, no blocks granted, no ALPHA, USF 3 on TS 3.
Bits UplinkIe() {
  // Timeslots are listed from TS 0 with one flag bit each, and a set flag is followed by the USF.
  // Three zeros, a 1 and the value 3 therefore put USF 3 on TS 3.
  return Bits()
      .f(1, 2)
      .s("0")
      .s("1")
      .f(9, 6)
      .s("0")
      .s("01")
      .s("0 0 1")
      .s("1")
      .f(12, 5)
      .s("0")
      .s("0")
      .s("0 0 0 1")
      .f(3, 3)
      .s("0 0 0 0");
}
// T3 is split three bits and three bits over the octets: 30 gives 0x03 and then 0xC0, to which T2
// adds 2. It is the same frame 132 as in the IMMEDIATE ASSIGNMENT vectors.
const std::vector<u8> kStart132 = {0x7C, 0x00 | (30 >> 3), static_cast<u8>(((30 & 7) << 5) | 2)};

TEST(MacAssignDecode, PdchAssignment) {
  if (!tshark::present()) return;
  const std::vector<u8> up = Tlv(0x22, Ie(UplinkIe()));
  // RR Packet Downlink Assignment: MAC_MODE 0, RLC_MODE 1, TS 0x06, TA 4, no P0, no power
  // control, TFI 21, no measurement mapping.
  const std::vector<u8> down =
      Tlv(0x23, Ie(Bits().f(0, 2).s("1").f(0x06, 8).s("1").f(4, 6).s("0").s("0").s("0").s("1").f(21, 5).s("0")));
  const struct {
    const char* name;
    std::vector<u8> message;
    u8 result;
    std::vector<u16> after;  // frequencies after the starting time
    std::vector<u16> before;
  } cases[] = {
      {"uplink, one ARFCN, starting time", Pdch(NonHopping(3, 2, 20), {kStart132, up}), MAC_DEC_OK, {20}, {}},
      {"hopping over the cell channel description",
       Pdch(Hopping(3, 2, 1, 7), {CellChannelDescription(), Tlv(0x72, {0x03}), up}),
       MAC_DEC_OK,
       {10, 11},
       {}},
      {"hopping over the stored cell allocation",
       Pdch(Hopping(3, 2, 1, 7), {Tlv(0x72, {0x81}), up}),
       MAC_DEC_OK,
       {1, 8},
       {}},
      {"frequency list and mobile allocation after time",
       Pdch(Hopping(3, 2, 1, 7), {Tlv(0x05, {0x8E, 0x05, 0x50}), Tlv(0x72, {0x03}), up}),
       MAC_DEC_NOT_DECODABLE,
       {},
       {}},
      {"hopping with neither", Pdch(Hopping(3, 2, 1, 7), {up}), MAC_DEC_NOT_DECODABLE, {}, {}},
      {"ARFCN in no known band", Pdch(NonHopping(3, 2, 300), {up}), MAC_DEC_NOT_DECODABLE, {}, {}},
      {"another assignment IE", Pdch(NonHopping(3, 2, 20), {Tlv(0x24, {0x00})}), MAC_DEC_NOT_DECODABLE, {}, {}},
      {"before time by a frequency channel sequence",
       Pdch(NonHopping(3, 2, 20), {kStart132, {0x1C, 0x0B, 0x50, 0x47}, {0x1E, 5, 0x10, 0x20, 0, 0, 0, 0, 0, 0}, up}),
       MAC_DEC_OK,
       {20},
       {5, 6, 23}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string t = Dissect(c.message, "gsm_a_dtap");
    EXPECT_NE(t.find("PDCH Assignment Command"), std::string::npos) << t;
    Cell cell;
    // The record is not preset here, yet an absent allocation is expected to read 0xFF below, so
    // this decoder has to mark absent fields itself.
    t_mac_PdchAssignment pa;
    ASSERT_EQ(mac08_15DecodeCcchPdchAssignment(c.message.data(), c.message.size(), &pa, &cell.env), c.result);
    if (c.result != MAC_DEC_OK) continue;
    ASSERT_EQ(pa.v_UpOrDw, MAC_IA_UPLINK);
    const t_mac_PacketUplinkAssignment& u = pa.u_PA.s_UpIA;
    EXPECT_EQ(u.v_AllocType, MAC_ALLOC_DYNAMIC);
    EXPECT_EQ(u.u_UpAlloc.s_DynAlloc.v_Tfi, 12);
    EXPECT_EQ(u.u_UpAlloc.s_DynAlloc.a_Usf[3], 3);
    EXPECT_EQ(u.u_UpAlloc.s_DynAlloc.v_TimeslotAllocation, 0x10);
    EXPECT_EQ(u.v_DataCs, 1);
    EXPECT_EQ(u.s_PacketTimingAdvance.v_Value, 9);
    EXPECT_EQ(u.v_Tsc, 2);
    const t_mac_MobileAllocation& a = u.s_MobileAllocationAT;
    // The mobile allocation picks from the message's cell channel description if there is one,
    // else from the stored cell allocation. 0x03 over 10 to 17 gives 10 and 11; 0x81 over 1 to 8
    // gives 1 and 8.
    EXPECT_EQ(std::vector<u16>(a.a_Freq, a.a_Freq + a.v_NbFreq), c.after);
    const t_mac_MobileAllocation& b = u.s_MobileAllocationBT;
    if (c.before.empty()) {
      EXPECT_EQ(b.v_NbFreq, 0xFF);
    } else {
      // The frequency channel sequence starts at ARFCN 5 and goes on in four-bit steps 1, 0, 2.
      // Step 1 gives 6; step 0 moves on by 15 to 21 without naming a frequency; step 2 gives 23.
      EXPECT_EQ(std::vector<u16>(b.a_Freq, b.a_Freq + b.v_NbFreq), c.before);
      EXPECT_EQ(b.v_Maio, 1);
      EXPECT_EQ(b.v_Hsn, 7);
      EXPECT_EQ(u.v_StartingTime, 132);
    }
  }
  {
    SCOPED_TRACE("downlink, mobile allocation kept for later");
    const auto m = Pdch(Hopping(1, 5, 2, 3), {Tlv(0x72, {0x81}), down});
    Dissect(m, "gsm_a_dtap");
    Cell cell;
    t_mac_PdchAssignment pa;
    ASSERT_EQ(mac08_15DecodeCcchPdchAssignment(m.data(), m.size(), &pa, &cell.env), MAC_DEC_OK);
    ASSERT_EQ(pa.v_UpOrDw, MAC_IA_DOWNLINK);
    const t_mac_PacketDownlinkAssignment& d = pa.u_PA.s_DwIA;
    EXPECT_EQ(d.v_FIType, MAC_FI_MA_AFTER);
    // The mobile allocation is stored with its length in front, unresolved, while MAIO and HSN are
    // already taken from the channel description.
    EXPECT_EQ(d.a_FrequencyInfoAT[0], 1);
    EXPECT_EQ(d.a_FrequencyInfoAT[1], 0x81);
    EXPECT_EQ(d.s_MobileAllocationAT.v_Maio, 2);
    EXPECT_EQ(d.s_MobileAllocationAT.v_Hsn, 3);
    EXPECT_EQ(d.v_MacMode, MAC_ALLOC_DYNAMIC);
    EXPECT_EQ(d.v_RlcMode, 1);
    // Here the timeslots come from the IE's own bitmap, TS 5 and 6, and not from the channel
    // description, whose TS 1 would be 0x40.
    EXPECT_EQ(d.v_TimeslotAllocation, 0x06);
    EXPECT_EQ(d.s_PacketTimingAdvance.v_Value, 4);
    EXPECT_EQ(d.v_DwTfi, 21);
    EXPECT_EQ(d.v_ImmDwSingleBlockAssign, 0);
    EXPECT_EQ(d.v_Tsc, 5);
  }
}

}  // namespace
