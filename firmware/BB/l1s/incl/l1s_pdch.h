// Packet-data queues between the GPRS MAC/RLC and the frame part L1S.
//
// The MAC (process 2), the RLC uplink (6) and the RLC downlink (7) do not mail
// their uplink blocks to layer 1: they call l1s19_0FifoSend in their own task,
// which copies the record into one of the rings below; the frame interrupt
// reads them. In the other direction L1S sends MP_pack_* messages from its
// identity 0x55 to the producer (confirmations, rejections) or to the RLC
// (received blocks, exhausted allocation, T3180).
//
// Every ring has one writer index owned by the producer and read indices owned
// by the frame interrupt. A producer copies its record first and then moves the
// write index with the interrupt level raised above the frame interrupt's, so
// the reader never sees a half-written record.
#pragma once

#include "basictypes.h"
#include "l1a_mp.h"

// ---- Producers and queue identifiers ---------------------------------------------------------
inline constexpr u8 L1_PROC_MAC = 2;
inline constexpr u8 L1_PROC_RLU = 6;  // RLC uplink
inline constexpr u8 L1_PROC_RLD = 7;  // RLC downlink

inline constexpr u8 L1_PQ_TBF_DATA = 6;          // uplink data and control blocks of the TBF
inline constexpr u8 L1_PQ_DL_ACK_NACK = 7;       // downlink ack/nack answers (polling)
inline constexpr u8 L1_PQ_CTRL_MSG = 8;          // uplink control messages
inline constexpr u8 L1_PQ_DL_CTRL_ACK = 9;       // control acks of downlink polls
inline constexpr u8 L1_PQ_UL_CTRL_ACK = 10;      // control acks of uplink polls
inline constexpr u8 L1_PQ_TLLI_UPDATE = 11;      // no storage: TLLI of the dummy block
inline constexpr u8 L1_PQ_ACK_NACK_FIFO_N = 12;  // rows of s_l1s_AckNackFifo (indexed by id)

inline constexpr u8 L1_TBF_DATA_ENTRIES = 14;
inline constexpr u8 L1_ACK_NACK_ENTRIES = 8;
inline constexpr u8 L1_CTRL_MSG_ENTRIES = 3;

inline constexpr u16 L1_PQ_CONSUMED = 0xFFFF;  // v_OperationType / tdma_frame of a consumed entry
inline constexpr u16 L1_PQ_BSN_CTRL = 0x8000;  // set on every record of the control-message queue
inline constexpr u8 L1_PQ_AHEAD_MAX = 32;      // frames a polling answer may be queued ahead

// Reject causes of MP_pack_tx_PDCH_rej.
inline constexpr u8 L1_PQ_REJ_FULL = 2;      // frame missed or too far ahead; the queue had no room
inline constexpr u8 L1_PQ_REJ_REPLACED = 5;  // a later answer for the same frame and timeslot

// ---- Queue records ---------------------------------------------------------------------------
struct alignas(2) t_pacch_nb {
  u8 priority;
  u8 type;
  u8 byte_offset;
  u8 bit_offset;
  u8 sign_var_insert;
  u8 i_level_insert;
  u16 fill1;
  u16 bsn;  // bit 15 set by layer 1 on control-message records
  u8 cs;    // coding scheme
  u8 data[23];
  u16 fill2;
};

struct t_pacch_ab {
  u8 priority;
  u8 type;  // 1
  u8 data[2];
};

struct t_pdtch {
  void* p_data;
};

// The whole uplink RLC data block a queue-6 record's pdtch.p_data names (the producer's buffer,
// kept until layer 1 confirms or rejects the block): its number, its coding scheme (0-3 for CS-1
// to CS-4) and its octets from the MAC header on, as many as the coding scheme carries (GSM 04.60
// 10.2.1: 23, 34, 40 or 54 with the spare bits of the last octet). The record itself holds only
// the first 23.
inline constexpr u8 L1_PDTCH_BLOCK_OCTETS = 54;
inline constexpr u8 a_l1_PdtchBlockOctets[4] = {23, 34, 40, 54};
struct t_pdtch_block {
  u16 bsn;
  u8 cs;
  u8 data[L1_PDTCH_BLOCK_OCTETS];
};

union t_pdu_up {
  t_pacch_nb pacch_nb;
  t_pacch_ab pacch_ab;
  t_pdtch pdtch;
};

// One queued item. v_Length (in s_MsgHeader.s_FsmHeader) is the number of
// bytes the producer filled and the copy takes.
struct t_pack_tx_PDCH_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;  // polling answers and single blocks: frame and timeslot offset
  t_pdu_up pdu_up;
};

struct t_pack_clr_PDCH_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
};

struct t_pack_update_TLLI_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u32 TLLI;
};

// The record a producer hands to l1s19_0FifoSend.
union t_req {
  t_l1s_Header s_MsgHeader;
  t_pack_tx_PDCH_req tx;
  t_pack_clr_PDCH_req clr;
  t_pack_update_TLLI_req tlli;
};

struct t_tbf_data_fifo {
  t_pack_tx_PDCH_req fifo[L1_TBF_DATA_ENTRIES];
  u8 write_idx;
  u8 read_idx_start;  // oldest entry not yet handled
  u8 read_idx;        // next entry to hand to the transfer sequencer
  u8 read_idx_end;    // scan position for clear requests
};

struct t_ack_nack_fifo {
  t_pack_tx_PDCH_req fifo[L1_ACK_NACK_ENTRIES];
  u8 read_idx;
  u8 write_idx;
  u16 read_fn_mod42432;
};

struct t_ctrl_msg_fifo {
  t_pack_tx_PDCH_req fifo[L1_CTRL_MSG_ENTRIES];
  u8 write_idx;
  u8 read_idx;
};

extern t_tbf_data_fifo s_l1s_TBF_DataQueue;
extern t_ack_nack_fifo s_l1s_DownlinkAckNackQueue;
extern t_ctrl_msg_fifo s_l1s_ControlMessageQueue;
extern t_ack_nack_fifo s_l1s_DownlinkControlAckQueue;
extern t_ack_nack_fifo s_l1s_UplinkControlAckQueue;
extern t_ack_nack_fifo* s_l1s_AckNackFifo[L1_PQ_ACK_NACK_FIFO_N];

// The uplink dummy control block: three bytes of DSP block header, then the
// 23-byte PACKET UPLINK DUMMY CONTROL BLOCK carrying the TLLI (bytes 4 to 8).
inline constexpr u8 L1_DUMMY_CTRL_BLOCK_SIZE = 26;
extern u8 a_l1s_DummyControlBlock[L1_DUMMY_CTRL_BLOCK_SIZE];

// Blocks sent in the current transfer (confirmed on queue 6).
inline constexpr u8 L1_PDU_TX_MAX = 6;
struct t_pdu_transmitted {
  u16 length;
  u16 bsn[L1_PDU_TX_MAX];
};
extern t_pdu_transmitted s_l1s_PduTransmitted;

// Pending polling confirmation kept by the transfer sequencer.
struct t_tx_pdch_cnf {
  t_exec_time exec_time;
  u16 queue_id;
  u16 receiver;
  u16 bsn;
  u8 sending;
  u8 message_id;
};

// ---- Messages from L1S to the MAC/RLC --------------------------------------------------------
struct t_pack_tx_PDCH_cnf {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;  // polling answers only
  t_pdu_transmitted pdu_transmitted;
};

struct t_pack_tx_PDCH_rej {
  t_l1s_Header s_MsgHeader;  // v_queue_id, v_message_id of the record
  t_exec_time exec_time;
  u16 pdu_rejected;  // 0 for a record with a non-zero type, else its bsn without bit 15
  u8 cause;
};

typedef t_default t_pack_clr_PDCH_cnf;
typedef t_default t_pack_update_TLLI_cnf;
typedef t_default t_pack_exhaust_alloc_ind;
typedef t_default t_pack_T3180_expiry_ind;

// A received downlink block (fixed pool 20; the RLC downlink releases it).
inline constexpr u8 L1_PDU_BLOCK_DATA = 54;
inline constexpr u8 L1_PDU_BLOCK_POOL = 20;
struct t_pdu_block {
  u8 cs;
  u8 data[L1_PDU_BLOCK_DATA];
};

struct t_pdu_down_ind {
  u8 tfi_bfi;
  u8 full_pccch;
  t_pdu_block* pdu_block;
};

struct t_pdu_down_entry {
  t_exec_time exec_time;
  t_pdu_down_ind pdu_down;
};

struct t_pdu_received {
  u16 length;  // number of blocks
  t_pdu_down_entry pdu_down_array[4];
};

struct t_pack_rx_PDCH_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_pdu_received pdu_received;
};

struct t_pack_rx_PCCCH_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_pdu_down_ind pdu_down;
};

// ---- Producer side (MAC and RLC tasks) ---------------------------------------------------------
// Copies the record into its queue (by v_queue_id). A queue without room
// refuses the record with MP_pack_tx_PDCH_rej cause 2 to its producer.
void l1s19_0FifoSend(t_req* pp_Req);
// MAC: drops every queued control message.
void l1s19_12ClearCtrlMsgQueue();

// ---- Consumer side (frame interrupt) ------------------------------------------------------------
void l1s19_3InitFifos();
void l1s19_10InitAckNackQueues();
// The next record of a queue (6 to 10) for the current frame, or null.
t_pack_tx_PDCH_req* l1s69_1CheckRlcQueues(u8 vp_Queue);
// The record at read_idx of the TBF data queue without advancing, or null.
t_pack_tx_PDCH_req* l1s69_14GetTbfDataQueue();
void l1s69_18CheckClearPdchMsg();
void l1s19_2QueueHandled(u8 vp_Queue);
void l1s19_9PurgeTBFDataQueue();

// Senders (identity 0x55).
void l1s19_5SendMpPackTxPDCHCnf(u8 vp_Queue, u8 vp_Receiver, u16 vp_Bsn);
void l1s19_15PollingMpPackTxPDCHCnf(const t_tx_pdch_cnf* pp_Cnf);
void l1s19_8SendMpPackTxPDCHRej(const t_pack_tx_PDCH_req* pp_Req, u8 vp_Cause);
void l1s19_6SendRlcCnfMsg(u8 vp_Receiver, t_OperationType vp_Code);
void l1s19_11SendMpPackExhaustAllocInd();
void l1s19_13SendT3180ExpiryInd();
// Downlink indications: the PCCCH block and the single block take the 24
// decoded bytes given (the current job result).
void l1s19_7SendMpPackRxPCCCHInd(u8 vp_Bfi, const u8* pp_Data24);
void l1s19_16DLSingleMpPackRxPDCHInd(u8 vp_Bfi, u16 vp_Fn0, u16 vp_Qb, const u8* pp_Data24);

// Defence codes.
inline constexpr u32 L1S_ERR_FIFO_TLLI_OP = 0x13130000;
inline constexpr u32 L1S_ERR_FIFO_QUEUE_ID = 0x13130001;
inline constexpr u32 L1S_ERR_FIFO_TEST_SLOT = 0x13131300;
inline constexpr u32 L1S_ERR_CHECK_RLC_QUEUE = 0x13450101;
inline constexpr u32 L1S_ERR_FIFO_FULL = 0x13130002;  // non-blocking: a record refused for want of room
