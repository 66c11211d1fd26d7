// RLC downlink data blocks (3GPP TS 44.060 9.1, 9.3, 10.2.1, 10.4): the PDCH indication, the
// receive window of acknowledged mode with its store of blocks received out of sequence, the
// zero fill of unacknowledged mode, LLC PDU reassembly from the length indicators and the
// PACKET DOWNLINK ACK/NACK sent at the polled frame.
#include <cstring>

#include "dmm.h"
#include "l23lint.h"
#include "llcif.h"
#include "l23mac.h"
#include "rld_int.h"
#include "rtkconf.h"
#include "tra.h"

u8 v_rld_Vr, v_rld_Vq;
u8 a_rld_Vn[RLD_SNS];
t_rld_StoreDataBlock* p_rld_DataBuffer[RLD_SNS];
t_rld_DataBlock a_rld_DataBlockTab[RLD_BLOCKS_PER_IND];
u8 v_rld_DataBlockNb;
u8 v_rld_FBIReceived;
u16 v_rld_PduLengthMax;
u8 v_rld_PduOffset;
t_ExecTime s_rld_ExecTimeRelease, s_rld_ExecTimeChannelDesc;
t_ChannelRequest s_rld_ChannelRequest;
u8 v_rld_ChannelDescriptionToBeSend;
u8 a_rld_SavedPacketDownlinkAckNack[23];
t_ExecTime a_rld_PdanWaiting[RLD_PDAN_WAITING];
u8 v_rld_PdanWaitingNb;

namespace {

constexpr u8 kPduPool = 25, kPduEntity = 255;
constexpr u8 kBlockOctets = 23;
constexpr u32 kMtPdan = 0x02;

// The PDU under construction.
u8* p_rld_StartPdu;
u8* p_rld_OnPdu;
u16 v_rld_CurrentLengthPdu;
u8 v_rld_LLCPDUCurrentlyBuilt;
u8 v_rld_WaitBeginPDU;  // dropping the rest of a PDU that could not be kept whole

// Final PDANs (FAI 1) handed to layer 1 and not answered yet, oldest first. The last block's poll
// and each repetition of a block after it ask for one (a network that has not yet heard the first
// repeats blocks, polled); whichever of them layer 1 sends is the final acknowledgement that
// starts T3192 (44.060 9.3.2.5), not only the newest.
t_ExecTime a_rld_FinalPdanWaiting[RLD_PDAN_WAITING];
u8 v_rld_FinalPdanWaitingNb;

u8 Mod(int v) { return static_cast<u8>(v & (RLD_SNS - 1)); }

void Deliver(u16 vp_Length) {
  u8* b = p_rld_StartPdu;
  p_rld_StartPdu = p_rld_OnPdu = nullptr;
  v_rld_LLCPDUCurrentlyBuilt = 0;
  if (v_rld_Mode == 0)
    llm01_01DataInd(v_rld_CurrentTlliForDwTBF, b, vp_Length, v_rld_PduOffset);
  else
    llm01_02UnitDataInd(v_rld_CurrentTlliForDwTBF, b, vp_Length, v_rld_PduOffset);
}

void DropPdu() {
  if (p_rld_StartPdu != nullptr) dmm0_5ReleaseMemory(p_rld_StartPdu);
  p_rld_StartPdu = p_rld_OnPdu = nullptr;
  v_rld_LLCPDUCurrentlyBuilt = 0;
  v_rld_CurrentLengthPdu = 0;
}

// One segment of an LLC PDU; vp_Last: it ends the PDU.
void BuildPdu(const u8* pp_Seg, u16 vp_Len, bool vp_Last) {
  if (v_rld_WaitBeginPDU) {
    if (vp_Last) v_rld_WaitBeginPDU = 0;
    return;
  }
  if (!v_rld_LLCPDUCurrentlyBuilt) {
    // One octet more than the largest PDU: a truncated PDU is reported one octet longer than
    // its maximum, and that octet is there and zero.
    const u32 size = static_cast<u32>(v_rld_PduLengthMax) + v_rld_PduOffset + 1;
    auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(kPduPool, kPduEntity, size));
    if (b == nullptr) {
      rld0_20Report(RLD_ERR_NO_PDU_BUFFER);
      if (!vp_Last) v_rld_WaitBeginPDU = 1;  // the rest of this PDU would make a wrong one
      return;
    }
    b[size - 1] = 0;
    p_rld_StartPdu = b;
    p_rld_OnPdu = b + v_rld_PduOffset;
    v_rld_CurrentLengthPdu = 0;
    v_rld_LLCPDUCurrentlyBuilt = 1;
  }
  const u32 room = static_cast<u32>(v_rld_PduLengthMax) - v_rld_CurrentLengthPdu;
  if (vp_Len <= room) {
    std::memcpy(p_rld_OnPdu, pp_Seg, vp_Len);
    p_rld_OnPdu += vp_Len;
    v_rld_CurrentLengthPdu = static_cast<u16>(v_rld_CurrentLengthPdu + vp_Len);
    if (vp_Last) Deliver(v_rld_CurrentLengthPdu);
    return;
  }
  std::memcpy(p_rld_OnPdu, pp_Seg, room);
  Deliver(static_cast<u16>(v_rld_PduLengthMax + 1));
  if (!vp_Last) v_rld_WaitBeginPDU = 1;
}

// The segments of one block as its length indicators cut it.
struct Segment {
  u8 v_Start, v_Len;
  bool v_Last;
};
constexpr u8 kMaxSegments = 52;

// Reads the length indicators of a block of vp_Size data octets: false when they do not describe
// the block (a chain running past the data, M = E = 0, an indicator past the octets left, a zero
// indicator where it cannot end the block, M set with no octet left for the next PDU).
bool Cut(const u8* pp_Data, u8 vp_Size, u8 vp_E, u8 vp_Fbi, Segment* pp_Seg, u8* pp_Nb) {
  u8 n = 0;
  if (vp_E == 1) {
    pp_Seg[n++] = {0, vp_Size, vp_Fbi == 1};
    *pp_Nb = n;
    return true;
  }
  u8 nli = 0;
  for (;;) {  // the chain ends at the first octet with E = 1
    if (nli >= vp_Size) return false;
    const u8 o = pp_Data[nli++];
    if ((o & 1) == 1) break;
    if ((o & 2) == 0) return false;  // M = 0, E = 0
  }
  u32 pos = nli;
  for (u8 i = 0; i < nli; ++i) {
    const u8 o = pp_Data[i];
    const u8 li = static_cast<u8>(o >> 2), m = static_cast<u8>((o >> 1) & 1), e = static_cast<u8>(o & 1);
    const u32 left = vp_Size - pos;
    if (e == 0) {  // M = 1: a PDU ends and another length indicator follows
      if (li == 0 || li > left) return false;
      pp_Seg[n++] = {static_cast<u8>(pos), li, true};
      pos += li;
      continue;
    }
    if (m == 0 && li == 0) {                       // the rest continues the PDU
      if (vp_Fbi == 1 || left == 0) return false;  // the last block of the TBF cannot leave a PDU open
      pp_Seg[n++] = {static_cast<u8>(pos), static_cast<u8>(left), false};
      break;
    }
    if (li == 0 || li > left) return false;
    pp_Seg[n++] = {static_cast<u8>(pos), li, true};
    pos += li;
    if (m == 1) {  // the next PDU begins in the octets left
      if (pos >= vp_Size) return false;
      pp_Seg[n++] = {static_cast<u8>(pos), static_cast<u8>(vp_Size - pos), vp_Fbi == 1};
    }
  }
  *pp_Nb = n;
  return true;
}

void Reassemble(const u8* pp_Data, u8 vp_Size, u8 vp_E, u8 vp_Fbi) {
  Segment seg[kMaxSegments];
  u8 n = 0;
  if (!Cut(pp_Data, vp_Size, vp_E, vp_Fbi, seg, &n)) {
    // Corrupt length indicators: what the block holds is dropped up to the next PDU boundary,
    // the PDU it continues with it; the block stays acknowledged so the network moves on.
    rld0_20Report(RLD_ERR_LI_CHAIN);
    DropPdu();
    v_rld_WaitBeginPDU = 1;
    return;
  }
  for (u8 i = 0; i < n; ++i) BuildPdu(pp_Data + seg[i].v_Start, seg[i].v_Len, seg[i].v_Last);
}

u8 DataSize(u8 vp_Cs) { return a_rld_TabCs[vp_Cs & 3]; }

bool ExecEqual(const t_ExecTime& a, const t_ExecTime& b) { return a.v_TdmaFrame == b.v_TdmaFrame && a.v_Qb == b.v_Qb; }

void ReleaseStored(u8 vp_Bsn) {
  t_rld_StoreDataBlock* s = p_rld_DataBuffer[vp_Bsn];
  if (s == nullptr) return;
  p_rld_DataBuffer[vp_Bsn] = nullptr;
  RtkReleaseMemory(s->p_PduBlock);
  RtkReleaseMemory(s);
}

// The window check of acknowledged mode; moves V(R) for a block beyond it.
bool InWindow(u8 vp_Bsn) {
  const u8 d = Mod(vp_Bsn - v_rld_Vq);
  if (d >= RLD_WS) return false;
  if (d >= Mod(v_rld_Vr - v_rld_Vq)) {
    const u8 nvr = Mod(vp_Bsn + 1);
    for (u8 x = v_rld_Vr; x != nvr; x = Mod(x + 1)) a_rld_Vn[Mod(x + RLD_WS)] = 0;
    v_rld_Vr = nvr;
  }
  return true;
}

void Poll(const t_rld_DataBlock* sp_Rec) {
  if (sp_Rec->s_BlockHeader.v_SP == 1)
    rld1_08AnswerDataPoll(sp_Rec->s_BlockInfo.v_TdmaFrame, sp_Rec->s_BlockHeader.v_RRBP, sp_Rec->s_BlockInfo.v_QB);
}

s32 Put(u8* b, s32 pos, u32 v, u32 n) { return lint03_04Put1to32Bits(b, pos, v, n, kBlockOctets); }

// The measurement fields layer 1 overwrites (C_VALUE, RXQUAL, SIGN_VAR, eight absent interference
// levels): written as zeros, so a block sent as built still reads as a whole report.
s32 QualityReport(u8* b, s32 pos) {
  pos = Put(b, pos, 0, 15);
  return Put(b, pos, 0, 8);
}

// The PACKET DOWNLINK ACK/NACK up to its channel request flag (bit 91).
s32 PdanHead(u8* b, u8 vp_Fai) {
  std::memset(b, 0, kBlockOctets);
  b[0] = static_cast<u8>(0x40 | (v_rld_RetryBit & 1));
  s32 pos = Put(b, 8, kMtPdan, 6);
  pos = Put(b, pos, v_rld_DwTfi & 0x1F, 5);
  pos = Put(b, pos, vp_Fai, 1);
  pos = Put(b, pos, v_rld_Vr & 0x7F, 7);
  // RECEIVED_BLOCK_BITMAP: BSN = SSN - 64 first, SSN - 1 last.
  for (u8 i = 0; i < RLD_WS; ++i) {
    const u8 bsn = Mod(v_rld_Vr - RLD_WS + i);
    pos = Put(b, pos, v_rld_Mode == 0 ? a_rld_Vn[bsn] & 1 : 0, 1);
  }
  return pos;
}

// The channel request description and its flag at bit 91; returns the measurement position.
s32 ChannelRequest(u8* b) {
  const t_ChannelRequest& c = s_rld_ChannelRequest;
  s32 pos = Put(b, 91, 1, 1);
  pos = Put(b, pos, c.v_PeakThroughput & 0xF, 4);
  pos = Put(b, pos, c.v_RadioPrio & 3, 2);
  pos = Put(b, pos, c.v_RlcMode & 1, 1);
  pos = Put(b, pos, c.v_LLCPDUType & 1, 1);
  return Put(b, pos, c.v_NbOctetCount, 16);
}

// Queues a PDAN whose octets up to the measurements are built; vp_Meas the measurement position.
void SendPdan(u8* b, s32 vp_Meas, u8 vp_Priority, u8 vp_MsgId, t_ExecTime sp_Exec) {
  lint03_05PadRemainingBits(QualityReport(b, vp_Meas), b, kBlockOctets);
  rld1_10FifoSend(L1_PQ_DL_ACK_NACK, 0, vp_Priority, vp_MsgId, sp_Exec, b, static_cast<u8>(vp_Meas / 8),
                  static_cast<u8>(8 - vp_Meas % 8), 1);
}

void ForgetWaiting(u8 vp_At) {
  for (u8 i = vp_At; i + 1 < v_rld_PdanWaitingNb; ++i) a_rld_PdanWaiting[i] = a_rld_PdanWaiting[i + 1];
  --v_rld_PdanWaitingNb;
}

void RememberWaiting(t_ExecTime sp_Exec) {
  if (v_rld_PdanWaitingNb == RLD_PDAN_WAITING) ForgetWaiting(0);  // the oldest is about to go
  a_rld_PdanWaiting[v_rld_PdanWaitingNb++] = sp_Exec;
}

void ForgetFinal(u8 vp_At) {
  for (u8 i = vp_At; i + 1 < v_rld_FinalPdanWaitingNb; ++i) a_rld_FinalPdanWaiting[i] = a_rld_FinalPdanWaiting[i + 1];
  --v_rld_FinalPdanWaitingNb;
}

void RememberFinal(t_ExecTime sp_Exec) {
  for (u8 i = 0; i < v_rld_FinalPdanWaitingNb; ++i)
    if (ExecEqual(a_rld_FinalPdanWaiting[i], sp_Exec)) return;  // the same frame's record, replaced
  if (v_rld_FinalPdanWaitingNb == RLD_PDAN_WAITING) ForgetFinal(0);
  a_rld_FinalPdanWaiting[v_rld_FinalPdanWaitingNb++] = sp_Exec;
}

// The PDAN for the frame of sp_Exec: the window as it is now, the channel request when one is
// pending. A PDAN without request is remembered until layer 1 answers it, so that a request
// coming meanwhile takes its frame instead of waiting for the next poll.
void QueuePdan(t_ExecTime sp_Exec) {
  const u8 fai = (v_rld_FBIReceived && v_rld_Vr == v_rld_Vq) ? 1 : 0;
  if (ExecEqual(sp_Exec, s_rld_ExecTimeChannelDesc)) return;  // that frame already carries a PDAN
  u8 b[kBlockOctets];
  PdanHead(b, fai);
  if (v_rld_ChannelDescriptionToBeSend) {
    v_rld_ChannelDescriptionToBeSend = 0;
    if (s_rld_ExecTimeChannelDesc.v_TdmaFrame == RLD_UNSET) s_rld_ExecTimeChannelDesc = sp_Exec;
    SendPdan(b, ChannelRequest(b), 1, 1, sp_Exec);
  } else {
    Put(b, 91, 0, 1);
    SendPdan(b, 92, fai, 0, sp_Exec);
    if (!fai) RememberWaiting(sp_Exec);
  }
  if (fai) {
    s_rld_ExecTimeRelease = sp_Exec;
    RememberFinal(sp_Exec);
    std::memcpy(a_rld_SavedPacketDownlinkAckNack, b, kBlockOctets);
    a_rld_SavedPacketDownlinkAckNack[11] &= 0xE0;
    std::memset(a_rld_SavedPacketDownlinkAckNack + 12, 0, kBlockOctets - 12);
  }
}

}  // namespace

// ---- Layer 1's queues --------------------------------------------------------------------------------------------
void rld1_11InitReq(t_req* pp_Req, u16 vp_Op, u16 vp_Length, u8 vp_Queue, u8 vp_MsgId) {
  std::memset(pp_Req, 0, sizeof *pp_Req);
  t_l1s_Header& h = pp_Req->s_MsgHeader;
  h.s_FsmHeader.v_Length = vp_Length;
  h.s_FsmHeader.s_Transmitter = RLD_ID;
  h.s_FsmHeader.s_Receiver = Rtk_Identity(0, L1S_PROCESS);
  h.s_FsmHeader.v_OperationType = vp_Op;
  h.v_queue_id = vp_Queue;
  h.v_message_id = vp_MsgId;
}

void rld1_10FifoSend(u8 vp_Queue, u8 vp_Type, u8 vp_Priority, u8 vp_MsgId, t_ExecTime sp_Exec, const u8* pp_Block,
                     u8 vp_ByteOffset, u8 vp_BitOffset, u8 vp_Insert) {
  t_req r;
  rld1_11InitReq(&r, MP_pack_tx_PDCH_req, sizeof(t_pack_tx_PDCH_req), vp_Queue, vp_MsgId);
  t_pack_tx_PDCH_req& q = r.tx;
  q.exec_time.tdma_frame = sp_Exec.v_TdmaFrame;
  q.exec_time.qb = sp_Exec.v_Qb;
  if (vp_Type == 1) {  // access bursts
    q.pdu_up.pacch_ab.priority = vp_Priority;
    q.pdu_up.pacch_ab.type = 1;
    q.pdu_up.pacch_ab.data[0] = pp_Block[0];
    q.pdu_up.pacch_ab.data[1] = pp_Block[1];
  } else {
    t_pacch_nb& nb = q.pdu_up.pacch_nb;
    nb.priority = vp_Priority;
    nb.type = 0;
    nb.byte_offset = vp_ByteOffset;
    nb.bit_offset = vp_BitOffset;
    nb.sign_var_insert = vp_Insert;
    nb.i_level_insert = vp_Insert;
    nb.bsn = 0;
    nb.cs = 0;
    std::memcpy(nb.data, pp_Block, kBlockOctets);
  }
  l1s19_0FifoSend(&r);
}

// ---- Reset -------------------------------------------------------------------------------------------------------
void rld1_06ResetTransferData() {
  v_rld_Vq = v_rld_Vr = 0;
  for (u16 i = 0; i < RLD_SNS; ++i) ReleaseStored(static_cast<u8>(i));
  std::memset(a_rld_Vn, 0, sizeof a_rld_Vn);
  v_rld_WaitReleaseCnf = v_rld_OneDataBlockReceived = v_rld_FBIReceived = 0;
  v_rld_WaitBeginPDU = v_rld_ChannelDescriptionToBeSend = 0;
  s_rld_ExecTimeChannelDesc = {RLD_UNSET, RLD_UNSET};
  s_rld_ExecTimeRelease = {RLD_UNSET, RLD_UNSET};
  v_rld_PdanWaitingNb = 0;
  v_rld_FinalPdanWaitingNb = 0;
  DropPdu();
}

// ---- PDCH indication ---------------------------------------------------------------------------------------------
void rld1_30TraceIndication(u8 vp_Code, const t_pdu_down_entry* pp_Entries, u16 vp_Count) {
  u8 t[RLD_BLOCKS_PER_IND * (6 + 23)];
  u16 at = 0;
  for (u16 j = 0; j < vp_Count && j < RLD_BLOCKS_PER_IND; ++j) {
    const t_pdu_down_entry& e = pp_Entries[j];
    const t_pdu_block* b = e.pdu_down.pdu_block;
    t[at++] = static_cast<u8>(e.exec_time.tdma_frame >> 8);
    t[at++] = static_cast<u8>(e.exec_time.tdma_frame);
    t[at++] = static_cast<u8>(e.exec_time.qb >> 8);
    t[at++] = static_cast<u8>(e.exec_time.qb);
    t[at++] = static_cast<u8>((e.pdu_down.tfi_bfi != 0 ? 1 : 0) | (e.pdu_down.full_pccch != 0 ? 2 : 0));
    t[at++] = b != nullptr ? b->cs : 255;
    if (b == nullptr || e.pdu_down.tfi_bfi != 0 || b->cs > 3) continue;
    const u8* d = b->data;
    const u8 pt = static_cast<u8>(d[0] >> 6);
    u16 n = 0;
    if (pt == 1 && (d[1] >> 2) == RLD_MT_DUMMY_CONTROL_BLOCK) {
      n = 2;
    } else if (pt == 1 || pt == 2) {
      n = 23;
    } else if (pt == 0) {
      // The header, then the length indicators up to the one with E = 1 (within the block and
      // the trace's 23 octets a block).
      n = 3;
      const u16 size = static_cast<u16>(RLD_DATA_OFFSET + DataSize(b->cs));
      const u16 end = size < 23 ? size : 23;
      for (bool e_bit = (d[2] & 1) != 0; !e_bit && n < end; ++n) e_bit = (d[n] & 1) != 0;
    }
    std::memcpy(t + at, d, n);
    at = static_cast<u16>(at + n);
  }
  tra1_2TraceApplOutput(PROCESS_RLD, 0, vp_Code, nullptr, static_cast<s16>(at), t);
}

void rld1_31TraceCsChange(u8 vp_Previous, u8 vp_Cs) {
  if (vp_Previous == vp_Cs) return;
  const u8 t[2] = {vp_Previous, vp_Cs};
  tra1_2TraceApplOutput(PROCESS_RLD, 0, RLD_TRACE_CS_CHANGE, nullptr, 2, t);
}

void rld1_00PdchInd(const t_pack_rx_PDCH_ind* pp_Ind, u8 vp_InTransfer) {
  rld1_20StartIndication();
  if (vp_InTransfer) v_rld_DataBlockNb = 0;
  const u16 n = pp_Ind->pdu_received.length < RLD_BLOCKS_PER_IND ? pp_Ind->pdu_received.length : RLD_BLOCKS_PER_IND;
  rld1_30TraceIndication(RLD_TRACE_PDCH_IND, pp_Ind->pdu_received.pdu_down_array, n);
  for (u16 j = 0; j < n; ++j) {
    const t_pdu_down_entry& e = pp_Ind->pdu_received.pdu_down_array[j];
    t_pdu_block* b = e.pdu_down.pdu_block;
    if (b == nullptr) continue;
    if (e.pdu_down.tfi_bfi != 0 || b->cs > 3) {  // bad, not for the handset, or of no known coding
      RtkReleaseMemory(b);
      continue;
    }
    const u8 pt = static_cast<u8>(b->data[0] >> 6);
    if (pt == 1 || pt == 2) {
      rld1_25ReceiveCtrlBlock(&e, RLD_CHANNEL_PDCH);
      RtkReleaseMemory(b);
    } else if (pt == 0 && vp_InTransfer) {
      rld0_30StartTimer(RLD_T3190, RLD_T3190_TICKS);
      t_rld_DataBlock& rec = a_rld_DataBlockTab[v_rld_DataBlockNb];
      rld1_01ParseDataBlock(&rec, &e, 0);
      rld1_02TreatDataBlock(&rec, 0);
      ++v_rld_DataBlockNb;
    } else {
      rld0_20Report(pt == 0 ? RLD_ERR_DATA_IN_IDLE : RLD_ERR_RESERVED_PAYLOAD);
      RtkReleaseMemory(b);
    }
  }
  rld1_21EndIndication();
  if (vp_InTransfer) rld1_05DeliverData();
}

void rld1_01ParseDataBlock(t_rld_DataBlock* sp_Rec, const t_pdu_down_entry* pp_Entry, u8 vp_TestMode) {
  (void)vp_TestMode;
  t_pdu_block* b = pp_Entry->pdu_down.pdu_block;
  const u8* d = b->data;
  t_rld_DataBlockHeader& h = sp_Rec->s_BlockHeader;
  h.v_PayloadType = static_cast<u8>(d[0] >> 6);
  h.v_RRBP = static_cast<u8>((d[0] >> 4) & 3);
  h.v_SP = static_cast<u8>((d[0] >> 3) & 1);
  h.v_USF = static_cast<u8>(d[0] & 7);
  h.v_PR = static_cast<u8>(d[1] >> 6);
  h.v_TFI = static_cast<u8>((d[1] >> 1) & 0x1F);
  h.v_FBI = static_cast<u8>(d[1] & 1);
  h.v_BSN = static_cast<u8>(d[2] >> 1);
  h.v_E = static_cast<u8>(d[2] & 1);
  sp_Rec->s_BlockInfo.v_TdmaFrame = pp_Entry->exec_time.tdma_frame;
  sp_Rec->s_BlockInfo.v_QB = pp_Entry->exec_time.qb;
  sp_Rec->s_BlockInfo.v_FullPccch = pp_Entry->pdu_down.full_pccch;
  sp_Rec->s_BlockInfo.v_CS = static_cast<u8>(b->cs & 3);
  rld1_31TraceCsChange(sp_Rec->v_CS, static_cast<u8>(b->cs & 3));
  sp_Rec->v_CS = static_cast<u8>(b->cs & 3);
  sp_Rec->p_PduBlock = b;
  sp_Rec->p_Data = b->data + RLD_DATA_OFFSET;
  sp_Rec->v_DataLgth = DataSize(b->cs);
  sp_Rec->v_BlockStatus = RLD_BLOCK_DISCARD;
}

void rld1_02TreatDataBlock(t_rld_DataBlock* sp_Rec, u8 vp_TestMode) {
  sp_Rec->v_BlockStatus = RLD_BLOCK_DISCARD;
  v_rld_OneDataBlockReceived = 1;
  if (v_rld_SendEstablishRsp == 1) {
    rld0_11SendEmpty(PROCESS_MAC, RAL_DW_TBF_ESTABLISH_RSP);
    v_rld_SendEstablishRsp = 0;
  }
  const u8 bsn = sp_Rec->s_BlockHeader.v_BSN;
  if (v_rld_Mode == 1) {
    // Unacknowledged: a block behind V(Q) (late or repeated) is dropped rather than filled up to.
    if (InWindow(bsn)) {
      if (sp_Rec->s_BlockHeader.v_FBI) v_rld_FBIReceived = 1;
      sp_Rec->v_BlockStatus = RLD_BLOCK_DELIVER;
    }
    Poll(sp_Rec);
    return;
  }
  if (!InWindow(bsn)) {
    Poll(sp_Rec);
    return;
  }
  a_rld_Vn[bsn] = 1;
  if (sp_Rec->s_BlockHeader.v_FBI) v_rld_FBIReceived = 1;
  if (bsn != v_rld_Vq) {
    Poll(sp_Rec);
    if (vp_TestMode || p_rld_DataBuffer[bsn] != nullptr) return;  // not kept, or a repetition
    auto* s = static_cast<t_rld_StoreDataBlock*>(RtkGetMemory(sizeof(t_rld_StoreDataBlock)));
    if (s == nullptr) return;
    s->p_PduBlock = sp_Rec->p_PduBlock;
    s->p_Data = sp_Rec->p_Data;
    s->v_FBI = sp_Rec->s_BlockHeader.v_FBI;
    s->v_E = sp_Rec->s_BlockHeader.v_E;
    s->v_DataLgth = sp_Rec->v_DataLgth;
    p_rld_DataBuffer[bsn] = s;
    sp_Rec->v_BlockStatus = RLD_BLOCK_STORED;
    return;
  }
  v_rld_Vq = Mod(v_rld_Vq + 1);
  while (v_rld_Vq != v_rld_Vr && (vp_TestMode ? a_rld_Vn[v_rld_Vq] != 0 : p_rld_DataBuffer[v_rld_Vq] != nullptr))
    v_rld_Vq = Mod(v_rld_Vq + 1);
  Poll(sp_Rec);
  sp_Rec->v_BlockStatus = RLD_BLOCK_DELIVER;
}

void rld1_05DeliverData() {
  static const u8 a_Zero[50] = {};
  for (u8 i = 0; i < v_rld_DataBlockNb; ++i) {
    t_rld_DataBlock& r = a_rld_DataBlockTab[i];
    const t_rld_DataBlockHeader& h = r.s_BlockHeader;
    if (r.v_BlockStatus == RLD_BLOCK_STORED) continue;
    if (r.v_BlockStatus == RLD_BLOCK_DELIVER) {
      if (v_rld_Mode == 1) {
        if (Mod(h.v_BSN - v_rld_Vq) >= RLD_WS) {  // overtaken by a later block of this indication
          RtkReleaseMemory(r.p_PduBlock);
          r.p_PduBlock = nullptr;
          continue;
        }
        while (v_rld_Vq != h.v_BSN) {  // blocks lost on the way: zeros of this block's size
          BuildPdu(a_Zero, r.v_DataLgth, false);
          v_rld_Vq = Mod(v_rld_Vq + 1);
        }
        v_rld_Vq = Mod(h.v_BSN + 1);
        Reassemble(r.p_Data, r.v_DataLgth, h.v_E, h.v_FBI);
      } else {
        Reassemble(r.p_Data, r.v_DataLgth, h.v_E, h.v_FBI);
        for (u8 x = Mod(h.v_BSN + 1); p_rld_DataBuffer[x] != nullptr; x = Mod(x + 1)) {
          const t_rld_StoreDataBlock* s = p_rld_DataBuffer[x];
          Reassemble(s->p_Data, s->v_DataLgth, s->v_E, s->v_FBI);
          ReleaseStored(x);
        }
      }
    }
    RtkReleaseMemory(r.p_PduBlock);
    r.p_PduBlock = nullptr;
  }
  v_rld_DataBlockNb = 0;
}

// ---- Poll answers --------------------------------------------------------------------------------------------------
t_ExecTime rld1_07PollExecTime(u16 vp_Frame, u8 vp_Rrbp, u16 vp_Qb) {
  u32 f = (static_cast<u32>(vp_Frame) + a_rld_TabRrbp[vp_Rrbp & 3]) % LINT_FN_MODULO;
  if ((vp_Rrbp == 1 || vp_Rrbp == 2) && f % 13 != 0 && f % 13 != 4 && f % 13 != 8) f = (f + 1) % LINT_FN_MODULO;
  return {static_cast<u16>(f), vp_Qb};
}

void rld1_08AnswerDataPoll(u16 vp_Frame, u8 vp_Rrbp, u16 vp_Qb) {
  const t_ExecTime exec = rld1_07PollExecTime(vp_Frame, vp_Rrbp, vp_Qb);
  if (v_rld_Mode == 1 && v_rld_FBIReceived) {
    rld1_31AckControlOrDataBlock(0, vp_Frame, vp_Rrbp, vp_Qb, nullptr, 0);
    s_rld_ExecTimeRelease = exec;
    return;
  }
  QueuePdan(exec);
}

bool rld1_12ReplaceWaitingPdan() {
  // One channel request description in layer 1 at a time; the final answer of an unacknowledged
  // TBF is a control acknowledgement, never a PDAN.
  if (v_rld_PdanWaitingNb == 0 || s_rld_ExecTimeChannelDesc.v_TdmaFrame != RLD_UNSET ||
      (v_rld_Mode == 1 && v_rld_FBIReceived))
    return false;
  const t_ExecTime exec = a_rld_PdanWaiting[0];
  ForgetWaiting(0);
  QueuePdan(exec);
  return true;
}

void rld1_13PdanAnswered(const t_exec_time& sp_Exec) {
  for (u8 i = 0; i < v_rld_PdanWaitingNb; ++i) {
    if (a_rld_PdanWaiting[i].v_TdmaFrame == sp_Exec.tdma_frame && a_rld_PdanWaiting[i].v_Qb == sp_Exec.qb) {
      ForgetWaiting(i);
      return;
    }
  }
}

bool rld1_14FinalPdanAnswered(const t_exec_time& sp_Exec) {
  for (u8 i = 0; i < v_rld_FinalPdanWaitingNb; ++i) {
    if (a_rld_FinalPdanWaiting[i].v_TdmaFrame == sp_Exec.tdma_frame && a_rld_FinalPdanWaiting[i].v_Qb == sp_Exec.qb) {
      ForgetFinal(i);
      return true;
    }
  }
  return false;
}

t_ExecTime rld1_15NewestFinalPdan() {
  if (v_rld_FinalPdanWaitingNb == 0) return {RLD_UNSET, RLD_UNSET};
  return a_rld_FinalPdanWaiting[v_rld_FinalPdanWaitingNb - 1];
}

void rld1_09ResendFinalPdanWithChannelRequest() {
  v_rld_ChannelDescriptionToBeSend = 0;
  u8 b[kBlockOctets];
  std::memcpy(b, a_rld_SavedPacketDownlinkAckNack, kBlockOctets);
  s_rld_ExecTimeChannelDesc = s_rld_ExecTimeRelease;
  SendPdan(b, ChannelRequest(b), 1, 1, s_rld_ExecTimeRelease);
}
