// The phonebook's record as the store's requests carry it, shared by the store, its record file
// and its index.
#pragma once

#include "basictypes.h"
#include "upv3bcd.h"

// A number of a record: the number (type of number and digits, '\0'-ended), its main and second
// kind (4-bit fields, 0xF when the number is empty; the PC link writes main kinds 4, 6 and 7).
typedef struct st_smb_SmartPhoneNumber {
  t_upv_PhoneNumber s_PhoneNum;
  u8 v_TypeMain : 4;
  u8 v_TypeSecond : 4;
} t_smb_SmartPhoneNumber;
inline constexpr u8 SMPB_NUMBERS = 3;
// Texts in UCS-2 with a length octet: octet 0 the count of characters, then the characters as
// octet pairs, most significant first (20 characters of a name, 50 of a note).
inline constexpr u8 SMPB_NAME_CHARS = 20, SMPB_NOTE_CHARS = 50;
// The e-mail addresses and the melody and picture file names: ASCII, '\0'-ended.
inline constexpr u8 SMPB_EMAIL_SIZE = 51, SMPB_FILE_NAME_SIZE = 45;
inline constexpr u8 SMPB_NO_SETTING = 0xFF;
inline constexpr u16 SMPB_NO_APPLICATION = 0xFFFF;
// The record of the handset's phonebook.
typedef struct st_smb_RecordSmartMapi {
  t_smb_SmartPhoneNumber a_Number[SMPB_NUMBERS];
  u16 v_LUID;  // the store's unique identifier of the record (given by the store on a save)
  u8 a_Name[42];
  u8 a_FirstName[42];
  u8 a_Note[102];
  char a_EmailAdress[SMPB_EMAIL_SIZE];
  char a_EmailAdress2[SMPB_EMAIL_SIZE];
  u8 v_Defaultnumber;  // 1-3: the number dialled first
  u8 v_NameNeedZoom;   // the display's marks: the text needs the large font (0 no)
  u8 v_FirstNameNeedZoom;
  u8 v_NoteNeedZoom;
  u8 v_CallerGroupSetting;  // settings 0xFF: none
  u8 v_MelodySetting;
  u16 v_MelodyApplicationId;  // 0xFFFF: none
  u16 v_GraphicApplicationId;
  u8 v_GraphicSetting;
  char a_MelodySetting[SMPB_FILE_NAME_SIZE];
  char a_GraphicSetting[SMPB_FILE_NAME_SIZE];
} t_smb_RecordSmartMapi;
static_assert(sizeof(t_smb_RecordSmartMapi::a_Name) >= 1 + 2 * SMPB_NAME_CHARS, "a name holds 20 characters");
static_assert(sizeof(t_smb_RecordSmartMapi::a_Note) >= 1 + 2 * SMPB_NOTE_CHARS, "a note holds 50 characters");
