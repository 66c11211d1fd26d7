// NAND translation layer: 512-byte logical sectors over the pages of the NAND
// device manager (fdm.h), with transactions, power-loss recovery through
// sequenced map pages, and wear levelling by block exchange and by moving its
// own working areas along a ring of blocks. Not started in this build.
//
// Blocks of the drive: two master blocks (configuration page), three L1 map
// blocks, then the ring: the logical data blocks, 32 alternate slots (a block
// rewritten in a transaction is built in a slot, its unchanged pages copied at
// commit) and three L2 map blocks. Every commit writes a map page (L2 area;
// L1 after a move of the areas) with a larger sequence number; open takes the
// newest complete one, so an interrupted transaction leaves the old versions.
#pragma once

#include "basictypes.h"

inline constexpr int FTL_OK = 0, FTL_ALREADY_OPEN = 1, FTL_NO_MAP = 3, FTL_RANGE = 5, FTL_DEVICE = 6, FTL_TOO_SMALL = 7,
                     FTL_TR_FULL = 8, FTL_NO_TR = 9, FTL_TR_SIZE = 10;
inline constexpr u32 FTL_MAGIC = 0x20031229;
inline constexpr unsigned FTL_ALT_SIZE = 32, FTL_L1_SIZE = 3, FTL_L2_SIZE = 3, FTL_SWAP_PAIRS = 16;
inline constexpr unsigned FTL_ALT_TBL = 203, FTL_WL_BUCKETS = 20;

typedef struct st_FTL_STAT {
  u32 Blocksize;
  u32 Pagesize;
  u32 NumSector;
} FTL_STAT;

typedef struct st_FTL_CONFIG_T {
  u16 Flag;
  u32 MagicNumber;
  u32 BlockSize;
  u16 NumBlock;
  u16 PagesInBlock;
  u32 NumSector;
  u16 MasterBlock;
  u16 MasterBlock2;
  u16 L1MapAreaStart;
  u16 L1MapAreaSize;
  u16 DataAltL2MapAreaStart;
  u16 DataAltL2MapAreaSize;
  u16 DataSize;
  u16 AltSize;
  u16 L2MapSize;
  u16 ReservedAreaStart;
  u16 ReservedAreaSize;
} FTL_CONFIG_T;

typedef struct st_SWAP_TBL_T {
  u16 blkno1;
  u16 blkno2;
} SWAP_TBL_T;

typedef struct st_MAP_PAGE_T {
  u16 L2_map_start;
  SWAP_TBL_T swap_table[FTL_SWAP_PAIRS];
  u32 fs_log[2];
  u16 swap_log1;
  u16 swap_log2;
  u16 alt_map_tbl[FTL_ALT_TBL];
  u16 DataStart;
  u16 DataFirstHalfSize;
  u16 AltStart;
  u64 map_seq;
} MAP_PAGE_T;

int ftl_format(int vp_Drv);
int ftl_format_manufacture(int vp_Drv);
int ftl_open(int vp_Drv);
int ftl_close(int vp_Drv);
int ftl_read(int vp_Drv, u32 vp_Sector, u8* pp_Buf);
int ftl_write(int vp_Drv, u32 vp_Sector, const u8* pp_Buf);
int ftl_write_bypass(int vp_Drv, u32 vp_Sector, const u8* pp_Buf);
int ftl_write_inplace(int vp_Drv, u32 vp_Sector);
int ftl_erase(int vp_Drv, u32 vp_Sector);
int ftl_mapdestroy(int vp_Drv, u32 vp_Sector);
int ftl_stat(int vp_Drv, FTL_STAT* pp_Stat);
int ftl_begin_tr(int vp_Drv, unsigned vp_Blocks);
int ftl_commit_tr(int vp_Drv);
bool ftl_q_in_tr(int vp_Drv);
int ftl_q_max_write(int vp_Drv);
void ftl_setlog(int vp_Drv, unsigned vp_Word, u32 vp_Value);
u32 ftl_getlog(int vp_Drv, unsigned vp_Word);
void ftl_clearlog(int vp_Drv, unsigned vp_Word);
int ftl_query_phyblockno(int vp_Drv, u32 vp_LogBlk, u32* pp_Result);

// Device access with the manager's retries (rounds of 5 reads, 2 writes).
int FDM_Read_General(u8* pp_Buf, int vp_Drv, u32 vp_Block, u32 vp_Page, unsigned vp_Length);
int FDM_Write_General(const u8* pp_Buf, int vp_Drv, u32 vp_Block, u32 vp_Page, unsigned vp_Length);

// The file system's free-space probe used by the block exchange: the first
// sector of a free cluster (0 none) and the cluster of its disk cache.
typedef int (*t_ftl_FreeAreaProbe)(int vp_Drv, u32* pp_FirstSector, u32* pp_CacheCluster);
void ftl_SetFreeAreaProbe(t_ftl_FreeAreaProbe pp_Probe);

// Reports for tests and traces.
const FTL_CONFIG_T* ftl_Config(int vp_Drv);
const MAP_PAGE_T* ftl_MapPage(int vp_Drv);
// Physical block (after the swap table) now holding a logical data block's
// committed contents: its alternate slot's block when it has one, else its data block.
u32 ftl_PhysicalOf(int vp_Drv, u32 vp_LogBlk);
u32 ftl_TotalEraseCount(int vp_Drv);
// Forgets the layer's RAM state, as a power-on does.
void ftl_PowerOnReset();
