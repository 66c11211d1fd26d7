// RLC/MAC control blocks on the downlink (3GPP TS 44.060 10.3.1, 9.1.11): the header, the
// reassembly of messages sent in two segments (RTI, RBSN, FS, T3200), the dispatch to the
// address filters, the PACKET CONTROL ACKNOWLEDGEMENT in its three forms and the follow-up of
// layer 1's confirmations of the blocks RLD queued.
#include <cstring>

#include "l23lint.h"
#include "l23mac.h"
#include "l23rlcup.h"
#include "maccodec.h"
#include "rld_int.h"

t_rld_ControlBlock s_rld_ControlBlock;
u8 v_rld_TFIInMACHeader;
u8 v_rld_AckBlock, v_rld_AckQueue, v_rld_CtrlAck, v_rld_BurstType;
u32 v_rld_PollingExecTime;
t_ExecTime s_rld_ExecTimeFAI, s_rld_ExecTimePacketTbfRelease, s_rld_ExecTimePacketTbfRelease2,
    s_rld_ExecTimePacketCellChangeOrder;

namespace {

constexpr u8 kSegmentOctets = 22;
constexpr u8 kMtPcco = 1, kMtPda = 2, kMtPmo = 3, kMtPpr = 4, kMtPuan = 9, kMtPua = 10;

// Saved first or second segments, oldest first, packed at the front.
struct SavedSegment {
  u8 a_Block[kSegmentOctets];
  u16 v_TimerOperationType;  // its T3200, 0 without a timer
  u8 v_BlockIndex;           // RBSN
  u8 v_RTI;
  u8 v_BlockLgth;
};
SavedSegment a_rld_SaveControlBlock[RLD_NB_T3200];
u8 v_rld_NbSavedSegments;
u8 v_rld_T3200Running;  // one bit per T3200

// Outputs of one indication, sent at its end.
constexpr u8 kMaxPending = 4 * RLD_BLOCKS_PER_IND;
t_MsgHeader* a_rld_ControlMessageList[kMaxPending];
u8 v_rld_NbControlMessages;
struct PendingPuan {
  u8 a_Msg[RLD_CTRL_MSG_MAX];
  u16 v_TdmaFrame;
  u8 v_Length;
};
PendingPuan a_rld_PacketUplinkAckNackList[RLD_BLOCKS_PER_IND];
u8 v_rld_NbPuan;

// Messages held until layer 1 has sent the PCA that acknowledges them.
t_MsgHeader* p_rld_SavedPacketTbfRelease;
t_MsgHeader* p_rld_SavedPacketTbfRelease2;
t_MsgHeader* p_rld_SaveRlmDwCellChangeInd;

void Queue(t_MsgHeader* pp_Msg) {
  if (pp_Msg == nullptr) return;
  if (v_rld_NbControlMessages >= kMaxPending) {  // cannot happen with four blocks an indication
    RtkReleaseMemory(pp_Msg);
    return;
  }
  a_rld_ControlMessageList[v_rld_NbControlMessages++] = pp_Msg;
}

void Release(t_MsgHeader*& pp_Msg) {
  if (pp_Msg != nullptr) RtkReleaseMemory(pp_Msg);
  pp_Msg = nullptr;
}

void Unset(t_ExecTime& t) { t = {RLD_UNSET, RLD_UNSET}; }
bool Is(const t_ExecTime& t, const t_exec_time& e) { return t.v_TdmaFrame == e.tdma_frame && t.v_Qb == e.qb; }

// A message held for the PCA of exec time sp_Time: sent when layer 1 sent the PCA, else dropped.
void Serve(t_ExecTime& sp_Time, t_MsgHeader*& pp_Held, const t_exec_time& e, u8 vp_Sent) {
  if (!Is(sp_Time, e)) return;
  Unset(sp_Time);
  if (vp_Sent && pp_Held != nullptr) {
    Rtk05_10SendFilledMsgToProcess(pp_Held);
    pp_Held = nullptr;
  }
  Release(pp_Held);
}

u8 SegmentsKept() { return rld1_41InIdle() ? RLD_NB_T3200 : 2; }

void DropSegment(u8 vp_Index) {
  SavedSegment& s = a_rld_SaveControlBlock[vp_Index];
  if (s.v_TimerOperationType != 0) {
    rld0_31StopTimer(s.v_TimerOperationType);
    for (u8 t = 0; t < RLD_NB_T3200; ++t)
      if (a_rld_T3200OperationType[t] == s.v_TimerOperationType) v_rld_T3200Running &= static_cast<u8>(~(1u << t));
  }
  for (u8 i = vp_Index; i + 1 < v_rld_NbSavedSegments; ++i) a_rld_SaveControlBlock[i] = a_rld_SaveControlBlock[i + 1];
  --v_rld_NbSavedSegments;
}

// T3200 for a new segment: twice the DRX period, or four BS_CV_MAX block periods without DRX.
u16 StartT3200() {
  const t_FilterFromRRM& r = s_rld_FilterFromRRM;
  u32 ticks;
  if (r.v_DrxMode != 1) {
    if (r.v_DrxPeriod == 0) {
      rld0_20Report(RLD_ERR_T3200_DRX);
      return 0;
    }
    ticks = 2u * r.v_DrxPeriod;
  } else {
    if (r.v_BsCvMax == 0) {
      rld0_20Report(RLD_ERR_T3200_CV);
      return 0;
    }
    ticks = 8u * r.v_BsCvMax;
  }
  for (u8 t = 0; t < RLD_NB_T3200; ++t) {
    if (v_rld_T3200Running & (1u << t)) continue;
    v_rld_T3200Running |= static_cast<u8>(1u << t);
    rld0_30StartTimer(a_rld_T3200OperationType[t], ticks);
    return a_rld_T3200OperationType[t];
  }
  return 0;
}

bool KnownType(u8 vp_Mt) {
  return (vp_Mt >= 1 && vp_Mt <= 10) || (vp_Mt >= 33 && vp_Mt <= 37) || (vp_Mt >= 48 && vp_Mt <= 58) ||
         (vp_Mt >= 60 && vp_Mt <= 62);
}

// The PCA of the block in hand, now or once the filter has accepted the message.
void AckNowOrLater(const u8* pp_Msg, u8 vp_Len) {
  const t_rld_ControlBlock& c = s_rld_ControlBlock;
  if (v_rld_TFIInMACHeader == 0)
    rld1_31AckControlOrDataBlock(1, c.s_BlockInfo.v_TdmaFrame, c.s_BlockHeader.v_RRBP, c.s_BlockInfo.v_QB, pp_Msg,
                                 vp_Len);
  else
    v_rld_AckBlock = 1;
}

void AnalyseCtrlMessage(const u8* pp_Msg, u8 vp_Len) {
  t_rld_ControlBlock& c = s_rld_ControlBlock;
  const u8 mt = static_cast<u8>(pp_Msg[0] >> 2);
  c.v_MessageType = mt;
  t_rld_FilterCtx x{};
  x.p_Msg = pp_Msg;
  x.v_Length = vp_Len;
  x.v_Frame = c.s_BlockInfo.v_TdmaFrame;
  x.v_Qb = c.s_BlockInfo.v_QB;
  x.v_FullPccch = c.s_BlockInfo.v_FullPccch;
  x.v_Polled = c.s_BlockHeader.v_SP;
  if (!KnownType(mt)) {
    rld0_20Report(RLD_ERR_UNKNOWN_MSG);
    return;
  }
  const u8 accepted = rld3_00Filter(mt, &x);
  c.s_BlockHeader.v_SP = x.v_Polled;  // a final PUAN is acknowledged even when not polled
  const t_ExecTime pca = rld1_07PollExecTime(c.s_BlockInfo.v_TdmaFrame, c.s_BlockHeader.v_RRBP, c.s_BlockInfo.v_QB);
  if (accepted && v_rld_AckBlock == 1)
    rld1_31AckControlOrDataBlock(1, c.s_BlockInfo.v_TdmaFrame, c.s_BlockHeader.v_RRBP, c.s_BlockInfo.v_QB, pp_Msg,
                                 vp_Len);
  Queue(x.p_Persist);
  if (!accepted) {
    Release(x.p_Main);
    Release(x.p_Paging);
    return;
  }
  if (x.v_PuanCopy && v_rld_NbPuan < RLD_BLOCKS_PER_IND) {
    PendingPuan& p = a_rld_PacketUplinkAckNackList[v_rld_NbPuan++];
    std::memset(p.a_Msg, 0, sizeof p.a_Msg);
    std::memcpy(p.a_Msg, pp_Msg, vp_Len < RLD_CTRL_MSG_MAX ? vp_Len : RLD_CTRL_MSG_MAX);
    p.v_TdmaFrame = c.s_BlockInfo.v_TdmaFrame;
    p.v_Length = vp_Len;
  }
  if (x.p_Main != nullptr && x.v_Polled == 1 && x.v_HoldKind == RLD_HOLD_TBF_RELEASE) {
    // Held until the PCA is sent: the first free of two slots.
    if (s_rld_ExecTimePacketTbfRelease.v_TdmaFrame == RLD_UNSET) {
      Release(p_rld_SavedPacketTbfRelease);
      p_rld_SavedPacketTbfRelease = x.p_Main;
      s_rld_ExecTimePacketTbfRelease = pca;
    } else {
      Release(p_rld_SavedPacketTbfRelease2);
      p_rld_SavedPacketTbfRelease2 = x.p_Main;
      s_rld_ExecTimePacketTbfRelease2 = pca;
    }
    x.p_Main = nullptr;
  } else if (x.p_Main != nullptr && x.v_Polled == 1 && x.v_HoldKind == RLD_HOLD_PCCO) {
    Release(p_rld_SaveRlmDwCellChangeInd);
    p_rld_SaveRlmDwCellChangeInd = x.p_Main;
    s_rld_ExecTimePacketCellChangeOrder = pca;
    x.p_Main = nullptr;
    if (s_rld_FilterFromMac.v_FilterType == 0) {  // packet idle: the MAC has layer 1 send the PCA
      t_MsgHeader* m = rld0_10NewMsg(PROCESS_MAC, RAL_DW_START_CTRL_ACK_REQ, sizeof(t_mac_RalDwStartCtrlAckReq));
      if (m != nullptr) {
        static_cast<t_mac_RalDwStartCtrlAckReq*>(rld0_Body(m))->v_PollingExecTime =
            (static_cast<u32>(pca.v_TdmaFrame) << 16) | pca.v_Qb;
        Rtk05_10SendFilledMsgToProcess(m);
      }
    }
  }
  if (x.p_Main != nullptr && (mt == kMtPda || mt == kMtPua || mt == 7)) {
    const u32 poll = x.v_Polled == 1 ? v_rld_PollingExecTime : 0xFFFFFFFFu;
    void* b = rld0_Body(x.p_Main);
    if (mt == kMtPda)
      static_cast<t_mac_RalPeerDwAssignReq*>(b)->v_PollingExecTime = poll;
    else if (mt == kMtPua)
      static_cast<t_mac_RalPeerUpAssignReq*>(b)->v_PollingExecTime = poll;
    else
      static_cast<t_mac_RalPeerTimeslotReconfReq*>(b)->v_PollingExecTime = poll;
  }
  Queue(x.p_Main);
  Queue(x.p_Paging);
}

// Reads a polling request's address again for its PCA: the burst type it asks for, or false.
bool PollingRequestBurst(const u8* pp_Msg, u8 vp_Len) {
  u32 cur = 8;
  bool over = false;
  const u32 bits = static_cast<u32>(vp_Len) * 8;
  auto get = [&](u32 n) { return lint03_01Get1to32Bits(pp_Msg, &cur, n, bits, &over); };
  bool match = false;
  if (get(1) == 0) {
    cur += 6;  // Global TFI: accepted as such
    match = true;
  } else if (get(1) == 0) {
    const u32 tlli = get(32);
    match = tlli == s_rld_FilterFromRRM.v_NewTlli || (tlli != 0 && tlli == s_rld_FilterFromRRM.v_OldTlli);
  } else if (get(1) == 0 && s_rld_FilterFromMac.v_FilterType == 2) {
    match = get(16) == s_rld_FilterFromMac.v_Tqi;
  } else {
    rld0_20Report(RLD_ERR_POLL_ADDRESS);
    return false;
  }
  const u32 type = get(1);
  if (over || !match) return false;
  v_rld_BurstType = type == 1 ? RLD_BURST_BLOCK : RLD_BURST_ACCESS;
  return true;
}

}  // namespace

// ---- Indication ---------------------------------------------------------------------------------------------------
void rld1_20StartIndication() {
  for (u8 i = 0; i < v_rld_NbControlMessages; ++i) RtkReleaseMemory(a_rld_ControlMessageList[i]);
  v_rld_NbControlMessages = 0;
  v_rld_NbPuan = 0;
}

void rld1_21EndIndication() {
  for (u8 i = 0; i < v_rld_NbControlMessages; ++i) Rtk05_10SendFilledMsgToProcess(a_rld_ControlMessageList[i]);
  v_rld_NbControlMessages = 0;
  t_RtkState s = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_RLD, &s);
  const bool loop_back = s != s_rld_Idle && s != s_rld_Transfer;  // test mode: released unread
  for (u8 i = 0; i < v_rld_NbPuan; ++i) {
    const PendingPuan& p = a_rld_PacketUplinkAckNackList[i];
    if (!loop_back) rlu26_00AnalysePacketUplinkAckNack(p.a_Msg, p.v_TdmaFrame, p.v_Length);
  }
  v_rld_NbPuan = 0;
}

// ---- Reception ----------------------------------------------------------------------------------------------------
void rld1_25ReceiveCtrlBlock(const t_pdu_down_entry* pp_Entry, u8 vp_Channel) {
  t_rld_ControlBlock& c = s_rld_ControlBlock;
  const u8* d = pp_Entry->pdu_down.pdu_block->data;
  t_rld_ControlBlockHeader& h = c.s_BlockHeader;
  h = {};
  h.v_PayloadType = static_cast<u8>(d[0] >> 6);
  h.v_RRBP = static_cast<u8>((d[0] >> 4) & 3);
  h.v_SP = static_cast<u8>((d[0] >> 3) & 1);
  h.v_USF = static_cast<u8>(d[0] & 7);
  c.s_BlockInfo.v_TdmaFrame = pp_Entry->exec_time.tdma_frame;
  c.s_BlockInfo.v_QB = pp_Entry->exec_time.qb;
  c.s_BlockInfo.v_FullPccch = pp_Entry->pdu_down.full_pccch;
  rld1_31TraceCsChange(c.s_BlockInfo.v_CS, pp_Entry->pdu_down.pdu_block->cs);
  c.s_BlockInfo.v_CS = pp_Entry->pdu_down.pdu_block->cs;
  c.v_ReceptionChannel = vp_Channel;
  if (h.v_PayloadType == 1) {
    c.p_Data = d + 1;
    c.v_DataLgth = 22;
    c.v_MessageType = static_cast<u8>(c.p_Data[0] >> 2);
  } else {
    h.v_RBSN = static_cast<u8>(d[1] >> 7);
    h.v_RTI = static_cast<u8>((d[1] >> 2) & 0x1F);
    h.v_FS = static_cast<u8>((d[1] >> 1) & 1);
    h.v_AC = static_cast<u8>(d[1] & 1);
    if (h.v_AC) {
      h.v_PR = static_cast<u8>(d[2] >> 6);
      h.v_TFI = static_cast<u8>((d[2] >> 1) & 0x1F);
      h.v_D = static_cast<u8>(d[2] & 1);
    }
    c.p_Data = d + 2 + h.v_AC;
    c.v_DataLgth = static_cast<u8>(21 - h.v_AC);
    c.v_MessageType = h.v_RBSN == h.v_FS ? RLD_MSG_UNKNOWN : static_cast<u8>(c.p_Data[0] >> 2);
  }
  v_rld_AckQueue = L1_PQ_DL_CTRL_ACK;
  v_rld_BurstType = (h.v_SP == 1 && c.v_MessageType == kMtPcco) ? RLD_BURST_ACCESS : RLD_BURST_BLOCK;
  // The optional TFI of the header: ours only for the direction of a TBF the MAC gave us.
  const t_FilterFromMac& f = s_rld_FilterFromMac;
  if (h.v_AC) {
    const bool dw = h.v_D == 1 && (f.v_FilterType == 3 || f.v_FilterType == 5) && h.v_TFI == f.v_DwTfi;
    const bool up = h.v_D == 0 && (f.v_FilterType == 4 || f.v_FilterType == 5) && h.v_TFI == f.v_UpTfi;
    if (up) v_rld_AckQueue = L1_PQ_UL_CTRL_ACK;
    v_rld_TFIInMACHeader = (dw || up) ? 0 : 1;
  } else {
    v_rld_TFIInMACHeader = 2;
  }
  v_rld_AckBlock = 0;
  if (h.v_PayloadType == 1 || (h.v_RBSN == 0 && h.v_FS == 1)) {
    v_rld_CtrlAck = h.v_PayloadType == 1 ? 3 : 2;
    AckNowOrLater(c.p_Data, c.v_DataLgth);
    AnalyseCtrlMessage(c.p_Data, c.v_DataLgth);
    return;
  }
  if (h.v_RBSN == 1 && h.v_FS == 0) {  // a second segment that is not the last: no such block
    rld0_20Report(RLD_ERR_BAD_SEGMENT);
    return;
  }
  // One of two segments.
  const u8 n = SegmentsKept();
  for (u8 i = 0; i < v_rld_NbSavedSegments && i < n; ++i) {
    SavedSegment& s = a_rld_SaveControlBlock[i];
    if (s.v_RTI != h.v_RTI) continue;
    if (s.v_BlockIndex == h.v_RBSN) return;  // the same segment again
    u8 msg[RLD_CTRL_MSG_MAX] = {};
    u8 len;
    if (s.v_BlockIndex == 0) {
      std::memcpy(msg, s.a_Block, s.v_BlockLgth);
      std::memcpy(msg + s.v_BlockLgth, c.p_Data, c.v_DataLgth);
    } else {
      std::memcpy(msg, c.p_Data, c.v_DataLgth);
      std::memcpy(msg + c.v_DataLgth, s.a_Block, s.v_BlockLgth);
    }
    len = static_cast<u8>(s.v_BlockLgth + c.v_DataLgth);
    DropSegment(i);
    c.v_MessageType = static_cast<u8>(msg[0] >> 2);
    v_rld_CtrlAck = 3;
    AckNowOrLater(msg, len);
    AnalyseCtrlMessage(msg, len);
    return;
  }
  while (v_rld_NbSavedSegments >= n) DropSegment(0);
  SavedSegment& s = a_rld_SaveControlBlock[v_rld_NbSavedSegments++];
  std::memcpy(s.a_Block, c.p_Data, c.v_DataLgth);
  s.v_BlockLgth = c.v_DataLgth;
  s.v_BlockIndex = h.v_RBSN;
  s.v_RTI = h.v_RTI;
  s.v_TimerOperationType = StartT3200();
  v_rld_CtrlAck = h.v_RBSN == 1 ? 1 : 2;
}

void rld1_36T3200Expiry(u16 vp_Op) {
  for (u8 t = 0; t < RLD_NB_T3200; ++t)
    if (a_rld_T3200OperationType[t] == vp_Op) v_rld_T3200Running &= static_cast<u8>(~(1u << t));
  for (u8 i = 0; i < v_rld_NbSavedSegments; ++i) {
    if (a_rld_SaveControlBlock[i].v_TimerOperationType != vp_Op) continue;
    a_rld_SaveControlBlock[i].v_TimerOperationType = 0;  // expired: nothing to stop
    DropSegment(i);
    return;
  }
}

// ---- Packet Control Acknowledgement -------------------------------------------------------------------------------
void rld1_31AckControlOrDataBlock(u8 vp_Form, u16 vp_Frame, u8 vp_Rrbp, u16 vp_Qb, const u8* pp_Msg, u8 vp_MsgLength) {
  u8 mt = 0;
  u8 priority = 0;
  u8 queue = v_rld_AckQueue;
  if (vp_Form == 1) {
    const t_rld_ControlBlock& c = s_rld_ControlBlock;
    mt = c.v_MessageType;
    if (c.s_BlockHeader.v_SP != 1 || !KnownType(mt)) return;
    if (mt == kMtPmo && c.v_ReceptionChannel == RLD_CHANNEL_PCCCH) return;
    if (mt == kMtPpr && !PollingRequestBurst(pp_Msg, vp_MsgLength)) return;
    if (mt == kMtPuan && vp_MsgLength > 2 && (pp_Msg[2] & 0x20) != 0) priority = 1;
  } else {
    v_rld_CtrlAck = 3;
    v_rld_BurstType = RLD_BURST_BLOCK;
    queue = L1_PQ_DL_CTRL_ACK;
  }
  const u8 filter = s_rld_FilterFromMac.v_FilterType;
  const u8 ack_type = static_cast<u8>(s_rld_FilterFromRRM.v_CtrlAck >> 4);
  const bool block = (filter == 3 || filter == 4 || filter == 5 || mt == kMtPda || mt == kMtPua) && ack_type == 0 &&
                     v_rld_BurstType != RLD_BURST_ACCESS;
  u8 b[MAC_CTRL_BLOCK];
  mac09_01EncodePacketControlAck(b, block ? 1 : 0, (s_rld_FilterFromRRM.v_CtrlAck & 0xF) == 1 ? 1 : 0, v_rld_TlliToSend,
                                 v_rld_RetryBit, v_rld_CtrlAck);
  const t_ExecTime exec = rld1_07PollExecTime(vp_Frame, vp_Rrbp, vp_Qb);
  if (vp_Form == 1) v_rld_PollingExecTime = (static_cast<u32>(exec.v_TdmaFrame) << 16) | exec.v_Qb;
  rld1_10FifoSend(queue, block ? 0 : 1, priority, 0, exec, b, 0, 0, 0);
}

// ---- Layer 1's answers ---------------------------------------------------------------------------------------------
void rld1_40TxAnswer(const t_MsgHeader* pp_Msg, u8 vp_Sent) {
  const auto* a = reinterpret_cast<const t_pack_tx_PDCH_rej*>(pp_Msg);
  const t_exec_time& e = a->exec_time;
  const u8 id = a->s_MsgHeader.v_message_id;
  const u8 filter = s_rld_FilterFromMac.v_FilterType;
  if (id == 0 && a->s_MsgHeader.v_queue_id == L1_PQ_DL_ACK_NACK) rld1_13PdanAnswered(e);
  if (id == 1 && Is(s_rld_ExecTimeChannelDesc, e)) {
    Unset(s_rld_ExecTimeChannelDesc);
    if (vp_Sent)
      rld0_11SendEmpty(PROCESS_MAC, RAL_DW_TBF_CHANNEL_REQUEST_RSP);
    else
      v_rld_ChannelDescriptionToBeSend = 1;
  }
  // Any final PDAN layer 1 sent is the final acknowledgement, whichever frame it went in: the
  // TBF is then over for the network, whose next assignment starts a new one.
  const bool final_pdan = a->s_MsgHeader.v_queue_id == L1_PQ_DL_ACK_NACK && rld1_14FinalPdanAnswered(e);
  if (vp_Sent && (final_pdan || Is(s_rld_ExecTimeRelease, e))) {
    if (Is(s_rld_ExecTimeRelease, e)) Unset(s_rld_ExecTimeRelease);
    rld0_40FinalAckTransmitted();
  } else if (Is(s_rld_ExecTimeRelease, e) && id == 0 && s_rld_ExecTimeChannelDesc.v_TdmaFrame == RLD_UNSET) {
    // Refused: an older final PDAN still waiting takes its place for a channel request.
    s_rld_ExecTimeRelease = rld1_15NewestFinalPdan();
  }
  if (Is(s_rld_ExecTimeFAI, e)) {
    // The uplink TBF ends once the acknowledgement of its final ack/nack is done with: sent, or
    // refused by layer 1 (its block missed). Every block is acknowledged; waiting on would hold
    // the uplink in a TBF the network is ending (it repeats the ack/nack, N3103, then T3169).
    Unset(s_rld_ExecTimeFAI);
    rlu26_00AnalysePacketUplinkAckNack(nullptr, 0, 0);
  }
  Serve(s_rld_ExecTimePacketTbfRelease, p_rld_SavedPacketTbfRelease, e, vp_Sent);
  Serve(s_rld_ExecTimePacketTbfRelease2, p_rld_SavedPacketTbfRelease2, e, vp_Sent);
  if (Is(s_rld_ExecTimePacketCellChangeOrder, e)) {
    if (filter == 0) {
      t_MsgHeader* m = rld0_10NewMsg(PROCESS_MAC, RAL_DW_END_CTRL_ACK_REQ, sizeof(t_mac_RalDwEndCtrlAckReq));
      if (m != nullptr) {
        static_cast<t_mac_RalDwEndCtrlAckReq*>(rld0_Body(m))->v_CtrlAckStatus = vp_Sent ? 0 : 2;
        Rtk05_10SendFilledMsgToProcess(m);
      }
    }
    Serve(s_rld_ExecTimePacketCellChangeOrder, p_rld_SaveRlmDwCellChangeInd, e, vp_Sent);
  }
}
