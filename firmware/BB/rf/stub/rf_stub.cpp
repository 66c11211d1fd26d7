// Stand-in for the rf driver until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "rf.h"

#include "plh.h"
#include "rtkconf.h"

s32 v_rf_RadioTemperature = 0;
// No calibration loaded: the transceiver's reset values.
u16 v_rf_DcxoCdac = 0, v_rf_Config05h = 0, v_rf_Config08h = 0;
s16 a_rf_DcOffsetCompensation[4] = {0, 0, 0, 0};
// No transceiver driver yet: nothing to set up, no serial-control record appended.
void RF0_1InitRAMRadioParameter() {}
void RF0_0InitRfRegisters() {}
void RF1_1CtrlRfsigState(u8, u8) {}
// No gain tables yet: gain word 0 and reference level 0.
void RF1_0CtrlRxGain(s8, u16, st_rf_RxParam* pp_RxParam) {
  if (pp_RxParam != nullptr) *pp_RxParam = st_rf_RxParam{0, 0};
}
