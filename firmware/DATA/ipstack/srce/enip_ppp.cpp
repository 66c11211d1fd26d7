// The PPP client driver: its automaton (down, establishing, up, terminating), the sequencing of
// its protocols (LCP, then authentication when the peer asked for it, then IPCP and the IP
// adapter), and the asynchronous HDLC-like framing of RFC 1662 on the link's byte stream.
#include <cstring>
#include <new>

#include "basictypes.h"
#include "enip.h"
#include "enip_ppp.h"
#include "ipstack.h"
#include "rtkgener.h"
#include "rtkconf.h"
#include "tra.h"

namespace {
TPPP* Driver(TModule* pp_Module) { return static_cast<TPPP*>(reinterpret_cast<TIPDriver*>(pp_Module)); }
AutoState DriverState(const TPPP* p) { return p->itsModule.itsAuto.itsState; }

// FCS-16 of RFC 1662 (polynomial x^16 + x^12 + x^5 + 1, reflected).
u16 FcsStep(u16 fcs, u8 c) {
  fcs ^= c;
  for (u32 b = 0; b < 8; ++b) fcs = static_cast<u16>((fcs & 1) ? (fcs >> 1) ^ 0x8408 : fcs >> 1);
  return fcs;
}
constexpr u16 kGoodFcs = 0xF0B8;

void ChangeState(TPPP* p, AutoState vp_State);

void AddProto(TPPP* p, TPPPProtocol* pr) {
  TPPPProtocol** at = &p->itsRunningProtocols;
  while (*at && *at != pr) at = &(*at)->itsNext;
  if (!*at) {
    pr->itsNext = nullptr;
    *at = pr;
  }
  if (pr == &p->itsLCP.itsProtocol)
    enip_lcp_up(&p->itsLCP);
  else if (pr == &p->itsAuth.itsProtocol)
    enip_auth_up(&p->itsAuth);
  else if (pr == &p->itsIPCP.itsProtocol)
    enip_ipcp_up(&p->itsIPCP);
  else
    enip_ppp_ip_up(&p->itsPPPIP);
}

void ReleaseFrames(TPPP* p) {
  if (p->itsReading) enip_packet_release(p->itsReading);
  if (p->itsReadFrame) enip_packet_release(p->itsReadFrame);
  if (p->itsWriting) enip_packet_release(p->itsWriting);
  p->itsReading = p->itsReadFrame = p->itsWriting = nullptr;
  p->itsRState = PPP_RX_HUNT;
}

// The driver's own description of its interface, as the IP module registers it.
void FillInfo(TPPP* p, TIPDriverInfo* i) {
  i->itsDriverPort = &p->itsPPPIP.itsInPort;
  i->itsLocalIP = p->itsIPCP.itsLocalIP.itsIP;
  i->itsDNS1 = p->itsIPCP.itsDNS1.itsIP;
  i->itsDNS2 = p->itsIPCP.itsDNS2.itsIP;
  i->itsMTU = p->itsMTU;
  i->itsFrontOverhead = 4;
  i->itsBackOverhead = 2;
  i->itsRegistrationID = p;
}

void ChangeState(TPPP* p, AutoState vp_State) {
  TModule* m = &p->itsModule;
  if (vp_State == PPP_ST_UP) {
    const u8 slot = PPP_GetInstanceId(m);
    if (slot != ENIP_NO_SLOT) FillInfo(p, &gIPDriverInfo[slot]);
  }
  enip_module_change_state(m, vp_State);
  switch (vp_State) {
    case PPP_ST_ESTABLISHING:
      AddProto(p, &p->itsLCP.itsProtocol);
      break;
    case PPP_ST_UP:
      enip_timer_cancel(&p->itsTotalTimer);
      break;
    case PPP_ST_TERMINATING:
      for (TPPPProtocol* pr = p->itsRunningProtocols; pr; pr = pr->itsNext) {
        const AutoState c = enip_ppp_proto_class(pr);
        if (c == ENIP_CLASS_STARTING || c == ENIP_CLASS_UP) pr->itsDownProc(pr, false);
      }
      enip_timer_start(&p->itsTotalTimer, p->itsConfig.itsTerminateTimer);
      break;
    case PPP_ST_TERMINATED:
      ChangeState(p, PPP_ST_DOWN);
      break;
    case PPP_ST_DOWN:
      for (TPPPProtocol* pr = p->itsRunningProtocols; pr; pr = pr->itsNext)
        if (enip_ppp_proto_class(pr) != ENIP_CLASS_DOWN) pr->itsDownProc(pr, true);
      ReleaseFrames(p);
      enip_timer_cancel(&p->itsTotalTimer);
      break;
    default:
      break;
  }
}

u16 UpProc(TModule* pp_Module) {
  TPPP* p = Driver(pp_Module);
  if (DriverState(p) != PPP_ST_DOWN) return ENIP_ERR_STARTED;
  p->itsMaxPPPData = ENIP_PACKET_CAPACITY - 9;
  p->itsMRU = static_cast<u16>(p->itsConfig.itsRequestedMRU < p->itsMaxPPPData ? p->itsConfig.itsRequestedMRU
                                                                               : p->itsMaxPPPData);
  p->itsMTU = static_cast<u16>(PPP_DEFAULT_MRU < p->itsMaxPPPData ? PPP_DEFAULT_MRU : p->itsMaxPPPData);
  enip_ppph_set_failure_cause(p, PPP_FC_NONE);
  p->itsRState = PPP_RX_HUNT;
  std::memset(&p->itsStats, 0, sizeof p->itsStats);
  p->itsRACCM = p->itsConfig.itsLCPACCM;
  p->itsSACCM = 0xFFFFFFFF;
  p->itsRunningProtocols = nullptr;
  enip_module_change_state(&p->itsModule, PPP_ST_STARTING);
  enip_timer_start(&p->itsTotalTimer, p->itsConfig.itsConfigureTimer);
  ChangeState(p, PPP_ST_ESTABLISHING);
  return ENIP_OK;
}

void DownProc(TModule* pp_Module, bool afImmediately) {
  TPPP* p = Driver(pp_Module);
  enip_ppph_set_failure_cause(p, PPP_FC_LOCAL_CLOSE);
  if (afImmediately) {
    if (DriverState(p) != PPP_ST_DOWN) ChangeState(p, PPP_ST_DOWN);
  } else if (DriverState(p) == PPP_ST_ESTABLISHING || DriverState(p) == PPP_ST_UP) {
    ChangeState(p, PPP_ST_TERMINATING);
  }
}

// ---- Receiving -------------------------------------------------------------------------------------
void BadFrame(TPPP* p) {
  if (p->itsReading) enip_packet_release(p->itsReading);
  p->itsReading = nullptr;
  ++p->itsStats.itsBadFrames;
  enip_log_warn(PPP_MODULE_DRIVER, PPP_WARN_MALFORMED);
}

// A complete frame: check sequence, address and control, protocol; true when it is kept.
bool CheckFrame(TPPP* p) {
  TPacket* f = p->itsReading;
  p->itsReading = nullptr;
  if (f->itsDataLen < 3 || enip_compute_fcs16(0xFFFF, f->itsData, f->itsDataLen) != kGoodFcs) {
    p->itsReading = f;
    BadFrame(p);
    return false;
  }
  spy_trace(DriverState(p), SPY_FRAME_RECEIVED, f->itsData, f->itsDataLen);
  ++p->itsStats.itsFramesIn;
  f->itsDataLen -= 2;
  u8* d = f->itsData;
  u32 n = f->itsDataLen;
  if (n >= 2 && d[0] == 0xFF && d[1] == 0x03) {
    d += 2;
    n -= 2;
  } else if (!(p->itsLCP.itsOptions & LCP_RX_ACFC)) {
    enip_packet_release(f);
    return false;
  }
  PPPProto proto = 0;
  if (n >= 1 && (p->itsLCP.itsOptions & LCP_RX_PFC) && (d[0] & 1)) {
    proto = d[0];
    d += 1;
    n -= 1;
  } else if (n >= 2) {
    proto = c_read_u16(d);
    d += 2;
    n -= 2;
  } else {
    n = 0;
  }
  if (n == 0) {
    enip_packet_release(f);
    return false;
  }
  f->itsData = f->itsMarker = d;
  f->itsDataLen = n;
  p->itsReadFrame = f;
  p->itsReadingProto = proto;
  return true;
}

// One octet of the link; true when it completed a frame that was kept.
bool ReadOctet(TPPP* p, u8 c) {
  const u8 st = p->itsRState;
  if ((st & ~PPP_RX_ESCAPE) == PPP_RX_HUNT) {
    if (c == 0x7E) p->itsRState = PPP_RX_FLAG;
    return false;
  }
  if (c < 0x20 && ((p->itsRACCM >> c) & 1)) {
    enip_log_warn(PPP_MODULE_DRIVER, PPP_WARN_RACCM);
    return false;
  }
  if (c == 0x7E) {
    p->itsRState = PPP_RX_FLAG;
    if (st & PPP_RX_ESCAPE) {
      BadFrame(p);
      return false;
    }
    return st == PPP_RX_FRAME && p->itsReading && CheckFrame(p);
  }
  if (c == 0x7D) {
    p->itsRState = PPP_RX_FRAME | PPP_RX_ESCAPE;
    return false;
  }
  if (st & PPP_RX_ESCAPE) c ^= 0x20;
  p->itsRState = PPP_RX_FRAME;
  if (!p->itsReading) {
    p->itsReading = enip_ppph_allocate(p, p->itsMRU + 9u, true);
    if (!p->itsReading) {  // no packet: this frame is lost
      enip_log_warn(PPP_MODULE_DRIVER, PPP_WARN_NO_PACKET);
      p->itsRState = PPP_RX_HUNT;
      return false;
    }
    p->itsReading->itsData = p->itsReading->itsBuffer + 3;
    p->itsReading->itsDataLen = 0;
  }
  TPacket* f = p->itsReading;
  const u32 room = f->itsBufferLen - static_cast<u32>(f->itsData - f->itsBuffer);
  if (f->itsDataLen >= p->itsMRU + 6u || f->itsDataLen >= room) {
    BadFrame(p);
    p->itsRState = PPP_RX_HUNT;
    return false;
  }
  f->itsData[f->itsDataLen++] = c;
  ++p->itsStats.itsOctetsIn;
  return false;
}

// Reads at most a run's octets, until a frame is complete; true then.
bool ReadFrame(TPPP* p) {
  TStream* s = p->itsLink;
  if (!s->itsReadBuf) return false;
  for (u32 budget = PPP_RUN_OCTETS; budget > 0; --budget) {
    if (s->itsReadStart >= s->itsReadEnd) {
      u32 n = s->itsReadProc ? s->itsReadProc(s, s->itsReadBuf, ENIP_STREAM_BUF_LEN) : 0;
      if (n == 0) {
        s->itsFlags &= static_cast<u8>(~ENIP_STREAM_READ_PENDING);
        return false;
      }
      if (n > ENIP_STREAM_BUF_LEN) n = ENIP_STREAM_BUF_LEN;
      s->itsReadStart = s->itsReadBuf;
      s->itsReadEnd = s->itsReadBuf + n;
    }
    if (ReadOctet(p, *s->itsReadStart++)) {
      enip_module_post_run(&p->itsModule);  // more may wait
      return true;
    }
  }
  enip_module_post_run(&p->itsModule);
  return false;
}

// ---- Sending ---------------------------------------------------------------------------------------
// The next queued frame gets address, control and check sequence; false when none waits.
bool TakeNextFrame(TPPP* p) {
  TPacket* f = enip_listport_take(&p->itsWritingList);
  if (!f) return false;
  const PPPProto proto = c_read_u16(f->itsData);
  p->itsfWritingMustEscape = proto == PPP_PROTO_LCP && f->itsDataLen >= 3 && f->itsData[2] >= 1 && f->itsData[2] <= 7;
  if ((p->itsLCP.itsOptions & LCP_TX_PFC) && proto < 256) {
    ++f->itsData;
    --f->itsDataLen;
  }
  if (!(p->itsLCP.itsOptions & LCP_TX_ACFC) || proto == PPP_PROTO_LCP) {
    f->itsData -= 2;
    f->itsDataLen += 2;
    f->itsData[0] = 0xFF;
    f->itsData[1] = 0x03;
  }
  const u16 fcs = static_cast<u16>(~enip_compute_fcs16(0xFFFF, f->itsData, f->itsDataLen));
  f->itsData[f->itsDataLen++] = static_cast<u8>(fcs & 0xFF);
  f->itsData[f->itsDataLen++] = static_cast<u8>(fcs >> 8);
  p->itsWriting = f;
  p->itsWritePos = 0;
  ++p->itsStats.itsFramesOut;
  return true;
}

bool MustEscape(const TPPP* p, u8 c) {
  if (c == 0x7D || c == 0x7E) return true;
  return c < 0x20 && (p->itsfWritingMustEscape || ((p->itsSACCM >> c) & 1));
}

// Stops when the stream holds a flush that its link did not take; false then.
bool Flush(TStream* s) {
  enip_stream_flush(s);
  if (!(s->itsFlags & ENIP_STREAM_FLUSH_PENDING)) return true;
  s->itsFlags &= static_cast<u8>(~ENIP_STREAM_WRITE_PENDING);
  return false;
}

void WriteFrames(TPPP* p) {
  TStream* s = p->itsLink;
  if (!s->itsWriteBuf) return;
  u32 budget = PPP_RUN_OCTETS;
  while (budget > 0) {
    if (!p->itsWriting && !TakeNextFrame(p)) return;
    TPacket* f = p->itsWriting;
    if (s->itsWriteBuf + ENIP_STREAM_BUF_LEN - s->itsWriteEnd < 2) {
      if (!Flush(s)) return;
      continue;
    }
    if (p->itsWritePos == 0 || p->itsWritePos == f->itsDataLen + 1) {
      *s->itsWriteEnd++ = 0x7E;
      --budget;
      if (p->itsWritePos++ == 0) continue;
      enip_packet_release(f);  // the closing flag: the frame is out
      p->itsWriting = nullptr;
      if (!Flush(s)) return;
      continue;
    }
    const u8 c = f->itsData[p->itsWritePos - 1];
    if (MustEscape(p, c)) {
      *s->itsWriteEnd++ = 0x7D;
      *s->itsWriteEnd++ = static_cast<u8>(c ^ 0x20);
      budget = budget >= 2 ? budget - 2 : 0;
    } else {
      *s->itsWriteEnd++ = c;
      --budget;
    }
    ++p->itsStats.itsOctetsOut;
    ++p->itsWritePos;
  }
  enip_module_post_run(&p->itsModule);
}

bool Negotiating(const TPPP* p) {
  for (const TPPPProtocol* pr = p->itsRunningProtocols; pr; pr = pr->itsNext)
    if (enip_ppp_proto_class(pr) == ENIP_CLASS_STARTING) return true;
  return false;
}

bool Terminating(const TPPP* p) {
  for (const TPPPProtocol* pr = p->itsRunningProtocols; pr; pr = pr->itsNext)
    if (enip_ppp_proto_class(pr) == ENIP_CLASS_GOING_DOWN) return true;
  return p->itsWriting || p->itsWritingList.itsPacketList.itsHead;
}

bool TakesFrame(const TPPP* p, const TPPPProtocol* pr) {
  if (pr == &p->itsAuth.itsProtocol) return p->itsReadingProto == PPP_PROTO_PAP || p->itsReadingProto == PPP_PROTO_CHAP;
  return pr->itsProto == p->itsReadingProto;
}

void RunProc(TModule* pp_Module) {
  TPPP* p = Driver(pp_Module);
  if (enip_timer_expired(&p->itsTotalTimer)) {
    enip_timer_cancel(&p->itsTotalTimer);
    enip_ppph_set_failure_cause(p, PPP_FC_NO_ANSWER);
    if (DriverState(p) == PPP_ST_ESTABLISHING)
      ChangeState(p, PPP_ST_TERMINATING);
    else if (DriverState(p) == PPP_ST_STARTING || DriverState(p) == PPP_ST_TERMINATING)
      ChangeState(p, PPP_ST_TERMINATED);
  }
  const AutoState st = DriverState(p);
  if (st >= PPP_ST_ESTABLISHING && st <= PPP_ST_TERMINATING && p->itsLink) {
    TStream* s = p->itsLink;
    if (s->itsFlags & ENIP_STREAM_FLUSH_PENDING) enip_stream_do_flush(s);
    if ((s->itsFlags & ENIP_STREAM_WRITABLE) && !(s->itsFlags & ENIP_STREAM_FLUSH_PENDING)) WriteFrames(p);
    if ((s->itsFlags & ENIP_STREAM_READ_PENDING) && !p->itsReadFrame) ReadFrame(p);
  }
  for (TPPPProtocol* pr = p->itsRunningProtocols; pr && DriverState(p) != PPP_ST_DOWN; pr = pr->itsNext) {
    if (p->itsReadFrame && TakesFrame(p, pr)) {
      TPacket* f = p->itsReadFrame;
      p->itsReadFrame = nullptr;
      if (enip_ppp_proto_class(pr) == ENIP_CLASS_DOWN)
        enip_packet_release(f);
      else
        pr->itsReadFrameProc(pr, f);
    }
    if (DriverState(p) == PPP_ST_DOWN) break;
    pr->itsfRunAgain = false;
    if (pr->itsRunProc) pr->itsRunProc(pr);
    if (pr->itsfRunAgain) enip_module_post_run(&p->itsModule);
  }
  if (p->itsReadFrame) {
    TPacket* f = p->itsReadFrame;
    p->itsReadFrame = nullptr;
    if (DriverState(p) == PPP_ST_DOWN)
      enip_packet_release(f);
    else
      enip_lcp_protocol_reject(&p->itsLCP, f, p->itsReadingProto);
  }
  if (DriverState(p) == PPP_ST_ESTABLISHING && !Negotiating(p))
    ChangeState(p, PPP_ST_UP);
  else if (DriverState(p) == PPP_ST_TERMINATING && !Terminating(p))
    ChangeState(p, PPP_ST_TERMINATED);
}
}  // namespace

u16 enip_compute_fcs16(u16 vp_Initial, const u8* pp_Data, u32 vp_Length) {
  u16 fcs = vp_Initial;
  for (u32 i = 0; i < vp_Length; ++i) fcs = FcsStep(fcs, pp_Data[i]);
  return fcs;
}

void enip_ppp_trace_text(const char* pp_Text) {
  tra1_2TraceApplOutput(PROCESS_PPP, 0, 0, reinterpret_cast<const u8*>(pp_Text), static_cast<s16>(std::strlen(pp_Text)),
                        nullptr);
}

bool enip_timer_expired(const TTimer* pp_Timer) {
  return pp_Timer->itsfStarted && count_down_remaining(&pp_Timer->itsCountDown) == 0;
}

void enip_ppp_init(TPPP* pp_PPP, const char* pp_Name, TModuleNotificationProc pp_Notification,
                   TModulePostRunProc pp_PostRun, TParamQueryProc pp_Query) {
  enip_ppp_trace_text("[PPPC READ] enip_ppp_init : enip_module_init");
  std::memset(static_cast<void*>(pp_PPP), 0, sizeof *pp_PPP);
  enip_module_init(&pp_PPP->itsModule, pp_Name, UpProc, DownProc, RunProc, pp_Notification, pp_PostRun, nullptr);
  enip_listport_init(&pp_PPP->itsWritingList, &pp_PPP->itsModule);
  enip_timer_init(&pp_PPP->itsTotalTimer, &pp_PPP->itsModule);
  pp_PPP->itsConfig = {false, PPP_DEFAULT_MRU, PPP_CONFIGURE_MS, PPP_TERMINATE_MS, 0x000A0000, 0};
  pp_PPP->its_ntype = ENIP_NTYPE_CSD;
  enip_lcp_init(&pp_PPP->itsLCP, pp_PPP);
  enip_auth_init(&pp_PPP->itsAuth, pp_PPP);
  enip_ipcp_init(&pp_PPP->itsIPCP, pp_PPP);
  enip_ppp_ip_init(&pp_PPP->itsPPPIP, pp_PPP);
  pp_PPP->itsLCP.itsAllowedAuth.itsParam.itsQueryProc = pp_Query;
  pp_PPP->itsAuth.itsAuthParam.itsParam.itsQueryProc = pp_Query;
}

void enip_ppp_term(TPPP* pp_PPP) { enip_ppp_ip_term(&pp_PPP->itsPPPIP); }

u16 enip_ppp_set_client_config(TPPP* pp_PPP, u32, u32, u8 vp_AllowedAuth, const char* pp_Username,
                               const char* pp_Password) {
  pp_PPP->itsLCP.itsAllowedAuth.itsAllowedAuth = vp_AllowedAuth;
  enip_param_set_known(&pp_PPP->itsLCP.itsAllowedAuth.itsParam);
  if (!pp_Username || !pp_Password) return ENIP_ERR_INVALID;
  const std::size_t nu = strnlen(pp_Username, PPP_CREDENTIAL_MAX + 1),
                    np = strnlen(pp_Password, PPP_CREDENTIAL_MAX + 1);
  if (nu > PPP_CREDENTIAL_MAX || np > PPP_CREDENTIAL_MAX) return ENIP_ERR_INVALID;
  TAuthParam& a = pp_PPP->itsAuth.itsAuthParam;
  std::memset(a.itsUsername, 0, sizeof a.itsUsername);
  std::memset(a.itsPassword, 0, sizeof a.itsPassword);
  std::memcpy(a.itsUsername, pp_Username, nu);
  std::memcpy(a.itsPassword, pp_Password, np);
  enip_param_set_known(&a.itsParam);
  return ENIP_OK;
}

bool enip_ppp_fill_ip_driver_info(TPPP* pp_PPP, TIPDriverInfo* pp_Info) {
  if (DriverState(pp_PPP) != PPP_ST_UP) return false;
  FillInfo(pp_PPP, pp_Info);
  return true;
}

IPAddress enip_ppp_get_local_ip(const TPPP* pp_PPP) { return pp_PPP->itsIPCP.itsLocalIP.itsIP; }
IPAddress enip_ppp_get_remote_ip(const TPPP* pp_PPP) { return pp_PPP->itsIPCP.itsRemoteIP.itsIP; }

void enip_ppph_set_failure_cause(TPPP* pp_PPP, PPPFailureCause vp_Cause) {
  if (vp_Cause == PPP_FC_NONE || pp_PPP->itsFailureCause == PPP_FC_NONE) pp_PPP->itsFailureCause = vp_Cause;
}

TPacket* enip_ppph_allocate(TPPP* pp_PPP, u32 vp_Length, bool afReading) {
  if (afReading) return enip_packet_allocate(&pp_PPP->itsModule, vp_Length, ENIP_PKT_PPP_RX);
  if (vp_Length + 6 > ENIP_PACKET_CAPACITY) return nullptr;
  TPacket* f = enip_packet_allocate(&pp_PPP->itsModule, vp_Length + 6, ENIP_PKT_TX);
  if (!f) return nullptr;
  f->itsData = f->itsMarker = f->itsBuffer + 4;
  f->itsDataLen = vp_Length;
  return f;
}

void enip_ppph_write(TPPP* pp_PPP, TPacket* pp_Packet, PPPProto vp_Proto) {
  pp_Packet->itsData -= 2;
  pp_Packet->itsDataLen += 2;
  enip_ipc_put_u16(pp_Packet->itsData, vp_Proto);
  spy_trace(DriverState(pp_PPP), SPY_FRAME_SENT, pp_Packet->itsData, pp_Packet->itsDataLen);
  enip_port_send(&pp_PPP->itsWritingList, pp_Packet);
}

void enip_ppp_proto_run_again(TPPPProtocol* pp_Proto) {
  pp_Proto->itsfRunAgain = true;
  enip_module_post_run(&pp_Proto->itsPPP->itsModule);
}

// A protocol's class change: the next protocol starts when one comes up while the connection
// is established; one going down while it is established or up ends the connection.
void enip_ppp_proto_change_state(TPPPProtocol* pp_Proto, AutoState vp_State) {
  const AutoState old = pp_Proto->itsState & ENIP_CLASS_MASK;
  pp_Proto->itsState = vp_State;
  const AutoState cls = vp_State & ENIP_CLASS_MASK;
  if (cls == old) return;
  if (cls == ENIP_CLASS_STARTING || cls == ENIP_CLASS_GOING_DOWN) enip_ppp_proto_run_again(pp_Proto);
  TPPP* p = pp_Proto->itsPPP;
  const AutoState st = DriverState(p);
  if (cls == ENIP_CLASS_UP) {
    if (st != PPP_ST_ESTABLISHING) return;
    if (pp_Proto == &p->itsLCP.itsProtocol) {
      if (p->itsLCP.itsAuthProto) {
        p->itsAuth.itsProtocol.itsProto = p->itsLCP.itsAuthProto;
        p->itsAuth.itsCHAPAlgo = p->itsLCP.itsCHAPAlgo;
        AddProto(p, &p->itsAuth.itsProtocol);
      } else {
        AddProto(p, &p->itsIPCP.itsProtocol);
      }
    } else if (pp_Proto == &p->itsAuth.itsProtocol) {
      AddProto(p, &p->itsIPCP.itsProtocol);
    } else if (pp_Proto == &p->itsIPCP.itsProtocol) {
      AddProto(p, &p->itsPPPIP.itsProtocol);
    }
  } else if (cls == ENIP_CLASS_GOING_DOWN || cls == ENIP_CLASS_DOWN) {
    if (st < PPP_ST_ESTABLISHING || st >= PPP_ST_TERMINATING) return;
    if (pp_Proto != &p->itsLCP.itsProtocol) p->itsLCP.itsfPassive = false;
    ChangeState(p, PPP_ST_TERMINATING);
  }
}
