// What the placeholder processes of absent modules share: the record of what
// they received, the answers to the environment manager's start requests, the
// handlers their stand-ins (stub/ of each module) put in their tables, and the
// steering of tests and the handset program (plh_stub.h: observers, silence).
// The module is a stand-in as a whole: it goes once no module needs it.
#include "basictypes.h"
#include "din1frame.h"
#include "plh.h"
#include "plh_stub.h"

#include "henseq.h"
#include "hw.h"
#include "rtkconf.h"

t_plh_Record a_plh_Log[PLH_LOG_SIZE];
u32 v_plh_LogCount = 0;
u32 a_plh_Received[RTK_NB_PROCESS];

namespace {
t_plh_Observer* p_Observers = nullptr;  // in the order they were added
bool a_Silent[RTK_NB_PROCESS];

// Every observer, first added first; the next one is taken before the call, so that an observer
// may remove itself.
void Notify(u8 vp_Process, t_RtkObject* pp_Obj) {
  for (t_plh_Observer* o = p_Observers; o != nullptr;) {
    t_plh_Observer* next = o->p_Next;
    if (o->p_Notify) o->p_Notify(vp_Process, pp_Obj);
    o = next;
  }
}
}  // namespace

void plh_stub_AddObserver(t_plh_Observer* pp_Observer) {
  t_plh_Observer** at = &p_Observers;
  for (; *at != nullptr; at = &(*at)->p_Next)
    if (*at == pp_Observer) return;
  pp_Observer->p_Next = nullptr;
  *at = pp_Observer;
}
void plh_stub_RemoveObserver(t_plh_Observer* pp_Observer) {
  for (t_plh_Observer** at = &p_Observers; *at != nullptr; at = &(*at)->p_Next) {
    if (*at == pp_Observer) {
      *at = pp_Observer->p_Next;
      pp_Observer->p_Next = nullptr;
      return;
    }
  }
}
void plh_stub_SetSilent(u8 vp_Process, bool vp_Silent) {
  if (vp_Process < RTK_NB_PROCESS) a_Silent[vp_Process] = vp_Silent;
}
void plh_stub_Reset() {
  while (p_Observers != nullptr) plh_stub_RemoveObserver(p_Observers);
  for (bool& s : a_Silent) s = false;
}
bool plh_IsSilent(u8 vp_Process) { return vp_Process < RTK_NB_PROCESS && a_Silent[vp_Process]; }

void plh_Record(u8 vp_Process, const t_RtkObject* pp_Obj) {
  Notify(vp_Process, const_cast<t_RtkObject*>(pp_Obj));
  t_plh_Record& r = a_plh_Log[v_plh_LogCount++ % PLH_LOG_SIZE];
  r.v_Process = vp_Process;
  r.v_Kind = pp_Obj->v_TypeOfObj;
  r.v_Tick = v_Rtk_TickCounter;
  for (u8& b : r.a_Body) b = 0;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE) {
    const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
    r.v_OperationType = m->v_OperationType;
    r.s_Transmitter = m->s_Transmitter;
    const u8* body = reinterpret_cast<const u8*>(m + 1);
    for (std::size_t i = 0; i + sizeof(t_MsgHeader) < m->v_Length && i < sizeof(r.a_Body); ++i) r.a_Body[i] = body[i];
  } else if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    r.v_OperationType = static_cast<t_OperationType>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
    r.s_Transmitter = static_cast<t_ProcessIdentity>(pp_Obj->u_ReceivedObj.v_TimerID >> 16);
  } else {
    r.v_OperationType = RTK_OP_EVENTS;
    r.s_Transmitter = pp_Obj->u_ReceivedObj.v_Events;
  }
  if (vp_Process < RTK_NB_PROCESS) ++a_plh_Received[vp_Process];
}

namespace {
// Sends `type` with `body` from process `from` to the transmitter of `req`.
void Reply(const t_MsgHeader* req, u8 from, t_OperationType type, const u8* body, u16 len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + len)));
  if (m == nullptr) return;
  auto* dst = reinterpret_cast<u8*>(m + 1);
  for (u16 i = 0; i < len; ++i) dst[i] = body[i];
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), req->s_Transmitter, type, m);
}
// The start requests of the environment manager and their answers.
void AnswerEnv(u8 vp_Process, t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE || plh_IsSilent(vp_Process)) return;
  const t_MsgHeader* req = pp_Obj->u_ReceivedObj.p_Message;
  switch (req->v_OperationType) {
    case MOBI_MIS_MEDIUM_MANAGER_INIT_REQ:
      Reply(req, vp_Process, MOBI_MIS_MEDIUM_MANAGER_INIT_CNF, nullptr, 0);
      break;
    case MOBI_ENV_MEA_INIT_IND:  // volume mounted, directories made
      Reply(req, vp_Process, MOBI_ENV_MEA_INIT_RSP, nullptr, 0);
      break;
    case MAPI_MEA_SHUT_DOWN_APPLI_REQ:  // the stand-in holds no file open
      Reply(req, vp_Process, MAPI_MEA_SHUT_DOWN_APPLI_CNF, nullptr, 0);
      break;
    case MOBI_HBAT_INIT_REQ: {  // battery measured, no battery test
      u8 cnf[3] = {0, 0, 0};
      Reply(req, vp_Process, MOBI_HBAT_INIT_CNF, cnf, sizeof(cnf));
      break;
    }
    default:
      break;
  }
}
// The supervisor start-inits (0x5E00 + (id mod 32) << 3, body {init id, flag} behind the
// 12-octet application-interface header, as every supervisor message): an absent supervisor
// has nothing to read, so it confirms at once {init id, no next id}, in the same layout, when
// the flag (255) asks for an answer.
constexpr u16 k_AppiHeader = 12;
void AnswerStartInit(u8 vp_Process, const t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE || plh_IsSilent(vp_Process)) return;
  const t_MsgHeader* req = pp_Obj->u_ReceivedObj.p_Message;
  if ((req->v_OperationType & 0xFF07) != 0x5E00 || req->v_Length < k_AppiHeader + 2) return;
  const u8* body = reinterpret_cast<const u8*>(req) + k_AppiHeader;
  if (body[1] != 255) return;
  const u8 cnf[k_AppiHeader + 2] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, body[0], 255};
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof cnf));
  if (m == nullptr) return;
  auto* dst = reinterpret_cast<u8*>(m);
  for (u16 i = sizeof(t_MsgHeader); i < sizeof cnf; ++i) dst[i] = cnf[i];
  m->v_Length = sizeof cnf;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, vp_Process), req->s_Transmitter, 0x5E01, m);
}
// The process whose handler runs (set by the dispatcher before the call).
u8 Running() {
  t_ProcessIdentityFields id;
  Rtk05_12GetCurrentProcessIdentity(&id);
  return id.v_ProcessName;
}
}  // namespace

t_RtkState plh_Consume(t_RtkObject* pp_Obj) {
  const u8 process = Running();
  plh_Record(process, pp_Obj);
  AnswerStartInit(process, pp_Obj);
  return nullptr;
}
void plh_ConsumePlain(t_RtkObject* pp_Obj) { plh_Record(Running(), pp_Obj); }
t_RtkState plh_ConsumeAndAnswer(t_RtkObject* pp_Obj) {
  u8 process = Running();
  plh_Record(process, pp_Obj);
  AnswerEnv(process, pp_Obj);
  AnswerStartInit(process, pp_Obj);
  return nullptr;
}
void plh_CreateInstance(u8 vp_Process) {
  u8 id;
  Rtk05_3CreateProcessInstance(vp_Process, &id);
}
// Own-loop placeholder: receives for ever, records and releases.
[[noreturn]] void plh_ReceiveForever(u8 vp_Task, u8 vp_Process) {
  for (;;) {
    t_RtkObject obj{};
    if (RtkReceive(vp_Task, &obj) != RTK_OK) continue;
    plh_Record(vp_Process, &obj);
    if (obj.v_TypeOfObj == RTK_OBJ_MESSAGE) RtkReleaseMemory(obj.u_ReceivedObj.p_Message);
  }
}

// ---- The user interface's AT link ----------------------------------------------------------
namespace {
u8 v_plh_LookState = 1;
// Operation types of the AT parser's family towards the user interface (and their answers).
constexpr u16 k_AtpConnectInd = 0x3403, k_AtpConnectRsp = 0x3404, k_AtpDisconnectInd = 0x340B,
              k_AtpDisconnectRsp = 0x340C, k_AtpProtSwitchInd = 0x342B, k_AtpProtSwitchRsp = 0x3434,
              k_AtpPermissionInd = 0x3463, k_AtpPermissionRsp = 0x3464;
}  // namespace

u8 GetLookState() { return v_plh_LookState; }
void plh_LookStarted() { v_plh_LookState = 0; }
void plh_stub_SetLookState(u8 vp_State) { v_plh_LookState = vp_State; }

bool plh_AtpUiAnswer(u16 vp_Op, const u8* pp_Body, u16 vp_Len, u16* pp_AnswerOp, u8* pp_Answer, u16* pp_AnswerLen) {
  *pp_AnswerLen = 0;
  if (plh_IsSilent(PROCESS_MMI)) return false;  // a silent user interface answers nothing
  switch (vp_Op) {
    case k_AtpConnectInd:  // {medium}: accepted
      *pp_AnswerOp = k_AtpConnectRsp;
      pp_Answer[0] = vp_Len > 0 ? pp_Body[0] : 0;
      *pp_AnswerLen = 1;
      return true;
    case k_AtpDisconnectInd:  // {cause select, cause, medium}: the same back
      *pp_AnswerOp = k_AtpDisconnectRsp;
      for (u16 i = 0; i < 3; ++i) pp_Answer[i] = i < vp_Len ? pp_Body[i] : 0;
      *pp_AnswerLen = 3;
      return true;
    case k_AtpPermissionInd:  // {event}: nothing inhibited
      *pp_AnswerOp = k_AtpPermissionRsp;
      pp_Answer[0] = 0;
      *pp_AnswerLen = 1;
      return true;
    case k_AtpProtSwitchInd:
      *pp_AnswerOp = k_AtpProtSwitchRsp;
      return true;
    default:
      return false;
  }
}
