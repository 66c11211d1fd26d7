// The short-message codec's fields (GSM 03.40 9.2.3, GSM 03.38 4), its user data and header,
// malformed messages, the operations on encoded PDUs and the EF SMS / EF SMSP records
// (GSM 11.11 10.5.3, 10.5.6). Expected values are those of the standards.
#include <cstring>
#include <string>
#include <vector>

#include "../upvi/upv_reports.h"
#include "spmcodec.h"
#include "spm_codec_cases.h"
#include "spmcodec.h"

namespace {

using namespace spm_cases;

// Most tests decode octets written out by hand, compare the fields, and encode them back to the
// same octets. Decoding also writes globals of the codec: the message-waiting entries in
// a_spm_SpecialMsg and the two port addresses. The tests read these right after the call that sets
// them, so keep that order when adding checks.
class SpmFields : public UpvTest {};

TEST_F(SpmFields, RelativeValidityPeriodsDecodeToTheirDurationAndEncodeBack) {
  struct Case {
    u8 vp, weeks, days, hours, minutes;
  };
  // 03.40 9.2.3.12.1: 0-143 (VP+1) x 5 min, 144-167 12 h + (VP-143) x 30 min, 168-196
  // (VP-166) days, 197-255 (VP-192) weeks.
  const Case cases[] = {{0, 0, 0, 0, 5},   {143, 0, 0, 12, 0}, {144, 0, 0, 12, 30}, {167, 0, 0, 24, 0},
                        {168, 0, 2, 0, 0}, {196, 4, 2, 0, 0},  {197, 5, 0, 0, 0},   {255, 63, 0, 0, 0}};
  // The rows sit at both ends of each range. 143 gives 144 x 5 = 720 minutes, held as 12 hours and
  // 0 minutes; 167 gives 12 h + 24 x 30 min, held as 24 hours and not as a day; 196 gives 30 days,
  // held as 4 weeks and 2 days.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.vp));
    t_spm_RelativeTime t;
    spm2_19DecodeRelativeTime(c.vp, &t);
    EXPECT_EQ(t.v_NbWeeks, c.weeks);
    EXPECT_EQ(t.v_NbDays, c.days);
    EXPECT_EQ(t.v_NbHours, c.hours);
    EXPECT_EQ(t.v_NbMinutes, c.minutes);
    // The split decides the way back: 4 weeks and 2 days must give 4 x 7 + 2 + 166 = 196, a day
    // code, while 5 weeks alone gives 5 + 192 = 197.
    EXPECT_EQ(spm2_44EncodeRelativeTime(&t), c.vp);
  }
  // The shortest period with a code is 5 minutes, so an empty duration has none of its own. It
  // encodes as 255, the octet that decodes to 63 weeks, and so does not survive a round trip.
  const t_spm_RelativeTime none = {0, 0, 0, 0};
  EXPECT_EQ(spm2_44EncodeRelativeTime(&none), 255);
}

TEST_F(SpmFields, TimeZoneSignIsBitThreeOfTheSeventhOctet) {
  struct Case {
    u8 octet;
    const char *zone, *sign;
  };
  // The semi-octets are swapped, so the tens digit shares the low half with the sign. 0x48 has low
  // half 8, which is the sign with tens 0, and units 4: "-" and "04". 0x0A has low half 1010, the
  // sign with tens 2, and units 0: "-" and "20".
  for (const Case& c : {Case{0x48, "04", "-"}, Case{0x40, "04", "+"}, Case{0x0A, "20", "-"}}) {
    SCOPED_TRACE(int(c.octet));
    // The other six octets are swapped digits without a sign: 0x21 is year "12", 0x30 month "03",
    // 0x04 second "40".
    const u8 in[7] = {0x21, 0x30, 0x11, 0x51, 0x23, 0x04, c.octet};
    t_spm_TimeInfo t;
    spm2_13DecodeTimeInfo(in, SPM_VPF_ABSOLUTE, &t);
    EXPECT_STREQ(t.s_AbsTime.a_Year, "12");
    EXPECT_STREQ(t.s_AbsTime.a_Month, "03");
    EXPECT_STREQ(t.s_AbsTime.a_Second, "40");
    EXPECT_STREQ(t.s_AbsTime.a_TimeZone, c.zone);
    EXPECT_STREQ(t.s_AbsTime.a_DiffSign, c.sign);
    u8 out[7] = {};
    spm2_41EncodeTimeInfo(&t, SPM_VPF_ABSOLUTE, out);
    // The encoder has to put the sign back into the low half of the seventh octet; losing it would
    // turn 0x48 into 0x40.
    EXPECT_EQ(Bytes(out, out + 7), Bytes(in, in + 7));
  }
}

TEST_F(SpmFields, DataCodingSchemesGiveAlphabetClassAndMessageWaiting) {
  struct Case {
    u8 dcs;
    bool user_data;
    u8 alphabet, klass;
    // In waiting, 1 is an active indication, 2 an inactive one and 0 none at all. In stored, 1 is
    // keep, 2 is do not keep and 0 leaves it unsaid.
    int type, waiting, stored;  // the message-waiting entry set (-1 none)
  };
  const Case cases[] = {
      {0x00, true, SPM_ALPHABET_7_BIT, SPM_NO_CLASS, -1, 0, 0},
      {0x10, true, SPM_ALPHABET_7_BIT, 0, -1, 0, 0},
      {0x04, true, SPM_ALPHABET_8_BIT_DATA, SPM_NO_CLASS, -1, 0, 0},
      {0x08, true, SPM_ALPHABET_UCS2, SPM_NO_CLASS, -1, 0, 0},
      {0x19, true, SPM_ALPHABET_UCS2, 1, -1, 0, 0},
      {0xF1, true, SPM_ALPHABET_7_BIT, 1, -1, 0, 0},
      {0xF6, true, SPM_ALPHABET_8_BIT_DATA, 2, -1, 0, 0},
      // 1100: discard, 1101: store (default alphabet), 1110: store (UCS-2); bit 3 active.
      {0xC8, true, SPM_ALPHABET_7_BIT, 0, 0, 1, 0},
      {0xC8, false, SPM_ALPHABET_7_BIT, SPM_NO_CLASS, 0, 1, 2},
      {0xD9, true, SPM_ALPHABET_7_BIT, SPM_NO_CLASS, 1, 1, 1},
      {0xE2, true, SPM_ALPHABET_UCS2, SPM_NO_CLASS, 2, 2, 1},
  };
  // In the message-waiting groups the low two bits choose the entry. 0xD9 ends in 1001: active,
  // entry 1. 0xE2 ends in 0010: inactive, entry 2. 0xC8 appears twice because the discard group
  // depends on user data: with it the message becomes class 0, without it the entry is marked as
  // not to be kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.dcs));
    // Entries keep their values between calls, so without the reset the indication of one row
    // would show up in the next.
    spm2_90ResetSpecialIndications();
    // The decoder takes this from a global and not from an argument, so it must be set before the
    // call. The last row leaves it at 0.
    v_spm_no_user_data = c.user_data ? 0 : 1;
    t_spm_DataCodingScheme d;
    spm2_12DecodeDCS(c.dcs, &d, true);
    EXPECT_EQ(d.v_Alphabet, c.alphabet);
    EXPECT_EQ(d.v_Class, c.klass);
    // Every entry is looked at, not just the expected one, so an indication filed under the wrong
    // type fails as well.
    for (int t = 0; t < SPM_SPECIAL_TYPES; ++t) {
      EXPECT_EQ(a_spm_SpecialMsg[t].v_WaitingIndication, t == c.type ? c.waiting : 0) << t;
      EXPECT_EQ(a_spm_SpecialMsg[t].v_MsgToBeStored, t == c.type ? c.stored : 0) << t;
    }
  }
  struct Enc {
    u8 alphabet, klass, dcs;
  };
  // This is not the first table reversed: class 0 is dropped, so 0x10 decodes to class 0 but 7-bit
  // with class 0 encodes as 0x00. Classes 1 to 3 go into the 0xF0 group, with 0x04 added for 8-bit
  // data and for SPM_ALPHABET_TEXT (0xF4 + 3 = 0xF7). That group has no UCS-2, so class 1 there
  // becomes 0x10 + 0x08 + 1 = 0x19.
  for (const Enc& e : {Enc{SPM_ALPHABET_7_BIT, 0, 0x00}, Enc{SPM_ALPHABET_7_BIT, SPM_NO_CLASS, 0x00},
                       Enc{SPM_ALPHABET_8_BIT_DATA, SPM_NO_CLASS, 0x04}, Enc{SPM_ALPHABET_UCS2, 0, 0x08},
                       Enc{SPM_ALPHABET_UCS2, 1, 0x19}, Enc{SPM_ALPHABET_8_BIT_DATA, 2, 0xF6},
                       Enc{SPM_ALPHABET_TEXT, 3, 0xF7}, Enc{SPM_ALPHABET_7_BIT, 1, 0xF1}}) {
    const t_spm_DataCodingScheme d = {e.alphabet, e.klass};
    EXPECT_EQ(spm2_40EncodeDCS(&d), e.dcs) << int(e.alphabet) << " " << int(e.klass);
  }
}

TEST_F(SpmFields, ProtocolIdentifiersGiveTheReplaceTypesAndTelematicDevices) {
  struct Case {
    u8 pid, type, device, back;
  };
  // 03.40 9.2.3.9: 0x41-0x47 replace short message types, 0x7F SIM data download, 0x21-0x3F devices.
  for (const Case& c :
       {Case{0x00, SPM_NONE, SPM_NONE, 0x00}, Case{0x41, 1, SPM_NONE, 0x41}, Case{0x5F, 31, SPM_NONE, 0x5F},
        Case{0x7F, 63, SPM_NONE, 0x7F}, Case{0x48, SPM_NONE, SPM_NONE, 0x00}, Case{0x32, SPM_NONE, 0x12, 0x32},
        Case{0x81, SPM_NONE, SPM_NONE, 0x00}}) {
    // The type is the identifier less 0x40 (0x5F gives 31) and the device is the identifier less
    // 0x20 (0x32 gives 0x12). 0x48 and 0x81 fit neither field, so both stay SPM_NONE and the way
    // back yields 0x00, not the octet received.
    t_spm_ProtocolIdentifier p;
    spm2_11DecodePID(c.pid, &p);
    EXPECT_EQ(p.v_MsgType, c.type) << int(c.pid);
    EXPECT_EQ(p.v_TelematicDevice, c.device) << int(c.pid);
    EXPECT_EQ(spm2_39EncodePID(&p), c.back) << int(c.pid);
  }
}

TEST_F(SpmFields, AddressesInternationalNationalAndAlphanumeric) {
  struct Case {
    t_upv_ShortPhoneNumber number;
    // The length octet counts digits, without the "+", which is carried by TON/NPI 0x91: 13 digits
    // give 0x0d. In "12*#5" the star is 0xa and the hash 0xb, and the odd last digit is filled
    // with 0xf, giving 21 ba f5.
    Bytes encoded;
  };
  const Case cases[] = {
      {Number(0x91, "+4915112345678"), H("0d91945111325476f8")},
      {Number(0x81, "1234"), H("04812143")},
      {Number(0x81, "12*#5"), H("058121ba f5")},
      {Number(0xD0, "TestName", 255), AlnumAddress("TestName")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number.a_PhoneNumber);
    u8 out[12] = {};
    const u8 n = spm2_38EncodeTPDUAddress(&c.number, out, sizeof out);
    EXPECT_EQ(Bytes(out, out + n), c.encoded);
    // Two ways to the same size: one from the decoded number, the other from the length octet
    // alone. Length 13 gives 2 + 7 = 9 octets, length 5 gives 2 + 3 = 5.
    EXPECT_EQ(spm2_46NbBytesForDecodedTPDUAdd(&c.number), c.encoded.size());
    EXPECT_EQ(spm2_47NbBytesForEncodedTPDUAdd(c.encoded[0]), c.encoded.size());
    t_upv_ShortPhoneNumber back = {};
    u16 used = 0;
    EXPECT_EQ(spm2_10DecodeTPDUAddress(c.encoded.data(), static_cast<u16>(c.encoded.size()), &back, &used), SPM_OK);
    // The count of octets used is what places the field after the address, so it has to include
    // the length and TON/NPI octets.
    EXPECT_EQ(used, c.encoded.size());
    EXPECT_STREQ(back.a_PhoneNumber, c.number.a_PhoneNumber);
    EXPECT_EQ(back.v_TonNpi, c.number.v_TonNpi);
  }
  // Eight characters: 7 packed octets behind length 14 (semi-octets) and TON/NPI.
  EXPECT_EQ(AlnumAddress("TestName").size(), 9u);
  EXPECT_EQ(AlnumAddress("TestName")[0], 14);
  u8 out[12];
  // A refusal is told by a size of 0. This number would take 2 + 11 = 13 octets, one more than out
  // holds.
  EXPECT_EQ(spm2_38EncodeTPDUAddress(P(Number(0x81, "123456789012345678901")), out, sizeof out), 0);  // 21 digits
  // A letter has no semi-octet code, so the whole address is refused and not shortened.
  EXPECT_EQ(spm2_38EncodeTPDUAddress(P(Number(0x81, "12x4")), out, sizeof out), 0);
}

TEST_F(SpmFields, UserDataForms) {
  // 7-bit, 160 septets, decoding off: TP-UDL and 140 octets.
  Bytes ud(141, 0x55);
  // 160 septets are 1120 bits, exactly 140 octets, so with TP-UDL the input is 141 octets long.
  ud[0] = 160;
  t_spm_ConcatInfo c;
  u8 out[SPM_USER_DATA_SIZE];
  EXPECT_EQ(spm4_100DecodeUDHAndUDInBasicFormat(ud.data(), 141, SPM_ALPHABET_7_BIT, false, false, &c, out, true),
            SPM_OK);
  EXPECT_EQ(Bytes(out, out + 141), ud);
  // The buffer starts uninitialised, so this holds the decoder to clearing the rest of the field
  // after the copied octets.
  for (unsigned i = 141; i < sizeof out; ++i) EXPECT_EQ(out[i], 0) << i;

  struct Case {
    const char* what;
    Bytes ud;  // TP-UDL first, UDHI set
    u8 alphabet;
    u16 stored;  // 8-bit data length
    t_spm_ConcatInfo concat;
  };
  const Case cases[] = {
      {"a header as long as the user data", H("06 05 00 03 07 02 01"), SPM_ALPHABET_8_BIT_DATA, 0, {1, 7, 2, 1}},
      {"16-bit reference 0x1234: its low octet",
       H("09 06 08 04 12 34 03 02 aa bb"),
       SPM_ALPHABET_8_BIT_DATA,
       2,
       {1, 0x34, 3, 2}},
      {"one part only is no concatenation", H("07 05 00 03 09 01 01 cc"), SPM_ALPHABET_8_BIT_DATA, 1, {0, 0, 0, 0}},
      {"an element running past UDHL ends the walk, the data stays",
       H("06 03 00 05 01 dd ee"),
       SPM_ALPHABET_8_BIT_DATA,
       2,
       {0, 0, 0, 0}},
  };
  // UDHL does not count itself. In the second row TP-UDL 9 less a header of 1 + 6 octets leaves
  // the 2 octets aa bb. In the last row the element claims 5 octets where UDHL allows 3 in all,
  // yet the header still spans 1 + 3 octets and dd ee remain.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(spm4_100DecodeUDHAndUDInBasicFormat(k.ud.data(), static_cast<u16>(k.ud.size()), k.alphabet, true, true,
                                                  &c, out, true),
              SPM_OK);
    // Decoded 8-bit data starts with its length as two octets, high octet first; the data follows
    // from the third.
    EXPECT_EQ(out[0] << 8 | out[1], k.stored);
    EXPECT_EQ(Bytes(out + 2, out + 2 + k.stored), Bytes(k.ud.end() - k.stored, k.ud.end()));
    // The same c serves all rows, and a row without concatenation follows one with it, so the
    // decoder must clear all four fields and not merely leave them alone.
    EXPECT_EQ(c.v_ConcatFlag, k.concat.v_ConcatFlag);
    EXPECT_EQ(c.v_ConcatMsgRef, k.concat.v_ConcatMsgRef);
    EXPECT_EQ(c.v_MaxConcatMsg, k.concat.v_MaxConcatMsg);
    EXPECT_EQ(c.v_ConcatSequencePos, k.concat.v_ConcatSequencePos);
  }
  // WCMP (IEI 9) then a 16-bit port element: both found.
  const Bytes wp = H("0b 0a 09 02 00 00 05 04 0b 84 23 f0");
  EXPECT_TRUE(spm2_154CheckForWCMPInUDH(wp.data(), static_cast<u16>(wp.size())));
  EXPECT_TRUE(spm2_153CheckForPortAddressInUDH(wp.data(), static_cast<u16>(wp.size())));
  // The port check leaves its result in these globals, destination first: 0x0b84 is 2948 and
  // 0x23f0 is 9200. The walk has to step over the WCMP element's 2 + 2 octets to reach them.
  EXPECT_EQ(v_spm_PortAddressDestination, 2948);
  EXPECT_EQ(v_spm_PortAddressSource, 9200);
  // Special SMS indication, e-mail (type 2), count 0, bit 7 clear, in the 8-bit path: inactive,
  // and not asked to be stored.
  spm2_90ResetSpecialIndications();
  const Bytes mail = H("05 04 01 02 02 00");
  spm4_100DecodeUDHAndUDInBasicFormat(mail.data(), static_cast<u16>(mail.size()), SPM_ALPHABET_8_BIT_DATA, true, true,
                                      &c, out, true);
  // 2 tells an indication that was cleared from 0, which means that no indication came.
  EXPECT_EQ(a_spm_SpecialMsg[2].v_WaitingIndication, 2);
  EXPECT_EQ(a_spm_SpecialMsg[2].v_MsgToBeStored, 0);
}

TEST_F(SpmFields, ConcatenatedDeliverHasItsHeaderLengthAfterTheOriginator) {
  // First octet at 0, TP-OA from 1, PID, DCS, 7 octets of SCTS, TP-UDL, then UDHL.
  struct Case {
    const char* originator;
    // The offset is 1 for the first octet, 2 + the digits halved and rounded up for the address,
    // then 1 + 1 + 7 + 1. Ten digits give 1 + 7 + 10 = 18; eleven and twelve both take 6 octets of
    // digits and give 19.
    unsigned udhl_at;
  };
  for (const Case& k : {Case{"1234567890", 18}, Case{"12345678901", 19}, Case{"123456789012", 19}}) {
    SCOPED_TRACE(k.originator);
    t_spm_Sms m = Deliver(Number(0x81, k.originator), SPM_ALPHABET_7_BIT);
    // The header encoder below is handed only the user-data field and cannot set this bit. Without
    // it the header octets would be read back as text.
    m.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.v_BitFieldByte1.v_Octet = SPM_B1_UDHI;
    const u8 udh[6] = {5, 0, 3, 0x21, 2, 1};
    ASSERT_EQ(spm4_006EncodeUserDataWithHeader(m.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.a_UserData, SPM_ALPHABET_7_BIT,
                                               udh, 6, Text("second")),
              SPM_OK);
    u8 pdu[SPM_PDU_SIZE];
    ASSERT_EQ(spm2_35EncodeSms(&m, pdu), SPM_OK);
    // pdu[0] is the overall length and pdu[1] the length of the service-centre address, so the
    // TPDU starts pdu[1] + 2 octets in: 6 for +123456, whose address takes 4.
    const unsigned tpdu = pdu[1] + 2u;
    EXPECT_EQ(pdu[tpdu + k.udhl_at], 5);
    EXPECT_EQ(pdu[tpdu + k.udhl_at + 1], 0);  // the concatenation element
    t_spm_Sms back;
    ASSERT_EQ(spm2_3DecodeLengthLed(pdu, pdu[0] + 1, &back, 255), SPM_OK);
    const t_spm_ConcatInfo& c = back.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.s_ConcatInfo;
    EXPECT_EQ(c.v_ConcatFlag, 1);
    EXPECT_EQ(c.v_ConcatMsgRef, 0x21);
    EXPECT_EQ(c.v_ConcatSequencePos, 1);
  }
}

TEST_F(SpmFields, CphsVoiceMailDeliverGivesAnEmptyOriginatorAndTheVoiceIndication) {
  // TP-OA length 4, TON/NPI 0xD0, octets 0x11 0x00 (CPHS 4.2 B.4.2: voice, line 1, set);
  // TP-UDL 1 with a space: a message not to be kept.
  struct Case {
    u8 indicator;
    const char* ud;
    int waiting, line, stored;
  };
  for (const Case& k : {Case{0x11, "0120", 1, 1, 2}, Case{0x10, "0548656c6c6f", 2, 1, 1}, Case{0x91, "00", 1, 2, 2}}) {
    SCOPED_TRACE(int(k.indicator));
    // The coding scheme is 0x00 and there is no header, so the originator address is the only
    // source of the indication.
    const Bytes body = H("00 04 04d0" + Hex({k.indicator}) + "00 00 00 21301151230448" + k.ud);
    t_spm_Sms m;
    // Status 255 leaves the choice to the decoder, which marks a DELIVER as to be read.
    ASSERT_EQ(spm2_5DecodeSms(body.data(), static_cast<u16>(body.size()), &m, 255), SPM_OK);
    const t_spm_DeliverMessageTPDU& d = m.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage;
    EXPECT_EQ(m.v_Status, SPM_STATUS_TO_BE_READ);
    EXPECT_EQ(d.s_OriAdd.v_TonNpi, 0xD0);
    EXPECT_EQ(d.s_OriAdd.v_Config, 255);
    // The two octets behind 0xD0 are flags here, so they must not be unpacked into characters as
    // for other alphanumeric originators.
    EXPECT_STREQ(d.s_OriAdd.a_PhoneNumber, "");
    EXPECT_EQ(a_spm_SpecialMsg[0].v_WaitingIndication, k.waiting);
    EXPECT_EQ(a_spm_SpecialMsg[0].v_Line, k.line);
    EXPECT_EQ(a_spm_SpecialMsg[0].v_MsgToBeStored, k.stored);
  }
}

TEST_F(SpmFields, SubmitWithEnhancedValidityFormatTakesItsSevenOctets) {
  // VPF 1 (GSM 03.40 9.2.3.12.3): 7 octets of validity period, here the relative form (functionality
  // indicator 0x01, then 0xA7 = 167, padding); TP-UDL follows them. Class 0: decoded as text.
  const Bytes body = H("00 09 07 04812143 00 10 01a70000000000 05 e8329bfd06");
  // First octet 0x09 is SUBMIT (1) with format 1 in bits 3 and 4. If the seven octets were not
  // stepped over, the 0x01 at their start would be taken for TP-UDL.
  t_spm_Sms m;
  ASSERT_EQ(spm2_5DecodeSms(body.data(), static_cast<u16>(body.size()), &m, SPM_STATUS_TO_BE_SENT), SPM_OK);
  const t_spm_SubmitMessageTPDU& s = m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage;
  EXPECT_EQ(s.v_MsgRef, 7);
  EXPECT_STREQ(s.s_DestAdd.a_PhoneNumber, "1234");
  EXPECT_EQ((s.v_BitFieldByte1.v_Octet & SPM_B1_VPF) >> 3, 1);
  // The enhanced form is kept as the octets received, so the union is compared as raw memory and
  // not through one of its time members.
  const u8* vp = reinterpret_cast<const u8*>(&s.u_VP);
  EXPECT_EQ(Bytes(vp, vp + 7), H("01a70000000000"));
  EXPECT_STREQ(reinterpret_cast<const char*>(s.a_UserData), "hello");
  // Without the 7 octets the message is cut.
  const Bytes cut = H("00 09 07 04812143 00 10 01a7");
  EXPECT_NE(spm2_5DecodeSms(cut.data(), static_cast<u16>(cut.size()), &m, SPM_STATUS_TO_BE_SENT), SPM_OK);
}

TEST_F(SpmFields, MalformedMessagesGiveAnErrorAndAFreeStatus) {
  struct Case {
    const char* what;
    Bytes body;
    u8 error;
  };
  const Case cases[] = {
      {"service-centre length 13", H("0d 91" + std::string(24, '1') + "0004 04812143 0000 21301151230448 00"),
       SPM_ERR_SCA_LENGTH},
      {"service centre past the data", H("05 91 2143"), SPM_ERR_TRUNCATED},
      {"no TPDU", H("00"), SPM_ERR_TRUNCATED},
      {"originator of 21 digits", H("00 04 15 81 214365870921436587f9 00 00 21301151230448 00"),
       SPM_ERR_ADDRESS_LENGTH},
      {"originator past the data", H("00 04 0b 81 214365"), SPM_ERR_TRUNCATED},
      {"cut before the time stamp", H("00 04 04 81 2143 00 00 2130"), SPM_ERR_TRUNCATED},
      {"user data past the data", H("00 04 04 81 2143 00 00 21301151230448 05 e832"), SPM_ERR_TRUNCATED},
      {"7-bit TP-UDL 161", H("00 04 04 81 2143 00 00 21301151230448 a1" + std::string(282, '0')), SPM_ERR_UDL},
      {"8-bit TP-UDL 141", H("00 04 04 81 2143 00 04 21301151230448 8d" + std::string(282, '0')), SPM_ERR_UDL},
      {"concatenation with sequence 0", H("00 44 04 81 2143 00 04 21301151230448 06 05 00 03 05 02 00"),
       SPM_ERR_CONCAT},
      {"SUBMIT cut in its relative validity period", H("00 11 00 04 81 2143 00 00"), SPM_ERR_TRUNCATED},
      {"status report cut in TP-DT", H("00 06 2a 04 81 2143 21301151230448 2130"), SPM_ERR_TRUNCATED},
  };
  // The rows for a bad length carry all the octets they announce, so that the length check and not
  // the truncation check must refuse them: 161 septets need 141 octets, and 282 zeros supply just
  // that. The same goes for the service centre of 13 octets.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Exactly the octets of the case: a read past them is an address-sanitizer failure.
    const std::vector<u8> exact(c.body);
    t_spm_Sms m;
    EXPECT_EQ(spm2_5DecodeSms(exact.data(), static_cast<u16>(exact.size()), &m, 255), c.error);
    // The fuzz target for whole messages traps on the same rule: after any error the status must
    // read as free, although m was never initialised here.
    EXPECT_EQ(m.v_Status, SPM_STATUS_FREE);
  }
  // Length-led: a length octet beyond the octets given, and beyond 177 in all.
  t_spm_Sms m;
  const Bytes cut = H("09 00 04 04 81 2143");
  EXPECT_EQ(spm2_3DecodeLengthLed(cut.data(), static_cast<u16>(cut.size()), &m, 255), SPM_ERR_TRUNCATED);
  Bytes big(200, 0);
  // 200 octets are supplied, so the 181 announced would fit the input; only the upper bound can
  // refuse them.
  big[0] = 180;
  EXPECT_EQ(spm2_3DecodeLengthLed(big.data(), static_cast<u16>(big.size()), &m, 255), SPM_ERR_TRUNCATED);
}

TEST_F(SpmFields, RefusedRequestsAreReportedWithoutARestart) {
  // An element number that does not exist; a status report where a DELIVER or SUBMIT is
  // needed; UCS-2 text in no SIM coding.
  const Bytes deliver = H("11 00 04 04 81 2143 00 00 21301151230448 01 31");
  t_spm_Sms m;
  EXPECT_EQ(spm2_100ExtractElementInEncodedSms(deliver.data(), static_cast<u16>(deliver.size()), &m, 9),
            SPM_ERR_ELEMENT);
  // Taking the reports also empties the list, as the next check shows: it expects two codes and no
  // longer this one. Each refusal leaves one code, in the order of the calls.
  EXPECT_EQ(Taken(), std::vector<std::uint32_t>{0x63026401});
  const Bytes report = H("17 00 06 2a 04 81 2143 21301151230448 21301151230448 00");
  EXPECT_EQ(spm2_100ExtractElementInEncodedSms(report.data(), static_cast<u16>(report.size()), &m, 1), SPM_ERR_TYPE);
  // This function returns a length and no error code, so 255 stands for failure.
  EXPECT_EQ(spm2_108GetLengthOfTpduSms(report.data(), static_cast<u16>(report.size())), 255);
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{0x63026402, 0x63026C00}));
  u8 ud[SPM_USER_DATA_SIZE];
  // The application's UCS-2 form opens with 0x80, as the Ucs2 helper builds it; this field opens
  // with 'a'.
  const u8 latin[SPM_USER_DATA_SIZE] = {'a', 'b', 0};
  EXPECT_EQ(spm4_005EncodeUDHAndUDFromBasicFormat(ud, SPM_ALPHABET_UCS2, nullptr, latin), SPM_ERR_UCS2_CODING);
  EXPECT_EQ(Taken(), std::vector<std::uint32_t>{0x63040500});
}

TEST_F(SpmFields, EncodedPduOperations) {
  // SUBMIT behind service centre +123456: DA 1234, relative VP, 5 septets.
  Bytes pdu = H("14 04 91214365 11 2a 04 81 2143 00 00 a7 05 e8329bfd06");
  // The address operations edit in place and may lengthen the PDU, so the buffer needs its full
  // size. The 0xFF filling shows later how far they wrote.
  pdu.resize(SPM_PDU_SIZE, 0xFF);
  EXPECT_EQ(spm2_155GetTypePDU(pdu.data(), SPM_PDU_SIZE), 1);
  // The length octet 0x14 covers 20 octets; less the service centre's 1 + 4, the TPDU has 15.
  EXPECT_EQ(spm2_108GetLengthOfTpduSms(pdu.data(), SPM_PDU_SIZE), 15);
  t_spm_Sms m = {};
  // Element 4 is the other party's address and element 5 the service centre; each call fills in
  // its own part of m.
  ASSERT_EQ(spm2_100ExtractElementInEncodedSms(pdu.data(), SPM_PDU_SIZE, &m, 4), SPM_OK);
  EXPECT_STREQ(m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage.s_DestAdd.a_PhoneNumber, "1234");
  ASSERT_EQ(spm2_100ExtractElementInEncodedSms(pdu.data(), SPM_PDU_SIZE, &m, 5), SPM_OK);
  EXPECT_STREQ(m.s_ServCentAdd.a_PhoneNumber, "+123456");
  ASSERT_EQ(spm2_101EncodeNewScaInLengthAndMsgPdu(pdu.data(), P(Number(0x91, "+4915112345678"))), SPM_OK);
  // The new service centre takes 8 octets instead of 4, so the TPDU moves up by 4 unchanged and
  // the length goes from 0x14 to 0x18.
  EXPECT_EQ(Bytes(pdu.begin(), pdu.begin() + 25), H("18 08 91945111325476f8 11 2a 04 81 2143 00 00 a7 05 e8329bfd06"));
  // Five digits need 3 octets instead of 2: everything behind the destination moves by one, the
  // total becomes 0x19, and the address length counts digits (5), not octets.
  ASSERT_EQ(spm2_112EncodeNewDaInLengthAndMsgPdu(pdu.data(), P(Number(0x81, "98765"))), SPM_OK);
  EXPECT_EQ(Bytes(pdu.begin(), pdu.begin() + 26),
            H("19 08 91945111325476f8 11 2a 05 81 8967f5 00 00 a7 05 e8329bfd06"));
  // The PDU now ends at index 25, so the octet behind it must still be filling.
  EXPECT_EQ(pdu[26], 0xFF);
}

TEST_F(SpmFields, SmsRecordStatusOctets) {
  struct Case {
    u8 octet, status;
  };
  // GSM 11.11 10.5.3: xxxxx001 read, 011 to be read, 101 sent (status-report bits above), 111 to be sent.
  for (const Case& c : {Case{0xFF, 0}, Case{0x00, 0}, Case{0x01, 1}, Case{0x03, 3}, Case{0x05, 5}, Case{0x0D, 5},
                        Case{0x1D, 5}, Case{0x07, 7}, Case{0x02, 0}, Case{0x04, 0}})
    EXPECT_EQ(spm2_28InitMsgStatusFromSim(c.octet), c.status) << int(c.octet);
  // A whole EF SMS record: status, the body, 0xFF to 176 octets.
  Bytes rec = H("03 07 91 2143658709f1 04 0b 91 2143658709f1 00 00 21301151230448 05 e8329bfd06");
  // The record has no length of its own, so the decoder must find the end of the message from its
  // fields and ignore the filling.
  rec.resize(SPM_RECORD_SIZE, 0xFF);
  t_spm_Sms m;
  ASSERT_EQ(spm2_2DecodeStatusLed(rec.data(), SPM_RECORD_SIZE, &m), SPM_OK);
  EXPECT_EQ(m.v_Status, 3);
  EXPECT_STREQ(m.s_ServCentAdd.a_PhoneNumber, "+12345678901");
  const t_spm_DeliverMessageTPDU& d = m.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage;
  EXPECT_STREQ(d.s_OriAdd.a_PhoneNumber, "+12345678901");
  EXPECT_EQ(d.v_BitFieldByte1.v_Octet, SPM_B1_MMS);
  EXPECT_EQ(Bytes(d.a_UserData, d.a_UserData + 6), H("05 e8329bfd06"));  // raw form
  // Encoded back into the record's body.
  u8 pdu[SPM_PDU_SIZE];
  ASSERT_EQ(spm2_35EncodeSms(&m, pdu), SPM_OK);
  // Octet 0 is the status in the record and the length in the PDU; from index 1 both hold the same
  // body.
  EXPECT_EQ(Bytes(pdu + 1, pdu + 1 + pdu[0]), Bytes(rec.begin() + 1, rec.begin() + 1 + pdu[0]));
  rec[0] = 0x00;
  EXPECT_EQ(spm2_2DecodeStatusLed(rec.data(), SPM_RECORD_SIZE, &m), SPM_ERR_STATUS);
}

TEST_F(SpmFields, SmspRecords) {
  struct Case {
    const char* what;
    Bytes record;
    // A clear bit means the parameter is present. 0xE1 has bits 1 to 4 clear: service centre, PID,
    // DCS and VP. 0xFE leaves only the destination and 0xFD only the service centre.
    u8 indicators;
    const char *alpha, *da, *sc;
    u8 vp;
  };
  // Twelve octets of 0xFF, an address field with nothing in it.
  const std::string ff12(24, 'f');
  const Case cases[] = {
      {"alpha, service centre, PID, DCS and VP",
       H("534d5343ffffffffffffffff e1" + ff12 + "079121436587 09f1ffffffff 00 00 a7"), 0xE1, "SMSC", "", "+12345678901",
       0xA7},
      {"a destination address only", H("ffffffffffffffffffffffff fe 04812143ffffffffffffffff" + ff12 + "ffffff"), 0xFE,
       "", "1234", "", 0xFF},
      {"free", H(std::string(24, 'f') + "ff" + std::string(54, 'f')), 0xFF, "", "", "", 0xFF},
      {"no alpha identifier (record of 28)", H("fd" + ff12 + "0491214365ffffffffffffff ffffff"), 0xFD, "", "",
       "+123456", 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t_spm_Smsp p;
    // The fixed part is 1 + 12 + 12 + 3 = 28 octets, and whatever the record has beyond that is
    // the alpha identifier in front: 12 octets of 40, none of 28. The service centre's length
    // counts octets with TON/NPI (07), the destination's counts digits (04).
    spm2_6DecodeSmsp(c.record.data(), static_cast<u16>(c.record.size()), &p);
    EXPECT_EQ(p.s_ParamIndicators, c.indicators);
    EXPECT_STREQ(p.a_AlphaId, c.alpha);
    EXPECT_STREQ(p.s_DestAdd.a_PhoneNumber, c.da);
    EXPECT_STREQ(p.s_ServCentAdd.a_PhoneNumber, c.sc);
    // 0xFF marks the rows without a validity period; as a period it would read as 63 weeks.
    if (c.vp != 0xFF) {
      EXPECT_EQ(spm2_44EncodeRelativeTime(&p.u_VP.s_RelTime), c.vp);
    }
    // Starting from zeros shows that the encoder itself writes the 0xFF filling; the size handed
    // over tells it how long the alpha identifier is.
    Bytes back(c.record.size(), 0);
    EXPECT_EQ(spm2_79EncodeSmsp(&p, back.data(), static_cast<u16>(back.size())), SPM_OK);
    EXPECT_EQ(back, c.record);
  }
  // A destination address that does not fit the 12 octets: refused, reported, the field free.
  t_spm_Smsp p = {};
  p.v_Alphabet = SPM_ALPHABET_TEXT;
  p.s_ParamIndicators = 0xFE;
  p.s_DestAdd = Number(0x81, "123456789012345678901");
  Bytes rec(28, 0);
  EXPECT_EQ(spm2_79EncodeSmsp(&p, rec.data(), 28), SPM_ERR_ADDRESS);
  EXPECT_EQ(Taken(), std::vector<std::uint32_t>{0x63024F00});
  // The indicator octet is 0xFF too, not the 0xFE asked for: a destination that was refused must
  // not be marked as present.
  EXPECT_EQ(rec, Bytes(28, 0xFF));
  // 27 octets are one short of the fixed part.
  EXPECT_EQ(spm2_6DecodeSmsp(rec.data(), 27, &p), SPM_ERR_TRUNCATED);
}

}  // namespace
