// The English database of the predictive-text stand-in as a field's database
// callback reads it (the tests' own host, without the editor process).
#pragma once

#include <cstring>

#include "t9eng.h"

inline u32 ReadEnglishLdb(T9FieldInfo*, u32 off, u8* dst, u32 n) {
  if (off >= v_t9_LdbEnglishSize) return 0;
  if (n > v_t9_LdbEnglishSize - off) n = v_t9_LdbEnglishSize - off;
  std::memcpy(dst, a_t9_LdbEnglish + off, n);
  return n;
}
