// The supplementary-services (43) and phone parameters (41) supervisors on the booted
// handset with the card model in its slot and the SIM access process reading it: the test
// plays the access process (34), the connection-management router (21) and the radio
// resource process (3), all put in a recording state, and reads what the applications
// received (the user interface, the toolkit and the AT customisation process record it).
// The rig is the power rig's: a blocking error, or a report the test never asked about,
// fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "l23guf.h"
#include "power_rig.h"
#include "sim_card_rig.h"

namespace sps_rig {

using Bytes = std::vector<std::uint8_t>;

// A record's octets, a record from octets (the test fails when they are too few), the first n.
template <class T>
Bytes Of(const T& v) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  return Bytes(p, p + sizeof v);
}
template <class T>
T As(const Bytes& b) {
  T v{};
  EXPECT_GE(b.size(), sizeof v);
  std::memcpy(&v, b.data(), b.size() < sizeof v ? b.size() : sizeof v);
  return v;
}
inline Bytes Prefix(const Bytes& b, std::size_t n) {
  return Bytes(b.begin(), b.begin() + (b.size() < n ? b.size() : n));
}

class Rig {
 public:
  // Boots and reads the card (`card_profile`, e.g. spn_rig::profile()), makes the file table
  // know the supervisors' files.
  explicit Rig(const std::string& card_profile);

  // An APPI or supervisor message (body from octet 12) from process `from` to `to`.
  void appi_from(std::uint8_t from, std::uint8_t to, std::uint16_t op, const Bytes& body);
  // A kernel-header message (body from octet 8).
  void kernel_from(std::uint8_t from, std::uint8_t to, std::uint16_t op, const Bytes& body);
  // A CAPI SS message from the SS entity (23) to the SS supervisor, built from its values.
  void capi_to_sps(std::uint16_t op, std::vector<t_guf_CapiValue> values);
  void run(board::Cycles c = board::from_ms(500)) { card.rig.run_for(c); }

  // The body of the last `op` that `process` received (APPI header skipped); fails when none.
  Bytes appi(std::uint8_t process, std::uint16_t op);
  std::size_t count(std::uint8_t process, std::uint16_t op);
  // The raw bodies (after the kernel header, as long as the kernel's block) of the messages of
  // a type to a process, in order.
  std::vector<Bytes> raw(std::uint8_t process, std::uint16_t op);
  void clear() { card.rig.clear(); }
  // Saves a parameter block as the handset's own code would (in a task).
  void save_block(std::uint16_t name, const Bytes& data);
  Bytes block(std::uint16_t name, std::size_t n);

  sim_rig::CardRig card;
};

}  // namespace sps_rig
