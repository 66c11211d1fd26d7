// Volume and application-directory manager MEA (process 71, task 23): mounts
// the "app" volume at start and makes the application directories; answers
// application paths, directory and application sizes, the volume's memory
// status, the content types and a format; closes the volume at switch-off.
#pragma once

#include "henseq.h"  // MAPI_MEA_SHUT_DOWN_APPLI_REQ, _CNF

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor ar_mea_Init[];  // initial state
extern const t_OperationDescriptor a_mea_Idle[];
extern const t_OperationDescriptor a_mea_ShutDownAppli[];
extern const t_OperationDescriptor a_mea_ShutDown[];
void mea0_0InitInstance();  // creates the process instance
// Whether the volume "app" is mounted (by the environment's start of this process): the file
// layer's calls on it can be made.
bool mea_VolumeMounted();

// ---- messages (mea_mapi) ----
inline constexpr t_OperationType MAPI_MEA_GET_APPLICATION_PATH_REQ = 0x4700;
inline constexpr t_OperationType MAPI_MEA_GET_APPLICATION_PATH_CNF = 0x4701;
inline constexpr t_OperationType MAPI_MEA_GET_APPLICATION_PATH_ERR = 0x4702;
inline constexpr t_OperationType MAPI_MEA_GET_DIRECTORY_SIZE_REQ = 0x4708;
inline constexpr t_OperationType MAPI_MEA_GET_DIRECTORY_SIZE_CNF = 0x4709;
inline constexpr t_OperationType MAPI_MEA_GET_DIRECTORY_SIZE_ERR = 0x470A;
inline constexpr t_OperationType MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_REQ = 0x4710;
inline constexpr t_OperationType MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_CNF = 0x4711;
inline constexpr t_OperationType MAPI_MEA_GET_GLOBAL_MEMORY_STATUS_ERR = 0x4712;
inline constexpr t_OperationType MAPI_MEA_GET_ALL_CONTENT_TYPE_REQ = 0x4718;
inline constexpr t_OperationType MAPI_MEA_GET_ALL_CONTENT_TYPE_CNF = 0x4719;
inline constexpr t_OperationType MAPI_MEA_GET_APPLICATION_SIZE_REQ = 0x4720;
inline constexpr t_OperationType MAPI_MEA_GET_APPLICATION_SIZE_CNF = 0x4721;
inline constexpr t_OperationType MAPI_MEA_GET_APPLICATION_SIZE_ERR = 0x4722;
inline constexpr t_OperationType MAPI_MEA_FORMAT_ALL_VOLUME_REQ = 0x4728;
inline constexpr t_OperationType MAPI_MEA_FORMAT_ALL_VOLUME_CNF = 0x4729;
inline constexpr t_OperationType MAPI_MEA_FORMAT_ALL_VOLUME_ERR = 0x472A;
inline constexpr t_OperationType MAPI_MEA_SHUT_DOWN_REQ = 0x4738;
inline constexpr t_OperationType MAPI_MEA_SHUT_DOWN_CNF = 0x4739;
inline constexpr t_OperationType MEA_INIT_REQ = 0x4748;
// The switch-off guard timer's expiry: a code of its own, not a request's.
inline constexpr t_OperationType MEA_GUARD_TIMER = 0x4746;
inline constexpr u32 MEA_GUARD_TICKS = 651;
inline constexpr u32 MEA_GUARD_PRECISION = 109;

typedef struct st_mea_MapiErr {
  t_MsgHeader s_MsgHeader;
  u8 v_CauseSelect;
  u8 v_Cause;
} t_mea_MapiErr;
typedef struct st_mea_GetApplicationPathReq {
  t_MsgHeader s_MsgHeader;
  u16 v_ApplicationId;
} t_mea_GetApplicationPathReq, t_mea_GetApplicationSizeReq;
typedef struct st_mea_GetApplicationPathCnf {
  t_MsgHeader s_MsgHeader;
  char* p_DirPath;  // pool block owned by the requester
} t_mea_GetApplicationPathCnf;
typedef struct st_mea_GetDirectorySizeReq {
  t_MsgHeader s_MsgHeader;
  const char* p_DirPath;  // stays the requester's
  u8 v_Mode;              // 0 walk sub-directories
} t_mea_GetDirectorySizeReq;
typedef struct st_mea_DirectorySize {
  u32 v_MemoryUsed;
  u32 v_TotalMemoryUsed;
} t_mea_DirectorySize;
typedef struct st_mea_GetDirectorySizeCnf {
  t_MsgHeader s_MsgHeader;
  t_mea_DirectorySize s_Size;
} t_mea_GetDirectorySizeCnf;
typedef struct st_mea_GetGlobalMemoryStatusReq {
  t_MsgHeader s_MsgHeader;
  u8 v_Mode;  // 1 detailed
  u8 v_VolumeId;
} t_mea_GetGlobalMemoryStatusReq;
typedef struct st_mea_DetailledMemoryStatus {
  u16 v_ApplicationId;
  u16 v_NbFile;
  u32 v_MemoryUsed;
} t_mea_DetailledMemoryStatus;
typedef struct st_mea_GetGlobalMemoryStatusCnf {
  t_MsgHeader s_MsgHeader;
  u8 v_NbApplicationId;
  u8 v_VolumeId;
  u32 v_GlobalMemoryStatus;
  u32 v_GlobalApplicationMemoryStatus;
  u32 v_GlobalFreeMemoryStatusBeforeGarbage;
  u32 v_GlobalFreeMemoryStatusAfterGarbage;
  t_mea_DetailledMemoryStatus* s_DetailledMemoryStatus;  // 52 entries or none, owned by the requester
} t_mea_GetGlobalMemoryStatusCnf;
typedef struct st_mea_GetAllContentTypeCnf {
  t_MsgHeader s_MsgHeader;
  u32 v_Length;
  u8 v_Data[4];  // v_Length bytes: per row id (high byte first), type, NUL
} t_mea_GetAllContentTypeCnf;
typedef struct st_mea_GetApplicationSizeCnf {
  t_MsgHeader s_MsgHeader;
  u32 v_MemoryUsed;
} t_mea_GetApplicationSizeCnf;

// ---- the application table ----
inline constexpr unsigned MEA_NB_ROWS = 52;
typedef struct st_mea_ApplicationContentTypeDefinition {
  const char* p_ContentType;
  u16 v_ApplicationId;
  u8 v_NbExtension;
  const char* p_Extension[3];
  const char* p_DirPath;
  u32 v_ProcessNumber;
} t_mea_ApplicationContentTypeDefinition;
extern const t_mea_ApplicationContentTypeDefinition a_mea_ApplicationContentTypeDefinition[MEA_NB_ROWS];
inline constexpr char MEA_PHONEBOOK_ROOT[] = "/app/phonebookRecords";
inline constexpr u32 MEA_PHONEBOOK_RESERVED = 142592;
inline constexpr u32 MEA_PHONEBOOK_QUOTA = 147592;

typedef struct st_mea_ContentType {
  char* p_ContentType;  // new copy, or none
  u16 v_ApplicationId;
} t_mea_ContentType;

// Direct functions (any task). UCS-2 names here are NUL-terminated.
t_mea_ContentType* mea1_0CheckContentType(const char* pp_Type, const u16* pp_Name);
u16 mea1_1GetApplicationId(const u16* pp_Name, const char* pp_Type, u8 vp_Mode);
void mea1_2GetMimeType(u16 vp_Id, char* pp_Buffer, u32* pp_Length);
char* mea1_3GetVolumeName(u8 vp_VolumeId);
char* mea1_4ExtractFileExtension(const u16* pp_Name, u16 vp_Length);
char* mea1_5GetVolumeName(u8 vp_VolumeId, u8 vp_Ignored);
int mea_MkDir(const char* pp_Path, u32 vp_Mode);
int mea_MkDirMinMax(const char* pp_Path, u32 vp_Mode, u32 vp_Reserved, u32 vp_Quota);
int mea_IsDirWithStat(const char* pp_Path);
// Case-insensitive comparison of at most min(n, length of a + 1) characters:
// -1, 0 or 1 (named apart from the C library's strncasecmp).
int mea_strncasecmp(const char* pp_A, const char* pp_B, std::size_t vp_N);

// Error codes (module 0xE5).
inline constexpr u32 MEA_ERR_FORMAT = 0xE5000000;       // | error number, non-blocking
inline constexpr u32 MEA_ERR_REMOUNT = 0xE50001FF;      // non-blocking
inline constexpr u32 MEA_ERR_MOUNT = 0xE5000100;        // | error number, non-blocking: a mount attempt failed
inline constexpr u32 MEA_ERR_NOT_MOUNTED = 0xE50001FE;  // non-blocking: start without a volume
inline constexpr u32 MEA_ERR_PHONEBOOK = 0xE5000BDD;    // blocking
inline constexpr u32 MEA_ERR_GUARD = 0xE5030103;        // non-blocking
inline constexpr u32 MEA_ERR_UNEXPECTED = 0xE5800000;   // | state << 16 | operation, non-blocking
inline constexpr unsigned MEA_MOUNT_ATTEMPTS = 3;
