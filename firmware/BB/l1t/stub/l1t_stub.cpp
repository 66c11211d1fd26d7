// Stand-in for the layer-1 trace until the module is built: nothing is
// recorded; the wrappers of the DSP orders the driver already has pass them on
// (so frames still reach the DSP), the others do nothing (their orders are not
// built in the driver yet).
#include "basictypes.h"
#include "dsp.h"
#include "l1t.h"

u16 v_l1t_SetupTrace = 0xFFFF;
void l1t0_0PlayBack(u8, u16, const void*) {}
void l1t0_8PlayBackShort1(u8, u16) {}
void l1t0_1PlayBackFi() {}
void l1t0_3PlaybackSaveNbSleepFrames() {}
void l1t0_4InitTrace() {}
void l1t0_10Defense(u8, u8, u8, u8) {}
void dsp0_1CtxTime(t_dsp_Time* pp_Time) { DSP0_1CtxTime(pp_Time); }
void dsp0_3Send() { DSP0_3Send(); }
void dsp6_0CtrlStartTch(const t_dsp_StartTch*) {}
void dsp6_1CtrlStopTch(const t_dsp_StopTch*) {}
void dsp6_2CtrlChangeChannelMode(const t_dsp_StartTch*) {}
void dsp6_7CtrlStopPDTCH(u8) {}
void dsp7_1CtrlUseDtx(bool vp_UseDtx) { DSP7_1CtrlUseDtx(vp_UseDtx); }
void dsp7_2CtrlSetTxPower(const t_dsp_CtrlSetPower* pp_Power) { DSP7_2CtrlSetTxPower(pp_Power); }
void dsp7_3CtrlAdjustToi(s16 vp_Delta) { DSP7_3CtrlAdjustToi(vp_Delta); }
void dsp7_8CtrlCipherInit(const t_dsp_CipherInit* pp_Cipher) { DSP7_8CtrlCipherInit(pp_Cipher); }
