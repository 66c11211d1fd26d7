/*
 * Runs the network end of a numbered radio link (RLP) to a handset: characters queued by
 * from_remote go out in fields kept for resending until acknowledged, and incoming ones reach
 * to_remote in sequence. Received frames mostly set due flags and move counters; downlink_block
 * later turns one due item into a frame, so a reply waits for the next downlink call. Those calls
 * are also the clock, since the timeout is counted in blocks. Sequence state runs modulo 62 and is
 * reset by the handset's SABM.
 */
#include "board/net_rlp.h"

#include <algorithm>
#include <cstring>

namespace board {
namespace {

constexpr std::uint8_t kMod = 62, kInfo = 25, kFrame = 27;
constexpr std::uint8_t kUi = 0, kDm = 3, kSabm = 7, kDisc = 8, kUa = 12, kNull = 15, kXid = 23, kTest = 28;
constexpr std::size_t kQueueRoom = 8192;

std::uint8_t next(std::uint8_t v) { return static_cast<std::uint8_t>((v + 1) % kMod); }
// Steps forward around the modulo: dist(60, 2) is (2 + 62 - 60) % 62 = 4. Both arguments must be
// below 62.
std::uint8_t dist(std::uint8_t from, std::uint8_t to) { return static_cast<std::uint8_t>((to + kMod - from) % kMod); }

RlpFrame u_frame(std::uint8_t code, std::uint8_t cr, std::uint8_t pf) {
  RlpFrame f;
  f.kind = RlpFrame::kU;
  f.code = code;
  f.cr = cr;
  f.pf = pf;
  return f;
}
RlpFrame s_frame(std::uint8_t s, std::uint8_t cr, std::uint8_t pf, std::uint8_t nr) {
  RlpFrame f;
  f.kind = RlpFrame::kS;
  f.s = s;
  f.cr = cr;
  f.pf = pf;
  f.nr = nr;
  return f;
}

void put_xid(std::array<std::uint8_t, 25>& info, const RlpXid& x) {
  info.fill(0);
  // Each pair is a type (high nibble) and length (low nibble), then the value: 0x41 is type 4, one
  // octet. The closing zero ends the walk in get_xid.
  const std::uint8_t v[13] = {0x11, x.version, 0x21, x.iwf_to_ms, 0x31, x.ms_to_iwf, 0x41,
                              x.t1, 0x51,      x.n2, 0x61,        x.t2, 0x00};
  std::memcpy(info.data(), v, sizeof v);
}
// The pairs of an XID field; a pair running past the field ends the walk.
RlpXid get_xid(const std::array<std::uint8_t, 25>& info, RlpXid x) {
  // x arrives holding the defaults, so an absent type or one of length 0 keeps its value; of a
  // longer value only the first octet counts.
  for (std::size_t i = 0; i < info.size();) {
    const std::uint8_t type = info[i] >> 4, len = info[i] & 0x0F;
    if (type == 0 || i + 1 + len > info.size()) break;
    if (len >= 1) {
      const std::uint8_t v = info[i + 1];
      switch (type) {
        case 1:
          x.version = v;
          break;
        case 2:
          x.iwf_to_ms = v;
          break;
        case 3:
          x.ms_to_iwf = v;
          break;
        case 4:
          x.t1 = v;
          break;
        case 5:
          x.n2 = v;
          break;
        case 6:
          x.t2 = v;
          break;
        default:
          break;
      }
    }
    i += 1 + len;
  }
  return x;
}

}  // namespace

std::string RlpFrame::name() const {
  static const char* const kS[] = {"RR", "RNR", "REJ", "SREJ"};
  std::string n;
  if (kind == kU) {
    switch (code) {
      case kUi:
        n = "UI";
        break;
      case kDm:
        n = "DM";
        break;
      case kSabm:
        n = "SABM";
        break;
      case kDisc:
        n = "DISC";
        break;
      case kUa:
        n = "UA";
        break;
      case kNull:
        n = "NULL";
        break;
      case kXid:
        n = "XID";
        break;
      case kTest:
        n = "TEST";
        break;
      default:
        n = "U?" + std::to_string(code);
        break;
    }
    n += cr ? " cmd" : " rsp";
  } else {
    if (kind == kIS) n = "I " + std::to_string(ns) + " ";
    n += kS[s & 3];
    n += cr ? " cmd" : " rsp";
    n += " N(R)=" + std::to_string(nr);
  }
  if (pf) n += cr ? " P" : " F";
  return n;
}

bool rlp_decode(const std::uint8_t* frame, RlpFrame& out) {
  // Header bits from the lowest: C/R, two of S, six of N(S), P/F, six of N(R). An RR command
  // without information and with N(R) = 5 is 1 + (62 << 3) + (5 << 10) = 0x15F1, sent as F1 15.
  const unsigned h = frame[0] | (frame[1] << 8);
  out = RlpFrame{};
  out.cr = h & 1;
  out.pf = (h >> 9) & 1;
  std::memcpy(out.info.data(), frame + 2, kInfo);
  const std::uint8_t ns = (h >> 3) & 0x3F;
  if (ns == 63) {
    out.kind = RlpFrame::kU;
    out.code = (h >> 10) & 0x1F;
    switch (out.code) {
      case kUi:
      case kDm:
      case kSabm:
      case kDisc:
      case kUa:
      case kNull:
      case kXid:
      case kTest:
        return true;
      default:
        return false;
    }
  }
  out.kind = ns == 62 ? RlpFrame::kS : RlpFrame::kIS;
  out.ns = ns == 62 ? 0 : ns;
  out.s = (h >> 1) & 3;
  out.nr = static_cast<std::uint8_t>(h >> 10);
  // Six bits can also carry 62 and 63. They must be refused, because the loop in ack_to would
  // never reach such a number.
  return out.nr < kMod;
}

void rlp_encode(const RlpFrame& f, std::uint8_t* frame) {
  unsigned h = f.cr | (f.pf << 9);
  if (f.kind == RlpFrame::kU)
    h |= (63u << 3) | (static_cast<unsigned>(f.code) << 10);
  else
    h |= (static_cast<unsigned>(f.s) << 1) | (static_cast<unsigned>(f.kind == RlpFrame::kS ? 62 : f.ns) << 3) |
         (static_cast<unsigned>(f.nr) << 10);
  frame[0] = static_cast<std::uint8_t>(h & 0xFF);
  frame[1] = static_cast<std::uint8_t>(h >> 8);
  std::memcpy(frame + 2, f.info.data(), kInfo);
}

NetRlp::NetRlp() : NetRlp(Options{}) {}
NetRlp::NetRlp(Options options) : opt_(options) {}

void NetRlp::propose_xid(const RlpXid& x) {
  xid_cmd_ = x;
  xid_cmd_due_ = true;
}
void NetRlp::disconnect() { disc_due_ = true; }

std::size_t NetRlp::from_remote(const std::uint8_t* data, std::size_t len) {
  // The inner min keeps the unsigned subtraction from wrapping. With 8190 octets queued and 10
  // offered, 2 are taken and 2 is returned, so the caller knows what is left over.
  const std::size_t n = std::min(len, kQueueRoom - std::min(kQueueRoom, queue_.size()));
  queue_.insert(queue_.end(), data, data + n);
  return n;
}

void NetRlp::send(IwfBlock& rx, const RlpFrame& f) {
  rx.fill(0);
  rx[0] = kFrame + 1;
  rx[1] = 1;
  rlp_encode(f, rx.data() + 2);
  if (log_) sent_.push_back(f);
}

// One field of the remote party's characters: up to 24 octets, the lines on (SA, SB, X 0).
bool NetRlp::build_field(std::array<std::uint8_t, 25>& field) {
  // The first field after a SABM goes out even without characters, to carry the line status; after
  // that, an empty queue needs a pending break.
  if (status_sent_ && !break_pending_ && queue_.empty()) return false;
  field.fill(0);
  const std::uint8_t n = static_cast<std::uint8_t>(std::min<std::size_t>(queue_.size(), 24));
  const std::uint8_t end = break_pending_ ? 29 : 31;
  // A full field has no room for an end marker, so a pending break waits for a shorter one. Three
  // octets give 3, the octets, then 31 or 29 at index 4.
  if (n == 24) {
    field[0] = 30;
  } else {
    field[0] = n == 0 ? end : n;
    if (n > 0) field[1 + n] = end;
    break_pending_ = false;
  }
  for (std::uint8_t i = 0; i < n; ++i) {
    field[1 + i] = queue_.front();
    queue_.pop_front();
  }
  status_sent_ = true;
  return true;
}

// Picks one frame by fixed priority: poll answer, rejects, own poll, resend, new data, plain RR. A
// flag is cleared only when its frame is built, so whatever loses here waits for a later block.
void NetRlp::abm_choice(RlpFrame& f) {
  if (ack_f_due_) {
    f = s_frame(0, 0, 1, vr_);
    ack_f_due_ = false;
    return;
  }
  if (srej_due_) {
    f = s_frame(3, 1, 0, srej_nr_);
    srej_due_ = false;
    return;
  }
  if (rej_due_) {
    f = s_frame(2, 1, 0, vr_);
    rej_due_ = false;
    return;
  }
  if (poll_due_ && !poll_wait_) {
    f = s_frame(0, 1, 1, vr_);
    poll_due_ = false;
    poll_wait_ = true;
    ++polls_;
    since_sent_ = 0;
    return;
  }
  if (!poll_wait_ && remote_ready_) {
    for (std::uint8_t i = va_; i != vs_; i = next(i)) {
      if (!resend_[i]) continue;
      resend_[i] = false;
      f = s_frame(0, 1, 0, vr_);
      f.kind = RlpFrame::kIS;
      f.ns = i;
      f.info = snd_[i];
      since_sent_ = 0;
      return;
    }
    // build_field must stay last in the condition because it takes octets off the queue. It writes
    // straight into snd_[vs_], the copy a resend uses. A remote X of 1 stops new fields, not
    // resends.
    if (dist(va_, vs_) < window_ && remote_x_ == 0 && build_field(snd_[vs_])) {
      f = s_frame(0, 1, 0, vr_);
      f.kind = RlpFrame::kIS;
      f.ns = vs_;
      f.info = snd_[vs_];
      vs_ = next(vs_);
      since_sent_ = 0;
      return;
    }
  }
  f = s_frame(0, 1, 0, vr_);
}

void NetRlp::downlink_block(IwfBlock& rx) {
  rx.fill(0);
  if (mute_) return;
  if (state_ == State::kAbm) {
    if (va_ != vs_ || poll_wait_) ++since_sent_;
    if (since_sent_ >= opt_.t1_blocks) {
      since_sent_ = 0;
      // polls_ counts polls sent, so with n2 = 2 the link is dropped at the timeout after the
      // third unanswered poll.
      if (poll_wait_ && polls_ > opt_.n2) {
        state_ = State::kIdle;  // the handset no longer answers: the link is given up
      } else {
        poll_wait_ = false;
        poll_due_ = true;
      }
    }
  }
  RlpFrame f = u_frame(kNull, 0, 0);
  // Replies and link control go before numbered traffic, so the UA for a SABM precedes the first
  // information frame.
  if (xid_rsp_due_) {
    f = u_frame(kXid, 0, 1);
    f.info = xid_rsp_;
    xid_rsp_due_ = false;
  } else if (ua_due_) {
    f = u_frame(kUa, 0, ua_f_);
    ua_due_ = false;
  } else if (dm_due_) {
    f = u_frame(kDm, 0, dm_f_);
    dm_due_ = false;
  } else if (!injected_.empty()) {
    f = injected_.front();
    injected_.pop_front();
  } else if (disc_due_) {
    f = u_frame(kDisc, 1, 1);
    disc_due_ = false;
    state_ = State::kDisconnecting;
  } else if (xid_cmd_due_) {
    f = u_frame(kXid, 1, 1);
    put_xid(f.info, xid_cmd_);
    xid_cmd_due_ = false;
  } else if (state_ == State::kAbm) {
    abm_choice(f);
  }
  send(rx, f);
}

void NetRlp::uplink_block(const IwfBlock& tx) {
  if ((tx[1] & 1) == 0) return;
  RlpFrame f;
  if (!rlp_decode(tx.data() + 2, f)) return;
  if (log_) received_.push_back(f);
  if (!mute_) on_frame(f);
}

void NetRlp::on_frame(const RlpFrame& f) {
  if (f.kind != RlpFrame::kU) {
    if (state_ == State::kAbm) on_numbered(f);
    return;
  }
  switch (f.code) {
    case kXid: {
      const RlpXid x = get_xid(f.info, opt_.own);
      handset_xid_ = x;
      // The smaller window applies, at most 61: with 62 frames outstanding, vs_ would equal va_
      // and look like nothing sent.
      window_ = std::min<std::uint8_t>(std::min(x.iwf_to_ms, opt_.own.iwf_to_ms), 61);
      if (f.cr == 1) {
        RlpXid answer = opt_.own;
        answer.iwf_to_ms = window_;
        answer.ms_to_iwf = std::min(x.ms_to_iwf, opt_.own.ms_to_iwf);
        answer.t1 = std::max(x.t1, opt_.own.t1);
        answer.n2 = std::max(x.n2, opt_.own.n2);
        answer.t2 = std::max(x.t2, opt_.own.t2);
        put_xid(xid_rsp_, answer);
        xid_rsp_due_ = true;
      }
      break;
    }
    case kSabm:
      if (dm_for_sabm_) {
        dm_due_ = true;
        dm_f_ = f.pf;
        break;
      }
      state_ = State::kAbm;
      // Numbering restarts at 0, so old resend and hold marks must go as well, or old fields would
      // slip into the new sequence. Characters still in queue_ are kept for the new link.
      vs_ = va_ = vr_ = 0;
      resend_.fill(false);
      held_.fill(false);
      poll_wait_ = poll_due_ = rej_sent_ = rej_due_ = srej_due_ = ack_f_due_ = false;
      since_sent_ = polls_ = 0;
      remote_ready_ = true;
      status_sent_ = false;
      ua_due_ = true;
      ua_f_ = f.pf;
      break;
    case kDisc:
      ua_due_ = true;
      ua_f_ = f.pf;
      state_ = State::kIdle;
      break;
    case kUa:
    case kDm:
      if (state_ == State::kDisconnecting) state_ = State::kIdle;
      break;
    default:
      break;
  }
}

void NetRlp::ack_to(std::uint8_t nr) {
  while (va_ != nr) {
    resend_[va_] = false;
    va_ = next(va_);
    since_sent_ = 0;
  }
}

void NetRlp::on_numbered(const RlpFrame& f) {
  // With va_ = 60 and vs_ = 2, an N(R) of 1 is 3 steps on and passes; 3 is 5 steps on, beyond 4,
  // and the whole frame is dropped, information included.
  if (dist(va_, f.nr) > dist(va_, vs_)) return;  // N(R) outside what was sent
  if (f.kind == RlpFrame::kIS) {
    if (f.ns == vr_) {
      deliver(f.info);
      vr_ = next(vr_);
      // The frame that fills a gap releases those held behind it: with 6 and 7 held, the arrival
      // of 5 delivers all three and leaves vr_ at 8.
      while (held_[vr_]) {
        held_[vr_] = false;
        deliver(rcv_[vr_]);
        vr_ = next(vr_);
      }
      rej_sent_ = false;
    } else if (dist(vr_, f.ns) < 61 && !held_[f.ns]) {
      if (opt_.srej) {
        held_[f.ns] = true;
        rcv_[f.ns] = f.info;
        // One request per gap: rej_sent_ stays set until the next in-sequence frame or a poll from
        // the handset.
        if (!rej_sent_) {
          srej_due_ = true;
          srej_nr_ = vr_;
          rej_sent_ = true;
        }
      } else if (!rej_sent_) {
        rej_due_ = true;
        rej_sent_ = true;
      }
    }
  }
  if (f.cr == 1 && f.pf == 1) {
    ack_f_due_ = true;
    rej_sent_ = false;  // the handset asks where we stand: a gap is reported again if it stays
  }
  const bool answer = poll_wait_ && f.cr == 0 && f.pf == 1;
  if (answer) {
    poll_wait_ = false;
    polls_ = 0;
  }
  switch (f.s) {
    case 0:
    case 1:
      ack_to(f.nr);
      remote_ready_ = f.s == 0;
      break;
    case 2:
      ack_to(f.nr);
      remote_ready_ = true;
      break;
    default:
      // SREJ asks for a single frame and does not advance va_; N(R) equal to vs_ names a frame not
      // sent yet.
      if (f.nr != vs_) resend_[f.nr] = true;
      break;
  }
  // Comes after the acknowledgement above, so that frames just confirmed by N(R) are not marked
  // again.
  if (answer || f.s == 2)
    for (std::uint8_t i = va_; i != vs_; i = next(i)) resend_[i] = true;
}

// Walks the status octets: the low five bits give a count of characters that follow or a special
// code, bit 5 the X state. For 3, a, b, c, 31 the three characters go to to_remote and 31 ends the
// walk.
void NetRlp::deliver(const std::array<std::uint8_t, 25>& field) {
  std::size_t i = 0;
  while (i < field.size()) {
    const std::uint8_t addr = field[i] & 0x1F;
    remote_x_ = (field[i] >> 5) & 1;
    if (addr == 31) break;
    if (addr == 29) {
      ++breaks_in_;
      break;
    }
    if (addr >= 24 && addr <= 28) break;
    if (addr == 0) {
      ++i;
      continue;
    }
    const std::size_t n = addr == 30 ? field.size() - 1 - i : std::min<std::size_t>(addr, field.size() - 1 - i);
    if (to_remote && n > 0) to_remote(field.data() + i + 1, n);
    if (addr == 30) break;
    i += 1 + addr;
  }
}

}  // namespace board
