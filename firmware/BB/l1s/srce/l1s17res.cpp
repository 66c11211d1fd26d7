// Results of packet idle: the BA-list power measurements of both
// multiframes (neighbour and NC averaging, the serving carrier's own samples
// on the 52-multiframe), the serving bursts and paging blocks, the PBCCH block
// (PSI up, marked, the next reading), the extended measurement with its report
// and the interference measurement (gamma filter). A code without a row is a
// blocking error; a test may take them all through the hook.
#include <initializer_list>

#include "basictypes.h"
#include "din3def.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1s_pdch.h"
#include "l1s_priv.h"
#include "l1t.h"

namespace {

t_DspResult& Result() { return a_Dsp_JobResult[s_l1s_Gl.QueueType % 10]; }

void ModeCheck(bool vp_Ok, u8 vp_N) {
  if (!vp_Ok) l1s_Defense(DIN_BLOCKING_ERROR, 0x13110000u + vp_N);
}

bool In(u8 m, std::initializer_list<u8> vp_Modes) {
  for (u8 v : vp_Modes)
    if (v == m) return true;
  return false;
}

// The first BA carrier from `from` on whose frequency is set (33: none).
u8 NextCarrier(u32 vp_From) {
  for (u32 i = vp_From; i < 33 && i < L1_BA_MAX; ++i)
    if (s_l1s_Gl.BaFreq[i] != 0xFFFF) return static_cast<u8>(i);
  return 33;
}

// One BA-list power measurement; the serving carrier also feeds the BCCH
// averaging on the 52-multiframe; at the end of the list the next sample field starts.
void BaMeasurement(bool vp_Serving52, bool vp_EndOfList) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const s16 p = l1s56_21RestrictHalfDbPower(Result().power.PowerValue / 4);
  const u8 i = idle.dsp_read_ba_index;
  if (i < 33) {
    if (vp_Serving52 && s_l1s_Gl.BaFreq[i] == s_l1s_Gl.c0_arfcn) {
      if (idle.NbBcchPower < 255) ++idle.NbBcchPower;
      const u8 k = idle.IndexBcchPower % 5;
      idle.BcchPower[k] = static_cast<s16>(idle.NbBcchPower <= 5 ? p : idle.BcchPower[k] + p);
      idle.IndexBcchPower = static_cast<u8>((k + 1) % 5);
      s_l1s_Gl.c0_agc = l1s55_0AdjustAgc(p, s_l1s_Gl.c0_agc, 8);
    }
    s32& field = g.GprsNeighPower[5 * i + g.GprsNeighPowerFieldIndex % 5];
    if (g.GprsNbNeighPower[i] < 255) ++g.GprsNbNeighPower[i];
    field = g.GprsNbNeighPower[i] <= 5 ? p : field + p;
    if (g.NbNcPower[i] < 0xFFFF) ++g.NbNcPower[i];
    g.NcPower[i] = static_cast<u32>(static_cast<s32>(g.NcPower[i]) + p);
    s_l1s_Gl.BaAgc[i] = l1s55_0AdjustAgc(p, s_l1s_Gl.BaAgc[i], 8);
  }
  s_l1s_Dbg.MeasuredPower = p;
  if (vp_EndOfList) {
    g.GprsNeighPowerFieldIndex = static_cast<u8>((g.GprsNeighPowerFieldIndex + 1) % 5);
    idle.dsp_read_ba_index = NextCarrier(0);
  } else {
    idle.dsp_read_ba_index = NextCarrier(static_cast<u32>(i) + 1);
  }
  const u8 n = idle.dsp_read_ba_index;
  g.PtrGprsNeighPower = &g.GprsNeighPower[5 * (n < 33 ? n : 0) + g.GprsNeighPowerFieldIndex];
}

// One extended-measurement sample (111/112 on the 51-multiframe, 145/146 on the 52-multiframe) on
// carrier i of the extended list: kept only inside the window of +-56 half dB around the carrier's
// gain, which then follows it; outside the window the gain moves by 50 toward the level and the
// sample is dropped. The report goes to L1A once every carrier has five samples and the period
// the sequencer ran for it is over (`vp_Complete`).
void ExtMeasurement(bool vp_Complete) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  if (g.nb_ext_meas == 0) return;
  t_dsp_PwResult r = Result().power;
  dsp1_1ReadPowerMeasure(&r);
  const s16 p = l1s56_21RestrictHalfDbPower(static_cast<s16>(r.PowerValue / 4));
  const u8 n = g.nb_ext_meas < 32 ? g.nb_ext_meas : 32;
  if (g.dsp_read_ext_index >= n) g.dsp_read_ext_index = 0;
  const u8 i = g.dsp_read_ext_index;
  s16& agc = g.ext_agc[i];
  if (p > agc - 56 && p < agc + 56) {
    g.ext_rxlev[i] += p;
    if (g.nr_ext_rxlev[i] < 0xFFFF) ++g.nr_ext_rxlev[i];
    agc = l1s55_0AdjustAgc(p, agc, 8);
  } else {
    agc = static_cast<s16>(p > agc ? agc + 50 : agc - 50);
  }
  g.dsp_read_ext_index = static_cast<u8>(i + 1 >= n ? 0 : i + 1);
  s_l1s_Dbg.MeasuredPower = p;
  bool v_All = true;
  for (u8 k = 0; k < n; ++k) v_All = v_All && g.nr_ext_rxlev[k] >= 5;
  if (v_All && vp_Complete) l1s9_24SendMpPackExtMeasInd();
}

// Extended measurement of the 51-multiframe modes (111, 112 the frame's last): complete once the
// sequencer closed the period (slot 6 idle). When the report emptied the list, no extended window
// is left in the paging block, and a paging decision that waited for the monitoring is taken now.
void ExtMeasurement51(u16 vp_Code) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (vp_Code == 112) l1s11_9DspReadSetSleepTime();
  ExtMeasurement(idle.Sleep[6] == L1S_NEVER);
  if (s_l1s_Gprs.nb_ext_meas != 0) return;
  v_l1s_Nb_Ext_MonitoringLeft = 0;
  if (s_l1s_Gl.mode == L1S_MODE_PACK_IDLE_51 && v_l1s_Nb_MonitoringLeft == 0 && v_l1s_pagdec_monitleft != 0)
    idle.Action = idle.PagingAction <= 1 ? 8 : 26;
}

// Extended measurement of the 52-multiframe modes (145, 146 the frame's last): complete once the
// period is closed (slot 6 idle) and the extended interference estimate, if one was asked for, has
// its N_AVG_I iterations.
void ExtMeasurement52(u16 vp_Code) {
  t_l1s_Gprs& g = s_l1s_Gprs;
  if (vp_Code == 146) l1s12_9DspReadSetSleepTime();
  const bool v_Intf = g.ext_int_arfcn == 0xFFFF || g.int_meas.intf[2].iteration_index >= g.int_meas.n_avg_i;
  ExtMeasurement(s_l1s_Lo.pack_idle_52.Sleep[6] == L1S_NEVER && v_Intf);
}

void PbcchBlock() {
  t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
  l1s17_PbcchBlockDone(Result().rxnbdecode.Bfi);
  s16 d = l1s16_22IdlePbcchDist();
  if (d != L1S_NEVER) {
    d = static_cast<s16>(d + p.OldSleepCounter - s_l1s_Gl.SleepCounter);
    if (s_l1s_Gl.pbcch_ts < p.pccch_ts) --d;
  }
  p.Sleep[0] = d;
  if (s_l1s_Gl.mode == L1S_MODE_PACK_IDLE_52 && s_l1s_Gl.SleepCounter > 0) l1s12_0IdleBuildMinSleepTime();
  l1s12_9DspReadSetSleepTime();
}

void Interference() {
  t_interf_meas& im = s_l1s_Gprs.int_meas;
  const t_dsp_InterfResult& r = Result().inter;
  const u8 rec = im.idle_index < L1S_INTF_RECORDS ? im.idle_index : 1;
  for (u8 k = 0; k < im.TS_Inter && k < 8; ++k)
    l1s16_5AddPowerLevelForGammaFilter(static_cast<s16>(r.Interference_meas[k] / 4),
                                       static_cast<u8>((s_l1s_Lo.pack_idle_52.pccch_ts + k) & 7), rec);
  const t_interf_info& pcc = im.intf[1];
  if (im.int_mode == 1 && pcc.iteration_index >= im.n_avg_i && pcc.iteration_index > 1) {
    im.int_mode = 0;
    im.nr_int_meas = 0;
  }
}

// FCH search of the 51-multiframe packet modes with the synchronisation burst read behind it
// (116, then 118): the burst's position always gives the neighbour's timing, which the
// synchronisation burst's confirmation reports; the search itself is confirmed only for a burst
// found beyond FcbToiMax quarter bits, too late for the planned read, whose result (the next
// expectation) is then not needed.
void FchSearch116() {
  t_dsp_SearchFch r = Result().fch;
  dsp2_3ReadSearchFch(&r);
  if (!r.fb_found) {
    ++s_l1s_Dbg.Fch_KO;
    l1s9_15SendErrorInd(7);
    (void)l1s60_1GetExpectCode();
    return;
  }
  const u32 x = static_cast<u32>(r.fb_TDMA_toi) + 1875;
  s_l1s_Gl.neigh_fn = static_cast<u16>((s_l1s_Gl.neigh_fn + x / 5000) % L1_FN_MOD);
  s_l1s_Gl.neigh_qb = static_cast<u16>(x % 5000);
  if (s_l1s_Lo.idle.Sleep[3] != L1S_NEVER) s_l1s_Lo.idle.Action = 52;
  ++s_l1s_Dbg.Fch_OK;
  if (r.fb_TDMA_toi <= s_l1s_Gl.FcbToiMax) return;  // the synchronisation burst's read confirms
  l1s9_4SendMpRxFchCnf();
  (void)l1s60_1GetExpectCode();
}

// ---- Neighbour synchronisation and BCCH reading in packet idle -----------------------------------------
constexpr u16 kErrNoFch = 7, kErrNoSch = 8, kErrNeighBcch = 13;
constexpr s16 kAgcUnknown = -240;  // an order's gain while its acquisition runs
constexpr s16 kAgcSearchEnd = 40;  // the acquisition's gain after its last window
constexpr s16 kLevelMin = -220, kLevelMax = 101;

bool Idle52Mode(u8 m) { return In(m, {L1S_MODE_PACK_IDLE_52, L1S_MODE_PACK_PCCCH, L1S_MODE_PACK_CTRL_ACK}); }

// The sleep-time update of the multiframe the mode runs on.
void SleepUpdate() {
  if (Idle52Mode(s_l1s_Gl.mode))
    l1s12_9DspReadSetSleepTime();
  else
    l1s11_9DspReadSetSleepTime();
}

// A level measurement of the AGC acquisition for a neighbour order (windows 48 apart from -200):
// the first that falls inside its window's range gives the order its gain. On the 52-multiframe
// the sequencer has already let the order go, so an AGC order is answered here; on the
// 51-multiframe its answer is the sequencer's (step 48), once all windows are measured.
void SynchAgc() {
  t_dsp_PwResult r = Result().power;
  dsp1_1ReadPowerMeasure(&r);
  const s16 p = static_cast<s16>(r.PowerValue / 4);
  s_l1s_Dbg.MeasuredPower = p;
  t_l1s_NcellOrder* o = s_l1s_Gl.ncell_msg;
  if (o == nullptr) return;
  t_agc_arfcn& a = o->fchreq.agc_arfcn;
  if (a.agc != kAgcUnknown) return;
  const bool v_AgcOrder = o->s_MsgHeader.s_FsmHeader.v_OperationType == MP_pack_rx_AGC_req;
  const bool v_Answer = v_AgcOrder && Idle52Mode(s_l1s_Gl.mode);
  s16& g = s_l1s_Lo.idle.dsp_read_synch_agc;
  if (p > g - 60 && p < g + 20) {
    a.agc = p < kLevelMin ? kLevelMin : (p > kLevelMax ? kLevelMax : p);
    s_l1s_Gl.neigh_power = p;
    if (v_Answer) l1s9_31SendMpPackRxAgcCnf(p);
  }
  g = static_cast<s16>(g + 48);
  if (g >= kAgcSearchEnd && a.agc == kAgcUnknown && v_Answer) {
    s_l1s_Gl.neigh_power = L1_AGC_NONE;
    l1s9_31SendMpPackRxAgcCnf(L1_AGC_NONE);
  }
}

// A neighbour's frequency-burst search in packet idle (114 on the 51-multiframe, 115 on the
// 52-multiframe, 117 in the idle frames of the 52-multiframe modes and of transfer): the burst's
// position in the search window gives the neighbour's frame and quarter bit.
void FchSearch(u16 vp_Code) {
  t_seq_global& g = s_l1s_Gl;
  t_dsp_SearchFch r = Result().fch;
  dsp2_3ReadSearchFch(&r);
  const bool v_On52 = vp_Code == 115;
  s16& v_Awake = v_On52 ? s_l1s_Lo.pack_idle_52.AwakeCounter : s_l1s_Lo.idle.AwakeCounter;
  if (!r.fb_found) {
    l1s9_15SendErrorInd(kErrNoFch);
    ++s_l1s_Dbg.Fch_KO;
    if (vp_Code != 117 && v_Awake < 2) {
      v_Awake = 0;
      SleepUpdate();
    }
    return;
  }
  if (vp_Code == 117) {
    const u32 x = static_cast<u32>(r.fb_TDMA_toi) + 3437;
    if (x < 5000) {
      g.neigh_qb = static_cast<u16>(x);
    } else {
      g.neigh_qb = static_cast<u16>(r.fb_TDMA_toi - 1563);
      g.neigh_fn = static_cast<u16>((g.neigh_fn + 1) % L1_FN_MOD);
    }
  } else {
    const u32 x = static_cast<u32>(r.fb_TDMA_toi) + (v_On52 ? 3750u : 1875u);
    g.neigh_fn = static_cast<u16>((g.neigh_fn + x / 5000) % L1_FN_MOD);
    g.neigh_qb = static_cast<u16>(x % 5000);
  }
  l1s9_4SendMpRxFchCnf();
  if (vp_Code == 114 && s_l1s_Lo.idle.Sleep[3] != L1S_NEVER) s_l1s_Lo.idle.Action = 52;
  if (v_On52 && s_l1s_Lo.pack_idle_52.Sleep[3] != L1S_NEVER) s_l1s_Lo.pack_idle_52.Action = 52;
  ++s_l1s_Dbg.Fch_OK;
  s_l1s_Dbg.Toi = static_cast<s16>(r.fb_TDMA_toi);
}

// The synchronisation burst read right after a frequency burst (118). The record is read in place:
// the confirmation takes the burst's time offset and BSIC from it.
void SchImmediate() {
  t_dsp_RxSchImmediate& r = Result().schImm;
  dsp2_5ReadRxSchImmediate(&r);
  s_l1s_Gl.ncell_SCH_active = 0;
  if (r.Bfi == 0 && r.Snr > 2) {
    s_l1s_Gl.neigh_fn = static_cast<u16>((s_l1s_Gl.neigh_fn + 1) % L1_FN_MOD);
    l1s9_19SendMpRxSchImCnf();
    ++s_l1s_Dbg.Sch_OK;
    s_l1s_Dbg.Toi = r.Toi;
    s_l1s_Dbg.Snr = r.Snr;
  } else {
    l1s9_15SendErrorInd(kErrNoSch);
    ++s_l1s_Dbg.Sch_KO;
  }
  l1s11_9DspReadSetSleepTime();
}

// A neighbour's synchronisation burst, first (119) or second (120) try: a good first try makes
// the second one needless. Read in place, as the confirmation takes its values from the record.
void Sch(u16 vp_Code) {
  t_dsp_RxSch& r = Result().sch;
  dsp2_7ReadRxSch(&r);
  s_l1s_Gl.ncell_SCH_active = 0;
  if (r.Bfi == 0 && r.Snr > 2) {
    l1s9_3SendMpRxSchCnf();
    if (vp_Code == 119) l1s10_4IgnoreDspRead(120);
    ++s_l1s_Dbg.Sch_OK;
    s_l1s_Dbg.Toi = r.Toi;
    s_l1s_Dbg.Foi = r.Foi;
    s_l1s_Dbg.Snr = r.Snr;
  } else if (vp_Code == 119) {
    s_l1s_Gl.neigh_fn = static_cast<u16>((s_l1s_Gl.neigh_fn + 1) % L1_FN_MOD);  // the second try follows
    return;
  } else {
    l1s9_15SendErrorInd(kErrNoSch);
    ++s_l1s_Dbg.Sch_KO;
  }
  if (vp_Code == 120) SleepUpdate();
}

// A neighbour's BCCH block: for L1A's neighbour order (123) or for the high-priority order of
// packet idle (124). The record is read in place: the confirmation takes the block's octets from
// it in the order the read puts them.
void NeighbourBcch(u16 vp_Code) {
  t_dsp_Rx_NB_Decode& r = Result().rxnbdecode;
  dsp5_5ReadRx_NB_Decode(&r);
  s_l1s_Dbg.Toi = r.Toi;
  s_l1s_Dbg.Foi = r.Foi;
  s_l1s_Dbg.Snr = r.Snr;
  if (r.Bfi == 0) {
    if (vp_Code == 123)
      l1s9_8SendMpRxBcchCnf();
    else
      l1s9_32SendMpPackRxBcchCnf();
    ++s_l1s_Dbg.BcchN_OK;
  } else {
    if (vp_Code == 123)
      l1s9_15SendErrorInd(kErrNeighBcch);
    else
      l1s9_26SendMpPackErrorInd(static_cast<u8>(kErrNeighBcch));
    ++s_l1s_Dbg.BcchN_KO;
  }
  l1s11_9DspReadSetSleepTime();
}

// A power-campaign measurement of the 51-multiframe modes into the prepared confirmation, which
// the last one sends; the confirmation's room is never overrun.
void PowerCampaign51(bool vp_Last) {
  t_dsp_PwResult r = Result().power;
  l1s1_StorePowerSample(r, s_l1s_Lo.idle.PtrCnfMeasures, vp_Last);
  if (!vp_Last) return;
  l1s1_SendPowerCnf();
  l1s11_9DspReadSetSleepTime();
}

// Debugging copies of a burst on another carrier than the BCCH's.
void DebugCopies(const t_dsp_Rx_NB_Info& r) {
  s_l1s_Dbg.Toi = r.Toi;
  s_l1s_Dbg.Foi = r.Foi;
  s_l1s_Dbg.Snr = r.Snr;
}

// The downlink single block (90, 91) or the CBCH block (105, 106): the BCCH carrier's block also feeds
// the frequency and time loops; the gain of its carrier follows.
void OtherCarrierBlock(u16 vp_Code) {
  t_seq_global& g = s_l1s_Gl;
  t_dsp_Rx_NB_Decode& r = Result().rxnbdecode;
  dsp5_5ReadRx_NB_Decode(&r);
  const bool v_Bcch = vp_Code == 90 || vp_Code == 105;
  if (v_Bcch) {
    l1s10_ServingDecode(r);
    g.c0_agc = l1s55_0AdjustAgc(r.PowerMeasure, g.c0_agc, 8);
  } else {
    g.cn_agc = l1s55_0AdjustAgc(r.PowerMeasure, g.cn_agc, 8);
  }
  if (vp_Code <= 91) {
    l1s19_16DLSingleMpPackRxPDCHInd(r.Bfi == 0 ? 0 : 1, v_fn0_mod42432, static_cast<u16>(s_l1s_SingleDl.Start), r.Data);
  } else {
    l1s9_14SendMpRxCbchInd();
    if (r.Bfi == 0)
      ++s_l1s_Dbg.Smscb_OK;
    else
      ++s_l1s_Dbg.Smscb_KO;
  }
  l1s11_9DspReadSetSleepTime();
}

}  // namespace

void l1s17_PbcchBlockDone(u8 vp_Bfi) {
  if (vp_Bfi == 0) {
    ++s_l1s_Dbg.BcchS_OK;
    l1s9_30SendMpPackRxPbcchInd();
    l1s17_12MarkDecodedPsi();
  } else {
    ++s_l1s_Dbg.BcchS_KO;
    l1s9_26SendMpPackErrorInd(32);
  }
}

// The ignored FCH search of code 116 (299): its second window's result is
// consumed on the same rule as the treated one.
void l1s17_IgnoredFch116() {
  t_dsp_SearchFch r = Result().fch;
  dsp2_3ReadSearchFch(&r);
  if (!r.fb_found || r.fb_TDMA_toi > s_l1s_Gl.FcbToiMax) (void)l1s60_1GetExpectCode();
}

void l1s17_0HandleResults(u16 code) {
  const u8 m = s_l1s_Gl.mode;
  switch (code) {
    case 107:
    case 109:
      BaMeasurement(false, false);
      break;
    case 108:
    case 110:
      ModeCheck(In(m, {L1S_MODE_PACK_IDLE_51, L1S_MODE_PACK_CCCH, L1S_MODE_PACK_CCCH_2}), 17);
      ModeCheck(s_l1s_Lo.idle.dsp_read_ba_index < 33, 18);
      BaMeasurement(false, true);
      break;
    case 141:
    case 143:
      BaMeasurement(true, false);
      break;
    case 142:
    case 144:
      ModeCheck(In(m, {L1S_MODE_PACK_IDLE_52, L1S_MODE_PACK_PCCCH, L1S_MODE_PACK_CTRL_ACK}), 39);
      ModeCheck(s_l1s_Lo.idle.dsp_read_ba_index < 33, 40);
      BaMeasurement(true, true);
      break;
    case 111:
    case 112:
    case 145:
    case 146:
      // No extended window is programmed in transfer: such a result is an internal inconsistency.
      if (m == L1S_MODE_TRANSFER) {
        ModeCheck(false, code <= 112 ? 19 : 41);
        return;
      }
      if (code <= 112)
        ExtMeasurement51(code);
      else
        ExtMeasurement52(code);
      break;
    case 147:
      ModeCheck(false, 45);  // no sequencer plans this job
      break;
    case 137:
    case 138:
      ModeCheck(In(m, {L1S_MODE_PACK_IDLE_52, L1S_MODE_PACK_PCCCH, L1S_MODE_PACK_CTRL_ACK}), 16);
      PbcchBlock();
      break;
    case 178:
      Interference();
      break;
    case 179:
      l1s13_2OnReadUpdateAllocation();
      break;
    case 139:
    case 140:
    case 181:
    case 182:
      l1s13_PccchResult(code);
      break;
    case 148:
      ModeCheck(In(m, {L1S_MODE_PACK_IDLE_52, L1S_MODE_PACK_PCCCH}), 46);
      l1s13_PowerCampaignResult(false);
      break;
    case 149:
      l1s13_PowerCampaignResult(true);
      break;
    case 116:
      if (!In(m, {L1S_MODE_PACK_IDLE_51, L1S_MODE_PACK_CCCH, L1S_MODE_PACK_CCCH_2})) {
        ModeCheck(false, 26);  // blocking: the row's job cannot exist in this mode
        return;
      }
      FchSearch116();
      break;
    case 113:
      SynchAgc();
      break;
    case 114:
      ModeCheck(In(m, {L1S_MODE_PACK_IDLE_51, L1S_MODE_PACK_CCCH, L1S_MODE_PACK_CCCH_2}), 25);
      FchSearch(code);
      break;
    case 115:
      ModeCheck(Idle52Mode(m), 44);
      FchSearch(code);
      break;
    case 117:
      ModeCheck(Idle52Mode(m) || m == L1S_MODE_TRANSFER, 23);
      FchSearch(code);
      break;
    case 118:
      ModeCheck(In(m, {L1S_MODE_PACK_IDLE_51, L1S_MODE_PACK_CCCH, L1S_MODE_PACK_CCCH_2}), 27);
      SchImmediate();
      break;
    case 119:
    case 120:
      Sch(code);
      break;
    case 122: {
      ModeCheck(m >= L1S_MODE_PACK_IDLE_51 && m <= L1S_MODE_PACK_CTRL_ACK, 28);
      t_dsp_Rx_NB_Info r = Result().rxnbinfo;
      dsp5_4ReadRx_NB_Info(&r);
      DebugCopies(r);
      break;
    }
    case 123:
    case 124:
      NeighbourBcch(code);
      break;
    case 125:
      ModeCheck(m == L1S_MODE_PACK_IDLE_51, 29);
      PowerCampaign51(false);
      break;
    case 126:
      PowerCampaign51(true);
      break;
    case 89:
    case 103:
    case 104: {
      ModeCheck(code == 103 ? In(m, {L1S_MODE_PACK_IDLE_51, L1S_MODE_PACK_CCCH, L1S_MODE_PACK_CCCH_2})
                            : m == L1S_MODE_PACK_IDLE_51,
                code == 103 ? 10 : 12);
      t_dsp_Rx_NB_Info& r = Result().rxnbinfo;
      dsp5_4ReadRx_NB_Info(&r);
      if (code == 103) {
        l1s10_7RxNbInfo();
        s_l1s_Gl.c0_agc = l1s55_0AdjustAgc(r.PowerMeasure, s_l1s_Gl.c0_agc, 8);
      } else {
        s_l1s_Gl.cn_agc = l1s55_0AdjustAgc(r.PowerMeasure, s_l1s_Gl.cn_agc, 8);
        DebugCopies(r);
      }
      break;
    }
    case 90:
    case 91:
    case 105:
    case 106:
      ModeCheck(m == L1S_MODE_PACK_IDLE_51, code <= 91 ? 15 : 13);
      OtherCarrierBlock(code);
      break;
    case 92:
    case 93:
    case 94:
    case 95:
    case 96:
    case 97:
    case 98:
    case 99:
    case 100:
    case 101:
    case 102:
    case 127:
    case 128:
    case 129:
    case 130:
    case 131:
    case 132:
    case 133:
    case 134:
    case 135:
    case 136:
      l1s17_PagingResult(code);
      break;
    default:
      // A code of this handler's range that no sequencer of these modes announces.
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13110002u);
      break;
  }
}
