// Date, time, string, flag and character-set utilities of the look.
#include "lk1appvar.h"
#include "lk9util.h"

#include <cstdio>
#include <cstring>

#include "hcl.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "hmelif.h"
#include "rtkconf.h"
#include "kre1draw.h"
#include "lk1mcc.h"
#include "lk1text.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk8menu.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "org.h"
#include "lk1chain.h"
#include "dsc0bitmap.h"

// Small helpers shared by the look: they read and set the clock, pack dates and times, format them
// as text, convert numbers and strings, and touch the flags in gs_look. Most clock reads go
// through ReadClock, and a date found empty is replaced by a default that is also sent to the
// clock process. The text builders take a null date or time as "now" and fall back on the two
// settings below when asked for format 2. The remaining functions mostly work on engine globals
// such as MenuId, LcdPattern and the melody sizes.
u8 TimeFormat = 0, DateFormat = 0;

// ---- Date and time ------------------------------------------------------------------------
namespace {
// Sets the clock to the date with the given hour and minute.
void SetClock(const Date_t& d, u8 vp_Hour, u8 vp_Minute) {
  // The request is packed into bit fields, so each value is masked to the width of its field: 12
  // bits of year, 4 of month, 5 of day, 5 of hour and 6 of minute. Seconds stay zero.
  t_clk_TimeDateSetupReq r{};
  r.s_DateTime.v_YearBitField = d.year & 0xFFF;
  r.s_DateTime.v_MonthBitField = d.month & 0xF;
  r.s_DateTime.v_DayBitField = d.day & 0x1F;
  r.s_DateTime.v_HourBitField = vp_Hour & 0x1F;
  r.s_DateTime.v_MinutesBitField = vp_Minute & 0x3F;
  lk4_SendToProcess(PROCESS_CLK_NUMBER, MOBI_CLK_TIME_DATE_SETUP_REQ, reinterpret_cast<const u8*>(&r), sizeof r);
}

// Fills in Saturday 1 January 2000 with its weekday computed, and also sets the clock to it. The
// hour and minute are passed in so that a running time of day survives the change of date.
void DefaultDate(Date_t* pp_Date, u8 vp_Hour, u8 vp_Minute) {
  pp_Date->year = 2000;
  pp_Date->month = 1;
  pp_Date->day = 1;
  pp_Date->weekday = org_GetWhatDay(2000, 1, 1);
  SetClock(*pp_Date, vp_Hour, vp_Minute);
}

t_ClkDateTime ReadClock() {
  t_ClkDateTime c{};
  // A failed read gives all zeros, whatever the driver left in the record. Month 0 is then what
  // RtcGetDate recognises as a clock without a date.
  if (RtcGetTimeAndDate(&c) != HCL_OK) c = t_ClkDateTime{};
  return c;
}
}  // namespace

void RtcGetTime(Time_t* pp_Time) {
  if (pp_Time == nullptr) return;
  const t_ClkDateTime c = ReadClock();
  *pp_Time = Time_t{0, c.v_Minute, c.v_Hour, 0, 0};
}

// Reading the date can have a side effect: when the clock holds no month or day, the default date
// is returned and a set request goes out to the clock process.
void RtcGetDate(Date_t* pp_Date) {
  if (pp_Date == nullptr) return;
  const t_ClkDateTime c = ReadClock();
  if (c.v_Month == 0 || c.v_Date == 0) {
    DefaultDate(pp_Date, c.v_Hour, c.v_Minute);
    return;
  }
  // Two digits: 00-79 this century, 80-99 the last one (so that dates from 2050 on stay right).
  pp_Date->year = static_cast<u16>(c.v_Year >= 80 && c.v_Year <= 99 ? 1900 + c.v_Year : 2000 + c.v_Year);
  pp_Date->month = c.v_Month;
  pp_Date->day = c.v_Date;
  pp_Date->weekday = org_GetWhatDay(pp_Date->year, pp_Date->month, pp_Date->day);
}

// Replaces a date only when its year, month or day is zero; a complete one is left alone and the
// clock is not touched.
void lk_SetDefaultDate(Date_t* pp_Date) {
  if (pp_Date == nullptr || (pp_Date->year != 0 && pp_Date->month != 0 && pp_Date->day != 0)) return;
  const t_ClkDateTime c = ReadClock();
  DefaultDate(pp_Date, c.v_Hour, c.v_Minute);
}

void lk_ChangeDatationToDateTime(const u8* pp_Datation, Date_t* pp_Date, Time_t* pp_Time) {
  if (pp_Datation == nullptr) return;
  // The four bytes are one big-endian word: year in the top 12 bits, then 4 of month, 5 of day, 5
  // of hour, 6 of minute. 7E 85 8B 6D gives 2024, 5, 17 and 13:45.
  const u32 v =
      (u32{pp_Datation[0]} << 24) | (u32{pp_Datation[1]} << 16) | (u32{pp_Datation[2]} << 8) | u32{pp_Datation[3]};
  if (pp_Date != nullptr) {
    pp_Date->year = static_cast<u16>(v >> 20);
    pp_Date->month = static_cast<u8>((v >> 16) & 0xF);
    pp_Date->day = static_cast<u8>((v >> 11) & 0x1F);
    // The stamp carries no weekday, so it is set to 0; a caller that wants to show the day's name
    // has to compute it.
    pp_Date->weekday = 0;
  }
  if (pp_Time != nullptr) *pp_Time = Time_t{0, static_cast<u8>(v & 0x3F), static_cast<u8>((v >> 6) & 0x1F), 0, 0};
}

// Hour sits in bits 0-4, minute in 5-10, year less 1980 in 16-22, month in 23-26 and day in 27-31.
// 17 May 2024 13:45 becomes 0x8AAC05AD. The day is on top, so stamps can't be compared as numbers
// to order them in time.
u32 lk_PackDateTime32Bit(const Date_t* pp_Date, const Time_t* pp_Time) {
  if (pp_Date == nullptr || pp_Time == nullptr) return 0;
  // Zero is the answer for an unusable date. Since years start at 1981, the year field of a valid
  // stamp is at least 1, so a valid stamp is never 0.
  if (pp_Time->hrs >= 24 || pp_Time->mins >= 60 || pp_Date->year < 1981 || pp_Date->year > 2107 ||
      pp_Date->month >= 13 || pp_Date->day >= 32)
    return 0;
  // Seven bits of year (to 2107, as the FAT stamp): the month sits above them.
  return u32{pp_Time->hrs} | (u32{pp_Time->mins} << 5) | (u32(pp_Date->year - 1980) << 16) |
         (u32{pp_Date->month} << 23) | (u32{pp_Date->day} << 27);
}

void lk_UnpackDateTime32Bit(u32 vp_Stamp, Date_t* pp_Date, Time_t* pp_Time) {
  if (pp_Date != nullptr) {
    *pp_Date = Date_t{};
    // Stamp 0 means no date and leaves the record zeroed, instead of turning into the year 1980
    // with month and day 0.
    if (vp_Stamp != 0) {
      pp_Date->year = static_cast<u16>(1980 + ((vp_Stamp >> 16) & 0x7F));
      pp_Date->month = static_cast<u8>((vp_Stamp >> 23) & 0xF);
      pp_Date->day = static_cast<u8>(vp_Stamp >> 27);
      pp_Date->weekday = org_GetWhatDay(pp_Date->year, pp_Date->month, pp_Date->day);
    }
  }
  if (pp_Time != nullptr)
    *pp_Time = Time_t{0, static_cast<u8>((vp_Stamp >> 5) & 0x3F), static_cast<u8>(vp_Stamp & 0x1F), 0, 0};
}

u32 RtcGetDateNTime32Bit() {
  const t_ClkDateTime c = ReadClock();
  const Date_t d{static_cast<u16>(2000 + c.v_Year), c.v_Month, c.v_Date, 0};
  const Time_t t{0, c.v_Minute, c.v_Hour, 0, 0};
  return lk_PackDateTime32Bit(&d, &t);
}

void lk_GetTimeString(char* p_Str, const Time_t* pp_Time, u8 vp_Format, u8 vp_AmPmType) {
  if (p_Str == nullptr) return;
  p_Str[0] = '\0';
  Time_t t{};
  if (pp_Time != nullptr)
    t = *pp_Time;
  else
    RtcGetTime(&t);
  // Format 2 means the user's setting, 0 the 24-hour clock and 1 the 12-hour clock with a mark.
  // Any other value leaves the empty string written above.
  const u8 f = vp_Format == 2 ? TimeFormat : vp_Format;
  if (f == 0) {
    lk_ChangeTimeFormat(&t, 0);
    if (vp_AmPmType == AP_TYPE_HMS)
      std::snprintf(p_Str, LK_TIME_STRING_SIZE, "%02d:%02d:%02d", t.hrs % 100, t.mins % 100, t.seconds % 100);
    else
      std::snprintf(p_Str, LK_TIME_STRING_SIZE, "%02d:%02d", t.hrs % 100, t.mins % 100);
    return;
  }
  // This check must come before the table access below, because the type is used directly as the
  // row of k_Marks.
  if (f != 1 || vp_AmPmType > AP_TYPE_HMS_x) return;
  lk_ChangeTimeFormat(&t, 1);
  static const char* const k_Marks[9][2] = {{"AM", "PM"}, {"A", "P"}, {"am", "pm"}, {"a", "p"}, {"AM", "PM"},
                                            {"AM", "PM"}, {"A", "P"}, {"am", "pm"}, {"a", "p"}};
  const char* mark = k_Marks[vp_AmPmType][t.hrs_AM_PM == 1 ? 1 : 0];
  if (vp_AmPmType <= AP_TYPE_x)
    std::snprintf(p_Str, LK_TIME_STRING_SIZE, "%d:%02d%s", t.hrs % 100, t.mins % 100, mark);
  else
    std::snprintf(p_Str, LK_TIME_STRING_SIZE, "%d:%02d%02d%s", t.hrs % 100, t.mins % 100, t.seconds % 100, mark);
}

// The seven names are consecutive texts from 799; the remainder keeps any number inside them, so 8
// gives text 800.
const u8* GetWhatdayString(u32 vp_Weekday) { return lk_get_text(static_cast<u16>(799 + (vp_Weekday % 7))); }
const u8* GetMonthString(u32 vp_Month) {
  // Months 1 to 12 select texts 785 to 796. A number outside that range falls back to month 1, so
  // the text id stays within the month names.
  return lk_get_text(static_cast<u16>(784 + (vp_Month >= 1 && vp_Month <= 12 ? vp_Month : 1)));
}

void lk_GetDateString(char* p_Str, const Date_t* pp_Date, u8 vp_Format, u8 vp_Type) {
  if (p_Str == nullptr) return;
  p_Str[0] = '\0';
  Date_t d{};
  if (pp_Date != nullptr)
    d = *pp_Date;
  else
    RtcGetDate(&d);
  // Zero puts the day first and anything else the year first: 17/05/2024 against 2024/05/17.
  // Format 2 takes the order from DateFormat.
  const bool year_first = (vp_Format == 2 ? DateFormat : vp_Format) != 0;
  // The remainders bound the number of digits, so an odd date can't widen the text.
  const int y = d.year % 10000, y2 = d.year % 100, m = d.month % 100, dd = d.day % 100;
  // The name comes from the record's weekday as given, not from the date, so a caller passing its
  // own date must have filled it in.
  const char* w = reinterpret_cast<const char*>(GetWhatdayString(d.weekday));
  const char* mn = reinterpret_cast<const char*>(GetMonthString(d.month));
  const u16 n = LK_DATE_STRING_SIZE;
  switch (vp_Type) {
    case D_TYPE_YMD_SLASH:
      if (year_first)
        std::snprintf(p_Str, n, "%04d/%02d/%02d", y, m, dd);
      else
        std::snprintf(p_Str, n, "%02d/%02d/%04d", dd, m, y);
      break;
    case D_TYPE_YMD_POINT:
      if (year_first)
        std::snprintf(p_Str, n, "%04d.%02d.%02d", y, m, dd);
      else
        std::snprintf(p_Str, n, "%02d.%02d.%04d", dd, m, y);
      break;
    case D_TYPE_YMDW_02:
      if (year_first)
        std::snprintf(p_Str, n, "%02d %s %02d %s", y2, mn, dd, w);
      else
        std::snprintf(p_Str, n, "%s %02d %s %02d", w, dd, mn, y2);
      break;
    case D_TYPE_YMDW_04:
      if (year_first)
        std::snprintf(p_Str, n, "%04d %s %02d %s", y, mn, dd, w);
      else
        std::snprintf(p_Str, n, "%s %02d %s %04d", w, dd, mn, y);
      break;
    case D_TYPE_MDW:
      std::snprintf(p_Str, n, "%s %02d %s", w, dd, mn);
      break;
    case D_TYPE_MDY:
      if (year_first)
        std::snprintf(p_Str, n, "%04d %s %02d", y, mn, dd);
      else
        std::snprintf(p_Str, n, "%02d %s %04d", dd, mn, y);
      break;
    case D_TYPE_MD:
      if (year_first)
        std::snprintf(p_Str, n, "%s %02d", mn, dd);
      else
        std::snprintf(p_Str, n, "%02d %s", dd, mn);
      break;
    default:
      break;
  }
}

void GetTimeString(char* p_Out, const Time_t* pp_Time) {
  if (p_Out == nullptr || pp_Time == nullptr) return;
  // The caller's buffer needs 6 bytes: five characters and the end. The remainders keep both
  // numbers at two digits.
  std::snprintf(p_Out, 6, "%02d:%02d", pp_Time->hrs % 100, pp_Time->mins % 100);
}

// Takes the time from Rtc_GetTime and drops the seconds, so two readings within the same minute
// are equal.
void lk_ClockMinute(Time_t* pp_Time) {
  if (pp_Time == nullptr) return;
  RTC_Time_t now{};
  Rtc_GetTime(&now);
  *pp_Time = Time_t{0, now.mins, now.hrs, 0, 0};
}
void lk_ClockToday(Date_t* pp_Date) {
  if (pp_Date == nullptr) return;
  RTC_Date_t d{};
  Rtc_GetDate(&d);
  *pp_Date = Date_t{d.year, d.month, d.day, d.weekday};
}
bool lk_ClockMinuteIs(u8 vp_Hours, u8 vp_Minutes) {
  Time_t t{};
  lk_ClockMinute(&t);
  return t.hrs == vp_Hours && t.mins == vp_Minutes;
}

// Reads the block's first four bytes, high byte first. A result of 0 can mean either a missing
// block or a stored zero.
u32 lk_SettingsFirstWord(u16 vp_Block) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(vp_Block);
  if (p == nullptr) return 0;
  return (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3];
}

// ---- Numbers and strings --------------------------------------------------------------------
s32 lk_atoi(const char* s) {
  if (s == nullptr) return 0;
  while (*s == ' ' || *s == '\r' || *s == '\n' || *s == '\t' || *s == '\f') ++s;
  // Only a minus is taken as a sign; a leading plus ends the number at once and gives 0.
  const bool neg = *s == '-';
  if (neg) ++s;
  s64 v = 0;
  for (; *s >= '0' && *s <= '9'; ++s)
    if (v <= 0x80000000LL) v = v * 10 + (*s - '0');  // saturates instead of overflowing
  // The limits differ by one: 2147483648 becomes 2147483647, while -2147483648 is exact. The loop
  // stops adding digits above 0x80000000, so the 64-bit value can't overflow before this clamp.
  if (neg) return v >= 0x80000000LL ? static_cast<s32>(-0x7FFFFFFF - 1) : static_cast<s32>(-v);
  return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : static_cast<s32>(v);
}

char* lk_itoa_radix(char* cible, s32 Chaine, u8 radix) {
  if (cible == nullptr) return cible;
  cible[0] = '\0';
  // Digits are made by adding to '0', which works only up to radix 10; other radixes give an empty
  // string.
  if (radix < 2 || radix > 10) return cible;
  char digits[33];
  // Negating as unsigned also covers -2147483648, whose positive value does not fit in s32.
  u32 v = Chaine < 0 ? 0u - static_cast<u32>(Chaine) : static_cast<u32>(Chaine);
  u8 n = 0;
  do {
    // Digits come out lowest first and are copied back in reverse: -10 in radix 2 gives 0, 1, 0, 1
    // and ends as "-1010". With radix 2 the target may need 34 bytes: sign, 32 digits and end.
    digits[n++] = static_cast<char>('0' + v % radix);
    v /= radix;
  } while (v != 0);
  u8 k = 0;
  if (Chaine < 0) cible[k++] = '-';
  while (n > 0) cible[k++] = digits[--n];
  cible[k] = '\0';
  return cible;
}
char* lk_itoa(char* cible, s32 Chaine) { return lk_itoa_radix(cible, Chaine, 10); }

// Compares as unsigned bytes, so UTF-8 letters outside ASCII sort after all ASCII ones. A null
// string sorts before any other, and two nulls are equal.
s32 PhoneBookStrcmp(const char* s1, const char* s2) {
  if (s1 == nullptr || s2 == nullptr) return s1 == s2 ? 0 : (s1 == nullptr ? -1 : 1);
  const auto* a = reinterpret_cast<const u8*>(s1);
  const auto* b = reinterpret_cast<const u8*>(s2);
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}
s32 sth_strcmp(const char* s1, const char* s2) { return PhoneBookStrcmp(s1, s2); }

// Changes only ASCII a to z, leaving UTF-8 bytes intact. Each character is read before it is
// written, so target and source may be the same string.
void upcase(char* tgt, const char* src) {
  if (tgt == nullptr || src == nullptr) return;
  for (;; ++src, ++tgt) {
    const char c = *src;
    *tgt = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (c == '\0') return;
  }
}

void TrimStringByMaxValue(char* str) {
  if (str == nullptr || std::strlen(str) < 33) return;
  // Texts of up to 32 bytes stay whole; longer ones keep 29 bytes plus the three dots, 32 in all.
  // The fourth byte copied is the end.
  std::memcpy(str + 29, "...", 4);
}

void lk_CopyTextCut(char* pp_Dst, const char* pp_Src, u16 vp_Size) {
  if (pp_Dst == nullptr || vp_Size == 0) return;
  pp_Dst[0] = '\0';
  if (pp_Src == nullptr) return;
  std::size_t n = std::strlen(pp_Src);
  // The size includes the end. With size 4 and the bytes 61 62 C3 A9, the cut at 3 falls on A9,
  // steps back to C3 and leaves "ab".
  if (n >= vp_Size) {
    n = vp_Size - 1u;
    // Step back over continuation bytes so that no character is cut.
    while (n > 0 && (static_cast<u8>(pp_Src[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(pp_Dst, pp_Src, n);
  pp_Dst[n] = '\0';
}

// ---- Flags and state ----------------------------------------------------------------------------
u32 GetLook2Flag() { return gs_look.v_flag2; }
u32 GetLookFlag2() { return gs_look.v_flag2; }
u32 Get_Lock_Flag() { return gs_look.v_LockFlag; }

// MCC_FLAG selects v_flag; every other value of mcc goes to v_flag2. ResetLookFlag chooses the
// same way.
void SetLookFlag(u8 mcc, u32 p_flag) {
  if (mcc == MCC_FLAG)
    gs_look.v_flag |= p_flag;
  else
    gs_look.v_flag2 |= p_flag;
}
void ResetLookFlag(u8 mcc, u32 p_flag) {
  if (mcc == MCC_FLAG)
    gs_look.v_flag &= ~p_flag;
  else
    gs_look.v_flag2 &= ~p_flag;
}

bool lk_IsChargingPowerOn() {
  const u8 cause = lka_CheckStartUpCause();
  return cause == 66 || cause == 194;
}

void lk_SaveClockDate() { hcl_61SaveDate(); }

bool lk_IsStkIndMsg(u16 vp_OperationType) {
  // The toolkit's indications (the toolkit process's operation types).
  static constexpr u16 k_Stk[] = {0x3613, 0x361B, 0x3623, 0x362B, 0x3633, 0x363B, 0x3643,
                                  0x3653, 0x365B, 0x367B, 0x369B, 0x36A3, 0x36C3, 0x36D3};
  for (u16 op : k_Stk)
    if (op == vp_OperationType) return true;
  return false;
}

void lk_Restore_LcdPattern() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(LK_LCD_PATTERN_BLOCK);
  if (p == nullptr || p[0] == LcdPattern) return;
  LcdPattern = p[0];
  GetMenuColor();
}

namespace {
// Returns a reference, so the scroll functions change MenuId itself. The main menu keeps one
// position for use during a call and another outside it.
u8& MainMenuPosition() { return MenuId[(gs_look.v_flag & FL_INCALL) != 0 ? 1 : 0][0]; }
}  // namespace
void MainMenuScrollLeftOnSecond() {
  u8& p = MainMenuPosition();
  // The nine positions 0 to 8 form a ring. A stored value above 8 is brought back into range here
  // as well: to 8 going left, to 0 going right.
  p = p == 0 || p > 8 ? 8 : static_cast<u8>(p - 1);
}
void MainMenuScrollRightOnSecond() {
  u8& p = MainMenuPosition();
  p = p >= 8 ? 0 : static_cast<u8>(p + 1);
}

void lk_PlaySmafMelody(u8 v_Transmitter, u8* p_MelodyData, u32 v_MelodyLength, u8 v_FlagMidi) {
  constexpr u8 kMemoryMelody = 0, kMidiMode = 5, kSmafMode = 1, kRingPriority = 132, kPreviewPriority = 4;
  // Returns without a sound or an error in quiet mode, for a transmitter other than the MMI
  // process, or without data.
  if (mmi_quiet_mode_onoff != 0 || v_Transmitter != PROCESS_MMI || p_MelodyData == nullptr) return;
  u8 mode;
  if (v_FlagMidi != 0) {
    // The start message has no length argument; the length goes into the global for the chosen
    // format, before the message is sent.
    Sizeof_MIDI = v_MelodyLength;
    mode = kMidiMode;
  } else {
    Sizeof_SMAP = v_MelodyLength;
    mode = kSmafMode;
  }
  const u8 priority = gv_incomingMelody_Playing != 0 ? kRingPriority : kPreviewPriority;
  hmel1_20SendStartMessageExt(kMemoryMelody, mel_vol, priority, 0, 0, mode, p_MelodyData);
}
