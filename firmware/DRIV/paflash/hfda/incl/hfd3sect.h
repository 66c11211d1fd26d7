// Flash layout of the parameter store: five 64 KB physical sectors holding four
// logical sectors and one spare. Each section is an append-only chain of whole
// copies linked by u32 link words; a full sector is compacted into the spare.
#pragma once

#include <array>
#include "basictypes.h"

inline constexpr u8 HFD_NB_PHYSICAL = 5;
inline constexpr u8 HFD_NB_LOGICAL = 4;
inline constexpr u32 HFD_NONE = 0xFFFFFFFF;
inline constexpr u32 HFD_LINK_IN_PROGRESS = 0x1FFFFFFF;

typedef struct st_hfd_PhysicalSector {
  u32 v_Address;
  u8 v_SizeCode;  // 0 64 KB, 1 8 KB, 2 128 KB, 3 32 KB
} t_hfd_PhysicalSector;
extern const t_hfd_PhysicalSector a_AddressSector[HFD_NB_PHYSICAL];

typedef struct st_hfd_Sector {
  u32 v_AddressBeginSector;  // HFD_NONE = no physical sector
  u32 v_AddressFreeSector;
  u32 v_FreeSize;
} t_hfd_Sector;
extern t_hfd_Sector a_DefineSector[HFD_NB_LOGICAL];
extern u32 a_EraseSector[2];  // spare per size class (HFD_NONE = none)
extern u32 a_AddressValidSection[29];
// Last copy of each section's chain: the link word behind it is where the next
// append is linked (normally the valid copy itself).
extern u32 a_AddressTailSection[29];
extern const u8 a_SectorType[HFD_NB_LOGICAL];
extern const u8 a_SectorVersion[HFD_NB_LOGICAL];
extern const u8 (&a_SectionInSector)[HFD_NB_LOGICAL][12];
extern const std::array<u8, 29>& a_SectionToSector;

u32 hfd3_11SizeOfSector(u8 vp_SizeCode);

// How the section being replaced in a compaction is written.
enum e_hfd_Source : u8 {
  HFD_SRC_COPY = 0,     // not replaced: copied from its valid copy
  HFD_SRC_RECORD = 1,   // a whole record; its first halfword {checksum, version} is computed
  HFD_SRC_SEALED = 2,   // a whole record whose header checksum is already right
  HFD_SRC_SPECIAL = 3,  // built by the special flash writer
  HFD_SRC_SPLICE = 4,   // one block spliced into the valid copy
};
typedef struct st_hfd_Update {
  u8 v_Section;  // 0xFF: none
  e_hfd_Source v_Kind;
  const u8* p_Data;  // record, or the block bytes for a splice
  u16 v_BlockName;   // splice only
} t_hfd_Update;

// Start-up reader of the layout (forgets and rebuilds all run-time state).
void hfd3_0ReadLayout();

// ---- What the start-up reader reads --------------------------------------------
// The reader's parsing of sector headers, record headers and chain links reads
// through a view: the flash in place (s_hfd_FlashView), or an image in memory
// for tests that check the parsing alone on any content.
typedef struct st_hfd_View {
  u16 (*p_ReadHalf)(u32 vp_Address);
  u32 (*p_ReadWord)(u32 vp_Address);
  bool (*p_IsErased)(u32 vp_Address, u32 vp_Bytes);  // every byte 0xFF
} t_hfd_View;
extern const t_hfd_View s_hfd_FlashView;
// Kind of a physical sector as its header and content show it.
enum e_hfd_SectorKind : u8 {
  HFD_KIND_FREE = 0,      // erased
  HFD_KIND_TO_ERASE = 1,  // no valid header but not erased, or a build never finished: erased, then free
  HFD_KIND_VALID = 2,     // the sector of a logical sector
  HFD_KIND_COMPLETE = 3,  // a finished build not yet promoted
  HFD_KIND_SUSPECT = 4,   // damaged header
};
// Classifies physical sector p; *pp_Logical is its logical sector (valid and complete kinds).
e_hfd_SectorKind hfd3_20ClassifySector(const t_hfd_View& vp_View, u8 vp_Physical, u8* pp_Logical);
// Does the sector at vp_Address hold logical sector n's base copies (its first two sections)?
bool hfd3_21LooksLike(const t_hfd_View& vp_View, u32 vp_Address, u8 vp_Logical);
// The bytes the copy at vp_Address says it spans: its own size field, when
// that is a multiple of 4, holds at least the header and the copy with its
// link word ends before vp_End; 0 for a damaged field. A copy written by
// another layout version keeps its own size, so its link word is found behind
// it whatever the block table says now.
u32 hfd3_24CopySpan(const t_hfd_View& vp_View, u32 vp_Address, u32 vp_End);
// The last copy of a section's chain from its base copy inside the sector
// [vp_Begin, vp_End): each copy's link word lies behind it by its own size;
// links go upwards, aligned, to copies with a signature that fit the sector;
// anything else (or a damaged size field) ends the chain.
u32 hfd3_22ChainTail(const t_hfd_View& vp_View, u32 vp_Base, u16 vp_Size, u32 vp_Begin, u32 vp_End);
// The newest copy between vp_Base and vp_Tail (along the links, inside a
// sector ending at vp_End) whose header and checksum are good, HFD_NONE when none is.
u32 hfd3_23NewestGoodCopy(const t_hfd_View& vp_View, u8 vp_Section, u32 vp_Base, u32 vp_Tail, u32 vp_End);
// Appends a new copy of a section. vp_WholeRun: the record's header is already
// sealed and it is programmed in one run; else the first halfword {checksum,
// version} is computed and programmed first. Returns DFD_OK or DFD_FAILED.
u8 hfd3_1AppendSection(u8 vp_Section, u8* pp_Record, bool vp_WholeRun);
// Special-writer append (sections written by hfd2_14SpecialEEPROMDefault).
u8 hfd3_2AppendSpecial(u8 vp_Section);
// Builds logical sector n into the spare with an optional update; on success the
// sectors are swapped in RAM and the old physical sector's address is returned
// (its erase is the caller's); HFD_NONE when a write failed (spare left dirty).
u32 hfd3_3BuildIntoSpare(u8 vp_Sector, const t_hfd_Update* pp_Update);
// Programs the state word of logical sector n's current sector to valid.
u8 hfd3_4PromoteSector(u8 vp_Sector);
// Synchronous compactions (start-up and recovery): build, swap, erase the old
// sector and wait, promote. Returns true on success.
bool hfd2_13CleanUpInitSector(u8 vp_Sector);
bool hfd2_9CleanUpInitSectorWithSectionUpdate(u8 vp_Sector, const t_hfd_Update* pp_Update);
// Free space of a logical sector in bytes.
u32 hfd3_FreeSize(u8 vp_Sector);
// Walks a section's chain from its base copy and returns the newest copy whose
// header and checksum are good (HFD_NONE when none is).
u32 hfd3_5NewestGoodCopy(u8 vp_Section);
// Checksum (8-bit sum of bytes 1..size-1) of a copy in flash.
u8 hfd3_6FlashChecksum(u32 vp_Address, u16 vp_Size);

// ---- Recovery of failed writes --------------------------------------------------
// Each compacts the recorded operation's logical sector with its update and
// returns the old physical sector's address (HFD_NONE when nothing is to erase).
u32 hfd4_2CleanUpSector(u8 vp_Sector);
u32 hfd4_3SaveRamError(u8 vp_Sector, u8 vp_Section, u8* pp_WorkingCopy);
u32 hfd4_0SaveError(u8 vp_Sector, u16 vp_BlockName, const u8* pp_Block);
u32 hfd4_5UpdateError(u8 vp_Sector, u8 vp_Section, const u8* pp_Sealed);
// Broken flash: erase the block at the address, wait, raise the blocking error.
void hfd4_30ManageError(u32 vp_Address);

inline constexpr u32 HFD_ERR_MANAGE = 0x41041EA6;
inline constexpr u32 HFD_ERR_SIZE_CODE = 0x41010100;     // + physical sector
inline constexpr u32 HFD_ERR_TWO_COMPLETE = 0x41010100;  // + logical sector
inline constexpr u32 HFD_ERR_BEGIN_RANGE = 0x4101011F;
inline constexpr u32 HFD_ERR_SECTOR_ADOPTED = 0x41010120;  // + logical sector (non-blocking)
inline constexpr u32 HFD_ERR_SECTOR_DROPPED = 0x41010130;  // + physical sector (non-blocking)
