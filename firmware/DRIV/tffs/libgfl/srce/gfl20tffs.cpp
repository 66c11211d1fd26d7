// Binding of the flash file system into the generic file layer: its operation
// table, mode, flag and record conversions, and its error translation.
#include "basictypes.h"
#include <cstring>

#include "din3def.h"
#include "gfl.h"
#include "gflfs.h"
#include "rtkgener.h"
#include "tffs.h"
#include "tffsal.h"

extern const s16 a_gfl_TffsErrorsTranslation[GFL_TFFS_ERRNO_ROWS] = {
    -1,          // 0
    GFL_EPERM,   // 1
    GFL_ENOENT,  // 2
    -1,          // 3
    GFL_EINTR,   // 4
    GFL_EIO,     // 5
    GFL_ENXIO,   // 6
    -1,
    -1,         // 7, 8
    GFL_EBADF,  // 9
    -1,
    -1,           // 10, 11
    GFL_ENOMEM,   // 12
    GFL_EACCES,   // 13
    GFL_EFAULT,   // 14
    -1,           // 15
    GFL_EBUSY,    // 16
    GFL_EEXIST,   // 17
    GFL_EXDEV,    // 18
    -1,           // 19
    GFL_ENOTDIR,  // 20
    GFL_EISDIR,   // 21
    GFL_EINVAL,   // 22
    GFL_ENFILE,   // 23
    GFL_EMFILE,   // 24
    GFL_ENOTTY,   // 25
    -1,           // 26
    GFL_EFBIG,    // 27
    GFL_ENOSPC,   // 28
    -1,
    -1,
    -1,
    -1,          // 29-32
    GFL_EDOM,    // 33
    GFL_ERANGE,  // 34
    -1,
    -1,
    -1,                // 35-37
    GFL_ENAMETOOLONG,  // 38
    -1,
    -1,              // 39, 40
    GFL_ENOTEMPTY,   // 41
    -1,              // 42
    GFL_EFLASHREAD,  // 43
};

s16 gfl20_98TffsErrno() { return static_cast<s16>(tffsenv[getTaskId()].error); }

// A number beyond the table is a failure all the same: the generic -1, never "no error".
s16 gfl20_99TffsErrnoTranslation(u8 vp_FsErrno) {
  return vp_FsErrno < GFL_TFFS_ERRNO_ROWS ? a_gfl_TffsErrorsTranslation[vp_FsErrno] : GFL_EUNSPECIFIED;
}

// Layer bits 3-11 (and 1, 2 with the set-id bits) to POSIX bits.
u32 gfl20_100TffsGetTffsMode(t_gfl_mode_t vp_Mode, bool vp_WithSetIds) {
  u32 m = 0;
  for (int bit = 3; bit <= 11; ++bit)
    if (vp_Mode & (1u << bit)) m |= 0x100u >> (bit - 3);
  if (vp_WithSetIds) {
    if (vp_Mode & GFL_S_ISUID) m |= FFS_S_ISUID;
    if (vp_Mode & GFL_S_ISGID) m |= FFS_S_ISGID;
  }
  return m;
}

t_gfl_mode_t gfl20_101TffsGetGFLMode(u32 vp_TffsMode) {
  t_gfl_mode_t m = 0;
  if (vp_TffsMode & FFS_S_ISUID) m |= GFL_S_ISUID;
  if (vp_TffsMode & FFS_S_ISGID) m |= GFL_S_ISGID;
  for (int bit = 3; bit <= 11; ++bit)
    if (vp_TffsMode & (0x100u >> (bit - 3))) m |= 1u << bit;
  return m;
}

int gfl20_102TffsOpenFlags(int vp_GflFlags) {
  int f = 0;
  if (vp_GflFlags & GFL_O_WRONLY) f |= FFS_O_WRONLY;
  if (vp_GflFlags & GFL_O_RDWR) f |= FFS_O_RDWR;
  if (vp_GflFlags & GFL_O_APPEND) f |= FFS_O_APPEND;
  if (vp_GflFlags & GFL_O_CREAT) f |= FFS_O_CREAT;
  if (vp_GflFlags & GFL_O_EXCL) f |= FFS_O_EXCL;
  if (vp_GflFlags & GFL_O_TRUNC) f |= FFS_O_TRUNC;
  // Both write-only and read-write asked: the file system's value 3 (read and write).
  if ((vp_GflFlags & GFL_O_WRONLY) && (vp_GflFlags & GFL_O_RDWR)) f = (f & ~3) | 3;
  return f;
}

namespace {

s32 low(t_gfl_filedes_t fd) { return fd & 0x00FFFFFF; }
int fd_of(const t_gfl_FILE* f) {
  return static_cast<int>(low(static_cast<t_gfl_filedes_t>(reinterpret_cast<std::intptr_t>(f->p_FileStruct))));
}

void convert(const t_FfsStat& s, t_gfl_Stat* out) {
  out->s_gfl_st_mode = gfl20_101TffsGetGFLMode(s.st_mode) | ((s.st_mode & FFS_S_IFDIR) ? GFL_S_IFDIR : 0);
  out->v_gfl_st_ino = s.st_ino;
  out->v_gfl_st_dev = s.st_dev;
  out->v_gfl_st_rdev = s.st_rdev;
  out->v_gfl_st_nlink = s.st_nlink;
  out->v_gfl_st_uid = s.st_uid;
  out->v_gfl_st_gid = s.st_gid;
  out->v_gfl_st_size = s.st_size;
  out->s_gfl_st_atime = s.st_access_time;
  out->s_gfl_st_mtime = s.st_modify_time;
  out->s_gfl_st_ctime = s.st_change_time;
}

int gfl20_01TffsChdir(const t_gfl_Path* p) { return chdirFFS(p); }
int gfl20_02TffsClose(t_gfl_filedes_t fd) { return closeFFS(low(fd)); }
int gfl20_03TffsClosedir(t_gfl_DIR* d) {
  int r = closedirFFS(static_cast<FFS_DIR*>(d->p_DirStruct));
  RtkReleaseMemory(d);
  return r;
}
int gfl20_04TffsFclose(t_gfl_FILE*) {
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xFF140400);
  return -1;
}
t_gfl_FILE* gfl20_05TffsFopen(const t_gfl_Path*, const char*) {
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xFF140500);
  return nullptr;
}
int gfl20_06TffsFormatvol(const t_gfl_VolName* v) { return formatFFS(v); }
t_gfl_size_t gfl20_07TffsFread(void*, t_gfl_size_t, t_gfl_size_t, t_gfl_FILE*) {
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xFF140700);
  return -1;
}
int gfl20_075TffsFseek(t_gfl_FILE*, t_gfl_off_t, int) {
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xFF143D00);
  return -1;
}
t_gfl_off_t gfl20_078TffsFtell(t_gfl_FILE*) {
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xFF144E00);
  return -1;
}
int gfl20_079TffsFeof(t_gfl_FILE* f) {
  FFS_FILE* s = fdopenFFS(fd_of(f), nullptr);
  if (!s) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xFF144F00);
    return -1;
  }
  return feofFFS(s);
}
int gfl20_080TffsFflush(t_gfl_FILE* f) {
  FFS_FILE* s = fdopenFFS(fd_of(f), nullptr);
  if (!s) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xFF145000);
    return -1;
  }
  return fflushFFS(s);
}
int gfl20_081TffsFerror(t_gfl_FILE* f) {
  FFS_FILE* s = fdopenFFS(fd_of(f), nullptr);
  if (!s) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xFF145100);
    return -1;
  }
  return ferrorFFS(s);
}
t_gfl_size_t gfl20_08TffsFwrite(const void*, t_gfl_size_t, t_gfl_size_t, t_gfl_FILE*) {
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xFF140800);
  return -1;
}
t_gfl_Path* gfl20_09TffsGetcwd(t_gfl_Path* b, t_gfl_size_t n) { return getcwdFFS(b, n); }
t_gfl_off_t gfl20_095TffsLseek(t_gfl_filedes_t fd, t_gfl_off_t off, int origin) {
  if (origin < 0 || origin > 2) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xFF145F00);
    return -1;
  }
  return lseekFFS(low(fd), off, origin);
}
int gfl20_10TffsMkdir(const t_gfl_Path* p, t_gfl_mode_t m) {
  return mkdirFFS(p, static_cast<int>(gfl20_100TffsGetTffsMode(m, false)));
}
int gfl20_11TffsMountflash(const t_gfl_VolName* v) { return mountFFS(v); }
t_gfl_filedes_t gfl20_12TffsOpen(const t_gfl_Path* p, int flags, t_gfl_mode_t) {
  const int perm = (flags & GFL_O_CREAT) ? 0x1FF : 0;
  return openFFS(p, gfl20_102TffsOpenFlags(flags), perm);
}
t_gfl_DIR* gfl20_13TffsOpendir(const t_gfl_Path* p) {
  FFS_DIR* h = opendirFFS(p);
  if (!h) return nullptr;
  auto* d = static_cast<t_gfl_DIR*>(RtkGetMemory(sizeof(t_gfl_DIR)));
  if (!d) {
    closedirFFS(h);
    return nullptr;
  }
  d->v_UsedFS = 0;
  d->p_DirStruct = h;
  d->v_Dirent.v_gfl_d_name[0] = 0;
  return d;
}
t_gfl_size_t gfl20_14TffsRead(t_gfl_filedes_t fd, void* b, t_gfl_size_t n) {
  return readFFS(low(fd), b, static_cast<u32>(n));
}
t_gfl_dirent* gfl20_15TffsReaddir(t_gfl_DIR* d) {
  t_FfsDirent* e = readdirFFS(static_cast<FFS_DIR*>(d->p_DirStruct));
  if (!e) return nullptr;
  std::memcpy(d->v_Dirent.v_gfl_d_name, e->d_name, sizeof d->v_Dirent.v_gfl_d_name);
  d->v_Dirent.v_gfl_d_name[sizeof d->v_Dirent.v_gfl_d_name - 1] = 0;
  return &d->v_Dirent;
}
int gfl20_16TffsRemove(const t_gfl_Path* p) { return removeFFS(p); }
int gfl20_17TffsRename(const t_gfl_Path* a, const t_gfl_Path* b) { return renameFFS(a, b); }
int gfl20_175TffsRmdir(const t_gfl_Path* p) { return rmdirFFS(p); }
void gfl20_176TffsRewind(t_gfl_FILE*) {}
int gfl20_177TffsRewindDir(t_gfl_DIR* d) { return rewinddirFFS(static_cast<FFS_DIR*>(d->p_DirStruct)) == 0 ? 0 : -1; }
int gfl20_18TffsStat(const t_gfl_Path* p, t_gfl_Stat* out) {
  t_FfsStat s{};
  int r = statFFS(p, out ? &s : nullptr);
  if (r == 0 && out) convert(s, out);
  return r;
}
int gfl20_19TffsTruncate(const t_gfl_Path* p, t_gfl_off_t n) { return truncateFFS(p, n); }
int gfl20_20TffsUnmountflash(const t_gfl_VolName* v) { return unmountFFS(v); }
int gfl20_21TffsVstat(const t_gfl_VolName* v, t_gfl_Vstat* out) {
  t_FfsVstat s{};
  if (vstatFFS(v, &s) != 0) return -1;
  if (s.a_Word[0] != 1 && s.a_Word[0] != 2) return -1;
  if (!out) return 0;
  out->v_TotalSize = static_cast<s32>(s.a_Word[1] * s.a_Word[2]);
  out->v_FreeSize = out->v_MaxFileSize = static_cast<s32>(s.a_Word[1] * s.a_Word[4]);
  out->s_Info |= 1;
  return 0;
}
t_gfl_size_t gfl20_22TffsWrite(t_gfl_filedes_t fd, const void* b, t_gfl_size_t n) {
  return writeFFS(low(fd), b, static_cast<u32>(n));
}
int gfl20_24TffsSync(t_gfl_filedes_t fd) { return syncFFS(low(fd)); }
int gfl20_29TffsFfileno(t_gfl_FILE* f) {
  FFS_FILE* s = fdopenFFS(fd_of(f), nullptr);
  return s ? filenoFFS(s) : -1;
}
int gfl20_30TffsFsetbuf(t_gfl_FILE* f, char* b) {
  FFS_FILE* s = fdopenFFS(fd_of(f), nullptr);
  if (s) setbufFFS(s, b);
  return 0;
}
int gfl20_25TffsFtruncate(t_gfl_filedes_t fd, t_gfl_off_t n) { return ftruncateFFS(low(fd), n); }
int gfl20_28TffsFstat(t_gfl_filedes_t fd, t_gfl_Stat* out) {
  t_FfsStat s{};
  int r = fstatFFS(low(fd), out ? &s : nullptr);
  if (r == 0 && out) convert(s, out);
  return r;
}
int gfl20_23TffsChmod(const t_gfl_Path* p, t_gfl_mode_t m) {
  return chmodFFS(p, static_cast<int>(gfl20_100TffsGetTffsMode(m, true)));
}
int gfl20_26TffsLink(const t_gfl_Path* a, const t_gfl_Path* b) { return linkFFS(a, b); }
int gfl20_27TffsAccess(const t_gfl_Path* p, int bits) {
  int b = ((bits & GFL_R_OK) ? FFS_R_OK : 0) | ((bits & GFL_W_OK) ? FFS_W_OK : 0) | ((bits & GFL_X_OK) ? FFS_X_OK : 0);
  return accessFFS(p, b);
}
int gfl20_31TffsAttribute(const t_gfl_Path*, t_gfl_mode_t, t_gfl_mode_t*) { return -1; }
t_gfl_fid_t gfl20_32TffsGetFileNo(const t_gfl_Path*) { return static_cast<t_gfl_fid_t>(-1); }
t_gfl_Path* gfl20_33TffsGetFileName(t_gfl_fid_t, t_gfl_Path*, t_gfl_size_t) { return nullptr; }
t_gfl_Path* gfl20_34TffsGetPathName(t_gfl_fid_t, t_gfl_Path*, t_gfl_size_t) { return nullptr; }
int gfl20_35TffsSortDir(const t_gfl_Path* p, t_gfl_DirentCompare cmp) {
  return sortdirFFS(p, reinterpret_cast<int (*)(const t_FfsDirent*, const t_FfsDirent*)>(cmp));
}
int gfl20_36TffsGetQuota(const t_gfl_Path*, u32*, u32*) { return -1; }
int gfl20_37TffsGetQuotaMinMax(const t_gfl_Path*, t_gfl_QuotaInfo*) { return -1; }
int gfl20_38TffsMkdirMinMax(const t_gfl_Path* p, t_gfl_mode_t m, u32 reserved, u32 quota) {
  return mkdir_min_maxFFS(p, static_cast<int>(m & 0xFFFF), reserved, quota);
}
int gfl20_39TffsVclean(const t_gfl_VolName* v) { return vcleanFFS(v); }
int gfl20_40TffsVstatX(const t_gfl_VolName* v, t_gfl_VstatX* out) {
  t_FfsVstat s{};
  if (vstatFFS(v, &s) != 0) return -1;
  if (!out) return 0;
  if (s.a_Word[0] == 1) {
    out->v_SectSize = s.a_Word[1];
    out->v_NumSects = s.a_Word[2];
    out->v_UsedSects = s.a_Word[3];
    out->v_AvailSects = s.a_Word[4];
    out->v_Sects2Recycle = s.a_Word[5];
    out->v_WearCount = s.a_Word[7];
    return 0;
  }
  if (s.a_Word[0] == 2) {
    out->v_ClustSize = s.a_Word[1];
    out->v_NumClusts = s.a_Word[2];
    out->v_UsedClusts = s.a_Word[3];
    out->v_FreeClusts = s.a_Word[4];
    return 0;
  }
  return -1;
}
t_gfl_filedes_t gfl20_41TffsCreat(const t_gfl_Path* p, t_gfl_mode_t m) {
  return creatFFS(p, static_cast<int>(m & 0xFFFF));
}
int gfl20_42TffsUnLink(const t_gfl_Path* p) { return unlinkFFS(p); }
int gfl20_24TffsDisSync(const t_gfl_VolName* v) { return disable_syncFFS(v); }
int gfl20_25TffsEnSync(const t_gfl_VolName* v) { return enable_syncFFS(v); }
int gfl20_43TffsNeedRecycle(const t_gfl_VolName* v) { return need_recycleFFS(v); }

}  // namespace

extern const t_gfl_FSCommands s_gfl_TffsCommands = {
    gfl20_01TffsChdir,        gfl20_02TffsClose,          gfl20_03TffsClosedir,    gfl20_04TffsFclose,
    gfl20_05TffsFopen,        gfl20_06TffsFormatvol,      gfl20_07TffsFread,       gfl20_075TffsFseek,
    gfl20_078TffsFtell,       gfl20_079TffsFeof,          gfl20_080TffsFflush,     gfl20_081TffsFerror,
    gfl20_08TffsFwrite,       gfl20_09TffsGetcwd,         gfl20_095TffsLseek,      gfl20_10TffsMkdir,
    gfl20_11TffsMountflash,   gfl20_12TffsOpen,           gfl20_13TffsOpendir,     gfl20_14TffsRead,
    gfl20_15TffsReaddir,      gfl20_16TffsRemove,         gfl20_17TffsRename,      gfl20_175TffsRmdir,
    gfl20_176TffsRewind,      gfl20_177TffsRewindDir,     gfl20_18TffsStat,        gfl20_19TffsTruncate,
    gfl20_20TffsUnmountflash, gfl20_21TffsVstat,          gfl20_22TffsWrite,       gfl20_24TffsSync,
    gfl20_29TffsFfileno,      gfl20_30TffsFsetbuf,        gfl20_25TffsFtruncate,   gfl20_28TffsFstat,
    gfl20_23TffsChmod,        gfl20_26TffsLink,           gfl20_27TffsAccess,      gfl20_31TffsAttribute,
    gfl20_32TffsGetFileNo,    gfl20_33TffsGetFileName,    gfl20_34TffsGetPathName, gfl20_35TffsSortDir,
    gfl20_36TffsGetQuota,     gfl20_37TffsGetQuotaMinMax, gfl20_38TffsMkdirMinMax, gfl20_39TffsVclean,
    gfl20_40TffsVstatX,       gfl20_41TffsCreat,          gfl20_42TffsUnLink,      gfl20_24TffsDisSync,
    gfl20_25TffsEnSync,       gfl20_43TffsNeedRecycle,    gfl20_98TffsErrno,       gfl20_99TffsErrnoTranslation,
};
