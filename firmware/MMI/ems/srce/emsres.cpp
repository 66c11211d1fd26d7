// The EMS engine's resources (glyphs, resource and error texts), its locale
// table, its software timers and its conversion of time stamps.
#include "emsdevice.h"
#include "emsheap.h"

namespace {

// The engine's own 8 x 8 symbols, one byte a row, most significant bit left:
// the object markers of a message view and the scroll arrows.
const EmsGlyph GlyphResources[k_EmsGlyphCount] = {
    {1, 8, 8, {0x0F, 0x09, 0x09, 0x09, 0x09, 0x69, 0xF6, 0x60}},  // 0 predefined sound (note)
    {1, 8, 8, {0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C}},  // 1 predefined animation (face)
    {1, 8, 8, {0xFF, 0x81, 0xA1, 0x81, 0x89, 0x9D, 0xBF, 0xFF}},  // 2 picture
    {1, 8, 8, {0xFF, 0x81, 0xBD, 0xA5, 0xA5, 0xBD, 0x81, 0xFF}},  // 3 user animation (frames)
    {1, 8, 8, {0x1F, 0x11, 0x1F, 0x11, 0x11, 0x77, 0xF7, 0x62}},  // 4 user melody (two notes)
    {1, 8, 8, {0xFF, 0x81, 0xB1, 0xB1, 0x8D, 0x81, 0x81, 0xFF}},  // 5 vCard
    {1, 8, 8, {0x24, 0xFF, 0x81, 0xFF, 0xA5, 0x81, 0xA5, 0xFF}},  // 6 vCalendar
    {1, 8, 8, {0x7E, 0x42, 0x42, 0x7E, 0x18, 0x18, 0x7E, 0x00}},  // 7 other object
    {1, 8, 8, {0x18, 0x3C, 0x7E, 0xFF, 0x18, 0x18, 0x18, 0x00}},  // 8 scroll up
    {1, 8, 8, {0x18, 0x18, 0x18, 0xFF, 0x7E, 0x3C, 0x18, 0x00}},  // 9 scroll down
    {1, 8, 8, {0x10, 0x30, 0x7F, 0xFF, 0x7F, 0x30, 0x10, 0x00}},  // 10 scroll left
    {1, 8, 8, {0x08, 0x0C, 0xFE, 0xFF, 0xFE, 0x0C, 0x08, 0x00}},  // 11 scroll right
    {1, 8, 8, {0x00, 0x01, 0x03, 0x86, 0xCC, 0x78, 0x30, 0x00}},  // 12 tick (selected)
    {1, 8, 8, {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF}},  // 13 box (not selected)
    {1, 8, 8, {0x18, 0x24, 0x24, 0x5A, 0x5A, 0x81, 0x99, 0xFF}},  // 14 warning
    {1, 8, 8, {0x3C, 0x42, 0x99, 0x85, 0x9D, 0xA5, 0x5A, 0x3C}},  // 15 user prompt
};

// Resource ids of the error texts, by error code: the dialogue-entry errors
// (32 to 53) share one text, every other code has its own.
constexpr u16 k_ErrorResourceBase = 200;
constexpr u8 k_ErrorCodes = 84;

struct Locale {
  u16 code;
  char mnemonic[5];
};
const Locale fLocales[] = {{250, "FR"}, {826, "EN"}};
constexpr u8 k_Locales = sizeof fLocales / sizeof fLocales[0];

const u16 k_DaysBefore[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                 {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

}  // namespace

EmsTimer DeviceTimers[k_EmsTimerCount];

const EmsGlyph* GetGlyph(u8 n) { return n < k_EmsGlyphCount ? &GlyphResources[n] : nullptr; }

const u16* GetResourceString(u16 id) { return DeviceGetResourceString(id); }

u16 GetErrorResourceId(u8 code) {
  if (code >= k_ErrorCodes) code = 31;  // EUnknownError
  if (code >= 32 && code <= 53) code = 32;
  return static_cast<u16>(k_ErrorResourceBase + code);
}

const u16* GetErrorString(u8 code) { return GetResourceString(GetErrorResourceId(code)); }

const char* Locale_GetMnemonic(u8 index) { return index < k_Locales ? fLocales[index].mnemonic : nullptr; }

u16 Locale_GetCode(u8 index) { return index < k_Locales ? fLocales[index].code : 65535; }

u8 Locale_CurrentIndex() {
  u8 language[8] = {};
  DeviceGetCurrentLanguage(language);
  for (u8 i = 0; i < k_Locales; ++i) {
    if (MEM_CMP(language, fLocales[i].mnemonic, 3) == 3) return i;
  }
  return 255;
}

u8 TM_CreateTimer(u32 interval, u8 repeat) {
  if (interval == 0) return 0;  // an interval of 0 would mark the slot free
  for (u8 i = 0; i < k_EmsTimerCount; ++i) {
    if (DeviceTimers[i].interval == 0) {
      DeviceTimers[i] = {interval, 0, repeat};
      return static_cast<u8>(i + 1);
    }
  }
  return 0;
}

void TM_KillTimer(u8 number) {
  if (number >= 1 && number <= k_EmsTimerCount) DeviceTimers[number - 1] = {0, 0, 0};
}

u8 TM_CheckTimers() {
  u8 fired = 0;
  for (u8 i = 0; i < k_EmsTimerCount; ++i) {
    EmsTimer& t = DeviceTimers[i];
    if (t.interval == 0) continue;
    t.elapsed += k_EmsTimerStep;
    if (fired == 0 && t.elapsed >= t.interval) {
      fired = static_cast<u8>(i + 1);
      if (t.repeat != 0) {
        t.elapsed -= t.interval;
      } else {
        t = {0, 0, 0};
      }
    }
  }
  return fired;
}

bool isLeapYear(u16 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

void TM_ConvertTimeStamp(EmsTimeStamp* out, u32 seconds) {
  u16 year = 1970;
  for (;;) {
    const u32 length = isLeapYear(year) ? 31622400u : 31536000u;
    if (seconds < length) break;
    seconds -= length;
    ++year;
  }
  const int leap = isLeapYear(year) ? 1 : 0;
  const u16 day_of_year = static_cast<u16>(seconds / 86400 + 1);
  u8 month = 1;
  while (month < 12 && day_of_year > k_DaysBefore[leap][month]) ++month;
  const u32 rest = seconds % 86400;
  out->year = year;
  out->month = month;
  out->day = static_cast<u8>(day_of_year - k_DaysBefore[leap][month - 1]);
  out->hour = static_cast<u8>(rest / 3600);
  out->minute = static_cast<u8>(rest % 3600 / 60);
  out->second = static_cast<u8>(rest % 60);
}
