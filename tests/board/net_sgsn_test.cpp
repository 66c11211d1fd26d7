// The scripted SGSN: LLC UI frames with their FCS (against tshark's llcgprs
// dissector), the uplink blocks put back together, the GMM and SM answers of
// the script (each read by tshark's gsm_a_gm dissector with nothing malformed)
// and outside input that is short or corrupt taken as nothing.
#include "board/net_sgsn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tshark.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// GMM messages from the handset (3GPP TS 24.008 9.4): ATTACH REQUEST of attach type `type`.
Bytes AttachRequest(std::uint8_t type) {
  return {0x08, 0x01, 0x02, 0xF5, 0xE0, static_cast<std::uint8_t>(0x70 | type),
          0x08, 0x02, 0x08, 0x09, 0x10, 0x10,
          0x10, 0x32, 0x54, 0x76, 0x98, 0x00,
          0xF1, 0x10, 0x00, 0x01, 0x00, 0x03,
          0x11, 0x31, 0x00};
}
// The same request by P-TMSI C0A1B2C3 (mobile identity type 4, even, F filler) instead of the IMSI.
Bytes AttachByPtmsi() {
  Bytes m = AttachRequest(1);
  const Bytes ptmsi = {0x05, 0xF4, 0xC0, 0xA1, 0xB2, 0xC3};
  m.erase(m.begin() + 8, m.begin() + 17);
  m.insert(m.begin() + 8, ptmsi.begin(), ptmsi.end());
  return m;
}
const Bytes kIdentityResponse = {0x08, 0x16, 0x08, 0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98};

Bytes Up(const Bytes& l3, std::uint16_t nu = 0) { return board::llc::build_ui(1, false, nu, true, l3); }

TEST(LlcFrames, FcsAndHeaderAsTheLlcDissectorReadsThem) {
  // The frame check sequence of 44.064 over a frame whose value is known: tshark says "correct".
  const Bytes f = board::llc::build_ui(1, true, 5, true, board::NetSgsn::identity_request(1));
  ASSERT_EQ(f.size(), 3u + 3u + 3u);
  EXPECT_EQ(f[0], 0x41) << "C/R 1 (the network's command), SAPI 1";
  EXPECT_EQ(f[1], 0xC0) << "UI, N(U) high bits 0";
  EXPECT_EQ(f[2], 5 << 2 | 1) << "N(U) 5, unciphered, protected mode";
  const auto u = board::llc::parse_ui(f.data(), f.size());
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->fcs_ok);
  EXPECT_EQ(u->nu, 5);
  if (!tshark::present()) return;
  const std::string v = tshark::dissect(f, "llcgprs");
  EXPECT_NE(v.find("(correct)"), std::string::npos) << v;
  EXPECT_NE(v.find("Identity Request"), std::string::npos) << v;
}

TEST(LlcFrames, UnprotectedFramesCoverOnlyTheFirstOctetsOfInformation) {
  Bytes f = board::llc::build_ui(7, false, 1, false, Bytes(30, 0x55));
  f[20] ^= 0xFF;  // past header + N202: not covered
  auto u = board::llc::parse_ui(f.data(), f.size());
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->fcs_ok);
  f[4] ^= 0xFF;  // covered
  u = board::llc::parse_ui(f.data(), f.size());
  ASSERT_TRUE(u);
  EXPECT_FALSE(u->fcs_ok);
}

TEST(LlcFrames, ShortOtherFormatsAndReservedSapisAreNoUiFrame) {
  struct Case {
    Bytes f;
    const char* why;
  } cases[] = {
      {{0x01, 0xC0, 0x01, 0, 0}, "shorter than header and FCS"},
      {{0x81, 0xC0, 0x01, 0, 0, 0}, "PD 1"},
      {{0x01, 0x00, 0x01, 0, 0, 0}, "an I frame"},
      {{0x00, 0xC0, 0x01, 0, 0, 0}, "SAPI 0 is reserved"},
      {{0x0F, 0xC0, 0x01, 0, 0, 0}, "SAPI 15 is reserved"},
  };
  for (const Case& c : cases) EXPECT_FALSE(board::llc::parse_ui(c.f.data(), c.f.size())) << c.why;
  EXPECT_FALSE(board::llc::parse_ui(nullptr, 0));
}

TEST(NetSgsn, AnswersFollowTheScript) {
  struct Case {
    const char* name;
    board::NetSgsn::Script script;
    std::vector<Bytes> uplink;          // layer-3 messages of the handset, in order
    std::vector<std::uint8_t> answers;  // message types of the answers, in order
  };
  board::NetSgsn::Script plain;
  board::NetSgsn::Script reject = plain;
  reject.attach_reject = 7;
  board::NetSgsn::Script identity = plain;
  identity.identity_first = true;
  board::NetSgsn::Script auth = plain;
  auth.authenticate = true;
  board::NetSgsn::Script rau_reject = plain;
  rau_reject.rau_reject = 9;
  board::NetSgsn::Script pdp_reject = plain;
  pdp_reject.pdp_reject = 27;
  board::NetSgsn::Script attach_silent = plain;
  attach_silent.attach_silent = true;
  board::NetSgsn::Script pdp_silent = plain;
  pdp_silent.pdp_silent = true;
  const Bytes rau = {0x08, 0x08, 0x00, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x00, 0x03, 0x11, 0x31, 0x00};
  const Bytes detach = {0x08, 0x05, 0x01};
  const Bytes switch_off = {0x08, 0x05, 0x09};
  const Bytes pdp = {0x0A, 0x41, 0x05, 0x03, 0x03, 0x23, 0x11, 0x1F, 0x02, 0x01, 0x21};
  // The authentication response carries the request's reference (1, the first one).
  const Bytes auth_rsp = {0x08, 0x13, 0x01, 0x22, 0x11, 0x22, 0x33, 0x44};
  const Case cases[] = {
      {"attach accepted", plain, {AttachRequest(1)}, {0x02}},
      {"attach rejected", reject, {AttachRequest(1)}, {0x04}},
      {"identity first", identity, {AttachRequest(1), kIdentityResponse}, {0x15, 0x02}},
      // 24.008 4.7.8.1: a P-TMSI the SGSN holds no subscriber for is identified by the IMSI first.
      {"attach by an unknown P-TMSI", plain, {AttachByPtmsi(), kIdentityResponse}, {0x15, 0x02}},
      {"attach by P-TMSI after one by IMSI", plain, {AttachRequest(1), AttachByPtmsi()}, {0x02, 0x02}},
      {"authentication first", auth, {AttachRequest(3), auth_rsp}, {0x12, 0x02}},
      {"routing area update", plain, {rau}, {0x09}},
      {"routing area update rejected", rau_reject, {rau}, {0x0B}},
      {"detach", plain, {detach}, {0x06}},
      {"switch-off detach: no answer", plain, {switch_off}, {}},
      {"PDP context", plain, {pdp}, {0x42}},
      {"PDP context rejected", pdp_reject, {pdp}, {0x43}},
      // A silent SGSN takes the request and answers nothing, however often it comes; what it is
      // not silent about is still answered.
      {"attach never answered", attach_silent, {AttachRequest(1), AttachRequest(1)}, {}},
      {"silent attach, routing area update answered", attach_silent, {AttachRequest(1), rau}, {0x09}},
      {"PDP context never answered", pdp_silent, {AttachRequest(1), pdp, pdp}, {0x02}},
  };
  for (const Case& c : cases) {
    board::NetSgsn sgsn(c.script);
    std::vector<std::uint8_t> got;
    std::uint16_t nu = 0;
    for (const Bytes& m : c.uplink) {
      const Bytes f = Up(m, nu++);
      for (const Bytes& a : sgsn.take_frame(0xC0001234, f.data(), f.size())) {
        const auto u = board::llc::parse_ui(a.data(), a.size());
        ASSERT_TRUE(u) << c.name;
        EXPECT_TRUE(u->fcs_ok) << c.name;
        EXPECT_EQ(u->sapi, 1) << c.name;
        ASSERT_GE(u->info.size(), 2u) << c.name;
        got.push_back(u->info[1]);
      }
    }
    EXPECT_EQ(got, c.answers) << c.name;
    EXPECT_EQ(sgsn.received().size(), c.uplink.size()) << c.name;
  }
}

// IMSI digits of a mobile identity (24.008 10.5.1.4): type 001, odd/even indication, BCD
// digits with an F filler after an even count.
TEST(NetSgsn, ImsiOfAMobileIdentity) {
  struct Row {
    Bytes value;
    const char* imsi;
  };
  const Row rows[] = {
      {{0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98}, "001010123456789"},
      {{0x01, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0xF8}, "00101012345678"},
      {{0x01, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98}, ""},        // even, but no filler
      {{0xF4, 0x12, 0x34, 0x56, 0x78}, ""},                          // a TMSI
      {{0x09, 0x10, 0x1A, 0x10, 0x32}, ""},                          // not a digit
      {{0x09, 0x10}, ""},                                            // three digits
      {{0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98, 0x10}, ""},  // 17 digits
      {{}, ""},
  };
  for (const Row& r : rows)
    EXPECT_EQ(board::NetSgsn::imsi_of(r.value.data(), r.value.size()), r.imsi) << ::testing::PrintToString(r.value);
}

// What the SGSN learns of the handset: the DRX parameter of the ATTACH REQUEST (split PG cycle
// code 8, no split on the CCCH, non-DRX timer 2 s) and the IMSI, from the request or from an
// IDENTITY RESPONSE when the request carried a P-TMSI; a request cut short teaches nothing.
TEST(NetSgsn, HandsetDrxAndImsiComeFromItsMessages) {
  {
    board::NetSgsn sgsn{board::NetSgsn::Script{}};
    const Bytes f = Up(AttachRequest(1));
    (void)sgsn.take_frame(0xC0001234, f.data(), f.size());
    ASSERT_TRUE(sgsn.drx().has_value());
    EXPECT_EQ(sgsn.drx()->split_pg_cycle_code, 8);
    EXPECT_FALSE(sgsn.drx()->split_on_ccch);
    EXPECT_EQ(sgsn.drx()->non_drx_timer, 2);
    EXPECT_EQ(sgsn.imsi(), "001010123456789");
  }
  {
    board::NetSgsn::Script s;
    s.identity_first = true;
    board::NetSgsn sgsn(s);
    // With a P-TMSI and split paging on the CCCH, non-DRX at most 8 s.
    const Bytes ptmsi = {0x08, 0x01, 0x02, 0xF5, 0xE0, 0x71, 0x07, 0x0C, 0x05, 0xF4, 0xC0, 0x00,
                         0x00, 0x42, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x00, 0x03, 0x11, 0x31, 0x00};
    const Bytes f = Up(ptmsi);
    (void)sgsn.take_frame(0xC0001234, f.data(), f.size());
    ASSERT_TRUE(sgsn.drx().has_value());
    EXPECT_EQ(sgsn.drx()->split_pg_cycle_code, 7);
    EXPECT_TRUE(sgsn.drx()->split_on_ccch);
    EXPECT_EQ(sgsn.drx()->non_drx_timer, 4);
    EXPECT_EQ(sgsn.imsi(), "");
    const Bytes r = Up(kIdentityResponse, 1);
    (void)sgsn.take_frame(0xC0001234, r.data(), r.size());
    EXPECT_EQ(sgsn.imsi(), "001010123456789");
  }
  {
    board::NetSgsn sgsn{board::NetSgsn::Script{}};
    const Bytes whole = AttachRequest(1);
    const Bytes cut(whole.begin(), whole.begin() + 7);  // one DRX octet
    const Bytes f = Up(cut);
    (void)sgsn.take_frame(0xC0001234, f.data(), f.size());
    EXPECT_FALSE(sgsn.drx().has_value());
    EXPECT_EQ(sgsn.imsi(), "");
    const Bytes short_identity(whole.begin(), whole.begin() + 12);  // identity cut
    const Bytes g = Up(short_identity, 1);
    (void)sgsn.take_frame(0xC0001234, g.data(), g.size());
    EXPECT_TRUE(sgsn.drx().has_value());
    EXPECT_EQ(sgsn.imsi(), "");
  }
}

TEST(NetSgsn, MessagesDecodeInTheGprsMobilityDissector) {
  board::NetSgsn::Script s;
  s.ptmsi = 0xC0000042;
  s.rand.fill(0x5A);
  s.ciphering_algorithm = 3;
  s.rai.lac = 0x1234;
  s.rai.rac = 7;
  board::NetSgsn sgsn(s);
  struct Case {
    Bytes l3;
    const char* want;  // tshark's name of the message and one of its fields
    const char* field;
  } cases[] = {
      {sgsn.attach_accept(1), "Attach Accept", "Routing Area Code (RAC): 0x07"},
      {board::NetSgsn::attach_reject(7), "Attach Reject", "GPRS services not allowed"},
      {sgsn.auth_ciph_request(1), "Authentication and Ciphering Req", "GEA/3"},
      {board::NetSgsn::identity_request(1), "Identity Request", "IMSI"},
      {board::NetSgsn::detach_accept(), "Detach Accept", "Force to standby"},
      {sgsn.rau_accept(0), "Routing Area Update Accept", "RA updated"},
      {board::NetSgsn::rau_reject(9), "Routing Area Update Reject", "MS identity cannot be derived"},
      {sgsn.activate_pdp_accept(0, 3, {0x23, 0x11, 0x1F}), "Activate PDP Context Accept", "192.0.2.10"},
      {board::NetSgsn::activate_pdp_reject(0, 27), "Activate PDP Context Reject", "Missing or unknown APN"},
  };
  // The network's own requests.
  const Bytes detach = sgsn.detach_request(1, 0x08);
  const Bytes pdp = sgsn.request_pdp_activation(0, {0x08, 'i', 'n', 't', 'e', 'r', 'n', 'e', 't'});
  if (!tshark::present()) return;
  for (const Case& c : cases) {
    const std::string v = tshark::dissect(board::llc::build_ui(1, true, 0, true, c.l3), "llcgprs");
    EXPECT_NE(v.find(c.want), std::string::npos) << c.want << "\n" << v;
    EXPECT_NE(v.find(c.field), std::string::npos) << c.want << ": " << c.field << "\n" << v;
    EXPECT_EQ(v.find("Malformed"), std::string::npos) << c.want << "\n" << v;
    EXPECT_EQ(v.find("(correct)") == std::string::npos, false) << c.want;
  }
  const std::string d = tshark::dissect(detach, "llcgprs");
  EXPECT_NE(d.find("Detach Request"), std::string::npos) << d;
  EXPECT_NE(d.find("re-attach required"), std::string::npos) << d;
  EXPECT_EQ(d.find("Malformed"), std::string::npos) << d;
  const std::string p = tshark::dissect(pdp, "llcgprs");
  EXPECT_NE(p.find("Request PDP Context Activation"), std::string::npos) << p;
  EXPECT_NE(p.find("internet"), std::string::npos) << p;
  EXPECT_EQ(p.find("Malformed"), std::string::npos) << p;
}

// The network's DEACTIVATE PDP CONTEXT REQUEST (24.008 9.5.14): only for a context it accepted,
// on that context's TI (here 2) with the flag of the side that did not originate it, the SM cause.
TEST(NetSgsn, NetworkDeactivatesTheAcceptedContext) {
  board::NetSgsn sgsn(board::NetSgsn::Script{});
  EXPECT_TRUE(sgsn.deactivate_pdp_request(36).empty()) << "no context yet";
  // ACTIVATE PDP CONTEXT REQUEST on TI 2: NSAPI 5, SAPI 3, QoS, IPv4 dynamic address.
  const Bytes act = Up({0x2A, 0x41, 0x05, 0x03, 0x03, 0x23, 0x11, 0x1F, 0x02, 0x01, 0x21});
  ASSERT_EQ(sgsn.take_frame(0xC0001234, act.data(), act.size()).size(), 1u);
  const Bytes d = sgsn.deactivate_pdp_request(36);
  ASSERT_EQ(d.size(), 3u + 3u + 3u);
  EXPECT_EQ(Bytes(d.begin() + 3, d.end() - 3), (Bytes{0xAA, 0x46, 36}));
  if (!tshark::present()) return;
  const std::string v = tshark::dissect(d, "llcgprs");
  EXPECT_NE(v.find("Deactivate PDP Context Request"), std::string::npos) << v;
  EXPECT_NE(v.find("Regular deactivation"), std::string::npos) << v;
  EXPECT_NE(v.find("TI flag: allocated by receiver"), std::string::npos) << v;
  EXPECT_NE(v.find("TIO: 2"), std::string::npos) << v;
  EXPECT_EQ(v.find("Malformed"), std::string::npos) << v;
  EXPECT_NE(v.find("(correct)"), std::string::npos) << v;
}

// An uplink CS-1 RLC data block of TFI 3 with the TLLI C0001234 (04.60 10.2.2): CV, BSN, the
// length indicator octets (none: E 1), then the data and 0x2B padding.
board::NetPacket::Block UplinkBlock(std::uint8_t cv, std::uint8_t bsn, const Bytes& li, const Bytes& data) {
  board::NetPacket::Block k;
  k.fill(0x2B);
  k[0] = static_cast<std::uint8_t>(cv << 2);
  k[1] = 3 << 1 | 1;
  k[2] = static_cast<std::uint8_t>(bsn << 1 | (li.empty() ? 1 : 0));
  std::size_t o = 3;
  for (std::uint8_t l : li) k[o++] = l;
  for (std::uint8_t t : {0xC0, 0x00, 0x12, 0x34}) k[o++] = t;
  for (std::uint8_t d : data) k[o++] = d;
  return k;
}

TEST(NetSgsn, UplinkBlocksArePutTogetherIntoFrames) {
  // Two frames over three CS-1 blocks with the TLLI: the first ends in block 1 behind a length
  // indicator with M 1, the second follows it and ends in block 2 (M 0, then padding).
  const Bytes a = Up(AttachRequest(1));  // 33 octets
  const Bytes b = Up({0x08, 0x03});      // ATTACH COMPLETE, 8 octets
  const Bytes a0(a.begin(), a.begin() + 16), a1(a.begin() + 16, a.begin() + 32), a2(a.begin() + 32, a.end());
  Bytes second = a2;
  second.insert(second.end(), b.begin(), b.end());
  board::NetSgsn sgsn{board::NetSgsn::Script{}};
  EXPECT_TRUE(sgsn.take_block(UplinkBlock(2, 0, {}, a0)).empty());
  EXPECT_TRUE(sgsn.take_block(UplinkBlock(1, 1, {}, a1)).empty());
  // Block 2: a's last octet (LI 1, M 1, E 0), then b (LI 8, M 0, E 1).
  const auto answers = sgsn.take_block(UplinkBlock(0, 2, {0x01 << 2 | 2, 0x08 << 2 | 1}, second));
  ASSERT_EQ(sgsn.received().size(), 2u);
  EXPECT_EQ(sgsn.received()[0].raw, a);
  EXPECT_EQ(sgsn.received()[1].raw, b);
  EXPECT_EQ(sgsn.received()[0].tlli, 0xC0001234u);
  EXPECT_EQ(answers.size(), 1u) << "the attach is answered, its completion is not";
  EXPECT_EQ(sgsn.bad_frames(), 0u);
}

// 04.60 10.4.14: when a frame's rest would fill a block that is not the TBF's last exactly, the
// block carries LI 0 (M 0, E 1) and one octet less, the frame's last octet going to the next
// block behind LI 1. A 32-octet short message frame on SAPI 7 in three CS-1 blocks with the TLLI
// (16, 15 and 1 octets), as the handset's RLC sends it; the SGSN answers the CP-DATA with CP-ACK
// and then CP-DATA with RP-ACK for the message reference (24.011 5.2, 7.3.2), on SAPI 7 with
// that SAPI's own N(U) from 0 (44.064 8.8), the transaction identifier's flag set.
TEST(NetSgsn, ShortMessageOnSapi7OverALengthIndicatorZeroIsAcknowledged) {
  // CP-DATA (TI 0), RP-DATA MS to network (MTI 0, MR 1, no originator, SC +123456), SUBMIT "hello".
  const Bytes sms = {0x09, 0x01, 0x17, 0x00, 0x01, 0x00, 0x04, 0x91, 0x21, 0x43, 0x65, 0x0E, 0x01,
                     0x01, 0x04, 0x81, 0x94, 0x71, 0x00, 0x00, 0x05, 0xE8, 0x32, 0x9B, 0xFD, 0x06};
  const Bytes f = board::llc::build_ui(7, false, 0, true, sms);
  ASSERT_EQ(f.size(), 32u);
  board::NetSgsn sgsn{board::NetSgsn::Script{}};
  EXPECT_TRUE(sgsn.take_block(UplinkBlock(2, 0, {}, Bytes(f.begin(), f.begin() + 16))).empty());
  EXPECT_TRUE(sgsn.take_block(UplinkBlock(1, 1, {0x00 << 2 | 1}, Bytes(f.begin() + 16, f.begin() + 31))).empty());
  const auto answers = sgsn.take_block(UplinkBlock(0, 2, {0x01 << 2 | 1}, Bytes(f.begin() + 31, f.end())));
  ASSERT_EQ(sgsn.received().size(), 1u);
  EXPECT_EQ(sgsn.received()[0].raw, f);
  EXPECT_EQ(sgsn.received()[0].pd, 0x09);
  EXPECT_EQ(sgsn.bad_frames(), 0u);
  ASSERT_EQ(answers.size(), 2u);
  const auto ack = board::llc::parse_ui(answers[0].data(), answers[0].size());
  const auto rp = board::llc::parse_ui(answers[1].data(), answers[1].size());
  ASSERT_TRUE(ack && rp);
  EXPECT_EQ(ack->sapi, 7);
  EXPECT_TRUE(ack->cr);
  EXPECT_EQ(ack->nu, 0);
  EXPECT_EQ(rp->nu, 1);
  EXPECT_EQ(ack->info, (Bytes{0x89, 0x04}));
  EXPECT_EQ(rp->info, (Bytes{0x89, 0x01, 0x02, 0x03, 0x01}));
  if (!tshark::present()) return;
  const auto t = tshark::dissect_each({answers[0], answers[1]}, "llcgprs");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NE(t[0].find("CP-ACK"), std::string::npos) << t[0];
  EXPECT_NE(t[1].find("RP-ACK (Network to MS)"), std::string::npos) << t[1];
  for (const auto& d : t) EXPECT_NE(d.find("(correct)"), std::string::npos) << d;
}

// The record of the frames sent keeps the newest ones, in order, within twice its bound: a long
// transfer's downlink does not grow the network's memory.
TEST(NetSgsn, TheFramesSentAreKeptWithinTheirBound) {
  board::NetSgsn sgsn{board::NetSgsn::Script{}};
  constexpr std::size_t kFrames = 5 * board::NetSgsn::kKeptSent + 3;
  Bytes last;
  for (std::size_t i = 0; i < kFrames; ++i) {
    last = sgsn.detach_request(1, std::nullopt);
    ASSERT_LE(sgsn.sent().size(), 2 * board::NetSgsn::kKeptSent);
  }
  ASSERT_GE(sgsn.sent().size(), board::NetSgsn::kKeptSent);
  EXPECT_EQ(sgsn.sent().back(), last);
  // UI frames of SAPI 1 numbered N(U) 0, 1, ... (44.064 6.3.5.2): the kept ones in a row.
  auto nu = [](const Bytes& f) { return ((f[1] & 0x07) << 6 | f[2] >> 2) & 0x1FF; };
  for (std::size_t k = 1; k < sgsn.sent().size(); ++k)
    EXPECT_EQ(nu(sgsn.sent()[k]), (nu(sgsn.sent()[k - 1]) + 1) % 512);
  EXPECT_EQ(nu(last), static_cast<int>((kFrames - 1) % 512));
}

TEST(NetSgsn, CorruptInputIsCountedAndNeverAnswered) {
  board::NetSgsn sgsn{board::NetSgsn::Script{}};
  Bytes f = Up(AttachRequest(1));
  f[10] ^= 0x01;
  EXPECT_TRUE(sgsn.take_frame(1, f.data(), f.size()).empty());
  EXPECT_EQ(sgsn.bad_frames(), 1u);
  // Messages too short for what they must carry: taken, not answered.
  for (const Bytes& m : {Bytes{0x08, 0x01}, Bytes{0x08, 0x01, 0x09, 0x00}, Bytes{0x08, 0x05},
                         Bytes{0x0A, 0x41, 0x05, 0x03, 0x09}, Bytes{0x08, 0x13}}) {
    const Bytes u = Up(m);
    EXPECT_TRUE(sgsn.take_frame(1, u.data(), u.size()).empty());
  }
  // Length indicators running past the block.
  board::NetPacket::Block k;
  k.fill(0);
  k[1] = 1;  // TI, then E 0 in every octet: the indicators never end
  EXPECT_TRUE(sgsn.take_block(k).empty());
  EXPECT_EQ(sgsn.bad_blocks(), 1u);
  k.fill(0x2B);
  k[0] = 0x40;  // a control block
  EXPECT_TRUE(sgsn.take_block(k).empty());
  EXPECT_EQ(sgsn.bad_blocks(), 2u);
  EXPECT_TRUE(sgsn.sent().empty());
}

TEST(NetSgsn, AfterAuthenticationWithAlgorithm3FramesAreCipheredBothWays) {
  board::NetSgsn::Script script;
  script.authenticate = true;
  script.ciphering_algorithm = 3;
  script.kc = {0x61, 0x13, 0x9E, 0x2B, 0x00, 0x44, 0x71, 0xC8};
  script.iov_ui = 0x1234;
  board::NetSgsn sgsn(script);
  const Bytes req = Up(AttachRequest(1));
  auto a = sgsn.take_frame(1, req.data(), req.size());
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0][2] & 0x02, 0) << "the AUTHENTICATION AND CIPHERING REQUEST goes in clear";
  EXPECT_FALSE(sgsn.ciphering());
  const Bytes rsp = Up({0x08, 0x13, 0x01, 0x22, 0x11, 0x22, 0x33, 0x44}, 1);
  a = sgsn.take_frame(1, rsp.data(), rsp.size());
  ASSERT_EQ(a.size(), 1u);
  EXPECT_TRUE(sgsn.ciphering());
  // The ATTACH ACCEPT: E set, unreadable in clear, read with the key in the downlink direction.
  Bytes f = a[0];
  EXPECT_EQ(f[2] & 0x02, 0x02);
  auto clear = board::llc::parse_ui(f.data(), f.size());
  ASSERT_TRUE(clear);
  EXPECT_FALSE(clear->fcs_ok);
  Bytes wrong = f;
  board::llc::gea3_ui(wrong, script.kc, script.iov_ui, false);  // the uplink direction's keystream
  EXPECT_FALSE(board::llc::parse_ui(wrong.data(), wrong.size(), true)->fcs_ok);
  board::llc::gea3_ui(f, script.kc, script.iov_ui, true);
  const auto u = board::llc::parse_ui(f.data(), f.size(), true);
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->fcs_ok);
  EXPECT_EQ(u->info, sgsn.attach_accept(1));
  // A ciphered uplink frame (the handset's ATTACH COMPLETE) is deciphered and taken; one
  // ciphered with another key fails its FCS.
  Bytes done = {0x01, 0xC0, static_cast<std::uint8_t>(2 << 2 | 3), 0x08, 0x03};
  const std::uint32_t v = board::llc::fcs(done.data(), done.size());
  for (int k = 0; k < 3; ++k) done.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  Bytes other = done;
  board::llc::gea3_ui(done, script.kc, script.iov_ui, false);
  board::llc::gea3_ui(other, {1, 2, 3, 4, 5, 6, 7, 8}, script.iov_ui, false);
  EXPECT_TRUE(sgsn.take_frame(1, done.data(), done.size()).empty());
  ASSERT_EQ(sgsn.received().size(), 3u);
  EXPECT_EQ(sgsn.received()[2].frame.info, (Bytes{0x08, 0x03}));
  EXPECT_EQ(sgsn.bad_frames(), 0u);
  (void)sgsn.take_frame(1, other.data(), other.size());
  EXPECT_EQ(sgsn.bad_frames(), 1u);
}

}  // namespace
