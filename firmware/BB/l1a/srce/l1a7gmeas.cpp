// L1A's GPRS handlers for the measurement and reading orders of RR and the
// MAC's repeat allocation: each stores its parameters in the packet context
// and posts one order on the mode queue.
#include <cstring>
#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1a_mp.h"
#include "l1a_pack.h"
#include "l1a_prim.h"
#include "l1a_task.h"

#include "din3def.h"

namespace {
constexpr u8 L1A_MODE_TRANSFER = 7;
constexpr u8 MF_51 = 0, MF_52 = 1;
}  // namespace

void l1a8_0ExtMeasReq(Msg_t* pp_Msg) {
  const t_l1a_ExtMeasParam& p = pp_Msg->Body.Ph_PackExtMeasReq.ExtMeasParam;
  auto* r = static_cast<t_pack_ext_meas_req*>(l1a2_17FifoAlloc(MP_pack_ext_meas_req));
  if (r == nullptr) return;
  const u8 n = p.NbMeas_EM <= L1_EXT_MEAS_MAX ? p.NbMeas_EM : L1_EXT_MEAS_MAX;
  r->int_arfcn = p.IntArfcn_EM;
  r->nb_meas = n;
  for (u8 i = 0; i < n; ++i) r->arfcn[i] = p.ArfcnList_EM[i];
  l1a2_16FifoSend(r);
}

void l1a8_4NcMeasReq(Msg_t* pp_Msg) {
  const t_l1a_NC_MeasParam& p = pp_Msg->Body.Ph_PackNc12MeasReq.NC_MeasParam;
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k != nullptr) k->NC_MeasParam = p;
  auto* r = static_cast<t_pack_nc12_meas_req*>(l1a2_17FifoAlloc(MP_pack_nc12_meas_req));
  if (r == nullptr) return;
  r->nc_meas_param = {p.NC_Mode, p.NC_ReportingPeriod_I, p.NC_ReportingPeriod_T};
  l1a2_16FifoSend(r);
}

void l1a8_5PsiDecodeReq(Msg_t* pp_Msg) {
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k == nullptr || k->MultiframeConfig != MF_52) {
    // No PBCCH on the 51-multiframe: refused, nothing read.
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_PSI_ON_51);
    return;
  }
  const t_l1a_PSI_Decoding& p = pp_Msg->Body.Ph_PackPsiDecodeReq.PSI_Decoding;
  k->PSI_Decoding = p;
  auto* r = static_cast<t_pack_psi_decode_req*>(l1a2_17FifoAlloc(MP_pack_psi_decode_req));
  if (r == nullptr) return;
  r->psi_to_decode.period_start = p.PSI_DecodingMode;
  r->psi_to_decode.psi_to_decode = p.PSI_ToDecode;
  r->psi_to_decode.hr_lr[0] = p.PSI_HR_BitMap;
  for (u8 i = 0; i < 4; ++i) r->psi_to_decode.hr_lr[1 + i] = p.PSI_LR_BitMap[i];
  l1a2_16FifoSend(r);
}

void l1a8_9SiDecodeReq(Msg_t* pp_Msg) {
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k == nullptr || k->MultiframeConfig != MF_51) {
    // System information of a PBCCH cell comes in PSI: refused, nothing read.
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_SI_ON_52);
    return;
  }
  const t_l1a_SI_Decoding& p = pp_Msg->Body.Ph_PackSiDecodeReq.SI_Decoding;
  k->SI_Decoding = p;
  if (v_l1a_Mode == L1A_MODE_TRANSFER) {
    // In transfer the serving BCCH is read by the cell sequencer.
    if (p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr) {
      p_l1a_MainCell->Near->SIToDecode.SysInfoMap = p.SI_ToDecode;
      p_l1a_MainCell->Near->SIToDecode.SysInfoMode = p.SI_DecodingMode;
    }
    return;
  }
  auto* r = static_cast<t_pack_si_decode_req*>(l1a2_17FifoAlloc(MP_pack_si_decode_req));
  if (r == nullptr) return;
  r->si_to_decode = {p.SI_ToDecode, p.SI_DecodingMode};
  l1a2_16FifoSend(r);
}

void l1a8_12RepeatAllocReq(Msg_t* pp_Msg) {
  const t_l1a_Macph_PackRepeatAllocReq& q = pp_Msg->Body.Macph_PackRepeatAllocReq;
  if (s_l1a_TimerListCtx.PackTransfer.p_In != nullptr) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_REPEAT_WHILE_HELD);
    return;
  }
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (q.FN_Modulo42432 != L1A_START_NONE) {
    l1a9_13ComputeNextAllocStartTime(q.FN_Modulo42432);
    s_l1a_TimerListCtx.PackRepeatAlloc.State = 1;
    auto* r = static_cast<t_pack_start_repeat_alloc_req*>(l1a2_17FifoAlloc(MP_pack_start_repeat_alloc_req));
    if (r == nullptr) return;
    r->packet_ta = {q.Packet_TA.TA, q.Packet_TA.UL_TA_Index, q.Packet_TA.UL_TA_TN, q.Packet_TA.DL_TA_Index,
                    q.Packet_TA.DL_TA_TN};
    std::memcpy(r->gamma, q.Gamma, sizeof r->gamma);
    r->alpha = q.Alpha;
    r->ts_override = q.TsOverride;
    r->fn_modulo42432 = q.FN_Modulo42432;
    l1a2_16FifoSend(r);
    return;
  }
  if (k != nullptr) k->FixedConcatParam.FixedUlStartTime = k->FixedConcatParam.OldFixedUlStartTime;
  if (s_l1a_TimerListCtx.PackRepeatAlloc.State != 1) return;
  auto* r = static_cast<t_pack_stop_repeat_alloc_req*>(l1a2_17FifoAlloc(MP_pack_stop_repeat_alloc_req));
  if (r == nullptr) return;
  r->fn_modulo42432 = q.FN_Modulo42432;
  l1a2_16FifoSend(r);
}
