// PPP server (process 65): the process, its state tables, the PDP context activation through
// the data call manager and the data paths between the serial link (MIS) and SNDCP.
//
// Authentication: every PAP or CHAP login is acknowledged here; the PC's credentials travel
// in the activation's protocol configuration options and the network decides. Traces never
// carry them.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "din3def.h"
#include "dmm.h"
#include "ppp_priv.h"
#include "rtkconf.h"

t_ppp_STACK v_Gppp;
u8 v_ppp_OutPacketBuf[PPP_OUT_MAX];
u32 v_ppp_MinLengthPacket;
u8 v_ppp_XoffSent;
u32 v_ppp_UplinkDropped;
u32 v_Seed;
const char k_ppp_DefaultLocalAddress[] = "10.0.0.1";

namespace {

u8 v_ppp_TimerStart;
u32 v_ppp_StartCounterInd;
// The flow-control function is registered once per start of the handset from each place.
bool v_ppp_RegisteredFta = false, v_ppp_RegisteredIpcp = false;
constexpr u8 k_PppsId = PROCESS_PPPS;  // the application identity of the server's transactions

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }
u8 SenderInstance(const t_RtkObject* o) { return Rtk_IdentityInstance(Msg(o)->s_Transmitter); }

// A received message read as record T: what it holds, the rest zeros.
template <typename T>
T Read(const t_RtkObject* o) {
  T r{};
  const t_MsgHeader* m = Msg(o);
  std::memcpy(&r, m, m->v_Length < sizeof r ? m->v_Length : sizeof r);
  return r;
}

template <typename T>
T* NewMsg() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  if (m == nullptr) return nullptr;
  std::memset(m, 0, sizeof(T));
  reinterpret_cast<t_MsgHeader*>(m)->v_Length = sizeof(T);
  return m;
}
void Send(t_MsgHeader* m, u8 vp_Process, u8 vp_Instance, t_OperationType vp_Op) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_PPPS), Rtk_Identity(vp_Instance, vp_Process), vp_Op, m);
}

void ToAt(t_OperationType vp_Op) {
  auto* m = NewMsg<t_ppp_OpenCnf>();
  if (m == nullptr) return;
  m->v_Cid = v_Gppp.v_Cid;
  Send(&m->s_Header, PROCESS_ATPCTM, 0, vp_Op);
}

void ToDcm(t_OperationType vp_Op, u8 vp_Instance) {
  auto* m = NewMsg<t_dcm_MapiTransactionInfo>();
  if (m == nullptr) return;
  m->v_ApplicationId = k_PppsId;
  Send(&m->s_Header, PROCESS_DCM, vp_Instance, vp_Op);
}
void StopTransaction() { ToDcm(MAPI_DCM_STOP_TRANSACTION_REQ, v_Gppp.v_PortComOpen ? v_Gppp.v_DcmInstance : 0); }

void StartTransaction() {
  auto* m = NewMsg<t_dcm_MapiStartTransactionReq>();
  if (m == nullptr) return;
  m->v_ApplicationId = k_PppsId;
  m->v_TransactionProfileNb = 1;
  m->a_ProfileList[0] = v_Gppp.s_DcmProfile;
  Send(&m->s_Header, PROCESS_DCM, v_Gppp.v_DcmInstance, MAPI_DCM_START_TRANSACTION_REQ);
}

// N seconds as kernel ticks (one tick is two TDMA frames of 4.615 ms).
u32 Ticks(u32 vp_Seconds) { return vp_Seconds * 1000000u / 4615u / 2u + 1u; }
t_TimerID TimerOf(t_OperationType vp_Op) { return Rtk_TimerId(Rtk_Identity(0, PROCESS_PPPS), vp_Op); }
void StartTimer(t_OperationType vp_Op, u32 vp_Ticks) {
  const t_TimerID t = TimerOf(vp_Op);
  RtkStopTimer(t);
  RtkStartTimer(t, Rtk06_3DetermineTaskNumber(PROCESS_PPPS), vp_Ticks, RTK_TIMER_ONE_SHOT, 1);
}
void StopOpenTimer() {
  if (v_ppp_TimerStart) RtkStopTimer(TimerOf(PPP_TIMER_OPEN));
  v_ppp_TimerStart = 0;
}

// ---- Downlink frames ------------------------------------------------------------------------------
void ReleaseFrame(t_ppp_PPPDownLinkBuffer* d) {
  if (d == nullptr) return;
  dmm0_5ReleaseMemory(d->p_Data - d->v_NpduOffset);
  RtkReleaseMemory(d);
}
void ReleaseCurrent() {
  ReleaseFrame(v_Gppp.p_DownLinkBuffer);
  v_Gppp.p_DownLinkBuffer = nullptr;
  v_Gppp.v_FrameSent = true;
}
t_ppp_PPPDownLinkBuffer* TakeOldest() {
  t_ppp_PPPDownLinkBuffersList& q = v_Gppp.s_DownLinkQueue;
  t_ppp_PPPDownLinkBuffer* d = q.p_Tail;
  if (d == nullptr) return nullptr;
  q.p_Tail = d->itsPrev;
  if (q.p_Tail != nullptr) {
    q.p_Tail->itsNext = nullptr;
  } else {
    q.p_Head = nullptr;
  }
  d->itsPrev = d->itsNext = nullptr;
  return d;
}
void ReleaseQueue() {
  while (t_ppp_PPPDownLinkBuffer* d = TakeOldest()) ReleaseFrame(d);
}
void ReleaseAll() {
  ReleaseCurrent();
  ReleaseQueue();
}
void Enqueue(u8* pp_Block, u16 vp_Offset, u16 vp_FrameOffset, u16 vp_FrameLen) {
  auto* d = static_cast<t_ppp_PPPDownLinkBuffer*>(RtkGetMemory(sizeof(t_ppp_PPPDownLinkBuffer)));
  if (d == nullptr) {
    dmm0_5ReleaseMemory(pp_Block);
    return;
  }
  std::memset(d, 0, sizeof *d);
  d->v_NpduOffset = vp_FrameOffset;
  d->p_Data = pp_Block + vp_FrameOffset;
  d->v_DataLen = vp_FrameLen;
  (void)vp_Offset;
  t_ppp_PPPDownLinkBuffersList& q = v_Gppp.s_DownLinkQueue;
  d->itsNext = q.p_Head;
  if (q.p_Head != nullptr) q.p_Head->itsPrev = d;
  q.p_Head = d;
  if (q.p_Tail == nullptr) q.p_Tail = d;
}
bool InTransit() { return !(v_Gppp.v_FrameSent && v_Gppp.v_CnfMis); }

u8 ControlByte() { return v_ppp_XoffSent ? PPP_CTRL_XOFF : PPP_CTRL_XON; }

u16 ppp14_03DownlinkReadBuffer(u16 vp_Max, u8* pp_Ctrl, u8* pp_Dst) {
  t_ppp_STACK& g = v_Gppp;
  u16 n = static_cast<u16>(g.v_IpTranscodedPacketLen - g.v_IpTranscodedPacketOffset);
  if (n > vp_Max) n = vp_Max;
  std::memcpy(pp_Dst, v_ppp_OutPacketBuf + g.v_IpTranscodedPacketOffset, n);
  g.v_IpTranscodedPacketOffset = static_cast<u16>(g.v_IpTranscodedPacketOffset + n);
  *pp_Ctrl = ControlByte();
  return n;
}
// FTA and PPP modes: the piece is read straight from the frame.
u16 ReadFramePiece(u16 vp_Max, u8* pp_Ctrl, u8* pp_Dst, u16& r_Len, u16& r_Offset) {
  const t_ppp_PPPDownLinkBuffer* d = v_Gppp.p_DownLinkBuffer;
  u16 n = static_cast<u16>(r_Len - r_Offset);
  if (n > vp_Max) n = vp_Max;
  if (d == nullptr) n = 0;
  if (n > 0) std::memcpy(pp_Dst, d->p_Data + d->v_Offset + r_Offset, n);
  r_Offset = static_cast<u16>(r_Offset + n);
  *pp_Ctrl = ControlByte();
  return n;
}
u16 ppp4_14FTATransfertToMis(u16 vp_Max, u8* pp_Ctrl, u8* pp_Dst) {
  return ReadFramePiece(vp_Max, pp_Ctrl, pp_Dst, v_Gppp.v_FtaLen, v_Gppp.v_FtaOffset);
}
u16 ppp4_21PppTransfertToMis(u16 vp_Max, u8* pp_Ctrl, u8* pp_Dst) {
  return ReadFramePiece(vp_Max, pp_Ctrl, pp_Dst, v_Gppp.v_PppLen, v_Gppp.v_PppOffset);
}

void Announce(u16 vp_Len, t_mis_CallBack pp_Read) {
  auto* m = NewMsg<t_mis_DataToSendReq>();
  if (m == nullptr) return;
  m->v_Port = v_Gppp.v_ManTransactionId;
  m->v_Length = vp_Len;
  m->p_ReadFunctionToCall = pp_Read;
  v_Gppp.v_CnfMis = false;
  Send(&m->s_Header, PROCESS_MIS, 0, MOBI_MIS_DATA_TO_SEND_REQ);
}

// IP mode: the next piece of the current frame escaped into the out buffer and announced.
void ppp14_02TranscodeAndSendIpFrame() {
  t_ppp_STACK& g = v_Gppp;
  t_ppp_PPPDownLinkBuffer* d = g.p_DownLinkBuffer;
  if (d == nullptr) return;
  g.v_FrameSent = false;
  u16 n = 0;
  while (d->v_Offset < d->v_DataLen && n < PPP_OUT_MAX) {
    const u8 c = d->p_Data[d->v_Offset];
    const bool edge = d->v_Offset == 0 || d->v_Offset + 1 == d->v_DataLen;
    const bool esc = !edge && (c == PPP_FLAG || c == PPP_ESCAPE || (c < 0x20 && (g.v_Saccm >> c & 1u)));
    if (esc) {
      if (n + 2 > PPP_OUT_MAX) break;  // an escape pair never splits across pieces
      v_ppp_OutPacketBuf[n++] = PPP_ESCAPE;
      v_ppp_OutPacketBuf[n++] = static_cast<u8>(c ^ 0x20);
    } else {
      v_ppp_OutPacketBuf[n++] = c;
    }
    ++d->v_Offset;
  }
  if (d->v_Offset >= d->v_DataLen) {
    g.v_FrameSent = true;
    d->v_Offset = 0;
  }
  g.v_IpTranscodedPacketLen = n;
  g.v_IpTranscodedPacketOffset = 0;
  Announce(n, ppp14_03DownlinkReadBuffer);
}

// FTA and PPP modes: the next unescaped piece of at most 512 octets.
void SendRawPiece(bool vp_Fta) {
  t_ppp_STACK& g = v_Gppp;
  t_ppp_PPPDownLinkBuffer* d = g.p_DownLinkBuffer;
  if (d == nullptr) return;
  u16 n = static_cast<u16>(d->v_DataLen - d->v_Offset);
  if (n > PPP_OUT_MAX) n = PPP_OUT_MAX;
  g.v_FrameSent = d->v_Offset + n >= d->v_DataLen;
  (vp_Fta ? g.v_FtaLen : g.v_PppLen) = n;
  (vp_Fta ? g.v_FtaOffset : g.v_PppOffset) = 0;
  Announce(n, vp_Fta ? ppp4_14FTATransfertToMis : ppp4_21PppTransfertToMis);
}

void NextFrame(t_ppp_type vp_Mode) {
  if (v_Gppp.p_DownLinkBuffer != nullptr) return;
  v_Gppp.p_DownLinkBuffer = TakeOldest();
  if (v_Gppp.p_DownLinkBuffer == nullptr) return;
  if (vp_Mode == TYPE_IP) {
    ppp14_02TranscodeAndSendIpFrame();
  } else {
    SendRawPiece(vp_Mode == TYPE_FTA);
  }
}

// A piece confirmed by MIS: the next piece, or the next frame.
void PieceConfirmed(t_ppp_type vp_Mode) {
  t_ppp_STACK& g = v_Gppp;
  g.v_IpTranscodedPacketLen = g.v_IpTranscodedPacketOffset = 0;
  g.v_CnfMis = true;
  t_ppp_PPPDownLinkBuffer* d = g.p_DownLinkBuffer;
  if (d == nullptr) return;
  if (vp_Mode != TYPE_IP) d->v_Offset = static_cast<u16>(d->v_Offset + (vp_Mode == TYPE_FTA ? g.v_FtaLen : g.v_PppLen));
  if (g.v_FrameSent) {
    ReleaseCurrent();
    ppp_AnswerHeldLcp();
    if (g.v_FlushQueue) {
      ReleaseQueue();
      return;
    }
    NextFrame(vp_Mode);
  } else if (vp_Mode == TYPE_IP) {
    ppp14_02TranscodeAndSendIpFrame();
  } else {
    SendRawPiece(vp_Mode == TYPE_FTA);
  }
}

// An N-PDU of SNDCP framed for the PC and queued. IP mode adds flag, address, control,
// protocol and FCS around it in place (5 octets before, 3 after); FTA mode a flag each side;
// PPP mode sends it as it is.
void Downlink(const t_RtkObject* o, t_ppp_type vp_Mode) {
  const auto r = Read<t_sn_NpduInd>(o);
  u8* block = r.p_NpduPtr;
  if (block == nullptr) return;
  u16 off = r.v_NpduOffset;
  const u16 len = r.v_NpduLength;
  const u16 before = vp_Mode == TYPE_IP ? 5 : (vp_Mode == TYPE_FTA ? 1 : 0);
  const u16 after = vp_Mode == TYPE_IP ? 3 : (vp_Mode == TYPE_FTA ? 1 : 0);
  if (vp_Mode == TYPE_IP && v_Gppp.v_FlushQueue) {
    dmm0_5ReleaseMemory(block);
    return;
  }
  if (len == 0 || len > PPP_MRU + 8) {
    dmm0_5ReleaseMemory(block);
    return;
  }
  if (off < before) {
    // Too little room in front: the N-PDU moves into a block of its own.
    auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(PPP_POOL, v_Gppp.v_Nsapi, before + len + after));
    if (b != nullptr) std::memcpy(b + before, block + off, len);
    dmm0_5ReleaseMemory(block);
    if (b == nullptr) return;
    block = b;
    off = before;
  }
  u8* f = block + off - before;
  u16 flen = len;
  if (vp_Mode == TYPE_IP) {
    ppp4_3BuildPPPFrameHeader(f, PPP_IP);
    const u16 fcs = static_cast<u16>(~ppp14_04MacroComputeFCS16(PPP_INIT_FCS, f + 1, len + 4u));
    f[5 + len] = static_cast<u8>(fcs);
    f[6 + len] = static_cast<u8>(fcs >> 8);
    f[7 + len] = PPP_FLAG;
    flen = static_cast<u16>(len + 8);
  } else if (vp_Mode == TYPE_FTA) {
    f[0] = PPP_FLAG;
    f[1 + len] = PPP_FLAG;
    flen = static_cast<u16>(len + 2);
  }
  Enqueue(block, off, static_cast<u16>(off - before), flen);
  if (!InTransit()) NextFrame(vp_Mode);
}

// ---- Uplink -----------------------------------------------------------------------------------------
// A datagram or frame of the PC to SNDCP, copied once into a data-pool block.
void ToSndcp(const u8* pp_Data, u16 vp_Len) {
  if (vp_Len == 0) return;
  const u32 size = vp_Len > v_ppp_MinLengthPacket ? vp_Len : v_ppp_MinLengthPacket;
  auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(PPP_POOL, v_Gppp.v_Nsapi, size));
  if (b == nullptr) {
    // The pool's bound reached (the PC's flow control came too late, or the PC ignores it):
    // this datagram is dropped, as a router drops at a full queue; the ones behind it go on.
    ++v_ppp_UplinkDropped;
    ppp_Report(0xDC0407CC);
    return;
  }
  std::memcpy(b, pp_Data, vp_Len);
  auto* m = NewMsg<t_sn_NpduReq>();
  if (m == nullptr) {
    dmm0_5ReleaseMemory(b);
    return;
  }
  m->p_NpduPtr = b;
  m->v_NpduLength = vp_Len;
  m->v_NpduOffset = 0;
  m->v_Nsapi = v_Gppp.v_Nsapi;
  m->v_HeaderCompType = 0;  // no compression
  m->v_DataCompType = 0;
  Send(&m->s_Header, PROCESS_SN, 0, SN_NPDU_REQ);
}

// The octets of a MOBI_MIS_DATA_IND, within the message.
bool MisData(const t_RtkObject* o, const u8** pp_Data, u16* pp_Len) {
  const t_MsgHeader* m = Msg(o);
  if (m->v_Length < MIS_DATA_HEADER) return false;
  const auto* d = reinterpret_cast<const t_mis_Data*>(m);
  const u16 room = static_cast<u16>(m->v_Length - MIS_DATA_HEADER);
  *pp_Data = reinterpret_cast<const u8*>(m) + MIS_DATA_HEADER;
  *pp_Len = d->v_Length < room ? d->v_Length : room;
  return true;
}

// FTA and PPP modes: frames collected from flag to flag, not unescaped.
void CollectRaw(const t_RtkObject* o, bool vp_Fta) {
  const u8* p;
  u16 n;
  if (!MisData(o, &p, &n)) return;
  t_ppp_PPPUpLinkBuffer& b = v_Gppp.s_UpLinkBuffer;
  for (u16 i = 0; i < n; ++i) {
    const u8 c = p[i];
    if (b.v_Offset == 0) {
      if (c == PPP_FLAG) {
        b.a_Frame[b.v_Offset++] = c;
      } else if (!vp_Fta && c == PPP_ADDRESS) {
        ppp_Report(0xDC0416FF);
        b.a_Frame[0] = PPP_FLAG;
        b.a_Frame[1] = c;
        b.v_Offset = 2;
      }
      continue;
    }
    if (c == PPP_FLAG && b.v_Offset == 1) continue;  // repeated flags
    b.a_Frame[b.v_Offset++] = c;
    if (c == PPP_FLAG) {
      if (vp_Fta) {
        ToSndcp(b.a_Frame + 1, static_cast<u16>(b.v_Offset - 2));
      } else {
        ToSndcp(b.a_Frame, b.v_Offset);
      }
      b.v_Offset = 0;
    } else if (b.v_Offset >= PPP_FRAME_MAX) {
      b.v_Offset = 0;
      return;
    }
  }
}

void Frame(const t_RtkObject* o, t_ppp_phase vp_Phase) {
  const u8* p;
  u16 n;
  if (!MisData(o, &p, &n)) return;
  ppp14_01BuildPPPFrame(vp_Phase, &v_Gppp.s_UpLinkBuffer, p, n);
}

// ---- The activation ----------------------------------------------------------------------------------
// The PCO container walk of the network's answer: the IPCP packets it holds, by code.
struct NetIpcp {
  const u8* pkt[5] = {};  // by code 1..4
  int len[5] = {};
};

// Option vp_Type of an IPCP packet (its 4-octet value), or false.
bool Option(const NetIpcp& n, int vp_Code, u8 vp_Type, u32* pp_Value) {
  const u8* p = n.pkt[vp_Code];
  const int l = n.len[vp_Code];
  if (p == nullptr) return false;
  for (int at = PPP_HEADERLEN; at + 2 <= l;) {
    const u8 ol = p[at + 1];
    if (ol < 2 || at + ol > l) return false;
    if (p[at] == vp_Type && ol == 6) {
      *pp_Value = ppp_Get32(p + at + 2);
      return true;
    }
    at += ol;
  }
  return false;
}

// Primary/secondary server pair from the Nak, Reject and Ack packets in turn.
bool ServerPair(const NetIpcp& n, u8 vp_Primary, u8 vp_Secondary, u32* pp_A, u32* pp_B) {
  bool found = false;
  for (int code : {CONFNAK, CONFREJ, CONFACK}) {
    u32 a = 0, b = 0;
    if (!Option(n, code, vp_Primary, &a)) continue;
    Option(n, code, vp_Secondary, &b);
    *pp_A = a;
    *pp_B = b;
    found = true;
  }
  return found;
}

t_RtkState Terminate(const char* pp_Reason);

// Back to LinkDead: no downlink frame stays held.
t_RtkState Dead() {
  ReleaseAll();
  return s_ppp_LinkDead;
}

}  // namespace

void ppp_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

u32 ppp_DefaultLocalAddress() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (std::sscanf(k_ppp_DefaultLocalAddress, "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return 0;
  return static_cast<u32>(a << 24 | b << 16 | c << 8 | d);
}

void ppp_SaveCopy(u8** pp_Copy, u8* pp_Length, const u8* pp_Data, int vp_Len) {
  ppp_ReleaseCopy(pp_Copy, pp_Length);
  if (vp_Len <= 0) return;
  if (vp_Len > 255) vp_Len = 255;
  auto* c = static_cast<u8*>(RtkGetMemory(static_cast<u16>(vp_Len)));
  if (c == nullptr) return;
  std::memcpy(c, pp_Data, static_cast<std::size_t>(vp_Len));
  *pp_Copy = c;
  *pp_Length = static_cast<u8>(vp_Len);
}
void ppp_ReleaseCopy(u8** pp_Copy, u8* pp_Length) {
  if (*pp_Copy != nullptr) {
    std::memset(*pp_Copy, 0, *pp_Length);  // credentials do not outlive their use
    RtkReleaseMemory(*pp_Copy);
  }
  *pp_Copy = nullptr;
  *pp_Length = 0;
}

void ppp9_0MacroStartRetransmissionTimer(fsm* f, u8 vp_Seconds) {
  v_Gppp.p_FsmParameters = f;
  StartTimer(f->protocol == PPP_LCP ? PPP_TIMER_LCP : PPP_TIMER_IPCP, Ticks(vp_Seconds));
}
void ppp9_1MacroStopTimer(u16 vp_Protocol) {
  switch (vp_Protocol) {
    case PPP_LCP:
      RtkStopTimer(TimerOf(PPP_TIMER_LCP));
      break;
    case PPP_IPCP:
      RtkStopTimer(TimerOf(PPP_TIMER_IPCP));
      break;
    case PPP_PAP:
      RtkStopTimer(TimerOf(PPP_TIMER_PAP));
      break;
    case PPP_CHAP:
      RtkStopTimer(TimerOf(PPP_TIMER_CHAP));
      break;
    default:
      break;
  }
}
void ppp9_9MacroStartPAPTimer(upap_state* u) {
  v_Gppp.p_PapParameters = u;
  StartTimer(PPP_TIMER_PAP, Ticks(u->us_reqtimeout));
}
void ppp9_10MacroStartCHAPTimer(chap_state* c) {
  v_Gppp.p_ChapParameters = c;
  StartTimer(PPP_TIMER_CHAP, Ticks(c->timeouttime));
}

void ppp4_11DmmFlowControl(u8 vp_State) {
  ppp_Report(0xDC040B00u | vp_State);
  if (vp_State == 1) {
    v_ppp_XoffSent = 1;
    mis4_9MacroOverflowStart(v_Gppp.v_ManTransactionId);
  } else {
    v_ppp_XoffSent = 0;
    mis4_10MacroOverflowEnd(v_Gppp.v_ManTransactionId);
  }
}

void ppp_RegisterFlowControl(u8 vp_Which) {
  bool& done = vp_Which == 0 ? v_ppp_RegisteredFta : v_ppp_RegisteredIpcp;
  if (done) return;
  done = true;
  dmm0_3Register(PPP_POOL, ppp4_11DmmFlowControl);
}

void ppp4_7IpInput(const u8* pp_Datagram, u16 vp_Len) {
  // No context yet: SNDCP has no NSAPI for it.
  if (!v_Gppp.v_PdpContextActivated) return;
  ToSndcp(pp_Datagram, vp_Len);
}

void ppp_EndOfLink() {
  t_ppp_STACK& g = v_Gppp;
  if (g.v_PdpContextActivated) return;
  if (g.v_PortComOpen) {
    ReleaseAll();
    ToAt(PPP_CLOSE_IND);
  } else {
    ToAt(PPP_OPEN_REJ);
  }
  g.v_PortComOpen = false;
}

void ppp4_20GetPPPId(u8, u8* pp_Id) {
  if (pp_Id != nullptr) *pp_Id = k_PppsId;
}

// The PC's first IPCP Configure-Request turned into the activation request: its static
// address, the login packets and the DNS wishes go to the network in the PCO.
void ppp10_ActivationRequest(const u8* pp_Options, int vp_Len) {
  t_ppp_STACK& g = v_Gppp;
  g.v_IpcpFirstConfReq = false;
  t_dcm_GprsBearerProfile& p = g.s_DcmProfile.s_GprsBearerProfile;
  bool hasAddr = false, hasDns1 = false, hasDns2 = false;
  u32 addr = 0;
  g.v_Dns1 = g.v_Dns2 = 0;
  for (int at = 0; at + 2 <= vp_Len;) {
    const u8 ol = pp_Options[at + 1];
    if (ol < 2 || at + ol > vp_Len) break;
    if (ol == 6) {
      const u32 v = ppp_Get32(pp_Options + at + 2);
      if (pp_Options[at] == CI_ADDR) hasAddr = true, addr = v;
      if (pp_Options[at] == CI_MS_DNS1) hasDns1 = true, g.v_Dns1 = v;
      if (pp_Options[at] == CI_MS_DNS2) hasDns2 = true, g.v_Dns2 = v;
    }
    at += ol;
  }
  if (hasAddr && addr != 0) {
    p.s_PdPAddressInfo.v_Length = 4;
    ppp_Put32(p.s_PdPAddressInfo.a_AddressInfo, addr);
    ipcp_wantoptions.hisaddr = addr;
  } else {
    p.s_PdPAddressInfo.v_Length = 0;
  }
  u8* pco = p.u_IdOrPco.s_Pco.a_PcoValue;
  const int cap = SM_MAX_PCO;
  int n = 0;
  pco[n++] = 0x80;  // configuration protocol: PPP
  auto container = [&](u16 vp_Proto, const u8* pp_Data, int vp_DataLen) {
    if (vp_DataLen > 255 || n + 3 + vp_DataLen > cap) return;
    ppp_Put16(pco + n, vp_Proto);
    pco[n + 2] = static_cast<u8>(vp_DataLen);
    std::memcpy(pco + n + 3, pp_Data, static_cast<std::size_t>(vp_DataLen));
    n += 3 + vp_DataLen;
  };
  if (g.p_ChapResponse != nullptr) {
    u8 lcp[9] = {CONFREQ, 1, 0, 9, CI_AUTHTYPE, 5, 0xC2, 0x23, lcp_hisoptions.chap_mdtype};
    container(PPP_LCP, lcp, sizeof lcp);
    if (g.p_ChapChallenge != nullptr) container(PPP_CHAP, g.p_ChapChallenge, g.v_ChapChallengeLength);
    container(PPP_CHAP, g.p_ChapResponse, g.v_ChapResponseLength);
  } else if (g.p_PapAuthReq != nullptr) {
    container(PPP_PAP, g.p_PapAuthReq, g.v_PapAuthReqLength);
  }
  if (hasDns1 || hasDns2) g.v_DnsOptionInFirstConfReq = true;
  g.v_StaticDns = g.v_Dns1 != 0 || g.v_Dns2 != 0;
  if (!g.v_StaticDns) {
    u8 req[PPP_HEADERLEN + 18] = {CONFREQ, 1};
    int l = PPP_HEADERLEN;
    const bool present[3] = {hasAddr, hasDns1, hasDns2};
    const u8 types[3] = {CI_ADDR, CI_MS_DNS1, CI_MS_DNS2};
    for (int i = 0; i < 3; ++i) {
      if (!present[i]) continue;
      req[l] = types[i];
      req[l + 1] = 6;
      std::memset(req + l + 2, 0, 4);
      l += 6;
    }
    ppp_Put16(req + 2, static_cast<u16>(l));
    container(PPP_IPCP, req, l);
  }
  ppp_ReleaseCopy(&g.p_ChapResponse, &g.v_ChapResponseLength);
  ppp_ReleaseCopy(&g.p_ChapChallenge, &g.v_ChapChallengeLength);
  ppp_ReleaseCopy(&g.p_PapAuthReq, &g.v_PapAuthReqLength);
  p.u_IdOrPco.s_Pco.v_Length = static_cast<u8>(n);
  p.v_IdOrPcoType = 1;
  StartTransaction();
}

namespace {

t_RtkState Terminate(const char* pp_Reason) {
  lcp_close(pp_Reason);
  return s_ppp_Terminate;
}

void ResetRecord() {
  t_ppp_STACK& g = v_Gppp;
  ReleaseAll();
  ppp_ReleaseCopy(&g.p_PapAuthReq, &g.v_PapAuthReqLength);
  ppp_ReleaseCopy(&g.p_ChapChallenge, &g.v_ChapChallengeLength);
  ppp_ReleaseCopy(&g.p_ChapResponse, &g.v_ChapResponseLength);
  std::memset(&g, 0, sizeof g);
  g.v_Saccm = 0xFFFFFFFF;
  g.v_Raccm = 0x000A0000;
  g.v_FrameSent = true;
  g.v_CnfMis = true;
  g.v_IpcpFirstConfReq = true;
  g.v_PeerMru = PPP_MRU;
  g.s_UpLinkBuffer.p_Data = g.s_UpLinkBuffer.a_Frame;
  v_Seed = Rtk80_14GetTickCounterValue();
  v_ppp_StartCounterInd = 0;
}

void ForwardCounter(const t_RtkObject* o) {
  const t_MsgHeader* in = Msg(o);
  if (in->v_OperationType == MAPI_DCM_START_COUNTER_IND) {
    auto* m = NewMsg<t_dcm_MapiTransactionInfo>();
    if (m == nullptr) return;
    m->v_ApplicationId = Read<t_dcm_MapiTransactionInfo>(o).v_ApplicationId;
    Send(&m->s_Header, PROCESS_ATPCTM, 0, MAPI_DCM_START_COUNTER_IND);
  } else {
    auto* m = NewMsg<t_dcm_MapiCounterTransactionInfo>();
    if (m == nullptr) return;
    const auto r = Read<t_dcm_MapiCounterTransactionInfo>(o);
    m->v_TxNbBytes = r.v_TxNbBytes;
    m->v_RxNbBytes = r.v_RxNbBytes;
    m->v_ApplicationId = r.v_ApplicationId;
    Send(&m->s_Header, PROCESS_ATPCTM, 0, MAPI_DCM_STOP_COUNTER_IND);
  }
}

void ReleaseNpdu(const t_RtkObject* o) {
  const auto r = Read<t_sn_NpduInd>(o);
  if (r.p_NpduPtr != nullptr) dmm0_5ReleaseMemory(r.p_NpduPtr);
}

// ---- LinkDead ----------------------------------------------------------------------------------------
t_RtkState ppp1_0OpenReq(t_RtkObject* o) {
  const auto r = Read<t_ppp_OpenReq>(o);
  if (r.v_OpenType < TYPE_PPP || r.v_OpenType > TYPE_FTA) {
    ppp_Report(0xDC010001);
    return Dead();
  }
  ResetRecord();
  t_ppp_STACK& g = v_Gppp;
  g.v_ManTransactionId = r.v_ManTransactionId;
  g.v_Cid = r.v_Cid;
  g.s_DcmProfile.v_BearerType = DCM_BEARER_GPRS;
  g.s_DcmProfile.v_StackMode = DCM_STACK_BEARER_ONLY;
  g.s_DcmProfile.s_GprsBearerProfile = r.s_GprsBearerProfile;
  switch (r.v_OpenType) {
    case TYPE_PPP:
      StartTransaction();
      return s_ppp_PppOverGprs;
    case TYPE_IP:
      ppp_lcp_init();
      ppp_ipcp_init();
      upap_init();
      ChapInit();
      StartTimer(PPP_TIMER_OPEN, Ticks(30));
      v_ppp_TimerStart = 1;
      lcp_lowerup();
      lcp_open();
      return s_ppp_Establish;
    default:
      g.v_Nsapi = r.v_Nsapi;
      ToAt(PPP_OPEN_CNF);
      ppp_RegisterFlowControl(0);
      return s_ppp_Fta;
  }
}
t_RtkState ppp1_1CloseReq(t_RtkObject*) {
  ToAt(PPP_CLOSE_CNF);
  return nullptr;
}
t_RtkState ppp1_2SnNpduInd(t_RtkObject* o) {
  ReleaseNpdu(o);
  return nullptr;
}
// An event a state does not expect: reported; an N-PDU's block is given back all the same.
t_RtkState Unexpected(const t_RtkObject* o, u32 vp_Code) {
  ppp_Report(vp_Code);
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE && Msg(o)->v_OperationType == SN_NPDU_IND) ReleaseNpdu(o);
  return nullptr;
}
t_RtkState ppp1_3OtherEvents(t_RtkObject* o) { return Unexpected(o, 0xDC010301); }

// ---- Establish ---------------------------------------------------------------------------------------
t_RtkState ppp2_0CloseReq(t_RtkObject*) {
  StopOpenTimer();
  lcp_lowerdown();
  ToAt(PPP_CLOSE_CNF);
  return Dead();
}
t_RtkState ppp2_1MisDataInd(t_RtkObject* o) {
  StopOpenTimer();
  Frame(o, PPP_ESTABLISH_PHASE);
  if (lcp_fsm.state != PPP_OPENED) return s_ppp_Establish;
  if (lcp_gotoptions.neg_chap) {
    ChapLowerUp();
    ChapAuthPeer("PPPS", lcp_gotoptions.chap_mdtype);
  } else if (lcp_gotoptions.neg_upap) {
    upap_lowerup();
    upap_authpeer();
  } else {
    return Terminate("peer refused to authenticate");
  }
  return s_ppp_Authenticate;
}
t_RtkState ppp2_2RestartTimerExpire(t_RtkObject*) {
  StopOpenTimer();
  if (v_Gppp.p_FsmParameters != nullptr) fsm_timeout(v_Gppp.p_FsmParameters);
  const u8 s = lcp_fsm.state;
  return s == PPP_REQSENT || s == PPP_ACKRCVD || s == PPP_ACKSENT ? s_ppp_Establish : s_ppp_LinkDead;
}
t_RtkState ppp2_3OpenTimerExpire(t_RtkObject*) {
  v_ppp_TimerStart = 0;
  ppp_Report(0xDC0203F2);
  lcp_lowerdown();
  ReleaseAll();
  ToAt(PPP_CLOSE_IND);
  return Dead();
}
t_RtkState ppp2_4OtherEvents(t_RtkObject* o) { return Unexpected(o, 0xDC020401); }

// ---- Authenticate ------------------------------------------------------------------------------------
t_RtkState ppp12_0CloseReq(t_RtkObject*) {
  upap_lowerdown();
  ChapLowerDown();
  ToAt(PPP_CLOSE_CNF);
  return Dead();
}
t_RtkState ppp12_1MisDataInd(t_RtkObject* o) {
  v_Gppp.v_PppProtocol = 0;
  Frame(o, PPP_AUTHENTICATION_PHASE);
  switch (v_Gppp.v_PppProtocol) {
    case 0:
      return s_ppp_Authenticate;  // nothing complete in this indication
    case PPP_LCP: {
      if (lcp_fsm.state == PPP_STOPPING) return s_ppp_Terminate;
      const u8 c = v_Gppp.v_LcpFrameCode;
      if (c >= CONFREQ && c <= CONFREJ) {
        upap_lowerdown();
        ChapLowerDown();
        return s_ppp_Establish;
      }
      return s_ppp_Authenticate;
    }
    case PPP_PAP:
    case PPP_CHAP:
      return upap.us_serverstate == UPAPSS_OPEN || chap.serverstate == CHAPSS_OPEN ? s_ppp_PdpActivation
                                                                                   : s_ppp_Authenticate;
    default:
      ppp_Report(0xDC0C0101);
      return Dead();
  }
}
t_RtkState ppp12_2TimerExpire(t_RtkObject*) {
  upap_reqtimeout();
  return s_ppp_Terminate;
}
t_RtkState ppp12_3TimerExpire(t_RtkObject*) {
  ChapChallengeTimeout();
  return lcp_fsm.state == PPP_CLOSING ? s_ppp_Terminate : s_ppp_Authenticate;
}
t_RtkState ppp12_4OtherEvents(t_RtkObject* o) { return Unexpected(o, 0xDC0C0402); }

// ---- PdpActivation -----------------------------------------------------------------------------------
t_RtkState ppp10_0DcmStartTransactionCnf(t_RtkObject* o) {
  t_ppp_STACK& g = v_Gppp;
  g.v_PdpContextActivated = true;
  if (lcp_fsm.state == PPP_STOPPING || g.v_ClosingRequested) {
    g.v_DcmInstance = SenderInstance(o);
    ToDcm(MAPI_DCM_STOP_TRANSACTION_REQ, g.v_DcmInstance);
    return s_ppp_PdpActivation;
  }
  g.v_DcmInstance = SenderInstance(o);
  const auto c = Read<t_dcm_MapiStartTransactionCnf>(o);
  const t_dcm_PdpInfo& info = c.u_TransactionInfo.s_PdpInfo;
  // The network's PCO: the IPCP packets it carries, by code.
  NetIpcp net;
  const u8* v = info.s_Pco.a_PcoValue;
  const int plen = info.s_Pco.v_Length <= SM_MAX_PCO ? info.s_Pco.v_Length : SM_MAX_PCO;
  for (int at = 1; at + 3 <= plen;) {
    const u16 proto = ppp_Get16(v + at);
    const int cl = v[at + 2];
    if (at + 3 + cl > plen) break;
    if (proto == PPP_IPCP) {
      const u8 code = cl >= PPP_HEADERLEN ? v[at + 3] : 0;
      if (code < CONFREQ || code > CONFREJ) {
        ppp_Report(0xDC0A0001);
        g.v_PdpContextActivated = false;
        g.v_PortComOpen = false;
        return Terminate("PDP context activation failed, no network protocol running");
      }
      int l = ppp_Get16(v + at + 5);
      if (l > cl) l = cl;
      net.pkt[code] = v + at + 3;
      net.len[code] = l;
    }
    at += 3 + cl;
  }
  ipcp_options& a = ipcp_allowoptions;
  u32 d1 = 0, d2 = 0;
  const bool dns = ServerPair(net, CI_MS_DNS1, CI_MS_DNS2, &d1, &d2);
  if (g.v_StaticDns && d1 == 0 && d2 == 0) d1 = g.v_Dns1, d2 = g.v_Dns2;
  if (dns || g.v_StaticDns) a.dnsaddr[0] = d1, a.dnsaddr[1] = d2;
  u32 w1 = 0, w2 = 0;
  if (ServerPair(net, CI_MS_WINS1, CI_MS_WINS2, &w1, &w2)) a.winsaddr[0] = w1, a.winsaddr[1] = w2;
  // The PC's address: the granted PDP address, else what the network's IPCP names.
  if (info.s_PdPAddressInfo.v_Length == 4) {
    ipcp_wantoptions.hisaddr = ppp_Get32(info.s_PdPAddressInfo.a_AddressInfo);
  } else {
    u32 x = 0;
    for (int code : {CONFNAK, CONFREJ, CONFACK})
      if (Option(net, code, CI_ADDR, &x)) ipcp_wantoptions.hisaddr = x;
  }
  u32 own = 0;
  ipcp_wantoptions.ouraddr = Option(net, CONFREQ, CI_ADDR, &own) && own != 0 ? own : ppp_DefaultLocalAddress();
  ToAt(PPP_OPEN_CNF);
  g.v_Nsapi = info.v_NSapi;
  g.v_PortComOpen = true;
  ipcp_lowerup();
  ipcp_open();
  return s_ppp_Network;
}
t_RtkState ppp10_1DcmStartTransactionErr(t_RtkObject*) {
  if (v_Gppp.v_ClosingRequested) {
    ToAt(PPP_CLOSE_CNF);
    return Dead();
  }
  v_Gppp.v_PdpContextActivated = false;
  return Terminate("PDP context activation failed, no network protocol running");
}
t_RtkState ppp10_2MisDataInd(t_RtkObject* o) {
  v_Gppp.v_PppProtocol = 0;
  Frame(o, PPP_WAITPDP_PHASE);
  switch (v_Gppp.v_PppProtocol) {
    case 0:
    case PPP_IPCP:
      return s_ppp_PdpActivation;
    case PPP_LCP:
      if (lcp_fsm.state != PPP_STOPPING) return s_ppp_PdpActivation;
      if (v_Gppp.v_IpcpFirstConfReq) return s_ppp_Terminate;
      ppp9_1MacroStopTimer(PPP_LCP);
      return s_ppp_PdpActivation;
    default:
      ppp_Report(0xDC0A0203);
      return s_ppp_PdpActivation;
  }
}
t_RtkState ppp10_3DcmStopTransactionCnfErr(t_RtkObject*) {
  v_Gppp.v_PdpContextActivated = false;
  ToAt(v_Gppp.v_ClosingRequested ? PPP_CLOSE_CNF : PPP_OPEN_REJ);
  return Dead();
}
t_RtkState ppp10_4CloseReq(t_RtkObject*) {
  if (v_Gppp.v_IpcpFirstConfReq) {
    ToAt(PPP_CLOSE_CNF);
    return Dead();
  }
  v_Gppp.v_ClosingRequested = true;
  return s_ppp_PdpActivation;
}
t_RtkState ppp10_5DcmCounterInd(t_RtkObject* o) {
  ForwardCounter(o);
  return nullptr;
}
t_RtkState ppp10_7OtherEvents(t_RtkObject* o) { return Unexpected(o, 0xDC0A0704); }

// ---- Network -----------------------------------------------------------------------------------------
t_RtkState ppp3_0CloseReq(t_RtkObject*) {
  StopTransaction();
  v_Gppp.v_ClosingRequested = true;
  ReleaseAll();
  ipcp_lowerdown();
  return s_ppp_Terminate;
}
t_RtkState ppp3_1SnNpduInd(t_RtkObject* o) {
  Downlink(o, TYPE_IP);
  return nullptr;
}
t_RtkState ppp3_2DataToSendCnf(t_RtkObject*) {
  PieceConfirmed(TYPE_IP);
  return nullptr;
}
t_RtkState ppp3_3MisDataInd(t_RtkObject* o) {
  v_Gppp.v_PppProtocol = 0;
  Frame(o, PPP_NETWORK_PHASE);
  switch (v_Gppp.v_PppProtocol) {
    case 0:
    case PPP_IP:
      return s_ppp_Network;
    case PPP_IPCP:
      if (ipcp_fsm.state != PPP_STOPPING) return s_ppp_Network;
      StopTransaction();
      return s_ppp_Terminate;
    case PPP_LCP: {
      if (lcp_fsm.state == PPP_STOPPING) {
        StopTransaction();
        return s_ppp_Terminate;
      }
      const u8 c = v_Gppp.v_LcpFrameCode;
      if (c >= CONFREQ && c <= CONFREJ) {
        StopTransaction();
        return Terminate("PDP context deactivated, no network protocol running");
      }
      return s_ppp_Network;
    }
    default:
      ppp_Report(0xDC030301);
      return Dead();
  }
}
t_RtkState ppp3_4RestartTimerExpire(t_RtkObject*) {
  if (v_Gppp.p_FsmParameters != nullptr) fsm_timeout(v_Gppp.p_FsmParameters);
  const u8 s = ipcp_fsm.state;
  if (s == PPP_REQSENT || s == PPP_ACKRCVD || s == PPP_ACKSENT || s == PPP_OPENED) return s_ppp_Network;
  StopTransaction();
  return s_ppp_Terminate;
}
t_RtkState ppp3_5DcmStopTransactionInd(t_RtkObject* o) {
  t_ppp_STACK& g = v_Gppp;
  g.v_PdpContextActivated = false;
  g.v_DcmInstance = SenderInstance(o);
  ToDcm(MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, g.v_DcmInstance);
  ReleaseQueue();
  if (!InTransit()) {
    ReleaseCurrent();
    lcp_close("No network protocol running");
  }
  return s_ppp_Terminate;
}
t_RtkState ppp3_6OtherEvents(t_RtkObject* o) { return Unexpected(o, 0xDC030602); }

// ---- Terminate ---------------------------------------------------------------------------------------
t_RtkState DeadWhenClosed() {
  if (v_Gppp.v_PdpContextActivated) return s_ppp_Terminate;
  if (lcp_fsm.state == PPP_CLOSED || lcp_fsm.state == PPP_STOPPED) {
    if (v_Gppp.v_PortComOpen) ToAt(PPP_CLOSE_IND);
    v_Gppp.v_PortComOpen = false;
    return Dead();
  }
  return s_ppp_Terminate;
}
t_RtkState ppp11_0MisDataInd(t_RtkObject* o) {
  Frame(o, PPP_TERMINATE_PHASE);
  return DeadWhenClosed();
}
t_RtkState ppp11_1DcmStopTransactionCnfErr(t_RtkObject*) {
  v_Gppp.v_PdpContextActivated = false;
  ToAt(v_Gppp.v_ClosingRequested ? PPP_CLOSE_CNF : PPP_CLOSE_IND);
  v_Gppp.v_PortComOpen = false;
  lcp_lowerdown();
  ipcp_lowerdown();
  ReleaseAll();
  return Dead();
}
t_RtkState ppp11_2CloseReq(t_RtkObject*) {
  lcp_lowerdown();
  ipcp_lowerdown();
  v_Gppp.v_ClosingRequested = true;
  ReleaseCurrent();
  if (v_Gppp.v_PdpContextActivated) return s_ppp_Terminate;
  ToAt(PPP_CLOSE_CNF);
  v_Gppp.v_PortComOpen = false;
  return Dead();
}
t_RtkState ppp11_3TimerExpire(t_RtkObject*) {
  if (v_Gppp.p_FsmParameters != nullptr) fsm_timeout(v_Gppp.p_FsmParameters);
  if ((lcp_fsm.state == PPP_CLOSED || lcp_fsm.state == PPP_STOPPED) && !v_Gppp.v_PdpContextActivated) return Dead();
  return s_ppp_Terminate;
}
t_RtkState ppp11_5DataToSendCnf(t_RtkObject*) {
  t_ppp_STACK& g = v_Gppp;
  g.v_IpTranscodedPacketLen = g.v_IpTranscodedPacketOffset = 0;
  g.v_CnfMis = true;
  if (g.p_DownLinkBuffer == nullptr) return nullptr;
  if (g.v_FrameSent) {
    ReleaseCurrent();
    if (!g.v_PdpContextActivated) lcp_close("PDP context deactivated, no network protocol running");
  } else {
    ppp14_02TranscodeAndSendIpFrame();
  }
  return nullptr;
}
t_RtkState ppp11_6OtherEvents(t_RtkObject* o) { return Unexpected(o, 0xDC0B0601); }
const t_OperationType a_ppp_TerminateSave[] = {PPP_OPEN_REQ, RTK_SAVE_LIST_END};

// ---- Fta ---------------------------------------------------------------------------------------------
t_RtkState ppp8_0CloseReq(t_RtkObject*) {
  ReleaseAll();
  ToAt(PPP_CLOSE_CNF);
  return Dead();
}
t_RtkState ppp8_1MisDataInd(t_RtkObject* o) {
  CollectRaw(o, true);
  return nullptr;
}
t_RtkState ppp8_2SnNpduInd(t_RtkObject* o) {
  Downlink(o, TYPE_FTA);
  return nullptr;
}
t_RtkState ppp8_3DataToSendCnf(t_RtkObject*) {
  PieceConfirmed(TYPE_FTA);
  return nullptr;
}
t_RtkState ppp8_4OtherEvents(t_RtkObject* o) { return Unexpected(o, 0xDC080401); }

// ---- PppOverGprs ---------------------------------------------------------------------------------------
t_RtkState ppp13_0CloseReq(t_RtkObject*) {
  v_Gppp.v_ClosingRequested = true;
  if (v_Gppp.v_PdpContextActivated) {
    StopTransaction();
    ReleaseAll();
  }
  return nullptr;
}
t_RtkState ppp13_1MisDataInd(t_RtkObject* o) {
  if (v_Gppp.v_PdpContextActivated) CollectRaw(o, false);
  return nullptr;
}
t_RtkState ppp13_2DataToSendCnf(t_RtkObject*) {
  if (!v_Gppp.v_PdpContextActivated) {
    ReleaseAll();
    ToAt(PPP_CLOSE_IND);
    return Dead();
  }
  PieceConfirmed(TYPE_PPP);
  return s_ppp_PppOverGprs;
}
t_RtkState ppp13_3SnNpduInd(t_RtkObject* o) {
  // Between the close request and the stop confirmation nothing more is held.
  if (v_Gppp.v_ClosingRequested || !v_Gppp.v_PdpContextActivated) {
    ReleaseNpdu(o);
    return nullptr;
  }
  Downlink(o, TYPE_PPP);
  return nullptr;
}
t_RtkState ppp13_4DcmStartTransactionCnf(t_RtkObject* o) {
  t_ppp_STACK& g = v_Gppp;
  g.v_PdpContextActivated = true;
  g.v_DcmInstance = SenderInstance(o);
  if (g.v_ClosingRequested) {
    ToDcm(MAPI_DCM_STOP_TRANSACTION_REQ, g.v_DcmInstance);
    return s_ppp_PppOverGprs;
  }
  const auto c = Read<t_dcm_MapiStartTransactionCnf>(o);
  ToAt(PPP_OPEN_CNF);
  g.v_Nsapi = c.u_TransactionInfo.s_PdpInfo.v_NSapi;
  g.v_PortComOpen = true;
  if (v_ppp_StartCounterInd != 0) {
    auto* m = NewMsg<t_dcm_MapiTransactionInfo>();
    if (m != nullptr) {
      m->v_ApplicationId = k_PppsId;
      Send(&m->s_Header, PROCESS_ATPCTM, 0, MAPI_DCM_START_COUNTER_IND);
    }
    v_ppp_StartCounterInd = 0;
  }
  return s_ppp_PppOverGprs;
}
t_RtkState ppp13_5DcmStartTransactionErr(t_RtkObject*) {
  ToAt(v_Gppp.v_ClosingRequested ? PPP_CLOSE_CNF : PPP_OPEN_REJ);
  return Dead();
}
t_RtkState ppp13_6DcmStopTransactionCnfErr(t_RtkObject*) {
  // A stop confirmation nobody asked for: reported, the link ends all the same.
  if (!v_Gppp.v_ClosingRequested) ppp_Report(0xDC0D0600);
  v_Gppp.v_PdpContextActivated = false;
  ReleaseAll();
  ToAt(PPP_CLOSE_CNF);
  return Dead();
}
t_RtkState ppp13_7DcmStopTransactionInd(t_RtkObject* o) {
  t_ppp_STACK& g = v_Gppp;
  g.v_PdpContextActivated = false;
  g.v_DcmInstance = SenderInstance(o);
  ToDcm(MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, g.v_DcmInstance);
  ReleaseQueue();
  if (InTransit()) return s_ppp_PppOverGprs;
  ReleaseCurrent();
  ToAt(PPP_CLOSE_IND);
  return Dead();
}
t_RtkState ppp13_8DcmStartCounterInd(t_RtkObject*) {
  v_ppp_StartCounterInd = 1;
  return nullptr;
}
t_RtkState ppp13_10OtherEvents(t_RtkObject* o) { return Unexpected(o, 0xDC0D0A01); }

t_RtkState Ignore(t_RtkObject*) { return nullptr; }

}  // namespace

#define NEXT RTK_NEXT_FROM_HANDLER
const t_OperationDescriptor s_ppp_LinkDead[] = {
    RTK_ROW(PPP_OPEN_REQ, ppp1_0OpenReq, NEXT),
    RTK_ROW(PPP_CLOSE_REQ, ppp1_1CloseReq, nullptr),
    RTK_ROW(SN_NPDU_IND, ppp1_2SnNpduInd, nullptr),
    RTK_DEFAULT_ROW(ppp1_3OtherEvents, nullptr),
};
const t_OperationDescriptor s_ppp_Establish[] = {
    RTK_ROW(PPP_CLOSE_REQ, ppp2_0CloseReq, NEXT),
    RTK_ROW(MOBI_MIS_DATA_IND, ppp2_1MisDataInd, NEXT),
    RTK_ROW(PPP_TIMER_LCP, ppp2_2RestartTimerExpire, NEXT),
    RTK_ROW(PPP_TIMER_OPEN, ppp2_3OpenTimerExpire, NEXT),
    RTK_DEFAULT_ROW(ppp2_4OtherEvents, nullptr),
};
const t_OperationDescriptor s_ppp_Authenticate[] = {
    RTK_ROW(PPP_CLOSE_REQ, ppp12_0CloseReq, NEXT),    RTK_ROW(MOBI_MIS_DATA_IND, ppp12_1MisDataInd, NEXT),
    RTK_ROW(PPP_TIMER_PAP, ppp12_2TimerExpire, NEXT), RTK_ROW(PPP_TIMER_CHAP, ppp12_3TimerExpire, NEXT),
    RTK_DEFAULT_ROW(ppp12_4OtherEvents, nullptr),
};
const t_OperationDescriptor s_ppp_PdpActivation[] = {
    RTK_ROW(MAPI_DCM_START_TRANSACTION_CNF, ppp10_0DcmStartTransactionCnf, NEXT),
    RTK_ROW(MAPI_DCM_START_TRANSACTION_ERR, ppp10_1DcmStartTransactionErr, NEXT),
    RTK_ROW(MOBI_MIS_DATA_IND, ppp10_2MisDataInd, NEXT),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_CNF, ppp10_3DcmStopTransactionCnfErr, NEXT),
    RTK_ROW(PPP_CLOSE_REQ, ppp10_4CloseReq, NEXT),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_ERR, ppp10_3DcmStopTransactionCnfErr, NEXT),
    RTK_ROW(MAPI_DCM_START_COUNTER_IND, ppp10_5DcmCounterInd, nullptr),
    RTK_ROW(MAPI_DCM_STOP_COUNTER_IND, ppp10_5DcmCounterInd, nullptr),
    RTK_DEFAULT_ROW(ppp10_7OtherEvents, nullptr),
};
const t_OperationDescriptor s_ppp_Network[] = {
    RTK_ROW(MOBI_MIS_STATUS_IND, Ignore, nullptr),
    RTK_ROW(PPP_CLOSE_REQ, ppp3_0CloseReq, NEXT),
    RTK_ROW(SN_NPDU_IND, ppp3_1SnNpduInd, nullptr),
    RTK_ROW(MOBI_MIS_DATA_TO_SEND_CNF, ppp3_2DataToSendCnf, nullptr),
    RTK_ROW(MOBI_MIS_DATA_IND, ppp3_3MisDataInd, NEXT),
    RTK_ROW(PPP_TIMER_IPCP, ppp3_4RestartTimerExpire, NEXT),
    RTK_ROW(MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, ppp3_5DcmStopTransactionInd, NEXT),
    RTK_DEFAULT_ROW(ppp3_6OtherEvents, nullptr),
};
const t_OperationDescriptor s_ppp_Terminate[] = {
    RTK_ROW(MOBI_MIS_STATUS_IND, Ignore, nullptr),
    RTK_ROW(MOBI_MIS_DATA_IND, ppp11_0MisDataInd, NEXT),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_CNF, ppp11_1DcmStopTransactionCnfErr, NEXT),
    RTK_ROW(PPP_CLOSE_REQ, ppp11_2CloseReq, NEXT),
    RTK_ROW(PPP_TIMER_LCP, ppp11_3TimerExpire, NEXT),
    RTK_ROW(PPP_TIMER_IPCP, ppp11_3TimerExpire, NEXT),
    RTK_ROW(SN_NPDU_IND, ppp1_2SnNpduInd, nullptr),
    RTK_ROW(MOBI_MIS_DATA_TO_SEND_CNF, ppp11_5DataToSendCnf, nullptr),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_ERR, ppp11_1DcmStopTransactionCnfErr, NEXT),
    RTK_ROW(MAPI_DCM_STOP_COUNTER_IND, ppp10_5DcmCounterInd, nullptr),
    RTK_SAVE_ROW(a_ppp_TerminateSave),
    RTK_DEFAULT_ROW(ppp11_6OtherEvents, nullptr),
};
const t_OperationDescriptor s_ppp_Fta[] = {
    RTK_ROW(MOBI_MIS_STATUS_IND, Ignore, nullptr),
    RTK_ROW(PPP_CLOSE_REQ, ppp8_0CloseReq, NEXT),
    RTK_ROW(MOBI_MIS_DATA_IND, ppp8_1MisDataInd, nullptr),
    RTK_ROW(SN_NPDU_IND, ppp8_2SnNpduInd, nullptr),
    RTK_ROW(MOBI_MIS_DATA_TO_SEND_CNF, ppp8_3DataToSendCnf, nullptr),
    RTK_DEFAULT_ROW(ppp8_4OtherEvents, nullptr),
};
const t_OperationDescriptor s_ppp_PppOverGprs[] = {
    RTK_ROW(PPP_CLOSE_REQ, ppp13_0CloseReq, nullptr),
    RTK_ROW(MOBI_MIS_DATA_IND, ppp13_1MisDataInd, nullptr),
    RTK_ROW(MOBI_MIS_DATA_TO_SEND_CNF, ppp13_2DataToSendCnf, NEXT),
    RTK_ROW(SN_NPDU_IND, ppp13_3SnNpduInd, nullptr),
    RTK_ROW(MAPI_DCM_START_TRANSACTION_CNF, ppp13_4DcmStartTransactionCnf, NEXT),
    RTK_ROW(MAPI_DCM_START_TRANSACTION_ERR, ppp13_5DcmStartTransactionErr, NEXT),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_CNF, ppp13_6DcmStopTransactionCnfErr, NEXT),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_ERR, ppp13_6DcmStopTransactionCnfErr, NEXT),
    RTK_ROW(MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, ppp13_7DcmStopTransactionInd, NEXT),
    RTK_ROW(MAPI_DCM_START_COUNTER_IND, ppp13_8DcmStartCounterInd, nullptr),
    RTK_ROW(MAPI_DCM_STOP_COUNTER_IND, ppp10_5DcmCounterInd, nullptr),
    RTK_DEFAULT_ROW(ppp13_10OtherEvents, nullptr),
};
#undef NEXT

void ppp0_0PppInit() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_PPPS, &id);
  v_ppp_MinLengthPacket = Rtk50_13AvailableDynPoolSize(PPP_POOL) / 50;
}
