// Fuzz target: the network's blocks through the fax adaptor's downlink step (any length octet,
// frame type and lines; HDLC status frames, message and data frames in any order), with the PC
// giving the class 1 commands that move the adaptor through its states in between. Nothing
// restarts the handset, nothing is read or written past the exchange areas or a buffer.
#include <cstdint>
#include <cstring>

#include "fax_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzKernel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fax_fuzz::NetworkInput(data, size);
  return 0;
}
