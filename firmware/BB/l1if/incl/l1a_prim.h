// Layer-1 service primitives: the kernel messages exchanged between the layer-1
// task L1A (process 0) and RR (process 3), LAPDm (process 1, instance 0 for
// SAPI 0, 1 for SAPI 3), the GPRS MAC (process 2) and the environment manager
// (process 10).
//
// The operation codes are plain sequential numbers: L1C_* 1 and 2, PH_* 3 to
// 55, PH_PACK_* 60 to 92, MACPH_PACK_* 87 to 113.
//
// Layout: every record is aligned to 4 bytes and its size rounded up to 4, as
// the target compiler lays records out; scalar fields keep their natural
// alignment. A sender allocates only the header plus the body it uses
// (L1_MSG_LENGTH), e.g. 12 bytes for a Ph_Cnf_t answer, 36 for a
// PH_CCCH_IND, 2,200 for a PH_POWER_IND.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

// ---- Operation codes ---------------------------------------------------------------
// Factory-test start (environment manager).
inline constexpr t_OperationType L1C_INIT_TAT_REQ = 1;
inline constexpr t_OperationType L1C_INIT_TAT_CNF = 2;

// GSM primitives. "Declared" codes are never sent by layer 1.
inline constexpr t_OperationType PH_POWER_IND = 3;
inline constexpr t_OperationType PH_IDLE_MEASURE_IND = 4;
inline constexpr t_OperationType PH_DEDI_MEASURE_IND = 5;
inline constexpr t_OperationType PH_DATA_IND = 6;
inline constexpr t_OperationType PH_CCCH_IND = 7;
inline constexpr t_OperationType PH_BSIC_IND = 8;
inline constexpr t_OperationType PH_ALOHA_IND = 9;
inline constexpr t_OperationType PH_ERROR_IND = 10;
inline constexpr t_OperationType PH_SYNC_ERROR_IND = 11;
inline constexpr t_OperationType PH_SMSCB_DATA_IND = 12;
inline constexpr t_OperationType PH_PAGING_IND = 13;     // declared
inline constexpr t_OperationType PH_INIT_CNF = 14;       // declared
inline constexpr t_OperationType PH_POWER_CNF = 15;      // declared
inline constexpr t_OperationType PH_IDLE_CNF = 16;       // declared
inline constexpr t_OperationType PH_FULL_CCCH_CNF = 17;  // declared
inline constexpr t_OperationType PH_DEDICATED_CNF = 18;
inline constexpr t_OperationType PH_HO_END_CNF = 19;  // declared
inline constexpr t_OperationType PH_REESTAB_CNF = 20;
inline constexpr t_OperationType PH_MOD_SYSINFO_CNF = 21;  // declared
inline constexpr t_OperationType PH_MOD_CHANNEL_CNF = 22;  // declared
inline constexpr t_OperationType PH_MOD_ALLOC_CNF = 23;
inline constexpr t_OperationType PH_MULTI_CTX_CNF = 24;  // declared
inline constexpr t_OperationType PH_STOP_RACH_CNF = 25;  // declared
inline constexpr t_OperationType PH_IS_BCCH_CNF = 26;    // declared
inline constexpr t_OperationType PH_CIPHERING_CNF = 27;  // declared
inline constexpr t_OperationType PH_TEST_MODE_CNF = 28;
inline constexpr t_OperationType PH_SYS_DECODE_CNF = 29;  // declared
inline constexpr t_OperationType PH_SYS_DECODE_REQ = 30;
inline constexpr t_OperationType PH_POWER_REQ = 31;
inline constexpr t_OperationType PH_INIT_REQ = 32;
inline constexpr t_OperationType PH_IS_BCCH_REQ = 33;
inline constexpr t_OperationType PH_IDLE_REQ = 35;
inline constexpr t_OperationType PH_FULL_CCCH_REQ = 36;
inline constexpr t_OperationType PH_DEDICATED_REQ = 37;
inline constexpr t_OperationType PH_HO_END_REQ = 38;
inline constexpr t_OperationType PH_REESTAB_REQ = 39;
inline constexpr t_OperationType PH_MOD_SYSINFO_REQ = 40;
inline constexpr t_OperationType PH_MOD_CHANNEL_REQ = 41;
inline constexpr t_OperationType PH_MOD_ALLOC_REQ = 42;
inline constexpr t_OperationType PH_MULTI_CTX_REQ = 43;
inline constexpr t_OperationType PH_DATA_REQ = 44;  // LAPDm links it into layer 1's frame queues
inline constexpr t_OperationType PH_CIPHERING_REQ = 45;
inline constexpr t_OperationType PH_SMSCB_READ_REQ = 46;
inline constexpr t_OperationType PH_SMSCB_READ_CNF = 47;  // declared
inline constexpr t_OperationType PH_SMSCB_STOP_REQ = 48;
inline constexpr t_OperationType PH_SMSCB_STOP_CNF = 49;  // declared
inline constexpr t_OperationType PH_SMSCB_SKIP_REQ = 50;
inline constexpr t_OperationType PH_SMSCB_SKIP_CNF = 51;  // declared
inline constexpr t_OperationType PH_TEST_MODE_REQ = 52;
inline constexpr t_OperationType PH_STOP_RACH_REQ = 53;
inline constexpr t_OperationType PH_PAGE_MODE_IND = 55;

// GPRS primitives with RR.
inline constexpr t_OperationType PH_PACK_ERROR_IND = 60;  // declared
inline constexpr t_OperationType PH_PACK_EXT_MEAS_REQ = 61;
inline constexpr t_OperationType PH_PACK_EXT_MEAS_CNF = 62;
inline constexpr t_OperationType PH_PACK_IDLE_51_REQ = 63;
inline constexpr t_OperationType PH_PACK_IDLE_51_CNF = 64;  // declared
inline constexpr t_OperationType PH_PACK_IDLE_52_REQ = 65;
inline constexpr t_OperationType PH_PACK_IDLE_52_CNF = 66;  // declared
inline constexpr t_OperationType PH_PACK_INT_MEAS_REQ = 67;
inline constexpr t_OperationType PH_PACK_INT_MEAS_CNF = 68;  // declared
inline constexpr t_OperationType PH_PACK_MEAS_IND = 69;
inline constexpr t_OperationType PH_PACK_NC12_MEAS_REQ = 70;
inline constexpr t_OperationType PH_PACK_NC12_MEAS_CNF = 71;  // declared
inline constexpr t_OperationType PH_PACK_NC12_MEAS_IND = 72;
inline constexpr t_OperationType PH_PACK_PAGE_MODE_IND = 73;
inline constexpr t_OperationType PH_PACK_PBCCH_IND = 74;
inline constexpr t_OperationType PH_PACK_PSI_DECODE_REQ = 75;
inline constexpr t_OperationType PH_PACK_PSI_DECODE_CNF = 76;  // declared
inline constexpr t_OperationType PH_PACK_READ_NEAR_BCCH_REQ = 77;
inline constexpr t_OperationType PH_PACK_READ_NEAR_BCCH_CNF = 78;  // declared
inline constexpr t_OperationType PH_PACK_REESTAB_REQ = 79;
inline constexpr t_OperationType PH_PACK_REESTAB_CNF = 80;
inline constexpr t_OperationType PH_PACK_SCH_REQ = 81;
inline constexpr t_OperationType PH_PACK_SCH_CNF = 82;  // declared
inline constexpr t_OperationType PH_PACK_SI_DECODE_REQ = 83;
inline constexpr t_OperationType PH_PACK_SI_DECODE_CNF = 84;  // declared
inline constexpr t_OperationType PH_PACK_UPDATE_TRANSFER_REQ = 85;
inline constexpr t_OperationType PH_PACK_UPDATE_TRANSFER_CNF = 86;  // declared
// GPRS primitives with the MAC.
inline constexpr t_OperationType MACPH_PACK_ALOHA_52_IND = 87;
inline constexpr t_OperationType MACPH_PACK_CTRL_ACK_REQ = 88;
inline constexpr t_OperationType MACPH_PACK_CTRL_ACK_CNF = 89;  // declared
inline constexpr t_OperationType MACPH_PACK_DL_SINGLE_BLOCK_REQ = 90;
inline constexpr t_OperationType MACPH_PACK_DL_SINGLE_BLOCK_CNF = 91;  // declared
inline constexpr t_OperationType PH_PACK_EXHAUST_ALLOC_IND = 92;       // declared
inline constexpr t_OperationType MACPH_PACK_FULL_PCCCH_REQ = 93;
inline constexpr t_OperationType MACPH_PACK_FULL_PCCCH_CNF = 94;  // declared
inline constexpr t_OperationType MACPH_PACK_PDCH_RELEASE_REQ = 95;
inline constexpr t_OperationType MACPH_PACK_PDCH_RELEASE_CNF = 96;  // declared
inline constexpr t_OperationType MACPH_PACK_REPEAT_ALLOC_REQ = 97;
inline constexpr t_OperationType MACPH_PACK_REPEAT_ALLOC_CNF = 98;
inline constexpr t_OperationType MACPH_PACK_REPEAT_ALLOC_REJ = 99;
inline constexpr t_OperationType MACPH_PACK_STOP_PRACH_REQ = 100;
inline constexpr t_OperationType MACPH_PACK_STOP_PRACH_CNF = 101;  // declared
inline constexpr t_OperationType MACPH_PACK_TRANSFER_REQ = 102;
inline constexpr t_OperationType MACPH_PACK_TRANSFER_CNF = 103;
inline constexpr t_OperationType MACPH_PACK_TRANSFER_REJ = 104;
inline constexpr t_OperationType MACPH_PACK_UL_SINGLE_BLOCK_REQ = 105;
inline constexpr t_OperationType MACPH_PACK_UL_SINGLE_BLOCK_CNF = 106;
inline constexpr t_OperationType MACPH_PACK_UL_SINGLE_BLOCK_REJ = 107;
inline constexpr t_OperationType MACPH_PACK_UPDATE_FULL_PCCCH_REQ = 108;
inline constexpr t_OperationType MACPH_PACK_UPDATE_FULL_PCCCH_CNF = 109;  // declared
inline constexpr t_OperationType MACPH_PACK_UPDATE_TA_TX_REQ = 110;
inline constexpr t_OperationType MACPH_PACK_UPDATE_TA_TX_CNF = 111;  // declared
inline constexpr t_OperationType MACPH_PACK_TEST_MODE_REQ = 112;
inline constexpr t_OperationType MACPH_PACK_TEST_MODE_CNF = 113;
// Highest primitive code; 0x5500 to 0x5579 are layer 1's internal MP_* codes.
inline constexpr t_OperationType L1_LAST_PRIMITIVE = 113;

// ---- Values ------------------------------------------------------------------------
// Frequency bands (FreqBand): a bit set in Ph_PowerReq_t, one value elsewhere.
inline constexpr u8 L1_BAND_GSM900 = 1;    // ARFCN 1 to 124
inline constexpr u8 L1_BAND_EGSM900 = 2;   // 0 to 124 and 975 to 1023
inline constexpr u8 L1_BAND_DCS1800 = 4;   // 512 to 885
inline constexpr u8 L1_BAND_PCS1900 = 8;   // 512 to 810 carried with bit 15 set
inline constexpr u8 L1_BAND_GSM850 = 16;   // 128 to 251
inline constexpr u16 L1_NONE_U16 = 65535;  // ARFCN or starting time: none
inline constexpr u8 L1_NONE_U8 = 255;
inline constexpr u8 L1_RXLEV_NONE = 255;  // no valid measurement
inline constexpr u16 L1_MA_MAX = 64;      // entries of a mobile allocation
inline constexpr u16 L1_POWER_IND_ENTRIES = 548;
inline constexpr u16 L1_BA_MAX = 33;
inline constexpr u16 L1_CTX_MAX = 65;

// Results (Crt) the primitives leave open: 1 refused, 2 not sent in time,
// 3 withdrawn (a held uplink single block stopped).
inline constexpr u8 L1_CRT_DONE = 0;
inline constexpr u8 L1_CRT_REFUSED = 1;
inline constexpr u8 L1_CRT_NOT_IN_TIME = 2;
inline constexpr u8 L1_CRT_WITHDRAWN = 3;
// PH_DEDICATED_CNF: target cell unknown, timing advance out of range.
inline constexpr u8 L1_CRT_DEDI_NO_CELL = 2;
inline constexpr u8 L1_CRT_DEDI_TA_RANGE = 3;
// PH_MOD_ALLOC_CNF: the starting time already lies behind.
inline constexpr u8 L1_CRT_START_TIME_PASSED = 4;
// PH_ERROR_IND ErrorType.
inline constexpr u8 L1_ERROR_RADIO_LINK = 16;  // radio-link counter expired (dedicated)
inline constexpr u8 L1_ERROR_DSC = 17;         // downlink signalling failure (idle)

// Defence codes of the record checks.
inline constexpr u32 L1A_ERR_POWER_REQ_KEEP_SYNCHRO = 0x1B000100;
inline constexpr u32 L1A_ERR_CTX_PARAM = 0x1B010200;
inline constexpr u32 L1A_ERR_MODE_FULL_RATE = 0x1B020300;
inline constexpr u32 L1A_ERR_MODE_HALF_RATE = 0x1B020301;
inline constexpr u32 L1A_ERR_ALLOC_BAND = 0x1B020C00;
inline constexpr u32 L1A_ERR_ALLOC_EMPTY = 0x1B020C01;

// ---- Common records ----------------------------------------------------------------
struct alignas(4) Ph_Cnf_t {
  u8 Crt;  // 0 = done
};
typedef Ph_Cnf_t t_l1a_Ph_Cnf;  // body of the PH_PACK_* and MACPH_PACK_* answers

struct alignas(4) Measure_t {
  u16 Arfcn;
  u8 RxLev;  // GSM 05.08 RXLEV; 255 = no valid measurement
};

struct alignas(4) CtxInfo_t {
  u16 Arfcn;
  u8 CtxParam;  // 1 to 10
};

struct alignas(4) t_l1a_FreqAlloc {
  u8 Maio;
  u8 Hsn;
  u8 FreqBand;
  u8 NbFreq;
  u16 MA[L1_MA_MAX];
};

// ---- GSM bodies --------------------------------------------------------------------
struct alignas(4) Ph_PowerReq_t {
  u8 KeepSynchro;
  u8 FreqBand;
  u16 NbPwrMeas;
  u16 BaArfcn[L1_BA_MAX];
};

struct alignas(4) Ph_PowerInd_t {
  Measure_t Meas[L1_POWER_IND_ENTRIES];
};

struct alignas(4) Ph_IsBcchReq_t {
  u16 Arfcn;
};

struct alignas(4) Ph_IdleReq_t {
  u16 Arfcn;
  u8 NoMulti51Pch;  // 254 = paging group unknown, 255 = none
  u8 IdxBlocPch;
  u8 BsAgBlkRes;
  u8 CchCnfGrp;
  u8 BsPaMfrms;  // as coded on the air (layer 1 adds 2)
  u8 SysReq;
  u8 SysinfoToDecode;
};

struct alignas(4) Ph_FullCcchReq_t {
  u8 CchCnfGrp;
  u8 RachPw;
  u8 RachParam;
  u8 EstabCause;
  u8 RandSize;
  u8 SendRach;
};

struct alignas(4) Ph_TestModeReq_t {
  u8 Mode;
};

struct alignas(4) Ph_DedicatedReq_t {
  u16 Ma[L1_MA_MAX];
  u16 MaBefore[L1_MA_MAX];
  u16 Arfcn;
  u16 StartTime;
  u8 CiphKey[8];
  u8 TimeSlot;
  u8 MapConf;
  u8 Scn;
  u8 ActMode;
  u8 TimAdv;
  u8 TxPower;
  u8 HandoRef;
  u8 Rlt;
  u8 Tsc;
  s8 RealTimeDiff;
  u8 CiphMode;
  u8 CiphAlgo;
  u8 Maio;
  u8 Hsn;
  u8 FreqBand;
  u8 NbFreq;
  u8 MaioBefore;
  u8 HsnBefore;
  u8 FreqBandBefore;
  u8 NbFreqBefore;
  u8 GPRS_Access;
  u16 AMRConf[3];
};

struct alignas(4) Ph_DedicatedCnf_t {
  u8 Crt;
  u8 C_Value;
  u8 RxQual;
  u8 SignVar;
  s32 MobTimeDiff;
};

struct alignas(4) Ph_SmscbReadReq_t {
  u8 MapConf;
  u8 TimeSlot;
  u8 Tsc;
  u8 Scn;
  u8 Maio;
  u8 Hsn;
  u8 FreqBand;
  u8 NbFreq;
  u16 Ma[L1_MA_MAX];
  u8 SmscbNextSlotIndex;
  u8 NbSmscbSlot;  // 255 = all
  u8 SmscbSlotTable[49];
};

struct alignas(4) Ph_HoEndReq_t {
  u8 TimAdv;
};

struct alignas(4) Ph_ModSysinfoReq_t {
  u8 ActMode;
  u8 Rlt;  // 255 = unchanged
};

struct alignas(4) Ph_ModChannelReq_t {
  u8 Tsc;
  u8 Maio;
  u8 Hsn;
  u8 MapConf;
  u16 AMRConf[3];
};

struct alignas(4) Ph_ModAllocReq_t {
  u16 StartTime;
  u16 Ma[L1_MA_MAX];
  u8 Tsc;
  u8 Maio;  // 255 = no new allocation
  u8 Hsn;
  u8 FreqBand;
  u8 NbFreq;
};

struct alignas(4) Ph_MultiCtxReq_t {
  u8 NbOfCtx;
  u8 NewCtx;
  CtxInfo_t CtxInfo[L1_CTX_MAX];
};

struct alignas(4) Ph_IdleMeasInd_t {
  Measure_t Serving;
  u8 NbMeas;
  Measure_t Meas[L1_BA_MAX];
};

struct alignas(4) Ph_DediMeasInd_t {
  u16 Arfcn;
  u8 RxLevFull;
  u8 RxLevSub;
  u8 RxQualFull;
  u8 RxQualSub;
  u8 DtxUsed;
  u8 NbMeasNear;
  u8 NbMeasFar;
  Measure_t MeasNear[6];
  Measure_t MeasFar[L1_BA_MAX];
};

struct alignas(4) Ph_DataReq_t {
  u8 DataChanType;
  u16 T200Ref;
  u16 T200Val;
  u8 Data[23];
};

struct alignas(4) Ph_DataInd_t {
  u8 DataChanType;  // 1 SACCH, 2 SDCCH, 3 FACCH full rate, 4 FACCH half rate
  u8 Data[23];
  u8 Bfi;
};

struct alignas(4) Ph_CcchInd_t {
  u8 ChanType;  // 1 paging/access grant, 2 BCCH
  u8 Scn;
  u8 Data[23];
  u8 Bfi;  // 1 = block lost
  u16 Arfcn;
};

struct alignas(4) Ph_SmscbDataInd_t {
  u8 Data[23];
  u8 Bfi;
  u16 Arfcn;
  u8 SmscbSlotNumber;
  u8 Scn;
};

struct alignas(4) Ph_BsicInd_t {
  u16 Arfcn;
  u8 Bsic;
  u8 Bfi;
};

struct alignas(4) Ph_AlohaInd_t {
  u32 FrameNumber;  // full frame number
  u8 AlohaRef;
};

struct alignas(4) Ph_CipheringReq_t {
  u8 CiphMode;  // 0 off, 1 start with CiphAlgo, 2 keep
  u8 CiphAlgo;  // 0 A5/1, 1 A5/2
  u8 CiphKey[8];
};

struct alignas(4) Ph_ErrorInd_t {
  u8 ErrorType;
};

struct alignas(4) Ph_SyncErrorInd_t {
  u16 Arfcn;
};

struct alignas(4) Ph_SysDecodeReq_t {
  u8 SysinfoToDecode;
};

struct alignas(4) Ph_PagingInd_t {
  u8 TypId;
  u8 ChanNeeded;
};

struct alignas(4) Ph_PageModeInd_t {
  u8 PageMode;
};

// ---- GPRS sub-records --------------------------------------------------------------
struct alignas(4) t_l1a_BTS_DownPwrControl {
  u8 P0;
  u8 PR_Mode;
  u8 BTS_PWR_CTRL_Mode;
};

struct alignas(4) t_l1a_CCCH_Desc {
  u8 BsAgBlkRes;
  u8 CchCnfGrp;
  u8 BsPaMfrms;
};

struct alignas(4) t_l1a_DL_MeasMapping {
  u16 DL_MeasStartTime;
  u8 DL_MeasInterval;
  u8 DL_MeasBitmap;
};

struct alignas(4) t_l1a_DL_Allocation {
  t_l1a_DL_MeasMapping DL_MeasMapping;
  u8 DL_TFI;
  u8 DL_TimeslotAllocation;
};

struct alignas(4) t_l1a_ExtMeasParam {
  u16 IntArfcn_EM;
  u8 NbMeas_EM;
  u16 ArfcnList_EM[32];
};

struct alignas(4) t_l1a_GlobalPowerControlParam {
  u8 Alpha;
  u8 T_AVG_W;
  u8 T_AVG_T;
  u8 Pb;
  u8 PC_MeasChan;
  u8 N_AVG_I;
};

struct alignas(4) t_l1a_IntChan {
  u8 IntChanId;
  u8 TimeslotAllocation;
  t_l1a_FreqAlloc FreqAlloc;
};

struct alignas(4) t_l1a_IntMeasParam {
  u8 IntMode;
  u8 N_AVG_I;
  t_l1a_IntChan IntChan;
};

struct alignas(4) t_l1a_NC_MeasParam {
  u8 NC_Mode;
  u8 NC_ReportingPeriod_I;
  u8 NC_ReportingPeriod_T;
};

struct alignas(4) t_l1a_NormalPagingParam {
  u8 NoMulti51Pch;
  u8 IdxBlocPch;
};

struct alignas(4) t_l1a_Packet_TA {
  u8 TA;
  u8 UL_TA_Index;
  u8 UL_TA_TN;
  u8 DL_TA_Index;
  u8 DL_TA_TN;
};

struct alignas(4) t_l1a_PCCCH_Org {
  u8 BS_PBCCH_BLKS;
  u8 BS_PAG_BLKS_RES;
  u8 BS_PRACH_BLKS;
};

struct alignas(4) t_l1a_PRACH_ControlParam {
  u8 MaxRetrans;
  u8 S;
  u8 TxInteger;
  u8 PersistenceLevel;
};

struct alignas(4) t_l1a_PSI_Decoding {
  u8 PSI_DecodingMode;
  u8 PSI_ToDecode;
  u16 PSI_HR_BitMap;
  u16 PSI_LR_BitMap[4];
};

struct alignas(4) t_l1a_PSI_Param {
  u8 PSI1_RepeatPeriod;
  u8 PSI_Count_HR;
  u8 PSI_Count_LR;
};

struct alignas(4) t_l1a_SI_Decoding {
  u16 SI_ToDecode;
  u8 SI_DecodingMode;
};

struct alignas(4) t_l1a_SplitPagingParam {
  u16 PagingBitMap[64];
  u16 Split_PG_Cycle;
};

struct alignas(4) t_l1a_TBF_Mode {
  u8 DL_Action;
  u8 UL_Action;
  u8 MAC_Mode;
};

struct alignas(4) t_l1a_UL_DynamicAllocation {
  u8 UL_USF[8];
  u8 UL_USF_Granularity;
};

struct alignas(4) t_l1a_UL_FixedAllocation {
  u8 UL_DownlinkControlTimeslot;
  u8 UL_BlocksOrBlockPeriods;
  u8 UL_AllocationBitmapLength;
  u8 UL_AllocationBitmap[16];
};

struct alignas(4) t_l1a_UL_Allocation {
  t_l1a_UL_FixedAllocation UL_FixedAllocation;
  t_l1a_UL_DynamicAllocation UL_DynamicAllocation;
  u32 TLLI;
  u8 UL_TFI;
  u8 UL_TimeslotAllocation;
};

// ---- GPRS bodies -------------------------------------------------------------------
struct alignas(4) t_l1a_Ph_PackErrorInd {
  u8 PacketError;
};

struct alignas(4) t_l1a_Ph_PackExtMeasReq {
  t_l1a_ExtMeasParam ExtMeasParam;
};

struct alignas(4) t_l1a_Ph_PackExtMeasCnf {
  u8 NbMeas_EM;
  u8 RxLev_EM[32];
  u8 IntMeas_EM[8];
};

struct alignas(4) t_l1a_Ph_PackIdle51Req {
  u16 Arfcn;
  u8 PagingAction;
  t_l1a_CCCH_Desc CCCH_Desc;
  t_l1a_NormalPagingParam NormalPagingParam;
  t_l1a_SplitPagingParam SplitPagingParam;
  t_l1a_GlobalPowerControlParam GlobalPowerControlParam;
  t_l1a_SI_Decoding SI_Decoding;
  t_l1a_NC_MeasParam NC_MeasParam;
};

struct alignas(4) t_l1a_Ph_PackIdle52Req {
  u16 Arfcn;
  u8 PagingAction;
  u8 Start_PSI1;
  t_l1a_CCCH_Desc CCCH_Desc;
  t_l1a_NormalPagingParam NormalPagingParam;
  t_l1a_PCCCH_Org PCCCH_Org;
  t_l1a_SplitPagingParam SplitPagingParam;
  t_l1a_PSI_Param PSI_Param;
  t_l1a_PSI_Decoding PSI_Decoding;
  u8 TimeSlot_PBCCH;
  u8 Tsc_PBCCH;
  u8 TimeSlot_PCCCH;
  u8 Tsc_PCCCH;
  t_l1a_FreqAlloc FreqAlloc_PBCCH;
  t_l1a_FreqAlloc FreqAlloc_PCCCH;
  t_l1a_GlobalPowerControlParam GlobalPowerControlParam;
  t_l1a_NC_MeasParam NC_MeasParam;
};

struct alignas(4) t_l1a_Ph_PackIntMeasReq {
  t_l1a_IntMeasParam IntMeasParam;
};

struct alignas(4) t_l1a_Ph_PackMeasInd {
  Measure_t Serving;
  Measure_t Meas[L1_BA_MAX];
  u8 NbMeas;
  u8 TimeReference;
};

struct alignas(4) t_l1a_Ph_PackNc12MeasReq {
  t_l1a_NC_MeasParam NC_MeasParam;
};

struct alignas(4) t_l1a_Ph_PackNc12MeasInd {
  Measure_t Serving;
  Measure_t MeasNear[6];
  u8 NbMeasNear;
  u8 IntMeas_NC;
};

struct alignas(4) t_l1a_Ph_PackPageModeInd {
  u8 PageMode;
};

struct alignas(4) t_l1a_Ph_PackPbcchInd {
  u8 Data[23];
  u8 Bfi;
  u8 RateGroup;
  u8 RateGroupIndex;
  u16 Arfcn;
};

struct alignas(4) t_l1a_Ph_PackPsiDecodeReq {
  t_l1a_PSI_Decoding PSI_Decoding;
};

struct alignas(4) t_l1a_Ph_PackReadNearBcchReq {
  u16 Arfcn;
  u16 SI_ToDecode;
};

struct alignas(4) t_l1a_Ph_PackSchReq {
  u16 ArfcnList_SCH[6];
  u8 NbMeas_SCH;
};

struct alignas(4) t_l1a_Ph_PackSiDecodeReq {
  t_l1a_SI_Decoding SI_Decoding;
};

struct alignas(4) t_l1a_Ph_PackUpdateTransferReq {
  t_l1a_PCCCH_Org PCCCH_Org;
  t_l1a_PSI_Param PSI_Param;
  u8 Config51Or52;
  u8 TimeSlot_PBCCH;
  u8 Tsc_PBCCH;
  t_l1a_FreqAlloc FreqAlloc_PBCCH;
};

struct alignas(4) t_l1a_Macph_PackAloha52Ind {
  u16 FN_Modulo42432;
  u16 PRACH_RandomReference;
};

struct alignas(4) t_l1a_Macph_PackCtrlAckReq {
  u8 PMAX;
  u8 TimeSlot;
  u8 Tsc;
  u8 AccessBurstType;
  t_l1a_FreqAlloc FreqAlloc;
};

struct alignas(4) t_l1a_Macph_PackDlSingleBlockReq {
  u16 StartTime;
  u8 TimeSlot;
  u8 Tsc;
  t_l1a_FreqAlloc FreqAlloc;
};

struct alignas(4) t_l1a_Macph_PackFullPccchReq {
  t_l1a_PRACH_ControlParam PRACH_ControlParam;
  u8 AccessBurstType;
  u8 PRACH_RandomSize;
  u8 PRACH_Data;
  u8 PMAX;
};

struct alignas(4) t_l1a_Macph_PackPdchReleaseReq {
  u8 TimeSlots_Available;  // bit mask of timeslots
};

struct alignas(4) t_l1a_Macph_PackRepeatAllocReq {
  t_l1a_Packet_TA Packet_TA;
  u8 Gamma[8];
  u8 Alpha;
  u8 TsOverride;
  u16 FN_Modulo42432;
};

struct alignas(4) t_l1a_Macph_PackTransferReq {
  t_l1a_TBF_Mode TBF_Mode;
  t_l1a_DL_Allocation DL_Allocation;
  t_l1a_UL_Allocation UL_Allocation;
  t_l1a_Packet_TA Packet_TA;
  t_l1a_BTS_DownPwrControl BTS_DownPwrControl;
  u8 Gamma[8];
  u8 Alpha;
  u8 PMAX;
  u8 AccessBurstType;
  u8 Tsc;
  u16 StartTime;
  u8 IntChanId;
  u8 IntChanIdBefore;
  t_l1a_FreqAlloc FreqAlloc;
  t_l1a_FreqAlloc FreqAllocBefore;
  u16 FN_Modulo42432;
};

struct alignas(4) t_l1a_Macph_PackTransferRej {
  u8 Cause;  // 3 = a request that waited for its starting time was withdrawn
};

struct alignas(4) t_l1a_Macph_PackUlSingleBlockReq {
  u16 StartTime;
  u8 Gamma_TN;
  u8 Alpha;
  t_l1a_Packet_TA Packet_TA;
  u8 PMAX;
  u8 TimeSlot;
  u8 Tsc;
  u8 Data[23];
  t_l1a_FreqAlloc FreqAlloc;
};

struct alignas(4) t_l1a_Macph_PackUpdateFullPccchReq {
  u8 PersistenceLevel;
};

struct alignas(4) t_l1a_Macph_PackUpdateTaTxReq {
  t_l1a_Packet_TA Packet_TA;
  t_l1a_GlobalPowerControlParam GlobalPowerControlParam;
  u8 Gamma[8];
  u8 PMAX;
  u8 TA_TX_Update;
};

struct alignas(4) t_l1a_Macph_PackTestModeReq {
  u8 Mode;
};

// ---- Factory-test pair -----------------------------------------------------------------
struct alignas(4) t_L1cInitTatReq {
  u16 v_CellArfcn;
  s8 v_CellPower;  // dBm, -1 = unknown
};

struct alignas(4) t_L1cInitTatCnf {
  u8 v_Cnf;
};

union t_L1cEnv_Body {
  t_L1cInitTatReq s_InitTatReq;
  t_L1cInitTatCnf s_InitTatCnf;
};

struct alignas(4) t_L1cEnv_Msg {
  t_MsgHeader Header;
  t_L1cEnv_Body Body;
};

// ---- Envelope ------------------------------------------------------------------------
// Member names are the body names without their "_t" suffix or "t_l1a_" prefix.
union Body_t {
  Ph_Cnf_t Ph_Cnf;
  Ph_PowerReq_t Ph_PowerReq;
  Ph_PowerInd_t Ph_PowerInd;
  Ph_IsBcchReq_t Ph_IsBcchReq;
  Ph_IdleReq_t Ph_IdleReq;
  Ph_FullCcchReq_t Ph_FullCcchReq;
  Ph_TestModeReq_t Ph_TestModeReq;
  Ph_DedicatedReq_t Ph_DedicatedReq;
  Ph_DedicatedCnf_t Ph_DedicatedCnf;
  Ph_SmscbReadReq_t Ph_SmscbReadReq;
  Ph_HoEndReq_t Ph_HoEndReq;
  Ph_ModSysinfoReq_t Ph_ModSysinfoReq;
  Ph_ModChannelReq_t Ph_ModChannelReq;
  Ph_ModAllocReq_t Ph_ModAllocReq;
  Ph_MultiCtxReq_t Ph_MultiCtxReq;
  Ph_IdleMeasInd_t Ph_IdleMeasInd;
  Ph_DediMeasInd_t Ph_DediMeasInd;
  Ph_DataReq_t Ph_DataReq;
  Ph_DataInd_t Ph_DataInd;
  Ph_CcchInd_t Ph_CcchInd;
  Ph_SmscbDataInd_t Ph_SmscbDataInd;
  Ph_BsicInd_t Ph_BsicInd;
  Ph_AlohaInd_t Ph_AlohaInd;
  Ph_CipheringReq_t Ph_CipheringReq;
  Ph_ErrorInd_t Ph_ErrorInd;
  Ph_SyncErrorInd_t Ph_SyncErrorInd;
  Ph_SysDecodeReq_t Ph_SysDecodeReq;
  Ph_PagingInd_t Ph_PagingInd;
  Ph_PageModeInd_t Ph_PageModeInd;
  t_l1a_Ph_PackErrorInd Ph_PackErrorInd;
  t_l1a_Ph_PackExtMeasReq Ph_PackExtMeasReq;
  t_l1a_Ph_PackExtMeasCnf Ph_PackExtMeasCnf;
  t_l1a_Ph_PackIdle51Req Ph_PackIdle51Req;
  t_l1a_Ph_PackIdle52Req Ph_PackIdle52Req;
  t_l1a_Ph_PackIntMeasReq Ph_PackIntMeasReq;
  t_l1a_Ph_PackMeasInd Ph_PackMeasInd;
  t_l1a_Ph_PackNc12MeasReq Ph_PackNc12MeasReq;
  t_l1a_Ph_PackNc12MeasInd Ph_PackNc12MeasInd;
  t_l1a_Ph_PackPageModeInd Ph_PackPageModeInd;
  t_l1a_Ph_PackPbcchInd Ph_PackPbcchInd;
  t_l1a_Ph_PackPsiDecodeReq Ph_PackPsiDecodeReq;
  t_l1a_Ph_PackReadNearBcchReq Ph_PackReadNearBcchReq;
  t_l1a_Ph_PackSchReq Ph_PackSchReq;
  t_l1a_Ph_PackSiDecodeReq Ph_PackSiDecodeReq;
  t_l1a_Ph_PackUpdateTransferReq Ph_PackUpdateTransferReq;
  t_l1a_Macph_PackAloha52Ind Macph_PackAloha52Ind;
  t_l1a_Macph_PackCtrlAckReq Macph_PackCtrlAckReq;
  t_l1a_Macph_PackDlSingleBlockReq Macph_PackDlSingleBlockReq;
  t_l1a_Macph_PackFullPccchReq Macph_PackFullPccchReq;
  t_l1a_Macph_PackPdchReleaseReq Macph_PackPdchReleaseReq;
  t_l1a_Macph_PackRepeatAllocReq Macph_PackRepeatAllocReq;
  t_l1a_Macph_PackTransferReq Macph_PackTransferReq;
  t_l1a_Macph_PackTransferRej Macph_PackTransferRej;
  t_l1a_Macph_PackUlSingleBlockReq Macph_PackUlSingleBlockReq;
  t_l1a_Macph_PackUpdateFullPccchReq Macph_PackUpdateFullPccchReq;
  t_l1a_Macph_PackUpdateTaTxReq Macph_PackUpdateTaTxReq;
  t_l1a_Macph_PackTestModeReq Macph_PackTestModeReq;
  t_L1cInitTatReq L1cInitTatReq;
  t_L1cInitTatCnf L1cInitTatCnf;
};

struct alignas(4) Msg_t {
  t_MsgHeader Header;
  Body_t Body;
};

// Bytes a sender allocates for a primitive with body B (header + body).
template <class B>
inline constexpr u16 L1_MSG_LENGTH = static_cast<u16>(sizeof(t_MsgHeader) + sizeof(B));
// Bytes of a primitive without a body.
inline constexpr u16 L1_MSG_LENGTH_NO_BODY = static_cast<u16>(sizeof(t_MsgHeader));

static_assert(offsetof(Msg_t, Body) == 8);
static_assert(L1_MSG_LENGTH<Ph_Cnf_t> == 12);
static_assert(L1_MSG_LENGTH<Ph_CcchInd_t> == 36);
static_assert(L1_MSG_LENGTH<Ph_PowerInd_t> == 2200);

// ---- Record checks and level mapping ------------------------------------------------
// RXLEV (GSM 05.08) of a level in half-dBm steps as L1S delivers it: the raw
// value 510 means no measurement and gives 255; otherwise the level is halved
// (towards zero) to dBm: 0 at -110 dBm or less, 63 at -47 dBm or more, else dBm + 110.
u8 l1a2_38RxLevFromHalfDbm(s16 vp_HalfDbm);
// RXLEV of a level in dBm (v_CellPower of the test-tool start): -1 (unknown)
// and 255 give 255, otherwise as above.
u8 l1a2_39RxLevFromDbm(s16 vp_Dbm);
// Whether the channel mode in bits 6-2 of a MapConf is allowed for its channel
// (a traffic channel's mode must be one its rate can carry; an SDCCH takes any):
// 0, L1A_ERR_MODE_FULL_RATE or L1A_ERR_MODE_HALF_RATE. Only reports; the caller decides.
u32 l1a2_40CheckMapConf(u8 vp_MapConf);
// Whether an allocation (band, number of frequencies) is usable: 0,
// L1A_ERR_ALLOC_BAND (not exactly one of 1, 2, 4, 8, 16) or L1A_ERR_ALLOC_EMPTY
// (no frequency, or more than the 64 a list holds). Only reports.
u32 l1a2_43CheckAllocation(u8 vp_FreqBand, u8 vp_NbFreq);
