// The opcodes that call the application modules' hooks: a request sent
// through the module's build-and-send hook, the wait for the answer that the
// module's answer table names, the at-once judgement of an answer, the
// indication and local-action hooks, and the conditional group.
#include <cstdint>
#include "basictypes.h"

#include "din3def.h"
#include "hacd.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk1hook.h"
#include "lk1look.h"
#include "lk1mcfn.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk1root.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk4disp.h"
#include "lk5msg.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

u16 ICFBSRP_ID;

void SetAbortedId(u16 vp_Id) { ICFBSRP_ID = vp_Id; }
u16 GetAbortedId() { return ICFBSRP_ID; }

namespace {
constexpr u16 LK_REPLAY_NONE = 0, LK_REPLAY_IND = 128;
constexpr u8 LK_TONE_ACCEPT = 62, LK_TONE_REJECT = 86;
// The call module's request that a disconnection answers with its own chain.
constexpr u16 LK_CALL_REQ_DISCONNECT = 3;
constexpr u16 LK_DIR_REQ_STK_WAIT = 2, LK_FM_REQ_SEARCH = 0;
// The phonebook's request whose wait drops keys quietly (its attribute 3).
constexpr u16 LK_DIR_REQ_SEARCH = 6, LK_DIR_SEARCH_QUIET = 5;

u32 Addr(const void* p) { return static_cast<u32>(reinterpret_cast<std::uintptr_t>(p)); }
const t_mcc* Link(const t_mcc* pp_Mcc) { return static_cast<const t_mcc*>(pp_Mcc->p_link); }
u8 App(const t_mcc* pp_Mcc) {
  return pp_Mcc->v_attrib1 < LK_NB_SERVICE_GROUPS ? pp_Mcc->v_attrib1 : static_cast<u8>(SG_SRG);
}

void KeyTone(u8 vp_Tone) { generate_key_tone(vp_Tone); }
bool PbSearchRunning() { return gs_Editor.v_Started != 0 && gs_Editor.v_Editor == ED_PBSEARCH; }

// The hooks of the instruction's module; an empty slot does nothing (scripts
// never name one) and answers false.
void CallBs(const t_mcc* m) {
  if (bs_func f = bs_func_tab[App(m)]) f(m);
}
void CallRp(const t_mcc* m) {
  if (rp_func f = rp_func_tab[App(m)]) f(s_mes.v_Inparam, s_mes.v_MessageType, m);
}
bool CallIf(const t_mcc* m) {
  if_func f = if_func_tab[App(m)];
  return f != nullptr && f(s_mes.v_Inparam, m);
}

// The (confirmation, error) pair the instruction's request awaits; null when
// the module's table has no such request.
const t_ce* Awaited(const t_mcc* m) {
  const u8 app = App(m);
  const t_ce* table = ga_CnfErrTable[app];
  if (table == nullptr || m->v_attrib2 >= ga_CnfErrTableSize[app]) return nullptr;
  return &table[m->v_attrib2];
}

u16 Next(t_me* pp_Me) {
  ++pp_Me->p_mcc;
  return LK_GO_ON;
}

// Discards the current screen and sets the machine idle; the event goes on
// to the root machine. Idle, the machine takes every stored message again,
// as after an exit (the wait's own filter would keep them stored for ever).
u16 Reset(t_me* pp_Me) {
  lk6_ClearOneContext(LK_CTX_CURRENT, 0);
  lk2_11init_menu_edit_fsm();
  pp_Me->v_MsgToBeRestored = LK_REPLAY_ALL;
  pp_Me->v_OpenedWithEditStart = false;
  LK_TRACE(51, "MC_LK_RESET_M");
  return LK_PASSED;
}

// Sends (or not) and enters the request wait.
u16 Enter(t_me* pp_Me, bool vp_Send, u16 vp_Replay, u8 vp_Bsrp, bool vp_Keys) {
  if (vp_Send) CallBs(pp_Me->p_mcc);
  pp_Me->v_State = MCC_BSRP_S;
  pp_Me->v_MsgToBeRestored = vp_Replay;
  pp_Me->v_BSRP = vp_Bsrp;
  if (vp_Keys) pp_Me->v_KeyFilter = pp_Me->p_mcc->v_attrib4;
  return LK_CONSUMED;
}

bool FromBsrp(u8 vp_Bsrp) { return vp_Bsrp == MCC_BSRP; }  // MCC_RP enters as MCC_BSRP
bool WithKeys(u8 vp_Bsrp) { return vp_Bsrp == MCC_CBSRP || vp_Bsrp == MCC_ICBSRP || vp_Bsrp == MCC_ICFBSRP; }
bool WithInd(u8 vp_Bsrp) { return vp_Bsrp == MCC_IBSRP || vp_Bsrp == MCC_ICBSRP || vp_Bsrp == MCC_ICFBSRP; }

u16 Key(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  if (WithKeys(pp_Me->v_BSRP) &&
      lk2_33key_in_filter(s_mes.v_KeyInfo, s_mes.v_DigitValue, pp_Me->v_KeyFilter, 0, s_mes.v_TypeOfPress)) {
    KeyTone(LK_TONE_ACCEPT);
    return Next(pp_Me);  // the answer is no longer awaited
  }
  const u8 k = s_mes.v_KeyInfo;
  // The phonebook search editor scrolls its list when the answer is in.
  const bool scroll = k == KBD_KEY_UP || k == KBD_KEY_DOWN || k == KBD_KEY_VOLUP || k == KBD_KEY_VOLDOWN;
  if (FromBsrp(pp_Me->v_BSRP) && PbSearchRunning() && scroll) {
    lk5_0StoreMsg(&s_mes);
    return LK_CONSUMED;
  }
  // Keys the search editor types, and those of the phonebook's search request, go without a tone.
  const bool search_key = PbSearchRunning() && (k == KBD_KEY_CLEAR || k == KBD_KEY_DIGIT);
  const bool dir_quiet = FromBsrp(pp_Me->v_BSRP) && m->v_attrib1 == SG_DIR && m->v_attrib2 == LK_DIR_REQ_SEARCH &&
                         m->v_attrib3 == LK_DIR_SEARCH_QUIET;
  if (!search_key && !dir_quiet && gv_PowerKeyCheck == LK_POWER_KEY_CHECK_REST) KeyTone(LK_TONE_REJECT);
  return LK_CONSUMED;
}

bool SavesScreenFirst(t_OperationType vp_Op) {
  switch (vp_Op) {
    case APPI_SS_GET_PASSWORD_IND:
    case MOBI_CLK_EVENT_IND:
    case APPI_DIR_LIST_STATUS_IND:
    case APPI_NET_SERVICES_IND:
    case APPI_PAP_SERVICES_IND:
    case APPI_CALL_SERVICES_IND:
    case APPI_STK_CONTROL_BY_SIM_IND:
      return true;
    default:
      return false;
  }
}

u16 IndicationFcb(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  switch (s_mes.v_OperationType) {
    case APPI_CALL_USER_ALERT_IND:
    case APPI_CALL_MO_SETUP_IND:
    case APPI_CALL_ASYNC_DISCONNECT_IND:
    case APPI_CALL_DISCONNECT_IND:
    case MOBI_CLK_ALARM_EVENT_IND:
      lk5_0StoreMsg(&s_mes);
      ICFBSRP_ID = 1;
      return Next(pp_Me);
    case HACD_EAR_JACK_OFF_IND:
      if (m->v_attrib1 == SG_FM && m->v_attrib2 == LK_FM_REQ_SEARCH) {
        // The headset is the radio's aerial: its search stops.
        gv_FmSearchStop = 1;
        gv_FmAutoTuning = 0;
        return Next(pp_Me);
      }
      return LK_CONSUMED;
    case APPI_STK_NOTIFICATION_IND:
      if (m->v_attrib1 == SG_DIR && m->v_attrib2 == LK_DIR_REQ_STK_WAIT) lk5_0StoreMsg(&s_mes);
      return LK_CONSUMED;
    case MAPI_WCTR_PUSH_MSG_NOTIFY_IND:
      // The request instruction runs again: the request is sent anew.
      pp_Me->v_State = m->v_ctrl_code;
      return LK_GO_ON;
    default:
      return LK_CONSUMED;
  }
}

u16 IndicationIcb(t_me* pp_Me) {
  switch (s_mes.v_OperationType) {
    case APPI_PAP_BAT_FIELD_STATUS_IND:
      lk5_0StoreMsg(&s_mes);
      return LK_CONSUMED;
    case APPI_NET_NO_REGISTRATION_IND:
      return LK_CONSUMED;
    case APPI_SS_UNSTRUCTURED_IND:
      if (pp_Me->v_BSRP == MCC_ICBSRP) return Reset(pp_Me);
      break;
    default:
      break;
  }
  if (SavesScreenFirst(s_mes.v_OperationType)) lk6_0StoreContext(LK_CTX_CALL_STATE, 1);
  return Reset(pp_Me);
}

// Jumps to, or calls, the instruction's link: the conditional group's branch.
u16 Branch(t_me* pp_Me, const char* vp_CallTrace, const char* vp_JumpTrace) {
  const t_mcc* m = pp_Me->p_mcc;
  if (m->p_link == nullptr) return Next(pp_Me);
  if (m->v_attrib4 != 0) {
    if (pp_Me->v_CallStackIndex >= LK_CALL_STACK_SIZE) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, LK_ERR_IF_STACK_FULL);
      return LK_CONSUMED;  // reached only when the error handler returns
    }
    t_call_stack& e = pp_Me->a_CallStack[pp_Me->v_CallStackIndex++];
    e.p_mcc = m;
    e.v_IfCondition = pp_Me->v_IfCondition != 0;
    pp_Me->p_mcc = Link(m);
    LK_TRACE(51, vp_CallTrace, Addr(pp_Me->p_mcc));
  } else {
    pp_Me->p_mcc = Link(m);
    LK_TRACE(51, vp_JumpTrace, Addr(pp_Me->p_mcc));
  }
  return LK_GO_ON;
}
}  // namespace

u16 MCFN_MCC_BS(t_me* pp_Me) {
  CallBs(pp_Me->p_mcc);
  return Next(pp_Me);
}
u16 MCFN_MCC_BSRP(t_me* pp_Me) { return Enter(pp_Me, true, LK_REPLAY_NONE, MCC_BSRP, false); }
u16 MCFN_MCC_IBSRP(t_me* pp_Me) { return Enter(pp_Me, true, LK_REPLAY_IND, MCC_IBSRP, false); }
u16 MCFN_MCC_CBSRP(t_me* pp_Me) { return Enter(pp_Me, true, LK_REPLAY_NONE, MCC_CBSRP, true); }
u16 MCFN_MCC_ICBSRP(t_me* pp_Me) { return Enter(pp_Me, true, LK_REPLAY_IND, MCC_ICBSRP, true); }
u16 MCFN_MCC_ICFBSRP(t_me* pp_Me) { return Enter(pp_Me, true, LK_REPLAY_IND, MCC_ICFBSRP, true); }
u16 MCFN_MCC_RP(t_me* pp_Me) { return Enter(pp_Me, false, LK_REPLAY_NONE, MCC_BSRP, false); }
u16 MCFN_MCC_CRP(t_me* pp_Me) { return Enter(pp_Me, false, LK_REPLAY_IND, MCC_ICBSRP, true); }

u16 MCFN_MCC_BSRP_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return LK_CONSUMED;
  const t_mcc* m = pp_Me->p_mcc;
  const t_OperationType op = s_mes.v_OperationType;
  // Answers are recognised by operation type alone, whoever sent them.
  if (const t_ce* ce = Awaited(m)) {
    if (op == ce->v_Cnf) {
      CallRp(m);
      return Next(pp_Me);
    }
    if (op == ce->v_Err) {
      CallRp(m);
      if (m->p_link == nullptr) return Reset(pp_Me);
      pp_Me->p_mcc = Link(m);
      LK_TRACE(51, "\n\t MCC_BSRP_S_SEQUENCE:0x%08x\n", Addr(pp_Me->p_mcc));
      return LK_GO_ON;
    }
  }
  if (op == APPI_EDP_KEY_INFO_IND) return Key(pp_Me);
  if (op == APPI_CALL_ASYNC_DISCONNECT_IND && pp_Me->v_BSRP != MCC_ICFBSRP) {
    if (m->v_attrib1 == SG_CALL && m->v_attrib2 == LK_CALL_REQ_DISCONNECT) {
      lk2_12start_menu_edit_fsm(mcc_call_general_err_for_disconnect, nullptr);
      lk5_0StoreMsg(&s_mes);
      return LK_GO_ON;
    }
    lk6_0StoreContext(LK_CTX_CALL_STATE, 1);
    return Reset(pp_Me);
  }
  if (s_mes.v_MessageType == LK_MSG_IND && WithInd(pp_Me->v_BSRP)) {
    if (pp_Me->v_BSRP == MCC_ICFBSRP) {
      if (op == APPI_EDP_KEY_RELEASED_IND && FolderCloseId == 0) return Next(pp_Me);  // the folder is open
      return IndicationFcb(pp_Me);
    }
    return IndicationIcb(pp_Me);
  }
  if (op != APPI_EDP_INIT_EDITOR_CNF && op != APPI_EDP_INIT_EDITOR_ERR) lk5_0StoreMsg(&s_mes);
  return LK_CONSUMED;
}

u16 MCFN_MCC_RSP(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  CallRp(m);
  const t_ce* ce = Awaited(m);
  if (ce != nullptr && s_mes.v_OperationType == ce->v_Cnf) return Next(pp_Me);
  if (m->p_link == nullptr) return Reset(pp_Me);
  pp_Me->p_mcc = Link(m);
  LK_TRACE(51, "\n\t MCC_RSP_SEQUENCE:0x%08x\n", Addr(pp_Me->p_mcc));
  return LK_GO_ON;
}

u16 MCFN_MCC_IP(t_me* pp_Me) {
  if (ip_func f = ip_func_tab[App(pp_Me->p_mcc)]) f(s_mes.v_Inparam, pp_Me->p_mcc);
  return Next(pp_Me);
}
u16 MCFN_MCC_TASK(t_me* pp_Me) {
  if (task_func f = task_func_tab[App(pp_Me->p_mcc)]) f(pp_Me->p_mcc);
  return Next(pp_Me);
}

u16 MCFN_MCC_ELSEIF(t_me* pp_Me) {
  if (pp_Me->v_IfCondition == 1) return Next(pp_Me);  // an earlier branch of the group was taken
  if (!CallIf(pp_Me->p_mcc)) {
    pp_Me->v_IfCondition = 0;
    return Next(pp_Me);
  }
  pp_Me->v_IfCondition = 1;
  return Branch(pp_Me, "\n\t MCC_ELSEIF_CALL_SEQUENCE:0x%08x\n", "\n\t MCC_ELSEIF_TRANSF_SEQUENCE:0x%08x\n");
}
u16 MCFN_MCC_IF(t_me* pp_Me) {
  pp_Me->v_IfCondition = 0;
  return MCFN_MCC_ELSEIF(pp_Me);
}
u16 MCFN_MCC_ELSE(t_me* pp_Me) {
  if (pp_Me->v_IfCondition == 1) {
    pp_Me->v_IfCondition = 0;
    return Next(pp_Me);
  }
  return Branch(pp_Me, "\n\t MCC_ELSE_CALL_SEQUENCE:0x%08x\n", "\n\t MCC_ELSE_TRANSF_SEQUENCE:0x%08x\n");
}
