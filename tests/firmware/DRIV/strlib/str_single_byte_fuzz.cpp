// Fuzz target: the single-byte GSM and ASCII converters and the file-name-safe encoding.
#include <cstdint>
#include <vector>

#include "error_probe.h"
#include "rtk05pma.h"
#include "strlib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitKernelPoolsForTest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const u16 v_Max = data[0];
  const u16 n = static_cast<u16>(size - 1 > 4096 ? 4096 : size - 1);
  std::vector<u8> in(data + 1, data + 1 + n);
  std::vector<u8> out(v_Max);
  u16 v_Out = 0;
  strC1_CnvFromAsciiToGsmExt(in.data(), n, out.data(), &v_Out, v_Max);
  strC2_CnvFromGsmExtToAscii(in.data(), n, out.data(), &v_Out, v_Max);
  strC3_CnvFromGsmToAscii(in.data(), n, out.data(), &v_Out, v_Max);
  std::vector<char> text(in.begin(), in.end());
  text.push_back(0);
  u16* p_Units = nullptr;
  if (strD0_CnvPosixToUcs2(text.data(), &p_Units)) {
    char* p_Back = nullptr;
    if (strCF_CnvUcs2ToPosix(p_Units, &p_Back)) {
      RtkReleaseMemory(p_Back);
    }
    RtkReleaseMemory(p_Units);
  }
  std::vector<u16> units(n / 2 + 1);
  units[0] = static_cast<u16>(n / 2 > 0 ? (n / 2 - 1) : 0);
  for (u16 i = 1; i < units.size(); ++i) {
    units[i] = static_cast<u16>((in[2 * i - 2] << 8) | in[2 * i - 1]);
  }
  char* p_Text = nullptr;
  if (strCF_CnvUcs2ToPosix(units.data(), &p_Text)) {
    RtkReleaseMemory(p_Text);
  }
  return 0;
}
