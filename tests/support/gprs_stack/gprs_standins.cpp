// The gprs_stack program in the data call manager's place (gprs_standins.h). The firmware's data
// call manager (process 49) is linked as in `handset`; once its instances exist, every one of
// them, and the process, takes the program's state: each object the process receives is given
// to the program and then recorded as a placeholder records it. The first object is the
// program's own start, sent once the displacement is done.
#include "gprs_standins.h"

#include <cstring>

#include "dcmi.h"
#include "plh.h"
#include "process_takeover.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "spvneti.h"
#include "upv0fct.h"

namespace {

constexpr t_OperationType kStartOp = 0x7E10;
bool g_packet_service = false;
u8 g_host = PROCESS_DCM;

t_RtkState Take(t_RtkObject* pp_Obj);
const t_OperationDescriptor a_gprsstack_Dcm[] = {RTK_DEFAULT_ROW(Take, nullptr)};

// The manager's controller told that the packet service is there, as the network supervisor's
// availability indication tells it (its own row handles the message).
void ReportPacketService() {
  constexpr u16 size = UPV_APPI_HEADER_SIZE + 4;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(size));
  std::memset(m, 0, size);
  m->v_Length = size;
  m->v_OperationType = APPI_NET_GPRS_AVAILABILITY_IND;
  m->s_Transmitter = Rtk_Identity(0, PROCESS_SPN);
  m->s_Receiver = Rtk_Identity(0, PROCESS_DCM);
  reinterpret_cast<u8*>(m)[UPV_APPI_HEADER_SIZE] = DCM_GPRS_AVAILABLE;
  t_RtkObject obj{};
  obj.v_TypeOfObj = RTK_OBJ_MESSAGE;
  obj.u_ReceivedObj.p_Message = m;
  for (const t_OperationDescriptor* row = a_dcm_Controller; row->s_OperationType != RTK_OP_DEFAULT; ++row)
    if (row->s_OperationType == APPI_NET_GPRS_AVAILABILITY_IND && row->u_FsmPtr.p_Handler)
      row->u_FsmPtr.p_Handler(&obj);
  RtkReleaseMemory(m);
}

t_RtkState Take(t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE && pp_Obj->u_ReceivedObj.p_Message->v_OperationType == kStartOp) {
    if (g_packet_service && g_host == PROCESS_DCM) ReportPacketService();
    gprs_stack::Start();
    return nullptr;
  }
  const t_RtkState next = plh_Consume(pp_Obj);
  gprs_stack::Take(pp_Obj);
  return next;
}

// The program's start, once it has the manager's place: the first object it takes.
void SendStart() {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  std::memset(m, 0, sizeof *m);
  m->v_Length = sizeof *m;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, g_host), Rtk_Identity(0, g_host), kStartOp, m);
}

}  // namespace

void gprs_stack::TakeDcmPlace() { app::take_process_over(PROCESS_DCM, DCM_NB_INSTANCES, a_gprsstack_Dcm, SendStart); }
void gprs_stack::ReportPacketServiceAvailable() { g_packet_service = true; }
void gprs_stack::TakeAppPlace() {
  g_host = PROCESS_WCTR;
  app::take_process_over(PROCESS_WCTR, 1, a_gprsstack_Dcm, SendStart);
}
u8 gprs_stack::Host() { return g_host; }
