// The file storage access process SPA's messages (process 70): whole-file access by message for
// other tasks, by application id, optional sub-directory "dt", and a UCS-2 name or a 1-based
// position. Its requests, their confirmations and errors, their records and the causes of an
// error. The process (spai.h) handles them; the melody player reads its files with them.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// ---- messages (spa_mapi) ----
inline constexpr t_OperationType MAPI_SPA_GET_STATUS_LIST_REQ = 0x4600;
inline constexpr t_OperationType MAPI_SPA_CREATE_REQ = 0x4608;
inline constexpr t_OperationType MAPI_SPA_READ_REQ = 0x4618;
inline constexpr t_OperationType MAPI_SPA_RENAME_REQ = 0x4620;
inline constexpr t_OperationType MAPI_SPA_DELETE_REQ = 0x4628;
inline constexpr t_OperationType MAPI_SPA_MODIFY_REQ = 0x4630;
inline constexpr t_OperationType MAPI_SPA_GET_FILE_SIZE_REQ = 0x4638;
inline constexpr t_OperationType MAPI_SPA_GET_DIRECTORY_SIZE_REQ = 0x4640;
inline constexpr t_OperationType MAPI_SPA_GET_FILENAME_REQ = 0x4650;
inline constexpr t_OperationType MAPI_SPA_GET_FREE_SIZE_REQ = 0x4658;
inline constexpr t_OperationType MAPI_SPA_GET_FILE_INDEX_REQ = 0x4660;
// Confirmation = request + 1, error = request + 2.
inline constexpr t_OperationType SPA_CNF(t_OperationType req) { return static_cast<t_OperationType>(req + 1); }
// Every request code above is a multiple of 8, so adding 1 or 2 never lands on another request:
// read 0x4618 is answered by 0x4619 or 0x461A. A new request code must keep its next two values
// free.
inline constexpr t_OperationType SPA_ERR(t_OperationType req) { return static_cast<t_OperationType>(req + 2); }

inline constexpr unsigned SPA_NAME_MAX = 16;
// The count takes the place of a terminator, and a 16-character name leaves no room for one: "ab"
// is 2, 'a', 'b', with the rest unused. A count above SPA_NAME_MAX would lead a reader past the
// array.
typedef u16 t_spa_Filename[SPA_NAME_MAX + 1];  // element 0: the number of characters
// Holds only an address and a length, so the bytes must stay in place for as long as the receiver
// of the message uses them.
typedef struct st_spa_DataBlock {
  u8* p_Data;
  u32 v_DataLength;
} t_spa_DataBlock;
// Upper limit of v_NumberOfDataBlock, since the messages hold their block arrays inline.
inline constexpr unsigned SPA_NB_BLOCKS = 4;

// Two requests share this layout, so only the operation type tells a receiver which one arrived.
typedef struct st_spa_MapiStatusListReq {
  t_MsgHeader s_MsgHeader;
  u16 v_ApplicationID;
  u8 v_SubDirectory;
} t_spa_MapiStatusListReq, t_spa_MapiGetDirectorySizeReq;
typedef struct st_spa_MapiStatusListCnf {
  t_MsgHeader s_MsgHeader;
  u16 v_NumberOfFile;
  u16 v_NumberOfConstraintFilename;
} t_spa_MapiStatusListCnf;
// Unlike the modify request it has no index, so the new file can be identified only by its name.
typedef struct st_spa_MapiCreateReq {
  t_MsgHeader s_MsgHeader;
  t_spa_DataBlock a_DataBlock[SPA_NB_BLOCKS];
  t_spa_Filename a_Filename;
  u16 v_ApplicationID;
  u8 v_NumberOfDataBlock;
  u8 v_SubDirectory;
} t_spa_MapiCreateReq;
// Has the same block array as the create and modify requests, and so does t_spa_MapiSaveErr, so
// either answer can name the buffers.
typedef struct st_spa_MapiSaveCnf {
  t_MsgHeader s_MsgHeader;
  t_spa_DataBlock a_DataBlock[SPA_NB_BLOCKS];
  u8 v_NumberOfDataBlock;
} t_spa_MapiSaveCnf;  // create and modify confirmations
// Position to name; t_spa_MapiGetFileIndexReq goes the other way. Positions start at 1, so a loop
// over the files runs from 1 up to and including the count.
typedef struct st_spa_MapiGetFilenameReq {
  t_MsgHeader s_MsgHeader;
  u16 v_ApplicationID;
  u16 v_IndexOfFile;
  u8 v_SubDirectory;
} t_spa_MapiGetFilenameReq;
typedef struct st_spa_MapiGetFilenameCnf {
  t_MsgHeader s_MsgHeader;
  t_spa_Filename a_Filename;
} t_spa_MapiGetFilenameCnf;
typedef struct st_spa_MapiReadReq {
  t_MsgHeader s_MsgHeader;
  t_spa_DataBlock s_DataBlock;  // buffer and length, or none and 0
  t_spa_Filename a_Filename;
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_SubDirectory;
  // Only the pointer travels in the message, unlike a_Filename, so the string must outlive the
  // request.
  const char* p_Filename;  // 8-bit name (application 0x1001)
} t_spa_MapiReadReq;
typedef struct st_spa_MapiReadCnf {
  t_MsgHeader s_MsgHeader;
  t_spa_DataBlock s_DataBlock;
} t_spa_MapiReadCnf;
typedef struct st_spa_MapiRenameReq {
  t_MsgHeader s_MsgHeader;
  t_spa_Filename a_FilenameOld;
  t_spa_Filename a_FilenameNew;
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_SubDirectory;
} t_spa_MapiRenameReq;
typedef struct st_spa_MapiDeleteReq {
  t_MsgHeader s_MsgHeader;
  t_spa_Filename a_Filename;
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_SubDirectory;
} t_spa_MapiDeleteReq;
typedef struct st_spa_MapiModifyReq {
  t_MsgHeader s_MsgHeader;
  t_spa_DataBlock a_DataBlock[SPA_NB_BLOCKS];
  t_spa_Filename a_Filename;
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_NumberOfDataBlock;
  u8 v_SubDirectory;
} t_spa_MapiModifyReq;
typedef struct st_spa_MapiGetFileSizeReq {
  t_MsgHeader s_MsgHeader;
  t_spa_Filename a_Filename;
  u16 v_ApplicationID;
  u16 v_Index;
  u8 v_SubDirectory;
  const char* p_Filename;
} t_spa_MapiGetFileSizeReq;
typedef struct st_spa_MapiU32Cnf {
  t_MsgHeader s_MsgHeader;
  u32 v_Value;  // file size or directory size
} t_spa_MapiGetFileSizeCnf, t_spa_MapiGetDirectorySizeCnf;
typedef struct st_spa_MapiGetFreeSizeCnf {
  t_MsgHeader s_MsgHeader;
  u32 v_FreeSizeBeforeGarbage;
  u32 v_FreeSizeAfterGarbage;
  u32 v_BlockFreeSizeMax;
} t_spa_MapiGetFreeSizeCnf;
typedef struct st_spa_MapiGetFileIndexReq {
  t_MsgHeader s_MsgHeader;
  t_spa_Filename a_Filename;
  u16 v_ApplicationID;
  u8 v_SubDirectory;
} t_spa_MapiGetFileIndexReq;
typedef struct st_spa_MapiGetFileIndexCnf {
  t_MsgHeader s_MsgHeader;
  u16 v_IndexOfFile;
} t_spa_MapiGetFileIndexCnf;
// Errors of create, modify and read use longer records with the block data ahead of the cause.
// Choose the record by operation type first: read through this one, their cause bytes would come
// from the wrong offset.
typedef struct st_spa_MapiErr {
  t_MsgHeader s_MsgHeader;
  u8 v_Cause_Select;
  u8 v_Cause;
} t_spa_MapiErr;
typedef struct st_spa_MapiSaveErr {
  t_MsgHeader s_MsgHeader;
  t_spa_DataBlock a_DataBlock[SPA_NB_BLOCKS];
  u8 v_NumberOfDataBlock;
  u8 v_Cause_Select;
  u8 v_Cause;
} t_spa_MapiSaveErr;
typedef struct st_spa_MapiReadErr {
  t_MsgHeader s_MsgHeader;
  t_spa_DataBlock s_DataBlock;
  u8 v_Cause_Select;
  u8 v_Cause;
} t_spa_MapiReadErr;

inline constexpr u8 SPA_CAUSE_SELECT = 180;
// Cause 0 is still an error; success shows in the message type, request + 1 instead of + 2. The
// values jump from 6 to 10, so they cannot index a dense table.
inline constexpr u8 SPA_CAUSE_OTHER = 0, SPA_CAUSE_NAME_TOO_LONG = 1, SPA_CAUSE_NO_NAME = 2, SPA_CAUSE_NO_FILE = 3,
                    SPA_CAUSE_EXISTS = 4, SPA_CAUSE_BAD_APPLICATION = 5, SPA_CAUSE_TOO_LARGE = 6,
                    SPA_CAUSE_BAD_SUBDIRECTORY = 10;
