// SMS supervisor: a received message from the network. It is classified (status report,
// over-the-air settings on port 49999, WAP push in text or on port 2948, ordinary message),
// stored on the SIM (EF SMS) or left to the handset's message store by class, PID and
// message-waiting group, answered with RP-ACK or RP-ERROR, and indicated to the applications;
// status reports are matched to the sent message by TP-MR; the message-waiting indications
// update EF VMWI (CPHS).
#include <algorithm>
#include <cstring>

#include "accessi.h"
#include "l23cmr.h"
#include "l23guf.h"
#include "rtkconf.h"
#include "spm_priv.h"
#include "upvsap.h"

u8 v_spm_BearerReceived = 0;
t_spm_OperatorDownload a_spm_OperatorDownloads[SPM_NB_OPERATOR_DOWNLOADS] = {};

namespace {

// The operator data download the message being stored is (0 none, 1 the first operator's, 2 the
// second's); v_spm_OperatorErasing: the second's record being emptied.
u8 v_spm_OperatorDownload = 0;
bool v_spm_OperatorErasing = false;
constexpr u8 k_OperatorFiles[SPM_NB_OPERATOR_DOWNLOADS][3] = {{11, 12, 17}, {46, 0, 0}};
constexpr u8 k_OperatorNbFiles[SPM_NB_OPERATOR_DOWNLOADS] = {3, 1};
constexpr u8 k_RefreshFileChange = 1;
constexpr char k_SecondOperatorOriginator[] = ">pers";
constexpr u8 k_ReplaceType1 = 1, k_FirstOperatorDcs = 0xF6, k_AlphaTonNpi = 0xD0, k_AlphaConfig = 255;

// 1 while a class-2 message just written to EF SMS is to be read back for its image.
u8 v_spm_SmsReadRequired = 0;

// The received message: the RP message (centre's field, then the TPDU) and its decoding.
u8 a_spm_Rp[SPM_PDU_SIZE] = {};
u16 v_spm_RpLen = 0;
t_spm_Sms s_spm_Received = {};
// Received messages to the handset's store first (+CPMS <mem3> "ME"); written by the AT parser's
// task, read here: one octet.
namespace {
volatile u8 v_spm_ReceivedInHandset = 0;
}
u8 v_spm_ExtendedMsg = SPM_EXT_SIM, v_spm_ReplacedATypeReplace = 0, v_spm_SRPosCorrespondingMsgInSim = 0;

// Three concatenated over-the-air settings messages tracked at once.
typedef struct st_spm_fragment_OTA {
  u8 v_MaxConcatOTA;  // 0: slot free
  u8 v_ReceivedConcatOTA;
  u8 v_ConcatOTARef;
} t_spm_fragment_OTA;
t_spm_fragment_OTA a_OTAFragmnetInfo[3] = {};

const t_spm_DeliverMessageTPDU& Deliver() { return s_spm_Received.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage; }

// TP-UDL of the DELIVER within the RP message, and the octets from it on (0: none).
const u8* UserDataOf(const u8* pp_Rp, u16 vp_Len, u16* pp_Avail) {
  *pp_Avail = 0;
  if (pp_Rp == nullptr || vp_Len < 1) return nullptr;
  const u16 fo = static_cast<u16>(pp_Rp[0] + 1u);
  if (fo + 2u > vp_Len) return nullptr;
  const u16 oa = spm2_47NbBytesForEncodedTPDUAdd(pp_Rp[fo + 1]);
  const u16 udl = static_cast<u16>(fo + 1u + oa + 2u + 7u);
  if (udl >= vp_Len) return nullptr;
  *pp_Avail = static_cast<u16>(vp_Len - udl);
  return pp_Rp + udl;
}

// The octets of TP-UD that exist (for 8-bit data TP-UDL counts octets).
u16 UdOctets(const u8* pp_Ud, u16 vp_Avail) {
  if (pp_Ud == nullptr || vp_Avail < 1) return 0;
  return pp_Ud[0] < vp_Avail - 1 ? pp_Ud[0] : static_cast<u16>(vp_Avail - 1);
}

t_RtkState Back() { return spm2_120GetBack(); }

// A callback-URL message (its text opens with "//CBURL "): the handset's store keeps it, whatever
// its class.
bool IsCallbackUrl(const t_spm_DeliverMessageTPDU& pp_Msg) {
  u16 avail = 0;
  const u8* ud = UserDataOf(a_spm_Rp, v_spm_RpLen, &avail);
  return sms5_13CheckCallbackUrl(ud, avail, pp_Msg.s_DCS.v_Alphabet,
                                 (pp_Msg.v_BitFieldByte1.v_Octet & SPM_B1_UDHI) != 0);
}

void SendDirect(u8 vp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  upv_SendSpv(PROCESS_SPM, vp_To, vp_Op, pp_Body, vp_Len);
}

// The text of a 7-bit message (its septets unpacked), at most vp_Max characters.
u16 Text7(const u8* pp_Ud, u16 vp_Avail, u8* pp_Out, u16 vp_Max) {
  if (pp_Ud == nullptr || vp_Avail < 2) return 0;
  return spm4_120Decode7BitUserData(pp_Ud + 1, static_cast<u16>(vp_Avail - 1), 0, pp_Ud[0], pp_Out, vp_Max);
}

void SendWap(const u8* pp_Ud, u16 vp_Avail) {
  t_spm_AppiReceiveMsgWapInd w;
  std::memset(&w, 0xFF, sizeof w);
  if (Deliver().s_DCS.v_Alphabet == SPM_ALPHABET_8_BIT_DATA) {
    const u16 n = UdOctets(pp_Ud, vp_Avail);
    w.v_LengthWap = static_cast<u8>(n < sizeof w.a_DataWap ? n : sizeof w.a_DataWap);
    std::memcpy(w.a_DataWap, pp_Ud + 1, w.v_LengthWap);
  } else {
    w.v_LengthWap = static_cast<u8>(Text7(pp_Ud, vp_Avail, w.a_DataWap, sizeof w.a_DataWap));
  }
  SendDirect(PROCESS_WNET, APPI_SMS_RECEIVE_MSG_WAP_IND, &w, sizeof w);
}

// A push announced in the text: it begins with "//WD" or "//PP ".
bool TextPush(u8 a, const u8* pp_Ud, u16 vp_Avail) {
  u8 t[6] = {};
  u16 n = 0;
  if (a == SPM_ALPHABET_8_BIT_DATA) {
    n = UdOctets(pp_Ud, vp_Avail);
    if (n > sizeof t - 1) n = sizeof t - 1;
    if (n != 0) std::memcpy(t, pp_Ud + 1, n);
  } else if (a == SPM_ALPHABET_7_BIT) {
    n = Text7(pp_Ud, vp_Avail, t, sizeof t - 1);
  }
  return (n >= 4 && std::memcmp(t, "//WD", 4) == 0) || (n >= 5 && std::memcmp(t, "//PP ", 5) == 0);
}

void SendOta(const u8* pp_Ud, u16 vp_Avail) {
  t_spm_AppiReceiveMsgOtaSettingInd o = {};
  const u16 n = UdOctets(pp_Ud, vp_Avail);
  o.v_LengthOTASetting = static_cast<u8>(n < sizeof o.a_OTASettingData ? n : sizeof o.a_OTASettingData);
  std::memcpy(o.a_OTASettingData, pp_Ud + 1, o.v_LengthOTASetting);
  SendDirect(PROCESS_MMI, APPI_SMS_RECEIVE_MSG_OTA_SETTING_IND, &o, sizeof o);
}

// The AT side's indications of messages handed to the handset's store, waiting for the store to
// answer with the slot it chose (APPI_SMS_MESTORED_MSG_IND, in the order the messages went).
// When more wait than this, the oldest goes out without a record (its store never answered).
// v_Owed: the network's answer for that message waits for the store's too (the supervisor
// waits in a_spm_WaitMeStored: it is the newest entry). v_Report: a status report, of which
// the AT side hears nothing here.
typedef struct st_spm_MePending {
  t_spm_AppiReceiveMsgPduInd s_Ind;
  bool v_Owed, v_Report;
} t_spm_MePending;
constexpr u8 k_MePendingMax = 4;
t_spm_MePending a_spm_MePending[k_MePendingMax] = {};
u8 v_spm_MePending = 0;

void HoldForTheHandsetStore(const t_spm_AppiReceiveMsgPduInd& rp_Ind, bool vp_Owed, bool vp_Report = false) {
  if (v_spm_MePending == k_MePendingMax) {
    if (!a_spm_MePending[0].v_Report)
      SendDirect(PROCESS_ATPCTM, APPI_SMS_RECEIVE_MSG_PDU_IND, &a_spm_MePending[0].s_Ind,
                 sizeof a_spm_MePending[0].s_Ind);
    std::memmove(a_spm_MePending, a_spm_MePending + 1, sizeof a_spm_MePending[0] * (k_MePendingMax - 1u));
    --v_spm_MePending;
  }
  a_spm_MePending[v_spm_MePending++] = {rp_Ind, vp_Owed, vp_Report};
}

t_TimerID MeStoreTimer() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_SPM), SPM_TIMER_ME_STORE); }
constexpr u8 k_SupervisorTask = 14;

// The network's answer now waits for the handset store's (at most SPM_ME_STORE_TICKS).
t_RtkState WaitForTheHandsetStore() {
  RtkStopTimer(MeStoreTimer());
  RtkStartTimer(MeStoreTimer(), k_SupervisorTask, SPM_ME_STORE_TICKS, RTK_TIMER_ONE_SHOT, 0);
  return a_spm_WaitMeStored;
}

// "Indicate": the decoded message to the user interface, the RP message to the AT side (a
// message for the handset's store once the store has said where it keeps it). vp_Owed: the
// store is to keep the message, and the network hears of it once the store has answered.
void Indicate(u8 vp_Pos, bool vp_Owed = false) {
  t_spm_AppiReceiveMsgPduInd p = {};
  p.v_BearerType = v_spm_BearerReceived;
  p.v_PosInSim = vp_Pos;
  p.v_MessageStatus = s_spm_Received.v_Status;
  p.a_LengthAndMessagePdu[0] = static_cast<u8>(v_spm_RpLen);
  std::memcpy(p.a_LengthAndMessagePdu + 1, a_spm_Rp, v_spm_RpLen);
  if (vp_Pos == 0 && v_spm_ExtendedMsg == SPM_EXT_HANDSET)
    HoldForTheHandsetStore(p, vp_Owed);
  else
    SendDirect(PROCESS_ATPCTM, APPI_SMS_RECEIVE_MSG_PDU_IND, &p, sizeof p);
  t_spm_AppiReceiveMsgInd ind = {};
  ind.v_BearerType = v_spm_BearerReceived;
  ind.v_ExtendedMsg = v_spm_ExtendedMsg;
  ind.v_PosInSim = vp_Pos;
  ind.v_MessageStatus = s_spm_Received.v_Status;
  ind.v_ReplacedATypeReplace = v_spm_ReplacedATypeReplace;
  v_spm_ReplacedATypeReplace = 0;
  ind.v_PortAddressSource = v_spm_PortAddressSource;
  ind.v_PortAddressDestination = v_spm_PortAddressDestination;
  ind.v_PortAddressPresent = v_spm_PortAddressPresent;
  ind.s_ServCentAdd = s_spm_Received.s_ServCentAdd;
  ind.u_MsgTPDU = s_spm_Received.u_SmsTPDU.u_MsgTPDU;
  spm0_SendAppi(PROCESS_MMI, APPI_SMS_RECEIVE_MSG_IND, &ind, sizeof ind);
}

void IndicateReport(u8 vp_Pos) {
  t_spm_AppiReceiveMsgInd ind = {};
  ind.v_BearerType = v_spm_BearerReceived;
  ind.v_ExtendedMsg = v_spm_ExtendedMsg;
  ind.v_PosInSim = vp_Pos;
  ind.v_MessageStatus = s_spm_Received.v_Status;
  ind.s_ServCentAdd = s_spm_Received.s_ServCentAdd;
  ind.u_MsgTPDU = s_spm_Received.u_SmsTPDU.u_MsgTPDU;
  spm0_SendAppi(PROCESS_MMI, APPI_SMS_RECEIVE_MSG_IND, &ind, sizeof ind);
  t_spm_AppiReceiveStatusReportInd r = {};
  r.v_PosInSim = v_spm_SRPosCorrespondingMsgInSim;
  r.v_SRPosInSim = vp_Pos;
  r.v_MessageStatus = s_spm_Received.v_Status;
  r.s_ServCentAdd = s_spm_Received.s_ServCentAdd;
  r.s_SRTPDU = s_spm_Received.u_SmsTPDU.u_MsgTPDU.s_StatusReport;
  spm0_SendAppi(PROCESS_MMI, APPI_SMS_RECEIVE_STATUS_REPORT_IND, &r, sizeof r);
}

bool HasSpecial() {
  for (const t_spm_SpecialMsg& e : a_spm_SpecialMsg)
    if (e.v_WaitingIndication != 0) return true;
  return false;
}

// The end of a reception: the indication when decided, the message-waiting indications.
t_RtkState Finish(bool vp_Indicate, u8 vp_Pos) {
  if (vp_Indicate) Indicate(vp_Pos);
  v_spm_PosInSim = 0;
  v_spm_ReplacedATypeReplace = 0;
  if (HasSpecial()) spm2_49SendSpecialIndication();
  return Back();
}

// EF SMS record r written with the received RP message behind status 3 (to be read).
bool WriteRecord(u8 vp_Record) {
  u8 rec[SPM_RECORD_SIZE];
  std::memset(rec, 0xFF, sizeof rec);
  rec[0] = SPM_STATUS_TO_BE_READ;
  const u16 n = v_spm_RpLen < SPM_RECORD_SIZE - 1 ? v_spm_RpLen : SPM_RECORD_SIZE - 1;
  std::memcpy(rec + 1, a_spm_Rp, n);
  return upv1_18SimAllowedRecordUpdReq(PROCESS_SPM, UPV_EF_SMS, vp_Record, sizeof rec, rec, SPM_RECORD_SIZE);
}

// spm2_26StoreReceivedMsg: class and PID type, and what the waiting groups ask.
bool StoreRule(bool* pp_Discard) {
  bool store = false, discard = false;
  for (const t_spm_SpecialMsg& e : a_spm_SpecialMsg) {
    if (e.v_WaitingIndication == 0) continue;
    store = store || e.v_MsgToBeStored == 1;
    discard = discard || e.v_MsgToBeStored == 2;
  }
  *pp_Discard = discard;
  const t_spm_DeliverMessageTPDU& d = Deliver();
  const bool type0 = d.s_PID.v_MsgType == 0;
  if (discard && !type0) return false;
  if (d.s_DCS.v_Class != 0 && !type0) return true;
  return store;
}

// The two operator data-download tests on the received DELIVER: 1 or 2, 0 neither.
u8 OperatorDownload() {
  const t_spm_DeliverMessageTPDU& d = Deliver();
  const t_spm_OperatorDownload& first = a_spm_OperatorDownloads[0];
  std::size_t n = 0;
  while (n < sizeof first.a_Originator && first.a_Originator[n] != 0) ++n;
  if (first.v_Mcc != 0 && n != 0 && d.s_PID.v_MsgType == k_ReplaceType1 && v_spm_EncodedDCS == k_FirstOperatorDcs &&
      std::strncmp(d.s_OriAdd.a_PhoneNumber, first.a_Originator, n) == 0 &&
      acc3_102CheckOperatorSimCard(first.v_Mcc, first.v_Mnc) == 1)
    return 1;
  const t_spm_OperatorDownload& second = a_spm_OperatorDownloads[1];
  if (second.v_Mcc != 0 && (v_spm_EncodedDCS == 0x00 || v_spm_EncodedDCS == 0xF2) &&
      d.s_OriAdd.v_TonNpi == k_AlphaTonNpi && d.s_OriAdd.v_Config == k_AlphaConfig &&
      std::strncmp(d.s_OriAdd.a_PhoneNumber, k_SecondOperatorOriginator, sizeof d.s_OriAdd.a_PhoneNumber) == 0 &&
      acc3_102CheckOperatorSimCard(second.v_Mcc, second.v_Mnc) == 1)
    return 2;
  return 0;
}

// spm3_05SendSpvSmsStoredInd: the files the stored message changed, to be read again: those of
// an operator's download, or for any other message 139 (no file of the table: the access process
// leaves it), the accumulated call meter and its maximum (38, 37).
void SendStoredInd(u8 vp_Operator) {
  static constexpr u8 k_OrdinaryFiles[3] = {139, 38, 37};
  const u8* files = vp_Operator != 0 ? k_OperatorFiles[vp_Operator - 1] : k_OrdinaryFiles;
  const u8 count = vp_Operator != 0 ? k_OperatorNbFiles[vp_Operator - 1] : 3;
  u8 b[2 + 3] = {k_RefreshFileChange, count};
  std::memcpy(b + 2, files, count);
  spm0_SendAppi(PROCESS_ACC, SPV_SMS_STORED_IND, b, static_cast<u16>(2 + count));
}

// The message goes to the handset's store: the network's answer waits for the store's (RP-ACK
// only once the message is kept). A class-0 message, which the store shows and does not keep,
// is acknowledged at once.
t_RtkState ToTheHandsetStore() {
  v_spm_ExtendedMsg = SPM_EXT_HANDSET;
  if (Deliver().s_DCS.v_Class == 0) {
    spm3_03SendCapiSmsReceiveRsp(0, 0);
    return Finish(true, 0);
  }
  Indicate(0, true);
  return WaitForTheHandsetStore();
}

// spm2_30StoreOrAckTheReceivedMsg.
t_RtkState StoreOrAck() {
  v_spm_SmsReadRequired = 0;
  v_spm_OperatorErasing = false;
  v_spm_OperatorDownload = OperatorDownload();
  bool discard = false;
  const t_spm_DeliverMessageTPDU& d = Deliver();
  const bool type0 = d.s_PID.v_MsgType == 0;
  v_spm_ExtendedMsg = SPM_EXT_HANDSET;
  if (!StoreRule(&discard)) {
    spm3_03SendCapiSmsReceiveRsp(0, 0);
    return Finish(!type0 && !discard, 0);
  }
  if (!spm_Allowed(spm2_4GetServiceStatus(1))) {
    spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_PROTOCOL_ERROR);
    return Finish(false, 0);
  }
  if (!sms3_72InitDone()) {
    spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_PROTOCOL_ERROR);
    v_spm_PosInSim = 0;
    return Back();
  }
  // A segment numbered beyond the twelve a concatenated message may have on the card is
  // kept as a message of its own.
  t_spm_ConcatInfo& c = s_spm_Received.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.s_ConcatInfo;
  if (c.v_ConcatFlag == 1 && c.v_ConcatSequencePos >= 13) c.v_ConcatFlag = 0;
  bool replaced = false;
  const u8 r = spm2_33GetPosToStoreSms(d.s_PID.v_MsgType, a_spm_Rp, v_spm_RpLen, &replaced);
  const u8 cls = d.s_DCS.v_Class;
  const bool me_full = sms2_5IsMeMemoryFull();
  const bool to_handset = v_spm_ReceivedInHandset != 0 && cls != 2 && !replaced;
  if (r != 0)
    v_spm_ExtendedMsg =
        (cls == 1 || cls == 3 || IsCallbackUrl(d) || to_handset) && !me_full ? SPM_EXT_HANDSET : SPM_EXT_SIM;
  else
    v_spm_ExtendedMsg = cls == 2 ? SPM_EXT_CLASS2_SIM_FULL : me_full ? SPM_EXT_NO_ROOM : SPM_EXT_HANDSET;
  switch (v_spm_ExtendedMsg) {
    case SPM_EXT_SIM:
      if (!WriteRecord(r)) {
        spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_PROTOCOL_ERROR);
        return Finish(false, 0);
      }
      SendStoredInd(v_spm_OperatorDownload);
      // A class-2 message is the card's: its image is made from the record read back.
      v_spm_SmsReadRequired = cls == 2 ? 1 : 0;
      v_spm_PosInSim = r;
      v_spm_ReplacedATypeReplace = replaced ? 1 : 0;
      return a_spm_WaitSapCnfForSms;
    case SPM_EXT_CLASS2_SIM_FULL:
      // Room in the handset's store: kept there and acknowledged (an RP-ERROR would make the
      // network deliver it again while the user already has it).
      if (!me_full) return ToTheHandsetStore();
      [[fallthrough]];
    case SPM_EXT_NO_ROOM:
      spm2_85UpdateSmssFileExt(true);
      spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_MEMORY_EXCEEDED);
      return Finish(true, 0);
    default:
      return ToTheHandsetStore();
  }
}

// The EF SMSR record (GSM 11.11 10.5.5) being written for the report just stored, 0 none.
u8 v_spm_SrLinkRecord = 0;
u8 a_spm_SrLink[SPM_SMSR_RECORD_SIZE];

// The EF SMSR record for a report of EF SMS record m: the one already linked to m (a later
// report replaces the earlier), else the first without a valid link; 0 none.
u8 SrRecordFor(u8 vp_Msg) {
  for (u8 k = 1; k <= v_spm_NbSmsrRecords; ++k)
    if (a_spm_StatusReportImage[k - 1] == vp_Msg) return k;
  for (u8 k = 1; k <= v_spm_NbSmsrRecords; ++k) {
    const u8 l = a_spm_StatusReportImage[k - 1];
    if (l == 0 || l > v_spm_NbSmsRecords) return k;
  }
  return 0;
}

// The report stored, and its message on the card: EF SMSR gets {the message's EF SMS record,
// the STATUS-REPORT TPDU, 0xFF filling}. True when the write went out.
bool WriteSrLink() {
  const u8 m = v_spm_SRPosCorrespondingMsgInSim;
  if (m == 0 || m > v_spm_NbSmsRecords || v_spm_StatusReportWhere != 1 || !spm_Allowed(spm2_4GetServiceStatus(3)) ||
      v_spm_RpLen == 0)
    return false;
  const u16 sc = static_cast<u16>(1u + a_spm_Rp[0]);
  if (sc >= v_spm_RpLen) return false;
  const u8 k = SrRecordFor(m);
  if (k == 0) return false;
  std::memset(a_spm_SrLink, 0xFF, sizeof a_spm_SrLink);
  a_spm_SrLink[0] = m;
  const u16 n = static_cast<u16>(v_spm_RpLen - sc);
  std::memcpy(a_spm_SrLink + 1, a_spm_Rp + sc, n < SPM_SMSR_RECORD_SIZE - 1 ? n : SPM_SMSR_RECORD_SIZE - 1);
  if (!upv1_18SimAllowedRecordUpdReq(PROCESS_SPM, SPM_EF_SMSR, k, sizeof a_spm_SrLink, a_spm_SrLink,
                                     SPM_SMSR_RECORD_SIZE))
    return false;
  v_spm_SrLinkRecord = k;
  return true;
}

// The sent message whose EF SMS status is being written "report received and stored" (0: none).
u8 v_spm_SrStatusRecord = 0;
constexpr u8 k_SentReportStored = 0x1D;  // GSM 11.11 10.5.3: MO sent, report requested, received, in EF SMSR

// The end of a stored report: RP-ACK and the report's indications.
t_RtkState ReportStored(u8 vp_Pos) {
  v_spm_SrLinkRecord = v_spm_SrStatusRecord = 0;
  spm3_03SendCapiSmsReceiveRsp(0, 0);
  IndicateReport(vp_Pos);
  v_spm_PosInSim = 0;
  return Back();
}

// spm2_74StoreAndAckTheReceivedSR.
t_RtkState StoreReport() {
  v_spm_SmsReadRequired = 0;
  const t_spm_StatusReportTPDU& sr = s_spm_Received.u_SmsTPDU.u_MsgTPDU.s_StatusReport;
  v_spm_SRPosCorrespondingMsgInSim = spm2_75SearchCorrespondingMsg(sr.v_MsgRef);
  if (v_spm_SRPosCorrespondingMsgInSim != 0) {
    t_spm_RecordImage& sent = a_spm_RecordImage[v_spm_SRPosCorrespondingMsgInSim - 1];
    sent.u_Info.s_SentInfo.v_StatusReportStatus = sr.v_PreviousMsgStatus;
  }
  if (!spm_Allowed(spm2_4GetServiceStatus(1))) {
    spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_PROTOCOL_ERROR);
    v_spm_PosInSim = 0;
    return Back();
  }
  const u8 r = v_spm_NbFreeSmsRecords != 0 ? spm2_27GetFirstFreeSmsRecord() : 0;
  v_spm_ExtendedMsg = r != 0 ? SPM_EXT_SIM : sms2_5IsMeMemoryFull() ? SPM_EXT_NO_ROOM : SPM_EXT_HANDSET;
  if (v_spm_ExtendedMsg == SPM_EXT_SIM && WriteRecord(r)) {
    v_spm_PosInSim = r;
    return a_spm_WaitSapCnfForSms;
  }
  if (v_spm_ExtendedMsg != SPM_EXT_NO_ROOM) {
    // The handset's store keeps it: acknowledged once kept, as a message.
    v_spm_ExtendedMsg = SPM_EXT_HANDSET;
    IndicateReport(0);
    HoldForTheHandsetStore({}, true, true);
    return WaitForTheHandsetStore();
  }
  spm2_85UpdateSmssFileExt(true);
  spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_MEMORY_EXCEEDED);
  IndicateReport(0);
  v_spm_PosInSim = 0;
  return Back();
}

// The WDP header of the user data (UDL first, then UDHL): a concatenation element's reference,
// count and position; a header that is a port element alone counts as found with zeros.
bool DeviceFindFieldValueInWDPHeaders(const u8* pp_Ud, u16 vp_Avail, u8* pp_HeaderLen, u16* pp_Ref, u8* pp_Max,
                                      u8* pp_Seq) {
  if (vp_Avail < 2) return false;
  const u8 h = pp_Ud[1];
  *pp_HeaderLen = h;
  const u16 end = static_cast<u16>(2u + h <= vp_Avail ? 2u + h : vp_Avail);
  u16 p = 2;
  while (p + 2u <= end) {
    const u8 id = pp_Ud[p], len = pp_Ud[p + 1];
    const u8* d = pp_Ud + p + 2;
    if (p + 2u + len > end) return false;
    if (id == 0x00 && len >= 3) {
      *pp_Ref = d[0], *pp_Max = d[1], *pp_Seq = d[2];
      return true;
    }
    if (id == 0x08 && len >= 4) {
      *pp_Ref = static_cast<u16>(d[0] << 8 | d[1]), *pp_Max = d[2], *pp_Seq = d[3];
      return true;
    }
    if (id == 0x05 && len + 2u == h) {
      *pp_Ref = 0, *pp_Max = 0, *pp_Seq = 0;
      return true;
    }
    p = static_cast<u16>(p + 2u + len);
  }
  return false;
}

// A connectionless WSP PDU (transaction id, PDU type, headers length, headers): its type;
// for a push (6) the octet behind the first header octet equal to the field code.
u8 DeviceFindFieldValueInWSPHeaders(const u8* pp_Pdu, u16 vp_Avail, u8 vp_Field, u8* pp_Value) {
  if (vp_Avail < 2) return 0xFF;
  const u8 type = pp_Pdu[1];
  if (type != 0x06 || vp_Avail < 3) return type;
  const u16 hl = pp_Pdu[2];
  for (u16 i = 0; i < hl && 3u + i + 1u < vp_Avail; ++i)
    if (pp_Pdu[3 + i] == vp_Field) {
      *pp_Value = pp_Pdu[3 + i + 1];
      break;
    }
  return type;
}

}  // namespace

namespace {
t_spm_WapPushFilter p_spm_WapPushFilter = nullptr;
}  // namespace

void spm9_SetWapPushFilter(t_spm_WapPushFilter pp_Filter) { p_spm_WapPushFilter = pp_Filter; }

bool IsWapPushSpamMessage(const t_upv_ShortPhoneNumber& pp_Sca) {
  if (p_spm_WapPushFilter == nullptr) return false;
  char sca[sizeof pp_Sca.a_PhoneNumber + 1] = {};
  std::memcpy(sca, pp_Sca.a_PhoneNumber, strnlen(pp_Sca.a_PhoneNumber, sizeof pp_Sca.a_PhoneNumber));
  return p_spm_WapPushFilter(sca);
}

bool spm9_ServiceCentreInUse(char* pp_Out, u32 vp_Size) {
  if (pp_Out == nullptr || vp_Size == 0) return false;
  pp_Out[0] = 0;
  t_upv_ShortPhoneNumber sca{};
  if (!spm2_105DefaultSca(&sca)) return false;
  const std::size_t n = std::min<std::size_t>(strnlen(sca.a_PhoneNumber, sizeof sca.a_PhoneNumber), vp_Size - 1);
  std::memcpy(pp_Out, sca.a_PhoneNumber, n);
  pp_Out[n] = 0;
  return n > 0;
}

bool spm1_80IsMsgSegmentforOTA(const u8* pp_Ud, u16 vp_Avail) {
  u8 h = 0, max = 0, seq = 0;
  u16 ref = 0;
  // The user data as it exists: TP-UDL counts its octets.
  const u16 avail = pp_Ud != nullptr && vp_Avail >= 1 ? static_cast<u16>(UdOctets(pp_Ud, vp_Avail) + 1u) : 0;
  if (!DeviceFindFieldValueInWDPHeaders(pp_Ud, avail, &h, &ref, &max, &seq)) return false;
  const u16 wsp = static_cast<u16>(h + 2u);
  if (wsp >= avail) return false;
  const u8* pdu = pp_Ud + wsp;
  const u16 n = static_cast<u16>(avail - wsp);
  u8 value = 0;
  if (DeviceFindFieldValueInWSPHeaders(pdu, n, 0xAF, &value) != 0x06 || value != 0) return false;
  value = 0;
  DeviceFindFieldValueInWSPHeaders(pdu, n, 0xAE, &value);
  return value == 0;
}

bool spm1_81IsMsgforOTA(const t_spm_Sms& pp_Msg, const u8* pp_Ud, u16 vp_Avail) {
  const t_spm_ConcatInfo& c = pp_Msg.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.s_ConcatInfo;
  if (c.v_ConcatFlag != 1) return false;
  t_spm_fragment_OTA* slot = nullptr;
  for (t_spm_fragment_OTA& f : a_OTAFragmnetInfo)
    if (f.v_MaxConcatOTA != 0 && f.v_ConcatOTARef == c.v_ConcatMsgRef) {
      slot = &f;
      break;
    }
  if (c.v_ConcatSequencePos == 1 && !spm1_80IsMsgSegmentforOTA(pp_Ud, vp_Avail)) return false;
  if (slot != nullptr) {
    if (++slot->v_ReceivedConcatOTA >= slot->v_MaxConcatOTA) *slot = {};
    return true;
  }
  if (c.v_ConcatSequencePos != 1) return false;
  for (t_spm_fragment_OTA& f : a_OTAFragmnetInfo)
    if (f.v_MaxConcatOTA == 0) {
      f.v_MaxConcatOTA = c.v_MaxConcatMsg, f.v_ConcatOTARef = c.v_ConcatMsgRef, f.v_ReceivedConcatOTA = 1;
      return true;
    }
  return false;
}

void spm1_SetReceivedStore(bool vp_Handset) { v_spm_ReceivedInHandset = vp_Handset ? 1 : 0; }

void spm1_ResetOta() {
  std::memset(a_OTAFragmnetInfo, 0, sizeof a_OTAFragmnetInfo);
  v_spm_MePending = 0;
}

// The handset's store kept (or could not keep) the oldest message handed to it: the AT side's
// indication goes out, naming the store's record ("ME") when there is one. When the network's
// answer waits for it (in a_spm_WaitMeStored): RP-ACK for a message kept; one the store had no
// room for RP-ERROR 22 with the memory capacity exceeded (EF SMSS; the store's next deletion
// tells the network that memory is available), one it could not write RP-ERROR 111: the
// network keeps the message and sends it again.
t_RtkState spm1_MeStoredInd(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = spm0_Body(spm0_Msg(pp_Obj), &n);
  if (v_spm_MePending == 0) return nullptr;  // nothing waits (an answer after a restart)
  const t_spm_MePending e = a_spm_MePending[0];
  t_spm_AppiReceiveMsgPduInd p = e.s_Ind;
  std::memmove(a_spm_MePending, a_spm_MePending + 1, sizeof a_spm_MePending[0] * (k_MePendingMax - 1u));
  --v_spm_MePending;
  const u8 v_MsgId = n >= 1 ? b[0] : 0;
  const bool kept = v_MsgId >= 1 && v_MsgId <= SMS_ME_RECORDS;
  if (!e.v_Report) {
    p.v_PosInSim = kept ? v_MsgId : 0;
    SendDirect(PROCESS_ATPCTM, kept ? APPI_SMS_RECEIVE_MSG_ME_PDU_IND : APPI_SMS_RECEIVE_MSG_PDU_IND, &p, sizeof p);
  }
  if (!e.v_Owed) return nullptr;
  RtkStopTimer(MeStoreTimer());
  if (kept) {
    spm3_03SendCapiSmsReceiveRsp(0, 0);
  } else if (n >= sizeof(t_spm_AppiMeStoredInd) && b[1] == SPM_ME_NOT_KEPT_FULL) {
    spm2_85UpdateSmssFileExt(true);
    spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_MEMORY_EXCEEDED);
  } else {
    spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_PROTOCOL_ERROR);
  }
  if (e.v_Report) {  // a report carries no message-waiting indication
    v_spm_PosInSim = 0;
    return Back();
  }
  return Finish(false, 0);
}

// The handset's store never answered for the message it was to keep: RP-ERROR 111 (the network
// sends it again); the store's late answer then only reaches the AT side.
t_RtkState spm1_MeStoreTimerExpiry(t_RtkObject*) {
  bool report = false;
  if (v_spm_MePending != 0) {
    a_spm_MePending[v_spm_MePending - 1].v_Owed = false;
    report = a_spm_MePending[v_spm_MePending - 1].v_Report;
  }
  spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_PROTOCOL_ERROR);
  if (report) {
    v_spm_PosInSim = 0;
    return Back();
  }
  return Finish(false, 0);
}

// ---- Message waiting ----------------------------------------------------------------------------

namespace {

// spm2_91MustUpdateVmwiFile: the nibble of the type and line set (1) or cleared (2); false
// when it had that value already.
bool MustUpdateVmwiFile(u8 vp_Type, u8 vp_State, u8 vp_Line) {
  if (vp_Type != 0 && v_spm_VmwiFileLength < 2) return false;
  const bool low = (vp_Type == 0 && vp_Line != 2) || vp_Type == 1;
  u8& octet = vp_Type == 0 ? v_spm_VoiceWaitingIndicator : v_spm_DataFaxWaitingIndicator;
  const u8 want = vp_State == 1 ? 0x0A : 0x05;
  const u8 now = low ? octet & 0x0F : static_cast<u8>(octet >> 4);
  if (now == want) return false;
  octet = low ? static_cast<u8>((octet & 0xF0) | want) : static_cast<u8>((octet & 0x0F) | want << 4);
  return true;
}

u8 IconStatus(bool vp_Clear) {
  const bool als = s_upv_SimFlags.v_Als != 0;
  switch (v_spm_VoiceWaitingIndicator) {
    case 0x5A:
      return als ? 1 : 0;
    case 0xA5:
      return als ? 2 : vp_Clear ? 255 : 0;
    case 0xAA:
      return als ? 3 : 0;
    default:
      return vp_Clear ? 255 : 0;
  }
}

}  // namespace

void spm2_49SendSpecialIndication() {
  bool changed = false;
  const bool file = a_spm_InitStatus[SPM_FILE_VMWI] == 2 && spm_Allowed(upv1_13TestAllAccessFiles(SPM_EF_VMWI)) &&
                    spm_Allowed(upv1_13TestAllAccessFiles(SPM_EF_VMWI | UPV_FOR_WRITING));
  for (u8 t = 0; t < 3; ++t) {
    const t_spm_SpecialMsg& e = a_spm_SpecialMsg[t];
    if (e.v_WaitingIndication != 1 && e.v_WaitingIndication != 2) continue;
    if (file && MustUpdateVmwiFile(t, e.v_WaitingIndication, e.v_Line)) changed = true;
    t_spm_AppiWaitingInd w = {};
    w.v_TypeMsgWaiting = t;
    w.v_NbMsgWaiting = e.v_NbMsgWaiting;
    w.v_Line = e.v_Line;
    w.v_IconStatus = IconStatus(e.v_WaitingIndication == 2);
    w.v_MsgSendStep = 1;
    w.v_ModeWaitingInd = e.v_WaitingIndication;
    spm0_SendAppi(PROCESS_MMI, APPI_SMS_WAITING_IND, &w, sizeof w);
  }
  if (!changed) return;
  const u8 d[2] = {v_spm_VoiceWaitingIndicator, v_spm_DataFaxWaitingIndicator};
  const u16 n = v_spm_VmwiFileLength < 2 ? 1 : 2;
  upv1_16SimAllowedBinaryUpdReq(PROCESS_SPM, SPM_EF_VMWI, n, d, v_spm_VmwiFileLength != 0 ? v_spm_VmwiFileLength : n);
}

// ---- SIM data download (GSM 11.14 7.1, GSM 03.40 9.2.3.9) -----------------------------------------
namespace {

constexpr u8 k_SvcSmsPpDownload = 72;

// TP-PID and TP-DCS of the SMS-DELIVER in an RP message (centre's field, then the TPDU).
bool RawPidDcs(const u8* pp_Rp, u16 vp_Len, u8* pp_Pid, u8* pp_Dcs) {
  if (vp_Len < 1) return false;
  const u16 tpdu = static_cast<u16>(1 + pp_Rp[0]);
  if (tpdu + 2u >= vp_Len) return false;
  const u16 pid = static_cast<u16>(tpdu + 1 + 2 + (pp_Rp[tpdu + 1] + 1) / 2);
  if (pid + 1u >= vp_Len) return false;
  *pp_Pid = pp_Rp[pid];
  *pp_Dcs = pp_Rp[pid + 1];
  return true;
}

// The message goes to the card through the toolkit; the answer comes in a_spm_WaitRsp.
t_RtkState SendDataDownload() {
  u8 b[2 + SPM_PDU_SIZE] = {};
  const u8 al = a_spm_Rp[0];
  if (al > 12 || 1u + al >= v_spm_RpLen) {
    spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_PROTOCOL_ERROR);
    return Back();
  }
  const u16 tl = static_cast<u16>(v_spm_RpLen - 1 - al);
  b[0] = al;
  std::memcpy(b + 1, a_spm_Rp + 1, al);
  b[1 + al] = static_cast<u8>(tl);
  std::memcpy(b + 2 + al, a_spm_Rp + 1 + al, tl);
  SendDirect(PROCESS_STK, APPI_SMS_PP_DATA_DOWNLOAD_IND, b, static_cast<u16>(2 + al + tl));
  return a_spm_WaitRsp;
}

}  // namespace

// The card's answer as the deliver report (GSM 03.40 9.2.2.1a): RP-ACK with the card's
// acknowledgement (TP-PI 7: PID, DCS, user data) or nothing; RP-ERROR 111 with TP-FCS 0xD4
// (toolkit busy) or 0xD5 (data download error) and the card's data.
t_RtkState spm1_33AppiSmsPpDownloadAnswer(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  if (v_spm_CurrentAction != SPM_ACT_RECEIVE) {
    spm0_Report(0x63010F00u | (m->v_OperationType & 0xFF));
    return nullptr;
  }
  u16 n = 0;
  const u8* b = spm0_Body(m, &n);
  const bool ok = m->v_OperationType == APPI_SMS_PP_DATA_DOWNLOAD_RSP;
  const u16 at = ok ? 0 : 2;
  const u8 cause = !ok && n >= 2 ? b[1] : 13;
  u16 dl = n > at ? b[at] : 0;
  if (dl > n - at - 1u) dl = n > at ? static_cast<u16>(n - at - 1) : 0;
  if (dl > 128) dl = 128;
  const u8* data = b + at + 1;
  u8 pid = 0x7F, dcs = 0xF6;
  RawPidDcs(a_spm_Rp, v_spm_RpLen, &pid, &dcs);
  u8 r[8 + 128];
  u16 k = 0;
  r[k++] = 0x00;  // SMS-DELIVER-REPORT
  if (!ok) r[k++] = cause == 13 ? 0xD4 : 0xD5;
  r[k++] = dl != 0 ? 0x07 : 0x03;
  r[k++] = pid;
  r[k++] = dcs;
  if (dl != 0) {
    r[k++] = static_cast<u8>(dl);
    std::memcpy(r + k, data, dl);
    k = static_cast<u16>(k + dl);
  }
  if (ok)
    spm3_03SendCapiSmsReceiveRsp(0, 0, dl != 0 ? r : nullptr, dl != 0 ? k : 0);
  else
    spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_PROTOCOL_ERROR, r, k);
  return Back();
}

// ---- Handlers -----------------------------------------------------------------------------------

u8 spm1_ClassifyReceived(const u8* pp_Rp, u16 vp_Len, t_spm_Sms* pp_Msg, const u8** pp_Ud, u16* pp_Avail) {
  *pp_Ud = nullptr;
  *pp_Avail = 0;
  v_spm_PortAddressDestination = 0;
  v_spm_PortAddressPresent = 0;
  if (pp_Rp == nullptr || vp_Len == 0 || vp_Len >= SPM_PDU_SIZE ||
      spm2_5DecodeSms(pp_Rp, vp_Len, pp_Msg, 255) != SPM_OK)
    return SPM_RX_INVALID;
  if (pp_Msg->v_Status == SPM_STATUS_SR_TO_BE_READ) return SPM_RX_STATUS_REPORT;
  if (pp_Msg->v_Status != SPM_STATUS_TO_BE_READ) return SPM_RX_INVALID;
  const t_spm_DeliverMessageTPDU& d = pp_Msg->u_SmsTPDU.u_MsgTPDU.s_DeliverMessage;
  u8 pid = 0, dcs = 0;
  if (RawPidDcs(pp_Rp, vp_Len, &pid, &dcs) && (pid == 0x7F || pid == 0x7C) &&
      ((dcs & 0xD3) == 0x12 || (dcs & 0xFB) == 0xF2) && upv1_GetActivation(k_SvcSmsPpDownload) == 2 &&
      (a_upv_TerminalProfile[0] & 0x02) != 0)
    return SPM_RX_DATA_DOWNLOAD;
  const bool eight = d.s_DCS.v_Alphabet == SPM_ALPHABET_8_BIT_DATA;
  const bool udhi = (d.v_BitFieldByte1.v_Octet & SPM_B1_UDHI) != 0;
  u16 avail = 0;
  const u8* ud = UserDataOf(pp_Rp, vp_Len, &avail);
  *pp_Ud = ud;
  *pp_Avail = avail;
  const u16 ud_len = UdOctets(ud, avail);
  // Over-the-air settings: a header that opens with a 16-bit port element for port 49999.
  if (eight && udhi && ud_len >= 6 && ud[2] == 0x05 && ud[3] == 4 &&
      static_cast<u16>(ud[4] << 8 | ud[5]) == SPM_PORT_OTA_SETTINGS)
    return SPM_RX_OTA_SETTINGS;
  if (TextPush(d.s_DCS.v_Alphabet, ud, avail)) return SPM_RX_TEXT_PUSH;
  if (udhi && ud != nullptr && spm2_153CheckForPortAddressInUDH(ud, avail)) {
    if (v_spm_PortAddressDestination == SPM_PORT_WAP_PUSH) return SPM_RX_PORT_PUSH;
  } else {
    v_spm_PortAddressDestination = 0;
  }
  return SPM_RX_ORDINARY;
}

t_RtkState spm1_ReceiveInd(t_RtkObject* pp_Obj) {
  auto* m = const_cast<t_MsgHeader*>(spm0_Msg(pp_Obj));
  T_capi_decode_table t = {};
  const u8* rp = nullptr;
  u16 len = 0;
  u8 bearer = CMR_SMS_BEARER_CS;
  if (guf3_1CapiDecodeMsg(CAPI_SMS_RECEIVE_IND, reinterpret_cast<u8*>(m), &t)) {
    if (const u8* p0 = guf3_3CapiGetParameter(0, &t)) bearer = p0[0];
    // The message parameter: its length octet (255: two length octets follow), then the octets.
    if (const u8* p1 = guf3_3CapiGetParameter(1, &t)) {
      const u16 whole = guf3_4CapiGetParameterLen(1, &t);
      const u16 head = p1[0] == 255 ? 3 : 1;
      rp = p1 + head;
      len = whole > head ? static_cast<u16>(whole - head) : 0;
    }
  }
  if (len >= SPM_PDU_SIZE) len = 0;
  if (len != 0) std::memcpy(a_spm_Rp, rp, len);
  v_spm_RpLen = len;
  // The message as it came: its length octet, then the RP message.
  u8 a_Dump[SPM_PDU_SIZE];
  a_Dump[0] = static_cast<u8>(len);
  if (len != 0) std::memcpy(a_Dump + 1, a_spm_Rp, len);
  sms2_61dump("INCOMING SMS", a_Dump, static_cast<u16>(len + 1));
  const u8* ud = nullptr;
  u16 avail = 0;
  const u8 kind = spm1_ClassifyReceived(a_spm_Rp, len, &s_spm_Received, &ud, &avail);
  // A message that does not decode, or one that is not for a handset: RP-ERROR 111.
  if (kind == SPM_RX_INVALID) {
    spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_PROTOCOL_ERROR);
    const u8 r = len != 0 ? spm2_5DecodeSms(a_spm_Rp, len, &s_spm_Received, 255) : SPM_ERR_TRUNCATED;
    spm0_Report(0x63030300u | (r != SPM_OK ? r : SPM_ERR_TYPE));
    return nullptr;
  }
  v_spm_BearerReceived = bearer;
  v_spm_ReplacedATypeReplace = 0;
  spm2_51InitializeRecepContext(pp_Obj);
  spm2_53InitializeCurrentAction(kind == SPM_RX_STATUS_REPORT ? SPM_ACT_RECEIVE_SR : SPM_ACT_RECEIVE);
  const bool spam =
      kind != SPM_RX_ORDINARY && kind != SPM_RX_STATUS_REPORT && IsWapPushSpamMessage(s_spm_Received.s_ServCentAdd);
  switch (kind) {
    case SPM_RX_STATUS_REPORT:
      return StoreReport();
    case SPM_RX_DATA_DOWNLOAD:
      return SendDataDownload();
    case SPM_RX_OTA_SETTINGS:
      if (!spam) SendOta(ud, avail);
      break;
    case SPM_RX_TEXT_PUSH:
      if (!spam) SendWap(ud, avail);
      break;
    case SPM_RX_PORT_PUSH:
      if (!spam) {
        sms2_61dump("SPM RECEIVE WAP PUSH", nullptr, 0);
        SendWap(ud, avail);
        if (spm1_81IsMsgforOTA(s_spm_Received, ud, avail)) {
          sms2_61dump("SPM RECEIVE MMS OTA", nullptr, 0);
          SendOta(ud, avail);
        }
      }
      break;
    default:
      return StoreOrAck();
  }
  spm3_03SendCapiSmsReceiveRsp(0, 0);
  return Back();
}

// The card wrote the received message or report (EF SMS record v_spm_PosInSim).
t_RtkState spm3_RecordUpdateCnfForReceive(t_RtkObject*) {
  const u8 r = v_spm_PosInSim;
  if (r == 0 || r > v_spm_NbSmsRecords) return Finish(false, 0);
  if (v_spm_SrStatusRecord != 0) return ReportStored(r);  // the sent message's status written too
  if (v_spm_SrLinkRecord != 0) {  // EF SMSR written: the link and the report into the message's image
    const u8 m = a_spm_SrLink[0];
    const bool first = (a_spm_RecordImage[m - 1].v_WhichInfo & SPM_INFO_SR) == 0;
    spm1_InitSrRecord(v_spm_SrLinkRecord, a_spm_SrLink, SPM_SMSR_RECORD_SIZE);
    v_spm_SrLinkRecord = 0;
    // Its first report: the sent message's status on the card says it is stored.
    if (first && spm4_WriteSentStatus(m, k_SentReportStored)) {
      v_spm_SrStatusRecord = m;
      return nullptr;
    }
    return ReportStored(r);
  }
  if (v_spm_OperatorErasing) {  // the second operator's record emptied: the download is done
    v_spm_OperatorErasing = false;
    v_spm_OperatorDownload = 0;
    v_spm_PosInSim = 0;
    return Back();
  }
  if (v_spm_OperatorDownload == 2 && v_spm_CurrentAction == SPM_ACT_RECEIVE) {
    // The second operator's message has done its work on the card: acknowledged, not shown,
    // and its record emptied again (its image stays free).
    v_spm_SmsReadRequired = 0;
    spm3_03SendCapiSmsReceiveRsp(0, 0);
    static const u8 k_Free = SPM_STATUS_FREE;
    if (spm_Allowed(spm2_4GetServiceStatus(1)) &&
        upv1_18SimAllowedRecordUpdReq(PROCESS_SPM, UPV_EF_SMS, r, 1, &k_Free, SPM_RECORD_SIZE)) {
      v_spm_OperatorErasing = true;
      return nullptr;
    }
    v_spm_OperatorDownload = 0;
    spm2_FillImage(r, s_spm_Received, a_spm_Rp, v_spm_RpLen);  // it stays on the card: known as such
    spm2_RecountRecords();
    v_spm_PosInSim = 0;
    return Back();
  }
  v_spm_OperatorDownload = 0;
  if (v_spm_SmsReadRequired != 0 && upv1_17SimAllowedRecordReadReq(PROCESS_SPM, UPV_EF_SMS, r)) return nullptr;
  v_spm_SmsReadRequired = 0;
  spm2_FillImage(r, s_spm_Received, a_spm_Rp, v_spm_RpLen);
  spm2_RecountRecords();
  spm9_InsertMsgIntoMenuTable(&a_spm_RecordImage[r - 1], r, 0);
  if (v_spm_CurrentAction == SPM_ACT_RECEIVE_SR) {
    if (WriteSrLink()) return nullptr;
    return ReportStored(r);
  }
  spm3_03SendCapiSmsReceiveRsp(0, 0);
  return Finish(true, r);
}

// spm1_74SimRecordReadCnfClass2Sms: the class-2 message's record read back from the card makes
// its image, as the start's reading of EF SMS would; then RP-ACK and the indications.
t_RtkState spm3_RecordReadCnfForReceive(t_RtkObject* pp_Obj) {
  const u8 r = v_spm_PosInSim;
  if (v_spm_SmsReadRequired == 0 || r == 0 || r > v_spm_NbSmsRecords) {
    spm0_Report(0x63011200u | v_spm_CurrentAction);
    return nullptr;
  }
  v_spm_SmsReadRequired = 0;
  u16 len = 0;
  const u8* d = spm0_AnswerData(spm0_Msg(pp_Obj), true, &len);
  if (d == nullptr || len == 0) {
    spm2_FillImage(r, s_spm_Received, a_spm_Rp, v_spm_RpLen);  // the record as written
    spm2_RecountRecords();
  } else {
    spm4_ImageFromRecord(r, d, len < SPM_RECORD_SIZE ? len : SPM_RECORD_SIZE);
  }
  spm9_InsertMsgIntoMenuTable(&a_spm_RecordImage[r - 1], r, 0);
  spm3_03SendCapiSmsReceiveRsp(0, 0);
  return Finish(true, r);
}

// The card refused the write: RP-ERROR 111, the error to the access process.
t_RtkState spm3_RecordUpdateErrForReceive(t_RtkObject* pp_Obj) {
  if (v_spm_SrLinkRecord != 0 || v_spm_SrStatusRecord != 0) {  // the report is on the card already
    spm0_ForwardSimError(spm0_Msg(pp_Obj));
    return ReportStored(v_spm_PosInSim);
  }
  if (v_spm_OperatorErasing) {  // the second operator's record not emptied: a message on the card
    spm0_ForwardSimError(spm0_Msg(pp_Obj));
    v_spm_OperatorErasing = false;
    v_spm_OperatorDownload = 0;
    spm2_FillImage(v_spm_PosInSim, s_spm_Received, a_spm_Rp, v_spm_RpLen);
    spm2_RecountRecords();
    v_spm_PosInSim = 0;
    return Back();
  }
  v_spm_OperatorDownload = 0;
  // The class-2 message's read-back refused: it is on the card; its image from what was written.
  if (v_spm_SmsReadRequired != 0 && spm0_Msg(pp_Obj)->v_OperationType == (MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR)) {
    spm0_ForwardSimError(spm0_Msg(pp_Obj));
    v_spm_SmsReadRequired = 0;
    return spm3_RecordUpdateCnfForReceive(pp_Obj);
  }
  v_spm_SmsReadRequired = 0;
  spm3_03SendCapiSmsReceiveRsp(SPM_CAUSE_SELECT_SMS, SPM_RP_PROTOCOL_ERROR);
  spm0_ForwardSimError(spm0_Msg(pp_Obj));
  v_spm_PosInSim = 0;
  v_spm_ReplacedATypeReplace = 0;
  return Back();
}
