// RR's state handlers and the shared procedures and builders they call.
#pragma once

#include "rrm.h"
#include "rrmpriv.h"

// Every handler starts by taking the object in hand (the message in p_rrm_InFsmMsgPtr, null for a
// timer expiry); the result is the object's operation type.
t_OperationType rr_TakeObject(const t_RtkObject* pp_Obj);
// RR's active state (the table), for handlers that return it to stay.
t_RtkState rr_ActiveState();

// ---- Handlers of the common table and of activation ------------------------------------------------
t_RtkState rr01_01SemDoNothing(t_RtkObject* pp_Obj);
t_RtkState rr01_04All_RR_DEACT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr01_06All_CAPI_BAT_INFO_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_11All_T_RRM_DECODE_FULL_BCCH(t_RtkObject* pp_Obj);
t_RtkState rr01_12All_OTHERWISE_EVENT(t_RtkObject* pp_Obj);
t_RtkState rr01_15All_T3122_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rr01_16All_T3142_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rr20_01Null_RR_ACT_REQ(t_RtkObject* pp_Obj);

// ---- The other rows of s_rrm_Common (the GPRS ones in rr01gcom.cpp) -----------------------------------
t_RtkState rr62_03ResetForbidenLaiListAndRestartTimer(t_RtkObject* pp_Obj);
t_RtkState rr01_02All_RR_TDA_KBD_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_03All_RR_NEW_LA_PARAM_REQ(t_RtkObject* pp_Obj);
t_RtkState rr01_07All_CAPI_RMI_SMSCB_LISTEN_REQ(t_RtkObject* pp_Obj);
t_RtkState rr01_08All_MPH_SYNC_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_09All_MPH_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_10All_MPH_BSIC_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_13All_MPH_POWER_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_17All_RR_GPRS_STATE_REQ(t_RtkObject* pp_Obj);
t_RtkState rr01_18All_RR_NEW_GPRS_PARAM_REQ(t_RtkObject* pp_Obj);
t_RtkState rr01_19All_PH_PACK_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_20All_RAM_MAC_IS_READY_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_21All_T_NON_DRX_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rr01_22All_RR_ATTACH_BEGIN_REQ(t_RtkObject* pp_Obj);
t_RtkState rr01_23All_RR_ATTACH_END_REQ(t_RtkObject* pp_Obj);
t_RtkState rr01_24All_RR_ACT_RSP(t_RtkObject* pp_Obj);
t_RtkState rr01_25All_T3134_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rr01_26All_RAM_SEND_CTRL_BLOCK_REJ(t_RtkObject* pp_Obj);
t_RtkState rr01_28All_T_PSI_1_13_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rr01_29All_PH_PACK_PAGE_MODE_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_30All_RLM_DW_FORWARD_PRACH_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_31All_RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_32All_T_RRM_EXIT_CAMPED_CELL(t_RtkObject* pp_Obj);
t_RtkState rr01_33All_T_RRM_PSI_1_13_TO_BE_DECODED(t_RtkObject* pp_Obj);
t_RtkState rr01_34All_T_RRM_WAITING_FOR_SI13(t_RtkObject* pp_Obj);
t_RtkState rr01_35All_PH_PAGE_MODE_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_50All_CAPI_RMI_SMSCB_RESEND_PAGES_REQ(t_RtkObject* pp_Obj);
t_RtkState rr01_51All_CAPI_RMI_TIMING_ADVANCE_REQ(t_RtkObject* pp_Obj);
t_RtkState rr31_11I51_T3176_EXPIRED(t_RtkObject* pp_Obj);

// ---- Camped states: idle mode (Idl) and limited service (Emi) (rr11idl.cpp) --------------------------
t_RtkState rr15_01Idl_MPH_CCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr15_02Idl_MPH_IDLE_MEASURE_IND(t_RtkObject* pp_Obj);
t_RtkState rr15_04Idl_RR_GET_PLMN_REQ(t_RtkObject* pp_Obj);
// A PLMN list search for MM from the camped cell, as in Idl: the visible-PLMN and power-level
// lists cleared, timer 12 started, the scan for other PLMNs asked for; the next state (Gap).
t_RtkState rr15_20StartPlmnListSearch();
t_RtkState rr15_05Idl_RR_GET_HPLMN_REQ(t_RtkObject* pp_Obj);
t_RtkState rr15_06Idl_RR_ACT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr10_01Emi_MPH_IDLE_MEASURE_IND(t_RtkObject* pp_Obj);
t_RtkState rr10_02Emi_MPH_CCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr10_03Emi_RR_ACT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr10_05Emi_RR_GET_PLMN_REQ(t_RtkObject* pp_Obj);
t_RtkState rr10_06Emi_T_RRM_PLMN_REQ(t_RtkObject* pp_Obj);
t_RtkState rr10_09Emi_T_RRM_POWER_REQ(t_RtkObject* pp_Obj);
// A changed SI3 of the camped cell (after the PH_CCCH_IND handler stored it): the next state.
t_RtkState rrm51_27SysInfo3InMphCcchInd();
// Idl after a decoded SI13: packet idle on the 51-multiframe (I51) or the PSI acquisition (Psa).
t_RtkState rrm15_21EnterNextState();
// The camped cell's block in hand stored (an SI3 that changed is then acted on by
// rrm51_27SysInfo3InMphCcchInd); a changed CBCH of SI4 restarts the cell broadcast reading.
void rr15_StoreServingSysinfo(u8 vp_Type);
void rr15_Si4CbchCheck();
// Cell broadcast blocks (rrm44cb.cpp) and the supervisor's network-measurement request (rrm45nmi.cpp).
t_RtkState rr15_08Idl_MPH_SMSCB_DATA_IND(t_RtkObject* pp_Obj);
t_RtkState rr15_10Idl_CAPI_RMI_NET_MEASURE_INF_REQ(t_RtkObject* pp_Obj);
t_RtkState rr11_11Es0_CAPI_RMI_NET_MEASURE_INF_REQ(t_RtkObject* pp_Obj);
// Leaves a camped or access state for a reselection with the reason; returns the next state.
t_RtkState rr02_03InitCellRes(u8 vp_Reason);

// Procedures, builders and data operations that activation and deactivation call; each is
// built with the subject it belongs to (cell databases, layer-1 requests, LAPDm requests,
// PLMN handling, GPRS reselection, the user-interface indications).
void rrm60_52InitSupportedFreqBand();
void rrm60_22Init();
bool rrm54_01BaListFound();
void rrm52_12CreInitReq();
void rrm52_13CreIsBcchReq(u8 vp_Kind);
void rrm52_18CrePowerReq(u8 vp_Keep);
void rrm52_20CreStopRachReq();
void rrm80_20NMOChangeIndNeeded(u8 vp_Mode);
void rr02_11RejectPlmnSearch(u8 vp_Kind);
void rr02_16StartMeasCampaign();
// Makes a carrier the only entry of the cell list (receive level 18, flags cleared).
void rrm_SetOnlyCell(u16 vp_Arfcn);
// Empties the idle BA list.
void rrm_ClearIdleBaList();
// Whether the access in hand answers a paging (then nothing is kept to release).
bool rrm_AccessAnswersPaging();
