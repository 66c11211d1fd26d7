// PPP server: the PAP (RFC 1334) and CHAP (RFC 1994) authenticators.
//
// The server acknowledges every login: it cannot check the PC's user name and password, the
// network does. The PC's Authenticate-Request (or the Challenge and the PC's Response) is
// kept and carried to the network in the PDP context activation's protocol configuration
// options, and the activation's outcome decides whether the link comes up.
#include <cstring>

#include "ppp_priv.h"

upap_state upap;
chap_state chap;

namespace {

constexpr u8 UPAP_AUTHREQ = 1, UPAP_AUTHACK = 2, UPAP_AUTHNAK = 3;
constexpr u8 CHAP_CHALLENGE = 1, CHAP_RESPONSE = 2, CHAP_SUCCESS = 3;
constexpr char k_LoginOk[] = "Login OK";
constexpr char k_Welcome[] = "Welcome";
constexpr u8 k_ChapName[] = {'P', 'P', 'P', 'S'};

// A packet of this protocol whose header is plausible: its length, or 0.
int PacketLength(const u8* p, int len) {
  if (len < PPP_HEADERLEN) return 0;
  const int l = ppp_Get16(p + 2);
  return l >= PPP_HEADERLEN && l <= len ? l : 0;
}

void Send(u16 vp_Protocol, u8 vp_Code, u8 vp_Id, const u8* pp_Data, int vp_Len) {
  fsm f{};
  f.protocol = vp_Protocol;
  fsm_sdata(&f, vp_Code, vp_Id, pp_Data, vp_Len);
}

void UpapReply(u8 vp_Code, u8 vp_Id, const char* pp_Msg) {
  u8 d[1 + sizeof k_LoginOk];
  const u8 n = static_cast<u8>(pp_Msg == nullptr ? 0 : std::strlen(pp_Msg));
  d[0] = n;
  if (n > 0) std::memcpy(d + 1, pp_Msg, n);
  Send(PPP_PAP, vp_Code, vp_Id, d, 1 + n);
}

void ChapSendChallenge() {
  chap_state& c = chap;
  u8 pkt[PPP_HEADERLEN + 1 + CHAP_CHALLENGE_MAX + sizeof k_ChapName];
  const int len = PPP_HEADERLEN + 1 + c.chal_len + static_cast<int>(sizeof k_ChapName);
  pkt[0] = CHAP_CHALLENGE;
  pkt[1] = c.chal_id;
  ppp_Put16(pkt + 2, static_cast<u16>(len));
  pkt[4] = c.chal_len;
  std::memcpy(pkt + 5, c.challenge, c.chal_len);
  std::memcpy(pkt + 5 + c.chal_len, k_ChapName, sizeof k_ChapName);
  ppp_SaveCopy(&v_Gppp.p_ChapChallenge, &v_Gppp.v_ChapChallengeLength, pkt, len);
  Send(PPP_CHAP, CHAP_CHALLENGE, c.chal_id, pkt + PPP_HEADERLEN, len - PPP_HEADERLEN);
  ppp9_10MacroStartCHAPTimer(&c);
  ++c.chal_transmits;
}

void ChapNewChallenge() {
  chap_state& c = chap;
  c.chal_len = static_cast<u8>(CHAP_CHALLENGE_MIN + ppp9_11Random() % (CHAP_CHALLENGE_MAX - CHAP_CHALLENGE_MIN + 1));
  c.chal_id = ++c.id;
  c.chal_transmits = 0;
  for (u8 i = 0; i < c.chal_len; ++i) c.challenge[i] = static_cast<u8>(ppp9_11Random());
}

// A new challenge sent; the server waits for the PC's response.
void ChapChallenge() {
  ChapNewChallenge();
  ChapSendChallenge();
  chap.serverstate = CHAPSS_INITIAL_CHAL;
}

}  // namespace

void upap_init() {
  upap.us_serverstate = UPAPSS_INITIAL;
  upap.us_id = 0;
  upap.us_reqtimeout = 30;
}

void upap_lowerup() {
  if (upap.us_serverstate == UPAPSS_INITIAL) {
    upap.us_serverstate = UPAPSS_CLOSED;
  } else if (upap.us_serverstate == UPAPSS_PENDING) {
    upap.us_serverstate = UPAPSS_LISTEN;
    ppp9_9MacroStartPAPTimer(&upap);
  }
}

void upap_lowerdown() {
  if (upap.us_serverstate == UPAPSS_LISTEN) ppp9_1MacroStopTimer(PPP_PAP);
  upap.us_serverstate = UPAPSS_INITIAL;
}

void upap_authpeer() {
  if (upap.us_serverstate == UPAPSS_INITIAL || upap.us_serverstate == UPAPSS_PENDING) {
    upap.us_serverstate = UPAPSS_PENDING;
    return;
  }
  upap.us_serverstate = UPAPSS_LISTEN;
  ppp9_9MacroStartPAPTimer(&upap);
}

void upap_input(const u8* p, int len) {
  const int l = PacketLength(p, len);
  if (l == 0 || p[0] != UPAP_AUTHREQ) return;
  // Kept whole for the activation request (user name and password go to the network).
  ppp_SaveCopy(&v_Gppp.p_PapAuthReq, &v_Gppp.v_PapAuthReqLength, p, l);
  switch (upap.us_serverstate) {
    case UPAPSS_LISTEN:
      UpapReply(UPAP_AUTHACK, p[1], k_LoginOk);
      upap.us_serverstate = UPAPSS_OPEN;
      ppp9_1MacroStopTimer(PPP_PAP);
      break;
    case UPAPSS_OPEN:
      UpapReply(UPAP_AUTHACK, p[1], nullptr);
      break;
    case UPAPSS_BADAUTH:
      UpapReply(UPAP_AUTHNAK, p[1], nullptr);
      break;
    default:
      break;
  }
}

void upap_reqtimeout() {
  if (upap.us_serverstate != UPAPSS_LISTEN) return;
  lcp_close("Authentication failed, ");
  upap.us_serverstate = UPAPSS_BADAUTH;
}

void ChapInit() {
  std::memset(&chap, 0, sizeof chap);
  chap.serverstate = CHAPSS_INITIAL;
  chap.timeouttime = 3;
  chap.max_transmits = 10;
}

void ChapLowerUp() {
  if (chap.serverstate == CHAPSS_INITIAL) {
    chap.serverstate = CHAPSS_CLOSED;
  } else if (chap.serverstate == CHAPSS_PENDING) {
    ChapChallenge();
  }
}

void ChapLowerDown() {
  if (chap.serverstate == CHAPSS_INITIAL_CHAL || chap.serverstate == CHAPSS_RECHALLENGE) ppp9_1MacroStopTimer(PPP_CHAP);
  chap.serverstate = CHAPSS_INITIAL;
}

void ChapAuthPeer(const char*, u8 digest) {
  chap.chal_name = k_ChapName;
  chap.chal_type = digest;
  if (chap.serverstate == CHAPSS_INITIAL || chap.serverstate == CHAPSS_PENDING) {
    chap.serverstate = CHAPSS_PENDING;
    return;
  }
  ChapChallenge();
}

void ChapChallengeTimeout() {
  if (chap.serverstate != CHAPSS_INITIAL_CHAL && chap.serverstate != CHAPSS_RECHALLENGE) return;
  if (chap.chal_transmits >= chap.max_transmits) {
    chap.serverstate = CHAPSS_BADAUTH;
    lcp_close("Peer failed to answer to CHAP challenge");
    return;
  }
  ChapSendChallenge();
}

void ChapInput(const u8* p, int len) {
  const int l = PacketLength(p, len);
  if (l == 0 || p[0] != CHAP_RESPONSE) return;
  ppp_SaveCopy(&v_Gppp.p_ChapResponse, &v_Gppp.v_ChapResponseLength, p, l);
  ppp9_1MacroStopTimer(PPP_CHAP);
  chap.serverstate = CHAPSS_OPEN;
  Send(PPP_CHAP, CHAP_SUCCESS, chap.chal_id, reinterpret_cast<const u8*>(k_Welcome), sizeof k_Welcome - 1);
}
