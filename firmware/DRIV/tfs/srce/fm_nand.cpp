// Start of the NAND volume (not called in this build: the NAND stack is not
// enabled) and the creation of the well-known directories on it.
#include <cstring>

#include "din3def.h"
#include "nffs.h"
#include "tfs.h"

bool gv_tfs_Mounted = false;
int a_tfs_CreateDirFailIndex[1] = {-1};
int a_tfs_CreateDirFailCode[1] = {0};

void tfs_CreateDirectories() {
  for (unsigned i = 0; i < TFS_NB_DIRS; ++i) {
    din3_KickWatchdog();
    if (ffsChangeDir(TFS3FsDirs[i]) != FFS_NOTFOUND) continue;
    ffsChangeDir("/");
    const int r = ffsCreateDir(TFS3FsDirs[i], 0);
    if (r != FFS_SUCCESS) {
      TFS_trace("Create_Dir %d failed %d", static_cast<int>(i), r);
      a_tfs_CreateDirFailIndex[0] = static_cast<int>(i);
      a_tfs_CreateDirFailCode[0] = r;
      break;
    }
  }
  ffsChangeDir("/");
}

namespace {

// The version file of the NAND volume: true when its first 16 bytes are the signature.
bool nand_version_valid() {
  int fid;
  if (nffs_OpenFile(TFS3FsFiles[TFS_VERSION_FILE], "rb", &fid) != FFS_SUCCESS) return false;
  char sig[TFS_VERSION_LENGTH] = {};
  u32 got = 0;
  nffs_ReadFile(fid, sig, TFS_VERSION_LENGTH, &got);
  nffs_CloseFile(fid);
  return got == TFS_VERSION_LENGTH && std::memcmp(sig, TFS_VERSION_SIGNATURE, TFS_VERSION_LENGTH) == 0;
}

bool nand_write_version() {
  int fid;
  if (nffs_OpenFile(TFS3FsFiles[TFS_VERSION_FILE], "wb", &fid) != FFS_SUCCESS) return false;
  u32 done = 0;
  nffs_WriteFile(fid, TFS_VERSION_SIGNATURE, TFS_VERSION_LENGTH, &done);
  nffs_CloseFile(fid);
  return done == TFS_VERSION_LENGTH;
}

void mount_failed(int r) {
  TFS_trace("Mount Drv 0 error code = %d\n", r);
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, TFS_ERR_NAND_MOUNT | static_cast<u8>(r));
}

}  // namespace

bool FileSystemInit() {
  gv_tfs_Mounted = false;
  din3_KickWatchdog();
  int r = ffsMountVol(0);
  if (r == FFS_FORMATERR) {
    // No file system on the chip (a new one, or its layout lost): this volume is made.
    if (ffsFormatVol(0) == FFS_SUCCESS) r = ffsMountVol(0);
  }
  if (r != FFS_SUCCESS && r != FFS_MOUNTED) {
    mount_failed(r);
    return false;
  }
  ffsSetDrv(0);
  gv_tfs_Mounted = true;
  if (nand_version_valid()) {
    TFS_trace("===== Drive 0 is successfully mounted.\n");
    din3_KickWatchdog();
    tfs_CreateDirectories();
    return false;
  }
  // No version file (a reset removed it) or another signature: this volume,
  // and nothing else, is formatted and given its directories and version file.
  ffsUmountVol(0);
  gv_tfs_Mounted = false;
  r = ffsFormatVol(0);
  if (r == FFS_SUCCESS) r = ffsMountVol(0);
  if (r != FFS_SUCCESS) {
    mount_failed(r);
    return false;
  }
  gv_tfs_Mounted = true;
  tfs_CreateDirectories();
  if (!nand_write_version()) TFS_trace("Write File(%s) error code = %d\n", TFS3FsFiles[TFS_VERSION_FILE], FFS_ERROR);
  TFS_trace("===== Drive 0 formatted and mounted.\n");
  return false;
}
