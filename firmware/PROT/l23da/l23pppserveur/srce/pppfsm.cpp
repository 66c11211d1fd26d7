// PPP server: the option negotiation automaton of RFC 1661 (section 4.1), shared by LCP and
// IPCP through their callback tables.
#include <cstring>

#include "ppp_priv.h"

namespace {

void Call(void (*pp_Fn)(fsm*), fsm* f) {
  if (pp_Fn != nullptr) pp_Fn(f);
}

void StopTimer(fsm* f) { ppp9_1MacroStopTimer(f->protocol); }

void SendTermReq(fsm* f) {
  f->id = static_cast<u8>(f->id + 1);
  f->reqid = f->id;
  fsm_sdata(f, TERMREQ, f->reqid, f->term_reason, f->term_reason_len);
  ppp9_0MacroStartRetransmissionTimer(f, f->timeouttime);
  --f->retransmits;
}

void TerminateLayer(fsm* f, u8 vp_NextState) {
  if (f->state != PPP_OPENED) {
    StopTimer(f);
  } else {
    Call(f->callbacks->down, f);
  }
  f->retransmits = static_cast<s8>(f->maxtermtransmits);
  SendTermReq(f);
  f->state = vp_NextState;
}

// The peer's packet makes the automaton ask again: a new Configure-Request; from Ack-Rcvd and
// Opened (which first goes down) back to Req-Sent, Req-Sent and Ack-Sent stay.
void NewRequest(fsm* f) {
  if (f->state == PPP_OPENED) {
    Call(f->callbacks->down, f);
  } else {
    StopTimer(f);
  }
  fsm_sconfreq(f, 0);
  if (f->state == PPP_ACKRCVD || f->state == PPP_OPENED) f->state = PPP_REQSENT;
}

// Configure-Request from the peer.
void RConfReq(fsm* f, u8 id, u8* inp, int len) {
  switch (f->state) {
    case PPP_CLOSED:
      fsm_sdata(f, TERMACK, id, nullptr, 0);
      return;
    case PPP_CLOSING:
    case PPP_STOPPING:
      return;
    case PPP_OPENED:
      Call(f->callbacks->down, f);
      fsm_sconfreq(f, 0);
      break;
    case PPP_STOPPED:
      fsm_sconfreq(f, 0);
      f->state = PPP_REQSENT;
      break;
    default:
      break;
  }
  if (f->state == PPP_OPENED) f->state = PPP_REQSENT;
  int code;
  if (f->callbacks->reqci != nullptr) {
    code = f->callbacks->reqci(f, inp, &len, f->nakloops >= f->maxnakloops);
  } else {
    code = len > 0 ? CONFREJ : CONFACK;
  }
  fsm_sdata(f, static_cast<u8>(code), id, inp, len);
  if (code == CONFACK) {
    if (f->state == PPP_ACKRCVD) {
      StopTimer(f);
      f->state = PPP_OPENED;
      Call(f->callbacks->up, f);
    } else {
      f->state = PPP_ACKSENT;
    }
    f->nakloops = 0;
  } else {
    if (f->state != PPP_ACKRCVD) f->state = PPP_REQSENT;
    if (code == CONFNAK) ++f->nakloops;
  }
}

void RConfAck(fsm* f, u8 id, const u8* inp, int len) {
  if (id != f->reqid || f->seen_ack) return;
  const bool ok = f->callbacks->ackci != nullptr ? f->callbacks->ackci(f, inp, len) != 0 : len == 0;
  if (!ok) return;
  f->seen_ack = 1;
  switch (f->state) {
    case PPP_CLOSED:
    case PPP_STOPPED:
      fsm_sdata(f, TERMACK, id, nullptr, 0);
      break;
    case PPP_REQSENT:
      f->state = PPP_ACKRCVD;
      f->retransmits = static_cast<s8>(f->maxconfreqtransmits);
      break;
    case PPP_ACKSENT:
      StopTimer(f);
      f->state = PPP_OPENED;
      f->retransmits = static_cast<s8>(f->maxconfreqtransmits);
      Call(f->callbacks->up, f);
      break;
    case PPP_ACKRCVD:
    case PPP_OPENED:
      NewRequest(f);
      break;
    default:
      break;
  }
}

void RConfNakRej(fsm* f, u8 code, u8 id, const u8* inp, int len) {
  if (id != f->reqid || f->seen_ack) return;
  int (*check)(fsm*, const u8*, int) = code == CONFNAK ? f->callbacks->nakci : f->callbacks->rejci;
  if (check == nullptr || check(f, inp, len) == 0) return;
  f->seen_ack = 1;
  switch (f->state) {
    case PPP_CLOSED:
    case PPP_STOPPED:
      fsm_sdata(f, TERMACK, id, nullptr, 0);
      break;
    case PPP_REQSENT:
    case PPP_ACKSENT:
    case PPP_ACKRCVD:
    case PPP_OPENED:
      NewRequest(f);
      break;
    default:
      break;
  }
}

void RTermReq(fsm* f, u8 id) {
  switch (f->state) {
    case PPP_ACKRCVD:
    case PPP_ACKSENT:
      f->state = PPP_REQSENT;
      break;
    case PPP_OPENED:
      Call(f->callbacks->down, f);
      f->retransmits = 0;
      f->state = PPP_STOPPING;
      ppp9_0MacroStartRetransmissionTimer(f, f->timeouttime);
      break;
    default:
      break;
  }
  fsm_sdata(f, TERMACK, id, nullptr, 0);
}

void RTermAck(fsm* f) {
  switch (f->state) {
    case PPP_CLOSING:
      StopTimer(f);
      f->state = PPP_CLOSED;
      Call(f->callbacks->finished, f);
      break;
    case PPP_STOPPING:
      StopTimer(f);
      f->state = PPP_STOPPED;
      Call(f->callbacks->finished, f);
      break;
    case PPP_ACKRCVD:
      f->state = PPP_REQSENT;
      break;
    case PPP_OPENED:
      NewRequest(f);
      break;
    default:
      break;
  }
}

}  // namespace

void fsm_init(fsm* f) {
  f->state = PPP_INITIAL;
  f->flags = 0;
  f->id = 0;
  f->reqid = 0;
  f->seen_ack = 0;
  f->timeouttime = 3;
  f->maxconfreqtransmits = 6;
  f->maxtermtransmits = 2;
  f->maxnakloops = 5;
  f->nakloops = 0;
  f->retransmits = 0;
  f->term_reason = nullptr;
  f->term_reason_len = 0;
}

void fsm_lowerup(fsm* f) {
  switch (f->state) {
    case PPP_INITIAL:
      f->state = PPP_CLOSED;
      break;
    case PPP_STARTING:
      if (f->flags & OPT_SILENT) {
        f->state = PPP_STOPPED;
      } else {
        fsm_sconfreq(f, 0);
        f->state = PPP_REQSENT;
      }
      break;
    default:
      break;
  }
}

void fsm_lowerdown(fsm* f) {
  switch (f->state) {
    case PPP_CLOSED:
      f->state = PPP_INITIAL;
      break;
    case PPP_STOPPED:
      f->state = PPP_STARTING;
      Call(f->callbacks->starting, f);
      break;
    case PPP_CLOSING:
      f->state = PPP_INITIAL;
      StopTimer(f);
      break;
    case PPP_STOPPING:
    case PPP_REQSENT:
    case PPP_ACKRCVD:
    case PPP_ACKSENT:
      f->state = PPP_STARTING;
      StopTimer(f);
      break;
    case PPP_OPENED:
      Call(f->callbacks->down, f);
      f->state = PPP_STARTING;
      break;
    default:
      break;
  }
}

void fsm_open(fsm* f) {
  switch (f->state) {
    case PPP_INITIAL:
      f->state = PPP_STARTING;
      Call(f->callbacks->starting, f);
      break;
    case PPP_CLOSED:
      if (f->flags & OPT_SILENT) {
        f->state = PPP_STOPPED;
      } else {
        fsm_sconfreq(f, 0);
        f->state = PPP_REQSENT;
      }
      break;
    case PPP_CLOSING:
      f->state = PPP_STOPPING;
      [[fallthrough]];
    case PPP_STOPPED:
    case PPP_OPENED:
      if (f->flags & OPT_RESTART) {
        fsm_lowerdown(f);
        fsm_lowerup(f);
      }
      break;
    default:
      break;
  }
}

void fsm_close(fsm* f, const char* reason) {
  f->term_reason = reinterpret_cast<const u8*>(reason);
  f->term_reason_len = reason == nullptr ? 0 : static_cast<u8>(std::strlen(reason));
  switch (f->state) {
    case PPP_STARTING:
      f->state = PPP_INITIAL;
      break;
    case PPP_STOPPED:
      f->state = PPP_CLOSED;
      break;
    case PPP_STOPPING:
      f->state = PPP_CLOSING;
      break;
    case PPP_REQSENT:
    case PPP_ACKRCVD:
    case PPP_ACKSENT:
    case PPP_OPENED:
      TerminateLayer(f, PPP_CLOSING);
      break;
    default:
      break;
  }
}

void fsm_timeout(fsm* f) {
  switch (f->state) {
    case PPP_CLOSING:
    case PPP_STOPPING:
      if (f->retransmits <= 0) {
        f->state = f->state == PPP_CLOSING ? PPP_CLOSED : PPP_STOPPED;
        Call(f->callbacks->finished, f);
      } else {
        SendTermReq(f);
      }
      break;
    case PPP_REQSENT:
    case PPP_ACKRCVD:
    case PPP_ACKSENT:
      if (f->retransmits <= 0) {
        f->state = PPP_STOPPED;
        if (!(f->flags & OPT_PASSIVE)) Call(f->callbacks->finished, f);
      } else {
        Call(f->callbacks->retransmit, f);
        fsm_sconfreq(f, 1);
        if (f->state == PPP_ACKRCVD) f->state = PPP_REQSENT;
      }
      break;
    default:
      break;
  }
}

void fsm_sconfreq(fsm* f, int retransmit) {
  if (f->state != PPP_REQSENT && f->state != PPP_ACKRCVD && f->state != PPP_ACKSENT) {
    Call(f->callbacks->resetci, f);
    f->nakloops = 0;
  }
  if (!retransmit) {
    f->retransmits = static_cast<s8>(f->maxconfreqtransmits);
    f->id = static_cast<u8>(f->id + 1);
    f->reqid = f->id;
  }
  f->seen_ack = 0;
  u8* out = ppp_SigFrame() + 9;
  int cilen = 0;
  if (f->callbacks->cilen != nullptr && f->callbacks->addci != nullptr) {
    cilen = f->callbacks->cilen(f);
    const int room = v_Gppp.v_PeerMru - PPP_HEADERLEN;
    if (cilen > room) cilen = room;
    f->callbacks->addci(f, out, &cilen);
  }
  fsm_sdata(f, CONFREQ, f->reqid, out, cilen);
  --f->retransmits;
  ppp9_0MacroStartRetransmissionTimer(f, f->timeouttime);
}

void fsm_input(fsm* f, u8* inpacket, int l) {
  if (l < PPP_HEADERLEN) return;
  const u8 code = inpacket[0];
  const u8 id = inpacket[1];
  const int len = ppp_Get16(inpacket + 2);
  if (len < PPP_HEADERLEN || len > l) return;
  if (f->state == PPP_INITIAL || f->state == PPP_STARTING) return;
  u8* inp = inpacket + PPP_HEADERLEN;
  const int dlen = len - PPP_HEADERLEN;
  switch (code) {
    case CONFREQ:
      RConfReq(f, id, inp, dlen);
      break;
    case CONFACK:
      RConfAck(f, id, inp, dlen);
      break;
    case CONFNAK:
    case CONFREJ:
      RConfNakRej(f, code, id, inp, dlen);
      break;
    case TERMREQ:
      RTermReq(f, id);
      break;
    case TERMACK:
      RTermAck(f);
      break;
    case CODEREJ:
      if (dlen >= PPP_HEADERLEN && f->state == PPP_ACKRCVD) f->state = PPP_REQSENT;
      break;
    default:
      if (f->callbacks->extcode == nullptr || !f->callbacks->extcode(f, code, id, inp, dlen)) {
        f->id = static_cast<u8>(f->id + 1);
        fsm_sdata(f, CODEREJ, f->id, inpacket, len);
      }
      break;
  }
}
