// PPP server: LCP (RFC 1661) as the server runs it: it asks for ACCM 0x000A0000 and PAP,
// takes the PC's ACCM and authentication wishes, and rejects MRU, magic number, the
// compressions, quality protocols and callback.
#include <cstring>

#include "ppp_priv.h"

fsm lcp_fsm;
lcp_options lcp_wantoptions, lcp_gotoptions, lcp_allowoptions, lcp_hisoptions;
u32 xmit_accm[8];

namespace {

constexpr u32 k_WantedAccm = 0x000A0000;
constexpr int k_LenMru = 4, k_LenAccm = 6, k_LenPap = 4, k_LenChap = 5, k_LenLqr = 8, k_LenCbcp = 3, k_LenMagic = 6,
              k_LenVoid = 2;

lcp_options& go() { return lcp_gotoptions; }

bool AsksMru(const lcp_options& o) { return o.neg_mru && o.mru != PPP_MRU; }
bool AsksAccm(const lcp_options& o) { return o.neg_asyncmap && o.asyncmap != 0xFFFFFFFF; }

void lcp_resetci(fsm*) {
  lcp_wantoptions.magicnumber = ppp9_11Random() + 1u;
  lcp_wantoptions.numloops = 0;
  lcp_gotoptions = lcp_wantoptions;
  v_Gppp.v_PeerMru = PPP_MRU;
}

int lcp_cilen(fsm*) {
  const lcp_options& o = go();
  return (AsksMru(o) ? k_LenMru : 0) + (AsksAccm(o) ? k_LenAccm : 0) +
         (o.neg_chap ? k_LenChap : (o.neg_upap ? k_LenPap : 0)) + (o.neg_lqr ? k_LenLqr : 0) +
         (o.neg_cbcp ? k_LenCbcp : 0) + (o.neg_magicnumber ? k_LenMagic : 0) + (o.neg_pcompression ? k_LenVoid : 0) +
         (o.neg_accompression ? k_LenVoid : 0);
}

// The server's options as lcp_addci writes them, for an options record.
int BuildOptions(const lcp_options& o, u8* p) {
  u8* s = p;
  if (AsksMru(o)) {
    *p++ = CI_MRU, *p++ = k_LenMru;
    ppp_Put16(p, o.mru), p += 2;
  }
  if (AsksAccm(o)) {
    *p++ = CI_ASYNCMAP, *p++ = k_LenAccm;
    ppp_Put32(p, o.asyncmap), p += 4;
  }
  if (o.neg_chap) {
    *p++ = CI_AUTHTYPE, *p++ = k_LenChap;
    ppp_Put16(p, PPP_CHAP), p += 2;
    *p++ = o.chap_mdtype;
  } else if (o.neg_upap) {
    *p++ = CI_AUTHTYPE, *p++ = k_LenPap;
    ppp_Put16(p, PPP_PAP), p += 2;
  }
  if (o.neg_lqr) {
    *p++ = CI_QUALITY, *p++ = k_LenLqr;
    ppp_Put16(p, PPP_LQR), p += 2;
    *p++ = 0, *p++ = 0, *p++ = 0, *p++ = o.lqr_period;
  }
  if (o.neg_cbcp) *p++ = CI_CALLBACK, *p++ = k_LenCbcp, *p++ = 6;
  if (o.neg_magicnumber) {
    *p++ = CI_MAGICNUMBER, *p++ = k_LenMagic;
    ppp_Put32(p, o.magicnumber), p += 4;
  }
  if (o.neg_pcompression) *p++ = CI_PCOMPRESSION, *p++ = k_LenVoid;
  if (o.neg_accompression) *p++ = CI_ACCOMPRESSION, *p++ = k_LenVoid;
  return static_cast<int>(p - s);
}

void lcp_addci(fsm*, u8* p, int* len) {
  u8 tmp[64];
  const int n = BuildOptions(go(), tmp);
  const int take = n < *len ? n : *len;
  std::memcpy(p, tmp, static_cast<std::size_t>(take));
  *len = take;
}

int lcp_ackci(fsm*, const u8* p, int len) {
  u8 tmp[64];
  const int n = BuildOptions(go(), tmp);
  return n == len && std::memcmp(tmp, p, static_cast<std::size_t>(n)) == 0;
}

// One option of the server's request: type, its octets in the request.
struct Sent {
  u8 type;
  const u8* at;
  u8 len;
};
int SentOptions(const u8* req, int n, Sent* out) {
  int k = 0;
  for (int i = 0; i + 2 <= n && k < 8; i += req[i + 1]) out[k++] = Sent{req[i], req + i, req[i + 1]};
  return k;
}

int lcp_rejci(fsm* f, const u8* p, int len) {
  u8 tmp[64];
  const int n = BuildOptions(go(), tmp);
  Sent sent[8];
  const int k = SentOptions(tmp, n, sent);
  lcp_options t = go();
  int at = 0;
  for (int i = 0; i < k && at < len; ++i) {
    if (at + sent[i].len > len || std::memcmp(p + at, sent[i].at, sent[i].len) != 0) continue;
    switch (sent[i].type) {
      case CI_MRU:
        t.neg_mru = 0;
        break;
      case CI_ASYNCMAP:
        t.neg_asyncmap = 0;
        break;
      case CI_AUTHTYPE:
        t.neg_chap = 0, t.neg_upap = 0;
        break;
      case CI_QUALITY:
        t.neg_lqr = 0;
        break;
      case CI_CALLBACK:
        t.neg_cbcp = 0;
        break;
      case CI_MAGICNUMBER:
        t.neg_magicnumber = 0;
        break;
      case CI_PCOMPRESSION:
        t.neg_pcompression = 0;
        break;
      case CI_ACCOMPRESSION:
        t.neg_accompression = 0;
        break;
      default:
        break;
    }
    at += sent[i].len;
  }
  if (at != len) return 0;  // an option not asked for, or a changed value: a bad packet
  if (f->state != PPP_OPENED) lcp_gotoptions = t;
  return 1;
}

int lcp_nakci(fsm* f, const u8* p, int len) {
  lcp_options t = go();
  const lcp_options& o = go();
  int at = 0;
  auto next = [&](u8 type, int minlen) {
    return at + 2 <= len && p[at] == type && p[at + 1] >= minlen && at + p[at + 1] <= len;
  };
  if (AsksMru(o) && next(CI_MRU, k_LenMru)) {
    const u16 v = ppp_Get16(p + at + 2);
    if (v <= o.mru) t.mru = v;
    at += p[at + 1];
  }
  if (AsksAccm(o) && next(CI_ASYNCMAP, k_LenAccm)) {
    t.asyncmap = o.asyncmap | ppp_Get32(p + at + 2);
    at += p[at + 1];
  }
  if ((o.neg_chap || o.neg_upap) && next(CI_AUTHTYPE, k_LenPap)) {
    const bool suggestsPap = ppp_Get16(p + at + 2) == PPP_PAP;
    if (!o.neg_chap && suggestsPap) return 0;  // a Nak that suggests what was asked
    t.neg_chap = 0, t.neg_upap = 0;
    at += p[at + 1];
  }
  if (o.neg_lqr && next(CI_QUALITY, 4)) t.neg_lqr = 0, at += p[at + 1];
  if (o.neg_cbcp && next(CI_CALLBACK, 3)) t.neg_cbcp = 0, at += p[at + 1];
  if (o.neg_magicnumber && next(CI_MAGICNUMBER, k_LenMagic)) {
    t.magicnumber = ppp9_11Random() + 1u;
    at += p[at + 1];
  }
  if (o.neg_pcompression && next(CI_PCOMPRESSION, 2)) t.neg_pcompression = 0, at += p[at + 1];
  if (o.neg_accompression && next(CI_ACCOMPRESSION, 2)) t.neg_accompression = 0, at += p[at + 1];
  // Options the server did not ask for: each at most once; one it negotiates is a bad packet.
  bool seenMru = false;
  while (at + 2 <= len) {
    const u8 type = p[at], olen = p[at + 1];
    if (olen < 2 || at + olen > len) return 0;
    if (type == CI_MRU) {
      if (AsksMru(o) || seenMru || olen != k_LenMru) return 0;
      seenMru = true;
      const u16 v = ppp_Get16(p + at + 2);
      if (v < PPP_MRU) t.neg_mru = 1, t.mru = v;
    } else if ((type == CI_ASYNCMAP && AsksAccm(o)) || (type == CI_AUTHTYPE && (o.neg_chap || o.neg_upap)) ||
               (type == CI_MAGICNUMBER && o.neg_magicnumber)) {
      return 0;
    }
    at += olen;
  }
  if (f->state != PPP_OPENED) lcp_gotoptions = t;
  return 1;
}

// The PC's Configure-Request, answered option by option.
int lcp_reqci(fsm*, u8* inp, int* lenp, int reject_if_disagree) {
  const int len = *lenp;
  lcp_options& ho = lcp_hisoptions;
  std::memset(&ho, 0, sizeof ho);
  static u8 rej[PPP_FRAME_MAX], nak[PPP_FRAME_MAX];  // task data, not the task's stack
  int nrej = 0, nnak = 0;
  bool authAcked = false;
  for (int at = 0; at < len;) {
    const u8* o = inp + at;
    const int rest = len - at;
    if (rest < 2 || o[1] < 2 || o[1] > rest) {
      // A malformed option: the rest of the packet is rejected.
      std::memcpy(rej + nrej, o, static_cast<std::size_t>(rest));
      nrej += rest;
      break;
    }
    const u8 olen = o[1];
    bool reject = false;
    switch (o[0]) {
      case CI_ASYNCMAP:
        if (olen == k_LenAccm) {
          ho.neg_asyncmap = 1;
          ho.asyncmap = ppp_Get32(o + 2);
        } else {
          reject = true;
        }
        break;
      case CI_AUTHTYPE: {
        if (olen < k_LenPap || authAcked) {
          reject = true;
          break;
        }
        const u16 proto = ppp_Get16(o + 2);
        if (proto == PPP_PAP && olen == k_LenPap) {
          ho.neg_upap = 1;
          authAcked = true;
        } else if (proto == PPP_CHAP && olen == k_LenChap && (o[4] == CHAP_DIGEST_MD5 || o[4] == CHAP_MICROSOFT)) {
          ho.neg_chap = 1;
          ho.chap_mdtype = o[4];
          authAcked = true;
        } else if (reject_if_disagree) {
          reject = true;
        } else {
          u8* q = nak + nnak;
          q[0] = CI_AUTHTYPE, q[1] = k_LenChap;
          ppp_Put16(q + 2, PPP_CHAP);
          q[4] = CHAP_DIGEST_MD5;
          nnak += k_LenChap;
        }
        break;
      }
      default:  // MRU, magic number, quality, callback, the compressions and every other
        reject = true;
        break;
    }
    if (reject) {
      std::memcpy(rej + nrej, o, olen);
      nrej += olen;
    }
    at += olen;
  }
  const int room = PPP_FRAME_MAX - 12;
  if (nrej > 0) {
    std::memcpy(inp, rej, static_cast<std::size_t>(nrej));
    *lenp = nrej;
    return CONFREJ;
  }
  if (nnak > 0) {
    if (nnak > room) nnak = room;
    std::memcpy(inp, nak, static_cast<std::size_t>(nnak));
    *lenp = nnak;
    return CONFNAK;
  }
  return CONFACK;
}

void lcp_up(fsm*) {
  lcp_options& ho = lcp_hisoptions;
  if (!lcp_gotoptions.neg_magicnumber) lcp_gotoptions.magicnumber = 0;
  if (!ho.neg_magicnumber) ho.magicnumber = 0;
  v_Gppp.v_Saccm = ho.neg_asyncmap ? ho.asyncmap : 0xFFFFFFFF;
  v_Gppp.v_Raccm = lcp_gotoptions.neg_asyncmap ? lcp_gotoptions.asyncmap : 0xFFFFFFFF;
  if (ho.neg_mru) v_Gppp.v_PeerMru = ho.mru;
}

void lcp_down(fsm*) {
  ipcp_lowerdown();
  upap_lowerdown();
  ChapLowerDown();
  ipcp_close("LCP down");
  v_Gppp.v_Saccm = 0xFFFFFFFF;
  v_Gppp.v_Raccm = lcp_gotoptions.neg_asyncmap ? lcp_gotoptions.asyncmap : 0xFFFFFFFF;
  v_Gppp.v_PeerMru = PPP_MRU;
}

void lcp_finished(fsm*) { ppp_EndOfLink(); }

int lcp_extcode(fsm* f, int code, int id, u8* inp, int len) {
  switch (code) {
    case PROTREJ:
      if (f->state == PPP_OPENED && len >= 2 && ppp_Get16(inp) == PPP_IPCP) ipcp_protrej();
      return 1;
    case ECHOREQ:
      if (f->state == PPP_OPENED && len >= 4) {
        ppp_Put32(inp, lcp_gotoptions.neg_magicnumber ? lcp_gotoptions.magicnumber : 0);
        fsm_sdata(f, ECHOREP, static_cast<u8>(id), inp, len);
      }
      return 1;
    case ECHOREP:
    case DISCREQ:
      return 1;
    default:
      return 0;
  }
}

const fsm_callbacks lcp_callbacks = {lcp_resetci,  lcp_cilen, lcp_addci, lcp_ackci,   lcp_nakci,
                                     lcp_rejci,    lcp_reqci, lcp_up,    lcp_down,    [](fsm*) {},
                                     lcp_finished, nullptr,   nullptr,   lcp_extcode, "LCP"};

}  // namespace

void ppp_lcp_init() {
  fsm_init(&lcp_fsm);
  lcp_fsm.protocol = PPP_LCP;
  lcp_fsm.callbacks = &lcp_callbacks;
  lcp_options& w = lcp_wantoptions;
  std::memset(&w, 0, sizeof w);
  w.silent = 1;
  w.neg_mru = 1;
  w.mru = PPP_MRU;
  w.neg_asyncmap = 1;
  w.asyncmap = k_WantedAccm;
  w.neg_upap = 1;
  w.chap_mdtype = CHAP_DIGEST_MD5;
  lcp_options& a = lcp_allowoptions;
  std::memset(&a, 0, sizeof a);
  a.mru = 16384;
  a.neg_asyncmap = 1;
  a.asyncmap = k_WantedAccm;
  a.neg_upap = 1;
  a.neg_chap = 1;
  a.chap_mdtype = CHAP_DIGEST_MD5;
  std::memset(xmit_accm, 0, sizeof xmit_accm);
  xmit_accm[3] = 0x60000000;
  lcp_gotoptions = w;
  std::memset(&lcp_hisoptions, 0, sizeof lcp_hisoptions);
}

void lcp_open() {
  const lcp_options& w = lcp_wantoptions;
  lcp_fsm.flags = static_cast<u8>((w.passive ? OPT_PASSIVE : 0) | (w.silent ? OPT_SILENT : 0));
  fsm_open(&lcp_fsm);
}

void lcp_close(const char* reason) {
  if (lcp_fsm.state == PPP_STOPPED && (lcp_fsm.flags & (OPT_PASSIVE | OPT_SILENT))) {
    lcp_fsm.state = PPP_CLOSED;
    lcp_finished(&lcp_fsm);
  } else {
    fsm_close(&lcp_fsm, reason);
  }
}

void lcp_lowerup() {
  v_Gppp.v_Saccm = 0xFFFFFFFF;
  v_Gppp.v_Raccm = k_WantedAccm;
  v_Gppp.v_PeerMru = PPP_MRU;
  lcp_allowoptions.asyncmap = xmit_accm[0];
  fsm_lowerup(&lcp_fsm);
}

void lcp_lowerdown() { fsm_lowerdown(&lcp_fsm); }
void lcp_input(u8* p, int len) { fsm_input(&lcp_fsm, p, len); }

void lcp_sprotrej(const u8* p, int len) {
  lcp_fsm.id = static_cast<u8>(lcp_fsm.id + 1);
  fsm_sdata(&lcp_fsm, PROTREJ, lcp_fsm.id, p, len);
}
