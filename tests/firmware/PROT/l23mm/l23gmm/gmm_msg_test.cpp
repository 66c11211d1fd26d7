// GMM air messages: the uplink builders decoded by tshark (gsm_a_dtap), the
// downlink decoder against messages of 3GPP TS 24.008 9.4, and the GPRS timer
// values in kernel ticks (two frames of 4615 us a tick).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "error_probe.h"
#include "gmm_msg.h"
#include "tshark.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// 24.008 10.5.5.12a, one full GSM E entry (power class 4, A5/1, multislot class 10,
// SMS 5, SM 2) and the end of the list: 45 bits.
const u8 kRaCap[] = {0x14, 0x31, 0x80, 0x28, 0x54, 0xA4};  // 0001 0100001 100 1 1000000 1100101 01010 0 1 0101 0010 0
const u8 kNetCap[] = {0x74, 0x20};
const u8 kDrx[] = {0x08, 0x00};
// The first octet is not part of the number: 0xF4 is four filler bits and identity type 4 (TMSI or
// P-TMSI). The four octets after it are the value 0x12345678, so the identity is 5 octets long in
// the calls below.
const u8 kPtmsi[] = {0xF4, 0x12, 0x34, 0x56, 0x78};
// Digits are stored low nibble first: 0x62 gives 2, 6, then 0xF2 gives 2 and the filler F of a
// two-digit network code, and 0x10 gives 0, 1.
const u8 kRai[] = {0x62, 0xF2, 0x10, 0x00, 0x01, 0x05};  // 262-01, LAC 1, RAC 5
const u8 kSig[] = {0xAA, 0xBB, 0xCC};

// Copies just the n octets the builder returned, so leftovers from an earlier message in a reused
// buffer do not reach tshark. The builder call may stand as the second argument, since it has
// finished before the copy starts.
Bytes Built(const u8* buf, u16 n) { return Bytes(buf, buf + n); }

// Besides giving the text to search, this fails the test when tshark marks the message malformed
// or attaches a warning or error to it. These are EXPECTs, so the caller still gets the text and
// its own checks run too.
std::string Dtap(const Bytes& m) {
  const std::string text = tshark::dissect(m, "gsm_a_dtap");
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  EXPECT_EQ(text.find("(Warning/"), std::string::npos) << text;
  EXPECT_EQ(text.find("(Error/"), std::string::npos) << text;
  return text;
}

using V = std::vector<std::uint64_t>;

}  // namespace

// The buffer is filled with 0x55 beforehand to show which octets the function writes: octets 4 to
// 7 keep the fill, and octets 10 and 11 hold the discriminator 8 and message type 1.
TEST(GmmMsg, FrameHeaderCarriesOffsetAndReference) {
  u8 f[GMM_FRAME_SHORT];
  std::fill(f, f + sizeof f, 0x55);
  gmm34_20PrepareFrame(f, GMM_PD, GMM_ATTACH_REQUEST);
  EXPECT_EQ(Bytes(f, f + 12), (Bytes{0, 0, 0, 0, 0x55, 0x55, 0x55, 0x55, 15, 0, 8, 1}));
}

// Without tshark the test returns early and passes with nothing checked. The three cases have each
// optional element, signature, READY timer and TMSI status, both present and absent at least once.
TEST(GmmMsg, AttachRequestDecodedByTshark) {
  if (!tshark::present()) return;
  struct Case {
    u8 type;
    bool sig, ready, no_tmsi;
  } cases[] = {{1, true, true, false}, {3, false, false, true}, {2, true, false, true}};
  for (const Case& c : cases) {
    // The initialisers follow the field order of the structure. The 7 is the key sequence number
    // checked below, and a null signature pointer makes the builder leave that element out.
    t_gmm_AttachReqIe ie{
        kNetCap, 2,    7,        c.type, kDrx, kPtmsi, 5, kRai, kRaCap, sizeof kRaCap, c.sig ? kSig : nullptr,
        c.ready, 0x22, c.no_tmsi};
    // The builder writes the layer 3 message from index 0, so the buffer is the frame size less
    // the offset at which layer 3 starts in a frame.
    u8 buf[GMM_FRAME_ATTACH_REQUEST - GMM_L3_OFFSET];
    const u16 n = gmm34_21BuildAttachReq(buf, &ie);
    // This has to stop the case, because Built would otherwise copy n octets from beyond the end
    // of buf.
    ASSERT_LE(n, sizeof buf);
    const std::string t = Dtap(Built(buf, n));
    EXPECT_NE(t.find("Attach Request (0x01)"), std::string::npos);
    EXPECT_EQ(tshark::field_values(t, "Type of attach"), V{c.type});
    EXPECT_EQ(tshark::field_values(t, "key sequence"), V{7});
    EXPECT_NE(t.find("TMSI/P-TMSI/M-TMSI/5G-TMSI: 305419896 (0x12345678)"), std::string::npos);
    EXPECT_NE(t.find("RAI: 262-1-1-5"), std::string::npos);
    // Exactly one value is expected. kRaCap starts 0001 (type 1), then 0100001, a length of 33
    // bits; 4 + 7 + 33 = 44, and the 45th bit is 0, which ends the list.
    EXPECT_EQ(tshark::field_values(t, "Access Technology Type"), V{1});
    // Comparing the search result with the flag checks both directions: the signature is there
    // when asked for and absent otherwise.
    EXPECT_EQ(t.find("P-TMSI Signature: 0xaabbcc") != std::string::npos, c.sig);
    // READY timer 0x22: unit 1 minute, value 2.
    EXPECT_EQ(tshark::field_values(t, "Timer value"), c.ready ? V{2} : V{});
    // An empty vector means tshark found no such field. The element is sent only when there is no
    // valid TMSI, and its flag is then 0.
    EXPECT_EQ(tshark::field_values(t, "TMSI flag"), c.no_tmsi ? V{0} : V{});
  }
}

TEST(GmmMsg, RoutingAreaUpdateRequestDecodedByTshark) {
  if (!tshark::present()) return;
  for (u8 type : {0, 1, 2, 3}) {
    // Types 1 and 2 are the combined updates, which concern the location area as well; 0 is a
    // plain and 3 a periodic routing area update.
    const bool combined = type == 1 || type == 2;
    // DRX and TMSI status go with the combined types only: a null DRX pointer and a false last
    // field leave them out. The signature is sent with all four types.
    t_gmm_RauReqIe ie{3, type, kRai, kRaCap, sizeof kRaCap, kSig, 1, 0x16, combined ? kDrx : nullptr, combined};
    u8 buf[GMM_FRAME_RAU_REQUEST - GMM_L3_OFFSET];
    const u16 n = gmm34_22BuildRauReq(buf, &ie);
    ASSERT_LE(n, sizeof buf);
    const std::string t = Dtap(Built(buf, n));
    EXPECT_NE(t.find("Routing Area Update Request (0x08)"), std::string::npos);
    EXPECT_EQ(tshark::field_values(t, "Update type"), V{type});
    EXPECT_EQ(tshark::field_values(t, "key sequence"), V{3});
    EXPECT_NE(t.find("RAI: 262-1-1-5"), std::string::npos);
    EXPECT_NE(t.find("P-TMSI Signature: 0xaabbcc"), std::string::npos);
    // DRX 0x08: split pg cycle code 8.
    EXPECT_EQ(t.find("DRX Parameter") != std::string::npos, combined);
    EXPECT_EQ(tshark::field_values(t, "TMSI flag"), combined ? V{0} : V{});
  }
}

TEST(GmmMsg, ShortUplinkMessagesDecodedByTshark) {
  if (!tshark::present()) return;
  // One buffer serves every message in this test, so each result has to be dissected or read
  // before the next builder call overwrites it.
  u8 b[40];
  EXPECT_NE(Dtap(Built(b, gmm34_24BuildShort(b, GMM_ATTACH_COMPLETE))).find("Attach Complete (0x03)"),
            std::string::npos);
  EXPECT_NE(Dtap(Built(b, gmm34_24BuildShort(b, GMM_DETACH_ACCEPT))).find("Detach Accept (0x06)"), std::string::npos);
  EXPECT_NE(Dtap(Built(b, gmm34_24BuildShort(b, GMM_PTMSI_REALLOC_COMPLETE))).find("P-TMSI Reallocation Complete"),
            std::string::npos);
  // Switch-off of a combined registration: power off bit and type 3.
  const std::string det = Dtap(Built(b, gmm34_23BuildDetachReq(b, 0x0B)));
  EXPECT_NE(det.find("Detach Request (0x05)"), std::string::npos);
  // 0x0B is binary 1011: the 8 is the power-off bit and the low three bits give type 3.
  EXPECT_EQ(tshark::field_values(det, "Type of detach"), V{3});
  // Reads the detach request still lying in b, so this check must stay ahead of the status message
  // built next.
  EXPECT_EQ(b[2], 0x0B);
  const std::string st = Dtap(Built(b, gmm34_26BuildStatus(b, 96)));
  EXPECT_NE(st.find("GMM Cause: Invalid mandatory information (96)"), std::string::npos);
  // RAU COMPLETE: NSAPI 5 -> N-PDU 0x12 (24.008 10.5.5.11, 12 bits a pair).
  const u8 list[] = {2, 0x51, 0x20};
  // The list starts with its length, 2. The octets 0x51 0x20 then split into the nibble 5 (NSAPI),
  // the eight bits 0x12 and a zero nibble as padding.
  const std::string rc = Dtap(Built(b, gmm34_25BuildRauCmpl(b, list)));
  EXPECT_NE(rc.find("NSAPI 5: 0x12 (18)"), std::string::npos);
  const u8 empty[] = {0};
  // A list of length 0 adds no element, leaving only the discriminator and the message type.
  EXPECT_EQ(gmm34_25BuildRauCmpl(b, empty), 2);
}

TEST(GmmMsg, AuthCiphAndIdentityResponsesDecodedByTshark) {
  if (!tshark::present()) return;
  u8 b[GMM_FRAME_AUTH_CIPH_RESPONSE];
  const u8 sres[] = {1, 2, 3, 4};
  // The low nibble of the first octet is identity type 3 with the even-count bit clear; its high
  // nibble is the first digit. The other digits follow low nibble first, and since 16 digits end
  // in half an octet, the last octet 0xF8 is digit 8 plus filler.
  const u8 imeisv[] = {0x33, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xF8};  // 3112233445566778
  std::string t = Dtap(Built(b, gmm34_27BuildAuthCiphResp(b, 5, sres, imeisv, sizeof imeisv)));
  EXPECT_EQ(tshark::field_values(t, "A&C reference number"), V{5});
  EXPECT_NE(t.find("SRES value: 01020304"), std::string::npos);
  EXPECT_NE(t.find("IMEISV (3112233445566778)"), std::string::npos);
  // Null SRES and IMEISV pointers drop both elements. What remains is 3 octets, with the reference
  // number 9 in the low nibble of the last.
  EXPECT_EQ(gmm34_27BuildAuthCiphResp(b, 9, nullptr, nullptr, 0), 3);
  EXPECT_EQ(Bytes(b, b + 3), (Bytes{0x08, 0x13, 0x09}));
  t = Dtap(Built(b, gmm34_28BuildIdentityResp(b, kPtmsi, 5)));
  EXPECT_NE(t.find("Identity Response (0x16)"), std::string::npos);
  EXPECT_NE(t.find("(0x12345678)"), std::string::npos);
}

// Downlink messages of 24.008 9.4 and the decoder's results.
TEST(GmmMsg, DecoderResults) {
  ErrorProbe probe;
  struct Case {
    const char* what;
    Bytes m;
    u8 result, type;
  } cases[] = {
      {"empty", {}, GMM_DEC_TOO_SHORT, 255},
      {"one octet", {0x08}, GMM_DEC_TOO_SHORT, 255},
      {"SM message", {0x0A, 0x42}, GMM_DEC_SM, 255},
      {"test mode", {0x0F, 0x24, 0x80, 0x10, 0x00}, GMM_DEC_TEST, 255},
      {"MM discriminator", {0x05, 0x02}, GMM_DEC_OTHER_PD, 255},
      {"uplink ATTACH REQUEST", {0x08, 0x01, 0x00}, GMM_DEC_UNHANDLED, 255},
      {"unknown type", {0x08, 0x7F}, GMM_DEC_UNHANDLED, 255},
      {"ATTACH ACCEPT", {0x08, 0x02, 0x11, 0x49, 0x04, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05}, GMM_DEC_OK, 0x02},
      {"ATTACH ACCEPT short", {0x08, 0x02, 0x11, 0x49, 0x04, 0x62, 0xF2, 0x10, 0x00, 0x01}, GMM_DEC_TOO_SHORT, 255},
      {"ATTACH ACCEPT result 2",
       {0x08, 0x02, 0x02, 0x49, 0x04, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05},
       GMM_DEC_INVALID,
       255},
      {"ATTACH ACCEPT P-TMSI of 6",
       {0x08, 0x02, 0x01, 0x49, 0x04, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05, 0x18, 6, 0xF4, 1, 2, 3, 4, 5},
       GMM_DEC_INVALID,
       0x02},
      {"ATTACH ACCEPT IEI 0x05",
       {0x08, 0x02, 0x01, 0x49, 0x04, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05, 0x05, 0x01, 0x00},
       GMM_DEC_INVALID,
       0x02},
      {"ATTACH ACCEPT cut TV",
       {0x08, 0x02, 0x01, 0x49, 0x04, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05, 0x19, 0xAA},
       GMM_DEC_TOO_SHORT,
       0x02},
      {"ATTACH REJECT", {0x08, 0x04, 0x07}, GMM_DEC_OK, 0x04},
      {"ATTACH REJECT with T3302", {0x08, 0x04, 0x07, 0x2A, 0x01, 0x21}, GMM_DEC_OK, 0x04},
      {"ATTACH REJECT short", {0x08, 0x04}, GMM_DEC_TOO_SHORT, 255},
      {"DETACH REQUEST", {0x08, 0x05, 0x01, 0x25, 0x02}, GMM_DEC_OK, 0x05},
      {"DETACH ACCEPT", {0x08, 0x06, 0x00}, GMM_DEC_OK, 0x06},
      {"RAU ACCEPT", {0x08, 0x09, 0x10, 0x49, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05}, GMM_DEC_OK, 0x09},
      {"RAU ACCEPT result 2", {0x08, 0x09, 0x20, 0x49, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05}, GMM_DEC_INVALID, 255},
      {"RAU ACCEPT list of 18",
       {0x08, 0x09, 0x00, 0x49, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05, 0x26, 18, 1,  2,  3,
        4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15, 16, 17, 18},
       GMM_DEC_INVALID,
       0x09},
      {"RAU REJECT", {0x08, 0x0B, 0x09, 0x00}, GMM_DEC_OK, 0x0B},
      {"RAU REJECT short", {0x08, 0x0B, 0x09}, GMM_DEC_TOO_SHORT, 255},
      {"P-TMSI REALLOCATION",
       {0x08, 0x10, 5, 0xF4, 1, 2, 3, 4, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05, 0x01},
       GMM_DEC_OK,
       0x10},
      {"P-TMSI REALLOCATION length 6",
       {0x08, 0x10, 6, 0xF4, 1, 2, 3, 4, 5, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05},
       GMM_DEC_INVALID,
       255},
      {"AUTH&CIPH GEA/3", {0x08, 0x12, 0x13, 0x50}, GMM_DEC_OK, 0x12},
      {"AUTH&CIPH GEA/2", {0x08, 0x12, 0x02, 0x50}, GMM_DEC_INVALID, 255},
      {"AUTH&CIPH GEA/1", {0x08, 0x12, 0x01, 0x50}, GMM_DEC_INVALID, 255},
      {"AUTH&CIPH REJECT", {0x08, 0x14}, GMM_DEC_OK, 0x14},
      {"IDENTITY REQUEST", {0x08, 0x15, 0x02}, GMM_DEC_OK, 0x15},
      {"IDENTITY REQUEST type 5", {0x08, 0x15, 0x05}, GMM_DEC_INVALID, 255},
      {"GMM STATUS", {0x08, 0x20, 0x60}, GMM_DEC_OK, 0x20},
      {"GMM INFORMATION", {0x08, 0x21, 0x43, 0x05, 0x80, 0x41, 0x42, 0x43, 0x44}, GMM_DEC_OK, 0x21},
  };
  // The rows pair near misses with the part at fault. An ATTACH ACCEPT of 10 octets lacks part of
  // its 11 mandatory ones, so the type is 255; the cut TV row has all 11 and then a signature with
  // one octet of three, so the result is also too short but the type stays 0x02. The result sits
  // in the low nibble of ATTACH ACCEPT (0x02) and the high nibble of RAU ACCEPT (0x20).
  for (const Case& c : cases) {
    // The test gives d no value, so the 255 expected after an early refusal has to be written by
    // the decoder.
    t_gmm_Decoded d;
    // For the empty row data() may be null, so the decoder has to settle that case from the length
    // alone.
    EXPECT_EQ(gmm34_99DecodeLlmUnitDataInd(c.m.data(), static_cast<u16>(c.m.size()), &d), c.result) << c.what;
    // A rejected mandatory part leaves the type at 255; a bad optional part keeps it.
    EXPECT_EQ(d.v_MsgType, c.type) << c.what;
  }
}

TEST(GmmMsg, AttachAcceptFields) {
  ErrorProbe probe;
  // Combined result with follow-on, force to standby, T3312 54 min, SMS priority 4,
  // READY timer 44 s, P-TMSI, signature, MS identity of length 7 (first 5 kept),
  // cause 16, and T3302 and equivalent-PLMN IEs skipped.
  const Bytes m = {0x08, 0x02, 0x1B, 0x49, 0x04, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05, 0x17, 0x16, 0x18, 0x05,
                   0xF4, 0xCA, 0xFE, 0xBA, 0xBE, 0x19, 0x01, 0x02, 0x03, 0x23, 0x07, 0xF4, 0x11, 0x22, 0x33,
                   0x44, 0x55, 0x66, 0x25, 0x10, 0x2A, 0x01, 0x21, 0x4A, 0x03, 0x62, 0xF2, 0x20};
  t_gmm_Decoded d;
  // ASSERT, because the field checks below mean something only for a fully decoded message.
  ASSERT_EQ(gmm34_99DecodeLlmUnitDataInd(m.data(), static_cast<u16>(m.size()), &d), GMM_DEC_OK);
  // The octet 0x1B splits into high nibble 1, force to standby, and low nibble 1011, where the low
  // three bits are result 3 and the 8 is follow-on.
  EXPECT_EQ(d.v_AttachResult, 3);
  EXPECT_EQ(d.v_ForceToStandby, 1);
  // The raw timer octet is kept: unit bits 010 (decihours) and value 9, which is 54 minutes.
  // Conversion to ticks is done separately by gmm41_02CalcTimerInTick.
  EXPECT_EQ(d.v_PeriodicRaTimer, 0x49);
  EXPECT_EQ(d.v_RadioPrioritySms, 4);
  EXPECT_EQ(Bytes(d.a_Rai, d.a_Rai + 6), Bytes(kRai, kRai + 6));
  EXPECT_EQ(d.v_ReadyTimerPresent, 1);
  EXPECT_EQ(d.v_ReadyTimer, 0x16);
  EXPECT_EQ(d.v_PtmsiPresent, 1);
  EXPECT_EQ(Bytes(d.a_Ptmsi, d.a_Ptmsi + d.v_PtmsiLen), (Bytes{0xF4, 0xCA, 0xFE, 0xBA, 0xBE}));
  EXPECT_EQ(d.v_PtmsiSignaturePresent, 1);
  EXPECT_EQ(Bytes(d.a_PtmsiSignature, d.a_PtmsiSignature + 3), (Bytes{1, 2, 3}));
  EXPECT_EQ(d.v_MsIdentityPresent, 1);
  // The stored length is the 5 octets kept, not the 7 received. A P-TMSI longer than 5 is refused
  // instead, as the results table shows.
  EXPECT_EQ(d.v_MsIdentityLen, 5);
  EXPECT_EQ(Bytes(d.a_MsIdentity, d.a_MsIdentity + 5), (Bytes{0xF4, 0x11, 0x22, 0x33, 0x44}));
  // Finding the cause proves that the decoder stepped over all 7 identity octets: had it moved on
  // by 5, it would have taken 0x55 for the next element.
  EXPECT_EQ(d.v_CausePresent, 1);
  EXPECT_EQ(d.v_Cause, 16);
}

TEST(GmmMsg, DownlinkFieldsTable) {
  ErrorProbe probe;
  // The same structure is decoded into again and again, so a field left over from the previous
  // message would show up in the checks that expect 0.
  t_gmm_Decoded d;
  // DETACH REQUEST types (24.008 10.5.5.5): 1 re-attach required -> 3, 2 not
  // required -> 1, 3 IMSI detach -> 2, other values -> not required.
  const u8 detach[][2] = {{1, 3}, {2, 1}, {3, 2}, {5, 1}, {0, 1}, {7, 1}};
  for (const auto& t : detach) {
    // The high nibble 1 is force to standby and the low bits are the type under test. The message
    // ends there, so no cause may be reported.
    const Bytes m = {0x08, 0x05, static_cast<u8>(0x10 | t[0])};
    ASSERT_EQ(gmm34_99DecodeLlmUnitDataInd(m.data(), 3, &d), GMM_DEC_OK);
    EXPECT_EQ(d.v_DetachType, t[1]) << int(t[0]);
    EXPECT_EQ(d.v_ForceToStandby, 1);
    EXPECT_EQ(d.v_CausePresent, 0);
  }
  // RAU ACCEPT: combined result, no force to standby, N-PDU list of 5 octets.
  const Bytes rau = {0x08, 0x09, 0x10, 0x49, 0x62, 0xF2, 0x10, 0x00, 0x01, 0x05, 0x26, 5, 0x51, 0x26, 0x34, 0x75, 0x60};
  ASSERT_EQ(gmm34_99DecodeLlmUnitDataInd(rau.data(), static_cast<u16>(rau.size()), &d), GMM_DEC_OK);
  // Here the nibbles are the other way round from ATTACH ACCEPT: in 0x10 the high nibble is the
  // result, 1, and the low nibble is force to standby, 0.
  EXPECT_EQ(d.v_UpdateResult, 1);
  EXPECT_EQ(d.v_ForceToStandby, 0);
  EXPECT_EQ(d.v_NpduListPresent, 1);
  // The list is kept with its length in front, the same layout gmm34_25BuildRauCmpl takes.
  EXPECT_EQ(Bytes(d.a_NpduNumberList, d.a_NpduNumberList + 6), (Bytes{5, 0x51, 0x26, 0x34, 0x75, 0x60}));
  // AUTHENTICATION AND CIPHERING REQUEST: GEA/3, IMEISV asked, reference 5, RAND, CKSN 2.
  Bytes ac = {0x08, 0x12, 0x13, 0x51, 0x21};
  // Each RAND octet equals its index, so finding 15 at index 15 shows that the field was copied
  // from the right start and to its end.
  for (u8 i = 0; i < 16; ++i) ac.push_back(i);
  // A one-octet element: the tag 8 is the high nibble and the CKSN, 2, the low one.
  ac.push_back(0x82);
  ASSERT_EQ(gmm34_99DecodeLlmUnitDataInd(ac.data(), static_cast<u16>(ac.size()), &d), GMM_DEC_OK);
  // The octet 0x13 holds the algorithm 3 in its low bits and the IMEISV request in its high
  // nibble.
  EXPECT_EQ(d.v_CipherAlgo, 3);
  EXPECT_EQ(d.v_ImeisvReq, 1);
  EXPECT_EQ(d.v_ForceToStandby, 1);
  // The octet 0x51 holds the reference 5 in its high nibble and force to standby in its low one.
  EXPECT_EQ(d.v_AcRefNumber, 5);
  EXPECT_EQ(d.v_RandPresent, 1);
  EXPECT_EQ(d.a_Rand[15], 15);
  EXPECT_EQ(d.v_CksnPresent, 1);
  EXPECT_EQ(d.v_Cksn, 2);
  // P-TMSI REALLOCATION COMMAND with a signature.
  const Bytes pr = {0x08, 0x10, 5, 0xF4, 1, 2, 3, 4, 0x62, 0xF2, 0x10, 0x00, 0x02, 0x07, 0x01, 0x19, 9, 8, 7};
  ASSERT_EQ(gmm34_99DecodeLlmUnitDataInd(pr.data(), static_cast<u16>(pr.size()), &d), GMM_DEC_OK);
  EXPECT_EQ(d.v_PtmsiLen, 5);
  EXPECT_EQ(d.a_Ptmsi[4], 4);
  EXPECT_EQ(d.a_Rai[5], 7);
  EXPECT_EQ(d.v_ForceToStandby, 1);
  EXPECT_EQ(Bytes(d.a_PtmsiSignature, d.a_PtmsiSignature + 3), (Bytes{9, 8, 7}));
  // IDENTITY REQUEST for the IMEISV; RAU REJECT cause 9 with force to standby.
  const Bytes id = {0x08, 0x15, 0x03};
  ASSERT_EQ(gmm34_99DecodeLlmUnitDataInd(id.data(), 3, &d), GMM_DEC_OK);
  EXPECT_EQ(d.v_IdentityType, 3);
  const Bytes rj = {0x08, 0x0B, 0x09, 0x01};
  ASSERT_EQ(gmm34_99DecodeLlmUnitDataInd(rj.data(), 4, &d), GMM_DEC_OK);
  EXPECT_EQ(d.v_Cause, 9);
  EXPECT_EQ(d.v_ForceToStandby, 1);
}

// GPRS timer octets of 24.008 10.5.7.3 in ticks of two frames (4615 us).
TEST(GmmTimers, OctetsToTicks) {
  struct Case {
    u8 octet;
    u32 ticks;
  } cases[] = {
      {0x00, 0},        // value 0: no timer
      {0x16, 4768},     // 22 x 2 s = 44 s: 9534 frames
      {0x1F, 6718},     // 62 s
      {0x21, 6481},     // 1 min = 12960 frames
      {0x49, 349921},   // 9 decihours = 54 min
      {0x5F, 1205281},  // 31 decihours
      {0xE5, 0},        // deactivated
      {0x61, 6501},     // unit 3 taken as minutes: 60 s / 4615 us = 13001 frames
      {0xC2, 13002},    // unit 6 as minutes, 2 min: 26002 frames
      {0x60, 0},        // unit 3, value 0
  };
  // Nonzero results are whole frames halved, rounded down, plus one: 44 s is 9534 frames, so 4767
  // + 1 = 4768. A minute in unit 1 counts as 12960 frames, but units 3 and 6 go through 4615 us a
  // frame, which is why 0x21 and 0x61 differ.
  for (const Case& c : cases) EXPECT_EQ(gmm41_02CalcTimerInTick(c.octet), c.ticks) << std::hex << int(c.octet);
}

TEST(GmmTimers, T3302AndExtinction) {
  // decihours x 77760 frames / 2 + 1; 0 is the 24.008 default of 12 minutes.
  EXPECT_EQ(gmm41_07T3302InTick(1), 38881u);
  EXPECT_EQ(gmm41_07T3302InTick(9), 349921u);
  // The octet is a plain count of decihours, not split into unit and value: 255 x 77760 / 2 + 1 =
  // 9914401, which needs more than 16 bits.
  EXPECT_EQ(gmm41_07T3302InTick(255), 9914401u);
  // Zero stands for 2 decihours here, while a zero value in the GPRS timer octets above means no
  // timer.
  EXPECT_EQ(gmm41_07T3302InTick(0), gmm41_07T3302InTick(2));
  EXPECT_EQ(gmm41_07T3302InTick(0), 77761u);
  // 1000 ms = 216 frames.
  EXPECT_EQ(gmm41_08ExtinctionInTick(1000), 109u);
  // 5000 ms is 1083 whole frames. Halving gives 541 ticks, or 1082 frames, which would be too
  // short; the added tick brings it to 1084.
  EXPECT_EQ(gmm41_08ExtinctionInTick(5000), 542u);
}
