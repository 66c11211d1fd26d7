// Parameters of the date library: error reporting and the default year.
#pragma once

#include "gda3date.h"

constexpr u16 GDP_DEFAULT_YEAR = 2007;
constexpr u8 GDP_MODULE_BYTE = 0x6E;

// Reports an error of the date library to the system error handler: type 1
// stays blocking, every other type becomes non-blocking (2); the module byte
// of the code becomes 0x6E.
void gdp1_00SysError(u8 vp_Type, u32 vp_Code);
u16 gdp1_03InitCurrentYear();
