// User-data headers (3GPP TS 23.040 9.2.3.24) of the messages the application shows, stores and
// sends: the message's kind from its header and text, the display check, headers built for
// sending, 7-bit packing, and the recognition of SOS messages by their header or token. The
// header parser itself is the short-message codec's (sms2_34DecodeSmsUdh, spmcodec.h).
#pragma once

#include "basictypes.h"
#include "smsstore.h"
#include "spmcodec.h"

typedef t_spm_fragment_info_str t_SmsUdhDecode;

enum t_SmsMsgType : u8 {
  SMS_TYPE_NORMAL = 0,
  SMS_TYPE_SIMAT = 1,
  SMS_TYPE_CHAT = 2,
  SMS_TYPE_WAP_PUSH_WITH_STRING = 3,
  SMS_TYPE_WAP_PUSH_WITH_DATA = 4,
  SMS_TYPE_SMT_PICTURE = 5,
  SMS_TYPE_SMT_ICON = 6,
  SMS_TYPE_SMT_LOGO = 7,
  SMS_TYPE_SMT_RINGTONE = 8,
  SMS_TYPE_SMT_URLCALLBACK = 9,
  SMS_TYPE_WAIT_IND_BY_DCS = 10,
  SMS_TYPE_WAIT_IND_BY_UDH = 11,
  SMS_TYPE_WAIT_IND_BY_CPHS = 12,
  SMS_TYPE_MESSAGE_TYPE_ERROR = 13,
  SMS_TYPE_STATUS_REPORT = 16,
  SMS_TYPE_INCOMPLETE_MESSAGE = 17,
  SMS_TYPE_CALLBACK_URL = 18,
  SMS_TYPE_SIM_UPDATE_MSG = 19,
  SMS_TYPE_INVALID_BOX_ID = 20,
  SMS_TYPE_SMT_CLI_ICON = 21,
  SMS_TYPE_SOS_MSG = 22,
  SMS_TYPE_NONE = 23,
};
// The kind of the message last classified.
extern u8 gv_SmsMsgType;

// The SOS header: element 2 (a value 23.040 reserves, this handset's own use) of 4 octets, the
// destination port 33446 and the source port 33447, 16-bit big-endian. Recognising a message by
// this header alone is kept for handsets that send it; it proves nothing about the sender.
inline constexpr u8 SMS_IEI_SOS = 2, SMS_SOS_HEADER_SIZE = 7;
inline constexpr u16 SMS_SOS_DEST_PORT = 33446, SMS_SOS_SOURCE_PORT = 33447;

// The TP-DCS's alphabet (3GPP TS 23.038 4): 0 the GSM default alphabet, 1 8-bit data, 2 UCS-2.
u8 sms_DcsAlphabet(u8 vp_Dcs);
// The octets of TP-UD that TP-UDL covers (septets rounded up to octets for 7-bit), at most 140.
u16 sms_UdOctets(u8 vp_Dcs, u8 vp_Udl);
// The header of a TPDU's user data (pp_Ud: TP-UD, vp_Octets of them) parsed into pp_Out; false
// (and nothing recorded) when the header's length reaches the user data's own length or its
// elements do not fill it exactly.
bool sms_ParseHeader(const u8* pp_Ud, u16 vp_Octets, t_SmsUdhDecode* pp_Out);

// sms2_35DecodeMessageType: the kind of a packet's message (t_SmsMsgType) from its header's
// ports and indications and a text opening with "//CBURL ".
u8 sms2_35DecodeMessageType(const SMS_PACKET* pp_Packet);
// sms2_36CheckCompatibleMessage: whether the message is shown as a message (not a push, picture,
// logo, ring tone or callback URL); the kind is left in gv_SmsMsgType.
bool sms2_36CheckCompatibleMessage(const SMS_PACKET* pp_Packet);

// sms3_100WriteDataHeader: the header of pp_Info's ports (16-bit form when a port is 256 or
// more, else 8-bit) and, for more than one part, its 8-bit concatenation element, into pp_Buf
// (vp_Room octets): the header's octets including its length octet, 0 when it does not fit.
u8 sms3_100WriteDataHeader(u8* pp_Buf, u16 vp_Room, const t_SmsUdhDecode* pp_Info);
// GSM 7-bit packing (3GPP TS 23.038 6.1.2.1.1) of vp_Count septets into pp_Ud from septet
// vp_FirstSeptet on (the septets before it belong to a header); the octets the user data then
// covers.
u16 sms_Pack7Bit(const u8* pp_Septets, u16 vp_Count, u8* pp_Ud, u16 vp_FirstSeptet);
// An ASCII text in the GSM default alphabet (extension characters escaped; a character without a
// code becomes '?'), at most vp_Max septets (a character that does not fit whole is left out).
u16 sms_AsciiToGsm(const char* pp_Text, u16 vp_Len, u8* pp_Septets, u16 vp_Max);
// sms3_101EncodeExtendedMessage: the user data (140 octets at pp_Ud) of an ASCII text with the
// header of pp_Info (none when it has neither ports nor concatenation): 8-bit text after the
// header (140 octets in all), or 7-bit text packed from the septet boundary after the header
// (160 septets in all). The TP-UDL (septets for 7-bit, octets for 8-bit).
u8 sms3_101EncodeExtendedMessage(const char* pp_Text, u8* pp_Ud, const t_SmsUdhDecode* pp_Info, u16 vp_Len,
                                 bool vp_EightBit);

// sms3_155WriteSosMsgDataHeader: the 7-octet SOS header; its size.
u8 sms3_155WriteSosMsgDataHeader(u8* pp_Buf);
// sms3_185CheckSOSMsg2: whether the header of the user data (octet 0 TP-UDL, octet 1 the header's
// length, vp_Avail octets in all) holds the SOS element with its two ports (walked element by
// element, within the header and the octets that exist).
bool sms3_185CheckSOSMsg2(const u8* pp_UserData, u16 vp_Avail);
// A stored message's SOS header: the header is 6 octets and its first element the SOS element.
bool sms_IsSosHeader(const u8* pp_Ud, u16 vp_Octets);
// sms2_33DecodeMessageCheckSOS: whether the packet's text (7-bit or 8-bit: at most 161
// characters, cut after the first ')'; UCS-2: its characters below 0x80) opens with an SOS help
// text and carries a well-formed SOS token.
bool sms2_33DecodeMessageCheckSOS(const SMS_PACKET* pp_Packet);

// sms3_152EncodeNormalSms: a UTF-8 text as user data (140 octets at pp_Ud): in the GSM default
// alphabet when each of its characters has an ASCII-shared code there (7-bit packed, DCS 0, at
// most 160 septets, TP-UDL in septets), otherwise UCS-2 (DCS 8, at most 70 characters, TP-UDL in
// octets; a character beyond the basic plane or a malformed sequence becomes U+FFFD). Characters
// that do not fit are left out whole.
void sms3_152EncodeNormalSms(const char* pp_Utf8, u8* pp_Ud, u8* pp_Dcs, u8* pp_Udl);
// sms3_153EncodeSOSMsg: the same behind the SOS header (7 octets; the 7-bit text starts at
// septet 8, TP-UDL counting the header as 8 septets).
void sms3_153EncodeSOSMsg(const char* pp_Utf8, u8* pp_Ud, u8* pp_Dcs, u8* pp_Udl);
