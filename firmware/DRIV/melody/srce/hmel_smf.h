// Standard MIDI Files of the melody process: the bounds check of files from
// outside and the built-in files by file identifier.
#pragma once

#include "basictypes.h"

// The built-in file of a file identifier (1-8, 112-117, 118-127, 129-137,
// 138-149); false (and no data) for any other identifier.
bool hmel_BuiltInSmf(u16 vp_FileId, const u8** pp_Data, u32* pp_Size);
