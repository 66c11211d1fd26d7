// Radio resource management, GPRS side: what RR derives from the neighbour and measurement
// messages of a PBCCH cell (GSM 04.60 11.2.21, 11.2.22, 11.2.23, 11.2.25): the general cell
// selection values of PSI3, the idle BA list built from PSI3 and PSI3bis, the neighbour
// cells' GPRS reselection parameters in the cell list, the PSI4 interference channels and
// the PSI5 NC and extended measurement parameters. RR's task only.
#pragma once

#include "basictypes.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"

// T_RESEL code (0-7) and RANDOM_ACCESS_RETRY of the camped cell's PSI3.
extern u8 v_rrm_TResel, v_rrm_RandomAccessRetry;

// The general cell selection values of a decoded PSI3 into RR's globals
// (GPRS_CELL_RESELECT_HYSTERESIS, C31_HYST, C32_QUAL, T_RESEL, RA_RESELECT_HYSTERESIS).
void rrm40_StorePsi3Globals(const t_Psi3MsgType& vp_Psi3);

// One decoded PSI4 instance appended to s_rrm_Psi4Msg (at most 32 channels).
void rrm40_34StorePsi4(const t_Psi4MsgType& vp_Psi4);
// One decoded PSI5 instance into s_rrm_Psi5Msg (EXT frequencies appended, at most 32).
void rrm40_35StorePsi5(const t_Psi5MsgType& vp_Psi5);
// s_rrm_Psi4Msg / s_rrm_Psi5Msg emptied and rebuilt from every stored instance up to the count.
void rrm40_RebuildPsi4();
void rrm40_RebuildPsi5();

// The idle BA list from the neighbour cells of PSI3 and every PSI3bis instance (first list, then
// the groups of generation 0 of the second list), at most 33 ARFCNs, then the frequency list of
// a measurement or cell change order applied.
void rrm40_53UpdateBalist();
// The first part alone: the idle BA list from PSI3 and PSI3bis.
void rrm40_BuildBaList();
// The neighbours' GPRS reselection parameters of PSI3 and PSI3bis into the cells of the cell list.
void rrm40_54UpdateCellInfo();

// ---- PSI1 and PSI13 forwarded by the RLC, PBCCH blocks in transfer --------------------------------------
// Message type of a forwarded block (it starts with its message type octet).
u8 rrm40_86GetMessageTypeForwardedPsi(const u8* pp_Msg);
// The PBCCH a PSI13 describes appeared, disappeared or differs from the one in use.
bool rrm40_64PbcchChgOrActivated(const t_Psi13MsgType& vp_P);
// The values of an SI13 or PSI13 (vp_IsPsi13 adds NETWORK_CONTROL_ORDER) differ from those kept.
bool rrm40_89CheckSiPsi13HasChanged(const t_Psi13MsgType& vp_P, u8 vp_IsPsi13);
// A decoded PSI13 stored (and its 22 octets kept in a_SiPsi13).
void rrm40_65SavePsi13(const t_Psi13MsgType& vp_P, const u8* pp_Msg);
// RLM_DW_FORWARD_PSI_IND in hand: in I52 and Gap, in Psa, in Ptr; each returns the next state.
t_RtkState rrm40_73HandleForwardedPsi();
t_RtkState rrm40_80PsaHandleForwardedPsi();
t_RtkState rrm40_87PtrHandleForwardedPsi();
// PH_PACK_PBCCH_IND in hand during transfer.
t_RtkState rrm40_07PtrHandlePSI();

// ---- The reselection target's BCCH read from the old cell, and the serving cell's BCCH in transfer ----
// The target store is rrm57sys.h's (a_rrm_TargetSysinfoInCcchInd, flags with the reception-flag bits).
// SI3 of the camped cell changed during transfer (taken into use back in packet idle).
extern u8 v_rrm_SysInfo_3_ChangedDuringPtr;
void rrm40_ClearTargetStore();
// A neighbour's lost BCCH block in hand: at the limit the cell is not read for a while; a failing
// reselection target makes the reselection go on (back to the cell just left: reason 6); with
// vp_ContextsToo and no reselection running, a failing near cell leaves the measurement contexts.
t_RtkState rrm40_NeighbourBlockLost(u16 vp_Arfcn, bool vp_ContextsToo);
// The target becomes the camped cell and takes its system information from the store.
void rrm40_CampOnTargetStore();
// A PH_CCCH_IND of the reselection target: mode 1 from I51, 2 I52, 3 Ptr, 4 Gap; the next state.
t_RtkState rrm40_81ProcessNearCellInformation(u8 vp_Mode);
// SI2bis / SI2ter the camped cell announces and the handset supports added to the awaited mask:
// mode 1 asks layer 1 at once, 2 starts the SI2 acquisition (value 5), 3 also asks a missing SI2,
// 4 nothing.
void rrm40_85GetSI2ter2bisIfPresent(u8 vp_Mode);
// PH_CCCH_IND in hand: in I52 (neighbour BCCH), in Ptr (the block's system information);
// PH_PACK_PBCCH_IND in Gap. Each returns the next state (null: stay).
t_RtkState rrm40_02I52HandleNearSI();
t_RtkState rrm40_08PtrHandleSI(u8 vp_Type);
t_RtkState rrm40_72GapHandlePSI();
