// The supervisor library: message building, the GSM and PCC text formats
// (GSM 03.38 default alphabet and its extension table), dialled-number
// checks, cell-broadcast coding schemes (GSM 03.38 section 5), SIM error
// causes (GSM 11.11 9.4 status words), BCD values and traces.
#include <cstring>
#include <string>
#include <vector>

#include "osmo_numbers.h"
#include "rtkconf.h"
#include "upv_reports.h"
#include "upvi.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The five fixtures add nothing to UpvTest and just give the tests their groups. Error codes
// reported by the library are read with Taken(), which lists them in the order they came and
// starts afresh after it, so a check shows what was reported since the previous Taken().
class UpvBuild : public UpvTest {};
class UpvText : public UpvTest {};
class UpvDial : public UpvTest {};
class UpvCodes : public UpvTest {};
class UpvTrace : public UpvTest {};

// The length of a message counts its 12-octet header, and the body is rounded up to a multiple of
// four: one octet gives 12 + 4 = 16, four octets still 16, five octets 12 + 8 = 20. An empty body
// adds nothing.
TEST_F(UpvBuild, AppiMessagesCarryTheTwelveOctetHeaderAndARoundedBody) {
  struct Case {
    u8 count;
    u16 length;
  };
  // Exactly `count` octets follow the count (reading more would read past the arguments).
  const auto build = [](u8 count) -> t_upv_AppiMsgHeader* {
    // The number of variadic arguments is fixed where the call is written, so every count needs a
    // call of its own. The default branch serves count 5; a new count in the loop below needs a
    // new branch here.
    switch (count) {
      case 0:
        return upv0_2BuildSpvMessage(0);
      case 1:
        return upv0_2BuildSpvMessage(1, 0x5A);
      case 4:
        return upv0_2BuildSpvMessage(4, 0x5A, 0xA5, 0x01, 0x02);
      default:
        return upv0_2BuildSpvMessage(5, 0x5A, 0xA5, 0x01, 0x02, 0x03);
    }
  };
  for (const Case c : {Case{0, 12}, Case{1, 16}, Case{4, 16}, Case{5, 20}}) {
    t_upv_AppiMsgHeader* m = build(c.count);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->s_FsmHeader.v_Length, c.length) << int(c.count);
    EXPECT_EQ(m->v_Broadcasting, 0);
    const u8* b = reinterpret_cast<const u8*>(m);
    if (c.count >= 1) {
      EXPECT_EQ(b[12], 0x5A);
    }
    if (c.count >= 2) {
      EXPECT_EQ(b[13], 0xA5);
    }
    // The caller owns the built message and has to give its block back.
    RtkReleaseMemory(m);
  }
  t_upv_AppiMsgHeader* one = upv0_2BuildSpvMessage(1, 0x42);
  EXPECT_EQ(one->s_FsmHeader.v_Length, 16);
  EXPECT_EQ(reinterpret_cast<const u8*>(one)[12], 0x42);
  RtkReleaseMemory(one);
  // This builder neither uses the longer header nor rounds: 8 octets of header and 3 of body make
  // 11, and the body starts at octet 8.
  t_MsgHeader* k = upv0_1BuildFsmMessage(3, 7, 8, 9);
  EXPECT_EQ(k->v_Length, 11);
  EXPECT_EQ(Bytes(reinterpret_cast<u8*>(k) + 8, reinterpret_cast<u8*>(k) + 11), (Bytes{7, 8, 9}));
  RtkReleaseMemory(k);
}

TEST_F(UpvBuild, CopyStringKeepsOneBlockPerHolder) {
  // The holder owns the text's block and starts as null, meaning that it has no block yet. A later
  // copy into the same holder replaces the text.
  char* holder = nullptr;
  EXPECT_STREQ(upv0_20CopyString(&holder, "Orange F"), "Orange F");
  EXPECT_STREQ(upv0_20CopyString(&holder, "SFR"), "SFR");
  // The address is kept here because copying the empty text sets the holder to null, and the block
  // could not be found afterwards.
  void* last = holder;
  EXPECT_EQ(upv0_20CopyString(&holder, ""), nullptr);
  EXPECT_EQ(holder, nullptr);
  // The link counter belongs to the block's cluster, not to the text, so it can still be read
  // after the release; zero means that nobody holds the block.
  EXPECT_EQ(Rtk_ClusterOf(last)->v_Linkcounter, 0) << "the old text's block was freed";
}

// GSM default alphabet, packed (DCS 0) or one character per octet (DCS 4), to PCC text.
TEST_F(UpvText, GsmToPcc) {
  struct Case {
    const char* what;
    Bytes gsm;
    // Counts characters before conversion, not octets: ten packed characters lie in nine octets,
    // and an escape pair counts as two though it yields a single character.
    u16 characters;
    u8 dcs;
    Bytes pcc;
  };
  const std::vector<Case> cases = {
      // Septets 0x00 0x41 packed: 0x00 | 0x41 << 7 = 0x80, then 0x41 >> 1 = 0x20.
      {"packed @ A", {0x80, 0x20}, 2, UPV_DCS_PACKED, {0x80, 0x41}},
      // "hellohello" packed (GSM 03.38 example): E8 32 9B FD 46 97 D9 EC 37.
      {"packed hellohello",
       {0xE8, 0x32, 0x9B, 0xFD, 0x46, 0x97, 0xD9, 0xEC, 0x37},
       10,
       UPV_DCS_PACKED,
       {'h', 'e', 'l', 'l', 'o', 'h', 'e', 'l', 'l', 'o'}},
      {"escape e is the euro sign's PCC code", {0x1B, 0x65}, 2, UPV_DCS_OCTET, {0xE5}},
      {"two escapes are a space", {0x1B, 0x1B}, 2, UPV_DCS_OCTET, {0x20}},
      {"an escape before a plain character is dropped", {0x1B, 0x41}, 2, UPV_DCS_OCTET, {0x41}},
      {"escape ( and )", {0x1B, 0x28, 0x1B, 0x29}, 4, UPV_DCS_OCTET, {0xA8, 0xA9}},
      {"an octet of 0x80 or more ends the text", {0x41, 0x90, 0x42}, 3, UPV_DCS_OCTET, {0x41}},
      {"@ in octet mode", {0x00, 0x40}, 2, UPV_DCS_OCTET, {0x80, 0x40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    u8 out[32];
    // Filling with 0xEE makes sure that the zero found at out[n] was written by the conversion and
    // was not there before.
    std::memset(out, 0xEE, sizeof out);
    const u16 n = upv0_12AllGsmFormatsToPCCFormat(c.gsm.data(), c.characters, out, sizeof out, c.dcs);
    EXPECT_EQ(Bytes(out, out + n), c.pcc);
    EXPECT_EQ(out[n], 0) << "ended by zero";
  }
  // The output's last octet is the ending zero, whatever the text's length.
  const Bytes text(20, 'x');
  u8 small[6];
  // Six octets leave room for five characters and the ending zero, so 5 is returned for a text of
  // 20: the count leaves the zero out.
  EXPECT_EQ(upv0_14GsmToAsciiFormat(text.data(), 20, small, sizeof small), 5);
  EXPECT_EQ(small[5], 0);
}

TEST_F(UpvText, UnknownCodingSchemeReadsAsEightBitData) {
  // The last zero is not part of the two characters given to the first conversion. It is there for
  // the second one, which takes no input length and stops at the zero.
  const Bytes data = {0x41, 0xC3, 0x00};
  u8 out[8];
  // Scheme 7 is neither the packed nor the octet one. The octets are copied unchanged, 0xC3
  // included, although in octet mode a value of 0x80 or more would end the text.
  EXPECT_EQ(upv0_12AllGsmFormatsToPCCFormat(data.data(), 2, out, sizeof out, 7), 2);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x41, 0xC3, 0x00}));
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{UPV_ERR_GSM_TO_PCC_DCS}));
  u8 gsm[4];
  EXPECT_EQ(upv0_13PCCFormattoAllGsmFormats(data.data(), gsm, sizeof gsm, 9), 2);
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{UPV_ERR_PCC_TO_GSM}));
}

TEST_F(UpvText, PccToGsmOctets) {
  // The field is longer than the text on purpose: what the text leaves free must be filled with
  // 0xFF, and the returned count covers the written octets without the filling.
  u8 field[5];
  EXPECT_EQ(upv0_15AsciiToGsmFormat(reinterpret_cast<const u8*>("AB"), field, sizeof field), 2);
  EXPECT_EQ(Bytes(field, field + 5), (Bytes{0x41, 0x42, 0xFF, 0xFF, 0xFF}));
  // The euro sign's PCC code and @ become escape + e and 0x00.
  const u8 euro[] = {0xE5, 0x80, 0};
  // Two characters give three octets, since the euro sign takes an escape pair. The count is
  // therefore that of GSM octets, not of characters read.
  EXPECT_EQ(upv0_15AsciiToGsmFormat(euro, field, sizeof field), 3);
  EXPECT_EQ(Bytes(field, field + 5), (Bytes{0x1B, 0x65, 0x00, 0xFF, 0xFF}));
  // An extension character without room for both octets, and one without a GSM code, become spaces.
  const u8 tight[] = {'A', 0xE5, 0};
  // With room for two octets, the A takes the first and one is left. The pair 0x1B 0x65 does not
  // fit there, and half of it would leave a lone escape, so a space takes the place.
  EXPECT_EQ(upv0_15AsciiToGsmFormat(tight, field, 2), 2);
  EXPECT_EQ(Bytes(field, field + 2), (Bytes{0x41, 0x20}));
  const u8 unknown[] = {0xC8, 0};
  EXPECT_EQ(upv0_15AsciiToGsmFormat(unknown, field, 2), 1);
  EXPECT_EQ(field[0], 0x20);
  // The two spaces have different reports: the first for lack of room, the second for a character
  // without a code. The earlier conversions of this test reported nothing.
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{UPV_ERR_PCC_TO_GSM_ROOM, UPV_ERR_PCC_TO_GSM}));
}

TEST_F(UpvText, SevenBitPackingEqualsLibosmocore) {
  // The texts use letters, digits and spaces, whose codes are the same in ASCII and in the GSM
  // alphabet, so the reference encoder sees the same septets. The lengths 7 and 8 lie on both
  // sides of the point where septets fill their octets exactly: 49 bits and 56 bits both take 7
  // octets.
  for (const std::string s : {"A", "hello", "1234567", "12345678", "hellohello", "The quick brown fox jumps",
                              "0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ"}) {
    SCOPED_TRACE(s);
    u8 out[128];
    const u16 n = upv0_17CodingAsciiTo7Bits(reinterpret_cast<const u8*>(s.c_str()), out, sizeof out);
    EXPECT_EQ(Bytes(out, out + n), osmo_numbers::encode_7bit(s));
    u8 back[128];
    // Unpacking is told the number of characters, not of octets. Seven octets may hold seven
    // characters with spare zero bits or eight with @ (code 0) as the last, and the octets alone
    // cannot tell which.
    const u16 m = upv0_16Coding7BitsToAscii(out, static_cast<u16>(s.size()), back, sizeof back);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), m), s);
  }
  // The septets that fit: 8 in 7 octets, 9 need 8.
  u8 seven[7];
  // The result counts octets written, so it is 7 for the eight letters packed; the i and the j are
  // left out.
  EXPECT_EQ(upv0_17CodingAsciiTo7Bits(reinterpret_cast<const u8*>("abcdefghij"), seven, 7), 7);
  EXPECT_EQ(Bytes(seven, seven + 7), osmo_numbers::encode_7bit("abcdefgh"));
}

TEST_F(UpvText, AlphaFieldCodings) {
  struct Case {
    Bytes field;
    u8 coding;
  };
  // The first octet decides the coding. Several fields here are one octet long, so reading a
  // second one to decide would go past them. An empty field (0xFF) and a null pointer count as
  // GSM, while 0x90 is reported to the caller as unknown.
  for (const Case& c : {Case{{0x41}, UPV_CODING_GSM}, Case{{0x80, 0x00, 0x41}, UPV_CODING_UCS2},
                        Case{{0x81, 0x01, 0x08, 0x80}, UPV_CODING_UCS2}, Case{{0x82}, UPV_CODING_UCS2},
                        Case{{0xFF}, UPV_CODING_GSM}, Case{{0x90}, UPV_CODING_UNKNOWN}})
    EXPECT_EQ(upv0_7DecodGsmCoding(c.field.data()), c.coding) << std::hex << int(c.field[0]);
  EXPECT_EQ(upv0_7DecodGsmCoding(nullptr), UPV_CODING_GSM);
  // A GSM name of a SIM record to text, and a text to a UCS-2 field with its coding octet.
  const Bytes name = {'O', 'r', 'a', 0xFF, 0xFF};
  u8 text[8];
  // The 0xFF filling ends the name: three of the five octets become text, followed by a zero.
  EXPECT_EQ(upv0_8DecodGsmFormat(name.data(), 5, text, sizeof text), UPV_CODING_GSM);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "Ora");
  const Bytes ucs = {0x00, 0x41, 0x04, 0x10};
  u8 field[7];
  // The result counts the coding octet too: 1 + 4 = 5, and the last two octets of the field are
  // filled with 0xFF.
  EXPECT_EQ(upv0_9DecodStringFormat(0x80, ucs.data(), 4, field, sizeof field), 5);
  EXPECT_EQ(Bytes(field, field + 7), (Bytes{0x80, 0x00, 0x41, 0x04, 0x10, 0xFF, 0xFF}));
  // 8-bit data has no field form here: the call returns 0 and leaves a report.
  EXPECT_EQ(upv0_9DecodStringFormat(UPV_ALPHABET_8BIT, ucs.data(), 4, field, sizeof field), 0);
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{UPV_ERR_ALPHABET_8BIT}));
}

TEST_F(UpvText, CompleteEndStringCopiesWhatFits) {
  const Bytes in = {1, 2, 3, 4, 5};
  u8 out[6];
  EXPECT_EQ(upv0_10CompleteEndString(in.data(), 3, out, 6), 3);
  EXPECT_EQ(Bytes(out, out + 6), (Bytes{1, 2, 3, 0xFF, 0xFF, 0xFF}));
  // The array has one octet more than the size passed below, as a marker that must keep its 0xEE.
  u8 small[4] = {0, 0, 0, 0xEE};
  // Five octets into room for three are cut to three, and the cut is reported; the shorter copy
  // above reports nothing.
  EXPECT_EQ(upv0_10CompleteEndString(in.data(), 5, small, 3), 3);
  EXPECT_EQ(Bytes(small, small + 4), (Bytes{1, 2, 3, 0xEE})) << "nothing past the output";
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{UPV_ERR_END_STRING}));
}

TEST_F(UpvDial, NumbersThatMayBeDialled) {
  struct Case {
    std::string text;
    u8 verdict;
  };
  const std::string d41(41, '5');
  // A verdict of 0 lets the number through and 255 refuses it. Two-digit numbers are not all
  // equal: 08, 00 and 12 pass while 01 and 23 do not. Without a plus 40 digits pass and 41 are
  // refused, but a plus in front of 41 digits is accepted.
  const std::vector<Case> cases = {
      {"112", 0},        {"911", 0},   {"08", 0},      {"00", 0},          {"0", 0},      {"1", 255},
      {"", 255},         {"*#", 255},  {"*1", 0},      {"#1", 0},          {"#*", 255},   {"##", 255},
      {"12", 0},         {"01", 255},  {"23", 255},    {"12#", 255},       {"12P3#", 0},  {"*#06#", 255},
      {"*21*0612#P", 0}, {d41, 255},   {"+" + d41, 0}, {d41.substr(1), 0}, {"+33612", 0}, {"0612A45", 255},
      {"06W12", 0},      {"061?2", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(upv0_61CheckPhoneNumFormat(c.text.c_str()), c.verdict) << c.text;
  EXPECT_EQ(upv0_61CheckPhoneNumFormat(nullptr), 255);
  // The check for the network is stricter than the one above: the wildcard in 061?2 passes there
  // and is refused here, and so is a pause.
  EXPECT_EQ(upv0_62CheckPhoneNumToNetwork("0612P3"), 255);
  EXPECT_EQ(upv0_62CheckPhoneNumToNetwork("061?2"), 255);
  EXPECT_EQ(upv0_62CheckPhoneNumToNetwork("0612"), 0);
  // The digit check accepts a pause and a # inside the text but refuses a star after digits.
  EXPECT_EQ(upv0_60CheckDigitFormat("0612P#1"), 0);
  EXPECT_EQ(upv0_60CheckDigitFormat("06*12"), 255);
}

TEST_F(UpvDial, NationalTwoDigitNumbersOfTheVisitedCountry) {
  struct Case {
    // The word holds the first two octets of a PLMN identity, low digit first: 0x52F5 is MCC 255,
    // 0x12F9 is 219 and 0x62F2 is 262. A number allowed in one of these countries is refused in
    // the others.
    u16 mcc;  // the visited MCC word
    const char* text;
    u8 verdict;
  };
  // The hook is a plain function pointer, and a lambda converts to one only without captures, so
  // the value it returns has to be static.
  static u16 visited = 0xFFFF;
  p_upv_VisitedMcc = [] { return visited; };
  for (const Case c :
       {Case{0x52F5, "01", 0}, Case{0x52F5, "03", 0}, Case{0x52F5, "04", 255}, Case{0x12F9, "92", 0},
        Case{0x12F9, "94", 0}, Case{0x12F9, "01", 255}, Case{0x62F2, "01", 255}, Case{0x62F2, "92", 255}}) {
    visited = c.mcc;
    EXPECT_EQ(upv0_61CheckPhoneNumFormat(c.text), c.verdict) << std::hex << c.mcc << " " << c.text;
  }
  // The hook is global. Left set, it would make the verdicts of later tests depend on the last
  // country used here.
  p_upv_VisitedMcc = nullptr;
}

TEST_F(UpvDial, NumberAndDtmfSplit) {
  t_upv_PhoneNumberAndDtmf in = {0x81, 0, "#31#0612345P12#"};
  u8 clir = 0;
  t_upv_PhoneNumber number;
  char dtmf[UPV_DTMF_SIZE];
  // The prefix #31# is taken off the number and becomes the value 0xA2. The number then ends
  // before the P, and the P itself goes to the DTMF text as its first character.
  upv0_63PhoneNumAndDtmfStringToDecodedFormat(&in, &clir, &number, dtmf);
  EXPECT_EQ(clir, 0xA2);
  EXPECT_STREQ(number.a_PhoneNumber, "0612345");
  EXPECT_EQ(number.v_TonNpi, 0x81);
  EXPECT_STREQ(dtmf, "P12#");
  t_upv_PhoneNumberAndDtmf plain = {0x91, 0, "+3312"};
  // The same outputs are used again, so this also shows that a number without prefix or pause
  // clears the earlier 0xA2 and P12#.
  upv0_63PhoneNumAndDtmfStringToDecodedFormat(&plain, &clir, &number, dtmf);
  EXPECT_EQ(clir, 0);
  EXPECT_STREQ(number.a_PhoneNumber, "+3312");
  EXPECT_STREQ(dtmf, "");
  EXPECT_TRUE(upv0_64CheckPhoneNumSize("+1234", 6));
  // The limit depends on the plus as well as on the length: with size 6, +1234 fits but 12345,
  // equally long, does not. A number without a plus has to leave one more place free.
  EXPECT_FALSE(upv0_64CheckPhoneNumSize("12345", 6));
  EXPECT_TRUE(upv0_64CheckPhoneNumSize("1234", 6));
}

// Cell-broadcast data coding schemes, GSM 03.38 section 5.
TEST_F(UpvCodes, CellBroadcastCodingSchemes) {
  struct Case {
    u8 dcs;
    u8 alphabet, cls, language;
  };
  // In the general group, bit 4 tells whether the low two bits are a class and bits 3-2 give the
  // alphabet. 0x56 is 0101 0110: class 2, alphabet 01, 8-bit. 0x48 is 0100 1000: bit 4 is clear,
  // so no class, and alphabet 10 is UCS-2. In the 0xF0 group bit 2 alone chooses between GSM and
  // 8-bit, and low bits 00 mean no class.
  const std::vector<Case> cases = {
      {0x00, UPV_ALPHABET_GSM, UPV_NO_CLASS, 0x00},   // German
      {0x01, UPV_ALPHABET_GSM, UPV_NO_CLASS, 0x01},   // English
      {0x0F, UPV_ALPHABET_GSM, UPV_NO_CLASS, 255},    // unspecified
      {0x10, UPV_ALPHABET_GSM, UPV_NO_CLASS, 0x30},   // language in front of the text
      {0x11, UPV_ALPHABET_UCS2, UPV_NO_CLASS, 0x30},  // UCS-2, language in front
      {0x20, UPV_ALPHABET_GSM, UPV_NO_CLASS, 0x20},   // Czech
      {0x48, UPV_ALPHABET_UCS2, UPV_NO_CLASS, 255},   // general, UCS-2, no class
      {0x51, UPV_ALPHABET_GSM, 1, 255},               // general, class 1
      {0x56, UPV_ALPHABET_8BIT, 2, 255},              // general, 8-bit, class 2
      {0xF4, UPV_ALPHABET_8BIT, UPV_NO_CLASS, 255},   // data coding, 8-bit, no class
      {0xF1, UPV_ALPHABET_GSM, 1, 255},               // data coding, class 1
      {0xA0, UPV_ALPHABET_GSM, UPV_NO_CLASS, 255},    // reserved
  };
  for (const Case& c : cases) {
    t_upv_DataCodingScheme d;
    upv0_83DcsDecoding(c.dcs, &d);
    EXPECT_EQ(d.v_Alphabet, c.alphabet) << std::hex << int(c.dcs);
    EXPECT_EQ(d.v_Class, c.cls) << std::hex << int(c.dcs);
    EXPECT_EQ(d.v_Language, c.language) << std::hex << int(c.dcs);
  }
}

// GSM 11.11 9.4 status words to the causes the applications get.
TEST_F(UpvCodes, SimErrorCauses) {
  struct Case {
    u8 file, select, sw1, sw2, cause;
    std::vector<std::uint32_t> reports;
  };
  // The cause depends on the file as well as on the status word: 98 04 gives 10 for file 57 but
  // 0x8A, the same with the top bit set, for file 50. Status words not known give cause 0 and a
  // report chosen by the first octet. The last row has a select other than 'G', so its 5 is not
  // looked up as a status word.
  const std::vector<Case> cases = {
      {57, 'G', 0x98, 0x04, 10, {}},  // access condition not fulfilled
      {50, 'G', 0x98, 0x04, 0x8A, {}},
      {55, 'G', 0x94, 0x04, 0x82, {}},  // file not found
      {57, 'G', 0x92, 0x40, 1, {}},     // memory problem
      {57, 'G', 0x93, 0x00, 13, {}},    // toolkit busy
      {57, 'G', 0x98, 0x02, 3, {}},
      {57, 'G', 0x98, 0x08, 4, {}},
      {57, 'G', 0x98, 0x10, 5, {}},
      {57, 'G', 0x98, 0x50, 6, {}},
      {57, 'G', 0x98, 0x40, 10, {}},
      {13, 'G', 0x6F, 0x00, 7, {}},
      {57, 'G', 0x6F, 0x00, 135, {}},
      {57, 'G', 0x6D, 0x00, 135, {}},
      {57, 'G', 0x92, 0x41, 0, {UPV_ERR_SIM_CAUSE_92}},
      {57, 'G', 0x98, 0x99, 0, {UPV_ERR_SIM_CAUSE_98}},
      {57, 'G', 0x90, 0x00, 0, {UPV_ERR_SIM_CAUSE_OTHER}},
      {57, 3, 5, 0, 0x85, {}},
  };
  for (const Case& c : cases) {
    t_sap_MobiErr e = {};
    e.v_IndexId = c.file;
    e.v_CauseSelect = c.select;
    e.v_Sw1 = c.sw1;
    e.v_Sw2 = c.sw2;
    EXPECT_EQ(upv0_90DecodeSimErrorCause(&e), c.cause) << std::hex << int(c.sw1) << " " << int(c.sw2);
    // Taking the reports inside the loop ties them to their own case; rows with an empty list must
    // leave none.
    EXPECT_EQ(Taken(), c.reports);
  }
}

TEST_F(UpvCodes, BcdValuesLanguagesAndRecords) {
  // EF values low digit first: 21 43 is 1234; 21 F3 (three digits) is 123.
  EXPECT_EQ(upv0_40BcdToDecimal(0x2143), 1234);
  EXPECT_EQ(upv0_40BcdToDecimal(0x21F3), 123);
  // The first argument is the number of digits. With three, the unused high half of the last octet
  // becomes F: 123 gives 21 F3.
  EXPECT_EQ(upv0_42ConvDecimalToBcd(4, 1234), 0x2143u);
  EXPECT_EQ(upv0_42ConvDecimalToBcd(3, 123), 0x21F3u);
  u8 swapped[2];
  const u8 in[2] = {0x21, 0xF3};
  // In spite of its name it exchanges the two halves of each octet and leaves the octets in their
  // order: 21 F3 becomes 12 3F.
  upv0_18SwapBytes(in, swapped, 2);
  EXPECT_EQ(swapped[0], 0x12);
  EXPECT_EQ(swapped[1], 0x3F);
  u16 code = ('f' << 8) | 'r';
  u8 language = 0;
  // The last argument sets the direction, and with it which of the two pointers is read and which
  // is written. The code holds the first letter in its high octet.
  upv0_91DecodLanguage(&code, &language, UPV_LANG_CODE_TO_NUMBER);
  EXPECT_EQ(language, 3);
  language = 1;
  upv0_91DecodLanguage(&code, &language, UPV_LANG_NUMBER_TO_CODE);
  EXPECT_EQ(code, ('e' << 8) | 'n');
  language = 200;
  upv0_91DecodLanguage(&code, &language, UPV_LANG_NUMBER_TO_CODE);
  EXPECT_EQ(code, 0xFFFF);
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{UPV_ERR_LANGUAGE}));
  u8 dcs = 0;
  // Alphabet 2 gives 0x48, which upv0_83DcsDecoding reads back as UCS-2 without a class.
  upv0_102ConvertAlphabetToDcs(&dcs, 2);
  EXPECT_EQ(dcs, 0x48);
  // GET RESPONSE of a linear fixed EF (GSM 11.11 9.2.1): size 0x00B0 in octets 3-4, record length 0x1C in octet 15.
  const Bytes rsp = {0, 0, 0x00, 0xB0, 0x6F, 0x3A, 4, 0, 0x11, 0x44, 0x44, 1, 2, 1, 0x1C};
  // 176 octets hold six whole records of 28, and the 8 left over are dropped.
  EXPECT_EQ(upv0_101GetNumberOfRecords(rsp.data(), static_cast<u16>(rsp.size())), 176 / 28);
  EXPECT_EQ(upv0_101GetNumberOfRecords(rsp.data(), 14), 0) << "too short to hold the record length";
}

TEST_F(UpvCodes, TokenizerIsReentrant) {
  char a[] = ",,+CMGS: 12,\"abc\"";
  char b[] = "x y";
  char* sa = nullptr;
  char* sb = nullptr;
  // Leading separators are skipped, so the first token is not empty. Calls on the two texts
  // alternate from here on, which works because the position lives in the caller's pointer and not
  // in the function.
  EXPECT_STREQ(upv0_100StrTok_r(a, ",: ", &sa), "+CMGS");
  EXPECT_STREQ(upv0_100StrTok_r(b, " ", &sb), "x");
  EXPECT_STREQ(upv0_100StrTok_r(nullptr, ",: ", &sa), "12");
  EXPECT_STREQ(upv0_100StrTok_r(nullptr, " ", &sb), "y");
  EXPECT_STREQ(upv0_100StrTok_r(nullptr, ",: ", &sa), "\"abc\"");
  EXPECT_EQ(upv0_100StrTok_r(nullptr, ",: ", &sa), nullptr);
  // Going on with a null position, as before any first call, gives no token.
  char* none = nullptr;
  EXPECT_EQ(upv0_100StrTok_r(nullptr, ",", &none), nullptr);
}

TEST_F(UpvTrace, LongTextsAreCutNeverABlockingError) {
  const std::string long_text(3000, 'z');
  upv2_1SpvTrace(PROCESS_SPN, "%s", long_text.c_str());
  ramdump_Trace(2000);
  // The newest record lies between v_upv_RamDumpLastRecord and v_upv_RamDumpIndex. Both the text
  // of 3,000 and the length of 2,000 asked for are over the limit, so the record is cut, but its
  // two ending octets are still added.
  EXPECT_EQ(v_upv_RamDumpIndex - v_upv_RamDumpLastRecord, UPV_TRACE_MAX + 2u) << "1,279 characters and 10 13";
  EXPECT_EQ(a_upv_RamDump[v_upv_RamDumpIndex - 2], 10);
  UPV_TRACE(0x6A, PROCESS_SPN, "registered on %03X", 0x262);
  ramdump_Trace(200);
  // The two ending octets are left out of the string.
  const std::string record(reinterpret_cast<const char*>(a_upv_RamDump) + v_upv_RamDumpLastRecord,
                           v_upv_RamDumpIndex - v_upv_RamDumpLastRecord - 2);
  // The trace number is written in decimal: 0x6A is 106.
  EXPECT_EQ(record.substr(0, 4), "<106");
  EXPECT_NE(record.find("upv_library_test.cpp #"), std::string::npos) << record;
  EXPECT_NE(record.find("registered on 262"), std::string::npos) << record;
}

}  // namespace
