// The network supervisor (process 44) on the booted handset with the card model in
// its slot and the SIM access process reading it: the test plays the access
// process (34, a placeholder) and mobility management (16, put in a recording
// state), and reads what the applications received (the AT customisation process,
// the toolkit and the user interface record it). The rig is the power rig's: a
// blocking error, or a report the test never asked about, fails the test.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "l23guf.h"
#include "power_rig.h"
#include "sim_card_rig.h"
#include "spvneti.h"

namespace spn_rig {

using Bytes = std::vector<std::uint8_t>;

// The supervisor profile with CHV1 disabled, `extra` profile lines added and the
// IMSI (15 digits) set.
std::string profile(const std::string& extra = "", const std::string& imsi = "001010000000001");
// EF IMSI's value (length 8 and the nine-octet file) of a 15-digit IMSI.
Bytes imsi_file(const std::string& digits);

// A PLMN word pair of Part-style words from digits ("262", "07").
struct Plmn {
  std::uint16_t mcc, mnc;
};
Plmn plmn_words(const std::string& mcc, const std::string& mnc);

class Rig {
 public:
  // Boots, reads the card, keeps the card's IMSI in blocks 0x0F4B/0x0F4C as the access
  // process does, and puts MM in a recording state.
  explicit Rig(const std::string& card_profile);

  // Messages from the access process (APPI header, body from octet 12).
  void from_acc(std::uint16_t op, const Bytes& body);
  void from_app(std::uint8_t process, std::uint16_t op, const Bytes& body);
  // A CAPI message from MM to SPN in the registration family's layout of `layout`
  // (sent with type `op`).
  void from_mm(std::uint16_t op, std::initializer_list<t_guf_CapiValue> values, std::uint16_t layout = 0);
  // MM's registration state: cause select, cause, state, and a location (PLMN octets, LAC).
  void mm_state(std::uint8_t select, std::uint8_t cause, std::uint8_t state, const Bytes& plmn = {},
                std::uint16_t lac = 1, std::uint16_t cell = 1);
  // The start: SPN's data init, the file announcement of PNN/OPL, the registration
  // request (mode), and the start-inits given (ids), each without an answer expected.
  void start(std::uint8_t mode, const std::vector<std::uint8_t>& inits);
  void run(board::Cycles c = board::from_s(2)) { card.rig.run_for(c); }

  // What `process` received of `op`, APPI bodies from octet 12 (the last one; fails when none).
  Bytes appi(std::uint8_t process, std::uint16_t op);
  std::size_t count(std::uint8_t process, std::uint16_t op);
  // MM's requests of a type, in order, each decoded: parameter values (fixed ones as one
  // number, length-prefixed ones as their bytes).
  struct Capi {
    std::vector<std::uint32_t> fixed;
    std::vector<Bytes> lv;
  };
  std::vector<Capi> mm_requests(std::uint16_t op);
  void clear() { card.rig.clear(); }
  // Saves a parameter block as the handset's own code would (in a task). The block's former
  // octets come back when the rig ends: the program's next case starts with its parameters.
  void save_block(std::uint16_t name, const Bytes& data);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  sim_rig::CardRig card;

 private:
  std::vector<std::pair<std::uint16_t, Bytes>> saved_;  // name, former octets; latest last
};

// The registration indication's record from an APPI body.
t_spn_AppiRegistrationCnf registration(const Bytes& body);

}  // namespace spn_rig
