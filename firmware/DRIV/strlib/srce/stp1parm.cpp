// Parameters of the string library: error reports and pool memory.
#include "strlib.h"

#include "rtk05pma.h"

void stp1_00SysError(u8 vp_Type, u32 vp_Code) {
  // The string library reports its errors as status values; reports end here.
  (void)vp_Type;
  (void)vp_Code;
}

void* stp1_01StrGetMemory(u16 vp_Size) { return RtkGetMemory(vp_Size); }
