// Media file store, whole files: create, read, modify, delete, rename and copy
// by application directory and counted UCS-2 name, the file status, the
// volume's sizes with the phone book's reserve, and the file attributes.
#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

#include "din3def.h"
#include "gfl.h"
#include "hfdfac.h"
#include "mmscommon.h"
#include "mmscommon_priv.h"
#include "rtkgener.h"
#include "tfs.h"

// Carries out operations on single files and on the volume by passing them to the TFFS file layer
// and turning its results into FFS codes. A call first checks the directory number, then the name
// or attributes where they matter, and only then touches the file. Results pass through Convert
// and Done, which leave the outcome in s_MmsInfo. Attribute checks read s_tffs_FileStat, which the
// file layer refills on a status query, so its values must be used before the next one. Nothing
// here updates the cached directory lists, so after a change the caller has to read the directory
// again.
st_MmsInfo s_MmsInfo;
// Keeps the last failure. Done leaves it alone on success, so an old error stays here while
// gv_mmsmedia_Status already shows a later good result.
u8 gv_TFSErrorStatus;

namespace mms {

u8 Done(u8 vp_Result) {
  s_MmsInfo.gv_mmsmedia_Status = vp_Result;
  if (vp_Result != FFS_SUCCESS) mmscommon0_20TFSErrManagement(vp_Result);
  return vp_Result;
}

u8 Convert(int vp_Error) {
  if (vp_Error == 0) return FFS_SUCCESS;
  const TFS_ERROR r = TFFSErrorConvert2TFS(vp_Error);
  return static_cast<u8>(r != FFS_SUCCESS ? r : FFS_ERROR);
}

// Element 0 is the count and the characters start at element 1. A count of 5 followed by 'a', 'b',
// 0 gives 2, because the terminator wins over the count. A null name has length 0, which lets
// NameFits reject null and empty names alike.
unsigned NameLength(const u16* pp_Name) {
  if (pp_Name == nullptr) return 0;
  unsigned n = 0;
  while (n < pp_Name[0] && pp_Name[1 + n] != 0 && pp_Name[1 + n] != 0xFFFF) ++n;
  return n;
}

void Widen(const char* pp_Name, u16 (&pp_Out)[MMS_NAME_MAX + 2]) {
  // Clearing the whole array guarantees a 0 after the last character: at most MMS_NAME_MAX
  // characters follow the count, so the final element is never written again.
  std::fill(std::begin(pp_Out), std::end(pp_Out), u16{0});
  const std::size_t n = strnlen(pp_Name, MMS_NAME_MAX);
  // The cast keeps bytes above 0x7F from being sign-extended where char is signed: 0xE9 must
  // become 0x00E9, not 0xFFE9.
  for (std::size_t i = 0; i < n; ++i) pp_Out[1 + i] = static_cast<u8>(pp_Name[i]);
  pp_Out[0] = static_cast<u16>(n);
}

}  // namespace mms

namespace {

using mms::Convert;
using mms::Done;

// A name that a new file may carry: one the lists can keep whole.
bool NameFits(const u16* pp_Name) {
  const unsigned n = mms::NameLength(pp_Name);
  return n > 0 && n <= MMS_NAME_MAX;
}

// Whether the file exists (its status is then in s_tffs_FileStat).
bool Exists(u16 vp_Dir, const u16* pp_Name) { return TFFS_06GetFileStatusUCS2(vp_Dir, pp_Name) == 0; }

// The attributes of an existing file, 0 for a missing one.
u32 AttributesOf(u16 vp_Dir, const u16* pp_Name) {
  // Exists has to run first, since it fills the status that is converted here. A result of 0 also
  // stands for an existing file without attributes, so it doesn't prove that the file is missing.
  return Exists(vp_Dir, pp_Name) ? TFFSModeConvertTFFS2TFSAttribute(s_tffs_FileStat.s_gfl_st_mode) : 0;
}

// True when the file's attributes forbid the change: it has some and none of them is allowed.
bool Forbidden(u16 vp_Dir, const u16* pp_Name, u32 vp_Allowed) {
  const u32 a = AttributesOf(vp_Dir, pp_Name);
  // One shared bit is enough: a file with FM_READONLY and FM_DRM passes when only FM_DRM is
  // allowed. A missing file has 0 and is not forbidden, which leaves the later file operation to
  // report it.
  return a != 0 && (a & vp_Allowed) == 0;
}

// Compares the finished paths rather than numbers and names, so two directory numbers that lead to
// the same path also match. If either path can't be built the answer is false.
bool SameFile(u16 vp_DirA, const u16* pp_A, u16 vp_DirB, const u16* pp_B) {
  char a[GFL_PATH_SIZE] = {}, b[GFL_PATH_SIZE] = {};
  return TFFSFullFilePathUCS2(vp_DirA, pp_A, a) == 0 && TFFSFullFilePathUCS2(vp_DirB, pp_B, b) == 0 &&
         std::strcmp(a, b) == 0;
}

// Renames, deleting an existing target first with vp_Replace 1. The target is
// deleted only when its attributes allow it: unless it is read-only, or (with
// an allowed set) when it has no attribute or one that the set holds.
u8 Rename(u16 vp_FromDir, u16 vp_ToDir, const u16* pp_From, const u16* pp_To, u8 vp_Replace, const u32* pp_Allowed) {
  // Only the new name has to fit the lists; the old one is judged by whether its file exists.
  if (vp_FromDir >= TFS_NB_DIRS || vp_ToDir >= TFS_NB_DIRS || !NameFits(pp_To)) return FFS_INVALIDPATH;
  if (!Exists(vp_FromDir, pp_From)) return FFS_NOTFOUND;
  // Onto itself: nothing to do (a replace would delete the file first).
  if (SameFile(vp_FromDir, pp_From, vp_ToDir, pp_To)) return FFS_SUCCESS;
  if (Exists(vp_ToDir, pp_To)) {
    if (vp_Replace != 1) return FFS_FILEEXIST;
    const bool refused = pp_Allowed == nullptr ? (AttributesOf(vp_ToDir, pp_To) & FM_READONLY) != 0
                                               : Forbidden(vp_ToDir, pp_To, *pp_Allowed);
    if (refused) return FFS_PERMISSIONERR;
    if (const int e = TFFS_03RemoveFileUCS2(vp_ToDir, pp_To); e != 0) return Convert(e);
  }
  return Convert(TFFS_05RenameFileUCS2(vp_FromDir, vp_ToDir, pp_From, pp_To));
}

// Streams vp_Length bytes from vp_Offset of one file into another through a
// work buffer of pool 27. The copy is written beside the target first and
// renamed over it, so a failure leaves the old target as it was.
u8 CopyRange(u16 vp_FromDir, const u16* pp_From, u16 vp_ToDir, const u16* pp_To, u32 vp_Offset, u32 vp_Length) {
  char from[GFL_PATH_SIZE] = {}, to[GFL_PATH_SIZE] = {}, tmp[GFL_PATH_SIZE] = {};
  if (TFFSFullFilePathUCS2(vp_FromDir, pp_From, from) != 0 || TFFSFullFilePathUCS2(vp_ToDir, pp_To, to) != 0)
    return FFS_INVALIDPATH;
  // snprintf returns the length it needed, so a result as large as the array means the name was
  // cut. With 256 bytes, a target path of 254 characters plus the tilde just fits, and one of 255
  // is refused.
  if (std::snprintf(tmp, sizeof tmp, "%s~", to) >= static_cast<int>(sizeof tmp)) return FFS_INVALIDPATH;
  constexpr u32 kChunk = 4096;
  // The minimum of 1 keeps the request above zero bytes for an empty range, which then skips the
  // loop and yields an empty file. A length of 10000 gives a chunk of 4096 and passes of 4096,
  // 4096 and 1808 bytes.
  const u32 chunk = std::max<u32>(1, std::min(vp_Length, kChunk));
  auto* buffer = static_cast<u8*>(Rtk50_11GetDynMemory(MMS_LIST_POOL | RTK_DYN_NO_TRAP, chunk));
  if (buffer == nullptr) return FFS_MEMORYERR;
  t_gfl_FILE* in = nullptr;
  t_gfl_FILE* out = nullptr;
  u8 r = FFS_SUCCESS;
  // From here on each step runs only while r is still FFS_SUCCESS. There is no early return after
  // the buffer is taken, so the closing and releasing below serve every outcome.
  if (TFFS_Fopen(&in, from, "rb") != 0) r = FFS_NOTFOUND;
  if (r == FFS_SUCCESS && TFFS_Fseek(in, GFL_SEEK_SET, static_cast<t_gfl_off_t>(vp_Offset), 0) != 0)
    r = FFS_POSITIONERR;
  if (r == FFS_SUCCESS && TFFS_Fopen(&out, tmp, "wb") != 0) r = FFS_ERROR;
  for (u32 left = vp_Length; r == FFS_SUCCESS && left > 0;) {
    const u32 want = std::min(left, chunk);
    u32 got = 0;
    // A short read counts as an error too: the callers have already checked the range against the
    // file size, so all the bytes wanted should be there.
    if (TFFS_Fread(in, buffer, want, &got) != 0 || got != want) {
      r = FFS_ERROR;
    } else if (TFFS_Fwrite(out, buffer, got) != 0) {
      r = FFS_FULL;
    }
    left -= want;
    // A long copy stays in this loop for many passes, so the watchdog is served on each one.
    din3_KickWatchdog();
  }
  if (in != nullptr) TFFS_Fclose(in);
  // Closing can still fail after good writes, and the copy must not count as complete then. An
  // earlier error is kept, since it is the real cause. Both files have to be closed before the
  // renaming below.
  if (out != nullptr && TFFS_Fclose(out) != 0 && r == FFS_SUCCESS) r = FFS_FULL;
  RtkReleaseMemory(buffer);
  if (r == FFS_SUCCESS) {
    t_gfl_Stat st{};
    if (gfl05_06Stat(to, &st) == 0 && gfl05_04Remove(to) != 0) r = Convert(gfl11_01Errno());
    if (r == FFS_SUCCESS && gfl05_05Rename(tmp, to) != 0) r = Convert(gfl11_01Errno());
  }
  // The result is ignored because the temporary file may never have been created.
  if (r != FFS_SUCCESS) gfl05_04Remove(tmp);
  return r;
}

}  // namespace

// ---- whole files --------------------------------------------------------------------------------

u8 mmscommon0_0TFSCreateFile(u16 vp_Dir, const u16* pp_Name, const void* pp_Data, u32 vp_Length) {
  // Creating demands a name the lists can hold, while reading, changing and deleting leave the
  // name to the file layer.
  if (vp_Dir >= TFS_NB_DIRS || !NameFits(pp_Name)) return Done(FFS_INVALIDPATH);
  return Done(Convert(TFFS_01CreateFileUCS2(vp_Dir, pp_Name, pp_Data, vp_Length)));
}

u8 mmscommon0_1TFSReadFile(u16 vp_Dir, const u16* pp_Name, void* pp_Buffer, u32 vp_Size) {
  if (vp_Dir >= TFS_NB_DIRS) return Done(FFS_INVALIDPATH);
  return Done(Convert(TFFS_02ReadFileUCS2(vp_Dir, pp_Name, pp_Buffer, vp_Size)));
}

u8 mmscommon0_2TFSModifyFile(u16 vp_Dir, const u16* pp_Name, const void* pp_Data, u32 vp_Length) {
  if (vp_Dir >= TFS_NB_DIRS) return Done(FFS_INVALIDPATH);
  // A missing file yields 0 here and passes, so the file layer decides what error it gives.
  if (AttributesOf(vp_Dir, pp_Name) & FM_READONLY) return Done(FFS_PERMISSIONERR);
  return Done(Convert(TFFS_04ModifyFileUCS2(vp_Dir, pp_Name, pp_Data, vp_Length)));
}

u8 mmscommon0_3TFSDeleteFile(u16 vp_Dir, const u16* pp_Name) {
  if (vp_Dir >= TFS_NB_DIRS) return Done(FFS_INVALIDPATH);
  if (AttributesOf(vp_Dir, pp_Name) & FM_READONLY) return Done(FFS_PERMISSIONERR);
  return Done(Convert(TFFS_03RemoveFileUCS2(vp_Dir, pp_Name)));
}

u8 mmscommon0_4TFSRenameFile(u16 vp_FromDir, u16 vp_ToDir, const u16* pp_From, const u16* pp_To, u8 vp_Replace) {
  return Done(Rename(vp_FromDir, vp_ToDir, pp_From, pp_To, vp_Replace, nullptr));
}

u8 mmscommon0_5TFSGetFileStat(u16 vp_Dir, const u16* pp_Name) {
  // Cleared before any check, so a failed query can't leave the previous file's values behind.
  // gv_mmsmedia_MmFileSize is not cleared and keeps the last size that was read successfully.
  s_MmsInfo.v_Mode = s_MmsInfo.v_Attribute = s_MmsInfo.v_Size = 0;
  if (vp_Dir >= TFS_NB_DIRS) return Done(FFS_INVALIDPATH);
  const int e = TFFS_06GetFileStatusUCS2(vp_Dir, pp_Name);
  if (e != 0) return Done(Convert(e));
  s_MmsInfo.v_Mode = s_tffs_FileStat.s_gfl_st_mode;
  s_MmsInfo.v_Attribute = TFFSModeConvertTFFS2TFSAttribute(s_tffs_FileStat.s_gfl_st_mode);
  // A negative size becomes 0; cast directly, -1 would turn into 0xFFFFFFFF.
  s_MmsInfo.v_Size = static_cast<u32>(std::max<t_gfl_off_t>(0, s_tffs_FileStat.v_gfl_st_size));
  s_MmsInfo.gv_mmsmedia_MmFileSize = s_MmsInfo.v_Size;
  return Done(FFS_SUCCESS);
}

u8 mmscommon0_6TFSGetVolStat() { return Done(Convert(TFFS_08GetVolumeStatus())); }

u8 mmscommon0_7TFSGetFileSize(u16 vp_Dir, const u16* pp_Name, u32* pp_Size) {
  u32 size = 0;
  const u8 r = vp_Dir < TFS_NB_DIRS ? Convert(TFFS_07GetFileSizeUCS2(vp_Dir, pp_Name, &size)) : u8{FFS_INVALIDPATH};
  // After a failure both the record and the caller get 0, whatever the file layer may have
  // written.
  if (r != FFS_SUCCESS) size = 0;
  s_MmsInfo.gv_mmsmedia_MmsSize = size;
  if (pp_Size != nullptr) *pp_Size = size;
  return Done(r);
}

// The phone book's used bytes count towards its reserve, and only the rest must stay free. With a
// reserve of 100 and 30 used, 70 must remain: 70 free bytes are refused and 71 accepted.
bool mmscommon_FreeExceedsReserve(u32 vp_Free, s32 vp_PhonebookBytes) {
  // Unknown phone-book use keeps the whole reserve.
  const u32 used = vp_PhonebookBytes > 0 ? static_cast<u32>(vp_PhonebookBytes) : 0;
  // The comparison comes first because the unsigned subtraction would wrap to a huge reserve once
  // the phone book has outgrown it.
  const u32 reserve = used >= MMS_PHONEBOOK_RESERVE ? 0 : MMS_PHONEBOOK_RESERVE - used;
  return vp_Free > reserve;
}

// The size handed out is the volume's whole free space, without the reserve taken off. It is also
// set when the result is FFS_FULL, so the caller must go by the return code to know whether there
// is room.
u8 mmscommon0_8TFSGetFreeSize(u32* pp_Free) {
  u32 free = 0;
  const int e = TFFS_09GetVolumeFreeSize(&free);
  s_MmsInfo.gv_mmsmedia_FreeSize = free;
  if (pp_Free != nullptr) *pp_Free = free;
  if (e != 0) return Done(Convert(e));
  const bool room = mmscommon_FreeExceedsReserve(free, hfd2_900GetTotalSize_SmpbOnTffsAppVol());
  return Done(room ? u8{FFS_SUCCESS} : u8{FFS_FULL});
}

// Stores whatever it is given, FFS_SUCCESS included, and leaves gv_mmsmedia_Status as it is.
u8 mmscommon0_20TFSErrManagement(u8 vp_Error) {
  gv_TFSErrorStatus = vp_Error;
  return vp_Error;
}

u8 mmscommon0_22TFSGetTotalMemorySize(u32* pp_Total) {
  const int e = TFFS_08GetVolumeStatus();
  // The volume record is read only after a successful query, and a negative total is reported as
  // 0.
  if (pp_Total != nullptr) *pp_Total = e == 0 ? static_cast<u32>(std::max<s32>(0, s_tffs_VolStat.v_TotalSize)) : 0;
  return Done(Convert(e));
}

u8 mmscommon0_23TFSCreateFilePath(u16 vp_Dir, const u16* pp_Name, char (&pp_Path)[256]) {
  // The signature spells out 256, so this stops the build if the path size ever differs from it.
  static_assert(sizeof pp_Path == GFL_PATH_SIZE);
  std::memset(pp_Path, 0, sizeof pp_Path);
  char name[MMS_NAME_MAX + 1];
  if (vp_Dir >= TFS_NB_DIRS || !NameFits(pp_Name) || !tffs_NarrowName(pp_Name, name, MMS_NAME_MAX))
    return Done(FFS_INVALIDPATH);
  return Done(Convert(tffs_BuildPath(vp_Dir, name, pp_Path)));
}

u8 mmscommon0_49TFSOffsetCopyFile(u16 vp_FromDir, const u16* pp_From, u16 vp_ToDir, const u16* pp_To, u32 vp_Offset,
                                  u32 vp_Length) {
  if (vp_FromDir >= TFS_NB_DIRS || vp_ToDir >= TFS_NB_DIRS || !NameFits(pp_To)) return Done(FFS_INVALIDPATH);
  u32 size = 0;
  if (const int e = TFFS_07GetFileSizeUCS2(vp_FromDir, pp_From, &size); e != 0) return Done(FFS_NOTFOUND);
  // The first test keeps size - vp_Offset from wrapping. For a file of 1000 bytes, offset 900 with
  // length 200 is refused because only 100 remain; offset 1000 with length 0 passes and gives an
  // empty copy.
  if (vp_Offset > size || vp_Length > size - vp_Offset) return Done(FFS_POSITIONERR);
  // An existing target is overwritten unless it is read-only, whereas mmscommon0_80TFSCopyFile
  // refuses any existing target.
  if (AttributesOf(vp_ToDir, pp_To) & FM_READONLY) return Done(FFS_PERMISSIONERR);
  return Done(CopyRange(vp_FromDir, pp_From, vp_ToDir, pp_To, vp_Offset, vp_Length));
}

u8 mmscommon0_80TFSCopyFile(u16 vp_FromDir, u16 vp_ToDir, const u16* pp_From, const u16* pp_To) {
  if (vp_FromDir >= TFS_NB_DIRS || vp_ToDir >= TFS_NB_DIRS || !NameFits(pp_To)) return Done(FFS_INVALIDPATH);
  u32 size = 0;
  // An empty source is reported as not found, so this call never makes an empty copy.
  if (TFFS_07GetFileSizeUCS2(vp_FromDir, pp_From, &size) != 0 || size == 0) return Done(FFS_NOTFOUND);
  if (Exists(vp_ToDir, pp_To)) return Done(FFS_FILEEXIST);
  return Done(CopyRange(vp_FromDir, pp_From, vp_ToDir, pp_To, 0, size));
}

// ---- attributes ---------------------------------------------------------------------------------

u8 mmscommon0_50TFSSetFileAttr(u16 vp_Dir, const u16* pp_Name, u32 vp_Attr) {
  if (vp_Dir >= TFS_NB_DIRS) return Done(FFS_INVALIDPATH);
  return Done(Convert(TFFS_12ChangeFileModeUCS2(vp_Dir, pp_Name, TFFSAttributeConvertTFS2TFFSMode(vp_Attr))));
}

u8 mmscommon0_51TFSGetFileAttr(u16 vp_Dir, const u16* pp_Name, u32* pp_Attr) {
  if (pp_Attr != nullptr) *pp_Attr = 0;
  if (vp_Dir >= TFS_NB_DIRS) return Done(FFS_INVALIDPATH);
  const int e = TFFS_06GetFileStatusUCS2(vp_Dir, pp_Name);
  if (e != 0) return Done(Convert(e));
  if (pp_Attr != nullptr) *pp_Attr = TFFSModeConvertTFFS2TFSAttribute(s_tffs_FileStat.s_gfl_st_mode);
  return Done(FFS_SUCCESS);
}

// The question itself goes through Done, so it changes the recorded status. A file whose
// attributes can't be read counts as not read-only.
bool mmscommon0_52TFSReadOnlyCheck(u16 vp_Dir, const u16* pp_Name) {
  u32 a = 0;
  return mmscommon0_51TFSGetFileAttr(vp_Dir, pp_Name, &a) == FFS_SUCCESS && (a & FM_READONLY) != 0;
}

bool mmscommon0_53TFSDRMCheck(u16 vp_Dir, const u16* pp_Name) {
  u32 a = 0;
  return mmscommon0_51TFSGetFileAttr(vp_Dir, pp_Name, &a) == FFS_SUCCESS && (a & FM_DRM) != 0;
}

u8 mmscommon0_60TFSDeleteFileWithAttrib(u16 vp_Dir, const u16* pp_Name, u32 vp_Allowed) {
  if (vp_Dir >= TFS_NB_DIRS) return Done(FFS_INVALIDPATH);
  u32 a = 0;
  // The attribute call has already recorded its failure, so the code is returned without a second
  // Done.
  if (const u8 r = mmscommon0_51TFSGetFileAttr(vp_Dir, pp_Name, &a); r != FFS_SUCCESS) return r;
  if (a != 0 && (a & vp_Allowed) == 0) return Done(FFS_PERMISSIONERR);
  return Done(Convert(TFFS_03RemoveFileUCS2(vp_Dir, pp_Name)));
}

u8 mmscommon0_61TFSRenameFileWithAttrib(u16 vp_FromDir, u16 vp_ToDir, const u16* pp_From, const u16* pp_To,
                                        u8 vp_Replace, u32 vp_Allowed) {
  // An invalid directory skips the attribute query and is rejected by Rename. The same allowed set
  // applies to the source here and to an existing target there.
  if (vp_FromDir < TFS_NB_DIRS && Forbidden(vp_FromDir, pp_From, vp_Allowed)) return Done(FFS_PERMISSIONERR);
  return Done(Rename(vp_FromDir, vp_ToDir, pp_From, pp_To, vp_Replace, &vp_Allowed));
}
