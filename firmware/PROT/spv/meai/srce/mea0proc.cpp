// Volume and application-directory manager: start, requests, directory walk,
// switch-off.
#include "basictypes.h"
#include <cstddef>
#include <cstring>

#include "din3def.h"
#include "gfl.h"
#include "henif.h"
#include "meai.h"
#include "rap.h"
#include "rtkconf.h"
#include "tfs.h"

namespace {

// Runs the flash volume "app" as one kernel process, whose four operation tables pick a handler by
// state and event. Start mounts the volume, formats it where needed and then makes the directories
// of the application table. In idle, requests read that table or the file system and answer the
// transmitter; the size requests share one walk over the directories. Switch-off asks the
// processes named in the table to finish, counts their answers under a guard timer, then unmounts.
// The requester, two counters and the mounted flag carry state from one handler to the next.
constexpr t_ProcessIdentity kMea = Rtk_Identity(0, PROCESS_MEA);
constexpr u8 kMeaTask = 23;
// The file system calls take the bare volume name; the paths in the application table carry it as
// their first part, "/app/...".
constexpr const char* kVolume = "app";

// Requester of the request being served and of the switch-off.
t_ProcessIdentity v_mea_ShutDownRequester;
// Processes asked to finish and confirmations received. Both restart at 0 with a switch-off
// request, and switch-off completes when the second reaches the first.
u8 v_mea_NbProcess, v_mea_NbProcessRsp;
// Set from the mount result at start and after a format, cleared when switch-off unmounts.
// mea_VolumeMounted hands it to other modules.
bool v_mea_Mounted;

// Takes a zeroed message from the pool, or nullptr. A larger size is for messages with a variable
// tail. The length goes in after the memset, which would wipe it; the router copies a message by
// that length.
template <class T>
T* new_msg(std::size_t size = sizeof(T)) {
  auto* m = static_cast<T*>(RtkGetMemory(static_cast<u16>(size)));
  if (m) {
    std::memset(m, 0, size);
    m->s_MsgHeader.v_Length = static_cast<u16>(size);
  }
  return m;
}

const t_MsgHeader* msg_of(t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }

// Sends through the application router, which takes the block over: it forwards, copies or frees
// it, so the caller must not touch m afterwards.
void answer(t_ProcessIdentity to, t_OperationType op, t_MsgHeader* m) {
  rap1_1SendAppiMessage(PROCESS_MEA, 0, Rtk_IdentityProcess(to), Rtk_IdentityInstance(to), op, m);
}

// Goes straight to the requester through the kernel, not the router. Select 1 goes with causes
// from the file system or the walk, select 0 with requests refused because of their parameters.
// Without a pool block nothing is sent.
void send_error(t_ProcessIdentity to, t_OperationType err, u8 select, u8 cause) {
  auto* m = new_msg<t_mea_MapiErr>();
  if (!m) return;
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  Rtk05_2SendMsgToProcess(kMea, to, err, &m->s_MsgHeader);
}

// For messages that carry no body: the block is just the header, with its length filled in.
void send_plain(t_ProcessIdentity to, t_OperationType op) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  if (!m) return;
  m->v_Length = sizeof(t_MsgHeader);
  Rtk05_2SendMsgToProcess(kMea, to, op, m);
}

// ---- start ----------------------------------------------------------------------------

// Mounts "app": a failed mount is tried again and reported; only a volume that
// holds no readable file system (blank, or its format unreadable) is formatted.
bool mount_volume(bool* pp_Formatted) {
  *pp_Formatted = false;
  // Keeps the error of the last failed attempt, because the choice between giving up and
  // formatting is made after the loop.
  s16 e = 0;
  for (unsigned i = 0; i < MEA_MOUNT_ATTEMPTS; ++i) {
    if (gfl06_02Mountflash(kVolume) == 0) return true;
    // Read before the defense call below, so that no other call comes between the failure and its
    // error number.
    e = gfl11_01Errno();
    if (e == GFL_ENXIO) break;  // no file system yet: the first start of a blank flash
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MEA_ERR_MOUNT | static_cast<u8>(e));
  }
  if (e != GFL_ENXIO) return false;  // the flash did not answer: keep its content
  if (gfl06_01Formatvol(kVolume) != 0) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MEA_ERR_FORMAT | static_cast<u8>(gfl11_01Errno()));
    return false;
  }
  *pp_Formatted = true;
  // The fresh volume gets a single mount attempt; a failure here is reported under its own code
  // and leaves the volume unmounted.
  if (gfl06_02Mountflash(kVolume) != 0) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MEA_ERR_REMOUNT);
    return false;
  }
  return true;
}

// A volume without its version file (removed by a reset) starts formatted.
bool check_version(bool vp_Formatted) {
  // Needs a mounted volume, which the && in mea2_00EnvInitInd ensures.
  if (tfs_VersionFileValid()) return true;
  // A volume that mount_volume has just formatted is already empty and mounted, so a second format
  // is spared.
  if (!vp_Formatted) {
    if (gfl06_01Formatvol(kVolume) != 0) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MEA_ERR_FORMAT | static_cast<u8>(gfl11_01Errno()));
      return false;
    }
    if (gfl06_02Mountflash(kVolume) != 0) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MEA_ERR_REMOUNT);
      return false;
    }
  }
  // Written last, since a format would erase it. If the start is cut off before this point, the
  // next one finds no valid version and formats again.
  tfs_WriteVersionFile();
  return true;
}

// Directory creation is left to mea2_01InitReq by a message to this same process. The environment
// process gets its response whether or not the mount worked, so a failed volume does not hold up
// its start sequence here.
t_RtkState mea2_00EnvInitInd(t_RtkObject*) {
  bool formatted = false;
  v_mea_Mounted = mount_volume(&formatted) && check_version(formatted);
  send_plain(kMea, MEA_INIT_REQ);
  send_plain(Rtk_Identity(0, PROCESS_ENV), MOBI_ENV_MEA_INIT_RSP);
  return nullptr;
}

// Every path out leads to a_mea_Idle, even without a volume, so later requests still find a state
// that handles them.
t_RtkState mea2_01InitReq(t_RtkObject*) {
  if (!v_mea_Mounted) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MEA_ERR_NOT_MOUNTED);
    return a_mea_Idle;
  }
  // Opening the directory is the test for its existence. This root is made separately because it
  // carries a reserve and a quota, which mea_MkDir cannot give.
  if (t_gfl_DIR* d = gfl04_02Opendir(MEA_PHONEBOOK_ROOT)) {
    gfl04_01Closedir(d);
  } else if (mea_MkDirMinMax(MEA_PHONEBOOK_ROOT, 0xFF8, MEA_PHONEBOOK_RESERVED, MEA_PHONEBOOK_QUOTA) != 0) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, MEA_ERR_PHONEBOOK);
    return a_mea_Idle;
  }
  // Results are not looked at, so one failing mkdir does not stop the others. Order counts: in the
  // table a parent such as /app/wap stands before /app/wap/images.
  for (const auto& row : a_mea_ApplicationContentTypeDefinition)
    if (row.p_DirPath) mea_MkDir(row.p_DirPath, 0xFF8);
  // The directories of the file API by application directory.
  TFFS_100TFFSInitBaseDir();
  return a_mea_Idle;
}

// ---- application path -------------------------------------------------------------------

const t_mea_ApplicationContentTypeDefinition* row_of(u16 vp_Id) {
  // Id 0 marks the rows without an application id, so it must not reach the search. The upper
  // bound lies above the highest id in the table, 0x1901.
  if (vp_Id == 0 || vp_Id >= 0x1A02) return nullptr;
  for (const auto& row : a_mea_ApplicationContentTypeDefinition)
    if (row.v_ApplicationId == vp_Id && row.p_DirPath) return &row;
  return nullptr;
}

t_RtkState mea3_00ApplicationPathReq(t_RtkObject* o) {
  auto* req = reinterpret_cast<const t_mea_GetApplicationPathReq*>(msg_of(o));
  const t_ProcessIdentity from = req->s_MsgHeader.s_Transmitter;
  const auto* row = row_of(req->v_ApplicationId);
  if (!row) {
    send_error(from, MAPI_MEA_GET_APPLICATION_PATH_ERR, 0, 1);
    return nullptr;
  }
  // The count includes the terminator, so the memcpy below copies a complete string.
  const std::size_t n = std::strlen(row->p_DirPath) + 1;
  auto* path = static_cast<char*>(RtkGetMemory(static_cast<u16>(n)));
  auto* m = new_msg<t_mea_GetApplicationPathCnf>();
  // The two blocks are needed together; if one is missing, the other goes back to the pool.
  if (!path || !m) {
    if (path) RtkReleaseMemory(path);
    if (m) RtkReleaseMemory(m);
    return nullptr;
  }
  std::memcpy(path, row->p_DirPath, n);
  // The confirmation points to the pool copy, not to the table's own string.
  m->p_DirPath = path;
  answer(from, MAPI_MEA_GET_APPLICATION_PATH_CNF, &m->s_MsgHeader);
  return nullptr;
}

// ---- directory walk -----------------------------------------------------------------------

// One open directory of the walk: a pool block each, linked as a stack, so the
// walk's depth costs no task stack.
struct t_mea_BrowseDir {
  // Stays open while directories below it are walked, so reading resumes where it stopped.
  t_gfl_DIR* p_Dir;
  // The directory above; nullptr marks the start directory, which walk uses to tell direct files
  // from deeper ones.
  t_mea_BrowseDir* p_Next;
  // Full path of this directory, the prefix for the paths of its entries.
  char p_Path[GFL_PATH_SIZE];
};

// Outcome of one walk. When ok is false the counts are zero and cause alone has meaning.
struct WalkResult {
  bool ok = true;
  // 3: a directory could not be opened or stacked; 5: a close failed; 6: an entry's status could
  // not be read, or there was no block for it.
  u8 cause = 0;  // with cause select 1
  // direct sums the files lying in the start directory itself, total those of the directories
  // below as well.
  u32 direct = 0, total = 0;
  u16 files = 0;
};

// Returns the new top. On nullptr the old stack is unchanged and d still belongs to the caller,
// who must close it. The path must be shorter than GFL_PATH_SIZE; walk checks this before both
// calls.
t_mea_BrowseDir* push(t_mea_BrowseDir* top, const char* path, t_gfl_DIR* d) {
  auto* b = static_cast<t_mea_BrowseDir*>(RtkGetMemory(sizeof(t_mea_BrowseDir)));
  if (!b) return nullptr;
  b->p_Dir = d;
  b->p_Next = top;
  std::memcpy(b->p_Path, path, std::strlen(path) + 1);
  return b;
}

// Clean-up for the error exits of walk; an empty stack is accepted. The link is read before its
// block is released.
void close_all(t_mea_BrowseDir* top) {
  while (top) {
    t_mea_BrowseDir* next = top->p_Next;
    gfl04_01Closedir(top->p_Dir);
    RtkReleaseMemory(top);
    top = next;
  }
}

// Counts the files of a directory (mode 0: and of every directory below it).
WalkResult walk(const char* pp_Start, u8 vp_Mode) {
  WalkResult w;
  // push copies the path into a fixed array, so one that would not fit with its terminator is
  // refused here.
  if (std::strlen(pp_Start) >= GFL_PATH_SIZE) return WalkResult{false, 3, 0, 0, 0};
  t_gfl_DIR* d = gfl04_02Opendir(pp_Start);
  if (!d) return WalkResult{false, 3, 0, 0, 0};
  t_mea_BrowseDir* top = push(nullptr, pp_Start, d);
  if (!top) {
    gfl04_01Closedir(d);
    return WalkResult{false, 3, 0, 0, 0};
  }
  // One status block serves the whole walk, so every exit below has to release it.
  auto* st = static_cast<t_gfl_Stat*>(RtkGetMemory(sizeof(t_gfl_Stat)));
  if (!st) {
    close_all(top);
    return WalkResult{false, 6, 0, 0, 0};
  }
  while (top) {
    t_gfl_dirent* e = gfl04_03Readdir(top->p_Dir);
    if (!e) {
      // The finished directory leaves the stack before it is closed; otherwise close_all on the
      // error path would close and release it a second time.
      t_mea_BrowseDir* done = top;
      top = top->p_Next;
      const bool closed = gfl04_01Closedir(done->p_Dir) == 0;
      RtkReleaseMemory(done);
      if (!closed) {
        close_all(top);
        RtkReleaseMemory(st);
        return WalkResult{false, 5, 0, 0, 0};
      }
      continue;
    }
    const char* name = e->v_gfl_d_name;
    // Following "." or ".." would open the same or the upper directory again and the walk would
    // not end.
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
    char path[GFL_PATH_SIZE];
    const std::size_t a = std::strlen(top->p_Path), b = std::strlen(name);
    const bool slash = a > 0 && top->p_Path[a - 1] == '/';
    // The 2 stands for a separator and the terminator: "/app/wap" (8) and "images" (6) need 16
    // octets.
    if (a + b + 2 > sizeof path) continue;  // a name no path can hold
    std::memcpy(path, top->p_Path, a);
    std::size_t n = a;
    if (!slash) path[n++] = '/';
    std::memcpy(path + n, name, b + 1);
    if (gfl05_06Stat(path, st) != 0) {
      close_all(top);
      RtkReleaseMemory(st);
      return WalkResult{false, 6, 0, 0, 0};
    }
    if (st->s_gfl_st_mode & GFL_S_IFDIR) {
      // Outside mode 0 a subdirectory is neither opened nor counted.
      if (vp_Mode != 0) continue;
      t_gfl_DIR* sub = gfl04_02Opendir(path);
      if (!sub) {
        close_all(top);
        RtkReleaseMemory(st);
        return WalkResult{false, 3, 0, 0, 0};
      }
      // Depth first: the subdirectory becomes the new top and its parent continues once it is
      // popped.
      t_mea_BrowseDir* pushed = push(top, path, sub);
      if (!pushed) {
        // Not on the stack yet, so close_all would miss it.
        gfl04_01Closedir(sub);
        close_all(top);
        RtkReleaseMemory(st);
        return WalkResult{false, 3, 0, 0, 0};
      }
      top = pushed;
      continue;
    }
    ++w.files;
    w.total += static_cast<u32>(st->v_gfl_st_size);
    // With 100 octets in /app/wap and 50 in /app/wap/images, a mode 0 walk from /app/wap gives
    // direct 100 and total 150.
    if (!top->p_Next) w.direct += static_cast<u32>(st->v_gfl_st_size);
  }
  RtkReleaseMemory(st);
  return w;
}

// In modes other than 0 the two sizes in the answer are equal, since walk then counts the start
// directory's files alone.
t_RtkState mea3_01DirectorySizeReq(t_RtkObject* o) {
  auto* req = reinterpret_cast<const t_mea_GetDirectorySizeReq*>(msg_of(o));
  const t_ProcessIdentity from = req->s_MsgHeader.s_Transmitter;
  if (!req->p_DirPath) {
    send_error(from, MAPI_MEA_GET_DIRECTORY_SIZE_ERR, 0, 1);
    return nullptr;
  }
  WalkResult w = walk(req->p_DirPath, req->v_Mode);
  if (!w.ok) {
    send_error(from, MAPI_MEA_GET_DIRECTORY_SIZE_ERR, 1, w.cause);
    return nullptr;
  }
  auto* m = new_msg<t_mea_GetDirectorySizeCnf>();
  if (!m) return nullptr;
  m->s_Size.v_MemoryUsed = w.direct;
  m->s_Size.v_TotalMemoryUsed = w.total;
  answer(from, MAPI_MEA_GET_DIRECTORY_SIZE_CNF, &m->s_MsgHeader);
  return nullptr;
}

// Matches on the high octet of the id, the low one is ignored: 0x0C01 takes in the rows 0x0C11 to
// 0x0C1A.
t_RtkState mea3_02ApplicationSizeReq(t_RtkObject* o) {
  auto* req = reinterpret_cast<const t_mea_GetApplicationSizeReq*>(msg_of(o));
  const t_ProcessIdentity from = req->s_MsgHeader.s_Transmitter;
  const u8 app = static_cast<u8>(req->v_ApplicationId >> 8);
  // A first pass decides whether the application exists, so an unknown one gets an error instead
  // of a size of 0.
  bool any = false;
  for (const auto& row : a_mea_ApplicationContentTypeDefinition)
    if (row.p_DirPath && row.v_ApplicationId && (row.v_ApplicationId >> 8) == app) any = true;
  if (req->v_ApplicationId == 0 || !any) {
    send_error(from, MAPI_MEA_GET_APPLICATION_SIZE_ERR, 0, 0);
    return nullptr;
  }
  u32 total = 0;
  for (const auto& row : a_mea_ApplicationContentTypeDefinition) {
    if (!row.p_DirPath || !row.v_ApplicationId || (row.v_ApplicationId >> 8) != app) continue;
    WalkResult w = walk(row.p_DirPath, 0);
    // One failing directory fails the whole request; no partial sum is sent.
    if (!w.ok) {
      send_error(from, MAPI_MEA_GET_APPLICATION_SIZE_ERR, 1, w.cause);
      return nullptr;
    }
    total += w.total;
  }
  auto* m = new_msg<t_mea_GetApplicationSizeCnf>();
  if (!m) return nullptr;
  m->v_MemoryUsed = total;
  answer(from, MAPI_MEA_GET_APPLICATION_SIZE_CNF, &m->s_MsgHeader);
  return nullptr;
}

// Mode 1 walks the directory of every row that has one and adds an array with the results; other
// modes answer from the volume status alone. v_GlobalMemoryStatus differs between them: the
// volume's total size without detail, the used size (total minus free) in mode 1.
t_RtkState mea3_03GlobalMemoryStatusReq(t_RtkObject* o) {
  auto* req = reinterpret_cast<const t_mea_GetGlobalMemoryStatusReq*>(msg_of(o));
  const t_ProcessIdentity from = req->s_MsgHeader.s_Transmitter;
  t_gfl_Vstat vs{};
  if (gfl06_04Vstat(kVolume, &vs) != 0) {
    send_error(from, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_ERR, 1, 8);
    return nullptr;
  }
  auto* m = new_msg<t_mea_GetGlobalMemoryStatusCnf>();
  if (!m) return nullptr;
  m->v_VolumeId = 255;
  m->v_GlobalFreeMemoryStatusBeforeGarbage = static_cast<u32>(vs.v_FreeSize);
  m->v_GlobalFreeMemoryStatusAfterGarbage = static_cast<u32>(vs.v_MaxFileSize);
  if (req->v_Mode != 1) {
    m->v_GlobalMemoryStatus = static_cast<u32>(vs.v_TotalSize);
    Rtk05_2SendMsgToProcess(kMea, from, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF, &m->s_MsgHeader);
    return nullptr;
  }
  auto* detail = static_cast<t_mea_DetailledMemoryStatus*>(
      RtkGetMemory(static_cast<u16>(sizeof(t_mea_DetailledMemoryStatus) * MEA_NB_ROWS)));
  if (!detail) {
    RtkReleaseMemory(m);
    return nullptr;
  }
  // Rows without a directory are skipped in the loop below and stay zero in the array.
  std::memset(detail, 0, sizeof(t_mea_DetailledMemoryStatus) * MEA_NB_ROWS);
  u32 sum = 0;
  for (unsigned i = 0; i < MEA_NB_ROWS; ++i) {
    const auto& row = a_mea_ApplicationContentTypeDefinition[i];
    if (!row.p_DirPath) continue;
    WalkResult w = walk(row.p_DirPath, 0);
    if (!w.ok) {
      // The requester gets its error and no partial array.
      RtkReleaseMemory(detail);
      RtkReleaseMemory(m);
      send_error(from, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_ERR, 1, w.cause);
      return nullptr;
    }
    // The array index is the table row, which is why v_NbApplicationId gives the full row count,
    // empty rows included.
    detail[i] = {row.v_ApplicationId, w.files, w.total};
    sum += w.total;
  }
  m->v_NbApplicationId = MEA_NB_ROWS;
  m->v_GlobalMemoryStatus = static_cast<u32>(vs.v_TotalSize - vs.v_FreeSize);
  m->v_GlobalApplicationMemoryStatus = sum;
  m->s_DetailledMemoryStatus = detail;
  answer(from, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF, &m->s_MsgHeader);
  return nullptr;
}

// Packs one record per row that has both a directory and a content type: id high octet, id low
// octet, then the terminated string. Two passes, first the length, then the data, must use the
// same row filter, or the writes would overrun the block.
t_RtkState mea3_04AllContentTypeReq(t_RtkObject* o) {
  const t_ProcessIdentity from = msg_of(o)->s_Transmitter;
  u32 len = 0;
  // The 3 is two id octets and the terminator: "text/x-vCard" takes 12 + 3 = 15.
  for (const auto& row : a_mea_ApplicationContentTypeDefinition)
    if (row.p_DirPath && row.p_ContentType) len += static_cast<u32>(std::strlen(row.p_ContentType)) + 3;
  // With no record to send, the data part still gets 4 octets, while v_Length says 0.
  auto* m = new_msg<t_mea_GetAllContentTypeCnf>(offsetof(t_mea_GetAllContentTypeCnf, v_Data) + (len ? len : 4));
  if (!m) return nullptr;
  m->v_Length = len;
  u8* p = m->v_Data;
  for (const auto& row : a_mea_ApplicationContentTypeDefinition) {
    if (!row.p_DirPath || !row.p_ContentType) continue;
    *p++ = static_cast<u8>(row.v_ApplicationId >> 8);
    *p++ = static_cast<u8>(row.v_ApplicationId);
    const std::size_t n = std::strlen(row.p_ContentType) + 1;
    std::memcpy(p, row.p_ContentType, n);
    p += n;
  }
  answer(from, MAPI_MEA_GET_ALL_CONTENT_TYPE_CNF, &m->s_MsgHeader);
  return nullptr;
}

// Format: the volume is formatted, mounted again and given its version file
// (the application directories are not made again).
t_RtkState mea3_05FormatReq(t_RtkObject* o) {
  const t_ProcessIdentity from = msg_of(o)->s_Transmitter;
  if (gfl06_01Formatvol(kVolume) != 0) {
    send_error(from, MAPI_MEA_FORMAT_ALL_VOLUME_ERR, 1, 9);
    return nullptr;
  }
  // The version file needs the mounted volume; without it the next start would format again.
  v_mea_Mounted = gfl06_02Mountflash(kVolume) == 0;
  if (v_mea_Mounted) tfs_WriteVersionFile();
  send_plain(from, MAPI_MEA_FORMAT_ALL_VOLUME_CNF);
  return nullptr;
}

// ---- switch-off ----------------------------------------------------------------------------

t_RtkState finish_shutdown() {
  gfl06_03Unmountflash(kVolume);
  v_mea_Mounted = false;
  send_plain(v_mea_ShutDownRequester, MAPI_MEA_SHUT_DOWN_CNF);
  return a_mea_ShutDown;
}

// Sends one request per distinct process, not per row. The present table names 51, 56, 81, 80 and
// 79, so five requests go out and five confirmations are awaited. The requester is stored because
// the confirmation is usually sent from a later handler.
t_RtkState mea4_00ShutDownReq(t_RtkObject* o) {
  v_mea_ShutDownRequester = msg_of(o)->s_Transmitter;
  v_mea_NbProcess = 0;
  v_mea_NbProcessRsp = 0;
  // Process numbers already asked; at most one per row, so the array cannot overflow.
  u32 asked[MEA_NB_ROWS];
  unsigned n = 0;
  for (const auto& row : a_mea_ApplicationContentTypeDefinition) {
    if (!row.v_ProcessNumber) continue;
    bool seen = false;
    for (unsigned i = 0; i < n; ++i) seen |= asked[i] == row.v_ProcessNumber;
    if (seen) continue;
    asked[n++] = row.v_ProcessNumber;
    send_plain(Rtk_Identity(0, static_cast<u8>(row.v_ProcessNumber)), MAPI_MEA_SHUT_DOWN_APPLI_REQ);
    ++v_mea_NbProcess;
  }
  if (v_mea_NbProcess == 0) return finish_shutdown();
  // Bounds the wait, so a process that does not confirm cannot block the switch-off.
  RtkStartTimer(Rtk_TimerId(kMea, MEA_GUARD_TIMER), kMeaTask, MEA_GUARD_TICKS, RTK_TIMER_ONE_SHOT, MEA_GUARD_PRECISION);
  return a_mea_ShutDownAppli;
}

// Returns nullptr while confirmations are outstanding: with five asked, the first four end here
// and the fifth finishes.
t_RtkState mea4_01ShutDownAppliCnf(t_RtkObject*) {
  if (++v_mea_NbProcessRsp < v_mea_NbProcess) return nullptr;
  // Stopped first, as an expiry in a_mea_ShutDown would be reported as unexpected.
  RtkStopTimer(Rtk_TimerId(kMea, MEA_GUARD_TIMER));
  return finish_shutdown();
}

// Unmounts although some processes have not confirmed, after reporting it.
t_RtkState mea4_02GuardExpiry(t_RtkObject*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MEA_ERR_GUARD);
  return finish_shutdown();
}

// ---- unexpected ------------------------------------------------------------------------------

u32 state_index() {
  t_RtkState st = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_MEA, 0, &st);
  return st == ar_mea_Init ? 0 : st == a_mea_Idle ? 1 : st == a_mea_ShutDownAppli ? 4 : st == a_mea_ShutDown ? 5 : 0xF;
}

// Reports the event and sends no answer. The word holds the state from bit 16 up and the message
// operation or timer id in the low 16 bits: operation 0x2723 in idle adds 0x12723 to the error
// code.
t_RtkState mea3_10UnexpectedEvent(t_RtkObject* o) {
  u32 op = o->v_TypeOfObj == RTK_OBJ_MESSAGE ? o->u_ReceivedObj.p_Message->v_OperationType
           : o->v_TypeOfObj == RTK_OBJ_TIMER ? (o->u_ReceivedObj.v_TimerID & 0xFFFF)
                                             : 0xFFF0;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MEA_ERR_UNEXPECTED | state_index() << 16 | op);
  return nullptr;
}

}  // namespace

// For rows whose handler chooses the next state by its return value.
#define MEA_NEXT RTK_NEXT_FROM_HANDLER

// Has no default row, unlike the other states, so a request arriving before the directories are
// made does not end in mea3_10UnexpectedEvent.
extern const t_OperationDescriptor ar_mea_Init[] = {
    RTK_ROW(MOBI_ENV_MEA_INIT_IND, mea2_00EnvInitInd, nullptr),
    RTK_ROW(MEA_INIT_REQ, mea2_01InitReq, MEA_NEXT),
    RTK_SAVE_ROW(nullptr),
};

extern const t_OperationDescriptor a_mea_Idle[] = {
    RTK_ROW(MAPI_MEA_GET_APPLICATION_PATH_REQ, mea3_00ApplicationPathReq, nullptr),
    RTK_ROW(MAPI_MEA_GET_DIRECTORY_SIZE_REQ, mea3_01DirectorySizeReq, nullptr),
    RTK_ROW(MAPI_MEA_GET_APPLICATION_SIZE_REQ, mea3_02ApplicationSizeReq, nullptr),
    RTK_ROW(MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_REQ, mea3_03GlobalMemoryStatusReq, nullptr),
    RTK_ROW(MAPI_MEA_GET_ALL_CONTENT_TYPE_REQ, mea3_04AllContentTypeReq, nullptr),
    RTK_ROW(MAPI_MEA_FORMAT_ALL_VOLUME_REQ, mea3_05FormatReq, nullptr),
    RTK_ROW(MAPI_MEA_SHUT_DOWN_REQ, mea4_00ShutDownReq, MEA_NEXT),
    RTK_DEFAULT_ROW(mea3_10UnexpectedEvent, nullptr),
};

// Path requests are still served since they need just the table, not the volume; the other
// requests are reported and get no answer.
extern const t_OperationDescriptor a_mea_ShutDownAppli[] = {
    RTK_ROW(MAPI_MEA_GET_APPLICATION_PATH_REQ, mea3_00ApplicationPathReq, nullptr),
    RTK_ROW(MAPI_MEA_SHUT_DOWN_APPLI_CNF, mea4_01ShutDownAppliCnf, MEA_NEXT),
    RTK_ROW(MEA_GUARD_TIMER, mea4_02GuardExpiry, MEA_NEXT),
    RTK_DEFAULT_ROW(mea3_10UnexpectedEvent, nullptr),
};

// The volume is unmounted by now, so no request is served from here.
extern const t_OperationDescriptor a_mea_ShutDown[] = {
    RTK_DEFAULT_ROW(mea3_10UnexpectedEvent, nullptr),
};

bool mea_VolumeMounted() { return v_mea_Mounted; }

void mea0_0InitInstance() {
  v_mea_Mounted = false;  // until this start's environment start mounts it
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_MEA, &id);
}
