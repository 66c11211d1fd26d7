// RR in dedicated mode: the established states (Es0 SAPI 0, Es3 SAPI 0 and 3, Wl3 SAPI 3
// being established), the normal release (Nro, Nrt), the link-lost states (Lro, Lrt) with the
// call re-establishment, and the channel changes ordered by the network: assignment (Ass,
// Asf), handover (Syn, Asy, Aht, Hof) and the RR cell change order (Syn with T3134).
#pragma once

#include "rrm.h"
#include "rtkgener.h"

// 1 while layer 1 is not to be asked for system-information changes (a link lost, before the
// re-establishment or the reselection takes over).
extern u8 v_rrm_NoSysInfoReqToL1;

// ---- Shared procedures -------------------------------------------------------------------------------
// Releases the links locally (SAPI 3 first when asked, then SAPI 0); LAPDm confirms each.
void rr40_ReleaseLocally(bool vp_Sapi3Too);
// The user interface's ciphering indication off, or following the cipher mode of the channel
// taken (1 or 3 on, 0 off, 2 unchanged).
void rr40_CipheringOff();
void rr40_CipheringFollowsMode();
// Whether the camped network is one whose incorrect channel-change and ciphering commands get
// no answer (MCC 515 MNC 05, MCC 603 MNC 02, any network of MCC 255).
bool rr11_16_MCC_MNC_Compare_for_A5_2_Algorithm_enable();
// RR STATUS 97 when the last check asked for a status.
void rr40_StatusIfAsked();
// An event the state does not expect: reported (non-blocking), the state kept.
void rr40_Unexpected();
// The target of an RR cell change order is synchronised: it becomes the reselection target and
// the cell change (reason 13) starts; the next state.
t_RtkState rr41_CellChangeOrderTargetReady();
// Pending SAPI 3 data of MM dropped (the link it waited for is going).
void rr40_DropKeptMessage();
// Layer 1's PH_ERROR_IND in Es0, Es3, Wl3, Nro, Nrt (links released locally); the next state
// (null: stay).
t_RtkState rr40_ErrorInd();
// The same in the channel-change states Ass, Asf, Syn, Asy, Aht, Hof.
t_RtkState rr41_ErrorInd();
// A BSIC indication in Syn: the target of an RR cell change order synchronised while its link
// waits starts the cell change; the next state (null: stay).
t_RtkState rr41_SynBsicInd();

// ---- Es0, Es3, Wl3 -------------------------------------------------------------------------------------
t_RtkState rr11_01Es0_MPH_DEDI_MEASURE_IND(t_RtkObject* pp_Obj);
t_RtkState rr11_02Es0_RR_DATA_REQ(t_RtkObject* pp_Obj);
t_RtkState rr11_03Es0_DL_DATA_IND(t_RtkObject* pp_Obj);
t_RtkState rr11_04Es0_MDL_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr11_05Es0_DL_RELEASE_IND(t_RtkObject* pp_Obj);
t_RtkState rr11_06Es0_RR_ABORT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr11_07Es0_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj);
t_RtkState rr11_08Es0_DL_ESTABLISH_IND(t_RtkObject* pp_Obj);
t_RtkState rr11_09Es0_MPH_TEST_MODE_CNF(t_RtkObject* pp_Obj);
t_RtkState rr11_10Es0_MPH_MOD_ALLOC_CNF(t_RtkObject* pp_Obj);
t_RtkState rr12_01Es3_RR_DATA_REQ(t_RtkObject* pp_Obj);
t_RtkState rr12_02Es3_DL_DATA_IND(t_RtkObject* pp_Obj);
t_RtkState rr12_03Es3_MDL_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr12_04Es3_DL_RELEASE_IND(t_RtkObject* pp_Obj);
t_RtkState rr12_06Es3_MPH_MOD_ALLOC_CNF(t_RtkObject* pp_Obj);
t_RtkState rr24_01Wl3_DL_ESTABLISH_CNF(t_RtkObject* pp_Obj);
t_RtkState rr24_02Wl3_DL_ESTABLISH_IND(t_RtkObject* pp_Obj);
t_RtkState rr24_03Wl3_RR_DATA_REQ(t_RtkObject* pp_Obj);
t_RtkState rr24_05Wl3_DL_RELEASE_IND(t_RtkObject* pp_Obj);
t_RtkState rr24_06Wl3_MDL_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr24_07Wl3_MPH_MOD_ALLOC_CNF(t_RtkObject* pp_Obj);

// ---- Nro, Nrt, Lro, Lrt --------------------------------------------------------------------------------
t_RtkState rr18_01Nro_DL_RELEASE_IND(t_RtkObject* pp_Obj);
t_RtkState rr18_02Nro_T3110_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rrm18_04Nro_DL_ESTABLISH_IND(t_RtkObject* pp_Obj);
t_RtkState rr19_01Nrt_DL_RELEASE_IND(t_RtkObject* pp_Obj);
t_RtkState rr08_03Aht_MPH_DEDI_MEASURE_IND(t_RtkObject* pp_Obj);
t_RtkState rr16_01Lro_DL_RELEASE_IND(t_RtkObject* pp_Obj);
t_RtkState rr16_02Lro_T_RRM_EXIT_REEST(t_RtkObject* pp_Obj);
t_RtkState rr16_03Lro_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj);
t_RtkState rr16_04Lro_MPH_CCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr16_05Lro_T_RRM_CELL_REEST(t_RtkObject* pp_Obj);
t_RtkState rr16_07Lro_RR_ACT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr16_06Lro_RR_DATA_REQ(t_RtkObject* pp_Obj);
t_RtkState rr16_09Lro_RR_ABORT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr17_01Lrt_DL_RELEASE_IND(t_RtkObject* pp_Obj);
// SACCH system information in the dedicated states.
t_RtkState rr05_06Ass_DL_UNIT_DATA_IND(t_RtkObject* pp_Obj);
// Tries the next re-establishment candidate (or ends the re-establishment); returns the state.
t_RtkState rr02_09ContinueReestablishment();

// ---- Ass, Asf ------------------------------------------------------------------------------------------
t_RtkState rr05_01Ass_DL_SUSPEND_CNF(t_RtkObject* pp_Obj);
t_RtkState rr05_02Ass_MPH_DEDICATED_CNF(t_RtkObject* pp_Obj);
t_RtkState rr05_03Ass_DL_RESUME_CNF(t_RtkObject* pp_Obj);
t_RtkState rr05_04Ass_DL_DATA_IND(t_RtkObject* pp_Obj);
t_RtkState rr05_05Ass_MDL_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr06_01Asf_DL_RECONNECT_CNF(t_RtkObject* pp_Obj);
t_RtkState rr06_02Asf_DL_DATA_IND(t_RtkObject* pp_Obj);
t_RtkState rr06_03Asf_MDL_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr06_04Asf_DL_SUSPEND_CNF(t_RtkObject* pp_Obj);
t_RtkState rr06_05Asf_MPH_REESTAB_CNF(t_RtkObject* pp_Obj);

// ---- Syn, Asy, Aht, Hof ----------------------------------------------------------------------------------
t_RtkState rr21_01Syn_DL_SUSPEND_CNF(t_RtkObject* pp_Obj);
t_RtkState rr21_02Syn_MPH_DEDICATED_CNF(t_RtkObject* pp_Obj);
t_RtkState rr21_03Syn_DL_RESUME_CNF(t_RtkObject* pp_Obj);
t_RtkState rr21_04Syn_MDL_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr07_01Asy_DL_SUSPEND_CNF(t_RtkObject* pp_Obj);
t_RtkState rr07_02Asy_MPH_DEDICATED_CNF(t_RtkObject* pp_Obj);
t_RtkState rr07_03Asy_T3124_EXPIRED(t_RtkObject* pp_Obj);
t_RtkState rr07_04Asy_DL_DATA_IND(t_RtkObject* pp_Obj);
t_RtkState rr07_05Asy_MDL_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr07_06Asy_DL_UNIT_DATA_IND(t_RtkObject* pp_Obj);
t_RtkState rr08_01Aht_DL_RESUME_CNF(t_RtkObject* pp_Obj);
t_RtkState rr08_02Aht_MDL_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr14_01Hof_DL_RECONNECT_CNF(t_RtkObject* pp_Obj);
t_RtkState rr14_02Hof_DL_SUSPEND_CNF(t_RtkObject* pp_Obj);
t_RtkState rr14_03Hof_MDL_ERROR_IND(t_RtkObject* pp_Obj);
t_RtkState rr14_04Hof_MPH_REESTAB_CNF(t_RtkObject* pp_Obj);
// T3134 expiry while Syn waits for the target of a cell change order: back on the old channel.
t_RtkState rr21_05Syn_T3134_EXPIRED(t_RtkObject* pp_Obj);

// Non-blocking reports of the dedicated states.
inline constexpr u32 RRM_ERR_DED_UNEXPECTED = 0x0C4A0000;  // + operation type
inline constexpr u32 RRM_ERR_DED_OTHER_SAPI = 0x0C4B0000;  // + operation type: a confirmation for SAPI 3
inline constexpr u32 RRM_ERR_DED_PDCH = 0x0C4C0000;        // a PDCH assignment: not carried on this channel
