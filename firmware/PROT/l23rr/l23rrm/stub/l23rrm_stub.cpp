// Stand-in for the radio resource management until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "l23rrm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_rrm_Null)

// The generator is kept whole in the stand-in: `rand` relies on it for the
// radio layer's random numbers. State 16 bits, scaled to 0..vp_Max.
namespace {
u16 v_rrm_RandomState = 0x1D2B;
}
u16 rrm54_30GenerateRandomNumber(u32 vp_Max) {
  v_rrm_RandomState = static_cast<u16>(rrm54_LcgStep(v_rrm_RandomState));
  return static_cast<u16>((static_cast<u64>(v_rrm_RandomState) * (vp_Max + 1)) >> 16);
}

// Stand-in band values: E-GSM in use, band indicator DCS 1800.
u8 v_rrm_BandInUse = 2;
u8 v_rrm_BandIndicator = 0;
