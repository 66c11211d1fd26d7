// The PPP client's authentication phase: PAP (RFC 1334), CHAP with MD5 (RFC 1994) and MS-CHAP
// version 1 (RFC 2433). The handset only proves itself; it never asks the peer to.
#include <cstring>

#include "basictypes.h"
#include "enip.h"
#include "enip_crypto.h"
#include "enip_ppp.h"

namespace {
constexpr u8 PAP_AUTH_REQ = 1, PAP_AUTH_ACK = 2, PAP_AUTH_NAK = 3;
constexpr u8 CHAP_CHALLENGE = 1, CHAP_RESPONSE = 2, CHAP_SUCCESS = 3, CHAP_FAILURE = 4;
constexpr u8 kPapTries = 3;

TAuth* Auth(TPPPProtocol* pp) { return reinterpret_cast<TAuth*>(pp); }

void SetState(TAuth* a, AutoState s) {
  if (s == ENIP_CLASS_DOWN || s == ENIP_CLASS_UP) enip_timer_cancel(&a->itsTimer);
  enip_ppp_proto_change_state(&a->itsProtocol, s);
}

void Fail(TAuth* a, PPPFailureCause vp_Cause) {
  enip_ppph_set_failure_cause(a->itsProtocol.itsPPP, vp_Cause);
  SetState(a, ENIP_CLASS_DOWN);
}

bool Credentials(TAuth* a) { return enip_param_query(&a->itsAuthParam.itsParam) == ENIP_PARAM_KNOWN; }

void PapSendRequest(TAuth* a) {
  if (!Credentials(a)) {
    Fail(a, PPP_FC_NO_CREDENTIALS);
    return;
  }
  const TAuthParam& c = a->itsAuthParam;
  const u32 nu = static_cast<u32>(std::strlen(c.itsUsername)), np = static_cast<u32>(std::strlen(c.itsPassword));
  const u32 len = 6 + nu + np;
  a->itsLastFrameID = static_cast<u8>(a->itsLastFrameID + 1);
  TPPP* p = a->itsProtocol.itsPPP;
  TPacket* f = enip_ppph_allocate(p, len, false);
  if (!f) {
    enip_log_warn(PPP_MODULE_AUTH, PPP_WARN_NO_PACKET);
    return;
  }
  u8* d = f->itsData;
  d[0] = PAP_AUTH_REQ;
  d[1] = a->itsLastFrameID;
  enip_ipc_put_u16(d + 2, static_cast<u16>(len));
  d[4] = static_cast<u8>(nu);
  std::memcpy(d + 5, c.itsUsername, nu);
  d[5 + nu] = static_cast<u8>(np);
  std::memcpy(d + 6 + nu, c.itsPassword, np);
  enip_ppph_write(p, f, PPP_PROTO_PAP);
}

void ChapSendResponse(TAuth* a) {
  if (!Credentials(a)) {
    Fail(a, PPP_FC_NO_CREDENTIALS);
    return;
  }
  const char* name = a->itsAuthParam.itsUsername;
  const u32 nn = static_cast<u32>(std::strlen(name));
  const u32 len = 5 + a->itsLastHashLen + nn;
  TPPP* p = a->itsProtocol.itsPPP;
  if (TPacket* f = enip_ppph_allocate(p, len, false)) {
    u8* d = f->itsData;
    d[0] = CHAP_RESPONSE;
    d[1] = a->itsLastFrameID;
    enip_ipc_put_u16(d + 2, static_cast<u16>(len));
    d[4] = a->itsLastHashLen;
    std::memcpy(d + 5, a->itsLastHash, a->itsLastHashLen);
    std::memcpy(d + 5 + a->itsLastHashLen, name, nn);
    enip_ppph_write(p, f, PPP_PROTO_CHAP);
  } else {
    enip_log_warn(PPP_MODULE_AUTH, PPP_WARN_NO_PACKET);
  }
  enip_timer_start(&a->itsTimer, PPP_RESTART_MS);
}

// The MS-CHAP response value: 24 octets of LAN Manager response (zero), the NT response and
// the flag that says to use it.
bool MschapValue(TAuth* a, const u8* pp_Challenge, const char* pp_Password) {
  const u32 np = static_cast<u32>(std::strlen(pp_Password));
  if (np > MSCHAP_PASSWORD_MAX) return false;
  std::memset(a->itsLastHash, 0, sizeof a->itsLastHash);
  mschap_nt_response(pp_Challenge, pp_Password, np, a->itsLastHash + 24);
  a->itsLastHash[48] = 1;
  a->itsLastHashLen = MSCHAP_VALUE_LEN;
  return true;
}

void ChapChallenge(TAuth* a, TPacket* f) {
  const u8* d = f->itsData;
  const u32 n = f->itsDataLen;
  if (n < 6 || d[4] + 5u > n) {
    enip_log_warn(PPP_MODULE_AUTH, PPP_WARN_MALFORMED);
    return;
  }
  if (!Credentials(a)) {
    Fail(a, PPP_FC_NO_CREDENTIALS);
    return;
  }
  a->itsLastFrameID = d[1];
  const u8 size = d[4];
  const char* pw = a->itsAuthParam.itsPassword;
  if (a->itsCHAPAlgo == CHAP_MSCHAP) {
    // RFC 2433 challenges are 8 octets; a shorter one is malformed.
    if (size < 8) {
      enip_log_warn(PPP_MODULE_AUTH, PPP_WARN_MALFORMED);
      return;
    }
    if (!MschapValue(a, d + 5, pw)) {
      enip_log_warn(PPP_MODULE_AUTH, PPP_WARN_PASSWORD);
      Fail(a, PPP_FC_NO_CREDENTIALS);
      return;
    }
  } else {
    enip_chap_md5_value(d[1], pw, static_cast<u32>(std::strlen(pw)), d + 5, size, a->itsLastHash);
    a->itsLastHashLen = MD5_VALUE_LEN;
  }
  ChapSendResponse(a);
}

void AuthFrame(TPPPProtocol* pr, TPacket* f) {
  TAuth* a = Auth(pr);
  const AutoState cls = enip_ppp_proto_class(pr);
  const bool chap = pr->itsPPP->itsReadingProto == PPP_PROTO_CHAP;
  if (!chap && (pr->itsPPP->itsReadingProto != PPP_PROTO_PAP || cls != ENIP_CLASS_STARTING || f->itsDataLen < 4)) {
    enip_packet_release(f);
    return;
  }
  const u8 code = f->itsData[0];
  if (!chap) {
    if (code == PAP_AUTH_ACK)
      SetState(a, ENIP_CLASS_UP);
    else if (code == PAP_AUTH_NAK)
      Fail(a, PPP_FC_AUTH_REFUSED);
    else
      enip_timer_cancel(&a->itsTimer);
    enip_packet_release(f);
    return;
  }
  if (f->itsDataLen < 4 || c_read_u16(f->itsData + 2) != f->itsDataLen) {
    enip_log_warn(PPP_MODULE_AUTH, PPP_WARN_MALFORMED);
    enip_packet_release(f);
    return;
  }
  if (code == CHAP_CHALLENGE && cls != ENIP_CLASS_DOWN) {
    ChapChallenge(a, f);
  } else if (code == CHAP_SUCCESS && cls == ENIP_CLASS_STARTING) {
    SetState(a, ENIP_CLASS_UP);
  } else if (code == CHAP_FAILURE && cls != ENIP_CLASS_DOWN) {
    Fail(a, PPP_FC_AUTH_REFUSED);
  }
  enip_packet_release(f);
}

void AuthRun(TPPPProtocol* pr) {
  TAuth* a = Auth(pr);
  if (enip_ppp_proto_class(pr) != ENIP_CLASS_STARTING) return;
  if (pr->itsProto == PPP_PROTO_PAP) {
    if (!a->itsfSent) {
      a->itsfSent = true;
      --a->itsTryCount;
      PapSendRequest(a);
      if (enip_ppp_proto_class(pr) == ENIP_CLASS_STARTING) enip_timer_start(&a->itsTimer, PPP_RESTART_MS);
      return;
    }
    if (!enip_timer_expired(&a->itsTimer)) return;
    enip_log_warn(PPP_MODULE_AUTH, PPP_WARN_TIMEOUT);
    if (a->itsTryCount == 0) {
      Fail(a, PPP_FC_NO_ANSWER);
      return;
    }
    --a->itsTryCount;
    PapSendRequest(a);
    if (enip_ppp_proto_class(pr) == ENIP_CLASS_STARTING) enip_timer_start(&a->itsTimer, PPP_RESTART_MS);
    return;
  }
  if (enip_timer_expired(&a->itsTimer)) {
    enip_log_warn(PPP_MODULE_AUTH, PPP_WARN_TIMEOUT);
    ChapSendResponse(a);  // restarts the timer
  }
}

void AuthDown(TPPPProtocol* pr, bool afImmediately) { enip_auth_down(Auth(pr), afImmediately); }
}  // namespace

void enip_chap_md5_value(u8 vp_Id, const char* pp_Secret, u32 vp_SecretLen, const u8* pp_Challenge, u32 vp_Size,
                         u8 pp_Out[16]) {
  MD5_CTX md5;
  MD5Init(&md5);
  MD5Update(&md5, &vp_Id, 1);
  MD5Update(&md5, reinterpret_cast<const u8*>(pp_Secret), vp_SecretLen);
  MD5Update(&md5, pp_Challenge, vp_Size);
  MD5Final(pp_Out, &md5);
}

void enip_auth_init(TAuth* pp_Auth, TPPP* pp_PPP) {
  TPPPProtocol& pr = pp_Auth->itsProtocol;
  pr.itsState = ENIP_CLASS_DOWN;
  pr.itsPPP = pp_PPP;
  pr.itsProto = 0;
  pr.itsReadFrameProc = AuthFrame;
  pr.itsRunProc = AuthRun;
  pr.itsDownProc = AuthDown;
  pp_Auth->itsTryCount = kPapTries;
  enip_timer_init(&pp_Auth->itsTimer, &pp_PPP->itsModule);
  enip_param_init(&pp_Auth->itsAuthParam.itsParam, &pp_PPP->itsModule, 3, nullptr);
}

u16 enip_auth_up(TAuth* pp_Auth) {
  if (enip_ppp_proto_class(&pp_Auth->itsProtocol) != ENIP_CLASS_DOWN) return ENIP_OK;
  pp_Auth->itsLastFrameID = 0;
  pp_Auth->itsTryCount = kPapTries;
  pp_Auth->itsfSent = false;
  pp_Auth->itsLastHashLen = 0;
  SetState(pp_Auth, ENIP_CLASS_STARTING);
  return ENIP_OK;
}

void enip_auth_down(TAuth* pp_Auth, bool) {
  const AutoState cls = enip_ppp_proto_class(&pp_Auth->itsProtocol);
  if (cls == ENIP_CLASS_STARTING || cls == ENIP_CLASS_UP) SetState(pp_Auth, ENIP_CLASS_DOWN);
  std::memset(pp_Auth->itsLastHash, 0, sizeof pp_Auth->itsLastHash);
}
