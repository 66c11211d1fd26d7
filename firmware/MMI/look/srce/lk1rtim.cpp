// The look timers the routing stage serves beyond its frame's own: the swings
// of the display text and the bubble text, the vibration steps of the call
// and message alerts (bit 3 of the port register 0xFFFF840A) and their
// previews, the vibrator test, the start-up greeting steps, the automatic
// power-off after the organiser's alarm start, and the short ones of the
// messaging, call and organiser applications.
#include <cstring>

#include "basictypes.h"
#include "lk1appvar.h"
#include "hcl.h"
#include "hmel.h"
#include "hw.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1text.h"
#include "lk1rout.h"
#include "lk1stage.h"
#include "lk4disp.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lcd.h"
#include "din3def.h"
#include "lk9mcfn.h"
#include "lk9image.h"
#include "lk9ind.h"
#include "dpcpmu.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

t_lk_Swing gs_lk_DispSwing, gs_lk_BubbleSwing;
u8 gv_lk_TestMode, gv_lk_TestModeOn;
u16 gv_lk_TestOnMs, gv_lk_TestOffMs;

namespace lk_rout {
namespace {
constexpr u8 TIMER_SMS_MOBILE_TRACKER = 28, TIMER_SMS_ALERT = 29, TIMER_VIB_MEL_ONCE = 32, TIMER_TEST = 35,
             TIMER_ME_FREEZE = 42, TIMER_REDIALMODE = 52, TIMER_INCOMING_ALERT_SET_MENU = 61,
             TIMER_SMS_ALERT_SET_MENU = 62, TIMER_AUTOPOWER_OFF = 70, TIMER_SET_ANIM = 41;
constexpr u8 LK_MG4_PRESET_FRAMES = 4, LK_WALLPAPER_FRAMES = 8;
constexpr u32 LK_SWING_STEP_TICKS = 8, LK_SWING_STEP_PRECISION = 1, LK_SWING_PAUSE_TICKS = 109,
              LK_SWING_PAUSE_PRECISION = 2;
constexpr u8 LK_ALERT_VIBRATE_THEN_RING = 2, LK_VIB_CYCLES = 3, LK_SMS_VIB_CYCLES = 6;
constexpr u16 LK_VIB_ON_MS = 2000, LK_VIB_OFF_MS = 1500, LK_VIB_QUIET_MS = 1000, LK_VIB_PREVIEW_OFF_MS = 1500,
              LK_VIB_PREVIEW_ON_MS = 1000, LK_SMS_PREVIEW_MS = 150;
constexpr u16 LK_TEST_TEXT_ON = 548, LK_TEST_TEXT_OFF = 549;
constexpr u8 LK_KEY_TONE_REDIAL = 66, LK_TONE_REDIAL = 88;
constexpr u8 LK_MELODY_SMS_ALERT_BASE = 112;
constexpr u32 LK_ERR_ICON_NO_FRAME = 0x86010104;
constexpr u32 LK_RESUME_ANIMATION_TICKS = 6;

bool VibratorOn() { return (hw_read16(LK_VIBRATOR_PORT) & LK_VIBRATOR_BIT) != 0; }

// One step of a vibration alert: the motor is switched over and the timer
// restarted for the period; a step that switches it off counts a cycle.
void VibrationStep(u8 vp_Timer, u16 vp_PeriodMs, u8* pp_Cycles, u8 vp_Backlight) {
  const bool v_On = !VibratorOn();
  Vibrator(v_On);
  if (!v_On && pp_Cycles != nullptr) ++*pp_Cycles;
  if (vp_Backlight != 0) Start(mcc_set_key_pressed_check_backlight_on);
  lk_StartTimer(vp_Timer, lk_MsToTicks(vp_PeriodMs), lk_MsToTicks(vp_PeriodMs / 100));
}

// On for 2,000 ms, off for 1,500 ms (counted when pp_Cycles is given).
void Vibrate(u8 vp_Timer, u8* pp_Cycles) {
  if (VibratorOn()) {
    VibrationStep(vp_Timer, LK_VIB_OFF_MS, pp_Cycles, 0);
  } else {
    VibrationStep(vp_Timer, LK_VIB_ON_MS, nullptr, 0);
  }
}

void PlayRinger(u8 vp_Priority) {
  hmel1_20SendStartMessageExt(gv_RingerMelody, gv_RingerLevel, vp_Priority, 0, 0, 1, nullptr);
}

// The swing of a display text: one step in its direction, the slice copied
// from its strip to the screen; a pause at either end, where it turns.
void Swing(t_lk_Swing& s, u8 vp_Timer) {
  if (s.v_Width == 0) return;  // nothing swings
  const LkDrawGuard lock;
  s.v_Count = static_cast<u16>(s.v_Count + s.v_Dir);
  lk4_CopyScreen(0, s.s_Pos.x, s.s_Pos.y, s.s_Pos.w, s.s_Pos.h, s.v_Strip, s.v_Count, 0, s.s_Pos.w, s.s_Pos.h);
  lk4_9LcdInvalidate(static_cast<s16>(s.s_Pos.x), static_cast<s16>(s.s_Pos.y), static_cast<s16>(s.s_Pos.w),
                     static_cast<s16>(s.s_Pos.h), 0, 0);
  if (s.v_Count == 0 || s.v_Count >= s.v_Width) {
    s.v_Dir = static_cast<s8>(s.v_Count == 0 ? 1 : -1);
    lk_StartTimer(vp_Timer, LK_SWING_PAUSE_TICKS, LK_SWING_PAUSE_PRECISION);
  } else {
    lk_StartTimer(vp_Timer, LK_SWING_STEP_TICKS, LK_SWING_STEP_PRECISION);
  }
}

// A menu's slide when one runs on the timer, else the display text's swing.
void SlideOrSwing(u8 vp_Sliding, void (*pp_Slide)(), t_lk_Swing& s, u8 vp_Timer) {
  if (vp_Sliding != 0) {
    pp_Slide();
  } else {
    Swing(s, vp_Timer);
  }
}

// The frames of an animated icon: from its first frame to the next icon's.
u8 IconFrames(u8 vp_Id) {
  if (vp_Id >= LK_ANIM_ICON_IDS) return 0;
  const u8 v_End = vp_Id + 1 < LK_ANIM_ICON_IDS ? AnimIconIndex[vp_Id + 1] : LK_ANIM_ICON_FRAMES;
  return v_End > AnimIconIndex[vp_Id] ? static_cast<u8>(v_End - AnimIconIndex[vp_Id]) : 0;
}

// The next frame of the running animated icon (its frame counter goes with its
// screen when the screen is stored), drawn and refreshed; an icon outside the
// screen goes.
void IconStep() {
  if (AnimIduration == 0xFFFF) {
    lk_StopTimer(TIMER_ICON);
    return;
  }
  const u8 v_Frames = IconFrames(AnimIconId);
  if (v_Frames == 0) {
    // The icon tables are the firmware's own data: an icon without frames is a fault of the program.
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, LK_ERR_ICON_NO_FRAME);
    return;
  }
  const LkDrawGuard lock;
  AnimIconTimerV = static_cast<u8>((AnimIconTimerV + 1) % v_Frames);
  if (!DisplayAnimIcon(AnimIconTimerV)) return;  // its last frame ended it
  if (AnimIx_pos < 0 || AnimIy_pos < 0 || AnimIx_pos + AnimIwidth > LCD_WIDTH ||
      AnimIy_pos + AnimIheight > LCD_HEIGHT) {
    lk_StopTimer(TIMER_ICON);
    AnimIconId = 0;
    return;
  }
  lk4_8GraphicWindow(0, AnimIx_pos, AnimIy_pos, AnimIwidth, AnimIheight, AnimIsize, AnimIbit_size, AnimIversion,
                     AnimIGraphic, AnimIrop, 0);
  lk4_9LcdInvalidate(AnimIx_pos, AnimIy_pos, AnimIwidth, AnimIheight, 0, 0);
  lk_StartTimer(TIMER_ICON, lk_MsToTicks(AnimIduration), lk_MsToTicks(AnimIduration / 100));
}

// The vibrator test of the test menu: the texts "on" and "off" alternate.
void TestTimer() {
  if (gv_lk_TestModeOn != 1) return;
  t_Position_t box{};
  box.x = 0, box.y = 32, box.w = 126, box.h = 20;
  const bool v_Off = gv_lk_TestMode == 0;
  if (gv_lk_TestMode > 1) {
    lk_StopTimer(TIMER_TEST);
    Vibrator(false);
    gv_lk_TestMode = 0;
    return;
  }
  const u16 ms = v_Off ? gv_lk_TestOffMs : gv_lk_TestOnMs;
  lk_StartTimer(TIMER_TEST, lk_MsToTicks(ms), lk_MsToTicks(ms / 100));
  Vibrator(!v_Off);
  gv_lk_TestMode = v_Off ? 1 : 0;
  const LkDrawGuard lock;
  lk4_20DrawFillBox(box, 0xFFFF, 0, 0);
  const u8* p_Text = lk_get_text(v_Off ? LK_TEST_TEXT_OFF : LK_TEST_TEXT_ON);
  if (p_Text != nullptr)
    lk4_10WriteWindow1(2, 32, 126, 16, 7, p_Text, static_cast<int>(std::strlen(reinterpret_cast<const char*>(p_Text))),
                       0, 0, 0, 0, 0);
  lk4_9LcdInvalidate(0, 32, 128, 20, 0, 0);
}
}  // namespace

void Vibrator(bool vp_On) {
  const u16 v = hw_read16(LK_VIBRATOR_PORT);
  hw_write16(LK_VIBRATOR_PORT, static_cast<u16>(vp_On ? v | LK_VIBRATOR_BIT : v & ~LK_VIBRATOR_BIT));
}

void lk_VibTimer() {
  if (mmi_quiet_mode_onoff == 0) {
    if (lkv_gv_alert_type() == LK_ALERT_VIBRATE_THEN_RING) {
      if (mmi_vib_counter < LK_VIB_CYCLES) {
        Vibrate(TIMER_VIB, &mmi_vib_counter);
        return;
      }
      Vibrator(false);
      gv_IncomingMelodyPlaying = 1;
      PlayRinger(0x84);
      return;
    }
    Vibrate(TIMER_VIB, nullptr);
    return;
  }
  if (lkv_gv_quiet_mode_vib_mute() == 0) {
    Vibrate(TIMER_VIB, nullptr);
  } else {
    VibrationStep(TIMER_VIB, LK_VIB_QUIET_MS, nullptr, 1);
  }
}

void lk_TestTimer() { TestTimer(); }

bool PauseAnimationInTheDark() {
  if (AnimationTimerId != IDLE_ANIMATION || v_din_LcdlightOn != LK_DISPLAY_LIGHT_OFF) return false;
  // Nobody sees the idle animation with the light off: it waits for the key that wakes the display.
  lk_StopTimer(TIMER_ANIMATION);
  gs_lk_PausedAnimation.v_Id = AnimationTimerId;
  gs_lk_PausedAnimation.v_Frame = AnimationTimerV;
  gs_lk_PausedAnimation.v_Duration = aduration;
  AnimationTimerId = NO_AINMATION;
  AnimationTimerV = 0;
  aduration = 0;
  return true;
}

void ResumePausedAnimation(const t_Rout& r) {
  const t_lk_PausedAnimation a = gs_lk_PausedAnimation;
  if (a.v_Id == NO_AINMATION) return;
  if ((gs_look.v_flag & (FL_WAP_ACTIVATED | FL_TEST_MENU)) || r.v_Interrupted != MCC_ZERO_S) return;
  gs_lk_PausedAnimation = t_lk_PausedAnimation{};
  AnimationTimerId = a.v_Id;
  AnimationTimerV = static_cast<u8>(a.v_Frame);
  aduration = a.v_Duration;
  if (a.v_Id != IDLE_ANIMATION) {
    lk_StartTimer(TIMER_ANIMATION, LK_RESUME_ANIMATION_TICKS, 1);
    return;
  }
  // The idle animation comes back where it stopped, under a redrawn indicator bar.
  const LkDrawGuard lock;
  lk_DisplayIndicator(1, 0);
  if (DisplayAnimation(AnimationTimerV)) {
    lk9_DrawAnimationFrame(arop, 1);
    lk9_StartFrameTimer(TIMER_ANIMATION, aduration);
  }
}

bool MoreTimers(t_Rout& r, u8 vp_Timer) {
  switch (vp_Timer) {
    case TIMER_ICON:
      IconStep();
      return true;
    case TIMER_DISP:  // a menu's highlighted row slides, else a display text swings
      SlideOrSwing(gv_CurrentTextSliding, lk8_ChoiceSlidingExpiry, gs_lk_DispSwing, TIMER_DISP);
      return true;
    case TIMER_DEFAULT:  // a menu's value bubble slides, else the bubble text swings
      SlideOrSwing(gv_CurrentBubbleSliding, lk8_BubbleSlidingExpiry, gs_lk_BubbleSwing, TIMER_DEFAULT);
      return true;
    case TIMER_VIB:
      lk_VibTimer();
      r.v_Result = PASSED;
      return true;
    case TIMER_VIB_MEL_ONCE:
      if (mmi_vib_on_flag == 0) {
        hmel1_21SendStopMessage(0, 3);
      } else {
        mmi_vib_on_flag = 0;
        Vibrator(false);
      }
      return true;
    case TIMER_SMS_VIB:
      lka_sms2_47CtrlSmsAlert(1);
      return true;
    case TIMER_SMS_ALERT:
      lka_sms2_54UpdateLookFlag(0);
      lka_sms2_55ResetSmsAlertParam();
      lka_sms3_187CheckUnreadSOSMsgExist();
      lka_sms2_47CtrlSmsAlert(0);
      gs_look.v_UpdateIdleScreen = true;
      gv_idle_inout = 1;
      return true;
    case TIMER_SMS_MOBILE_TRACKER:
      if (gv_TrackerSending != 0 && gv_TrackerCounter != 0) gv_TrackerSending = 0;
      return true;
    case TIMER_INCOMING_ALERT_SET_MENU: {
      // The call alert's preview by the highlighted item: 1 vibrates 3 cycles,
      // 2 vibrates 3 cycles then rings, 3 vibrates on.
      const u8 v_Item = GetSelectedIndex();
      if (v_Item == 3 || mmi_vib_counter < LK_VIB_CYCLES) {
        if (VibratorOn()) {
          VibrationStep(TIMER_INCOMING_ALERT_SET_MENU, LK_VIB_PREVIEW_ON_MS, &mmi_vib_counter, 0);
        } else {
          VibrationStep(TIMER_INCOMING_ALERT_SET_MENU, LK_VIB_PREVIEW_OFF_MS, nullptr, 0);
        }
      } else if (v_Item == 2) {
        Vibrator(false);
        lk8_TakeDownloadedRingName();
        hmel1_20SendStartMessageExt(gv_RingerMelody, gv_RingerLevel, 4, 0, 0, 1, nullptr);
      } else {
        Vibrator(false);
      }
      return true;
    }
    case TIMER_SMS_ALERT_SET_MENU: {
      const u8 v_Item = GetSelectedIndex();
      if (mmi_sms_vib_counter < LK_SMS_VIB_CYCLES) {
        VibrationStep(TIMER_SMS_ALERT_SET_MENU, LK_SMS_PREVIEW_MS, VibratorOn() ? &mmi_sms_vib_counter : nullptr, 0);
      } else {
        Vibrator(false);
        if (v_Item == 3)
          hmel1_20SendStartMessageExt(static_cast<u8>(LK_MELODY_SMS_ALERT_BASE + sms2_41GetSmsAlertInfo(1)),
                                      gv_RingerLevel, 4, 0, 0, 1, nullptr);
      }
      return true;
    }
    case TIMER_TEST:
      lk_TestTimer();
      return true;
    case TIMER_ME_FREEZE:
      r.v_Result = PASSED;
      if (gv_MeFrozen != 0) {
        gv_MeFrozen = 0;
        gv_MeFreeze30Min = 1;
        lk_StopTimer(TIMER_ME_FREEZE);
        Start(mcc_acc_me_unfreeze_for_timer);
        TakeOver(r);
        r.v_Result = CONSUMED;
      }
      return true;
    case TIMER_REDIALMODE:
      lk_StopTimer(TIMER_REDIALMODE);
      generate_key_tone(LK_KEY_TONE_REDIAL);
      Start(mcc_set_key_pressed_check_backlight_on);
      Start(mcc_call_mo_setup);
      hmel1_20SendStartMessageExt(LK_TONE_REDIAL, 1, 2, 0, 0, 1, nullptr);
      TakeOver(r);
      return true;
    case TIMER_IDLE:
      lk_StopTimer(TIMER_IDLE);
      gv_IdleCheck = 1;
      if (FolderCloseId == 0 && gv_DisplayDriverState == 0 && gv_SleepState == 44) {  // folder open
        gv_SleepState = 0;
        lk4_LcdCtrlReq(1, 0);
        gv_IdleCheck = 0;
      }
      return true;
    case TIMER_RTC_INIT_REQ: {
      if (gv_ChargerStart == 0 && gs_look.v_State != MMI_STATE_FAILURE) Start(mcc_org_send_rtc_init_req);
      lk_LoadTextLanguage();
      return true;
    }
    case TIMER_INIT_DELAY:
      // The start-up greeting: the card's service-provider name, or the
      // operator name, then the saved time against the clock.
      if (gv_GreetingStep == 1) {
        if (gv_SimHasSpn != 0) {
          Start(mcc_acc_display_SPN);
          gv_GreetingStep = 2;
        } else if (gv_OnsSupported != 0 && gv_NetException2 == 0) {
          Start(mcc_acc_display_ONS);
          gv_GreetingStep = 2;
        } else {
          gv_GreetingStep = 3;
          lka_Org_CompareSavedTimeWithCurrentTime();
        }
      } else if (gv_GreetingStep == 2) {
        gv_GreetingStep = 3;
        lka_Org_CompareSavedTimeWithCurrentTime();
      }
      return true;
    case TIMER_CALL_DTMF_STRING:
      if (gs_look.v_flag & FL_INCALL) {
        if (lkv_gv_SendDtmfInCall() == 0 && gv_DtmfStringState == 14) {
          lk_StopTimer(TIMER_CALL_DTMF_STRING);
          r.v_Result = PASSED;
        } else if (gs_look.p_CallDtmfStringTimerSequence != nullptr) {
          Start(gs_look.p_CallDtmfStringTimerSequence);
        }
      } else {
        lk_StopTimer(TIMER_CALL_DTMF_STRING);
        Start(mcc_call_finish_send_dtmf);
      }
      return true;
    case TIMER_AUTOPOWER_OFF:
      r.v_Result = PASSED;
      if (lka_Org_IsAutopowerOn() && gv_OrgClockNotInit != 0) {
        Start(mcc_org_switch_off);
        TakeOver(r);
        r.v_Result = CONSUMED;
      }
      return true;
    case TIMER_MAGIC4:
      // The messaging engine's own timer: it goes on at the engine's period, or ends, and the engine hears of it.
      if (gv_Mg4TimerPeriodic != 0 && gv_Mg4TimerPeriod != 0) {
        lk_StartTimer(TIMER_MAGIC4, gv_Mg4TimerPeriod, 0);
      } else {
        lk_StopTimer(TIMER_MAGIC4);
      }
      lka_CLIENTPROCESSMESSAGE2(TIMER_MAGIC4, 0, nullptr);
      return true;
    case TIMER_MAGIC4_ANIM:
      gv_Mg4PresetFrame = static_cast<u8>((gv_Mg4PresetFrame + 1) % LK_MG4_PRESET_FRAMES);
      lka_Mg4_DisplayPresetObject(gv_Mg4PresetIndex, gv_Mg4PresetFrame);
      return true;
    case TIMER_MBOX_ANIM:
      // A picture without frames stays as it is drawn.
      if (gv_MboxFrames == 0) return true;
      gv_MboxFrame = static_cast<u8>((gv_MboxFrame + 1) % gv_MboxFrames);
      if (gv_MboxMmsImage != 0) {
        lka_MBox_DisplayMMSImage(gv_MboxImageIndex, gv_MboxFrame, 0);
      } else {
        lka_Mbox_DisplayImage(gv_MboxImageIndex, gv_MboxFrame, 0);
      }
      return true;
    case TIMER_SET_ANIM:
      gv_SetWallpaperFrame = static_cast<u8>((gv_SetWallpaperFrame + 1) % LK_WALLPAPER_FRAMES);
      lka_Set_DisplayWallpaper(0);
      return true;
    case TIMER_CB_REDISPLAY:
      LK_TRACE(91, " - MMI_CB - ROUT:Recv MMI_SMS_CB_REDISPLAY_TIMER");
      Start(mcc_sms_cb_redisplay);
      gv_CbIdleUpdate = 1;
      return true;
    default:
      return false;
  }
}

}  // namespace lk_rout
