// What the media store's sources share beyond mmscommon.h.
#pragma once

#include "basictypes.h"
#include "mmscommon.h"

namespace mms {

// Records a call's result as the store's last status (and a failure as the
// last error) and returns it.
u8 Done(u8 vp_Result);
// The FS_ErrorCode of a file-layer result: 0 stays 0, and no failure is ever
// converted into success.
u8 Convert(int vp_Error);
// The number of characters of a counted UCS-2 name (up to a 0 or 0xFFFF).
unsigned NameLength(const u16* pp_Name);
// A counted UCS-2 name from an 8-bit one (at most MMS_NAME_MAX bytes).
void Widen(const char* pp_Name, u16 (&pp_Out)[MMS_NAME_MAX + 2]);

}  // namespace mms
