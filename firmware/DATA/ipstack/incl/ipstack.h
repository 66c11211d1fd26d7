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

// ---- The IP layer: interfaces, reassembly, the socket table -------------------------------------
inline constexpr u8 ENIP_NB_INTERFACES = 4;
inline constexpr u8 ENIP_NB_SOCKETS = 8;
inline constexpr u8 ENIP_NB_RHEADERS = 6;
typedef u32 IPSocket;
typedef u16 IPPort;
struct TIPSocket;

// One interface per registered driver: its description, the identification of the last
// datagram sent, its lock, its sockets and its last automatic port.
struct TIPInterface {
  TIPDriverInfo itsDriverInfo;
  u16 itsSendingID;
  os_mutex itsMutex;
  TDLList itsSockets;
  u16 itsAutoBindPort;
  u32 itsTCPISS;
  u32 itsTCPISSTime;
};

// A datagram being reassembled (RFC 815): the first hole's offset, 0xFFFF when none is left.
struct TIPRHeader {
  IPAddress itsSrcIP;  // all-ones: record free
  u8 itsProto;
  u16 itsID;
  TPacket* itsPacket;
  TTimer itsTimer;
  u16 itsTDL;  // total data length, 0 until the last fragment came
  u16 itsFirstHolePos;
};

struct TIP {
  TModule itsModule;
  TListPort itsInPort;
  TIPInterface itsInterfaces[ENIP_NB_INTERFACES];
  os_mutex itsSMutex;
  TIPSocket* itsSockets[ENIP_NB_SOCKETS];
  u32 itsHandleShift;
  os_mutex itsRHMutex;
  TIPRHeader itsRHeaders[ENIP_NB_RHEADERS];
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

// IP input and output (IPv4 without options on the way out, no output fragmentation).
TIPInterface* enip_iph_find_IF(IPAddress vp_Address);  // network order
void enip_iph_frame_read(TPacket* pp_Packet);
// Stamps identification and header checksum into the built header and hands the datagram
// of vp_TotalLength octets to the interface's driver; a time to live of 0 drops it.
void enip_iph_write(TIPInterface* pp_IF, TPacket* pp_Packet, u16 vp_TotalLength);
void enip_iph_r_run();
bool enip_ip_drain();
void enip_icmp_frame_read(TIPInterface* pp_IF, TPacket* pp_Packet);
// Internet checksum (RFC 1071) continuing from ~vp_Initial (0xFFFF for a fresh sum).
u16 enip_ipc_compute_checksum(u16 vp_Initial, const u8* pp_Data, u32 vp_Length);
// Strict dotted decimal to an address in network order; 0xFFFFFFFF for anything else.
IPAddress enip_ipc_inet_addr(const char* pp_Text);
u16 enip_ipc_inet_ntoa(IPAddress vp_Address, char* pp_Buffer, u32 vp_Size);
void enip_ipc_put_u16(u8* pp_Octets, u16 vp_Value);  // big-endian
void enip_ipc_put_u32(u8* pp_Octets, u32 vp_Value);

// ---- Sockets and UDP -----------------------------------------------------------------------------
inline constexpr u8 ENIP_SOCK_DGRAM = 0, ENIP_SOCK_STREAM = 1;
inline constexpr u8 ENIP_PROTO_ICMP = 1, ENIP_PROTO_TCP = 6, ENIP_PROTO_UDP = 17;
inline constexpr u8 ENIP_IPF_DONT_FRAGMENT = 0x01, ENIP_IPF_CREATED = 0x02, ENIP_IPF_AUTO_IF = 0x04;
inline constexpr u8 ENIP_NO_ICMP_ERROR = 255;
// Bound of each socket's input queue: the newest datagram beyond it is dropped.
inline constexpr u8 ENIP_INQUEUE_MAX_DATAGRAMS = 8;
inline constexpr u32 ENIP_INQUEUE_MAX_OCTETS = 16384;
// Reported (non-blocking) when a socket's input queue is full and a datagram is dropped.
inline constexpr u32 ENIP_ERR_CODE_INQUEUE_FULL = 0xDB0301F1;
inline constexpr u16 ENIP_AUTOPORT_FIRST = 4096, ENIP_AUTOPORT_LAST = 8190;
// Socket notifications of the layers, and the events they become for the application.
inline constexpr u8 ENIP_SN_DATA = 0, ENIP_SN_CONNECTED = 1, ENIP_SN_LOCAL_CLOSED = 2, ENIP_SN_REMOTE_CLOSED = 3,
                    ENIP_SN_WINDOW = 4, ENIP_SN_ICMP = 6, ENIP_SN_SENT = 9;
inline constexpr u8 IPSTACK_EV_DATA_AVAILABLE = 4, IPSTACK_EV_CONNECTED = 5, IPSTACK_EV_LOCAL_CLOSED = 6,
                    IPSTACK_EV_REMOTE_CLOSED = 7, IPSTACK_EV_WINDOW = 8, IPSTACK_EV_ICMP_UNREACHABLE = 10,
                    IPSTACK_EV_DATA_SENT = 11;

struct TIPSocket : TDLListElem {
  u8 itsState;  // TCP state; 0 for UDP
  u8 itsType;
  u8 itsProto;
  TIPInterface* itsIF;
  IPAddress itsRemoteIP;  // 0: any
  IPPort itsLocalPort, itsRemotePort;
  TDLList itsInQueue;
  u8 itsInCount;  // datagrams queued
  u32 itsInOctets;
  u8 itsLastICMPUnreachableError;
  u8 itsTTL, itsTOS;
  u8 itsIPFlags;
  os_mutex itsMutex;
  IPSocket itsHandle;
  u8 itsTCPFlags;
  u8 itsWirelessFlags;
  bool itsfResolver;  // the resolver's socket: its notifications go to process 50
  u16 itsAppInstance;
  // ---- TCP (enip_tcp.cpp); sequence numbers compare modulo 2^32 ----
  TTimer itsRetrTimer, itsConnectShutdownTimer, itsDelayedACKTimer;
  u32 itsISS, itsIRS;
  u32 itsSND_UNA, itsSND_NXT, itsSND_MAX;
  u32 itsRCV_NXT, itsRCV_ADV;  // next expected; right edge of the window advertised so far
  u16 itsRCV_WND, itsSND_WND, itsSND_CWND, itsSSTHRESH;
  u16 itsDuplicatedAck;
  u16 itsRemoteMSS;
  u32 itsSND_WL1, itsSND_WL2;
  u16 itsTCPError;                                // why the connection ended, 0 while none
  TDLList itsInSegQueue;                          // received segments not yet in order
  u8 itsInSegCount;                               // how many wait there
  TDLList itsRetrQueue;                           // sent segments not yet acknowledged, oldest first
  TPacket* itsWriteHead;                          // a segment being filled, not sent yet
  u16 itsRTO, itsSRTT, itsRTTVar, itsExpBackOff;  // ms, ms, ms, exponent 0..8
};
// TCP states (itsState of a stream socket).
inline constexpr u8 TCP_CLOSED = 0, TCP_SYN_SENT = 4, TCP_SYN_RECEIVED = 5, TCP_ESTABLISHED = 6, TCP_FIN_WAIT_1 = 7,
                    TCP_FIN_WAIT_2 = 8, TCP_CLOSE_WAIT = 9, TCP_CLOSING = 10, TCP_LAST_ACK = 11, TCP_TIME_WAIT = 12,
                    TCP_CLOSED_UNREAD = 13, TCP_DROPPING = 14;
// TCP flags of a socket (itsTCPFlags) and wireless flags (itsWirelessFlags).
inline constexpr u8 TCP_SF_ACK_PENDING = 0x01, TCP_SF_NAGLE = 0x02, TCP_SF_ZERO_WND = 0x04, TCP_SF_PERSIST = 0x08,
                    TCP_SF_OPT4 = 0x20, TCP_SF_RCV_SHUT = 0x40, TCP_SF_FIN_PENDING = 0x80;
inline constexpr u8 TCP_WF_RENO = 0x01, TCP_WF_OPT6 = 0x02;
// Side states of a connection (own sending, peer's sending).
inline constexpr u8 TCP_SIDE_CLOSED = 0, TCP_SIDE_CONNECTING = 1, TCP_SIDE_OPEN = 2, TCP_SIDE_CLOSING = 3;
inline constexpr u32 TCP_CONNECT_TIMEOUT_MS = 75000, TCP_SHUTDOWN_TIMEOUT_MS = 120000;
// At most this many received segments wait out of order on a socket; newer ones are dropped.
inline constexpr u8 TCP_MAX_OUT_OF_ORDER = 4;
// Reports of the TCP layer (non-blocking).
inline constexpr u32 ENIP_ERR_CODE_TCP_WND_SHRINK = 0xDB020ABD;  // the receive window would have shrunk
inline constexpr u32 ENIP_ERR_CODE_TCP_BAD_STATE = 0xDB0200BD;   // a segment met a socket that is closed
// ---- TCP (client connections, RFC 793 / 6298 / 5681) ----
u16 enip_tcph_sock_init(TIPSocket* pp_Socket);
u16 enip_tcph_sock_connect(TIPSocket* pp_Socket, IPAddress vp_Address, IPPort vp_Port, u32 vp_TimeoutMs);
u16 enip_tcph_sock_send(TIPSocket* pp_Socket, const u8* pp_Buffer, u32 vp_Length, u32* pp_Sent);
u16 enip_tcph_sock_recv(TIPSocket* pp_Socket, u8* pp_Buffer, u32 vp_Length, u32* pp_Received);
u16 enip_tcph_sock_recv_msg_peek(TIPSocket* pp_Socket, u8* pp_Buffer, u32 vp_Length, u32* pp_Received);
u16 enip_tcph_shutdown_read(TIPSocket* pp_Socket);
u16 enip_tcph_shutdown_write(TIPSocket* pp_Socket, u32 vp_TimeoutMs);
u16 enip_tcph_sock_abort_internal(TIPSocket* pp_Socket, bool afInterfaceGone);
void enip_tcph_sock_cleanup(TIPSocket* pp_Socket, bool afInterfaceGone);
void enip_tcph_sock_get_state_internal(TIPSocket* pp_Socket, u8* pp_Local, u8* pp_Remote);
void enip_tcph_report_icmp_error(TIPSocket* pp_Socket, u8 vp_Type, u8 vp_Code);
void enip_tcph_frame_read(TIPInterface* pp_IF, TPacket* pp_Packet);
void enip_tcph_run();
bool enip_tcph_drain();
// The TCP checksum over the pseudo-header (addresses of the IP header, protocol 6, vp_Length)
// and the segment; 0 for a received segment that is intact.
u16 enip_tcph_compute_checksum(const u8* pp_IPHeader, const u8* pp_Segment, u16 vp_Length);
// Octets waiting to be read; -1 bad handle, -2 / -3 remote side closed without / with an error.
s32 enip_tcph_sock_available(IPSocket vp_Handle);

TIPSocket* enip_sockh_create_internal(u8 vp_Type, u8 vp_Proto, IPSocket* pp_Handle, const u16* pp_AppInstance);
// 0 with the socket's mutex taken (the caller releases it), else 0x205D or 0x2051.
u16 enip_sockh_from_handle(IPSocket vp_Handle, TIPSocket** pp_Socket);
u16 enip_sockh_destroy_internal(IPSocket vp_Handle, bool afLockInterface);
void enip_sockh_IF_term(TIPInterface* pp_IF);
void enip_sockh_IF_init(TIPInterface* pp_IF);
bool enip_sockh_is_port_used(const TIPInterface* pp_IF, const TIPSocket* pp_Except, IPPort vp_Port);
u16 enip_sockh_autobind_IF(TIPSocket* pp_Socket, IPAddress vp_Destination);
u16 enip_sockh_autobind_port(TIPSocket* pp_Socket);
void enip_sockh_notification(TIPSocket* pp_Socket, u8 vp_Notification);
void enip_sockp_notification(u8 vp_Notification);

u16 enip_socket_create(u8 vp_Type, u8 vp_Proto, IPSocket* pp_Handle, const u16* pp_AppInstance);
u16 enip_socket_destroy(IPSocket vp_Handle);
u16 enip_socket_bind(IPSocket vp_Handle, IPAddress vp_Address, IPPort vp_Port);
u16 enip_socket_set_option(IPSocket vp_Handle, u8 vp_Option, const void* pp_Value, u32 vp_Length);
u16 enip_socket_get_option(IPSocket vp_Handle, u8 vp_Option, void* pp_Buffer, u32 vp_Length, u32* pp_OutLength);
u16 enip_socket_sendto(IPSocket vp_Handle, IPAddress vp_Address, IPPort vp_Port, const u8* pp_Data, u32 vp_Length);
u16 enip_socket_recvfrom(IPSocket vp_Handle, IPAddress* pp_Address, IPPort* pp_Port, u8* pp_Buffer, u32 vp_Length,
                         u32* pp_DatagramLength);
// The caller releases the packet; its data is the payload.
u16 enip_socket_recv_packet(IPSocket vp_Handle, IPAddress* pp_Address, IPPort* pp_Port, TPacket** pp_Packet);
u16 enip_socket_connect(IPSocket vp_Handle, IPAddress vp_Address, IPPort vp_Port);
u16 enip_socket_is_data_available(IPSocket vp_Handle, bool* pp_Flag);
u16 enip_socket_mark_resolver(IPSocket vp_Handle);
struct t_enip_SocketInfo {
  u8 v_Type, v_Proto, v_State;
  IPAddress v_LocalIP, v_RemoteIP;
  IPPort v_LocalPort, v_RemotePort;
  u32 v_FirstQueued;  // length of the oldest datagram, 0 when none
  u32 v_MTU;          // of its interface, 0 when unbound
  u8 v_PendingError;  // last ICMP unreachable code, 255 none
  u16 v_AppInstance;
};
u16 enip_socket_info(IPSocket vp_Handle, t_enip_SocketInfo* pp_Info);
// Stream sockets: the TCP operations under the socket's mutex (0x205A for another socket).
u16 enip_socket_stream_connect(IPSocket vp_Handle, IPAddress vp_Address, IPPort vp_Port, u32 vp_TimeoutMs);
u16 enip_socket_send(IPSocket vp_Handle, const u8* pp_Buffer, u32 vp_Length, u32* pp_Sent);
u16 enip_socket_recv(IPSocket vp_Handle, u8* pp_Buffer, u32 vp_Length, u32* pp_Received);
// how: bit 0 shuts receiving (its failure returned at once), bit 1 sending.
u16 enip_socket_shutdown(IPSocket vp_Handle, u8 vp_How, u32 vp_TimeoutMs);
u16 enip_socket_abort(IPSocket vp_Handle);
u16 enip_socket_get_state(IPSocket vp_Handle, u8* pp_Local, u8* pp_Remote);
// The socket layer's helpers for the protocols: a packet for vp_IpData octets behind a 20-octet
// IP header (0x2059 beyond the MTU, 0x205F none), and that header written for the destination.
u16 enip_sockh_packet_allocate(TIPSocket* pp_Socket, u32 vp_IpData, PacketFlags vp_Kind, TPacket** pp_Packet);
u16 enip_sockh_prepare_send(TIPSocket* pp_Socket, TPacket* pp_Packet, IPAddress vp_Destination);
u16 enip_socket_clear_error(IPSocket vp_Handle);

void enip_udph_frame_read(TIPInterface* pp_IF, TPacket* pp_Packet);
void enip_udph_report_icmp_error(TIPSocket* pp_Socket, u8 vp_Type, u8 vp_Code);
u16 enip_udph_compute_checksum(IPAddress vp_Src, IPAddress vp_Dst, const u8* pp_Udp, u16 vp_Length);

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
  u16 its_nsapi;  // GPRS: the NSAPI whose N-PDUs the driver carries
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
struct st_Pco;  // the PCO record of session management (l23sm.h)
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
  const struct st_Pco* ipn_PCO;  // what the network returned; null for a circuit-switched link
} t_IPNetDesc;

// ---- Bearer links (enip_bearer.cpp) --------------------------------------------------------------
// Attaches the described application to the stack and brings its link up (or shares the link of
// the same type and NSAPI): 0 with *pp_Instance its application entry, -1 with the BSD error
// recorded for the entry; the outcome follows as IPSTACK_NOTIFICATION_IND to the data call
// manager instance of the description.
s32 _bsd_stack_up(const t_IPNetDesc* pp_Desc, u16* pp_Instance);
// Detaches an application: the link goes down with its last user. -1 on failure.
s32 _bsd_stack_down(u16 vp_Instance);

// A PCO request of the data call manager (bits of optionFlags: 0x01 IP address, 0x02 primary DNS,
// 0x04 secondary DNS, 0x10 PAP, 0x20 CHAP MD5, 0x40 CHAP with the 49-octet response).
typedef struct st_PCORequest {
  u32 optionFlags;
  u8 CHAP_Challenge[16];
  u8 CHAP_Response[49];
  u16 Challenge_len;
  u16 requestedMRUValue;
  u8 username_len;
  u8 password_len;
  u8 username[32];
  u8 password[32];
} t_PCORequest;
inline constexpr u32 PCO_REQ_IP_ADDRESS = 0x01, PCO_REQ_DNS1 = 0x02, PCO_REQ_DNS2 = 0x04, PCO_REQ_PAP = 0x10,
                     PCO_REQ_CHAP_MD5 = 0x20, PCO_REQ_CHAP_49 = 0x40;
// What the network's PCO told (bits of v_NetworkResponseFlag: 0x02 peer address, 0x04 own
// address, 0x08 DNS1, 0x10 DNS2); addresses with the first octet on the wire on top.
typedef struct st_PCONetworkInfo {
  u32 v_NetworkResponseFlag;
  u32 v_DNS1_IPAddr;
  u32 v_DNS2_IPAddr;
  u32 v_Remote_IPAddr;
  u32 v_Local_IPAddr;
} t_PCONetworkInfo;
inline constexpr u32 PCO_NET_PEER = 0x02, PCO_NET_OWN = 0x04, PCO_NET_DNS1 = 0x08, PCO_NET_DNS2 = 0x10;
// Reads the IPCP containers of a network PCO; containers and options are walked within their
// own lengths and the PCO's, a zero length or one beyond its container ends the walk. false for
// a null output.
bool _bsd_decode_pco(const struct st_Pco* pp_Pco, t_PCONetworkInfo* pp_Info);
// Encodes the PCO of a PDP context request (3GPP TS 24.008 10.5.6.3); all-ones when it does not fit.
u32 _bsd_encode_pco(const t_PCORequest* pp_Request, struct st_Pco* pp_Pco);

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
// Takes a driver that is down out of its slot: its interface unregistered, a circuit-switched
// link closed, its record freed, the slot cleared and the stack's clean-up asked for.
void PPP_ReleaseSlot(u8 vp_Slot);
void enip_set_bsderrno(t_IPApplTaskDB* pp_Entry);
// Sends IPSTACK_NOTIFICATION_IND for the entry: to its data call manager, or to its application.
void PostMessageToApp(u8 vp_Event, u32 vp_Handle, u8 vp_AppInstance, bool afToApplication);
// Sends IPSTACK_NOTIFICATION_IND from process 37 to a process.
void PostNotification(u8 vp_Event, u32 vp_Handle, u32 vp_AppInstance, t_ProcessIdentity sp_To);

// An SN_NPDU_IND taken from SNDCP in the IP task: the N-PDU goes to the IP module over the
// driver of its NSAPI; without one its block goes back to its pool.
void SNDCP_RunProc(t_MsgHeader* pp_Message);

// ---- SNDCP link driver (enip_sndcp.cpp) -----------------------------------------------------------
// A GPRS link: IP datagrams are the N-PDUs of one NSAPI, exchanged with SNDCP (SN_NPDU_REQ up,
// SN_NPDU_IND down), without PPP. Its MTU is the largest packet less 9 octets.
inline constexpr u32 ENIP_SNDCP_MTU = ENIP_PACKET_CAPACITY - 9;
// Puts an SNDCP driver for the description's NSAPI and address into a free slot and brings it up
// (its interface registered, event 0 to the data call manager); 0, or 2 with no free slot, or
// 0x2061 when the driver cannot be started (nothing left behind).
u16 _bsd_sndcp_up(u8 vp_Instance, const t_IPNetDesc* pp_Desc);
// Takes the entry's SNDCP driver down at once and out of its slot (event 1 to the data call
// manager of each entry on it).
void _bsd_sndcp_down(u8 vp_Instance);
// What an SNDCP driver carried since it came up.
struct t_enip_SndcpStats {
  u32 v_NpdusUp, v_OctetsUp;      // datagrams given to SNDCP
  u32 v_NpdusDown, v_OctetsDown;  // N-PDUs given to the IP module
  u32 v_DroppedUp;                // datagrams lost for want of a block
};
// The counters of the driver of an NSAPI; false when no SNDCP driver carries it.
bool enip_sndcp_stats(u16 vp_Nsapi, t_enip_SndcpStats* pp_Stats);
