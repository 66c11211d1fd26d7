// Generic file layer: process slots, routing, path preparation, error storage,
// and the stream, descriptor, directory, path and volume calls.
#include "basictypes.h"
#include <cstring>

#include "din3def.h"
#include "gfl.h"
#include "gflfs.h"
#include "tffs.h"
#include "rtkgener.h"

// Calls that take a path, volume name, stream or descriptor are turned into calls on the operation
// table of the file system concerned. Paths and volume names are routed first, which also claims a
// slot for the calling process; relative paths are then joined to the directory held in that slot.
// Open streams, directories and descriptors carry the file system's index and skip the routing.
// Failures reported by a file system are translated and kept in the slot, where gfl11_01Errno
// reads them. A process therefore needs a routed call before it can have a current directory or a
// stored error.
s16 gv_TffsErrorCode;
// Free from the start (identity 0xFFFF, no file system), as gfl00_01Initialisations leaves them.
t_gfl_ProcessStruct a_gfl_ProcessStruct[GFL_NB_PROCESS_SLOTS] = {
#define GFL_FREE_SLOT \
  { 0xFFFF, nullptr, GFL_NO_FS, 0 }
    GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT,
    GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT,
    GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT,
    GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT,
    GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT, GFL_FREE_SLOT,
#undef GFL_FREE_SLOT
};

extern const t_gfl_FSCommands* const a_gfl_FSCommands[GFL_NB_FS] = {&s_gfl_TffsCommands};
// No stream interface but a descriptor interface: gfl02_02Fopen and its companions therefore take
// their emulated branch for file system 0.
extern const t_gfl_FSSpecificities a_gfl_FSSpecificities[GFL_NB_FS] = {{0, 1}};
// Paths below "/app" lead to file system 0.
extern const t_gfl_VolCharacteristics a_gfl_VolCharacteristics[GFL_NB_VOL] = {{"app", 0}};

namespace {

constexpr t_ProcessIdentity kFree = 0xFFFF;

// Instance and process name are packed into one value, so that a slot can be matched with a single
// comparison.
t_ProcessIdentity caller() {
  t_ProcessIdentityFields f{};
  Rtk05_12GetCurrentProcessIdentity(&f);
  return Rtk_Identity(f.v_FsmInstance, f.v_ProcessName);
}

// The caller's own slot, or none.
t_gfl_ProcessStruct* own_slot() {
  const t_ProcessIdentity me = caller();
  for (int i = GFL_NB_PROCESS_SLOTS - 1; i >= 0; --i)
    if (a_gfl_ProcessStruct[i].v_ProcessIdentity == me) return &a_gfl_ProcessStruct[i];
  return nullptr;
}

// The first slot from the top that is the caller's or free (claimed); under semaphore 22.
t_gfl_ProcessStruct* find_or_claim() {
  const t_ProcessIdentity me = caller();
  for (int i = GFL_NB_PROCESS_SLOTS - 1; i >= 0; --i) {
    t_gfl_ProcessStruct& s = a_gfl_ProcessStruct[i];
    if (s.v_ProcessIdentity == me) return &s;
    if (s.v_ProcessIdentity == kFree) {
      s.v_ProcessIdentity = me;
      return &s;
    }
  }
  return nullptr;
}

// Keeps the number twice: in the caller's slot, and in gv_TffsErrorCode, which is shared and so
// holds the latest failure of any process.
void store_value(s16 vp_Errno) {
  t_gfl_ProcessStruct* s = own_slot();
  if (!s) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, GFL_ERR_ERRNO_NO_SLOT);
    return;
  }
  s->v_Errno = vp_Errno;
  gv_TffsErrorCode = vp_Errno;
}

// Error storage after a failed call of file system `fs`.
void store_error(u8 fs) {
  if (fs >= GFL_NB_FS) return;
  const t_gfl_FSCommands* c = a_gfl_FSCommands[fs];
  // The translation takes a u8, so the s16 number is cut to its low byte first.
  const u8 n = static_cast<u8>(c->p_Errno() & 0xFF);
  store_value(c->p_ErrnoTranslation(n));
}

// The path the file system receives: an absolute path unchanged, a relative
// one joined to the caller's current directory. Both bounded by the 256-byte
// buffer: a longer path is refused with GFL_ENAMETOOLONG, never cut or overrun.
bool prepare(const t_gfl_Path* pp_Path, char (&out)[GFL_PATH_SIZE]) {
  // The terminating zero must fit too: 255 characters are the longest accepted, and n + 1 bytes
  // are copied.
  const std::size_t n = std::strlen(pp_Path);
  if (pp_Path[0] == '/') {
    if (n >= GFL_PATH_SIZE) {
      store_value(GFL_ENAMETOOLONG);
      return false;
    }
    std::memcpy(out, pp_Path, n + 1);
    return true;
  }
  t_gfl_ProcessStruct* s = own_slot();
  // A relative path without a current directory is refused here with no error stored.
  if (!s || !s->p_CWD) return false;
  const std::size_t c = std::strlen(s->p_CWD);
  // Directory, slash, path and final zero must fit together. With "/app" and "a/b" the length is 4
  // + 1 + 3 = 8, giving "/app/a/b". Nothing is folded, so "." and ".." reach the file system as
  // written.
  if (c + 1 + n >= GFL_PATH_SIZE) {
    store_value(GFL_ENAMETOOLONG);
    return false;
  }
  std::memcpy(out, s->p_CWD, c);
  out[c] = '/';
  std::memcpy(out + c + 1, pp_Path, n + 1);
  return true;
}

// Turns an index into a table, or null for GFL_NO_FS, GFL_ROUTE_FAILED and other values out of
// range. Callers rely on the null to stop before they index the other tables.
const t_gfl_FSCommands* fs_of(u8 fs) { return fs < GFL_NB_FS ? a_gfl_FSCommands[fs] : nullptr; }

// Routes and prepares a path; false (after any report) when the call cannot go on.
bool route_path(const t_gfl_Path* pp_Path, u8* pp_Fs, char (&out)[GFL_PATH_SIZE]) {
  if (!pp_Path) return false;
  *pp_Fs = gfl07_01RoutingWithPath(pp_Path);
  if (*pp_Fs >= GFL_NB_FS) return false;
  return prepare(pp_Path, out);
}

// The top byte of a descriptor is its file system: 0x00000005 gives 0, while -1 gives 0xFF, which
// fs_of turns into null. The unsigned cast keeps the shift from dragging the sign along.
u8 fd_fs(t_gfl_filedes_t fd) { return static_cast<u8>(static_cast<u32>(fd) >> 24); }
// In an emulated stream p_FileStruct is the descriptor number itself in pointer form, not an
// address, and must not be dereferenced.
t_gfl_filedes_t stream_fd(const t_gfl_FILE* f) {
  return static_cast<t_gfl_filedes_t>(reinterpret_cast<std::intptr_t>(f->p_FileStruct));
}

// Result of a descriptor call whose file system has v_OpenInterface at zero. The present table
// sets it to 1, so this answer does not occur for file system 0.
constexpr int kNoDescriptorInterface = 14;

}  // namespace

// Resets the file system and makes all slots free again, so current directories and stored errors
// are lost. It takes no semaphore and must not run while other processes use the layer.
void gfl00_01Initialisations() {
  restartFFS();  // the file system's memory as a reset leaves it
  for (auto& s : a_gfl_ProcessStruct) {
    s.v_ProcessIdentity = kFree;
    s.p_CWD = nullptr;
    s.v_UsedFS = GFL_NO_FS;
    s.v_Errno = 0;
  }
}

int gfl00_02NotAvailable(void*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, GFL_ERR_NOT_AVAILABLE);
  return -1;
}

// A process without a slot reads 0, the same as one that has had no failure. Reading does not
// clear the number.
s16 gfl11_01Errno() {
  t_gfl_ProcessStruct* s = own_slot();
  return s ? s->v_Errno : 0;
}

// ---- routing ------------------------------------------------------------------------

u8 gfl07_01RoutingWithPath(const t_gfl_Path* pp_Path) {
  // Held over the whole lookup because find_or_claim may write a slot. Every branch runs down to
  // the one RtkSemProduce; an early return would leave the semaphore taken.
  RtkSemConsume(GFL_SEM);
  u8 result = GFL_ROUTE_FAILED;
  t_gfl_ProcessStruct* s = find_or_claim();
  if (!s) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, GFL_ERR_ROUTE_NO_SLOT);
  } else if (pp_Path[0] != '/') {
    // A relative path follows the current directory's file system, known only after a successful
    // gfl05_01Chdir. An empty path takes this branch as well.
    if (s->v_UsedFS < GFL_NB_FS)
      result = s->v_UsedFS;
    else
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, GFL_ERR_ROUTE_RELATIVE);
  } else {
    // The first component, compared exactly with the volume names.
    const char* first = pp_Path + 1;
    const char* end = std::strchr(first, '/');
    // In "/app/x" the component is "app", with length 3. Comparing lengths first keeps
    // "/application" (11) from matching on its first letters, and "/" alone gives length 0, which
    // matches no volume.
    const std::size_t len = end ? static_cast<std::size_t>(end - first) : std::strlen(first);
    for (int v = GFL_NB_VOL - 1; v >= 0; --v) {
      const char* name = a_gfl_VolCharacteristics[v].v_Name;
      if (std::strlen(name) == len && std::strncmp(name, first, len) == 0) {
        result = a_gfl_VolCharacteristics[v].v_UsedFS;
        break;
      }
    }
    if (result == GFL_ROUTE_FAILED) din3_0GeneralDefense(DIN_BLOCKING_ERROR, GFL_ERR_ROUTE_NO_VOLUME);
  }
  RtkSemProduce(GFL_SEM);
  return result;
}

// Unlike path routing, this compares the whole string, so "app" is found but "/app" is not. It
// claims a slot too, so that a failed volume call has somewhere to keep its error.
u8 gfl07_03RoutingWithVolName(const t_gfl_VolName* pp_Vol) {
  RtkSemConsume(GFL_SEM);
  u8 result = GFL_ROUTE_FAILED;
  if (!find_or_claim()) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, GFL_ERR_VOLNAME_NO_SLOT);
  } else {
    for (int v = GFL_NB_VOL - 1; v >= 0; --v)
      if (std::strcmp(a_gfl_VolCharacteristics[v].v_Name, pp_Vol) == 0) {
        result = a_gfl_VolCharacteristics[v].v_UsedFS;
        break;
      }
    if (result == GFL_ROUTE_FAILED) din3_0GeneralDefense(DIN_BLOCKING_ERROR, GFL_ERR_VOLNAME_UNKNOWN);
  }
  RtkSemProduce(GFL_SEM);
  return result;
}

// ---- streams (emulated over descriptors) ----------------------------------------------

t_gfl_FILE* gfl02_02Fopen(const t_gfl_Path* pp_Path, const char* pp_Mode) {
  u8 fs;
  char p[GFL_PATH_SIZE];
  if (!pp_Mode || !route_path(pp_Path, &fs, p)) return nullptr;
  const t_gfl_FSCommands* c = fs_of(fs);
  // With a stream interface the file system creates the stream itself; the code below builds one
  // around a descriptor.
  if (a_gfl_FSSpecificities[fs].v_FopenInterface) {
    t_gfl_FILE* f = c->p_Fopen(p, pp_Mode);
    if (!f) store_error(fs);
    return f;
  }
  // gfl08_02FopenToOpen: the mode's first two characters choose the flags.
  int flags;
  // Testing the first character before the second keeps an empty mode from being read past its
  // end; such a mode then falls to the default case and is refused.
  const bool plus = pp_Mode[0] && pp_Mode[1] == '+';
  switch (pp_Mode[0]) {
    case 'r':
      flags = plus ? GFL_O_RDWR : GFL_O_RDONLY;
      break;
    case 'w':
      // "w" gives write only, create and truncate; "w+" differs only in opening for reading and
      // writing.
      flags = (plus ? GFL_O_RDWR : GFL_O_WRONLY) | GFL_O_CREAT | GFL_O_TRUNC;
      break;
    case 'a':
      flags = (plus ? GFL_O_RDWR : GFL_O_WRONLY) | GFL_O_APPEND | GFL_O_CREAT;
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, GFL_ERR_FOPEN_MODE);
      return nullptr;
  }
  t_gfl_filedes_t fd = c->p_Open(p, flags, 0);
  if (fd < 0) {
    store_error(fs);
    return nullptr;
  }
  auto* f = static_cast<t_gfl_FILE*>(RtkGetMemory(sizeof(t_gfl_FILE)));
  if (!f) {
    // The descriptor has no owner without a stream, so it is closed here, or it would stay open
    // for good.
    c->p_Close(fd);
    store_value(GFL_ENOMEM);
    return nullptr;
  }
  // Taken from the descriptor's top byte, so that later stream calls find their file system
  // without the path.
  f->v_UsedFS = fd_fs(fd);
  f->p_FileStruct = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd));
  return f;
}

int gfl02_01Fclose(t_gfl_FILE* pp_Stream) {
  if (!pp_Stream) return -1;
  // Copied out because the stream's memory is released before store_error needs the index.
  const u8 fs = pp_Stream->v_UsedFS;
  const t_gfl_FSCommands* c = fs_of(fs);
  if (!c) return -1;
  if (a_gfl_FSSpecificities[fs].v_FopenInterface) {
    int r = c->p_Fclose(pp_Stream);
    if (r != 0) store_error(fs);
    return r;
  }
  int r = c->p_Close(stream_fd(pp_Stream));
  // The block goes back whether or not the close succeeded, so the stream must not be used again
  // even after -1.
  RtkReleaseMemory(pp_Stream);
  if (r != 0) {
    store_error(fs);
    return -1;
  }
  return 0;
}

namespace {
// Bytes of `count` elements of `size`, or -1 when negative or beyond 32 bits.
t_gfl_size_t bytes_of(t_gfl_size_t size, t_gfl_size_t count) {
  if (size < 0 || count < 0) return -1;
  // Multiplied in 64 bits so that an overflow can be seen: 65536 times 65536 is 4294967296, which
  // would wrap to 0 in 32 bits. Here it exceeds INT32_MAX and gives -1, while 4 times 3 gives 12.
  const s64 n = static_cast<s64>(size) * count;
  return n > INT32_MAX ? -1 : static_cast<t_gfl_size_t>(n);
}
}  // namespace

namespace {
// What fread and fwrite share: the stream's file system and either its own
// stream call or the size check and the descriptor call, an error kept per task.
template <typename StreamCall, typename DescriptorCall>
t_gfl_size_t stream_transfer(t_gfl_FILE* pp_Stream, t_gfl_size_t vp_Size, t_gfl_size_t vp_Count, StreamCall by_stream,
                             DescriptorCall by_descriptor) {
  // The stream is used unchecked, so both callers test it for null first. The two callables differ
  // in what they get: by_stream captures size and count, by_descriptor receives their product as n
  // bytes.
  const u8 fs = pp_Stream->v_UsedFS;
  const t_gfl_FSCommands* c = fs_of(fs);
  if (!c) return -1;
  if (a_gfl_FSSpecificities[fs].v_FopenInterface) {
    t_gfl_size_t r = by_stream(*c);
    if (r < 0) store_error(fs);
    return r;
  }
  const t_gfl_size_t n = bytes_of(vp_Size, vp_Count);
  if (n < 0) {
    // The product was refused before the file system was called, so there is no file system error
    // to fetch and the number is stored directly.
    store_value(GFL_EINVAL);
    return -1;
  }
  t_gfl_size_t r = by_descriptor(*c, stream_fd(pp_Stream), n);
  if (r < 0) {
    store_error(fs);
    return -1;
  }
  return r;
}
}  // namespace

t_gfl_size_t gfl02_03Fread(void* pp_Buffer, t_gfl_size_t vp_Size, t_gfl_size_t vp_Count, t_gfl_FILE* pp_Stream) {
  if (!pp_Stream || !pp_Buffer) return -1;
  return stream_transfer(
      pp_Stream, vp_Size, vp_Count,
      [&](const t_gfl_FSCommands& c) { return c.p_Fread(pp_Buffer, vp_Size, vp_Count, pp_Stream); },
      [&](const t_gfl_FSCommands& c, auto fd, t_gfl_size_t n) { return c.p_Read(fd, pp_Buffer, n); });
}

t_gfl_size_t gfl02_04Fwrite(const void* pp_Buffer, t_gfl_size_t vp_Size, t_gfl_size_t vp_Count, t_gfl_FILE* pp_Stream) {
  if (!pp_Stream || !pp_Buffer) return -1;
  return stream_transfer(
      pp_Stream, vp_Size, vp_Count,
      [&](const t_gfl_FSCommands& c) { return c.p_Fwrite(pp_Buffer, vp_Size, vp_Count, pp_Stream); },
      [&](const t_gfl_FSCommands& c, auto fd, t_gfl_size_t n) { return c.p_Write(fd, pp_Buffer, n); });
}

int gfl02_035Fseek(t_gfl_FILE* pp_Stream, t_gfl_off_t vp_Offset, int vp_Origin) {
  if (!pp_Stream) return -1;
  const u8 fs = pp_Stream->v_UsedFS;
  const t_gfl_FSCommands* c = fs_of(fs);
  if (!c) return -1;
  if (a_gfl_FSSpecificities[fs].v_FopenInterface) {
    int r = c->p_Fseek(pp_Stream, vp_Offset, vp_Origin);
    if (r != 0) store_error(fs);
    return r;
  }
  // p_Lseek returns the new position, which is reduced to 0 here, so that any non-zero result of
  // this function means failure.
  if (c->p_Lseek(stream_fd(pp_Stream), vp_Offset, vp_Origin) < 0) {
    store_error(fs);
    return -1;
  }
  return 0;
}

t_gfl_off_t gfl02_038Ftell(t_gfl_FILE* pp_Stream) {
  if (!pp_Stream) return -1;
  const u8 fs = pp_Stream->v_UsedFS;
  const t_gfl_FSCommands* c = fs_of(fs);
  if (!c) return -1;
  // Without streams the position is found by seeking 0 bytes from the current place, which moves
  // nothing.
  t_gfl_off_t r = a_gfl_FSSpecificities[fs].v_FopenInterface ? c->p_Ftell(pp_Stream)
                                                             : c->p_Lseek(stream_fd(pp_Stream), 0, GFL_SEEK_CUR);
  if (r < 0) {
    store_error(fs);
    return -1;
  }
  return r;
}

namespace {
using t_StreamEntry = int (*)(t_gfl_FILE*);
// The entry argument selects the table member to call, so one body serves four functions. Only -1
// stores an error, because other non-zero values are real answers, such as a descriptor number or
// an end-of-file mark. The file system gets the stream itself, with no descriptor fallback.
int stream_call(t_gfl_FILE* pp_Stream, t_StreamEntry t_gfl_FSCommands::*entry) {
  if (!pp_Stream) return -1;
  const t_gfl_FSCommands* c = fs_of(pp_Stream->v_UsedFS);
  if (!c) return -1;
  int r = (c->*entry)(pp_Stream);
  if (r == -1) store_error(pp_Stream->v_UsedFS);
  return r;
}
}  // namespace

int gfl02_040Feof(t_gfl_FILE* pp_Stream) { return stream_call(pp_Stream, &t_gfl_FSCommands::p_Feof); }
int gfl02_041Fflush(t_gfl_FILE* pp_Stream) { return stream_call(pp_Stream, &t_gfl_FSCommands::p_Fflush); }
int gfl02_042Fferror(t_gfl_FILE* pp_Stream) { return stream_call(pp_Stream, &t_gfl_FSCommands::p_Ferror); }
int gfl02_05Fileno(t_gfl_FILE* pp_Stream) { return stream_call(pp_Stream, &t_gfl_FSCommands::p_Ffileno); }

int gfl02_06Setbuf(t_gfl_FILE* pp_Stream, char* pp_Buffer) {
  if (!pp_Stream) return -1;
  const t_gfl_FSCommands* c = fs_of(pp_Stream->v_UsedFS);
  if (!c) return -1;
  int r = c->p_Fsetbuf(pp_Stream, pp_Buffer);
  if (r == -1) store_error(pp_Stream->v_UsedFS);
  return r;
}

// Rewind: back to the start (over the descriptor when the file system has no streams).
void gfl02_50Rewind(t_gfl_FILE* pp_Stream) {
  if (!pp_Stream) return;
  const u8 fs = pp_Stream->v_UsedFS;
  const t_gfl_FSCommands* c = fs_of(fs);
  if (!c) return;
  if (a_gfl_FSSpecificities[fs].v_FopenInterface)
    c->p_Rewind(pp_Stream);
  else
    c->p_Lseek(stream_fd(pp_Stream), 0, GFL_SEEK_SET);
}

int gfl02_51RewindDir(t_gfl_DIR* pp_Dir) {
  if (!pp_Dir) return -1;
  const t_gfl_FSCommands* c = fs_of(pp_Dir->v_UsedFS);
  return c ? c->p_RewindDir(pp_Dir) : -1;
}

// ---- descriptors ----------------------------------------------------------------------

t_gfl_filedes_t gfl03_02Open(const t_gfl_Path* pp_Path, int vp_Flags, t_gfl_mode_t vp_Mode) {
  u8 fs;
  char p[GFL_PATH_SIZE];
  if (!route_path(pp_Path, &fs, p)) return -1;
  if (!a_gfl_FSSpecificities[fs].v_OpenInterface) return kNoDescriptorInterface;
  // Indexed directly, since route_path returned true only for an index within the table.
  t_gfl_filedes_t fd = a_gfl_FSCommands[fs]->p_Open(p, vp_Flags, vp_Mode);
  if (fd < 0) store_error(fs);
  return fd < 0 ? -1 : fd;
}

// Declares fs, c and r in the enclosing function, which then uses them, so it fits once per scope.
// It may return before expr is evaluated: with fail for an unknown file system, or with
// kNoDescriptorInterface. Statements after it therefore run only when the file system was really
// called.
#define GFL_FD_CALL(fd, fail, expr)                                              \
  const u8 fs = fd_fs(fd);                                                       \
  const t_gfl_FSCommands* c = fs_of(fs);                                         \
  if (!c) return fail;                                                           \
  if (!a_gfl_FSSpecificities[fs].v_OpenInterface) return kNoDescriptorInterface; \
  auto r = (expr)

int gfl03_01Close(t_gfl_filedes_t vp_Fd) {
  GFL_FD_CALL(vp_Fd, -1, c->p_Close(vp_Fd));
  if (r != 0) store_error(fs);
  return r;
}

t_gfl_size_t gfl03_03Read(t_gfl_filedes_t vp_Fd, void* pp_Buffer, t_gfl_size_t vp_Count) {
  // These arguments are refused before the file system is involved, so no error is stored. A count
  // of 0 passes on to it.
  if (!pp_Buffer || vp_Count < 0) return -1;
  GFL_FD_CALL(vp_Fd, -1, c->p_Read(vp_Fd, pp_Buffer, vp_Count));
  if (r < 0) store_error(fs);
  return r < 0 ? -1 : r;
}

t_gfl_size_t gfl03_04Write(t_gfl_filedes_t vp_Fd, const void* pp_Buffer, t_gfl_size_t vp_Count) {
  if (!pp_Buffer || vp_Count < 0) return -1;
  GFL_FD_CALL(vp_Fd, -1, c->p_Write(vp_Fd, pp_Buffer, vp_Count));
  if (r < 0) store_error(fs);
  return r < 0 ? -1 : r;
}

// Negative results are brought to -1, while a position of 0 or more is returned as it is.
t_gfl_off_t gfl03_035Lseek(t_gfl_filedes_t vp_Fd, t_gfl_off_t vp_Offset, int vp_Origin) {
  GFL_FD_CALL(vp_Fd, -1, c->p_Lseek(vp_Fd, vp_Offset, vp_Origin));
  if (r < 0) store_error(fs);
  return r < 0 ? -1 : r;
}

int gfl03_041Sync(t_gfl_filedes_t vp_Fd) {
  GFL_FD_CALL(vp_Fd, -1, c->p_Sync(vp_Fd));
  if (r != 0) store_error(fs);
  return r;
}

int gfl03_05Ftruncate(t_gfl_filedes_t vp_Fd, t_gfl_off_t vp_Length) {
  GFL_FD_CALL(vp_Fd, -1, c->p_Ftruncate(vp_Fd, vp_Length));
  if (r != 0) store_error(fs);
  return r;
}

int gfl03_06Fstat(t_gfl_filedes_t vp_Fd, t_gfl_Stat* pp_Stat) {
  GFL_FD_CALL(vp_Fd, -1, c->p_Fstat(vp_Fd, pp_Stat));
  if (r != 0) store_error(fs);
  return r;
}

// ---- directories --------------------------------------------------------------------

t_gfl_DIR* gfl04_02Opendir(const t_gfl_Path* pp_Path) {
  u8 fs;
  char p[GFL_PATH_SIZE];
  if (!route_path(pp_Path, &fs, p)) return nullptr;
  t_gfl_DIR* d = a_gfl_FSCommands[fs]->p_Opendir(p);
  if (!d) store_error(fs);
  return d;
}

t_gfl_dirent* gfl04_03Readdir(t_gfl_DIR* pp_Dir) {
  if (!pp_Dir) return nullptr;
  const t_gfl_FSCommands* c = fs_of(pp_Dir->v_UsedFS);
  // A null entry is passed on with no error stored here, so the caller cannot tell the end of the
  // directory from a failure by gfl11_01Errno.
  return c ? c->p_Readdir(pp_Dir) : nullptr;
}

int gfl04_01Closedir(t_gfl_DIR* pp_Dir) {
  if (!pp_Dir) return -1;
  // Saved before p_Closedir, after which the directory object may no longer be read.
  const u8 fs = pp_Dir->v_UsedFS;
  const t_gfl_FSCommands* c = fs_of(fs);
  if (!c) return -1;
  int r = c->p_Closedir(pp_Dir);
  if (r != 0) store_error(fs);
  return r;
}

// ---- paths ------------------------------------------------------------------------------

int gfl05_01Chdir(const t_gfl_Path* pp_Path) {
  u8 fs;
  char p[GFL_PATH_SIZE];
  if (!route_path(pp_Path, &fs, p)) return -1;
  // The file system must accept the directory before the slot changes; a refusal leaves the former
  // current directory in force.
  if (a_gfl_FSCommands[fs]->p_Chdir(p) != 0) {
    store_error(fs);
    return -1;
  }
  t_gfl_ProcessStruct* s = own_slot();
  if (!s) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, GFL_ERR_CHDIR_NO_SLOT);
    return -1;
  }
  // The block is taken once per process and reused by later changes. GFL_PATH_SIZE is also the
  // bound prepare keeps, so the copy below always fits.
  if (!s->p_CWD) {
    s->p_CWD = static_cast<t_gfl_Path*>(RtkGetMemory(GFL_PATH_SIZE));
    if (!s->p_CWD) return -1;
    s->p_CWD[0] = 0;
  }
  // Set only once p_CWD exists, since routing accepts relative paths as soon as this index is
  // valid.
  s->v_UsedFS = fs;
  // The prepared path is exactly the old directory, "/" and the argument (or the argument).
  std::memcpy(s->p_CWD, p, std::strlen(p) + 1);
  return 0;
}

t_gfl_Path* gfl05_02Getcwd(t_gfl_Path* pp_Buffer, t_gfl_size_t vp_Size) {
  // The literal is no real path: lacking a leading slash, it makes the routing return the file
  // system of the caller's current directory. Before the first gfl05_01Chdir this fails and the
  // function gives null.
  const u8 fs = gfl07_01RoutingWithPath("relative path");
  const t_gfl_FSCommands* c = fs_of(fs);
  if (!c) return nullptr;
  t_gfl_Path* r = c->p_Getcwd(pp_Buffer, vp_Size);
  if (!r) store_error(fs);
  return r;
}

// Forms a whole function body, returns included: expr sees the prepared path as p and the table as
// c. Any non-zero result stores an error and is returned unchanged. When routing or preparing
// fails, expr is not evaluated and the result is -1.
#define GFL_PATH_CALL(path, expr)                   \
  u8 fs;                                            \
  char p[GFL_PATH_SIZE];                            \
  if (!route_path(path, &fs, p)) return -1;         \
  const t_gfl_FSCommands* c = a_gfl_FSCommands[fs]; \
  auto r = (expr);                                  \
  if (r != 0) store_error(fs);                      \
  return r

int gfl05_03Mkdir(const t_gfl_Path* pp_Path, t_gfl_mode_t vp_Mode) { GFL_PATH_CALL(pp_Path, c->p_Mkdir(p, vp_Mode)); }
int gfl05_04Remove(const t_gfl_Path* pp_Path) { GFL_PATH_CALL(pp_Path, c->p_Remove(p)); }
int gfl05_055Rmdir(const t_gfl_Path* pp_Path) { GFL_PATH_CALL(pp_Path, c->p_Rmdir(p)); }
int gfl05_06Stat(const t_gfl_Path* pp_Path, t_gfl_Stat* pp_Stat) { GFL_PATH_CALL(pp_Path, c->p_Stat(p, pp_Stat)); }
int gfl05_07Truncate(const t_gfl_Path* pp_Path, t_gfl_off_t vp_Length) {
  GFL_PATH_CALL(pp_Path, c->p_Truncate(p, vp_Length));
}
int gfl05_08Chmod(const t_gfl_Path* pp_Path, t_gfl_mode_t vp_Mode) { GFL_PATH_CALL(pp_Path, c->p_Chmod(p, vp_Mode)); }
int gfl05_09Link(const t_gfl_Path* pp_Existing, const t_gfl_Path* pp_New) {
  if (!pp_New) return -1;
  GFL_PATH_CALL(pp_Existing, c->p_Link(p, pp_New));
}
int gfl05_10Access(const t_gfl_Path* pp_Path, int vp_Bits) { GFL_PATH_CALL(pp_Path, c->p_Access(p, vp_Bits)); }
int gfl05_11Attribute(const t_gfl_Path* pp_Path, t_gfl_mode_t vp_Mask, t_gfl_mode_t* pp_Mode) {
  GFL_PATH_CALL(pp_Path, c->p_Attribute(p, vp_Mask, pp_Mode));
}
int gfl05_15SortDir(const t_gfl_Path* pp_Path, t_gfl_DirentCompare pp_Compare) {
  GFL_PATH_CALL(pp_Path, c->p_SortDir(p, pp_Compare));
}
int gfl05_16GetQuota(const t_gfl_Path* pp_Path, u32* pp_Quota, u32* pp_Free) {
  GFL_PATH_CALL(pp_Path, c->p_GetQuota(p, pp_Quota, pp_Free));
}
int gfl05_17GetQuotaMinMax(const t_gfl_Path* pp_Path, t_gfl_QuotaInfo* pp_Info) {
  GFL_PATH_CALL(pp_Path, c->p_GetQuotaMinMax(p, pp_Info));
}
int gfl05_18MkdirMinMax(const t_gfl_Path* pp_Path, t_gfl_mode_t vp_Mode, u32 vp_Reserved, u32 vp_Quota) {
  GFL_PATH_CALL(pp_Path, c->p_MkdirMinMax(p, vp_Mode, vp_Reserved, vp_Quota));
}
int gfl05_20UnLink(const t_gfl_Path* pp_Path) { GFL_PATH_CALL(pp_Path, c->p_UnLink(p)); }

int gfl05_05Rename(const t_gfl_Path* pp_Old, const t_gfl_Path* pp_New) {
  u8 fs;
  char p[GFL_PATH_SIZE];
  // Each path needs its own buffer, since both may be relative and are joined to the current
  // directory separately. The file system is chosen from the old path.
  char q[GFL_PATH_SIZE];
  if (!pp_New || !route_path(pp_Old, &fs, p) || !prepare(pp_New, q)) return -1;
  int r = a_gfl_FSCommands[fs]->p_Rename(p, q);
  if (r != 0) store_error(fs);
  return r;
}

t_gfl_fid_t gfl05_12GetFileNo(const t_gfl_Path* pp_Path) {
  u8 fs;
  char p[GFL_PATH_SIZE];
  if (!route_path(pp_Path, &fs, p)) return static_cast<t_gfl_fid_t>(-1);
  t_gfl_fid_t r = a_gfl_FSCommands[fs]->p_GetFileNo(p);
  // The same cast on both sides makes the test work whether t_gfl_fid_t is signed or not.
  if (r == static_cast<t_gfl_fid_t>(-1)) store_error(fs);
  return r;
}

t_gfl_filedes_t gfl05_19Creat(const t_gfl_Path* pp_Path, t_gfl_mode_t vp_Mode) {
  u8 fs;
  char p[GFL_PATH_SIZE];
  if (!route_path(pp_Path, &fs, p)) return -1;
  t_gfl_filedes_t r = a_gfl_FSCommands[fs]->p_Creat(p, vp_Mode);
  if (r < 0) store_error(fs);
  return r;
}

t_gfl_Path* gfl05_13GetFileName(t_gfl_fid_t vp_Fid, t_gfl_Path* pp_Buffer, t_gfl_size_t vp_Size) {
  // A file number names no volume, so the current directory's file system is asked, through the
  // same relative literal as in gfl05_02Getcwd. A null result stores no error here.
  const t_gfl_FSCommands* c = fs_of(gfl07_01RoutingWithPath("relative path"));
  return c ? c->p_GetFileName(vp_Fid, pp_Buffer, vp_Size) : nullptr;
}

t_gfl_Path* gfl05_14GetPathName(t_gfl_fid_t vp_Fid, t_gfl_Path* pp_Buffer, t_gfl_size_t vp_Size) {
  const t_gfl_FSCommands* c = fs_of(gfl07_01RoutingWithPath("relative path"));
  return c ? c->p_GetPathName(vp_Fid, pp_Buffer, vp_Size) : nullptr;
}

// ---- volumes ----------------------------------------------------------------------------

#define GFL_VOL_CALL(vol, expr)                       \
  if (!vol) return -1;                                \
  const u8 fs = gfl07_03RoutingWithVolName(vol);      \
  const t_gfl_FSCommands* c = fs_of(fs);              \
  if (!c) return -1;                                  \
  int r = (expr);                                     \
  if (r == -1 || (r != 0 && r != 1)) store_error(fs); \
  return r

// Body from GFL_VOL_CALL: 0 and 1 both count as answers and store nothing, while -1 or 2, for
// example, stores the file system's error. The result is returned unchanged in each case.
int gfl06_01Formatvol(const t_gfl_VolName* pp_Vol) { GFL_VOL_CALL(pp_Vol, c->p_Formatvol(pp_Vol)); }
int gfl06_02Mountflash(const t_gfl_VolName* pp_Vol) { GFL_VOL_CALL(pp_Vol, c->p_Mountflash(pp_Vol)); }
int gfl06_03Unmountflash(const t_gfl_VolName* pp_Vol) { GFL_VOL_CALL(pp_Vol, c->p_Unmountflash(pp_Vol)); }
int gfl06_04Vstat(const t_gfl_VolName* pp_Vol, t_gfl_Vstat* pp_Vstat) {
  GFL_VOL_CALL(pp_Vol, c->p_Vstat(pp_Vol, pp_Vstat));
}
int gfl06_05VstatX(const t_gfl_VolName* pp_Vol, t_gfl_VstatX* pp_VstatX) {
  GFL_VOL_CALL(pp_Vol, c->p_VstatX(pp_Vol, pp_VstatX));
}
int gfl06_05Vclean(const t_gfl_VolName* pp_Vol) { GFL_VOL_CALL(pp_Vol, c->p_Vclean(pp_Vol)); }
int gfl06_05DisSync(const t_gfl_VolName* pp_Vol) { GFL_VOL_CALL(pp_Vol, c->p_DisSync(pp_Vol)); }
int gfl06_06EnSync(const t_gfl_VolName* pp_Vol) { GFL_VOL_CALL(pp_Vol, c->p_EnSync(pp_Vol)); }
// Here the tolerance for 1 matters to the caller: it arrives as a result without touching the
// stored error.
int gfl06_09NeedRecycle(const t_gfl_VolName* pp_Vol) { GFL_VOL_CALL(pp_Vol, c->p_NeedRecycle(pp_Vol)); }

// ---- auxiliary --------------------------------------------------------------------------

int gfl01_01IsDirWithStat(const t_gfl_Path* pp_Path) {
  auto* st = static_cast<t_gfl_Stat*>(RtkGetMemory(sizeof(t_gfl_Stat)));
  if (!st) return -1;
  int r = gfl05_06Stat(pp_Path, st) != 0 ? -1 : static_cast<int>(st->s_gfl_st_mode & GFL_S_IFDIR);
  RtkReleaseMemory(st);
  return r;
}

int gfl01_02IsRegWithStat(const t_gfl_Path* pp_Path) {
  int d = gfl01_01IsDirWithStat(pp_Path);
  // Whatever is not a directory counts as regular: 0 becomes 1, a positive value becomes 0, and a
  // failure stays -1.
  return d < 0 ? -1 : d == 0 ? 1 : 0;
}
