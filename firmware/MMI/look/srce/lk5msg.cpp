// The stored-message queue: slot 0 holds the oldest message and the free
// slots gather at the end. A stored slot holds a kernel link on the message
// body so that the kernel's release after the dispatch leaves it alive; the
// link goes when the slot is released.
#include "lk5msg.h"

#include "basictypes.h"

#include "din3def.h"
#include "lk0trace.h"
#include "lk1hook.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "rtkconf.h"

t_StoredMsgInfo a_StoredMsgInfoTable[LK_NB_STORED_MSG];

namespace {
constexpr u8 LK_SKIP_IN_USER_WAIT = 4;  // v_attrib1 of user-event instructions the walk passes over
constexpr u16 LK_MAX_WALK = 255;        // bound of the walk back to MCC_USER_EVENT_START

bool Used(const t_StoredMsgInfo& s) { return s.s_mes.v_Inparam != nullptr; }
u8 ProcessOf(const t_mes& m) { return Rtk_IdentityProcess(m.s_Transmitter); }
const char* Name(const t_mes& m) { return m.p_DebugString != nullptr ? m.p_DebugString : ""; }

void Release(t_StoredMsgInfo& s) {
  RtkReleaseMemory(s.s_mes.v_Inparam);
  s.s_mes.v_Inparam = nullptr;
  s.v_Restored = false;
}

// The request the running machine waits for, if it waits for one.
bool Awaited(const t_mes& m) { return gs_look.s_me.v_State == MCC_BSRP_S && lk_CheckBsrpMsg(&m, gs_look.s_me.p_mcc); }

// Makes room for an awaited answer: the oldest stored indication goes (or,
// without one, the oldest message that is not awaited itself).
bool MakeRoom() {
  int victim = -1;
  for (int i = 0; i < LK_NB_STORED_MSG && victim < 0; ++i)
    if (Used(a_StoredMsgInfoTable[i]) && a_StoredMsgInfoTable[i].s_mes.v_MessageType == LK_MSG_IND) victim = i;
  for (int i = 0; i < LK_NB_STORED_MSG && victim < 0; ++i)
    if (Used(a_StoredMsgInfoTable[i]) && !Awaited(a_StoredMsgInfoTable[i].s_mes)) victim = i;
  if (victim < 0) return false;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_QUEUE_FULL | a_StoredMsgInfoTable[victim].s_mes.v_OperationType);
  Release(a_StoredMsgInfoTable[victim]);
  lk5_2FreeRestoredMsg();
  return true;
}

// The user-event rule: the instructions of the running user-event wait name
// the events it takes.
bool UserEventAccepts(const t_mes& m) {
  if (!m.v_IsTimer && m.v_OperationType == APPI_EDP_KEY_INFO_IND) return true;
  const t_mcc* cur = gs_look.s_me.p_mcc;
  if (cur == nullptr) return false;
  const t_mcc* p = cur - 1;
  for (u16 n = 0; n < LK_MAX_WALK && p->v_ctrl_code != MCC_USER_EVENT_START; ++n, --p) {
    if (p->v_attrib1 == LK_SKIP_IN_USER_WAIT) continue;
    if (p->v_ctrl_code == MCC_USER_EVENT && !m.v_IsTimer && m.v_OperationType == p->v_attrib2) return true;
    if (p->v_ctrl_code == MCC_USER_TIMER && m.v_IsTimer &&
        m.v_TimerID == ((static_cast<t_TimerID>(p->v_attrib2) << 16) | p->v_attrib3))
      return true;
  }
  return cur->v_attrib1 != LK_SKIP_IN_USER_WAIT;
}

bool Accepts(const t_mes& m, u32 vp_Filter) {
  bool ok;
  if (gs_look.s_me.v_State == MCC_BSRP_S) {
    ok = lk_CheckBsrpMsg(&m, gs_look.s_me.p_mcc);
  } else {
    const u32 sel = vp_Filter & ~(LK_HOLD_STK | LK_HOLD_BROWSER);
    const t_mcc* cur = gs_look.s_me.p_mcc;
    switch (sel) {
      case LK_MSG_CNF:
        ok = m.v_MessageType == LK_MSG_CNF || m.v_MessageType == LK_MSG_ERR;
        break;
      case LK_REPLAY_CALL_SPV:
        ok = m.v_MessageType == LK_MSG_IND && ProcessOf(m) == PROCESS_SPC;
        break;
      case LK_REPLAY_INDICATIONS:
        ok = m.v_MessageType == LK_MSG_IND && m.v_OperationType != APPI_PAP_BAT_FIELD_STATUS_IND &&
             !(m.v_OperationType == APPI_STK_NOTIFICATION_IND && cur != nullptr && cur->v_attrib1 == SG_DIR &&
               cur->v_attrib2 == 2);
        break;
      case LK_REPLAY_USER_EVENTS:
        ok = UserEventAccepts(m);
        break;
      default:
        ok = (m.v_MessageType & sel) != 0;
        break;
    }
  }
  if ((vp_Filter & LK_HOLD_STK) && ProcessOf(m) == PROCESS_STK) ok = false;
  if ((vp_Filter & LK_HOLD_BROWSER) && (ProcessOf(m) == PROCESS_WCTR || ProcessOf(m) == PROCESS_WUI)) ok = false;
  return ok;
}
}  // namespace

void lk5_InitStoredMsg() {
  for (t_StoredMsgInfo& s : a_StoredMsgInfoTable) s = t_StoredMsgInfo{};
}

void lk5_0StoreMsg(t_mes* pp_Mes) {
  if (pp_Mes == nullptr || pp_Mes->v_IsTimer || pp_Mes->v_Inparam == nullptr) return;
  for (t_StoredMsgInfo& s : a_StoredMsgInfoTable) {
    // The message being replayed is stored again: it keeps its place.
    if (Used(s) && s.v_Restored && s.s_mes.v_OperationType == pp_Mes->v_OperationType &&
        s.s_mes.v_Inparam == pp_Mes->v_Inparam) {
      s.v_Restored = false;
      return;
    }
  }
  lk5_2FreeRestoredMsg();
  int order = LK_NB_STORED_MSG;
  for (int i = 0; i < LK_NB_STORED_MSG && order == LK_NB_STORED_MSG; ++i)
    if (!Used(a_StoredMsgInfoTable[i])) order = i;
  // A full queue loses the new message, unless it is the answer the running
  // request waits for: losing that would leave the screen waiting for ever.
  if (order == LK_NB_STORED_MSG && Awaited(*pp_Mes) && MakeRoom()) order = LK_NB_STORED_MSG - 1;
  LK_TRACE(80, "lk5_0StoreMsg(%x) Name (%s) Order(%d)", pp_Mes->v_OperationType, Name(*pp_Mes), order);
  if (order == LK_NB_STORED_MSG) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_QUEUE_FULL | pp_Mes->v_OperationType);
    return;  // not linked: the kernel's release after the dispatch frees it
  }
  t_StoredMsgInfo& s = a_StoredMsgInfoTable[order];
  s.s_mes = *pp_Mes;
  s.v_Restored = false;
  RtkLinkMemory(s.s_mes.v_Inparam);
}

void lk5_2FreeRestoredMsg() {
  for (int i = 0; i < LK_NB_STORED_MSG; ++i) {
    t_StoredMsgInfo& s = a_StoredMsgInfoTable[i];
    if (Used(s) && s.v_Restored) Release(s);
    if (!Used(s) && i + 1 < LK_NB_STORED_MSG) {
      s = a_StoredMsgInfoTable[i + 1];
      a_StoredMsgInfoTable[i + 1].s_mes.v_Inparam = nullptr;
      a_StoredMsgInfoTable[i + 1].v_Restored = false;
    }
  }
}

void* lk5_1GetStoredMsg(u32 vp_Filter, t_mes* pp_Out) {
  lk5_2FreeRestoredMsg();
  void* body = nullptr;
  for (t_StoredMsgInfo& s : a_StoredMsgInfoTable) {
    if (!Used(s) || s.v_Restored || !Accepts(s.s_mes, vp_Filter)) continue;
    LK_TRACE(80, "\tMMI - Execute lk5_1GetStoredMsg (%s)", Name(s.s_mes));
    LK_TRACE(80, "Message restored(OP_TYPE: 0x%04x, Debug==%s==)", s.s_mes.v_OperationType, Name(s.s_mes));
    *pp_Out = s.s_mes;
    s.v_Restored = true;
    body = s.s_mes.v_Inparam;
    break;
  }
  if (gs_look.v_UpdateIdleScreen) gs_look.v_UpdateIdleScreenStore = true;
  return body;
}

bool lk5_IsReplayed(const t_mes* pp_Mes) {
  if (pp_Mes == nullptr || pp_Mes->v_IsTimer || pp_Mes->v_Inparam == nullptr) return false;
  for (const t_StoredMsgInfo& s : a_StoredMsgInfoTable)
    if (Used(s) && s.v_Restored && s.s_mes.v_Inparam == pp_Mes->v_Inparam) return true;
  return false;
}

void lk5_3DeleteAllStoredMsg() {
  for (t_StoredMsgInfo& s : a_StoredMsgInfoTable)
    if (Used(s)) Release(s);
}
