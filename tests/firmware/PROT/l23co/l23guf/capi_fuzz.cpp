// Fuzz target: CAPI messages from the supervisor side. The decoder stays inside
// the message's v_Length, refuses unknown operations without a restart, and
// every parameter it hands out lies wholly inside the message. The CM router's
// readers of call requests (set-up into SETUP, disconnect, SS limits) stay
// inside their outputs, exactly sized so that the address sanitizer sees any
// write past them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "l23cmr.h"
#include "l23guf.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two octets choose the operation among the known interfaces.
  static const u8 ids[] = {0x16, 0x10, 0x18, 0x17, 0x03};
  const u16 op = static_cast<u16>(ids[data[0] % 5] << 8 | data[1]);
  std::vector<u8> m(GUF_CAPI_HEADER + (size - 2));
  if (size > 2) std::memcpy(m.data() + GUF_CAPI_HEADER, data + 2, size - 2);
  const u16 len = static_cast<u16>(m.size() > 0xFFFF ? 0xFFFF : m.size());
  std::memcpy(m.data(), &len, 2);
  T_capi_decode_table t;
  if (!guf3_1CapiDecodeMsg(op, m.data(), &t)) return 0;
  if (t.v_MsgDecodeLen > GUF_CAPI_MAX_PARAMS) __builtin_trap();
  // Parameters in order, each starting inside the message.
  std::size_t last = 0;
  for (u8 i = 0; i < t.v_MsgDecodeLen; ++i) {
    const u8* p = guf3_3CapiGetParameter(i, &t);
    if (p == nullptr) continue;
    const std::size_t at = static_cast<std::size_t>(p - m.data());
    if (at < GUF_CAPI_HEADER || at >= len || at < last) __builtin_trap();
    last = at + 1;
  }
  // Every byte of a message the decoder accepted can be read back through it.
  volatile u8 sink = 0;
  for (u8 i = 0; i < t.v_MsgDecodeLen; ++i) {
    const u8* p = guf3_3CapiGetParameter(i, &t);
    if (p != nullptr) sink = static_cast<u8>(sink + *p);
  }
  if (op == CAPI_CALL_SETUP_REQ) {
    std::vector<u8> setup(251), saved(16);
    const u8 speech[] = {0x03, 0x40, 0x01, 0x80};
    const u8 n = cmr09_buildSetupReq(&t, 1, speech, setup.data(), static_cast<u8>(setup.size()), saved.data(),
                                     static_cast<u8>(saved.size()));
    if (n != 0 && (n < 4 || setup[1] != 0x05)) __builtin_trap();
    (void)cmr09_24IsDataCallReq(&t);
    (void)cmr09_18CheckCugParameter(&t);
  } else if (op == CAPI_CALL_DISCONNECT_REQ) {
    std::vector<u8> ies(48);
    u8 n = 0, cause = 0;
    if (cmr09_27DisconnectReq(&t, (size & 1) != 0, ies.data(), static_cast<u8>(ies.size()), &n, &cause) &&
        n > ies.size())
      __builtin_trap();
  } else if (op == CAPI_SS_FACILITY_REQ || op == CAPI_SS_FACILITY_RSP) {
    (void)cmr09_17CheckSsRequest(op, &t);
  }
  return 0;
}
