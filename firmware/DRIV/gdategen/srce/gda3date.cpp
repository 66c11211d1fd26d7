// Date library functions. Dates are packed in t_gda_DateBitField; every table
// lookup by month is guarded, so a date with a month outside 1-12 (read from a
// vCalendar, the browser or a PC) never indexes past a table.
#include "gda3date.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "gdp1parm.h"

// Converts packed dates to and from numbers, decimal text and ISO 8601 text, checks and compares
// them, and does calendar arithmetic on them. Arithmetic follows one path: the bit fields are
// unpacked into signed ints, carried or borrowed there, brought back into range and packed again
// through gda_MakeDate, which masks to the field widths. Packing therefore checks nothing, and
// range tests have to come before it or be made with gda3_08DateBitFieldValidity after it. The
// functions share no changing state, just the two constant month tables below. Rejected arguments
// are mostly reported through gdp1_00SysError, after which a neutral value is returned or the
// target is left as it was.
const u8 a_gda_MonthDayNumber[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Weekday shift of the first of a month: the days before it in a common year, plus one, modulo 7.
// February has 31 days before it, so (31 + 1) % 7 = 4. Slot 0 is padding, so that months index the
// table directly.
const u8 a_gda_MonthIndex[13] = {0, 1, 4, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6};

namespace {

// Largest year that fits the 12-bit year field.
constexpr u16 GDA_MAX_YEAR = 4095;
constexpr u8 GDA_FEBRUARY = 2;
constexpr u8 GDA_DECEMBER = 12;

// Working copy of a date in signed ints, so that a field may go below zero or past its bit width
// in the middle of a calculation.
struct st_gda_Fields {
  int v_Year;
  int v_Month;
  int v_Day;
  int v_Hour;
  int v_Minutes;
};

st_gda_Fields gda_Unpack(t_gda_DateBitField sp_Date) {
  return {static_cast<int>(sp_Date.v_YearBitField), static_cast<int>(sp_Date.v_MonthBitField),
          static_cast<int>(sp_Date.v_DayBitField), static_cast<int>(sp_Date.v_HourBitField),
          static_cast<int>(sp_Date.v_MinutesBitField)};
}

// The values must already be within the field widths: the casts and the masks in gda_MakeDate drop
// higher bits without notice, so a month of 17 would come out as 1.
t_gda_DateBitField gda_Pack(const st_gda_Fields& sp_Fields) {
  return gda_MakeDate(static_cast<u16>(sp_Fields.v_Year), static_cast<u8>(sp_Fields.v_Month),
                      static_cast<u8>(sp_Fields.v_Day), static_cast<u8>(sp_Fields.v_Hour),
                      static_cast<u8>(sp_Fields.v_Minutes));
}

// Guard for both month tables. Month 0 fits in the 4-bit field and in the arrays, but it is
// padding there and is refused as well.
bool gda_MonthInTable(int vp_Month) { return vp_Month >= 1 && vp_Month <= GDA_DECEMBER; }

// Length of a month, 29 for a leap February; 0 for a month outside 1-12.
int gda_MonthLength(int vp_Year, int vp_Month) {
  if (!gda_MonthInTable(vp_Month)) {
    return 0;
  }
  // The table holds 28 for February, so the leap case must be decided before the lookup.
  if (vp_Month == GDA_FEBRUARY && gda_IsLeapYear(static_cast<u16>(vp_Year))) {
    return 29;
  }
  return a_gda_MonthDayNumber[vp_Month];
}

// Month length used by the arithmetic: a month outside the table counts as 31
// days, so that a stray month never stops a loop; the final correction then
// brings the date back into range.
int gda_ArithMonthLength(int vp_Year, int vp_Month) {
  const int v_Length = gda_MonthLength(vp_Year, vp_Month);
  return v_Length == 0 ? 31 : v_Length;
}

// Keeps a year inside its 12 bits at both ends. Without it, 4095 plus one would be masked to year
// 0 and year 0 minus one to 4095.
int gda_ClampYear(int vp_Year) {
  if (vp_Year < 0) {
    return 0;
  }
  return vp_Year > GDA_MAX_YEAR ? GDA_MAX_YEAR : vp_Year;
}

// Decimal value of a text field of at most vp_Size characters (stops at the
// first non-digit, like atoi, and saturates instead of overflowing).
u32 gda_ParseDecimal(const char* pp_Text, std::size_t vp_Size) {
  u32 v_Value = 0;
  // The size is tested before the character is read, so a field filled to its end needs no NUL.
  // Text without a leading digit gives 0.
  for (std::size_t i = 0; i < vp_Size && pp_Text[i] >= '0' && pp_Text[i] <= '9'; ++i) {
    v_Value = v_Value * 10 + static_cast<u32>(pp_Text[i] - '0');
    // Holding the value here at each step keeps the next multiplication by 10 well inside 32 bits,
    // however many digits follow.
    if (v_Value > 0xFFFFFF) {
      v_Value = 0xFFFFFF;
    }
  }
  return v_Value;
}

// The two directions have separate limits, so the sign picks which one applies.
bool gda_ZoneIsValid(t_gda_TimeZone sp_Zone) {
  return sp_Zone.v_Sign ? sp_Zone.v_Value <= GDA_TZ_MAX_NEGATIVE : sp_Zone.v_Value <= GDA_TZ_MAX_POSITIVE;
}

// Signed zone offset in minutes.
int gda_ZoneMinutes(t_gda_TimeZone sp_Zone) {
  // The value counts quarter hours: the upper bits are whole hours and the low two bits the
  // remaining quarters. For 22 this gives 5 * 60 + 2 * 15 = 330 minutes.
  const int v_Minutes = (sp_Zone.v_Value >> 2) * 60 + (sp_Zone.v_Value & 3) * 15;
  return sp_Zone.v_Sign ? -v_Minutes : v_Minutes;
}

// Adds (or, when negative, subtracts) minutes, carrying through hours, days,
// months and years.
t_gda_DateBitField gda_ShiftMinutes(t_gda_DateBitField sp_Date, int vp_Minutes) {
  st_gda_Fields s_F = gda_Unpack(sp_Date);
  // Works on minutes since midnight, which may leave the day on either side. With a shift of -120,
  // 01:00 on 1 March 2007 gives -60, which becomes 23:00 with a day shift of -1. The day is then
  // 0, and the borrow below turns it into 28 February.
  int v_Total = s_F.v_Hour * 60 + s_F.v_Minutes + vp_Minutes;
  int v_DayShift = 0;
  while (v_Total < 0) {
    v_Total += 24 * 60;
    --v_DayShift;
  }
  while (v_Total >= 24 * 60) {
    v_Total -= 24 * 60;
    ++v_DayShift;
  }
  s_F.v_Hour = v_Total / 60;
  s_F.v_Minutes = v_Total % 60;
  s_F.v_Day += v_DayShift;
  while (s_F.v_Day < 1) {
    // Step back to the previous month first, since it is that month's length which is added to the
    // day.
    --s_F.v_Month;
    if (s_F.v_Month < 1) {
      s_F.v_Month = GDA_DECEMBER;
      s_F.v_Year = gda_ClampYear(s_F.v_Year - 1);
    }
    s_F.v_Day += gda_ArithMonthLength(s_F.v_Year, s_F.v_Month);
  }
  while (s_F.v_Day > gda_ArithMonthLength(s_F.v_Year, s_F.v_Month)) {
    // The length of the current month must come off before the month advances, because the next
    // length depends on the new month and year.
    s_F.v_Day -= gda_ArithMonthLength(s_F.v_Year, s_F.v_Month);
    ++s_F.v_Month;
    if (s_F.v_Month > GDA_DECEMBER) {
      s_F.v_Month = 1;
      s_F.v_Year = gda_ClampYear(s_F.v_Year + 1);
    }
  }
  return gda_Pack(s_F);
}

// "%d" of a value into a field of vp_Size bytes: the leading digits that fit,
// then the NUL.
void gda_FormatDecimal(char* pp_Text, std::size_t vp_Size, u32 vp_Value) {
  char a_Digits[10];
  std::size_t n = 0;
  // Digits come out lowest first and are reversed below. The do-while gives a value of 0 its one
  // digit, and ten places hold the largest u32.
  do {
    a_Digits[n++] = static_cast<char>('0' + vp_Value % 10);
    vp_Value /= 10;
  } while (vp_Value != 0 && n < sizeof a_Digits);
  std::size_t i = 0;
  // One byte is kept back for the NUL, so the field needs a size of at least 1. With a size of 3,
  // the value 255 is written as "25".
  for (; i < n && i + 1 < vp_Size; ++i) {
    pp_Text[i] = a_Digits[n - 1 - i];
  }
  pp_Text[i] = 0;
}

bool gda_IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly vp_Count digits; false when one is not a digit.
bool gda_ReadDigits(const char* pp_Text, int vp_Count, int* pp_Value) {
  // Collected locally, so the caller's variable keeps its earlier value when a digit is missing.
  // The caller must have made sure that vp_Count characters are there.
  int v_Value = 0;
  for (int i = 0; i < vp_Count; ++i) {
    if (!gda_IsDigit(pp_Text[i])) {
      return false;
    }
    v_Value = v_Value * 10 + (pp_Text[i] - '0');
  }
  *pp_Value = v_Value;
  return true;
}

}  // namespace

// Places the fields from year down to minutes in falling weight, so that comparing two results as
// plain numbers compares the dates in time order. The shifts fix this layout whatever order the
// compiler gives the bit fields. For example, 5 March 2007 09:30 becomes 0x7D732A5E.
u32 gda_DateToU32(t_gda_DateBitField sp_Date) {
  return (static_cast<u32>(sp_Date.v_YearBitField) << 20) | (static_cast<u32>(sp_Date.v_MonthBitField) << 16) |
         (static_cast<u32>(sp_Date.v_DayBitField) << 11) | (static_cast<u32>(sp_Date.v_HourBitField) << 6) |
         static_cast<u32>(sp_Date.v_MinutesBitField);
}

// Exact inverse of gda_DateToU32, with the same shifts. It does no range check, so a month of 0 or
// 13 to 15 can come out of it.
t_gda_DateBitField gda_U32ToDate(u32 vp_Value) {
  t_gda_DateBitField s_Date{};
  s_Date.v_YearBitField = (vp_Value >> 20) & 0xFFF;
  s_Date.v_MonthBitField = (vp_Value >> 16) & 0xF;
  s_Date.v_DayBitField = (vp_Value >> 11) & 0x1F;
  s_Date.v_HourBitField = (vp_Value >> 6) & 0x1F;
  s_Date.v_MinutesBitField = vp_Value & 0x3F;
  return s_Date;
}

// Masks each argument to its bit width instead of rejecting it. Callers with unchecked input must
// test it first, since an hour of 33 would be stored as 1.
t_gda_DateBitField gda_MakeDate(u16 vp_Year, u8 vp_Month, u8 vp_Day, u8 vp_Hour, u8 vp_Minutes) {
  t_gda_DateBitField s_Date{};
  s_Date.v_YearBitField = vp_Year & 0xFFF;
  s_Date.v_MonthBitField = vp_Month & 0xF;
  s_Date.v_DayBitField = vp_Day & 0x1F;
  s_Date.v_HourBitField = vp_Hour & 0x1F;
  s_Date.v_MinutesBitField = vp_Minutes & 0x3F;
  return s_Date;
}

// Century years are leap years just when 400 divides them: 2000 is one, 1900 is not.
bool gda_IsLeapYear(u16 vp_Year) { return (vp_Year % 4 == 0 && vp_Year % 100 != 0) || vp_Year % 400 == 0; }

// Compares down to the minute. A null pointer is reported and then answered as equal, so that
// answer alone does not prove that two dates were compared.
u8 gda3_01DateTimeComparison(const t_gda_DateBitField* pp_First, const t_gda_DateBitField* pp_Second) {
  if (pp_First == nullptr || pp_Second == nullptr) {
    gdp1_00SysError(1, GDA_ERR_COMPARISON_NULL);
    return GDA_EQUAL;
  }
  const u32 v_First = gda_DateToU32(*pp_First);
  const u32 v_Second = gda_DateToU32(*pp_Second);
  if (v_First < v_Second) {
    return GDA_EARLIER;
  }
  return v_First == v_Second ? GDA_EQUAL : GDA_LATER;
}

// Compares the calendar day alone: the shift by 11 drops the 5 hour bits and 6 minute bits,
// leaving year, month and day in order.
u8 gda3_00DateComparison(t_gda_DateBitField sp_First, t_gda_DateBitField sp_Second) {
  const u32 v_First = gda_DateToU32(sp_First) >> 11;
  const u32 v_Second = gda_DateToU32(sp_Second) >> 11;
  if (v_First < v_Second) {
    return GDA_EARLIER;
  }
  return v_First == v_Second ? GDA_EQUAL : GDA_LATER;
}

void gda3_02DateBitFieldToNumber(t_gda_DateBitField sp_Date, t_gda_DateNumber* pp_Number) {
  if (pp_Number == nullptr) {
    gdp1_00SysError(1, GDA_ERR_NUMBER_NULL);
    return;
  }
  pp_Number->v_YearNumber = static_cast<u16>(sp_Date.v_YearBitField);
  pp_Number->v_MonthNumber = static_cast<u8>(sp_Date.v_MonthBitField);
  pp_Number->v_DayNumber = static_cast<u8>(sp_Date.v_DayBitField);
  pp_Number->v_HourNumber = static_cast<u8>(sp_Date.v_HourBitField);
  pp_Number->v_MinutesNumber = static_cast<u8>(sp_Date.v_MinutesBitField);
}

// Packs without checking the ranges; gda3_09DateNumberValidity therefore tests the numbers before
// it calls this. A null pointer gives an all-zero date, which is not a valid one because its month
// and day are 0.
t_gda_DateBitField gda3_03DateNumberToBitField(const t_gda_DateNumber* pp_Number) {
  if (pp_Number == nullptr) {
    gdp1_00SysError(1, GDA_ERR_NUMBER_NULL);
    return t_gda_DateBitField{};
  }
  return gda_MakeDate(pp_Number->v_YearNumber, pp_Number->v_MonthNumber, pp_Number->v_DayNumber,
                      pp_Number->v_HourNumber, pp_Number->v_MinutesNumber);
}

void gda3_06DateNumberToAscii(const t_gda_DateNumber* pp_Number, t_gda_DateAscii* pp_Ascii) {
  if (pp_Number == nullptr || pp_Ascii == nullptr) {
    gdp1_00SysError(1, GDA_ERR_ASCII_NULL);
    return;
  }
  // A value wider than its text field is cut to the field (never written past it).
  gda_FormatDecimal(pp_Ascii->v_YearAscii, sizeof pp_Ascii->v_YearAscii, pp_Number->v_YearNumber);
  gda_FormatDecimal(pp_Ascii->v_MonthAscii, sizeof pp_Ascii->v_MonthAscii, pp_Number->v_MonthNumber);
  gda_FormatDecimal(pp_Ascii->v_DayAscii, sizeof pp_Ascii->v_DayAscii, pp_Number->v_DayNumber);
  gda_FormatDecimal(pp_Ascii->v_HourAscii, sizeof pp_Ascii->v_HourAscii, pp_Number->v_HourNumber);
  gda_FormatDecimal(pp_Ascii->v_MinutesAscii, sizeof pp_Ascii->v_MinutesAscii, pp_Number->v_MinutesNumber);
}

// Goes through a temporary t_gda_DateNumber, so the text is cut to its fields by the same code as
// in gda3_06DateNumberToAscii, which also handles a null pp_Ascii.
void gda3_04DateBitFieldToAscii(t_gda_DateBitField sp_Date, t_gda_DateAscii* pp_Ascii) {
  t_gda_DateNumber s_Number;
  gda3_02DateBitFieldToNumber(sp_Date, &s_Number);
  gda3_06DateNumberToAscii(&s_Number, pp_Ascii);
}

// The result tells whether each value fits its bit field, not whether the date exists: month 13 is
// stored and still returns 1. The date is written even when 0 is returned for a value that was too
// big.
u8 gda3_05DateAsciiToBitField(const t_gda_DateAscii* pp_Ascii, t_gda_DateBitField* pp_Date) {
  if (pp_Ascii == nullptr || pp_Date == nullptr) {
    gdp1_00SysError(1, GDA_ERR_ASCII_NULL);
    return 0;
  }
  u8 v_Result = 1;
  // Each field: its value, or all ones with result 0 when too big for it.
  auto field = [&v_Result](const char* pp_Text, std::size_t vp_Size, u32 vp_Limit) -> u32 {
    const u32 v_Value = gda_ParseDecimal(pp_Text, vp_Size);
    // The limit is one more than the field can hold and must match its width. Month 20 is stored
    // as 15, the all-ones pattern, where masking would have made it 4.
    if (v_Value >= vp_Limit) {
      v_Result = 0;
      return vp_Limit - 1;
    }
    return v_Value;
  };
  t_gda_DateBitField s_Date{};
  s_Date.v_YearBitField = field(pp_Ascii->v_YearAscii, sizeof pp_Ascii->v_YearAscii, 4096);
  s_Date.v_MonthBitField = field(pp_Ascii->v_MonthAscii, sizeof pp_Ascii->v_MonthAscii, 16);
  s_Date.v_DayBitField = field(pp_Ascii->v_DayAscii, sizeof pp_Ascii->v_DayAscii, 32);
  s_Date.v_HourBitField = field(pp_Ascii->v_HourAscii, sizeof pp_Ascii->v_HourAscii, 32);
  s_Date.v_MinutesBitField = field(pp_Ascii->v_MinutesAscii, sizeof pp_Ascii->v_MinutesAscii, 64);
  *pp_Date = s_Date;
  return v_Result;
}

void gda3_07DateAsciiToNumber(const t_gda_DateAscii* pp_Ascii, t_gda_DateNumber* pp_Number) {
  if (pp_Ascii == nullptr || pp_Number == nullptr) {
    gdp1_00SysError(1, GDA_ERR_ASCII_NULL);
    return;
  }
  // Caps instead of letting the cast wrap. A wrapped 260 would become 4 and pass the later
  // validity test as a real month or day.
  auto narrow = [](u32 vp_Value, u32 vp_Max) { return vp_Value > vp_Max ? vp_Max : vp_Value; };
  pp_Number->v_YearNumber =
      static_cast<u16>(narrow(gda_ParseDecimal(pp_Ascii->v_YearAscii, sizeof pp_Ascii->v_YearAscii), 0xFFFF));
  pp_Number->v_MonthNumber =
      static_cast<u8>(narrow(gda_ParseDecimal(pp_Ascii->v_MonthAscii, sizeof pp_Ascii->v_MonthAscii), 0xFF));
  pp_Number->v_DayNumber =
      static_cast<u8>(narrow(gda_ParseDecimal(pp_Ascii->v_DayAscii, sizeof pp_Ascii->v_DayAscii), 0xFF));
  pp_Number->v_HourNumber =
      static_cast<u8>(narrow(gda_ParseDecimal(pp_Ascii->v_HourAscii, sizeof pp_Ascii->v_HourAscii), 0xFF));
  pp_Number->v_MinutesNumber =
      static_cast<u8>(narrow(gda_ParseDecimal(pp_Ascii->v_MinutesAscii, sizeof pp_Ascii->v_MinutesAscii), 0xFF));
}

// Returns 1 for a date that exists in the calendar with a time from 00:00 to 23:59. The month is
// tested first because the day limit depends on it.
u8 gda3_08DateBitFieldValidity(t_gda_DateBitField sp_Date) {
  const st_gda_Fields s_F = gda_Unpack(sp_Date);
  if (!gda_MonthInTable(s_F.v_Month)) {
    return 0;
  }
  if (s_F.v_Day < 1 || s_F.v_Day > gda_MonthLength(s_F.v_Year, s_F.v_Month)) {
    return 0;
  }
  return (s_F.v_Hour <= 23 && s_F.v_Minutes <= 59) ? 1 : 0;
}

u8 gda3_09DateNumberValidity(const t_gda_DateNumber* pp_Number) {
  if (pp_Number == nullptr) {
    gdp1_00SysError(1, GDA_ERR_NUMBER_NULL);
    return 0;
  }
  // These tests must run on the full numbers, before packing. Month 17 would be masked to 1 and
  // then be accepted. Zero months and days, and days too high for a short month, are left to the
  // bit field check.
  if (pp_Number->v_MonthNumber > 12 || pp_Number->v_DayNumber > 31 || pp_Number->v_HourNumber > 23 ||
      pp_Number->v_MinutesNumber > 59 || pp_Number->v_YearNumber > GDA_MAX_YEAR) {
    return 0;
  }
  return gda3_08DateBitFieldValidity(gda3_03DateNumberToBitField(pp_Number));
}

u8 gda3_10DateAsciiValidity(const t_gda_DateAscii* pp_Ascii) {
  t_gda_DateNumber s_Number;
  if (pp_Ascii == nullptr) {
    gdp1_00SysError(1, GDA_ERR_ASCII_NULL);
    return 0;
  }
  // Out-of-range text arrives here as a capped number and is refused by the check on the next
  // step; the text itself is not judged for stray characters after the digits.
  gda3_07DateAsciiToNumber(pp_Ascii, &s_Number);
  return gda3_09DateNumberValidity(&s_Number);
}

// Returns 0 for Monday to 6 for Sunday. An unsupported year is reported and also returns 0, while
// a bad month returns GDA_NO_WEEKDAY without a report, so callers have to tell these cases apart.
u8 gda3_11DateToDayNumberInWeek(t_gda_DateBitField sp_Date) {
  const st_gda_Fields s_F = gda_Unpack(sp_Date);
  if (s_F.v_Year < 1900 || s_F.v_Year > 2099) {
    gdp1_00SysError(1, GDA_ERR_WEEKDAY_YEAR);
    return 0;
  }
  if (!gda_MonthInTable(s_F.v_Month)) {
    return GDA_NO_WEEKDAY;
  }
  // Table-driven weekday (0 Monday); exact from 1 March 1900 to 31 December 2099.
  u8 v_A = static_cast<u8>(((s_F.v_Year + 148) >> 2) + s_F.v_Year + 150);
  v_A = v_A % 7;
  // In a leap year, January and February come before the extra day that the year term already
  // counts, so one day is taken off.
  if (s_F.v_Year % 4 == 0 && s_F.v_Month <= 2) {
    v_A = static_cast<u8>(v_A - 1);
  }
  // The 6 stands for minus one modulo 7 and also absorbs a v_A that wrapped from 0 to 255 above.
  // For 1 January 2007 this gives 1 + 2 + 6 = 9, then 2, and finally (1 + 2 + 4) % 7 = 0, a
  // Monday.
  u8 v_B = static_cast<u8>(a_gda_MonthIndex[s_F.v_Month] + v_A + 6);
  v_B = v_B % 7;
  const u8 v_Result = static_cast<u8>(s_F.v_Day + v_B + 4);
  return v_Result % 7;
}

// Returns 1 for 1 January, and 0 as the failure value for a year below 99 or a month outside the
// table. The day is added as it stands, without a check against the month.
u16 gda3_12DateToDayNumberInYear(t_gda_DateBitField sp_Date) {
  const st_gda_Fields s_F = gda_Unpack(sp_Date);
  if (s_F.v_Year < 99) {
    gdp1_00SysError(1, GDA_ERR_DAY_IN_YEAR_YEAR);
    return 0;
  }
  if (!gda_MonthInTable(s_F.v_Month)) {
    return 0;
  }
  int v_Days = s_F.v_Day;
  for (int m = 1; m < s_F.v_Month; ++m) {
    v_Days += a_gda_MonthDayNumber[m];
  }
  // The table counts February as 28 days, so the leap day is added from March onwards.
  if (s_F.v_Month > GDA_FEBRUARY && gda_IsLeapYear(static_cast<u16>(s_F.v_Year))) {
    ++v_Days;
  }
  return static_cast<u16>(v_Days);
}

// Numbers weeks that start on vp_FirstDay (0 Monday to 6 Sunday). With a nonzero vp_Flag, the
// partial week at the start of the year is week 1; with 0, week 1 is the first full week. The
// return value 0 means that no number could be found.
u8 gda3_13DateToWeekNumber(t_gda_DateBitField sp_Date, u8 vp_Flag, u8 vp_FirstDay) {
  if (vp_FirstDay > 6) {
    gdp1_00SysError(1, GDA_ERR_WEEK_NUMBER_ARG);
    return 0;
  }
  const int v_N = gda3_12DateToDayNumberInYear(sp_Date);
  const int v_W = gda3_11DateToDayNumberInWeek(sp_Date);
  if (v_N == 0 || v_W == GDA_NO_WEEKDAY) {
    return 0;
  }
  // The weekday of 1 January decides how many days come before the first vp_FirstDay of the year.
  t_gda_DateBitField s_First = sp_Date;
  s_First.v_MonthBitField = 1;
  s_First.v_DayBitField = 1;
  const int v_W1 = gda3_11DateToDayNumberInWeek(s_First);
  const int v_F = vp_FirstDay;
  int v_Offset = 0;
  int v_Base = 1;
  if (v_W1 < v_F) {
    v_Offset = v_F - v_W1;
    v_Base = vp_Flag ? 2 : 1;
  } else if (v_W1 > v_F) {
    // Days before the first full week. In 2008, 1 January is a Tuesday (1), so with Monday weeks
    // the offset is 7 - 1 + 0 = 6 and the first full week starts on 7 January.
    v_Offset = 7 - v_W1 + v_F;
    v_Base = vp_Flag ? 2 : 1;
  }
  if (v_N <= v_Offset) {
    if (vp_Flag) {
      return 1;
    }
    // The date lies before the year's first full week: it belongs to the
    // last week of the previous year.
    t_gda_DateBitField s_LastOfPrevious = sp_Date;
    s_LastOfPrevious.v_YearBitField = sp_Date.v_YearBitField - 1;
    s_LastOfPrevious.v_MonthBitField = 12;
    s_LastOfPrevious.v_DayBitField = 31;
    // Recurses just one level for a real date: 31 December is day 365 or 366, far beyond an offset
    // of at most 6.
    return gda3_13DateToWeekNumber(s_LastOfPrevious, 0, vp_FirstDay);
  }
  // Day 7 of a full week already divides to the next number, which is why the last weekday is
  // stepped back below. In 2007 with Monday weeks, day 7 gives 7 / 7 + 1 = 2, and being a Sunday
  // it returns to week 1.
  int v_Week = (v_N - v_Offset) / 7 + v_Base;
  const int v_LastDayOfWeek = (v_F == 0) ? 6 : v_F - 1;
  if (v_W == v_LastDayOfWeek) {
    --v_Week;
  }
  return static_cast<u8>(v_Week);
}

// Moves each field to the nearest value that exists. The month must be settled before the day: a
// month outside the table has length 0, and the day loop would then have no end above zero. For
// example, 31 April becomes 30 April.
void gda3_31CorrectNoValidDateTime(t_gda_DateBitField* pp_Date) {
  if (pp_Date == nullptr) {
    gdp1_00SysError(1, GDA_ERR_CORRECT_NULL);
    return;
  }
  st_gda_Fields s_F = gda_Unpack(*pp_Date);
  if (s_F.v_Minutes > 59) {
    s_F.v_Minutes = 59;
  }
  if (s_F.v_Hour > 23) {
    s_F.v_Hour = 23;
  }
  if (s_F.v_Day == 0) {
    s_F.v_Day = 1;
  }
  if (s_F.v_Month == 0) {
    s_F.v_Month = 1;
  }
  if (s_F.v_Month > 12) {
    s_F.v_Month = 12;
  }
  while (s_F.v_Day > gda_MonthLength(s_F.v_Year, s_F.v_Month)) {
    --s_F.v_Day;
  }
  *pp_Date = gda_Pack(s_F);
}

// Adds a period field by field, from minutes up to years, with at most one carry from each field
// to the next. The limits on the period's minutes, hours and months make one carry enough there.
// On a rejected argument the date stays unchanged.
void gda3_14DateAddPeriod(t_gda_DateBitField sp_Period, t_gda_DateBitField* pp_Date) {
  if (pp_Date == nullptr || sp_Period.v_MinutesBitField > 59 || sp_Period.v_HourBitField > 23 ||
      sp_Period.v_MonthBitField > 11) {
    gdp1_00SysError(1, GDA_ERR_ADD_PERIOD);
    return;
  }
  st_gda_Fields s_F = gda_Unpack(*pp_Date);
  const st_gda_Fields s_P = gda_Unpack(sp_Period);
  s_F.v_Minutes += s_P.v_Minutes;
  int v_Carry = 0;
  if (s_F.v_Minutes >= 60) {
    s_F.v_Minutes -= 60;
    v_Carry = 1;
  }
  s_F.v_Hour += s_P.v_Hour + v_Carry;
  v_Carry = 0;
  if (s_F.v_Hour >= 24) {
    s_F.v_Hour -= 24;
    v_Carry = 1;
  }
  s_F.v_Day += s_P.v_Day + v_Carry;
  v_Carry = 0;
  // The length is that of the starting month, before the period's months are added, so days are
  // carried first and months moved afterwards.
  const int v_Length = gda_ArithMonthLength(s_F.v_Year, s_F.v_Month);
  if (s_F.v_Day > v_Length) {
    s_F.v_Day -= v_Length;
    v_Carry = 1;
  }
  s_F.v_Month += s_P.v_Month + v_Carry;
  v_Carry = 0;
  if (s_F.v_Month > 12) {
    s_F.v_Month -= 12;
    v_Carry = 1;
  }
  s_F.v_Year = gda_ClampYear(s_F.v_Year + s_P.v_Year + v_Carry);
  // Fields that outgrew their bit width are held at the largest value the
  // correction then brings into range.
  if (s_F.v_Day > 31) {
    s_F.v_Day = 31;
  }
  if (s_F.v_Month > 15) {
    s_F.v_Month = 15;
  }
  t_gda_DateBitField s_Result = gda_Pack(s_F);
  // Adding months can land on a day that the new month lacks: 31 January 2007 plus one month gives
  // 31 February, which the correction cuts to 28 February.
  if (gda3_08DateBitFieldValidity(s_Result) == 0) {
    gda3_31CorrectNoValidDateTime(&s_Result);
  }
  *pp_Date = s_Result;
}

// Takes off at most 11 months, so a single borrow of 12 reaches month 1 or later, even from a
// stored month of 0. The day is kept where it exists: 31 March 2007 less one month becomes 28
// February.
void gda3_15DateSubMonth(u8 vp_Months, t_gda_DateBitField* pp_Date) {
  if (pp_Date == nullptr || vp_Months > 11) {
    gdp1_00SysError(1, GDA_ERR_SUB_MONTH);
    return;
  }
  st_gda_Fields s_F = gda_Unpack(*pp_Date);
  s_F.v_Month -= vp_Months;
  if (s_F.v_Month < 1) {
    s_F.v_Month += 12;
    s_F.v_Year = gda_ClampYear(s_F.v_Year - 1);
  }
  t_gda_DateBitField s_Result = gda_Pack(s_F);
  if (gda3_08DateBitFieldValidity(s_Result) == 0) {
    gda3_31CorrectNoValidDateTime(&s_Result);
  }
  *pp_Date = s_Result;
}

void gda3_16DateSubDay(u8 vp_Days, t_gda_DateBitField* pp_Date) {
  if (pp_Date == nullptr || vp_Days > 30) {
    gdp1_00SysError(1, GDA_ERR_SUB_DAY);
    return;
  }
  st_gda_Fields s_F = gda_Unpack(*pp_Date);
  // For 1 March 2007 less 30 days this is -29. Adding February's 28 gives -1, and January's 31
  // then gives 30, so the result is 30 January.
  s_F.v_Day -= vp_Days;
  // Borrow whole months until the day is in range again: one borrow is not
  // always enough (1 March less 30 days passes through a short February).
  while (s_F.v_Day < 1) {
    --s_F.v_Month;
    if (s_F.v_Month < 1) {
      s_F.v_Month = 12;
      s_F.v_Year = gda_ClampYear(s_F.v_Year - 1);
    }
    s_F.v_Day += gda_ArithMonthLength(s_F.v_Year, s_F.v_Month);
  }
  if (s_F.v_Day > 31) {
    s_F.v_Day = 31;
  }
  *pp_Date = gda_Pack(s_F);
}

// Borrows one day through gda3_16DateSubDay when the hour drops below zero: 00:30 on 1 January
// 2007 less one hour is 23:30 on 31 December 2006.
void gda3_17DateSubHour(u8 vp_Hours, t_gda_DateBitField* pp_Date) {
  if (pp_Date == nullptr || vp_Hours > 23) {
    gdp1_00SysError(1, GDA_ERR_SUB_HOUR);
    return;
  }
  st_gda_Fields s_F = gda_Unpack(*pp_Date);
  s_F.v_Hour -= vp_Hours;
  if (s_F.v_Hour < 0) {
    // The hour must be positive again before packing, because the bit field cannot hold a negative
    // value.
    s_F.v_Hour += 24;
    t_gda_DateBitField s_Result = gda_Pack(s_F);
    gda3_16DateSubDay(1, &s_Result);
    *pp_Date = s_Result;
    return;
  }
  *pp_Date = gda_Pack(s_F);
}

// Top of the borrowing chain: minutes borrow an hour from gda3_17DateSubHour, which in turn may
// borrow a day, month and year. Below 60 minutes, one hour is enough.
void gda3_18DateSubMinute(u8 vp_Minutes, t_gda_DateBitField* pp_Date) {
  if (pp_Date == nullptr || vp_Minutes > 59) {
    gdp1_00SysError(1, GDA_ERR_SUB_MINUTE);
    return;
  }
  st_gda_Fields s_F = gda_Unpack(*pp_Date);
  s_F.v_Minutes -= vp_Minutes;
  if (s_F.v_Minutes < 0) {
    s_F.v_Minutes += 60;
    t_gda_DateBitField s_Result = gda_Pack(s_F);
    gda3_17DateSubHour(1, &s_Result);
    *pp_Date = s_Result;
    return;
  }
  *pp_Date = gda_Pack(s_F);
}

// Takes the year from gdp1_03InitCurrentYear and sets the rest to 1 January, 00:00; no clock is
// read here.
t_gda_DateBitField gda3_19DefaultCurrentDateTime() { return gda_MakeDate(gdp1_03InitCurrentYear(), 1, 1, 0, 0); }

// Returns 0 for a month outside 1-12, so callers must not divide by it or loop on it unchecked.
u8 gda3_22NbDaysInMonth(t_gda_DateBitField sp_Date) {
  return static_cast<u8>(gda_MonthLength(sp_Date.v_YearBitField, sp_Date.v_MonthBitField));
}

// Counts calendar days from begin to end and ignores the times. Two times on one day give 0, and
// an end before the begin is reported and gives 0.
u16 gda3_23NbDaysBetweenDates(t_gda_DateBitField sp_Begin, t_gda_DateBitField sp_End) {
  if (gda3_00DateComparison(sp_Begin, sp_End) == GDA_LATER) {
    gdp1_00SysError(1, GDA_ERR_DAYS_BETWEEN);
    return 0;
  }
  st_gda_Fields s_B = gda_Unpack(sp_Begin);
  st_gda_Fields s_E = gda_Unpack(sp_End);
  if (!gda_MonthInTable(s_B.v_Month)) {
    s_B.v_Month = 1;
  }
  if (!gda_MonthInTable(s_E.v_Month)) {
    s_E.v_Month = 1;
  }
  long v_Days;
  if (s_B.v_Year == s_E.v_Year && s_B.v_Month == s_E.v_Month) {
    v_Days = s_E.v_Day - s_B.v_Day;
  } else {
    // Rest of the first month plus the days into the last one; the loop adds the whole months
    // between. From 30 January to 2 March 2007 this is 31 - 30 + 2 = 3, plus 28 for February, so
    // 31.
    v_Days = gda_MonthLength(s_B.v_Year, s_B.v_Month) - s_B.v_Day + s_E.v_Day;
    int v_Year = s_B.v_Year;
    int v_Month = s_B.v_Month + 1;
    if (v_Month > 12) {
      v_Month = 1;
      ++v_Year;
    }
    while (v_Year < s_E.v_Year || (v_Year == s_E.v_Year && v_Month < s_E.v_Month)) {
      v_Days += gda_MonthLength(v_Year, v_Month);
      if (++v_Month > 12) {
        v_Month = 1;
        ++v_Year;
      }
    }
  }
  // The count is a u16: spans beyond 179 years are held at its maximum.
  if (v_Days < 0) {
    // A replaced month can make the count negative although the order test passed: day 20 of month
    // 0 to 5 January gives 5 - 20 = -15.
    return 0;
  }
  return v_Days > 0xFFFF ? 0xFFFF : static_cast<u16>(v_Days);
}

// Returns the time between two valid dates as a period in the date type, counting a year as 365
// days and a month as 30. Such a period is not a calendar date. Begin must not be later than end;
// otherwise an all-zero period is returned.
t_gda_DateBitField gda3_30DeltaDateTime(t_gda_DateBitField sp_Begin, t_gda_DateBitField sp_End) {
  if (gda_DateToU32(sp_Begin) > gda_DateToU32(sp_End) || gda3_08DateBitFieldValidity(sp_Begin) == 0 ||
      gda3_08DateBitFieldValidity(sp_End) == 0) {
    gdp1_00SysError(1, GDA_ERR_DELTA_DATE_TIME);
    return t_gda_DateBitField{};
  }
  t_gda_DateBitField s_Copy = sp_End;
  // Taking the begin's time off the end leaves the hours and minutes of the period in the copy.
  // From 1 January 10:30 to 3 January 09:15, the copy becomes 2 January 22:45, so the period is 1
  // day, 22 hours and 45 minutes.
  gda3_18DateSubMinute(static_cast<u8>(sp_Begin.v_MinutesBitField), &s_Copy);
  gda3_17DateSubHour(static_cast<u8>(sp_Begin.v_HourBitField), &s_Copy);
  u32 v_Days = 0;
  if (gda3_00DateComparison(sp_Begin, s_Copy) == GDA_EARLIER) {
    v_Days = gda3_23NbDaysBetweenDates(sp_Begin, s_Copy);
  }
  t_gda_DateBitField s_Period{};
  // 400 days split into 1 year, 1 month and 5 days. A remainder of 360 days or more gives month
  // 12, which gda3_14DateAddPeriod does not accept as a period.
  s_Period.v_YearBitField = (v_Days / 365) & 0xFFF;
  s_Period.v_MonthBitField = ((v_Days % 365) / 30) & 0xF;
  s_Period.v_DayBitField = ((v_Days % 365) % 30) & 0x1F;
  s_Period.v_HourBitField = s_Copy.v_HourBitField;
  s_Period.v_MinutesBitField = s_Copy.v_MinutesBitField;
  return s_Period;
}

t_gda_DateBitField gda3_24CalculateEndDateTime(t_gda_DateBitField sp_Begin, t_gda_DateBitField sp_End,
                                               t_gda_DateBitField sp_NewStart) {
  // With any invalid date, or a begin after the end, the new start is returned unchanged.
  if (gda3_08DateBitFieldValidity(sp_Begin) == 0 || gda3_08DateBitFieldValidity(sp_End) == 0 ||
      gda3_08DateBitFieldValidity(sp_NewStart) == 0 || gda_DateToU32(sp_Begin) > gda_DateToU32(sp_End)) {
    gdp1_00SysError(1, GDA_ERR_END_DATE_TIME);
    return sp_NewStart;
  }
  const t_gda_DateBitField s_Delta = gda3_30DeltaDateTime(sp_Begin, sp_End);
  // Turns the period back into days with the same 365 and 30 that split it, so the number is
  // recovered exactly: 365 + 30 + 5 = 400.
  u32 v_Days = 365u * s_Delta.v_YearBitField + 30u * s_Delta.v_MonthBitField + s_Delta.v_DayBitField;
  t_gda_DateBitField s_Result = sp_NewStart;
  gda3_14DateAddPeriod(
      gda_MakeDate(0, 0, 0, static_cast<u8>(s_Delta.v_HourBitField), static_cast<u8>(s_Delta.v_MinutesBitField)),
      &s_Result);
  // The days go in by portions because the 5-bit day field of a period holds at most 31; the
  // remainder of 0 to 29 follows after the loop.
  while (v_Days >= 30) {
    gda3_14DateAddPeriod(gda_MakeDate(0, 0, 30, 0, 0), &s_Result);
    v_Days -= 30;
  }
  gda3_14DateAddPeriod(gda_MakeDate(0, 0, static_cast<u8>(v_Days), 0, 0), &s_Result);
  return s_Result;
}

// A zone is what local time is ahead of UTC, so taking it off leads from local time to UTC. For a
// negative zone the minus sign turns this into an addition. Invalid arguments are reported and the
// date comes back unchanged.
t_gda_DateBitField gda3_28SubTimeZoneToDateTime(t_gda_TimeZone sp_Zone, t_gda_DateBitField sp_Date) {
  if (!gda_ZoneIsValid(sp_Zone) || gda3_08DateBitFieldValidity(sp_Date) == 0) {
    gdp1_00SysError(1, GDA_ERR_SUB_TIME_ZONE);
    return sp_Date;
  }
  return gda_ShiftMinutes(sp_Date, -gda_ZoneMinutes(sp_Zone));
}

t_gda_DateBitField gda3_25LocalDateTimeToUTCDateTime(t_gda_TimeZone sp_Zone, t_gda_DateBitField sp_Date) {
  return gda3_28SubTimeZoneToDateTime(sp_Zone, sp_Date);
}

t_gda_DateBitField gda3_27AddTimeZoneToDateTime(t_gda_TimeZone sp_Zone, t_gda_DateBitField sp_Date) {
  // An invalid zone or date counts as a zone of 0.
  if (!gda_ZoneIsValid(sp_Zone) || gda3_08DateBitFieldValidity(sp_Date) == 0) {
    // Unlike the subtraction, this path reports nothing to the error handler.
    return sp_Date;
  }
  return gda_ShiftMinutes(sp_Date, gda_ZoneMinutes(sp_Zone));
}

t_gda_DateBitField gda3_26UTCDateTimeToLocalDateTime(t_gda_TimeZone sp_Zone, t_gda_DateBitField sp_Date) {
  return gda3_27AddTimeZoneToDateTime(sp_Zone, sp_Date);
}

t_gda_TimeZone gda3_29DeltaTimeZone(t_gda_TimeZone sp_First, t_gda_TimeZone sp_Second) {
  t_gda_TimeZone s_Result{};
  if (!gda_ZoneIsValid(sp_First) || !gda_ZoneIsValid(sp_Second)) {
    return s_Result;
  }
  // The sign is stored apart from the value, so both zones become signed quarter hours first. From
  // +01:00 (4) to -05:00 (-20) the difference is -24, stored as sign 1 and value 24, six hours.
  // The result is not checked against the zone limits.
  const int v_First = sp_First.v_Sign ? -sp_First.v_Value : sp_First.v_Value;
  const int v_Second = sp_Second.v_Sign ? -sp_Second.v_Value : sp_Second.v_Value;
  const int v_Delta = v_Second - v_First;
  s_Result.v_Sign = v_Delta < 0 ? 1 : 0;
  s_Result.v_Value = static_cast<u8>((v_Delta < 0 ? -v_Delta : v_Delta) & 0x7F);
  return s_Result;
}

u8 gda3_32DateBitFieldToIso8601(t_gda_DateBitField sp_Date, u8 vp_LocalFlag, char* pp_Text, u8* pp_Length) {
  if (pp_Text == nullptr || pp_Length == nullptr) {
    gdp1_00SysError(1, GDA_ERR_TO_ISO8601_NULL);
    return GDA_ISO_NULL_ARGUMENT;
  }
  // Writes the basic form with seconds fixed at 00, such as 20070305T093000Z. The buffer must hold
  // GDA_ISO8601_DATE_TIME_SIZE bytes. The length leaves out the NUL: 16 with the Z, 15 for local
  // time.
  const int v_Length =
      std::snprintf(pp_Text, GDA_ISO8601_DATE_TIME_SIZE, "%04d%02d%02dT%02d%02d00%s",
                    static_cast<int>(sp_Date.v_YearBitField), static_cast<int>(sp_Date.v_MonthBitField),
                    static_cast<int>(sp_Date.v_DayBitField), static_cast<int>(sp_Date.v_HourBitField),
                    static_cast<int>(sp_Date.v_MinutesBitField), vp_LocalFlag == 0 ? "Z" : "");
  *pp_Length = static_cast<u8>(v_Length);
  // The text is written in either case; the result tells whether the date in it exists.
  return gda3_08DateBitFieldValidity(sp_Date) ? GDA_ISO_OK : GDA_ISO_OUT_OF_RANGE;
}

// Reads a date with an optional time from vp_Length characters, without relying on a NUL. Parts
// missing at the front are taken from pp_Reference, so a day alone is enough. Null arguments are
// returned as a code and not reported to the error handler.
u8 gda3_33Iso8601ToDateBitField(const char* pp_Text, u8 vp_Length, const t_gda_DateBitField* pp_Reference,
                                t_gda_DateBitField* pp_Result, u8* pp_LocalFlag) {
  if (pp_Text == nullptr || pp_Result == nullptr || pp_LocalFlag == nullptr) {
    return GDA_ISO_NULL_ARGUMENT;
  }
  if (vp_Length > GDA_ISO8601_MAX_READ_LENGTH || vp_Length == 0) {
    return GDA_ISO_BAD_FORMAT;
  }
  int v_Length = vp_Length;
  *pp_LocalFlag = 1;
  // A trailing Z marks UTC and is cut off so that the length cases below see digits and
  // separators. The flag is set before the format is checked, so it changes even when the text is
  // then refused.
  if (pp_Text[v_Length - 1] == 'Z') {
    *pp_LocalFlag = 0;
    --v_Length;
  }
  int v_TPos = -1;
  for (int i = 0; i < v_Length; ++i) {
    if (pp_Text[i] == 'T') {
      v_TPos = i;
      break;
    }
  }
  // Without a 'T' the text is a date alone, at midnight.
  const int v_DateLength = v_TPos < 0 ? v_Length : v_TPos;
  const char* p_Time = v_TPos < 0 ? nullptr : pp_Text + v_TPos + 1;
  const int v_TimeLength = v_TPos < 0 ? 0 : v_Length - v_TPos - 1;
  // One separator in either part selects the extended form for both. So 20070305T09:30 is refused,
  // since its date lacks the dashes, while 05T09:30 passes because a lone day looks the same in
  // both forms.
  const bool v_Extended =
      (v_DateLength >= 3 && pp_Text[v_DateLength - 3] == '-') || (v_TimeLength >= 3 && p_Time[2] == ':');

  int v_Year = -1;
  // The value -1 marks a month that the text did not give, which keeps it distinct from a written
  // 00.
  int v_Month = -1;
  int v_Day = 0;
  int v_YearDigits = 0;
  const char* p = pp_Text;
  bool v_Ok = true;
  if (!v_Extended) {
    // In both forms the total length alone decides which parts are present: day, month and day, or
    // a 2- or 4-digit year before them.
    switch (v_DateLength) {
      case 2:
        v_Ok = gda_ReadDigits(p, 2, &v_Day);
        break;
      case 4:
        v_Ok = gda_ReadDigits(p, 2, &v_Month) && gda_ReadDigits(p + 2, 2, &v_Day);
        break;
      case 6:
        v_YearDigits = 2;
        v_Ok = gda_ReadDigits(p, 2, &v_Year) && gda_ReadDigits(p + 2, 2, &v_Month) && gda_ReadDigits(p + 4, 2, &v_Day);
        break;
      case 8:
        v_YearDigits = 4;
        v_Ok = gda_ReadDigits(p, 4, &v_Year) && gda_ReadDigits(p + 4, 2, &v_Month) && gda_ReadDigits(p + 6, 2, &v_Day);
        break;
      default:
        v_Ok = false;
        break;
    }
  } else {
    switch (v_DateLength) {
      case 2:
        v_Ok = gda_ReadDigits(p, 2, &v_Day);
        break;
      case 5:
        v_Ok = gda_ReadDigits(p, 2, &v_Month) && p[2] == '-' && gda_ReadDigits(p + 3, 2, &v_Day);
        break;
      case 8:
        v_YearDigits = 2;
        v_Ok = gda_ReadDigits(p, 2, &v_Year) && p[2] == '-' && gda_ReadDigits(p + 3, 2, &v_Month) && p[5] == '-' &&
               gda_ReadDigits(p + 6, 2, &v_Day);
        break;
      case 10:
        v_YearDigits = 4;
        v_Ok = gda_ReadDigits(p, 4, &v_Year) && p[4] == '-' && gda_ReadDigits(p + 5, 2, &v_Month) && p[7] == '-' &&
               gda_ReadDigits(p + 8, 2, &v_Day);
        break;
      default:
        v_Ok = false;
        break;
    }
  }
  int v_Hour = 0;
  int v_Minutes = 0;
  int v_Seconds = 0;
  // A T with nothing after it gives a non-null pointer and length 0, which no case accepts, so the
  // text is refused.
  if (v_Ok && p_Time != nullptr) {
    if (!v_Extended) {
      switch (v_TimeLength) {
        case 2:
          v_Ok = gda_ReadDigits(p_Time, 2, &v_Hour);
          break;
        case 4:
          v_Ok = gda_ReadDigits(p_Time, 2, &v_Hour) && gda_ReadDigits(p_Time + 2, 2, &v_Minutes);
          break;
        case 6:
          v_Ok = gda_ReadDigits(p_Time, 2, &v_Hour) && gda_ReadDigits(p_Time + 2, 2, &v_Minutes) &&
                 gda_ReadDigits(p_Time + 4, 2, &v_Seconds);
          break;
        default:
          v_Ok = false;
          break;
      }
    } else {
      switch (v_TimeLength) {
        case 2:
          v_Ok = gda_ReadDigits(p_Time, 2, &v_Hour);
          break;
        case 5:
          v_Ok = gda_ReadDigits(p_Time, 2, &v_Hour) && p_Time[2] == ':' && gda_ReadDigits(p_Time + 3, 2, &v_Minutes);
          break;
        case 8:
          v_Ok = gda_ReadDigits(p_Time, 2, &v_Hour) && p_Time[2] == ':' && gda_ReadDigits(p_Time + 3, 2, &v_Minutes) &&
                 p_Time[5] == ':' && gda_ReadDigits(p_Time + 6, 2, &v_Seconds);
          break;
        default:
          v_Ok = false;
          break;
      }
    }
  }
  if (!v_Ok) {
    return GDA_ISO_BAD_FORMAT;
  }
  u8 v_Result = GDA_ISO_OK;
  if (v_YearDigits != 4) {
    // The parts that were read are still delivered, with 0 for an unknown month or year, and the
    // return code tells the caller that the date is incomplete.
    if (pp_Reference == nullptr) {
      v_Result = GDA_ISO_NO_REFERENCE;
      v_Year = v_YearDigits == 2 ? v_Year : 0;
      if (v_Month < 0) {
        v_Month = 0;
      }
    } else {
      const int v_RefYear = pp_Reference->v_YearBitField;
      if (v_YearDigits == 2) {
        // A 2-digit year is placed in the century of the reference: with 2007, the text 99 gives
        // 2007 - 7 + 99 = 2099. It is not moved to a nearer century.
        v_Year = v_RefYear - v_RefYear % 100 + v_Year;
      } else {
        v_Year = v_RefYear;
      }
      if (v_Month < 0) {
        v_Month = pp_Reference->v_MonthBitField;
      }
    }
  }
  // Judged before packing, because masking could turn a bad number into a good one: hour 33 would
  // become 1. Second 60 is let through, as ISO 8601 allows for a leap second; seconds are not
  // stored.
  const bool v_InRange = v_Year <= GDA_MAX_YEAR && v_Month <= 15 && v_Hour <= 23 && v_Minutes <= 59 && v_Seconds <= 60;
  *pp_Result = gda_MakeDate(static_cast<u16>(v_InRange ? v_Year : 0), static_cast<u8>(v_Month), static_cast<u8>(v_Day),
                            static_cast<u8>(v_Hour), static_cast<u8>(v_Minutes));
  // A missing reference takes precedence over a range error.
  if (v_Result != GDA_ISO_OK) {
    return v_Result;
  }
  if (!v_InRange || gda3_08DateBitFieldValidity(*pp_Result) == 0) {
    return GDA_ISO_OUT_OF_RANGE;
  }
  return GDA_ISO_OK;
}

u8 gda3_34TimeZoneToIso8601(t_gda_TimeZone sp_Zone, char* pp_Text, u8* pp_Length) {
  if (pp_Text == nullptr || pp_Length == nullptr) {
    gdp1_00SysError(1, GDA_ERR_ZONE_TO_ISO8601_NULL);
    return GDA_ISO_NULL_ARGUMENT;
  }
  // Writes sign, hours and minutes without a colon: value 22 gives +0530, as 22 >> 2 is 5 and (22
  // & 3) * 15 is 30. An out-of-range zone is written too and marked by the result.
  const int v_Length = std::snprintf(pp_Text, GDA_ISO8601_ZONE_SIZE, "%c%02d%02d", sp_Zone.v_Sign ? '-' : '+',
                                     sp_Zone.v_Value >> 2, (sp_Zone.v_Value & 3) * 15);
  *pp_Length = static_cast<u8>(v_Length);
  return gda_ZoneIsValid(sp_Zone) ? GDA_ISO_OK : GDA_ISO_OUT_OF_RANGE;
}

u8 gda3_35Iso8601ToTimeZone(const char* pp_Text, u8 vp_Length, t_gda_TimeZone* pp_Zone) {
  if (pp_Text == nullptr || pp_Zone == nullptr) {
    gdp1_00SysError(1, GDA_ERR_ISO8601_TO_ZONE_NULL);
    return GDA_ISO_NULL_ARGUMENT;
  }
  *pp_Zone = t_gda_TimeZone{};
  int v_Hours = 0;
  int v_Minutes = 0;
  // The accepted lengths stand for +hh, +hhmm and +hh:mm. The length is tested before the text is
  // touched, so an empty text is refused unread, and the zone then stays at the zero set above.
  bool v_Ok = vp_Length == 3 || vp_Length == 5 || vp_Length == 6;
  v_Ok = v_Ok && (pp_Text[0] == '+' || pp_Text[0] == '-') && gda_ReadDigits(pp_Text + 1, 2, &v_Hours);
  if (v_Ok && vp_Length == 5) {
    v_Ok = gda_ReadDigits(pp_Text + 3, 2, &v_Minutes);
  } else if (v_Ok && vp_Length == 6) {
    v_Ok = pp_Text[3] == ':' && gda_ReadDigits(pp_Text + 4, 2, &v_Minutes);
  }
  if (!v_Ok || v_Minutes > 59) {
    return GDA_ISO_BAD_FORMAT;
  }
  const int v_Total = v_Hours * 60 + v_Minutes;
  // Zones are kept in quarter hours, and odd minutes are cut towards zero: +05:37 is 337 minutes,
  // giving 22 with 7 left over, so it is stored as +05:30 and returned as GDA_ISO_ROUNDED.
  const int v_Value = v_Total / 15;
  u8 v_Result = (v_Total % 15) != 0 ? GDA_ISO_ROUNDED : GDA_ISO_OK;
  t_gda_TimeZone s_Zone{};
  s_Zone.v_Sign = pp_Text[0] == '-' ? 1 : 0;
  // Values beyond seven bits are held at the largest one; they are out of range anyway.
  s_Zone.v_Value = static_cast<u8>(v_Value > 0x7F ? 0x7F : v_Value);
  // Being out of range replaces a rounding result. The unclamped value is tested as well, so the
  // verdict does not hang on the clamped one alone.
  if (!gda_ZoneIsValid(s_Zone) || v_Value > 0x7F) {
    v_Result = GDA_ISO_OUT_OF_RANGE;
  }
  *pp_Zone = s_Zone;
  return v_Result;
}
