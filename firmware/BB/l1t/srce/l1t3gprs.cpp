// Layer-1 trace wrappers of the DSP driver's GPRS commands and of their result
// reads: each calls the driver's function and then, under its class bit,
// records the descriptor it filled or the result it read.
#include "basictypes.h"
#include <cstring>

#include "dsp.h"
#include "l1t.h"

namespace {

template <typename T>
void l1t_Gprs(u16 cls, u8 type, u16 bytes, const T* pp_Record) {
  if (!(v_l1t_SetupTrace & cls)) return;
  u8 a_Buf[64] = {};
  const std::size_t n = sizeof(T) < bytes ? sizeof(T) : bytes;
  if (pp_Record != nullptr) std::memcpy(a_Buf, pp_Record, n);
  l1t0_0PlayBack(type, bytes, a_Buf);
}

}  // namespace

void dsp13_1CtrlUpdateTSAllocation(t_dsp_UpdateAllocation* pp_Param) {
  DSP13_1CtrlUpdateTSAllocation(pp_Param);
  l1t_Gprs(L1T_CLASS_DSP_CMD, 49, 64, pp_Param);
}
void dsp13_3CtrlRxGPRSNormalBurst(t_dsp_RxGPRSParam* pp_Param) {
  DSP13_3CtrlRxGPRSNormalBurst(pp_Param);
  l1t_Gprs(L1T_CLASS_DSP_CMD, 50, 28, pp_Param);
}
void dsp13_6CtrlRxSignaling(t_dsp_RxParam* pp_Param) {
  DSP13_6CtrlRxSignaling(pp_Param);
  l1t_Gprs(L1T_CLASS_DSP_CMD, 51, 24, pp_Param);
}
void dsp13_7CtrlTxGPRSNormalBurst(t_dsp_TxGPRSParam* pp_Param) {
  DSP13_7CtrlTxGPRSNormalBurst(pp_Param);
  l1t_Gprs(L1T_CLASS_DSP_CMD, 52, 12, pp_Param);
}
void dsp13_2ReadTSAllocation(t_dsp_ReadAllocation* pp_Result) {
  DSP13_2ReadTSAllocation(pp_Result);
  l1t_Gprs(L1T_CLASS_DSP_READ, 78, 16, pp_Result);
}
void dsp13_4ReadRx_NB_InfoGPRS(t_dsp_Rx_NB_Info_GPRS* pp_Result) {
  DSP13_4ReadRx_NB_InfoGPRS(pp_Result);
  l1t_Gprs(L1T_CLASS_DSP_READ, 79, 16, pp_Result);
}
void dsp13_4bisReadRx_NB_InfoGPRS(t_dsp_Rx_NB_InfoBis_GPRS* pp_Result) {
  DSP13_4bisReadRx_NB_InfoGPRS(pp_Result);
  l1t_Gprs(L1T_CLASS_DSP_READ, 80, 16, pp_Result);
}
void dsp13_5ReadDMA() {
  DSP13_5ReadDMA();
  if (v_l1t_SetupTrace & L1T_CLASS_DSP_READ) l1t0_0PlayBack(81, 0, nullptr);
}
void dsp13_8ReadTx(t_dsp_ReadTxGPRS* pp_Result) {
  DSP13_8ReadTx(pp_Result);
  l1t_Gprs(L1T_CLASS_DSP_READ, 82, 8, pp_Result);
}
