// The separate entropy source (dinrand.h).
#include "basictypes.h"

#include "din0init.h"
#include "dinhw.h"
#include "dinrand.h"
#include "hi2c.h"
#include "hw.h"

// ---- the separate source: xoshiro256** over a SplitMix64-expanded state --------------------
namespace {
u64 a_din_EntState[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull};

u64 din7_SplitMix(u64& x) {
  u64 z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

u64 din7_Rotl(u64 x, int k) { return (x << k) | (x >> (64 - k)); }

u64 din7_Next() {
  u64* s = a_din_EntState;
  u64 result = din7_Rotl(s[1] * 5, 7) * 9;
  u64 t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = din7_Rotl(s[3], 45);
  return result;
}

constexpr u8 DIN_PMU_REG_CLOCK = 0x30;  // seconds counter, 4 bytes
}  // namespace

void din7_2StirEntropy(u64 vp_Value) {
  u64 x = vp_Value ^ a_din_EntState[0];
  for (auto& w : a_din_EntState) w ^= din7_SplitMix(x);
  if ((a_din_EntState[0] | a_din_EntState[1] | a_din_EntState[2] | a_din_EntState[3]) == 0) a_din_EntState[0] = 1;
}

void din7_0SeedEntropy() {
  u64 v = 0;
  for (u8 r = 0; r < 4; ++r) {
    u8 b = 0;
    hi2c2_12ReadByPolling(DIN_PMU_I2C_ADDRESS, static_cast<u8>(DIN_PMU_REG_CLOCK + r), &b);
    v = (v << 8) | b;
  }
  din7_2StirEntropy(v);
  din7_2StirEntropy((static_cast<u64>(hw_read16(DIN_TIMER0 + DIN_TIMER_CNT)) << 32) |
                    (static_cast<u64>(v_din_PowerOnCause) << 16) | v_din_InitType);
}

u32 din7_1EntropyRandom32() {
  din7_2StirEntropy(hw_read16(DIN_TIMER0 + DIN_TIMER_CNT));
  return static_cast<u32>(din7_Next() >> 32);
}

void din7_3EntropyBytes(u8* pp_Buffer, std::size_t vp_Length) {
  for (std::size_t i = 0; i < vp_Length; i += 4) {
    u32 r = din7_1EntropyRandom32();
    for (std::size_t k = 0; k < 4 && i + k < vp_Length; ++k) pp_Buffer[i + k] = static_cast<u8>(r >> (8 * k));
  }
}
