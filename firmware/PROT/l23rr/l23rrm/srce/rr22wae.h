// RR access: the handlers of MM's connection request in the camped states, of the random
// access (Wae) and of the link establishment (Wl0), and the procedures they share.
#pragma once

#include "rrm.h"
#include "rtkgener.h"

// Retransmissions by RACH max-retransmission code (GSM 04.08 10.5.2.29).
extern const u8 a_rrm_ConvMaxRetrans[4];
// 1 while the access in hand answers a paging (no MM message kept, no RR_RELEASE_IND owed).
extern u8 v_rrm_AccessAnswersPaging;
// The camped state the access started from and returns to.
extern t_RtkState p_rrm_AccessReturnState;

// Starts the random access from a camped state (PH_FULL_CCCH_REQ); returns Wae.
t_RtkState rrm_StartAccess(t_RtkState vp_From);
// Starts an access answering the paging just matched (cause from its channel needed).
t_RtkState rrm_StartPagingAccess(t_RtkState vp_From);
// A failed access: MM's kept message dropped and RR_RELEASE_IND with the reason, unless the
// access answers a paging; a failed uplink-TBF access gives the MAC the procedure error
// `vp_MacCause` instead (16 RR gave up, 21 layer-1 or link failure, 33 no answer).
void rrm_AccessFailed(u8 vp_Reason, u8 vp_MacCause = 16);
void rrm_DropLayer3Message();
// Back to the camped state the access started from (PH_IDLE_REQ); after an uplink-TBF access,
// GPRS idle on the camped cell (PH_PACK_IDLE_51_REQ kind 1, I51). Returns that state.
t_RtkState rrm_AccessBackToCamped();
// The access is over and the cell change starts with a reason (rr02_03InitCellRes); the next state.
t_RtkState rrm_AccessReselect(u8 vp_Reason);
// Stops the access from outside (T3146 and T3126), as when the reselection it waited on is
// carried out at once.
void rrm22_22StopAccess();
// Layer 1's PH_ERROR_IND (its error type) in Wae or Wl0; the next state (null: stay).
t_RtkState rr22_ErrorInd(u8 vp_Type);

t_RtkState rr15_03Idl_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj);
t_RtkState rr31_13I51_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj);
t_RtkState rr10_04Emi_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj);
t_RtkState rr32_08I52_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj);
t_RtkState rr29_06Psa_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj);
t_RtkState rr04_07Sel_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj);
t_RtkState rr22_08Wae_RR_GET_PLMN_REQ(t_RtkObject* pp_Obj);
t_RtkState rr22_09Wae_RR_GET_HPLMN_REQ(t_RtkObject* pp_Obj);
t_RtkState rr22_01Wae_MPH_ALOHA_IND(t_RtkObject* pp_Obj);
t_RtkState rr22_02Wae_T3126_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rr22_13Wae_T3146_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rr22_03Wae_MPH_CCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr22_05Wae_RR_ABORT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr22_06Wae_RR_ACT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr22_11Wae_RR_DATA_REQ(t_RtkObject* pp_Obj);
t_RtkState rr23_01Wl0_MPH_DEDICATED_CNF(t_RtkObject* pp_Obj);
t_RtkState rr23_02Wl0_DL_ESTABLISH_CNF(t_RtkObject* pp_Obj);
t_RtkState rr23_05Wl0_MDL_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr23_06Wl0_DL_RELEASE_IND(t_RtkObject* pp_Obj);
