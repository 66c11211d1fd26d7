// The dispatcher of the look: every event of process 51 goes through the
// routing stage, the current screen's event parsers, the script interpreter
// and the root machine; then a stored screen of the current call state comes
// back, stored messages are replayed through the same stages, the idle screen
// is redrawn and the hardware watchdog is kicked.
#include <cstring>
#include "basictypes.h"

#include "dinhw.h"
#include "hw.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk2edit.h"
#include "lk1stage.h"
#include "lk4disp.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "rtkconf.h"

t_mes s_mes;
t_mes* const p_mes = &s_mes;
t_look gs_look;
u8 gv_CbIdleUpdate;

namespace {
constexpr u16 LK_HOLD_BROWSER = 0x200;  // replay filter bit: keep the browser's messages stored
constexpr u32 LK_NO_KEYLOCK_REPORT = FL_KEYLOCK | FL_CALL_ENDED | FL_INCALL | FL_AT_CALL;

// The kind of a message: from the low three bits of its operation type, with
// four operation types fixed by number.
u8 KindOf(t_OperationType vp_Op) {
  switch (vp_Op) {
    case 0x2121:
    case 0x2101:
      return LK_MSG_CNF;
    case 0x2102:
      return LK_MSG_ERR;
    case 0x0A1B:
      return LK_MSG_IND;
    default:
      break;
  }
  // The two low-bit values no family uses count as confirmations.
  static constexpr u8 a_Kind[8] = {LK_MSG_REQ, LK_MSG_CNF, LK_MSG_ERR, LK_MSG_IND,
                                   LK_MSG_RSP, LK_MSG_RJT, LK_MSG_CNF, LK_MSG_CNF};
  return a_Kind[vp_Op & 7];
}

bool MachineIdle() { return gs_look.s_me.v_State == MCC_ZERO_S; }
bool InCall() { return (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0; }

// One pass of the stages over the event in s_mes.
void RunStages() {
  LK_TRACE(91, "Y_Dispatch() : For Start (%x) Name (%s) Timer(%d)", s_mes.v_OperationType,
           s_mes.p_DebugString != nullptr ? s_mes.p_DebugString : "", s_mes.v_IsTimer);
  const u8 routed = gs_lk_Stages.p_Rout();
  const u8 parsed = gs_lk_Stages.p_EventParser(&s_mes);
  if (routed != 1 && parsed == 0) {
    if (lk1_2menu_edit_fsm() != LK_CONSUMED) gs_lk_Stages.p_Root();
  }
  if (MachineIdle() && lk6_3IsContextStored(LK_CTX_CALL_STATE)) lk6_1RestoreContext(LK_CTX_CALL_STATE, 0);
}

u16 ReplayFilter() {
  u16 filter = gs_look.s_me.v_MsgToBeRestored;
  if (!MachineIdle()) {
    filter |= LK_HOLD_BROWSER;
  } else if (InCall()) {
    LK_TRACE(91, "lk1_1rout_fsm>>FL_INCALL>>MES_NO_WAP");
    filter |= LK_HOLD_BROWSER;
  }
  return filter;
}

void RedrawIdle() {
  if ((gs_look.v_flag & FL_SWITCH_OFF) || !MachineIdle()) return;
  if (!gs_look.v_UpdateIdleScreen && !gs_look.v_UpdateIdleScreenStore && !gv_CbIdleUpdate) return;
  if ((gs_look.v_flag & LK_NO_KEYLOCK_REPORT) == 0 && gv_AccKeylockEmergency == 1) {
    lk4_KeylockInd(1);
    lk2_12start_menu_edit_fsm(mcc_lk_Popup_keypad_locked, nullptr);
    gs_look.v_UpdateIdleScreen = false;
  }
  if (!MachineIdle()) return;
  gs_lk_Stages.p_IdleScreen();
  gs_look.v_UpdateIdleScreenStore = false;
  // A list text or a bubble text of the screen that was left slides no more.
  if (gv_CurrentTextSliding == 1) lk_StopTimer(TIMER_DISP);
  if (gv_CurrentBubbleSliding == 1) lk_StopTimer(TIMER_DEFAULT);
  gv_CurrentTextSliding = gv_CurrentBubbleSliding = 0;
}
}  // namespace

void lk2_30SaveMessage(const t_RtkObject* pp_Obj) {
  // The key fields keep the last key report's values for every other event.
  s_mes.p_DebugString = nullptr;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    s_mes.v_IsTimer = true;
    s_mes.v_TimerID = pp_Obj->u_ReceivedObj.v_TimerID;
    s_mes.v_Inparam = nullptr;
    s_mes.v_MessageType = 0;
    return;
  }
  s_mes.v_IsTimer = false;
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE) {
    // Task events carry no message: they reach the stages as their operation type.
    s_mes.v_OperationType = RTK_OP_EVENTS;
    s_mes.s_Transmitter = 0;
    s_mes.v_Inparam = nullptr;
    s_mes.v_MessageType = 0;
    return;
  }
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  s_mes.v_OperationType = m->v_OperationType;
  s_mes.s_Transmitter = m->s_Transmitter;
  s_mes.v_Inparam = m;
  s_mes.v_MessageType = KindOf(m->v_OperationType);
  s_mes.p_DebugString = lk2_35GetMsgDebugString(&s_mes);
  // The key fields, only from a key report long enough to hold them.
  constexpr u16 LK_KEY_AT = 12, LK_PRESS_AT = 13, LK_DIGIT_AT = 14;
  if (m->v_OperationType == APPI_EDP_KEY_INFO_IND && m->v_Length > LK_DIGIT_AT) {
    const u8* b = reinterpret_cast<const u8*>(m);
    s_mes.v_KeyInfo = b[LK_KEY_AT];
    s_mes.v_TypeOfPress = b[LK_PRESS_AT];
    s_mes.v_DigitValue = b[LK_DIGIT_AT];
  }
}

t_RtkState lk1_0dispatch(t_RtkObject* pp_Obj) {
  lk2_30SaveMessage(pp_Obj);
  for (;;) {
    RunStages();
    if (gs_look.v_flag & FL_SWITCH_OFF) break;
    if (gs_lk_Stages.p_GetStoredMsg(ReplayFilter(), &s_mes) == nullptr) break;
  }
  RedrawIdle();
  LK_TRACE(91, "Y_Dispatch() : For End gs_look.s_me.v_State(%s)",
           gs_look.s_me.v_State < NB_MCC_CMD ? mcc_proc[gs_look.s_me.v_State].mcc_name : "");
  hw_write16(DIN_WATCHDOG, DIN_WATCHDOG_KICK);
  return nullptr;
}

void lk_StartTimer(u8 vp_Timer, u32 vp_Ticks, u32 vp_Precision) {
  if (vp_Timer >= MAX_TIMER) return;  // not a look timer: its identity would fall outside the look's range
  RtkStartTimer(lk_TimerIdentity(vp_Timer), Rtk06_3DetermineTaskNumber(PROCESS_MMI), vp_Ticks, RTK_TIMER_ONE_SHOT,
                vp_Precision);
}
void lk_StartPeriodicTimer(u8 vp_Timer, u32 vp_Ticks, u32 vp_Precision) {
  if (vp_Timer >= MAX_TIMER) return;
  RtkStartTimer(lk_TimerIdentity(vp_Timer), Rtk06_3DetermineTaskNumber(PROCESS_MMI), vp_Ticks, RTK_TIMER_PERIODIC,
                vp_Precision);
}
void lk_StopTimer(u8 vp_Timer) {
  if (vp_Timer < MAX_TIMER) RtkStopTimer(lk_TimerIdentity(vp_Timer));
}

// Sets the key-lock flag and shows the keypad-locked report.
const t_mcc mcc_lk_Popup_keypad_locked[] = {
    {MCC_BS, SG_SET, 14, 1, 0, nullptr, 0},     {MCC_FLAG, 0, 1, 0, 0x0001, nullptr, 0},
    {MCC_INIT_RESTORE, 0, 0, 0, 0, nullptr, 0}, {MCC_REPORT, 0, 0, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// The key lock's reports (KEYLOCK_TYPE1, titled "Information"), each shown for two seconds, during
// which the star key unlocks: a key the lock refuses, "Keypad locked", and the unlock soft key,
// "Press * to unlock".
namespace {
constexpr u16 LK_LABEL_KEYPAD_LOCKED = 3225, LK_LABEL_PRESS_STAR = 3226, LK_KEYLOCK_REPORT_SECONDS = 2;
constexpr u16 LK_SET_REQ_KEYLOCK_IND = 14;  // the settings application tells the environment manager
constexpr u16 LK_FLAG_CLEAR = 0, LK_FLAG_KEYLOCK = 0x0001;
}  // namespace
const t_mcc mcc_lk_keylocked_Invalid_Key[] = {
    {MCC_REPORT, REPORTTYPE_KEYLOCK_TYPE1, LK_KEYLOCK_REPORT_SECONDS, 0, LK_LABEL_KEYPAD_LOCKED, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_lk_keylocked_valid_Key[] = {
    {MCC_REPORT, REPORTTYPE_KEYLOCK_TYPE1, LK_KEYLOCK_REPORT_SECONDS, 0, LK_LABEL_PRESS_STAR, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// Unlocked by the star key: the environment manager hears of it, the key-lock flag goes and the
// idle screen that follows offers the menu again.
const t_mcc mcc_lk_Popup_keypad_Unlocked[] = {
    {MCC_BS, SG_SET, LK_SET_REQ_KEYLOCK_IND, 0, 0, nullptr, 0},
    {MCC_FLAG, 0, LK_FLAG_CLEAR, 0, LK_FLAG_KEYLOCK, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// Asks whether to lock the keypad (the confirmation of application 22 with 3224, the
// question's own wait): the left soft key locks it (mcc_lk_Popup_keypad_locked), the right
// soft key, End and Cancel leave the question; the right side shows the exit icon (44).
namespace {
constexpr u16 LK_LOCK_QUESTION = 3224, LK_EXIT_ICON_ID = 44;
constexpr u16 LK_LOCK_QUESTION_KEYS = 0x0100 | 0x0200 | 0x0002 | 0x0008;  // soft keys 1 and 2, End, Cancel
constexpr u8 LK_APP_LOCK_QUESTION = 22;
}  // namespace
const t_mcc mcc_lk_Popup_keypad_locked_confirm[] = {
    {MCC_CONFIRM, LK_APP_LOCK_QUESTION, LK_LOCK_QUESTION, LK_EXIT_ICON_ID, LK_LOCK_QUESTION, nullptr,
     LK_LOCK_QUESTION_KEYS},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
