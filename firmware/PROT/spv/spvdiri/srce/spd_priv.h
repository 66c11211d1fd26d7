// Directory supervisor: what its source files share.
#pragma once

#include "rtkgener.h"
#include "spvdiri.h"

// List types (index into a_spd_ListConfig).
inline constexpr u8 SPD_ADN = 0, SPD_FDN = 1, SPD_MSISDN = 2, SPD_MBOXN = 3, SPD_SDN = 4, SPD_INFNB = 5, SPD_BDN = 6,
                    SPD_CCPE = 7, SPD_CCP = 8, SPD_EXTE = 9, SPD_EXT1 = 10, SPD_EXT4 = 13, SPD_CLIST = 14;
inline constexpr u8 SPD_NO_LIST = 0xFF;
inline constexpr u8 SPD_FLAG_TO_READ = 'S', SPD_FLAG_READING = 'R', SPD_FLAG_PRESENT = 'P', SPD_FLAG_UNAVAILABLE = 'Q';
inline constexpr u8 SPD_REC_RAM = 116, SPD_REC_INFNB = 35, SPD_REC_CCP = 9, SPD_REC_EXT = 13;
inline constexpr u8 SPD_KEY = 40;

// A record of lists 0-4 and 6 in the image (116 octets).
typedef struct st_spd_RecordRAM {
  u8 a_Name[20];
  u8 a_PhoneNum[12];  // BCD length, TON/NPI, 10 digit octets
  u8 v_CCPId;
  u8 v_EXTId;
  u8 a_Checksum[SPD_KEY];
  u8 v_NameInfo;  // bits 0-6: 1 plain, 2 needs the zoom, 127 empty; bit 7: key of the second kind
  u8 a_SecondChecksum[SPD_KEY];
  u8 v_SecondNameInfo;
} t_spd_RecordRAM;
static_assert(sizeof(t_spd_RecordRAM) == SPD_REC_RAM);

// ---- spd4fct: lists, keys, views, layout ----------------------------------------------------
u8 spd4_RecordSize(u8 vp_List);
u8 spd4_FileIndex(u8 vp_List);
u16 spd4_AppiBit(u8 vp_List);
u8 spd4_ListOfAppiBit(u16 vp_Bits);  // the one list of a single bit, SPD_NO_LIST otherwise
bool spd4_IsNumberList(u8 vp_List);  // 0-4 and 6
u8 spd4_72ExtListAssociated(u8 vp_List);
u8 spd4_75CcpListAssociated(u8 vp_List);
u8* spd4_Record(u8 vp_List, u8 vp_Record);  // record from 1; null beyond the visible size
t_spd_RecordRAM* spd4_Ram(u8 vp_List, u8 vp_Record);
bool spd4_SimRecordUsed(u8 vp_List, const u8* pp_Rec, u16 vp_Len);
bool spd4_RamUsed(u8 vp_List, u8 vp_Record);
void spd4_10CopySimRecordInRam(u8 vp_List, u8 vp_Record, const u8* pp_Rec, u16 vp_Len);
void spd4_61ComputeChecksum(const u8* pp_Name, u8 vp_Length, u8* pp_Key, u8* pp_Info);
void spd4_ComputeKeys(t_spd_RecordRAM* pp_Ram, u8 vp_NameLength);
bool spd4_NeedsZoom(const u8* pp_Name, u8 vp_Length);
void spd4_01RamSplitAlgo();
u8* spd4_ComparisonMethod(u8 vp_Record);  // the BDN record's octet, null beyond the visible size
void spd4_Recount(u8 vp_List);            // used, UCS-2, first, last and first free from the RAM records
void spd4_Relayout(const t_spd_ListConfig* pp_Previous);
// Views.
void spd4_AddSortRecord(u8 vp_List, u8 vp_RamIndex);  // both views, each at its sorted place
void spd4_RemoveList(u8 vp_List);                     // every entry of a list leaves both views
void spd4_RemoveRecord(u8 vp_List, u8 vp_RamIndex);
void spd4_UpdateSortRecord(u8 vp_List, u8 vp_RamIndex);
u16 spd4_63GetSortIndex(u8 vp_List, u8 vp_RamIndex);
u16 spd4_26GetAlphaIdentifier(u16 vp_Bits, u8 vp_List, u8 vp_Record);
u16 spd4_114GetPhoneNumIdentifier(u16 vp_Bits, u8 vp_List, u8 vp_Record);
int spd4_104PhoneNumRecordsCmp(u8 vp_ListA, u8 vp_IdxA, u8 vp_ListB, u8 vp_IdxB);
u16 spd4_110PhoneNumComputeDigits(u8 vp_List, u8 vp_RamIndex);
void spd4_ResetNumberSearch();
// The full number (extension digits appended) as BCD {length, TON/NPI, digits}, at most 22 octets.
u8 spd4_FullBcd(u8 vp_List, u8 vp_Record, u8* pp_Out);
u8 spd4_NumberText(u8 vp_List, u8 vp_Record, char* pp_Text, u8 vp_Max);  // digits only, '+' dropped
// Research: the physical record (0 none) and its list. `pp_Initials` (types 4-9; null or empty:
// none) asks for a search by initials, which leaves the name view with the found entries first
// until the next search or change (spd4_RestoreNameView puts it back).
u8 spd4_02ManageResearch(u16 vp_Bits, u16 vp_RecordId, u8 vp_Type, const char* pp_String, u8* pp_List, u16* pp_Selected,
                         const char* pp_Initials = nullptr);
void spd4_RestoreNameView();

// ---- spd2cls: the call lists ------------------------------------------------------------------
inline bool spd4_IsSubList(u8 vp_List) { return vp_List >= SPD_FIRST_SUBLIST && vp_List < SPD_FIRST_SUBLIST + 6; }
bool spd2_IsCallBits(u16 vp_Bits);  // only call sub-list bits, at least one
u16 spd2_SubListBit(u8 vp_SubList);
u8 spd2_Count(u8 vp_SubList);
// The table index of the selected entry of the named sub-lists, 0xFF none.
u8 spd2_Research(u16 vp_Bits, u16 vp_RecordId, u8 vp_Type);
// The entry's block is asked of the store; the answer completes the read.
t_RtkState spd2_ReadEntry(u8 vp_To, u8 vp_Index, const t_spd_AppiReadCnf& pp_Cnf);
u8 spd2_SaveEntry(u8 vp_SubList, const t_spd_RecordAppi* pp_Record);  // 0 done, else the cause
u8 spd2_DeleteEntry(u8 vp_SubList, u16 vp_RecordId, u8* pp_Rank);     // 0 done, else the cause
void spd2_DeleteList(u8 vp_List);                                     // a sub-list, or 14 for all
void spd2_UnlinkRecord(u8 vp_List, u8 vp_RamIndex);
void spd2_TellChanges(u8 vp_Always);  // after a save or delete: the sub-lists it changed, and this one
// The order table asked of the store: 0 at the first division, 1 for an activation, 2 in the
// start-init run (which then reads every entry); the state to go to.
t_RtkState spd2_AskOrderTable(u8 vp_Why);
t_RtkState spd2_Activation(u8 vp_To);
void spd2_Reset();      // the parameter-store reads asked and the call-list read forgotten (process start)
void spd2_AbortInit();  // the answers still due for an interrupted start-init run are dropped
bool spd2_Busy();       // a read or an activation waits for the store
t_RtkState spd2_BlockReadCnf(t_RtkObject* pp_Obj);
t_RtkState spd0_EndListInit();  // the end of the call lists' start-init run
void spd2_FillListStatus(u8 vp_SubList, t_spd_AppiListStatus* pp_Status);
bool spd4_RequestPending();
void spd1_NameToAppi(u8 vp_List, u8 vp_Record, t_spd_RecordAppi* pp_Out);

// ---- spd0tab: process, messages -------------------------------------------------------------
void spd0_Report(u32 vp_Code);
void spd5_SendAppi(u8 vp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
void spd5_13SendMsgAppiServices(u8 vp_To, t_OperationType vp_Op);
void spd5_08SendListStatus(u8 vp_To, t_OperationType vp_Op, u8 vp_List);
u8 spd4_AccessResult(u16 vp_IndexAndFlags);  // 2 (low nibble) allowed
bool spd4_Allowed(u8 vp_Access);
extern u16 v_spd_PhoneNumNbSubRecord;
extern u8 v_spd_PhoneNumLevel;
bool spd4_InitRunning();
t_RtkState spd4_RestingState();
t_RtkState spd4_ReadListAgain(u8 vp_List);

// ---- States and handlers ----------------------------------------------------------------------
extern const t_OperationDescriptor a_spd_Common[];
extern const t_OperationDescriptor a_spd_Ready[];
extern const t_OperationDescriptor a_spd_InitList[];
extern const t_OperationDescriptor a_spd_Update[];
extern const t_OperationDescriptor a_spd_Mode[];
extern const t_OperationDescriptor a_spd_EepromTableOrderInit[];
extern const t_OperationDescriptor a_spd_Read[];
t_RtkState spd1_8ReadReq(t_RtkObject* pp_Obj);
t_RtkState spd1_9ReadNextReq(t_RtkObject* pp_Obj);
t_RtkState spd1_10ReadPreviousReq(t_RtkObject* pp_Obj);
t_RtkState spd1_11SaveReq(t_RtkObject* pp_Obj);
t_RtkState spd1_6DeleteReq(t_RtkObject* pp_Obj);
t_RtkState spd1_14CheckRestrictionReq(t_RtkObject* pp_Obj);
t_RtkState spd1_13RestrictionReq(t_RtkObject* pp_Obj);
t_RtkState spd1_12ChangeModeReq(t_RtkObject* pp_Obj);
t_RtkState spd3_8SimRecordUpdateCnf(t_RtkObject* pp_Obj);
t_RtkState spd3_9RecordUpdSimErrorInd(t_RtkObject* pp_Obj);
t_RtkState spd3_ModeCnf(t_RtkObject* pp_Obj);
t_RtkState spd3_ModeErr(t_RtkObject* pp_Obj);
t_RtkState spd1_5RestrModeChgInd(t_RtkObject* pp_Obj);
t_RtkState spd1_30CompMethodReadReq(t_RtkObject* pp_Obj);
t_RtkState spd1_31CompMethodUpdReq(t_RtkObject* pp_Obj);
t_RtkState spd3_CompReadCnf(t_RtkObject* pp_Obj);
t_RtkState spd3_CompReadErr(t_RtkObject* pp_Obj);
t_RtkState spd1_32ActivationReq(t_RtkObject* pp_Obj);
extern const t_OperationDescriptor a_spd_Compar[];
