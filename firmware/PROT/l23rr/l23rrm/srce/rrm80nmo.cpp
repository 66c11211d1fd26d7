// The network mode of operation shown to the user interface (GSM 03.60 6.3.3.1): RR reports a
// new mode once it is known (mode 1 and 3) and "being acquired" (254) while a new cell's GPRS
// broadcast is still read (mode 2, or mode 1 with the mode unknown).
#include "rrhdl.h"
#include "rrm81gres.h"

namespace {
constexpr u8 kNmoUnknown = 255, kNmoAcquiring = 254;
}  // namespace

void rrm80_20NMOChangeIndNeeded(u8 vp_Mode) {
  const bool known = v_rrm_NMO != kNmoUnknown;
  if (vp_Mode == 3 || (vp_Mode == 1 && known)) {
    if (v_rrm_OldNMO != v_rrm_NMO) {
      v_rrm_OldNMO = v_rrm_NMO;
      rrm55_06SendNMOChangeIndToMMI();
    }
    return;
  }
  if (vp_Mode == 2 || vp_Mode == 1) {
    if (v_rrm_OldNMO != kNmoAcquiring) {
      v_rrm_OldNMO = v_rrm_NMO;
      v_rrm_NMO = kNmoAcquiring;
      rrm55_06SendNMOChangeIndToMMI();
    }
  }
}
