// Fuzz target: supplementary-services messages from the network (GSM 04.80)
// through the entity's reader and the facility analysis. Nothing is read
// outside the message (the input is copied into a block of its exact size),
// the facility found lies within the message, the layout for the supervisor
// stays within a_cm_formatbuf, and the classification is one the entity
// acts on.
#include <cstdint>
#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "l23ss.h"

namespace {
bool Known(u8 r) {
  switch (r) {
    case 16:
    case 152:
    case 154:
    case 155:
    case 156:
    case 157:
    case 158:
    case 159:
    case 162:
    case 165:
    case 183:
    case 184:
      return true;
    default:
      return false;
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 251) return 0;  // a layer-3 message is at most 251 octets
  std::vector<u8> msg(data, data + size);
  T_ss_RcvMsg m{};
  const u8 kind = ss03_05GetSsMsg(msg.data(), static_cast<u8>(size), &m);
  if (m.v_Kind != kind) __builtin_trap();
  if (m.p_Facility != nullptr &&
      (m.p_Facility < msg.data() || m.p_Facility + m.v_FacilityLen > msg.data() + msg.size() || m.v_FacilityLen == 0))
    __builtin_trap();
  if (m.v_Cause != 255 && m.v_Cause > 127) __builtin_trap();
  for (u8 own : {u8{1}, u8{255}}) {
    const u8 r = cmr08_03AnalyseFacility(m.p_Facility, m.v_FacilityLen, kind, own);
    if (!Known(r)) __builtin_trap();
    if (v_cm_facility_length > GUF_FORMATBUF_SIZE) __builtin_trap();
  }
  return 0;
}
