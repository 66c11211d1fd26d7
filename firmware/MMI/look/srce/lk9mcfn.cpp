// The screen-script instructions of sound, light, images, indicators, texts,
// boxes, soft keys, script timers and frame animations (see lk9mcfn.h).
#include "lk9mcfn.h"
#include "lk9util.h"

#include <cstring>
#include "basictypes.h"
#include "lk1appvar.h"

#include "dsc0bitmap.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "hmelif.h"
#include "hw.h"
#include "kre1draw.h"
#include "lcd.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk1stage.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk4disp.h"
#include "lk5msg.h"
#include "lk6ctx.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8wid.h"
#include "lk9dtext.h"
#include "lk9idle.h"
#include "lk9image.h"
#include "lk9ind.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

u8 mmi_alert_type, mmi_vib_counter, mmi_sms_vib_counter, mmi_vib_on_flag;
u8 gv_power_onoff = 1, gv_ConnectionTone = 1;
u8 gv_wallpaper, gv_AniOrPicture, gv_isORGVoiceRC;
u8 SmsSendingSliding;

namespace {
constexpr u16 kSoundBlock = 0x0F01, kRingBlock = 0x0F06;
constexpr u8 kMelodyPowerOnOff = 130, kMelodyConnection = 131, kMelodyInCallLevel2 = 54;
constexpr u8 kAppCalls = 0, kAppToolkitMenus = 12, kAppToolkit = 22;
constexpr u16 kToolkitExit = 44, kSpkrOn = 178, kSpkrOff = 179;
constexpr u16 kClearWholeScreen = 26;
constexpr u16 kNoSimImage = 25;

u16 Next(t_me* me) {
  ++me->p_mcc;
  return LK_GO_ON;
}
u8 Low(u16 v) { return static_cast<u8>(v & 0xFF); }
const u8* Label(u16 id) { return lk_get_text(id); }
int Len(const u8* s) { return s != nullptr ? static_cast<int>(std::strlen(reinterpret_cast<const char*>(s))) : 0; }

// The first 32-bit word of a settings block, high byte first (0 when the block is missing).
u32 FirstWord(u16 block) { return lk_SettingsFirstWord(block); }
void Start(u8 id, u8 level, u8 priority) { hmel1_20SendStartMessageExt(id, level, priority, 0, 0, 1, nullptr); }

void StopVibration(u8 timer) {
  mmi_vib_on_flag = 0;
  lk_StopTimer(timer);
  hw_write16(LK_VIBRATOR_PORT, static_cast<u16>(hw_read16(LK_VIBRATOR_PORT) & ~LK_VIBRATOR_BIT));
}

// The script timers by number, and the sequence pointer each keeps.
const t_mcc** SequenceOf(u8 timer) {
  switch (timer) {
    case 0:
      return &gs_look.p_AOCTimerSequence;
    case 1:
      return &gs_look.p_SwitchOffTimerSequence;
    case 4:
      return &gs_look.p_AutoAnswerTimerSequence;
    case 5:
      return &gs_look.p_IdleScreenTimerSequence;
    case 7:
      return &gs_look.p_SmsLedTimerSequence;
    case 8:
      return &gs_look.p_AOCHourTimerSequence;
    case 43:
      return &gs_look.p_CallShiftTimerSequence;
    case 53:
      return &gs_look.p_SmsShiftTimerSequence;
    case 60:
      return &gs_look.p_CallDtmfStringTimerSequence;
    case 69:
      return &gs_look.p_CallRetryTimerSequence;
    default:
      return nullptr;
  }
}
u8 ScriptTimer(u8 a1) {
  constexpr u8 kDirect[] = {0, 1, 4, 5, 6, 7, 8, 9, 25, 29, 33, 40, 41, 42, 43, 53, 60, 69, 71, 77};
  for (u8 t : kDirect)
    if (t == a1) return t;
  return a1 == 2 ? TIMER_DISP : TIMER_NO_KEY;
}

// The records of the instructions that started an animation or an animated icon.
struct AnimationStart {
  const t_mcc* p_mcc;
  u16 a3, a4, a1;
};
AnimationStart AnimationId[MAX_ANIMATION];
struct IconStart {
  const t_mcc* p_mcc;
  u16 a3, a4;
};
constexpr u8 kNbAnimIcon = 32;
IconStart IconId[kNbAnimIcon];

void StopAnimationTimers() {
  lk_StopTimer(TIMER_ANIMATION);
  lk_StopTimer(TIMER_TEXT_SHIFT);
}
void DrawAnimIcon(u8 invalid) {
  lk4_8GraphicWindow(0, AnimIx_pos, AnimIy_pos, AnimIwidth, AnimIheight, AnimIsize, AnimIbit_size, AnimIversion,
                     AnimIGraphic, AnimIrop, invalid);
}
}  // namespace

u16 lk9_BoxColour(u16 vp_Code) {
  switch (vp_Code) {
    case GB_MAIN_BG_COLOR:
      return MainBackgroundColor;
    case GB_TITLE_COLOR:
      return TitleColor;
    case GB_SOFT_COLOR:
      return SoftColor;
    case GB_LIST_NORMAL_COLOR:
      return ListNormalColor;
    case GB_LIST_ACTIVE_COLOR:
      return ListActiveColor;
    case GB_LIST_ONELINE_COLOR:
      return ListOneLineColor;
    default:
      return MainBackgroundColor;
  }
}

u8 sms2_41GetSmsAlertInfo(u8 /*vp_What*/) { return 0; }

// ---- Sound, light and small display instructions ------------------------------------------
u16 MCFN_MCC_MELODY(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  const u8 id = m.v_attrib1;
  const bool in_call = (gs_look.v_flag & FL_INCALL) != 0;
  switch (m.v_attrib2) {
    case 0: {
      u8 level = id >= 70 && id <= 102 ? static_cast<u8>((FirstWord(kRingBlock) >> 15) & 0xF)
                                       : static_cast<u8>((FirstWord(kSoundBlock) >> 17) & 0x7);
      if (id == kMelodyInCallLevel2 && in_call) level = 2;
      Start(id, level, 2);
      break;
    }
    case 2:
      if (id == kMelodyPowerOnOff) {
        if (gv_power_onoff == 1) Start(id, in_call ? 1 : lkv_keytone_volume(), 0x84);
      } else if (id == kMelodyConnection) {
        if (gv_ConnectionTone != 0) Start(id, 1, 4);
      } else {
        Start(id, 5, 4);
      }
      break;
    case 3:
      Flag_For_Yamaha_Play_Continue = 0;
      hmel1_21SendStopMessage(id, 3);
      break;
    case 4: {
      const u8 kind = sms2_41GetSmsAlertInfo(1);
      if ((mmi_alert_type == 2 && mmi_vib_counter < 3) || mmi_alert_type == 1 || mmi_alert_type == 3 ||
          (mmi_alert_type != 2 && mmi_quiet_mode_onoff == 1))
        StopVibration(TIMER_VIB);
      if ((kind == 3 && mmi_sms_vib_counter < 6) || kind == 2 || (kind != 3 && mmi_quiet_mode_onoff == 1))
        StopVibration(TIMER_SMS_VIB);
      break;
    }
    default:
      hmel1_21SendStopMessage(id, 1);
      break;
  }
  return Next(me);
}

u16 MCFN_MCC_MUTE(t_me* me) {
  lk4_4Mute(me->p_mcc->v_attrib1 == 1 ? 1 : 0);
  return Next(me);
}
u16 MCFN_MCC_LED(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  if (m.v_attrib1 == 0)
    lk4_5ActivateLed(m.v_attrib2, m.v_attrib3, m.v_attrib4);
  else
    lk4_6DeactivateLed();
  return Next(me);
}
u16 MCFN_MCC_SWITCH_OFF(t_me* me) {
  lcd_Off();
  lk5_3DeleteAllStoredMsg();
  return Next(me);
}
u16 MCFN_MCC_CHANGE_ORGAN(t_me* me) {
  lk4_9ChangeOrgan(me->p_mcc->v_attrib1, Low(me->p_mcc->v_attrib2));
  return Next(me);
}
u16 MCFN_MCC_STOPMELODY(t_me* me) {
  hmel1_21SendStopMessage(Low(me->p_mcc->v_attrib2), Low(me->p_mcc->v_attrib3));
  return Next(me);
}
u16 MCFN_MCC_STOP_TIMER(t_me* me) {
  const u16 low = me->p_mcc->v_attrib2;
  RtkStopTimer((static_cast<t_TimerID>(0x0033) << 16) | low);
  return Next(me);
}
u16 MCFN_MCC_SET_ANIMATION(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  if (m.v_attrib1 >= 1 && m.v_attrib1 <= LK_NB_OGM_IMAGE)
    Reg_Draw_Image(nullptr, LK_IMG_STORE_OGM, static_cast<u16>(m.v_attrib1 - 1), 0, Low(m.v_attrib3), 0);
  else
    Reg_Draw_Image(nullptr, LK_IMG_STORE_BINARY, 0, 0, Low(m.v_attrib3), 0);
  return Next(me);
}
u16 MCFN_MCC_SET_IMAGE(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  u16 back = m.v_attrib5;
  if (back == 1)
    back = LcdPattern != 0 ? 0x0000 : 0xFFFF;
  else if (back >= VAR_COLOR_TITLE && back <= VAR_COLOR_LAST)
    back = lk_GetGlobalColor(back);
  Reg_Draw_Image(nullptr, m.v_attrib1, m.v_attrib2, back, Low(m.v_attrib3), Low(m.v_attrib4));
  return Next(me);
}
u16 MCFN_MCC_SET_KEYBOARD(t_me* me) {
  lk2_set_keyboard(me->p_mcc->v_attrib1);
  return Next(me);
}
u16 MCFN_MCC_SET_INDICATOR(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  lk_SetIndicator(m.v_attrib1, Low(m.v_attrib2), Low(m.v_attrib3), Low(m.v_attrib4));
  return Next(me);
}
u16 MCFN_MCC_DISPLAY_INDICATOR(t_me* me) {
  lk_SetIndicatorFlag(me, me->p_mcc->v_attrib1 == 1 ? 1 : 0);
  lk_DisplayIndicator(me->v_IndicatorMainDisplay, me->v_IndicatorSubDisplay);
  return Next(me);
}
u16 MCFN_MCC_WHISPER(t_me* me) {
  lk4_Whisper(me->p_mcc->v_attrib1 == 1 ? 1 : 0);
  return Next(me);
}

// ---- Display instructions ------------------------------------------------------------------
u16 MCFN_MCC_ICON(t_me* me) {
  lk_ConvertIndicator(me->p_mcc->v_attrib1, Low(me->p_mcc->v_attrib2));
  return Next(me);
}
u16 MCFN_MCC_ICON_ENABLE(t_me* me) { return Next(me); }
u16 MCFN_MCC_ICON1LINE(t_me* me) {
  if (me->p_mcc->v_attrib1 == 1) {
    me->v_IndicatorMainDisplay = 1;
    lk_DisplayIndicator(1, me->v_IndicatorSubDisplay);
  }
  return Next(me);
}
u16 MCFN_MCC_CURSOR(t_me* me) {
  if (me->p_mcc->v_attrib1 != 1) DisableCursor();
  return Next(me);
}
namespace {
u16 WriteLabel(t_me* me, u8 invalid) {
  const t_mcc& m = *me->p_mcc;
  const u8* s = Label(m.v_attrib3);
  lk4_7WriteWindow(Low(m.v_attrib2), s, Len(s), m.v_attrib4, invalid, 0);
  return Next(me);
}
}  // namespace
u16 MCFN_MCC_DISPLAY(t_me* me) { return WriteLabel(me, 1); }
u16 MCFN_MCC_DISPLAYINVALID(t_me* me) { return WriteLabel(me, 0); }
u16 MCFN_MCC_STATIC_REPORT(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  if (m.v_attrib4 == 1 || m.v_attrib4 == 2)
    StartStaticReport(m.v_attrib1, Label(m.v_attrib3));
  else
    StopStaticReport(m.v_attrib1);
  return Next(me);
}
u16 MCFN_MCC_FILLSCREEN(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  FillBoxColor(static_cast<s16>(m.v_attrib1), static_cast<s16>(m.v_attrib2), static_cast<s16>(m.v_attrib3),
               static_cast<s16>(m.v_attrib4), m.v_attrib5);
  return Next(me);
}
u16 MCFN_MCC_FILLSCREEN_INVALID(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  FillBoxColorInvalid(static_cast<s16>(m.v_attrib1), static_cast<s16>(m.v_attrib2), static_cast<s16>(m.v_attrib3),
                      static_cast<s16>(m.v_attrib4), m.v_attrib5 == GB_SOFT_COLOR ? SoftColor : m.v_attrib5);
  return Next(me);
}
u16 MCFN_MCC_CLEAR_FMT(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  FillBoxColor(static_cast<s16>(m.v_attrib2), static_cast<s16>(m.v_attrib3), static_cast<s16>(m.v_attrib4),
               static_cast<s16>(m.v_attrib5), 0xFFFF);
  return Next(me);
}
u16 MCFN_MCC_CLEAR_FMTINVALID(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  FillBoxColorInvalid(static_cast<s16>(m.v_attrib2), static_cast<s16>(m.v_attrib3), static_cast<s16>(m.v_attrib4),
                      static_cast<s16>(m.v_attrib5), 0xFFFF);
  return Next(me);
}
u16 MCFN_MCC_BACKDISPLAY(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  lk4_14BackLcdInvalidate(static_cast<s16>(m.v_attrib2), static_cast<s16>(m.v_attrib3), static_cast<s16>(m.v_attrib4),
                          static_cast<s16>(m.v_attrib5), 1);
  return Next(me);
}
u16 MCFN_MCC_SCREEN_DISPLAY(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  lk4_9LcdInvalidate(static_cast<s16>(m.v_attrib2), static_cast<s16>(m.v_attrib3), static_cast<s16>(m.v_attrib4),
                     static_cast<s16>(m.v_attrib5), 0, 0);
  return Next(me);
}
u16 MCFN_MCC_SETFMT(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  fx_pos = static_cast<s16>(m.v_attrib2), fy_pos = static_cast<s16>(m.v_attrib3);
  f_width = static_cast<s16>(m.v_attrib4), f_height = static_cast<s16>(m.v_attrib5);
  return Next(me);
}
u16 MCFN_MCC_FMTDISPLAY(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  f_font = Low(m.v_attrib2);
  const u8* s = Label(m.v_attrib3);
  lk4_10WriteWindow(s, Len(s), m.v_attrib4, Low(m.v_attrib5), 0, 0, 0);
  return Next(me);
}
u16 MCFN_MCC_BOXDSP(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  const u16 c = m.v_attrib1 == 1 ? lk9_BoxColour(m.v_attrib2) : m.v_attrib2;
  if (m.v_attrib4 == 1)
    DrawBoxColor(fx_pos, fy_pos, f_width, f_height, Low(m.v_attrib3), c);
  else
    DrawBoxInvalidColor(fx_pos, fy_pos, f_width, f_height, Low(m.v_attrib3), c);
  return Next(me);
}
u16 MCFN_MCC_BOXFILL(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  const u16 c = m.v_attrib1 == 1 ? lk9_BoxColour(m.v_attrib2) : m.v_attrib2;
  if (m.v_attrib3 == 1)
    FillBoxColor(fx_pos, fy_pos, f_width, f_height, c);
  else
    FillBoxColorInvalid(fx_pos, fy_pos, f_width, f_height, c);
  return Next(me);
}
u16 MCFN_MCC_SETICON(t_me* me) {
  IconTimerId = me->p_mcc->v_attrib1;
  return Next(me);
}
u16 MCFN_MCC_SKDISPLAYINVALID(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  SoftkeyDisplayInvalid(m.v_attrib1, m.v_attrib3, m.v_attrib4);
  return Next(me);
}
u16 MCFN_MCC_SG_SKDISPLAY(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  SoftkeyDisplay(m.v_attrib1, m.v_attrib3, m.v_attrib4);
  return Next(me);
}

namespace {
void ClearLines(const t_mcc& m, bool invalid) {
  if (m.v_attrib2 == kClearWholeScreen) {
    if (invalid)
      ClearAllScreenInvalid();
    else
      ClearAllScreen();
    return;
  }
  const u8 lines = Low(m.v_attrib2);
  const s16 first = static_cast<s16>(lines >> 4), count = static_cast<s16>(lines & 0x0F);
  if (invalid)
    FillBoxColorInvalid(0, static_cast<s16>(16 * first), LCD_WIDTH, static_cast<s16>(16 * count), 0xFFFF);
  else
    FillBoxColor(0, static_cast<s16>(16 * first), LCD_WIDTH, static_cast<s16>(16 * count), 0xFFFF);
}
}  // namespace

u16 MCFN_MCC_CLEAR_DISPLAY(t_me* me) {
  ClearLines(*me->p_mcc, false);
  return Next(me);
}
u16 MCFN_MCC_CLEAR_DISPLAYINVALID(t_me* me) {
  ClearLines(*me->p_mcc, true);
  return Next(me);
}

u16 MCFN_MCC_SKDISPLAY(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  const u8 app = m.v_attrib1;
  const u8 *left = nullptr, *right = nullptr;
  u8 left_icon = 0, right_icon = 0;
  u16 middle = 0;
  if (app != kAppToolkit) {
    left = lk_get_sofk(m.v_attrib3);
    if (lk_IsExitSofk(m.v_attrib4))
      right_icon = SK_EXIT;
    else
      right = lk_get_sofk(m.v_attrib4);
    if (app == kAppCalls && lkv_gv_Mute() != 0 && lkv_gv_waitstate_flag() == 0)
      middle = LcdPattern != 0 ? ICON_MUTE_BLACK : ICON_MUTE;
    if (app == kAppToolkitMenus && gv_HelpInfo != 0) middle = ICON_HELPINFO;
  } else {
    if (m.v_attrib3 == kToolkitExit)
      left_icon = SK_EXIT;
    else
      left = lk_get_sofk(m.v_attrib3);
    if (m.v_attrib4 == kToolkitExit)
      right_icon = SK_EXIT;
    else
      right = lk_get_sofk(m.v_attrib4);
  }
  gs_Softkey = t_Softkey{};
  gs_Softkey.v_sg = app, gs_Softkey.v_left = m.v_attrib3, gs_Softkey.v_right = m.v_attrib4;
  Reg_Draw_Softkey(left, left_icon, right, right_icon, nullptr, middle, Low(m.v_attrib5));
  if (app == kAppCalls && (m.v_attrib4 == kSpkrOn || m.v_attrib4 == kSpkrOff)) gv_Loud_Spk_flag2 = 1;
  return Next(me);
}

u16 MCFN_MCC_SCREEN_NOSIM(t_me* me) {
  DrawHLine(0, 14, LCD_WIDTH, 97, 0xFFFF, 0);
  Reg_Draw_Image(nullptr, LK_IMG_STORE_BINARY, kNoSimImage, 0xFFFF, LK_IMG_ROP_TRANSPARENT, LK_IMG_MODE_REFRESH);
  const u8* s = Label(me->p_mcc->v_attrib2);
  if (s != nullptr && s[0] != 0) {
    static u8 a_Text[680];
    const int n = Len(s) < static_cast<int>(sizeof a_Text) - 1 ? Len(s) : static_cast<int>(sizeof a_Text) - 1;
    std::memcpy(a_Text, s, static_cast<size_t>(n));
    a_Text[n] = 0;
    t_Position_t p{};
    p.x = 10, p.y = 76, p.w = 108, p.h = 35;
    t_kdxTextStyle_t st{};
    st.fontsize = KRE_FONTSIZE_16, st.fontstyle = KRE_FONTSTYLE_NORMAL, st.align = 0x201,
    st.wrap = KDX_TEXTWRAP_WORDWRAP;
    f_color = LcdPattern != 0 ? 0x0000 : 0xFFFF;
    lk_DisplayText(&p, &st, a_Text);
  }
  return Next(me);
}

u16 MCFN_MCC_TIMER(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  const u8 timer = ScriptTimer(m.v_attrib1);
  if (timer == 71) LK_TRACE(40, " - MMI_CB - MMI_SMS_CB_REDISPLAY_TIMER(%d/0-start,1-stop)", m.v_attrib2);
  if (m.v_attrib2 == 1) {
    lk_StopTimer(timer);
    return Next(me);
  }
  u32 ticks = 0, precision = 0;
  if (m.v_attrib3 == 0 || m.v_attrib3 == 1) {
    const u64 ms = u64{m.v_attrib4} * (m.v_attrib3 == 1 ? 60000u : 1000u);
    ticks = static_cast<u32>(ms * 1000 / 9230 + 1);
    const bool exact = timer == TIMER_AOC || timer == 5 || timer == 8;
    precision = exact ? 0 : static_cast<u32>(((ms / 100) * 1000) / 9230 + 1);
  } else {
    ticks = lk_MsToTicks(m.v_attrib4);
  }
  lk_StartPeriodicTimer(timer, ticks, precision);
  if (const t_mcc** seq = SequenceOf(timer)) *seq = static_cast<const t_mcc*>(m.p_link);
  return Next(me);
}

u16 MCFN_MCC_ANIMATION(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  const u8 mode = m.v_attrib1, id = Low(m.v_attrib2);
  if (AnimationTimerId == IDLE_ANIMATION) gv_isORGVoiceRC = 0;
  if (mode == 0 || id >= MAX_ANIMATION) return Next(me);
  if (mode == 3 || mode >= 5) {
    if (id == AnimationTimerId) {
      AnimationTimerV = 0, AnimationTimerId = NO_AINMATION;
      ClearTimerId(id);
      StopAnimationTimers();
    }
    return Next(me);
  }
  bool keep = false;
  if ((mode == 1 || mode == 4) && id == AnimationTimerId && !Is_callanimation(id)) {
    if (gv_wallpaper < 9 && id == IDLE_ANIMATION) {
      IdleDisplay();  // the idle text block only
      // The new text is laid over the wallpaper's current frame, with the soft keys and the
      // indicator bar over it as when the idle animation starts (the screen opcodes refresh it).
      if (DisplayAnimation(AnimationTimerV)) {
        lk9_DrawAnimationFrame(24, 0);
        t_Position_t bar{};
        bar.w = LCD_WIDTH, bar.h = LK_IND_BAR_HEIGHT;
        CopyMemToMem(bar, 0, 1);
        idle_SK_part();
        lk_DisplayIndicator(1, 1);
      }
      return Next(me);
    }
    keep = true;
  }
  lk_StopTimer(TIMER_ANIMATION);
  AnimationId[id] = AnimationStart{me->p_mcc, m.v_attrib3, m.v_attrib4, m.v_attrib1};
  if (!keep) AnimationTimerV = 0;
  AnimationTimerId = id;
  const bool loaded = DisplayAnimation(AnimationTimerV);
  if (AnimationTimerId != NO_AINMATION && loaded) {
    if (id != IDLE_ANIMATION || gv_wallpaper < 9) {
      lk9_StartFrameTimer(TIMER_ANIMATION, aduration);
    } else if ((gv_wallpaper >= 50 && aduration >= 1 && aduration <= 65534) || gv_AniOrPicture == 1) {
      lk9_StartFrameTimer(TIMER_ANIMATION, aduration);
    }
  }
  if (!loaded) return Next(me);
  switch (id) {
    case IDLE_ANIMATION: {
      SaveIdleAnimation = IDLE_ANIMATION;
      if ((gs_look.v_flag & FL_POWER_ON) != 0) {
        gs_look.v_flag &= ~FL_POWER_ON;
        if (FolderCloseId == 0) lk4_BackLight(0, 0, true);
      }
      lk9_DrawIdleAnimationFrame();
      break;
    }
    case WALLPAPER_ANIMATION:
      FillBoxColorInvalid(0, 0, LCD_WIDTH, LCD_HEIGHT, 0x0000);
      lk9_DrawAnimationFrame(arop, 0);
      break;
    case IDLE_ANIMATION_CALENDAR:
      break;
    case MBOX_ANIMATION:
      lk9_DrawAnimationFrame(arop, 0);
      break;
    default:
      if (Is_callanimation(id)) {
        SaveIdleAnimation = 0;
        lk9_DrawAnimationFrame(0, 0);
        if (lkv_gv_AlsLine_info() != 0) lk_DspAlsLineInfo(static_cast<u8>(lkv_gv_AlsLine_info() - 1));
      } else if (id == SMS_SENDING_ANIMATION) {
        lk9_DrawAnimationFrame(0, 0);
        const bool light = LcdPattern != 0;
        if (SmsSendingSliding != 0) {
          if (light) {
            FillScreenInvalid(0, 79, LCD_WIDTH, 5, 0xFFFF);
            FillScreenInvalid(0, 104, LCD_WIDTH, 20, 0xFFFF);
          } else {
            FillScreenInvalid(0, 79, LCD_WIDTH, 21, 0x0000);
            FillScreenInvalid(0, 120, LCD_WIDTH, 20, 0x0000);
          }
        } else {
          FillScreenInvalid(0, 79, LCD_WIDTH, light ? 49 : 61, light ? 0xFFFF : 0x0000);
        }
        if (light)
          FillScreenInvalid(0, 124, LCD_WIDTH, 4, 0xFFFF);
        else
          FillScreenInvalid(0, 111, LCD_WIDTH, 17, 0x0000);
        lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
      } else {
        lk9_DrawAnimationFrame(arop, 1);
      }
      break;
  }
  return Next(me);
}

// The idle screen under the idle animation's current frame: the idle text block, the frame over
// it (the wallpaper's rop), the indicator band kept aside in screen 1, the idle soft keys and the
// indicators, then the whole screen refreshed. The animation's start and each of its frame
// expiries draw it, so that a frame never leaves the wallpaper alone on the screen.
void lk9_DrawIdleAnimationFrame() {
  IdleDisplay();
  lk9_DrawAnimationFrame(gv_wallpaper < 9 ? 24 : 25, 0);
  t_Position_t bar{};
  bar.w = LCD_WIDTH, bar.h = LK_IND_BAR_HEIGHT;
  CopyMemToMem(bar, 0, 1);
  idle_SK_part();
  lk_DisplayIndicator(1, 1);
  lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
}

u16 MCFN_MCC_DSPANIM(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  const u8 id = Low(m.v_attrib3);
  if (m.v_attrib4 == 0) {
    if (id == AnimationTimerId) {
      me->v_TimerId = 0, AnimationTimerId = NO_AINMATION;
      StopAnimationTimers();
    }
    me->v_TimerId = 0;
  } else if (m.v_attrib4 == 3) {
    AnimationTimerV = 0, AnimationTimerId = NO_AINMATION, me->v_TimerId = 0;
    lk_StopTimer(TIMER_ANIMATION);
  } else {
    lk_StopTimer(TIMER_ANIMATION);
    AnimationTimerV = 0;
    AnimationTimerId = id < MAX_ANIMATION ? id : static_cast<u8>(NO_AINMATION);
    if (DisplayAnimation(0)) {
      lk9_StartFrameTimer(TIMER_ANIMATION, aduration);
      lk9_DrawAnimationFrame(arop, 1);
    }
  }
  return Next(me);
}

u16 MCFN_MCC_DSPICON(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  if ((m.v_attrib1 & 0x0F) == 4) {
    IconTimerV = 0;
    DisplayIcon(0);
    lk7_DrawCurrentIcon((m.v_attrib1 >> 4) == 1 ? 1 : 0);
  } else if (m.v_attrib1 == 5) {
    DisplayIcon(IconTimerV);
    if (m.v_attrib2 != 255) Ix_pos = static_cast<s16>(m.v_attrib2);
    if (m.v_attrib3 != 255) Iy_pos = static_cast<s16>(m.v_attrib3);
    if (m.v_attrib4 != 255) Iwidth = static_cast<s16>(m.v_attrib4);
    if (m.v_attrib5 != 255) Iheight = static_cast<s16>(m.v_attrib5);
    lk7_DrawCurrentIcon(1);
  }
  return Next(me);
}

u16 MCFN_MCC_DSPANIMICON(t_me* me) {
  const t_mcc& m = *me->p_mcc;
  const u8 mode = m.v_attrib1 & 0x0F;
  const u8 id = Low(m.v_attrib2);
  if (id >= kNbAnimIcon) return Next(me);
  if (mode == 0 || mode == 3) {
    if (id == AnimIconTimerId) {
      me->v_ITimerId = 0, AnimIconTimerId = 0;
      IconId[id] = IconStart{};
      lk_StopTimer(TIMER_ICON);
    }
  } else if (mode == 1 || mode == 2) {
    if (!(id == AnimIconTimerId && mode == 1)) {
      lk_StopTimer(TIMER_ICON);
      AnimIconTimerV = 0, AnimIconTimerId = id, AnimIconId = id;
      IconId[id] = IconStart{me->p_mcc, m.v_attrib3, m.v_attrib4};
      if (mode == 1 && DisplayAnimIcon(0)) {
        lk9_StartFrameTimer(TIMER_ICON, AnimIduration);
        DrawAnimIcon((m.v_attrib1 >> 4) != 0 ? 0 : 1);
      }
    }
  }
  return Next(me);
}

u8 AnimIconTimerId, AnimIconTimerV;

void lk9_ClearAnimIconRecord(u8 vp_Id) {
  if (vp_Id < kNbAnimIcon) IconId[vp_Id] = IconStart{};
}

void lk9_ClearAnimationMarks(t_me* pp_Me) {
  pp_Me->v_TimerId = 0;
  pp_Me->v_ITimerId = 0;
  AnimationTimerId = NO_AINMATION;
  AnimIconTimerId = 0;
}
