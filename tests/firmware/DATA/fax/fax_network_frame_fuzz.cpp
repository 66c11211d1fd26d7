// Fuzz target: the network's blocks through the fax adaptor's downlink step (any length octet,
// frame type and lines; HDLC status frames, message and data frames in any order), with the PC
// giving the class 1 commands that move the adaptor through its states in between. Nothing
// restarts the handset, nothing is read or written past the exchange areas or a buffer.
#include <cstdint>
#include <cstring>

#include "fax_fuzz.h"

using namespace fax_fuzz;

namespace {
const char* const k_Commands[] = {"AT+FRH=3\r",  "AT+FTH=3\r",  "AT+FRM=96\r", "AT+FTM=96\r",
                                  "AT+FRM=48\r", "AT+FTM=72\r", "AT+FRM=24\r", "ATH\r"};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzKernel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr u8 k_Rates[3] = {DSM_UR_2400_BPS, DSM_UR_4800_BPS, DSM_UR_9600_BPS};
  Open(data[0] & 1 ? DSM_MTC : DSM_MOC, k_Rates[(data[0] >> 1) % 3]);
  std::size_t at = 1;
  while (at < size) {
    const u8 ctl = data[at++];
    if (ctl >= 0xF8) {  // a command from the PC, or a channel change
      if (ctl == 0xFF) {
        static constexpr u8 k_Modes[4] = {3, 11, 19, 7};
        fax12_05Modify(k_Modes[at < size ? data[at++] % 4 : 0]);
      } else {
        const char* c = k_Commands[ctl & 7];
        Pc(reinterpret_cast<const u8*>(c), static_cast<u16>(std::strlen(c)));
      }
      continue;
    }
    // A block: ctl octets of the input (a whole area at most), repeated (ctl >> 6) + 1 times.
    const u16 n = static_cast<u16>((ctl & 63) < size - at ? (ctl & 63) : size - at);
    for (int r = 0; r <= (ctl >> 6); ++r) Block(data + at, n);
    at += n;
  }
  Send(FAX_CLOSE_REQ, nullptr, 0);
  Require(p_fax == nullptr);
  return 0;
}
