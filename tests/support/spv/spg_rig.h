// The GPRS context supervisor (process 48) on the booted handset: the test plays the data call
// manager (49, a placeholder), session management's relay (26), SNDCP (28) and the access
// process (34), the last three put in a recording state. The rig is the power rig's: a blocking
// error, or a report the test never asked about, fails the test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "l23sm.h"
#include "power_rig.h"
#include "spvgprsi.h"

namespace spg_rig {

using Bytes = std::vector<std::uint8_t>;

// A bearer profile for an IPv4 context on `apn`: the QoS asked and the least accepted, no
// address (dynamic), no compression.
t_spg_GprsBearerProfile profile(const std::string& apn = "internet", t_Qos qos = {}, t_Qos min = {});
// SM's confirmation of the context on `nsapi` with this IPv4 address and granted QoS.
t_sm_CapiSmPdpActCnf act_cnf(std::uint8_t nsapi, const Bytes& ipv4 = {10, 0, 0, 7}, t_Qos qos = {});

class Rig {
 public:
  // Boots, puts SM's relay, SNDCP and the access process in a recording state and gives the
  // supervisor its start-init (an answer wanted).
  Rig();

  // The data call manager's requests (instance 0); SNDCP's user named is the data call manager.
  void activate(const t_spg_GprsBearerProfile& p);
  void deactivate(std::uint8_t nsapi);
  // A CAPI message of SM's relay: a record whose first member is the kernel header.
  template <class T>
  void from_sm(std::uint16_t op, const T& rec) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&rec);
    sm_raw(op, Bytes(b + sizeof(t_MsgHeader), b + sizeof rec));
  }
  void sm_raw(std::uint16_t op, const Bytes& body);
  void nsapi(std::uint16_t op, std::uint8_t n);  // a CAPI message holding only an NSAPI
  void from_acc(std::uint16_t op, const Bytes& body);
  // Activation of `nsapi` through SM's confirmation (the NSAPI the supervisor takes next).
  void active_context(std::uint8_t nsapi, const t_spg_GprsBearerProfile& p = profile());
  void run(board::Cycles c = board::from_ms(50)) { rig.run_for(c); }

  // What `process` received of `op`, in order: APPI bodies from octet 12, CAPI and SNDCP bodies
  // from octet 8.
  std::vector<Bytes> got(std::uint8_t process, std::uint16_t op);
  // What the data call manager received, its operation types in order.
  std::vector<std::uint16_t> app_ops();
  // SM's relay's, in order.
  std::vector<std::uint16_t> sm_ops();
  // Saves a parameter block as the handset's own code would (in a task). The block's former
  // octets come back when the rig ends: the program's next case starts with its parameters.
  void save_block(std::uint16_t name, const Bytes& data);
  void clear() { rig.clear(); }
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  power_rig::Rig rig;

 private:
  std::vector<std::pair<std::uint16_t, Bytes>> saved_;  // name, former octets; latest last
};

template <class T>
T record(const Bytes& b) {
  T r{};
  constexpr std::size_t h = sizeof(t_MsgHeader);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + h, b.data(), std::min(b.size(), sizeof r - h));
  return r;
}

}  // namespace spg_rig
