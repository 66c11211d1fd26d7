// The transmit engine of the RLC uplink: RLC data blocks cut from the current LLC frame with
// length indicators and, during contention resolution, the TLLI (3GPP TS 44.060 10.2.2, 10.4);
// the countdown value (9.3.1); the window of 64 blocks with V(B); what goes to layer 1 (negatively
// acknowledged blocks, then new ones, then a cyclic resend) and layer 1's confirmations.
#include <cstddef>
#include <cstring>

#include "din3def.h"
#include "l1a_mp.h"
#include "rlu_int.h"
#include "rtkconf.h"
#include "tra.h"

// Slots are reused as a ring of RLU_NB_BLOCKS records while BSNs wrap at RLU_SNS, so a slot and a
// BSN can be matched only through their common distance from V(A).
t_rlu_UplinkRlcDataBlock a_UplinkRlcDataBlock[RLU_NB_BLOCKS];
// Its indices follow each other round the ring: v_VaIndex, v_VsIndex (confirmed by layer 1),
// v_VsSendIndex (handed to layer 1), v_VsBuildIndex (built). Compare them only as distances
// through rlu_Mod80, because the raw values wrap.
t_rlu_BlockBuffer s_rlu_BlockBuffer;
t_rlu_BlockBufferMngt s_rlu_BlockBufferMngt;
u8 a_rlu_Vb[RLU_SNS];
u16 a_rlu_SendBlockBuffer[RLU_SNS];
u8 v_rlu_NbBlocksInL1s;
u8 a_rlu_BsnInL1SBuffer[RLU_RING];
u8 v_rlu_BsnInL1sBufferIndex;
const u8 a_rlu_CodingSchemeBytes[4] = {22, 32, 38, 52};

namespace {
t_req s_rlu_MpPackTxPdchReq;
// The numbering matters: ResendPending takes every state below VB_NACKED as still unanswered, and
// rlu18_ResetBlockBuffer sets VB_INVALID by filling the array with zeros.
constexpr u8 VB_INVALID = 0, VB_PENDING = 1, VB_NACKED = 2, VB_ACKED = 3;
constexpr u8 MAX_BUILT = 3, MAX_RESENT = 6, MAX_LAST_REPEATS = 4;
constexpr u8 PADDING = 0x2B;

u8 Room() {
  // The comparison comes first because the count may exceed the buffer size; the u8 result of a
  // plain subtraction would then wrap to a large room.
  return v_rlu_NbBlocksInL1s < s_rlu_TbfMngt.v_L1sBufferSize ? s_rlu_TbfMngt.v_L1sBufferSize - v_rlu_NbBlocksInL1s : 0;
}
bool L1Full() { return Room() == 0; }
// BSN of the next block to hand to layer 1.
u8 SendBsn() {
  return rlu_Mod128(s_rlu_BlockBufferMngt.v_VaBsn +
                    rlu_Mod80(s_rlu_BlockBuffer.v_VsSendIndex - s_rlu_BlockBuffer.v_VaIndex));
}
// A resent block carries SI = 1 while the window is full.
void SetStall(t_rlu_UplinkRlcDataBlock& r) {
  // The distance is counted from the send index, so blocks handed over but not yet confirmed fill
  // the window too. Only bit 1 of the header changes; the countdown value stays as it was when the
  // block was built.
  const bool full = rlu_Mod80(s_rlu_BlockBuffer.v_VsSendIndex - s_rlu_BlockBuffer.v_VaIndex) >= RLU_WINDOW;
  r.MacHeader = static_cast<u8>((r.MacHeader & ~0x02) | (full ? 0x02 : 0));
}
}  // namespace

// The remainder of a negative number is negative in C++, hence the second addition: -1 gives 79
// with 80 blocks, so index differences can be passed in directly.
u8 rlu_Mod80(s32 v) { return static_cast<u8>(((v % RLU_NB_BLOCKS) + RLU_NB_BLOCKS) % RLU_NB_BLOCKS); }
// The mask also wraps negative differences (-1 gives 127), but only as long as RLU_SNS is a power
// of two.
u8 rlu_Mod128(s32 v) { return static_cast<u8>(v & (RLU_SNS - 1)); }
u8 rlu_IndexOfBsn(u8 vp_Bsn) {
  return rlu_Mod80(s_rlu_BlockBuffer.v_VaIndex + rlu_Mod128(vp_Bsn - s_rlu_BlockBufferMngt.v_VaBsn));
}

u8 rlu18_22NbBytesCodingScheme(u8 vp_Cs) { return a_rlu_CodingSchemeBytes[vp_Cs & 3]; }

u8 rlu18_DataOctetsPerBlock(u8 vp_ContentionResolved) {
  const t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  // The result must agree with the data area the builder fills: coding scheme index 0 has 22
  // bytes, so 20 octets, at data indices 0 to 19. With the TLLI four more go, which leaves 16.
  if (vp_ContentionResolved != 0) return static_cast<u8>(rlu18_22NbBytesCodingScheme(t.v_DataCs) - 2);
  return static_cast<u8>(rlu18_22NbBytesCodingScheme(t.v_TlliCs == 1 ? t.v_DataCs : 0) - 6);
}

u8 rlu18_04ComputeCVvalue(u8 vp_P, s32 vp_N) {
  const u8 T = s_rlu_ResourceMngt.v_TimeslotAlloc;
  if (vp_N < 1) {
    rlu_Report(RLU_ERR_CV_N);
    return 0;
  }
  if (vp_P == 0) {
    rlu_Report(RLU_ERR_CV_P);
    return 15;
  }
  if (T == 0) {
    rlu_Report(RLU_ERR_CV_T);
    return 15;
  }
  // Both divisions round up. With P = 20, N = 95 and T = 2, five blocks are needed, four follow
  // the present one, and they take two more block periods, so the value is 2. It is 0 only when
  // this block is the last.
  const s32 blocks = (vp_N + vp_P - 1) / vp_P;
  const s32 x = blocks - 1;
  const s32 cv = (x + T - 1) / T;
  // A value above v_BsCvMax becomes 15, which means that the countdown has not begun.
  return cv > s_rlu_TbfMngt.v_BsCvMax ? 15 : static_cast<u8>(cv);
}

// The countdown value the octets still needed give (15 when none are needed).
u8 rlu18_CurrentCv() {
  const s16 n = s_rlu_ResourceMngt.v_NbOctetNeeded;
  if (n < 1 || s_rlu_ResourceMngt.v_TimeslotAlloc == 0) return 15;
  return rlu18_04ComputeCVvalue(
      rlu18_DataOctetsPerBlock(s_rlu_TbfMngt.v_TlliContentionResolved || !s_rlu_TbfMngt.v_TlliContention), n);
}

namespace {
void FillHeaders(u8 vp_Resolved, u8 vp_Bsn, t_rlu_UplinkRlcDataBlock& r) {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  const u8 P = rlu18_DataOctetsPerBlock(vp_Resolved);
  // N is read before the builder subtracts anything, so the countdown value counts this block
  // among those still to come. FillHeaders therefore has to run before the copy loop.
  s16 N = s_rlu_ResourceMngt.v_NbOctetNeeded;
  if (N == 0) rlu_Report(RLU_ERR_HEADER_NEEDED);
  const u8 cv = rlu18_04ComputeCVvalue(P, N);
  if (cv == 0) {
    t.v_LastBlockBuilt = 1;
    t.v_BsnOfLastBlock = vp_Bsn;
  }
  r.BlockCpt = vp_Bsn;
  r.CodingScheme = (vp_Resolved == 0 && t.v_TlliCs == 0) ? 0 : t.v_DataCs;
  r.p_LastBoundaryFrame = nullptr;
  r.MacHeader = static_cast<u8>((cv << 2) | (t.v_RetryBit & 1));
  r.RlcHeader1 = static_cast<u8>(((t.v_Tfi & 0x1F) << 1) | (vp_Resolved == 0 ? 1 : 0));
  // E starts as 1, meaning no length indicator; the builder clears it when it inserts the first
  // one.
  r.RlcHeader2 = static_cast<u8>((vp_Bsn << 1) | 1);
  if (vp_Resolved == 0) {
    r.RlcData[0] = static_cast<u8>(t.v_Tlli >> 24);
    r.RlcData[1] = static_cast<u8>(t.v_Tlli >> 16);
    r.RlcData[2] = static_cast<u8>(t.v_Tlli >> 8);
    r.RlcData[3] = static_cast<u8>(t.v_Tlli);
  }
}

void LessNeeded(s32 vp_By, u32 vp_Err) {
  s32 n = s_rlu_ResourceMngt.v_NbOctetNeeded - vp_By;
  if (n < 0) {
    n = 0;
    rlu_Report(vp_Err);
  }
  s_rlu_ResourceMngt.v_NbOctetNeeded = static_cast<s16>(n);
}
}  // namespace

void rlu18_21BuildRLCDataBlock(u8 vp_Resolved, u8 vp_Index) {
  t_rlu_UplinkRlcDataBlock& r = a_UplinkRlcDataBlock[vp_Index];
  t_rlu_LlcCurrentFrame& c = s_rlu_LlcCurrentFrame;
  // The BSN follows from the slot's distance to V(A): with v_VaIndex 78 and V(A) 126, slot 1 is
  // three further on and gets BSN 1.
  const u8 bsn = rlu_Mod128(rlu_Mod80(vp_Index - s_rlu_BlockBuffer.v_VaIndex) + s_rlu_BlockBufferMngt.v_VaBsn);
  // The BSN may still carry the state of a block sent one cycle earlier. A leftover VB_ACKED would
  // survive the confirmation and keep the new block from ever being resent cyclically.
  a_rlu_Vb[bsn] = VB_INVALID;
  FillHeaders(vp_Resolved, bsn, r);
  const u8 cv = static_cast<u8>((r.MacHeader >> 2) & 0x0F);
  const s32 L = rlu18_22NbBytesCodingScheme(r.CodingScheme) - 3;  // last data index
  s32 S = vp_Resolved == 0 ? 4 : 0;
  u8 nLi = 0;
  bool lastHasLi = false, exactFill = false;
  // Each pass copies one piece of the current frame. A piece that ends before the block does gets
  // a length indicator, and the loop goes on with the frame that rlu18_15GoToNextLlcFrame has made
  // current, if there is one.
  while (S <= L && c.p_LlcFramePtr != nullptr) {
    u8* f = c.p_LlcFramePtr;
    const s32 left = static_cast<s32>(rlu_FrameSize(f)) - c.v_DataIndex;
    s32 n = left < L - S + 1 ? left : L - S + 1;
    // Example with 20 free octets and 20 left in the frame: 19 are copied, the indicator takes the
    // last place, and one octet waits for the next block. In the last block (countdown value 0)
    // nothing follows, so the frame fills it without an indicator.
    exactFill = left == L - S + 1 && cv != 0;
    if (exactFill) {
      // The frame would end with the block: its last octet opens the next block, so that the
      // frame's end gets a length indicator there.
      n -= 1;
      // The octet count already includes one indicator per frame, but here the frame costs two,
      // one in this block and one in the next. Here 21 needed becomes 22, then 2 after the 19 data
      // octets and the indicator.
      s_rlu_ResourceMngt.v_NbOctetNeeded = static_cast<s16>(s_rlu_ResourceMngt.v_NbOctetNeeded + 1);
    }
    std::memcpy(&r.RlcData[S], f + f[8] + c.v_DataIndex, static_cast<std::size_t>(n));
    c.v_DataIndex = static_cast<u16>(c.v_DataIndex + n);
    S += n;
    LessNeeded(n, RLU_ERR_BUILD_NEEDED);
    lastHasLi = false;
    if (S <= L) {
      // Indicators stand together at the front, so the data behind them, including the TLLI if
      // present, moves up one octet to make room for the new one.
      std::memmove(&r.RlcData[nLi + 1], &r.RlcData[nLi], static_cast<std::size_t>(S - nLi));
      // The length sits above the M and E bits. Both start as 1: M is cleared after the loop if no
      // data follows, E as soon as another indicator is added behind it.
      r.RlcData[nLi] = static_cast<u8>((n << 2) | 0x02 | 0x01);
      if (nLi == 0)
        r.RlcHeader2 = static_cast<u8>(r.RlcHeader2 & ~1);
      else
        r.RlcData[nLi - 1] = static_cast<u8>(r.RlcData[nLi - 1] & ~1);
      ++nLi;
      ++S;
      LessNeeded(1, RLU_ERR_BUILD_LI);
      lastHasLi = true;
    }
    if (c.v_DataIndex >= rlu_FrameSize(f)) {
      // A later frame ending in the same block overwrites this, so the record names the last one.
      // rlu21_18AcknowledgeLlcFrames then completes the sent list up to and including that frame.
      r.p_LastBoundaryFrame = f;
      rlu18_15GoToNextLlcFrame();
    }
    if (exactFill) break;
  }
  if (nLi != 0 && lastHasLi) {
    r.RlcData[nLi - 1] = static_cast<u8>(r.RlcData[nLi - 1] & ~0x02);  // no further frame in the block
    // The piece does not end its frame, so its length must not be given as an end; the value 0
    // says that the frame continues in the next block.
    if (exactFill) r.RlcData[nLi - 1] = 0x01;                          // LI 0, M 0, E 1
  }
  for (s32 i = S; i <= L; ++i) r.RlcData[i] = PADDING;
  r.RlcData[L + 1] = 0;
}

void rlu18_L1Request(t_req& pp_Req, u16 vp_Op, u16 vp_Length, u8 vp_Queue) {
  std::memset(&pp_Req, 0, sizeof pp_Req);
  t_l1s_Header& h = pp_Req.s_MsgHeader;
  h.s_FsmHeader.v_Length = vp_Length;
  h.s_FsmHeader.s_Transmitter = RLU_ID;
  h.s_FsmHeader.s_Receiver = Rtk_Identity(0, L1S_PROCESS);
  h.s_FsmHeader.v_OperationType = vp_Op;
  h.v_queue_id = vp_Queue;
}

// Layer 1 reads a queued block's record as its whole-block layout.
static_assert(offsetof(t_rlu_UplinkRlcDataBlock, BlockCpt) == offsetof(t_pdtch_block, bsn) &&
              offsetof(t_rlu_UplinkRlcDataBlock, CodingScheme) == offsetof(t_pdtch_block, cs) &&
              offsetof(t_rlu_UplinkRlcDataBlock, MacHeader) == offsetof(t_pdtch_block, data) &&
              offsetof(t_rlu_UplinkRlcDataBlock, DspByte) - offsetof(t_rlu_UplinkRlcDataBlock, MacHeader) + 1 >=
                  L1_PDTCH_BLOCK_OCTETS);

namespace {
// Blocks handed to layer 1 since the start (wraps): the first field of each block's trace.
u8 v_rlu_TracedBlocks = 0;

// One field of a block sent, as an application trace of the RLC uplink (one octet of data).
void TraceField(u8 vp_Code, u8 vp_Value) { tra1_2TraceApplOutput(PROCESS_RLU, 0, vp_Code, nullptr, 1, &vp_Value); }

// The fields of a block sent (3GPP TS 44.060 10.2.2): trace codes 91 to 100 in order: counter,
// coding scheme, payload type, CV, SI, R, TFI, TI, BSN, E.
void TraceBlock(const t_rlu_UplinkRlcDataBlock& r) {
  TraceField(RLU_TRACE_BLOCK_COUNTER, v_rlu_TracedBlocks++);
  TraceField(RLU_TRACE_BLOCK_COUNTER + 1, r.CodingScheme);
  TraceField(RLU_TRACE_BLOCK_COUNTER + 2, static_cast<u8>(r.MacHeader >> 6));
  TraceField(RLU_TRACE_BLOCK_COUNTER + 3, static_cast<u8>((r.MacHeader >> 2) & 0x0F));
  TraceField(RLU_TRACE_BLOCK_COUNTER + 4, static_cast<u8>((r.MacHeader >> 1) & 1));
  TraceField(RLU_TRACE_BLOCK_COUNTER + 5, static_cast<u8>(r.MacHeader & 1));
  TraceField(RLU_TRACE_BLOCK_COUNTER + 6, static_cast<u8>((r.RlcHeader1 >> 1) & 0x1F));
  TraceField(RLU_TRACE_BLOCK_COUNTER + 7, static_cast<u8>(r.RlcHeader1 & 1));
  TraceField(RLU_TRACE_BSN, static_cast<u8>(r.RlcHeader2 >> 1));
  TraceField(RLU_TRACE_BLOCK_COUNTER + 9, static_cast<u8>(r.RlcHeader2 & 1));
}
}  // namespace

// The request carries the address of the ring record, not a copy of the whole block, so a slot
// must not be rebuilt while layer 1 may still read it.
void rlu18_10SendUplinkRlcDataBlock(u8 vp_Index) {
  t_rlu_UplinkRlcDataBlock& r = a_UplinkRlcDataBlock[vp_Index];
  TraceBlock(r);
  a_rlu_BsnInL1SBuffer[v_rlu_BsnInL1sBufferIndex] = static_cast<u8>(r.BlockCpt);
  v_rlu_BsnInL1sBufferIndex = static_cast<u8>((v_rlu_BsnInL1sBufferIndex + 1) % RLU_RING);
  t_req& q = s_rlu_MpPackTxPdchReq;
  rlu18_L1Request(q, MP_pack_tx_PDCH_req, 52, L1_PQ_TBF_DATA);
  t_pack_tx_PDCH_req& m = q.tx;
  m.exec_time.tdma_frame = 0;
  m.exec_time.qb = 0;
  // Layer 1 takes the block's number, coding scheme and first octets from the record it queues;
  // the record's pointer names the whole block.
  m.pdu_up.pdtch.p_data = &r;
  m.pdu_up.pacch_nb.bsn = r.BlockCpt;
  m.pdu_up.pacch_nb.cs = r.CodingScheme;
  std::memcpy(m.pdu_up.pacch_nb.data, &r.MacHeader, sizeof m.pdu_up.pacch_nb.data);
  l1s19_0FifoSend(&q);
}

void rlu18_ClearL1s() {
  // The flag lets one clear request through; further calls do nothing until it is lowered
  // elsewhere.
  if (Flag_ClearL1sAlreadySent != 0) return;
  t_req q;
  rlu18_L1Request(q, MP_pack_clr_PDCH_req, sizeof(t_pack_clr_PDCH_req), L1_PQ_TBF_DATA);
  l1s19_0FifoSend(&q);
  Flag_ClearL1sAlreadySent = 1;
}

namespace {
void SendAndCount(u8 vp_Index) {
  rlu18_10SendUplinkRlcDataBlock(vp_Index);
  v_rlu_NbBlocksInL1s = static_cast<u8>(v_rlu_NbBlocksInL1s + 1);
}

// Negatively acknowledged blocks: 1 when layer 1 is full.
u8 ResendNacked() {
  t_rlu_BlockBufferMngt& m = s_rlu_BlockBufferMngt;
  u8 sent = 0;
  for (u8 bsn = m.v_VaBsn; bsn != m.v_VsBsn; bsn = rlu_Mod128(bsn + 1)) {
    if (L1Full()) return 1;
    if (a_rlu_Vb[bsn] != VB_NACKED) continue;
    const u8 idx = rlu_IndexOfBsn(bsn);
    SetStall(a_UplinkRlcDataBlock[idx]);
    SendAndCount(idx);
    a_rlu_Vb[bsn] = VB_PENDING;
    // The cyclic resend starts again from the oldest block after a negative acknowledgement was
    // served.
    m.v_PendingAckBsn = m.v_VaBsn;
    // After six blocks with room left, a wake-up is posted for the rest and 0 is returned, so new
    // blocks still get their turn in this pass.
    if (++sent >= MAX_RESENT && !L1Full()) {
      rlu_PostWakeUp(1);
      return 0;
    }
  }
  return L1Full() ? 1 : 0;
}

// New blocks: 1 when layer 1 is full.
u8 NewBlocks(u8 vp_Resolved) {
  t_rlu_BlockBuffer& b = s_rlu_BlockBuffer;
  u8 built = 0;
  // With v_BsCvMax = 6 the limit is 27 blocks, counting those already in v_rlu_N3104 and those
  // built but unconfirmed.
  const s32 limit = 3 * (s_rlu_TbfMngt.v_BsCvMax + 3);
  for (;;) {
    const u8 waiting = rlu_Mod80(b.v_VsSendIndex - b.v_VsIndex) < rlu_Mod80(b.v_VsBuildIndex - b.v_VsIndex);
    if (waiting && !L1Full() && s_rlu_TbfMngt.v_WindowStall == 0 &&
        rlu_Mod80(b.v_VsSendIndex - b.v_VaIndex) < RLU_WINDOW) {
      SendAndCount(b.v_VsSendIndex);
      b.v_VsSendIndex = rlu_Mod80(b.v_VsSendIndex + 1);
      continue;
    }
    const u8 unconfirmed = rlu_Mod80(b.v_VsBuildIndex - b.v_VsIndex);
    // During contention resolution no more new blocks are built than N3104 may still count.
    const bool budget = s_rlu_TbfMngt.v_TlliContention == 0 || s_rlu_TbfMngt.v_TlliContentionResolved != 0 ||
                        v_rlu_N3104 + unconfirmed < limit;
    if (s_rlu_LlcCurrentFrame.p_LlcFramePtr != nullptr && rlu_Mod80(b.v_VsBuildIndex - b.v_VsSendIndex) < Room() &&
        built < MAX_BUILT && budget && unconfirmed < RLU_NB_SEGM &&
        rlu_Mod80(b.v_VsBuildIndex - b.v_VaIndex) < RLU_NB_BLOCKS - 1) {
      // The position is saved before the block is cut, since building moves it. If layer 1 is
      // emptied, rlu21_32L1sBufferEmpty goes back to entry 0, the first unconfirmed block.
      t_rlu_LlcSegmInfoBuffer& seg = a_rlu_LlcSegmInfoBuffer[unconfirmed];
      seg.p_LlcFramePtr = s_rlu_LlcCurrentFrame.p_LlcFramePtr;
      seg.v_Index = s_rlu_LlcCurrentFrame.v_DataIndex;
      seg.v_NbOctetNeeded = s_rlu_ResourceMngt.v_NbOctetNeeded;
      rlu18_21BuildRLCDataBlock(vp_Resolved, b.v_VsBuildIndex);
      b.v_VsBuildIndex = rlu_Mod80(b.v_VsBuildIndex + 1);
      ++built;
      continue;
    }
    if (L1Full()) return 1;
    if (built >= MAX_BUILT && budget && s_rlu_LlcCurrentFrame.p_LlcFramePtr != nullptr) rlu_PostWakeUp(1);
    return 0;
  }
}

// The cyclic resend of blocks pending acknowledgement.
void ResendPending() {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  t_rlu_BlockBufferMngt& m = s_rlu_BlockBufferMngt;
  // Only blocks already handed to layer 1 once are sent again.
  u8 end = t.v_LastBlockBuilt != 0 ? rlu_Mod128(t.v_BsnOfLastBlock + 1) : m.v_VsBsn;
  if (rlu_Mod128(end - m.v_VaBsn) > rlu_Mod128(SendBsn() - m.v_VaBsn)) end = SendBsn();
  const u8 span = rlu_Mod128(end - m.v_VaBsn);
  if (span == 0) return;
  if (rlu_Mod128(m.v_PendingAckBsn - m.v_VaBsn) >= span) m.v_PendingAckBsn = m.v_VaBsn;
  bool any = false;
  // Without at least one unanswered block the sending loop below would circle forever, as it ends
  // only on a full layer 1 or on blocks sent.
  for (u8 i = 0; i < span && !any; ++i) any = a_rlu_Vb[rlu_Mod128(m.v_VaBsn + i)] < VB_NACKED;
  if (!any) return;
  u8 sent = 0;
  while (!L1Full()) {
    const u8 bsn = m.v_PendingAckBsn;
    if (a_rlu_Vb[bsn] < VB_NACKED) {
      const u8 idx = rlu_IndexOfBsn(bsn);
      SetStall(a_UplinkRlcDataBlock[idx]);
      SendAndCount(idx);
      ++sent;
    }
    m.v_PendingAckBsn = rlu_Mod128(bsn + 1);
    if (m.v_PendingAckBsn == end) m.v_PendingAckBsn = m.v_VaBsn;
    if (sent >= MAX_RESENT) {
      if (t.v_LastBlockBuilt == 0) rlu_PostWakeUp(1);
      return;
    }
  }
}
}  // namespace

void rlu18_20PrepareAndSendRlcDataBlocks(u8 vp_Resolved) {
  if (s_rlu_TbfMngt.v_TbfMode == 1) {
    NewBlocks(vp_Resolved);
    return;
  }
  // A full layer 1 ends the pass at once, which gives negatively acknowledged blocks precedence
  // over new ones and new ones over the cyclic resend.
  if (ResendNacked() != 0) return;
  if (NewBlocks(vp_Resolved) != 0) return;
  const t_rlu_BlockBuffer& b = s_rlu_BlockBuffer;
  if (rlu_Mod80(b.v_VsSendIndex - b.v_VaIndex) >= RLU_WINDOW || s_rlu_TbfMngt.v_LastBlockBuilt != 0) ResendPending();
}

void rlu18_RepeatLastBlockUnackMode() {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  if (t.v_LastBlockBuilt == 0) return;
  t.v_ResentLastBlockUnackMode = 1;
  const u8 idx = rlu_Mod80(s_rlu_BlockBuffer.v_VsBuildIndex - 1);
  u8 n = 0;
  // The repeat count is kept in the TBF data, so a call cut short by a full layer 1 can be
  // continued by a later one, up to four repeats in total.
  while (t.v_NbLastBlockRepeats < MAX_LAST_REPEATS && !L1Full() && n < MAX_LAST_REPEATS) {
    SendAndCount(idx);
    ++t.v_NbLastBlockRepeats;
    ++n;
  }
}

void rlu21_30ConfirmedRlcDataBlock(u16 vp_Frame, u16 vp_Count, const u16* pp_Bsn) {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  t_rlu_BlockBufferMngt& m = s_rlu_BlockBufferMngt;
  t_rlu_BlockBuffer& b = s_rlu_BlockBuffer;
  if (vp_Count > L1_PDU_TX_MAX) vp_Count = L1_PDU_TX_MAX;
  v_rlu_NbBlocksInL1s = vp_Count > v_rlu_NbBlocksInL1s ? 0 : static_cast<u8>(v_rlu_NbBlocksInL1s - vp_Count);
  const u8 T = s_rlu_ResourceMngt.v_TimeslotAlloc == 0 ? 1 : s_rlu_ResourceMngt.v_TimeslotAlloc;
  const u8 vs0 = m.v_VsBsn;
  u8 vs = vs0;
  for (u16 i = 0; i < vp_Count; ++i) {
    const u8 bsn = rlu_Mod128(pp_Bsn[i]);
    // With T = 2, entries 0 and 1 are dated 9 frames back, 2 and 3 are dated 5 back, and later
    // ones 1. The modulus is added before subtracting, so a frame number near zero wraps properly.
    const u16 back = i < T ? 9 : (i < 2 * T ? 5 : 1);
    a_rlu_SendBlockBuffer[bsn] = static_cast<u16>((vp_Frame % RLU_FN_MOD + RLU_FN_MOD - back) % RLU_FN_MOD);
    // A repeated block may be confirmed after its acknowledgement has arrived; it must stay
    // acknowledged.
    if (a_rlu_Vb[bsn] != VB_ACKED) a_rlu_Vb[bsn] = VB_PENDING;
    // A block at or beyond V(S), among those handed to layer 1, moves V(S) past it.
    if (rlu_Mod128(bsn - vs) < rlu_Mod128(SendBsn() - vs)) vs = rlu_Mod128(bsn + 1);
  }
  const u8 k = rlu_Mod128(vs - vs0);
  if (k == 0) return;
  if (s_rlu_LlcCurrentFrame.p_LlcFramePtr == nullptr) s_rlu_ResourceMngt.v_NbOctetNeeded = 0;
  // The saved positions shift by the number of newly confirmed blocks, so that entry 0 again
  // belongs to the block at V(S).
  for (u8 i = 0; i < RLU_NB_SEGM; ++i)
    a_rlu_LlcSegmInfoBuffer[i] = i + k < RLU_NB_SEGM ? a_rlu_LlcSegmInfoBuffer[i + k] : t_rlu_LlcSegmInfoBuffer{};
  t.v_VsAbsoluteBsn = static_cast<u16>(t.v_VsAbsoluteBsn + k);
  // BSN and slot both come from the one absolute count, which keeps them in step although they
  // wrap differently: 130 gives BSN 2 and slot 50.
  m.v_VsBsn = rlu_Mod128(t.v_VsAbsoluteBsn);
  b.v_VsIndex = rlu_Mod80(t.v_VsAbsoluteBsn);
  if (rlu_Mod80(b.v_VsSendIndex - b.v_VaIndex) < rlu_Mod80(b.v_VsIndex - b.v_VaIndex)) b.v_VsSendIndex = b.v_VsIndex;
  if (rlu_Mod80(b.v_VsBuildIndex - b.v_VaIndex) < rlu_Mod80(b.v_VsIndex - b.v_VaIndex)) b.v_VsBuildIndex = b.v_VsIndex;
  const u8 last = rlu_Mod80(b.v_VsIndex - 1);
  t.v_CountdownValue = static_cast<u8>((a_UplinkRlcDataBlock[last].MacHeader >> 2) & 0x0F);
  if (t.v_CountdownValue == 0) t.v_LastBlockSent = 1;
  if (rlu_Mod128(m.v_VsBsn - m.v_VaBsn) >= RLU_WINDOW) t.v_WindowStall = 1;
  rlu21_18AcknowledgeLlcFrames(last, k);
  if (t.v_TbfMode == 1) {
    // No acknowledgement moves V(A) in this mode, so it follows V(S) here and the window never
    // stays stalled.
    m.v_VaBsn = m.v_VsBsn;
    b.v_VaIndex = b.v_VsIndex;
    t.v_WindowStall = 0;
  }
}

void rlu18_ResetBlockBuffer() {
  s_rlu_BlockBuffer = t_rlu_BlockBuffer{};
  s_rlu_BlockBufferMngt = t_rlu_BlockBufferMngt{};
  std::memset(a_rlu_Vb, 0, sizeof a_rlu_Vb);
  v_rlu_NbBlocksInL1s = 0;
  v_rlu_BsnInL1sBufferIndex = 0;
  // 0xFF cannot be a BSN, which ends at 127, so it marks an unused entry.
  std::memset(a_rlu_BsnInL1SBuffer, 0xFF, sizeof a_rlu_BsnInL1SBuffer);
}
