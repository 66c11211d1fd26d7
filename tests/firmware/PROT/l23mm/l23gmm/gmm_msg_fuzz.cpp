// Fuzz target: GMM messages from the network. The decoder reads nothing outside
// the message (an exact-size copy), never restarts the handset, answers one of
// its seven results, and what it gives out stays inside its fields: identities
// of at most 5 octets, an N-PDU number list of at most 17, type-1 values in range.
#include <cstdint>
#include <cstring>

#include "din3def.h"
#include "error_probe.h"
#include "gmm_msg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1600) return 0;
  const u16 n = static_cast<u16>(size);
  u8* msg = new u8[n > 0 ? n : 1];
  if (n > 0) std::memcpy(msg, data, n);
  // Most inputs as GMM messages, the others with the discriminator they bring.
  if (n >= 1 && (msg[0] & 0x80) == 0) msg[0] = static_cast<u8>((msg[0] & 0xF0) | GMM_PD);
  t_gmm_Decoded d;
  const u8 r = gmm34_99DecodeLlmUnitDataInd(msg, n, &d);
  if (r > GMM_DEC_TEST) __builtin_trap();
  if (d.v_PtmsiLen > 5 || d.v_MsIdentityLen > 5 || d.a_NpduNumberList[0] > 17) __builtin_trap();
  if (d.v_Cksn > 7 || d.v_AcRefNumber > 15 || d.v_DetachType > 3) __builtin_trap();
  if (r == GMM_DEC_OK) {
    if (d.v_MsgType == 255) __builtin_trap();
    if (d.v_MsgType == GMM_AUTH_CIPH_REQUEST && d.v_CipherAlgo != 0 && d.v_CipherAlgo != 3) __builtin_trap();
    if (d.v_MsgType == GMM_IDENTITY_REQUEST && (d.v_IdentityType < 1 || d.v_IdentityType > 4)) __builtin_trap();
  }
  delete[] msg;
  return 0;
}
