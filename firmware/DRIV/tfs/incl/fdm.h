// NAND device manager, bad-block map and chip driver: the layers below the
// NAND translation layer (nftl.h). The NAND volume is not enabled in this build:
// nothing calls into them but the NAND stack's own engine.
//
// Chip: small-page NAND on the 16-bit bus at FM_BUS_BASE (data +0, command +4,
// address +8): pages of 512 data bytes and 16 spare bytes, 32 pages per block,
// 2,048 blocks; the last 40 (from 2,008) hold the bad-block map and the
// replacement blocks, 2,008 are offered upward.
//
// Spare area (bytes 512-527): 3-4 `Flag2` (completion flags of the layers
// above), 5 the factory bad-block mark (not 0xFF: bad), 6-8 the page ECC
// (Hamming code over the 512 data bytes: 9 pairs of line parities and 3 pairs
// of column parities, stored inverted so that an erased page checks), 9 0xFF.
#pragma once

#include "basictypes.h"

// ---- geometry -------------------------------------------------------------------------
inline constexpr u32 FM_BUS_BASE = 0x4000000;
inline constexpr unsigned FM_DATA_SIZE = 512, FM_SPARE_SIZE = 16, FM_PAGE_SIZE = 528;
inline constexpr unsigned FM_PAGES_PER_BLOCK = 32;
inline constexpr unsigned FM_PHYS_BLOCKS = 2048;
inline constexpr unsigned FM_RESERVED_START = 2008;  // first block of the bad-block area
inline constexpr unsigned FM_AVAILABLE_BLOCKS = 2008;
inline constexpr unsigned FM_SPARE_FLAG2 = 3, FM_SPARE_BAD = 5, FM_SPARE_ECC = 6;

typedef struct st_FM_DEFINE_T {
  u32 BLOCK_SIZE;
  u16 TOTAL_BLOCKS;
  u16 NO_OF_BLOCKS;
  u16 PAGE_PER_BLOCK;
  u16 BASE_BLOCK;
  u16 NO_OF_ROWS;
} FM_DEFINE_T;
extern const FM_DEFINE_T FM_DEFINE[1];

typedef struct st_FM_STAT {
  u32 BlockSize;
  u16 NumBlock;
  u16 NumPagesInBlock;
} FM_STAT;

// ---- chip driver (results: 0 or a negative code) ----------------------------------------
inline constexpr int FM_OK = 0, FM_BAD_READ_AREA = -3, FM_PROGRAM_FAILED = -5, FM_ERASE_FAILED = -6, FM_BAD_BLOCK = -7,
                     FM_ECC_UNCORRECTABLE = -8, FM_ECC_SPARE = -10, FM_ECC_TIMEOUT = -11, FM_BAD_ID = -12;
enum { FM_AREA_FIRST_HALF = 0, FM_AREA_SECOND_HALF = 1, FM_AREA_SPARE = 2 };

int FM_OEMOpen();
// Reads `length` bytes of `page` from the start of an area (0 first half, 1
// second half, 2 spare); a read of 512 or 528 bytes from area 0 with the ECC on
// is checked and a single-bit error corrected (-8 when not correctable).
int FM_OEMRead(u32 vp_Page, int vp_Area, u8* pp_Buf, unsigned vp_Length);
// Programs `length` bytes from the start of the area; 512 or 528 bytes from area
// 0 with the ECC on carry the computed ECC in spare bytes 6-8.
int FM_OEMWrite(u32 vp_Page, int vp_Area, const u8* pp_Buf, unsigned vp_Length);
int FM_OEMReadBlk(u32 vp_Block, u8* pp_Buf);  // 32 pages of 512
int FM_OEMWriteBlk(u32 vp_Block, const u8* pp_Buf);
int FM_OEMEraseBlk(u32 vp_Block);
bool FM_OEMIsBadBlk(u32 vp_Block);
// Maker and device codes and the 16-byte unique identifier (16 x 0xFF and -12
// when not found); -12 when the maker is not 0xEC or the device not 0xA5.
int FM_OEMReadXID(u8* pp_Maker, u8* pp_Device, u8* pp_UniqueId16);
void FM_OEMECCEnable();
void FM_OEMECCDisable();
bool FM_OEMIsECCEnable();
// The page ECC (3 bytes, inverted) of 512 data bytes, and its check: 0 clean,
// 1 one data bit corrected in place, 2 the ECC bytes themselves damaged (data
// good), -1 not correctable.
void FM_EccCompute(const u8* pp_Data, u8* pp_Ecc3);
int FM_EccCorrect(u8* pp_Data, const u8* pp_Stored3);

// Bus loops: 16-bit transfers, the lower byte address in the high half.
void Read512Bx16(u8* pp_Buf);
void Read16Bx16(u8* pp_Buf);
void Readx16(u8* pp_Buf, unsigned vp_Count);
void Write512Bx16(const u8* pp_Buf);
void Write16Bx16(const u8* pp_Buf);

// ---- bad-block map ------------------------------------------------------------------------
inline constexpr u16 GBBM_TRANS_WRITE = 0xAF00, GBBM_TRANS_ERASE = 0xBF00;
inline constexpr unsigned GBBM_MAP_ENTRIES = 127, GBBM_MAX_REMAPS = 37;
typedef struct st_BLKMAPFIELD {
  u16 LogBlk;
  u16 RepBlk;
} BLKMAPFIELD;
typedef struct st_BLKMAPINFO {
  u16 Trans;
  u16 Count;
  BLKMAPFIELD Map[GBBM_MAP_ENTRIES];
} BLKMAPINFO;

// Physical block of a logical one (0 to 2,007).
u32 GBBM_GetPhyBlkNum(u32 vp_LogBlk);
// Finds the map blocks and loads the newest complete map page; 0.
int GBBM_LoadBadMapTable();
// Gives the logical block a new replacement block after a failed write
// (GBBM_TRANS_WRITE: the old block's written pages are copied over) or erase; 0
// or -1 when no replacement can be made.
int GBBM_ReplaceBadBlk(u32 vp_LogBlk, u16 vp_Trans);
// The current map (entries in use) for reports and tests.
unsigned GBBM_NumRemaps();
const BLKMAPINFO* GBBM_CurrentMap();

// ---- device manager ---------------------------------------------------------------------
inline constexpr int FDM_SUCCESS = 0, FDM_RANGE_ERROR = 5, FDM_READ_ERROR = 9, FDM_WRITE_ERROR = 10,
                     FDM_ERASE_ERROR = 11, FDM_OPEN_ERROR = 12;

// Logical pages (block * 32 + page of the 2,008 offered blocks); results 0 or a chip-driver code.
int FM_Open();
int FM_Close();
int FM_Read(u32 vp_Page, unsigned vp_Column, u8* pp_Buf, unsigned vp_Length);
int FM_Write(u32 vp_Page, unsigned vp_Column, const u8* pp_Buf, unsigned vp_Length);
int FM_ReadBlk(u32 vp_Block, u8* pp_Buf);
int FM_WriteBlk(u32 vp_Block, const u8* pp_Buf);
int FM_EraseBlk(u32 vp_Block);
int FM_ReadXID(u8* pp_Maker, u8* pp_Device, u8* pp_UniqueId16);
u32 FM_GetNumOfAvailableBlks();

// Per drive (only drive 0); results FDM_*.
int FDM_Open(int vp_Drv);
int FDM_Close(int vp_Drv);
int FDM_Stat(int vp_Drv, FM_STAT* pp_Stat);
int FDM_Read_Data(int vp_Drv, u32 vp_Block, u32 vp_Page, u8* pp_Buf);        // 512 bytes, ECC
int FDM_Read_Spare(int vp_Drv, u32 vp_Block, u32 vp_Page, u8* pp_Buf);       // 16 bytes
int FDM_Read_Data_Spare(int vp_Drv, u32 vp_Block, u32 vp_Page, u8* pp_Buf);  // 528 bytes, ECC
int FDM_Read_Data_Partial(int vp_Drv, u32 vp_Block, u32 vp_Page, u8* pp_Buf, unsigned vp_Length);
int FDM_Write_Data(int vp_Drv, u32 vp_Block, u32 vp_Page, const u8* pp_Buf);
int FDM_Write_Spare(int vp_Drv, u32 vp_Block, u32 vp_Page, const u8* pp_Buf);
int FDM_Write_Data_Spare(int vp_Drv, u32 vp_Block, u32 vp_Page, const u8* pp_Buf);
int FDM_Write_Data_Partial(int vp_Drv, u32 vp_Block, u32 vp_Page, const u8* pp_Buf, unsigned vp_Length);
int FDM_Erase(int vp_Drv, u32 vp_Block);
int FDM_isBadBlock(int vp_Drv, u32 vp_Block);  // always 0: bad blocks are hidden
int FDM_Read_ID(int vp_Drv, u8* pp_Maker, u8* pp_Device);

// Forgets the layers' RAM state, as a power-on does.
void fdm_PowerOnReset();
