// Media file store: the file calls of the messaging applications, the media
// box and the multimedia porting layer by application directory (an index of
// TFS3FsDirs) and counted UCS-2 file name (length first), over the file API of
// the persistent storage; file attributes with a read-only protection, the
// free-space rule that keeps room for the phone book, and cached, name-sorted
// directory lists.
//
// Every function returns an FS_ErrorCode unless its comment says otherwise.
// Called from one task at a time (the caches are shared without a lock).
#pragma once

#include "basictypes.h"
#include "nffs.h"  // FS_ErrorCode, FS_Attb

// ---- application directories (indexes of TFS3FsDirs) ----------------------------------------
enum t_mms_DirName : u16 {
  FM_DN_ROOT = 0,               // "/app/"
  FM_DN_USER = 1,               // "/app/user"
  FM_DN_USER_SOUNDS = 2,        // "/app/user/sounds"
  FM_DN_WAP = 3,                // "/app/wap"
  FM_DN_WAP_IMAGES = 4,         // "/app/wap/images"
  FM_DN_WAP_SOUNDS = 5,         // "/app/wap/sounds"
  FM_DN_SMS = 6,                // "/app/sms"
  FM_DN_TEST = 7,               // "/app/test"
  DIR_MMS = 8,                  // "/app/mms"
  DIR_MMS_INBOX = 9,            // "/app/mms/inbox"
  DIR_MMS_OUTBOX = 10,          // "/app/mms/outbox"
  DIR_MMS_DRAFT = 11,           // "/app/mms/draft"
  DIR_MMS_MYFOLDER = 12,        // "/app/mms/myfolder"
  DIR_MMS_MYFOLDER2 = 13,       // "/app/mms/myfolder2"
  DIR_MMS_TEMPLATE = 14,        // "/app/mms/template"
  DIR_MMS_VOICE = 15,           // "/app/mms/voice"
  DIR_MMS_IMAGE = 16,           // "/app/mms/mmsimage"
  DIR_MMS_TEMP = 17,            // "/app/mms/temp"
  DIR_MMS_SOUND = 18,           // "/app/mms/mmssound"
  DIR_MMS_CAMERA = 19,          // "/app/mms/camera"
  DIR_MMS_CAMERA_IMAGE = 20,    // "/app/mms/camera/image"
  DIR_MMS_CAMERA_THUMB = 21,    // "/app/mms/camera/thumb"
  DIR_MMS_MYALBUM1 = 22,        // "/app/mms/camera/myalbum1"
  DIR_MMS_MYALBUM1_IMAGE = 23,  // "/app/mms/camera/myalbum1/image"
  DIR_MMS_MYALBUM1_THUMB = 24,  // "/app/mms/camera/myalbum1/thumb"
  DIR_MMS_MYALBUM2 = 25,        // "/app/mms/camera/myalbum2"
  DIR_MMS_MYALBUM2_IMAGE = 26,  // "/app/mms/camera/myalbum2/image"
  DIR_MMS_MYALBUM2_THUMB = 27,  // "/app/mms/camera/myalbum2/thumb"
  DIR_MMS_OWTEST = 28,          // "/app/mms/owtest"
  DIR_MMS_UPDWLOAD = 29,        // "/app/mms/updwload"
  DIR_OPERATOR_SET = 30,        // "/app/Operator"
};

// ---- records ----------------------------------------------------------------------------------
// File names as the lists keep them: 8-bit, at most this many bytes. A longer
// name is refused at creation, so two long names never share one list entry.
inline constexpr unsigned MMS_NAME_MAX = 44;
inline constexpr unsigned MMS_LIST_HEADER = 10;  // 4 bytes 0, count u16, directory size u32 (big-endian)
inline constexpr unsigned MMS_LIST_ENTRY = 48;   // name (MMS_NAME_MAX bytes, zero padded), size u32 (big-endian)
inline constexpr unsigned MMS_LIST_FIXED = 59;   // bytes of a list buffer besides its entries
inline constexpr unsigned MMS_LIST_MAX_FILES = 1024;
inline constexpr u8 MMS_LIST_POOL = 27;               // dynamic pool of list and copy buffers
inline constexpr u32 MMS_PHONEBOOK_RESERVE = 208128;  // kept free for the phone book's record files

// A directory list cache: the sorted list of one directory in a buffer of
// MMS_LIST_FIXED + MMS_LIST_ENTRY x n bytes (v_FieldSize), laid out as above.
typedef struct st_MmsDirInfo {
  u32 v_DirectorySize;  // sum of the listed files' sizes
  u16 v_NumOfFiles;
  u16 v_CurAppId;  // directory held (MMS_NO_DIR: none)
  u8* p_DataBuffer;
  u32 v_FieldSize;  // bytes of p_DataBuffer
} st_MmsDirInfo;
inline constexpr u16 MMS_NO_DIR = 0xFFFF;

extern st_MmsDirInfo gv_MmsDirInfo;       // any directory but the image and sound ones
extern st_MmsDirInfo gv_MmsImageDirInfo;  // camera images 20, 23, 26
extern st_MmsDirInfo gv_MmsSoundDirInfo;  // voice 15 and sounds 18

typedef struct st_MmsInfo {
  u8 a_WorkBuffer[1024];
  u8 gv_mmsmedia_Status;       // result of the last call
  u32 gv_mmsmedia_MmsSize;     // last file size asked
  u32 gv_mmsmedia_FreeSize;    // last free size asked
  u32 gv_mmsmedia_MmFileSize;  // size of the last file whose status was read
  u16 gv_mmsmedia_NbOfFiles;   // files of the last directory read
  char ga_mms_FileName[MMS_NAME_MAX];
  char ga_mms_FileNameNew[MMS_NAME_MAX];
  u32 v_Mode;       // the last file status: the file layer's mode,
  u32 v_Attribute;  // its attributes (FS_Attb bits)
  u32 v_Size;       // and its size
} st_MmsInfo;
extern st_MmsInfo s_MmsInfo;
extern u8 gv_TFSErrorStatus;  // the last error recorded

// Told when a directory listed turns out empty, so the messaging application
// can clear its file counters of it (voice 15, images 16, sounds 18); null: nobody.
extern void (*p_mms_EmptyDirHook)(u16 vp_Dir);

// ---- whole files --------------------------------------------------------------------------------
u8 mmscommon0_0TFSCreateFile(u16 vp_Dir, const u16* pp_Name, const void* pp_Data, u32 vp_Length);
u8 mmscommon0_1TFSReadFile(u16 vp_Dir, const u16* pp_Name, void* pp_Buffer, u32 vp_Size);
// Rewrites the file; a read-only file is refused with FFS_PERMISSIONERR.
u8 mmscommon0_2TFSModifyFile(u16 vp_Dir, const u16* pp_Name, const void* pp_Data, u32 vp_Length);
// Deletes the file; a read-only file is refused with FFS_PERMISSIONERR.
u8 mmscommon0_3TFSDeleteFile(u16 vp_Dir, const u16* pp_Name);
// Renames or moves; an existing target is FFS_FILEEXIST unless vp_Replace is 1,
// which deletes it first (a read-only target is refused with FFS_PERMISSIONERR).
u8 mmscommon0_4TFSRenameFile(u16 vp_FromDir, u16 vp_ToDir, const u16* pp_From, const u16* pp_To, u8 vp_Replace);
u8 mmscommon0_5TFSGetFileStat(u16 vp_Dir, const u16* pp_Name);  // into s_MmsInfo's last file status
u8 mmscommon0_6TFSGetVolStat();                                 // into s_tffs_VolStat
u8 mmscommon0_7TFSGetFileSize(u16 vp_Dir, const u16* pp_Name, u32* pp_Size);
// Free bytes of the volume; FFS_FULL unless they exceed the phone book's reserve.
u8 mmscommon0_8TFSGetFreeSize(u32* pp_Free);
// The rule of mmscommon0_8: free bytes exceed the reserve less what the phone
// book's files use (a negative use, unknown, keeps the whole reserve).
bool mmscommon_FreeExceedsReserve(u32 vp_Free, s32 vp_PhonebookBytes);
u8 mmscommon0_20TFSErrManagement(u8 vp_Error);
u8 mmscommon0_22TFSGetTotalMemorySize(u32* pp_Total);
// "directory/name" of the name narrowed to 8 bits (at most MMS_NAME_MAX bytes).
u8 mmscommon0_23TFSCreateFilePath(u16 vp_Dir, const u16* pp_Name, char (&pp_Path)[256]);
// Copies vp_Length bytes from vp_Offset of a file into another file (replacing
// a non-empty one, else creating it); a range beyond the source is FFS_POSITIONERR.
u8 mmscommon0_49TFSOffsetCopyFile(u16 vp_FromDir, const u16* pp_From, u16 vp_ToDir, const u16* pp_To, u32 vp_Offset,
                                  u32 vp_Length);
// Copies a whole file into a new file; an empty or missing source is FFS_NOTFOUND.
u8 mmscommon0_80TFSCopyFile(u16 vp_FromDir, u16 vp_ToDir, const u16* pp_From, const u16* pp_To);

// ---- attributes ---------------------------------------------------------------------------------
u8 mmscommon0_50TFSSetFileAttr(u16 vp_Dir, const u16* pp_Name, u32 vp_Attr);
// The file's attributes (FS_Attb bits) from its file mode; FFS_SUCCESS, or
// the file layer's failure as an FS_ErrorCode with the attributes 0.
u8 mmscommon0_51TFSGetFileAttr(u16 vp_Dir, const u16* pp_Name, u32* pp_Attr);
bool mmscommon0_52TFSReadOnlyCheck(u16 vp_Dir, const u16* pp_Name);
// True when the file is a protected (DRM) object; false for any other file,
// a missing one or a name that leaves its directory.
bool mmscommon0_53TFSDRMCheck(u16 vp_Dir, const u16* pp_Name);
// Deletes unless the file has attributes and none of them is among vp_Allowed
// (then FFS_PERMISSIONERR).
u8 mmscommon0_60TFSDeleteFileWithAttrib(u16 vp_Dir, const u16* pp_Name, u32 vp_Allowed);
// The same check on the source and an existing target, then the rename.
u8 mmscommon0_61TFSRenameFileWithAttrib(u16 vp_FromDir, u16 vp_ToDir, const u16* pp_From, const u16* pp_To,
                                        u8 vp_Replace, u32 vp_Allowed);

// ---- directory lists ----------------------------------------------------------------------------
u8 mmscommon0_31TFSInitDir(u16 vp_Dir);  // empties the cache serving the directory
// Fills the cache serving the directory: refresh 1 rebuilds it; refresh 0
// keeps the image or sound cache while it holds a list and the general cache
// while it holds this directory; other values do nothing.
u8 mmscommon0_32TFSReadDir(u16 vp_Dir, u8 vp_Refresh);
u8 mmscommon0_33TFSReadImageDir(u16 vp_Dir, u8 vp_Refresh);  // FFS_NOTFOUND for a non-image directory
u8 mmscommon0_48TFSReadSoundDir(u16 vp_Dir, u8 vp_Refresh);  // FFS_NOTFOUND for a non-sound directory
// Lookups by list index: FFS_NOTFOUND (and a zero size or empty name) when the
// cache holds another directory or the index is beyond the list.
u8 mmscommon0_34TFSGetFileSize(u16 vp_Dir, u16 vp_Index, u32* pp_Size);
u8 mmscommon0_35TFSGetAsciiFileName(u16 vp_Dir, u16 vp_Index, char (&pp_Name)[MMS_NAME_MAX + 1]);
// The name widened to a counted UCS-2 string (element 0 the length).
u8 mmscommon0_36TFSGetUCS2FileName(u16 vp_Dir, u16 vp_Index, u16 (&pp_Name)[MMS_NAME_MAX + 2]);
u8 mmscommon0_37TFSGetDirSize(u16 vp_Dir, u32* pp_Size);
u8 mmscommon0_41TFSDeleteDir(u16 vp_Dir);
u16 mmscommon0_42TFSGetNumOfFiles(u16 vp_Dir);  // 0 when the cache holds another directory
u8 mmscommon0_44TFSGetFileIndexByAsciiName(u16 vp_Dir, const char* pp_Name, u16* pp_Index);
// Binary search of an 8-bit name in the directory's list: true when present
// (the index in *pp_Index); mmscommon0_39 gives the insertion position when absent.
bool mmscommon0_45TFSSearchIndex(u16 vp_Dir, const char* pp_Name, u16* pp_Index);
bool mmscommon0_39TFSSearchAddPosition(u16 vp_Dir, const char* pp_Name, u16* pp_Position);
// List order: case-folded over the common length, then a plain byte
// comparison of the whole names (<0, 0, >0). Names compare by their first MMS_NAME_MAX bytes.
int mmscommon0_47ReadDirStrCmp(const char* pp_A, const char* pp_B);
// Inserts a name with its size into the directory's list (kept sorted; a name
// present already is not inserted; a full buffer refuses with FFS_BUFFER_FULL).
u8 mmscommon0_38TFSAddFileName(u16 vp_Dir, const char* pp_Name, u32 vp_Size);
// Builds the directory's list from the file layer (its files, directories skipped).
u8 mmscommon0_40TFSSetFileList(u16 vp_Dir);
// Re-reads the list and deletes every listed file, stopping at the first error.
u8 mmscommon0_46TFSDeleteAllFilesInDirectory(u16 vp_Dir);
void mmscommon0_63TFSFreeSetFileList();  // empties all three caches

// A trace point of the original porting layer: no effect here.
inline void UPV_TRACE_FN(...) {}
