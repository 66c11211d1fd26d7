// A GSM SIM card: the subscriber's files and commands (GSM 11.11 / 3GPP TS
// 51.011) behind the ISO/IEC 7816-3 character protocol T=0.
//
// SimFiles is the card's application: the file system (MF, DF GSM, DF TELECOM
// and their EFs), the CHV codes with their counters, the access conditions and
// RUN GSM ALGORITHM (COMP128 v1, v2 or v3). It answers whole commands (APDUs).
//
// SimCard is the card at the contacts: it sends its answer to reset (direct or
// inverse convention), answers a PPS request, and runs T=0 character by
// character (procedure bytes ACK, INS^0xFF for one byte at a time, NULL 0x60,
// then SW1 SW2). Faults a test can inject: no answer at all, an early answer,
// parity errors on chosen characters, NULL bytes, one byte at a time, 0x6F00
// answers, silence after a header and extraction during a command.
//
// Profile file (text, one statement per line, '#' starts a comment):
//   algorithm comp128v1|comp128v2|comp128v3
//   ki <32 hex digits>
//   chv1 <4-8 digits> <attempts left 0-3> [disabled]
//   unblock-chv1 <8 digits> <attempts left 0-10>
//   chv2 <4-8 digits> <attempts left 0-3>
//   unblock-chv2 <8 digits> <attempts left 0-10>
//   convention direct|inverse
//   supply 3v|1.8v|3v,1.8v              supply voltages the card works with
//   clock-stop none|any|low|high          clock stop the card allows (DF GSM answer)
//   atr <hex>                            whole answer to reset (logical bytes)
//   ef <path> transparent|linear|cyclic [record length] read=AC update=AC
//      increase=AC invalidate=AC rehabilitate=AC [invalidated] [readable-invalidated]
//      data=<hex>                        (one line; records back to back)
//   df <path>                            a directory without files (3f00/7f21)
//   proactive <hex>                      a proactive command waiting for FETCH
//   toolkit profile|response|envelope <hex>
//                                        the toolkit script: a proactive command the card
//                                        offers (91 xx) after the next TERMINAL PROFILE,
//                                        TERMINAL RESPONSE or ENVELOPE; steps run in order,
//                                        one per such command
//   expect-response <hex>                the next TERMINAL RESPONSE the script expects
//                                        (in order); another one is recorded as a mismatch
//   envelope-answer <hex>                the answer to the next ENVELOPE (in order): its
//                                        response data, then SW1 SW2 (9000, 9300, 9F xx
//                                        or 9E xx with the data: sent as 9F/9E and fetched)
// Paths name the file from the MF: 3F00/7F20/6F07, 3F00/7F66/5F30/4F34; the
// directories on them exist (7Fxx, 5Fxx). A card without DF GSM but with DF
// DCS1800 names its files 3F00/7F21/... Access conditions AC:
// always, chv1, chv2, adm, never. The card writes the whole profile back to its
// file after every change of a file, a code or a counter.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace board {

// The inverse convention as a direct-convention receiver sees it: bit order
// reversed and every bit complemented (its own inverse).
std::uint8_t sim_inverse(std::uint8_t b);

struct SimApdu {
  std::uint8_t cla = 0, ins = 0, p1 = 0, p2 = 0, p3 = 0;
  std::vector<std::uint8_t> data;  // data sent to the card (incoming commands)
};

struct SimResponse {
  std::vector<std::uint8_t> data;  // data sent by the card (outgoing commands)
  std::uint8_t sw1 = 0x90, sw2 = 0x00;
};

// The check of an answer to reset against ISO/IEC 7816-3 (TS for the
// convention, T0 and the interface bytes, the historical bytes, TCK): empty
// when it holds, else the reason.
std::string sim_check_atr(const std::vector<std::uint8_t>& atr, bool inverse);

enum class SimAlgorithm { kComp128v1, kComp128v2, kComp128v3 };

// COMP128 of the given version: SRES (4 bytes) and Kc (8 bytes).
void sim_comp128(SimAlgorithm alg, const std::array<std::uint8_t, 16>& ki, const std::uint8_t* rand, std::uint8_t* sres,
                 std::uint8_t* kc);

class SimFiles {
 public:
  enum class Ac : std::uint8_t { kAlways = 0, kChv1 = 1, kChv2 = 2, kAdm = 4, kNever = 15 };
  enum class Structure : std::uint8_t { kTransparent = 0, kLinear = 1, kCyclic = 3 };
  struct Ef {
    std::uint16_t fid = 0, parent = 0;
    Structure structure = Structure::kTransparent;
    unsigned record_length = 0;
    Ac read = Ac::kChv1, update = Ac::kChv1, increase = Ac::kNever, invalidate = Ac::kAdm, rehabilitate = Ac::kAdm;
    bool invalidated = false, readable_invalidated = false;
    std::vector<std::uint8_t> data;
    unsigned records() const { return record_length ? static_cast<unsigned>(data.size() / record_length) : 0; }
  };
  struct Chv {
    std::string code;  // digits
    unsigned left = 3, max = 3;
  };

  // The default test card: IMSI 001010000000001, Ki 000102...0F (COMP128v1),
  // CHV1 1234, UNBLOCK CHV1 12345678, CHV2 5678, UNBLOCK CHV2 87654321.
  static std::string default_profile();
  // Parses a profile; false with `error` (line number and reason) when malformed.
  bool load_text(const std::string& text, std::string* error);
  std::string save_text() const;
  // Profile file: loaded now (a regular file of at most kMaxProfileBytes),
  // written back after every change through a file beside it (the target's,
  // when the path is a symbolic link). A write-back that fails is reported on
  // standard error once; from then on the card answers as a card whose memory
  // failed: 92 40 ("memory problem", GSM 11.11) to the command that changed
  // something and to every CHV command after it, so that no code can be tried
  // without the attempt being counted. Each CHV command writes its attempt
  // (the counter one lower) back before it compares the code, and answers
  // 92 40 without comparing when that write fails; a right code then writes
  // the attempt back again.
  static constexpr std::size_t kMaxProfileBytes = 4u << 20;
  bool load_file(const std::filesystem::path& path, std::string* error);
  void write_back_to(const std::filesystem::path& path) { file_ = path; }

  // One command. The selection, the verified codes and the pending response
  // live until reset().
  SimResponse execute(const SimApdu& apdu);
  void reset();  // a new session (activation): MF selected, codes not verified

  // Whether a command sends data to the card (its data field follows the header)
  // or receives data from it; unknown instructions answer 6D00 at the header.
  static bool known_instruction(std::uint8_t ins);
  static bool incoming(std::uint8_t ins);

  // Direct views for tests and the tools.
  const Ef* ef(std::uint16_t parent, std::uint16_t fid) const;
  Ef* ef(std::uint16_t parent, std::uint16_t fid);
  const Chv& chv(unsigned n) const { return chv_[n - 1]; }
  const Chv& unblock(unsigned n) const { return unblock_[n - 1]; }
  bool chv1_enabled() const { return chv1_enabled_; }
  SimAlgorithm algorithm() const { return alg_; }
  bool inverse() const { return inverse_; }
  const std::string& clock_stop() const { return clock_stop_; }  // none, any, low or high
  bool supports_3v() const { return supply_3v_; }
  bool supports_1v8() const { return supply_1v8_; }
  const std::vector<std::uint8_t>& atr() const { return atr_; }
  // A slow card ("silent INS COUNT"): the card made of these files does not answer the first
  // COUNT commands of instruction INS it gets (0 none).
  std::uint8_t silent_ins() const { return silent_ins_; }
  unsigned silent_count() const { return silent_count_; }
  unsigned writes() const { return writes_; }
  bool memory_failed() const { return memory_failed_; }
  std::optional<std::uint16_t> current_ef() const { return cur_ef_; }
  std::uint16_t current_df() const { return cur_df_; }
  // The directories (MF, DF TELECOM, DF GSM or DF DCS1800, ...): each with its parent.
  const std::map<std::uint16_t, std::uint16_t>& dfs() const { return dfs_; }

  // The toolkit (GSM 11.14): proactive commands wait for FETCH (each command's
  // 90 00 becomes 91 xx while one waits); the next ENVELOPE's answer instead of
  // 90 00 (93 00 busy, or 9E xx / 9F xx with response data).
  void queue_proactive(std::vector<std::uint8_t> cmd) { proactive_.push_back(std::move(cmd)); }
  std::size_t proactive_pending() const { return proactive_.size(); }
  std::optional<SimResponse> envelope_answer;
  // The scripted answers ("envelope-answer" lines), used once envelope_answer is empty.
  void add_envelope_answer(SimResponse r) { envelope_answers_.push_back(std::move(r)); }
  std::size_t envelope_answers_pending() const { return envelope_answers_.size(); }
  // The toolkit script (profile lines "toolkit" and "expect-response"), what the terminal
  // sent, and the responses that differed from the expected ones ("expected / got" in hex).
  struct ToolkitStep {
    std::string trigger;  // profile, response or envelope
    std::vector<std::uint8_t> command;
  };
  void add_toolkit_step(std::string trigger, std::vector<std::uint8_t> cmd) {
    script_.push_back({std::move(trigger), std::move(cmd)});
  }
  void expect_response(std::vector<std::uint8_t> r) { expected_.push_back(std::move(r)); }
  std::size_t script_pending() const { return script_.size(); }
  std::size_t expected_pending() const { return expected_.size(); }
  const std::vector<std::vector<std::uint8_t>>& terminal_responses() const { return responses_; }
  const std::vector<std::vector<std::uint8_t>>& envelopes() const { return envelopes_; }
  const std::vector<std::string>& toolkit_mismatches() const { return mismatches_; }

  // The default card with the files the supervisors read besides: phonebook
  // (ADN, FDN, SDN, BDN, MSISDN, EXT1-4), SMS (SMSS, SMSR), charging (ACM,
  // ACMmax, PUCT), cell broadcast (CBMI, CBMID), GPRS (Kc GPRS, LOCI GPRS),
  // operator names (SPN, PNN, OPL), CPHS (information, CSP, operator names,
  // mailbox numbers, flags), ECC, and the directories 7F21 (empty), 7F43 (home
  // zone) and 7F66/5F30 (acting HPLMN).
  static std::string supervisor_profile();

 private:
  SimResponse select(const SimApdu& a);
  SimResponse read_binary(const SimApdu& a);
  SimResponse update_binary(const SimApdu& a);
  SimResponse read_record(const SimApdu& a);
  SimResponse update_record(const SimApdu& a);
  SimResponse seek(const SimApdu& a);
  SimResponse increase(const SimApdu& a);
  SimResponse chv_command(const SimApdu& a);
  SimResponse invalidate(const SimApdu& a, bool rehabilitate);
  SimResponse run_gsm(const SimApdu& a);
  SimResponse get_response(const SimApdu& a);
  SimResponse status(const SimApdu& a);
  std::vector<std::uint8_t> df_response(std::uint16_t fid) const;
  std::vector<std::uint8_t> ef_response(const Ef& e) const;
  bool granted(Ac ac) const;
  bool is_df(std::uint16_t fid) const { return dfs_.count(fid) != 0; }
  std::string df_path(std::uint16_t fid) const;
  SimResponse execute_command(const SimApdu& a);
  SimResponse envelope(const SimApdu& a);
  SimResponse fetch(const SimApdu& a);
  bool changed();  // false: the profile could not be written back
  static std::string chv_digits(const std::uint8_t* p);
  SimResponse with_response(std::vector<std::uint8_t> r, std::uint8_t sw1);

  std::map<std::uint32_t, Ef> efs_;                               // key: parent << 16 | fid
  std::map<std::uint16_t, std::uint16_t> dfs_{{0x3F00, 0x3F00}};  // DF -> its parent
  std::deque<std::vector<std::uint8_t>> proactive_;
  void toolkit_event(const std::string& trigger);
  std::deque<ToolkitStep> script_;
  std::deque<std::vector<std::uint8_t>> expected_;
  std::deque<SimResponse> envelope_answers_;
  std::uint8_t silent_ins_ = 0;
  unsigned silent_count_ = 0;
  std::vector<std::vector<std::uint8_t>> responses_, envelopes_;
  std::vector<std::string> mismatches_;
  std::array<Chv, 2> chv_{}, unblock_{};
  bool chv1_enabled_ = true;
  std::array<bool, 2> verified_{};
  std::array<std::uint8_t, 16> ki_{};
  SimAlgorithm alg_ = SimAlgorithm::kComp128v1;
  bool inverse_ = false;
  bool supply_3v_ = true, supply_1v8_ = true;
  std::string clock_stop_ = "any";
  std::vector<std::uint8_t> atr_;
  std::uint16_t cur_df_ = 0x3F00;
  std::optional<std::uint16_t> cur_ef_;
  int cur_record_ = -1;  // 0-based record pointer of the current EF, -1 none
  std::vector<std::uint8_t> pending_;
  std::optional<std::filesystem::path> file_;
  unsigned writes_ = 0;
  bool memory_failed_ = false;
};

// Faults a test injects into the card at the contacts.
struct SimCardFaults {
  bool mute = false;          // no answer to reset
  bool early_answer = false;  // answers before the reset line is released
  bool supply_error = false;  // overloads the supply at activation
  enum class Pps { kEcho, kReject, kSilent } pps = Pps::kEcho;
  unsigned answer_6f00 = 0;                         // the next n commands answer 6F00 at once
  unsigned null_bytes = 0;                          // NULL bytes before every procedure byte
  bool one_byte_at_a_time = false;                  // INS^0xFF before each data byte sent to the card
  unsigned silent_after_header = 0;                 // the next n commands get no answer at all
  std::uint8_t silent_ins = 0;                      // the next silent_ins_count commands of this
  unsigned silent_ins_count = 0;                    // instruction get no answer at all
  bool extract_during_command = false;              // pulled out after the next command's header
  std::optional<std::vector<std::uint8_t>> answer;  // sent (logical bytes) after the next header instead
  std::map<unsigned, unsigned> parity;              // n-th character of the next answer -> parity errors
  std::map<unsigned, unsigned> atr_parity;          // n-th ATR character -> parity errors
  std::set<unsigned> error_frame;                   // n-th character of the next answer arrives as a bad frame
  std::optional<std::vector<std::uint8_t>> atr;     // answer to reset (logical bytes) instead of the profile's
  unsigned late_answer_etu = 0;                     // the next command's answer starts this many etu late
};

// A character the card puts on the I/O line (as a direct-convention receiver
// reads it), how many times it is received with a parity error first, and
// whether its frame arrives damaged (no stop bit: an error frame).
struct SimChar {
  std::uint8_t line = 0;
  unsigned parity_errors = 0;
  bool bad_frame = false;
  unsigned delay_etu = 0;  // extra time before it (a late answer)
};

class SimCard {
 public:
  explicit SimCard(SimFiles files) : files_(std::move(files)) {
    faults.silent_ins = files_.silent_ins();
    faults.silent_ins_count = files_.silent_count();
  }

  // Contacts. activate(): supply on and reset released; returns the answer to
  // reset (nothing when the card stays mute, e.g. at a supply it does not take).
  std::vector<SimChar> activate(bool three_volts);
  void deactivate();
  // A character from the terminal; returns the card's answer characters.
  std::vector<SimChar> receive(std::uint8_t line);
  // The card's clock starts or stops; level_high: the contact is held high while stopped.
  void set_clock(bool running, bool level_high = false);
  bool clock_running() const { return clock_; }
  unsigned clock_stops() const { return clock_stops_; }
  // Stops the profile's clock-stop statement does not allow (none, or the other level).
  unsigned forbidden_clock_stops() const { return forbidden_clock_stops_; }
  bool active() const { return active_; }
  // Set by the card when it wants to be pulled out (extraction fault).
  bool wants_extraction() const { return extract_now_; }
  void extracted() { extract_now_ = false; }

  SimFiles& files() { return files_; }
  SimCardFaults faults;
  // Every completed command: header, data, response data, SW1, SW2, with the
  // secrets masked (CHV and unblock codes, SRES and Kc, EF Kc and Kc GPRS; sizes kept).
  std::function<void(const std::vector<std::uint8_t>&)> on_apdu;
  unsigned commands() const { return commands_; }
  bool pps_done() const { return pps_done_; }

 private:
  enum class Phase { kOff, kAfterAtr, kPps, kHeader, kDataIn, kSilent };
  std::uint8_t out(std::uint8_t logical) const { return conv_inverse_ ? sim_inverse(logical) : logical; }
  void put(std::vector<SimChar>& o, std::uint8_t logical);
  void procedure(std::vector<SimChar>& o, std::uint8_t logical);
  void finish(std::vector<SimChar>& o, const SimResponse& r);
  void header_complete(std::vector<SimChar>& o);

  SimFiles files_;
  Phase phase_ = Phase::kOff;
  bool conv_inverse_ = false;
  bool active_ = false, clock_ = false;
  unsigned clock_stops_ = 0, forbidden_clock_stops_ = 0;
  std::vector<std::uint8_t> in_;
  SimApdu apdu_;
  unsigned answer_index_ = 0;
  bool extract_now_ = false;
  bool pps_done_ = false;
  unsigned commands_ = 0;
  bool last_was_run_gsm_ = false;
};

}  // namespace board
