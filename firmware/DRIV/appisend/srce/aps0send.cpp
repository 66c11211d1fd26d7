// The drivers' send to the applications: the router's, once it is installed.
#include "appisend.h"

namespace {
t_aps_Send p_aps_Send = nullptr;          // none until the router starts
t_aps_SendBody p_aps_SendBody = nullptr;  // likewise
}  // namespace

// Installing null is allowed: the null tests below then choose the behaviour used before the
// router's start.
void aps_InstallSend(t_aps_Send pp_Send) { p_aps_Send = pp_Send; }
void aps_InstallSendBody(t_aps_SendBody pp_Send) { p_aps_SendBody = pp_Send; }

u8 aps_SendAppiBody(u8 vp_ProcessTx, u8 vp_ProcessRx, u8 vp_InstanceRx, t_OperationType vp_OpType, const void* pp_Body,
                    u16 vp_Len) {
  if (p_aps_SendBody == nullptr) return 0;
  return p_aps_SendBody(vp_ProcessTx, vp_ProcessRx, vp_InstanceRx, vp_OpType, pp_Body, vp_Len);
}

u8 aps_SendAppiMessage(u8 vp_ProcessTx, u8 vp_InstanceTx, u8 vp_ProcessRx, u8 vp_InstanceRx, t_OperationType vp_OpType,
                       t_MsgHeader* pp_Message) {
  // A null message is refused before either path, so neither the router nor the kernel is handed
  // one; the count is then 0.
  if (pp_Message == nullptr) return 0;
  if (p_aps_Send != nullptr)
    return p_aps_Send(vp_ProcessTx, vp_InstanceTx, vp_ProcessRx, vp_InstanceRx, vp_OpType, pp_Message);
  // Rtk_Identity takes the instance first and the process second, the reverse of this function's
  // parameters, so each pair is swapped here.
  Rtk05_2SendMsgToProcess(Rtk_Identity(vp_InstanceTx, vp_ProcessTx), Rtk_Identity(vp_InstanceRx, vp_ProcessRx),
                          vp_OpType, pp_Message);
  return 1;
}
