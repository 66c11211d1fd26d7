// The call supervisor (process 45) on the booted handset with the card model in its slot
// and the SIM access process reading it: the test plays the access process (34) and the
// connection-management router (21), both put in a recording state, and the applications
// (the user interface 51, recorded too, the AT customisation process and the toolkit,
// placeholders). The rig is the power rig's: a blocking error, or a report the test never
// asked about, fails the test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "l23guf.h"
#include "power_rig.h"
#include "sim_card_rig.h"
#include "spvgcalli.h"

namespace spc_rig {

using Bytes = std::vector<std::uint8_t>;

template <class T>
Bytes bytes(const T& r) {
  Bytes b(sizeof r);
  std::memcpy(b.data(), &r, sizeof r);
  return b;
}
template <class T>
T record(const Bytes& b) {
  T r{};
  std::memcpy(&r, b.data(), b.size() < sizeof r ? b.size() : sizeof r);
  return r;
}

// A speech call request to the digits (no closed user group).
t_spc_AppiMoSetupReq setup(const std::string& digits);

class Rig {
 public:
  // The supervisor card profile without PIN, `extra` profile lines replacing its files.
  explicit Rig(const std::string& extra = "");

  void from_acc(std::uint16_t op, const Bytes& body);
  void from_app(std::uint8_t process, std::uint16_t op, const Bytes& body);
  // A CAPI message from call control in its family's layout.
  void from_cc(std::uint16_t op, std::vector<t_guf_CapiValue> values);
  // The start-inits 16 (emergency codes) and 17 (meters), each with an answer wanted.
  void start();
  // The network registration state as the access process knows it.
  void registration(std::uint8_t state);
  void run(board::Cycles c = board::from_ms(100)) { card.rig.run_for(c); }

  // Bodies of what `process` received of `op` (APPI bodies from octet 12), in order.
  std::vector<Bytes> got(std::uint8_t process, std::uint16_t op);
  // The last one; fails when none came.
  Bytes last(std::uint8_t process, std::uint16_t op);
  // The CAPI requests SPC sent the router, with their types, in order.
  std::vector<std::pair<std::uint16_t, Bytes>> capi();
  void clear() { card.rig.clear(); }

  // An outgoing speech call through the restriction check and call control's
  // confirmation (TI `ti`), to the active state; returns its call id.
  std::uint8_t active_call(const std::string& digits, std::uint8_t ti);

  // The DSP's command buffers as its start leaves them (this rig runs no layer-1 start, and nothing
  // sends them to the DSP): the audio driver's records of an earlier boot do not fill them.
  struct DspBuffers {
    DspBuffers();
  } dsp;
  sim_rig::CardRig card;
};

}  // namespace spc_rig
