// Fuzz target: short messages of any content in every framing (record body, EF SMS record,
// length-led PDU), decoded, encoded again and decoded once more, with the operations on
// encoded PDUs. No restart, no read past the input (each input lies in a buffer of its own
// size), no write past an output.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "spmcodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 400) return 0;
  const u8 mode = data[0];
  const std::vector<u8> in(data + 1, data + size);
  const u16 n = static_cast<u16>(in.size());
  t_spm_Sms m;
  u8 r;
  switch (mode % 4) {
    case 0:
      r = spm2_5DecodeSms(in.data(), n, &m, mode & 0x80 ? 255 : SPM_STATUS_TO_BE_SENT);
      break;
    case 1:
      r = spm2_2DecodeStatusLed(in.data(), n, &m);
      break;
    case 2:
      r = spm2_3DecodeLengthLed(in.data(), n, &m, 255);
      break;
    default:
      r = spm2_3DecodeLengthLed(in.data(), n, &m, SPM_STATUS_SR_READ);
      break;
  }
  // The operations on encoded PDUs, on the input as a length-led PDU.
  spm2_155GetTypePDU(in.data(), n);
  spm2_108GetLengthOfTpduSms(in.data(), n);
  t_spm_Sms e;
  std::memset(&e, 0, sizeof e);
  for (u8 el = 0; el < 9; ++el) spm2_100ExtractElementInEncodedSms(in.data(), n, &e, el);
  if (r != SPM_OK) {
    if (m.v_Status != SPM_STATUS_FREE) __builtin_trap();  // a malformed message is never taken as one
    return 0;
  }
  u8 pdu[SPM_PDU_SIZE];
  if (spm2_35EncodeSms(&m, pdu) == SPM_OK) {
    if (pdu[0] + 1u > SPM_PDU_SIZE) __builtin_trap();
    const std::vector<u8> again(pdu, pdu + pdu[0] + 1);
    t_spm_Sms m2;
    spm2_3DecodeLengthLed(again.data(), static_cast<u16>(again.size()), &m2, m.v_Status);
    u8 copy[SPM_PDU_SIZE];
    std::memcpy(copy, pdu, sizeof copy);
    spm2_101EncodeNewScaInLengthAndMsgPdu(copy, &m.s_ServCentAdd);
    std::memcpy(copy, pdu, sizeof copy);
    t_upv_ShortPhoneNumber da = {0x91, 0, "+1234567890123456789"};
    spm2_112EncodeNewDaInLengthAndMsgPdu(copy, &da);
  }
  return 0;
}
