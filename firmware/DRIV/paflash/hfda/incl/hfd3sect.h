// Flash layout of the parameter store: five 64 KB physical sectors holding four
// logical sectors and one spare. Each section is an append-only chain of whole
// copies linked by u32 link words; a full sector is compacted into the spare.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::uint8_t HFD_NB_PHYSICAL = 5;
inline constexpr std::uint8_t HFD_NB_LOGICAL = 4;
inline constexpr std::uint32_t HFD_NONE = 0xFFFFFFFF;
inline constexpr std::uint32_t HFD_LINK_IN_PROGRESS = 0x1FFFFFFF;

typedef struct st_hfd_PhysicalSector {
  std::uint32_t v_Address;
  std::uint8_t v_SizeCode;  // 0 64 KB, 1 8 KB, 2 128 KB, 3 32 KB
} t_hfd_PhysicalSector;
extern const t_hfd_PhysicalSector a_AddressSector[HFD_NB_PHYSICAL];

typedef struct st_hfd_Sector {
  std::uint32_t v_AddressBeginSector;  // HFD_NONE = no physical sector
  std::uint32_t v_AddressFreeSector;
  std::uint32_t v_FreeSize;
} t_hfd_Sector;
extern t_hfd_Sector a_DefineSector[HFD_NB_LOGICAL];
extern std::uint32_t a_EraseSector[2];  // spare per size class (HFD_NONE = none)
extern std::uint32_t a_AddressValidSection[29];
// Last copy of each section's chain: the link word behind it is where the next
// append is linked (normally the valid copy itself).
extern std::uint32_t a_AddressTailSection[29];
extern const std::uint8_t a_SectorType[HFD_NB_LOGICAL];
extern const std::uint8_t a_SectorVersion[HFD_NB_LOGICAL];
extern const std::uint8_t (&a_SectionInSector)[HFD_NB_LOGICAL][12];
extern const std::array<std::uint8_t, 29>& a_SectionToSector;

std::uint32_t hfd3_11SizeOfSector(std::uint8_t vp_SizeCode);

// How the section being replaced in a compaction is written.
enum e_hfd_Source : std::uint8_t {
  HFD_SRC_COPY = 0,     // not replaced: copied from its valid copy
  HFD_SRC_RECORD = 1,   // a whole record; its first halfword {checksum, version} is computed
  HFD_SRC_SEALED = 2,   // a whole record whose header checksum is already right
  HFD_SRC_SPECIAL = 3,  // built by the special flash writer
  HFD_SRC_SPLICE = 4,   // one block spliced into the valid copy
};
typedef struct st_hfd_Update {
  std::uint8_t v_Section;  // 0xFF: none
  e_hfd_Source v_Kind;
  const std::uint8_t* p_Data;  // record, or the block bytes for a splice
  std::uint16_t v_BlockName;   // splice only
} t_hfd_Update;

// Start-up reader of the layout (forgets and rebuilds all run-time state).
void hfd3_0ReadLayout();

// ---- What the start-up reader reads --------------------------------------------
// The reader's parsing of sector headers, record headers and chain links reads
// through a view: the flash in place (s_hfd_FlashView), or an image in memory
// for tests that check the parsing alone on any content.
typedef struct st_hfd_View {
  std::uint16_t (*p_ReadHalf)(std::uint32_t vp_Address);
  std::uint32_t (*p_ReadWord)(std::uint32_t vp_Address);
  bool (*p_IsErased)(std::uint32_t vp_Address, std::uint32_t vp_Bytes);  // every byte 0xFF
} t_hfd_View;
extern const t_hfd_View s_hfd_FlashView;
// Kind of a physical sector as its header and content show it.
enum e_hfd_SectorKind : std::uint8_t {
  HFD_KIND_FREE = 0,      // erased
  HFD_KIND_TO_ERASE = 1,  // no valid header but not erased, or a build never finished: erased, then free
  HFD_KIND_VALID = 2,     // the sector of a logical sector
  HFD_KIND_COMPLETE = 3,  // a finished build not yet promoted
  HFD_KIND_SUSPECT = 4,   // damaged header
};
// Classifies physical sector p; *pp_Logical is its logical sector (valid and complete kinds).
e_hfd_SectorKind hfd3_20ClassifySector(const t_hfd_View& vp_View, std::uint8_t vp_Physical, std::uint8_t* pp_Logical);
// Does the sector at vp_Address hold logical sector n's base copies (its first two sections)?
bool hfd3_21LooksLike(const t_hfd_View& vp_View, std::uint32_t vp_Address, std::uint8_t vp_Logical);
// The bytes the copy at vp_Address says it spans: its own size field, when
// that is a multiple of 4, holds at least the header and the copy with its
// link word ends before vp_End; 0 for a damaged field. A copy written by
// another layout version keeps its own size, so its link word is found behind
// it whatever the block table says now.
std::uint32_t hfd3_24CopySpan(const t_hfd_View& vp_View, std::uint32_t vp_Address, std::uint32_t vp_End);
// The last copy of a section's chain from its base copy inside the sector
// [vp_Begin, vp_End): each copy's link word lies behind it by its own size;
// links go upwards, aligned, to copies with a signature that fit the sector;
// anything else (or a damaged size field) ends the chain.
std::uint32_t hfd3_22ChainTail(const t_hfd_View& vp_View, std::uint32_t vp_Base, std::uint16_t vp_Size,
                               std::uint32_t vp_Begin, std::uint32_t vp_End);
// The newest copy between vp_Base and vp_Tail (along the links, inside a
// sector ending at vp_End) whose header and checksum are good, HFD_NONE when none is.
std::uint32_t hfd3_23NewestGoodCopy(const t_hfd_View& vp_View, std::uint8_t vp_Section, std::uint32_t vp_Base,
                                    std::uint32_t vp_Tail, std::uint32_t vp_End);
// Appends a new copy of a section. vp_WholeRun: the record's header is already
// sealed and it is programmed in one run; else the first halfword {checksum,
// version} is computed and programmed first. Returns DFD_OK or DFD_FAILED.
std::uint8_t hfd3_1AppendSection(std::uint8_t vp_Section, std::uint8_t* pp_Record, bool vp_WholeRun);
// Special-writer append (sections written by hfd2_14SpecialEEPROMDefault).
std::uint8_t hfd3_2AppendSpecial(std::uint8_t vp_Section);
// Builds logical sector n into the spare with an optional update; on success the
// sectors are swapped in RAM and the old physical sector's address is returned
// (its erase is the caller's); HFD_NONE when a write failed (spare left dirty).
std::uint32_t hfd3_3BuildIntoSpare(std::uint8_t vp_Sector, const t_hfd_Update* pp_Update);
// Programs the state word of logical sector n's current sector to valid.
std::uint8_t hfd3_4PromoteSector(std::uint8_t vp_Sector);
// Synchronous compactions (start-up and recovery): build, swap, erase the old
// sector and wait, promote. Returns true on success.
bool hfd2_13CleanUpInitSector(std::uint8_t vp_Sector);
bool hfd2_9CleanUpInitSectorWithSectionUpdate(std::uint8_t vp_Sector, const t_hfd_Update* pp_Update);
// Free space of a logical sector in bytes.
std::uint32_t hfd3_FreeSize(std::uint8_t vp_Sector);
// Walks a section's chain from its base copy and returns the newest copy whose
// header and checksum are good (HFD_NONE when none is).
std::uint32_t hfd3_5NewestGoodCopy(std::uint8_t vp_Section);
// Checksum (8-bit sum of bytes 1..size-1) of a copy in flash.
std::uint8_t hfd3_6FlashChecksum(std::uint32_t vp_Address, std::uint16_t vp_Size);

// ---- Recovery of failed writes --------------------------------------------------
// Each compacts the recorded operation's logical sector with its update and
// returns the old physical sector's address (HFD_NONE when nothing is to erase).
std::uint32_t hfd4_2CleanUpSector(std::uint8_t vp_Sector);
std::uint32_t hfd4_3SaveRamError(std::uint8_t vp_Sector, std::uint8_t vp_Section, std::uint8_t* pp_WorkingCopy);
std::uint32_t hfd4_0SaveError(std::uint8_t vp_Sector, std::uint16_t vp_BlockName, const std::uint8_t* pp_Block);
std::uint32_t hfd4_5UpdateError(std::uint8_t vp_Sector, std::uint8_t vp_Section, const std::uint8_t* pp_Sealed);
// Broken flash: erase the block at the address, wait, raise the blocking error.
void hfd4_30ManageError(std::uint32_t vp_Address);

inline constexpr std::uint32_t HFD_ERR_MANAGE = 0x41041EA6;
inline constexpr std::uint32_t HFD_ERR_SIZE_CODE = 0x41010100;     // + physical sector
inline constexpr std::uint32_t HFD_ERR_TWO_COMPLETE = 0x41010100;  // + logical sector
inline constexpr std::uint32_t HFD_ERR_BEGIN_RANGE = 0x4101011F;
inline constexpr std::uint32_t HFD_ERR_SECTOR_ADOPTED = 0x41010120;  // + logical sector (non-blocking)
inline constexpr std::uint32_t HFD_ERR_SECTOR_DROPPED = 0x41010130;  // + physical sector (non-blocking)
