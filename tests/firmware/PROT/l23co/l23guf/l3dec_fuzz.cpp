// Fuzz target: downlink CC, MM and SS messages from the network. The decoder
// never reads or writes outside the message, never restarts the handset, and
// leaves a result 0 to 3 with a length no longer than before and positions
// inside the message. A usable SETUP then becomes the CM router's set-up
// indication, read only inside the message and written only inside its
// exactly sized output.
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
  const std::size_t n = size > sizeof(T_l3_message::msg) ? sizeof(T_l3_message::msg) : size;
  std::vector<u8> msg(data, data + n);  // exactly the message: any overrun is seen
  if (n >= 1) msg[0] = static_cast<u8>((msg[0] & 0xF0) | (data[0] % 3 == 0 ? 3 : data[0] % 3 == 1 ? 5 : 11));
  u8 length = static_cast<u8>(n);
  guf2_30DecodeL3Msg(msg.empty() ? nullptr : msg.data(), &length);
  if (v_guf_CheckMsgResult > 3 || length > n) __builtin_trap();
  if (v_guf_CheckMsgResult <= 1) {
    for (u8 s = 0; s < GUF_NB_IE_SLOTS; ++s) {
      if (guf2_6IEPosition(s) && sdl_base_offset >= length) __builtin_trap();
      if (guf2_9RepeatIEPosition(s) && sdl_base_offset >= length) __builtin_trap();
    }
    if (length >= 2 && (msg[0] & 0x0F) == 3 && (msg[1] & 0x3F) == 0x05) {
      std::vector<u8> capi(300);
      bool no_signal = false;
      const u16 built = cmr09_25BldSetupInd(msg.data(), length, 8, data[0] % 3, (data[0] & 4) != 0, 22, capi.data(),
                                            static_cast<u16>(capi.size()), &no_signal);
      if (built > capi.size()) __builtin_trap();
    }
  }
  return 0;
}
