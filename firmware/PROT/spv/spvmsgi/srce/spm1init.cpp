// SMS supervisor: the SIM file initialisation at the start-inits of the access process
// (EF SMSS, EF SMS, EF SMSR, EF SMSP, EF VMWI), the record images it fills, the services and
// status-list indications, and the SIM error dispatch.
#include <cstring>

#include "accessi.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "smmi.h"
#include "spm_priv.h"
#include "upvsap.h"

namespace {

// The start-init request being served and one kept while an aborted reading drains
// (copies: the answers go out after the message is gone).
constexpr u16 k_InitReqSize = UPV_APPI_HEADER_SIZE + 2;
// Room for the header and the first two body octets, which is as much as the start-init handling
// here looks at. The second buffer is used only between spm1_47AbortInitWithSameInit and the
// restart.
u8 a_spm_InitReq[k_InitReqSize] = {}, a_spm_SpvStartInitReq[k_InitReqSize] = {};

// Views the kept copy as a message, so that it can be given to the access process functions and
// spm0_Body like a received one.
const t_MsgHeader* InitReq() { return reinterpret_cast<const t_MsgHeader*>(a_spm_InitReq); }

void KeepInit(const t_MsgHeader* pp_Msg, u8* pp_Into) {
  // Cleared first, so a null or short message leaves zeros and not octets of the previous request.
  std::memset(pp_Into, 0, k_InitReqSize);
  if (pp_Msg == nullptr) return;
  const u16 n = pp_Msg->v_Length < k_InitReqSize ? pp_Msg->v_Length : k_InitReqSize;
  std::memcpy(pp_Into, pp_Msg, n);
  // The copied header would still claim the original length. Set to what was really kept, it stops
  // spm0_Body users from reading beyond the buffer.
  reinterpret_cast<t_MsgHeader*>(pp_Into)->v_Length = n;
}

// The start of a file's initialisation: the context, the action, the request kept.
void BeginInit(t_RtkObject* pp_Obj, u8 vp_Action) {
  // Context and action are pushed once per initialisation, and BackFrom pops them once. Every path
  // out of a start-init therefore has to go through EndInit.
  spm2_51InitializeRecepContext(pp_Obj);
  spm2_53InitializeCurrentAction(vp_Action);
  KeepInit(spm0_Msg(pp_Obj), a_spm_InitReq);
  u16 n = 0;
  const u8* b = spm0_Body(spm0_Msg(pp_Obj), &n);
  // The second body octet says whether an answer is wanted. The length test comes first because
  // the body is null for a null message; a shorter request counts as "no answer asked".
  s_spm_Flags.v_StartInitCnfAsked = n >= 2 && b[1] == SPV_START_INIT_ANSWER ? 1 : 0;
}

// Both small tables below are indexed by the SPM_FILE_ constants and must keep the order SMSS,
// SMS, SMSR, SMSP, VMWI. There is no range check, so vp_File has to be under 5.
u8 InitIdOfFile(u8 vp_File) {
  static const u8 k_Id[5] = {SPM_INIT_SMSS, SPM_INIT_SMS, SPM_INIT_SMSR, SPM_INIT_SMSP, SPM_INIT_VMWI};
  return k_Id[vp_File];
}
// Translates to the file index used towards the SIM access functions, which is a different
// numbering from vp_File.
u8 IndexOfFile(u8 vp_File) {
  static const u8 k_Index[5] = {UPV_EF_SMSS, UPV_EF_SMS, SPM_EF_SMSR, UPV_EF_SMSP, SPM_EF_VMWI};
  return k_Index[vp_File];
}

// The counters as the status-list indication and confirmation give them.
t_spm_AppiStatusMsgListInd StatusList() {
  // A snapshot of the counters; it is right only if they were recounted after the last change to
  // an image.
  t_spm_AppiStatusMsgListInd s = {};
  s.v_NbFreeRecords = v_spm_NbFreeSmsRecords;
  s.v_NbRecords = v_spm_NbSmsRecords;
  s.v_NbCompleteMsg = v_spm_NbMsg;
  s.v_NbToBeReadRecords = v_spm_NbToBeReadSmsRecords;
  s.v_NbReadRecords = v_spm_NbReadSmsRecords;
  s.v_NbToBeSentRecords = v_spm_NbToBeSentSmsRecords;
  s.v_NbSentRecords = v_spm_NbSentSmsRecords;
  return s;
}

// Back to the saved context; once EF SMS and EF SMSR are both settled, received messages
// are taken.
t_RtkState BackFrom(u8 vp_File) {
  // Popped first, because the saved state decides whether the switch to idle applies at all.
  t_RtkState next = spm2_120GetBack();
  // EF SMS and EF SMSR wait for each other. If EF SMSR ends while EF SMS is at 2 or 3, the process
  // goes idle; if EF SMS is still at 1, it stays put and the end of EF SMS makes the switch. A
  // failed file counts as settled, so reception is not blocked by it.
  const u8 other = vp_File == SPM_FILE_SMS ? SPM_FILE_SMSR : SPM_FILE_SMS;
  if ((vp_File == SPM_FILE_SMS || vp_File == SPM_FILE_SMSR) && next == a_spm_InitWithoutSmsPpMt &&
      a_spm_InitStatus[other] >= 2)
    next = a_spm_InitWithSmsPpMtAndIdle;
  return next;
}

// spm2_121EndInit: the file's state, the answer to the access process, the indications. A
// failure the card reported (vp_CardError) also reaches the access process as a SIM error;
// a refused access is answered with its access result as the cause.
t_RtkState EndInit(u8 vp_Result, u8 vp_File, bool vp_CardError = false, u8 vp_CauseSelect = SPM_CAUSE_SELECT_SPV,
                   u8 vp_Cause = 0) {
  // Stored before anything else, since the services indication, the kept parameter request and
  // BackFrom below all depend on the new status.
  a_spm_InitStatus[vp_File] = vp_Result;
  if (vp_Result == 3) {
    // EF SMSS and EF VMWI have no images. They must be kept away from this call, because
    // spm2_81FreeInfoOnSimFiles treats an index it does not single out as EF SMS and would wipe
    // the message images.
    if (vp_File != SPM_FILE_SMSS && vp_File != SPM_FILE_VMWI) spm2_81FreeInfoOnSimFiles(IndexOfFile(vp_File));
    if (vp_CardError) {
      // The card's own error goes out whether or not an answer was asked for; the flag matters
      // only for a refused access.
      acc3_131IncorrectInitPhase(PROCESS_SPM, InitReq(), vp_CauseSelect, vp_Cause);
    } else if (s_spm_Flags.v_StartInitCnfAsked) {
      // The access result is tested again here to serve as the cause, next to the init identifier
      // of the file.
      const u8 err[4] = {SPM_CAUSE_SELECT_SPV, upv1_13TestAllAccessFiles(IndexOfFile(vp_File)), InitIdOfFile(vp_File),
                         SPV_NO_NEXT_INIT};
      upv_SendSpv(PROCESS_SPM, PROCESS_ACC, SPV_START_INIT_ERR, err, sizeof err);
    }
  } else {
    acc3_130EndOfSpvInit(PROCESS_SPM, InitReq());
  }
  // EF VMWI is not behind any of the six services, so its end changes nothing in the indication.
  if (vp_File != SPM_FILE_VMWI) spm0_SendServicesInd(nullptr);
  // A parameter request may have been kept during the reading; it can be served now that the
  // status is no longer 1.
  if (vp_File == SPM_FILE_SMSP) spm1_ServeKeptParamReq();
  if (vp_File == SPM_FILE_SMS) {
    // The recount comes before the indication so that the MMI hears of the final state.
    spm2_RecountTypes();
    spm0_SendStatusListInd();
  }
  // Last, because it pops the context and action that the steps above may still need.
  return BackFrom(vp_File);
}

// ---- Record images ------------------------------------------------------------------------

void Concat(const t_spm_ConcatInfo& c, u8* pp_Which, u8* pp_Ref, u8* pp_Max, u8* pp_Seq) {
  // Just the value 1 counts as concatenated. Otherwise only the bit is cleared and the three
  // numbers stay as they were, so readers must test SPM_INFO_CONCAT before using them.
  if (c.v_ConcatFlag == 1) {
    *pp_Which |= SPM_INFO_CONCAT;
    *pp_Ref = c.v_ConcatMsgRef, *pp_Max = c.v_MaxConcatMsg, *pp_Seq = c.v_ConcatSequencePos;
  } else {
    *pp_Which &= static_cast<u8>(~SPM_INFO_CONCAT);
  }
}

// spm2_148MakeRecord and the fillers of a decoded record (body: service centre, then TPDU).
void FillImage(t_spm_RecordImage& im, const t_spm_Sms& m, const u8* pp_Body, u16 vp_Len) {
  // Address and TPDU are copied for every status; the switch then fills the part of u_Info that
  // fits the status. Since u_Info is viewed differently per status, v_Status must be known before
  // reading it.
  im.s_ServCentAdd = m.s_ServCentAdd;
  im.u_SmsTPDU = m.u_SmsTPDU;
  const t_spm_MessageTPDU& t = m.u_SmsTPDU.u_MsgTPDU;
  switch (m.v_Status) {
    case SPM_STATUS_READ:
    case SPM_STATUS_TO_BE_READ: {
      t_spm_ReadToBeReadInfo& r = im.u_Info.s_ReadToBeReadInfo;
      const t_spm_DeliverMessageTPDU& d = t.s_DeliverMessage;
      r.v_Alphabet = d.s_DCS.v_Alphabet;
      Concat(d.s_ConcatInfo, &im.v_WhichInfo, &r.v_ConcatMsgRef, &r.v_MaxConcatMsg, &r.v_ConcatSequencePos);
      // The service centre's length octet plus the octets it counts. With a length of 7, sc is 8
      // and the TPDU starts at octet 8.
      const u16 sc = static_cast<u16>(pp_Body[0] + 1);
      // The originating address follows the first TPDU octet. If the body ends before it, oa is 0
      // and the length check below decides.
      const u16 oa = sc + 1u < vp_Len ? spm2_47NbBytesForEncodedTPDUAdd(pp_Body[sc + 1]) : 0;
      const u8 mt = d.s_PID.v_MsgType;
      // The replace data is kept only if both addresses fit 12 octets and the protocol identifier
      // lies inside the body. With sc = 8 and oa = 8 that identifier is octet 17, so the body must
      // have at least 18 octets.
      if (mt != 62 && mt != 63 && mt != SPM_NONE && sc <= 12 && oa <= 12 && sc + 1u + oa < vp_Len) {
        im.v_WhichInfo |= SPM_INFO_REPLACE;
        std::memcpy(r.a_TypeReplaceSCA, pp_Body, sc);
        std::memcpy(r.a_TypeReplaceOA, pp_Body + sc + 1, oa);
        r.v_TypeReplacePID = pp_Body[sc + 1 + oa];
      } else {
        im.v_WhichInfo &= static_cast<u8>(~SPM_INFO_REPLACE);
      }
      // One bit per entry of a_spm_SpecialMsg: entries 0 and 2 set give 0x05. Cleared first,
      // because EmptyImage leaves 0xFF here.
      r.v_SpecialInfo = 0;
      for (u8 k = 0; k < 3; ++k)
        if (a_spm_SpecialMsg[k].v_WaitingIndication != 0) r.v_SpecialInfo |= static_cast<u8>(1u << k);
      break;
    }
    case SPM_STATUS_SENT:
    case SPM_STATUS_TO_BE_SENT: {
      const t_spm_SubmitMessageTPDU& s = t.s_SubmitMessage;
      if (m.v_Status == SPM_STATUS_SENT) {
        t_spm_SentInfo& si = im.u_Info.s_SentInfo;
        si.v_Alphabet = s.s_DCS.v_Alphabet;
        si.v_MsgRef = s.v_MsgRef;
        // Marks the sent view as filled; it is the only status that also keeps the message
        // reference, which a status report refers to.
        im.v_WhichInfo |= SPM_INFO_SENT;
        Concat(s.s_ConcatInfo, &im.v_WhichInfo, &si.v_ConcatMsgRef, &si.v_MaxConcatMsg, &si.v_ConcatSequencePos);
      } else {
        t_spm_ToBeSentInfo& ti = im.u_Info.s_ToBeSentInfo;
        ti.v_Alphabet = s.s_DCS.v_Alphabet;
        Concat(s.s_ConcatInfo, &im.v_WhichInfo, &ti.v_ConcatMsgRef, &ti.v_MaxConcatMsg, &ti.v_ConcatSequencePos);
      }
      break;
    }
    default:  // a status report kept as a message
      im.v_WhichInfo &= static_cast<u8>(~(SPM_INFO_REPLACE | SPM_INFO_CONCAT));
      // Overrides the 0xFF of an emptied image, which would otherwise read as every special
      // indication being set.
      im.u_Info.s_ReadToBeReadInfo.v_SpecialInfo = 0;
      break;
  }
}

// Adds one record to the counter of its status. v_spm_NbMsg is left to the callers, which raise it
// for each record that is not free.
void Count(u8 vp_Status) {
  switch (vp_Status) {
    case SPM_STATUS_FREE:
      ++v_spm_NbFreeSmsRecords;
      return;
    case SPM_STATUS_READ:
    case SPM_STATUS_SR_READ:
      ++v_spm_NbReadSmsRecords;
      break;
    case SPM_STATUS_TO_BE_READ:
    case SPM_STATUS_SR_TO_BE_READ:
      ++v_spm_NbToBeReadSmsRecords;
      break;
    case SPM_STATUS_SENT:
      ++v_spm_NbSentSmsRecords;
      break;
    // Whatever is not listed above is counted as waiting to be sent, so a new status needs its own
    // case.
    default:
      ++v_spm_NbToBeSentSmsRecords;
      break;
  }
}

void EmptyImage(t_spm_RecordImage& im) {
  // The order matters: the whole image is zeroed, then u_Info alone is set to 0xFF, so unused
  // addresses and references read as unset rather than as zero.
  std::memset(&im, 0, sizeof im);
  std::memset(&im.u_Info, 0xFF, sizeof im.u_Info);
}

// spm2_21InitRecordArray for record r: a used record is never taken as a free one; a record
// the codec cannot read keeps its status octet's status and is marked unreadable.
void InitRecord(u8 vp_Record, const u8* pp_Rec, u16 vp_Len) {
  // vp_Record counts from 1; a 0 would address the entry before the array.
  t_spm_RecordImage& im = a_spm_RecordImage[vp_Record - 1];
  EmptyImage(im);
  // An answer without data is counted as free, and the record octets, possibly null here, are not
  // touched.
  if (vp_Len == 0) {
    Count(SPM_STATUS_FREE);
    return;
  }
  // Such a record has nothing to decode but is still occupied. It is counted as a read message
  // without further details, so its place is not offered for a new message.
  if (pp_Rec[0] == SPM_STATUS_READ && (vp_Len < 2 || pp_Rec[1] == 0xFF)) {  // read, no service centre
    im.v_Status = SPM_STATUS_READ;
    im.v_WhichInfo = 0;
    Count(SPM_STATUS_READ);
    ++v_spm_NbMsg;
    spm9_InsertMsgIntoMenuTable(&im, vp_Record, 0);
    return;
  }
  const u8 status = spm2_28InitMsgStatusFromSim(pp_Rec[0]);
  if (status == SPM_STATUS_FREE) {
    Count(SPM_STATUS_FREE);
    return;
  }
  t_spm_Sms m;
  if (spm2_2DecodeStatusLed(pp_Rec, vp_Len, &m) != SPM_OK) {
    // Keeps the record occupied and visible under its status. SPM_INFO_UNREADABLE replaces all
    // other info bits, so nobody relies on details that were not decoded.
    im.v_Status = status;
    im.v_WhichInfo = SPM_INFO_UNREADABLE;
  } else {
    im.v_Status = m.v_Status;
    // The status octet is skipped, as FillImage expects a body that starts with the service
    // centre.
    FillImage(im, m, pp_Rec + 1, static_cast<u16>(vp_Len - 1));
  }
  // Counted from the image, so decoded and unreadable records take the same path.
  Count(im.v_Status);
  ++v_spm_NbMsg;
  spm9_InsertMsgIntoMenuTable(&im, vp_Record, 0);
}

t_RtkState ReadRecord(u8 vp_Index, u8 vp_Record, u8 vp_File, t_RtkState vp_Then) {
  // A refused request brings no answer to wait for, so the initialisation has to end at once;
  // returning vp_Then would leave the process waiting.
  if (!upv1_17SimAllowedRecordReadReq(PROCESS_SPM, vp_Index, vp_Record)) return EndInit(3, vp_File);
  return vp_Then;
}

// The first steps of EF SMS or EF SMSR (from the freeing of its data on).
t_RtkState StartSmsOrSmsr(u8 vp_File) {
  const bool sms = vp_File == SPM_FILE_SMS;
  // The old images go first, so a refused or absent file does not leave the records of an earlier
  // initialisation behind.
  spm2_81FreeInfoOnSimFiles(sms ? UPV_EF_SMS : SPM_EF_SMSR);
  const u8 access = upv1_13TestAllAccessFiles(sms ? UPV_EF_SMS : SPM_EF_SMSR);
  if (access == 1) {  // not on the card
    if (!sms) v_spm_StatusReportWhere = 2;
    // A missing file is a settled result, not a failure: with 2 no error goes to the access
    // process, and the other file can still open reception.
    return EndInit(2, vp_File);
  }
  if (!spm_Allowed(access)) {
    if (!sms) v_spm_StatusReportWhere = 1;
    return EndInit(3, vp_File);
  }
  // From here until EndInit the services of this file are answered with 0x21.
  a_spm_InitStatus[vp_File] = 1;
  if (!sms) v_spm_StatusReportWhere = 1;
  // Every record is read: the SIM access process's file enquiry names the first matching
  // record, not how many there are, so free records are counted from their status octets.
  const u8 n = sms ? v_spm_NbSmsRecords : v_spm_NbSmsrRecords;
  v_spm_NbRecordToInit = n;
  // Reading begins with record 1; NextOrEnd moves the cursor on from there.
  v_spm_CurrentRecordToInit = 1;
  // With no records there will be no answer to trigger NextOrEnd, so the end is declared here.
  if (n == 0) return EndInit(2, vp_File);
  return ReadRecord(sms ? UPV_EF_SMS : SPM_EF_SMSR, 1, vp_File, sms ? a_spm_InitSms : a_spm_InitSmsr);
}

t_RtkState StartSmsp() {
  // The images must be back at 0xFF before reading, because a record answered too short is
  // recognised as free by that value.
  spm2_81FreeInfoOnSimFiles(UPV_EF_SMSP);
  if (!spm_Allowed(upv1_13TestAllAccessFiles(UPV_EF_SMSP))) return EndInit(3, SPM_FILE_SMSP);
  a_spm_InitStatus[SPM_FILE_SMSP] = 1;
  v_spm_CurrentRecordToInit = 1;
  if (v_spm_NbSmspRecords == 0) return EndInit(2, SPM_FILE_SMSP);
  return ReadRecord(UPV_EF_SMSP, 1, SPM_FILE_SMSP, a_spm_InitSmsp);
}

// The next record of EF SMS / EF SMSR, or the end (spm2_123ReadAgainSmsSmsrOrStop).
t_RtkState NextOrEnd(u8 vp_File) {
  const bool sms = vp_File == SPM_FILE_SMS;
  const u8 n = sms ? v_spm_NbSmsRecords : v_spm_NbSmsrRecords;
  // The cursor names the record just handled. With 10 records, the answer to record 9 moves it to
  // 10 and asks for that one, and the answer to record 10 ends the file.
  if (v_spm_CurrentRecordToInit < n) {
    ++v_spm_CurrentRecordToInit;
    return ReadRecord(sms ? UPV_EF_SMS : SPM_EF_SMSR, v_spm_CurrentRecordToInit, vp_File,
                      sms ? a_spm_InitSms : a_spm_InitSmsr);
  }
  return EndInit(2, vp_File);
}

u8 RecordOfAnswer(const t_MsgHeader* pp_Msg) {
  u16 n = 0;
  const u8* b = spm0_Body(pp_Msg, &n);
  // The second body octet is the record number. A short answer gives 0, which never equals the
  // cursor since that starts at 1.
  return n >= 2 ? b[1] : 0;
}

void SendWaiting(u8 vp_Type, u8 vp_Icon) {
  t_spm_AppiWaitingInd w = {};
  w.v_TypeMsgWaiting = vp_Type;
  w.v_IconStatus = vp_Icon;
  spm0_SendAppi(PROCESS_MMI, APPI_SMS_WAITING_IND, &w, sizeof w);
}

}  // namespace

// The EF SMSR record r: octet 1 the EF SMS record it belongs to, then the status report.
void spm1_InitSrRecord(u8 vp_Record, const u8* pp_Rec, u16 vp_Len) {
  // An empty record gives 0, the value for "belongs to no message".
  const u8 s = vp_Len >= 1 ? pp_Rec[0] : 0;
  // Stored even when the checks below drop the details, so the link from report to message record
  // is kept in any case.
  a_spm_StatusReportImage[vp_Record - 1] = s;
  // Beyond the known EF SMS records there is no message to attach the report to. Otherwise the
  // details go into the message's image; reading EF SMS empties the images, so they last only if
  // EF SMSR is read after EF SMS.
  if (s == 0 || s > v_spm_NbSmsRecords || vp_Len < 4) return;
  // spm2_76InitSRInfo: TP-RA from octet 4, then TP-SCTS and TP-DT.
  t_spm_SentInfo& si = a_spm_RecordImage[s - 1].u_Info.s_SentInfo;
  const u8* ra = pp_Rec + 3;
  const u16 avail = static_cast<u16>(vp_Len - 3);
  const u16 n = spm2_47NbBytesForEncodedTPDUAdd(ra[0]);
  // The 14 octets are the two 7-octet time stamps behind the address. An address of 8 octets needs
  // 22 from octet 4 on, so a record of at least 25.
  if (n > 12 || n + 14u > avail) return;
  a_spm_RecordImage[s - 1].v_WhichInfo |= SPM_INFO_SR;
  // Shorter addresses keep 0xFF in the unused octets, so leftovers of an earlier report cannot be
  // mistaken for digits.
  std::memset(si.a_StatusReportRA, 0xFF, sizeof si.a_StatusReportRA);
  std::memcpy(si.a_StatusReportRA, ra, n);
  std::memcpy(si.a_StatusReportSCTS, ra + n, 7);
  std::memcpy(si.a_StatusReportDT, ra + n + 7, 7);
}

// ---- Shared ---------------------------------------------------------------------------------

const u8* spm0_AnswerData(const t_MsgHeader* pp_Msg, bool vp_Record, u16* pp_Len) {
  *pp_Len = 0;
  u16 n = 0;
  const u8* b = spm0_Body(pp_Msg, &n);
  // The data follow a 3-octet prefix. A shorter body gives null with length 0, so callers must
  // check the length before reading.
  if (n < 3) return nullptr;
  // A record answer has its length in one octet, a binary answer in two with the high one first:
  // 0x01 0x2C means 300.
  u16 len = vp_Record ? b[2] : static_cast<u16>(b[1] << 8 | b[2]);
  // The announced length is cut to what really arrived: 176 announced in a body of 103 octets
  // gives 100.
  if (len > n - 3) len = static_cast<u16>(n - 3);
  *pp_Len = len;
  return b + 3;
}

// Works out the access condition of one of six services from the file's init status and a fresh
// access test. Services 0 and 1 share EF SMS, and 4 and 5 share EF SMSP, for reading and writing.
u8 spm2_4GetServiceStatus(u8 vp_Service) {
  static const u8 k_File[6] = {SPM_FILE_SMS, SPM_FILE_SMS, SPM_FILE_SMSS, SPM_FILE_SMSR, SPM_FILE_SMSP, SPM_FILE_SMSP};
  // Larger numbers are answered as service 5, which also keeps the table index in range.
  if (vp_Service > 5) vp_Service = 5;
  const u8 st = a_spm_InitStatus[k_File[vp_Service]];
  if (st == 0) return 0;
  if (st == 1) return 0x21;
  switch (vp_Service) {
    case 1:
      return upv1_13TestAllAccessFiles(UPV_EF_SMS | UPV_FOR_WRITING);
    case 5:
      return upv1_13TestAllAccessFiles(UPV_EF_SMSP | UPV_FOR_WRITING);
    case 3: {
      const u8 t = upv1_13TestAllAccessFiles(SPM_EF_SMSR | UPV_FOR_WRITING);
      // The access test may still allow a file whose initialisation failed. Answering 1 then keeps
      // the service from looking available.
      if (st == 3) return spm_Allowed(t) ? 1 : t;
      // Status reports also need EF SMSS. The call goes one level deep only, since service 2 takes
      // the default branch.
      const u8 smss = spm2_4GetServiceStatus(2);
      if (!spm_Allowed(smss)) return smss;
      return v_spm_StatusReportWhere == 2 ? 2 : t;
    }
    default: {
      // Zeros stand at 1, 3 and 5, which have their own cases above and never reach this table.
      static const u16 k_Index[6] = {UPV_EF_SMS, 0, UPV_EF_SMSS | UPV_FOR_WRITING, 0, UPV_EF_SMSP, 0};
      const u8 t = upv1_13TestAllAccessFiles(k_Index[vp_Service]);
      if (st == 3) return spm_Allowed(t) ? 1 : t;
      return t;
    }
  }
}

void spm0_SendStatusListInd() {
  const t_spm_AppiStatusMsgListInd s = StatusList();
  spm0_SendAppi(PROCESS_MMI, APPI_SMS_STATUS_MSG_LIST_IND, &s, sizeof s);
}

// Fills one image outside the start-up reading. Unlike InitRecord it touches neither the counters
// nor the menu table, so the caller has to see to both.
void spm2_FillImage(u8 vp_Record, const t_spm_Sms& pp_Msg, const u8* pp_Body, u16 vp_Len) {
  t_spm_RecordImage& im = a_spm_RecordImage[vp_Record - 1];
  EmptyImage(im);
  im.v_Status = pp_Msg.v_Status;
  FillImage(im, pp_Msg, pp_Body, vp_Len);
}

void spm2_EmptyImage(u8 vp_Record) { EmptyImage(a_spm_RecordImage[vp_Record - 1]); }

// Rebuilds the counters from the images rather than adjusting them, so it can be called after any
// number of changes with the same result.
void spm2_RecountRecords() {
  v_spm_NbMsg = v_spm_NbFreeSmsRecords = v_spm_NbReadSmsRecords = v_spm_NbToBeReadSmsRecords = 0;
  v_spm_NbSentSmsRecords = v_spm_NbToBeSentSmsRecords = 0;
  for (u8 r = 0; r < v_spm_NbSmsRecords; ++r) {
    Count(a_spm_RecordImage[r].v_Status);
    if (a_spm_RecordImage[r].v_Status != SPM_STATUS_FREE) ++v_spm_NbMsg;
  }
  spm2_RecountTypes();
}

void spm2_81FreeInfoOnSimFiles(u8 vp_File) {
  if (vp_File == UPV_EF_SMSP) {
    v_spm_NbFreeSmspRecords = 0;
    for (t_spm_RecordSmspImage& im : a_spm_RecordSmspImage) {
      std::memset(&im, 0, sizeof im);
      // After the zeroing, an unset address and the indicators must read 0xFF, the mark of a free
      // parameter record.
      std::memset(im.a_DestAdd, 0xFF, sizeof im.a_DestAdd);
      im.v_ParamIndicators = 0xFF;
    }
  } else if (vp_File == SPM_EF_SMSR) {
    std::memset(a_spm_StatusReportImage, 0, sizeof a_spm_StatusReportImage);
  } else {
    // Every index other than EF SMSP and EF SMSR lands here and empties the messages, so only the
    // three files with images may be passed.
    v_spm_NbMsg = v_spm_NbFreeSmsRecords = v_spm_NbReadSmsRecords = v_spm_NbToBeReadSmsRecords = 0;
    v_spm_NbSentSmsRecords = v_spm_NbToBeSentSmsRecords = 0;
    for (t_spm_RecordImage& im : a_spm_RecordImage) EmptyImage(im);
  }
}

// Sends the state of the six services, with the parameters of an EF SMSP record if one is given.
// With null that part stays zero.
void spm0_SendServicesInd(const t_spm_Smsp* pp_Smsp) {
  t_spm_AppiServicesInd s = {};
  s.v_ServiceBloc = 1;
  for (u8 i = 0; i < 6; ++i) s.a_AccConditions[i] = spm2_4GetServiceStatus(i);
  if (pp_Smsp != nullptr) s.s_Smsp = *pp_Smsp;
  spm0_SendAppi(PROCESS_MMI, APPI_SMS_SERVICES_IND, &s, sizeof s);
}

// ---- Handlers -------------------------------------------------------------------------------

t_RtkState spm1_01SpvSmsListInfoInd(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = spm0_Body(spm0_Msg(pp_Obj), &n);
  // The loop below stops at the announced count or at the end of the body, whichever comes first.
  // A count of 2 needs 9 octets; with 8 only the first entry is taken.
  if (n < 1) return nullptr;
  // Entries of four octets: file index, file type, records, record length.
  for (u16 i = 0; i < b[0] && 1u + 4u * (i + 1) <= n; ++i) {
    const u8* e = b + 1 + 4 * i;
    const u8 records = e[2], length = e[3];
    switch (e[0]) {
      case UPV_EF_SMS:
        // The flag records that the card has more records than the images can hold; those beyond
        // SPM_MAX_RECORDS are not read.
        s_spm_Flags.v_SapDoNotManageNbMaxSms = records > SPM_MAX_RECORDS ? 1 : 0;
        v_spm_NbSmsRecords = records > SPM_MAX_RECORDS ? SPM_MAX_RECORDS : records;
        a_spm_InitStatus[SPM_FILE_SMS] = 1;
        break;
      case SPM_EF_SMSR: {
        // Limited by the image size and by the number of EF SMS records as known now, so the EF
        // SMS entry has to come before this one. With 10 message records, 20 announced report
        // records become 10 and the flag is set.
        const u8 m = records > SPM_MAX_RECORDS      ? SPM_MAX_RECORDS
                     : records < v_spm_NbSmsRecords ? records
                                                    : v_spm_NbSmsRecords;
        s_spm_Flags.v_SapDoNotManageNbMaxSmsr = m != records ? 1 : 0;
        v_spm_NbSmsrRecords = m;
        a_spm_InitStatus[SPM_FILE_SMSR] = 1;
        break;
      }
      case UPV_EF_SMSP:
        v_spm_NbSmspRecords = records > SPM_MAX_RECORDS ? SPM_MAX_RECORDS : records;
        // A parameter record has 28 fixed octets after its alpha identifier, so a record length of
        // 40 leaves 12 for the identifier.
        v_spm_SmspAlphaIdLength = static_cast<u8>(length - 28);
        a_spm_InitStatus[SPM_FILE_SMSP] = 1;
        break;
      default:
        // An unknown file is reported and skipped; the entries after it are still handled.
        spm0_Report(0x63010100u | (SPV_LIST_INFO_IND & 0xFF));
        break;
    }
  }
  return nullptr;
}

t_RtkState spm1_05SpvNewStatusInd(t_RtkObject*) {
  spm0_SendServicesInd(nullptr);
  return nullptr;
}

t_RtkState spm1_06AppiSmsServicesReq(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  if (m == nullptr) return nullptr;
  t_spm_AppiServicesInd s = {};
  s.v_ServiceBloc = 1;
  for (u8 i = 0; i < 6; ++i) s.a_AccConditions[i] = spm2_4GetServiceStatus(i);
  // Sent to the transmitter of this message and not through spm0_Answer: no context is stored for
  // this request, so the current one belongs to someone else.
  spm0_SendAppi(Rtk_IdentityProcess(m->s_Transmitter), APPI_SMS_SERVICES_CNF, &s, sizeof s);
  return nullptr;
}

t_RtkState spm1_43StartInitSmss(t_RtkObject* pp_Obj) {
  BeginInit(pp_Obj, SPM_ACT_INIT_SMSS);
  // Stays 0 when the file is refused or held by the SIM memory manager, and is set only from a
  // real answer.
  v_spm_SmssFileLength = 0;
  // Kept by the SIM memory manager (a card without the file): its copy in the parameter
  // store's image is read at once.
  u8 receiver = 0;
  // The call is made for the receiver it fills in, which tells who holds the file.
  upv1_9TestSimAccessFile(UPV_EF_SMSS, &receiver);
  if (receiver == PROCESS_SMM) {
    const t_smm_ConversionTable* row = upv1_SmmRow(UPV_EF_SMSS);
    const u8* copy = row != nullptr ? hfd2_30ReadBlockNameInRamImage(row->v_FirstBlockName) : nullptr;
    if (copy != nullptr) {
      v_spm_MsgRef = copy[0];
      // Exceeded only as this handset writes it (0xFE): a store never written says nothing.
      s_spm_Flags.v_MemCapaExceeded = copy[1] == 0xFE ? 1 : 0;
    }
    // No answer is awaited on this path: the file is settled even if no copy was found, and the
    // earlier values then stay.
    return EndInit(2, SPM_FILE_SMSS);
  }
  if (!upv1_15SimAllowedBinaryReadReq(PROCESS_SPM, UPV_EF_SMSS)) return EndInit(3, SPM_FILE_SMSS);
  a_spm_InitStatus[SPM_FILE_SMSS] = 1;
  return a_spm_InitSmss;
}

t_RtkState spm1_07SimBinaryReadCnfInitSmss(t_RtkObject* pp_Obj) {
  u16 len = 0;
  const u8* d = spm0_AnswerData(spm0_Msg(pp_Obj), false, &len);
  v_spm_SmssFileLength = len;
  if (len >= 1) v_spm_MsgRef = d[0];
  // Bit 0 clear means the memory was exceeded: 0xFE sets the flag, 0xFF clears it. A file with a
  // single octet leaves the flag alone.
  if (len >= 2) s_spm_Flags.v_MemCapaExceeded = (d[1] & 0x01) == 0 ? 1 : 0;
  return EndInit(2, SPM_FILE_SMSS);
}

t_RtkState spm1_44StartInitSms(t_RtkObject* pp_Obj) {
  BeginInit(pp_Obj, SPM_ACT_INIT_SMS);
  // Must come before StartSmsOrSmsr, which changes the status tested here. The argument is 1 only
  // if the file was never announced.
  spm9_InitMenuTable(a_spm_InitStatus[SPM_FILE_SMS] == 0 ? 1 : 0);
  return StartSmsOrSmsr(SPM_FILE_SMS);
}

t_RtkState spm1_45StartInitSmsr(t_RtkObject* pp_Obj) {
  BeginInit(pp_Obj, SPM_ACT_INIT_SMSR);
  return StartSmsOrSmsr(SPM_FILE_SMSR);
}

t_RtkState spm1_09SimRecordReadCnfInitSms(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  // A mismatch is only reported. The data are still filed under the cursor's number, so the
  // reading goes on and comes to an end.
  if (RecordOfAnswer(m) != v_spm_CurrentRecordToInit) spm0_Report(0x63010900u | (m->v_OperationType & 0xFF));
  u16 len = 0;
  const u8* d = spm0_AnswerData(m, true, &len);
  InitRecord(v_spm_CurrentRecordToInit, d, len);
  if (v_spm_NbRecordToInit != 0) --v_spm_NbRecordToInit;
  return NextOrEnd(SPM_FILE_SMS);
}

t_RtkState spm1_10SimRecordReadCnfInitSmsr(t_RtkObject* pp_Obj) {
  u16 len = 0;
  const u8* d = spm0_AnswerData(spm0_Msg(pp_Obj), true, &len);
  // An answer without data is passed with length 0, and the record is then marked as belonging to
  // no message.
  spm1_InitSrRecord(v_spm_CurrentRecordToInit, d, len);
  if (v_spm_NbRecordToInit != 0) --v_spm_NbRecordToInit;
  return NextOrEnd(SPM_FILE_SMSR);
}

t_RtkState spm1_46StartInitSmsp(t_RtkObject* pp_Obj) {
  BeginInit(pp_Obj, SPM_ACT_INIT_SMSP);
  return StartSmsp();
}

t_RtkState spm1_12SimRecordReadCnfInitSmsp(t_RtkObject* pp_Obj) {
  u16 len = 0;
  const u8* d = spm0_AnswerData(spm0_Msg(pp_Obj), true, &len);
  const u8 r = v_spm_CurrentRecordToInit;
  t_spm_RecordSmspImage& im = a_spm_RecordSmspImage[r - 1];
  const u16 y = v_spm_SmspAlphaIdLength;
  // The indicators follow the alpha identifier. With an identifier of 12 octets the record needs
  // 40; octet 12 holds the indicators and the destination address starts at 13.
  if (len >= y + 28u) {
    im.v_ParamIndicators = d[y];
    std::memcpy(im.a_DestAdd, d + y + 1, sizeof im.a_DestAdd);
  }
  // A record too short for the test above still has the 0xFF from the freeing, so it counts as
  // free and is not decoded.
  if (im.v_ParamIndicators == 0xFF) {
    ++v_spm_NbFreeSmspRecords;
  } else {
    spm2_6DecodeSmsp(d, len, &im.v_Smsp);
  }
  // The first record is sent to the MMI at once, without waiting for the rest. The file's status
  // is still 1, so its services show 0x21 in this indication.
  if (r == 1) spm0_SendServicesInd(im.v_ParamIndicators == 0xFF ? nullptr : &im.v_Smsp);
  if (r < v_spm_NbSmspRecords) {
    ++v_spm_CurrentRecordToInit;
    return ReadRecord(UPV_EF_SMSP, v_spm_CurrentRecordToInit, SPM_FILE_SMSP, a_spm_InitSmsp);
  }
  return EndInit(2, SPM_FILE_SMSP);
}

t_RtkState spm1_02StartInitVmwi(t_RtkObject* pp_Obj) {
  BeginInit(pp_Obj, SPM_ACT_INIT_VMWI);
  const u8 access = upv1_13TestAllAccessFiles(SPM_EF_VMWI);
  // A card without the file is a normal case and ends as settled, while a refused access below
  // ends as failed.
  if (access == 1) return EndInit(2, SPM_FILE_VMWI);
  if (!spm_Allowed(access)) return EndInit(3, SPM_FILE_VMWI);
  if (!upv1_15SimAllowedBinaryReadReq(PROCESS_SPM, SPM_EF_VMWI)) return EndInit(3, SPM_FILE_VMWI);
  return a_spm_InitVmwi;
}

t_RtkState spm1_38SimBinaryReadCnfInitVmwi(t_RtkObject* pp_Obj) {
  u16 len = 0;
  const u8* d = spm0_AnswerData(spm0_Msg(pp_Obj), false, &len);
  v_spm_VmwiFileLength = len;
  // CPHS 4.2 B.4.2: octet 1 voice (low nibble line 1, high nibble line 2; 0xA set, 0x5 clear),
  // octet 2 fax (low nibble) and data (high nibble).
  if (len >= 1) {
    // The octet is kept even when the switch sends nothing, as with 0x55, where both lines are
    // clear.
    v_spm_VoiceWaitingIndicator = d[0];
    const bool als = s_upv_SimFlags.v_Als != 0;
    switch (d[0]) {
      case 0x0A:
      case 0x5A:
        if (als)
          SendWaiting(0, 1);
        else
          SendWaiting(0, 0);
        break;
      case 0xA5:
        SendWaiting(0, 2);
        break;
      case 0xAA:
        SendWaiting(0, als ? 3 : 1);
        break;
      default:
        break;
    }
  }
  if (len >= 2) {
    v_spm_DataFaxWaitingIndicator = d[1];
    // Fax is the low nibble and data the high one: 0x5A sends type 1 only, 0xA5 type 2 only, and
    // 0xAA both.
    if (d[1] == 0x5A || d[1] == 0xAA) SendWaiting(1, 1);
    if (d[1] == 0xA5 || d[1] == 0xAA) SendWaiting(2, 1);
  }
  return EndInit(2, SPM_FILE_VMWI);
}

t_RtkState spm1_47AbortInitWithSameInit(t_RtkObject* pp_Obj) {
  // Kept apart from a_spm_InitReq, which is still needed to answer the reading being given up. No
  // context or action is pushed, because the restart goes on under those of the first request.
  KeepInit(spm0_Msg(pp_Obj), a_spm_SpvStartInitReq);
  switch (v_spm_CurrentAction) {
    case SPM_ACT_INIT_SMS:
      return a_spm_InitSmsAborted;
    case SPM_ACT_INIT_SMSR:
      return a_spm_InitSmsrAborted;
    // Only the three record files have a row for this handler, so what remains is EF SMSP.
    default:
      return a_spm_InitSmspAborted;
  }
}

t_RtkState spm1_48RestartInitSmsSmsrSmsp(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  // The answer that drains here may be an error; the access process hears of it although the
  // reading itself is given up.
  if (m->v_OperationType == (MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR)) spm0_ForwardSimError(m);
  u16 n = 0;
  const u8* b = spm0_Body(m, &n);
  const u8 index = n >= 1 ? b[0] : 0;
  // The file comes from the first body octet of the answer. An answer without a body is taken as
  // EF SMSP.
  const u8 file = index == UPV_EF_SMS ? SPM_FILE_SMS : index == SPM_EF_SMSR ? SPM_FILE_SMSR : SPM_FILE_SMSP;
  // The reading given up: its request gets its error; the kept one starts it again.
  if (s_spm_Flags.v_StartInitCnfAsked) {
    const u8 err[4] = {SPM_CAUSE_SELECT_SPV, SPM_CAUSE_RESTART, InitIdOfFile(file), SPV_NO_NEXT_INIT};
    upv_SendSpv(PROCESS_SPM, PROCESS_ACC, SPV_START_INIT_ERR, err, sizeof err);
  }
  // Only after the error above has gone out, since the flag tested there still belongs to the old
  // request.
  std::memcpy(a_spm_InitReq, a_spm_SpvStartInitReq, sizeof a_spm_InitReq);
  u16 kn = 0;
  const u8* kb = spm0_Body(InitReq(), &kn);
  // The new request may differ from the old one in whether it wants an answer, so the flag is
  // worked out again.
  s_spm_Flags.v_StartInitCnfAsked = kn >= 2 && kb[1] == SPV_START_INIT_ANSWER ? 1 : 0;
  // Starts without BeginInit: the context and action of the first request are still in place, and
  // pushing them again would make BackFrom return to the given-up reading.
  return file == SPM_FILE_SMSP ? StartSmsp() : StartSmsOrSmsr(file);
}

t_RtkState spm1_08SimError(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  u16 n = 0;
  const u8* b = spm0_Body(m, &n);
  // The second body octet is the cause selector; the cause itself is decoded only if the body has
  // at least four octets, and is 0 otherwise.
  const u8 select = n >= 2 ? b[1] : 0;
  const u8 cause = n >= 4 ? upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(m)) : 0;
  // The same handler serves every initialisation state, so the current action tells which file
  // failed. It must not be popped before this point.
  switch (v_spm_CurrentAction) {
    case SPM_ACT_INIT_SMSS:
      return EndInit(3, SPM_FILE_SMSS, true, select, cause);
    case SPM_ACT_INIT_SMS:
      return EndInit(3, SPM_FILE_SMS, true, select, cause);
    case SPM_ACT_INIT_SMSR:
      return EndInit(3, SPM_FILE_SMSR, true, select, cause);
    case SPM_ACT_INIT_SMSP:
      return EndInit(3, SPM_FILE_SMSP, true, select, cause);
    case SPM_ACT_INIT_VMWI:
      return EndInit(3, SPM_FILE_VMWI, true, select, cause);
    default:
      // An error outside an initialisation is reported and the state is kept, since there is no
      // file to end.
      spm0_Report(0x63010800u | (m != nullptr ? (m->v_OperationType & 0xFF) : 0));
      return nullptr;
  }
}
