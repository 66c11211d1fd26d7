// PPP server: IPCP (RFC 1332) with the DNS and NBNS server options of RFC 1877. The server
// gives the PC the address and servers the network granted; it asks only for its own address.
#include <cstring>

#include "ppp_priv.h"

fsm ipcp_fsm;
ipcp_options ipcp_wantoptions, ipcp_gotoptions, ipcp_allowoptions, ipcp_hisoptions;

namespace {

constexpr int k_LenAddr = 6, k_LenAddrs = 10, k_LenServer = 6;

void ipcp_resetci(fsm*) {
  ipcp_options& w = ipcp_wantoptions;
  w.req_addr = static_cast<u8>(w.neg_addr && ipcp_allowoptions.neg_addr);
  w.accept_local = w.ouraddr == 0;
  w.accept_remote = w.hisaddr == 0;
  ipcp_gotoptions = w;
}

int BuildOptions(const ipcp_options& o, u8* p) {
  if (!o.neg_addr) return 0;
  if (o.old_addrs) {
    p[0] = CI_ADDRS, p[1] = k_LenAddrs;
    ppp_Put32(p + 2, o.ouraddr);
    ppp_Put32(p + 6, o.hisaddr);
    return k_LenAddrs;
  }
  p[0] = CI_ADDR, p[1] = k_LenAddr;
  ppp_Put32(p + 2, o.ouraddr);
  return k_LenAddr;
}

int ipcp_cilen(fsm*) {
  u8 tmp[16];
  return BuildOptions(ipcp_gotoptions, tmp);
}

void ipcp_addci(fsm*, u8* p, int* len) {
  u8 tmp[16];
  const int n = BuildOptions(ipcp_gotoptions, tmp);
  const int take = n < *len ? n : *len;
  std::memcpy(p, tmp, static_cast<std::size_t>(take));
  *len = take;
}

int ipcp_ackci(fsm*, const u8* p, int len) {
  u8 tmp[16];
  const int n = BuildOptions(ipcp_gotoptions, tmp);
  return n == len && std::memcmp(tmp, p, static_cast<std::size_t>(n)) == 0;
}

int ipcp_nakci(fsm*, const u8* p, int len) {
  // A suggested own address is taken only when the server has none (never here): the next
  // request repeats the address. Only the packet's form is checked.
  for (int at = 0; at < len;) {
    if (len - at < 2 || p[at + 1] < 2 || p[at + 1] > len - at) return 0;
    at += p[at + 1];
  }
  return 1;
}

int ipcp_rejci(fsm* f, const u8* p, int len) {
  u8 tmp[16];
  const int n = BuildOptions(ipcp_gotoptions, tmp);
  if (len == 0) return 1;
  if (n != len || std::memcmp(tmp, p, static_cast<std::size_t>(n)) != 0) return 0;
  ipcp_options t = ipcp_gotoptions;
  if (t.old_addrs) {
    t.neg_addr = 0;
  } else {
    t.old_addrs = 1;  // the older two-address option next
  }
  if (f->state != PPP_OPENED) ipcp_gotoptions = t;
  return 1;
}

// One server option of rank r (0 primary, 1 secondary) answered against the allowed value.
// 0 ack, 1 nak (value replaced), 2 reject.
int ServerOption(const u8* o, u32 vp_Allowed) {
  if (vp_Allowed == 0) return 2;
  return ppp_Get32(o + 2) == vp_Allowed ? 0 : 1;
}

int ipcp_reqci(fsm*, u8* inp, int* lenp, int reject_if_disagree) {
  const int len = *lenp;
  ipcp_options& wo = ipcp_wantoptions;
  ipcp_options& ho = ipcp_hisoptions;
  std::memset(&ho, 0, sizeof ho);
  static u8 rej[PPP_FRAME_MAX], nak[PPP_FRAME_MAX];  // task data, not the task's stack
  int nrej = 0, nnak = 0;
  bool sawAddr = false, sawDns = false;
  auto addNak = [&](const u8* o, u8 olen) {
    std::memcpy(nak + nnak, o, olen);
    nnak += olen;
  };
  for (int at = 0; at < len;) {
    const u8* o = inp + at;
    const int rest = len - at;
    if (rest < 2 || o[1] < 2 || o[1] > rest) {
      std::memcpy(rej + nrej, o, static_cast<std::size_t>(rest));
      nrej += rest;
      break;
    }
    const u8 olen = o[1];
    int answer = 2;
    u8 fix[k_LenAddrs];
    std::memcpy(fix, o, olen <= k_LenAddrs ? olen : k_LenAddrs);
    switch (o[0]) {
      case CI_ADDR:
      case CI_ADDRS: {
        if ((o[0] == CI_ADDR && olen != k_LenAddr) || (o[0] == CI_ADDRS && olen != k_LenAddrs)) break;
        sawAddr = true;
        const u32 his = ppp_Get32(o + 2);
        if (his != wo.hisaddr && (his == 0 || !wo.accept_remote)) {
          ppp_Put32(fix + 2, wo.hisaddr);
          answer = 1;
        } else if (his == 0 && wo.hisaddr == 0) {
          wo.req_addr = 0;
          answer = 2;
          break;
        } else {
          answer = 0;
        }
        ho.neg_addr = 1;
        ho.hisaddr = his;
        if (o[0] == CI_ADDRS) {
          const u32 ours = ppp_Get32(o + 6);
          if (ours != wo.ouraddr && !(ours != 0 && wo.accept_local)) {
            ppp_Put32(fix + 6, wo.ouraddr);
            answer = 1;
          }
          ho.old_addrs = 1;
        }
        break;
      }
      case CI_MS_DNS1:
      case CI_MS_DNS2:
        if (olen != k_LenServer) break;
        sawDns = true;
        answer = ServerOption(o, ipcp_allowoptions.dnsaddr[o[0] == CI_MS_DNS2]);
        if (answer == 1) ppp_Put32(fix + 2, ipcp_allowoptions.dnsaddr[o[0] == CI_MS_DNS2]);
        break;
      case CI_MS_WINS1:
      case CI_MS_WINS2:
        if (olen != k_LenServer) break;
        answer = ServerOption(o, ipcp_allowoptions.winsaddr[o[0] == CI_MS_WINS2]);
        if (answer == 1) ppp_Put32(fix + 2, ipcp_allowoptions.winsaddr[o[0] == CI_MS_WINS2]);
        break;
      default:  // VJ compression and every other option
        break;
    }
    if (answer == 2) {
      std::memcpy(rej + nrej, o, olen);
      nrej += olen;
    } else if (answer == 1) {
      if (reject_if_disagree) {
        std::memcpy(rej + nrej, o, olen);
        nrej += olen;
      } else {
        addNak(fix, olen);
      }
    }
    at += olen;
  }
  int code = nrej > 0 ? CONFREJ : (nnak > 0 ? CONFNAK : CONFACK);
  if (code == CONFREJ) {
    std::memcpy(inp, rej, static_cast<std::size_t>(nrej));
    *lenp = nrej;
    return code;
  }
  // No address option while one is required: a Nak that gives the PC its address.
  if (!sawAddr && wo.req_addr && !reject_if_disagree) {
    if (code == CONFACK) nnak = 0;
    code = CONFNAK;
    u8 a[k_LenAddr] = {CI_ADDR, k_LenAddr};
    ppp_Put32(a + 2, wo.hisaddr);
    addNak(a, k_LenAddr);
    wo.req_addr = 0;
  }
  // The DNS hint, once: the PC asked for DNS servers first and no longer does.
  if (v_Gppp.v_DnsOptionInFirstConfReq && !sawDns && !reject_if_disagree && !v_Gppp.v_nakDnsJustOnce) {
    if (code == CONFACK) nnak = 0;
    code = CONFNAK;
    u8 d[k_LenServer] = {CI_MS_DNS1, k_LenServer};
    ppp_Put32(d + 2, ipcp_allowoptions.dnsaddr[0]);
    addNak(d, k_LenServer);
    d[0] = CI_MS_DNS2;
    ppp_Put32(d + 2, ipcp_allowoptions.dnsaddr[1]);
    addNak(d, k_LenServer);
    v_Gppp.v_nakDnsJustOnce = 1;
  }
  if (code == CONFNAK) {
    std::memcpy(inp, nak, static_cast<std::size_t>(nnak));
    *lenp = nnak;
  }
  return code;
}

void ipcp_up(fsm*) {
  ppp_RegisterFlowControl(1);
  ipcp_options& ho = ipcp_hisoptions;
  if (!ho.neg_addr) ho.hisaddr = ipcp_wantoptions.hisaddr;
  if (ho.hisaddr == 0) {
    ipcp_close("Could not determine remote IP address");
    return;
  }
  if (ipcp_gotoptions.ouraddr == 0) {
    ipcp_close("Could not determine local IP address");
    return;
  }
  ipcp_wantoptions.ouraddr = ipcp_gotoptions.ouraddr;
}

void ipcp_finished(fsm*) { lcp_close("No network protocols running"); }

const fsm_callbacks ipcp_callbacks = {ipcp_resetci,  ipcp_cilen, ipcp_addci, ipcp_ackci,  ipcp_nakci,
                                      ipcp_rejci,    ipcp_reqci, ipcp_up,    [](fsm*) {}, nullptr,
                                      ipcp_finished, nullptr,    nullptr,    nullptr,     "IPCP"};

}  // namespace

void ppp_ipcp_init() {
  fsm_init(&ipcp_fsm);
  ipcp_fsm.protocol = PPP_IPCP;
  ipcp_fsm.callbacks = &ipcp_callbacks;
  ipcp_fsm.flags = OPT_SILENT;
  ipcp_fsm.state = PPP_STARTING;
  ipcp_options& w = ipcp_wantoptions;
  std::memset(&w, 0, sizeof w);
  w.neg_addr = 1;
  w.vj_protocol = 0x002D;
  w.maxslotindex = 15;
  w.cflag = 1;
  w.ouraddr = ppp_DefaultLocalAddress();
  ipcp_options& a = ipcp_allowoptions;
  std::memset(&a, 0, sizeof a);
  a.neg_addr = 1;
  a.maxslotindex = 15;
  a.cflag = 1;
  ipcp_gotoptions = w;
  std::memset(&ipcp_hisoptions, 0, sizeof ipcp_hisoptions);
}

void ipcp_open() { fsm_open(&ipcp_fsm); }
void ipcp_close(const char* reason) { fsm_close(&ipcp_fsm, reason); }
void ipcp_lowerup() { fsm_lowerup(&ipcp_fsm); }
void ipcp_lowerdown() { fsm_lowerdown(&ipcp_fsm); }
void ipcp_input(u8* p, int len) { fsm_input(&ipcp_fsm, p, len); }
void ipcp_protrej() { fsm_lowerdown(&ipcp_fsm); }
