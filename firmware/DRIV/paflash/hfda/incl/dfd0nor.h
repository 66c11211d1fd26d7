// NOR flash driver: word programming and sector erase with the JEDEC command
// set, the trace/crash block routines with the Intel-style set, and the flash
// operations behind the flash file system's porting hooks.
//
// Flash addresses are byte addresses of the 8 MB device; the firmware reads the
// flash in place. Only 0x6A0000-0x7FFFFF is ever programmed or erased.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t DFD_WRITABLE_START = 0x6A0000;
inline constexpr std::uint32_t DFD_WRITABLE_END = 0x800000;  // exclusive

// Results of the word and block writers.
inline constexpr std::uint8_t DFD_OK = 1;
inline constexpr std::uint8_t DFD_FAILED = 2;
// Results of dfd0_3CheckEraseSector.
inline constexpr std::uint8_t DFD_ERASE_DONE = 1;
inline constexpr std::uint8_t DFD_ERASE_RUNNING = 2;
inline constexpr std::uint8_t DFD_ERASE_FAILED = 3;

std::uint8_t dfd0_0WriteWordFlash(std::uint32_t vp_Address, std::uint16_t vp_Value);
// Programs vp_Count halfwords, each from two source bytes (big-endian).
std::uint8_t dfd0_1WriteDataFlash(std::uint32_t vp_Address, const std::uint8_t* pp_Source, std::uint32_t vp_Count);
void dfd0_2StartEraseSector(std::uint32_t vp_Address);
std::uint8_t dfd0_3CheckEraseSector(std::uint32_t vp_Address);
bool dfd0_4StartAndCheckEraseBlock(std::uint32_t vp_Address);
// Copies vp_Count halfwords from flash into a byte buffer (big-endian).
void dfd0_0Read(std::uint32_t vp_Address, std::uint8_t* pp_Buffer, std::uint32_t vp_Count);
void dfd0_5GetFlashInfo(std::uint16_t* pp_Manufacturer, std::uint16_t* pp_Device);
std::uint8_t dfd0_30invalidRange(std::uint32_t vp_Address, std::uint32_t vp_Length);
std::uint16_t dfd0_7VerifyFlashState(std::uint32_t vp_Address);
std::uint16_t toggle_read(std::uint32_t vp_Address);
bool dfd0_Mbox_StartAndCheckEraseBlock(std::uint32_t vp_Address);
// Status polling of a program or erase: the processor spends the time of the
// poll loop (hw_busy_wait) before each read. The pause grows with the time
// already spun (an eighth of it, at least one read's worth, at most a
// millisecond), so a 10 us program ends within a few polls and a 700 ms erase
// within a few hundred; dfd0_PollPause returns false once the device has had
// DFD_POLL_LIMIT_ROUNDS (10 s) without answering.
inline constexpr std::uint32_t DFD_POLL_MIN_ROUNDS = 4;             // 16 cycles: two status reads
inline constexpr std::uint32_t DFD_POLL_MAX_ROUNDS = 3'250;         // 1 ms of 13 MHz cycles
inline constexpr std::uint32_t DFD_POLL_LIMIT_ROUNDS = 32'500'000;  // 10 s
bool dfd0_PollPause(std::uint32_t* pp_SpentRounds);
void MemoryMove(std::uint8_t* pp_Destination, const std::uint8_t* pp_Source, std::uint32_t vp_Length);

// Reads of the flash in place.
std::uint8_t dfd0_ReadByte(std::uint32_t vp_Address);
std::uint16_t dfd0_ReadHalf(std::uint32_t vp_Address);
std::uint32_t dfd0_ReadWord(std::uint32_t vp_Address);

// ---- Trace and crash blocks (Intel-style command set) -------------------------------
std::uint8_t dfs1_0trace(std::uint8_t vp_Index, const std::uint32_t* pp_LengthHalfwords, const std::uint8_t* pp_Data,
                         std::uint8_t* pp_RamBuffer);
std::uint8_t dfs0_0EraseBlockInRam(std::uint32_t vp_BlockAddress, std::uint8_t* pp_RamBuffer);
std::uint8_t dfs0_2WriteBlockFlashInRam(std::uint32_t vp_BlockAddress, const std::uint8_t* pp_Data,
                                        std::uint32_t vp_LengthHalfwords, std::uint8_t* pp_RamBuffer);
void dfs0_4CopyBlockFlashToRAM(std::uint32_t vp_Address, std::uint8_t* pp_Buffer, std::uint32_t vp_LengthHalfwords);
bool dfs0_5VirginFlashBlock(std::uint32_t vp_Address, std::uint32_t vp_LengthHalfwords);

// ---- Flash operations of the file system (0 success, -1 failure) ---------------------
inline constexpr std::uint32_t DTF_PAGE_SIZE = 256;
std::int32_t dtf0_0write_byte(std::uint32_t vp_Address, std::uint8_t vp_Value, void* pp_Volume);
std::int32_t dtf0_1write_page(const std::uint8_t* pp_Source, std::uint32_t vp_Address, void* pp_Volume);
std::int32_t dtf0_2read_page(std::uint8_t* pp_Destination, std::uint32_t vp_Address, void* pp_Volume);
std::int32_t dtf0_3erase_block(std::uint32_t vp_Address, void* pp_Volume);
std::int32_t dtf0_4page_erased(std::uint32_t vp_Address, void* pp_Volume);

inline constexpr std::uint32_t DFD_ERR_ERASE_RANGE = 0x41000201;
inline constexpr std::uint32_t DFD_ERR_ERASE_BLOCK_RANGE = 0x41000401;
inline constexpr std::uint32_t DTF_ERR_WRITE_PAGE = 0x41000101;
