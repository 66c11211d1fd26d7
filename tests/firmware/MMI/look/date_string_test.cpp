// The look's date, time and string utilities: the time forms and date styles
// with the Part's examples, decimal conversions, the cut of long strings, the
// 32-bit date-time stamp across the 2043/2044 boundary and the GSM strings'
// "@" and extension characters (GSM 03.38) to and from the display's UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Unicode.h"
#include "lk9util.h"

namespace {

TEST(LookDateTime, OneTimeInEveryForm) {
  const Time_t t{9, 5, 13, 0, 0};  // 13:05:09
  const struct {
    u8 format, type;
    const char* text;
  } cases[] = {
      {0, AP_TYPE_XM, "13:05"},
      {0, AP_TYPE_HMS, "13:05:09"},
      {0, AP_TYPE_HMS_x, "13:05"},
      {1, AP_TYPE_XM, "1:05PM"},
      {1, AP_TYPE_X, "1:05P"},
      {1, AP_TYPE_xm, "1:05pm"},
      {1, AP_TYPE_x, "1:05p"},
      {1, AP_TYPE_HMS, "1:0509PM"},
      {1, AP_TYPE_HMS_XM, "1:0509PM"},
      {1, AP_TYPE_HMS_X, "1:0509P"},
      {1, AP_TYPE_HMS_xm, "1:0509pm"},
      {1, AP_TYPE_HMS_x, "1:0509p"},
      {1, 9, ""},
      {3, AP_TYPE_XM, ""},
  };
  for (const auto& c : cases) {
    char s[LK_TIME_STRING_SIZE] = "junk";
    lk_GetTimeString(s, &t, c.format, c.type);
    EXPECT_STREQ(s, c.text) << int(c.format) << " " << int(c.type);
  }
  // Morning and midnight in the 12-hour form.
  char s[LK_TIME_STRING_SIZE];
  const Time_t midnight{0, 7, 0, 0, 0};
  lk_GetTimeString(s, &midnight, 1, AP_TYPE_XM);
  EXPECT_STREQ(s, "12:07AM");
  const Time_t noon{0, 0, 12, 0, 0};
  lk_GetTimeString(s, &noon, 1, AP_TYPE_x);
  EXPECT_STREQ(s, "12:00p");
}

TEST(LookDateTime, OneDateInEveryStyle) {
  const Date_t d{2004, 7, 9, 5};  // Friday 9 July 2004
  const struct {
    u8 type;
    const char* day_first;
    const char* year_first;
  } cases[] = {
      {D_TYPE_YMD_SLASH, "09/07/2004", "2004/07/09"},
      {D_TYPE_YMD_POINT, "09.07.2004", "2004.07.09"},
      {D_TYPE_YMDW_02, "Fri 09 Jul 04", "04 Jul 09 Fri"},
      {D_TYPE_YMDW_04, "Fri 09 Jul 2004", "2004 Jul 09 Fri"},
      {D_TYPE_MDW, "Fri 09 Jul", "Fri 09 Jul"},
      {D_TYPE_MDY, "09 Jul 2004", "2004 Jul 09"},
      {D_TYPE_MD, "09 Jul", "Jul 09"},
      {7, "", ""},
  };
  for (const auto& c : cases) {
    char s[LK_DATE_STRING_SIZE] = "junk";
    lk_GetDateString(s, &d, 0, c.type);
    EXPECT_STREQ(s, c.day_first) << int(c.type);
    lk_GetDateString(s, &d, 1, c.type);
    EXPECT_STREQ(s, c.year_first) << int(c.type);
  }
  EXPECT_STREQ(reinterpret_cast<const char*>(GetWhatdayString(0)), "Sun");
  EXPECT_STREQ(reinterpret_cast<const char*>(GetMonthString(12)), "Dec");
  char t[6];
  const Time_t hm{0, 4, 7, 0, 0};
  GetTimeString(t, &hm);
  EXPECT_STREQ(t, "07:04");
}

TEST(LookStrings, DecimalConversions) {
  const struct {
    const char* in;
    s32 value;
  } atoi_cases[] = {{"  -42abc", -42},
                    {"+7", 0},
                    {"", 0},
                    {"\t\r\n\f 123", 123},
                    {"-", 0},
                    {"2147483647", 2147483647},
                    {"-2147483648", -2147483647 - 1},
                    {"99999999999", 2147483647}};
  for (const auto& c : atoi_cases) EXPECT_EQ(lk_atoi(c.in), c.value) << '"' << c.in << '"';
  char b[34];
  EXPECT_STREQ(lk_itoa(b, -15), "-15");
  EXPECT_STREQ(lk_itoa(b, 0), "0");
  EXPECT_STREQ(lk_itoa(b, -2147483647 - 1), "-2147483648");
  EXPECT_STREQ(lk_itoa_radix(b, 5, 2), "101");
  EXPECT_STREQ(lk_itoa_radix(b, 64, 8), "100");
  EXPECT_STREQ(lk_itoa_radix(b, 64, 16), "");
}

TEST(LookStrings, ComparisonsCutsAndUpperCase) {
  EXPECT_EQ(PhoneBookStrcmp("abc", "abc"), 0);
  EXPECT_EQ(PhoneBookStrcmp("ab", "abc"), -1);  // the one that ends first is the smaller
  EXPECT_EQ(PhoneBookStrcmp("abd", "abc"), 1);
  EXPECT_EQ(sth_strcmp("\xC3\xA9", "z"), 1);  // octets compared unsigned
  char u[16];
  upcase(u, "Ab-z9\xC3\xA9");
  EXPECT_STREQ(u, "AB-Z9\xC3\xA9");

  std::string s32(32, 'x'), s33(33, 'y'), s40(40, 'z');
  char b[64];
  std::strcpy(b, s32.c_str());
  TrimStringByMaxValue(b);
  EXPECT_EQ(std::string(b), s32);
  for (const std::string& s : {s33, s40}) {
    std::strcpy(b, s.c_str());
    TrimStringByMaxValue(b);
    EXPECT_EQ(std::string(b), s.substr(0, 29) + "...");
  }
  // A copy into a small buffer never ends inside a character.
  char c[5];
  lk_CopyTextCut(c, "ab\xE2\x82\xAC", sizeof c);  // "ab€": the euro sign's 3 octets do not fit after "ab" and the 0
  EXPECT_STREQ(c, "ab");
  lk_CopyTextCut(c, "abcd", sizeof c);
  EXPECT_STREQ(c, "abcd");
}

TEST(LookDateTime, ThirtyTwoBitStampsAroundTheSixBitYearEnd) {
  const struct {
    Date_t d;
    Time_t t;
  } good[] = {
      {{2043, 12, 31, 0}, {0, 59, 23, 0, 0}}, {{2044, 1, 1, 0}, {0, 0, 0, 0, 0}},    {{1981, 1, 1, 0}, {0, 0, 0, 0, 0}},
      {{2107, 12, 31, 0}, {0, 59, 23, 0, 0}}, {{2026, 2, 28, 0}, {0, 30, 12, 0, 0}},
  };
  for (const auto& c : good) {
    const u32 v = lk_PackDateTime32Bit(&c.d, &c.t);
    ASSERT_NE(v, 0u) << c.d.year;
    Date_t d{};
    Time_t t{};
    lk_UnpackDateTime32Bit(v, &d, &t);
    EXPECT_EQ(d.year, c.d.year);
    EXPECT_EQ(d.month, c.d.month) << c.d.year;
    EXPECT_EQ(d.day, c.d.day) << c.d.year;
    EXPECT_EQ(t.hrs, c.t.hrs) << c.d.year;
    EXPECT_EQ(t.mins, c.t.mins) << c.d.year;
    // Hour in bits 0-4, minute in 5-10, year - 1980 from bit 16, day in 27-31.
    EXPECT_EQ(v & 0x1F, c.t.hrs);
    EXPECT_EQ((v >> 5) & 0x3F, c.t.mins);
    EXPECT_EQ((v >> 16) & 0x7F, c.d.year - 1980u);
    EXPECT_EQ(v >> 27, c.d.day);
  }
  const struct {
    Date_t d;
    Time_t t;
  } bad[] = {
      {{2026, 1, 1, 0}, {0, 0, 24, 0, 0}}, {{2026, 1, 1, 0}, {0, 60, 0, 0, 0}}, {{2026, 13, 1, 0}, {0, 0, 0, 0, 0}},
      {{2026, 1, 32, 0}, {0, 0, 0, 0, 0}}, {{1980, 1, 1, 0}, {0, 0, 0, 0, 0}},  {{2108, 1, 1, 0}, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : bad) EXPECT_EQ(lk_PackDateTime32Bit(&c.d, &c.t), 0u) << c.d.year;
}

TEST(LookDateTime, TheClocksPackedDateTime) {
  // 2026-12-20 14:07: year 12 bits, month 4, day 5, hour 5, minute 6, most significant first.
  const u32 v = (2026u << 20) | (12u << 16) | (20u << 11) | (14u << 6) | 7u;
  const u8 b[4] = {u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)};
  Date_t d{1, 1, 1, 1};
  Time_t t{1, 1, 1, 1, 1};
  lk_ChangeDatationToDateTime(b, &d, &t);
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 20);
  EXPECT_EQ(d.weekday, 0);
  EXPECT_EQ(t.hrs, 14);
  EXPECT_EQ(t.mins, 7);
  EXPECT_EQ(t.seconds, 0);
}

TEST(LookCharset, GsmStringsAndTheDisplay) {
  // "@" is GSM code 0, written 128 in the look's strings; "€" is the extension code 0x65,
  // written 128 + 0x65; "£" is code 1 and "Ä" code 0x5B (GSM 03.38).
  u8 s[32] = {128, 'A', 1, 0x5B, 128 + 0x65, 0};
  const u16 n = GsmToLcd(s, 5, sizeof s);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s), n), "@A\xC2\xA3\xC3\x84\xE2\x82\xAC");
  EXPECT_EQ(s[n], 0);
  // Cut before a character that does not fit with the 0 byte.
  u8 small[4] = {'a', 128 + 0x65, 0, 0};
  EXPECT_EQ(GsmToLcd(small, 2, sizeof small), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(small), "a");

  u8 l[8] = {'@', 'a', 0xA3, 0};  // Latin-1 "@a£"
  LcdToGsm(l, 3);
  EXPECT_EQ(l[0], 128);
  EXPECT_EQ(l[1], 'a');
  EXPECT_EQ(l[2], 1);
  EXPECT_EQ(l[3], 0);

  // The 16-bit forms: GSM codes two octets each, high octet first; a code above 255 is kept.
  u8 w[32] = {0, 128, 0, 'A', 0, 1, 0, 128 + 0x65, 0x04, 0x10, 0, 0};
  const u16 wn = GsmToLcdUcs2(w, 10, sizeof w);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(w), wn), "@A\xC2\xA3\xE2\x82\xAC\xD0\x90");
  u8 wsmall[5] = {0, 'a', 0, 128 + 0x65, 0};
  EXPECT_EQ(GsmToLcdUcs2(wsmall, 4, 4), 1);           // "€" and the 0 byte would need 5
  u16 c[6] = {'@', 'a', 0xA3, 0xE9, 0x20AC, 0xFFFF};  // below 129 to GSM; the others stay
  LcdToGsmUcs2(c, 5);
  EXPECT_EQ(std::vector<u16>(c, c + 6), (std::vector<u16>{128, 'a', 0xA3, 0xE9, 0x20AC, 0}));

  const u16 basic[] = {'A', 0xE9, '@', 0};  // é is in the basic alphabet
  const u16 none[] = {'A', 0x20AC, 0};      // € only in the extension table
  const u16 brace[] = {'{', 0};
  EXPECT_TRUE(ChkAllASCII(basic));
  EXPECT_FALSE(ChkAllASCII(none));
  EXPECT_FALSE(ChkAllASCII(brace));
}

}  // namespace
