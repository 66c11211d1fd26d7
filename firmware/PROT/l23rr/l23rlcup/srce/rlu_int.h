// The RLC uplink's own data and functions, shared by its sources: the TBF record, the LLC frame
// queues, the block buffer with its window state, the resource record and the test mode.
#pragma once

#include "basictypes.h"
#include "l1s_pdch.h"
#include "l23mac.h"
#include "l23rlcup.h"
#include "rtkgener.h"

inline constexpr t_ProcessIdentity RLU_ID = Rtk_Identity(0, 6);
inline constexpr u8 RLU_NO_PRIORITY = 5;  // no queue / no radio priority
inline constexpr u8 RLU_NB_QUEUES = 5;
inline constexpr u8 RLU_NB_BLOCKS = 80;  // block records, by absolute BSN modulo 80
inline constexpr u8 RLU_WINDOW = 64;     // GPRS window size (3GPP TS 44.060 9.1.9)
inline constexpr u8 RLU_SNS = 128;       // sequence number space
inline constexpr u8 RLU_NB_SEGM = 32;    // segmentation records: blocks built and not confirmed
inline constexpr u8 RLU_RING = 16;       // BSNs handed to layer 1 last
// Layer 1's data queue holds 14 records, one of them kept free, one kept for a clear request.
inline constexpr u8 RLU_L1S_ROOM_MAX = L1_TBF_DATA_ENTRIES - 2;
inline constexpr u16 RLU_UNBOUNDED = 0x7FFF;
inline constexpr u16 RLU_FN_MOD = 42432;
inline constexpr u8 RLU_PUAN_OCTETS = 22;  // a PACKET UPLINK ACK/NACK from its MESSAGE_TYPE octet

// Reports (0xD1: the RLC uplink; then file, function and case).
inline constexpr u32 RLU_ERR_UNEXPECTED = 0xD1800000;  // | state << 16 | operation type
inline constexpr u32 RLU_ERR_ALLOWED_ZERO_CONT = 0xD1020201;
inline constexpr u32 RLU_ERR_ALLOWED_ZERO = 0xD1020202;
inline constexpr u32 RLU_ERR_COUNTDOWN_NEEDED1 = 0xD10C0201;
inline constexpr u32 RLU_ERR_COUNTDOWN_NEEDED2 = 0xD10C0301;
inline constexpr u32 RLU_ERR_NEEDED_NEGATIVE = 0xD1120301;
inline constexpr u32 RLU_ERR_CV_N = 0xD1120401;
inline constexpr u32 RLU_ERR_CV_P = 0xD1120402;
inline constexpr u32 RLU_ERR_CV_T = 0xD1120403;
inline constexpr u32 RLU_ERR_BUILD_NEEDED = 0xD1121501;
inline constexpr u32 RLU_ERR_BUILD_LI = 0xD1121502;
inline constexpr u32 RLU_ERR_HEADER_NEEDED = 0xD1121701;
inline constexpr u32 RLU_ERR_STORE_NEEDED1 = 0xD1140401;
inline constexpr u32 RLU_ERR_STORE_NEEDED2 = 0xD1140501;
inline constexpr u32 RLU_ERR_ALLOWED_NEGATIVE = 0xD1150401;
inline constexpr u32 RLU_ERR_COUNTDOWN_NEGATIVE = 0xD1152201;
inline constexpr u32 RLU_ERR_SEGM_INDEX = 0xD1152301;      // more blocks built than records (internal)
inline constexpr u32 RLU_ERR_BAD_FRAME = 0xD1210001;       // a frame request without a usable frame
inline constexpr u32 RLU_ERR_PUAN_MALFORMED = 0xD1260101;  // a PUAN that does not decode
inline constexpr u32 RLU_ERR_RA_UPDATE = 0xD1000628;       // GRR_RA_UPDATE_PROC_REQ: never served

// ---- TBF -------------------------------------------------------------------------------------
typedef struct {
  u8 v_BsCvMax, v_PanDec, v_PanInc, v_PanMax;
  u8 v_PanOff;  // one of the PAN values was 0: all taken as 0 (N3102 restarts at 0)
  u32 v_Tlli;
  u16 v_VsAbsoluteBsn;
  u8 v_Tfi, v_RetryBit;
  u8 v_CountdownValue;
  u8 v_TbfMode;  // 0 acknowledged, 1 unacknowledged
  u8 v_Sapi, v_RadioPriority, v_PeakThPut, v_EstabCause, v_LlPduType;
  u8 v_DataCs, v_TlliCs;
  u8 v_NbEstabAttempt, v_NbEstabAttemptT3168;
  u8 v_TlliContention, v_WindowStall, v_LastBlockSent, v_ResentLastBlockUnackMode, v_CellChange,
      v_TlliContentionResolved, v_FinalAckReceived, v_CsChange;
  u8 v_L1sBufferSize;
  u8 v_LastBlockBuilt, v_BsnOfLastBlock, v_RalUpTbfReleaseIndReceived;
  u8 v_NbLastBlockRepeats;  // repetitions of the last block in unacknowledged mode
} t_rlu_TbfMngt;

typedef struct {
  u16 v_StartingTime;
  u8 v_TimeslotAlloc;  // number of allocated uplink timeslots
  u8 v_UpEstabType;
  u16 v_NbBlockAllowed;
  s16 v_NbOctetAllowed, v_NbOctetNeeded, v_NbOctetRequested;
  u8 v_PriorityToRequest, v_PeakthputToRequest, v_TypeToRequest, v_BsnOfLastSendBlock;
  u8 v_ResourcesToRequest, v_ResourcesRequested, v_RequestOfResourcesAllowed, v_DynamicAlloc, v_OpenEnded;
  u16 v_NbBlockGranted;
} t_rlu_ResourceMngt;

extern t_rlu_TbfMngt s_rlu_TbfMngt;
extern t_rlu_ResourceMngt s_rlu_ResourceMngt;
extern s8 v_rlu_N3102;
extern u8 v_rlu_N3104;
extern u8 Flag_TransferInProgress, Flag_Send_RalUpTBFReleaseRsp, Flag_ClearL1sAlreadySent;
extern t_RtkState v_rlu_AckNackNextState, v_rlu_ClearL1sPreviousState;
extern const u8 a_rlu_PanMaxConversion[8];
extern const u8 a_rlu_RadioPriorityConversion[5];

// ---- LLC frame queues --------------------------------------------------------------------------
typedef struct {
  u16 v_DataSize[RLU_NB_QUEUES];
  u8 v_NbLlcFrame[RLU_NB_QUEUES];
  u8 v_MaxPriority;
  t_RtkQueue a_Queue[RLU_NB_QUEUES];  // frames linked through their pool blocks
} t_rlu_LlcFrameBuffer;
typedef struct {
  u8* p_LlcFramePtr;
  u8 v_Mode;
  u8 v_Priority;
  u16 v_DataIndex;
} t_rlu_LlcCurrentFrame;
typedef struct {
  u8* p_LlcFramePtr;
  u16 v_Index;
  s16 v_NbOctetNeeded;
} t_rlu_LlcSegmInfoBuffer;

extern t_rlu_LlcFrameBuffer s_rlu_AckLlcBuffer, s_rlu_UnackLlcBuffer;
extern t_RtkQueue s_rlu_SentLlcBuffer, s_rlu_LlcPointerToReleaseBuffer;
extern t_rlu_LlcCurrentFrame s_rlu_LlcCurrentFrame;
extern t_rlu_LlcSegmInfoBuffer a_rlu_LlcSegmInfoBuffer[RLU_NB_SEGM];

// The fields of a frame's header.
u16 rlu_FrameSize(const u8* pp_Frame);
u8 rlu_FramePeak(const u8* pp_Frame);
u8 rlu_FramePriority(const u8* pp_Frame);
u8 rlu_FrameSapi(const u8* pp_Frame);
u8 rlu_FrameEstabCause(const u8* pp_Frame);
u8 rlu_FrameLlPduType(const u8* pp_Frame);
void rlu_SetFrameFields(u8* pp_Frame, u8 vp_EstabCause, u8 vp_LlPduType, u8 vp_Sapi, u8 vp_Peak, u8 vp_Priority);

void rlu21_10InitLlcQueue();
void rlu21_00StoreLlcFrame(u8 vp_Mode, u8* pp_Frame, u8 vp_Cause);
u8* rlu18_17NextLlcFrame(u8* pp_Mode, u8* pp_Queue);
void rlu18_15GoToNextLlcFrame();
s16 rlu18_03NbOctetNeeded();
s16 rlu21_04NbOctetAllowed();
s16 rlu21_34UpdateNbOctetNeededDuringCountdown();
void rlu21_12SentLlcFrame();
void rlu21_18AcknowledgeLlcFrames(u8 vp_LastIndex, u8 vp_NbNew);
void rlu21_35ReleaseLlcPointer(u8 vp_LastAckIndex);
void rlu21_02ResetLlcFrameBuffer();
void rlu21_32L1sBufferEmpty();
void rlu21_13ClearSentLlcBuffer();
void rlu21_01FlushLlcFrameBuffer(u8 vp_Which);
void rlu21_37ClearLlcFrameSameQoS(u8 vp_Priority, u8 vp_Peak);
void rlu21_ReleaseFrame(u8* pp_Frame);
bool rlu21_AnswerSent(u8* pp_Frame);
void rlu21_AnswerFlushed(u8* pp_Frame);

// ---- Blocks ------------------------------------------------------------------------------------
typedef struct {
  u8 v_VsIndex, v_VaIndex, v_VsSendIndex, v_VsBuildIndex;
} t_rlu_BlockBuffer;
typedef struct {
  u16 v_DspDebugCounter;
  u8 v_VsBsn, v_VaBsn, v_PendingAckBsn;
} t_rlu_BlockBufferMngt;

extern t_rlu_UplinkRlcDataBlock a_UplinkRlcDataBlock[RLU_NB_BLOCKS];
extern t_rlu_BlockBuffer s_rlu_BlockBuffer;
extern t_rlu_BlockBufferMngt s_rlu_BlockBufferMngt;
extern u8 a_rlu_Vb[RLU_SNS];
extern u16 a_rlu_SendBlockBuffer[RLU_SNS];
extern u8 v_rlu_NbBlocksInL1s;
extern u8 a_rlu_BsnInL1SBuffer[RLU_RING];
extern u8 v_rlu_BsnInL1sBufferIndex;
extern const u8 a_rlu_CodingSchemeBytes[4];

u8 rlu_Mod80(s32 vp_Value);
u8 rlu_Mod128(s32 vp_Value);
u8 rlu_IndexOfBsn(u8 vp_Bsn);
u8 rlu18_22NbBytesCodingScheme(u8 vp_Cs);
u8 rlu18_DataOctetsPerBlock(u8 vp_ContentionResolved);
u8 rlu18_04ComputeCVvalue(u8 vp_P, s32 vp_N);
u8 rlu18_CurrentCv();
void rlu18_21BuildRLCDataBlock(u8 vp_ContentionResolved, u8 vp_Index);
void rlu18_10SendUplinkRlcDataBlock(u8 vp_Index);
void rlu18_20PrepareAndSendRlcDataBlocks(u8 vp_ContentionResolved);
void rlu18_RepeatLastBlockUnackMode();
void rlu21_30ConfirmedRlcDataBlock(u16 vp_Frame, u16 vp_Count, const u16* pp_Bsn);
void rlu18_ResetBlockBuffer();
void rlu18_ClearL1s();
// A request for layer 1's queues from the RLC uplink: header filled, the rest zero.
void rlu18_L1Request(t_req& pp_Req, u16 vp_Op, u16 vp_Length, u8 vp_Queue);

// ---- Resources and acknowledgements -------------------------------------------------------------
void rlu24_00ReinitResourceMngtStruct();
void rlu24_AllowanceAtAssignment();
void rlu24_01UpdateCurrentResources(u8 vp_NbNewBlocks);
void rlu24_03SaveReceivedResources(const t_mac_RalUpTbfModifyCnfInd* pp_Res);
void rlu24_10ResourceActionOnTransfer(u8 vp_Bsn);
void rlu24_SendModifyReq(u8 vp_Priority, u8 vp_Peak, u16 vp_Octets, u8 vp_Type);
bool rlu21_31AcknowledgedRlcDataBlock(u16 vp_Frame, u8 vp_Ssn, const u8* pp_Bitmap);
u8 rlu_PanMaxValue();
void rlu_N3102Increase();
bool rlu_QosBetter(u8 vp_Prio1, u8 vp_Peak1, u8 vp_Prio2, u8 vp_Peak2);

// ---- Process helpers ------------------------------------------------------------------------------
void rlu_Report(u32 vp_Code);
void rlu_Blocking(u32 vp_Code);
void* rlu_NewBody(u16 vp_Size);
void rlu_Send(u8 vp_Process, u16 vp_Op, void* pp_Body);
void rlu_SendEmpty(u8 vp_Process, u16 vp_Op);
void rlu_PostWakeUp(u8 vp_Cause);
void rlu_StartTimer(u16 vp_Type);
void rlu_StopTimer(u16 vp_Type);
bool rlu_TimerRunning(u16 vp_Type);
void rlu_StopAllTimers();
void rlu22_00ReinitTbfMngtStruct();
void rlu_SendRelease(u8 vp_Cause);
void rlu19_00AbortTbf();

// States.
extern const t_OperationDescriptor s_rlu_WaitEstablishment[];
extern const t_OperationDescriptor s_rlu_TbfForbidden[];
extern const t_OperationDescriptor s_rlu_ContentionResolution[];
extern const t_OperationDescriptor s_rlu_UplinkTransfer[];
extern const t_OperationDescriptor s_rlu_ClearL1sBuffer[];
extern const t_OperationDescriptor s_rlu_CountdownProcedure[];
t_RtkState rlu_CurrentState();

// ---- Test mode A --------------------------------------------------------------------------------
typedef struct {
  u16 v_NbPduToTransmit;  // 0 without end
  u16 v_NbPduStored;
  u8 v_TestModeARunning;
} t_rlu_TestMode;
inline constexpr u8 RLU_TEST_PDU_SIZE = 150;
extern t_rlu_TestMode s_rlu_TestMode;
extern u8 a_rlu_TestModePdu[RLU_TEST_PDU_SIZE];
void rlu01_00MakeTestPattern();
void rlu01_TestPduSent();
void rlu01_EndTestMode();
