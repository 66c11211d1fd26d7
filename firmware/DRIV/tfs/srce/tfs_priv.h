// What the file-system sources share beyond the public tfs.h.
#pragma once

#include "basictypes.h"

// Replaces a file whole ("<path>~" written first, then renamed over it, so a
// full volume or a power cut leaves the old content): 0 or the error number (fm_main).
int tffs_ReplaceFile(const char* pp_Path, const void* pp_Data, u32 vp_Size);
