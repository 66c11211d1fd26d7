// Fuzz target: CP and RP PDUs from the network (GSM 04.11) through the
// short-message entity's reader and, for an RP-DATA it accepts, the
// supervisor's receive indication. Nothing is read outside the PDU (copied
// into a block of its exact size); a CP-DATA taken as consistent has its user
// data within the message and within a layer-3 message; an RP-DATA with an
// originator address and user data always makes an indication, and one
// without never does.
#include <cstdint>
#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "l23cmr.h"
#include "l23sms.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 300) return 0;
  std::vector<u8> pdu(data, data + size);
  if (!pdu.empty()) pdu[0] = static_cast<u8>((pdu[0] & 0xF0) | SMS_PD);
  T_sms_RcvPdu r{};
  if (!sm03_20ReadPdu(pdu.data(), static_cast<u16>(size), &r)) return 0;
  if (r.v_CpOk && (r.v_CpType != SMS_CP_DATA || r.v_CpUdLen == 0 || 3u + r.v_CpUdLen > size || 3u + r.v_CpUdLen > 251))
    __builtin_trap();
  if ((r.v_RpOk || r.v_RpHasUd) && !r.v_CpOk) __builtin_trap();
  if (r.v_RpHasUd && !r.v_RpOk) __builtin_trap();
  if (r.v_RpCause > 127) __builtin_trap();
  if (r.v_CpOk && r.v_RpMti == SMS_RP_DATA_N && r.v_RpOk) {
    std::vector<u8> rp(pdu.begin() + 3, pdu.begin() + 3 + r.v_CpUdLen);
    u8 capi[GUF_CAPI_HEADER + 2 + 2 + CMR_RP_ADDRESS_MAX + CMR_RP_USER_DATA_MAX];
    const u16 n = cmr09_28BldSmsReceiveInd(0, rp.data(), static_cast<u16>(rp.size()), 24, capi, sizeof capi);
    if ((n != 0) != r.v_RpHasUd) __builtin_trap();
    if (n > sizeof capi) __builtin_trap();
  }
  return 0;
}
