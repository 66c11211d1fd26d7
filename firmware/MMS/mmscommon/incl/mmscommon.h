// Media file store: the file calls of the messaging applications and the
// media box by application directory (an index of TFS3FsDirs) and counted
// UCS-2 file name (length first), over the file API of the persistent
// storage. Built: the file attributes.
#pragma once

#include "basictypes.h"
#include "nffs.h"  // FS_ErrorCode, FS_Attb

// The file's attributes (FS_Attb bits) from its file mode; FFS_SUCCESS, or
// the file layer's failure as an FS_ErrorCode with the attributes 0.
u8 mmscommon0_51TFSGetFileAttr(u16 vp_Dir, const u16* pp_Name, u32* pp_Attr);
// True when the file is a protected (DRM) object; false for any other file,
// a missing one or a name that leaves its directory.
bool mmscommon0_53TFSDRMCheck(u16 vp_Dir, const u16* pp_Name);
