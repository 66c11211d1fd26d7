// Fuzz target: facility components from the network. The scanner terminates,
// reads nothing beyond the component, writes nothing past the 248-octet CAPI
// buffer and never restarts the handset; what it lays out for a
// supplementary-services message decodes as the indication (invoke) or the
// confirmation, every parameter inside what was written.
#include <cstdint>
#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "l23guf.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const u8 start = data[0] % GUF_FORMATBUF_SIZE;  // octets already written by the router
  const u8 msg_type = data[1] % 3;                // the message that carried the component
  const std::size_t n = size - 2 > 255 ? 255 : size - 2;
  std::vector<u8> comp(data + 2, data + 2 + n);
  std::memset(a_cm_formatbuf, 0xCC, sizeof a_cm_formatbuf);
  v_cm_facility_length = start;
  u8 overall = static_cast<u8>(n);
  const u8 r = guf1_6Asn1ScanFacilityComponent(comp.empty() ? nullptr : comp.data(), &overall, msg_type, 1);
  if (v_cm_facility_length < start) __builtin_trap();
  if (r == GUF_FAC_GRAMMAR_ERROR) {
    if (v_cm_facility_length != start) __builtin_trap();
    for (u16 i = start; i < GUF_FORMATBUF_SIZE; ++i)
      if (a_cm_formatbuf[i] != 0xCC) __builtin_trap();
  }
  if (overall > n) __builtin_trap();
  if (p_cm_facility_params_ptr != nullptr && (p_cm_facility_params_ptr < comp.data() ||
                                              p_cm_facility_params_ptr + v_cm_facility_params_length > comp.data() + n))
    __builtin_trap();
  if (r == GUF_FAC_GRAMMAR_ERROR || msg_type == 2) return 0;

  // The written list behind a CAPI header decodes with every parameter present
  // and the last one ending where the list ends.
  const u16 written = static_cast<u16>(v_cm_facility_length - start);
  std::vector<u8> m(GUF_CAPI_HEADER + written, 0);
  std::memcpy(m.data() + GUF_CAPI_HEADER, a_cm_formatbuf + start, written);
  const u16 len = static_cast<u16>(m.size());
  std::memcpy(m.data(), &len, sizeof len);
  const u16 op = v_uaf_component_type == 0xA1 ? 0x1703 : 0x1701;
  T_capi_decode_table t;
  if (!guf3_1CapiDecodeMsg(op, m.data(), &t)) __builtin_trap();
  const u8 count = op == 0x1703 ? 2 + 1 + GUF_FAC_IND_PARAMS : 2 + 1 + GUF_FAC_CNF_PARAMS;
  if (t.v_MsgDecodeLen != count) __builtin_trap();
  if (guf3_3CapiGetParameter(0, &t) == nullptr || *guf3_3CapiGetParameter(0, &t) != 1) __builtin_trap();
  const u8* end = m.data() + GUF_CAPI_HEADER + written;
  const u8* last = guf3_3CapiGetParameter(count - 1, &t);
  if (last != nullptr ? last + guf3_4CapiGetParameterLen(count - 1, &t) != end : m.back() != 0) __builtin_trap();
  return 0;
}
