// Stand-in for the radio resource management until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23rrm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_rrm_Null)

// The generator is kept whole in the stand-in: `rand` relies on it for the
// radio layer's random numbers. State 16 bits, scaled to 0..vp_Max.
namespace {
std::uint16_t v_rrm_RandomState = 0x1D2B;
}
std::uint16_t rrm54_30GenerateRandomNumber(std::uint32_t vp_Max) {
  v_rrm_RandomState = static_cast<std::uint16_t>(rrm54_LcgStep(v_rrm_RandomState));
  return static_cast<std::uint16_t>((static_cast<std::uint64_t>(v_rrm_RandomState) * (vp_Max + 1)) >> 16);
}
