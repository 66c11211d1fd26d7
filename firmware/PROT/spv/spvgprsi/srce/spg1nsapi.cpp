// GPRS context supervisor: the NSAPI table, the QoS check and the aborting list. SM's relay
// calls the allocation and the QoS check from its own task (9), which preempts the
// supervisor's (14): taking and freeing a row, with its state, owner and the count of rows in
// use, is one kernel region, so two allocations never take the same row and the count stays
// exact.
#include <cstring>

#include "din3def.h"
#include "l23sndcp.h"
#include "spg_priv.h"

t_spg_Nsapi_Context a_NsapiList[SPG_NB_NSAPI];
u8 v_Nb_PdpContextActivated = 0;
u8 v_spg_AbortingNsapi[1 + SPG_NB_NSAPI];

namespace {

void ClearRow(t_spg_Nsapi_Context& r) {
  r.v_Process = 255;
  r.v_Instance = 255;
  r.v_NsapiState = SPG_NSAPI_FREE;
  r.p_BearerProfile = nullptr;
  std::memset(&r.s_QosMin, 0, sizeof r.s_QosMin);
}

}  // namespace

t_spg_Nsapi_Context* spg1_RowOf(u8 vp_Nsapi) {
  return vp_Nsapi >= SPG_FIRST_NSAPI && vp_Nsapi <= SPG_LAST_NSAPI ? &a_NsapiList[vp_Nsapi - SPG_FIRST_NSAPI] : nullptr;
}

bool spg1_InUse(u8 vp_Nsapi) {
  const u8 s = spg1_110CheckNSapi(vp_Nsapi);
  return s == SPG_NSAPI_ALLOCATED || s == SPG_NSAPI_ACTIVATED;
}

void spg1_000ForgetRows() {
  for (t_spg_Nsapi_Context& r : a_NsapiList) ClearRow(r);
  v_Nb_PdpContextActivated = 0;
  std::memset(v_spg_AbortingNsapi, 0, sizeof v_spg_AbortingNsapi);
}

void spg1_001InitGlobalDatas() {
  RtkEnterRegion();
  t_spg_GprsBearerProfile* owned[SPG_NB_NSAPI];
  for (u8 i = 0; i < SPG_NB_NSAPI; ++i) {
    owned[i] = a_NsapiList[i].p_BearerProfile;
    ClearRow(a_NsapiList[i]);
  }
  v_Nb_PdpContextActivated = 0;
  RtkLeaveRegion();
  for (t_spg_GprsBearerProfile* p : owned)
    if (p != nullptr) RtkReleaseMemory(p);
  std::memset(v_spg_AbortingNsapi, 0, sizeof v_spg_AbortingNsapi);
}

namespace {
const t_sm_ContextSupervisor k_ForSm = {spg1_070AllocateNsapi, spg1_120CheckQos};
}  // namespace

void spg1_002RegisterWithSm() { sm5_20SetContextSupervisor(&k_ForSm); }

void spg1_070AllocateNsapi(u8* pp_Nsapi) {
  RtkEnterRegion();
  u8 got = 255;
  if (v_Nb_PdpContextActivated < SPG_MAX_CONTEXTS) {
    got = 0;
    for (u8 i = 0; i < SPG_NB_NSAPI && got == 0; ++i)
      if (a_NsapiList[i].v_NsapiState == SPG_NSAPI_FREE) {
        a_NsapiList[i].v_NsapiState = SPG_NSAPI_ALLOCATED;
        ++v_Nb_PdpContextActivated;
        got = static_cast<u8>(i + SPG_FIRST_NSAPI);
      }
  }
  RtkLeaveRegion();
  *pp_Nsapi = got;
}

void spg1_075DeallocateNsapi(u8 vp_Nsapi) {
  t_spg_Nsapi_Context* r = spg1_RowOf(vp_Nsapi);
  if (r == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE4014B00);
    return;
  }
  RtkEnterRegion();
  t_spg_GprsBearerProfile* owned = r->p_BearerProfile;
  if (r->v_NsapiState != SPG_NSAPI_FREE && v_Nb_PdpContextActivated > 0) --v_Nb_PdpContextActivated;
  ClearRow(*r);
  RtkLeaveRegion();
  if (owned != nullptr) RtkReleaseMemory(owned);
}

u8 spg1_110CheckNSapi(u8 vp_Nsapi) {
  const t_spg_Nsapi_Context* r = spg1_RowOf(vp_Nsapi);
  return r == nullptr ? 0 : r->v_NsapiState;
}

void spg1_115MarkNSapiActivated(u8 vp_Nsapi) {
  if (t_spg_Nsapi_Context* r = spg1_RowOf(vp_Nsapi)) r->v_NsapiState = SPG_NSAPI_ACTIVATED;
}

u8 spg1_100SearchNsapiAssociateToInstance(u8 vp_Instance) {
  for (u8 i = 0; i < SPG_NB_NSAPI; ++i)
    if (a_NsapiList[i].v_NsapiState != SPG_NSAPI_FREE && a_NsapiList[i].v_Instance == vp_Instance)
      return static_cast<u8>(i + SPG_FIRST_NSAPI);
  return 0;
}

u8 spg1_107PDPActivationOnGoing(const t_spg_GprsBearerProfile* pp_Profile) {
  const auto same = [pp_Profile](const t_spg_GprsBearerProfile& p) {
    const t_spg_GprsBearerProfile& q = *pp_Profile;
    return std::memcmp(&p.s_Qos, &q.s_Qos, sizeof p.s_Qos) == 0 &&
           std::memcmp(&p.s_QosMin, &q.s_QosMin, sizeof p.s_QosMin) == 0 &&
           std::memcmp(&p.s_PdpAddressInfo, &q.s_PdpAddressInfo, sizeof p.s_PdpAddressInfo) == 0 &&
           std::memcmp(&p.s_PdpType, &q.s_PdpType, sizeof p.s_PdpType) == 0 &&
           std::memcmp(&p.s_Apn, &q.s_Apn, sizeof p.s_Apn) == 0 &&
           std::memcmp(&p.s_Pco, &q.s_Pco, sizeof p.s_Pco) == 0 && p.v_HComp == q.v_HComp && p.v_DComp == q.v_DComp;
  };
  for (u8 i = 0; i < SPG_NB_NSAPI; ++i) {
    const t_spg_Nsapi_Context& r = a_NsapiList[i];
    if (r.v_NsapiState == SPG_NSAPI_ALLOCATED && r.p_BearerProfile != nullptr && same(*r.p_BearerProfile))
      return static_cast<u8>(i + SPG_FIRST_NSAPI);
  }
  return 0;
}

// Classes of 3GPP TS 24.008 10.5.6.5: 0 is the subscribed value (no constraint); a lower delay,
// reliability or precedence class is the better service, a higher peak throughput class more.
bool spg1_120CheckQos(const t_Qos* pp_Qos, u8 vp_Nsapi) {
  const t_spg_Nsapi_Context* r = spg1_RowOf(vp_Nsapi);
  if (r == nullptr) return false;
  const t_Qos& m = r->s_QosMin;
  const auto class_ok = [](u8 vp_Got, u8 vp_Min) { return vp_Got == 0 || vp_Min == 0 || vp_Got <= vp_Min; };
  if (!class_ok(pp_Qos->v_DelayClass, m.v_DelayClass)) return false;
  if (!class_ok(pp_Qos->v_ReliabilityClass, m.v_ReliabilityClass)) return false;
  if (!class_ok(pp_Qos->v_PrecedenceClass, m.v_PrecedenceClass)) return false;
  if (pp_Qos->v_PeakThroughput != 0 && m.v_PeakThroughput != 0 && pp_Qos->v_PeakThroughput < m.v_PeakThroughput)
    return false;
  // Mean throughput: 31 is best effort, a higher class a higher rate.
  const u8 got = pp_Qos->v_MeanThroughput, min = m.v_MeanThroughput;
  if (got == 0 || min == 0 || min == 31) return true;
  return got != 31 && got >= min;
}

void spg1_080GetNbBytes(u8 vp_Nsapi, u32* pp_Received, u32* pp_Sent) {
  sn3_03GetNbBytes(vp_Nsapi, pp_Received, pp_Sent);
}

bool spg2_180NsapiIsAborting(u8 vp_Nsapi) {
  for (u8 i = 0; i < v_spg_AbortingNsapi[0]; ++i)
    if (v_spg_AbortingNsapi[1 + i] == vp_Nsapi) return true;
  return false;
}

void spg2_190AddAbortingNsapi(u8 vp_Nsapi) {
  if (spg2_180NsapiIsAborting(vp_Nsapi) || v_spg_AbortingNsapi[0] >= SPG_NB_NSAPI) return;
  v_spg_AbortingNsapi[1 + v_spg_AbortingNsapi[0]++] = vp_Nsapi;
}

void spg2_200RemoveAbortingNsapi(u8 vp_Nsapi) {
  u8 n = v_spg_AbortingNsapi[0];
  for (u8 i = 0; i < n; ++i) {
    if (v_spg_AbortingNsapi[1 + i] != vp_Nsapi) continue;
    std::memmove(&v_spg_AbortingNsapi[1 + i], &v_spg_AbortingNsapi[2 + i], static_cast<std::size_t>(n - i - 1));
    v_spg_AbortingNsapi[n] = 0;
    v_spg_AbortingNsapi[0] = --n;
    return;
  }
}
