// The DSP's images, in the framing the handset downloads them. Their data is
// the DSP's own; each block starts with its identity word and ends with the
// word that makes the 16-bit sum of the block 0, which the DSP verifies.
#include "basictypes.h"
#include <array>
#include <cstddef>

#include "dsp_int.h"

namespace {
constexpr u16 DSP_ID_LOADER = 0x4C44, DSP_ID_FIRMWARE = 0x4657, DSP_ID_BOOT = 0x4253;
constexpr u16 DSP_ID_PATCH = 0x5054, DSP_ID_FEATURE = 0x4654, DSP_ID_DUMP = 0x4452;

// Fills `n` words from `at` with a checked block of identity `id`.
template <std::size_t N>
constexpr void dsp_Block(std::array<u16, N>& a, std::size_t at, std::size_t n, u16 id, u16 seed) {
  u16 sum = 0;
  u16 x = seed;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    u16 w = i == 0 ? id : x;
    x = static_cast<u16>(x * 25173u + 13849u);
    a[at + i] = w;
    sum = static_cast<u16>(sum + w);
  }
  a[at + n - 1] = static_cast<u16>(0x10000u - sum);
}

constexpr std::array<u16, 80> dsp_Loader() {
  std::array<u16, 80> a{};
  a[0] = 0x0050;  // image length
  a[1] = 77;      // data words
  a[2] = 0x0000;  // load offset from 0xDC00
  dsp_Block(a, 3, 77, DSP_ID_LOADER, 0x1111);
  return a;
}
constexpr std::array<u16, 3076> dsp_Firmware() {
  std::array<u16, 3076> a{};
  dsp_Block(a, 0, 3076, DSP_ID_FIRMWARE, 0x2222);
  return a;
}
constexpr std::array<u16, 954> dsp_BootStream() {
  std::array<u16, 954> a{};
  a[0] = 0x0001;  // boot ROM: load
  a[1] = 0x0100;  // at
  a[2] = 951;     // words
  dsp_Block(a, 3, 951, DSP_ID_BOOT, 0x3333);
  return a;
}
constexpr std::array<u16, 213> dsp_Patch() {
  std::array<u16, 213> a{};
  constexpr std::size_t n1 = 120, n2 = 85;
  a[2] = n1;
  a[3] = 0x8000;
  dsp_Block(a, 4, n1, DSP_ID_PATCH, 0x4444);
  a[n1 + 6] = n2;
  a[n1 + 7] = 0x8100;
  dsp_Block(a, n1 + 8, n2, DSP_ID_PATCH, 0x5555);
  return a;
}
constexpr std::array<u16, 773> dsp_Feature() {
  std::array<u16, 773> a{};
  dsp_Block(a, 0, 773, DSP_ID_FEATURE, 0x6666);
  return a;
}
constexpr std::array<u16, 269> dsp_DumpRoutine() {
  std::array<u16, 269> a{};
  dsp_Block(a, 0, 269, DSP_ID_DUMP, 0x7777);
  return a;
}

}  // namespace

extern const std::array<u16, 80> pmem_44252_down = dsp_Loader();
extern const std::array<u16, 3076> pmem_vbfirm = dsp_Firmware();
extern const std::array<u16, 954> asi_array = dsp_BootStream();
extern const std::array<u16, 213> smem_cv5patch_dma = dsp_Patch();
extern const std::array<u16, 773> smem_cv5patch = dsp_Feature();
extern const std::array<u16, 269> pmem_rom_rdump = dsp_DumpRoutine();
// Debug configuration of the DSP firmware: all off.
extern const std::array<u16, 14> a_DSP_Debug = {};
