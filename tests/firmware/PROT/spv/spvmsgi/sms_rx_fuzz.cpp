// Fuzz target: an RP message from the network (centre's field, then a TPDU) through the SMS
// supervisor's classification of a received message: the decoding, the user data it finds, the
// ports, the over-the-air settings tests and their tracking of concatenated messages. Nothing is
// read outside the message (copied into a block of its exact size); the user data lies within it;
// a settings message by port and a push on its port are DELIVERs with a header.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "spvmsgi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 400) return 0;
  // The first octet chooses whether the tracking starts afresh.
  if ((data[0] & 0x80) != 0) spm1_ResetOta();
  std::vector<u8> rp(data + 1, data + size);
  t_spm_Sms m;
  const u8* ud = nullptr;
  u16 avail = 0;
  const u8 kind = spm1_ClassifyReceived(rp.data(), static_cast<u16>(rp.size()), &m, &ud, &avail);
  if (kind > SPM_RX_ORDINARY) __builtin_trap();
  if (rp.size() >= SPM_PDU_SIZE && kind != SPM_RX_INVALID) __builtin_trap();
  if (ud != nullptr && (ud < rp.data() || ud + avail != rp.data() + rp.size() || avail == 0)) __builtin_trap();
  const t_spm_DeliverMessageTPDU& d = m.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage;
  if ((kind == SPM_RX_OTA_SETTINGS || kind == SPM_RX_PORT_PUSH) &&
      ((d.v_BitFieldByte1.v_Octet & SPM_B1_UDHI) == 0 || ud == nullptr))
    __builtin_trap();
  if (kind == SPM_RX_PORT_PUSH && v_spm_PortAddressDestination != SPM_PORT_WAP_PUSH) __builtin_trap();
  if (ud != nullptr) {
    std::vector<u8> exact(ud, ud + avail);
    spm1_80IsMsgSegmentforOTA(exact.data(), static_cast<u16>(exact.size()));
    const bool ota = spm1_81IsMsgforOTA(m, exact.data(), static_cast<u16>(exact.size()));
    if (ota && d.s_ConcatInfo.v_ConcatFlag != 1) __builtin_trap();
  }
  return 0;
}
