// BA-list and extended-list monitoring during the packet-idle paging blocks:
// power windows of 708 quarter bits from quarter bit 1144, at most five per
// frame, the BA carriers first and the extended carriers after them.
#include "basictypes.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1t.h"

namespace {
constexpr s16 kFirstWindow = 1144;  // quarter bits
constexpr s16 kWindowStep = 708;
constexpr u8 kWindowsPerFrame = 5;

bool Mode51() {
  const u8 m = s_l1s_Gl.mode;
  return m == L1S_MODE_PACK_IDLE_51 || m == L1S_MODE_PACK_CCCH || m == L1S_MODE_PACK_CCCH_2;
}
}  // namespace

u8 l1s16_43ProgramMonitoring(u8 vp_N) {
  t_seq_global& g = s_l1s_Gl;
  const u32 v_Code = Mode51() ? 107 : 141;
  u8 v_Done = 0;
  for (u8 k = 0; k < vp_N; ++k) {
    const u8 v_Slot = l1s8_NextBaSlot(g.ba_index, nullptr);
    if (v_Slot == 0xFF) break;  // no carrier in the list
    u8 v_Wraps = 0;
    (void)l1s8_NextBaSlot(static_cast<u8>(v_Slot + 1), &v_Wraps);
    s_l1s_Neigh.Freq = g.BaFreq[v_Slot];
    s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(g.BaFreq[v_Slot]);
    s_l1s_Neigh.Agc = g.BaAgc[v_Slot];
    dsp1_0CtrlPowerMeasure(&s_l1s_Neigh);
    l1s56_17L1sExpect(v_Code + (v_Wraps ? 1u : 0u), &s_l1s_Neigh);
    g.ba_index = v_Wraps ? 0 : static_cast<u8>(v_Slot + 1);
    s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + kWindowStep);
    ++v_Done;
  }
  return v_Done;
}

void l1s16_44ProgramExtendedMonitoring() {
  t_l1s_Gprs& gp = s_l1s_Gprs;
  if (gp.nb_ext_meas == 0) return;
  if (gp.ext_index >= gp.nb_ext_meas || gp.ext_index >= 32) gp.ext_index = 0;
  const u16 v_Arfcn = gp.ext_meas_list[gp.ext_index];
  s_l1s_Neigh.Freq = v_Arfcn;
  s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(v_Arfcn);
  s_l1s_Neigh.Agc = gp.ext_agc[gp.ext_index];
  dsp1_0CtrlPowerMeasure(&s_l1s_Neigh);
  l1s56_17L1sExpect(Mode51() ? 111 : 145, &s_l1s_Neigh);
  gp.ext_index = static_cast<u8>(gp.ext_index + 1 >= gp.nb_ext_meas ? 0 : gp.ext_index + 1);
  s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + kWindowStep);
}

void l1s16_45PwrMeasOnBaandExtListOptim(u8* pp_Left, u8* pp_ExtLeft) {
  s_l1s_Neigh.Start = kFirstWindow;
  const u8 v_BaMax = *pp_ExtLeft > 0 ? kWindowsPerFrame - 1 : kWindowsPerFrame;
  const u8 v_Ba = *pp_Left < v_BaMax ? *pp_Left : v_BaMax;
  const u8 v_Done = s_l1s_Gl.ba_length != 0 ? l1s16_43ProgramMonitoring(v_Ba) : 0;
  *pp_Left = static_cast<u8>(*pp_Left - v_Ba);
  u8 v_Ext = static_cast<u8>(kWindowsPerFrame - v_Done);
  if (v_Ext > *pp_ExtLeft) v_Ext = *pp_ExtLeft;
  if (s_l1s_Gprs.nb_ext_meas == 0) v_Ext = 0;
  for (u8 k = 0; k < v_Ext; ++k) l1s16_44ProgramExtendedMonitoring();
  *pp_ExtLeft = static_cast<u8>(*pp_ExtLeft - v_Ext);
}

void l1s16_42PowerMeasOnBaListOptimized(u8 vp_Left) {
  s_l1s_Neigh.Start = kFirstWindow;
  const bool v_Ext = s_l1s_Gprs.nb_ext_meas != 0;
  const u8 v_BaMax = v_Ext ? kWindowsPerFrame - 1 : kWindowsPerFrame;
  const u8 v_Ba = vp_Left < v_BaMax ? vp_Left : v_BaMax;
  if (s_l1s_Gl.ba_length != 0) (void)l1s16_43ProgramMonitoring(v_Ba);
  if (v_Ext) l1s16_44ProgramExtendedMonitoring();
  v_l1s_Nb_MonitoringLeft = static_cast<u8>(v_l1s_Nb_MonitoringLeft > v_Ba ? v_l1s_Nb_MonitoringLeft - v_Ba : 0);
}
