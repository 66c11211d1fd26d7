// The radio link protocol's process (process 4, task 3): the data service manager's requests,
// the frames the downlink step passes on and the three timers, state by state. Every handler
// runs with the DSP result interrupt held off, so that the uplink step sees the link context
// either before or after it; the messages a handler sends go out once the interrupt is back.
#include <cstddef>
#include <cstring>

#include "din3def.h"
#include "rlppriv.h"
#include "rtkconf.h"

// Null except between a successful OpenReq and CloseReq; code called from outside the process,
// such as l2r0_01Up, tests it before use.
t_RlpContext* vp_RlpVar = nullptr;
// The state as the uplink relay sees it: Held stores each new state here, and l2r0_01Up builds
// fields only while it equals s_rlp_Abm.
t_RtkState volatile v_ActiveState = s_rlp_Close;
u16 v_rlp_LastHeader = 0;

namespace {

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

// ---- Messages out, sent after the interrupt is let in again ----------------------------------------
constexpr int k_MaxOut = 4;
// Messages queued by the running handler; FlushOut hands them over and empties the list before the
// next handler starts.
t_MsgHeader* a_Out[k_MaxOut];
u16 a_OutOp[k_MaxOut];
int v_OutCount = 0;

// The body is copied, so callers may pass a local variable or a pointer into the received frame.
void Out(u16 vp_Op, const void* pp_Body = nullptr, u16 vp_Len = 0) {
  // A message beyond the fourth is dropped before any memory is taken for it.
  if (v_OutCount == k_MaxOut) return;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Len)));
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Len);
  if (vp_Len > 0) std::memcpy(m + 1, pp_Body, vp_Len);
  a_Out[v_OutCount] = m;
  a_OutOp[v_OutCount++] = vp_Op;
}
void FlushOut() {
  for (int i = 0; i < v_OutCount; ++i)
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_RLP), Rtk_Identity(0, PROCESS_DSM), a_OutOp[i], a_Out[i]);
  v_OutCount = 0;
}

// Needs an open context. That holds in every state but s_rlp_Close, because OpenReq leaves that
// state only once TakeContext has succeeded.
t_RlpContext& C() { return *vp_RlpVar; }

// ---- Link variables ------------------------------------------------------------------------------
void ResetLink(t_RlpContext& c) {
  // The UA, DM, XID and TEST fields are left alone on purpose of the callers: a UA queued just
  // before this reset is still sent.
  c.v_AcknState = c.v_AcknFBit = 0;
  c.v_PollXchg = RLP_IDLE;
  c.v_PollCount = 0;
  c.v_PollState = RLP_IDLE;
  c.v_SeqRetransCount = 0;
  c.v_RRPoll = 0;
  c.v_RejState = c.v_SabmState = c.v_DiscState = RLP_IDLE;
  c.v_VS = c.v_VR = c.v_VD = c.v_VA = 0;
  rlp_StopTimer(c, RLP_TIMER_T1);
  rlp_StopTimer(c, RLP_TIMER_TRCVR);
  // Stays 0 until the peer's first RR or REJ sets it; an RNR clears it again.
  c.v_RRR = 0;
  c.v_LRR = 1;
  std::memset(c.a_SndFlag, RLP_IDLE, sizeof c.a_SndFlag);
  std::memset(c.a_RvdFlag, RLP_IDLE, sizeof c.a_RvdFlag);
  // With no status on record, the next l2r0_01Up finds a difference and sends the V.24 status even
  // when there is no data.
  l2r0_04ForgetStatus();
}

// Also cleans up after a half-finished TakeContext, hence the null tests. The global pointer is
// cleared first, so nobody finds a context whose buffers are going away.
void ReleaseContext() {
  t_RlpContext* c = vp_RlpVar;
  vp_RlpVar = nullptr;
  if (c == nullptr) return;
  for (u8* p : c->a_Snd)
    if (p != nullptr) RtkReleaseMemory(p);
  for (u8* p : c->a_Rvd)
    if (p != nullptr) RtkReleaseMemory(p);
  if (c->a_XidCData != nullptr) RtkReleaseMemory(c->a_XidCData);
  if (c->a_TestRData != nullptr) RtkReleaseMemory(c->a_TestRData);
  RtkReleaseMemory(c);
}

u8* TakeInfo() {
  auto* p = static_cast<u8*>(RtkGetFittingMemoryNoTrap(RLP_INFO_SIZE));
  if (p != nullptr) std::memset(p, 0, RLP_INFO_SIZE);
  return p;
}

// All buffers of a call are taken here: the frame steps never allocate on the uplink side.
bool TakeContext() {
  auto* c = static_cast<t_RlpContext*>(RtkGetFittingMemoryNoTrap(sizeof(t_RlpContext)));
  if (c == nullptr) return false;
  // The zeroes matter: ReleaseContext tells buffers that were taken from those that were not by
  // their null pointers.
  std::memset(c, 0, sizeof *c);
  // Set before the buffers are taken because ReleaseContext works on the global pointer, not on a
  // parameter.
  vp_RlpVar = c;
  bool ok = true;
  // The first failed allocation clears ok, which ends both loops and skips the two single buffers;
  // everything taken so far is then given back.
  for (u8 i = 0; i < RLP_MODULO && ok; ++i) ok = (c->a_Snd[i] = TakeInfo()) != nullptr;
  for (u8 i = 0; i < RLP_MODULO && ok; ++i) ok = (c->a_Rvd[i] = TakeInfo()) != nullptr;
  ok = ok && (c->a_XidCData = TakeInfo()) != nullptr;
  ok = ok && (c->a_TestRData = TakeInfo()) != nullptr;
  if (!ok) ReleaseContext();
  return ok;
}

void ToError() { Out(RLP_ERROR_IND); }

// ---- Requests ------------------------------------------------------------------------------------
t_RtkState OpenReq(t_RtkObject*) {
  // On failure the process stays in s_rlp_Close with no context, so a later open request can try
  // again.
  if (!TakeContext()) {
    Report(RLP_ERR_NO_MEMORY);
    ToError();
    return nullptr;
  }
  t_RlpContext& c = C();
  // Working values until an XID exchange or rlp13_18XidParameters replaces them. The duration is
  // ten times the coded T1, so 480 is reported as 48.
  c.v_RvdW = c.v_SndW = RLP_MAX_WINDOW;
  c.v_N2 = 6;
  c.v_TimerDuration = 480;
  ResetLink(c);
  Out(RLP_OPEN_CNF);
  return s_rlp_Admi;
}

t_RtkState CloseReq(t_RtkObject*) {
  v_rlp_LastHeader = 0xFFFF;
  t_RlpContext& c = C();
  // The timers are stopped through the context, so this has to come before it is released.
  rlp_StopTimer(c, RLP_TIMER_TXID);
  rlp_StopTimer(c, RLP_TIMER_T1);
  rlp_StopTimer(c, RLP_TIMER_TRCVR);
  ReleaseContext();
  return s_rlp_Close;
}

t_RtkState ActivateReq(t_RtkObject*) {
  C().v_UaState = RLP_IDLE;
  return s_rlp_Adma;
}
t_RtkState DeactivateReq(t_RtkObject*) {
  C().v_DmState = RLP_IDLE;
  return s_rlp_Admi;
}
t_RtkState ConnectReq(t_RtkObject*) {
  // Only queues the SABM. An answer counts once the state has moved on to RLP_WAIT, which is what
  // FrameInPenConReq checks.
  C().v_SabmState = RLP_SEND;
  C().v_SabmCount = 0;
  return s_rlp_PenConReq;
}
t_RtkState ConnectRsp(t_RtkObject* o) {
  t_RlpContext& c = C();
  // Only a first octet of 1 accepts the connection; any other value, or an empty body, refuses it
  // with a DM.
  if (Rtk_MsgBodyLength(o) >= 1 && Rtk_MsgBody(o)[0] == 1) {
    c.v_UaState = RLP_SEND;
    c.v_UaFBit = 1;
    ResetLink(c);
    return s_rlp_Abm;
  }
  c.v_DmState = RLP_SEND;
  c.v_DmFBit = 1;
  return s_rlp_Adma;
}
// Reached from Abm and also from the error state, where it is the way to bring the link up again
// without disconnecting.
t_RtkState ResetReq(t_RtkObject*) {
  t_RlpContext& c = C();
  rlp_StopTimer(c, RLP_TIMER_T1);
  rlp_StopTimer(c, RLP_TIMER_TRCVR);
  c.v_SabmState = RLP_SEND;
  c.v_SabmCount = 0;
  return s_rlp_PenResetReq;
}
t_RtkState ResetRsp(t_RtkObject*) {
  t_RlpContext& c = C();
  c.v_UaState = RLP_SEND;
  c.v_UaFBit = 1;
  ResetLink(c);
  return s_rlp_Abm;
}
t_RtkState DisconnectReq(t_RtkObject*) {
  t_RlpContext& c = C();
  rlp_StopTimer(c, RLP_TIMER_T1);
  c.v_DiscState = RLP_SEND;
  c.v_DiscCount = 0;
  // The P bit is set only if no other poll is open, as one poll exchange runs at a time.
  // FrameInDisconnect expects the same value back as F bit, and the exchange is freed only when it
  // was 1.
  c.v_DiscPBit = c.v_PollXchg == RLP_IDLE ? 1 : 0;
  return s_rlp_Disconnect;
}

// The parameters are coded as the XID information to send (command or response). A request that
// finds a response still queued replaces its parameters.
t_RtkState XidReq(t_RtkObject* o) {
  t_RlpContext& c = C();
  if (Rtk_MsgBodyLength(o) < sizeof(t_dsm_XidParameters)) {
    Report(RLP_ERR_SHORT);
    return nullptr;
  }
  t_dsm_XidParameters x;
  std::memcpy(&x, Rtk_MsgBody(o), sizeof x);
  // Each pair is one octet of type (high half) and length (low half), then the value: 0x41 is type
  // 4, length 1, followed by T1. The final 0x00 is the type 0 at which TakeXid stops.
  const u8 info[13] = {0x11,   x.v_Version, 0x21,   x.v_IWFToMS, 0x31,   x.v_MSToIWF, 0x41,
                       x.v_T1, 0x51,        x.v_N2, 0x61,        x.v_T2, 0x00};
  std::memset(c.a_XidCData, 0, RLP_INFO_SIZE);
  std::memcpy(c.a_XidCData, info, sizeof info);
  // With no command from the peer pending, this goes out as our own command with P = 1. In
  // RLP_WAIT the peer's command has been indicated and the same octets become the response to it.
  if (c.v_XidRState == RLP_IDLE) {
    c.v_XidCState = RLP_SEND;
    c.v_XidCount = 0;
    c.v_XidCPBit = 1;
  } else if (c.v_XidRState == RLP_WAIT) {
    c.v_XidRState = RLP_SEND;
  }
  return nullptr;
}

t_RtkState UnexpectedInAdmi(t_RtkObject*) {
  Report(RLP_ERR_UNEXPECTED_ADMI);
  return nullptr;
}
t_RtkState Ignored(t_RtkObject*) { return nullptr; }

// ---- Frames --------------------------------------------------------------------------------------
struct t_Frame {
  // Numbered frames are coded RLP_RR + 2 × S bits, plus 1 if they carry information. FrameInAbm
  // and SPart test the lowest bit for that, so RLP_RR must be even and no unnumbered type may lie
  // above it.
  u8 v_Type;  // t_TypFrame
  u8 v_CR, v_PF, v_NS, v_NR;
  // Points into the received message, so whatever must outlive the handler has to be copied.
  const u8* p_Info;
};

// Decodes the header of a received frame into the context's last-frame fields; false for a frame
// the process drops (short, an unknown U code, an N(R) that is no sequence number).
bool Decode(const t_RtkObject* o, t_Frame& f) {
  if (Rtk_MsgBodyLength(o) < RLP_FRAME_SIZE) {
    Report(RLP_ERR_SHORT);
    return false;
  }
  const u8* b = Rtk_MsgBody(o);
  // Low octet first: bit 0 is C/R, 1-2 the S bits, 3-8 N(S), 9 P/F, 10-15 N(R). Octets 0x29 0x0C
  // give 0x0C29: C/R 1, S bits 0, N(S) 5, P/F 0, N(R) 3, hence type RLP_RR + 1.
  const u16 h = static_cast<u16>(b[0] | (b[1] << 8));
  f.v_CR = h & 1;
  f.v_PF = (h >> 9) & 1;
  f.p_Info = b + 2;
  const u8 ns = (h >> 3) & 0x3F;
  if (ns < RLP_NS_U_FRAME) {
    f.v_NR = static_cast<u8>(h >> 10);
    // N(R) later indexes the send slots and ends the loops in Advance and StepBack, so a value
    // outside the sequence range must stop here.
    if (f.v_NR >= RLP_MODULO) {
      Report(RLP_ERR_NR_OUTSIDE);
      return false;
    }
    f.v_NS = ns;
    f.v_Type = static_cast<u8>(RLP_RR + 2 * ((h >> 1) & 3) + (ns < RLP_NS_S_FRAME ? 1 : 0));
  } else {
    f.v_NS = f.v_NR = 0;
    switch ((h >> 10) & 0x1F) {
      case RLP_U_UI:
        f.v_Type = RLP_UI;
        break;
      case RLP_U_DM:
        f.v_Type = RLP_DM;
        break;
      case RLP_U_SABM:
        f.v_Type = RLP_SABM;
        break;
      case RLP_U_DISC:
        f.v_Type = RLP_DISC;
        break;
      case RLP_U_UA:
        f.v_Type = RLP_UA;
        break;
      case RLP_U_NULL:
        f.v_Type = RLP_NUL;
        break;
      case RLP_U_XID:
        f.v_Type = RLP_XID;
        break;
      case RLP_U_TEST:
        f.v_Type = RLP_TEST;
        break;
      default:
        Report(RLP_ERR_UNKNOWN_U);
        return false;
    }
  }
  // Reached by accepted frames only; a dropped one leaves the previous frame's fields in place.
  // N(S) likewise keeps its old value for S and U frames.
  t_RlpContext& c = C();
  c.v_CRBit = f.v_CR;
  c.v_PFBit = f.v_PF;
  c.v_NR = f.v_NR;
  if (ns < RLP_NS_S_FRAME) c.v_NS = ns;
  c.v_SF = f.v_Type;
  return true;
}

// Brings a window into 1 to RLP_MAX_WINDOW. With 0, Receive would refuse every numbered
// information frame.
u8 Window(u8 v) { return v == 0 ? 1 : (v > RLP_MAX_WINDOW ? RLP_MAX_WINDOW : v); }

// The received pairs replace the working values; a pair whose length runs past the field makes the
// whole XID malformed (false, nothing taken).
bool TakeXid(t_RlpContext& c, const u8* pp_Info) {
  // The first pass only checks lengths, so that a bad pair near the end cannot leave half the
  // values changed. In a 25-octet field, a pair at offset 20 may have length 4 (20 + 1 + 4 = 25)
  // but not 5.
  for (u8 i = 0; i < RLP_INFO_SIZE;) {
    if ((pp_Info[i] >> 4) == 0) break;
    const u8 len = pp_Info[i] & 0x0F;
    if (i + 1 + len > RLP_INFO_SIZE) return false;
    i = static_cast<u8>(i + 1 + len);
  }
  for (u8 i = 0; i < RLP_INFO_SIZE;) {
    const u8 type = pp_Info[i] >> 4, len = pp_Info[i] & 0x0F;
    if (type == 0) break;
    // A pair without a value keeps the current setting; of a longer one only the first octet is
    // used. Unknown types are stepped over by their length.
    if (len >= 1) {
      const u8 v = pp_Info[i + 1];
      switch (type) {
        case 1:
          c.v_Version = v;
          break;
        case 2:
          c.v_RvdW = Window(v);
          break;
        case 3:
          c.v_SndW = Window(v);
          break;
        case 4:
          c.v_TimerDuration = static_cast<u16>(v * 10);
          break;
        case 5:
          c.v_N2 = v;
          break;
        case 6:
          c.v_T2 = v;
          break;
        default:
          break;
      }
    }
    i = static_cast<u8>(i + 1 + len);
  }
  return true;
}

void XidInd(u8 vp_Type) {
  const t_RlpContext& c = C();
  // Reports the working values after TakeXid, so parameters the peer left out appear with the
  // value already in force.
  const t_dsm_XidParameters x = {vp_Type, c.v_Version, c.v_RvdW, c.v_SndW, static_cast<u8>(c.v_TimerDuration / 10),
                                 c.v_N2,  c.v_T2,      0};
  Out(RLP_XID_IND, &x, sizeof x);
}

// Frame handling common to every state from Adma on; answers the next state (null: kept).
t_RtkState CommonFrame(const t_Frame& f, t_RtkState vp_State) {
  t_RlpContext& c = C();
  switch (f.v_Type) {
    case RLP_UI:
      Out(RLP_UI_IND, f.p_Info, RLP_INFO_SIZE);
      return nullptr;
    case RLP_TEST:
      // Only TEST commands are echoed. The information is copied to the context because the
      // response is sent later, when the message may be gone.
      if (f.v_CR == 1) {
        std::memcpy(c.a_TestRData, f.p_Info, RLP_INFO_SIZE);
        c.v_TestRState = RLP_SEND;
        c.v_TestRFBit = f.v_PF;
      }
      return nullptr;
    case RLP_XID:
      if (!TakeXid(c, f.p_Info)) {
        Report(RLP_ERR_BAD_XID);
        return nullptr;
      }
      if (f.v_CR == 0) {
        // A response counts only if our command is waiting for it and F is 1; it then ends the
        // poll exchange that the command opened.
        if (c.v_XidCState == RLP_WAIT && f.v_PF == 1) {
          rlp_StopTimer(c, RLP_TIMER_TXID);
          c.v_PollXchg = RLP_IDLE;
          c.v_XidCState = RLP_IDLE;
          XidInd(DSM_XID_RSP);
        } else {
          Report(RLP_ERR_XID_RESPONSE);
        }
      } else if (c.v_XidCState != RLP_IDLE) {
        const u8 contention = DSM_XID_CONTENTION;
        Out(RLP_XID_IND, &contention, 1);
        // A command still queued has not opened a poll exchange, so the one in progress may belong
        // to another frame and is left alone.
        if (c.v_XidCState == RLP_WAIT) c.v_PollXchg = RLP_IDLE;
        rlp_StopTimer(c, RLP_TIMER_TXID);
        c.v_XidCState = RLP_IDLE;
      } else {
        XidInd(DSM_XID_CMD);
        // The response waits until the manager answers with an XID request; the command's P bit is
        // kept for use as its F bit.
        c.v_XidRState = RLP_WAIT;
        c.v_XidRFBit = f.v_PF;
      }
      return nullptr;
    case RLP_DISC:
      c.v_UaState = RLP_SEND;
      c.v_UaFBit = f.v_PF;
      rlp_StopTimer(c, RLP_TIMER_T1);
      rlp_StopTimer(c, RLP_TIMER_TRCVR);
      // In Adma there is no link to report lost, and in Disconnect the caller sends a confirmation
      // instead.
      if (vp_State != s_rlp_Adma && vp_State != s_rlp_Disconnect) Out(RLP_DISCONNECT_IND);
      return s_rlp_Adma;
    default:
      return nullptr;
  }
}

t_RtkState FrameInAdmi(t_RtkObject* o) {
  t_Frame f;
  if (!Decode(o, f)) return nullptr;
  t_RlpContext& c = C();
  // This state refuses links: both commands are answered with DM. The F bit copies P for DISC but
  // is always 1 for SABM.
  if (f.v_Type == RLP_SABM || f.v_Type == RLP_DISC) {
    c.v_DmState = RLP_SEND;
    c.v_DmFBit = f.v_Type == RLP_SABM ? 1 : f.v_PF;
  }
  return nullptr;
}

t_RtkState FrameInAdma(t_RtkObject* o) {
  t_Frame f;
  if (!Decode(o, f)) return nullptr;
  // No UA yet: the manager decides, and ConnectRsp queues the UA or the DM.
  if (f.v_Type == RLP_SABM) {
    Out(RLP_CONNECT_IND);
    return s_rlp_PenConInd;
  }
  return CommonFrame(f, s_rlp_Adma);
}

// PenConInd and PenResetInd: DISC, UI, XID and TEST only.
t_RtkState FrameWhileIndicated(t_RtkObject* o) {
  t_Frame f;
  if (!Decode(o, f)) return nullptr;
  // Held publishes a new state only after the handler returns, so v_ActiveState still names the
  // state the frame arrived in.
  return CommonFrame(f, v_ActiveState);
}

t_RtkState FrameInPenConReq(t_RtkObject* o) {
  t_Frame f;
  if (!Decode(o, f)) return nullptr;
  t_RlpContext& c = C();
  const bool waits = c.v_SabmState == RLP_WAIT;
  // The body of the connect confirmation: 1 for a link that is up, 2 for a refusal.
  const u8 ua = 1, dm = 2;
  switch (f.v_Type) {
    case RLP_UA:
      if (f.v_PF == 1 && waits) {
        rlp_StopTimer(c, RLP_TIMER_T1);
        Out(RLP_CONNECT_CNF, &ua, 1);
        ResetLink(c);
        return s_rlp_Abm;
      }
      Report(RLP_ERR_UA_PENCONREQ);
      return nullptr;
    case RLP_DM:
      if (f.v_PF == 1 && waits) {
        rlp_StopTimer(c, RLP_TIMER_T1);
        Out(RLP_CONNECT_CNF, &dm, 1);
        // This path does not go through ResetLink, so the poll exchange and the SABM are closed by
        // hand.
        c.v_PollXchg = RLP_IDLE;
        c.v_SabmState = RLP_IDLE;
        return s_rlp_Adma;
      }
      Report(RLP_ERR_DM_PENCONREQ);
      return nullptr;
    // The peer's SABM crossed ours and sets the link up by itself. ResetLink withdraws our SABM,
    // so it is not repeated, and the peer's is answered with UA.
    case RLP_SABM:
      rlp_StopTimer(c, RLP_TIMER_T1);
      Out(RLP_CONNECT_CNF, &ua, 1);
      ResetLink(c);
      c.v_UaState = RLP_SEND;
      c.v_UaFBit = 1;
      return s_rlp_Abm;
    default:
      return CommonFrame(f, s_rlp_PenConReq);
  }
}

t_RtkState FrameInPenResetReq(t_RtkObject* o) {
  t_Frame f;
  if (!Decode(o, f)) return nullptr;
  t_RlpContext& c = C();
  switch (f.v_Type) {
    case RLP_UA:
      if (f.v_PF == 1 && c.v_SabmState == RLP_WAIT) {
        rlp_StopTimer(c, RLP_TIMER_T1);
        Out(RLP_RESET_CNF);
        ResetLink(c);
        return s_rlp_Abm;
      }
      Report(RLP_ERR_UA_PENRESETREQ);
      return nullptr;
    case RLP_SABM:
      rlp_StopTimer(c, RLP_TIMER_T1);
      Out(RLP_RESET_CNF);
      ResetLink(c);
      c.v_UaState = RLP_SEND;
      c.v_UaFBit = 1;
      return s_rlp_Abm;
    // The peer has no link to reset; accepted whatever its F bit and whether or not our SABM has
    // gone out.
    case RLP_DM:
      rlp_StopTimer(c, RLP_TIMER_T1);
      c.v_SabmState = RLP_IDLE;
      c.v_PollXchg = RLP_IDLE;
      ToError();
      return s_rlp_Error;
    default:
      return CommonFrame(f, s_rlp_PenResetReq);
  }
}

t_RtkState FrameInDisconnect(t_RtkObject* o) {
  t_Frame f;
  if (!Decode(o, f)) return nullptr;
  t_RlpContext& c = C();
  // UA and DM both mean that the peer has no link any more, so either one completes the
  // disconnection.
  if (f.v_Type == RLP_UA || f.v_Type == RLP_DM) {
    if (f.v_PF == c.v_DiscPBit && c.v_DiscState == RLP_WAIT) {
      if (c.v_DiscPBit == 1) c.v_PollXchg = RLP_IDLE;
      rlp_StopTimer(c, RLP_TIMER_T1);
      c.v_DiscState = RLP_IDLE;
      Out(RLP_DISCONNECT_CNF);
      return s_rlp_Adma;
    }
    Report(RLP_ERR_UA_DISCONNECT);
    return nullptr;
  }
  const t_RtkState next = CommonFrame(f, s_rlp_Disconnect);
  // Two DISC frames crossed: CommonFrame has queued the UA, stopped T1 and answered Adma; what
  // remains is to withdraw our own DISC and confirm the request.
  if (f.v_Type == RLP_DISC) {
    c.v_DiscState = RLP_IDLE;
    if (c.v_DiscPBit == 1) c.v_PollXchg = RLP_IDLE;
    Out(RLP_DISCONNECT_CNF);
  }
  return next;
}

// ---- Abm: numbered frames ------------------------------------------------------------------------
bool InAcked(const t_RlpContext& c, u8 v) { return rlp_Distance(c.v_VA, v) <= rlp_Distance(c.v_VA, c.v_VS); }

// Moves V(S) back to N(R) and marks every slot passed for sending: from V(S) = 2 to N(R) = 0 it
// marks 1, then 0. After a poll they are marked RLP_RESEND, so that SequenceEnd can recognise the
// repeated sequence.
void StepBack(t_RlpContext& c, u8 vp_NR) {
  while (c.v_VS != vp_NR) {
    c.v_VS = c.v_VS == 0 ? RLP_MODULO - 1 : c.v_VS - 1;
    c.a_SndFlag[c.v_VS] = c.v_PollState == RLP_WAITACKSEQ ? RLP_RESEND : RLP_SEND;
  }
}
// Frees the acknowledged slots from V(A) up to, not including, N(R). Once RLP_IDLE, they can be
// filled by l2r0_01Up again.
void Advance(t_RlpContext& c, u8 vp_NR) {
  while (c.v_VA != vp_NR) {
    c.a_SndFlag[c.v_VA] = RLP_IDLE;
    c.v_VA = rlp_Next(c.v_VA);
  }
}
// The end of the retransmitted sequence: the first slot from V(A) neither waiting nor to resend.
u8 SequenceEnd(const t_RlpContext& c) {
  // The count limits the search to one turn of the ring; if every slot is in use, the result is
  // V(A) again.
  u8 i = c.v_VA;
  for (u8 n = 0; n < RLP_MODULO; ++n, i = rlp_Next(i))
    if (c.a_SndFlag[i] != RLP_WAIT && c.a_SndFlag[i] != RLP_RESEND) break;
  return i;
}

t_RtkState SPart(t_RlpContext& c, const t_Frame& f) {
  const u8 s = static_cast<u8>((f.v_Type - RLP_RR) >> 1);
  const bool iframe = (f.v_Type & 1) != 0;
  // A polled command must be answered with F = 1. A reject in progress is given up, even one
  // Receive has just queued for this frame, and the next frame out of sequence may start a new
  // one.
  if (f.v_CR == 1 && f.v_PF == 1) {
    c.v_AcknFBit = 1;
    c.v_AcknState = 1;
    c.v_RejState = RLP_IDLE;
    rlp_StopTimer(c, RLP_TIMER_TRCVR);
  }
  bool answered = false;
  if (c.v_PollState == RLP_SEND || c.v_PollState == RLP_WAIT) {
    // While our poll is open only a frame with the P/F bit set can settle it; others are ignored,
    // as are REJ and SREJ without information.
    if (f.v_PF == 0 || (!iframe && (s == RLP_S_REJ || s == RLP_S_SREJ))) return nullptr;
    // The peer lacks frames. With V(S) = 10 and N(R) = 7, slots 9, 8 and 7 are marked RLP_RESEND
    // and V(S) becomes 7. The poll state has to change before StepBack, which picks the mark by
    // it.
    if (f.v_NR != c.v_VS) {
      c.v_PollState = RLP_WAITACKSEQ;
      ++c.v_SeqRetransCount;
    } else {
      c.v_PollState = RLP_IDLE;
      c.v_SeqRetransCount = 0;
    }
    c.v_PollCount = 0;
    c.v_PollXchg = RLP_IDLE;
    c.v_RRPoll = 1;
    StepBack(c, f.v_NR);
    answered = true;
  }
  switch (s) {
    case RLP_S_RR:
    case RLP_S_RNR:
      // The repeated sequence is complete when N(R) reaches its end. This must be tested before
      // Advance, since SequenceEnd counts from V(A).
      if (c.v_PollState == RLP_WAITACKSEQ && !answered && f.v_NR == SequenceEnd(c)) {
        c.v_PollState = RLP_IDLE;
        c.v_SeqRetransCount = 0;
      }
      Advance(c, f.v_NR);
      c.v_RRR = s == RLP_S_RR ? 1 : 0;
      c.v_RRPoll = 0;
      if (c.v_VS == c.v_VA) rlp_StopTimer(c, RLP_TIMER_T1);
      break;
    case RLP_S_REJ:
      v_rlp_LastHeader = 0;
      // Leaving RLP_WAITACKSEQ first makes StepBack mark the slots as ordinary sends instead of
      // part of a polled sequence.
      if (c.v_PollState == RLP_WAITACKSEQ) {
        c.v_PollState = RLP_IDLE;
        c.v_SeqRetransCount = 0;
      }
      Advance(c, f.v_NR);
      c.v_RRR = 1;
      StepBack(c, f.v_NR);
      if (c.v_VS == c.v_VA) rlp_StopTimer(c, RLP_TIMER_T1);
      break;
    default:  // SREJ: that one frame again (a slot at V(S) was never sent: nothing to repeat)
      v_rlp_LastHeader = 0;
      // V(A) does not move here: SREJ asks for one frame and is not taken as an acknowledgement of
      // those before it.
      if (f.v_NR != c.v_VS) c.a_SndFlag[f.v_NR] = c.v_PollState == RLP_WAITACKSEQ ? RLP_RESEND : RLP_SEND;
      rlp_StopTimer(c, RLP_TIMER_T1);
      break;
  }
  return nullptr;
}

// An I+S frame's information; answers whether its S part is to be processed.
bool Receive(t_RlpContext& c, const t_Frame& f) {
  // With V(R) = 60 and a window of 8, N(S) 60, 61 and 0 to 5 pass; 6 is at distance 8 and is
  // dropped together with its S part.
  if (rlp_Distance(c.v_VR, f.v_NS) >= c.v_RvdW) return false;
  if (f.v_NS == c.v_VR) {
    std::memcpy(c.a_Rvd[c.v_VR], f.p_Info, RLP_INFO_SIZE);
    c.a_RvdFlag[c.v_VR] = RLP_RCVD;
    c.v_RejState = RLP_IDLE;
    rlp_StopTimer(c, RLP_TIMER_TRCVR);
    c.v_AcknState = 1;
    // Unpacks the slot at once, frees it and moves V(R) on, so the flag and the data must be in
    // place before the call.
    l2r0_02Down(c);
    return true;
  }
  // Frames out of sequence are not stored. The first one queues a reject; later ones are dropped
  // whole until the expected frame arrives or the reject is given up.
  if (c.v_RejState != RLP_IDLE) return false;
  c.v_RejState = RLP_SEND;
  return true;
}

t_RtkState FrameInAbm(t_RtkObject* o) {
  t_Frame f;
  if (!Decode(o, f)) return nullptr;
  t_RlpContext& c = C();
  // The peer wants a reset. No UA is sent here: ResetRsp queues it and clears the link variables
  // once the manager has agreed.
  if (f.v_Type == RLP_SABM) {
    rlp_StopTimer(c, RLP_TIMER_T1);
    rlp_StopTimer(c, RLP_TIMER_TRCVR);
    Out(RLP_RESET_IND);
    return s_rlp_PenResetInd;
  }
  if (f.v_Type >= RLP_RR) {
    // A response with F = 1 that no poll of ours asked for is discarded, its information included.
    if (f.v_CR == 0 && f.v_PF == 1 && c.v_PollXchg == RLP_IDLE) return nullptr;
    // N(R) must lie from V(A) to V(S). With V(A) = 60 and V(S) = 2, an N(R) of 0 passes (distance
    // 2 of 4) and 5 does not (distance 7). This also lets the loops of Advance and StepBack end at
    // N(R).
    if (!InAcked(c, f.v_NR)) {
      Report(RLP_ERR_NR_OUTSIDE);
      return nullptr;
    }
    // The information is handled first, so that an S part is skipped when its frame is out of the
    // window or follows an open reject.
    if ((f.v_Type & 1) != 0 && !Receive(c, f)) return nullptr;
    return SPart(c, f);
  }
  if (f.v_Type == RLP_UA || f.v_Type == RLP_DM || f.v_Type == RLP_NUL) return nullptr;
  return CommonFrame(f, s_rlp_Abm);
}

// ---- Timers --------------------------------------------------------------------------------------
// An expiry whose running flag is clear was stopped meanwhile: reported and ignored.
bool Running(u8& vp_Flag) {
  if (vp_Flag == 0) {
    Report(RLP_ERR_STRAY_TIMER);
    return false;
  }
  // Cleared because the timer has run out; a second expiry without a restart then counts as stray.
  vp_Flag = 0;
  return true;
}

t_RtkState Fail() {
  ToError();
  return s_rlp_Error;
}

t_RtkState TxidExpiry(t_RtkObject*) {
  t_RlpContext& c = C();
  if (!Running(c.v_TXidFlag)) return nullptr;
  c.v_PollXchg = RLP_IDLE;
  // The count goes up with each expiry: with N2 = 6, six expiries repeat the command and the
  // seventh ends in the error state.
  if (c.v_XidCount >= c.v_N2) return Fail();
  c.v_XidCState = RLP_SEND;
  ++c.v_XidCount;
  return nullptr;
}

// Serves both connection and reset, which differ only in the frames they accept. The count is
// tested here but not raised, unlike the one for XID.
t_RtkState T1InSabm(t_RtkObject*) {
  t_RlpContext& c = C();
  if (!Running(c.v_T1Flag)) return nullptr;
  c.v_PollXchg = RLP_IDLE;
  if (c.v_SabmCount > c.v_N2) return Fail();
  c.v_SabmState = RLP_SEND;
  return nullptr;
}

t_RtkState T1InDisconnect(t_RtkObject*) {
  t_RlpContext& c = C();
  if (!Running(c.v_T1Flag)) return nullptr;
  if (c.v_DiscPBit == 1) c.v_PollXchg = RLP_IDLE;
  if (c.v_DiscCount > c.v_N2) return Fail();
  c.v_DiscState = RLP_SEND;
  return nullptr;
}

t_RtkState T1InAbm(t_RtkObject*) {
  t_RlpContext& c = C();
  if (!Running(c.v_T1Flag)) return nullptr;
  c.v_PollXchg = RLP_IDLE;
  // The first expiry does not repeat data: it starts a poll to learn the peer's N(R), and SPart
  // then steps back to what is missing.
  if (c.v_PollState == RLP_IDLE) {
    c.v_PollState = RLP_SEND;
    c.v_PollCount = 0;
  } else if (c.v_PollState == RLP_WAITACKSEQ) {
    // Limits how often a sequence is repeated. The poll count restarts with each round, while this
    // one is cleared only when the peer has caught up or sends a REJ.
    if (c.v_SeqRetransCount >= c.v_N2) return Fail();
    c.v_PollState = RLP_SEND;
    c.v_PollCount = 0;
  } else {
    if (c.v_PollCount > c.v_N2) return Fail();
    c.v_PollState = RLP_SEND;
  }
  return nullptr;
}

t_RtkState TrcvrInAbm(t_RtkObject*) {
  t_RlpContext& c = C();
  if (!Running(c.v_TRcvrFlag)) return nullptr;
  // The expected frame did not come in time; the next one out of sequence may now queue a fresh
  // reject.
  c.v_RejState = RLP_IDLE;
  return nullptr;
}

// Every handler runs with the uplink step held off; the next state is published for it.
template <t_RtkState (*F)(t_RtkObject*)>
t_RtkState Held(t_RtkObject* o) {
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  const t_RtkState next = F(o);
  // Stored before the interrupt is let in, so the uplink step cannot meet the new link variables
  // with the old state. Null leaves the state as it is.
  if (next != nullptr) v_ActiveState = next;
  mc_rtk_restore_int(w);
  FlushOut();
  return next;
}

}  // namespace

// Wraps each handler in Held; a handler entered without it would neither publish its state nor
// send its messages.
#define RLP_ROW(op, fn) RTK_ROW(op, Held<fn>, RTK_NEXT_FROM_HANDLER)

extern const t_OperationDescriptor s_rlp_Close[] = {
    RLP_ROW(RLP_OPEN_REQ, OpenReq),
    RTK_DEFAULT_ROW(nullptr, nullptr),
};
// DeactivateReq leaves the timers running, so their expiries can still arrive here and are ignored
// instead of being reported as unexpected.
extern const t_OperationDescriptor s_rlp_Admi[] = {
    RLP_ROW(RLP_ACTIVATE_REQ, ActivateReq), RLP_ROW(RLP_DEACTIVATE_REQ, DeactivateReq),
    RLP_ROW(RLP_FRAME_IND, FrameInAdmi),    RLP_ROW(RLP_CLOSE_REQ, CloseReq),
    RLP_ROW(RLP_TXID_TIMER, Ignored),       RLP_ROW(RLP_T1_TIMER, Ignored),
    RLP_ROW(RLP_TRCVR_TIMER, Ignored),      RTK_DEFAULT_ROW(Held<UnexpectedInAdmi>, nullptr),
};
extern const t_OperationDescriptor s_rlp_Adma[] = {
    RLP_ROW(RLP_CONNECT_REQ, ConnectReq),
    RLP_ROW(RLP_FRAME_IND, FrameInAdma),
    RTK_CONTINUE_ROW(s_rlp_Common),
};
extern const t_OperationDescriptor s_rlp_PenConReq[] = {
    RLP_ROW(RLP_FRAME_IND, FrameInPenConReq),
    RLP_ROW(RLP_T1_TIMER, T1InSabm),
    RLP_ROW(RLP_DISCONNECT_REQ, DisconnectReq),
    RTK_CONTINUE_ROW(s_rlp_Common),
};
extern const t_OperationDescriptor s_rlp_PenConInd[] = {
    RLP_ROW(RLP_FRAME_IND, FrameWhileIndicated),
    RLP_ROW(RLP_CONNECT_RSP, ConnectRsp),
    RLP_ROW(RLP_DISCONNECT_REQ, DisconnectReq),
    RTK_CONTINUE_ROW(s_rlp_Common),
};
extern const t_OperationDescriptor s_rlp_Abm[] = {
    RLP_ROW(RLP_FRAME_IND, FrameInAbm),         RLP_ROW(RLP_T1_TIMER, T1InAbm),
    RLP_ROW(RLP_TRCVR_TIMER, TrcvrInAbm),       RLP_ROW(RLP_RESET_REQ, ResetReq),
    RLP_ROW(RLP_DISCONNECT_REQ, DisconnectReq), RTK_CONTINUE_ROW(s_rlp_Common),
};
extern const t_OperationDescriptor s_rlp_Disconnect[] = {
    RLP_ROW(RLP_FRAME_IND, FrameInDisconnect),
    RLP_ROW(RLP_T1_TIMER, T1InDisconnect),
    RLP_ROW(RLP_DISCONNECT_REQ, DisconnectReq),
    RTK_CONTINUE_ROW(s_rlp_Common),
};
extern const t_OperationDescriptor s_rlp_PenResetReq[] = {
    RLP_ROW(RLP_FRAME_IND, FrameInPenResetReq),
    RLP_ROW(RLP_T1_TIMER, T1InSabm),
    RLP_ROW(RLP_DISCONNECT_REQ, DisconnectReq),
    RTK_CONTINUE_ROW(s_rlp_Common),
};
extern const t_OperationDescriptor s_rlp_PenResetInd[] = {
    RLP_ROW(RLP_FRAME_IND, FrameWhileIndicated),
    RLP_ROW(RLP_RESET_RSP, ResetRsp),
    RLP_ROW(RLP_DISCONNECT_REQ, DisconnectReq),
    RTK_CONTINUE_ROW(s_rlp_Common),
};
// Rows shared by the states from Adma to PenResetInd. What they do not list either, such as T1 in
// Adma, is dropped.
extern const t_OperationDescriptor s_rlp_Common[] = {
    RLP_ROW(RLP_DEACTIVATE_REQ, DeactivateReq), RLP_ROW(RLP_CLOSE_REQ, CloseReq),  RLP_ROW(RLP_XID_REQ, XidReq),
    RLP_ROW(RLP_TXID_TIMER, TxidExpiry),        RTK_DEFAULT_ROW(nullptr, nullptr),
};
// Frames and timers have no row here, so only the manager's deactivate, reset, disconnect or close
// request leads out.
extern const t_OperationDescriptor s_rlp_Error[] = {
    RLP_ROW(RLP_DEACTIVATE_REQ, DeactivateReq), RLP_ROW(RLP_RESET_REQ, ResetReq),
    RLP_ROW(RLP_DISCONNECT_REQ, DisconnectReq), RLP_ROW(RLP_CLOSE_REQ, CloseReq),
    RTK_DEFAULT_ROW(nullptr, nullptr),
};

namespace {
// What the data service manager calls of the protocol and its relay.
constexpr t_dsm_RlpEntries k_rlp_DsmEntries = {rlp13_18XidParameters, rlp11_01ReadyInd, rlp13_20DownlinkData, l2r0_01Up,
                                               rlp13_21PauseReq,      rlp13_22ResumeReq};
}  // namespace

// The manager can call the entries before the process has opened; the pause, resume and parameter
// calls and l2r0_01Up do nothing while there is no context.
void rlp0_01Init() {
  dsm7_01RegisterRlp(&k_rlp_DsmEntries);
  v_ActiveState = s_rlp_Close;
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_RLP, &id);
}

void rlp13_18XidParameters(const t_dsm_XidParameters* pp_Xid) {
  t_RlpContext* c = vp_RlpVar;
  if (c == nullptr || pp_Xid == nullptr) return;
  // Called outside the process, without Held, so it holds the interrupt off itself to change the
  // values as one set.
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  c->v_Version = pp_Xid->v_Version;
  c->v_RvdW = Window(pp_Xid->v_IWFToMS);
  c->v_SndW = Window(pp_Xid->v_MSToIWF);
  c->v_N2 = pp_Xid->v_N2;
  c->v_T2 = pp_Xid->v_T2;
  c->v_TimerDuration = static_cast<u16>(pp_Xid->v_T1 * 10);
  mc_rtk_restore_int(w);
}

// Stops l2r0_01Up from filling further slots; those already filled stay queued. The pause outlasts
// a link reset, since ResetLink does not touch it, but not a new open.
void rlp13_21PauseReq() {
  if (vp_RlpVar != nullptr) vp_RlpVar->v_L2rPause = 1;
}
void rlp13_22ResumeReq() {
  if (vp_RlpVar != nullptr) vp_RlpVar->v_L2rPause = 0;
}
