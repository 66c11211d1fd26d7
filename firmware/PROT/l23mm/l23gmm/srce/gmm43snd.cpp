// Sending from GMM (process 17, instance 0) and parking the requests that wait
// for the end of an attach or routing-area update.
#include <cstring>

#include "gmm_proc.h"
#include "rtkconf.h"

namespace {
void Fill(t_MsgHeader* pp_Msg, u8 vp_Receiver, u16 vp_Op) {
  pp_Msg->s_Transmitter = Rtk_Identity(0, PROCESS_GMM);
  pp_Msg->s_Receiver = Rtk_Identity(0, vp_Receiver);
  pp_Msg->v_OperationType = vp_Op;
}
}  // namespace

t_MsgHeader* gmm43_00NewMsg(u16 vp_Length) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(vp_Length));
  std::memset(m, 0, vp_Length);
  m->v_Length = vp_Length;
  return m;
}

void gmm43_01PmbP0(u8 vp_Receiver, u16 vp_Op, t_MsgHeader* pp_Msg) {
  Fill(pp_Msg, vp_Receiver, vp_Op);
  Rtk05_10SendFilledMsgToProcess(pp_Msg);
}

void gmm43_02PmbP1(u8 vp_Receiver, u16 vp_Op, t_MsgHeader* pp_Msg) {
  Fill(pp_Msg, vp_Receiver, vp_Op);
  Rtk05_11SendFilledMsgPrioToProcess(pp_Msg);
}

void gmm43_03PrmP0(u8 vp_Receiver, u16 vp_Op, t_MsgHeader* pp_Received) {
  RtkLinkMemory(pp_Received);  // the kernel releases its own hold after the handler
  gmm43_01PmbP0(vp_Receiver, vp_Op, pp_Received);
}

namespace {
// Keeps the received message as a request of GMM to itself in the saved queue:
// it comes back at the next state change.
void Park(t_RtkObject* pp_Obj, u16 vp_Op) {
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  RtkLinkMemory(m);
  m->s_Transmitter = Rtk_Identity(0, PROCESS_GMM);
  m->s_Receiver = Rtk_Identity(0, PROCESS_GMM);
  m->v_OperationType = vp_Op;
  RtkSaveMsgQueue(Rtk_ClusterOf(m), RTK_OBJ_MESSAGE);  // the kernel queues pool blocks
}
}  // namespace

void gmm38_01GmGmMmLauPendingReq(t_RtkObject* pp_Obj) {
  if (v_gmm_MmLauPendingReq != 0) return;  // one location-update request at most
  Park(pp_Obj, GMGM_MM_LAU_PENDING_REQ);
  ++v_gmm_MmLauPendingReq;
}

void gmm38_02GmGmSmEstPendingReq(t_RtkObject* pp_Obj) {
  Park(pp_Obj, GMGM_SM_EST_PENDING_REQ);
  ++v_gmm_SmEstPendingReq;
}

void gmm38_03GmGmMmRePostLauPendingReq() {
  if (v_gmm_MmLauPendingReq != 0) return;
  gmm43_01PmbP0(PROCESS_GMM, GMGM_MM_LAU_PENDING_REQ, gmm43_00NewMsg(sizeof(t_MsgHeader)));
  ++v_gmm_MmLauPendingReq;
}
