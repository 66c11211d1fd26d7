// L1S traffic channel: initialisation and entry with the DSP's speech codec,
// the frame counters of the 104-frame SACCH multiframe, the full-rate and
// half-rate sequencers and their handover-access variants, the SACCH frame,
// the SID and TAF positions (GSM 05.08), the neighbour work around the idle
// frame, the dedicated measurement step and the end of the TCH test loop.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_int.h"
#include "l1s_priv.h"
#include "l1t.h"

// ChannelMode is the one field here that outlives a burst: l1s4_6TchInit sets it to 1,
// l1s3_5SdcchInit to 0, and l1s4_0TxRach fills in the rest on each call without touching it.
t_dsp_TxRachParam s_l1s_Ra{};
// Kept between SACCH blocks: bytes 0 and 1 are the layer-1 header, rewritten for each block, and
// the rest is the last LAPDm frame, which is sent again when the queue has no newer one.
u8 a_l1s_TchOutSacch[23] = {};

namespace {
constexpr s16 L1S_TX_START_QB = 1875;    // transmit window: three timeslots after the receive one
constexpr s16 L1S_MEAS_START_QB = 3437;  // measurement and neighbour window
// Latest start, in quarter bits, at which l1s4_9TchIdleFrame still begins a synchronisation burst.
constexpr s16 L1S_IDLE_SCH_LIMIT_QB = 3985;
constexpr u16 L1S_EXEC_VALID_FRAMES = 510;
constexpr u8 L1S_ERR_WRONG_PRIMITIVE = 1, L1S_ERR_MODE_PENDING = 11;
// GSM 04.06 fill frame of SAPI 0 (UI, no information), 0x2B padding.
constexpr u8 a_l1s_TchFillHead[3] = {0x01, 0x03, 0x01};

t_ded_local& ded() { return s_l1s_Lo.ded; }
bool l1s_HalfRate() { return (s_l1s_Gl.chan_desc.channel_type & 2) != 0; }
// With bit 1 marking half rate, channel_type 2 is sub-channel 0 and 3 is sub-channel 1; a
// full-rate channel gives 0 here, so callers test l1s_HalfRate first where it matters.
u8 l1s_SubChannel() { return s_l1s_Gl.chan_desc.channel_type == 3 ? 1 : 0; }
bool l1s_AccessDue() { return ded().access_bursts.type != 0; }
bool l1s_OnC0(u16 vp_Freq) { return vp_Freq == s_l1s_Gl.c0_arfcn; }

// The hopping index is carried along incrementally, so it must step exactly once per frame, the
// idle frame included; a missed or doubled step would shift the index in the frames that follow.
// With ma_length 0 it stays at 0.
void l1s_NextHop() {
  t_seq_global& g = s_l1s_Gl;
  if (++g.cyc_hop_idx >= g.ma_length) g.cyc_hop_idx = 0;
}
void l1s_NextDiv13() { ded().fn_div13_mod8 = static_cast<u8>((ded().fn_div13_mod8 + 1) & 7); }

// Pads first and then overlays, so a short frame keeps its 0x2B tail and a long one is cut to
// vp_Size. A length of 0 gives pure padding.
void l1s_FillBlock(u8* pp_Out, std::size_t vp_Size, const u8* pp_Frame, std::size_t vp_Frame) {
  std::memset(pp_Out, 0x2B, vp_Size);
  std::memcpy(pp_Out, pp_Frame, vp_Frame < vp_Size ? vp_Frame : vp_Size);
}

// The transmit order of the current receive order's frequency and burst.
t_dsp_TxParam l1s_TxOrder(s16 vp_Start, u8 vp_Taf) {
  // Copies from s_l1s_Out, so the receive order of the same frame must be set up first. CmiBuffId
  // must also still hold this burst's value, since it selects the buffer that is sent.
  t_dsp_TxParam t{};
  t.Start = vp_Start;
  t.Freq = s_l1s_Out.Freq;
  t.Tsc = s_l1s_Out.Tsc;
  t.BurstNumber = s_l1s_Out.BurstNumber;
  t.InfoBuffId = s_l1s_Out.CmiBuffId != 0;
  t.Taf = vp_Taf;
  t.FreqBand = s_l1s_Gl.FreqBand;
  return t;
}

// Time offset every third SACCH multiframe (counter steps 3 and 0), at the
// multiframe's first frame together with the timing advance.
void l1s_MultiframeStart() {
  l1s6_1TaHandling();
  t_ded_local& d = ded();
  // From 6 the counter runs 5, 4, 3 (time offset order), 2, 1, 0 (order again, reload to 6), which
  // gives one order in three multiframes.
  if (d.foi_toi_counter > 0) --d.foi_toi_counter;
  if (d.foi_toi_counter == 3 || d.foi_toi_counter == 0) {
    l1s6_3ToiHandling();
    if (d.foi_toi_counter == 0) d.foi_toi_counter = 6;
  }
}

// Temperature order in the cycles 0 and 2 of the SACCH frame, frequency control in 1 and 3.
void l1s_SacchLoops() {
  if ((ded().fn_sh_div26_mod4 & 1) == 0)
    l1s6_23TempMeasOrder();
  else
    l1s6_4FoiHandling();
}

// The idle step (position 25): counts the SACCH multiframe, advances the counters.
void l1s_IdleStep() {
  t_ded_local& d = ded();
  // Counted per SACCH multiframe on a full-rate channel: a received SACCH header
  // is taken once a period has ended since the last indication. A half-rate
  // channel does not count: sub-channel 0's period ends with the decode of
  // position 23, whose indication comes before this idle frame, so a count here
  // would refuse every later SACCH block of the sub-channel.
  if (d.fn_sh_div26_mod4 == 3 && !l1s_HalfRate()) ++d.report_period_over_2;
  l1s4_9TchIdleFrame();
  // The idle frame carries no own burst but still counts for hopping and for the 13-frame counter.
  // This path does both itself, so callers must return without l1s_StepEnd, which would move the
  // position on to 1.
  l1s_NextHop();
  l1s_NextDiv13();
  d.fn_sh_mod26 = 0;
  if (d.fn_sh_div26_mod4 == 3) {
    // Latched as the 104-frame multiframe ends, so that the SACCH header built in the next cycle 0
    // reports the level in use during the period just finished.
    d.txpwr_previous = d.txpwr_act;
    d.fn_sh_div26_mod4 = 0;
  } else {
    ++d.fn_sh_div26_mod4;
  }
}

// The end of a frame other than the idle one.
void l1s_StepEnd() {
  // Does not touch fn_div13_mod8: callers step that themselves at position 12, and l1s_IdleStep
  // does at 25.
  ++ded().fn_sh_mod26;
  l1s_NextHop();
}

// s_l1s_Out is shared and reused from frame to frame, so both flags are cleared again after the
// order; left set, they would mark the next burst as a period end or a FACCH position as well.
void l1s_Rx(u8 vp_EndPeriod = 0, u8 vp_FacchPos = 0) {
  s_l1s_Out.EndReportingPeriod = vp_EndPeriod;
  s_l1s_Out.Facch_dec_pos = vp_FacchPos;
  l1s4_2RxNormalBurst();
  s_l1s_Out.EndReportingPeriod = 0;
  s_l1s_Out.Facch_dec_pos = 0;
}
// Sets the flag before the call because l1s4_3Measurements reads it to close the neighbour half of
// the report when there is nothing to measure.
void l1s_Meas(u8 vp_EndPeriod = 0) {
  s_l1s_Neigh.EndReportingPeriod = vp_EndPeriod;
  l1s4_3Measurements(true);
  s_l1s_Neigh.EndReportingPeriod = 0;
}
// The reporting period is four 26-frame cycles, 104 frames, so its closing flags may be raised in
// cycle 3 alone.
u8 l1s_LastCycle() { return ded().fn_sh_div26_mod4 == 3 ? 1 : 0; }

// Own positions of a half-rate subchannel (GSM 05.02 TCH/H mapping).
bool l1s_HrOwn(u8 p, u8 sub) {
  // Positions 12 (SACCH) and 25 (idle) belong to neither sub-channel's traffic. Skipping 12 flips
  // the parity: sub-channel 0 owns 0, 2 to 10 and then 13, 15 to 23, and sub-channel 1 owns 1, 3
  // to 11 and then 14, 16 to 24.
  if (p == 12 || p == 25) return false;
  const u8 parity = p < 12 ? p & 1 : (p + 1) & 1;
  return parity == sub;
}
bool l1s_In(u8 p, std::initializer_list<u8> set) {
  for (u8 x : set)
    if (x == p) return true;
  return false;
}

// One frame of the half-rate sequencer; vp_Access: handover access bursts instead of transmit bursts.
void l1s_HrFrame(bool vp_Access) {
  t_ded_local& d = ded();
  const u8 p = d.fn_sh_mod26, sub = l1s_SubChannel(), mode = s_l1s_Gl.chan_desc.mode;
  s_l1s_Out.CCH_decoder = false;
  if (p == 25) {
    l1s_IdleStep();
    return;
  }
  // Both sub-channels handle their SACCH at position 12, because l1s4_24SetTchCounters already
  // shifts sub-channel 1 by 13 frames.
  if (p == 12) {
    if (vp_Access) {
      l1s4_22HoSacchFrameHandling();
    } else {
      l1s_SacchLoops();
      l1s4_21SacchFrameHandling();
    }
    l1s_NextDiv13();
    l1s_StepEnd();
    return;
  }
  // While access bursts are sent, timing advance and power control are left alone; l1s4_0TxRach
  // does not apply the timing advance anyway.
  if (!vp_Access) {
    if (p == 0 && d.fn_sh_div26_mod4 == 0) l1s_MultiframeStart();
    if (p == 0 || p == 13) l1s6_2TxPwrHandling();
  }
  const bool signalling_or_amr = mode == 0 || mode == 3;
  if (l1s_HrOwn(p, sub)) {
    // These are the second bursts of a half-rate pair and all lie on the sub-channel's own
    // positions, so the flag goes out with a real receive order.
    const bool facch_rx = sub == 0 ? l1s_In(p, {6, 15, 23}) : l1s_In(p, {3, 11, 20});
    // The period closes on the sub-channel's last own burst: position 23 for sub-channel 0, 24 for
    // sub-channel 1.
    const u8 erp = (p == (sub == 0 ? 23 : 24)) ? l1s_LastCycle() : 0;
    l1s_Rx(erp, facch_rx ? 1 : 0);
    // All six positions are own bursts of sub-channel 1, so its decode is triggered in the same
    // frame, after the receive order. Sub-channel 0 does not own them and is triggered below, one
    // frame after its bursts at 2, 6, 10, 15, 19 and 23.
    if (sub == 1 && signalling_or_amr && l1s_In(p, {3, 7, 11, 16, 20, 24})) dsp5_7CtrlTrigDecodeRxBlock(1);
    if (vp_Access) {
      l1s4_0TxRach();
    } else {
      // The FACCH/H is encoded in the frames that carry the decode position flag: positions 2, 10
      // and 19 are none of sub-channel 1's own, so its FACCH would never go up.
      if (facch_rx) l1s4_13EncodeFacch();
      l1s4_1TxNormalBurst();
    }
  } else if (sub == 0 && signalling_or_amr && l1s_In(p, {3, 7, 11, 16, 20, 24})) {
    dsp5_7CtrlTrigDecodeRxBlock(0);
  }
  // At position 24 the measurement window is given to neighbour orders, so the period's last
  // neighbour sample is taken at 23, whether or not that is an own burst.
  if (p == 24)
    l1s4_18TchPreIdleFrame();
  else
    l1s_Meas(p == 23 ? l1s_LastCycle() : 0);
  l1s_StepEnd();
}

// Starts the reception and consumes the order. r lies in the queue buffer itself, so the queue is
// released last, after everything has been read from it.
void l1s_StartNeighbourSch(const t_rx_SCH_req& r) {
  t_seq_global& g = s_l1s_Gl;
  s_l1s_Neigh.Start = static_cast<s16>(r.exec_time.qb);
  g.neigh_qb = r.exec_time.qb;
  s_l1s_Neigh.Freq = r.agc_arfcn.arfcn;
  s_l1s_Neigh.Agc = r.agc_arfcn.agc == L1_AGC_NONE ? l1s6_11GetAgc(r.agc_arfcn.arfcn) : r.agc_arfcn.agc;
  s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(r.agc_arfcn.arfcn);
  s_l1s_Neigh.SchImmediate = false;
  g.ncell_SCH_active = 1;
  dsp2_6CtrlRxSch(&s_l1s_Neigh);
  l1s56_17L1sExpect(81, &s_l1s_Neigh);
  g.queue_idx[1] = 0;
}

// The pending neighbour order (queue 1), or null.
t_l1s_NcellOrder* l1s_PendingNcell() {
  // Looks at the order without consuming it; whoever serves or rejects it must clear queue_idx[1].
  // A frequency-burst order relies on this, as it is picked up at position 24 and again at 25.
  if (s_l1s_Gl.queue_idx[1] == 0) return nullptr;
  s_l1s_Gl.ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(s_l1s_Fifo[1].buf);
  return s_l1s_Gl.ncell_msg;
}
// Tests for equality, so an order whose frame has gone by does not start late;
// l1s4_12ExecTimeValid in the idle frame is what removes it.
bool l1s_DueNow(u16 vp_Frame) { return vp_Frame == s_l1s_Gl.fn_mod42432; }
}  // namespace

// ---- Initialisation and entry ------------------------------------------------------------------
void l1s4_5SetDspInit() {
  // Takes the current frame number as the cipher's start, so it has to run in the same frame as,
  // and before, dsp7_8CtrlCipherInit.
  s_l1s_CipherInit.T1 = s_l1s_Gl.t1;
  s_l1s_CipherInit.T2 = s_l1s_Gl.t2;
  s_l1s_CipherInit.T3 = s_l1s_Gl.t3;
}

void l1s4_24SetTchCounters() {
  const t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = ded();
  // Counted from the absolute frame number, not the channel's own position. The channel offsets
  // are multiples of 13, so the 13-frame boundaries still fall at positions 12 and 25, where this
  // counter is stepped.
  d.fn_div13_mod8 = static_cast<u8>((g.fn_mod42432 / 13) % 8);
  // The channel's SACCH multiframe starts 13 frames later per timeslot (full
  // rate), 26 per timeslot pair plus 13 for subchannel 1 (half rate).
  const u8 ts = g.chan_desc.timeslot & 7;
  // Half rate on timeslot 3, sub-channel 1, gives 26 * 1 + 13 = 39 frames; full rate on timeslot 2
  // gives 26.
  const u32 v_Offset = l1s_HalfRate() ? 26u * (ts / 2) + 13u * l1s_SubChannel() : 13u * ts;
  // The modulus is added before the offset is subtracted so that the unsigned value can't go below
  // zero. Frame 100 with an offset of 26 gives x = 74, which is position 22 of cycle 2.
  const u32 x = (g.fn_mod42432 + L1S_FN_MOD - v_Offset) % L1S_FN_MOD;
  d.fn_sh_mod26 = static_cast<u8>(x % 26);
  d.fn_sh_div26_mod4 = static_cast<u8>((x / 26) % 4);
}

// Moves the counters exactly as a sequencer frame would, for the initialisation and entry frames
// in which no sequencer runs. The 13-frame counter must be tested before the position changes.
void l1s4_4TchIncFrameNr() {
  t_ded_local& d = ded();
  if (d.fn_sh_mod26 == 12 || d.fn_sh_mod26 == 25) l1s_NextDiv13();
  if (d.fn_sh_mod26 >= 25) {
    d.fn_sh_mod26 = 0;
    d.fn_sh_div26_mod4 = static_cast<u8>((d.fn_sh_div26_mod4 + 1) & 3);
  } else {
    ++d.fn_sh_mod26;
  }
  l1s_NextHop();
}

void l1s4_6TchInit(const t_mode_TCH_req* pp_Req) {
  (void)pp_Req;
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = ded();
  // The mode before this order: a running traffic channel is stopped first.
  const u8 v_Prev = g.mode;
  // The range test depends on the traffic modes being consecutive, from L1S_MODE_TCH_FR to
  // L1S_MODE_WAIT_HO_FR.
  if (v_Prev >= L1S_MODE_TCH_FR && v_Prev <= L1S_MODE_WAIT_HO_FR) {
    // A running test loop refuses the order here, before ciphering or counters are touched and
    // without a confirmation; l1s4_19TestModeEnd has to clear TestMode first.
    if (g.TestMode != 0) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13040600);
      return;
    }
    s_l1s_StopTch.TchType = g.tch_transition_mode;
    s_l1s_StopTch.SaveConfig = v_l1s_save_amr_config;
    dsp6_1CtrlStopTch(&s_l1s_StopTch);
    s_l1s_InitTch.TchType = g.tch_transition_mode;
  } else {
    s_l1s_InitTch.TchType = 9;
  }
  s_l1s_CipherInit.CipheringFlag = static_cast<u8>(g.ciphering.ciphermode & 0xFF);
  if (s_l1s_CipherInit.CipheringFlag != 0)
    std::memcpy(s_l1s_CipherInit.CipherKey, g.ciphering.cipherkey, sizeof s_l1s_CipherInit.CipherKey);
  l1s4_5SetDspInit();
  dsp7_8CtrlCipherInit(&s_l1s_CipherInit);

  // Starting at 6, the first time offset order comes at the third multiframe start.
  d.foi_toi_counter = 6;
  // Computes the position of the current frame and then steps past it, since this frame is used up
  // by the initialisation.
  l1s4_24SetTchCounters();
  l1s4_4TchIncFrameNr();

  // Without a BA list no neighbour sample will ever close the neighbour half of the first report,
  // so it is marked done from the start.
  if (g.ba_length == 0) d.pwr_meas_end_rep_period = 1;
  s_l1s_Out.CmiBuffId = 0;
  s_l1s_Ra.ChannelMode = 1;
  s_l1s_Out.EndReportingPeriod = 0;
  s_l1s_Neigh.EndReportingPeriod = 0;
  // The SACCH block before LAPDm's first frame: the fill frame behind the header.
  l1s_FillBlock(a_l1s_TchOutSacch, sizeof a_l1s_TchOutSacch, a_l1s_TchFillHead, 0);
  // Leaves bytes 0 and 1 for the layer-1 header, which l1s4_21SacchFrameHandling writes before the
  // first encoding.
  std::memcpy(a_l1s_TchOutSacch + 2, a_l1s_TchFillHead, sizeof a_l1s_TchFillHead);
  l1s9_2SendMpModeChgCnf(MP_mode_TCH_cnf);
}

// Completes s_l1s_InitTch and therefore has to run before dsp6_0CtrlStartTch. On an unsupported
// mode Speech_codec keeps its earlier value.
void l1s4_23SetDspSpeechCodec() {
  const t_chan_desc& c = s_l1s_Gl.chan_desc;
  t_dsp_StartTch& t = s_l1s_InitTch;
  if (c.mode == 3) {
    t.ConfigType = v_l1s_load_amr_config;
    std::memcpy(t.AMRConfigParams, a_l1s_amr_config, sizeof t.AMRConfigParams);
  }
  if (!l1s_HalfRate()) {
    static constexpr u8 a_Full[7] = {0, 0, 2, 3, 3, 2, 1};
    // Guards the table index: modes 0 to 6 have an entry, so mode 4 gives codec 3 and mode 7 is
    // refused.
    if (c.mode > 6) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13041701);
      return;
    }
    t.Speech_codec = a_Full[c.mode];
    return;
  }
  switch (c.mode) {
    case 0:
      // Signalling on half rate runs the same codec as mode 3 but with fixed configuration words,
      // because a_l1s_amr_config is loaded for mode 3 alone.
      t.Speech_codec = 4;
      t.ConfigType = v_l1s_load_amr_config;
      t.AMRConfigParams[0] = 10241;
      t.AMRConfigParams[1] = 65535;
      t.AMRConfigParams[2] = 65535;
      break;
    case 1:  // half-rate speech (GSM 06.20): the half-rate codec, as its AMR and data neighbours
    case 3:
    case 5:
      t.Speech_codec = 4;
      break;
    case 4:
      t.Speech_codec = 5;
      break;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13041700);
      break;
  }
}

void l1s4_7TchEnterSeq() {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = ded();
  // The correction is applied once and cleared, otherwise the next entry would shift the timing
  // again.
  if (g.change_sync != 0) {
    dsp7_3CtrlAdjustToi(static_cast<s16>(g.change_sync));
    g.change_sync = 0;
  }
  const bool access = l1s_AccessDue();
  // The condition binds as (access and mode 2), which forces DTX off; any other combination
  // follows the channel description. With dtx set, mode 2 during handover access gives false and
  // mode 1 gives true.
  dsp7_1CtrlUseDtx(access && g.chan_desc.mode == 2 ? false : g.chan_desc.dtx != 0);
  // Reported as meas_valid, so the first SACCH indication on the new channel marks its values not
  // valid; l1s9_6SendMpRxSacchInd then sets it to 1.
  d.report_period_over_1 = 0;
  d.report_period_over_2 = 0;
  const bool loop = v_l1s_current_test_mode != 0;
  if (l1s_HalfRate())
    g.mode = access ? (loop ? L1S_MODE_WAIT_HO_HR : L1S_MODE_HO_HR) : (loop ? L1S_MODE_WAIT_TCH_HR : L1S_MODE_TCH_HR);
  else
    g.mode = access ? (loop ? L1S_MODE_WAIT_HO_FR : L1S_MODE_HO_FR) : (loop ? L1S_MODE_WAIT_TCH_FR : L1S_MODE_TCH_FR);

  // Modes 4 and up give 1, mode 0 gives 2, and modes 1 to 3 give 0.
  s_l1s_InitTch.TchMode = g.chan_desc.mode >= 4 ? 1 : g.chan_desc.mode == 0 ? 2 : 0;
  l1s4_23SetDspSpeechCodec();
  g.TestMode = 0;
  s_l1s_InitTch.TestMode = 0;
  dsp6_0CtrlStartTch(&s_l1s_InitTch);
  d.DecodeTchId = s_l1s_InitTch.DecodeTchId;
  d.facch_data = nullptr;
  // Cleared first so that nothing from an earlier power order remains beyond the fields set here.
  std::memset(&s_l1s_SetPwr, 0, sizeof s_l1s_SetPwr);
  s_l1s_SetPwr.PwrInd[0] = d.txpwr_ordered;
  s_l1s_SetPwr.TS_nb = access ? 8 : 1;
  s_l1s_SetPwr.FreqBand = g.FreqBand;
  dsp7_2CtrlSetTxPower(&s_l1s_SetPwr);
  l1s6_13FoiReset(1);
  v_l1s_FoiStabilized = 0;
  // The entry frame counts as a frame of the channel (as the SDCCH's entry
  // does): without it the counters lag one frame behind the air and every
  // block, the SACCH's included, is taken one frame late.
  l1s4_4TchIncFrameNr();
}

// ---- Bursts --------------------------------------------------------------------------------------
void l1s4_2RxNormalBurst() {
  t_seq_global& g = s_l1s_Gl;
  const u8 p = ded().fn_sh_mod26;
  s_l1s_Out.Freq = g.calc_freq != nullptr ? g.calc_freq() : g.c0_arfcn;
  s_l1s_Ftm.TchFreq_DBG = s_l1s_Out.Freq;
  s_l1s_Out.Start = 0;
  // Numbers the bursts 0 to 3 within a block. The + 3 after position 12 makes up for the SACCH
  // frame, so 13 gives 0 and 24 gives 3. Half rate folds this to pairs: positions 0 and 2 give 0
  // and 1, and so do 14 and 16.
  u8 b = static_cast<u8>(p < 12 ? p & 3 : (p + 3) & 3);
  if (l1s_HalfRate()) b = static_cast<u8>((b / 2) % 2);
  s_l1s_Out.BurstNumber = b;
  s_l1s_Out.Taf = l1s4_17LastBurstRxSIDFrame() ? 1 : 0;
  s_l1s_Out.FreqBand = g.FreqBand;
  const bool c0 = l1s_OnC0(s_l1s_Out.Freq);
  s_l1s_Out.Agc = c0 ? g.c0_agc : g.cn_agc;
  dsp5_1CtrlRxNormalBurst(&s_l1s_Out);
  // The expected code carries two facts: 2 is added on the serving carrier and 1 inside the SID
  // frame, so a SID-frame burst on c0 is expected as 27.
  const bool sub = l1s4_20RxSIDFrame();
  l1s56_17L1sExpect(c0 ? (sub ? 27u : 26u) : (sub ? 25u : 24u), &s_l1s_Out);
}

void l1s4_1TxNormalBurst() {
  // A ta_qb of 40 moves the start from 1875 to 1835, so the burst leaves earlier by the timing
  // advance.
  t_dsp_TxParam t = l1s_TxOrder(static_cast<s16>(L1S_TX_START_QB - ded().ta_qb), l1s4_16FirstBurstTxSIDFrame() ? 1 : 0);
  dsp5_2CtrlTxNormalBurst(&t);
  // One result is expected per traffic block, with its first burst. The queue and process id are
  // read from the order after the call, so this can't be moved ahead of it.
  if (t.BurstNumber == 0 && s_l1s_Out.CmiBuffId == 0) l1s56_16ExpectOnQueue(23, t.QueueType & 0xF, t.ProcId);
}

void l1s4_0TxRach() {
  t_ded_local& d = ded();
  // No timing advance is subtracted: handover access bursts are sent unadvanced, so that the new
  // cell can measure the delay. Frequency and burst number come from s_l1s_Out, which must be set
  // for this frame first.
  s_l1s_Ra.Start = L1S_TX_START_QB;
  s_l1s_Ra.Freq = s_l1s_Out.Freq;
  s_l1s_Ra.FreqBand = s_l1s_Gl.FreqBand;
  s_l1s_Ra.BurstNumber = s_l1s_Out.BurstNumber;
  s_l1s_Ra.Bsic = d.access_bursts.bsic;
  s_l1s_Ra.RachData = d.access_bursts.random_ref;
  s_l1s_Ra.AccessType = 0;
  dsp3_0CtrlTxRach(&s_l1s_Ra);
  // Stops at 255 instead of wrapping to 0, because l1s3_4TxCch compares the count with its limit
  // of four bursts. Type 3 is not counted.
  if (d.access_bursts.type != 3 && d.access_bursts_sent < 0xFF) ++d.access_bursts_sent;
}

void l1s4_13EncodeFacch() {
  t_ded_local& d = ded();
  const u8* f = l1s9_16CheckServCellQueue();
  d.facch_data = f;
  u8 a_Block[24];
  if (f != nullptr) {
    // The LAPDm frame is 23 bytes and the block 24, so the last byte stays 0x2B.
    l1s_FillBlock(a_Block, sizeof a_Block, f, 23);
  } else if (s_l1s_Gl.chan_desc.mode == 0) {
    l1s_FillBlock(a_Block, sizeof a_Block, a_l1s_TchFillHead, sizeof a_l1s_TchFillHead);
  } else {
    return;  // speech goes on
  }
  dsp6_4CtrlEncodeFacch(a_Block);
}

void l1s4_3Measurements(bool vp_Neighbour) {
  t_seq_global& g = s_l1s_Gl;
  s_l1s_Neigh.Start = L1S_MEAS_START_QB;
  s_l1s_Neigh.FreqBand = g.FreqBand;
  if (!vp_Neighbour) {
    s_l1s_Neigh.Freq = g.c0_arfcn;
    s_l1s_Neigh.Agc = g.c0_agc;
    dsp1_0CtrlPowerMeasure(&s_l1s_Neigh);
    l1s56_17L1sExpect(74, &s_l1s_Neigh);
    return;
  }
  // 0xFF stands for no usable slot, either because the BA list is empty or because the search
  // found none.
  const u8 i = g.ba_length == 0 ? 0xFF : l1s8_NextBaSlot(g.ba_index, nullptr);
  if (i == 0xFF) {
    // Nothing to measure. On a traffic channel the period's last neighbour
    // sample closes the neighbour half of the report; without a BA list it is
    // closed here, else the report would never go.
    if (s_l1s_Neigh.EndReportingPeriod != 0 && g.mode >= L1S_MODE_TCH_FR) {
      t_ded_local& d = ded();
      l1s10_11NeighCellMeas();
      ++d.pwr_meas_end_rep_period;
      // The indication needs both halves of the period, the decoding and the power measurements.
      // l1s9_6SendMpRxSacchInd zeroes both counters, so a period is not reported twice.
      if (d.decode_tch_end_rep_period != 0 && d.pwr_meas_end_rep_period != 0) l1s9_6SendMpRxSacchInd();
    }
    return;
  }
  s_l1s_Neigh.Freq = g.BaFreq[i];
  s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(g.BaFreq[i]);  // a neighbour may lie in another band
  s_l1s_Neigh.Agc = g.BaAgc[i];
  dsp1_0CtrlPowerMeasure(&s_l1s_Neigh);
  // The code carries the slot, so the result can be matched to its BA entry: slot 5 is expected as
  // 46.
  l1s56_17L1sExpect(41u + i, &s_l1s_Neigh);
  const u8 n = l1s8_NextBaSlot(static_cast<u8>(i + 1), nullptr);
  g.ba_index = n == 0xFF ? 0 : n;
}

// ---- SACCH frame ---------------------------------------------------------------------------------
void l1s4_21SacchFrameHandling() {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = ded();
  s_l1s_Out.Freq = g.calc_freq != nullptr ? g.calc_freq() : g.c0_arfcn;
  // Marks the frame as SACCH for both the receive and the transmit order. It must be back at 0
  // before the next traffic burst, whose transmit result is expected only with 0.
  s_l1s_Out.CmiBuffId = 1;
  s_l1s_Out.Start = 0;
  s_l1s_Out.BurstNumber = d.fn_sh_div26_mod4;
  s_l1s_Out.Taf = 0;
  s_l1s_Out.FreqBand = g.FreqBand;
  // One SACCH block is spread over four cycles, one burst in each, so a new frame is fetched and
  // encoded in cycle 0 alone; encoding in between would mix two blocks.
  if (d.fn_sh_div26_mod4 == 0) {
    const u8* f = l1s9_17CheckSacchQueue();
    if (f != nullptr) std::memcpy(a_l1s_TchOutSacch, f, sizeof a_l1s_TchOutSacch);
    a_l1s_TchOutSacch[0] = d.txpwr_previous;
    a_l1s_TchOutSacch[1] = d.ta_act;
    dsp5_0CtrlEncodeCch(a_l1s_TchOutSacch);
  }
  const bool c0 = l1s_OnC0(s_l1s_Out.Freq);
  s_l1s_Out.Agc = c0 ? g.c0_agc : g.cn_agc;
  const bool last = d.fn_sh_div26_mod4 == 3;
  // The block decoder runs with the fourth burst, once all bursts of the block are in; the
  // expected code changes to 33 or 34 with it.
  s_l1s_Out.CCH_decoder = last;
  dsp5_1CtrlRxNormalBurst(&s_l1s_Out);
  l1s56_17L1sExpect(last ? (c0 ? 34u : 33u) : (c0 ? 27u : 25u), &s_l1s_Out);
  s_l1s_Out.CCH_decoder = false;
  t_dsp_TxParam t = l1s_TxOrder(static_cast<s16>(L1S_TX_START_QB - d.ta_qb), 0);
  dsp5_2CtrlTxNormalBurst(&t);
  s_l1s_Out.CmiBuffId = 0;
  l1s_Meas();
}

void l1s4_22HoSacchFrameHandling() {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = ded();
  s_l1s_Out.Freq = g.calc_freq != nullptr ? g.calc_freq() : g.c0_arfcn;
  s_l1s_Out.CmiBuffId = 1;
  s_l1s_Out.Start = 0;
  s_l1s_Out.BurstNumber = d.fn_sh_div26_mod4;
  s_l1s_Out.Taf = 0;
  s_l1s_Out.FreqBand = g.FreqBand;
  const bool c0 = l1s_OnC0(s_l1s_Out.Freq) && g.chan_desc.pwrc != 0;
  s_l1s_Out.Agc = c0 ? g.c0_agc : g.cn_agc;
  const bool last = d.fn_sh_div26_mod4 == 3;
  s_l1s_Out.CCH_decoder = last;
  dsp5_1CtrlRxNormalBurst(&s_l1s_Out);
  l1s56_17L1sExpect(last ? (c0 ? 34u : 33u) : (c0 ? 27u : 25u), &s_l1s_Out);
  s_l1s_Out.CCH_decoder = false;
  // The SACCH access burst goes out with the signalling setting; 1 is restored at once because the
  // traffic positions that follow share s_l1s_Ra.
  s_l1s_Ra.ChannelMode = 0;
  l1s4_0TxRach();
  s_l1s_Ra.ChannelMode = 1;
  s_l1s_Out.CmiBuffId = 0;
  l1s_Meas();
}

// ---- Sequencers ------------------------------------------------------------------------------------
void l1s4_11TchSeq() {
  t_ded_local& d = ded();
  const u8 p = d.fn_sh_mod26;
  s_l1s_Out.CCH_decoder = false;
  switch (p) {
    case 0:
      // Timing advance and power are updated before the frame's transmit order, so the first burst
      // of the multiframe already uses them.
      if (d.fn_sh_div26_mod4 == 0) l1s_MultiframeStart();
      l1s6_2TxPwrHandling();
      l1s_Rx();
      l1s4_1TxNormalBurst();
      l1s_Meas();
      break;
    case 2:
    case 6:
    case 10:
    case 15:
    case 19:
    case 23:
      l1s_Rx();
      // These positions are the third burst of each four-burst block, which puts the FACCH
      // decision ahead of the next block's first burst.
      l1s4_13EncodeFacch();
      l1s4_1TxNormalBurst();
      l1s_Meas(p == 23 ? l1s_LastCycle() : 0);
      break;
    case 12:
      l1s_SacchLoops();
      l1s4_21SacchFrameHandling();
      // Stepped after the SACCH work, so that position 13 is the first to see the new 13-frame
      // count, which the SID checks read.
      l1s_NextDiv13();
      break;
    case 13:
      l1s6_2TxPwrHandling();
      l1s_Rx();
      l1s4_1TxNormalBurst();
      l1s_Meas();
      break;
    case 24:
      // The serving half of the period closes with the burst at 24, one frame after the neighbour
      // half at 23.
      l1s_Rx(l1s_LastCycle());
      l1s4_1TxNormalBurst();
      l1s4_18TchPreIdleFrame();
      break;
    case 25:
      l1s_IdleStep();
      return;
    default:
      l1s_Rx();
      l1s4_1TxNormalBurst();
      l1s_Meas();
      break;
  }
  l1s_StepEnd();
}

void l1s4_10TchHandoverSeq() {
  t_ded_local& d = ded();
  // Keeps the receive and measurement schedule of l1s4_11TchSeq, so reports go on during access,
  // but leaves out FACCH encoding, timing advance and power handling.
  const u8 p = d.fn_sh_mod26;
  s_l1s_Out.CCH_decoder = false;
  switch (p) {
    case 12:
      l1s4_22HoSacchFrameHandling();
      l1s_NextDiv13();
      break;
    case 23:
      l1s_Rx();
      l1s4_0TxRach();
      l1s_Meas(l1s_LastCycle());
      break;
    case 24:
      l1s_Rx(l1s_LastCycle());
      l1s4_0TxRach();
      l1s4_18TchPreIdleFrame();
      break;
    case 25:
      l1s_IdleStep();
      return;
    default:
      l1s_Rx();
      l1s4_0TxRach();
      l1s_Meas();
      break;
  }
  l1s_StepEnd();
}

void l1s4_14HrSeq() { l1s_HrFrame(false); }
void l1s4_15HrHandoverSeq() { l1s_HrFrame(true); }

// ---- Neighbour work around the idle frame ------------------------------------------------------------
bool l1s4_12ExecTimeValid(u16 vp_TdmaFrame) {
  // Accepts orders from one frame ago to 508 frames ahead, across the frame number wrap. The
  // order's own frame gives 1, the frame before it 0, and two frames late wraps to a huge value
  // and fails.
  const u32 d = (static_cast<u32>(vp_TdmaFrame) + 1 + L1S_FN_MOD - s_l1s_Gl.fn_mod42432) % L1S_FN_MOD;
  return d < L1S_EXEC_VALID_FRAMES;
}

void l1s4_18TchPreIdleFrame() {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_NcellOrder* m = l1s_PendingNcell();
  if (m == nullptr) return;
  switch (m->s_MsgHeader.s_FsmHeader.v_OperationType) {
    case MP_rx_FCH_req: {
      // A waiting mode change takes precedence: the search would run on into the idle frame, so
      // the order is dropped and answered with an error instead.
      if (s_l1s_Gl.queue_idx[0] != 0) {
        g.queue_idx[1] = 0;
        l1s9_15SendErrorInd(L1S_ERR_MODE_PENDING);
        return;
      }
      const t_rx_FCH_req& r = m->fchreq;
      s_l1s_Neigh.Start = L1S_MEAS_START_QB;
      s_l1s_Neigh.SchImmediate = false;
      s_l1s_Neigh.Freq = r.agc_arfcn.arfcn;
      s_l1s_Neigh.Agc = r.agc_arfcn.agc == L1_AGC_NONE ? l1s6_11GetAgc(r.agc_arfcn.arfcn) : r.agc_arfcn.agc;
      s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(r.agc_arfcn.arfcn);
      dsp2_1CtrlStartSearchFch(&s_l1s_Neigh);
      // Tells the idle frame that there is a search to stop. The order stays in the queue on
      // purpose, as l1s4_9TchIdleFrame finds the search through it.
      g.FCH_search_active = 1;
      g.neigh_fn = g.fn_mod42432;
      l1s56_17L1sExpect(78, &s_l1s_Neigh);
      return;
    }
    case MP_rx_SCH_req:
      if (l1s_DueNow(m->schreq.exec_time.tdma_frame) && m->schreq.exec_time.qb >= L1S_MEAS_START_QB)
        l1s_StartNeighbourSch(m->schreq);
      return;
    default:
      g.queue_idx[1] = 0;
      l1s9_15SendErrorInd(L1S_ERR_WRONG_PRIMITIVE);
      return;
  }
}

void l1s4_StopNeighbourFch() {
  // Builds on the Start value left by position 24, 3437 + 120 = 3557, so no measurement may
  // overwrite s_l1s_Neigh.Start in between.
  s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + 120);
  dsp2_0CtrlStopSearchFch(&s_l1s_Neigh);
  s_l1s_Gl.queue_idx[1] = 0;
}

void l1s4_9TchIdleFrame() {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_NcellOrder* m = l1s_PendingNcell();
  if (m == nullptr) return;
  switch (m->s_MsgHeader.s_FsmHeader.v_OperationType) {
    case MP_rx_FCH_req:
      // An order that arrived after position 24 has no search running yet; it stays queued for the
      // next pre-idle frame.
      if (g.FCH_search_active) {
        g.FCH_search_active = 0;
        l1s4_StopNeighbourFch();
      }
      return;
    case MP_rx_SCH_req: {
      const t_rx_SCH_req& r = m->schreq;
      // Also clears out orders that were due but not started. One left over from the previous idle
      // frame is 26 frames old, fails the test, and is answered with MP_ERR_NOT_IN_TIME.
      if (!l1s4_12ExecTimeValid(r.exec_time.tdma_frame)) {
        g.queue_idx[1] = 0;
        l1s9_15SendErrorInd(MP_ERR_NOT_IN_TIME);
      } else if (l1s_DueNow(r.exec_time.tdma_frame) && r.exec_time.qb < L1S_IDLE_SCH_LIMIT_QB) {
        l1s_StartNeighbourSch(r);
      }
      return;
    }
    default:
      g.queue_idx[1] = 0;
      l1s9_15SendErrorInd(L1S_ERR_WRONG_PRIMITIVE);
      return;
  }
}

// ---- SID and TAF positions (GSM 05.08 8.3) ---------------------------------------------------------
namespace {
enum class t_l1s_SidKind { Full, HrSpeech0, HrSpeech1, HrData0, HrData1 };
// Full rate needs no split by mode, while half rate differs by sub-channel and by speech or data,
// with modes 4 and up counted as data.
t_l1s_SidKind l1s_SidKind() {
  if (!l1s_HalfRate()) return t_l1s_SidKind::Full;
  const bool data = s_l1s_Gl.chan_desc.mode >= 4;
  if (l1s_SubChannel() == 0) return data ? t_l1s_SidKind::HrData0 : t_l1s_SidKind::HrSpeech0;
  return data ? t_l1s_SidKind::HrData1 : t_l1s_SidKind::HrSpeech1;
}
}  // namespace

bool l1s4_16FirstBurstTxSIDFrame() {
  const u8 d = ded().fn_div13_mod8, p = ded().fn_sh_mod26;
  switch (l1s_SidKind()) {
    case t_l1s_SidKind::Full:
      // Full rate uses the absolute frame number: count 4 covers frames 52 to 64 of 104, and t2 of
      // 0 picks frame 52.
      return d == 4 && s_l1s_Gl.t2 == 0;
    case t_l1s_SidKind::HrSpeech0:
      return d % 4 == 0 && p == 0;
    case t_l1s_SidKind::HrSpeech1:
      return d % 4 == 1 && p == 1;
    case t_l1s_SidKind::HrData0:
      return d == 4 && p == 0;
    case t_l1s_SidKind::HrData1:
      return d == 5 && p == 5;
  }
  return false;
}

bool l1s4_20RxSIDFrame() {
  const u8 mode = s_l1s_Gl.chan_desc.mode;
  // No burst is counted as a SID-frame burst in mode 3 or on a half-rate signalling channel, so
  // l1s4_2RxNormalBurst expects the plain codes there.
  if (mode == 3 || (mode == 0 && l1s_HalfRate())) return false;
  const u8 d = ded().fn_div13_mod8, p = ded().fn_sh_mod26;
  switch (l1s_SidKind()) {
    case t_l1s_SidKind::Full:
      return d == 4 && s_l1s_Gl.t2 <= 7;
    case t_l1s_SidKind::HrSpeech0:
      return d % 4 == 0 && p < 8;
    case t_l1s_SidKind::HrSpeech1:
      // Sub-channel 1 starts 13 frames later, so count 1 with its own positions 1, 3, 5 and 7
      // means frames 14, 16, 18 and 20, and count 5 the same 52 frames on.
      return d % 4 == 1 && p < 8;
    case t_l1s_SidKind::HrData0:
      return (d / 2) % 4 == 2 && p < 20;
    case t_l1s_SidKind::HrData1:
      return (d / 2) % 4 == 2 && p >= 4;
  }
  return false;
}

bool l1s4_17LastBurstRxSIDFrame() {
  const u8 d = ded().fn_div13_mod8, p = ded().fn_sh_mod26;
  switch (l1s_SidKind()) {
    case t_l1s_SidKind::Full:
      // Frame 59 of 104, the last of the eight frames 52 to 59 that l1s4_20RxSIDFrame accepts.
      return d == 4 && s_l1s_Gl.t2 == 7;
    case t_l1s_SidKind::HrSpeech0:
      return d % 4 == 0 && p == 6;
    case t_l1s_SidKind::HrSpeech1:
      return d % 4 == 1 && p == 7;
    case t_l1s_SidKind::HrData0:
      return d == 5 && p == 23;
    case t_l1s_SidKind::HrData1:
      return d == 6 && p == 20;
  }
  return false;
}

// ---- Test loop -----------------------------------------------------------------------------------------
void l1s4_19TestModeEnd() {
  t_seq_global& g = s_l1s_Gl;
  u8 v_Type = 0;
  switch (g.TestMode) {
    case 0:
      // With no loop running there is nothing to stop, so this is reported as non-blocking and the
      // channel is left as it is.
      l1s_Defense(DIN_NON_BLOCKING_ERROR, 0x13041300);
      return;
    case 1:
    case 2:
    case 3:
      v_Type = 3;
      break;
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
      v_Type = 1;
      break;
    case 6:
      v_Type = 2;
      break;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13041301);
      return;
  }
  // Cleared on the successful path alone; from here on l1s4_6TchInit and l1s3_5SdcchInit accept a
  // mode change again.
  g.TestMode = 0;
  s_l1s_StopTch.TchType = v_Type;
  s_l1s_StopTch.SaveConfig = v_l1s_save_amr_config;
  dsp6_1CtrlStopTch(&s_l1s_StopTch);
}
