// The booted handset with the card model, registered, the test playing the connection-management
// router (CAPI SMS primitives) and the applications: what the SMS supervisor sends and which EF
// SMS, EF SMSS and EF VMWI updates the card receives.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "../accessi/acc_boot.h"
#include "l23cmr.h"
#include "spvmsgi.h"

namespace spm_test {

using namespace acc_test;
constexpr std::uint8_t SPM = PROCESS_SPM, CMR = PROCESS_CMR;

inline std::string hex(const Bytes& b) {
  std::string s;
  char x[3];
  for (std::uint8_t v : b) std::snprintf(x, sizeof x, "%02x", v), s += x;
  return s;
}
inline Bytes unhex(const std::string& h) {
  Bytes b;
  std::string d;
  for (char c : h)
    if (c != ' ') d += c;
  for (std::size_t i = 0; i + 1 < d.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoul(d.substr(i, 2), nullptr, 16)));
  return b;
}
// An EF SMS record of 176 octets (hex): status, then the body, 0xFF behind it.
inline std::string sms_record(std::uint8_t status, const std::string& body_hex) {
  std::string r = hex({status});
  for (char c : body_hex)
    if (c != ' ') r += c;
  r.resize(352, 'f');
  return r;
}

// A DELIVER behind the centre +123456 from +12345678901 (GSM 03.40 9.2.2.1): first octet, PID,
// DCS, then TP-UDL and TP-UD.
inline Bytes deliver(std::uint8_t first, std::uint8_t pid, std::uint8_t dcs, const std::string& udl_and_ud) {
  return unhex("04 91 21 43 65" + hex({first}) + "0b 91 21 43 65 87 09 f1" + hex({pid, dcs}) + "21 30 11 51 23 04 48" +
               udl_and_ud);
}

struct SpmRig {
  // `volume` false: the file volume never mounted (the handset's message store cannot load).
  explicit SpmRig(const std::string& profile, std::uint8_t registration = 2,
                  const std::function<void()>& before_start = {}, const std::string& pcap = "", bool volume = true)
      : b(profile, 0, pcap, before_start, volume) {
    EXPECT_TRUE(b.ended());
    power_rig::record_process(CMR);
    v_acc_RegistrationState = registration;  // between the steps of simulated time
    b.rig().clear();
    b.card->apdus.clear();
  }
  power_rig::Rig& rig() { return b.rig(); }
  void ui(std::uint16_t op, const void* body, std::size_t n, std::uint8_t from = MMI) {
    const auto* p = static_cast<const std::uint8_t*>(body);
    b.appi_send(from, SPM, op, Bytes(p, p + n));
    rig().run_for(board::from_s(3));
  }
  // The router's answer to the last send: bearer, cause select, cause.
  void transmit_cnf(std::uint8_t select, std::uint8_t cause = 0, std::uint8_t bearer = CMR_SMS_BEARER_CS) {
    rig().send(CMR, SPM, CAPI_SMS_TRANSMIT_CNF, {bearer, select, cause});
    rig().run_for(board::from_ms(20));
  }
  // A received RP message (centre's field, then the TPDU) from the network.
  void deliver(const Bytes& rp) {
    Bytes ind = {CMR_SMS_BEARER_CS, static_cast<std::uint8_t>(rp.size())};
    ind.insert(ind.end(), rp.begin(), rp.end());
    rig().send(CMR, SPM, CAPI_SMS_RECEIVE_IND, ind);
    rig().run_for(board::from_s(2));
  }
  std::size_t transmits() {
    std::size_t n = 0;
    for (const auto& r : rig().received_by(CMR))
      if (r.type == CAPI_SMS_TRANSMIT_REQ) ++n;
    return n;
  }
  // The answers to the network: {cause select, cause} each.
  std::vector<Bytes> rp_answers() {
    std::vector<Bytes> v;
    for (const auto& r : rig().received_by(CMR))
      if (r.type == CAPI_SMS_RECEIVE_RSP) v.push_back(Bytes(r.full.begin(), r.full.begin() + 2));
    return v;
  }
  std::vector<Received> to(std::uint8_t process, std::uint16_t op) { return b.to(process, op); }
  // APDUs of the card: UPDATE RECORD of 176 octets (EF SMS), UPDATE BINARY.
  std::vector<std::string> sms_updates() {
    std::vector<std::string> v;
    for (const std::string& a : b.card->apdus)
      if (a.rfind("a0dc", 0) == 0 && a.size() >= 10 && a.substr(8, 2) == "b0") v.push_back(a);
    return v;
  }
  std::vector<std::string> binary_updates() {
    std::vector<std::string> v;
    for (const std::string& a : b.card->apdus)
      if (a.rfind("a0d6", 0) == 0 && a.size() >= 14) v.push_back(a.substr(10, a.size() - 14));  // data, not SW1 SW2
    return v;
  }
  Boot b;
};

template <class T>
T body_of(const Received& r) {
  T t;
  std::memset(&t, 0, sizeof t);
  const Bytes a = appi(r, sizeof t);
  std::memcpy(&t, a.data(), a.size() < sizeof t ? a.size() : sizeof t);
  return t;
}

}  // namespace spm_test
