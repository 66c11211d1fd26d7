// SIM card model (see board/sim_card.h).
#include "board/sim_card.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "board/host_file.h"

extern "C" {
#include <osmocom/gsm/comp128.h>
#include <osmocom/gsm/comp128v23.h>
}

namespace board {

namespace {
// The MF is the root of the card's file tree and DF GSM the directory in which RUN GSM ALGORITHM
// has to be given. Both are compared with 16-bit identifiers built high byte first, as they travel
// in SELECT.
constexpr std::uint16_t kMf = 0x3F00, kDfGsm = 0x7F20;

// Status words of GSM 11.11 section 9.4.
constexpr std::uint16_t kSwOk = 0x9000, kSwNoEf = 0x9400, kSwOutOfRange = 0x9402, kSwNotFound = 0x9404,
                        kSwInconsistent = 0x9408, kSwNoChv = 0x9802, kSwAccess = 0x9804, kSwChvContradiction = 0x9808,
                        kSwInvalidation = 0x9810, kSwBlocked = 0x9840, kSwMaxValue = 0x9850, kSwP3 = 0x6700,
                        kSwP1P2 = 0x6B00, kSwIns = 0x6D00, kSwCla = 0x6E00, kSwTechnical = 0x6F00, kSwMemory = 0x9240;

// Splits a status word into its two bytes, high byte first: 0x9404 becomes SW1 94 and SW2 04. The
// response carries no data, which is the form of a refusal and of a plain success alike.
SimResponse sw(std::uint16_t w) {
  SimResponse r;
  r.sw1 = static_cast<std::uint8_t>(w >> 8);
  r.sw2 = static_cast<std::uint8_t>(w);
  return r;
}

// An EF is known by its parent and its own identifier together, so two directories may each hold a
// file with the same identifier. The parent takes the high half: 7F20 and 6F07 give 0x7F206F07.
std::uint32_t key(std::uint16_t parent, std::uint16_t fid) { return (std::uint32_t{parent} << 16) | fid; }

// Drops white space first, so digit pairs may be split anywhere, and accepts both letter cases. An
// empty string succeeds with no bytes, so callers that need data check the size themselves. On an
// odd digit count `out` is empty; on a bad character it holds the bytes read up to there and must
// not be used.
bool parse_hex(const std::string& s, std::vector<std::uint8_t>& out) {
  out.clear();
  std::string digits;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
  if (digits.size() % 2) return false;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    unsigned v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = digits[i + k];
      unsigned d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return false;
      // The first digit of a pair ends up as the high nibble: "9f" gives 9, then 9 * 16 + 15 = 159
      // = 0x9F.
      v = v * 16 + d;
    }
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return true;
}

// Writes lower-case pairs without separators, a form parse_hex reads back to the same bytes. That
// round trip is what lets save_text produce a profile load_text accepts. The three-byte buffer
// holds two digits and the terminating zero.
std::string hex(const std::vector<std::uint8_t>& v) {
  std::string s;
  char b[3];
  for (auto x : v) {
    std::snprintf(b, sizeof b, "%02x", x);
    s += b;
  }
  return s;
}

// The words match exactly, in lower case. On an unknown word `ac` is left untouched and the caller
// reports the whole attribute. The words have to stay the same as those of ac_name, or a profile
// written back by the card could not be loaded again.
bool parse_ac(const std::string& s, SimFiles::Ac& ac) {
  if (s == "always")
    ac = SimFiles::Ac::kAlways;
  else if (s == "chv1")
    ac = SimFiles::Ac::kChv1;
  else if (s == "chv2")
    ac = SimFiles::Ac::kChv2;
  else if (s == "adm")
    ac = SimFiles::Ac::kAdm;
  else if (s == "never")
    ac = SimFiles::Ac::kNever;
  else
    return false;
  return true;
}

const char* ac_name(SimFiles::Ac ac) {
  switch (ac) {
    case SimFiles::Ac::kAlways:
      return "always";
    case SimFiles::Ac::kChv1:
      return "chv1";
    case SimFiles::Ac::kChv2:
      return "chv2";
    case SimFiles::Ac::kAdm:
      return "adm";
    case SimFiles::Ac::kNever:
      return "never";
  }
  // Reached for a value outside the enumeration; it then reads as the strictest condition.
  return "never";
}

// Checks length and characters together, both bounds included. Codes use it with 4 to 8 or exactly
// 8 digits, counts with 1 to 9.
bool digits_ok(const std::string& s, std::size_t lo, std::size_t hi) {
  return s.size() >= lo && s.size() <= hi &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole decimal number of at most `max`: digits only (no sign, no space, no
// hex, nothing after them).
bool parse_count(const std::string& s, unsigned max, unsigned* out) {
  // Nine digits are at most 999999999, which fits in 32 bits, so std::stoul can neither throw nor
  // overflow here. `*out` is written after the range check and keeps its old value on failure.
  if (!digits_ok(s, 1, 9)) return false;
  unsigned long v = std::stoul(s);
  if (v > max) return false;
  *out = static_cast<unsigned>(v);
  return true;
}

// A word of the profile as an error message shows it (at most 40 bytes).
std::string shown(const std::string& s) { return "'" + printable(s, 40) + "'"; }
}  // namespace

// Walks the chain of interface bytes to find the exact length the answer announces, then compares
// it with the real one. An empty string means the answer is well formed, and any other result is
// the reason for the refusal. For the default card (T0 95, TD1 80, TD2 1f) the walk ends at index
// 5, and 5 + 1 + 5 historical bytes + TCK gives 12 bytes.
std::string sim_check_atr(const std::vector<std::uint8_t>& atr, bool inverse) {
  // ISO/IEC 7816-3: TS, T0 (Y1 in the high nibble, K historical bytes in the
  // low one), the interface bytes TAi TBi TCi TDi that each Y announces, the
  // historical bytes, and TCK when any TDi names a protocol other than T=0;
  // TCK makes the exclusive-or of T0 to TCK zero.
  if (atr.size() < 2) return "an answer to reset needs TS and T0";
  if (atr[0] != 0x3B && atr[0] != 0x3F) return "TS must be 3b (direct convention) or 3f (inverse)";
  if ((atr[0] == 0x3F) != inverse) return "TS does not match the convention";
  // `i` is the index of the last byte accounted for, starting at T0. After each round it rests on
  // TDi when there is one, since TDi is the last byte of its group.
  std::size_t i = 1;
  std::uint8_t y = atr[1] >> 4;
  const unsigned k = atr[1] & 0x0F;
  bool tck = false;
  for (;;) {
    // Counts the set bits of Y, one for each of TA, TB, TC and TD. Y = 9 announces TA and TD, so
    // two bytes follow.
    unsigned n = ((y & 1) != 0) + ((y & 2) != 0) + ((y & 4) != 0) + ((y & 8) != 0);
    // This check comes before the read of TDi below and keeps that index inside the vector. With
    // no bytes announced there is nothing to read and the loop ends a few lines on.
    if (i + n >= atr.size() && n != 0) return "the interface bytes announced by T0 and TDi are missing";
    i += n;
    if (!(y & 8)) break;
    std::uint8_t td = atr[i];
    // The flag stays set once any TDi names a protocol other than 0, even if a later one names 0
    // again.
    if ((td & 0x0F) != 0) tck = true;
    y = td >> 4;
  }
  std::size_t want = i + 1 + k + (tck ? 1 : 0);
  if (atr.size() < want) return "the historical bytes announced by T0 (or TCK) are missing";
  if (atr.size() > want) return "bytes after the last one T0 and TDi announce";
  if (tck) {
    std::uint8_t x = 0;
    // Starts at T0 because TS is not part of the sum, and runs through TCK itself, so a correct
    // answer leaves zero.
    for (std::size_t j = 1; j < atr.size(); ++j) x ^= atr[j];
    if (x != 0) return "TCK does not make the exclusive-or of T0 to TCK zero";
  }
  return "";
}

namespace {}  // namespace

// Reverses the bit order and complements the result, which turns a logical byte into what the line
// carries in the inverse convention. 0x3F reversed is 0xFC, and its complement is 0x03. The two
// steps undo themselves when repeated, so the same function serves for sending and for receiving.
std::uint8_t sim_inverse(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (1u << i)) r |= static_cast<std::uint8_t>(0x80u >> i);
  return static_cast<std::uint8_t>(~r);
}

// Runs the variant the profile chose. `rand` must point to 16 bytes, `sres` needs room for 4 and
// `kc` for 8; run_gsm passes two places in one 12-byte buffer.
void sim_comp128(SimAlgorithm alg, const std::array<std::uint8_t, 16>& ki, const std::uint8_t* rand, std::uint8_t* sres,
                 std::uint8_t* kc) {
  switch (alg) {
    case SimAlgorithm::kComp128v1:
      // The library exports version 1 under its old name only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      comp128(ki.data(), rand, sres, kc);
#pragma GCC diagnostic pop
      break;
    case SimAlgorithm::kComp128v2:
      comp128v2(ki.data(), rand, sres, kc);
      break;
    case SimAlgorithm::kComp128v3:
      comp128v3(ki.data(), rand, sres, kc);
      break;
  }
}

// ---- Profile -------------------------------------------------------------------------

std::string SimFiles::default_profile() {
  // Lengths in the profile strings count hex digits, two for each byte: 56 digits make one record
  // of 28 bytes. The data of a record file must be a whole number of such records or load_text
  // refuses the profile.
  std::string ff28(56, 'f');
  auto records = [](unsigned n, const std::string& rec) {
    std::string s;
    for (unsigned i = 0; i < n; ++i) s += rec;
    return s;
  };
  // One message record of 176 bytes: a status byte of 00, which marks it free, and 175 bytes of
  // ff.
  std::string sms_free = "00" + std::string(175 * 2, 'f');
  std::string p;
  // The profile is built as text and read by the same parser as a profile from disk, so it has to
  // obey each rule of load_text: a ki, all four codes, and an answer to reset that passes
  // sim_check_atr.
  p += "# Default test card of the handset\n";
  p += "algorithm comp128v1\n";
  p += "ki 000102030405060708090a0b0c0d0e0f\n";
  p += "chv1 1234 3\nunblock-chv1 12345678 10\nchv2 5678 3\nunblock-chv2 87654321 10\n";
  p += "convention direct\nsupply 3v,1.8v\nclock-stop any\n";
  // TS, T0 (TA1, TD1, 5 historical bytes), TA1 0x96, TD1 T=0 with TD2, TD2 T=15 with TA3, TA3, "SIM01", TCK.
  p += "atr 3b959680 1f47 53494d3031 8d\n";
  p += "ef 3f00/2fe2 transparent read=always update=never increase=never invalidate=adm rehabilitate=adm "
       "data=98100000000000000001\n";
  const std::string gsm = "3f00/7f20/";
  p += "ef " + gsm +
       "6f07 transparent read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm "
       "data=080910100000000010\n";
  p += "ef " + gsm +
       "6f20 transparent read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm "
       "data=ffffffffffffffff07\n";
  p += "ef " + gsm +
       "6f7e transparent read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm "
       "data=ffffffff00f110fffeff01\n";
  p += "ef " + gsm +
       "6f38 transparent read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm data=ff30c30003\n";
  p += "ef " + gsm +
       "6f30 transparent read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm data=00f110" +
       std::string(42, 'f') + "\n";
  p += "ef " + gsm + "6f7b transparent read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm data=" +
       std::string(24, 'f') + "\n";
  p += "ef " + gsm +
       "6f46 transparent read=always update=adm increase=never invalidate=adm rehabilitate=adm "
       "data=01546573742053494d" +
       std::string(14, 'f') + "\n";
  p += "ef " + gsm +
       "6fad transparent read=always update=adm increase=never invalidate=adm rehabilitate=adm data=00000002\n";
  p += "ef " + gsm + "6fae transparent read=always update=adm increase=never invalidate=adm rehabilitate=adm data=03\n";
  p += "ef " + gsm + "6f74 transparent read=chv1 update=always increase=never invalidate=adm rehabilitate=adm data=" +
       std::string(32, '0') + "\n";
  p += "ef " + gsm + "6f78 transparent read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm data=0002\n";
  p += "ef " + gsm + "6f31 transparent read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm data=05\n";
  const std::string tel = "3f00/7f10/";
  p += "ef " + tel +
       "6f3a linear 28 read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm data=" + records(10, ff28) +
       "\n";
  p += "ef " + tel + "6f3b linear 28 read=chv1 update=chv2 increase=never invalidate=chv2 rehabilitate=chv2 data=" +
       records(5, ff28) + "\n";
  p += "ef " + tel + "6f3c linear 176 read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm data=" +
       records(10, sms_free) + "\n";
  // SMS parameters (GSM 11.11 10.5.6): no alpha, only the service centre present: +15550100
  // (international, ISDN), so a message written at once has a centre to go to.
  p += "ef " + tel + "6f42 linear 40 read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm data=" +
       std::string(24, 'f') + "fd" + std::string(24, 'f') + "059151551000" + std::string(12, 'f') + "ffffff\n";
  p += "ef " + tel + "6f40 linear 28 read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm data=" +
       std::string(28, 'f') + "03810110" + std::string(20, 'f') + "\n";
  return p;
}

// Reads the profile one statement per line, in any order except where one statement builds on the
// directories of another, and stops at the first error with its line number. Values go straight
// into the members as they are read, so after a false return the object is partly filled and is
// not a card to run commands on. The checks that need the whole text come after the loop.
bool SimFiles::load_text(const std::string& text, std::string* error) {
  auto fail = [&](unsigned line, const std::string& why) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  efs_.clear();
  dfs_.clear();
  // The MF is its own parent. The climb in df_path ends there, select can look up a parent for the
  // MF without a special case, and df_response has to leave this entry out of its count.
  dfs_[kMf] = kMf;
  proactive_.clear();
  script_.clear();
  expected_.clear();
  envelope_answers_.clear();
  silent_ins_ = 0;
  silent_count_ = 0;
  atr_.clear();
  std::istringstream in(text);
  std::string line;
  unsigned n = 0, atr_line = 0;
  bool have_ki = false;
  while (std::getline(in, line)) {
    ++n;
    // A comment runs from the first # to the end of the line, wherever it stands, so no value can
    // contain that character. Lines left blank are skipped but still counted, which keeps the line
    // numbers in messages right.
    if (auto h = line.find('#'); h != std::string::npos) line.resize(h);
    std::istringstream ls(line);
    std::string word;
    if (!(ls >> word)) continue;
    std::vector<std::string> args;
    for (std::string a; ls >> a;) args.push_back(a);
    if (word == "algorithm") {
      if (args.size() != 1) return fail(n, "algorithm takes one name");
      if (args[0] == "comp128v1")
        alg_ = SimAlgorithm::kComp128v1;
      else if (args[0] == "comp128v2")
        alg_ = SimAlgorithm::kComp128v2;
      else if (args[0] == "comp128v3")
        alg_ = SimAlgorithm::kComp128v3;
      else
        return fail(n, "unknown algorithm " + shown(args[0]));
    } else if (word == "ki") {
      std::vector<std::uint8_t> k;
      if (args.size() != 1 || !parse_hex(args[0], k) || k.size() != 16) return fail(n, "ki needs 32 hex digits");
      std::copy(k.begin(), k.end(), ki_.begin());
      have_ki = true;
    } else if (word == "chv1" || word == "chv2" || word == "unblock-chv1" || word == "unblock-chv2") {
      bool unblock = word[0] == 'u';
      // The last character of the word picks the entry: '1' gives index 0 and '2' gives index 1.
      // Codes and unblock codes are kept in two arrays with the same indexes.
      unsigned idx = word.back() - '1';
      Chv& c = unblock ? unblock_[idx] : chv_[idx];
      // The ceilings are fixed at 3 attempts for a CHV and 10 for an unblock code; the profile
      // gives the attempts still left. A count of 0 is accepted and describes a card that is
      // already blocked.
      c.max = unblock ? 10 : 3;
      if (args.size() < 2 || !digits_ok(args[0], unblock ? 8 : 4, 8)) return fail(n, word + " needs a code");
      unsigned left = 0;
      if (!digits_ok(args[1], 1, 9)) return fail(n, "attempt count " + shown(args[1]) + " is not a decimal number");
      if (!parse_count(args[1], c.max, &left)) return fail(n, "attempt count above the maximum");
      if (args.size() > 3 || (args.size() == 3 && (word != "chv1" || args[2] != "disabled")))
        return fail(n, "unexpected " + shown(args.back()) + " after the attempt count");
      // Code and count are stored after the whole line has passed its checks. Only chv1 accepts
      // the word "disabled", and a chv1 line without it switches the check of CHV1 on.
      c.code = args[0];
      c.left = left;
      if (word == "chv1") chv1_enabled_ = !(args.size() > 2 && args[2] == "disabled");
    } else if (word == "convention") {
      if (args.size() != 1 || (args[0] != "direct" && args[0] != "inverse")) return fail(n, "direct or inverse");
      inverse_ = args[0] == "inverse";
    } else if (word == "supply") {
      if (args.size() != 1) return fail(n, "supply takes a list");
      supply_3v_ = args[0].find("3v") != std::string::npos;
      supply_1v8_ = args[0].find("1.8v") != std::string::npos;
      if (!supply_3v_ && !supply_1v8_) return fail(n, "no supply voltage");
    } else if (word == "clock-stop") {
      if (args.size() != 1 || (args[0] != "none" && args[0] != "any" && args[0] != "low" && args[0] != "high"))
        return fail(n, "clock-stop none|any|low|high");
      clock_stop_ = args[0];
    } else if (word == "atr") {
      std::string all;
      // The answer to reset may be written in groups separated by spaces, so all the words are
      // joined before the digits are read.
      for (auto& a : args) all += a;
      if (!parse_hex(all, atr_) || atr_.size() < 2 || atr_.size() > 33) return fail(n, "atr needs 2 to 33 bytes");
      // The answer is checked against the convention after the loop, since the convention
      // statement may come later in the text. The line number is kept for that message.
      atr_line = n;
    } else if (word == "df") {
      // A directory without files of its own (3f00/7f43, 3f00/7f66/5f30).
      std::vector<std::uint16_t> path;
      std::istringstream ps(args.empty() ? std::string() : args[0]);
      for (std::string part; std::getline(ps, part, '/');) {
        std::vector<std::uint8_t> b;
        if (!parse_hex(part, b) || b.size() != 2) return fail(n, "bad path");
        path.push_back(static_cast<std::uint16_t>(b[0] << 8 | b[1]));
      }
      if (args.size() != 1 || path.size() < 2 || path.size() > 3 || path[0] != kMf) return fail(n, "df <path>");
      for (std::size_t d = 1; d < path.size(); ++d) {
        if ((path[d] >> 8) != 0x7F && (path[d] >> 8) != 0x5F) return fail(n, "unknown DF");
        // Directories are keyed by their identifier alone, so one identifier names one directory
        // in the whole card, and a later statement with another parent moves it. For
        // 3f00/7f66/5f30 this records 7F66 under 3F00 and 5F30 under 7F66.
        dfs_[path[d]] = path[d - 1];
      }
    } else if (word == "proactive") {
      std::vector<std::uint8_t> cmd;
      if (args.size() != 1 || !parse_hex(args[0], cmd) || cmd.empty() || cmd.size() > 255)
        return fail(n, "proactive <1-255 bytes hex>");
      // The limit of 255 bytes above matters later: the length of a waiting command has to fit in
      // SW2 of the answer 91 xx.
      proactive_.push_back(cmd);
    } else if (word == "toolkit") {
      std::vector<std::uint8_t> cmd;
      if (args.size() != 2 || (args[0] != "profile" && args[0] != "response" && args[0] != "envelope") ||
          !parse_hex(args[1], cmd) || cmd.empty() || cmd.size() > 255)
        return fail(n, "toolkit profile|response|envelope <1-255 bytes hex>");
      script_.push_back({args[0], cmd});
    } else if (word == "envelope-answer") {
      std::vector<std::uint8_t> r;
      if (args.size() != 1 || !parse_hex(args[0], r) || r.size() < 2 || r.size() > 258)
        return fail(n, "envelope-answer <response data (0-256 bytes), then SW1 SW2, hex>");
      SimResponse a;
      a.sw1 = r[r.size() - 2];
      a.sw2 = r[r.size() - 1];
      // The last two bytes are the status word and whatever comes before them is the answer's
      // data, possibly nothing. "9000" gives an answer without data, and 258 bytes give the
      // longest one, with 256 bytes of data.
      a.data.assign(r.begin(), r.end() - 2);
      envelope_answers_.push_back(std::move(a));
    } else if (word == "silent") {
      std::vector<std::uint8_t> ins;
      unsigned count = 0;
      if (args.size() != 2 || !parse_hex(args[0], ins) || ins.size() != 1 || !parse_count(args[1], 255, &count) ||
          count == 0)
        return fail(n, "silent <instruction, 1 byte hex> <count 1-255>");
      silent_ins_ = ins[0];
      silent_count_ = count;
    } else if (word == "expect-response") {
      std::vector<std::uint8_t> r;
      if (args.size() != 1 || !parse_hex(args[0], r) || r.empty()) return fail(n, "expect-response <hex>");
      expected_.push_back(r);
    } else if (word == "ef") {
      if (args.size() < 2) return fail(n, "ef needs a path and a structure");
      std::vector<std::uint16_t> path;
      std::istringstream ps(args[0]);
      for (std::string part; std::getline(ps, part, '/');) {
        std::vector<std::uint8_t> b;
        if (!parse_hex(part, b) || b.size() != 2) return fail(n, "bad path " + shown(args[0]));
        path.push_back(static_cast<std::uint16_t>(b[0] << 8 | b[1]));
      }
      if (path.size() < 2 || path[0] != kMf) return fail(n, "path must start at 3f00");
      if (path.size() > 4) return fail(n, "path too deep");
      // The directories on the way (identifiers 7Fxx or 5Fxx) exist from here on.
      for (std::size_t d = 1; d + 1 < path.size(); ++d) {
        if ((path[d] >> 8) != 0x7F && (path[d] >> 8) != 0x5F) return fail(n, "unknown DF");
        if (efs_.count(key(path[d - 1], path[d]))) return fail(n, "a DF cannot take an EF's identifier");
        dfs_[path[d]] = path[d - 1];
      }
      Ef e;
      e.fid = path.back();
      e.parent = path[path.size() - 2];
      // Checked after the directories of the path were entered. A file with a directory's
      // identifier would be out of reach, because select looks for a directory before it looks for
      // a file.
      if (is_df(e.fid)) return fail(n, "an EF cannot take a DF's identifier");
      std::size_t i = 1;
      if (args[i] == "transparent")
        e.structure = Structure::kTransparent;
      else if (args[i] == "linear" || args[i] == "cyclic") {
        e.structure = args[i] == "linear" ? Structure::kLinear : Structure::kCyclic;
        if (args.size() < 3) return fail(n, "record length missing");
        // Moves `i` onto the length word, so the message can quote it and the attribute loop below
        // starts at the word after it. One byte is the limit because P3 and the file's description
        // carry the length in one byte.
        if (!parse_count(args[++i], 255, &e.record_length) || e.record_length == 0)
          return fail(n, "record length " + shown(args[i]) + " is not a decimal number from 1 to 255");
      } else
        return fail(n, "unknown structure " + shown(args[i]));
      bool have_data = false;
      for (++i; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto eq = a.find('=');
        // An attribute without '=' becomes a key with an empty value, which is how the flags
        // "invalidated" and "readable-invalidated" are written. For "read=chv1" the key is "read"
        // and the value "chv1".
        std::string k = a.substr(0, eq), v = eq == std::string::npos ? "" : a.substr(eq + 1);
        bool ok = true;
        if (k == "read")
          ok = parse_ac(v, e.read);
        else if (k == "update")
          ok = parse_ac(v, e.update);
        else if (k == "increase")
          ok = parse_ac(v, e.increase);
        else if (k == "invalidate")
          ok = parse_ac(v, e.invalidate);
        else if (k == "rehabilitate")
          ok = parse_ac(v, e.rehabilitate);
        else if (k == "invalidated")
          e.invalidated = true;
        else if (k == "readable-invalidated")
          e.readable_invalidated = true;
        else if (k == "data") {
          ok = parse_hex(v, e.data);
          have_data = true;
        } else
          ok = false;
        if (!ok) return fail(n, "bad attribute " + shown(a));
      }
      // A transparent file may be empty (a file of 0 octets); a record file has its records.
      if (!have_data || (e.data.empty() && e.structure != Structure::kTransparent) || e.data.size() > 0xFFFF)
        return fail(n, "data missing");
      // Record numbers travel in one byte, counted from 1, so at most 254 records are allowed.
      // Because an empty record file was refused above, later code may take the remainder by the
      // number of records without a check for zero.
      if (e.record_length && (e.data.size() % e.record_length || e.records() > 254))
        return fail(n, "data is not whole records");
      // A second statement for the same path replaces the first one as a whole.
      efs_[key(e.parent, e.fid)] = std::move(e);
    } else {
      return fail(n, "unknown statement " + shown(word));
    }
  }
  auto fail_whole = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!have_ki) return fail_whole("no ki statement");
  if (chv_[0].code.empty() || chv_[1].code.empty() || unblock_[0].code.empty() || unblock_[1].code.empty())
    return fail_whole("codes missing (chv1, unblock-chv1, chv2, unblock-chv2)");
  // The shortest answer that passes the check: TS for the convention in use, then a T0 that
  // announces no interface bytes and no historical bytes.
  if (atr_.empty()) atr_ = {static_cast<std::uint8_t>(inverse_ ? 0x3F : 0x3B), 0x00};
  if (std::string why = sim_check_atr(atr_, inverse_); !why.empty()) {
    if (error) *error = "line " + std::to_string(atr_line) + ": atr: " + why;
    return false;
  }
  // The session state refers to files by identifier, so selections made before this load are
  // dropped here.
  reset();
  return true;
}

// Extends the text of the default profile instead of building a second one. It replaces one value
// in place and appends further statements, so a change to the default card reaches this one too.
std::string SimFiles::supervisor_profile() {
  std::string p = default_profile();
  // The service table with the services of the files below (GSM 11.11 10.3.7): 1-7, 9-12,
  // 14, 17-19, 25, 31, 32, 35, 38, 51, 52.
  const std::string old_sst = "data=ff30c30003";
  // The search has to find the exact text the default profile holds for this file. If that text is
  // changed there and not here, find returns npos and replace throws std::out_of_range.
  p.replace(p.find(old_sst), old_sst.size(), "data=ff3fff0c3f0003f0300c0000f0");
  auto ef = [&p](const std::string& path, const std::string& rest) { p += "ef " + path + " " + rest + "\n"; };
  const std::string ac_user = "read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm";
  const std::string ac_adm = "read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm";
  const std::string ff28(56, 'f'), ff13(26, 'f'), ff30(60, 'f');
  auto recs = [](unsigned n, const std::string& rec) {
    std::string r;
    for (unsigned i = 0; i < n; ++i) r += rec;
    return r;
  };
  const std::string tel = "3f00/7f10/", gsm = "3f00/7f20/";
  // Phonebook and messages.
  ef(tel + "6f49", "linear 28 " + ac_adm + " data=" + recs(2, ff28));
  ef(tel + "6f4a", "linear 13 " + ac_user + " data=" + recs(2, ff13));
  ef(tel + "6f4b",
     "linear 13 read=chv1 update=chv2 increase=never invalidate=adm rehabilitate=adm data=" + recs(2, ff13));
  ef(tel + "6f4c", "linear 13 " + ac_adm + " data=" + recs(2, ff13));
  ef(tel + "6f4d",
     "linear 28 read=chv1 update=chv2 increase=never invalidate=chv2 rehabilitate=chv2 data=" + recs(2, ff28));
  ef(tel + "6f4e",
     "linear 13 read=chv1 update=chv2 increase=never invalidate=adm rehabilitate=adm data=" + recs(2, ff13));
  ef(tel + "6f43", "transparent " + ac_user + " data=00ff");
  ef(tel + "6f47", "linear 30 " + ac_user + " data=" + recs(2, ff30));
  // Charging: ACM (cyclic, increased), ACMmax, price per unit.
  ef(gsm + "6f39", "cyclic 3 read=chv1 update=chv1 increase=chv1 invalidate=adm rehabilitate=adm data=000000000000");
  ef(gsm + "6f37", "transparent read=chv1 update=chv2 increase=never invalidate=adm rehabilitate=adm data=000000");
  ef(gsm + "6f41", "transparent read=chv1 update=chv2 increase=never invalidate=adm rehabilitate=adm data=ffffff0000");
  // Cell broadcast.
  ef(gsm + "6f45", "transparent " + ac_user + " data=" + std::string(60, 'f'));
  ef(gsm + "6f48", "transparent " + ac_adm + " data=" + std::string(20, 'f'));
  // GPRS: Kc GPRS (no key: CKSN 7), LOCI GPRS (no P-TMSI, RAI 001/01 LAC fffe RAC ff, not updated).
  ef(gsm + "6f52", "transparent " + ac_user + " data=ffffffffffffffff07");
  ef(gsm + "6f53", "transparent " + ac_user + " data=ffffffffffffff00f110fffeff01");
  // Operator names: PNN record 1 "Test" in GSM 7-bit (full name TLV 43), OPL 001/01 all LACs -> 1.
  ef(gsm + "6fc5", "linear 16 " + ac_adm + " data=430580d4f29c0e" + std::string(18, 'f') + std::string(32, 'f'));
  ef(gsm + "6fc6", "linear 8 " + ac_adm + " data=00f1100000fffe01" + std::string(16, 'f'));
  ef(gsm + "6fb7",
     "transparent read=always update=adm increase=never invalidate=adm rehabilitate=adm "
     "data=11f2ff19f1ff");
  // CPHS (phase 2): information with CSP, service string table, mailbox numbers and the
  // operator name short form; the operator name, flags, mailbox numbers.
  ef(gsm + "6f16", "transparent " + ac_adm + " data=02ff0f");
  ef(gsm + "6f15", "transparent " + ac_adm + " data=01ff02ff03ff04ff05ff06ff07ff08ff09ff");
  ef(gsm + "6f12", "transparent " + ac_adm + " data=ff");
  ef(gsm + "6f14", "transparent " + ac_adm + " data=54657374204e6574ffffffffffffffff");
  ef(gsm + "6f18", "transparent " + ac_adm + " data=54657374ffffffffff");
  ef(gsm + "6f19", "linear 20 " + ac_adm + " data=" + std::string(40, 'f'));
  ef(gsm + "6f17", "linear 28 " + ac_user + " data=" + recs(2, ff28));
  ef(gsm + "6f13", "transparent " + ac_user + " data=aa");
  ef(gsm + "6f11", "transparent " + ac_user + " data=aa");
  // Home zone, the DCS1800 directory beside DF GSM, the acting HPLMN.
  p += "df 3f00/7f21\n";
  ef("3f00/7f43/6f60", "transparent " + ac_adm + " data=" + std::string(246, 'f'));
  ef("3f00/7f43/6f61", "transparent " + ac_user + " data=0000");
  ef("3f00/7f66/5f30/4f34", "transparent " + ac_user + " data=00f110");
  return p;
}

// Builds the path from the inside out, putting each parent in front: 5f30 becomes 7f66/5f30 and
// then 3f00/7f66/5f30. An identifier with no recorded parent is placed under the MF. The limit of
// four steps ends the loop even if the parents form a ring.
std::string SimFiles::df_path(std::uint16_t fid) const {
  std::string p;
  for (unsigned depth = 0; depth < 4; ++depth) {
    char b[8];
    std::snprintf(b, sizeof b, "%04x", fid);
    p = p.empty() ? std::string(b) : std::string(b) + "/" + p;
    if (fid == kMf) break;
    auto it = dfs_.find(fid);
    fid = it == dfs_.end() ? kMf : it->second;
  }
  return p;
}

// Writes the present state as a profile in the syntax load_text reads: attempts left, codes, file
// contents and flags. The queues are written as they stand, so entries already consumed are not in
// the new text. Comments and layout of a loaded profile are not kept.
std::string SimFiles::save_text() const {
  std::ostringstream o;
  o << "# SIM card profile (written back by the card)\n";
  o << "algorithm "
    << (alg_ == SimAlgorithm::kComp128v1   ? "comp128v1"
        : alg_ == SimAlgorithm::kComp128v2 ? "comp128v2"
                                           : "comp128v3")
    << "\n";
  o << "ki " << hex(std::vector<std::uint8_t>(ki_.begin(), ki_.end())) << "\n";
  o << "chv1 " << chv_[0].code << " " << chv_[0].left << (chv1_enabled_ ? "" : " disabled") << "\n";
  o << "unblock-chv1 " << unblock_[0].code << " " << unblock_[0].left << "\n";
  o << "chv2 " << chv_[1].code << " " << chv_[1].left << "\n";
  o << "unblock-chv2 " << unblock_[1].code << " " << unblock_[1].left << "\n";
  o << "convention " << (inverse_ ? "inverse" : "direct") << "\n";
  o << "supply " << (supply_3v_ && supply_1v8_ ? "3v,1.8v" : supply_3v_ ? "3v" : "1.8v") << "\n";
  o << "clock-stop " << clock_stop_ << "\n";
  o << "atr " << hex(atr_) << "\n";
  for (auto& [fid, parent] : dfs_) {
    if (fid == kMf) continue;
    bool has_ef = false;
    for (auto& [k, e] : efs_) has_ef = has_ef || e.parent == fid;
    // A directory that directly holds a file comes back from that file's path, so a statement of
    // its own is written just for the others.
    if (!has_ef) o << "df " << df_path(fid) << "\n";
  }
  for (auto& cmd : proactive_) o << "proactive " << hex(cmd) << "\n";
  for (auto& st : script_) o << "toolkit " << st.trigger << " " << hex(st.command) << "\n";
  for (auto& r : expected_) o << "expect-response " << hex(r) << "\n";
  if (silent_count_ != 0) o << "silent " << hex({silent_ins_}) << " " << silent_count_ << "\n";
  for (auto& r : envelope_answers_) {
    std::vector<std::uint8_t> b = r.data;
    b.push_back(r.sw1);
    b.push_back(r.sw2);
    o << "envelope-answer " << hex(b) << "\n";
  }
  for (auto& [k, e] : efs_) {
    char fid[8];
    std::snprintf(fid, sizeof fid, "/%04x", e.fid);
    const std::string path = df_path(e.parent) + fid;
    o << "ef " << path << " "
      << (e.structure == Structure::kTransparent ? "transparent"
          : e.structure == Structure::kLinear    ? "linear"
                                                 : "cyclic");
    if (e.record_length) o << " " << e.record_length;
    o << " read=" << ac_name(e.read) << " update=" << ac_name(e.update) << " increase=" << ac_name(e.increase)
      << " invalidate=" << ac_name(e.invalidate) << " rehabilitate=" << ac_name(e.rehabilitate);
    if (e.invalidated) o << " invalidated";
    if (e.readable_invalidated) o << " readable-invalidated";
    o << " data=" << hex(e.data) << "\n";
  }
  return o.str();
}

// Reads the whole file, up to a size limit, before parsing it. The path is remembered after a
// successful load, and from then on each call of changed() writes the card back to that file; a
// card loaded through load_text alone lives in memory.
bool SimFiles::load_file(const std::filesystem::path& path, std::string* error) {
  std::string text, e;
  if (!read_host_file(path, kMaxProfileBytes, &text, &e) || !load_text(text, &e)) {
    if (error) *error = path.string() + ": " + e;
    return false;
  }
  file_ = path;
  return true;
}

// Has to be called after each change that must outlive the session, and its result decides the
// answer: false means the command ends with 92 40. Without a profile file there is nothing to
// write and the change counts as kept.
bool SimFiles::changed() {
  ++writes_;
  if (!file_) return true;
  // Through a file beside the profile (its link's target), renamed over it:
  // a failure leaves the old profile whole.
  std::string why;
  if (replace_host_file(*file_, save_text(), &why)) return true;
  // The message is printed for the first failure and not for each later one. The flag stays set
  // even if a later write succeeds, and chv_command then refuses its work.
  if (!memory_failed_)
    std::fprintf(stderr, "board: SIM profile %s: %s; the card answers as a card whose memory failed\n", file_->c_str(),
                 why.c_str());
  memory_failed_ = true;
  return false;
}

// ---- Commands ------------------------------------------------------------------------

void SimFiles::reset() {
  cur_df_ = kMf;
  cur_ef_.reset();
  // Records are counted from 0 here and from 1 on the interface; -1 stands for no current record.
  cur_record_ = -1;
  verified_ = {false, false};
  pending_.clear();
}

// Returns null when the directory has no such file. Commands that work on the selected file
// dereference the result directly: select stores an identifier after a successful lookup in the
// current directory, and a change of directory clears it.
const SimFiles::Ef* SimFiles::ef(std::uint16_t parent, std::uint16_t fid) const {
  auto it = efs_.find(key(parent, fid));
  return it == efs_.end() ? nullptr : &it->second;
}
SimFiles::Ef* SimFiles::ef(std::uint16_t parent, std::uint16_t fid) {
  auto it = efs_.find(key(parent, fid));
  return it == efs_.end() ? nullptr : &it->second;
}

// The list has to agree with the cases of execute_command, where a code without a case ends in 6D
// 00. SimCard asks it at the header, to refuse an unknown instruction before any data is
// requested.
bool SimFiles::known_instruction(std::uint8_t ins) {
  switch (ins) {
    case 0xA4:
    case 0xF2:
    case 0xB0:
    case 0xD6:
    case 0xB2:
    case 0xDC:
    case 0xA2:
    case 0x32:
    case 0x20:
    case 0x24:
    case 0x26:
    case 0x28:
    case 0x2C:
    case 0x04:
    case 0x44:
    case 0x88:
    case 0xFA:
    case 0xC0:
    case 0x10:
    case 0xC2:
    case 0x12:
    case 0x14:
      return true;
    default:
      return false;
  }
}

// Tells the direction of the data bytes, which in T=0 the header does not show. The codes listed
// here send data to the terminal. For the others, P3 is the number of bytes the card waits for, so
// a wrong entry would leave both sides waiting.
bool SimFiles::incoming(std::uint8_t ins) {
  switch (ins) {
    case 0xF2:
    case 0xB0:
    case 0xB2:
    case 0xC0:
    case 0x12:
      return false;
    default:
      return true;
  }
}

// Decides a file's access condition for the present session. CHV1 counts as met while its check is
// disabled, whereas CHV2 has to have been verified. The default case covers kAdm and kNever, so no
// command of this card meets either.
bool SimFiles::granted(Ac ac) const {
  switch (ac) {
    case Ac::kAlways:
      return true;
    case Ac::kChv1:
      return !chv1_enabled_ || verified_[0];
    case Ac::kChv2:
      return verified_[1];
    default:
      return false;
  }
}

// Keeps the data for GET RESPONSE and announces its length in SW2, because a command that received
// data cannot send data back in the same exchange. The size is read from pending_ after the move.
// 12 bytes give 9F 0C, and 256 bytes give a length byte of 0, which get_response reads as 256
// again.
SimResponse SimFiles::with_response(std::vector<std::uint8_t> r, std::uint8_t sw1) {
  pending_ = std::move(r);
  SimResponse s;
  s.sw1 = sw1;
  s.sw2 = static_cast<std::uint8_t>(pending_.size());
  return s;
}

// Runs the command and then looks at the proactive queue, so a command queued while this one ran
// is announced in the same answer. Endings other than 90 00 pass unchanged, and the announcement
// is repeated with later commands until FETCH takes the queue's head.
SimResponse SimFiles::execute(const SimApdu& a) {
  SimResponse r = execute_command(a);
  // GSM 11.14: a pending proactive command turns a normal ending into 91 xx.
  if (!proactive_.empty() && r.sw1 == 0x90 && r.sw2 == 0x00) {
    r.sw1 = 0x91;
    r.sw2 = static_cast<std::uint8_t>(proactive_.front().size());
  }
  return r;
}

// Each answer serves one ENVELOPE. One placed in envelope_answer goes first, otherwise the next of
// the profile's queue is used, and with neither the ending is 90 00.
SimResponse SimFiles::envelope(const SimApdu&) {
  if (!envelope_answer && !envelope_answers_.empty()) {
    envelope_answer = envelope_answers_.front();
    envelope_answers_.pop_front();
  }
  if (!envelope_answer) return sw(kSwOk);
  SimResponse r = *envelope_answer;
  envelope_answer.reset();
  // For 9E and 9F the data is left for GET RESPONSE and SW2 is worked out from its real size, so
  // the SW2 given with the answer is not used. With other endings the data is dropped.
  if (!r.data.empty() && (r.sw1 == 0x9E || r.sw1 == 0x9F)) return with_response(std::move(r.data), r.sw1);
  r.data.clear();
  return r;
}

// Moves at most one command from the script to the proactive queue, and only if the script's head
// waits for this very trigger. The script is therefore strictly ordered: an entry for "response"
// holds back an "envelope" entry behind it.
void SimFiles::toolkit_event(const std::string& trigger) {
  if (script_.empty() || script_.front().trigger != trigger) return;
  proactive_.push_back(script_.front().command);
  script_.pop_front();
}

SimResponse SimFiles::fetch(const SimApdu& a) {
  if (proactive_.empty()) return sw(kSwTechnical);  // no proactive command pending
  const std::size_t len = proactive_.front().size();
  // FETCH must ask for exactly the announced length, P3 = 0 meaning 256. A wrong length is
  // answered with 67 and the right one in SW2, and the command stays in the queue for another try.
  if ((a.p3 ? a.p3 : 256u) != len) return sw(static_cast<std::uint16_t>(0x6700 | len));
  SimResponse r;
  r.data = proactive_.front();
  proactive_.pop_front();
  return r;
}

SimResponse SimFiles::execute_command(const SimApdu& a) {
  if (a.cla != 0xA0) return sw(kSwCla);
  if (!known_instruction(a.ins)) return sw(kSwIns);
  if (a.ins != 0xC0) {
    // A response not fetched by the very next command is gone.
    if (a.ins != 0xF2) pending_.clear();
  }
  switch (a.ins) {
    case 0xA4:
      return select(a);
    case 0xF2:
      return status(a);
    case 0xB0:
      return read_binary(a);
    case 0xD6:
      return update_binary(a);
    case 0xB2:
      return read_record(a);
    case 0xDC:
      return update_record(a);
    case 0xA2:
      return seek(a);
    case 0x32:
      return increase(a);
    case 0x20:
    case 0x24:
    case 0x26:
    case 0x28:
    case 0x2C:
      return chv_command(a);
    case 0x04:
      return invalidate(a, false);
    case 0x44:
      return invalidate(a, true);
    case 0x88:
      return run_gsm(a);
    case 0xC0:
      return get_response(a);
    case 0xFA:
      return sw(kSwOk);
    case 0x10:
      toolkit_event("profile");
      return sw(kSwOk);
    case 0x14: {
      responses_.push_back(a.data);
      if (!expected_.empty()) {
        // A difference is noted as "expected / received" and does not change the answer to the
        // terminal. The expectation is used up either way, so the next response is held against
        // the next entry.
        if (expected_.front() != a.data) mismatches_.push_back(hex(expected_.front()) + " / " + hex(a.data));
        expected_.pop_front();
      }
      toolkit_event("response");
      return sw(kSwOk);
    }
    case 0xC2: {
      envelopes_.push_back(a.data);
      SimResponse r = envelope(a);
      // Comes after the answer was chosen, but before execute looks at the queue: a command
      // released here turns a 90 00 of this envelope into 91 xx.
      toolkit_event("envelope");
      return r;
    }
    case 0x12:
      return fetch(a);
  }
  return sw(kSwIns);
}

// Builds the 23 bytes that describe a directory, used by both SELECT and STATUS. Files and
// subdirectories are counted one level deep. The fixed value 10 is the number of bytes that follow
// it, from `chars` to the end, and has to change with them.
std::vector<std::uint8_t> SimFiles::df_response(std::uint16_t fid) const {
  unsigned dfs = 0, efs = 0;
  for (auto& [d, parent] : dfs_)
    if (d != kMf && parent == fid) ++dfs;
  for (auto& [k, e] : efs_)
    if (e.parent == fid) ++efs;
  std::uint8_t chars = 0;
  // GSM 11.11 9.2.1: bit 1 clock stop allowed; bit 3 (0x04) only at high
  // level, bit 4 (0x08) only at low level.
  if (clock_stop_ == "any") chars = 0x01;
  if (clock_stop_ == "low") chars = 0x08;
  if (clock_stop_ == "high") chars = 0x04;
  if (!chv1_enabled_) chars |= 0x80;
  // Bits 5-7: the supply voltages the card takes (3 V technology 0x10, 1.8 V technology 0x30).
  chars |= supply_1v8_ ? 0x30 : 0x10;
  // The low nibble carries the attempts left and the top bit says that the code is set up: 3
  // attempts give 0x83 and 10 give 0x8A. Both ceilings fit in four bits.
  auto status = [](const Chv& c) { return static_cast<std::uint8_t>(0x80 | (c.left & 0x0F)); };
  std::vector<std::uint8_t> r = {0,
                                 0,
                                 0x20,
                                 0x00,  // free memory
                                 static_cast<std::uint8_t>(fid >> 8),
                                 static_cast<std::uint8_t>(fid),
                                 static_cast<std::uint8_t>(fid == kMf ? 0x01 : 0x02),
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 10,
                                 chars,
                                 static_cast<std::uint8_t>(dfs),
                                 static_cast<std::uint8_t>(efs),
                                 4,
                                 0,
                                 status(chv_[0]),
                                 status(unblock_[0]),
                                 status(chv_[1]),
                                 status(unblock_[1]),
                                 0};
  return r;
}

// Builds the 15 bytes that describe a file. Two access conditions share a byte, read above update
// and rehabilitate above invalidate. The numeric values of Ac and Structure go out as they are, so
// renumbering either enumeration changes what the terminal reads.
std::vector<std::uint8_t> SimFiles::ef_response(const Ef& e) const {
  std::size_t size = e.data.size();
  std::uint8_t acc1 = static_cast<std::uint8_t>(static_cast<unsigned>(e.read) << 4 | static_cast<unsigned>(e.update));
  std::uint8_t acc2 = static_cast<std::uint8_t>(static_cast<unsigned>(e.increase) << 4);
  std::uint8_t acc3 =
      static_cast<std::uint8_t>(static_cast<unsigned>(e.rehabilitate) << 4 | static_cast<unsigned>(e.invalidate));
  // Bit 1 is set while the file is not invalidated, and bit 3 if it stays readable when it is: a
  // normal file gives 1, an invalidated but readable one 4.
  std::uint8_t st = static_cast<std::uint8_t>((e.invalidated ? 0 : 1) | (e.readable_invalidated ? 4 : 0));
  return {0,
          0,
          static_cast<std::uint8_t>(size >> 8),
          static_cast<std::uint8_t>(size),
          static_cast<std::uint8_t>(e.fid >> 8),
          static_cast<std::uint8_t>(e.fid),
          0x04,
          static_cast<std::uint8_t>(e.structure == Structure::kCyclic && e.increase != Ac::kNever ? 0x40 : 0),
          acc1,
          acc2,
          acc3,
          st,
          2,
          static_cast<std::uint8_t>(e.structure),
          static_cast<std::uint8_t>(e.record_length)};
}

// Directories are tried first and are found by their place in the tree; files are searched in the
// current directory alone. With 7F20 current, 7F10 can be selected because both lie under the MF,
// but 5F30 under 7F66 gives 94 04. A failed SELECT leaves the old selection in force.
SimResponse SimFiles::select(const SimApdu& a) {
  if (a.p3 != 2 || a.data.size() != 2) return sw(kSwP3);
  if (a.p1 != 0 || a.p2 != 0) return sw(kSwP1P2);
  std::uint16_t fid = static_cast<std::uint16_t>(a.data[0] << 8 | a.data[1]);
  if (is_df(fid)) {
    // The MF, the current DF, its parent, and the DFs beside and below it.
    const std::uint16_t parent = dfs_.at(fid), cur_parent = dfs_.count(cur_df_) ? dfs_.at(cur_df_) : kMf;
    if (!(fid == kMf || fid == cur_df_ || fid == cur_parent || parent == cur_df_ || parent == cur_parent))
      return sw(kSwNotFound);
    cur_df_ = fid;
    cur_ef_.reset();
    cur_record_ = -1;
    // The description is 23 bytes, so the terminal sees 9F 17; for a file it is 15 bytes and 9F
    // 0F.
    return with_response(df_response(fid), 0x9F);
  }
  const Ef* e = ef(cur_df_, fid);
  if (!e) return sw(kSwNotFound);
  cur_ef_ = fid;
  cur_record_ = -1;
  return with_response(ef_response(*e), 0x9F);
}

SimResponse SimFiles::status(const SimApdu& a) {
  std::vector<std::uint8_t> r = df_response(cur_df_);
  unsigned want = a.p3 ? a.p3 : 256;
  // P3 = 0 asks for 256 bytes, more than the 23 there are, and gets 67 17 with the right length. A
  // smaller P3 gets the first bytes.
  if (want > r.size()) return sw(static_cast<std::uint16_t>(kSwP3 | r.size()));
  r.resize(want);
  SimResponse s;
  s.data = std::move(r);
  return s;
}

SimResponse SimFiles::read_binary(const SimApdu& a) {
  if (!cur_ef_) return sw(kSwNoEf);
  Ef& e = *ef(cur_df_, *cur_ef_);
  if (e.structure != Structure::kTransparent) return sw(kSwInconsistent);
  if (!granted(e.read)) return sw(kSwAccess);
  if (e.invalidated && !e.readable_invalidated) return sw(kSwInvalidation);
  // P1 is the high byte of the offset: P1 = 01 and P2 = 05 start at byte 261. The whole range must
  // lie inside the file; a read across the end is refused and not shortened.
  unsigned off = static_cast<unsigned>(a.p1 << 8 | a.p2), len = a.p3 ? a.p3 : 256;
  if (off + len > e.data.size()) return sw(kSwOutOfRange);
  SimResponse s;
  s.data.assign(e.data.begin() + off, e.data.begin() + off + len);
  return s;
}

SimResponse SimFiles::update_binary(const SimApdu& a) {
  if (!cur_ef_) return sw(kSwNoEf);
  Ef& e = *ef(cur_df_, *cur_ef_);
  if (e.structure != Structure::kTransparent) return sw(kSwInconsistent);
  if (!granted(e.update)) return sw(kSwAccess);
  if (e.invalidated && !e.readable_invalidated) return sw(kSwInvalidation);
  // The length is that of the data received. The range check keeps the file at its size, since an
  // update overwrites bytes and does not append any.
  unsigned off = static_cast<unsigned>(a.p1 << 8 | a.p2), len = a.data.size();
  if (off + len > e.data.size()) return sw(kSwOutOfRange);
  std::copy(a.data.begin(), a.data.end(), e.data.begin() + off);
  return sw(changed() ? kSwOk : kSwMemory);
}

// Works out the wanted record in the local `r` and stores it as current after the range check, so
// a failed read does not move the record pointer.
SimResponse SimFiles::read_record(const SimApdu& a) {
  if (!cur_ef_) return sw(kSwNoEf);
  Ef& e = *ef(cur_df_, *cur_ef_);
  if (e.structure == Structure::kTransparent) return sw(kSwInconsistent);
  if (!granted(e.read)) return sw(kSwAccess);
  if (e.invalidated && !e.readable_invalidated) return sw(kSwInvalidation);
  // A record is read whole. The answer to another length names the right one: for records of 28
  // bytes it is 67 1C.
  if ((a.p3 ? a.p3 : 256u) != e.record_length) return sw(static_cast<std::uint16_t>(kSwP3 | e.record_length));
  int n = static_cast<int>(e.records());
  int r = cur_record_;
  switch (a.p2) {
    case 0x02:
      // With no current record, NEXT starts at the first record and PREVIOUS at the last.
      r = r < 0 ? 0 : r + 1;
      break;  // next
    case 0x03:
      r = r < 0 ? n - 1 : r - 1;
      break;    // previous
    case 0x04:  // absolute or current
      if (a.p1 == 0) {
        if (r < 0) return sw(kSwOutOfRange);
      } else
        r = a.p1 - 1;
      break;
    default:
      return sw(kSwP1P2);
  }
  // A cyclic file wraps at both ends, whereas a linear one runs into the range check below. Adding
  // n is needed because the remainder of a negative number is negative in C++: with 2 records,
  // PREVIOUS from index 0 gives -1, then -1 + 2 = 1.
  if (e.structure == Structure::kCyclic && (a.p2 == 2 || a.p2 == 3)) r = ((r % n) + n) % n;
  if (r < 0 || r >= n) return sw(kSwOutOfRange);
  cur_record_ = r;
  SimResponse s;
  s.data.assign(e.data.begin() + r * e.record_length, e.data.begin() + (r + 1) * e.record_length);
  return s;
}

SimResponse SimFiles::update_record(const SimApdu& a) {
  if (!cur_ef_) return sw(kSwNoEf);
  Ef& e = *ef(cur_df_, *cur_ef_);
  if (e.structure == Structure::kTransparent) return sw(kSwInconsistent);
  if (!granted(e.update)) return sw(kSwAccess);
  if (e.invalidated && !e.readable_invalidated) return sw(kSwInvalidation);
  if (a.data.size() != e.record_length) return sw(static_cast<std::uint16_t>(kSwP3 | e.record_length));
  int n = static_cast<int>(e.records());
  int r = cur_record_;
  if (e.structure == Structure::kCyclic) {
    // Only PREVIOUS: the oldest record is overwritten and becomes record 1.
    if (a.p2 != 0x03) return sw(kSwP1P2);
    // Works from the back of the file, so the last record moves to the front and the others one
    // place down: A B C becomes C A B. The copy below then overwrites C with the new data.
    std::rotate(e.data.rbegin(), e.data.rbegin() + e.record_length, e.data.rend());
    std::copy(a.data.begin(), a.data.end(), e.data.begin());
    cur_record_ = 0;
    return sw(changed() ? kSwOk : kSwMemory);
  }
  switch (a.p2) {
    case 0x02:
      r = r < 0 ? 0 : r + 1;
      break;
    case 0x03:
      r = r < 0 ? n - 1 : r - 1;
      break;
    case 0x04:
      if (a.p1 == 0) {
        if (r < 0) return sw(kSwOutOfRange);
      } else
        r = a.p1 - 1;
      break;
    default:
      return sw(kSwP1P2);
  }
  // Linear files do not wrap here: NEXT on the last record and PREVIOUS on the first both end in
  // 94 02, with the pointer unmoved.
  if (r < 0 || r >= n) return sw(kSwOutOfRange);
  cur_record_ = r;
  std::copy(a.data.begin(), a.data.end(), e.data.begin() + r * e.record_length);
  return sw(changed() ? kSwOk : kSwMemory);
}

// Looks for a record that begins with the given bytes; the pattern is compared at the start of
// each record, not inside it. A hit becomes the current record, and a search without one leaves
// the pointer alone.
SimResponse SimFiles::seek(const SimApdu& a) {
  if (!cur_ef_) return sw(kSwNoEf);
  Ef& e = *ef(cur_df_, *cur_ef_);
  if (e.structure != Structure::kLinear) return sw(kSwInconsistent);
  if (!granted(e.read)) return sw(kSwAccess);
  if (e.invalidated && !e.readable_invalidated) return sw(kSwInvalidation);
  // The high nibble of P2 chooses whether the record number is returned, the low one where the
  // search starts and which way it goes. The pattern may not be longer than a record, which keeps
  // the comparison inside the record.
  unsigned type = a.p2 >> 4, mode = a.p2 & 0x0F;
  if (type > 1 || mode > 3 || a.data.empty() || a.data.size() > e.record_length) return sw(kSwP1P2);
  int n = static_cast<int>(e.records());
  int start, step;
  switch (mode) {
    case 0:
      start = 0, step = 1;
      break;
    case 1:
      start = n - 1, step = -1;
      break;
    case 2:
      // Starts after the current record, so repeating the command finds the next match. With no
      // current record, -1 + 1 gives index 0.
      start = cur_record_ + 1, step = 1;
      break;
    default:
      // Starts before the current record, or at the last one if none is set: with n = 10 that is
      // index 9. From index 0 the start is -1 and the search ends at once.
      start = (cur_record_ < 0 ? n : cur_record_) - 1, step = -1;
      break;
  }
  for (int r = start; r >= 0 && r < n; r += step) {
    if (std::equal(a.data.begin(), a.data.end(), e.data.begin() + r * e.record_length)) {
      cur_record_ = r;
      if (type == 0) return sw(kSwOk);
      return with_response({static_cast<std::uint8_t>(r + 1)}, 0x9F);
    }
  }
  return sw(kSwNotFound);
}

// Adds a three-byte number to the newest record of a cyclic file and stores the sum as the new
// first record. The answer holds the sum followed by the amount added, so records of 3 bytes give
// 9F 06.
SimResponse SimFiles::increase(const SimApdu& a) {
  if (!cur_ef_) return sw(kSwNoEf);
  Ef& e = *ef(cur_df_, *cur_ef_);
  if (e.structure != Structure::kCyclic || e.record_length < 3) return sw(kSwInconsistent);
  if (!granted(e.increase)) return sw(kSwAccess);
  if (e.invalidated) return sw(kSwInvalidation);
  if (a.data.size() != 3) return sw(static_cast<std::uint16_t>(kSwP3 | 3));
  // The value is the whole record; the new value goes into the oldest record,
  // which becomes record 1.
  std::vector<std::uint8_t> rec(e.data.begin(), e.data.begin() + e.record_length);
  unsigned carry = 0;
  std::vector<std::uint8_t> sum = rec;
  // Adds from the last byte towards the first, most significant byte first in both numbers. 0000FF
  // plus 000001 gives 00 with a carry, then 01, so 000100. In records longer than three bytes `j`
  // falls below zero and just the carry is added.
  for (int i = static_cast<int>(e.record_length) - 1, j = 2; i >= 0; --i, --j) {
    unsigned v = sum[i] + carry + (j >= 0 ? a.data[j] : 0);
    sum[i] = static_cast<std::uint8_t>(v);
    carry = v >> 8;
  }
  // A carry out of the first byte means the sum does not fit. This is decided before the rotation,
  // so the file is left as it was.
  if (carry) return sw(kSwMaxValue);
  std::rotate(e.data.rbegin(), e.data.rbegin() + e.record_length, e.data.rend());
  std::copy(sum.begin(), sum.end(), e.data.begin());
  cur_record_ = 0;
  if (!changed()) return sw(kSwMemory);
  std::vector<std::uint8_t> r = sum;
  r.insert(r.end(), a.data.begin(), a.data.end());
  return with_response(std::move(r), 0x9F);
}

// A code arrives as up to eight characters padded with FF, so 1234 comes as 31 32 33 34 FF FF FF
// FF. The bytes are not checked to be digits: a comparison simply fails on others, and a new code
// goes through digits_ok before it is stored.
std::string SimFiles::chv_digits(const std::uint8_t* p) {
  std::string s;
  for (int i = 0; i < 8 && p[i] != 0xFF; ++i) s += static_cast<char>(p[i]);
  return s;
}

// Handles the five code commands: verify (20), change (24), disable (26), enable (28) and unblock
// (2C). Change and unblock carry two fields of 8 bytes, the present code or unblock code and then
// the new code. Both attempt counters persist through changed(), while the verified flags last for
// the session.
SimResponse SimFiles::chv_command(const SimApdu& a) {
  unsigned need = (a.ins == 0x24 || a.ins == 0x2C) ? 16 : 8;
  if (a.p3 != need || a.data.size() != need) return sw(kSwP3);
  if (a.p1 != 0) return sw(kSwP1P2);
  // The CHV number is in P2 (UNBLOCK CHV names CHV1 as 0x00).
  unsigned n = a.ins == 0x2C ? (a.p2 == 0 ? 1 : a.p2) : a.p2;
  if (n < 1 || n > 2 || ((a.ins == 0x26 || a.ins == 0x28) && n != 1)) return sw(kSwP1P2);
  Chv& c = chv_[n - 1];
  // A card that could not record an attempt takes no more: each wrong code
  // must cost an attempt that outlives the session.
  if (memory_failed_) return sw(kSwMemory);
  // Every comparison of a code is paid for first: the counter, one lower, is
  // written back before the code is looked at, and a card that cannot write it
  // answers 92 40 without comparing, the right code too. A right code then
  // gives the attempt back. So no code is ever tried without its attempt
  // being kept, whatever becomes of the write-back of the answer.
  if (a.ins == 0x2C) {
    Chv& u = unblock_[n - 1];
    if (u.left == 0) return sw(kSwBlocked);
    --u.left;
    if (!changed()) return sw(kSwMemory);
    // The answer depends on what is left after this attempt: 98 04 while there are more, 98 40
    // when this was the last one.
    if (chv_digits(a.data.data()) != u.code) return sw(u.left ? kSwAccess : kSwBlocked);
    u.left = u.max;
    const std::string fresh = chv_digits(a.data.data() + 8);
    // The unblock code was right, so its attempts are restored and written back, but a new code
    // that is not 4 to 8 digits is refused. The CHV keeps its old code and its own counter.
    if (!digits_ok(fresh, 4, 8)) return sw(changed() ? kSwAccess : kSwMemory);
    c.code = fresh;
    c.left = c.max;
    // Unblocking CHV1 also switches its check on again, even if it was disabled before.
    if (n == 1) chv1_enabled_ = true;
    if (!changed()) return sw(kSwMemory);
    verified_[n - 1] = true;
    return sw(kSwOk);
  }
  if (c.code.empty()) return sw(kSwNoChv);
  // A disabled CHV1 cannot be verified, changed or disabled again, and one that is enabled cannot
  // be enabled. These refusals come before the counter is touched and cost no attempt.
  if (n == 1 && !chv1_enabled_ && (a.ins == 0x20 || a.ins == 0x24 || a.ins == 0x26)) return sw(kSwChvContradiction);
  if (a.ins == 0x28 && chv1_enabled_) return sw(kSwChvContradiction);
  if (c.left == 0) return sw(kSwBlocked);
  --c.left;
  if (!changed()) return sw(kSwMemory);
  if (chv_digits(a.data.data()) != c.code) {
    // A wrong code also takes back an earlier successful verification, so files that need this CHV
    // close again. Starting from 3 attempts, the answers to three wrong codes are 98 04, 98 04 and
    // 98 40.
    verified_[n - 1] = false;
    return sw(c.left ? kSwAccess : kSwBlocked);
  }
  c.left = c.max;
  verified_[n - 1] = true;
  if (a.ins == 0x24) {
    std::string fresh = chv_digits(a.data.data() + 8);
    if (!digits_ok(fresh, 4, 8)) {
      // The old code was right, so the restored counter is written back and the CHV counts as
      // verified, but the malformed new code is refused and the old one stays.
      if (changed()) return sw(kSwAccess);
      verified_[n - 1] = false;
      return sw(kSwMemory);
    }
    c.code = fresh;
  }
  if (a.ins == 0x26) chv1_enabled_ = false;
  if (a.ins == 0x28) chv1_enabled_ = true;
  if (!changed()) {
    // The verification was granted in memory before this write, so it is withdrawn when the write
    // fails; the 92 40 then leaves no access open.
    verified_[n - 1] = false;
    return sw(kSwMemory);
  }
  return sw(kSwOk);
}

// One routine for both directions, each with its own access condition. The flag changes how later
// commands treat the file and leaves its data alone. Repeating the command succeeds and writes the
// profile again.
SimResponse SimFiles::invalidate(const SimApdu& a, bool rehabilitate) {
  if (a.p3 != 0) return sw(kSwP3);
  if (!cur_ef_) return sw(kSwNoEf);
  Ef& e = *ef(cur_df_, *cur_ef_);
  if (!granted(rehabilitate ? e.rehabilitate : e.invalidate)) return sw(kSwAccess);
  e.invalidated = !rehabilitate;
  return sw(changed() ? kSwOk : kSwMemory);
}

SimResponse SimFiles::run_gsm(const SimApdu& a) {
  if (a.p3 != 16 || a.data.size() != 16) return sw(kSwP3);
  if (a.p1 != 0 || a.p2 != 0) return sw(kSwP1P2);
  if (cur_df_ != kDfGsm) return sw(kSwNoEf);
  if (!granted(Ac::kChv1)) return sw(kSwAccess);
  // The 12 bytes are SRES in the first 4 and Kc in the other 8. They are not sent at once: the
  // terminal sees 9F 0C and fetches them with GET RESPONSE.
  std::vector<std::uint8_t> r(12);
  sim_comp128(alg_, ki_, a.data.data(), r.data(), r.data() + 4);
  return with_response(std::move(r), 0x9F);
}

SimResponse SimFiles::get_response(const SimApdu& a) {
  if (pending_.empty()) return sw(kSwTechnical);
  unsigned want = a.p3 ? a.p3 : 256;
  // Asking for more than is waiting gives 67 with the available length and keeps the data for
  // another try. Asking for less succeeds, and the rest is lost with the clear below.
  if (want > pending_.size()) return sw(static_cast<std::uint16_t>(kSwP3 | pending_.size()));
  SimResponse s;
  s.data.assign(pending_.begin(), pending_.begin() + want);
  pending_.clear();
  return s;
}

// ---- Character level -------------------------------------------------------------------

void SimCard::put(std::vector<SimChar>& o, std::uint8_t logical) {
  SimChar c{out(logical), 0};
  if (auto it = faults.parity.find(answer_index_); it != faults.parity.end()) {
    c.parity_errors = it->second;
    faults.parity.erase(it);
  }
  if (faults.error_frame.erase(answer_index_) > 0) c.bad_frame = true;
  ++answer_index_;
  o.push_back(c);
}

// Sends the byte that tells the terminal how to go on, after as many 0x60 bytes as the fault
// settings ask for. In T=0, 0x60 just prolongs the waiting time and changes nothing in the
// exchange.
void SimCard::procedure(std::vector<SimChar>& o, std::uint8_t logical) {
  for (unsigned i = 0; i < faults.null_bytes; ++i) put(o, 0x60);
  put(o, logical);
}

// Powers the card, starts a new session and returns the characters of the answer to reset. A muted
// card, or one that does not take the supply voltage, returns nothing and stays in the silent
// phase, where receive ignores each byte. These characters do not go through put, so the faults of
// command answers do not touch them.
std::vector<SimChar> SimCard::activate(bool three_volts) {
  std::vector<SimChar> o;
  active_ = true;
  clock_ = true;
  phase_ = Phase::kSilent;
  in_.clear();
  pps_done_ = false;
  files_.reset();
  if (faults.mute || (three_volts ? !files_.supports_3v() : !files_.supports_1v8())) return o;
  conv_inverse_ = files_.inverse();
  const std::vector<std::uint8_t>& atr = faults.atr ? *faults.atr : files_.atr();
  for (std::size_t i = 0; i < atr.size(); ++i) {
    // TS is the convention's own pattern: 0x3B direct, 0x3F inverse (read 0x03);
    // an injected answer is sent as it is.
    std::uint8_t logical = (i == 0 && !faults.atr) ? (conv_inverse_ ? 0x3F : 0x3B) : atr[i];
    SimChar c{out(logical), 0};
    if (auto it = faults.atr_parity.find(static_cast<unsigned>(i)); it != faults.atr_parity.end())
      c.parity_errors = it->second;
    o.push_back(c);
  }
  phase_ = Phase::kAfterAtr;
  return o;
}

void SimCard::deactivate() {
  active_ = false;
  clock_ = false;
  phase_ = Phase::kOff;
  in_.clear();
}

// Counts each change from running to stopped; a repeated call with the same state adds nothing.
// With "any" both levels are allowed, with "low" or "high" just the one named. A forbidden stop is
// counted but still takes effect.
void SimCard::set_clock(bool running, bool level_high) {
  if (clock_ && !running) {
    ++clock_stops_;
    // A stop the profile does not allow (or at the other level) is counted apart.
    const std::string& allowed = files_.clock_stop();
    if (allowed == "none" || (allowed == "low" && level_high) || (allowed == "high" && !level_high))
      ++forbidden_clock_stops_;
  }
  clock_ = running;
}

// Ends an exchange that has a result: sends data and status word, counts the command, passes the
// record to the observer and waits for the next header. Exchanges cut short by a fault in
// header_complete do not come here, so they are neither counted nor recorded.
void SimCard::finish(std::vector<SimChar>& o, const SimResponse& r) {
  for (auto b : r.data) put(o, b);
  put(o, r.sw1);
  put(o, r.sw2);
  ++commands_;
  bool run_gsm = apdu_.ins == 0x88 && r.sw1 == 0x9F;
  if (on_apdu) {
    std::vector<std::uint8_t> rec;
    // The 7 bytes besides the data are the five of the header and the two of the status word.
    rec.reserve(7 + apdu_.data.size() + r.data.size());
    for (std::uint8_t b : {apdu_.cla, apdu_.ins, apdu_.p1, apdu_.p2, apdu_.p3}) rec.push_back(b);
    // Secrets never leave in a record: the codes of the CHV commands, the answer
    // of RUN GSM ALGORITHM (SRES and Kc), EF Kc and EF Kc GPRS are masked, their
    // sizes kept.
    constexpr std::uint8_t kMask = 0x2A;
    bool chv_command =
        apdu_.ins == 0x20 || apdu_.ins == 0x24 || apdu_.ins == 0x26 || apdu_.ins == 0x28 || apdu_.ins == 0x2C;
    bool ef_kc =
        (apdu_.ins == 0xB0 || apdu_.ins == 0xD6) && (files_.current_ef() == 0x6F20 || files_.current_ef() == 0x6F52);
    for (std::uint8_t b : apdu_.data) rec.push_back(chv_command || ef_kc ? kMask : b);
    for (std::size_t i = 0; i < r.data.size(); ++i) {
      bool kc = (apdu_.ins == 0xC0 && last_was_run_gsm_) || ef_kc;
      rec.push_back(kc ? kMask : r.data[i]);
    }
    rec.push_back(r.sw1);
    rec.push_back(r.sw2);
    on_apdu(rec);
  }
  last_was_run_gsm_ = run_gsm;
  phase_ = Phase::kHeader;
  in_.clear();
}

// Takes the five header bytes as a command and decides how the exchange goes on: an injected
// fault, an immediate refusal, a request for data, or execution at once. The faults are tested in
// a fixed order, and the first that applies returns, leaving those behind it for a later header.
void SimCard::header_complete(std::vector<SimChar>& o) {
  apdu_ = SimApdu{in_[0], in_[1], in_[2], in_[3], in_[4], {}};
  in_.clear();
  answer_index_ = 0;
  if (faults.extract_during_command) {
    faults.extract_during_command = false;
    // The card falls silent in the middle of the command and stays so until it is activated again.
    extract_now_ = true;
    phase_ = Phase::kSilent;
    return;
  }
  if (faults.answer) {
    for (std::uint8_t b : *faults.answer) put(o, b);
    faults.answer.reset();
    return;  // whatever the terminal makes of it, the next header starts afresh
  }
  if (faults.silent_after_header) {
    --faults.silent_after_header;
    return;  // the next header is heard again
  }
  if (faults.silent_ins_count != 0 && faults.silent_ins == apdu_.ins) {
    --faults.silent_ins_count;
    return;
  }
  if (faults.answer_6f00) {
    --faults.answer_6f00;
    for (unsigned i = 0; i < faults.null_bytes; ++i) put(o, 0x60);
    SimResponse r;
    r.sw1 = 0x6F;
    r.sw2 = 0x00;
    finish(o, r);
    return;
  }
  // Errors found at the header are answered with the status words at once.
  if (apdu_.cla != 0xA0 || !SimFiles::known_instruction(apdu_.ins)) {
    for (unsigned i = 0; i < faults.null_bytes; ++i) put(o, 0x60);
    finish(o, files_.execute(apdu_));
    return;
  }
  if (SimFiles::incoming(apdu_.ins) && apdu_.p3 > 0) {
    phase_ = Phase::kDataIn;
    // The instruction byte itself asks for all the data in one go, and its complement asks for one
    // byte: for A4 that is 5B. Execution waits until the data phase in receive has collected P3
    // bytes.
    procedure(o, faults.one_byte_at_a_time ? static_cast<std::uint8_t>(apdu_.ins ^ 0xFF) : apdu_.ins);
    return;
  }
  SimResponse r = files_.execute(apdu_);
  // Data is sent only after a normal ending, behind the procedure byte. A refusal has no procedure
  // byte and goes out as the bare status word, which is how the terminal tells the two apart.
  if (!SimFiles::incoming(apdu_.ins) && (r.sw1 == 0x90 || r.sw1 == 0x91) && !r.data.empty()) {
    procedure(o, apdu_.ins);
  } else {
    for (unsigned i = 0; i < faults.null_bytes; ++i) put(o, 0x60);
    r.data.clear();
  }
  finish(o, r);
}

// Takes one character from the line and returns what the card sends in reply, which is often
// nothing. The phase decides what the byte means: start of a parameter request, header, request or
// command data.
std::vector<SimChar> SimCard::receive(std::uint8_t line) {
  std::vector<SimChar> o;
  if (!active_ || !clock_) return o;  // without its clock the card hears nothing
  std::uint8_t b = conv_inverse_ ? sim_inverse(line) : line;
  switch (phase_) {
    case Phase::kOff:
    case Phase::kSilent:
      return o;
    case Phase::kAfterAtr:
      // The first byte after the answer to reset is special: FF opens a parameter request. Any
      // other byte is already the first of a header and falls through, so it is not lost.
      if (b == 0xFF) {
        phase_ = Phase::kPps;
        in_ = {b};
        return o;
      }
      phase_ = Phase::kHeader;
      [[fallthrough]];
    case Phase::kHeader:
      in_.push_back(b);
      if (in_.size() == 5) {
        header_complete(o);
        // A late card: its first answer character after the waiting time has run out.
        if (faults.late_answer_etu != 0 && !o.empty()) {
          o.front().delay_etu = faults.late_answer_etu;
          faults.late_answer_etu = 0;
        }
      }
      return o;
    case Phase::kPps: {
      in_.push_back(b);
      // PPSS, PPS0, the PPS1-PPS3 that PPS0 announces, PCK.
      if (in_.size() < 2) return o;
      // The request has at least three bytes, PPSS, PPS0 and PCK, plus one for each of three bits
      // in PPS0. FF 10 96 79 has one bit set, so 4 bytes are awaited.
      std::size_t need = 3 + ((in_[1] >> 4) & 1) + ((in_[1] >> 5) & 1) + ((in_[1] >> 6) & 1);
      if (in_.size() < need) return o;
      std::uint8_t x = 0;
      for (auto v : in_) x ^= v;
      phase_ = Phase::kHeader;
      std::vector<std::uint8_t> req = in_;
      in_.clear();
      answer_index_ = 0;
      // The exclusive-or of a whole request is zero: FF, 10 and 96 give 79, which PCK cancels.
      // With any other sum the card does not answer, and the next byte is taken as the start of a
      // header.
      if (faults.pps == SimCardFaults::Pps::kSilent || x != 0) return o;
      if (faults.pps == SimCardFaults::Pps::kReject) {
        for (std::uint8_t v : {0xFF, 0x10, 0x96, 0x79}) put(o, v);  // insists on its own rate
        return o;
      }
      pps_done_ = true;
      // Repeating the request byte for byte is the way a card accepts it.
      for (auto v : req) put(o, v);
      return o;
    }
    case Phase::kDataIn:
      apdu_.data.push_back(b);
      if (apdu_.data.size() == apdu_.p3) {
        for (unsigned i = 0; i < faults.null_bytes; ++i) put(o, 0x60);
        SimResponse r = files_.execute(apdu_);
        // The terminal has just sent data, so none can go back now. What the command produced
        // waits in the file system part for GET RESPONSE, and the status word announces it.
        r.data.clear();
        finish(o, r);
      } else if (faults.one_byte_at_a_time) {
        // In byte-by-byte mode the complement is sent again after each byte but the last. The
        // answer positions used for fault injection go on counting through these.
        procedure(o, static_cast<std::uint8_t>(apdu_.ins ^ 0xFF));
      }
      return o;
  }
  return o;
}

}  // namespace board
