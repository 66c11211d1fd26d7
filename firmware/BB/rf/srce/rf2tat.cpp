// RF driver: the test tool's continuous receive and transmit settings.
#include "basictypes.h"

#include "din3def.h"
#include "hfd2bb.h"
#include "rf.h"
#include "rf_int.h"
#include "rtkgener.h"

namespace {
constexpr u32 RF_ERR_TAT_BAND = 0x35020342;

// R23: the band's transmit burst setting.
bool rf_R23(u8 vp_Band, u32& vp_Frame) {
  const t_hee_TransceiverParam& t = s_hee_EepromBaseBand.s_TransceiverParam;
  u16 txb = 0;
  switch (vp_Band) {
    case RF_BAND_GSM:
    case RF_BAND_EGSM:
      txb = t.v_rf_TxBurstGsm.get();
      break;
    case RF_BAND_DCS:
      txb = t.v_rf_TxBurstDcs.get();
      break;
    case RF_BAND_PCS:
      txb = t.v_rf_TxBurstPcs.get();
      break;
    case RF_BAND_GSM850:
      txb = t.v_rf_TxBurstGsm850.get();
      break;
    default:
      return false;
  }
  vp_Frame = (static_cast<u32>(txb & 0x1FF) << 6) | 0x0C600023u;
  return true;
}
}  // namespace

// The gain argument is not used: the receive set always carries the fixed gain frame.
void RF2_3TATSwitchRadio(u8 vp_RadioOperation, u16 vp_Frequency, u32) {
  const u8 band = rf_BandOfArfcn(vp_Frequency);
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  if (vp_RadioOperation == RF_OP_RX) {
    const u32 f[4] = {rf_R05(0x0C600005u), rf_R21(vp_Frequency), RF_R22_FIXED, RF_R20_FIXED};
    rf_QueueFrames(f, 4);
  } else if (vp_RadioOperation == RF_OP_TX) {
    u32 r23 = 0;
    if (!rf_R23(band, r23)) {
      mc_rtk_restore_int(s);
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, RF_ERR_TAT_BAND);
      return;
    }
    const u32 f[3] = {rf_R21(vp_Frequency), RF_R22_FIXED, r23};
    rf_QueueFrames(f, 3);
  }
  mc_rtk_restore_int(s);
}
