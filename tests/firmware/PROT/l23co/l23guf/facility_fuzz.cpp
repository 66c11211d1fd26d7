// Fuzz target: facility components from the network. The scanner terminates,
// reads nothing beyond the component, writes nothing past the 248-octet CAPI
// buffer and never restarts the handset.
#include <cstdint>
#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "l23guf.h"

namespace {
[[noreturn]] void Stop(u32) { __builtin_trap(); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitKernelPoolsForTest();
  p_din3_BlockingStop = Stop;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const u8 start = data[0] % GUF_FORMATBUF_SIZE;  // octets already written by the router
  const std::size_t n = size - 1 > 255 ? 255 : size - 1;
  std::vector<u8> comp(data + 1, data + 1 + n);
  v_cm_facility_length = start;
  u8 overall = static_cast<u8>(n);
  const u8 r = guf1_6Asn1ScanFacilityComponent(comp.empty() ? nullptr : comp.data(), &overall, 0, 1);
  if (v_cm_facility_length < start) __builtin_trap();
  if (r == GUF_FAC_GRAMMAR_ERROR && v_cm_facility_length != start) __builtin_trap();
  if (overall > n) __builtin_trap();
  if (p_cm_facility_params_ptr != nullptr && (p_cm_facility_params_ptr < comp.data() ||
                                              p_cm_facility_params_ptr + v_cm_facility_params_length > comp.data() + n))
    __builtin_trap();
  return 0;
}
