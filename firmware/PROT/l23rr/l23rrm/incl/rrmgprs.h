// Radio resource management, GPRS side: the values RR keeps of the camped cell's GPRS
// broadcast (SI13 / PSI13, PSI1-PSI5 raw and derived), the GPRS mobile allocation table, the
// PCCCH descriptions, the rate bitmaps handed to layer 1, the MAC procedure in hand, and the
// builders of RR's requests to the MAC (process 2), to packet layer 1 (process 0) and to the
// RLC uplink and downlink (processes 6 and 7). Everything runs in RR's task; the MAC's direct
// functions run in the same task (the MAC is process 2 of task 3).
#pragma once

#include "basictypes.h"
#include "l1a_prim.h"
#include "rrm.h"
#include "rrm57sys.h"
#include "rrmcsn1.h"
#include "rtkgener.h"

// ---- Camped cell's GPRS values (SI13, PSI13, PSI1) ----------------------------------------------------
extern u8 v_rrm_SiChangeField, v_rrm_Si13ChangeMark, v_rrm_NetworkContolOrder, v_rrm_Psi1RepeatPeriod;
extern u8 v_rrm_T3168, v_rrm_T3192, v_rrm_DrxTimerMax, v_rrm_AccessBurstType, v_rrm_ControlAckType, v_rrm_BsCvMax;
// Global power control (ALPHA, T_AVG_W, T_AVG_T, PB, PC_MEAS_CHAN, N_AVG_I); 255 unknown.
extern u8 v_rrm_Alpha, v_rrm_TavgW, v_rrm_TavgT, v_rrm_Pb, v_rrm_PcMeasChan, v_rrm_NavgI;
// The PBCCH: training sequence, where its carrier comes from (0 the BCCH carrier, 2 an ARFCN,
// 3 a MAIO on MA table entry 0), the ARFCN or the MAIO.
extern u8 v_rrm_Tsc, v_rrm_ArfcnFlag, v_rrm_MAOI;
extern u16 v_rrm_ARFCN;
// PCCCH organisation of PSI1: BS_PBCCH_BLKS (the count, 1-4), BS_PAG_BLKS_RES, BS_PRACH_BLKS.
extern u8 v_rrm_BsPbcchBlks, v_rrm_BsPagBlksRes, v_rrm_BsPrachBlks;
extern u8 v_rrm_PsiCountLr, v_rrm_PsiCountHr;
// PRACH control parameters of PSI1 (or of a PACKET PRACH PARAMETERS message).
extern u8 v_rrm_PrachS, v_rrm_PrachTxInt;
extern u8 v_rrm_PrachMaxRetrans[4], v_rrm_PrachPersistenceLevel[4];
// SI4 rest octets announced SI7 and SI8.
extern u8 v_rrm_Si7Si8Announced;

// ---- SYSTEM INFORMATION 13 of the camped cell (PH_CCCH_IND in hand) ------------------------------------------
// PAN values of the GPRS cell options (PanValsFlag 1 when the cell gave them).
extern u8 v_rrm_PanValsFlag, v_rrm_PanDec, v_rrm_PanInc, v_rrm_PanMax;
// Decodes the SI13 rest octets and stores their GPRS values, the message kept in a_SiPsi13 (from
// its type octet) and the SI13 reception bit set; nothing changes when they do not decode.
void rrm57_40UpdateSysinfo13();
// The same for an SI13 block given as its 23 octets (L2 pseudo length first).
void rrm57_UpdateSysinfo13Block(const u8* pp_Msg);
void rrm57_43StoreGrpsCellOptions(const t_GprsCellOptionsType* pp_O);
// The cell options' network mode, timers, access burst, control acknowledgement and BS_CV_MAX (the
// previous mode and the PAN values left as they are).
void rrm57_54StoreCellOptionValues(const t_GprsCellOptionsType* pp_O);
void rrm57_44StoreGprsPwrCtrlParameters(const t_GprsPowerControlParamsType* pp_P);
void rrm57_45StorePbcchDescription(const t_PbcchDescriptionType* pp_D);
// Entry 0 of the MA table (MA_NUMBER 14) from the cell allocation of SI1.
void rrm57_46StoreGprsMobileAllocation(const t_ChgMarkGprsMaStructType* pp_M);
// True when MA_BITMAP keeps the frequency at this position of the list (04.60 12.10a).
bool rrm57_MaBitmapKeeps(const t_MaDescriptionType* pp_Ma, u8 vp_Position);
// The kept SI13's allocation built again (after SI1 brought the cell allocation).
void rrm57_RestoreSi13Allocation();

// System information on the BCCH in packet idle without PBCCH: whether the camped cell supports
// GPRS (a GPRS indicator of SI3/4/7/8, or SI13 received); the partial acquisition SI_CHANGE_FIELD
// of SI13 / PSI13 names (1 SI1, 2 SI2 and its extensions, 3 SI3/SI4 (+SI7/SI8), 0 all of them;
// other values nothing); the handling of the camped cell's SI block in I51 (next state, null stay).
bool rrm40_09GprsSupported();
void rrm40_14PartialSiAcq(u8 vp_SiChangeField);
t_RtkState rrm40_01I51HandleSI(u8 vp_Type);
// The bits of the awaited mask a block of this type clears: the SI2 family during acquisition 5,
// the others during 4 (and both during the complete acquisition, 3, when vp_AlsoComplete is set).
void rrm40_ClearAwaitedSi(u8 vp_Type, bool vp_AlsoComplete);

// ---- Raw packet system information of the camped cell ---------------------------------------------------
inline constexpr u8 RRM_PSI_LEN = 23;
typedef struct {
  u8 a_Psi1[RRM_PSI_LEN];
  u8 a_Psi2[8][RRM_PSI_LEN];
  u8 a_Psi3[RRM_PSI_LEN];
  u8 a_Psi3bis[16][RRM_PSI_LEN];
  u8 a_Psi4[8][RRM_PSI_LEN];
  u8 a_Psi5[8][RRM_PSI_LEN];
  u8 a_SiPsi13[RRM_PSI_LEN];
  u8 Psi2BitMap, Psi2ChangeMark, Psi2Count, Psi2NumRcv;
  u8 Psi3Rcv, Psi3ChangeMark, Psi3bisCount;
  u16 Psi3bisBitMap;
  u8 Psi3bisNumRcv;
  u8 Psi4BitMap, Psi4ChangeMark, Psi4Count, Psi4NumRcv;
  u8 Psi5BitMap, Psi5ChangeMark, Psi5Count, Psi5NumRcv;
  u8 PSI2_RateGroup[8], PSI2_RateIndex[8];
  u8 PSI3_RateGroup, PSI3_RateIndex;
  u8 PSI3bis_RateGroup[16], PSI3bis_RateIndex[16];
  u8 PSI4_RateGroup[8], PSI4_RateIndex[8];
  u8 PSI5_RateGroup[8], PSI5_RateIndex[8];
} t_GprsSysInfoBit;
extern t_GprsSysInfoBit s_rrm_SysInfoBit, s_rrm_SysInfoBit_old;

// Rate positions still to be read by layer 1: 16 high-rate, 64 low-rate (position p: bit p mod 8
// of octet p div 8).
extern u8 a_rrm_HrBitMap[2];
extern u8 a_rrm_LrBitMap[8];

// ---- GPRS mobile allocations and PCCCH descriptions ---------------------------------------------------------
inline constexpr u8 RRM_MA_ENTRIES = 7, RRM_MA_FREQ = 64, RRM_MA_NUMBER_SI13 = 14;
typedef struct {
  u8 MaNumber;
  u8 HSN;
  u8 NbFreq;
  u16 FreqList[RRM_MA_FREQ];  // unused entries 0xFFFF
} t_Ma;
typedef struct {
  u8 NumEntries;
  t_Ma Entry[RRM_MA_ENTRIES];
} t_GprsMATable;
extern t_GprsMATable s_rrm_GprsMATable;
// The entry with this MA_NUMBER (the first one), null when none.
const t_Ma* rrm40_MaEntry(u8 vp_MaNumber);

inline constexpr u8 RRM_PCCCH_DESC = 16;
typedef struct {
  u8 Type;  // 0 fixed carrier, 1 hopping
  u8 Tsc;
  u8 Timeslot;  // TIMESLOT_ALLOCATION, timeslot 0 in the top bit
  u16 Arfcn;    // fixed carrier
  u8 MaNumber;  // hopping
  u8 Maio;
} t_PccchDesc;
typedef struct {
  u8 NumDesc;
  t_PccchDesc Desc[RRM_PCCCH_DESC];
} t_PccchDescList;
extern t_PccchDescList s_rrm_PccchDesc;

// PSI4 interference channels and PSI5 measurement parameters as RR keeps them.
inline constexpr u8 RRM_PSI4_CHANNELS = 32, RRM_EXT_FREQ = 32;
typedef struct {
  u8 ArfcnFlag;  // 2 ARFCN, 3 MA_NUMBER and MAIO
  u16 Arfcn;
  u8 MaNumber, Maio;
  u8 TimeslotAllocation;
} t_rrm_Psi4Channel;
typedef struct {
  u8 ChannelListLength;
  t_rrm_Psi4Channel Channel[RRM_PSI4_CHANNELS];
} t_rrm_Psi4Msg;
extern t_rrm_Psi4Msg s_rrm_Psi4Msg;
// Extended-measurement parameters (of PSI5, or of a packet measurement order).
typedef struct {
  u8 ExtMeasFlag, ExtMeasOrder, ExtRepTypeFlag, ExtRepType, ExtRepPeriod;
  u8 NccPermitted, IntFreqFlag, IntFreq;
  u8 NumExtFreq;
  u16 ExtFreqList[RRM_EXT_FREQ];
} t_rrm_ExtMeasParams;
typedef struct {
  u8 NcMeasFlag, NcOrder, NcRepPerValid, NcRepPerI, NcRepPerT, NcNonDrxPeriod;
  t_rrm_ExtMeasParams s_Ext;
} t_rrm_Psi5Msg;
extern t_rrm_Psi5Msg s_rrm_Psi5Msg;
// The NC order in force with its periods (0 NC0, 1 NC1, 2 NC2; 255 none).
typedef struct {
  u8 NcOrder, NcRepPerI, NcRepPerT, NcNonDrxPeriod;
} t_rrm_NcParam;
extern t_rrm_NcParam s_rrm_NcParamStruct;
// The extended-measurement parameters of the packet measurement order in force (null when none)
// and the synchronisation results: index into that EXT list per strongest carrier.
const t_rrm_ExtMeasParams* rrm83_PmoExtMeasParams();
extern u8 s_rrm_SyncResult[6];
extern u8 v_rrm_ExtMeasFreqRequested, v_rrm_BsicForExtMeasRecd;

// ---- Acquisition state shared with the idle requests -------------------------------------------------------
extern u8 v_rrm_AcqInProgress;   // 0 none, 1 partial PSI, 2 complete PSI, 3 complete SI, 4/5 partial SI
extern u16 v_rrm_sysinfo_Flags;  // system information awaited (the SI_ToDecode mask)
extern u8 v_rrm_PsiOnPbcch;      // last decoding request: 2 SI on BCCH, 3 PSI, 4 steady PSI1/SI13
extern u8 v_rrm_L1aNotYetInPtr;  // 1 until layer 1 reports packet transfer
extern u8 v_rrm_SendMacProcedureAllowed;
extern u16 v_rrm_OldCellArfcn;
inline constexpr u16 RRM_SI_SI1 = 0x0001, RRM_SI_SI2 = 0x0002, RRM_SI_SI2BIS = 0x0004, RRM_SI_SI2TER = 0x0008,
                     RRM_SI_SI3 = 0x0010, RRM_SI_SI4 = 0x0020, RRM_SI_SI7 = 0x0040, RRM_SI_SI8 = 0x0080,
                     RRM_SI_SI13_NORM = 0x0200, RRM_SI_SI13_EXT = 0x0400, RRM_SI_SI13_ANY = 0x0600;
// SI13 position bits of the camped cell (0x0200 normal, 0x0400 extended, 0x0600 unknown).
u16 rrm40_Si13PositionBits();
bool rrm40_27Si7And8Present();
// Forgets every PSI reception flag (bit 0x01 kept), the counters, rate bitmaps and rate slots.
void rrm40_18ResetPsiRcvFlags();
// The acquisition running (v_rrm_AcqInProgress is set only here).
void rrm40_25SetAcqFlag(u8 vp_Acq);
// Stops the extended measurement period (type 1: a MAC procedure starts).
void rr44_06StopExtMeas(u8 vp_Type);
bool rrm40_91CanL1HandleDecodeReq();
// T_RRM_PSI_1_13_TO_BE_DECODED expired in transfer: SI13 (no PBCCH) or PSI1 asked of layer 1 again.
void rrm40_83PtrTPsiToBeDecodedExpiry();
// Layer 1 entered packet transfer: the decoding request the acquisition (or the supervision) needs.
void rrm40_90ActOnL1StateChange();
// Back on the old cell after a failed cell change order (1 once layer 1 has re-established it).
extern u8 v_rrm_ReturnToOldCell;
// The old cell's kept PSIs taken back, with what derives from them; MM told (RR_ACT_CNF or _IND).
void rrm40_68RestoreOldPsi();
inline constexpr u32 RRM_ERR_REESTAB_WITHOUT_OLD_PSI = 0x0C1D0A00;

// ---- PSI acquisition on a PBCCH cell ------------------------------------------------------------------------
extern u8 v_rrm_PsiRcvFlags_old;
extern u8 v_rrm_PartialAcq;  // messages being re-acquired (the layout of v_rrm_PsiRcvFlags)
extern u8 v_rrm_PbcchChangeMark, v_rrm_PartialChangeField;
// Change marks are 3-bit counters compared modulo 8.
bool rrm40_MarkIncreasedByOne(u8 vp_Stored, u8 vp_Received);
bool rrm40_MarkIncreasedByMore(u8 vp_Stored, u8 vp_Received);
// Message type of a PBCCH / PACCH block (255 none) and where the message starts.
u8 rrm40_56GetMessageType(const u8* pp_Block, u8* pp_Offset);
void rrm40_24UpdateLrHrBitMap(u8 vp_Index, u8 vp_Group);
// Stores one PSI instance of a 23-octet block with its rate position; 0 when it is not kept.
u8 rrm40_15SavePsi(const u8* pp_Block, u8 vp_Group, u8 vp_RateIndex);
bool rrm40_17PsiCompleteAcqFinished();
bool rrm40_20Psi1Rcv();
bool rrm40_29Psi2Psi3Rcv();
void rrm40_62InitPartialAck();
void rrm40_30StorePsi1(const t_Psi1MsgType* pp_P);
// PRACH control parameters (of PSI1 or a forwarded PACKET PRACH PARAMETERS): access classes, the
// emergency-call bar of the camped cell, S, TX_INT, the retransmissions and persistence levels.
void rrm40_StorePrachControlParams(const t_PrachControlParamsType* pp_R);
void rrm40_28UpdateMa();
void rrm40_31StorePsi2();
void rrm40_32StorePsi3();
void rrm40_19UpdateGlobalData();
// The BA list from PSI3/PSI3bis with the neighbours' parameters; complete PSI4 and PSI5 put to use.
void rrm40_BaListAndNeighbours();
void rrm40_ProcessPsi45();
// For SI13 (type 0), PSI13 (55) or PSI1 (49), with the decoded record.
bool rrm40_92MmParametersChanged(u8 vp_Type, const void* pp_Decoded);
u8 rrm40_26CellSuitable();
// Handlers' procedures (PH_PACK_PBCCH_IND in hand); each returns the next state (null: stay).
t_RtkState rrm40_04PsaHandlePSI();
t_RtkState rrm40_03I52HandlePSI();
// PSI1's PSI_CHANGE_FIELD: the messages it names re-acquired (partial acquisition, value 1).
void rrm40_59PrepareforPartialAcq(u8 vp_ChangeField);
// PSI2, PSI3 and the broadcast PSI4/PSI5 re-acquired.
void rrm40_77PrepareforCompleteAcq();
// One PBCCH block during a partial acquisition (only re-acquired messages count; complete ones are
// put to use); true when every re-acquired message is complete.
bool rrm40_60ProcessPartialAcq(const u8* pp_Block, u8 vp_Group, u8 vp_RateIndex);
// The LR/HR bitmaps rebuilt from the rate positions of the instances still missing of each message
// being re-acquired (v_rrm_PartialAcq), for a PH_PACK_IDLE_52_REQ in acquisition mode (4, 1).
void rrm40_93UpdateLrHrBitmapWithPartialAcqInfo();

// ---- MAC procedure in hand ---------------------------------------------------------------------------------
extern u8 v_rrm_MacProcedure_Type, v_rrm_MacProcedure_RadioPrio, v_rrm_MacProcedure_RlcMode,
    v_rrm_MacProcedure_LlPduType, v_rrm_MacProcedure_PeakThroughput;
extern u16 v_rrm_MacProcedure_NbOctetCount;
extern u8 v_rrm_MacProcedure_AbortCause;  // cause of RR's pending abort, 0 none
extern u8 v_rrm_RetryBit;
extern u8 v_rrm_PmaxOrCellDesc;  // 0x02 cell channel description changed, 0x01 Pmax changed
// The first part of a two-part downlink / uplink assignment (the 23-octet block as on the CCCH).
extern u8 v_rrm_FirstPartDlTbfIa[RRM_SI_ROW_LEN], v_rrm_FirstPartUlTbfIa[RRM_SI_ROW_LEN];
// The IMMEDIATE ASSIGNMENT (or second part) in hand: the PH_CCCH_IND block.
const u8* rrm70_ReceivedCcchBlock();

// ---- Builders of requests to the MAC ------------------------------------------------------------------------
inline constexpr u32 RRM_ERR_NO_PDCH_ASSIGN = 0x0C460200, RRM_ERR_RETRY_BIT = 0x0C480300,
                     RRM_ERR_IDLE51_MODE = 0x0C470200, RRM_ERR_IDLE52_MODE = 0x0C470300,
                     RRM_ERR_NO_OLD_CELL = 0x0C470A00, RRM_ERR_PCCCH_ROW = 0x0C470B00;
void rrm70_01CreMacProcedureAllowedReq(u8 vp_NextMacProcResult);
void rrm70_02CrePdchAssignForDwReq();
void rrm70_03CreSendCtrlBlockReq();
void rrm70_04CreStartMacProcedureErr(u8 vp_ErrCause);
// 1 when sent, 0 when an abort is already pending (the first cause kept).
u8 rrm70_05CreAbortMacProcedureReq(u8 vp_AbortCause);
void rrm70_06CreStopMacProcedureRsp();
void rrm70_07CreImmediateAssignForDwReq(u8 vp_ReceivedInTwoMessages);
void rrm70_09CreStartMacProcedureRsp(u8 vp_ResponseType);
void rrm70_10StartMacProcRspAndStopExtMeas(u8 vp_ResponseType);
void rrm70_11CreUpdateSiReq();
void rrm70_12CreUpdatePersistenceLevelReq(const u8* pp_Old, const u8* pp_New);
// Keeps the fields of the RAM_START_MAC_PROCEDURE_IND in hand.
void rrm80_06StoreMacProcedureMsg();

// ---- Builders of requests to packet layer 1 --------------------------------------------------------------------
void rrm71_01CrePackExtMeasReq();
void rrm71_02CrePackIdle51Req(u8 vp_I51Mode);
void rrm71_03CrePackIdle52Req(u8 vp_I52Mode, u8 vp_StartPsi1);
void rrm71_04CrePackIntMeasReq();
void rrm71_05CrePackNc12MeasReq();
void rrm71_06CrePackPsiDecodeReq(u8 vp_PsiDecodingMode, u8 vp_PsiToDecode);
void rrm71_07CrePackReadNearBcchReq(u16 vp_SiToDecode);
void rrm71_08CrePackSchReq();
void rrm71_09CrePackSiDecodeReq(u8 vp_SiDecodingMode, u16 vp_SiToDecode);
void rrm71_10CrePackReestablishReq();
extern u8 v_rrm_SendNcReport;  // NC mode of the NC measurement request
// The PCCCH paging block table (GSM 05.02 order of the blocks left for paging).
extern const u16 v_rrm_BlkPagePccch[11][11];

// ---- Paging arithmetic of GPRS (GSM 05.02 6.5.6) -----------------------------------------------------------------
// Mode 1 CCCH, 2 PCCCH.
u16 rrm80_08CalculateM(u8 vp_Mode);
u8 rrm80_09CalulateKC(u8 vp_Mode);
u16 rrm80_10CalculateImsiMod1000();
u32 rrm80_15SplitPgCycle(u8 vp_Code);
extern const u32 a_rrm_SplitPgCycle[34];
inline constexpr u8 RRM_OWN_SPLIT_PG_CYCLE_CODE = 8;  // the handset's DRX parameter
// Cell parameters converted for the 51-multiframe (GPRS reselection).
void rrm80_23ConvertReselParamfromI52toI51();

// ---- Builders of requests to the RLC ------------------------------------------------------------------------------
void rrm72_01CreUpUpdateConfigReq();
void rrm72_02CreDwUpdateConfigReq();
void rrm72_03CreDwUpdateRetryBit();
// DRX period (frames) of the RLC downlink configuration in the current camping.
u16 rrm72_DrxPeriod();
