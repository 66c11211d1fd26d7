// Fuzz target: session-management messages from the network. The decoder reads nothing
// outside the message (an exact-size copy), never restarts the handset, answers one of
// its results, and what it gives out stays inside its records: at most 18 address
// octets, 100 APN characters and 251 PCO octets, QoS values within the standard's.
#include <cstdint>
#include <cstring>

#include "din3def.h"
#include "l23gmm.h"
#include "error_probe.h"
#include "l23smr.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1600) return 0;
  // The first octet chooses which transactions the handset holds.
  std::memset(a_smr_TiTable, 0xFF, sizeof a_smr_TiTable);
  for (u8 t = 0; t < 8; ++t)
    if ((data[0] >> t) & 1) a_smr_TiTable[t < 4 ? t : t + 4] = static_cast<u8>(((5 + t) << 4) | (t % 7));
  const u16 n = static_cast<u16>(size - 1);
  u8* msg = new u8[n > 0 ? n : 1];
  if (n > 0) std::memcpy(msg, data + 1, n);
  // Most inputs as SM messages, the others with the discriminator they bring.
  if (n >= 1 && (data[0] & 1) == 0) msg[0] = static_cast<u8>((msg[0] & 0xF0) | SM_PD);
  u8 ti = 0, type = 0, sapi = 0, rp = 0, cause = 0;
  t_Qos qos{};
  t_Apn apn{};
  t_PdpAddress pdp{};
  t_Pco pco{};
  const u8 r = smr2_06DecodeSmPeerMsg(msg, n, &ti, &type, &sapi, &rp, &cause, &qos, &apn, &pdp, &pco);
  if (r != SMR_DEC_OK && r < SMR_DEC_OK_OPTIONAL) __builtin_trap();
  if (pdp.v_Length > 2 + SM_MAX_PDP_ADDRESS || apn.v_Length > SM_MAX_APN || pco.v_Length > SM_MAX_PCO) __builtin_trap();
  if (r == SMR_DEC_OK || r == SMR_DEC_OK_OPTIONAL) {
    if (qos.v_DelayClass > 4 || qos.v_ReliabilityClass > 5 || qos.v_PeakThroughput > 9 || qos.v_PrecedenceClass > 3)
      __builtin_trap();
    if (qos.v_MeanThroughput > 18 && qos.v_MeanThroughput != 31) __builtin_trap();
    if ((type == SM_ACT_PDP_CONTEXT_ACCEPT || type == SM_MOD_PDP_CONTEXT_REQUEST) && sapi != 3 && sapi != 5 &&
        sapi != 9 && sapi != 11)
      __builtin_trap();
  }
  // The N-PDU number list coding of the same octets: at most 11 pairs.
  u8 ie[18] = {};
  std::memcpy(ie, msg, n < sizeof ie ? n : sizeof ie);
  u8 pairs[2 * SM_MAX_NPDU_PAIRS] = {};
  if (smr2_03DecodeNpduList(ie, pairs) > SM_MAX_NPDU_PAIRS) __builtin_trap();
  delete[] msg;
  return 0;
}
