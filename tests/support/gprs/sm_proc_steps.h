// Steps of session-management scenarios on the SM process rig: the supervisor's
// requests, a network accept and a context brought to the active state.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "sm_process_rig.h"
#include "spvgprsi.h"

namespace sm_steps {

using sm_proc::V;

// CAPI_SM_PDP_ACT_REQ from the GPRS-context supervisor: IPv4, no address unless given.
inline void ActReq(u8 nsapi, const std::string& apn, const t_Qos& qos, const t_PdpAddress* pdp = nullptr) {
  t_sm_CapiSmPdpActReq r{};
  r.s_PdpAddress = pdp != nullptr ? *pdp : t_PdpAddress{2, 1, 0x21, {}};
  r.s_Qos = qos;
  r.s_Apn.v_Length = static_cast<u8>(apn.size());
  std::memcpy(r.s_Apn.a_ApnValue, apn.data(), apn.size());
  r.v_Nsapi = nsapi;
  sm_proc::SendRecord(PROCESS_SPG, CAPI_SM_PDP_ACT_REQ, r);
}

// NSAPI, cause class and cause of a record whose body starts with them
// (activation reject: behind its PCO).
inline std::vector<u8> Cause(const sm_proc::Sent& s) {
  if (s.op == CAPI_SM_PDP_ACT_REJ) {
    const auto r = sm_proc::As<t_sm_CapiSmPdpActRej>(s);
    return {r.v_Nsapi, r.v_CauseSelect, r.v_Cause};
  }
  return {s.body.at(0), s.body.at(1), s.body.at(2)};
}

// ACTIVATE PDP CONTEXT ACCEPT on a TI nibble: SAPI 3, delay class 3, reliability 3,
// peak 7, precedence 1, best effort, radio priority 2.
inline V Accept(u8 ti_nibble_pd) { return {ti_nibble_pd, 0x42, 3, 3, (3 << 3) | 3, (7 << 4) | 1, 31, 0x02}; }

// A context of the handset's brought to s_sm_Act (GMM connected first); returns its TI octet.
inline V ActivateContext(u8 nsapi) {
  sm_proc::SendBody(PROCESS_GMM, MMSM_EST_CNF, {});
  ActReq(nsapi, "internet", t_Qos{});
  auto s = sm_proc::TakeSent();
  EXPECT_EQ(sm_proc::Air(s).size(), 1u);
  if (sm_proc::Air(s).empty()) return {};
  const u8 ti = sm_proc::Air(s)[0][0];
  sm_proc::DataCnf(s);
  sm_proc::Net(Accept(static_cast<u8>(ti ^ 0x80)));
  s = sm_proc::TakeSent();
  EXPECT_EQ(sm_proc::Ops(s), (std::vector<u16>{SNSM_ACT_IND}));
  t_snsm_ActRsp rsp{};
  rsp.v_Nsapi = nsapi;
  sm_proc::SendRecord(PROCESS_SN, SNSM_ACT_RSP, rsp);
  s = sm_proc::TakeSent();
  EXPECT_EQ(sm_proc::Ops(s), (std::vector<u16>{CAPI_SM_PDP_ACT_CNF}));
  return {ti};
}

}  // namespace sm_steps
