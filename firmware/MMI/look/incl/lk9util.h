// Small services of the look that the applications call directly: the clock
// read as a date and a time, both written as text in the user's styles, the
// packed date-times, decimal conversions and string operations, access to the
// look's flag words and the main-menu moves by side keys.
#pragma once

#include "basictypes.h"
#include "lk1look.h"
#include "lk9image.h"  // Time_t and lk_ChangeTimeFormat

typedef struct st_Date {
  u16 year;
  u8 month;
  u8 day;
  u8 weekday;  // 0 Sunday to 6 Saturday
} Date_t;

// The user's time form (0 24-hour, 1 12-hour) and date order (0 day first, 1 year first).
extern u8 TimeFormat, DateFormat;

// ---- Date and time ------------------------------------------------------------------------
// Hours and minutes of the clock (seconds and the 12-hour marks 0).
void RtcGetTime(Time_t* pp_Time);
// Today from the clock: two-digit years 00-79 are 20yy, 80-99 are 19yy; the
// weekday computed. A clock month or day of 0 gives 2000-01-01 and sets the
// clock to it with the current hour and minute.
void RtcGetDate(Date_t* pp_Date);
// A date with year, month or day 0 becomes 2000-01-01 and the clock is set to it.
void lk_SetDefaultDate(Date_t* pp_Date);
// Unpacks the clock's 4-octet date-time (year 12 bits, month 4, day 5, hour 5,
// minute 6 from the most significant bit); weekday and seconds 0.
void lk_ChangeDatationToDateTime(const u8* pp_Datation, Date_t* pp_Date, Time_t* pp_Time);
// The current date-time as the file layer's 32-bit stamp: bits 0-4 hour, 5-10
// minute, 16-22 year - 1980, 23-26 month, 27-31 day; 0 (no valid time) for an
// hour of 24 or more, a minute of 60 or more, a year outside 1981-2107, a
// month of 13 or more or a day of 32 or more.
u32 RtcGetDateNTime32Bit();
// The stamp of a given date and time (0 as above), and back; an unpacked 0 is all zero.
u32 lk_PackDateTime32Bit(const Date_t* pp_Date, const Time_t* pp_Time);
void lk_UnpackDateTime32Bit(u32 vp_Stamp, Date_t* pp_Date, Time_t* pp_Time);

// Time forms and date styles.
enum AmPmType_t : u8 {
  AP_TYPE_XM = 0,
  AP_TYPE_X = 1,
  AP_TYPE_xm = 2,
  AP_TYPE_x = 3,
  AP_TYPE_HMS = 4,
  AP_TYPE_HMS_XM = 5,
  AP_TYPE_HMS_X = 6,
  AP_TYPE_HMS_xm = 7,
  AP_TYPE_HMS_x = 8,
};
enum DateStrType_t : u8 {
  D_TYPE_YMD_SLASH = 0,
  D_TYPE_YMD_POINT = 1,
  D_TYPE_YMDW_02 = 2,
  D_TYPE_YMDW_04 = 3,
  D_TYPE_MDW = 4,
  D_TYPE_MDY = 5,
  D_TYPE_MD = 6,
};
// The longest text the two writers produce, with its 0 byte.
inline constexpr u16 LK_TIME_STRING_SIZE = 16, LK_DATE_STRING_SIZE = 40;
// Writes a time (null: now) into p_Str (LK_TIME_STRING_SIZE bytes): Format 0
// 24-hour, 1 12-hour, 2 the stored TimeFormat; other forms or types write "".
void lk_GetTimeString(char* p_Str, const Time_t* pp_Time, u8 vp_Format, u8 vp_AmPmType);
// Writes a date (null: today) into p_Str (LK_DATE_STRING_SIZE bytes): Format 0
// day first, 1 year first, 2 the stored DateFormat; another type writes "".
void lk_GetDateString(char* p_Str, const Date_t* pp_Date, u8 vp_Format, u8 vp_Type);
// "%02d:%02d" of hours and minutes (6 bytes).
void GetTimeString(char* p_Out, const Time_t* pp_Time);
// The weekday name (0 Sunday) and month name (1 January) in the current language.
const u8* GetWhatdayString(u32 vp_Weekday);
const u8* GetMonthString(u32 vp_Month);

// The clock's current minute as the clock handler keeps it (no read of the clock unit), and
// whether it is that hour and minute.
void lk_ClockMinute(Time_t* pp_Time);
void lk_ClockToday(Date_t* pp_Date);
bool lk_ClockMinuteIs(u8 vp_Hours, u8 vp_Minutes);
// The first 32-bit word of a settings block, high byte first (0 when the block is missing).
u32 lk_SettingsFirstWord(u16 vp_Block);

// ---- Numbers and strings --------------------------------------------------------------------
// Skips white space, takes an optional '-' (no '+') and the decimal digits that follow.
s32 lk_atoi(const char* s);
// The decimal digits of the value with its sign, zero-terminated, into cible (12 bytes).
char* lk_itoa(char* cible, s32 Chaine);
// The same in a radix of 2 to 10 (another radix writes "") into cible (34 bytes).
char* lk_itoa_radix(char* cible, s32 Chaine, u8 radix);
// Octet-wise comparison: -1, 0 or 1; a string that ends first is the smaller.
s32 PhoneBookStrcmp(const char* s1, const char* s2);
s32 sth_strcmp(const char* s1, const char* s2);
// Copies src with a-z made upper case into tgt (as long as src with its 0 byte).
void upcase(char* tgt, const char* src);
// A string of 33 octets or more becomes its first 29 followed by "...".
void TrimStringByMaxValue(char* str);
// Copies src into a buffer of vp_Size bytes, cut at a UTF-8 character boundary.
void lk_CopyTextCut(char* pp_Dst, const char* pp_Src, u16 vp_Size);

// ---- Flags and state ----------------------------------------------------------------------------
// (GetLookFlag is the melody driver's word in lk0state.h; GetLookState the placeholders' answer.)
u32 GetLook2Flag();
u32 GetLookFlag2();
u32 Get_Lock_Flag();
// Sets or clears bits of v_flag when mcc is MCC_FLAG (59), of v_flag2 otherwise.
void SetLookFlag(u8 mcc, u32 p_flag);
void ResetLookFlag(u8 mcc, u32 p_flag);
// True when the charger started the handset (start-up causes 66 and 194).
bool lk_IsChargingPowerOn();
// The charging display of such a start is on (the mark is kept with the alarm's, lk9org.h).
extern u8 gv_DisplayPowerOffCharging;
// Saves the clock's date at once (the organiser's date set-up, asked from the idle screen).
void lk_SaveClockDate();
// Plays a melody held in memory for the user interface (transmitter 51): MIDI data (vp_FlagMidi 1,
// length kept in Sizeof_MIDI, play mode 5) or SMAF data (Sizeof_SMAP, play mode 1) at the preview
// volume mel_vol, with the ring priority while an incoming-call melody plays; nothing in quiet mode
// or for another transmitter.
void lk_PlaySmafMelody(u8 v_Transmitter, u8* p_MelodyData, u32 v_MelodyLength, u8 v_FlagMidi);
// True for the SIM toolkit's commands and notices to the user interface.
bool lk_IsStkIndMsg(u16 vp_OperationType);
// The stored display pattern (first octet of settings block 0x0F5D) taken, with the menu
// colours, when it differs from the current one; a missing block changes nothing.
inline constexpr u16 LK_LCD_PATTERN_BLOCK = 0x0F5D;
void lk_Restore_LcdPattern();
// The main-menu position (entry 11 in a call, 0 otherwise) moved over the nine items, wrapping.
void MainMenuScrollLeftOnSecond();
void MainMenuScrollRightOnSecond();
