// Organiser weekday and month lengths: Gregorian dates against the C library's
// calendar, the Julian calendar up to the change of September 1752, and the
// refused ranges.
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

// The days of each month: the day after the last one is the 1st of the next month in the C
// library's calendar (1900 and 2100 no leap years, 2000 one).
TEST(OrgWeekday, DaysOfAMonthMatchTheCalendar) {
  for (int y : {1900, 1999, 2000, 2024, 2026, 2100, 2400}) {
    for (int m = 1; m <= 12; ++m) {
      const int n = org_GetDaysOneMonth(static_cast<u16>(y), static_cast<u8>(m));
      std::tm t{};
      t.tm_year = y - 1900;
      t.tm_mon = m - 1;
      t.tm_mday = n + 1;
      std::time_t s = timegm(&t);
      std::tm back{};
      gmtime_r(&s, &back);
      EXPECT_EQ(back.tm_mday, 1) << y << "-" << m;
      EXPECT_EQ(back.tm_mon, m % 12) << y << "-" << m;
    }
  }
  EXPECT_EQ(org_GetDaysOneMonth(2026, 0), 0);
  EXPECT_EQ(org_GetDaysOneMonth(2026, 13), 0);
}

TEST(OrgWeekday, OutOfRangeGivesZero) {
  EXPECT_EQ(org_GetWhatDay(0, 1, 1), 0);
  EXPECT_EQ(org_GetWhatDay(10000, 1, 1), 0);
  EXPECT_EQ(org_GetWhatDay(2026, 0, 1), 0);
  EXPECT_EQ(org_GetWhatDay(2026, 13, 1), 0);
}

}  // namespace
