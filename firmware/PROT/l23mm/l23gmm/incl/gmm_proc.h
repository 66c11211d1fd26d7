// GMM's process frame: its states, the operation types of what it receives,
// its timers, its senders and the parking of requests that must wait.
#pragma once

#include "upvsap.h"
#include "gmm_msg.h"
#include "gmm_trc.h"
#include "gmm_var.h"
#include "l23gmm.h"
#include "llm_prim.h"
#include "l23rlcdw.h"
#include "l23rrm.h"
#include "rtkgener.h"

// Operation types GMM receives from other families.
inline constexpr u16 MMCM_REG_STATE_REQ = CMR_MMCM_REG_STATE_REQ;
inline constexpr u16 LLM_SUSPEND_CNF = 0x0F19, LLM_STATUS_IND = 0x0F2B;
inline constexpr u16 MOBI_SMM_BINARY_READ_CNF = 0x2FC9, MOBI_SMM_BINARY_UPDATE_CNF = 0x2FD1,
                     MOBI_SMM_BINARY_UPDATE_ERR = 0x2FD2;  // a refused update of Kc GPRS or LOCI GPRS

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

// ---- Senders of the primitives to the other processes ----------------------------------------
void gmm31_01SendCapiRegSimErrorInd(t_MsgHeader* pp_Received);
void gmm31_02SendCapiRegStateInd(u8 vp_State, u8 vp_CauseSelect, u8 vp_Cause);
void gmm32_01AnswerMmGmDetachCnf(u8 vp_Type);
void gmm32_02SendMmGmLauRej(u8 vp_CauseSelect, u8 vp_Cause);
void gmm32_03SendMmGmLauInd();
void gmm32_04SendMmGmDetachInd(u8 vp_Type, u8 vp_CauseSelect, u8 vp_Cause);
void gmm32_05SendMmGmLauCnf();
void gmm32_07SendMmGmCombinedProcInd(u8 vp_Counter);
void gmm33_01AnswerMmCmRegStateCnf(const t_MsgHeader* pp_Req, u8 vp_AttachedFlag);
void gmm33_02SendMmCmRadioPriorityInd(u8 vp_Priority);
void gmm33_03SendMmCmRegStateInd(u8 vp_AttachedFlag);
void gmm34_01SendLlmUnitDataAttachReq(u8 vp_AttachType);
void gmm34_05SendLlmUnitDataDetachReq(u8 vp_DetachType);
void gmm34_08SendLlmUnitDataAttachCmpl();
void gmm34_09SendLlmUnitDataUpdateCmpl(const u8* pp_NpduList);
void gmm34_10SendLlmUnitDataStatusInd(u8 vp_Cause);
void gmm34_11SendLlmUnitDataDetachAccept();
void gmm34_12SendLlmUnitDataSM(u8* pp_Frame, u16 vp_Length);
void gmm34_13SendLlmUnitDataPtmsiReallocationCmpl();
void gmm34_14SendLlmUnitDataReq(u8* pp_Frame, u16 vp_Length, u8 vp_Cipher);
void gmm34_15SendLlmUnitDataAuthCiphResp(u8 vp_SresComputed, u8 vp_Reference);
void gmm34_16SendLlmUnitDataIdentityResp();
void gmm34_03SendLlmTriggerReq(u8 vp_Cause);
void gmm34_04SendLlmAssignReq();
void gmm34_06SendLlmSuspendReq();
void gmm34_07SendLlmResumeReq();
void gmm34_17SendLlmFlushBufferReq();
void gmm35_01SendRrGprsStateReq(u8 vp_State);
void gmm35_02SendRrActRsp(const u8* pp_Rai, u16 vp_Cell);
void gmm35_03SendRrNewGprsParamReq(u8 vp_TlliFlag, u32 vp_Tlli, u8 vp_PtmsiFlag, const u8* pp_Ptmsi);
void gmm35_04SendAttachBeginReq();
void gmm35_05SendAttachEndReq();
void gmm36_01SendMobiSapBinaryReadReq(u8 vp_Index);
void gmm36_04SendMobiSapBinaryUpdateReq(u8 vp_Index);
void gmm36_05SendMobiSapRunGsmAlgoReq(u8 vp_Reference);
void gmm37_01SendMmSmRelInd(u8 vp_Cause);
void gmm37_02AnswerMmSmEstRej(u8 vp_Cause);
void gmm37_03SendMmSmUnitDataInd(u8* pp_Frame, u16 vp_Length, u8 vp_Offset);
void gmm37_04AnswerMmSmEstCnf();
void gmm39_01SendMacRagTestModeReq(const u8* pp_Frame, u16 vp_Length, u8 vp_Offset);
// SM's data confirmation for a frame GMM does not send (its three reference octets).
void gmm37_06SmDataCnf(const u8* pp_Frame);

// ---- Trace (filled by the field-test and trace functions) ----------------------------------
void gmm03_19SendGmmAppliModeMsg();
u16 gmm44_04GetTraceLength(u16 vp_Op, u16 vp_Length);
void gmm44_05Trace(u16 vp_Op, t_MsgHeader* pp_Prim, u16 vp_Length);

// ---- Common procedures ---------------------------------------------------------------------
inline constexpr u8 GMM_FILE_KC_GPRS = 35, GMM_FILE_LOCI_GPRS = 36;
inline constexpr u8 GMM_GU1 = 0, GMM_GU2 = 1, GMM_GU3 = 2;
// LLC management's direct calls (task of LLC management).
void gmm41_05ReStartT3314IfRunning();
void gmm41_06StartGMMrequestTimer(u8 vp_Ti, u8 vp_Pd, u8 vp_MsgType, u8 vp_Flushed);
// T3310, T3321 or T3330 of a request as it is given to LLC management (its transmission report
// starts it again).
void gmm41_12StartRequestTimerAtHandOver(u8 vp_MsgType);
u32 gmm44_11Random();
// TLLI forms (bits 31-30 11 local, 10 foreign; 01111 random in bits 31-27).
u32 gmm44_30LocalTlli(const t_Ptmsi* pp_Ptmsi);
u32 gmm44_31ForeignTlli(const t_Ptmsi* pp_Ptmsi);
void gmm44_32SetTlli(u32 vp_Tlli, u8 vp_PtmsiFlag);  // LLM_ASSIGN_REQ and RR_NEW_GPRS_PARAM_REQ
void gmm44_33UnassignTlli();
void gmm44_34ChooseTlliForAttach();
void gmm44_35ChooseTlliForRau();
bool gmm44_36PtmsiValid();
bool gmm44_37SignatureValid();
bool gmm44_15TestValidPLMN(const u8* pp_Plmn);
bool gmm44_16TestLacRacUnsignificant(const u8* pp_Rai);  // 6 octets
void gmm44_38ReadyAfterRegistration();                   // step 4 of the READY handling
void gmm44_39ReadyOnDownlink(u8 vp_ForceToStandby, u8 vp_TouchT3312);
void gmm44_17StorePlmnForbidden(const u8* pp_Plmn);
bool gmm44_18TestPlmnForbidden(const u8* pp_Plmn);
bool gmm44_19TestForbiddenCell(const t_mmgm_CellInd* pp_Ind);
bool gmm44_12TestIgnoreCellInd(const t_mmgm_CellInd* pp_Ind);
bool gmm44_13TestFailedCellInd(const t_mmgm_CellInd* pp_Ind);
void gmm46_01UpdateLocalisationData(const t_mmgm_CellInd* pp_Ind);
t_RtkState gmm44_06RetrieveStoredCellIdentity();
void gmm44_20TakeRai(const t_mmgm_CellInd* pp_Ind);
void gmm44_21RaiInvalid();
bool gmm44_22SameRai(const t_mmgm_CellInd* pp_Ind);
void gmm44_23ActRspOwn();
void gmm44_24ActRspOf(const t_mmgm_CellInd* pp_Ind);
void gmm45_02ResetLocData(u8 vp_Status, u8 vp_Write, u8 vp_Delete);
void gmm45_03ResetLocDataWithoutRai();
u8 gmm44_25HomePlmn(u8* pp_Plmn);  // writes 3 octets
// SIM answers: the read record stored (or its defaults); the request bit cleared.
void gmm36_06TakeBinaryRead(const t_MsgHeader* pp_Msg, u8 vp_Error);
void gmm36_02DealMobiSapBinaryUpdateCnf(const t_MsgHeader* pp_Msg);
void gmm36_03DealMobiSapBinaryUpdateErr(t_MsgHeader* pp_Msg);
// Authentication and ciphering, identification, P-TMSI reallocation.
void gmm44_40AuthCiphReq(const t_gmm_Decoded* pp_Dec);
void gmm44_41RunGsmAlgoCnf(const t_MsgHeader* pp_Msg);
t_RtkState gmm44_42AuthCiphReject(t_RtkState vp_State);
void gmm44_43IdentityReq(const t_gmm_Decoded* pp_Dec);
void gmm44_44PtmsiRealloc(const t_gmm_Decoded* pp_Dec);
// Common reception: decodes the frame of LLM_UNITDATA_IND and runs the state's row.
t_RtkState gmm44_45ReceiveFrame(t_RtkObject* pp_Obj, t_RtkState vp_State);
// Answers given by every state.
u8 gmm44_46AttachedFlag(t_RtkState vp_State);
void gmm44_47AnswerEstReq(t_RtkObject* pp_Obj, t_RtkState vp_State, u8 vp_Parked);
void gmm44_48AnswerUnitDataReq(t_RtkObject* pp_Obj, t_RtkState vp_State);
void gmm44_49ReleaseFrame(t_RtkObject* pp_Obj);

// ---- Attach and detach ---------------------------------------------------------------------
void gmm46_07UpdateMmGmAttachReq(const t_MsgHeader* pp_Msg);
void gmm46_02UpdateMmGmAttachReqAttCnt(const t_MsgHeader* pp_Msg);
t_RtkState gmm47_05Attach();
t_RtkState gmm47_06AttachAfresh(const t_mmgm_CellInd* pp_Ind);
t_RtkState gmm47_01DealMmGmDetachReq(const t_MsgHeader* pp_Msg, t_RtkState vp_State);
void gmm47_02ResetGU3IfNecessary(u8 vp_Type, u8 vp_Cause);
t_RtkState gmm47_03AnalyseDereg();
t_RtkState gmm47_04AnalyseDeregBeforeFirstTx(u8 vp_Kind);
void gmm47_07ExtinctionExpiry();
void gmm47_08SwitchOffDetach(u8 vp_AttachEnd, u8 vp_CapiInd);
// Stops T3302, T3310, T3311, T3312, T3314, T3321 and T3330.
void gmm47_09StopAllTimers();
// A cell RR failed to camp on (the procedure's timer already stopped): RR answered with
// that cell, back to the state of the cell stored; the attach end to RR unless that
// state's procedure still runs.
t_RtkState gmm47_14BackToStoredCell(const t_mmgm_CellInd* pp_Ind);
// A reject whose cause ends the registration, after the pause: MM (unless its request is
// parked) and CAPI told, the area forbidden; then GU3 with the identities deleted, the
// attach end to RR, SM released for the cause and the deregistration analysed.
void gmm47_15RejectTold(u8 vp_Cause);
t_RtkState gmm47_16RejectDeregister(u8 vp_Cause);
// The end of an accepted attach or update, READY (T3314) or STANDBY (T3312), the attach end
// to RR: attempting to update MM when the network refused the circuit part (the attempt
// counted and T3311 or T3302 started by the caller), else normal service, the circuit
// part dropped after cause 2.
t_RtkState gmm47_25AcceptedWithoutMm();
t_RtkState gmm47_26AcceptedNormal();
void gmm34_02SendLlmUnitDataUpdateReq(u8 vp_UpdateType);
// The network's messages of the attach and detach procedures.
t_RtkState gmm47_10AttachAccept(const t_gmm_Decoded* pp_Dec);
t_RtkState gmm47_11AttachReject(const t_gmm_Decoded* pp_Dec);
t_RtkState gmm47_12AttachNetworkDetach(const t_gmm_Decoded* pp_Dec, u8 vp_Ciphered);
t_RtkState gmm47_13DetachAccept();
// The registered states' own rows of the reception table (routing-area updating).
t_RtkState gmm48_01RegisteredFrame(t_RtkState vp_State, const t_gmm_Decoded* pp_Dec, u8 vp_Ciphered);

// ---- Continuations: the rest of a handler after a short pause ---------------------------------
// A handler that must let a moment pass (after a reject, so that MM and the SIM take the
// first answers before the rest) returns gmm40_01Continue: GMM then waits in
// s_gmm_ContinuationWait, saving everything it receives, until its continuation timer
// expires; the rest runs then, its answer is the next state (null: the state the handler
// ran in), and the saved messages are handled after it in their order.
inline constexpr u16 GMM_TCONTINUATION = 0x11D6;
typedef t_RtkState (*t_gmm_Continuation)();
extern const t_OperationDescriptor s_gmm_ContinuationWait[];
t_RtkState gmm40_01Continue(u32 vp_Ticks, t_gmm_Continuation vp_Rest, t_RtkState vp_State);
// About 0.12 s and 0.3 s: the extinction timer's 1000 ms run down to 96 and 76 ticks.
u32 gmm40_02ShortPauseTicks();
u32 gmm40_03LongPauseTicks();
t_RtkState gmm40_04ContinuationExpiry(t_RtkObject* pp_Obj);

// ---- Routing-area updating ---------------------------------------------------------------------
// An update of this type (0 RA, 1 combined, 2 combined with IMSI attach, 3 periodic): the
// request sent, next s_gmm_RoutingAreaUpdatingInitiated. Reset clears the attempt counter.
t_RtkState gmm46_03ReattemptRAU(u8 vp_Type);
t_RtkState gmm46_06ReattemptRAUReset(u8 vp_Type);
t_RtkState gmm46_10ReattemptRAUIncrement(u8 vp_Type);
// A new routing area or a combined need from a cell indication: the area taken, the
// counter cleared, type 0 for GPRS-only service, 2 with a combined need, else 1.
t_RtkState gmm46_04UpdateMmGmCellInd(const t_mmgm_CellInd* pp_Ind, u8 vp_CombinedNeed);
// The type of a retried update; vp_Remaining: a remaining T3302 time gives type 0 in mode I
// (1) or in every mode (2).
u8 gmm46_11RetriedType(u8 vp_Remaining);
bool gmm49_01DetachDelayed();
void gmm49_02CopyDelayedBack();
// A delayed detach at the end of a failed update: ended locally.
t_RtkState gmm49_03EndDelayedDetach();
void gmm49_04StopT3330();
// Location-update repost after T3302 and T3311 were stopped.
void gmm49_05Repost();
t_RtkState gmm49_10RauAccept(const t_gmm_Decoded* pp_Dec);
t_RtkState gmm49_11RauReject(const t_gmm_Decoded* pp_Dec);
