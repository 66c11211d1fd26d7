// The merged list of the card's book (ADN or FDN) and the handset's store: both stores keep their
// entries sorted by name and the list never copies them. Each visible line keeps one cursor into
// each store's sorted list; the line shows whichever candidate orders first in the direction of
// travel. The window has three lines (0-2) and a fourth slot (3) that holds a found entry or the
// line kept while an entry is viewed. Also: the name keys and comparisons the whole application
// uses, the search by initials, and the AT index map that keeps an AT index on its record.
#pragma once

#include "basictypes.h"
#include "smbidx.h"

// ---- The window ---------------------------------------------------------------------------------
inline constexpr u8 DIR_LINES = 3, DIR_SLOTS = 4, DIR_FOUND_SLOT = 3;
inline constexpr u8 DIR_SRC_SIM = 0, DIR_SRC_PHONE = 1;
inline constexpr u8 DIR_BUILT_DOWN = 0x10, DIR_BUILT_UP = 0x20;
// Cursor modes: 0 the next candidate of the store, not shown yet; 1 the entry the line shows;
// 2 the store ran past its end in this pass.
inline constexpr u8 DIR_CUR_CANDIDATE = 0, DIR_CUR_SHOWN = 1, DIR_CUR_EXHAUSTED = 2;
struct t_PhoneBookIndex {
  u16 Index;  // 1-based position in the store's sorted list, 0 when the store is empty
  u8 mode;
  u8 Direction;
};
inline constexpr unsigned DIR_TOTAL_NAME_UNITS = 77, DIR_SIM_NAME_SIZE = 154, DIR_FLASH_NAME_SIZE = 127,
                          DIR_LINE_NUMBER_SIZE = 43;
extern u8 ga_SimPhoneId[DIR_SLOTS];
extern t_PhoneBookIndex ga_SimIndex[DIR_SLOTS], ga_PhoneIndex[DIR_SLOTS];
extern u16 ga_DirNameTotal[DIR_SLOTS][DIR_TOTAL_NAME_UNITS];  // the shown name, UCS-2, 0-ended
extern char ga_DirPhoneNbTotal[DIR_SLOTS][DIR_LINE_NUMBER_SIZE];
// The candidates under the cursors (UTF-8), filled by the stores' read answers.
extern char ga_DirSIMName[DIR_SLOTS][DIR_SIM_NAME_SIZE], ga_DirSIMNb[DIR_SLOTS][DIR_LINE_NUMBER_SIZE];
extern char ga_DirFLASHName[DIR_SLOTS][DIR_FLASH_NAME_SIZE], ga_DirFLASHNb[DIR_SLOTS][DIR_LINE_NUMBER_SIZE];
extern u8 ga_DirAdnNumTotalLine[DIR_SLOTS];
extern u16 gv_NbTotalDspIndex, gv_SaveNbTotalDspIndex;
extern u8 CurrentDirection, SimIncId, SMPBIncId, SimDecId, SMPBDecId, gv_Choice_Search_Result, ga_ScrollOrViewId;
extern u8 gv_InputEditId, gv_recordItemInit;
// The counts are the card book's gv_NbFullRecords and the store's gv_SMPBTotalRecord (dir.h); the
// match counts of an active search at the head of each sorted list (0: no search): the card's here,
// the handset store's its index's own (v_CountSearchIndex, smbidx.h).
extern u16 v_CountSIMSearchIndex;
extern u16 SMPBIndex;

// Task cases of the merged list.
inline constexpr u16 TASK_DIR_SMPB_DSP_NAME = 23, TASK_DIR_NEXT_LINE = 75, TASK_DIR_SMPB_SCROLL_UP_NEW = 76,
                     TASK_DIR_SMPB_SCROLL_DOWN_NEW = 77, TASK_DIR_SIM_SMPB_SELECTION = 79,
                     TASK_DIR_SIM_SMPB_SELECTION_BY_EDIT = 80, TASK_DIR_SIM_SMPB_SELECTION_BY_READ = 188;

// Draws the window's rows (the highlight restored from gv_SaveNbTotalDspIndex first) and the
// scroll bar.
void CaseTASK_DIR_SMPB_DSP_NAME();
// The window's line count: min(card count + handset count, 3).
u8 dir3_Lines();
// Restarts the window at the top of the merged order: line 0 highlighted, built moving down, the
// cursors on each store's first entry (0 for an empty store). The candidates of line 0 are read next.
void dir3_StartTop();
// The source choice of the highlighted line once its candidates are read.
void CaseTASK_DIR_SIM_SMPB_SELECTION();
// Scrolling one entry; the highlighted line's candidates are read next, then the source chosen.
void CaseTASK_DIR_SMPB_SCROLL_DOWN_NEW();
void CaseTASK_DIR_SMPB_SCROLL_UP_NEW();
// The next line in the current direction while the window is filled line by line.
void TotalNextDownScroll();
void TotalNextUpScroll();
// Find name: the choice between the card's and the handset's answers to a search for pp_Typed (both
// stores answer their first entry not below it, or their first entry when none is), held in slot 3
// with their cursors; the window restarts with the chosen entry on line 0.
u8 dir3_FoundChoice(const char* pp_Typed);
void CaseTASK_DIR_SIM_SMPB_SELECTION_BY_READ(const char* pp_Typed);

// ---- Names ----------------------------------------------------------------------------------------
inline constexpr u8 DIR_KEY_SIZE = 40;
// The sort key of a UTF-8 name (the handset store's key of its UCS-2 form, at most 60 octets
// decoded); an empty name has the key of all 0xFF octets, after every other name.
void GetPhbCheckSum(const char* pp_Name, u8* pp_Key, u16 vp_Length);
int PhoneBookCheckSumCmp(const u8* pp_A, const u8* pp_B, u16 vp_Length);
int PhoneBookStrcmpUCS(const u16* pp_A, const u16* pp_B);
bool CheckNoName(const u8* pp_Text, u16 vp_Size);
bool CheckNoNameUcs2(const u16* pp_Text, u16 vp_Units);

// ---- Search by initials ----------------------------------------------------------------------------
// The typed string cut to its first character (left in pp_Searched, 0-ended UTF-8) and its second
// character, upper-cased, as {0x80, 1, high, low} in pp_Initials (40 octets); characters of one, two
// or three UTF-8 octets are taken whole, the rest dropped. Applied when search by initials is on.
void SearchByInitial_Insert_Initials(char* pp_Searched, u8* pp_Initials);

// ---- The AT index map ------------------------------------------------------------------------------
// Entries 1-300: {AT index, active, sorted position, physical identifier}; an AT index stays on its
// record while the store's sorted order changes.
struct t_SMPBIndex {
  u16 Index, Active, LogicalId, PhysicalId;
};
inline constexpr u16 DIR_AT_ENTRIES = 300, DIR_AT_NONE = 0xFFFF;
extern t_SMPBIndex SMPBFixedIndex[DIR_AT_ENTRIES + 1];
extern u16 gv_SMPBFixedTotalIndex;  // the handset entries, set by the AT phonebook commands
// The physical identifier of the store's k-th entry in name order, and back (0xFFFF: none).
u16 GetPhysicalIdOfSMPB(u16 vp_Position);
u16 GetLogicalIdOfSMPB(u16 vp_PhysicalId);
// Builds the map from the sorted order (vp_Force 1: only the first time).
void dir_InitialIzeSMPBIndex(u8 vp_Force);
// Re-attaches every AT index to its record after a change of the store.
void CheckAllList();
// An AT index (1-300) to its record's sorted position, and a sorted position to its AT index.
u16 dir_GetLogicalIdOfSMPBATP(u16 vp_AtIndex);
u16 dir_GetPhysicalIdOfSMPBATP(u16 vp_Position);
