// The phonebook's index on the table-line store: the sort key of a name, the second-word key, the
// last-digits codes of the numbers and the CRC-32 key of the first e-mail address kept in each
// entry's table line, the index SMPBIT of the entries in name order and every search of the
// phonebook store over it.
//
// Names are {count of characters, UCS-2 characters big-endian}, as the record holds them.
#pragma once

#include "basictypes.h"
#include "smbrec.h"
#include "smc.h"

// ---- Keys ------------------------------------------------------------------------------------
inline constexpr u8 SMPB_SORT_KEY_SIZE = 40;
inline constexpr u8 SMB_KEY_WEIGHTED = 0, SMB_KEY_RAW = 1, SMB_KEY_EMPTY = 255;
// The 40-octet sort key of a name's first 20 characters: octets 0-29 the low 12 bits of the 20
// alphabetical weights as one bit string, octets 30-39 their keypad nibbles (a weighted key); a
// name whose first character lies in a script range keeps its characters as they are behind the
// range's value (a raw key); an empty name is all 0xFF. Keys compare as unsigned octets.
u8 smb2_24ComputeChecksum(const u8* pp_Name, u8* pp_Key);
// The same from a count and characters given apart (vp_Count characters at pp_Chars).
u8 smb2_26ComputeKey(u16 vp_Count, const u8* pp_Chars, u8* pp_Key);
// The second-word key: the key of the full name's text after its first spaces (empty: 0xFF).
void smb2_27ComputeSecondWordKey(const u8* pp_FullName, u8* pp_Key);
// The full name: name, one space when both parts are there, first name; at most
// (vp_Size - 1) / 2 characters (the count first).
void smb2_33ConcatenationNameAndFisrtName(const u8* pp_Name, const u8* pp_FirstName, u8* pp_Out, u16 vp_Size);
// A number's last-digits code: 0xFF empty, 0xEF with '*' or '#', else the last digit in the high
// nibble and the one before it in the low ('?' 0xD; one digit: 0xF0 | the digit).
u8 smb2_32LastTwoDigitBCD(const char* pp_Number);
// CRC-32 (polynomial 0x04C11DB7, most significant bit first, start 0, no final inversion) of the
// text's octets followed by four zero octets.
u32 smb2_25ComputeChecksum32(const u8* pp_Text, u16 vp_Length);
void smb4_212InitCrc();
extern u32 v_smb_OptimizedCrcTable[256];
// GSM default-alphabet text ('\0'-ended, at most vp_Max octets) to a name of at most 20 characters.
void smb2_34GSMToUcs2(const u8* pp_Gsm, u16 vp_Max, u8* pp_Name);

// ---- The phonebook's part of a table line -----------------------------------------------------
typedef struct st_smb_SmartData {
  u8 a_Checksum[SMPB_SORT_KEY_SIZE];  // the full name's sort key
  u8 a_PhoneNumbersLastDigits[5];     // 0-2: the numbers' last-digits codes
  u8 v_Flags;                         // the bits below
} t_smb_SmartData;
static_assert(sizeof(t_smb_SmartData) == SMC_SMART_DATA_SIZE, "the phonebook's summary fills a_SmartData");
inline constexpr u8 SMB_FLAG_RAW = 0x80, SMB_FLAG_NAME_ZOOM = 0x40, SMB_FLAG_FIRST_NAME_ZOOM = 0x20,
                    SMB_FLAG_NOTE_ZOOM = 0x10, SMB_FLAG_DEFAULT_SHIFT = 1;
inline const t_smb_SmartData* smb_Smart(const t_smc_TableLine* pp_Line) {
  return reinterpret_cast<const t_smb_SmartData*>(pp_Line->a_SmartData);
}
// The melody and picture tables of the setting files: a file's setting id by its name and
// application (registered as a new use when asked), 0xFFFF unknown; a setting id's file, 0 when
// unknown. Installed by the setting files; none installed: every file is unknown.
inline constexpr u8 SMB_TABLE_MELODY = 0, SMB_TABLE_PICTURE = 1;
inline constexpr u16 SMB_NO_SETTING_ID = 0xFFFF;
typedef u16 (*t_smb_SettingIdFn)(u8 vp_Table, const char* pp_FileName, u16 vp_ApplicationId, u8 vp_Register);
typedef u8 (*t_smb_SettingFileFn)(u8 vp_Table, u16 vp_Id, char* pp_FileName, u16* pp_ApplicationId);
void smb2_40SetSettingTables(t_smb_SettingIdFn pp_Id, t_smb_SettingFileFn pp_File);
u16 smb2_41SettingId(u8 vp_Table, const char* pp_FileName, u16 vp_ApplicationId, u8 vp_Register);
u8 smb2_42SettingFile(u8 vp_Table, u16 vp_Id, char* pp_FileName, u16* pp_ApplicationId);
// A record's summary line (every field), looking the setting files up without registering.
void smb2_21ComputeSPCTLine(const t_smb_RecordSmartMapi* pp_Record, u16 vp_FileNumber, u16 vp_FileSize,
                            t_smc_TableLine* pp_Line);

// ---- The index ---------------------------------------------------------------------------------
inline constexpr u16 SMB_NOT_FOUND = 0xFFFF;
extern u16 a_smb_SMPBIT[SMC_NB_LINES];  // line numbers in name order, 0xFFFF beyond the count
extern u16 v_smb_NbIndex;               // the entries of the index (phonebook list 0)
extern u16 a_TempSMPBIT_SearchByInitials[SMC_NB_LINES];
extern u16 a_Temp_SearchIndex[SMC_NB_LINES];
extern u16 v_CountSearchIndex;
void smb2_3InitSMPBIT();  // empty index
// Stable insertion sort on the full names' keys; the copy is refreshed.
void smb2_0SortSMPBIT();
// Appends a line at the end of the index (the count raised with it); false when full.
bool smb2_1AddSMPBITIndex(u16 vp_Line);
// Removes the entry at a position (from 0); false for a position beyond the count.
bool smb2_2DelSMPBITIndex(u16 vp_Position);
// The index as the last sort or removal left it (after an initials search reordered it).
void smb2_4RestoreSMPBIT();
// The position of a line in the index, SMB_NOT_FOUND when none.
u16 smb2_5PositionOfLine(u16 vp_Line);

// ---- The phonebook store's access to its table lines ---------------------------------------------
// SMB_SMC_DONE, or SMB_SMC_FULL (no free line) / SMB_SMC_FAILED after a non-blocking report: a read
// by LUID fails for an unknown LUID and for an entry other than the own card (LUID 0) whose line is
// not in the index.
inline constexpr u8 SMB_SMC_DONE = 0xFF, SMB_SMC_FAILED = 2, SMB_SMC_FULL = 4;
u8 smb2_9AddRecordSMC(const t_smc_TableLine* pp_Line, u16* pp_LineNumber);
u8 smb2_22ReadRecordSMCByIndex(u16 vp_LineNumber, t_smc_TableLine** pp_Line);
u8 smb2_8ReadRecordSMCByLUID(u16 vp_LUID, t_smc_TableLine** pp_Line, u16* pp_LineNumber);
u8 smb2_23ModifySPCTLine(u16 vp_LineNumber, const t_smc_TableLine* pp_Line);
u8 smb2_10DelRecordSMC(u16 vp_LineNumber);

// ---- Searches (positions from 0; SMB_NOT_FOUND: nothing) ---------------------------------------
inline constexpr u8 SMB_BY_GROUP = 12, SMB_BY_MELODY = 13, SMB_BY_PICTURE = 14;
// Research types 2 to 7: 2 the name equal, 3 the name beginning with the text, 4 and 5 the first
// entry not below it, 6 and 7 the last entry below it (see the implementation for the ends of the
// list). pp_String: alphabet 2 {coding, count, characters}, else '\0'-ended GSM text of at most
// vp_StringSize octets; pp_Initials alike (empty: no initials). With initials, the entries whose
// name begins like the text and whose second word begins like the initials come first in the
// index, and the answer is position 0.
u16 smb4_200ManageAlphaResearch(u8 vp_ResearchType, u8 vp_Alphabet, const u8* pp_String, u16 vp_StringSize,
                                const u8* pp_Initials, u16 vp_InitialsSize, u16 vp_Start);
// Keypad digits (ASCII, at most 20) against the names' keypad nibbles, from vp_Start to the end
// and then from 0 to vp_Start.
u16 smb4_201ManageDigitResearch(const char* pp_Digits, u16 vp_Start);
// The first entry from vp_Start with a number whose last-digits code is the searched number's;
// pp_Found[i] 1 for each matching number, 0xFF otherwise.
u16 smb4_202ManagePhoneResearch(const char* pp_Number, u16 vp_Start, u8* pp_Found);
// The vp_RecordId-th entry (from 1, in name order) whose caller group (12), melody (13) or
// picture (14) is the setting; the matches counted in pp_Count. pp_Cause: 0 too few matches, 1
// unknown type or unknown setting file.
u16 smb4_205SearchBySettingValue(u8 vp_Type, u8 vp_Setting, u16 vp_ApplicationId, const char* pp_FileName,
                                 u16 vp_RecordId, u16* pp_Count, u8* pp_Cause);
// The first entry from position vp_Start (from 1) whose first e-mail address is the one given
// (a length octet, then the characters, at most vp_Size octets in all). pp_Cause: 0 no match, 1
// bad request.
u16 smb4_210SearchByEmail(u16 vp_Start, u8 vp_EmailId, const u8* pp_Address, u16 vp_Size, u8* pp_Cause);
