// Handlers of packet idle on the 51-multiframe (I51) and of MM's RR_ACT_REQ in the GPRS idle
// states and the packet system information acquisition.
#pragma once

#include "rrhdl.h"

t_RtkState rr31_01I51_MPH_CCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr31_07I51_RR_ACT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr32_09I52_RR_ACT_REQ(t_RtkObject* pp_Obj);
// RR_ACT_REQ in transfer: a change to circuit mode only goes through the MAC's abort (cause 14).
t_RtkState rr30_10Ptr_RR_ACT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr29_05Psa_RR_ACT_REQ(t_RtkObject* pp_Obj);
