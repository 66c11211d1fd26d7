// AT customisation process (process 53): stands in front of the AT parser.
//
// Outgoing: the parser's messages arrive wrapped (MAPI_ATPCTM_OUTGOING_MESSAGE_IND);
// the outgoing interception rows may keep them, else they leave as from the
// transmitter the wrapper names (normally this process), so that answers come
// back here. Incoming: every other message and every timer expiry is passed
// on to the parser after the incoming interception rows.
//
// The PC's characters are collected into command lines: characters before
// "AT" or "A/" are skipped (V.250), the back-space character removes one, a
// line of ATP_LINE_REFUSED characters or more answers ERROR. A line found is
// run by the parser once the user interface allowed it; lines typed meanwhile
// (while a line waits for that answer or a custom sequence runs) wait in the
// buffer, in their order, and each is run in its turn with its own final
// result: none is dropped unanswered. During an SMS text entry the characters
// are only the parser's: the buffer ignores them until Ctrl-Z or ESC.
#include <cstring>

#include "atpctm.h"
#include "atpctmpriv.h"

#include "din3def.h"
#include "mis.h"
#include "plh.h"
#include "rtkconf.h"
#include "spvneti.h"
#include "upv0fct.h"

u16 v_atpctm_ReceivedCommandLength;
u8 v_atpctm_PermissionWaited;

namespace {

constexpr u16 k_Kernel = sizeof(t_MsgHeader);
constexpr u16 k_Appi = UPV_APPI_HEADER_SIZE;

// s_atpctm_AtpConf: back-space, CR, LF, SMS entry mode, link, last inhibit mask.
struct t_atpctm_AtpConf {
  u8 v_BackSpace = 8;
  u8 v_CR = 13;
  u8 v_LF = 10;
  u8 v_SmsEditMode = 0;
  u8 v_ManTransactionId = 0xFF;
  u8 v_InhibitMask = 0;
};
t_atpctm_AtpConf s_atpctm_AtpConf;

// The command buffer: the complete lines waiting their turn, then the line being typed (from
// v_atpctm_LineStart). A line refused as too long waits as the two octets "A", 0: its ERROR
// comes in its turn.
constexpr u16 k_BufferMax = 600;
u8 a_atpctm_ReceivedCommand[k_BufferMax];
u16 v_atpctm_LineStart = 0;
bool v_atpctm_LineTooLong = false;  // characters of the line being typed were dropped
u8 a_atpctm_ATCmdString[ATP_LINE_MAX];
u16 v_atpctm_ATCmdLength = 0;
bool v_atpctm_LineWaiting = false;  // a line waits for the user interface's answer
// A line went to the parser, which has not asked for it yet: the next line waits until it has
// (a line reaching the parser while its permission request is pending would be refused), or
// at most k_TakeTicks (a line the parser dropped, in online data or at the link's end).
bool v_atpctm_ParserTakes = false;
constexpr u32 k_TakeTicks = 14;  // 129 ms, the command-abort time
t_TimerID TakeTimer() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_ATPCTM), MAPI_ATPCTM_TAKE_TIMER); }
// 0 none, 1 an incoming call's request waits to be asked, 2 a command line's.
u8 v_atpctm_PermissionToAsk = 0;
// The pending answer is for the parser's incoming-call request (else for a line of ours).
bool v_atpctm_PermissionForParser = false;

constexpr u32 k_ErrWrapper = 0x74C00100;  // a wrapper shorter than the message it names

// The custom command sequence of the line being run (p_atpctm_CmdSeq, v_atpctm_CurrentCmd).
t_atpctm_CmdSeq s_atpctm_CmdSeq;
u8 a_atpctm_SeqLine[ATP_LINE_MAX];  // the line the sequence's entries point into
u16 v_atpctm_SeqLineLength = 0;
bool v_atpctm_LastWasSequence = false;  // the last line run was a sequence (for "A/")
u16 v_atpctm_CurrentCmd = 0;
bool v_atpctm_SeqRunning = false;
bool v_atpctm_HideOnce = false;  // the parser's next output (a command's result) is not shown
bool v_atpctm_HideAll = false;   // nothing the parser prints is shown
// Hiding all starts when the parser takes the hidden command (it asks the permission for it):
// lines shown before are still on their way through the parser.
bool v_atpctm_HideArmed = false;
bool v_atpctm_CallAtpPass = false;  // *CALLATP's hidden command has been sent
// The state an interception function chose for the process (null: the current one).
t_RtkState p_atpctm_NextState = nullptr;

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

t_MsgHeader* NewMsg(u16 vp_Header, const void* pp_Body, u16 vp_Len) {
  const u16 n = static_cast<u16>(vp_Header + vp_Len);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(n));
  std::memset(m, 0, n);
  if (vp_Len > 0) std::memcpy(reinterpret_cast<u8*>(m) + vp_Header, pp_Body, vp_Len);
  m->v_Length = n;
  return m;
}
// A message of the application families (12-octet header) from vp_From to vp_To.
void SendAppi(u8 vp_From, u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Len) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, vp_From), Rtk_Identity(0, vp_To), vp_Op, NewMsg(k_Appi, pp_Body, vp_Len));
}

// handset --stubs: atpctm: the user interface's answers to the AT parser come from the placeholders
// A message for the user interface: while the user interface does not serve the AT link,
// its answer comes from the placeholders, in its name, to this process.
bool AnsweredForUi(u16 vp_Op, const u8* pp_Body, u16 vp_Len) {
  u8 a[4];
  u16 v_Op = 0, n = 0;
  if (!plh_AtpUiAnswer(vp_Op, pp_Body, vp_Len, &v_Op, a, &n)) return false;
  SendAppi(PROCESS_MMI, PROCESS_ATPCTM, v_Op, a, n);
  return true;
}

void AskPermissionForLine() {
  v_atpctm_PermissionWaited = 1;
  v_atpctm_PermissionForParser = false;
  const u8 v_Event = ATP_PERMISSION_COMMAND_LINE;
  if (!AnsweredForUi(MAPI_ATP_GET_PERMISSION_IND, &v_Event, 1))
    SendAppi(PROCESS_ATPCTM, PROCESS_MMI, MAPI_ATP_GET_PERMISSION_IND, &v_Event, 1);
}

// The parser is told to print ERROR for a line it never saw.
void SendLineTooLong() {
  u8 b[3] = {0, 0, ATPCTM_STRING_LINE_TOO_LONG};
  SendAppi(PROCESS_ATPCTM, PROCESS_ATP_PS, MAPI_ATPCTM_SEND_STRING_REQ, b, sizeof b);
}

void ClearBuffer() {
  v_atpctm_ReceivedCommandLength = 0;
  v_atpctm_LineStart = 0;
  v_atpctm_LineTooLong = false;
}

// The first vp_Length octets of the buffer (its first waiting line) are taken out.
void CutFront(u16 vp_Length) {
  u16& n = v_atpctm_ReceivedCommandLength;
  std::memmove(a_atpctm_ReceivedCommand, a_atpctm_ReceivedCommand + vp_Length, n - vp_Length);
  n = static_cast<u16>(n - vp_Length);
  v_atpctm_LineStart = static_cast<u16>(v_atpctm_LineStart - vp_Length);
}

bool IsA(u8 c) { return c == 'A' || c == 'a'; }
bool IsT(u8 c) { return c == 'T' || c == 't'; }

// atpctm1_102FindATCommand: the first complete line waiting ("A/", or "AT..." up to its CR)
// is cut out of the buffer (the rest moves to the front) and asked for, unless a line or a
// sequence still runs.
void atpctm1_102FindATCommand() {
  while (!v_atpctm_LineWaiting && !v_atpctm_SeqRunning && !v_atpctm_ParserTakes && v_atpctm_LineStart >= 2) {
    const u8* b = a_atpctm_ReceivedCommand;
    if (b[1] == 0) {  // a line refused as too long
      CutFront(2);
      SendLineTooLong();
      continue;
    }
    u16 v_Length = 2;
    if (b[1] != '/') {
      while (v_Length < v_atpctm_LineStart && b[v_Length - 1] != s_atpctm_AtpConf.v_CR) ++v_Length;
    }
    std::memcpy(a_atpctm_ATCmdString, b, v_Length);
    v_atpctm_ATCmdLength = v_Length;
    CutFront(v_Length);
    v_atpctm_LineWaiting = true;
    if (v_atpctm_PermissionWaited)
      v_atpctm_PermissionToAsk = 2;
    else
      AskPermissionForLine();
  }
}

// The line being typed is complete (from v_atpctm_LineStart to the end of the buffer).
void LineComplete() {
  v_atpctm_LineStart = v_atpctm_ReceivedCommandLength;
  v_atpctm_LineTooLong = false;
  atpctm1_102FindATCommand();
}

// One character of the PC outside an SMS text entry.
void AddCharacter(u8 c) {
  u16& n = v_atpctm_ReceivedCommandLength;
  u8* b = a_atpctm_ReceivedCommand;
  const u16 s = v_atpctm_LineStart;
  const u16 k = static_cast<u16>(n - s);  // characters of the line being typed
  if (c == s_atpctm_AtpConf.v_BackSpace) {
    if (k > 0 && !v_atpctm_LineTooLong) --n;
    return;
  }
  if (c == s_atpctm_AtpConf.v_CR) {
    if (k >= 2 && IsA(b[s]) && IsT(b[s + 1])) {
      if (v_atpctm_LineTooLong || k + 1u >= ATP_LINE_REFUSED) {
        n = s;  // refused: its ERROR waits its turn
        b[n++] = 'A';
        b[n++] = 0;
      } else {
        b[n++] = c;  // room for the CR is always kept
      }
      LineComplete();
    } else {
      n = s;  // a CR without "AT": nothing to run
      // A line begun when the buffer was full (not even its "AT" kept): refused at once.
      if (v_atpctm_LineTooLong) SendLineTooLong();
      v_atpctm_LineTooLong = false;
    }
    return;
  }
  // Characters before "AT" or "A/" are skipped.
  if (k == 0 && !IsA(c)) return;
  if (k == 1 && !IsT(c) && c != '/') {
    n = IsA(c) ? static_cast<u16>(s + 1) : s;
    return;
  }
  if (k >= ATP_LINE_MAX - 1 || n >= k_BufferMax - 1) {  // room is kept for the CR
    v_atpctm_LineTooLong = true;
    return;
  }
  b[n++] = c;
  if (k == 1 && c == '/') LineComplete();
}

void SendAppiTo(u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Len) {
  SendAppi(PROCESS_ATPCTM, vp_To, vp_Op, pp_Body, vp_Len);
}

// A line for the parser to run (MAPI_ATPCTM_CMD_COMPLETE_REQ {link, control, length, line}).
void SendLineToParser(const u8* pp_Line, u16 vp_Length) {
  u8 b[4 + ATP_LINE_MAX + 8];
  if (vp_Length > ATP_LINE_MAX + 8) return;
  b[0] = s_atpctm_AtpConf.v_ManTransactionId;
  b[1] = 0x80;
  std::memcpy(&b[2], &vp_Length, 2);
  std::memcpy(&b[4], pp_Line, vp_Length);
  v_atpctm_ParserTakes = true;
  RtkStopTimer(TakeTimer());
  RtkStartTimer(TakeTimer(), Rtk06_3DetermineTaskNumber(PROCESS_ATPCTM), k_TakeTicks, RTK_TIMER_ONE_SHOT, 0);
  SendAppiTo(PROCESS_ATP_PS, MAPI_ATPCTM_CMD_COMPLETE_REQ, b, static_cast<u16>(4 + vp_Length));
}

// MAPI_ATPCTM_SEND_STRING_REQ {length, error type, text} to vp_To.
void SendString(u8 vp_To, u8 vp_ErrorType, const char* pp_Text, u16 vp_Length) {
  u8 b[3 + 64];
  if (vp_Length > sizeof b - 3) vp_Length = sizeof b - 3;
  std::memcpy(&b[0], &vp_Length, 2);
  b[2] = vp_ErrorType;
  std::memcpy(&b[3], pp_Text, vp_Length);
  SendAppiTo(vp_To, MAPI_ATPCTM_SEND_STRING_REQ, b, static_cast<u16>(3 + vp_Length));
}

// atpctm1_121SendLineThroughATP: the text framed by S3 S4 on both sides, shown to the PC.
void atpctm1_121SendLineThroughATP(const char* pp_Text) {
  char a[64];
  const u16 n = static_cast<u16>(std::strlen(pp_Text));
  if (n + 4u > sizeof a) return;
  a[0] = static_cast<char>(s_atpctm_AtpConf.v_CR);
  a[1] = static_cast<char>(s_atpctm_AtpConf.v_LF);
  std::memcpy(&a[2], pp_Text, n);
  a[n + 2] = static_cast<char>(s_atpctm_AtpConf.v_CR);
  a[n + 3] = static_cast<char>(s_atpctm_AtpConf.v_LF);
  SendString(PROCESS_ATP_PS, ATPCTM_STRING_TEXT, a, static_cast<u16>(n + 4));
}

// The sequence goes on with the next entry, or ends with this text ("OK", "ERROR").
void ContinueSequence(u8 vp_ErrorType, const char* pp_Text) {
  SendString(PROCESS_ATPCTM, vp_ErrorType, pp_Text, static_cast<u16>(std::strlen(pp_Text)));
}

// A step of a sequence (a custom command's supervisor, a standard command in the parser) is
// answered at most as late as the parser waits for its supervisors (180 s); then the line ends
// with ERROR.
constexpr u32 k_SequenceWaitTicks = 19500;
t_TimerID SequenceTimer() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_ATPCTM), MAPI_ATPCTM_SEQUENCE_TIMER); }
void StartSequenceTimer() {
  RtkStopTimer(SequenceTimer());
  RtkStartTimer(SequenceTimer(), Rtk06_3DetermineTaskNumber(PROCESS_ATPCTM), k_SequenceWaitTicks, RTK_TIMER_ONE_SHOT,
                0);
}

void EndSequence() {
  RtkStopTimer(SequenceTimer());
  v_atpctm_SeqRunning = false;
  v_atpctm_CurrentCmd = 0;
  s_atpctm_CmdSeq.v_Count = 0;
  v_atpctm_HideOnce = v_atpctm_HideAll = v_atpctm_HideArmed = v_atpctm_CallAtpPass = false;
}

// atpctm4_1UserAtCmdProcess: a line with a custom command is run here as a sequence, any
// other goes to the parser as it is (a syntax error too: the parser reports it).
void atpctm4_1UserAtCmdProcess(const u8* pp_Line, u16 vp_Length) {
  // "A/" repeats the line before it: a sequence is run again here (the parser only knows the
  // last command the sequence gave it); the parser repeats any other line itself.
  if (vp_Length == 2 && pp_Line[1] == '/') {
    if (v_atpctm_LastWasSequence) {
      pp_Line = a_atpctm_SeqLine;
      vp_Length = v_atpctm_SeqLineLength;
    }
  }
  u16 v_Custom = 0;
  if (atpctm1_104IsolateCommands(pp_Line, vp_Length, s_atpctm_AtpConf.v_CR, &s_atpctm_CmdSeq) == ATPCTM_ISOLATE_OK) {
    for (u16 i = 0; i < s_atpctm_CmdSeq.v_Count; ++i)
      if (s_atpctm_CmdSeq.a_Cmd[i].v_CmdNumber != ATPCTM_CMD_NO_INTERCEPTION) ++v_Custom;
  }
  if (v_Custom == 0) {
    s_atpctm_CmdSeq.v_Count = 0;
    if (vp_Length > 2) v_atpctm_LastWasSequence = false;
    SendLineToParser(pp_Line, vp_Length);
    return;
  }
  if (pp_Line != a_atpctm_SeqLine) std::memcpy(a_atpctm_SeqLine, pp_Line, vp_Length);
  v_atpctm_SeqLineLength = vp_Length;
  v_atpctm_LastWasSequence = true;
  v_atpctm_CurrentCmd = 0;
  v_atpctm_SeqRunning = true;
  v_atpctm_HideOnce = v_atpctm_HideAll = v_atpctm_HideArmed = v_atpctm_CallAtpPass = false;
  ContinueSequence(ATPCTM_STRING_TEXT, "OK");
  p_atpctm_NextState = a_atpctm_RunCmd;
}

// ---- Interception functions --------------------------------------------------------------
// Each gets the routing fields and the message and sets *keep to stop it.
typedef void (*t_atpctm_Intercept)(u8* pp_TxProcess, u8* pp_RxProcess, u16 vp_Op, t_MsgHeader* pp_Msg, bool* pp_Keep);
struct t_atpctm_MsgInterceptDef {
  u16 v_OpType;
  t_atpctm_Intercept p_Function;
};

// atpctm2_1ManageAtpPermissionInd: the parser asks for its line: the answer is the one the
// user interface gave this process for that line.
void atpctm2_1ManageAtpPermissionInd(u8*, u8*, u16, t_MsgHeader* pp_Msg, bool* pp_Keep) {
  const u8 v_Event = upv_BodyLen(pp_Msg) > 0 ? upv_Body(pp_Msg)[0] : ATP_PERMISSION_COMMAND_LINE;
  if (v_Event == ATP_PERMISSION_COMMAND_LINE) {
    *pp_Keep = true;
    if (v_atpctm_HideArmed) {
      v_atpctm_HideArmed = false;
      v_atpctm_HideAll = true;
    }
    SendAppi(PROCESS_MMI, PROCESS_ATP_PS, MAPI_ATP_GET_PERMISSION_RSP, &s_atpctm_AtpConf.v_InhibitMask, 1);
    // The parser has its answer before the next line reaches it.
    v_atpctm_ParserTakes = false;
    RtkStopTimer(TakeTimer());
    atpctm1_102FindATCommand();
    return;
  }
  if (v_atpctm_PermissionWaited) {
    *pp_Keep = true;
    v_atpctm_PermissionToAsk = 1;
    return;
  }
  v_atpctm_PermissionWaited = 1;
  v_atpctm_PermissionForParser = true;
}

void atpctm2_0Pass(u8*, u8*, u16, t_MsgHeader*, bool*) {}

// atpctm2_2HideOutput: while a sequence runs, the results of its standard commands (and all
// of *CALLATP's command) are not shown.
void atpctm2_2HideOutput(u8*, u8*, u16, t_MsgHeader*, bool* pp_Keep) {
  if (!v_atpctm_SeqRunning) return;
  if (v_atpctm_HideAll) {
    *pp_Keep = true;
  } else if (v_atpctm_HideOnce) {
    v_atpctm_HideOnce = false;
    *pp_Keep = true;
  }
}

constexpr t_atpctm_MsgInterceptDef as_atpctm_OutMsg[] = {
    {MAPI_ATP_GET_PERMISSION_IND, atpctm2_1ManageAtpPermissionInd},
    {MOBI_MIS_DATA_REQ, atpctm2_2HideOutput},
    {MAPI_ATPCTM_DEMO_OP_TYPE_IND, atpctm2_0Pass},
    {MAPI_ATPCTM_MAX_OP_TYPE_IND, nullptr},
};

// atpctm3_1MapiAtpGetPermRsp: the user interface answered the pending request.
void atpctm3_1MapiAtpGetPermRsp(u8*, u8*, u16, t_MsgHeader* pp_Msg, bool* pp_Keep) {
  v_atpctm_PermissionWaited = 0;
  const bool v_ForParser = v_atpctm_PermissionForParser;
  v_atpctm_PermissionForParser = false;
  if (!v_ForParser) {
    *pp_Keep = true;
    s_atpctm_AtpConf.v_InhibitMask = upv_BodyLen(pp_Msg) > 0 ? upv_Body(pp_Msg)[0] : 0;
    if (v_atpctm_LineWaiting) {
      v_atpctm_LineWaiting = false;
      atpctm4_1UserAtCmdProcess(a_atpctm_ATCmdString, v_atpctm_ATCmdLength);
    }
  }
  // A request remembered meanwhile is asked now.
  const u8 v_Next = v_atpctm_PermissionToAsk;
  v_atpctm_PermissionToAsk = 0;
  if (v_Next == 1) {
    v_atpctm_PermissionWaited = 1;
    v_atpctm_PermissionForParser = true;
    const u8 v_Event = ATP_PERMISSION_INCOMING_CALL;
    if (!AnsweredForUi(MAPI_ATP_GET_PERMISSION_IND, &v_Event, 1))
      SendAppi(PROCESS_ATPCTM, PROCESS_MMI, MAPI_ATP_GET_PERMISSION_IND, &v_Event, 1);
  } else if (v_Next == 2 && v_atpctm_LineWaiting) {
    AskPermissionForLine();
  } else {
    atpctm1_102FindATCommand();  // a line typed meanwhile
  }
}

// The access process reported the card: the user interface's start is over.
void atpctm3_2SimCardInd(u8*, u8*, u16, t_MsgHeader*, bool*) { plh_LookStarted(); }

constexpr t_atpctm_MsgInterceptDef as_atpctm_InMsg[] = {
    {MAPI_ATP_GET_PERMISSION_RSP, atpctm3_1MapiAtpGetPermRsp},
    {0x220B, atpctm3_2SimCardInd},  // APPI_ACC_SIM_CARD_IN_IND
    {0x221B, atpctm3_2SimCardInd},  // APPI_ACC_SIM_CARD_OUT_IND
    {MAPI_ATPCTM_DEMO_OP_TYPE_IND, atpctm2_0Pass},
    {MAPI_ATPCTM_MAX_OP_TYPE_IND, nullptr},
};

void Intercept(const t_atpctm_MsgInterceptDef* pp_Table, u8* pp_Tx, u8* pp_Rx, u16 vp_Op, t_MsgHeader* pp_Msg,
               bool* pp_Keep) {
  for (const t_atpctm_MsgInterceptDef* r = pp_Table; r->v_OpType != MAPI_ATPCTM_MAX_OP_TYPE_IND; ++r) {
    if (r->v_OpType != vp_Op) continue;
    r->p_Function(pp_Tx, pp_Rx, vp_Op, pp_Msg, pp_Keep);
    return;
  }
}

// ---- Handlers ----------------------------------------------------------------------------
// atpctm1_2OutgoingMsg: a message of the parser leaves.
t_RtkState atpctm1_2OutgoingMsg(t_RtkObject* o) {
  const t_MsgHeader* w = o->u_ReceivedObj.p_Message;
  const u8* b = upv_Body(w);
  const u16 n = upv_BodyLen(w);
  if (n < ATPCTM_OUTGOING_FIELDS + k_Kernel) {
    Report(k_ErrWrapper);
    return nullptr;
  }
  t_atpctm_MapiOutgoingMsgInd f;
  std::memcpy(&f, b, ATPCTM_OUTGOING_FIELDS);
  const u8* inner = b + ATPCTM_OUTGOING_FIELDS;
  u16 v_Len;
  std::memcpy(&v_Len, inner, 2);
  if (v_Len < k_Kernel || v_Len > n - ATPCTM_OUTGOING_FIELDS) {
    Report(k_ErrWrapper | 1);
    return nullptr;
  }
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(v_Len));
  std::memcpy(m, inner, v_Len);
  m->v_Length = v_Len;
  m->v_OperationType = f.v_OpType;
  bool v_Keep = false;
  u8 v_Tx = f.v_TransmitterProcess, v_Rx = f.v_ReceiverProcess;
  Intercept(as_atpctm_OutMsg, &v_Tx, &v_Rx, f.v_OpType, m, &v_Keep);
  if (!v_Keep && v_Rx == PROCESS_MMI) v_Keep = AnsweredForUi(f.v_OpType, upv_Body(m), upv_BodyLen(m));
  if (v_Keep) {
    RtkReleaseMemory(m);
    return nullptr;
  }
  Rtk05_2SendMsgToProcess(Rtk_Identity(f.v_TransmitterInstance, v_Tx), Rtk_Identity(f.v_ReceiverInstance, v_Rx),
                          f.v_OpType, m);
  return nullptr;
}

// atpctm1_1ProcessCrossingMsg: everything else goes on to the parser.
t_RtkState atpctm1_1ProcessCrossingMsg(t_RtkObject* o) {
  if (o->v_TypeOfObj == RTK_OBJ_TIMER) {
    const u16 v_Op = static_cast<u16>(o->u_ReceivedObj.v_TimerID & 0xFFFF);
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_ATPCTM), Rtk_Identity(0, PROCESS_ATP_PS), v_Op,
                            NewMsg(k_Kernel, nullptr, 0));
    return nullptr;
  }
  if (o->v_TypeOfObj != RTK_OBJ_MESSAGE) return nullptr;
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  // The parser's own notifications stop here (they would only come back to it).
  if (Rtk_IdentityProcess(m->s_Transmitter) == PROCESS_ATP_PS) return nullptr;
  u8 v_Tx = Rtk_IdentityProcess(m->s_Transmitter), v_Rx = PROCESS_ATP_PS;
  bool v_Keep = false;
  Intercept(as_atpctm_InMsg, &v_Tx, &v_Rx, m->v_OperationType, m, &v_Keep);
  if (!v_Keep) {
    RtkLinkMemory(m);
    m->s_Receiver = Rtk_Identity(Rtk_IdentityInstance(m->s_Receiver), v_Rx);
    Rtk05_10SendFilledMsgToProcess(m);
  }
  const t_RtkState v_Next = p_atpctm_NextState;
  p_atpctm_NextState = nullptr;
  return v_Next;
}

// atpctm1_4ConfigChange: the parser's editing characters and link.
t_RtkState atpctm1_4ConfigChange(t_RtkObject* o) {
  const t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  if (upv_BodyLen(m) < sizeof(t_atpctm_ConfigAtpInd)) return nullptr;
  t_atpctm_ConfigAtpInd c;
  std::memcpy(&c, upv_Body(m), sizeof c);
  s_atpctm_AtpConf.v_BackSpace = c.v_BackSpace;
  s_atpctm_AtpConf.v_CR = c.v_CR;
  s_atpctm_AtpConf.v_LF = c.v_LF;
  s_atpctm_AtpConf.v_ManTransactionId = c.v_ManTransactionId;
  if (s_atpctm_AtpConf.v_SmsEditMode != 0 && c.v_SMSEditMode == 0) ClearBuffer();
  s_atpctm_AtpConf.v_SmsEditMode = c.v_SMSEditMode;
  if (c.v_ManTransactionId == 0xFF) {  // the link went: nothing of it is run
    ClearBuffer();
    v_atpctm_LineWaiting = false;
    v_atpctm_ParserTakes = false;
    if (v_atpctm_SeqRunning) {
      EndSequence();
      return a_atpctm_Idle;
    }
  }
  return nullptr;
}

// atpctm1_5BuildATCommand: the PC's characters go to the parser (which echoes them) and into
// the command buffer.
t_RtkState atpctm1_5BuildATCommand(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  const auto* d = reinterpret_cast<const t_mis_Data*>(m);
  if (m->v_Length < MIS_DATA_HEADER || mis_DataMsgLength(d->v_Length) > m->v_Length) {
    Report(k_ErrWrapper | 2);
    return nullptr;
  }
  s_atpctm_AtpConf.v_ManTransactionId = d->v_Port;
  const u16 n = d->v_Length;
  const u8* p = d->v_DataStream;
  RtkLinkMemory(m);
  m->s_Receiver = Rtk_Identity(0, PROCESS_ATP_PS);
  Rtk05_10SendFilledMsgToProcess(m);
  for (u16 i = 0; i < n; ++i) {
    const u8 c = p[i];
    if (s_atpctm_AtpConf.v_SmsEditMode == ATPCTM_EDIT_TRANSFER) continue;
    if (s_atpctm_AtpConf.v_SmsEditMode != 0) {
      if (c == ATP_CTRL_Z || c == ATP_ESC) {
        s_atpctm_AtpConf.v_SmsEditMode = 0;
        ClearBuffer();
      }
      continue;
    }
    AddCharacter(c);
  }
  return nullptr;
}

t_RtkState atpctm1_6Consume(t_RtkObject*) { return nullptr; }

// The parser did not ask for the line it was given: the next one goes all the same.
t_RtkState atpctm1_7TakeTimeout(t_RtkObject*) {
  v_atpctm_ParserTakes = false;
  atpctm1_102FindATCommand();
  return nullptr;
}

// ---- Custom command sequences ------------------------------------------------------------
// atpctm4_4ProcessStandardATCmd: the command rebuilt as a line of its own, run by the parser.
t_RtkState atpctm4_4ProcessStandardATCmd(const t_atpctm_ATCmd& c) {
  u8 a[ATP_LINE_MAX + 8];
  const u16 n = atpctm1_105RebuildCommand(a_atpctm_SeqLine, &c, s_atpctm_AtpConf.v_CR, a, sizeof a);
  if (n == 0) {  // longer than any line the parser takes
    ContinueSequence(ATPCTM_STRING_ERROR, "ERROR");
    return nullptr;
  }
  SendLineToParser(a, n);
  return a_atpctm_Wait;
}

// atpctm4_103CallAtp: first pass: "AT+CMEE?" run with all its output hidden; second pass
// (the entry runs again after it): the local line.
t_RtkState atpctm4_103CallAtp() {
  if (!v_atpctm_CallAtpPass) {
    v_atpctm_CallAtpPass = true;
    v_atpctm_HideArmed = true;
    --v_atpctm_CurrentCmd;  // the entry runs again once the parser is done
    const u8 a[] = {'A', 'T', '+', 'C', 'M', 'E', 'E', '?', s_atpctm_AtpConf.v_CR};
    SendLineToParser(a, sizeof a);
    return a_atpctm_Wait;
  }
  v_atpctm_CallAtpPass = false;
  v_atpctm_HideAll = v_atpctm_HideArmed = false;
  atpctm1_121SendLineThroughATP("*CALLATP command local");
  ContinueSequence(ATPCTM_STRING_TEXT, "OK");
  return nullptr;
}

// atpctm4_2PlayCmdSequence: the next entry runs while the previous ones succeeded; else the
// request's text is the line's one final result.
t_RtkState atpctm4_2PlayCmdSequence(t_RtkObject* o) {
  const t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  if (Rtk_IdentityProcess(m->s_Transmitter) != PROCESS_ATPCTM) return atpctm1_1ProcessCrossingMsg(o);
  v_atpctm_HideOnce = false;  // the previous command's result has passed
  RtkStopTimer(SequenceTimer());
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  char a_Text[16] = "ERROR";
  u8 v_ErrorType = ATPCTM_STRING_ERROR;
  if (n >= 3) {
    u16 v_Len;
    std::memcpy(&v_Len, b, 2);
    if (v_Len > n - 3) v_Len = static_cast<u16>(n - 3);
    if (v_Len > sizeof a_Text - 1) v_Len = sizeof a_Text - 1;
    std::memcpy(a_Text, b + 3, v_Len);
    a_Text[v_Len] = '\0';
    v_ErrorType = b[2];
  }
  if (v_ErrorType == ATPCTM_STRING_TEXT && v_atpctm_CurrentCmd < s_atpctm_CmdSeq.v_Count) {
    const t_atpctm_ATCmd& c = s_atpctm_CmdSeq.a_Cmd[v_atpctm_CurrentCmd++];
    StartSequenceTimer();  // every step is answered in time, or the line ends
    switch (c.v_CmdNumber) {
      case ATPCTM_CMD_PROPRIETARYX:  // atpctm4_100ProprietaryXCmd
        atpctm1_121SendLineThroughATP("*PROPRIETARYX command received");
        ContinueSequence(ATPCTM_STRING_TEXT, "OK");
        return nullptr;
      case ATPCTM_CMD_PROPRIETARYZ: {  // atpctm4_101ProprietaryZCmd
        atpctm1_121SendLineThroughATP("*PROPRIETARYZ command received");
        const u8 r[2] = {2, 1};
        SendAppiTo(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ, r, sizeof r);
        return a_atpctm_Wait;
      }
      case ATPCTM_CMD_CHECKSTATE:  // atpctm4_102CheckState
        SendAppiTo(PROCESS_ATP_PS, MAPI_ATPCTM_QUERY_ATP_STATE_REQ, nullptr, 0);
        return a_atpctm_Nomsg;
      case ATPCTM_CMD_CALLATP:
        return atpctm4_103CallAtp();
      default:
        return atpctm4_4ProcessStandardATCmd(c);
    }
  }
  EndSequence();
  atpctm1_121SendLineThroughATP(a_Text);
  atpctm1_102FindATCommand();  // a line typed meanwhile
  return a_atpctm_Idle;
}

// atpctm4_5StandardATCmdOver: the parser's result is hidden (once, unless all is hidden) and
// the sequence goes on, or ends with ERROR when the command failed.
t_RtkState atpctm4_5StandardATCmdOver(t_RtkObject* o) {
  const t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  const u8 v_Result = upv_BodyLen(m) > 0 ? upv_Body(m)[0] : ATPCTM_RESULT_ERROR;
  if (!v_atpctm_HideAll && !v_atpctm_HideArmed) v_atpctm_HideOnce = true;
  if (v_Result == ATPCTM_RESULT_ERROR)
    ContinueSequence(ATPCTM_STRING_ERROR, "ERROR");
  else
    ContinueSequence(ATPCTM_STRING_TEXT, "OK");
  return a_atpctm_RunCmd;
}

// The entry before the current one is *PROPRIETARYZ: its class switch is answered.
bool ProprietaryZWaits() {
  return v_atpctm_CurrentCmd > 0 &&
         s_atpctm_CmdSeq.a_Cmd[v_atpctm_CurrentCmd - 1].v_CmdNumber == ATPCTM_CMD_PROPRIETARYZ;
}

// atpctm3_100SwitchClassCnf: *PROPRIETARYZ's answer is kept here; an error answer ends the
// sequence with ERROR (it would otherwise wait for ever). Other answers are the parser's.
t_RtkState atpctm3_100SwitchClassCnf(t_RtkObject* o) {
  if (!ProprietaryZWaits()) return atpctm1_1ProcessCrossingMsg(o);
  RtkStopTimer(SequenceTimer());
  if (o->u_ReceivedObj.p_Message->v_OperationType == APPI_NET_GPRS_SWITCH_CLASS_CNF)
    ContinueSequence(ATPCTM_STRING_TEXT, "OK");
  else
    ContinueSequence(ATPCTM_STRING_ERROR, "ERROR");
  return a_atpctm_RunCmd;
}

// atpctm4_6SequenceTimeout: a step never got its answer (a silent supervisor, a parser that
// took no command): the line ends with ERROR, then the lines the PC typed meanwhile run.
t_RtkState atpctm4_6SequenceTimeout(t_RtkObject*) {
  if (!v_atpctm_SeqRunning) return nullptr;
  v_atpctm_HideOnce = v_atpctm_HideAll = v_atpctm_HideArmed = v_atpctm_CallAtpPass = false;
  ContinueSequence(ATPCTM_STRING_ERROR, "ERROR");
  return a_atpctm_RunCmd;
}

// atpctm2_100QueryAtpStateCnf: "ATP state: " and the parser's state.
t_RtkState atpctm2_100QueryAtpStateCnf(t_RtkObject* o) {
  static constexpr const char* k_State[] = {"INIT", "IDLE", "SPVWAIT", "BLOCKED", "OVERFLOW", "DATA", "OBEX"};
  const t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  const u8 v_State = upv_BodyLen(m) > 0 ? upv_Body(m)[0] : 0xFF;
  char a[40] = "ATP state: ";
  if (v_State < sizeof k_State / sizeof k_State[0]) std::strcat(a, k_State[v_State]);
  atpctm1_121SendLineThroughATP(a);
  ContinueSequence(ATPCTM_STRING_TEXT, "OK");
  return a_atpctm_RunCmd;
}

}  // namespace

// What every state does with the parser's messages, the PC's characters and the rest.
const t_OperationDescriptor a_atpctm_Common[] = {
    RTK_ROW(MAPI_ATPCTM_OUTGOING_MESSAGE_IND, atpctm1_2OutgoingMsg, nullptr),
    RTK_ROW(MAPI_ATPCTM_CONFIG_ATP_IND, atpctm1_4ConfigChange, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_MIS_DATA_IND, atpctm1_5BuildATCommand, nullptr),
    RTK_ROW(MAPI_ATPCTM_TAKE_TIMER, atpctm1_7TakeTimeout, nullptr),
    RTK_DEFAULT_ROW(atpctm1_1ProcessCrossingMsg, RTK_NEXT_FROM_HANDLER),
};

extern const t_OperationDescriptor a_atpctm_Idle[] = {
    RTK_ROW(MAPI_ATPCTM_COMMAND_END_IND, atpctm1_6Consume, nullptr),
    RTK_ROW(MAPI_ATPCTM_QUERY_ATP_STATE_CNF, atpctm1_6Consume, nullptr),
    RTK_CONTINUE_ROW(a_atpctm_Common),
};

extern const t_OperationDescriptor a_atpctm_RunCmd[] = {
    RTK_ROW(MAPI_ATPCTM_SEND_STRING_REQ, atpctm4_2PlayCmdSequence, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MAPI_ATPCTM_COMMAND_END_IND, atpctm1_6Consume, nullptr),
    RTK_ROW(MAPI_ATPCTM_QUERY_ATP_STATE_CNF, atpctm1_6Consume, nullptr),
    RTK_CONTINUE_ROW(a_atpctm_Common),
};

extern const t_OperationDescriptor a_atpctm_Wait[] = {
    RTK_ROW(MAPI_ATPCTM_COMMAND_END_IND, atpctm4_5StandardATCmdOver, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_CNF, atpctm3_100SwitchClassCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_ERR, atpctm3_100SwitchClassCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MAPI_ATPCTM_SEQUENCE_TIMER, atpctm4_6SequenceTimeout, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MAPI_ATPCTM_QUERY_ATP_STATE_CNF, atpctm1_6Consume, nullptr),
    RTK_CONTINUE_ROW(a_atpctm_Common),
};

extern const t_OperationDescriptor a_atpctm_Nomsg[] = {
    RTK_ROW(MAPI_ATPCTM_QUERY_ATP_STATE_CNF, atpctm2_100QueryAtpStateCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MAPI_ATPCTM_SEQUENCE_TIMER, atpctm4_6SequenceTimeout, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MAPI_ATPCTM_COMMAND_END_IND, atpctm1_6Consume, nullptr),
    RTK_CONTINUE_ROW(a_atpctm_Common),
};

void atpctm1_0InitInstance() {
  u8 v_Instance;
  Rtk05_3CreateProcessInstance(PROCESS_ATPCTM, &v_Instance);
  s_atpctm_AtpConf = t_atpctm_AtpConf{};
  ClearBuffer();
  v_atpctm_PermissionWaited = 0;
  v_atpctm_PermissionToAsk = 0;
  v_atpctm_LineWaiting = false;
  v_atpctm_ParserTakes = false;
  EndSequence();
  v_atpctm_LastWasSequence = false;
  p_atpctm_NextState = nullptr;
}
