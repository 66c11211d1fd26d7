// GPRS measurement reports of the frame part: the NC report, the packet
// measurement report and the extended report are filled from the level and
// interference accumulators, which restart; the interference level (I_LEVEL,
// GSM 05.08) of the reports and of the channel quality report.
#include "basictypes.h"
#include "l1s.h"
#include "l1s16gprs.h"

namespace {

bool Idle51Mode(u8 m) { return m == L1S_MODE_PACK_IDLE_51 || m == L1S_MODE_PACK_CCCH || m == L1S_MODE_PACK_CCCH_2; }
bool Idle52Mode(u8 m) { return m == L1S_MODE_PACK_IDLE_52 || m == L1S_MODE_PACK_PCCCH || m == L1S_MODE_PACK_CTRL_ACK; }

// BA index of the serving carrier, 255 when it is not in the list.
u8 ServingBaIndex() {
  for (u8 i = 0; i < L1_BA_MAX && i < 33; ++i)
    if (s_l1s_Gl.BaFreq[i] == s_l1s_Gl.c0_arfcn) return i;
  return 255;
}

}  // namespace

s16 l1s18_3CalcILevel(s16 vp_Gamma, s16 vp_C) {
  const s32 v = (static_cast<s32>(vp_C) - vp_Gamma) >> 2;
  if (v < 0) return 0;
  if (v > 15) return 15;
  return static_cast<s16>(v);
}

s16 l1s18_ServingLevel(s16* pp_Samples, u8* pp_Count) {
  s32 n = *pp_Count;
  *pp_Count = 0;
  s32 s = 0;
  for (u32 k = 0; k < 5; ++k) s += pp_Samples[k];
  if (n < 5) {
    // Every empty slot adds 2048: the sum tells how many slots hold a sample.
    if (s < 1024) {
      n = 5;
    } else if (s < 3072) {
      s -= 2048;
      n = 4;
    } else if (s < 5120) {
      s -= 4096;
      n = 3;
    } else if (s < 7168) {
      s -= 6144;
      n = 2;
    } else if (s < 9216) {
      s -= 8192;
      n = 1;
    }
  }
  if (n == 0) return L1S_NO_LEVEL;
  const s16 level = static_cast<s16>(s / n);
  if (n > 5)
    for (u32 k = 0; k < 5; ++k) pp_Samples[k] = level;
  return level;
}

s16 l1s18_NeighLevel(s32* pp_Samples, u8* pp_Count) {
  const s32 c = *pp_Count;
  *pp_Count = 0;
  s32 s = 0;
  for (u32 k = 0; k < 5; ++k) s += pp_Samples[k];
  if (c > 5) {
    const s32 level = s / c;
    for (u32 k = 0; k < 5; ++k) pp_Samples[k] = level;
    return static_cast<s16>(level);
  }
  if (s < 1024) return static_cast<s16>((s - 2) / 5);
  if (s < 3072) return static_cast<s16>((s - 2046) >> 2);
  if (s < 5120) return static_cast<s16>((s - 4097) / 3);
  if (s < 7168) return static_cast<s16>((s - 6143) >> 1);
  if (s >= 9216) return L1S_NO_LEVEL;
  return static_cast<s16>(s - 8192);
}

void l1s18_0TreatPackNc12Measures(t_nc_meas* pp_Body) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const u8 m = s_l1s_Gl.mode;
  if (m == L1S_MODE_TRANSFER && idle.NbBcchPower == 0) {
    // No serving sample in transfer: the serving carrier's BA entry stands in.
    const u8 i = ServingBaIndex();
    pp_Body->rxlev_serving_cell = (i != 255 && g.NbNcPower[i] != 0)
                                      ? static_cast<s16>(static_cast<s32>(g.NcPower[i]) / g.NbNcPower[i])
                                      : L1S_NO_LEVEL;
  } else {
    pp_Body->rxlev_serving_cell = l1s18_ServingLevel(idle.BcchPower, &idle.NbBcchPower);
  }
  pp_Body->nr_of_neighbour_cell_rxlev = s_l1s_Gl.ba_length;
  for (u32 k = 0; k < 33; ++k) {
    if (g.NbNcPower[k] != 0 && k < L1_BA_MAX) {
      pp_Body->rxlev[k] = static_cast<s16>(static_cast<s32>(g.NcPower[k]) / g.NbNcPower[k]);
      pp_Body->arfcn[k] = s_l1s_Gl.BaFreq[k];
    } else {
      pp_Body->rxlev[k] = static_cast<s16>(0xFFFF);
      pp_Body->arfcn[k] = 0xFFFF;
    }
    g.NcPower[k] = 0;
    g.NbNcPower[k] = 0;
  }
  pp_Body->int_level_serving_cell = L1S_NO_ILEVEL;
  if (Idle52Mode(m)) {
    const t_interf_info& r = g.int_meas.intf[1];
    const u8 ts = s_l1s_Gl.first_slot & 7;
    if (r.iteration_index >= g.int_meas.n_avg_i && r.gamma[ts] != 0)
      pp_Body->int_level_serving_cell = l1s18_3CalcILevel(static_cast<s16>(static_cast<s32>(r.gamma[ts]) - 220),
                                                          static_cast<s16>(static_cast<s32>(g.c_algo.cn) - 220));
  }
}

void l1s18_2TreatPackMeasures(t_packet_meas* pp_Body, u8* pp_TimeReference) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const u8 m = s_l1s_Gl.mode;
  if (m == L1S_MODE_TRANSFER && idle.NbBcchPower == 0) {
    const u8 i = ServingBaIndex();
    if (i != 255) {
      pp_Body->rxlev_serving_cell = l1s18_NeighLevel(&g.GprsNeighPower[5 * i], &g.GprsNbNeighPower[i]);
      s_l1s_Gl.c0_agc = s_l1s_Gl.BaAgc[i];
    } else {
      pp_Body->rxlev_serving_cell = L1S_NO_LEVEL;
    }
  } else {
    pp_Body->rxlev_serving_cell = l1s18_ServingLevel(idle.BcchPower, &idle.NbBcchPower);
  }
  pp_Body->nr_of_neighbour_cell = s_l1s_Gl.ba_length;
  u32 out = 0;
  for (u32 k = 0; k < 33 && k < L1_BA_MAX; ++k) {
    if (s_l1s_Gl.BaFreq[k] == 0xFFFF) continue;
    pp_Body->rxlev[out] = l1s18_NeighLevel(&g.GprsNeighPower[5 * k], &g.GprsNbNeighPower[k]);
    pp_Body->arfcn[out] = s_l1s_Gl.BaFreq[k];
    ++out;
  }
  for (; out < 33; ++out) {
    pp_Body->rxlev[out] = static_cast<s16>(0xFFFF);
    pp_Body->arfcn[out] = 0xFFFF;
  }
  s16 periode = 204;
  if (Idle51Mode(m)) periode = idle.Periode[4];
  if (Idle52Mode(m)) periode = s_l1s_Lo.pack_idle_52.Periode[4];
  if (m != L1S_MODE_TRANSFER && periode != 204 && periode != 208) {
    *pp_TimeReference = 1;
  } else {
    g.time_reference = static_cast<u8>(g.time_reference ^ 1);
    *pp_TimeReference = g.time_reference;
  }
}

void l1s18_1TreatPackExtMeasures(t_ext_meas* pp_Body) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  pp_Body->nr_neighbour_cells_rxlev = g.nb_ext_meas;
  g.nb_ext_meas = 0;
  for (u32 k = 0; k < 32; ++k) {
    if (g.nr_ext_rxlev[k] != 0) {
      pp_Body->rxlev[k] = static_cast<s16>(g.ext_rxlev[k] / g.nr_ext_rxlev[k]);
    } else {
      pp_Body->rxlev[k] = static_cast<s16>(0xFFFF);
    }
    g.ext_rxlev[k] = 0;
    g.nr_ext_rxlev[k] = 0;
  }
  if (Idle51Mode(s_l1s_Gl.mode)) {
    for (u16& v : pp_Body->int_meas) v = static_cast<u16>(L1S_NO_ILEVEL);
    return;
  }
  const t_interf_info& r = g.int_meas.intf[2];
  for (u32 t = 0; t < 8; ++t) {
    pp_Body->int_meas[t] =
        r.gamma[t] != 0 ? static_cast<u16>(l1s18_3CalcILevel(static_cast<s16>(static_cast<s32>(r.gamma[t]) - 220),
                                                             static_cast<s16>(static_cast<s32>(g.c_algo.cn) - 220)))
                        : static_cast<u16>(L1S_NO_ILEVEL);
  }
  g.ext_int_arfcn = 0xFFFF;
  l1s16_39CheckStopInterfIdle52(2);
}
