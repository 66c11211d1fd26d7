// Stand-in for the gprs context supervisor's NSAPI pool and minimum-QoS check, which session
// management calls, until the module is built. The gprs_stack test program compiles this
// file beside its own stand-in processes.
#include "spvgprsi.h"

#include "rtkgener.h"

u8 a_spg_NsapiInUse[16];
t_Qos a_spg_MinQos[16];
u8 v_spg_NbActiveContexts;

// Called from SM's task as well as the supervisor's: the row and the count are taken in one
// kernel region, so two allocations never take the same row and the count stays exact.
void spg1_070AllocateNsapi(u8* pp_Nsapi) {
  RtkEnterRegion();
  u8 got = 255;
  if (v_spg_NbActiveContexts < 7) {
    got = 0;
    for (u8 n = 5; n <= 15 && got == 0; ++n)
      if (a_spg_NsapiInUse[n] == 0) {
        a_spg_NsapiInUse[n] = 1;
        ++v_spg_NbActiveContexts;
        got = n;
      }
  }
  RtkLeaveRegion();
  *pp_Nsapi = got;
}

bool spg1_120CheckQos(const t_Qos* pp_Qos, u8 vp_Nsapi) {
  if (vp_Nsapi < 5 || vp_Nsapi > 15) return false;
  const t_Qos& m = a_spg_MinQos[vp_Nsapi];
  // A class of 0 on either side is no constraint; a lower class number is the better service.
  auto notWorse = [](u8 vp_Got, u8 vp_Min) { return vp_Got == 0 || vp_Min == 0 || vp_Got <= vp_Min; };
  if (!notWorse(pp_Qos->v_DelayClass, m.v_DelayClass)) return false;
  if (!notWorse(pp_Qos->v_ReliabilityClass, m.v_ReliabilityClass)) return false;
  if (!notWorse(pp_Qos->v_PrecedenceClass, m.v_PrecedenceClass)) return false;
  if (pp_Qos->v_PeakThroughput != 0 && m.v_PeakThroughput != 0 && pp_Qos->v_PeakThroughput < m.v_PeakThroughput)
    return false;
  // Mean throughput (3GPP TS 24.008 10.5.6.5): 31 is best effort, a higher class a higher rate.
  const u8 got = pp_Qos->v_MeanThroughput, min = m.v_MeanThroughput;
  if (got == 0 || min == 0 || min == 31) return true;
  return got != 31 && got >= min;
}
