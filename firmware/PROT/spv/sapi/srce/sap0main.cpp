// SIM access process (process 20): its state tables, the card's activation,
// the walk down the directory tree to each request's file, the main command
// and its answer, the toolkit's transport, sleep, presence and polling, and
// the card handler's error indications.
//
// Outside input never restarts the handset: a card that answers badly, fails
// or goes ends its session (card out to the access process, the driver
// disconnected) and every request, the running one and the queued ones, gets
// its error answer.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "dintypes.h"
#include "henif.h"
#include "hsmc.h"
#include "rap.h"
#include "rtkconf.h"
#include "sapi.h"
#include "upvsap.h"

// Serves requests for SIM files, codes and toolkit transfers by turning each into a GSM command
// for the card handler, with one command outstanding at the card. A card's arrival or an
// activation request resets it and selects MF and DF GSM; after that StartRequest builds the main
// command, Advance walks the SELECTs down the path, SendMain completes the command from the file's
// header and MainAnswer confirms or refuses it. The state tables at the end choose the handler,
// and v_sap_Job tells MainAnswer whose answer arrived. Requests that come while the card is busy
// wait in s_sap_PrivQueue until GoIdle sends them again. EndSession is the common way out and
// answers what is pending before it resets the shared state.
u32 v_sap_Flags = 0;
u8 v_sap_DirectoryIndexId = UPV_NO_FILE;
u8 v_sap_FileIndexId = UPV_NO_FILE;
u8 v_sap_ClockStatus = 10;
u8 v_sap_Phase = 255;
u8 v_sap_DisconnectCause = 0;
u8 v_sap_SIMVoltage = 0;
u8 v_sap_ToolkitSW1 = 0, v_sap_ToolkitSW2 = 0;
u8 v_sap_Chv1Enabled = 0;
// Kept across an error restart (protected RAM, cleared by a power-on start): a terminal profile
// download in progress (the restart's download then sends only the profile's first 6 octets), and
// the enhanced-speed problem (the restart's resets ask for the lower speed). The guard timer of
// the activation clears both once the card has run a minute.
DIN_PROTECTED_RAM u8 v_sap_TerminalProfileInProgress;
DIN_PROTECTED_RAM u8 v_sap_EnhcdSpeedPb;

namespace {

// A message's v_Length counts this header too, so a body of 4 octets is announced as k_Header + 4
// and starts k_Header octets into the block.
constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u8 k_Class = 0xA0;
constexpr u8 INS_SELECT = 0xA4, INS_GET_RESPONSE = 0xC0, INS_STATUS = 0xF2, INS_READ_BINARY = 0xB0,
             INS_UPDATE_BINARY = 0xD6, INS_READ_RECORD = 0xB2, INS_UPDATE_RECORD = 0xDC, INS_SEEK = 0xA2,
             INS_INCREASE = 0x32, INS_INVALIDATE = 0x04, INS_REHABILITATE = 0x44, INS_RUN_GSM = 0x88, INS_VERIFY = 0x20,
             INS_CHANGE = 0x24, INS_DISABLE = 0x26, INS_ENABLE = 0x28, INS_UNBLOCK = 0x2C, INS_TERMINAL_PROFILE = 0x10,
             INS_ENVELOPE = 0xC2, INS_FETCH = 0x12, INS_TERMINAL_RESPONSE = 0x14;
constexpr u8 k_ClockStopAllowed = 2, k_ClockNotAllowed = 10, k_ClockHigh = 18;
constexpr u8 k_MaxAnswersCounted = 6;

// The command sent to the card handler: header, then the data (outgoing) or
// the length expected (incoming).
struct t_sap_Cmd {
  // v_P3 is the single length octet the card sees, while v_Len keeps the real count of outgoing
  // octets. They must be changed together, as SendMain does when it fits a record. For an incoming
  // command v_Len stays 0 and v_P3 alone carries the expected length, where 0 stands for 256
  // octets.
  u8 v_Ins, v_P1, v_P2, v_P3;
  bool v_Out;
  u16 v_Len;
  u8 a_Data[256];
};

// What runs at the card.
enum t_sap_Job : u8 { JOB_NONE, JOB_REQUEST, JOB_FETCH, JOB_STATUS, JOB_DEACTIVATE };

// Holds request messages that Default linked while another command ran. They leave it through
// GoIdle or SleepCnf, which send them to this process again, or through EndSession, which refuses
// and releases them.
t_RtkQueue s_sap_PrivQueue;
// Must be set before a command goes to the card, because the card's answer does not say which job
// it belongs to. AnswerError also uses it to choose who is told about a failure.
t_sap_Job v_sap_Job = JOB_NONE;
// StartRequest and DeactivateReady take a link on this message so that it outlives their handler;
// ReleaseRequest gives it back. Code that still reads the body or the transmitter has to run
// before ReleaseRequest.
t_MsgHeader* p_sap_Request = nullptr;  // the request being served (linked)
t_OperationType v_sap_ReqType = 0;
u8 v_sap_Target = UPV_NO_FILE;  // the request's file, UPV_NO_FILE when none is selected
u8 a_sap_Path[6];
u8 v_sap_PathLen = 0, v_sap_PathCursor = 0;
t_sap_Cmd s_sap_Main;             // the main command
// Allows one GET RESPONSE for a main command: a second 9F after it is no longer followed and ends
// as an error answer.
bool v_sap_MainResponse = false;  // the main command answered 9F / 9E: its GET RESPONSE runs
u8 a_sap_Info[34];                // the target's GET RESPONSE
u8 v_sap_InfoLen = 0;
// The header in a_sap_Info may be used again without a new SELECT only while this index and
// v_sap_FileIndexId both equal the target. Whatever makes the card's position unknown sets it to
// UPV_NO_FILE.
u8 v_sap_InfoIndex = UPV_NO_FILE;  // whose it is
u8 v_sap_LengthStatus = 0x16;      // the length DF answers announce (9F xx), STATUS's P3
// Counted in InitAnswer and held at k_MaxAnswersCounted. ErrorInd reads a low count as a failure
// soon after the reset and may then try the card again at the lower speed.
u8 v_sap_NbAnswersSinceReset = 0;
u8 v_sap_InitStep = 0;
// Remembers a 9E answer to an envelope across the GET RESPONSE that follows, whose own status
// would otherwise hide it from the confirmation.
u8 v_sap_ProactiveSession = 0;
u8 v_sap_InitRetries = 0;  // resets after timing errors of one activation
u32 v_sap_PollingTicks = 0;
t_ProcessIdentity v_sap_ActivateRequester = 0;

bool Flag(u32 f) { return (v_sap_Flags & f) != 0; }
void Set(u32 f) { v_sap_Flags |= f; }
void Clear(u32 f) { v_sap_Flags &= ~f; }

const t_MsgHeader* Msg(t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }
// A length not above the header gives 0 instead of wrapping around in unsigned arithmetic, so
// handlers can treat a truncated message as an empty body.
u16 BodyLen(const t_MsgHeader* m) { return m->v_Length > k_Header ? static_cast<u16>(m->v_Length - k_Header) : 0; }
const u8* Body(const t_MsgHeader* m) { return reinterpret_cast<const u8*>(m) + k_Header; }
t_ProcessIdentity Self() { return Rtk_Identity(0, PROCESS_SAP); }
t_TimerID Timer(t_OperationType t) { return Rtk_TimerId(Self(), t); }
void StartTimer(t_OperationType t, u32 ticks, u8 type) {
  RtkStartTimer(Timer(t), Rtk06_3DetermineTaskNumber(PROCESS_SAP), ticks, type, 0);
}
void Report(u32 code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, code); }

// The message goes to its receiver.
void Deliver(t_ProcessIdentity vp_To, t_OperationType vp_Type, const u8* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + vp_Len)));
  // Without memory nothing is sent and the caller is not told, so callers go on with their state
  // change either way.
  if (m == nullptr) return;
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + k_Header, pp_Body, vp_Len);
  m->v_Length = static_cast<u16>(k_Header + vp_Len);
  Rtk05_2SendMsgToProcess(Self(), vp_To, vp_Type, m);
}
void SendTda(t_OperationType vp_Type, const u8* pp_Body, u16 vp_Len) {
  Deliver(Rtk_Identity(0, PROCESS_HSMC), vp_Type, pp_Body, vp_Len);
}
void ToAcc(t_OperationType vp_Type, const u8* pp_Body, u16 vp_Len) {
  Deliver(Rtk_Identity(0, PROCESS_ACC), vp_Type, pp_Body, vp_Len);
}
void MobiErr(t_ProcessIdentity vp_To, t_OperationType vp_Type, u8 vp_Index, u8 vp_Cause, u8 vp_Sw1, u8 vp_Sw2) {
  const u8 b[4] = {vp_Index, vp_Cause, vp_Sw1, vp_Sw2};
  Deliver(vp_To, vp_Type, b, sizeof b);
}

// ---- Commands --------------------------------------------------------------------------------

void SendCmd(const t_sap_Cmd& c) {
  // The clock is about to be needed, so a pending sleep request is cancelled before the command
  // goes out. Otherwise the timer armed by GoIdle could expire while the card is working.
  RtkStopTimer(Timer(SAP_TIMER_SLEEP));
  Clear(SAP_F_SIM_CARD_IN_SLEEP_MODE);  // the card handler restarts a stopped clock for the command
  u8 b[8 + 256] = {k_Class, c.v_Ins, c.v_P1, c.v_P2, c.v_P3, 0, 0, 0};
  if (c.v_Out) {
    // Outgoing data starts at octet 8, after the five command octets and three zeros, and is
    // limited to the 256 octets b has room for. A SELECT therefore has a body of 8 + 2 = 10
    // octets, whereas an incoming command is sent as its five command octets alone.
    const u16 len = c.v_Len > 256 ? 256 : c.v_Len;
    if (len != 0) std::memcpy(b + 8, c.a_Data, len);
    SendTda(TDA_SEND_DATA_TO_CARD_REQ, b, static_cast<u16>(8 + len));
  } else {
    SendTda(TDA_REQ_DATA_FROM_CARD_REQ, b, 5);
  }
}
t_sap_Cmd In(u8 vp_Ins, u8 vp_P1, u8 vp_P2, u8 vp_P3) { return {vp_Ins, vp_P1, vp_P2, vp_P3, false, 0, {}}; }
// Copies the data into the command, so the result does not depend on the message it was built
// from. The P3 octet is the low byte of the length, which is why the callers limit lengths to 255.
// A null pointer is fine with length 0, as no copy is made then.
t_sap_Cmd Out(u8 vp_Ins, u8 vp_P1, u8 vp_P2, const u8* pp_Data, u16 vp_Len) {
  t_sap_Cmd c = {vp_Ins, vp_P1, vp_P2, static_cast<u8>(vp_Len), true, vp_Len, {}};
  if (vp_Len != 0) std::memcpy(c.a_Data, pp_Data, vp_Len > 256 ? 256 : vp_Len);
  return c;
}
// On a card where activation found DF DCS1800 instead of DF GSM, the same table index leads to
// 0x7F21. Both SELECT and the STATUS comparison go through here, so they agree on the directory's
// identifier. An index outside the table gives 0.
u16 FileId(u8 vp_Index) {
  if (vp_Index == UPV_DF_GSM && Flag(SAP_F_DIR_DCS)) return 0x7F21;
  return vp_Index < UPV_NB_FILES ? a_upv_StatusOfFile[vp_Index].v_FileId : 0;
}
void Select(u8 vp_Index) {
  const u16 fid = FileId(vp_Index);
  // The card expects the identifier high octet first: 0x7F21 is sent as 7F 21.
  const u8 d[2] = {static_cast<u8>(fid >> 8), static_cast<u8>(fid)};
  SendCmd(Out(INS_SELECT, 0, 0, d, 2));
}
void GetResponse(u8 vp_Len) { SendCmd(In(INS_GET_RESPONSE, 0, 0, vp_Len)); }

// The file table is read by other tasks: its rows change in a kernel region.
void FileStatusUpdate(const u8* pp_Rsp, u16 vp_Len, u8 vp_Index) {
  RtkEnterRegion();
  upv1_20FileStatusUpdate(pp_Rsp, vp_Len, vp_Index);
  RtkLeaveRegion();
}

// ---- Going idle, the queue and the end of a session ----------------------------------------

void ReleaseRequest() {
  // Does nothing to the block when no request is held, so it can also end a FETCH or a STATUS. The
  // request's flags in v_sap_Flags are left alone; StartRequest clears them before the next one.
  if (p_sap_Request != nullptr) RtkReleaseMemory(p_sap_Request);
  p_sap_Request = nullptr;
  v_sap_Job = JOB_NONE;
  v_sap_MainResponse = false;
}

// Decides what the free card does next, in order of priority: a waiting request, then a proactive
// command the card has announced, then sleep. Handlers that finish a job return its result as the
// next state, since it may already have sent a FETCH and then needs s_sap_Wait rather than
// s_sap_Ready.
t_RtkState GoIdle(t_RtkState vp_Current) {
  if (vp_Current == s_sap_CardOff) return s_sap_CardOff;
  if (auto* m = static_cast<t_MsgHeader*>(RtkDeQueue(&s_sap_PrivQueue))) {
    // The message is sent to this process again instead of being handled here, so it passes
    // through the Ready table like a new one. One message is taken at a time; the next leaves the
    // queue when this one has finished.
    Rtk05_11SendFilledMsgPrioToProcess(m);
    return s_sap_Ready;
  }
  if (v_sap_ToolkitSW1 == 0x91) {
    const u8 len = v_sap_ToolkitSW2;
    // Cleared before the FETCH goes out, so one announcement leads to one FETCH. A new 91 xx in a
    // later answer sets the pair again; for 91 1A the FETCH asks for 0x1A = 26 octets.
    v_sap_ToolkitSW1 = v_sap_ToolkitSW2 = 0;
    v_sap_Job = JOB_FETCH;
    SendCmd(In(INS_FETCH, 0, 0, len));
    return s_sap_Wait;
  }
  // The flag stays set from the sleep request until the next command, which prevents a second
  // sleep request for a card already asleep.
  if (!Flag(SAP_F_SIM_CARD_IN_SLEEP_MODE)) StartTimer(SAP_TIMER_SLEEP, SAP_SLEEP_TICKS, RTK_TIMER_ONE_SHOT);
  return s_sap_Ready;
}

// The error answer of a request message (its type's kind 2).
void AnswerRefused(const t_MsgHeader* m, u8 vp_Cause, u8 vp_Sw1, u8 vp_Sw2) {
  const t_OperationType type = m->v_OperationType;
  // The file index, the code's id for the code requests; the toolkit's requests name no file.
  const bool toolkit =
      type == MOBI_SAP_ENVELOPE_REQ || type == MOBI_SAP_TERMINAL_PROFILE_REQ || type == MOBI_SAP_TERMINAL_RESPONSE_REQ;
  const u8 index = toolkit ? UPV_NO_FILE : BodyLen(m) >= 1 ? Body(m)[0] : 0;
  if ((type & 7) != 0) return;  // not a request: nothing to answer
  MobiErr(m->s_Transmitter, static_cast<t_OperationType>(type | MOBI_SAP_ERR), index, vp_Cause, vp_Sw1, vp_Sw2);
}

// The running request's error with the card's status words (or another cause).
void AnswerError(u8 vp_Cause, u8 vp_Sw1, u8 vp_Sw2) {
  // Finishes the running job with an error, whichever it is, and releases it. A failed FETCH is
  // told to the toolkit process, a request gets its error answer, and a deactivation gets its
  // confirmation because the card is given up anyway. With no job or a STATUS running nobody is
  // answered, so EndSession can call it unconditionally.
  if (v_sap_Job == JOB_FETCH) {
    MobiErr(Rtk_Identity(0, PROCESS_STK), MOBI_SAP_ERROR_IND, UPV_NO_FILE, vp_Cause, vp_Sw1, vp_Sw2);
  } else if (v_sap_Job == JOB_REQUEST && p_sap_Request != nullptr) {
    if (v_sap_ReqType == MOBI_SAP_TERMINAL_PROFILE_REQ) v_sap_TerminalProfileInProgress = 0;
    AnswerRefused(p_sap_Request, vp_Cause, vp_Sw1, vp_Sw2);
  } else if (v_sap_Job == JOB_DEACTIVATE && p_sap_Request != nullptr) {
    Deliver(p_sap_Request->s_Transmitter, MOBI_SAP_DEACTIVATE_CARD_REQ | MOBI_SAP_CNF, nullptr, 0);
  }
  ReleaseRequest();
}

// No card any more: the running request and the queued ones are answered, the
// file table forgets the card, the driver disconnects it (unless it is gone).
t_RtkState EndSession(u8 vp_Cause, u8 vp_Sw1, bool vp_CardOut, bool vp_Disconnect) {
  // The order matters here. The running job is answered while v_sap_Job still names it, then the
  // queue is emptied, and the activation flag is tested before the flags are reset. A waiting
  // activation requester gets the error in place of the card-out message to the access process, so
  // one failure is not announced twice.
  RtkStopTimer(Timer(SAP_TIMER_SLEEP));
  RtkStopTimer(Timer(SAP_TIMER_PRESENCE));
  AnswerError(vp_Cause, vp_Sw1, 0);
  while (auto* m = static_cast<t_MsgHeader*>(RtkDeQueue(&s_sap_PrivQueue))) {
    AnswerRefused(m, vp_Cause, vp_Sw1, 0);
    RtkReleaseMemory(m);
  }
  if (Flag(SAP_F_ACTIVATE_CARD) && v_sap_ActivateRequester != 0) {
    MobiErr(v_sap_ActivateRequester, MOBI_SAP_ACTIVATE_CARD_REQ | MOBI_SAP_ERR, 0, vp_Cause, vp_Sw1, 0);
    v_sap_ActivateRequester = 0;
  } else if (vp_CardOut) {
    ToAcc(MOBI_SAP_SIM_CARD_OUT_IND, nullptr, 0);
  }
  RtkEnterRegion();
  upv1_1InitFileTable();
  RtkLeaveRegion();
  // The first-voltage flag survives so that an activation request arriving after a session that
  // ended during the first voltage attempt starts with that voltage again; ActivateReq reads it
  // before NewCard clears it.
  v_sap_Flags &= SAP_F_SIM_FIRST_VOLTAGE;
  v_sap_DirectoryIndexId = v_sap_FileIndexId = UPV_NO_FILE;
  v_sap_ToolkitSW1 = v_sap_ToolkitSW2 = 0;
  v_sap_InfoIndex = UPV_NO_FILE;
  v_sap_Chv1Enabled = 0;
  if (vp_Disconnect) SendTda(TDA_DISCONNECT_CARD_REQ, nullptr, 0);
  return s_sap_CardOff;
}

// ---- Activation ------------------------------------------------------------------------------

void Reset(u8 vp_Type) {
  // Bit 4 asks the card handler for the lower speed, so type 2 becomes 18 and type 1 becomes 17.
  // The mark is in protected RAM and therefore also shapes the resets after an error restart.
  if (v_sap_EnhcdSpeedPb != 0) vp_Type = static_cast<u8>(vp_Type | 16);
  v_sap_NbAnswersSinceReset = 0;
  // Step 0 means that the reset is not confirmed yet. A card answer arriving in this step belongs
  // to no SELECT and makes InitAnswer treat the activation as failed.
  v_sap_InitStep = 0;
  SendTda(TDA_RESET_CARD_REQ, &vp_Type, 1);
}

// Forgets what was known of the previous card, including presence detection, polling and the
// announced proactive command. It clears the whole flag word, so callers save what they need from
// it first and set their own flags afterwards.
void NewCard() {
  RtkStopTimer(Timer(SAP_TIMER_SLEEP));
  RtkStopTimer(Timer(SAP_TIMER_PRESENCE));
  v_sap_Flags = 0;
  v_sap_DirectoryIndexId = v_sap_FileIndexId = UPV_NO_FILE;
  v_sap_InfoIndex = UPV_NO_FILE;
  v_sap_Phase = 255;
  v_sap_ToolkitSW1 = v_sap_ToolkitSW2 = 0;
  v_sap_ClockStatus = k_ClockNotAllowed;
  RtkEnterRegion();
  upv1_1InitFileTable();
  RtkLeaveRegion();
}

// Starts a session for an inserted card at the second supply voltage. Both voltage flags are set:
// the first lets InitDone or InitFailed fall back to reset type 1 once, the second lets ErrorInd
// change the voltage after a driver error. The retry count is cleared here and in ActivateReq
// because it is per activation.
t_RtkState PresenceActive(t_RtkObject*) {
  NewCard();
  v_sap_InitRetries = 0;
  Set(SAP_F_SIM_FIRST_VOLTAGE | SAP_F_SIM_VOLTAGE_CHANGE_NEEDED);
  StartTimer(SAP_TIMER_GUARD, SAP_GUARD_TICKS, RTK_TIMER_ONE_SHOT);
  Reset(2);
  return s_sap_Init;
}

t_RtkState ActivateReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  // An empty body becomes 0xFF and is refused along with other values above 1. The values 0 and 1
  // are both accepted and lead to the same activation.
  const u8 reset = BodyLen(m) >= 1 ? Body(m)[0] : 0xFF;
  if (reset > 1) {
    AnswerRefused(m, SAP_CAUSE_INVALID, 1, 0);
    return s_sap_CardOff;
  }
  const bool first_before = Flag(SAP_F_SIM_FIRST_VOLTAGE);
  NewCard();
  v_sap_InitRetries = 0;
  Set(SAP_F_ACTIVATE_CARD);
  // Keeping the requester makes InitDone or EndSession answer it directly, instead of sending the
  // card-in or card-out message to the access process.
  v_sap_ActivateRequester = m->s_Transmitter;
  if (first_before) {
    Set(SAP_F_SIM_FIRST_VOLTAGE | SAP_F_SIM_VOLTAGE_CHANGE_NEEDED);
    Reset(2);
  } else {
    Reset(1);
  }
  return s_sap_Init;
}

t_RtkState DeactivateOff(t_RtkObject* o) {
  // With no card active there is nothing to disconnect, so the deactivation is confirmed at once
  // and the requester need not care which state the card was in.
  Deliver(Msg(o)->s_Transmitter, MOBI_SAP_DEACTIVATE_CARD_REQ | MOBI_SAP_CNF, nullptr, 0);
  return s_sap_CardOff;
}

// Answers 1 once activation has completed and 0 before, without touching the card. It returns
// nullptr to leave the state as it is, which is why the CardOff, Init and Ready tables can share
// it.
t_RtkState SessionReq(t_RtkObject* o) {
  const u8 ok = Flag(SAP_F_SIM_CARD_OK) ? 1 : 0;
  Deliver(Msg(o)->s_Transmitter, MOBI_SAP_SIM_SESSION_REQ | MOBI_SAP_CNF, &ok, 1);
  return nullptr;
}

t_RtkState ResetCnf(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  v_sap_SIMVoltage = BodyLen(m) >= 1 ? Body(m)[0] : 0;
  // The step has to be 1 before the answer to this SELECT arrives, as InitAnswer reads the step to
  // know what was selected.
  v_sap_InitStep = 1;
  Select(UPV_MF);
  return s_sap_Init;
}

// The activation failed: a second reset at the first voltage, or the end.
t_RtkState InitFailed(u8 vp_Sw1) {
  if (Flag(SAP_F_SIM_FIRST_VOLTAGE)) {
    // Clearing the first-voltage flag limits this fallback to one. The directory choice is dropped
    // too, so the new attempt looks for DF GSM first and for DF DCS1800 only after that.
    Clear(SAP_F_SIM_FIRST_VOLTAGE | SAP_F_DIR_DCS);
    Reset(1);
    return s_sap_Init;
  }
  if (vp_Sw1 != 0x94) Report(0x05003700u);
  FileStatusUpdate(nullptr, 0, UPV_DF_GSM);
  return EndSession(SAP_CAUSE_CARD, vp_Sw1, true, true);
}

t_RtkState InitDone(const u8* pp_Info, u16 vp_Len) {
  // The characteristics octet is at offset 13 of the DF's answer. If the answer is shorter it
  // counts as 0, which gives the lowest voltage value and a clock that must not stop.
  const u8 chars = vp_Len > 13 ? pp_Info[13] : 0;
  // Bits 4 to 6 name the supply voltages the card supports. For 0x13 the masked value is 0x10 and
  // gives 1, so a card reset at the first voltage is reset again with type 1; for 0x31 it is 0x30,
  // gives 2, and the voltage is kept.
  const u8 voltage = (chars & 0x70) >= 0x30 ? 2 : (chars & 0x70) == 0x10 ? 1 : 0;
  if (Flag(SAP_F_SIM_FIRST_VOLTAGE) && voltage < 2) {
    // With the flag cleared, the next pass goes through whatever the card declares, so this reset
    // happens at most once. SAP_F_DIR_DCS is kept, and a DCS1800 card is therefore asked for
    // 0x7F21 straight away the second time.
    Clear(SAP_F_SIM_FIRST_VOLTAGE);
    Reset(1);
    return s_sap_Init;
  }
  Clear(SAP_F_SIM_FIRST_VOLTAGE | SAP_F_SIM_VOLTAGE_CHANGE_NEEDED);
  v_sap_DirectoryIndexId = UPV_DF_GSM;
  v_sap_FileIndexId = UPV_NO_FILE;
  const bool stop = (chars & 0x01) != 0;
  // Bits 0, 2 and 3 describe the clock stop. An octet of 0x05 has bit 2 set and gives 18, 0x01
  // gives 2, and 0x02 has none of the three bits and gives 10.
  v_sap_ClockStatus = (chars & 0x0D) == 0 ? k_ClockNotAllowed : (chars & 0x04) ? k_ClockHigh : k_ClockStopAllowed;
  if (stop) Set(SAP_F_CLOCK_STOP);
  // The card handler's clock and power-down settings: a card that forbids the
  // stop keeps its clock running while it sleeps.
  SendTda(TDA_SET_CARD_CLOCK_REQ, &v_sap_ClockStatus, 1);
  const u8 power_down = v_sap_ClockStatus != k_ClockNotAllowed ? 1 : 0;
  SendTda(TDA_SET_CARD_POWER_DOWN_REQ, &power_down, 1);
  // A set bit 7 means that CHV1 is disabled: 0x13 gives 1 here and 0x93 gives 0. The access right
  // below is the opposite, since a card with CHV1 disabled needs no code before its files can be
  // used.
  v_sap_Chv1Enabled = vp_Len > 13 && (chars & 0x80) == 0 ? 1 : 0;
  RtkEnterRegion();
  upv1_20FileStatusUpdate(pp_Info, vp_Len, UPV_DF_GSM);
  s_upv_SimAccessRights.v_SimAccess = 2;
  s_upv_SimAccessRights.v_Chv1Status = v_sap_Chv1Enabled ? 0 : 1;
  RtkLeaveRegion();
  Set(SAP_F_SIM_CARD_OK);
  // The party that asked for the activation gets the reset's voltage value; a session started by
  // inserting the card is announced to the access process instead.
  if (Flag(SAP_F_ACTIVATE_CARD) && v_sap_ActivateRequester != 0) {
    Deliver(v_sap_ActivateRequester, MOBI_SAP_ACTIVATE_CARD_REQ | MOBI_SAP_CNF, &v_sap_SIMVoltage, 1);
    v_sap_ActivateRequester = 0;
  } else {
    ToAcc(MOBI_SAP_SIM_CARD_IN_IND, nullptr, 0);
  }
  Clear(SAP_F_ACTIVATE_CARD);
  // Requests that arrived during activation are in the private queue, and a 91 xx seen on the way
  // is still stored. GoIdle takes up both.
  return GoIdle(s_sap_Ready);
}

t_RtkState InitAnswer(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u16 n = BodyLen(m);
  // Stopping at the limit keeps the octet from wrapping to 0 on a long run, which would make an
  // old session look freshly reset to ErrorInd.
  if (v_sap_NbAnswersSinceReset < k_MaxAnswersCounted) ++v_sap_NbAnswersSinceReset;
  if (n < 2 || v_sap_InitStep == 0) return InitFailed(0);
  const u8* b = Body(m);
  const u8 sw1 = b[n - 2], sw2 = b[n - 1];
  const bool ok = sw1 == 0x90 || sw1 == 0x91;
  if (sw1 == 0x91) v_sap_ToolkitSW1 = sw1, v_sap_ToolkitSW2 = sw2;
  switch (v_sap_InitStep) {
    case 1:  // MF
      if (sw1 != 0x9F && !ok) return InitFailed(sw1);
      v_sap_InitStep = 2;
      Select(UPV_DF_GSM);
      return s_sap_Init;
    case 2:  // DF GSM, or DF DCS1800 on a card without it
      if (sw1 == 0x9F || sw1 == 0x9E) {
        if (sw1 == 0x9E) Report(0x0500379Eu);
        // The length the card announces for this DF is kept for STATUS, which returns the same
        // kind of data for the current directory.
        v_sap_LengthStatus = sw2;
        v_sap_InitStep = 3;
        GetResponse(sw2);
        return s_sap_Init;
      }
      if (ok) return InitDone(nullptr, 0);
      // The flag makes FileId translate the same index to 0x7F21, and the step stays 2 so the
      // answer comes back here. Being set, it also prevents a third try: a second 94 xx ends in
      // InitFailed.
      if (sw1 == 0x94 && !Flag(SAP_F_DIR_DCS)) {
        Set(SAP_F_DIR_DCS);
        Select(UPV_DF_GSM);
        return s_sap_Init;
      }
      return InitFailed(sw1);
    default:  // DF GSM's GET RESPONSE
      if (!ok) return InitFailed(sw1);
      return InitDone(b, static_cast<u16>(n - 2));
  }
}

// ---- Requests --------------------------------------------------------------------------------

bool IsDigit(u8 c) { return c >= '0' && c <= '9'; }
// A code of 8 octets: four digits at least, then digits or 0xFF.
bool CodeOk(const u8* p) {
  // The first four positions must be digits, so 31 32 33 34 FF FF FF FF passes while 31 32 33 FF
  // FF FF FF FF fails at the fourth octet.
  for (unsigned i = 0; i < 8; ++i)
    if (!(IsDigit(p[i]) || (i >= 4 && p[i] == 0xFF))) return false;
  return true;
}

// Builds the main command of the request being served; false (with the error
// answered) when the request cannot be served.
bool BuildMain() {
  const t_MsgHeader* m = p_sap_Request;
  const u8* b = Body(m);
  const u16 n = BodyLen(m);
  t_sap_Cmd& c = s_sap_Main;
  // AnswerError releases the request, after which m and b no longer point to a block this code
  // holds. A refusal therefore has to be returned at once.
  auto refuse = [&](u8 why) {
    AnswerError(SAP_CAUSE_INVALID, why, 0);
    return false;
  };
  // Commands that name no file leave the target at UPV_NO_FILE. StartRequest then sends them
  // without any SELECT, and MainAnswer does not mark a file absent when they fail.
  v_sap_Target = UPV_NO_FILE;
  switch (v_sap_ReqType) {
    case MOBI_SAP_PIN_VERIFY_REQ:
      if (n < 9 || b[0] < 1 || b[0] > 2) return refuse(1);
      if (!CodeOk(b + 1)) return refuse(3);
      c = Out(INS_VERIFY, 0, b[0], b + 1, 8);
      return true;
    case MOBI_SAP_PIN_ENABLE_REQ:
    case MOBI_SAP_PIN_DISABLE_REQ:
      if (n < 9) return refuse(1);
      if (!CodeOk(b + 1)) return refuse(3);
      c = Out(v_sap_ReqType == MOBI_SAP_PIN_ENABLE_REQ ? INS_ENABLE : INS_DISABLE, 0, 1, b + 1, 8);
      return true;
    case MOBI_SAP_PIN_CHANGE_REQ:
    case MOBI_SAP_PIN_UNBLOCK_REQ: {
      // The body is the code's number and two fields of 8 octets, 17 in total. For a change these
      // are the old and the new code, for an unblock the unblocking key and the new code.
      if (n < 17 || b[0] < 1 || b[0] > 2) return refuse(1);
      const bool unblock = v_sap_ReqType == MOBI_SAP_PIN_UNBLOCK_REQ;
      // An unblocking key is 8 digits; every code is checked before it reaches the card.
      if (!CodeOk(b + 9) || (unblock ? false : !CodeOk(b + 1))) return refuse(3);
      if (unblock)
        for (unsigned i = 1; i < 9; ++i)
          if (!IsDigit(b[i])) return refuse(3);
      // UNBLOCK addresses CHV1 as 0 and CHV2 as 2, unlike the other code commands, where CHV1 is
      // 1.
      c = Out(unblock ? INS_UNBLOCK : INS_CHANGE, 0, unblock ? (b[0] == 1 ? 0 : b[0]) : b[0], b + 1, 16);
      return true;
    }
    case MOBI_SAP_RUN_GSM_ALGO_REQ:
      if (n < 17) return refuse(1);
      c = Out(INS_RUN_GSM, 0, 0, b + 1, 16);
      // The algorithm runs in DF GSM, so the command gets a directory as its target. When the card
      // is already there, StartRequest sends it without a SELECT.
      v_sap_Target = UPV_DF_GSM;
      return true;
    case MOBI_SAP_TERMINAL_PROFILE_REQ: {
      if (n < 1 || b[0] == 0 || b[0] > n - 1 || b[0] > 16) return refuse(1);
      // Read before the next line sets it: a mark found here is left from a download that did not
      // finish. A profile of 9 octets is then cut to 6, while one of 4 stays at 4.
      const u8 len = v_sap_TerminalProfileInProgress ? (b[0] < 6 ? b[0] : 6) : b[0];
      v_sap_TerminalProfileInProgress = 1;
      c = Out(INS_TERMINAL_PROFILE, 0, 0, b + 1, len);
      return true;
    }
    case MOBI_SAP_ENVELOPE_REQ:
    case MOBI_SAP_TERMINAL_RESPONSE_REQ:
      if (n < 1 || b[0] == 0 || b[0] > n - 1) return refuse(1);
      c = Out(v_sap_ReqType == MOBI_SAP_ENVELOPE_REQ ? INS_ENVELOPE : INS_TERMINAL_RESPONSE, 0, 0, b + 1, b[0]);
      // Clears a 9E left from an earlier envelope, so that it cannot appear in this request's
      // confirmation.
      v_sap_ProactiveSession = 0;
      return true;
    default:
      break;
  }
  // File requests: the index first.
  if (n < 1) return refuse(1);
  const u8 index = b[0];
  // Ordinary file requests need an index from UPV_EF_ICCID up to, but not including,
  // UPV_SVC_CHV1_DISABLE. An enquiry may also name a lower index, since it asks for a header and
  // not for contents.
  if (index < UPV_EF_ICCID || index >= UPV_SVC_CHV1_DISABLE) {
    if (!(v_sap_ReqType == MOBI_SAP_FILE_ENQUIRE_REQ && index < UPV_EF_ICCID)) return refuse(2);
  }
  v_sap_Target = index;
  switch (v_sap_ReqType) {
    case MOBI_SAP_BINARY_READ_REQ:
    case MOBI_SAP_FILE_ENQUIRE_REQ:
      c = In(INS_READ_BINARY, 0, 0, 0);  // the length comes from the header
      if (v_sap_ReqType == MOBI_SAP_FILE_ENQUIRE_REQ) {
        const u8 plen = n >= 2 ? b[1] : 0;
        if (plen > 16 || plen > n - 2) return refuse(1);
        Set(SAP_F_FILE_ENQUIRE);
        if (plen != 0) {
          Set(SAP_F_SEEK_SIM);
          // With a search pattern the main command becomes a SEEK. The flag sends its answer to
          // s_sap_Seek and keeps a pattern that is not found from marking the file itself absent.
          c = Out(INS_SEEK, 0, 0x10, b + 2, plen);  // type 2 from the first record: the record number
        }
      }
      return true;
    case MOBI_SAP_BINARY_UPDATE_REQ: {
      if (n < 3) return refuse(1);
      // The length comes high octet first, so 00 20 means 32 octets. It may not exceed 255, the
      // largest value P3 can carry for outgoing data, nor what the message really contains.
      const u16 len = static_cast<u16>(b[1] << 8 | b[2]);
      if (len == 0 || len > 255 || len > n - 3) return refuse(1);
      c = Out(INS_UPDATE_BINARY, 0, 0, b + 3, len);
      return true;
    }
    case MOBI_SAP_RECORD_READ_REQ:
      if (n < 2 || b[1] == 0) return refuse(1);
      // P2 = 4 addresses the record by its number in P1. The length is unknown until the header
      // has been read, so SendMain fills in P3.
      c = In(INS_READ_RECORD, b[1], 4, 0);
      return true;
    case MOBI_SAP_RECORD_UPDATE_REQ:
      if (n < 3 || b[1] == 0 || b[2] == 0 || b[2] > n - 3) return refuse(1);
      c = Out(INS_UPDATE_RECORD, b[1], 4, b + 3, b[2]);
      return true;
    case MOBI_SAP_RECORD_INCREASE_REQ:
      if (n < 5) return refuse(1);
      // The three octets to add start at b[2]; b[1] is not sent to the card.
      c = Out(INS_INCREASE, 0, 0, b + 2, 3);
      return true;
    case MOBI_SAP_FILE_INVALIDATE_REQ:
      c = Out(INS_INVALIDATE, 0, 0, nullptr, 0);
      return true;
    case MOBI_SAP_FILE_REHABILITATE_REQ:
      c = Out(INS_REHABILITATE, 0, 0, nullptr, 0);
      return true;
    default:
      return refuse(1);
  }
}

// Whether the main command needs the target's header (its size, record length or structure).
bool NeedsInfo() {
  // For an elementary file the header is fetched after a 9F answer whatever this says. The result
  // matters for a directory as target: an enquiry selects the directory again to get its header,
  // while the GSM algorithm does without.
  switch (v_sap_ReqType) {
    case MOBI_SAP_BINARY_READ_REQ:
    case MOBI_SAP_FILE_ENQUIRE_REQ:
    case MOBI_SAP_RECORD_READ_REQ:
    case MOBI_SAP_RECORD_UPDATE_REQ:
      return true;
    default:
      return false;
  }
}

// Completes the main command from the target's header and sends it.
t_RtkState SendMain() {
  t_sap_Cmd& c = s_sap_Main;
  // The size is at offsets 2 and 3, high octet first, and the record length at offset 14. A header
  // too short to contain one of them gives 0, which the cases below handle as an empty file or a
  // file without records.
  const u16 size = v_sap_InfoLen >= 4 ? static_cast<u16>(a_sap_Info[2] << 8 | a_sap_Info[3]) : 0;
  const u8 record = v_sap_InfoLen >= 15 ? a_sap_Info[14] : 0;
  switch (v_sap_ReqType) {
    case MOBI_SAP_FILE_ENQUIRE_REQ:
      if (!Flag(SAP_F_SEEK_SIM)) {
        // A plain enquiry is answered by the header itself and sends no main command. The body has
        // the same 37 octets as Confirm's: two leading octets, 34 of header, and the record
        // number, which stays 0 without a search.
        u8 body[37] = {};
        body[0] = v_sap_Target, body[1] = v_sap_InfoLen;
        std::memcpy(body + 2, a_sap_Info, v_sap_InfoLen);
        Deliver(p_sap_Request->s_Transmitter, MOBI_SAP_FILE_ENQUIRE_REQ | MOBI_SAP_CNF, body, sizeof body);
        ReleaseRequest();
        Clear(SAP_F_FILE_ENQUIRE);
        return GoIdle(s_sap_Ready);
      }
      break;
    case MOBI_SAP_BINARY_READ_REQ:
      // A P3 of 0 would ask the card for 256 octets, so an empty file is confirmed here with
      // length 0 instead of being read.
      if (size == 0) {
        const u8 body[3] = {v_sap_Target, 0, 0};
        Deliver(p_sap_Request->s_Transmitter, MOBI_SAP_BINARY_READ_REQ | MOBI_SAP_CNF, body, 3);
        ReleaseRequest();
        return GoIdle(s_sap_Ready);
      }
      // A read covers at most the first 256 octets: a size of 23 gives 23, while 256 and 300 both
      // give 0.
      c.v_P3 = static_cast<u8>(size >= 256 ? 0 : size);
      break;
    case MOBI_SAP_RECORD_READ_REQ:
    case MOBI_SAP_RECORD_UPDATE_REQ:
      if (record == 0) {
        AnswerError(SAP_CAUSE_INVALID, 2, 0);
        return GoIdle(s_sap_Ready);
      }
      if (v_sap_ReqType == MOBI_SAP_RECORD_READ_REQ) {
        c.v_P3 = record;
      } else {
        // The record's own length: the data padded with 0xFF or cut.
        if (c.v_Len < record) std::memset(c.a_Data + c.v_Len, 0xFF, record - c.v_Len);
        c.v_Len = c.v_P3 = record;
        // Structure 3 is a cyclic file, which GSM 11.11 lets be updated only in the
        // previous-record mode, so the record number from the request is not used.
        if (a_sap_Info[13] == 3) c.v_P1 = 0, c.v_P2 = 3;  // cyclic: the previous record
      }
      break;
    default:
      break;
  }
  if (v_sap_ReqType == MOBI_SAP_BINARY_READ_REQ && v_sap_Target == UPV_EF_PHASE) Set(SAP_F_READING_PHASE);
  SendCmd(c);
  return Flag(SAP_F_SEEK_SIM) ? s_sap_Seek : s_sap_Wait;
}

// The next SELECT down the path, or the main command.
t_RtkState Advance() {
  if (v_sap_PathCursor < v_sap_PathLen) {
    Select(a_sap_Path[v_sap_PathCursor]);
    return s_sap_Select1;
  }
  return SendMain();
}

t_RtkState StartRequest(t_RtkObject* o) {
  auto* m = const_cast<t_MsgHeader*>(Msg(o));
  // The link keeps the message beyond this handler, because its transmitter and body are still
  // needed when the card answers.
  RtkLinkMemory(m);
  p_sap_Request = m;
  v_sap_ReqType = m->v_OperationType;
  v_sap_Job = JOB_REQUEST;
  v_sap_MainResponse = false;
  // Has to come before BuildMain, which sets the enquiry and SEEK flags for the new request.
  Clear(SAP_F_FILE_ENQUIRE | SAP_F_SEEK_SIM | SAP_F_READING_PHASE);
  if (!BuildMain()) return GoIdle(s_sap_Ready);
  v_sap_PathLen = v_sap_PathCursor = 0;
  if (v_sap_Target == UPV_NO_FILE) {
    SendCmd(s_sap_Main);
    return s_sap_Wait;
  }
  v_sap_PathLen = sap1_01PathFromMf(v_sap_Target, a_sap_Path, sizeof a_sap_Path);
  if (v_sap_PathLen == 0) {
    Report(0x05006400u);
    AnswerError(SAP_CAUSE_INVALID, 2, 0);
    return GoIdle(s_sap_Ready);
  }
  const bool target_df = upv1_IsDirectory(v_sap_Target);
  // The position in the path of the directory that must be current. For a file in DF GSM the path
  // is MF, DF GSM, file, with length 3, so this is 1; for DF GSM itself the length is 2 and it is
  // 1 again.
  const u8 dir_at = static_cast<u8>(target_df ? v_sap_PathLen - 1 : v_sap_PathLen - 2);
  if (v_sap_DirectoryIndexId == a_sap_Path[dir_at]) {
    // In the target's directory: the target's own SELECT, unless it is selected and its header known.
    if (target_df)
      v_sap_PathCursor = NeedsInfo() ? dir_at : v_sap_PathLen;
    else
      v_sap_PathCursor = v_sap_FileIndexId == v_sap_Target && v_sap_InfoIndex == v_sap_Target
                             ? v_sap_PathLen
                             : static_cast<u8>(dir_at + 1);
  } else {
    // Outside the right directory the walk starts below the current one if that lies on the path,
    // otherwise at the MF. With the MF current and a file of DF GSM wanted, i = 0 matches and the
    // cursor becomes 1, so the first SELECT is for DF GSM.
    v_sap_PathCursor = 0;
    for (u8 i = 0; i < dir_at; ++i)
      if (a_sap_Path[i] == v_sap_DirectoryIndexId) v_sap_PathCursor = static_cast<u8>(i + 1);
  }
  return Advance();
}

// A SELECT answer on the way down.
t_RtkState SelectAnswer(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u16 n = BodyLen(m);
  if (n < 2) {
    AnswerError(SAP_CAUSE_CARD, 0, 0);
    return GoIdle(s_sap_Ready);
  }
  const u8 sw1 = Body(m)[n - 2], sw2 = Body(m)[n - 1];
  // Read before the cursor moves on: the cursor still points to the file whose SELECT this answer
  // belongs to, and v_sap_PathLen is compared against that position.
  const u8 at = a_sap_Path[v_sap_PathCursor];
  const bool last = v_sap_PathCursor + 1 == v_sap_PathLen;
  if (sw1 != 0x9F && sw1 != 0x90 && sw1 != 0x91) {
    // Not found: the directory or file is absent, and so is the target.
    if (sw1 == 0x94) {
      FileStatusUpdate(nullptr, 0, at);
      // If a directory on the way is not found, the target below it cannot exist either, so both
      // rows of the file table are updated.
      if (at != v_sap_Target) FileStatusUpdate(nullptr, 0, v_sap_Target);
    }
    AnswerError(SAP_CAUSE_CARD, sw1, sw2);
    return GoIdle(s_sap_Ready);
  }
  if (sw1 == 0x91) v_sap_ToolkitSW1 = sw1, v_sap_ToolkitSW2 = sw2;
  if (upv1_IsDirectory(at)) {
    // Selecting a directory leaves the card without a current elementary file. Recording this
    // makes StartRequest send the file's SELECT again later, even if its header is still stored.
    v_sap_DirectoryIndexId = at;
    v_sap_FileIndexId = UPV_NO_FILE;
    if (sw1 == 0x9F) v_sap_LengthStatus = sw2;
    if (at != UPV_MF) {
      const u8 found = 1;
      FileStatusUpdate(&found, 1, at);
    }
  } else {
    v_sap_FileIndexId = at;
  }
  ++v_sap_PathCursor;
  // Headers are fetched for the last element only; the directories on the way are just passed
  // through. A 90 or 91 answer announces no data, so the walk continues without a GET RESPONSE.
  if (last && sw1 == 0x9F && (NeedsInfo() || !upv1_IsDirectory(at))) {
    GetResponse(sw2);
    return s_sap_Select2;
  }
  return Advance();
}

// The target's GET RESPONSE.
t_RtkState TargetInfo(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u16 n = BodyLen(m);
  const u8 sw1 = n >= 2 ? Body(m)[n - 2] : 0, sw2 = n >= 2 ? Body(m)[n - 1] : 0;
  if (sw1 != 0x90 && sw1 != 0x91) {
    AnswerError(SAP_CAUSE_CARD, sw1, sw2);
    return GoIdle(s_sap_Ready);
  }
  if (sw1 == 0x91) v_sap_ToolkitSW1 = sw1, v_sap_ToolkitSW2 = sw2;
  // The status words were accepted above, so n is at least 2 and the subtraction cannot wrap.
  const u16 len = static_cast<u16>(n - 2);
  v_sap_InfoLen = static_cast<u8>(len < sizeof a_sap_Info ? len : sizeof a_sap_Info);
  // A header shorter than the previous one must not leave old octets behind it, as the enquiry's
  // confirmation carries the full 34 octets.
  std::memset(a_sap_Info, 0, sizeof a_sap_Info);
  std::memcpy(a_sap_Info, Body(m), v_sap_InfoLen);
  v_sap_InfoIndex = v_sap_Target;
  FileStatusUpdate(a_sap_Info, v_sap_InfoLen, v_sap_Target);
  return SendMain();
}

// The confirmation of the request being served, from the card's data.
void Confirm(const u8* pp_Data, u16 vp_Len, u8 vp_Sw1) {
  // Reads the request for its transmitter and for values to echo, so it has to run before
  // ReleaseRequest. Data lengths are limited to what fits behind the leading octets of b, and the
  // unused rest of b is zero.
  const t_MsgHeader* m = p_sap_Request;
  const u8* rb = Body(m);
  const u16 rn = BodyLen(m);
  const t_ProcessIdentity to = m->s_Transmitter;
  const t_OperationType cnf = static_cast<t_OperationType>(v_sap_ReqType | MOBI_SAP_CNF);
  u8 b[4 + 256] = {};
  u16 len = 0;
  switch (v_sap_ReqType) {
    case MOBI_SAP_BINARY_READ_REQ: {
      const u16 d = vp_Len > 256 ? 256 : vp_Len;
      // The length goes out high octet first: 23 octets give 0, 23 and a body of 26, while 256
      // octets give 1, 0 and a body of 259.
      b[0] = v_sap_Target, b[1] = static_cast<u8>(d >> 8), b[2] = static_cast<u8>(d);
      std::memcpy(b + 3, pp_Data, d);
      len = static_cast<u16>(3 + d);
      if (v_sap_Target == UPV_EF_PHASE && d >= 1) v_sap_Phase = v_upv_SimPhase = pp_Data[0];
      break;
    }
    case MOBI_SAP_RECORD_READ_REQ: {
      const u16 d = vp_Len > 255 ? 255 : vp_Len;
      b[0] = v_sap_Target, b[1] = rb[1], b[2] = static_cast<u8>(d);
      std::memcpy(b + 3, pp_Data, d);
      // The body has a fixed size of 258 octets whatever the record length. The receiver finds the
      // valid count in b[2], and the rest is zero.
      len = 3 + 255;
      break;
    }
    case MOBI_SAP_RECORD_UPDATE_REQ:
      b[0] = v_sap_Target, b[1] = rb[1];
      len = 2;
      break;
    case MOBI_SAP_RECORD_INCREASE_REQ: {
      const u16 d = vp_Len > 3 ? 3 : vp_Len;
      // The card returns the increased record followed by the three octets added. From a 6-octet
      // answer b[1] becomes 3 and the octets at offsets 3 to 5 are copied.
      b[0] = v_sap_Target, b[1] = static_cast<u8>(vp_Len > 3 ? vp_Len - 3 : 0);
      std::memcpy(b + 2, pp_Data + (vp_Len > 3 ? vp_Len - 3 : 0), d);
      len = 5;
      break;
    }
    case MOBI_SAP_FILE_ENQUIRE_REQ:
      b[0] = v_sap_Target, b[1] = v_sap_InfoLen;
      std::memcpy(b + 2, a_sap_Info, v_sap_InfoLen);
      b[36] = vp_Len >= 1 ? pp_Data[0] : 0;
      len = 37;
      break;
    case MOBI_SAP_RUN_GSM_ALGO_REQ:
      // Index, SRES and Kc, then what followed RAND in the request (reference, CKSN).
      b[0] = rn >= 1 ? rb[0] : 0;
      std::memcpy(b + 1, pp_Data, vp_Len >= 12 ? 12 : vp_Len);
      len = 13;
      // Up to two octets behind RAND, at offsets 17 and 18, are returned to the requester, so the
      // body is 13 to 15 octets long.
      for (u16 i = 17; i < rn && i < 19; ++i) b[len++] = rb[i];
      break;
    case MOBI_SAP_ENVELOPE_REQ: {
      const u16 d = vp_Len > 256 ? 256 : vp_Len;
      // A stored 0x9E takes precedence over the status of the GET RESPONSE. The toolkit thus
      // learns that the envelope failed even though fetching its response data succeeded.
      b[0] = 0, b[1] = v_sap_ProactiveSession ? v_sap_ProactiveSession : vp_Sw1;
      b[2] = static_cast<u8>(d >> 8), b[3] = static_cast<u8>(d);
      std::memcpy(b + 4, pp_Data, d);
      len = static_cast<u16>(4 + d);
      break;
    }
    case MOBI_SAP_TERMINAL_RESPONSE_REQ:
      b[0] = vp_Sw1;
      len = 1;
      break;
    case MOBI_SAP_TERMINAL_PROFILE_REQ:
      v_sap_TerminalProfileInProgress = 0;
      break;
    case MOBI_SAP_FILE_INVALIDATE_REQ:
    case MOBI_SAP_FILE_REHABILITATE_REQ:
      RtkEnterRegion();
      upv1_SetInvalidation(v_sap_Target, v_sap_ReqType == MOBI_SAP_FILE_INVALIDATE_REQ ? 1 : 2);
      RtkLeaveRegion();
      b[0] = v_sap_Target;
      len = 1;
      break;
    default:  // the codes
      b[0] = rn >= 1 ? rb[0] : 0;
      len = 1;
      break;
  }
  Deliver(to, cnf, b, len);
  // The indication is sent once: the first request that ends with 90 clears the flag, and
  // SmartCardReq has to set it again. It follows the request's own confirmation.
  if (Flag(SAP_F_SMART_CARD_AVAILABLE) && vp_Sw1 == 0x90) {
    Clear(SAP_F_SMART_CARD_AVAILABLE);
    auto* ind = static_cast<t_MsgHeader*>(RtkGetMemory(k_Header));
    if (ind != nullptr) {
      ind->v_Length = k_Header;
      rap1_1SendAppiMessage(PROCESS_SAP, 0, PROCESS_STK, 0, MOBI_SAP_SMART_CARD_AVAILABLE_INFO_IND, ind);
    }
  }
}

// After a code command the card's position is not known any more.
void AfterCode(bool vp_Ok) {
  const t_OperationType t = v_sap_ReqType;
  if (t != MOBI_SAP_PIN_VERIFY_REQ && t != MOBI_SAP_PIN_UNBLOCK_REQ && t != MOBI_SAP_PIN_CHANGE_REQ &&
      t != MOBI_SAP_PIN_ENABLE_REQ && t != MOBI_SAP_PIN_DISABLE_REQ)
    return;
  // The position is forgotten after a failed code command as well, so the next file request starts
  // its path at the MF and fetches the header again.
  v_sap_DirectoryIndexId = v_sap_FileIndexId = UPV_NO_FILE;
  v_sap_InfoIndex = UPV_NO_FILE;
  if (!vp_Ok) return;
  const u8 id = Body(p_sap_Request)[0];
  // Enabling and disabling exist for CHV1 alone, so the number in the request is ignored for these
  // two.
  const bool chv1 = (t == MOBI_SAP_PIN_ENABLE_REQ || t == MOBI_SAP_PIN_DISABLE_REQ) ? true : id == 1;
  RtkEnterRegion();
  if (chv1)
    s_upv_SimAccessRights.v_Chv1Status = 1;
  else
    s_upv_SimAccessRights.v_Chv2Status = 1;
  RtkLeaveRegion();
  if (t == MOBI_SAP_PIN_DISABLE_REQ) v_sap_Chv1Enabled = 0;
}

// The answer of the main command (or of its GET RESPONSE, of a FETCH, of a STATUS).
t_RtkState MainAnswer(t_RtkObject* o) {
  // Shared by the Wait and Seek states. The job is sorted out first, because a STATUS, a FETCH and
  // a request use the same kind of answer message. An answer without status words leaves sw1 at 0,
  // which none of the branches accepts as success.
  const t_MsgHeader* m = Msg(o);
  const u16 n = BodyLen(m);
  if (v_sap_Job == JOB_NONE) {
    Report(0x05004A00u);
    return GoIdle(s_sap_Ready);
  }
  const u8 sw1 = n >= 2 ? Body(m)[n - 2] : 0, sw2 = n >= 2 ? Body(m)[n - 1] : 0;
  const u8* data = Body(m);
  const u16 dlen = n >= 2 ? static_cast<u16>(n - 2) : 0;
  if (v_sap_Job == JOB_STATUS) {
    // Cleared before GoIdle, which may set the job for a FETCH that this STATUS answer announced.
    v_sap_Job = JOB_NONE;
    Clear(SAP_F_PRES_DETECT_STATUS);
    if (sw1 == 0x91) v_sap_ToolkitSW1 = sw1, v_sap_ToolkitSW2 = sw2;
    if (sw1 == 0x90 || sw1 == 0x91) {
      // Offsets 4 and 5 hold the identifier of the card's current directory. If it differs from
      // the one selected, for example when it is not 0x7F21 on a DCS1800 card, the card was
      // exchanged and the session ends. The check is left out while the position is unknown, as
      // after a code command.
      const u16 df = dlen >= 6 ? static_cast<u16>(data[4] << 8 | data[5]) : 0;
      if (v_sap_DirectoryIndexId != UPV_NO_FILE && df != FileId(v_sap_DirectoryIndexId))
        return EndSession(SAP_CAUSE_FAILURE, 0, true, true);  // another card
    } else {
      Report(0x05005100u);
    }
    return GoIdle(s_sap_Ready);
  }
  if (v_sap_Job == JOB_FETCH) {
    if (sw1 == 0x90 || sw1 == 0x91) {
      if (sw1 == 0x91) v_sap_ToolkitSW1 = sw1, v_sap_ToolkitSW2 = sw2;
      u8 b[2 + 256] = {};
      const u16 d = dlen > 256 ? 256 : dlen;
      b[0] = static_cast<u8>(d >> 8), b[1] = static_cast<u8>(d);
      std::memcpy(b + 2, data, d);
      // The toolkit process gets a two-octet length, high octet first, followed by the proactive
      // command.
      Deliver(Rtk_Identity(0, PROCESS_STK), MOBI_SAP_SIM_TOOLKIT_IND, b, static_cast<u16>(2 + d));
      v_sap_Job = JOB_NONE;
    } else {
      AnswerError(SAP_CAUSE_CARD, sw1, sw2);
    }
    return GoIdle(s_sap_Ready);
  }
  if (v_sap_Job != JOB_REQUEST || p_sap_Request == nullptr) return GoIdle(s_sap_Ready);
  if (!v_sap_MainResponse &&
      (sap1_02StatusWords(sw1, sw2) == SAP_SW_MORE || (sw1 == 0x9E && v_sap_ReqType == MOBI_SAP_ENVELOPE_REQ))) {
    // An envelope refused with 9E still has response data for the toolkit. It is therefore fetched
    // and confirmed, with 9E kept for the confirmation, instead of being answered as an error.
    if (sw1 == 0x9E) v_sap_ProactiveSession = 0x9E;
    v_sap_MainResponse = true;
    GetResponse(sw2);
    return s_sap_Wait;
  }
  const t_sap_SwKind kind = sap1_02StatusWords(sw1, sw2);
  const bool ok = kind == SAP_SW_OK || kind == SAP_SW_PROACTIVE;
  if (sw1 == 0x92 && ok) Report(0x05005200u);
  if (sw1 == 0x91) v_sap_ToolkitSW1 = sw1, v_sap_ToolkitSW2 = sw2;
  if (ok && v_sap_ReqType == MOBI_SAP_RUN_GSM_ALGO_REQ && dlen < 12) {
    AnswerError(SAP_CAUSE_CARD, sw1, sw2);  // no SRES and Kc in the answer
    return GoIdle(s_sap_Ready);
  }
  if (ok) {
    // AfterCode and Confirm both read the request's body, so they come before ReleaseRequest. The
    // access rights are updated first, so they are already valid when the requester gets its
    // confirmation.
    AfterCode(true);
    Confirm(data, dlen, sw1);
    ReleaseRequest();
  } else {
    // A card without the phase file is a phase 1 card, so the failed read still sets the phase
    // while the requester gets the error.
    if (Flag(SAP_F_READING_PHASE) && sw1 == 0x94 && sw2 == 0x04) v_sap_Phase = v_upv_SimPhase = 1;
    // A file the card does not find (not a SEEK's pattern) is absent.
    if (sw1 == 0x94 && sw2 == 0x04 && !Flag(SAP_F_SEEK_SIM) && v_sap_Target != UPV_NO_FILE)
      FileStatusUpdate(nullptr, 0, v_sap_Target);
    AfterCode(false);
    AnswerError(SAP_CAUSE_CARD, sw1, sw2);
  }
  // Cleared only now because the SEEK and phase flags are still tested above.
  Clear(SAP_F_FILE_ENQUIRE | SAP_F_SEEK_SIM | SAP_F_READING_PHASE);
  return GoIdle(s_sap_Ready);
}

// ---- Deactivation, sleep, presence and polling ----------------------------------------------

t_RtkState DeactivateReady(t_RtkObject* o) {
  auto* m = const_cast<t_MsgHeader*>(Msg(o));
  // Both timers are stopped first, so that neither a sleep request nor a STATUS gets in while the
  // disconnection is awaited. The request is kept linked and is confirmed when the card handler
  // answers.
  RtkStopTimer(Timer(SAP_TIMER_SLEEP));
  RtkStopTimer(Timer(SAP_TIMER_PRESENCE));
  RtkLinkMemory(m);
  p_sap_Request = m;
  v_sap_Job = JOB_DEACTIVATE;
  SendTda(TDA_DISCONNECT_CARD_REQ, nullptr, 0);
  return s_sap_Wait;
}

// For a requested deactivation AnswerError confirms and releases the request first, so the call
// inside EndSession finds no job and sends nothing more. Card-out is then not announced, as the
// requester caused it. Without such a job the card handler disconnected by itself and the access
// process is told.
t_RtkState DisconnectCnf(t_RtkObject*) {
  if (v_sap_Job == JOB_DEACTIVATE) {
    AnswerError(0, 0, 0);  // answers the deactivation
    return EndSession(SAP_CAUSE_FAILURE, 0, false, false);
  }
  return EndSession(SAP_CAUSE_FAILURE, 0, true, false);
}

t_RtkState SleepTimer(t_RtkObject*) {
  // Set with the request and not with its confirmation. While the Sleep state waits, new requests
  // go to the private queue through Default, so no command overtakes the sleep request.
  Set(SAP_F_SIM_CARD_IN_SLEEP_MODE);
  SendTda(TDA_SET_CARD_SLEEP_MODE_REQ, nullptr, 0);
  return s_sap_Sleep;
}

t_RtkState SleepCnf(t_RtkObject*) {
  if (auto* m = static_cast<t_MsgHeader*>(RtkDeQueue(&s_sap_PrivQueue))) Rtk05_11SendFilledMsgPrioToProcess(m);
  return s_sap_Ready;
}

// Presence detection and polling share one timer, and presence detection has priority with its
// fixed period. Stopping it first covers the case where neither is wanted any more. When presence
// detection ends while polling is on, the timer continues with the polling period.
void ArmPresenceTimer() {
  RtkStopTimer(Timer(SAP_TIMER_PRESENCE));
  if (Flag(SAP_F_COMMUNICATION_SET))
    StartTimer(SAP_TIMER_PRESENCE, SAP_PRESENCE_TICKS, 1);
  else if (Flag(SAP_F_POLLING_STK) && v_sap_PollingTicks != 0)
    StartTimer(SAP_TIMER_PRESENCE, v_sap_PollingTicks, 1);
}

t_RtkState PresenceReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (BodyLen(m) >= 1 && Body(m)[0] != 0)
    Set(SAP_F_COMMUNICATION_SET);
  else
    Clear(SAP_F_COMMUNICATION_SET);
  ArmPresenceTimer();
  return nullptr;
}

t_RtkState PollingReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  u32 ticks = 0;
  // Copied octet by octet because the body need not be aligned for a u32. A body under 4 octets
  // leaves 0, which turns polling off.
  if (BodyLen(m) >= 4) std::memcpy(&ticks, Body(m), 4);
  v_sap_PollingTicks = ticks;
  if (ticks != 0)
    Set(SAP_F_POLLING_STK);
  else
    Clear(SAP_F_POLLING_STK);
  // Polling alone never touches presence detection's timer.
  if (!Flag(SAP_F_COMMUNICATION_SET)) ArmPresenceTimer();
  return nullptr;
}

t_RtkState SmartCardReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (BodyLen(m) >= 1 && Body(m)[0] != 0)
    Set(SAP_F_SMART_CARD_AVAILABLE);
  else
    Clear(SAP_F_SMART_CARD_AVAILABLE);
  Deliver(m->s_Transmitter, MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ | MOBI_SAP_CNF, nullptr, 0);
  return nullptr;
}

t_RtkState PresenceTimer(t_RtkObject*) {
  // An expiry may already be on its way when both services are switched off; it is then ignored
  // and no STATUS is sent.
  if (!Flag(SAP_F_COMMUNICATION_SET) && !Flag(SAP_F_POLLING_STK)) return nullptr;
  Set(SAP_F_PRES_DETECT_STATUS);
  // Ready has no job at the card, so the job can be set without losing another. A STATUS both
  // proves that the card is still there and lets it announce a proactive command with 91 xx.
  v_sap_Job = JOB_STATUS;
  SendCmd(In(INS_STATUS, 0, 0, v_sap_LengthStatus));
  return s_sap_Wait;
}

t_RtkState GuardTimer(t_RtkObject*) {
  v_sap_TerminalProfileInProgress = 0;
  v_sap_EnhcdSpeedPb = 0;
  return nullptr;
}

t_RtkState LateAnswer(t_RtkObject*) {
  Report(0x05004A00u);
  return nullptr;
}

// ---- The card handler's errors and the slot -------------------------------------------------

t_RtkState ErrorInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8 type = BodyLen(m) >= 1 ? Body(m)[0] : 0xFF;
  const u8 speed = BodyLen(m) >= 2 ? Body(m)[1] : 0;
  t_RtkState now = nullptr;
  // The handler is in the table shared by the states, so it has to ask the kernel which one is
  // active. The answer decides whether a new reset is still possible.
  Rtk05_9GetActiveProcessState(PROCESS_SAP, &now);
  if (now == s_sap_CardOff) return nullptr;
  // Resets of one activation are bounded: a card that keeps failing ends it.
  const bool retry = now == s_sap_Init && v_sap_InitRetries < 2;
  if (retry) ++v_sap_InitRetries;
  if (Flag(SAP_F_SIM_VOLTAGE_CHANGE_NEEDED) && retry) {
    // An early failure of these types at speed 0 points to the enhanced speed and not to the
    // voltage, so the voltage is kept and the lower speed is tried. It is tried once, since the
    // mark is set afterwards.
    if (speed == 0 && v_sap_NbAnswersSinceReset < k_MaxAnswersCounted && (type == 4 || type == 11) &&
        v_sap_EnhcdSpeedPb == 0) {
      v_sap_EnhcdSpeedPb = 1;
      Set(SAP_F_SIM_FIRST_VOLTAGE);
      Reset(2);
    } else {
      Clear(SAP_F_SIM_VOLTAGE_CHANGE_NEEDED | SAP_F_SIM_FIRST_VOLTAGE | SAP_F_DIR_DCS);
      Reset(1);
    }
    return s_sap_Init;
  }
  const bool ok = Flag(SAP_F_SIM_CARD_OK);
  const bool tp = v_sap_Job == JOB_REQUEST && v_sap_ReqType == MOBI_SAP_TERMINAL_PROFILE_REQ;
  v_sap_DisconnectCause = type;
  switch (type) {
    case 0:
      Report(0x050016F2u);
      break;
    case 3:
    case 4:
      if (tp) {
        // The access process tries the download again on the card activated anew.
        AnswerError(SAP_CAUSE_PROFILE_RETRY, type, 0);
        return GoIdle(s_sap_Ready);
      }
      if (type == 4 && v_sap_NbAnswersSinceReset < k_MaxAnswersCounted && speed == 0 && retry) {
        Reset(1);
        return s_sap_Init;
      }
      if (type == 4) Report(0x05001700u);
      [[fallthrough]];
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
      // A transmission error of a card that answered: the access process is told; never a restart.
      if (ok) {
        MobiErr(Rtk_Identity(0, PROCESS_ACC), MOBI_SAP_ERROR_IND, v_sap_Target, SAP_CAUSE_FAILURE, SAP_CAUSE_HARD,
                type);
      }
      if (type != 5) Report(0x05001600u | type);
      break;
    case 11:
      if (v_sap_NbAnswersSinceReset < k_MaxAnswersCounted && speed == 0 && retry) {
        v_sap_EnhcdSpeedPb = 1;
        Reset(1);
        return s_sap_Init;
      }
      Report(0x050016F3u);
      MobiErr(Rtk_Identity(0, PROCESS_ACC), MOBI_SAP_ERROR_IND, v_sap_Target, SAP_CAUSE_FAILURE, type, 0);
      break;
    case 9:
    case 10:
    case 12:
      Report(type == 9 ? 0x050016F0u : type == 10 ? 0x050016F1u : 0x050016F4u);
      MobiErr(Rtk_Identity(0, PROCESS_ACC), MOBI_SAP_ERROR_IND, v_sap_Target, SAP_CAUSE_FAILURE, type, 0);
      break;
    case 14:
      MobiErr(Rtk_Identity(0, PROCESS_ACC), MOBI_SAP_ERROR_IND, v_sap_Target, SAP_CAUSE_FAILURE, type, 0);
      break;
    default:
      Report(0x05001688u);
      MobiErr(Rtk_Identity(0, PROCESS_ACC), MOBI_SAP_ERROR_IND, v_sap_Target, SAP_CAUSE_FAILURE, type, 0);
      break;
  }
  // Types that neither retried nor returned end here. The messages above go out first, so the
  // access process learns the reason before it hears that the card is out.
  return EndSession(SAP_CAUSE_FAILURE, type, true, true);
}

// The card has already left the slot, so the driver gets no disconnect request.
t_RtkState PresencePassive(t_RtkObject*) { return EndSession(SAP_CAUSE_FAILURE, 0, true, false); }

// A card inserted while a session runs: that session ends, a new one starts.
t_RtkState PresenceWhileActive(t_RtkObject* o) {
  // The returned state is ignored on purpose: PresenceActive starts the new session directly and
  // its Init state is the one that counts.
  EndSession(SAP_CAUSE_FAILURE, 0, true, false);
  return PresenceActive(o);
}

t_RtkState Drop(t_RtkObject*) { return nullptr; }

t_RtkState TimerOutOfPlace(t_RtkObject* o) {
  // The low half of a timer's identity is its operation type; the high half names the process.
  const t_OperationType t = static_cast<t_OperationType>(o->u_ReceivedObj.v_TimerID & 0xFFFF);
  Report(t == SAP_TIMER_GUARD ? 0x05005B02u : t == SAP_TIMER_PRESENCE ? 0x05005B00u : 0x05005B01u);
  return nullptr;
}

// Any other message: a request waits in the private queue; anything else is dropped.
t_RtkState Default(t_RtkObject* o) {
  if (o->v_TypeOfObj != RTK_OBJ_MESSAGE) return nullptr;
  auto* m = const_cast<t_MsgHeader*>(Msg(o));
  const t_OperationType t = m->v_OperationType;
  // The high octet of a type is the process it belongs to and the low three bits are 0 for a
  // request. The link is taken before queuing, so the message is still there after this handler
  // has returned.
  if ((t >> 8) == PROCESS_SAP && (t & 7) == 0) {
    RtkLinkMemory(m);
    RtkQueue(&s_sap_PrivQueue, m);
    return nullptr;
  }
  Report(0x05001100u);
  return nullptr;
}

// A request type the state does not serve is refused with `vp_Cause` (no card: 'F'; in Ready
// 'I', malformed); anything else is reported and dropped.
t_RtkState Refuse(t_RtkObject* o, u8 vp_Cause, u8 vp_Sw1) {
  // In contrast to Default nothing is kept: the requester gets its answer immediately.
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE) {
    const t_MsgHeader* m = Msg(o);
    if ((m->v_OperationType >> 8) == PROCESS_SAP && (m->v_OperationType & 7) == 0)
      AnswerRefused(m, vp_Cause, vp_Sw1, 0);
    else
      Report(0x05001100u);
  }
  return nullptr;
}
t_RtkState UnknownInReady(t_RtkObject* o) { return Refuse(o, SAP_CAUSE_INVALID, 1); }
t_RtkState UnknownInCardOff(t_RtkObject* o) { return Refuse(o, SAP_CAUSE_FAILURE, 0); }

}  // namespace

#define SAP_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)

// Common rows that the busy and ready states continue with, so a state's own row for the same
// message has to stand before its continue row. The confirmations dropped here need no reaction;
// the reset and disconnect ones are handled by the states that wait for them.
extern const t_OperationDescriptor s_sap_EvtDefault[] = {
    SAP_ROW(TDA_CARD_PRESENCE_PASSIVE_IND, PresencePassive),
    SAP_ROW(MOBI_SIM_CARD_UNPLUG_IND, PresencePassive),
    SAP_ROW(TDA_ERROR_IND, ErrorInd),
    SAP_ROW(TDA_CARD_PRESENCE_ACTIVE_IND, PresenceWhileActive),
    SAP_ROW(MOBI_SIM_CARD_PLUG_IND, PresenceWhileActive),
    SAP_ROW(TDA_RESET_CARD_CNF, Drop),
    SAP_ROW(TDA_DISCONNECT_CARD_CNF, Drop),
    SAP_ROW(TDA_SET_CARD_CLOCK_CNF, Drop),
    SAP_ROW(TDA_SET_CARD_SLEEP_MODE_CNF, Drop),
    SAP_ROW(TDA_SET_CARD_POWER_DOWN_CNF, Drop),
    SAP_ROW(TDA_ANSWER_FROM_CARD_CNF, LateAnswer),
    SAP_ROW(SAP_TIMER_GUARD, TimerOutOfPlace),
    SAP_ROW(SAP_TIMER_PRESENCE, TimerOutOfPlace),
    SAP_ROW(SAP_TIMER_SLEEP, TimerOutOfPlace),
    RTK_DEFAULT_ROW(Default, RTK_NEXT_FROM_HANDLER),
};

// Does not continue with s_sap_EvtDefault, whose Default would queue requests. Without a card they
// would wait for an unknown time, so they are refused at once.
extern const t_OperationDescriptor s_sap_CardOff[] = {
    SAP_ROW(TDA_CARD_PRESENCE_ACTIVE_IND, PresenceActive),
    SAP_ROW(MOBI_SIM_CARD_PLUG_IND, PresenceActive),
    SAP_ROW(MOBI_SAP_ACTIVATE_CARD_REQ, ActivateReq),
    SAP_ROW(MOBI_SAP_DEACTIVATE_CARD_REQ, DeactivateOff),
    SAP_ROW(MOBI_SAP_SIM_SESSION_REQ, SessionReq),
    // Presence detection and polling need a card: a new card starts without them.
    SAP_ROW(MOBI_SAP_SIM_PRESENCE_DETECTION_REQ, Drop),
    SAP_ROW(MOBI_SAP_PROACTIVE_POLLING_REQ, Drop),
    // A late answer, a removal or an error of a card already gone: nothing to do.
    SAP_ROW(TDA_ANSWER_FROM_CARD_CNF, Drop),
    SAP_ROW(TDA_RESET_CARD_CNF, Drop),
    SAP_ROW(TDA_DISCONNECT_CARD_CNF, Drop),
    SAP_ROW(TDA_SET_CARD_CLOCK_CNF, Drop),
    SAP_ROW(TDA_SET_CARD_SLEEP_MODE_CNF, Drop),
    SAP_ROW(TDA_SET_CARD_POWER_DOWN_CNF, Drop),
    SAP_ROW(TDA_ERROR_IND, Drop),
    SAP_ROW(TDA_CARD_PRESENCE_PASSIVE_IND, Drop),
    SAP_ROW(MOBI_SIM_CARD_UNPLUG_IND, Drop),
    SAP_ROW(SAP_TIMER_GUARD, GuardTimer),
    SAP_ROW(SAP_TIMER_PRESENCE, Drop),
    SAP_ROW(SAP_TIMER_SLEEP, Drop),
    RTK_DEFAULT_ROW(UnknownInCardOff, RTK_NEXT_FROM_HANDLER),
};

// File and code requests fall through to Default and wait until activation ends: InitDone starts
// them through GoIdle, EndSession refuses them.
extern const t_OperationDescriptor s_sap_Init[] = {
    SAP_ROW(TDA_RESET_CARD_CNF, ResetCnf),
    SAP_ROW(TDA_ANSWER_FROM_CARD_CNF, InitAnswer),
    SAP_ROW(MOBI_SAP_SIM_SESSION_REQ, SessionReq),
    RTK_CONTINUE_ROW(s_sap_EvtDefault),
};

// A new request type needs a row of its own here. Otherwise Default would queue it and GoIdle
// would send it back to be queued once more, which is also why the activation request has a
// refusing row.
extern const t_OperationDescriptor s_sap_Ready[] = {
    SAP_ROW(MOBI_SAP_BINARY_READ_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_BINARY_UPDATE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_RECORD_READ_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_RECORD_UPDATE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_RECORD_INCREASE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_FILE_ENQUIRE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_FILE_INVALIDATE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_FILE_REHABILITATE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_RUN_GSM_ALGO_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_PIN_VERIFY_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_PIN_UNBLOCK_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_PIN_CHANGE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_PIN_ENABLE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_PIN_DISABLE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_TERMINAL_PROFILE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_ENVELOPE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_TERMINAL_RESPONSE_REQ, StartRequest),
    SAP_ROW(MOBI_SAP_DEACTIVATE_CARD_REQ, DeactivateReady),
    SAP_ROW(MOBI_SAP_SIM_PRESENCE_DETECTION_REQ, PresenceReq),
    SAP_ROW(MOBI_SAP_PROACTIVE_POLLING_REQ, PollingReq),
    SAP_ROW(MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ, SmartCardReq),
    SAP_ROW(MOBI_SAP_SIM_SESSION_REQ, SessionReq),
    SAP_ROW(MOBI_SAP_ACTIVATE_CARD_REQ, UnknownInReady),
    SAP_ROW(SAP_TIMER_PRESENCE, PresenceTimer),
    SAP_ROW(SAP_TIMER_SLEEP, SleepTimer),
    SAP_ROW(SAP_TIMER_GUARD, GuardTimer),
    SAP_ROW(TDA_ANSWER_FROM_CARD_CNF, LateAnswer),
    RTK_CONTINUE_ROW(s_sap_EvtDefault),
};

extern const t_OperationDescriptor s_sap_Select1[] = {
    SAP_ROW(TDA_ANSWER_FROM_CARD_CNF, SelectAnswer),
    RTK_CONTINUE_ROW(s_sap_EvtDefault),
};

extern const t_OperationDescriptor s_sap_Select2[] = {
    SAP_ROW(TDA_ANSWER_FROM_CARD_CNF, TargetInfo),
    RTK_CONTINUE_ROW(s_sap_EvtDefault),
};

// The disconnect confirmation has a row because DeactivateReady waits for it in this state.
extern const t_OperationDescriptor s_sap_Wait[] = {
    SAP_ROW(TDA_ANSWER_FROM_CARD_CNF, MainAnswer),
    SAP_ROW(TDA_DISCONNECT_CARD_CNF, DisconnectCnf),
    RTK_CONTINUE_ROW(s_sap_EvtDefault),
};

extern const t_OperationDescriptor s_sap_Seek[] = {
    SAP_ROW(TDA_ANSWER_FROM_CARD_CNF, MainAnswer),
    RTK_CONTINUE_ROW(s_sap_EvtDefault),
};

extern const t_OperationDescriptor s_sap_Sleep[] = {
    SAP_ROW(TDA_SET_CARD_SLEEP_MODE_CNF, SleepCnf),
    RTK_CONTINUE_ROW(s_sap_EvtDefault),
};

// Sets the start values before the process instance exists, so its first message finds them in
// place. The two marks in protected RAM are left untouched because they must outlast an error
// restart.
void sap0_0Initialisation() {
  u8 id = 0;
  // A start (also after a restart) forgets every request: their blocks are gone with the pools.
  RtkInitQueue(&s_sap_PrivQueue);
  p_sap_Request = nullptr;
  v_sap_Job = JOB_NONE;
  v_sap_MainResponse = false;
  v_sap_ActivateRequester = 0;
  v_sap_PollingTicks = 0;
  v_sap_InfoIndex = UPV_NO_FILE;
  v_sap_ToolkitSW1 = v_sap_ToolkitSW2 = 0;
  v_sap_Chv1Enabled = 0;
  v_sap_ClockStatus = k_ClockNotAllowed;
  v_sap_Flags = 0;
  v_sap_DirectoryIndexId = v_sap_FileIndexId = UPV_NO_FILE;
  v_sap_Phase = 255;
  upv1_1InitFileTable();
  Rtk05_3CreateProcessInstance(PROCESS_SAP, &id);
}
