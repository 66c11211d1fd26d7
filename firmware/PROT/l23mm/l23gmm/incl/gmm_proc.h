// GMM's process frame: its states, the operation types of what it receives,
// its timers, its senders and the parking of requests that must wait.
#pragma once

#include "accessi.h"
#include "gmm_msg.h"
#include "gmm_trc.h"
#include "gmm_var.h"
#include "l23cmr.h"
#include "l23gmm.h"
#include "l23llc.h"
#include "l23rlcdw.h"
#include "l23rrm.h"
#include "rtkgener.h"

// Operation types GMM receives from other families.
inline constexpr u16 MMCM_REG_STATE_REQ = CMR_MMCM_REG_STATE_REQ;
inline constexpr u16 LLM_SUSPEND_CNF = 0x0F19, LLM_STATUS_IND = 0x0F2B;
inline constexpr u16 MOBI_SMM_BINARY_READ_CNF = 0x2FC9, MOBI_SMM_BINARY_UPDATE_CNF = 0x2FD1;

// ---- States --------------------------------------------------------------------------------
extern const t_OperationDescriptor s_gmm_DeregSimReading[], s_gmm_DeregLimitedService[], s_gmm_DeregNoCellAvailable[],
    s_gmm_DeregNoImsi[], s_gmm_DeregAttemptingToAttach[], s_gmm_DeregAttachNeeded[], s_gmm_DeregSuspended[],
    s_gmm_DeregInitiated[], s_gmm_RegAttachInitiated[], s_gmm_RegNormalService[], s_gmm_RegImsiDetachInitiated[],
    s_gmm_RegAttemptingToUpdateMm[], s_gmm_RegNoCellAvailable[], s_gmm_RegLimitedService[],
    s_gmm_RegAttemptingToUpdate[], s_gmm_RegUpdateNeeded[], s_gmm_RegSuspended[], s_gmm_RoutingAreaUpdatingInitiated[];
inline constexpr u8 GMM_NB_STATES = 19;
// The state's trace number (1 to 19 in the order of the states above, s_gmm_Null
// first; 0 for anything else), its four-letter code and its error-report number.
u8 gmm03_18GetGMMCurrentStateByInt();
u8 gmm03_19StateNumber(t_RtkState vp_State);
const char* gmm03_20StateCode(u8 vp_TraceNumber);  // "----" for 0 and out of range
u8 gmm03_21StateErrorNumber(t_RtkState vp_State);  // 0 for anything else

// ---- Birth and context -------------------------------------------------------------------
void gmm45_01ContextInit();

// ---- Timers ------------------------------------------------------------------------------
void gmm41_01StartTimer(u16 vp_Timer);
void gmm41_03StopTimer(u16 vp_Timer);
void gmm41_04ReStartTimer(u16 vp_Timer);
u32 gmm41_09TimerTicks(u16 vp_Timer);   // what a start now would run; 0 = no kernel timer
u8* gmm41_10RunningFlag(u16 vp_Timer);  // null for an operation type that is not a GMM timer
// Expiry: the handlers clear the running flag first (and T3302's and T3312's saved time).
void gmm41_11Expired(u16 vp_Timer);

// ---- Unexpected events ---------------------------------------------------------------------
t_RtkState gmm42_01Unexpected(t_RtkObject* pp_Obj);

// ---- Sending -------------------------------------------------------------------------------
// The message's body follows its header; vp_Length counts both.
t_MsgHeader* gmm43_00NewMsg(u16 vp_Length);
void gmm43_01PmbP0(u8 vp_Receiver, u16 vp_Op, t_MsgHeader* pp_Msg);
void gmm43_02PmbP1(u8 vp_Receiver, u16 vp_Op, t_MsgHeader* pp_Msg);
void gmm43_03PrmP0(u8 vp_Receiver, u16 vp_Op, t_MsgHeader* pp_Received);

// ---- Parked requests -------------------------------------------------------------------------
void gmm38_01GmGmMmLauPendingReq(t_RtkObject* pp_Obj);
void gmm38_02GmGmSmEstPendingReq(t_RtkObject* pp_Obj);
void gmm38_03GmGmMmRePostLauPendingReq();
