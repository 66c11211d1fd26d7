// Packet access on the PCCCH: the access-burst power shared with the packet
// access on the CCCH.
#include "basictypes.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1t.h"

t_dsp_CtrlSetPower par_RACH_power{};

void l1s13_37SetRachPower(u8 vp_Pmax, u8 vp_FreqBand) {
  u8 v_Power = vp_Pmax;
  l1s6_26CheckGmskTxPowerRange(&v_Power, vp_FreqBand);
  par_RACH_power = t_dsp_CtrlSetPower{};
  par_RACH_power.PwrInd[0] = v_Power;
  par_RACH_power.TS_nb = 8;
  par_RACH_power.FreqBand = vp_FreqBand;
  dsp7_2CtrlSetTxPower(&par_RACH_power);
}
