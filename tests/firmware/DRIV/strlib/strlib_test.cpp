// Character-set string library.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "error_probe.h"
#include "rtk05pma.h"
#include "strlib.h"

namespace {

class PoolEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InitKernelPoolsForTest(); }
};
const ::testing::Environment* const kPools = ::testing::AddGlobalTestEnvironment(new PoolEnvironment);

std::vector<u8> B(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

std::string Str(const u8* p, u16 n) { return std::string(reinterpret_cast<const char*>(p), n); }

// Converts a UCS-2 string with length to a set and encoding.
std::string From(const std::vector<u16>& units, u8 set, u8 enc, u16 max, u8* status) {
  std::vector<u8> in(2 + units.size() * 2);
  str07_AddLenToUcs2WithLen(in.data(), static_cast<u16>(units.size() * 2));
  for (size_t i = 0; i < units.size(); ++i) {
    in[2 + 2 * i] = static_cast<u8>(units[i] >> 8);
    in[3 + 2 * i] = static_cast<u8>(units[i]);
  }
  std::vector<u8> out(max + 1);
  u16 n = 0;
  *status = strC7_CnvFromUcs2WithLen(in.data(), set, enc, max, out.data(), &n);
  return Str(out.data(), n);
}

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

}  // namespace

TEST(StrLib, Iso88591ToUcs2WithLen) {
  const u8 a_In[1] = {0xE9};
  u8 a_Out[8];
  EXPECT_EQ(strC6_CnvToUcs2WithLen(a_In, 1, STR_SET_ISO88591, STR_ENC_NONE, sizeof a_Out, a_Out), STR_OK);
  const u8 a_Expected[4] = {0x00, 0x01, 0x00, 0xE9};
  EXPECT_EQ(std::memcmp(a_Out, a_Expected, 4), 0);
  EXPECT_EQ(str06_ExtractLenFromUcs2WithLen(a_Out), 2);
}

TEST(StrLib, EveryLatin1AndBmpCharacterAgainstIconv) {
  // ISO-8859-1 bytes 1-255 through the string library equal iconv's UCS-2.
  std::vector<u8> latin1;
  for (int c = 1; c < 256; ++c) {
    latin1.push_back(static_cast<u8>(c));
  }
  std::vector<u8> out(2 + latin1.size() * 2);
  ASSERT_EQ(strC6_CnvToUcs2WithLen(latin1.data(), static_cast<u16>(latin1.size()), STR_SET_ISO88591, STR_ENC_NONE,
                                   static_cast<u16>(out.size()), out.data()),
            STR_OK);
  EXPECT_EQ(std::vector<u8>(out.begin() + 2, out.end()), Iconv("UCS-2BE", "ISO-8859-1", latin1));
  // Every BMP character (no surrogates) to UTF-8 equals iconv, and back.
  std::vector<u16> units;
  std::vector<u8> be;
  for (u32 c = 1; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) {
      continue;
    }
    units.push_back(static_cast<u16>(c));
    be.push_back(static_cast<u8>(c >> 8));
    be.push_back(static_cast<u8>(c));
    if (units.size() == 8000 || c == 0xFFFF) {
      u8 v_Status = 0xFF;
      const std::string utf8 = From(units, STR_SET_UTF8, STR_ENC_NONE, 30000, &v_Status);
      ASSERT_EQ(v_Status, STR_OK);
      const std::vector<u8> expected = Iconv("UTF-8", "UCS-2BE", be);
      ASSERT_EQ(B(utf8), expected) << c;
      std::vector<u8> back(2 + be.size());
      ASSERT_EQ(strC6_CnvToUcs2WithLen(expected.data(), static_cast<u16>(expected.size()), STR_SET_UTF8, STR_ENC_NONE,
                                       static_cast<u16>(back.size()), back.data()),
                STR_OK);
      ASSERT_EQ(std::vector<u8>(back.begin() + 2, back.end()), be);
      units.clear();
      be.clear();
    }
  }
}

TEST(StrLib, QuotedPrintableAndVersit) {
  u8 v_Status = 0;
  EXPECT_EQ(From({0x00E9}, STR_SET_ISO88591, STR_ENC_QUOPRINT, 20, &v_Status), "=E9");
  EXPECT_EQ(From({0x00E9}, STR_SET_UTF8, STR_ENC_QUOPRINT, 20, &v_Status), "=C3=A9");
  EXPECT_EQ(From({'a', ';', 'b'}, STR_SET_ISO88591, STR_ENC_VERSIT, 20, &v_Status), "a\\;b");
  EXPECT_EQ(From({'a', ';', '='}, STR_SET_UTF8, STR_ENC_QUOPRINT | STR_ENC_VERSIT, 20, &v_Status), "a\\;=3D");
  // 80 plain characters: a soft break before the 76th output character.
  const std::vector<u16> line(80, 'x');
  const std::string qp = From(line, STR_SET_ISO88591, STR_ENC_QUOPRINT, 200, &v_Status);
  EXPECT_EQ(qp, std::string(75, 'x') + "=\r\n" + std::string(5, 'x'));
  // And back: the soft break disappears.
  u8 a_Out[200];
  ASSERT_EQ(strC6_CnvToUcs2WithLen(B(qp).data(), static_cast<u16>(qp.size()), STR_SET_ISO88591, STR_ENC_QUOPRINT,
                                   sizeof a_Out, a_Out),
            STR_OK);
  EXPECT_EQ(str06_ExtractLenFromUcs2WithLen(a_Out), 160);
  const std::string utf8qp = "=C3=A9t=\r\n=C3=A9\\;";
  ASSERT_EQ(strC6_CnvToUcs2WithLen(B(utf8qp).data(), static_cast<u16>(utf8qp.size()), STR_SET_UTF8,
                                   STR_ENC_QUOPRINT | STR_ENC_VERSIT, sizeof a_Out, a_Out),
            STR_OK);
  const u8 a_Expected[10] = {0, 4, 0, 0xE9, 0, 't', 0, 0xE9, 0, ';'};
  EXPECT_EQ(std::memcmp(a_Out, a_Expected, 10), 0);
}

TEST(StrLib, GsmConverters) {
  const u8 a_Gsm[3] = {0x5B, 0x09, 0x5F};  // Ä Ç §
  u8 a_Out[8];
  u16 n = 0;
  EXPECT_EQ(strC3_CnvFromGsmToAscii(a_Gsm, 1, a_Out, &n, sizeof a_Out), STR_APPROXIMATED);
  EXPECT_EQ(a_Out[0], 'A');
  EXPECT_EQ(strC3_CnvFromGsmToAscii(a_Gsm, 3, a_Out, &n, sizeof a_Out), STR_REPLACED);
  EXPECT_EQ(Str(a_Out, n), "AC?");
  EXPECT_EQ(strC3_CnvFromGsmToAscii(a_Gsm + 2, 1, a_Out, &n, sizeof a_Out), STR_ALL_REPLACED);
  const std::string ascii = "@[^]\\_{|}~$a";
  ASSERT_EQ(strC1_CnvFromAsciiToGsmExt(B(ascii).data(), static_cast<u16>(ascii.size()), a_Out, &n, 8),
            STR_OUTPUT_TOO_SMALL);
  EXPECT_EQ(n, 8);
  u8 a_Ext[16];
  ASSERT_EQ(strC1_CnvFromAsciiToGsmExt(B(ascii).data(), static_cast<u16>(ascii.size()), a_Ext, &n, 16), STR_OK);
  const u8 a_Expected[12] = {0x80, 0x90, 0x91, 0x92, 0x93, 0x11, 0xA2, 0xA3, 0xB2, 0xEF, 0x02, 'a'};
  EXPECT_EQ(std::memcmp(a_Ext, a_Expected, 12), 0);
  u8 a_Back[16];
  ASSERT_EQ(strC2_CnvFromGsmExtToAscii(a_Ext, n, a_Back, &n, 16), STR_OK);
  EXPECT_EQ(Str(a_Back, n), ascii);
  EXPECT_EQ(str09_EncStringLenFromGsmExtToAscii(a_Ext, 12), 12);
}

TEST(StrLib, OutputExactlyFullAndOneShort) {
  const std::string in = "abc";
  u8 a_Out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  u16 n = 0;
  EXPECT_EQ(strC1_CnvFromAsciiToGsmExt(B(in).data(), 3, a_Out, &n, 3), STR_OK);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(a_Out[3], 0xAA);
  EXPECT_EQ(strC1_CnvFromAsciiToGsmExt(B(in).data(), 3, a_Out, &n, 2), STR_OUTPUT_TOO_SMALL);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(strC1_CnvFromAsciiToGsmExt(B(in).data(), 3, a_Out, &n, 0), STR_OUTPUT_TOO_SMALL);
  EXPECT_EQ(strC1_CnvFromAsciiToGsmExt(nullptr, 3, a_Out, &n, 3), STR_NO_INPUT);
  // A multi-byte character that does not fit is not cut.
  u8 v_Status = 0;
  EXPECT_EQ(From({'a', 0x20AC}, STR_SET_UTF8, STR_ENC_NONE, 3, &v_Status), "a");
  EXPECT_EQ(v_Status, STR_OUTPUT_TOO_SMALL);
  EXPECT_EQ(From({'a', 0x20AC}, STR_SET_UTF8, STR_ENC_NONE, 4, &v_Status), "a\xE2\x82\xAC");
  EXPECT_EQ(v_Status, STR_OK);
  // The UCS-2 output keeps its prefix inside the maximum.
  u8 a_Ucs[6];
  EXPECT_EQ(strC6_CnvToUcs2WithLen(B(in).data(), 3, STR_SET_ISO88591, STR_ENC_NONE, 6, a_Ucs), STR_OUTPUT_TOO_SMALL);
  EXPECT_EQ(str06_ExtractLenFromUcs2WithLen(a_Ucs), 4);
  EXPECT_EQ(strC6_CnvToUcs2WithLen(B(in).data(), 3, STR_SET_ISO88591, STR_ENC_NONE, 1, a_Ucs), STR_NO_INPUT);
}

TEST(StrLib, BadInput) {
  u8 a_Out[16];
  struct {
    std::string in;
    u8 status;
  } cases[] = {
      {"a\xE2\x82", STR_BAD_INPUT},            // truncated at the end
      {"\xED\xA0\x80", STR_BAD_INPUT},         // lone surrogate
      {"\xC0\x80", STR_BAD_INPUT},             // overlong
      {"\xF0\x9F\x98\x80", STR_ALL_REPLACED},  // beyond the BMP: 0xFFFF, never cut to 16 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strC6_CnvToUcs2WithLen(B(c.in).data(), static_cast<u16>(c.in.size()), STR_SET_UTF8, STR_ENC_NONE,
                                     sizeof a_Out, a_Out),
              c.status);
  }
  EXPECT_EQ(a_Out[2], 0xFF);
  EXPECT_EQ(a_Out[3], 0xFF);
  const u8 a_Odd[3] = {0, 'a', 0};
  EXPECT_EQ(strC6_CnvToUcs2WithLen(a_Odd, 3, STR_SET_UCS2, STR_ENC_NONE, sizeof a_Out, a_Out), STR_BAD_INPUT);
  EXPECT_EQ(strC6_CnvToUcs2WithLen(a_Odd, 3, 3, STR_ENC_NONE, sizeof a_Out, a_Out), STR_IN_SET_NOT_SUPPORTED);
  EXPECT_EQ(str06_ExtractLenFromUcs2WithLen(a_Out), 0);
  EXPECT_EQ(strC6_CnvToUcs2WithLen(a_Odd, 3, STR_SET_ISO88591, 8, sizeof a_Out, a_Out), STR_IN_ENCODING_NOT_SUPPORTED);
  u8 v_Status = 0;
  From({'a'}, 11, STR_ENC_NONE, 8, &v_Status);
  EXPECT_EQ(v_Status, STR_OUT_SET_NOT_SUPPORTED);
  From({'a'}, STR_SET_ISO88591, 1, 8, &v_Status);
  EXPECT_EQ(v_Status, STR_OUT_ENCODING_NOT_SUPPORTED);
  EXPECT_EQ(From({0x0416}, STR_SET_ISO88591, STR_ENC_NONE, 8, &v_Status), "?");
  EXPECT_EQ(v_Status, STR_ALL_REPLACED);
  // A Versit backslash as the last byte stands for itself.
  const std::string versit = "a\\";
  ASSERT_EQ(strC6_CnvToUcs2WithLen(B(versit).data(), 2, STR_SET_ISO88591, STR_ENC_VERSIT, sizeof a_Out, a_Out), STR_OK);
  EXPECT_EQ(a_Out[5], '\\');
  // Quoted-printable escape at the end of the input.
  const std::string qp = "a=";
  ASSERT_EQ(strC6_CnvToUcs2WithLen(B(qp).data(), 2, STR_SET_ISO88591, STR_ENC_QUOPRINT, sizeof a_Out, a_Out), STR_OK);
  EXPECT_EQ(str06_ExtractLenFromUcs2WithLen(a_Out), 4);
}

TEST(StrLib, LengthsAndChoices) {
  const std::string in = "ab\xC3\xA9";
  EXPECT_EQ(str59_LenStringConverted(B(in).data(), 4, STR_SET_UTF8, STR_ENC_NONE, STR_SET_UCS2, STR_ENC_NONE, 100), 6);
  EXPECT_EQ(
      str59_LenStringConverted(B(in).data(), 4, STR_SET_UTF8, STR_ENC_NONE, STR_SET_UCS2_WITH_LEN, STR_ENC_NONE, 100),
      8);
  EXPECT_EQ(str59_LenStringConverted(B(in).data(), 4, STR_SET_UTF8, STR_ENC_NONE, STR_SET_UCS2, STR_ENC_NONE, 5), 4);
  EXPECT_EQ(
      str59_LenStringConverted(B(in).data(), 4, STR_SET_UTF8, STR_ENC_NONE, STR_SET_UCS2_WITH_LEN, STR_ENC_NONE, 1), 0);
  // A truncated sequence counts as nothing convertible.
  EXPECT_EQ(str59_LenStringConverted(B(in).data(), 3, STR_SET_UTF8, STR_ENC_NONE, STR_SET_UCS2, STR_ENC_NONE, 100), 0);
  u16 v_In = 0;
  const u8 a_Msb[3] = {0x81, 0x82, 0x03};
  EXPECT_EQ(str82_CvtCharLen(a_Msb, 3, STR_SET_1, STR_ENC_MSB, STR_SET_1, STR_ENC_NONE, &v_In), 1);
  EXPECT_EQ(v_In, 3);
  EXPECT_EQ(str82_CvtCharLen(a_Msb, 2, STR_SET_1, STR_ENC_MSB, STR_SET_1, STR_ENC_NONE, &v_In), 1);
  EXPECT_EQ(v_In, 2);
  const u8 a_Qp[3] = {'=', 'A', 'f'};
  EXPECT_EQ(str62_EncCharLenFromQuoPrint(a_Qp, 3), 3);
  EXPECT_EQ(str62_EncCharLenFromQuoPrint(a_Qp, 2), 1);
  struct {
    std::vector<u16> units;
    u8 set, enc;
  } cases[] = {
      {{'a', 'b'}, STR_SET_ISO88591, STR_ENC_NONE},
      {{'a', 0xE9}, STR_SET_ISO88591, STR_ENC_QUOPRINT},
      {{'a', 0x0416}, STR_SET_UTF8, STR_ENC_QUOPRINT},
      {{'a', '='}, STR_SET_ISO88591, STR_ENC_QUOPRINT},
  };
  for (const auto& c : cases) {
    std::vector<u8> in2(2 + 2 * c.units.size());
    str07_AddLenToUcs2WithLen(in2.data(), static_cast<u16>(2 * c.units.size()));
    for (size_t i = 0; i < c.units.size(); ++i) {
      in2[2 + 2 * i] = static_cast<u8>(c.units[i] >> 8);
      in2[3 + 2 * i] = static_cast<u8>(c.units[i]);
    }
    u8 v_Set = 0;
    u8 v_Enc = 0;
    EXPECT_EQ(str57_SearchOptimumCharsetEncoding(in2.data(), &v_Set, &v_Enc), 0);
    EXPECT_EQ(v_Set, c.set);
    EXPECT_EQ(v_Enc, c.enc);
  }
  const u16 a_Thai[2] = {'a', 0x0E01};
  EXPECT_EQ(str08_Ucs2StringNeedZoom(a_Thai, 4), 1);
  EXPECT_EQ(str08_Ucs2StringNeedZoom(a_Thai, 2), 0);
  EXPECT_EQ(str08_Ucs2StringNeedZoom(nullptr, 2), 2);
}

TEST(StrLib, FileNameSafeEncoding) {
  const u16 a_One[2] = {1, 0x0041};
  char* p_Text = nullptr;
  ASSERT_TRUE(strCF_CnvUcs2ToPosix(a_One, &p_Text));
  EXPECT_STREQ(p_Text, "-30");
  u16* p_Back = nullptr;
  ASSERT_TRUE(strD0_CnvPosixToUcs2(p_Text, &p_Back));
  EXPECT_EQ(p_Back[0], 1);
  EXPECT_EQ(p_Back[1], 0x0041);
  RtkReleaseMemory(p_Text);
  RtkReleaseMemory(p_Back);
  for (u16 count = 0; count <= 7; ++count) {
    std::vector<u16> units(count + 1);
    units[0] = count;
    for (u16 i = 1; i <= count; ++i) {
      units[i] = static_cast<u16>(0xFFFF - 4099 * i);
    }
    ASSERT_TRUE(strCF_CnvUcs2ToPosix(units.data(), &p_Text));
    EXPECT_EQ(std::strlen(p_Text), (count / 3) * 8u + (count % 3 == 2 ? 6 : count % 3 == 1 ? 3 : 0));
    for (const char* p = p_Text; *p != 0; ++p) {
      EXPECT_NE(std::strchr(a_str_encodeUCS2ToPosIX, *p), nullptr);
    }
    ASSERT_TRUE(strD0_CnvPosixToUcs2(p_Text, &p_Back));
    EXPECT_EQ(std::vector<u16>(p_Back, p_Back + count + 1), units);
    RtkReleaseMemory(p_Text);
    RtkReleaseMemory(p_Back);
  }
  EXPECT_FALSE(strD0_CnvPosixToUcs2("abcd", &p_Back));  // length 4
  EXPECT_FALSE(strD0_CnvPosixToUcs2("-3!", &p_Back));   // not in the alphabet
  EXPECT_FALSE(strD0_CnvPosixToUcs2("-3z", &p_Back));   // last character beyond its four bits
  EXPECT_EQ(p_Back, nullptr);
}
