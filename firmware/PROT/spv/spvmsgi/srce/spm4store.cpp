// SMS supervisor: the message store requests over EF SMS (read, read next / previous, list
// status, delete, save, save a PDU, set a new message to read) and the parameter requests over
// EF SMSP (read, next, previous, delete, save, list status). Lists and counts are answered from
// the record images; every change is written to the SIM first and reflected in the image when
// the SIM confirms. The AT side (process 53) reads from the images and marks what it reads.
#include <cstring>

#include "hfd2pro.h"
#include "rtkconf.h"
#include "spm_priv.h"
#include "upvsap.h"

namespace {

// The request being served.
t_OperationType v_spm_ErrOp = 0;  // the error of the request being served
u8 v_spm_DeletePos = 0;           // the position the deletion was asked for
bool v_spm_DeleteAll = false;     // an AT deletion of every segment of a concatenated message
// The reference, the segment count and the box that another record must match to belong to the
// message being deleted. The first two are filled only when v_spm_DeleteAll becomes true and are
// read only then.
u8 v_spm_DeleteRef = 0, v_spm_DeleteMax = 0, v_spm_DeleteBox = 0;
// Kept for the whole request, since its position list is worked through over several SIM
// confirmations.
t_spm_AppiSetNewMsgToStatusReadReq s_spm_SetRead = {};
u8 v_spm_SetReadNext = 0;               // index into the segment list
// Must stay as written until the SIM confirms: the confirmation rebuilds the record's image from
// this buffer and not from a new read.
u8 a_spm_Record[SPM_RECORD_SIZE] = {};  // the record being written
t_spm_Smsp s_spm_RecordSmsp = {};       // the parameters being saved
u8 a_spm_SmspRecord[255] = {};          // and their record
// The request's default flag, sent back in parameter errors.
u8 v_spm_ParamDefault = 0;

u8 Requester() { return spm0_Context().v_ProcessName; }
bool FromAt() { return Requester() == SPM_AT_REQUESTER; }

// Copies a message body into a zeroed structure. A short body leaves the remaining fields zero, a
// long one is cut, and no body at all gives all zeros, so an absent position reads as 0.
template <class T>
T BodyOf(t_RtkObject* pp_Obj) {
  T r;
  std::memset(&r, 0, sizeof r);
  u16 n = 0;
  const u8* b = spm0_Body(spm0_Msg(pp_Obj), &n);
  if (b != nullptr) std::memcpy(&r, b, n < sizeof r ? n : sizeof r);
  return r;
}

// Comes before the first check that can fail, because ListErr, PosErr and ParamErr all answer
// under the operation stored here.
void Begin(t_RtkObject* pp_Obj, u8 vp_Action, t_OperationType vp_ErrOp) {
  spm2_51InitializeRecepContext(pp_Obj);
  spm2_53InitializeCurrentAction(vp_Action);
  v_spm_ErrOp = vp_ErrOp;
}

// Echoes the message, list and status of the request from the shared variables, so a handler must
// store them before its first check. Returning the state of spm2_120GetBack lets callers end with
// a single return.
t_RtkState ListErr(u8 vp_Cause) {
  const t_spm_AppiListErr e = {SPM_CAUSE_SELECT_SPV, vp_Cause, v_spm_MsgId, v_spm_ListId, v_spm_ListStatus};
  spm0_Answer(v_spm_ErrOp, &e, sizeof e);
  return spm2_120GetBack();
}
t_RtkState PosErr(u8 vp_Cause, u8 vp_Pos) {
  const t_spm_AppiPosInSimErr e = {SPM_CAUSE_SELECT_SPV, vp_Cause, vp_Pos};
  spm0_Answer(v_spm_ErrOp, &e, sizeof e);
  return spm2_120GetBack();
}
t_RtkState PosCnf(t_OperationType vp_Op, u8 vp_Pos) {
  spm0_Answer(vp_Op, &vp_Pos, 1);
  return spm2_120GetBack();
}

bool Received(u8 vp_Status) {
  return vp_Status == SPM_STATUS_READ || vp_Status == SPM_STATUS_TO_BE_READ || vp_Status == SPM_STATUS_SR_READ ||
         vp_Status == SPM_STATUS_SR_TO_BE_READ;
}

// The record of an image's message re-encoded with another status (EF SMS record form).
bool EncodeImage(u8 vp_Record, u8 vp_Status, const t_upv_ShortPhoneNumber* pp_DestAdd) {
  const t_spm_RecordImage& im = a_spm_RecordImage[vp_Record - 1];
  // An unreadable record has no decoded message to encode from, so its status cannot be changed
  // this way.
  if (im.v_WhichInfo & SPM_INFO_UNREADABLE) return false;
  t_spm_Sms m;
  std::memset(&m, 0, sizeof m);
  m.v_Status = vp_Status;
  m.s_ServCentAdd = im.s_ServCentAdd;
  m.u_SmsTPDU = im.u_SmsTPDU;
  if (pp_DestAdd != nullptr && pp_DestAdd->a_PhoneNumber[0] != 0)
    m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage.s_DestAdd = *pp_DestAdd;
  u8 out[SPM_PDU_SIZE];
  // The first octet of out is the length of what follows. The record also needs one octet for the
  // status, so a length equal to SPM_RECORD_SIZE is already too long.
  if (spm2_35EncodeSms(&m, out) != SPM_OK || out[0] >= SPM_RECORD_SIZE) return false;
  // The octets behind a short message are 0xFF, so nothing of the record written before stays in
  // the buffer.
  std::memset(a_spm_Record, 0xFF, sizeof a_spm_Record);
  // Only the low three bits of the status go in here: 0x1D would become 0x05. spm4_WriteSentStatus
  // therefore puts its own status in after this call.
  a_spm_Record[0] = static_cast<u8>(vp_Status & 0x07);
  std::memcpy(a_spm_Record + 1, out + 1, out[0]);
  return true;
}

// vp_Len is the number of octets given for writing, which a deletion sets to 1, while the record
// size stays the same. On false the callers give up the write and do not wait for a confirmation.
bool WriteSms(u8 vp_Record, u16 vp_Len) {
  return upv1_18SimAllowedRecordUpdReq(PROCESS_SPM, UPV_EF_SMS, vp_Record, vp_Len, a_spm_Record, SPM_RECORD_SIZE);
}

// The image of a record re-read from what was written.
void ImageFromRecord(u8 vp_Record) { spm4_ImageFromRecord(vp_Record, a_spm_Record, SPM_RECORD_SIZE); }

void Refresh() {
  spm9_UpdateLookFlag(0);
  spm9_CtrlMsgIcon();
}

// ---- Read -------------------------------------------------------------------------------------

void AnswerRead(u8 vp_Pos, u8 vp_Status, const t_upv_ShortPhoneNumber& pp_Sca, const t_spm_MessageTPDU& pp_Tpdu) {
  t_spm_AppiReadMsgCnf c;
  std::memset(&c, 0, sizeof c);
  c.v_MsgId = v_spm_MsgId, c.v_ListId = v_spm_ListId, c.v_ListStatus = v_spm_ListStatus, c.v_PosInSim = vp_Pos;
  c.v_MessageStatus = vp_Status;
  c.s_ServCentAdd = pp_Sca;
  c.u_MsgTPDU = pp_Tpdu;
  spm0_Answer(APPI_SMS_READ_MSG_CNF, &c, sizeof c);
}
// The status an AT read found before it marked the record read: the reader is told what
// the message was (27.005's "REC UNREAD"), the card and the image hold it read.
u8 v_spm_FoundStatus = SPM_STATUS_FREE;
void AnswerFromImage(u8 vp_Pos, u8 vp_Status) {
  const t_spm_RecordImage& im = a_spm_RecordImage[vp_Pos - 1];
  AnswerRead(vp_Pos, vp_Status, im.s_ServCentAdd, im.u_SmsTPDU.u_MsgTPDU);
}
void AnswerFromImage(u8 vp_Pos) { AnswerFromImage(vp_Pos, a_spm_RecordImage[vp_Pos - 1].v_Status); }

// spm1_61AppiSmsReadMsg.
t_RtkState ReadAt(u8 vp_Pos) {
  // A position the file does not have is invalid; a free record holds no message (a reader
  // walking the file goes on after the one, stops at the other).
  if (vp_Pos > v_spm_NbSmsRecords) return ListErr(SPM_CAUSE_INVALID);
  // Position 0 is tested first, as it has no image and would index in front of the table.
  if (vp_Pos == 0 || a_spm_RecordImage[vp_Pos - 1].v_Status == SPM_STATUS_FREE) return ListErr(SPM_CAUSE_NO_MESSAGE);
  // The confirmation and error handlers learn the record from this variable only.
  v_spm_PosInSim = vp_Pos;
  const bool pdu = v_spm_CurrentAction == SPM_ACT_READ_PDU;
  const u8 s = a_spm_RecordImage[vp_Pos - 1].v_Status;
  // An AT read marks a message to be read as read when its status mask takes such messages
  // (none: every status); a listing of other statuses passes over it unchanged.
  const bool unread = (s == SPM_STATUS_TO_BE_READ || s == SPM_STATUS_SR_TO_BE_READ) &&
                      (v_spm_ListStatus == 0 || (v_spm_ListStatus & 0x01) != 0);
  // The PDU form is the card's record: read from the card, as for the user interface (the
  // image holds the decoded message only).
  if (!FromAt() || (pdu && !unread)) {
    // This path leaves card and image unchanged, so a message read by the user interface keeps its
    // status to be read. spm4_StoreReadCnf gives the answer.
    if (!upv1_17SimAllowedRecordReadReq(PROCESS_SPM, UPV_EF_SMS, vp_Pos)) return ListErr(SPM_CAUSE_NOT_SERVED);
    return a_spm_WaitSapCnfForSms;
  }
  // Only the AT side gets here, and a message that needs no marking is then asked for in the
  // decoded form, so the image can answer at once.
  if (!unread) {
    AnswerFromImage(vp_Pos);
    return spm2_120GetBack();
  }
  // Read from the AT side: marked read on the card before the answer (in the form asked).
  v_spm_CurrentAction = pdu ? SPM_ACT_READ_PDU : SPM_ACT_READ;
  // Saved before the write, since the confirmation rebuilds the image with the new status and the
  // old one would be lost.
  v_spm_FoundStatus = s;
  // A status report keeps its own kind of status: to be read becomes SR_READ and not READ. The
  // answer waits for the card, so a failed write ends in an error and not in a message reported as
  // read.
  if (!EncodeImage(vp_Pos, s == SPM_STATUS_SR_TO_BE_READ ? SPM_STATUS_SR_READ : SPM_STATUS_READ, nullptr) ||
      !WriteSms(vp_Pos, SPM_RECORD_SIZE))
    return ListErr(SPM_CAUSE_NOT_SERVED);
  return a_spm_WaitSapCnfForSms;
}

// ---- Delete -----------------------------------------------------------------------------------

bool ConcatOf(const t_spm_RecordImage& im, u8* pp_Ref, u8* pp_Max) {
  // Gives the reference and segment count of a concatenated message. Which part of the information
  // holds them depends on the status, so the status must be looked at first. On false both outputs
  // are left as they were.
  if (!(im.v_WhichInfo & SPM_INFO_CONCAT) || (im.v_WhichInfo & SPM_INFO_UNREADABLE)) return false;
  if (Received(im.v_Status)) {
    *pp_Ref = im.u_Info.s_ReadToBeReadInfo.v_ConcatMsgRef, *pp_Max = im.u_Info.s_ReadToBeReadInfo.v_MaxConcatMsg;
  } else if (im.v_Status == SPM_STATUS_SENT) {
    *pp_Ref = im.u_Info.s_SentInfo.v_ConcatMsgRef, *pp_Max = im.u_Info.s_SentInfo.v_MaxConcatMsg;
  } else {
    *pp_Ref = im.u_Info.s_ToBeSentInfo.v_ConcatMsgRef, *pp_Max = im.u_Info.s_ToBeSentInfo.v_MaxConcatMsg;
  }
  return true;
}
// Box 2 is sent or to be sent, box 1 everything else. It keeps a received message with reference 7
// in 3 segments apart from a sent one with the same two numbers.
u8 BoxOf(u8 vp_Status) { return vp_Status == SPM_STATUS_SENT || vp_Status == SPM_STATUS_TO_BE_SENT ? 2 : 1; }

// Marks one record free by writing its status octet alone. v_spm_PosInSim moves to this record so
// that DeleteCnf knows which one was confirmed, and so it no longer holds the position asked for.
bool WriteDelete(u8 vp_Pos) {
  std::memset(a_spm_Record, 0xFF, sizeof a_spm_Record);
  a_spm_Record[0] = SPM_STATUS_FREE;
  v_spm_PosInSim = vp_Pos;
  return WriteSms(vp_Pos, 1);
}

// The next segment of the message being deleted from the AT side, 0 when none is left.
u8 NextSegment() {
  // The search starts again from record 1 each time. It moves forward because DeleteCnf empties
  // the image of the confirmed record before it calls here, so that record does not match again.
  for (u8 r = 1; r <= v_spm_NbSmsRecords; ++r) {
    const t_spm_RecordImage& im = a_spm_RecordImage[r - 1];
    u8 ref = 0, max = 0;
    if (im.v_Status != SPM_STATUS_FREE && ConcatOf(im, &ref, &max) && ref == v_spm_DeleteRef &&
        max == v_spm_DeleteMax && BoxOf(im.v_Status) == v_spm_DeleteBox)
      return r;
  }
  return 0;
}

// An EF SMSR record being emptied on the card for a deleted message (0: none).
u8 v_spm_SrClearing = 0;

// EF SMSR record k emptied (GSM 11.11 10.5.5: record identifier 0, the rest 0xFF) when the card
// keeps reports there. True when the write went out.
bool ClearSrRecord(u8 vp_Record) {
  if (v_spm_StatusReportWhere != 1 || !spm_Allowed(spm2_4GetServiceStatus(3))) return false;
  u8 rec[SPM_SMSR_RECORD_SIZE];
  std::memset(rec, 0xFF, sizeof rec);
  rec[0] = 0;
  if (!upv1_18SimAllowedRecordUpdReq(PROCESS_SPM, SPM_EF_SMSR, vp_Record, sizeof rec, rec, SPM_SMSR_RECORD_SIZE))
    return false;
  // Set only once the write is out. While it is not 0, spm4_StoreError takes a SIM error as that
  // of the report record and lets the deletion go on.
  v_spm_SrClearing = vp_Record;
  return true;
}

// Entered again after each confirmation until nothing is left to clear. With reports on the card,
// message record 4 and report records 2 and 5 linked to it, the first entry clears link 2 and
// writes, the second does so for link 5, and the third goes on to the other segments or the
// answer. Emptying image 4 each time changes nothing further.
t_RtkState DeleteCnf() {
  const u8 r = v_spm_PosInSim;
  spm2_EmptyImage(r);
  v_spm_SrClearing = 0;
  // The links of EF SMSR (indexed by their own record) that named the deleted message, and
  // those records on the card, one at a time (each confirmation comes back here).
  for (u8 k = 1; k <= v_spm_NbSmsrRecords; ++k)
    if (a_spm_StatusReportImage[k - 1] == r) {
      // The link goes before the write, so the next entry does not find the same report record
      // again.
      a_spm_StatusReportImage[k - 1] = 0;
      if (ClearSrRecord(k)) return nullptr;
    }
  if (v_spm_DeleteAll) {
    // An AT deletion goes on with one segment for each confirmation. The null return leaves the
    // request open, and the answer is sent only when no further segment is written.
    const u8 next = NextSegment();
    if (next != 0 && WriteDelete(next)) return nullptr;
  }
  spm2_RecountRecords();
  // Answers with the position asked for, since v_spm_PosInSim may now be that of the last segment.
  spm0_Answer(APPI_SMS_DELETE_MSG_CNF, &v_spm_DeletePos, 1);
  spm2_150UpdateMemcapMe();
  Refresh();
  // With position 0, an update confirmation that comes later is stopped by the range check of
  // spm4_StoreUpdateCnf.
  v_spm_PosInSim = 0;
  return spm2_120GetBack();
}

// ---- Save -------------------------------------------------------------------------------------

// spm2_64GetSimPosToSaveMsg: 2 and the position, or the cause.
u8 SavePosition(u8 vp_Pos, u8* pp_Pos) {
  // A service that is not allowed is returned as the cause itself, so callers compare with 2 only
  // and pass any other value on in their error.
  const u8 svc = spm2_4GetServiceStatus(1);
  if (!spm_Allowed(svc)) return svc;
  if (vp_Pos == 0) {
    *pp_Pos = spm2_27GetFirstFreeSmsRecord();
    // Position 0 asks for the first free record. A given position is taken whether or not its
    // record is free, so saving there replaces the message it held.
    return *pp_Pos == 0 ? SPM_CAUSE_NO_FREE_RECORD : 2;
  }
  if (vp_Pos > v_spm_NbSmsRecords) return SPM_CAUSE_INVALID;
  *pp_Pos = vp_Pos;
  return 2;
}

bool ValidForSaving(const t_spm_Sms& pp_Msg) {
  // Status reports cannot be saved, nor can a record with the free status. The coding scheme is
  // read through the deliver form even for messages sent or to be sent, so this counts on both
  // forms sharing that field.
  const u8 s = pp_Msg.v_Status;
  const t_spm_DataCodingScheme& dcs = pp_Msg.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.s_DCS;
  return (s == SPM_STATUS_READ || s == SPM_STATUS_TO_BE_READ || s == SPM_STATUS_SENT || s == SPM_STATUS_TO_BE_SENT) &&
         dcs.v_Alphabet <= SPM_ALPHABET_UCS2 && dcs.v_Class < 5;
}

// ---- Set to read ------------------------------------------------------------------------------

t_RtkState SetReadWrite(u8 vp_Pos) {
  // Picks the new status from the old one: to be sent becomes sent, a report to be read becomes a
  // read report, and the rest become read. Only a message to be sent takes the destination address
  // of the request.
  const u8 s = a_spm_RecordImage[vp_Pos - 1].v_Status;
  const u8 to = s == SPM_STATUS_TO_BE_SENT      ? SPM_STATUS_SENT
                : s == SPM_STATUS_SR_TO_BE_READ ? SPM_STATUS_SR_READ
                                                : SPM_STATUS_READ;
  // Holds the segment being written. Errors and the final answer still name the position of the
  // request, which is kept in s_spm_SetRead.
  v_spm_PosInSim = vp_Pos;
  if (!EncodeImage(vp_Pos, to, s == SPM_STATUS_TO_BE_SENT ? &s_spm_SetRead.s_DestAdd : nullptr) ||
      !WriteSms(vp_Pos, SPM_RECORD_SIZE))
    return PosErr(SPM_CAUSE_NOT_SERVED, s_spm_SetRead.v_PosInSim);
  return a_spm_WaitSapCnfForSms;
}

// The next other segment still to be set read, 0 when none.
u8 NextToSetRead() {
  // The index lives on between confirmations, so each of the 12 entries is looked at once. For
  // position 3 and a list starting 3, 4, 0, 5, with 4 and 5 still new, the calls give 4, then 5,
  // then 0. An entry listed twice is passed over the second time, as its image is read by then.
  while (v_spm_SetReadNext < 12) {
    const u16 p = s_spm_SetRead.a_PosList[v_spm_SetReadNext++];
    // The entries are 16 bits wide, so the range is checked before the cast to u8; otherwise 257
    // would turn into record 1.
    if (p == 0 || p > v_spm_NbSmsRecords || p == s_spm_SetRead.v_PosInSim) continue;
    const u8 s = a_spm_RecordImage[p - 1].v_Status;
    if (s == SPM_STATUS_TO_BE_READ || s == SPM_STATUS_TO_BE_SENT || s == SPM_STATUS_SR_TO_BE_READ)
      return static_cast<u8>(p);
  }
  return 0;
}

// ---- Parameters -------------------------------------------------------------------------------

t_RtkState ParamErr(u8 vp_Cause, u8 vp_Pos) {
  const t_spm_AppiReadSaveParamErr e = {SPM_CAUSE_SELECT_SPV, vp_Cause, vp_Pos, v_spm_ParamDefault};
  spm0_Answer(v_spm_ErrOp, &e, sizeof e);
  return spm2_120GetBack();
}

// Reads the parameters from the card and not from the image. Positions run from 1 to the number of
// records, so 0, which the next and previous requests produce when the file has no records, is
// refused here.
t_RtkState ReadParam(u8 vp_Pos) {
  const u8 svc = spm2_4GetServiceStatus(4);
  if (!spm_Allowed(svc)) return ParamErr(svc, vp_Pos);
  if (vp_Pos == 0 || vp_Pos > v_spm_NbSmspRecords) return ParamErr(SPM_CAUSE_INVALID, vp_Pos);
  v_spm_PosInSim = vp_Pos;
  if (!upv1_17SimAllowedRecordReadReq(PROCESS_SPM, UPV_EF_SMSP, vp_Pos)) return ParamErr(SPM_CAUSE_NOT_SERVED, vp_Pos);
  return a_spm_WaitSapCnfForSmsp;
}

// An EF SMSP record is the alpha identifier followed by 28 octets, the first of them the parameter
// indicators. An identifier of 12 octets gives a record of 40 with the indicators at offset 12.
u16 SmspLength() { return static_cast<u16>(v_spm_SmspAlphaIdLength + 28u); }

}  // namespace

// ---- Handlers -------------------------------------------------------------------------------------

t_RtkState spm1_14AppiSmsReadMsgReq(t_RtkObject* pp_Obj) {
  const bool pdu = spm0_Msg(pp_Obj)->v_OperationType == APPI_SMS_READ_MSG_PDU_REQ;
  const auto req = BodyOf<t_spm_AppiReadMsgReq>(pp_Obj);
  Begin(pp_Obj, pdu ? SPM_ACT_READ_PDU : SPM_ACT_READ, pdu ? APPI_SMS_READ_MSG_PDU_ERR : APPI_SMS_READ_MSG_ERR);
  // Stored before the service check, because ListErr sends these values back.
  v_spm_MsgId = req.v_MsgId, v_spm_ListId = req.v_ListId, v_spm_ListStatus = req.v_ListStatus;
  // Index 0 is the right to read EF SMS. The handlers here use 1 for changing it, 3 for emptying
  // EF SMSR, and 4 and 5 for reading and changing EF SMSP.
  const u8 svc = spm2_4GetServiceStatus(0);
  if (!spm_Allowed(svc)) return ListErr(svc);
  if (!spm2_62ListValid()) return ListErr(SPM_CAUSE_INVALID);
  // A position in the request is read directly. Without one, the search leaves its result in
  // v_spm_PosInSim, and ReadAt answers with no message if that is 0.
  if (req.v_PosInSim != 0) return ReadAt(req.v_PosInSim);
  spm2_55SearchMessage();
  return ReadAt(v_spm_PosInSim);
}

t_RtkState spm1_21AppiSmsReadNextPrevMsgReq(t_RtkObject* pp_Obj) {
  const bool next = spm0_Msg(pp_Obj)->v_OperationType == APPI_SMS_READ_NEXT_MSG_REQ;
  const auto req = BodyOf<t_spm_AppiReadNextPrevMsgReq>(pp_Obj);
  // Both directions use the error operation of a plain read, and their result goes through ReadAt,
  // so an AT request marks the message read here too.
  Begin(pp_Obj, SPM_ACT_READ, APPI_SMS_READ_MSG_ERR);
  v_spm_MsgId = req.v_MsgId, v_spm_ListId = req.v_ListId, v_spm_ListStatus = req.v_ListStatus;
  const u8 svc = spm2_4GetServiceStatus(0);
  if (!spm_Allowed(svc)) return ListErr(svc);
  if (next)
    spm2_56SearchNextMessage();
  else
    spm2_57SearchPreviousMessage();
  return ReadAt(v_spm_PosInSim);
}

t_RtkState spm1_StatusMsgListReq(t_RtkObject* pp_Obj) {
  const auto req = BodyOf<t_spm_AppiStatusMsgListReq>(pp_Obj);
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  // Answered at once from the counts, without Begin or a SIM access, so the receiver is taken from
  // this message and not from the request context.
  const u8 to = Rtk_IdentityProcess(m->s_Transmitter);
  v_spm_ListId = req.v_ListId, v_spm_ListStatus = req.v_ListStatus;
  const u8 svc = spm2_4GetServiceStatus(0);
  if (spm_Allowed(svc) && req.v_ListStatus != 0 && spm2_62ListValid()) {
    t_spm_AppiStatusMsgListCnf c = {req.v_ListId, req.v_ListStatus, spm2_58GiveMaxNbInList()};
    // The AT side gets a number of records and not the length of the list. With 30 records of
    // which 12 are free, status 0x1F gives 30 and any other status gives 18.
    if (to == SPM_AT_REQUESTER)
      c.v_NbMsgInList =
          req.v_ListStatus == 0x1F ? v_spm_NbSmsRecords : static_cast<u8>(v_spm_NbSmsRecords - v_spm_NbFreeSmsRecords);
    spm0_SendAppi(to, APPI_SMS_STATUS_MSG_LIST_CNF, &c, sizeof c);
  } else {
    // A service that is not allowed gives its own cause. With the service allowed, the cause is
    // invalid, for a status of 0 as for a list that is not valid.
    const t_spm_AppiStatusMsgListErr e = {SPM_CAUSE_SELECT_SPV, spm_Allowed(svc) ? SPM_CAUSE_INVALID : svc,
                                          req.v_ListId, req.v_ListStatus};
    spm0_SendAppi(to, APPI_SMS_STATUS_MSG_LIST_ERR, &e, sizeof e);
  }
  return nullptr;
}

t_RtkState spm1_15AppiSmsDeleteMsgReq(t_RtkObject* pp_Obj) {
  const u8 pos = BodyOf<t_spm_AppiPosInSimErr>(pp_Obj).v_CauseSelect;  // the position, first octet
  Begin(pp_Obj, SPM_ACT_DELETE, APPI_SMS_DELETE_MSG_ERR);
  const u8 svc = spm2_4GetServiceStatus(1);
  if (!spm_Allowed(svc)) return PosErr(svc, pos);
  if (pos == 0 || pos > v_spm_NbSmsRecords) return PosErr(SPM_CAUSE_INVALID, pos);
  v_spm_DeletePos = pos;
  const t_spm_RecordImage& im = a_spm_RecordImage[pos - 1];
  // The user interface deletes the one record it names, the AT side the whole concatenated
  // message. The reference, count and box are taken now because the image is emptied at the first
  // confirmation.
  v_spm_DeleteAll = FromAt() && ConcatOf(im, &v_spm_DeleteRef, &v_spm_DeleteMax);
  v_spm_DeleteBox = BoxOf(im.v_Status);
  if (!WriteDelete(pos)) return PosErr(SPM_CAUSE_NOT_SERVED, pos);
  return a_spm_WaitSapCnfForSms;
}

t_RtkState spm1_16AppiSmsSaveMsgReq(t_RtkObject* pp_Obj) {
  const auto req = BodyOf<t_spm_AppiSaveMsgReq>(pp_Obj);
  Begin(pp_Obj, SPM_ACT_SAVE, APPI_SMS_SAVE_MSG_ERR);
  t_spm_Sms m;
  std::memset(&m, 0, sizeof m);
  m.v_Status = req.v_MessageStatus;
  m.s_ServCentAdd = req.s_ServCentAdd;
  // The strings come from the request, so a terminating zero is forced into the last octet of the
  // number and, below, of the user data before anything reads them.
  m.s_ServCentAdd.a_PhoneNumber[sizeof m.s_ServCentAdd.a_PhoneNumber - 1] = 0;
  m.u_SmsTPDU.u_MsgTPDU = req.u_MsgTPDU;
  m.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.a_UserData[SPM_USER_DATA_SIZE - 1] = 0;
  // A message without a service centre takes the default one. If there is none, the save is
  // refused before a record is looked for.
  if (m.s_ServCentAdd.a_PhoneNumber[0] == 0 && !spm2_105DefaultSca(&m.s_ServCentAdd))
    return PosErr(SPM_CAUSE_NO_CENTRE, req.v_PosInSim);
  u8 pos = 0;
  u8 r = SavePosition(req.v_PosInSim, &pos);
  if (r == 2 && !ValidForSaving(m)) r = SPM_CAUSE_INVALID;
  if (r != 2) return PosErr(r, req.v_PosInSim);
  u8 out[SPM_PDU_SIZE];
  // The same limit as in EncodeImage: the encoded message and its status octet must fit in one
  // record.
  if (spm2_35EncodeSms(&m, out) != SPM_OK || out[0] >= SPM_RECORD_SIZE)
    return PosErr(SPM_CAUSE_INVALID, req.v_PosInSim);
  std::memset(a_spm_Record, 0xFF, sizeof a_spm_Record);
  a_spm_Record[0] = m.v_Status;
  std::memcpy(a_spm_Record + 1, out + 1, out[0]);
  v_spm_PosInSim = pos;
  // Errors found here repeat the position of the request, which may be 0, whereas the confirmation
  // names the record that was chosen.
  if (!WriteSms(pos, SPM_RECORD_SIZE)) return PosErr(SPM_CAUSE_NOT_SERVED, req.v_PosInSim);
  return a_spm_WaitSapCnfForSms;
}

t_RtkState spm1_41AppiSmsSaveMsgPduReq(t_RtkObject* pp_Obj) {
  const auto req = BodyOf<t_spm_AppiSaveMsgPduReq>(pp_Obj);
  Begin(pp_Obj, SPM_ACT_SAVE_PDU, APPI_SMS_SAVE_MSG_PDU_ERR);
  const u8* a = req.a_StatusAndMessagePdu;
  // The record: status, centre's field, the TPDU (its length from its own fields).
  const u8 tpdu = spm2_108GetLengthOfTpduSms(a, SPM_RECORD_SIZE);
  // Checked before any copy, as both lengths come from the request. The 2 stands for the status
  // octet and the length octet of the centre. A centre of 7 octets and a TPDU of 30 need 39 octets
  // of the record.
  if (a[1] > 11 || tpdu == 255 || 2u + a[1] + tpdu > SPM_RECORD_SIZE) return PosErr(SPM_CAUSE_INVALID, req.v_PosInSim);
  u8 lp[SPM_PDU_SIZE];
  std::memset(lp, 0xFF, sizeof lp);
  // The buffer starts with its own length, which leaves the status out: 1 + 7 + 30 gives 38 for
  // the same example.
  lp[0] = static_cast<u8>(1u + a[1] + tpdu);
  std::memcpy(lp + 1, a + 1, lp[0]);
  // An empty centre field is replaced by the default centre. This makes the message longer, so its
  // length is compared with the record size once more.
  if (a[1] == 0) {
    t_upv_ShortPhoneNumber sca = {};
    if (!spm2_105DefaultSca(&sca)) return PosErr(SPM_CAUSE_NO_CENTRE, req.v_PosInSim);
    if (spm2_101EncodeNewScaInLengthAndMsgPdu(lp, &sca) != SPM_OK || lp[0] >= SPM_RECORD_SIZE)
      return PosErr(SPM_CAUSE_BAD_CENTRE, req.v_PosInSim);
  }
  std::memset(a_spm_Record, 0xFF, sizeof a_spm_Record);
  a_spm_Record[0] = a[0];
  std::memcpy(a_spm_Record + 1, lp + 1, lp[0]);
  t_spm_Sms m;
  u8 pos = 0;
  u8 r = SavePosition(req.v_PosInSim, &pos);
  // The finished record is decoded only to check it, so a PDU has to meet the same rules on status
  // and coding as a decoded message. If decoding fails, m is not looked at.
  if (r == 2 && (spm2_2DecodeStatusLed(a_spm_Record, SPM_RECORD_SIZE, &m) != SPM_OK || !ValidForSaving(m)))
    r = SPM_CAUSE_INVALID;
  if (r != 2) return PosErr(r, req.v_PosInSim);
  v_spm_PosInSim = pos;
  if (!WriteSms(pos, SPM_RECORD_SIZE)) return PosErr(SPM_CAUSE_NOT_SERVED, req.v_PosInSim);
  return a_spm_WaitSapCnfForSms;
}

t_RtkState spm1_51AppiSmsSetNewMsgToStatusReadReq(t_RtkObject* pp_Obj) {
  s_spm_SetRead = BodyOf<t_spm_AppiSetNewMsgToStatusReadReq>(pp_Obj);
  s_spm_SetRead.s_DestAdd.a_PhoneNumber[sizeof s_spm_SetRead.s_DestAdd.a_PhoneNumber - 1] = 0;
  v_spm_SetReadNext = 0;
  Begin(pp_Obj, SPM_ACT_SET_READ, APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_ERR);
  const u8 pos = s_spm_SetRead.v_PosInSim;
  // Both rights are needed, reading and updating EF SMS, as the message is written back whole with
  // its new status.
  if (!spm_Allowed(spm2_4GetServiceStatus(1)) || !spm_Allowed(spm2_4GetServiceStatus(0)))
    return PosErr(SPM_CAUSE_NOT_SERVED, pos);
  if (pos == 0 || pos > v_spm_NbSmsRecords) return PosErr(SPM_CAUSE_INVALID, pos);
  // The position asked for must itself be new. If it is not, the request is refused without a look
  // at the other segments of the list.
  const u8 s = a_spm_RecordImage[pos - 1].v_Status;
  if (s != SPM_STATUS_TO_BE_READ && s != SPM_STATUS_TO_BE_SENT && s != SPM_STATUS_SR_TO_BE_READ)
    return PosErr(SPM_CAUSE_INVALID, pos);
  return SetReadWrite(pos);
}

// EF SMS answers by current action: a reception's, or a store request's.
namespace {
// Receptions and store requests share the EF SMS confirmations and errors, and only the current
// action tells them apart. It must therefore stay unchanged while a SIM access is pending.
bool Receiving() { return v_spm_CurrentAction == SPM_ACT_RECEIVE || v_spm_CurrentAction == SPM_ACT_RECEIVE_SR; }
}  // namespace
t_RtkState spm1_13SimRecordUpdateCnfSms(t_RtkObject* pp_Obj) {
  return Receiving() ? spm3_RecordUpdateCnfForReceive(pp_Obj) : spm4_StoreUpdateCnf(pp_Obj);
}
t_RtkState spm1_SimErrorSms(t_RtkObject* pp_Obj) {
  return Receiving() ? spm3_RecordUpdateErrForReceive(pp_Obj) : spm4_StoreError(pp_Obj);
}
t_RtkState spm1_18SimRecordReadCnfSms(t_RtkObject* pp_Obj) {
  return Receiving() ? spm3_RecordReadCnfForReceive(pp_Obj) : spm4_StoreReadCnf(pp_Obj);
}

// Sets neither v_spm_PosInSim nor the current action, so the confirmation is handled according to
// what the caller has set.
bool spm4_WriteSentStatus(u8 vp_Record, u8 vp_Status) {
  if (vp_Record == 0 || vp_Record > v_spm_NbSmsRecords) return false;
  // Only a message that asked for its report has the report's states (GSM 11.11 10.5.3).
  const t_spm_RecordImage& im = a_spm_RecordImage[vp_Record - 1];
  if (im.v_Status != SPM_STATUS_SENT ||
      (im.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage.v_BitFieldByte1.v_Octet & SPM_B1_SRR) == 0 ||
      !EncodeImage(vp_Record, SPM_STATUS_SENT, nullptr))
    return false;
  // Put in after EncodeImage, which keeps only three bits of a status and would cut off those of
  // the report.
  a_spm_Record[0] = vp_Status;
  return WriteSms(vp_Record, SPM_RECORD_SIZE);
}

void spm4_ImageFromRecord(u8 vp_Record, const u8* pp_Rec, u16 vp_Len) {
  t_spm_Sms m;
  // The length is tested first, so an empty record is never decoded. The octets are handed to the
  // image without the leading status.
  if (vp_Len >= 1 && spm2_2DecodeStatusLed(pp_Rec, vp_Len, &m) == SPM_OK) {
    spm2_FillImage(vp_Record, m, pp_Rec + 1, static_cast<u16>(vp_Len - 1));
  } else {
    // The image is emptied before the status and the flag are set, so both last. The record keeps
    // the status its first octet gives, so one in use does not pass for free, and the flag stops
    // EncodeImage from building a message out of it.
    spm2_EmptyImage(vp_Record);
    a_spm_RecordImage[vp_Record - 1].v_Status = vp_Len >= 1 ? spm2_28InitMsgStatusFromSim(pp_Rec[0]) : SPM_STATUS_FREE;
    a_spm_RecordImage[vp_Record - 1].v_WhichInfo = SPM_INFO_UNREADABLE;
  }
  spm2_RecountRecords();
}

t_RtkState spm4_StoreUpdateCnf(t_RtkObject*) {
  const u8 r = v_spm_PosInSim;
  // Without a valid record there is no image to update, so the confirmation is dropped before the
  // table is indexed.
  if (r == 0 || r > v_spm_NbSmsRecords) return spm2_120GetBack();
  switch (v_spm_CurrentAction) {
    case SPM_ACT_READ:  // an AT read: now read on the card
      ImageFromRecord(r);
      // The image now says read, but the answer carries the status found before the write, so the
      // AT side still learns that the message was new.
      AnswerFromImage(r, v_spm_FoundStatus);
      Refresh();
      return spm2_120GetBack();
    case SPM_ACT_READ_PDU: {  // the same in the PDU form: the record as written, as found
      ImageFromRecord(r);
      t_spm_AppiReadMsgPduCnf c;
      std::memset(&c, 0xFF, sizeof c);
      c.v_MsgId = v_spm_MsgId, c.v_ListId = v_spm_ListId, c.v_ListStatus = v_spm_ListStatus, c.v_PosInSim = r;
      std::memcpy(c.a_StatusAndMessagePdu, a_spm_Record, SPM_RECORD_SIZE);
      // The buffer holds the status just written to the card; the one found before replaces it in
      // the answer only.
      c.a_StatusAndMessagePdu[0] = v_spm_FoundStatus;
      spm0_Answer(APPI_SMS_READ_MSG_PDU_CNF, &c, sizeof c);
      Refresh();
      return spm2_120GetBack();
    }
    case SPM_ACT_DELETE:
      return DeleteCnf();
    case SPM_ACT_SAVE:
    case SPM_ACT_SAVE_PDU:
      ImageFromRecord(r);
      // Only a save adds an entry to the menu table. The image must be rebuilt first, since the
      // entry is made from it.
      spm9_InsertMsgIntoMenuTable(&a_spm_RecordImage[r - 1], r, 0);
      return PosCnf(v_spm_CurrentAction == SPM_ACT_SAVE ? APPI_SMS_SAVE_MSG_CNF : APPI_SMS_SAVE_MSG_PDU_CNF, r);
    case SPM_ACT_SET_READ: {
      ImageFromRecord(r);
      // The current segment's image is already up to date here, so it is not picked again. The
      // confirmation waits until the list is used up and then names the position first asked for.
      const u8 next = NextToSetRead();
      if (next != 0) return SetReadWrite(next);
      return PosCnf(APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_CNF, s_spm_SetRead.v_PosInSim);
    }
    default:
      spm0_Report(0x63010D00u | v_spm_CurrentAction);
      return spm2_120GetBack();
  }
}

t_RtkState spm4_StoreReadCnf(t_RtkObject* pp_Obj) {
  u16 len = 0;
  const u8* d = spm0_AnswerData(spm0_Msg(pp_Obj), true, &len);
  const u8 r = v_spm_PosInSim;
  if (v_spm_CurrentAction == SPM_ACT_READ_PDU) {
    t_spm_AppiReadMsgPduCnf c;
    std::memset(&c, 0xFF, sizeof c);
    c.v_MsgId = v_spm_MsgId, c.v_ListId = v_spm_ListId, c.v_ListStatus = v_spm_ListStatus, c.v_PosInSim = r;
    // At most one record is copied. The octets a shorter answer does not fill stay 0xFF, as the
    // whole structure was set so above.
    if (d != nullptr) std::memcpy(c.a_StatusAndMessagePdu, d, len < SPM_RECORD_SIZE ? len : SPM_RECORD_SIZE);
    spm0_Answer(APPI_SMS_READ_MSG_PDU_CNF, &c, sizeof c);
    return spm2_120GetBack();
  }
  if (v_spm_CurrentAction != SPM_ACT_READ) {
    spm0_Report(0x63011200u | v_spm_CurrentAction);
    return spm2_120GetBack();
  }
  t_spm_Sms m;
  // The message is decoded from the card's octets for this answer alone; the image is not touched.
  if (d == nullptr || spm2_2DecodeStatusLed(d, len, &m) != SPM_OK) return ListErr(SPM_CAUSE_NO_MESSAGE);
  AnswerRead(r, m.v_Status, m.s_ServCentAdd, m.u_SmsTPDU.u_MsgTPDU);
  return spm2_120GetBack();
}

t_RtkState spm4_StoreError(t_RtkObject* pp_Obj) {
  spm0_ForwardSimError(spm0_Msg(pp_Obj));
  // The message is deleted; an EF SMSR record that could not be emptied leaves only a stale report.
  if (v_spm_CurrentAction == SPM_ACT_DELETE && v_spm_SrClearing != 0) return DeleteCnf();
  // When several segments are written, v_spm_PosInSim has moved on to the one that failed, so a
  // deletion or a set to read answers with the position kept from the request.
  const u8 pos = v_spm_CurrentAction == SPM_ACT_SET_READ ? s_spm_SetRead.v_PosInSim
                 : v_spm_CurrentAction == SPM_ACT_DELETE ? v_spm_DeletePos
                                                         : v_spm_PosInSim;
  switch (v_spm_CurrentAction) {
    case SPM_ACT_READ:
    case SPM_ACT_READ_PDU:
      return ListErr(SPM_CAUSE_NOT_SERVED);
    case SPM_ACT_DELETE:
      spm2_RecountRecords();  // segments deleted before the error are gone
      [[fallthrough]];
    case SPM_ACT_SAVE:
    case SPM_ACT_SAVE_PDU:
    case SPM_ACT_SET_READ:
      return PosErr(SPM_CAUSE_NOT_SERVED, pos);
    default:
      spm0_Report(0x63010800u | v_spm_CurrentAction);
      return spm2_120GetBack();
  }
}

// ---- Parameters -------------------------------------------------------------------------------

namespace {
// The AT side asks for the card's parameters as soon as the card is found, while the start may
// still wait for PIN1 and EF SMSP is read only later in it: that ask is kept (a copy of the last
// one) and served once EF SMSP is read, so that the card's service centre becomes the AT side's.
constexpr u16 k_AtParamReqSize = UPV_APPI_HEADER_SIZE + sizeof(t_spm_AppiSmsParamAlphaIdReq);
u8 a_spm_AtParamReq[k_AtParamReqSize] = {};  // zeros beyond a shorter request
bool v_spm_AtParamReqKept = false;
}  // namespace

void spm1_ResetKeptParamReq() { v_spm_AtParamReqKept = false; }

void spm1_ServeKeptParamReq() {
  if (!v_spm_AtParamReqKept) return;
  // Cleared before the memory is asked for, so the request is served at most once and is given up
  // if there is no memory.
  v_spm_AtParamReqKept = false;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(k_AtParamReqSize));
  if (m == nullptr) return;
  std::memcpy(m, a_spm_AtParamReq, k_AtParamReqSize);
  // The copy brought in the length of the first request, which may be shorter. The message now has
  // the full size, with zeros behind the original octets.
  m->v_Length = k_AtParamReqSize;
  // Sent under the transmitter of the kept request, so the read handler sees it as coming from the
  // AT side and the answer finds its way there.
  Rtk05_2SendMsgToProcess(reinterpret_cast<const t_MsgHeader*>(a_spm_AtParamReq)->s_Transmitter,
                          Rtk_Identity(0, PROCESS_SPM), APPI_SMS_READ_PARAM_REQ, m);
}

t_RtkState spm1_22AppiSmsReadParamReq(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  if (m != nullptr && Rtk_IdentityProcess(m->s_Transmitter) == SPM_AT_REQUESTER &&
      a_spm_InitStatus[SPM_FILE_SMSP] < 2) {
    // The length counts the header too. A longer request is cut to the buffer, and the buffer is
    // cleared first so that no octet of an earlier, longer one remains.
    const u16 n = m->v_Length < k_AtParamReqSize ? m->v_Length : k_AtParamReqSize;
    std::memset(a_spm_AtParamReq, 0, sizeof a_spm_AtParamReq);
    std::memcpy(a_spm_AtParamReq, m, n);
    v_spm_AtParamReqKept = true;
    return nullptr;
  }
  const auto req = BodyOf<t_spm_AppiSmsParamAlphaIdReq>(pp_Obj);
  Begin(pp_Obj, SPM_ACT_READ_PARAM, APPI_SMS_READ_PARAM_ERR);
  v_spm_ParamDefault = req.v_DefaultParamId;
  // Bit 0 of the default flag asks for the default record, whatever position the request gives.
  return ReadParam((req.v_DefaultParamId & 1) != 0 ? spm2_DefaultSmspRecord() : req.v_PosInSim);
}

t_RtkState spm1_23AppiSmsReadNextPrevParamReq(t_RtkObject* pp_Obj) {
  const bool next = spm0_Msg(pp_Obj)->v_OperationType == APPI_SMS_READ_NEXT_PARAM_REQ;
  const auto req = BodyOf<t_spm_AppiSmsParamAlphaIdReq>(pp_Obj);
  Begin(pp_Obj, SPM_ACT_READ_PARAM, APPI_SMS_READ_PARAM_ERR);
  v_spm_ParamDefault = req.v_DefaultParamId;
  const u8 last = v_spm_NbSmspRecords;
  u8 pos = req.v_PosInSim;
  // Both directions wrap around. With 3 records, next goes from 3 to 1 and previous from 1 to 3; a
  // position beyond the last leads to 1 or 3 in the same way. Without records the result is 1 or
  // 0, and ReadParam refuses both.
  if (next)
    pos = pos >= last ? 1 : static_cast<u8>(pos + 1);
  else
    pos = pos <= 1 || pos > last ? last : static_cast<u8>(pos - 1);
  return ReadParam(pos);
}

t_RtkState spm1_24AppiSmsDeleteParamReq(t_RtkObject* pp_Obj) {
  const auto req = BodyOf<t_spm_AppiSmsParamAlphaIdReq>(pp_Obj);
  Begin(pp_Obj, SPM_ACT_DELETE_PARAM, APPI_SMS_DELETE_PARAM_ERR);
  const u8 pos = req.v_PosInSim;
  const u8 svc = spm2_4GetServiceStatus(5);
  if (!spm_Allowed(svc)) return PosErr(svc, pos);
  if (pos == 0 || pos > v_spm_NbSmspRecords) return PosErr(SPM_CAUSE_INVALID, pos);
  u8 rec[255];
  std::memset(rec, 0xFF, sizeof rec);
  v_spm_PosInSim = pos;
  // Only the alpha identifier and the indicators octet are written, all 0xFF: 13 octets of a 40
  // octet record when the identifier has 12. Indicators of 0xFF are what marks a record free in
  // the image.
  if (!upv1_18SimAllowedRecordUpdReq(PROCESS_SPM, UPV_EF_SMSP, pos, static_cast<u16>(v_spm_SmspAlphaIdLength + 1u), rec,
                                     static_cast<u8>(SmspLength())))
    return PosErr(SPM_CAUSE_NOT_SERVED, pos);
  return a_spm_WaitSapCnfForSmsp;
}

t_RtkState spm1_25AppiSmsSaveParamReq(t_RtkObject* pp_Obj) {
  const auto req = BodyOf<t_spm_AppiSaveParamReqReadParamCnf>(pp_Obj);
  Begin(pp_Obj, SPM_ACT_SAVE_PARAM, APPI_SMS_SAVE_PARAM_ERR);
  v_spm_ParamDefault = req.v_DefaultParamId;
  u8 pos = req.v_PosInSim;
  if ((req.v_DefaultParamId & 1) != 0) {
    // A new default has to name its record, so position 0 cannot mean the first free one here.
    if (pos == 0) return ParamErr(SPM_CAUSE_INVALID, pos);
    // The default record (1 or 2) in bit 18 of the block's first word.
    if (u8* b = hfd2_30ReadBlockNameInRamImage(SPM_DEFAULT_SMSP_BLOCK)) {
      u32 w;
      std::memcpy(&w, b, sizeof w);
      // Record 1 gives 2, whose low bit is 0, and clears bit 18; record 2 gives 3 and sets it. The
      // word goes through a local copy because b is a plain octet pointer with no promise of
      // alignment.
      w = ((pos + 1u) & 1u) != 0 ? w | (1u << 18) : w & ~(1u << 18);
      std::memcpy(b, &w, sizeof w);
      hfd2_31SaveBlockNameInRamImage(SPM_DEFAULT_SMSP_BLOCK, b);
    }
  }
  const u8 svc = spm2_4GetServiceStatus(5);
  if (!spm_Allowed(svc)) return ParamErr(svc, pos);
  if (pos > v_spm_NbSmspRecords) return ParamErr(SPM_CAUSE_INVALID, pos);
  if (pos == 0) {
    pos = spm2_78GetFirstFreeSmspRecord();
    if (pos == 0) return ParamErr(SPM_CAUSE_NO_FREE_RECORD, 0);
  }
  // Kept for the confirmation, which puts these parameters into the image once the card has them.
  s_spm_RecordSmsp = req.s_Smsp;
  u8 rec[255];
  std::memset(rec, 0xFF, sizeof rec);
  const u16 len = SmspLength();
  // The length is tested before encoding, so the encoder stays inside rec and the later cast of
  // the length to u8 loses nothing.
  if (len > sizeof rec || spm2_79EncodeSmsp(&s_spm_RecordSmsp, rec, len) != SPM_OK)
    return ParamErr(SPM_CAUSE_INVALID, pos);
  // Kept as well, as the confirmation takes the indicators and the destination address from the
  // encoded form.
  std::memcpy(a_spm_SmspRecord, rec, sizeof a_spm_SmspRecord);
  v_spm_PosInSim = pos;
  if (!upv1_18SimAllowedRecordUpdReq(PROCESS_SPM, UPV_EF_SMSP, pos, len, rec, static_cast<u8>(len)))
    return ParamErr(SPM_CAUSE_NOT_SERVED, pos);
  return a_spm_WaitSapCnfForSmsp;
}

t_RtkState spm1_26AppiSmsStatusParamListReq(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  const u8 to = Rtk_IdentityProcess(m->s_Transmitter);
  const u8 svc = spm2_4GetServiceStatus(4);
  if (spm_Allowed(svc)) {
    const t_spm_AppiStatusParamListCnf c = {v_spm_SmspAlphaIdLength, v_spm_NbFreeSmspRecords, v_spm_NbSmspRecords};
    spm0_SendAppi(to, APPI_SMS_STATUS_PARAM_LIST_CNF, &c, sizeof c);
  } else {
    const u8 e[2] = {SPM_CAUSE_SELECT_SPV, svc};
    spm0_SendAppi(to, APPI_SMS_STATUS_PARAM_LIST_ERR, e, sizeof e);
  }
  return nullptr;
}

// The first parameter record whose destination address is the request's (encoded as a TP
// address, compared over its encoded length).
t_RtkState spm1_52AppiSmsSearchRecordSmspReq(t_RtkObject* pp_Obj) {
  auto req = BodyOf<t_spm_AppiSearchRecordSmspReq>(pp_Obj);
  req.s_Address.a_PhoneNumber[sizeof req.s_Address.a_PhoneNumber - 1] = 0;
  Begin(pp_Obj, SPM_ACT_SEARCH_PARAM, APPI_SMS_SEARCH_RECORD_SMSP_ERR);
  const u8 svc = spm2_4GetServiceStatus(4);
  // One error serves every failure below: the service's own cause if it is not allowed, otherwise
  // not found, also when the address cannot be encoded or the read does not go out.
  const u8 e[2] = {SPM_CAUSE_SELECT_SPV, spm_Allowed(svc) ? SPM_CAUSE_NOT_FOUND : svc};
  u8 da[12];
  std::memset(da, 0xFF, sizeof da);
  const u8 n = spm_Allowed(svc) ? spm2_38EncodeTPDUAddress(&req.s_Address, da, sizeof da) : 0;
  for (u8 r = 1; n != 0 && r <= v_spm_NbSmspRecords; ++r) {
    const t_spm_RecordSmspImage& im = a_spm_RecordSmspImage[r - 1];
    // Free records are passed over. The images hold the address in its encoded form, so the
    // comparison needs no decoding and stops at the length of the request's address.
    if (im.v_ParamIndicators == 0xFF || std::memcmp(im.a_DestAdd, da, n) != 0) continue;
    v_spm_PosInSim = r;
    if (!upv1_17SimAllowedRecordReadReq(PROCESS_SPM, UPV_EF_SMSP, r)) break;
    // The image only finds the record. Its parameters are read from the card and answered in
    // spm1_27SimRecordReadCnfSmsp.
    return a_spm_WaitSapCnfForSmsp;
  }
  spm0_Answer(APPI_SMS_SEARCH_RECORD_SMSP_ERR, e, sizeof e);
  return spm2_120GetBack();
}

// A record's parameters from the image (no SIM access), straight to the user interface.
t_RtkState spm1_92AppiSmsReadParamPofileInfoReq(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = spm0_Body(spm0_Msg(pp_Obj), &n);
  // This index counts from 0, unlike the positions elsewhere. An empty body gives 0xFF, which the
  // comparison with the number of records turns down.
  const u8 index = n >= 1 ? b[0] : 0xFF;
  const u8 svc = spm2_4GetServiceStatus(4);
  if (spm_Allowed(svc) && index < v_spm_NbSmspRecords) {
    t_spm_Smsp c;
    std::memset(&c, 0, sizeof c);
    c = a_spm_RecordSmspImage[index].v_Smsp;
    spm0_SendAppi(PROCESS_MMI, APPI_SMS_READ_PARAM_PROFILE_INFO_CNF, &c, sizeof c);
  } else {
    const u8 e[2] = {SPM_CAUSE_SELECT_SPV, spm_Allowed(svc) ? SPM_CAUSE_NOT_FOUND : svc};
    spm0_SendAppi(Rtk_IdentityProcess(spm0_Msg(pp_Obj)->s_Transmitter), APPI_SMS_READ_PARAM_PROFILE_INFO_ERR, e,
                  sizeof e);
  }
  return nullptr;
}

t_RtkState spm1_27SimRecordReadCnfSmsp(t_RtkObject* pp_Obj) {
  if (v_spm_CurrentAction == SPM_ACT_SEARCH_PARAM) {
    u16 len = 0;
    const u8* d = spm0_AnswerData(spm0_Msg(pp_Obj), true, &len);
    t_spm_AppiSearchRecordSmspCnf c;
    std::memset(&c, 0, sizeof c);
    c.v_PosInSim = v_spm_PosInSim;
    if (d == nullptr || spm2_6DecodeSmsp(d, len, &c.s_Smsp) != SPM_OK) {
      const u8 e[2] = {SPM_CAUSE_SELECT_SPV, SPM_CAUSE_NOT_FOUND};
      spm0_Answer(APPI_SMS_SEARCH_RECORD_SMSP_ERR, e, sizeof e);
    } else {
      spm0_Answer(APPI_SMS_SEARCH_RECORD_SMSP_CNF, &c, sizeof c);
    }
    return spm2_120GetBack();
  }
  if (v_spm_CurrentAction != SPM_ACT_READ_PARAM) {
    // An answer no request waits for: dropped.
    spm0_Report(0x63010200u);
    return nullptr;
  }
  u16 len = 0;
  const u8* d = spm0_AnswerData(spm0_Msg(pp_Obj), true, &len);
  t_spm_AppiSaveParamReqReadParamCnf c;
  std::memset(&c, 0, sizeof c);
  c.v_PosInSim = v_spm_PosInSim;
  // The default flag is worked out from the record that was read and not copied from the request,
  // so it is also right when the record was asked for by position.
  c.v_DefaultParamId = v_spm_PosInSim == spm2_DefaultSmspRecord() ? 1 : 0;
  if (d == nullptr || spm2_6DecodeSmsp(d, len, &c.s_Smsp) != SPM_OK) return ParamErr(SPM_CAUSE_NOT_FOUND, c.v_PosInSim);
  spm0_Answer(APPI_SMS_READ_PARAM_CNF, &c, sizeof c);
  return spm2_120GetBack();
}

t_RtkState spm1_28SimRecordUpdateCnfSmsp(t_RtkObject*) {
  const u8 pos = v_spm_PosInSim;
  if (pos == 0 || pos > v_spm_NbSmspRecords) return spm2_120GetBack();
  t_spm_RecordSmspImage& im = a_spm_RecordSmspImage[pos - 1];
  if (v_spm_CurrentAction == SPM_ACT_DELETE_PARAM) {
    // Deleting a record that is already free must not raise the free count a second time.
    if (im.v_ParamIndicators != 0xFF) {
      im.v_ParamIndicators = 0xFF;
      std::memset(im.a_DestAdd, 0xFF, sizeof im.a_DestAdd);
      ++v_spm_NbFreeSmspRecords;
    }
    return PosCnf(APPI_SMS_DELETE_PARAM_CNF, pos);
  }
  if (v_spm_CurrentAction != SPM_ACT_SAVE_PARAM) {
    spm0_Report(0x63011C00u | v_spm_CurrentAction);
    return spm2_120GetBack();
  }
  const u8 y = v_spm_SmspAlphaIdLength;
  // The count goes down only if the record was free, so this test has to come before the new
  // indicators overwrite the old ones.
  if (im.v_ParamIndicators == 0xFF && v_spm_NbFreeSmspRecords != 0) --v_spm_NbFreeSmspRecords;
  im.v_ParamIndicators = a_spm_SmspRecord[y];
  // Bit 0 set means that the record has no destination address. Filling the image with 0xFF keeps
  // an earlier address from being found by a search.
  if ((im.v_ParamIndicators & 0x01) != 0)
    std::memset(im.a_DestAdd, 0xFF, sizeof im.a_DestAdd);
  else
    std::memcpy(im.a_DestAdd, a_spm_SmspRecord + y + 1, sizeof im.a_DestAdd);
  im.v_Smsp = s_spm_RecordSmsp;
  const u8 c[2] = {pos, static_cast<u8>(pos == spm2_DefaultSmspRecord() ? 1 : 0)};
  spm0_Answer(APPI_SMS_SAVE_PARAM_CNF, c, sizeof c);
  return spm2_120GetBack();
}

t_RtkState spm4_SmspError(t_RtkObject* pp_Obj) {
  spm0_ForwardSimError(spm0_Msg(pp_Obj));
  if (v_spm_CurrentAction == SPM_ACT_SEARCH_PARAM) {
    const u8 e[2] = {SPM_CAUSE_SELECT_SPV, SPM_CAUSE_NOT_SERVED};
    spm0_Answer(APPI_SMS_SEARCH_RECORD_SMSP_ERR, e, sizeof e);
    return spm2_120GetBack();
  }
  // A deletion answers with the short position error, as its handler does; reads and saves use the
  // form that also carries the default flag.
  if (v_spm_CurrentAction == SPM_ACT_DELETE_PARAM) return PosErr(SPM_CAUSE_NOT_SERVED, v_spm_PosInSim);
  return ParamErr(SPM_CAUSE_NOT_SERVED, v_spm_PosInSim);
}
