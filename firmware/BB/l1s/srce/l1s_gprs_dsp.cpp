// The DSP's GPRS block commands as the transfer sequencer uses them, until the
// DSP driver brings its own: weak definitions, replaced by the driver's. The
// commands only write back the job identity and result queue the driver's
// would (so that the expectations go to the right queues) and append nothing;
// the reads take the current result record as the driver does.
#include <cstring>

#include "basictypes.h"
#include "dsp.h"
#include "l1s_tran.h"

#define L1S_WEAK __attribute__((weak))

L1S_WEAK void dsp13_1CtrlUpdateTSAllocation(t_dsp_UpdateAllocation* pp_Param) {
  pp_Param->ProcId = 0x8010;
  pp_Param->QueueType = 5;
}

L1S_WEAK void dsp13_2ReadTSAllocation(t_dsp_ReadAllocation* pp_Param) {
  const u16 w = a_Dsp_JobResult[v_dsp_QueueId % 10].words[0];
  for (u8 i = 0; i < 8; ++i) {
    pp_Param->RetTxBitField[i] = static_cast<u8>((w >> i) & 1);
    pp_Param->RetRxBitField[i] = static_cast<u8>((w >> (8 + i)) & 1);
  }
}

L1S_WEAK void dsp13_3CtrlRxGPRSNormalBurst(t_dsp_RxGPRSParam* pp_Param) {
  pp_Param->ProcId = 0x5050;
  pp_Param->QueueType = 0x0430;
}

L1S_WEAK void dsp13_4ReadRx_NB_InfoGPRS(t_dsp_Rx_NB_Info_GPRS* pp_Param) {
  if (pp_Param->Foi_Re == 0) pp_Param->Foi_Re = 1;
  pp_Param->Foi = static_cast<s16>((static_cast<s32>(pp_Param->Foi_Im) * 869) / pp_Param->Foi_Re);
  pp_Param->PowerMeasure = static_cast<s16>(pp_Param->PowerMeasure >> 2);
  pp_Param->Toi = static_cast<s16>(pp_Param->Toi - 12);
}

L1S_WEAK void dsp13_4bisReadRx_NB_InfoGPRS(t_dsp_Rx_NB_InfoBis_GPRS* pp_Param) {
  u16 words[8] = {};
  const u8 n = v_dsp_MsgLen > 8 ? 8 : v_dsp_MsgLen;
  std::memcpy(words, a_Dsp_JobResult[v_dsp_QueueId % 10].words, n * sizeof(u16));
  std::memcpy(pp_Param, words, sizeof *pp_Param);
}

L1S_WEAK void dsp13_5ReadDMA() {}

L1S_WEAK void dsp13_6CtrlRxSignaling(t_dsp_RxParam* pp_Param) {
  pp_Param->ProcId = 0x403C;
  pp_Param->QueueType = 0;
}

L1S_WEAK void dsp13_7CtrlTxGPRSNormalBurst(t_dsp_TxGPRSParam* pp_Param) {
  pp_Param->ProcId = 0x6078;
  pp_Param->QueueType = pp_Param->BurstNumber == 0 ? 1 : 7;
}

L1S_WEAK void dsp13_8ReadTx(t_dsp_ReadTxGPRS*) {}
