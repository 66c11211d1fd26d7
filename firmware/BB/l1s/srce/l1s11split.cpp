// Packet idle on the 51-multiframe: the split-paging schedule of GSM 04.60
// (64-multiframe cycle with dummy blocks), the paging and measurement-report
// periods, the initial downlink signalling counter and the NC reporting counters.
#include "basictypes.h"
#include "din3def.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"

namespace {

// Index + 1 of the next CCCH block for each T3 (1: block 0 at frame 6, also past the last block).
u8 NextBlockIndex(u8 vp_T3) {
  static const u8 k_Bounds[8] = {5, 11, 15, 21, 25, 31, 35, 41};
  if (vp_T3 >= 45) return 1;
  u8 k = 1;
  for (u8 b : k_Bounds)
    if (vp_T3 >= b) ++k;
  return k;
}

bool AnyPagingBlock() {
  for (u16 w : s_l1s_Gprs.split_paging_param.b)
    if (w & 0x03FE) return true;
  return false;
}

}  // namespace

void l1s11_23CheckNextSplitPaging() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const t_split_paging_param& sp = s_l1s_Gprs.split_paging_param;
  if (idle.PagingAction == 2 || idle.PagingAction == 3) idle.PagingAction = static_cast<u8>(idle.PagingAction - 2);
  if (!AnyPagingBlock()) {
    // A cycle without a paging block: nothing to read.
    idle.Sleep[1] = L1S_NEVER;
    return;
  }
  u32 m = static_cast<u32>(s_l1s_Gl.fn / 51) % 64;
  const u8 f = idle.fn51_for_ext_split_pg;
  const u8 k0 = NextBlockIndex(f);
  u32 cand = sp.b[m] >> k0;
  u8 idx = static_cast<u8>(k0 - 1);
  s32 d = 0;
  s32 r = f;
  bool crossed = false;
  if (f >= 45) {
    m = (m + 1) % 64;
    d = 51 - f;
    r = 0;
    crossed = true;
    cand = sp.b[m] >> 1;
    idx = 0;
  }
  for (u32 round = 0; round < 65; ++round) {
    for (u8 j = idx; j <= 8; ++j) {
      if ((cand >> (j - idx)) & 1u) {
        d += a_l1s_CcchIndex[j] - r;
        if (d < 1) {
          l1s_Defense(DIN_BLOCKING_ERROR, 0x130B1701);
          return;
        }
        if (sp.b[m] & 0x8000) idle.PagingAction = static_cast<u8>(idle.PagingAction + 2);  // dummy block
        idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] + d);
        return;
      }
    }
    m = (m + 1) % 64;
    d += crossed ? 51 : 51 - f;
    crossed = true;
    cand = sp.b[m] >> 1;
    idx = 0;
    r = 0;
  }
  l1s_Defense(DIN_BLOCKING_ERROR, 0x130B1700);
}

u16 l1s11_InitialDsc(u8 vp_PagingAction, u8 vp_SplitPgCycle, u8 vp_BsPaMfrms) {
  if (vp_PagingAction == 0) return vp_SplitPgCycle >= 8 ? static_cast<u16>(90u * vp_SplitPgCycle / 64) : 10;
  if (vp_PagingAction == 2) return 360;
  const u8 f = vp_BsPaMfrms ? vp_BsPaMfrms : 1;
  return static_cast<u16>((f / 2 + 90) / f);  // GSM 05.08: nearest integer to 90 / BS_PA_MFRMS
}

s16 l1s11_SplitPagingPeriod(u8 vp_SplitPgCycle) {
  return vp_SplitPgCycle < 9 ? 408 : static_cast<s16>(3264 / vp_SplitPgCycle);
}

s16 l1s11_MeasReportPeriod(u8 vp_PagingAction, u8 vp_SplitPgCycle, u8 vp_BsPaMfrms) {
  const bool split = vp_PagingAction == 0 || vp_PagingAction == 2;
  if (split ? vp_SplitPgCycle < 16 : vp_BsPaMfrms > 4) return 408;
  return 204;
}

s16 l1s12_MeasReportPeriod(u8 vp_SplitPgCycle) { return vp_SplitPgCycle < 16 ? 416 : 208; }

void l1s11_24StartNc12Idle51Meas(bool vp_Init) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  if (g.nc_reporting_period_i > 7) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130B1800);
    return;
  }
  if (vp_Init) {
    for (u32 k = 0; k < 33; ++k) {
      g.NcPower[k] = 0;
      g.NbNcPower[k] = 0;
    }
  }
  const t_IDLE_local& idle = s_l1s_Lo.idle;
  const u32 t = 102u << g.nc_reporting_period_i;
  const bool split = idle.paging_action == 0 || idle.paging_action == 2;
  u32 p;
  if (split)
    p = 3264u / (idle.split_pg_cycle ? idle.split_pg_cycle : 1);
  else
    p = 51u * (s_l1s_Gl.paging_param.bs_pa_frms ? s_l1s_Gl.paging_param.bs_pa_frms : 1);
  const u16 n = static_cast<u16>(t > p ? t / p : 1);
  if (vp_Init) {
    g.nc_reporting_period_cnt = n;
    g.nc_reporting_cnt = n;
  } else if (s_l1s_Gl.mode < L1S_MODE_TRANSFER) {
    g.nc_reporting_period_cnt = n;
    if (g.nc_reporting_cnt > n) g.nc_reporting_cnt = n;
  } else if (static_cast<u32>(g.nc_rep_cnt) * 104 < t) {
    const u32 c = static_cast<u32>(g.nc_rep_cnt) * 104 / p;
    g.nc_reporting_cnt = static_cast<u16>(c < 1 ? 1 : c);
    g.nc_reporting_period_cnt = n;
  }
}

bool l1s11_NcCounterStep() {
  t_l1s_Gprs& g = s_l1s_Gprs;
  if (g.nc_reporting_cnt == 0xFFFF) return false;
  if (g.nc_reporting_cnt > 0) --g.nc_reporting_cnt;
  if (g.nc_reporting_cnt != 0) return false;
  g.nc_reporting_cnt = g.nc_reporting_period_cnt;
  return true;
}

// Paging block kinds by PagingAction: own, dummy, extended, each plain or comparing its first burst.
bool l1s11_PagingActionOrder(u8 vp_PagingAction, u8* pp_FirstAction, u8* pp_ExpectCode) {
  static const u8 k_First[6] = {0, 4, 18, 22, 9, 13};
  static const u8 k_Code[6] = {93, 93, 95, 95, 97, 97};
  if (vp_PagingAction > 5) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x130B0009);
    return false;
  }
  *pp_FirstAction = k_First[vp_PagingAction];
  *pp_ExpectCode = k_Code[vp_PagingAction];
  return true;
}

bool l1s11_NcStepAtBlockStart(u8 vp_Action) {
  // Only the handset's own paging blocks count; dummy and extended blocks do not.
  if (vp_Action != 0 && vp_Action != 4) return false;
  return l1s11_NcCounterStep();
}
