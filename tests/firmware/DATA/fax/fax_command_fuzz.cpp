// Fuzz target: the PC's octets through the fax adaptor's command and frame parsers, in a call
// either way at any radio rate, with the uplink steps taking what the commands queue and the
// adaptor's timers expiring in between. Nothing restarts the handset, nothing is written past a
// buffer, no uplink block is longer than the channel's.
#include <cstdint>

#include "fax_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzKernel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fax_fuzz::CommandInput(data, size);
  return 0;
}
