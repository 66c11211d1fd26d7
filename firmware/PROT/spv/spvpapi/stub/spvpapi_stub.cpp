// Stand-in for the supervisor data until the module is built: it has no
// process of its own. The customer service profile is the card's EF CSP when
// a test hands it over (spvpapi_steer.h); without one every service is allowed.
#include <cstring>

#include "spvpapi.h"
#include "spvpapi_steer.h"

namespace {
constexpr u16 kCspMax = 64;  // 32 service groups, more than EF CSP defines
u8 g_Csp[kCspMax];
u16 g_CspLength;
bool g_CspLoaded;
}  // namespace

bool pap1_0CspAvailable() { return g_CspLoaded; }

bool pap1_1GetCspTable(u8 vp_Group, u8 vp_Mask) {
  if (!g_CspLoaded) return true;
  for (u16 i = 0; i + 1 < g_CspLength && g_Csp[i] != 0xFF; i = static_cast<u16>(i + 2))
    if (g_Csp[i] == vp_Group) return (g_Csp[i + 1] & vp_Mask) != 0;
  return false;
}

void spvpapi_SetCspFile(const u8* pp_File, u16 vp_Length) {
  g_CspLength = pp_File == nullptr ? 0 : (vp_Length < kCspMax ? vp_Length : kCspMax);
  if (g_CspLength != 0) std::memcpy(g_Csp, pp_File, g_CspLength);
  g_CspLoaded = pp_File != nullptr;
}
