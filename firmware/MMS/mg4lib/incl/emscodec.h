// The multimedia messaging engine's EMS codec (3GPP TS 23.040 user data with
// its EMS information elements): the PDUs of one message parsed into a tag
// container in PDU mode, a container packed into SMS packets, a packet
// serialised as TPDU bytes, received PDUs kept, and the list helpers.
//
// Containers, tags, their data and packet lists come from the EMS engine's heap
// (MemMgr_*): the codec runs inside the engine's task and memory.
#pragma once

#include "basictypes.h"

// Status of every engine operation; 0 is success.
enum ESTATUS : u8 {
  ENoError = 0,
  EOutOfMemory = 1,
  ENullsForbidden = 2,
  EUnableToAddFormDefinition = 3,
  EUnableToParseTagStream = 4,
  EBadCommand = 5,
  EInvalidDataType = 11,
  EBadPDU = 15,
  ENotEnoughSpace = 16,
  EBadArgument = 17,
  ENoMoreSlots = 18,
  EEndOfStream = 21,
  EInvalidObject = 22,
  EInvalidArgument = 29,
  EInvalidCharacters = 30,
  EUnknownError = 31,
  ECriticalError = 61,
  ENotSupported = 62,
  ENotActive = 63,
  EErrorDialogDismissed = 70,
  ENotEnoughSpaceForSMS = 72,
  EPduError = 74,
  EInvalidState = 82,
  EFailNoError = 83,
};

// One message part as the engine and the messaging application exchange it:
// the service centre's address and a TPDU in the engine's fixed layout (176 bytes).
struct SERVICE_CENTER_ADDRESS {
  u8 iAddressLen;  // octets of iAddress used
  u8 iAddressType;
  u8 iAddress[10];  // semi-octets
};
struct TPDU {
  u8 iHeaderByte1;  // first octet: TP-MTI, TP-VPF, TP-UDHI (0x40) ...
  u8 iMessRef;
  u8 iOrigAddrLen;  // digits
  u8 iOrigAddrType;
  u8 iOrigAddr[10];
  u8 iPID;
  u8 iDCS;             // an engine coding value or a TS 23.038 data coding scheme
  u8 iSCTimeStamp[7];  // time stamp of a deliver, validity period of a submit
  u8 iUserDataLength;  // septets for 7-bit data, octets otherwise
  u8 iUserData[140];
};
struct SMS_PACKET {
  SERVICE_CENTER_ADDRESS SCAddr;
  TPDU TPDUData;
};
static_assert(sizeof(SMS_PACKET) == 176, "SMS_PACKET is 176 bytes");
struct SMS_PACKET_LIST {
  SMS_PACKET packet;
  SMS_PACKET_LIST* next;
};

// A message is at most 12 parts.
constexpr u8 k_EmsMaxPackets = 12;

// The engine's coding values and the TS 23.038 data coding schemes they stand
// for: the one table every user of either takes them from.
enum EmsCoding : u8 {
  EMS_CODING_GSM7 = 0x00,      // GSM 7-bit default alphabet
  EMS_CODING_GSM7_ALT = 0x11,  // GSM 7-bit, as the engine writes it in built packets
  EMS_CODING_8BIT = 0x04,      // 8-bit data
  EMS_CODING_UCS2 = 0x19,      // UCS-2
};
enum EmsAlphabet : u8 { EMS_ALPHABET_GSM7 = 0, EMS_ALPHABET_8BIT = 1, EMS_ALPHABET_UCS2 = 2 };
struct EmsCodingRow {
  u8 coding;     // the engine's value
  u8 dcs;        // TS 23.038 data coding scheme sent on the air
  u8 alphabet;   // EmsAlphabet
  u8 unit_bits;  // 7, 8 or 16
  u16 segment;   // units of one part without user-data header (160 septets or 140 octets)
};
extern const EmsCodingRow k_EmsCodingTable[4];
const EmsCodingRow* EMS_CodingRow(u8 coding);  // null for a value the engine never writes
u8 EMS_CodingToDcs(u8 coding);                 // the air DCS of an engine value (GSM 7-bit for an unknown one)
u8 EMS_DcsAlphabet(u8 dcs);                    // EmsAlphabet of any TS 23.038 data coding scheme
u8 EMS_DcsToCoding(u8 dcs);                    // the engine value of a data coding scheme

// Base types of tags.
enum EmsBaseType : u8 {
  EMS_PREDEF_SOUND = 1,
  EMS_PREDEF_ANIM = 2,
  EMS_PICTURE = 4,
  EMS_USER_ANIM = 5,
  EMS_USER_MELODY = 6,
  EMS_FTEXT = 7,
  EMS_VCARD = 8,
  EMS_VCALENDAR = 9,
  EMS_OTHER_OBJECT = 10,
  EMS_NOT_A_TAG = 255,
};
constexpr u8 k_EmsFlagNoForward = 0x01;
constexpr u8 k_EmsFlagUserPrompt = 0x02;

// TS 23.040 information-element identifiers the codec knows.
enum EmsIei : u8 {
  IEI_CONCAT8 = 0x00,
  IEI_CONCAT16 = 0x08,
  IEI_TEXT_FORMAT = 0x0A,
  IEI_PREDEF_SOUND = 0x0B,
  IEI_USER_SOUND = 0x0C,
  IEI_PREDEF_ANIM = 0x0D,
  IEI_LARGE_ANIM = 0x0E,
  IEI_SMALL_ANIM = 0x0F,
  IEI_LARGE_PICTURE = 0x10,
  IEI_SMALL_PICTURE = 0x11,
  IEI_VAR_PICTURE = 0x12,
  IEI_UPI = 0x13,
  IEI_EXT_OBJECT = 0x14,
  IEI_REUSED_EXT_OBJECT = 0x15,
  IEI_ODI = 0x17,
};

struct FTEXT {
  u8 boLineBreak;
  u16 Length;  // characters
  u8 Format;   // TS 23.040 text formatting mode
  u8 tcColour;
  u16* pData;  // the tag's own characters (viewer/editor mode)
};
struct EMSSOUND {
  u8 SoundNumber;  // 0-9 predefined, 255 user melody
  u8* pIMelody;
  u16 IMelodyLength;
  u8* pPoly;
  u16 PolyLength;
};
struct EMSPICTURE {
  u8 Number;  // predefined animation number
  u8 Frames;
  u8 BitsPerPixel;
  u8 Width;
  u8 Height;
  u8 Repeat;
  u16 FrameDuration;  // ms
  u8* pData;
};
struct EMSOBJECT {
  u8* pData;
  u16 Length;
};
// The parameters of a tag. A tag owns one payload buffer, Object.pData (for a
// text tag Text.pData); the sound and picture pointers point into it.
struct EMSTAGPARAMS {
  FTEXT Text;
  EMSSOUND Sound;
  EMSPICTURE Picture;
  EMSOBJECT Object;
};
struct EmsTag {
  u8 IEI;
  u8 ObjectType;  // extended-object type
  u8 BaseType;    // EmsBaseType
  u8 TextKind;
  u8 Flags;      // k_EmsFlag*
  u16 Position;  // character position in the message (PDU mode)
  u16 EOLength;  // extended object: its announced length
  u8 RefNum;     // extended object: reference number
  EMSTAGPARAMS Params;
  EmsTag* pNext;
  EmsTag* pPrev;
};
struct EMSTagOps {
  EmsTag* pHead;
  u8 UPI;
  u16* pText;  // UCS-2, PDU mode
  u16 TextLength;
  u16 ParagraphCount;
  u8 Coding;  // an engine coding value (1 when not known)
  u8 Mode;    // 1 viewer/editor mode, 0 PDU mode
  EMSTagOps* pNext;
};

// A built message: its packets, their number and whether objects that may not
// be forwarded were left out.
struct BUILDMSG {
  SMS_PACKET_LIST* pTpdu;
  u8 Total;
  bool strip;
};

// Parses count PDUs of one message (parts in any order; at most 12 are read,
// the rest are absent) into a new container in PDU mode.
ESTATUS EMSParser_ParseFromPDUArray(SMS_PACKET* const* pdus, u8 count, EMSTagOps** out);
// Packs a container in PDU mode into packets; forward 0 leaves out objects that
// may not be forwarded (msg->strip tells whether any was). mode is 1.
ESTATUS EMS_PackWithForwarding(const EMSTagOps* container, BUILDMSG* msg, u8 forward, u8 mode);
ESTATUS EMS_Packer(const EMSTagOps* container, BUILDMSG* msg);
// Serialises one packet as TPDU bytes (at most 164); returns their number, 0
// for a packet that cannot be one.
u16 SmsToBytestream(const SMS_PACKET* packet, u8* bytes);
// Keeps one received PDU (mode 1 adds it; mode 0 first forgets the kept ones).
ESTATUS PDU_ASM_StoreSMSPacket(const SMS_PACKET* packet, u8 mode);
u8 PDU_ASM_Count();
const SMS_PACKET* PDU_ASM_Packet(u8 index);
void PDU_ASM_Reset();

void FreeSMS_PACKET_LIST(SMS_PACKET_LIST* list);
// Links a tag into a container's list by position, after the tags of equal position.
void InsertTagIntoList(EMSTagOps* container, EmsTag* tag);
void DestroyTList(EmsTag* head);
void DestroyTag(EmsTag* tag);
EmsTag* CloneEOTag(const EmsTag* tag);
// Destroys a container with its tags, its text and its successors.
void EMS_DestroyContainer(EMSTagOps* container);
