// The C library's rand/srand for the whole program: the radio layer's generator.
#include <cstdlib>

#include "l23rrm.h"

u8 seedValid = 0;
u32 seedValue = 0;

// A seed affects only the first call after it: one step of the radio layer's
// formula scaled to 0..255; every other call is the radio layer's number.
void srand(unsigned vp_Seed) noexcept {
  seedValue = vp_Seed;
  seedValid = 1;
}

int rand() noexcept {
  if (seedValid) {
    seedValid = 0;
    return static_cast<int>((rrm54_LcgStep(seedValue) & 0xFFFFu) * 256u / 65536u);
  }
  return rrm54_30GenerateRandomNumber(255);
}
