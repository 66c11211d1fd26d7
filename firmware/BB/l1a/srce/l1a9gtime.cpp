// Time arithmetic of the GPRS requests: start-time checks, radio-block
// alignment on the 52-multiframe, the delay to the PSI1 block, execution times
// across a timeslot or cell change, the concatenation of fixed uplink
// allocations, and the dummy paging insertion.
#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1a_mp.h"
#include "l1a_pack.h"

#include "din3def.h"

namespace {
// A timeslot lasts 156.25 bits, which is 625 quarter bits; eight of them make a frame of 5000.
constexpr u16 QB_PER_TS = 625;
constexpr u16 MF52 = 52;
constexpr u8 TS_NONE = 255;

// Takes 32 bits so that the sum of two 16-bit frame numbers does not wrap at 65536 before the
// reduction. 42432 is a multiple of both 13 and 52, so block and multiframe positions survive the
// wrap.
u16 Mod(u32 vp_Frame) { return static_cast<u16>(vp_Frame % L1_FN_MOD); }
}  // namespace

t_l1a_CtxMainPacket* l1a_Packet() { return p_l1a_MainCtx != nullptr ? p_l1a_MainCtx->p_Packet : nullptr; }

u16 l1a9_40AddToExecTime(u16 vp_Frame, u16 vp_N) { return Mod(u32{vp_Frame} + vp_N); }

// The modulus is added first to keep the unsigned difference from going below zero: 2 minus 5
// gives 42429.
u16 l1a9_42SubFromExecTime(u16 vp_Frame, u16 vp_N) { return Mod(u32{vp_Frame} + L1_FN_MOD - vp_N % L1_FN_MOD); }

// Returns how many frames the start lies ahead, across the wrap: start 10 seen from 42430 gives
// 12. A start just gone by shows up as a very large distance, so what exceeds the limit counts as
// 0, the same as no start time or one that is reached now.
u16 l1a9_41CheckStartTime(u16 vp_Start, u16 vp_Ref) {
  if (vp_Start == L1A_START_NONE) return 0;
  const u16 d = Mod(u32{vp_Start} + L1_FN_MOD - vp_Ref % L1_FN_MOD);
  return d <= L1A_START_AHEAD_MAX ? d : 0;
}

// Blocks start at positions 0, 4 and 8 of 13 frames, and position 12 holds no block. The result is
// the number of frames to the next start, so 9 gives 4: the next block is at 13, not 12.
u8 l1a9_32FirstBurstAlignment(u8 vp_Pos13) {
  switch (vp_Pos13) {
    case 1:
    case 5:
    case 10:
      return 3;
    case 2:
    case 6:
    case 11:
      return 2;
    case 3:
    case 7:
    case 12:
      return 1;
    case 9:
      return 4;
    default:
      return 0;  // 0, 4, 8: already on a block boundary
  }
}

// The order is placed on frame T so that a block starts on T + 1. From frame 102 with margin 3 and
// no start time, T is 105; 106 is at position 2 and needs 2 more, so the delay is 5 and the block
// starts at 108. T is left unreduced, so the final difference also holds across the wrap.
u16 l1a9_31ComputeDelayStartTime(const t_gsm_time& sp_Gsm, u16 vp_Start, u16 vp_Margin) {
  u32 T = u32{sp_Gsm.fn_mod42432} + vp_Margin;
  T += l1a9_41CheckStartTime(vp_Start, Mod(T + 1));
  T += l1a9_32FirstBurstAlignment(static_cast<u8>((T + 1) % 13));
  return static_cast<u16>(T - sp_Gsm.fn_mod42432);
}

// Rounds the frame up to a multiframe whose number is a multiple of the period, then steps back k
// - 5 frames. From frame 100 with k of 6 and period 4, 106 goes up to 156 and on to 208, giving
// 207 and a delay of 107. The delay is at least 5 frames; a period of 0 is taken as 1 to avoid
// dividing by zero.
u16 l1a9_30ComputeDelayStartPSI1(const t_gsm_time& sp_Gsm, u8 vp_Period, u8 vp_TsPccch, u8 vp_TsPbcch) {
  const u32 k = vp_TsPbcch < vp_TsPccch ? 7 : 6;
  const u32 period = vp_Period == 0 ? 1 : vp_Period;
  u32 F = u32{sp_Gsm.fn_div42432} * L1_FN_MOD + sp_Gsm.fn_mod42432 + k;
  F = (F + MF52 - 1) / MF52 * MF52;
  while ((F / MF52) % period != 0) F += MF52;
  F -= k - 5;
  return Mod(Mod(F) + L1_FN_MOD - sp_Gsm.fn_mod42432);
}

void l1a9_21ComputeL1sMessageTimeSameCell(t_exec_time* pp_Exec, t_gsm_time* pp_Gsm, const t_l1a_CtxCell* pp_Cell,
                                          u8 vp_NewTs, u8 vp_OldTs) {
  pp_Exec->tdma_frame = v_l1a_RefTime;
  pp_Gsm->fn_mod42432 = v_l1a_RefTime;
  pp_Gsm->fn_div42432 = pp_Cell != nullptr && pp_Cell->Near != nullptr ? pp_Cell->Near->Time.fn_div42432 : 0;
  // Going from timeslot 2 to 5 gives 1875 quarter bits. Going from 5 to 2 gives -1875, which
  // becomes 3125 with the cell's frame number one higher; the execution frame itself stays at the
  // reference.
  s32 qb = s32{QB_PER_TS} * (s32{vp_NewTs} - s32{vp_OldTs});
  if (qb < 0) {
    qb += L1_QB_PER_FRAME;
    l1a2_24AddToGsmTime(pp_Gsm, 1);
  }
  pp_Exec->qb = static_cast<u16>(qb);
}

void l1a9_20ComputeL1sMessageTimeNewCell(t_exec_time* pp_Exec, t_gsm_time* pp_Gsm, const t_l1a_CtxCell* pp_Cell,
                                         u8 vp_Ts) {
  const t_l1a_CtxTime* t = pp_Cell != nullptr && pp_Cell->Near != nullptr ? &pp_Cell->Near->Time : nullptr;
  pp_Gsm->fn_mod42432 = Mod(u32{v_l1a_RefTime} + (t != nullptr ? t->fn_mod42432 : 0));
  pp_Gsm->fn_div42432 = t != nullptr ? t->fn_div42432 : 0;
  // The new cell's own offset is added to that of the timeslot. An offset of 3000 and timeslot 4
  // give 5500, stored as 500, and the frame number is corrected by one because tdma_frame does not
  // move.
  s32 qb = s32{QB_PER_TS} * vp_Ts + (t != nullptr ? t->Qb : 0);
  if (qb >= L1_QB_PER_FRAME) {
    qb -= L1_QB_PER_FRAME;
    l1a2_23SubFromGsmTime(pp_Gsm, 1);
  } else if (qb < 0) {
    qb += L1_QB_PER_FRAME;
    l1a2_24AddToGsmTime(pp_Gsm, 1);
  }
  pp_Exec->tdma_frame = v_l1a_RefTime;
  pp_Exec->qb = static_cast<u16>(qb);
}

// The top bit is timeslot 0, so 0x30 gives 2. An empty map gives 255.
u8 l1a9_24LowestTimeSlot(u8 vp_Bitmap) {
  for (u8 ts = 0; ts < 8; ++ts)
    if (vp_Bitmap & (0x80 >> ts)) return ts;
  return TS_NONE;
}

u8 l1a9_23ComputeTimeSlotFrameAllign(const t_l1a_Macph_PackTransferReq* pp_Req, u8* pp_DlTs, u8* pp_UlTs,
                                     u8* pp_DlBitmap, u8* pp_UlBitmap) {
  const t_l1a_CtxMainPacket* k = l1a_Packet();
  const t_l1a_UL_Allocation& ul = pp_Req->UL_Allocation;
  switch (pp_Req->TBF_Mode.UL_Action) {
    case 0:
    case 4: {
      u8 bitmap = ul.UL_TimeslotAllocation;
      const u8 ctrl = ul.UL_FixedAllocation.UL_DownlinkControlTimeslot;
      // The downlink control timeslot counts as part of a fixed allocation when looking for the
      // lowest slot: map 0x10 with control slot 1 becomes 0x50 and aligns on 1 instead of 3. The
      // test on ctrl keeps out values that name no slot.
      if (pp_Req->TBF_Mode.UL_Action == 0 && pp_Req->TBF_Mode.MAC_Mode == L1A_MAC_MODE_FIXED && ctrl < 8)
        bitmap = static_cast<u8>(bitmap | (0x80 >> ctrl));
      *pp_UlBitmap = bitmap;
      *pp_UlTs = l1a9_24LowestTimeSlot(bitmap);
      break;
    }
    // Action 2 leaves the running uplink as it is, so its slots come from the context and not from
    // the request; the downlink does the same.
    case 2:
      *pp_UlTs = k != nullptr ? k->UL_TimeSlotFrameAllign : TS_NONE;
      *pp_UlBitmap = k != nullptr ? k->UL_TimeSlotAllocation : 0;
      break;
    default:
      *pp_UlTs = TS_NONE;
      *pp_UlBitmap = 0;
      break;
  }
  switch (pp_Req->TBF_Mode.DL_Action) {
    case 0:
    case 4:
      *pp_DlBitmap = pp_Req->DL_Allocation.DL_TimeslotAllocation;
      *pp_DlTs = l1a9_24LowestTimeSlot(*pp_DlBitmap);
      break;
    case 2:
      *pp_DlTs = k != nullptr ? k->DL_TimeSlotFrameAllign : TS_NONE;
      *pp_DlBitmap = k != nullptr ? k->DL_TimeSlotAllocation : 0;
      break;
    default:
      *pp_DlTs = TS_NONE;
      *pp_DlBitmap = 0;
      break;
  }
  // TS_NONE is larger than any slot number, so the plain minimum picks the direction that has one
  // and gives 255 when neither does.
  return *pp_DlTs < *pp_UlTs ? *pp_DlTs : *pp_UlTs;
}

void l1a9_12HandleConcatStartTime(t_l1a_Macph_PackTransferReq* pp_Req) {
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k == nullptr) return;
  t_l1a_FixedConcatParam& c = k->FixedConcatParam;
  const t_l1a_TBF_Mode& m = pp_Req->TBF_Mode;
  if (m.DL_Action == 4) {
    // A downlink assignment during a fixed uplink allocation starts after it.
    if (c.FixedUlStartTime == L1A_START_NONE) {
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_CONCAT_NO_START);
      return;
    }
    // E is the first frame after the fixed allocation. If it is still ahead and the request would
    // start before it or has no start time, the start becomes E + 3: start 1000 and length 26 give
    // 1029.
    const u16 E = l1a9_40AddToExecTime(c.FixedUlStartTime, c.FixedUlAllocLength);
    if (l1a2_27T1LowerT2Mod42432(v_l1a_RefTime, E) &&
        (pp_Req->StartTime == L1A_START_NONE || l1a2_27T1LowerT2Mod42432(pp_Req->StartTime, E)))
      pp_Req->StartTime = l1a9_40AddToExecTime(E, 3);
    return;
  }
  if (m.MAC_Mode == L1A_MAC_MODE_FIXED && m.UL_Action == 0) {
    const t_l1a_UL_Allocation& ul = pp_Req->UL_Allocation;
    // With UL_BlocksOrBlockPeriods at 1 a bitmap bit stands for a period over all timeslots;
    // otherwise there is a bit per block and timeslot, so the length is divided by the number of
    // slots. The loop clears the lowest set bit on each pass, and zero slots must be refused
    // before the division.
    u32 n = 1;
    if (ul.UL_FixedAllocation.UL_BlocksOrBlockPeriods != 1) {
      n = 0;
      for (u8 b = ul.UL_TimeslotAllocation; b != 0; b &= static_cast<u8>(b - 1)) ++n;
      if (n == 0) {
        l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_CONCAT_NO_TS);
        return;
      }
    }
    const u32 blocks = (ul.UL_FixedAllocation.UL_AllocationBitmapLength + n - 1) / n;
    // Four frames a block and one idle or PTCCH frame every twelve.
    c.FixedUlAllocLength = static_cast<u16>(4 * blocks + (4 * blocks) / 12);
    c.FixedUlStartTime = pp_Req->StartTime;
    return;
  }
  if (m.MAC_Mode == L1A_MAC_MODE_FIXED && m.UL_Action == 2) return;
  // An uplink that neither starts nor continues a fixed allocation ends the record.
  c.FixedUlStartTime = L1A_START_NONE;
}

void l1a9_13ComputeNextAllocStartTime(u16 vp_Frame) {
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k == nullptr) return;
  t_l1a_FixedConcatParam& c = k->FixedConcatParam;
  if (c.FixedUlStartTime == L1A_START_NONE || c.FixedUlAllocLength == 0) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_NEXT_ALLOC);
    return;
  }
  // A distance above the limit means the allocation starts after vp_Frame, so the record is left
  // alone.
  const u16 d = Mod(u32{vp_Frame} + L1_FN_MOD - c.FixedUlStartTime);
  if (d > L1_FN_LOWER_MAX) return;
  c.OldFixedUlStartTime = c.FixedUlStartTime;
  const u16 len = c.FixedUlAllocLength;
  // Moves the start on by whole allocations until it lies past vp_Frame. Start 0, length 21 and
  // frame 30 take two rounds: 21, then 42 plus 1, since 8 + 8 exceeds 12 and another frame without
  // a block is crossed. The result 43 is again a block start.
  for (u32 i = 0; i < u32{d} / len + 1; ++i) {
    u16 start = l1a9_40AddToExecTime(c.FixedUlStartTime, len);
    if ((c.FixedUlStartTime % 13) + (len % 13) > 12) start = l1a9_40AddToExecTime(start, 1);
    c.FixedUlStartTime = start;
  }
}

bool l1a9_14UlStartingTimeElapsed(const t_l1a_Macph_PackTransferReq* pp_Req) {
  const t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k == nullptr || pp_Req->TBF_Mode.MAC_Mode != L1A_MAC_MODE_FIXED || pp_Req->TBF_Mode.UL_Action != 0) return false;
  const t_l1a_FixedConcatParam& c = k->FixedConcatParam;
  if (c.FixedUlStartTime == L1A_START_NONE) return false;
  // Tests the end of the allocation, not its start, so a late request is still taken while part of
  // it lies ahead. It relies on l1a9_12HandleConcatStartTime having stored this request's values
  // first.
  return l1a2_27T1LowerT2Mod42432(l1a9_40AddToExecTime(c.FixedUlStartTime, c.FixedUlAllocLength), v_l1a_RefTime) != 0;
}

void l1a9_11InsertDummyPaging(u16* pp_Map) {
  constexpr u8 GAP = 9;
  u8 zeros = 0;
  for (u8 i = 0; i < L1_SPLIT_PG_ENTRIES; ++i) {
    if (pp_Map[i] != 0) {
      zeros = 0;
      continue;
    }
    // The ninth empty entry in a row is filled, so at most eight stay empty together inside the
    // map. zeros leaves the loop holding the length of the empty stretch at the end.
    if (++zeros == GAP) {
      pp_Map[i] = L1_SPLIT_PG_DUMMY;
      zeros = 0;
    }
  }
  // The map repeats: the stretch at its end runs on into its start.
  for (u8 i = 0; i < L1_SPLIT_PG_ENTRIES; ++i) {
    if (pp_Map[i] != 0) break;
    // Four empty entries at the end and six at the start make ten, and the last entry is filled.
    // The entry overwritten is an empty one, as the start alone has at most eight.
    if (++zeros == GAP + 1) {
      pp_Map[L1_SPLIT_PG_ENTRIES - 1] = L1_SPLIT_PG_DUMMY;
      break;
    }
  }
}
