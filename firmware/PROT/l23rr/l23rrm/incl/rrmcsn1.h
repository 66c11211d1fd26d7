// Radio resource management: the CSN.1 packet message codec. One dedicated decoder per GSM
// 04.60 / 04.18 message RR reads (PSI1-5, PSI3bis, PSI13, SI13 rest octets, PACKET PRACH
// PARAMETERS, PACKET MEASUREMENT ORDER, PACKET CELL CHANGE ORDER) into one shared output
// record, and the encoders of the two uplink control messages RR writes (PACKET MEASUREMENT
// REPORT, segmented over several blocks, and PACKET CELL CHANGE FAILURE) into the 23-octet
// control block RR hands to the MAC. RR's task only; nothing here is re-entrant.
#pragma once

#include "basictypes.h"

// ---- Decoded records (u8 unless another width is given) ---------------------------------------------
typedef struct {
  u8 NMO, T3168, T3192, DrxTimerMax, AccessBurstType, ControlAckType, BsCvMax, PanTimerFlag, PanDec, PanInc, PanMax;
} t_GprsCellOptionsType;
typedef struct {
  u16 AccControlClass;
  u8 S, TxInt;
  u8 MaxRetrans[4];
  u8 PersistenceLevel[4];
  u8 PersistenceLevelFlag;
} t_PrachControlParamsType;
typedef struct {
  u8 BsPccRel, BsPbCchBlks, BsPagBlksRes, BsPrachBlks;
} t_PccchOrgParamsType;
typedef struct {
  u8 Alpha, TAvgW, TAvgT, Pb, PcMeasChan, IntMeasChanListAvail, NAvgI;
} t_GlobalPowerControlParamsType;

typedef struct {
  u8 PageMode, PbcchChangeMark, PsiChangeField, Psi1RepeatPeriod, PsiCountLr, PsiCountHrFlag, PsiCountHr,
      MeasurementOrder;
  t_GprsCellOptionsType s_GprsCellOptions;
  t_PrachControlParamsType s_PrachControlParams;
  t_PccchOrgParamsType s_PccchOrgParams;
  t_GlobalPowerControlParamsType s_GlobalPowerControlParams;
  u8 PsiStatusInd;
} t_Psi1MsgType;

typedef struct {
  u8 LocAreaIdentity[5];
  u8 Rac;
  u16 CellIdentity;
} t_CellIdentityType;
typedef struct {
  u8 Att, T3212Flag, T3212, Neci, Pwrc, Dtx, RadioLinkTimeout, BsAgBlksRes, CcchConf, BsPaMfrms, MaxRetrans, TxInteger,
      Ec, MsTxPwrMaxCcch;
} t_NonGprsCellOptionsType;
inline constexpr u8 RRM_CSN_RFL_CONTENTS = 18;
typedef struct {
  u8 RflNumber, RflContLen;
  u8 RflContents[RRM_CSN_RFL_CONTENTS];
} t_ReferenceFrequencyListType;
inline constexpr u8 RRM_CSN_MA_RFL = 4, RRM_CSN_MA_BITMAP = 8, RRM_CSN_ARFCN_INDEX = 22;
typedef struct {
  u8 MaLength;
  u8 MaBitmap[RRM_CSN_MA_BITMAP];
} t_MaDescriptionType;
typedef struct {
  u8 ArfcnIndexLen;
  u8 ArfcnIndex[RRM_CSN_ARFCN_INDEX];
} t_ArfcnIndexListType;
typedef struct {
  u8 Hsn, RflNumberLen;
  u8 RflNumber[RRM_CSN_MA_RFL];
  u8 ArfcnIndexPresentFlag;
  union {
    t_MaDescriptionType s_MaDescription;
    t_ArfcnIndexListType s_ArfcnIndexListType;
  } u_ArfcnIndex;
} t_GprsMobileAllocationType;
typedef struct {
  u8 MaNumber;
  t_GprsMobileAllocationType s_GprsMobileAllocation;
} t_GprsMobileAllocationListType;
inline constexpr u8 RRM_CSN_NONHOP_CARRIERS = 8, RRM_CSN_HOP_CARRIERS = 10;
typedef struct {
  u16 Arfcn;
  u8 TimeSlotAllocation;
} t_NonHoppingCarrierType;
typedef struct {
  u8 MA_Number;
  u8 s_HoppingCarrierList[2 * RRM_CSN_HOP_CARRIERS];  // pair i: MAIO in 2i, TIMESLOT_ALLOCATION in 2i + 1
} t_HoppingCarriersType;
typedef struct {
  u8 Tsc, NonHoppingCarriersFlag, HCarrierLen;
  union {
    t_NonHoppingCarrierType s_NonHoppingCarriersStruct[RRM_CSN_NONHOP_CARRIERS];
    t_HoppingCarriersType s_HoppingCarriersStruct;
  } u_PccchCarrierList;
} t_PccchDescriptionListType;
inline constexpr u8 RRM_CSN_PSI2_RFL = 5, RRM_CSN_PSI2_CA = 5, RRM_CSN_PSI2_MA = 7, RRM_CSN_PSI2_PCCCH = 6;
typedef struct {
  u8 PageMode, Psi2ChangeMark, Psi2Index, Psi2Count, CellIdentificationFlag, NonGprsCellOptionsFlag, RefFreqLen,
      CellAllocLen, GprsMALen, PccchDescLen;
  u8 CellAllocListRflNumber[RRM_CSN_PSI2_CA];
  t_CellIdentityType s_CellIdentity;
  t_NonGprsCellOptionsType s_NonGprsCellOptions;
  t_ReferenceFrequencyListType s_ReferenceFrequencyList[RRM_CSN_PSI2_RFL];
  t_GprsMobileAllocationListType s_GprsMobileAllocationList[RRM_CSN_PSI2_MA];
  t_PccchDescriptionListType s_PccchDescriptionList[RRM_CSN_PSI2_PCCCH];
} t_Psi2MsgType;

typedef struct {
  u8 CellBarAccess_2, ExcAcc, GprsRxlevAccMin, GprsMsTxpwrMaxCch, HcsStructFlag, MultiBand, GprsPrioClass, GprsHcsThr;
} t_ServingCellParamsType;
typedef struct {
  u8 GprsCellReselHyst, C31Hyst, C32Qual, RandomAccRetry, TReselFlag, TResel, RaReselHystFlag, RaReselHyst;
} t_GenCellSelStructType;
typedef struct {
  u8 Si13LocPresence, Si13Location, PbcchLocation, Psi1RepeatPeriod;
} t_Si13PbcchLocStructType;
// The Cell Selection struct of GSM 04.60: bit fields of the widths of the air fields.
typedef struct {
  u8 CellBarAccess_2 : 1, ExcAcc : 1, SameRaAsServingCell : 1, GprsRxFlag : 1;
  u8 GprsRxLevAccMin : 6;
  u8 GprsMsTxPwrMaxCch : 5;
  u8 GprsOffsetFlag : 1;
  u8 GprsReselOffset : 5;
  u8 GprsPenaltyFlag : 1;
  u8 GprsTempOffset : 3;
  u8 GprsPenaltyTime : 5;
  u8 HcsFlag : 1;
  u8 GprsPrioClass : 3;
  u8 GprsHcsThr : 5;
  u8 Si13PbcchLocFlag : 1;
  t_Si13PbcchLocStructType s_Si13PbcchLoc;
} t_CellSelMeasOrdType;
typedef struct {
  u16 Frequency;  // may carry the PCS 1900 mark
  u8 Bsic;
  t_CellSelMeasOrdType s_CellSelectParams;
} t_NeiCellParamStructType;
inline constexpr u8 RRM_CSN_PSI3_NEIGHBOURS = 5, RRM_CSN_PSI3BIS_NEIGHBOURS = 6;
typedef struct {
  u8 PageMode, Psi3ChangeMark, Psi3bisCount, NeiCellParamsLen;
  t_ServingCellParamsType s_ServingCellParams;
  t_GenCellSelStructType s_GenCellSel;
  t_NeiCellParamStructType s_NeiCellParams[RRM_CSN_PSI3_NEIGHBOURS];
} t_Psi3MsgType;

typedef struct {
  u16 Arfcn;
  u8 SameRaAsServingCell, CellBarAccess_2, Bcc, CellParamPointer;
} t_MandatoryCellParams;
typedef struct {
  u8 NccFlag, Ncc, ExcAcc, GprsRxFlag, GprsRxLevAccMin, GprsTxFlag, GprsMsTxPwrMaxCch, PriorityFlag, PriorityClass,
      HcsFlag, HcsThr, Si13PbcchLocFlag;
  t_Si13PbcchLocStructType s_Si13PbcchLoc;
  u8 GprsTempOffset, GprsPenaltyTime, GprsReselOffset;
} t_NeiParamSetType;
inline constexpr u8 RRM_CSN_NCP2 = 5, RRM_CSN_NCP2_CELLS = 5, RRM_CSN_NCP2_SETS = 4;
typedef struct {
  u8 GenerationBit, NumFreq;
  t_MandatoryCellParams s_params[RRM_CSN_NCP2_CELLS];
  t_NeiParamSetType s_NeiParamSet[RRM_CSN_NCP2_SETS];
} t_NeiCellParams2Type;
typedef struct {
  u8 PageMode, Psi3ChangeMark, Psi3BisIndex, Psi3BisCount, NeiCellLen, NeiCell2Len;
  t_NeiCellParamStructType s_NeiCellParams[RRM_CSN_PSI3BIS_NEIGHBOURS];
  t_NeiCellParams2Type s_NeiCellParams2[RRM_CSN_NCP2];
} t_Psi3BisMsgType;

inline constexpr u8 RRM_CSN_PSI4_CHANNELS = 8;
inline constexpr u8 RRM_CSN_ARFCN = 2, RRM_CSN_MAIO = 3;  // ArfcnMaioFlag / ArfcnFlag values
typedef struct {
  u8 ArfcnMaioFlag, TimeSlotAllocation;
  union {
    u16 Arfcn;
    struct {
      u8 Maio, MaNumber;
    } s_MaioDesc;
  } u_ArfcnMaioDesc;
} t_ChannelListType;
typedef struct {
  u8 PageMode, Psi4ChangeMark, Psi4Index, Psi4Count, ChannelListLen;
  t_ChannelListType s_Psi4ChannelList[RRM_CSN_PSI4_CHANNELS];
} t_Psi4MsgType;

typedef struct {
  u8 NcNonDrxPeriod, NcRepPerI, NcRepPerT;
} t_NcParamsStructType;
typedef struct {
  u8 NetworkCtlOrder, DrxFlag;
  t_NcParamsStructType s_NcParamsStruct;
} t_NcMeasParamsPsi5Type;
inline constexpr u8 RRM_CSN_EXT_LISTS = 8, RRM_CSN_FREQ_DIFF = 32;
typedef struct {
  u16 StartFreq;
  u8 NrOfFreq, FreqDiffLen;
  u8 FreqDiff[RRM_CSN_FREQ_DIFF];
} t_ExtFreqListType;
typedef struct {
  u8 ExtRepTypeFlag, ExtRepType, ExtRepPeriodFlag, ExtRepPeriod;
  union {
    u8 NccPermitted;
    struct {
      u8 IntFreqFlag, IntFreq;
    } s_IntFreq;
  } u_NccIntFreq;
  t_ExtFreqListType s_ExtFreqList[RRM_CSN_EXT_LISTS];
  u8 ExtFreqListLen;
} t_Em1StructType;
typedef struct {
  u8 ExtMeasOrder;
  t_Em1StructType s_Em1Info;
} t_ExtMeasParamsStructType;
typedef struct {
  u8 PageMode, Psi5ChangeMark, Psi5Index, Psi5Count, NcMeasFlag, ExtMeasFlag;
  t_NcMeasParamsPsi5Type s_NcMeasParams;
  t_ExtMeasParamsStructType s_ExtMeasParams;
} t_Psi5MsgType;

typedef struct {
  u8 Alpha, TAvgW, TAvgT, PcMeasChan, NAvgI;
} t_GprsPowerControlParamsType;
typedef struct {
  u8 Si13ChangeMark;
  t_GprsMobileAllocationType s_GprsMobileAllocation;
} t_ChgMarkGprsMaStructType;
typedef struct {
  u8 Rac, SpgcCcchSup, PriorityAccessThr, NetworkControlOrder;
  t_GprsCellOptionsType s_GprsCellOptions;
  t_GprsPowerControlParamsType s_GprsPowerControlParams;
} t_PbcchNotPresentType;
typedef struct {
  u8 Pb, Tsc, Tn, ArfcnFlag;  // ArfcnFlag: 0 the BCCH carrier, 2 ARFCN, 3 MAIO
  union {
    u16 Arfcn;
    u8 Maio;
  } u_ArfcnVal;
} t_PbcchDescriptionType;
typedef struct {
  u8 PsiRepeatPeriod;
  t_PbcchDescriptionType s_PbcchDescription;
} t_PbcchPresentType;
// SI13 rest octets and PSI13 share one layout; the first field is Si13RestOctetsFlag for SI13
// (1 when the rest octets are present) and PAGE_MODE for PSI13.
typedef struct {
  u8 Si13RestOctetsFlag, BcchChangeMark, SiChangeField, Si13ChangeFlag, PbcchPresentFlag;
  t_ChgMarkGprsMaStructType s_ChgMarkGprsMAStructType;
  union {
    t_PbcchNotPresentType s_PbcchNotPresent;
    t_PbcchPresentType s_PbcchPresent;
  } u_PbcchPresence;
} t_SI13RestOctetMsgType;
typedef t_SI13RestOctetMsgType t_Psi13MsgType;

typedef struct {
  u8 UpLinkFlag, UpLinkTfi, DownLinkTfi;
} t_GlobalTfiType;
typedef struct {
  u16 Arfcn;
  u8 ImmediateRel, Bsic;
} t_CellChgParams;
inline constexpr u8 RRM_CSN_ADDED_FREQ = 17, RRM_CSN_REMOVED_FREQ = 32;
typedef struct {
  u16 Freq;
  u8 Bsic, CellSelFlag;
  t_CellSelMeasOrdType s_CellSelMeasOrd;
} t_AddFreqListType;
typedef struct {
  u8 NrOfRemFreq;
  u8 RemFreqIndex[RRM_CSN_REMOVED_FREQ];
  u8 AddFreqListLen;
  t_AddFreqListType s_AddFreqList[RRM_CSN_ADDED_FREQ];
} t_NcFreqListType;
typedef struct {
  u8 NetworkCtlOrd, DrxFlag, NcFreqListFlag;
  t_NcParamsStructType s_NcParamsStruct;
  t_NcFreqListType s_NcFreqList;
} t_NcMeasParamsStructType;
// TfiFlag values: 0 global TFI, 2 TLLI, 3 neither.
inline constexpr u8 RRM_CSN_GLOBAL_TFI = 0, RRM_CSN_TLLI = 2, RRM_CSN_NO_ADDRESS = 3;
typedef struct {
  u8 PageMode, TfiFlag;
  union {
    t_GlobalTfiType s_GlobalTfi;
    u32 Tlli;
  } u_TfiTlli;
  t_CellChgParams s_CellChgParams;
  t_NcMeasParamsStructType s_NcMeasParamsStruct;
} t_PakCellChgOrdType;
typedef struct {
  u8 PageMode, TfiFlag;
  u32 Tlli;
  t_GlobalTfiType s_GlobalTfi;
  u8 PmoIndex, PmoCount, NcMeasFlag, ExtMeasFlag;
  t_NcMeasParamsStructType s_NcMeasParams;
  t_ExtMeasParamsStructType s_ExtMeasParamsStruct;
} t_PakMeasOrdType;

typedef union {
  t_Psi1MsgType s_Psi1Msg;
  t_Psi2MsgType s_Psi2Msg;
  t_Psi3MsgType s_Psi3Msg;
  t_Psi3BisMsgType s_Psi3bisMsg;
  t_Psi4MsgType s_Psi4Msg;
  t_Psi5MsgType s_Psi5Msg;
  t_Psi13MsgType s_Psi13Msg;
  t_SI13RestOctetMsgType s_SI13RestOctetMsg;
  t_PakCellChgOrdType s_PakCellChgOrd;
  t_PakMeasOrdType s_PakMeasOrd;
} t_PakDLinkMessageType;

// ---- Decoding ----------------------------------------------------------------------------------------
// Kinds of rrm85_01Csn1InitMsgDecode and their bit limits.
enum : u32 {
  RRM_CSN_PSI1 = 1,
  RRM_CSN_PSI2 = 2,
  RRM_CSN_PSI3 = 3,
  RRM_CSN_PSI4 = 4,
  RRM_CSN_PSI5 = 5,
  RRM_CSN_PSI3BIS = 6,
  RRM_CSN_PMO = 7,
  RRM_CSN_PCCO = 8,
  RRM_CSN_SI13 = 9,
  RRM_CSN_PRACH = 13,
  RRM_CSN_PSI13 = 19,
};
inline constexpr u32 RRM_CSN_BLOCK_BITS = 184, RRM_CSN_TWO_BLOCK_BITS = 352;
// Surplus list elements (read and dropped) and more than five remaining neighbour cells.
inline constexpr u32 RRM_ERR_CSN_LIST = 0x0C572200;

extern u32 v_rrm_Offset;        // bit cursor
extern const u8* v_rrm_RefId;   // the octets being decoded
extern u32 v_rrm_Csn1BitLimit;  // bit limit of the decoding in hand
extern t_PakDLinkMessageType s_rrm_PakDLinkMsg;
extern s8 v_rrm_Csn1NeiCellIndex;
extern u8 v_rrm_FirstStartFreqFlag;
extern u8 v_rrm_Csn1AddFreqIndex;
extern u8 v_rrm_MAIndex;

// Clears the output and decodes the message of the given kind (octets from the message type, or
// from the first rest octet for SI13). 0 when the kind is known, -1 otherwise (nothing touched).
// The octets must hold the kind's bit limit (23 octets, 44 for PMO and PCCO).
s16 rrm85_01Csn1InitMsgDecode(u32 vp_Kind, const u8* pp_Octets);
// The same for a buffer of vp_Length octets: nothing beyond it is read (a shorter buffer lowers
// the bit limit). -1 also for a null buffer.
s16 rrm85_02Csn1InitMsgDecodeLength(u32 vp_Kind, const u8* pp_Octets, u32 vp_Length);
// A field of n bits at the cursor; past the limit 0xFFFFFFFF and the cursor stays.
u32 rrm87_51GetBitsAndCheckOverflow(const u8* pp_Octets, u32* pp_Cursor, u32 vp_NbBits, u32 vp_Limit);

void rrm87_02ManCsn1DecodePsi1();
void rrm87_03ManCsn1DecodePsi2();
void rrm87_04ManCsn1DecodePsi3();
void rrm87_05ManCsn1DecodePsi3bis();
void rrm87_06ManCsn1DecodePsi4();
void rrm87_07ManCsn1DecodePsi5();
void rrm87_08ManCsn1DecodePsi13();
// Mode 0 SI13 rest octets, 1 PSI13 body (after PAGE_MODE).
void rrm87_09ManCsn1DecodeSi13(t_SI13RestOctetMsgType* pp_Msg, u8 vp_Mode);
void rrm87_10ManCsn1DecodeCellChgOrd();
void rrm87_11ManCsn1DecodePakMeasOrd();
// Mode 1: the PACKET PRACH PARAMETERS message (PAGE_MODE first); 0: inside PSI1.
void rrm87_15GetPrachControlParameters(u8 vp_Mode);
// One PSI3/PSI3bis neighbour cell group into the record list of capacity vp_Capacity.
void rrm87_34GetNeighbourCellStruct(t_NeiCellParamStructType* pp_List, u8 vp_Capacity);

// ---- Encoding ----------------------------------------------------------------------------------------
inline constexpr u8 RRM_CTRL_BLOCK_OCTETS = 23;
inline constexpr u32 RRM_CSN_ENC_PMR = 10, RRM_CSN_ENC_PCCF = 11;
inline constexpr u32 RRM_CSN_NC_REPORT = 0, RRM_CSN_EXT_REPORT = 1;
inline constexpr u8 RRM_MT_PACKET_CELL_CHANGE_FAILURE = 0, RRM_MT_PACKET_MEASUREMENT_REPORT = 4;
inline constexpr u32 RRM_ERR_CSN_REPORT_KIND = 0x0C560700;

typedef struct {
  u8 Frequency_N, BsicFlag, Bsic_N, RxLev_N;
} t_NcMeasListType;
inline constexpr u8 RRM_CSN_NC_ENTRIES = 7, RRM_CSN_EXT_ENTRIES = 32;
typedef struct {
  u8 NcMode, RxLevServCell, InterferenceFlag, InterferenceServingCell, NoOfNcMeas;
  t_NcMeasListType s_NcMeasList[RRM_CSN_NC_ENTRIES];
} t_NcMeasRepStructType;
typedef struct {
  u8 ExtRepType, TnFlag;
  u8 TnILevelArray[8];
  u8 TnFlagArray[8];
  u8 NoOfMeas;
  t_NcMeasListType s_NcMeasList[RRM_CSN_EXT_ENTRIES];
} t_ExtMeasRepStructType;
typedef struct {
  u32 Tlli;
  u16 Arfcn;
  u8 Bsic, Cause;
} t_PakCellChgFailType;
typedef struct {
  u8 TotNoOfNcExtMeas, NoOfNcExtMeasToBeSent, NoOfNcExtMeasSent;
} t_NcExtMeasTrack;

extern u8 a_rrm_CtrlBlockArray[RRM_CTRL_BLOCK_OCTETS];
extern u8 v_rrm_Csn1EncodInitFlag;
extern t_NcExtMeasTrack s_rrm_NcExtMeasTrack;
extern u8 v_rrm_LastNCMeas, v_rrm_LastExtMeas;
extern t_NcMeasRepStructType s_rrm_PackNcMeasReport;
extern t_ExtMeasRepStructType s_rrm_PackExtMeasReport;
extern t_PakCellChgFailType s_rrm_PackCellChFailureRep;
extern u8 v_rrm_EntireNcReportSent;  // 1 the whole NC report is in the blocks built
extern u8 v_rrm_ExtReportPending;    // 1 more EXT blocks to send
// Packet system information received (first field in the top bit) and PSI5's change mark.
extern u8 v_rrm_PsiRcvFlags;
inline constexpr u8 RRM_PSI1_RCV = 0x80, RRM_PSI2_RCV = 0x40, RRM_PSI3_RCV = 0x20, RRM_PSI4_TO_BE_RCV = 0x10,
                    RRM_PSI4_RCV = 0x08, RRM_PSI5_TO_BE_RCV = 0x04, RRM_PSI5_RCV = 0x02;
extern u8 v_rrm_Psi5ChangeMark;
extern u8 v_rrm_PmoValidForNcMeas;

// Kind 10: one PACKET MEASUREMENT REPORT block (report 0 NC, 1 EXT); kind 11: PACKET CELL CHANGE
// FAILURE. The bits written before the padding, -1 when the message does not fit, 0 (nothing
// built) for another kind.
s32 rrm86_10Csn1EncodMain(u32 vp_Kind, u32 vp_Report);
void rr86_05Csn1EncodInit();
s32 rrm86_06Csn1EncodPakCellChgFail();
s32 rrm86_07Csn1EncodPakMeasRep(u32 vp_Report);
s32 rrm86_08Csn1EncodPmoNcMeasRep(s32 vp_Position);
s32 rrm86_09Csn1EncodPmoExtMeasRep(s32 vp_Position);
