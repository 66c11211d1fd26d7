// Short-message and EMS application: state that other modules read, and the parts of its
// library the SMS supervisor and the AT handlers call (user-data header parser, TP address
// encoder, the inbox/outbox lists and the store's indicators).
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// What the application sets and the drivers read is the drivers': the image navigation mark
// (ForbidKeyImageNavi, the key handler's, hkbnavi.h), the voice-mail icon's image
// (gv_VoiceMailIconStatus, the screen process's, hsc1fsm.h) and the SOS run in progress
// (gv_SmsSosExecute, the melody player's, hmel.h).
#include "hkbnavi.h"
#include "hmel.h"
#include "hscr.h"

// The SOS message feature is on.
extern bool gv_SmsSosActivate;

// The cell-broadcast application's home-zone update: a bare message it posts
// to the user-interface process (its own) ahead of the ordinary ones when the
// network's registration brings a zone label.
inline constexpr t_OperationType APPI_SMS_CB_HZ_UPDATE_IND = 0x3323;

// ---- User-data header (GSM 03.40 9.2.3.24) --------------------------------------------------
// What a header holds, as sms2_34DecodeSmsUdh fills it. `flags` bits: SMS_UDH_*.
inline constexpr u16 SMS_UDH_CONCAT8 = 1u << 0, SMS_UDH_SPECIAL = 1u << 1, SMS_UDH_PORT8 = 1u << 2,
                     SMS_UDH_PORT16 = 1u << 3, SMS_UDH_CONCAT16 = 1u << 6, SMS_UDH_WCMP = 1u << 7;
inline constexpr u8 SMS_IEI_CONCAT8 = 0, SMS_IEI_SPECIAL = 1, SMS_IEI_PORT8 = 4, SMS_IEI_PORT16 = 5,
                    SMS_IEI_CONCAT16 = 8, SMS_IEI_WCMP = 9;
typedef struct st_spm_fragment_info_str {
  u16 flags;
  u16 reference_number;
  u8 max_of_fragments;
  u8 sequence_number;
  u16 port_number;             // destination port
  u16 originator_port_number;  // source port
  u8 msg_wait_ind;             // indication-type octet of a special SMS indication
  u8 msg_count[4];             // messages waiting per indication type (type = msg_wait_ind & 3)
} t_spm_fragment_info_str;

// Parses the header `pp_Udh` (UDHL first) of which `vp_Avail` octets exist into `pp_Info`
// (cleared first). Elements are read only within UDHL and within the octets that exist; an
// element running past them ends the walk. True when the elements fill UDHL exactly.
bool sms2_34DecodeSmsUdh(const u8* pp_Udh, u16 vp_Avail, t_spm_fragment_info_str* pp_Info);

// ---- TP address encoder (GSM 03.40 9.1.2.5) -------------------------------------------------
// Writes a TP address into `pp_Out` (room for `vp_Max` octets): length octet (useful
// semi-octets), TON/NPI, then BCD digits (0xF filler) or, for an alphanumeric address
// (TON/NPI high nibble 0xD with configuration 255; at most 11 characters below 0x80, the GSM
// default alphabet's codes), the text packed in GSM 7-bit with length (7n+3)/4. A numeric text may start with '+'
// (international, TON/NPI 0x91 unless one is given) and holds at most 20 of 0-9 * # a b c. Returns the octets written,
// 0 when the text does not fit or holds another character (nothing is then written).
u8 sms2_36EncodeTpAddress(u8 vp_TonNpi, u8 vp_Config, const char* pp_Text, u8* pp_Out, u8 vp_Max);

// ---- Inbox and outbox lists, indicators (the application's part is not built yet) ------------
// Until the messaging application is built these keep no list: clearing and insertion count,
// and are handed to the hook the user interface's messaging module registered (a card record's
// image, as the SMS supervisor keeps it, with its record number; a null image when the tables
// are cleared); indicators are not drawn.
void sms3_67InitMenuTable(u8 vp_Mode);
void sms3_01SmsInsertMsgIntoMenuTable(const void* pp_Image, u8 vp_Position, u8 vp_Storage);
typedef void (*t_sms_SimEntryHook)(const void* pp_Image, u8 vp_Position);
void sms3_SetSimEntryHook(t_sms_SimEntryHook pp_Hook);

// ---- The handset's message store: its RAM image -------------------------------------------
// One status octet per slot of the handset's message file (0: free; else 1, 3, 5, 7, 25, 27),
// as the store's start-up load (sms1_3MeInit, in the user interface) and its writes leave
// them. Until the user interface's messaging module starts, the store is empty and counts as
// loaded; that start clears the mark until the store's load.
inline constexpr u8 SMS_ME_SLOTS = 100;
extern u8 ga_sms_MeStatus[SMS_ME_SLOTS];
extern bool gv_SmsMeLoaded;
bool sms3_72InitDone();
// Free slots, used slots, no slot free; the first free slot from vp_Start (0xFFFF none).
u16 sms2_6GetNumOfMeFreeSlot();
u8 sms2_20GetTotalNumOfMeUsedRecord();
bool sms2_5IsMeMemoryFull();
u16 sms3_41SearchMeEmptyEntry(u16 vp_Start);
void sms2_54UpdateLookFlag(u8 vp_Flags);
void sms2_57CtrlMsgIcon();
// The number of insertions since the last clearing (what the lists would hold).
u16 sms3_InsertedCount();

// ---- Callback-URL messages ------------------------------------------------------------------
// The header that opens the text of a callback-URL message.
inline constexpr u16 SMS_CBURL_HEADER_LENGTH = 8;  // "//CBURL "
// Whether the text of the user data `pp_Ud` (TP-UDL first, then TP-UD; vp_Avail octets exist)
// starts with "//CBURL ": its first 8 characters read as GSM 7-bit packed septets (alphabet 0,
// TP-UDL in septets), 8-bit data (1) or UCS-2 (any other value). With vp_HasHeader (TP-UDHI) the
// text starts behind the user-data header (for 7-bit at the next septet boundary). Nothing beyond
// TP-UDL or the octets that exist is read: shorter user data is no callback URL.
bool sms5_13CheckCallbackUrl(const u8* pp_Ud, u16 vp_Avail, u8 vp_Alphabet, bool vp_HasHeader);

// ---- Traces -----------------------------------------------------------------------------------
// At most this many octets of a dump.
inline constexpr u16 SMS_DUMP_MAX = 177;
// An application trace of the running process: the title as its text, then the first
// SMS_DUMP_MAX octets of the data (vp_Length octets exist). Nothing depends on it.
void sms2_61dump(const char* pp_Title, const u8* pp_Data, u16 vp_Length);
