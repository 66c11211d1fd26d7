// The flash file system as the handset calls it: the operations of tffs.h over
// the log-structured volume of ffscore, on the porting layer of tffsal.h
// (semaphore, per-task current directory and error number, time stamps and
// the NOR flash hooks of the registered volume).
#include <cstring>
#include <memory>
#include <string>

#include "ffs/volume.h"
#include "tffs.h"
#include "tffsal.h"

namespace {

// The registered volume's flash, reached only through its driver hooks.
class HookFlash : public norfs::FlashDriver {
 public:
  // Copies the descriptor, so the FfsVol given to FfsAddVol need not outlive that call; anything
  // the descriptor points to must stay valid for as long as the volume is registered.
  explicit HookFlash(const FfsVol& v) : vol_(v) {}
  // As in the other hooks, the descriptor's own vol goes along as the last argument and the
  // driver's return value reaches the volume unchanged.
  int write_byte(std::uint32_t a, std::uint8_t x) override { return vol_.driver.write_byte(a, x, vol_.vol); }
  int write_page(const std::uint8_t* s, std::uint32_t a) override { return vol_.driver.write_page(s, a, vol_.vol); }
  int read_page(std::uint8_t* d, std::uint32_t a) override { return vol_.driver.read_page(d, a, vol_.vol); }
  int erase_block(std::uint32_t a) override { return vol_.driver.erase_block(a, vol_.vol); }
  int page_erased(std::uint32_t a) override { return vol_.driver.page_erased(a, vol_.vol); }

 private:
  FfsVol vol_;
};

// The single registered volume. A null volume pointer is how the operations below recognise that
// nothing is registered; flash has to be set first because the volume is constructed on it.
struct Registered {
  std::string name;
  std::unique_ptr<HookFlash> flash;
  std::unique_ptr<norfs::Volume> volume;
};

}  // namespace

// What an FFS_DIR handle points to, hence outside the unnamed namespace. Handles are addresses of
// slots in g_dirs, and used tells whether a slot is taken.
struct st_FfsDir {
  bool used = false;
  int dh = -1;
  // Storage for the result of readdirFFS: the next call on the same directory overwrites it, so a
  // caller that wants to keep a name must copy it.
  t_FfsDirent entry{};
};
// A stream is only a name for a descriptor. It has no buffer, position or error flag of its own,
// which is why flushing has nothing to write.
struct st_FfsFile {
  bool used = false;
  int fd = -1;
};

namespace {

Registered g_vol;
bool g_started = false;
SEM g_sem = 255;
st_FfsDir g_dirs[8];
st_FfsFile g_streams[16];

void start() {
  if (g_started) return;
  // Set before the module entries run, so that an entry which calls an operation of this file does
  // not start the whole sequence again.
  g_started = true;
  g_sem = semCreate("FSYS_SEM", 1, 0);
  // The list ends with a null entry. The entries run in list order, after the semaphore exists, so
  // they may use operations that take it.
  for (const t_FfsModuleEntry* m = ModuleList_Stage1; *m; ++m) (*m)(0);
}

// Holds the file system's semaphore for one operation.
class Lock {
 public:
  // start() must come before semPend: it creates the semaphore, and its entries would wait forever
  // if this task already held it. The semaphore counts to 1, so an operation must not call another
  // one while its own Lock is alive.
  Lock() {
    start();
    semPend(g_sem, 0);
  }
  ~Lock() { semPost(g_sem); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

// Records a positive error number for the calling task and returns -1, so an operation can fail
// with a single return statement. Functions that return pointers call it and then return null
// themselves.
int fail(int err) {
  tffsenv[getTaskId()].error = err;
  return -1;
}
// A result of the volume: negative error numbers become -1 and the task's error.
int result(int r) { return r < 0 ? fail(-r) : r; }

norfs::Volume* volume_named(const char* name) {
  // Name comparison is exact and without a slash: a volume registered as "app" is not found as
  // "/app". A null name or no registered volume gives null too.
  if (!name || !g_vol.volume || g_vol.name != name) return nullptr;
  return g_vol.volume.get();
}

// Splits a path into the volume's inode to start from and the path inside it:
// "/app/x" is "/x" on "app"; a relative path starts at the task's current directory.
norfs::Volume* locate(const char* path, std::uint32_t* start, std::string* inner, int* err) {
  *err = FFS_ENOENT;
  // A null path, an empty path and a missing volume all leave with the FFS_ENOENT set above.
  if (!path || !*path || !g_vol.volume) return nullptr;
  if (std::strlen(path) > 255) {
    *err = FFS_ENAMETOOLONG;
    return nullptr;
  }
  norfs::Volume* v = g_vol.volume.get();
  if (!v->mounted()) {
    *err = FFS_EINVAL;
    return nullptr;
  }
  std::string p(path);
  if (p[0] == '/') {
    // For "/app/x" the second slash is at 4, so the name is the 3 characters from 1 and the inner
    // path is "/x". For "/app" there is no second slash and the inner path becomes "/".
    std::size_t slash = p.find('/', 1);
    std::string vol = p.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    if (vol != g_vol.name) {
      *err = FFS_ENODEV;
      return nullptr;
    }
    *start = norfs::layout::kRootIno;
    *inner = slash == std::string::npos ? "/" : p.substr(slash);
    return v;
  }
  unsigned w1 = 0, w2 = 0;
  // The second word is 1 only once chdirFFS has stored an inode in the first; with any other value
  // the task starts at the root.
  FsReadCWD(&w1, &w2);
  *start = w2 == 1 ? w1 : norfs::layout::kRootIno;
  *inner = p;
  return v;
}

void fill(const norfs::Stat& s, t_FfsStat* out) {
  // A null out is accepted, so statFFS and fstatFFS can be called with one just to learn whether
  // the file is there.
  if (!out) return;
  std::memset(out, 0, sizeof *out);
  out->st_ino = s.ino;
  out->st_nlink = s.nlink;
  out->st_size = static_cast<std::int32_t>(s.size);
  // The volume's one modification time serves for all three stamps.
  out->st_access_time = out->st_modify_time = out->st_change_time = s.mtime;
  out->st_mode = s.mode;
  out->st_uid = out->st_gid = 1;
}

}  // namespace

void* FfsModule(int) { return nullptr; }

int FfsAddVol(const FfsVol* pp_Vol) {
  // Only one volume can be registered; a second call is refused until restartFFS clears the first.
  // No Lock is taken and no task error is set here.
  if (!pp_Vol || !pp_Vol->name || g_vol.volume) return -1;
  norfs::Geometry g{pp_Vol->mem_base, pp_Vol->block_size, pp_Vol->page_size, pp_Vol->num_blocks};
  // The zero test has to stand first, since the remainder would otherwise divide by zero. Blocks
  // must hold a whole number of pages, and there must be at least three of them.
  if (g.page_size == 0 || g.block_size % g.page_size || g.num_blocks < 3) return -1;
  g_vol.name = pp_Vol->name;
  g_vol.flash = std::make_unique<HookFlash>(*pp_Vol);
  g_vol.volume = std::make_unique<norfs::Volume>(*g_vol.flash, g);
  g_vol.volume->set_clock([] { return timeAL(nullptr); });
  return 0;
}

// Returns to the state before first use, so the next Lock creates a semaphore and runs the module
// list again. No operation may be in progress: its Lock would post the reset g_sem, and handles
// given out earlier lose their slots.
void restartFFS() {
  g_started = false;
  g_sem = 255;
  g_vol = Registered{};
  for (st_FfsDir& d : g_dirs) d = st_FfsDir{};
  for (st_FfsFile& f : g_streams) f = st_FfsFile{};
}

// ---- volumes ----------------------------------------------------------------------

int formatFFS(const char* volume) {
  Lock l;
  norfs::Volume* v = volume_named(volume);
  if (!v) return fail(FFS_ENODEV);
  return result(v->format());
}

int mountFFS(const char* volume) {
  Lock l;
  norfs::Volume* v = volume_named(volume);
  if (!v) return fail(FFS_ENODEV);
  return result(v->mount());
}

int unmountFFS(const char* volume) {
  Lock l;
  norfs::Volume* v = volume_named(volume);
  if (!v) return fail(FFS_ENODEV);
  return result(v->unmount());
}

int vstatFFS(const char* volume, t_FfsVstat* pp_Vstat) {
  Lock l;
  norfs::Volume* v = volume_named(volume);
  if (!v) return fail(FFS_ENODEV);
  if (!pp_Vstat) return fail(FFS_EINVAL);
  norfs::VolStat s;
  // The caller's structure is written only after the volume has answered, so a failure leaves it
  // as it was.
  if (int r = v->vstat(&s); r != 0) return result(r);
  *pp_Vstat = t_FfsVstat{
      {1, s.sector_size, s.num_sectors, s.used_sectors, s.avail_sectors, s.sectors_to_recycle, 0, s.wear_count}};
  return 0;
}

int vcleanFFS(const char* volume) {
  Lock l;
  norfs::Volume* v = volume_named(volume);
  if (!v) return fail(FFS_ENODEV);
  return result(v->vclean());
}

int need_recycleFFS(const char* volume) {
  Lock l;
  norfs::Volume* v = volume_named(volume);
  if (!v) return fail(FFS_ENODEV);
  return result(v->need_recycle());
}

// Every operation is in flash when it returns: there is nothing to hold back.
int disable_syncFFS(const char* volume) {
  Lock l;
  return volume_named(volume) ? 0 : fail(FFS_ENODEV);
}
int enable_syncFFS(const char* volume) {
  Lock l;
  return volume_named(volume) ? 0 : fail(FFS_ENODEV);
}

// ---- current directory --------------------------------------------------------------

int chdirFFS(const char* path) {
  Lock l;
  std::uint32_t start;
  std::string in;
  int err;
  norfs::Volume* v = locate(path, &start, &in, &err);
  if (!v) return fail(err);
  // The directory is remembered by inode, not by path; getcwdFFS has to rebuild the text from it.
  int ino = v->lookup_dir(start, in);
  if (ino < 0) return result(ino);
  FsSaveCWD(static_cast<unsigned>(ino), 1);
  return 0;
}

char* getcwdFFS(char* buffer, int size) {
  Lock l;
  if (!buffer || size <= 0 || !g_vol.volume) {
    fail(FFS_EINVAL);
    return nullptr;
  }
  unsigned w1 = 0, w2 = 0;
  FsReadCWD(&w1, &w2);
  std::string p = g_vol.volume->path_of(w2 == 1 ? w1 : norfs::layout::kRootIno);
  // An empty path means that the volume has no path for the stored inode, which is reported as a
  // missing directory.
  if (p.empty()) {
    fail(FFS_ENOENT);
    return nullptr;
  }
  // The root is "/app" and not "/app/", so its own slash is dropped. A directory "/x" gives
  // "/app/x", which needs a size of at least 7 with the terminating zero.
  p = "/" + g_vol.name + (p == "/" ? "" : p);
  if (p.size() + 1 > static_cast<std::size_t>(size)) {
    fail(FFS_ENAMETOOLONG);
    return nullptr;
  }
  std::memcpy(buffer, p.c_str(), p.size() + 1);
  return buffer;
}

// ---- descriptors ----------------------------------------------------------------------

#define FFS_LOCATE_OR_FAIL(path)                      \
  std::uint32_t start;                                \
  std::string in;                                     \
  int err;                                            \
  norfs::Volume* v = locate(path, &start, &in, &err); \
  if (!v) return fail(err)

int openFFS(const char* path, int flags, int perm) {
  Lock l;
  // The macro declares start, in, err and v in this scope and returns -1 on failure, so it fits
  // once per function and only where an int is returned.
  FFS_LOCATE_OR_FAIL(path);
  return result(v->open(start, in, static_cast<unsigned>(flags), static_cast<std::uint16_t>(perm)));
}

int creatFFS(const char* path, int mode) {
  Lock l;
  FFS_LOCATE_OR_FAIL(path);
  return result(
      v->open(start, in, norfs::kOWrOnly | norfs::kOCreat | norfs::kOTrunc, static_cast<std::uint16_t>(mode)));
}

int closeFFS(int fd) {
  Lock l;
  if (!g_vol.volume) return fail(FFS_EBADF);
  // Streams on this descriptor are released even if the close then fails; otherwise a later file
  // with the same number would be reachable through an old stream.
  for (auto& s : g_streams)
    if (s.used && s.fd == fd) s.used = false;
  return result(g_vol.volume->close(fd));
}

int readFFS(int fd, void* buffer, std::uint32_t count) {
  Lock l;
  if (!g_vol.volume) return fail(FFS_EBADF);
  // A null buffer is allowed when count is 0.
  if (!buffer && count) return fail(FFS_EINVAL);
  return result(g_vol.volume->read(fd, static_cast<std::uint8_t*>(buffer), count));
}

int writeFFS(int fd, const void* buffer, std::uint32_t count) {
  Lock l;
  if (!g_vol.volume) return fail(FFS_EBADF);
  if (!buffer && count) return fail(FFS_EINVAL);
  return result(g_vol.volume->write(fd, static_cast<const std::uint8_t*>(buffer), count));
}

std::int32_t lseekFFS(int fd, std::int32_t offset, int origin) {
  Lock l;
  if (!g_vol.volume) return fail(FFS_EBADF);
  return result(g_vol.volume->lseek(fd, offset, origin));
}

int ftruncateFFS(int fd, std::int32_t length) {
  Lock l;
  if (!g_vol.volume) return fail(FFS_EBADF);
  // Checked before the cast, which would turn -1 into a length of 4294967295.
  if (length < 0) return fail(FFS_EINVAL);
  return result(g_vol.volume->ftruncate(fd, static_cast<std::uint32_t>(length)));
}

int fstatFFS(int fd, t_FfsStat* pp_Stat) {
  Lock l;
  if (!g_vol.volume) return fail(FFS_EBADF);
  norfs::Stat s;
  if (int r = g_vol.volume->fstat(fd, &s); r != 0) return result(r);
  fill(s, pp_Stat);
  return 0;
}

int syncFFS(int fd) {
  Lock l;
  if (!g_vol.volume || g_vol.volume->fino(fd) < 0) return fail(FFS_EBADF);
  return 0;
}

FFS_FILE* fdopenFFS(int fd, const char*) {
  Lock l;
  if (!g_vol.volume || g_vol.volume->fino(fd) < 0) {
    fail(FFS_EBADF);
    return nullptr;
  }
  // A descriptor that already has a stream gets the same one back, so repeated calls use up no
  // further slots.
  for (auto& s : g_streams)
    if (s.used && s.fd == fd) return &s;
  for (auto& s : g_streams)
    if (!s.used) {
      s.used = true;
      s.fd = fd;
      return &s;
    }
  fail(FFS_EMFILE);
  return nullptr;
}

int feofFFS(FFS_FILE* stream) {
  Lock l;
  if (!stream || !stream->used || !g_vol.volume) return fail(FFS_EBADF);
  norfs::Stat s;
  if (int r = g_vol.volume->fstat(stream->fd, &s); r != 0) return result(r);
  // Seeking by 0 from the current position reads it without moving it. At position 10 of a 10-byte
  // file the result is 1, at position 4 it is 0, and an empty file is at its end at once.
  int pos = g_vol.volume->lseek(stream->fd, 0, 1);
  return pos >= 0 && static_cast<std::uint32_t>(pos) >= s.size ? 1 : 0;
}

int fflushFFS(FFS_FILE* stream) {
  Lock l;
  return stream && stream->used ? 0 : fail(FFS_EBADF);
}

int ferrorFFS(FFS_FILE* stream) {
  Lock l;
  return stream && stream->used ? 0 : fail(FFS_EBADF);
}

int filenoFFS(FFS_FILE* stream) {
  Lock l;
  return stream && stream->used ? stream->fd : fail(FFS_EBADF);
}

void setbufFFS(FFS_FILE*, char*) {}

// ---- paths ------------------------------------------------------------------------------

int mkdirFFS(const char* path, int mode) {
  Lock l;
  FFS_LOCATE_OR_FAIL(path);
  return result(v->mkdir(start, in, static_cast<std::uint16_t>(mode)));
}

// The reserve and quota of a directory are not kept: the volume is shared.
int mkdir_min_maxFFS(const char* path, int mode, std::uint32_t, std::uint32_t) { return mkdirFFS(path, mode); }

int rmdirFFS(const char* path) {
  Lock l;
  FFS_LOCATE_OR_FAIL(path);
  return result(v->rmdir(start, in));
}

int removeFFS(const char* path) {
  Lock l;
  FFS_LOCATE_OR_FAIL(path);
  return result(v->remove(start, in));
}

int unlinkFFS(const char* path) {
  Lock l;
  FFS_LOCATE_OR_FAIL(path);
  return result(v->unlink(start, in));
}

int renameFFS(const char* from, const char* to) {
  Lock l;
  std::uint32_t s1, s2;
  std::string a, b;
  int err;
  norfs::Volume* v = locate(from, &s1, &a, &err);
  if (!v) return fail(err);
  norfs::Volume* w = locate(to, &s2, &b, &err);
  if (!w) return fail(err);
  // The volume's rename takes one start inode for both paths. With the current directory at
  // "/music", renaming "/app/a" to "b" starts at the root, so the target is rewritten to
  // "/music/b".
  if (s1 != s2) {
    // Both relative to the same directory or both absolute: make the target absolute.
    std::string base = v->path_of(s2);
    if (base.empty()) return fail(FFS_ENOENT);
    if (b[0] != '/') b = (base == "/" ? "" : base) + "/" + b;
  }
  return result(v->rename(s1, a, b));
}

int truncateFFS(const char* path, std::int32_t length) {
  Lock l;
  FFS_LOCATE_OR_FAIL(path);
  if (length < 0) return fail(FFS_EINVAL);
  return result(v->truncate(start, in, static_cast<std::uint32_t>(length)));
}

int chmodFFS(const char* path, int mode) {
  Lock l;
  FFS_LOCATE_OR_FAIL(path);
  return result(v->chmod(start, in, static_cast<std::uint16_t>(mode)));
}

// Hard links are not offered by this file system.
int linkFFS(const char*, const char*) { return fail(FFS_ENOSYS); }

int accessFFS(const char* path, int bits) {
  Lock l;
  FFS_LOCATE_OR_FAIL(path);
  norfs::Stat s;
  if (int r = v->stat(start, in, &s); r != 0) return result(r);
  // Only the owner's bits count. Mode 0640 gives 6, so asking for 4 succeeds and asking for 1
  // fails with FFS_EACCES; asking for 0 only tests that the path exists.
  const int owner = (s.mode >> 6) & 7;
  return (owner & bits) == bits ? 0 : fail(FFS_EACCES);
}

int statFFS(const char* path, t_FfsStat* pp_Stat) {
  Lock l;
  FFS_LOCATE_OR_FAIL(path);
  norfs::Stat s;
  if (int r = v->stat(start, in, &s); r != 0) return result(r);
  fill(s, pp_Stat);
  return 0;
}

// Listings come in creation order; a sorted listing is not offered.
int sortdirFFS(const char*, int (*)(const t_FfsDirent*, const t_FfsDirent*)) { return fail(FFS_ENOSYS); }

FFS_DIR* opendirFFS(const char* path) {
  Lock l;
  std::uint32_t start;
  std::string in;
  int err;
  norfs::Volume* v = locate(path, &start, &in, &err);
  if (!v) {
    fail(err);
    return nullptr;
  }
  // A free slot is found before the volume opens anything, so a full table leaves no volume handle
  // behind, and a failed open leaves the slot free.
  for (auto& d : g_dirs) {
    if (d.used) continue;
    int dh = v->opendir(start, in);
    if (dh < 0) {
      fail(-dh);
      return nullptr;
    }
    d.used = true;
    d.dh = dh;
    return &d;
  }
  fail(FFS_EMFILE);
  return nullptr;
}

t_FfsDirent* readdirFFS(FFS_DIR* dir) {
  Lock l;
  if (!dir || !dir->used || !g_vol.volume) {
    fail(FFS_EBADF);
    return nullptr;
  }
  std::string name;
  // The end of the listing returns null without touching the task's error number.
  if (!g_vol.volume->readdir(dir->dh, &name)) return nullptr;
  std::memset(dir->entry.d_name, 0, sizeof dir->entry.d_name);
  // Longer names are cut to fit; the memset before guarantees the terminating zero.
  std::memcpy(dir->entry.d_name, name.c_str(), std::min(name.size(), sizeof dir->entry.d_name - 1));
  return &dir->entry;
}

int rewinddirFFS(FFS_DIR* dir) {
  Lock l;
  if (!dir || !dir->used || !g_vol.volume) return fail(FFS_EBADF);
  return result(g_vol.volume->rewinddir(dir->dh));
}

int closedirFFS(FFS_DIR* dir) {
  Lock l;
  if (!dir || !dir->used || !g_vol.volume) return fail(FFS_EBADF);
  // The slot is given up whatever the volume answers, and the next opendirFFS may hand out the
  // same address.
  dir->used = false;
  return result(g_vol.volume->closedir(dir->dh));
}
