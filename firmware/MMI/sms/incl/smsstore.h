// The handset's own message store: the flash file "/app/sms.dat" of 100 slots of 198 octets
// (t_sms_Decode below), its RAM image (ga_sms_MeStatus, the SMS supervisor's, spvmsgi.h: one
// status octet a slot, 0 free) and the message-level operations on it. Every change reads the
// whole file, changes its slots and writes the whole file back (the file layer writes a
// temporary file and renames it over the old one, so a failed or cut write leaves the old
// file); the image follows the file only when the write succeeded, and the caller is told.
// Until the file has been loaded (sms1_3MeInit) the store answers "not ready" and writes
// nothing: a slot it has not read may hold a message.
#pragma once

#include "basictypes.h"
#include "spmcodec.h"
#include "spmstore.h"
#include "spvmsgi.h"

inline constexpr u16 SMS_ME_SLOT_SIZE = 198, SMS_ME_FILE_SIZE = 19800;
inline constexpr u16 SMS_ME_NO_SLOT = 0xFFFF;  // ends a slot list; "none" of a search
inline constexpr u8 SMS_ME_LIST_MAX = 12;      // slots of one operation (the parts of a message)

// The slot's fields (offsets in t_sms_Decode; multi-octet values big-endian).
inline constexpr u16 SMS_ME_STATUS_AT = 1, SMS_ME_SCA_AT = 2, SMS_ME_MTI_AT = 14, SMS_ME_MR_AT = 15,
                     SMS_ME_ADDRESS_AT = 16, SMS_ME_PID_AT = 28, SMS_ME_DCS_AT = 29, SMS_ME_TIME_AT = 30,
                     SMS_ME_UDL_AT = 37, SMS_ME_UD_AT = 38, SMS_ME_DT_AT = 178, SMS_ME_ST_AT = 185, SMS_ME_PI_AT = 186,
                     SMS_ME_MARKER_AT = 190;
inline constexpr u8 SMS_ME_FIELD_SIZE = 12, SMS_ME_TIME_SIZE = 7, SMS_ME_UD_SIZE = 140;
inline constexpr char SMS_ME_MARKER[] = "DEADBEEF";  // 8 octets, no terminator in the slot

// A message as the EMS engine and the store exchange it: the centre's 12-octet field and the
// 164-octet TPDU (first octet, reference, 12-octet address, PID, DCS, 7 octets of time, UDL,
// 140 octets of user data): octets 2 to 177 of a slot.
typedef struct st_sms_Packet {
  u8 a_Sca[SMS_ME_FIELD_SIZE];
  u8 a_Tpdu[164];
} SMS_PACKET;
static_assert(sizeof(SMS_PACKET) == 176, "a packet is a slot's octets 2 to 177");
// The fields of a packet's TPDU (the slot's offsets less the first octet's).
inline constexpr u16 SMS_PACKET_TPDU_PID_AT = SMS_ME_PID_AT - SMS_ME_MTI_AT,
                     SMS_PACKET_TPDU_DCS_AT = SMS_ME_DCS_AT - SMS_ME_MTI_AT,
                     SMS_PACKET_TPDU_UDL_AT = SMS_ME_UDL_AT - SMS_ME_MTI_AT,
                     SMS_PACKET_TPDU_UD_AT = SMS_ME_UD_AT - SMS_ME_MTI_AT;

// What a store operation gives: done, no free slot, the file not written (or not readable), the
// file not loaded yet, a message or slot that cannot be kept (bad status, fields too long).
enum t_sms_MeResult : u8 { SMS_ME_OK = 0, SMS_ME_FULL, SMS_ME_FAILED, SMS_ME_NOT_READY, SMS_ME_REFUSED };

// sms2_55GetSmsDataFileSize: 19,800.
u16 sms2_55GetSmsDataFileSize();
// Whether a slot's 198 octets hold a message: status octet 1, 3, 5, 7, 25 or 27 (octet 0 is not
// looked at) and "DEADBEEF" at octet 190.
bool sms_me_SlotValid(const u8* pp_Slot);

// The load: the file into the image (a file that cannot be opened is written anew, every octet
// 0xFF); a slot that is no message is free. When the file can be neither read nor written the
// store stays not loaded (sms3_72InitDone false) and empty.
void sms1_3MeInit();
// The messaging module's start: the image empty and not loaded.
void sms_me_Reset();
// The image computed from a file's content as the load reads it (vp_Len octets; the rest free),
// without the file layer; the store's loaded state is left as it is.
void sms_me_LoadImage(const u8* pp_File, u32 vp_Len);
// A slot's 198 octets in the card-record form (SPM_PDU_SIZE octets); false when they make no
// message.
bool sms_me_SlotToRecord(const u8* pp_Slot, u8* pp_Record);

// sms2_52WriteMeFlash: slot images pp_Records (198 octets each, in list order) over the slots of
// the list (ended by SMS_ME_NO_SLOT, at most SMS_ME_LIST_MAX) in one read-modify-write; a record
// that is no valid slot frees it. The image changes only when the whole file was written.
t_sms_MeResult sms2_52WriteMeFlash(const u16* pp_Slots, const u8* pp_Records);
// sms2_38DeleteMeFlashNew: the listed slots freed (every octet 0xFF) in one read-modify-write.
t_sms_MeResult sms2_38DeleteMeFlashNew(const u16* pp_Slots);
// A slot's 198 octets as the file holds them; false for a free slot or a file not read.
bool sms_me_ReadRawSlot(u16 vp_Slot, u8* pp_Slot);

// A message in the card-record form (status, the centre's field, the TPDU: SPM_PDU_SIZE octets)
// into slot vp_Slot, or out of it. Writing refuses a status other than 1, 3, 5 or 7 or one that
// does not suit the TPDU's type, and TPDU fields running past what is given or past the slot's
// fields; reading gives false for a free slot or one whose fields cannot make a message.
t_sms_MeResult sms_me_WriteSlot(u16 vp_Slot, const u8* pp_Record, u16 vp_Len);
bool sms_me_ReadSlot(u16 vp_Slot, u8* pp_Record);
// One slot freed; SMS_ME_REFUSED when it held no message.
t_sms_MeResult sms_me_ClearSlot(u16 vp_Slot);

// sms3_50ReceiveNewMsg, the store's part: a message the SMS supervisor handed to the handset's
// store (a new DELIVER, status 3, not of class 0, or a status report, 27). A replace-type
// DELIVER (TP-PID 0x41 to 0x47, 3GPP TS 23.040 9.2.3.9) overwrites the stored received message
// that is not concatenated, has the same PID and the same originator and centre (each compared
// whole; an empty originator replaces nothing); otherwise the message goes into the first free
// slot. pp_Slot gets the slot, pp_Replaced whether it overwrote one.
t_sms_MeResult sms3_50ReceiveNewMsg(const t_spm_AppiReceiveMsgInd& rp_Ind, u16* pp_Slot, bool* pp_Replaced);

// sms3_40SaveMeMsg: the vp_Count packets (1 to 12, the parts of one message) saved with status
// 1, 5 or 7, each into the next free slot after the previous part's; with too few free slots no
// part is saved. The centre's field of each slot is the editor's (count 0, type 0x81). pp_Slots
// (13 entries) gets the slots used, ended by SMS_ME_NO_SLOT.
t_sms_MeResult sms3_40SaveMeMsg(u8 vp_Status, const SMS_PACKET* pp_Packets, u8 vp_Count, u16* pp_Slots);

// sms3_32ChangeStatusMe: a message still to be read (3, a status report 27) marked read (1, 25)
// and written; false when nothing was to be marked or the file was not written.
bool sms3_32ChangeStatusMe(u16 vp_Slot);

// sms3_14ConvRecordToSMSPACKET for a phone slot: the packet (octets 2 to 177 of the slot) and the
// message's type: SMS_TYPE_STATUS_REPORT for a report (no packet), SMS_TYPE_SOS_MSG for a message
// whose header opens with the SOS ports element or whose text carries an SOS token,
// SMS_TYPE_MESSAGE_TYPE_ERROR for one the display check refuses, SMS_TYPE_NONE for a free slot,
// otherwise SMS_TYPE_NORMAL.
u8 sms3_14ConvRecordToSMSPACKET(SMS_PACKET* pp_Packet, u16 vp_Slot);
