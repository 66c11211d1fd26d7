// The parameter-store process's flash writer, kept apart from the process
// (messages, timers, semaphores) so the write sequence is one plain routine.
#pragma once

#include "basictypes.h"

inline constexpr u16 MOBI_FMM_SAVE_BLOCKNAME_REQ = 0x2358;
inline constexpr u16 MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ = 0x2360;
inline constexpr u16 MOBI_FMM_CLEAN_SECTOR_REQ = 0x2368;
inline constexpr u16 MOBI_FMM_UPDATE_SECTION_REQ = 0x2378;

typedef struct st_FMM_Global {
  u32 v_AddressOfData;
  u32 v_CurrentFlashAddress;
  u32 v_CurrentDataAddress;
  std::uintptr_t v_NewData;  // the working copy (or block bytes) being written
  u16 v_BlockName;
  u16 v_BlockSize;
  u16 v_SizeOfData;
  u16 v_RemainingSize;
  u16 v_OperationTypeOrigine;
  u8 a_Data[240];
  u8 v_Trans_Name;
  u8 v_Trans_Instance;
  u8 v_Reply;
  u8 v_SectorNumber;
  u8 v_SectionToUpdateNumber;
  u8 v_SynchroSaveBlocknameRam;  // synchronous saves waiting for their data to reach flash
  u8 v_RemainingBlocks;
  u8 v_TimeSharingLevel;
  u8 v_Retry;
} t_FMM_Global;
extern t_FMM_Global s_FMM_Global;

// Results of the writer and of the erase polls.
inline constexpr u8 HFD_W_NORMAL = 0;      // nothing in progress
inline constexpr u8 HFD_W_OLD_POLL = 1;    // old sector erasing: poll with the old-sector timer
inline constexpr u8 HFD_W_SPARE_POLL = 2;  // spare erasing after a failed compaction
inline constexpr u8 HFD_W_RUNNING = 3;     // poll: erase still running

// Address being erased while FMM is busy.
extern u32 v_hfd_PendingErase;
// Sections with a synchronous save whose data is not in flash yet, and how many
// semaphore productions the process owes (one per waiting caller, all given
// when every such section is in flash, so no caller is released early).
extern u32 v_hfd_SyncSections;
extern u8 v_hfd_SemToProduce;
// Set by a compaction in the writer: more dirty sections may follow.
extern u8 v_hfd_RestartSaveTimer;

// Saves one block into the section's working copy and marks it dirty.
// vp_SizeErr is reported when the copy's size field had to be repaired.
void hfd1_40SaveIntoWorkingCopy(u16 vp_BlockName, const u8* pp_Data, u8 vp_Synchronized, u32 vp_SizeErr);
// Refreshes every working copy: from the RAM image, or from flash for the
// sections outside the image.
void hfd1_41RefreshWorkingCopies();
// Writes every dirty section (save-timer expiry).
u8 hfd1_5SaveBlockNameRam();
// Writes a section's RAM-image record now (update-section request).
u8 hfd1_8UpdateSectionWrite(u8 vp_Section);
// Compacts a logical sector now (clean-sector request).
u8 hfd1_6CleanUpSectorWrite(u8 vp_Sector);
// Erase polls.
u8 hfd1_22PollOldSector();
u8 hfd1_19PollSpare();
bool hfd1_42AnyDirty();

inline constexpr u32 HFD_ERR_WRITER_SIZE = 0x4101051E;
inline constexpr u32 HFD_ERR_SAVE_MSG_SIZE = 0x4101041E;
inline constexpr u32 HFD_ERR_SAVE_RAM_SIZE = 0x4101321E;
