// The world clock and the alarm setting screen of the screen scripts:
// MCC_DISP_WORLDTIME draws the world clock and waits in MCC_NAVIG_WORLDTIME,
// where the arrows step through the 30 cities (wrapping) and the ending keys
// go on; MCC_DISP_ALARM draws the alarm setting screen and waits in
// MCC_NAVIG_ALARM for an ending key.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

u16 MCFN_MCC_DISP_WORLDTIME(t_me* pp_Me);
u16 MCFN_MCC_NAVIG_WORLDTIME(t_me* pp_Me);
u16 MCFN_MCC_DISP_ALARM(t_me* pp_Me);
u16 MCFN_MCC_NAVIG_ALARM(t_me* pp_Me);
