// File table, whole-file functions, the file API by application directory,
// the garbage-collection process and the (NAND) file storage processes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "gfl.h"
#include "rtkgener.h"

// ---- processes ------------------------------------------------------------------------
// File storage server of the NAND volume (task 24) and its interface process:
// the NAND stack is not started in this build; both take and drop what arrives.
void Fs10_00FileServer();
void fVmi05_02FssFvmInterfaceProcess(t_RtkObject* pp_Obj);  // process function

// Garbage collection (process 82, task 29).
extern const t_OperationDescriptor ar_gc_Idle[];  // initial state
void gc0_01InitInstance();                        // creates the process instance
inline constexpr t_OperationType GC_DO_RECYCLE_REQ = 0x5200;
inline constexpr t_OperationType GC_TIMER = 0x5206;
inline constexpr u32 GC_TIMER_TICKS = 326;
inline constexpr u32 GC_ERR_CLEAN = 0xFC010300;  // | error number, non-blocking
// Whether the handset is idle (no menu open, main light off); tests replace it.
extern bool (*p_gc_IsIdle)();
// The user-interface engine's idle-menu query (true while no menu is open), registered by the
// engine at its start; while it is null no menu is idle, so the collection waits.
extern bool (*p_gc_IdleMenu)();
bool gc_IsIdle();

// ---- file table ---------------------------------------------------------------------------
inline constexpr unsigned TFS_NB_DIRS = 31;
inline constexpr unsigned TFS_NB_FILES = 31;
extern const char* const TFS3FsDirs[TFS_NB_DIRS];
extern const char* const TFS3FsFiles[TFS_NB_FILES];
inline constexpr unsigned TFS_VERSION_FILE = 0;
inline constexpr unsigned TFS_SMS_FILE = 24;
inline constexpr char TFS_VERSION_SIGNATURE[] = "TFS3.0_R318_0001";  // the first 16 bytes, compared without a NUL
inline constexpr unsigned TFS_VERSION_LENGTH = 16;

void TFS_trace(const char* pp_Format, ...) __attribute__((format(printf, 1, 2)));
void tfsReadOneFile(unsigned vp_Index, void* pp_Buffer, u32 vp_Count);
// Replaces the file whole (the old content stays on a failure): 0, or the error number.
int tfsWriteOneFile(unsigned vp_Index, const void* pp_Buffer, u32 vp_Count);
int tfsDeleteOneFile(unsigned vp_Index);
int tfs_DeleteSMSFile();
int delall(const char* pp_Dir);
// The version file: true when it holds the signature.
bool tfs_VersionFileValid();
// Writes the version file (new content first, then renamed over any old one); 0 or the error number.
int tfs_WriteVersionFile();

// ---- NAND volume start (not called in this build) -------------------------------------------------
// Mounts the NAND volume (a chip without a file system is formatted first),
// checks its version file and creates the 31 directories; a missing or wrong
// version file formats this volume only and writes it anew. A mount that still
// fails is the blocking error TFS_ERR_NAND_MOUNT | result. Always false.
bool FileSystemInit();
void tfs_CreateDirectories();
inline constexpr u32 TFS_ERR_NAND_MOUNT = 0x41414100;
extern bool gv_tfs_Mounted;
// Index and code of the first directory that could not be created (-1, 0 none).
extern int a_tfs_CreateDirFailIndex[1];
extern int a_tfs_CreateDirFailCode[1];

// ---- file API by application directory ---------------------------------------------------
typedef s32 TFS_ERROR;
typedef struct st_DIR_ENTRY {
  char name[44];
} DIR_ENTRY;

// Results of the status calls (one shared record each: not reentrant).
extern t_gfl_Stat s_tffs_FileStat;
extern t_gfl_Vstat s_tffs_VolStat;

// Whole-file calls: `vp_Id` indexes TFS3FsDirs. Names from outside cannot leave
// their directory: "", ".", "..", a '/' (or a UCS-2 character that narrows to
// '/') are refused with GFL_EINVAL, a path beyond 255 characters with
// GFL_ENAMETOOLONG. UCS-2 names are counted strings: element 0 the length.
int TFFS_01CreateFile(u16 vp_Id, const char* pp_Name, const void* pp_Data, u32 vp_Size);
int TFFS_01CreateFileUCS2(u16 vp_Id, const u16* pp_Name, const void* pp_Data, u32 vp_Size);
int TFFS_02ReadFile(u16 vp_Id, const char* pp_Name, void* pp_Buffer, u32 vp_Size);
int TFFS_02ReadFileUCS2(u16 vp_Id, const u16* pp_Name, void* pp_Buffer, u32 vp_Size);
int TFFS_03RemoveFile(u16 vp_Id, const char* pp_Name);
int TFFS_03RemoveFileUCS2(u16 vp_Id, const u16* pp_Name);
int TFFS_04ModifyFile(u16 vp_Id, const char* pp_Name, const void* pp_Data, u32 vp_Size);
int TFFS_04ModifyFileUCS2(u16 vp_Id, const u16* pp_Name, const void* pp_Data, u32 vp_Size);
int TFFS_05RenameFile(u16 vp_SrcId, u16 vp_DstId, const char* pp_Src, const char* pp_Dst);
int TFFS_05RenameFileUCS2(u16 vp_SrcId, u16 vp_DstId, const u16* pp_Src, const u16* pp_Dst);
int TFFS_06GetFileStatus(u16 vp_Id, const char* pp_Name);
int TFFS_06GetFileStatusUCS2(u16 vp_Id, const u16* pp_Name);
int TFFS_07GetFileSize(u16 vp_Id, const char* pp_Name, u32* pp_Size);
int TFFS_07GetFileSizeUCS2(u16 vp_Id, const u16* pp_Name, u32* pp_Size);
int TFFS_12ChangeFileMode(u16 vp_Id, const char* pp_Name, t_gfl_mode_t vp_Mode);
int TFFS_12ChangeFileModeUCS2(u16 vp_Id, const u16* pp_Name, t_gfl_mode_t vp_Mode);
int TFFS_08GetVolumeStatus();
int TFFS_09GetVolumeFreeSize(u32* pp_Size);
int TFFS_10GetNumberOfFileInDir(u16 vp_Id, u32* pp_Count);
int TFFS_11GetSizeOfFileInDir(u16 vp_Id, u32* pp_Size);
int TFFS_100TFFSInitBaseDir();
int TFFS_101TFFSMakeBaseTFFSDir();
int TFFS_102TFFSReadBaseTFFSDir();
int TFFS_103TFFSRemoveBaseTFFSDir();
int TFFS_104TFFSPrintAllFileInDir(const char* pp_Path);
int TFFS_105TFFSDeleteAllFileInFullDirPathWithSub(const char* pp_Path, int vp_Recursive);

// Path-based wrappers: 0 or the error number.
int TFFSChangeDir(const char* pp_Path);
int TFFSMakeDir(const char* pp_Path, t_gfl_mode_t vp_Mode);
int TFFSRemoveDir(const char* pp_Path);
t_gfl_DIR* TFFSOpenDir(const char* pp_Path);
int TFFSReadDir(t_gfl_DIR* pp_Dir, const char* pp_Path, char* pp_Entry);
int TFFSRewindDir(t_gfl_DIR* pp_Dir, const char* pp_Path);
int TFFSCloseDir(t_gfl_DIR* pp_Dir, const char* pp_Path);
t_gfl_FILE* TFFSFileOpen(const char* pp_Path, const char* pp_Mode);
t_gfl_FILE* TFFSFileCreate(const char* pp_Path);
int TFFSFileRead(void* pp_Buffer, t_gfl_size_t vp_Size, t_gfl_size_t vp_Count, t_gfl_FILE* pp_Stream);
int TFFSFileWrite(const void* pp_Buffer, t_gfl_size_t vp_Size, t_gfl_size_t vp_Count, t_gfl_FILE* pp_Stream);
int TFFSFileClose(t_gfl_FILE* pp_Stream);
int TFFSFileSeek(t_gfl_FILE* pp_Stream, t_gfl_off_t vp_Offset, int vp_Origin);
int TFFSFileTruncate(const char* pp_Path, t_gfl_off_t vp_Size);
int TFFSFileChangeMode(const char* pp_Path, t_gfl_mode_t vp_Mode);
int TFFSFileRemove(const char* pp_Path);
int TFFSFileRename(const char* pp_Old, const char* pp_New);
int TFFSFileStatus(const char* pp_Path, t_gfl_Stat* pp_Stat);
int TFFSFileExistCheck(const char* pp_Path);
int TFFSFileSync(t_gfl_FILE* pp_Stream);
int TFFSGetVolInfo(const char* pp_Vol, t_gfl_Vstat* pp_Vstat);

// Handle wrappers with a TFS result (0 success, 21 failure).
TFS_ERROR TFFS_Opendir(t_gfl_DIR** pp_Dir, const char* pp_Path);
TFS_ERROR TFFS_Closedir(t_gfl_DIR* pp_Dir);
TFS_ERROR TFFS_Readdir(t_gfl_DIR* pp_Dir, DIR_ENTRY* pp_Entry);
TFS_ERROR TFFS_RewindDir(t_gfl_DIR* pp_Dir);
TFS_ERROR TFFS_Mkdir(const char* pp_Path, t_gfl_mode_t vp_Mode);
TFS_ERROR TFFS_Rmdir(const char* pp_Path);
TFS_ERROR TFFS_Chdir(const char* pp_Path);
TFS_ERROR TFFS_Fopen(t_gfl_FILE** pp_Stream, const char* pp_Path, const char* pp_Mode);
TFS_ERROR TFFS_Fclose(t_gfl_FILE* pp_Stream);
TFS_ERROR TFFS_Fread(t_gfl_FILE* pp_Stream, void* pp_Buffer, u32 vp_Size, u32* pp_Count);
TFS_ERROR TFFS_Fwrite(t_gfl_FILE* pp_Stream, const void* pp_Buffer, u32 vp_Size);
TFS_ERROR TFFS_FRemove(const char* pp_Path);
TFS_ERROR TFFS_FRename(const char* pp_Old, const char* pp_New);
TFS_ERROR TFFS_Fseek(t_gfl_FILE* pp_Stream, int vp_Origin, t_gfl_off_t vp_Offset, int vp_Unused);
TFS_ERROR TFFS_Ftell(t_gfl_FILE* pp_Stream, t_gfl_off_t* pp_Position);
TFS_ERROR TFFS_FTruncate(const char* pp_Path, t_gfl_off_t vp_Size);
TFS_ERROR TFFS_FStat(const char* pp_Path, t_gfl_Stat* pp_Stat);
TFS_ERROR TFFS_FGetSize(const char* pp_Path, u32* pp_Size);

// Conversions.
const char* TFFSErrorString(int vp_Errno);
extern const char* const ga_TFFSErrorCode[52];
extern const char* const ga_TFSErrorCode[24];
TFS_ERROR TFFSErrorConvert2TFS(int vp_Errno);
u32 TFFSModeConvertTFFS2TFSAttribute(t_gfl_mode_t vp_Mode);
t_gfl_mode_t TFFSAttributeConvertTFS2TFFSMode(u32 vp_Attribute);
int TFFSFullFilePathUCS2(u16 vp_Id, const u16* pp_Name, char* pp_Path);
// Narrows a UCS-2 counted name to 8 bits (low bytes, up to a 0 or 0xFFFF), at
// most vp_Max characters into a zeroed destination; false for a name that
// would leave its directory.
bool tffs_NarrowName(const u16* pp_Name, char* pp_Out, unsigned vp_Max);
// Builds "directory/name" for an application directory; 0 or the error number.
int tffs_BuildPath(u16 vp_Id, const char* pp_Name, char (&out)[GFL_PATH_SIZE]);
