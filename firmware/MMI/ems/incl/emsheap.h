// The EMS engine's private heap and its utilities: byte and UCS-2 string helpers,
// glyph and text resources, locales, software timers and time-stamp conversion.
//
// The engine allocates everything it builds from one heap laid over a RAM area
// that the host hands it (at most 64 KB, so offsets fit 16 bits). Each block has
// a 4-byte header {next offset u16, size u16} in front of the caller's data; the
// free list is kept in address order, the used list takes new blocks at its head.
#pragma once

#include "basictypes.h"

// One list of blocks: the offset of its first block (0 = empty), the number of
// blocks and the bytes they hold (headers included).
struct MemMgrList {
  u16 head;
  u16 count;
  u16 bytes;
};

// The heap's state (one instance). The lists are kept in the area itself; a
// block's header lies at fpHeapBase + offset.
struct MemMgrState {
  u8* fpHeapBase;
  u32 size;  // the area's size rounded down to a multiple of 4
  MemMgrList fhHoles;
  MemMgrList fhBlocks;
  u16 peak;  // the most bytes in blocks since the start or the last reset (a measure, not used by the heap)
};

extern MemMgrState gMemMgr;

// The largest single request.
constexpr u32 k_MemMgrMaxRequest = 65000;

int MemMgr_Initialise(void* area, u32 size);  // 1 when the area is accepted
void MemMgr_Terminate();
void* MemMgr_Allocate(u32 size);
void MemMgr_Deallocate(void* p);
void* MemMgr_Reallocate(void* p, u32 size);
u16 MemMgr_BlockSize(const void* p);
u16 MemMgr_BytesInHoles();
u16 MemMgr_BytesInBlocks();
u32 MemMgr_TotalAvailableMemory();
u32 MemMgr_LargestAvailableMemory();
u16 MemMgr_PeakBytesInBlocks();
void MemMgr_ResetPeak();

// List primitives (mode 0 at the head, 1 in address order, 2 in ascending size).
void MemMgr_Add(MemMgrList* list, u16 block, int mode);
void MemMgr_Remove(MemMgrList* list, u16 block);
u16 MemMgr_Previous(const MemMgrList* list, u16 block);  // 0 at the head or when absent
void MemMgr_Merge(u16 block);

// Bytes.
void MEM_SET(void* area, u8 value, u32 n);
void MEM_CPY(void* to, const void* from, u32 n);
void MEM_MOV(void* to, const void* from, u32 n);
u32 MEM_CMP(const void* a, const void* b, u32 n);  // number of equal leading bytes

// Strings: UCS-2 unless the name says 8-bit or byte; new strings come from the heap.
s16 FindChar(const u16* text, u16 character);
bool IsADigit(u16 character);
u16 GetStringChars(const u16* text);
u16 DetermineStringLength(const u16* text, u16 n);
u16 GetByteStringLength(const u8* bytes);
bool StringCompare(const u16* a, const u16* b);
bool StringToUnsignedInteger(const u16* text, u16 n, u16* value);
bool StringToSignedWord(const u16* text, u16 n, s16* value);
bool SignedWordToString(s16 value, u16** text);
bool StringToFloatingPoint(const u16* text, u16 n, double* value);
u16 BinaryToUnsignedInteger(const u8* bytes, u16 n);
u32 BinaryToUnsignedDword(const u8* bytes, u16 n);
u16 DetermineHexCharacter(u16 value);
bool CreateNullTerminatedString(u16** out, const u16* text, u16 n);
u16* CreateCopyString(const u16* text);
u16* AppendString(const u16* a, const u16* b);
u16 ConvertStringTo16Bit(const u8* bytes, u16 n, u16** out);
u16* Convert8BitStringToUcs2(const u8* bytes, u16 n, u16* out);
u8* ConvertUcs2To8BitString(const u16* text, u16 n, u8* out);
bool Convert8BitPhoneStrToSemiOctet(const u8* digits, u8* out, u8* length);
u16* AppendNumberInBrackets(const u16* text, s16 value);
constexpr u16 k_FormatOutputChars = 63;  // an output of FormatOutputString* holds 63 characters and its end
u16 FormatOutputString1(u16* out, const u16* format, s32 value);
u16 FormatOutputString2(u16* out, const u16* format, s32 value1, s32 value2);

// Resources: 16 glyphs of 8 x 8 pixels, one bit a pixel.
struct EmsGlyph {
  u8 kind;  // 1: a 1-bit bitmap
  u8 width;
  u8 height;
  u8 rows[8];
};
constexpr u8 k_EmsGlyphCount = 16;
const EmsGlyph* GetGlyph(u8 n);  // null beyond the table
const u16* GetResourceString(u16 id);
const u16* GetErrorString(u8 code);
u16 GetErrorResourceId(u8 code);

// Locales.
const char* Locale_GetMnemonic(u8 index);  // null beyond the table
u16 Locale_GetCode(u8 index);              // 65535 beyond the table
u8 Locale_CurrentIndex();                  // 255 when the host's language is none of them

// Software timers: numbers 1 to 10; every check adds 10 ms.
constexpr u8 k_EmsTimerCount = 10;
constexpr u32 k_EmsTimerStep = 10;
struct EmsTimer {
  u32 interval;  // 0: the slot is free
  u32 elapsed;
  u8 repeat;
};
extern EmsTimer DeviceTimers[k_EmsTimerCount];
u8 TM_CreateTimer(u32 interval, u8 repeat);
void TM_KillTimer(u8 number);
u8 TM_CheckTimers();

// Time.
struct EmsTimeStamp {
  u16 year;
  u8 month;
  u8 day;
  u8 hour;
  u8 minute;
  u8 second;
};
bool isLeapYear(u16 year);
void TM_ConvertTimeStamp(EmsTimeStamp* out, u32 seconds);
