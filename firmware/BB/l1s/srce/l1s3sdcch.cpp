// SDCCH sequencer (modes 6 to 8): on an SDCCH/4 of a combined CCCH or an
// SDCCH/8 the four bursts of the own SDCCH block once per 51-multiframe and of
// the own SACCH block once per 102 frames (GSM 05.02 clause 7 tables 3 and 5),
// downlink and uplink; the uplink frames come from LAPDm's queues (the fill
// frame when there is none); timing advance and TX power follow the SACCH
// header at the reporting-period boundaries; one power measurement per frame
// for the measurement report; neighbour FCH and SCH orders in the frames
// without own bursts.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_int.h"
#include "l1s_priv.h"
#include "l1t.h"

const u8 a_l1s_FillFrame[23] = {0x01, 0x03, 0x01, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
                                0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B};
const u8 a_l1s_EmptyMeasRep[21] = {0x01, 0x03, 0x49, 0x06, 0x15, 0x00, 0x40};
const u8 a_l1s_Sdcch4Shift[4] = {29, 25, 19, 15};
const u8 a_l1s_Sdcch8Shift[8] = {0, 47, 43, 39, 35, 31, 27, 23};
const u8 a_l1s_Sacch4Shift[4] = {60, 56, 9, 5};
const u8 a_l1s_Sacch8Shift[8] = {70, 66, 62, 58, 19, 15, 11, 7};

namespace {
constexpr s16 L1S_TX_START_QB = 1875;  // uplink normal burst, less the timing advance
constexpr u32 L1S_ERR_SDCCH_IN_TEST_LOOP = 0x13030500;
constexpr u8 L1S_NB_HO_BURSTS = 4;  // access type 1: four access bursts, then normal bursts

t_dsp_TxParam s_l1s_TxOrder{};

bool l1s3_Sdcch8() { return (s_l1s_Gl.chan_desc.channel_type & 8) != 0; }
// SDCCH/8 sub-channels 4 to 7: their SACCH shares frames with the SDCCH of the others.
bool l1s3_Sdcch8High() { return (s_l1s_Gl.chan_desc.channel_type & 0x0C) == 0x0C; }
bool l1s3_AccessDue() { return s_l1s_Lo.ded.access_bursts.type != 0; }

void l1s3_SuspendedPower() {
  t_ded_local& d = s_l1s_Lo.ded;
  if (d.sd_tx_pwr_suspended) {
    d.sd_tx_pwr_suspended = 0;
    l1s6_2TxPwrHandling();
  }
}

u8 v_l1s_TxBurst = 0;  // number of the uplink burst l1s3_4TxCch sends

// Neighbour orders on the SDCCH: only in frames without own bursts.
constexpr u32 L1S_ERR_SDCCH_NCELL_PRIMITIVE = 0x13030700;
constexpr u32 L1S_ERR_FCH_AGC_BUSY = 0x13030702;         // AGC acquisition in a frame with own bursts
constexpr u32 L1S_ERR_FCH_WAIT_BUSY_EARLY = 0x13030703;  // waiting frames 2-4
constexpr u32 L1S_ERR_FCH_WAIT_BUSY_LATE = 0x13030704;   // waiting frames 5-8
constexpr u32 L1S_ERR_FCH_START_BUSY = 0x13030705;
constexpr u32 L1S_ERR_FCH_CONT_BUSY = 0x13030706;
constexpr u32 L1S_ERR_FCH_STOP_BUSY = 0x13030707;
constexpr u8 L1S_ERR_ORDER_MODE_PENDING = 11;  // a neighbour order abandoned for a mode change
constexpr u8 L1S_FCH_START_FRAME = 9, L1S_FCH_STOP_FRAME = 21;
constexpr s16 L1S_FCH_WINDOW_START = 1875, L1S_FCH_WINDOW_STEP = 120;  // quarter bits
constexpr s16 L1S_AGC_ACQUIRING = -180;                                // an order's gain while the acquisition runs

t_l1s_NcellOrder* l1s3_QueuedOrder() { return reinterpret_cast<t_l1s_NcellOrder*>(s_l1s_Fifo[1].buf); }

s16 l1s3_OrderGain(const t_agc_arfcn& a) { return a.agc == L1_AGC_NONE ? l1s6_11GetAgc(a.arfcn) : a.agc; }

// The pending neighbour order: one whose execution time has passed is
// answered and dropped (it could never be served); in a frame without own
// bursts a frequency-burst order due now starts its steps and a
// synchronisation-burst order due now is received. True when an SCH is
// received in this frame.
bool l1s3_NeighbourOrder(bool vp_Free) {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = s_l1s_Lo.ded;
  if (g.queue_idx[1] == 0 || d.fch_frame != 0) return false;
  t_l1s_NcellOrder* o = l1s3_QueuedOrder();
  const t_OperationType v_Op = o->s_MsgHeader.s_FsmHeader.v_OperationType;
  if (v_Op != MP_rx_FCH_req && v_Op != MP_rx_SCH_req) {
    g.queue_idx[1] = 0;
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_SDCCH_NCELL_PRIMITIVE);
    return false;
  }
  const u16 v_Frame = o->fchreq.exec_time.tdma_frame;  // the same layout for both orders
  if (!l1s4_12ExecTimeValid(v_Frame)) {
    g.queue_idx[1] = 0;
    l1s9_15SendErrorInd(MP_ERR_NOT_IN_TIME);
    return false;
  }
  if (!vp_Free || v_Frame != g.fn_mod42432) return false;
  g.ncell_msg = o;
  g.queue_idx[1] = 0;
  if (v_Op == MP_rx_FCH_req) {
    d.acquire_agc = o->fchreq.agc_arfcn.agc == L1_AGC_NONE ? 1 : 0;
    d.fch_frame = 1;
    return false;
  }
  const t_rx_SCH_req& r = o->schreq;
  s_l1s_Neigh.Freq = r.agc_arfcn.arfcn;
  s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(r.agc_arfcn.arfcn);
  s_l1s_Neigh.Agc = l1s3_OrderGain(r.agc_arfcn);
  s_l1s_Neigh.Start = static_cast<s16>(r.exec_time.qb);
  s_l1s_Neigh.SchImmediate = false;
  g.neigh_qb = r.exec_time.qb;
  g.neigh_fn = g.fn_mod42432;
  g.ncell_SCH_active = 1;
  dsp2_6CtrlRxSch(&s_l1s_Neigh);
  l1s56_17L1sExpect(81, &s_l1s_Neigh);
  return true;
}

// One frame of a frequency-burst order (fch_frame 1 to 21): the optional AGC
// acquisition, seven waiting frames for its results, then a search window
// opened in frame 9 with the synchronisation burst decoded at once behind a
// found burst, kept open eleven frames and closed in frame 21. Steps that use
// the receiver need a frame without own bursts: the order's frame was chosen
// for that, so anything else is an inconsistency.
void l1s3_FchStep(bool vp_Free) {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = s_l1s_Lo.ded;
  t_agc_arfcn& a = g.ncell_msg->fchreq.agc_arfcn;
  const u8 f = d.fch_frame;
  if (f == 1) {
    if (d.acquire_agc == 0) return;
    if (!vp_Free) {
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_FCH_AGC_BUSY);
      return;
    }
    a.agc = L1S_AGC_ACQUIRING;
    g.neigh_power = L1_AGC_NONE;
    l1s1_AgcSearchWindow(a.arfcn);
    l1s1_14SynchMeasAgc();
    return;
  }
  if (f < L1S_FCH_START_FRAME) {
    if (d.acquire_agc == 0 || vp_Free) return;
    if (f <= 4)
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_FCH_WAIT_BUSY_EARLY);
    else if (!l1s3_Sdcch8High())
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_FCH_WAIT_BUSY_LATE);
    return;
  }
  if (f == L1S_FCH_START_FRAME) {
    if (!vp_Free) {
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_FCH_START_BUSY);
      d.fch_frame = 0;
      return;
    }
    s_l1s_Neigh.Start = L1S_FCH_WINDOW_START;
    s_l1s_Neigh.Freq = a.arfcn;
    s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(a.arfcn);
    s_l1s_Neigh.Agc = l1s3_OrderGain(a);
    s_l1s_Neigh.SchImmediate = true;
    g.neigh_fn = g.fn_mod42432;
    if (g.queue_idx[0] != 0) {  // a mode change comes first
      d.fch_frame = 0;
      l1s9_15SendErrorInd(L1S_ERR_ORDER_MODE_PENDING);
      return;
    }
    dsp2_1CtrlStartSearchFch(&s_l1s_Neigh);
    l1s56_17L1sExpect(77, &s_l1s_Neigh);
    l1s56_17L1sExpect(79, &s_l1s_Neigh);
    g.FcbToiMax = a_l1s_TabQbFcbToiMax[11];
    g.NbContSearchFch = 0;
    g.FCH_search_active = 1;
    return;
  }
  if (!vp_Free) {
    l1s_Defense(DIN_BLOCKING_ERROR, f < L1S_FCH_STOP_FRAME ? L1S_ERR_FCH_CONT_BUSY : L1S_ERR_FCH_STOP_BUSY);
    return;
  }
  s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + L1S_FCH_WINDOW_STEP);
  if (f < L1S_FCH_STOP_FRAME) {
    dsp2_2CtrlContSearchFch(&s_l1s_Neigh);
    ++g.NbContSearchFch;
    return;
  }
  dsp2_0CtrlStopSearchFch(&s_l1s_Neigh);
  g.FcbToiMax = a_l1s_TabQbFcbToiMax[g.NbContSearchFch % 12];
  g.FCH_search_active = 0;
  d.fch_frame = 0;
}
}  // namespace

void l1s3_0SdcchIncFrameNr() {
  t_ded_local& d = s_l1s_Lo.ded;
  if (d.fch_frame != 0) ++d.fch_frame;
  d.fn_sacch = static_cast<u8>(d.fn_sacch >= 101 ? 0 : d.fn_sacch + 1);
  d.fn_sdcch = static_cast<u8>(d.fn_sdcch >= 50 ? 0 : d.fn_sdcch + 1);
  if (s_l1s_Gl.t3 == 50) d.fn_102_toggle = static_cast<u8>(d.fn_102_toggle ^ 1);
}

void l1s3_5SdcchInit(const t_mode_SDCCH_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = s_l1s_Lo.ded;
  // The mode is still the one being left.
  if (g.mode >= L1S_MODE_TCH_FR && g.mode <= L1S_MODE_WAIT_HO_FR) {
    if (g.TestMode) {
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_SDCCH_IN_TEST_LOOP);
      return;
    }
    s_l1s_StopTch.TchType = 0;
    s_l1s_StopTch.SaveConfig = v_l1s_save_amr_config;
    dsp6_1CtrlStopTch(&s_l1s_StopTch);
  }
  d.fch_frame = 0;
  d.fn_102_toggle = static_cast<u8>((g.fn_mod42432 / 51u) % 2u);
  const u8 v_Type = pp_Req->chan_desc.channel_type;
  u32 v_Sdcch, v_Sacch;
  if (v_Type & 8) {
    v_Sdcch = a_l1s_Sdcch8Shift[v_Type & 7u];
    v_Sacch = a_l1s_Sacch8Shift[v_Type & 7u];
  } else {
    v_Sdcch = a_l1s_Sdcch4Shift[v_Type & 3u];
    v_Sacch = a_l1s_Sacch4Shift[v_Type & 3u];
  }
  u32 v_FnSdcch = g.t3 + v_Sdcch, v_FnSacch = g.t3 + v_Sacch;
  if (d.fn_102_toggle) v_FnSacch += 51;
  if (v_FnSacch >= 102) v_FnSacch -= 102;
  if (v_FnSdcch >= 51) v_FnSdcch -= 51;
  d.fn_sdcch = static_cast<u8>(v_FnSdcch);
  d.fn_sacch = static_cast<u8>(v_FnSacch);
  // Ciphering of the new channel from this frame's T1, T2, T3.
  s_l1s_CipherInit.CipheringFlag = static_cast<u8>(pp_Req->ciphering.ciphermode);
  if (pp_Req->ciphering.ciphermode != 0)
    std::memcpy(s_l1s_CipherInit.CipherKey, pp_Req->ciphering.cipherkey, sizeof s_l1s_CipherInit.CipherKey);
  l1s4_5SetDspInit();  // the cipher's start frame: this one
  dsp7_8CtrlCipherInit(&s_l1s_CipherInit);
  s_l1s_SetPwr = t_dsp_CtrlSetPower{};
  s_l1s_SetPwr.PwrInd[0] = d.txpwr_ordered;
  s_l1s_SetPwr.TS_nb = l1s3_AccessDue() ? 8 : 1;
  s_l1s_SetPwr.FreqBand = g.FreqBand;
  dsp7_2CtrlSetTxPower(&s_l1s_SetPwr);
  s_l1s_Out.CmiBuffId = 1;
  s_l1s_Ra.ChannelMode = 0;  // handover access bursts on a signalling channel
  // Until LAPDm gives a SACCH frame: a measurement report marked not valid.
  std::memset(d.out_SACCH, 0, sizeof d.out_SACCH);
  std::memcpy(d.out_SACCH + 2, a_l1s_EmptyMeasRep, sizeof a_l1s_EmptyMeasRep);
  l1s9_ResetLapdmPick();
  l1s3_0SdcchIncFrameNr();
  l1s9_2SendMpModeChgCnf(MP_mode_SDCCH_cnf);
}

void l1s3_6SdcchEnterSeq() {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = s_l1s_Lo.ded;
  g.mode = L1S_MODE_SDCCH;
  l1s6_13FoiReset(1);
  v_l1s_FoiStabilized = 0;
  d.report_period_over_1 = 0;
  d.report_period_over_2 = 1;
  d.sd_tx_pwr_suspended = 0;
  if (g.change_sync != 0) {
    dsp7_3CtrlAdjustToi(static_cast<s16>(g.change_sync));
    g.change_sync = 0;
  }
  l1s3_0SdcchIncFrameNr();
}

void l1s3_1SdcchReportingPeriod() {
  t_ded_local& d = s_l1s_Lo.ded;
  d.txpwr_previous = d.txpwr_act;
  l1s6_1TaHandling();
  l1s6_3ToiHandling();
}

void l1s3_2UpdCycHopIdx() {
  t_seq_global& g = s_l1s_Gl;
  if (g.calc_freq != l1s6_9CalcCycHop || g.ma_length == 0) return;
  g.cyc_hop_idx = static_cast<u8>((static_cast<u32>(g.fn) + g.maio) % g.ma_length);
}

namespace {
// One burst of the channel received on this frame's carrier, the block decoder
// on or off; the result is expected with the code for the serving carrier or
// for another one.
void l1s3_RxBurst(bool vp_Decoder, u32 vp_CodeC0, u32 vp_CodeCn) {
  t_seq_global& g = s_l1s_Gl;
  const u16 f = g.calc_freq != nullptr ? g.calc_freq() : g.c0_arfcn;
  const bool c0 = f == g.c0_arfcn;
  s_l1s_Out.Freq = f;
  s_l1s_Out.FreqBand = g.FreqBand;
  s_l1s_Out.Start = 0;
  s_l1s_Out.Agc = c0 ? g.c0_agc : g.cn_agc;
  s_l1s_Out.CCH_decoder = vp_Decoder;
  dsp5_1CtrlRxNormalBurst(&s_l1s_Out);
  l1s56_17L1sExpect(c0 ? vp_CodeC0 : vp_CodeCn, &s_l1s_Out);
}
}  // namespace

void l1s3_3RxCch() { l1s3_RxBurst(false, 26u, 24u); }

void l1s3_4TxCch() {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = s_l1s_Lo.ded;
  if (l1s3_AccessDue()) {
    s_l1s_Out.Freq = g.calc_freq != nullptr ? g.calc_freq() : g.c0_arfcn;
    s_l1s_Out.BurstNumber = v_l1s_TxBurst;
    l1s4_0TxRach();
    ++s_l1s_Dbg.Rach;
    if (d.access_bursts.type == 1 && d.access_bursts_sent >= L1S_NB_HO_BURSTS) {
      d.access_bursts.type = 0;
      s_l1s_SetPwr = t_dsp_CtrlSetPower{};
      s_l1s_SetPwr.PwrInd[0] = d.txpwr_ordered;
      s_l1s_SetPwr.TS_nb = 1;
      s_l1s_SetPwr.FreqBand = g.FreqBand;
      dsp7_2CtrlSetTxPower(&s_l1s_SetPwr);
    }
    return;
  }
  // The block of the last CCH encoding, from the encoder's buffer.
  t_dsp_TxParam& t = s_l1s_TxOrder;
  t = t_dsp_TxParam{};
  t.Freq = g.calc_freq != nullptr ? g.calc_freq() : g.c0_arfcn;
  t.FreqBand = g.FreqBand;
  t.Tsc = g.chan_desc.tsc;
  t.BurstNumber = v_l1s_TxBurst;
  t.Start = static_cast<s16>(L1S_TX_START_QB - static_cast<s16>(d.ta_qb));
  t.InfoBuffId = false;
  // A signalling channel's transmit jobs deliver no result: nothing is expected.
  dsp5_2CtrlTxNormalBurst(&t);
}

namespace {
void l1s3_Rx(u8 vp_Burst, u32 vp_Decode) {
  s_l1s_Out.BurstNumber = vp_Burst;
  if (vp_Decode == 0) {
    l1s3_3RxCch();
    return;
  }
  // The last burst with the block decoder on.
  l1s3_RxBurst(true, vp_Decode + 1, vp_Decode);
}

void l1s3_Tx(u8 vp_Burst) {
  v_l1s_TxBurst = vp_Burst;
  l1s3_4TxCch();
}
}  // namespace

void l1s3_7SdcchSeq() {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = s_l1s_Lo.ded;
  d.no_sacch_activity = 0;
  d.no_sdcch_activity = 0;
  // 1. TX power: every 13 frames, not inside an uplink block.
  if (g.t2 == 0 || g.t2 == 13) {
    const bool v_Up = (d.fn_sacch >= 16 && d.fn_sacch <= 18) || (d.fn_sdcch >= 16 && d.fn_sdcch <= 18);
    if (v_Up)
      d.sd_tx_pwr_suspended = 1;
    else
      l1s6_2TxPwrHandling();
  }
  // 2. SACCH.
  switch (d.fn_sacch) {
    case 0:
      if (!l1s3_Sdcch8High()) l1s3_2UpdCycHopIdx();
      l1s3_Rx(0, 0);
      break;
    case 1:
    case 2:
      l1s3_Rx(d.fn_sacch, 0);
      break;
    case 3:
      l1s3_Rx(3, 31);
      break;
    case 15: {
      l1s3_2UpdCycHopIdx();
      const u8* f = l1s9_17CheckSacchQueue();
      if (f != nullptr) std::memcpy(d.out_SACCH, f, sizeof d.out_SACCH);
      // SACCH layer-1 header (GSM 04.04): the power level in use, the timing advance.
      d.out_SACCH[0] = d.txpwr_previous;
      d.out_SACCH[1] = d.ta_act;
      if (!l1s3_AccessDue()) {
        dsp5_0CtrlEncodeCch(d.out_SACCH);
        l1s3_Tx(0);
      }
      break;
    }
    case 16:
    case 17:
    case 18:
      if (!l1s3_AccessDue()) l1s3_Tx(static_cast<u8>(d.fn_sacch - 15));
      break;
    case 19:
      l1s3_SuspendedPower();
      d.no_sacch_activity = 1;
      break;
    default:
      d.no_sacch_activity = 1;
      break;
  }
  // 3. SDCCH.
  switch (d.fn_sdcch) {
    case 0:
      l1s3_2UpdCycHopIdx();
      l1s6_23TempMeasOrder();
      l1s3_Rx(0, 0);
      break;
    case 1:
    case 2:
      l1s3_Rx(d.fn_sdcch, 0);
      break;
    case 3:
      l1s3_Rx(3, 35);
      break;
    case 15:
      l1s3_2UpdCycHopIdx();
      l1s6_4FoiHandling();
      if (!l1s3_AccessDue()) {
        const u8* f = l1s9_16CheckServCellQueue();
        dsp5_0CtrlEncodeCch(f != nullptr ? f : a_l1s_FillFrame);
      }
      l1s3_Tx(0);
      break;
    case 16:
    case 17:
    case 18:
      l1s3_Tx(static_cast<u8>(d.fn_sdcch - 15));
      break;
    case 19:
      l1s3_SuspendedPower();
      d.no_sdcch_activity = 1;
      break;
    default:
      d.no_sdcch_activity = 1;
      break;
  }
  // 4. Neighbour orders, in frames without own bursts; a frequency-burst
  // order in progress takes the whole frame.
  const bool v_Free = d.no_sacch_activity != 0 && d.no_sdcch_activity != 0;
  const bool v_Sch = l1s3_NeighbourOrder(v_Free);
  if (d.fch_frame != 0) {
    l1s3_FchStep(v_Free);
    l1s3_0SdcchIncFrameNr();
    return;
  }
  // 5. Reporting period and the frame's measurement (none while an SCH is received).
  if (!v_Sch) {
    const bool v_Boundary = d.fn_102_toggle == 0 && g.t3 == (l1s3_Sdcch8() ? 11 : 36);
    if (v_Boundary) l1s3_1SdcchReportingPeriod();
    s_l1s_Neigh.EndReportingPeriod = 0;
    l1s4_3Measurements(!v_Boundary);
  }
  l1s3_0SdcchIncFrameNr();
}

void l1s9_6SendMpRxSacchInd() {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = s_l1s_Lo.ded;
  auto* m = static_cast<t_SACCH_ind*>(l1s59_0MsgInit(MP_rx_SACCH_ind));
  if (m != nullptr) {
    if (d.bfi_SACCH == 0 && d.SACCH_received) {
      std::memcpy(m->data, d.in_SACCH, sizeof m->data);
      m->data23 = d.in_SACCH[22];
      m->bfi = 0;
    } else {
      m->bfi = 1;
    }
    t_meas& x = m->meas;
    x.length = static_cast<u16>(2u * g.ba_length + 5u);
    // The serving values count once a whole period has run on the channel.
    x.meas_valid = d.report_period_over_1;
    x.rxlev_full = d.rxlev_full_average;
    x.rxlev_sub = d.rxlev_sub_average;
    x.dtx = 0;
    x.rxqual_full = d.rxqual_full_average;
    x.rxqual_sub = d.rxqual_sub_average;
    if (x.rxqual_full > 254) l1s_Defense(DIN_NON_BLOCKING_ERROR, L1S_ERR_SACCH_RXQUAL_FULL);
    if (x.rxqual_sub > 254) l1s_Defense(DIN_NON_BLOCKING_ERROR, L1S_ERR_SACCH_RXQUAL_SUB);
    for (u32 i = 0; i < L1_BA_MAX; ++i) {
      x.rxlev_neighb[i] = d.rxlev_n_average[i];
      x.freq_neighb[i] = d.freq_neighb[i];
    }
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1S_PROCESS), Rtk_Identity(0, 0), MP_rx_SACCH_ind,
                            reinterpret_cast<t_MsgHeader*>(m));
  }
  // The next period starts: its block and its values are new.
  d.bfi_SACCH = 1;
  d.SACCH_received = 0;
  d.report_period_over_1 = 1;
  d.report_period_over_2 = 1;
  d.pwr_meas_end_rep_period = 0;
  d.decode_tch_end_rep_period = 0;
}
