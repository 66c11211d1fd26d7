// NOR flash driver: word programming and sector erase with the JEDEC command
// set, the trace/crash block routines with the Intel-style set, and the flash
// operations behind the flash file system's porting hooks.
//
// Flash addresses are byte addresses of the 8 MB device; the firmware reads the
// flash in place. Only 0x6A0000-0x7FFFFF is ever programmed or erased.
#pragma once

#include "basictypes.h"

inline constexpr u32 DFD_WRITABLE_START = 0x6A0000;
inline constexpr u32 DFD_WRITABLE_END = 0x800000;  // exclusive

// Results of the word and block writers.
inline constexpr u8 DFD_OK = 1;
inline constexpr u8 DFD_FAILED = 2;
// Results of dfd0_3CheckEraseSector.
inline constexpr u8 DFD_ERASE_DONE = 1;
inline constexpr u8 DFD_ERASE_RUNNING = 2;
inline constexpr u8 DFD_ERASE_FAILED = 3;

u8 dfd0_0WriteWordFlash(u32 vp_Address, u16 vp_Value);
// Programs vp_Count halfwords, each from two source bytes (big-endian).
u8 dfd0_1WriteDataFlash(u32 vp_Address, const u8* pp_Source, u32 vp_Count);
void dfd0_2StartEraseSector(u32 vp_Address);
u8 dfd0_3CheckEraseSector(u32 vp_Address);
bool dfd0_4StartAndCheckEraseBlock(u32 vp_Address);
// Copies vp_Count halfwords from flash into a byte buffer (big-endian).
void dfd0_0Read(u32 vp_Address, u8* pp_Buffer, u32 vp_Count);
void dfd0_5GetFlashInfo(u16* pp_Manufacturer, u16* pp_Device);
u8 dfd0_30invalidRange(u32 vp_Address, u32 vp_Length);
u16 dfd0_7VerifyFlashState(u32 vp_Address);
u16 toggle_read(u32 vp_Address);
bool dfd0_Mbox_StartAndCheckEraseBlock(u32 vp_Address);
// Status polling of a program or erase: the processor spends the time of the
// poll loop (hw_busy_wait) before each read. The pause grows with the time
// already spun (an eighth of it, at least one read's worth, at most a
// millisecond), so a 10 us program ends within a few polls and a 700 ms erase
// within a few hundred; dfd0_PollPause returns false once the device has had
// DFD_POLL_LIMIT_ROUNDS (10 s) without answering.
inline constexpr u32 DFD_POLL_MIN_ROUNDS = 4;             // 16 cycles: two status reads
inline constexpr u32 DFD_POLL_MAX_ROUNDS = 3'250;         // 1 ms of 13 MHz cycles
inline constexpr u32 DFD_POLL_LIMIT_ROUNDS = 32'500'000;  // 10 s
bool dfd0_PollPause(u32* pp_SpentRounds);
void MemoryMove(u8* pp_Destination, const u8* pp_Source, u32 vp_Length);

// Reads of the flash in place.
u8 dfd0_ReadByte(u32 vp_Address);
u16 dfd0_ReadHalf(u32 vp_Address);
u32 dfd0_ReadWord(u32 vp_Address);

// ---- Trace and crash blocks (Intel-style command set) -------------------------------
u8 dfs1_0trace(u8 vp_Index, const u32* pp_LengthHalfwords, const u8* pp_Data, u8* pp_RamBuffer);
u8 dfs0_0EraseBlockInRam(u32 vp_BlockAddress, u8* pp_RamBuffer);
u8 dfs0_2WriteBlockFlashInRam(u32 vp_BlockAddress, const u8* pp_Data, u32 vp_LengthHalfwords, u8* pp_RamBuffer);
void dfs0_4CopyBlockFlashToRAM(u32 vp_Address, u8* pp_Buffer, u32 vp_LengthHalfwords);
bool dfs0_5VirginFlashBlock(u32 vp_Address, u32 vp_LengthHalfwords);

// ---- Flash operations of the file system (0 success, -1 failure) ---------------------
inline constexpr u32 DTF_PAGE_SIZE = 256;
s32 dtf0_0write_byte(u32 vp_Address, u8 vp_Value, void* pp_Volume);
s32 dtf0_1write_page(const u8* pp_Source, u32 vp_Address, void* pp_Volume);
s32 dtf0_2read_page(u8* pp_Destination, u32 vp_Address, void* pp_Volume);
s32 dtf0_3erase_block(u32 vp_Address, void* pp_Volume);
s32 dtf0_4page_erased(u32 vp_Address, void* pp_Volume);

inline constexpr u32 DFD_ERR_ERASE_RANGE = 0x41000201;
inline constexpr u32 DFD_ERR_ERASE_BLOCK_RANGE = 0x41000401;
inline constexpr u32 DTF_ERR_WRITE_PAGE = 0x41000101;
