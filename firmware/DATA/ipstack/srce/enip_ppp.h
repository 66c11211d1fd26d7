// The PPP client driver (RFC 1661, 1662, 1332 with the DNS options of RFC 1877) and its
// authentication (PAP RFC 1334, CHAP-MD5 RFC 1994, MS-CHAP RFC 2433): the records and the
// procedures the driver's files share.
#pragma once

#include "basictypes.h"
#include "enip.h"
#include "enip_crypto.h"
#include "ipstack.h"

typedef u16 PPPProto;
inline constexpr PPPProto PPP_PROTO_LCP = 0xC021, PPP_PROTO_IPCP = 0x8021, PPP_PROTO_PAP = 0xC023,
                          PPP_PROTO_CHAP = 0xC223, PPP_PROTO_IP = 0x0021;
typedef u8 CHAPAlgo;
inline constexpr CHAPAlgo CHAP_MD5 = 5, CHAP_MSCHAP = 0x80;
// Allowed authentication methods of a link.
inline constexpr u8 PPP_AUTH_PAP = 0x01, PPP_AUTH_CHAP_MD5 = 0x02, PPP_AUTH_MSCHAP = 0x04;

// Driver states (class and value of the driver's automaton).
inline constexpr AutoState PPP_ST_DOWN = 0, PPP_ST_STARTING = 64, PPP_ST_ESTABLISHING = 66, PPP_ST_UP = 128,
                           PPP_ST_TERMINATING = 192, PPP_ST_TERMINATED = 193;
// Flags of the LCP and IPCP states beside their class.
inline constexpr AutoState CP_CR_SENT = 0x01, CP_ACK_SENT = 0x02, CP_ACK_RCVD = 0x04, CP_TR_SENT = 0x08,
                           CP_TA_SENT = 0x10, CP_TA_RCVD = 0x20;
// LCP options (itsOptions).
inline constexpr u8 LCP_PEER_PFC = 0x01, LCP_PEER_ACFC = 0x02, LCP_MAGIC = 0x04, LCP_RX_PFC = 0x10, LCP_TX_PFC = 0x20,
                    LCP_RX_ACFC = 0x40, LCP_TX_ACFC = 0x80;

inline constexpr u16 PPP_DEFAULT_MRU = 1500;
inline constexpr u32 PPP_CONFIGURE_MS = 18000, PPP_TERMINATE_MS = 10000, PPP_RESTART_MS = 3000;
inline constexpr u32 PPP_RUN_OCTETS = 4096;  // octets read and written per run, each way
inline constexpr u32 PPP_CREDENTIAL_MAX = 31;
inline constexpr u32 MSCHAP_PASSWORD_MAX = 24;
inline constexpr u8 MSCHAP_VALUE_LEN = 49, MD5_VALUE_LEN = 16;

struct TPPP;
struct TPPPProtocol;
typedef void (*TProtoFrameProc)(TPPPProtocol* pp_Proto, TPacket* pp_Frame);
typedef void (*TProtoRunProc)(TPPPProtocol* pp_Proto);
typedef void (*TProtoDownProc)(TPPPProtocol* pp_Proto, bool afImmediately);

// The head of LCP, authentication, IPCP and the IP adapter.
struct TPPPProtocol {
  AutoState itsState;
  bool itsfRunAgain;
  TPPPProtocol* itsNext;  // next running protocol
  TPPP* itsPPP;
  PPPProto itsProto;
  TProtoFrameProc itsReadFrameProc;
  TProtoRunProc itsRunProc;
  TProtoDownProc itsDownProc;
};

struct TPPPConfig {
  bool itsfAsServer;
  u16 itsRequestedMRU;
  u32 itsConfigureTimer;
  u32 itsTerminateTimer;
  u32 itsLCPACCM;
  u8 itsLCPOptions;
};

struct TPPPStat {
  u32 itsFramesIn, itsFramesOut, itsOctetsIn, itsOctetsOut, itsBadFrames, itsRejected;
};

struct TAllowedAuthParam {
  TParam itsParam;
  u8 itsAllowedAuth;
};

struct TLCP {
  TPPPProtocol itsProtocol;
  u8 itsCRCounter, itsInitCRCounter;
  u8 itsTRCounter, itsInitTRCounter;
  u8 itsCFGCounter, itsInitCFGCounter;
  u32 itsRestartTimerCount;
  u8 itsOptions;
  u32 itsMagicIn, itsMagicOut;
  u8 itsLastCRID, itsLastID;
  TTimer itsRestartTimer;
  PPPProto itsAuthProto;
  CHAPAlgo itsCHAPAlgo;
  TAllowedAuthParam itsAllowedAuth;
  bool itsfPassive;
};

struct TAuthParam {
  TParam itsParam;
  char itsUsername[PPP_CREDENTIAL_MAX + 1];
  char itsPassword[PPP_CREDENTIAL_MAX + 1];
  bool itsfAuthenticated;
};

struct TAuth {
  TPPPProtocol itsProtocol;
  u8 itsLastFrameID;
  u8 itsTryCount;
  TTimer itsTimer;
  CHAPAlgo itsCHAPAlgo;
  u8 itsLastHash[MSCHAP_VALUE_LEN];
  u8 itsLastHashLen;
  bool itsfSent;  // the first PAP request went out
  TAuthParam itsAuthParam;
};

struct TIPAddressParam {
  TParam itsParam;
  IPAddress itsIP;
};

struct TIPCP {
  TPPPProtocol itsProtocol;
  u8 itsCRCounter, itsCFGCounter;
  u32 itsRestartTimerCount;
  u8 itsLastCRID, itsLastID;
  TTimer itsRestartTimer;
  TIPAddressParam itsLocalIP, itsRemoteIP, itsDNS1, itsDNS2;
};

struct TPPPIP {
  TPPPProtocol itsProtocol;
  TPort itsInPort;    // datagrams from the IP module
  TPort* itsOutPort;  // the IP module's input, known once the interface is registered
};

// Receive states of the framer: 0 hunting, 1 after a flag, 2 inside a frame; 0x80 an escape
// is pending.
inline constexpr u8 PPP_RX_HUNT = 0, PPP_RX_FLAG = 1, PPP_RX_FRAME = 2, PPP_RX_ESCAPE = 0x80;

// The driver record: a driver of the stack's slots (its module first).
struct TPPP : TIPDriver {
  TStream* itsLink;
  TPPPStat itsStats;
  TPPPConfig itsConfig;
  TTimer itsTotalTimer;
  u32 itsSACCM, itsRACCM;
  u16 itsMRU, itsMTU;
  u32 itsMaxPPPData;
  TPacket* itsReading;
  PPPProto itsReadingProto;  // protocol of a checked frame waiting for its protocol
  TPacket* itsReadFrame;     // a checked frame, its data the information field
  TListPort itsWritingList;
  TPacket* itsWriting;
  u32 itsWritePos;  // octets of the frame being sent already in the stream: 0 before the flag
  bool itsfWritingMustEscape;
  u8 itsRState;
  u8 itsNextByteToSend;
  TPPPProtocol* itsRunningProtocols;
  TLCP itsLCP;
  TAuth itsAuth;
  TIPCP itsIPCP;
  TPPPIP itsPPPIP;
  u16 its_UpCount;
};

// ---- Driver (enip_ppp.cpp) ----
void enip_ppp_init(TPPP* pp_PPP, const char* pp_Name, TModuleNotificationProc pp_Notification,
                   TModulePostRunProc pp_PostRun, TParamQueryProc pp_Query);
void enip_ppp_term(TPPP* pp_PPP);
u16 enip_ppp_set_client_config(TPPP* pp_PPP, u32, u32, u8 vp_AllowedAuth, const char* pp_Username,
                               const char* pp_Password);
bool enip_ppp_fill_ip_driver_info(TPPP* pp_PPP, TIPDriverInfo* pp_Info);
IPAddress enip_ppp_get_local_ip(const TPPP* pp_PPP);
IPAddress enip_ppp_get_remote_ip(const TPPP* pp_PPP);
void enip_ppph_set_failure_cause(TPPP* pp_PPP, PPPFailureCause vp_Cause);
void enip_ppph_write(TPPP* pp_PPP, TPacket* pp_Packet, PPPProto vp_Proto);
// A packet for vp_Length octets of information, with room for the frame's header in front
// and its check sequence behind (reading: a receive packet of that length).
TPacket* enip_ppph_allocate(TPPP* pp_PPP, u32 vp_Length, bool afReading);
u16 enip_compute_fcs16(u16 vp_Initial, const u8* pp_Data, u32 vp_Length);
// A text as an application trace of process 37.
void enip_ppp_trace_text(const char* pp_Text);

// A protocol's class changes go to the driver, which sequences the protocols.
void enip_ppp_proto_change_state(TPPPProtocol* pp_Proto, AutoState vp_State);
void enip_ppp_proto_run_again(TPPPProtocol* pp_Proto);
inline AutoState enip_ppp_proto_class(const TPPPProtocol* pp_Proto) { return pp_Proto->itsState & ENIP_CLASS_MASK; }
bool enip_timer_expired(const TTimer* pp_Timer);

// ---- LCP, IPCP, IP adapter (enip_ppp_cp.cpp) ----
void enip_lcp_init(TLCP* pp_LCP, TPPP* pp_PPP);
u16 enip_lcp_up(TLCP* pp_LCP);
void enip_lcp_down(TLCP* pp_LCP, bool afImmediately);
void enip_lcp_protocol_reject(TLCP* pp_LCP, TPacket* pp_Frame, PPPProto vp_Proto);
void enip_ipcp_init(TIPCP* pp_IPCP, TPPP* pp_PPP);
u16 enip_ipcp_up(TIPCP* pp_IPCP);
void enip_ppp_ip_init(TPPPIP* pp_IP, TPPP* pp_PPP);
u16 enip_ppp_ip_up(TPPPIP* pp_IP);
void enip_ppp_ip_term(TPPPIP* pp_IP);

// ---- Authentication (enip_ppp_auth.cpp) ----
void enip_auth_init(TAuth* pp_Auth, TPPP* pp_PPP);
u16 enip_auth_up(TAuth* pp_Auth);
void enip_auth_down(TAuth* pp_Auth, bool afImmediately);
// The CHAP value for an MD5 challenge (RFC 1994): MD5 over identifier, secret and challenge.
void enip_chap_md5_value(u8 vp_Id, const char* pp_Secret, u32 vp_SecretLen, const u8* pp_Challenge, u32 vp_Size,
                         u8 pp_Out[16]);

// Warnings of the driver (enip_log_warn codes).
inline constexpr u16 PPP_WARN_MALFORMED = 1, PPP_WARN_TIMEOUT = 2, PPP_WARN_NO_PACKET = 5, PPP_WARN_PASSWORD = 8,
                     PPP_WARN_RACCM = 20, PPP_WARN_MRU = 21, PPP_WARN_IP_REJECTED = 22, PPP_WARN_ZERO_MAGIC = 25,
                     PPP_WARN_LOOPBACK = 26, PPP_WARN_OPTIONS = 27;
inline constexpr u16 PPP_MODULE_AUTH = 0x2041, PPP_MODULE_DRIVER = 0x2043, PPP_MODULE_LCP = 0x2044,
                     PPP_MODULE_IPCP = 0x2045;
