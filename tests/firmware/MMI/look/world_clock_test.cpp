// The world clock's foreign time (city offsets, daylight saving, date rollover
// across month, leap-day and year ends) and the unit converter's arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "lk1appfn.h"
#include "lk1text.h"
#include "lk9org.h"

namespace {

// Cities of the table by their names.
constexpr u8 kAzores = 0, kLondon = 1, kTehran = 5, kAbuDhabi = 6, kNewDelhi = 9, kKathmandu = 10, kNewYork = 25,
             kNewfoundland = 27;

TEST(LookWorldClock, ForeignTimeAndDate) {
  lk_ClearFunctions();  // nothing registered: the engine calls the organiser's calendar itself
  const struct {
    u8 home, shown;
    bool dst_home, dst_shown;
    Date_t date;
    Time_t time;
    Date_t want_date;
    u8 want_hrs, want_mins;
  } cases[] = {
      // 22:00 on 31 December in London is 03:30 on 1 January in New Delhi (UTC+5:30).
      {kLondon, kNewDelhi, false, false, {2025, 12, 31, 3}, {0, 0, 22, 0, 0}, {2026, 1, 1, 4}, 3, 30},
      // Abu Dhabi (UTC+4) is 30 minutes after Tehran (UTC+3:30).
      {kTehran, kAbuDhabi, false, false, {2026, 6, 15, 1}, {0, 10, 9, 0, 0}, {2026, 6, 15, 1}, 9, 40},
      // 19:00 in New York (UTC-5) is midnight of the next day in London.
      {kNewYork, kLondon, false, false, {2026, 3, 9, 1}, {0, 0, 19, 0, 0}, {2026, 3, 10, 2}, 0, 0},
      // 00:10 on 1 March of a leap year in London is 23:10 on 29 February on the Azores (UTC-1).
      {kLondon, kAzores, false, false, {2024, 3, 1, 5}, {0, 10, 0, 0, 0}, {2024, 2, 29, 4}, 23, 10},
      // Not a leap year: 28 February; a century that is not one either.
      {kLondon, kAzores, false, false, {2100, 3, 1, 1}, {0, 10, 0, 0, 0}, {2100, 2, 28, 0}, 23, 10},
      // Newfoundland is UTC-3:30: from London at 02:00 it is 22:30 the day before.
      {kLondon, kNewfoundland, false, false, {2026, 1, 1, 4}, {0, 0, 2, 0, 0}, {2025, 12, 31, 3}, 22, 30},
      // Kathmandu (UTC+5:45) seen from New Delhi: 15 minutes ahead.
      {kNewDelhi, kKathmandu, false, false, {2026, 7, 31, 5}, {0, 50, 23, 0, 0}, {2026, 8, 1, 6}, 0, 5},
      // Daylight saving in the shown city adds an hour, in the home city takes one away.
      {kLondon, kNewYork, false, true, {2026, 7, 1, 3}, {0, 0, 12, 0, 0}, {2026, 7, 1, 3}, 8, 0},
      {kLondon, kNewYork, true, false, {2026, 7, 1, 3}, {0, 0, 12, 0, 0}, {2026, 7, 1, 3}, 6, 0},
      {kLondon, kLondon, true, true, {2026, 7, 1, 3}, {0, 0, 12, 0, 0}, {2026, 7, 1, 3}, 12, 0},
  };
  for (const auto& c : cases) {
    WorldTimeSet_t set{};
    set.Local = c.home;
    set.DST[c.shown] = c.dst_shown ? 1 : 0;
    set.DST[c.home] = c.dst_home ? 1 : 0;
    Date_t d = c.date;
    Time_t t = c.time;
    lk_WorldTimeShift(lk_WorldTimeDifference(&set, c.shown), &d, &t);
    EXPECT_EQ(d.year, c.want_date.year) << int(c.home) << " -> " << int(c.shown);
    EXPECT_EQ(d.month, c.want_date.month) << int(c.home) << " -> " << int(c.shown);
    EXPECT_EQ(d.day, c.want_date.day) << int(c.home) << " -> " << int(c.shown);
    EXPECT_EQ(d.weekday, c.want_date.weekday) << int(c.home) << " -> " << int(c.shown);
    EXPECT_EQ(t.hrs, c.want_hrs) << int(c.home) << " -> " << int(c.shown);
    EXPECT_EQ(t.mins, c.want_mins) << int(c.home) << " -> " << int(c.shown);
  }
}

TEST(LookWorldClock, TheCalendarsEnds) {
  Date_t d{9999, 12, 31, 0};
  Time_t t{0, 0, 23, 0, 0};
  lk_WorldTimeShift(120, &d, &t);
  EXPECT_EQ(d.year, 1);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(t.hrs, 1);
  lk_WorldTimeShift(-120, &d, &t);
  EXPECT_EQ(d.year, 9999);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(t.hrs, 23);
  // The city names are the look's texts.
  EXPECT_STREQ(reinterpret_cast<const char*>(lk_get_text(LK_TEXT_FIRST_CITY + kNewDelhi)), "New Delhi,Mumbai");
  EXPECT_STREQ(reinterpret_cast<const char*>(lk_get_text(LK_TEXT_FIRST_CITY + 29)), "Mid-Atlantic");
}

TEST(LookConverter, UnitsThroughTheBaseUnit) {
  // 100 degrees Celsius is 212 Fahrenheit, and back; the same unit is the amount.
  EXPECT_DOUBLE_EQ(lk_ConvertAmount(5, 0, 1, 100), 212);
  EXPECT_NEAR(lk_ConvertAmount(5, 1, 0, 212), 100, 1e-9);
  EXPECT_NEAR(lk_ConvertAmount(5, 1, 0, -40), -40, 1e-9);
  EXPECT_DOUBLE_EQ(lk_ConvertAmount(5, 1, 1, 37.5), 37.5);
  // A mile is 1.609344 km; the table's 0.0006214 mile per metre gives it to four digits.
  EXPECT_NEAR(lk_ConvertAmount(1, 7, 3, 1), 1.609344, 5e-4);
  // An inch is 2.54 cm, a pound 0.45359237 kg, a US dollar 0.7566 euro by the table.
  EXPECT_NEAR(lk_ConvertAmount(1, 4, 1, 1), 2.54, 1e-3);
  EXPECT_NEAR(lk_ConvertAmount(2, 1, 6, 1), 0.45359237, 1e-4);
  EXPECT_DOUBLE_EQ(lk_ConvertAmount(0, 0, 2, 100), 75.66);
  // A result within a millionth of 0 is 0.
  EXPECT_EQ(lk_ConvertAmount(4, 4, 5, 0.5), 0.0);  // half a square metre in square kilometres
  // The unit labels follow the type's count of units.
  EXPECT_EQ(lk_ConversionUnitText(0, 0), 883);
  EXPECT_EQ(lk_ConversionUnitText(1, 7), 903);
  EXPECT_EQ(lk_ConversionUnitText(5, 1), 927);
  EXPECT_EQ(lk_ConversionUnitText(5, 2), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(lk_get_text(lk_ConversionUnitText(1, 7))), "mile");
  EXPECT_STREQ(reinterpret_cast<const char*>(lk_get_text(lk_ConversionUnitText(4, 7))), "hectare");
}

}  // namespace
