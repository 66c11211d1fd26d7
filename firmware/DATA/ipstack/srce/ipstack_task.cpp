// The IP task (process 37 in task 13): its loop over messages, task events and timer expiries,
// the run requests it sends itself, the driver slots, the application table and the reports
// of driver up, down and failure to the data call manager.
#include <cstring>
#include <new>

#include "basictypes.h"
#include "din3def.h"
#include "dmm.h"
#include "enip.h"
#include "enip_err.h"
#include "ipstack.h"
#include "l23sndcp.h"
#include "rtkconf.h"
#include "rtkgener.h"

u8 TASK_PPP = 0;
os_mutex gStackMutex = 0;
t_IPApplTaskDB gStackTaskId[ENIP_NB_APPLICATIONS];
TIPDriver* gPPP[ENIP_NB_DRIVERS];
IPAddress gPPPLocalIP[ENIP_NB_DRIVERS];
IPAddress gPPPRemoteIP[ENIP_NB_DRIVERS];
TOSHelpConfig gPPPLinkConfig[ENIP_NB_DRIVERS];
TStream gPPPStream[ENIP_NB_DRIVERS];
TIPDriverInfo gIPDriverInfo[ENIP_NB_DRIVERS];
bool gfPPPLinkOpened[ENIP_NB_DRIVERS];

namespace {
// The link record of a slot: only ever cleared.
struct TPPPLink {
  u32 a_Words[4];
};
TPPPLink gPPPLink[ENIP_NB_DRIVERS];

void FreeEntry(t_IPApplTaskDB& e) {
  e.ipa_ntype = ENIP_NTYPE_FREE;
  e.ipa_nsapi = 0;
  e.ipa_pid = e.ipa_dcm_pid = ENIP_NO_PID;
  e.ipa_app_iid = e.ipa_dcm_iid = ENIP_NO_PID;
  e.ipa_drv_id = 0;
  e.ipa_if_id = 0;
}

void ClearSlot(u8 n) {
  gPPP[n] = nullptr;
  gPPPLocalIP[n] = gPPPRemoteIP[n] = 0;
  std::memset(&gPPPLinkConfig[n], 0, sizeof gPPPLinkConfig[n]);
  std::memset(&gPPPStream[n], 0, sizeof gPPPStream[n]);
  std::memset(&gIPDriverInfo[n], 0, sizeof gIPDriverInfo[n]);
  gIPDriverInfo[n].itsLocalIP = ENIP_NO_ADDRESS;
  gfPPPLinkOpened[n] = false;
  gPPPLink[n] = {};
}

// A run's answer: again at once, at its first timer, or nothing to wait for.
void Reschedule(TModule* pp_Module, u32 vp_Delay, u16 vp_Timer) {
  if (vp_Delay == 0)
    enip_module_post_run(pp_Module);
  else if (vp_Delay != ENIP_DELAY_NONE)
    enip_SetTimer(vp_Timer, vp_Delay);
}

void HandleInternal(const t_MsgHeader* pp_Msg, bool* pp_Stop) {
  if (pp_Msg->v_Length < offsetof(t_ipstack_InternalInd, v_EnipId) + 1) return;
  const auto* m = reinterpret_cast<const t_ipstack_InternalInd*>(pp_Msg);
  switch (m->v_Event) {
    case IPSTACK_EV_STOP:
      *pp_Stop = true;
      break;
    case IPSTACK_EV_RUN_DRIVER:
      PPP_RunProc(m->v_EnipId);
      break;
    case IPSTACK_EV_RUN_IP:
      IP_RunProc();
      break;
    case IPSTACK_EV_CLEANUP:
      os_get_mutex(gStackMutex);
      enip_stack_cleanup();
      os_release_mutex(gStackMutex);
      break;
    default:
      break;
  }
}
}  // namespace

void RtkTaskIPStack() {
  init_ipstack();
  run_ipstack();
  // Stopped: what still arrives is taken and given back.
  for (;;) {
    t_RtkObject obj{};
    if (RtkReceive(TASK_PPP, &obj) == RTK_OK && obj.v_TypeOfObj == RTK_OBJ_MESSAGE)
      RtkReleaseMemory(obj.u_ReceivedObj.p_Message);
  }
}

void init_ipstack() {
  TASK_PPP = RtkCurrentTask();
  _bsd_stack_init();
}

void run_ipstack() {
  for (u8 n = 0; n < ENIP_NB_DRIVERS; ++n) ClearSlot(n);
  enip_ip_init(IP_PostRunProc);
  bool stop = false;
  while (!stop) {
    t_RtkObject obj{};
    obj.v_UserEventMask = 0xFFFF;
    RtkWaitEvSysMsg(TASK_PPP, &obj);
    din3_KickWatchdog();
    if (obj.v_TypeOfObj == RTK_OBJ_MESSAGE) {
      t_MsgHeader* m = obj.u_ReceivedObj.p_Message;
      if (m->v_OperationType == IPSTACK_INTERNAL_IND)
        HandleInternal(m, &stop);
      else if (m->v_OperationType == SN_NPDU_IND)
        SNDCP_RunProc(m);
      RtkReleaseMemory(m);
    } else if (obj.v_TypeOfObj == RTK_OBJ_EVENTS) {
      const u16 events = obj.u_ReceivedObj.v_Events;
      RtkClearEvents(events);
      if (events & (1u << IPSTACK_LINK_EVENT)) Link_RunProc(false);
    } else if (obj.v_TypeOfObj == RTK_OBJ_TIMER) {
      const t_TimerID id = obj.u_ReceivedObj.v_TimerID;
      Rtk8_ClearTimer(id);
      const u16 code = static_cast<u16>(id & 0xFFFF);
      if ((code >> 8) == (IPSTACK_TIMER_DRIVER >> 8))
        PPP_RunProc(static_cast<u8>(code & 0xFF));
      else if ((code >> 8) == (IPSTACK_TIMER_IP >> 8))
        IP_RunProc();
    }
  }
  enip_ip_term();
  os_close();
}

void PostMessage(u8 vp_ToPid, u8 vp_Event, u8 vp_EnipId) {
  auto* m = static_cast<t_ipstack_InternalInd*>(RtkGetMemory(sizeof(t_ipstack_InternalInd)));
  m->v_Event = vp_Event;
  m->v_EnipId = vp_EnipId;
  m->a_Spare[0] = m->a_Spare[1] = 0;
  m->s_Header.v_Length = sizeof(t_ipstack_InternalInd);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_PPP), Rtk_Identity(0, vp_ToPid), IPSTACK_INTERNAL_IND, &m->s_Header);
}

// A tick is two TDMA frames of 4.615 ms; even 1 ms waits one tick.
u32 enip_ms_to_ticks(u32 aMsCount) { return static_cast<u32>(u64{aMsCount} * 1000u / 4615u / 2u + 1u); }

void enip_SetTimer(u16 aTimerID, u32 aMsCount) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_PPP), aTimerID), TASK_PPP, enip_ms_to_ticks(aMsCount),
                RTK_TIMER_ONE_SHOT, 0);
}

void IP_RunProc() {
  u32 delay = ENIP_DELAY_NONE;
  enip_module_run(&gIP.itsModule, &delay);
  Reschedule(&gIP.itsModule, delay, IPSTACK_TIMER_IP);
}

void IP_PostRunProc(TModule*) { PostMessage(PROCESS_PPP, IPSTACK_EV_RUN_IP, 0); }

u8 PPP_AttachDriver(TIPDriver* pp_Driver) {
  for (u8 n = 0; n < ENIP_NB_DRIVERS; ++n) {
    if (gPPP[n]) continue;
    gPPP[n] = pp_Driver;
    pp_Driver->itsModule.itsPostRunProc = PPP_PostRunProc;
    pp_Driver->itsModule.itsAuto.itsNotificationProc = PPP_AutoNotifyProc;
    return n;
  }
  return ENIP_NO_SLOT;
}

void PPP_RunProc(u8 vp_Slot) {
  if (vp_Slot >= ENIP_NB_DRIVERS || !gPPP[vp_Slot]) return;
  TModule* m = &gPPP[vp_Slot]->itsModule;
  u32 delay = ENIP_DELAY_NONE;
  const u16 timer = static_cast<u16>(IPSTACK_TIMER_DRIVER + vp_Slot);
  if (enip_module_run(m, &delay) != ENIP_CLASS_DOWN) {
    Reschedule(m, delay, timer);
    return;
  }
  // The driver is down: the slot is dismantled and the stack asked to clean up.
  PPP_ReleaseSlot(vp_Slot);
}

void PPP_ReleaseSlot(u8 vp_Slot) {
  if (vp_Slot >= ENIP_NB_DRIVERS || !gPPP[vp_Slot]) return;
  RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_PPP), static_cast<u16>(IPSTACK_TIMER_DRIVER + vp_Slot)));
  enip_ip_unregister_driver(gIPDriverInfo[vp_Slot].itsRegistrationID);
  os_link_down(vp_Slot, &gPPPLinkConfig[vp_Slot]);
  os_free(gPPP[vp_Slot]);
  ClearSlot(vp_Slot);
  PostMessage(PROCESS_PPP, IPSTACK_EV_CLEANUP, 0);
}

void PPP_PostRunProc(TModule* pp_Module) {
  const u8 n = PPP_GetInstanceId(pp_Module);
  if (n != ENIP_NO_SLOT) PostMessage(PROCESS_PPP, IPSTACK_EV_RUN_DRIVER, n);
}

u8 PPP_GetInstanceId(const TModule* pp_Module) {
  for (u8 n = 0; n < ENIP_NB_DRIVERS; ++n)
    if (gPPP[n] && &gPPP[n]->itsModule == pp_Module) return n;
  return ENIP_NO_SLOT;
}

void PPP_AutoNotifyProc(TModule* pp_Module, AutoNotification vp_Notification) {
  const u8 n = PPP_GetInstanceId(pp_Module);
  if (n == ENIP_NO_SLOT) return;
  if (vp_Notification == ENIP_NOTIFY_UP && !_bsd_ip_register_driver(n)) vp_Notification = ENIP_NOTIFY_GOING_DOWN;
  for (u8 i = 0; i < ENIP_NB_APPLICATIONS; ++i) {
    t_IPApplTaskDB& e = gStackTaskId[i];
    if (e.ipa_pid == ENIP_NO_PID || e.ipa_drv_id != n) continue;
    if (vp_Notification == ENIP_NOTIFY_UP) {
      e.ipa_if_id = static_cast<u16>(gIPDriverInfo[n].itsIFIndex);
      PostMessageToApp(IPSTACK_EV_LINK_UP, ENIP_NO_ADDRESS, i, false);
    } else if (vp_Notification == ENIP_NOTIFY_GOING_DOWN) {
      e.ipa_fcause = gPPP[n]->itsFailureCause;
      enip_set_bsderrno(&e);
      PostMessageToApp(IPSTACK_EV_LINK_FAILURE, ENIP_NO_ADDRESS, i, false);
    } else if (vp_Notification == ENIP_NOTIFY_DOWN) {
      PostMessageToApp(IPSTACK_EV_LINK_DOWN, ENIP_NO_ADDRESS, i, false);
      FreeEntry(e);
      if (e.ipa_fcause == PPP_FC_LOCAL_CLOSE) e.ipa_fcause = PPP_FC_NONE;
    }
  }
}

void enip_set_bsderrno(t_IPApplTaskDB* pp_Entry) {
  switch (pp_Entry->ipa_fcause) {
    case PPP_FC_PEER_TERMINATE:
      pp_Entry->ipa_bsd_errno = 211;
      break;
    case PPP_FC_AUTH_REFUSED:
    case 4:
    case PPP_FC_NEGOTIATION:
      pp_Entry->ipa_bsd_errno = 217;
      break;
    case PPP_FC_NO_ANSWER:
      pp_Entry->ipa_bsd_errno = 216;
      break;
    case PPP_FC_NO_CREDENTIALS:
      pp_Entry->ipa_bsd_errno = 219;
      break;
    default:
      pp_Entry->ipa_bsd_errno = 212;
      break;
  }
}

void PostMessageToApp(u8 vp_Event, u32 vp_Handle, u8 vp_AppInstance, bool afToApplication) {
  if (vp_AppInstance >= ENIP_NB_APPLICATIONS) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ENIP_ERR_CODE_BAD_APP);
    return;
  }
  const t_IPApplTaskDB& e = gStackTaskId[vp_AppInstance];
  const u8 pid = afToApplication ? e.ipa_pid : e.ipa_dcm_pid;
  const u8 iid = afToApplication ? e.ipa_app_iid : e.ipa_dcm_iid;
  if (pid == ENIP_NO_PID) return;  // nobody to tell
  PostNotification(vp_Event, vp_Handle, vp_AppInstance, Rtk_Identity(iid, pid));
}

void PostNotification(u8 vp_Event, u32 vp_Handle, u32 vp_AppInstance, t_ProcessIdentity sp_To) {
  constexpr u16 size = sizeof(t_MsgHeader) + sizeof(t_tcpip_SockNotificationInd);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(size));
  m->v_Length = size;
  auto* b = reinterpret_cast<t_tcpip_SockNotificationInd*>(m + 1);
  b->v_SocketId = vp_Handle;
  b->v_AppInstance = vp_AppInstance;
  b->v_Event = vp_Event;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_PPP), sp_To, IPSTACK_NOTIFICATION_IND, m);
}

void _bsd_stack_init() {
  if (gStackMutex == 0) gStackMutex = os_create_mutex();
  for (t_IPApplTaskDB& e : gStackTaskId) {
    FreeEntry(e);
    e.ipa_fcause = PPP_FC_NONE;
    e.ipa_bsd_errno = ENIP_BSD_NOT_ATTACHED;
  }
  for (u8 n = 0; n < ENIP_NB_DRIVERS; ++n) ClearSlot(n);
  dmm0_3Register(ENIP_POOL_GPRS, ipstack_dmm_gprs_fc);
}

u8 enip_appl_attach(u16 vp_NType, u16 vp_Nsapi, t_ProcessIdentity sp_App, t_ProcessIdentity sp_Dcm, u8 vp_Driver) {
  if (vp_Driver >= ENIP_NB_DRIVERS) return ENIP_NO_SLOT;
  u8 found = ENIP_NO_SLOT;
  os_get_mutex(gStackMutex);
  for (u8 i = 0; i < ENIP_NB_APPLICATIONS && found == ENIP_NO_SLOT; ++i) {
    t_IPApplTaskDB& e = gStackTaskId[i];
    if (e.ipa_pid != ENIP_NO_PID) continue;
    e.ipa_ntype = vp_NType;
    e.ipa_nsapi = vp_Nsapi;
    e.ipa_pid = Rtk_IdentityProcess(sp_App);
    e.ipa_app_iid = Rtk_IdentityInstance(sp_App);
    e.ipa_dcm_pid = Rtk_IdentityProcess(sp_Dcm);
    e.ipa_dcm_iid = Rtk_IdentityInstance(sp_Dcm);
    e.ipa_drv_id = vp_Driver;
    e.ipa_if_id = 0;
    e.ipa_fcause = PPP_FC_NONE;
    e.ipa_bsd_errno = 0;
    found = i;
  }
  os_release_mutex(gStackMutex);
  return found;
}

bool _bsd_ip_register_driver(u8 vp_Slot) {
  if (vp_Slot >= ENIP_NB_DRIVERS || !gPPP[vp_Slot]) return false;
  TIPDriverInfo& i = gIPDriverInfo[vp_Slot];
  i.its_ntype = gPPP[vp_Slot]->its_ntype;
  if (!i.itsRegistrationID) i.itsRegistrationID = gPPP[vp_Slot];
  return enip_ip_register_driver(&i);
}
