/*
 * Plays the network side of a GSM link from a text script. The script is parsed into cells,
 * subscribers and timed events; a switching state machine answers the handset's layer 3 messages;
 * a wrapper class ties it to the radio model. Uplink messages enter through receive_on(), which
 * dispatches by protocol discriminator, and time enters through tick(), which starts paging,
 * scripted calls and delayed releases. One connection is served at a time: wait_, purpose_ and
 * call_ hold its state and release() resets them. After sending the answers, the wrapper polls
 * one-shot requests for traffic channels, SAPI 3 and paging.
 */
#include "board/net_msc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <utility>

#include "board/board.h"
#include "board/dsp.h"

namespace board {

namespace {

// A message type has a meaning only together with its protocol discriminator: 0x29 is kAbort under
// MM but kAssignmentComplete under RR, and 0x32 is kCipherComplete under RR but kCcStopDtmfAck in
// call control. The handler is therefore chosen by discriminator first, and types are compared
// inside it.
constexpr std::uint8_t kMmPd = 0x05, kRrPd = 0x06;
// MM message types (GSM 04.08 10.4), the send sequence number masked.
constexpr std::uint8_t kImsiDetach = 0x01, kLuAccept = 0x02, kLuReject = 0x04, kLuRequest = 0x08, kAuthReject = 0x11,
                       kAuthRequest = 0x12, kAuthResponse = 0x14, kIdentityRequest = 0x18, kIdentityResponse = 0x19,
                       kTmsiComplete = 0x1B, kCmAccept = 0x21, kCmReject = 0x22, kCmRequest = 0x24, kAbort = 0x29;
// RR message types.
constexpr std::uint8_t kCipherComplete = 0x32, kPagingResponse = 0x27, kAssignmentComplete = 0x29,
                       kAssignmentCommand = 0x2E;
// Call control (GSM 04.08 10.4), supplementary services (04.80), short messages (04.11).
constexpr std::uint8_t kCcPd = 0x03, kSsPd = 0x0B, kSmsPd = 0x09;
constexpr std::uint8_t kCcAlerting = 0x01, kCcCallProceeding = 0x02, kCcSetup = 0x05, kCcConnect = 0x07,
                       kCcCallConfirmed = 0x08, kCcConnectAck = 0x0F, kCcHold = 0x18, kCcHoldAck = 0x19,
                       kCcRetrieve = 0x1C, kCcRetrieveAck = 0x1D, kCcDisconnect = 0x25, kCcReleaseComplete = 0x2A,
                       kCcRelease = 0x2D, kCcStopDtmf = 0x31, kCcStopDtmfAck = 0x32, kCcStartDtmf = 0x35,
                       kCcStartDtmfAck = 0x36, kCcStatus = 0x3D, kCcHoldReject = 0x1A, kCcRetrieveReject = 0x1E,
                       kCcFacility = 0x3A;
// GSM 04.80 4.5 operation codes (3GPP TS 29.002): buildMPTY, explicitCT.
constexpr std::uint8_t kOpBuildMpty = 124, kOpExplicitCt = 126;
// GSM 04.08 cause 101: message not compatible with the protocol state.
constexpr std::uint8_t kCauseNotCompatible = 101;
constexpr std::uint8_t kSsRegister = 0x3B;
// GSM 04.80 3.6 component types, TS 29.002 operation and error codes.
constexpr std::uint8_t kInvoke = 0xA1, kReturnResult = 0xA2, kReturnError = 0xA3, kReject = 0xA4;
// The value equals kCcFacility, but here it also selects a layout: in ss_message_with() and
// facility_of() this type carries the facility as bare length and value, while the other SS
// messages put the identifier 0x1C in front.
constexpr std::uint8_t kSsFacility = 0x3A;
// The five operations from kOpRegisterSs to kOpInterrogateSs have to stay consecutive and in this
// order: ss_register() tests them as a range and forwarding_answer() indexes its name table with
// op - kOpRegisterSs, so 12 gives index 2, "activateSS".
constexpr std::uint8_t kOpRegisterSs = 10, kOpEraseSs = 11, kOpActivateSs = 12, kOpDeactivateSs = 13,
                       kOpInterrogateSs = 14, kOpProcessUssdData = 19, kOpProcessUssd = 59, kOpUssdRequest = 60;
constexpr std::uint8_t kErrIllegalSsOperation = 16, kErrSsNotAvailable = 18;
// Invoke problems (04.80 3.6.7): unrecognizedOperation, mistypedParameter.
constexpr std::uint8_t kUnrecognizedOperation = 1, kMistypedParameter = 2;
// The basic service assumed by forwarding_answer() when the handset's argument names none.
constexpr std::uint8_t kTelephony = 0x11;  // TeleserviceCode telephony (TS 29.002)

constexpr std::uint8_t kCpData = 0x01, kCpAck = 0x04, kCpError = 0x10;
// The service centre of the network's short messages: +123456.
const std::vector<std::uint8_t> kScAddress = {0x04, 0x91, 0x21, 0x43, 0x65};

// Yields length and value without the identifier, as a mandatory cause is coded; where the cause
// is optional the caller has to put 0x08 in front, as ss_register() does. The top bit of the last
// octet marks the end of the element: cause 16 gives 02 E2 90.
std::vector<std::uint8_t> cause_ie(std::uint8_t cause) {
  // Coding GSM, location "public network serving the local user".
  return {0x02, 0xE2, static_cast<std::uint8_t>(0x80 | (cause & 0x7F))};
}

// Called/calling party BCD number value (10.5.4.7/9): type unknown, ISDN plan, the digits.
std::vector<std::uint8_t> bcd_number(const std::string& d) {
  std::vector<std::uint8_t> v{0x81};
  // Two digits share an octet, the earlier one in the low nibble, and an odd count is filled up
  // with F: "123" gives 81 21 F3. The characters are not checked here, so callers have to pass
  // decimal digits only.
  for (std::size_t i = 0; i < d.size(); i += 2) {
    const std::uint8_t lo = static_cast<std::uint8_t>(d[i] - '0');
    const std::uint8_t hi = i + 1 < d.size() ? static_cast<std::uint8_t>(d[i + 1] - '0') : 0x0F;
    v.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return v;
}

std::string hex(const std::uint8_t* p, std::size_t n) {
  std::string s;
  // Two digits and the terminating zero that snprintf writes.
  char b[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

bool parse_hex(const std::string& v, std::uint8_t* out, std::size_t n) {
  // Exactly two digits per octet are demanded, so a short or long value fails before anything is
  // written. A bad digit further on also returns false, but the octets converted until then are
  // already in `out`; callers have to drop the whole result on failure.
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
  // Nine characters at most, the sign included, keep x at or below 999999999, so the sum below
  // cannot overflow even a 32-bit long.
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
  // The range is tested before *out is written, so a refused value leaves the caller's default in
  // place. Statements with optional attributes rely on this.
  if (x < lo || x > hi) return false;
  *out = x;
  return true;
}

// A time of the script: whole seconds, bare or with a unit as on the command line ("20", "20s",
// "2min", "1h", "2000ms": milliseconds only as whole seconds), from `lo` to `hi` seconds.
bool parse_seconds(const std::string& v, long lo, long hi, long* out) {
  // The leading digits are split from the rest, and the rest has to be exactly one of the known
  // units: "2min" splits into 2 and "min" and gives 120, while "2 min" or "-2s" never gets that
  // far.
  std::size_t digits_end = 0;
  while (digits_end < v.size() && std::isdigit(static_cast<unsigned char>(v[digits_end]))) ++digits_end;
  if (digits_end == 0 || digits_end > 9) return false;
  long n = 0;
  if (!parse_num(v.substr(0, digits_end), 0, 999999999, &n)) return false;
  const std::string unit = v.substr(digits_end);
  // "1500ms" is refused because 1500 % 1000 is not zero, "2000ms" gives 2. The bounds `lo` and
  // `hi` are applied to the converted seconds, not to the number as written.
  long seconds;
  if (unit.empty() || unit == "s")
    seconds = n;
  else if (unit == "min")
    seconds = n * 60;
  else if (unit == "h")
    seconds = n * 3600;
  else if (unit == "ms" && n % 1000 == 0)
    seconds = n / 1000;
  else
    return false;
  if (seconds < lo || seconds > hi) return false;
  *out = seconds;
  return true;
}

// A cell's PDCH timeslots, "2" or "2,3,4,5": the first carries the PACCH (pdch_tn), the others
// join the multislot TBFs; each 1..7, none twice.
bool pdch_list(const std::string& v, std::uint8_t* first, std::uint8_t* more) {
  std::uint8_t seen = 0;
  std::optional<std::uint8_t> head;
  std::size_t from = 0;
  // The comparison includes v.size() on purpose: after a trailing comma, or for an empty value,
  // one more round sees an empty item, which parse_num() refuses. After the last real item `from`
  // becomes size + 1 and the loop ends.
  while (from <= v.size()) {
    const std::size_t comma = std::min(v.find(',', from), v.size());
    long tn = 0;
    if (!parse_num(v.substr(from, comma - from), 1, 7, &tn) || (seen & (1u << tn)) != 0) return false;
    seen = static_cast<std::uint8_t>(seen | 1u << tn);
    // The first item is remembered apart from the mask, as its place in the list decides its role.
    // "2,3,4,5" leaves head 2 and seen 0x3C, so *first is 2 and *more is 0x38. A list that passes
    // has at least one item, so head is set when the loop ends.
    if (!head) head = static_cast<std::uint8_t>(tn);
    from = comma + 1;
  }
  *first = *head;
  *more = static_cast<std::uint8_t>(seen & ~(1u << *head));
  return true;
}

// Both bounds are inclusive. Besides checking the script's numbers, this is what refuses
// non-decimal nibbles in decode_identity().
bool digits(const std::string& s, std::size_t lo, std::size_t hi) {
  return s.size() >= lo && s.size() <= hi &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "key=value" words after the statement; false for a word without '=' or a key given twice.
bool attributes(std::istringstream& in, std::map<std::string, std::string>* out, std::string* bad) {
  // The split is at the first '=', so a value may hold further ones. The value may also be empty
  // here; each statement has to check what it reads. emplace() does not overwrite, and its false
  // result is what reveals a repeated key.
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
  // All statements are collected in this local script, which replaces *this only after the last
  // check. A failed parse therefore leaves the object as it was, and the branches below may write
  // to `s` before they know that their line is good.
  NetScript s;
  std::istringstream lines(text);
  unsigned number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  for (std::string line; std::getline(lines, line);) {
    ++number;
    // The cut is made before the line is split into words, so it also applies inside the free
    // texts of mt-sms, mt-ussd, ussd and ussd-ask: a '#' cannot be part of them.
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
      // Each branch tests key and value together, so a known key with a value out of range runs
      // down the chain and ends in the same "bad" message as an unknown key. The map sorts the
      // keys, so the order of the words in the script has no influence.
      for (const auto& [k, val] : a) {
        if (k == "arfcn" && parse_num(val, 1, 124, &v))
          c.air.arfcn = static_cast<std::uint16_t>(v);
        else if (k == "bsic" && parse_num(val, 0, 63, &v))
          c.air.bsic = static_cast<std::uint8_t>(v);
        else if (k == "level" && parse_num(val, -120, -10, &v))
          c.air.level_dbm = static_cast<std::int16_t>(v);
        else if (k == "mcc" && val.size() == 3 && parse_num(val, 0, 999, &v))
          c.mcc = static_cast<std::uint16_t>(v);
        else if (k == "mnc" && (val.size() == 2 || val.size() == 3) && parse_num(val, 0, 999, &v)) {
          c.mnc = static_cast<std::uint16_t>(v);
          // The number alone cannot tell "01" from "001". The flag keeps the written length,
          // because two-digit and three-digit network codes are coded differently, as
          // sgsn_script() shows.
          c.mnc3 = val.size() == 3;
        } else if (k == "lac" && parse_num(val, 1, 0xFFFD, &v))
          c.lac = static_cast<std::uint16_t>(v);
        else if (k == "ci" && parse_num(val, 0, 0xFFFF, &v))
          c.cell_id = static_cast<std::uint16_t>(v);
        else if (k == "t3212" && parse_num(val, 0, 255, &v))
          c.t3212 = static_cast<std::uint8_t>(v);
        else if (k == "pa-mfrms" && parse_num(val, 2, 9, &v))
          c.bs_pa_mfrms = static_cast<std::uint8_t>(v);
        else if (k == "att" && (val == "0" || val == "1"))
          c.att = val == "1";
        else if (k == "cbch" && (val == "0" || val == "1"))
          c.cbch = val == "1";
        else if (k == "combination" && (val == "4" || val == "5"))
          c.air.combination = static_cast<std::uint8_t>(val[0] - '0');
        else if (k == "gprs" && (val == "si13" || val == "pbcch"))
          c.gprs.kind = val == "si13" ? NetCell::Cell::Gprs::Kind::kSi13 : NetCell::Cell::Gprs::Kind::kPbcch;
        else if (k == "pdch" && pdch_list(val, &c.gprs.pdch_tn, &c.gprs.pdch_more))
          ;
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
            // The size is tested before the push, so the 33rd channel is the one that fails. `v`
            // is shared with the outer loop, which is harmless because every branch parses into it
            // before reading it.
            if (!parse_num(n, 1, 124, &v) || c.ba.size() >= 32) return fail("cell: bad ba list '" + val + "'");
            c.ba.push_back(static_cast<std::uint16_t>(v));
          }
        } else {
          return fail("cell: bad " + k + " '" + val + "'");
        }
      }
      // The range above starts at 1, so a zero here means that arfcn= was not given. The check
      // depends on the field starting out as zero.
      if (c.air.arfcn == 0) return fail("cell needs arfcn=1..124");
      // The channel number serves as the cell's key: gprs-change and level lines look a cell up by
      // it, and so does the radio side. It has to be unique for that.
      for (const auto& k : s.cells)
        if (k.air.arfcn == c.air.arfcn) return fail("cell: arfcn " + std::to_string(c.air.arfcn) + " given twice");
      if (std::find(c.ba.begin(), c.ba.end(), c.air.arfcn) != c.ba.end()) return fail("cell: ba holds its own arfcn");
      // The sum counts the attributes that make sense without GPRS; a larger a.size() means that a
      // packet value such as rac= or pdch= was given too. With arfcn, lac and rac the size is 3
      // against a sum of 2. A new attribute unrelated to GPRS has to be added to this sum, or it
      // would demand gprs= as well.
      const bool gprs_knob = a.size() > a.count("arfcn") + a.count("bsic") + a.count("level") + a.count("mcc") +
                                            a.count("mnc") + a.count("lac") + a.count("ci") + a.count("t3212") +
                                            a.count("att") + a.count("pa-mfrms") + a.count("combination") +
                                            a.count("ba") + a.count("gprs") + a.count("cbch");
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
      // 2715647 is the last frame number of a GSM hyperframe, 26 * 51 * 2048 - 1.
      if (!parse_num(a["arfcn"], 1, 124, &arfcn) || !parse_num(a["fn"], 0, 2715647, &fn))
        return fail("gprs-change: arfcn 1..124, fn 0..2715647");
      // Only the cells read so far are searched, so the statement has to follow its cell's line.
      // The same holds for `level`.
      const auto it = std::find_if(s.cells.begin(), s.cells.end(), [&](const NetCell::Cell& k) {
        return k.air.arfcn == arfcn && k.gprs.kind != NetCell::Cell::Gprs::Kind::kNone;
      });
      if (it == s.cells.end()) return fail("gprs-change: no GPRS cell on that arfcn above");
      s.change_mark_bumps.emplace_back(static_cast<std::uint16_t>(arfcn), static_cast<std::uint32_t>(fn));
    } else if (what == "data-loss") {
      std::map<std::string, std::string> a;
      std::string bad;
      long permille = 0, seed = 1;
      if (!attributes(in, &a, &bad) || !a.count("permille") || a.size() > 2 || (a.size() == 2 && !a.count("seed")))
        return fail("data-loss needs permille=N [seed=S]");
      // A seed of 0 is kept out because the generator in data_block_lost() would stay at 0 for
      // good, and 0 is below any permille other than 0, so every block would be lost.
      if (!parse_num(a["permille"], 0, 1000, &permille) ||
          (a.count("seed") && !parse_num(a["seed"], 1, 0x7FFFFFFF, &seed)))
        return fail("data-loss: permille 0..1000, seed 1..2147483647");
      s.data_loss_permille = static_cast<std::uint16_t>(permille);
      s.data_loss_seed = static_cast<std::uint32_t>(seed);
    } else if (what == "pdp-deactivate") {
      // The network's deactivation of the handset's context, AFTER seconds after its request.
      std::map<std::string, std::string> a;
      std::string bad;
      long cause = 0, after = 0;
      if (!attributes(in, &a, &bad) || a.size() != 2 || !a.count("cause") || !a.count("after") ||
          !parse_num(a["cause"], 0, 255, &cause) || !parse_seconds(a["after"], 0, 3600, &after))
        return fail("pdp-deactivate cause=0..255 after=SECONDS (0..3600)");
      s.sgsn.deactivate_cause = static_cast<std::uint8_t>(cause);
      s.sgsn.deactivate_after = static_cast<double>(after);
    } else if (what == "level") {
      // A step of the radio environment: the cell on ARFCN received at DBM from AT seconds on.
      std::map<std::string, std::string> a;
      std::string bad;
      long arfcn = 0, dbm = 0, at = 0;
      if (!attributes(in, &a, &bad) || a.size() != 3 || !a.count("arfcn") || !a.count("dbm") || !a.count("at") ||
          !parse_num(a["arfcn"], 0, 1023, &arfcn) || !parse_num(a["dbm"], -120, -10, &dbm) ||
          !parse_seconds(a["at"], 0, 86400, &at))
        return fail("level arfcn=N dbm=-120..-10 at=SECONDS");
      // The number range accepted above is wider than that of the cells; this lookup is what
      // narrows it to a channel that is really on the air.
      if (std::none_of(s.cells.begin(), s.cells.end(), [&](const NetCell::Cell& c) { return c.air.arfcn == arfcn; }))
        return fail("level: no cell on that arfcn above");
      s.level_steps.push_back(
          LevelStep{static_cast<std::uint16_t>(arfcn), static_cast<std::int16_t>(dbm), static_cast<std::uint32_t>(at)});
    } else if (what == "pcu") {
      // The packet side's radio link from a frame on: coding schemes and faults (NetPacket::Radio).
      std::map<std::string, std::string> a;
      std::string bad;
      if (!attributes(in, &a, &bad) || a.empty()) return fail("pcu needs attributes");
      // Attributes left out keep the defaults of the structure; they are not carried over from an
      // earlier pcu line. The coding schemes are stored counted from zero, so cs-up=1 becomes 0
      // and cs-up=4 becomes 3.
      NetPacket::Radio r;
      for (const auto& [key, value] : a) {
        long v = 0;
        if (key == "fn" && parse_num(value, 0, 2715647, &v)) {
          r.fn = static_cast<std::uint32_t>(v);
        } else if ((key == "cs-up" || key == "cs-down") && parse_num(value, 1, 4, &v)) {
          (key == "cs-up" ? r.cs_up : r.cs_down) = static_cast<std::uint8_t>(v - 1);
        } else if (key == "up-loss" && parse_num(value, 0, 1000, &v)) {
          r.up_loss = static_cast<unsigned>(v);
        } else if (key == "down-loss" && parse_num(value, 0, 1000, &v)) {
          r.down_loss = static_cast<unsigned>(v);
        } else if (key == "down-dup" && parse_num(value, 0, 1000, &v)) {
          r.down_duplicate = static_cast<unsigned>(v);
        } else if (key == "down-reorder" && parse_num(value, 0, 1000, &v)) {
          r.down_reorder = static_cast<unsigned>(v);
        } else if (key == "answer-loss" && parse_num(value, 0, 1000, &v)) {
          r.answer_loss = static_cast<unsigned>(v);
        } else if (key == "seed" && parse_num(value, 1, 999999999, &v)) {
          r.seed = static_cast<std::uint32_t>(v);
        } else if (key == "ms-class" && parse_num(value, 1, 12, &v)) {
          r.multislot_class = static_cast<std::uint8_t>(v);
        } else if (key == "concurrent" && parse_num(value, 0, 1, &v)) {
          r.concurrent = v != 0;
        } else if (key == "dl-idle" && parse_num(value, 0, 5000, &v)) {
          r.dl_idle_ms = static_cast<unsigned>(v);
        } else if (key == "idle-ack" && parse_num(value, 0, 5000, &v)) {
          r.dl_idle_ack_ms = static_cast<unsigned>(v);
        } else if (key == "pacch-t3192" && parse_num(value, 0, 1, &v)) {
          r.pacch_in_t3192 = v != 0;
        } else {
          return fail(
              "pcu: fn=0..2715647 cs-up=1..4 cs-down=1..4 up-loss= down-loss= down-dup= down-reorder= "
              "answer-loss=0..1000 "
              "seed=1..999999999 ms-class=1..12 concurrent=0|1 dl-idle=0..5000 idle-ack=0..5000 pacch-t3192=0|1");
        }
      }
      // One entry per line, in script order. carry_packet() hands them to the packet side in the
      // same order once that side is made.
      s.pcu.push_back(r);
    } else if (what == "reject") {
      std::map<std::string, std::string> a;
      std::string bad;
      long lac = 0, cause = 0;
      if (!attributes(in, &a, &bad) || a.size() != 2 || !a.count("lac") || !a.count("cause"))
        return fail("reject needs lac=N cause=N");
      if (!parse_num(a["lac"], 1, 0xFFFD, &lac) || !parse_num(a["cause"], 1, 255, &cause))
        return fail("reject: lac 1..65533, cause 1..255");
      // A later line for the same location area replaces the earlier cause.
      s.reject_by_lac[static_cast<std::uint16_t>(lac)] = static_cast<std::uint8_t>(cause);
    } else if (what == "subscriber") {
      std::string first;
      // A second stream looks at the word after the statement, so that `in` still stands in front
      // of the first attribute when the line is not "subscriber card".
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
      // Unknown keys are found by counting: imsi and ki are certain at this point, algorithm is
      // optional, and anything beyond that is foreign. This works because operator[] is applied
      // only to keys that are present; on an absent one it would insert an entry and spoil the
      // count.
      if (a.size() != 2u + a.count("algorithm")) return fail("subscriber: unknown attribute");
      s.subscribers.push_back(sub);
    } else if (what == "aoc") {
      std::string rest;
      std::getline(in, rest);
      std::istringstream words(rest);
      std::map<std::string, std::string> a;
      std::string bad;
      const std::string usage = "aoc e1=N e2=N e3=N e7=N (0..8191)";
      if (!attributes(words, &a, &bad) || a.size() != 4) return fail(usage);
      std::array<std::uint16_t, 4> e{};
      const char* keys[4] = {"e1", "e2", "e3", "e7"};
      // Four attributes in all and each of the four keys found leave no room for an unknown one.
      // The limit of 8191, 0x1FFF, keeps the top bit of the two-octet INTEGER in tick() clear, so
      // the value cannot read as negative.
      for (std::size_t k = 0; k < 4; ++k) {
        long v = 0;
        if (!a.count(keys[k]) || !parse_num(a[keys[k]], 0, 8191, &v)) return fail(usage);
        e[k] = static_cast<std::uint16_t>(v);
      }
      s.aoc = e;
    } else if (what == "notify") {
      // NotifySS-Arg elements (24.080 4.5, implicit tags): callIsWaiting-Indicator [14],
      // callOnHold-Indicator [15], mpty-Indicator [16], ss-Code [1] with ect-Indicator [19]
      // {ect-CallState [0], rdn [1] presentationAllowedAddress [0] {partyNumber [0]} or
      // presentationRestricted [1]}.
      std::string kind, rest;
      in >> kind;
      std::getline(in, rest);
      std::istringstream words(rest);
      std::map<std::string, std::string> a;
      std::string bad;
      const std::string usage = "notify waiting|held|retrieved|mpty|ect state=active|alerting [number=DIGITS]";
      if (!attributes(words, &a, &bad)) return fail(usage);
      std::vector<std::uint8_t> arg;
      if (kind == "waiting" || kind == "held" || kind == "retrieved" || kind == "mpty") {
        if (!a.empty()) return fail(usage);
        // The results are 8E 00 for waiting, 8F 01 01 for held, 8F 01 00 for retrieved and 90 00
        // for mpty.
        arg = kind == "waiting"     ? NetMsc::ber(0x8E, {})
              : kind == "held"      ? NetMsc::ber(0x8F, {1})
              : kind == "retrieved" ? NetMsc::ber(0x8F, {0})
                                    : NetMsc::ber(0x90, {});
      } else if (kind == "ect") {
        if (!a.count("state") || (a["state"] != "active" && a["state"] != "alerting") ||
            a.size() != 1u + a.count("number"))
          return fail(usage);
        if (a.count("number") && !digits(a["number"], 1, 20)) return fail("notify ect: number= needs 1..20 digits");
        // number=12 becomes A0 04 80 02 81 21: the digits as 81 21, wrapped as party number and
        // then as allowed address. Without a number the restricted form 81 00 is used.
        const std::vector<std::uint8_t> rdn =
            a.count("number") ? NetMsc::ber(0xA0, NetMsc::ber(0x80, bcd_number(a["number"]))) : NetMsc::ber(0x81, {});
        std::vector<std::uint8_t> ect = NetMsc::ber(0x80, {static_cast<std::uint8_t>(a["state"] == "active")});
        const auto r = NetMsc::ber(0xA1, rdn);
        ect.insert(ect.end(), r.begin(), r.end());
        // The ss-Code goes in front of the transfer indicator. For state=active without a number
        // the whole argument is 81 01 31 B3 07 80 01 01 A1 02 81 00.
        arg = NetMsc::ber(0x81, {0x31});
        const auto e = NetMsc::ber(0xB3, ect);
        arg.insert(arg.end(), e.begin(), e.end());
      } else {
        return fail(usage);
      }
      // What is stored is the content of the argument only. tick() adds the SEQUENCE around it,
      // the invoke component and the FACILITY message when a call is active.
      s.notifies.push_back(arg);
    } else if (what == "mt-call" || what == "mt-sms" || what == "mt-ussd") {
      // Attributes; for mt-sms and mt-ussd the text runs from "text=" to the line's end.
      std::string rest;
      std::getline(in, rest);
      std::string text;
      bool has_text = false;
      if (what != "mt-call" &&
          !(what == "mt-sms" && rest.find("text=") == std::string::npos && rest.find("tpdu=") != std::string::npos)) {
        // Everything behind the first "text=" belongs to the text, even words that look like
        // attributes, so at= and from= have to stand before it. A tpdu= given along with a text
        // stays among the attributes and is refused by the count further down.
        const auto t = rest.find("text=");
        if (t == std::string::npos) return fail(what + " needs text=TEXT");
        text = rest.substr(t + 5);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
        rest.erase(t);
        has_text = true;
      }
      std::istringstream words(rest);
      std::map<std::string, std::string> a;
      std::string bad;
      if (!attributes(words, &a, &bad)) return fail(what + ": bad attribute '" + bad + "'");
      long at = 0;
      if (!a.count("at") || !parse_seconds(a["at"], 0, 86400, &at)) return fail(what + " needs at=SECONDS (0..86400)");
      std::string from = a.count("from") ? a["from"] : "1234";
      if (!digits(from, 1, 20)) return fail(what + ": from= needs 1..20 digits");
      // A whole SMS-DELIVER TPDU in hexadecimal instead of a text (GSM 03.40 9.2.2.1).
      std::vector<std::uint8_t> tpdu;
      if (what == "mt-sms" && !has_text) {
        const std::string h = a.count("tpdu") ? a["tpdu"] : "";
        // Length and alphabet are tested here because std::stoul below would throw on a pair
        // without hex digits. An absent tpdu= gives an empty string, which fails the same test.
        if (h.size() < 26 || h.size() > 2 * 164 || h.size() % 2 != 0 ||
            h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
          return fail("mt-sms: tpdu= needs 13..164 octets in hexadecimal");
        for (std::size_t i = 0; i < h.size(); i += 2)
          tpdu.push_back(static_cast<std::uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
        a.erase("tpdu");
      }
      // A data or fax call: its bearer, user rate and connection element.
      std::optional<IwfBearer> data;
      std::optional<double> ring;
      if (what == "mt-call" && a.count("ring")) {
        long r = 0;
        if (!parse_seconds(a["ring"], 1, 600, &r)) return fail("mt-call: ring= needs SECONDS (1..600)");
        ring = static_cast<double>(r);
        // Keys that have been used are erased, so that the count below can demand that nothing but
        // at= and an optional from= is left. The same is done for tpdu, bearer, rate and ce.
        a.erase("ring");
      }
      if (what == "mt-call") {
        const std::string bearer = a.count("bearer") ? a["bearer"] : "speech";
        if (bearer != "speech" && bearer != "data" && bearer != "fax") return fail("mt-call: bearer=speech|data|fax");
        if (bearer == "speech" && (a.count("rate") || a.count("ce")))
          return fail("mt-call: rate= and ce= need bearer=data or fax");
        if (bearer != "speech") {
          IwfBearer b;
          b.itc = bearer == "fax" ? 3 : 1;
          static const std::map<std::string, std::uint8_t> kRates = {
              {"300", 1}, {"1200", 2}, {"2400", 3}, {"4800", 4}, {"9600", 5}};
          const std::string rate = a.count("rate") ? a["rate"] : "9600";
          if (!kRates.count(rate)) return fail("mt-call: rate=300|1200|2400|4800|9600");
          b.user_rate = kRates.at(rate);
          const std::string ce = a.count("ce") ? a["ce"] : "t";
          if (ce != "t" && ce != "nt") return fail("mt-call: ce=t|nt");
          b.ce = ce == "nt" ? 1 : 0;
          // The network's own element, walked as a handset's is: what no service carries is refused.
          const std::vector<std::uint8_t> e = b.encode();
          const auto d = IwfBearer::decode(e.data(), e.size());
          if (!d)
            return fail(
                "mt-call: no service carries that bearer (fax is transparent at 2400..9600, "
                "non-transparent data 9600)");
          data = d;
        }
        a.erase("bearer");
        a.erase("rate");
        a.erase("ce");
      }
      if (a.size() != 1u + a.count("from")) return fail(what + ": unknown attribute");
      // Each list is kept in script order and tick() looks only at its next entry. A line with an
      // earlier time than the one above it in the same list therefore waits until that one has
      // been started.
      if (what == "mt-ussd") {
        if (a.count("from")) return fail("mt-ussd: unknown attribute");
        if (!NetMsc::text_ok(text, 160)) return fail("mt-ussd: text of 1..160 plain characters");
        s.mt_ussd.push_back({static_cast<double>(at), text});
      } else if (has_text) {
        if (!NetMsc::text_ok(text, 160)) return fail("mt-sms: text of 1..160 plain characters");
        s.mt_sms.push_back({static_cast<double>(at), from, text, {}});
      } else if (!tpdu.empty()) {
        s.mt_sms.push_back({static_cast<double>(at), from, "", tpdu});
      } else {
        s.mt_calls.push_back({static_cast<double>(at), from, data, ring});
      }
    } else if (what == "ussd" || what == "ussd-ask") {
      std::string text;
      std::getline(in, text);
      // For a line with nothing but blanks find_first_not_of() returns npos, and erase(0, npos)
      // empties the text, which text_ok() then refuses.
      text.erase(0, text.find_first_not_of(" \t"));
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
      if (!NetMsc::text_ok(text, 160)) return fail(what + ": text of 1..160 plain characters");
      (what == "ussd" ? s.ussd_answer : s.ussd_ask) = text;
    } else if (what == "ss") {
      // ss CODE STATUS [number=DIGITS] [time=SECONDS]
      static const std::pair<const char*, std::uint8_t> kCodes[] = {
          {"cfu", 0x21}, {"cfb", 0x29}, {"cfnry", 0x2A}, {"cfnrc", 0x2B}};
      const std::string usage =
          "ss cfu|cfb|cfnry|cfnrc provisioned|registered|active|error=CODE [number=DIGITS] [time=5..30]";
      std::string code, status;
      if (!(in >> code >> status)) return fail(usage);
      const auto c = std::find_if(std::begin(kCodes), std::end(kCodes),
                                  [&](const std::pair<const char*, std::uint8_t>& k) { return code == k.first; });
      if (c == std::end(kCodes)) return fail(usage);
      NetScript::Forwarding f;
      long v = 0;
      // The status is a set of bits: 0x04 provisioned, 0x02 registered, 0x01 active. "registered"
      // thus includes provisioned and "active" includes both. The number checks below and
      // forwarding_answer() test single bits of it.
      if (status == "provisioned")
        f.status = 0x04;
      else if (status == "registered")
        f.status = 0x06;
      else if (status == "active")
        f.status = 0x07;
      else if (status.rfind("error=", 0) == 0 && parse_num(status.substr(6), 1, 127, &v))
        f.error = static_cast<std::uint8_t>(v);
      else
        return fail(usage);
      std::map<std::string, std::string> a;
      std::string bad;
      if (!attributes(in, &a, &bad)) return fail("ss: bad attribute '" + bad + "'");
      if (a.size() != a.count("number") + a.count("time")) return fail("ss: unknown attribute");
      if (a.count("number")) {
        if (!digits(a["number"], 1, 20)) return fail("ss: number= needs 1..20 digits");
        f.number = a["number"];
      }
      if (a.count("time")) {
        if (!parse_seconds(a["time"], 5, 30, &v)) return fail("ss: time= of 5..30 seconds");
        f.no_reply = static_cast<std::uint8_t>(v);
      }
      // The number is needed exactly when the registered bit is set, since an interrogation then
      // reports the forwarding with its number.
      if ((f.status & 0x02) != 0 && f.number.empty()) return fail("ss: " + status + " needs number=DIGITS");
      if ((f.status & 0x02) == 0 && !f.number.empty()) return fail("ss: a number is for registered or active");
      // The ss-Code is the key, as forwarding_answer() gets just that from the handset. A second
      // line for the same service replaces the first.
      s.forwarding[c->second] = f;
    } else {
      std::string value, extra;
      // The remaining statements take exactly one word as value, so a second word is an error. A
      // value that its branch does not accept either gets that branch's own message or falls
      // through to "bad statement" at the end of the chain.
      if (!(in >> value) || (in >> extra)) return fail(what + " needs one value");
      if (what == "authenticate" && (value == "yes" || value == "no")) {
        s.authenticate = value == "yes";
      } else if (what == "cipher" && (value == "a5/1" || value == "none")) {
        s.cipher = value == "a5/1";
      } else if (what == "cb-page") {
        std::array<std::uint8_t, 88> page{};
        if (!parse_hex(value, page.data(), page.size())) return fail("cb-page needs 176 hex digits");
        s.cb_pages.push_back(page);
      } else if (what == "rand" && parse_hex(value, s.rand.data(), 16)) {
      } else if (what == "gprs-attach" || what == "gprs-rau" || what == "pdp-context") {
        long cause = 0;
        // The answer stays empty for both "accept" and "silent", and it is assigned in each case,
        // so a later "accept" takes back the rejection of an earlier line.
        std::optional<std::uint8_t> answer;
        // An SGSN that takes the request and never answers it (attach and context only).
        const bool can_be_silent = what != "gprs-rau";
        const bool silent = can_be_silent && value == "silent";
        // rfind() with position 0 can match only at the start, which makes it a prefix test. The
        // cause starts at 1.
        if (value.rfind("reject=", 0) == 0 && parse_num(value.substr(7), 1, 255, &cause))
          answer = static_cast<std::uint8_t>(cause);
        else if (value != "accept" && !silent)
          return fail(what + (can_be_silent ? " accept, reject=CAUSE or silent" : " accept or reject=CAUSE"));
        (what == "gprs-attach" ? s.sgsn.attach_reject
         : what == "gprs-rau"  ? s.sgsn.rau_reject
                               : s.sgsn.pdp_reject) = answer;
        if (what == "gprs-attach") s.sgsn.attach_silent = silent;
        if (what == "pdp-context") s.sgsn.pdp_silent = silent;
      } else if (what == "pdp-reliability") {
        long v = 0;
        if (!parse_num(value, 1, 5, &v)) return fail("pdp-reliability CLASS (1..5)");
        s.sgsn.pdp_reliability = static_cast<std::uint8_t>(v);
      } else if (what == "gprs-i-loss") {
        long v = 0;
        if (!parse_num(value, 0, 1000, &v)) return fail("gprs-i-loss PERMILLE (0..1000)");
        s.sgsn.i_frame_loss = static_cast<unsigned>(v);
      } else if (what == "gprs-identity" && value == "imei") {
        s.sgsn.identity_first = true;
        s.sgsn.identity_type = 2;
      } else if ((what == "gprs-identity" || what == "gprs-authenticate") && (value == "yes" || value == "no")) {
        (what == "gprs-identity" ? s.sgsn.identity_first : s.sgsn.authenticate) = value == "yes";
      } else if (what == "gprs-cipher" && (value == "gea/3" || value == "none")) {
        s.sgsn.ciphering_algorithm = value == "gea/3" ? 3 : 0;
      } else if (what == "gprs-kc" && parse_hex(value, s.sgsn.kc.data(), 8)) {
      } else if (what == "ptmsi") {
        std::uint8_t t[4];
        if (!parse_hex(value, t, 4)) return fail("ptmsi needs 8 hex digits");
        // t[0] is widened before the shift, because as a promoted int it would run into the sign
        // bit from 0x80 on.
        s.sgsn.ptmsi = static_cast<std::uint32_t>(t[0]) << 24 | t[1] << 16 | t[2] << 8 | t[3];
        if (*s.sgsn.ptmsi == 0xFFFFFFFF) return fail("ptmsi FFFFFFFF is no P-TMSI");
      } else if (what == "pdp-address") {
        std::istringstream a(value);
        std::array<std::uint8_t, 4> ip{};
        for (std::size_t k = 0; k < 4; ++k) {
          std::string part;
          long v = 0;
          if (!std::getline(a, part, '.') || !parse_num(part, 0, 255, &v)) return fail("pdp-address A.B.C.D");
          ip[k] = static_cast<std::uint8_t>(v);
        }
        if (std::string rest; std::getline(a, rest)) return fail("pdp-address A.B.C.D");
        s.sgsn.pdp_address = ip;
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
      } else if (what == "mt-sms-resend") {
        long n = 0;
        if (!parse_num(value, 0, 3, &n)) return fail("mt-sms-resend COUNT (0..3)");
        s.mt_sms_resend = static_cast<unsigned>(n);
      } else if (what == "mo-call" || what == "mo-sms") {
        const bool call = what == "mo-call";
        const std::string cause_key = call ? "reject=" : "error=";
        long cause = 0;
        if (value == (call ? "answer" : "ack")) {
          (call ? s.mo_call_answer : s.mo_sms_ack) = true;
        } else if (value.rfind(cause_key, 0) == 0 && parse_num(value.substr(cause_key.size()), 1, 127, &cause)) {
          (call ? s.mo_call_answer : s.mo_sms_ack) = false;
          (call ? s.mo_call_cause : s.mo_sms_cause) = static_cast<std::uint8_t>(cause);
        } else {
          return fail(call ? "mo-call answer or reject=CAUSE (1..127)" : "mo-sms ack or error=CAUSE (1..127)");
        }
      } else if (what == "hold" || what == "retrieve" || what == "mpty" || what == "ect") {
        const bool cc = what == "hold" || what == "retrieve";
        const std::string key = cc ? "reject=" : "error=";
        long v = 0;
        std::uint8_t& slot = what == "hold"       ? s.hold_cause
                             : what == "retrieve" ? s.retrieve_cause
                             : what == "mpty"     ? s.mpty_error
                                                  : s.ect_error;
        // Zero in the slot means "accepted", which is why the codes of a refusal start at 1.
        // cc_message() and facility_answer() test the value for zero only.
        if (value == "accept") {
          slot = 0;
        } else if (value.rfind(key, 0) == 0 && parse_num(value.substr(key.size()), 1, 127, &v)) {
          slot = static_cast<std::uint8_t>(v);
        } else {
          return fail(what + (cc ? " accept or reject=CAUSE (1..127)" : " accept or error=CODE (1..127)"));
        }
      } else if (what == "ussd-phase" && (value == "1" || value == "2")) {
        s.ussd_phase1 = value == "1";
      } else if (what == "clear") {
        long after = 0;
        if (value.rfind("after=", 0) != 0 || !parse_seconds(value.substr(6), 1, 3600, &after))
          return fail("clear after=SECONDS (1..3600)");
        s.clear_after = static_cast<double>(after);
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
  // Checks across statements have to wait for the last line, as the script may give them in any
  // order. Ciphering depends on authentication because proceed() obtains Kc in the same
  // computation as the expected response.
  if (s.cipher && !s.authenticate) {
    if (error) *error = "cipher a5/1 needs authenticate yes";
    return false;
  }
  if (s.sgsn.ciphering_algorithm != 0 && !s.sgsn.authenticate) {
    if (error) *error = "gprs-cipher gea/3 needs gprs-authenticate yes";
    return false;
  }
  *this = std::move(s);
  return true;
}

NetSgsn::Script NetScript::sgsn_script() const {
  NetSgsn::Script out = sgsn;
  out.rand = rand;
  // The GPRS key, unless scripted: the first subscriber's, from its Ki and the network's RAND
  // with its card's algorithm, as the home network derives it (51.011, 43.020).
  if (out.authenticate && out.kc == std::array<std::uint8_t, 8>{} && !subscribers.empty()) {
    // The computation yields the signed response along with the key. Only the key is wanted here,
    // so the response goes into a scratch array.
    std::array<std::uint8_t, 4> sres{};
    sim_comp128(subscribers.front().algorithm, subscribers.front().ki, out.rand.data(), sres.data(), out.kc.data());
  }
  for (const NetCell::Cell& c : cells) {
    if (c.gprs.kind == NetCell::Cell::Gprs::Kind::kNone) continue;
    // The routing area carries single digits, the most significant first: 262 becomes 2, 6, 2. The
    // first cell with GPRS provides the whole routing area identity, and the loop stops there.
    out.rai.mcc = {static_cast<std::uint8_t>(c.mcc / 100 % 10), static_cast<std::uint8_t>(c.mcc / 10 % 10),
                   static_cast<std::uint8_t>(c.mcc % 10)};
    // A two-digit code is filled up with 0x0F in the third place: "07" becomes 0, 7, F, while
    // "007" becomes 0, 0, 7.
    out.rai.mnc = c.mnc3 ? std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(c.mnc / 100 % 10),
                                                       static_cast<std::uint8_t>(c.mnc / 10 % 10),
                                                       static_cast<std::uint8_t>(c.mnc % 10)}
                         : std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(c.mnc / 10 % 10),
                                                       static_cast<std::uint8_t>(c.mnc % 10), 0x0F};
    out.rai.lac = c.lac;
    out.rai.rac = c.gprs.rac;
    break;
  }
  return out;
}

bool NetScript::subscriber_of(const SimFiles& card, NetSubscriber* out) {
  const SimFiles::Ef* imsi = card.ef(0x7F20, 0x6F07);
  if (imsi == nullptr || imsi->data.size() < 2) return false;
  // The file holds a length and then the number coded like a mobile identity in a message, so
  // decode_identity() can read it. Eight octets are the most that fifteen digits need: one digit
  // beside the type, then seven octets of two.
  const std::size_t len = imsi->data[0];
  if (len < 1 || len > 8 || imsi->data.size() < 1 + len) return false;
  std::string digits_of;
  std::optional<std::uint32_t> tmsi;
  // decode_identity() also succeeds on a TMSI and then leaves the digits empty. The second test
  // refuses such content, since the subscriber has to have an IMSI.
  if (!NetMsc::decode_identity(imsi->data.data() + 1, len, &digits_of, &tmsi) || digits_of.empty()) return false;
  out->imsi = digits_of;
  // The Ki is not readable through the card's commands: the profile's own text holds it.
  std::istringstream in(card.save_text());
  // The profile is read as lines of a key and a value; lines with other keys are passed over. On
  // failure *out may already hold the IMSI, so the caller has to ignore it when false is returned.
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string key, value;
    w >> key >> value;
    if (key == "ki" && !parse_hex(value, out->ki.data(), 16)) return false;
  }
  out->algorithm = card.algorithm();
  // The TMSI the card holds in EF LOCI (TMSI, LAI, TMSI time, update status), when updated (status 0):
  // the network's visitor register knows it from the card's last registration.
  const SimFiles::Ef* loci = card.ef(0x7F20, 0x6F7E);
  if (loci != nullptr && loci->data.size() >= 11 && loci->data[10] == 0) {
    // The first four octets are the TMSI. The location area identity follows in octets 4 to 8, and
    // its last two, 7 and 8, are the location area code used below.
    const std::uint32_t t =
        static_cast<std::uint32_t>(loci->data[0]) << 24 | loci->data[1] << 16 | loci->data[2] << 8 | loci->data[3];
    if (t != 0xFFFFFFFF) {
      // With a TMSI set, the constructor of NetMsc enters the subscriber as attached, so it can be
      // paged at once without a location update in this run.
      out->tmsi = t;
      out->lac = static_cast<std::uint16_t>(loci->data[7] << 8 | loci->data[8]);
    }
  }
  return true;
}

// ---- Messages ----------------------------------------------------------------------------------------

std::vector<std::uint8_t> NetMsc::authentication_request(std::uint8_t cksn, const std::array<std::uint8_t, 16>& rand) {
  // Three octets and then the 16 of the challenge, 19 in all. The key sequence number is masked to
  // its three bits, which leaves the other half of its octet zero.
  std::vector<std::uint8_t> m{kMmPd, kAuthRequest, static_cast<std::uint8_t>(cksn & 7)};
  m.insert(m.end(), rand.begin(), rand.end());
  return m;
}

std::vector<std::uint8_t> NetMsc::location_updating_accept(const NetCell::Cell& cell,
                                                           std::optional<std::uint32_t> tmsi) {
  // The identity is appended only when a TMSI is given; the rest of the message is the header and
  // the cell's location area identity.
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
  // The low three bits tell the kind of identity: 1 is an IMSI, 4 a TMSI. Exactly one of the two
  // outputs is written, so callers have to pass both empty and look at which one was filled.
  const unsigned type = p[0] & 7;
  if (type == 4) {
    if (n != 5) return false;
    *tmsi = static_cast<std::uint32_t>(p[1]) << 24 | p[2] << 16 | p[3] << 8 | p[4];
    return true;
  }
  if (type != 1 || n > 8) return false;
  // The parity bit tells whether the high nibble of the last octet is a digit or a filler. 29 43
  // 65 87 is odd and gives "2345678"; 21 43 65 F7 is even and gives "234567".
  const bool odd = (p[0] & 0x08) != 0;
  std::string d;
  d += static_cast<char>('0' + (p[0] >> 4));
  // The first digit shared its octet with the type, so from here on each octet holds two digits,
  // the low nibble first. Only in the last octet can the high nibble be left out.
  for (std::size_t i = 1; i < n; ++i) {
    d += static_cast<char>('0' + (p[i] & 0x0F));
    if (i + 1 < n || odd) d += static_cast<char>('0' + (p[i] >> 4));
  }
  // A nibble above 9 turned into a character behind '9' in the loop above, so this test refuses it
  // together with numbers that are too short or too long.
  if (!digits(d, 6, 15)) return false;
  *imsi = d;
  return true;
}

// ---- Switching ---------------------------------------------------------------------------------------

NetMsc::NetMsc(const NetScript& script)
    : script_(script), next_tmsi_(script.first_tmsi), forwarding_(script.forwarding) {
  // Subscribers that bring a TMSI, taken from their card, count as registered and attached from
  // the start. script_ is this object's own copy, which add_mt_call() and queue_mt_sms() extend
  // while the run goes on.
  for (const NetSubscriber& s : script_.subscribers)
    if (s.tmsi) regs_[s.imsi] = Registration{s.imsi, *s.tmsi, s.lac, true};
}

// The pointer refers to an entry of script_.subscribers. An empty or unknown IMSI gives nullptr,
// which proceed() turns into a rejection.
const NetSubscriber* NetMsc::find(const std::string& imsi) const {
  for (const NetSubscriber& s : script_.subscribers)
    if (s.imsi == imsi) return &s;
  return nullptr;
}

// Ends the connection: CHANNEL RELEASE goes behind whatever the caller has already put in `out`,
// so last answers have to be pushed first. Setting wait_ to kNothing makes the subscriber idle,
// and only then does tick() start further scripted work. New state that belongs to one connection
// has to be reset here as well. paging_for_ is left alone.
void NetMsc::release(std::vector<std::vector<std::uint8_t>>& out) {
  out.push_back(channel_release());
  note("CHANNEL RELEASE");
  wait_ = Wait::kNothing;
  purpose_ = Purpose::kNone;
  authenticated_ = ciphered_ = false;
  call_ = CallState::kNone;
  data_bearer_.reset();
  iwf_.reset();
  data_up_ = false;
  held_ = false;
  sms_open_ = sms_mt_ = false;
  ss_wait_ = SsWait::kNone;
  release_at_.reset();
  waiting_ = Waiting::kNone;
  waiting_alerting_at_.reset();
}

// Takes the connection one step on: authentication, ciphering, then the
// procedure's own answer.
void NetMsc::proceed(std::vector<std::vector<std::uint8_t>>& out, const NetCell::Cell& cell) {
  // Runs again from the top after each answer of the handset, with one more flag set, and sends
  // the next thing still open. A location update with ciphering passes here three times:
  // AUTHENTICATION REQUEST, CIPHERING MODE COMMAND, then LU ACCEPT. Each stage leaves in wait_
  // what the next message has to be.
  const NetSubscriber* sub = find(imsi_);
  if (purpose_ == Purpose::kLocationUpdate) {
    // The scripted refusal of a location area comes before the lookup of the subscriber, so an
    // unknown handset gets the area's cause there and cause 2 elsewhere.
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
    // One computation fills both results: sres_ is compared when the AUTHENTICATION RESPONSE
    // arrives, and kc_ is the key named with the ciphering command.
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
    // Each accepted update hands out a fresh number. After 0xFFFFFFFE the counter goes on with 1:
    // all ones is no valid TMSI, and 0 stands for "none assigned" when tick() decides how to page.
    new_tmsi_ = next_tmsi_++;
    if (next_tmsi_ == 0xFFFFFFFF) next_tmsi_ = 1;
    out.push_back(location_updating_accept(cell, new_tmsi_));
    char t[9];
    std::snprintf(t, sizeof t, "%08x", new_tmsi_);
    note("LU ACCEPT imsi=" + imsi_ + " lac=" + std::to_string(cell.lac) + " tmsi=" + t);
    // The entry is made now, but its TMSI is stored only when TMSI REALLOCATION COMPLETE arrives.
    // Until then the old one stays valid, so a handset that missed the answer can still be
    // recognised by it.
    Registration& r = regs_[imsi_];
    r.imsi = imsi_;
    r.lac = cell.lac;
    r.attached = true;
    ++location_updates_;
    wait_ = Wait::kTmsiComplete;
    return;
  }
  if (purpose_ == Purpose::kPaging) {
    // The state is set before start_mt(), not after it: start_mt() may end the connection at once
    // through release(), and a later assignment would overwrite the idle state.
    wait_ = Wait::kConnection;
    start_mt(out);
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

// For callers that deal with the signalling link only: answers meant for SAPI 3 are dropped, so
// short messages need receive_on().
std::vector<std::vector<std::uint8_t>> NetMsc::receive(const std::vector<std::uint8_t>& l3, const NetCell::Cell& cell) {
  std::vector<std::vector<std::uint8_t>> out;
  for (Down& d : receive_on(0, l3, cell))
    if (d.sapi == 0) out.push_back(std::move(d.l3));
  return out;
}

std::vector<NetMsc::Down> NetMsc::receive_on(std::uint8_t sapi, const std::vector<std::uint8_t>& l3,
                                             const NetCell::Cell& cell) {
  // Kept because the handlers for call control get no cell, while assign() and assign_data() need
  // one to build the channel description.
  cell_ = cell;
  Out out;
  // The handlers read l3[0] and l3[1] without a check of their own, so anything shorter has to
  // stop here.
  if (l3.size() < 2) {
    note("short message ignored");
  } else {
    const std::uint8_t pd = l3[0] & 0x0F;
    // The second link carries short messages only, and only on an established connection. Call
    // control and supplementary services need the connection too, while RR and MM messages are let
    // through in any state, as they are what builds it.
    if (sapi == 3) {
      if (pd == kSmsPd && wait_ == Wait::kConnection)
        sms_message(l3, out);
      else
        note("message of protocol " + std::to_string(pd) + " on SAPI 3 ignored");
    } else if (pd == kRrPd) {
      rr_message(l3, cell, out);
    } else if (pd == kMmPd) {
      mm_message(l3, cell, out);
    } else if (pd == kCcPd && wait_ == Wait::kConnection) {
      cc_message(l3, out);
    } else if (pd == kSsPd && wait_ == Wait::kConnection) {
      ss_message(l3, out);
    } else {
      note("message of protocol " + std::to_string(pd) +
           (wait_ == Wait::kConnection ? " on the connection" : " ignored"));
    }
  }
  std::vector<Down> all;
  // Answers for the main link go first, then those for SAPI 3. The latter wait in a member because
  // `out` has no place for a link number; it is emptied here so that nothing is sent twice.
  for (auto& m : out) all.push_back({0, std::move(m)});
  for (auto& d : sapi3_out_) all.push_back(std::move(d));
  sapi3_out_.clear();
  return all;
}

void NetMsc::rr_message(const std::vector<std::uint8_t>& l3, const NetCell::Cell& cell, Out& out) {
  // Accepted only while it is awaited. The flag set here is also what proceed() later takes as the
  // acceptance of a CM service.
  if (l3[1] == kCipherComplete && wait_ == Wait::kCipher) {
    note("CIPHERING MODE COMPLETE");
    ciphered_ = true;
    proceed(out, cell);
  } else if (l3[1] == kPagingResponse && wait_ == Wait::kNothing && paging_for_ != Mt::kNone) {
    // CKSN, classmark 2 (LV), mobile identity (LV).
    std::string imsi;
    std::optional<std::uint32_t> tmsi;
    // Position of the identity's length octet: four octets come before the classmark's content,
    // whose length is in l3[3]. With a classmark of 3 octets that is 7. Zero marks a message too
    // short to hold the length at all.
    const std::size_t at = l3.size() >= 4 ? 4u + l3[3] : 0;
    if (at == 0 || l3.size() < at + 1 || l3.size() < at + 1 + l3[at] ||
        !decode_identity(&l3[at + 1], l3[at], &imsi, &tmsi)) {
      note("PAGING RESPONSE malformed");
      return;
    }
    // An unknown TMSI gives an empty IMSI, which find() does not know, so the connection is
    // released just as for a foreign IMSI.
    if (tmsi) imsi = imsi_of_tmsi(*tmsi);
    note("PAGING RESPONSE imsi=" + imsi);
    if (find(imsi) == nullptr) {
      // paging_for_ stays set here, so tick() goes on paging until it reaches its limit.
      release(out);
      return;
    }
    purpose_ = Purpose::kPaging;
    authenticated_ = ciphered_ = false;
    imsi_ = imsi;
    proceed(out, cell);
  } else if (l3[1] == kAssignmentComplete && (call_ == CallState::kMoProceeding || call_ == CallState::kMtConfirmed)) {
    note("ASSIGNMENT COMPLETE");
    // For a data call the traffic channel stands from now on. For a speech call the flag stays
    // false, as there is no data bearer.
    data_up_ = data_bearer_.has_value();
    // On a call from the handset the scripted far end rings and answers at once, so ALERTING and
    // CONNECT leave together. On a call to the handset nothing is sent: the next messages,
    // ALERTING and CONNECT, are the handset's.
    if (call_ == CallState::kMoProceeding) {
      const std::uint8_t t = static_cast<std::uint8_t>(call_ti_ << 4 | kCcPd);
      out.push_back({t, kCcAlerting});
      out.push_back({t, kCcConnect});
      note("ALERTING");
      note("CONNECT");
      call_ = CallState::kMoDelivered;
    }
  } else {
    note("RR message " + std::to_string(l3[1]) + " taken");
  }
}

void NetMsc::mm_message(const std::vector<std::uint8_t>& l3, const NetCell::Cell& cell, Out& out) {
  const std::uint8_t type = l3[1] & 0x3F;
  switch (type) {
    case kLuRequest: {
      // Type and CKSN, LAI, classmark 1, mobile identity (LV).
      if (l3.size() < 11 || l3[9] < 1 || l3.size() < 10u + l3[9]) {
        note("LU REQUEST malformed");
        return;
      }
      std::string imsi;
      std::optional<std::uint32_t> tmsi;
      // The identity starts at index 10: header 2, type and key number 1, location area identity
      // 5, classmark 1, then its length at index 9. The check above has made sure that all of it
      // lies within the message.
      if (!decode_identity(&l3[10], l3[9], &imsi, &tmsi)) {
        note("LU REQUEST with an identity not decoded");
        return;
      }
      // The purpose is set before the identity is certain. If the IMSI has to be asked for, the
      // IDENTITY RESPONSE only fills in imsi_ and calls proceed(), which depends on the purpose
      // chosen here.
      purpose_ = Purpose::kLocationUpdate;
      authenticated_ = ciphered_ = false;
      if (tmsi) {
        imsi.clear();
        for (const auto& [k, r] : regs_)
          if (r.tmsi == *tmsi) imsi = k;
        char t[9];
        std::snprintf(t, sizeof t, "%08x", *tmsi);
        note(std::string("LU REQUEST tmsi=") + t + " type=" + std::to_string(l3[2] & 3));
        // No registration holds this TMSI, so the network asks for the IMSI and the update
        // continues with the response.
        if (imsi.empty()) {
          out.push_back({kMmPd, kIdentityRequest, 0x01});  // IMSI
          note("IDENTITY REQUEST imsi");
          wait_ = Wait::kIdentity;
          return;
        }
      } else {
        note("LU REQUEST imsi=" + imsi + " type=" + std::to_string(l3[2] & 3));
      }
      imsi_ = imsi;
      proceed(out, cell);
      return;
    }
    case kIdentityResponse: {
      std::string imsi;
      std::optional<std::uint32_t> tmsi;
      // The length is at index 2 and the identity behind it. An answer that carries a TMSI instead
      // decodes well but leaves `imsi` empty, and is ignored too; the network goes on waiting.
      if (wait_ != Wait::kIdentity || l3.size() < 3 || l3.size() < 3u + l3[2] ||
          !decode_identity(&l3[3], l3[2], &imsi, &tmsi) || imsi.empty()) {
        note("IDENTITY RESPONSE ignored");
        return;
      }
      note("IDENTITY RESPONSE imsi=" + imsi);
      imsi_ = imsi;
      proceed(out, cell);
      return;
    }
    case kAuthResponse: {
      // Two octets of header and four of the signed response are the least that can be compared.
      if (wait_ != Wait::kAuthentication || l3.size() < 6) {
        note("AUTHENTICATION RESPONSE ignored");
        return;
      }
      const bool good = std::equal(sres_.begin(), sres_.end(), l3.begin() + 2);
      note("AUTHENTICATION RESPONSE sres=" + hex(&l3[2], 4) + (good ? " (right)" : " (wrong)"));
      // The number moves on whether or not the response was right. It runs from 0 to 6 and then
      // starts over, as 7 is reserved for "no key available".
      next_cksn_ = static_cast<std::uint8_t>((next_cksn_ + 1) % 7);
      if (!good) {
        out.push_back({kMmPd, kAuthReject});
        note("AUTHENTICATION REJECT");
        release(out);
        return;
      }
      authenticated_ = true;
      proceed(out, cell);
      return;
    }
    case kTmsiComplete:
      if (wait_ != Wait::kTmsiComplete) {
        note("TMSI REALLOCATION COMPLETE ignored");
        return;
      }
      // Only the handset's confirmation makes the new TMSI the valid one. A location update has
      // nothing more to do, so the channel goes with it.
      regs_[imsi_].tmsi = new_tmsi_;
      note("TMSI REALLOCATION COMPLETE");
      release(out);
      return;
    case kImsiDetach: {
      std::string imsi;
      std::optional<std::uint32_t> tmsi;
      if (l3.size() < 4 || l3.size() < 4u + l3[3] || !decode_identity(&l3[4], l3[3], &imsi, &tmsi)) {
        note("IMSI DETACH INDICATION malformed");
        return;
      }
      if (tmsi)
        for (const auto& [k, r] : regs_)
          if (r.tmsi == *tmsi) imsi = k;
      note("IMSI DETACH INDICATION " + (imsi.empty() ? std::string("unknown") : "imsi=" + imsi));
      // tick() pages attached registrations only, so scripted calls find nobody until the next
      // location update. The entry itself stays and keeps its TMSI.
      if (auto r = regs_.find(imsi); r != regs_.end()) r->second.attached = false;
      release(out);
      return;
    }
    case kCmRequest: {
      // CKSN and service type, classmark 2 (LV), mobile identity (LV).
      if (l3.size() < 4 || l3.size() < 5u + l3[3]) {
        note("CM SERVICE REQUEST malformed");
        return;
      }
      // Index of the identity's length octet, behind the classmark. The check above covers this
      // octet, so reading l3[at] in the next one stays within the message.
      const std::size_t at = 4u + l3[3];
      std::string imsi;
      std::optional<std::uint32_t> tmsi;
      if (l3.size() < at + 1 + l3[at] || !decode_identity(&l3[at + 1], l3[at], &imsi, &tmsi)) {
        note("CM SERVICE REQUEST malformed");
        return;
      }
      if (tmsi)
        for (const auto& [k, r] : regs_)
          if (r.tmsi == *tmsi) imsi = k;
      note("CM SERVICE REQUEST service=" + std::to_string(l3[2] & 0x0F) + " imsi=" + imsi);
      // The scripted refusal comes before the lookup of the subscriber, so even an unknown handset
      // gets the script's cause. With "abort" the message differs, but the channel is released in
      // the same way.
      if (script_.cm_answer == NetScript::CmAnswer::kReject) {
        out.push_back({kMmPd, kCmReject, script_.cm_cause});
        note("CM SERVICE REJECT cause=" + std::to_string(script_.cm_cause));
        release(out);
        return;
      }
      if (script_.cm_answer == NetScript::CmAnswer::kAbort) {
        out.push_back({kMmPd, kAbort, script_.cm_cause});
        note("ABORT cause=" + std::to_string(script_.cm_cause));
        release(out);
        return;
      }
      purpose_ = Purpose::kCmService;
      authenticated_ = ciphered_ = false;
      // A TMSI without a registration leaves this empty, and proceed() then answers with CM
      // SERVICE REJECT cause 4.
      imsi_ = imsi;
      proceed(out, cell);
      return;
    }
    default:
      note("MM message " + std::to_string(type) + " ignored");
      return;
  }
}

// ---- Calls, supplementary services, short messages ------------------------------------------------

std::string NetMsc::imsi_of_tmsi(std::uint32_t tmsi) const {
  for (const auto& [k, r] : regs_)
    if (r.tmsi == tmsi) return k;
  return {};
}

// The paged subscriber's connection stands: its call or its short message.
void NetMsc::start_mt(Out& out) {
  // The order is taken and cleared first. Were it still set after a release() further down, tick()
  // would page again for work that is already done.
  const Mt what = paging_for_;
  paging_for_ = Mt::kNone;
  if (what == Mt::kCall) {
    call_ti_ = 0;  // TI 0, flag 0: the network's transaction
    data_bearer_ = mt_data_;
    iwf_ = data_bearer_ ? iwf_service_for(*data_bearer_, false) : nullptr;
    data_up_ = false;
    if (data_bearer_ && !iwf_) {
      // No service carries it here: the call is not offered.
      note("SETUP not sent: bearer service not implemented");
      release(out);
      return;
    }
    out.push_back(data_bearer_ ? data_setup(0, mt_from_, *data_bearer_) : setup(0, mt_from_));
    note("SETUP ti=0 from=" + mt_from_ + (data_bearer_ ? " data" : ""));
    call_ = CallState::kMtPresent;
  } else if (what == Mt::kSms) {
    // A request to the radio side, fetched once through take_sapi3(): the message itself waits in
    // sapi3_out_ and needs that link to be set up towards the handset.
    sapi3_ = true;
    sms_ti_ = 0;
    sms_open_ = true;
    sms_mt_ = true;
    // SCTS 26-12-17 21:00:00 +0 (GSM 03.40 9.2.3.11, semi-octets swapped).
    const std::vector<std::uint8_t> tpdu =
        !mt_tpdu_.empty() ? mt_tpdu_ : sms_deliver(mt_from_, mt_text_, {0x62, 0x21, 0x71, 0x12, 0x00, 0x00, 0x00});
    // kScAddress brings its own length octet. Lengths up to here and below fit in one octet each:
    // a TPDU has 164 octets at most, so the RP message has at most 2 + 5 + 1 + 1 + 164 = 173.
    std::vector<std::uint8_t> rp{0x01, ++rp_ref_};  // RP-DATA network to MS, reference
    rp.insert(rp.end(), kScAddress.begin(), kScAddress.end());
    rp.push_back(0x00);  // no destination address
    rp.push_back(static_cast<std::uint8_t>(tpdu.size()));
    rp.insert(rp.end(), tpdu.begin(), tpdu.end());
    std::vector<std::uint8_t> cp{kSmsPd, kCpData, static_cast<std::uint8_t>(rp.size())};
    cp.insert(cp.end(), rp.begin(), rp.end());
    sapi3_out_.push_back({3, cp});
    note("CP-DATA RP-DATA ref=" + std::to_string(rp_ref_) +
         (mt_tpdu_.empty() ? " text=" + mt_text_ : " tpdu of " + std::to_string(tpdu.size()) + " octets"));
  } else if (what == Mt::kUssd) {
    // unstructuredSS-Request (TS 29.002 op 60) on the network's transaction: TI 0, flag 0.
    ss_ti_ = 0;
    // The handset has to repeat this invoke ID in its result; ss_message() compares it before it
    // accepts the answer.
    ss_asked_id_ = 1;
    ss_wait_ = SsWait::kMtAnswer;
    out.push_back(ss_message_with(kSsPd, kSsRegister, invoke(ss_asked_id_, kOpUssdRequest, ussd_arg(mt_text_))));
    note("REGISTER unstructuredSS-Request \"" + mt_text_ + "\"");
  } else {
    release(out);
  }
}

void NetMsc::cc_message(const std::vector<std::uint8_t>& l3, Out& out) {
  const std::uint8_t ti = static_cast<std::uint8_t>(l3[0] >> 4);  // the handset's flag and value
  const std::uint8_t type = l3[1] & 0x3F;
  // The network answers on the same transaction with the TI flag inverted.
  const std::uint8_t t = static_cast<std::uint8_t>((ti ^ 0x08) << 4 | kCcPd);
  // Builds an answer on this transaction. A message beginning with 03, a transaction opened by the
  // handset, is answered with 83, and one beginning with 83 with 03.
  auto cc = [&](std::uint8_t mt, std::vector<std::uint8_t> rest = {}) {
    std::vector<std::uint8_t> m{t, mt};
    m.insert(m.end(), rest.begin(), rest.end());
    out.push_back(std::move(m));
  };
  // Has to come before the switch: the main call and the waiting one use the same message types,
  // and a CONNECT for the waiting call would otherwise be taken for the main one.
  if (waiting_ != Waiting::kNone && ti == (kWaitingTi | 0x08)) {
    waiting_message(type, l3, out);
    return;
  }
  // Within the cases, `break` means that the message does not fit the state of the call. It leads
  // to the log line at the end and changes nothing; handled messages return.
  switch (type) {
    case kCcSetup:
      // A second SETUP while a call exists is ignored, and so is one with the flag set, since a
      // handset opens its own transactions with flag 0.
      if (call_ != CallState::kNone || (ti & 0x08) != 0) break;
      // Stored as the network has to send it, with the flag already turned, so that rr_message()
      // and tick() can use it without knowing who set up the call.
      call_ti_ = static_cast<std::uint8_t>(ti ^ 0x08);
      note("SETUP ti=" + std::to_string(ti & 7));
      if (!script_.mo_call_answer) {
        std::vector<std::uint8_t> c = cause_ie(script_.mo_call_cause);
        cc(kCcDisconnect, c);
        note("DISCONNECT cause=" + std::to_string(script_.mo_call_cause));
        call_ = CallState::kDisconnectSent;
        return;
      }
      {
        std::uint8_t cause = 0;
        // True also for speech, in which case no data bearer is set. Only a data bearer that
        // cannot be decoded or carried ends here, with the cause put in by the callee.
        if (!start_data_call(l3, &cause)) {
          cc(kCcDisconnect, cause_ie(cause));
          note("DISCONNECT cause=" + std::to_string(cause));
          call_ = CallState::kDisconnectSent;
          return;
        }
      }
      // The call now waits for the traffic channel: the far end rings and answers only in
      // rr_message(), when ASSIGNMENT COMPLETE arrives.
      cc(kCcCallProceeding);
      note("CALL PROCEEDING");
      if (data_bearer_)
        assign_data(out);
      else
        assign(out, offers_half_rate(l3));
      call_ = CallState::kMoProceeding;
      return;
    // For a call to the handset the channel is assigned at this point, because only CALL CONFIRMED
    // tells what the handset can use, a half rate channel among others.
    case kCcCallConfirmed:
      if (call_ != CallState::kMtPresent) break;
      note("CALL CONFIRMED");
      if (data_bearer_)
        assign_data(out);
      else
        assign(out, offers_half_rate(l3));
      call_ = CallState::kMtConfirmed;
      return;
    case kCcAlerting:
      if (call_ != CallState::kMtConfirmed && call_ != CallState::kMtPresent) break;
      note("ALERTING");
      // Start of the ring time: tick() compares it with the limit of the scripted call, if there
      // is one, and clears the call when it has passed.
      alerting_at_ = now_;
      return;
    case kCcConnect:
      if (call_ != CallState::kMtConfirmed && call_ != CallState::kMtPresent) break;
      note("CONNECT");
      // The call is answered, so the caller's ring time no longer applies.
      alerting_at_.reset();
      cc(kCcConnectAck);
      note("CONNECT ACKNOWLEDGE");
      call_ = CallState::kActive;
      // Base of the script's "clear after=" time, which thus counts from the answer and not from
      // the SETUP.
      connected_at_ = now_;
      return;
    case kCcConnectAck:
      if (call_ != CallState::kMoDelivered) break;
      note("CONNECT ACKNOWLEDGE");
      call_ = CallState::kActive;
      connected_at_ = now_;
      return;
    case kCcStartDtmf:
      // Keypad facility IE 0x2C with one IA5 character.
      if (call_ != CallState::kActive || l3.size() < 4 || l3[2] != 0x2C) break;
      // The digit is sent back in the acknowledgement below. The mask removes the spare top bit.
      note(std::string("START DTMF ") + static_cast<char>(l3[3] & 0x7F));
      cc(kCcStartDtmfAck, {0x2C, static_cast<std::uint8_t>(l3[3] & 0x7F)});
      return;
    case kCcStopDtmf:
      if (call_ != CallState::kActive) break;
      note("STOP DTMF");
      cc(kCcStopDtmfAck);
      return;
    case kCcHold:
    case kCcRetrieve: {
      if (call_ != CallState::kActive) break;
      const bool hold = type == kCcHold;
      note(hold ? "HOLD" : "RETRIEVE");
      // Only an active call can be held and only a held one retrieved (04.83 3.1).
      const std::uint8_t cause = held_ == hold ? kCauseNotCompatible
                                 : hold        ? script_.hold_cause
                                               : script_.retrieve_cause;
      // Nonzero comes either from the state, such as HOLD on a call already held, which gives 101,
      // or from the script. In both cases held_ stays as it was.
      if (cause != 0) {
        cc(hold ? kCcHoldReject : kCcRetrieveReject, cause_ie(cause));
        note(std::string(hold ? "HOLD REJECT" : "RETRIEVE REJECT") + " cause=" + std::to_string(cause));
        return;
      }
      held_ = hold;
      cc(hold ? kCcHoldAck : kCcRetrieveAck);
      return;
    }
    case kCcFacility: {
      if (call_ != CallState::kActive) break;
      // The facility (mandatory LV, 04.08 9.3.9) with an invoke component: A1 len, invoke ID 02 01 id,
      // operation code 02 01 op.
      if (l3.size() < 11 || l3[2] + 3u > l3.size() || l3[3] != 0xA1 || l3[4] + 5u > l3.size() || l3[5] != 0x02 ||
          l3[6] != 0x01 || l3[8] != 0x02 || l3[9] != 0x01) {
        note("FACILITY without an invoke");
        return;
      }
      // Fixed offsets are possible because the check above accepts only one-octet integers for
      // both values and no linked ID between them.
      const std::uint8_t id = l3[7], op = l3[10];
      if (op != kOpBuildMpty && op != kOpExplicitCt) {
        // Reject component, invoke problem unrecognizedOperation (04.80 3.6.1, table 3.13).
        cc(kCcFacility, {0x08, 0xA4, 0x06, 0x02, 0x01, id, 0x81, 0x01, 0x01});
        note("FACILITY operation " + std::to_string(op) + " rejected");
        return;
      }
      const bool mpty = op == kOpBuildMpty;
      const std::uint8_t error = mpty ? script_.mpty_error : script_.ect_error;
      out.push_back(facility_answer(t, id, error));
      note(std::string(mpty ? "BUILD MPTY" : "EXPLICIT CT") +
           (error != 0 ? " error=" + std::to_string(error) : std::string(" accepted")));
      // Only a transfer that was accepted goes on to clear the call; a conference leaves it
      // active.
      if (!mpty && error == 0) {
        // The transfer connects the two other parties: the network clears the handset's call (24.091 4.2).
        cc(kCcDisconnect, cause_ie(16));
        note("DISCONNECT cause=16");
        call_ = CallState::kDisconnectSent;
      }
      return;
    }
    case kCcDisconnect: {
      if (call_ == CallState::kNone || call_ == CallState::kReleaseSent) break;
      // The value is the second octet of the cause, behind coding and location. It is used for the
      // log only, so an absent or short cause just reads as 0.
      const unsigned cause = l3.size() >= 5 && l3[2] >= 2 ? l3[4] & 0x7F : 0;
      note("DISCONNECT cause=" + std::to_string(cause));
      cc(kCcRelease);
      note("RELEASE");
      // The channel stays until the handset sends RELEASE COMPLETE. A DISCONNECT that crosses one
      // of the network's own is accepted too and answered with RELEASE.
      call_ = CallState::kReleaseSent;
      return;
    }
    case kCcRelease:
      if (call_ == CallState::kNone) break;
      note("RELEASE");
      cc(kCcReleaseComplete);
      note("RELEASE COMPLETE");
      release(out);
      return;
    case kCcReleaseComplete:
      if (call_ == CallState::kNone) break;
      note("RELEASE COMPLETE");
      release(out);
      return;
    case kCcStatus:
      note("STATUS");
      return;
    default:
      break;
  }
  note("CC message " + std::to_string(type) + " ignored");
}

// The handset's messages on the waiting call's transaction. Its CALL CONFIRMED is logged with the
// cause it carries (3GPP TS 24.008 5.2.2.3.1: cause #17 user busy when the user is busy with
// another call); the connection's traffic channel is the active call's, so nothing is assigned.
void NetMsc::waiting_message(std::uint8_t type, const std::vector<std::uint8_t>& l3, Out& out) {
  // The network opened this transaction, so its messages carry flag 0, while those of the handset
  // arrive with flag 1.
  const std::uint8_t t = static_cast<std::uint8_t>(kWaitingTi << 4 | kCcPd);
  auto cc = [&](std::uint8_t mt, std::vector<std::uint8_t> rest = {}) {
    std::vector<std::uint8_t> m{t, mt};
    m.insert(m.end(), rest.begin(), rest.end());
    out.push_back(std::move(m));
  };
  const std::string on = " ti=" + std::to_string(kWaitingTi);
  const bool offered = waiting_ == Waiting::kPresent || waiting_ == Waiting::kConfirmed;
  switch (type) {
    case kCcCallConfirmed: {
      if (waiting_ != Waiting::kPresent) break;
      // The optional IEs (9.3.2): type 1 ones in one octet, the others TLV; the cause IE 0x08
      // holds octet 3 (and 3a when octet 3 has no extension bit), then the cause value.
      std::string cause = "none";
      // Walks the optional elements to find the cause. 08 02 E0 91 gives 17: E0 has its top bit
      // set, so the value follows directly, and 91 without its top bit is 17. A truncated element
      // ends the walk with `break`, which leaves the loop and not the switch.
      for (std::size_t at = 2; at < l3.size();) {
        if ((l3[at] & 0x80) != 0) {
          ++at;
          continue;
        }
        if (at + 1 >= l3.size() || at + 2 + l3[at + 1] > l3.size()) break;
        const std::size_t v = at + 2, len = l3[at + 1];
        if (l3[at] == 0x08 && len >= 2) {
          const std::size_t c = (l3[v] & 0x80) != 0 ? v + 1 : v + 2;
          if (c < v + len) cause = std::to_string(l3[c] & 0x7F);
        }
        at = v + len;
      }
      note("CALL CONFIRMED" + on + " cause=" + cause);
      waiting_ = Waiting::kConfirmed;
      return;
    }
    case kCcAlerting:
      if (!offered) break;
      note("ALERTING" + on);
      // Ring time of the waiting call, measured apart from that of the main one.
      waiting_alerting_at_ = now_;
      return;
    case kCcConnect:
      if (!offered) break;
      note("CONNECT" + on);
      waiting_alerting_at_.reset();
      cc(kCcConnectAck);
      note("CONNECT ACKNOWLEDGE" + on);
      waiting_ = Waiting::kActive;
      return;
    case kCcDisconnect: {
      if (waiting_ == Waiting::kReleaseSent) break;
      const unsigned cause = l3.size() >= 5 && l3[2] >= 2 ? l3[4] & 0x7F : 0;
      note("DISCONNECT" + on + " cause=" + std::to_string(cause));
      cc(kCcRelease);
      note("RELEASE" + on);
      waiting_ = Waiting::kReleaseSent;
      return;
    }
    case kCcRelease:
      note("RELEASE" + on);
      cc(kCcReleaseComplete);
      note("RELEASE COMPLETE" + on);
      // Only this transaction ends here. The connection belongs to the active call, so release()
      // must not be called; with the state back at kNone, tick() may offer the next scripted call.
      waiting_ = Waiting::kNone;
      waiting_alerting_at_.reset();
      return;
    case kCcReleaseComplete:
      note("RELEASE COMPLETE" + on);
      waiting_ = Waiting::kNone;
      waiting_alerting_at_.reset();
      return;
    case kCcStatus:
      note("STATUS" + on);
      return;
    default:
      break;
  }
  note("CC message " + std::to_string(type) + on + " ignored");
}

// Answers an invoke in call control. With ti_octet 83 and invoke ID 1 an acceptance is 83 3A 05 A2
// 03 02 01 01; error 16 gives the component A3 06 02 01 01 02 01 10 instead. Error 0 stands for
// success.
std::vector<std::uint8_t> NetMsc::facility_answer(std::uint8_t ti_octet, std::uint8_t invoke_id, std::uint8_t error) {
  std::vector<std::uint8_t> comp =
      error == 0 ? std::vector<std::uint8_t>{0xA2, 0x03, 0x02, 0x01, invoke_id}
                 : std::vector<std::uint8_t>{0xA3, 0x06, 0x02, 0x01, invoke_id, 0x02, 0x01, error};
  std::vector<std::uint8_t> m{ti_octet, kCcFacility, static_cast<std::uint8_t>(comp.size())};
  m.insert(m.end(), comp.begin(), comp.end());
  return m;
}

// ---- Supplementary services --------------------------------------------------------------------------

namespace {

// One BER element of [*p, end): a one-octet tag, a definite length of up to two octets, the
// value within the range. Outside input: anything else is refused.
struct Ber {
  std::uint8_t tag = 0;
  // Points into the message that was parsed and owns nothing, so an element must not outlive that
  // message.
  const std::uint8_t* v = nullptr;
  std::size_t n = 0;
};
// Reads the element at p and moves p behind it. On failure p and *out stay as they were. Since a
// success always advances p by two octets or more, loops that read until the end come to a stop.
bool ber_next(const std::uint8_t*& p, const std::uint8_t* end, Ber* out) {
  if (end - p < 2 || (p[0] & 0x1F) == 0x1F) return false;
  std::size_t n = p[1], head = 2;
  // The long forms put one or two length octets behind the marker: in 30 81 85 the length is 133
  // and the value starts at the third octet. The marker 0x80 for an open length, and longer forms,
  // fall into the refusal below.
  if (n == 0x81 || n == 0x82) {
    head = n == 0x81 ? 3 : 4;
    if (static_cast<std::size_t>(end - p) < head) return false;
    n = n == 0x81 ? p[2] : static_cast<std::size_t>(p[2] << 8 | p[3]);
  } else if (n >= 0x80) {
    return false;
  }
  // The rest is compared by subtraction, with the header already known to fit, so a large length
  // cannot push a pointer beyond the end.
  if (static_cast<std::size_t>(end - p) - head < n) return false;
  out->tag = p[0];
  out->v = p + head;
  out->n = n;
  p += head + n;
  return true;
}

// One component of a facility: its type, invoke ID, operation (invoke, returnResult with a
// result) and argument or result.
struct Component {
  // For a returnError `op` holds the error code and has_op stays false; for a reject it stays 0.
  // param.tag is 0 when there was no argument, which is what the users of this structure test.
  std::uint8_t type = 0, invoke_id = 0, op = 0;
  bool has_op = false;
  Ber param;
};
bool component_of(const std::uint8_t* p, std::size_t n, Component* c) {
  const std::uint8_t* end = p + n;
  Ber top, id;
  // The four component types are consecutive, A1 to A4, so a range test is enough.
  if (!ber_next(p, end, &top) || top.tag < kInvoke || top.tag > kReject) return false;
  c->type = top.tag;
  const std::uint8_t* q = top.v;
  const std::uint8_t* qe = top.v + top.n;
  if (!ber_next(q, qe, &id) || id.tag != 0x02 || id.n != 1) return false;
  c->invoke_id = id.v[0];
  Ber e;
  if (c->type == kInvoke) {
    if (!ber_next(q, qe, &e)) return false;
    if (e.tag == 0x80 && !ber_next(q, qe, &e)) return false;  // linked ID
    if (e.tag != 0x02 || e.n != 1) return false;
    c->op = e.v[0];
    c->has_op = true;
    // The argument is optional: if nothing follows the operation, param keeps tag 0 and length 0,
    // and the component is still good.
    if (q < qe && !ber_next(q, qe, &c->param)) return false;
  } else if (c->type == kReturnResult && q < qe) {
    // A result comes as a SEQUENCE of operation and value. A returnResult that ends behind the
    // invoke ID skips this branch and is good as well.
    if (!ber_next(q, qe, &e) || e.tag != 0x30) return false;
    const std::uint8_t* r = e.v;
    Ber op;
    if (!ber_next(r, e.v + e.n, &op) || op.tag != 0x02 || op.n != 1) return false;
    c->op = op.v[0];
    c->has_op = true;
    if (r < e.v + e.n && !ber_next(r, e.v + e.n, &c->param)) return false;
  } else if (c->type == kReturnError) {
    if (!ber_next(q, qe, &e) || e.tag != 0x02 || e.n != 1) return false;
    c->op = e.v[0];  // the error code
  }
  return true;
}

// The component in an SS message: the facility IE of REGISTER and RELEASE COMPLETE (TLV, after
// an optional cause there), of FACILITY (LV).
bool facility_of(const std::vector<std::uint8_t>& l3, Component* c) {
  const std::uint8_t type = l3[1] & 0x3F;
  std::size_t i = 2;
  if (type == kSsFacility) {
    // Written as a subtraction after the size check, so the announced length is compared with the
    // octets that are really there.
    if (l3.size() < 3 || l3.size() - 3 < l3[2]) return false;
    return component_of(&l3[3], l3[2], c);
  }
  // Steps over a cause of any length in front of the facility. If the length leads beyond the
  // message, the check that follows refuses it.
  if (type == kCcReleaseComplete && i + 1 < l3.size() && l3[i] == 0x08) i += 2u + l3[i + 1];
  if (i + 1 >= l3.size() || l3[i] != 0x1C || l3.size() - i - 2 < l3[i + 1]) return false;
  return component_of(&l3[i + 2], l3[i + 1], c);
}

// The text of a USSD-Arg/USSD-Res (dcs, string) in the default alphabet, for the log.
std::string ussd_text(const Ber& param) {
  if (param.tag != 0x30) return {};
  const std::uint8_t* p = param.v;
  Ber dcs, str;
  if (!ber_next(p, param.v + param.n, &dcs) || dcs.tag != 0x04 || dcs.n != 1 || !ber_next(p, param.v + param.n, &str) ||
      str.tag != 0x04)
    return {};
  // Only the codings that mean the default alphabet are unpacked: 0x0F and those with a zero high
  // nibble. For others the log shows the coding's number in place of a text.
  if (dcs.v[0] != 0x0F && (dcs.v[0] & 0xF0) != 0x00) return "(dcs " + std::to_string(dcs.v[0]) + ")";
  return NetMsc::unpack7(str.v, str.n);
}

}  // namespace

std::vector<std::uint8_t> NetMsc::ber(std::uint8_t tag, const std::vector<std::uint8_t>& value) {
  std::vector<std::uint8_t> e{tag};
  const std::size_t n = value.size();
  // Length forms as ber_next() reads them: 5 is written as 05, 200 as 81 C8 and 300 as 82 01 2C.
  // Two octets are the most, so a value may have up to 65535 octets.
  if (n >= 0x100) {
    e.push_back(0x82);
    e.push_back(static_cast<std::uint8_t>(n >> 8));
  } else if (n >= 0x80) {
    e.push_back(0x81);
  }
  e.push_back(static_cast<std::uint8_t>(n));
  e.insert(e.end(), value.begin(), value.end());
  return e;
}

namespace {
std::vector<std::uint8_t> cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
}  // namespace

std::vector<std::uint8_t> NetMsc::invoke(std::uint8_t invoke_id, std::uint8_t op,
                                         const std::vector<std::uint8_t>& arg) {
  // `arg` has to be a complete element, or empty for an operation without an argument. invoke(1,
  // 60, arg) gives A1, the length, 02 01 01 02 01 3C and then the argument.
  return ber(kInvoke, cat({ber(0x02, {invoke_id}), ber(0x02, {op}), arg}));
}

std::vector<std::uint8_t> NetMsc::return_result(std::uint8_t invoke_id, std::uint8_t op,
                                                const std::vector<std::uint8_t>& result) {
  // Without a result the operation code is left out too, since the two are only allowed together
  // in their SEQUENCE: what remains is A2 03 02 01 and the invoke ID.
  if (result.empty()) return ber(kReturnResult, ber(0x02, {invoke_id}));
  return ber(kReturnResult, cat({ber(0x02, {invoke_id}), ber(0x30, cat({ber(0x02, {op}), result}))}));
}

std::vector<std::uint8_t> NetMsc::return_error(std::uint8_t invoke_id, std::uint8_t error) {
  return ber(kReturnError, cat({ber(0x02, {invoke_id}), ber(0x02, {error})}));
}

std::vector<std::uint8_t> NetMsc::reject(std::uint8_t invoke_id, std::uint8_t problem) {
  // reject(5, 1) gives A4 06 02 01 05 81 01 01.
  return ber(kReject, cat({ber(0x02, {invoke_id}), ber(0x81, {problem})}));
}

std::vector<std::uint8_t> NetMsc::ussd_arg(const std::string& text) {
  return ber(0x30, cat({ber(0x04, {0x0F}), ber(0x04, pack7(text))}));
}

std::vector<std::uint8_t> NetMsc::ss_message_with(std::uint8_t ti_octet, std::uint8_t type,
                                                  const std::vector<std::uint8_t>& component) {
  std::vector<std::uint8_t> m{ti_octet, type};
  // The length takes one octet, so a component has to stay below 256 octets. The longest USSD
  // text, 160 characters, packs into 140 octets and makes a returnResult of 161.
  const auto ie = type == kSsFacility ? std::vector<std::uint8_t>{static_cast<std::uint8_t>(component.size())}
                                      : std::vector<std::uint8_t>{0x1C, static_cast<std::uint8_t>(component.size())};
  m.insert(m.end(), ie.begin(), ie.end());
  m.insert(m.end(), component.begin(), component.end());
  return m;
}

std::vector<std::uint8_t> NetMsc::forwarding_feature(std::uint8_t bs, const NetScript::Forwarding& f) {
  // ForwardingFeature: basicService (ext-Teleservice [3]), ss-Status [4], forwardedToNumber [5]
  // (ISDN-AddressString), noReplyConditionTime [7].
  std::vector<std::uint8_t> v = cat({ber(0x83, {bs}), ber(0x84, {f.status})});
  // Number and time are left out when there is nothing to report. An active forwarding of
  // telephony to "12" without a time gives 30 0A 83 01 11 84 01 07 85 02 81 21.
  if (!f.number.empty()) v = cat({v, ber(0x85, bcd_number(f.number))});
  if (f.no_reply != 0) v = cat({v, ber(0x87, {f.no_reply})});
  return ber(0x30, v);
}

std::string NetMsc::unpack7(const std::uint8_t* p, std::size_t n) {
  std::string s;
  // Whole septets that fit in the octets: 7 octets hold 8, 140 hold 160. For 7 octets with only 7
  // characters the eighth is filler, which is dealt with after the loop.
  const std::size_t septets = n * 8 / 7;
  for (std::size_t k = 0; k < septets; ++k) {
    const std::size_t bit = k * 7, at = bit / 8, shift = bit % 8;
    unsigned v = p[at] >> shift;
    // With a shift of 2 or more the septet runs over into the next octet, whose low bits become
    // its upper ones. With 0 or 1 all seven bits lie in p[at].
    if (shift > 1 && at + 1 < n) v |= static_cast<unsigned>(p[at + 1]) << (8 - shift);
    s += static_cast<char>(v & 0x7F);
  }
  // Seven spare bits in the last octet hold a CR filler (GSM 03.38 6.1.2.3.1), or nothing.
  if (n % 7 == 0 && !s.empty() && (s.back() == '\r' || s.back() == '\0')) s.pop_back();
  // The text goes into the log between quotes, so control codes are replaced. Letters and figures
  // have the same codes in the default alphabet and in ASCII.
  for (char& c : s)
    if (c < 0x20 || c == 0x7F) c = '?';
  return s;
}

// The last message of the transaction: RELEASE COMPLETE (with the component, if any), then the channel.
void NetMsc::ss_end(Out& out, const std::vector<std::uint8_t>& component) {
  const std::uint8_t t = static_cast<std::uint8_t>(ss_ti_ << 4 | kSsPd);
  if (component.empty())
    out.push_back({t, kCcReleaseComplete});
  else
    out.push_back(ss_message_with(t, kCcReleaseComplete, component));
  release(out);
}

void NetMsc::ss_message(const std::vector<std::uint8_t>& l3, Out& out) {
  const std::uint8_t ti = static_cast<std::uint8_t>(l3[0] >> 4);
  const std::uint8_t type = l3[1] & 0x3F;
  // A new transaction is taken only from the handset's side and only while none is open. A second
  // REGISTER falls through to the "ignored" line.
  if (type == kSsRegister && (ti & 0x08) == 0 && ss_wait_ == SsWait::kNone) {
    ss_register(ti, l3, out);
    return;
  }
  // ss_ti_ holds the identifier as the network sends it, so the handset's messages on the same
  // transaction carry it with the flag turned.
  const bool ours = ss_wait_ != SsWait::kNone && ti == (ss_ti_ ^ 0x08);
  Component c;
  const bool has = facility_of(l3, &c);
  // The invoke ID has to be that of the network's question, so the result of anything else is not
  // taken for the answer.
  if (ours && type == kSsFacility && has && c.type == kReturnResult && c.invoke_id == ss_asked_id_) {
    note("FACILITY returnResult \"" + ussd_text(c.param) + "\"");
    // The answer to the network's question: the request ends with the network's own answer.
    if (ss_wait_ == SsWait::kAskAnswer) {
      note("RELEASE COMPLETE returnResult \"" + script_.ussd_answer + "\"");
      // The answer uses ss_invoke_, the ID of the handset's original request, not that of the
      // question in between; the handset matches the result by it.
      ss_end(out, return_result(ss_invoke_, kOpProcessUssd, ussd_arg(script_.ussd_answer)));
    } else {
      note("RELEASE COMPLETE");
      // Here the network had opened the dialogue itself, so there is nothing to answer and the
      // transaction ends without a component.
      ss_end(out, {});
    }
  } else if (ours && type == kCcReleaseComplete) {
    note(std::string("RELEASE COMPLETE from the handset") + (has ? " component " + std::to_string(c.type) : ""));
    release(out);
  } else if (ours && type == kSsFacility && has && (c.type == kReturnError || c.type == kReject)) {
    note("FACILITY " + std::string(c.type == kReturnError ? "returnError " : "reject ") + std::to_string(c.op));
    ss_end(out, {});
  } else {
    note("SS message " + std::to_string(type) + " ignored");
  }
}

void NetMsc::ss_register(std::uint8_t ti, const std::vector<std::uint8_t>& l3, Out& out) {
  // Stored before the message is looked at, because ss_end(), through which the other branches
  // answer, builds its header from it.
  ss_ti_ = static_cast<std::uint8_t>(ti ^ 0x08);
  Component c;
  if (!facility_of(l3, &c) || c.type != kInvoke) {
    note("REGISTER without an invoke");
    std::vector<std::uint8_t> m{static_cast<std::uint8_t>(ss_ti_ << 4 | kSsPd), kCcReleaseComplete};
    const auto cause = cause_ie(96);
    m.push_back(0x08);
    m.insert(m.end(), cause.begin(), cause.end());
    out.push_back(m);
    release(out);
    return;
  }
  const std::uint8_t id = c.invoke_id;
  if (c.op == kOpProcessUssd) {
    note("REGISTER processUnstructuredSS-Request invoke=" + std::to_string(id) + " \"" + ussd_text(c.param) + "\"");
    // Phase 1 takes precedence over the scripted question and answer, so neither is used when it
    // is set.
    if (script_.ussd_phase1) {
      note("RELEASE COMPLETE reject unrecognizedOperation (phase 1)");
      ss_end(out, reject(id, kUnrecognizedOperation));
      return;
    }
    if (script_.ussd_ask.empty()) {
      note("RELEASE COMPLETE returnResult \"" + script_.ussd_answer + "\"");
      ss_end(out, return_result(id, kOpProcessUssd, ussd_arg(script_.ussd_answer)));
      return;
    }
    // The network's question on the same transaction, with an invoke ID of its own.
    ss_invoke_ = id;
    // Differs from the handset's ID and stays within 0..127: 5 gives 6, and 127 gives 0. The
    // handset's own ID is kept aside for the final answer.
    ss_asked_id_ = static_cast<std::uint8_t>((id + 1) & 0x7F);
    ss_wait_ = SsWait::kAskAnswer;
    out.push_back(ss_message_with(static_cast<std::uint8_t>(ss_ti_ << 4 | kSsPd), kSsFacility,
                                  invoke(ss_asked_id_, kOpUssdRequest, ussd_arg(script_.ussd_ask))));
    note("FACILITY unstructuredSS-Request \"" + script_.ussd_ask + "\"");
    return;
  }
  if (c.op == kOpProcessUssdData) {
    // SS-UserData (IA5String) both ways.
    std::string text;
    // Another tag leaves the text empty, which changes the log only; the answer is sent in any
    // case. Characters that cannot be printed are shown as '?'.
    if (c.param.tag == 0x16)
      for (std::size_t k = 0; k < c.param.n; ++k)
        text += c.param.v[k] >= 0x20 && c.param.v[k] < 0x7F ? static_cast<char>(c.param.v[k]) : '?';
    note("REGISTER processUnstructuredSS-Data invoke=" + std::to_string(id) + " \"" + text + "\"");
    note("RELEASE COMPLETE returnResult \"" + script_.ussd_answer + "\"");
    ss_end(out,
           return_result(id, kOpProcessUssdData,
                         ber(0x16, std::vector<std::uint8_t>(script_.ussd_answer.begin(), script_.ussd_answer.end()))));
    return;
  }
  if (c.op >= kOpRegisterSs && c.op <= kOpInterrogateSs) {
    // An argument that is no SEQUENCE is passed with length 0. forwarding_answer() then finds no
    // ss-Code and rejects it as mistyped, so the check is needed in one place only.
    ss_end(out, forwarding_answer(id, c.op, c.param.v, c.param.tag == 0x30 ? c.param.n : 0));
    return;
  }
  note("REGISTER operation " + std::to_string(c.op) + ": reject unrecognizedOperation");
  ss_end(out, reject(id, kUnrecognizedOperation));
}

// registerSS, eraseSS, activateSS, deactivateSS, interrogateSS of a forwarding code (TS 29.002
// RegisterSS-Arg and SS-ForBS-Code: ss-Code, basicService, forwardedToNumber [4],
// noReplyConditionTime [5]); the component answering it.
std::vector<std::uint8_t> NetMsc::forwarding_answer(std::uint8_t id, std::uint8_t op, const std::uint8_t* arg,
                                                    std::size_t n) {
  static const char* const kNames[] = {"registerSS", "eraseSS", "activateSS", "deactivateSS", "interrogateSS"};
  const std::string name = kNames[op - kOpRegisterSs];
  const std::uint8_t* p = arg;
  const std::uint8_t* end = arg + n;
  Ber e;
  if (arg == nullptr || !ber_next(p, end, &e) || e.tag != 0x04 || e.n != 1) {
    note("REGISTER " + name + " without an ss-Code: reject mistypedParameter");
    return reject(id, kMistypedParameter);
  }
  const std::uint8_t code = e.v[0];
  std::uint8_t bs = kTelephony;
  std::string number;
  std::uint8_t no_reply = 0;
  // Elements with other tags are passed over without an error. The loop ends because ber_next()
  // either advances p or fails.
  while (p < end) {
    if (!ber_next(p, end, &e)) {
      note("REGISTER " + name + " argument not decoded: reject mistypedParameter");
      return reject(id, kMistypedParameter);
    }
    if ((e.tag == 0x82 || e.tag == 0x83) && e.n == 1) {
      bs = e.v[0];
    } else if (e.tag == 0x84 && e.n >= 2 && e.n <= 11) {  // AddressString: TON/NPI, TBCD digits
      // The first octet is the type of number; each further one holds two digits, the low nibble
      // first. 84 03 91 21 F3 gives "123". F is allowed only in the last octet, as filler; any
      // other code above 9 turns the number into one holding '?', which is refused below.
      for (std::size_t k = 1; k < e.n; ++k)
        for (unsigned d : {e.v[k] & 0x0Fu, static_cast<unsigned>(e.v[k] >> 4)})
          if (d <= 9)
            number += static_cast<char>('0' + d);
          else if (d != 0x0F || k + 1 != e.n)
            number = "?";
      if (number.find('?') != std::string::npos) {
        note("REGISTER " + name + " with a number not decoded: reject mistypedParameter");
        return reject(id, kMistypedParameter);
      }
    } else if (e.tag == 0x85 && e.n == 1) {
      no_reply = e.v[0];
    }
  }
  char c[5];
  std::snprintf(c, sizeof c, "0x%02x", code);
  note("REGISTER " + name + " ss-Code=" + c + (number.empty() ? "" : " number=" + number));
  // Services that the script does not name are unknown here, and the operation makes no difference
  // to that answer.
  const auto it = forwarding_.find(code);
  if (it == forwarding_.end()) {
    note("RELEASE COMPLETE returnError ss-NotAvailable");
    return return_error(id, kErrSsNotAvailable);
  }
  // A reference into forwarding_, not a copy: what the handset registers or erases stays in force
  // for its later requests, while the lists of the script remain unchanged.
  NetScript::Forwarding& f = it->second;
  if (f.error != 0) {
    note("RELEASE COMPLETE returnError " + std::to_string(f.error));
    return return_error(id, f.error);
  }
  if (op == kOpInterrogateSs) {
    // InterrogateSS-Res: ss-Status [0] alone when nothing is registered, else the
    // forwardingFeatureList [3].
    note("RELEASE COMPLETE interrogateSS status=" + std::to_string(f.status));
    // Bit 0x02 decides between the two forms, so a service that is only provisioned answers with
    // A2, length, invoke ID and a status of 04, without a list.
    if ((f.status & 0x02) == 0) return return_result(id, op, ber(0x80, {f.status}));
    return return_result(id, op, ber(0xA3, forwarding_feature(bs, f)));
  }
  if (op == kOpRegisterSs) {
    if (number.empty()) {
      note("RELEASE COMPLETE registerSS without a number: reject mistypedParameter");
      return reject(id, kMistypedParameter);
    }
    f.number = number;
    if (no_reply != 0) f.no_reply = no_reply;
    f.status = 0x07;  // registration activates as well (3GPP TS 24.082)
  } else if (op == kOpEraseSs) {
    f.number.clear();
    // Back to provisioned only. Activation is refused from here until a number is registered
    // again.
    f.status = 0x04;
  } else if (op == kOpActivateSs) {
    if ((f.status & 0x02) == 0) {
      note("RELEASE COMPLETE activateSS of nothing registered: returnError illegalSS-Operation");
      return return_error(id, kErrIllegalSsOperation);
    }
    f.status |= 0x01;
  } else if (op == kOpDeactivateSs) {
    // Only the active bit goes: 07 becomes 06, and number and time stay, so a later activateSS
    // needs no new registration.
    f.status = static_cast<std::uint8_t>(f.status & ~0x01);
  }
  // SS-Info: forwardingInfo [0] {ss-Code, forwardingFeatureList}.
  note("RELEASE COMPLETE " + name + " status=" + std::to_string(f.status));
  return return_result(id, op, ber(0xA0, cat({ber(0x04, {code}), ber(0x30, forwarding_feature(bs, f))})));
}

// The centre's answer to a SUBMIT asking for a status report (TP-SRR, GSM 03.40 9.2.3.5): 5 s
// later an SMS-STATUS-REPORT (9.2.2.3) with the SUBMIT's TP-MR, its destination as TP-RA and
// TP-ST 0 (received by the recipient), delivered as a mobile-terminated message.
void NetMsc::status_report_for(const std::uint8_t* tpdu, std::size_t n) {
  // The low two bits have to mark a SUBMIT and bit 0x20 has to ask for the report; other messages
  // need none and are passed over silently.
  if (n < 4 || (tpdu[0] & 0x03) != 0x01 || (tpdu[0] & 0x20) == 0) return;
  // The address length counts digits, so the octets follow by rounding up: 11 digits take 6, and
  // with the length and type octets the field has 8. The next line makes sure that the field lies
  // within the TPDU.
  const std::size_t da = 2u + (tpdu[2] + 1u) / 2u;  // length, type, semi-octets
  if (tpdu[2] > 20 || 2u + da > n) return;
  NetScript::MtSms r;
  r.at = now_ + 5;
  r.tpdu = {0x06, tpdu[1]};  // STATUS-REPORT, no more messages; TP-MR
  r.tpdu.insert(r.tpdu.end(), tpdu + 2, tpdu + 2 + da);
  // The discharge time is five seconds behind the centre's time stamp, in keeping with r.at: its
  // sixth octet, 0x50, is 05 with the semi-octets swapped.
  const std::uint8_t scts[7] = {0x62, 0x21, 0x71, 0x12, 0x00, 0x00, 0x00},
                     dt[7] = {0x62, 0x21, 0x71, 0x12, 0x00, 0x50, 0x00};
  r.tpdu.insert(r.tpdu.end(), scts, scts + 7);
  r.tpdu.insert(r.tpdu.end(), dt, dt + 7);
  r.tpdu.push_back(0x00);
  queue_mt_sms(r);
  note("SMSC status report for TP-MR " + std::to_string(tpdu[1]) + " due");
}

void NetMsc::add_mt_call(const NetScript::MtCall& c) {
  // The search starts at the next call to come, so calls already started and the index itself are
  // not disturbed. A call with the same time as an existing one is placed behind it.
  auto at = script_.mt_calls.begin() + static_cast<std::ptrdiff_t>(next_mt_call_);
  while (at != script_.mt_calls.end() && at->at <= c.at) ++at;
  script_.mt_calls.insert(at, c);
}

// In time order among the scripted messages still to come.
void NetMsc::queue_mt_sms(const NetScript::MtSms& m) {
  // Starting at next_mt_sms_ makes a message due earlier than all remaining ones the next to be
  // sent, and keeps those already sent out of the way.
  auto at = script_.mt_sms.begin() + static_cast<std::ptrdiff_t>(next_mt_sms_);
  while (at != script_.mt_sms.end() && at->at <= m.at) ++at;
  script_.mt_sms.insert(at, m);
}

void NetMsc::sms_message(const std::vector<std::uint8_t>& l3, Out& out) {
  const std::uint8_t ti = static_cast<std::uint8_t>(l3[0] >> 4);
  const std::uint8_t t = static_cast<std::uint8_t>((ti ^ 0x08) << 4 | kSmsPd);
  const std::uint8_t type = l3[1];
  if (type == kCpAck) {
    note("CP-ACK");
    // The handset's CP-ACK of the network's RP-ACK or RP-ERROR ends the transfer; the one of
    // the network's RP-DATA leaves it waiting for the handset's report.
    if (sms_open_ && !sms_mt_) release(out);
    return;
  }
  if (type == kCpError) {
    note("CP-ERROR");
    // The handset has given up the transfer, so the channel goes at once, without an answer.
    release(out);
    return;
  }
  // Two octets, message type and reference, are the least an RP message has; both are read below
  // without a further check. The announced length also has to lie within the message.
  if (type != kCpData || l3.size() < 5 || l3[2] < 2 || l3.size() < 3u + l3[2]) {
    note("SMS message " + std::to_string(type) + " ignored");
    return;
  }
  const std::uint8_t* rp = &l3[3];
  const std::size_t n = l3[2];
  const std::uint8_t mti = rp[0] & 0x07, ref = rp[1];
  if (mti == 0x00) {  // RP-DATA, MS to network
    // Originator address (LV, empty), destination address (LV), user data (LV).
    std::size_t at = 2;
    bool ok = true;
    // Steps over two fields that each start with their length. With 00 05 00 04 and four octets of
    // address, `at` goes from 2 to 3 and then to 8, where the length of the user data stands. Each
    // length octet is known to be inside before it is read.
    for (int k = 0; k < 2 && ok; ++k) {
      if (at >= n || at + 1 + rp[at] > n)
        ok = false;
      else
        at += 1u + rp[at];
    }
    // An empty TPDU counts as malformed as well, so the code below always has at least one octet
    // to show and to look at.
    if (!ok || at >= n || at + 1 + rp[at] > n || rp[at] == 0) {
      note("RP-DATA malformed");
      sapi3_out_.push_back({3, {t, kCpError, 96}});
      release_at_ = now_ + 1.0;  // once the CP-ERROR is on its way
      return;
    }
    sms_ti_ = static_cast<std::uint8_t>(ti ^ 0x08);
    sms_open_ = true;
    note("CP-DATA RP-DATA ref=" + std::to_string(ref) + " tpdu=" + hex(&rp[at + 1], rp[at]));
    // Two separate messages answer one RP-DATA: the acknowledgement of the transport first, then
    // the centre's verdict in a CP-DATA of its own. The channel is released when the handset
    // acknowledges the second.
    sapi3_out_.push_back({3, {t, kCpAck}});
    note("CP-ACK");
    if (script_.mo_sms_ack) {
      sapi3_out_.push_back({3, {t, kCpData, 0x02, 0x03, ref}});
      note("CP-DATA RP-ACK ref=" + std::to_string(ref));
      status_report_for(&rp[at + 1], rp[at]);
    } else {
      // Four octets follow: RP-ERROR towards the handset, the reference, the length of the cause
      // and the cause.
      sapi3_out_.push_back({3, {t, kCpData, 0x04, 0x05, ref, 0x01, script_.mo_sms_cause}});
      note("CP-DATA RP-ERROR ref=" + std::to_string(ref) + " cause=" + std::to_string(script_.mo_sms_cause));
    }
    return;
  }
  if ((mti == 0x02 || mti == 0x04) && sms_mt_ &&
      !release_at_) {  // RP-ACK or RP-ERROR from the handset, for the network's RP-DATA
    note(std::string(mti == 0x02 ? "CP-DATA RP-ACK" : "CP-DATA RP-ERROR") + " ref=" + std::to_string(ref));
    // Not acknowledged: the centre tries again 10 s later (a new RP-DATA, the same TPDU).
    if (mti == 0x04 && mt_sms_now_.attempt < script_.mt_sms_resend) {
      // A copy with a higher attempt count goes back into the queue. With mt-sms-resend 2 the
      // attempts 0 and 1 are repeated and attempt 2 is the last, so the message is sent three
      // times at most.
      NetScript::MtSms again = mt_sms_now_;
      again.at = now_ + 10;
      ++again.attempt;
      queue_mt_sms(again);
      note("SMSC resend " + std::to_string(again.attempt) + " due");
    }
    sapi3_out_.push_back({3, {t, kCpAck}});
    note("CP-ACK");
    // The channel goes a second later, once the CP-ACK is on its way.
    release_at_ = now_ + 1.0;
    return;
  }
  note("RP message " + std::to_string(mti) + " ignored");
}

std::vector<NetMsc::Down> NetMsc::tick(double now_s, const NetCell::Cell& cell) {
  cell_ = cell;
  // Kept for the handlers that run between two ticks: ring times, the start of a call and delayed
  // releases are all measured from it, so they are as exact as the ticks are frequent.
  now_ = now_s;
  Out out;
  // release() also clears release_at_, so this happens once.
  if (release_at_ && now_s >= *release_at_) release(out);
  if (call_ == CallState::kActive && script_.aoc && !aoc_sent_) {
    // forwardChargeAdvice (GSM 04.86 2.2, 04.80 operation 125) with AoC charging (SS code 0x72)
    // and chargingInformation [1] {e1 [1], e2 [2], e3 [3], e7 [7]} (GSM 02.24), each a two-octet
    // INTEGER, in a FACILITY (04.08 9.3.9: the facility IE without its identifier) on the call's
    // transaction.
    aoc_sent_ = true;
    // Each of the four values takes 4 octets, tag, length 2 and the number, so this part has 16.
    std::vector<std::uint8_t> info;
    const std::uint8_t tags[4] = {0x81, 0x82, 0x83, 0x87};
    for (std::size_t k = 0; k < 4; ++k) {
      const std::uint16_t v = (*script_.aoc)[k];
      info.insert(info.end(), {tags[k], 2, static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    }
    // The first length is 3 octets of SS code, 2 of header and 16 of values, 21 in all. The
    // argument then has 23 octets, the invoke a length of 6 + 23 = 29 and the facility a length of
    // 31, each small enough for one octet.
    std::vector<std::uint8_t> arg{0x30, static_cast<std::uint8_t>(3 + 2 + info.size()), 0x80, 1, 0x72,
                                  0xA1, static_cast<std::uint8_t>(info.size())};
    arg.insert(arg.end(), info.begin(), info.end());
    std::vector<std::uint8_t> comp{0xA1, static_cast<std::uint8_t>(6 + arg.size()), 0x02, 1, 1, 0x02, 1, 125};
    comp.insert(comp.end(), arg.begin(), arg.end());
    std::vector<std::uint8_t> m{static_cast<std::uint8_t>(call_ti_ << 4 | kCcPd), kCcFacility,
                                static_cast<std::uint8_t>(comp.size())};  // the facility IE as LV
    m.insert(m.end(), comp.begin(), comp.end());
    out.push_back(m);
    note("FACILITY charge advice");
  }
  if (call_ == CallState::kActive && notified_ < script_.notifies.size()) {
    // notifySS (04.80 operation 16) in a FACILITY on the call's transaction, after the charge advice.
    const auto comp = invoke(static_cast<std::uint8_t>(2 + notified_), 16, ber(0x30, script_.notifies[notified_]));
    std::vector<std::uint8_t> m{static_cast<std::uint8_t>(call_ti_ << 4 | kCcPd), kCcFacility,
                                static_cast<std::uint8_t>(comp.size())};
    m.insert(m.end(), comp.begin(), comp.end());
    out.push_back(m);
    note("FACILITY notifySS " + std::to_string(++notified_));
  }
  // Outside an active call both start over, so the next call gets its charge advice and the whole
  // list of notifications again.
  if (call_ != CallState::kActive) aoc_sent_ = false, notified_ = 0;
  // The network clears the call: DISCONNECT, normal clearing (16).
  auto network_clears = [&](const char* why) {
    const std::uint8_t t = static_cast<std::uint8_t>(call_ti_ << 4 | kCcPd);
    std::vector<std::uint8_t> m{t, kCcDisconnect};
    const auto c = cause_ie(16);
    m.insert(m.end(), c.begin(), c.end());
    out.push_back(m);
    note(std::string("DISCONNECT cause=16 (") + why + ")");
    // Only the DISCONNECT is sent. The channel follows when the handset answers with RELEASE,
    // which cc_message() completes.
    call_ = CallState::kDisconnectSent;
  };
  if (call_ == CallState::kActive && script_.clear_after && now_s >= connected_at_ + *script_.clear_after)
    network_clears("network clears");
  // The caller of a scripted call with a ring time gives up when nobody answered in it: the network
  // clears the call before its answer (3GPP TS 24.008 5.4.3).
  if (alerting_at_ && mt_ring_ && (call_ == CallState::kMtConfirmed || call_ == CallState::kMtPresent) &&
      now_s >= *alerting_at_ + *mt_ring_) {
    alerting_at_.reset();
    network_clears("the caller gives up");
  }
  // Removes a start time left over from a call that was answered or ended, so it cannot count
  // against the next one.
  if (call_ != CallState::kMtConfirmed && call_ != CallState::kMtPresent) alerting_at_.reset();
  // The caller of a waiting call with a ring time gives up alike, on the waiting call's TI.
  if (waiting_alerting_at_ && waiting_ring_ && (waiting_ == Waiting::kPresent || waiting_ == Waiting::kConfirmed) &&
      now_s >= *waiting_alerting_at_ + *waiting_ring_) {
    waiting_alerting_at_.reset();
    std::vector<std::uint8_t> m{static_cast<std::uint8_t>(kWaitingTi << 4 | kCcPd), kCcDisconnect};
    const auto c = cause_ie(16);
    m.insert(m.end(), c.begin(), c.end());
    out.push_back(m);
    note("DISCONNECT ti=" + std::to_string(kWaitingTi) + " cause=16 (the caller gives up)");
    waiting_ = Waiting::kDisconnectSent;
  }
  // A scripted call due while a call is active is offered on that connection (call waiting, as
  // osmo-msc does): a SETUP on the network's TI 1, no paging.
  if (call_ == CallState::kActive && wait_ == Wait::kConnection && waiting_ == Waiting::kNone &&
      paging_for_ == Mt::kNone && next_mt_call_ < script_.mt_calls.size() &&
      now_s >= script_.mt_calls[next_mt_call_].at) {
    // A reference is good enough, as nothing in this block inserts into the list. The index moves
    // on at once, so a call is offered once even if the handset refuses it.
    const NetScript::MtCall& c = script_.mt_calls[next_mt_call_++];
    out.push_back(c.data ? data_setup(kWaitingTi, c.from, *c.data) : setup(kWaitingTi, c.from));
    note("SETUP ti=" + std::to_string(kWaitingTi) + " from=" + c.from + (c.data ? " data" : "") + " (call waiting)");
    waiting_ = Waiting::kPresent;
    waiting_ring_ = c.ring;
    waiting_alerting_at_.reset();
  }
  // Scripted mobile-terminated work, one at a time on an idle subscriber.
  if (paging_for_ == Mt::kNone && wait_ == Wait::kNothing) {
    // If several are due together, a call goes before a short message and that before USSD. The
    // others stay in their lists until the subscriber is idle again.
    const bool call_due = next_mt_call_ < script_.mt_calls.size() && now_s >= script_.mt_calls[next_mt_call_].at;
    const bool sms_due = next_mt_sms_ < script_.mt_sms.size() && now_s >= script_.mt_sms[next_mt_sms_].at;
    const bool ussd_due = next_mt_ussd_ < script_.mt_ussd.size() && now_s >= script_.mt_ussd[next_mt_ussd_].at;
    if (call_due) {
      paging_for_ = Mt::kCall;
      mt_data_ = script_.mt_calls[next_mt_call_].data;
      mt_ring_ = script_.mt_calls[next_mt_call_].ring;
      mt_from_ = script_.mt_calls[next_mt_call_++].from;
    } else if (sms_due) {
      paging_for_ = Mt::kSms;
      // The whole entry is kept, not just its parts: sms_message() needs it with its attempt count
      // to queue a repetition.
      mt_sms_now_ = script_.mt_sms[next_mt_sms_++];
      mt_from_ = mt_sms_now_.from;
      mt_tpdu_ = mt_sms_now_.tpdu;
      mt_text_ = mt_sms_now_.text;
    } else if (ussd_due) {
      paging_for_ = Mt::kUssd;
      mt_text_ = script_.mt_ussd[next_mt_ussd_++].text;
    }
    // Zero lets the first paging go out in this same tick, without waiting for the interval.
    if (paging_for_ != Mt::kNone) pagings_ = 0;
  }
  // Paging, again every 5 s, four times at most (then given up).
  if (paging_for_ != Mt::kNone && wait_ == Wait::kNothing && (pagings_ == 0 || now_s >= paged_at_ + 5)) {
    // The scripted work names no recipient. The last attached registration met in the loop is the
    // one that is paged.
    const Registration* r = nullptr;
    for (const auto& [k, reg] : regs_)
      if (reg.attached) r = &reg;
    // With nobody attached, or after the fourth attempt, the work is dropped and not put off: its
    // list index has already moved on.
    if (r == nullptr || pagings_ >= 4) {
      note(r == nullptr ? "nobody attached to page" : "paging not answered");
      paging_for_ = Mt::kNone;
    } else {
      Page p;
      // The IMSI is always filled in, even when the message names the TMSI, because after_msc()
      // computes the paging group from it.
      p.imsi = r->imsi;
      // Zero means that no TMSI has been confirmed yet; then the IMSI itself has to be sent.
      if (r->tmsi != 0)
        p.who.tmsi = r->tmsi;
      else
        p.who.imsi = r->imsi;
      pages_.push_back(p);
      ++pagings_;
      paged_at_ = now_s;
      char b[9];
      std::snprintf(b, sizeof b, "%08x", r->tmsi);
      note(std::string("PAGING ") + (r->tmsi != 0 ? std::string("tmsi=") + b : "imsi=" + r->imsi));
    }
  }
  std::vector<Down> all;
  for (auto& m : out) all.push_back({0, std::move(m)});
  return all;
}

std::vector<NetMsc::Page> NetMsc::take_pages() {
  // Swapping with an empty list hands the pages over and clears the member in one step, so each
  // page goes to the radio side once.
  std::vector<Page> p;
  p.swap(pages_);
  return p;
}
// Reads the request and clears it, so asking twice does not assign twice.
bool NetMsc::take_assignment() { return std::exchange(assignment_, false); }

// Sends the command and leaves a request for the radio side, which sets up the channel in
// after_msc(). The rate has to be the same in both, or the handset would tune to a channel that is
// not there.
void NetMsc::assign(Out& out, bool half) {
  out.push_back(assignment_command(cell_, kTchTimeslot, half));
  assignment_ = true;
  assignment_half_ = half;
  note(std::string("ASSIGNMENT COMMAND ") + (half ? "tch/h" : "tch/f") + " ts=" + std::to_string(kTchTimeslot));
}

void NetMsc::assign_data(Out& out) {
  // Requires a data bearer; both callers test for it. Data always takes a full rate channel.
  const std::uint8_t mode = data_bearer_->channel_mode();
  out.push_back(data_assignment_command(cell_, kTchTimeslot, mode));
  assignment_ = true;
  assignment_half_ = false;
  note("ASSIGNMENT COMMAND tch/f data mode=" + std::to_string(mode) + " ts=" + std::to_string(kTchTimeslot));
}

// Finds the content of the first bearer capability. *p points into `l3`, so it is valid only as
// long as the message. On false neither output is written, and start_data_call() treats the call
// as speech.
bool NetMsc::bearer_of(const std::vector<std::uint8_t>& l3, const std::uint8_t** p, std::size_t* n) {
  // SETUP and CALL CONFIRMED (9.3.23.1, 9.3.2): an optional repeat indicator, then bearer capability 1.
  std::size_t i = 2;
  if (i < l3.size() && (l3[i] >> 4) == 0x0D) ++i;
  if (i + 2 >= l3.size() || l3[i] != 0x04) return false;
  const std::size_t len = l3[i + 1];
  if (len == 0 || i + 2 + len > l3.size()) return false;
  *p = &l3[i + 2];
  *n = len;
  return true;
}

// A handset's SETUP: a data or fax bearer takes its service, or the call is refused with the cause.
bool NetMsc::start_data_call(const std::vector<std::uint8_t>& l3, std::uint8_t* cause) {
  // What an earlier call left behind goes first, because an empty data_bearer_ is how the callers
  // recognise speech when they choose the assignment.
  data_bearer_.reset();
  iwf_.reset();
  data_up_ = false;
  const std::uint8_t* p = nullptr;
  std::size_t n = 0;
  if (!bearer_of(l3, &p, &n) || IwfBearer::speech(p, n)) return true;  // speech
  const auto b = IwfBearer::decode(p, n);
  if (!b) {
    *cause = 96;  // invalid mandatory information
    note("SETUP bearer capability refused");
    return false;
  }
  iwf_ = iwf_service_for(*b, true);
  if (!iwf_) {
    *cause = 65;  // bearer service not implemented
    return false;
  }
  // Set only after a service was found, so a refused call leaves no bearer behind and cannot be
  // taken for a data call.
  data_bearer_ = b;
  note(std::string("SETUP data ") +
       (b->service == IwfBearer::Service::kFax              ? "fax"
        : b->service == IwfBearer::Service::kNonTransparent ? "non-transparent"
                                                            : "transparent") +
       " rate=" + std::to_string(b->user_rate));
  return true;
}

std::vector<std::uint8_t> NetMsc::data_assignment_command(const NetCell::Cell& cell, std::uint8_t timeslot,
                                                          std::uint8_t mode) {
  std::vector<std::uint8_t> m = assignment_command(cell, timeslot, false);
  // The channel mode is the last octet of assignment_command(). If an element were ever added
  // behind it there, this line would overwrite the wrong octet.
  m.back() = mode;
  return m;
}

std::vector<std::uint8_t> NetMsc::data_setup(std::uint8_t ti, const std::string& from, const IwfBearer& bearer) {
  // Built on the speech SETUP, so the header and the caller's number are coded in one place only.
  // The swap below depends on the bearer capability standing directly behind the header.
  std::vector<std::uint8_t> m = setup(ti, from);
  const std::vector<std::uint8_t> bc = bearer.encode();
  // Bearer capability 1 in place of the speech one (octets 2..4 of setup(): 0x04 0x01 0xA0).
  m.erase(m.begin() + 2, m.begin() + 5);
  std::vector<std::uint8_t> ie{0x04, static_cast<std::uint8_t>(bc.size())};
  ie.insert(ie.end(), bc.begin(), bc.end());
  m.insert(m.begin() + 2, ie.begin(), ie.end());
  return m;
}

bool NetMsc::offers_half_rate(const std::vector<std::uint8_t>& l3) {
  // SETUP and CALL CONFIRMED (9.3.23.1, 9.3.2): an optional repeat indicator, then bearer capability 1.
  std::size_t i = 2;
  if (i < l3.size() && (l3[i] >> 4) == 0x0D) ++i;
  if (i + 2 >= l3.size() || l3[i] != 0x04) return false;
  const std::size_t len = l3[i + 1];
  if (len == 0 || i + 2 + len > l3.size()) return false;
  const std::uint8_t* b = &l3[i + 2];
  if ((b[0] & 0x07) != 0) return false;  // not speech
  // Octet 3 with its extension bit set: the radio channel requirement alone (10.5.4.5: 10 and 11
  // are the dual-rate mobile's); else octets 3a... list the speech versions, half rate version 1 is 0001.
  if (b[0] & 0x80) return ((b[0] >> 5) & 0x03) >= 2;
  // Each further octet lists one speech version, and the top bit marks the last. 60 04 81 offers
  // half rate: 04 does not match and has more behind it, while 81 has 0001 in its low bits.
  for (std::size_t k = 1; k < len; ++k) {
    if ((b[k] & 0x0F) == 0x01) return true;
    if (b[k] & 0x80) break;
  }
  return false;
}
bool NetMsc::take_sapi3() { return std::exchange(sapi3_, false); }

std::vector<std::uint8_t> NetMsc::assignment_command(const NetCell::Cell& cell, std::uint8_t timeslot, bool half) {
  const std::uint16_t arfcn = cell.air.arfcn;
  // The training sequence is the base station colour code, the low three bits of the BSIC. For
  // channel 20, BSIC 7 and timeslot 2 at full rate the message begins 06 2E 0A E0 14.
  const std::uint8_t tsc = static_cast<std::uint8_t>(cell.air.bsic & 7);
  // Channel description 2 (10.5.2.5a): TCH/F + ACCHs (00001) or TCH/H + ACCHs sub-channel 0 (00010)
  // and TN; TSC, H = 0, ARFCN. The channel mode's value is the same for both rates (10.5.2.6).
  return {kRrPd,
          kAssignmentCommand,
          static_cast<std::uint8_t>((half ? 0x10 : 0x08) | (timeslot & 7)),
          static_cast<std::uint8_t>(tsc << 5 | ((arfcn >> 8) & 0x03)),
          static_cast<std::uint8_t>(arfcn & 0xFF),
          0x05,  // power command: level 5
          0x63,
          0x01};  // channel mode: speech full rate or half rate version 1
}

std::vector<std::uint8_t> NetMsc::setup(std::uint8_t ti, const std::string& from) {
  // Bearer capability (10.5.4.5): full rate only, GSM coding, circuit, speech.
  std::vector<std::uint8_t> m{static_cast<std::uint8_t>((ti & 7) << 4 | kCcPd), kCcSetup, 0x04, 0x01, 0xA0};
  if (!from.empty()) {
    // The length counts the octet with type and plan as well: "1234" is sent as 5C 03 81 21 43.
    // Without a number the element is left out.
    const auto n = bcd_number(from);
    m.push_back(0x5C);  // calling party BCD number
    m.push_back(static_cast<std::uint8_t>(n.size()));
    m.insert(m.end(), n.begin(), n.end());
  }
  return m;
}

std::vector<std::uint8_t> NetMsc::ussd_result(std::uint8_t ti_octet, std::uint8_t invoke_id, const std::string& text) {
  // The closing message of a USSD request in one step, built only from the parameters.
  // ss_message_with() puts the 0x1C identifier in front, as the type is not FACILITY.
  return ss_message_with(ti_octet, kCcReleaseComplete, return_result(invoke_id, 59, ussd_arg(text)));
}

std::vector<std::uint8_t> NetMsc::sms_deliver(const std::string& from, const std::string& text,
                                              const std::array<std::uint8_t, 7>& scts) {
  std::vector<std::uint8_t> m{0x04};  // SMS-DELIVER, no more messages to send
  const auto n = bcd_number(from);
  // Here the length counts digits, not octets, unlike in a SETUP: "1234" gives 04 81 21 43.
  // Without this the handset could not tell a filler from a digit.
  m.push_back(static_cast<std::uint8_t>(from.size()));  // address length in digits
  m.insert(m.end(), n.begin(), n.end());
  m.push_back(0x00);  // PID
  m.push_back(0x00);  // DCS: default alphabet
  m.insert(m.end(), scts.begin(), scts.end());
  // Counted in characters, while the data that follow are packed: 8 characters are announced as 8
  // and take 7 octets.
  m.push_back(static_cast<std::uint8_t>(text.size()));
  const auto ud = pack7(text);
  m.insert(m.end(), ud.begin(), ud.end());
  return m;
}

std::vector<std::uint8_t> NetMsc::pack7(const std::string& text) {
  std::vector<std::uint8_t> out;
  // acc collects the characters from the low end, seven bits at a time, and holds 14 bits at most.
  // "hi" gives E8 34: the first octet is 0x68 with the lowest bit of 0x69 on top, the second the
  // remaining six bits.
  unsigned acc = 0, bits = 0;
  for (char c : text) {
    acc |= static_cast<unsigned>(static_cast<unsigned char>(c) & 0x7F) << bits;
    bits += 7;
    while (bits >= 8) {
      out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  }
  // The remaining bits go into a last octet, with zeros above them. A multiple of eight characters
  // leaves none.
  if (bits > 0) out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
  return out;
}

bool NetMsc::text_ok(const std::string& text, std::size_t max) {
  if (text.empty() || text.size() > max) return false;
  for (char c : text) {
    // pack7() writes the ASCII code as it is, without a conversion, so only characters with the
    // same code in the default alphabet may pass: letters, figures and most of the signs below
    // '@'.
    const bool alnum = std::isalnum(static_cast<unsigned char>(c)) != 0;
    // ASCII 0x20..0x3F but '$' (0x02 in the default alphabet) and '@' (0x00).
    const bool punct = c >= 0x20 && c <= 0x3F && c != '$';
    if (!alnum && !punct) return false;
  }
  return true;
}

// ---- The network on an environment -------------------------------------------------------------------

NetNetwork::NetNetwork(Air& air, const NetScript& script)
    : air_(air),
      cells_(air),
      msc_(script),
      sgsn_script_(script.sgsn_script()),
      pcu_(script.pcu),
      data_loss_permille_(script.data_loss_permille),
      data_loss_state_(script.data_loss_seed) {
  // Each failing step returns early and leaves ok_ false, in which case dedicated_ may not have
  // been made. carry_packet() tests ok_ before it builds on either.
  for (const NetCell::Cell& c : script.cells)
    if (!cells_.add(c)) return;
  for (const auto& b : script.change_mark_bumps)
    if (!cells_.bump_change_marks(b.first, b.second)) return;
  if (script.cells.empty()) return;
  if (!script.cb_pages.empty() && !cells_.broadcast(script.cells.front().air.arfcn, script.cb_pages)) return;
  // Seconds become frame numbers by way of clock cycles. The time is widened to 64 bits before the
  // multiplication, and the division comes last, so nothing is lost in between.
  for (const NetScript::LevelStep& l : script.level_steps)
    if (!cells_.level_step(l.arfcn, static_cast<std::uint64_t>(l.at_s) * kCyclesPerSecond / kCyclesPerFrame, l.dbm))
      return;
  // Dedicated channels, paging and the switching side all work in the script's first cell; further
  // cells are only on the air.
  first_ = script.cells.front();
  dedicated_ = std::make_unique<NetDedicated>(air, cells_, first_.air.arfcn);
  NetDedicated::Channel ch;
  // The place of the signalling channel follows from the beacon's combination: 5 has four SDCCHs
  // on timeslot 0 itself, while 4 has none, so a channel on timeslot 1 is used.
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
  // These handlers hold `this`, so the object has to stay where it was made for as long as the
  // dedicated side may call them.
  dedicated_->set_sapi_receiver(
      [this](std::uint8_t sapi, const std::vector<std::uint8_t>& l3) { send(msc_.receive_on(sapi, l3, first_)); });
  dedicated_->set_ticker([this](std::uint32_t fn) {
    // The frame number is kept for after_msc(), which passes it along with pages. The switching
    // side gets seconds instead, taken from the board's own event clock.
    fn_ = fn;
    send(msc_.tick(static_cast<double>(the_board().events.now()) / static_cast<double>(kCyclesPerSecond), first_));
  });
  ok_ = true;
}

void NetNetwork::send(const std::vector<NetMsc::Down>& out) {
  // The messages go out before after_msc() acts on the requests, so an ASSIGNMENT COMMAND is
  // handed to the old channel before the new one is set up.
  for (const NetMsc::Down& d : out) dedicated_->send(d.l3, d.sapi);
  after_msc();
}

// What the switching side asked of the radio side.
void NetNetwork::after_msc() {
  if (msc_.take_assignment()) {
    NetDedicated::Channel tch;
    tch.tch = true;
    // Rate, timeslot and training sequence have to agree with what assignment_command() told the
    // handset.
    tch.half = msc_.assignment_half_rate();
    tch.timeslot = NetMsc::kTchTimeslot;
    tch.tsc = static_cast<std::uint8_t>(first_.air.bsic & 7);
    dedicated_->assign_on_facch(tch);
  }
  if (msc_.take_sapi3()) dedicated_->establish_sapi3();
  // Done after every step of the switching side, since a message or a tick may have brought up a
  // data channel or ended the call that owned the service.
  wire_iwf();
  for (const NetMsc::Page& p : msc_.take_pages())
    cells_.page(first_.air.arfcn, p.who, NetCell::paging_group(first_, p.imsi), fn_, 2);
}

NetNetwork::~NetNetwork() {
  // The DSP is cleared only if this object set its handlers, so those of another owner stay. Left
  // in place they would call into an object that is gone.
  if (iwf_wired_ == nullptr) return;
  dsp_board().data_downlink = nullptr;
  dsp_board().data_uplink = nullptr;
}

void NetNetwork::set_iwf_remote(std::function<void(const std::uint8_t*, std::size_t)> to_remote,
                                std::function<void(IwfService&)> before_block) {
  // May be set before or during a data call, as the handlers in wire_iwf() look at these members
  // each time they run.
  iwf_to_remote_ = std::move(to_remote);
  iwf_before_block_ = std::move(before_block);
}

// A data call's service takes the DSP model's data blocks while its traffic channel stands.
void NetNetwork::wire_iwf() {
  IwfService* s = msc_.data_channel_up() ? msc_.iwf() : nullptr;
  // Acts on changes only, so it can be called after each step. iwf_wired_ is a borrowed pointer:
  // the service goes with the call in release(), and this function has to run after that and
  // before the DSP asks for its next block.
  if (s == iwf_wired_) return;
  iwf_wired_ = s;
  Dsp& dsp = dsp_board();
  if (s == nullptr) {
    dsp.data_downlink = nullptr;
    dsp.data_uplink = nullptr;
    return;
  }
  // Goes through the member instead of copying the function, so a remote side set later is used as
  // well.
  s->to_remote = [this](const std::uint8_t* d, std::size_t n) {
    if (iwf_to_remote_) iwf_to_remote_(d, n);
  };
  dsp.data_downlink = [this](Dsp::DataArea& rx) {
    // Zeros are the starting point, so the DSP gets a defined block when there is no service.
    rx.fill(0);
    if (iwf_wired_ == nullptr) return;
    // The remote side gets its turn first, so data it delivers now can still go into this very
    // block.
    if (iwf_before_block_) iwf_before_block_(*iwf_wired_);
    iwf_wired_->downlink_block(rx);
    // The loss is applied after the service has made its block: the service believes it sent, and
    // only the handset misses it. On the uplink the lost block never reaches the service.
    if (data_block_lost()) rx.fill(0);
  };
  dsp.data_uplink = [this](const Dsp::DataArea& tx) {
    if (iwf_wired_ != nullptr && !data_block_lost()) iwf_wired_->uplink_block(tx);
  };
}

// One draw of the channel's loss (xorshift32: the same run every time for a seed).
bool NetNetwork::data_block_lost() {
  // Without a loss rate the generator is not advanced at all.
  if (data_loss_permille_ == 0) return false;
  // Both directions draw from the same state, so which blocks are lost depends on the order of
  // uplink and downlink as well as on the seed.
  std::uint32_t x = data_loss_state_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  data_loss_state_ = x;
  // The remainder is compared with the rate in thousandths: at 50 the values 0 to 49 count as
  // lost, about one block in twenty.
  const bool lost = x % 1000 < data_loss_permille_;
  if (lost) ++data_blocks_lost_;
  return lost;
}

bool NetNetwork::uplink_to_packet(std::uint8_t ts, AirChannel kind, std::uint8_t first_octet, std::uint8_t pdch_ts,
                                  std::optional<std::uint8_t> dedicated_ts) {
  // On timeslot 0 the cause in the access burst decides: 0x78 begins with 7 and goes to the packet
  // side, while others ask for a dedicated channel.
  if (ts == 0 && kind == AirChannel::kRach) return (first_octet >> 4) == 0x07;  // packet access causes
  // A dedicated channel takes its timeslot away from the packet side even if the cell lists it as
  // a PDCH. Otherwise bit `ts` of the mask decides, so 0x38 stands for timeslots 3, 4 and 5.
  if (dedicated_ts && *dedicated_ts == ts) return false;
  return ts < 8 && ((pdch_ts >> ts) & 1) != 0;
}

NetPacket* NetNetwork::carry_packet() {
  // Made on first use and then kept, so repeated calls give the same object. nullptr is returned
  // when the network did not come up or when the first cell does not announce its GPRS by SI13.
  if (packet_) return packet_.get();
  if (!ok_ || first_.gprs.kind != NetCell::Cell::Gprs::Kind::kSi13) return nullptr;
  // Making the packet side takes the air over from the dedicated one, so route_air() has to follow
  // before the next frame to give both their share.
  packet_ = std::make_unique<NetPacket>(air_, cells_, first_.air.arfcn);
  for (const NetPacket::Radio& r : pcu_) (void)packet_->set_radio(r);  // checked when parsed
  route_air();
  return packet_.get();
}

NetGprs* NetNetwork::carry_gprs() {
  if (gprs_) return gprs_.get();
  // The GPRS side is built on the packet side, so that one is made first if needed, and where it
  // cannot be made there is no GPRS either.
  NetPacket* p = carry_packet();
  if (p == nullptr) return nullptr;
  gprs_ = std::make_unique<NetGprs>(*p, cells_, sgsn_script_);
  return gprs_.get();
}

// Both sides on the air: each took it over when made; from now on the network routes. Every
// cell the packet side serves has its timeslot 0 and PDCH routed to it.
void NetNetwork::route_air() {
  auto dedicated_ts = [this]() -> std::optional<std::uint8_t> {
    if (!dedicated_->ch_) return std::nullopt;
    return dedicated_->ch_->timeslot;
  };
  auto pdch_of = [this](std::uint16_t a) -> std::optional<std::uint8_t> {
    const NetCell::Cell* c = cells_.cell(a);
    // An empty result sends all traffic of that cell to the dedicated side.
    if (c == nullptr || !NetPacket::serves(*c)) return std::nullopt;
    return NetCell::pdch_timeslots(*c);
  };
  air_.set_downlink([this, pdch_of, dedicated_ts](std::uint16_t a, std::uint8_t ts, std::uint32_t fn,
                                                  AirChannel& kind) -> std::optional<std::vector<std::uint8_t>> {
    const auto dts = dedicated_ts();
    const auto pdch_ts = pdch_of(a);
    if (pdch_ts && (ts == 0 || (ts < 8 && ((*pdch_ts >> ts) & 1) != 0 && (!dts || *dts != ts)))) {
      // The packet side works on a copy of the channel kind. The caller's value changes only when
      // a block is really delivered, so the dedicated side sees it untouched when it is asked
      // next.
      AirChannel k = kind;
      if (const auto b = packet_->own_down(a, ts, fn, k)) {
        kind = k;
        return std::vector<std::uint8_t>(b->begin(), b->end());
      }
    }
    // Reached for timeslots outside the packet side and also when that side has nothing to send in
    // this frame, so the beacon on timeslot 0 goes on.
    return dedicated_->down(a, ts, fn, kind);
  });
  air_.set_uplink([this, pdch_of, dedicated_ts](std::uint16_t a, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
                                                const std::vector<std::uint8_t>& d) {
    // The first octet is read for the routing, so an empty burst skips that test and goes to the
    // dedicated side.
    const auto pdch_ts = pdch_of(a);
    if (pdch_ts && !d.empty() && uplink_to_packet(ts, kind, d[0], *pdch_ts, dedicated_ts())) {
      packet_->up(a, ts, fn, kind, d);
    } else {
      dedicated_->up(a, ts, fn, kind, d);
    }
  });
  air_.set_capture_tagger([this](bool uplink, std::uint16_t a, std::uint8_t ts, std::uint32_t fn,
                                 std::uint8_t& chan_type, std::uint8_t& sub_slot) {
    // Both sides get the same frame; the dedicated one comes second, so its marks stand where both
    // write.
    packet_->tag(uplink, a, ts, fn, chan_type, sub_slot);
    dedicated_->tag(uplink, a, ts, fn, chan_type, sub_slot);
  });
}

}  // namespace board
