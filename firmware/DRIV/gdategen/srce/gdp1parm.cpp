// Parameters of the date library: error reporting and the default year.
#include "gdp1parm.h"

#include "din3def.h"

void gdp1_00SysError(u8 vp_Type, u32 vp_Code) {
  din3_0GeneralDefense(vp_Type == 1 ? 1 : 2, (vp_Code & 0xFFFFFF00u) | (static_cast<u32>(GDP_MODULE_BYTE) << 24));
}

u16 gdp1_03InitCurrentYear() { return GDP_DEFAULT_YEAR; }
