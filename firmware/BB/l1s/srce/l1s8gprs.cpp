// The packet-idle orders of the mode queue executed at once: system
// information and PSI to read, NC measurement mode, interference and extended
// measurements. Each changes the schedule of the running packet-idle mode and
// is confirmed. The transfer and access orders of this queue are consumed here
// without effect.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"

namespace {

// Three modes count as the 52 group here, but Rebuild tests for L1S_MODE_PACK_IDLE_52 alone, so
// for the other two a changed Sleep entry recomputes nothing.
bool Mode52(u8 m) { return m == L1S_MODE_PACK_IDLE_52 || m == L1S_MODE_PACK_PCCCH || m == L1S_MODE_PACK_CTRL_ACK; }
bool Mode51(u8 m) { return m == L1S_MODE_PACK_IDLE_51 || m == L1S_MODE_PACK_CCCH || m == L1S_MODE_PACK_CCCH_2; }

// Sleep entries count from the start of the current sleep, not from now, so a distance from now
// needs the frames already slept added. With OldSleepCounter 40 and SleepCounter 25, 15 frames
// have passed, and an event 10 frames ahead is stored as 25.
s16 Elapsed51() { return static_cast<s16>(s_l1s_Lo.idle.OldSleepCounter - s_l1s_Gl.SleepCounter); }
s16 Elapsed52() { return static_cast<s16>(s_l1s_Lo.pack_idle_52.OldSleepCounter - s_l1s_Gl.SleepCounter); }

void Rebuild() {
  // Called after Sleep entries have changed, so that the running sleep is computed again from the
  // new values. With a counter of 0 or less there is no sleep left to shorten or extend.
  if (s_l1s_Gl.SleepCounter <= 0) return;
  if (s_l1s_Gl.mode == L1S_MODE_PACK_IDLE_51)
    l1s11_0IdleBuildMinSleepTime();
  else if (s_l1s_Gl.mode == L1S_MODE_PACK_IDLE_52)
    l1s12_0IdleBuildMinSleepTime();
}

// A serving BCCH or PBCCH block being read is given up; an overdue report goes out first.
template <class Rec>
void StopServingBlock(Rec& r, s16 vp_Elapsed) {
  // Outside actions 27 to 30 nothing happens at all, so waiting neighbour orders stay queued too.
  if (r.Action < 27 || r.Action > 30) return;
  r.Burst = 0;
  // Sleep[4] is the report's due time on the same scale as vp_Elapsed. After sending, it moves on
  // by one period: due at 104 with a period of 104, the next report falls at 208.
  if (vp_Elapsed >= r.Sleep[4]) {
    l1s9_25SendMpPackMeasInd();
    r.Sleep[4] = static_cast<s16>(r.Sleep[4] + r.Periode[4]);
  }
  // Takes in a neighbour order that was left waiting; it returns at once when queue_idx[1] is
  // clear.
  l1s8_6CheckNcellQueue();
  (void)l1s58_14CheckHighPrioNcellQueue();
}

// Assigns the interference slot to the given index, restarts its counts and sets the wake-up on
// the last frame of the current 26-frame multiframe. With t2 = 20 and 7 frames elapsed, Sleep[7]
// becomes 7 + 5 = 12.
void InterferenceSlotFor(u8 vp_Index) {
  t_interf_meas& im = s_l1s_Gprs.int_meas;
  im.int_mode = 0;
  im.nr_int_meas = 0;
  im.idle_index = vp_Index;
  s_l1s_Lo.pack_idle_52.Sleep[7] = static_cast<s16>(Elapsed52() + 25 - s_l1s_Gl.t2);
}

}  // namespace

void l1s8_17HandleNc12Req(const t_nc_meas_param& rp_Param) {
  t_l1s_Gprs& gp = s_l1s_Gprs;
  const u8 m = s_l1s_Gl.mode;
  // Read before nc_mode is overwritten: the branches below need to know whether measuring starts
  // from mode 0 or merely continues with new periods.
  const u8 v_Previous = gp.nc_mode;
  gp.nc_mode = rp_Param.nc_mode;
  gp.nc_reporting_period_i = rp_Param.nc_reporting_period_i;
  gp.nc_reporting_period_t = rp_Param.nc_reporting_period_t;
  // The range test relies on the numeric order of the mode constants. In other modes the
  // parameters are only stored.
  if (m < L1S_MODE_PACK_IDLE_51 || m > L1S_MODE_TRANSFER) return;
  // Any mode but 1 ends the idle reporting by parking both counters at 0xFFFF; in transfer the
  // running counter is left alone.
  if (gp.nc_mode != 1) {
    if (m == L1S_MODE_TRANSFER) return;
    if (Mode52(m)) gp.int_meas.int_mode = gp.int_meas.nr_int_meas = 0;
    gp.nc_reporting_period_cnt = gp.nc_reporting_cnt = 0xFFFF;
    return;
  }
  if (Mode51(m)) {
    l1s11_24StartNc12Idle51Meas(v_Previous == 0);
  } else if (Mode52(m)) {
    v_l1s_last_mode = m;
    l1s12_24StartNc12Idle52Meas(v_Previous == 0);
  } else if (m == L1S_MODE_TRANSFER) {
    // The period is a power of two: code 3 gives 8. The mask keeps the shift at 15 or less, so the
    // result fits in 16 bits.
    const u16 v_Period = static_cast<u16>(1u << (gp.nc_reporting_period_t & 15));
    // Starting from mode 0 clears the sums and loads the period plus one, 9 for a period of 8. If
    // reporting already ran, the sums stay and the counter is only lowered: 50 becomes 8, while 5
    // remains 5.
    if (v_Previous == 0) {
      for (u32 k = 0; k < 33; ++k) gp.NcPower[k] = gp.NbNcPower[k] = 0;
      gp.nc_rep_cnt = static_cast<u16>(v_Period + 1);
    } else if (v_Period < gp.nc_rep_cnt) {
      gp.nc_rep_cnt = v_Period;
    }
  }
}

// The operation type alone selects the structure the header is cast to, so it must match the
// message really queued. The single block and PRACH stop orders are passed on whole, and no
// confirmation is sent for them here.
void l1s8_16GprsModeQueueMessage(t_l1s_Header* pp_Msg) {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  const u8 m = g.mode;
  switch (pp_Msg->s_FsmHeader.v_OperationType) {
    case MP_pack_si_decode_req: {
      StopServingBlock(s_l1s_Lo.idle, Elapsed51());
      const auto* r = reinterpret_cast<const t_pack_si_decode_req*>(pp_Msg);
      if (Mode51(m)) {
        gp.si13_decoded = 0;
        l1s11_2IdleSetBcch(&r->si_to_decode);
      }
      Rebuild();
      l1s9_1SendCnfMsg(MP_pack_si_decode_cnf);
      break;
    }
    case MP_pack_psi_decode_req: {
      const auto* r = reinterpret_cast<const t_pack_psi_decode_req*>(pp_Msg);
      t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
      // Stored in every mode, whereas the schedule below changes only in L1S_MODE_PACK_IDLE_52.
      g.psi_to_decode.psi_to_decode = r->psi_to_decode.psi_to_decode;
      if (m == L1S_MODE_PACK_IDLE_52) {
        StopServingBlock(p, Elapsed52());
        // The value 3 switches PSI reading off: entry 0 gets no wake-up and no period.
        if (r->psi_to_decode.psi_to_decode != 3) {
          g.psi_to_decode.period_start = r->psi_to_decode.period_start;
          l1s16_24InitPsiData(&r->psi_to_decode);
          s16 d = l1s12_FirstPbcchSleep(&r->psi_to_decode);
          // L1S_NEVER is a marker compared for equality, so it must not be shifted by the elapsed
          // frames.
          if (d != L1S_NEVER) d = static_cast<s16>(d + Elapsed52());
          p.Sleep[0] = d;
        } else {
          p.Sleep[0] = L1S_NEVER;
          p.Periode[0] = static_cast<s16>(-1);
        }
        Rebuild();
      }
      l1s9_1SendCnfMsg(MP_pack_psi_decode_cnf);
      break;
    }
    case MP_pack_update_TA_Tx_req: {
      // The MAC's timing advance and power control update (a PACKET UPLINK ACK/NACK's, a
      // PACKET POWER CONTROL/TIMING ADVANCE's): in transfer, bit 1 the timing advance and its
      // PTCCH index and timeslots, bit 0 the power control parameters. Always confirmed: L1A
      // holds every later request until the confirmation comes.
      const auto* r = reinterpret_cast<const t_pack_update_TA_Tx_req*>(pp_Msg);
      if (m == L1S_MODE_TRANSFER) {
        if ((r->ta_tx_update & 2) != 0) {
          gp.packet_ta = r->packet_ta;
          // 255 carries no timing advance value. The rest of packet_ta is still stored and applied
          // by the call that follows.
          if (r->packet_ta.ta != 255) l1s16_21TaHandling(r->packet_ta.ta);
          l1s16_8UpdateTaParameters();
        }
        if ((r->ta_tx_update & 1) != 0) {
          gp.global_power_control_param = r->global_power_control_param;
          t_tran_plan& plan = s_l1s_Lo.tran.plan;
          // The plan's alpha is limited to 10, while the global parameters keep the value as
          // received.
          plan.alpha = r->global_power_control_param.alpha > 10 ? 10 : r->global_power_control_param.alpha;
          std::memcpy(plan.gamma_ts, r->gamma, sizeof plan.gamma_ts);
          plan.pmax = r->pmax;
          // Works on plan.pmax in place, so it has to follow the assignment; it needs the band of
          // the PDTCH.
          l1s6_26CheckGmskTxPowerRange(&plan.pmax, plan.pdtch_freq_band);
        }
      }
      l1s9_1SendCnfMsg(MP_pack_update_TA_Tx_cnf);
      break;
    }
    case MP_pack_nc12_meas_req:
      l1s8_17HandleNc12Req(reinterpret_cast<const t_pack_nc12_meas_req*>(pp_Msg)->nc_meas_param);
      Rebuild();
      l1s9_1SendCnfMsg(MP_pack_nc12_meas_cnf);
      break;
    case MP_pack_int_meas_req: {
      const auto* r = reinterpret_cast<const t_pack_int_meas_req*>(pp_Msg);
      (void)l1s16_3HandleIntMeasReq(r);
      if (Mode52(m)) {
        t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
        // An armed slot is stopped for index 3 unless the mode is 1. With no slot armed, one is
        // opened only if there are neighbour carriers to measure.
        if (p.Sleep[7] != L1S_NEVER && r->mode != 1) {
          l1s16_39CheckStopInterfIdle52(3);
        } else if (p.Sleep[7] == L1S_NEVER && gp.int_meas.nr_of_ncell_int != 0) {
          InterferenceSlotFor(3);
        }
        Rebuild();
      }
      l1s9_1SendCnfMsg(MP_pack_int_meas_cnf);
      break;
    }
    case MP_pack_ext_meas_req: {
      const auto* r = reinterpret_cast<const t_pack_ext_meas_req*>(pp_Msg);
      static_assert(L1_EXT_MEAS_MAX >= 32, "the request carries the 32 extended carriers");
      const u8 n = r->nb_meas <= 32 ? r->nb_meas : 32;
      gp.nb_ext_meas = n;
      for (u8 k = 0; k < 32; ++k) {
        // All 32 entries are rewritten, so nothing of an earlier, longer list survives. With
        // nb_meas 5, entries 5 to 31 become 0xFFFF.
        gp.ext_meas_list[k] = k < n ? r->arfcn[k] : 0xFFFF;
        gp.ext_agc[k] = -180;
        gp.ext_rxlev[k] = 0;
        gp.nr_ext_rxlev[k] = 0;
      }
      // The measuring index and the result index restart together; otherwise results would be
      // booked to the wrong carrier.
      gp.ext_index = gp.dsp_read_ext_index = 0;
      if (m == L1S_MODE_PACK_IDLE_51) {
        // The wake-up is the last frame of the 51-frame multiframe, two whole multiframes later.
        // With t3 = 20 and 5 frames elapsed: 5 + 102 + 30 = 137.
        s_l1s_Lo.idle.Sleep[6] = static_cast<s16>(Elapsed51() + 102 + 50 - g.t3);
        Rebuild();
      } else if (Mode52(m)) {
        t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
        gp.ext_int_arfcn = r->int_arfcn;
        // 0xFFFF means no carrier for the interference measurement, which ends index 2. Otherwise
        // its record restarts, and a slot already armed keeps its time.
        if (r->int_arfcn == 0xFFFF) {
          l1s16_39CheckStopInterfIdle52(2);
        } else {
          t_interf_info& i2 = gp.int_meas.intf[2];
          i2.first_meas_done = i2.first_meas_idle = i2.nr_c0_measurement = 0;
          i2.iteration_index = 1;
          if (p.Sleep[7] == L1S_NEVER) InterferenceSlotFor(2);
        }
        // Two 52-frame multiframes plus the rest of the current one: f52 = 40 gives 104 + 11 = 115
        // frames from now. Only L1S_MODE_PACK_IDLE_52 adds the elapsed frames; 155 is the same sum
        // without them.
        const s32 f52 = g.fn_mod42432 % 52;
        p.Sleep[6] =
            m == L1S_MODE_PACK_IDLE_52 ? static_cast<s16>(Elapsed52() + 104 + 51 - f52) : static_cast<s16>(155 - f52);
        Rebuild();
      } else if (m == L1S_MODE_PACK_CCCH || m == L1S_MODE_PACK_CCCH_2) {
        s_l1s_Lo.idle.Sleep[6] = static_cast<s16>(152 - g.t3);
      } else {
        // This break leaves the switch, so the order is not confirmed, although the carrier list
        // has already been replaced.
        l1s_Defense(DIN_BLOCKING_ERROR, 0x13081000);
        break;
      }
      l1s9_1SendCnfMsg(MP_pack_ext_meas_cnf);
      break;
    }
    case MP_pack_mode_dl_single_block_req:
      l1s11_DlSingleBlockReq(reinterpret_cast<const t_pack_mode_dl_single_block_req*>(pp_Msg));
      break;
    case MP_pack_mode_ul_single_block_req:
      l1s13_UlSingleBlockReq(reinterpret_cast<const t_pack_mode_ul_single_block_req*>(pp_Msg));
      break;
    case MP_pack_stop_prach_req:
      l1s13_8OnStopPrachReq();
      break;
    case MP_pack_update_PCCCH_req: {
      // A persistence level outside the 4-bit field takes the last level (reported by the setter).
      const u8 v_Level = reinterpret_cast<const t_pack_update_PCCCH_req*>(pp_Msg)->persistence_level;
      // 255 lies outside the 4-bit range and would be altered by the setter, so it is written
      // directly.
      if (v_Level == 255)
        s_l1s_Prach.persistence_level = 255;
      else
        l1s13_38SetPersistenceLevel(v_Level);
      l1s9_1SendCnfMsg(MP_pack_update_PCCCH_cnf);
      break;
    }
    default:
      // Access and transfer orders: their rows belong to those sequencers.
      break;
  }
}
