// MM's process: its state handlers and the routines they share (MM's own
// sources and its tests include this): the process frame's
// handlers (common table, shared routines, timers), the start with its SIM
// reading, the SIM refreshes and the field-test getters.
#pragma once

#include "basictypes.h"

#include "l23mm.h"
#include "rtkgener.h"

// ---- Process-frame data -------------------------------------------------------------------
// The state MM returns to after a partial SIM re-reading.
extern t_RtkState p_mma_StateBeforePartialRead;
// A SIM refresh kept while a connection runs, put back into MM's mailbox later (null: none).
extern t_MsgHeader* p_mma_KeptRefreshMsgPtr;

// State index placed in MM's error codes (0 for a table that is not an MM state).
u8 mma11_14StateErrorIndex(t_RtkState pp_State);
t_RtkState mma11_15ActiveState();
// The GPRS condition: current service 2, 4 or 5 with GMM activated.
bool mma11_16GprsCondition();

// ---- Handlers of the state tables (mma10npr, mma11xpr) --------------------------------------
t_RtkState mma10_12RrGetPlmnAbortReq(t_RtkObject* pp_Obj);
t_RtkState mma10_13MobiSapBinaryReadErr(t_RtkObject* pp_Obj);
t_RtkState mma10_15MmCmRelReq(t_RtkObject* pp_Obj);
t_RtkState mma10_16CapiRegUpdSelPlmnReq(t_RtkObject* pp_Obj);
t_RtkState mma10_17RejCapiSetPlmnModeReq(t_RtkObject* pp_Obj);
t_RtkState mma10_18AccCapiSetPlmnModeReq(t_RtkObject* pp_Obj);
t_RtkState mma10_19RejCapiRegAvailPlmnReq(t_RtkObject* pp_Obj);
t_RtkState mma10_20AccCapiRegAvailPlmnReq(t_RtkObject* pp_Obj);
t_RtkState mma10_21DoNothing(t_RtkObject* pp_Obj);
t_RtkState mma10_22MobiSapBinaryUpdErr(t_RtkObject* pp_Obj);
t_RtkState mma10_25CapiRejectRegistrationReq(t_RtkObject* pp_Obj);
t_RtkState mma10_26RrAbortCnf(t_RtkObject* pp_Obj);
t_RtkState mma10_27CapiRejectSimRefreshReq(t_RtkObject* pp_Obj);
t_RtkState mma10_28CapiRejectRegistrationReq(t_RtkObject* pp_Obj);
t_RtkState mma10_31GoBackLastPlmn(t_RtkObject* pp_Obj);
t_RtkState mma10_32CapiRegSimRefreshPartialReq(t_RtkObject* pp_Obj);
t_RtkState mma10_33ForbLaiTimerExpired(t_RtkObject* pp_Obj);
t_RtkState mma11_05TimerToReturnHplmnExpired(t_RtkObject* pp_Obj);
t_RtkState mma11_06RrGetPlmnCnf(t_RtkObject* pp_Obj);
t_RtkState mma11_07RrgetPlmnRej(t_RtkObject* pp_Obj);
t_RtkState mma11_10RrgetHPlmnRej(t_RtkObject* pp_Obj);
t_RtkState mma11_11OtherwiseEvent(t_RtkObject* pp_Obj);

// ---- Shared routines called by the state handlers ------------------------------------------
void mma10_02MmCmEstReqWorking(u8 vp_Kind);
void mma10_03SendNreg(u8 vp_Cause);
void mma10_05UpdSimIfPresent();
void mma10_07SendReg();
void mma10_09MmCmRelSavMess(u8 vp_Cause);
void mma10_10DelSimData();
void mma10_11StartLocUpd(u8 vp_Type);
void mma10_23SaveMmCmEstReq(u8 vp_Kind);
t_RtkState mma10_24MmCmEstEmReq(t_RtkObject* pp_Obj);
// Kind of mma11_04RrActiv.
inline constexpr u8 MMA_ACTIV_AUTOMATIC = 0, MMA_ACTIV_MANUAL = 1, MMA_ACTIV_MANUAL_HOME = 2;
t_RtkState mma11_04RrActiv(u8 vp_Mode);
// The idle state after a procedure by the update status (report 1: the
// registered-state indication); the message that ended the procedure is the
// one being handled (an RR_ACT_IND is handled at once by the idle state).
t_RtkState mma11_01ContinueOnUpdateStatus(u8 vp_Report);
// Local detach: limited service (s_mm_WaitRrActiv), or at power-down / reset RR
// deactivated and s_mm_Initial; the deregistration answered.
t_RtkState mma11_02LocalDetach();
t_RtkState mma11_13RefreshRegistration();
// Puts a kept SIM refresh back into MM's mailbox (when RR is active again).
void mma11_17RepostKeptRefresh();

// ---- Start and SIM reading (mma22, mma31, mma37) ---------------------------------------------
t_RtkState mma22_01CapiRegRegistrationReq(t_RtkObject* pp_Obj);
t_RtkState mma22_02CapiRegDeregistrationReq(t_RtkObject* pp_Obj);
t_RtkState mma31_05MobiSapBinaryReadCnf(t_RtkObject* pp_Obj);
t_RtkState mma37_01MobiSapBinaryReadCnf(t_RtkObject* pp_Obj);
t_RtkState mma37_02MobiSapBinaryReadErr(t_RtkObject* pp_Obj);
// Full SIM refresh in the idle states, and GMM's detach confirmation that lets it register again.
t_RtkState mma10_34CapiRegSimRefreshReq(t_RtkObject* pp_Obj);
t_RtkState mma10_35MmGmDetachCnf(t_RtkObject* pp_Obj);

// ---- Camping after an activation and RR's "no PLMN" (mma25, mma26, mma27) ---------------------
// An RR_ACT_CNF for a cell whose network mode is not known yet was put aside
// (the next RR_ACT_IND completes it); the first camping after a registration
// request is still awaited.
extern u8 v_mma_WaitActInd, v_mma_SwitchOnPending;
t_RtkState mma27_01RrActCnfOrGetHplmnCnf(t_RtkObject* pp_Obj);
t_RtkState mma27_02RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma27_03RrActInd(t_RtkObject* pp_Obj);
t_RtkState mma26_01RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma25_01RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma25_02RrActIndOrCnf(t_RtkObject* pp_Obj);
// Cell changes (RR_ACT_IND, RR_ACT_CNF, RR_GET_HPLMN_CNF) in s_mm_IdleUpdated and
// s_mm_IdleNotUpdated; T3212 and T3211 expiries in the registered idle states;
// T3212's expiry where it only prepares (s_mm_WaitRrActiveReg) or is only noted.
t_RtkState mma30_04RrActIndOrGetHplmnCnf(t_RtkObject* pp_Obj);
t_RtkState mma21_02RrActIndOrGetHplmnCnf(t_RtkObject* pp_Obj);
// RR found no cell of the PLMN in an idle state (updated, not updated, LA not allowed, PLMN not
// allowed, no IMSI); a network establishment (paging) in an idle state; cell data without an IMSI
// and cell changes in a forbidden LA.
t_RtkState mma30_07RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma21_04RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma19_02RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma20_05RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma18_07RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma30_08RrEstablishInd(t_RtkObject* pp_Obj);
t_RtkState mma18_06RrActIndOrCnf(t_RtkObject* pp_Obj);
t_RtkState mma19_01RrActIndOrGetHplmnCnf(t_RtkObject* pp_Obj);
t_RtkState mma20_01RrActIndOrCnfOrGetHplmnCnf(t_RtkObject* pp_Obj);
t_RtkState mma30_05T3212Expired(t_RtkObject* pp_Obj);
t_RtkState mma30_06T3211Expired(t_RtkObject* pp_Obj);
t_RtkState mma27_04T3212Expired(t_RtkObject* pp_Obj);
// Mode III with a GPRS-only service: circuit-switched service left (an IMSI detach first when
// registered in this LAI with the ATT flag).
t_RtkState mma27_05LeaveCircuitService();

// ---- Location updating and the network release (mma11lu: mma11, mma12, mma14, mma16, mma17, mma28) ----
// Set when MM went back to the last accepted PLMN after a failed manual registration.
extern u8 v_mma_ChkReturnLast;
// The failure of a location update: attempt counter, T3211, temporary forbidden PLMN.
t_RtkState mma11_03LocUpdNotSucceeded();
t_RtkState mma28_01RrEstablishCnf(t_RtkObject* pp_Obj);
t_RtkState mma28_02RrReleaseInd(t_RtkObject* pp_Obj);
t_RtkState mma28_03RrActInd(t_RtkObject* pp_Obj);
t_RtkState mma28_04T3210Expired(t_RtkObject* pp_Obj);
t_RtkState mma28_05MmCmEstReq(t_RtkObject* pp_Obj);
t_RtkState mma28_06MmCmEstEmReq(t_RtkObject* pp_Obj);
t_RtkState mma28_07MmCmReestReq(t_RtkObject* pp_Obj);
t_RtkState mma28_08CapiRegDeregistrationReq(t_RtkObject* pp_Obj);
t_RtkState mma16_02RrDataInd(t_RtkObject* pp_Obj);
t_RtkState mma16_03RrReleaseOrAbort(t_RtkObject* pp_Obj);
t_RtkState mma16_04ConnectionTimerExpired(t_RtkObject* pp_Obj);
t_RtkState mma16_05CapiRegDeregistrationReq(t_RtkObject* pp_Obj);
// The SIM's SRES and Kc: AUTHENTICATION RESPONSE, Kc to the SIM and to RR.
t_RtkState mma10_14MobiSapRunGsmAlgoCnf(t_RtkObject* pp_Obj);
t_RtkState mma14_01RrReleaseIndOrAbortInd(t_RtkObject* pp_Obj);
t_RtkState mma14_02RrActInd(t_RtkObject* pp_Obj);
t_RtkState mma14_04CapiRegDeregistrationReq(t_RtkObject* pp_Obj);
t_RtkState mma14_05RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma14_06MmCmReestReq(t_RtkObject* pp_Obj);
t_RtkState mma17_01RrDataInd(t_RtkObject* pp_Obj);
t_RtkState mma17_02RrReleaseOrAbortInd(t_RtkObject* pp_Obj);
t_RtkState mma17_03RrActInd(t_RtkObject* pp_Obj);
t_RtkState mma17_04RrAbortCnf(t_RtkObject* pp_Obj);
t_RtkState mma17_05T3220Expired(t_RtkObject* pp_Obj);
t_RtkState mma17_06RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma17_07MmCmEstReq(t_RtkObject* pp_Obj);
t_RtkState mma12_02T3213Expired(t_RtkObject* pp_Obj);
t_RtkState mma12_03MmCmEstReq(t_RtkObject* pp_Obj);
t_RtkState mma12_04CapiRegDeregistrationReq(t_RtkObject* pp_Obj);

// ---- IMSI detach and deregistration (mma13det) -----------------------------------------------
// The detach entry: GMM's IMSI detach (type 4), then s_mm_ImsiDetachPending
// while GMM is active, else the local detach.
t_RtkState mma11_12Imsidetach();
// A manual registration under way failed: back to the last accepted registration (manual PLMN or
// automatic selection); the next state.
t_RtkState mma11_BackToLastAccepted();
t_RtkState mma13_01RrEstablishCnf(t_RtkObject* pp_Obj);
t_RtkState mma13_02RrEstablishInd(t_RtkObject* pp_Obj);
t_RtkState mma13_03RrReleaseInd(t_RtkObject* pp_Obj);
t_RtkState mma13_04RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma13_05T3220Expired(t_RtkObject* pp_Obj);
t_RtkState mma13_06CapiRegDeregistrationReq(t_RtkObject* pp_Obj);
t_RtkState mma13_07MmCmEstReq(t_RtkObject* pp_Obj);
t_RtkState mma13_08MmCmReestReq(t_RtkObject* pp_Obj);
t_RtkState mma13_10DeregUpdSimAndDetach(t_RtkObject* pp_Obj);
t_RtkState mma13_11DeregIdleNotUpdated(t_RtkObject* pp_Obj);
t_RtkState mma13_12DeregWaitRrActiv(t_RtkObject* pp_Obj);
t_RtkState mma13_13DeregRegOrEmCall(t_RtkObject* pp_Obj);
t_RtkState mma13_14DeregIdleUpdated(t_RtkObject* pp_Obj);
t_RtkState mma13_15DeregLocUpdPending(t_RtkObject* pp_Obj);
t_RtkState mma13_16DeregNoted(t_RtkObject* pp_Obj);

// ---- MM connections (mma12con: mma12, mma15, mma24, mma29) -----------------------------------------
// The connection confirmed (CM SERVICE ACCEPT or ciphering): MMCM_EST_CNF or
// MMCM_REEST_CNF, s_mm_MmConActive.
t_RtkState mma12_10ConfirmConnection(bool vp_WaitNetCmd);
t_RtkState mma11_09CmServRej(const T_l3_message* pp_Msg);
t_RtkState mma11_08AbortMsg(const T_l3_message* pp_Msg);
// A CM message from the network on MM's connection opens a connection (MMCM_EST_IND).
t_RtkState mma12_11NetworkOpensConnection(T_l3_message* pp_Msg, bool vp_WaitNetCmd);
// RR idle again after a CM SERVICE REJECT 4 or 6.
t_RtkState mma12_12AfterVlrReject();
t_RtkState mma12_01MmCmEstReq(t_RtkObject* pp_Obj);
t_RtkState mma12_02MmCmEstEmReq(t_RtkObject* pp_Obj);
t_RtkState mma12_03MmCmReestReq(t_RtkObject* pp_Obj);
t_RtkState mma29_01RrEstablishCnf(t_RtkObject* pp_Obj);
t_RtkState mma29_02RrEstablishInd(t_RtkObject* pp_Obj);
t_RtkState mma29_03RrReleaseInd(t_RtkObject* pp_Obj);
t_RtkState mma29_04T3230Expired(t_RtkObject* pp_Obj);
t_RtkState mma29_05RrActInd(t_RtkObject* pp_Obj);
t_RtkState mma29_06RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma29_07MmCmRelReq(t_RtkObject* pp_Obj);
t_RtkState mma15_01RrDataInd(t_RtkObject* pp_Obj);
t_RtkState mma15_02MmCmDataReq(t_RtkObject* pp_Obj);
t_RtkState mma15_03MmCmRelReq(t_RtkObject* pp_Obj);
t_RtkState mma15_04MmCmEstReq(t_RtkObject* pp_Obj);
t_RtkState mma15_05MmCmEstEmReq(t_RtkObject* pp_Obj);
t_RtkState mma15_06MmCmReestReq(t_RtkObject* pp_Obj);
t_RtkState mma15_07RrCiphInd(t_RtkObject* pp_Obj);
t_RtkState mma15_08RrSyncInd(t_RtkObject* pp_Obj);
t_RtkState mma15_09T3230Expired(t_RtkObject* pp_Obj);
t_RtkState mma15_10RrAbortInd(t_RtkObject* pp_Obj);
t_RtkState mma15_11RrReleaseInd(t_RtkObject* pp_Obj);
t_RtkState mma15_12CapiRegDeregistrationReq(t_RtkObject* pp_Obj);
t_RtkState mma15_13CapiRegRegistrationReq(t_RtkObject* pp_Obj);
t_RtkState mma16_06RrCiphInd(t_RtkObject* pp_Obj);
t_RtkState mma24_01MmCmReestReq(t_RtkObject* pp_Obj);
t_RtkState mma24_02MmCmRelReq(t_RtkObject* pp_Obj);
t_RtkState mma24_05RrActInd(t_RtkObject* pp_Obj);
t_RtkState mma24_06RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma24_07RrEstablishInd(t_RtkObject* pp_Obj);
t_RtkState mma24_08CapiRegDeregistrationReq(t_RtkObject* pp_Obj);
t_RtkState mma24_09MmGmDetachCnf(t_RtkObject* pp_Obj);
// After a location update failed for another cause: a class-B handset looks at the
// new cell first (GMM attached, informed or GPRS detached); a state when RR is
// activated again, else null (the failure is handled next).
t_RtkState mma14_10ClassBCellAfterReject();

// ---- Coordination with GMM (mma20gmm: mma20, mma33, mma35) -----------------------------------------
// GMM's attempt counter of its last combined request.
extern u8 v_mma_GprsAttCounter;
t_RtkState mma20_01MmGmDetachInd(t_RtkObject* pp_Obj);
t_RtkState mma20_02MmGmLauRej(t_RtkObject* pp_Obj);
t_RtkState mma20_03MmGmLauCnfOrInd(t_RtkObject* pp_Obj);
t_RtkState mma20_04MmGmCombinedProcInd(t_RtkObject* pp_Obj);
t_RtkState mma20_05MmGmDetachCnfRandAcc(t_RtkObject* pp_Obj);
t_RtkState mma35_01RrActInd(t_RtkObject* pp_Obj);
t_RtkState mma35_02RrActRej(t_RtkObject* pp_Obj);
t_RtkState mma35_03RrEstablishInd(t_RtkObject* pp_Obj);
t_RtkState mma35_04CapiRegRegistrationReq(t_RtkObject* pp_Obj);
t_RtkState mma35_05CapiRegSimRefreshReq(t_RtkObject* pp_Obj);
t_RtkState mma33_01RrActIndOrGetHplmnCnf(t_RtkObject* pp_Obj);
t_RtkState mma33_03RrEstablishInd(t_RtkObject* pp_Obj);
t_RtkState mma33_04MmGmDetachCnf(t_RtkObject* pp_Obj);
