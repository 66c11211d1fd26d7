// Table-line store SPCT: a summary line in RAM for every object the PIM stores keep (phonebook
// entries, organiser cards, the infrared synchronisation's files), shared by the phonebook store,
// the organiser store and IRMC and read directly by the phonebook application. Cleared at every
// start, never written to flash. The phonebook's sorted index, its keys and its searches
// (smbidx.h) and the phonebook record file (smbfile.h) stand on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

inline constexpr u16 SMC_NB_LINES = 302;
inline constexpr u16 SMC_NO_LINE = 0xFFFF;
inline constexpr u16 SMC_FREE = 0xFFFF;       // file number, file size and LUID of a free line
inline constexpr u16 SMC_SYNC_FILE = 0xFFFE;  // file number of IRMC's synchronisation files
inline constexpr u8 SMC_SMART_DATA_SIZE = 46;

// One line. The phonebook keeps t_smb_SmartData (smbidx.h) in a_SmartData; the organiser store
// its card summary in the first 28 octets.
typedef struct st_smc_TableLine {
  u16 v_FileNumber;  // the phonebook: the entry's LUID
  u16 v_FileSize;    // octets of the object's file
  u8 a_SmartData[SMC_SMART_DATA_SIZE];
  u16 v_LUID;
  u8 v_GroupSetting;
  u16 v_MelodySetting;   // built-in n: (n << 8) + 0xFF; a file: 0xF000 + setting id; 0xFFFF none
  u16 v_GraphicSetting;  // coded as the melody
  u8 v_SmartSortedChecksum[SMC_SMART_DATA_SIZE];  // first 40 octets: the second-word key
  u32 v_Email1Checksum;                           // CRC-32 of the first e-mail address
  u8 a_Spare[4];
} t_smc_TableLine;
static_assert(sizeof(t_smc_TableLine) == 112, "a table line is 112 octets");

// Results of the operations.
inline constexpr u8 SMC_DONE = 0, SMC_FULL = 1, SMC_LUID_NOT_FOUND = 2, SMC_LINE_EMPTY = 3, SMC_BAD_LINE = 4;

extern t_smc_TableLine a_smc_SPCT[SMC_NB_LINES];
extern u16 v_smc_NBFR;  // free lines
extern u16 v_smc_FFI;   // the lowest free line, SMC_NO_LINE when none

// Every line free (all octets 0xFF).
void smc0_0Init();
// Copies the line into the lowest free line and gives its number; SMC_FULL when none is free.
// A line that itself reads as free (file number and size 0xFFFF) is refused (SMC_LINE_EMPTY):
// stored, it would be taken again by the next creation.
u8 smc0_1CreateSPCT(const t_smc_TableLine* pp_Line, u16* pp_LineNumber);
// The lowest non-empty line carrying the LUID, or SMC_LUID_NOT_FOUND.
u8 smc0_2ReadSPCTbyLUID(u16 vp_LUID, t_smc_TableLine** pp_Line, u16* pp_LineNumber);
u8 smc0_3ReadSPCTbyIndex(u16 vp_LineNumber, t_smc_TableLine** pp_Line);
u8 smc0_4UpdateSPCT(u16 vp_LineNumber, const t_smc_TableLine* pp_Line);
u8 smc0_5DeleteSPCT(u16 vp_LineNumber);
u16 smc0_6GetNBFR();
// Whether a line counts as empty for reads, updates and deletions.
bool smc0_7IsEmptyLine(const t_smc_TableLine* pp_Line);
