// The phonebook record file: one binary file "<LUID>.vcf" per entry (not a vCard), its name, its
// directory, its content octet by octet (big-endian, fields packed, a variable field as a length
// octet and that many octets) and the classification of the files found at start-up.
//
//   "SMPB" | LUID (2) | default number (1) | name | first name | number 1 | number 2 | number 3 |
//   e-mail 1 | e-mail 2 | note | caller group (1) | melody (2) | picture (2)
//
// Names and the note: length 2 x characters, UCS-2 big-endian (20 and 50 characters at most).
// Numbers: 0x00 when empty, else length L, TON/NPI, BCD digits (first in the low nibble, 0xF
// filler), type octet (main kind high nibble, second kind low); L counts all three, at most 22.
// E-mail addresses: length, ASCII characters (at most 50). Settings: built-in n as n 0xFF, a
// media file as 0xF0 | (id >> 8), id & 0xFF, none 0xFF 0xFF. 20 to 366 octets in all.
#pragma once

#include "basictypes.h"
#include "smbrec.h"
#include "smc.h"

inline constexpr u16 SMB_FILE_MIN_SIZE = 20, SMB_FILE_MAX_SIZE = 366, SMB_ENCODE_BUFFER_SIZE = 555;
inline constexpr u8 SMB_NUMBER_FIELD_MAX = 22;
inline constexpr u8 SMB_WRITTEN = 0xFF, SMB_NO_DATA = 1, SMB_REFUSED = 0;
// Setting flags of the encoder: register the melody (bit 0) or picture (bit 1) file as a new use.
inline constexpr u8 SMB_REGISTER_MELODY = 1, SMB_REGISTER_PICTURE = 2;

// Record to file in pp_Buffer (at least SMB_ENCODE_BUFFER_SIZE octets): SMB_WRITTEN with the
// file's length, or SMB_NO_DATA (nothing written) for a record without names (both counts 0xFF)
// or without note (count 0xFF), number and address. Names over 20 and notes over 50 characters
// are cut, and counts of 0xFF become 0, in the record too.
u8 smb2_14EncodingMapiToFmm(t_smb_RecordSmartMapi* pp_Record, u16* pp_Size, u8* pp_Buffer, u8 vp_Flags);
// File to record: SMB_WRITTEN, or SMB_REFUSED for a file that is not a whole record (wrong magic
// or size, a length octet larger than its field or than the octets left, octets left over): the
// refusal is counted in v_smb_RefusedFiles and reported as a non-blocking error; nothing is read
// outside the file and nothing written outside the record.
u8 smb2_13EncodingFmmToMapi(const u8* pp_File, u16 vp_Size, t_smb_RecordSmartMapi* pp_Record);
extern u16 v_smb_RefusedFiles;
// One variable field at pp_Field (vp_Left octets from there): copies its octets to pp_Out (room
// for vp_Room) and gives its length; 0xFFFF when it does not fit either.
u16 smb2_31GetNextFmmField(const u8* pp_Field, u16 vp_Left, u8* pp_Out, u16 vp_Room);
// A file's summary line from its contents (start-up); 0 refused, else SMB_WRITTEN, pp_Zoom 1
// when the name, first name or note needs the large font.
u8 smb2_19EncodingFmmToSPCT(const u8* pp_File, u16 vp_Size, t_smc_TableLine* pp_Line, u8* pp_Zoom);

// ---- Names and directories ---------------------------------------------------------------------
// "<LUID>.vcf" as the file services take it: a u16 count, then at most 10 UCS-2 characters.
extern u16 a_smb_FileName[11];
extern u16 v_smb_CurrentFileNumber;
void smb4_301GenerateFileName(u16 vp_LUID);
// The same as ASCII ("1234.vcf"), '\0'-ended, at most 12 octets.
void smb4_304FileNameText(u16 vp_LUID, char* pp_Out);
// The directory of a LUID: ((LUID / 2) / 100) mod 10, its application number of the file
// services (0x0901, 0x1101 ... 0x1901) and its path ("/app/phonebookRecords/sb", "sb1" ... "sb9").
u8 smb4_302DirectoryIndex(u16 vp_LUID);
u16 smb4_303ApplicationNumber(u16 vp_LUID);
const char* smb4_305DirectoryPath(u8 vp_Directory);
inline constexpr u16 SMB_APPLICATION_NUMBERS[10] = {0x0901, 0x1101, 0x1201, 0x1301, 0x1401,
                                                    0x1501, 0x1601, 0x1701, 0x1801, 0x1901};

// ---- Start-up classification ---------------------------------------------------------------------
// A file found at start-up, by its name first ("SMPBMT" and "SMPBGT" the setting files, "<n>.vcf"
// a record file) and then by its content: a record file is a record only when it decodes whole
// and carries its name's LUID; a record whose LUID octets read "MT" or "GT" stays a record.
inline constexpr u8 SMB_FILE_NOTHING = 0, SMB_FILE_RECORD = 1, SMB_FILE_MELODY_SETTINGS = 2,
                    SMB_FILE_PICTURE_SETTINGS = 3, SMB_FILE_CORRUPT = 4;
u8 smb4_250TestData(const char* pp_FileName, const u8* pp_File, u16 vp_Size);
