// Fuzz target: XID parameter lists from the air into the analysis (3GPP TS 44.064 8.9). Each
// input is one steering octet (bit 0 command, bit 1 XID frame, bit 2 ABM, bit 3 SAPI 1 or 7,
// bit 4 parameters at the handset's maxima instead of SAPI 3's defaults) and the list. Whatever
// the analysis finds must lie inside the list, its answer inside its block, and what the handset
// takes within the limits it accepts; AddressSanitizer sees any read past the list.
#include <cstdint>
#include <cstring>
#include <vector>

#include "llc_xid.h"

namespace {
void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}
constexpr u32 kSapi3[LL_NB_L2_PARAM] = {0, 0, 3u << 27, 50, 3, 500, 1503, 1520, 1520, 16, 16};
constexpr u32 kAtMax[LL_NB_L2_PARAM] = {0, 0, 3u << 27, 50, 3, 760, 760, 190, 190, 4, 4};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1 + 1600) return 0;
  const u8 s = data[0];
  // The list in a buffer of its own size, so that a read past it is seen.
  std::vector<std::uint8_t> list(data + 1, data + size);
  const u32* cur = (s & 0x10) != 0 ? kAtMax : kSapi3;
  const t_ll_XidContext c{(s & 1) != 0, (s & 2) != 0, (s & 4) != 0, (s & 8) != 0, cur, kSapi3, 7};
  t_ll_XidResult x;
  const u16 n = static_cast<u16>(list.size());
  const bool valid = ll02_02AnalyseXID(list.empty() ? nullptr : list.data(), n, c, &x);
  if (!valid) return 0;
  Require(x.v_AnswerLgth <= LL_XID_ANSWER_MAX || x.v_AnswerLgth == 0xFF);
  if (x.v_L3Lgth != LL_XID_NONE) Require(x.v_L3Offset + x.v_L3Lgth <= n);
  // SAPIs 1 and 7 apply only T200 and N200; the link entities never take more than the handset's maxima.
  if (!c.v_Management)
    for (u8 t = LL_XID_N201_U; t < LL_NB_L2_PARAM; ++t) Require(x.a_Work[t] <= ll_XidHandsetMax(t));
  Require(x.a_Work[LL_XID_T200] >= 1 && x.a_Work[LL_XID_T200] <= 4095);
  Require(x.a_Work[LL_XID_N200] >= 1 && x.a_Work[LL_XID_N200] <= 15);
  if (x.v_AnswerLgth != 0 && x.v_AnswerLgth != 0xFF) {
    // The answer is itself a well-formed list the analysis takes back as a response.
    t_ll_XidResult back;
    const t_ll_XidContext r{false, (s & 2) != 0, (s & 4) != 0, (s & 8) != 0, cur, kSapi3, 7};
    Require(ll02_02AnalyseXID(x.a_Answer, x.v_AnswerLgth, r, &back));
  }
  return 0;
}
