// The call supervisor's rig (see spc_rig.h).
#include "spc_rig.h"

#include <gtest/gtest.h>

#include "accessi.h"
#include "dsp.h"
#include "dspif.h"
#include "l23cmr.h"
#include "rtkconf.h"
#include "spn_rig.h"
#include "upvi.h"
#include "upvsap.h"

namespace spc_rig {

namespace {
constexpr std::size_t kHeader = sizeof(t_MsgHeader);
constexpr std::size_t kAppiPad = UPV_APPI_HEADER_SIZE - kHeader;
// The files the access process enquires for the call supervisor: PUCT, ACMmax, ACM, ECC.
constexpr std::uint8_t kFiles[] = {UPV_EF_PUCT, UPV_EF_ACMMAX, UPV_EF_ACM, UPV_EF_ECC};
}  // namespace

t_spc_AppiMoSetupReq setup(const std::string& digits) {
  t_spc_AppiMoSetupReq r = {};
  std::memcpy(r.s_CalledNumber.a_PhoneNumber, digits.data(), digits.size());
  r.v_CugIndex = 0xFFFF;
  return r;
}

Rig::DspBuffers::DspBuffers() {
  p_dsp_TxBuffPtr = a_dsp_TxBuffer + 10;
  p_dsp_SciBuffPtr = a_dsp_SciBuffer;
  v_dsp_DownBuffer = 0;
}

Rig::Rig(const std::string& extra) : card(spn_rig::profile(extra), PROCESS_SAP) {
  power_rig::record_process(PROCESS_ACC);
  power_rig::record_process(PROCESS_CMR);
  power_rig::record_process(PROCESS_MMI);
  // The AT parser is an application the test plays too (it answers an incoming call itself).
  power_rig::record_process(PROCESS_ATPCTM);
  // The access process's part of the file table: its enquiries, and EF ECC marked present
  // as its start-up reading of the file does.
  card.rig.call_in(PROCESS_ACC, [] {
    RtkEnterRegion();
    upv1_SetActivation(UPV_EF_ECC, 2);
    RtkLeaveRegion();
    for (std::uint8_t f : kFiles) upv1_0SimFileEnquireReq(PROCESS_ACC, f, 0, nullptr);
  });
  run(board::from_s(1));
  clear();
}

void Rig::from_app(std::uint8_t process, std::uint16_t op, const Bytes& body) {
  Bytes b(kAppiPad, 0);
  b.insert(b.end(), body.begin(), body.end());
  card.rig.send(process, PROCESS_SPC, op, b);
  run();
}
void Rig::from_acc(std::uint16_t op, const Bytes& body) { from_app(PROCESS_ACC, op, body); }

void Rig::from_cc(std::uint16_t op, std::vector<t_guf_CapiValue> values) {
  std::uint8_t buf[400] = {};
  const std::uint16_t len =
      guf3_5CapiBuildMsg(op, buf, sizeof buf, values.data(), static_cast<std::uint8_t>(values.size()));
  ASSERT_GE(len, kHeader) << "the test's CAPI values fit the layout";
  card.rig.send(PROCESS_CMR, PROCESS_SPC, op, Bytes(buf + kHeader, buf + len));
  run();
}

void Rig::start() {
  from_acc(SPV_CALL_START_INIT_ECC_REQ, {SPC_INIT_ECC, SPV_START_INIT_ANSWER});
  from_acc(SPV_CALL_START_INIT_AOC_REQ, {SPC_INIT_AOC, SPV_START_INIT_ANSWER});
  run(board::from_s(1));
}

void Rig::registration(std::uint8_t state) {
  card.rig.call_in(PROCESS_ACC, [state] { v_acc_RegistrationState = state; });
  run(board::from_ms(10));
}

std::vector<Bytes> Rig::got(std::uint8_t process, std::uint16_t op) {
  std::vector<Bytes> out;
  const bool appi = (op >> 8) >= 0x20;
  for (const auto& r : card.rig.received_by(process)) {
    if (r.type != op) continue;
    const std::size_t skip = appi ? kAppiPad : 0;
    out.push_back(r.full.size() > skip ? Bytes(r.full.begin() + static_cast<long>(skip), r.full.end()) : Bytes{});
  }
  return out;
}

Bytes Rig::last(std::uint8_t process, std::uint16_t op) {
  const std::vector<Bytes> all = got(process, op);
  if (all.empty()) {
    ADD_FAILURE() << "process " << int(process) << " received no message 0x" << std::hex << op;
    return {};
  }
  return all.back();
}

std::vector<std::pair<std::uint16_t, Bytes>> Rig::capi() {
  std::vector<std::pair<std::uint16_t, Bytes>> out;
  for (const auto& r : card.rig.received_by(PROCESS_CMR))
    if ((r.type >> 8) == 0x16) out.emplace_back(r.type, r.full);
  return out;
}

std::uint8_t Rig::active_call(const std::string& digits, std::uint8_t ti) {
  from_app(PROCESS_MMI, APPI_CALL_MO_SETUP_REQ, bytes(setup(digits)));
  const Bytes check = last(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ);
  from_acc(SPV_CHECK_RESTRICTION_CNF, check);
  from_cc(CAPI_CALL_SETUP_CNF, {{ti, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  from_cc(CAPI_CALL_CONNECT_ACTIVE_IND, {{ti, nullptr, 0}, {}, {}});
  const auto cnf = record<t_spc_AppiMoSetupCnf>(last(PROCESS_MMI, APPI_CALL_MO_SETUP_CNF));
  return cnf.v_CallId;
}

}  // namespace spc_rig
