// The screen contexts: the whole script machine of an interrupted screen kept
// on one of two stacks of eight (screens interrupted while a call exists, and
// the others), with the saved screens and the restore procedures of each.
#pragma once

#include "basictypes.h"
#include "lk1look.h"
#include "lk1stage.h"

inline constexpr u8 LK_NB_CONTEXT = 8, LK_NB_RESTORE_SCRMEM = 5, LK_LCD_SIZE = 128;

extern t_me ga_ContextInCall[LK_NB_CONTEXT];
extern t_me ga_ContextNoCall[LK_NB_CONTEXT];
extern u8 gv_IndexContextInCall;
extern u8 gv_IndexContextNoCall;

typedef struct st_RestoreScrMem {
  u8 v_FlagUse;
  u16 v_RestoreMem[LK_LCD_SIZE][LK_LCD_SIZE];
} t_RestoreScrMem;
extern t_RestoreScrMem ga_RestoreScrMem[LK_NB_RESTORE_SCRMEM];

// A stack full of contexts lost its oldest to make room: non-blocking, with
// the stack (0 in-call, 1 no-call) in the low octet.
inline constexpr u32 LK_ERR_CONTEXT_FULL = 0x86010C00;

// User-operation codes of lk6_RunUserOperation.
enum : u8 {
  MSG_SAVE_CURCTX_PASS = 0,
  MSG_SAVE_NOCALL_PASS = 1,
  MSG_SAVE_INCALL_PASS = 2,
  MSG_RESET_PASS = 3,
  MSG_STORE_CONSUME = 4,
  MSG_CONSUME = 5,
  MSG_CONTINUE = 6,
};

// The identities of the user waits (MCC_USER_EVENT_WAIT's attribute 4) the stored screens are asked about.
enum : u16 {
  USER_WAIT_NORMAL = 0,
  USER_WAIT_SMS_SENDING = 1,
  USER_WAIT_SMS_FAIL_RETRY = 2,
  USER_WAIT_SMS_FAIL_SAVE = 3,
  USER_WAIT_SMS_FAIL_BARRED = 4,
  USER_WAIT_SMS_FAIL_SCA = 5,
  USER_WAIT_ST_CLEAR_CONTEXT = 6,
  USER_WAIT_MMS_SENDING = 7,
  USER_WAIT_MMS_RETRIEVING = 8,
  USER_WAIT_SS_SENDING = 9,
  USER_WAIT_STK_REFRESH = 10,
  USER_WAIT_SOS_WAIT = 11,
  USER_WAIT_CALL_ANSWER = 12,
};

// Puts the context operations into their stage slots; the stacks and the
// saved screens start empty.
void lk6_InstallStages(t_lk_Stages& pp_Stages);

const t_mcc* lk6_GetMccPtr(u8 vp_Type, u8 vp_Index);
u8 lk6_IsUserWaitStored(u8 vp_Type, u16 vp_WaitId);
u16 lk6_RunUserOperation(u8 vp_Operation, t_mes* pp_Mes);
void lk6_ClearContextPtr(t_me* pp_Me);
void lk6_TerminateContext(t_me* pp_Me, u8 vp_ClearType);
u8 lk6_GetRestoreScrMemId();
void ClearTimerId(u8 vp_TimerId);
