// The restore element of display texts (see lk6rest.h): a display text
// registered on a screen lives in the screen's restore slot; storing the
// screen stops its moving and gives back its sliding strip and user timer,
// restoring it draws it again (over a popup's watermark when it is a popup's
// scrolling text) and moves it on, and its event parser steps a sliding or
// shifting text on its user timer and scrolls a text with a scroll bar by the
// up and down keys.
#include <cstring>
#include "basictypes.h"

#include "kre1draw.h"
#include "kre1text.h"
#include "lk1look.h"
#include "lk2key.h"
#include "lk2utim.h"
#include "lk4disp.h"
#include "lk6rest.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8wid.h"
#include "lk9dtext.h"
#include "rtkgener.h"

t_DspText* gs_DspText;

namespace {
constexpr u32 LK_FLAG2_NO_WATERMARK = 1u << 6;  // v_flag2: the popup watermark is not drawn under texts
constexpr u32 LK_FLAG_KEYLOCK = 1u << 0;        // v_flag: the keypad is locked
constexpr u16 LK_WATERMARK_FIRST = 71, LK_WATERMARK_LAST = 77;
// The moving texts' steps: a sliding text waits at either end and moves one pixel a step.
constexpr u32 LK_SLIDE_END_MS = 1000, LK_SLIDE_STEP_MS = 70, LK_SHIFT_STEP_MS = 500;
constexpr u32 LK_RESTORE_SLIDE_MOVING_MS = 100, LK_RESTORE_SLIDE_END_MS = 700, LK_RESTART_MOVE_MS = 70;

// Without a free slot a text is still drawn from this record; it is destroyed
// before it is used again, so that its pool copy and timer are never lost.
t_DspText s_Unregistered;
bool v_UnregisteredUsed;

u16 Wrap(const t_DspText& dt) { return dt.DspTextExtInfo.TextStyle.wrap & 0xFF00; }
bool Slides(const t_DspText& dt) { return dt.Text.scrollinfo.FlagShift != 0 && Wrap(dt) == KDX_TEXTWRAP_SLIDING; }
bool Shifts(const t_DspText& dt) { return dt.Text.scrollinfo.FlagShift != 0 && Wrap(dt) == KDX_TEXTWRAP_SHIFT; }

void FreeStrip(t_DspText& dt) {
  const u8 strip = dt.Text.scrollinfo.screenID;
  if (Slides(dt) && strip < LK_NB_SLIDING_STRIP) fScreenID[strip] = 0;
}
void GiveBackTimer(t_DspText& dt) {
  if (dt.TxtTimerID == LK_NO_USER_TIMER) return;
  lk2_StopTimer(dt.TxtTimerID);
  lk2_EndTimer(dt.TxtTimerID);
  dt.TxtTimerID = LK_NO_USER_TIMER;
}
void MarkAll(t_DspText& dt) { dt.stObj[0] = dt.stObj[1] = dt.stObj[2] = 1; }

bool OverWatermark(const t_DspText& dt) {
  return (gs_look.v_flag2 & LK_FLAG2_NO_WATERMARK) == 0 && dt.Scrollbar.Type != 0 &&
         IconTimerId >= LK_WATERMARK_FIRST && IconTimerId <= LK_WATERMARK_LAST;
}
// Draws the text, over the popup's watermark when it is a popup's scrolling text.
void Draw(t_DspText& dt) {
  if (OverWatermark(dt)) {
    ClearScreen(&dt.DspTextExtInfo.TotalPos);
    lk_DrawWatermark_Popup(static_cast<u8>(IconTimerId));
    DspText_Display2(&dt);
  } else {
    DspText_Display(&dt);
  }
}
void Refresh(const t_Position_t& p) {
  lk4_9LcdInvalidate(static_cast<s16>(p.x), static_cast<s16>(p.y), static_cast<s16>(p.w), static_cast<s16>(p.h), 0, 0);
}
// The wait before the next step of a sliding text: long at either end, short while it moves.
u32 SlideStepMs(const kdxTextScrollInfo_t& sc) {
  return sc.slidingpos == 0 || sc.slidingpos == sc.MaxSlidingWidth ? LK_SLIDE_END_MS : LK_SLIDE_STEP_MS;
}

// The value of an internal event: the first u16 of the body past the kernel header.
u16 InternalEvent(const t_mes* pp_Mes) {
  if (pp_Mes == nullptr || pp_Mes->v_Inparam == nullptr) return EVT_INTER_NONE;
  const auto* h = static_cast<const t_MsgHeader*>(pp_Mes->v_Inparam);
  if (h->v_Length < sizeof(t_MsgHeader) + sizeof(u16)) return EVT_INTER_NONE;
  u16 v = 0;
  std::memcpy(&v, h + 1, sizeof v);
  return v;
}

// The slot of a record on the current screen (its parents and children are named by slot).
u8 SlotOf(const void* pp_Data) {
  const t_RestoreProc* a = gs_look.s_me.a_RestoreProc;
  for (u8 i = 0; i < LK_NB_RESTORE_PROC; ++i)
    if (&a[i].s_RestoreData == pp_Data) return i;
  return LK_NO_RESTORE_SLOT;
}
void RedrawWithRelations(t_DspText& dt) {
  lk6_common_parent_display(RESTORE_DSPTEXT, &dt);
  Draw(dt);
  lk6_common_child_display(RESTORE_DSPTEXT, &dt);
}
}  // namespace

t_DspText* lk6_look_dsptext_register() {
  // Registered off the shown screen, so that no relation is made before the
  // caller has laid the text out (lk6_dsptext_relate makes them then).
  static t_DspText s_Blank;
  s_Blank = t_DspText{};
  s_Blank.DspTextExtInfo.DspTarget = 1;
  const u8 slot =
      lk6_RegisterRestoreProcedure(RESTORE_DSPTEXT, &s_Blank, lk6_look_dsptext_store, lk6_look_dsptext_restore,
                                   lk6_look_dsptext_parser, lk6_look_dsptext_destroy);
  t_DspText* dt = static_cast<t_DspText*>(lk6_GetRestoreData(RESTORE_DSPTEXT, slot));
  if (dt == nullptr) {
    if (v_UnregisteredUsed) lk_DspText_TextDestroy(&s_Unregistered);
    v_UnregisteredUsed = true;
    dt = &s_Unregistered;
  }
  *dt = t_DspText{};
  std::memset(dt->nbParent, LK_NO_RESTORE_SLOT, sizeof dt->nbParent);
  std::memset(dt->nbChild, LK_NO_RESTORE_SLOT, sizeof dt->nbChild);
  dt->State = 1;
  return dt;
}

void lk6_dsptext_relate(t_DspText* pp_Dt) {
  const u8 slot = SlotOf(pp_Dt);
  if (slot != LK_NO_RESTORE_SLOT) lk_find_and_make_relation(slot);
}

void lk6_look_dsptext_store(void* pp_Data) {
  t_DspText& dt = *static_cast<t_DspText*>(pp_Data);
  FreeStrip(dt);
  GiveBackTimer(dt);
  gs_DspText = nullptr;
}

void lk6_look_dsptext_restore(void* pp_Data) {
  t_DspText& dt = *static_cast<t_DspText*>(pp_Data);
  if (dt.State != 1) return;
  gs_DspText = &dt;
  MarkAll(dt);
  if (Slides(dt)) {
    // The strip was given back when the screen was stored: render the text again where it had slid to.
    const s16 pos = dt.Text.scrollinfo.slidingpos;
    kcp_ReleaseTextObj(&dt.Text);
    MakeDspTextComData(&dt);
    dt.Text.scrollinfo.slidingpos = pos;
    MarkAll(dt);
  }
  Draw(dt);
  if (Slides(dt)) {
    if (dt.TxtTimerID == LK_NO_USER_TIMER) dt.TxtTimerID = lk2_GetTimer();
    const kdxTextScrollInfo_t& sc = dt.Text.scrollinfo;
    lk2_StartTimer(dt.TxtTimerID, sc.slidingpos != 0 && sc.slidingpos != sc.MaxSlidingWidth ? LK_RESTORE_SLIDE_MOVING_MS
                                                                                            : LK_RESTORE_SLIDE_END_MS);
  } else if (Shifts(dt)) {
    if (dt.TxtTimerID == LK_NO_USER_TIMER) dt.TxtTimerID = lk2_GetTimer();
    lk2_StartTimer(dt.TxtTimerID, LK_SHIFT_STEP_MS);
  }
}

void lk6_look_dsptext_destroy(void* pp_Data, u8 vp_Mode, u8 vp_ClearType) {
  t_DspText& dt = *static_cast<t_DspText*>(pp_Data);
  if (gs_DspText == &dt) gs_DspText = nullptr;
  if (vp_Mode != LK_DESTROY_CLEAR) return;
  lk_DspText_TextDestroy(&dt);  // gives back the sliding strip and the user timer
  dt = t_DspText{};
  if (vp_ClearType == LK_CLEAR_TYPE_CURRENT) gs_DspText = nullptr;
}

u16 lk6_look_dsptext_parser(void* pp_Data, u16 vp_Event, t_mes* pp_Mes) {
  t_DspText& dt = *static_cast<t_DspText*>(pp_Data);
  gs_DspText = &dt;
  if (vp_Event >= EVT_TIMER_0 && vp_Event <= EVT_TIMER_6) {
    if (dt.TxtTimerID != vp_Event || dt.State != 1) return 0;
    MarkAll(dt);
    ChangeTextShift(dt.DspTextExtInfo.TextStyle.wrap, &dt.Text);
    RedrawWithRelations(dt);
    lk2_StartTimer(dt.TxtTimerID, Slides(dt) ? SlideStepMs(dt.Text.scrollinfo) : LK_SHIFT_STEP_MS);
    if (dt.DspTextExtInfo.DspTarget == 0) Refresh(dt.TextPos);
    return 1;
  }
  if (vp_Event == EVT_KEY_INFO) {
    if (dt.State != 1 || pp_Mes == nullptr || (pp_Mes->v_KeyInfo != KBD_KEY_UP && pp_Mes->v_KeyInfo != KBD_KEY_DOWN) ||
        (gs_look.v_flag & LK_FLAG_KEYLOCK) != 0 || dt.Scrollbar.Type == 0)
      return 0;
    const u8 key = pp_Mes->v_KeyInfo == KBD_KEY_UP ? LK_KEY_UP : LK_KEY_DOWN;
    if (dt.Text.textinfo.nb_lines > dt.Text.scrollinfo.lines_per_page && lk_MoveText(&dt, key) != 0) {
      generate_key_tone(LK_TONE_ACCEPT);
      // The frame and text, and the scroll bar whose thumb moved with them.
      MarkAll(dt);
      RedrawWithRelations(dt);
      Refresh(dt.DspTextExtInfo.TotalPos);
    } else {
      generate_key_tone(LK_TONE_REJECT);
    }
    return 1;
  }
  if (vp_Event == EVT_INTERNAL) {
    switch (InternalEvent(pp_Mes)) {
      case EVT_INTER_STOP_MOVE:
        lk2_StopTimer(dt.TxtTimerID);
        dt.State = 2;
        return 1;
      case EVT_INTER_RESTART_MOVE:
        dt.State = 1;
        lk2_StartTimer(dt.TxtTimerID, LK_RESTART_MOVE_MS);
        return 1;
      default:
        return 0;
    }
  }
  return 0;
}
