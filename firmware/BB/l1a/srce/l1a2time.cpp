// GSM time arithmetic of layer 1. Frame numbers travel modulo 42432 (a common
// multiple of the 26-, 51- and 52-frame structures) with a separate wrap count
// 0 to 63: 64 x 42432 frames make the GSM hyperframe (GSM 05.02).
#include "basictypes.h"
#include "l1a.h"
#include "l1a_int.h"
#include "l1a_mp.h"

namespace {
constexpr u16 DIV_COUNT = L1_FN_DIV_MAX + 1;
}

void l1a2_24AddToGsmTime(t_gsm_time* pp_GsmTime, u16 vp_Frames) {
  u32 v_Sum = static_cast<u32>(pp_GsmTime->fn_mod42432) + vp_Frames;
  u32 v_Div = pp_GsmTime->fn_div42432 + v_Sum / L1_FN_MOD;
  pp_GsmTime->fn_mod42432 = static_cast<u16>(v_Sum % L1_FN_MOD);
  pp_GsmTime->fn_div42432 = static_cast<u16>(v_Div % DIV_COUNT);
}

void l1a2_23SubFromGsmTime(t_gsm_time* pp_GsmTime, u16 vp_Frames) {
  s32 v_Mod = static_cast<s32>(pp_GsmTime->fn_mod42432) - (vp_Frames % L1_FN_MOD);
  u32 v_Back = vp_Frames / L1_FN_MOD;
  if (v_Mod < 0) {
    v_Mod += L1_FN_MOD;
    ++v_Back;
  }
  pp_GsmTime->fn_mod42432 = static_cast<u16>(v_Mod);
  pp_GsmTime->fn_div42432 =
      static_cast<u16>((pp_GsmTime->fn_div42432 % DIV_COUNT + DIV_COUNT - v_Back % DIV_COUNT) % DIV_COUNT);
}

void l1a2_22SetGsmTime(t_gsm_time* pp_GsmTime) {
  pp_GsmTime->fn_mod42432 = v_l1a_RefTime;
  pp_GsmTime->fn_div42432 = l1a_MainCellFnDiv42432();
  l1a2_24AddToGsmTime(pp_GsmTime, L1_MIN_DELAY);
}

u16 l1a2_25T1MinusT2Mod42432(u16 vp_T1, u16 vp_T2) {
  if (vp_T1 >= L1_FN_MOD) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_MINUS_T1);
    return 0;
  }
  if (vp_T2 >= L1_FN_MOD) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_MINUS_T2);
    return 0;
  }
  return static_cast<u16>((vp_T1 + L1_FN_MOD - vp_T2) % L1_FN_MOD);
}

u16 l1a2_26T1PlusT2Mod42432(u16 vp_T1, u16 vp_T2) {
  if (vp_T1 >= L1_FN_MOD) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_PLUS_T1);
    return 0;
  }
  if (vp_T2 >= L1_FN_MOD) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_PLUS_T2);
    return 0;
  }
  return static_cast<u16>((static_cast<u32>(vp_T1) + vp_T2) % L1_FN_MOD);
}

// t1 before t2 by 1 to 20,000 frames. A distance beyond 20,000 in either
// direction cannot be told from its complement and is reported (non-blocking).
u8 l1a2_27T1LowerT2Mod42432(u16 vp_T1, u16 vp_T2) {
  if (vp_T1 >= L1_FN_MOD) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_LOWER_T1);
    return 0;
  }
  if (vp_T2 >= L1_FN_MOD) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_LOWER_T2);
    return 0;
  }
  if (vp_T1 >= vp_T2) {
    u16 v_D = static_cast<u16>(vp_T1 - vp_T2);
    if (v_D >= L1_FN_HALF_CIRCLE) {
      // t1 lies before t2 across the wrap.
      if (vp_T2 + L1_FN_MOD - vp_T1 <= L1_FN_LOWER_MAX) return 1;
      l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_LOWER_AMBIGUOUS_5);
      return 0;
    }
    if (v_D > L1_FN_LOWER_MAX) l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_LOWER_AMBIGUOUS_4);
    return 0;
  }
  u16 v_D = static_cast<u16>(vp_T2 - vp_T1);
  if (v_D < L1_FN_HALF_CIRCLE) {
    if (v_D <= L1_FN_LOWER_MAX) return 1;
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_LOWER_AMBIGUOUS_2);
    return 0;
  }
  if (vp_T1 + L1_FN_MOD - vp_T2 > L1_FN_LOWER_MAX) l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_LOWER_AMBIGUOUS_3);
  return 0;
}

u16 l1a2_15CalcDelay(u16 vp_StartTime, u16 vp_Reference, u16* pp_CtxStartTime) {
  if (vp_StartTime == L1_NONE_U16) return L1_MIN_DELAY;
  u16 v_D =
      static_cast<u16>((static_cast<u32>(vp_StartTime % L1_FN_MOD) + L1_FN_MOD - vp_Reference % L1_FN_MOD) % L1_FN_MOD);
  if (v_D >= L1_START_TIME_BEHIND) {
    // The starting time lies behind: act at once and forget it.
    if (pp_CtxStartTime != nullptr) *pp_CtxStartTime = L1_NONE_U16;
    return L1_MIN_DELAY;
  }
  return v_D < L1_MIN_DELAY ? L1_MIN_DELAY : v_D;
}
