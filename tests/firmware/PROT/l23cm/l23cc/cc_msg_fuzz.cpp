// Fuzz target: call-control messages from the network through the message
// check (the layer-3 decoder with call control's content checks). The check
// never reads or writes outside the message, never lengthens it, never
// restarts the handset, and its answer is one GSM 04.08 8.5 allows: the
// message usable, STATUS 96 or RELEASE COMPLETE 96, each built within its
// buffer with a diagnostic of at most 28 octets.
#include <cstdint>
#include <cstring>

#include "din3def.h"
#include "error_probe.h"
#include "l23cc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  T_l3_message m{};
  // The router hands call control only messages with their two header octets
  // (protocol discriminator with TI, message type); shorter ones never reach it.
  if (size < 2) return 0;
  const std::size_t n = size > sizeof m.msg ? sizeof m.msg : size;
  if (n > 0) std::memcpy(m.msg, data, n);
  if (n > 0) m.msg[0] = static_cast<u8>((m.msg[0] & 0xF0) | 3);  // call control
  u8 len = static_cast<u8>(n);
  v_cm_act_diag_counter = 0;
  const u8 action = cc24_52CheckMsg(m.msg, &len);
  if (len > n) __builtin_trap();
  if (action != CC_CHECK_USABLE && action != CC_CHECK_STATUS && action != CC_CHECK_REL_COMP &&
      action != CC_CHECK_CAUSE_96)
    __builtin_trap();
  if (v_cm_act_diag_counter > CC_DIAG_MAX) __builtin_trap();
  if (action == CC_CHECK_STATUS || action == CC_CHECK_REL_COMP) {
    if (v_cm_cause_oct4_cause_value != 96) __builtin_trap();
    T_cc_MsgFacts f{};
    f.v_Ti = n > 0 ? static_cast<u8>((m.msg[0] >> 4) ^ 8) : 0;
    u8 out[64];
    const u8 k = cmr10_BuildCcMsg(action, &f, out, sizeof out);
    if (k < 6 || out[1] != action) __builtin_trap();
    // The cause IE: LV in STATUS, TLV in RELEASE COMPLETE; value 96 with its extension bit.
    const u8 at = action == CC_CHECK_STATUS ? 3 : 4;
    if (out[at] != 0xE0 || out[at + 1] != (0x80 | 96)) __builtin_trap();
  }
  return 0;
}
