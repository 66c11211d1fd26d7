// File storage access process: validation, the application's directory from
// the volume manager, and the file requests over the generic file layer.
//
// One request at a time: while the volume manager is asked, later requests
// are saved by the waiting states. Every request gets exactly one answer.
#include "basictypes.h"
#include <cstdio>
#include <cstring>

#include "din3def.h"
#include "gfl.h"
#include "meai.h"
#include "rap.h"
#include "rtkconf.h"
#include "spai.h"
#include "strlib.h"

namespace {

constexpr t_ProcessIdentity kSpa = Rtk_Identity(0, PROCESS_SPA);
constexpr t_ProcessIdentity kMeaId = Rtk_Identity(0, PROCESS_MEA);
constexpr u16 kNoApplication = 0xFFFF, kUnset = 0xFFFF;
constexpr u16 kRawNameApplication = 0x1001;  // its 8-bit names are used as they are
constexpr std::size_t kNameSize = 44;

u16 v_spa_ApplicationID = kNoApplication;
char a_spa_PathName[GFL_PATH_SIZE];  // directory of the held application
u16 v_spa_NbFull = kUnset;           // files of that directory as last counted
char a_spa_FilenameInPOSIX[kNameSize];
char a_spa_NewFileNameInPOSIX[kNameSize];
char a_spa_DirForSize[GFL_PATH_SIZE];
// The request being served (a copy: it outlives the exchange with the volume manager).
alignas(16) u8 a_spa_Request[512];
t_ProcessIdentity v_spa_Requester;

const t_MsgHeader* request() { return reinterpret_cast<const t_MsgHeader*>(a_spa_Request); }
template <class T>
const T* req() {
  return reinterpret_cast<const T*>(a_spa_Request);
}

template <class T>
T* new_msg() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  if (m) {
    std::memset(m, 0, sizeof(T));
    m->s_MsgHeader.v_Length = sizeof(T);
  }
  return m;
}

void reply(t_OperationType op, t_MsgHeader* m) {
  rap1_1SendAppiMessage(PROCESS_SPA, 0, Rtk_IdentityProcess(v_spa_Requester), Rtk_IdentityInstance(v_spa_Requester), op,
                        m);
}

// The error of the current request, carrying back its data blocks where it has any.
void answer_error(u8 vp_Cause) {
  const t_OperationType op = request()->v_OperationType;
  if (op == MAPI_SPA_CREATE_REQ || op == MAPI_SPA_MODIFY_REQ) {
    auto* m = new_msg<t_spa_MapiSaveErr>();
    if (!m) return;
    if (op == MAPI_SPA_CREATE_REQ) {
      std::memcpy(m->a_DataBlock, req<t_spa_MapiCreateReq>()->a_DataBlock, sizeof m->a_DataBlock);
      m->v_NumberOfDataBlock = req<t_spa_MapiCreateReq>()->v_NumberOfDataBlock;
    } else {
      std::memcpy(m->a_DataBlock, req<t_spa_MapiModifyReq>()->a_DataBlock, sizeof m->a_DataBlock);
      m->v_NumberOfDataBlock = req<t_spa_MapiModifyReq>()->v_NumberOfDataBlock;
    }
    m->v_Cause_Select = SPA_CAUSE_SELECT;
    m->v_Cause = vp_Cause;
    reply(SPA_ERR(op), &m->s_MsgHeader);
    return;
  }
  if (op == MAPI_SPA_READ_REQ) {
    auto* m = new_msg<t_spa_MapiReadErr>();
    if (!m) return;
    m->s_DataBlock = req<t_spa_MapiReadReq>()->s_DataBlock;
    m->v_Cause_Select = SPA_CAUSE_SELECT;
    m->v_Cause = vp_Cause;
    reply(SPA_ERR(op), &m->s_MsgHeader);
    return;
  }
  auto* m = new_msg<t_spa_MapiErr>();
  if (!m) return;
  m->v_Cause_Select = SPA_CAUSE_SELECT;
  m->v_Cause = vp_Cause;
  reply(SPA_ERR(op), &m->s_MsgHeader);
}

void answer_fs_error() { answer_error(spa3_05ConvertFSSErrorInSPAError(gfl11_01Errno())); }

bool name_ok(const char* s) {
  return s[0] != 0 && std::strcmp(s, ".") != 0 && std::strcmp(s, "..") != 0 && std::strchr(s, '/') == nullptr;
}

// The portable 8-bit form of a request's name into `out`; a cause, or 255.
u8 portable_name(u16 vp_App, const u16* pp_Name, const char* pp_Name8, char (&out)[kNameSize]) {
  std::memset(out, 0, sizeof out);
  if (vp_App == kRawNameApplication) {
    if (!pp_Name8) return SPA_CAUSE_NO_NAME;
    const std::size_t n = strnlen(pp_Name8, sizeof out);
    if (n >= sizeof out) return SPA_CAUSE_NAME_TOO_LONG;
    std::memcpy(out, pp_Name8, n);
  } else {
    char* text = nullptr;
    if (!strCF_CnvUcs2ToPosix(pp_Name, &text) || !text) return SPA_CAUSE_OTHER;
    const std::size_t n = strnlen(text, sizeof out);
    if (n < sizeof out) std::memcpy(out, text, n);
    RtkReleaseMemory(text);
    if (n >= sizeof out) return SPA_CAUSE_NAME_TOO_LONG;
  }
  // Names cannot leave their directory.
  return name_ok(out) ? 255 : SPA_CAUSE_OTHER;
}

// Validation of a request: 255 when valid, else the cause.
u8 validate(u16 vp_App, u8 vp_Sub, const u16* pp_Name, u16 vp_Index, const char* pp_Name8) {
  u8 cause = 255;
  if (pp_Name) {
    if (pp_Name[0] != 0 || vp_Index != 0) {
      if (pp_Name[0] > SPA_NAME_MAX) {
        cause = SPA_CAUSE_NAME_TOO_LONG;
      } else if (pp_Name[0] != 0 || vp_App == kRawNameApplication) {
        if (u8 c = portable_name(vp_App, pp_Name, pp_Name8, a_spa_FilenameInPOSIX); c != 255) cause = c;
      }
    } else {
      cause = SPA_CAUSE_NO_NAME;
    }
  }
  if (vp_Index != 0 && vp_App == v_spa_ApplicationID && v_spa_NbFull != kUnset && vp_Index > v_spa_NbFull)
    cause = SPA_CAUSE_NO_FILE;
  if (vp_Sub >= 2) return SPA_CAUSE_BAD_SUBDIRECTORY;
  return cause;
}

// a, b and c joined into `out`; false (and an empty result) when they do not fit.
bool join(char (&out)[GFL_PATH_SIZE], const char* a, const char* b, const char* c) {
  const std::size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
  out[0] = 0;
  if (la + lb + lc >= GFL_PATH_SIZE) return false;
  std::memcpy(out, a, la);
  std::memcpy(out + la, b, lb);
  std::memcpy(out + la + lb, c, lc + 1);
  return true;
}

// The request's directory: the application's path, with "/dt" for sub-directory 1.
bool directory(u8 vp_Sub, char (&out)[GFL_PATH_SIZE]) {
  return join(out, a_spa_PathName, vp_Sub == 1 ? "/dt" : "", "");
}

bool file_path(const char* dir, const char* name, char (&out)[GFL_PATH_SIZE]) { return join(out, dir, "/", name); }

// Listing rule: the files of a directory (entries that are not directories),
// counted from 1 in listing order. `visit` returns true to stop. Result: the
// count reached, or -1 when the directory cannot be opened.
template <class F>
int list_files(const char* dir, F visit) {
  t_gfl_DIR* d = gfl04_02Opendir(dir);
  if (!d) return -1;
  int n = 0;
  while (t_gfl_dirent* e = gfl04_03Readdir(d)) {
    const char* name = e->v_gfl_d_name;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
    char path[GFL_PATH_SIZE];
    if (!file_path(dir, name, path) || gfl01_01IsDirWithStat(path) != 0) continue;
    ++n;
    if (visit(n, name)) break;
  }
  gfl04_01Closedir(d);
  return n;
}

// The name of the file at a position: 1 found, 0 none, -1 directory not opened.
int file_at(const char* dir, u16 vp_Index, char (&out)[kNameSize]) {
  bool found = false;
  const int r = list_files(dir, [&](int n, const char* name) {
    if (n != vp_Index) return false;
    std::memset(out, 0, sizeof out);
    std::memcpy(out, name, strnlen(name, sizeof out - 1));
    found = true;
    return true;
  });
  return r < 0 ? -1 : found ? 1 : 0;
}

// The target of a request by name (position 0) or by position, into a_spa_FilenameInPOSIX.
// false after answering the request's error.
bool resolve_target(const char* dir, u16 vp_Index) {
  if (vp_Index == 0) return true;
  const int r = file_at(dir, vp_Index, a_spa_FilenameInPOSIX);
  if (r < 0) {
    answer_fs_error();
    return false;
  }
  if (r == 0) {
    answer_error(SPA_CAUSE_NO_FILE);
    return false;
  }
  return true;
}

// Writes the data blocks; false on a failed or short write.
bool write_blocks(t_gfl_FILE* f, const t_spa_DataBlock* blocks, u8 n) {
  for (unsigned i = 0; i < n && i < SPA_NB_BLOCKS; ++i) {
    if (blocks[i].v_DataLength == 0) continue;
    if (!blocks[i].p_Data) return false;
    const t_gfl_size_t want = static_cast<t_gfl_size_t>(blocks[i].v_DataLength);
    if (gfl02_04Fwrite(blocks[i].p_Data, 1, want, f) != want) return false;
  }
  return true;
}

// ---- requests -----------------------------------------------------------------------------

t_RtkState do_list() {
  char dir[GFL_PATH_SIZE];
  directory(req<t_spa_MapiStatusListReq>()->v_SubDirectory, dir);
  const int n = list_files(dir, [](int, const char*) { return false; });
  if (n < 0) {
    answer_fs_error();
    return a_spa_Ready;
  }
  v_spa_NbFull = static_cast<u16>(n);
  auto* m = new_msg<t_spa_MapiStatusListCnf>();
  if (m) {
    m->v_NumberOfFile = static_cast<u16>(n);
    reply(SPA_CNF(MAPI_SPA_GET_STATUS_LIST_REQ), &m->s_MsgHeader);
  }
  return a_spa_Ready;
}

t_RtkState do_create() {
  const auto* r = req<t_spa_MapiCreateReq>();
  char dir[GFL_PATH_SIZE], path[GFL_PATH_SIZE];
  directory(r->v_SubDirectory, dir);
  if (!file_path(dir, a_spa_FilenameInPOSIX, path)) {
    answer_error(SPA_CAUSE_NAME_TOO_LONG);
    return a_spa_Ready;
  }
  if (t_gfl_FILE* f = gfl02_02Fopen(path, "r")) {
    gfl02_01Fclose(f);
    answer_error(SPA_CAUSE_EXISTS);
    return a_spa_Ready;
  }
  t_gfl_FILE* f = gfl02_02Fopen(path, "w");
  if (!f) {
    answer_fs_error();
    return a_spa_Ready;
  }
  const bool written = write_blocks(f, r->a_DataBlock, r->v_NumberOfDataBlock);
  const s16 err = written ? 0 : gfl11_01Errno();
  const bool closed = gfl02_01Fclose(f) == 0;
  if (!written || !closed) {
    // A failed or short write is a failure: no partial file stays.
    gfl05_04Remove(path);
    answer_error(spa3_05ConvertFSSErrorInSPAError(err ? err : gfl11_01Errno()));
    return a_spa_Ready;
  }
  if (v_spa_NbFull != kUnset) ++v_spa_NbFull;
  auto* m = new_msg<t_spa_MapiSaveCnf>();
  if (m) {
    std::memcpy(m->a_DataBlock, r->a_DataBlock, sizeof m->a_DataBlock);
    m->v_NumberOfDataBlock = r->v_NumberOfDataBlock;
    reply(SPA_CNF(MAPI_SPA_CREATE_REQ), &m->s_MsgHeader);
  }
  return a_spa_Ready;
}

t_RtkState do_read() {
  const auto* r = req<t_spa_MapiReadReq>();
  char dir[GFL_PATH_SIZE], path[GFL_PATH_SIZE];
  directory(r->v_SubDirectory, dir);
  if (!resolve_target(dir, r->v_Index)) return a_spa_Ready;
  if (!file_path(dir, a_spa_FilenameInPOSIX, path)) {
    answer_error(SPA_CAUSE_NAME_TOO_LONG);
    return a_spa_Ready;
  }
  t_gfl_Stat st{};
  if (gfl05_06Stat(path, &st) != 0) {
    answer_fs_error();
    return a_spa_Ready;
  }
  const u32 size = static_cast<u32>(st.v_gfl_st_size);
  const bool own_buffer = r->s_DataBlock.p_Data != nullptr;
  const u32 limit = r->v_Index == 0 ? SPA_READ_BY_NAME_MAX : SPA_READ_BY_POSITION_MAX;
  if (!own_buffer && size > limit) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR,
                         r->v_Index == 0 ? SPA_ERR_TOO_LARGE_BY_NAME : SPA_ERR_TOO_LARGE_BY_POSITION);
    answer_error(SPA_CAUSE_TOO_LARGE);
    return a_spa_Ready;
  }
  t_spa_DataBlock block = r->s_DataBlock;
  if (!own_buffer && size == 0) {
    block = {nullptr, 0};
  } else {
    t_gfl_FILE* f = gfl02_02Fopen(path, "r");
    if (!f) {
      answer_error(SPA_CAUSE_OTHER);
      return a_spa_Ready;
    }
    if (!own_buffer) {
      block.p_Data = static_cast<u8*>(RtkGetMemory(static_cast<u16>(size)));
      block.v_DataLength = size;
      if (!block.p_Data) {
        gfl02_01Fclose(f);
        answer_error(SPA_CAUSE_OTHER);
        return a_spa_Ready;
      }
    }
    const t_gfl_size_t got = gfl02_03Fread(block.p_Data, 1, static_cast<t_gfl_size_t>(block.v_DataLength), f);
    gfl02_01Fclose(f);
    if (got < 0) {
      if (!own_buffer) RtkReleaseMemory(block.p_Data);
      answer_fs_error();
      return a_spa_Ready;
    }
  }
  auto* m = new_msg<t_spa_MapiReadCnf>();
  if (m) {
    m->s_DataBlock = block;
    reply(SPA_CNF(MAPI_SPA_READ_REQ), &m->s_MsgHeader);
  }
  return a_spa_Ready;
}

t_RtkState do_get_filename() {
  const auto* r = req<t_spa_MapiGetFilenameReq>();
  char dir[GFL_PATH_SIZE];
  directory(r->v_SubDirectory, dir);
  const int at = file_at(dir, r->v_IndexOfFile, a_spa_FilenameInPOSIX);
  if (at <= 0) {
    if (at < 0)
      answer_fs_error();
    else
      answer_error(SPA_CAUSE_NO_FILE);
    return a_spa_Ready;
  }
  auto* m = new_msg<t_spa_MapiGetFilenameCnf>();
  if (!m) return a_spa_Ready;
  u16* ucs2 = nullptr;
  if (strD0_CnvPosixToUcs2(a_spa_FilenameInPOSIX, &ucs2) && ucs2 && ucs2[0] <= SPA_NAME_MAX) {
    std::memcpy(m->a_Filename, ucs2, (ucs2[0] + 1u) * sizeof(u16));
    RtkReleaseMemory(ucs2);
    reply(SPA_CNF(MAPI_SPA_GET_FILENAME_REQ), &m->s_MsgHeader);
    return a_spa_Ready;
  }
  if (ucs2) RtkReleaseMemory(ucs2);
  // Not a portable name: the file gets a generated one, its position, "-" and "00".
  char gen[8];
  std::snprintf(gen, sizeof gen, "%03u-00", static_cast<unsigned>(r->v_IndexOfFile % 1000));
  m->a_Filename[0] = 6;
  for (unsigned i = 0; i < 6; ++i) m->a_Filename[1 + i] = static_cast<u16>(gen[i]);
  char* portable = nullptr;
  char from[GFL_PATH_SIZE], to[GFL_PATH_SIZE];
  const bool named = strCF_CnvUcs2ToPosix(m->a_Filename, &portable) && portable;
  const bool ok = named && file_path(dir, a_spa_FilenameInPOSIX, from) && file_path(dir, portable, to) &&
                  gfl05_05Rename(from, to) == 0;
  if (portable) RtkReleaseMemory(portable);
  if (!ok) {
    RtkReleaseMemory(m);
    answer_fs_error();
    return a_spa_Ready;
  }
  reply(SPA_CNF(MAPI_SPA_GET_FILENAME_REQ), &m->s_MsgHeader);
  return a_spa_Ready;
}

t_RtkState do_rename() {
  const auto* r = req<t_spa_MapiRenameReq>();
  char dir[GFL_PATH_SIZE], from[GFL_PATH_SIZE], to[GFL_PATH_SIZE];
  directory(r->v_SubDirectory, dir);
  // The validation converted the new name; the old one is the file at the position or the old name.
  std::memcpy(a_spa_NewFileNameInPOSIX, a_spa_FilenameInPOSIX, kNameSize);
  if (r->v_Index != 0) {
    if (!resolve_target(dir, r->v_Index)) return a_spa_Ready;
  } else if (u8 c = portable_name(r->v_ApplicationID, r->a_FilenameOld, nullptr, a_spa_FilenameInPOSIX); c != 255) {
    answer_error(c);
    return a_spa_Ready;
  }
  if (!file_path(dir, a_spa_FilenameInPOSIX, from) || !file_path(dir, a_spa_NewFileNameInPOSIX, to)) {
    answer_error(SPA_CAUSE_NAME_TOO_LONG);
    return a_spa_Ready;
  }
  if (gfl05_05Rename(from, to) != 0) {
    answer_fs_error();
    return a_spa_Ready;
  }
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  if (m) {
    m->v_Length = sizeof(t_MsgHeader);
    reply(SPA_CNF(MAPI_SPA_RENAME_REQ), m);
  }
  return a_spa_Ready;
}

t_RtkState do_delete() {
  const auto* r = req<t_spa_MapiDeleteReq>();
  char dir[GFL_PATH_SIZE], path[GFL_PATH_SIZE];
  directory(r->v_SubDirectory, dir);
  if (!resolve_target(dir, r->v_Index)) return a_spa_Ready;
  if (!file_path(dir, a_spa_FilenameInPOSIX, path) || gfl05_04Remove(path) != 0) {
    answer_fs_error();
    return a_spa_Ready;
  }
  if (r->v_Index == 0 && v_spa_NbFull != kUnset && v_spa_NbFull > 0) --v_spa_NbFull;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  if (m) {
    m->v_Length = sizeof(t_MsgHeader);
    reply(SPA_CNF(MAPI_SPA_DELETE_REQ), m);
  }
  return a_spa_Ready;
}

// Modify: the new content is written under a temporary name and renamed over
// the old file, so a full volume or a power cut leaves the old content.
t_RtkState do_modify() {
  const auto* r = req<t_spa_MapiModifyReq>();
  char dir[GFL_PATH_SIZE], path[GFL_PATH_SIZE], tmp[GFL_PATH_SIZE];
  directory(r->v_SubDirectory, dir);
  if (!resolve_target(dir, r->v_Index)) return a_spa_Ready;
  if (!file_path(dir, a_spa_FilenameInPOSIX, path) || !join(tmp, path, "~", "")) {
    answer_error(SPA_CAUSE_NAME_TOO_LONG);
    return a_spa_Ready;
  }
  t_gfl_FILE* f = gfl02_02Fopen(tmp, "w+");
  if (!f) {
    answer_fs_error();
    return a_spa_Ready;
  }
  const bool written = write_blocks(f, r->a_DataBlock, r->v_NumberOfDataBlock);
  s16 err = written ? 0 : gfl11_01Errno();
  const bool closed = gfl02_01Fclose(f) == 0;
  if (!err && !closed) err = gfl11_01Errno();
  bool ok = written && closed && gfl05_05Rename(tmp, path) == 0;
  if (!ok && !err) err = gfl11_01Errno();
  if (!ok) {
    gfl05_04Remove(tmp);
    answer_error(spa3_05ConvertFSSErrorInSPAError(err));
    return a_spa_Ready;
  }
  auto* m = new_msg<t_spa_MapiSaveCnf>();
  if (m) {
    std::memcpy(m->a_DataBlock, r->a_DataBlock, sizeof m->a_DataBlock);
    m->v_NumberOfDataBlock = r->v_NumberOfDataBlock;
    reply(SPA_CNF(MAPI_SPA_MODIFY_REQ), &m->s_MsgHeader);
  }
  return a_spa_Ready;
}

t_RtkState do_file_size() {
  const auto* r = req<t_spa_MapiGetFileSizeReq>();
  char dir[GFL_PATH_SIZE], path[GFL_PATH_SIZE];
  directory(r->v_SubDirectory, dir);
  if (!resolve_target(dir, r->v_Index)) return a_spa_Ready;
  t_gfl_Stat st{};
  if (!file_path(dir, a_spa_FilenameInPOSIX, path) || gfl05_06Stat(path, &st) != 0) {
    answer_fs_error();
    return a_spa_Ready;
  }
  auto* m = new_msg<t_spa_MapiGetFileSizeCnf>();
  if (m) {
    m->v_Value = static_cast<u32>(st.v_gfl_st_size);
    reply(SPA_CNF(MAPI_SPA_GET_FILE_SIZE_REQ), &m->s_MsgHeader);
  }
  return a_spa_Ready;
}

t_RtkState do_directory_size() {
  directory(req<t_spa_MapiGetDirectorySizeReq>()->v_SubDirectory, a_spa_DirForSize);
  auto* m = new_msg<t_mea_GetDirectorySizeReq>();
  if (!m) {
    answer_error(SPA_CAUSE_OTHER);
    return a_spa_Ready;
  }
  m->p_DirPath = a_spa_DirForSize;
  m->v_Mode = 1;
  Rtk05_2SendMsgToProcess(kSpa, kMeaId, MAPI_MEA_GET_DIRECTORY_SIZE_REQ, &m->s_MsgHeader);
  return a_spa_GetSizeDir;
}

t_RtkState do_file_index() {
  const auto* r = req<t_spa_MapiGetFileIndexReq>();
  char dir[GFL_PATH_SIZE];
  directory(r->v_SubDirectory, dir);
  int found = 0;
  const int n = list_files(dir, [&](int i, const char* name) {
    if (std::strcmp(name, a_spa_FilenameInPOSIX) != 0) return false;
    found = i;
    return true;
  });
  if (n < 0) {
    answer_fs_error();
    return a_spa_Ready;
  }
  if (found == 0) {
    answer_error(SPA_CAUSE_NO_FILE);
    return a_spa_Ready;
  }
  auto* m = new_msg<t_spa_MapiGetFileIndexCnf>();
  if (m) {
    m->v_IndexOfFile = static_cast<u16>(found);
    reply(SPA_CNF(MAPI_SPA_GET_FILE_INDEX_REQ), &m->s_MsgHeader);
  }
  return a_spa_Ready;
}

// Carries on with the held request once the application's directory is known.
t_RtkState execute() {
  switch (request()->v_OperationType) {
    case MAPI_SPA_GET_STATUS_LIST_REQ:
      return do_list();
    case MAPI_SPA_CREATE_REQ:
      return do_create();
    case MAPI_SPA_READ_REQ:
      return do_read();
    case MAPI_SPA_GET_FILENAME_REQ:
      return do_get_filename();
    case MAPI_SPA_RENAME_REQ:
      return do_rename();
    case MAPI_SPA_DELETE_REQ:
      return do_delete();
    case MAPI_SPA_MODIFY_REQ:
      return do_modify();
    case MAPI_SPA_GET_FILE_SIZE_REQ:
      return do_file_size();
    case MAPI_SPA_GET_DIRECTORY_SIZE_REQ:
      return do_directory_size();
    case MAPI_SPA_GET_FILE_INDEX_REQ:
      return do_file_index();
    default:
      return a_spa_Ready;
  }
}

// The fields every request but the free-size one is validated on.
struct Fields {
  u16 app;
  u8 sub;
  const u16* name;
  u16 index;
  const char* name8;
};

Fields fields_of(t_OperationType op) {
  switch (op) {
    case MAPI_SPA_GET_STATUS_LIST_REQ:
    case MAPI_SPA_GET_DIRECTORY_SIZE_REQ: {
      const auto* r = req<t_spa_MapiStatusListReq>();
      return {r->v_ApplicationID, r->v_SubDirectory, nullptr, 0, nullptr};
    }
    case MAPI_SPA_CREATE_REQ: {
      const auto* r = req<t_spa_MapiCreateReq>();
      return {r->v_ApplicationID, r->v_SubDirectory, r->a_Filename, 0, nullptr};
    }
    case MAPI_SPA_READ_REQ: {
      const auto* r = req<t_spa_MapiReadReq>();
      return {r->v_ApplicationID, r->v_SubDirectory, r->a_Filename, r->v_Index, r->p_Filename};
    }
    case MAPI_SPA_GET_FILENAME_REQ: {
      const auto* r = req<t_spa_MapiGetFilenameReq>();
      return {r->v_ApplicationID, r->v_SubDirectory, nullptr, r->v_IndexOfFile, nullptr};
    }
    case MAPI_SPA_RENAME_REQ: {
      const auto* r = req<t_spa_MapiRenameReq>();
      return {r->v_ApplicationID, r->v_SubDirectory, r->a_FilenameNew, r->v_Index, nullptr};
    }
    case MAPI_SPA_DELETE_REQ: {
      const auto* r = req<t_spa_MapiDeleteReq>();
      return {r->v_ApplicationID, r->v_SubDirectory, r->a_Filename, r->v_Index, nullptr};
    }
    case MAPI_SPA_MODIFY_REQ: {
      const auto* r = req<t_spa_MapiModifyReq>();
      return {r->v_ApplicationID, r->v_SubDirectory, r->a_Filename, r->v_Index, nullptr};
    }
    case MAPI_SPA_GET_FILE_SIZE_REQ: {
      const auto* r = req<t_spa_MapiGetFileSizeReq>();
      return {r->v_ApplicationID, r->v_SubDirectory, r->a_Filename, r->v_Index, r->p_Filename};
    }
    default: {
      const auto* r = req<t_spa_MapiGetFileIndexReq>();
      return {r->v_ApplicationID, r->v_SubDirectory, r->a_Filename, 0, nullptr};
    }
  }
}

t_RtkState spa1_00Request(t_RtkObject* o) {
  const t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  std::memset(a_spa_Request, 0, sizeof a_spa_Request);
  std::memcpy(a_spa_Request, m, m->v_Length < sizeof a_spa_Request ? m->v_Length : sizeof a_spa_Request);
  static_assert(sizeof(t_spa_MapiModifyReq) <= sizeof a_spa_Request);
  v_spa_Requester = m->s_Transmitter;
  if (m->v_OperationType == MAPI_SPA_GET_FREE_SIZE_REQ) {
    auto* q = new_msg<t_mea_GetGlobalMemoryStatusReq>();
    if (!q) return a_spa_Ready;
    q->v_Mode = 0;
    Rtk05_2SendMsgToProcess(kSpa, kMeaId, MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_REQ, &q->s_MsgHeader);
    return a_spa_GetFreeSize;
  }
  const Fields f = fields_of(m->v_OperationType);
  if (u8 cause = validate(f.app, f.sub, f.name, f.index, f.name8); cause != 255) {
    answer_error(cause);
    return a_spa_Ready;
  }
  if (f.app != v_spa_ApplicationID) {
    // spa1_205AskNewDirectory: fetch the application's path first.
    v_spa_ApplicationID = f.app;
    v_spa_NbFull = kUnset;
    a_spa_PathName[0] = 0;
    auto* q = new_msg<t_mea_GetApplicationPathReq>();
    if (!q) return a_spa_Ready;
    q->v_ApplicationId = f.app;
    Rtk05_2SendMsgToProcess(kSpa, kMeaId, MAPI_MEA_GET_APPLICATION_PATH_REQ, &q->s_MsgHeader);
    return a_spa_WaitPath;
  }
  return execute();
}

t_RtkState spa1_10PathCnf(t_RtkObject* o) {
  auto* c = reinterpret_cast<const t_mea_GetApplicationPathCnf*>(o->u_ReceivedObj.p_Message);
  a_spa_PathName[0] = 0;
  if (c->p_DirPath) {
    // A path that does not fit leaves no directory: the request then fails at the file layer.
    const std::size_t n = strnlen(c->p_DirPath, sizeof a_spa_PathName);
    if (n < sizeof a_spa_PathName) std::memcpy(a_spa_PathName, c->p_DirPath, n + 1);
    RtkReleaseMemory(c->p_DirPath);
  }
  return execute();
}

t_RtkState spa1_11PathErr(t_RtkObject* o) {
  auto* e = reinterpret_cast<const t_mea_MapiErr*>(o->u_ReceivedObj.p_Message);
  v_spa_ApplicationID = kNoApplication;
  answer_error(e->v_Cause == 0 ? SPA_CAUSE_BAD_APPLICATION : SPA_CAUSE_OTHER);
  return a_spa_Ready;
}

t_RtkState spa1_12DirSizeCnf(t_RtkObject* o) {
  auto* c = reinterpret_cast<const t_mea_GetDirectorySizeCnf*>(o->u_ReceivedObj.p_Message);
  auto* m = new_msg<t_spa_MapiGetDirectorySizeCnf>();
  if (m) {
    m->v_Value = c->s_Size.v_MemoryUsed;
    reply(SPA_CNF(MAPI_SPA_GET_DIRECTORY_SIZE_REQ), &m->s_MsgHeader);
  }
  return a_spa_Ready;
}

t_RtkState spa1_13DirSizeErr(t_RtkObject* o) {
  auto* e = reinterpret_cast<const t_mea_MapiErr*>(o->u_ReceivedObj.p_Message);
  answer_error(spa3_05ConvertFSSErrorInSPAError(e->v_Cause));
  return a_spa_Ready;
}

t_RtkState spa1_14FreeSizeCnf(t_RtkObject* o) {
  auto* c = reinterpret_cast<const t_mea_GetGlobalMemoryStatusCnf*>(o->u_ReceivedObj.p_Message);
  auto* m = new_msg<t_spa_MapiGetFreeSizeCnf>();
  if (m) {
    m->v_FreeSizeBeforeGarbage = c->v_GlobalFreeMemoryStatusBeforeGarbage;
    m->v_FreeSizeAfterGarbage = c->v_GlobalFreeMemoryStatusAfterGarbage;
    m->v_BlockFreeSizeMax = c->v_GlobalMemoryStatus;
    reply(SPA_CNF(MAPI_SPA_GET_FREE_SIZE_REQ), &m->s_MsgHeader);
  }
  return a_spa_Ready;
}

t_RtkState spa1_15FreeSizeErr(t_RtkObject* o) {
  auto* e = reinterpret_cast<const t_mea_MapiErr*>(o->u_ReceivedObj.p_Message);
  answer_error(e->v_Cause == 0 ? SPA_CAUSE_BAD_APPLICATION : SPA_CAUSE_OTHER);
  return a_spa_Ready;
}

t_RtkState spa1_0DefaultCase(t_RtkObject* o) {
  const u32 op = o->v_TypeOfObj == RTK_OBJ_MESSAGE ? o->u_ReceivedObj.p_Message->v_OperationType
                 : o->v_TypeOfObj == RTK_OBJ_TIMER ? (o->u_ReceivedObj.v_TimerID & 0xFFFF)
                                                   : 0xFFF0;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, SPA_ERR_UNEXPECTED | op);
  return a_spa_Ready;
}

extern const t_OperationType a_spa_MemoTable[] = {
    MAPI_SPA_GET_STATUS_LIST_REQ, MAPI_SPA_CREATE_REQ,         MAPI_SPA_READ_REQ,
    MAPI_SPA_GET_FILENAME_REQ,    MAPI_SPA_RENAME_REQ,         MAPI_SPA_DELETE_REQ,
    MAPI_SPA_MODIFY_REQ,          MAPI_SPA_GET_FILE_SIZE_REQ,  MAPI_SPA_GET_DIRECTORY_SIZE_REQ,
    MAPI_SPA_GET_FREE_SIZE_REQ,   MAPI_SPA_GET_FILE_INDEX_REQ, RTK_SAVE_LIST_END,
};

}  // namespace

u8 spa3_05ConvertFSSErrorInSPAError(int vp_Errno) {
  switch (vp_Errno) {
    case GFL_EACCES:
      return 12;
    case GFL_EEXIST:
      return 4;
    case GFL_ENAMETOOLONG:
      return 13;
    case GFL_ENOENT:
      return 14;
    case GFL_ENOMEM:
      return 15;
    case GFL_ENOTDIR:
      return 16;
    case GFL_ENXIO:
      return 17;
    default:
      return 0;
  }
}

#define SPA_NEXT RTK_NEXT_FROM_HANDLER
#define SPA_REQUEST_ROWS                                                                                              \
  RTK_ROW(MAPI_SPA_GET_STATUS_LIST_REQ, spa1_00Request, SPA_NEXT),                                                    \
      RTK_ROW(MAPI_SPA_CREATE_REQ, spa1_00Request, SPA_NEXT), RTK_ROW(MAPI_SPA_READ_REQ, spa1_00Request, SPA_NEXT),   \
      RTK_ROW(MAPI_SPA_GET_FILENAME_REQ, spa1_00Request, SPA_NEXT),                                                   \
      RTK_ROW(MAPI_SPA_RENAME_REQ, spa1_00Request, SPA_NEXT), RTK_ROW(MAPI_SPA_DELETE_REQ, spa1_00Request, SPA_NEXT), \
      RTK_ROW(MAPI_SPA_MODIFY_REQ, spa1_00Request, SPA_NEXT),                                                         \
      RTK_ROW(MAPI_SPA_GET_FILE_SIZE_REQ, spa1_00Request, SPA_NEXT),                                                  \
      RTK_ROW(MAPI_SPA_GET_DIRECTORY_SIZE_REQ, spa1_00Request, SPA_NEXT),                                             \
      RTK_ROW(MAPI_SPA_GET_FREE_SIZE_REQ, spa1_00Request, SPA_NEXT),                                                  \
      RTK_ROW(MAPI_SPA_GET_FILE_INDEX_REQ, spa1_00Request, SPA_NEXT)

extern const t_OperationDescriptor a_spa_Ready[] = {
    SPA_REQUEST_ROWS,
    RTK_DEFAULT_ROW(spa1_0DefaultCase, SPA_NEXT),
};

extern const t_OperationDescriptor a_spa_WaitPath[] = {
    RTK_ROW(MAPI_MEA_GET_APPLICATION_PATH_CNF, spa1_10PathCnf, SPA_NEXT),
    RTK_ROW(MAPI_MEA_GET_APPLICATION_PATH_ERR, spa1_11PathErr, SPA_NEXT),
    RTK_SAVE_ROW(a_spa_MemoTable),
    RTK_DEFAULT_ROW(spa1_0DefaultCase, SPA_NEXT),
};

extern const t_OperationDescriptor a_spa_GetSizeDir[] = {
    RTK_ROW(MAPI_MEA_GET_DIRECTORY_SIZE_CNF, spa1_12DirSizeCnf, SPA_NEXT),
    RTK_ROW(MAPI_MEA_GET_DIRECTORY_SIZE_ERR, spa1_13DirSizeErr, SPA_NEXT),
    RTK_SAVE_ROW(a_spa_MemoTable),
    RTK_DEFAULT_ROW(spa1_0DefaultCase, SPA_NEXT),
};

extern const t_OperationDescriptor a_spa_GetFreeSize[] = {
    RTK_ROW(MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF, spa1_14FreeSizeCnf, SPA_NEXT),
    RTK_ROW(MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_ERR, spa1_15FreeSizeErr, SPA_NEXT),
    RTK_SAVE_ROW(a_spa_MemoTable),
    RTK_DEFAULT_ROW(spa1_0DefaultCase, SPA_NEXT),
};

void spa0_0InitInstance() {
  v_spa_ApplicationID = kNoApplication;
  std::memset(a_spa_FilenameInPOSIX, 0, sizeof a_spa_FilenameInPOSIX);
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_SPA, &id);
}
