// Porting layer of the flash file system: time stamps (years past 2043 kept),
// calendar conversion against the C library, named semaphores.
#include <gtest/gtest.h>

#include <ctime>

#include "error_probe.h"
#include "tffsal.h"

namespace {

// Checks the packed 32-bit time stamp, the calendar conversion and the semaphore lookup. Stamps
// are taken apart by shift and mask, independently of the packing code, and the year is also read
// back through tffsal_TimeYear. The semaphore tests set up the kernel pools before creating
// anything and watch for reports through a probe.
unsigned field(unsigned packed, int shift, unsigned mask) { return (packed >> shift) & mask; }

TEST(TffsalTime, PacksTheFieldsOfTheStamp) {
  const unsigned v = tffsal_PackTime(2043, 12, 31, 23, 59, 58);
  EXPECT_EQ(field(v, 0, 0x1F), 23u);
  EXPECT_EQ(field(v, 5, 0x3F), 59u);
  EXPECT_EQ(field(v, 11, 0x1F), 29u);  // seconds / 2
  EXPECT_EQ(field(v, 16, 0x3F), 63u);  // 2043 - 1980
  EXPECT_EQ(field(v, 22, 0x0F), 12u);
  EXPECT_EQ(field(v, 27, 0x1F), 31u);
  EXPECT_EQ(tffsal_TimeYear(v), 2043u);
}

// 2044 - 1980 = 64 needs a seventh bit; added plainly at bit 16 it would carry into the month at
// bit 22. Bit 26 is the only one the other fields leave free.
TEST(TffsalTime, YearsAfter2043NeverSpillIntoTheMonth) {
  const struct { unsigned year, month; } rows[] = {{2044, 1}, {2044, 12}, {2050, 6}, {2107, 2}};
  for (const auto& r : rows) {
    const unsigned v = tffsal_PackTime(r.year, r.month, 15, 12, 0, 0);
    EXPECT_EQ(field(v, 22, 0x0F), r.month) << r.year;
    EXPECT_EQ(field(v, 27, 0x1F), 15u) << r.year;
    EXPECT_EQ(tffsal_TimeYear(v), r.year);
  }
  // Beyond the widened field the year is clamped, the month still intact.
  const unsigned late = tffsal_PackTime(2150, 3, 1, 0, 0, 0);
  EXPECT_EQ(tffsal_TimeYear(late), 2107u);
  EXPECT_EQ(field(late, 22, 0x0F), 3u);
}

TEST(TffsalTime, InvalidFieldsGiveZero) {
  EXPECT_EQ(tffsal_PackTime(2010, 13, 1, 0, 0, 0), 0u);
  // Hour 24 would fit its five bits, so rejection needs a range check, not just a mask.
  EXPECT_EQ(tffsal_PackTime(2010, 1, 1, 24, 0, 0), 0u);
  EXPECT_EQ(tffsal_PackTime(1980, 1, 1, 0, 0, 0), 0u);
}

TEST(TffsalTime, CalendarConversionAgreesWithTimegm) {
  const struct {
    int year, mon, mday, hour, min, sec;
  } rows[] = {{100, 2, 1, 0, 0, 0}, {100, 1, 29, 12, 30, 15}, {70, 0, 1, 0, 0, 0}, {136, 11, 31, 23, 59, 59}};
  for (const auto& r : rows) {
    // Separate copies, because each conversion fills in the weekday and day of year of its own
    // argument.
    std::tm a{}, b{};
    a.tm_year = b.tm_year = r.year;
    a.tm_mon = b.tm_mon = r.mon;
    a.tm_mday = b.tm_mday = r.mday;
    a.tm_hour = b.tm_hour = r.hour;
    a.tm_min = b.tm_min = r.min;
    a.tm_sec = b.tm_sec = r.sec;
    EXPECT_EQ(static_cast<std::time_t>(mktimeAL(&a)), timegm(&b)) << r.year << "-" << r.mon;
    EXPECT_EQ(a.tm_wday, b.tm_wday);
    EXPECT_EQ(a.tm_yday, b.tm_yday);
  }
  // 1 March 2000 counts 29 February.
  std::tm m{};
  m.tm_year = 100;
  m.tm_mon = 2;
  m.tm_mday = 1;
  // 10957 days to 1 January 2000, plus 31 + 29, is 11017 days of 86400 seconds.
  EXPECT_EQ(mktimeAL(&m), 951868800u);
  std::tm early{};
  early.tm_year = 69;
  EXPECT_EQ(mktimeAL(&early), static_cast<unsigned>(-1));
}

TEST(TffsalSemaphores, NamesMapToKernelSemaphores) {
  InitKernelPoolsForTest();
  ErrorProbe probe;
  EXPECT_EQ(semCreate("FFS_0003", 1, 0), 14);
  EXPECT_EQ(semCreate("FSYS_SEM", 1, 0), 8);
  EXPECT_FALSE(probe.Reported());
}

TEST(TffsalSemaphores, UnknownNameNegativeCountOrModeAreBlocking) {
  InitKernelPoolsForTest();
  {
    // A new probe per case, so an earlier report cannot satisfy a later check.
    ErrorProbe probe;
    semCreate("FFS_0008", 1, 0);
    EXPECT_TRUE(probe.Blocking(TFFSAL_ERR_SEM_NAME));
  }
  {
    ErrorProbe probe;
    semCreate("FFS_0000", -1, 0);
    EXPECT_TRUE(probe.Blocking(TFFSAL_ERR_SEM_COUNT));
  }
  {
    ErrorProbe probe;
    semCreate("FFS_0000", 1, 1);
    EXPECT_TRUE(probe.Blocking(TFFSAL_ERR_SEM_MODE));
  }
}

}  // namespace
