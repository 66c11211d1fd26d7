// RR's pseudo-random numbers and the requested-PLMN test.
#include "dinhw.h"
#include "hw.h"
#include "rrm.h"

T_plmn_selected s_rrm_SelectedPlmn = {};

u16 rrm54_30GenerateRandomNumber(u32 vp_Max) {
  // 16-bit linear congruential generator: x' = (25173 x + 13849) mod 65536;
  // the result (vp_Max + 1) x' div 65536 lies in 0..vp_Max.
  v_rrm_RandomSeed = static_cast<u16>(rrm54_LcgStep(v_rrm_RandomSeed));
  return static_cast<u16>((static_cast<u64>(v_rrm_RandomSeed) * (static_cast<u64>(vp_Max) + 1)) >> 16);
}

void rrm54_33SeedRandomNumber(u16 vp_Arfcn, u8 vp_RxLev) {
  // Camped carrier times its level plus the board's free-running timer; a state
  // of 0 would start the sequence from the increment alone, so it is replaced.
  const u16 counter = hw_read16(DIN_TIMER0 + DIN_TIMER_CNT);
  const u16 seed = static_cast<u16>((vp_Arfcn & 0x7FFF) * vp_RxLev + counter);
  v_rrm_RandomSeed = seed == 0 ? RRM_RANDOM_SEED_NOT_ZERO : seed;
}

bool rrm54_19NoPlmnReq() {
  return s_rrm_SelectedPlmn.mcc[0] == 0 && s_rrm_SelectedPlmn.mcc[1] == 0 && s_rrm_SelectedPlmn.mnc == 0;
}
