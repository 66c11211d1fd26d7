// Stand-in for the media file store until the module is built: only its file
// attributes, which the look's long list asks for the current picture or sound.
// The attribute bits are the file layer's mode bits converted (the set-user bit
// read-only, the set-group bit a protected object).
#include "mmscommon.h"

#include "gfl.h"
#include "tfs.h"

u8 mmscommon0_51TFSGetFileAttr(u16 vp_Dir, const u16* pp_Name, u32* pp_Attr) {
  if (pp_Attr != nullptr) *pp_Attr = 0;
  const int e = TFFS_06GetFileStatusUCS2(vp_Dir, pp_Name);
  if (e != 0) {
    // A failure the conversion would call success is still a failure here.
    const TFS_ERROR r = TFFSErrorConvert2TFS(e);
    return static_cast<u8>(r != FFS_SUCCESS ? r : FFS_ERROR);
  }
  if (pp_Attr != nullptr) *pp_Attr = TFFSModeConvertTFFS2TFSAttribute(s_tffs_FileStat.s_gfl_st_mode);
  return FFS_SUCCESS;
}

bool mmscommon0_53TFSDRMCheck(u16 vp_Dir, const u16* pp_Name) {
  u32 v_Attr = 0;
  return mmscommon0_51TFSGetFileAttr(vp_Dir, pp_Name, &v_Attr) == FFS_SUCCESS && (v_Attr & FM_DRM) != 0;
}
