// SIM access process (process 20): its state tables, the card session (reset
// and the reading of what the access verdicts need) and the service of
// MOBI_SAP_* requests as GSM 11.11 commands through the SIM card handler.
//
// Each job is a list of commands run one after the other: SELECT (answered
// 9F xx), GET RESPONSE of xx octets, READ BINARY, UPDATE BINARY, RUN GSM
// ALGORITHM. Commands of one file form a group; when one of them fails, the
// group's other commands are skipped (the card session reading) or the request
// is answered with its error (a client's request).
#include <cstring>
#include <initializer_list>

#include "accessi.h"
#include "din3def.h"
#include "hsmc.h"
#include "rtkconf.h"
#include "sapi.h"

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u8 k_Class = 0xA0;  // GSM 11.11 class byte
constexpr u8 INS_SELECT = 0xA4, INS_GET_RESPONSE = 0xC0, INS_READ_BINARY = 0xB0, INS_UPDATE_BINARY = 0xD6,
             INS_RUN_GSM = 0x88, INS_VERIFY_CHV = 0x20;
// Internal groups of the card session reading beside the file indexes.
constexpr u8 GROUP_DF_GSM = 200, GROUP_SST = 201, GROUP_AD = 202;
constexpr u16 k_MaxData = 256;

// The card's clock stop (GSM 11.11 9.2.1, DF GSM's file characteristics: bit 1
// allowed, bit 3 high level, bit 4 low level) as the card handler takes it: 2
// stop at low level, 18 stop at high level, 10 the clock is not stopped.
constexpr u8 k_ClockStopLow = 2, k_ClockStopHigh = 18, k_ClockNotStopped = 10;
// Idle time before the card is put to sleep, in kernel ticks.
constexpr t_OperationType k_SleepTimer = 0x141E;
constexpr u32 k_SleepTicks = 2;

enum t_sap_OpKind : u8 { OP_SELECT, OP_GET_RESPONSE, OP_READ, OP_UPDATE, OP_RUN_GSM, OP_VERIFY };
struct t_sap_Op {
  t_sap_OpKind v_Kind;
  u8 v_Group;
  u16 v_Fid;
};

enum t_sap_Job : u8 { JOB_NONE, JOB_SESSION, JOB_READ, JOB_UPDATE, JOB_ALGO, JOB_PIN };

t_sap_Op a_sap_Ops[96];
u8 v_sap_OpCount = 0, v_sap_OpCursor = 0;
t_sap_Job v_sap_Job = JOB_NONE;
// The request being served.
t_ProcessIdentity v_sap_Client = 0;
u8 v_sap_Index = 0;
u16 v_sap_DataLen = 0;
u8 a_sap_Data[k_MaxData];  // update data, RAND, or the data read
u8 a_sap_AlgoTail[8];      // what followed RAND in the algorithm request
u8 v_sap_AlgoTailLen = 0;
u8 v_sap_PinSw1 = 0, v_sap_PinSw2 = 0;  // the card's answer to VERIFY CHV
// From the last answers.
u8 v_sap_ResponseLen = 0;  // SW2 of the last 9F xx
u8 a_sap_Response[32];     // the last GET RESPONSE
u16 v_sap_ResponseGot = 0;
// The clock stop of the card in the slot (k_Clock*), and whether its clock is stopped.
u8 v_sap_ClockStatus = k_ClockNotStopped;
bool v_sap_CardAsleep = false;

t_TimerID SleepTimer() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_SAP), k_SleepTimer); }

const t_MsgHeader* Msg(t_RtkObject* pp_Obj) { return pp_Obj->u_ReceivedObj.p_Message; }
u16 BodyLen(const t_MsgHeader* m) { return m->v_Length > k_Header ? static_cast<u16>(m->v_Length - k_Header) : 0; }
const u8* Body(const t_MsgHeader* m) { return reinterpret_cast<const u8*>(m) + k_Header; }

void Send(t_ProcessIdentity vp_To, t_OperationType vp_Type, const u8* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + vp_Len)));
  if (m == nullptr) return;  // refused by the kernel, which has reported it
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + k_Header, pp_Body, vp_Len);
  m->v_Length = static_cast<u16>(k_Header + vp_Len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SAP), vp_To, vp_Type, m);
}

void Add(t_sap_OpKind vp_Kind, u8 vp_Group, u16 vp_Fid = 0) {
  if (v_sap_OpCount < sizeof a_sap_Ops / sizeof a_sap_Ops[0]) a_sap_Ops[v_sap_OpCount++] = {vp_Kind, vp_Group, vp_Fid};
}
void AddPath(u8 vp_Group, const u16* pp_Path, u8 vp_Len) {
  for (u8 i = 0; i < vp_Len; ++i) Add(OP_SELECT, vp_Group, pp_Path[i]);
}
void AddGsmEf(u8 vp_Group, u16 vp_Fid) {
  const u16 path[] = {0x3F00, 0x7F20, vp_Fid};
  AddPath(vp_Group, path, 3);
}

// Sends the command at the cursor to the card handler.
void SendCommand() {
  const t_sap_Op& op = a_sap_Ops[v_sap_OpCursor];
  u8 cmd[8 + k_MaxData] = {k_Class, 0, 0, 0, 0, 0, 0, 0};
  u16 data = 0;
  bool outgoing = true;  // data sent to the card
  switch (op.v_Kind) {
    case OP_SELECT:
      cmd[1] = INS_SELECT, cmd[4] = 2;
      cmd[8] = static_cast<u8>(op.v_Fid >> 8), cmd[9] = static_cast<u8>(op.v_Fid);
      data = 2;
      break;
    case OP_GET_RESPONSE:
      cmd[1] = INS_GET_RESPONSE, cmd[4] = v_sap_ResponseLen, outgoing = false;
      break;
    case OP_READ: {
      const u16 size = static_cast<u16>(a_sap_Response[2] << 8 | a_sap_Response[3]);
      // One READ BINARY: 256 octets at most (P3 0).
      cmd[1] = INS_READ_BINARY, cmd[4] = static_cast<u8>(size >= k_MaxData ? 0 : size), outgoing = false;
      break;
    }
    case OP_UPDATE:
      cmd[1] = INS_UPDATE_BINARY, cmd[4] = static_cast<u8>(v_sap_DataLen);
      if (v_sap_DataLen != 0) std::memcpy(cmd + 8, a_sap_Data, v_sap_DataLen);
      data = v_sap_DataLen;
      break;
    case OP_RUN_GSM:
      cmd[1] = INS_RUN_GSM, cmd[4] = 16;
      std::memcpy(cmd + 8, a_sap_Data, 16);
      data = 16;
      break;
    case OP_VERIFY:
      cmd[1] = INS_VERIFY_CHV, cmd[3] = v_sap_Index, cmd[4] = 8;
      std::memcpy(cmd + 8, a_sap_Data, 8);
      data = 8;
      break;
  }
  // The card handler restarts a stopped clock for the command.
  RtkStopTimer(SleepTimer());
  v_sap_CardAsleep = false;
  if (outgoing)
    Send(Rtk_Identity(0, PROCESS_HSMC), TDA_SEND_DATA_TO_CARD_REQ, cmd, static_cast<u16>(8 + data));
  else
    Send(Rtk_Identity(0, PROCESS_HSMC), TDA_REQ_DATA_FROM_CARD_REQ, cmd, 5);
}

void Answer(t_OperationType vp_Type, const u8* pp_Body, u16 vp_Len) { Send(v_sap_Client, vp_Type, pp_Body, vp_Len); }

// Answers the request being served with its error.
void AnswerError() {
  switch (v_sap_Job) {
    case JOB_READ: {
      const u8 b[] = {v_sap_Index};
      Answer(MOBI_SAP_BINARY_READ_ERR, b, 1);
      break;
    }
    case JOB_UPDATE: {
      const u8 b[] = {v_sap_Index};
      Answer(MOBI_SAP_BINARY_UPDATE_ERR, b, 1);
      break;
    }
    case JOB_ALGO: {
      const u8 b[] = {MOBI_SAP_GSM_ALGO_INDEX};
      Answer(MOBI_SAP_RUN_GSM_ALGO_ERR, b, 1);
      break;
    }
    case JOB_PIN: {
      const u8 b[] = {v_sap_Index, v_sap_PinSw1, v_sap_PinSw2};
      Answer(MOBI_SAP_PIN_VERIFY_ERR, b, 3);
      break;
    }
    default:
      break;
  }
}

void AnswerDone(const u8* pp_Data, u16 vp_Len) {
  switch (v_sap_Job) {
    case JOB_READ: {
      u8 b[3 + k_MaxData];
      b[0] = v_sap_Index, b[1] = static_cast<u8>(vp_Len >> 8), b[2] = static_cast<u8>(vp_Len);
      if (vp_Len != 0) std::memcpy(b + 3, pp_Data, vp_Len);
      Answer(MOBI_SAP_BINARY_READ_CNF, b, static_cast<u16>(3 + vp_Len));
      break;
    }
    case JOB_UPDATE: {
      const u8 b[] = {v_sap_Index};
      Answer(MOBI_SAP_BINARY_UPDATE_CNF, b, 1);
      break;
    }
    case JOB_ALGO: {
      // Index, SRES (4), Kc (8), then the request's reference and CKSN.
      u8 b[1 + 12 + sizeof a_sap_AlgoTail] = {MOBI_SAP_GSM_ALGO_INDEX};
      std::memcpy(b + 1, pp_Data, 12);
      if (v_sap_AlgoTailLen != 0) std::memcpy(b + 13, a_sap_AlgoTail, v_sap_AlgoTailLen);
      Answer(MOBI_SAP_RUN_GSM_ALGO_CNF, b, static_cast<u16>(13 + v_sap_AlgoTailLen));
      break;
    }
    default:
      break;
  }
}

void StartSession() {
  RtkStopTimer(SleepTimer());
  v_sap_CardAsleep = false;
  v_sap_ClockStatus = k_ClockNotStopped;
  sap1_06ForgetCard();
  v_sap_SessionReading = 1;
  v_sap_Job = JOB_SESSION;
  v_sap_OpCount = v_sap_OpCursor = 0;
  const u16 df[] = {0x3F00, 0x7F20};
  AddPath(GROUP_DF_GSM, df, 2);
  Add(OP_GET_RESPONSE, GROUP_DF_GSM);
  AddGsmEf(GROUP_SST, 0x6F38);
  Add(OP_GET_RESPONSE, GROUP_SST);
  Add(OP_READ, GROUP_SST);
  AddGsmEf(GROUP_AD, 0x6FAD);
  Add(OP_GET_RESPONSE, GROUP_AD);
  Add(OP_READ, GROUP_AD);
  for (u8 index : {SAP_FILE_PLMNSEL, SAP_FILE_KC_GPRS, SAP_FILE_LOCI_GPRS, SAP_FILE_KC, SAP_FILE_HPLMN, SAP_FILE_BCCH,
                   SAP_FILE_ACC, SAP_FILE_FPLMN, SAP_FILE_LOCI, SAP_FILE_ACTING_HPLMN}) {
    // The path is known only once sap1_01FilePath has given it: ask first, then add.
    const u16* path = nullptr;
    const u8 len = sap1_01FilePath(index, &path);
    AddPath(index, path, len);
    Add(OP_GET_RESPONSE, index);
  }
  // Supply class A (5 V) then B (3 V) as the card handler tries them.
  const u8 type = 0x01;
  Send(Rtk_Identity(0, PROCESS_HSMC), TDA_RESET_CARD_REQ, &type, 1);
}

// Whether the card's session reading may read a group's file (its header
// granted reading to this session).
bool SessionMayRead() {
  const u8 read = static_cast<u8>(a_sap_Response[8] >> 4);
  return read == 0 || (read == 1 && (v_sap_Chv1Enabled == 0 || v_sap_Chv1Verified != 0));
}

// Moves past the failed command's group; returns false when the job ends with it.
bool SkipGroup() {
  if (v_sap_Job != JOB_SESSION) return false;
  const u8 group = a_sap_Ops[v_sap_OpCursor].v_Group;
  while (v_sap_OpCursor < v_sap_OpCount && a_sap_Ops[v_sap_OpCursor].v_Group == group) ++v_sap_OpCursor;
  return true;
}

// The card's clock stop from DF GSM's file characteristics, given to the card
// handler: the level to stop at, and whether a stop may switch the clock off
// (a card that forbids it keeps its clock, and the handset stays awake).
void TakeClockStop(const u8* pp_Rsp, u16 vp_Length) {
  const u8 chars = vp_Length > 13 ? pp_Rsp[13] : 0;
  v_sap_ClockStatus = (chars & 0x0D) == 0 ? k_ClockNotStopped : (chars & 0x04) ? k_ClockStopHigh : k_ClockStopLow;
  Send(Rtk_Identity(0, PROCESS_HSMC), TDA_SET_CARD_CLOCK_REQ, &v_sap_ClockStatus, 1);
  const u8 power_down = v_sap_ClockStatus != k_ClockNotStopped ? 1 : 0;
  Send(Rtk_Identity(0, PROCESS_HSMC), TDA_SET_CARD_POWER_DOWN_REQ, &power_down, 1);
}

// No command to run: the card is put to sleep after a short idle time, when it allows it.
t_RtkState GoIdle() {
  RtkStopTimer(SleepTimer());
  if (v_sap_ClockStatus != k_ClockNotStopped && !v_sap_CardAsleep)
    RtkStartTimer(SleepTimer(), Rtk06_3DetermineTaskNumber(PROCESS_SAP), k_SleepTicks, RTK_TIMER_ONE_SHOT, 0);
  return s_sap_Ready;
}

// Runs the next command, or ends the job; the state to go to.
t_RtkState Continue() {
  if (v_sap_OpCursor < v_sap_OpCount) {
    SendCommand();
    return s_sap_Busy;
  }
  v_sap_Job = JOB_NONE;
  v_sap_SessionReading = 0;
  return GoIdle();
}

// A card that is gone or failed: the request is answered with its error.
t_RtkState CardLost() {
  RtkStopTimer(SleepTimer());
  v_sap_CardAsleep = false;
  AnswerError();
  v_sap_Job = JOB_NONE;
  sap1_06ForgetCard();
  return s_sap_CardOff;
}

// ---- Handlers -------------------------------------------------------------------------------

t_RtkState PresenceActive(t_RtkObject*) {
  StartSession();
  return s_sap_Busy;
}

t_RtkState PresencePassive(t_RtkObject*) {
  RtkStopTimer(SleepTimer());
  v_sap_CardAsleep = false;
  sap1_06ForgetCard();
  return s_sap_CardOff;
}

t_RtkState ResetCnf(t_RtkObject*) {
  if (v_sap_Job != JOB_SESSION) return nullptr;
  return Continue();
}

t_RtkState ErrorInd(t_RtkObject*) { return CardLost(); }

// Takes a client's request: its identity and body within the message.
bool TakeRequest(const t_MsgHeader* m, t_sap_Job vp_Job) {
  const u8* b = Body(m);
  const u16 n = BodyLen(m);
  v_sap_Client = m->s_Transmitter;
  v_sap_Job = vp_Job;
  v_sap_Index = n >= 1 ? b[0] : 0;
  v_sap_DataLen = 0;
  v_sap_AlgoTailLen = 0;
  v_sap_PinSw1 = v_sap_PinSw2 = 0;
  if (n < 1) return false;
  if (vp_Job == JOB_PIN) {
    // CHV1 or CHV2, 8 octets of code.
    if (n < 9 || (b[0] != 1 && b[0] != 2)) return false;
    std::memcpy(a_sap_Data, b + 1, 8);
    return true;
  }
  if (vp_Job == JOB_UPDATE) {
    if (n < 3) return false;
    const u16 len = static_cast<u16>(b[1] << 8 | b[2]);
    // Within the message, and what one UPDATE BINARY carries.
    if (len == 0 || len > 255 || len > n - 3) return false;
    v_sap_DataLen = len;
    std::memcpy(a_sap_Data, b + 3, len);
  }
  if (vp_Job == JOB_ALGO) {
    if (n < 17 || b[0] != MOBI_SAP_GSM_ALGO_INDEX) return false;
    std::memcpy(a_sap_Data, b + 1, 16);
    v_sap_AlgoTailLen =
        static_cast<u8>(n - 17 > static_cast<int>(sizeof a_sap_AlgoTail) ? sizeof a_sap_AlgoTail : n - 17);
    if (v_sap_AlgoTailLen != 0) std::memcpy(a_sap_AlgoTail, b + 17, v_sap_AlgoTailLen);
  }
  return true;
}

t_RtkState Request(t_RtkObject* pp_Obj, t_sap_Job vp_Job, bool vp_Ready) {
  const t_MsgHeader* m = Msg(pp_Obj);
  const bool ok = TakeRequest(m, vp_Job);
  v_sap_OpCount = v_sap_OpCursor = 0;
  const u16* path = nullptr;
  const u8 path_len = vp_Job == JOB_ALGO || vp_Job == JOB_PIN ? 0 : sap1_01FilePath(v_sap_Index, &path);
  // Refused without asking the card: no card, a malformed request, a file the
  // access verdict refuses (CHV1 not verified among others), or the algorithm
  // while CHV1 is enabled and not verified.
  bool refused = !vp_Ready || !ok;
  if (!refused && vp_Job == JOB_READ) refused = path_len == 0 || sap1_07Verdict(v_sap_Index) != 2;
  if (!refused && vp_Job == JOB_UPDATE) refused = path_len == 0 || sap1_07Verdict(0x8000u | v_sap_Index) != 2;
  if (!refused && vp_Job == JOB_ALGO) refused = v_sap_Chv1Enabled != 0 && v_sap_Chv1Verified == 0;
  if (refused) {
    if (ok || BodyLen(m) >= 1)
      AnswerError();
    else
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x14000100u + m->v_OperationType % 0x100);
    v_sap_Job = JOB_NONE;
    return nullptr;
  }
  if (vp_Job == JOB_PIN) {
    Add(OP_VERIFY, 0);
  } else if (vp_Job == JOB_ALGO) {
    const u16 df[] = {0x3F00, 0x7F20};
    AddPath(0, df, 2);
    Add(OP_RUN_GSM, 0);
    Add(OP_GET_RESPONSE, 0);
  } else {
    AddPath(v_sap_Index, path, path_len);
    Add(OP_GET_RESPONSE, v_sap_Index);
    Add(vp_Job == JOB_READ ? OP_READ : OP_UPDATE, v_sap_Index);
  }
  SendCommand();
  return s_sap_Busy;
}

t_RtkState ReadReq(t_RtkObject* o) { return Request(o, JOB_READ, true); }
t_RtkState UpdateReq(t_RtkObject* o) { return Request(o, JOB_UPDATE, true); }
t_RtkState AlgoReq(t_RtkObject* o) { return Request(o, JOB_ALGO, true); }
t_RtkState ReadReqNoCard(t_RtkObject* o) { return Request(o, JOB_READ, false); }
t_RtkState UpdateReqNoCard(t_RtkObject* o) { return Request(o, JOB_UPDATE, false); }
t_RtkState AlgoReqNoCard(t_RtkObject* o) { return Request(o, JOB_ALGO, false); }
t_RtkState PinReq(t_RtkObject* o) { return Request(o, JOB_PIN, true); }
t_RtkState PinReqNoCard(t_RtkObject* o) { return Request(o, JOB_PIN, false); }

// CHV1 verified: what the card session could not read without it (the
// service table and the administrative data) is read now.
t_RtkState ReadAfterChv1() {
  v_sap_Job = JOB_SESSION;
  v_sap_SessionReading = 1;
  v_sap_OpCount = v_sap_OpCursor = 0;
  AddGsmEf(GROUP_SST, 0x6F38);
  Add(OP_GET_RESPONSE, GROUP_SST);
  Add(OP_READ, GROUP_SST);
  AddGsmEf(GROUP_AD, 0x6FAD);
  Add(OP_GET_RESPONSE, GROUP_AD);
  Add(OP_READ, GROUP_AD);
  return Continue();
}

t_RtkState CardAnswer(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = Msg(pp_Obj);
  const u16 n = BodyLen(m);
  if (v_sap_Job == JOB_NONE || v_sap_OpCursor >= v_sap_OpCount || n < 2) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x14000200u);
    return nullptr;
  }
  const u8* b = Body(m);
  const u8 sw1 = b[n - 2], sw2 = b[n - 1];
  const u16 data_len = static_cast<u16>(n - 2);
  const t_sap_Op op = a_sap_Ops[v_sap_OpCursor];
  bool ok = false;
  switch (op.v_Kind) {
    case OP_SELECT:
      ok = sw1 == 0x9F;
      v_sap_ResponseLen = sw2;
      break;
    case OP_GET_RESPONSE:
      ok = sw1 == 0x90 && sw2 == 0x00;
      v_sap_ResponseGot = data_len < sizeof a_sap_Response ? data_len : sizeof a_sap_Response;
      std::memset(a_sap_Response, 0, sizeof a_sap_Response);
      if (ok && v_sap_ResponseGot != 0) std::memcpy(a_sap_Response, b, v_sap_ResponseGot);
      if (ok && v_sap_Job == JOB_ALGO) {
        ok = data_len >= 12;
        if (ok) AnswerDone(b, 12);
        break;
      }
      if (ok && v_sap_Job == JOB_SESSION) {
        if (op.v_Group == GROUP_DF_GSM) {
          sap1_03RecordDfGsmResponse(b, data_len);
          TakeClockStop(b, data_len);
        } else if (op.v_Group != GROUP_SST && op.v_Group != GROUP_AD)
          sap1_02RecordEfResponse(op.v_Group, b, data_len);
        else if (!SessionMayRead())
          ok = false;  // SST or AD not readable: their defaults
      }
      if (ok && data_len < 4) ok = false;
      break;
    case OP_READ:
      ok = sw1 == 0x90 && sw2 == 0x00;
      if (!ok) break;
      if (v_sap_Job == JOB_SESSION) {
        if (op.v_Group == GROUP_SST) sap1_04RecordServiceTable(b, data_len);
        if (op.v_Group == GROUP_AD) sap1_05RecordAdministrativeData(b, data_len);
      } else {
        AnswerDone(b, data_len);
      }
      break;
    case OP_UPDATE:
      ok = sw1 == 0x90 && sw2 == 0x00;
      if (ok) AnswerDone(nullptr, 0);
      break;
    case OP_RUN_GSM:
      ok = sw1 == 0x9F;
      v_sap_ResponseLen = sw2;
      break;
    case OP_VERIFY:
      v_sap_PinSw1 = sw1, v_sap_PinSw2 = sw2;
      ok = sw1 == 0x90 && sw2 == 0x00;
      if (ok) {
        const u8 b[] = {v_sap_Index};
        Answer(MOBI_SAP_PIN_VERIFY_CNF, b, 1);
        if (v_sap_Index == 1) {
          v_sap_Chv1Verified = 1;
          return ReadAfterChv1();
        }
      }
      break;
  }
  if (ok) {
    ++v_sap_OpCursor;
    return Continue();
  }
  if (SkipGroup()) return Continue();
  AnswerError();
  v_sap_Job = JOB_NONE;
  return GoIdle();
}

// Idle long enough: the card's clock is stopped; requests wait for the confirmation.
t_RtkState SleepTimerExpired(t_RtkObject*) {
  if (v_sap_ClockStatus == k_ClockNotStopped || v_sap_CardAsleep) return nullptr;
  Send(Rtk_Identity(0, PROCESS_HSMC), TDA_SET_CARD_SLEEP_MODE_REQ, nullptr, 0);
  return s_sap_Sleep;
}

t_RtkState SleepCnf(t_RtkObject*) {
  v_sap_CardAsleep = true;
  return s_sap_Ready;
}

t_RtkState Ignore(t_RtkObject*) { return nullptr; }

t_RtkState Unexpected(t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE)
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x14800000u + Msg(pp_Obj)->v_OperationType);
  return nullptr;
}

// SIM presence detection from the environment manager (its card slot switch):
// the card handler's indications decide.
constexpr t_OperationType k_SimPresenceDetection = 0x1470;

constexpr t_OperationType s_sap_SaveRequests[] = {MOBI_SAP_BINARY_READ_REQ, MOBI_SAP_BINARY_UPDATE_REQ,
                                                  MOBI_SAP_RUN_GSM_ALGO_REQ, MOBI_SAP_PIN_VERIFY_REQ,
                                                  RTK_SAVE_LIST_END};

}  // namespace

#define SAP_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)

// No card session: requests are answered with their errors.
extern const t_OperationDescriptor s_sap_CardOff[] = {
    SAP_ROW(TDA_CARD_PRESENCE_ACTIVE_IND, PresenceActive),
    SAP_ROW(MOBI_SIM_CARD_PLUG_IND, PresenceActive),
    SAP_ROW(TDA_CARD_PRESENCE_PASSIVE_IND, PresencePassive),
    SAP_ROW(MOBI_SIM_CARD_UNPLUG_IND, PresencePassive),
    SAP_ROW(TDA_ERROR_IND, Ignore),
    SAP_ROW(k_SimPresenceDetection, Ignore),
    SAP_ROW(MOBI_SAP_BINARY_READ_REQ, ReadReqNoCard),
    SAP_ROW(MOBI_SAP_BINARY_UPDATE_REQ, UpdateReqNoCard),
    SAP_ROW(MOBI_SAP_RUN_GSM_ALGO_REQ, AlgoReqNoCard),
    SAP_ROW(MOBI_SAP_PIN_VERIFY_REQ, PinReqNoCard),
    RTK_DEFAULT_ROW(Unexpected, RTK_NEXT_FROM_HANDLER),
};

// A card session, no command running.
extern const t_OperationDescriptor s_sap_Ready[] = {
    SAP_ROW(k_SleepTimer, SleepTimerExpired),
    SAP_ROW(TDA_SET_CARD_CLOCK_CNF, Ignore),
    SAP_ROW(TDA_SET_CARD_POWER_DOWN_CNF, Ignore),
    SAP_ROW(MOBI_SAP_BINARY_READ_REQ, ReadReq),
    SAP_ROW(MOBI_SAP_BINARY_UPDATE_REQ, UpdateReq),
    SAP_ROW(MOBI_SAP_RUN_GSM_ALGO_REQ, AlgoReq),
    SAP_ROW(MOBI_SAP_PIN_VERIFY_REQ, PinReq),
    SAP_ROW(TDA_CARD_PRESENCE_PASSIVE_IND, PresencePassive),
    SAP_ROW(MOBI_SIM_CARD_UNPLUG_IND, PresencePassive),
    SAP_ROW(TDA_ERROR_IND, ErrorInd),
    SAP_ROW(TDA_CARD_PRESENCE_ACTIVE_IND, PresenceActive),
    SAP_ROW(MOBI_SIM_CARD_PLUG_IND, PresenceActive),
    SAP_ROW(k_SimPresenceDetection, Ignore),
    RTK_DEFAULT_ROW(Unexpected, RTK_NEXT_FROM_HANDLER),
};

// A reset or a command at the card: new requests wait.
extern const t_OperationDescriptor s_sap_Busy[] = {
    SAP_ROW(TDA_RESET_CARD_CNF, ResetCnf),
    SAP_ROW(TDA_SET_CARD_CLOCK_CNF, Ignore),
    SAP_ROW(TDA_SET_CARD_POWER_DOWN_CNF, Ignore),
    SAP_ROW(k_SleepTimer, Ignore),
    SAP_ROW(TDA_ANSWER_FROM_CARD_CNF, CardAnswer),
    SAP_ROW(TDA_ERROR_IND, ErrorInd),
    SAP_ROW(TDA_CARD_PRESENCE_PASSIVE_IND, ErrorInd),
    SAP_ROW(MOBI_SIM_CARD_UNPLUG_IND, ErrorInd),
    SAP_ROW(k_SimPresenceDetection, Ignore),
    RTK_SAVE_ROW(s_sap_SaveRequests),
    RTK_DEFAULT_ROW(Unexpected, RTK_NEXT_FROM_HANDLER),
};

// The card's clock being stopped: requests wait for the confirmation.
extern const t_OperationDescriptor s_sap_Sleep[] = {
    SAP_ROW(TDA_SET_CARD_SLEEP_MODE_CNF, SleepCnf),
    SAP_ROW(TDA_ERROR_IND, ErrorInd),
    SAP_ROW(TDA_CARD_PRESENCE_PASSIVE_IND, PresencePassive),
    SAP_ROW(MOBI_SIM_CARD_UNPLUG_IND, PresencePassive),
    SAP_ROW(k_SimPresenceDetection, Ignore),
    RTK_SAVE_ROW(s_sap_SaveRequests),
    RTK_DEFAULT_ROW(Unexpected, RTK_NEXT_FROM_HANDLER),
};

void sap0_0Initialisation() {
  u8 id = 0;
  sap1_06ForgetCard();
  Rtk05_3CreateProcessInstance(PROCESS_SAP, &id);
}
