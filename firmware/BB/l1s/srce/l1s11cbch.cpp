// Packet idle on the 51-multiframe: the CBCH (the cell broadcast schedule of
// GSM 04.12 read block by block as in GSM idle, on its own activity slot) and
// the downlink single block the MAC orders on a packet channel (four bursts on
// its mobile allocation, decoded and handed to the RLC).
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
#include "rtkgener.h"

t_dsp_RxParam s_l1s_SingleDl{};
u16 v_fn0_mod42432 = 0;

namespace {

constexpr u32 L1S_CODE_CBCH_REFUSED = 0x130B0502;  // non-blocking: a schedule or list that cannot be read
constexpr u32 L1S_CODE_CBCH_END_SLOT = 0x130B0500;
constexpr u32 L1S_CODE_CBCH_FIRST = 0x130B0501;
constexpr u32 L1S_CODE_DL_SINGLE_MODE = 0x13081002;
constexpr u32 L1S_CODE_DL_SINGLE_MA = 0x13081001;
constexpr s16 L1S_LATE_START = 3650;  // a reception starting later runs into the next frame

bool Scheduled(s16 v) { return v != L1S_NEVER; }
s16 Elapsed() { return static_cast<s16>(static_cast<u16>(s_l1s_Lo.idle.OldSleepCounter - s_l1s_Gl.SleepCounter)); }

void BothQueues() {
  l1s8_6CheckNcellQueue();
  (void)l1s58_14CheckHighPrioNcellQueue();
}

// The next CBCH block: the next of the four blocks of a message, or the next scheduled slot after the fourth.
void NextCbchBlock() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (++idle.cbch_block < 4) {
    idle.Sleep[2] = static_cast<s16>(idle.Sleep[2] + 51);
  } else {
    idle.cbch_block = 0;
    idle.Sleep[2] = static_cast<s16>(idle.Sleep[2] + 408 * l1s1_4IdleSmscbSlotDist() - 153);
  }
}

// One burst of an idle-mode block on the carrier already in vp_Rx: its band and gain (the BCCH
// carrier's or the other carriers'), handed to the DSP with its result awaited as vp_Code.
void RxIdleBurst(t_dsp_RxParam& vp_Rx, bool vp_Last, u32 vp_Code) {
  const t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  vp_Rx.FreqBand = l1s8_BandOfArfcn(vp_Rx.Freq);
  vp_Rx.Agc = vp_Rx.Freq == g.c0_arfcn ? g.c0_agc : g.cn_agc;
  vp_Rx.BurstNumber = idle.Burst;
  vp_Rx.CCH_decoder = vp_Last;
  dsp5_1CtrlRxNormalBurst(&vp_Rx);
  l1s56_17L1sExpect(vp_Code, &vp_Rx);
  ++idle.Burst;
}

void CbchBurst(bool vp_Last) {
  const t_seq_global& g = s_l1s_Gl;
  const u16 v_Arfcn = g.calc_freq != nullptr ? g.calc_freq() : g.c0_arfcn;
  const bool v_Bcch = v_Arfcn == g.c0_arfcn;
  s_l1s_Cbch.Freq = v_Arfcn;
  RxIdleBurst(s_l1s_Cbch, vp_Last, vp_Last ? (v_Bcch ? 105u : 106u) : (v_Bcch ? 103u : 104u));
}

void SingleBurst(bool vp_Last) {
  t_dsp_RxParam& s = s_l1s_SingleDl;
  l1s14_SingleBlockArfcn(&s.Freq);
  const bool v_Bcch = s.Freq == s_l1s_Gl.c0_arfcn;
  RxIdleBurst(s, vp_Last, vp_Last ? (v_Bcch ? 90u : 91u) : (v_Bcch ? 103u : 89u));
}

}  // namespace

// ---- CBCH orders -------------------------------------------------------------------------------------------------
void l1s11_5IdleCbchRead(const t_CBCH_read_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const t_CBCH_params& p = pp_Req->CBCH_params;
  if (!l1s1_CbchScheduleTake(pp_Req, L1S_CODE_CBCH_REFUSED, L1S_CODE_CBCH_END_SLOT)) return;
  s_l1s_Cbch.CmiBuffId = 1;
  const s32 v_Sleep =
      408 * l1s1_4IdleSmscbSlotDist() - (g.fn_mod42432 % 408) + ((p.channel_type & 8) ? 8 : 32) + Elapsed();
  if (v_Sleep <= 0) {
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_CBCH_FIRST);
    return;
  }
  idle.Sleep[2] = static_cast<s16>(v_Sleep);
  if (idle.Action == 51 || idle.Action == 52) {
    idle.Action = 52;  // the running FCH search stops in the next frame
  } else {
    idle.Sleep[3] = L1S_NEVER;
    if (g.SleepCounter > 0 || (idle.Action >= 41 && idle.Action <= 56)) {
      idle.Burst = 0;
      idle.Action = 44;
      l1s1_16AbortDspDrxMode();
      l1s11_0IdleBuildMinSleepTime();
    }
  }
  l1s8_13SelectIgnDspRead(113, 126);
}

void l1s11_6IdleCbchSkipStop(const t_CBCH_skip_stop_req* pp_Req) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (!pp_Req->stop) {
    if (Scheduled(idle.Sleep[2]))
      idle.Sleep[2] = static_cast<s16>(idle.Sleep[2] + 408 * l1s1_4IdleSmscbSlotDist() - 51 * idle.cbch_block);
  } else {
    idle.Sleep[2] = L1S_NEVER;
  }
  idle.cbch_block = 0;
  if (idle.Action >= 32 && idle.Action <= 36) {
    idle.Burst = 0;
    l1s1_16AbortDspDrxMode();
    BothQueues();
    l1s11_0IdleBuildMinSleepTime();
    l1s8_13SelectIgnDspRead(105, 106);
  }
}

void l1s11_CbchLost() {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  // The indication reads the block of the current result record: it goes up marked as failed.
  if (g.QueueType < 10) a_Dsp_JobResult[g.QueueType].rxnbdecode.Bfi = 1;
  idle.cbch_last_slot = idle.cbch_index;
  l1s9_14SendMpRxCbchInd();
  idle.Burst = 0;
  NextCbchBlock();
}

// ---- Downlink single block order ------------------------------------------------------------------------------------
void l1s11_DlSingleBlockReq(const t_pack_mode_dl_single_block_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (g.mode != L1S_MODE_PACK_IDLE_51) {
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_DL_SINGLE_MODE);
    return;
  }
  u8 v_Slot = 0;
  while (v_Slot < L1S_MA_LISTS - 1 && s_l1s_Gprs.ma_list[v_Slot] != nullptr) ++v_Slot;
  if (s_l1s_Gprs.ma_list[v_Slot] != nullptr) {
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_DL_SINGLE_MA);
    return;
  }
  t_dsp_RxParam& s = s_l1s_SingleDl;
  s.Start = static_cast<s16>(pp_Req->exec_time.qb);
  s.Tsc = pp_Req->tsc;
  s.CmiBuffId = 1;
  s.CCH_decoder = s.CCH_compare = s.Copy_CCH_CMI_BUFF = false;
  l1s12_InstallAllocation(v_Slot, pp_Req->freq_alloc, g.c0_arfcn);
  idle.single_idx_ma_list = v_Slot;
  idle.single_maio = pp_Req->freq_alloc.maio;
  idle.single_hsn = pp_Req->freq_alloc.hsn;
  idle.single_add_one_frame = pp_Req->add_one_frame;
  idle.single_freq_band = pp_Req->freq_alloc.freq_band;
  idle.Sleep[9] = Elapsed();
  idle.Action = 58;
  idle.Burst = 0;
  if (g.SleepCounter > 0) l1s11_0IdleBuildMinSleepTime();
}

// ---- Sequencer actions 32 to 36 and 58 to 63
// -------------------------------------------------------------------------
void l1s11_CbchStep(u8 vp_Action) {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  switch (vp_Action) {
    case 32:
      l1s3_2UpdCycHopIdx();
      s_l1s_Cbch.CCH_decoder = false;
      if (gp.skip_first_frame51) {
        gp.skip_first_frame51 = 0;
        ++idle.Burst;
      } else {
        CbchBurst(false);
      }
      idle.cbch_last_slot = idle.cbch_index;
      ++idle.Action;
      return;
    case 33:
    case 34:
      CbchBurst(false);
      ++idle.Action;
      return;
    case 35:
      CbchBurst(true);
      [[fallthrough]];
    case 36:
      idle.AwakeCounter = 1;
      idle.Burst = 0;
      NextCbchBlock();
      BothQueues();
      l1s11_0IdleBuildMinSleepTime();
      return;
    default:
      return;
  }
}

void l1s11_SingleBlockStep(u8 vp_Action) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  switch (vp_Action) {
    case 58:
      idle.Burst = 0;
      idle.Action = 59;
      s_l1s_Gprs.skip_first_frame51 = 0;
      if (g.FCH_search_active) {
        s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + 120);
        dsp2_0CtrlStopSearchFch(&s_l1s_Neigh);
        g.FcbToiMax = a_l1s_TabQbFcbToiMax[g.NbContSearchFch % 12];
        idle.AwakeCounter = 3;
        g.FCH_search_active = 0;
      }
      idle.Sleep[3] = L1S_NEVER;
      idle.Sleep[8] = L1S_NEVER;
      return;
    case 59: {
      l1s8_2ModeIgnDspRead();
      v_fn0_mod42432 = static_cast<u16>(g.fn_mod42432);
      s_l1s_SingleDl.CCH_decoder = s_l1s_SingleDl.CCH_compare = s_l1s_SingleDl.Copy_CCH_CMI_BUFF = false;
      const s32 v_Gap = static_cast<s32>(g.c0_agc) - g.cn_agc;
      if (!Scheduled(idle.Sleep[2]) && (v_Gap > 40 || v_Gap < -40)) g.cn_agc = g.c0_agc;
      SingleBurst(false);
      ++idle.Action;
      return;
    }
    case 60:
    case 61:
      SingleBurst(false);
      ++idle.Action;
      return;
    case 62:
      SingleBurst(true);
      l1s9_1SendCnfMsg(MP_pack_mode_dl_single_block_cnf);
      idle.Action = 63;
      [[fallthrough]];
    case 63:
      idle.AwakeCounter = 1;
      idle.Burst = 0;
      idle.Sleep[9] = L1S_NEVER;
      l1s14_ReleaseSingleMa();
      if (s_l1s_SingleDl.Start > L1S_LATE_START) l1s16_34CheckRxOverlap(static_cast<u16>(s_l1s_SingleDl.Start));
      BothQueues();
      l1s11_0IdleBuildMinSleepTime();
      return;
    default:
      return;
  }
}
