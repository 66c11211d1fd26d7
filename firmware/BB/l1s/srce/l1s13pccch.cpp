// Packet access on the PCCCH: the access-burst power (shared with the packet
// access on the CCCH), the PRACH parameters, persistence and the state machine
// of the channel requests conditioned on the uplink state flags.
#include "basictypes.h"
#include "din3def.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1t.h"

// Sets up the access-burst power and the PRACH parameters, then decides frame by frame when a
// channel request goes out. The parameters have to be evaluated before the state machine is reset,
// because the reset reads the persistence level to choose between PRACH_SOON and PRACH_IDLE. From
// then on USF_state drives the attempts: the allocation read turns an awaited flag into matched or
// not matched, and a block found not matched gives back the distance counted in it. A burst goes
// out through par_RACH and marks its timeslots in res_busy.
t_dsp_CtrlSetPower par_RACH_power{};

void l1s13_37SetRachPower(u8 vp_Pmax, u8 vp_FreqBand) {
  u8 v_Power = vp_Pmax;
  // The check gets a pointer to a local copy, so a corrected value ends up in par_RACH_power, from
  // where the control acknowledgements later take their power too.
  l1s6_26CheckGmskTxPowerRange(&v_Power, vp_FreqBand);
  par_RACH_power = t_dsp_CtrlSetPower{};
  par_RACH_power.PwrInd[0] = v_Power;
  par_RACH_power.TS_nb = 8;
  par_RACH_power.FreqBand = vp_FreqBand;
  dsp7_2CtrlSetTxPower(&par_RACH_power);
}

// ---- PRACH (GSM 04.60 7.1.2.1.1 and 12.14) -----------------------------------------------------------
const u8 tab_s_52[10] = {12, 15, 20, 30, 41, 55, 76, 109, 163, 217};
const u8 tab_tx_integer_52[16] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 20, 25, 32, 50};
// Index 15 gives 16, not 15: against a draw of 0 to 15 that level never passes the test in
// l1s13_23TryPrach.
const u8 tab_persistence_level[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16};
t_l1s_Prach s_l1s_Prach{};
u16 res_busy = 0;

namespace {
constexpr u32 L1S_CODE_PRACH_PARAM = 0x130D2300;
constexpr u8 L1S_NO_PERSISTENCE = 255;
constexpr s16 L1S_PRACH_QB = 1875;

// Index `v` into a table of `n` entries; beyond it the last entry, with the report of a reserved value.
u8 l1s13_Entry(const u8* pp_Table, u8 vp_N, u8 v) {
  if (v < vp_N) return pp_Table[v];
  l1s_Defense(DIN_NON_BLOCKING_ERROR, L1S_CODE_PRACH_PARAM);
  return pp_Table[vp_N - 1];
}
}  // namespace

void l1s13_35EvalPrachParam(const t_prach_param* pp_Param) {
  if (pp_Param == nullptr) return;
  t_l1s_Prach& p = s_l1s_Prach;
  p.max_retrans = l1s13_Entry(tab_max_retrans, 4, pp_Param->max_retrans);
  p.v_l1s_s = l1s13_Entry(tab_s_52, 10, pp_Param->s);
  p.tx_integer = l1s13_Entry(tab_tx_integer_52, 16, pp_Param->tx_integer);
  // 255 must bypass the table, where it would be reported as reserved and come out as 16; kept as
  // it is, it leaves the state machine idle.
  if (pp_Param->persistence_level == L1S_NO_PERSISTENCE)
    p.persistence_level = L1S_NO_PERSISTENCE;
  else
    l1s13_38SetPersistenceLevel(pp_Param->persistence_level);
  p.prach_random_size = pp_Param->prach_random_size;
  if (p.prach_random_size >= 32) {
    l1s_Defense(DIN_NON_BLOCKING_ERROR, L1S_CODE_PRACH_PARAM);
    p.prach_random_size = 31;
  }
}

void l1s13_38SetPersistenceLevel(u8 vp_Level) {
  s_l1s_Prach.persistence_level = l1s13_Entry(tab_persistence_level, 16, vp_Level);
}

void l1s13_6InitPrachTxStateMachine() {
  t_l1s_Prach& p = s_l1s_Prach;
  p.PRACH_state = p.persistence_level != L1S_NO_PERSISTENCE ? PRACH_SOON : PRACH_IDLE;
  p.retry_distance = p.remaining_distance = 2;
  p.USF_state = USF_NOT_AWAITED;
  p.USF_result_delay = 255;
  p.n_attempts = 0;
}

bool l1s13_23TryPrach() { return s_l1s_Prach.persistence_level <= l1s2_8GenRandom(16); }

s16 l1s13_34NextPrachAttempt() {
  return static_cast<s16>(s_l1s_Prach.v_l1s_s + l1s2_9GenRandomExtra(s_l1s_Prach.tx_integer));
}

void l1s13_40MarkBusyQb(u16 vp_Qb) {
  // A timeslot is 625 quarter bits and a frame takes eight bits of res_busy. A start of 1875 gives
  // 1875 / 625 - 1 = 2, so bits 2 to 5 are marked; 5000 marks bits 7 to 10, reaching into the next
  // frame.
  if (vp_Qb <= 625)
    res_busy = static_cast<u16>(res_busy | 3u);
  else
    res_busy = static_cast<u16>(res_busy | (15u << (vp_Qb / 625 - 1)));
}

void l1s13_33ReqCondPrach() {
  t_l1s_Prach& p = s_l1s_Prach;
  const t_ma_list* ma = s_l1s_Gprs.ma_list[34];
  if (ma != nullptr) {
    par_RACH.Freq = l1s66_19CalcArfcn(ma, s_l1s_Gprs.pccch_maio, s_l1s_Gprs.pccch_hsn);
    par_RACH.FreqBand = l1s8_BandOfArfcn(par_RACH.Freq);
  }
  const u8 v_Size = p.prach_random_size > 8 ? 8 : p.prach_random_size;
  const u16 r = l1s2_8GenRandom(static_cast<u16>(1u << v_Size));
  // For type 1 the random bits are split around the six taken from prach_data: two go to bits 0
  // and 1, three to bits 8 to 10. With r = 22 and prach_data = 0x7C the result is 0x500 + 0x7C + 2
  // = 0x57E.
  if (par_RACH.AccessType == 1)
    par_RACH.RachData = static_cast<u16>(((r >> 2) & 7u) << 8 | (p.prach_data & 0xFCu) | (r & 3u));
  else
    par_RACH.RachData = static_cast<u16>(p.prach_data + r);
  par_RACH.Start = L1S_PRACH_QB;
  dsp3_0CtrlTxRach(&par_RACH);
  l1s13_40MarkBusyQb(L1S_PRACH_QB);
}

void l1s13_2OnReadUpdateAllocation() {
  t_dsp_ReadAllocation a{};
  dsp13_2ReadTSAllocation(&a);
  // The uplink state flag of the block designates a PRACH block when the DSP reports its transmission.
  bool prach = false;
  for (u8 ts = 0; ts < 8; ++ts)
    if (a.RetTxBitField[ts] != 0) prach = true;
  // A result that comes while no flag is awaited is dropped, so it cannot move the state machine.
  if (s_l1s_Prach.USF_state == USF_AWAITED) s_l1s_Prach.USF_state = prach ? USF_MATCHED : USF_NOT_MATCHED;
}

void l1s13_8OnStopPrachReq() {
  l1s9_1SendCnfMsg(MP_pack_stop_prach_cnf);
  s_l1s_Prach.PRACH_state = PRACH_IDLE;
}

void l1s13_5PrachTxStateMachine() {
  t_l1s_Prach& p = s_l1s_Prach;
  // A failed persistence test still sets the delay, so it counts as an attempt and is reported
  // with 0xFFFF in place of the burst data.
  const auto burst = [&](u8 vp_Delay) {
    p.pers_lvl_criteria = l1s13_23TryPrach() ? 1 : 0;
    if (p.pers_lvl_criteria) l1s13_33ReqCondPrach();
    p.USF_result_delay = vp_Delay;
  };
  switch (p.PRACH_state) {
    case PRACH_ALIGN:
      if (p.USF_state == USF_AWAITED || p.USF_state == USF_MATCHED) {
        --p.remaining_distance;
        if (s_l1s_Out.BurstNumber == 3) {
          p.PRACH_state = PRACH_LATE;
          p.retry_distance = p.remaining_distance;
          p.USF_state = USF_NOT_AWAITED;
        }
      } else if (p.USF_state == USF_NOT_MATCHED) {
        p.remaining_distance = p.retry_distance;
        p.USF_state = USF_NOT_AWAITED;
      }
      return;
    case PRACH_LATE:
      if (p.USF_state != USF_MATCHED) return;
      // A matched block counts for its four frames at once: 10 left becomes 6 and stays late, then
      // 2, which PRACH_SOON counts frame by frame in the next block.
      p.remaining_distance = static_cast<s16>(p.remaining_distance - 4);
      if (p.remaining_distance < 4) {
        p.PRACH_state = p.remaining_distance <= 0 ? PRACH_NOW : PRACH_SOON;
        p.retry_distance = p.remaining_distance;
      }
      p.USF_state = USF_NOT_AWAITED;
      return;
    case PRACH_SOON:
      if (p.USF_state == USF_NOT_AWAITED) return;
      if (--p.remaining_distance <= 0) p.PRACH_state = PRACH_NOW;
      return;
    case PRACH_NOW:
      if (p.USF_state == USF_AWAITED) {
        if (p.USF_result_delay == 255)
          burst(1);
        else
          ++p.USF_result_delay;
      } else if (p.USF_state == USF_NOT_MATCHED) {
        p.USF_result_delay = 255;  // the burst was not on a PRACH block: no attempt
        if (p.retry_distance > 0) {
          p.remaining_distance = p.retry_distance;
          p.PRACH_state = PRACH_SOON;
        }
        p.USF_state = USF_NOT_AWAITED;
      } else if (p.USF_state == USF_MATCHED) {
        if (p.USF_result_delay == 255) burst(0);
        l1s9_29SendMpPackAloha52Ind(p.pers_lvl_criteria ? par_RACH.RachData : 0xFFFF, p.USF_result_delay,
                                    par_RACH.AccessType);
        ++p.n_attempts;
        if (p.n_attempts >= p.max_retrans) {
          p.PRACH_state = PRACH_IDLE;
        } else {
          // The frames passed since the burst are taken off the new distance. USF_state stays
          // matched, so PRACH_ALIGN also counts what is left of this block.
          p.retry_distance = p.remaining_distance = static_cast<s16>(l1s13_34NextPrachAttempt() - p.USF_result_delay);
          p.PRACH_state = PRACH_ALIGN;
        }
        p.USF_result_delay = 255;
      }
      return;
    default:
      return;
  }
}
