// Stand-in for the gprs context supervisor's NSAPI pool and minimum-QoS check, which session
// management calls, until the module is built. The gprs_stack test program compiles this
// file beside its own stand-in processes.
#include "spvgprsi.h"

u8 a_spg_NsapiInUse[16];
t_Qos a_spg_MinQos[16];
u8 v_spg_NbActiveContexts;

void spg1_070AllocateNsapi(u8* pp_Nsapi) {
  if (v_spg_NbActiveContexts >= 7) {
    *pp_Nsapi = 255;
    return;
  }
  for (u8 n = 5; n <= 15; ++n)
    if (a_spg_NsapiInUse[n] == 0) {
      a_spg_NsapiInUse[n] = 1;
      ++v_spg_NbActiveContexts;
      *pp_Nsapi = n;
      return;
    }
  *pp_Nsapi = 0;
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
  if (pp_Qos->v_MeanThroughput == 31 && m.v_MeanThroughput != 31 && m.v_MeanThroughput != 0) return false;
  return true;
}
