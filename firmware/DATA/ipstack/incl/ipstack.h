// TCP/IP stack: the task (process 37 in task 13), its messages, the application table, the two
// driver slots with their circuit-switched link binding, and what the layers above and beside
// the stack call. The building blocks every layer uses are in enip.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "enip.h"
#include "rtkgener.h"

void RtkTaskIPStack();

// ---- Messages of the task ------------------------------------------------------------------------
// A run request to the stack itself (from process 37 to process 37).
inline constexpr t_OperationType IPSTACK_INTERNAL_IND = 0x2501;
inline constexpr u8 IPSTACK_EV_STOP = 0, IPSTACK_EV_RUN_DRIVER = 1, IPSTACK_EV_RUN_IP = 7, IPSTACK_EV_CLEANUP = 11;
typedef struct st_ipstack_InternalInd {
  t_MsgHeader s_Header;
  u8 v_Event;
  u8 v_EnipId;  // the driver instance of event 1
  u8 a_Spare[2];
} t_ipstack_InternalInd;
static_assert(sizeof(t_ipstack_InternalInd) == 12);

// Link and socket events to the data call manager and the applications.
inline constexpr t_OperationType IPSTACK_NOTIFICATION_IND = 0x2500;
inline constexpr u8 IPSTACK_EV_LINK_UP = 0, IPSTACK_EV_LINK_DOWN = 1, IPSTACK_EV_LINK_FAILURE = 2,
                    IPSTACK_EV_PACKETS_AVAILABLE = 3;
typedef struct st_tcpip_SockNotificationInd {
  u32 v_SocketId;  // all-ones when no socket is concerned
  u32 v_AppInstance;
  u8 v_Event;
} t_tcpip_SockNotificationInd;

// Kernel timers of the stack: process 37 in the high half, these codes in the low half.
inline constexpr u16 IPSTACK_TIMER_IP = 0x0700, IPSTACK_TIMER_DRIVER = 0x0100;
// The task event the data service manager sets when downlink data arrived or its period passed.
inline constexpr u8 IPSTACK_LINK_EVENT = 8;

extern u8 TASK_PPP;
void init_ipstack();
void run_ipstack();
// Sends IPSTACK_INTERNAL_IND from process 37 to toPid.
void PostMessage(u8 vp_ToPid, u8 vp_Event, u8 vp_EnipId);
// Starts kernel timer (37 << 16 | aTimerID) for ((ms x 1000) / 4615) / 2 + 1 ticks.
void enip_SetTimer(u16 aTimerID, u32 aMsCount);
u32 enip_ms_to_ticks(u32 aMsCount);

// ---- Driver description, as a driver registers it with the IP module ---------------------------
typedef u32 IPAddress;
inline constexpr IPAddress ENIP_NO_ADDRESS = 0xFFFFFFFF;
struct TIPDriverInfo {
  TPort* itsDriverPort;  // where outgoing datagrams go
  IPAddress itsLocalIP;  // all-ones: interface unused
  IPAddress itsDNS1, itsDNS2;
  u32 itsMTU;
  u8 itsFrontOverhead, itsBackOverhead;
  void* itsRegistrationID;
  TPort* itsIPPort;  // filled by the IP module: where received datagrams go
  u32 itsIFIndex;    // filled by the IP module
  u16 its_ntype;
  u16 its_nsapi;
};

// The IP module's record as the framework sees it: the module, its input queue and the
// registered interfaces. The protocol handling is the IP layer's; until it runs here a
// datagram queued on the input port is released in the module's run.
inline constexpr u8 ENIP_NB_INTERFACES = 4;
struct TIP {
  TModule itsModule;
  TListPort itsInPort;
  TIPDriverInfo itsInterfaces[ENIP_NB_INTERFACES];
};
extern TIP gIP;
bool enip_ip_init(TModulePostRunProc pp_PostRun);
void enip_ip_term();
bool enip_ip_register_driver(TIPDriverInfo* pp_Info);
void enip_ip_unregister_driver(void* pp_RegistrationID);
u8 enip_ip_registered_count();
u16 enip_stack_init();
void enip_stack_cleanup();
void IP_RunProc();
void IP_PostRunProc(TModule* pp_Module);

// ---- Driver slots --------------------------------------------------------------------------------
inline constexpr u8 ENIP_NB_DRIVERS = 2;
inline constexpr u8 ENIP_NO_SLOT = 255;
inline constexpr u8 OS_LINK_CSD = 8, OS_LINK_DEFAULT = 2;
struct TOSHelpConfig {
  u8 itsInitStrCount;
  char itsInitStr[2][24];
  u8 itsLinkType;
  char itsLinkName[24];
  char itsPhone[20];
  char itsUserName[32];
  int itsUserNameReturn;
  char itsPassword[32];
  int itsPasswordReturn;
  char itsScript[4];
  int itsScriptReturn;
  u8 itsPPPAuth;
  int itsPPPAuthReturn;
  u32 itsDNS1, itsDNS2;
};
// A driver's module and the failure cause it keeps (the first one of a connection).
struct TIPDriver {
  TModule itsModule;
  PPPFailureCause itsFailureCause;
  u16 its_ntype;  // 1 circuit-switched PPP, 2 GPRS
};
extern TIPDriver* gPPP[ENIP_NB_DRIVERS];
extern IPAddress gPPPLocalIP[ENIP_NB_DRIVERS];
extern IPAddress gPPPRemoteIP[ENIP_NB_DRIVERS];
extern TOSHelpConfig gPPPLinkConfig[ENIP_NB_DRIVERS];
extern TStream gPPPStream[ENIP_NB_DRIVERS];
extern TIPDriverInfo gIPDriverInfo[ENIP_NB_DRIVERS];
extern bool gfPPPLinkOpened[ENIP_NB_DRIVERS];

// Puts a driver into a free slot (its module's post-run and notification procedures become the
// slot's); the slot number, or ENIP_NO_SLOT when both are in use.
u8 PPP_AttachDriver(TIPDriver* pp_Driver);
void PPP_RunProc(u8 vp_Slot);
void PPP_PostRunProc(TModule* pp_Module);
u8 PPP_GetInstanceId(const TModule* pp_Module);
void PPP_AutoNotifyProc(TModule* pp_Module, AutoNotification vp_Notification);
u32 PPP_StreamReadProc(TStream* pp_Stream, u8* pp_Buffer, u32 vp_Length);
u32 PPP_StreamWriteProc(TStream* pp_Stream, u8* pp_Buffer, u32 vp_Length);

// What an application attaching to the stack describes (the socket layer's network description).
typedef struct st_ipstack_ProcessId {
  u8 v_ProcessName;
  u8 v_Instance;
} t_ipstack_ProcessId;
struct st_spg_Pco;
typedef struct st_IPNetDesc {
  u16 ipn_ntype;
  u16 ipn_nsapi;
  t_ipstack_ProcessId ipn_appId;
  t_ipstack_ProcessId ipn_dcmId;
  u32 ipn_localAddr;
  u16 username_len;
  u16 password_len;
  char username[32];
  char password[32];
  const struct st_spg_Pco* ipn_PCO;
} t_IPNetDesc;

// Circuit-switched link binding (link type 8) over the data service manager's buffers.
bool os_load_config(const char* pp_Name, TOSHelpConfig* pp_Config);
// The credentials of the description into the configuration; false when either is missing.
bool os_set_config(const t_IPNetDesc* pp_NetDesc, TOSHelpConfig* pp_Config);
u16 os_link_up(u8 vp_Slot, TOSHelpConfig* pp_Config, bool afServer);
u16 os_link_down(u8 vp_Slot, TOSHelpConfig* pp_Config);
void os_link_flush();
u16 os_link_configure();
bool dsm_link_up(u8 vp_Slot, void* pp_Param);
void dsm_link_down(u8 vp_Slot);
bool dsm_link_read(u8 vp_Slot, u8* pp_Buffer, u32 vp_Length, u32* pp_Read);
bool dsm_link_write(u8 vp_Slot, const u8* pp_Buffer, u32 vp_Length, u32* pp_Written);
void Link_RunProc(bool afServer);

// ---- Application table ---------------------------------------------------------------------------
inline constexpr u8 ENIP_NB_APPLICATIONS = 5;
inline constexpr u8 ENIP_NO_PID = 255;
inline constexpr u16 ENIP_NTYPE_FREE = 0, ENIP_NTYPE_CSD = 1, ENIP_NTYPE_GPRS = 2;
inline constexpr s32 ENIP_BSD_NOT_ATTACHED = 219;
typedef struct st_IPApplTaskDB {
  u16 ipa_ntype;
  u16 ipa_nsapi;
  u8 ipa_pid;  // 255 = entry free
  u8 ipa_dcm_pid;
  u8 ipa_app_iid;
  u8 ipa_dcm_iid;
  u16 ipa_drv_id;
  u16 ipa_if_id;
  s32 ipa_bsd_errno;
  u16 ipa_fcause;
} t_IPApplTaskDB;
extern t_IPApplTaskDB gStackTaskId[ENIP_NB_APPLICATIONS];
extern os_mutex gStackMutex;

// The socket layer's start: the stack mutex, every entry and slot free, the flow-control
// function of data pool 23 registered.
void _bsd_stack_init();
// An application attached over driver slot vp_Driver; its entry index, or ENIP_NO_SLOT when
// the table is full.
u8 enip_appl_attach(u16 vp_NType, u16 vp_Nsapi, t_ProcessIdentity sp_App, t_ProcessIdentity sp_Dcm, u8 vp_Driver);
// Registers the slot's driver description with the IP module.
bool _bsd_ip_register_driver(u8 vp_Slot);
void enip_set_bsderrno(t_IPApplTaskDB* pp_Entry);
// Sends IPSTACK_NOTIFICATION_IND for the entry: to its data call manager, or to its application.
void PostMessageToApp(u8 vp_Event, u32 vp_Handle, u8 vp_AppInstance, bool afToApplication);

// An SN_NPDU_IND taken from SNDCP in the IP task.
void SNDCP_RunProc(t_MsgHeader* pp_Message);
