// Stand-in for the radio link protocol until the module is built: it records what it receives
// and answers the data service manager's requests as a link whose peer agrees to everything
// would (open, XID echoed as the response, connection by UA, disconnection, reset); a silent
// placeholder only records. Its frame steps carry nothing.
#include <cstring>

#include "l23rlp.h"

#include "plh.h"
#include "rtkconf.h"

namespace {
void Answer(u16 vp_Op, const u8* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Len)));
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Len);
  if (vp_Len > 0) std::memcpy(m + 1, pp_Body, vp_Len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_RLP), Rtk_Identity(0, PROCESS_DSM), vp_Op, m);
}

t_RtkState Request(t_RtkObject* pp_Obj) {
  plh_Consume(pp_Obj);
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE || plh_IsSilent(PROCESS_RLP)) return nullptr;
  const t_MsgHeader* in = pp_Obj->u_ReceivedObj.p_Message;
  switch (in->v_OperationType) {
    case RLP_OPEN_REQ:
      Answer(RLP_OPEN_CNF, nullptr, 0);
      break;
    case RLP_XID_REQ: {
      u8 xid[8] = {};
      const u16 n = in->v_Length > sizeof(t_MsgHeader) ? static_cast<u16>(in->v_Length - sizeof(t_MsgHeader)) : 0;
      std::memcpy(xid, in + 1, n < sizeof xid ? n : sizeof xid);
      xid[0] = 1;  // a response
      Answer(RLP_XID_IND, xid, sizeof xid);
      break;
    }
    case RLP_CONNECT_REQ: {
      const u8 ua = 1;
      Answer(RLP_CONNECT_CNF, &ua, 1);
      break;
    }
    case RLP_DISCONNECT_REQ:
      Answer(RLP_DISCONNECT_CNF, nullptr, 0);
      break;
    case RLP_RESET_REQ:
      Answer(RLP_RESET_CNF, nullptr, 0);
      break;
    default:
      break;
  }
  return nullptr;
}
}  // namespace

extern const t_OperationDescriptor s_rlp_Close[] = {
    RTK_DEFAULT_ROW(Request, nullptr),
};
void rlp0_01Init() { plh_CreateInstance(PROCESS_RLP); }
void rlp13_18XidParameters(const st_dsm_XidParameters*) {}
void rlp11_01ReadyInd() {}
void rlp13_20DownlinkData() {}
void l2r0_01Up() {}
void rlp13_21PauseReq() {}
void rlp13_22ResumeReq() {}
