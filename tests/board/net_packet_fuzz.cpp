// Fuzz target: the uplink the scripted network's packet side takes from the
// handset (access bursts, RLC data and control blocks on the PDCH, PTCCH
// bursts, downlink ACK/NACKs ending a TBF assigned on the CCCH or moving the
// window of an acknowledged one in CS-4 with faults, concurrent TBFs); a block
// is taken or ignored, nothing is read past its end, and the downlink it
// answers with stays a block of one coding scheme's length. The input's layout
// is in net_packet_fuzz_input.h.
#include <cstdint>
#include <cstdlib>

#include "net_packet_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!net_packet_fuzz::Run(data, size).blocks_whole) std::abort();
  return 0;
}
