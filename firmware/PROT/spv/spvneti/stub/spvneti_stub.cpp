// Stand-in for the network supervisor until the module is built: its process
// records what it receives and answers its start-inits; of the access process's
// requests it answers what the start and the switch-off wait for (the start of a
// registration, a deregistration's confirmation). Its functions do nothing.
#include "spvneti.h"

#include "accessi.h"
#include "plh.h"
#include "rtkconf.h"

namespace {
void Answer(const t_MsgHeader* pp_Req, t_OperationType vp_Op) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  if (m == nullptr) return;
  m->v_Length = sizeof(t_MsgHeader);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPN), pp_Req->s_Transmitter, vp_Op, m);
}
t_RtkState Consume(t_RtkObject* pp_Obj) {
  plh_Consume(pp_Obj);
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE || plh_IsSilent(PROCESS_SPN)) return nullptr;
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (m->v_OperationType == SPV_NET_REGISTRATION_REQ) Answer(m, SPV_NET_REGISTRATION_START_IND);
  if (m->v_OperationType == SPV_NET_DEREGISTRATION_REQ) Answer(m, SPV_NET_DEREGISTRATION_CNF);
  return nullptr;
}
}  // namespace

extern const t_OperationDescriptor a_spn_Init[] = {RTK_DEFAULT_ROW(Consume, nullptr)};
void spn0_0Init() { plh_CreateInstance(PROCESS_SPN); }
