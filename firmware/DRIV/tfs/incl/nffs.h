// NAND flash file system: a FAT-style volume on the NAND translation layer
// (nftl.h). Clusters of one erase block (32 sectors of 512 bytes), a 16-bit
// allocation table (254 entries per table sector behind a 4-byte header),
// directories of 64-byte slots with one-byte name sums, a 4-buffer block cache
// and a 6-sector table cache. Every writing operation is one transaction of the
// translation layer, so a power loss leaves it done or not done.
//
// In this build the NAND volume is not enabled: the public ffs* operations
// answer fixed codes and nothing starts the volume. A board with NAND sets
// gv_nffs_Enabled before its start, and the same operations then reach the
// engine (nffs_*), which is built and tested whole.
#pragma once

#include "basictypes.h"
#include "gfl.h"

typedef enum _FS_ErrorCode {
  FFS_SUCCESS = 0,
  FFS_MOUNTED = 1,
  FFS_NOTMOUNTED = 2,
  FFS_MEDIAERR = 3,
  FFS_FORMATERR = 4,
  FFS_MEMORYERR = 5,
  FFS_ECCERR = 6,
  FFS_FULL = 7,
  FFS_INVALIDFID = 8,
  FFS_NOTOPENED = 9,
  FFS_MAXOPEN = 10,
  FFS_NOTFOUND = 11,
  FFS_POSITIONERR = 12,
  FFS_PERMISSIONERR = 13,
  FFS_FILEEXIST = 14,
  FFS_INVALIDPATH = 15,
  FFS_DIRBUSY = 16,
  FFS_ALIGNMENTERR = 17,
  FFS_MAXFILE = 18,
  FFS_MAXDIR = 19,
  FFS_PANIC = 20,
  FFS_ERROR = 21,
  FFS_BUFFER_FULL = 22,
  FFS_ALMOST_FULL = 23,
  NUM_OF_FS_ERR = 24
} FS_ErrorCode;

typedef enum _FS_Attb {
  FM_NORMAL = 0,
  FM_READONLY = 1,
  FM_HIDDEN = 3,
  FM_SYSTEM = 5,
  FM_ARCHIVE = 8,
  FM_DRM = 4096
} FS_Attb;

inline constexpr u32 NFFS_SIGNATURE = 0x4E464653;  // "NFFS"
inline constexpr u32 NFFS_CLUSTER_SIZE = 16384, NFFS_SECTORS_IN_CLUSTER = 32, NFFS_SECTOR = 512;
inline constexpr u32 NFFS_SLOT = 64, NFFS_SLOTS_PER_CLUSTER = 256, NFFS_FAT_PER_SECTOR = 254;
inline constexpr unsigned NFFS_MAX_OPEN = 32, NFFS_MAX_NAME = 43, NFFS_MAX_PATH = 512;
inline constexpr u8 NFFS_STATUS_FILE = 1, NFFS_STATUS_DIR = 2;

typedef struct st_VOL_INFO {
  u32 NumClusters;
  u32 ClusterSize;
  u32 FreeClusters;
  u32 UsedClusters;
  u32 NumOpened;
} VOL_INFO;

typedef struct st_TFS_FILE_INFO {
  u8 type;  // NFFS_STATUS_FILE or NFFS_STATUS_DIR
  u8 name_sum;
  u32 first_cluster;
  u32 attr;
  u32 date;
  u32 size;
} TFS_FILE_INFO;

typedef struct st_BOOTRECORD_T {
  u32 signature;
  u32 cluster_size;
  u32 num_clusters;
  u32 sectors_in_cluster;
  u32 dir_entry_size;
  u32 FAT_start_sector;
  u32 num_FAT_sectors;
  u32 num_ECC_sectors;
  u32 fat_disk_cache_start;
  u32 num_fat_disk_cache_sectors;
  u32 num_fat_disk_cache_clusters;
  u32 root_start;
  u32 ecc;  // CRC-32 of bytes 0-47
} BOOTRECORD_T;

// ---- public operations (fixed answers while the volume is not enabled) --------------------
extern bool gv_nffs_Enabled;                                           // false in this build
int ffsFormatVol(int vp_Drv);                                          // 3
int ffsMountVol(int vp_Drv);                                           // 3 (enabled: 0 mounted, 1 already mounted)
int ffsUmountVol(int vp_Drv);                                          // 0
int ffsSetDrv(int vp_Drv);                                             // 3
int ffsGetDrv();                                                       // 21
int ffsSyncVol(int vp_Drv);                                            // 0
int ffsCheck(int vp_Drv);                                              // 3
int ffsGetVolInfo(int vp_Drv, VOL_INFO* pp_Info);                      // 3
int ffsGetFileSize(const char* pp_Path, u32* pp_Size);                 // 3
int ffsCreateDir(const char* pp_Path, int vp_Mode);                    // 3
int ffsOpenDir(const char* pp_Path, int* pp_Handle);                   // 3
int ffsReadDir(int vp_Handle, char* pp_Name, TFS_FILE_INFO* pp_Info);  // 3
int ffsRewindDir(int vp_Handle);                                       // 3
int ffsCloseDir(int vp_Handle);                                        // 3
int ffsRemoveDir(const char* pp_Path);                                 // 3
int ffsChangeDir(const char* pp_Path);                                 // 3
int ffsPwd(char* pp_Buf, unsigned vp_Size);                            // 3
void ffsSeekFile(int vp_Fid, int vp_Whence, s32 vp_Offset);            // no effect
// Bridged onto the generic file layer.
int ffsChangeFileAttr(const char* pp_Path, int vp_Attr);
int ffsGetNumOfFiles(t_gfl_DIR* pp_Dir, u32* pp_Count, unsigned vp_DirIndex);

// ---- engine ------------------------------------------------------------------------------------
// Lays out the translation layer and an empty volume (boot record, table, root).
int nffs_FormatVol(int vp_Drv);
int nffs_MountVol(int vp_Drv);
int nffs_UmountVol(int vp_Drv);
int nffs_SyncVol(int vp_Drv);
// Files: modes as fopen ("r", "w", "a", with "+"; "b" ignored); ids 0-31.
int nffs_OpenFile(const char* pp_Path, const char* pp_Mode, int* pp_Fid);
int nffs_CloseFile(int vp_Fid);
int nffs_ReadFile(int vp_Fid, void* pp_Buf, u32 vp_Count, u32* pp_Done);
int nffs_WriteFile(int vp_Fid, const void* pp_Buf, u32 vp_Count, u32* pp_Done);
// Whence 0 set, 1 current, 2 end; a negative result becomes 0; the size and the
// asked position are reported, the stored position is limited to the size.
int nffs_SeekFile(int vp_Fid, int vp_Whence, s32 vp_Offset, u32* pp_Size, u32* pp_Pos);
int nffs_TruncateFile(int vp_Fid, u32 vp_Size);
int nffs_RemoveFile(const char* pp_Path);
int nffs_Rename(const char* pp_Old, const char* pp_New);
int nffs_GetFileSize(const char* pp_Path, u32* pp_Size);
int nffs_CreateDir(const char* pp_Path);
int nffs_RemoveDir(const char* pp_Path);
int nffs_ChangeDir(const char* pp_Path);
int nffs_Pwd(char* pp_Buf, unsigned vp_Size);
int nffs_OpenDir(const char* pp_Path, int* pp_Handle);
// Next entry ("." and ".." skipped): FFS_NOTFOUND at the end.
int nffs_ReadDir(int vp_Handle, char* pp_Name44, TFS_FILE_INFO* pp_Info);
int nffs_RewindDir(int vp_Handle);
int nffs_CloseDir(int vp_Handle);
int nffs_GetVolInfo(int vp_Drv, VOL_INFO* pp_Info);
// Consistency check and repair; the number of repairs made.
int nffs_Check(int vp_Drv, u32* pp_Repairs);
// Free-space probe of the wear levelling: the first sector of a free cluster
// (0 none) and the disk-cache cluster (0xFFFFFFFF while not mounted); 0.
int ffsNotUsedArea(int vp_Drv, u32* pp_FirstSector, u32* pp_CacheCluster);
// Forgets the engine's RAM state, as a power-on does.
void nffs_PowerOnReset();
