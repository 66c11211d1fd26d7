// Start frames of the neighbour orders in the packet modes: an idle frame of
// the 52-multiframe in transfer and PCCCH idle, a frame outside the own paging
// blocks on the 51-multiframe, and on the neighbour side the frame where the
// wanted burst or BCCH block is sent. Frame numbers travel modulo 42432
// (= 816 x 52 = 832 x 51, so positions in every multiframe follow from them).
#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1a_mp.h"
#include "l1a_pack.h"

#include "din3def.h"

namespace {
constexpr u8 K_FCH = 0, K_NEXT_FCH = 1, K_SCH = 2, K_BSIC = 3, K_BCCH_FIRST = 4, K_BSIC_RETRY = 6, K_POWER_NOW = 7,
             K_POWER_LAST = 13, K_AGC = 14, K_BCCH = 15;
constexpr u16 QB_IDLE = 3750;

u16 Add(u32 vp_Frame, u32 vp_N) { return static_cast<u16>((vp_Frame + vp_N) % L1_FN_MOD); }
u16 R() { return Add(v_l1a_RefTime, 5); }
// The first frame at or after f whose position modulo 26 is 24 (the frame before an idle frame).
u16 BeforeIdle(u16 f) { return Add(f, (24u + 26u - f % 26u) % 26u); }
u16 NeighbourPos(const t_l1a_CtxCell* pp_Cell, u16 f) {
  return static_cast<u16>((static_cast<u32>(f) + pp_Cell->Near->Time.fn_mod42432) % 51u);
}
// Forward to the neighbour's frame w of its 51-multiframe.
u16 ToNeighbourFrame(const t_l1a_CtxCell* pp_Cell, u16 f, u16 w) {
  const u16 p = NeighbourPos(pp_Cell, f);
  return Add(f, p <= w ? w - p : w + 51u - p);
}
u8 Tc(const t_l1a_CtxCell* pp_Cell, u16 f) {
  return static_cast<u8>(((static_cast<u32>(f) + pp_Cell->Near->Time.fn_mod42432) / 51u) % 8u);
}
s16 CellQb(const t_l1a_CtxCell* pp_Cell) { return pp_Cell->Near->Time.Qb; }
// An order at frame f and the cell's own quarter bit.
t_exec_time AtCell(const t_l1a_CtxCell* pp_Cell, u16 f) { return {f, static_cast<u16>(CellQb(pp_Cell))}; }

// The wanted bits of a TC of the 51-multiframe, in the order they are taken.
u16 BitsOfTc(u8 vp_Tc, u16 vp_Map, u16 vp_SysInfoMap, bool vp_Pairs) {
  auto take = [&](u16 a, u16 b) -> u16 {
    const bool wa = (vp_Map & a) != 0, wb = b != 0 && (vp_Map & b) != 0;
    if (vp_Pairs && wa && wb) return static_cast<u16>(a | b);
    return wa ? a : (wb ? b : 0);
  };
  const bool v_Si2 = (vp_SysInfoMap & 0x004) != 0;
  switch (vp_Tc) {
    case 0:
      return take(0x001, 0x400);
    case 1:
      return take(0x002, 0);
    case 2:
    case 6:
      return take(0x010, 0);
    case 3:
      return take(0x020, 0x080);
    case 4:
      return take(0x200, v_Si2 ? 0x008 : 0);
    case 5:
      return take(0x004, v_Si2 ? 0 : 0x008);
    default:
      return take(0x020, 0x040);
  }
}

// From the TC of frame f on (cyclically) the first TC with wanted bits: the frame of its block
// (less 3), its bits in SysInfo. Nothing wanted: the frame unchanged and SysInfo 0.
u16 ChooseTc(t_l1a_CtxCell* pp_Cell, u16 f, bool vp_Pairs) {
  t_l1a_SysInfoRead& si = pp_Cell->Near->SIToDecode;
  const u8 tc = Tc(pp_Cell, f);
  si.SysInfo = 0;
  for (u8 d = 0; d < 8; ++d) {
    const u16 bits = BitsOfTc(static_cast<u8>((tc + d) % 8u), si.CurSysInfoMap, si.SysInfoMap, vp_Pairs);
    if (bits == 0) continue;
    si.SysInfo = bits;
    f = Add(f, 51u * d + ((bits & 0x33F) == 0 ? 4u : 0u));
    break;
  }
  return static_cast<u16>((f + L1_FN_MOD - 3u) % L1_FN_MOD);
}

// The SCH of a neighbour seen from an idle frame (kind 3 of transfer and PCCCH idle).
u16 BsicFrame(const t_l1a_CtxCell* pp_Cell) {
  u16 f = BeforeIdle(R());
  if (CellQb(pp_Cell) < static_cast<s16>(QB_IDLE)) f = Add(f, 1);
  return Add(f, va_l1a_NcOffsetTable[NeighbourPos(pp_Cell, f)]);
}

const t_l1a_CtxMainPacket* Pk() { return l1a_Packet(); }
u8 PageMode() { return Pk() != nullptr ? Pk()->PageMode : 0; }
u8 PagingAction() { return Pk() != nullptr ? Pk()->PagingAction : 0; }

// Power measurement times of kinds 7 to 13 before the multiframe alignment.
u16 PowerFrame(u8 vp_Kind, const t_exec_time* pp_Prev) {
  static constexpr u16 kAfter[7] = {0, 51, 102, 153, 52, 103, 154};
  if (vp_Kind == K_POWER_NOW) return R();
  return Add(pp_Prev->tdma_frame, kAfter[vp_Kind - K_POWER_NOW]);
}
}  // namespace

void l1a13_0Schedule(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev) {
  const bool v_52 = Pk() != nullptr && Pk()->MultiframeConfig != 0;
  switch (v_l1a_Mode) {
    case 5:
      if (v_52) {
        if (PageMode() == 2 && vp_Kind >= K_POWER_NOW && vp_Kind <= 10)
          pp_Order->tdma_frame = v_l1a_RefTime;
        else
          l1a13_2SchedIdle_52(pp_Order, vp_Kind, pp_Cell, pp_Prev);
      } else if ((PageMode() != 2 && PagingAction() != 2 && PagingAction() != 3) || vp_Kind == K_BCCH) {
        l1a13_1SchedIdle_51(pp_Order, vp_Kind, pp_Cell, pp_Prev);
      } else {
        pp_Order->tdma_frame = v_l1a_RefTime;
      }
      return;
    case 6:
      if (v_52 && vp_Kind != K_POWER_NOW)
        l1a13_2SchedIdle_52(pp_Order, vp_Kind, pp_Cell, pp_Prev);
      else
        pp_Order->tdma_frame = v_l1a_RefTime;
      return;
    case 7:
      l1a13_3SchedTrans(pp_Order, vp_Kind, pp_Cell, pp_Prev);
      return;
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_GSCHED_MODE);
      return;
  }
}

void l1a13_3SchedTrans(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev) {
  switch (vp_Kind) {
    case K_FCH:
      *pp_Order = {BeforeIdle(R()), QB_IDLE};
      return;
    case K_NEXT_FCH:
      *pp_Order = {Add(pp_Prev->tdma_frame, 26), QB_IDLE};
      return;
    case K_SCH:
      *pp_Order = AtCell(pp_Cell, Add(pp_Prev->tdma_frame, 52));
      return;
    case K_BSIC:
      *pp_Order = AtCell(pp_Cell, BsicFrame(pp_Cell));
      return;
    case K_BCCH_FIRST:
    case K_BCCH: {
      u16 f = ToNeighbourFrame(pp_Cell, Add(BeforeIdle(R()), 3), 2);
      if (vp_Kind == K_BCCH) {
        f = ChooseTc(pp_Cell, f, false);
      } else {
        static constexpr u8 kTcSteps[8] = {2, 1, 0, 3, 2, 1, 0, 3};
        f = Add(f, 51u * kTcSteps[Tc(pp_Cell, f)]);
        pp_Cell->Near->SIToDecode.SysInfo = 0x10;
        f = static_cast<u16>((f + L1_FN_MOD - 3u) % L1_FN_MOD);
        while (f % 26u >= 17) f = Add(f, 204);
      }
      *pp_Order = AtCell(pp_Cell, f);
      return;
    }
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_GSCHED_TRANSFER);
      return;
  }
}

void l1a13_2SchedIdle_52(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev) {
  switch (vp_Kind) {
    case K_FCH: {
      u16 f = R();
      while (f % 26u != 11 && f % 26u != 24) f = Add(f, 1);
      *pp_Order = {f, QB_IDLE};
      return;
    }
    case K_NEXT_FCH:
      *pp_Order = {Add(pp_Prev->tdma_frame, 13), QB_IDLE};
      return;
    case K_SCH:
      *pp_Order = AtCell(pp_Cell, Add(pp_Prev->tdma_frame, 52));
      return;
    case K_BSIC:
    case K_BSIC_RETRY:
      *pp_Order = AtCell(pp_Cell, BsicFrame(pp_Cell));
      return;
    case K_BCCH_FIRST:
    case K_BCCH: {
      if (pp_Cell->Near->SIToDecode.CurSysInfoMap == 0) {
        l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_GSCHED_52);
        return;
      }
      u16 f = R();
      if (v_l1a_Mode == 6 && (PageMode() == 2 || PagingAction() == 2)) f = BeforeIdle(f);
      f = ToNeighbourFrame(pp_Cell, Add(f, 3), 2);
      *pp_Order = AtCell(pp_Cell, ChooseTc(pp_Cell, f, true));
      return;
    }
    case K_AGC:
      *pp_Order = {Add(BeforeIdle(R()), 1), 0};
      return;
    default:
      if (vp_Kind >= K_POWER_NOW && vp_Kind <= K_POWER_LAST) {
        u16 f = PowerFrame(vp_Kind, pp_Prev);
        if (PageMode() != 2 && PagingAction() != 2)
          f = Add(f, (26u - f % 26u) % 26u);
        else
          f = Add(BeforeIdle(f), 2);
        pp_Order->tdma_frame = f;
        return;
      }
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_GSCHED_52);
      return;
  }
}

namespace {
// The serving cell's 51-multiframe number of frame f.
u32 Multiframe(u16 f) {
  const u32 div =
      p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr ? p_l1a_MainCell->Near->Time.fn_div42432 : 0;
  return static_cast<u32>(f) / 51u + 832u * div;
}

// The order collides with the own paging block or a cell-broadcast slot being read.
bool Collides(u16 f, bool vp_Span, u16 vp_Bits) {
  const t_l1a_CtxMainPacket* k = Pk();
  const u32 m = Multiframe(f);
  const u8 pa = PagingAction();
  bool hit = false;
  if (pa == 1 || pa == 4) {
    const u8 bs = k != nullptr && k->CCCH_Desc.BsPaMfrms != 0 ? k->CCCH_Desc.BsPaMfrms : 1;
    hit = k != nullptr && m % bs == k->NormalPagingParam.NoMulti51Pch;
  } else if (k != nullptr) {
    const u16 e = k->SplitPagingParam.PagingBitMap[m % 64u];
    if (!vp_Span)
      hit = e != 0;
    else if ((vp_Bits & 0x33F) != 0)
      hit = (e & 0x200) != 0;
    else
      hit = (k->SplitPagingParam.PagingBitMap[(m + 1u) % 64u] & 0x002) != 0;
  }
  if (p_l1a_MainCtx != nullptr && p_l1a_MainCtx->NbSlotSmscb != 0 && (m & 4u) == 0) hit = true;
  return hit;
}
}  // namespace

void l1a13_1SchedIdle_51(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev) {
  const t_l1a_CtxMainPacket* k = Pk();
  const u8 pa = PagingAction();
  t_l1a_SysInfoRead& si = pp_Cell->Near->SIToDecode;
  u32 f = 0;  // may pass 42432 before the wrap rule below
  u16 qb = static_cast<u16>(CellQb(pp_Cell));
  u16 v_Bits = 0;
  bool v_Span = false;
  u32 w = 2;
  auto pos = [](u32 x) { return x % 51u; };
  switch (vp_Kind) {
    case K_FCH: {
      f = R();
      const u32 p = pos(f);
      f += p <= 12 ? 12 - p : (p <= 36 ? 36 - p : 63 - p);
      qb = 1875;
      break;
    }
    case K_SCH:
      f = static_cast<u32>(pp_Prev->tdma_frame) + 11u;
      if (pos(f) <= 6) f += 10;
      break;
    case K_BSIC:
    case K_BSIC_RETRY: {
      f = vp_Kind == K_BSIC ? R() : static_cast<u32>(pp_Prev->tdma_frame) + 204u;
      const u32 p0 = pos(f);
      if (p0 <= 10)
        f += 10 - p0;
      else if (p0 >= 40)
        f += 61 - p0;
      // Forward onto the neighbour's next SCH frame (GSM 05.02: positions 1, 11, 21, 31 and 41 of
      // its 51-multiframe), from the place of its position within its group of ten.
      const u32 p = NeighbourPos(pp_Cell, static_cast<u16>(f % L1_FN_MOD));
      const u32 d = p % 10;
      if (d >= 2)
        f += p >= 40 ? 12 - d : 11 - d;
      else
        f += p == 50 ? 2 : 1 - d;
      break;
    }
    case K_BCCH_FIRST: {
      if (si.CurSysInfoMap == 0) {
        l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_GSCHED_51_FIRST_BCCH);
        return;
      }
      if (pa == 1 || pa == 4) {
        const u32 idx = k != nullptr ? k->NormalPagingParam.IdxBlocPch + k->CCCH_Desc.BsAgBlkRes : 0;
        w = idx == 0 ? 6 : 2;
        f = static_cast<u32>(v_l1a_RefTime) + w + 3u;
      } else {
        f = R();
      }
      const u32 p = NeighbourPos(pp_Cell, static_cast<u16>(f % L1_FN_MOD));
      f += p <= w ? w - p : w + 51u - p;
      const u8 tc = Tc(pp_Cell, static_cast<u16>(f % L1_FN_MOD));
      const u16 m = si.CurSysInfoMap;
      auto five_or_six = [&]() -> u16 { return (m & 0x20) != 0 ? 0x20 : 0x40; };
      u8 to = tc;
      if (tc <= 2) {
        if ((m & 0x10) != 0) {
          to = 2;
          v_Bits = 0x10;
        } else {
          to = 3;
          v_Bits = five_or_six();
        }
      } else if (tc == 3) {
        v_Bits = five_or_six();
      } else if (tc <= 6) {
        if ((m & 0x10) != 0) {
          to = 6;
          v_Bits = 0x10;
        } else {
          to = 7;
          v_Bits = five_or_six();
        }
      } else {
        v_Bits = five_or_six();
      }
      f += 51u * static_cast<u32>(to - tc);
      if (pos(f) >= 49) v_Span = true;
      break;
    }
    case K_BCCH: {
      if (si.CurSysInfoMap == 0) {
        l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_GSCHED_51_BCCH);
        return;
      }
      f = R();
      if (PageMode() == 2 || pa == 2 || pa == 3) f += (10u - f % 10u) % 10u;
      const u16 g = ToNeighbourFrame(pp_Cell, Add(f, 3), 2);
      pp_Order->tdma_frame = ChooseTc(pp_Cell, g, true);
      pp_Order->qb = qb;
      return;
    }
    default:
      if (vp_Kind >= K_POWER_NOW && vp_Kind <= K_POWER_LAST) {
        u16 g = PowerFrame(vp_Kind, pp_Prev);
        if (PageMode() != 2 && pa != 2)
          g = Add(g, (26u - g % 26u) % 26u);
        else
          g = Add(BeforeIdle(g), 2);
        f = g;
        if (vp_Kind == K_POWER_NOW) {
          const u32 p = pos(f);
          f += p <= 10 ? 10 - p : 61 - p;
        }
        qb = pp_Order->qb;
        break;
      }
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_GSCHED_51_KIND);
      return;
  }
  // The wrap of the frame count.
  if (f >= L1_FN_MOD) {
    if (v_l1a_RefTime < 1000 || v_l1a_RefTime >= 41433) {
      f %= L1_FN_MOD;
    } else {
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_GSCHED_51_BCCH);
      return;
    }
  }
  // Away from the own paging block and the cell-broadcast slots, by whole multiframes.
  u8 moves = 0;
  while (Collides(static_cast<u16>(f), v_Span, v_Bits)) {
    if (++moves >= 64) {
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_GSCHED_51_FULL);
      return;
    }
    u32 n = 1;
    if (v_Bits == 0x10) {
      if ((si.CurSysInfoMap & 0x60) != 0) {
        v_Bits = (si.CurSysInfoMap & 0x20) != 0 ? 0x20 : 0x40;
        n = 1;
      } else {
        n = 4;
      }
    } else if (v_Bits == 0x20 || v_Bits == 0x40) {
      if ((si.CurSysInfoMap & 0x10) != 0) {
        v_Bits = 0x10;
        n = 3;
      } else {
        n = 4;
      }
    }
    f = (f + 51u * n) % L1_FN_MOD;
  }
  if (v_Bits != 0) {
    const bool ext = (v_Bits & 0x33F) == 0;
    if (pa == 1 || pa == 4) {
      if (ext)
        f += 6u - w;
      else if (v_Bits == 0x10 || v_Bits == 0x20)
        f = f + L1_FN_MOD - (w - 2u);
    } else if (ext) {
      f += 4;
    }
    si.SysInfo = v_Bits;
  }
  pp_Order->tdma_frame = static_cast<u16>(f % L1_FN_MOD);
  pp_Order->qb = qb;
}
