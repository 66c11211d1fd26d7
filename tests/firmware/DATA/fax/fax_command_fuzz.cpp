// Fuzz target: the PC's octets through the fax adaptor's command and frame parsers, in a call
// either way at any radio rate, with the uplink steps taking what the commands queue and the
// adaptor's timers expiring in between. Nothing restarts the handset, nothing is written past a
// buffer, no uplink block is longer than the channel's.
#include <cstdint>

#include "fax_fuzz.h"

using namespace fax_fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzKernel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr u8 k_Rates[3] = {DSM_UR_2400_BPS, DSM_UR_4800_BPS, DSM_UR_9600_BPS};
  static constexpr t_OperationType k_Timers[5] = {FAX_RND_TRIP_TIMER, FAX_MSG_TIMER, FAX_CONNECT_TIMER, FAX_FTH_TIMER,
                                                  FAX_FTM_TIMER};
  Open(data[0] & 1 ? DSM_MTC : DSM_MOC, k_Rates[(data[0] >> 1) % 3]);
  std::size_t at = 1;
  const u8 idle[2] = {1, 0};
  while (at < size) {
    // A chunk of the PC's octets (up to 63), then some blocks, now and then a timer.
    const u8 ctl = data[at++];
    const u16 n = static_cast<u16>(ctl & 63) < size - at ? static_cast<u16>(ctl & 63) : static_cast<u16>(size - at);
    Pc(data + at, n);
    at += n;
    for (int b = 0; b < (ctl >> 6) * 8; ++b) Block(idle, 2);
    if ((ctl & 0xC0) == 0xC0 && at < size) Dispatch(k_Timers[data[at++] % 5], nullptr), Run();
  }
  Send(FAX_CLOSE_REQ, nullptr, 0);
  Require(p_fax == nullptr);
  return 0;
}
