// Generic file layer: the only road from handset code to files. POSIX-like
// streams, descriptors, directories, paths and volumes, routed to the
// registered file systems; a current directory and an error number per process.
#pragma once

#include <cstdint>

#include "basictypes.h"

typedef char t_gfl_Path;     // NUL-terminated, buffers of GFL_PATH_SIZE
typedef char t_gfl_VolName;  // NUL-terminated, no slash
inline constexpr unsigned GFL_PATH_SIZE = 256;

typedef s32 t_gfl_filedes_t;  // bits 31-24 file system, bits 23-0 its descriptor
typedef s32 t_gfl_size_t;
typedef s32 t_gfl_off_t;
typedef u32 t_gfl_mode_t;
typedef u32 t_gfl_ino_t;
typedef u32 t_gfl_dev_t;
typedef u32 t_gfl_nlink_t;
typedef u32 t_gfl_time_t;
typedef u32 t_gfl_fid_t;
typedef u16 t_gfl_uid_t;
typedef u16 t_gfl_gid_t;

typedef struct st_gfl_DirOrFile {
  u8 v_UsedFS;
  void* p_NotUsed;
} t_gfl_DirOrFile;

typedef struct st_gfl_FILE {
  u8 v_UsedFS;
  void* p_FileStruct;  // the file system's stream, or (stream emulation) the descriptor
} t_gfl_FILE;

typedef struct st_gfl_dirent {
  char v_gfl_d_name[256];
} t_gfl_dirent;

typedef struct st_gfl_DIR {
  u8 v_UsedFS;
  void* p_DirStruct;
  t_gfl_dirent v_Dirent;
} t_gfl_DIR;

typedef struct st_gfl_Stat {
  t_gfl_mode_t s_gfl_st_mode;
  t_gfl_ino_t v_gfl_st_ino;
  t_gfl_dev_t v_gfl_st_dev;
  t_gfl_dev_t v_gfl_st_rdev;
  t_gfl_nlink_t v_gfl_st_nlink;
  t_gfl_uid_t v_gfl_st_uid;
  t_gfl_gid_t v_gfl_st_gid;
  t_gfl_off_t v_gfl_st_size;
  t_gfl_time_t s_gfl_st_atime;
  t_gfl_time_t s_gfl_st_mtime;
  t_gfl_time_t s_gfl_st_ctime;
} t_gfl_Stat;

typedef struct st_gfl_Vstat {
  s32 v_TotalSize;
  s32 v_FreeSize;
  s32 v_MaxFileSize;
  u8 s_Info;  // bit 0: filled
} t_gfl_Vstat;

typedef struct st_gfl_VstatX {
  u32 v_SectSize, v_NumSects, v_UsedSects, v_AvailSects, v_Sects2Recycle, v_WearCount;
  u32 v_ClustSize, v_NumClusts, v_UsedClusts, v_FreeClusts;
} t_gfl_VstatX;

typedef struct st_gfl_QuotaInfo {
  u32 v_quota, v_reserved, v_reserved_below, v_free_below, v_used;
} t_gfl_QuotaInfo;

// Mode word of the layer.
inline constexpr t_gfl_mode_t GFL_S_IFDIR = 0x001;
inline constexpr t_gfl_mode_t GFL_S_ISUID = 0x002;
inline constexpr t_gfl_mode_t GFL_S_ISGID = 0x004;
inline constexpr t_gfl_mode_t GFL_S_IRUSR = 0x008;
inline constexpr t_gfl_mode_t GFL_S_IWUSR = 0x010;
inline constexpr t_gfl_mode_t GFL_S_IXUSR = 0x020;
inline constexpr t_gfl_mode_t GFL_S_IRGRP = 0x040;
inline constexpr t_gfl_mode_t GFL_S_IWGRP = 0x080;
inline constexpr t_gfl_mode_t GFL_S_IXGRP = 0x100;
inline constexpr t_gfl_mode_t GFL_S_IROTH = 0x200;
inline constexpr t_gfl_mode_t GFL_S_IWOTH = 0x400;
inline constexpr t_gfl_mode_t GFL_S_IXOTH = 0x800;

// Open flags of gfl03_02Open.
inline constexpr int GFL_O_RDONLY = 0x01;
inline constexpr int GFL_O_WRONLY = 0x02;
inline constexpr int GFL_O_APPEND = 0x04;
inline constexpr int GFL_O_CREAT = 0x08;
inline constexpr int GFL_O_EXCL = 0x10;
inline constexpr int GFL_O_TRUNC = 0x20;
inline constexpr int GFL_O_RDWR = 0x40;
// Access bits of gfl05_10Access; seek origins.
inline constexpr int GFL_R_OK = 1, GFL_W_OK = 2, GFL_X_OK = 4;
inline constexpr int GFL_SEEK_SET = 0, GFL_SEEK_CUR = 1, GFL_SEEK_END = 2;

// Error numbers of the layer.
inline constexpr s16 GFL_ENOERROR = 0;
inline constexpr s16 GFL_EUNSPECIFIED = -1;
inline constexpr s16 GFL_E2BIG = 1;
inline constexpr s16 GFL_EACCES = 2;
inline constexpr s16 GFL_EAGAIN = 3;
inline constexpr s16 GFL_EBADF = 4;
inline constexpr s16 GFL_EBADMSG = 5;
inline constexpr s16 GFL_EBUSY = 6;
inline constexpr s16 GFL_ECANCELED = 7;
inline constexpr s16 GFL_ECHILD = 8;
inline constexpr s16 GFL_EDEADLK = 9;
inline constexpr s16 GFL_EDOM = 10;
inline constexpr s16 GFL_EEXIST = 11;
inline constexpr s16 GFL_EFAULT = 12;
inline constexpr s16 GFL_EFBIG = 13;
inline constexpr s16 GFL_EINPROGRESS = 14;
inline constexpr s16 GFL_EINTR = 15;
inline constexpr s16 GFL_EINVAL = 16;
inline constexpr s16 GFL_EIO = 17;
inline constexpr s16 GFL_EISDIR = 18;
inline constexpr s16 GFL_EMFILE = 19;
inline constexpr s16 GFL_EMLINK = 20;
inline constexpr s16 GFL_EMSGSIZE = 21;
inline constexpr s16 GFL_ENAMETOOLONG = 22;
inline constexpr s16 GFL_ENFILE = 23;
inline constexpr s16 GFL_ENODEV = 24;
inline constexpr s16 GFL_ENOENT = 25;
inline constexpr s16 GFL_ENOEXEC = 26;
inline constexpr s16 GFL_ENOLCK = 27;
inline constexpr s16 GFL_ENOMEM = 28;
inline constexpr s16 GFL_ENOSPC = 29;
inline constexpr s16 GFL_ENOSYS = 30;
inline constexpr s16 GFL_ENOTDIR = 31;
inline constexpr s16 GFL_ENOTEMPTY = 32;
inline constexpr s16 GFL_ENOTSUP = 33;
inline constexpr s16 GFL_ENOTTY = 34;
inline constexpr s16 GFL_ENXIO = 35;
inline constexpr s16 GFL_EPERM = 36;
inline constexpr s16 GFL_EPIPE = 37;
inline constexpr s16 GFL_ERANGE = 38;
inline constexpr s16 GFL_EROFS = 39;
inline constexpr s16 GFL_ESPIPE = 40;
inline constexpr s16 GFL_ESRCH = 41;
inline constexpr s16 GFL_ETIMEDOUT = 42;
inline constexpr s16 GFL_EXDEV = 43;
inline constexpr s16 GFL_EFLASHREAD = 44;
inline constexpr s16 GFL_EVOLBUSY = 45;
inline constexpr s16 GFL_ESEQUENCE = 46;
inline constexpr s16 GFL_EMOUNTINIT = 47;
inline constexpr s16 GFL_ERECORDING = 48;
inline constexpr s16 GFL_ESETBUF = 49;
inline constexpr s16 GFL_ECWDREMOVED = 50;
static_assert(GFL_EXDEV == 43 && GFL_ECWDREMOVED == 50);

// The last error number stored for any process (kept for compatibility; each
// process reads its own with gfl11_01Errno).
extern s16 gv_TffsErrorCode;

// ---- streams ----
t_gfl_FILE* gfl02_02Fopen(const t_gfl_Path* pp_Path, const char* pp_Mode);
int gfl02_01Fclose(t_gfl_FILE* pp_Stream);
t_gfl_size_t gfl02_03Fread(void* pp_Buffer, t_gfl_size_t vp_Size, t_gfl_size_t vp_Count, t_gfl_FILE* pp_Stream);
t_gfl_size_t gfl02_04Fwrite(const void* pp_Buffer, t_gfl_size_t vp_Size, t_gfl_size_t vp_Count, t_gfl_FILE* pp_Stream);
int gfl02_035Fseek(t_gfl_FILE* pp_Stream, t_gfl_off_t vp_Offset, int vp_Origin);
t_gfl_off_t gfl02_038Ftell(t_gfl_FILE* pp_Stream);
int gfl02_040Feof(t_gfl_FILE* pp_Stream);
int gfl02_041Fflush(t_gfl_FILE* pp_Stream);
int gfl02_042Fferror(t_gfl_FILE* pp_Stream);
int gfl02_05Fileno(t_gfl_FILE* pp_Stream);
int gfl02_06Setbuf(t_gfl_FILE* pp_Stream, char* pp_Buffer);
void gfl02_50Rewind(t_gfl_FILE* pp_Stream);
int gfl02_51RewindDir(t_gfl_DIR* pp_Dir);

// ---- descriptors ----
t_gfl_filedes_t gfl03_02Open(const t_gfl_Path* pp_Path, int vp_Flags, t_gfl_mode_t vp_Mode);
int gfl03_01Close(t_gfl_filedes_t vp_Fd);
t_gfl_size_t gfl03_03Read(t_gfl_filedes_t vp_Fd, void* pp_Buffer, t_gfl_size_t vp_Count);
t_gfl_size_t gfl03_04Write(t_gfl_filedes_t vp_Fd, const void* pp_Buffer, t_gfl_size_t vp_Count);
t_gfl_off_t gfl03_035Lseek(t_gfl_filedes_t vp_Fd, t_gfl_off_t vp_Offset, int vp_Origin);
int gfl03_041Sync(t_gfl_filedes_t vp_Fd);
int gfl03_05Ftruncate(t_gfl_filedes_t vp_Fd, t_gfl_off_t vp_Length);
int gfl03_06Fstat(t_gfl_filedes_t vp_Fd, t_gfl_Stat* pp_Stat);

// ---- directories ----
t_gfl_DIR* gfl04_02Opendir(const t_gfl_Path* pp_Path);
t_gfl_dirent* gfl04_03Readdir(t_gfl_DIR* pp_Dir);
int gfl04_01Closedir(t_gfl_DIR* pp_Dir);

// ---- paths ----
int gfl05_01Chdir(const t_gfl_Path* pp_Path);
t_gfl_Path* gfl05_02Getcwd(t_gfl_Path* pp_Buffer, t_gfl_size_t vp_Size);
int gfl05_03Mkdir(const t_gfl_Path* pp_Path, t_gfl_mode_t vp_Mode);
int gfl05_04Remove(const t_gfl_Path* pp_Path);
int gfl05_055Rmdir(const t_gfl_Path* pp_Path);
int gfl05_05Rename(const t_gfl_Path* pp_Old, const t_gfl_Path* pp_New);
int gfl05_06Stat(const t_gfl_Path* pp_Path, t_gfl_Stat* pp_Stat);
int gfl05_07Truncate(const t_gfl_Path* pp_Path, t_gfl_off_t vp_Length);
int gfl05_08Chmod(const t_gfl_Path* pp_Path, t_gfl_mode_t vp_Mode);
int gfl05_09Link(const t_gfl_Path* pp_Existing, const t_gfl_Path* pp_New);
int gfl05_10Access(const t_gfl_Path* pp_Path, int vp_Bits);
int gfl05_11Attribute(const t_gfl_Path* pp_Path, t_gfl_mode_t vp_Mask, t_gfl_mode_t* pp_Mode);
t_gfl_fid_t gfl05_12GetFileNo(const t_gfl_Path* pp_Path);
t_gfl_Path* gfl05_13GetFileName(t_gfl_fid_t vp_Fid, t_gfl_Path* pp_Buffer, t_gfl_size_t vp_Size);
t_gfl_Path* gfl05_14GetPathName(t_gfl_fid_t vp_Fid, t_gfl_Path* pp_Buffer, t_gfl_size_t vp_Size);
typedef int (*t_gfl_DirentCompare)(const t_gfl_dirent*, const t_gfl_dirent*);
int gfl05_15SortDir(const t_gfl_Path* pp_Path, t_gfl_DirentCompare pp_Compare);
int gfl05_16GetQuota(const t_gfl_Path* pp_Path, u32* pp_Quota, u32* pp_Free);
int gfl05_17GetQuotaMinMax(const t_gfl_Path* pp_Path, t_gfl_QuotaInfo* pp_Info);
int gfl05_18MkdirMinMax(const t_gfl_Path* pp_Path, t_gfl_mode_t vp_Mode, u32 vp_Reserved, u32 vp_Quota);
t_gfl_filedes_t gfl05_19Creat(const t_gfl_Path* pp_Path, t_gfl_mode_t vp_Mode);
int gfl05_20UnLink(const t_gfl_Path* pp_Path);

// ---- volumes ----
int gfl06_01Formatvol(const t_gfl_VolName* pp_Vol);
int gfl06_02Mountflash(const t_gfl_VolName* pp_Vol);
int gfl06_03Unmountflash(const t_gfl_VolName* pp_Vol);
int gfl06_04Vstat(const t_gfl_VolName* pp_Vol, t_gfl_Vstat* pp_Vstat);
int gfl06_05VstatX(const t_gfl_VolName* pp_Vol, t_gfl_VstatX* pp_VstatX);
int gfl06_05Vclean(const t_gfl_VolName* pp_Vol);
int gfl06_05DisSync(const t_gfl_VolName* pp_Vol);
int gfl06_06EnSync(const t_gfl_VolName* pp_Vol);
int gfl06_09NeedRecycle(const t_gfl_VolName* pp_Vol);

// ---- auxiliary ----
int gfl01_01IsDirWithStat(const t_gfl_Path* pp_Path);
int gfl01_02IsRegWithStat(const t_gfl_Path* pp_Path);
s16 gfl11_01Errno();
void gfl00_01Initialisations();
int gfl00_02NotAvailable(void* pp_Stream);

// ---- misuse codes (blocking unless said) ----
inline constexpr u32 GFL_ERR_ROUTE_NO_SLOT = 0xFF070102;
inline constexpr u32 GFL_ERR_ROUTE_RELATIVE = 0xFF070101;
inline constexpr u32 GFL_ERR_ROUTE_NO_VOLUME = 0xFF070100;
inline constexpr u32 GFL_ERR_VOLNAME_NO_SLOT = 0xFF070301;
inline constexpr u32 GFL_ERR_VOLNAME_UNKNOWN = 0xFF070300;
inline constexpr u32 GFL_ERR_FOPEN_NO_PATH = 0xFF020200;
inline constexpr u32 GFL_ERR_CHDIR_NO_SLOT = 0xFF050100;
inline constexpr u32 GFL_ERR_ERRNO_NO_SLOT = 0xFF0A0100;
inline constexpr u32 GFL_ERR_FOPEN_MODE = 0xFF080200;
inline constexpr u32 GFL_ERR_NOT_AVAILABLE = 0xFF000200;  // non-blocking
