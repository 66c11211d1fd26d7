// Stand-in for the fax adaptation until the module is built: it records what it receives and
// confirms the data service manager's open request (a silent placeholder only records); its
// frame steps carry nothing and it takes the three radio rates of a channel mode change.
#include "fax.h"

#include "plh.h"
#include "rtkconf.h"

namespace {
t_RtkState Request(t_RtkObject* pp_Obj) {
  plh_Consume(pp_Obj);
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE || plh_IsSilent(PROCESS_FAX)) return nullptr;
  if (pp_Obj->u_ReceivedObj.p_Message->v_OperationType != FAX_OPEN_REQ) return nullptr;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader) + 1));
  m->v_Length = sizeof(t_MsgHeader) + 1;
  *reinterpret_cast<u8*>(m + 1) = 1;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_FAX), Rtk_Identity(0, PROCESS_DSM), FAX_OPEN_CNF, m);
  return nullptr;
}
}  // namespace

extern const t_OperationDescriptor s_fax_Close[] = {
    RTK_DEFAULT_ROW(Request, nullptr),
};
void fax0_01Init() { plh_CreateInstance(PROCESS_FAX); }
void fax9_01Up() {}
void fax10_01Dn() {}
bool fax12_05Modify(u8 vp_ChannelMode) { return vp_ChannelMode == 3 || vp_ChannelMode == 11 || vp_ChannelMode == 19; }
