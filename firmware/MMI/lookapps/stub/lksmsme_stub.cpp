// The handset's message store of the messaging application's stand-in: the file, its RAM
// image and the user interface's answers to the PC link's handset-store requests and to the
// messages the SMS supervisor hands to the handset's store.
#include "lksmsme.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfl.h"
#include "lkapps.h"
#include "lkroutapp.h"
#include "meai.h"
#include "rtkconf.h"
#include "sms.h"
#include "smsalert.h"
#include "smsbox.h"
#include "spvmsgi.h"
#include "spmstore.h"
#include "tfs.h"
#include "upv0fct.h"

namespace {

constexpr u8 k_UnreadMask = 0x01;

static_assert(sizeof(t_spm_AppiMeStatusReq) + SMS_ME_COPY_HEADER == sizeof DspReadCmgrReq &&
                  sizeof(t_spm_AppiMeReadReq) + SMS_ME_COPY_HEADER == sizeof DspExecCmgrReq &&
                  sizeof(t_spm_AppiMeSaveReq) + SMS_ME_COPY_HEADER == sizeof DspExecCmgwReq &&
                  sizeof(t_spm_AppiMeDeleteReq) + SMS_ME_COPY_HEADER == sizeof DspExecCmgdReq,
              "each request's record fills what the routing copies of it");

// A card record's image as the SMS supervisor keeps it (a_spm_RecordImage), null when the
// record holds no message.
const t_spm_RecordImage* SimImage(u16 vp_Record) {
  if (vp_Record == 0 || vp_Record > SPM_MAX_RECORDS || a_spm_RecordImage[vp_Record - 1].v_Status == SPM_STATUS_FREE)
    return nullptr;
  return &a_spm_RecordImage[vp_Record - 1];
}

// An address's digits as text (the phonebooks keep numbers as digits).
void Number(const t_upv_ShortPhoneNumber& a, char (&pp_Out)[sizeof a.a_PhoneNumber + 1]) {
  const std::size_t n = strnlen(a.a_PhoneNumber, sizeof a.a_PhoneNumber);
  std::memcpy(pp_Out, a.a_PhoneNumber, n);
  pp_Out[n] = '\0';
}
// Two decimal digits of a decoded time field, or none.
bool TwoDigits(const char* pp_Field) {
  return pp_Field[0] >= '0' && pp_Field[0] <= '9' && pp_Field[1] >= '0' && pp_Field[1] <= '9';
}
// A centre time stamp as "yymmddhhmmss" (a key that sorts by time); empty when a field is not
// two digits (no time stamp, or a stamp the codec could not read).
void TimeKey(const t_spm_TimeInfo& t, char (&pp_Out)[SMS_TIME_KEY_SIZE]) {
  const t_spm_AsoluteTime& a = t.s_AbsTime;
  const char* const f[] = {a.a_Year, a.a_Month, a.a_Day, a.a_Hour, a.a_Minute, a.a_Second};
  pp_Out[0] = '\0';
  for (const char* x : f)
    if (!TwoDigits(x)) return;
  for (u8 i = 0; i < 6; ++i) {
    pp_Out[2 * i] = f[i][0];
    pp_Out[2 * i + 1] = f[i][1];
  }
  pp_Out[SMS_TIME_KEY_SIZE - 1] = '\0';
}

// A message kept at (location, position) decoded; false when none is kept there or it cannot be
// read (a card record the supervisor could not decode, a slot whose fields make no message).
bool Decoded(u8 vp_Location, u16 vp_Position, bool vp_FileRead, t_spm_Sms* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  if (vp_Location == SMS_LOC_SIM) {
    const t_spm_RecordImage* p = SimImage(vp_Position);
    if (p == nullptr) return false;
    const t_spm_RecordImage& im = *p;
    const u8 st = im.v_Status;
    if ((im.v_WhichInfo & SPM_INFO_UNREADABLE) != 0 ||
        (st != SPM_STATUS_READ && st != SPM_STATUS_TO_BE_READ && st != SPM_STATUS_SENT && st != SPM_STATUS_TO_BE_SENT))
      return false;
    pp_Out->v_Status = st;
    pp_Out->s_ServCentAdd = im.s_ServCentAdd;
    pp_Out->u_SmsTPDU = im.u_SmsTPDU;
    return true;
  }
  (void)vp_FileRead;
  if (vp_Position >= SMS_ME_SLOTS || ga_sms_MeStatus[vp_Position] == 0) return false;
  u8 r[SPM_PDU_SIZE];
  return sms_me_ReadSlot(vp_Position, r) && spm2_2DecodeStatusLed(r, sizeof r, pp_Out) == SPM_OK;
}

// The number, time key and box of a decoded message (a status report's: its recipient).
void PutEntry(const t_spm_Sms& m, u8 vp_Location, u16 vp_Position) {
  const t_spm_MessageTPDU& t = m.u_SmsTPDU.u_MsgTPDU;
  char number[sizeof t.s_DeliverMessage.s_OriAdd.a_PhoneNumber + 1], time[SMS_TIME_KEY_SIZE] = "";
  const bool out = m.v_Status == SPM_STATUS_SENT || m.v_Status == SPM_STATUS_TO_BE_SENT;
  if (out) {
    Number(t.s_SubmitMessage.s_DestAdd, number);
  } else if ((m.v_Status & 0x18) == 0x18) {
    Number(t.s_StatusReport.s_RecipAdd, number);
    TimeKey(t.s_StatusReport.u_SCTS, time);
  } else {
    Number(t.s_DeliverMessage.s_OriAdd, number);
    TimeKey(t.s_DeliverMessage.u_SCTS, time);
  }
  sms3_AddBoxEntry(out ? SMS_BOX_OUTBOX : SMS_BOX_INBOX, number, vp_Location, vp_Position, m.v_Status, time);
}

// ---- The text of a message ----------------------------------------------------------------
// Bytes written into a bounded text; a character that does not fit whole is left out and ends
// the writing.
struct TextOut {
  char* p;
  u16 size, used;
  bool full;
  void Put(const char* pp_Utf8, u16 vp_Len) {
    if (full || used + vp_Len + 1u > size) {
      full = true;
      return;
    }
    std::memcpy(p + used, pp_Utf8, vp_Len);
    used = static_cast<u16>(used + vp_Len);
    p[used] = '\0';
  }
  void Char(char c) { Put(&c, 1); }
  void Code(u16 vp_Code) {
    char b[3];
    if (vp_Code < 0x80) {
      Char(static_cast<char>(vp_Code));
    } else if (vp_Code < 0x800) {
      b[0] = static_cast<char>(0xC0 | vp_Code >> 6);
      b[1] = static_cast<char>(0x80 | (vp_Code & 0x3F));
      Put(b, 2);
    } else if (vp_Code >= 0xD800 && vp_Code < 0xE000) {
      Char('?');  // half of a pair: no character of its own
    } else {
      b[0] = static_cast<char>(0xE0 | vp_Code >> 12);
      b[1] = static_cast<char>(0x80 | ((vp_Code >> 6) & 0x3F));
      b[2] = static_cast<char>(0x80 | (vp_Code & 0x3F));
      Put(b, 3);
    }
  }
};

// A character of the GSM default alphabet (3GPP TS 23.038 6.2.1) with its escape-table follower:
// the ASCII ones as they are, the others '?'.
constexpr u8 kGsmEscape = 0x1B;
char GsmAscii(u8 c) {
  switch (c) {
    case 0x00:
      return '@';
    case 0x02:
      return '$';
    case 0x0A:
      return '\n';
    case 0x11:
      return '_';
    default:
      break;
  }
  const bool same =
      (c >= 0x20 && c <= 0x23) || (c >= 0x25 && c <= 0x3F) || (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A);
  return same ? static_cast<char>(c) : '?';
}
char GsmEscaped(u8 c) {
  constexpr u8 kFrom[] = {0x14, 0x28, 0x29, 0x2F, 0x3C, 0x3D, 0x3E, 0x40};
  constexpr char kTo[] = {'^', '{', '}', '\\', '[', '~', ']', '|'};
  for (u8 i = 0; i < sizeof kFrom; ++i)
    if (kFrom[i] == c) return kTo[i];
  return '?';
}
void GsmText(const u8* pp_Septets, u16 vp_Count, TextOut& o) {
  constexpr u8 kEuro = 0x65;
  for (u16 i = 0; i < vp_Count && !o.full; ++i) {
    if (pp_Septets[i] != kGsmEscape || i + 1 >= vp_Count) {
      o.Char(GsmAscii(pp_Septets[i]));
      continue;
    }
    const u8 e = pp_Septets[++i];
    if (e == kEuro)
      o.Code(0x20AC);
    else
      o.Char(GsmEscaped(e));
  }
}

// The user data of a message (TP-UDL, then TP-UD as the codec left it: raw, or for a class-0
// SUBMIT decoded) as text.
void UserDataText(const u8* pp_Ud, u8 vp_Alphabet, bool vp_Udhi, bool vp_Decoded, TextOut& o) {
  if (vp_Decoded && vp_Alphabet == SPM_ALPHABET_7_BIT) {
    GsmText(pp_Ud, static_cast<u16>(strnlen(reinterpret_cast<const char*>(pp_Ud), SPM_USER_DATA_SIZE)), o);
    return;
  }
  const u8 udl = pp_Ud[0];
  const u8* data = pp_Ud + 1;
  constexpr u16 kRawMax = SPM_USER_DATA_SIZE - 1;
  if (vp_Alphabet == SPM_ALPHABET_7_BIT) {
    const u16 octets = std::min<u16>(static_cast<u16>((udl * 7u + 7u) / 8u), kRawMax);
    const u16 udh = vp_Udhi && octets >= 1 ? static_cast<u16>(data[0] + 1u) : 0;
    const u16 skip = static_cast<u16>((udh * 8u + 6u) / 7u);
    if (skip >= udl) return;
    // The septets themselves (3GPP TS 23.038 6.1.2.1.1), within the octets that exist.
    u8 septets[SPM_USER_DATA_SIZE];
    u16 n = 0;
    for (u16 k = skip; k < udl && n < sizeof septets; ++k) {
      const u16 bit = static_cast<u16>(k * 7u), at = static_cast<u16>(bit / 8u), shift = static_cast<u16>(bit % 8u);
      if (at >= octets || (shift > 1 && at + 1u >= octets)) break;
      u16 v = static_cast<u16>(data[at] >> shift);
      if (shift > 1) v = static_cast<u16>(v | data[at + 1] << (8 - shift));
      septets[n++] = static_cast<u8>(v & 0x7F);
    }
    GsmText(septets, n, o);
    return;
  }
  const u16 octets = std::min<u16>(udl, kRawMax);
  const u16 from = vp_Udhi && octets >= 1 ? std::min<u16>(static_cast<u16>(data[0] + 1u), octets) : 0;
  if (vp_Alphabet == SPM_ALPHABET_8_BIT_DATA) {
    for (u16 i = from; i < octets; ++i) o.Char(data[i] >= 0x20 && data[i] < 0x7F ? static_cast<char>(data[i]) : '?');
    return;
  }
  for (u16 i = from; i + 1u < octets; i += 2) o.Code(static_cast<u16>(data[i] << 8 | data[i + 1]));  // UCS-2
}

void Answer(const void* pp_Inparam, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  const t_MsgHeader* m = static_cast<const t_MsgHeader*>(pp_Inparam);
  const u8 v_To = m != nullptr ? Rtk_IdentityProcess(m->s_Transmitter) : static_cast<u8>(PROCESS_ATPCTM);
  upv_SendSpv(PROCESS_MMI, v_To, vp_Op, pp_Body, vp_Len);
}

// AppiSmsReadCMGRReq: the store's capacity (31) or the messages stored (15).
void StatusReq(const void* pp_In) {
  t_spm_AppiMeStatusReq q;
  std::memcpy(&q, DspReadCmgrReq + SMS_ME_COPY_HEADER, sizeof q);
  t_spm_AppiStatusMsgListCnf c{q.s_Req.v_ListId, q.s_Req.v_ListStatus, 0};
  if (q.s_Req.v_ListStatus == SMS_ME_COUNT_TOTAL) c.v_NbMsgInList = SMS_ME_RECORDS;
  if (q.s_Req.v_ListStatus == SMS_ME_COUNT_USED) c.v_NbMsgInList = sms2_20GetTotalNumOfMeUsedRecord();
  Answer(pp_In, APPI_SMS_MESTATUS_MSG_LIST_CNF, &c, sizeof c);
}

// AppiSmsExecCMGRReq: the message at the index; one still to be read is marked read when the
// request's statuses take unread messages (the answer shows it as it was).
void ReadReq(const void* pp_In) {
  t_spm_AppiMeReadReq q;
  std::memcpy(&q, DspExecCmgrReq + SMS_ME_COPY_HEADER, sizeof q);
  t_spm_AppiMeReadCnf c;
  std::memset(&c, 0, sizeof c);
  c.v_MsgId = q.v_MsgId;
  c.v_ListId = q.v_ListId;
  c.v_ListStatus = q.v_ListStatus;
  c.v_Slot = static_cast<u8>(q.v_MsgId - 1);
  if (q.v_MsgId >= 1 && q.v_MsgId <= SMS_ME_SLOTS && sms_me_ReadSlot(c.v_Slot, c.a_StatusAndMessagePdu)) {
    if (c.a_StatusAndMessagePdu[0] == 3 && (q.v_ListStatus & k_UnreadMask) != 0) sms3_32ChangeStatusMe(c.v_Slot);
  } else {
    std::memset(c.a_StatusAndMessagePdu, 0xFF, sizeof c.a_StatusAndMessagePdu);
    c.a_StatusAndMessagePdu[0] = 0;
  }
  Answer(pp_In, APPI_SMS_MEREAD_MSG_CNF, &c, sizeof c);
}

// AppiSmsExecCMGWReq: the message into its index, or the first free slot for index 0.
void SaveReq(const void* pp_In) {
  t_spm_AppiMeSaveReq q;
  std::memcpy(&q, DspExecCmgwReq + SMS_ME_COPY_HEADER, sizeof q);
  t_spm_AppiMeSaveCnf c{0};
  u16 v_Slot = 0xFFFF;
  if (q.v_MsgId == 0)
    v_Slot = sms3_41SearchMeEmptyEntry(0);
  else if (q.v_MsgId <= SMS_ME_SLOTS)
    v_Slot = static_cast<u16>(q.v_MsgId - 1);
  if (v_Slot < SMS_ME_SLOTS && sms_me_WriteSlot(v_Slot, q.a_StatusAndMessagePdu, SPM_PDU_SIZE) == SMS_ME_OK)
    c.v_MsgId = static_cast<u8>(v_Slot + 1);
  Answer(pp_In, APPI_SMS_MESAVE_MSG_CNF, &c, sizeof c);
}

// AppiSmsExecCMGDReq: the message at the index deleted. The slot it frees is room the network
// may have been told there is not: the SMS supervisor is told (it sends the memory-available
// notification when it had signalled the memory exceeded, 3GPP TS 23.040 10.3).
void DeleteReq(const void* pp_In) {
  t_spm_AppiMeDeleteReq q;
  std::memcpy(&q, DspExecCmgdReq + SMS_ME_COPY_HEADER, sizeof q);
  t_spm_AppiMeDeleteCnf c{q.v_MsgId, 0};
  if (q.v_MsgId >= 1 && q.v_MsgId <= SMS_ME_SLOTS && sms_me_ClearSlot(static_cast<u16>(q.v_MsgId - 1)) == SMS_ME_OK)
    c.v_Deleted = 1;
  Answer(pp_In, APPI_SMS_MEDELETE_MSG_CNF, &c, sizeof c);
  if (c.v_Deleted != 0) upv_SendSpv(PROCESS_MMI, PROCESS_SPM, APPI_SMS_MEROOM_IND, nullptr, 0);
}

// A request too short for its fixed part: its answer with nothing done (no count, no message,
// no index written, nothing deleted).
void RefusedReq(const void* pp_In) {
  const t_MsgHeader* m = static_cast<const t_MsgHeader*>(pp_In);
  if (m == nullptr) return;
  const u8 none[3] = {0xFF, 0xFF, 0};
  switch (m->v_OperationType) {
    case APPI_SMS_MESTATUS_MSG_LIST_REQ:
      Answer(pp_In, APPI_SMS_MESTATUS_MSG_LIST_CNF, none, sizeof none);
      break;
    case APPI_SMS_MEREAD_MSG_REQ: {
      t_spm_AppiMeReadCnf c;
      std::memset(&c, 0, sizeof c);
      Answer(pp_In, APPI_SMS_MEREAD_MSG_CNF, &c, sizeof c);
      break;
    }
    case APPI_SMS_MESAVE_MSG_REQ: {
      const t_spm_AppiMeSaveCnf c{0};
      Answer(pp_In, APPI_SMS_MESAVE_MSG_CNF, &c, sizeof c);
      break;
    }
    case APPI_SMS_MEDELETE_MSG_REQ: {
      const t_spm_AppiMeDeleteCnf c{0, 0};
      Answer(pp_In, APPI_SMS_MEDELETE_MSG_CNF, &c, sizeof c);
      break;
    }
    default:
      break;
  }
}

// sms3_50ReceiveNewMsg's handset part: a new message (not of class 0) the supervisor did not
// keep on the card and gave to the handset's store goes into the first free slot. The
// supervisor is told, for every message it handed to the store, the index it is kept at, or
// that it was not kept and why (no free slot, the file not written): it acknowledges the
// message to the network only once it is kept, and the PC's report names the index.
// A received message to be read (an SMS-DELIVER) kept on the card or here: the inbox's newest
// entry, with the sender's digits (the phonebooks keep numbers as digits).
constexpr u8 kDeliverToRead = 3;
constexpr u16 kCountMax = 0xFFFF;  // the counts stop there
u16 g_CardToRead = 0;
void InboxEntry(const t_spm_AppiReceiveMsgInd& d, u8 vp_Location, u16 vp_Position) {
  const t_spm_DeliverMessageTPDU& m = d.u_MsgTPDU.s_DeliverMessage;
  char number[sizeof m.s_OriAdd.a_PhoneNumber + 1], time[SMS_TIME_KEY_SIZE];
  Number(m.s_OriAdd, number);
  TimeKey(m.u_SCTS, time);
  sms3_AddBoxEntry(SMS_BOX_INBOX, number, vp_Location, vp_Position, d.v_MessageStatus, time);
}

void Received(const void* pp_In) {
  const t_MsgHeader* m = static_cast<const t_MsgHeader*>(pp_In);
  if (m == nullptr || upv_BodyLen(m) < sizeof(t_spm_AppiReceiveMsgInd)) return;
  t_spm_AppiReceiveMsgInd d;
  std::memcpy(&d, upv_Body(m), sizeof d);
  // A message kept on the card is in the inbox at once; the card's, or no room anywhere: nothing
  // for the store.
  if (d.v_PosInSim != 0 && d.v_MessageStatus == kDeliverToRead) {
    InboxEntry(d, SMS_LOC_SIM, d.v_PosInSim);
    if (g_CardToRead != kCountMax) ++g_CardToRead;
    sms2_47CtrlSmsAlert(0);  // the new message's alert
  }
  if (d.v_PosInSim != 0 || d.v_ExtendedMsg != SPM_EXT_HANDSET || d.v_MessageStatus == SPM_STATUS_SR_READ) return;
  t_spm_AppiMeStoredInd a{0, SPM_ME_NOT_KEPT_FAILED};
  // A class-0 message is shown, not stored.
  const bool report = d.v_MessageStatus == SPM_STATUS_SR_TO_BE_READ;
  if (report || (d.v_MessageStatus == kDeliverToRead && d.u_MsgTPDU.s_DeliverMessage.s_DCS.v_Class != 0)) {
    u16 v_Slot = SMS_ME_NO_SLOT;
    bool replaced = false;
    const t_sms_MeResult r = sms3_50ReceiveNewMsg(d, &v_Slot, &replaced);
    if (r == SMS_ME_FULL) a.v_NotKept = SPM_ME_NOT_KEPT_FULL;
    if (r == SMS_ME_OK) {
      a.v_MsgId = static_cast<u8>(v_Slot + 1);
      a.v_NotKept = SPM_ME_KEPT;
      // A replaced message keeps its inbox entry.
      if (!report && !replaced) InboxEntry(d, SMS_LOC_ME, v_Slot);
      if (!replaced) sms_InsertMeSlot(v_Slot);
      if (!report) sms2_47CtrlSmsAlert(0);
    }
  }
  upv_SendSpv(PROCESS_MMI, PROCESS_SPM, APPI_SMS_MESTORED_MSG_IND, &a, sizeof a);
}

}  // namespace

u16 sms2_46GetNumOfToReadMsg() {
  u16 n = g_CardToRead;
  for (u8 s : ga_sms_MeStatus)
    if ((s == kDeliverToRead || s == SPM_STATUS_SR_TO_BE_READ) && n != kCountMax) ++n;
  return n;
}
void sms_me_SetCardToRead(u16 vp_Count) { g_CardToRead = vp_Count; }

void sms3_BuildBoxLists() {
  sms3_ClearBoxes();
  t_spm_Sms m;
  g_CardToRead = 0;
  for (u8 r = 1; r <= SPM_MAX_RECORDS; ++r) {
    if (!Decoded(SMS_LOC_SIM, r, true, &m)) continue;
    PutEntry(m, SMS_LOC_SIM, r);
    if (m.v_Status == kDeliverToRead) ++g_CardToRead;
  }
  // The slots of the file as the store's load has just read it.
  const bool read = gv_SmsMeLoaded;
  for (u8 i = 0; read && i < SMS_ME_SLOTS; ++i)
    if (Decoded(SMS_LOC_ME, i, true, &m)) PutEntry(m, SMS_LOC_ME, i);
  sms3_04SmsSortMenuTable();
}

bool sms3_MessageText(u8 vp_Location, u16 vp_Position, char* pp_Text, u16 vp_Size, char* pp_Time, u16 vp_TimeSize) {
  if (pp_Text == nullptr || vp_Size == 0 || pp_Time == nullptr || vp_TimeSize == 0) return false;
  pp_Text[0] = pp_Time[0] = '\0';
  t_spm_Sms m;
  if (!Decoded(vp_Location, vp_Position, false, &m)) return false;
  TextOut o{pp_Text, vp_Size, 0, false};
  const t_spm_MessageTPDU& t = m.u_SmsTPDU.u_MsgTPDU;
  char key[SMS_TIME_KEY_SIZE] = "";
  if (m.v_Status == SPM_STATUS_SENT || m.v_Status == SPM_STATUS_TO_BE_SENT) {
    const t_spm_SubmitMessageTPDU& x = t.s_SubmitMessage;
    UserDataText(x.a_UserData, x.s_DCS.v_Alphabet, (x.v_BitFieldByte1.v_Octet & SPM_B1_UDHI) != 0, x.s_DCS.v_Class == 0,
                 o);
  } else if ((m.v_Status & 0x18) != 0x18) {
    const t_spm_DeliverMessageTPDU& x = t.s_DeliverMessage;
    UserDataText(x.a_UserData, x.s_DCS.v_Alphabet, (x.v_BitFieldByte1.v_Octet & SPM_B1_UDHI) != 0, false, o);
    TimeKey(x.u_SCTS, key);
  }
  // "dd/mm/yy hh:mm:ss" of the key "yymmddhhmmss".
  if (key[0] != '\0' && vp_TimeSize >= 18)
    std::snprintf(pp_Time, vp_TimeSize, "%.2s/%.2s/%.2s %.2s:%.2s:%.2s", key + 4, key + 2, key, key + 6, key + 8,
                  key + 10);
  return true;
}

bool sms1_18SetNewMsgToStatusRead(u8 vp_Record, u16 vp_MenuIndex) {
  if (SimImage(vp_Record) == nullptr || SimImage(vp_Record)->v_Status != SPM_STATUS_TO_BE_READ) return false;
  t_spm_AppiSetNewMsgToStatusReadReq q;
  std::memset(&q, 0, sizeof q);
  q.v_PosInSim = vp_Record;
  q.v_MenuId = SMS_BOX_INBOX;
  q.v_MenuIndex = vp_MenuIndex;
  for (u16& p : q.a_PosList) p = 0xFFFF;
  q.a_PosList[0] = vp_Record;
  upv_SendSpv(PROCESS_MMI, PROCESS_SPM, APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ, &q, sizeof q);
  if (g_CardToRead != 0) --g_CardToRead;  // the idle screen's count of messages still to be read
  return true;
}

// What the messaging library hands the SMS supervisor: its lists and indicators.
const t_spm_MessagingApp k_MessagingForSpm = {sms3_67InitMenuTable, sms3_01SmsInsertMsgIntoMenuTable,
                                              sms2_54UpdateLookFlag, sms2_57CtrlMsgIcon};

// The messaging module: at its start the store is not loaded (the image empty); it is loaded
// when the SMS supervisor reports its lists (the file system is mounted by then).
void sms0_0init() {
  sms_me_Reset();
  spm9_SetMessagingApp(&k_MessagingForSpm);
}
void sms0_3ip(void* v_inparam, const t_mcc* pp_Mcc) {
  switch (pp_Mcc->v_attrib2) {
    case SMS_TASK_ME_STATUS:
      StatusReq(v_inparam);
      break;
    case SMS_TASK_ME_READ:
      ReadReq(v_inparam);
      break;
    case SMS_TASK_ME_SAVE:
      SaveReq(v_inparam);
      break;
    case SMS_TASK_ME_DELETE:
      DeleteReq(v_inparam);
      break;
    case SMS_TASK_ME_REFUSED:
      RefusedReq(v_inparam);
      break;
    case SMS_TASK_RECEIVED:
      Received(v_inparam);
      break;
    case SMS_TASK_LOAD:
      sms1_3MeInit();
      sms_BoxRebuild();
      sms3_BuildBoxLists();
      break;
    default:
      break;
  }
}

// The routing chains of the handset-store requests, of a received message and of the SMS
// supervisor's list report: the step, then exit.
const t_mcc lkapp_sms_read_cmgr_req[] = {{MCC_IP, SG_SMS, SMS_TASK_ME_STATUS, 0, 0, nullptr, 0},
                                         {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc lkapp_sms_exec_cmgr_req[] = {{MCC_IP, SG_SMS, SMS_TASK_ME_READ, 0, 0, nullptr, 0},
                                         {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc lkapp_sms_exec_cmgw_req[] = {{MCC_IP, SG_SMS, SMS_TASK_ME_SAVE, 0, 0, nullptr, 0},
                                         {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc lkapp_sms_exec_cmgd_req[] = {{MCC_IP, SG_SMS, SMS_TASK_ME_DELETE, 0, 0, nullptr, 0},
                                         {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc lkapp_sms_exec_req_err[] = {{MCC_IP, SG_SMS, SMS_TASK_ME_REFUSED, 0, 0, nullptr, 0},
                                        {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
// Both mark the look's new-message flag (bit 30): the idle screen counts the messages still to
// be read and clears the mark when there are none.
namespace {
constexpr u16 k_FlagSet = 1, k_FlagNewSmsHigh = 0x4000;  // bit 30, in the mask's high half
}  // namespace
const t_mcc lkapp_sms_status_msg_list_ind[] = {{MCC_IP, SG_SMS, SMS_TASK_LOAD, 0, 0, nullptr, 0},
                                               {MCC_FLAG, 0, k_FlagSet, k_FlagNewSmsHigh, 0, nullptr, 0},
                                               {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc lkapp_sms_receive_msg_ind[] = {{MCC_IP, SG_SMS, SMS_TASK_RECEIVED, 0, 0, nullptr, 0},
                                           {MCC_FLAG, 0, k_FlagSet, k_FlagNewSmsHigh, 0, nullptr, 0},
                                           {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
