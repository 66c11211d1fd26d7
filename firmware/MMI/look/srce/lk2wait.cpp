// The time and event waits of the screen scripts (see lk2wait.h): the delay,
// the pause until the greeting is over, the browser's hand-over, the marks
// the scripts set for other parts, and the user-event group whose rows list
// the reaction to each event, timer and key.
#include "lk2wait.h"

#include "basictypes.h"
#include "lk2wstate.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk5msg.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

u8 GreetingStartId;
u8 gv_sms_extract_email;
u16 ga_ActvieMenu_WaitingEvent[LK_WAIT_GROUPS][LK_WAIT_SLOTS];
u8 gv_ActiveMenu_WaitingEvent_StatusFlag;

namespace {
using lk2w::Is;
using lk2w::IsKey;
using lk2w::Next;
constexpr u16 LK_MAX_ROWS = 255;  // bound of the walk back to MCC_USER_EVENT_START (script data)
constexpr u16 LK_REPLAY_NONE = 0;
}  // namespace

void lk2_InitWaits() {
  // No greeting is played before the first screen: nothing to pause for.
  GreetingStartId = 1;
  gv_sms_extract_email = 0;
  gv_ActiveMenu_WaitingEvent_StatusFlag = 0;
  for (auto& g : ga_ActvieMenu_WaitingEvent)
    for (u16& e : g) e = 0;
}

// ---- The delay and the pause -----------------------------------------------------------------
u16 MCFN_MCC_DELAY(t_me* pp_Me) {
  const u32 ms = pp_Me->p_mcc->v_attrib2;
  lk_StartTimer(TIMER_USER_DELAY, lk_MsToTicks(ms), (((ms / 100) * 1000) / 4615) / 2 + 1);
  pp_Me->v_State = MCC_DELAY_S;
  pp_Me->v_MsgToBeRestored = LK_REPLAY_NONE;
  return LK_CONSUMED;
}
u16 MCFN_MCC_DELAY_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return s_mes.v_TimerID == lk_TimerIdentity(TIMER_USER_DELAY) ? Next(pp_Me) : LK_CONSUMED;
  return lk6_RunUserOperation(MSG_STORE_CONSUME, &s_mes);
}

u16 MCFN_MCC_PAUSE(t_me* pp_Me) {
  if (GreetingStartId == 1) return Next(pp_Me);
  pp_Me->v_State = MCC_PAUSE_S;
  pp_Me->v_MsgToBeRestored = LK_REPLAY_NONE;
  return LK_CONSUMED;
}
u16 MCFN_MCC_PAUSE_S(t_me* pp_Me) {
  if (GreetingStartId == 1) return Next(pp_Me);
  if (s_mes.v_IsTimer) return LK_CONSUMED;  // expiries are not kept
  return lk6_RunUserOperation(MSG_STORE_CONSUME, &s_mes);
}

// ---- Marks -----------------------------------------------------------------------------------
u16 MCFN_MCC_DISABLE_NOACTION_TIMER(t_me* pp_Me) {
  pp_Me->v_DisableNoActionTimeout = 2;
  return Next(pp_Me);
}
u16 MCFN_MCC_SMS_EXTRACT_EMAIL(t_me* pp_Me) {
  gv_sms_extract_email = 1;
  return Next(pp_Me);
}
u16 MCFN_MCC_SMS_EXTRACT_EMAIL_EXIT(t_me* pp_Me) {
  gv_sms_extract_email = 0;
  return Next(pp_Me);
}
u16 MCFN_MCC_SET_UPDATE_EVENT(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  // Script data out of the table's range is ignored rather than written past it.
  if (m.v_attrib3 < LK_WAIT_GROUPS && m.v_attrib4 < LK_WAIT_SLOTS) {
    ga_ActvieMenu_WaitingEvent[m.v_attrib3][m.v_attrib4] = m.v_attrib5;
    gv_ActiveMenu_WaitingEvent_StatusFlag = 1;
  }
  return Next(pp_Me);
}

// ---- The browser -----------------------------------------------------------------------------
u16 MCFN_MCC_WAP_START(t_me* pp_Me) {
  pp_Me->v_State = MCC_WAP_S;
  LK_TRACE(92, "WAP MCC_WAP_START");
  pp_Me->v_MsgToBeRestored = LK_REPLAY_ALL;
  return LK_CONSUMED;
}
u16 MCFN_MCC_WAP_S(t_me*) {
  LK_TRACE(92, "WAP MCC_WAP_S");
  return LK_PASSED;
}
u16 MCFN_MCC_WAP_END(t_me* pp_Me) {
  LK_TRACE(92, "WAP ENDED");
  return Next(pp_Me);
}

// ---- The user-event group --------------------------------------------------------------------
u16 MCFN_MCC_USER_EVENT_START(t_me* pp_Me) {
  LK_TRACE(56, "MCC_USER_EVENT_START");
  const t_mcc* p = pp_Me->p_mcc;
  for (u16 n = 0; n < LK_MAX_ROWS && p->v_ctrl_code != MCC_USER_EVENT_WAIT; ++n) ++p;
  pp_Me->p_mcc = p;
  return LK_GO_ON;
}
u16 MCFN_MCC_USER_ROW(t_me* pp_Me) {
  LK_TRACE(56, "%s",
           pp_Me->p_mcc->v_ctrl_code == MCC_USER_EVENT   ? "MCC_USER_EVENT"
           : pp_Me->p_mcc->v_ctrl_code == MCC_USER_TIMER ? "MCC_USER_TIMER"
                                                         : "MCC_USER_KEY");
  return Next(pp_Me);
}

u16 MCFN_MCC_USER_EVENT_WAIT(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  pp_Me->v_KeyFilter = m.v_attrib2;
  pp_Me->v_State = MCC_USER_EVENT_WAIT_S;
  pp_Me->v_MsgToBeRestored = LK_REPLAY_USER_EVENTS;
  const u32 ms = m.v_attrib3 != 0 ? u32{m.v_attrib3} * 1000 : static_cast<u32>(lk3_6ReadVariable());
  if (ms != 0) lk6_look_timeout_register(lk_TimerIdentity(TIMER_USER_WAIT), ms);
  LK_TRACE(56, "MCC_USER_EVENT_WAIT");
  return LK_CONSUMED;
}

namespace {
// The row of the group, searched backwards from the row before the wait, that
// names the event (null: none).
const t_mcc* MatchingRow(const t_mcc* pp_Wait) {
  const t_mcc* p = pp_Wait - 1;
  for (u16 n = 0; n < LK_MAX_ROWS && p->v_ctrl_code != MCC_USER_EVENT_START; ++n, --p) {
    if (s_mes.v_IsTimer) {
      if (p->v_ctrl_code == MCC_USER_TIMER &&
          s_mes.v_TimerID == ((static_cast<t_TimerID>(p->v_attrib2) << 16) | p->v_attrib3))
        return p;
    } else if (IsKey()) {
      if (p->v_ctrl_code == MCC_USER_KEY && s_mes.v_KeyInfo == p->v_attrib2) return p;
    } else if (p->v_ctrl_code == MCC_USER_EVENT && s_mes.v_OperationType == p->v_attrib2) {
      return p;
    }
  }
  return nullptr;
}
}  // namespace

u16 MCFN_MCC_USER_EVENT_WAIT_S(t_me* pp_Me) {
  LK_TRACE(56, "MCC_USER_EVENT_WAIT_S");
  const t_mcc* row = MatchingRow(pp_Me->p_mcc);
  if (row == nullptr) {
    if (s_mes.v_IsTimer) return LK_CONSUMED;
    if (IsKey()) {
      return lk2w::KeyOfFilter(pp_Me);
    }
    return lk6_RunUserOperation(pp_Me->p_mcc->v_attrib1, &s_mes);
  }
  const t_mcc* link = static_cast<const t_mcc*>(row->p_link);
  if (link == mcc_set_all_contrast_origin_level_and_restore &&
      (Is(APPI_CALL_USER_ALERT_IND) || Is(MOBI_CLK_ALARM_EVENT_IND))) {
    // The display's contrast comes back first (a call or an alarm shows next); the operation then
    // works on what that chain left.
    lk2_12start_menu_edit_fsm(link, nullptr);
    return lk6_RunUserOperation(row->v_attrib1, &s_mes);
  }
  const u16 r = lk6_RunUserOperation(row->v_attrib1, &s_mes);
  if (IsKey()) generate_key_tone(LK_TONE_ACCEPT);
  if (link != nullptr) {
    if (r == LK_GO_ON)
      pp_Me->p_mcc = link;
    else
      lk2_12start_menu_edit_fsm(link, nullptr);
  }
  return r;
}
