// Combining-character test: looks only at the Thai block U+0E00-U+0E7F and at
// the combined-glyph codes U+F000-U+F07F.
#include "basictypes.h"
#include "kre0comb.h"

u8 kreIsCombineChar(const u16* pp_Code) {
  if (pp_Code == nullptr) {
    return 0;
  }
  const u16 v_Code = *pp_Code;
  if (v_Code >= 0xF000 && v_Code <= 0xF07F) {
    return 1;
  }
  // Thai marks drawn above or below the preceding consonant.
  if (v_Code == 0x0E31 || (v_Code >= 0x0E34 && v_Code <= 0x0E3A) || (v_Code >= 0x0E47 && v_Code <= 0x0E4E)) {
    return 1;
  }
  return 0;
}
