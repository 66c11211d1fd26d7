// Media file store, directory lists: three caches (camera images, voice and
// sounds, any other directory), each a name-sorted list of one directory's
// files in a buffer of pool 27, and the lookups by index and name on them.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "gfl.h"
#include "mmscommon.h"
#include "mmscommon_priv.h"
#include "rtkgener.h"
#include "tfs.h"

// Keeps sorted name and size lists of directories in memory so that files can be found by index or
// name without reading the volume. The directory number picks one of three records, and a record
// serves one directory at a time, so reading another of its group displaces the first.
// mmscommon0_40TFSSetFileList fills a record by scanning the directory and inserting each file in
// order; the lookups then go through Held, which refuses a record that belongs to another
// directory. A directory must therefore be read before its lookups give anything.
st_MmsDirInfo gv_MmsDirInfo{0, 0, MMS_NO_DIR, nullptr, 0};
st_MmsDirInfo gv_MmsImageDirInfo{0, 0, MMS_NO_DIR, nullptr, 0};
st_MmsDirInfo gv_MmsSoundDirInfo{0, 0, MMS_NO_DIR, nullptr, 0};
// Called when a directory turns out to have no files to list; null means no call.
void (*p_mms_EmptyDirHook)(u16 vp_Dir) = nullptr;

namespace {

using mms::Done;

bool ImageDir(u16 vp_Dir) {
  return vp_Dir == DIR_MMS_CAMERA_IMAGE || vp_Dir == DIR_MMS_MYALBUM1_IMAGE || vp_Dir == DIR_MMS_MYALBUM2_IMAGE;
}
bool SoundDir(u16 vp_Dir) { return vp_Dir == DIR_MMS_VOICE || vp_Dir == DIR_MMS_SOUND; }

st_MmsDirInfo& CacheFor(u16 vp_Dir) {
  if (ImageDir(vp_Dir)) return gv_MmsImageDirInfo;
  if (SoundDir(vp_Dir)) return gv_MmsSoundDirInfo;
  return gv_MmsDirInfo;
}

// Resetting the pointer along with the release makes a second call harmless. The record then
// belongs to no directory, so a caller that wants to keep the directory must set v_CurAppId again.
void Empty(st_MmsDirInfo& c) {
  if (c.p_DataBuffer != nullptr) RtkReleaseMemory(c.p_DataBuffer);
  c = st_MmsDirInfo{0, 0, MMS_NO_DIR, nullptr, 0};
}

// The cache holding the directory's list, or null.
st_MmsDirInfo* Held(u16 vp_Dir) {
  st_MmsDirInfo& c = CacheFor(vp_Dir);
  return c.v_CurAppId == vp_Dir ? &c : nullptr;
}

// Reverses the size calculation in mmscommon0_40TFSSetFileList: a buffer made for 3 files gives 3
// again. A missing or too small buffer gives 0, which also keeps the subtraction from wrapping.
unsigned Capacity(const st_MmsDirInfo& c) {
  return c.p_DataBuffer != nullptr && c.v_FieldSize >= MMS_LIST_FIXED
             ? (c.v_FieldSize - MMS_LIST_FIXED) / MMS_LIST_ENTRY
             : 0;
}

// Does no range check; callers compare the index with v_NumOfFiles or the capacity first.
u8* Entry(const st_MmsDirInfo& c, unsigned vp_Index) {
  return c.p_DataBuffer + MMS_LIST_HEADER + vp_Index * MMS_LIST_ENTRY;
}

// Numbers are stored high byte first, so 0x00012345 becomes 00 01 23 45. Writing single bytes also
// works at addresses that aren't aligned for a u32.
void PutU32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v >> 24);
  p[1] = static_cast<u8>(v >> 16);
  p[2] = static_cast<u8>(v >> 8);
  p[3] = static_cast<u8>(v);
}
u32 GetU32(const u8* p) {
  return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3];
}

// The buffer's header follows the record.
void WriteHeader(const st_MmsDirInfo& c) {
  // Must run after each change of the count or the total, or the buffer disagrees with the record.
  // A count of 300 (0x012C) puts 0x01 in byte 4 and 0x2C in byte 5.
  u8* p = c.p_DataBuffer;
  std::memset(p, 0, 4);
  p[4] = static_cast<u8>(c.v_NumOfFiles >> 8);
  p[5] = static_cast<u8>(c.v_NumOfFiles);
  PutU32(p + 6, c.v_DirectorySize);
}

// A listed name as a string (names fill at most MMS_NAME_MAX bytes of their entry).
void NameAt(const st_MmsDirInfo& c, unsigned vp_Index, char (&out)[MMS_NAME_MAX + 1]) {
  std::memset(out, 0, sizeof out);
  // A name that fills all MMS_NAME_MAX bytes has no terminator in its entry and the size follows
  // directly, so the length is bounded and the cleared extra byte of out ends the string.
  std::memcpy(out, Entry(c, vp_Index), strnlen(reinterpret_cast<const char*>(Entry(c, vp_Index)), MMS_NAME_MAX));
}

// Lower bound of the name in the list; *pp_Found when it is there.
unsigned LowerBound(const st_MmsDirInfo& c, const char* pp_Name, bool* pp_Found) {
  unsigned lo = 0, hi = c.p_DataBuffer != nullptr ? c.v_NumOfFiles : 0;
  char here[MMS_NAME_MAX + 1];
  while (lo < hi) {
    // For "b" in the list a, b, c the first middle is 1, which is not less, so hi becomes 1; then
    // entry 0 is less and lo becomes 1, the position returned.
    const unsigned mid = lo + (hi - lo) / 2;
    NameAt(c, mid, here);
    if (mmscommon0_47ReadDirStrCmp(here, pp_Name) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  *pp_Found = false;
  // A position equal to the count means the name belongs after the last entry, where there is
  // nothing to compare.
  if (lo < (c.p_DataBuffer != nullptr ? c.v_NumOfFiles : 0u)) {
    NameAt(c, lo, here);
    *pp_Found = mmscommon0_47ReadDirStrCmp(here, pp_Name) == 0;
  }
  return lo;
}

bool Dot(const char* n) { return !std::strcmp(n, ".") || !std::strcmp(n, ".."); }

}  // namespace

// Letters are compared without case first, and the exact bytes matter only if that finds no
// difference: "IMG" against "img" gives 73 - 105 = -32. At most MMS_NAME_MAX bytes count, as many
// as an entry stores.
int mmscommon0_47ReadDirStrCmp(const char* pp_A, const char* pp_B) {
  const std::size_t la = strnlen(pp_A, MMS_NAME_MAX), lb = strnlen(pp_B, MMS_NAME_MAX);
  const std::size_t common = std::min(la, lb);
  for (std::size_t i = 0; i < common; ++i) {
    // tolower needs a value in the unsigned char range, so the cast is required for bytes above
    // 0x7F.
    const int a = std::tolower(static_cast<u8>(pp_A[i])), b = std::tolower(static_cast<u8>(pp_B[i]));
    if (a != b) return a - b;
  }
  for (std::size_t i = 0; i < common; ++i) {
    if (pp_A[i] != pp_B[i]) return static_cast<u8>(pp_A[i]) - static_cast<u8>(pp_B[i]);
  }
  return static_cast<int>(la) - static_cast<int>(lb);
}

// The position is useful in both cases: the entry itself when true, the place to insert the name
// when false. Without a held list it is 0.
bool mmscommon0_39TFSSearchAddPosition(u16 vp_Dir, const char* pp_Name, u16* pp_Position) {
  const st_MmsDirInfo* c = Held(vp_Dir);
  bool found = false;
  const unsigned at = c != nullptr && pp_Name != nullptr ? LowerBound(*c, pp_Name, &found) : 0;
  if (pp_Position != nullptr) *pp_Position = static_cast<u16>(at);
  return found;
}

bool mmscommon0_45TFSSearchIndex(u16 vp_Dir, const char* pp_Name, u16* pp_Index) {
  u16 at = 0;
  const bool found = mmscommon0_39TFSSearchAddPosition(vp_Dir, pp_Name, &at);
  // An unknown name also gives index 0, which is a valid index, so callers must look at the return
  // value.
  if (pp_Index != nullptr) *pp_Index = found ? at : 0;
  return found;
}

// Changes only the list in memory, not the volume, and doesn't record its result through Done.
u8 mmscommon0_38TFSAddFileName(u16 vp_Dir, const char* pp_Name, u32 vp_Size) {
  st_MmsDirInfo* c = Held(vp_Dir);
  if (c == nullptr || c->p_DataBuffer == nullptr || pp_Name == nullptr || pp_Name[0] == 0) return FFS_NOTFOUND;
  bool found = false;
  const unsigned at = LowerBound(*c, pp_Name, &found);
  if (found) return FFS_FILEEXIST;
  // Has to come before the move, which shifts the tail by one entry and needs that space in the
  // buffer.
  if (c->v_NumOfFiles >= Capacity(*c)) return FFS_BUFFER_FULL;
  std::memmove(Entry(*c, at + 1), Entry(*c, at), (c->v_NumOfFiles - at) * MMS_LIST_ENTRY);
  u8* e = Entry(*c, at);
  // The moved entry's old bytes are still here; clearing them keeps a shorter name from ending in
  // the remains of a longer one.
  std::memset(e, 0, MMS_LIST_ENTRY);
  std::memcpy(e, pp_Name, strnlen(pp_Name, MMS_NAME_MAX));
  PutU32(e + MMS_NAME_MAX, vp_Size);
  ++c->v_NumOfFiles;
  // The total stops at the largest u32 instead of wrapping: 0xFFFFFFF0 plus 0x20 gives 0xFFFFFFFF,
  // because only 0x0F was left.
  c->v_DirectorySize = vp_Size > 0xFFFFFFFFu - c->v_DirectorySize ? 0xFFFFFFFFu : c->v_DirectorySize + vp_Size;
  WriteHeader(*c);
  return FFS_SUCCESS;
}

u8 mmscommon0_40TFSSetFileList(u16 vp_Dir) {
  if (vp_Dir >= TFS_NB_DIRS) return Done(FFS_INVALIDPATH);
  st_MmsDirInfo& c = CacheFor(vp_Dir);
  // The old list is released before the new buffer is requested, so the pool doesn't have to hold
  // both.
  Empty(c);
  // Must be set before the scan: mmscommon0_38TFSAddFileName finds its record through Held, which
  // compares this number.
  c.v_CurAppId = vp_Dir;
  u32 count = 0;
  if (const int e = TFFS_10GetNumberOfFileInDir(vp_Dir, &count); e != 0) return Done(mms::Convert(e));
  // The limit bounds the buffer size as well as the list; files beyond it are not listed.
  count = std::min<u32>(count, MMS_LIST_MAX_FILES);
  if (count > 0) {
    const char* dir = TFS3FsDirs[vp_Dir];
    t_gfl_DIR* d = TFFSOpenDir(dir);
    if (d == nullptr) return Done(FFS_NOTFOUND);
    const u32 size = MMS_LIST_FIXED + MMS_LIST_ENTRY * count;
    auto* buffer = static_cast<u8*>(Rtk50_11GetDynMemory(MMS_LIST_POOL | RTK_DYN_NO_TRAP, size));
    if (buffer == nullptr) {
      // The pool is out: "not enough memory" to the caller, never a restart.
      TFFSCloseDir(d, dir);
      return Done(FFS_MEMORYERR);
    }
    std::memset(buffer, 0, size);
    c.p_DataBuffer = buffer;
    c.v_FieldSize = size;
    WriteHeader(c);
    TFFSRewindDir(d, dir);
    char name[256];
    for (unsigned i = 0; i < MMS_LIST_MAX_FILES; ++i) {
      if (TFFSReadDir(d, dir, name) != 0 || name[0] == 0) break;
      // Ensures a terminator within the array before the name is used as a string.
      name[sizeof name - 1] = 0;
      if (Dot(name)) continue;
      char path[GFL_PATH_SIZE];
      t_gfl_Stat st{};
      if (tffs_BuildPath(vp_Dir, name, path) != 0 || gfl05_06Stat(path, &st) != 0) continue;
      if (st.s_gfl_st_mode & GFL_S_IFDIR) continue;  // the lists hold files only
      const u8 r =
          mmscommon0_38TFSAddFileName(vp_Dir, name, static_cast<u32>(std::max<t_gfl_off_t>(0, st.v_gfl_st_size)));
      if (r == FFS_BUFFER_FULL) break;  // files made since the count wait for the next reading
    }
    TFFSCloseDir(d, dir);
  }
  s_MmsInfo.gv_mmsmedia_NbOfFiles = c.v_NumOfFiles;
  // Also reached when the directory holds only subdirectories. The buffer is released but the
  // number is put back, so the record says "read and empty", and the lookups have to test
  // p_DataBuffer as well as Held.
  if (c.v_NumOfFiles == 0) {
    Empty(c);
    c.v_CurAppId = vp_Dir;
    if (p_mms_EmptyDirHook != nullptr) p_mms_EmptyDirHook(vp_Dir);
  }
  return Done(FFS_SUCCESS);
}

u8 mmscommon0_31TFSInitDir(u16 vp_Dir) {
  if (vp_Dir >= TFS_NB_DIRS) return Done(FFS_INVALIDPATH);
  // Drops whatever the shared record holds: called for DIR_MMS_VOICE, it also discards a list of
  // DIR_MMS_SOUND.
  Empty(CacheFor(vp_Dir));
  return Done(FFS_SUCCESS);
}

namespace {
// The image and sound caches: refresh 1 rebuilds; refresh 0 keeps a list
// whichever of the cache's directories it holds.
u8 ReadOwnCache(st_MmsDirInfo& c, u16 vp_Dir, u8 vp_Refresh) {
  // With refresh 0 success doesn't mean that vp_Dir is the directory held. If the image cache
  // holds album 1 and album 2 is asked for, the list stays and lookups for album 2 find nothing;
  // refresh 1 forces the change.
  if (vp_Refresh == 1 || (vp_Refresh == 0 && c.p_DataBuffer == nullptr)) return mmscommon0_40TFSSetFileList(vp_Dir);
  return Done(FFS_SUCCESS);
}
}  // namespace

u8 mmscommon0_33TFSReadImageDir(u16 vp_Dir, u8 vp_Refresh) {
  if (!ImageDir(vp_Dir)) return Done(FFS_NOTFOUND);
  return ReadOwnCache(gv_MmsImageDirInfo, vp_Dir, vp_Refresh);
}

u8 mmscommon0_48TFSReadSoundDir(u16 vp_Dir, u8 vp_Refresh) {
  if (!SoundDir(vp_Dir)) return Done(FFS_NOTFOUND);
  return ReadOwnCache(gv_MmsSoundDirInfo, vp_Dir, vp_Refresh);
}

u8 mmscommon0_32TFSReadDir(u16 vp_Dir, u8 vp_Refresh) {
  if (vp_Dir >= TFS_NB_DIRS) return Done(FFS_INVALIDPATH);
  if (ImageDir(vp_Dir)) return mmscommon0_33TFSReadImageDir(vp_Dir, vp_Refresh);
  if (SoundDir(vp_Dir)) return mmscommon0_48TFSReadSoundDir(vp_Dir, vp_Refresh);
  // Unlike the image and sound caches, this one compares the directory, so refresh 0 reads again
  // when another one is held. Values other than 0 and 1 never read.
  if (vp_Refresh == 1 || (vp_Refresh == 0 && gv_MmsDirInfo.v_CurAppId != vp_Dir))
    return mmscommon0_40TFSSetFileList(vp_Dir);
  return Done(FFS_SUCCESS);
}

u8 mmscommon0_34TFSGetFileSize(u16 vp_Dir, u16 vp_Index, u32* pp_Size) {
  const st_MmsDirInfo* c = Held(vp_Dir);
  const bool ok = c != nullptr && c->p_DataBuffer != nullptr && vp_Index < c->v_NumOfFiles;
  if (pp_Size != nullptr) *pp_Size = ok ? GetU32(Entry(*c, vp_Index) + MMS_NAME_MAX) : 0;
  return ok ? FFS_SUCCESS : FFS_NOTFOUND;
}

u8 mmscommon0_35TFSGetAsciiFileName(u16 vp_Dir, u16 vp_Index, char (&pp_Name)[MMS_NAME_MAX + 1]) {
  std::memset(pp_Name, 0, sizeof pp_Name);
  const st_MmsDirInfo* c = Held(vp_Dir);
  if (c == nullptr || c->p_DataBuffer == nullptr || vp_Index >= c->v_NumOfFiles) return FFS_NOTFOUND;
  NameAt(*c, vp_Index, pp_Name);
  return FFS_SUCCESS;
}

u8 mmscommon0_36TFSGetUCS2FileName(u16 vp_Dir, u16 vp_Index, u16 (&pp_Name)[MMS_NAME_MAX + 2]) {
  char name[MMS_NAME_MAX + 1];
  const u8 r = mmscommon0_35TFSGetAsciiFileName(vp_Dir, vp_Index, name);
  // After a failed lookup name is an empty string, so the caller gets a counted name of length 0.
  mms::Widen(name, pp_Name);
  return r;
}

u8 mmscommon0_37TFSGetDirSize(u16 vp_Dir, u32* pp_Size) {
  const st_MmsDirInfo* c = Held(vp_Dir);
  // Needs no buffer test: the total is kept in the record and is 0 for an empty directory, which
  // counts as success here.
  if (pp_Size != nullptr) *pp_Size = c != nullptr ? c->v_DirectorySize : 0;
  return c != nullptr ? FFS_SUCCESS : FFS_NOTFOUND;
}

u8 mmscommon0_41TFSDeleteDir(u16 vp_Dir) {
  Empty(gv_MmsImageDirInfo);
  gv_MmsImageDirInfo.v_CurAppId = vp_Dir;
  Empty(gv_MmsDirInfo);
  return Done(FFS_SUCCESS);
}

u16 mmscommon0_42TFSGetNumOfFiles(u16 vp_Dir) {
  const st_MmsDirInfo* c = Held(vp_Dir);
  // Returns 0 both for an empty directory and for one whose list isn't held.
  return c != nullptr && c->p_DataBuffer != nullptr ? c->v_NumOfFiles : 0;
}

u8 mmscommon0_44TFSGetFileIndexByAsciiName(u16 vp_Dir, const char* pp_Name, u16* pp_Index) {
  return mmscommon0_45TFSSearchIndex(vp_Dir, pp_Name, pp_Index) ? FFS_SUCCESS : FFS_NOTFOUND;
}

u8 mmscommon0_46TFSDeleteAllFilesInDirectory(u16 vp_Dir) {
  if (vp_Dir >= TFS_NB_DIRS) return Done(FFS_INVALIDPATH);
  if (const u8 r = mmscommon0_40TFSSetFileList(vp_Dir); r != FFS_SUCCESS) return r;
  const st_MmsDirInfo& c = CacheFor(vp_Dir);
  u8 result = FFS_SUCCESS;
  // Deleting files doesn't change the list, so the indices stay valid during the loop. The first
  // failure, such as a read-only file, ends it and leaves the remaining files in place.
  for (unsigned i = 0; i < c.v_NumOfFiles && result == FFS_SUCCESS; ++i) {
    char name[MMS_NAME_MAX + 1];
    NameAt(c, i, name);
    u16 wide[MMS_NAME_MAX + 2];
    mms::Widen(name, wide);
    result = mmscommon0_3TFSDeleteFile(vp_Dir, wide);
  }
  // The list follows what is left.
  mmscommon0_40TFSSetFileList(vp_Dir);
  // The second reading has recorded its own status, so the result of the deletion is recorded
  // again as the final one.
  return Done(result);
}

void mmscommon0_63TFSFreeSetFileList() {
  Empty(gv_MmsDirInfo);
  Empty(gv_MmsImageDirInfo);
  Empty(gv_MmsSoundDirInfo);
}
