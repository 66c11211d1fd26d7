// File API by application directory: whole-file calls by directory id and
// name, thin wrappers over the generic file layer, and the error vocabularies.
//
// Every error number returned is the calling process's own (gfl11_01Errno):
// another task's failure between the call and the read cannot change it.
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "din3def.h"
#include "gfl.h"
#include "tfs.h"
#include "tfs_priv.h"

// Gives applications file access by directory id and name, by plain path, or by handle. The
// id-based calls build a path with tffs_BuildPath, call the generic gfl layer, then trace and
// return the error number; their UCS2 forms first narrow the name to bytes and call the plain
// form. The path-based wrappers do the same without building a path, and the last group reduces
// results to success or a general error. File and volume status land in the two shared variables
// here, so each status call overwrites the previous result and callers must read it before another
// one runs.
t_gfl_Stat s_tffs_FileStat;
t_gfl_Vstat s_tffs_VolStat;

// Indexed by error number plus one, because the first text belongs to -1. Number 29 therefore
// takes entry 30, the device-full text.
extern const char* const ga_TFFSErrorCode[52] = {
    "An error occured",                                          // -1
    "No error",                                                  // 0
    "Argument list too long",                                    // 1
    "Permission denied",                                         // 2
    "Resource temporarily unavailable",                          // 3
    "Bad file descriptor",                                       // 4
    "Bad message",                                               // 5
    "Resource busy",                                             // 6
    "Operation canceled",                                        // 7
    "No child process",                                          // 8
    "Resource deadlock avoided",                                 // 9
    "Domain error",                                              // 10
    "The file already exist",                                    // 11
    "Bad address",                                               // 12
    "File too large",                                            // 13
    "Operation in progress",                                     // 14
    "Interrupted function call",                                 // 15
    "Invalid argument ( size null ....)",                        // 16
    "Input/output error",                                        // 17
    "The object is a directory",                                 // 18
    "Too many open files",                                       // 19
    "Too many links",                                            // 20
    "Inappropriate message buffer length",                       // 21
    "Filename too long",                                         // 22
    "Too many open files in system",                             // 23
    "No such device",                                            // 24
    "No entry. A volume, a file or a directory does not exist",  // 25
    "Executable file format error",                              // 26
    "No locks available",                                        // 27
    "Not enough space",                                          // 28
    "No space left on device ( device full )",                   // 29
    "Function not implemented",                                  // 30
    "Not a directory",                                           // 31
    "Attempt to delete or rename a non-empty directory",         // 32
    "Not supported",                                             // 33
    "Inappropriate I/O control operation",                       // 34
    "No such device or address",                                 // 35
    "Operation not permitted",                                   // 36
    "Broken pipe",                                               // 37
    "Result too large",                                          // 38
    "Read-only file system",                                     // 39
    "Invalid seek",                                              // 40
    "No such process",                                           // 41
    "Operation timed out",                                       // 42
    "Improper link",                                             // 43
    "Flash read error",                                          // 44
    "A file or directory is open in the volume",                 // 45
    "Write after read without positioning",                      // 46
    "Initialisation at the end of the mount failed",             // 47
    "A file was still being recorded",                           // 48
    "Buffer set after the first operation",                      // 49
    "The current directory was removed",                         // 50
};

// Indexed directly by the TFS code, with no offset: 7 is "Memory full", 14 "File exist", 15
// "Invalid path" and 21 "Error".
extern const char* const ga_TFSErrorCode[24] = {
    "Success",        "Mounted",          "Not mounted",     "Media error",  "Format error", "Memory error",
    "ECC error",      "Memory full",      "Invalid file ID", "Not opened",   "Max open",     "Not found",
    "Position error", "Permission error", "File exist",      "Invalid path", "Dir busy",     "Alignment error",
    "Max file",       "Max dir",          "Panic",           "Error",        "Buffer full",  "-",
};

// Numbers outside -1 to 50 get the text of -1, so the index stays inside the table.
const char* TFFSErrorString(int vp_Errno) {
  return vp_Errno >= -1 && vp_Errno <= 50 ? ga_TFFSErrorCode[vp_Errno + 1] : ga_TFFSErrorCode[0];
}

// Three errors keep a meaning of their own; another number such as 25 or -1 collapses to 21, so
// the detail has to be taken from the original number.
TFS_ERROR TFFSErrorConvert2TFS(int vp_Errno) {
  if (vp_Errno == GFL_EEXIST) return 14;
  if (vp_Errno == GFL_EINVAL) return 15;
  if (vp_Errno == GFL_ENOSPC) return 7;
  if (vp_Errno == 0 || vp_Errno >= 51) return 0;
  return 21;
}

u32 TFFSModeConvertTFFS2TFSAttribute(t_gfl_mode_t vp_Mode) {
  u32 a = 0;
  if (vp_Mode & GFL_S_ISUID) a |= 0x0001;
  if (vp_Mode & GFL_S_ISGID) a |= 0x1000;
  return a;
}

// The low three bits of 0xFF8 are clear, so the additions act as setting bits: attribute 0x1001
// gives 0xFF8 + 2 + 4 = 0xFFE.
t_gfl_mode_t TFFSAttributeConvertTFS2TFFSMode(u32 vp_Attribute) {
  t_gfl_mode_t m = 0xFF8;
  if (vp_Attribute & 0x0001) m += 2;
  if (vp_Attribute & 0x1000) m += 4;
  return m;
}

namespace {

// Failure trace of a wrapper: its name, the path and the error text.
void trace_fail(const char* pp_Call, const char* pp_Path, int vp_Errno) {
  // A null path is replaced by an empty text, since %s must not be given a null pointer.
  TFS_trace("%s(%s) : %s", pp_Call, pp_Path ? pp_Path : "", TFFSErrorString(vp_Errno));
}

// Refuses names that could lead out of the directory chosen by the id: ".", ".." and anything with
// a '/'. Null and empty names fail too.
bool name_ok(const char* pp_Name) {
  if (!pp_Name || !*pp_Name) return false;
  if (!std::strcmp(pp_Name, ".") || !std::strcmp(pp_Name, "..")) return false;
  return std::strchr(pp_Name, '/') == nullptr;
}

}  // namespace

// pp_Name[0] is the length and the characters start at pp_Name[1]. pp_Out needs vp_Max + 1 bytes
// and is cleared first, so the text is terminated even when vp_Max characters are copied.
bool tffs_NarrowName(const u16* pp_Name, char* pp_Out, unsigned vp_Max) {
  std::memset(pp_Out, 0, vp_Max + 1);
  if (!pp_Name) return false;
  // Longer names are cut to vp_Max characters, not refused.
  const unsigned n = pp_Name[0] < vp_Max ? pp_Name[0] : vp_Max;
  for (unsigned i = 0; i < n; ++i) {
    const u16 c = pp_Name[1 + i];
    // A 0 or 0xFFFF ends the name before the stated length is reached.
    if (c == 0 || c == 0xFFFF) break;
    // Only the low byte is kept, so 0x0141 becomes 'A' (0x41), while 0x012F would become '/' and
    // is refused.
    const char b = static_cast<char>(c & 0xFF);
    // A character whose low byte is '/' or 0 would change the path once narrowed.
    if (b == '/' || b == 0) return false;
    pp_Out[i] = b;
  }
  return name_ok(pp_Out);
}

// The one place where id and name become a path, so the checks on both hold for all the id-based
// calls. Taking the array by reference makes the compiler insist on a buffer of GFL_PATH_SIZE.
int tffs_BuildPath(u16 vp_Id, const char* pp_Name, char (&out)[GFL_PATH_SIZE]) {
  if (vp_Id >= TFS_NB_DIRS) return GFL_EINVAL;
  if (!name_ok(pp_Name)) return GFL_EINVAL;
  const char* dir = TFS3FsDirs[vp_Id];
  // The root entry ends with '/': no second separator.
  const std::size_t d = std::strlen(dir);
  const bool slash = d > 0 && dir[d - 1] == '/';
  // Id 0, "/app/", with "a.dat" gives "/app/a.dat"; id 6, "/app/sms", gives "/app/sms/a.dat".
  const int n = std::snprintf(out, sizeof out, slash ? "%s%s" : "%s/%s", dir, pp_Name);
  // snprintf returns the length it would have needed, so a value of at least the buffer size means
  // the path was cut.
  if (n < 0 || n >= static_cast<int>(sizeof out)) return GFL_ENAMETOOLONG;
  return 0;
}

// pp_Path should have room for GFL_PATH_SIZE bytes, as no length is passed. It is written only on
// success, because the path is built in a local array first.
int TFFSFullFilePathUCS2(u16 vp_Id, const u16* pp_Name, char* pp_Path) {
  char name[GFL_PATH_SIZE + 1];
  if (!pp_Path || !tffs_NarrowName(pp_Name, name, GFL_PATH_SIZE)) return GFL_EINVAL;
  char path[GFL_PATH_SIZE];
  if (int e = tffs_BuildPath(vp_Id, name, path); e != 0) return e;
  std::memcpy(pp_Path, path, std::strlen(path) + 1);
  return 0;
}

// ---- whole-file calls -----------------------------------------------------------------

#define TFFS_PATH_OR_RETURN(id, name)                     \
  char path[GFL_PATH_SIZE];                               \
  if (int e_ = tffs_BuildPath(id, name, path); e_ != 0) { \
    trace_fail(__func__, name, e_);                       \
    return e_;                                            \
  }

// Ends in a return, so it has to be the last statement of the function using it. __VA_OPT__ drops
// the comma when the call has no further arguments. The buffer has one byte more than the limit,
// as tffs_NarrowName requires.
#define TFFS_UCS2_CALL(call, id, name, ...)                             \
  char narrow[GFL_PATH_SIZE + 1];                                       \
  if (!tffs_NarrowName(name, narrow, GFL_PATH_SIZE)) return GFL_EINVAL; \
  return call(id, narrow __VA_OPT__(, ) __VA_ARGS__)

// Creates a file that must not exist yet and fills it. Errors from the write or close remove the
// file again, so a failed call leaves no partial content under the name.
int TFFS_01CreateFile(u16 vp_Id, const char* pp_Name, const void* pp_Data, u32 vp_Size) {
  TFFS_PATH_OR_RETURN(vp_Id, pp_Name);
  if (!pp_Data && vp_Size) return GFL_EINVAL;
  t_gfl_Stat st;
  // Opening with "w+b" would empty an existing file, so existence is tested before the open. A
  // directory of that name also ends here.
  if (gfl05_06Stat(path, &st) == 0) return GFL_EEXIST;
  t_gfl_FILE* f = gfl02_02Fopen(path, "w+b");
  if (!f) {
    const int e = gfl11_01Errno();
    trace_fail(__func__, path, e);
    // Open errors other than GFL_EINVAL come back as -1; the real number appears in the trace.
    return e == GFL_EINVAL ? GFL_EINVAL : -1;
  }
  int err = 0;
  if (vp_Size) {
    // The data is passed as one element of vp_Size bytes, yet the result is compared with the byte
    // count: gfl02_04Fwrite is taken to return bytes, not elements.
    t_gfl_size_t w = gfl02_04Fwrite(pp_Data, static_cast<t_gfl_size_t>(vp_Size), 1, f);
    // A failed or short write is a failure, whatever the close says.
    if (w != static_cast<t_gfl_size_t>(vp_Size)) err = w < 0 ? gfl11_01Errno() : GFL_ENOSPC;
  }
  // The file is closed even after a failed write, so that the handle is freed and the removal
  // below works on a closed file.
  int c = gfl02_01Fclose(f);
  if (err == 0 && c != 0) err = gfl11_01Errno();
  if (err != 0) {
    // No half-written file stays behind under the name.
    gfl05_04Remove(path);
    trace_fail(__func__, path, err);
    return err;
  }
  return 0;
}
int TFFS_01CreateFileUCS2(u16 vp_Id, const u16* pp_Name, const void* pp_Data, u32 vp_Size) {
  TFFS_UCS2_CALL(TFFS_01CreateFile, vp_Id, pp_Name, pp_Data, vp_Size);
}

// A file shorter than vp_Size still gives 0 and leaves the rest of the buffer untouched; the
// number of bytes read is not reported. Callers that need it can ask TFFS_07GetFileSize first.
int TFFS_02ReadFile(u16 vp_Id, const char* pp_Name, void* pp_Buffer, u32 vp_Size) {
  TFFS_PATH_OR_RETURN(vp_Id, pp_Name);
  if (!pp_Buffer && vp_Size) return GFL_EINVAL;
  t_gfl_FILE* f = gfl02_02Fopen(path, "r+b");
  if (!f) {
    trace_fail(__func__, path, gfl11_01Errno());
    // Any failure to open is -1 here, while read errors return their own number.
    return -1;
  }
  int err = 0;
  if (vp_Size && gfl02_03Fread(pp_Buffer, static_cast<t_gfl_size_t>(vp_Size), 1, f) < 0) err = gfl11_01Errno();
  gfl02_01Fclose(f);
  if (err) trace_fail(__func__, path, err);
  return err;
}
int TFFS_02ReadFileUCS2(u16 vp_Id, const u16* pp_Name, void* pp_Buffer, u32 vp_Size) {
  TFFS_UCS2_CALL(TFFS_02ReadFile, vp_Id, pp_Name, pp_Buffer, vp_Size);
}

int TFFS_03RemoveFile(u16 vp_Id, const char* pp_Name) {
  TFFS_PATH_OR_RETURN(vp_Id, pp_Name);
  if (gfl05_04Remove(path) != 0) {
    const int e = gfl11_01Errno();
    trace_fail(__func__, path, e);
    return e;
  }
  return 0;
}
int TFFS_03RemoveFileUCS2(u16 vp_Id, const u16* pp_Name) { TFFS_UCS2_CALL(TFFS_03RemoveFile, vp_Id, pp_Name); }

// Replaces a file whole: the new content is written before the old one goes.
int TFFS_04ModifyFile(u16 vp_Id, const char* pp_Name, const void* pp_Data, u32 vp_Size) {
  TFFS_PATH_OR_RETURN(vp_Id, pp_Name);
  if (!pp_Data && vp_Size) return GFL_EINVAL;
  t_gfl_Stat st;
  // The replacement would create a missing file, so the file is looked up first.
  if (gfl05_06Stat(path, &st) != 0) {
    const int e = gfl11_01Errno();
    trace_fail(__func__, path, e);
    return e;  // a missing file is not created
  }
  // A directory can be found by the lookup too, and it must not be replaced by a file.
  if (st.s_gfl_st_mode & GFL_S_IFDIR) return GFL_EISDIR;
  if (int e = tffs_ReplaceFile(path, pp_Data, vp_Size); e != 0) {
    trace_fail(__func__, path, e);
    return e;
  }
  return 0;
}
int TFFS_04ModifyFileUCS2(u16 vp_Id, const u16* pp_Name, const void* pp_Data, u32 vp_Size) {
  TFFS_UCS2_CALL(TFFS_04ModifyFile, vp_Id, pp_Name, pp_Data, vp_Size);
}

// Source and target can lie in different directories. Both paths are built before the volume is
// touched, so a bad target name leaves the source as it is.
int TFFS_05RenameFile(u16 vp_SrcId, u16 vp_DstId, const char* pp_Src, const char* pp_Dst) {
  char from[GFL_PATH_SIZE], to[GFL_PATH_SIZE];
  if (int e = tffs_BuildPath(vp_SrcId, pp_Src, from); e != 0) return e;
  if (int e = tffs_BuildPath(vp_DstId, pp_Dst, to); e != 0) return e;
  if (gfl05_05Rename(from, to) != 0) {
    const int e = gfl11_01Errno();
    trace_fail(__func__, from, e);
    return e;
  }
  return 0;
}
// Narrows both names itself, as TFFS_UCS2_CALL handles only one.
int TFFS_05RenameFileUCS2(u16 vp_SrcId, u16 vp_DstId, const u16* pp_Src, const u16* pp_Dst) {
  char a[GFL_PATH_SIZE + 1], b[GFL_PATH_SIZE + 1];
  if (!tffs_NarrowName(pp_Src, a, GFL_PATH_SIZE) || !tffs_NarrowName(pp_Dst, b, GFL_PATH_SIZE)) return GFL_EINVAL;
  return TFFS_05RenameFile(vp_SrcId, vp_DstId, a, b);
}

// The status goes to s_tffs_FileStat, not to the caller. The variable is cleared before the
// lookup, so a failed one leaves zeros; a bad id or name returns earlier and leaves the previous
// status in place.
int TFFS_06GetFileStatus(u16 vp_Id, const char* pp_Name) {
  TFFS_PATH_OR_RETURN(vp_Id, pp_Name);
  std::memset(&s_tffs_FileStat, 0, sizeof s_tffs_FileStat);
  if (gfl05_06Stat(path, &s_tffs_FileStat) != 0) {
    const int e = gfl11_01Errno();
    trace_fail(__func__, path, e);
    return e;
  }
  return 0;
}
int TFFS_06GetFileStatusUCS2(u16 vp_Id, const u16* pp_Name) { TFFS_UCS2_CALL(TFFS_06GetFileStatus, vp_Id, pp_Name); }

// Uses the shared status just filled in and reads it only after success. On failure *pp_Size is 0;
// a null pp_Size is allowed and turns the call into a status check.
int TFFS_07GetFileSize(u16 vp_Id, const char* pp_Name, u32* pp_Size) {
  int e = TFFS_06GetFileStatus(vp_Id, pp_Name);
  if (pp_Size) *pp_Size = e == 0 ? static_cast<u32>(s_tffs_FileStat.v_gfl_st_size) : 0;
  return e;
}
int TFFS_07GetFileSizeUCS2(u16 vp_Id, const u16* pp_Name, u32* pp_Size) {
  TFFS_UCS2_CALL(TFFS_07GetFileSize, vp_Id, pp_Name, pp_Size);
}

int TFFS_12ChangeFileMode(u16 vp_Id, const char* pp_Name, t_gfl_mode_t vp_Mode) {
  TFFS_PATH_OR_RETURN(vp_Id, pp_Name);
  if (gfl05_08Chmod(path, vp_Mode) != 0) {
    const int e = gfl11_01Errno();
    trace_fail(__func__, path, e);
    return e;
  }
  // Refreshes the shared status so that it shows the new mode. The result is not checked, because
  // the mode change itself has already succeeded.
  gfl05_06Stat(path, &s_tffs_FileStat);
  return 0;
}
int TFFS_12ChangeFileModeUCS2(u16 vp_Id, const u16* pp_Name, t_gfl_mode_t vp_Mode) {
  TFFS_UCS2_CALL(TFFS_12ChangeFileMode, vp_Id, pp_Name, vp_Mode);
}

// Clears s_tffs_VolStat first, so figures from an earlier call do not survive a failure.
int TFFS_08GetVolumeStatus() {
  std::memset(&s_tffs_VolStat, 0, sizeof s_tffs_VolStat);
  if (gfl06_04Vstat("app", &s_tffs_VolStat) != 0) return gfl11_01Errno();
  return 0;
}

// As with the file size, failure stores 0, so a result of 0 means a full volume only when the
// return value is 0 too.
int TFFS_09GetVolumeFreeSize(u32* pp_Size) {
  int e = TFFS_08GetVolumeStatus();
  if (pp_Size) *pp_Size = e == 0 ? static_cast<u32>(s_tffs_VolStat.v_FreeSize) : 0;
  return e;
}

namespace {
// Upper limit on the entries read in one directory walk, "." and ".." included. Entries beyond it
// are neither counted, summed, printed nor deleted by that walk.
constexpr unsigned kMaxEntries = 1024;

bool dot(const char* n) { return !std::strcmp(n, ".") || !std::strcmp(n, ".."); }
}  // namespace

// Counts subdirectories as well as files. The count is set to 0 before the checks, so it is
// defined on every early return.
int TFFS_10GetNumberOfFileInDir(u16 vp_Id, u32* pp_Count) {
  if (pp_Count) *pp_Count = 0;
  if (vp_Id >= TFS_NB_DIRS) return -1;
  t_gfl_DIR* d = gfl04_02Opendir(TFS3FsDirs[vp_Id]);
  if (!d) return -1;
  u32 n = 0;
  for (unsigned i = 0; i < kMaxEntries; ++i) {
    t_gfl_dirent* e = gfl04_03Readdir(d);
    if (!e || !e->v_gfl_d_name[0]) break;
    if (!dot(e->v_gfl_d_name)) ++n;
  }
  if (pp_Count) *pp_Count = n;
  // The count is already stored, so the caller has it even when the close fails and its result is
  // returned.
  return gfl04_01Closedir(d);
}

// Adds up the sizes that the status call reports for the entries. Id 9 is "/app/mms/inbox", where
// "1" and "1.bak" are left out of the sum, although TFFS_10GetNumberOfFileInDir still counts them.
int TFFS_11GetSizeOfFileInDir(u16 vp_Id, u32* pp_Size) {
  if (pp_Size) *pp_Size = 0;
  if (vp_Id >= TFS_NB_DIRS) return -1;
  const char* dir = TFS3FsDirs[vp_Id];
  t_gfl_DIR* d = gfl04_02Opendir(dir);
  if (!d) return -1;
  u32 total = 0;
  for (unsigned i = 0; i < kMaxEntries; ++i) {
    t_gfl_dirent* e = gfl04_03Readdir(d);
    if (!e || !e->v_gfl_d_name[0]) break;
    if (dot(e->v_gfl_d_name)) continue;
    // The messaging engine's master file and its back-up are not the user's.
    if (vp_Id == 9 && (!std::strcmp(e->v_gfl_d_name, "1") || !std::strcmp(e->v_gfl_d_name, "1.bak"))) continue;
    char path[GFL_PATH_SIZE];
    // A cut path could name a different file and add its size, so such an entry is skipped.
    if (std::snprintf(path, sizeof path, "%s/%s", dir, e->v_gfl_d_name) >= static_cast<int>(sizeof path)) continue;
    t_gfl_Stat st;
    // An entry whose status cannot be read adds nothing and does not stop the sum.
    if (gfl05_06Stat(path, &st) == 0) total += static_cast<u32>(st.v_gfl_st_size);
  }
  if (pp_Size) *pp_Size = total;
  return gfl04_01Closedir(d);
}

int TFFS_100TFFSInitBaseDir() {
  // Only refreshes s_tffs_VolStat; the directories are made whatever it returns.
  TFFS_08GetVolumeStatus();
  return TFFS_101TFFSMakeBaseTFFSDir();
}

int TFFS_101TFFSMakeBaseTFFSDir() {
  // Starts at 1 because entry 0 is the root "/app/". Ascending order matters: the table lists each
  // parent before its children, such as "/app/user" before "/app/user/sounds". Results are
  // ignored, so directories that already exist do not stop the rest.
  for (unsigned id = 1; id < TFS_NB_DIRS; ++id) gfl05_03Mkdir(TFS3FsDirs[id], 0xFF8);
  return 0;
}

int TFFS_102TFFSReadBaseTFFSDir() {
  for (unsigned id = 1; id < TFS_NB_DIRS; ++id) TFFS_104TFFSPrintAllFileInDir(TFS3FsDirs[id]);
  return 0;
}

int TFFS_103TFFSRemoveBaseTFFSDir() {
  // Goes backwards so that children go before their parents. The unsigned counter ends at 0
  // without wrapping, which also leaves the root entry alone.
  for (unsigned id = TFS_NB_DIRS - 1; id >= 1; --id) {
    // The plain removal is tried first, and GFL_EEXIST is taken as "not empty"; only then is the
    // directory emptied and removed again. Other errors, such as a missing directory, are passed
    // over.
    if (gfl05_055Rmdir(TFS3FsDirs[id]) != 0 && gfl11_01Errno() == GFL_EEXIST) {
      TFFS_105TFFSDeleteAllFileInFullDirPathWithSub(TFS3FsDirs[id], 1);
      gfl05_055Rmdir(TFS3FsDirs[id]);
    }
  }
  return 0;
}

int TFFS_104TFFSPrintAllFileInDir(const char* pp_Path) {
  t_gfl_DIR* d = gfl04_02Opendir(pp_Path);
  if (!d) return -1;
  char line[769] = {};
  std::size_t used = 0;
  for (unsigned i = 0; i < kMaxEntries; ++i) {
    t_gfl_dirent* e = gfl04_03Readdir(d);
    if (!e) break;
    const std::size_t n = std::strlen(e->v_gfl_d_name);
    // The 2 allows for the ", " separator. With 760 characters used and a name of 10, 772 exceeds
    // 768, so the line is sent and a new one begins.
    if (used + n + 2 > 768) {
      TFS_trace("a_AllEntryPerDir = %s", line);
      used = 0;
      line[0] = 0;
    }
    used +=
        static_cast<std::size_t>(std::snprintf(line + used, sizeof line - used, used ? ", %s" : "%s", e->v_gfl_d_name));
    // snprintf returns the length it wanted to write, so used is brought back inside the buffer
    // before it serves as an offset again.
    if (used >= sizeof line) used = sizeof line - 1;
  }
  if (used) TFS_trace("a_AllEntryPerDir = %s", line);
  return gfl04_01Closedir(d);
}

// Removes every entry of a directory; with the flag, directories are emptied
// recursively (one directory open per level, the walk bounded by the path length).
int TFFS_105TFFSDeleteAllFileInFullDirPathWithSub(const char* pp_Path, int vp_Recursive) {
  // Returns -1 only when the directory cannot be opened. Entries that could not be removed do not
  // change the 0 returned at the end, so a caller has to check by removing the directory itself.
  t_gfl_DIR* d = gfl04_02Opendir(pp_Path);
  if (!d) return -1;
  for (unsigned i = 0; i < kMaxEntries; ++i) {
    t_gfl_dirent* e = gfl04_03Readdir(d);
    if (!e) break;
    // Without this the recursion would enter the directory itself or climb to its parent.
    if (dot(e->v_gfl_d_name)) continue;
    char path[GFL_PATH_SIZE];
    if (std::snprintf(path, sizeof path, "%s/%s", pp_Path, e->v_gfl_d_name) >= static_cast<int>(sizeof path)) continue;
    // Files go with this first call. Only an entry that resists it is examined as a directory, and
    // only when the flag is exactly 1.
    if (gfl05_04Remove(path) == 0 || vp_Recursive != 1) continue;
    if (gfl01_01IsDirWithStat(path) == 1) {
      // An empty directory goes at once; a filled one is emptied by the recursive call and then
      // removed.
      if (gfl05_055Rmdir(path) != 0) {
        TFFS_105TFFSDeleteAllFileInFullDirPathWithSub(path, 1);
        gfl05_055Rmdir(path);
      }
    }
  }
  gfl04_01Closedir(d);
  return 0;
}

// ---- path-based wrappers ---------------------------------------------------------------

#define TFFS_WRAP(call, path, expr) \
  if ((expr) != 0) {                \
    const int e_ = gfl11_01Errno(); \
    trace_fail(call, path, e_);     \
    return e_;                      \
  }                                 \
  return 0

// TFFS_WRAP reads the error number right after the failed call and before the trace, so that the
// trace cannot change what is returned. It also supplies the function's return, so nothing may
// follow it.
int TFFSChangeDir(const char* pp_Path) { TFFS_WRAP("TFFSChangeDir", pp_Path, gfl05_01Chdir(pp_Path)); }
int TFFSMakeDir(const char* pp_Path, t_gfl_mode_t vp_Mode) {
  TFFS_WRAP("TFFSMakeDir", pp_Path, gfl05_03Mkdir(pp_Path, vp_Mode));
}
int TFFSRemoveDir(const char* pp_Path) { TFFS_WRAP("TFFSRemoveDir", pp_Path, gfl05_055Rmdir(pp_Path)); }

// The caller sees only nullptr; the reason goes to the trace.
t_gfl_DIR* TFFSOpenDir(const char* pp_Path) {
  t_gfl_DIR* d = gfl04_02Opendir(pp_Path);
  if (!d) trace_fail("TFFSOpenDir", pp_Path, gfl11_01Errno());
  return d;
}

// pp_Entry must have room for 256 bytes, since that many are copied or cleared whatever the name's
// length. The end of the directory and a read failure both give GFL_ENOENT, and the buffer is then
// all zeros.
int TFFSReadDir(t_gfl_DIR* pp_Dir, const char* pp_Path, char* pp_Entry) {
  t_gfl_dirent* e = gfl04_03Readdir(pp_Dir);
  if (!e) {
    if (pp_Entry) std::memset(pp_Entry, 0, 256);
    return GFL_ENOENT;
  }
  if (pp_Entry) std::memcpy(pp_Entry, e->v_gfl_d_name, 256);
  (void)pp_Path;
  return 0;
}

// Any failure is reported as GFL_EBADF; the error number of the gfl layer is not consulted.
int TFFSRewindDir(t_gfl_DIR* pp_Dir, const char* pp_Path) {
  if (gfl02_51RewindDir(pp_Dir) != 0) {
    trace_fail("TFFSRewindDir", pp_Path, GFL_EBADF);
    return GFL_EBADF;
  }
  return 0;
}

int TFFSCloseDir(t_gfl_DIR* pp_Dir, const char* pp_Path) {
  TFFS_WRAP("TFFSCloseDir", pp_Path, gfl04_01Closedir(pp_Dir));
}

t_gfl_FILE* TFFSFileOpen(const char* pp_Path, const char* pp_Mode) {
  t_gfl_FILE* f = gfl02_02Fopen(pp_Path, pp_Mode);
  if (!f) trace_fail("TFFSFileOpen", pp_Path, gfl11_01Errno());
  return f;
}

// Mode "w" empties a file that already exists, unlike TFFS_01CreateFile, which refuses it.
t_gfl_FILE* TFFSFileCreate(const char* pp_Path) { return TFFSFileOpen(pp_Path, "w"); }

// Only -1 counts as a failure. A short read at the end of the file also returns 0 and the count is
// not passed on; TFFS_Fread reports it.
int TFFSFileRead(void* pp_Buffer, t_gfl_size_t vp_Size, t_gfl_size_t vp_Count, t_gfl_FILE* pp_Stream) {
  return gfl02_03Fread(pp_Buffer, vp_Size, vp_Count, pp_Stream) == -1 ? gfl11_01Errno() : 0;
}

int TFFSFileWrite(const void* pp_Buffer, t_gfl_size_t vp_Size, t_gfl_size_t vp_Count, t_gfl_FILE* pp_Stream) {
  return gfl02_04Fwrite(pp_Buffer, vp_Size, vp_Count, pp_Stream) == -1 ? gfl11_01Errno() : 0;
}

int TFFSFileClose(t_gfl_FILE* pp_Stream) { TFFS_WRAP("TFFSFileClose", "", gfl02_01Fclose(pp_Stream)); }
int TFFSFileSeek(t_gfl_FILE* pp_Stream, t_gfl_off_t vp_Offset, int vp_Origin) {
  // Origins outside 0 to 2 are refused before the stream is touched.
  if (vp_Origin < 0 || vp_Origin > 2) return GFL_EINVAL;
  TFFS_WRAP("TFFSFileSeek", "", gfl02_035Fseek(pp_Stream, vp_Offset, vp_Origin));
}
int TFFSFileTruncate(const char* pp_Path, t_gfl_off_t vp_Size) {
  TFFS_WRAP("TFFSFileTruncate", pp_Path, gfl05_07Truncate(pp_Path, vp_Size));
}
int TFFSFileChangeMode(const char* pp_Path, t_gfl_mode_t vp_Mode) {
  TFFS_WRAP("TFFSFileChangeMode", pp_Path, gfl05_08Chmod(pp_Path, vp_Mode));
}
int TFFSFileRemove(const char* pp_Path) { TFFS_WRAP("TFFSFileRemove", pp_Path, gfl05_04Remove(pp_Path)); }
int TFFSFileRename(const char* pp_Old, const char* pp_New) {
  TFFS_WRAP("TFFSFileRename", pp_Old, gfl05_05Rename(pp_Old, pp_New));
}
int TFFSFileStatus(const char* pp_Path, t_gfl_Stat* pp_Stat) {
  TFFS_WRAP("TFFSFileStatus", pp_Path, gfl05_06Stat(pp_Path, pp_Stat));
}
// The answer for an existing path is GFL_EEXIST, not 0, and for one that cannot be looked up it is
// the error number. Callers must compare with GFL_EEXIST.
int TFFSFileExistCheck(const char* pp_Path) {
  t_gfl_Stat st;
  return gfl05_06Stat(pp_Path, &st) == 0 ? GFL_EEXIST : gfl11_01Errno();
}
int TFFSFileSync(t_gfl_FILE*) { return 0; }
int TFFSGetVolInfo(const char* pp_Vol, t_gfl_Vstat* pp_Vstat) {
  TFFS_WRAP("TFFSGetVolInfo", pp_Vol, gfl06_04Vstat(pp_Vol, pp_Vstat));
}

// ---- handle wrappers with TFS results ----------------------------------------------------

namespace {
// The handle wrappers below return just these two codes, "Success" and "Error" in ga_TFSErrorCode,
// and drop the underlying error number.
constexpr TFS_ERROR kTfsOk = 0, kTfsError = 21;
}

TFS_ERROR TFFS_Opendir(t_gfl_DIR** pp_Dir, const char* pp_Path) {
  if (!pp_Dir) return kTfsError;
  *pp_Dir = gfl04_02Opendir(pp_Path);
  return *pp_Dir ? kTfsOk : kTfsError;
}
TFS_ERROR TFFS_Closedir(t_gfl_DIR* pp_Dir) { return gfl04_01Closedir(pp_Dir) == 0 ? kTfsOk : kTfsError; }
// The directory is read before pp_Entry is tested, so a call with a null entry still consumes one.
// The end of the directory is reported as kTfsError as well.
TFS_ERROR TFFS_Readdir(t_gfl_DIR* pp_Dir, DIR_ENTRY* pp_Entry) {
  t_gfl_dirent* e = gfl04_03Readdir(pp_Dir);
  if (!e || !pp_Entry) return kTfsError;
  std::memset(pp_Entry->name, 0, sizeof pp_Entry->name);
  // Copies at most one byte less than the field holds; with the clearing above, a long name is cut
  // but still terminated.
  std::memcpy(pp_Entry->name, e->v_gfl_d_name, std::min(std::strlen(e->v_gfl_d_name), sizeof pp_Entry->name - 1));
  return kTfsOk;
}
TFS_ERROR TFFS_RewindDir(t_gfl_DIR* pp_Dir) { return gfl02_51RewindDir(pp_Dir) == 0 ? kTfsOk : kTfsError; }
TFS_ERROR TFFS_Mkdir(const char* pp_Path, t_gfl_mode_t vp_Mode) {
  return gfl05_03Mkdir(pp_Path, vp_Mode) == 0 ? kTfsOk : kTfsError;
}
TFS_ERROR TFFS_Rmdir(const char* pp_Path) { return gfl05_055Rmdir(pp_Path) == 0 ? kTfsOk : kTfsError; }
TFS_ERROR TFFS_Chdir(const char* pp_Path) { return gfl05_01Chdir(pp_Path) == 0 ? kTfsOk : kTfsError; }
TFS_ERROR TFFS_Fopen(t_gfl_FILE** pp_Stream, const char* pp_Path, const char* pp_Mode) {
  if (!pp_Stream) return kTfsError;
  *pp_Stream = gfl02_02Fopen(pp_Path, pp_Mode);
  TFS_trace(*pp_Stream ? "TFFS_Fopen is SUCCESS" : "TFFS_Fopen is ERROR");
  return *pp_Stream ? kTfsOk : kTfsError;
}
TFS_ERROR TFFS_Fclose(t_gfl_FILE* pp_Stream) { return gfl02_01Fclose(pp_Stream) == 0 ? kTfsOk : kTfsError; }
// With an element size of 1 the count is in bytes. The end of the file is kTfsOk with a smaller
// count, possibly 0, so a reading loop has to watch *pp_Count and not just the result.
TFS_ERROR TFFS_Fread(t_gfl_FILE* pp_Stream, void* pp_Buffer, u32 vp_Size, u32* pp_Count) {
  t_gfl_size_t r = gfl02_03Fread(pp_Buffer, 1, static_cast<t_gfl_size_t>(vp_Size), pp_Stream);
  if (pp_Count) *pp_Count = r < 0 ? 0 : static_cast<u32>(r);
  return r < 0 ? kTfsError : kTfsOk;
}
TFS_ERROR TFFS_Fwrite(t_gfl_FILE* pp_Stream, const void* pp_Buffer, u32 vp_Size) {
  t_gfl_size_t r = gfl02_04Fwrite(pp_Buffer, 1, static_cast<t_gfl_size_t>(vp_Size), pp_Stream);
  // A short write counts as an error, though part of the data may already be in the file.
  return r == static_cast<t_gfl_size_t>(vp_Size) ? kTfsOk : kTfsError;
}
TFS_ERROR TFFS_FRemove(const char* pp_Path) { return gfl05_04Remove(pp_Path) == 0 ? kTfsOk : kTfsError; }
TFS_ERROR TFFS_FRename(const char* pp_Old, const char* pp_New) {
  return gfl05_05Rename(pp_Old, pp_New) == 0 ? kTfsOk : kTfsError;
}
// The origin comes before the offset here, the reverse of TFFSFileSeek, and both are swapped into
// place for the gfl call. The last argument is ignored.
TFS_ERROR TFFS_Fseek(t_gfl_FILE* pp_Stream, int vp_Origin, t_gfl_off_t vp_Offset, int) {
  if (vp_Origin < 0 || vp_Origin > 2) return kTfsError;
  return gfl02_035Fseek(pp_Stream, vp_Offset, vp_Origin) == 0 ? kTfsOk : kTfsError;
}
TFS_ERROR TFFS_Ftell(t_gfl_FILE* pp_Stream, t_gfl_off_t* pp_Position) {
  t_gfl_off_t p = gfl02_038Ftell(pp_Stream);
  // A failed call stores 0, which is also the valid start position, so the result must be checked.
  if (pp_Position) *pp_Position = p < 0 ? 0 : p;
  return p < 0 ? kTfsError : kTfsOk;
}
TFS_ERROR TFFS_FTruncate(const char* pp_Path, t_gfl_off_t vp_Size) {
  return gfl05_07Truncate(pp_Path, vp_Size) == 0 ? kTfsOk : kTfsError;
}
TFS_ERROR TFFS_FStat(const char* pp_Path, t_gfl_Stat* pp_Stat) {
  return gfl05_06Stat(pp_Path, pp_Stat) == 0 ? kTfsOk : kTfsError;
}
// The open only tests that the file can be opened for reading; the size comes from a status call
// on the path. *pp_Size is 0 until that call succeeds.
TFS_ERROR TFFS_FGetSize(const char* pp_Path, u32* pp_Size) {
  if (pp_Size) *pp_Size = 0;
  t_gfl_FILE* f = gfl02_02Fopen(pp_Path, "rb");
  if (!f) return kTfsError;
  t_gfl_Stat st;
  if (gfl05_06Stat(pp_Path, &st) == 0 && pp_Size) *pp_Size = static_cast<u32>(st.v_gfl_st_size);
  gfl02_01Fclose(f);
  return kTfsOk;
}
