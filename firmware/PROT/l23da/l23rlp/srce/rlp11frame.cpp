// The frame steps, called by the data service manager's hooks in the DSP result interrupt once
// per 20 ms block: the uplink step writes exactly one frame into the DSP transmit area, the
// downlink step passes a received frame on to the process (once: a repeated header is dropped).
// They copy at most one frame, search at most the 62 slots and take no memory but the one
// message of the downlink step.
#include <cstring>

#include "rlppriv.h"
#include "rtkconf.h"

namespace {

// Builds and accepts the 27-octet frames of the link on behalf of the RLP process.
// rlp11_01ReadyInd picks a frame from the process's current state and the RLP_SEND marks in the
// shared context; sending turns a mark into RLP_IDLE or RLP_WAIT, so a request goes out once until
// it is marked again. v_PollXchg admits one outstanding P-bit exchange at a time across XID, SABM,
// DISC and supervisory polls. rlp13_20DownlinkData turns a received frame into an RLP_FRAME_IND
// message. The timer helpers keep a running flag beside each kernel timer.
constexpr u16 k_TimerOp[3] = {RLP_TXID_TIMER, RLP_T1_TIMER, RLP_TRCVR_TIMER};

u8& Flag(t_RlpContext& c, u8 vp_Timer) {
  return vp_Timer == RLP_TIMER_TXID ? c.v_TXidFlag : (vp_Timer == RLP_TIMER_T1 ? c.v_T1Flag : c.v_TRcvrFlag);
}
t_TimerID Id(u8 vp_Timer) { return Rtk_TimerId(Rtk_Identity(0, PROCESS_RLP), k_TimerOp[vp_Timer]); }

void Header(u8* f, u16 h) {
  f[0] = static_cast<u8>(h & 0xFF);
  f[1] = static_cast<u8>(h >> 8);
}
// N(S) = 63 marks the frame as unnumbered. A SABM command with the P bit gives 1 + 504 + 512 +
// 7168 = 0x1FF9, which Header stores as 0xF9, then 0x1F.
void UFrame(u8* f, u8 vp_Code, u8 vp_CR, u8 vp_PF) {
  Header(f, static_cast<u16>(vp_CR | (RLP_NS_U_FRAME << 3) | (vp_PF << 9) | (vp_Code << 10)));
}
void SFrame(u8* f, const t_RlpContext& c, u8 vp_S, u8 vp_CR, u8 vp_PF) {
  Header(f, static_cast<u16>(vp_CR | (vp_S << 1) | (RLP_NS_S_FRAME << 3) | (vp_PF << 9) | (c.v_VR << 10)));
}

// Unnumbered extras: a TEST response, an XID response, an XID command.
bool Extras(t_RlpContext& c, u8* f) {
  if (c.v_TestRState == RLP_SEND) {
    UFrame(f, RLP_U_TEST, 0, c.v_TestRFBit);
    std::memcpy(f + 2, c.a_TestRData, RLP_INFO_SIZE);
    c.v_TestRState = RLP_IDLE;
    return true;
  }
  if (c.v_XidRState == RLP_SEND) {
    UFrame(f, RLP_U_XID, 0, 1);
    std::memcpy(f + 2, c.a_XidCData, RLP_INFO_SIZE);
    c.v_XidRState = RLP_IDLE;
    return true;
  }
  // A command with the P bit must wait until no other poll exchange is open; the two responses
  // above need no such wait.
  if (c.v_XidCState == RLP_SEND && c.v_PollXchg == RLP_IDLE) {
    UFrame(f, RLP_U_XID, 1, 1);
    std::memcpy(f + 2, c.a_XidCData, RLP_INFO_SIZE);
    c.v_XidCState = RLP_WAIT;
    c.v_PollXchg = RLP_WAIT;
    rlp_StartTimer(c, RLP_TIMER_TXID);
    return true;
  }
  return false;
}

// While the poll state is RLP_WAITACKSEQ, new slots are held back but slots marked for resending
// still go.
bool Sendable(const t_RlpContext& c, u8 vp_Flag) {
  return vp_Flag == RLP_RESEND || (vp_Flag == RLP_SEND && c.v_PollState != RLP_WAITACKSEQ);
}

// The frame to send: the first slot from V(A) to V(S) marked send or resend, inside the window.
bool FindFrame(const t_RlpContext& c, u8* pp_NS) {
  if (!c.v_RRR) return false;
  u8 i = c.v_VA;
  // With V(A) = 60, V(S) = 1 and a window of 8, the slots tried are 60, 61, 0 and 1. V(S) itself
  // is tried before the loop stops, because the next new frame sits there.
  for (u8 n = 0; n < c.v_SndW; ++n, i = rlp_Next(i)) {
    if (Sendable(c, c.a_SndFlag[i])) {
      *pp_NS = i;
      return true;
    }
    if (i == c.v_VS) break;
  }
  return false;
}

void IFrame(t_RlpContext& c, u8* f, u8 vp_S, u8 vp_NS) {
  Header(f, static_cast<u16>(1 | (vp_S << 1) | (vp_NS << 3) | (c.v_VR << 10)));
  std::memcpy(f + 2, c.a_Snd[vp_NS], RLP_INFO_SIZE);
  c.a_SndFlag[vp_NS] = RLP_WAIT;
  // Only a first transmission moves V(S); a resent slot lies behind it and leaves it alone.
  if (vp_NS == c.v_VS) c.v_VS = rlp_Next(c.v_VS);
  rlp_StartTimer(c, RLP_TIMER_T1);
}

bool PollNow(const t_RlpContext& c) { return c.v_PollState == RLP_SEND && c.v_PollXchg == RLP_IDLE; }
void Poll(t_RlpContext& c) {
  c.v_PollState = RLP_WAIT;
  ++c.v_PollCount;
  c.v_PollXchg = RLP_WAIT;
  rlp_StartTimer(c, RLP_TIMER_T1);
}

// One frame per block forces a priority: UA, then the answer to a received poll, then a due REJ,
// then our own poll, then data, and a plain RR when nothing else is due.
void AbmChoice(t_RlpContext& c, u8* f) {
  if (c.v_UaState == RLP_SEND) {
    UFrame(f, RLP_U_UA, 0, c.v_UaFBit);
    c.v_UaState = RLP_IDLE;
    return;
  }
  if (c.v_AcknFBit) {
    SFrame(f, c, RLP_S_RR, 0, 1);
    c.v_AcknFBit = 0;
    c.v_AcknState = 0;
    return;
  }
  u8 ns = 0;
  if (c.v_RejState == RLP_SEND) {
    // A due poll goes as a pure supervisory frame. The data slot keeps its mark and is found again
    // in a later block.
    if (PollNow(c)) {
      SFrame(f, c, RLP_S_REJ, 1, 1);
      Poll(c);
      rlp_StartTimer(c, RLP_TIMER_TRCVR);
    } else if (FindFrame(c, &ns)) {
      IFrame(c, f, RLP_S_REJ, ns);
      rlp_StartTimer(c, RLP_TIMER_TRCVR);
    } else {
      SFrame(f, c, RLP_S_REJ, 1, 0);
      rlp_StartTimer(c, RLP_TIMER_TRCVR);
    }
    c.v_RejState = RLP_WAIT;
  } else if (PollNow(c)) {
    SFrame(f, c, RLP_S_RR, 1, 1);
    Poll(c);
  } else if (FindFrame(c, &ns)) {
    IFrame(c, f, RLP_S_RR, ns);
  } else {
    SFrame(f, c, RLP_S_RR, 1, 0);
  }
  c.v_AcknState = 0;
}

}  // namespace

void rlp_StartTimer(t_RlpContext& c, u8 vp_Timer) {
  // A duration of 520 gives 520000 / 4615 = 112, halved to 56, plus 1 = 57 ticks. The added 1
  // keeps the count above zero for very short durations.
  const u32 ticks = (static_cast<u32>(c.v_TimerDuration) * 1000 / 4615) / 2 + 1;
  Flag(c, vp_Timer) = 1;
  RtkStopTimer(Id(vp_Timer));  // a restart also drops an expiry not yet taken
  RtkStartTimer(Id(vp_Timer), RLP_TASK, ticks, RTK_TIMER_ONE_SHOT, 0);
}

void rlp_StopTimer(t_RlpContext& c, u8 vp_Timer) {
  u8& flag = Flag(c, vp_Timer);
  if (flag == 0) return;
  flag = 0;
  RtkStopTimer(Id(vp_Timer));
}

void rlp11_01ReadyInd() {
  t_RlpContext* pc = vp_RlpVar;
  // The state is volatile and owned by the process, so it is read once and every comparison below
  // sees the same value.
  const t_RtkState st = v_ActiveState;
  if (pc == nullptr || st == s_rlp_Close) return;
  t_RlpContext& c = *pc;
  u8* tx = dsm4_TxArea();
  tx[0] = RLP_FRAME_SIZE + 1;
  tx[1] = 1;
  u8* f = tx + 2;
  std::memset(f, 0, RLP_FRAME_SIZE);
  if (st == s_rlp_Admi) {
    if (c.v_DmState == RLP_SEND) {
      UFrame(f, RLP_U_DM, 0, c.v_DmFBit);
      c.v_DmState = RLP_IDLE;
      return;
    }
  } else if (st == s_rlp_Adma) {
    if (Extras(c, f)) return;
    if (c.v_UaState == RLP_SEND) {
      UFrame(f, RLP_U_UA, 0, c.v_UaFBit);
      c.v_UaState = RLP_IDLE;
      return;
    }
    if (c.v_DmState == RLP_SEND) {
      UFrame(f, RLP_U_DM, 0, c.v_DmFBit);
      c.v_DmState = RLP_IDLE;
      return;
    }
  } else if (st == s_rlp_PenConReq || st == s_rlp_PenResetReq) {
    if (Extras(c, f)) return;
    if (c.v_SabmState == RLP_SEND && c.v_PollXchg == RLP_IDLE) {
      UFrame(f, RLP_U_SABM, 1, 1);
      c.v_SabmState = RLP_WAIT;
      ++c.v_SabmCount;
      c.v_PollXchg = RLP_WAIT;
      rlp_StartTimer(c, RLP_TIMER_T1);
      return;
    }
  } else if (st == s_rlp_PenConInd || st == s_rlp_PenResetInd) {
    if (Extras(c, f)) return;
  } else if (st == s_rlp_Abm) {
    if (!Extras(c, f)) AbmChoice(c, f);
    return;
  } else if (st == s_rlp_Disconnect) {
    if (Extras(c, f)) return;
    // A DISC without the P bit opens no poll exchange and need not wait for one to end.
    if (c.v_DiscState == RLP_SEND && !(c.v_DiscPBit == 1 && c.v_PollXchg != RLP_IDLE)) {
      UFrame(f, RLP_U_DISC, 1, c.v_DiscPBit);
      if (c.v_DiscPBit == 1) c.v_PollXchg = RLP_WAIT;
      c.v_DiscState = RLP_WAIT;
      ++c.v_DiscCount;
      rlp_StartTimer(c, RLP_TIMER_T1);
      return;
    }
  }
  // Reached when the state has nothing due, so the block still carries a valid frame.
  UFrame(f, RLP_U_NULL, 0, 0);
}

void rlp13_20DownlinkData() {
  if (vp_RlpVar == nullptr || v_ActiveState == s_rlp_Close) return;
  const u8* rx = dsm4_RxArea();
  if ((rx[1] & 1) == 0) return;
  const u16 header = static_cast<u16>(rx[2] * 256 + rx[3]);
  if (header == v_rlp_LastHeader) return;
  auto* m = static_cast<t_MsgHeader*>(RtkGetFittingMemoryNoTrap(sizeof(t_MsgHeader) + RLP_FRAME_SIZE));
  if (m == nullptr) return;
  m->v_Length = sizeof(t_MsgHeader) + RLP_FRAME_SIZE;
  std::memcpy(m + 1, rx + 2, RLP_FRAME_SIZE);
  // Stored only once memory was obtained: after a failed allocation the same header still counts
  // as new on the next call.
  v_rlp_LastHeader = header;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_RLP), Rtk_Identity(0, PROCESS_RLP), RLP_FRAME_IND, m);
}
