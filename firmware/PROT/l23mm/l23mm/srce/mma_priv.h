// MM's library helpers shared between its source files.
#pragma once

#include <span>

#include "basictypes.h"

#include "l23guf.h"
#include "l23lint.h"
#include "l23mm.h"
#include "rtkgener.h"

// Connection-table value of a transaction without an MM connection.
inline constexpr u8 MMA_CT_NONE = MMA_CT_FREE;
// What mma2_04DelInformation deletes.
inline constexpr u8 MMA_DEL_TMSI = 1, MMA_DEL_LAI = 2, MMA_DEL_KC = 3, MMA_DEL_CKSN = 4;

// The timer running flags and the condition flags cleared at initialisation.
std::span<u8* const> mma_TimerFlags();
std::span<u8* const> mma_CondFlags();

// Timer identity of an MM timer, ticks of a 6-minute period value, and a start
// with an explicit duration (restarts with a remaining time).
t_TimerID mma2_08TimerId(u16 vp_Timer);
u32 mma2_09PeriodTicks(u8 vp_Period);
void mma2_10StartTimerTicks(u16 vp_Timer, u32 vp_Ticks, u32 vp_Precision);

// The PLMN of a LAI (its first three octets).
inline const T_plmn_selected* mma_LaiPlmn(const u8* pp_Lai) { return reinterpret_cast<const T_plmn_selected*>(pp_Lai); }
inline T_plmn_selected* mma_LaiPlmn(u8* pp_Lai) { return reinterpret_cast<T_plmn_selected*>(pp_Lai); }
inline bool mma_SamePlmnOctets(const T_plmn_selected& a, const T_plmn_selected& b) {
  return a.mcc[0] == b.mcc[0] && a.mcc[1] == b.mcc[1] && a.mnc == b.mnc;
}
// Derives the home PLMN again from the IMSI (or the acting HPLMN).
void mma3_54DeriveHomePlmn();

// The SIM is in administrative operation mode 2 (as the registration request recorded it).
inline bool mma_SimMode2() { return lint04_02IsSimMode(LINT_SIM_OPERATION_2); }
