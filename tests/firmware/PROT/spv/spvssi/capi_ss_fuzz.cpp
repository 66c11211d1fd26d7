// Fuzz target: the network's return result as connection management passes it to the SS
// supervisor (CAPI_SS_FACILITY_CNF of any content, its nested items of any lengths) turned into
// the request's confirmation: within the message, at most five features, no restart.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "l23cmr.h"
#include "l23guf.h"
#include "spvssi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1000) return 0;
  std::vector<u8> msg(sizeof(t_MsgHeader) + size);
  const u16 len = static_cast<u16>(msg.size());
  std::memcpy(msg.data(), &len, sizeof len);
  if (size != 0) std::memcpy(msg.data() + sizeof(t_MsgHeader), data, size);
  T_capi_decode_table d;
  if (!guf3_1CapiDecodeMsg(CAPI_SS_FACILITY_CNF, msg.data(), &d)) return 0;
  t_sps_AppiInterrogationCnf cnf;
  sps4_140ResultToCnf(&d, &cnf);
  if (cnf.v_NumberOfSSFeatures < 1 || cnf.v_NumberOfSSFeatures > SPS_MAX_FEATURES) __builtin_trap();
  for (const auto& f : cnf.a_Feature_Ss)
    if (strnlen(f.s_LimitedPhoneNumber.a_PhoneNumber, sizeof f.s_LimitedPhoneNumber.a_PhoneNumber) >=
        sizeof f.s_LimitedPhoneNumber.a_PhoneNumber)
      __builtin_trap();
  return 0;
}
