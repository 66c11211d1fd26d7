// AT parser: the line between command mode and online data. The serial medium
// switch hands the PC's octets to the data path (the PPP server for a packet
// session, the data service manager for a circuit-switched call) and back;
// DTR (as &D says) and the "+++" escape with its guard times (the switch's
// detection) bring the line back to command mode.
#include <cstring>

#include "atppriv.h"
#include "mis.h"
#include "rtkconf.h"

namespace {

t_RtkState CurrentState() {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_ATP_PS, 0, &s);
  return s;
}

}  // namespace

void atp12_SetPath(u8 vp_Path) {
  if (v_atp_ManTransactionId == 0xFF) return;
  t_mis_Status r{};
  r.v_Port = v_atp_ManTransactionId;
  r.v_StatusSelect = MIS_STATUS_SELECT_MODE;
  r.v_StatusValue = vp_Path;
  atp5_351SendOutgoingMsg(PROCESS_ATPCTM, 0, PROCESS_MIS, 0, MOBI_MIS_STATUS_REQ,
                          atp_NewMsg(sizeof(t_MsgHeader), reinterpret_cast<const u8*>(&r) + sizeof(t_MsgHeader),
                                     sizeof r - sizeof(t_MsgHeader)));
}

// atp1_6MisStatusInd: DTR dropped (value 22) or the escape sequence (23).
t_RtkState atp1_6MisStatusInd(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (m->v_Length < sizeof(t_mis_Status)) return nullptr;
  t_mis_Status r;
  std::memcpy(&r, m, sizeof r);
  if (r.v_StatusSelect != 1) return nullptr;
  const t_RtkState s = CurrentState();
  const bool v_Data = s == a_atp_Data;
  if (r.v_StatusValue == MIS_ESC_PLUS) {
    if (!v_Data) return nullptr;
    atp12_SetPath(ATP_PATH_COMMAND);
    atp1_102SendResult(ATP_OK, ATP_RSP_PLAIN);
    return a_atp_Idle;
  }
  if (r.v_StatusValue != MIS_ESC_DTR) return nullptr;
  switch (atp_Field(ATP_BLK_BITFIELDS1, 25, 2)) {
    case 1:  // &D1: command mode, the session kept
      if (!v_Data) return nullptr;
      atp12_SetPath(ATP_PATH_COMMAND);
      atp1_102SendResult(ATP_OK, ATP_RSP_PLAIN);
      return a_atp_Idle;
    case 2:  // &D2: the sessions are closed; NO CARRIER follows their end
      if (atp5_133CloseAllContexts(8) > 0) return nullptr;
      if (!v_Data) return nullptr;
      atp12_SetPath(ATP_PATH_COMMAND);
      atp1_102SendResult(ATP_NO_CARRIER, ATP_RSP_PLAIN);
      return a_atp_Idle;
    default:  // &D0: ignored
      return nullptr;
  }
}
