// RLC downlink: the process's own records, data and the functions its files share.
#pragma once

#include "basictypes.h"
#include "l1s_pdch.h"
#include "l23rlcdw.h"
#include "rtkconf.h"
#include "rtkgener.h"

inline constexpr t_ProcessIdentity RLD_ID = Rtk_Identity(0, PROCESS_RLD);

// The table every state continues in.
extern const t_OperationDescriptor s_rld_Common[];

// ---- Error codes (module 0xD2) -------------------------------------------------------------------------------
inline constexpr u32 RLD_ERR_UNEXPECTED = 0xD2000000;    // | operation type low octet in the low word
inline constexpr u32 RLD_ERR_PDU_MAX = 0xD2010600;       // blocking: LLC asked for more than 1560 octets
inline constexpr u32 RLD_ERR_UNKNOWN_MSG = 0xD2011E00;   // | message type
inline constexpr u32 RLD_ERR_POLL_ADDRESS = 0xD2011F00;  // polling request: reserved address or TQI unfiltered
inline constexpr u32 RLD_ERR_LI_CHAIN = 0xD2012100;      // length indicators inconsistent with the block
inline constexpr u32 RLD_ERR_T3200_CV = 0xD2012300;      // no T3200: BS_CV_MAX 0
inline constexpr u32 RLD_ERR_T3200_DRX = 0xD2012301;     // no T3200: DRX period 0
inline constexpr u32 RLD_ERR_SHORT = 0xD2012400;         // | operation type low octet: body too short
inline constexpr u32 RLD_ERR_BAD_SEGMENT = 0xD2012500;   // a control segment of no usable length
inline constexpr u32 RLD_ERR_PCCO_ADDRESS = 0xD2040200;  // address alternatives '11'
inline constexpr u32 RLD_ERR_PDA_ADDRESS = 0xD2040300;
inline constexpr u32 RLD_ERR_PMO_ADDRESS = 0xD2040400;
inline constexpr u32 RLD_ERR_PPR_ADDRESS = 0xD2040700;
inline constexpr u32 RLD_ERR_PTR_ADDRESS = 0xD2040B00;
inline constexpr u32 RLD_ERR_PTBFR_ADDRESS = 0xD2040C00;
inline constexpr u32 RLD_ERR_PUAN_ADDRESS = 0xD2040D00;
inline constexpr u32 RLD_ERR_OVERRUN = 0xD2040E00;  // | message type: an address field past the message
inline constexpr u32 RLD_ERR_DATA_IN_IDLE = 0xD2060100;
inline constexpr u32 RLD_ERR_RESERVED_PAYLOAD = 0xD2060101;
inline constexpr u32 RLD_ERR_NO_PDU_BUFFER = 0xD2060E01;

// ---- Operation types of the timers ---------------------------------------------------------------------------
inline constexpr u16 RLD_T3190 = 0x0706, RLD_T3192 = 0x070E;
inline constexpr u8 RLD_NB_T3200 = 8;
extern const u16 a_rld_T3200OperationType[RLD_NB_T3200];
inline constexpr u32 RLD_T3190_TICKS = 542;

// ---- Constant tables -----------------------------------------------------------------------------------------
extern const u16 a_rld_T3192Table[8];
extern const u8 a_rld_TabCs[4];
extern const u8 a_rld_TabRrbp[4];

// ---- Configuration -------------------------------------------------------------------------------------------
typedef struct {
  u32 v_OldTlli, v_NewTlli, v_OldPtmsi, v_NewPtmsi, v_Tmsi;
  u8 a_Imsi[9];
  u8 v_BsCvMax, v_CtrlAck, v_DrxMode;
  u16 v_DrxPeriod;
} t_FilterFromRRM;
typedef struct {
  u16 v_RandomAccessInfo;
  u16 v_FrameNumber;  // reduced frame number (modulo 42432)
  u8 v_ReqRefValid;
} t_PacketReqRef;
typedef struct {
  u8 v_Paging;      // 0: pages for TBF establishment are examined
  u8 v_FilterType;  // 0 none, 1 packet request references, 2 TQI, 3 downlink TFI, 4 uplink TFI, 5 both TFIs
  u16 v_Tqi;
  t_PacketReqRef s_PacketReqRef1, s_PacketReqRef2, s_PacketReqRef3;
  u8 v_DwTfi, v_TimeslotAllocDw, v_UpTfi, v_TimeslotAllocUp;
} t_FilterFromMac;
extern t_FilterFromRRM s_rld_FilterFromRRM;
extern t_FilterFromMac s_rld_FilterFromMac;

// ---- Downlink TBF ---------------------------------------------------------------------------------------------
extern u8 v_rld_Mode;  // 0 acknowledged, 1 unacknowledged
extern u8 v_rld_RetryBit;
extern u16 v_rld_T3192Value;  // ms
extern u8 v_rld_OneDataBlockReceived, v_rld_SendEstablishRsp, v_rld_WaitReleaseCnf;
extern u32 v_rld_CurrentTlliForDwTBF, v_rld_TlliToSend;
extern u8 v_rld_DwTfi;

typedef struct {
  u16 v_TdmaFrame, v_Qb;  // 0xFFFF unset
} t_ExecTime;
inline constexpr u16 RLD_UNSET = 0xFFFF;

// ---- Data blocks (rld1data.cpp) -------------------------------------------------------------------------------
inline constexpr u8 RLD_SNS = 128, RLD_WS = 64, RLD_BLOCKS_PER_IND = 4;
// PDANs without a channel request followed while layer 1 holds them (its queue 7 holds 8).
inline constexpr u8 RLD_PDAN_WAITING = 4;
inline constexpr u8 RLD_DATA_OFFSET = 3;                // MAC header and the two RLC header octets
inline constexpr u8 RLD_MT_DUMMY_CONTROL_BLOCK = 0x25;  // 3GPP TS 44.060 11.2.0.1
typedef struct {
  u16 v_TdmaFrame, v_QB;
  u8 v_FullPccch, v_CS;
} t_rld_BlockInfo;
typedef struct {
  u8 v_PayloadType, v_RRBP, v_SP, v_USF, v_PR, v_TFI, v_FBI, v_BSN, v_E;
} t_rld_DataBlockHeader;
typedef struct {
  t_rld_BlockInfo s_BlockInfo;
  t_rld_DataBlockHeader s_BlockHeader;
  t_pdu_block* p_PduBlock;
  u8* p_Data;
  u8 v_BlockStatus;  // 0 discard, 1 deliver now, 2 stored
  u8 v_CS;
  u8 v_DataLgth;
} t_rld_DataBlock;
typedef struct {
  t_pdu_block* p_PduBlock;
  u8* p_Data;
  u8 v_FBI, v_E, v_DataLgth;
} t_rld_StoreDataBlock;
inline constexpr u8 RLD_BLOCK_DISCARD = 0, RLD_BLOCK_DELIVER = 1, RLD_BLOCK_STORED = 2;

extern u8 v_rld_Vr, v_rld_Vq;
extern u8 a_rld_Vn[RLD_SNS];
extern t_rld_StoreDataBlock* p_rld_DataBuffer[RLD_SNS];
extern t_rld_DataBlock a_rld_DataBlockTab[RLD_BLOCKS_PER_IND];
extern u8 v_rld_DataBlockNb;
extern u8 v_rld_FBIReceived;
extern u16 v_rld_PduLengthMax;
extern u8 v_rld_PduOffset;
extern t_ExecTime s_rld_ExecTimeRelease, s_rld_ExecTimeChannelDesc;
typedef struct {
  u8 v_RlcMode, v_RadioPrio, v_PeakThroughput, v_LLCPDUType;
  u16 v_NbOctetCount;
} t_ChannelRequest;
extern t_ChannelRequest s_rld_ChannelRequest;
extern u8 v_rld_ChannelDescriptionToBeSend;
extern u8 a_rld_SavedPacketDownlinkAckNack[23];
// PDANs without a channel request handed to layer 1 and not answered yet, oldest first.
extern t_ExecTime a_rld_PdanWaiting[RLD_PDAN_WAITING];
extern u8 v_rld_PdanWaitingNb;

// Treats one PDCH indication (transfer, idle or test mode).
void rld1_00PdchInd(const t_pack_rx_PDCH_ind* pp_Ind, u8 vp_InTransfer);
// Parses the data block header of a good block into the record.
void rld1_01ParseDataBlock(t_rld_DataBlock* sp_Rec, const t_pdu_down_entry* pp_Entry, u8 vp_TestMode);
// Window, storage and poll of one data block (status set in the record).
void rld1_02TreatDataBlock(t_rld_DataBlock* sp_Rec, u8 vp_TestMode);
// Hands the blocks of the indication to the PDU builder.
void rld1_05DeliverData();
// Resets the receive window, the store and the PDU under construction.
void rld1_06ResetTransferData();
// The exec time of a poll answer from a block's frame, RRBP and QB.
t_ExecTime rld1_07PollExecTime(u16 vp_Frame, u8 vp_Rrbp, u16 vp_Qb);
// Sends the PDAN (or the final PCA in unacknowledged mode) for a polled data block.
void rld1_08AnswerDataPoll(u16 vp_Frame, u8 vp_Rrbp, u16 vp_Qb);
// The saved final PDAN again with the channel request description (channel request after it).
void rld1_09ResendFinalPdanWithChannelRequest();
// A channel request come while a PDAN without one waits in layer 1: a PDAN with the request for
// that PDAN's frame (layer 1 sends the newer record for a frame); false when none waits.
bool rld1_12ReplaceWaitingPdan();
// Layer 1 has answered (sent or refused) the PDAN without channel request of this frame.
void rld1_13PdanAnswered(const t_exec_time& sp_Exec);
// Layer 1 has answered a block of this frame: true when it was a final PDAN (FAI 1) queued and not
// answered before, which it then forgets.
bool rld1_14FinalPdanAnswered(const t_exec_time& sp_Exec);
// The newest final PDAN still waiting for layer 1's answer, else unset.
t_ExecTime rld1_15NewestFinalPdan();
// A request record for layer 1's queues with its header filled (the rest zero).
void rld1_11InitReq(t_req* pp_Req, u16 vp_Op, u16 vp_Length, u8 vp_Queue, u8 vp_MsgId);
// Puts a prepared 23-octet PDCH block record into layer 1's queue.
void rld1_10FifoSend(u8 vp_Queue, u8 vp_Type, u8 vp_Priority, u8 vp_MsgId, t_ExecTime sp_Exec, const u8* pp_Block,
                     u8 vp_ByteOffset, u8 vp_BitOffset, u8 vp_Insert);

// ---- Control blocks (rld2ctrl.cpp) ----------------------------------------------------------------------------
typedef struct {
  u8 v_PayloadType, v_RRBP, v_SP, v_USF, v_RBSN, v_RTI, v_FS, v_AC, v_PR, v_TFI, v_D;
} t_rld_ControlBlockHeader;
typedef struct {
  t_rld_BlockInfo s_BlockInfo;
  t_rld_ControlBlockHeader s_BlockHeader;
  const u8* p_Data;
  u8 v_DataLgth;
  u8 v_MessageType;       // 255: a segment
  u8 v_ReceptionChannel;  // 1 PDCH, 2 PCCCH
} t_rld_ControlBlock;
extern t_rld_ControlBlock s_rld_ControlBlock;
inline constexpr u8 RLD_MSG_UNKNOWN = 255;
inline constexpr u8 RLD_CHANNEL_PDCH = 1, RLD_CHANNEL_PCCCH = 2;
inline constexpr u8 RLD_CTRL_MSG_MAX = 44;  // a message of two segments

extern u8 v_rld_TFIInMACHeader;  // 0 ours, 1 another handset's, 2 none
extern u8 v_rld_AckBlock, v_rld_AckQueue, v_rld_CtrlAck, v_rld_BurstType;
extern u32 v_rld_PollingExecTime;
extern t_ExecTime s_rld_ExecTimeFAI, s_rld_ExecTimePacketTbfRelease, s_rld_ExecTimePacketTbfRelease2,
    s_rld_ExecTimePacketCellChangeOrder;
inline constexpr u8 RLD_BURST_BLOCK = 0x80, RLD_BURST_ACCESS = 0x40;

// Clears the pending lists at the start of an indication.
void rld1_20StartIndication();
// Traces an indication's blocks (RLD_TRACE_PDCH_IND or RLD_TRACE_PCCCH_IND), and a change of a
// coding scheme (RLD_TRACE_CS_CHANGE, when vp_Previous differs from vp_Cs).
void rld1_30TraceIndication(u8 vp_Code, const t_pdu_down_entry* pp_Entries, u16 vp_Count);
void rld1_31TraceCsChange(u8 vp_Previous, u8 vp_Cs);
// Sends the pending control messages, then serves the pending uplink ack/nacks.
void rld1_21EndIndication();
// A control block (payload type 1 or 2) received on the PDCH (1) or the PCCCH (2).
void rld1_25ReceiveCtrlBlock(const t_pdu_down_entry* pp_Entry, u8 vp_Channel);
// Discards the saved segment of an expired T3200.
void rld1_36T3200Expiry(u16 vp_Op);
// Packet Control Acknowledgement: form 0 answers a data block, form 1 a control block.
void rld1_31AckControlOrDataBlock(u8 vp_Form, u16 vp_Frame, u8 vp_Rrbp, u16 vp_Qb, const u8* pp_Msg, u8 vp_MsgLength);
// Layer 1's confirmation (1) or rejection (0) of a block RLD queued.
void rld1_40TxAnswer(const t_MsgHeader* pp_Msg, u8 vp_Sent);
// The active state is the idle state (segment store of 8, else 2).
bool rld1_41InIdle();

// ---- Address filters (rld3filt.cpp) --------------------------------------------------------------------------
// Everything a filter needs of the block and what it leaves.
typedef struct {
  const u8* p_Msg;  // from the message-type octet
  u8 v_Length;      // octets
  u16 v_Frame, v_Qb;
  u8 v_FullPccch, v_Polled;
  t_MsgHeader* p_Main;     // the output message for the MAC, RR or the uplink
  t_MsgHeader* p_Persist;  // persistence-level indication
  t_MsgHeader* p_Paging;   // packet paging indication to GMM
  u8 v_PuanCopy;           // 1: hand the message to the uplink process
  u8 v_HoldKind;           // 1 TBF release held until the PCA, 2 cell change order held
} t_rld_FilterCtx;
inline constexpr u8 RLD_HOLD_NONE = 0, RLD_HOLD_TBF_RELEASE = 1, RLD_HOLD_PCCO = 2;
// The filter of the message type: 1 when the message is for the handset.
u8 rld3_00Filter(u8 vp_MessageType, t_rld_FilterCtx* sp_Ctx);
// A message for a process: header, then vp_Size octets zeroed.
t_MsgHeader* rld0_10NewMsg(u8 vp_Receiver, u16 vp_Op, u16 vp_Size);
void rld0_11SendEmpty(u8 vp_Receiver, u16 vp_Op);
void rld0_12SendRelease(u8 vp_Cause);
inline void* rld0_Body(t_MsgHeader* pp_Msg) { return pp_Msg + 1; }
void rld0_20Report(u32 vp_Code);
// Timers of the process.
void rld0_30StartTimer(u16 vp_Op, u32 vp_Ticks);
void rld0_31StopTimer(u16 vp_Op);
// The final acknowledgement reached the network (layer 1 confirmed the block at the release time).
void rld0_40FinalAckTransmitted();

// ---- Test mode (rld5test.cpp) -------------------------------------------------------------------------------
typedef struct {
  u8 v_NbDwTimeslot;
  u8 a_DwUpTranslation[8][8];  // uplink timeslots of each downlink timeslot, 255 after the last
} t_rld_TestModeParam;
typedef struct {
  u16 BlockCpt;
  u8 CodingScheme;
  u8 MacHeader;
  u8 RlcData[52];
  u8 DspByte;
  u8 a_FillOctets[3];
} t_rld_UplinkRlcDataBlock;
inline constexpr u8 RLD_NB_LOOP_RECORDS = 14;
extern t_rld_TestModeParam s_rld_TestModeParam;
extern t_rld_UplinkRlcDataBlock a_rld_UplinkRlcDataBlock[RLD_NB_LOOP_RECORDS];
extern u8 v_rld_LastDataBlockIndex, v_rld_DataBlockReceived;
// RAL_DW_TEST_MODE_IND: the loop-back map.
void rld5_00EnterTestMode(const void* pp_Body);
// MP_pack_rx_PDCH_ind in test mode; returns true when the test TBF ended.
bool rld5_01LoopBack(const t_pack_rx_PDCH_ind* pp_Ind);
void rld5_03ClearUplinkQueue();
