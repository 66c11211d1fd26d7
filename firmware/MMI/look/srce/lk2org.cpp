// The world clock and the alarm setting screen: their drawing and their waits (see lk2org.h).
#include "lk2org.h"

#include <cstdio>
#include <cstring>

#include "dsc0bitmap.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk2pres.h"
#include "lk2wstate.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8wid.h"
#include "lk9org.h"
#include "lk9util.h"

DspAlarm_t DspAlarm{};

namespace {
using lk2w::Is;
using lk2w::IsInd;
using lk2w::IsKey;
using lk2w::Next;
constexpr u8 kWorldMap = 21, kDaylightSaving = 22, kAlarmOn = 18, kAlarmOff = 19, kDayOn = 29, kDayOff = 30;
constexpr u16 kMeridianColour = 0xF800, kBandLineColour = 0x5ACB, kDarkCityColour = 0xFC25;
constexpr u16 kTextMorningCall = 934, kTextOneTime = 798;
constexpr u8 kKeypadMainMenu = 3, kReplayKeysAndInd = 4, kModeOneTime = 2;

void Write(s16 x, s16 y, s16 w, s16 h, u8 font, const char* text, u16 format, u16 colour) {
  fx_pos = x, fy_pos = y, f_width = w, f_height = h, f_font = font;
  lk4_10WriteWindow(reinterpret_cast<const u8*>(text), static_cast<int>(std::strlen(text)), format, 0, 0, colour, 0);
}
void DrawIcon(u16 vp_Icon) {
  lk_GetIconInfo(vp_Icon);
  lk7_DrawCurrentIcon(0);
}

bool EndingKey(u8 vp_Key) {
  return vp_Key == KBD_KEY_CANCEL || vp_Key == KBD_KEY_CLEAR || vp_Key == KBD_KEY_SEND || vp_Key == KBD_KEY_END ||
         vp_Key == KBD_KEY_SOFTKEY1 || vp_Key == KBD_KEY_SOFTKEY2 || vp_Key == KBD_KEY_INT;
}
// A long press of any key but Cancel is consumed; an ending key goes on (tone 62); true when the key is used.
bool KeyEnds(t_me* pp_Me, u16* pp_Answer) {
  if (s_mes.v_TypeOfPress == 1 && s_mes.v_KeyInfo != KBD_KEY_CANCEL) {
    *pp_Answer = LK_CONSUMED;
    return true;
  }
  if (!EndingKey(s_mes.v_KeyInfo)) return false;
  generate_key_tone(LK_TONE_ACCEPT);
  *pp_Answer = Next(pp_Me);
  return true;
}

// The map under the meridian put back before the city changes.
void RemoveMeridian() { FillCapImage(&DspWorldTime.CurCountryPos, CapImage); }
}  // namespace

void DisplayWorldTime() {
  LkDrawGuard guard;
  DspWorldTime_t& w = DspWorldTime;
  if (w.state == 0) DrawIcon(kWorldMap);
  const u8 city = w.Local;
  w.CurCountryPos = t_Position_t{};
  w.CurCountryPos.x = city < LK_WORLD_CITIES ? WorldTimeMapX[city] : 0;
  w.CurCountryPos.y = 21, w.CurCountryPos.w = 1, w.CurCountryPos.h = 53;
  CaptureImage(&w.CurCountryPos, CapImage);
  DrawVLine(w.CurCountryPos.x, 21, 53, 1, kMeridianColour, 0);
  DrawHLine(0, 74, 128, 1, kBandLineColour, 0);
  FillBoxColorInvalid(0, 75, 128, 36, MainBackgroundColor);
  char name[64];
  std::snprintf(name, sizeof name, "%s",
                reinterpret_cast<const char*>(lk_get_text(static_cast<u16>(LK_TEXT_FIRST_CITY + city))));
  if (LcdPattern != 0)
    Write(1, 78, 127, 16, 4, name, 0x81, 0);
  else
    Write(1, 78, 127, 16, 4, name, 0x01, kDarkCityColour);
  if (city < LK_WORLD_CITIES && w.WTime.DST[city] == 1) DrawIcon(kDaylightSaving);
  // The home city's clock moved to the shown city's time zone.
  lk_ClockToday(&w.Worldtime_Date);
  lk_ClockMinute(&w.Worldtime_Time);
  lk_WorldTimeShift(lk_WorldTimeDifference(&w.WTime, city), &w.Worldtime_Date, &w.Worldtime_Time);
  char date[LK_DATE_STRING_SIZE], time[LK_TIME_STRING_SIZE], both[LK_DATE_STRING_SIZE + LK_TIME_STRING_SIZE + 1];
  lk_GetDateString(date, &w.Worldtime_Date, 2, D_TYPE_MDW);
  lk_GetTimeString(time, &w.Worldtime_Time, 2, AP_TYPE_X);
  std::snprintf(both, sizeof both, "%s %s", date, time);
  Write(0, 92, 115, 16, 4, both, 0x1005, 0);
  lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}

u16 MCFN_MCC_DISP_WORLDTIME(t_me* pp_Me) {
  DspWorldTime.state = 0;
  DisplayWorldTime();
  pp_Me->v_MsgToBeRestored = kReplayKeysAndInd;
  pp_Me->v_State = MCC_NAVIG_WORLDTIME;
  lk2_set_keyboard(kKeypadMainMenu);
  return LK_CONSUMED;
}

u16 MCFN_MCC_NAVIG_WORLDTIME(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return LK_CONSUMED;
  if (IsKey()) {
    u16 answer = 0;
    if (KeyEnds(pp_Me, &answer)) return answer;
    const u8 k = s_mes.v_KeyInfo;
    if (k == KBD_KEY_UP || k == KBD_KEY_RIGHT || k == KBD_KEY_DOWN || k == KBD_KEY_LEFT) {
      generate_key_tone(LK_TONE_ACCEPT);
      RemoveMeridian();
      const bool next = k == KBD_KEY_UP || k == KBD_KEY_RIGHT;
      u8& c = DspWorldTime.Local;
      if (c >= LK_WORLD_CITIES) c = 0;
      c = next ? static_cast<u8>((c + 1) % LK_WORLD_CITIES) : static_cast<u8>(c == 0 ? LK_WORLD_CITIES - 1 : c - 1);
      DspWorldTime.state = 1;  // the map stays
      DisplayWorldTime();
      return LK_CONSUMED;
    }
    generate_key_tone(LK_TONE_REJECT);
    return LK_CONSUMED;
  }
  if (Is(MOBI_CLK_EVENT_IND)) {
    RemoveMeridian();
    DspWorldTime.state = 1;
    DisplayWorldTime();
    return lk2w::ResetStoring();
  }
  if (IsInd()) return lk2w::ResetStoring();
  return lk2w::KeepForLater();
}

// ---- Alarm setting screen -----------------------------------------------------------------------
void DisplayAlarm() {
  LkDrawGuard guard;
  const DspAlarm_t& a = DspAlarm;
  const u16 title = static_cast<u16>(kTextMorningCall + (a.NumOfAlarm == 0 ? 0 : a.NumOfAlarm == 1 ? 1 : 2));
  Reg_Draw_Title(lk_get_text(title), 0, 0);
  FillBoxColorInvalid(0, 21, 128, 58, ListNormalColor);
  DrawHLine(0, 56, 128, 1, OrgColor9, 0);
  lk_GetIconInfo(a.FlagOfAlarm == 1 ? kAlarmOn : kAlarmOff);
  Ix_pos = 4, Iy_pos = 30;
  lk7_DrawCurrentIcon(0);
  char t[LK_TIME_STRING_SIZE];
  lk_GetTimeString(t, &a.TimeOfAlarm, 2, 0);
  Write(20, 30, 103, 16, 7, t, 0x1005, 0);
  if (a.ModeOfAlarm == kModeOneTime) {
    FillBoxColorInvalid(0, 60, 128, 51, OrgColor19);
    Write(0, 77, 128, 16, 7, reinterpret_cast<const char*>(lk_get_text(kTextOneTime)), 0x95, 0);
  } else {
    CalculatorDisplayIcon(LK_ORG_PICTURE_ALARM_BAND, 7);
    for (u8 i = 0; i < 7; ++i) {
      t_Position_t cell{};
      cell.x = static_cast<u16>(3 + 18 * i), cell.y = 79, cell.w = 13, cell.h = 13;
      ClearScreen(&cell);
      lk_GetIconInfo((a.DayOfAlarm >> i) & 1 ? kDayOn : kDayOff);
      Ix_pos = static_cast<s16>(cell.x), Iy_pos = 79, Irop = 7;
      lk7_DrawCurrentIcon(0);
    }
    DrawHLine(0, 111, 128, 1, 0x8C51, 0);
  }
  lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}

u16 MCFN_MCC_DISP_ALARM(t_me* pp_Me) {
  DisplayAlarm();
  pp_Me->v_MsgToBeRestored = kReplayKeysAndInd;
  pp_Me->v_State = MCC_NAVIG_ALARM;
  return LK_CONSUMED;
}

u16 MCFN_MCC_NAVIG_ALARM(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return LK_CONSUMED;
  if (IsKey()) {
    u16 answer = 0;
    if (KeyEnds(pp_Me, &answer)) return answer;
    generate_key_tone(LK_TONE_REJECT);
    return LK_CONSUMED;
  }
  if (IsInd()) return lk2w::ResetStoring();
  return lk2w::KeepForLater();
}
