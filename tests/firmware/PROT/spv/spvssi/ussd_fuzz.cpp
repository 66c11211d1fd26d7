// Fuzz target: the network's USSD strings of any coding scheme and length decoded for the
// applications, and the applications' texts of any alphabet encoded for the network: within
// the 230 octets of the delivered record and the output given, no restart.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "spvssi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::vector<u8> in(data + 2, data + size);
  t_sps_UssdString u;
  sps4_101UssdString((data[1] & 1) != 0, data[0], in.data(), static_cast<u16>(in.size() > 600 ? 600 : in.size()), &u);
  if (strnlen(u.a_UssdString, sizeof u.a_UssdString) >= sizeof u.a_UssdString) __builtin_trap();
  char text[SPS_USSD_SIZE];
  std::memset(text, 0, sizeof text);
  if (!in.empty()) std::memcpy(text, in.data(), in.size() < sizeof text - 1 ? in.size() : sizeof text - 1);
  std::vector<u8> out(data[1] + 1u);
  const u16 n = sps2_104FormatUssd(data[0] % 4, text, out.data(), static_cast<u16>(out.size()));
  if (n != 0xFFFF && n > out.size()) __builtin_trap();
  return 0;
}
