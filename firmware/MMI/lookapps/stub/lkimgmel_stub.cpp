// Stand-in for the messaging application's PC-link file services (see lkimgmel.h). The PC's
// tree is fixed: the root holds "Downloaded images" and "Sounds", "Sounds" holds "My sounds";
// the two media folders are directories of the file volume, reached only through the file
// API by application directory, whose names cannot leave their directory. Every request is
// answered, every failure as the answer's status: 600 success, 601 room for an announced
// file, 20 an unknown directory, 11 no such file, 2000 a file that cannot be read, 2007 no
// room, 21 another failure of the volume.
#include "lkimgmel.h"

#include <algorithm>
#include <cstring>

#include "gfl.h"
#include "imgmelif.h"
#include "rtkconf.h"
#include "tfs.h"
#include "upv0fct.h"

namespace {

constexpr u16 k_Ok = ATP_FS_OK, k_Ready = ATP_FS_READY, k_UnknownDir = 20, k_NotFound = 11, k_ReadFailed = 2000,
              k_NoRoom = 2007, k_Failed = 21;
constexpr u16 k_NoFolder = 0xFFFF;
// Room kept on the volume for the phonebook's record files.
constexpr u32 k_Reserve = 208128;
constexpr u16 k_DirSize = 4096;

struct t_Folder {
  const char* p_Path;    // the PC's path, below the root
  const char* p_Name;    // its last element
  const char* p_Parent;  // the PC's path of the directory holding it
  u16 v_AppDir;          // index into TFS3FsDirs, k_NoFolder for a directory of folders
  u32 v_Limit;
  const char* p_Types;  // the type codes it takes
};
constexpr t_Folder k_Folders[] = {
    {"Downloaded images", "Downloaded images", "", 16, 112640, "106;109;110;112"},
    {"Sounds", "Sounds", "", k_NoFolder, 112640, ""},
    {"Sounds/My sounds", "My sounds", "Sounds", 18, 245760, "302;303;306"},
};

struct t_Type {
  u16 v_Code;
  const char* p_Ext;
};
constexpr t_Type k_Types[] = {{101, "BMP"}, {102, "ICN"},  {105, "PAICN"}, {106, "JPG"},  {106, "JPEG"},
                              {109, "PNG"}, {110, "GIF"},  {111, "MBM"},   {112, "WBMP"}, {113, "TIFF-F"},
                              {200, "AMR"}, {302, "MMF"},  {303, "IMY"},   {304, "MP3"},  {305, "AAC"},
                              {306, "MID"}, {306, "MIDI"}, {307, "WAV"},   {400, "MP4"}};

char ga_CurrentDir[ATP_FS_PATH_SIZE];
u16 gv_FileListIdx = 0;
u8* gp_ReadBuffer = nullptr;  // the last read file, valid until the next request

void ReleaseRead() {
  if (gp_ReadBuffer != nullptr) RtkReleaseMemory(gp_ReadBuffer);
  gp_ReadBuffer = nullptr;
}

// A text field of the request, always terminated.
void Field(const u8* pp_Body, u16 vp_Len, u16 vp_At, u16 vp_Size, char* pp_Out) {
  std::memset(pp_Out, 0, vp_Size);
  if (vp_At >= vp_Len) return;
  const u16 n = static_cast<u16>(std::min<u32>(vp_Size - 1u, vp_Len - vp_At));
  for (u16 i = 0; i < n && pp_Body[vp_At + i] != 0; ++i) pp_Out[i] = static_cast<char>(pp_Body[vp_At + i]);
}

const t_Folder* FolderOf(const char* pp_Path) {
  for (const t_Folder& f : k_Folders)
    if (std::strcmp(f.p_Path, pp_Path) == 0) return &f;
  return nullptr;
}
bool KnownDir(const char* pp_Path) { return pp_Path[0] == 0 || FolderOf(pp_Path) != nullptr; }
u16 AppDirOf(const char* pp_Path) {
  const t_Folder* f = FolderOf(pp_Path);
  return f != nullptr ? f->v_AppDir : k_NoFolder;
}

u16 TypeOf(const char* pp_Name) {
  const char* d = std::strrchr(pp_Name, '.');
  if (d == nullptr) return 0;
  char e[8] = {};
  for (std::size_t i = 0; i + 1 < sizeof e && d[1 + i] != 0; ++i) {
    const char c = d[1 + i];
    e[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  for (const t_Type& t : k_Types)
    if (std::strcmp(t.p_Ext, e) == 0) return t.v_Code;
  return 0;
}

// The answer under construction: the body after the APPI header.
struct t_Answer {
  u8 a[2 + ATP_FS_BATCH * ATP_FS_FSDL_ENTRY + 2 + 64] = {};
  u16 n = 0;
  void Num(u32 v, u8 vp_Size) {
    std::memcpy(a + n, &v, vp_Size);  // host order, the low octets first on this host
    n = static_cast<u16>(n + vp_Size);
  }
  void Text(const char* s, u16 vp_Size) {
    const std::size_t l = std::min<std::size_t>(std::strlen(s), vp_Size - 1u);
    std::memset(a + n, 0, vp_Size);
    std::memcpy(a + n, s, l);
    n = static_cast<u16>(n + vp_Size);
  }
  void Zero(u16 vp_Size) {
    std::memset(a + n, 0, vp_Size);
    n = static_cast<u16>(n + vp_Size);
  }
  void Pointer(const u8* p) {
    std::memcpy(a + n, &p, sizeof p);
    n = static_cast<u16>(n + sizeof p);
  }
};
static_assert(sizeof(u16) == 2 && sizeof(u32) == 4);

void Send(t_OperationType vp_Op, const t_Answer& pp_Answer) {
  const u16 v_Length = static_cast<u16>(UPV_APPI_HEADER_SIZE + pp_Answer.n);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(v_Length));
  if (m == nullptr) return;
  std::memset(m, 0, UPV_APPI_HEADER_SIZE);
  m->v_Length = v_Length;
  std::memcpy(reinterpret_cast<u8*>(m) + UPV_APPI_HEADER_SIZE, pp_Answer.a, pp_Answer.n);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, PROCESS_ATPCTM),
                          static_cast<t_OperationType>(vp_Op + 1), m);
}
void SendStatus(t_OperationType vp_Op, u16 vp_Err) {
  t_Answer r;
  r.Num(vp_Err, 2);
  Send(vp_Op, r);
}

// The files of an application directory in name order: how many, and the name of the vp_Index-th.
u16 ListFiles(u16 vp_AppDir, u16 vp_Index, char* pp_Name) {
  constexpr u16 k_Max = 512;
  struct t_Name {
    char s[44];
  };
  static t_Name s_Names[k_Max];
  u16 n = 0;
  if (t_gfl_DIR* d = gfl04_02Opendir(TFS3FsDirs[vp_AppDir])) {
    while (const t_gfl_dirent* e = gfl04_03Readdir(d)) {
      const char* s = e->v_gfl_d_name;
      const std::size_t l = std::strlen(s);
      if (l == 0 || l >= sizeof s_Names[0].s || s[0] == '.' || s[l - 1] == '~' || n == k_Max) continue;
      u32 v_Size = 0;
      if (TFFS_07GetFileSize(vp_AppDir, s, &v_Size) != 0) continue;
      std::memcpy(s_Names[n++].s, s, l + 1);
    }
    gfl04_01Closedir(d);
  }
  std::sort(s_Names, s_Names + n, [](const t_Name& a, const t_Name& b) { return std::strcmp(a.s, b.s) < 0; });
  if (pp_Name != nullptr && vp_Index < n) std::memcpy(pp_Name, s_Names[vp_Index].s, sizeof s_Names[0].s);
  return n;
}

u16 StoreError(int e) { return e == GFL_ENOENT || e == -1 ? k_NotFound : (e == GFL_ENOSPC ? k_NoRoom : k_Failed); }

// Room for vp_Size more octets, the phonebook's reserve kept.
bool Room(u32 vp_Size) {
  u32 v_Free = 0;
  if (TFFS_09GetVolumeFreeSize(&v_Free) != 0 || v_Free <= k_Reserve) return false;
  return vp_Size <= v_Free - k_Reserve;
}

void FileSystemInfo() {
  t_Answer r;
  r.Num(1, 2);        // start index
  r.Num(4096000, 4);  // total size
  r.Num(ATP_FS_PACKET, 4);
  r.Num(256, 2);  // file name length
  r.Num(0, 2);    // comment length
  r.Text("", ATP_FS_FORBIDDEN_SIZE);
  for (u8 v : {3, 0, 1, 0, 1, 0}) r.Num(v, 1);  // coding, duplicates, lock level, directories, separator, depth
  r.Num(0, 2);
  r.Num(0, 2);
  r.Text("", ATP_FS_FORBIDDEN_SIZE);
  r.Num(k_Ok, 2);
  Send(APPI_IMGMEL_READ_FSIF_REQ, r);
}

void DirectoryInfo(const char* pp_Path) {
  const t_Folder* f = FolderOf(pp_Path);
  t_Answer r;
  r.Num(0, 1);
  r.Text(pp_Path, ATP_FS_DIR_NAME_SIZE);
  r.Num(0, 2);  // file number
  r.Text("", ATP_FS_COMMENT_SIZE);
  r.Num(f != nullptr ? k_DirSize : 0, 2);
  r.Num(f != nullptr ? f->v_Limit : 0, 4);
  r.Num(0, 2);
  r.Text(f != nullptr ? f->p_Types : "", ATP_FS_TYPES_SIZE);
  r.Num(f != nullptr ? 24 : 0, 2);
  r.Num(0, 1);  // transfers
  r.Num(0, 1);  // lock
  r.Zero(3 * ATP_FS_DATE_SIZE);
  r.Num(k_Ok, 2);
  Send(APPI_IMGMEL_EXEC_FSCI_REQ, r);
}

void SubDirectories(const char* pp_Path) {
  t_Answer r;
  u8 v_Count = 0;
  for (const t_Folder& f : k_Folders) {
    if (std::strcmp(f.p_Parent, pp_Path) != 0 || v_Count == ATP_FS_BATCH) continue;
    r.Text(f.p_Name, ATP_FS_DIR_NAME_SIZE);
    r.Text("", ATP_FS_COMMENT_SIZE);
    r.Num(0, 2);
    r.Num(k_DirSize, 2);
    r.Num(0, 1);
    r.Zero(ATP_FS_DATE_SIZE);
    ++v_Count;
  }
  r.Zero(static_cast<u16>((ATP_FS_BATCH - v_Count) * ATP_FS_FSDI_ENTRY));
  r.Num(v_Count, 1);
  r.Num(k_Ok, 2);
  Send(APPI_IMGMEL_EXEC_FSDI_REQ, r);
}

// The next five files of the directory (its first call starts again from the first file).
void Listing(const char* pp_Path, bool vp_First) {
  if (vp_First) gv_FileListIdx = 0;
  const u16 v_AppDir = AppDirOf(pp_Path);
  const u16 v_Total = v_AppDir == k_NoFolder ? 0 : ListFiles(v_AppDir, 0, nullptr);
  t_Answer r;
  r.Num(0, 1);  // count, set below
  r.Num(0, 1);  // last
  u8 v_Count = 0;
  while (v_Count < ATP_FS_BATCH && gv_FileListIdx < v_Total) {
    char v_Name[44] = {};
    ListFiles(v_AppDir, gv_FileListIdx++, v_Name);
    u32 v_Size = 0;
    TFFS_07GetFileSize(v_AppDir, v_Name, &v_Size);
    r.Num(0, 2);  // identifier
    r.Text(v_Name, ATP_FS_NAME_SIZE);
    r.Num(TypeOf(v_Name), 2);
    r.Text("", ATP_FS_COMMENT_SIZE);
    r.Num(0, 1);  // attribute
    r.Num(0, 1);  // duplicates
    r.Num(v_Size, 4);
    r.Num(0, 1);  // lock
    r.Zero(3 * ATP_FS_DATE_SIZE);
    ++v_Count;
  }
  r.Zero(static_cast<u16>((ATP_FS_BATCH - v_Count) * ATP_FS_FSDL_ENTRY));
  const bool v_Last = gv_FileListIdx >= v_Total;
  if (v_Last) gv_FileListIdx = 0;
  r.a[0] = v_Count;
  r.a[1] = v_Last ? 1 : 0;
  r.Num(k_Ok, 2);
  Send(APPI_IMGMEL_EXEC_FSDL_REQ, r);
}

void ReadFile(const u8* pp_Body, u16 vp_Len) {
  char v_Name[ATP_FS_NAME_SIZE];
  Field(pp_Body, vp_Len, 2, ATP_FS_NAME_SIZE, v_Name);
  const u16 v_AppDir = AppDirOf(ga_CurrentDir);
  u32 v_Size = 0;
  u16 v_Err = k_Ok;
  if (v_AppDir == k_NoFolder) {
    v_Err = k_UnknownDir;
  } else if (TFFS_07GetFileSize(v_AppDir, v_Name, &v_Size) != 0) {
    v_Err = k_ReadFailed;
  } else if (v_Size > 0) {
    gp_ReadBuffer = static_cast<u8*>(Rtk50_11GetDynMemory(ATP_FS_POOL | RTK_DYN_NO_TRAP, v_Size));
    if (gp_ReadBuffer == nullptr || TFFS_02ReadFile(v_AppDir, v_Name, gp_ReadBuffer, v_Size) != 0) {
      ReleaseRead();
      v_Err = k_ReadFailed;
    }
  }
  if (v_Err != k_Ok) v_Size = 0;
  t_Answer r;
  r.Num(0, 2);
  r.Text(v_Name, ATP_FS_NAME_SIZE);
  r.Num(v_Err == k_Ok ? TypeOf(v_Name) : 0, 2);
  r.Text("", ATP_FS_COMMENT_SIZE);
  r.Num(0, 1);
  r.Num(0, 1);
  r.Num(v_Size, 4);
  r.Num(0, 1);
  r.Zero(3 * ATP_FS_DATE_SIZE);
  r.Num(ATP_FS_PACKET, 4);
  r.Pointer(gp_ReadBuffer);
  r.Num(v_Err, 2);
  Send(APPI_IMGMEL_EXEC_FSFR_REQ, r);
}

// The announcement (no contents: is there room?) or the contents of a file from the PC.
void WriteFile(const u8* pp_Body, u16 vp_Len) {
  constexpr u16 k_SizeAt = 2 + ATP_FS_NAME_SIZE + 2 + ATP_FS_COMMENT_SIZE;
  constexpr u16 k_MaxAt = k_SizeAt + 4 + sizeof(const u8*) + 4 + 2;
  if (vp_Len < k_MaxAt + 4) return SendStatus(APPI_IMGMEL_EXEC_FSFW_REQ, k_Failed);
  char v_Name[ATP_FS_NAME_SIZE];
  Field(pp_Body, vp_Len, 2, ATP_FS_NAME_SIZE, v_Name);
  u32 v_Size = 0, v_Max = 0;
  const u8* v_Data = nullptr;
  std::memcpy(&v_Size, pp_Body + k_SizeAt, 4);
  std::memcpy(&v_Data, pp_Body + k_SizeAt + 4, sizeof v_Data);
  std::memcpy(&v_Max, pp_Body + k_MaxAt, 4);
  const u16 v_AppDir = AppDirOf(ga_CurrentDir);
  if (v_AppDir == k_NoFolder) return SendStatus(APPI_IMGMEL_EXEC_FSFW_REQ, k_UnknownDir);
  if (v_Data == nullptr && v_Size > 0) return SendStatus(APPI_IMGMEL_EXEC_FSFW_REQ, Room(v_Max) ? k_Ready : k_NoRoom);
  if (!Room(v_Size)) return SendStatus(APPI_IMGMEL_EXEC_FSFW_REQ, k_NoRoom);
  u32 v_Old = 0;
  const int e = TFFS_07GetFileSize(v_AppDir, v_Name, &v_Old) == 0 ? TFFS_04ModifyFile(v_AppDir, v_Name, v_Data, v_Size)
                                                                  : TFFS_01CreateFile(v_AppDir, v_Name, v_Data, v_Size);
  SendStatus(APPI_IMGMEL_EXEC_FSFW_REQ, e == 0 ? k_Ok : StoreError(e));
}

// A file of the current directory by its name: erased, or its lock set (600 when it is there).
void NamedFile(t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  char v_Name[ATP_FS_NAME_SIZE];
  Field(pp_Body, vp_Len, 2, ATP_FS_NAME_SIZE, v_Name);
  const u16 v_AppDir = AppDirOf(ga_CurrentDir);
  if (v_AppDir == k_NoFolder) return SendStatus(vp_Op, k_UnknownDir);
  u32 v_Size = 0;
  if (TFFS_07GetFileSize(v_AppDir, v_Name, &v_Size) != 0) return SendStatus(vp_Op, k_NotFound);
  if (vp_Op == APPI_IMGMEL_EXEC_FSSL_REQ) return SendStatus(vp_Op, k_Ok);
  const int e = TFFS_03RemoveFile(v_AppDir, v_Name);
  SendStatus(vp_Op, e == 0 ? k_Ok : StoreError(e));
}

}  // namespace

void lkimgmel_Init() {
  std::memset(ga_CurrentDir, 0, sizeof ga_CurrentDir);
  gv_FileListIdx = 0;
  gp_ReadBuffer = nullptr;  // a buffer of an earlier start is not this kernel's to release
}

bool lkimgmel_Request(t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  if (vp_Op < APPI_IMGMEL_READ_FSIF_REQ || vp_Op > APPI_IMGMEL_EXEC_FSSL_REQ || (vp_Op & 7) != 0) return false;
  // The record starts after the APPI header, whose kernel part the caller has passed.
  constexpr u16 k_Rest = UPV_APPI_HEADER_SIZE - sizeof(t_MsgHeader);
  if (pp_Body == nullptr || vp_Len < k_Rest) {
    pp_Body = nullptr;
    vp_Len = 0;
  } else {
    pp_Body += k_Rest;
    vp_Len = static_cast<u16>(vp_Len - k_Rest);
  }
  ReleaseRead();
  char v_Path[ATP_FS_PATH_SIZE];
  switch (vp_Op) {
    case APPI_IMGMEL_READ_FSIF_REQ:
      FileSystemInfo();
      break;
    case APPI_IMGMEL_READ_FSCD_REQ: {
      t_Answer r;
      r.Text(ga_CurrentDir, ATP_FS_PATH_SIZE);
      r.Num(k_Ok, 2);
      Send(vp_Op, r);
      break;
    }
    case APPI_IMGMEL_EXEC_FSCD_REQ:
      Field(pp_Body, vp_Len, 0, ATP_FS_PATH_SIZE, v_Path);
      if (!KnownDir(v_Path)) {
        SendStatus(vp_Op, k_UnknownDir);
        break;
      }
      std::memcpy(ga_CurrentDir, v_Path, sizeof ga_CurrentDir);
      SendStatus(vp_Op, k_Ok);
      break;
    case APPI_IMGMEL_EXEC_FSCI_REQ:
      Field(pp_Body, vp_Len, 0, ATP_FS_FSCI_PATH_SIZE, v_Path);
      DirectoryInfo(v_Path);
      break;
    case APPI_IMGMEL_EXEC_FSDI_REQ:
      Field(pp_Body, vp_Len, 0, ATP_FS_PATH_SIZE, v_Path);
      SubDirectories(v_Path);
      break;
    case APPI_IMGMEL_EXEC_FSDL_REQ:
      Field(pp_Body, vp_Len, 0, ATP_FS_PATH_SIZE, v_Path);
      Listing(v_Path, vp_Len > ATP_FS_PATH_SIZE && pp_Body[ATP_FS_PATH_SIZE] == 1);
      break;
    case APPI_IMGMEL_EXEC_FSFR_REQ:
      ReadFile(pp_Body, vp_Len);
      break;
    case APPI_IMGMEL_EXEC_FSFW_REQ:
      WriteFile(pp_Body, vp_Len);
      break;
    default:  // FSFE, FSSL
      NamedFile(vp_Op, pp_Body, vp_Len);
      break;
  }
  return true;
}
