// V.24 status lines of the data path: what the data user and the network are told, the
// watermark flow control of both buffers, and the filters that smooth the network's SB and X.
#include <cstring>
#include <initializer_list>

#include "dsmpriv.h"

namespace {

t_dsm_Filter* NewFilter(u16 vp_OneToZeroMs, u16 vp_ZeroToOneMs, u16 vp_Period) {
  auto* f = dsm_Take<t_dsm_Filter>();
  if (f == nullptr) return nullptr;
  f->v_OneToZeroThreshold = static_cast<u16>(vp_OneToZeroMs / vp_Period);
  f->v_ZeroToOneThreshold = static_cast<u16>(vp_ZeroToOneMs / vp_Period);
  f->v_Counter = f->v_ZeroToOneThreshold;
  f->v_Output = 1;
  return f;
}

// The status for the data user computed afresh into p_DnStatusOut.
void ComputeDnStatusOut() {
  t_dsm& d = *p_dsm;
  t_dsm_StatusParam& out = *d.p_DnStatusOut;
  out.v_BreakLen = dsm3_14TakePendingBreak(d.p_BufferDn);
  t_dsm_Buffer& up = *d.p_BufferUp;
  if (up.v_ByteCount >= DSM_HIGH_WATERMARK) up.v_Overflow = true;
  if (up.v_Overflow && up.v_ByteCount <= DSM_LOW_WATERMARK) up.v_Overflow = false;
  out.v_X = up.v_Overflow ? 1 : d.p_XFilter->v_Output;
  out.v_SA = d.v_Connect != DSM_NO_CARRIER ? 0 : 1;
  out.v_SB = d.p_SBFilter->v_Output;
}

}  // namespace

bool dsm5_10AllocStatus(t_dsm* pp_Dsm) {
  pp_Dsm->p_DnStatusIn = dsm_Take<t_dsm_StatusParam>();
  pp_Dsm->p_UpStatusIn = dsm_Take<t_dsm_StatusParam>();
  pp_Dsm->p_DnStatusOut = dsm_Take<t_dsm_StatusParam>();
  pp_Dsm->p_UpStatusOut = dsm_Take<t_dsm_StatusParam>();
  const u16 t = pp_Dsm->v_TickPeriod;
  pp_Dsm->p_SBFilter = NewFilter(5000, 5200, t);
  pp_Dsm->p_XFilter = NewFilter(1000, 2000, t);
  if (!pp_Dsm->p_DnStatusIn || !pp_Dsm->p_UpStatusIn || !pp_Dsm->p_DnStatusOut || !pp_Dsm->p_UpStatusOut ||
      !pp_Dsm->p_SBFilter || !pp_Dsm->p_XFilter)
    return false;
  *pp_Dsm->p_DnStatusIn = {1, 1, 1, 0};
  *pp_Dsm->p_UpStatusIn = {1, 1, 1, 0};
  *pp_Dsm->p_DnStatusOut = {255, 255, 255, 255};
  *pp_Dsm->p_UpStatusOut = {1, 1, 1, 0};
  return true;
}

void dsm5_11FreeStatus(t_dsm* pp_Dsm) {
  for (t_dsm_StatusParam** s :
       {&pp_Dsm->p_DnStatusIn, &pp_Dsm->p_UpStatusIn, &pp_Dsm->p_DnStatusOut, &pp_Dsm->p_UpStatusOut}) {
    dsm_Release(*s);
    *s = nullptr;
  }
  dsm_Release(pp_Dsm->p_SBFilter);
  dsm_Release(pp_Dsm->p_XFilter);
  pp_Dsm->p_SBFilter = pp_Dsm->p_XFilter = nullptr;
}

// The data user reads at task level while the uplink hook may look for a change: the status
// towards the user is computed with the interrupt held off.
t_dsm_StatusParam* dsm5_01ReadFlow() {
  if (p_dsm == nullptr) return nullptr;
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  if (p_dsm->v_PendingDnStatusOut)
    p_dsm->v_PendingDnStatusOut = false;
  else
    ComputeDnStatusOut();
  mc_rtk_restore_int(s);
  return p_dsm->p_DnStatusOut;
}

bool dsm5_08ReadFlowPending() {
  if (p_dsm == nullptr) return false;
  if (p_dsm->v_PendingDnStatusOut) return true;
  const t_dsm_StatusParam before = *p_dsm->p_DnStatusOut;
  ComputeDnStatusOut();
  const t_dsm_StatusParam& now = *p_dsm->p_DnStatusOut;
  if (before.v_SA == now.v_SA && before.v_SB == now.v_SB && before.v_X == now.v_X &&
      before.v_BreakLen == now.v_BreakLen)
    return false;
  p_dsm->v_PendingDnStatusOut = true;
  return true;
}

void dsm5_02WriteFlow(const t_dsm_StatusParam* pp_Status) {
  if (p_dsm == nullptr || pp_Status == nullptr) return;
  *p_dsm->p_UpStatusIn = *pp_Status;
  dsm3_13QueueBreak(p_dsm->p_BufferUp, pp_Status->v_BreakLen);
}

t_dsm_StatusParam* dsm5_03RdFlow() {
  if (p_dsm == nullptr) return nullptr;
  t_dsm& d = *p_dsm;
  t_dsm_StatusParam& out = *d.p_UpStatusOut;
  out.v_BreakLen = dsm3_14TakePendingBreak(d.p_BufferUp);
  t_dsm_Buffer& dn = *d.p_BufferDn;
  if (dn.v_ByteCount >= DSM_HIGH_WATERMARK) dn.v_Overflow = true;
  if (!dn.v_Overflow) {
    out.v_X = out.v_SB = d.p_UpStatusIn->v_SB & 1;
    out.v_SA = d.p_UpStatusIn->v_SA & 1;
  } else {
    out.v_X = out.v_SB = 1;
    if (dn.v_ByteCount <= DSM_LOW_WATERMARK) dn.v_Overflow = false;
  }
  return &out;
}

void dsm5_04WrFlow(const t_dsm_StatusParam* pp_Status) {
  if (p_dsm == nullptr || pp_Status == nullptr) return;
  *p_dsm->p_DnStatusIn = *pp_Status;
  dsm3_13QueueBreak(p_dsm->p_BufferDn, pp_Status->v_BreakLen);
}

u8 dsm5_05Filter(u8 vp_Bit, t_dsm_Filter* pp_Filter) {
  t_dsm_Filter& f = *pp_Filter;
  if (vp_Bit == 1)
    ++f.v_Counter;
  else if (f.v_Counter > 0)
    --f.v_Counter;
  if (f.v_Counter <= f.v_OneToZeroThreshold && f.v_Output == 1) {
    f.v_Output = 0;
    f.v_Counter = 0;
  } else if (f.v_Counter > f.v_OneToZeroThreshold && f.v_Output == 0) {
    f.v_Output = 1;
    f.v_Counter = f.v_ZeroToOneThreshold;
  }
  if (f.v_Counter == 0) f.v_Counter = 1;
  if (f.v_Counter > f.v_ZeroToOneThreshold) f.v_Counter = f.v_ZeroToOneThreshold;
  return f.v_Output;
}
