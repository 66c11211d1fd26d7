// Character-set conversions of the user interface: against 3GPP TS 23.038 and
// against the C library's iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "Unicode.h"
#include "error_probe.h"

namespace {

// Googletest runs a global environment's SetUp before the first test, so the kernel pools are
// ready before any conversion runs.
class PoolEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InitKernelPoolsForTest(); }
};
// The constant exists for its initialiser: it registers the environment during static
// initialisation, before the tests are started. Googletest takes ownership of the object, so
// nothing here deletes it.
const ::testing::Environment* const kPools = ::testing::AddGlobalTestEnvironment(new PoolEnvironment);

// 3GPP TS 23.038 clause 6.2.1, GSM 7-bit default alphabet, as published
// (column by column: bits 7-5 of the code select the column, bits 4-1 the row).
struct st_Ref {
  // The 7-bit code. In kExtension it is the second septet, the one that follows 0x1B.
  u8 code;
  u16 ucs;
};
// The tests read the code from the entry and not from its position. The entry for 0x1B is the
// exception to a plain comparison: the table gives 0x00A0, while the test expects 0x0020.
const st_Ref kDefaultAlphabet[128] = {
    // column 0 and 1
    {0x00, 0x0040},
    {0x01, 0x00A3},
    {0x02, 0x0024},
    {0x03, 0x00A5},
    {0x04, 0x00E8},
    {0x05, 0x00E9},
    {0x06, 0x00F9},
    {0x07, 0x00EC},
    {0x08, 0x00F2},
    {0x09, 0x00C7},
    {0x0A, 0x000A},
    {0x0B, 0x00D8},
    {0x0C, 0x00F8},
    {0x0D, 0x000D},
    {0x0E, 0x00C5},
    {0x0F, 0x00E5},
    {0x10, 0x0394},
    {0x11, 0x005F},
    {0x12, 0x03A6},
    {0x13, 0x0393},
    {0x14, 0x039B},
    {0x15, 0x03A9},
    {0x16, 0x03A0},
    {0x17, 0x03A8},
    {0x18, 0x03A3},
    {0x19, 0x0398},
    {0x1A, 0x039E},
    {0x1B, 0x00A0},
    {0x1C, 0x00C6},
    {0x1D, 0x00E6},
    {0x1E, 0x00DF},
    {0x1F, 0x00C9},
    // column 2 and 3
    {0x20, 0x0020},
    {0x21, 0x0021},
    {0x22, 0x0022},
    {0x23, 0x0023},
    {0x24, 0x00A4},
    {0x25, 0x0025},
    {0x26, 0x0026},
    {0x27, 0x0027},
    {0x28, 0x0028},
    {0x29, 0x0029},
    {0x2A, 0x002A},
    {0x2B, 0x002B},
    {0x2C, 0x002C},
    {0x2D, 0x002D},
    {0x2E, 0x002E},
    {0x2F, 0x002F},
    {0x30, 0x0030},
    {0x31, 0x0031},
    {0x32, 0x0032},
    {0x33, 0x0033},
    {0x34, 0x0034},
    {0x35, 0x0035},
    {0x36, 0x0036},
    {0x37, 0x0037},
    {0x38, 0x0038},
    {0x39, 0x0039},
    {0x3A, 0x003A},
    {0x3B, 0x003B},
    {0x3C, 0x003C},
    {0x3D, 0x003D},
    {0x3E, 0x003E},
    {0x3F, 0x003F},
    // column 4 and 5
    {0x40, 0x00A1},
    {0x41, 0x0041},
    {0x42, 0x0042},
    {0x43, 0x0043},
    {0x44, 0x0044},
    {0x45, 0x0045},
    {0x46, 0x0046},
    {0x47, 0x0047},
    {0x48, 0x0048},
    {0x49, 0x0049},
    {0x4A, 0x004A},
    {0x4B, 0x004B},
    {0x4C, 0x004C},
    {0x4D, 0x004D},
    {0x4E, 0x004E},
    {0x4F, 0x004F},
    {0x50, 0x0050},
    {0x51, 0x0051},
    {0x52, 0x0052},
    {0x53, 0x0053},
    {0x54, 0x0054},
    {0x55, 0x0055},
    {0x56, 0x0056},
    {0x57, 0x0057},
    {0x58, 0x0058},
    {0x59, 0x0059},
    {0x5A, 0x005A},
    {0x5B, 0x00C4},
    {0x5C, 0x00D6},
    {0x5D, 0x00D1},
    {0x5E, 0x00DC},
    {0x5F, 0x00A7},
    // column 6 and 7
    {0x60, 0x00BF},
    {0x61, 0x0061},
    {0x62, 0x0062},
    {0x63, 0x0063},
    {0x64, 0x0064},
    {0x65, 0x0065},
    {0x66, 0x0066},
    {0x67, 0x0067},
    {0x68, 0x0068},
    {0x69, 0x0069},
    {0x6A, 0x006A},
    {0x6B, 0x006B},
    {0x6C, 0x006C},
    {0x6D, 0x006D},
    {0x6E, 0x006E},
    {0x6F, 0x006F},
    {0x70, 0x0070},
    {0x71, 0x0071},
    {0x72, 0x0072},
    {0x73, 0x0073},
    {0x74, 0x0074},
    {0x75, 0x0075},
    {0x76, 0x0076},
    {0x77, 0x0077},
    {0x78, 0x0078},
    {0x79, 0x0079},
    {0x7A, 0x007A},
    {0x7B, 0x00E4},
    {0x7C, 0x00F6},
    {0x7D, 0x00F1},
    {0x7E, 0x00FC},
    {0x7F, 0x00E0},
};
// 3GPP TS 23.038 clause 6.2.1.1, the extension table (after 0x1B).
const st_Ref kExtension[] = {
    {0x0A, 0x000C}, {0x14, 0x005E}, {0x28, 0x007B}, {0x29, 0x007D}, {0x2F, 0x005C},
    {0x3C, 0x005B}, {0x3D, 0x007E}, {0x3E, 0x005D}, {0x40, 0x007C}, {0x65, 0x20AC},
};

// Converts a whole buffer with the C library as the independent reference. Failures are reported
// with EXPECT because googletest's ASSERT macros need a function that returns void.
std::vector<u8> Iconv(const char* to, const char* from, const std::vector<u8>& in) {
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // Four output bytes for each input byte is more than the conversions used here need: UCS-2 grows
  // from 2 bytes to at most 3, and UTF-32 from 4 to at most 4.
  std::vector<u8> out(in.size() * 4 + 16);
  char* p_In = reinterpret_cast<char*>(const_cast<u8*>(in.data()));
  char* p_Out = reinterpret_cast<char*>(out.data());
  size_t v_In = in.size();
  size_t v_Out = out.size();
  // iconv returns the number of irreversible conversions, so only -1 is an error. It also moves
  // both pointers and lowers both counts as it works.
  EXPECT_NE(iconv(cd, &p_In, &v_In, &p_Out, &v_Out), static_cast<size_t>(-1));
  iconv_close(cd);
  // v_Out now holds the unused bytes, so the difference is the length written.
  out.resize(out.size() - v_Out);
  return out;
}

// Reads up to the first zero, so the text must be terminated; a missing terminator would send the
// loop past the buffer.
std::u16string S(const UCS2* p) {
  std::u16string s;
  while (*p != 0) {
    s.push_back(static_cast<char16_t>(*p++));
  }
  return s;
}

// The result is one element longer than the text because of the terminator; callers that need the
// length subtract 1. A pointer taken from a temporary, as in U(...).data(), lasts only until the
// end of the full expression.
std::vector<UCS2> U(std::u16string s) {
  std::vector<UCS2> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

}  // namespace

TEST(Unicode, DefaultAlphabetAgainstTs23038) {
  for (const st_Ref& r : kDefaultAlphabet) {
    const u8 a_Src[1] = {r.code};
    UCS2 a_Out[2];
    ASSERT_EQ(UI_GsmToUnicode(a_Out, a_Src, 1, 1), 1);
    // The escape shows as a space on the handset.
    EXPECT_EQ(a_Out[0], r.code == 0x1B ? 0x0020 : r.ucs) << int(r.code);
    if (r.code == 0x1B) {
      continue;
    }
    const UCS2 a_Text[2] = {r.ucs, 0};
    // Filled with a value other than the expected result, so that the check of the second byte
    // proves that the end mark was really written.
    u8 a_Gsm[2] = {0xAA, 0xAA};
    const u16 v_Result = UI_UnicodeToGsm(a_Gsm, a_Text, 2, 1);
    if (r.ucs == 0x00F8) {
      EXPECT_EQ(v_Result, UI_NO_GSM_CODE);  // 'ø' is sent in UCS-2 by the user interface
      continue;
    }
    if (r.code == 0x00) {
      continue;  // '@' is 0, the terminator of the strict test
    }
    EXPECT_EQ(v_Result, 1) << int(r.code);
    EXPECT_EQ(a_Gsm[0], r.code) << int(r.code);
    EXPECT_EQ(a_Gsm[1], UI_GSM_END);
    EXPECT_EQ(UI_IsGsmChar(r.ucs), r.code);
    const u16 v_Dalcor = UI_IsGsmChar_Dalcor(r.ucs);
    EXPECT_EQ(v_Dalcor, r.code);
  }
  // The Dalcor form moves '@' from 0 to 0x80, so it can stand inside a zero-terminated string. The
  // value is free because no extension entry has code 0x00, which would also give 0x80.
  EXPECT_EQ(UI_IsGsmChar_Dalcor(0x0040), 0x80);
}

TEST(Unicode, ExtensionTableAgainstTs23038) {
  for (const st_Ref& r : kExtension) {
    const u8 a_Src[2] = {0x1B, r.code};
    UCS2 a_Out[3];
    ASSERT_EQ(UI_GsmToUnicode(a_Out, a_Src, 2, 2), 1);
    // The page break shows as a line feed.
    EXPECT_EQ(a_Out[0], r.code == 0x0A ? 0x000A : r.ucs);
    if (r.code == 0x0A) {
      continue;
    }
    // The plain test knows only the default alphabet. The Dalcor test marks an extension character
    // with the top bit: the euro, code 0x65, gives 0xE5.
    EXPECT_EQ(UI_IsGsmChar(r.ucs), UI_NO_GSM_CODE);
    EXPECT_EQ(UI_IsGsmChar_Dalcor(r.ucs), 0x80 | r.code);
    // Packed: escape and code in septets, and back.
    u8 a_Packed[4] = {};
    // For the euro, 0x1B and 0x65 pack into 0x9B and 0x32: the lowest bit of 0x65 fills bit 7 of
    // the first byte, and the other six bits go into the second.
    const u8 a_Septets[2] = {0x1B, r.code};
    ASSERT_EQ(UI_GsmToPackedGsm(a_Packed, a_Septets, sizeof a_Packed, 2, 1), 2);
    ASSERT_EQ(UI_PackedGsmToUnicode(a_Out, a_Packed, 2, 2, 1), 1);
    EXPECT_EQ(a_Out[0], r.ucs);
  }
  EXPECT_EQ(UI_IsGsm7BitChar_Dalcor(0x20AC), UI_NO_GSM_CODE);
}

TEST(Unicode, EscapeAsLastByte) {
  const u8 a_Src[2] = {0x41, 0x1B};
  UCS2 a_Out[3];
  // The output limit of 0 does not mean an empty output here: both characters are converted, and
  // the terminator takes the third element.
  ASSERT_EQ(UI_GsmToUnicode(a_Out, a_Src, 0, 2), 2);
  EXPECT_EQ(a_Out[1], 0x0020);
  EXPECT_EQ(a_Out[2], 0);
  u8 a_Packed[2] = {};
  ASSERT_EQ(UI_GsmToPackedGsm(a_Packed, a_Src, 2, 2, 1), 2);
  ASSERT_EQ(UI_PackedGsmToUnicode(a_Out, a_Packed, 2, 2, 1), 2);
  EXPECT_EQ(a_Out[1], 0x0020);
  // An escape before a code without an extension character shows that
  // code's default character (3GPP TS 23.038), never a NUL inside the text.
  const u8 a_Unknown[3] = {0x1B, 0x41, 0x42};
  ASSERT_EQ(UI_GsmToUnicode(a_Out, a_Unknown, 0, 3), 2);
  EXPECT_EQ(a_Out[0], 'A');
  EXPECT_EQ(a_Out[1], 'B');
  // 0x81 record ending in an escape.
  const u8 a_Rec[5] = {0x81, 2, 0x08, 0x41, 0x1B};
  // The third byte of an 0x81 record is the base divided by 128, so 0x08 stands for 0x0400. Bytes
  // below 0x80 are GSM codes, which is why the escape rule applies inside the record too.
  ASSERT_EQ(UI_ConvertUCS2ToUnicode(a_Out, a_Rec, 2, 5), 2);
  EXPECT_EQ(a_Out[1], 0x0020);
}

TEST(Unicode, CharacterTestsOfTheEdgeCases) {
  const auto hello = U(u"Hello@");
  u8 a_Out[8];
  ASSERT_EQ(UI_UnicodeToGsm_Dalcor(a_Out, hello.data(), sizeof a_Out, 0), 6);
  // Seven bytes are compared for six characters, so the terminator is checked as well.
  EXPECT_EQ(std::memcmp(a_Out, "Hello\x80", 7), 0);
  EXPECT_NE(UI_UnicodeToGsm(a_Out, U(u"éü").data(), 8, 0), UI_NO_GSM_CODE);
  EXPECT_NE(UI_UnicodeToGsm(a_Out, U(u"ñß").data(), 8, 0), UI_NO_GSM_CODE);
  EXPECT_EQ(UI_UnicodeToGsm(a_Out, U(u"aø").data(), 8, 0), UI_NO_GSM_CODE);
  // The result for a text that has a GSM form is a code and not a count: 0xE5 is the Dalcor value
  // of the euro, the last character.
  EXPECT_EQ(UI_IsGsmString(U(u"a€").data(), 0), 0xE5);
  EXPECT_EQ(UI_IsGsmString(U(u"aЖ").data(), 0), UI_NO_GSM_CODE);
  const u8 a_Alpha[1] = {0x82};
  EXPECT_TRUE(UI_IsAlphaID(a_Alpha));
}

TEST(Unicode, Ucs2AndUtf8AgainstIconvOverTheWholePlane) {
  std::vector<UCS2> text;
  std::vector<u8> be;
  for (u32 c = 1; c <= 0xFFFF; ++c) {
    // Surrogates are not characters of their own and have no valid UTF-8 form, so the reference
    // conversion leaves them out. 65535 - 2048 = 63487 characters remain.
    if (c >= 0xD800 && c <= 0xDFFF) {
      continue;
    }
    text.push_back(static_cast<UCS2>(c));
    be.push_back(static_cast<u8>(c >> 8));
    be.push_back(static_cast<u8>(c));
  }
  const std::vector<u8> expected = Iconv("UTF-8", "UCS-2BE", be);
  std::vector<u8> utf8(text.size() * 3 + 1);
  // The length is a u16: convert in slices.
  size_t v_Out = 0;
  // A full slice gives at most 8192 * 3 = 24576 bytes, which fits the u16 result. Each slice is
  // written where the last one ended.
  for (size_t i = 0; i < text.size(); i += 8192) {
    const u16 n = static_cast<u16>(std::min<size_t>(8192, text.size() - i));
    v_Out += UCS2toUTF8(text.data() + i, n, utf8.data() + v_Out);
  }
  utf8.resize(v_Out);
  ASSERT_EQ(utf8, expected);
  // A slice of 8000 bytes gives at most 8000 characters, when each is one byte long, so the
  // terminator fits too.
  std::vector<UCS2> back(8193);
  size_t v_Pos = 0;
  size_t v_Char = 0;
  while (v_Pos < expected.size()) {
    size_t v_Slice = std::min<size_t>(8000, expected.size() - v_Pos);
    // A byte of the form 10xxxxxx continues a character. Moving the cut back until the next slice
    // starts with a lead byte keeps a split character from being read as a broken sequence.
    while (v_Pos + v_Slice < expected.size() && (expected[v_Pos + v_Slice] & 0xC0) == 0x80) {
      --v_Slice;  // cut between characters
    }
    const u16 n = UTF8toUCS2(expected.data() + v_Pos, static_cast<u16>(v_Slice), back.data());
    for (u16 k = 0; k < n; ++k) {
      ASSERT_EQ(back[k], text[v_Char + k]) << v_Char + k;
    }
    v_Char += n;
    v_Pos += v_Slice;
  }
  // The loop compares only what was returned; this total shows that no character was lost on the
  // way.
  EXPECT_EQ(v_Char, text.size());
}

TEST(Unicode, BeyondTheBmpBecomesQuestionMark) {
  // The step takes 256 samples from the sixteen planes above the BMP and also varies the low bits,
  // so different continuation bytes occur.
  for (u32 c = 0x10000; c <= 0x10FFFF; c += 0x1001) {
    const std::vector<u8> be = {0, static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c)};
    std::vector<u8> utf8 = Iconv("UTF-8", "UTF-32BE", be);
    ASSERT_EQ(utf8.size(), 4u);
    // The extra character shows that all four bytes were consumed as one: a decoder that took
    // fewer would not give 'x' as the second character.
    utf8.push_back('x');
    UCS2 a_Out[8];
    ASSERT_EQ(UTF8toUCS2(utf8.data(), 5, a_Out), 2);
    EXPECT_EQ(a_Out[0], '?');
    EXPECT_EQ(a_Out[1], 'x');
    ASSERT_EQ(UTF8toUCS2byLen(utf8.data(), 5, a_Out, 4), 2);
    EXPECT_EQ(a_Out[0], '?');
    EXPECT_EQ(UTF8toUCS2_char(a_Out, utf8.data()), 4);
    EXPECT_EQ(a_Out[0], '?');
  }
}

TEST(Unicode, BadUtf8) {
  // A broken sequence costs one question mark, and reading resumes at the byte that did not fit.
  // In {0xE2, 0x28} the second byte is no continuation, so it survives as '('.
  struct {
    std::vector<u8> in;
    std::u16string out;
  } cases[] = {
      {{0xE2, 0x82, 0xAC}, u"€"},
      {{0xE2, 0x28}, u"?("},
      {{0x41, 0xE2, 0x82}, u"A?"},        // truncated at the end
      {{0xC3}, u"?"},                     // truncated lead alone
      {{0x80, 0xBF}, u"\u0080\u00BF"},    // stray continuation bytes stand for themselves
      {{0xED, 0xA0, 0x80}, u"?"},         // encoded lone surrogate
      {{0xC0, 0x80, 0x41}, u"?A"},        // overlong NUL
      {{0xF8, 0x88, 0x41}, u"?\u0088A"},  // five-byte lead
  };
  for (const auto& c : cases) {
    std::vector<u8> in = c.in;
    // No input byte gives more than one character, so the input size plus a terminator is enough.
    std::vector<UCS2> out(in.size() + 1);
    const u16 n = UTF8toUCS2(in.data(), static_cast<u16>(in.size()), out.data());
    EXPECT_EQ(std::u16string(out.begin(), out.begin() + n), c.out);
    EXPECT_EQ(out[n], 0);
  }
  // The byLen form shows the lead byte of a broken sequence.
  const u8 a_Bad[2] = {0xE2, 0x28};
  UCS2 a_Out[3];
  ASSERT_EQ(UTF8toUCS2byLen(a_Bad, 2, a_Out, 2), 2);
  EXPECT_EQ(a_Out[0], 0xE2);
  // Lone surrogates in UCS-2 never give broken UTF-8.
  const UCS2 a_Lone[3] = {0xD800, 0xDC00, 0};
  u8 a_Utf8[8];
  // A length of 0 means up to the terminator. The two values would form a valid pair in UTF-16,
  // but each is converted alone and gives its own question mark.
  ASSERT_EQ(UCS2toUTF8(a_Lone, 0, a_Utf8), 2);
  EXPECT_EQ(std::memcmp(a_Utf8, "??", 3), 0);
}

TEST(Unicode, Utf8OutputBoundsAndCounts) {
  const auto text = U(u"aé€");  // 1 + 2 + 3 bytes
  u8 a_Buf[8];
  // Without a buffer the function only counts the bytes.
  EXPECT_EQ(UCS2toUTF8byLen(text.data(), 0, nullptr, 100), 6);
  std::memset(a_Buf, 0xAA, sizeof a_Buf);
  ASSERT_EQ(UCS2toUTF8byLen(text.data(), 0, a_Buf, 6), 6);  // exactly the size: no terminator
  EXPECT_EQ(a_Buf[6], 0xAA);
  std::memset(a_Buf, 0xAA, sizeof a_Buf);
  // After 'a' and 'é' two bytes are left and the euro needs three. No partial character is
  // written, and the terminator goes right after the last whole one.
  ASSERT_EQ(UCS2toUTF8byLen(text.data(), 0, a_Buf, 5), 3);  // one short: stops before the euro
  EXPECT_EQ(a_Buf[3], 0);
  EXPECT_EQ(a_Buf[5], 0xAA);
  const u8 a_Utf8[] = "a\xC3\xA9\xE2\x82\xAC";
  EXPECT_EQ(GetNbUTF8Char(a_Utf8, 6), 3);
  // The second argument counts characters: the first two take 1 + 2 bytes.
  EXPECT_EQ(GetNbUTF8Byte(a_Utf8, 2), 3);
  u16 v_Len = 0;
  EXPECT_EQ(FindNextUTF8(a_Utf8 + 1, &v_Len), a_Utf8 + 3);
  EXPECT_EQ(v_Len, 2);
  // A truncated sequence never steps over the terminator.
  const u8 a_Cut[] = "\xE2\x82";
  EXPECT_EQ(GetNbUTF8Byte(a_Cut, 5), 2);
  // Thai consonant with two marks is one combined character.
  const u8 a_Thai[] = "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88x";
  // Each of the three Thai characters takes 3 bytes, so the next combined character, 'x', starts
  // at offset 9.
  EXPECT_EQ(FindNextUTF8Combined(a_Thai, &v_Len), a_Thai + 9);
  EXPECT_EQ(v_Len, 9);
}

TEST(Unicode, SimCodingChoiceAtTheWindowEdges) {
  struct {
    std::u16string text;
    u8 mode;
    // The lowest character above the GSM range, not the start of the window: for the Cyrillic word
    // it is 0x041F, while the window starts at 0x0400. Mode 0x80 has no base and gives 0.
    u16 base;
  } cases[] = {
      {u"Hello", UI_UCS2_MODE_80, 0},
      {u"Привет", UI_UCS2_MODE_81, 0x041F},         // Cyrillic chooses 0x81
      {u"\u0400a\u047F", UI_UCS2_MODE_81, 0x0400},  // both ends of one window
      {u"\u047F\u0480", UI_UCS2_MODE_82, 0x047F},   // across two windows, within 128
      {u"\u0400\u047F\u0480", UI_UCS2_MODE_80, 0},  // 129 apart
      {u"\u0400\u0480", UI_UCS2_MODE_80, 0},        // exactly 128 apart
      {u"\uAC00\uAC10", UI_UCS2_MODE_82, 0xAC00},   // above U+7FFF: 0x81 cannot carry the base
      {u"", UI_UCS2_MODE_NONE, 0},
  };
  for (const auto& c : cases) {
    const auto text = U(c.text);
    // Preset to a value that no case expects, so an output left unwritten is noticed even where
    // the base is 0.
    u16 v_Base = 0xFFFF;
    EXPECT_EQ(UI_FindUCS2Mode(text.data(), 0, &v_Base), c.mode);
    EXPECT_EQ(v_Base, c.base);
    if (c.text.empty()) {
      continue;
    }
    u8 a_Rec[64];
    const u16 n = UI_ConvertUnicodeToUCS2(a_Rec, text.data(), sizeof a_Rec, 0, UI_UCS2_MODE_AUTO);
    const u8 a_Expected[] = {0x80, 0x81, 0x82};
    // For "Hello", which also has a GSM form, nothing is demanded of the first byte; the
    // conversion back judges the result. The upper half of a_Rec is scratch space, and the records
    // here are too short to reach it.
    if (c.mode != UI_UCS2_MODE_80 || UI_UnicodeToGsm(a_Rec + 32, text.data(), 32, 0) == UI_NO_GSM_CODE) {
      EXPECT_EQ(a_Rec[0], a_Expected[c.mode]);
    }
    UCS2 a_Back[40];
    // The writer puts a count after 0x80. The Dalcor reader expects that count, while the plain
    // reader takes the characters from the second byte on.
    if (a_Rec[0] != 0x80) {
      ASSERT_EQ(UI_ConvertUCS2ToUnicode(a_Back, a_Rec, 39, n), c.text.size());
    } else {
      ASSERT_EQ(UI_ConvertUCS2ToUnicodeDalcor(a_Back, a_Rec, 39, n), c.text.size());
    }
    EXPECT_EQ(std::u16string(a_Back, a_Back + c.text.size()), c.text);
  }
  const auto cyr = U(u"Ж");
  u8 a_Rec[8];
  ASSERT_EQ(UI_ConvertUnicodeToAlphaID(a_Rec, cyr.data(), 8, 0), 4);
  // Mark, one character, base 0x08 * 128 = 0x0400, then the offset 0x16 with the top bit set:
  // together U+0416.
  const u8 a_Expected[4] = {0x81, 1, 0x08, 0x80 + 0x16};
  EXPECT_EQ(std::memcmp(a_Rec, a_Expected, 4), 0);
  // A text with a GSM form is still written, as plain codes with the end mark, although the return
  // value is UI_NO_GSM_CODE. The output must therefore not be taken as empty.
  EXPECT_EQ(UI_ConvertUnicodeToAlphaID(a_Rec, U(u"AB").data(), 8, 0), UI_NO_GSM_CODE);
  EXPECT_EQ(a_Rec[0], 'A');
  EXPECT_EQ(a_Rec[2], UI_GSM_END);
}

TEST(Unicode, SimRecordsOverrunningTheirBuffer) {
  UCS2 a_Out[300];
  // The count claims 255 bytes; only two follow within the given length.
  const u8 a_81[5] = {0x81, 0xFF, 0x08, 0x96, 0x41};
  // The given length wins over the count: 5 - 3 header bytes leave two characters. 0x96 gives
  // 0x0400 + 0x16, and 0x41 is a GSM code.
  ASSERT_EQ(UI_ConvertUCS2ToUnicode(a_Out, a_81, 299, 5), 2);
  EXPECT_EQ(a_Out[0], 0x0416);
  EXPECT_EQ(a_Out[1], 'A');
  const u8 a_82[6] = {0x82, 0xFF, 0x04, 0x10, 0x80, 0x81};
  // An 0x82 record carries the full base in two bytes: 0x0410 + 0 and 0x0410 + 1.
  ASSERT_EQ(UI_ConvertUCS2ToUnicode(a_Out, a_82, 299, 6), 2);
  EXPECT_EQ(a_Out[1], 0x0411);
  const u8 a_Short[2] = {0x82, 0x05};
  // The record ends before its base, so no character can be formed.
  EXPECT_EQ(UI_ConvertUCS2ToUnicode(a_Out, a_Short, 299, 2), 0);
  // Odd byte at the end of a 0x80 record.
  const u8 a_80[4] = {0x80, 0x04, 0x16, 0x04};
  ASSERT_EQ(UI_ConvertUCS2ToUnicode(a_Out, a_80, 299, 4), 1);
  EXPECT_EQ(a_Out[0], 0x0416);
  const u8 a_80Dalcor[5] = {0x80, 0x09, 0x04, 0x16, 0x04};
  ASSERT_EQ(UI_ConvertUCS2ToUnicodeDalcor(a_Out, a_80Dalcor, 299, 5), 1);
  // The output bound holds too.
  ASSERT_EQ(UI_ConvertUCS2ToUnicode(a_Out, a_81, 1, 5), 1);
  EXPECT_EQ(a_Out[1], 0);
}

TEST(Unicode, OutputOfExactlyTheNeededSizeAndOneShort) {
  const auto cyr = U(u"Жжя");
  struct {
    u8 mode;
    // Header plus three characters. The header is mark and count, then no base for 0x80, one base
    // byte for 0x81 and two for 0x82.
    u16 needed;
  } cases[] = {{UI_UCS2_MODE_80, 2 + 6}, {UI_UCS2_MODE_81, 3 + 3}, {UI_UCS2_MODE_82, 4 + 3}};
  for (const auto& c : cases) {
    u8 a_Buf[16];
    std::memset(a_Buf, 0xAA, sizeof a_Buf);
    EXPECT_EQ(UI_ConvertUnicodeToUCS2(a_Buf, cyr.data(), c.needed, 0, c.mode), c.needed);
    EXPECT_EQ(a_Buf[1], 3);
    EXPECT_EQ(a_Buf[c.needed], 0xAA);
    std::memset(a_Buf, 0xAA, sizeof a_Buf);
    const u16 n = UI_ConvertUnicodeToUCS2(a_Buf, cyr.data(), static_cast<u16>(c.needed - 1), 0, c.mode);
    // The length is not simply one less: in mode 0x80, 7 bytes hold the header and two characters,
    // 6 bytes in all, and the odd byte stays unused.
    EXPECT_LT(n, c.needed);
    EXPECT_EQ(a_Buf[1], 2);  // one character fewer, and the count says so
    EXPECT_EQ(a_Buf[c.needed - 1], 0xAA);
  }
  const auto abc = U(u"abc");
  u8 a_Gsm[8];
  std::memset(a_Gsm, 0xAA, sizeof a_Gsm);
  EXPECT_EQ(UI_UnicodeToGsm(a_Gsm, abc.data(), 3, 0), 3);
  EXPECT_EQ(a_Gsm[3], 0xAA);
  EXPECT_EQ(UI_UnicodeToGsm(a_Gsm, abc.data(), 2, 0), 2);
  // Packed: 8 septets need 7 bytes.
  const auto eight = U(u"abcdefgh");
  std::memset(a_Gsm, 0xAA, sizeof a_Gsm);
  EXPECT_EQ(UI_UnicodeToPackedGsm(a_Gsm, eight.data(), 7, 0, 1), 8);
  EXPECT_EQ(a_Gsm[7], 0xAA);
  std::memset(a_Gsm, 0xAA, sizeof a_Gsm);
  // 6 bytes are 48 bits: six septets take 42, and a seventh would need 49.
  EXPECT_EQ(UI_UnicodeToPackedGsm(a_Gsm, eight.data(), 6, 0, 1), 6);
  EXPECT_EQ(a_Gsm[6], 0xAA);
}

TEST(Unicode, PackingFollowsTs23038) {
  // "hellohello" packed, the example of 3GPP TS 23.038 clause 6.1.2.1.1.
  const u8 a_Expected[9] = {0xE8, 0x32, 0x9B, 0xFD, 0x46, 0x97, 0xD9, 0xEC, 0x37};
  u8 a_Packed[9];
  // The last argument selects the unit of the count: 0 gives the 9 packed bytes, 1 the 10 septets.
  // The first byte is 'h' (0x68) with the low bit of 'e' on top, 0xE8.
  ASSERT_EQ(UI_UnicodeToPackedGsm(a_Packed, U(u"hellohello").data(), 9, 0, 0), 9);
  EXPECT_EQ(std::memcmp(a_Packed, a_Expected, 9), 0);
  ASSERT_EQ(UI_AsciiToPackedGsm(a_Packed, reinterpret_cast<const u8*>("hellohello"), 9, 0, 1), 10);
  EXPECT_EQ(std::memcmp(a_Packed, a_Expected, 9), 0);
  UCS2 a_Out[16];
  ASSERT_EQ(UI_PackedGsmToUnicode(a_Out, a_Expected, 15, 10, 1), 10);
  EXPECT_EQ(std::u16string(a_Out, a_Out + 10), u"hellohello");
  u8 a_Ascii[16];
  ASSERT_EQ(UI_PackedGsmToAscii(a_Ascii, a_Expected, 15, 10, 1), 10);
  EXPECT_STREQ(reinterpret_cast<char*>(a_Ascii), "hellohello");
  u8 a_Gsm[16];
  // Here the input length is in bytes: 9 bytes are 72 bits, ten whole septets and two spare bits.
  ASSERT_EQ(UI_PackedGsmToGsm(a_Gsm, a_Expected, 15, 9, 0), 10);
  EXPECT_EQ(a_Gsm[10], UI_GSM_END);
}

TEST(Unicode, RemainingCharacters) {
  struct {
    std::u16string text;
    // Capacity in bytes. For a 7-bit message 140 * 8 / 7 = 160 characters, of which the euro uses
    // two; one character outside the alphabet changes the count to 140 / 2 = 70.
    u16 maxBytes;
    u8 kind;
    s16 expected;
    // Differs from the plain result in two cases: the count byte in a Dalcor 0x80 record, and a
    // text outside the GSM alphabet, where Dalcor leaves 0 and the plain form still subtracts one
    // per character.
    s16 expectedDalcor;
  } cases[] = {
      {u"", 140, UI_REMAIN_SMS_7BIT, 160, 160},
      {u"abc", 140, UI_REMAIN_SMS_7BIT, 157, 157},
      {u"€", 140, UI_REMAIN_SMS_7BIT, 158, 158},
      {u"Ж", 140, UI_REMAIN_SMS_7BIT, 69, 69},
      {u"abc", 14, UI_REMAIN_ALPHA_ID, 11, 11},
      {u"a€", 14, UI_REMAIN_ALPHA_ID, 11, 11},
      {u"ЖЖ", 14, UI_REMAIN_ALPHA_ID, 9, 9},            // 0x81: 14 - (2 + 3)
      {u"\u047F\u0480", 14, UI_REMAIN_ALPHA_ID, 8, 8},  // 0x82: 14 - (2 + 4)
      {u"\u0400\u0480", 14, UI_REMAIN_ALPHA_ID, 4, 4},  // 0x80: (14 - 5) / 2, Dalcor (14 - 6) / 2
      {u"a€", 10, UI_REMAIN_GSM_ALPHABET, 7, 7},
      {u"aЖ", 10, UI_REMAIN_GSM_ALPHABET, 8, 0},
      {u"ab", 10, 9, 3, 3},
  };
  for (const auto& c : cases) {
    const auto text = U(c.text);
    EXPECT_EQ(UI_GetRemainChar(text.data(), 0, c.maxBytes, c.kind), c.expected) << int(c.kind);
    EXPECT_EQ(UI_GetRemainCharDalcor(text.data(), 0, c.maxBytes, c.kind), c.expectedDalcor) << int(c.kind);
  }
  u16 v_Used = 0;
  // Here 0 means success and the count comes through the pointer: 'a' takes one code, the euro
  // two.
  EXPECT_EQ(UI_GetNbUseByte(U(u"a€").data(), 0, &v_Used), 0);
  EXPECT_EQ(v_Used, 3);
  EXPECT_EQ(UI_GetNbUseByte(U(u"aЖ").data(), 0, &v_Used), UI_NO_GSM_CODE);
}

TEST(Unicode, ServiceStringMasking) {
  const auto entry = U(u"**04*1234*5678*5678#");
  std::vector<UCS2> out(entry.size());
  ui_AnalyseEntry(out.data(), entry.data(), static_cast<u16>(entry.size() - 1));
  // What is masked depends on the service code: after 04 all three groups are hidden, while after
  // 03 the group 330 stays readable. After 33 only the first group is hidden.
  EXPECT_EQ(S(out.data()), u"**04*----*----*----#");
  const auto barring = U(u"*33*0000*11#");
  // The vector still holds the earlier result, and its new last element is a '-'. S therefore
  // finds the end only because ui_AnalyseEntry writes the terminator itself.
  out.resize(barring.size());
  ui_AnalyseEntry(out.data(), barring.data(), static_cast<u16>(barring.size() - 1));
  EXPECT_EQ(S(out.data()), u"*33*----*11#");
  const auto change = U(u"**03*330*1111*2222*2222#");
  out.resize(change.size());
  ui_AnalyseEntry(out.data(), change.data(), static_cast<u16>(change.size() - 1));
  EXPECT_EQ(S(out.data()), u"**03*330*----*----*----#");
  const auto other = U(u"*#06#");
  out.resize(other.size());
  ui_AnalyseEntry(out.data(), other.data(), static_cast<u16>(other.size() - 1));
  EXPECT_EQ(S(out.data()), u"*#06#");
}

TEST(Unicode, BcdAndAddresses) {
  const u8 a_Bcd[3] = {0x21, 0xA3, 0xFB};
  UCS2 a_Out[8];
  // The low half of each byte comes first: 0x21 reads as "12". 0xA is '*', 0xB is '#', and the 0xF
  // filler ends the number, so six half-bytes give five characters.
  ASSERT_EQ(UI_BcdToUcs(a_Out, a_Bcd, 6), 5);
  EXPECT_EQ(S(a_Out), u"123*#");
  u8 a_Ascii[8];
  ASSERT_EQ(UI_BcdToAscii(a_Ascii, a_Bcd, 4), 4);
  u8 a_Back[4];
  // Returns bytes, not digits: five characters need three bytes, and the free upper half is filled
  // with 0xF.
  ASSERT_EQ(UI_AsciiToBcd(reinterpret_cast<const u8*>("123*P"), a_Back), 3);
  EXPECT_EQ(a_Back[0], 0x21);
  EXPECT_EQ(a_Back[1], 0xA3);
  EXPECT_EQ(a_Back[2], 0xFC);
  u8 a_Addr[1 + UI_SMS_ADDRESS_MAX_DIGITS / 2];
  // Returns the number of digits; the '+' is not counted but turns the type byte into 0x91. The
  // digits are swapped in pairs, so "49" is stored as 0x94.
  ASSERT_EQ(ui_Ucs2SmsAddressString(U(u"+491234").data(), a_Addr), 6);
  EXPECT_EQ(a_Addr[0], 0x91);
  EXPECT_EQ(a_Addr[1], 0x94);
  EXPECT_EQ(a_Addr[3], 0x43);
  // Longer numbers are cut at 20 digits, inside the record.
  ASSERT_EQ(ui_Ucs2SmsAddressString(U(u"1234567890123456789012345").data(), a_Addr), UI_SMS_ADDRESS_MAX_DIGITS);
}

TEST(Unicode, AlphaIdentifierForms) {
  u8 a_Rec[16];
  const u8 a_Utf8[] = "\xD0\x96\xD0\xB6";  // Жж
  // Three header bytes plus one byte for each of the two characters, which share the window at
  // 0x0400.
  ASSERT_EQ(UI_ConvertUTF8ToAlphaID(a_Rec, a_Utf8, 16, 0), 5);
  EXPECT_EQ(a_Rec[0], 0x81);
  ASSERT_EQ(UI_ConvertUTF8ToAlphaID(a_Rec, reinterpret_cast<const u8*>("Hi"), 16, 0), 2);
  EXPECT_EQ(a_Rec[0], 'H');
  EXPECT_EQ(UI_ConvertAsciiToAlphaID(a_Rec, reinterpret_cast<const u8*>(""), 16, 0), 0);
  EXPECT_EQ(a_Rec[0], UI_GSM_END);
  // The input is Latin-1, so 0xE9 is 'é' and becomes GSM code 0x05. As with
  // UI_ConvertUnicodeToAlphaID, the plain GSM text is written despite this return value.
  EXPECT_EQ(UI_ConvertAsciiToAlphaID(a_Rec, reinterpret_cast<const u8*>("\xE9t\xE9"), 16, 0), UI_NO_GSM_CODE);
  EXPECT_EQ(a_Rec[0], 0x05);
  u8 a_Text[16];
  const u8 a_81[5] = {0x81, 2, 0x08, 0x96, 0x41};
  // 'Ж' takes two bytes in UTF-8 and 'A' one. The comparison covers four bytes to include the
  // terminator.
  ASSERT_EQ(UI_ConvertAlphaIDToUTF8(a_Text, a_81, 16, 5), 3);
  EXPECT_EQ(std::memcmp(a_Text,
                        "\xD0\x96"
                        "A",
                        4),
            0);
  ASSERT_EQ(UI_ConvertAlphaIDToAscii(a_Text, a_81, 15, 5), 2);
  // The single-byte form keeps only the low byte of U+0416.
  EXPECT_EQ(a_Text[0], 0x16);
  const u8 a_Gsm[3] = {0x48, 0x05, 0xFF};
  UCS2 a_Out[4];
  // 0xFF marks the end of a plain GSM record, so two characters come from three bytes.
  ASSERT_EQ(UI_ConvertAlphaIDToUnicode(a_Out, a_Gsm, 3, 3), 2);
  EXPECT_EQ(a_Out[1], 0x00E9);
}
