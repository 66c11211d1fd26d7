// Scheduling of the neighbour orders and the cells' timing: the serving
// reference time, each synchronised cell's offset from its SCH (GSM 05.02),
// the re-basing on a new serving cell, and the execution frame of every order
// in idle (51-multiframe), SDCCH (102-frame structure) and TCH (26-multiframe)
// timing.
#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1a_mp.h"
#include "l1a_task.h"

// Frames to add on a traffic channel, by the neighbour's 51-multiframe
// position, to reach an idle frame that sees its next SCH.
const u16 va_l1a_NcOffsetTable[52] = {52,  0,   182, 130, 78,  26,  260, 208, 156, 104, 52,  0,   182,
                                      130, 78,  26,  260, 208, 156, 104, 52,  0,   234, 182, 130, 78,
                                      26,  208, 156, 104, 52,  0,   234, 182, 130, 78,  26,  208, 156,
                                      104, 52,  0,   234, 182, 130, 78,  26,  260, 208, 156, 104, 52};

namespace {

constexpr u16 QB_FCH_IDLE = 1875;
constexpr u16 QB_FCH_TCH = 3437;
constexpr u32 WRAP_NEAR = 1000;  // a candidate may pass the wrap only this close to it
// Collisions after which a BCCH read gives up (frame 65535): three for the
// home-network TC 1 block; any block when the free multiframes never meet it.
constexpr u8 BCCH_COLLISIONS_TC1 = 3;
constexpr u8 BCCH_COLLISIONS_MAX = 64;

u32 NbPos(u32 vp_Frame, const t_l1a_CtxCell* pp_Cell) {
  u32 v_Off = (pp_Cell != nullptr && pp_Cell->Near != nullptr) ? pp_Cell->Near->Time.fn_mod42432 : 0u;
  return (vp_Frame % 51u + v_Off % 51u) % 51u;
}

// Moves forward to the next frame at which the neighbour sends its SCH
// (51-multiframe positions 1, 11, 21, 31, 41).
u32 ToNextSch(u32 vp_Frame, const t_l1a_CtxCell* pp_Cell) {
  for (u32 i = 0; i < 51; ++i) {
    u32 p = NbPos(vp_Frame, pp_Cell);
    if (p % 10 == 1) return vp_Frame;
    ++vp_Frame;
  }
  return vp_Frame;
}

s16 CellQb(const t_l1a_CtxCell* pp_Cell) {
  return (pp_Cell != nullptr && pp_Cell->Near != nullptr) ? pp_Cell->Near->Time.Qb : 0;
}

// The BCCH block to read from the first aligned block's TC (0 to 15 counting
// into the next 8-multiframe cycle); returns the TC of the block to read
// (possibly in the next cycle) and its bit, or false when nothing is left.
bool ChooseBlock(u32 vp_Tc, u16 vp_Map, bool vp_Home, u32* pp_Tc, u16* pp_Bit) {
  auto tc37 = [&](u32 tc) {
    *pp_Tc = tc;
    *pp_Bit = (vp_Map & 0x20) ? 0x20 : 0x40;
  };
  if (!vp_Home) {
    u32 t = vp_Tc % 8;
    if (t <= 2) {
      if (vp_Map & 0x10) {
        *pp_Tc = 2;
        *pp_Bit = 0x10;
      } else {
        tc37(3);
      }
    } else if (t == 3) {
      tc37(3);
    } else if (t <= 6) {
      if (vp_Map & 0x10) {
        *pp_Tc = 6;
        *pp_Bit = 0x10;
      } else {
        tc37(7);
      }
    } else {
      tc37(7);
    }
    return true;
  }
  // Home-network cell: TC 1 (0x02), TC 2 and 6 (0x10), TC 3 and 7 (0x20);
  // a TC without its bit hands over to the next one, TC 7 to the next cycle.
  u32 t = vp_Tc % 8;
  for (u32 v_Step = 0; v_Step < 16; ++v_Step) {
    u32 v_Base = t & ~7u, v_In = t % 8;
    if (v_In <= 1) {
      if (vp_Map & 0x02) {
        *pp_Tc = v_Base + 1;
        *pp_Bit = 0x02;
        return true;
      }
      t = v_Base + 2;
    } else if (v_In == 2 || (v_In >= 4 && v_In <= 6)) {
      if (vp_Map & 0x10) {
        *pp_Tc = v_Base + (v_In == 2 ? 2 : 6);
        *pp_Bit = 0x10;
        return true;
      }
      t = v_Base + (v_In == 2 ? 3 : 7);
    } else {  // TC 3 or 7
      if (vp_Map & 0x20) {
        *pp_Tc = t;
        *pp_Bit = 0x20;
        return true;
      }
      t = v_Base + v_In + 1;
    }
  }
  return false;
}

// The next block carrying another still-needed bit after a collision: how many
// multiframes later and which bit.
void NextBlock(u16 vp_Bit, u32 vp_Tc, u16 vp_Map, u32* pp_Skip, u16* pp_Bit) {
  u32 t = vp_Tc % 8;
  switch (vp_Bit) {
    case 0x10:
      if (vp_Map & 0x20) {
        *pp_Skip = 1;
        *pp_Bit = 0x20;
      } else if (vp_Map & 0x40) {
        *pp_Skip = 1;
        *pp_Bit = 0x40;
      } else if (vp_Map & 0x02) {
        *pp_Skip = t == 2 ? 7 : 3;
        *pp_Bit = 0x02;
      } else {
        *pp_Skip = 4;
        *pp_Bit = 0x10;
      }
      break;
    case 0x20:
      if (vp_Map & 0x10) {
        *pp_Skip = 3;
        *pp_Bit = 0x10;
      } else if (vp_Map & 0x02) {
        *pp_Skip = t == 7 ? 2 : 6;
        *pp_Bit = 0x02;
      } else {
        *pp_Skip = 4;
        *pp_Bit = 0x20;
      }
      break;
    case 0x02:
      if (vp_Map & 0x10) {
        *pp_Skip = 1;
        *pp_Bit = 0x10;
      } else {
        *pp_Skip = 8;
        *pp_Bit = 0x02;
      }
      break;
    default:  // 0x40 and the extended blocks
      if (vp_Map & 0x10) {
        *pp_Skip = 3;
        *pp_Bit = 0x10;
      } else {
        *pp_Skip = 4;
        *pp_Bit = vp_Bit;
      }
      break;
  }
}

}  // namespace

// ---- Reference time and cell offsets -------------------------------------------------------------------

void l1a6_10DivTimeWraparound() {
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxNear* n = s_l1a_SyncCellList.Cell[i]->Near;
    if (n != nullptr) n->Time.fn_div42432 = static_cast<u16>((n->Time.fn_div42432 + 1u) % (L1_FN_DIV_MAX + 1u));
  }
}

void l1a6_5NewServCellTime(u16 vp_Frame, u16 vp_Offset) {
  u16 t = static_cast<u16>((static_cast<u32>(vp_Frame) + vp_Offset) % L1_FN_MOD);
  if (static_cast<u32>(v_l1a_RefTime) > static_cast<u32>(t) + 10u) l1a6_10DivTimeWraparound();
  v_l1a_RefTime = t;
}

void l1a6_4CalcOffset(const t_SCH_cnf* pp_Sch, t_l1a_CtxTime* pp_Time) {
  pp_Time->Qb = static_cast<s16>(pp_Sch->exec_time.qb);
  // GSM 05.02: FN = 51 x ((T3 - T2) mod 26) + T3 + 51 x 26 x T1, T3 = 10 x T3' + 1.
  s32 v_T3 = 10 * static_cast<s32>(pp_Sch->data.t3p) + 1;
  s32 v_Fn = 51 * ((v_T3 + 26 - static_cast<s32>(pp_Sch->data.t2) % 26) % 26) + v_T3 + 1326 * pp_Sch->data.t1;
  s32 v_Off = v_Fn - static_cast<s32>(pp_Sch->exec_time.tdma_frame);
  if (v_Off < 0) v_Off += L1_HYPERFRAME;
  v_Off %= L1_HYPERFRAME;
  pp_Time->fn_div42432 = static_cast<u16>(v_Off / L1_FN_MOD);
  pp_Time->fn_mod42432 = static_cast<u16>(v_Off % L1_FN_MOD);
}

void l1a6_9UpdModOffsets(u16 vp_T) {
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxNear* n = s_l1a_SyncCellList.Cell[i]->Near;
    if (n == nullptr) continue;
    s32 v = static_cast<s32>(n->Time.fn_mod42432) - vp_T;
    if (v < 0) {
      v += L1_FN_MOD;
      n->Time.fn_div42432 = static_cast<u16>((n->Time.fn_div42432 + L1_FN_DIV_MAX) % (L1_FN_DIV_MAX + 1u));
    }
    n->Time.fn_mod42432 = static_cast<u16>(v);
  }
}

void l1a6_8UpdNcellOffsets(t_l1a_CtxCell* pp_Cell, s16 vp_D) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  if (n == nullptr) return;
  s32 q = n->Time.Qb + vp_D;
  s32 oq = static_cast<s32>(n->OrderList.exec_time.qb) + vp_D;
  u16& f = n->Time.fn_mod42432;
  u16& d = n->Time.fn_div42432;
  u16& of = n->OrderList.exec_time.tdma_frame;
  if (q < 0) {
    q += L1_QB_PER_FRAME;
    if (++f == L1_FN_MOD) {
      f = 0;
      d = static_cast<u16>((d + 1u) % (L1_FN_DIV_MAX + 1u));
    }
  } else if (q >= L1_QB_PER_FRAME) {
    q -= L1_QB_PER_FRAME;
    if (f == 0) {
      f = L1_FN_MOD - 1;
      d = static_cast<u16>((d + L1_FN_DIV_MAX) % (L1_FN_DIV_MAX + 1u));
    } else {
      --f;
    }
  }
  n->Time.Qb = static_cast<s16>(q);
  // The planned order moves with the cell.
  if (oq < 0) {
    oq += L1_QB_PER_FRAME;
    of = static_cast<u16>((of + 1u) % L1_FN_MOD);
  } else if (oq >= L1_QB_PER_FRAME) {
    oq -= L1_QB_PER_FRAME;
    of = static_cast<u16>((of + L1_FN_MOD - 1u) % L1_FN_MOD);
  }
  n->OrderList.exec_time.qb = static_cast<u16>(oq);
}

void l1a6_7UpdQbOffsets(s16 vp_D) {
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) l1a6_8UpdNcellOffsets(s_l1a_SyncCellList.Cell[i], vp_D);
}

void l1a1_31ChangeModeCnf() {
  t_l1a_CtxCell* c = p_l1a_MainCell;
  if (c == nullptr || c->Near == nullptr || p_l1a_MainCtx == nullptr) return;
  u32 r = static_cast<u32>(v_l1a_RefTime) + c->Near->Time.fn_mod42432;
  if (r >= L1_FN_MOD) {
    r -= L1_FN_MOD;
    l1a6_10DivTimeWraparound();
  }
  v_l1a_RefTime = static_cast<u16>(r);
  u16 t = c->Near->Time.fn_mod42432;
  if (static_cast<u32>(p_l1a_MainCtx->TimeSlotNumber) * 625u + static_cast<u32>(c->Near->Time.Qb) >= L1_QB_PER_FRAME)
    t = static_cast<u16>(t == 0 ? L1_FN_MOD - 1 : t - 1);
  l1a6_9UpdModOffsets(t);
  l1a6_7UpdQbOffsets(static_cast<s16>(-static_cast<s32>(v_l1a_QbOffset)));
}

// ---- Order placement ----------------------------------------------------------------------------------

void l1a6_0Schedule(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev) {
  switch (v_l1a_Mode) {
    case 0:
    case 1:
    case 2:
      l1a6_1SchedIdle(pp_Order, vp_Kind, pp_Cell, pp_Prev);
      break;
    case 3:
      pp_Order->tdma_frame = v_l1a_RefTime;
      break;
    case 4:
      if (p_l1a_MainCtx != nullptr && p_l1a_MainCtx->ChanType >= 1 && p_l1a_MainCtx->ChanType <= 3)
        l1a6_3SchedTch(pp_Order, vp_Kind, pp_Cell, pp_Prev);
      else
        l1a6_2SchedSdcch(pp_Order, vp_Kind, pp_Cell, pp_Prev);
      break;
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_SCHED_MODE);
      break;
  }
}

void l1a6_1SchedIdle(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev) {
  const u32 R = v_l1a_RefTime;
  const t_l1a_CtxMain* m = p_l1a_MainCtx;
  u32 v_Idx = 0, v_BsPa = 9, v_A = 6, v_Div = 0;
  bool v_Cbch = false;
  if (v_l1a_Mode == 2 && m != nullptr && m->BsPaMfrms != 0) {
    v_Idx = m->NoMulti51PCH;
    v_BsPa = m->BsPaMfrms;
    v_Cbch = m->NbSlotSmscb != 0;
    v_A = (m->Scn == 0 && m->BsAgBlkRes == 0) ? 6 : 2;
  }
  if (v_l1a_Mode == 2) v_Div = l1a_MainCellFnDiv42432();
  const bool v_Bcch = vp_Kind == L1A_K_BCCH || vp_Kind == L1A_K_HPLMN_BCCH;
  t_l1a_CtxNear* n = pp_Cell != nullptr ? pp_Cell->Near : nullptr;
  u32 c = 0;
  u16 v_Bit = 0;
  u32 v_BlockTc = 0;  // TC of the block planned (neighbour)
  const u32 v_PrevF = pp_Prev != nullptr ? pp_Prev->tdma_frame : pp_Order->tdma_frame;
  const u16 v_PrevQb = pp_Prev != nullptr ? pp_Prev->qb : pp_Order->qb;
  switch (vp_Kind) {
    case L1A_K_FCH: {
      c = R + 5;
      if (v_l1a_Mode == 2) {
        u32 p = c % 51;
        c += p <= 12 ? 12 - p : (p <= 36 ? 36 - p : 63 - p);
      }
      pp_Order->qb = QB_FCH_IDLE;
      break;
    }
    case L1A_K_FREQ_EST:
      c = v_PrevF + 10;
      pp_Order->qb = v_PrevQb;
      break;
    case L1A_K_SCH:
      c = v_PrevF + 11;
      if (c % 51 <= 6) c += 10;
      pp_Order->qb = static_cast<u16>(CellQb(pp_Cell));
      break;
    case L1A_K_SCH_RECNF:
    case L1A_K_SCH_RETRY: {
      c = R + (vp_Kind == L1A_K_SCH_RECNF ? 5 : 204);
      u32 p = c % 51;
      if (p <= 10)
        c += 10 - p;
      else if (p >= 40)
        c += 61 - p;
      c = ToNextSch(c, pp_Cell);
      pp_Order->qb = static_cast<u16>(CellQb(pp_Cell));
      break;
    }
    case L1A_K_BCCH:
    case L1A_K_HPLMN_BCCH: {
      if (n == nullptr || n->SIToDecode.CurSysInfoMap == 0) {
        l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_SCHED_IDLE_KIND);
        return;
      }
      c = R + v_A + 3;
      while (NbPos(c, pp_Cell) != v_A) ++c;
      u32 v_Tc = ((c + n->Time.fn_mod42432) / 51u) % 8u;
      u32 v_To = 0;
      if (!ChooseBlock(v_Tc, n->SIToDecode.CurSysInfoMap, vp_Kind == L1A_K_HPLMN_BCCH, &v_To, &v_Bit)) {
        l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_SCHED_IDLE_KIND);
        return;
      }
      if (v_To < v_Tc) v_To += 8;
      c += 51u * (v_To - v_Tc);
      v_BlockTc = v_To % 8;
      pp_Order->qb = static_cast<u16>(CellQb(pp_Cell));
      break;
    }
    case 7: {
      c = R + 5;
      u32 p = c % 51;
      c += p <= 10 ? 10 - p : 61 - p;
      break;
    }
    case 8:
    case 9:
    case 10:
      c = v_PrevF + 51u * (vp_Kind - 7u);
      break;
    case 11:
    case 12:
    case 13:
      c = v_PrevF + 51u * (vp_Kind - 10u) + 1u;
      break;
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_SCHED_IDLE_KIND);
      return;
  }
  if (vp_Kind >= 7 && vp_Kind <= 13 && v_l1a_Mode != 2) {
    pp_Order->tdma_frame = static_cast<u16>(c % L1_FN_MOD);
    return;
  }
  // 1. Past the wrap: only when the reference time is close to it; the
  // serving wrap counter of the candidate then advances.
  if (c >= L1_FN_MOD) {
    if (R + WRAP_NEAR < L1_FN_MOD) {
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_SCHED_WRAP);
      return;
    }
    c -= L1_FN_MOD;
    v_Div = (v_Div + 1u) % (L1_FN_DIV_MAX + 1u);
  }
  // 2. Keep off the own paging multiframe and, while the CBCH is read, its multiframes.
  u8 v_Collisions = 0;
  for (;;) {
    u32 mf = c / 51u + 832u * v_Div;
    bool v_Hit = (mf % v_BsPa) == v_Idx;
    if (vp_Kind != L1A_K_FCH && v_Cbch && (mf & 4u) == 0) v_Hit = true;
    if (!v_Hit) break;
    if (!v_Bcch) {
      c += 51;
      continue;
    }
    ++v_Collisions;
    if ((v_Bit == 0x02 && v_Collisions >= BCCH_COLLISIONS_TC1) || v_Collisions >= BCCH_COLLISIONS_MAX) {
      // No block can be read in the free multiframes.
      pp_Order->tdma_frame = L1_NONE_U16;
      return;
    }
    u32 v_Skip = 0;
    u16 v_Next = 0;
    NextBlock(v_Bit, v_BlockTc, n->SIToDecode.CurSysInfoMap, &v_Skip, &v_Next);
    c += 51u * v_Skip;
    v_BlockTc = (v_BlockTc + v_Skip) % 8u;
    v_Bit = v_Next;
  }
  // 3. The block's own position: the extended blocks at 6, the others at 2.
  if (v_Bcch) {
    if (v_Bit == 0x40 || v_Bit == 0x80 || v_Bit == 0x400)
      c += 6u - v_A;
    else
      c -= v_A - 2u;
    n->SIToDecode.SysInfo = v_Bit;
  }
  pp_Order->tdma_frame = static_cast<u16>(c % L1_FN_MOD);
}

void l1a6_2SchedSdcch(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time*) {
  const t_l1a_CtxMain* m = p_l1a_MainCtx;
  const u32 R = v_l1a_RefTime;
  const u32 R5 = R + 5;
  const u32 p = R5 % 102u;
  const bool v_Sd8 = m != nullptr && (m->ChanType & 0x08) != 0;
  const u8 v_Sub = m != nullptr ? m->Scn : 0;
  const u32 v_Shift = v_Sd8 ? a_l1s_Sacch8Shift[v_Sub & 7u] : a_l1s_Sacch4Shift[v_Sub & 3u];
  const u32 s = v_Sd8 ? 102u - v_Shift : 102u - v_Shift + 14u;
  u32 c = 0;
  auto reach = [&](u32 target) { return R5 + (target >= p ? target - p : target + 102u - p); };
  switch (vp_Kind) {
    case L1A_K_FCH:
      c = reach((s + 46u) % 102u);
      pp_Order->qb = QB_FCH_IDLE;
      break;
    case L1A_K_SCH: {
      u32 q = (v_Shift + p) % 102u;
      c = q <= 51 ? R + 51 : R + 102;
      pp_Order->qb = static_cast<u16>(CellQb(pp_Cell));
      break;
    }
    case L1A_K_SCH_RECNF:
      c = ToNextSch(reach((s + 55u) % 102u), pp_Cell);
      pp_Order->qb = static_cast<u16>(CellQb(pp_Cell));
      break;
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_SCHED_SDCCH_KIND);
      return;
  }
  pp_Order->tdma_frame = static_cast<u16>(c % L1_FN_MOD);
}

void l1a6_3SchedTch(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev) {
  const t_l1a_CtxMain* m = p_l1a_MainCtx;
  const u32 R = v_l1a_RefTime;
  const u32 v_PrevF = pp_Prev != nullptr ? pp_Prev->tdma_frame : pp_Order->tdma_frame;
  u32 c = 0;
  switch (vp_Kind) {
    case L1A_K_FCH:
    case L1A_K_SCH_RECNF: {
      c = R + 5;
      u32 p = c % 26u;
      bool v_Even = true;
      if (m != nullptr) {
        if (m->ChanType == 1)
          v_Even = (m->TimeSlotNumber & 1u) == 0;
        else
          v_Even = m->ChanType == 2;  // TCH/H subchannel 0
      }
      if (v_Even)
        c += p <= 24 ? 24 - p : 25;
      else
        c += p <= 11 ? 11 - p : 37 - p;
      if (vp_Kind == L1A_K_FCH) {
        pp_Order->qb = QB_FCH_TCH;
      } else {
        if (CellQb(pp_Cell) < static_cast<s16>(QB_FCH_TCH)) ++c;
        c += va_l1a_NcOffsetTable[NbPos(c, pp_Cell)];
        pp_Order->qb = static_cast<u16>(CellQb(pp_Cell));
      }
      break;
    }
    case L1A_K_NEXT_FCH:
      c = v_PrevF + 26;
      pp_Order->qb = QB_FCH_TCH;
      break;
    case L1A_K_SCH:
      c = v_PrevF + 52;
      pp_Order->qb = static_cast<u16>(CellQb(pp_Cell));
      break;
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_SCHED_TCH_KIND);
      return;
  }
  pp_Order->tdma_frame = static_cast<u16>(c % L1_FN_MOD);
}
