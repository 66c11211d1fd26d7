// Packet burst jobs whose records come with the GPRS commands of the DSP
// driver. Until then each reports that it was not served (non-blocking,
// 0x190D0300 receive, 0x190D0700 transmit), writes no record and hands back an
// empty job (ProcId 0, QueueType 0).
#include "basictypes.h"

#include "din3def.h"
#include "dsp.h"

namespace {
constexpr u32 DSP13_NOT_SERVED_RX = 0x190D0300, DSP13_NOT_SERVED_TX = 0x190D0700;
}

void DSP13_3CtrlRxGPRSNormalBurst(t_dsp_RxParam* pp_Param, const u32*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DSP13_NOT_SERVED_RX);
  if (pp_Param == nullptr) return;
  pp_Param->ProcId = 0;
  pp_Param->QueueType = 0;
}

void DSP13_7CtrlTxGPRSNormalBurst(t_dsp_TxParam* pp_Param, u8) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DSP13_NOT_SERVED_TX);
  if (pp_Param == nullptr) return;
  pp_Param->ProcId = 0;
  pp_Param->QueueType = 0;
}
