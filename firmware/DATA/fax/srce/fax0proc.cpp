// The fax adaptor's process (process 5, task 3): a service class 1 fax modem towards the PC
// (ITU-T T.31: +FRH, +FRM, +FRS, +FTH, +FTM, +FTS and ATH with DLE-shielded data) on the
// transparent fax frames of GSM 03.45 towards the network. Its handlers run with the frame steps
// held off wherever they change what the steps read.
#include <cstring>
#include <initializer_list>

#include "din3def.h"
#include "dsm.h"
#include "faxpriv.h"
#include "rtkconf.h"

// Runs a fax call as a state machine between the PC's modem commands and the network's fax frames.
// OpenReq fills the call record that p_fax points to until CloseReq. Parse turns PC octets into
// messages this process sends to itself, so a command is handled by whichever state is current
// when it arrives. Handlers answer the PC, queue uplink work and return the next state, nullptr
// meaning no change. The frame steps share the record, so fields that must change together are
// written with interrupts disabled, and numeric sub-states remember which of two independent
// events came first.
extern const t_OperationDescriptor s_fax_Idle[], s_fax_BcsTra[], s_fax_BcsRec[], s_fax_TcfTra[], s_fax_TcfRec[],
    s_fax_MsgTra[], s_fax_MsgRec[], s_fax_Busy[], s_fax_Common[];

namespace {

constexpr u8 k_Dle = 0x10, k_Etx = 0x03;
constexpr u32 k_RndTripMs = 300, k_MsgMs = 5000, k_FthMs = 5000, k_FtmMs = 5000;
constexpr u16 k_TcfBlocks = 75;  // 1.5 s
constexpr u16 k_TcfReadMax = 450;
constexpr u8 k_CmdRead = 30;

// One static record, so one fax call at a time. Handlers outside the Close state use p_fax without
// a null test, because it is set before that state is left and cleared only on the way back to it.
t_fax s_fax_Record;
u8 a_fax_TcfBuffer[FAX_TCF_SIZE];

// ---- Small helpers ---------------------------------------------------------------------------------

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

// The body is copied into a fresh kernel block, so callers may pass locals. v_Length counts the
// header too, and a null body is fine when the length is 0, as for FAX_DISCONNECT_IND.
void Send(u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Len)));
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Len);
  if (vp_Len > 0) std::memcpy(m + 1, pp_Body, vp_Len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_FAX), Rtk_Identity(0, vp_To), vp_Op, m);
}
void Answer(u8 vp_Answer) { fax2_01Answer(vp_Answer); }
void DleEtx() {
  const u8 b[2] = {k_Dle, k_Etx};
  dsm3_02WriteData(b, 2, DSM_BUFFER_TYPE_DN);
}

t_TimerID TimerId(u16 vp_Op) { return Rtk_TimerId(Rtk_Identity(0, PROCESS_FAX), vp_Op); }
// Stopping first makes a second call a plain restart. v_Flag is cleared here but left alone by
// StopTimer, so a reader of the flag sees the last start or expiry, not the last stop.
void StartTimer(u16 vp_Op, t_fax_Timer& t) {
  RtkStopTimer(TimerId(vp_Op));
  // Integer steps: 300 gives 65, then 32, then 33 ticks; 5000 gives 1083, 541, 542. The added 1
  // keeps a very small value from becoming a timer of 0 ticks.
  RtkStartTimer(TimerId(vp_Op), FAX_TASK, (t.v_Value * 1000 / 4615) / 2 + 1, RTK_TIMER_ONE_SHOT, 0);
  t.v_Launch = true;
  t.v_Flag = false;
}
void StopTimer(u16 vp_Op, t_fax_Timer& t) {
  RtkStopTimer(TimerId(vp_Op));
  t.v_Launch = false;
}

// The parameter and the final mark of a command message.
u8 Param(const t_RtkObject* o) { return Rtk_MsgBodyOctet(o, 0); }
bool Final(const t_RtkObject* o) { return Rtk_MsgBodyOctet(o, 1) != 0; }

// Whether a +FRM/+FTM modulation suits the channel.
bool CarrierOk(u8 vp_Mod) {
  const t_fax& f = *p_fax;
  switch (vp_Mod) {
    case 24:
      return f.v_RadioRate == FAX_2400_BPS;
    case 48:
      return f.v_RadioRate == FAX_4800_BPS;
    case 72:
      // 72 and 96 share the 9600 channel, so the last DCS decides between them: after a rate field
      // of 12, 72 is accepted and 96 refused.
      return f.v_RadioRate == FAX_9600_BPS && f.v_7200UserRate;
    case 96:
      return f.v_RadioRate == FAX_9600_BPS && !f.v_7200UserRate;
    default:
      return false;
  }
}

// vp_Rate indexes both tables unchecked and must be 0 to 2, in the order 9600, 4800, 2400. The
// three fields belong together, so callers hold interrupts off while a call is open.
void SetRate(u8 vp_Rate) {
  static constexpr u8 k_Factor[3] = {4, 2, 1}, k_Field[3] = {4, 8, 0};
  p_fax->v_RadioRate = vp_Rate;
  p_fax->v_SpeedFactor = k_Factor[vp_Rate];
  p_fax->v_DcsSpeedField = k_Field[vp_Rate];
}

// The DCS's rate field against the channel: true when a channel change is needed first.
bool AnalyseDcs(const u8* pp_Frame, u16 vp_Length) {
  t_fax& f = *p_fax;
  // Shorter frames carry no rate octet; the pending change and the 7200 mark then stay as they
  // were.
  if (vp_Length < 5) return false;
  const u8 field = pp_Frame[4] & 12;
  f.v_7200UserRate = field == 12;
  // The DCS fits the present channel, which also closes a change that was pending. On 4800 (field
  // 8), for instance, a DCS with 8 ends here.
  if (field == f.v_DcsSpeedField) {
    f.v_CMMPending = 0;
    return false;
  }
  f.v_NewUserRate = true;
  // 7200 has no channel of its own: field 12 on a 9600 channel needs no change, only the new user
  // rate, which ModifyIndIfDue reports later.
  if (f.v_RadioRate == FAX_9600_BPS && (field == 4 || field == 12)) {
    f.v_CMMPending = 0;
    return false;
  }
  // With the channel at 9600 (field 4) and a DCS of field 8, the count goes from 0 to 1. The
  // matching fax12_05Modify then raises it to 2, which marks the change as done.
  ++f.v_CMMPending;
  return true;
}

// Clearing the flag before sending means each new rate is reported once, however many pages follow
// under the same DCS.
void ModifyIndIfDue() {
  t_fax& f = *p_fax;
  if (!f.v_NewUserRate) return;
  f.v_NewUserRate = false;
  static constexpr u8 k_Mode[3] = {DSM_CHANNEL_MODE_9600, DSM_CHANNEL_MODE_4800, DSM_CHANNEL_MODE_2400};
  const u8 mode = f.v_7200UserRate && f.v_RadioRate == FAX_9600_BPS ? 7 : k_Mode[f.v_RadioRate];
  Send(PROCESS_DSM, FAX_MODIFY_IND, &mode, 1);
}

u16 SyncWordsBlocks() {
  return static_cast<u16>(p_fax->v_RadioRate == FAX_9600_BPS ? 2 : p_fax->v_RadioRate == FAX_4800_BPS ? 4 : 7);
}

// Besides the downlink data, the TCF positions and its CONNECT mark are cleared, so that the next
// TCF starts at the front of the buffer and gets its own CONNECT.
void ResetDownData() {
  fax2_08ResetDownlinkData();
  p_fax->p_RdTcf = p_fax->p_WrTcf = 0;
  p_fax->v_TcfConnect = false;
}

// ---- Command parser towards the PC -------------------------------------------------------------------

enum t_fax_AtType : u8 {
  AT_A = 3,  // waiting for A (start-up)
  AT_T,
  AT_CMD,  // after AT
  AT_F,
  AT_RT,
  AT_HMS,
  AT_EQ,
  AT_DIGITS,
  AT_ETX,   // after a DLE while waiting for A
  AT_SKIP,  // an unknown command: ERROR at the end of the line
};
enum : u8 { T30_DATA = 0, T30_DLE = 1, T30_WAIT_FF = 12 };

// The parser's state lives outside the call record because a command or frame may be split over
// several reads. OpenReq has to reset it separately, as clearing the record does not reach it.
u8 v_fax_AtParsingState = AT_A;
u8 v_fax_T30ParsingState = T30_WAIT_FF;
u8 v_fax_CmdType = 0;  // R or T
u8 v_fax_CmdKind = 0;  // H, M or S
u8 v_fax_CmdParam = 0;
u8 a_fax_T30Msg[FAX_FRAME_MAX];
u8 v_fax_T30Indice = 0;
bool v_fax_T30Overflow = false;

u8 Upper(u8 c) { return c >= 'a' && c <= 'z' ? static_cast<u8>(c - 'a' + 'A') : c; }

// "AT+FTS=8;+FTH=3" and a carriage return send FAX_TX_SILENCE_REQ with {8, 0}, then
// FAX_TX_HDLC_REQ with {3, 1}. Only Silence looks at the second octet, so the silence inside the
// line gets no OK of its own.
void SendCommand(bool vp_Final) {
  static constexpr u16 k_Rx[3] = {FAX_RX_HDLC_REQ, FAX_RX_MSG_REQ, FAX_RX_SILENCE_REQ};
  static constexpr u16 k_Tx[3] = {FAX_TX_HDLC_REQ, FAX_TX_MSG_REQ, FAX_TX_SILENCE_REQ};
  const u8 k = v_fax_CmdKind == 'H' ? 0 : v_fax_CmdKind == 'M' ? 1 : 2;
  const t_fax_AtDataReq b{v_fax_CmdParam, static_cast<u8>(vp_Final ? 1 : 0)};
  Send(PROCESS_FAX, v_fax_CmdType == 'R' ? k_Rx[k] : k_Tx[k], &b, sizeof b);
}

// One octet of the PC's frame data; true when the frame parser is done (back to commands).
bool FrameOctet(u8 c) {
  switch (v_fax_T30ParsingState) {
    case T30_WAIT_FF:
      if (c != 0xFF) return false;
      v_fax_T30Indice = 0;
      v_fax_T30Overflow = false;
      // Falling through stores the FF itself as octet 0. The frame handlers rely on this when they
      // look for the control octet at 1 and the frame type at 2.
      v_fax_T30ParsingState = T30_DATA;
      [[fallthrough]];
    case T30_DATA:
      // A DLE is never stored directly; the next octet decides. FF 13 10 10 84 10 03 is kept as FF
      // 13 10 84: the doubled DLE becomes one data octet and DLE ETX ends the frame at length 4.
      if (c == k_Dle) {
        v_fax_T30ParsingState = T30_DLE;
        return false;
      }
      break;
    default:  // after a DLE
      v_fax_T30ParsingState = T30_DATA;
      if (c == k_Etx) {
        v_fax_T30ParsingState = T30_WAIT_FF;
        // Back to command mode before anything else, so octets behind the DLE ETX in the same read
        // are already parsed as commands.
        v_fax_State = 0;
        if (v_fax_T30Overflow) {
          Answer(FAX_ANS_ERROR);  // longer than a frame can be: cut off and refused
          return true;
        }
        u8 b[2 + FAX_FRAME_MAX];
        // A length in two octets, low one first, then the frame. The index is a u8, so
        // FAX_FRAME_MAX must fit in one octet.
        b[0] = v_fax_T30Indice;
        b[1] = 0;
        std::memcpy(b + 2, a_fax_T30Msg, v_fax_T30Indice);
        Send(PROCESS_FAX, FAX_T30_DATA_REQ, b, static_cast<u16>(2 + v_fax_T30Indice));
        return true;
      }
      if (c != k_Dle) return false;  // DLE and anything else: both dropped
      break;
  }
  if (v_fax_T30Indice < FAX_FRAME_MAX)
    a_fax_T30Msg[v_fax_T30Indice++] = c;
  else
    v_fax_T30Overflow = true;
  return false;
}

void CommandOctet(u8 c) {
  const u8 u = Upper(c);
  switch (v_fax_AtParsingState) {
    case AT_A:
      if (u == 'A') {
        v_fax_AtParsingState = AT_T;
      } else if (c == 0xFF) {
        // The +FTH time covers the wait for the frame to begin. Once its first FF is here the
        // timer must not expire in the middle of the frame.
        StopTimer(FAX_FTH_TIMER, p_fax->s_FthTimer);
        v_fax_State = 1;
        v_fax_T30ParsingState = T30_WAIT_FF;
        FrameOctet(c);
      } else if (c == k_Dle) {
        v_fax_AtParsingState = AT_ETX;
      }
      return;
    case AT_ETX:
      v_fax_AtParsingState = AT_A;
      // DLE ETX without a frame: the PC has nothing more to send after CONNECT. The status message
      // at the head of the uplink queue becomes the final one, and the OK is given only if there
      // is such a message.
      if (c == k_Etx && p_fax->v_UpMsgCount > 0 && p_fax->a_UpMsg[p_fax->v_UpMsgRd].v_Type == FAX_UP_STATUS) {
        const t_RtkStatusWord s = mc_rtk_save_disable_int();
        p_fax->a_UpMsg[p_fax->v_UpMsgRd].v_Flag = FAX_UP_FINAL;
        p_fax->s_UpHdlc.v_Last = true;
        mc_rtk_restore_int(s);
        Answer(FAX_ANS_OK);
      }
      return;
    case AT_T:
      v_fax_AtParsingState = u == 'T' ? AT_CMD : AT_A;
      return;
    case AT_CMD:
      if (u == 'H') {
        // No OK is sent from here for ATH. The kind 'H' makes AT_SKIP swallow the rest of the
        // line, such as the 0 of ATH0, without an ERROR.
        Send(PROCESS_DSM, FAX_DISCONNECT_IND, nullptr, 0);
        v_fax_AtParsingState = AT_SKIP;
        v_fax_CmdKind = 'H';  // the rest of the line is not an error
      } else if (c == '\r') {
        Answer(FAX_ANS_OK);
        v_fax_AtParsingState = AT_A;
      } else if (c == '+') {
        v_fax_AtParsingState = AT_F;
      } else if (c != ' ') {
        v_fax_CmdKind = 0;
        v_fax_AtParsingState = AT_SKIP;
      }
      return;
    case AT_F:
      v_fax_CmdKind = 0;
      v_fax_AtParsingState = u == 'F' ? AT_RT : AT_SKIP;
      return;
    case AT_RT:
      v_fax_CmdType = u;
      v_fax_AtParsingState = u == 'R' || u == 'T' ? AT_HMS : AT_SKIP;
      return;
    case AT_HMS:
      v_fax_CmdKind = u;
      v_fax_AtParsingState = u == 'H' || u == 'M' || u == 'S' ? AT_EQ : AT_SKIP;
      // AT_SKIP reads the kind to decide on ERROR, and H is a valid letter for it here, so a
      // refused letter must not stay behind.
      if (v_fax_AtParsingState == AT_SKIP) v_fax_CmdKind = 0;
      return;
    case AT_EQ:
      if (c == '=') {
        v_fax_CmdParam = 0;
        v_fax_AtParsingState = AT_DIGITS;
      } else if (c != ' ') {
        v_fax_CmdKind = 0;
        v_fax_AtParsingState = AT_SKIP;
      }
      return;
    case AT_DIGITS:
      if (c >= '0' && c <= '9') {
        const u16 v = static_cast<u16>(v_fax_CmdParam * 10 + (c - '0'));
        // Held at 255 instead of wrapping: 300 would otherwise become 44. No handler accepts 255
        // as a modulation, so an oversized number is refused.
        v_fax_CmdParam = static_cast<u8>(v > 255 ? 255 : v);
      } else if (c == ';') {
        SendCommand(false);
        v_fax_AtParsingState = AT_CMD;
      } else if (c == '\r') {
        SendCommand(true);
        v_fax_AtParsingState = AT_A;
      } else if (c != ' ') {
        v_fax_CmdKind = 0;
        v_fax_AtParsingState = AT_SKIP;
      }
      return;
    default:  // AT_SKIP
      if (c == '\r') {
        if (v_fax_CmdKind != 'H') Answer(FAX_ANS_ERROR);
        v_fax_CmdKind = 0;
        v_fax_AtParsingState = AT_A;
      }
      return;
  }
}

// What the PC wrote since the last event: commands, or a frame after CONNECT to +FTH.
void Parse() {
  u8 b[FAX_FRAME_MAX];
  // At most 30 octets are taken in command mode; what is left stays in the buffer for a later
  // event.
  const u16 n = dsm3_01ReadData(b, v_fax_State == 0 ? k_CmdRead : FAX_FRAME_MAX, DSM_BUFFER_TYPE_UP);
  for (u16 i = 0; i < n; ++i) {
    // The mode is tested for each octet because either parser may switch it in the middle of a
    // read.
    if (v_fax_State == 1)
      FrameOctet(b[i]);
    else
      CommandOctet(b[i]);
  }
}

// ---- Frames from the network to the PC ------------------------------------------------------------

// What became of a frame for the PC.
enum t_fax_ToPc : u8 { FAX_TOPC_PASSED = 0, FAX_TOPC_FINAL_DCS = 1, FAX_TOPC_HELD_BACK = 2 };

// Gives a frame to the PC (a final DCS: the TCF follows). A DCS that needs a channel change is
// not given: the remote repeats it once the channel has changed, and the PC, which heard CONNECT,
// still waits for it.
t_fax_ToPc FrameToPc(const u8* pp_Frame, u16 vp_Length) {
  t_fax& f = *p_fax;
  if (vp_Length > FAX_FRAME_MAX) vp_Length = FAX_FRAME_MAX;
  bool good = fax1_02FcsOf(pp_Frame, vp_Length) == FAX_FCS_GOOD;
  // HoldFrame lets in only frames of 5 octets or more, so octets 1 and 2 exist, as does the rate
  // octet AnalyseDcs reads.
  const bool final = (pp_Frame[1] & 0x10) != 0;
  // The lowest bit is masked off, so 82 and 83 both count as a DCS.
  const bool dcs = (pp_Frame[2] & 0xFE) == 0x82;
  f.v_DnStatusFinalFlag = final;
  // On a mobile originated call a frame type with these three bits set is answered ERROR even when
  // its FCS is right; its octets still go to the PC.
  if (f.v_Origination == DSM_MOC && (pp_Frame[2] & 0x0E) == 0x0E) good = false;
  bool change = false;
  if (dcs) {
    f.v_DnDataEnable = FAX_TCF_ENABLE;
    change = AnalyseDcs(pp_Frame, vp_Length);
  }
  // Sub-state 1 means a +FRH is waiting that has not heard CONNECT yet. It has to come before the
  // frame's octets, and the OK or ERROR after DLE ETX.
  if (f.v_BcsTraSubState == 1) Answer(FAX_ANS_CONNECT);
  f.v_BcsTraSubState = final ? 2 : 0;
  if (dcs && change) return FAX_TOPC_HELD_BACK;
  fax2_02WriteShielded(pp_Frame, vp_Length);
  DleEtx();
  Answer(good ? FAX_ANS_OK : FAX_ANS_ERROR);
  return final && dcs ? FAX_TOPC_FINAL_DCS : FAX_TOPC_PASSED;
}

// The state after a frame went to the PC.
t_RtkState AfterToPc(t_fax_ToPc vp_What) {
  if (vp_What == FAX_TOPC_FINAL_DCS) {
    // From 0 to 1: the TCF is expected and neither its data nor the PC's +FRM has come.
    ++p_fax->v_TcfTraSubState;
    return s_fax_TcfTra;
  }
  return vp_What == FAX_TOPC_HELD_BACK ? s_fax_BcsTra : s_fax_Idle;
}

// Takes a network frame, a two-octet length with the low octet first and then the frame, into the
// ring. A length under 5, over FAX_FRAME_MAX or beyond the message is dropped without a word.
void HoldFrame(const t_RtkObject* o) {
  t_fax& f = *p_fax;
  const u16 n = Rtk_MsgBodyLength(o) >= 2 ? static_cast<u16>(Rtk_MsgBody(o)[0] | (Rtk_MsgBody(o)[1] << 8)) : 0;
  if (n < 5 || n > FAX_FRAME_MAX || Rtk_MsgBodyLength(o) < 2 + n) return;
  if (f.v_DnHeldCount == FAX_DN_HELD) {  // the oldest goes
    f.v_DnHeldRd = static_cast<u8>((f.v_DnHeldRd + 1) % FAX_DN_HELD);
    --f.v_DnHeldCount;
  }
  t_fax_DnFrame& h = f.a_DnHeld[(f.v_DnHeldRd + f.v_DnHeldCount) % FAX_DN_HELD];
  std::memcpy(h.a_Frame, Rtk_MsgBody(o) + 2, n);
  h.v_Length = n;
  ++f.v_DnHeldCount;
}

// The new frame goes through the ring even though the PC is waiting, so that older held frames
// leave first. If it was malformed and nothing else is held, the state stays as it is.
t_RtkState ToPcNow(t_RtkObject* o) {
  HoldFrame(o);
  t_fax& f = *p_fax;
  if (f.v_DnHeldCount == 0) return nullptr;
  const t_fax_DnFrame& h = f.a_DnHeld[f.v_DnHeldRd];
  f.v_DnHeldRd = static_cast<u8>((f.v_DnHeldRd + 1) % FAX_DN_HELD);
  --f.v_DnHeldCount;
  return AfterToPc(FrameToPc(h.a_Frame, h.v_Length));
}

// ---- Commands -----------------------------------------------------------------------------------------

t_RtkState Frh(const t_RtkObject* o) {
  t_fax& f = *p_fax;
  if (Param(o) != 3) {
    Answer(FAX_ANS_FCERROR);
    return s_fax_Idle;
  }
  if (f.v_BcsTraSubState == 0 || f.v_BcsTraSubState == 2) {
    // 0 becomes 1, which makes FrameToPc send CONNECT, and 2 becomes 3, for which it sends none.
    ++f.v_BcsTraSubState;
  } else if (f.v_BcsTraSubState == 4) {
    f.v_BcsTraSubState = 5;
    Answer(FAX_ANS_CONNECT);
  }
  // Held frames come before the NO CARRIER below, or the PC would take the burst as ended with
  // frames still unread.
  if (f.v_DnHeldCount > 0) {
    const t_fax_DnFrame& h = f.a_DnHeld[f.v_DnHeldRd];
    f.v_DnHeldRd = static_cast<u8>((f.v_DnHeldRd + 1) % FAX_DN_HELD);
    --f.v_DnHeldCount;
    return AfterToPc(FrameToPc(h.a_Frame, h.v_Length));
  }
  if (f.v_DnStatusFinalFlag) {
    // The remote's burst ended with its final frame; told once, a further +FRH waits for the
    // next one (the remote repeats an unanswered command).
    f.v_DnStatusFinalFlag = false;
    Answer(FAX_ANS_NO_CARRIER);
    return s_fax_Idle;
  }
  return s_fax_BcsTra;
}

t_RtkState Fth(const t_RtkObject* o) {
  t_fax& f = *p_fax;
  // The PC turns to sending, so frames still held and the end of the last burst belong to the
  // past. Left in place, they would be given to the next +FRH as if new.
  f.v_DnHeldCount = 0;
  f.v_DnStatusFinalFlag = false;
  f.v_BcsTraSubState = 2;
  if (Param(o) != 3) {
    Answer(FAX_ANS_ERROR);
    return s_fax_Idle;
  }
  Answer(FAX_ANS_CONNECT);
  StartTimer(FAX_FTH_TIMER, f.s_FthTimer);
  return s_fax_BcsRec;
}

t_RtkState Error(t_RtkObject*) {
  Answer(FAX_ANS_ERROR);
  return nullptr;
}
t_RtkState Ignore(t_RtkObject*) { return nullptr; }
t_RtkState Event(t_RtkObject*) {
  Parse();
  return nullptr;
}
t_RtkState Silence(t_RtkObject* o) {
  if (Final(o)) Answer(FAX_ANS_OK);
  return nullptr;
}
t_RtkState Unexpected(t_RtkObject*) {
  Report(0x79020401);
  return nullptr;
}

// ---- Open and close -----------------------------------------------------------------------------------

t_RtkState OpenReq(t_RtkObject* o) {
  // Too short a service record is refused with result 0. The state stays Close and p_fax null.
  if (Rtk_MsgBodyLength(o) < sizeof(t_dsm_Service)) {
    Report(0x79020403);
    const u8 r = 0;
    Send(PROCESS_DSM, FAX_OPEN_CNF, &r, 1);
    return nullptr;
  }
  t_dsm_Service s;
  std::memcpy(&s, Rtk_MsgBody(o), sizeof s);
  // The frame steps could run in the middle of this, so the record is cleared, published and
  // filled with interrupts off.
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  std::memset(&s_fax_Record, 0, sizeof s_fax_Record);
  p_fax = &s_fax_Record;
  t_fax& f = *p_fax;
  f.p_Tcf = a_fax_TcfBuffer;
  f.v_RadioState = FAX_SYNC;
  f.v_DnDataEnable = FAX_DISABLE;
  f.v_SADn = 1;
  f.s_RndTripTimer.v_Value = k_RndTripMs;
  f.s_MsgTraTimer.v_Value = k_MsgMs;
  f.s_FthTimer.v_Value = k_FthMs;
  f.s_FtmTimer.v_Value = k_FtmMs;
  fax1_10EncoderReset(&f.s_UpHdlc);
  fax1_20DecoderReset(&f.s_DnHdlc);
  // Any rate other than 2400 and 4800 opens at 9600.
  SetRate(s.v_UserRate == DSM_UR_2400_BPS   ? FAX_2400_BPS
          : s.v_UserRate == DSM_UR_4800_BPS ? FAX_4800_BPS
                                            : FAX_9600_BPS);
  f.v_Origination = s.v_Origination == DSM_MTC ? DSM_MTC : DSM_MOC;
  mc_rtk_restore_int(w);
  v_fax_State = 0;
  v_fax_AtParsingState = AT_A;
  v_fax_T30ParsingState = T30_WAIT_FF;
  const u8 ok = 1;
  Send(PROCESS_DSM, FAX_OPEN_CNF, &ok, 1);
  // A mobile originated call starts by listening, in sub-state 3 as if +FRH had been given; a
  // mobile terminated one starts by waiting for the PC's first frame.
  if (f.v_Origination == DSM_MOC) {
    f.v_BcsTraSubState = 3;
    return s_fax_BcsTra;
  }
  f.v_BcsTraSubState = 2;
  return s_fax_BcsRec;
}

t_RtkState CloseReq(t_RtkObject*) {
  // Timers first: an expiry sent after the state is Close would end in Unexpected and be reported.
  for (u16 op : {FAX_RND_TRIP_TIMER, FAX_MSG_TIMER, FAX_CONNECT_TIMER, FAX_FTH_TIMER, FAX_FTM_TIMER})
    RtkStopTimer(TimerId(op));
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  p_fax = nullptr;
  mc_rtk_restore_int(w);
  return s_fax_Close;
}

// ---- Idle --------------------------------------------------------------------------------------------

t_RtkState IdleHold(t_RtkObject* o) {
  HoldFrame(o);
  return nullptr;
}
t_RtkState IdleFrh(t_RtkObject* o) { return Frh(o); }
t_RtkState IdleFth(t_RtkObject* o) { return Fth(o); }

// Runs once both sides are ready for the page. If the network came last, v_Flag stays false until
// the round trip timer expires; if the PC came last, it is true at once.
void StartPageToPc(bool vp_NetworkLast) {
  t_fax& f = *p_fax;
  fax2_03Queue(FAX_UP_MSG_TRA, nullptr, 0, 0, FAX_UP_NOT_FINAL);
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  f.v_DnDataEnable = FAX_DATA_ENABLE;
  f.s_RndTripTimer.v_Flag = !vp_NetworkLast;
  mc_rtk_restore_int(w);
  if (vp_NetworkLast) StartTimer(FAX_RND_TRIP_TIMER, f.s_RndTripTimer);
  Answer(FAX_ANS_CONNECT);
}

t_RtkState MsgRecInd(t_RtkObject*) {
  t_fax& f = *p_fax;
  if (f.v_MsgTraSubState >= 2) return s_fax_MsgTra;
  // The network adds 2 and RxMsg adds 1, so 3 means both have come, in either order. A repeated
  // indication finds 2 or 3 and changes nothing.
  f.v_MsgTraSubState = static_cast<u8>(f.v_MsgTraSubState + 2);
  if (f.v_MsgTraSubState == 3) StartPageToPc(true);
  return s_fax_MsgTra;
}

t_RtkState RxMsg(t_RtkObject* o) {
  t_fax& f = *p_fax;
  if (f.v_MsgTraSubState == 1 || f.v_MsgTraSubState == 3) {
    Answer(FAX_ANS_ERROR);
    return nullptr;
  }
  if (!CarrierOk(Param(o))) {
    Answer(FAX_ANS_FCERROR);
    // With the network's indication already in (sub-state 2) a wrong modulation does not lose it:
    // the state stays and the PC may try another +FRM.
    return f.v_MsgTraSubState == 0 ? s_fax_Idle : nullptr;
  }
  ModifyIndIfDue();
  ++f.v_MsgTraSubState;
  if (f.v_MsgTraSubState == 3) StartPageToPc(false);
  return s_fax_MsgTra;
}

t_RtkState TxMsgIdle(t_RtkObject* o) {
  t_fax& f = *p_fax;
  if (!CarrierOk(Param(o))) {
    Answer(FAX_ANS_ERROR);
    return s_fax_Idle;
  }
  fax2_03Queue(FAX_UP_MSG_REC, nullptr, 0, 0, FAX_UP_NOT_FINAL);
  // No CONNECT yet: the PC may send its page only after MsgTraInd. This timer bounds that wait and
  // its expiry gives ERROR.
  StartTimer(FAX_MSG_TIMER, f.s_MsgTraTimer);
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  f.v_MsgTraSeen = false;
  f.v_RadioState = FAX_MSG_REC;
  mc_rtk_restore_int(w);
  return s_fax_MsgRec;
}

// ---- BcsTra, BcsRec -----------------------------------------------------------------------------------

t_RtkState BcsTraFrh(t_RtkObject* o) {
  // A +FRH=3 is already being served here, so a repeat is absorbed without a second answer.
  if (Param(o) == 3) return nullptr;
  Answer(FAX_ANS_FCERROR);
  return s_fax_Idle;
}
t_RtkState BcsTraFth(t_RtkObject* o) {
  fax2_08ResetDownlinkData();
  return Fth(o);
}

void MarkCurrentFinal() {
  t_fax& f = *p_fax;
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  if (f.v_UpMsgCount > 0 && f.a_UpMsg[f.v_UpMsgRd].v_Type == FAX_UP_STATUS) {
    f.a_UpMsg[f.v_UpMsgRd].v_Flag = FAX_UP_FINAL;
    f.s_UpHdlc.v_Last = true;
  }
  mc_rtk_restore_int(w);
}

t_RtkState ConnectTimer(t_RtkObject*) {
  Answer(FAX_ANS_CONNECT);
  return nullptr;
}
t_RtkState BcsRecFrh(t_RtkObject* o) {
  // The status message being sent is closed as final before listening, so the uplink does not go
  // on waiting for another frame from the PC.
  MarkCurrentFinal();
  StopTimer(FAX_FTH_TIMER, p_fax->s_FthTimer);
  return Frh(o);
}
t_RtkState BcsRecFth(t_RtkObject* o) { return Fth(o); }

t_RtkState FrameFromPc(t_RtkObject* o) {
  t_fax& f = *p_fax;
  const u16 n = Rtk_MsgBodyOctet(o, 0);
  if (n < 3 || n > FAX_FRAME_MAX || Rtk_MsgBodyLength(o) < 2 + n) {
    Answer(FAX_ANS_ERROR);
    return nullptr;
  }
  // Two octets of room for the FCS that is appended in place.
  u8 frame[FAX_FRAME_MAX + 2];
  std::memcpy(frame, Rtk_MsgBody(o) + 2, n);
  fax1_03AppendFcs(frame, n);
  const bool final = (frame[1] & 0x10) != 0;
  const bool dcs = (frame[2] & 0xFE) == 0x82;
  f.v_UpStatusFinalFlag = final;
  f.v_UpStatusDcsDetect = dcs;
  // The result is not needed here: a pending count of 1 makes TcfRecFtm hold the PC's +FTM back.
  // Passing n without the FCS keeps a 3-octet frame's FCS from being read as a rate.
  if (dcs) AnalyseDcs(frame, n);
  if (fax2_03Queue(FAX_UP_STATUS, frame, static_cast<u16>(n + 2), 0, final ? FAX_UP_FINAL : FAX_UP_NOT_FINAL) ==
      nullptr) {
    Answer(FAX_ANS_ERROR);
    return s_fax_Idle;
  }
  if (!final) {
    // More frames follow in this burst, so the PC gets CONNECT for the next one and the full wait
    // starts again.
    Answer(FAX_ANS_CONNECT);
    StartTimer(FAX_FTH_TIMER, f.s_FthTimer);
    return nullptr;
  }
  StopTimer(FAX_FTH_TIMER, f.s_FthTimer);
  if (dcs) {
    fax2_03Queue(FAX_UP_SYNC, nullptr, 0, 4, FAX_UP_NOT_FINAL);
    f.v_TcfRecSubState = 1;
    return s_fax_TcfRec;
  }
  return s_fax_Idle;
}

t_RtkState FthTimer(t_RtkObject*) {
  MarkCurrentFinal();
  Answer(FAX_ANS_ERROR);
  return s_fax_Idle;
}

// ---- TcfTra: the network's TCF to the PC --------------------------------------------------------------

t_RtkState TcfDeliver() {
  t_fax& f = *p_fax;
  if (f.v_TcfTraSubState < 6) return nullptr;
  if (!f.v_TcfConnect) {
    f.v_TcfConnect = true;
    Answer(FAX_ANS_CONNECT);
  }
  const u16 wr = f.p_WrTcf;  // the downlink step writes on meanwhile
  if (f.p_RdTcf < wr) {
    fax2_02WriteShielded(f.p_Tcf + f.p_RdTcf, static_cast<u16>(wr - f.p_RdTcf));
    f.p_RdTcf = wr;
  }
  if (f.v_TcfTraSubState < 7) return nullptr;
  DleEtx();
  Answer(FAX_ANS_NO_CARRIER);
  f.v_TcfTraSubState = 0;
  // Writing is disabled in the same locked section that resets the positions, so the downlink step
  // cannot store an octet between the two.
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  f.v_DnDataEnable = FAX_DISABLE;
  f.p_RdTcf = f.p_WrTcf = 0;
  mc_rtk_restore_int(w);
  f.v_TcfConnect = false;
  return s_fax_Idle;
}

t_RtkState TcfTraStart(t_RtkObject*) {
  t_fax& f = *p_fax;
  if (f.v_TcfTraSubState == 1 || f.v_TcfTraSubState == 5) ++f.v_TcfTraSubState;
  return TcfDeliver();
}
t_RtkState TcfTraEnd(t_RtkObject*) {
  t_fax& f = *p_fax;
  if (f.v_TcfTraSubState == 2 || f.v_TcfTraSubState == 6) ++f.v_TcfTraSubState;
  return TcfDeliver();
}
t_RtkState TcfTraLeave() {
  p_fax->v_TcfTraSubState = 0;
  ResetDownData();
  return s_fax_Idle;
}
t_RtkState TcfTraFrm(t_RtkObject* o) {
  t_fax& f = *p_fax;
  const bool pending = f.v_CMMPending != 0 && f.v_CMMPending != 2;
  if (!CarrierOk(Param(o))) {
    Answer(FAX_ANS_FCERROR);
    return TcfTraLeave();
  }
  if (pending) return TcfTraLeave();
  if (f.v_TcfTraSubState >= 1 && f.v_TcfTraSubState <= 3) {
    // From 3 this gives 7: a TCF that ended before the +FRM is delivered whole and closed in one
    // call.
    f.v_TcfTraSubState = static_cast<u8>(f.v_TcfTraSubState + 4);
    return TcfDeliver();
  }
  Answer(FAX_ANS_ERROR);
  return nullptr;
}
t_RtkState TcfTraEvent(t_RtkObject*) {
  Parse();
  return TcfDeliver();
}
t_RtkState TcfTraFrh(t_RtkObject* o) {
  t_fax& f = *p_fax;
  // The final DCS ended the burst, so this +FRH gets NO CARRIER. The state stays, and the TCF goes
  // on being collected for the +FRM to come.
  if (f.v_DnStatusFinalFlag && f.v_DnHeldCount == 0) {
    Answer(FAX_ANS_NO_CARRIER);
    return nullptr;
  }
  TcfTraLeave();
  return Frh(o);
}

// ---- TcfRec: the PC's TCF -------------------------------------------------------------------------------

t_RtkState TcfRecDone() {
  t_fax& f = *p_fax;
  f.v_TcfRecSubState = 0;
  StopTimer(FAX_FTM_TIMER, f.s_FtmTimer);
  Answer(FAX_ANS_OK);
  return s_fax_Idle;
}
t_RtkState TcfRecFtm(t_RtkObject* o) {
  t_fax& f = *p_fax;
  if (f.v_CMMPending == 1) {
    // The parameter is kept and the PC gets no answer yet. When the channel has changed,
    // fax12_05Modify sends the same request again on an originated call.
    f.v_CMMParam = Param(o);
    f.v_CMMPending = 5;  // held until the channel has changed
    return nullptr;
  }
  if (f.v_CMMPending == 2) f.v_CMMPending = 0;
  if (!CarrierOk(Param(o)) || (f.v_TcfRecSubState != 1 && f.v_TcfRecSubState != 2)) {
    Answer(FAX_ANS_ERROR);
    return nullptr;
  }
  // The network's TCF is produced by this queue entry; the PC's own TCF octets are only read and
  // dropped in TcfRecEvent.
  fax2_03Queue(FAX_UP_TCF, nullptr, 0, k_TcfBlocks, FAX_UP_NOT_FINAL);
  f.v_TcfRecSubState = static_cast<u8>(f.v_TcfRecSubState + 4);
  f.v_TcfRecTimeOut = 0;
  Answer(FAX_ANS_CONNECT);
  StartTimer(FAX_FTM_TIMER, f.s_FtmTimer);
  return nullptr;
}
u8 v_fax_TcfPrev = 0;
// Two things must finish, in either order: the PC's octets and the queued TCF. +FTM leads from 1
// to 5, the first octets to 9, their end to 13, and TcfSent adds 1 on the way, so 14 means both.
// Sent before the end runs 5, 9, 10, 14; after it 5, 9, 13, 14.
t_RtkState TcfRecEvent(t_RtkObject*) {
  t_fax& f = *p_fax;
  u8& sub = f.v_TcfRecSubState;
  if ((sub == 5 || sub == 6) && dsm3_08ReadDataSize(DSM_BUFFER_TYPE_UP) > 0) {
    sub = static_cast<u8>(sub + 4);
    v_fax_TcfPrev = 0;
  }
  if (sub == 9 || sub == 10) {
    u8 b[k_TcfReadMax];
    const u16 n = dsm3_01ReadData(b, k_TcfReadMax, DSM_BUFFER_TYPE_UP);
    bool end = false;
    for (u16 i = 0; i < n && !end; ++i) {
      end = v_fax_TcfPrev == k_Dle && b[i] == k_Etx;
      // A doubled DLE is data, so the second one is forgotten: 10 10 03 does not end the TCF. The
      // previous octet outlives the read, so a DLE ETX split over two reads is still found.
      v_fax_TcfPrev = v_fax_TcfPrev == k_Dle && b[i] == k_Dle ? 0 : b[i];
    }
    // Four events in a row without data also end it, for a PC that never sends DLE ETX.
    if (n == 0 && ++f.v_TcfRecTimeOut >= 4) end = true;
    if (n > 0) f.v_TcfRecTimeOut = 0;
    if (end) sub = static_cast<u8>(sub + 4);
    if (sub == 14) return TcfRecDone();
    return nullptr;
  }
  // Before the +FTM is accepted the octets are commands; from 5 on they are TCF data and must not
  // reach the parser.
  if (sub < 5) Parse();
  return nullptr;
}
t_RtkState TcfSent(t_RtkObject*) {
  u8& sub = p_fax->v_TcfRecSubState;
  if (sub == 5 || sub == 9 || sub == 13) ++sub;
  if (sub == 14) return TcfRecDone();
  return nullptr;
}
t_RtkState TcfRecFtmTimer(t_RtkObject*) {
  p_fax->v_TcfRecSubState = 0;
  p_fax->s_FtmTimer.v_Launch = false;
  fax2_04DropCurrent();
  return s_fax_Idle;
}
t_RtkState TcfRecLeave() {
  p_fax->v_TcfRecSubState = 0;
  StopTimer(FAX_FTM_TIMER, p_fax->s_FtmTimer);
  fax2_04DropCurrent();
  return s_fax_Idle;
}

// ---- MsgTra: the network's page to the PC -------------------------------------------------------------

t_RtkState MsgTraDataStart(t_RtkObject*) {
  fax2_03Queue(FAX_UP_SYNC, nullptr, 0, 1, FAX_UP_NOT_FINAL);
  return nullptr;
}
t_RtkState MsgTraDataEnd(t_RtkObject*) {
  DleEtx();
  p_fax->v_MsgTraSubState = 0;
  ResetDownData();
  Answer(FAX_ANS_NO_CARRIER);
  return s_fax_Idle;
}
t_RtkState RndTripTimer(t_RtkObject*) {
  p_fax->s_RndTripTimer.v_Flag = true;
  p_fax->s_RndTripTimer.v_Launch = false;
  return nullptr;
}
t_RtkState MsgTraLeave() {
  p_fax->v_MsgTraSubState = 0;
  StopTimer(FAX_RND_TRIP_TIMER, p_fax->s_RndTripTimer);
  fax2_05ResetUplink();
  ResetDownData();
  return s_fax_Idle;
}

// ---- MsgRec: the PC's page to the network -------------------------------------------------------------

t_RtkState MsgTraInd(t_RtkObject*) {
  t_fax& f = *p_fax;
  StopTimer(FAX_MSG_TIMER, f.s_MsgTraTimer);
  Answer(FAX_ANS_CONNECT);
  ModifyIndIfDue();
  // The page's working values are reset under the lock and before FAX_UP_DATA is queued, so the
  // uplink step starts the page on fresh values.
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  f.v_LastZero = false;
  f.v_UnderrunBlocks = 0;
  f.v_PendingDle = false;
  f.v_NbInputDataBytes = 0;
  f.v_PagePhase = 0;
  mc_rtk_restore_int(w);
  fax2_03Queue(FAX_UP_DATA, nullptr, 0, 0, FAX_UP_DATA_WAIT);
  StartTimer(FAX_FTM_TIMER, f.s_FtmTimer);
  return nullptr;
}
t_RtkState UpDataEnd(t_RtkObject*) {
  StopTimer(FAX_FTM_TIMER, p_fax->s_FtmTimer);
  Answer(FAX_ANS_OK);
  return s_fax_Idle;
}
t_RtkState MsgRecTimer(t_RtkObject* o) {
  t_fax& f = *p_fax;
  // The +FTM time bounds the wait for the page's first octets; once the page flows, only the
  // uplink step's underrun count (it sends the same expiry) ends it.
  const bool flowing = f.v_UpMsgCount > 0 && f.a_UpMsg[f.v_UpMsgRd].v_Type == FAX_UP_DATA &&
                       f.a_UpMsg[f.v_UpMsgRd].v_Flag == FAX_UP_DATA_OK;
  // A kernel timer's expiry is not a message object, while the uplink step's is, which tells the
  // two apart although they share one operation.
  const bool from_step = o->v_TypeOfObj == RTK_OBJ_MESSAGE;
  if (flowing && !from_step) return nullptr;
  StopTimer(FAX_FTM_TIMER, f.s_FtmTimer);
  StopTimer(FAX_MSG_TIMER, f.s_MsgTraTimer);
  Answer(FAX_ANS_ERROR);
  fax2_05ResetUplink();
  fax2_03Queue(FAX_UP_SYNC, nullptr, 0, SyncWordsBlocks(), FAX_UP_NOT_FINAL);
  return s_fax_Idle;
}
t_RtkState MsgRecLeave() {
  StopTimer(FAX_FTM_TIMER, p_fax->s_FtmTimer);
  StopTimer(FAX_MSG_TIMER, p_fax->s_MsgTraTimer);
  fax2_05ResetUplink();
  ResetDownData();
  return s_fax_Idle;
}

// +FRH or +FTH after leaving the state's procedure.
template <t_RtkState (*Leave)()>
t_RtkState LeaveThenFrh(t_RtkObject* o) {
  // Leave must run first: Frh may deliver a held frame and move the sub-states, which the clean-up
  // would then undo. The state Leave returns is dropped in favour of Frh's.
  Leave();
  return Frh(o);
}
template <t_RtkState (*Leave)()>
t_RtkState LeaveThenFth(t_RtkObject* o) {
  Leave();
  return Fth(o);
}

}  // namespace

#define FAX_ROW(op, fn) RTK_ROW(op, fn, RTK_NEXT_FROM_HANDLER)

extern const t_OperationDescriptor s_fax_Close[] = {
    FAX_ROW(FAX_OPEN_REQ, OpenReq),
    FAX_ROW(FAX_CLOSE_REQ, Ignore),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};
extern const t_OperationDescriptor s_fax_Idle[] = {
    FAX_ROW(FAX_DN_STATUS_REQ, IdleHold), FAX_ROW(FAX_RX_HDLC_REQ, IdleFrh), FAX_ROW(FAX_TX_HDLC_REQ, IdleFth),
    FAX_ROW(FAX_MSG_REC_IND, MsgRecInd),  FAX_ROW(FAX_RX_MSG_REQ, RxMsg),    FAX_ROW(FAX_TX_MSG_REQ, TxMsgIdle),
    FAX_ROW(FAX_EVENT_REQ, Event),        RTK_CONTINUE_ROW(s_fax_Common),
};
extern const t_OperationDescriptor s_fax_BcsTra[] = {
    FAX_ROW(FAX_DN_STATUS_REQ, ToPcNow), FAX_ROW(FAX_RX_HDLC_REQ, BcsTraFrh), FAX_ROW(FAX_TX_HDLC_REQ, BcsTraFth),
    FAX_ROW(FAX_RX_MSG_REQ, Error),      FAX_ROW(FAX_TX_MSG_REQ, Error),      FAX_ROW(FAX_EVENT_REQ, Event),
    RTK_CONTINUE_ROW(s_fax_Common),
};
extern const t_OperationDescriptor s_fax_BcsRec[] = {
    FAX_ROW(FAX_CONNECT_TIMER, ConnectTimer),
    FAX_ROW(FAX_RX_HDLC_REQ, BcsRecFrh),
    FAX_ROW(FAX_TX_HDLC_REQ, BcsRecFth),
    FAX_ROW(FAX_T30_DATA_REQ, FrameFromPc),
    FAX_ROW(FAX_FTH_TIMER, FthTimer),
    FAX_ROW(FAX_RX_MSG_REQ, Error),
    FAX_ROW(FAX_TX_MSG_REQ, Error),
    FAX_ROW(FAX_EVENT_REQ, Event),
    FAX_ROW(FAX_TCF_SENT, Ignore),
    RTK_CONTINUE_ROW(s_fax_Busy),
};
extern const t_OperationDescriptor s_fax_TcfTra[] = {
    FAX_ROW(FAX_DN_DATA_START, TcfTraStart), FAX_ROW(FAX_DN_DATA_END, TcfTraEnd),
    FAX_ROW(FAX_RX_MSG_REQ, TcfTraFrm),      FAX_ROW(FAX_EVENT_REQ, TcfTraEvent),
    FAX_ROW(FAX_RX_HDLC_REQ, TcfTraFrh),     FAX_ROW(FAX_TX_HDLC_REQ, LeaveThenFth<TcfTraLeave>),
    FAX_ROW(FAX_TX_MSG_REQ, Error),          RTK_CONTINUE_ROW(s_fax_Busy),
};
extern const t_OperationDescriptor s_fax_TcfRec[] = {
    FAX_ROW(FAX_TCF_SENT, TcfSent),
    FAX_ROW(FAX_TX_MSG_REQ, TcfRecFtm),
    FAX_ROW(FAX_EVENT_REQ, TcfRecEvent),
    FAX_ROW(FAX_FTM_TIMER, TcfRecFtmTimer),
    FAX_ROW(FAX_RX_HDLC_REQ, LeaveThenFrh<TcfRecLeave>),
    FAX_ROW(FAX_TX_HDLC_REQ, LeaveThenFth<TcfRecLeave>),
    FAX_ROW(FAX_RX_MSG_REQ, Error),
    RTK_CONTINUE_ROW(s_fax_Busy),
};
extern const t_OperationDescriptor s_fax_MsgTra[] = {
    FAX_ROW(FAX_DN_DATA_START, MsgTraDataStart),
    FAX_ROW(FAX_DN_DATA_END, MsgTraDataEnd),
    FAX_ROW(FAX_MSG_REC_IND, MsgRecInd),
    FAX_ROW(FAX_RX_MSG_REQ, RxMsg),
    FAX_ROW(FAX_RX_HDLC_REQ, LeaveThenFrh<MsgTraLeave>),
    FAX_ROW(FAX_TX_HDLC_REQ, LeaveThenFth<MsgTraLeave>),
    FAX_ROW(FAX_RND_TRIP_TIMER, RndTripTimer),
    FAX_ROW(FAX_TX_MSG_REQ, Error),
    FAX_ROW(FAX_EVENT_REQ, Event),
    RTK_CONTINUE_ROW(s_fax_Busy),
};
// PC octets are page data here, so FAX_EVENT_REQ is ignored and not parsed for commands. Both
// timers share MsgRecTimer.
extern const t_OperationDescriptor s_fax_MsgRec[] = {
    FAX_ROW(FAX_UP_DATA_END, UpDataEnd),
    FAX_ROW(FAX_MSG_TRA_IND, MsgTraInd),
    FAX_ROW(FAX_RX_HDLC_REQ, LeaveThenFrh<MsgRecLeave>),
    FAX_ROW(FAX_TX_HDLC_REQ, LeaveThenFth<MsgRecLeave>),
    FAX_ROW(FAX_FTM_TIMER, MsgRecTimer),
    FAX_ROW(FAX_MSG_TIMER, MsgRecTimer),
    FAX_ROW(FAX_RX_MSG_REQ, Error),
    FAX_ROW(FAX_TX_MSG_REQ, Error),
    FAX_ROW(FAX_EVENT_REQ, Ignore),
    RTK_CONTINUE_ROW(s_fax_Busy),
};
// The states that neither give nor hold the network's frames: they are dropped.
extern const t_OperationDescriptor s_fax_Busy[] = {
    FAX_ROW(FAX_DN_STATUS_REQ, Ignore),
    RTK_CONTINUE_ROW(s_fax_Common),
};
// Last in the chain of tables, so a state's own row comes first: BcsRec alone takes
// FAX_T30_DATA_REQ, and in the other open states a frame from the PC gets ERROR here.
extern const t_OperationDescriptor s_fax_Common[] = {
    FAX_ROW(FAX_RX_SILENCE_REQ, Silence), FAX_ROW(FAX_TX_SILENCE_REQ, Silence), FAX_ROW(FAX_CLOSE_REQ, CloseReq),
    FAX_ROW(FAX_T30_DATA_REQ, Error),     RTK_DEFAULT_ROW(Unexpected, nullptr),
};

namespace {
// What the data service manager calls of the adaptor.
constexpr t_dsm_FaxEntries k_fax_DsmEntries = {fax9_01Up, fax10_01Dn, fax12_05Modify};
}  // namespace

void fax0_01Init() {
  // The DSM keeps this pointer and does not copy the entries, so they need static storage.
  dsm7_02RegisterFax(&k_fax_DsmEntries);
  p_fax = nullptr;
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_FAX, &id);
}

// Follows a channel change, true if accepted. An unknown mode is refused even with no call open; a
// known one is accepted then with nothing to do.
bool fax12_05Modify(u8 vp_ChannelMode) {
  const u8 rate = vp_ChannelMode == DSM_CHANNEL_MODE_9600   ? FAX_9600_BPS
                  : vp_ChannelMode == DSM_CHANNEL_MODE_4800 ? FAX_4800_BPS
                  : vp_ChannelMode == DSM_CHANNEL_MODE_2400 ? FAX_2400_BPS
                                                            : 0xFF;
  if (rate == 0xFF) return false;
  if (p_fax == nullptr) return true;
  t_fax& f = *p_fax;
  // A change while an earlier one is still being handled is refused.
  if (f.v_CMMPending >= 2 && f.v_CMMPending != 5) return false;
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  // Rate, speed factor and DCS field change as one for the frame steps.
  SetRate(rate);
  mc_rtk_restore_int(w);
  if (f.v_CMMPending <= 1) {
    // Normally 1 to 2: the change a DCS asked for has come. From 0 the channel moved first, and a
    // matching DCS later sets the count back to 0.
    ++f.v_CMMPending;
  } else if (f.v_Origination == DSM_MOC) {
    // A count of 5 means a +FTM is being held. It must be cleared before the request is sent
    // again, or TcfRecFtm would not see the change as settled.
    f.v_CMMPending = 0;
    const t_fax_AtDataReq b{f.v_CMMParam, 1};
    Send(PROCESS_FAX, FAX_TX_MSG_REQ, &b, sizeof b);
  }
  return true;
}
