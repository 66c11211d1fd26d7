// Dual UART driver: its interrupt treatments take a routing slot while a UART
// is open and give back what was there before.
#pragma once

#include "din1exce.h"
#include "rtkgener.h"

struct t_dua_Slot {
  t_din_Handler* p_Slot;
  t_din_Handler v_Before;
  bool v_Taken;
};

inline void dua_Take(t_dua_Slot& s, t_din_Handler* pp_Slot, t_din_Handler pp_Handler) {
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  if (!s.v_Taken) {
    s.p_Slot = pp_Slot;
    s.v_Before = *pp_Slot;
    s.v_Taken = true;
  }
  *pp_Slot = pp_Handler;
  mc_rtk_restore_all_int(w);
}

inline void dua_GiveBack(t_dua_Slot& s) {
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  if (s.v_Taken) {
    *s.p_Slot = s.v_Before;
    s.v_Taken = false;
  }
  mc_rtk_restore_all_int(w);
}
