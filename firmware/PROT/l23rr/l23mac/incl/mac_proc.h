// The MAC process: its own records, data, constant tables, states and the functions its files share
// (its tests reach them here too). What other modules use of the MAC is in l23mac.h.
#pragma once

#include "basictypes.h"
#include "l1a_prim.h"
#include "l1s_pdch.h"
#include "l23mac.h"
#include "rtkconf.h"
#include "rtkgener.h"

// ---- Constants -------------------------------------------------------------------------------
inline constexpr t_ProcessIdentity MAC_ID = Rtk_Identity(0, PROCESS_MAC);
inline constexpr u16 MAC_FN_MODULO = 42432;
inline constexpr u16 MAC_QB_PER_FRAME = 5000;  // quarter bits
inline constexpr u16 MAC_QB_PER_TIMESLOT = 625;
inline constexpr u32 MAC_NO_POLL = 0xFFFFFFFF;
inline constexpr u8 MAC_NB_T3172 = 10;

// Allocation types (`v_MacMode`).
inline constexpr u8 MAC_MODE_SINGLE_BLOCK = 0;
inline constexpr u8 MAC_MODE_FIXED = 1;
inline constexpr u8 MAC_MODE_DYNAMIC = 2;
inline constexpr u8 MAC_MODE_EXT_DYNAMIC = 3;

// Mobile allocation numbers.
inline constexpr u8 MAC_MA_SLOT_DIRECT = 7;

// T3168 and T3172 timer operation types (process 2's interface).
inline constexpr u16 MAC_T3168 = 0x0206;
extern const u16 ar_mac_T3172Type[MAC_NB_T3172];

// Reject causes (shared by the uplink and downlink procedures).
inline constexpr u8 MAC_CAUSE_L1 = 1;
inline constexpr u8 MAC_CAUSE_DECODING = 16;
inline constexpr u8 MAC_CAUSE_NOT_READY = 18;
inline constexpr u8 MAC_CAUSE_ACCESS_REJECTED = 19;
inline constexpr u8 MAC_CAUSE_DW_FIRST = 20;
inline constexpr u8 MAC_CAUSE_RR_ABORT = 21;
inline constexpr u8 MAC_CAUSE_PDCH_RELEASED = 23;
inline constexpr u8 MAC_CAUSE_T3172 = 24;
inline constexpr u8 MAC_CAUSE_UNUSABLE = 34;
inline constexpr u8 MAC_CAUSE_FREQ = 35;
inline constexpr u8 MAC_CAUSE_T3168 = 36;
inline constexpr u8 MAC_CAUSE_CROSSED = 48;
inline constexpr u8 MAC_CAUSE_NOT_DECODABLE = 67;

// Error codes.
inline constexpr u32 MAC_ERR_UNEXPECTED = 0xD0800000;
inline constexpr u32 MAC_ERR_SEND_REJECT = 0xD0050000;
inline constexpr u32 MAC_ERR_PRACH_TYPE = 0xD0040300;
inline constexpr u32 MAC_ERR_COMPLIANCE = 0xD0050800;
inline constexpr u32 MAC_ERR_BAND = 0xD0051200;
inline constexpr u32 MAC_ERR_ADD_MA = 0xD0050D00;
inline constexpr u32 MAC_ERR_T3172_TYPE = 0xD0070700;
inline constexpr u32 MAC_ERR_SI_NO_MA = 0xD0070800;
inline constexpr u32 MAC_ERR_SHORT = 0xD0070900;

// ---- Records (those the codec shares are in maccodec.h) ----------------------------------------
typedef struct {
  u32 v_T3172Id;  // 0xFFFFFFFF when none runs
  u16 v_Arfcn;    // 0xFFFF: a free row
} t_mac_Cell;
typedef struct {
  u8 v_BBP;
  u8 v_FinalAlloc;
  u8 v_BitmapLength;
  u8 a_AllocBitmap[16];
} t_mac_UplinkFixedAllocForRlc;
typedef struct {
  t_mac_ChannelReqDesc s_ChannelReqDesc;
  t_mac_UplinkFixedAllocForRlc s_UplinkFixedAllocForRlc;
  u8 a_Usf[8];
  u8 v_UsfGranularity;
  u8 v_UpTfi;
  u8 v_TimeslotAllocUp;
  u8 v_DwCtrlTimeslot;
  u8 v_DataCs;
  u8 v_TlliCs;
  u8 v_TbfType;  // 0 open-ended, 1 close-ended
  u8 v_UpTfiChangeFlag : 1;
  u8 v_UpTimeslotAllocChangeFlag : 1;
  u8 v_UpPdchAssign : 1;
  u8 v_UpFill : 5;
  u16 v_NbBlocksGranted;
} t_mac_UplinkTbf;
typedef struct {
  t_mac_MeasMapping s_MeasMapping;
  u32 v_Tlli;
  u8 v_DwTfi;
  u8 v_TimeslotAllocDw;
  u8 v_RlcMode;
  u8 v_DwTfiChangeFlag : 1;
  u8 v_DwReleasingFlag : 1;
  u8 v_DwNewEstabFlag : 1;
  u8 v_DwTimeslotAllocChangeFlag : 1;
  u8 v_DwPdchAssign : 1;
  u8 v_DwFill : 3;
} t_mac_DownlinkTbf;
// What both directions share.
typedef struct {
  t_mac_BtsDownPowerControl s_BtsDownPowerControl;
  u8 a_Gamma[8];
  t_mac_GlobalPowCtrlParam s_GlobalPowCtrlParam;
  t_mac_TA s_TimingAdvance;
  t_mac_MobileAllocation s_CurrentMa;
  t_mac_MobileAllocation s_MaBeforeTime;  // the allocation valid before the starting time
  u16 v_ReceivedCtrlBlockFn;              // frame of the block that carried the last assignment
  u16 v_StartingTime;
  u32 v_PollingExecTime;  // frame in the high half, quarter bits in the low half
  u8 v_MacMode;
  u8 v_Tsc;
  u8 v_ReceivedCtrlBlockTn;
} t_mac_UpAndDwTbf;
typedef struct {
  u16 v_NbPdu;
  u8 v_DwTimeslotOffset;
  u8 v_TestModeType;
  u8 v_TimeslotAllocDw;
  u8 v_NbUplinkTimeslot;
  u8 v_FirstUplinkTimeslot;
} t_mac_TestModeParameters;
// The flags: two words of bit fields, from the most significant bit of word 0.
typedef struct {
  u32 v_AccessQueuedOrRejected : 2;
  u32 v_MpPackTxPdchCnfReceived : 1;
  u32 v_MpPackTxPdchRejReceived : 1;
  u32 v_MacphPackTransferCnfReceived : 1;
  u32 v_MacphPackTransferRejReceived : 1;
  u32 v_SignalTypeForRlcUp : 4;
  u32 v_SignalTypeForRlcDw : 4;
  u32 v_UpReleasing : 1;
  u32 v_DwOngoing : 1;
  u32 v_NextMacProcResult : 1;
  u32 v_PollingCcch : 1;
  u32 v_RetryBit : 1;
  u32 v_CellAsChanged : 1;
  u32 v_TlliContentionResolved : 1;
  u32 v_L1State : 2;
  u32 v_AbortUpTbf : 1;
  u32 v_AbortDwTbf : 1;
  u32 v_TestMode : 1;
  u32 v_RepeatAllocReqSent : 1;
  u32 v_RepeatAllocRejExpected : 1;
  u32 v_MSRequestedModification : 1;
  u32 v_RequestDwSingleBlockToL1s : 1;
  u32 v_Fill : 2;
  u32 v_CheckCtrlBlock : 1;
  u32 v_Fill1 : 31;
} t_mac_Flags;

// Posted by RR's direct calls to the MAC itself.
typedef struct {
  u8 v_MaxRetrans;
  u8 v_S;
  u8 v_TxInteger;
  u8 v_PersLevel;
} t_mac_PrachParam;
typedef struct {
  t_mac_PrachParam s_PrachCtrlParam;
  t_mac_GlobalPowCtrlParam s_GlobalPowCtrlParam;
  t_mac_RlcUpParam s_RlcUpParam;
  t_mac_RefFreqStruct a_RefFreqList[4];
  u8 a_CellAllocation[4];  // reference frequency list numbers
  t_mac_MaStruct a_MaList[7];
  t_mac_MaStruct s_GprsMobileAllocation;
  u8 v_ChangeMark;
  u8 v_Pmax;
  u8 v_T3192Value;
  u8 v_AccBurstType;
  u8 a_CellChannelDesc[16];
  u8* p_ImmediateAssignment1;
  u8* p_ImmediateAssignment2;
  u8* p_PdchAssignment;
  u32 v_Tlli;
  u8 v_T3168Value;
  u8 v_MacProcedureType;
  u8 v_RetryBit;
  u8 v_NextMacProcResult;
  u8 v_CtrlAckType;
} t_mac_RaaStartMacProcedureRsp;
typedef struct {
  t_mac_GlobalPowCtrlParam s_GlobalPowCtrlParam;
  t_mac_RlcUpParam s_RlcUpParam;
  u8 v_T3192Value;
  u8 v_AccBurstType;
  u8 v_T3168Value;
  u8 v_CtrlAckType;
} t_mac_RaaUpdatePsi1Req;
typedef struct {
  t_mac_RefFreqStruct a_RefFreqList[4];
  u8 a_CellAllocation[4];
  t_mac_MaStruct a_MaList[7];
  u8 v_ChangeMark;
} t_mac_RaaUpdatePsi2Req;
typedef struct {
  u8 v_Pmax;
} t_mac_RaaUpdatePsi3Req;
typedef struct {
  t_mac_GlobalPowCtrlParam s_GlobalPowCtrlParam;
  t_mac_RlcUpParam s_RlcUpParam;
  t_mac_MobileAllocation s_GprsMobileAllocation;  // decoded
  t_mac_MaStruct s_MaStruct;                      // undecoded
  u8 v_ChangeMark;
  u8 v_AccBurstType;
  u8 v_T3168Value;
  u8 v_T3192Value;
  u8 v_CtrlAckType;
} t_mac_RaaUpdatePsi13Req;

// ---- Data ------------------------------------------------------------------------------------
extern t_mac_CellInfo s_mac_CellInfo;
extern t_mac_Flags s_mac_Flags;
extern t_mac_UplinkTbf s_mac_UplinkTbf;
extern t_mac_DownlinkTbf s_mac_DownlinkTbf;
extern t_mac_UpAndDwTbf s_mac_UpAndDwTbf;
extern t_mac_PacketDownlinkAssignment s_mac_DownAssignment;
extern t_mac_TestModeParameters s_mac_TestModeParameters;
extern t_mac_Cell s_mac_CurrentCell;
extern t_mac_Cell a_mac_CellWithT3172[MAC_NB_T3172];
extern u32 v_mac_Tlli;
extern u8 v_mac_RrmAction;
extern u8 v_mac_NbNewTransferRequested;
extern u8 a_mac_RrmCtrlBlock[23];
extern t_RtkState p_mac_AbortTbfNextState;
extern t_pack_tx_PDCH_req s_mac_MpPackTxPdchReq;
// The assignment decoded from a start response (mac05_20): CCCH immediate assignments or the
// PDCH assignment of the dedicated channel.
extern t_mac_ImmediateAssignment s_mac_ImmediateAssignment;
extern t_mac_PdchAssignment s_mac_PdchAssignment;

// ---- Constant tables -------------------------------------------------------------------------
extern const u8 ar_mac_PrachParamMaxRetrans[4];
extern const u8 ar_mac_PrachParamTxInt[16];
extern const u8 ar_mac_PrachParamS[10];
extern const u8 ar_mac_TimeslotAlloc[8];
extern const u8 ar_mac_MacMode[4];  // the codec's (MAC_MODE_* = MAC_ALLOC_*)
extern const u8 ar_mac_NbMaxRxTimeslot[29];
extern const u8 ar_mac_NbMaxTxTimeslot[29];
extern const u8 ar_mac_SumTimeslot[29];
extern const u8 ar_mac_TtbValueBitmap[29];
extern const u8 ar_mac_TraValueBitmap[29];

// ---- States ----------------------------------------------------------------------------------
extern const t_OperationDescriptor s_mac_PacketIdle[], s_mac_WaitingForRlcUpReadyRsp[], s_mac_WaitingForReturnToIdle[],
    s_mac_WaitingForRrmSynchroForControlAckSending[], s_mac_PacketControlAckSending[],
    s_mac_WaitingForRrmSynchroForCtrlBlockSending[], s_mac_PrachForCtrlBlockSending[],
    s_mac_WaitingForPccchAssignForCtrlBlockSending[], s_mac_AccessRejectedForCtrlBlockSending[],
    s_mac_UpSingleBlockRequestedForCtrlBlockSending[], s_mac_WaitingForRrmSynchroForUpEstab[], s_mac_PrachForUpEstab[],
    s_mac_WaitingForPccchAssignForUpEstab[], s_mac_AccessRejectedOrQueuedForUpEstab[],
    s_mac_TransferRequestedForUpEstabInOnePhase[], s_mac_WaitingForPacchAssignForUpEstabInTwoPhases[],
    s_mac_TransferRequestedForUpEstabInTwoPhases[], s_mac_WaitingForRrmSynchroForDwEstab[],
    s_mac_TransferRequestedForDwEstab[], s_mac_UpTbfEstablished[], s_mac_WaitingForPacchAssignForUpModif[],
    s_mac_TransferRequestedForUpModif[], s_mac_NormalReleasingUpTbf[], s_mac_DwTbfEstablished[],
    s_mac_TransferRequestedForDwModif[], s_mac_WaitingForPacchAssignForUpEstabDuringDw[], s_mac_UpAndDwTbfEstablished[],
    s_mac_WaitingForPacchAssignForUpModifDuringDw[], s_mac_TransferRequestedForUpModifDuringDw[],
    s_mac_TransferRequestedForDwModifDuringUp[], s_mac_TestMode[], s_mac_T3172Expiry[];

// The active state of the MAC's instance.
t_RtkState mac00_02ActiveState();
u8 mac00_01GetMacStateNumber();

// ---- Messages --------------------------------------------------------------------------------
// A message body of `n` octets filled with 0xFF (null when the pool is empty).
void* mac05_51NewBody(u16 vp_Size);
void mac05_52Send(u8 vp_Process, u16 vp_Op, void* pp_Body);
// The body of the received message, null (reported) when shorter than `n`.
const void* mac05_53Body(const t_RtkObject* pp_Obj, u16 vp_Size);
template <typename T>
const T* mac_BodyAs(const t_RtkObject* pp_Obj) {
  return static_cast<const T*>(mac05_53Body(pp_Obj, sizeof(T)));
}

// ---- RLC primitives (mac01, mac02) -------------------------------------------------------------
void mac01_00SendRalUpTbfEstablishCnf(u8 vp_ContentionStatus);
void mac01_01SendRalUpMacIsReadyInd(u8 vp_CellChange, u8 vp_RespStatus);
void mac01_02SendRalUpTbfModifyCnfInd(u16 vp_Op);
void mac01_04SendRalUpUpdateConfigInd();
void mac01_05SendRalUpPdchReleaseInd();
void mac01_06SendRalUpTbfAbortInd(u8 vp_Cause);
void mac01_09SendRalUpTestModeInd(u16 vp_NbPdu);
void mac02_01SendRalDwTbfChannelRequestInd();
void mac02_02SendRalDwTbfEstablishInd(u8 vp_RespStatus);
void mac02_03SendRalDwTbfModifyInd();
void mac02_06SendRalDwUpdateConfigInd(u8 vp_T3192Value);
void mac02_07SendRalRefToFilterInd(u8 vp_Paging, u8 vp_FilterType, u16 vp_Tqi, u16 vp_Fn, u16 vp_Ra, u8 vp_RetryBit);
void mac02_08SendRalDwTestModeInd();
void mac05_00SendReject(u16 vp_Op, u8 vp_Cause);
void mac05_10SendEmptyMsg(u16 vp_Op, u8 vp_Process);
void mac07_00BlockingUnexpectedEvent(const t_RtkObject* pp_Obj);
void mac07_01NoBlockingUnexpectedEvent(const t_RtkObject* pp_Obj);
// Enters `next`, or stores it while an RLC abort response is awaited (then the state stays).
t_RtkState mac05_54NextState(t_RtkState vp_Next);
t_RtkState mac07_24RalUpTbfAbortRsp(t_RtkObject* pp_Obj);
t_RtkState mac07_25RalDwTbfAbortRsp(t_RtkObject* pp_Obj);

// ---- RR interface (mac03, mac07, mac20, mac21) ----------------------------------------------------
// vp_CtrlBlock: type 0 for a control block to send (23 octets, the other fields 0).
void mac03_00SendRamStartMacProcedureInd(u8 vp_Type, bool vp_CtrlBlock = false);
void mac03_02SendRamStopMacProcedureInd();
void mac03_03SendRamL1ChangeStateInd(u8 vp_NewL1State);
t_RtkState mac20_00RamMacProcedureAllowedReq(t_RtkObject* pp_Obj);
t_RtkState mac07_21RamMacProcedureAllowedReq(t_RtkObject* pp_Obj);
bool mac20_01IsT3172RunningInTheNewCell(u16 vp_Arfcn);
t_RtkState mac21_00RamStopMacProcedureRsp(t_RtkObject* pp_Obj);
t_RtkState mac21_01RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac21_02RamAbortMacProcedureInProcedure(t_RtkObject* pp_Obj);
void mac05_14StartT3172(u32 vp_Ms);
void mac05_11StopT3172(u32 vp_Id);
t_RtkState mac07_07T3172Expiry(t_RtkObject* pp_Obj);
void mac05_55StartT3168();
t_RtkState mac07_02RaaUpdatePsi1Req(t_RtkObject* pp_Obj);
t_RtkState mac07_03RaaUpdatePsi3Req(t_RtkObject* pp_Obj);
t_RtkState mac07_04RaaUpdatePsi13Req(t_RtkObject* pp_Obj);
t_RtkState mac07_05RaaUpdatePsi2Req(t_RtkObject* pp_Obj);
t_RtkState mac07_08RamUpdateSiReq(t_RtkObject* pp_Obj);
t_RtkState mac07_06SendCtrlBlockInTransfer(t_RtkObject* pp_Obj);
t_RtkState mac07_20RalPeerPwrctrlTimingAdv(t_RtkObject* pp_Obj);
// Layer 1's TRANSFER CNF/REJ: true when it answered a request still pending (consumed).
bool mac05_64ConsumePendingTransfer();
t_RtkState mac07_32MacphPackTransferAnswer(t_RtkObject* pp_Obj);
t_RtkState mac07_22MpPackTxPdchCnf(t_RtkObject* pp_Obj);
t_RtkState mac07_23MpPackTxPdchRej(t_RtkObject* pp_Obj);
t_RtkState mac07_10RamSendCtrlBlockRejNotReady(t_RtkObject* pp_Obj);
t_RtkState mac07_11RalUpTbfEstablishRejNotReady(t_RtkObject* pp_Obj);
t_RtkState mac07_26MacphPackAloha52Ind(t_RtkObject* pp_Obj);
t_RtkState mac07_27RalUpMacIsReadyRsp(t_RtkObject* pp_Obj);
t_RtkState mac07_28RaaStartMacProcedureRspInIdle(t_RtkObject* pp_Obj);
t_RtkState mac07_29Ignore(t_RtkObject* pp_Obj);
t_RtkState mac07_31Blocking(t_RtkObject* pp_Obj);
// Whether the active state has an uplink TBF, a downlink TBF, or MAC may use layer 1 (between
// RR's start response and the stop indication).
bool mac05_56StateHasUplinkTbf();
bool mac05_57StateHasDownlinkTbf();
bool mac05_58LayerOneInUse();
// Stores the start response's cell data and decodes its assignments: 0 decoding error, 1 nothing
// to assign, 2 immediate assignment decoded, 3 PDCH assignment decoded, 4 unusable frequencies.
// The assignment buffers are released.
u8 mac05_20SaveRaaStartMacProcedureRspInfos(const t_mac_RaaStartMacProcedureRsp* pp_Rsp);
void mac05_59ReleaseStartRsp(const t_mac_RaaStartMacProcedureRsp* pp_Rsp);

// ---- Layer-1 requests (mac04) ----------------------------------------------------------------
void mac04_00SendNormalBurstCtrlBlock(u8 vp_RepeatPackResReq, u8 vp_ByteOffset, u8 vp_BitOffset, u8 vp_SignVarInsert,
                                      u8 vp_ILevelInsert, u8 vp_TypeOfQueue, u16 vp_qb, u16 vp_FrameNumber,
                                      u8 vp_BlockIdentifier, const u8* pp_CtrlBlock);
void mac04_01SendAccessBurstCtrlBlock(u8 vp_TypeOfQueue, u16 vp_qb, u16 vp_FrameNumber, const u8* pp_CtrlBlock);
void mac04_02SendMacphPackDlSingleBlockReq();
void mac04_03SendMacphPackFullPccchReq(const t_mac_PrachParam* pp_Prach, u8 vp_PrachType);
void mac04_04SendMacphPackRepeatAllocReq(const t_mac_RalUpUplinkAckNackReq* pp_Req);
void mac04_06SendMacphPackTransferReq(u8 vp_DlAction, u8 vp_UlAction);
void mac04_07SendMacphPackUlSingleBlockReq();
void mac04_09SendMacphPackUpdateTaTxReq(u8 vp_Update);
void mac04_10SendMacphPackPdchReleaseReq(u8 vp_Timeslots);
void mac04_11SendMacphPackTestModeReq(u8 vp_Mode);
void mac04_13SendMacphPackCtrlAckReq(u8 vp_MaxRetrans);
void mac04_12MoveArfcnZero(t_l1a_FreqAlloc* pp_Alloc);
void mac04_14SendMacphPackUpdateFullPccchReq(u8 vp_PersistenceLevel);
// Empties layer 1's control-block queue; RR's blocks still waiting there are refused (cause 1),
// as they will never be sent.
void mac04_15ClearCtrlBlockQueue();
// A PACKET CONTROL ACKNOWLEDGEMENT queued for the first timeslot of the downlink set at the frame
// (CTRL_ACK 3; position 0xFFFF for an empty set).
void mac05_22SendCtrlAck(u8 vp_DwTimeslots, u16 vp_Frame);

// ---- TBF parameter library (mac05) -------------------------------------------------------------
u16 mac05_08TestIfAllocIsCompliant(u16 vp_ListOfTest, u8 vp_TxTimeslot, u8 vp_RxTimeslot,
                                   const t_mac_MobileAllocation* pp_Ma, u8 vp_DwRlcMode, u8 vp_MacMode,
                                   u8 vp_DwCtrlTimeslot, const u8* ap_Gamma);
bool mac05_29TestIfEnoughtFreeTimeslot(u16 vp_First, u16 vp_Second, u8 vp_Needed);
u16 mac05_26ComputeStartingTime(u16 vp_StartingTime, u32 vp_PollTime);
void mac05_25ResetTbfInfo(u8 vp_Which);
void mac05_15ResetFreqParam();
void mac05_16SaveFreqParam(const t_mac_RefFreqStruct* ap_Rfl, const u8* ap_CellAllocNumbers,
                           const t_mac_MaStruct* ap_Ma);
// Decoded assignments saved into the TBF records: 35 when no usable frequency allocation
// results, else 1.
u8 mac05_09SaveUplinkTbfInfo(const t_mac_PacketUplinkAssignment* pp_PUA);
u8 mac05_19SaveDownTbfInfo(const t_mac_PacketDownlinkAssignment* pp_PDA);
u8 mac05_24SaveTimeslotReconfInfo(const t_mac_PacketTimeslotReconfigure* pp_PTR);
void mac05_13AddNewMaInMaArray(const t_mac_MobileAllocation* pp_Ma);
t_mac_MobileAllocation* mac05_12GetMobileAllocFromMaNumber(t_mac_MobileAllocation* pp_Dst, u8 vp_Number);
void mac05_01AddNewRefFreqList(t_mac_RefFreqStruct* ap_Lists, const t_mac_RefFreqStruct* pp_List);
void mac05_06AddNewGprsMa(t_mac_MaStruct* ap_Mas, const t_mac_MaStruct* pp_Ma);
u8 mac05_27ComputeNbOfTimeslot(u8 vp_Set);
u8 mac05_30TimeslotBitmapToTimeslotNumber(u8 vp_Set);
void mac05_60InvalidateMa(t_mac_MobileAllocation* pp_Ma);
void mac05_61DecodeCellChannelDesc(const u8* ap_CellChannelDesc);
// Decodes the undecoded GPRS mobile allocation against the cell's data (0 or 35); provided by the
// codec's decoders.
u8 mac05_62DecodeGprsMa(const t_mac_MaStruct* pp_Ma, t_mac_MobileAllocation* pp_Out);
// What the codec reads of the MAC (the cell, the carrying block, bands, RR's list decoder).
t_mac_CodecEnv mac05_63CodecEnv();
