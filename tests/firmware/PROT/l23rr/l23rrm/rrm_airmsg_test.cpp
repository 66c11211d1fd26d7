// RR's GSM 04.08 air messages: the check of downlink DCCH messages (hand-built from the
// 04.08 layouts of chapter 9.1 and 10.5.2), the channel-description conversion against
// libosmogsm's RSL channel numbers, the matching of IMMEDIATE ASSIGNMENT (EXTENDED, REJECT)
// encoded with libosmogsm's structures and request references from gsm_fn2gsmtime, the
// paging match, the CHANNEL REQUEST causes of 04.08 table 9.9, and every uplink message RR
// builds as tshark's gsm_a_dtap decodes it.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/gsm_utils.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
#include <osmocom/gsm/rsl.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "l1a_prim.h"
#include "osmo_identity.h"
#include "l23lapdm.h"
#include "power_rig.h"
#include "rrm.h"
#include "rrm56msg.h"
#include "rrml1.h"
#include "tshark.h"

namespace {

// Task numbers. Messages in hand are stamped as going from kLapdm to kRr, the test bodies run in
// task kGmm, and the messages RR sends are looked up by their receiver kLapdm.
constexpr std::uint8_t kRr = 3, kLapdm = 1, kGmm = 17;
using Bytes = std::vector<std::uint8_t>;

// in_task returns only after a further settle(), so the tests look up sent messages with last_to()
// after in_task and not inside it. The body must be a void function for gtest's ASSERT macros, and
// a failing ASSERT there leaves only that body, not the test around it.
class Rig : public power_rig::Rig {
 public:
  Rig() { settle(); }
  void in_task(std::function<void()> fn) {
    call_in(kGmm, std::move(fn));
    settle();
  }
};

// A message in hand (test-owned memory).
struct InHand {
  // The block holds 8 octets of header, the body and 4 spare octets that v_Length does not count:
  // a body of 3 octets gives a length of 11 in 15 allocated octets. An empty body skips the copy,
  // as data() may then be null.
  InHand(std::uint16_t op, const Bytes& body) {
    m = static_cast<T_FsmMsg*>(::operator new (8 + body.size() + 4, std::align_val_t{8}));
    m->s_MsgHeader.v_Length = static_cast<u16>(8 + body.size());
    m->s_MsgHeader.v_OperationType = op;
    m->s_MsgHeader.s_Transmitter = kLapdm;
    m->s_MsgHeader.s_Receiver = kRr;
    if (!body.empty()) std::memcpy(rrm_Body(m), body.data(), body.size());
  }
  // Memory from the aligned operator new must go back through the aligned delete with the same
  // alignment of 8.
  ~InHand() { ::operator delete (m, std::align_val_t{8}); }
  // The object owns m, so a copy would free the same block twice.
  InHand(const InHand&) = delete;
  InHand& operator=(const InHand&) = delete;
  T_FsmMsg* m;
};

// DL_DATA_IND body: SAPI, length, the layer-3 message.
Bytes DlData(const Bytes& l3) {
  // Octet 0 stays 0, which is SAPI 0. The two octets {0x06, 0x0D} become {0x00, 0x02, 0x06, 0x0D}.
  // The length is a single octet, so a message may have 255 octets at most.
  Bytes b(2 + l3.size());
  b[1] = static_cast<std::uint8_t>(l3.size());
  std::copy(l3.begin(), l3.end(), b.begin() + 2);
  return b;
}

// A channel description (04.08 10.5.2.5) from libosmogsm's record.
Bytes ChanDesc(std::uint8_t chan_nr, std::uint8_t tsc, std::uint16_t arfcn) {
  // The 10-bit ARFCN is split into its upper 2 bits and lower 8: 300 (0x12C) gives 1 and 0x2C,
  // 1000 (0x3E8) gives 3 and 0xE8. The result is 3 octets without an IEI, so callers place it
  // directly where a mandatory element belongs.
  gsm48_chan_desc d{};
  d.chan_nr = chan_nr;
  d.h0.tsc = tsc;
  d.h0.h = 0;
  d.h0.arfcn_high = arfcn >> 8;
  d.h0.arfcn_low = arfcn & 0xFF;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&d);
  return Bytes(p, p + sizeof d);
}

// In the calls an inner list such as {0x05} is a vector with the one element 5, not one of five
// zeros, because the initializer-list constructor is preferred.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

using rr_test::ImsiLv;

// IMSI digits in mobile-identity form, as RR_ACT_REQ gives them.
void SetImsi(const char* digits) {
  // ImsiLv gives the length first and the identity after it, so lv[0] is both the stored length
  // and the number of octets copied: 8 for a 15-digit IMSI. A failing ASSERT returns from SetImsi
  // only, and the caller goes on.
  const Bytes lv = ImsiLv(digits);
  ASSERT_GT(lv.size(), 2u);
  T_imsi id{};
  id.length = lv[0];
  std::memcpy(id.imsi_con, lv.data() + 1, lv[0]);
  v_rrm_MsIdentity = id;
}

// Several cases rest on these bands. ARFCN 300 lies in neither of them (E-GSM 900 has 0-124 and
// 975-1023, DCS 1800 has 512-885) and must be refused with cause 10, while 20, 30 and 1000 belong
// to E-GSM 900.
void ServingBands() {
  v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;  // E-GSM 900 and DCS 1800
  v_rrm_FreqBandInUse = 2;
}

// The first octet of a channel description is coded like an RSL channel number: the channel type
// and subchannel in the upper five bits, the timeslot in the lower three. That is why the RSL
// constants can be used here. This one is 0x0A and kTchH is 0x1B.
const std::uint8_t kTchF = RSL_CHAN_Bm_ACCHs | 2;             // TCH/F on timeslot 2
const std::uint8_t kTchH = RSL_CHAN_Lm_ACCHs | (1 << 3) | 3;  // TCH/H subchannel 1, timeslot 3

TEST(RrDcchCheck, MessagesOfGsm0408AgainstTheirChecks) {
  // The octets are 06 2E 0A A0 14 05, the complete mandatory part. The cases below append optional
  // elements to it, so each refusal of such a message comes from the appended element.
  const Bytes ac = Cat({{0x06, 0x2E}, ChanDesc(kTchF, 5, 20), {0x05}});  // ASSIGNMENT COMMAND, power level 5
  // 0x0A and 30 are the cell description: the upper two bits of the first octet extend the ARFCN,
  // then come NCC 1 and BCC 2. With 0x41 and 44 instead, the ARFCN is 256 + 44 = 300. 0x11 is the
  // handover reference and 0x02 the power command.
  const Bytes ho = Cat({{0x06, 0x2B, 0x0A, 30}, ChanDesc(kTchF, 3, 30), {0x11, 0x02}});  // HANDOVER COMMAND
  // Multirate configuration (10.5.2.21aa): version 1, 7.95/5.90/4.75 kbit/s, thresholds 10 and 20, hystereses 2.
  const Bytes mr3 = {0x03, 0x05, 0x20, 0x25, 0x0A, 0x25, 0x08};
  // Three codec modes need two thresholds of 6 bits and two hystereses of 4, together 20 bits or 3
  // octets, after the version octet and the mode set. That makes 5 octets, so a length of 4 cannot
  // hold them.
  const Bytes mr3_short = {0x03, 0x04, 0x20, 0x25, 0x0A, 0x25};
  const Bytes cmm = Cat({{0x06, 0x10}, ChanDesc(kTchF, 1, 20)});  // CHANNEL MODE MODIFY, then the mode
  // ok is the verdict of rrm56_27DcchMsgCorrect, while cause and status are what it must leave in
  // v_rrm_RrCause and v_rrm_StatusToBeSend. Every accepted message is expected to leave both at 0.
  struct Case {
    const char* name;
    Bytes l3;
    bool ok;
    std::uint8_t cause;
    std::uint8_t status;
  };
  // An unknown IEI is judged by its bits. 0x0A has a zero upper half, which marks it as one that
  // must be understood, so the message is refused. 0x8A has the top bit set and is a single octet
  // to step over. 0x4A is followed by a length, here 2, and is skipped with its contents. In
  // {0x05, 0x10, 0x00} the length claims 16 octets where one is left. In the ciphering octet bit 0
  // starts ciphering and the next three bits select the algorithm: 0x03 is A5/2, 0x0F is algorithm
  // 7.
  const std::vector<Case> cases = {
      {"CHANNEL RELEASE of 2 octets", {0x06, 0x0D}, false, 96, 0},
      {"CHANNEL RELEASE cause 0x41", {0x06, 0x0D, 0x41}, true, 0, 0},
      {"CHANNEL RELEASE cause 7", {0x06, 0x0D, 0x07}, false, 96, 0},
      {"CHANNEL RELEASE with BA range and GPRS resumption", {0x06, 0x0D, 0x00, 0x73, 0x01, 0x00, 0xC1}, true, 0, 0},
      {"ASSIGNMENT COMMAND", ac, true, 0, 0},
      {"ASSIGNMENT COMMAND truncated", {0x06, 0x2E, 0x08, 0x00}, false, 96, 1},
      {"ASSIGNMENT COMMAND, unknown IEI 0x0A", Cat({ac, {0x0A, 0x01, 0x00}}), false, 96, 1},
      {"ASSIGNMENT COMMAND, unknown IEI 0x8A", Cat({ac, {0x8A}}), true, 0, 0},
      {"ASSIGNMENT COMMAND, unknown IEI 0x4A skipped", Cat({ac, {0x4A, 0x02, 0x00, 0x00}}), true, 0, 0},
      {"ASSIGNMENT COMMAND, element past the end", Cat({ac, {0x05, 0x10, 0x00}}), false, 0x5F, 0},
      {"ASSIGNMENT COMMAND, speech mode 1", Cat({ac, {0x63, 0x01}}), true, 0, 0},
      {"ASSIGNMENT COMMAND, mode 0x07 unknown", Cat({ac, {0x63, 0x07}}), false, 9, 0},
      {"ASSIGNMENT COMMAND to TCH/H without AMR or half rate", Cat({{0x06, 0x2E}, ChanDesc(kTchH, 5, 20), {0x05}}),
       false, 9, 0},
      {"ASSIGNMENT COMMAND to ARFCN 300", Cat({{0x06, 0x2E}, ChanDesc(kTchF, 5, 300), {0x05}}), false, 10, 0},
      {"ASSIGNMENT COMMAND starting ciphering before any command", Cat({ac, {0x91}}), false, 0x6F, 0},
      {"ASSIGNMENT COMMAND, AMR mode without configuration", Cat({ac, {0x63, 0x41}}), false, 9, 0},
      {"ASSIGNMENT COMMAND, AMR with its configuration", Cat({ac, {0x63, 0x41}, mr3}), true, 0, 0},
      {"HANDOVER COMMAND", ho, true, 0, 0},
      {"HANDOVER COMMAND, timing advance 0x3F", Cat({ho, {0x7D, 0x3F}}), true, 0, 0},
      {"HANDOVER COMMAND, timing advance 0x40", Cat({ho, {0x7D, 0x40}}), false, 100, 0},
      {"HANDOVER COMMAND, cell on ARFCN 300", Cat({{0x06, 0x2B, 0x41, 44}, ChanDesc(kTchF, 3, 30), {0x11, 0x02}}),
       false, 10, 0},
      {"CHANNEL MODE MODIFY to AMR, three modes", Cat({cmm, {0x41}, mr3}), true, 0, 0},
      {"CHANNEL MODE MODIFY, three modes in 4 octets", Cat({cmm, {0x41}, mr3_short}), false, 9, 0},
      {"CHANNEL MODE MODIFY, configuration without AMR", Cat({cmm, {0x01}, mr3}), false, 9, 0},
      {"CIPHERING MODE COMMAND A5/1", {0x06, 0x35, 0x01}, true, 0, 0},
      {"CIPHERING MODE COMMAND, no ciphering", {0x06, 0x35, 0x00}, true, 0, 0},
      {"CIPHERING MODE COMMAND A5/2", {0x06, 0x35, 0x03}, false, 254, 0},
      {"CIPHERING MODE COMMAND algorithm 7", {0x06, 0x35, 0x0F}, false, 254, 0},
      {"PHYSICAL INFORMATION", {0x06, 0x2D, 0x05}, true, 0, 0},
      {"CLASSMARK ENQUIRY", {0x06, 0x13}, true, 0, 0},
      {"PARTIAL RELEASE", {0x06, 0x0A}, true, 0, 0},
      {"RR CELL CHANGE ORDER", {0x06, 0x08, 0x0A, 30, 0x00}, true, 0, 0},
      {"unknown message type 0x77", {0x06, 0x77}, false, 0x5F, 1},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.in_task([&c] {
      ServingBands();
      // The case with {0x91}, a cipher mode setting inside ASSIGNMENT COMMAND, is refused because
      // no ciphering command has come before, so the flag has to be 0 here.
      s_rrm_Flags.ciph_cmd_received = 0;
      InHand in(DL_DATA_IND, DlData(c.l3));
      // The rrm56 functions take no message argument but read the one this global points to. It
      // must be set before the first call and cleared before `in` goes out of scope, because the
      // destructor frees the block. The other tests follow the same pattern.
      p_rrm_InFsmMsgPtr = in.m;
      EXPECT_EQ(rrm56_31RrMessage(), true) << c.name;
      EXPECT_EQ(rrm56_29MessageType(), c.l3[1]) << c.name;
      // The check returns only its verdict and leaves the reason in globals, so the cause and the
      // status are read after this call.
      EXPECT_EQ(rrm56_27DcchMsgCorrect(), c.ok) << c.name;
      EXPECT_EQ(v_rrm_RrCause, c.cause) << c.name;
      EXPECT_EQ(v_rrm_StatusToBeSend, c.status) << c.name;
      p_rrm_InFsmMsgPtr = nullptr;
    });
  }
}

TEST(RrDcchCheck, TestLoopMessagesAreRecognised) {
  Rig rig;
  rig.in_task([] {
    // The protocol discriminator 0x0F stands for the test procedures, against 0x06 for RR. The two
    // recognisers must therefore give opposite answers for this message.
    InHand in(DL_DATA_IND, DlData({0x0F, 0x00, 0x00}));
    p_rrm_InFsmMsgPtr = in.m;
    EXPECT_FALSE(rrm56_31RrMessage());
    EXPECT_TRUE(rrm56_38TestMessage());
    p_rrm_InFsmMsgPtr = nullptr;
  });
}

// This test needs no rig: the conversion is called directly, with only the configured bands set
// beforehand.
TEST(RrConversions, ChannelDescriptionsAgreeWithRslChannelNumbers) {
  // Channel types of 04.08 10.5.2.5 against libosmogsm's decoding of the same channel number.
  const std::uint8_t nrs[] = {
      RSL_CHAN_Bm_ACCHs | 2,
      RSL_CHAN_Lm_ACCHs | (1 << 3) | 3,
      RSL_CHAN_SDCCH4_ACCH | (2 << 3),
      RSL_CHAN_SDCCH8_ACCH | (5 << 3) | 1,
      RSL_CHAN_SDCCH8_ACCH | (7 << 3) | 7,
  };
  // The octet 0x69, for example, is an SDCCH/8 with subchannel 5 on timeslot 1. libosmogsm decodes
  // it into those parts, and RR's record must show channel type 4 with the same two numbers.
  for (std::uint8_t nr : nrs) {
    std::uint8_t type = 0, sub = 0, ts = 0;
    ASSERT_EQ(rsl_dec_chan_nr(nr, &type, &sub, &ts), 0);
    const u8 expected_type = type == RSL_CHAN_Bm_ACCHs      ? 1
                             : type == RSL_CHAN_Lm_ACCHs    ? 2
                             : type == RSL_CHAN_SDCCH4_ACCH ? 3
                                                            : 4;
    // ARFCN 1000 has bits in both octets (3 and 0xE8), so a conversion that drops the upper two
    // bits would give 232 and fail.
    const Bytes ie = ChanDesc(nr, 6, 1000);
    T_channel_desc d{};
    v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;
    rrm56_14ConvChannelDescription(ie.data(), &d);
    EXPECT_EQ(d.channel_type, expected_type) << std::hex << int(nr);
    EXPECT_EQ(d.subchannel, sub) << std::hex << int(nr);
    EXPECT_EQ(d.timeslot_no, ts) << std::hex << int(nr);
    EXPECT_EQ(d.tsc, 6);
    EXPECT_EQ(d.hopping_chan, 0);
    EXPECT_EQ(d.chan_sel, 1000);
  }
  // Hopping: MAIO 37 and HSN 45 (libosmogsm's h1 layout).
  gsm48_chan_desc h{};
  h.chan_nr = RSL_CHAN_Bm_ACCHs | 1;
  h.h1.tsc = 2;
  h.h1.h = 1;
  // The 6-bit MAIO straddles two octets: 37 is 100101 in binary, which gives 9 for the upper four
  // bits and 1 for the lower two.
  h.h1.maio_high = 37 >> 2;
  h.h1.maio_low = 37 & 3;
  h.h1.hsn = 45;
  T_channel_desc d{};
  rrm56_14ConvChannelDescription(reinterpret_cast<const u8*>(&h), &d);
  EXPECT_EQ(d.hopping_chan, 1);
  // chan_sel has two meanings, chosen by hopping_chan: the ARFCN without hopping, or MAIO and HSN
  // packed together with hopping. Here that is 37 * 64 + 45 = 2413.
  EXPECT_EQ(d.chan_sel, (37 << 6) | 45);
  EXPECT_EQ(d.tsc, 2);
}

// Bit map 0 cell channel description value (04.08 10.5.2.1b.2): ARFCN n is bit (n - 1) % 8 of octet 16 - (n - 1) / 8.
Bytes BitMap0(std::initializer_list<int> arfcns) {
  // ARFCN 5 sets 0x10 in v[15], 10 sets 0x02 in v[14] and 20 sets 0x08 in v[13]. The arguments
  // must lie in 1-124. The highest, 124, sets bit 3 of v[0], so the upper half of that octet,
  // which marks the format as bit map 0, stays zero.
  Bytes v(16, 0);
  for (int n : arfcns) v[15 - (n - 1) / 8] |= static_cast<std::uint8_t>(1 << ((n - 1) % 8));
  return v;
}

// Only the first rf_chan_cnt entries count as channels, so what lies behind them in the array does
// not affect a comparison.
std::vector<u16> Channels(const T_mobile_alloc& ma) {
  return std::vector<u16>(ma.rf_chan_no, ma.rf_chan_no + ma.rf_chan_cnt);
}

TEST(RrStoring, HandoverCommandElements) {
  // HANDOVER COMMAND (04.08 9.1.15): cell on ARFCN 30 (NCC 1, BCC 2), hopping TCH/F on timeslot 3 with MAIO 1,
  // HSN 5, handover reference 0x2A, ATC 1 and power level 7; then a synchronisation indication (NCI 1,
  // ROT 0, pre-synchronised), the cell channel description {1, 5, 10, 20}, mode speech version 1, a mobile
  // allocation of channels 2 and 4 of the cell allocation (5 and 20) and a timing advance of 12.
  gsm48_chan_desc cd{};
  cd.chan_nr = RSL_CHAN_Bm_ACCHs | 3;
  cd.h1.tsc = 4;
  cd.h1.h = 1;
  cd.h1.maio_high = 0;
  cd.h1.maio_low = 1;
  cd.h1.hsn = 5;
  const auto* cdp = reinterpret_cast<const std::uint8_t*>(&cd);
  // 0x87 has the top bit set for ATC 1 and power level 7 in its low five bits. 0xDA is IEI D with
  // the half octet 1010: NCI 1, ROT 0 and type 2. In the mobile allocation 0x0A bits 2 and 4 are
  // set, which picks the second and fourth channel of {1, 5, 10, 20}.
  const Bytes msg = Cat({{0x06, 0x2B, 0x0A, 30},
                         Bytes(cdp, cdp + 3),
                         {0x2A, 0x87, 0xDA, 0x62},
                         BitMap0({1, 5, 10, 20}),
                         {0x63, 0x01, 0x72, 0x01, 0x0A, 0x7D, 0x0C}});
  Rig rig;
  rig.in_task([&msg] {
    ServingBands();
    s_rrm_Assign = T_assign_data{};
    // The expected v_rrm_SyncIndType depends on the kind of channel being left. The save
    // overwrites chan_desc with the new channel, so the old type has to be in place before it
    // runs.
    s_rrm_Assign.chan_desc.channel_type = 4;  // on an SDCCH/8 before
    // This starts at 1 so that the 0 expected below proves that the save itself invalidated the
    // idle list.
    s_rrm_IdleBaCells.v_Validity = 1;
    InHand in(DL_DATA_IND, DlData(msg));
    p_rrm_InFsmMsgPtr = in.m;
    // The message is checked before it is saved, and a refused one is not saved at all, since
    // ASSERT leaves the body. The cast prints the cause as a number instead of a character.
    ASSERT_TRUE(rrm56_27DcchMsgCorrect()) << int(v_rrm_RrCause);
    rrm56_35SaveHandoverCmdMessage();
    const T_assign_data& a = s_rrm_Assign;
    EXPECT_EQ(v_rrm_HandoverArfcn, 30);
    EXPECT_EQ(a.chan_desc.channel_type, 1);
    EXPECT_EQ(a.chan_desc.timeslot_no, 3);
    EXPECT_EQ(a.chan_desc.hopping_chan, 1);
    EXPECT_EQ(a.chan_desc.chan_sel, (1 << 6) | 5);
    EXPECT_EQ(a.ho_access, 0x2A);
    EXPECT_EQ(a.atc, 1);
    EXPECT_EQ(a.txpwr, 7);
    EXPECT_EQ(a.sync_ind, 2);
    EXPECT_EQ(a.nci, 1);
    EXPECT_EQ(a.rot, 0);
    EXPECT_EQ(a.channel_mode, 0x01);
    EXPECT_EQ(a.timing_advance, 12);
    EXPECT_EQ(Channels(a.ma), (std::vector<u16>{5, 20}));
    EXPECT_EQ(v_rrm_SyncIndType, 1) << "from an SDCCH to a traffic channel";
    EXPECT_EQ(s_rrm_IdleBaCells.v_Validity, 0);
    EXPECT_TRUE(rrm56_37SyncHandover());
    EXPECT_TRUE(rrm56_12ChannelInfoComplete());
    p_rrm_InFsmMsgPtr = nullptr;
  });
}

TEST(RrStoring, FrequencyRedefinitionAndChannelSequence) {
  Rig rig;
  rig.in_task([] {
    ServingBands();
    // FREQUENCY REDEFINITION (9.1.13): hopping SDCCH/4, mobile allocation 0x05 of the new cell allocation
    // {1, 5, 10} (channels 1 and 10), starting time T1' 3, T3 17, T2 9, then the cell channel description.
    gsm48_chan_desc cd{};
    cd.chan_nr = RSL_CHAN_SDCCH4_ACCH | (1 << 3);
    cd.h1.h = 1;
    cd.h1.hsn = 7;
    const auto* cdp = reinterpret_cast<const std::uint8_t*>(&cd);
    // The starting time packs T1' into 5 bits, T3 into 6 and T2 into 5, with T3 split over both
    // octets: 3, 17 and 9 give 0x1A and 0x29. The mobile allocation stands before the cell channel
    // description it refers to, so its bits can only be turned into channels once the later
    // element has been found. 0x05 then picks the first and third of {1, 5, 10}.
    const Bytes msg = Cat({{0x06, 0x14},
                           Bytes(cdp, cdp + 3),
                           {0x01, 0x05},
                           {static_cast<std::uint8_t>(3 << 3 | 17 >> 3), static_cast<std::uint8_t>((17 & 7) << 5 | 9)},
                           {0x62},
                           BitMap0({1, 5, 10})});
    InHand in(DL_DATA_IND, DlData(msg));
    p_rrm_InFsmMsgPtr = in.m;
    ASSERT_TRUE(rrm56_27DcchMsgCorrect()) << int(v_rrm_RrCause);
    rrm56_34SaveFreqRedefMessage();
    EXPECT_EQ(Channels(s_rrm_Assign.ma), (std::vector<u16>{1, 10}));
    EXPECT_EQ(s_rrm_Assign.starting_time.start_time_present, 1);
    EXPECT_EQ(s_rrm_Assign.starting_time.n32, 3);
    EXPECT_EQ(s_rrm_Assign.starting_time.n51, 17);
    EXPECT_EQ(s_rrm_Assign.starting_time.n26, 9);
    // Frequency channel sequence (10.5.2.12): lowest 10, increments 2, 0 (15 without a channel), 3, rest 0.
    const std::uint8_t seq[9] = {10, 0x20, 0x30, 0, 0, 0, 0, 0, 0};
    T_mobile_alloc ma{};
    // After the first octet come increments of 4 bits each. 10 + 2 gives 12, the 0 moves on by 15
    // to 27 without adding a channel, and 3 more give 30. The zeros at the end add nothing.
    rrm56_16ConvFreqSequence(seq, &ma);
    EXPECT_EQ(Channels(ma), (std::vector<u16>{10, 12, 30}));
    p_rrm_InFsmMsgPtr = nullptr;
  });
}

// Neighbour n of a measurement results value (04.08 10.5.2.20): 17 bits from bit 26 + 17 n.
struct Neighbour {
  int rxlev, index, bsic;
  bool operator==(const Neighbour&) const = default;
};
// This reads the bits independently of RR's own packing, counting from the top bit of octet 0. The
// count in bits 23-25 spans v[2] and v[3]. Six neighbours end at bit 26 + 6 * 17 = 128, the end of
// the 16-octet value, so the limit of 6 keeps the reading inside it whatever the count says.
std::vector<Neighbour> Neighbours(const std::uint8_t* v) {
  auto bits = [v](int pos, int n) {
    int x = 0;
    for (int i = 0; i < n; ++i, ++pos) x = x << 1 | ((v[pos / 8] >> (7 - pos % 8)) & 1);
    return x;
  };
  std::vector<Neighbour> out;
  const int count = bits(23, 3);
  for (int k = 0; k < count && k < 6; ++k)
    out.push_back({bits(26 + 17 * k, 6), bits(32 + 17 * k, 5), bits(37 + 17 * k, 6)});
  return out;
}

TEST(RrMeasurementReport, ValuesNeighboursAndNccFilter) {
  struct Case {
    const char* name;
    std::uint8_t rxqual_sub;
    bool ba_valid;
    // The second octet carries RXLEV-SUB, with 0x40 set when the measurement is not valid. The
    // third has RXQUAL-FULL from bit 4, RXQUAL-SUB from bit 1 and the highest bit of the neighbour
    // count in bit 0. With qualities 3 and 2 and that bit set it is 0x35.
    std::uint8_t v1, v2;                // octets 2 and 3 of the value
    // index is the position in the BA list, not in the report: the cell on 50 comes third by level
    // but keeps index 4. The BSICs are written in octal, so the two digits are NCC and BCC.
    std::vector<Neighbour> neighbours;  // in report order
  };
  // BA list 10, 20, 30, 40, 50, 60, 70 (positions 0-6); near cells 10-60 at levels 40, 35, 50, 20, 30, 25.
  // NCC 3 (the cell on 30, the strongest) is not permitted: the other five are reported strongest first.
  const std::vector<Case> cases = {
      {"RXQUAL-SUB not measured", 255, true, 0x40, 0xFF, {}},
      {"no valid BA list", 2, false, 33, (3 << 4) | (2 << 1) | 1, {}},
      {"neighbours by level, NCC 3 left out",
       2,
       true,
       33,
       (3 << 4) | (2 << 1) | 1,  // NO-NCELL-M 5: 1 01
       {{40, 0, 010 + 2}, {35, 1, 020 + 1}, {30, 4, 050}, {25, 5, 060}, {20, 3, 040}}},
  };
  for (const Case& c : cases) {
    Rig rig;
    // Clearing comes before the body runs, so that the report found below belongs to this case.
    rig.clear();
    rig.in_task([&c] {
      ServingBands();
      const u16 ba[7] = {10, 20, 30, 40, 50, 60, 70};
      for (int i = 0; i < 7; ++i) s_rrm_UnfilteredDedicatedBaCells.rf_nei_cell_channels[i] = ba[i];
      // RRM_NO_ARFCN ends the list after its seven channels. The cell list below is ended in the
      // same way.
      s_rrm_UnfilteredDedicatedBaCells.rf_nei_cell_channels[7] = RRM_NO_ARFCN;
      s_rrm_DedicatedBaCells.v_Validity = c.ba_valid;
      // With the idle list marked invalid, v_Validity of the dedicated list alone decides whether
      // there is a valid BA list.
      s_rrm_IdleBaCells.v_Validity = 0;
      s_rrm_DedicatedBaCells.ba_ind = 1;
      // BSICs (NCC << 3 | BCC) of the cell list; 70 has none known.
      const u8 bsic[7] = {010 + 2, 020 + 1, 030, 040, 050, 060, 0xC0};
      for (int i = 0; i < 7; ++i) {
        a_rrm_CellList[i] = T_cell_info{};
        a_rrm_CellList[i].bcch_arfcn = ba[i];
        a_rrm_CellList[i].bsic = bsic[i];
      }
      a_rrm_CellList[7].bcch_arfcn = RRM_NO_ARFCN;
      // The mask has one bit per NCC. Clearing bit 3 leaves 0xF7, which forbids the cell with BSIC
      // 030 although it has the highest level.
      v_rrm_PlmnsPermitted = static_cast<u8>(~(1 << 3));
      Ph_DediMeasInd_t m{};
      m.Arfcn = 20;
      m.RxLevFull = 35;
      m.RxLevSub = 33;
      m.RxQualFull = 3;
      m.RxQualSub = c.rxqual_sub;
      m.DtxUsed = 1;
      m.NbMeasNear = 6;
      const std::pair<u16, u8> near[6] = {{10, 40}, {20, 35}, {30, 50}, {40, 20}, {50, 30}, {60, 25}};
      for (int i = 0; i < 6; ++i) m.MeasNear[i] = Measure_t{near[i].first, near[i].second};
      const auto* p = reinterpret_cast<const std::uint8_t*>(&m);
      InHand in(PH_DEDI_MEASURE_IND, Bytes(p, p + sizeof m));
      p_rrm_InFsmMsgPtr = in.m;
      rrm56_23CreMeasReport();
      p_rrm_InFsmMsgPtr = nullptr;
    });
    const power_rig::Received* r = rig.last_to(kLapdm, DL_UNIT_DATA_REQ);
    ASSERT_NE(r, nullptr) << c.name;
    // The message is 2 octets in front, the 2 octets of the RR header and a value of 16. The
    // length octet therefore reads 18, and the value starts at offset 4.
    ASSERT_GE(r->full.size(), 20u);
    EXPECT_EQ(r->full[1], 18);
    EXPECT_EQ(r->full[3], 0x15);
    const std::uint8_t* v = r->full.data() + 4;
    EXPECT_EQ(v[0], 0x80 | 0x40 | 35) << c.name << ": BA-USED, DTX-USED, RXLEV-FULL";
    EXPECT_EQ(v[1], c.v1) << c.name;
    EXPECT_EQ(v[2], c.v2) << c.name;
    if (c.rxqual_sub != 255 && c.ba_valid) {
      EXPECT_EQ(Neighbours(v), c.neighbours) << c.name;
    }
    // Without tshark the octet checks above still run, and only this second reading is left out.
    if (tshark::present()) {
      const std::string text = tshark::dissect(Bytes(r->full.begin() + 2, r->full.begin() + 20), "gsm_a_dtap");
      EXPECT_NE(text.find("Measurement Report"), std::string::npos) << text;
      EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
      if (c.rxqual_sub != 255 && c.ba_valid) {
        EXPECT_NE(text.find("NO-NCELL-M: 5"), std::string::npos) << text;
      }
    }
  }
}

using rr_test::RequestReference;

// A PH_CCCH_IND body carrying a 23-octet block (padded with 0x2B).
Bytes CcchInd(Bytes block) {
  // The resize comes first because the copy below takes exactly 23 octets. The padding matters to
  // the tests: 0x2B is the value at which every bit of the rest octets reads as L, meaning absent.
  block.resize(23, 0x2B);
  Ph_CcchInd_t ind{};
  ind.ChanType = 1;
  std::memcpy(ind.Data, block.data(), 23);
  ind.Arfcn = 20;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&ind);
  return Bytes(p, p + sizeof ind);
}

// Stores the request references of bursts (random reference, frame number) as PH_ALOHA_IND does.
void Bursts(const std::vector<std::pair<std::uint8_t, std::uint32_t>>& bursts) {
  // Each call starts a new access: the counter goes back to 0 and the old references are
  // overwritten with 0xFF, so bursts from before cannot match.
  s_rrm_Access.ra_retrans_counter = 0;
  std::memset(s_rrm_Access.request_reference, 0xFF, sizeof s_rrm_Access.request_reference);
  for (const auto& [ra, fn] : bursts) {
    Ph_AlohaInd_t a{};
    a.FrameNumber = fn;
    a.AlohaRef = ra;
    InHand in(PH_ALOHA_IND,
              Bytes(reinterpret_cast<const std::uint8_t*>(&a), reinterpret_cast<const std::uint8_t*>(&a) + sizeof a));
    p_rrm_InFsmMsgPtr = in.m;
    // The counter is raised only after the burst is stored, so the function sees the number of
    // earlier bursts: 0 for the first, 4 for the fifth.
    rrm52_29StoreRandomAccessData();
    ++s_rrm_Access.ra_retrans_counter;
  }
  // Each message is freed at the end of its pass through the loop, so the global must not keep
  // pointing at the last one.
  p_rrm_InFsmMsgPtr = nullptr;
}

Bytes ImmAss(std::uint8_t chan_nr, const Bytes& ref, std::uint8_t ta) {
  std::uint8_t buf[23];
  std::memset(buf, 0x2B, sizeof buf);
  auto* ia = reinterpret_cast<gsm48_imm_ass*>(buf);
  // The 11 octets counted are 3 of header and page mode, 3 of channel description, 3 of request
  // reference, the timing advance and the length of the empty mobile allocation. The remaining 11
  // octets of the block keep the 0x2B fill.
  ia->l2_plen = (11 << 2) | 1;  // L2 pseudo length: the message up to the rest octets
  ia->proto_discr = GSM48_PDISC_RR;
  ia->msg_type = GSM48_MT_RR_IMM_ASS;
  ia->page_mode = 0;
  const Bytes cd = ChanDesc(chan_nr, 7, 20);
  std::memcpy(&ia->chan_desc, cd.data(), 3);
  std::memcpy(&ia->req_ref, ref.data(), 3);
  ia->timing_advance = ta;
  ia->mob_alloc_len = 0;
  return Bytes(buf, buf + 23);
}

TEST(RrImmediateAssignment, MatchedAgainstTheLastThreeBursts) {
  const std::uint32_t fns[5] = {100000, 100051, 100104, 100160, 100211};
  struct Case {
    const char* name;
    int burst;  // index of the burst the reference names, -1 a reference of no burst
    std::uint8_t result;
  };
  const std::vector<Case> cases = {
      {"last burst", 4, RRM_IA_OURS},
      {"third-last burst", 2, RRM_IA_OURS},
      {"fourth-last burst", 1, RRM_IA_NOT_OURS},
      {"another mobile's burst", -1, RRM_IA_NOT_OURS},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.in_task([&c, &fns] {
      ServingBands();
      Bursts({{0x11, fns[0]}, {0x22, fns[1]}, {0x33, fns[2]}, {0x44, fns[3]}, {0x55, fns[4]}});
      // The reference that belongs to no burst joins the random reference of the third burst with
      // the frame number of the fourth. Both parts occur in the stored bursts, so only a
      // comparison of the whole reference refuses it. Otherwise burst index 4 gives 0x11 * 5 =
      // 0x55.
      const Bytes ref =
          c.burst < 0 ? RequestReference(0x33, fns[3]) : RequestReference(0x11 * (c.burst + 1), fns[c.burst]);
      // The record is emptied first, so the channel values checked below must come from this
      // message.
      s_rrm_Assign = T_assign_data{};
      InHand in(PH_CCCH_IND, CcchInd(ImmAss(RSL_CHAN_SDCCH8_ACCH | (3 << 3) | 1, ref, 0x45)));
      p_rrm_InFsmMsgPtr = in.m;
      ASSERT_TRUE(rrm52_05CcchMsgCorrect());
      EXPECT_EQ(rrm56_28ImmediateAssignForUs(), c.result) << c.name;
      if (c.result == RRM_IA_OURS) {
        EXPECT_EQ(s_rrm_Assign.chan_desc.channel_type, 4) << c.name;  // SDCCH/8
        EXPECT_EQ(s_rrm_Assign.chan_desc.subchannel, 3);
        EXPECT_EQ(s_rrm_Assign.chan_desc.timeslot_no, 1);
        EXPECT_EQ(s_rrm_Assign.chan_desc.tsc, 7);
        EXPECT_EQ(s_rrm_Assign.chan_desc.chan_sel, 20);
        // 0x45 is 01000101 in binary. Its low six bits are 5, and the bit above them must not
        // reach the stored value.
        EXPECT_EQ(s_rrm_Assign.timing_advance, 0x05) << "the low 6 bits";
        EXPECT_EQ(s_rrm_Assign.channel_mode, 0);
        EXPECT_EQ(s_rrm_Assign.ciph_mode, 2);
        EXPECT_EQ(s_rrm_Assign.before_channel_present, 0);
      }
      p_rrm_InFsmMsgPtr = nullptr;
    });
  }
}

TEST(RrImmediateAssignment, ExtendedTakesTheMatchingHalf) {
  Rig rig;
  rig.in_task([] {
    ServingBands();
    Bursts({{0x21, 5000}, {0x22, 5051}});
    std::uint8_t buf[23];
    std::memset(buf, 0x2B, sizeof buf);
    auto* x = reinterpret_cast<gsm48_imm_ass_ext*>(buf);
    // The 18 octets are 3 of header and page mode, two halves of 7 each and the length of the
    // empty mobile allocation.
    x->l2_plen = (18 << 2) | 1;
    x->proto_discr = GSM48_PDISC_RR;
    x->msg_type = GSM48_MT_RR_IMM_ASS_EXT;
    x->page_mode = 0;
    const Bytes cd1 = ChanDesc(RSL_CHAN_SDCCH4_ACCH | (1 << 3), 1, 20), cd2 = ChanDesc(RSL_CHAN_Bm_ACCHs | 4, 4, 22);
    // The first reference matches neither burst and the second is that of the last one. Taking the
    // wrong half would show up as an SDCCH/4 on ARFCN 20 with timing advance 1.
    const Bytes r1 = RequestReference(0x99, 7000), r2 = RequestReference(0x22, 5051);
    std::memcpy(&x->chan_desc1, cd1.data(), 3);
    std::memcpy(&x->req_ref1, r1.data(), 3);
    x->timing_advance1 = 1;
    std::memcpy(&x->chan_desc2, cd2.data(), 3);
    std::memcpy(&x->req_ref2, r2.data(), 3);
    x->timing_advance2 = 9;
    x->mob_alloc_len = 0;
    InHand in(PH_CCCH_IND, CcchInd(Bytes(buf, buf + 23)));
    p_rrm_InFsmMsgPtr = in.m;
    ASSERT_TRUE(rrm52_05CcchMsgCorrect());
    EXPECT_EQ(rrm56_28ImmediateAssignForUs(), RRM_IA_OURS);
    EXPECT_EQ(s_rrm_Assign.chan_desc.channel_type, 1);
    EXPECT_EQ(s_rrm_Assign.chan_desc.timeslot_no, 4);
    EXPECT_EQ(s_rrm_Assign.chan_desc.chan_sel, 22);
    EXPECT_EQ(s_rrm_Assign.timing_advance, 9);
    p_rrm_InFsmMsgPtr = nullptr;
  });
}

Bytes ImmAssRej(const Bytes refs[4], const std::uint8_t wi[4]) {
  std::uint8_t buf[23];
  std::memset(buf, 0x2B, sizeof buf);
  auto* r = reinterpret_cast<gsm48_imm_ass_rej*>(buf);
  // The 19 octets are 3 of header and page mode and four pairs of a 3-octet reference with its
  // 1-octet wait indication.
  r->l2_plen = (19 << 2) | 1;
  r->proto_discr = GSM48_PDISC_RR;
  r->msg_type = GSM48_MT_RR_IMM_ASS_REJ;
  r->page_mode = 0;
  gsm48_req_ref* rr[4] = {&r->req_ref1, &r->req_ref2, &r->req_ref3, &r->req_ref4};
  std::uint8_t* w[4] = {&r->wait_ind1, &r->wait_ind2, &r->wait_ind3, &r->wait_ind4};
  for (int i = 0; i < 4; ++i) {
    std::memcpy(rr[i], refs[i].data(), 3);
    *w[i] = wi[i];
  }
  return Bytes(buf, buf + 23);
}

TEST(RrImmediateAssignment, RejectTakesTheWaitIndicationOfTheLastMatchingReferenceOnce) {
  Rig rig;
  rig.in_task([] {
    ServingBands();
    // The flag has to start at 0 for the reject to be taken. It is 1 afterwards, and the repeated
    // reject must then leave the wait time at 30, although its references are the same and it
    // carries 50.
    s_rrm_Flags.assign_rej_received = 0;
    Bursts({{0x41, 20000}, {0x42, 20051}});
    const Bytes other = RequestReference(0x77, 30000);
    // References 1 and 3 are both ours, with wait indications 10 and 30. The expected 30 shows
    // that a later match replaces an earlier one.
    const Bytes refs[4] = {RequestReference(0x41, 20000), other, RequestReference(0x42, 20051), other};
    const std::uint8_t wi[4] = {10, 20, 30, 40};
    InHand in(PH_CCCH_IND, CcchInd(ImmAssRej(refs, wi)));
    p_rrm_InFsmMsgPtr = in.m;
    ASSERT_TRUE(rrm52_05CcchMsgCorrect());
    EXPECT_EQ(rrm56_28ImmediateAssignForUs(), RRM_IA_REJECT_OURS);
    EXPECT_EQ(v_rrm_WaitIndicationTime, 30) << "reference 3's wait indication";
    EXPECT_EQ(s_rrm_Flags.assign_rej_received, 1);
    // A second reject of the same access is not taken.
    const std::uint8_t wi2[4] = {50, 50, 50, 50};
    InHand again(PH_CCCH_IND, CcchInd(ImmAssRej(refs, wi2)));
    p_rrm_InFsmMsgPtr = again.m;
    EXPECT_EQ(rrm56_28ImmediateAssignForUs(), RRM_IA_NOT_OURS);
    EXPECT_EQ(v_rrm_WaitIndicationTime, 30);
    p_rrm_InFsmMsgPtr = nullptr;
  });
}

TEST(RrPaging, IdentitiesAndChannelNeeded) {
  const std::uint8_t tmsi[4] = {0x12, 0x34, 0x56, 0x78};
  const Bytes own = ImsiLv("001010123456789"), other = ImsiLv("001010999999999");
  // The length form with 0xF4, the type octet of a TMSI, is used where an identity carries its own
  // length, as in kP1. The bare 4 octets are for the fixed TMSI places of kP2 and kP3.
  const Bytes tmsi_lv = {5, 0xF4, 0x12, 0x34, 0x56, 0x78}, other_tmsi = {0x99, 0x99, 0x99, 0x99};
  // channel is compared only for blocks that page us, whereas packet is compared for every block
  // and is 0 unless the case says otherwise.
  struct Case {
    const char* name;
    Bytes block;
    bool ours;
    std::uint8_t channel;
    std::uint8_t packet = 0;
  };
  // In the rest octets of kP2 and kP3 a leading 1 announces the channel-needed fields, which
  // follow as plain 2-bit numbers. 0xC0 reads 1 10, so identity 3 needs channel 2. 0x88 reads 1 00
  // 01, which gives 0 for identity 3 and 1 for identity 4.
  const std::uint8_t kP1 = 0x21, kP2 = 0x22, kP3 = 0x24;
  // Page-mode octet: channel needed 1 in bits 5-4, channel needed 2 in bits 7-6 (04.08 10.5.2.8).
  const std::vector<Case> cases = {
      {"P1 IMSI in identity 1, SDCCH", Cat({{0x00, 0x06, kP1, 0x10}, own}), true, 1},
      {"P1 IMSI in identity 2, TCH/F", Cat({{0x00, 0x06, kP1, 0x80}, other, {0x17}, own}), true, 2},
      {"P1 TMSI, any channel", Cat({{0x00, 0x06, kP1, 0xC0}, tmsi_lv}), true, 0},
      {"P1 another IMSI", Cat({{0x00, 0x06, kP1, 0x00}, other}), false, 0},
      // P1 rest octets (10.5.2.23) against the padding 0x2B: L L L L, then H for packet page indication 1.
      {"P1 IMSI marked as a packet paging", Cat({{0x00, 0x06, kP1, 0x00}, own, {0x23}}), true, 0, 1},
      {"P1 IMSI in identity 2, only identity 1 marked", Cat({{0x00, 0x06, kP1, 0x00}, other, {0x17}, own, {0x23}}),
       true, 0, 0},
      {"P2 TMSI 2, TCH/H or TCH/F", Cat({{0x00, 0x06, kP2, 0xC0}, other_tmsi, {0x12, 0x34, 0x56, 0x78}}), true, 3},
      {"P2 IMSI in identity 3, channel from the rest octets",
       Cat({{0x00, 0x06, kP2, 0x00}, other_tmsi, other_tmsi, {0x17}, own, {0xC0}}), true, 2},
      {"P3 TMSI 4, channel needed 4 from the rest octet",
       Cat({{0x00, 0x06, kP3, 0x00}, other_tmsi, other_tmsi, other_tmsi, {0x12, 0x34, 0x56, 0x78}, {0x88}}), true, 1},
      {"P3 none of ours", Cat({{0x00, 0x06, kP3, 0x00}, other_tmsi, other_tmsi, other_tmsi, other_tmsi}), false, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.in_task([&] {
      SetImsi("001010123456789");
      v_rrm_TmsiValid = 1;
      std::memcpy(a_rrm_Tmsi, tmsi, 4);
      // No case expects 9, so a match that fails to store the channel needed is noticed.
      s_rrm_Assign.chan_desc.channel_type = 9;
      InHand in(PH_CCCH_IND, CcchInd(c.block));
      p_rrm_InFsmMsgPtr = in.m;
      EXPECT_EQ(rrm56_30OurPaging(), c.ours) << c.name;
      if (c.ours) {
        EXPECT_EQ(s_rrm_Assign.chan_desc.channel_type, c.channel) << c.name;
      }
      EXPECT_EQ(v_rrm_PagingForPacket, c.packet) << c.name;
      p_rrm_InFsmMsgPtr = nullptr;
    });
  }
}

TEST(RrEstablishmentCause, Gsm0408Table99) {
  // MM's initial message: protocol discriminator 5, message type, then the first octet of its body.
  struct Case {
    const char* name;
    Bytes msg;
    std::uint8_t call_type;
    std::uint8_t neci;
    std::uint8_t cause;
    std::uint8_t bits;
    std::uint8_t procedure;
  };
  const Bytes lu = {0x05, 0x08, 0x70, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x33, 0x05, 0xF4, 1, 2, 3, 4};
  const Bytes detach = {0x05, 0x01, 0x33, 0x05, 0xF4, 1, 2, 3, 4};
  // The service type fills the low half of the third octet, and 7 in the upper half means that no
  // ciphering key is available. cm(1) gives 0x71 there, an originating call, while 2 is an
  // emergency call, 4 short message and 8 supplementary service.
  auto cm = [](std::uint8_t service) {
    return Bytes{0x05, 0x24, static_cast<std::uint8_t>(0x70 | service), 0x03, 0x33, 0x19, 0x80, 0x05, 0xF4, 1, 2, 3, 4};
  };
  const Bytes reest = {0x05, 0x28, 0x07, 0x03, 0x33, 0x19, 0x80, 0x05, 0xF4, 1, 2, 3, 4};
  const std::vector<Case> cases = {
      {"location updating, NECI 0", lu, 255, 0, 0x00, 5, 1},
      {"location updating, NECI 1", lu, 255, 1, 0x00, 4, 1},
      {"IMSI detach, NECI 1", detach, 255, 1, 0x10, 4, 1},
      {"IMSI detach, NECI 0", detach, 255, 0, 0xE0, 5, 1},
      {"originating call type 1", cm(1), 1, 1, 0xE0, 5, 0},
      {"originating call type 0 without half rate", cm(1), 0, 1, 0xE0, 5, 0},
      {"originating call type 2", cm(1), 2, 1, 0xE0, 5, 0},
      {"emergency call, NECI 0", cm(2), 255, 0, 0xA0, 5, 0},
      {"emergency call, NECI 1", cm(2), 255, 1, 0xA0, 5, 0},
      {"short message, NECI 1", cm(4), 255, 1, 0x10, 4, 0},
      {"supplementary service, NECI 0", cm(8), 255, 0, 0xE0, 5, 0},
      {"call re-establishment", reest, 255, 1, 0xC0, 5, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.in_task([&c] {
      v_rrm_Neci = c.neci;
      // The start values 0x7F, 0 and 9 occur in no expected result, so a value that is left unset
      // cannot pass by chance.
      s_rrm_Access.establish_reason = 0x7F;
      s_rrm_Access.random_size = 0;
      v_rrm_Mm_Procedure = 9;
      // Three octets precede MM's message in the body: octet 0 stays 0, octet 1 is the call type
      // and octet 2 the length of the message.
      Bytes body(3 + c.msg.size());
      body[1] = c.call_type;
      body[2] = static_cast<std::uint8_t>(c.msg.size());
      std::copy(c.msg.begin(), c.msg.end(), body.begin() + 3);
      InHand in(RR_ESTABLISH_REQ, body);
      p_rrm_InFsmMsgPtr = in.m;
      p_rrm_Layer3MessagePtr = nullptr;
      rrm56_56SaveEstablishReasonFromMM();
      EXPECT_EQ(s_rrm_Access.establish_reason, c.cause) << c.name;
      EXPECT_EQ(s_rrm_Access.random_size, c.bits) << c.name;
      EXPECT_EQ(v_rrm_Mm_Procedure, c.procedure) << c.name;
      p_rrm_InFsmMsgPtr = nullptr;
    });
  }
}

// ---- Uplink messages as tshark reads them -----------------------------------------------------------------

TEST(RrUplinkPeer, EveryBuiltMessageDecodesAsSent) {
  // Every check in this test reads tshark's text, so without tshark the test ends here and counts
  // as passed.
  if (!tshark::present()) return;
  // build sets the globals that the builder reads and then calls it. op is the primitive that must
  // carry the message to LAPDm: DL_DATA_REQ on an existing link, DL_ESTABLISH_REQ for PAGING
  // RESPONSE, which opens one.
  struct Case {
    const char* name;
    std::function<void()> build;
    std::uint16_t op;
    std::vector<std::string> expect;  // texts tshark must show
  };
  const std::vector<Case> cases = {
      {"ASSIGNMENT FAILURE",
       [] {
         v_rrm_RrCause = 8;
         rrm56_19CreAssignFailure();
       },
       DL_DATA_REQ,
       {"Assignment Failure", "RR cause value: Handover impossible, timing advance out of range (8)"}},
      {"HANDOVER FAILURE",
       [] {
         v_rrm_RrCause = 111;
         rrm56_22CreHandoverFailure();
       },
       DL_DATA_REQ,
       {"Handover Failure", "(111)"}},
      {"RR STATUS with the check's cause",
       [] {
         v_rrm_RrCause = 96;
         rrm56_25CreRrStatus(0);
       },
       DL_DATA_REQ,
       {"RR Status", "Invalid mandatory information (96)"}},
      {"CIPHERING MODE COMPLETE with IMEISV",
       [] {
         // 0x11 is 0x01, start ciphering with A5/1, plus 0x10, the request to include the IMEISV
         // in the answer. The next case leaves that bit out. Being static, the message stays
         // allocated until the program ends, beyond the return of this lambda.
         static InHand in(DL_DATA_IND, DlData({0x06, 0x35, 0x11}));
         p_rrm_InFsmMsgPtr = in.m;
         rrm56_21CreCipherModeComplete();
         p_rrm_InFsmMsgPtr = nullptr;
       },
       DL_DATA_REQ,
       {"Ciphering Mode Complete", "Element ID: 0x17", "Mobile Identity Type: IMEISV (3)"}},
      {"CIPHERING MODE COMPLETE",
       [] {
         static InHand in(DL_DATA_IND, DlData({0x06, 0x35, 0x01}));
         p_rrm_InFsmMsgPtr = in.m;
         rrm56_21CreCipherModeComplete();
         p_rrm_InFsmMsgPtr = nullptr;
       },
       DL_DATA_REQ,
       {"Ciphering Mode Complete"}},
      {"CHANNEL MODE MODIFY ACKNOWLEDGE",
       [] {
         // The expected ARFCN 20, training sequence 1 and speech mode all come from this command,
         // since the acknowledgement repeats the channel description and the mode.
         static InHand in(DL_DATA_IND, DlData(Cat({{0x06, 0x10}, ChanDesc(kTchF, 1, 20), {0x01}})));
         p_rrm_InFsmMsgPtr = in.m;
         rrm56_20CreChannelModeModifyAck(1);
         p_rrm_InFsmMsgPtr = nullptr;
       },
       DL_DATA_REQ,
       {"Channel Mode Modify Acknowledge", "Single channel ARFCN: 20", "Training Sequence: 1",
        "Channel Mode: speech full rate or half rate version 1"}},
      {"CLASSMARK CHANGE",
       [] { rrm56_52CreClassmarkChangeMessage(); },
       DL_DATA_REQ,
       {"Classmark Change", "Mobile Station Classmark 2", "Mobile Station Classmark 3"}},
      {"PAGING RESPONSE with the IMSI",
       [] {
         SetImsi("001010123456789");
         // With no valid TMSI the response has to identify the mobile by its IMSI. The next case
         // sets both v_rrm_TmsiValid and tmsi_used to get the TMSI instead.
         v_rrm_TmsiValid = 0;
         v_rrm_EncryptKeySeq = 3;
         s_rrm_Assign.chan_desc.channel_type = 4;
         rrm56_24CrePagingResponseMsg();
       },
       DL_ESTABLISH_REQ,
       {"Paging Response", "IMSI (001010123456789)", "Ciphering Key Sequence Number: 3"}},
      {"PAGING RESPONSE with the TMSI",
       [] {
         v_rrm_TmsiValid = 1;
         s_rrm_Flags.tmsi_used = 1;
         const std::uint8_t t[4] = {0xDE, 0xAD, 0xBE, 0xEF};
         std::memcpy(a_rrm_Tmsi, t, 4);
         s_rrm_Assign.chan_desc.channel_type = 4;
         rrm56_24CrePagingResponseMsg();
       },
       DL_ESTABLISH_REQ,
       {"Paging Response", "0xdeadbeef"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.clear();
    rig.in_task([&c] {
      ServingBands();
      c.build();
    });
    const power_rig::Received* r = rig.last_to(kLapdm, c.op);
    ASSERT_NE(r, nullptr) << c.name;
    // The builder runs inside task kGmm here, yet the message must name RR as its sender.
    EXPECT_EQ(r->from, kRr);
    ASSERT_GE(r->full.size(), 2u);
    // The length octet is checked against the received size first, because the slice below would
    // otherwise read past the end of the buffer.
    ASSERT_LE(2u + r->full[1], r->full.size()) << c.name;
    const Bytes l3(r->full.begin() + 2, r->full.begin() + 2 + r->full[1]);
    const std::string text = tshark::dissect(l3, "gsm_a_dtap");
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << c.name << "\n" << text;
    // Besides malformed messages, anything that tshark flags with a warning fails the case too.
    EXPECT_EQ(text.find("Expert Info (Warning"), std::string::npos) << c.name << "\n" << text;
    for (const std::string& e : c.expect)
      EXPECT_NE(text.find(e), std::string::npos) << c.name << ": " << e << "\n" << text;
    // The upper half of the first octet names the kind of channel and the lower half the SAPI.
    // Both PAGING RESPONSE cases set channel type 4, an SDCCH/8, for which 2 is expected.
    if (c.op == DL_ESTABLISH_REQ) {
      EXPECT_EQ(r->full[0] >> 4, 2) << "SDCCH over SAPI 0";
    }
  }
}

}  // namespace
