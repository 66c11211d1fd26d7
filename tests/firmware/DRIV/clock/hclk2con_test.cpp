// Counter and calendar conversion of the clock against the C library's
// calendar (timegm/gmtime_r): the counter counts seconds from 2007-01-01 00:00:00.
#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "hcl.h"

namespace {

// Checks the clock's two conversions, counter to date and date to counter, with the C library's
// UTC calendar as the independent reference. This function gives the zero point: tm_year 107 is
// 2007, the zeroed month is January. The reference adds a counter to it and breaks the sum down
// with gmtime_r, and expect_same compares the result field by field. The converter keeps its last
// conversion between calls, so cases that want a full computation call hclk2_ForgetLastConversion
// first, and the incremental case leaves it out between steps.
std::time_t epoch2007() {
  std::tm t{};
  t.tm_year = 107;
  t.tm_mday = 1;
  return timegm(&t);
}

std::tm calendar_of(std::uint32_t counter) {
  std::time_t s = epoch2007() + static_cast<std::time_t>(counter);
  std::tm t{};
  gmtime_r(&s, &t);
  return t;
}

// The library counts years from 1900 and months from 0, the clock holds the full year and months
// from 1, hence the offsets. Weekdays need none: both count from Sunday as 0.
void expect_same(const t_hclk_Date_Time& d, const std::tm& t, std::uint32_t counter) {
  EXPECT_EQ(d.v_Year, t.tm_year + 1900) << counter;
  EXPECT_EQ(d.v_Month, t.tm_mon + 1) << counter;
  EXPECT_EQ(d.v_Date, t.tm_mday) << counter;
  EXPECT_EQ(d.v_Hour, t.tm_hour) << counter;
  EXPECT_EQ(d.v_Minute, t.tm_min) << counter;
  EXPECT_EQ(d.v_Second, t.tm_sec) << counter;
  EXPECT_EQ(d.v_Weekday, t.tm_wday) << counter;
}

// The braces follow the structure's order, seconds first and year last. The weekday is left 0
// whatever the date, so a conversion that matches the calendar from such a date cannot depend on
// it.
t_hclk_Date_Time date(std::uint16_t y, std::uint8_t mo, std::uint8_t d, std::uint8_t h = 0, std::uint8_t mi = 0,
                      std::uint8_t s = 0) {
  return t_hclk_Date_Time{s, mi, h, 0, d, mo, y};
}

TEST(ClockConversion, CounterToDateMatchesTheCalendarFrom2007To2099) {
  std::mt19937 rng(2007);
  // Both bounds are inclusive, so the largest value drawn is the last second of 2099.
  std::uniform_int_distribution<std::uint32_t> any(0, HCLK_COUNTER_END - 1);
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t c = any(rng);
    hclk2_ForgetLastConversion();
    t_hclk_Date_Time d{};
    EXPECT_EQ(hclk2_1ConvertCounterToTime(c, &d), 0);
    expect_same(d, calendar_of(c), c);
    if (HasFailure()) return;
  }
}

TEST(ClockConversion, IncrementalStepsAgreeWithTheCalendar) {
  // Steps of 1 s to one hour, as the minute processing reads the counter,
  // across month ends, 29 February and new years.
  std::mt19937 rng(99);
  std::uniform_int_distribution<std::uint32_t> step(1, 3600);
  // 31,535,000 is 1,000 s short of the 31,536,000 s of 2007, so the walk soon crosses a new year.
  // 36,719,000 is likewise 1,000 s before a midnight.
  for (std::uint32_t start : {0u, 36'719'000u /* 2008-02-28 */, 31'535'000u, 2'900'000'000u}) {
    hclk2_ForgetLastConversion();
    std::uint32_t c = start;
    // A step adds at most 3600, so a counter that passes this bound still lies below
    // HCLK_COUNTER_END after it.
    for (int i = 0; i < 3000 && c < HCLK_COUNTER_END - 3600; ++i, c += step(rng)) {
      t_hclk_Date_Time d{};
      hclk2_1ConvertCounterToTime(c, &d);
      expect_same(d, calendar_of(c), c);
      if (HasFailure()) return;
    }
  }
}

TEST(ClockConversion, DateToCounterMatchesTheCalendarAndComesBack) {
  for (std::uint16_t y = 2007; y <= 2099; ++y) {
    for (std::uint8_t m : {1, 2, 3, 12}) {
      // Dividing by 4 is enough to find leap years here, as no century year falls between 2007 and
      // 2099.
      t_hclk_Date_Time d = date(y, m, m == 2 && y % 4 == 0 ? 29 : 28, 13, 37, 59);
      std::tm t{};
      t.tm_year = y - 1900;
      t.tm_mon = m - 1;
      t.tm_mday = d.v_Date;
      t.tm_hour = 13;
      t.tm_min = 37;
      t.tm_sec = 59;
      std::uint32_t want = static_cast<std::uint32_t>(timegm(&t) - epoch2007());
      EXPECT_EQ(hclk2_0ConvertTimeToCounter(&d), want) << y << "-" << int(m);
      hclk2_ForgetLastConversion();
      t_hclk_Date_Time back{};
      hclk2_1ConvertCounterToTime(want, &back);
      expect_same(back, calendar_of(want), want);
    }
  }
}

TEST(ClockConversion, EdgesOfTheCounter) {
  t_hclk_Date_Time d{};
  hclk2_ForgetLastConversion();
  hclk2_1ConvertCounterToTime(0, &d);
  EXPECT_EQ(d.v_Year, 2007);
  EXPECT_EQ(d.v_Month, 1);
  EXPECT_EQ(d.v_Date, 1);
  EXPECT_EQ(d.v_Hour + d.v_Minute + d.v_Second, 0);

  t_hclk_Date_Time leap = date(2008, 2, 29, 12);
  std::uint32_t c = hclk2_0ConvertTimeToCounter(&leap);
  hclk2_ForgetLastConversion();
  hclk2_1ConvertCounterToTime(c, &d);
  EXPECT_EQ(d.v_Month, 2);
  EXPECT_EQ(d.v_Date, 29);
  EXPECT_EQ(d.v_Hour, 12);

  // From the end value up, the result is 10 and the date stays at the last second of 2099, a
  // Thursday.
  for (std::uint32_t end : {HCLK_COUNTER_END, 0xFFFFFFFFu}) {
    EXPECT_EQ(hclk2_1ConvertCounterToTime(end, &d), 10) << "saturated";
    EXPECT_EQ(d.v_Year, 2099);
    EXPECT_EQ(d.v_Month, 12);
    EXPECT_EQ(d.v_Date, 31);
    EXPECT_EQ(d.v_Second, 59);
    EXPECT_EQ(d.v_Weekday, 4);
  }
  hclk2_ForgetLastConversion();
  EXPECT_EQ(hclk2_1ConvertCounterToTime(HCLK_COUNTER_END - 1, &d), 0) << "by the full conversion";
  EXPECT_EQ(d.v_Year, 2099);
  EXPECT_EQ(d.v_Hour, 23);
  EXPECT_EQ(d.v_Minute, 59);
  EXPECT_EQ(d.v_Second, 59);
}

TEST(ClockConversion, YearsFrom2040To2047ReadAsThemselves) {
  for (std::uint16_t y = 2040; y <= 2047; ++y) {
    t_hclk_Date_Time in = date(y, 6, 1);
    std::uint32_t c = hclk2_0ConvertTimeToCounter(&in);
    hclk2_ForgetLastConversion();
    t_hclk_Date_Time out{};
    hclk2_1ConvertCounterToTime(c, &out);
    EXPECT_EQ(out.v_Year, y);
  }
}

// Each bad case breaks one field only, so the result tells which field and which side: day 0 gives
// 1, 31 April gives 2. The pair 2027-02-29 and 2028-02-29 shows that the day limit follows leap
// years.
TEST(ClockConversion, InputCheckNamesTheFirstBadField) {
  struct Case {
    t_hclk_Date_Time d;
    std::uint8_t result;
  };
  for (const Case& c :
       {Case{date(2026, 4, 30), 0}, Case{date(2026, 4, 0), 1}, Case{date(2026, 4, 31), 2}, Case{date(2027, 2, 29), 2},
        Case{date(2028, 2, 29), 0}, Case{date(2026, 0, 1), 3}, Case{date(2026, 13, 1), 4}, Case{date(2006, 1, 1), 5},
        Case{date(2100, 1, 1), 6}, Case{date(2026, 1, 1, 24), 7}, Case{date(2026, 1, 1, 0, 60), 8},
        Case{date(2026, 1, 1, 0, 0, 60), 9}}) {
    EXPECT_EQ(hclk2_7input_check(&c.d), c.result)
        << c.d.v_Year << "-" << int(c.d.v_Month) << "-" << int(c.d.v_Date) << " " << int(c.d.v_Hour) << ":"
        << int(c.d.v_Minute) << ":" << int(c.d.v_Second);
  }
}

TEST(ClockConversion, PackedDatesOfTheClockRecord) {
  t_ClkDateTime c{26, 12, 17, 4, 23, 59, 0};
  t_gda_DateBitField b = hcl_54DateTimeToBitField(&c);
  EXPECT_EQ(gda_DateToU32(b), gda_DateToU32(gda_MakeDate(2026, 12, 17, 23, 59)));
  // Out-of-range fields fall back one by one, and the valid year is kept: 99 gives 1999, month 13
  // and day 0 become 1, hour 24 and minute 60 become 0.
  t_ClkDateTime bad{99, 13, 0, 0, 24, 60, 0};
  EXPECT_EQ(gda_DateToU32(hcl_54DateTimeToBitField(&bad)), gda_DateToU32(gda_MakeDate(1999, 1, 1, 0, 0)));
  t_ClkDateTime back{};
  hcl_53BitFieldToDateTime(gda_MakeDate(1999, 5, 2, 3, 4), &back);
  EXPECT_EQ(back.v_Year, 99);
  hcl_53BitFieldToDateTime(gda_MakeDate(2045, 5, 2, 3, 4), &back);
  EXPECT_EQ(back.v_Year, 45);
  EXPECT_EQ(hcl_27HexBCD(59), 0x59);
  EXPECT_EQ(hcl_28BCDHex(0x59), 59);
}

}  // namespace
