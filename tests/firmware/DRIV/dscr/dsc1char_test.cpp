// Display character coding: against iconv for ISO-8859-1/-2 and UTF-8.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "dsc1char.h"

namespace {

// Checks the dsc1 conversions from two sides: the ISO-8859-1 and ISO-8859-2 tables against iconv
// as an independent reference, and chosen byte sequences for the GSM display set, malformed UTF-8,
// case, character types and stepping. String conversions go through Convert, which measures the
// output, converts into a buffer of that size and checks the byte count and a guard byte behind
// it. Tests of single characters call the dsc1 functions directly on zero-terminated arrays.
std::vector<u8> Iconv(const char* to, const char* from, const std::vector<u8>& in) {
  iconv_t cd = iconv_open(to, from);
  std::vector<u8> out(in.size() * 4 + 16);
  char* p_In = reinterpret_cast<char*>(const_cast<u8*>(in.data()));
  char* p_Out = reinterpret_cast<char*>(out.data());
  size_t v_In = in.size();
  size_t v_Out = out.size();
  EXPECT_NE(iconv(cd, &p_In, &v_In, &p_Out, &v_Out), static_cast<size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - v_Out);
  return out;
}

std::vector<u8> Convert(const std::vector<u8>& in, u8 from, u8 to, u8* result) {
  const u32 v_Needed = dsc1_01GetConvLength(in.data(), static_cast<u16>(in.size()), from, to);
  // The extra byte is a guard: a conversion writing one byte past the measured length would
  // overwrite 0xAA.
  std::vector<u8> out(v_Needed + 1, 0xAA);
  u16 n = 0;
  *result = dsc1_04Convert_String(in.data(), static_cast<u16>(in.size()), from, out.data(), &n, to);
  // Exact, except UTF-8 to UTF-8, which keeps each source character's length.
  if (from == to) {
    // A four-byte sequence turned into '?' gives fewer bytes than measured, so the count may be
    // smaller here.
    EXPECT_LE(n, v_Needed);
  } else {
    EXPECT_EQ(n, v_Needed);
  }
  EXPECT_EQ(out[v_Needed], 0xAA);
  out.resize(n);
  return out;
}

}  // namespace

TEST(Dsc1Char, Latin1AndLatin2AgainstIconv) {
  std::vector<u8> all;
  // Codes 1 to 255: the 127 ASCII codes stay one byte and the 128 above them take two, so the
  // UTF-8 text is 127 + 2 * 128 = 383 bytes.
  for (int c = 1; c < 256; ++c) {
    all.push_back(static_cast<u8>(c));
  }
  u8 v_Result = 0xFF;
  EXPECT_EQ(Convert(all, DSC_CHARSET_ISO_8859_1, DSC_CHARSET_UTF8, &v_Result), Iconv("UTF-8", "ISO-8859-1", all));
  EXPECT_EQ(Convert(all, DSC_CHARSET_ISO_8859_2, DSC_CHARSET_UTF8, &v_Result), Iconv("UTF-8", "ISO-8859-2", all));
  // Every character of ISO-8859-2 back from UTF-8.
  const std::vector<u8> utf8 = Iconv("UTF-8", "ISO-8859-2", all);
  // The UTF-8 input comes from iconv, not from Convert, so a table error made alike in both
  // directions cannot cancel itself out.
  EXPECT_EQ(Convert(utf8, DSC_CHARSET_UTF8, DSC_CHARSET_ISO_8859_2, &v_Result), all);
  const std::vector<u8> utf8l1 = Iconv("UTF-8", "ISO-8859-1", all);
  EXPECT_EQ(Convert(utf8l1, DSC_CHARSET_UTF8, DSC_CHARSET_ISO_8859_1, &v_Result), all);
}

TEST(Dsc1Char, GsmEdgeCases) {
  u8 v_Result = 0xFF;
  EXPECT_EQ(Convert({0x13}, DSC_CHARSET_GSM_DISPLAY, DSC_CHARSET_UTF8, &v_Result), std::vector<u8>{'?'});
  // Greek capital delta, U+0394: 0x394 >> 6 is 0x0E, giving 0xCE, and the low six bits 0x14 give
  // 0x94.
  EXPECT_EQ(Convert({0x10}, DSC_CHARSET_GSM_DISPLAY, DSC_CHARSET_UTF8, &v_Result), (std::vector<u8>{0xCE, 0x94}));
  // 0x09 is 'Ç' (3GPP TS 23.038); its UTF-8 takes two bytes and the length says so.
  EXPECT_EQ(Convert({0x09, 'a'}, DSC_CHARSET_GSM_DISPLAY, DSC_CHARSET_UTF8, &v_Result),
            (std::vector<u8>{0xC3, 0x87, 'a'}));
  // The GSM default alphabet has '@' at 0, but the display set has it at 0x80; this line and the
  // next check both directions.
  EXPECT_EQ(Convert({'@'}, DSC_CHARSET_ISO_8859_1, DSC_CHARSET_GSM_DISPLAY, &v_Result), std::vector<u8>{0x80});
  EXPECT_EQ(Convert({0x80}, DSC_CHARSET_GSM_DISPLAY, DSC_CHARSET_ISO_8859_1, &v_Result), std::vector<u8>{'@'});
  // In GSM 7-bit text these characters need an escape code in front; in the display set each is
  // one byte, so eight characters stay eight bytes. '~' has the lowest code, 0x81, although it
  // comes last here.
  const std::vector<u8> ext = {'[', '\\', ']', '^', '{', '|', '}', '~'};
  const std::vector<u8> folded = Convert(ext, DSC_CHARSET_ISO_8859_1, DSC_CHARSET_GSM_DISPLAY, &v_Result);
  EXPECT_EQ(folded, (std::vector<u8>{0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x81}));
  EXPECT_EQ(Convert(folded, DSC_CHARSET_GSM_DISPLAY, DSC_CHARSET_US_ASCII, &v_Result), ext);
  // These codes are the pound and currency signs, which ASCII lacks; copying the bytes through
  // would turn 0x24 into '$'.
  EXPECT_EQ(Convert({0x01, 0x24}, DSC_CHARSET_GSM_DISPLAY, DSC_CHARSET_US_ASCII, &v_Result), std::vector<u8>(2, '?'));
  EXPECT_EQ(Convert(folded, DSC_CHARSET_GSM_DISPLAY, DSC_CHARSET_ISO_8859_1, &v_Result), ext);
  // The Latin-1 letters of the GSM alphabet against the published positions.
  EXPECT_EQ(Convert({0x5B, 0x7F, 0x1E, 0x60}, DSC_CHARSET_GSM_DISPLAY, DSC_CHARSET_ISO_8859_1, &v_Result),
            (std::vector<u8>{0xC4, 0xE0, 0xDF, 0xBF}));
}

TEST(Dsc1Char, MalformedUtf8) {
  u8 v_Result = 0xFF;
  // A four-byte sequence reads as '?' over four bytes.
  EXPECT_EQ(Convert({0xF0, 0x9F, 0x98, 0x80, 'a'}, DSC_CHARSET_UTF8, DSC_CHARSET_UTF8, &v_Result),
            (std::vector<u8>{'?', 'a'}));
  u16 v_Code = 0;
  u16 v_Length = 0;
  const u8 a_Four[5] = {0xF0, 0x9F, 0x98, 0x80, 0};
  EXPECT_EQ(dsc1_06DecodeChar(a_Four, DSC_CHARSET_UTF8, &v_Code, &v_Length), DSC_OK);
  EXPECT_EQ(v_Code, '?');
  // Length 4 takes a caller past the whole sequence; a length of 1 would leave three stray
  // continuation bytes to decode.
  EXPECT_EQ(v_Length, 4);
  // A stray continuation byte: result 5, copied unchanged by the string conversion.
  const u8 a_Stray[2] = {0x80, 0};
  EXPECT_EQ(dsc1_06DecodeChar(a_Stray, DSC_CHARSET_UTF8, &v_Code, &v_Length), DSC_NOT_REPRESENTABLE);
  EXPECT_EQ(Convert({'a', 0x80, 'b'}, DSC_CHARSET_UTF8, DSC_CHARSET_ISO_8859_1, &v_Result),
            (std::vector<u8>{'a', 0x80, 'b'}));
  // A sequence cut by the end of the input is never read past it.
  EXPECT_EQ(Convert({'a', 0xE2, 0x82}, DSC_CHARSET_UTF8, DSC_CHARSET_ISO_8859_1, &v_Result),
            (std::vector<u8>{'a', 0xE2, 0x82}));
  u8 a_Out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  // Starts at a value other than 0, so the check below proves that the call stores the count even
  // for empty input.
  u16 n = 7;
  // Length 0 still writes a zero to the output, so the buffer needs room for one byte even then.
  EXPECT_EQ(dsc1_04Convert_String(a_Out, 0, DSC_CHARSET_UTF8, a_Out, &n, DSC_CHARSET_UTF8), DSC_OK);
  EXPECT_EQ(a_Out[0], 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(dsc1_04Convert_String(nullptr, 1, DSC_CHARSET_UTF8, a_Out, &n, DSC_CHARSET_UTF8), DSC_BAD_ARGUMENT);
  u16 v_Src = 0;
  EXPECT_EQ(dsc1_05ConvertChar(a_Stray, 77, a_Out, &v_Length, DSC_CHARSET_UTF8, &v_Src), DSC_UNKNOWN_SOURCE_SET);
  EXPECT_EQ(v_Length, 0);
  EXPECT_EQ(v_Src, 0);
  // With a valid source set, the unknown target set gets its own result code.
  EXPECT_EQ(dsc1_05ConvertChar(a_Four, DSC_CHARSET_UTF8, a_Out, &v_Length, 77, &v_Src), DSC_UNKNOWN_TARGET_SET);
}

TEST(Dsc1Char, Latin2ToUtf8AndCase) {
  u8 v_Result = 0xFF;
  EXPECT_EQ(Convert({0xB1}, DSC_CHARSET_ISO_8859_2, DSC_CHARSET_UTF8, &v_Result), (std::vector<u8>{0xC4, 0x85}));
  u8 a_Out[4];
  u16 n = 0;
  const u8 a_Y[2] = {0xFF, 0};
  // Last argument 0 asks for upper case. The capital of 0xFF (y with diaeresis) is U+0178, outside
  // ISO-8859-1, so the character stays; subtracting 0x20 would wrongly give 0xDF, the sharp s.
  EXPECT_EQ(dsc1_12ConvertCase(a_Y, a_Out, &n, DSC_CHARSET_ISO_8859_1, 0), DSC_OK);
  EXPECT_EQ(a_Out[0], 0xFF);
  const u8 a_O[2] = {0xF8, 0};
  EXPECT_EQ(dsc1_12ConvertCase(a_O, a_Out, &n, DSC_CHARSET_ISO_8859_1, 0), DSC_OK);
  EXPECT_EQ(a_Out[0], 0xD8);
  const u8 a_E[3] = {0xC3, 0x89, 0};
  // Last argument 1 asks for lower case: E acute 0xC3 0x89 becomes 0xC3 0xA9, still two bytes.
  EXPECT_EQ(dsc1_12ConvertCase(a_E, a_Out, &n, DSC_CHARSET_UTF8, 1), DSC_OK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(a_Out[1], 0xA9);
  EXPECT_EQ(dsc1_12ConvertCase(a_E, a_Out, &n, 0, 1), DSC_BAD_ARGUMENT);
}

TEST(Dsc1Char, TypesStepsAndBreaks) {
  struct {
    u8 c;
    s16 type;
  } cases[] = {{' ', DSC_TYPE_BLANK},  {'\t', DSC_TYPE_BLANK}, {'7', DSC_TYPE_DIGIT},   {'q', DSC_TYPE_LETTER},
               {0xD7, DSC_TYPE_OTHER}, {0xDF, DSC_TYPE_OTHER}, {0xE9, DSC_TYPE_LETTER}, {'-', DSC_TYPE_OTHER}};
  // 0xD7, the multiplication sign, lies among the capital letters, so a plain range test would
  // class it wrongly; 0xDF, the sharp s, counts as other too.
  for (const auto& c : cases) {
    const u8 a_Char[2] = {c.c, 0};
    s16 v_Type = 9;
    dsc1_09GetTypeOfChar(a_Char, DSC_CHARSET_ISO_8859_1, &v_Type);
    EXPECT_EQ(v_Type, c.type) << int(c.c);
  }
  // Characters start at offsets 0, 1, 3 and 6. The literal is split because 'b' is a hex digit and
  // would otherwise join the escape \xAC.
  const u8 a_Text[] =
      "a\xC3\xA9\xE2\x82\xAC"
      "b";
  EXPECT_EQ(dsc1_10SrchPrevEncodedChar(a_Text + 6, a_Text, DSC_CHARSET_UTF8), a_Text + 3);
  EXPECT_EQ(dsc1_10SrchPrevEncodedChar(a_Text + 3, a_Text, DSC_CHARSET_UTF8), a_Text + 1);
  EXPECT_EQ(dsc1_10SrchPrevEncodedChar(a_Text + 1, a_Text, DSC_CHARSET_UTF8), a_Text);
  // At the start of the text the search returns the start itself, even though this byte is a
  // continuation byte.
  EXPECT_EQ(dsc1_10SrchPrevEncodedChar(a_Text + 2, a_Text + 2, DSC_CHARSET_UTF8), a_Text + 2);
  EXPECT_EQ(dsc1_10SrchPrevEncodedChar(a_Text + 7, a_Text, DSC_CHARSET_ISO_8859_1), a_Text + 6);
  const u8 a_Words[] = "ab\xC3\xA9(cd";
  EXPECT_EQ(dsc1_11SearchNextBreak(a_Words, 7, DSC_CHARSET_UTF8), a_Words + 4);
  // The first four bytes hold no break, which is reported as the address one below the text; it is
  // compared as an integer because a pointer before the array must not be formed.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(dsc1_11SearchNextBreak(a_Words, 4, DSC_CHARSET_UTF8)),
            reinterpret_cast<std::uintptr_t>(a_Words) - 1);
  EXPECT_EQ(dsc1_03EncodedCharLen(a_Words + 2, DSC_CHARSET_UTF8), 2);
  // A continuation byte has length 0, so a loop that steps by this length must handle 0 or it will
  // not advance.
  EXPECT_EQ(dsc1_03EncodedCharLen(a_Words + 3, DSC_CHARSET_UTF8), 0);
  u16 v_Src = 0;
  EXPECT_EQ(dsc1_02ConvCharLen(a_Words + 2, DSC_CHARSET_UTF8, DSC_CHARSET_ISO_8859_1, &v_Src), 1);
  EXPECT_EQ(v_Src, 2);
}
