// Control-flow, stack and context opcodes, and the routines that
// (re)initialise the two machines and start a chain.
#include <cstdio>
#include <cstring>
#include "basictypes.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1appvar.h"

#include "din3def.h"
#include "dinhw.h"
#include "hw.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1mcfn.h"
#include "lk1stage.h"
#include "lk2edit.h"
#include "lk3ebuf.h"

namespace {
constexpr u32 LK_WATCHDOG_TICKS = 217, LK_WATCHDOG_PRECISION = 3;
constexpr u8 LK_NB_STRING_LINES = 7, LK_STRING_LINE = 49;

const t_mcc* Link(const t_me* pp_Me) { return static_cast<const t_mcc*>(pp_Me->p_mcc->p_link); }
u32 Mask(const t_mcc* pp_Mcc) { return (static_cast<u32>(pp_Mcc->v_attrib3) << 16) | pp_Mcc->v_attrib4; }
void SetOrClear(u32& word, const t_mcc* pp_Mcc) {
  if (pp_Mcc->v_attrib2 == 1) {
    word |= Mask(pp_Mcc);
  } else {
    word &= ~Mask(pp_Mcc);
  }
}
// Jumps (or calls) to the instruction's link; the interpreter stops on a null one.
void GoTo(t_me* pp_Me, const t_mcc* pp_Target) { pp_Me->p_mcc = pp_Target; }
u16 Next(t_me* pp_Me) {
  ++pp_Me->p_mcc;
  return LK_GO_ON;
}
u16 Exit(t_me* pp_Me, u16 vp_Answer) {
  pp_Me->v_CallStackIndex = 0;
  pp_Me->v_State = MCC_ZERO_S;
  pp_Me->v_MsgToBeRestored = LK_REPLAY_ALL;
  gv_idle_inout = 1;
  return vp_Answer;
}
const char* StateName(u8 vp_State) {
  switch (vp_State) {
    case MMI_STATE_INIT:
      return "MMI_STATE_INIT";
    case MMI_STATE_WAIT:
      return "MMI_STATE_WAIT";
    case MMI_STATE_OPERATIONAL:
      return "MMI_STATE_OPERATIONAL";
    case MMI_STATE_FAILURE:
      return "MMI_STATE_FAILURE";
    case MMI_STATE_WAP:
      return "MMI_STATE_WAP";
    default:
      return "MMI_STATE_UNKNOWN";
  }
}
bool InInitOrWait() { return gs_look.v_State == MMI_STATE_INIT || gs_look.v_State == MMI_STATE_WAIT; }
void UseScreenMemory() {
  lk6_InitRestoreScrMem();
  lk6_RegisterRestoreScrMem();
}
// Steps of MCC_INIT_RESTORE that its clock variant shares.
void InitRestore(t_me* pp_Me) {
  pp_Me->v_State = MCC_ZERO_S;
  Vstate_of_SavedContext = 0;
  lk6_ClearOneContext(LK_CTX_CURRENT, 0);
  UseScreenMemory();
  pp_Me->v_DisableNoActionTimeout = FolderCloseId != 0 ? 0 : 1;
}
void RestartNoKeyTimer() {
  if (InInitOrWait()) return;
  LK_TRACE(55, "RESTART NOACTION TIMER<INIT>");
  lk_StopTimer(TIMER_NO_KEY);
  if (!InInitOrWait()) lk_StartTimer(TIMER_NO_KEY, LK_NO_KEY_TICKS, LK_NO_KEY_PRECISION);
}
void EndInitRestore() {
  lk2_set_keyboard(1);
  ++gv_InitRestoreCount;
  gs_Softkey = t_Softkey{};
}
}  // namespace

u8 gv_idle_inout;
u8 gv_InitRestoreCount;
u16 Vstate_of_SavedContext;
char state_buffer[100];
u8 gv_MMIWatchdog;
t_Softkey gs_Softkey;

u16 MCFN_MCC_CALL(t_me* pp_Me) {
  if (pp_Me->v_CallStackIndex >= LK_CALL_STACK_SIZE) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, LK_ERR_CALL_STACK_FULL);
    return LK_CONSUMED;  // reached only when the error handler returns
  }
  t_call_stack& e = pp_Me->a_CallStack[pp_Me->v_CallStackIndex++];
  e.p_mcc = pp_Me->p_mcc;
  e.v_IfCondition = pp_Me->v_IfCondition != 0;
  GoTo(pp_Me, Link(pp_Me));
  LK_TRACE(51, "\n\t MCC_CALL_SEQUENCE:0x%08x\n", static_cast<u32>(reinterpret_cast<std::uintptr_t>(pp_Me->p_mcc)));
  return LK_GO_ON;
}

u16 MCFN_MCC_TRANSF(t_me* pp_Me) {
  GoTo(pp_Me, Link(pp_Me));
  LK_TRACE(51, "\n\t MCC_TRANSF_SEQUENCE:0x%08x\n", static_cast<u32>(reinterpret_cast<std::uintptr_t>(pp_Me->p_mcc)));
  return LK_GO_ON;
}

u16 MCFN_MCC_RETURN(t_me* pp_Me) {
  if (pp_Me->v_CallStackIndex == 0) {
    pp_Me->v_State = MCC_ZERO_S;
    pp_Me->v_MsgToBeRestored = LK_REPLAY_ALL;
    return LK_CONSUMED;
  }
  const t_call_stack& e = pp_Me->a_CallStack[--pp_Me->v_CallStackIndex];
  pp_Me->v_IfCondition = e.v_IfCondition ? 1 : 0;
  pp_Me->p_mcc = e.p_mcc + 1;
  return LK_GO_ON;
}

u16 MCFN_MCC_EXIT(t_me* pp_Me) { return Exit(pp_Me, LK_CONSUMED); }
u16 MCFN_MCC_EXIT_TO_ROOT(t_me* pp_Me) { return Exit(pp_Me, LK_PASSED); }

u16 MCFN_MCC_REDUCE_CALL_STACK(t_me* pp_Me) {
  const u8 levels = pp_Me->p_mcc->v_attrib1;
  if (pp_Me->v_CallStackIndex >= levels) pp_Me->v_CallStackIndex = static_cast<u8>(pp_Me->v_CallStackIndex - levels);
  return Next(pp_Me);
}

u16 MCFN_MCC_FLAG(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  SetOrClear(gs_look.v_flag, m);
  // The last call is gone: its screens go with it.
  if (m->v_attrib2 != 1 && Mask(m) == FL_INCALL) lk6_2ClearContext(LK_CTX_INCALL);
  return Next(pp_Me);
}
u16 MCFN_MCC_2ND_FLAG(t_me* pp_Me) {
  SetOrClear(gs_look.v_flag2, pp_Me->p_mcc);
  return Next(pp_Me);
}
u16 MCFN_MCC_LOCK_FLAG(t_me* pp_Me) {
  SetOrClear(gs_look.v_LockFlag, pp_Me->p_mcc);
  return Next(pp_Me);
}

u16 MCFN_MCC_STATE(t_me* pp_Me) {
  const u8 to = pp_Me->p_mcc->v_attrib1;
  const char* from = gs_look.v_State == MMI_STATE_WAP ? "MMI_STATE_WAP->" : nullptr;
  char old[32];
  if (from == nullptr) {
    std::snprintf(old, sizeof old, "%s ->", StateName(gs_look.v_State));
    from = old;
  }
  std::snprintf(state_buffer, sizeof state_buffer, "%s%s", from, StateName(to));
  LK_TRACE(51, "MCC_STATE:%s", state_buffer);
  gs_look.v_State = to;
  return Next(pp_Me);
}

u16 MCFN_MCC_CLEAR_STORED_CONTEXT(t_me* pp_Me) {
  lk6_2ClearContext(LK_CTX_INCALL);
  lk6_2ClearContext(LK_CTX_NOCALL);
  return Next(pp_Me);
}
u16 MCFN_MCC_CLEAR_STORED_CONTEXT_INCALL(t_me* pp_Me) {
  lk6_2ClearContext(LK_CTX_INCALL);
  return Next(pp_Me);
}
u16 MCFN_MCC_CLEAR_STORED_CONTEXT_NOCALL(t_me* pp_Me) {
  lk6_2ClearContext(LK_CTX_NOCALL);
  return Next(pp_Me);
}

u16 MCFN_MCC_WATCHDOG(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  if (m->v_attrib1 == 1) {
    MMIWatchdogEnable();
    if (m->v_attrib2 == 1) {
      lk_StartTimer(TIMER_WATCHDOG, LK_WATCHDOG_TICKS, LK_WATCHDOG_PRECISION);
    } else {
      lk_StopTimer(TIMER_WATCHDOG);
    }
  } else {
    MMIWatchdogDisable();
  }
  return Next(pp_Me);
}

void MMIWatchdogEnable() {
  gv_MMIWatchdog = 1;
  hw_write16(DIN_WATCHDOG, DIN_WATCHDOG_KICK);
}
void MMIWatchdogDisable() {
  gv_MMIWatchdog = 0;
  lk_StopTimer(TIMER_WATCHDOG);
}

u16 MCFN_MCC_INIT_RESTORE(t_me* pp_Me) {
  LK_TRACE(56, "MCC_INIT_RESTORE");
  InitRestore(pp_Me);
  lk_StopTimer(TIMER_NO_KEY_AMR);
  RestartNoKeyTimer();
  EndInitRestore();
  if (gs_look.v_flag & FL_INCALL) {
    lk2_ChaeckStartDTMF();
    if (lkv_gv_SendDtmfInCall()) {
      lkv_gv_SendDtmfDisp() = 0;
      lk6_ClearOneContext(LK_CTX_CALL_STATE, 0);
    }
  }
  return Next(pp_Me);
}
u16 MCFN_MCC_INIT_RESTORE_FOR_CLOCK(t_me* pp_Me) {
  InitRestore(pp_Me);
  RestartNoKeyTimer();
  EndInitRestore();
  return Next(pp_Me);
}
u16 MCFN_MCC_RESET_INIT_RESTORE(t_me* pp_Me) {
  gv_InitRestoreCount = 0;
  return Next(pp_Me);
}
u16 MCFN_MCC_SCEN_BEGIN(t_me* pp_Me) { return Next(pp_Me); }
u16 MCFN_MCC_USE_SCRMEM(t_me* pp_Me) {
  UseScreenMemory();
  return Next(pp_Me);
}

u16 MCFN_MCC_RESTORE_CTX(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  const u8 type = m->v_attrib1;
  if (!lk6_3IsContextStored(type)) return Next(pp_Me);
  const u8 index = type == LK_CTX_CALL_STATE ? 0 : lk6_IsStateStored(type, static_cast<u8>(m->v_attrib2 & 0xFF));
  lk6_1RestoreContext(type, index);
  return LK_CONSUMED;
}
u16 MCFN_MCC_CLEAR_CTX(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  const u8 type = m->v_attrib1;
  if (lk6_3IsContextStored(type))
    lk6_ClearOneContext(type, type == LK_CTX_CALL_STATE ? 0 : static_cast<u8>(m->v_attrib2 & 0xFF));
  return Next(pp_Me);
}
u16 MCFN_MCC_INIT_CTX(t_me* pp_Me) {
  const u8 type = pp_Me->p_mcc->v_attrib1;
  if (lk6_3IsContextStored(type)) lk6_InitOneContext(type);
  return Next(pp_Me);
}
u16 MCFN_MCC_SAVE_CTX(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  pp_Me->v_SaveCtxKey = (static_cast<u32>(m->v_attrib2) << 16) | m->v_attrib3;
  pp_Me->p_JumpMcc = static_cast<const t_mcc*>(m->p_link);
  return Next(pp_Me);
}

u16 MCFN_MCC_TRACKING_MCC(t_me* pp_Me) {
  const char* name = static_cast<const char*>(pp_Me->p_mcc->p_link);
  LK_TRACE(26, "mcc:%s", name != nullptr ? name : "");
  return Next(pp_Me);
}
u16 MCFN_MCC_TRACE(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  const u16 cls = m->v_attrib5 & 0xFF;
  if (m->p_link != nullptr && lk_TraceOn(cls)) {
    // The format is the script's own constant text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    tra1_3trace(cls, static_cast<const char*>(m->p_link), m->v_attrib1, m->v_attrib2, m->v_attrib3, m->v_attrib4);
#pragma GCC diagnostic pop
  }
  LK_TRACE(cls, " CALL[%d] MENU[%d] ", pp_Me->v_CallStackIndex, pp_Me->s_MenuStack.v_Index);
  return Next(pp_Me);
}

void lk2_10init_mmi_root_fsm() {
  std::memset(&gs_InterfaceLookSg, 0, sizeof gs_InterfaceLookSg);
  std::memset(&gs_look, 0, sizeof gs_look);
  gs_look.v_State = MMI_STATE_INIT;
  gs_look.v_flag = 0;
  std::memset(gs_look.s_me.a_String, ' ', LK_NB_STRING_LINES * LK_STRING_LINE);
}

void lk2_11init_menu_edit_fsm() {
  gs_look.s_me.v_State = MCC_ZERO_S;
  lk3_0InitEditBuffer();
}

void lk2_12start_menu_edit_fsm(const t_mcc* p_mcc, const char* p_String) {
  LK_TRACE(91, "Y_Start_lk2_12start_menu_edit_fsm()");
  LK_TRACE(51, "\n\t MCC_CALL_SEQUENCE:0x%08x\n", static_cast<u32>(reinterpret_cast<std::uintptr_t>(p_mcc)));
  if (p_mcc == nullptr) return;
  gs_look.s_me.p_mcc = p_mcc;
  gs_look.s_me.v_State = MCC_START;
  if (p_String != nullptr) {
    lk3_0InitEditBuffer();
    lk3_2WriteEditBuffer(p_String);
  }
  lk1_2menu_edit_fsm();
  LK_TRACE(91, "Y_End_lk2_12start_menu_edit_fsm()");
}
