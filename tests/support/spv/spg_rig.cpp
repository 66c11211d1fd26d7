// The GPRS context supervisor's rig (see spg_rig.h).
#include "spg_rig.h"

#include <gtest/gtest.h>

#include "accessi.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "upvi.h"

namespace spg_rig {

namespace {
constexpr std::size_t kHeader = sizeof(t_MsgHeader);
constexpr std::size_t kAppiPad = UPV_APPI_HEADER_SIZE - kHeader;
}  // namespace

t_spg_GprsBearerProfile profile(const std::string& apn, t_Qos qos, t_Qos min) {
  t_spg_GprsBearerProfile p{};
  p.s_Qos = qos;
  p.s_QosMin = min;
  p.s_PdpType = t_spg_PdpType{1, 0x21};
  p.s_Apn.v_Length = static_cast<u8>(apn.size());
  std::memcpy(p.s_Apn.a_ApnValue, apn.data(), apn.size());
  return p;
}

t_sm_CapiSmPdpActCnf act_cnf(std::uint8_t nsapi, const Bytes& ipv4, t_Qos qos) {
  t_sm_CapiSmPdpActCnf c{};
  c.s_Qos = qos;
  c.s_PdpAddress.v_Length = static_cast<u8>(ipv4.size() + 2);
  c.s_PdpAddress.v_PdpTypeOrg = 1;
  c.s_PdpAddress.v_PdpAddressType = 0x21;
  std::memcpy(c.s_PdpAddress.a_AddressInfo, ipv4.data(), ipv4.size());
  c.v_Nsapi = nsapi;
  return c;
}

Rig::Rig() {
  power_rig::record_process(PROCESS_SMR);
  power_rig::record_process(PROCESS_SN);
  power_rig::record_process(PROCESS_ACC);
  power_rig::record_process(PROCESS_DCM);  // the tests play the data call manager
  run();
  from_acc(SPV_GCALL_START_INIT_PDP_REQ, {SPG_INIT_PDP, SPV_START_INIT_ANSWER});
  const auto cnf = got(PROCESS_ACC, SPV_START_INIT_CNF);
  EXPECT_EQ(cnf.size(), 1u);
  if (!cnf.empty() && cnf[0].size() >= 2) {
    EXPECT_EQ(Bytes(cnf[0].begin(), cnf[0].begin() + 2), (Bytes{SPG_INIT_PDP, SPV_NO_NEXT_INIT}));
  }
  clear();
}

void Rig::activate(const t_spg_GprsBearerProfile& p) {
  t_spg_PdpActivateReq r{};
  r.s_GprsBearerProfile = p;
  r.v_Process = PROCESS_DCM;
  const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
  Bytes body(kAppiPad, 0);
  body.insert(body.end(), b + UPV_APPI_HEADER_SIZE, b + sizeof r);
  rig.send(PROCESS_DCM, PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ, body);
  run();
}

void Rig::deactivate(std::uint8_t nsapi) {
  Bytes body(kAppiPad, 0);
  body.push_back(nsapi);
  rig.send(PROCESS_DCM, PROCESS_SPG, APPI_GCALL_PDP_DEACTIVATE_REQ, body);
  run();
}

void Rig::sm_raw(std::uint16_t op, const Bytes& body) {
  rig.send(PROCESS_SMR, PROCESS_SPG, op, body);
  run();
}

void Rig::nsapi(std::uint16_t op, std::uint8_t n) { sm_raw(op, {n}); }

void Rig::from_acc(std::uint16_t op, const Bytes& body) {
  Bytes b(kAppiPad, 0);
  b.insert(b.end(), body.begin(), body.end());
  rig.send(PROCESS_ACC, PROCESS_SPG, op, b);
  run();
}

void Rig::active_context(std::uint8_t n, const t_spg_GprsBearerProfile& p) {
  const std::size_t before = got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_CNF).size();
  activate(p);
  from_sm(CAPI_SM_PDP_ACT_CNF, act_cnf(n));
  ASSERT_EQ(got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_CNF).size(), before + 1) << "context " << int(n);
}

std::vector<Bytes> Rig::got(std::uint8_t process, std::uint16_t op) {
  std::vector<Bytes> out;
  const std::size_t skip = (op >> 8) >= 0x20 ? kAppiPad : 0;
  for (const auto& r : rig.received_by(process)) {
    if (r.type != op) continue;
    out.push_back(r.full.size() > skip ? Bytes(r.full.begin() + static_cast<long>(skip), r.full.end()) : Bytes{});
  }
  return out;
}

std::vector<std::uint16_t> Rig::app_ops() { return rig.types_to(PROCESS_DCM); }
std::vector<std::uint16_t> Rig::sm_ops() { return rig.types_to(PROCESS_SMR); }

Rig::~Rig() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
    std::memcpy(hfd2_30ReadBlockNameInRamImage(it->first), it->second.data(), it->second.size());
}

void Rig::save_block(std::uint16_t name, const Bytes& data) {
  const u8* now = hfd2_30ReadBlockNameInRamImage(name);
  if (now != nullptr) saved_.emplace_back(name, Bytes(now, now + data.size()));
  rig.call_in(PROCESS_ACC, [name, data] { hfd2_31SaveBlockNameInRamImage(name, data.data()); });
  run();
}

}  // namespace spg_rig
