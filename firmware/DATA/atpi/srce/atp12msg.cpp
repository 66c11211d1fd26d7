// AT parser: sending and writing short messages (+CMGS, +CMGW, +CMSS), the bearer for
// sending (+CGSMS) and the new-message reports of +CNMI (+CMTI, +CMT).
//
// +CMGS and +CMGW check their parameters, prompt with "> " and take the text or the
// hexadecimal PDU up to Ctrl-Z (the entry itself is atp2's). The SMS supervisor sends or
// stores it and its answer prints +CMGS: <mr> / +CMGW: <index>. PDU-mode input is outside
// input: hexadecimal digits only, the TPDU's length as the command gave it and as its own
// fields give it, at most 164 octets; anything else answers ERROR and nothing is sent.
#include <cstdio>
#include <cstring>

#include "atppriv.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "spmcodec.h"
#include "spvmsgi.h"
#include "upv0fct.h"
#include "upv3bcd.h"
#include "upv5ucs2.h"

namespace {

constexpr u16 k_ScBlock = 0x1118, k_CsmpBlock = 0x1119, k_CnmiBlock = 0x1103, k_ClassBlock = 0x0700;
constexpr u8 k_ScSize = 12, k_FoAt = 24, k_PidAt = 25, k_DcsAt = 26;
constexpr u8 k_MaxTpdu = 164;
constexpr u8 k_RestrictionSms = 3;  // the centre and the destination checked by the access process
constexpr u8 k_Gsm7Max = 160, k_Ucs2Max = 70;

const t_atp_CurrentCommandInfo& Cmd() { return s_atp_CurrentCommandInfo; }
bool CommandIs(const char* pp_Name) { return !std::strcmp(Cmd().a_Command, pp_Name); }
u8 Cms(u16 vp_Error) { return atp5_119ReturnCMSError(vp_Error); }

// What +CMGS / +CMGW / +CMSS gave before the text.
struct t_atp_MsgEntry {
  u8 v_TpduLength;                   // PDU mode: the TPDU length announced
  u8 v_Status;                       // the record status to store (+CMGW)
  u8 v_Index;                        // +CMSS: the stored message
  u8 v_Mr;                           // +CMSS on the handset's store: the reference the send got
  u8 a_Record[SPM_PDU_SIZE];         // +CMSS on the handset's store: the message sent (status first)
  t_upv_ShortPhoneNumber s_Address;  // text mode and +CMSS: the destination or originator, empty: none
};
t_atp_MsgEntry s_atp_Entry;

u8 v_atp_SMS_Bearer = 0;  // 0 circuit-switched, 1 GPRS (+CGSMS)

// The digits of a 27.005 address: "+" allowed first, at most 22 characters (checked whole).
bool Address(const char* p) {
  if (*p == '+') ++p;
  if (*p == 0) return false;
  for (const char* q = p; *q != 0; ++q)
    if (*q < '0' || *q > '9') return false;
  return upv0_64CheckPhoneNumSize(p, 22);
}

// The address and its type (parameters i and i + 1) into s_atp_Entry; the type 129 or 145,
// by default 145 for a number with "+" and 129 otherwise (27.005 3.1). False when refused.
bool TakeAddress(u8 i) {
  std::memset(&s_atp_Entry.s_Address, 0, sizeof s_atp_Entry.s_Address);
  const char* a = atp_Param(i);
  if (!Address(a)) return false;
  u32 v_Type = a[0] == '+' ? 145 : 129;
  if (atp_Given(static_cast<u8>(i + 1)) &&
      (!atp_ParamNumber(static_cast<u8>(i + 1), 0, &v_Type) || (v_Type != 129 && v_Type != 145)))
    return false;
  s_atp_Entry.s_Address.v_TonNpi = static_cast<u8>(v_Type);
  std::snprintf(s_atp_Entry.s_Address.a_PhoneNumber, sizeof s_atp_Entry.s_Address.a_PhoneNumber, "%.1s%.20s",
                v_Type == 145 && a[0] != '+' ? "+" : "", a);
  return true;
}

// atp1_145HexToBin: pairs of hexadecimal digits (either case) into octets; an empty text or
// any other character fails, an odd last character is ignored. False also when the octets
// would not fit in vp_Max.
bool HexToBin(const u8* pp_Text, u16 vp_Len, u8* pp_Out, u16 vp_Max, u16* pp_Count) {
  auto nibble = [](u8 c, u8* v) {
    if (c >= '0' && c <= '9') return *v = static_cast<u8>(c - '0'), true;
    if (c >= 'A' && c <= 'F') return *v = static_cast<u8>(c - 'A' + 10), true;
    if (c >= 'a' && c <= 'f') return *v = static_cast<u8>(c - 'a' + 10), true;
    return false;
  };
  if (vp_Len < 2) return false;
  const u16 n = static_cast<u16>(vp_Len / 2);
  if (n > vp_Max) return false;
  for (u16 i = 0; i < n; ++i) {
    u8 h, l;
    if (!nibble(pp_Text[2 * i], &h) || !nibble(pp_Text[2 * i + 1], &l)) return false;
    pp_Out[i] = static_cast<u8>(h << 4 | l);
  }
  if ((vp_Len & 1) != 0) {
    u8 v;
    if (!nibble(pp_Text[vp_Len - 1], &v)) return false;
  }
  *pp_Count = n;
  return true;
}

// The service centre of block 0x1118 (+CSCA), false when none is set.
bool BlockCentre(t_upv_ShortPhoneNumber* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_ScBlock);
  if (p == nullptr || p[0] == 0 || p[0] == 0xFF) return false;
  t_upv_PhoneNumber s_Number{};
  upv3_20BcdToPhoneNum(p, &s_Number, k_ScSize);
  s_Number.a_PhoneNumber[sizeof s_Number.a_PhoneNumber - 1] = 0;
  if (s_Number.a_PhoneNumber[0] == 0) return false;
  const bool v_Intl = s_Number.v_TonNpi == 145 || s_Number.a_PhoneNumber[0] == '+';
  pp_Out->v_TonNpi = s_Number.v_TonNpi == 0xFF ? static_cast<u8>(v_Intl ? 145 : 129) : s_Number.v_TonNpi;
  std::snprintf(pp_Out->a_PhoneNumber, sizeof pp_Out->a_PhoneNumber, "%.1s%.20s",
                v_Intl && s_Number.a_PhoneNumber[0] != '+' ? "+" : "", s_Number.a_PhoneNumber);
  return true;
}

// The PC's PDU (centre's field, then the TPDU, in hexadecimal) as a length-led PDU of
// SPM_PDU_SIZE octets; the TPDU must have the length the command announced, both as given and
// as its own fields tell, and at most 164 octets. A PDU without a centre takes block
// 0x1118's when one is set (else the supervisor's default). False: ERROR, nothing sent.
bool TakePdu(const u8* pp_Text, u16 vp_Len, u8* pp_Pdu) {
  std::memset(pp_Pdu, 0xFF, SPM_PDU_SIZE);
  u16 n = 0;
  if (!HexToBin(pp_Text, vp_Len, pp_Pdu + 1, SPM_PDU_SIZE - 1, &n)) return false;
  const u8 v_Sca = pp_Pdu[1];
  if (v_Sca > 11 || 1u + v_Sca >= n) return false;
  const u16 v_Tpdu = static_cast<u16>(n - 1 - v_Sca);
  pp_Pdu[0] = static_cast<u8>(n);
  if (v_Tpdu != s_atp_Entry.v_TpduLength || v_Tpdu > k_MaxTpdu) return false;
  if (spm2_108GetLengthOfTpduSms(pp_Pdu, SPM_PDU_SIZE) != v_Tpdu) return false;
  t_upv_ShortPhoneNumber s_Sca;
  if (v_Sca == 0 && BlockCentre(&s_Sca) && spm2_101EncodeNewScaInLengthAndMsgPdu(pp_Pdu, &s_Sca) != SPM_OK)
    return false;
  return true;
}

// The text of the PC (UTF-8) as TP-UDL and TP-UD (pp_Ud: SPM_USER_DATA_SIZE octets): the
// default alphabet for text of ASCII characters (at most 160 septets), else UCS-2 (at most 70
// characters). A longer text is refused (+CMS ERROR: 305) rather than cut.
u8 TakeText(const u8* pp_Text, u16 vp_Len, u8* pp_Ud, t_spm_DataCodingScheme* pp_Dcs) {
  char a_Text[ATP_RESULT_SIZE];
  const u16 n = vp_Len < sizeof a_Text - 1 ? vp_Len : static_cast<u16>(sizeof a_Text - 1);
  std::memcpy(a_Text, pp_Text, n);
  a_Text[n] = 0;
  u16 a_Chars[400], v_Count = 0;
  if (!atp_Utf8Decode(a_Text, a_Chars, 400, &v_Count)) return Cms(305);
  bool v_Ascii = true;
  for (u16 i = 0; i < v_Count; ++i)
    if (a_Chars[i] >= 0x80) v_Ascii = false;
  // The codec's text form: characters ended by 0, or the UCS-2 form (0x80, count, characters
  // most significant octet first).
  u8 a_Form[SPM_USER_DATA_SIZE];
  std::memset(a_Form, 0, sizeof a_Form);
  if (v_Ascii) {
    if (v_Count > k_Gsm7Max) return Cms(305);
    for (u16 i = 0; i < v_Count; ++i) a_Form[i] = static_cast<u8>(a_Chars[i]);
    pp_Dcs->v_Alphabet = SPM_ALPHABET_7_BIT;
  } else {
    if (v_Count > k_Ucs2Max) return Cms(305);
    a_Form[0] = UPV_UCS2_80;
    a_Form[1] = static_cast<u8>(v_Count);
    for (u16 i = 0; i < v_Count; ++i) {
      a_Form[2 + 2 * i] = static_cast<u8>(a_Chars[i] >> 8);
      a_Form[3 + 2 * i] = static_cast<u8>(a_Chars[i]);
    }
    pp_Dcs->v_Alphabet = SPM_ALPHABET_UCS2;
  }
  // Characters of the alphabet's extension take two septets: still too long is refused too.
  if (spm4_005EncodeUDHAndUDFromBasicFormat(pp_Ud, pp_Dcs->v_Alphabet, nullptr, a_Form) != SPM_OK) return Cms(305);
  return ATP_OK;
}

// A text-mode SUBMIT from the +CSMP parameters (block 0x1119): its first octet (the
// relative validity format when it is no SUBMIT), validity, PID and class.
bool SubmitFromSettings(t_spm_SubmitMessageTPDU* pp_Tpdu) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_CsmpBlock);
  if (p == nullptr) return false;
  const u8 fo = (p[k_FoAt] & 0x03) == SPM_MTI_SUBMIT ? p[k_FoAt] : 0x11;
  pp_Tpdu->v_BitFieldByte1.v_Octet = static_cast<u8>(fo & ~0x03);
  pp_Tpdu->v_MsgRef = 255;
  std::memcpy(&pp_Tpdu->u_VP, p, sizeof pp_Tpdu->u_VP);
  spm2_11DecodePID(p[k_PidAt], &pp_Tpdu->s_PID);
  spm2_12DecodeDCS(p[k_DcsAt], &pp_Tpdu->s_DCS, false);
  return true;
}

// A message (status, the centre's field, the TPDU) to the handset's store: at index vp_Index,
// or in its first free slot for 0.
u8 SaveInHandset(const u8* pp_Record, u8 vp_Index = 0) {
  t_spm_AppiMeSaveReq q;
  std::memset(&q, 0xFF, sizeof q);
  q.v_MsgId = vp_Index;
  std::memcpy(q.a_StatusAndMessagePdu, pp_Record, sizeof q.a_StatusAndMessagePdu);
  return atp6_AskSpv(PROCESS_MMI, APPI_SMS_MESAVE_MSG_REQ, &q, sizeof q);
}

// The entered message (Ctrl-Z): +CMGS sends it, +CMGW stores it.
u8 MessageEntered(const u8* pp_Text, u16 vp_Len) {
  const bool v_Save = CommandIs("CMGW");
  if (!atp_SmsTextMode()) {
    if (v_Save) {
      t_spm_AppiSaveMsgPduReq r;
      std::memset(&r, 0xFF, sizeof r);
      u8 a_Pdu[SPM_PDU_SIZE];
      if (!TakePdu(pp_Text, vp_Len, a_Pdu)) return ATP_ERROR;
      // A stored outgoing message is a SUBMIT, a received one a DELIVER.
      const u8 v_Type = spm2_155GetTypePDU(a_Pdu, SPM_PDU_SIZE);
      const bool v_Out = s_atp_Entry.v_Status == SPM_STATUS_TO_BE_SENT || s_atp_Entry.v_Status == SPM_STATUS_SENT;
      if (v_Type != (v_Out ? 1 : 0) || a_Pdu[0] >= SPM_RECORD_SIZE) return ATP_ERROR;
      if (atp_SmsMeWriteStore()) {
        a_Pdu[0] = s_atp_Entry.v_Status;
        return SaveInHandset(a_Pdu);
      }
      r.v_PosInSim = 0;
      r.a_StatusAndMessagePdu[0] = s_atp_Entry.v_Status;
      std::memcpy(r.a_StatusAndMessagePdu + 1, a_Pdu + 1, a_Pdu[0]);
      return atp6_AskSpv(PROCESS_SPM, APPI_SMS_SAVE_MSG_PDU_REQ, &r, sizeof r);
    }
    t_spm_AppiSendMsgPduReq r;
    std::memset(&r, 0xFF, sizeof r);
    if (!TakePdu(pp_Text, vp_Len, r.a_LengthAndMessagePdu)) return ATP_ERROR;
    r.v_RestrictionCmd = k_RestrictionSms;
    r.v_BearerType = v_atp_SMS_Bearer;
    return atp6_AskSpv(PROCESS_SPM, APPI_SMS_SEND_MSG_PDU_REQ, &r, sizeof r);
  }
  t_spm_SubmitMessageTPDU s;
  std::memset(&s, 0, sizeof s);
  if (!SubmitFromSettings(&s)) return ATP_ERROR;
  if (const u8 r = TakeText(pp_Text, vp_Len, s.a_UserData, &s.s_DCS); r != ATP_OK) return r;
  t_upv_ShortPhoneNumber s_Sca;
  BlockCentre(&s_Sca);  // none: the supervisor's default centre
  if (v_Save) {
    t_spm_AppiSaveMsgReq r;
    std::memset(&r, 0, sizeof r);
    r.v_PosInSim = 0;
    r.v_MessageStatus = s_atp_Entry.v_Status;
    r.s_ServCentAdd = s_Sca;
    if (s_atp_Entry.v_Status == SPM_STATUS_TO_BE_SENT || s_atp_Entry.v_Status == SPM_STATUS_SENT) {
      s.s_DestAdd = s_atp_Entry.s_Address;
      r.u_MsgTPDU.s_SubmitMessage = s;
    } else {
      // A received message: the originator, the text and its coding; no more messages to send.
      t_spm_DeliverMessageTPDU& d = r.u_MsgTPDU.s_DeliverMessage;
      d.v_BitFieldByte1.v_Octet = SPM_B1_MMS;
      d.s_OriAdd = s_atp_Entry.s_Address;
      d.s_PID = s.s_PID;
      d.s_DCS = s.s_DCS;
      std::memset(&d.u_SCTS, 0xFF, sizeof d.u_SCTS);
      std::memcpy(d.a_UserData, s.a_UserData, sizeof d.a_UserData);
    }
    if (atp_SmsMeWriteStore()) {
      // The handset's store keeps the message as a card record: encoded by the message codec.
      u8 a_Rec[SPM_PDU_SIZE];
      if (spm2_36EncodeStoreRecord(r.v_MessageStatus, &r.s_ServCentAdd, &r.u_MsgTPDU, a_Rec) != SPM_OK)
        return ATP_ERROR;
      return SaveInHandset(a_Rec);
    }
    return atp6_AskSpv(PROCESS_SPM, APPI_SMS_SAVE_MSG_REQ, &r, sizeof r);
  }
  t_spm_AppiSendMsgReq r;
  std::memset(&r, 0, sizeof r);
  r.v_RestrictionCmd = k_RestrictionSms;
  r.v_BearerType = v_atp_SMS_Bearer;
  r.v_MessageStatus = SPM_STATUS_TO_BE_SENT;
  r.s_ServCentAdd = s_Sca;
  s.s_DestAdd = s_atp_Entry.s_Address;
  r.u_MsgTPDU = s;
  return atp6_AskSpv(PROCESS_SPM, APPI_SMS_SEND_MSG_REQ, &r, sizeof r);
}

// The +CMGW stat as a record status: 27.005's 0-3 (PDU mode) or texts (text mode).
bool TakeStatus(u8 i) {
  static const u8 k_Status[4] = {SPM_STATUS_TO_BE_READ, SPM_STATUS_READ, SPM_STATUS_TO_BE_SENT, SPM_STATUS_SENT};
  static const char* const k_Text[4] = {"REC UNREAD", "REC READ", "STO UNSENT", "STO SENT"};
  s_atp_Entry.v_Status = SPM_STATUS_TO_BE_SENT;
  if (!atp_Given(i)) return true;
  if (!atp_SmsTextMode()) {
    u32 v;
    if (atp_Quoted(i) || !atp_ParamNumber(i, 0, &v) || v > 3) return false;
    s_atp_Entry.v_Status = k_Status[v];
    return true;
  }
  for (u8 k = 0; k < 4; ++k)
    if (atp5_106StringCmp(atp_Param(i), k_Text[k])) return s_atp_Entry.v_Status = k_Status[k], true;
  return false;
}

// The TP-MR of a sent length-led PDU (centre's field, first octet, TP-MR).
u8 SentReference(const u8* pp_Pdu) {
  const u16 at = static_cast<u16>(pp_Pdu[1] + 3u);
  return at <= pp_Pdu[0] && at < SPM_PDU_SIZE ? pp_Pdu[at] : 0;
}

// An unsolicited line framed by S3 S4.
void Report(const char* pp_Text) {
  char* w = a_atp_Result;
  w = atp3_215AddCRLF(w);
  w = atp_AddText(w, pp_Text);
  atp_SendUpTo(atp3_215AddCRLF(w));
}

}  // namespace

char* atp_HexOctets(char* pp_At, const u8* pp_Data, u16 vp_Len) {
  static const char k_Hex[] = "0123456789ABCDEF";
  for (u16 i = 0; i < vp_Len; ++i) {
    *pp_At++ = k_Hex[pp_Data[i] >> 4];
    *pp_At++ = k_Hex[pp_Data[i] & 0xF];
  }
  return pp_At;
}

bool atp_SmsTextMode() { return atp_Field(ATP_BLK_BITFIELDS2, 9, 1) == 1; }

// ---- +CMGS, +CMGW ---------------------------------------------------------------------------------
u8 atp5_63CMGSWSetCmd() {
  const bool v_Save = CommandIs("CMGW");
  std::memset(&s_atp_Entry, 0, sizeof s_atp_Entry);
  s_atp_Entry.v_Status = SPM_STATUS_TO_BE_SENT;
  if (!atp_SmsTextMode()) {
    // <length>[,<stat>]: the TPDU's octets, decimal, at most three digits.
    const char* p = atp_Param(0);
    u32 v;
    if (atp_Quoted(0) || std::strlen(p) > 3 || !atp_ParamNumber(0, 0, &v) || !atp_Given(0) || v > 255) return ATP_ERROR;
    s_atp_Entry.v_TpduLength = static_cast<u8>(v);
    if (!v_Save && atp_Given(1)) return ATP_ERROR;
    if (v_Save && !TakeStatus(1)) return ATP_ERROR;
  } else {
    // <da>[,<toda>] (+CMGW: <oa/da>[,<tooa/toda>[,<stat>]], every one optional).
    if (!v_Save || atp_Given(0)) {
      if (!TakeAddress(0)) return ATP_ERROR;
    } else if (atp_Given(1)) {
      return ATP_ERROR;
    }
    if (v_Save && !TakeStatus(2)) return ATP_ERROR;
  }
  atp1_54StartSmsEntry(atp_SmsTextMode() ? 0 : 1, MessageEntered);
  return ATP_OK;
}

// ---- +CMSS ----------------------------------------------------------------------------------------
u8 atp5_64CMSSSetCmd() {
  u32 v;
  std::memset(&s_atp_Entry, 0, sizeof s_atp_Entry);
  if (!atp_ParamNumber(0, 0, &v) || v < 1 || v > 255) return Cms(321);
  if (atp_Given(0 + 1) && !TakeAddress(1)) return ATP_ERROR;
  if (!atp_Given(1) && atp_Given(2)) return ATP_ERROR;
  s_atp_Entry.v_Index = static_cast<u8>(v);
  if (atp_SmsMeWriteStore()) {
    if (v > SMS_ME_RECORDS) return Cms(321);
    t_spm_AppiMeReadReq q;
    std::memset(&q, 0, sizeof q);
    q.v_MsgId = static_cast<u8>(v);
    q.v_ListId = 15;
    q.v_ListStatus = 0x1E;  // every status but unread: a read of the message changes nothing
    return atp6_AskSpv(PROCESS_MMI, APPI_SMS_MEREAD_MSG_REQ, &q, sizeof q);
  }
  const t_spm_AppiReadMsgReq r{0, 15, 0x1F, 0, 0xFF, static_cast<u8>(v)};
  return atp6_AskSpv(PROCESS_SPM, APPI_SMS_READ_MSG_PDU_REQ, &r, sizeof r);
}

namespace {
// The stored message of +CMSS (status, the centre's field, the TPDU; vp_Size octets): an
// outgoing one (stored sent or unsent) goes again, to the new destination when one was given.
t_RtkState CmssSend(const u8* rec, u16 vp_Size) {
  const u8 v_Tpdu = spm2_108GetLengthOfTpduSms(rec, vp_Size);
  if (rec[0] == SPM_STATUS_FREE || rec[1] > 11 || v_Tpdu == 255 || 2u + rec[1] + v_Tpdu > vp_Size)
    return atp6_EndSpvCommand(Cms(321));
  if (rec[0] != SPM_STATUS_SENT && rec[0] != SPM_STATUS_TO_BE_SENT) return atp6_EndSpvCommand(Cms(302));
  t_spm_AppiSendMsgPduReq r;
  std::memset(&r, 0xFF, sizeof r);
  r.v_RestrictionCmd = k_RestrictionSms;
  r.v_BearerType = v_atp_SMS_Bearer;
  r.a_LengthAndMessagePdu[0] = static_cast<u8>(1u + rec[1] + v_Tpdu);
  std::memcpy(r.a_LengthAndMessagePdu + 1, rec + 1, r.a_LengthAndMessagePdu[0]);
  if (s_atp_Entry.s_Address.a_PhoneNumber[0] != 0 &&
      spm2_112EncodeNewDaInLengthAndMsgPdu(r.a_LengthAndMessagePdu, &s_atp_Entry.s_Address) != SPM_OK)
    return atp6_EndSpvCommand(Cms(304));
  atp6_AskSpv(PROCESS_SPM, APPI_SMS_SEND_MSG_PDU_REQ, &r, sizeof r);
  return nullptr;
}
}  // namespace

t_RtkState atp12_CmssReadCnf(const u8* pp_Body, u16 vp_Len, bool vp_Error) {
  if (vp_Error) return atp6_EndSpvCommand(Cms(vp_Len >= 2 ? atp1_117ExtractCMSError(pp_Body[0], pp_Body[1]) : 321));
  t_spm_AppiReadMsgPduCnf c;
  std::memset(&c, 0xFF, sizeof c);
  std::memcpy(&c, pp_Body, vp_Len < sizeof c ? vp_Len : sizeof c);
  return CmssSend(c.a_StatusAndMessagePdu, SPM_RECORD_SIZE);
}

t_RtkState atp12_CmssMeReadCnf(const u8* pp_Body, u16 vp_Len) {
  t_spm_AppiMeReadCnf c;
  std::memset(&c, 0, sizeof c);
  if (vp_Len < sizeof c) return atp6_EndSpvCommand(Cms(321));
  std::memcpy(&c, pp_Body, sizeof c);
  std::memcpy(s_atp_Entry.a_Record, c.a_StatusAndMessagePdu, sizeof s_atp_Entry.a_Record);
  return CmssSend(c.a_StatusAndMessagePdu, SPM_PDU_SIZE);
}

// The handset store's save: +CMGW's index (none: the store is full, 27.005's memory full);
// for +CMSS the sent mark is written and the reference the send got is the answer.
t_RtkState atp12_MeSaveCnf(const u8* pp_Body, u16 vp_Len) {
  char t[8];
  if (CommandIs("CMSS")) {
    std::snprintf(t, sizeof t, "%u", s_atp_Entry.v_Mr);
  } else {
    if (vp_Len < sizeof(t_spm_AppiMeSaveCnf) || pp_Body[0] == 0) return atp6_EndSpvCommand(Cms(322));
    std::snprintf(t, sizeof t, "%u", pp_Body[0]);
  }
  atp_ExtendedAnswer(t);
  return atp6_EndSpvCommand(ATP_OK);
}

// The supervisor's answers to a send (+CMGS, +CMSS: the reference) and a save (+CMGW: the
// record); a refusal as 27.005's +CMS ERROR.
t_RtkState atp12_SendSaveAnswer(u16 vp_Op, const u8* pp_Body, u16 vp_Len) {
  if ((vp_Op & 7) == 2)
    return atp6_EndSpvCommand(Cms(vp_Len >= 2 ? atp1_117ExtractCMSError(pp_Body[0], pp_Body[1]) : 500));
  char t[8];
  if (vp_Op == APPI_SMS_SAVE_MSG_CNF || vp_Op == APPI_SMS_SAVE_MSG_PDU_CNF) {
    if (vp_Len < 1 || pp_Body[0] == 0) return atp6_EndSpvCommand(Cms(500));
    std::snprintf(t, sizeof t, "%u", pp_Body[0]);
  } else if (vp_Op == APPI_SMS_SEND_MSG_PDU_CNF) {
    t_spm_AppiSendMsgPduCnf c;
    std::memset(&c, 0, sizeof c);
    std::memcpy(&c, pp_Body, vp_Len < sizeof c ? vp_Len : sizeof c);
    std::snprintf(t, sizeof t, "%u", SentReference(c.a_LengthAndMessagePdu));
    // +CMSS of an unsent message of the handset's store: the stored copy is marked sent first.
    if (CommandIs("CMSS") && atp_SmsMeWriteStore() && s_atp_Entry.a_Record[0] == SPM_STATUS_TO_BE_SENT) {
      s_atp_Entry.v_Mr = SentReference(c.a_LengthAndMessagePdu);
      s_atp_Entry.a_Record[0] = SPM_STATUS_SENT;
      SaveInHandset(s_atp_Entry.a_Record, s_atp_Entry.v_Index);
      return nullptr;
    }
  } else {
    t_spm_AppiSendMsgCnf c;
    std::memset(&c, 0, sizeof c);
    std::memcpy(&c, pp_Body, vp_Len < sizeof c ? vp_Len : sizeof c);
    std::snprintf(t, sizeof t, "%u", c.u_MsgTPDU.v_MsgRef);
  }
  atp_ExtendedAnswer(t);
  return atp6_EndSpvCommand(ATP_OK);
}

// ---- +CGSMS ---------------------------------------------------------------------------------------
// The 27.007 10.1.20 services: 0 packet domain, 1 circuit switched, 2 packet domain preferred, 3
// circuit switched preferred. The handset's bearers are circuit-switched or GPRS, the SMS
// supervisor falling back to circuit-switched while the packet service is not available: 0 and
// 2 take GPRS, 1 and 3 circuit-switched; the read form gives the service chosen.
namespace {
u8 v_atp_CgsmsService = 1;
}
u8 atp5_75CGSMSSetCmd() {
  if (!atp_Given(0)) return ATP_OK;
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 3) return atp5_117ReturnCMEError(3);
  const bool v_Packet = v == 0 || v == 2;
  // Class CC (the code of block 0x0700 word 5) has no packet service to send on.
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_ClassBlock);
  if (v_Packet && (p == nullptr || (p[11] & 7) == 0)) return ATP_ERROR;
  v_atp_SMS_Bearer = v_Packet ? 1 : 0;
  v_atp_CgsmsService = static_cast<u8>(v);
  return ATP_OK;
}
u8 atp3_74CGSMSTestCmd() { return atp_ExtendedAnswer("(0-3)"); }
u8 atp3_75CGSMSReadCmd() {
  char t[4];
  std::snprintf(t, sizeof t, "%u", v_atp_CgsmsService);
  return atp_ExtendedAnswer(t);
}

// ---- New messages ---------------------------------------------------------------------------------
// atp1_50SmsReceiveMsgInd: the SMS supervisor's PDU indication of a message it stored
// {bearer, record, status, length-led PDU}. +CNMI mt 1 (and class 2 with mt 2) report its
// record as +CMTI: "SM",<index> (+CMTI: "ME",<index> for the indication of a message the handset's
// store kept); mt 2 prints the message itself (+CMT: ,<length> and the PDU); mt 0 nothing.
t_RtkState atp1_50SmsReceiveMsgInd(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  if (n < 4) return nullptr;
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_CnmiBlock);
  const u8 v_Mode = p != nullptr ? static_cast<u8>(p[0] >> 6) : 0, v_Mt = p != nullptr ? (p[0] >> 4) & 3 : 0;
  if (v_Mt == 0 || v_Mode == 0) return nullptr;
  u8 a_Pdu[SPM_PDU_SIZE];
  std::memset(a_Pdu, 0xFF, sizeof a_Pdu);
  const u16 v_Avail = static_cast<u16>(n - 3);
  std::memcpy(a_Pdu, b + 3, v_Avail < sizeof a_Pdu ? v_Avail : sizeof a_Pdu);
  const u8 v_Pos = b[1];
  const bool v_Me = m->v_OperationType == APPI_SMS_RECEIVE_MSG_ME_PDU_IND;
  t_spm_Sms s_Msg;
  std::memset(&s_Msg, 0, sizeof s_Msg);
  const bool v_Decoded = spm2_3DecodeLengthLed(a_Pdu, sizeof a_Pdu, &s_Msg, 255) == SPM_OK;
  const u8 v_Class = v_Decoded ? s_Msg.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.s_DCS.v_Class : SPM_NO_CLASS;
  const u8 v_Tpdu = spm2_108GetLengthOfTpduSms(a_Pdu, sizeof a_Pdu);
  const bool v_Index = v_Mt == 1 || (v_Mt == 2 && v_Class == 2) || (v_Mt == 3 && v_Class != 3) || v_Tpdu == 255 ||
                       a_Pdu[1] > 11 || 1u + a_Pdu[1] + v_Tpdu > SPM_PDU_SIZE - 1u;
  char t[96];
  if (v_Index) {
    if (v_Pos == 0) return nullptr;  // kept nowhere the PC could read it
    std::snprintf(t, sizeof t, "+CMTI: \"%s\",%u", v_Me ? "ME" : "SM", v_Pos);
    Report(t);
    return nullptr;
  }
  char* w = a_atp_Result;
  w = atp3_215AddCRLF(w);
  if (atp_SmsTextMode() && v_Decoded) {
    // Text mode: "+CMT: <oa>,,<scts>", then the text (27.005 3.4.1).
    w = atp_SmsTextRecord(s_Msg, ATP_SMS_TEXT_REPORT, atp_AddText(w, "+CMT: "), a_atp_Result + ATP_RESULT_SIZE - 4);
  } else {
    std::snprintf(t, sizeof t, "+CMT: ,%u", v_Tpdu);
    w = atp3_215AddCRLF(atp_AddText(w, t));
    w = atp_HexOctets(w, a_Pdu + 1, static_cast<u16>(1u + a_Pdu[1] + v_Tpdu));
  }
  atp_SendUpTo(atp3_215AddCRLF(w));
  return nullptr;
}

// atp12_StatusReportInd: a SMS-STATUS-REPORT the SMS supervisor received {the sent message's
// record, the report's record (0: not on the card), status, centre, the decoded TPDU}. +CNMI ds 1
// prints it (27.005 3.4.1: PDU mode "+CDS: <length>" and the centre's field and TPDU in
// hexadecimal; text mode "+CDS: <fo>,<mr>,<ra>,<tora>,<scts>,<dt>,<st>"), ds 2 its record as
// "+CDSI: "SM",<index>"; ds 0 and +CNMI mode 0 nothing.
t_RtkState atp12_StatusReportInd(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (upv_BodyLen(m) < sizeof(t_spm_AppiReceiveStatusReportInd)) return nullptr;
  t_spm_AppiReceiveStatusReportInd r;
  std::memcpy(&r, upv_Body(m), sizeof r);
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_CnmiBlock);
  const u8 v_Mode = p != nullptr ? static_cast<u8>(p[0] >> 6) : 0, v_Ds = p != nullptr ? p[0] & 3 : 0;
  if (v_Mode == 0 || v_Ds == 0) return nullptr;
  char t[48];
  if (v_Ds == 2) {
    if (r.v_SRPosInSim == 0) return nullptr;  // kept nowhere the PC could read it
    std::snprintf(t, sizeof t, "+CDSI: \"SM\",%u", r.v_SRPosInSim);
    Report(t);
    return nullptr;
  }
  if (v_Ds != 1) return nullptr;
  t_spm_Sms s_Msg;
  std::memset(&s_Msg, 0, sizeof s_Msg);
  s_Msg.v_Status = SPM_STATUS_SR_TO_BE_READ;
  s_Msg.s_ServCentAdd = r.s_ServCentAdd;
  s_Msg.u_SmsTPDU.u_MsgTPDU.s_StatusReport = r.s_SRTPDU;
  s_Msg.u_SmsTPDU.u_MsgTPDU.s_StatusReport.s_RecipAdd.a_PhoneNumber[sizeof r.s_SRTPDU.s_RecipAdd.a_PhoneNumber - 1] = 0;
  s_Msg.s_ServCentAdd.a_PhoneNumber[sizeof r.s_ServCentAdd.a_PhoneNumber - 1] = 0;
  char* w = atp3_215AddCRLF(a_atp_Result);
  if (atp_SmsTextMode()) {
    w = atp_SmsTextRecord(s_Msg, ATP_SMS_TEXT_REPORT, atp_AddText(w, "+CDS: "), a_atp_Result + ATP_RESULT_SIZE - 4);
  } else {
    u8 a_Pdu[SPM_PDU_SIZE];
    std::memset(a_Pdu, 0xFF, sizeof a_Pdu);
    if (spm2_35EncodeSms(&s_Msg, a_Pdu) != SPM_OK) return nullptr;
    // Length-led: octet 0 the octets that follow, octet 1 the centre's length, then the TPDU.
    if (a_Pdu[1] > 11 || a_Pdu[0] <= 1u + a_Pdu[1] || a_Pdu[0] > SPM_PDU_SIZE - 1u) return nullptr;
    const u8 v_Tpdu = static_cast<u8>(a_Pdu[0] - 1u - a_Pdu[1]);
    std::snprintf(t, sizeof t, "+CDS: %u", v_Tpdu);
    w = atp3_215AddCRLF(atp_AddText(w, t));
    w = atp_HexOctets(w, a_Pdu + 1, static_cast<u16>(1u + a_Pdu[1] + v_Tpdu));
  }
  atp_SendUpTo(atp3_215AddCRLF(w));
  return nullptr;
}

// A message's user data (TP-UDL and TP-UD as the codec keeps them) as text for the PC
// (UTF-8): the default alphabet's text, UCS-2 converted (8-bit data is the callers' to write
// in hexadecimal).
char* atp_SmsUserText(u8 vp_Alphabet, bool vp_Udhi, const u8* pp_Raw, char* pp_At, const char* pp_End) {
  char* w = pp_At;
  u8 a_Ud[SPM_USER_DATA_SIZE + 2];
  std::memset(a_Ud, 0, sizeof a_Ud);
  t_spm_ConcatInfo s_Concat;
  if (spm4_100DecodeUDHAndUDInBasicFormat(pp_Raw, SPM_USER_DATA_SIZE, vp_Alphabet, true, vp_Udhi, &s_Concat, a_Ud,
                                          false) != SPM_OK)
    return w;
  if (vp_Alphabet == SPM_ALPHABET_UCS2 && a_Ud[0] == UPV_UCS2_80) {
    const u8 n = a_Ud[1] < (SPM_USER_DATA_SIZE - 2) / 2 ? a_Ud[1] : (SPM_USER_DATA_SIZE - 2) / 2;
    for (u8 i = 0; i < n && w + 3 < pp_End; ++i)
      w = atp_Utf8Encode(static_cast<u16>(a_Ud[2 + 2 * i] << 8 | a_Ud[3 + 2 * i]), w);
    return w;
  }
  for (u16 i = 0; i < SPM_USER_DATA_SIZE && a_Ud[i] != 0 && w < pp_End; ++i) *w++ = static_cast<char>(a_Ud[i]);
  return w;
}

namespace {
// 27.005's <toa>: the TON/NPI octet as on the air.
unsigned Toa(const t_upv_ShortPhoneNumber& pp_N) {
  return pp_N.v_TonNpi == 0xFF || pp_N.v_TonNpi == 0 ? (pp_N.a_PhoneNumber[0] == '+' ? 145u : 129u) : pp_N.v_TonNpi;
}
// A quoted address.
char* Quoted(char* w, const char* pp_Text) {
  char t[32];
  std::snprintf(t, sizeof t, "\"%.22s\"", pp_Text);
  return atp_AddText(w, t);
}
// A quoted 27.005 time from the codec's text fields.
char* Time(char* w, const t_spm_AsoluteTime& a) {
  char t[32];
  std::snprintf(t, sizeof t, "\"%.2s/%.2s/%.2s,%.2s:%.2s:%.2s%.1s%.2s\"", a.a_Year, a.a_Month, a.a_Day, a.a_Hour,
                a.a_Minute, a.a_Second, a.a_DiffSign, a.a_TimeZone);
  return atp_AddText(w, t);
}
char* Number(char* w, unsigned vp_Value, bool vp_Comma = true) {
  char t[8];
  std::snprintf(t, sizeof t, vp_Comma ? ",%u" : "%u", vp_Value);
  return atp_AddText(w, t);
}
}  // namespace

char* atp_SmsTextRecord(const t_spm_Sms& pp_Msg, u8 vp_Form, char* pp_At, const char* pp_End) {
  char* w = pp_At;
  const bool v_Csdh = atp_Field(ATP_BLK_BITFIELDS2, 8, 1) == 1;
  const t_spm_MessageTPDU& u = pp_Msg.u_SmsTPDU.u_MsgTPDU;
  const u8 st = pp_Msg.v_Status;
  if (st == SPM_STATUS_SR_READ || st == SPM_STATUS_SR_TO_BE_READ) {
    // <fo>,<mr>,<ra>,<tora>,<scts>,<dt>,<st>: no text.
    const t_spm_StatusReportTPDU& r = u.s_StatusReport;
    w = Number(w, (r.v_BitFieldByte1.v_Octet & ~0x03u) | SPM_MTI_STATUS_REPORT, false);
    w = Number(w, r.v_MsgRef);
    w = Quoted(atp_AddText(w, ","), r.s_RecipAdd.a_PhoneNumber);
    w = Number(w, Toa(r.s_RecipAdd));
    w = Time(atp_AddText(w, ","), r.u_SCTS.s_AbsTime);
    w = Time(atp_AddText(w, ","), r.u_DT.s_AbsTime);
    return Number(w, r.v_PreviousMsgStatus);
  }
  const bool v_Submit = st == SPM_STATUS_SENT || st == SPM_STATUS_TO_BE_SENT;
  const t_spm_DeliverMessageTPDU& d = u.s_DeliverMessage;
  const t_spm_SubmitMessageTPDU& sb = u.s_SubmitMessage;
  const t_upv_ShortPhoneNumber& a = v_Submit ? sb.s_DestAdd : d.s_OriAdd;
  const u8 fo = v_Submit ? static_cast<u8>((sb.v_BitFieldByte1.v_Octet & ~0x03u) | SPM_MTI_SUBMIT)
                         : static_cast<u8>(d.v_BitFieldByte1.v_Octet & ~0x03u);
  const u8 v_Alphabet = v_Submit ? sb.s_DCS.v_Alphabet : d.s_DCS.v_Alphabet;
  const u8* ud = v_Submit ? sb.a_UserData : d.a_UserData;
  const bool v_Udhi = (fo & SPM_B1_UDHI) != 0;
  // The text first, to know its length in characters.
  char a_Text[2 * SPM_USER_DATA_SIZE + 8];
  char* e = a_Text;
  if (v_Udhi || v_Alphabet == SPM_ALPHABET_8_BIT_DATA) {
    // Data and texts with a header: the octets of TP-UD in hexadecimal.
    u16 n = v_Alphabet == SPM_ALPHABET_7_BIT ? static_cast<u16>((ud[0] * 7u + 7) / 8) : ud[0];
    if (n > SPM_USER_DATA_SIZE - 1) n = SPM_USER_DATA_SIZE - 1;
    e = atp_HexOctets(e, ud + 1, n);
  } else {
    e = atp_SmsUserText(v_Alphabet, false, ud, a_Text, a_Text + sizeof a_Text - 1);
  }
  unsigned v_Chars = 0;
  for (const char* q = a_Text; q < e; ++q)
    if ((static_cast<u8>(*q) & 0xC0) != 0x80) ++v_Chars;
  if (v_Udhi || v_Alphabet == SPM_ALPHABET_8_BIT_DATA) v_Chars /= 2;
  w = Quoted(w, a.a_PhoneNumber);
  w = atp_AddText(w, ",");  // no phonebook name
  if (!v_Submit) {
    w = Time(atp_AddText(w, ","), d.u_SCTS.s_AbsTime);
  } else if (vp_Form == ATP_SMS_TEXT_LIST) {
    w = atp_AddText(w, ",");  // no time stamp
  }
  if (v_Csdh) {
    w = Number(w, Toa(a));
    if (vp_Form != ATP_SMS_TEXT_LIST) {
      w = Number(w, fo);
      w = Number(w, spm2_39EncodePID(v_Submit ? &sb.s_PID : &d.s_PID));
      w = Number(w, spm2_40EncodeDCS(v_Submit ? &sb.s_DCS : &d.s_DCS));
      if (v_Submit) {
        // <vp>: relative as its number, absolute as a time, none empty.
        w = atp_AddText(w, ",");
        const u8 vpf = static_cast<u8>((fo >> 3) & 3);
        if (vpf == SPM_VPF_RELATIVE) w = Number(w, spm2_44EncodeRelativeTime(&sb.u_VP.s_RelTime), false);
        if (vpf == SPM_VPF_ABSOLUTE) w = Time(w, sb.u_VP.s_AbsTime);
      }
      w = Quoted(atp_AddText(w, ","), pp_Msg.s_ServCentAdd.a_PhoneNumber);
      w = Number(w, Toa(pp_Msg.s_ServCentAdd));
    }
    w = Number(w, v_Chars);
  }
  w = atp3_215AddCRLF(w);
  const u16 n = static_cast<u16>(e - a_Text);
  const u16 v_Room = static_cast<u16>(pp_End > w ? pp_End - w : 0);
  std::memcpy(w, a_Text, n < v_Room ? n : v_Room);
  return w + (n < v_Room ? n : v_Room);
}

// ---- Cell broadcast -------------------------------------------------------------------------------
// atp1_51SmsCbReceiveMsgInd: the cell-broadcast supervisor's page {length, the 88-octet page of
// GSM 03.41 9.4.1.2}. +CNMI bm 2 (mode not 0) prints it: PDU mode "+CBM: <length>" and the page
// in hexadecimal; text mode "+CBM: <sn>,<mid>,<dcs>,<page>,<pages>" and the text (the default
// alphabet; another coding in hexadecimal). The decoded page the supervisor also sends is not
// needed: each page is reported once.
t_RtkState atp1_51SmsCbReceiveMsgInd(t_RtkObject* pp_Obj) {
  constexpr u16 k_Page = 88, k_Header = 6;
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_CnmiBlock);
  if (p == nullptr || (p[0] >> 6) == 0 || ((p[0] >> 2) & 3) != 2) return nullptr;
  if (n < 1u + k_Page || b[0] != k_Page) return nullptr;  // not a whole page
  const u8* g = b + 1;
  char* w = atp3_215AddCRLF(a_atp_Result);
  char t[48];
  if (!atp_SmsTextMode()) {
    std::snprintf(t, sizeof t, "+CBM: %u", k_Page);
    w = atp3_215AddCRLF(atp_AddText(w, t));
    w = atp_HexOctets(w, g, k_Page);
  } else {
    std::snprintf(t, sizeof t, "+CBM: %u,%u,%u,%u,%u", static_cast<unsigned>(g[0] << 8 | g[1]),
                  static_cast<unsigned>(g[2] << 8 | g[3]), g[4], g[5] >> 4, g[5] & 0x0F);
    w = atp3_215AddCRLF(atp_AddText(w, t));
    // The default alphabet: coding groups 0000 and 0010-0011, and 01xx without compression or
    // another alphabet (GSM 03.38 5).
    const u8 dcs = g[4];
    const bool v_Default = (dcs & 0xF0) == 0x00 || (dcs & 0xE0) == 0x20 || (dcs & 0xF0) == 0x30 ||
                           ((dcs & 0xC0) == 0x40 && (dcs & 0x2C) == 0) || (dcs & 0xF4) == 0xF0;
    if (v_Default) {
      u8 a_Text[100];
      u16 v_Chars = spm4_120Decode7BitUserData(g + k_Header, k_Page - k_Header, 0, 93, a_Text, sizeof a_Text);
      while (v_Chars > 0 && (a_Text[v_Chars - 1] == '\r' || a_Text[v_Chars - 1] == '\n')) --v_Chars;  // padding
      std::memcpy(w, a_Text, v_Chars);
      w += v_Chars;
    } else {
      w = atp_HexOctets(w, g + k_Header, k_Page - k_Header);
    }
  }
  atp_SendUpTo(atp3_215AddCRLF(w));
  return nullptr;
}

// ---- Reports while the line is in online data -----------------------------------------------
namespace {

// The kept reports: each its whole message (kernel and APPI headers, then the body).
constexpr u8 k_HeldMax = 8;
constexpr u16 k_HeldSize = 256;
struct t_atp_HeldReport {
  alignas(t_MsgHeader) u8 a_Msg[k_HeldSize];
};
t_atp_HeldReport a_atp_Held[k_HeldMax];
u8 v_atp_HeldCount = 0;

void DropOldest() {
  std::memmove(a_atp_Held, a_atp_Held + 1, sizeof a_atp_Held[0] * (k_HeldMax - 1u));
  --v_atp_HeldCount;
}

}  // namespace

t_RtkState atp12_DataModeReport(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_CnmiBlock);
  if (p == nullptr || (p[0] >> 6) != 2) return nullptr;  // mode 0 or 1: not reported
  if (m->v_Length < sizeof(t_MsgHeader) || m->v_Length > k_HeldSize) return nullptr;
  if (v_atp_HeldCount == k_HeldMax) DropOldest();  // 27.005 3.4.1: the oldest gives way
  t_atp_HeldReport& h = a_atp_Held[v_atp_HeldCount++];
  std::memset(h.a_Msg, 0, sizeof h.a_Msg);
  std::memcpy(h.a_Msg, m, m->v_Length);
  return nullptr;
}

void atp12_FlushHeldReportsLater() {
  if (v_atp_HeldCount == 0) return;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_ATP_PS), Rtk_Identity(0, PROCESS_ATP_PS), ATP_HELD_REPORTS_IND,
                          atp_NewMsg(UPV_APPI_HEADER_SIZE, nullptr, 0));
}

// Each kept report through the handler that prints it in command mode, oldest first.
t_RtkState atp12_HeldReportsInd(t_RtkObject*) {
  while (v_atp_HeldCount > 0) {
    t_atp_HeldReport h = a_atp_Held[0];
    DropOldest();
    t_RtkObject o;
    std::memset(&o, 0, sizeof o);
    o.v_TypeOfObj = RTK_OBJ_MESSAGE;
    o.u_ReceivedObj.p_Message = reinterpret_cast<t_MsgHeader*>(h.a_Msg);
    switch (o.u_ReceivedObj.p_Message->v_OperationType) {
      case APPI_SMS_RECEIVE_MSG_PDU_IND:
      case APPI_SMS_RECEIVE_MSG_ME_PDU_IND:
        atp1_50SmsReceiveMsgInd(&o);
        break;
      case APPI_SMS_RECEIVE_STATUS_REPORT_IND:
        atp12_StatusReportInd(&o);
        break;
      default:
        atp1_51SmsCbReceiveMsgInd(&o);
        break;
    }
  }
  return nullptr;
}

t_RtkState atp12_DropHeldReports(t_RtkObject*) {
  v_atp_HeldCount = 0;
  return nullptr;
}
