// Radio resource management: GPRS paging and packet access on the CCCH. The identity tests of
// packet paging (P-TMSI, TLLI with their old values), the packet page indications of PAGING
// REQUEST TYPE 1 and 2 rest octets (GSM 04.08 10.5.2.23 / 10.5.2.24), the TBF fields of an
// IMMEDIATE ASSIGNMENT (10.5.2.16), the access checks of a packet access on CCCH (PRIORITY_ACCESS_THR,
// access classes, T3142) and the establishment-cause tests. RR's task only.
#pragma once

#include "basictypes.h"
#include "rrm.h"

typedef struct {
  u8 messageIsForDlAndNot2ndPart;
  u8 messageIsForUlAndNot2ndPart;
  u8 messageIsFirstPart;
  u8 messageIsSecondPart;
  u8 requestReference[3];
  u8 tlli[4];
} T_tbf_data_from_ia;

inline constexpr u8 RRM_EST_WAIT_2ND_DL_PART = 127;
inline constexpr u8 RRM_EST_ONE_PHASE = 0x78, RRM_EST_SINGLE_BLOCK = 0x70;
inline constexpr u8 RRM_MAC_CAUSE_T3142 = 17, RRM_MAC_CAUSE_PRIORITY = 32, RRM_MAC_CAUSE_CLASS = 0;

// Identity tests (4 octets): true on the current value (the old TLLI and old P-TMSI then stop
// being valid) or on a valid old value.
bool rrm42_09ComparePtmsi(const u8* pp_Identity);
bool rrm42_16CompareTlli(const u8* pp_Identity);
// Packet page indications (0 L, 1 H) of a 23-octet PAGING REQUEST TYPE 1 / TYPE 2 block (L2 pseudo
// length first); indications beyond the block, or behind a malformed identity, stay 0.
void rrm42_10Csn1DecodePagingReq1(const u8* pp_Block, u8* pp_Ind1, u8* pp_Ind2);
void rrm42_11Csn1DecodePagingReq2(const u8* pp_Block, u8* pp_Ind3);
// The TBF fields of a 23-octet IMMEDIATE ASSIGNMENT block (L2 pseudo length first).
void rrm42_08DecodeTbfRelatedDataFromIa(const u8* pp_Block, T_tbf_data_from_ia* pp_Data);
void rrm42_14InitTbfRelatedDataToDefault(T_tbf_data_from_ia* pp_Data);
// May a packet access start: 1 allowed; 0 with the MAC error cause.
u8 rrm42_03AccessForTbfAllowed(u8 vp_AccessOnCcch, u8 vp_RadioPrio, u8* pp_MacErrorCause);
// Tests on the establishment cause of the access in hand.
bool rrm42_12AccessIsForUlTbf();
bool rrm42_15WaitingFor2ndIaPartForDlTbf();
bool rrm42_18AccessIsForRrConnection();
// Results of the last matched paging.
bool rrm42_05OurPagingIsForCircuit();
bool rrm42_06OurPagingContainsPtmsi();

// ---- State procedures of GPRS idle ------------------------------------------------------------------
// (They return the next state; null keeps the state in hand.)
// A PAGING REQUEST in packet idle without PBCCH: a circuit paging starts the paging response on
// the full CCCH (Wae), a packet paging goes to GMM.
t_RtkState rrm42_02HandlePagingInI51(u8 vp_MsgType);
// An IMMEDIATE ASSIGNMENT in packet idle: a downlink TBF for our TLLI goes to the MAC, or its first
// part is kept while the second is awaited (T_WAIT_2ND_DL_TBF_IA, 51 ticks) in Wae.
t_RtkState rrm42_01HandleIaInI51(u8 vp_MsgType);
// A packet access on the CCCH with this establishment cause (0x78 one phase, 0x70 single block).
t_RtkState rrm42_04AccessCcchForTbf(u8 vp_EstablCause);
// After RAM_ABORT_MAC_PROCEDURE_CNF for a circuit request: the access, or back to packet idle.
t_RtkState rrm42_07AccessNetworkAfterMacAbort();
extern u8 v_rrm_FirstPartDlTbfIaIsValid, v_rrm_FirstPartUlTbfIaIsValid;
