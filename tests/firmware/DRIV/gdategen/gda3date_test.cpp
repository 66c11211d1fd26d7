// Date library: against the C library's timegm over the range the packing allows.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "error_probe.h"
#include "gda3date.h"

namespace {

// Checks the date library by computing each expected result independently with timegm and
// strftime, or by fixed examples at the edges. D builds packed dates and also periods, where zero
// fields mean nothing to add. DaysOf, TmOf and MonthLength supply the calendar truth, and
// ExpectDate and ExpectDateTm compare it field by field with the packed result. Wide loops cover
// ordinary dates, while single cases pin down leap years, month ends and field limits. Where
// misuse has to be reported, an ErrorProbe is created before the call and then asked for the code.
t_gda_DateBitField D(int y, int mo, int d, int h = 0, int mi = 0) {
  return gda_MakeDate(static_cast<u16>(y), static_cast<u8>(mo), static_cast<u8>(d), static_cast<u8>(h),
                      static_cast<u8>(mi));
}

// Days since 1970-01-01 of a proleptic Gregorian date, by timegm.
long long DaysOf(int y, int mo, int d) {
  // Noon is used and its 43200 seconds are taken off again, which leaves a whole multiple of
  // 86400. For 1970-01-02, 129600 - 43200 = 86400 gives day 1; for 1969-12-31, -43200 - 43200 =
  // -86400 gives day -1.
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = 12;
  const long long v_Seconds = static_cast<long long>(timegm(&t));
  return (v_Seconds - 43200) / 86400 - ((v_Seconds - 43200) % 86400 < 0 ? 1 : 0);
}

// Relies on timegm normalising the structure in place, so callers may pass a day of 0, negative
// hours or minutes above 59. TmOf(2007, 12, 31, 25, 30) becomes 2008-01-01 01:30. The call also
// fills in tm_wday and tm_yday, which the weekday and day-in-year tests read.
std::tm TmOf(int y, int mo, int d, int h = 0, int mi = 0) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  timegm(&t);
  return t;
}

// Subtracts the first day of the month from the first day of the next one. December uses January
// of the following year, which also works for 4095 because timegm is not bound by the packed year.
int MonthLength(int y, int mo) {
  return static_cast<int>(mo == 12 ? DaysOf(y + 1, 1, 1) - DaysOf(y, 12, 1) : DaysOf(y, mo + 1, 1) - DaysOf(y, mo, 1));
}

void ExpectDate(t_gda_DateBitField d, int y, int mo, int day, int h, int mi) {
  EXPECT_EQ(d.v_YearBitField, static_cast<u32>(y));
  EXPECT_EQ(d.v_MonthBitField, static_cast<u32>(mo));
  EXPECT_EQ(d.v_DayBitField, static_cast<u32>(day));
  EXPECT_EQ(d.v_HourBitField, static_cast<u32>(h));
  EXPECT_EQ(d.v_MinutesBitField, static_cast<u32>(mi));
}

// Undoes the offsets of std::tm, whose years count from 1900 and months from 0. Seconds are not
// compared, since the packed form has none.
void ExpectDateTm(t_gda_DateBitField d, const std::tm& t) {
  ExpectDate(d, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
}

}  // namespace

TEST(Gda3Date, PackingOrdersDateTimes) {
  // The year sits in the top bits and the minutes in the lowest, so comparing the packed numbers
  // puts date-times in time order. The year has 12 bits, the month 4, the day 5, the hour 5 and
  // the minutes 6.
  EXPECT_EQ(gda_DateToU32(D(2007, 12, 12, 10, 5)), (2007u << 20) | (12u << 16) | (12u << 11) | (10u << 6) | 5u);
  const t_gda_DateBitField a = D(2007, 12, 12, 10, 5);
  const t_gda_DateBitField b = D(2007, 12, 12, 10, 6);
  EXPECT_EQ(gda3_01DateTimeComparison(&a, &b), GDA_EARLIER);
  EXPECT_EQ(gda3_01DateTimeComparison(&b, &a), GDA_LATER);
  EXPECT_EQ(gda3_01DateTimeComparison(&a, &a), GDA_EQUAL);
  // The two values differ by one minute, and the date-only comparison must ignore that.
  EXPECT_EQ(gda3_00DateComparison(a, b), GDA_EQUAL);
  EXPECT_EQ(gda3_00DateComparison(a, D(2008, 1, 1)), GDA_EARLIER);
  // By the layout above this is 2007-12-12 05:05; unpacking and packing must return the same bits.
  EXPECT_EQ(gda_DateToU32(gda_U32ToDate(0x7D7C6145)), 0x7D7C6145u);
}

TEST(Gda3Date, LeapYearsAndMonthEnds) {
  EXPECT_EQ(gda3_08DateBitFieldValidity(D(2008, 2, 29)), 1);
  EXPECT_EQ(gda3_08DateBitFieldValidity(D(2000, 2, 29)), 1);
  EXPECT_EQ(gda3_08DateBitFieldValidity(D(2100, 2, 29)), 0);
  EXPECT_EQ(gda3_08DateBitFieldValidity(D(1900, 2, 29)), 0);
  // Years 0 to 4095 are all that the 12-bit year field can hold.
  for (int y = 0; y < 4096; ++y) {
    for (int mo = 1; mo <= 12; ++mo) {
      const int v_Length = MonthLength(y, mo);
      ASSERT_EQ(gda3_22NbDaysInMonth(D(y, mo, 1)), v_Length) << y << "-" << mo;
      ASSERT_EQ(gda3_08DateBitFieldValidity(D(y, mo, v_Length, 23, 59)), 1);
      // After a 31-day month the next day would be 32, which does not fit the five-bit day field,
      // so there is no such value to test.
      if (v_Length < 31) {
        ASSERT_EQ(gda3_08DateBitFieldValidity(D(y, mo, v_Length + 1)), 0);
      }
    }
  }
}

TEST(Gda3Date, BadFieldsAreInvalidWithoutError) {
  ErrorProbe probe;
  EXPECT_EQ(gda3_08DateBitFieldValidity(D(2007, 13, 1)), 0);
  EXPECT_EQ(gda3_08DateBitFieldValidity(D(2007, 0, 1)), 0);
  EXPECT_EQ(gda3_08DateBitFieldValidity(D(2007, 1, 0)), 0);
  // Hour 24 and minute 60 fit their bit fields, so the packing keeps them and the validity check
  // has to refuse them.
  EXPECT_EQ(gda3_08DateBitFieldValidity(D(2007, 1, 1, 24, 0)), 0);
  EXPECT_EQ(gda3_08DateBitFieldValidity(D(2007, 1, 1, 0, 60)), 0);
  // Months outside 1-12 never index a table.
  for (int mo : {0, 13, 14, 15}) {
    EXPECT_EQ(gda3_22NbDaysInMonth(D(2007, mo, 1)), 0);
    EXPECT_EQ(gda3_11DateToDayNumberInWeek(D(2007, mo, 1)), GDA_NO_WEEKDAY);
    EXPECT_EQ(gda3_12DateToDayNumberInYear(D(2007, mo, 1)), 0);
    EXPECT_EQ(gda3_13DateToWeekNumber(D(2007, mo, 1), 0, 0), 0);
  }
  // Here both the month and the day are bad; the second case keeps month 12, so that only day 0
  // can cause the refusal.
  t_gda_DateNumber n{2007, 13, 0, 0, 0};
  EXPECT_EQ(gda3_09DateNumberValidity(&n), 0);
  n = {2007, 12, 0, 0, 0};
  EXPECT_EQ(gda3_09DateNumberValidity(&n), 0);
  EXPECT_FALSE(probe.Reported());
}

TEST(Gda3Date, WeekdayMatchesTimegm) {
  EXPECT_EQ(gda3_11DateToDayNumberInWeek(D(2007, 12, 12)), 2);  // Wednesday
  for (int y = 1900; y <= 2099; ++y) {
    for (int mo = 1; mo <= 12; ++mo) {
      for (int d = 1; d <= MonthLength(y, mo); ++d) {
        // Turns the C library's Sunday = 0 into Monday = 0: Sunday gives (0 + 6) % 7 = 6 and
        // Wednesday gives (3 + 6) % 7 = 2.
        const int v_Expected = (TmOf(y, mo, d).tm_wday + 6) % 7;  // 0 Monday
        // Adding 6 modulo 7 is one day back. 1 January 1900 was a Monday (0), and the library is
        // expected to answer 6.
        const int v_Shift = (y == 1900 && mo <= 2) ? 6 : 0;       // 1900 counted as leap: a day early
        ASSERT_EQ(gda3_11DateToDayNumberInWeek(D(y, mo, d)), (v_Expected + v_Shift) % 7) << y << mo << d;
      }
    }
  }
}

TEST(Gda3Date, WeekdayOutsideItsYearsIsBlocking) {
  ErrorProbe probe;
  // 2100 is the first year after the range that the weekday test covers; the returned value is not
  // looked at.
  gda3_11DateToDayNumberInWeek(D(2100, 1, 1));
  EXPECT_TRUE(probe.Blocking(GDA_ERR_WEEKDAY_YEAR));
}

TEST(Gda3Date, DayInYearMatchesTimegm) {
  for (int y = 99; y < 4096; ++y) {
    for (int mo = 1; mo <= 12; ++mo) {
      // The first, a middle and the last day of each month are enough to catch a wrong month
      // offset or a misplaced leap day. tm_yday counts from 0, hence the added 1.
      for (int d : {1, 15, MonthLength(y, mo)}) {
        ASSERT_EQ(gda3_12DateToDayNumberInYear(D(y, mo, d)), TmOf(y, mo, d).tm_yday + 1) << y << mo << d;
      }
    }
  }
}

TEST(Gda3Date, DaysBetweenMatchTimegm) {
  // The fixed seed repeats the same dates on every run, so a failure can be reproduced.
  std::mt19937 rng(20071212);
  for (int i = 0; i < 20000; ++i) {
    const int y1 = static_cast<int>(rng() % 4096);
    // At most 178 years apart, which is at most about 65,380 days and so stays below 0xFFFF.
    const int y2 = y1 + static_cast<int>(rng() % 179);
    if (y2 > 4095) {
      continue;
    }
    const int m1 = 1 + static_cast<int>(rng() % 12);
    const int m2 = 1 + static_cast<int>(rng() % 12);
    const int d1 = 1 + static_cast<int>(rng() % MonthLength(y1, m1));
    const int d2 = 1 + static_cast<int>(rng() % MonthLength(y2, m2));
    const long long v_Expected = DaysOf(y2, m2, d2) - DaysOf(y1, m1, d1);
    // Negative spans arise when both dates fall in the same year with the second one earlier;
    // these pairs are skipped.
    if (v_Expected < 0 || v_Expected > 0xFFFF) {
      continue;
    }
    // The first date is at 23:59 and the second at 00:00, so the result must count calendar days
    // and not full 24-hour periods.
    ASSERT_EQ(gda3_23NbDaysBetweenDates(D(y1, m1, d1, 23, 59), D(y2, m2, d2)), v_Expected)
        << y1 << "-" << m1 << "-" << d1 << " .. " << y2 << "-" << m2 << "-" << d2;
  }
  EXPECT_EQ(gda3_23NbDaysBetweenDates(D(2100, 2, 28), D(2100, 3, 1)), 1);
  EXPECT_EQ(gda3_23NbDaysBetweenDates(D(2000, 2, 28), D(2000, 3, 1)), 2);
  EXPECT_EQ(gda3_23NbDaysBetweenDates(D(1999, 12, 31), D(2000, 1, 1)), 1);
}

TEST(Gda3Date, WeekNumbersFollowStrftime) {
  char a_Buf[8];
  for (int y = 2001; y <= 2030; ++y) {
    // Weekday of 1 January with Monday as 0. It decides whether the year opens with a partial
    // week.
    const int v_Jan1 = (TmOf(y, 1, 1).tm_wday + 6) % 7;
    for (int mo = 1; mo <= 12; ++mo) {
      for (int d = 1; d <= MonthLength(y, mo); ++d) {
        std::tm t = TmOf(y, mo, d);
        std::strftime(a_Buf, sizeof a_Buf, "%W", &t);  // weeks from Monday, days before are week 0
        // With flag 1 a partial first week counts as week 1, while strftime calls it week 0, hence
        // the added 1. In 2008 1 January was a Tuesday, so 0 + 1 = 1; in 2007 it was a Monday, and
        // both count 1.
        ASSERT_EQ(gda3_13DateToWeekNumber(D(y, mo, d), 1, 0), std::stoi(a_Buf) + (v_Jan1 != 0 ? 1 : 0));
        std::strftime(a_Buf, sizeof a_Buf, "%U", &t);  // weeks from Sunday
        // The last argument is the first day of the week, 6 being Sunday, so the correction is
        // dropped when 1 January is a Sunday.
        ASSERT_EQ(gda3_13DateToWeekNumber(D(y, mo, d), 1, 6), std::stoi(a_Buf) + (v_Jan1 != 6 ? 1 : 0));
      }
    }
  }
  // 2007 began on a Monday. 12 December is day 346, and 345 / 7 = 49 full weeks before it give
  // week 50; Sunday the 16th ends that same week.
  EXPECT_EQ(gda3_13DateToWeekNumber(D(2007, 12, 12), 0, 0), 50);
  EXPECT_EQ(gda3_13DateToWeekNumber(D(2007, 12, 16), 0, 0), 50);
  // Before the first full week with flag 0: the last week of the previous year.
  EXPECT_EQ(gda3_13DateToWeekNumber(D(2010, 1, 1), 0, 0), gda3_13DateToWeekNumber(D(2009, 12, 31), 0, 0));
}

TEST(Gda3Date, AddPeriod) {
  t_gda_DateBitField d = D(2007, 1, 31, 10, 5);
  // 31 January plus one month has no matching day, so the day is cut to the end of February
  // instead of running over into March.
  gda3_14DateAddPeriod(D(0, 1, 0), &d);
  ExpectDate(d, 2007, 2, 28, 10, 5);
  d = D(2008, 1, 31, 10, 5);
  gda3_14DateAddPeriod(D(0, 1, 0), &d);
  ExpectDate(d, 2008, 2, 29, 10, 5);
  d = D(2100, 2, 28, 23, 59);
  // A single minute carries through the hour, day and month. 2100 is not a leap year, so 28
  // February is followed by 1 March.
  gda3_14DateAddPeriod(D(0, 0, 0, 0, 1), &d);
  ExpectDate(d, 2100, 3, 1, 0, 0);
  d = D(2000, 2, 28, 23, 59);
  gda3_14DateAddPeriod(D(0, 0, 0, 0, 1), &d);
  ExpectDate(d, 2000, 2, 29, 0, 0);
  d = D(2007, 12, 31, 23, 30);
  // One year and 11 months lead to November 2009, cut to day 30, and the 30 minutes then carry
  // into 1 December. Adding the minutes first ends on the same date, so this case does not fix the
  // order of the additions.
  gda3_14DateAddPeriod(D(1, 11, 0, 0, 30), &d);
  ExpectDate(d, 2009, 12, 1, 0, 0);
  // Adding up to 31 days follows the calendar.
  for (int n = 0; n <= 28; ++n) {
    t_gda_DateBitField x = D(2007, 12, 20, 8, 0);
    gda3_14DateAddPeriod(D(0, 0, n), &x);
    // The expected day may exceed 31: with n = 12, timegm turns 32 December into 1 January 2008.
    ExpectDateTm(x, TmOf(2007, 12, 20 + n, 8, 0));
  }
}

TEST(Gda3Date, NegativeShiftsMatchTimegm) {
  for (int y : {1999, 2000, 2007, 2008, 2099, 2100}) {
    for (int mo = 1; mo <= 12; ++mo) {
      for (int day = 1; day <= MonthLength(y, mo); ++day) {
        // 30 is the largest shift accepted. From 1 March 2007 it reaches back over the whole of
        // February to 30 January.
        for (int n = 0; n <= 30; ++n) {
          t_gda_DateBitField d = D(y, mo, day, 7, 9);
          gda3_16DateSubDay(static_cast<u8>(n), &d);
          ASSERT_NO_FATAL_FAILURE(ExpectDateTm(d, TmOf(y, mo, day - n, 7, 9)));
        }
        // Starting at 00:30, even one hour back lands on the previous day, so each non-zero shift
        // tests the borrow from the day, month and year.
        for (int h : {0, 1, 23}) {
          t_gda_DateBitField d = D(y, mo, day, 0, 30);
          gda3_17DateSubHour(static_cast<u8>(h), &d);
          ASSERT_NO_FATAL_FAILURE(ExpectDateTm(d, TmOf(y, mo, day, -h, 30)));
        }
        // From 00:30, 31 minutes back is 23:59 of the day before, the smallest shift that crosses
        // midnight; 0 must change nothing.
        for (int m : {0, 31, 59}) {
          t_gda_DateBitField d = D(y, mo, day, 0, 30);
          gda3_18DateSubMinute(static_cast<u8>(m), &d);
          ASSERT_NO_FATAL_FAILURE(ExpectDateTm(d, TmOf(y, mo, day, 0, 30 - m)));
        }
      }
    }
  }
  t_gda_DateBitField d = D(2008, 3, 1);
  gda3_16DateSubDay(1, &d);
  ExpectDate(d, 2008, 2, 29, 0, 0);
  d = D(2008, 3, 31, 1, 2);
  // The day is cut here as well: 31 March less one month becomes 29 February in a leap year.
  gda3_15DateSubMonth(1, &d);
  ExpectDate(d, 2008, 2, 29, 1, 2);
  d = D(2008, 1, 15);
  // 11 is the largest month shift accepted. From January it has to borrow a year.
  gda3_15DateSubMonth(11, &d);
  ExpectDate(d, 2007, 2, 15, 0, 0);
}

TEST(Gda3Date, ShiftArgumentsOutOfRangeAreBlocking) {
  t_gda_DateBitField d = D(2008, 3, 1);
  // Each count is the first value beyond its function's limit, paired with the error code that
  // must be reported.
  struct {
    void (*f)(u8, t_gda_DateBitField*);
    u8 n;
    u32 code;
  } cases[] = {{gda3_15DateSubMonth, 12, GDA_ERR_SUB_MONTH},
               {gda3_16DateSubDay, 31, GDA_ERR_SUB_DAY},
               {gda3_17DateSubHour, 24, GDA_ERR_SUB_HOUR},
               {gda3_18DateSubMinute, 60, GDA_ERR_SUB_MINUTE}};
  for (const auto& c : cases) {
    // A fresh probe for each case keeps an earlier report from satisfying the check. The date is
    // shared on purpose, since a refused shift must leave it unchanged.
    ErrorProbe probe;
    c.f(c.n, &d);
    EXPECT_TRUE(probe.Blocking(c.code));
    ExpectDate(d, 2008, 3, 1, 0, 0);
  }
}

TEST(Gda3Date, CorrectionAndDefault) {
  // Hour 31 and minute 63 are the largest values the fields can hold. Each field is pulled to its
  // nearest valid value: month 15 to 12, day 0 to 1, hour to 23 and minutes to 59.
  t_gda_DateBitField d = D(2007, 15, 0, 31, 63);
  gda3_31CorrectNoValidDateTime(&d);
  ExpectDate(d, 2007, 12, 1, 23, 59);
  // The day limit depends on the month, so 31 February 2007 becomes the 28th.
  d = D(2007, 2, 31);
  gda3_31CorrectNoValidDateTime(&d);
  ExpectDate(d, 2007, 2, 28, 0, 0);
  d = D(2008, 0, 30);
  gda3_31CorrectNoValidDateTime(&d);
  ExpectDate(d, 2008, 1, 30, 0, 0);
  ExpectDate(gda3_19DefaultCurrentDateTime(), 2007, 1, 1, 0, 0);
}

TEST(Gda3Date, DeltaAndMovedInterval) {
  const t_gda_DateBitField p = gda3_30DeltaDateTime(D(2007, 1, 1, 10, 0), D(2008, 2, 3, 12, 30));
  // 398 days: 1 year, 1 month (30 days), 3 days; 2:30.
  ExpectDate(p, 1, 1, 3, 2, 30);
  // The old interval lasts 2 days, 2 hours and 15 minutes. Moved to start on 29 June at 09:00, it
  // crosses the month end and finishes on 1 July at 11:15.
  const t_gda_DateBitField e =
      gda3_24CalculateEndDateTime(D(2007, 5, 1, 9, 0), D(2007, 5, 3, 11, 15), D(2007, 6, 29, 9, 0));
  ExpectDate(e, 2007, 7, 1, 11, 15);
}

TEST(Gda3Date, TimeZones) {
  t_gda_TimeZone z{};
  // Zones count quarter hours, with the sign held separately: 22 * 15 = 330 minutes.
  z.v_Value = 22;  // +05:30
  // Going to UTC takes the zone off: 02:00 less 5:30 is 20:30 on 31 December 2007.
  ExpectDateTm(gda3_25LocalDateTimeToUTCDateTime(z, D(2008, 1, 1, 2, 0)), TmOf(2008, 1, 1, 2 - 5, -30));
  ExpectDateTm(gda3_26UTCDateTimeToLocalDateTime(z, D(2007, 12, 31, 20, 0)), TmOf(2007, 12, 31, 25, 30));
  z.v_Sign = 1;
  z.v_Value = 48;  // -12:00
  // Taking off a negative zone adds its hours, so 13:00 becomes 01:00 on the next day, 1 March in
  // 2100.
  ExpectDateTm(gda3_28SubTimeZoneToDateTime(z, D(2100, 2, 28, 13, 0)), TmOf(2100, 2, 28, 25, 0));
  ExpectDateTm(gda3_27AddTimeZoneToDateTime(z, D(2000, 3, 1, 11, 0)), TmOf(2000, 3, 1, -1, 0));
  // An invalid zone counts as 0 when adding.
  z.v_Sign = 0;
  // 57 quarters are 14:15, one step past the largest zone accepted, +14:00. Adding it leaves the
  // time as it was, whereas the conversion to UTC below reports a blocking error.
  z.v_Value = 57;
  ExpectDate(gda3_27AddTimeZoneToDateTime(z, D(2000, 3, 1, 11, 0)), 2000, 3, 1, 11, 0);
  {
    ErrorProbe probe;
    gda3_25LocalDateTimeToUTCDateTime(z, D(2000, 3, 1, 11, 0));
    EXPECT_TRUE(probe.Blocking(GDA_ERR_SUB_TIME_ZONE));
  }
  t_gda_TimeZone a{};
  t_gda_TimeZone b{};
  a.v_Value = 4;
  b.v_Sign = 1;
  b.v_Value = 8;
  // The difference runs from the first zone to the second: -8 - 4 = -12 quarters, from +01:00 to
  // -02:00.
  const t_gda_TimeZone delta = gda3_29DeltaTimeZone(a, b);
  EXPECT_EQ(delta.v_Sign, 1);
  EXPECT_EQ(delta.v_Value, 12);
  const t_gda_TimeZone zero = gda3_29DeltaTimeZone(a, a);
  // A zero difference must carry the positive sign, so there is no negative zero.
  EXPECT_EQ(zero.v_Sign, 0);
  EXPECT_EQ(zero.v_Value, 0);
}

TEST(Gda3Date, Iso8601Writing) {
  char a_Text[GDA_ISO8601_DATE_TIME_SIZE];
  u8 v_Length = 0;
  EXPECT_EQ(gda3_32DateBitFieldToIso8601(D(2007, 12, 12, 10, 5), 0, a_Text, &v_Length), GDA_ISO_OK);
  EXPECT_STREQ(a_Text, "20071212T100500Z");
  // The length leaves out the terminator: 8 date characters, T, 6 time characters and Z make 16.
  // With the flag at 1 there is no Z and the length is 15.
  EXPECT_EQ(v_Length, 16);
  EXPECT_EQ(gda3_32DateBitFieldToIso8601(D(2007, 12, 12, 10, 5), 1, a_Text, &v_Length), GDA_ISO_OK);
  EXPECT_STREQ(a_Text, "20071212T100500");
  EXPECT_EQ(v_Length, 15);
  EXPECT_EQ(gda3_32DateBitFieldToIso8601(D(4095, 15, 31, 31, 63), 0, a_Text, &v_Length), GDA_ISO_OUT_OF_RANGE);
  // An out-of-range date is still written in full, with each field at its fixed width, so the
  // result code is the only sign of trouble.
  EXPECT_STREQ(a_Text, "40951531T316300Z");
  char a_Zone[GDA_ISO8601_ZONE_SIZE];
  t_gda_TimeZone z{};
  z.v_Sign = 1;
  z.v_Value = 22;
  EXPECT_EQ(gda3_34TimeZoneToIso8601(z, a_Zone, &v_Length), GDA_ISO_OK);
  EXPECT_STREQ(a_Zone, "-0530");
  EXPECT_EQ(v_Length, 5);
  // The limits are not symmetric: -12:15 is already too far, while positive zones go up to 56
  // quarters.
  z.v_Value = 49;
  EXPECT_EQ(gda3_34TimeZoneToIso8601(z, a_Zone, &v_Length), GDA_ISO_OUT_OF_RANGE);
  ErrorProbe probe;
  EXPECT_EQ(gda3_32DateBitFieldToIso8601(D(2007, 1, 1), 0, nullptr, &v_Length), GDA_ISO_NULL_ARGUMENT);
  EXPECT_TRUE(probe.Blocking(GDA_ERR_TO_ISO8601_NULL));
}

TEST(Gda3Date, Iso8601Reading) {
  // Supplies what a short text leaves out: the century for 071212, the year for 1212, and the year
  // and month for 12.
  const t_gda_DateBitField ref = D(2007, 11, 20, 8, 0);
  struct {
    const char* text;
    u8 result;
    int y, mo, d, h, mi;
    u8 local;
  } cases[] = {
      {"20071212T100500Z", GDA_ISO_OK, 2007, 12, 12, 10, 5, 0},
      {"20071212T1005", GDA_ISO_OK, 2007, 12, 12, 10, 5, 1},
      {"2007-12-12T10:05:59Z", GDA_ISO_OK, 2007, 12, 12, 10, 5, 0},
      {"071212T10", GDA_ISO_OK, 2007, 12, 12, 10, 0, 1},
      {"07-12-12T10:05", GDA_ISO_OK, 2007, 12, 12, 10, 5, 1},
      {"1212T1005", GDA_ISO_OK, 2007, 12, 12, 10, 5, 1},
      {"12-24T10:05", GDA_ISO_OK, 2007, 12, 24, 10, 5, 1},
      {"12T1005", GDA_ISO_OK, 2007, 11, 12, 10, 5, 1},
      {"20080229T2359Z", GDA_ISO_OK, 2008, 2, 29, 23, 59, 0},
      {"21000229T2359Z", GDA_ISO_OUT_OF_RANGE, 0, 0, 0, 0, 0, 0},
      {"20071312T1005", GDA_ISO_OUT_OF_RANGE, 0, 0, 0, 0, 0, 1},
      {"20071200T1005", GDA_ISO_OUT_OF_RANGE, 0, 0, 0, 0, 0, 1},
      {"20071212T2405", GDA_ISO_OUT_OF_RANGE, 0, 0, 0, 0, 0, 1},
      {"20071212T1060", GDA_ISO_OUT_OF_RANGE, 0, 0, 0, 0, 0, 1},
      {"50001212T1000", GDA_ISO_OUT_OF_RANGE, 0, 0, 0, 0, 0, 1},
      {"2007121T1005", GDA_ISO_BAD_FORMAT, 0, 0, 0, 0, 0, 1},
      {"2007X212T1005", GDA_ISO_BAD_FORMAT, 0, 0, 0, 0, 0, 1},
      {"20071212T10:5", GDA_ISO_BAD_FORMAT, 0, 0, 0, 0, 0, 1},
      {"20071212T100500.5Z", GDA_ISO_BAD_FORMAT, 0, 0, 0, 0, 0, 0},
      {"2007-12-12T10:05:00+01:00", GDA_ISO_BAD_FORMAT, 0, 0, 0, 0, 0, 1},
      {"Z", GDA_ISO_BAD_FORMAT, 0, 0, 0, 0, 0, 0},
      {"T", GDA_ISO_BAD_FORMAT, 0, 0, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    t_gda_DateBitField r{};
    // 9 is neither of the valid answers, so a matching flag proves that the reader wrote it.
    u8 v_Local = 9;
    const u8 v_Result = gda3_33Iso8601ToDateBitField(c.text, static_cast<u8>(std::strlen(c.text)), &ref, &r, &v_Local);
    EXPECT_EQ(v_Result, c.result) << c.text;
    // For refused texts only the result code is compared; their other columns are placeholders.
    if (c.result == GDA_ISO_OK) {
      ExpectDate(r, c.y, c.mo, c.d, c.h, c.mi);
      EXPECT_EQ(v_Local, c.local) << c.text;
    }
  }
  t_gda_DateBitField r{};
  u8 v_Local = 0;
  EXPECT_EQ(gda3_33Iso8601ToDateBitField("1212T1005", 9, nullptr, &r, &v_Local), GDA_ISO_NO_REFERENCE);
  // Without a reference the fields that were read are still stored, and the missing year stays 0.
  ExpectDate(r, 0, 12, 12, 10, 5);
  EXPECT_EQ(gda3_33Iso8601ToDateBitField(nullptr, 9, &ref, &r, &v_Local), GDA_ISO_NULL_ARGUMENT);
  // The given length bounds the reading: the text need not be terminated.
  const char a_Unterminated[8] = {'2', '0', '0', '7', '1', '2', '1', '2'};
  EXPECT_EQ(gda3_33Iso8601ToDateBitField(a_Unterminated, 8, &ref, &r, &v_Local), GDA_ISO_OK);
  ExpectDate(r, 2007, 12, 12, 0, 0);
}

TEST(Gda3Date, Iso8601ZoneReadingAndRoundTrip) {
  struct {
    const char* text;
    u8 result;
    u8 sign, value;
  } cases[] = {
      {"+0530", GDA_ISO_OK, 0, 22},
      {"+0520", GDA_ISO_ROUNDED, 0, 21},
      {"+14:00", GDA_ISO_OK, 0, 56},
      {"+14:15", GDA_ISO_OUT_OF_RANGE, 0, 57},
      {"-12", GDA_ISO_OK, 1, 48},
      {"-1215", GDA_ISO_OUT_OF_RANGE, 1, 49},
      {"+5", GDA_ISO_BAD_FORMAT, 0, 0},
      {"0530", GDA_ISO_BAD_FORMAT, 0, 0},
      {"+05-30", GDA_ISO_BAD_FORMAT, 0, 0},
      {"+0575", GDA_ISO_BAD_FORMAT, 0, 0},
      {"+99:00", GDA_ISO_OUT_OF_RANGE, 0, 127},
  };
  // +0520 is 320 minutes, and 320 / 15 is cut to 21 quarters and reported as rounded. +99:00 would
  // be 396 quarters and is held at 127. A badly formed text leaves the zone at zero.
  for (const auto& c : cases) {
    t_gda_TimeZone z{};
    EXPECT_EQ(gda3_35Iso8601ToTimeZone(c.text, static_cast<u8>(std::strlen(c.text)), &z), c.result) << c.text;
    EXPECT_EQ(z.v_Sign, c.sign) << c.text;
    EXPECT_EQ(z.v_Value, c.value) << c.text;
  }
  // A UTC text read and moved into a zone read from text gives local time.
  const t_gda_DateBitField ref = D(2007, 1, 1);
  t_gda_DateBitField utc{};
  u8 v_Local = 1;
  ASSERT_EQ(gda3_33Iso8601ToDateBitField("20071231T2330Z", 14, &ref, &utc, &v_Local), GDA_ISO_OK);
  EXPECT_EQ(v_Local, 0);
  t_gda_TimeZone z{};
  ASSERT_EQ(gda3_35Iso8601ToTimeZone("+01:00", 6, &z), GDA_ISO_OK);
  // 23:30 UTC plus one hour passes midnight on 31 December, so the year changes too.
  ExpectDate(gda3_26UTCDateTimeToLocalDateTime(z, utc), 2008, 1, 1, 0, 30);
  ErrorProbe probe;
  EXPECT_EQ(gda3_35Iso8601ToTimeZone(nullptr, 3, &z), GDA_ISO_NULL_ARGUMENT);
  EXPECT_TRUE(probe.Blocking(GDA_ERR_ISO8601_TO_ZONE_NULL));
}

TEST(Gda3Date, AsciiAndNumberForms) {
  t_gda_DateAscii a{};
  gda3_04DateBitFieldToAscii(D(2007, 3, 9, 7, 5), &a);
  EXPECT_STREQ(a.v_YearAscii, "2007");
  EXPECT_STREQ(a.v_MonthAscii, "3");
  EXPECT_STREQ(a.v_MinutesAscii, "5");
  t_gda_DateBitField d{};
  EXPECT_EQ(gda3_05DateAsciiToBitField(&a, &d), 1);
  ExpectDate(d, 2007, 3, 9, 7, 5);
  EXPECT_EQ(gda3_10DateAsciiValidity(&a), 1);
  std::strcpy(a.v_MonthAscii, "16");
  EXPECT_EQ(gda3_05DateAsciiToBitField(&a, &d), 0);
  // 16 does not fit the four-bit month. It is held at 15 rather than wrapping to 0, so the stored
  // month is still an invalid one.
  EXPECT_EQ(d.v_MonthBitField, 15u);
  EXPECT_EQ(gda3_10DateAsciiValidity(&a), 0);
  // Fields wider than their text are cut, never written past.
  t_gda_DateNumber n{65535, 255, 255, 255, 255};
  gda3_06DateNumberToAscii(&n, &a);
  // The leading digits are kept: 65535 becomes 6553 and 255 becomes 25.
  EXPECT_STREQ(a.v_YearAscii, "6553");
  EXPECT_STREQ(a.v_MonthAscii, "25");
  // Unterminated text fields are read only within their arrays.
  std::memset(&a, '9', sizeof a);
  gda3_07DateAsciiToNumber(&a, &n);
  EXPECT_EQ(n.v_YearNumber, 65535);
  EXPECT_EQ(n.v_MonthNumber, 255);
  EXPECT_EQ(gda3_05DateAsciiToBitField(&a, &d), 0);
}
