// The display-text instructions (see lk2stext.h).
#include "lk2stext.h"

#include <cstring>
#include "basictypes.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1appvar.h"

#include "hmelif.h"
#include "kre1draw.h"
#include "lk0trace.h"
#include "lk1ops.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk2wstate.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk9dtext.h"
#include "lk9mcfn.h"
#include "lk9util.h"

namespace {
using lk2w::Is;
using lk2w::IsInd;
using lk2w::IsKey;
using lk2w::IsTimer;
using lk2w::KeepForLater;
using lk2w::Next;

constexpr u8 LK_DT_TRACE = 33;
constexpr u16 LK_TEXT_OF_EDIT = 0xFFFF;
constexpr u32 FL_CLASS0_WAITING = 1u << 22;                                // v_flag
constexpr u32 FL_WAP_PUSH_WAITING = 1u << 6, FL_USSD_DIALOGUE = 1u << 20;  // v_flag2
constexpr u16 LK_RING_BLOCK = 0x0F06;
constexpr u8 LK_MEL_NOTICE_INCALL = 88, LK_MEL_NOTICE = 133;
constexpr u16 LK_SCROLL_REPLAY = 4;

// The copy a text is drawn from when asked, cut at a character boundary.
char s_Copy[LK_DISPLAY_TEXT_COPY];
// Returns a shared buffer, so the next call overwrites the text of the last one; null gives an
// empty string. The zero fill supplies the terminator.
const char* Copy(const char* pp_Text) {
  std::memset(s_Copy, 0, sizeof s_Copy);
  if (pp_Text == nullptr) return s_Copy;
  u16 n = 0;
  while (n < LK_DISPLAY_TEXT_COPY - 1 && pp_Text[n] != '\0') ++n;
  // Reached with text left over when the buffer is full. Bytes of the form 10xxxxxx continue a
  // UTF-8 character: with a buffer of 10, n is 9, and if bytes 8 and 9 are C3 A9 the loop goes
  // back to 8, dropping the whole character.
  if (pp_Text[n] != '\0')
    while (n > 0 && (static_cast<u8>(pp_Text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(s_Copy, pp_Text, n);
  return s_Copy;
}
// The USSD notification, ended within its buffer.
const char* UssdText() {
  // Static because the text is used after the return; a later call overwrites it.
  static char s_Ussd[LK_SS_USSD_NOTIFY_MAX + 1];
  std::memcpy(s_Ussd, lkv_UssdNotify(), LK_SS_USSD_NOTIFY_MAX);
  s_Ussd[LK_SS_USSD_NOTIFY_MAX] = '\0';
  return s_Ussd;
}
const char* FirstEditText() {
  lk3_1SetEditBufferPosition(LK3_FIRST);
  return lk3_3ReadEditBuffer();
}

void Invalidate(const t_Position_t& p) {
  lk4_9LcdInvalidate(static_cast<s16>(p.x), static_cast<s16>(p.y), static_cast<s16>(p.w), static_cast<s16>(p.h), 0, 0);
}
void InvalidateWholeScreen() { lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0); }

// Registers, lays out and draws a display text on the current screen.
t_DspText* Show(u8 vp_Layout, const char* pp_Text) {
  t_DspText* dt = lk6_look_dsptext_register();
  // The global follows the text shown last, and callers get the same pointer to read its position
  // from.
  gs_DspText = dt;
  lk_SetDspText(dt, vp_Layout, pp_Text);
  LK_TRACE(LK_DT_TRACE, "lk_SetDspText()");
  MakeDspTextComData(dt);
  LK_TRACE(LK_DT_TRACE, "MakeDspTextComData()");
  lk6_dsptext_relate(dt);
  dt->stObj[0] = dt->stObj[1] = dt->stObj[2] = 1;
  DspText_Display(dt);
  return dt;
}

// True under the key lock when at least one of the three waiting marks is set; the lock alone is
// not enough.
bool QuietCase() {
  return (gs_look.v_flag & FL_KEYLOCK) != 0 &&
         ((gs_look.v_flag & FL_CLASS0_WAITING) != 0 || (gs_look.v_flag2 & FL_WAP_PUSH_WAITING) != 0 ||
          (gs_look.v_flag2 & FL_SMS_OTA_SETTING) != 0);
}

void NoticeSound() {
  if ((gs_look.v_flag & FL_INCALL) != 0) {
    // Takes bits 3 to 6 of the settings word: 0x28 gives 5 and the notice sounds, 0x07 gives 0 and
    // it stays silent.
    lkv_gv_AlertsOnCall() = static_cast<u8>((lk_SettingsFirstWord(LK_RING_BLOCK) >> 3) & 0xF);
    if (lkv_gv_AlertsOnCall() != 0) hmel1_20SendStartMessageExt(LK_MEL_NOTICE_INCALL, 1, 2, 0, 0, 1, nullptr);
  } else {
    hmel1_20SendStartMessageExt(LK_MEL_NOTICE, lkv_keytone_volume(), 4, 0, 0, 1, nullptr);
  }
}
}  // namespace

// Shows a label or, with a2 = 0xFFFF, the edit text at its current position, then goes on without
// a wait. With a4 of 1 or 2 the text is drawn from the shared copy, and a3 = 1 invalidates just
// the area the text takes up.
u16 MCFN_MCC_DISPLAY_TEXT(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  const char* text =
      m.v_attrib2 != LK_TEXT_OF_EDIT ? reinterpret_cast<const char*>(lk_get_text(m.v_attrib2)) : lk3_3ReadEditBuffer();
  if (m.v_attrib4 == 1 || m.v_attrib4 == 2) text = Copy(text);
  t_DspText* dt = Show(static_cast<u8>(m.v_attrib1), text);
  if (m.v_attrib3 == 1) Invalidate(dt->DspTextExtInfo.TotalPos);
  return Next(pp_Me);
}

// Shows a text on the whole screen and waits in MCC_SCROLL_TEXT_S for a key of the filter in a2 or
// the time limit in a3.
u16 MCFN_MCC_SCROLL_TEXT(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  const u8 layout = static_cast<u8>(m.v_attrib1);
  if (QuietCase()) {
    // Under the key lock with a message waiting: the text only, no sound and no wait.
    Show(layout, FirstEditText());
    InvalidateWholeScreen();
    return Next(pp_Me);
  }
  if (layout == DT_EXTINFO_USSD || layout == DT_EXTINFO_USSD_NOTIFY) NoticeSound();
  Show(layout, layout == DT_EXTINFO_USSD_NOTIFY ? UssdText() : FirstEditText());
  InvalidateWholeScreen();
  LK_TRACE(LK_DT_TRACE, "DspText_Display()");
  pp_Me->v_KeyFilter = m.v_attrib2;
  // Zero means no time limit.
  if (m.v_attrib3 != 0) {
    const u32 s = m.v_attrib3;
    // Rounded down, then one added: 10 seconds give 1083 + 1 = 1084 ticks and a precision of 10 +
    // 1 = 11. The first product fits 32 bits up to 4294 seconds.
    lk_StartTimer(TIMER_DISPLAY, s * 1000000u / 9230u + 1u, s * 10u * 1000u / 9230u + 1u);
  }
  LK_TRACE(LK_DT_TRACE, "lk6_look_dsptext_register()");
  pp_Me->v_State = MCC_SCROLL_TEXT_S;
  lk2_set_keyboard(KBD_NORMAL_MENU);
  pp_Me->v_MsgToBeRestored = LK_SCROLL_REPLAY;
  return LK_CONSUMED;
}

u16 MCFN_MCC_SCROLL_TEXT_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return IsTimer(TIMER_DISPLAY) ? Next(pp_Me) : LK_CONSUMED;
  const bool ind = IsInd();
  // Read before the next line clears the mark, or the test for an ended call below would never see
  // an open dialogue.
  const bool ussd_open = (gs_look.v_flag2 & FL_USSD_DIALOGUE) != 0;
  if (ind) gs_look.v_flag2 &= ~FL_USSD_DIALOGUE;
  if (IsKey()) {
    if (!lk2w::KeyPasses(pp_Me)) {
      generate_key_tone(LK_TONE_REJECT);
      return LK_CONSUMED;
    }
    generate_key_tone(LK_TONE_ACCEPT);
    // Both timers are stopped so that neither expires into the next instruction.
    lk_StopTimer(TIMER_TEXT_SHIFT);
    lk_StopTimer(TIMER_DISPLAY);
    return Next(pp_Me);
  }
  if (ind) {
    // An ended call during an open USSD dialogue keeps the text for after the calls.
    const bool nocall = Is(APPI_CALL_ASYNC_DISCONNECT_IND) && ussd_open;
    return lk6_RunUserOperation(nocall ? MSG_SAVE_NOCALL_PASS : MSG_SAVE_CURCTX_PASS, &s_mes);
  }
  return KeepForLater();
}
