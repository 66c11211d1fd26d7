// GPRS settings kept in the parameter store: the multislot class (set-up
// block), the last serving cell and the routing-area-update-at-switch-off
// option (GPRS configuration block).
#include "basictypes.h"
#include "din3def.h"
#include "hfd2blk.h"
#include "l23lint.h"

u8 v_lint_MultiSlotClass = 0xFF;

namespace {

// Word 5 of the set-up block (octets 20-23), big-endian as stored; the class
// is its bits 13-9.
constexpr u16 k_MultislotWordOffset = 20;
constexpr u32 k_MultislotShift = 9;
constexpr u32 k_MultislotMask = 0x1Fu << k_MultislotShift;

u32 read_word(const u8* p) {
  return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3];
}
void write_word(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (24 - 8 * i));
}

// Bit 2 of the GPRS user features word.
constexpr u32 k_RauAtSwitchOff = 1u << 2;

}  // namespace

u8 lint02_01GetMultislotClass() {
  if (v_lint_MultiSlotClass == 0xFF) {
    const u8* setup = hee_SetupParam::whole::ram();
    if (setup == nullptr) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LINT_ERR_NO_BLOCK);
      return 0;  // not cached: read again once the store answers
    }
    v_lint_MultiSlotClass =
        static_cast<u8>((read_word(setup + k_MultislotWordOffset) & k_MultislotMask) >> k_MultislotShift);
  }
  return v_lint_MultiSlotClass;
}

void lint02_02SetMultislotClass(u8 vp_Class) {
  if (vp_Class < 1 || vp_Class > 29) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LINT_ERR_MULTISLOT_CLASS | (static_cast<u32>(vp_Class) << 16));
    return;
  }
  u8* setup = hee_SetupParam::whole::ram();
  if (setup == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LINT_ERR_NO_BLOCK);
    return;
  }
  const u32 w = read_word(setup + k_MultislotWordOffset);
  write_word(setup + k_MultislotWordOffset, (w & ~k_MultislotMask) | (static_cast<u32>(vp_Class) << k_MultislotShift));
  hee_SetupParam::whole::save(setup);
  v_lint_MultiSlotClass = vp_Class;
}

u8 lint02_03PermutMultislotClass() {
  u8 next = 4;
  switch (lint02_01GetMultislotClass()) {
    case 4:
      next = 8;
      break;
    case 8:
      next = 9;
      break;
    case 9:
      next = 10;
      break;
    default:
      next = 4;
      break;
  }
  lint02_02SetMultislotClass(next);
  return next;
}

void lint02_04SetLastServingCell(u16 vp_Arfcn) { hee_GprsStackParam::v_hee_LatestServingCell::set(vp_Arfcn); }

u16 lint02_05ReadLastServingCell() { return hee_GprsStackParam::v_hee_LatestServingCell::get(); }

bool lint02_06ReadRauAtSwitchOff() { return (hee_GprsStackParam::s_hee_UserFeatures::get() & k_RauAtSwitchOff) != 0; }
