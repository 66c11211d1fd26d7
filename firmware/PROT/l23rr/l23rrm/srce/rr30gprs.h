// RR's GPRS state handlers: the acquisition of packet system information (Psa), packet idle
// without and with PBCCH (I51, I52), packet transfer (Ptr) and GPRS test mode.
#pragma once

#include "rrhdl.h"

t_RtkState rr29_02Psa_PH_PACK_PBCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr29_08Psa_RAM_START_MAC_PROCEDURE_IND(t_RtkObject* pp_Obj);
t_RtkState rr29_10Psa_PH_PACK_REESTAB_CNF(t_RtkObject* pp_Obj);
t_RtkState rr31_06I51_RAM_START_MAC_PROCEDURE_IND(t_RtkObject* pp_Obj);
t_RtkState rr32_02I52_PH_PACK_PBCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr32_03I52_RAM_START_MAC_PROCEDURE_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_02Ptr_RAM_STOP_MAC_PROCEDURE_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_05Ptr_RAM_ABORT_MAC_PROCEDURE_CNF(t_RtkObject* pp_Obj);
t_RtkState rr30_16Ptr_RR_DEACT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr30_18Ptr_RAM_L1_CHANGE_STATE_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_22Ptr_RR_ABORT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr30_06Ptr_RAM_SEND_CTRL_BLOCK_CNF(t_RtkObject* pp_Obj);
t_RtkState rr30_19Ptr_RAM_START_MAC_PROCEDURE_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_23Ptr_T_RRM_MAC_ABORT_GUARD(t_RtkObject* pp_Obj);
t_RtkState rr30_35RestartTimer(t_RtkObject* pp_Obj);
t_RtkState rr32_10I52_RLM_DW_FORWARD_PSI_IND(t_RtkObject* pp_Obj);
t_RtkState rr29_07Psa_RLM_DW_FORWARD_PSI_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_14Ptr_RLM_DW_FORWARD_PSI_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_04Ptr_PH_PACK_PBCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr32_06I52_RLM_DW_MAX_BAD_FRAME_IND(t_RtkObject* pp_Obj);
t_RtkState rr32_04I52_RLM_DW_CELL_CHANGE_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_08Ptr_RLM_DW_CELL_CHANGE_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_07Ptr_RAM_TBF_ESTABLISHED_IND(t_RtkObject* pp_Obj);
t_RtkState rr32_07I52_RLM_DW_MEASUREMENT_ORDER_IND(t_RtkObject* pp_Obj);
t_RtkState rr31_03I51_PH_PACK_MEAS_IND(t_RtkObject* pp_Obj);
t_RtkState rr32_01I52_PH_PACK_MEAS_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_03Ptr_PH_PACK_MEAS_IND(t_RtkObject* pp_Obj);
t_RtkState rr31_04I51_PH_PACK_NC12_MEAS_IND(t_RtkObject* pp_Obj);
t_RtkState rr31_02I51_PH_PACK_EXT_MEAS_CNF(t_RtkObject* pp_Obj);
t_RtkState rr31_12I51_T3178_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rr32_05I52_RLM_DW_CIRCUIT_PAGING_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_09Ptr_RLM_DW_CIRCUIT_PAGING_IND(t_RtkObject* pp_Obj);
t_RtkState rr01_36All_T_RRM_MAC_ABORT_GUARD(t_RtkObject* pp_Obj);
t_RtkState rr32_12I52_RLM_DW_OLD_TLLI_INVALID_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_17Ptr_RLM_DW_OLD_TLLI_INVALID_IND(t_RtkObject* pp_Obj);
t_RtkState rr32_11I52_MPH_CCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_15Ptr_MPH_CCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr30_21Ptr_T_WAIT_2ND_DL_TBF_IA_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rr13_12Gap_PH_PACK_PBCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr13_13Gap_RLM_DW_FORWARD_PSI_IND(t_RtkObject* pp_Obj);

// Procedures of GPRS paging and packet access used by these handlers.
// May a packet access start (on CCCH or PCCCH) for this radio priority; *pp_Cause the MAC's error cause.
u8 rrm42_03AccessForTbfAllowed(u8 vp_AccessOnCcch, u8 vp_RadioPrio, u8* pp_Cause);
// Starts a packet access on the CCCH with the establishment cause; returns the next state.
t_RtkState rrm42_04AccessCcchForTbf(u8 vp_EstablCause);
// After the MAC's abort for a circuit request; returns the next state.
t_RtkState rrm42_07AccessNetworkAfterMacAbort();
// Restarts the extended measurement period.
void rr44_05StartExtMeas(u8 vp_Type);
// The state to return to after a failed packet cell change once the MAC has aborted.
t_RtkState rrm84_11FindOldState();
// Continues a reselection once the MAC has aborted; returns the next state.
t_RtkState rr41_04ContinueCRAfterMacAbortCnf();
// Reselection after a failed packet access (reason 10); returns the next state.
t_RtkState rr41_07InitAbnormalReselection();
// Expiry of T_RRM_ABNORMAL_RESEL (every state): reselection reason 0.
t_RtkState rr41_03All_T_RRM_ABNORMAL_RESEL(t_RtkObject* pp_Obj);
// T3174 expiry in packet idle: the cell change order failed (cause 1).
t_RtkState rr31_10I51_T3174_EXPIRED(t_RtkObject* pp_Obj);
// The same timers in transfer: the MAC is asked to abort (cause 6 for T3174, 5 for T3176).
t_RtkState rr30_12Ptr_T3174_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rr30_13Ptr_T3176_EXPIRED(t_RtkObject* pp_Obj);
