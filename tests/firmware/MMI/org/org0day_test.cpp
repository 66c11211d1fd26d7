// Organiser weekday: Gregorian dates against the C library's calendar, the
// Julian calendar up to the change of September 1752, and the refused ranges.
#include <gtest/gtest.h>

#include <ctime>

#include "org.h"

namespace {

TEST(OrgWeekday, GregorianDatesMatchTheCalendar) {
  for (int y = 1753; y <= 2400; y += 7) {
    for (int m = 1; m <= 12; ++m) {
      for (int d : {1, 13, 28}) {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = m - 1;
        t.tm_mday = d;
        std::time_t s = timegm(&t);
        std::tm back{};
        gmtime_r(&s, &back);
        ASSERT_EQ(org_GetWhatDay(static_cast<u16>(y), static_cast<u8>(m), static_cast<u8>(d)), back.tm_wday)
            << y << "-" << m << "-" << d;
      }
    }
  }
}

TEST(OrgWeekday, JulianCalendarUpToSeptember1752) {
  // Wednesday 2 September 1752 was followed by Thursday 14 September.
  EXPECT_EQ(org_GetWhatDay(1752, 9, 2), 3);
  EXPECT_EQ(org_GetWhatDay(1752, 9, 14), 4);
  // 4 July 1776 was a Thursday; 1 January 1 (Julian) a Saturday.
  EXPECT_EQ(org_GetWhatDay(1776, 7, 4), 4);
  EXPECT_EQ(org_GetWhatDay(1, 1, 1), 6);
}

TEST(OrgWeekday, OutOfRangeGivesZero) {
  EXPECT_EQ(org_GetWhatDay(0, 1, 1), 0);
  EXPECT_EQ(org_GetWhatDay(10000, 1, 1), 0);
  EXPECT_EQ(org_GetWhatDay(2026, 0, 1), 0);
  EXPECT_EQ(org_GetWhatDay(2026, 13, 1), 0);
}

}  // namespace
