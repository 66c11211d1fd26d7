// Messages of the parameter-store process FMM (process 35, task 12).
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

inline constexpr t_OperationType MOBI_FMM_INIT_START_MODE_IND = 0x2343;
inline constexpr t_OperationType MOBI_FMM_INIT_PARAM_REQ = 0x2348;
inline constexpr t_OperationType MOBI_FMM_INIT_PARAM_CNF = 0x2349;
inline constexpr t_OperationType MOBI_FMM_READ_BLOCKNAME_REQ = 0x2350;
inline constexpr t_OperationType MOBI_FMM_READ_BLOCKNAME_CNF = 0x2351;
inline constexpr t_OperationType MOBI_FMM_SAVE_BLOCKNAME_CNF = 0x2359;
inline constexpr t_OperationType MOBI_FMM_CLEAN_SECTOR_CNF = 0x2369;
inline constexpr t_OperationType MOBI_FMM_FREE_SPACE_REQ = 0x2370;
inline constexpr t_OperationType MOBI_FMM_FREE_SPACE_CNF = 0x2371;
inline constexpr t_OperationType MOBI_FMM_UPDATE_SECTION_CNF = 0x2379;
inline constexpr t_OperationType MOBI_FMM_SWITCH_OFF_REQ = 0x2380;
inline constexpr t_OperationType MOBI_FMM_SWITCH_OFF_CNF = 0x2381;
inline constexpr t_OperationType MOBI_TFFS_READ_PAGE_REQ = 0x6E83;
inline constexpr t_OperationType MOBI_TFFS_WRITE_BYTE_REQ = 0x6E8B;
inline constexpr t_OperationType MOBI_TFFS_WRITE_PAGE_REQ = 0x6E93;
inline constexpr t_OperationType MOBI_TFFS_ERASE_BLOCK_REQ = 0x6E9B;
inline constexpr t_OperationType MOBI_TFFS_PAGE_ERASE_CHK_REQ = 0x6EA3;
// (MOBI_FMM_SAVE_BLOCKNAME_REQ, _RAM_REQ, CLEAN_SECTOR_REQ, UPDATE_SECTION_REQ: hfd1wri.h)

// Timers (FMM's identity in the high half).
inline constexpr t_OperationType FMM_SAVE_TIMER = 0x6E16;
inline constexpr t_OperationType FMM_SPARE_POLL_TIMER = 0x230E;
inline constexpr t_OperationType FMM_OLD_POLL_TIMER = 0x231E;
inline constexpr t_OperationType FMM_FFS_ERASE_TIMER = 0x6E26;
inline constexpr u32 FMM_SAVE_TICKS = 28;
inline constexpr u32 FMM_POLL_FIRST_TICKS = 109;
inline constexpr u32 FMM_POLL_NEXT_TICKS = 22;
inline constexpr u32 FMM_FFS_POLL_FIRST_TICKS = 131;
inline constexpr u32 FMM_FFS_POLL_NEXT_TICKS = 11;
inline constexpr u8 FMM_FFS_MAX_POLLS = 50;

inline constexpr u8 FMM_TASK = 12;
inline constexpr u8 FMM_SEM_SAVE = 24;  // synchronous saves
inline constexpr u8 FMM_SEM_TFFS = 10;  // file-system flash requests

typedef struct st_fmm_InitStartModeInd {
  t_MsgHeader s_MsgHeader;
  u8 v_StartMode;  // 0 normal, 1 test tool
} t_fmm_InitStartModeInd;
typedef struct st_fmm_InitParamReq {
  t_MsgHeader s_MsgHeader;
  u32 v_SectionTable;  // bit n: section n
} t_fmm_InitParamReq, t_fmm_InitParamCnf;
typedef struct st_fmm_ReadBlockNameReq {
  t_MsgHeader s_MsgHeader;
  u16 v_BlockName;
} t_fmm_ReadBlockNameReq;
// The block's bytes start at the fifth body byte in both records, behind the
// block name and two bytes (the reply flag and a reserved byte of the save
// request), as the outside tools that build and read them expect.
typedef struct st_fmm_ReadBlockNameCnf {
  t_MsgHeader s_MsgHeader;
  u16 v_BlockName;
  u8 a_Reserved[2];
  u8 a_Data[240];
} t_fmm_ReadBlockNameCnf;
typedef struct st_fmm_SaveBlockNameReq {
  t_MsgHeader s_MsgHeader;
  u16 v_BlockName;
  u8 v_Reply;
  u8 v_Reserved;
  u8 a_DataToWrite[240];
} t_fmm_SaveBlockNameReq;
static_assert(offsetof(t_fmm_ReadBlockNameCnf, a_Data) == sizeof(t_MsgHeader) + 4);
static_assert(offsetof(t_fmm_SaveBlockNameReq, a_DataToWrite) == sizeof(t_MsgHeader) + 4);
typedef struct st_fmm_BlockNameCnf {
  t_MsgHeader s_MsgHeader;
  u16 v_BlockName;
} t_fmm_SaveBlockNameCnf, t_fmm_UpdateSectionCnf;
typedef struct st_fmm_SaveBlockNameRamReq {
  t_MsgHeader s_MsgHeader;
  u16 v_BlockName;
  u8 v_Synchronized;
  u8* p_DataToWrite;  // pool block with the bytes
} t_fmm_SaveBlockNameRamReq;
typedef struct st_fmm_CleanSectorReq {
  t_MsgHeader s_MsgHeader;
  u8 v_SectorNumber;
  u8 v_Reply;
} t_fmm_CleanSectorReq;
typedef struct st_fmm_SectorCnf {
  t_MsgHeader s_MsgHeader;
  u8 v_SectorNumber;
} t_fmm_CleanSectorCnf, t_fmm_FreeSpaceReq;
typedef struct st_fmm_FreeSpaceCnf {
  t_MsgHeader s_MsgHeader;
  u32 v_FreeSize;  // 16-bit words
  u8 v_SectorNumber;
} t_fmm_FreeSpaceCnf;
typedef struct st_fmm_UpdateSectionReq {
  t_MsgHeader s_MsgHeader;
  u16 v_BlockNameSection;
  u8 v_Reply;
} t_fmm_UpdateSectionReq;
typedef struct st_TFFSData {
  t_MsgHeader s_MsgHeader;
  ::u8* buffer;
  void* vol;
  u32 addr;
  s32* result;
  u16 reserved1;
  ::u8 u8;  // the field keeps its name, so the type is qualified
  ::u8 reserved2;
} t_TFFSData;

// State tables.
extern const t_OperationDescriptor s_FMM_Init[];
extern const t_OperationDescriptor s_FMM_Idle[];
extern const t_OperationDescriptor s_FMM_Busy[];
extern const t_OperationDescriptor s_FMM_Tat[];
extern const t_OperationDescriptor s_FMM_TatBusy[];
extern const t_OperationDescriptor s_FMM_SwitchOff[];
extern const t_OperationDescriptor s_EraseTimer[];
extern const t_OperationDescriptor s_dfrg_Idle[];

// The file system's flash hooks: post the request to FMM and wait for its result
// (or run it in the calling task while TAT_Mode is 1).
extern u8 TAT_Mode;
s32 htf0_Request(t_OperationType vp_Op, u8* pp_Buffer, u32 vp_Address, u8 vp_Byte);

inline constexpr u32 HFD_ERR_SYNC_IN_FMM_TASK = 0x41021FA6;
inline constexpr u32 FMM_ERR_START_MODE = 0x41010100;  // + mode
inline constexpr u32 FMM_ERR_READ_WHOLE = 0x41011E01;
inline constexpr u32 FMM_ERR_READ_NO_SECTOR = 0x41011E00;  // + section
inline constexpr u32 FMM_ERR_READ_LONG = 0x41011EA0;
inline constexpr u32 FMM_ERR_FLASH_READ_WHOLE = 0x41010301;
inline constexpr u32 FMM_ERR_FLASH_READ_NO_SECTOR = 0x41010300;  // + section
inline constexpr u32 FMM_ERR_FLASH_READ_LONG = 0x410103A0;
inline constexpr u32 FMM_ERR_FLASH_READ_RANGE = 0x4101031A;      // block outside the sector
inline constexpr u32 FMM_ERR_FLASH_READ_ALIGN = 0x4101031C;      // valid copy not 4-byte aligned
inline constexpr u32 FMM_ERR_FLASH_READ_SIGNATURE = 0x4101031D;  // valid copy without "1234"

// ---- Test-tool access to parameter sections ----------------------------------------------
inline constexpr t_OperationType MOBI_FMM_TAT_UPDATE_SECTION_REQ = 0x2300;
inline constexpr t_OperationType MOBI_FMM_TAT_UPDATE_SECTION_CNF = 0x2301;
inline constexpr t_OperationType MOBI_FMM_TAT_SAVE_BLOCKNAME_REQ = 0x2310;
inline constexpr t_OperationType MOBI_FMM_TAT_READ_BLOCKNAME_REQ = 0x2318;
inline constexpr t_OperationType MOBI_FMM_TAT_SAVE_REQ = 0x2320;
inline constexpr t_OperationType MOBI_FMM_TAT_SAVE_CNF = 0x2321;
inline constexpr t_OperationType MOBI_FMM_TAT_SAVE_ERR = 0x2322;
inline constexpr t_OperationType MOBI_FMM_TAT_READ_REQ = 0x2328;
inline constexpr t_OperationType MOBI_FMM_TAT_READ_CNF = 0x2329;
inline constexpr t_OperationType MOBI_FMM_TAT_STATUS_SECTION_REQ = 0x2330;
inline constexpr t_OperationType MOBI_FMM_TAT_STATUS_SECTION_CNF = 0x2331;
inline constexpr t_OperationType MOBI_FMM_TAT_RESET_SECTION_REQ = 0x2338;
inline constexpr t_OperationType MOBI_FMM_TAT_RESET_SECTION_CNF = 0x2339;

// The test tool's section index (0-39 valid): the block name of the whole
// section, 0xFFFF for none.
inline constexpr u8 HFD_TAT_NB_INDEX = 40;
extern const u16 a_ConvEmbPCIndex[64];

// Addresses the test tool sees. Flash is the NOR address itself. The RAM image
// of section s lies at HFD_TAT_RAM_BASE + (s << 16) and its constant default
// record at HFD_TAT_DEFAULT_BASE + (s << 16) (read only), so that a 32-bit
// address names them on any host. Peek and poke reach nothing else, and at
// most HFD_TAT_MAX_TRANSFER bytes at a time.
inline constexpr u32 HFD_TAT_FLASH_END = 0x800000;
inline constexpr u32 HFD_TAT_RAM_BASE = 0x10000000;
inline constexpr u32 HFD_TAT_DEFAULT_BASE = 0x18000000;
inline constexpr u32 HFD_TAT_MAX_TRANSFER = 1024;
inline constexpr u32 hfd5_RamAddress(u8 vp_Section, u32 vp_Offset = 0) {
  return HFD_TAT_RAM_BASE + (static_cast<u32>(vp_Section) << 16) + vp_Offset;
}

typedef struct st_fmm_TatSectionReq {  // status, reset (index); update adds the target
  t_MsgHeader s_MsgHeader;
  u16 v_BlockNameSection;
  u8 v_Target;  // update: 0 flash to RAM, else RAM to flash
} t_fmm_TatSectionReq;
typedef struct st_fmm_TatSectionCnf {
  t_MsgHeader s_MsgHeader;
  u16 v_BlockNameSection;
} t_fmm_TatSectionCnf;
typedef struct st_fmm_TatStatusSectionCnf {
  t_MsgHeader s_MsgHeader;
  u16 v_BlockNameSection;
  u16 v_SizeOfSection;
  u32 v_RamAddressOfsection;
  u32 v_FlashAddressOfsection;
  u32 v_AddressOfDefaultSection;
  u8 v_StatusSection;
  u8 v_Checksum;
  u8 v_Version;
  u8 v_InRamImage;  // 0 for sections 1, 7 and 20, else 1
} t_fmm_TatStatusSectionCnf;
typedef struct st_fmm_TatReadReq {
  t_MsgHeader s_MsgHeader;
  u32 v_AddressOfData;
  u32 v_SizeOfData;
} t_fmm_TatReadReq;
typedef struct st_fmm_TatReadCnf {  // a refused read answers size 0
  t_MsgHeader s_MsgHeader;
  u32 v_SizeOfData;
  u8 a_Data[HFD_TAT_MAX_TRANSFER];
} t_fmm_TatReadCnf;
typedef struct st_fmm_TatSaveReq {
  t_MsgHeader s_MsgHeader;
  u32 v_AddressOfData;
  u32 v_SizeOfData;
  u8 v_Target;   // 0 RAM, else flash
  u8 a_Data[3];  // v_SizeOfData bytes, as far as the message holds them
} t_fmm_TatSaveReq;

inline constexpr u32 HFD_ERR_TAT_STATUS_INDEX = 0x41050000;  // + index
inline constexpr u32 HFD_ERR_TAT_SAVE_RAM = 0x4105020E;
inline constexpr u32 HFD_ERR_TAT_SAVE_FLASH = 0x4105020F;
inline constexpr u32 HFD_ERR_TAT_SAVE_BLOCKNAME = 0x41050421;
inline constexpr u32 HFD_ERR_TAT_READ_BLOCKNAME = 0x41050320;
inline constexpr u32 HFD_ERR_TAT_UPDATE = 0x41050500;  // + index / + section
inline constexpr u32 HFD_ERR_TAT_UPDATE_INDEX_BYTE = 0x4105050B;
inline constexpr u32 HFD_ERR_TAT_UPDATE_NOT_IN_IMAGE = 0x4105050C;
inline constexpr u32 HFD_ERR_TAT_UPDATE_SIZE = 0x4105051E;
inline constexpr u32 HFD_ERR_TAT_RESET = 0x41050700;         // + index / + section
inline constexpr u32 HFD_ERR_TAT_PEEK_REFUSED = 0x41050800;  // peek/poke outside its rules
