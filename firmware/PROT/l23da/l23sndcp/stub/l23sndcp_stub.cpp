// Stand-in for the subnetwork dependent convergence until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral. Session
// management's indications get the answer SNDCP gives when it has nothing to negotiate:
// activation, deactivation and modification are confirmed for their NSAPI and a sequence
// indication is answered with the numbers it brought.
#include <cstddef>
#include <cstring>

#include "l23sm.h"
#include "l23sndcp.h"
#include "plh.h"
#include "rtkconf.h"

namespace {
void Answer(const t_MsgHeader* pp_Msg, u16 vp_Op, u16 vp_Length) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(vp_Length));
  std::memcpy(m, pp_Msg, vp_Length);
  m->v_Length = vp_Length;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SN), Rtk_Identity(0, PROCESS_SMR), vp_Op, m);
}

t_RtkState sn_StandIn(t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE && !plh_IsSilent(PROCESS_SN)) {
    const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
    switch (m->v_OperationType) {
      case SNSM_ACT_IND:
      case SNSM_DEACT_IND:
      case SNSM_MOD_IND: {
        // The NSAPI follows the QoS in an activation or modification, leads a deactivation.
        const std::size_t at = m->v_OperationType == SNSM_DEACT_IND ? offsetof(t_snsm_DeactInd, v_Nsapi)
                                                                    : offsetof(t_snsm_ActInd, v_Nsapi);
        if (m->v_Length <= at) break;
        auto* r = static_cast<t_snsm_ActRsp*>(RtkGetMemory(sizeof(t_snsm_ActRsp)));
        r->v_Nsapi = reinterpret_cast<const u8*>(m)[at];
        r->s_Header.v_Length = sizeof(t_snsm_ActRsp);
        const u16 op = m->v_OperationType == SNSM_ACT_IND     ? SNSM_ACT_RSP
                       : m->v_OperationType == SNSM_DEACT_IND ? SNSM_DEACT_RSP
                                                              : SNSM_MOD_RSP;
        Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SN), Rtk_Identity(0, PROCESS_SMR), op, &r->s_Header);
        break;
      }
      case SNSM_SEQ_IND:
        if (m->v_Length >= sizeof(t_snsm_SeqInd)) Answer(m, SNSM_SEQ_RSP, sizeof(t_snsm_SeqRsp));
        break;
      default:
        break;
    }
  }
  return plh_Consume(pp_Obj);
}
}  // namespace

extern const t_OperationDescriptor s_sn_Idle[] = {RTK_DEFAULT_ROW(sn_StandIn, nullptr)};
void sn0_01Init() { plh_CreateInstance(PROCESS_SN); }
