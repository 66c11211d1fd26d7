// The control strings of 3GPP TS 22.030 (GSM 02.30) as the supplementary-services
// supervisor classifies them: each row a dialled string with the operation, SS code
// (GSM 09.02 SS-Code), basic service (MMI code, 22.030 Annex C), number or USSD text
// the standard gives it; every valid request turned back into its string parses to
// the same request. The parser runs in the caller's task: no process needed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../upvi/upv_reports.h"
#include "spvssi.h"
#include "upvsap.h"

namespace {

class SpsString : public UpvTest {
 protected:
  void TearDown() override {
    v_upv_PhaseCPHS = 0;
    UpvTest::TearDown();
  }
};

struct Row {
  const char* text;
  u8 cphs;             // the card's CPHS phase
  u8 result;           // 2 command, 141 number, else the error (USSD)
  u8 op;               // internal operation type
  u8 ss;               // SS code (255 none)
  u8 bs;               // basic service (255 none)
  const char* number;  // registration number, phone number, or the USSD text
  u8 extra;            // no-reply time (registration), CLIR select (number), code id (card codes), 0 otherwise
};

constexpr u8 N = 255;
const Row kRows[] = {
    // 22.030 6.5.2: registration "**SC*SI#", and "*SC*SI#" with a number read as a registration.
    {"**21*0123456789#", 0, 2, 10, 0x21, N, "0123456789", N},
    {"*21*0123456789#", 0, 2, 10, 0x21, N, "0123456789", N},
    {"**21*0123456789*11#", 0, 2, 10, 0x21, 11, "0123456789", N},
    {"**61*0123#", 0, 2, 10, 0x2A, N, "0123", N},
    {"**61*01234567*11*20#", 0, 2, 10, 0x2A, 11, "01234567", 20},
    {"**61*01234567*11*40#", 0, 162, 60, 0, 0, "**61*01234567*11*40#", 0},  // no-reply time 5..30 s
    {"**21**86#", 0, 2, 10, 0x21, N, "*86", N},
    {"**21#", 0, 145, 60, 0, 0, "**21#", 0},  // the forwarded-to number is mandatory
    // Activation "*SC#", deactivation "#SC#", interrogation "*#SC#", erasure "##SC#".
    {"*21#", 0, 2, 12, 0x21, N, "", 0},
    {"*21**11#", 0, 2, 12, 0x21, 11, "", 0},
    {"#21#", 0, 2, 13, 0x21, N, "", 0},
    {"*#21#", 0, 2, 14, 0x21, N, "", 0},
    {"##21#", 0, 2, 11, 0x21, N, "", 0},
    {"##002#", 0, 2, 11, 0x20, N, "", 0},
    {"*#21**20#", 0, 2, 14, 0x21, 20, "", 0},
    {"*#21**100#", 0, 156, 60, 0, 0, "*#21**100#", 0},  // a basic service of two digits
    {"*#21**1x#", 0, 13, 60, 0, 0, "*#21**1x#", 0},
    {"*#30#", 0, 2, 14, 0x11, N, "", 0},
    {"*#30*11#", 0, 142, 60, 0, 0, "*#30*11#", 0},  // CLIP takes nothing after its code
    {"*#43#", 0, 2, 14, 0x41, N, "", 0},
    {"*43*11#", 0, 2, 12, 0x41, 11, "", 0},
    {"*33*1234#", 0, 2, 12, 0x92, N, "", 0},
    {"#330*1234#", 0, 2, 13, 0x90, N, "", 0},
    {"*#33#", 0, 2, 14, 0x92, N, "", 0},
    // 22.030 6.5.4: registration of a new password "**03*ZZ*OLD*NEW*NEW#", also "*03*...".
    {"**03#", 0, 2, 17, 0xFF, 0, "", 0},
    {"**03*330*1234*5678*5678#", 0, 2, 17, 0x90, 0, "", 0},
    {"*03*330*1234*5678*5678#", 0, 2, 17, 0x90, 0, "", 0},
    {"**03**1234*5678*5678#", 0, 2, 17, 0xFF, 0, "", 0},
    {"**03*330*12a4*5678*5678#", 0, 13, 60, 0, 0, "**03*330*12a4*5678*5678#", 0},
    // 22.030 6.6: the card's codes (served by the security supervisor).
    {"**04*1234*5678*5678#", 0, 2, 20, 0, 0, "", 1},
    {"**042*1234*567890*567890#", 0, 2, 20, 0, 0, "", 2},
    {"**05*12345678*5678*5678#", 0, 2, 21, 0, 0, "", 1},
    {"**052*12345678*5678*5678#", 0, 2, 21, 0, 0, "", 2},
    {"**04*1234*5678*5679#", 0, 153, 60, 0, 0, "**04*1234*5678*5679#", 0},
    {"**05*1234*5678*5678#", 0, 147, 60, 0, 0, "**05*1234*5678*5678#", 0},  // the unblocking key has 8 digits
    // Numbers, with the CLIR prefixes of 22.030 Annex B.
    {"0123456789", 0, 141, 255, 0, 0, "0123456789", 0},
    {"#31#0123456789", 0, 141, 255, 0, 0, "0123456789", 0xA2},
    {"*31#0123456789", 0, 141, 255, 0, 0, "0123456789", 0xA1},
    {"+*31#4912345", 0, 141, 255, 0, 0, "+4912345", 0xA1},
    {"+4912345", 0, 141, 255, 0, 0, "+4912345", 0},
    // 22.030 6.5.3.2: one or two characters are USSD in idle, but two digits starting with '1'.
    {"5", 0, 140, 60, 0, 0, "5", 0},
    {"*5", 0, 140, 60, 0, 0, "*5", 0},
    {"12", 0, 141, 255, 0, 0, "12", 0},
    // CPHS language reset, only on a CPHS card.
    {"*#0044#", 2, 2, 254, 0, 0, "", 44},
    {"*#0000#", 2, 2, 254, 0, 0, "", 0},
    {"*#0044#", 0, 159, 60, 0, 0, "*#0044#", 0},
    {"*#0045#", 2, 2, 254, 0, 0, "", 45},
    {"*#0046#", 2, 2, 254, 0, 0, "", 46},
    // Anything else is USSD (22.030 6.5.3).
    {"*100#", 0, 159, 60, 0, 0, "*100#", 0},
    {"#100#", 0, 159, 60, 0, 0, "#100#", 0},
    {"*101*1#", 0, 159, 60, 0, 0, "*101*1#", 0},
    {"hello", 0, 140, 60, 0, 0, "hello", 0},
};

u8 BsOf(const t_upv_AppiSsRestriction& r) {
  switch (r.v_OperationType) {
    case 10:
      return r.u_AppiCommands.s_Registration.v_BasicServiceCode;
    case 12:
    case 13:
      return r.u_AppiCommands.s_Activation.v_BasicServiceCode;
    case 11:
    case 14:
      return r.u_AppiCommands.s_Erasure.v_BasicServiceCode;
    default:
      return 0;
  }
}

TEST_F(SpsString, DialledStringsAreClassifiedAsTs22030Says) {
  for (const Row& c : kRows) {
    SCOPED_TRACE(c.text);
    v_upv_PhaseCPHS = c.cphs;
    char text[UPV_SS_STRING_SIZE] = {};
    std::strncpy(text, c.text, sizeof text - 1);
    t_upv_AppiSsRestriction r;
    ASSERT_EQ(sps3_1CheckGsmString(text, &r), c.result);
    ASSERT_EQ(r.v_OperationType, c.op);
    const t_upv_AppiCommands& a = r.u_AppiCommands;
    switch (c.op) {
      case 10:
        EXPECT_EQ(a.s_Registration.v_SsCode, c.ss);
        EXPECT_STREQ(a.s_Registration.s_PhoneNumber.a_PhoneNumber, c.number);
        EXPECT_EQ(a.s_Registration.v_NoReplyTimer, c.extra);
        break;
      case 11:
      case 12:
      case 13:
      case 14:
      case 17:
        EXPECT_EQ(a.s_Erasure.v_SsCode, c.ss);
        break;
      case 20:
      case 21:
        EXPECT_EQ(a.s_Code.v_PinId, c.extra);
        break;
      case 60:
        EXPECT_STREQ(a.s_Unstructured.s_UssdString.a_UssdString, c.number);
        EXPECT_EQ(a.s_Unstructured.s_UssdString.v_Alphabet, 0);
        break;
      case 254:
        EXPECT_EQ(a.s_LangReset.v_IntDialCode, c.extra);
        EXPECT_EQ(a.s_LangReset.v_Automatic != 0, c.extra == 0);
        break;
      case 255:
        EXPECT_STREQ(a.s_PhoneNumber.s_PhoneNumber.a_PhoneNumber, c.number);
        EXPECT_EQ(a.s_PhoneNumber.v_ClirSelect, c.extra);
        EXPECT_EQ(a.s_PhoneNumber.s_PhoneNumber.v_TonNpi, c.number[0] == '+' ? 0x91 : 0x81);
        break;
      default:
        break;
    }
    if (c.op >= 10 && c.op <= 14) {
      EXPECT_EQ(BsOf(r), c.bs);
    }
    if (c.op == 14) {
      EXPECT_EQ(a.s_Interrogation.v_InfoStorage, 255);
    }
    if (c.op == 17 && c.ss == 0x90) {
      EXPECT_STREQ(a.s_RegisterPassword.a_Password, "1234");
      EXPECT_STREQ(a.s_RegisterPassword.a_NewPassword1, "5678");
      EXPECT_STREQ(a.s_RegisterPassword.a_NewPassword2, "5678");
    }
    if (c.op == 20 && c.extra == 1) {
      EXPECT_STREQ(a.s_Code.a_Code, "1234");
      EXPECT_STREQ(a.s_Code.a_NewCode1, "5678");
    }
    // A valid request turned back into its string parses to the same request.
    if (c.result == 2 || c.result == 141) {
      t_upv_SsString s;
      EXPECT_EQ(sps3_40ConvertSsStruct(&r, &s), c.result) << s.a_SsString;
      t_upv_AppiSsRestriction again;
      sps3_1CheckGsmString(s.a_SsString, &again);
      EXPECT_EQ(std::memcmp(&again, &r, sizeof r), 0) << s.a_SsString;
    }
  }
}

// A leading '+' goes to the number: the dialled text is rewritten as the network wants it.
TEST_F(SpsString, LeadingPlusMovesToTheNumber) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {{"+*31#4912345", "*31#+4912345"}, {"+**21*123#", "**21*+123#"}, {"+*100#", "+*100#"}};
  for (const auto& c : rows) {
    char text[UPV_SS_STRING_SIZE] = {};
    std::strncpy(text, c.in, sizeof text - 1);
    t_upv_AppiSsRestriction r;
    sps3_1CheckGsmString(text, &r);
    EXPECT_STREQ(text, c.out) << c.in;
  }
  char reg[UPV_SS_STRING_SIZE] = "+**21*123#";
  t_upv_AppiSsRestriction r;
  EXPECT_EQ(sps3_1CheckGsmString(reg, &r), 2);
  EXPECT_STREQ(r.u_AppiCommands.s_Registration.s_PhoneNumber.a_PhoneNumber, "+123");
  EXPECT_EQ(r.u_AppiCommands.s_Registration.s_PhoneNumber.v_TonNpi, 0x91);
}

// Basic services (22.030 Annex C) to the GSM 09.02 codes the network is sent.
TEST_F(SpsString, BasicServicesConvertToTheirNetworkCodes) {
  const struct {
    u8 mmi;
    u8 out[3];
  } rows[] = {{11, {2, 0, 0x11}}, {13, {2, 0, 0x60}}, {10, {2, 0, 0x00}}, {100, {2, 0, 0x10}},
              {20, {2, 1, 0x00}}, {25, {2, 1, 0x50}}, {89, {2, 0, 0xD1}}, {16, {2, 0, 0x20}}};
  for (const auto& c : rows) {
    u8 out[3] = {9, 9, 9};
    EXPECT_EQ(sps3_11ConvertBsCode(c.mmi, out), c.mmi);
    EXPECT_EQ(std::memcmp(out, c.out, 3), 0) << int(c.mmi);
    EXPECT_EQ(sps3_12BsNetToMmi(c.out[1], c.out[2]), c.mmi == 89 ? 89 : c.mmi);
  }
  u8 out[3] = {9, 9, 9};
  EXPECT_EQ(sps3_11ConvertBsCode(101, out), 0);  // the groups above 100 do not go to the network
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(sps3_11ConvertBsCode(42, out), 0);
}

// Fixed dialling: the stored entry, '?' any character, must begin the dialled string.
TEST_F(SpsString, FixedDiallingEntriesArePrefixesOfTheDialledString) {
  const struct {
    const char* stored;
    const char* dialled;
    u8 digits;
    u8 same;
  } rows[] = {
      {"0800", "08001234", 255, 1},       {"0800123456", "08", 255, 0},       {"0800123456", "0800123456", 255, 1},
      {"08??1234", "08991234", 255, 1},   {"08??1234", "08991235", 255, 0},   {"0900", "08001234", 255, 0},
      {"*#21#", "*#21#", 255, 1},         {"**21*", "**21*0123#", 255, 1},    {"**21*0123#", "**21*", 255, 0},
      {"+4912345678", "012345678", 7, 1}, {"0123456789", "0123456780", 7, 0},
  };
  for (const auto& c : rows) {
    t_upv_SsString s{};
    std::strncpy(s.a_SsString, c.stored, sizeof s.a_SsString - 1);
    t_upv_PhoneNumber d{};
    std::strncpy(d.a_PhoneNumber, c.dialled, sizeof d.a_PhoneNumber - 1);
    EXPECT_EQ(sps3_50CmpGsmString(&s, &d, c.digits), c.same) << c.stored << " / " << c.dialled;
  }
}

// The type of number hook of the number functions: commands and USSD are no numbers.
TEST_F(SpsString, StringTypeHookMarksCommandsAsNoNumbers) {
  const struct {
    const char* text;
    u8 ton_in, ton_out;
  } rows[] = {{"*#21#", 0x81, 255},
              {"*100#", 0x81, 255},
              {"0123456", 255, 0x81},
              {"0123456", 0x91, 0x91},
              {"+4912345", 255, 0x91}};
  for (const auto& c : rows) {
    u8 ton = c.ton_in, config = 0;
    sps3_2GsmStringType(&ton, &config, c.text);
    EXPECT_EQ(ton, c.ton_out) << c.text;
  }
}

}  // namespace
