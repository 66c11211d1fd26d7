// Radio resource management: the network measurement results kept for the phone-parameters
// supervisor (GSM 11.14 PROVIDE LOCAL INFORMATION) and the timing-advance answer.
// Everything runs in RR's task.
#pragma once

#include "basictypes.h"
#include "rrm.h"
#include "rrm57sys.h"

// The latest results in the GSM 04.08 Measurement Results format, octet 0 the length (16).
extern t_Measures s_rrm_NMR;

// Refreshes s_rrm_NMR from a measurement indication (vp_Ba the idle or dedicated BA list; the
// neighbours come from its unfiltered copy). Nothing changes when the list is not valid or all
// four values are 255.
void rrm65_06CreMeasReport(const T_neighbor_cell_data* pp_Ba, u8 vp_RxLevSub, u8 vp_RxLevFull, u8 vp_RxQualSub,
                           u8 vp_RxQualFull);
// Takes CAPI_RMI_NET_MEASURE_INF_REQ in hand (its parameters carry nothing RR uses).
void rrm65_01StoreNetMeasureInfReq();
// Sends CAPI_RMI_NET_MEASURE_INF_CNF to process 41: s_rrm_NMR and, for kind 2, the BCCH channel
// list of pp_Ba (null or not valid: no list).
void rrm65_05CreNetMeasureInfCnf(u8 vp_Kind, const T_neighbor_cell_data* pp_Ba);
// The GSM 11.14 BCCH channel list of the first 32 ARFCNs of pp_Ba.
void rrm65_04CreBcchChannelListPar(t_BcchList* pp_Out, const T_neighbor_cell_data* pp_Ba);
// Writes one ARFCN (10 bits) at its position (0-3 in a group of four) from pp_Octets on.
void rrm65_03InsertArfcn(u8 vp_Position, u8* pp_Octets, u16 vp_Arfcn);
// Sends CAPI_RMI_TIMING_ADVANCE_CNF to process 41.
void rrm65_07CreTimingAdvanceCnf();
