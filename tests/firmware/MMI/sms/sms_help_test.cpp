// The messaging application's conversions: validity periods (3GPP TS 23.040 9.2.3.12.1), PIDs
// (9.2.3.9), the supervisor's list and status codes, and texts trimmed for display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "smshelp.h"

namespace sms_help_test {

TEST(SmsHelp, ValidityPeriodsMapToTheirPositionsAndEveryOtherValueToTheMaximum) {
  struct C {
    u8 indicators, vp, position;
  } cases[] = {
      {0, 11, 0},  {0, 71, 1}, {0, 167, 2},   {0, 173, 3}, {0, 170, 4},  // 170: 4 days, no position of its own
      {0, 255, 4}, {0, 0, 4},  {0x10, 11, 4},                            // the profile gives no period
  };
  for (const C& c : cases) EXPECT_EQ(sms_ValidityPosition(c.indicators, c.vp), c.position) << int(c.vp);
  struct R {
    u8 position, hours, weeks;
  } times[] = {{0, 1, 0}, {1, 6, 0}, {2, 24, 0}, {3, 0, 1}, {4, 0, 63}, {9, 0, 63}};
  for (const R& r : times) {
    t_spm_RelativeTime t{9, 9, 9, 9};
    sms2_3GetRelativeTime(r.position, &t);
    EXPECT_EQ(t.v_NbMinutes, 0);
    EXPECT_EQ(t.v_NbHours, r.hours) << int(r.position);
    EXPECT_EQ(t.v_NbDays, 0);
    EXPECT_EQ(t.v_NbWeeks, r.weeks) << int(r.position);
  }
}

TEST(SmsHelp, PidsListsAndStatusesMapByTheirTables) {
  const u8 pids[][2] = {{0x00, 0}, {0x22, 1}, {0x24, 2}, {0x25, 3}, {0x31, 4}, {0x32, 5}, {0x23, 0}, {0x41, 0}};
  for (const auto& p : pids) EXPECT_EQ(sms_MessageTypePosition(p[0]), p[1]) << int(p[0]);
  const u8 lists[][2] = {{0, 3}, {1, 12}, {2, 1}, {3, 15}, {4, 0}, {255, 0}};
  for (const auto& l : lists) EXPECT_EQ(sms2_2GetListStatus(l[0]), l[1]) << int(l[0]);
  for (unsigned s = 0; s < 256; ++s) {
    const bool kept = s == 1 || s == 3 || s == 5 || s == 7 || s == 25 || s == 27;
    EXPECT_EQ(sms2_50ConvStatusSPMtoMMI(static_cast<u8>(s)), kept ? s : 255u) << s;
  }
}

TEST(SmsHelp, TextsAreTrimmedAndNamesLoseTheirType) {
  struct T {
    const char* src;
    u16 n;
    const char* want;
  } trims[] = {{"ab  ", 10, "ab"}, {"    ", 10, ""}, {"a b", 10, "a b"}, {"abcdef", 3, "abc"}, {"ab c ", 4, "ab c"}};
  for (const T& t : trims) {
    char out[16];
    std::memset(out, 'x', sizeof out);
    sms2_1CopyAndDeleteSpace(t.src, out, t.n);
    EXPECT_STREQ(out, t.want) << '"' << t.src << '"';
  }
  const char* names[][2] = {{"tune.mid", "tune"}, {".hidden", ".hidden"}, {"a.b.c", "a.b"}, {"plain", "plain"}};
  for (const auto& n : names) {
    char out[32];
    CopyFileNameExceptType(out, n[0]);
    EXPECT_STREQ(out, n[1]) << n[0];
  }
  // "Hi" then a character beyond Latin-1, then the end mark: ',' stands for it.
  const u8 ucs2[] = {0x00, 'H', 0x00, 'i', 0x04, 0x10, 0x00, '!', 0x00, 0x00, 0x00, 'z'};
  char out[8];
  sms2_64ExtractTextUcs2Asc(ucs2, out, sizeof ucs2);
  EXPECT_STREQ(out, "Hi,!");
  sms2_64ExtractTextUcs2Asc(ucs2, out, 3);  // an odd count: the half character is not read
  EXPECT_STREQ(out, "H");
  const u8 ff[] = {0x00, 'a', 0xFF, 0xFF, 0x00, 'b'};
  sms2_64ExtractTextUcs2Asc(ff, out, sizeof ff);
  EXPECT_STREQ(out, "a");
}

}  // namespace sms_help_test
