#include "board/net_msc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace board {

namespace {

constexpr std::uint8_t kMmPd = 0x05, kRrPd = 0x06;
// MM message types (GSM 04.08 10.4), the send sequence number masked.
constexpr std::uint8_t kImsiDetach = 0x01, kLuAccept = 0x02, kLuReject = 0x04, kLuRequest = 0x08, kAuthReject = 0x11,
                       kAuthRequest = 0x12, kAuthResponse = 0x14, kIdentityRequest = 0x18, kIdentityResponse = 0x19,
                       kTmsiComplete = 0x1B, kCmAccept = 0x21, kCmReject = 0x22, kCmRequest = 0x24, kAbort = 0x29;
// RR message types.
constexpr std::uint8_t kCipherComplete = 0x32;

std::string hex(const std::uint8_t* p, std::size_t n) {
  std::string s;
  char b[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

bool parse_hex(const std::string& v, std::uint8_t* out, std::size_t n) {
  if (v.size() != 2 * n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned x = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(v[2 * i + k])));
      if (c >= '0' && c <= '9')
        x = x * 16 + static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        x = x * 16 + static_cast<unsigned>(c - 'a' + 10);
      else
        return false;
    }
    out[i] = static_cast<std::uint8_t>(x);
  }
  return true;
}

// A decimal number within [lo, hi].
bool parse_num(const std::string& v, long lo, long hi, long* out) {
  if (v.empty() || v.size() > 9) return false;
  long x = 0;
  std::size_t i = 0;
  bool neg = false;
  if (v[0] == '-') {
    neg = true;
    i = 1;
    if (v.size() == 1) return false;
  }
  for (; i < v.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(v[i]))) return false;
    x = x * 10 + (v[i] - '0');
  }
  if (neg) x = -x;
  if (x < lo || x > hi) return false;
  *out = x;
  return true;
}

bool digits(const std::string& s, std::size_t lo, std::size_t hi) {
  return s.size() >= lo && s.size() <= hi &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "key=value" words after the statement; false for a word without '=' or a key given twice.
bool attributes(std::istringstream& in, std::map<std::string, std::string>* out, std::string* bad) {
  for (std::string w; in >> w;) {
    const auto eq = w.find('=');
    if (eq == std::string::npos || eq == 0 || !out->emplace(w.substr(0, eq), w.substr(eq + 1)).second) {
      *bad = w;
      return false;
    }
  }
  return true;
}

}  // namespace

// ---- Script ------------------------------------------------------------------------------------------

bool NetScript::parse(const std::string& text, std::string* error) {
  NetScript s;
  std::istringstream lines(text);
  unsigned number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string what;
    if (!(in >> what)) continue;
    if (what == "cell") {
      std::map<std::string, std::string> a;
      std::string bad;
      if (!attributes(in, &a, &bad)) return fail("cell: bad attribute '" + bad + "'");
      NetCell::Cell c;
      c.air.level_dbm = -60;
      c.air.combination = 5;
      c.air.bsic = 7;
      long v = 0;
      for (const auto& [k, val] : a) {
        if (k == "arfcn" && parse_num(val, 1, 124, &v))
          c.air.arfcn = static_cast<std::uint16_t>(v);
        else if (k == "bsic" && parse_num(val, 0, 63, &v))
          c.air.bsic = static_cast<std::uint8_t>(v);
        else if (k == "level" && parse_num(val, -120, -10, &v))
          c.air.level_dbm = static_cast<std::int16_t>(v);
        else if (k == "mcc" && val.size() == 3 && parse_num(val, 0, 999, &v))
          c.mcc = static_cast<std::uint16_t>(v);
        else if (k == "mnc" && val.size() == 2 && parse_num(val, 0, 99, &v))
          c.mnc = static_cast<std::uint16_t>(v);
        else if (k == "lac" && parse_num(val, 1, 0xFFFD, &v))
          c.lac = static_cast<std::uint16_t>(v);
        else if (k == "ci" && parse_num(val, 0, 0xFFFF, &v))
          c.cell_id = static_cast<std::uint16_t>(v);
        else if (k == "t3212" && parse_num(val, 0, 255, &v))
          c.t3212 = static_cast<std::uint8_t>(v);
        else if (k == "att" && (val == "0" || val == "1"))
          c.att = val == "1";
        else if (k == "combination" && (val == "4" || val == "5"))
          c.air.combination = static_cast<std::uint8_t>(val[0] - '0');
        else if (k == "gprs" && (val == "si13" || val == "pbcch"))
          c.gprs.kind = val == "si13" ? NetCell::Cell::Gprs::Kind::kSi13 : NetCell::Cell::Gprs::Kind::kPbcch;
        else if (k == "pdch" && parse_num(val, 1, 7, &v))
          c.gprs.pdch_tn = static_cast<std::uint8_t>(v);
        else if (k == "nmo" && parse_num(val, 1, 3, &v))
          c.gprs.nmo = static_cast<std::uint8_t>(v);
        else if (k == "rac" && parse_num(val, 0, 255, &v))
          c.gprs.rac = static_cast<std::uint8_t>(v);
        else if (k == "spgc" && (val == "0" || val == "1"))
          c.gprs.spgc_ccch_sup = val == "1";
        else if (k == "priority-access-thr" && parse_num(val, 0, 6, &v) && v != 1 && v != 2)
          c.gprs.priority_access_thr = static_cast<std::uint8_t>(v);
        else if (k == "nco" && parse_num(val, 0, 2, &v))
          c.gprs.network_control_order = static_cast<std::uint8_t>(v);
        else if (k == "psi1-period" && parse_num(val, 1, 16, &v))
          c.gprs.psi1_repeat_period = static_cast<std::uint8_t>(v);
        else if (k == "pbcch-blks" && parse_num(val, 1, 4, &v))
          c.gprs.bs_pbcch_blks = static_cast<std::uint8_t>(v);
        else if (k == "pag-blks-res" && parse_num(val, 0, 12, &v))
          c.gprs.bs_pag_blks_res = static_cast<std::uint8_t>(v);
        else if (k == "prach-blks" && parse_num(val, 0, 12, &v))
          c.gprs.bs_prach_blks = static_cast<std::uint8_t>(v);
        else if (k == "change-mark" && parse_num(val, 0, 7, &v))
          c.gprs.change_mark = static_cast<std::uint8_t>(v);
        else if (k == "ba") {
          std::istringstream list(val);
          for (std::string n; std::getline(list, n, ',');) {
            if (!parse_num(n, 1, 124, &v) || c.ba.size() >= 32) return fail("cell: bad ba list '" + val + "'");
            c.ba.push_back(static_cast<std::uint16_t>(v));
          }
        } else {
          return fail("cell: bad " + k + " '" + val + "'");
        }
      }
      if (c.air.arfcn == 0) return fail("cell needs arfcn=1..124");
      for (const auto& k : s.cells)
        if (k.air.arfcn == c.air.arfcn) return fail("cell: arfcn " + std::to_string(c.air.arfcn) + " given twice");
      if (std::find(c.ba.begin(), c.ba.end(), c.air.arfcn) != c.ba.end()) return fail("cell: ba holds its own arfcn");
      const bool gprs_knob = a.size() > a.count("arfcn") + a.count("bsic") + a.count("level") + a.count("mcc") +
                                            a.count("mnc") + a.count("lac") + a.count("ci") + a.count("t3212") +
                                            a.count("att") + a.count("combination") + a.count("ba") + a.count("gprs");
      if (gprs_knob && c.gprs.kind == NetCell::Cell::Gprs::Kind::kNone) return fail("cell: GPRS values need gprs=");
      if (c.gprs.kind == NetCell::Cell::Gprs::Kind::kPbcch && c.gprs.bs_pbcch_blks == 1 &&
          c.gprs.psi1_repeat_period == 1)
        return fail("cell: pbcch-blks=1 needs psi1-period of 2 or more");
      s.cells.push_back(c);
    } else if (what == "gprs-change") {
      std::map<std::string, std::string> a;
      std::string bad;
      long arfcn = 0, fn = 0;
      if (!attributes(in, &a, &bad) || a.size() != 2 || !a.count("arfcn") || !a.count("fn"))
        return fail("gprs-change needs arfcn=N fn=N");
      if (!parse_num(a["arfcn"], 1, 124, &arfcn) || !parse_num(a["fn"], 0, 2715647, &fn))
        return fail("gprs-change: arfcn 1..124, fn 0..2715647");
      const auto it = std::find_if(s.cells.begin(), s.cells.end(), [&](const NetCell::Cell& k) {
        return k.air.arfcn == arfcn && k.gprs.kind != NetCell::Cell::Gprs::Kind::kNone;
      });
      if (it == s.cells.end()) return fail("gprs-change: no GPRS cell on that arfcn above");
      s.change_mark_bumps.emplace_back(static_cast<std::uint16_t>(arfcn), static_cast<std::uint32_t>(fn));
    } else if (what == "reject") {
      std::map<std::string, std::string> a;
      std::string bad;
      long lac = 0, cause = 0;
      if (!attributes(in, &a, &bad) || a.size() != 2 || !a.count("lac") || !a.count("cause"))
        return fail("reject needs lac=N cause=N");
      if (!parse_num(a["lac"], 1, 0xFFFD, &lac) || !parse_num(a["cause"], 1, 255, &cause))
        return fail("reject: lac 1..65533, cause 1..255");
      s.reject_by_lac[static_cast<std::uint16_t>(lac)] = static_cast<std::uint8_t>(cause);
    } else if (what == "subscriber") {
      std::string first;
      std::istringstream copy(line);
      copy >> first >> first;
      if (first == "card") {
        std::string rest;
        if (copy >> rest) return fail("subscriber card takes nothing more");
        s.subscriber_from_card = true;
        continue;
      }
      std::map<std::string, std::string> a;
      std::string bad;
      if (!attributes(in, &a, &bad)) return fail("subscriber: bad attribute '" + bad + "'");
      NetSubscriber sub;
      if (!a.count("imsi") || !digits(a["imsi"], 6, 15)) return fail("subscriber needs imsi= of 6..15 digits");
      sub.imsi = a["imsi"];
      if (!a.count("ki") || !parse_hex(a["ki"], sub.ki.data(), 16))
        return fail("subscriber needs ki= of 32 hex digits");
      if (a.count("algorithm")) {
        const std::string& alg = a["algorithm"];
        if (alg == "comp128v1")
          sub.algorithm = SimAlgorithm::kComp128v1;
        else if (alg == "comp128v2")
          sub.algorithm = SimAlgorithm::kComp128v2;
        else if (alg == "comp128v3")
          sub.algorithm = SimAlgorithm::kComp128v3;
        else
          return fail("subscriber: algorithm comp128v1, comp128v2 or comp128v3");
      }
      if (a.size() != 2u + a.count("algorithm")) return fail("subscriber: unknown attribute");
      s.subscribers.push_back(sub);
    } else {
      std::string value, extra;
      if (!(in >> value) || (in >> extra)) return fail(what + " needs one value");
      if (what == "authenticate" && (value == "yes" || value == "no")) {
        s.authenticate = value == "yes";
      } else if (what == "cipher" && (value == "a5/1" || value == "none")) {
        s.cipher = value == "a5/1";
      } else if (what == "rand" && parse_hex(value, s.rand.data(), 16)) {
      } else if (what == "tmsi" && value.size() == 8) {
        std::uint8_t t[4];
        if (!parse_hex(value, t, 4)) return fail("tmsi needs 8 hex digits");
        s.first_tmsi = static_cast<std::uint32_t>(t[0]) << 24 | t[1] << 16 | t[2] << 8 | t[3];
        if (s.first_tmsi == 0xFFFFFFFF) return fail("tmsi FFFFFFFF is no TMSI");
      } else if (what == "cm-service") {
        long cause = 0;
        if (value == "accept") {
          s.cm_answer = CmAnswer::kAccept;
        } else if (value.rfind("reject=", 0) == 0 && parse_num(value.substr(7), 1, 255, &cause)) {
          s.cm_answer = CmAnswer::kReject;
          s.cm_cause = static_cast<std::uint8_t>(cause);
        } else if (value.rfind("abort=", 0) == 0 && parse_num(value.substr(6), 1, 255, &cause)) {
          s.cm_answer = CmAnswer::kAbort;
          s.cm_cause = static_cast<std::uint8_t>(cause);
        } else {
          return fail("cm-service accept, reject=CAUSE or abort=CAUSE");
        }
      } else {
        return fail("bad statement '" + what + " " + value + "'");
      }
    }
  }
  if (s.cells.empty()) {
    number = 0;
    if (error) *error = "no cell";
    return false;
  }
  if (s.cipher && !s.authenticate) {
    if (error) *error = "cipher a5/1 needs authenticate yes";
    return false;
  }
  *this = std::move(s);
  return true;
}

bool NetScript::subscriber_of(const SimFiles& card, NetSubscriber* out) {
  const SimFiles::Ef* imsi = card.ef(0x7F20, 0x6F07);
  if (imsi == nullptr || imsi->data.size() < 2) return false;
  const std::size_t len = imsi->data[0];
  if (len < 1 || len > 8 || imsi->data.size() < 1 + len) return false;
  std::string digits_of;
  std::optional<std::uint32_t> tmsi;
  if (!NetMsc::decode_identity(imsi->data.data() + 1, len, &digits_of, &tmsi) || digits_of.empty()) return false;
  out->imsi = digits_of;
  // The Ki is not readable through the card's commands: the profile's own text holds it.
  std::istringstream in(card.save_text());
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string key, value;
    w >> key >> value;
    if (key == "ki" && !parse_hex(value, out->ki.data(), 16)) return false;
  }
  out->algorithm = card.algorithm();
  return true;
}

// ---- Messages ----------------------------------------------------------------------------------------

std::vector<std::uint8_t> NetMsc::authentication_request(std::uint8_t cksn, const std::array<std::uint8_t, 16>& rand) {
  std::vector<std::uint8_t> m{kMmPd, kAuthRequest, static_cast<std::uint8_t>(cksn & 7)};
  m.insert(m.end(), rand.begin(), rand.end());
  return m;
}

std::vector<std::uint8_t> NetMsc::location_updating_accept(const NetCell::Cell& cell,
                                                           std::optional<std::uint32_t> tmsi) {
  const auto lai = NetCell::lai(cell);
  std::vector<std::uint8_t> m{kMmPd, kLuAccept};
  m.insert(m.end(), lai.begin(), lai.end());
  if (tmsi) {
    // Mobile identity IE 0x17: length 5, TMSI type (0xF4), the TMSI.
    m.insert(m.end(), {0x17, 0x05, 0xF4, static_cast<std::uint8_t>(*tmsi >> 24), static_cast<std::uint8_t>(*tmsi >> 16),
                       static_cast<std::uint8_t>(*tmsi >> 8), static_cast<std::uint8_t>(*tmsi)});
  }
  return m;
}

std::vector<std::uint8_t> NetMsc::location_updating_reject(std::uint8_t cause) { return {kMmPd, kLuReject, cause}; }

bool NetMsc::decode_identity(const std::uint8_t* p, std::size_t n, std::string* imsi,
                             std::optional<std::uint32_t>* tmsi) {
  if (n < 1) return false;
  const unsigned type = p[0] & 7;
  if (type == 4) {
    if (n != 5) return false;
    *tmsi = static_cast<std::uint32_t>(p[1]) << 24 | p[2] << 16 | p[3] << 8 | p[4];
    return true;
  }
  if (type != 1 || n > 8) return false;
  const bool odd = (p[0] & 0x08) != 0;
  std::string d;
  d += static_cast<char>('0' + (p[0] >> 4));
  for (std::size_t i = 1; i < n; ++i) {
    d += static_cast<char>('0' + (p[i] & 0x0F));
    if (i + 1 < n || odd) d += static_cast<char>('0' + (p[i] >> 4));
  }
  if (!digits(d, 6, 15)) return false;
  *imsi = d;
  return true;
}

// ---- Switching ---------------------------------------------------------------------------------------

NetMsc::NetMsc(const NetScript& script) : script_(script), next_tmsi_(script.first_tmsi) {}

const NetSubscriber* NetMsc::find(const std::string& imsi) const {
  for (const NetSubscriber& s : script_.subscribers)
    if (s.imsi == imsi) return &s;
  return nullptr;
}

void NetMsc::release(std::vector<std::vector<std::uint8_t>>& out) {
  out.push_back(channel_release());
  note("CHANNEL RELEASE");
  wait_ = Wait::kNothing;
  purpose_ = Purpose::kNone;
  authenticated_ = ciphered_ = false;
}

// Takes the connection one step on: authentication, ciphering, then the
// procedure's own answer.
void NetMsc::proceed(std::vector<std::vector<std::uint8_t>>& out, const NetCell::Cell& cell) {
  const NetSubscriber* sub = find(imsi_);
  if (purpose_ == Purpose::kLocationUpdate) {
    if (const auto r = script_.reject_by_lac.find(cell.lac); r != script_.reject_by_lac.end()) {
      out.push_back(location_updating_reject(r->second));
      note("LU REJECT cause=" + std::to_string(r->second));
      release(out);
      return;
    }
    if (sub == nullptr) {
      out.push_back(location_updating_reject(2));  // IMSI unknown in HLR
      note("LU REJECT cause=2 (unknown " + imsi_ + ")");
      release(out);
      return;
    }
  } else if (sub == nullptr) {
    out.push_back({kMmPd, kCmReject, 4});  // IMSI unknown in VLR
    note("CM SERVICE REJECT cause=4 (unknown " + imsi_ + ")");
    release(out);
    return;
  }
  if (script_.authenticate && !authenticated_) {
    sim_comp128(sub->algorithm, sub->ki, script_.rand.data(), sres_.data(), kc_.data());
    out.push_back(authentication_request(next_cksn_, script_.rand));
    note("AUTHENTICATION REQUEST rand=" + hex(script_.rand.data(), 16) + " cksn=" + std::to_string(next_cksn_));
    wait_ = Wait::kAuthentication;
    return;
  }
  if (script_.cipher && !ciphered_) {
    out.push_back(ciphering_mode_command());
    note("CIPHERING MODE COMMAND a5/1 kc=" + hex(kc_.data(), 8));
    wait_ = Wait::kCipher;
    return;
  }
  if (purpose_ == Purpose::kLocationUpdate) {
    new_tmsi_ = next_tmsi_++;
    if (next_tmsi_ == 0xFFFFFFFF) next_tmsi_ = 1;
    out.push_back(location_updating_accept(cell, new_tmsi_));
    char t[9];
    std::snprintf(t, sizeof t, "%08x", new_tmsi_);
    note("LU ACCEPT imsi=" + imsi_ + " lac=" + std::to_string(cell.lac) + " tmsi=" + t);
    Registration& r = regs_[imsi_];
    r.imsi = imsi_;
    r.lac = cell.lac;
    r.attached = true;
    ++location_updates_;
    wait_ = Wait::kTmsiComplete;
    return;
  }
  // CM service: ciphering already stood for the acceptance.
  if (!ciphered_ && script_.cm_answer == NetScript::CmAnswer::kAccept) {
    out.push_back({kMmPd, kCmAccept});
    note("CM SERVICE ACCEPT");
  } else if (ciphered_) {
    note("CM SERVICE accepted by ciphering");
  }
  wait_ = Wait::kConnection;
}

std::vector<std::vector<std::uint8_t>> NetMsc::receive(const std::vector<std::uint8_t>& l3, const NetCell::Cell& cell) {
  std::vector<std::vector<std::uint8_t>> out;
  if (l3.size() < 2) {
    note("short message ignored");
    return out;
  }
  const std::uint8_t pd = l3[0] & 0x0F;
  if (pd == kRrPd) {
    if (l3[1] == kCipherComplete && wait_ == Wait::kCipher) {
      note("CIPHERING MODE COMPLETE");
      ciphered_ = true;
      proceed(out, cell);
    } else {
      note("RR message " + std::to_string(l3[1]) + " taken");
    }
    return out;
  }
  if (pd != kMmPd) {
    note("message of protocol " + std::to_string(pd) +
         (wait_ == Wait::kConnection ? " on the connection" : " ignored"));
    return out;
  }
  const std::uint8_t type = l3[1] & 0x3F;
  switch (type) {
    case kLuRequest: {
      // Type and CKSN, LAI, classmark 1, mobile identity (LV).
      if (l3.size() < 11 || l3[9] < 1 || l3.size() < 10u + l3[9]) {
        note("LU REQUEST malformed");
        return out;
      }
      std::string imsi;
      std::optional<std::uint32_t> tmsi;
      if (!decode_identity(&l3[10], l3[9], &imsi, &tmsi)) {
        note("LU REQUEST with an identity not decoded");
        return out;
      }
      purpose_ = Purpose::kLocationUpdate;
      authenticated_ = ciphered_ = false;
      if (tmsi) {
        imsi.clear();
        for (const auto& [k, r] : regs_)
          if (r.tmsi == *tmsi) imsi = k;
        char t[9];
        std::snprintf(t, sizeof t, "%08x", *tmsi);
        note(std::string("LU REQUEST tmsi=") + t + " type=" + std::to_string(l3[2] & 3));
        if (imsi.empty()) {
          out.push_back({kMmPd, kIdentityRequest, 0x01});  // IMSI
          note("IDENTITY REQUEST imsi");
          wait_ = Wait::kIdentity;
          return out;
        }
      } else {
        note("LU REQUEST imsi=" + imsi + " type=" + std::to_string(l3[2] & 3));
      }
      imsi_ = imsi;
      proceed(out, cell);
      return out;
    }
    case kIdentityResponse: {
      std::string imsi;
      std::optional<std::uint32_t> tmsi;
      if (wait_ != Wait::kIdentity || l3.size() < 3 || l3.size() < 3u + l3[2] ||
          !decode_identity(&l3[3], l3[2], &imsi, &tmsi) || imsi.empty()) {
        note("IDENTITY RESPONSE ignored");
        return out;
      }
      note("IDENTITY RESPONSE imsi=" + imsi);
      imsi_ = imsi;
      proceed(out, cell);
      return out;
    }
    case kAuthResponse: {
      if (wait_ != Wait::kAuthentication || l3.size() < 6) {
        note("AUTHENTICATION RESPONSE ignored");
        return out;
      }
      const bool good = std::equal(sres_.begin(), sres_.end(), l3.begin() + 2);
      note("AUTHENTICATION RESPONSE sres=" + hex(&l3[2], 4) + (good ? " (right)" : " (wrong)"));
      next_cksn_ = static_cast<std::uint8_t>((next_cksn_ + 1) % 7);
      if (!good) {
        out.push_back({kMmPd, kAuthReject});
        note("AUTHENTICATION REJECT");
        release(out);
        return out;
      }
      authenticated_ = true;
      proceed(out, cell);
      return out;
    }
    case kTmsiComplete:
      if (wait_ != Wait::kTmsiComplete) {
        note("TMSI REALLOCATION COMPLETE ignored");
        return out;
      }
      regs_[imsi_].tmsi = new_tmsi_;
      note("TMSI REALLOCATION COMPLETE");
      release(out);
      return out;
    case kImsiDetach: {
      std::string imsi;
      std::optional<std::uint32_t> tmsi;
      if (l3.size() < 4 || l3.size() < 4u + l3[3] || !decode_identity(&l3[4], l3[3], &imsi, &tmsi)) {
        note("IMSI DETACH INDICATION malformed");
        return out;
      }
      if (tmsi)
        for (const auto& [k, r] : regs_)
          if (r.tmsi == *tmsi) imsi = k;
      note("IMSI DETACH INDICATION " + (imsi.empty() ? std::string("unknown") : "imsi=" + imsi));
      if (auto r = regs_.find(imsi); r != regs_.end()) r->second.attached = false;
      release(out);
      return out;
    }
    case kCmRequest: {
      // CKSN and service type, classmark 2 (LV), mobile identity (LV).
      if (l3.size() < 4 || l3.size() < 5u + l3[3]) {
        note("CM SERVICE REQUEST malformed");
        return out;
      }
      const std::size_t at = 4u + l3[3];
      std::string imsi;
      std::optional<std::uint32_t> tmsi;
      if (l3.size() < at + 1 + l3[at] || !decode_identity(&l3[at + 1], l3[at], &imsi, &tmsi)) {
        note("CM SERVICE REQUEST malformed");
        return out;
      }
      if (tmsi)
        for (const auto& [k, r] : regs_)
          if (r.tmsi == *tmsi) imsi = k;
      note("CM SERVICE REQUEST service=" + std::to_string(l3[2] & 0x0F) + " imsi=" + imsi);
      if (script_.cm_answer == NetScript::CmAnswer::kReject) {
        out.push_back({kMmPd, kCmReject, script_.cm_cause});
        note("CM SERVICE REJECT cause=" + std::to_string(script_.cm_cause));
        release(out);
        return out;
      }
      if (script_.cm_answer == NetScript::CmAnswer::kAbort) {
        out.push_back({kMmPd, kAbort, script_.cm_cause});
        note("ABORT cause=" + std::to_string(script_.cm_cause));
        release(out);
        return out;
      }
      purpose_ = Purpose::kCmService;
      authenticated_ = ciphered_ = false;
      imsi_ = imsi;
      proceed(out, cell);
      return out;
    }
    default:
      note("MM message " + std::to_string(type) + " ignored");
      return out;
  }
}

// ---- The network on an environment -------------------------------------------------------------------

NetNetwork::NetNetwork(Air& air, const NetScript& script) : cells_(air), msc_(script) {
  for (const NetCell::Cell& c : script.cells)
    if (!cells_.add(c)) return;
  for (const auto& b : script.change_mark_bumps)
    if (!cells_.bump_change_marks(b.first, b.second)) return;
  if (script.cells.empty()) return;
  first_ = script.cells.front();
  dedicated_ = std::make_unique<NetDedicated>(air, cells_, first_.air.arfcn);
  NetDedicated::Channel ch;
  if (first_.air.combination == 5) {
    ch.timeslot = 0;
    ch.sdcch4 = true;
    ch.subchannel = 2;
  } else {
    ch.timeslot = 1;
    ch.sdcch4 = false;
    ch.subchannel = 1;
  }
  ch.tsc = static_cast<std::uint8_t>(first_.air.bsic & 7);  // the BCC
  if (!dedicated_->assign_on_access(ch, 1)) return;
  dedicated_->set_receiver([this](const std::vector<std::uint8_t>& l3) {
    for (const auto& m : msc_.receive(l3, first_)) dedicated_->send(m);
  });
  ok_ = true;
}

}  // namespace board
