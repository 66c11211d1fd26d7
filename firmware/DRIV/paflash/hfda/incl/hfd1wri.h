// The parameter-store process's flash writer, kept apart from the process
// (messages, timers, semaphores) so the write sequence is one plain routine.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t MOBI_FMM_SAVE_BLOCKNAME_REQ = 0x2358;
inline constexpr std::uint16_t MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ = 0x2360;
inline constexpr std::uint16_t MOBI_FMM_CLEAN_SECTOR_REQ = 0x2368;
inline constexpr std::uint16_t MOBI_FMM_UPDATE_SECTION_REQ = 0x2378;

typedef struct st_FMM_Global {
  std::uint32_t v_AddressOfData;
  std::uint32_t v_CurrentFlashAddress;
  std::uint32_t v_CurrentDataAddress;
  std::uintptr_t v_NewData;  // the working copy (or block bytes) being written
  std::uint16_t v_BlockName;
  std::uint16_t v_BlockSize;
  std::uint16_t v_SizeOfData;
  std::uint16_t v_RemainingSize;
  std::uint16_t v_OperationTypeOrigine;
  std::uint8_t a_Data[240];
  std::uint8_t v_Trans_Name;
  std::uint8_t v_Trans_Instance;
  std::uint8_t v_Reply;
  std::uint8_t v_SectorNumber;
  std::uint8_t v_SectionToUpdateNumber;
  std::uint8_t v_SynchroSaveBlocknameRam;  // synchronous saves waiting for their data to reach flash
  std::uint8_t v_RemainingBlocks;
  std::uint8_t v_TimeSharingLevel;
  std::uint8_t v_Retry;
} t_FMM_Global;
extern t_FMM_Global s_FMM_Global;

// Results of the writer and of the erase polls.
inline constexpr std::uint8_t HFD_W_NORMAL = 0;      // nothing in progress
inline constexpr std::uint8_t HFD_W_OLD_POLL = 1;    // old sector erasing: poll with the old-sector timer
inline constexpr std::uint8_t HFD_W_SPARE_POLL = 2;  // spare erasing after a failed compaction
inline constexpr std::uint8_t HFD_W_RUNNING = 3;     // poll: erase still running

// Address being erased while FMM is busy.
extern std::uint32_t v_hfd_PendingErase;
// Sections with a synchronous save whose data is not in flash yet, and how many
// semaphore productions the process owes (one per waiting caller, all given
// when every such section is in flash, so no caller is released early).
extern std::uint32_t v_hfd_SyncSections;
extern std::uint8_t v_hfd_SemToProduce;
// Set by a compaction in the writer: more dirty sections may follow.
extern std::uint8_t v_hfd_RestartSaveTimer;

// Saves one block into the section's working copy and marks it dirty.
// vp_SizeErr is reported when the copy's size field had to be repaired.
void hfd1_40SaveIntoWorkingCopy(std::uint16_t vp_BlockName, const std::uint8_t* pp_Data, std::uint8_t vp_Synchronized,
                                std::uint32_t vp_SizeErr);
// Refreshes every working copy: from the RAM image, or from flash for the
// sections outside the image.
void hfd1_41RefreshWorkingCopies();
// Writes every dirty section (save-timer expiry).
std::uint8_t hfd1_5SaveBlockNameRam();
// Writes a section's RAM-image record now (update-section request).
std::uint8_t hfd1_8UpdateSectionWrite(std::uint8_t vp_Section);
// Compacts a logical sector now (clean-sector request).
std::uint8_t hfd1_6CleanUpSectorWrite(std::uint8_t vp_Sector);
// Erase polls.
std::uint8_t hfd1_22PollOldSector();
std::uint8_t hfd1_19PollSpare();
bool hfd1_42AnyDirty();

inline constexpr std::uint32_t HFD_ERR_WRITER_SIZE = 0x4101051E;
inline constexpr std::uint32_t HFD_ERR_SAVE_MSG_SIZE = 0x4101041E;
inline constexpr std::uint32_t HFD_ERR_SAVE_RAM_SIZE = 0x4101321E;
