// The opcode handlers built so far: each takes the machine and answers 0 (go
// on), 1 (the event is consumed) or 2 (the event goes on to the root machine).
#pragma once

#include "basictypes.h"
#include "lk1look.h"

u16 MCFN_MCC_ZERO_S(t_me* pp_Me);
u16 MCFN_MCC_START(t_me* pp_Me);
u16 MCFN_MCC_CALL(t_me* pp_Me);
u16 MCFN_MCC_TRANSF(t_me* pp_Me);
u16 MCFN_MCC_FLAG(t_me* pp_Me);
u16 MCFN_MCC_2ND_FLAG(t_me* pp_Me);
u16 MCFN_MCC_LOCK_FLAG(t_me* pp_Me);
u16 MCFN_MCC_CLEAR_STORED_CONTEXT(t_me* pp_Me);
u16 MCFN_MCC_STATE(t_me* pp_Me);
u16 MCFN_MCC_REDUCE_CALL_STACK(t_me* pp_Me);
u16 MCFN_MCC_EXIT_TO_ROOT(t_me* pp_Me);
u16 MCFN_MCC_RETURN(t_me* pp_Me);
u16 MCFN_MCC_EXIT(t_me* pp_Me);
u16 MCFN_MCC_WATCHDOG(t_me* pp_Me);
u16 MCFN_MCC_CLEAR_STORED_CONTEXT_INCALL(t_me* pp_Me);
u16 MCFN_MCC_CLEAR_STORED_CONTEXT_NOCALL(t_me* pp_Me);
u16 MCFN_MCC_INIT_RESTORE(t_me* pp_Me);
u16 MCFN_MCC_INIT_RESTORE_FOR_CLOCK(t_me* pp_Me);
u16 MCFN_MCC_SCEN_BEGIN(t_me* pp_Me);
u16 MCFN_MCC_USE_SCRMEM(t_me* pp_Me);
u16 MCFN_MCC_SAVE_CTX(t_me* pp_Me);
u16 MCFN_MCC_RESTORE_CTX(t_me* pp_Me);
u16 MCFN_MCC_CLEAR_CTX(t_me* pp_Me);
u16 MCFN_MCC_INIT_CTX(t_me* pp_Me);
u16 MCFN_MCC_RESET_INIT_RESTORE(t_me* pp_Me);
u16 MCFN_MCC_TRACKING_MCC(t_me* pp_Me);
u16 MCFN_MCC_TRACE(t_me* pp_Me);
u16 MCFN_MCC_BS(t_me* pp_Me);
u16 MCFN_MCC_BSRP(t_me* pp_Me);
u16 MCFN_MCC_IBSRP(t_me* pp_Me);
u16 MCFN_MCC_CBSRP(t_me* pp_Me);
u16 MCFN_MCC_ICBSRP(t_me* pp_Me);
u16 MCFN_MCC_ICFBSRP(t_me* pp_Me);
u16 MCFN_MCC_BSRP_S(t_me* pp_Me);
u16 MCFN_MCC_RP(t_me* pp_Me);
u16 MCFN_MCC_CRP(t_me* pp_Me);
u16 MCFN_MCC_RSP(t_me* pp_Me);
u16 MCFN_MCC_IP(t_me* pp_Me);
u16 MCFN_MCC_TASK(t_me* pp_Me);
u16 MCFN_MCC_IF(t_me* pp_Me);
u16 MCFN_MCC_ELSEIF(t_me* pp_Me);
u16 MCFN_MCC_ELSE(t_me* pp_Me);
u16 MCFN_MCC_LONGFILTER(t_me* pp_Me);
u16 MCFN_MCC_GETKEY(t_me* pp_Me);
u16 MCFN_MCC_GETKEY_S(t_me* pp_Me);
u16 MCFN_MCC_GETKEY_IN_MG4(t_me* pp_Me);
u16 MCFN_MCC_GETKEY_IN_MG4_S(t_me* pp_Me);
u16 MCFN_MCC_GETKEY_INCALL(t_me* pp_Me);
u16 MCFN_MCC_GETKEY_INCALL_S(t_me* pp_Me);
u16 MCFN_MCC_GETKEY_ACCEPT_REJECT(t_me* pp_Me);
u16 MCFN_MCC_GETKEY_ACCEPT_REJECT_S(t_me* pp_Me);
u16 MCFN_MCC_TGETKEY(t_me* pp_Me);
u16 MCFN_MCC_TGETKEY_S(t_me* pp_Me);
// The editing instructions and their waits (lk2edins.cpp).
u16 MCFN_MCC_EBUF(t_me* pp_Me);
u16 MCFN_MCC_SET_EDIT_PARAM(t_me* pp_Me);
u16 MCFN_MCC_T9PARAM(t_me* pp_Me);
u16 MCFN_MCC_EDIT(t_me* pp_Me);
u16 MCFN_MCC_EDIT_START(t_me* pp_Me);
u16 MCFN_MCC_EDIT_START_S(t_me* pp_Me);
u16 MCFN_MCC_EDIT_S(t_me* pp_Me);
u16 MCFN_MCC_EDIT_CURRENT(t_me* pp_Me);
u16 MCFN_MCC_EDIT_END(t_me* pp_Me);
