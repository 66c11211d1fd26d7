// Packet-data queues between the GPRS MAC/RLC and the frame part: the
// producer entry called in the MAC and RLC tasks, the readers used by the
// transfer, polling and access sequencers in the frame interrupt, and the
// senders of the packet confirmations, rejections and indications.
#include <cstring>
#include "basictypes.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1s_pdch.h"
#include "l1t.h"

#include "din3def.h"
#include "dpw0sleep.h"
#include "hw.h"
#include "rtkgener.h"
#include "tra.h"

t_tbf_data_fifo s_l1s_TBF_DataQueue;
t_ack_nack_fifo s_l1s_DownlinkAckNackQueue;
t_ctrl_msg_fifo s_l1s_ControlMessageQueue;
t_ack_nack_fifo s_l1s_DownlinkControlAckQueue;
t_ack_nack_fifo s_l1s_UplinkControlAckQueue;
// Set from the start (and again by l1s19_3InitFifos): a producer never finds a null entry.
t_ack_nack_fifo* s_l1s_AckNackFifo[L1_PQ_ACK_NACK_FIFO_N] = {nullptr,
                                                             nullptr,
                                                             nullptr,
                                                             nullptr,
                                                             nullptr,
                                                             nullptr,
                                                             nullptr,
                                                             &s_l1s_DownlinkAckNackQueue,
                                                             nullptr,
                                                             &s_l1s_DownlinkControlAckQueue,
                                                             &s_l1s_UplinkControlAckQueue,
                                                             nullptr};
t_pdu_transmitted s_l1s_PduTransmitted;
// PACKET UPLINK DUMMY CONTROL BLOCK (3GPP TS 44.060 11.2.8b) behind the three
// bytes of the DSP's block header: MAC header of a control block (byte 3),
// message type 3 and the TLLI from byte 4, then spare padding 0x2B.
u8 a_l1s_DummyControlBlock[L1_DUMMY_CTRL_BLOCK_SIZE] = {0x00, 0x00, 0x00, 0x40, 0x0C, 0x00, 0x00, 0x00, 0x03,
                                                        0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
                                                        0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B};

namespace {
constexpr u32 INTC_LEVEL = 0xFFFF8117;
constexpr u32 INTC_FRAME_LEVEL = 0xFFFF8112;
constexpr u16 TRACE_FIFO_PLAYBACK = 0x0100;  // bit 8 of v_l1t_SetupTrace: the records as queued
constexpr u16 TRACE_MSG_PLAYBACK = 0x0010;   // bit 4: the messages sent to the MAC/RLC
constexpr u8 PLAYBACK_MSG = 0;
constexpr u8 PCCCH_DATA_BYTES = 24;
constexpr u16 NO_SLEEP_ASKED = 0xFFFF;

void l1s19_SetLevel(u8 vp_Level) {
  t_RtkStatusWord v_Status = mc_rtk_save_disable_all_int();
  hw_write8(INTC_LEVEL, vp_Level);
  mc_rtk_restore_all_int(v_Status);
}

// Raises the interrupt level above the frame interrupt's; returns the level to restore.
u8 l1s19_Protect() {
  u8 v_Saved = hw_read8(INTC_LEVEL);
  u8 v_Frame = static_cast<u8>((hw_read16(INTC_FRAME_LEVEL) >> 8) & 7);
  if (v_Saved <= v_Frame) l1s19_SetLevel(static_cast<u8>(v_Frame + 1));
  return v_Saved;
}
void l1s19_Unprotect(u8 vp_Saved) { l1s19_SetLevel(vp_Saved); }

u8 l1s19_Next(u8 vp_Idx, u8 vp_Size) { return vp_Idx + 1 >= vp_Size ? 0 : static_cast<u8>(vp_Idx + 1); }

void l1s19_Post(void* pp_Msg, u8 vp_Receiver) {
  auto* h = static_cast<t_MsgHeader*>(pp_Msg);
  h->s_Receiver = Rtk_Identity(0, vp_Receiver);
  if (v_l1t_SetupTrace & TRACE_MSG_PLAYBACK) l1t0_0PlayBack(PLAYBACK_MSG, h->v_Length, h);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1S_PROCESS), h->s_Receiver, h->v_OperationType, h);
}

// The process a record's confirmations go back to.
u8 l1s19_Producer(const t_l1s_Header& h) { return static_cast<u8>(h.s_FsmHeader.s_Transmitter & 0xFF); }

// Copies the record (at most its own size) into a queue slot.
void l1s19_Copy(t_pack_tx_PDCH_req* pp_Slot, const t_req* pp_Req) {
  std::size_t n = pp_Req->s_MsgHeader.s_FsmHeader.v_Length;
  if (n > sizeof(t_pack_tx_PDCH_req)) n = sizeof(t_pack_tx_PDCH_req);
  std::memset(pp_Slot, 0, sizeof *pp_Slot);
  std::memcpy(pp_Slot, pp_Req, n);
}

void l1s19_Refuse(const t_req* pp_Req) {
  // A producer ahead of the frame interrupt by a whole queue: the record is
  // refused, never written over an unread one.
  l1s_Defense(DIN_NON_BLOCKING_ERROR, L1S_ERR_FIFO_FULL);
  l1s19_8SendMpPackTxPDCHRej(&pp_Req->tx, L1_PQ_REJ_FULL);
}

// Puts the record in the queue's write slot (with the BSN mark given) and
// publishes it by moving the write index under protection; a queue whose next
// slot is the reader's refuses it. False when refused.
template <class F>
bool l1s19_Push(F& f, u8 vp_Entries, u8 vp_ReadIdx, const t_req* pp_Req, u16 vp_BsnMark = 0) {
  const u8 w = l1s19_Next(f.write_idx, vp_Entries);
  if (w == vp_ReadIdx) {
    l1s19_Refuse(pp_Req);
    return false;
  }
  l1s19_Copy(&f.fifo[f.write_idx], pp_Req);
  f.fifo[f.write_idx].pdu_up.pacch_nb.bsn |= vp_BsnMark;
  u8 v_Saved = l1s19_Protect();
  f.write_idx = w;
  l1s19_Unprotect(v_Saved);
  return true;
}

// Frames from F to the record's frame (a frame behind F counts as far ahead).
u16 l1s19_Ahead(u16 vp_Frame, u16 vp_F) { return static_cast<u16>((vp_Frame + L1_FN_MOD - vp_F) % L1_FN_MOD); }
}  // namespace

// ---- Producer side ----------------------------------------------------------------------------

void l1s19_0FifoSend(t_req* pp_Req) {
  if (pp_Req == nullptr) return;
  if (v_l1t_SetupTrace & TRACE_FIFO_PLAYBACK)
    l1t0_0PlayBack(PLAYBACK_MSG, pp_Req->s_MsgHeader.s_FsmHeader.v_Length, pp_Req);
  const u8 q = pp_Req->s_MsgHeader.v_queue_id;
  switch (q) {
    case L1_PQ_TBF_DATA: {
      t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
      if (!l1s19_Push(f, L1_TBF_DATA_ENTRIES, f.read_idx_start, pp_Req)) return;
      break;
    }
    case L1_PQ_DL_ACK_NACK:
    case L1_PQ_DL_CTRL_ACK:
    case L1_PQ_UL_CTRL_ACK: {
      t_ack_nack_fifo& f = *s_l1s_AckNackFifo[q];
      if (!l1s19_Push(f, L1_ACK_NACK_ENTRIES, f.read_idx, pp_Req)) return;
      break;
    }
    case L1_PQ_CTRL_MSG: {
      t_ctrl_msg_fifo& f = s_l1s_ControlMessageQueue;
      if (!l1s19_Push(f, L1_CTRL_MSG_ENTRIES, f.read_idx, pp_Req, L1_PQ_BSN_CTRL)) return;
      break;
    }
    case L1_PQ_TLLI_UPDATE: {
      if (pp_Req->s_MsgHeader.s_FsmHeader.v_OperationType != MP_pack_update_TLLI_req) {
        l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_FIFO_TLLI_OP);
        return;
      }
      const u32 tlli = pp_Req->tlli.TLLI;
      u8 v_Saved = l1s19_Protect();
      s_l1s_Lo.tran.tlli = tlli;
      // TLLI field of the dummy block, 32 bits from bit 2 of byte 4 (44.060 11.2.8b).
      const u32 w = (tlli >> 6) | 0x0C000000u;
      a_l1s_DummyControlBlock[4] = static_cast<u8>(w >> 24);
      a_l1s_DummyControlBlock[5] = static_cast<u8>(w >> 16);
      a_l1s_DummyControlBlock[6] = static_cast<u8>(w >> 8);
      a_l1s_DummyControlBlock[7] = static_cast<u8>(w);
      a_l1s_DummyControlBlock[8] = static_cast<u8>(((tlli & 0xFF) << 2) | 3);
      l1s19_Unprotect(v_Saved);
      tra0_6TraceSysP2(&pp_Req->s_MsgHeader.s_FsmHeader);
      l1s19_6SendRlcCnfMsg(l1s19_Producer(pp_Req->s_MsgHeader), MP_pack_update_TLLI_cnf);
      return;
    }
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_FIFO_QUEUE_ID);
      return;
  }
  tra0_6TraceSysP2(&pp_Req->s_MsgHeader.s_FsmHeader);
  // The frame part must run in the next frame to see the record.
  if (v_dpw_AskedSleepTime < NO_SLEEP_ASKED) dpw0_1SetSleepTime(0);
}

void l1s19_12ClearCtrlMsgQueue() {
  u8 v_Saved = l1s19_Protect();
  s_l1s_ControlMessageQueue.write_idx = 0;
  s_l1s_ControlMessageQueue.read_idx = 0;
  l1s19_Unprotect(v_Saved);
}

// ---- Consumer side ----------------------------------------------------------------------------

void l1s19_3InitFifos() {
  s_l1s_TBF_DataQueue.write_idx = 0;
  s_l1s_TBF_DataQueue.read_idx_start = 0;
  s_l1s_TBF_DataQueue.read_idx = 0;
  s_l1s_TBF_DataQueue.read_idx_end = 0;
  s_l1s_ControlMessageQueue.write_idx = 0;
  s_l1s_ControlMessageQueue.read_idx = 0;
  for (t_ack_nack_fifo* f :
       {&s_l1s_DownlinkAckNackQueue, &s_l1s_DownlinkControlAckQueue, &s_l1s_UplinkControlAckQueue}) {
    f->read_idx = 0;
    f->write_idx = 0;
  }
  for (t_ack_nack_fifo*& p : s_l1s_AckNackFifo) p = nullptr;
  s_l1s_AckNackFifo[L1_PQ_DL_ACK_NACK] = &s_l1s_DownlinkAckNackQueue;
  s_l1s_AckNackFifo[L1_PQ_DL_CTRL_ACK] = &s_l1s_DownlinkControlAckQueue;
  s_l1s_AckNackFifo[L1_PQ_UL_CTRL_ACK] = &s_l1s_UplinkControlAckQueue;
  s_l1s_PduTransmitted.length = 0;
}

void l1s19_10InitAckNackQueues() {}

void l1s69_18CheckClearPdchMsg() {
  t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
  while (f.read_idx_end != f.write_idx) {
    const t_pack_tx_PDCH_req& e = f.fifo[f.read_idx_end];
    f.read_idx_end = l1s19_Next(f.read_idx_end, L1_TBF_DATA_ENTRIES);
    if (e.s_MsgHeader.s_FsmHeader.v_OperationType == MP_pack_clr_PDCH_req) {
      l1s19_5SendMpPackTxPDCHCnf(L1_PQ_TBF_DATA, L1_PROC_RLU, 0);
      s_l1s_PduTransmitted.length = 0;
      l1s19_6SendRlcCnfMsg(l1s19_Producer(e.s_MsgHeader), MP_pack_clr_PDCH_cnf);
      // Every block queued before the clear is dropped.
      f.read_idx_start = f.read_idx_end;
      f.read_idx = f.read_idx_end;
    }
  }
}

t_pack_tx_PDCH_req* l1s69_14GetTbfDataQueue() {
  l1s69_18CheckClearPdchMsg();
  t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
  return f.read_idx == f.write_idx ? nullptr : &f.fifo[f.read_idx];
}

namespace {
t_pack_tx_PDCH_req* l1s19_ReadTbf() {
  l1s69_18CheckClearPdchMsg();
  t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
  if (f.read_idx == f.write_idx) return nullptr;
  t_pack_tx_PDCH_req* r = &f.fifo[f.read_idx];
  f.read_idx = l1s19_Next(f.read_idx, L1_TBF_DATA_ENTRIES);
  return r;
}

// Downlink ack/nack answers (queue 7): the newest answer for this frame and
// the first timeslot found; older answers for the same frame and timeslot are
// rejected (5), answers too far ahead or missed are rejected (2).
t_pack_tx_PDCH_req* l1s19_ReadDlAckNack(t_ack_nack_fifo& f) {
  const u16 F = s_l1s_Gl.fn_mod42432;
  bool contiguous = true;
  t_pack_tx_PDCH_req* candidate = nullptr;
  u8 i = f.read_idx;
  while (i != f.write_idx) {
    t_pack_tx_PDCH_req& e = f.fifo[i];
    i = l1s19_Next(i, L1_ACK_NACK_ENTRIES);
    bool consume = false;
    if (e.s_MsgHeader.s_FsmHeader.v_OperationType == L1_PQ_CONSUMED) {
      consume = true;
    } else if (e.exec_time.tdma_frame == F) {
      if (candidate == nullptr) {
        candidate = &e;
        consume = true;
      } else if (candidate->exec_time.qb == e.exec_time.qb) {
        l1s19_8SendMpPackTxPDCHRej(candidate, L1_PQ_REJ_REPLACED);
        candidate = &e;
        consume = true;
      } else {
        contiguous = false;
      }
    } else if (l1s19_Ahead(e.exec_time.tdma_frame, F) > L1_PQ_AHEAD_MAX) {
      l1s19_8SendMpPackTxPDCHRej(&e, L1_PQ_REJ_FULL);
      consume = true;
    } else {
      contiguous = false;
    }
    if (!consume) continue;
    if (contiguous)
      f.read_idx = i;
    else
      e.s_MsgHeader.s_FsmHeader.v_OperationType = L1_PQ_CONSUMED;
  }
  f.read_fn_mod42432 = F;
  return candidate;
}

// Control acks (queues 9 and 10): the first answer for this frame.
t_pack_tx_PDCH_req* l1s19_ReadCtrlAck(t_ack_nack_fifo& f) {
  const u16 F = s_l1s_Gl.fn_mod42432;
  bool contiguous = true;
  u8 i = f.read_idx;
  while (i != f.write_idx) {
    t_pack_tx_PDCH_req& e = f.fifo[i];
    i = l1s19_Next(i, L1_ACK_NACK_ENTRIES);
    t_pack_tx_PDCH_req* found = nullptr;
    bool consume = false;
    if (e.exec_time.tdma_frame == L1_PQ_CONSUMED) {
      consume = true;
    } else if (e.exec_time.tdma_frame == F) {
      found = &e;
      consume = true;
    } else if (l1s19_Ahead(e.exec_time.tdma_frame, F) > L1_PQ_AHEAD_MAX) {
      l1s19_8SendMpPackTxPDCHRej(&e, L1_PQ_REJ_FULL);
      consume = true;
    } else {
      contiguous = false;
    }
    if (consume) {
      if (contiguous)
        f.read_idx = i;
      else
        e.exec_time.tdma_frame = L1_PQ_CONSUMED;
    }
    if (found != nullptr) return found;
  }
  f.read_fn_mod42432 = F;
  return nullptr;
}
}  // namespace

t_pack_tx_PDCH_req* l1s69_1CheckRlcQueues(u8 vp_Queue) {
  switch (vp_Queue) {
    case L1_PQ_TBF_DATA:
      return l1s19_ReadTbf();
    case L1_PQ_DL_ACK_NACK:
      return l1s19_ReadDlAckNack(s_l1s_DownlinkAckNackQueue);
    case L1_PQ_CTRL_MSG: {
      t_ctrl_msg_fifo& f = s_l1s_ControlMessageQueue;
      return f.read_idx == f.write_idx ? nullptr : &f.fifo[f.read_idx];
    }
    case L1_PQ_DL_CTRL_ACK:
    case L1_PQ_UL_CTRL_ACK:
      return l1s19_ReadCtrlAck(*s_l1s_AckNackFifo[vp_Queue]);
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_CHECK_RLC_QUEUE);
      return nullptr;
  }
}

void l1s19_2QueueHandled(u8 vp_Queue) {
  if (vp_Queue == L1_PQ_TBF_DATA) {
    t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
    f.read_idx_start = l1s19_Next(f.read_idx_start, L1_TBF_DATA_ENTRIES);
    f.read_idx = f.read_idx_start;
  } else if (vp_Queue == L1_PQ_CTRL_MSG) {
    t_ctrl_msg_fifo& f = s_l1s_ControlMessageQueue;
    if (f.read_idx != f.write_idx) f.read_idx = l1s19_Next(f.read_idx, L1_CTRL_MSG_ENTRIES);
  }
}

// ---- GPRS test mode: the TBF data queue per uplink position ---------------------------------------------
namespace {
u16 l1s19_TestQb(u8 vp_Position) { return a_l1s_TStoQB[(s_l1s_Gl.first_slot + vp_Position - 3) & 7]; }
bool l1s19_Live(const t_pack_tx_PDCH_req& e) { return e.s_MsgHeader.s_FsmHeader.v_OperationType != L1_PQ_CONSUMED; }
}  // namespace

t_pack_tx_PDCH_req* l1s19_17ReadTbfDataQueueForTest(u8 vp_Position) {
  l1s69_18CheckClearPdchMsg();
  t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
  const u16 qb = l1s19_TestQb(vp_Position);
  bool head = true;
  for (u8 i = f.read_idx; i != f.write_idx; i = l1s19_Next(i, L1_TBF_DATA_ENTRIES)) {
    t_pack_tx_PDCH_req& e = f.fifo[i];
    if (!l1s19_Live(e)) {
      if (head) f.read_idx = l1s19_Next(i, L1_TBF_DATA_ENTRIES);  // consumed entries at the head are passed
      continue;
    }
    if (e.exec_time.qb == qb) return &e;
    head = false;  // the first block of another timeslot holds the head
  }
  return nullptr;
}

void l1s19_19HandleDataQueueForTest(u8 vp_Position) {
  t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
  const u16 qb = l1s19_TestQb(vp_Position);
  if (f.read_idx_start != f.write_idx && l1s19_Live(f.fifo[f.read_idx_start]) &&
      f.fifo[f.read_idx_start].exec_time.qb == qb) {
    // The oldest block: the queue moves on, past blocks already handled behind it.
    u8 i = l1s19_Next(f.read_idx_start, L1_TBF_DATA_ENTRIES);
    while (i != f.write_idx && !l1s19_Live(f.fifo[i])) i = l1s19_Next(i, L1_TBF_DATA_ENTRIES);
    f.read_idx_start = i;
    f.read_idx = i;
    return;
  }
  for (u8 i = f.read_idx_start; i != f.write_idx; i = l1s19_Next(i, L1_TBF_DATA_ENTRIES)) {
    t_pack_tx_PDCH_req& e = f.fifo[i];
    if (i != f.read_idx_start && l1s19_Live(e) && e.exec_time.qb == qb) {
      e.s_MsgHeader.s_FsmHeader.v_OperationType = L1_PQ_CONSUMED;
      return;
    }
  }
  l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_TEST_NO_BLOCK);
}

void l1s19_9PurgeTBFDataQueue() { s_l1s_TBF_DataQueue.read_idx = s_l1s_TBF_DataQueue.read_idx_start; }

// ---- Senders ------------------------------------------------------------------------------------

void l1s19_5SendMpPackTxPDCHCnf(u8 vp_Queue, u8 vp_Receiver, u16 vp_Bsn) {
  auto* m = static_cast<t_pack_tx_PDCH_cnf*>(l1s59_0MsgInit(MP_pack_tx_PDCH_cnf));
  if (m == nullptr) return;
  m->s_MsgHeader.v_queue_id = vp_Queue;
  if (vp_Queue == L1_PQ_TBF_DATA) {
    m->pdu_transmitted = s_l1s_PduTransmitted;
  } else {
    m->pdu_transmitted.length = 0;
    m->pdu_transmitted.bsn[0] = static_cast<u16>(vp_Bsn & ~L1_PQ_BSN_CTRL);
  }
  l1s19_Post(m, vp_Receiver);
}

void l1s19_15PollingMpPackTxPDCHCnf(const t_tx_pdch_cnf* pp_Cnf) {
  auto* m = static_cast<t_pack_tx_PDCH_cnf*>(l1s59_0MsgInit(MP_pack_tx_PDCH_cnf));
  if (m == nullptr) return;
  m->s_MsgHeader.v_queue_id = static_cast<u8>(pp_Cnf->queue_id);
  m->s_MsgHeader.v_message_id = pp_Cnf->message_id;
  m->exec_time = pp_Cnf->exec_time;
  m->pdu_transmitted.length = 0;
  m->pdu_transmitted.bsn[0] = static_cast<u16>(pp_Cnf->bsn & ~L1_PQ_BSN_CTRL);
  l1s19_Post(m, static_cast<u8>(pp_Cnf->receiver));
}

void l1s19_8SendMpPackTxPDCHRej(const t_pack_tx_PDCH_req* pp_Req, u8 vp_Cause) {
  auto* m = static_cast<t_pack_tx_PDCH_rej*>(l1s59_0MsgInit(MP_pack_tx_PDCH_rej));
  if (m == nullptr) return;
  m->s_MsgHeader.v_queue_id = pp_Req->s_MsgHeader.v_queue_id;
  m->s_MsgHeader.v_message_id = pp_Req->s_MsgHeader.v_message_id;
  m->exec_time = pp_Req->exec_time;
  m->pdu_rejected =
      pp_Req->pdu_up.pacch_nb.type != 0 ? u16{0} : static_cast<u16>(pp_Req->pdu_up.pacch_nb.bsn & ~L1_PQ_BSN_CTRL);
  m->cause = vp_Cause;
  l1s19_Post(m, l1s19_Producer(pp_Req->s_MsgHeader));
}

void l1s19_6SendRlcCnfMsg(u8 vp_Receiver, t_OperationType vp_Code) {
  void* m = l1s59_0MsgInit(vp_Code);
  if (m == nullptr) return;
  l1s19_Post(m, vp_Receiver);
}

void l1s19_11SendMpPackExhaustAllocInd() { l1s19_6SendRlcCnfMsg(L1_PROC_RLU, MP_pack_exhaust_alloc_ind); }

void l1s19_13SendT3180ExpiryInd() { l1s19_6SendRlcCnfMsg(L1_PROC_RLU, MP_pack_T3180_expiry_ind); }

namespace {
// A downlink indication at its own size (it carries block pointers, longer
// than the message table's length on a host with 8-byte pointers).
template <class T>
T* l1s19_NewInd(t_OperationType vp_Code) {
  auto* m = static_cast<T*>(RtkGetMemory(static_cast<u16>(sizeof(T))));
  if (m == nullptr) return nullptr;
  std::memset(m, 0, sizeof(T));
  m->s_MsgHeader.s_FsmHeader.v_Length = sizeof(T);
  m->s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, L1S_PROCESS);
  m->s_MsgHeader.s_FsmHeader.v_OperationType = vp_Code;
  m->s_MsgHeader.v_queue_id = L1_QUEUE_MODE;
  m->s_MsgHeader.v_message_id = L1_MSG_ID_MODE_QUEUE;
  m->exec_time.tdma_frame = s_l1s_Gl.fn_mod42432;
  return m;
}

t_pdu_block* l1s19_NewBlock(const u8* pp_Data24) {
  auto* b = static_cast<t_pdu_block*>(RtkGetPoolMemoryNoTrap(L1_PDU_BLOCK_POOL));
  if (b == nullptr) return nullptr;
  std::memset(b, 0, sizeof *b);
  if (pp_Data24 != nullptr) std::memcpy(b->data, pp_Data24, PCCCH_DATA_BYTES);
  return b;
}
}  // namespace

void l1s19_7SendMpPackRxPCCCHInd(u8 vp_Bfi, const u8* pp_Data24) {
  t_pdu_block* b = l1s19_NewBlock(pp_Data24);
  if (b == nullptr) return;  // the pool is empty: the block is lost like a bad one
  auto* m = l1s19_NewInd<t_pack_rx_PCCCH_ind>(MP_pack_rx_PCCCH_ind);
  if (m == nullptr) {
    RtkReleaseMemory(b);
    return;
  }
  const u16 fn = s_l1s_Gl.fn_mod42432;
  u16 first;
  if (fn <= 4) {
    first = 42427;  // the last block before the frame count wraps
  } else {
    const u16 f = static_cast<u16>(fn - 4);
    first = static_cast<u16>(f - (f % 13) % 4);
  }
  m->exec_time.tdma_frame = first;
  m->exec_time.qb = static_cast<u16>(625 * s_l1s_Gl.first_slot);
  m->pdu_down.full_pccch = s_l1s_Gl.mode == 0x21 ? 1 : 0;
  m->pdu_down.tfi_bfi = vp_Bfi & 1;
  m->pdu_down.pdu_block = b;
  l1s19_Post(m, L1_PROC_RLD);
}

void l1s19_16DLSingleMpPackRxPDCHInd(u8 vp_Bfi, u16 vp_Fn0, u16 vp_Qb, const u8* pp_Data24) {
  t_pdu_block* b = l1s19_NewBlock(pp_Data24);
  if (b == nullptr) return;
  auto* m = l1s19_NewInd<t_pack_rx_PDCH_ind>(MP_pack_rx_PDCH_ind);
  if (m == nullptr) {
    RtkReleaseMemory(b);
    return;
  }
  m->exec_time.tdma_frame = vp_Fn0;
  m->pdu_received.length = 1;
  m->pdu_received.pdu_down_array[0].exec_time.tdma_frame = vp_Fn0;
  m->pdu_received.pdu_down_array[0].exec_time.qb = vp_Qb;
  m->pdu_received.pdu_down_array[0].pdu_down.tfi_bfi = vp_Bfi & 1;
  m->pdu_received.pdu_down_array[0].pdu_down.full_pccch = 0;
  m->pdu_received.pdu_down_array[0].pdu_down.pdu_block = b;
  l1s19_Post(m, L1_PROC_RLD);
}
