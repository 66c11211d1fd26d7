// Steering of the data services manager's stand-in, for tests only. Neutral until a test steers
// it: call control's open request refused, bytes from the PC taken and dropped, none towards it.
#pragma once

#include "basictypes.h"

// The result of the open confirmation to call control (1 success).
void dsm_stub_SetOpenResult(u8 vp_Result);
// Where the bytes of the serial data path go (dsm3_02WriteData) and come from (dsm3_01ReadData);
// nullptr: dropped, nothing to read.
typedef void (*t_dsm_StubWriteData)(const u8* pp_Data, u16 vp_Length);
typedef u16 (*t_dsm_StubReadData)(u8* pp_Buffer, u16 vp_Size);
void dsm_stub_SetDataPath(t_dsm_StubWriteData pp_Write, t_dsm_StubReadData pp_Read);
