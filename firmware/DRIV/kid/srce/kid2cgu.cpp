// Device framework: the clock unit's control word, field by field.
#include "basictypes.h"
#include "hw.h"
#include "kid.h"

namespace {
struct Field {
  unsigned shift, bits;
};
// Functions 3/4 .. 11/12: bits 13-15, 11-12, 4-5, 2-3, 0-1 (odd writes, even reads).
constexpr Field kFields[5] = {{13, 3}, {11, 2}, {4, 2}, {2, 2}, {0, 2}};
}  // namespace

// Functions 1 and 2 write and read the whole word; later pairs share one field, so 5 and 6 both
// select index 1, bits 11-12.
t_kidError CGU2_04Ioctl(u16, u16, u32 vp_Function, std::uintptr_t vp_Param) {
  if (vp_Function == 0 || vp_Function >= 13) return KIDERR_INVALID_ARGUMENTS;
  u16 cguc = hw_read16(KID_CGU_BASE);
  if (vp_Function <= 2) {
    if (vp_Function == 1)
      hw_write16(KID_CGU_BASE, static_cast<u16>(vp_Param));
    else
      *reinterpret_cast<u16*>(vp_Param) = cguc;
    return KIDERR_OK;
  }
  const Field f = kFields[(vp_Function - 3) / 2];
  // For shift 11 and two bits this gives 3 << 11 = 0x1800.
  u16 mask = static_cast<u16>(((1u << f.bits) - 1) << f.shift);
  if (vp_Function % 2) {
    // Excess value bits are cut off: 5 written to a two-bit field stores 1.
    hw_write16(KID_CGU_BASE, static_cast<u16>((cguc & ~mask) | ((vp_Param << f.shift) & mask)));
  } else {
    *reinterpret_cast<u8*>(vp_Param) = static_cast<u8>((cguc & mask) >> f.shift);
  }
  return KIDERR_OK;
}
