// Dialling numbers, sub-addresses, bearer capabilities and PLMN words against
// libosmogsm's codecs (GSM 04.08 10.5.4.7 called party BCD number, 24.008
// 10.5.1.3 PLMN identity) and the bearer capability of GSM 04.08 10.5.4.5.
#include <cstring>
#include <string>
#include <vector>

#include "hfd2pro.h"
#include "osmo_numbers.h"
#include "upv_reports.h"
#include "upvi.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class UpvNumbers : public UpvTest {};

// The braces set the whole text to zero and strncpy writes at most size - 1 characters, so a long
// text is cut and still ended. With the default type and config 0, the encoder works out the type
// from the text itself.
t_upv_PhoneNumber Number(const char* text, u8 ton = UPV_TON_UNKNOWN, u8 config = 0) {
  t_upv_PhoneNumber n = {ton, config, {}};
  std::strncpy(n.a_PhoneNumber, text, sizeof n.a_PhoneNumber - 1);
  return n;
}

// The library's dialling characters in libosmogsm's spelling (BCD 12 is 'a', 13 'b').
std::string OsmoDigits(std::string s) {
  std::string out;
  // The plus is dropped because the type octet carries it; star and # are spelled alike on both
  // sides.
  for (char c : s) {
    if (c == '+') continue;
    out += c == 'P' ? 'a' : c == '?' ? 'b' : c;
  }
  return out;
}

TEST_F(UpvNumbers, TextToBcdAndBackAgreesWithLibosmogsm) {
  struct Case {
    const char* text;
    u8 ton;  // the type the text gets
  };
  const std::vector<Case> cases = {
      {"+33612", 0x91},
      {"0612345678", 0x81},
      {"112", 0x81},
      {"+491711234567", 0x91},
      {"12P34", 0x81},
      {"*21*0612#P", 0x81},
      {"06?1", 0x81},
      {"1234567890123456789", 0x81},
      {"+12345678901234567890", 0x91},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const t_upv_PhoneNumber n = Number(c.text);
    u8 bcd[24];
    const u8 len = upv3_21PhoneNumToBcd(&n, bcd, sizeof bcd);
    // The expected octets start with the length, which counts the type octet and the digit octets
    // but not itself.
    const Bytes expected = osmo_numbers::encode_bcd(OsmoDigits(c.text), c.ton);
    ASSERT_EQ(Bytes(bcd, bcd + len), expected);
    for (u8 i = len; i < sizeof bcd; ++i) EXPECT_EQ(bcd[i], 0xFF) << "filled";
    t_upv_PhoneNumber back;
    // The count includes the plus, which the decoder puts back from type 0x91: +33612 gives 6,
    // though five digits are stored.
    EXPECT_EQ(upv3_20BcdToPhoneNum(bcd, &back, sizeof bcd), std::strlen(c.text));
    EXPECT_STREQ(back.a_PhoneNumber, c.text);
    EXPECT_EQ(back.v_TonNpi, c.ton);
    EXPECT_EQ(OsmoDigits(back.a_PhoneNumber), osmo_numbers::decode_bcd(expected));
  }
  // The type given with the number, and the digits with a pause, packed by hand (GSM 04.08 10.5.4.7).
  u8 bcd[8];
  const t_upv_PhoneNumber intl = Number("+33612", 145, 1);
  // Type 145 is 0x91. The length octet says 4: one for the type and three for five digits, the
  // last one padded with F. With the length octet itself the result is 5.
  ASSERT_EQ(upv3_21PhoneNumToBcd(&intl, bcd, sizeof bcd), 5);
  EXPECT_EQ(Bytes(bcd, bcd + 5), (Bytes{0x04, 0x91, 0x33, 0x16, 0xF2}));
  u8 digits[4];
  // This one packs digits alone, without length and type. P is BCD 12, so P and 3 share the octet
  // 0x3C, low half first; the 4 is padded to 0xF4 and the unused octet becomes 0xFF.
  EXPECT_EQ(upv3_3StrToBcd("12P34", digits, sizeof digits), 3);
  EXPECT_EQ(Bytes(digits, digits + 4), (Bytes{0x21, 0x3C, 0xF4, 0xFF}));
}

TEST_F(UpvNumbers, BcdFromTheSimIsReadWithinItsRecord) {
  t_upv_PhoneNumber n;
  // An empty ADN record: length 0xFF.
  const Bytes empty(14, 0xFF);
  EXPECT_EQ(upv3_20BcdToPhoneNum(empty.data(), &n, 14), 0);
  EXPECT_EQ(n.v_TonNpi, UPV_TON_UNKNOWN);
  EXPECT_STREQ(n.a_PhoneNumber, "");
  // A length beyond the record is refused, not read.
  const Bytes long_len = {0x0C, 0x81, 0x21, 0x43};
  // The length octet claims 12 octets in a record of 4, so the result is an empty number of
  // unknown type, as for an empty record.
  EXPECT_EQ(upv3_20BcdToPhoneNum(long_len.data(), &n, 4), 0);
  EXPECT_EQ(n.v_TonNpi, UPV_TON_UNKNOWN);
  // Only the type: "+" for an international one.
  const Bytes type_only = {0x01, 0x91};
  EXPECT_EQ(upv3_20BcdToPhoneNum(type_only.data(), &n, 2), 1);
  EXPECT_STREQ(n.a_PhoneNumber, "+");
  // BCD 14 is skipped with the digit after it; 15 ends the number.
  const Bytes odd = {0x04, 0x81, 0x21, 0xE3, 0xF5};
  // The halves are read low first: 1, 2, 3, then 14, which takes the 5 with it, then 15. That
  // leaves 123.
  EXPECT_EQ(upv3_20BcdToPhoneNum(odd.data(), &n, 5), 3);
  EXPECT_STREQ(n.a_PhoneNumber, "123");
  // A longer number than the text holds is cut, never written past it.
  Bytes huge(130, 0x11);
  huge[0] = 129;
  huge[1] = 0x91;
  t_upv_SsString ss;
  // The result is one less than the text's size because the ending zero needs a place; the plus
  // counts as one of the characters kept.
  EXPECT_EQ(upv3_28BcdToSsString(huge.data(), &ss, static_cast<u8>(huge.size())), UPV_SS_STRING_SIZE - 1);
  EXPECT_EQ(upv3_20BcdToPhoneNum(huge.data(), &n, static_cast<u8>(huge.size())), UPV_PHONE_NUMBER_SIZE - 1);
  EXPECT_EQ(n.a_PhoneNumber[0], '+');
}

TEST_F(UpvNumbers, TrailingDigitComparison) {
  static u16 country = 0x262;
  // This hook gives the country as its plain hexadecimal digits, 0x262, and not in the swapped
  // order of a PLMN word (0x62F2).
  p_upv_CurrentMcc = [] { return country; };
  // The value 255 means not yet known; the first comparison then sets it from the current country.
  v_upv_NbFloatingDigits = 255;
  const t_upv_PhoneNumber national = Number("01711234567");
  const t_upv_PhoneNumber international = Number("+491711234567");
  // The result is the number of equal digits counted from the end: 1711234567 is common to both,
  // 10 digits, and then 0 meets 9.
  EXPECT_EQ(upv3_30CmpPhoneNumber(&national, &international, 0), 10);
  EXPECT_EQ(v_upv_NbFloatingDigits, 11) << "kept from the first comparison";
  country = 0x208;  // later countries do not change it
  EXPECT_EQ(upv3_30CmpPhoneNumber(&international, &national, 0), 10);
  const t_upv_PhoneNumber five = Number("12345"), six = Number("112345");
  // The five last digits are equal, but one number goes on with another digit, so such a short
  // match counts as none. Two equal numbers of five digits do give 5.
  EXPECT_EQ(upv3_30CmpPhoneNumber(&five, &six, 0), 0);
  EXPECT_EQ(upv3_30CmpPhoneNumber(&five, &five, 0), 5);
  const t_upv_PhoneNumber wild = Number("0171123456?"), dtmf = Number("01711234567P12");
  // The ? stands for the 7 in its place and the pause ends the second number, so all 11 digits
  // agree even in an exact match.
  EXPECT_EQ(upv3_30CmpPhoneNumber(&wild, &dtmf, UPV_EXACT_MATCH), 11);
  const t_upv_PhoneNumber empty = Number("");
  EXPECT_EQ(upv3_30CmpPhoneNumber(&national, &empty, 0), 0);
  // Floating digits of another country: 9 for 208 (France).
  v_upv_NbFloatingDigits = 255;
  const t_upv_PhoneNumber fr = Number("0612345678"), fr_intl = Number("+33612345678");
  EXPECT_EQ(upv3_30CmpPhoneNumber(&fr, &fr_intl, 0), 9);
  EXPECT_EQ(v_upv_NbFloatingDigits, 9);
  // The hook and the digit count are global, so both are put back for the tests that follow.
  p_upv_CurrentMcc = nullptr;
  v_upv_NbFloatingDigits = 255;
}

TEST_F(UpvNumbers, SubAddresses) {
  // NSAP, AFI 0x50 (IA5 characters, X.213), "A1".
  const Bytes coded = {0x04, 0x80, 0x50, 'A' - 0x20, '1' - 0x20};
  t_upv_SubAddress sa;
  upv3_26SubAdrToStr(coded.data(), static_cast<u8>(coded.size()), &sa);
  EXPECT_EQ(sa.v_Type, 0x80);
  EXPECT_STREQ(sa.a_Data, "A1");
  u8 out[8];
  EXPECT_EQ(upv3_27StrToSubAdr(&sa, out, sizeof out), 5);
  EXPECT_EQ(Bytes(out, out + 5), coded);
  // The bad ones are, in turn, another type, another AFI, and two lengths (22 and 9) that go
  // beyond the four octets given.
  for (const Bytes& bad : {Bytes{0x04, 0x81, 0x50, 0x21, 0x11}, Bytes{0x04, 0x80, 0x51, 0x21, 0x11},
                           Bytes{0x16, 0x80, 0x50, 0x21}, Bytes{0x09, 0x80, 0x50, 0x21}}) {
    // The structure still holds A1 from the good address at the first turn, so a refused input has
    // to clear it and not just leave it alone.
    upv3_26SubAdrToStr(bad.data(), static_cast<u8>(bad.size()), &sa);
    EXPECT_EQ(sa.v_Type, 255) << "reset";
    EXPECT_STREQ(sa.a_Data, "");
  }
  t_upv_SubAddress a, b;
  upv3_26SubAdrToStr(coded.data(), 5, &a);
  upv3_41CopySubAddress(&a, &b);
  EXPECT_EQ(upv3_32CmpSubAddress(&a, &b), 0);
  b.a_Data[1] = '2';
  EXPECT_EQ(upv3_32CmpSubAddress(&a, &b), 255);
}

TEST_F(UpvNumbers, BearerCapabilities) {
  t_upv_Bc bc;
  // 3.1 kHz audio, 9.6 kbit/s (octet 6a user rate 5).
  upv3_61SetBearerCapability(2, &bc);
  EXPECT_EQ(bc.v_Length, 7);
  EXPECT_EQ(Bytes(bc.a_Contents, bc.a_Contents + 7), (Bytes{0xA2, 0x88, 0x81, 0x21, 0x55, 0x63, 0xA6}));
  // The low three bits of the first octet give the value back: 0xA2 gives 2. The user rate is in
  // the low half of the fifth octet, 0x55.
  EXPECT_EQ(upv3_60GetTransInfoElement(&bc), 2);
  EXPECT_EQ(upv3_63GetUserRate(&bc), 5);
  upv3_61SetBearerCapability(3, &bc);
  EXPECT_EQ(upv3_63GetUserRate(&bc), 5);
  upv3_61SetBearerCapability(6, &bc);
  EXPECT_EQ(bc.v_Length, 1);
  EXPECT_EQ(bc.a_Contents[0], 0xA6);
  // A capability of one octet has no rate field, and 255 stands for no rate.
  EXPECT_EQ(upv3_63GetUserRate(&bc), 255);
  upv3_61SetBearerCapability(0, &bc);
  EXPECT_EQ(bc.v_Length, 0);
  t_upv_BcList list = {1, 0, {1, {0xA0}}, {1, {0xA2}}};
  EXPECT_EQ(upv3_62GetBcListType(&list), 129) << "alternate speech and data";
  list.s_BcList2.a_Contents[0] = 0xA3;
  EXPECT_EQ(upv3_62GetBcListType(&list), 131) << "alternate speech and fax";
  t_upv_Bc oversized = {40, {0xA2}};
  upv3_42BearerCapability(&oversized, &bc);
  // A length of 40 is more than the contents can hold, so the copy is limited to UPV_BC_SIZE. A
  // null source below gives an empty capability.
  EXPECT_EQ(bc.v_Length, UPV_BC_SIZE);
  upv3_42BearerCapability(nullptr, &bc);
  EXPECT_EQ(bc.v_Length, 0);
}

TEST_F(UpvNumbers, PlmnWordsAgreeWithLibosmogsm) {
  struct Case {
    u16 mcc, mnc;
    bool three;
    u16 mcc_word, mnc_word;
  };
  const std::vector<Case> cases = {
      {262, 7, false, 0x62F2, 0x0070}, {310, 410, true, 0x13F0, 0x14F0}, {208, 1, false, 0x02F8, 0x0010},
      {310, 10, true, 0x13F0, 0x10F0}, {001, 1, false, 0x00F1, 0x0010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mcc * 1000 + c.mnc);
    const Bytes osmo = osmo_numbers::plmn_to_bcd(c.mcc, c.mnc, c.three);
    ASSERT_EQ(osmo.size(), 3u);
    u16 mcc = 0, mnc = 0;
    // The first word is the first two octets with the third MNC digit replaced by F; that digit
    // moves to the second word. 310 410 is 13 00 14 and gives 0x13F0 and 0x14F0. A two-digit MNC
    // has zero in the high octet: 262 07 is 62 F2 70 and gives 0x0070.
    upv3_50GetPlmnElements(3, osmo.data(), &mcc, &mnc);
    EXPECT_EQ(mcc, c.mcc_word);
    EXPECT_EQ(mnc, c.mnc_word);
    u8 len = 0, back[3];
    upv3_51SavePlmnElements(mcc, mnc, &len, back);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(Bytes(back, back + 3), osmo);
  }
  const Bytes none = {0xFF, 0xFF, 0xFF};
  u16 mcc = 0, mnc = 0;
  upv3_50GetPlmnElements(3, none.data(), &mcc, &mnc);
  EXPECT_EQ(mcc, 0xFFFF);
  EXPECT_EQ(mnc, 0xFFFF);
  // The length starts as 9 so that the 0 checked below must have been written by the call; an
  // unknown MCC saves nothing, even with a valid MNC.
  u8 len = 9, out[3];
  upv3_51SavePlmnElements(0xFFFF, 0x0070, &len, out);
  EXPECT_EQ(len, 0);
}

TEST_F(UpvNumbers, HomePlmnOfTheImsi) {
  // The pointer leads into the RAM image itself, so each copy into it below changes the home
  // network that upv3_52IsHomePlmn compares with.
  u8* imsi = hfd2_30ReadBlockNameInRamImage(UPV_IMSI_BLOCK);
  ASSERT_NE(imsi, nullptr);
  // EF IMSI 262 07 1234567890 (GSM 11.11 10.3.2, after the length octet): 29 26 70 21 43 65 87 09.
  const Bytes german = {0x29, 0x26, 0x70, 0x21, 0x43, 0x65, 0x87, 0x09};
  std::memcpy(imsi, german.data(), german.size());
  EXPECT_TRUE(upv3_52IsHomePlmn(0x62F2, 0x0070));
  EXPECT_FALSE(upv3_52IsHomePlmn(0x62F2, 0x0010));
  EXPECT_FALSE(upv3_52IsHomePlmn(0x02F8, 0x0070));
  // The word 0x70F1 reads 0, 7 and then 1, and the IMSI goes on with 0, 7, 1 after its MCC. 0x70F2
  // would be 072 and differs in the last digit.
  EXPECT_TRUE(upv3_52IsHomePlmn(0x62F2, 0x70F1)) << "a three-digit 071: home digits 4-6";
  EXPECT_FALSE(upv3_52IsHomePlmn(0x62F2, 0x70F2));
  // 310 410 012345678: the three-digit 410 and the two-digit 41 both match.
  const Bytes us = {0x39, 0x01, 0x14, 0x00, 0x21, 0x43, 0x65, 0x87};
  std::memcpy(imsi, us.data(), us.size());
  EXPECT_TRUE(upv3_52IsHomePlmn(0x13F0, 0x14F0));
  EXPECT_TRUE(upv3_52IsHomePlmn(0x13F0, 0x0014));
  // 310 411 ...: a two-digit 41 does not match a home whose sixth digit is not 0.
  const Bytes us2 = {0x39, 0x01, 0x14, 0x01, 0x21, 0x43, 0x65, 0x87};
  std::memcpy(imsi, us2.data(), us2.size());
  EXPECT_TRUE(upv3_52IsHomePlmn(0x13F0, 0x14F1));
  // The sixth digit matters for this home network: 41 is refused because the IMSI continues with
  // 1. For home 262 above, 07 is accepted although a 1 follows there too.
  EXPECT_FALSE(upv3_52IsHomePlmn(0x13F0, 0x0014));
}

}  // namespace
