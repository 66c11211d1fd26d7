// Public operations of the NAND file system. The volume is not enabled in this
// build: each operation answers its fixed code. With gv_nffs_Enabled set (a
// board with NAND) they reach the engine of nffs0.cpp.
#include <cstdio>

#include "gfl.h"
#include "nffs.h"
#include "tfs.h"

// Forwards file system calls to the nffs_ engine while this flag is set, and answers without
// reaching the engine while it is clear. Engine results pass back unchanged, except in
// ffsSeekFile, which returns nothing. The last two functions do not look at the flag: they work
// through the gfl directory, stat and chmod calls and turn that layer's errno into FFS codes.
bool gv_nffs_Enabled = false;

int ffsFormatVol(int vp_Drv) { return gv_nffs_Enabled ? nffs_FormatVol(vp_Drv) : FFS_MEDIAERR; }
int ffsMountVol(int vp_Drv) { return gv_nffs_Enabled ? nffs_MountVol(vp_Drv) : FFS_MEDIAERR; }
// With the flag clear this succeeds, as ffsSyncVol does, because ffsMountVol cannot have mounted
// anything in that state.
int ffsUmountVol(int vp_Drv) { return gv_nffs_Enabled ? nffs_UmountVol(vp_Drv) : FFS_SUCCESS; }
// Stores no selection: it only confirms drive 0, the same number ffsGetDrv reports.
int ffsSetDrv(int vp_Drv) {
  if (!gv_nffs_Enabled) return FFS_MEDIAERR;
  return vp_Drv == 0 ? FFS_SUCCESS : FFS_MEDIAERR;
}
int ffsGetDrv() { return gv_nffs_Enabled ? 0 : FFS_ERROR; }
int ffsSyncVol(int vp_Drv) { return gv_nffs_Enabled ? nffs_SyncVol(vp_Drv) : FFS_SUCCESS; }
int ffsCheck(int vp_Drv) { return gv_nffs_Enabled ? nffs_Check(vp_Drv, nullptr) : FFS_MEDIAERR; }
int ffsGetVolInfo(int vp_Drv, VOL_INFO* pp_Info) {
  return gv_nffs_Enabled ? nffs_GetVolInfo(vp_Drv, pp_Info) : FFS_MEDIAERR;
}
int ffsGetFileSize(const char* pp_Path, u32* pp_Size) {
  return gv_nffs_Enabled ? nffs_GetFileSize(pp_Path, pp_Size) : FFS_MEDIAERR;
}
int ffsCreateDir(const char* pp_Path, int) { return gv_nffs_Enabled ? nffs_CreateDir(pp_Path) : FFS_MEDIAERR; }
int ffsOpenDir(const char* pp_Path, int* pp_Handle) {
  return gv_nffs_Enabled ? nffs_OpenDir(pp_Path, pp_Handle) : FFS_MEDIAERR;
}
int ffsReadDir(int vp_Handle, char* pp_Name, TFS_FILE_INFO* pp_Info) {
  return gv_nffs_Enabled ? nffs_ReadDir(vp_Handle, pp_Name, pp_Info) : FFS_MEDIAERR;
}
int ffsRewindDir(int vp_Handle) { return gv_nffs_Enabled ? nffs_RewindDir(vp_Handle) : FFS_MEDIAERR; }
int ffsCloseDir(int vp_Handle) { return gv_nffs_Enabled ? nffs_CloseDir(vp_Handle) : FFS_MEDIAERR; }
int ffsRemoveDir(const char* pp_Path) { return gv_nffs_Enabled ? nffs_RemoveDir(pp_Path) : FFS_MEDIAERR; }
int ffsChangeDir(const char* pp_Path) { return gv_nffs_Enabled ? nffs_ChangeDir(pp_Path) : FFS_MEDIAERR; }
int ffsPwd(char* pp_Buf, unsigned vp_Size) { return gv_nffs_Enabled ? nffs_Pwd(pp_Buf, vp_Size) : FFS_MEDIAERR; }
// The engine's result, size and position are dropped, so a caller cannot learn here that a seek
// failed.
void ffsSeekFile(int vp_Fid, int vp_Whence, s32 vp_Offset) {
  if (!gv_nffs_Enabled) return;
  u32 size, pos;
  nffs_SeekFile(vp_Fid, vp_Whence, vp_Offset, &size, &pos);
}

int ffsChangeFileAttr(const char* pp_Path, int vp_Attr) {
  t_gfl_mode_t mode;
  switch (vp_Attr) {
    case FM_NORMAL:
      mode = 6;
      break;
    case FM_READONLY:
      mode = 4;
      break;
    case FM_HIDDEN:
      mode = 0x107;
      break;
    case FM_SYSTEM:
      mode = 0x407;
      break;
    case FM_ARCHIVE:
      mode = 0x207;
      break;
    case FM_DRM:
      mode = 0x10;
      break;
    // An unknown attribute is not refused; it gets this mode.
    default:
      mode = 0x707;
      break;
  }
  if (gfl05_08Chmod(pp_Path, mode) == 0) return FFS_SUCCESS;
  return gfl11_01Errno() == GFL_ENAMETOOLONG ? FFS_INVALIDPATH : FFS_ERROR;
}

// Adds to *pp_Count without clearing it, so a caller starting at 2 with three entries left ends at
// 5. Reading starts at the handle's current position, and an early return keeps the entries
// counted so far.
int ffsGetNumOfFiles(t_gfl_DIR* pp_Dir, u32* pp_Count, unsigned vp_DirIndex) {
  if (!pp_Dir || !pp_Count || vp_DirIndex >= TFS_NB_DIRS) return FFS_ERROR;
  while (t_gfl_dirent* d = gfl04_03Readdir(pp_Dir)) {
    char path[GFL_PATH_SIZE];
    // snprintf returns the length it wanted without the terminator, so a result equal to the
    // buffer size already means a cut path.
    if (std::snprintf(path, sizeof path, "%s/%s", TFS3FsDirs[vp_DirIndex], d->v_gfl_d_name) >=
        static_cast<int>(sizeof path))
      return FFS_INVALIDPATH;
    t_gfl_Stat st;
    if (gfl05_06Stat(path, &st) != 0) return gfl11_01Errno() == GFL_ENAMETOOLONG ? FFS_INVALIDPATH : FFS_ERROR;
    ++*pp_Count;
  }
  return FFS_SUCCESS;
}
