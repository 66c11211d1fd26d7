// File table of the volume and small whole-file functions over the file API.
#include "basictypes.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "din3def.h"
#include "gfl.h"
#include "rtkconf.h"
#include "tfs.h"
#include "tfs_priv.h"
#include "tra.h"

// Holds the directory and file paths that the rest of the file layer addresses by index, and
// reads, replaces and deletes those files whole. An index goes through file_of, which yields a
// path or nullptr, and each index-based call kicks the watchdog before touching the volume.
// Writes, the version file included, go through replace_file, so the old content stays until the
// new content is complete. Failures of the index-based calls are reported through TFS_trace.
extern const char* const TFS3FsDirs[TFS_NB_DIRS] = {
    "/app/",
    "/app/user",
    "/app/user/sounds",
    "/app/wap",
    "/app/wap/images",
    "/app/wap/sounds",
    "/app/sms",
    "/app/test",
    "/app/mms",
    "/app/mms/inbox",
    "/app/mms/outbox",
    "/app/mms/draft",
    "/app/mms/myfolder",
    "/app/mms/myfolder2",
    "/app/mms/template",
    "/app/mms/voice",
    "/app/mms/mmsimage",
    "/app/mms/temp",
    "/app/mms/mmssound",
    "/app/mms/camera",
    "/app/mms/camera/image",
    "/app/mms/camera/thumb",
    "/app/mms/camera/myalbum1",
    "/app/mms/camera/myalbum1/image",
    "/app/mms/camera/myalbum1/thumb",
    "/app/mms/camera/myalbum2",
    "/app/mms/camera/myalbum2/image",
    "/app/mms/camera/myalbum2/thumb",
    "/app/mms/owtest",
    "/app/mms/updwload",
    "/app/Operator",
};

// The position is the key: TFS_VERSION_FILE and TFS_SMS_FILE index this table, so entries cannot
// be reordered without changing those constants.
extern const char* const TFS3FsFiles[TFS_NB_FILES] = {
    "/app/tfsVersionCode.tfs",
    "/app/test/SmallTestFileParam.dat",
    "/app/test/BigTestFileParam.dat",
    "/app/wap/images/image00.ani",
    "/app/wap/images/image01.ani",
    "/app/wap/images/image02.ani",
    "/app/wap/images/image03.ani",
    "/app/wap/images/image04.ani",
    "/app/wap/images/image05.ani",
    "/app/wap/images/image06.ani",
    "/app/wap/images/image07.ani",
    "/app/wap/images/image08.ani",
    "/app/wap/images/image09.ani",
    "/app/wap/sounds/Melody01.mp3",
    "/app/wap/sounds/Melody02.mmf",
    "/app/wap/sounds/Melody03.mmf",
    "/app/wap/sounds/Melody04.mmf",
    "/app/wap/sounds/Melody05.mmf",
    "/app/wap/sounds/Melody06.mmf",
    "/app/wap/sounds/Melody07.mmf",
    "/app/wap/sounds/Melody08.mmf",
    "/app/wap/sounds/Melody09.mmf",
    "/app/wap/sounds/Melody10.mmf",
    "/app/wap/sounds/Melody11.mmf",
    "/app/sms.dat",
    "/app/images/idle/wpaper.ani",
    "/app/wap/wappush.dat",
    "",
    "",
    "",
    "",
};

// Traces of the file functions go out as application traces of process 51.
constexpr u8 kTfsTraceProcess = 51;

// The whole 400-byte buffer is sent, not just the text, so it is cleared first to keep stale stack
// bytes out of the trace. Longer text is cut to 399 characters.
void TFS_trace(const char* pp_Format, ...) {
  char buf[400];
  std::memset(buf, 0, sizeof buf);
  va_list ap;
  va_start(ap, pp_Format);
  std::vsnprintf(buf, sizeof buf, pp_Format, ap);
  va_end(ap);
  tra1_2TraceApplOutput(kTfsTraceProcess, 0, 0, reinterpret_cast<const u8*>(buf), sizeof buf, nullptr);
}

namespace {
const char* file_of(unsigned vp_Index) {
  return vp_Index < TFS_NB_FILES && TFS3FsFiles[vp_Index][0] ? TFS3FsFiles[vp_Index] : nullptr;
}

// Replaces a file whole: the new content goes to "<path>~" first and is then
// renamed over the old file in one step, so a full volume or a power cut
// leaves the old content. A failed or short write is a failure.
int replace_file(const char* pp_Path, const void* pp_Data, u32 vp_Size) {
  char tmp[GFL_PATH_SIZE];
  const std::size_t n = std::strlen(pp_Path);
  // Two bytes are needed beyond the path, one for '~' and one for the terminator.
  if (n + 2 > sizeof tmp) return GFL_ENAMETOOLONG;
  std::memcpy(tmp, pp_Path, n);
  tmp[n] = '~';
  tmp[n + 1] = 0;
  t_gfl_FILE* f = gfl02_02Fopen(tmp, "wb");
  if (!f) return gfl11_01Errno();
  int err = 0;
  if (vp_Size > 0) {
    t_gfl_size_t w = gfl02_04Fwrite(pp_Data, 1, static_cast<t_gfl_size_t>(vp_Size), f);
    // A negative result has its own error number; a short count has none and is taken as a full
    // volume. The number is read before the close, which could change it.
    if (w != static_cast<t_gfl_size_t>(vp_Size)) err = w < 0 ? gfl11_01Errno() : GFL_ENOSPC;
  }
  // The close can fail as well, and then the rename must not happen; an error from the write takes
  // precedence.
  if (gfl02_01Fclose(f) != 0 && err == 0) err = gfl11_01Errno();
  if (err == 0 && gfl05_05Rename(tmp, pp_Path) != 0) err = gfl11_01Errno();
  if (err != 0) {
    gfl05_04Remove(tmp);
    return err == 0 ? GFL_EUNSPECIFIED : err;
  }
  return 0;
}
}  // namespace

int tffs_ReplaceFile(const char* pp_Path, const void* pp_Data, u32 vp_Size) {
  return replace_file(pp_Path, pp_Data, vp_Size);
}

// The caller gets no result. A missing file leaves the buffer untouched and a short one leaves its
// tail as it was, so the buffer should hold defaults beforehand.
void tfsReadOneFile(unsigned vp_Index, void* pp_Buffer, u32 vp_Count) {
  din3_KickWatchdog();
  const char* name = file_of(vp_Index);
  if (!name || !pp_Buffer) return;
  t_gfl_FILE* f = gfl02_02Fopen(name, "rb");
  if (!f) {
    TFS_trace("Open File(%s) error code = %d\n", name, gfl11_01Errno());
    return;
  }
  t_gfl_size_t r = gfl02_03Fread(pp_Buffer, 1, static_cast<t_gfl_size_t>(vp_Count), f);
  if (r != static_cast<t_gfl_size_t>(vp_Count)) TFS_trace("Open File(%s) error code = %d\n", name, gfl11_01Errno());
  gfl02_01Fclose(f);
}

// A null buffer is accepted only with a count of 0, which leaves an empty file.
int tfsWriteOneFile(unsigned vp_Index, const void* pp_Buffer, u32 vp_Count) {
  din3_KickWatchdog();
  const char* name = file_of(vp_Index);
  if (!name || (!pp_Buffer && vp_Count)) return GFL_EINVAL;
  const int e = replace_file(name, pp_Buffer, vp_Count);
  if (e != 0) TFS_trace("Write File(%s) error code = %d\n", name, e);
  return e;
}

// Success is 1, not 0; other results are error numbers. The file is opened first, so one that
// cannot be opened is reported without a removal being tried.
int tfsDeleteOneFile(unsigned vp_Index) {
  din3_KickWatchdog();
  const char* name = file_of(vp_Index);
  if (!name) return GFL_EINVAL;
  t_gfl_FILE* f = gfl02_02Fopen(name, "rb");
  if (!f) {
    int e = gfl11_01Errno();
    TFS_trace("Remove File(%s) error code = %d\n", name, e);
    return e;
  }
  gfl02_01Fclose(f);
  if (gfl05_04Remove(name) != 0) {
    int e = gfl11_01Errno();
    TFS_trace("Remove File(%s) error code = %d\n", name, e);
    return e;
  }
  return 1;
}

// The result of the removal is ignored, so 0 also comes back when there was no file.
int tfs_DeleteSMSFile() {
  gfl05_04Remove(TFS3FsFiles[TFS_SMS_FILE]);
  return 0;
}

// Deletes the files directly inside a directory and leaves subdirectories alone. It stops at the
// first removal that fails and returns that error.
int delall(const char* pp_Dir) {
  t_gfl_DIR* d = gfl04_02Opendir(pp_Dir);
  if (!d) return gfl11_01Errno();
  int result = 0;
  while (t_gfl_dirent* e = gfl04_03Readdir(d)) {
    if (!std::strcmp(e->v_gfl_d_name, ".") || !std::strcmp(e->v_gfl_d_name, "..")) continue;
    char path[GFL_PATH_SIZE];
    // A result of at least the buffer size means the path was cut, and a cut path could name
    // another file, so the entry is skipped.
    if (std::snprintf(path, sizeof path, "%s/%s", pp_Dir, e->v_gfl_d_name) >= static_cast<int>(sizeof path)) continue;
    // Anything but 0 is skipped, so an entry whose check gives another result is not deleted
    // either.
    if (gfl01_01IsDirWithStat(path) != 0) continue;
    din3_KickWatchdog();
    if (gfl05_04Remove(path) != 0) {
      result = gfl11_01Errno();
      break;
    }
  }
  gfl04_01Closedir(d);
  return result;
}

bool tfs_VersionFileValid() {
  t_gfl_FILE* f = gfl02_02Fopen(TFS3FsFiles[TFS_VERSION_FILE], "rb");
  if (!f) return false;
  char sig[TFS_VERSION_LENGTH] = {};
  t_gfl_size_t r = gfl02_03Fread(sig, 1, TFS_VERSION_LENGTH, f);
  gfl02_01Fclose(f);
  // A file shorter than the signature fails on the length, whatever its bytes are.
  return r == static_cast<t_gfl_size_t>(TFS_VERSION_LENGTH) &&
         std::memcmp(sig, TFS_VERSION_SIGNATURE, TFS_VERSION_LENGTH) == 0;
}

int tfs_WriteVersionFile() {
  return replace_file(TFS3FsFiles[TFS_VERSION_FILE], TFS_VERSION_SIGNATURE, TFS_VERSION_LENGTH);
}
