// RR's requests to layer 1 (process 0) and the checks and stores RR applies to what layer 1
// reports. Everything here runs in RR's task.
#pragma once

#include "basictypes.h"
#include "rrm.h"
#include "rrm57sys.h"  // the camped cell's system-information values the requests are built from

// ---- Values the requests are built from -----------------------------------------------------------
// Cell parameters of the camped cell's system information.
extern u8 v_rrm_CampedMsTxPwrMaxCch;  // MS_TXPWR_MAX_CCH of the camped cell

// Ciphering key in use and the key last given by MM (Kc).
extern u8 a_rrm_EncryptKey[8];
extern u8 a_rrm_EncryptKeySimStored[8];

// Band groups of a power campaign, measured in turn.
typedef struct {
  u8 List[4];
  u8 index;
  u8 synchro_type;
} T_FreqBandReq;
extern T_FreqBandReq v_rrm_FreqBandReq;

extern u32 v_rrm_MobileTimeDiff;
extern u8 v_rrm_PowerCampaignOccur;  // 1 while a campaign runs
extern u8 v_rrm_IsBcchSent;
extern u8 v_rrm_BaOrHighRxLvlCellCheck;
extern u16 v_rrm_CurrentCellArfcn;
extern u16 v_rrm_LastCampedArfcn;
extern u8 a_rrm_LastCampedLai[5];
extern u16 v_rrm_HandoverArfcn;
extern u16 v_rrm_TargetCellArfcn;
extern u8 v_rrm_IdxBlocPch;
extern u8 v_rrm_LastTestModeReq;
extern u8 v_rrm_SysinfoL1IsDecoding;
extern u8 v_rrm_Rac, v_rrm_SpgcCcchSup, v_rrm_BcchChangeMark, v_rrm_StateIdlReqSi13;
extern u8 v_rrm_ReattemptDelaySubTick;
extern u8 v_rrm_CellSelectBsicErrorCntr, v_rrm_CellSelectSyncErrorCntr;
extern u8 v_rrm_DedicatedBaListChanged;
// The searched cell and the strongest candidate of the cell list (0xFFFF none).
extern u16 v_rrm_SearchedArfcn;
extern u16 v_rrm_ActLevArfcn;

// ---- Requests ---------------------------------------------------------------------------------------
void rrm52_18CrePowerReq(u8 vp_Keep);
void rrm52_42CreNextPowerReq(u8 vp_Keep);
void rrm52_12CreInitReq();
void rrm52_13CreIsBcchReq(u8 vp_Kind);
void rrm52_11CreIdleReq(u8 vp_Kind);
void rrm52_09CreFullCcchReq();
// Mode 0 immediate assignment, 1 assignment, 2/3 handover (synchronised / not). False when the
// request was not sent (unknown mode, reported): the caller goes on as for a refusal (RR cause 8).
bool rrm52_08CreDedicatedReq(u8 vp_Mode);
// Mode 0's dedicated BA lists: the idle ones (and their unfiltered twins) when valid.
void rrm52_PrepareDedicatedBaLists();
void rrm52_10CreHandoverEndReq();
void rrm52_19CreReestabReq();
void rrm52_15CreModeSysinfoReq();
void rrm52_16CreModeChannelReq();
bool rrm52_14CreModeAllocReq(u8 vp_Kind);
void rrm52_06CreCipheringReq();
void rrm52_31CreSysDecodeReq();
void rrm52_21CreTestModeReq();
void rrm52_20CreStopRachReq();

// ---- Request helpers --------------------------------------------------------------------------------
u8 rrm52_35BuildMapConf(u8 vp_ChannelType, u8 vp_ChannelMode);
u8 rrm52_37GetNbOfPageBlocks();
u16 rrm52_38GetTmpValueW1(u8 vp_N);
// CCCH channels of a CCCH_CONF value (0 for a value that names none).
u8 rrm52_CcchConfChans(u8 vp_CcchConf);
// BS_CC_CHANS of CCCH_CONF (1, reported, for a value that names none).
u8 rrm52_BsCcChans(u8 vp_CcchConf);
// IMSI mod 1000 of v_rrm_MsIdentity.
u16 rrm52_ImsiMod1000();
// Paging group: CCCH_GROUP, paging multiframe index and block index.
void rrm52_PagingGroup(u8* pp_CcchGroup, u8* pp_NoMulti51Pch, u8* pp_IdxBlocPch);
// Frame number modulo 42432 of a starting time (0xFFFF when none).
u16 rrm52_StartTime(const T_starting_time* pp_Time);
// Copies a mobile allocation into a layer-1 list (ARFCN 0, kept last, is put first); returns the count.
u8 rrm52_36BuildMobileAllocation(u16* pp_Dst, const T_mobile_alloc* pp_Ma);
// The DTX bit for the channel in hand.
u8 rrm52_DtxBit();

// ---- Indications ------------------------------------------------------------------------------------
// Checks the layer-1 indication in hand before any handler reads it: counts and positions out of
// range are clipped (non-blocking report 0x0C345000 + operation type).
void rrm52_CheckIndication(T_FsmMsg* pp_Msg);
inline constexpr u32 RRM_ERR_L1_IND_RANGE = 0x0C345000;
bool rrm52_02BadFrameBsic();
bool rrm52_03BadFrameCcchInd();
bool rrm52_39BadFramePbcchInd();
bool rrm52_05CcchMsgCorrect();
// Takes the object in hand (rr_TakeObject); false when it is no whole PH_CCCH_IND, a bad block, or a
// CCCH message (off the BCCH) shorter than its type needs; else its message type and whether the
// block came on the BCCH.
bool rrm52_43TakeCcchMessage(const t_RtkObject* pp_Obj, bool* pp_Bcch, u8* pp_Type);
bool rrm52_24IndMessageValid(u8 vp_Kind, u16 vp_Op);
bool rrm52_22DedicatedOk();
u8 rrm52_23ErrorType();
bool rrm52_34ModAllocOk();
void rrm52_29StoreRandomAccessData();

// Power-scan results (rrm52pwr.cpp): the dedicated BA list's carriers marked searched.
void rrm52_26SortPowerCnf();
// Cell-list stores of layer 1's reports (rrm52cel.cpp): the BSIC of a PH_BSIC_IND (a new cell
// takes the first free record), whether it is the BSIC already known for a cell with a decoded LAI.
void rrm52_27StoreBsicData();
bool rrm52_30BsicUnchanged();
// A good block or BSIC of a cell of the list resets its error counters (sync_errs 0; counters
// keep bits 7-4, for a BSIC bits 7-2).
void rrm52_ResetCellErrors(u16 vp_Arfcn, bool vp_Bsic);
// PH_IDLE_MEASURE_IND (five seconds for the per-cell counters): serving and neighbour levels
// averaged, the rising-level flag of cells that are not near cells, counters counted down.
void rrm52_28StoreIdleMeasure();
