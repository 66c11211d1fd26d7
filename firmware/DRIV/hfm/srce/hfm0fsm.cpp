// FM radio handler: state tables and process creation.
#include "basictypes.h"
#include "hfm_priv.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_hfm_Idle[] = {
    RTK_ROW(HFM_CONTROL_REQ, hfm1_00Control, nullptr),
    RTK_ROW(HFM_SETTING_REQ, hfm1_01Setting, nullptr),
    RTK_ROW(HFM_FULLSEARCH_REQ, hfm1_02FullSearch, nullptr),
    RTK_ROW(HFM_SEEK_TIMER, hfm1_03ChannelSeekTim, nullptr),
    RTK_DEFAULT_ROW(hfm1_99ErrorMngt, nullptr),
};

// PROCESS_FM (64) has no behaviour of its own: what it receives is consumed.
extern const t_OperationDescriptor s_hfm_IDLE[] = {
    RTK_DEFAULT_ROW(dummy0_hfm, nullptr),
};

t_RtkState dummy0_hfm(t_RtkObject*) { return nullptr; }

void hfm0_0InitProcess() {
  // The radio is off and every handler variable starts afresh (also after a restart in the same run).
  v_OnOffMode = v_SearchingStop = 0;
  gv_LockedFreq = 0;
  vg_hfm_FmPower_onoff = 1;
  gv_dfm_SkipRadioOn = 0;
  FMRadioMode = 0;
  dfm0_ResetImage();
  u8 v_Instance = 0;
  Rtk05_3CreateProcessInstance(PROCESS_HFM_NUMBER, &v_Instance);
}
