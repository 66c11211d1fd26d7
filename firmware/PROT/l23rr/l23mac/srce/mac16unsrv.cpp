// Inputs a state's rows did not serve. The state's lists (mac16inputs.cpp) decide first: dropped
// silently or reported. An input of no list is reported (non-blocking) and dropped when it comes
// from outside the handset's control (the network's messages through the RLC downlink, layer 1's
// answers, a timer racing its stop) or is one some state serves (a straggler that crossed a state
// change; a request that waits for an answer is refused with cause 18). Only an input no state
// serves is a blocking unexpected event: no module should send it.
#include "l1a_mp.h"
#include "mac_dwproc.h"

namespace {

// A row of the state's own table (up to its continuation) names the type.
bool TableServes(t_RtkState vp_State, t_OperationType vp_Op) {
  for (const t_OperationDescriptor* row = vp_State;
       row->s_OperationType != RTK_OP_CONTINUE && row->s_OperationType != RTK_OP_DEFAULT; ++row)
    if (row->s_OperationType == vp_Op) return true;
  return false;
}

bool SomeStateServes(t_OperationType vp_Op) {
  for (const t_mac_StateNumber& s : a_mac_StateNumbers)
    if (TableServes(s.state, vp_Op)) return true;
  for (const t_mac_StateInputs& r : a_mac_StateInputs)
    if (mac16_01ListHolds(r.p_Saved, vp_Op)) return true;
  return false;
}

// The network's messages (through the RLC downlink's filters) and layer 1's answers.
bool FromOutside(t_OperationType vp_Op) {
  if (vp_Op >= RAL_PEER_DW_ASSIGN_REQ && vp_Op <= RAL_PEER_QUEUING_NOTIFICATION_REQ && (vp_Op & 7) == 0) return true;
  if (vp_Op >= MACPH_PACK_ALOHA_52_IND && vp_Op <= MACPH_PACK_TEST_MODE_CNF) return true;
  return vp_Op == MP_pack_tx_PDCH_cnf || vp_Op == MP_pack_tx_PDCH_rej;
}

// Layer 1's answer for a block of block identifier 1 (a control block RR asked MAC to send).
bool RrBlockAnswer(const t_RtkObject* pp_Obj) {
  if (mac05_53Body(pp_Obj, sizeof(t_l1s_Header) - sizeof(t_MsgHeader)) == nullptr) return false;
  const void* m = pp_Obj->u_ReceivedObj.p_Message;
  return static_cast<const t_l1s_Header*>(m)->v_message_id == 1;
}

void Release(u8* pp_Buffer) {
  if (pp_Buffer != nullptr) RtkReleaseMemory(pp_Buffer);
}

}  // namespace

const t_mac_StateInputs* mac16_00StateInputs(u8 vp_StateNumber) {
  for (const t_mac_StateInputs& r : a_mac_StateInputs)
    if (r.v_StateNumber == vp_StateNumber) return &r;
  return nullptr;
}

bool mac16_01ListHolds(const t_OperationType* pp_List, t_OperationType vp_Op) {
  if (pp_List == nullptr) return false;
  for (; *pp_List != RTK_SAVE_LIST_END; ++pp_List)
    if (*pp_List == vp_Op) return true;
  return false;
}

void mac16_03ReleaseHandedBuffers(const t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  switch (pp_Obj->u_ReceivedObj.p_Message->v_OperationType) {
    case RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ:
      if (const auto* r = mac_BodyAs<t_mac_RamImmediateAssignForDwReq>(pp_Obj)) {
        Release(r->p_ImmediateAssignment1);
        Release(r->p_ImmediateAssignment2);
      }
      break;
    case RAM_PDCH_ASSIGN_FOR_DW_REQ:
      if (const auto* r = mac_BodyAs<t_mac_RamPdchAssignReq>(pp_Obj)) Release(r->p_PdchAssignment);
      break;
    case RAA_START_MAC_PROCEDURE_RSP:
      if (const auto* r = mac_BodyAs<t_mac_RaaStartMacProcedureRsp>(pp_Obj)) mac05_59ReleaseStartRsp(r);
      break;
    default:
      break;
  }
}

t_RtkState mac16_02Unserved(t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    mac07_01NoBlockingUnexpectedEvent(pp_Obj);  // a timer that ran out as it was being stopped
    return nullptr;
  }
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE) {
    mac07_00BlockingUnexpectedEvent(pp_Obj);
    return nullptr;
  }
  const t_OperationType op = pp_Obj->u_ReceivedObj.p_Message->v_OperationType;
  // Layer 1's answer to a control block of RR's is RR's answer, whatever MAC does meanwhile.
  if ((op == MP_pack_tx_PDCH_cnf || op == MP_pack_tx_PDCH_rej) && RrBlockAnswer(pp_Obj)) {
    return op == MP_pack_tx_PDCH_cnf ? mac07_22MpPackTxPdchCnf(pp_Obj) : mac07_23MpPackTxPdchRej(pp_Obj);
  }
  const t_mac_StateInputs* row = mac16_00StateInputs(mac00_01GetMacStateNumber());
  if (row != nullptr && mac16_01ListHolds(row->p_Ignored, op)) {
    mac16_03ReleaseHandedBuffers(pp_Obj);
    return nullptr;
  }
  if ((row != nullptr && mac16_01ListHolds(row->p_Reported, op)) || FromOutside(op)) {
    mac07_01NoBlockingUnexpectedEvent(pp_Obj);
    mac16_03ReleaseHandedBuffers(pp_Obj);
    return nullptr;
  }
  if (!SomeStateServes(op)) {
    mac16_03ReleaseHandedBuffers(pp_Obj);
    mac07_00BlockingUnexpectedEvent(pp_Obj);
    return nullptr;
  }
  mac07_01NoBlockingUnexpectedEvent(pp_Obj);
  mac16_03ReleaseHandedBuffers(pp_Obj);
  if (op == RAL_UP_TBF_ESTABLISH_REQ) mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_NOT_READY);
  if (op == RAM_SEND_CTRL_BLOCK_REQ) mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, MAC_CAUSE_NOT_READY);
  return nullptr;
}
