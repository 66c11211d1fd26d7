// Requests of the look to the display process and the environment manager.
#include "lk4disp.h"

#include <cstring>

#include "basictypes.h"
#include "lk1appvar.h"
#include "dsc0low.h"
#include "din0init.h"
#include "hau.h"
#include "hauif.h"
#include "hfd2pro.h"
#include "hmelif.h"
#include "henif.h"
#include "hsc1fsm.h"
#include "kre1draw.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk2edit.h"
#include "lk0trace.h"
#include "lk1text.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "org.h"
#include "lk1chain.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "hen.h"
#include "hfm.h"
#include "hmel.h"

namespace {
constexpr u16 LK_TRACE_DISPLAY_LEVEL = 12, LK_TRACE_SUPERVISOR = 51;

void Send(u8 vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Length) {
  lk4_SendToProcess(vp_To, vp_Op, pp_Body, vp_Length);
}
}  // namespace

// The header and body share one block: the body starts at the byte after the header, and the whole
// is handed to the process named by vp_To, with PROCESS_MMI given as the sender.
void lk4_SendToProcess(u8 vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Length) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Length)));
  // Without memory the request is dropped, and callers get no sign of it.
  if (m == nullptr) return;
  auto* b = reinterpret_cast<u8*>(m + 1);
  // Copying the body lets callers pass the address of a local, as lk4_KeylockInd does. With a
  // length of 0 the loop never reads pp_Body, so null is accepted then.
  for (u16 i = 0; i < vp_Length; ++i) b[i] = pp_Body[i];
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, vp_To), vp_Op, m);
}

// ---- Drawing mutex -------------------------------------------------------------------------
namespace {
// The task holding the mutex (0: none) and how often it took it.
u8 v_DrawOwner = 0;
u16 v_DrawDepth = 0;
}  // namespace

// The lock may be nested within one task: only the first call takes the semaphore and later ones
// raise the depth. Two locks bring it to 2, so two unlocks are needed before another task can
// draw.
void lk4_DrawLock() {
  // Before a task runs there is nobody to own the mutex. lk4_DrawUnlock makes the same test, so
  // such a pair leaves the depth alone.
  if (p_Rtk_PtrCurrentTask == nullptr) return;
  const u8 task = RtkCurrentTask();
  if (v_DrawDepth > 0 && v_DrawOwner == task) {
    ++v_DrawDepth;
    return;
  }
  // Owner and depth are written after the semaphore is obtained, so a waiting task does not
  // overwrite the holder's values.
  RtkSemConsume(LK_DRAW_SEMAPHORE);
  v_DrawOwner = task;
  v_DrawDepth = 1;
}

void lk4_DrawUnlock() {
  if (p_Rtk_PtrCurrentTask == nullptr || v_DrawDepth == 0 || v_DrawOwner != RtkCurrentTask()) return;
  if (--v_DrawDepth > 0) return;
  // The owner is cleared while the semaphore is still held. After RtkSemProduce another task may
  // already have entered its own number here.
  v_DrawOwner = 0;
  RtkSemProduce(LK_DRAW_SEMAPHORE);
}

void lk4_0InitLCD() { Send(PROCESS_HSC, MOBI_LCD_INIT_REQ, nullptr, 0); }

void lk4_KeylockInd(u8 v_status) {
  const u8 info = v_status == 1 ? 1 : 0;
  Send(PROCESS_ENV, MOBI_ENV_KEYLOCK_IND, &info, 1);
}

void lk4_CopyScreen(u8 dst, u16 dx, u16 dy, u16 dw, u16 dh, u8 src, u16 sx, u16 sy, u16 sw, u16 sh) {
  const LkDrawGuard lock;
  dsc0_CopyScreen(dst, dx, dy, dw, dh, src, sx, sy, sw, sh);
}

void lk4_20DrawFillBox(t_Position_t p, u16 color, u16 rop, u8 screen) {
  const LkDrawGuard lock;
  dsc0_FillBox(p.x, p.y, p.w, p.h, color, rop, screen);
}

void lk4_8GraphicWindow(u8 area, s16 x, s16 y, s16 w, s16 h, u32 size, u8 bit_size, u8 version, const u8* g, u8 rop,
                        u8 invalid) {
  // A null graphic ends the call before anything is drawn or invalidated.
  if (g == nullptr) return;
  const LkDrawGuard lock;
  dsc0_05DisplayGraphic(x, y, w, h, size, bit_size, version, rop, g, area);
  if (!invalid) return;
  // The recharge text is written after the graphic so that it lies on top, and before the
  // invalidation. A call with invalid 0 has already returned and writes no text.
  if (AnimationTimerId == LK_ANIM_LOW_BATTERY_OFF && gv_Lowbattery_off) {
    const u8* text = GetString(22, LK_LABEL_RECHARGE_BATTERY);
    lk4_10WriteWindow1(0, 15, 128, 15, 4, text, static_cast<int>(std::strlen(reinterpret_cast<const char*>(text))),
                       0xA6, 0, 0, 0, 0);
  }
  lk4_9LcdInvalidate(x, y, w, h, 0, 0);
}

void lk4_14BackLcdInvalidate(s16 x, s16 y, s16 w, s16 h, u8 back) { lk4_9LcdInvalidate(x, y, w, h, back, 0); }

void lk4_LcdCtrlReq(u16, u16) {}

void kdxDisplayString(const t_Position_t* a, const t_kdxTextStyle_t* st, const u8* s, u16 start, u16 length, u16 colour,
                      u8 target) {
  const LkDrawGuard lock;
  kdx_DisplayString(a, st, s, start, length, colour, target);
}

void lk4_SlidingText(const u8* p, u16 n, u8 font, u8 screen, u16 back, u16 colour) {
  const LkDrawGuard lock;
  u8 a_Text[LK_SLIDING_TEXT_MAX] = {};
  // Copying stops at n, at the buffer's size or at a zero byte, and a null p leaves the buffer all
  // zeros. The length passed on is n capped to the size, not the count copied: three characters
  // with n of 10 give length 10, the rest zeros, if the limit allows 10.
  for (u16 i = 0; p && i < n && i < LK_SLIDING_TEXT_MAX && p[i] != 0; ++i) a_Text[i] = p[i];
  dsc0_DisplaySlidingText(a_Text, n < LK_SLIDING_TEXT_MAX ? n : LK_SLIDING_TEXT_MAX, font, screen, back, colour);
}

void lk4_4Mute(u8 v_Mute) {
  const u8 status = v_Mute == 1 ? 1 : 0;
  Send(PROCESS_HAU, MOBI_HAU_SET_USER_MICRO_REQ, &status, 1);
}

void lk4_9ChangeOrgan(u8 type, u8 organ) {
  const u8 body[2] = {type, organ};
  Send(PROCESS_HAU, MOBI_HAU_CHANGE_ORGAN_REQ, body, 2);
}

void lk4_5ActivateLed(u16, u16, u16) {}
void lk4_6DeactivateLed() {}

void lk4_Whisper(u8 v_Whisper) {
  LK_TRACE(LK_TRACE_DISPLAY_LEVEL, "lk4_Whisper [%d]", v_Whisper);
  LK_TRACE(LK_TRACE_SUPERVISOR, "Execute lk4_Whisper v_Whisper=%d", v_Whisper);
  v_Hau_Wisper_OnOff = v_Whisper == 1 ? 0 : 1;  // the audio process's value for whisper on is 0
  const t_TimerID id = Rtk_TimerId(Rtk_Identity(0, PROCESS_HAU), HAU_TIM_WHISPER);
  // Stopping the timer first makes a repeated call begin the full period again. Its identity and
  // task are those of PROCESS_HAU, so the expiry belongs there.
  RtkStopTimer(id);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(PROCESS_HAU), HAU_WHISPER_TICKS, RTK_TIMER_ONE_SHOT, 0);
}

// ---- Display and key light --------------------------------------------------------------
bool stopwatch_flag, java_download_flag;

namespace {
constexpr u32 kLightMs[5] = {10000, 30000, 60000, 180000, 600000};
constexpr u32 kDimMs[5] = {0, 5000, 30000, 60000, 180000};
constexpr u32 kNoTimeout = 0xFFFFFFFF, kKeepLit = 0xFFFFFC18;  // the stopwatch's and the SOS run's dim time (-1,000)
constexpr u16 LK_TRACE_LIGHT = 92;

// A setting past the table takes the last entry: 7 reads index 4, which is 600000 ms in kLightMs.
u32 Listed(const u32 (&table)[5], u8 setting) { return table[setting < 5 ? setting : 4]; }

// The main light for the cyclic process: active then dim time, as it reads them.
void MainLight(u32 active, u32 dim) {
  // Both lk4_MainLightReq and lk4_BackLight end here, so the SOS run overrides whatever times they
  // chose.
  if (lkv_gv_SmsSosActivate() && gv_SmsSosExecute) active = 0, dim = kKeepLit;
  u8 body[8];
  // Each time is sent low byte first, whatever the processor's byte order: 10000 (0x2710) becomes
  // 10 27 00 00 in hexadecimal.
  for (int k = 0; k < 4; ++k) {
    body[k] = static_cast<u8>(active >> (8 * k));
    body[4 + k] = static_cast<u8>(dim >> (8 * k));
  }
  Send(PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, body, sizeof body);
}
void KeyLight(u32 active, u16 loop) {
  u8 body[8] = {static_cast<u8>(active),
                static_cast<u8>(active >> 8),
                static_cast<u8>(active >> 16),
                static_cast<u8>(active >> 24),
                0,
                0,
                static_cast<u8>(loop),
                static_cast<u8>(loop >> 8)};
  Send(PROCESS_CYC, MOBI_CYC_ACTIVE_BACKLIGHT_REQ, body, sizeof body);
}
bool LowBatteryNoCharger() {
  return hen7_73GetLowBattLevelState() && !(s_env_DeviceStatus.v_Flags & ENV_DEVICE_CHARGER);
}
}  // namespace

void lk4_MainLightReq(u32 vp_ActiveMs, u32 vp_DimMs) { MainLight(vp_ActiveMs, vp_DimMs); }
u32 lk4_SettingLightMs() { return Listed(kLightMs, lkv_gv_backlight()); }
u32 lk4_SettingDimMs() { return Listed(kDimMs, lkv_gv_dim()); }

bool lk4_FolderClosed() { return FolderCloseId != 0 && Flip_On_Off_Flag != 1; }

// With stored set, the times come from the settings and the phone's state. Otherwise id 0
// addresses the main light and other ids the key light, where on_sec 0 switches off.
void lk4_BackLight(u8 id, u16 on_sec, bool stored) {
  const bool folder_closed = FolderCloseId != 0;
  if (stored) {
    if (lk4_FolderClosed()) {
      // This return comes before the two flags are cleared, so they still apply to the next stored
      // request.
      KeyLight(2000, lkv_gv_SetExtBacklightMode());
      return;
    }
    u32 active = Listed(kLightMs, lkv_gv_backlight()), dim = 0;
    // The order of these tests is the priority: a low battery without charger wins over the
    // stopwatch, for example, and the user's dim setting counts only when no special state holds.
    if (LowBatteryNoCharger()) {
      dim = 5000, active = 0;
    } else if (lk_GetInputStartState() == 1) {
      dim = 60000;
    } else if (stopwatch_flag) {
      dim = kKeepLit;
    } else if (java_download_flag) {
      dim = 0, active = u32{on_sec} * 1000;
    } else if (lk_IsKeyLockedOperational()) {
      dim = 5000, active = 3000;
    } else if (lka_cal4_43IsCallInStateLcdOn()) {
      active = kNoTimeout;
    } else {
      dim = Listed(kDimMs, lkv_gv_dim());
      if ((lka_wpi_GetState() & 0x0F) == 2 && !(gs_look.v_flag & FL_INCALL)) {
        dim = 60000;
        LK_TRACE(LK_TRACE_LIGHT, "lk4_BackLight: browser activated, flags 0x%x", gs_look.v_flag);
      }
      // Since lk4_FolderClosed has already returned above, this applies when FolderCloseId is set
      // but Flip_On_Off_Flag is 1.
      if (folder_closed) active = 5000;
    }
    // The flags serve one request and are cleared even if an earlier test decided the times.
    stopwatch_flag = java_download_flag = false;
    MainLight(active, dim);
    return;
  }
  if (id == 0) {
    if (on_sec == 0) {
      Send(PROCESS_CYC, MOBI_CYC_DEACTIVE_MAINLIGHT_REQ, nullptr, 0);
      return;
    }
    // Switching off was handled above and works with FolderCloseId set; only switching on is
    // refused, which also leaves gv_alarming as it was.
    if (folder_closed) return;
    u32 active = u32{on_sec} * 1000, dim = 0;
    // The low-battery dim time is 60000 ms here, against 5000 in the stored case.
    if (LowBatteryNoCharger())
      dim = 60000, active = 0;
    else if (lk_IsKeyLockedOperational())
      dim = 5000, active = 3000;
    else if (lka_cal4_43IsCallInStateLcdOn())
      active = kNoTimeout;
    MainLight(active, dim);
    gv_alarming = 0;
    return;
  }
  if (on_sec == 0) {
    Send(PROCESS_CYC, MOBI_CYC_DEACTIVE_BACKLIGHT_REQ, nullptr, 0);
    return;
  }
  if (folder_closed) KeyLight(u32{on_sec} * 1000, 1);
}

// ---- Key tones ----------------------------------------------------------------------------
u8 gv_DigitKeyInIdle;

namespace {
// The tones of the LK_KEY_TONE_MEL1 mode for the digit tones (100, 91 ... 99, 101, 102).
constexpr u8 g_tKeytoneMap[12][2] = {{100, 138}, {91, 139}, {92, 140}, {93, 141}, {94, 142},  {95, 143},
                                     {96, 144},  {97, 145}, {98, 146}, {99, 147}, {101, 148}, {102, 149}};
constexpr u16 kSoundSettingsBlock = 0x0F01;

bool IsDigitTone(u8 id) { return id >= LK_TONE_DIGIT_FIRST && id <= LK_TONE_DIGIT_LAST; }

void Play(u8 id, u8 level, u8 priority) { hmel1_20SendStartMessageExt(id, level, priority, 0, 0, 1, nullptr); }

// The in-call key-tone level: bits 2 to 4 of the sound settings' first word.
u8 InCallLevel() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(kSoundSettingsBlock);
  if (p == nullptr) return lkv_keytone_volume();
  const u32 w = (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3];
  // The three bits lie in the fourth byte, so the level is 0 to 7: a byte of 0x16 gives 5.
  return static_cast<u8>((w >> 2) & 7);
}
}  // namespace

u8 AnimationTimerId;

u8 lk_Get_Indicative_Tones_State() { return lkv_gv_indicative_tones() ? 1 : 0; }

void hmel1_20SendStartMessage_chk(u8 id, u8 level, u8 priority, u32, u8) {
  LK_TRACE(LK_TRACE_SUPERVISOR, "###Mel start ID=%d", id);
  if ((gs_look.v_flag & FL_SWITCH_OFF) && id != 130) return;
  // These two tones follow the indicative-tones setting, except in an active STK session whose
  // command type is 0x20.
  if (lk_Get_Indicative_Tones_State() == 0 && (id == 133 || id == 134) &&
      !((gs_look.v_flag & FL_STK_SESSION_ACTIVE) && gv_TypeofCommand == 0x20))
    return;
  hmel1_20SendStartMessageExt(id, level, priority, 0, 0, 1, nullptr);
}

// The early returns decide whether the key sounds at all, then the level is chosen, then the alert
// mode picks tone and priority.
void generate_key_tone(u8 id) {
  const bool calls = lka_cal4_4AreAnyCallsPresent();
  if (gv_FmRadioStatus != 0) return;
  if (lkv_gv_CallStopRingtone() == 0 && lka_cal4_3IsCallInState(LK_CALL_MT_ALERT_STATE)) return;
  // During a call digit tones need lkv_gv_DtmfSet; other key tones pass.
  if (IsDigitTone(id) && lkv_gv_DtmfSet() == 0 && calls) return;
  // The key-tone volume is the default. A call present but none in LK_CALL_MT_SETUP_STATE takes
  // the in-call level; failing that, a running auto redial forces level 1.
  u8 level = lkv_keytone_volume();
  if (calls && !lka_cal4_3IsCallInState(LK_CALL_MT_SETUP_STATE))
    level = InCallLevel();
  else if (lkv_gv_AutoRedialInProgress() == 1)
    level = 1;
  switch (lkv_gv_keytone_alert()) {
    case LK_KEY_TONE_BEEP:
      if (IsDigitTone(id)) LK_TRACE(LK_TRACE_DISPLAY_LEVEL, "==here=3=[%d]==", id);
      Play(id, level, 2);
      break;
    case LK_KEY_TONE_TONE:
      Play(id, level, 2);
      break;
    case LK_KEY_TONE_MEL1:
      // The melody tones are for digits typed in the ED_DIAL_PREP editor with no call present;
      // other keys in this mode sound as in the tone mode.
      if (IsDigitTone(id) && !calls && gv_DigitKeyInIdle == 1 && gs_Editor.p_EditorSpec &&
          gs_Editor.v_Editor == ED_DIAL_PREP) {
        // The loop needs no break: a replaced id, such as 139 for 91, matches no first column, so
        // it cannot be mapped twice.
        for (const auto& pair : g_tKeytoneMap)
          if (pair[0] == id) id = pair[1];
        gv_Xylophone = 1;
        Play(id, level, 4);
      } else {
        Play(id, level, 2);
      }
      break;
    // Even with key tones off, these two ids are still played.
    case LK_KEY_TONE_OFF:
      if (id == LK_TONE_ALWAYS_1 || id == LK_TONE_ALWAYS_2) Play(id, level, 2);
      break;
    default:
      break;
  }
}
