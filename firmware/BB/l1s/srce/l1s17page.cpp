// Results of the packet-idle serving blocks: the bursts and decoded blocks of
// the CCCH paging blocks on the 51-multiframe (own, dummy and extended; the
// comparing variant after an empty block), of the PCCCH paging blocks and the
// PBCCH bursts on the 52-multiframe. Each feeds the frequency and time loops,
// the C filter and the gains, counts for the downlink signalling counter and
// hands a block that carries something to L1A or the MAC.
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

bool Pccch(u8 m) { return m == L1S_MODE_PACK_IDLE_52 || m == L1S_MODE_PACK_PCCCH || m == L1S_MODE_PACK_CTRL_ACK; }

void CSample(s16 vp_Power, bool vp_C0) {
  const u16 c0 = s_l1s_Gl.c0_arfcn;
  l1s16_1AddPowerLevelForCFilter(vp_Power, vp_C0 ? c0 : static_cast<u16>(c0 + 2));
}

void CReset() {
  t_c_algo& c = s_l1s_Gprs.c_algo;
  c.level_sum = 0;
  c.level_sumpb = 0;
  c.cn_calculation_preempt = 0;
}

void Dsc(u8 vp_Bfi) {
  s_l1s_Gl.bfi = vp_Bfi;
  l1s6_7DscHandling();
}

void Count(bool vp_Good) {
  if (vp_Good)
    ++s_l1s_Dbg.Ccch_OK;
  else
    ++s_l1s_Dbg.Ccch_KO;
}

// The paging filter and, for an empty own or dummy block, the comparing variant for the next one.
void PagingUpdate() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (l1s17_6FilterPaging() == 1 && (idle.PagingAction == 0 || idle.PagingAction == 2)) {
    if (!v_l1s_redpag_skip_first_frame) {
      idle.PagingAction = static_cast<u8>(idle.PagingAction + 1);
      if (s_l1s_Gl.SleepCounter > 0) l1s11_0IdleBuildMinSleepTime();
    }
  }
  v_l1s_redpag_skip_first_frame = 0;
}

// A paging block decoded before its last burst: the block ends early, or its remaining frames only monitor.
void EarlyEnd(u8 vp_EndAction, bool vp_MonitoringCheck) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (!vp_MonitoringCheck || (v_l1s_Nb_MonitoringLeft == 0 && v_l1s_Nb_Ext_MonitoringLeft == 0)) {
    idle.Action = vp_EndAction;
    s_l1s_AllowDRX.DRX_Mode = 1;
  } else {
    v_l1s_pagdec_monitleft = 1;
    l1s11_9DspReadSetSleepTime();
  }
}

// BCCH schedule step of packet idle on the 51-multiframe: the position just read stays to read
// (its search is open); a map read in full starts the BCCH reading over.
void BcchScheduleStep() {
  if (s_l1s_Gl.mode != L1S_MODE_PACK_IDLE_51) return;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (idle.CurSysInfoMap == idle.SysInfoMap) {
    idle.CurSysInfoMap = idle.CurSysInfoMapOld;
    l1s11_2IdleSetBcch(nullptr);
    if (s_l1s_Gl.SleepCounter > 0) l1s11_0IdleBuildMinSleepTime();
  } else {
    idle.CurSysInfoMap = idle.CurSysInfoMapOld;
  }
}

// System-information search of a good serving BCCH block: SI13 and SI2ter at TC 4.
void SiSearchStep(u8 vp_MessageType) {
  t_l1s_Gprs& gp = s_l1s_Gprs;
  const t_IDLE_local& idle = s_l1s_Lo.idle;
  if (!gp.check_for_si13 && !idle.check_for_si2ter_tc4) return;
  if (vp_MessageType == 0) gp.si13_decoded = 1;        // SYSTEM INFORMATION TYPE 13
  if (vp_MessageType == 3) gp.si2ter_tc4_decoded = 1;  // SYSTEM INFORMATION TYPE 2ter
  const bool complete = (gp.si13_decoded && gp.si2ter_tc4_decoded) ||
                        (gp.si13_decoded && !gp.si2ter_tc4_is_requested) ||
                        (gp.si2ter_tc4_decoded && !gp.si13_is_requested);
  if (complete) {
    gp.si13_decoded = 0;
    gp.si2ter_tc4_decoded = 0;
  } else {
    BcchScheduleStep();
  }
}

}  // namespace

const t_dsp_Rx_NB_Decode& l1s17_2RxNbDecodeCcch(u8 vp_Agc) {
  if (s_l1s_Gl.mode == L1S_MODE_TRANSFER) l1s_Defense(DIN_BLOCKING_ERROR, 0x13110200);
  t_dsp_Rx_NB_Decode& r = Result().rxnbdecode;
  dsp5_5ReadRx_NB_Decode(&r);
  l1s10_ServingDecode(r);
  t_seq_global& g = s_l1s_Gl;
  s16* agc = nullptr;
  if (vp_Agc == 0)
    agc = &g.c0_agc;
  else if (vp_Agc == 1)
    agc = &g.cn_agc;
  else if (vp_Agc == 2)
    agc = &s_l1s_Gprs.pbcch_agc;
  else
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13110201);
  if (!Pccch(g.mode)) {
    // The serving BCCH averaging (it also moves the BCCH carrier's gain).
    l1s10_BcchCarrierSample(r.PowerMeasure, r.Foi);
    if (agc != nullptr && agc != &g.c0_agc) *agc = l1s55_0AdjustAgc(r.PowerMeasure, *agc, 8);
  } else if (agc != nullptr) {
    *agc = l1s55_0AdjustAgc(r.PowerMeasure, *agc, 8);
  }
  return r;
}

u8 l1s17_6FilterPaging() {
  if (Pccch(s_l1s_Gl.mode)) {
    l1s19_7SendMpPackRxPCCCHInd(0, Result().rxnbdecode.Data);
    return 0;
  }
  if (l1s17_5DetectEmptyPaging()) return 1;
  l1s9_9SendMpRxPagchInd();
  return 0;
}

void l1s17_PagingResult(u16 vp_Code) {
  t_seq_global& g = s_l1s_Gl;
  const u8 m = g.mode;
  const bool m24 = m == L1S_MODE_PACK_IDLE_51;
  switch (vp_Code) {
    case 92: {
      ModeCheck(m24 || m == L1S_MODE_PACK_CCCH || m == L1S_MODE_PACK_CCCH_2, 1);
      t_dsp_Rx_NB_Info& r = Result().rxnbinfo;
      dsp5_4ReadRx_NB_Info(&r);
      l1s10_BcchCarrierBurst(r);
      CSample(r.PowerMeasure, true);
      break;
    }
    case 93:
    case 95: {
      ModeCheck(m24, vp_Code == 93 ? 2 : 4);
      const t_dsp_Rx_NB_Decode& r = l1s17_2RxNbDecodeCcch(0);
      ++v_l1s_tmp_cval_cnt;
      if (r.Bfi != 0) break;
      if (vp_Code == 93) Dsc(0);
      PagingUpdate();
      if (vp_Code == 93) l1s11_20SetNewPageMode(r.Data[3]);
      l1s10_3CancelDspRead(vp_Code, vp_Code + 1u);
      CSample(r.PowerMeasure, true);
      l1s16_46ComputeCFilterEarDec();
      EarlyEnd(vp_Code == 93 ? 8 : 26, vp_Code == 93);
      ++s_l1s_Dbg.Ccch_OK;
      break;
    }
    case 94:
    case 96: {
      ModeCheck(m24 || (vp_Code == 96 && m == L1S_MODE_PACK_IDLE_52), vp_Code == 94 ? 3 : 5);
      const t_dsp_Rx_NB_Decode& r = l1s17_2RxNbDecodeCcch(0);
      CSample(r.PowerMeasure, true);
      ++v_l1s_tmp_cval_cnt;
      l1s16_46ComputeCFilterEarDec();
      if (vp_Code == 94) Dsc(r.Bfi);
      if (r.Bfi == 0) {
        PagingUpdate();
        if (vp_Code == 94) l1s11_20SetNewPageMode(r.Data[3]);
      }
      Count(r.Bfi == 0);
      l1s11_9DspReadSetSleepTime();
      break;
    }
    case 97: {
      ModeCheck(m24, 6);
      const t_dsp_Rx_NB_Decode& r = l1s17_2RxNbDecodeCcch(0);
      if (r.Bfi != 0) break;
      Dsc(0);
      (void)l1s17_6FilterPaging();
      l1s10_3CancelDspRead(97, 98);
      EarlyEnd(17, false);
      ++s_l1s_Dbg.Ccch_OK;
      break;
    }
    case 98: {
      ModeCheck(m24 || m == L1S_MODE_PACK_IDLE_52, 7);
      const t_dsp_Rx_NB_Decode& r = l1s17_2RxNbDecodeCcch(0);
      CReset();
      if (r.Bfi == 0) (void)l1s17_6FilterPaging();
      Count(r.Bfi == 0);
      l1s11_9DspReadSetSleepTime();
      break;
    }
    case 99:
    case 100: {
      // The serving cell's BCCH block in packet idle.
      const t_dsp_Rx_NB_Decode& r = l1s17_2RxNbDecodeCcch(0);
      CSample(r.PowerMeasure, true);
      l1s16_2ComputeCFilter();
      if (r.Bfi == 0) {
        l1s9_7SendMpRxBcchInd();
        SiSearchStep(r.Data[2]);
      } else {
        l1s9_15SendErrorInd(MP_ERR_BCCH_LOST);
        BcchScheduleStep();
      }
      if (m24) {
        ++(r.Bfi == 0 ? s_l1s_Dbg.BcchS_OK : s_l1s_Dbg.BcchS_KO);
      } else {
        ++(r.Bfi == 0 ? s_l1s_Dbg.FullBcchS_OK : s_l1s_Dbg.FullBcchS_KO);
      }
      break;
    }
    case 101: {
      // A CCCH block read while every CCCH block is read (packet access on the CCCH).
      ModeCheck(m == L1S_MODE_PACK_CCCH || m == L1S_MODE_PACK_CCCH_2, 8);
      const t_dsp_Rx_NB_Decode& r = l1s17_2RxNbDecodeCcch(0);
      CSample(r.PowerMeasure, true);
      l1s16_2ComputeCFilter();
      ++(r.Bfi == 0 ? s_l1s_Dbg.FullCcch_OK : s_l1s_Dbg.FullCcch_KO);
      Dsc(r.Bfi);
      if (r.Bfi == 0) {
        (void)l1s17_6FilterPaging();
        if (m == L1S_MODE_PACK_CCCH) l1s11_20SetNewPageMode(r.Data[3]);
      }
      break;
    }
    case 102: {
      ModeCheck(m == L1S_MODE_PACK_CCCH || m == L1S_MODE_PACK_CCCH_2, 9);
      const t_dsp_Rx_NB_Decode& r = l1s17_2RxNbDecodeCcch(0);
      if (r.Bfi == 0) {
        ++s_l1s_Dbg.FullCcch_OK;
        (void)l1s17_6FilterPaging();
      } else {
        ++s_l1s_Dbg.FullCcch_KO;
      }
      break;
    }
    case 127:
    case 128:
    case 135:
    case 136: {
      ModeCheck(m >= L1S_MODE_PACK_IDLE_52 && m <= L1S_MODE_PACK_CTRL_ACK, vp_Code <= 128 ? 30 : 14);
      t_dsp_Rx_NB_Info& r = Result().rxnbinfo;
      dsp5_4ReadRx_NB_Info(&r);
      const bool c0 = vp_Code == 128 || vp_Code == 136;
      // The frequency and time loops take the burst; the serving averaging is the BCCH's own.
      l1s10_7RxNbInfo();
      if (vp_Code <= 128) CSample(r.PowerMeasure, c0);
      s16& agc = c0 ? g.c0_agc : (vp_Code == 127 ? g.cn_agc : s_l1s_Gprs.pbcch_agc);
      agc = l1s55_0AdjustAgc(r.PowerMeasure, agc, 8);
      l1s10_WakeUpFoi(r.Foi);
      break;
    }
    case 129:
    case 130:
    case 131:
    case 132: {
      ModeCheck(m == L1S_MODE_PACK_IDLE_52, vp_Code <= 130 ? 32 : 34);
      const bool c0 = vp_Code == 130 || vp_Code == 132;
      const t_dsp_Rx_NB_Decode& r = l1s17_2RxNbDecodeCcch(c0 ? 0 : 1);
      CSample(r.PowerMeasure, c0);
      l1s16_2ComputeCFilter();
      Dsc(r.Bfi);
      // Only a good block sent with CS-1 (no coding-scheme indication) carries paging: it goes to the
      // MAC; on the 52-multiframe the next block is never read by comparison.
      if (r.Bfi == 0 && r.CS_info == 0 && vp_Code <= 130) {
        (void)l1s17_6FilterPaging();
        l1s12_20SetNewPageMode(r.Data);
      }
      Count(r.Bfi == 0);
      l1s12_9DspReadSetSleepTime();
      break;
    }
    case 133:
    case 134: {
      ModeCheck(m == L1S_MODE_PACK_IDLE_52, 36);
      const t_dsp_Rx_NB_Decode& r = l1s17_2RxNbDecodeCcch(vp_Code == 134 ? 0 : 1);
      CReset();
      if (r.Bfi == 0) (void)l1s17_6FilterPaging();
      Count(r.Bfi == 0);
      l1s12_9DspReadSetSleepTime();
      break;
    }
    default:
      break;
  }
}
