// The status-indicator bar (see lk9ind.h). The pictures of the steps are the
// drawings of tools/artwork/look_art.py (lk9art.h, made at build time).
#include "lk9ind.h"

#include "basictypes.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1appvar.h"

#include "dsc0bitmap.h"
#include "kre1draw.h"
#include "lcd.h"
#include "lk0trace.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk8wid.h"
#include "lk9art.h"
#include "hsc1fsm.h"

namespace {
constexpr u8 LK_IND_TRACE = 26;
constexpr u8 LK_IND_ROP = 39;  // magenta 0xF81F transparent
constexpr u8 LK_GPRS_AVAILABLE = 2;

// One step's picture: 14 rows of the indicator's width (the width is checked by the type).
template <int W>
constexpr const u8* Step(const lk9_Art<W, LK_IND_BAR_HEIGHT>& p) {
  return p.b;
}

const u8* const indicator_main_rssi[7] = {
    Step<21>(lk9art_ind_rssi_0), Step<21>(lk9art_ind_rssi_1), Step<21>(lk9art_ind_rssi_2), Step<21>(lk9art_ind_rssi_3),
    Step<21>(lk9art_ind_rssi_4), Step<21>(lk9art_ind_rssi_5), Step<21>(lk9art_ind_rssi_6)};
const u8* const indicator_main_sos_message[3] = {nullptr, Step<12>(lk9art_ind_sos_1), Step<12>(lk9art_ind_sos_2)};
const u8* const indicator_main_offhook[2] = {Step<13>(lk9art_ind_offhook_0), Step<13>(lk9art_ind_offhook_1)};
const u8* const indicator_main_nocall[2] = {Step<13>(lk9art_ind_nocall_0), Step<13>(lk9art_ind_nocall_1)};
const u8* const indicator_main_als[3] = {Step<13>(lk9art_ind_als_0), Step<13>(lk9art_ind_als_1),
                                         Step<13>(lk9art_ind_als_2)};
const u8* const indicator_main_gprs[4] = {Step<11>(lk9art_ind_gprs_0), Step<11>(lk9art_ind_gprs_1),
                                          Step<11>(lk9art_ind_gprs_2), Step<11>(lk9art_ind_gprs_3)};
const u8* const indicator_main_alarm[2] = {Step<11>(lk9art_ind_alarm_0), Step<11>(lk9art_ind_alarm_1)};
const u8* const indicator_main_sms[2] = {Step<14>(lk9art_ind_sms_0), Step<14>(lk9art_ind_sms_1)};
const u8* const indicator_main_voicemail[5] = {Step<15>(lk9art_ind_voicemail_0), Step<15>(lk9art_ind_voicemail_1),
                                               Step<15>(lk9art_ind_voicemail_2), Step<15>(lk9art_ind_voicemail_3),
                                               Step<15>(lk9art_ind_voicemail_4)};
const u8* const indicator_main_divert[5] = {Step<15>(lk9art_ind_divert_0), Step<15>(lk9art_ind_divert_1),
                                            Step<15>(lk9art_ind_divert_2), Step<15>(lk9art_ind_divert_3),
                                            Step<15>(lk9art_ind_divert_4)};
const u8* const indicator_main_zone[3] = {Step<11>(lk9art_ind_zone_0), Step<11>(lk9art_ind_zone_1),
                                          Step<11>(lk9art_ind_zone_2)};
const u8* const indicator_main_alert[5] = {Step<13>(lk9art_ind_alert_0), Step<13>(lk9art_ind_alert_1),
                                           Step<13>(lk9art_ind_alert_2), Step<13>(lk9art_ind_alert_3),
                                           Step<13>(lk9art_ind_alert_4)};
const u8* const indicator_main_battery[5] = {Step<15>(lk9art_ind_battery_0), Step<15>(lk9art_ind_battery_1),
                                             Step<15>(lk9art_ind_battery_2), Step<15>(lk9art_ind_battery_3),
                                             Step<15>(lk9art_ind_battery_4)};

void FillBar(u16 vp_Colour) { DrawHLine(0, 0, LCD_WIDTH, LK_IND_BAR_HEIGHT, vp_Colour, 0); }

// The bar on the screen after a change, unless the display driver has the panel switched off.
void RefreshBar() {
  if (gs_look.s_me.v_IndicatorMainDisplay == 1 && v_dsc0_LcdCtrlStateMain != 1)
    lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LK_IND_BAR_HEIGHT, 0, 0);
}
bool Off(u8 id) { return ga_MainIndicator[id].State == LK_IND_STATE_OFF; }
}  // namespace

t_MainIndicator ga_MainIndicator[NB_INDICATOR];
const u8 ga_MainIndicatorNbStep[NB_INDICATOR] = {7, 3, 2, 2, 3, 4, 2, 2, 5, 5, 3, 5, 5};
const t_IndicatorExtInfo ga_MainIndicatorExtInfo[NB_INDICATOR] = {
    {0, 0, 21, 14, 588, 3, 6, indicator_main_rssi},       {21, 0, 12, 14, 336, 3, 6, indicator_main_sos_message},
    {21, 0, 13, 14, 364, 3, 6, indicator_main_offhook},   {21, 0, 13, 14, 364, 3, 6, indicator_main_nocall},
    {21, 0, 13, 14, 364, 3, 6, indicator_main_als},       {34, 0, 11, 14, 308, 3, 6, indicator_main_gprs},
    {45, 0, 11, 14, 308, 3, 6, indicator_main_alarm},     {56, 0, 14, 14, 392, 3, 6, indicator_main_sms},
    {56, 0, 15, 14, 420, 3, 6, indicator_main_voicemail}, {85, 0, 15, 14, 420, 3, 6, indicator_main_divert},
    {70, 0, 11, 14, 308, 3, 6, indicator_main_zone},      {100, 0, 13, 14, 364, 3, 6, indicator_main_alert},
    {113, 0, 15, 14, 420, 3, 6, indicator_main_battery},
};
u32 IconState;
u8 gv_fullsize_wallpaper;

void lk_InitIndicator() {
  for (u8 i = 0; i < NB_INDICATOR; ++i) ga_MainIndicator[i] = t_MainIndicator{0, ga_MainIndicatorNbStep[i], 0, 0};
}

bool lk_GetIndicatorFlashState() {
  for (const t_MainIndicator& m : ga_MainIndicator)
    if (m.State == LK_IND_STATE_FLASH) return true;
  return false;
}

void lk_change_icon_flag(u8 vp_Id, u8 vp_State, u8 vp_Step, u8 vp_FlashStep) {
  if (vp_Id >= NB_INDICATOR) return;
  ga_MainIndicator[vp_Id] = t_MainIndicator{vp_State, ga_MainIndicatorNbStep[vp_Id], vp_Step, vp_FlashStep};
}

void lk_SetIndicator(u8 vp_Id, u8 vp_State, u8 vp_Step, u8 vp_FlashStep) {
  LK_TRACE(LK_IND_TRACE, "lk_SetIndicator(Id:%d, State:%d, CurStep:%d, FlashStep:%d", vp_Id, vp_State, vp_Step,
           vp_FlashStep);
  if (vp_Id >= NB_INDICATOR) return;
  const bool flashing_before = lk_GetIndicatorFlashState();
  t_MainIndicator& m = ga_MainIndicator[vp_Id];
  bool changed = false, flash_changed = false;
  if (m.State != vp_State) m.State = vp_State, changed = true;
  const u8 step = vp_Step < m.NbStep ? vp_Step : static_cast<u8>(m.NbStep - 1);
  if (m.CurStep != step) m.CurStep = step, changed = true;
  const u8 flash = vp_State == LK_IND_STATE_FLASH && vp_FlashStep <= m.NbStep ? vp_FlashStep : m.NbStep;
  if (m.FlashStep != flash) {
    m.FlashStep = flash;
    flash_changed = vp_State == LK_IND_STATE_FLASH;
  }
  if (changed) {
    lk_DisplayIndicator(gs_look.s_me.v_IndicatorMainDisplay, gs_look.s_me.v_IndicatorSubDisplay);
    RefreshBar();
  }
  if (!flashing_before) {
    if (vp_State == LK_IND_STATE_FLASH) lk_StartPeriodicTimer(TIMER_INDICATOR_FLASH, LK_IND_FLASH_TICKS, 1);
  } else if (lk_GetIndicatorFlashState()) {
    if (flash_changed) lk_StartPeriodicTimer(TIMER_INDICATOR_FLASH, LK_IND_FLASH_TICKS, 1);
  } else {
    lk_StopTimer(TIMER_INDICATOR_FLASH);
  }
}

void lk_ConvertIndicator(u8 vp_Event, u8 vp_State) {
  u8 id = LK_IND_RSSI, step = 0;
  switch (vp_Event) {
    case 0:
    case 1:
    case 2:
      id = LK_IND_BATTERY, step = static_cast<u8>(vp_Event + 1);
      break;
    case 3:
    case 4:
      id = LK_IND_BATTERY, step = 4;
      break;
    case 6:
    case 7:
      id = LK_IND_RSSI, step = static_cast<u8>(vp_Event - 5);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
      id = LK_IND_RSSI, step = static_cast<u8>(vp_Event - 5);
      break;
    case 12:
      id = LK_IND_SOS, step = vp_State == LK_IND_STATE_FLASH ? 1 : 2;
      break;
    case 13:
      id = LK_IND_OFFHOOK, step = 1;
      break;
    case 16:
      id = LK_IND_SMS, step = 1;
      break;
    case 17:
      id = LK_IND_VOICEMAIL, step = gv_VoiceMailIconStatus;
      break;
    case 18:
    case 19:
      id = LK_IND_GPRS, step = static_cast<u8>(vp_Event - 17);
      break;
    case 20:
      id = LK_IND_ALARM, step = 1;
      break;
    case 21:
      id = LK_IND_ALERT, step = lkv_gv_alert_type() == 1                               ? 1
                                : lkv_gv_alert_type() == 2 || lkv_gv_alert_type() == 3 ? 3
                                                                                       : 0;
      break;
    case 22:
      id = LK_IND_ALERT, step = lkv_gv_quiet_mode_vib_mute() == 1 ? 4 : lkv_gv_quiet_mode_vib_mute() == 0 ? 2 : 0;
      break;
    case 23:
      id = LK_IND_DIVERT, step = gv_DivertIconFlag;
      break;
    case 24:
    case 25:
      id = LK_IND_ALS, step = static_cast<u8>(vp_Event - 23);
      break;
    case 26:
      id = LK_IND_NOCALL, step = 1;
      break;
    default:
      id = LK_IND_RSSI, step = 0;
      break;  // 5, 14, 15 and 27 on: no signal
  }
  const t_MainIndicator& m = ga_MainIndicator[id];
  switch (vp_State) {
    case LK_IND_STATE_ON:
      if (id == LK_IND_GPRS && step == 1 && m.State == LK_IND_STATE_ON && m.CurStep == 2) return;
      lk_SetIndicator(id, LK_IND_STATE_ON, step, 0);
      return;
    case LK_IND_STATE_FLASH:
      if (m.State == LK_IND_STATE_FLASH && m.FlashStep == step + 1) return;
      lk_SetIndicator(id, LK_IND_STATE_FLASH, step, static_cast<u8>(step + 1));
      return;
    case LK_IND_STATE_OFF:
      if (id == LK_IND_RSSI || id == LK_IND_BATTERY) return;
      if (id == LK_IND_DIVERT && gv_DivertIconFlag != 0) return;
      if (id == LK_IND_GPRS && lkv_gv_GprsAvailability() == LK_GPRS_AVAILABLE) {
        lk_SetIndicator(id, LK_IND_STATE_ON, 1, 0);
        return;
      }
      lk_SetIndicator(id, LK_IND_STATE_OFF, 0, 0);
      return;
    default:
      lk_SetIndicator(id, LK_IND_STATE_OFF, step, 0);
      return;
  }
}

void lk_FlashIndicator() {
  bool flashed = false;
  for (u8 i = 0; i < NB_INDICATOR; ++i) {
    t_MainIndicator& m = ga_MainIndicator[i];
    if (m.State != LK_IND_STATE_FLASH || m.FlashStep == 0) continue;
    flashed = true;
    if (i == LK_IND_GPRS) {
      if (m.CurStep == 2 || m.CurStep == 3) m.CurStep = m.CurStep == 2 ? 3 : 2;
      continue;
    }
    m.CurStep = static_cast<u8>((m.CurStep + 1) % m.FlashStep);
    if (i == LK_IND_BATTERY && m.FlashStep > 2 && m.CurStep == 0) m.CurStep = 1;
  }
  if (!flashed) return;
  lk_DisplayIndicator(gs_look.s_me.v_IndicatorMainDisplay, gs_look.s_me.v_IndicatorSubDisplay);
  RefreshBar();
}

const u8* lk_GetIndicatorBitmap(u8 vp_Display, u8 vp_Id, u8 vp_Step) {
  if (vp_Display != 0 || vp_Id >= NB_INDICATOR || vp_Step >= ga_MainIndicatorNbStep[vp_Id]) return nullptr;
  return ga_MainIndicatorExtInfo[vp_Id].pictures[vp_Step];
}

void lk_DisplayIndicator(u8 vp_Main, u8 /*vp_Sub*/) {
  if (vp_Main != 1) return;
  const LkDrawGuard lock;
  const u16 back = LcdPattern == 0 ? 0x0000 : 0xFFFF;
  // The wallpaper covers the bar too (full-size wallpaper) or the access application failed: the
  // bar gets its plain background; outside the idle screen likewise; where the picture lies under
  // the bar its top comes back from screen 1.
  if (Chk_IndicatorBack_state_on()) {
    FillBar(back);
    gv_fullsize_wallpaper = 0;
  } else if (!Chk_Idle_state() && !Chk_IndicatorBack_state_off()) {
    FillBar(back);
  } else {
    t_Position_t bar{};
    bar.w = LCD_WIDTH, bar.h = LK_IND_BAR_HEIGHT;
    CopyMemToMem(bar, 1, 0);
  }
  const bool offhook = !Off(LK_IND_OFFHOOK), nocall = !Off(LK_IND_NOCALL);
  const bool hide_sos = offhook || nocall || ((IconState >> LK_ICON_STATE_HIDE_SOS) & 1u) != 0;
  for (u8 i = 0; i < NB_INDICATOR; ++i) {
    const t_MainIndicator& m = ga_MainIndicator[i];
    if (m.State == LK_IND_STATE_OFF) continue;
    if (i == LK_IND_NOCALL && offhook) continue;
    if (i == LK_IND_SOS && hide_sos) continue;
    if (i == LK_IND_ALS && (hide_sos || !Off(LK_IND_SOS))) continue;
    const u8* pic = lk_GetIndicatorBitmap(0, i, m.CurStep);
    if (pic == nullptr) continue;
    const t_IndicatorExtInfo& e = ga_MainIndicatorExtInfo[i];
    lk4_8GraphicWindow(0, e.x, e.y, e.width, e.height, e.size, e.bit_size, e.version, pic, LK_IND_ROP, 0);
  }
  lk4_CopyScreen(4, 0, 0, LCD_WIDTH, LK_IND_BAR_HEIGHT, 0, 0, 0, LCD_WIDTH, LK_IND_BAR_HEIGHT);
}

void lk_SetIndicatorFlag(t_me* pp_Me, u8 vp_Value) {
  t_me* me = pp_Me != nullptr ? pp_Me : &gs_look.s_me;
  me->v_IndicatorMainDisplay = vp_Value == 1 ? 1 : 0;
}
