// The PPP client's control protocols: LCP (RFC 1661) and IPCP (RFC 1332 with the name-server
// options of RFC 1877), and the IP adapter between the driver and the IP module.
#include <cstring>

#include "basictypes.h"
#include "enip.h"
#include "enip_ppp.h"
#include "ipstack.h"

namespace {
constexpr u8 CP_CONF_REQ = 1, CP_CONF_ACK = 2, CP_CONF_NAK = 3, CP_CONF_REJ = 4, CP_TERM_REQ = 5, CP_TERM_ACK = 6,
             LCP_PROTO_REJ = 8, LCP_ECHO_REQ = 9, LCP_ECHO_REP = 10;
constexpr u8 LCP_OPT_MRU = 1, LCP_OPT_ACCM = 2, LCP_OPT_AUTH = 3, LCP_OPT_MAGIC = 5, LCP_OPT_PFC = 7, LCP_OPT_ACFC = 8;
constexpr u8 IPCP_OPT_ADDRESS = 3, IPCP_OPT_DNS1 = 129, IPCP_OPT_DNS2 = 131;
constexpr u32 kMaxOptions = 16;
constexpr u32 kMaxRequestOptions = 25;

TLCP* Lcp(TPPPProtocol* pp) { return reinterpret_cast<TLCP*>(pp); }
TIPCP* Ipcp(TPPPProtocol* pp) { return reinterpret_cast<TIPCP*>(pp); }
TPPPIP* PppIp(TPPPProtocol* pp) { return reinterpret_cast<TPPPIP*>(pp); }

// A control packet: code, identifier, length and vp_Len octets of data to fill.
TPacket* CpPacket(TPPP* p, u8 vp_Code, u8 vp_Id, u32 vp_Len) {
  TPacket* f = enip_ppph_allocate(p, 4 + vp_Len, false);
  if (!f) {
    enip_log_warn(PPP_MODULE_DRIVER, PPP_WARN_NO_PACKET);
    return nullptr;
  }
  f->itsData[0] = vp_Code;
  f->itsData[1] = vp_Id;
  enip_ipc_put_u16(f->itsData + 2, static_cast<u16>(4 + vp_Len));
  return f;
}

// A received control packet's header: at least 4 octets and a length field within the frame
// (what lies behind it is padding). False: malformed and released.
bool CheckHeader(TPacket* f, u16 vp_Module) {
  if (f->itsDataLen < 4 || c_read_u16(f->itsData + 2) < 4 || c_read_u16(f->itsData + 2) > f->itsDataLen) {
    enip_log_warn(vp_Module, PPP_WARN_MALFORMED);
    enip_packet_release(f);
    return false;
  }
  f->itsDataLen = c_read_u16(f->itsData + 2);
  return true;
}

// The options of a Configure packet; false when one of them runs past the packet.
struct Option {
  u8 type, len;
  const u8* at;  // the option's first octet
};
bool ParseOptions(const TPacket* f, Option* pp_Out, u32* pp_Count, bool* pp_Limit) {
  *pp_Count = 0;
  *pp_Limit = false;
  const u8* d = f->itsData + 4;
  const u8* end = f->itsData + f->itsDataLen;
  while (d < end) {
    if (end - d < 2 || d[1] < 2 || d[1] > end - d) return false;
    if (*pp_Count == kMaxOptions) {
      *pp_Limit = true;
      return true;
    }
    pp_Out[(*pp_Count)++] = {d[0], d[1], d};
    d += d[1];
  }
  return true;
}

// A control protocol's state with its flags: both Acks make it opened; a Terminate-Request
// sent and acknowledged make it closed.
void CpSetState(TPPPProtocol* pr, AutoState s) {
  const AutoState cls = s & ENIP_CLASS_MASK;
  if (cls == ENIP_CLASS_STARTING && (s & (CP_ACK_SENT | CP_ACK_RCVD)) == (CP_ACK_SENT | CP_ACK_RCVD))
    s = ENIP_CLASS_UP;
  else if (cls == ENIP_CLASS_GOING_DOWN && (s & (CP_TR_SENT | CP_TA_RCVD)) == (CP_TR_SENT | CP_TA_RCVD))
    s = ENIP_CLASS_DOWN;
  enip_ppp_proto_change_state(pr, s);
}

// The verdict on one option and what a Nak proposes instead.
struct Verdict {
  u8 code = CP_CONF_ACK;
  u8 nak[6] = {};
  u8 nakLen = 0;
};

// Sends the answer to a Configure-Request: the options of the highest verdict (Nak values in
// place of the peer's).
void SendConfigureAnswer(TPPPProtocol* pr, u8 vp_Id, const Option* opts, const Verdict* v, u32 n, u8 code) {
  u32 len = 0;
  for (u32 i = 0; i < n; ++i)
    if (v[i].code == code) len += code == CP_CONF_NAK ? v[i].nakLen : opts[i].len;
  TPacket* a = CpPacket(pr->itsPPP, code, vp_Id, len);
  if (!a) return;
  u8* w = a->itsData + 4;
  for (u32 i = 0; i < n; ++i) {
    if (v[i].code != code) continue;
    const u8* src = code == CP_CONF_NAK ? v[i].nak : opts[i].at;
    const u32 l = code == CP_CONF_NAK ? v[i].nakLen : opts[i].len;
    std::memcpy(w, src, l);
    w += l;
  }
  a->itsDataLen = 4 + len;
  enip_ppph_write(pr->itsPPP, a, pr->itsProto);
}

void PutOption32(u8* w, u8 vp_Type, u32 vp_Value) {
  w[0] = vp_Type;
  w[1] = 6;
  enip_ipc_put_u32(w + 2, vp_Value);
}

// The identifier of a Configure-Request: a new one after an answer, the same on a repeat.
u8 RequestId(u8* pp_LastID, u8* pp_LastCRID) {
  if (*pp_LastID != *pp_LastCRID) *pp_LastCRID = *pp_LastID = static_cast<u8>(*pp_LastID + 1);
  return *pp_LastCRID;
}

// The restart timer of a request or terminate phase: an expiry ends the outstanding packet
// (vp_Sent); true when the next one may go out.
bool PacketDue(TPPPProtocol* pr, TTimer* t, AutoState vp_Sent, u16 vp_Module) {
  if (enip_timer_expired(t)) {
    enip_timer_cancel(t);
    enip_log_warn(vp_Module, PPP_WARN_TIMEOUT);
    pr->itsState &= static_cast<AutoState>(~vp_Sent);
  }
  return !t->itsfStarted && !(pr->itsState & vp_Sent);
}

// Codes a control protocol takes in each class; LCP takes codes 7 to 11 too when opened.
bool CpAccepts(AutoState cls, u8 code, bool afLcp) {
  switch (cls) {
    case ENIP_CLASS_DOWN:
      return code == CP_TERM_REQ;
    case ENIP_CLASS_STARTING:
      return code >= 1 && code <= 7;
    case ENIP_CLASS_UP:
      return code == CP_CONF_REQ || code == CP_TERM_REQ || code == CP_TERM_ACK || (afLcp && code >= 7 && code <= 11);
    default:
      return code == CP_TERM_REQ || code == CP_TERM_ACK;
  }
}

// A Configure-Ack of the outstanding request.
void CpAckReceived(TPPPProtocol* pr, TTimer* t, u8 vp_Id, u8 vp_LastCRID) {
  if (vp_Id != vp_LastCRID || !(pr->itsState & CP_CR_SENT)) return;
  enip_timer_cancel(t);
  CpSetState(pr, pr->itsState | CP_ACK_RCVD);
}

// The Terminate-Ack of a Terminate-Request: its identifier and data.
void CpTerminateAck(TPPPProtocol* pr, const TPacket* f) {
  if (TPacket* a = CpPacket(pr->itsPPP, CP_TERM_ACK, f->itsData[1], f->itsDataLen - 4u)) {
    std::memcpy(a->itsData + 4, f->itsData + 4, f->itsDataLen - 4u);
    enip_ppph_write(pr->itsPPP, a, pr->itsProto);
  }
}

// ---- LCP -----------------------------------------------------------------------------------------
void LcpClose(TLCP* l) {
  enip_timer_cancel(&l->itsRestartTimer);
  enip_ppp_proto_change_state(&l->itsProtocol, ENIP_CLASS_DOWN);
}

void LcpSendRequest(TLCP* l) {
  TPPP* p = l->itsProtocol.itsPPP;
  u8 opts[kMaxRequestOptions];
  u32 n = 0;
  if (p->itsMRU != PPP_DEFAULT_MRU) {
    opts[n++] = LCP_OPT_MRU;
    opts[n++] = 4;
    enip_ipc_put_u16(opts + n, p->itsMRU);
    n += 2;
  }
  if (p->itsRACCM != 0xFFFFFFFF) {
    PutOption32(opts + n, LCP_OPT_ACCM, p->itsRACCM);
    n += 6;
  }
  if (l->itsOptions & LCP_RX_PFC) {
    opts[n++] = LCP_OPT_PFC;
    opts[n++] = 2;
  }
  if (l->itsOptions & LCP_RX_ACFC) {
    opts[n++] = LCP_OPT_ACFC;
    opts[n++] = 2;
  }
  if (l->itsOptions & LCP_MAGIC) {
    PutOption32(opts + n, LCP_OPT_MAGIC, l->itsMagicOut);
    n += 6;
  }
  TPacket* f = CpPacket(p, CP_CONF_REQ, RequestId(&l->itsLastID, &l->itsLastCRID), n);
  if (f) {
    std::memcpy(f->itsData + 4, opts, n);
    f->itsDataLen = 4 + n;
    enip_ppph_write(p, f, PPP_PROTO_LCP);
  }
  l->itsProtocol.itsState = static_cast<AutoState>((l->itsProtocol.itsState | CP_CR_SENT) & ~CP_ACK_RCVD);
}

void LcpStarting(TLCP* l) {
  TPPP* p = l->itsProtocol.itsPPP;
  if (l->itsCFGCounter == 0) {
    enip_ppph_set_failure_cause(p, PPP_FC_NO_ANSWER);
    LcpClose(l);
    return;
  }
  if (!PacketDue(&l->itsProtocol, &l->itsRestartTimer, CP_CR_SENT, PPP_MODULE_LCP)) return;
  if (l->itsCRCounter == 0) {
    enip_ppph_set_failure_cause(p, PPP_FC_NO_ANSWER);
    LcpClose(l);
    return;
  }
  LcpSendRequest(l);
  --l->itsCRCounter;
  enip_timer_start(&l->itsRestartTimer, l->itsRestartTimerCount);
}

void LcpClosing(TLCP* l) {
  if (!PacketDue(&l->itsProtocol, &l->itsRestartTimer, CP_TR_SENT, PPP_MODULE_LCP)) return;
  if (l->itsTRCounter == 0) {
    LcpClose(l);
    return;
  }
  TPPP* p = l->itsProtocol.itsPPP;
  if (TPacket* f = CpPacket(p, CP_TERM_REQ, RequestId(&l->itsLastID, &l->itsLastCRID), 0))
    enip_ppph_write(p, f, PPP_PROTO_LCP);
  l->itsProtocol.itsState = static_cast<AutoState>((l->itsProtocol.itsState | CP_TR_SENT) & ~CP_TA_RCVD);
  --l->itsTRCounter;
  enip_timer_start(&l->itsRestartTimer, l->itsRestartTimerCount);
}

void LcpRun(TPPPProtocol* pr) {
  const AutoState c = enip_ppp_proto_class(pr);
  if (c == ENIP_CLASS_STARTING) LcpStarting(Lcp(pr));
  if (c == ENIP_CLASS_GOING_DOWN) LcpClosing(Lcp(pr));
}

// What an accepted request changes once it is acknowledged.
struct LcpAgreed {
  u16 mtu = 0;
  bool haveMtu = false, haveSaccm = false;
  u32 saccm = 0, magic = 0;
  PPPProto auth = 0;
  CHAPAlgo algo = 0;
  u8 txFlags = 0;
};

Verdict LcpAuthVerdict(TLCP* l, const Option& o, LcpAgreed* ag) {
  Verdict v;
  if (enip_param_query(&l->itsAllowedAuth.itsParam) != ENIP_PARAM_KNOWN) {
    enip_lcp_down(l, false);
    v.code = CP_CONF_REJ;
    return v;
  }
  const u8 allowed = l->itsAllowedAuth.itsAllowedAuth;
  const u16 proto = o.len >= 4 ? c_read_u16(o.at + 2) : 0;
  v.code = CP_CONF_REJ;
  if (proto == PPP_PROTO_CHAP && o.len == 5) {
    const u8 algo = o.at[4];
    if ((algo == CHAP_MD5 && (allowed & PPP_AUTH_CHAP_MD5)) || (algo == CHAP_MSCHAP && (allowed & PPP_AUTH_MSCHAP))) {
      v.code = CP_CONF_ACK;
      ag->auth = PPP_PROTO_CHAP;
      ag->algo = algo;
      return v;
    }
    // Never a weaker method than asked while a CHAP one is allowed: PAP only when it is the
    // link's one method.
    const u8 nak[3][5] = {{LCP_OPT_AUTH, 5, 0xC2, 0x23, CHAP_MD5},
                          {LCP_OPT_AUTH, 5, 0xC2, 0x23, CHAP_MSCHAP},
                          {LCP_OPT_AUTH, 4, 0xC0, 0x23, 0}};
    int pick = -1;
    if (allowed & PPP_AUTH_CHAP_MD5)
      pick = 0;
    else if (allowed & PPP_AUTH_MSCHAP)
      pick = 1;
    else if (allowed & PPP_AUTH_PAP)
      pick = 2;
    if (pick >= 0) {
      v.code = CP_CONF_NAK;
      v.nakLen = nak[pick][1];
      std::memcpy(v.nak, nak[pick], v.nakLen);
    }
  } else if (proto == PPP_PROTO_PAP && o.len == 4 && (allowed & PPP_AUTH_PAP)) {
    v.code = CP_CONF_ACK;
    ag->auth = PPP_PROTO_PAP;
    ag->algo = 0;
  }
  return v;
}

void LcpReplyRequest(TLCP* l, TPacket* f) {
  TPPP* p = l->itsProtocol.itsPPP;
  Option opts[kMaxOptions];
  u32 n = 0;
  bool limit = false;
  if (!ParseOptions(f, opts, &n, &limit)) {
    enip_log_warn(PPP_MODULE_LCP, PPP_WARN_MALFORMED);
    enip_packet_release(f);
    return;
  }
  if (limit) enip_log_warn(PPP_MODULE_LCP, PPP_WARN_OPTIONS);
  Verdict v[kMaxOptions];
  LcpAgreed ag;
  bool loop = false;
  u8 code = CP_CONF_ACK;
  for (u32 i = 0; i < n; ++i) {
    const Option& o = opts[i];
    Verdict& r = v[i];
    switch (o.type) {
      case LCP_OPT_MRU:
        if (o.len == 4) {
          const u16 mru = c_read_u16(o.at + 2);
          ag.mtu = static_cast<u16>(mru < p->itsMaxPPPData ? mru : p->itsMaxPPPData);
          ag.haveMtu = true;
        } else {
          r.code = CP_CONF_REJ;
        }
        break;
      case LCP_OPT_ACCM: {
        const u32 want = p->itsConfig.itsLCPACCM;
        if (want == 0xFFFFFFFF || o.len != 6) {
          r.code = CP_CONF_REJ;
          break;
        }
        const u32 value = c_read_u32(o.at + 2);
        if ((value & want) == want) {
          ag.saccm = value;
          ag.haveSaccm = true;
        } else {
          r.code = CP_CONF_NAK;
          r.nakLen = 6;
          PutOption32(r.nak, LCP_OPT_ACCM, value | want);
        }
        break;
      }
      case LCP_OPT_AUTH:
        r = LcpAuthVerdict(l, o, &ag);
        break;
      case LCP_OPT_MAGIC:
        if (!(l->itsOptions & LCP_MAGIC) || o.len != 6) {
          r.code = CP_CONF_REJ;
        } else if (c_read_u32(o.at + 2) == 0) {
          enip_log_warn(PPP_MODULE_LCP, PPP_WARN_ZERO_MAGIC);
          r.code = CP_CONF_REJ;
        } else {
          ag.magic = c_read_u32(o.at + 2);
          loop = ag.magic == l->itsMagicOut;
        }
        break;
      case LCP_OPT_PFC:
        if ((l->itsOptions & LCP_PEER_PFC) && o.len == 2)
          ag.txFlags |= LCP_TX_PFC;
        else
          r.code = CP_CONF_REJ;
        break;
      case LCP_OPT_ACFC:
        if ((l->itsOptions & LCP_PEER_ACFC) && o.len == 2)
          ag.txFlags |= LCP_TX_ACFC;
        else
          r.code = CP_CONF_REJ;
        break;
      default:
        r.code = CP_CONF_REJ;
        break;
    }
    if (r.code > code) code = r.code;
  }
  if (enip_ppp_proto_class(&l->itsProtocol) == ENIP_CLASS_UP && code != CP_CONF_ACK) {
    enip_packet_release(f);
    LcpClose(l);
    return;
  }
  if (enip_ppp_proto_class(&l->itsProtocol) == ENIP_CLASS_DOWN ||
      enip_ppp_proto_class(&l->itsProtocol) == ENIP_CLASS_GOING_DOWN) {
    enip_packet_release(f);  // the allowed methods were unknown: LCP ends
    return;
  }
  if (loop) {
    enip_log_warn(PPP_MODULE_LCP, PPP_WARN_LOOPBACK);
    enip_ppph_set_failure_cause(p, PPP_FC_LOOPBACK);
    enip_packet_release(f);
    enip_lcp_down(l, true);
    return;
  }
  SendConfigureAnswer(&l->itsProtocol, f->itsData[1], opts, v, n, code);
  enip_packet_release(f);
  if (code != CP_CONF_ACK) return;
  if (ag.haveMtu) p->itsMTU = ag.mtu;
  if (ag.haveSaccm) p->itsSACCM = ag.saccm;
  if (ag.magic) l->itsMagicIn = ag.magic;
  l->itsAuthProto = ag.auth;
  l->itsCHAPAlgo = ag.algo;
  l->itsOptions = static_cast<u8>((l->itsOptions & ~(LCP_TX_PFC | LCP_TX_ACFC)) | ag.txFlags);
  CpSetState(&l->itsProtocol, l->itsProtocol.itsState | CP_ACK_SENT);
}

void LcpNakRej(TLCP* l, TPacket* f) {
  TPPP* p = l->itsProtocol.itsPPP;
  const bool nak = f->itsData[0] == CP_CONF_NAK;
  if (f->itsData[1] != l->itsLastCRID) {
    enip_packet_release(f);
    return;
  }
  ++l->itsLastID;
  Option opts[kMaxOptions];
  u32 n = 0;
  bool limit = false;
  if (!ParseOptions(f, opts, &n, &limit)) n = 0;
  bool any = false;
  for (u32 i = 0; i < n; ++i) {
    const Option& o = opts[i];
    if (o.type == LCP_OPT_ACCM && o.len == 6) {
      p->itsRACCM = nak ? c_read_u32(o.at + 2) : 0xFFFFFFFF;
      any = true;
    } else if (o.type == LCP_OPT_MRU && o.len == 4) {
      any = true;
      const u16 mru = nak ? c_read_u16(o.at + 2) : PPP_DEFAULT_MRU;
      if (mru > p->itsMaxPPPData) {
        enip_ppph_set_failure_cause(p, PPP_FC_NEGOTIATION);
        enip_log_warn(PPP_MODULE_LCP, PPP_WARN_MRU);
        enip_lcp_down(l, false);
      } else {
        p->itsMRU = mru;
      }
    } else if (o.type == LCP_OPT_PFC || o.type == LCP_OPT_ACFC || o.type == LCP_OPT_MAGIC) {
      l->itsOptions &= static_cast<u8>(o.type == LCP_OPT_PFC    ? ~LCP_RX_PFC
                                       : o.type == LCP_OPT_ACFC ? ~LCP_RX_ACFC
                                                                : ~LCP_MAGIC);
      any = true;
    }
  }
  enip_packet_release(f);
  if (!any || enip_ppp_proto_class(&l->itsProtocol) != ENIP_CLASS_STARTING) return;
  enip_timer_cancel(&l->itsRestartTimer);
  l->itsProtocol.itsState &= static_cast<AutoState>(~(CP_CR_SENT | CP_ACK_RCVD));
  enip_ppp_proto_run_again(&l->itsProtocol);
}

void LcpEcho(TLCP* l, TPacket* f) {
  TPPP* p = l->itsProtocol.itsPPP;
  if (f->itsDataLen < 8) {
    enip_log_warn(PPP_MODULE_LCP, PPP_WARN_MALFORMED);
    enip_packet_release(f);
    return;
  }
  const u32 magic = c_read_u32(f->itsData + 4);
  if ((l->itsOptions & LCP_MAGIC) && magic != 0 && magic != l->itsMagicIn) {
    enip_log_warn(PPP_MODULE_LCP, PPP_WARN_LOOPBACK);
    enip_ppph_set_failure_cause(p, PPP_FC_LOOPBACK);
    enip_packet_release(f);
    enip_lcp_down(l, true);
    return;
  }
  const u32 rest = f->itsDataLen - 8;
  if (TPacket* a = CpPacket(p, LCP_ECHO_REP, f->itsData[1], 4 + rest)) {
    enip_ipc_put_u32(a->itsData + 4, (l->itsOptions & LCP_MAGIC) ? l->itsMagicOut : 0);
    std::memcpy(a->itsData + 8, f->itsData + 8, rest);
    enip_ppph_write(p, a, PPP_PROTO_LCP);
  }
  enip_packet_release(f);
}

void LcpFrame(TPPPProtocol* pr, TPacket* f) {
  TLCP* l = Lcp(pr);
  TPPP* p = pr->itsPPP;
  if (!CheckHeader(f, PPP_MODULE_LCP)) return;
  const u8 code = f->itsData[0], id = f->itsData[1];
  const AutoState cls = enip_ppp_proto_class(pr);
  if (!CpAccepts(cls, code, true)) {
    enip_packet_release(f);
    return;
  }
  if (cls == ENIP_CLASS_STARTING && l->itsCFGCounter > 0) --l->itsCFGCounter;
  switch (code) {
    case CP_CONF_REQ:
      LcpReplyRequest(l, f);
      return;
    case CP_CONF_ACK:
      CpAckReceived(pr, &l->itsRestartTimer, id, l->itsLastCRID);
      break;
    case CP_CONF_NAK:
    case CP_CONF_REJ:
      LcpNakRej(l, f);
      return;
    case CP_TERM_REQ:
      CpTerminateAck(pr, f);
      pr->itsState |= CP_TA_SENT;
      if (cls == ENIP_CLASS_STARTING || cls == ENIP_CLASS_UP) {
        enip_ppph_set_failure_cause(p, PPP_FC_PEER_TERMINATE);
        l->itsfPassive = true;
        enip_lcp_down(l, false);
      }
      break;
    case CP_TERM_ACK:
      if (id == l->itsLastCRID && cls == ENIP_CLASS_GOING_DOWN) {
        enip_timer_cancel(&l->itsRestartTimer);
        CpSetState(pr, pr->itsState | CP_TA_RCVD);
      }
      break;
    case LCP_ECHO_REQ:
      LcpEcho(l, f);
      return;
    default:  // Code-Reject, Protocol-Reject, Echo-Reply, Discard-Request
      break;
  }
  enip_packet_release(f);
}

void LcpDown(TPPPProtocol* pr, bool afImmediately) { enip_lcp_down(Lcp(pr), afImmediately); }

// ---- IPCP ----------------------------------------------------------------------------------------
void IpcpClose(TIPCP* c) {
  enip_timer_cancel(&c->itsRestartTimer);
  enip_ppp_proto_change_state(&c->itsProtocol, ENIP_CLASS_DOWN);
}

void IpcpSendRequest(TIPCP* c) {
  TPPP* p = c->itsProtocol.itsPPP;
  if (enip_param_query(&c->itsLocalIP.itsParam) != ENIP_PARAM_KNOWN) c->itsLocalIP.itsIP = 0;
  u8 opts[18];
  u32 n = 0;
  PutOption32(opts, IPCP_OPT_ADDRESS, c->itsLocalIP.itsIP);
  n += 6;
  if (c->itsDNS1.itsIP != ENIP_NO_ADDRESS) {
    PutOption32(opts + n, IPCP_OPT_DNS1, c->itsDNS1.itsIP);
    n += 6;
  }
  if (c->itsDNS2.itsIP != ENIP_NO_ADDRESS) {
    PutOption32(opts + n, IPCP_OPT_DNS2, c->itsDNS2.itsIP);
    n += 6;
  }
  if (TPacket* f = CpPacket(p, CP_CONF_REQ, RequestId(&c->itsLastID, &c->itsLastCRID), n)) {
    std::memcpy(f->itsData + 4, opts, n);
    enip_ppph_write(p, f, PPP_PROTO_IPCP);
  }
  c->itsProtocol.itsState = static_cast<AutoState>((c->itsProtocol.itsState | CP_CR_SENT) & ~CP_ACK_RCVD);
}

void IpcpRun(TPPPProtocol* pr) {
  TIPCP* c = Ipcp(pr);
  if (enip_ppp_proto_class(pr) != ENIP_CLASS_STARTING) return;
  if (c->itsCFGCounter == 0) {
    enip_ppph_set_failure_cause(pr->itsPPP, PPP_FC_NO_ANSWER);
    IpcpClose(c);
    return;
  }
  if (!PacketDue(pr, &c->itsRestartTimer, CP_CR_SENT, PPP_MODULE_IPCP)) return;
  if (c->itsCRCounter == 0) {
    enip_ppph_set_failure_cause(pr->itsPPP, PPP_FC_NO_ANSWER);
    IpcpClose(c);
    return;
  }
  IpcpSendRequest(c);
  --c->itsCRCounter;
  enip_timer_start(&c->itsRestartTimer, c->itsRestartTimerCount);
}

void IpcpReplyRequest(TIPCP* c, TPacket* f) {
  Option opts[kMaxOptions];
  u32 n = 0;
  bool limit = false;
  if (!ParseOptions(f, opts, &n, &limit)) {
    enip_log_warn(PPP_MODULE_IPCP, PPP_WARN_MALFORMED);
    enip_packet_release(f);
    return;
  }
  Verdict v[kMaxOptions];
  u8 code = CP_CONF_ACK;
  IPAddress remote = 0;
  for (u32 i = 0; i < n; ++i) {
    if (opts[i].type == IPCP_OPT_ADDRESS && opts[i].len == 6 && c_read_u32(opts[i].at + 2) != 0)
      remote = c_read_u32(opts[i].at + 2);
    else
      v[i].code = CP_CONF_REJ;
    if (v[i].code > code) code = v[i].code;
  }
  if (enip_ppp_proto_class(&c->itsProtocol) == ENIP_CLASS_UP && code != CP_CONF_ACK) {
    enip_packet_release(f);
    return;
  }
  SendConfigureAnswer(&c->itsProtocol, f->itsData[1], opts, v, n, code);
  enip_packet_release(f);
  if (code != CP_CONF_ACK) return;
  if (remote) c->itsRemoteIP.itsIP = remote;
  enip_param_set_known(&c->itsRemoteIP.itsParam);
  CpSetState(&c->itsProtocol, c->itsProtocol.itsState | CP_ACK_SENT);
}

void IpcpNakRej(TIPCP* c, TPacket* f) {
  TPPP* p = c->itsProtocol.itsPPP;
  const bool nak = f->itsData[0] == CP_CONF_NAK;
  if (f->itsData[1] != c->itsLastCRID) {
    enip_packet_release(f);
    return;
  }
  ++c->itsLastID;
  Option opts[kMaxOptions];
  u32 n = 0;
  bool limit = false;
  if (!ParseOptions(f, opts, &n, &limit)) n = 0;
  bool any = false;
  for (u32 i = 0; i < n && enip_ppp_proto_class(&c->itsProtocol) == ENIP_CLASS_STARTING; ++i) {
    const Option& o = opts[i];
    if (o.len != 6) continue;
    const u32 value = c_read_u32(o.at + 2);
    if (o.type == IPCP_OPT_ADDRESS) {
      any = true;
      if (nak) {
        c->itsLocalIP.itsIP = value;
        enip_param_set_known(&c->itsLocalIP.itsParam);
        u8 a[4];
        enip_ipc_put_u32(a, value);
        spy_trace(p->itsModule.itsAuto.itsState, SPY_OWN_ADDRESS, a, 4);
      } else {
        enip_ppph_set_failure_cause(p, PPP_FC_NEGOTIATION);
        enip_log_warn(PPP_MODULE_IPCP, PPP_WARN_IP_REJECTED);
        IpcpClose(c);
      }
    } else if (o.type == IPCP_OPT_DNS1 || o.type == IPCP_OPT_DNS2) {
      any = true;
      TIPAddressParam& d = o.type == IPCP_OPT_DNS1 ? c->itsDNS1 : c->itsDNS2;
      d.itsIP = nak ? value : ENIP_NO_ADDRESS;
    }
  }
  enip_packet_release(f);
  if (!any || enip_ppp_proto_class(&c->itsProtocol) != ENIP_CLASS_STARTING) return;
  enip_timer_cancel(&c->itsRestartTimer);
  c->itsProtocol.itsState &= static_cast<AutoState>(~(CP_CR_SENT | CP_ACK_RCVD));
  enip_ppp_proto_run_again(&c->itsProtocol);
}

void IpcpFrame(TPPPProtocol* pr, TPacket* f) {
  TIPCP* c = Ipcp(pr);
  TPPP* p = pr->itsPPP;
  if (!CheckHeader(f, PPP_MODULE_IPCP)) return;
  const u8 code = f->itsData[0], id = f->itsData[1];
  const AutoState cls = enip_ppp_proto_class(pr);
  if (!CpAccepts(cls, code, false)) {
    enip_packet_release(f);
    return;
  }
  if (cls == ENIP_CLASS_STARTING && c->itsCFGCounter > 0) --c->itsCFGCounter;
  switch (code) {
    case CP_CONF_REQ:
      IpcpReplyRequest(c, f);
      return;
    case CP_CONF_ACK:
      CpAckReceived(pr, &c->itsRestartTimer, id, c->itsLastCRID);
      break;
    case CP_CONF_NAK:
    case CP_CONF_REJ:
      IpcpNakRej(c, f);
      return;
    case CP_TERM_REQ:
      CpTerminateAck(pr, f);
      if (cls == ENIP_CLASS_STARTING || cls == ENIP_CLASS_UP) {
        enip_ppph_set_failure_cause(p, PPP_FC_PEER_TERMINATE);
        IpcpClose(c);
      }
      break;
    default:
      break;
  }
  enip_packet_release(f);
}

void IpcpDown(TPPPProtocol* pr, bool) { IpcpClose(Ipcp(pr)); }

// ---- IP adapter ----------------------------------------------------------------------------------
void IpFromPpp(TPPPProtocol* pr, TPacket* f) {
  TPPPIP* a = PppIp(pr);
  if (!a->itsOutPort) {
    const u8 slot = PPP_GetInstanceId(&pr->itsPPP->itsModule);
    if (slot != ENIP_NO_SLOT) a->itsOutPort = gIPDriverInfo[slot].itsIPPort;
  }
  if (a->itsOutPort && enip_ppp_proto_class(pr) == ENIP_CLASS_UP)
    enip_port_send(a->itsOutPort, f);
  else
    enip_packet_release(f);
}

// A datagram of the IP module goes out as protocol 0x0021; one without the room the frame's
// header and check sequence need is copied into a packet that has it.
void IpFromIp(TPort* pp_Port, TPacket* f) {
  TPPP* p = static_cast<TPPP*>(reinterpret_cast<TIPDriver*>(pp_Port->itsModule));
  if (enip_ppp_proto_class(&p->itsPPPIP.itsProtocol) != ENIP_CLASS_UP || f->itsDataLen > p->itsMTU) {
    enip_packet_release(f);
    return;
  }
  const bool room =
      f->itsData - f->itsBuffer >= 4 && f->itsBuffer + f->itsBufferLen - (f->itsData + f->itsDataLen) >= 2;
  if (!room) {
    TPacket* c = enip_ppph_allocate(p, f->itsDataLen, false);
    if (c) std::memcpy(c->itsData, f->itsData, f->itsDataLen);
    enip_packet_release(f);
    if (!c) return;
    f = c;
  }
  enip_ppph_write(p, f, PPP_PROTO_IP);
}

void IpDown(TPPPProtocol* pr, bool) { enip_ppp_proto_change_state(pr, ENIP_CLASS_DOWN); }

void InitHead(TPPPProtocol* pr, TPPP* p, PPPProto vp_Proto, TProtoFrameProc pp_Frame, TProtoRunProc pp_Run,
              TProtoDownProc pp_Down) {
  pr->itsState = ENIP_CLASS_DOWN;
  pr->itsfRunAgain = false;
  pr->itsNext = nullptr;
  pr->itsPPP = p;
  pr->itsProto = vp_Proto;
  pr->itsReadFrameProc = pp_Frame;
  pr->itsRunProc = pp_Run;
  pr->itsDownProc = pp_Down;
}
}  // namespace

void enip_lcp_init(TLCP* pp_LCP, TPPP* pp_PPP) {
  InitHead(&pp_LCP->itsProtocol, pp_PPP, PPP_PROTO_LCP, LcpFrame, LcpRun, LcpDown);
  pp_LCP->itsInitCRCounter = pp_LCP->itsCRCounter = 10;
  pp_LCP->itsInitTRCounter = pp_LCP->itsTRCounter = 2;
  pp_LCP->itsInitCFGCounter = pp_LCP->itsCFGCounter = 15;
  pp_LCP->itsRestartTimerCount = PPP_RESTART_MS;
  enip_timer_init(&pp_LCP->itsRestartTimer, &pp_PPP->itsModule);
  enip_param_init(&pp_LCP->itsAllowedAuth.itsParam, &pp_PPP->itsModule, 2, nullptr);
}

u16 enip_lcp_up(TLCP* pp_LCP) {
  TPPP* p = pp_LCP->itsProtocol.itsPPP;
  pp_LCP->itsCRCounter = pp_LCP->itsInitCRCounter;
  pp_LCP->itsCFGCounter = pp_LCP->itsInitCFGCounter;
  const u8 cfg = p->itsConfig.itsLCPOptions;
  pp_LCP->itsOptions =
      static_cast<u8>((cfg & 0x0F) | ((cfg & 0x01) ? LCP_RX_PFC : 0) | ((cfg & 0x02) ? LCP_RX_ACFC : 0));
  pp_LCP->itsMagicIn = 0;
  pp_LCP->itsMagicOut = (pp_LCP->itsOptions & LCP_MAGIC) ? c_xrand_imp(0xFFFFFFFF) + 1 : 0;
  enip_timer_cancel(&pp_LCP->itsRestartTimer);
  pp_LCP->itsAuthProto = 0;
  pp_LCP->itsCHAPAlgo = 0;
  ++pp_LCP->itsLastID;
  pp_LCP->itsfPassive = false;
  enip_ppp_proto_change_state(&pp_LCP->itsProtocol, ENIP_CLASS_STARTING);
  return ENIP_OK;
}

void enip_lcp_down(TLCP* pp_LCP, bool afImmediately) {
  const AutoState cls = enip_ppp_proto_class(&pp_LCP->itsProtocol);
  if (cls == ENIP_CLASS_DOWN) return;
  if (afImmediately) {
    LcpClose(pp_LCP);
    return;
  }
  if (cls != ENIP_CLASS_STARTING && cls != ENIP_CLASS_UP) return;
  pp_LCP->itsTRCounter = pp_LCP->itsfPassive ? 1 : pp_LCP->itsInitTRCounter;
  enip_timer_cancel(&pp_LCP->itsRestartTimer);
  enip_ppp_proto_change_state(&pp_LCP->itsProtocol, ENIP_CLASS_GOING_DOWN);
}

void enip_lcp_protocol_reject(TLCP* pp_LCP, TPacket* pp_Frame, PPPProto vp_Proto) {
  TPPP* p = pp_LCP->itsProtocol.itsPPP;
  if (enip_ppp_proto_class(&pp_LCP->itsProtocol) != ENIP_CLASS_UP) {
    enip_packet_release(pp_Frame);
    return;
  }
  ++p->itsStats.itsRejected;
  const u32 room = p->itsMTU > 6 ? p->itsMTU - 6u : 0;
  const u32 n = pp_Frame->itsDataLen < room ? pp_Frame->itsDataLen : room;
  if (TPacket* a = CpPacket(p, LCP_PROTO_REJ, ++pp_LCP->itsLastID, 2 + n)) {
    enip_ipc_put_u16(a->itsData + 4, vp_Proto);
    std::memcpy(a->itsData + 6, pp_Frame->itsData, n);
    enip_ppph_write(p, a, PPP_PROTO_LCP);
  }
  enip_packet_release(pp_Frame);
}

void enip_ipcp_init(TIPCP* pp_IPCP, TPPP* pp_PPP) {
  InitHead(&pp_IPCP->itsProtocol, pp_PPP, PPP_PROTO_IPCP, IpcpFrame, IpcpRun, IpcpDown);
  pp_IPCP->itsCRCounter = 5;
  pp_IPCP->itsCFGCounter = 10;
  pp_IPCP->itsRestartTimerCount = PPP_RESTART_MS;
  pp_IPCP->itsLastID = 1;
  enip_timer_init(&pp_IPCP->itsRestartTimer, &pp_PPP->itsModule);
  enip_param_init(&pp_IPCP->itsLocalIP.itsParam, &pp_PPP->itsModule, 12, nullptr);
  enip_param_init(&pp_IPCP->itsRemoteIP.itsParam, &pp_PPP->itsModule, 5, nullptr);
  enip_param_init(&pp_IPCP->itsDNS1.itsParam, &pp_PPP->itsModule, 7, nullptr);
  enip_param_init(&pp_IPCP->itsDNS2.itsParam, &pp_PPP->itsModule, 8, nullptr);
}

u16 enip_ipcp_up(TIPCP* pp_IPCP) {
  pp_IPCP->itsCRCounter = 5;
  pp_IPCP->itsCFGCounter = 10;
  pp_IPCP->itsLastID = 1;
  pp_IPCP->itsLastCRID = 0;
  enip_timer_cancel(&pp_IPCP->itsRestartTimer);
  pp_IPCP->itsLocalIP.itsParam.itsState = pp_IPCP->itsRemoteIP.itsParam.itsState = ENIP_PARAM_UNKNOWN;
  pp_IPCP->itsLocalIP.itsIP = pp_IPCP->itsRemoteIP.itsIP = 0;
  pp_IPCP->itsDNS1.itsIP = pp_IPCP->itsDNS2.itsIP = 0;
  enip_ppp_proto_change_state(&pp_IPCP->itsProtocol, ENIP_CLASS_STARTING);
  return ENIP_OK;
}

void enip_ppp_ip_init(TPPPIP* pp_IP, TPPP* pp_PPP) {
  InitHead(&pp_IP->itsProtocol, pp_PPP, PPP_PROTO_IP, IpFromPpp, nullptr, IpDown);
  enip_port_init(&pp_IP->itsInPort, &pp_PPP->itsModule, IpFromIp);
  pp_IP->itsOutPort = nullptr;
}

u16 enip_ppp_ip_up(TPPPIP* pp_IP) {
  pp_IP->itsOutPort = nullptr;
  enip_ppp_proto_change_state(&pp_IP->itsProtocol, ENIP_CLASS_UP);
  return ENIP_OK;
}

void enip_ppp_ip_term(TPPPIP* pp_IP) { pp_IP->itsOutPort = nullptr; }
