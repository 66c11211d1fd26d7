// The screen contexts: pushing the running machine onto the stack of its call
// state, popping one back (any of them, the others keeping their order),
// discarding one or all, and what the screen's restore procedures, saved
// screen and edit buffer do meanwhile.
#include "lk6ctx.h"

#include <cstring>
#include <initializer_list>
#include "basictypes.h"
#include "lk1appvar.h"

#include "din3def.h"
#include "dsc0low.h"
#include "kre1draw.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk2edit.h"
#include "lk3ebuf.h"
#include "lk5msg.h"
#include "lk4disp.h"
#include "lk1text.h"
#include "lk6rest.h"
#include "lk8list.h"
#include "lk8menu.h"
#include "lk9image.h"
#include "lk9ind.h"
#include "lk9input.h"
#include "lk9mcfn.h"
#include "lk9org.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "mg4if.h"
#include "hfm.h"

t_me ga_ContextInCall[LK_NB_CONTEXT];
t_me ga_ContextNoCall[LK_NB_CONTEXT];
u8 gv_IndexContextInCall;
u8 gv_IndexContextNoCall;
t_RestoreScrMem ga_RestoreScrMem[LK_NB_RESTORE_SCRMEM];

namespace {
constexpr u32 LK_FL_CONNECTED = 1u << 4;  // v_Flag of a stored screen: a call was connected
constexpr u8 LK_STK_STORED = 226;         // lk6_IsStateStored: the newest screen of a toolkit session
constexpr u8 LK_CLEAR_CURRENT = 3;
constexpr u32 LK_ASTPRESENT_TICKS = 217, LK_ASTPRESENT_PRECISION = 3;
constexpr u32 LK_ALARM_OUT_TICKS = 22, LK_ALARM_OUT_INCALL_TICKS = 76;
constexpr u8 LK_BROWSER_SCREEN = 4;  // the screen memory the browser draws on
static_assert(sizeof(t_RestoreScrMem::v_RestoreMem) == sizeof vScreenMem[0], "a saved screen is a whole screen");
// The animations a restored screen starts again (the built-in and user ones, not the menus').
constexpr u8 LK_FIRST_ANIMATION = 1, LK_LAST_ANIMATION = 21;
constexpr u8 LK_CLI_SHIFTING = 1u << 1;  // lkv_gv_CallShiftFlag(): the calling line slides
constexpr u8 LK_CLI_MODE_SLIDE = 2, LK_CLI_MODE_STILL = 0;
constexpr u16 LK_LABEL_FM_POWER_OFF = 3188;  // first row of the FM radio's option list

struct Stack {
  t_me* a;
  u8* count;
  bool incall;
};
Stack InCallStack() { return Stack{ga_ContextInCall, &gv_IndexContextInCall, true}; }
Stack NoCallStack() { return Stack{ga_ContextNoCall, &gv_IndexContextNoCall, false}; }
bool InCall() { return (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0; }
// The stack of a context type for storing, restoring and clearing one.
Stack StackOf(u8 vp_Type) {
  return vp_Type == LK_CTX_INCALL || (vp_Type == LK_CTX_CALL_STATE && InCall()) ? InCallStack() : NoCallStack();
}

void FreeScrMem(t_me& me, u8 vp_ClearType) {
  if (vp_ClearType == LK_CLEAR_CURRENT) return;
  t_RestoreScrMemProc& r = me.s_RestoreScrMemProc;
  if (r.v_FlagUse == 1 && r.v_ScrMemId < LK_NB_RESTORE_SCRMEM) ga_RestoreScrMem[r.v_ScrMemId].v_FlagUse = 0;
  r = t_RestoreScrMemProc{};
}
void KeepScrMem() {
  t_RestoreScrMemProc& r = gs_look.s_me.s_RestoreScrMemProc;
  if (r.v_FlagUse != 1) return;
  const u8 id = lk6_GetRestoreScrMemId();
  if (id >= LK_NB_RESTORE_SCRMEM) {
    // No saved screen names this one: its return must not take another screen's pixels.
    r.v_ScrMemId = LK_NB_RESTORE_SCRMEM;
    LK_TRACE(56, "RESTORE SCRMEM FULL");
    return;
  }
  r.v_ScrMemId = id;
  // The browser draws on its own screen while it is the root state.
  const u8 shown = gs_look.v_State == MMI_STATE_WAP ? LK_BROWSER_SCREEN : 0;
  std::memcpy(ga_RestoreScrMem[id].v_RestoreMem, vScreenMem[shown], sizeof ga_RestoreScrMem[id].v_RestoreMem);
  ga_RestoreScrMem[id].v_FlagUse = 1;
}
void BringBackScrMem() {
  t_RestoreScrMemProc& r = gs_look.s_me.s_RestoreScrMemProc;
  if (r.v_FlagUse != 1 || r.v_ScrMemId >= LK_NB_RESTORE_SCRMEM) {
    LK_TRACE(56, "NOT RESTORE SCRMEM");
    return;
  }
  t_RestoreScrMem& kept = ga_RestoreScrMem[r.v_ScrMemId];
  if (kept.v_FlagUse == 0) return;
  std::memcpy(vScreenMem[0], kept.v_RestoreMem, sizeof kept.v_RestoreMem);
  kept.v_FlagUse = 0;
}

// Destroys what a stored context holds: saved screen, restore procedures,
// what it left running, its edit buffer.
void Discard(t_me& me, u8 vp_ClearType) {
  FreeScrMem(me, vp_ClearType);
  lk6_ClearRestoreProc(&me, vp_ClearType);
  lk6_TerminateContext(&me, vp_ClearType);
  lk3_DestroyEditBuffer(&me);
}

// Moves context i (0-based) to the top of the stack, the ones above moving down.
void ToTop(const Stack& s, u8 i) {
  const u8 top = static_cast<u8>(*s.count - 1);
  if (i >= top) return;
  static t_me kept;  // a whole machine: kept off the look task's stack
  kept = s.a[i];
  std::memmove(&s.a[i], &s.a[i + 1], sizeof(t_me) * (top - i));
  s.a[top] = kept;
}
// The 0-based place of 1-based index I (0 the newest), or -1 when out of range.
int PlaceOf(const Stack& s, u8 vp_Index) {
  if (vp_Index > LK_NB_CONTEXT || vp_Index > *s.count) return -1;
  return vp_Index == 0 ? *s.count - 1 : vp_Index - 1;
}

bool StkScreenStored() {
  for (u8 i = 0; i < gv_IndexContextNoCall; ++i)
    if (ga_ContextNoCall[i].v_Flag & FL_STK_SESSION_ACTIVE) return true;
  return false;
}

void Store(u8 vp_Type, u8 vp_Nav);

bool IsStored(u8 vp_Type) {
  switch (vp_Type) {
    case LK_CTX_INCALL:
      return gv_IndexContextInCall != 0;
    case LK_CTX_CALL_STATE:
      return *StackOf(vp_Type).count != 0;
    default:
      return ((gs_look.v_flag & FL_AT_CALL) ? gv_IndexContextInCall : gv_IndexContextNoCall) != 0;
  }
}

bool IsMenuWait(u8 vp_State) { return vp_State == MCC_NAVIG_S || vp_State == MCC_NAVIGSD_S; }

// The stored screen takes the running animation and animated icon with it; they stop running.
void SaveAnimation(t_me& me) {
  me.v_TimerId = AnimationTimerId;
  me.v_AnimationFrame = AnimationTimerV;
  me.v_ITimerId = AnimIconTimerId;
  me.v_AnimIconFrame = AnimIconTimerV;
  AnimationTimerId = 0, AnimationTimerV = 0, AnimIconTimerId = 0, AnimIconTimerV = 0;
}
void SaveUserData(t_me& me, u8 vp_Nav) {
  if (IsMenuWait(me.v_State)) {
    lk_menu_api_SaveMenuData_NoCall(&me, vp_Nav);
    if (vp_Nav != 0) SaveAnimation(me);
  } else {
    SaveAnimation(me);
  }
  if (me.v_State == MCC_USER_EVENT_WAIT_S && me.p_mcc != nullptr)
    LK_TRACE(56, "Store(MCC_USER_EVENT_WAIT_S)==>(WaitId:%d)", me.p_mcc->v_attrib4);
}

// A started message or memo editor is stored once, on the no-call stack, by the events that
// interrupt it (a call alerting or ending, a key); its kept editor entry takes the screen's
// number. While it is stored no other event stores it again. Answers whether the general
// case is still to run.
bool EditorOnce() {
  if (gs_look.s_me.v_State != MCC_EDIT_S || gs_Editor.v_Started != 1) return true;
  const bool mg4 = gs_Editor.v_Editor == ED_MG4;
  if (!mg4 && gs_Editor.v_Editor != ED_NEWMEMO) return true;
  t_UdbEditor& kept = gs_StoreInputBuf[mg4 ? INPUT_STORE_MG4 : INPUT_STORE_MEMO];
  const u32 op = s_mes.v_OperationType;
  if (op == APPI_CALL_USER_ALERT_IND || op == APPI_CALL_ASYNC_DISCONNECT_IND || op == APPI_EDP_KEY_INFO_IND) {
    if (kept.v_InCtx != 0) {
      LK_TRACE(56, mg4 ? "***ALREADY SAVED MG4_EDIT CONTEXT***" : "***ALREADY SAVED NEWMEMO_EDIT CONTEXT***");
      return false;
    }
    Store(LK_CTX_NOCALL, 1);
    // The screen's store procedure kept the editor in its entry; the entry names the screen.
    kept.v_InCtx = gv_IndexContextNoCall;
    LK_TRACE(56, mg4 ? "***MG4_EDIT CONTEXT SAVE(%d) ***" : "***NEWMEMO_EDIT CONTEXT SAVE(%d) ***",
             gv_IndexContextNoCall);
    return false;
  }
  return kept.v_InCtx == 0;
}

void Store(u8 vp_Type, u8 vp_Nav) {
  t_me& me = gs_look.s_me;
  if (vp_Type == LK_CTX_CALL_STATE && !s_mes.v_IsTimer && (gs_look.v_flag & FL_STK_SESSION_ACTIVE) &&
      (s_mes.v_OperationType == APPI_CALL_USER_ALERT_IND || s_mes.v_OperationType == APPI_CALL_ASYNC_DISCONNECT_IND ||
       s_mes.v_OperationType == APPI_CALL_DISCONNECT_CNF)) {
    // A toolkit session's screen goes to the no-call stack, and only once.
    if (StkScreenStored()) {
      LK_TRACE(56, "***ALREADY SAVED STK CONTEXT***");
      return;
    }
    LK_TRACE(56, "***STK CONTEXT SAVE(%d) ***", gv_IndexContextNoCall + 1);
    vp_Type = LK_CTX_NOCALL;
  }
  if (vp_Type == LK_CTX_CALL_STATE && !s_mes.v_IsTimer && !EditorOnce()) return;
  const Stack s = StackOf(vp_Type);
  if (*s.count >= LK_NB_CONTEXT) {
    // The oldest screen of the stack gives way: the newest interruption is
    // the one the user comes back to first.
    LK_TRACE(56, "CONTEXT FULL(oldest screen dropped)");
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_CONTEXT_FULL | (s.incall ? 0u : 1u));
    ToTop(s, 0);
    Discard(s.a[*s.count - 1], vp_Type);
    --*s.count;
  }
  if (!s.incall && vp_Type == LK_CTX_NOCALL && InCall()) {
    me.s_MenuStack.v_Index = 0;
    me.s_MenuStack.v_MenuType = 0;
  }
  lk3_4StoreEditBuffer();
  KeepScrMem();
  lk6_RunStoreProc();
  SaveUserData(me, vp_Nav);
  me.v_Flag = gs_look.v_flag;
  s.a[*s.count] = me;
  // The running machine starts the next screen with nothing of this one (the saved menu record
  // is the stored screen's alone).
  std::memset(me.a_RestoreProc, 0, sizeof me.a_RestoreProc);
  me.s_UserData.p_Pointer = nullptr;
  me.s_RestoreScrMemProc = t_RestoreScrMemProc{};
  me.s_RestoreScrMemProc.v_FlagUse = 1;
  std::memset(&me.s_InterfaceLookSg, 0, sizeof me.s_InterfaceLookSg);
  ++*s.count;
  LK_TRACE(56, s.incall ? "lk6_0StoreContext(INCALL:%d)" : "lk6_0StoreContext(NOCALL:%d)", *s.count);
}

void ClearCurrent() {
  t_me& me = gs_look.s_me;
  lk6_ClearRestoreProc(&me, LK_CLEAR_CURRENT);
  lk3_DestroyEditBuffer(&me);
  if (Vstate_of_SavedContext != MCC_NAVIG_S && Vstate_of_SavedContext != MCC_NAVIGSD_S &&
      Vstate_of_SavedContext != MCC_ENAVIG_S)
    lk6_TerminateContext(&me, LK_CLEAR_CURRENT);
  LK_TRACE(56, "CLEAR CURRENT CONTEXT");
}

void Idle(t_me& me) {
  ClearCurrent();
  me.v_CallStackIndex = 0;
  me.v_State = MCC_ZERO_S;
  me.v_MsgToBeRestored = LK_REPLAY_ALL;
}

// A look timer started once for a time in seconds.
void StartForSeconds(u8 vp_Timer, u32 vp_Seconds) {
  const u32 ms = vp_Seconds * 1000;
  lk_StartTimer(vp_Timer, lk_MsToTicks(ms), lk_MsToTicks(ms / 100));
}

// The restored screen's animation starts again on its frame (a menu brings back its own). The idle
// screen's animations are the idle screen's: a script screen that took over from the idle screen
// carries its id without showing it, and it is not drawn over that screen when it returns.
bool IdleAnimation(u8 vp_Id) { return vp_Id == IDLE_ANIMATION || vp_Id == IDLE_ANIMATION_CALENDAR; }
void RestoreAnimation(const t_me& me) {
  if (me.v_TimerId < LK_FIRST_ANIMATION || me.v_TimerId > LK_LAST_ANIMATION || me.v_State == MCC_NAVIG_S ||
      IdleAnimation(me.v_TimerId))
    return;
  lk_StopTimer(TIMER_ANIMATION);
  AnimationTimerId = me.v_TimerId;
  AnimationTimerV = me.v_AnimationFrame;
  if (!DisplayAnimation(AnimationTimerV)) return;
  lk9_DrawAnimationFrame(arop, 0);
  lk9_StartFrameTimer(TIMER_ANIMATION, aduration);
}

void RestoreUserData(const Stack& s) {
  t_me& me = gs_look.s_me;
  switch (me.v_State) {
    case MCC_NAVIG_S:
    case MCC_NAVIGSD_S:
      if (!s.incall && (gs_look.v_flag & FL_INCALL)) {
        Idle(me);
      } else {
        lk_menu_api_RestoreMenuData_NoCall(&me);
      }
      break;
    case MCC_WAP_S:
      if (!s.incall) lk2_12start_menu_edit_fsm(mcc_wap_reactivate_browser, nullptr);
      break;
    default:
      break;
  }
  RestoreAnimation(me);
  switch (me.v_State) {
    case MCC_ASTPRESENT_S:
      lk_StartPeriodicTimer(TIMER_DISPLAY, LK_ASTPRESENT_TICKS, LK_ASTPRESENT_PRECISION);
      break;
    case MCC_ASTPRESENT_ENDTIMER_S:
      if (me.p_mcc != nullptr) StartForSeconds(TIMER_DISPLAY, me.p_mcc->v_attrib3);
      break;
    case MCC_TDISPLAY_S:
      if (me.p_mcc != nullptr) StartForSeconds(TIMER_DISPLAY, me.p_mcc->v_attrib2);
      break;
    case MCC_CONFIRM_S:
      if (s.incall) lk4_9LcdInvalidate(0, 0, LK_LCD_SIZE, LK_LCD_SIZE, 0, 0);
      break;
    case MCC_NAVIG_WORLDTIME:
      DspWorldTime.state = 0;  // the map is drawn again
      DisplayWorldTime();
      break;
    case MCC_NAVIG_ALARM:
      DisplayAlarm();
      break;
    case MCC_DISP_ALARM_OUT_S:
      lk_StartTimer(TIMER_ALARM_OUT, s.incall ? LK_ALARM_OUT_INCALL_TICKS : LK_ALARM_OUT_TICKS, 0);
      if (s.incall) DisplayAlarmOut(&DspAlarmOut);
      break;
    case MCC_DISP_IRDA_SERVER_S:
      if (!s.incall) lka_smtp0_Disp_Irda_Server();
      break;
    case MCC_DISP_IRDA_CLIENT_S:
      if (!s.incall) lka_smtp0_Disp_Irda_Client();
      break;
    case MCC_USER_EVENT_WAIT_S:
      if (me.p_mcc != nullptr && me.p_mcc->v_attrib4 == USER_WAIT_SMS_SENDING)
        Mg4_DisplaySendingNum(gv_SmsMsgIndexForSend, Mg4_BuildMsgPackets());
      if (me.p_mcc != nullptr)
        LK_TRACE(56,
                 s.incall ? "RestoreInCall(MCC_USER_EVENT_WAIT_S)==>(WaitId:%d)"
                          : "RestoreNoCall(MCC_USER_EVENT_WAIT_S)==>(WaitId:%d)",
                 me.p_mcc->v_attrib4);
      break;
    case MCC_LONG_LIST_SMS_INBOX_S:
    case MCC_LONG_LIST_SMS_OUTBOX_S: {
      // A list of messages that were all deleted meanwhile does not come back.
      const u16 left = me.v_State == MCC_LONG_LIST_SMS_INBOX_S ? lka_sms2_40GetTotalNumMsgInbox()
                                                               : lka_sms2_40GetTotalNumMsgOutbox();
      if (left == 0) {
        Idle(me);
        gv_idle_inout = 1;
      }
      break;
    }
    default:
      break;
  }
}

// The FM radio's screens, switched off meanwhile, come back as the radio's: its frequency
// preset, or its option list (first row "Power off").
void RestoreFmRadio() {
  if (gv_FmPower_onoff == 1) return;
  const t_me& me = gs_look.s_me;
  if (me.v_State == MCC_NAVIG_LIST_FM_RADIO) {
    lka_fm1_3DisplayFreqPre();
  } else if (me.v_State == MCC_NAVIG_LIST_NUMBER && DspList.NumberOfList != 0 && DspList.pList != nullptr &&
             DspList.pList[0].pText != nullptr &&
             std::strcmp(DspList.pList[0].pText, reinterpret_cast<const char*>(lk_get_text(LK_LABEL_FM_POWER_OFF))) ==
                 0) {
    FmRadioDisplayOptionMenu();
  }
}

void Restore(u8 vp_Type, u8 vp_Index) {
  const Stack s = StackOf(vp_Type);
  LK_TRACE(56, s.incall ? "lk6_1RestoreContext(INCALL:%d)" : "lk6_1RestoreContext(NOCALL:%d)", *s.count);
  const int at = PlaceOf(s, vp_Index);
  if (at < 0) {
    LK_TRACE(56, "lk6_1RestoreContext(ERR INDEX)");
    return;
  }
  if (*s.count != 0) {
    ToTop(s, static_cast<u8>(at));
    --*s.count;
    const t_me& popped = s.a[*s.count];
    if (s.incall && (popped.v_Flag & LK_FL_CONNECTED)) lk2_12start_menu_edit_fsm(mcc_call_restore_aoc, nullptr);
    ClearCurrent();
    gs_look.s_me = s.a[*s.count];
    lk3_5RestoreEditBuffer();
    BringBackScrMem();
    lk6_RunRestoreProc();
    RestoreUserData(s);
    lk2_set_keyboard(gs_look.s_me.v_KbdConfig);
    if (!s.incall) RestoreFmRadio();
    LK_TRACE(56, "Context restored");
  }
  // The status bar comes back with its screen, unless the screen drew over it (a screen that
  // stopped the main display's status icons, such as the ringing alarm).
  if (MainLcdIconDspID != 0)
    lk_DisplayIndicator(gs_look.s_me.v_IndicatorMainDisplay, gs_look.s_me.v_IndicatorSubDisplay);
  if (gs_look.s_me.v_State != MCC_EDIT_S) lk4_9LcdInvalidate(0, 0, LK_LCD_SIZE, LK_LCD_SIZE, 0, 0);
}

void ClearOne(u8 vp_Type, u8 vp_Index) {
  if (vp_Type == LK_CTX_CURRENT) {
    ClearCurrent();
    return;
  }
  if (!IsStored(vp_Type)) return;
  const Stack s = StackOf(vp_Type);
  const int at = PlaceOf(s, vp_Index);
  if (at < 0) {
    LK_TRACE(56, "lk6_ClearOneContext(ERR INDEX)");
    return;
  }
  LK_TRACE(56, s.incall ? "CLEAR CUR CTX INCALL(%d)" : "CLEAR CUR CTX NOCALL(%d)", *s.count);
  ToTop(s, static_cast<u8>(at));
  Discard(s.a[*s.count - 1], vp_Type);
  --*s.count;
}

void ClearAll(u8 vp_Type) {
  const bool nocall = vp_Type != LK_CTX_INCALL && !(vp_Type == LK_CTX_CALL_STATE && (gs_look.v_flag & FL_INCALL)) &&
                      !(gs_look.v_flag & FL_AT_CALL);
  const Stack s = nocall ? NoCallStack() : InCallStack();
  if (*s.count == 0 || *s.count > LK_NB_CONTEXT) return;
  LK_TRACE(56, s.incall ? "lk6_2ClearContext(INCALL:%d)" : "lk6_2ClearContext(NOCALL:%d)", *s.count);
  while (*s.count != 0) {
    Discard(s.a[*s.count - 1], vp_Type);
    --*s.count;
  }
}

void InitOne(u8 vp_Type) {
  if (vp_Type == LK_CTX_CURRENT || !IsStored(vp_Type)) return;
  const Stack s = StackOf(vp_Type);
  LK_TRACE(56, s.incall ? "<MMI>Init CT_INCALL Context(ctxIndex = %d)" : "<MMI>Init CT_NOCALL Context(ctxIndex = %d)",
           gv_IndexContextInCall);
  FreeScrMem(s.a[*s.count - 1], vp_Type);
  --*s.count;
}

u8 StateStored(u8 vp_Type, u8 vp_State) {
  const Stack s =
      vp_Type == LK_CTX_INCALL || (vp_Type == LK_CTX_CALL_STATE && InCall()) ? InCallStack() : NoCallStack();
  if (vp_State == LK_ANY_STATE) return *s.count;
  for (u8 i = *s.count; i > 0; --i) {
    const t_me& c = s.a[i - 1];
    if (vp_State == LK_STK_STORED ? (c.v_Flag & FL_STK_SESSION_ACTIVE) != 0 : c.v_State == vp_State) return i;
  }
  return 0;
}

void InitScrMem() { gs_look.s_me.s_RestoreScrMemProc.v_FlagUse = 0; }
void RegisterScrMem() { gs_look.s_me.s_RestoreScrMemProc.v_FlagUse = 1; }
}  // namespace

void lk6_InstallStages(t_lk_Stages& pp_Stages) {
  gv_IndexContextInCall = 0;
  gv_IndexContextNoCall = 0;
  for (t_RestoreScrMem& m : ga_RestoreScrMem) m.v_FlagUse = 0;
  pp_Stages.p_IsContextStored = IsStored;
  pp_Stages.p_RestoreContext = Restore;
  pp_Stages.p_ClearContext = ClearAll;
  pp_Stages.p_ClearOneContext = ClearOne;
  pp_Stages.p_InitOneContext = InitOne;
  pp_Stages.p_IsStateStored = StateStored;
  pp_Stages.p_InitRestoreScrMem = InitScrMem;
  pp_Stages.p_RegisterRestoreScrMem = RegisterScrMem;
  pp_Stages.p_StoreContext = Store;
}

const t_mcc* lk6_GetMccPtr(u8 vp_Type, u8 vp_Index) {
  if (vp_Type == LK_CTX_CURRENT) return gs_look.s_me.p_mcc;
  const Stack s = StackOf(vp_Type);
  if (*s.count == 0) return nullptr;
  const u8 i = vp_Index == 0 || vp_Index > *s.count ? *s.count : vp_Index;
  return s.a[i - 1].p_mcc;
}

u8 lk6_IsUserWaitStored(u8, u16 vp_WaitId) {
  for (u8 i = gv_IndexContextNoCall; i > 0; --i) {
    const t_me& c = ga_ContextNoCall[i - 1];
    if (c.v_State == MCC_USER_EVENT_WAIT_S && c.p_mcc != nullptr && c.p_mcc->v_attrib4 == vp_WaitId) return i;
  }
  return 0;
}

u16 lk6_RunUserOperation(u8 vp_Operation, t_mes* pp_Mes) {
  LK_TRACE(56, "lk6_RunUserOperation(Optype:%d, v_Status:%d)", vp_Operation, gs_look.s_me.v_State);
  switch (vp_Operation) {
    case MSG_SAVE_CURCTX_PASS:
    case MSG_SAVE_NOCALL_PASS:
    case MSG_SAVE_INCALL_PASS: {
      static constexpr u8 a_Type[3] = {LK_CTX_CALL_STATE, LK_CTX_NOCALL, LK_CTX_INCALL};
      lk6_0StoreContext(a_Type[vp_Operation], 1);
      [[fallthrough]];
    }
    case MSG_RESET_PASS:
      LK_TRACE(51, "MC_LK_RESET_M");
      lk6_ClearOneContext(LK_CTX_CURRENT, 0);
      lk2_11init_menu_edit_fsm();
      gs_look.s_me.v_MsgToBeRestored = LK_REPLAY_ALL;  // idle: every stored message may come back
      lk3_0InitEditBuffer();
      gs_look.s_me.v_OpenedWithEditStart = false;
      return LK_PASSED;
    case MSG_STORE_CONSUME:
      lk5_0StoreMsg(pp_Mes);
      return LK_CONSUMED;
    case MSG_CONTINUE:
      ++gs_look.s_me.p_mcc;
      return LK_GO_ON;
    default:
      return LK_CONSUMED;
  }
}

void lk6_ClearContextPtr(t_me* pp_Me) {
  lk6_ClearRestoreProc(pp_Me, LK_CLEAR_CURRENT);
  lk6_TerminateContext(pp_Me, LK_CLEAR_CURRENT);
  lk3_DestroyEditBuffer(pp_Me);
}

void lk6_TerminateContext(t_me* pp_Me, u8) {
  for (u8 t : {TIMER_TITLE_SLIDING, TIMER_ICON, TIMER_ANIMATION, TIMER_MAGIC4_ANIM, TIMER_SMS_TEXT_SHIFT})
    lk_StopTimer(t);
  // The call screen's calling line goes on sliding when it did.
  lka_cal4_30CliShowMode((lkv_gv_CallShiftFlag() & LK_CLI_SHIFTING) != 0 ? LK_CLI_MODE_SLIDE : LK_CLI_MODE_STILL);
  pp_Me->v_TimerId = 0;
  pp_Me->v_AnimationFrame = 0;
  pp_Me->v_SubAnimationFrame = 0;
  pp_Me->v_ITimerId = 0;
  pp_Me->v_AnimIconFrame = 0;
  pp_Me->v_IndicatorMainDisplay = 0;
  pp_Me->v_IndicatorSubDisplay = 0;
  AnimationTimerId = 0, AnimationTimerV = 0, AnimIconTimerId = 0, AnimIconTimerV = 0;
  LK_TRACE(56, "lk6_TerminateContext(v_State:%d)", pp_Me->v_State);
  switch (pp_Me->v_State) {
    case MCC_ZERO_S:
      break;
    case MCC_NAVIG_S:
    case MCC_NAVIGSD_S:
      lk_menu_api_TerminateMenu(pp_Me);
      break;
    case MCC_NAVIG_LIST_NUMBER:
    case MCC_NAVIG_LIST_RADIO:
    case MCC_NAVIG_LIST_FM_RADIO:
    case MCC_NAVIG_LIST_CHECK_FM_RADIO:
    case MCC_NAVIG_LIST_CHECK:
      lk_StopTimer(TIMER_LIST_TEXT_SLIDING);
      lk_StopTimer(TIMER_LIST_VALUE_SLIDING);
      break;
    case MCC_REPORT_S:
    case MCC_REPORT_M:
      lk_StopTimer(TIMER_DISPLAY);
      break;
    case MCC_DISP_ALARM_OUT_S:
      lk_StopTimer(TIMER_ALARM_OUT);
      lk_StopTimer(TIMER_USER_DELAY);
      break;
    default:
      lk_StopTimer(TIMER_ICON);
      lk_StopTimer(TIMER_ANIMATION);
      break;
  }
}

u8 lk6_GetRestoreScrMemId() {
  for (u8 i = 0; i < LK_NB_RESTORE_SCRMEM; ++i)
    if (ga_RestoreScrMem[i].v_FlagUse == 0) return i;
  return LK_NB_RESTORE_SCRMEM;
}

void ClearTimerId(u8 vp_TimerId) {
  for (u8 i = 0; i < gv_IndexContextNoCall; ++i)
    if (ga_ContextNoCall[i].v_TimerId == vp_TimerId) ga_ContextNoCall[i].v_TimerId = 0;
}
