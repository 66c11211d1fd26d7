// The flash file system (a platform component): the operations the generic
// file layer's bindings call, its records and its error numbers.
//
// Every operation runs in the calling task, serialised by the file system's
// own semaphore; on failure it returns -1 (NULL for handles) and leaves its
// error number in the calling task's record of the porting layer
// (tffsenv[getTaskId()].error). The operations carry the suffix FFS so that
// on the PC they never stand in for the host's own chdir, stat or mkdir.
#pragma once

#include "basictypes.h"

// Error numbers of the file system.
inline constexpr int FFS_EPERM = 1;
inline constexpr int FFS_ENOENT = 2;
inline constexpr int FFS_EIO = 5;
inline constexpr int FFS_ENXIO = 6;  // no file system on the volume: blank, or its format unreadable
inline constexpr int FFS_EBADF = 9;
inline constexpr int FFS_ENOMEM = 12;
inline constexpr int FFS_EACCES = 13;
inline constexpr int FFS_EBUSY = 16;
inline constexpr int FFS_EEXIST = 17;
inline constexpr int FFS_EXDEV = 18;
inline constexpr int FFS_ENODEV = 19;  // no such volume
inline constexpr int FFS_ENOTDIR = 20;
inline constexpr int FFS_EISDIR = 21;
inline constexpr int FFS_EINVAL = 22;
inline constexpr int FFS_EMFILE = 24;
inline constexpr int FFS_EFBIG = 27;
inline constexpr int FFS_ENOSPC = 28;
inline constexpr int FFS_ENOSYS = 30;
inline constexpr int FFS_ENAMETOOLONG = 38;
inline constexpr int FFS_ENOTEMPTY = 41;
inline constexpr int FFS_EFLASHREAD = 43;

// Open flags of openFFS.
inline constexpr int FFS_O_WRONLY = 0x01;
inline constexpr int FFS_O_RDWR = 0x02;
inline constexpr int FFS_O_APPEND = 0x04;
inline constexpr int FFS_O_CREAT = 0x08;
inline constexpr int FFS_O_EXCL = 0x10;
inline constexpr int FFS_O_TRUNC = 0x20;
// Mode bits: POSIX permissions, set-id bits and the directory type bit.
inline constexpr u16 FFS_S_IFDIR = 0x4000;
inline constexpr u16 FFS_S_ISUID = 0x0800;
inline constexpr u16 FFS_S_ISGID = 0x0400;
// access() bits.
inline constexpr int FFS_R_OK = 4;
inline constexpr int FFS_W_OK = 2;
inline constexpr int FFS_X_OK = 1;

typedef struct st_FfsStat {
  u32 st_dev, st_ino, st_nlink, st_rdev;
  s32 st_size;
  u32 st_access_time, st_modify_time, st_change_time;  // packed date and time stamps (timeAL)
  u16 st_mode, st_uid, st_gid;
} t_FfsStat;

// Volume status: word 0 the type (1 sector-organised: sector size, number of
// sectors, used, available, to recycle, one further word, wear count).
typedef struct st_FfsVstat {
  u32 a_Word[8];
} t_FfsVstat;

typedef struct st_FfsDirent {
  char d_name[256];
} t_FfsDirent;

typedef struct st_FfsDir FFS_DIR;    // a directory being listed
typedef struct st_FfsFile FFS_FILE;  // the file system's stream of an open descriptor

// The flash driver of a volume: the porting layer's hooks.
typedef struct st_FfsDriver {
  int (*write_byte)(u32 addr, u8 data, void* vol);
  int (*write_page)(const u8* buffer, u32 addr, void* vol);
  int (*read_page)(u8* buffer, u32 addr, void* vol);
  int (*erase_block)(u32 addr, void* vol);
  int (*page_erased)(u32 addr, void* vol);
} t_FfsDriver;

typedef struct st_FfsVol {
  const char* name;
  int type;
  u32 block_size, page_size, num_blocks, mem_base;
  void* vol;
  u32 flags;
  t_FfsDriver driver;
} FfsVol;

// Start-up: a module entry takes request 0 (initialise); FfsAddVol registers a
// volume (0 done, -1 refused).
typedef void* (*t_FfsModuleEntry)(int request);
void* FfsModule(int request);
int FfsAddVol(const FfsVol* pp_Vol);
// A new start of the processor: what the file system kept in memory (its start, the registered
// volume and its mount, open files and directories) is gone, as a reset leaves the RAM; the
// flash keeps its content. The next call starts the file system again.
void restartFFS();

int chdirFFS(const char* path);
char* getcwdFFS(char* buffer, int size);
int formatFFS(const char* volume);
int mountFFS(const char* volume);
int unmountFFS(const char* volume);
int vstatFFS(const char* volume, t_FfsVstat* pp_Vstat);
int vcleanFFS(const char* volume);  // 1 more to clean, 0 nothing left, -1 failure
int need_recycleFFS(const char* volume);
int disable_syncFFS(const char* volume);
int enable_syncFFS(const char* volume);

int openFFS(const char* path, int flags, int perm);
int creatFFS(const char* path, int mode);
int closeFFS(int fd);
int readFFS(int fd, void* buffer, u32 count);
int writeFFS(int fd, const void* buffer, u32 count);
s32 lseekFFS(int fd, s32 offset, int origin);
int ftruncateFFS(int fd, s32 length);
int fstatFFS(int fd, t_FfsStat* pp_Stat);
int syncFFS(int fd);
FFS_FILE* fdopenFFS(int fd, const char* mode);
int feofFFS(FFS_FILE* stream);
int fflushFFS(FFS_FILE* stream);
int ferrorFFS(FFS_FILE* stream);
int filenoFFS(FFS_FILE* stream);
void setbufFFS(FFS_FILE* stream, char* buffer);

int mkdirFFS(const char* path, int mode);
int mkdir_min_maxFFS(const char* path, int mode, u32 reserved, u32 quota);
int rmdirFFS(const char* path);
int removeFFS(const char* path);
int unlinkFFS(const char* path);
int renameFFS(const char* from, const char* to);
int truncateFFS(const char* path, s32 length);
int chmodFFS(const char* path, int mode);
int linkFFS(const char* existing, const char* link);
int accessFFS(const char* path, int bits);
int statFFS(const char* path, t_FfsStat* pp_Stat);
int sortdirFFS(const char* path, int (*cmp)(const t_FfsDirent*, const t_FfsDirent*));
FFS_DIR* opendirFFS(const char* path);
t_FfsDirent* readdirFFS(FFS_DIR* dir);
int rewinddirFFS(FFS_DIR* dir);
int closedirFFS(FFS_DIR* dir);
