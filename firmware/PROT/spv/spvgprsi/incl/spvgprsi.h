// GPRS context supervisor (process 48): what other modules call and send.
//
// SPG stands between the applications that want a packet data connection (the data call
// manager, process 49) and session management (SM's relay, process 26): it allocates the
// NSAPI of each PDP context, keeps the application's bearer profile and minimum QoS, has
// the GPRS dial string "*99#" checked against fixed dialling when block 0x0F5C asks for it,
// registers the NSAPI's user with SNDCP, checks every QoS the network grants and tells the
// application the outcome of activation, deactivation, modification and release.
//
// Every APPI_GCALL_* and SPV_* message carries the 12-octet APPI header
// (t_upv_AppiMsgHeader); the bodies below start at octet 12. The CAPI session-management
// messages to and from SM carry the kernel header (l23sm.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "l23sm.h"
#include "rtkgener.h"
#include "upv0fct.h"

extern const t_OperationDescriptor a_spg_Init[];  // initial state
extern const t_OperationDescriptor a_spg_Idle[], a_spg_WaitPdPCheckRestriction[], a_spg_WaitPdPActivateReq[],
    a_spg_WaitPdPDeactivateInd[], a_spg_WaitPdPDeactivateReq[], a_spg_WaitPdPModification[];
void spg0_01InitInstance();  // creates the process instance

// ---- Operation types ----------------------------------------------------------------------------
inline constexpr u16 APPI_GCALL_PDP_ACTIVATE_REQ = 0x3000, APPI_GCALL_PDP_ACTIVATE_CNF = 0x3001,
                     APPI_GCALL_PDP_ACTIVATE_ERR = 0x3002, APPI_GCALL_PDP_DEACTIVATE_REQ = 0x3008,
                     APPI_GCALL_PDP_DEACTIVATE_CNF = 0x3009, APPI_GCALL_PDP_DEACTIVATE_ERR = 0x300A,
                     APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND = 0x3013, APPI_GCALL_PDP_MODIFICATION_COMPLETE_IND = 0x3023,
                     APPI_GCALL_PDP_RELEASE_IND = 0x302B;
// The start-init request of the access process (init id 41).
inline constexpr u16 SPV_GCALL_START_INIT_PDP_REQ = 0x5E48;
inline constexpr u8 SPG_INIT_PDP = 41;

// Cause select of every cause SPG gives the applications, with 3GPP TS 24.008 SM causes.
inline constexpr u8 SPG_CAUSE_SELECT = 73;
inline constexpr u8 SPG_CAUSE_NO_NSAPI = 26, SPG_CAUSE_REGULAR_DEACTIVATION = 36, SPG_CAUSE_QOS_NOT_ACCEPTED = 37,
                    SPG_CAUSE_ABANDONED = 38, SPG_CAUSE_NETWORK_ACTIVATION = 40, SPG_CAUSE_ALREADY_RUNNING = 41;

inline constexpr u8 SPG_FIRST_NSAPI = 5, SPG_LAST_NSAPI = 15, SPG_NB_NSAPI = 11, SPG_MAX_CONTEXTS = 7;
// Row states of the NSAPI table (0 is what spg1_110CheckNSapi answers outside 5-15).
inline constexpr u8 SPG_NSAPI_FREE = 1, SPG_NSAPI_ALLOCATED = 2, SPG_NSAPI_ACTIVATED = 3;

// ---- Records ---------------------------------------------------------------------------------
typedef t_Qos t_spg_Qos;
typedef t_Pco t_spg_Pco;
typedef struct st_spg_PdpAddressInfo {
  u8 v_Length;  // address octets
  u8 a_AddressInfo[SM_MAX_PDP_ADDRESS];
} t_spg_PdpAddressInfo;
typedef struct st_spg_PdpType {
  u8 v_PdpTypeOrg;      // 1 IETF
  u8 v_PdpAddressType;  // 0x21 IPv4
} t_spg_PdpType;

// The application's bearer profile (400 octets; the fields at octets 0, 8, 16, 36, 40, 144, 396).
typedef struct st_spg_GprsBearerProfile {
  t_spg_Qos s_Qos;  // requested
  u8 a_Pad0[3];
  t_spg_Qos s_QosMin;  // the least the application accepts
  u8 a_Pad1[3];
  t_spg_PdpAddressInfo s_PdpAddressInfo;
  u8 a_Pad2[1];
  t_spg_PdpType s_PdpType;
  u8 a_Pad3[2];
  t_Apn s_Apn;
  u8 a_Pad4[3];
  t_spg_Pco s_Pco;
  u8 v_HComp;  // header compression wanted
  u8 v_DComp;  // data compression wanted
  u8 a_Pad5[2];
} t_spg_GprsBearerProfile;
static_assert(sizeof(t_spg_GprsBearerProfile) == 400);
static_assert(offsetof(t_spg_GprsBearerProfile, s_Apn) == 40 && offsetof(t_spg_GprsBearerProfile, v_HComp) == 396);

// APPI_GCALL_PDP_ACTIVATE_REQ: the profile, then the process and instance that SNDCP hands the
// context's N-PDUs to.
typedef struct st_spg_PdpActivateReq {
  t_upv_AppiMsgHeader s_Header;
  t_spg_GprsBearerProfile s_GprsBearerProfile;
  u8 v_Process;
  u8 v_Instance;
  u8 a_Pad[2];
} t_spg_PdpActivateReq;

// APPI_GCALL_PDP_ACTIVATE_CNF: the granted address (its octets only), type, PCO and QoS.
typedef struct st_spg_PdpActivateCnf {
  t_upv_AppiMsgHeader s_Header;
  t_spg_PdpAddressInfo s_PdpAddressInfo;
  u8 a_Pad0[1];
  t_spg_PdpType s_PdpType;
  u8 a_Pad1[2];
  t_spg_Pco s_Pco;
  t_spg_Qos s_Qos;
  u8 a_Pad2[3];
  u8 v_Nsapi;
  u8 a_Pad3[3];
} t_spg_PdpActivateCnf;
static_assert(offsetof(t_spg_PdpActivateCnf, s_Qos) == 12 + 276 && offsetof(t_spg_PdpActivateCnf, v_Nsapi) == 12 + 284);

// Bodies of the short messages (octet 12 on):
//   APPI_GCALL_PDP_ACTIVATE_ERR {cause select, cause}
//   APPI_GCALL_PDP_DEACTIVATE_REQ {NSAPI (0: the NSAPI of the requester's instance)}
//   APPI_GCALL_PDP_DEACTIVATE_CNF {NSAPI}
//   APPI_GCALL_PDP_DEACTIVATE_ERR {cause 36, cause select 73}
//   APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND {NSAPI, cause, cause select}
//   APPI_GCALL_PDP_MODIFICATION_COMPLETE_IND {QoS (5 octets), 3 spare, NSAPI}
//   APPI_GCALL_PDP_RELEASE_IND {cause select, cause} (the order of the activation error, which
//     the data call manager reads the same way)
inline constexpr u16 SPG_MOD_COMPLETE_NSAPI = 8;

// ---- The NSAPI table ----------------------------------------------------------------------------
typedef struct st_spg_Nsapi_Context {
  u8 v_Process;                              // the application that activated it (255 free)
  u8 v_Instance;                             // (255 free)
  u8 v_NsapiState;                           // SPG_NSAPI_*
  t_spg_GprsBearerProfile* p_BearerProfile;  // owned copy, released with the row
  t_spg_Qos s_QosMin;
} t_spg_Nsapi_Context;
// Row i for NSAPI i + 5.
extern t_spg_Nsapi_Context a_NsapiList[SPG_NB_NSAPI];
// Rows not free (allocated or activated); at most 7.
extern u8 v_Nb_PdpContextActivated;

// SM's relay calls spg1_070AllocateNsapi and spg1_120CheckQos, through the record the
// supervisor registers with SM (spg1_002RegisterWithSm, at its start), from its own task:
// taking and freeing a row run in one kernel region.
// Takes the first free NSAPI and counts one more active context: writes it, 255 when
// seven contexts are active already, 0 when no NSAPI is free.
void spg1_070AllocateNsapi(u8* pp_Nsapi);
// True when the negotiated QoS satisfies the minimum held for the NSAPI.
bool spg1_120CheckQos(const t_Qos* pp_Qos, u8 vp_Nsapi);
void spg1_002RegisterWithSm();   // hands SM the two functions above
void spg1_001InitGlobalDatas();  // every row free, no aborting NSAPI
// A new process (the task's start): every row free without releasing, a former one's blocks being
// gone with the kernel's pools.
void spg1_000ForgetRows();
void spg1_075DeallocateNsapi(u8 vp_Nsapi);
u8 spg1_110CheckNSapi(u8 vp_Nsapi);  // the row's state, 0 outside 5-15
void spg1_115MarkNSapiActivated(u8 vp_Nsapi);
u8 spg1_100SearchNsapiAssociateToInstance(u8 vp_Instance);                   // 0 none
u8 spg1_107PDPActivationOnGoing(const t_spg_GprsBearerProfile* pp_Profile);  // 0 none
// The octets SNDCP received and sent on the NSAPI (0xFFFFFFFF both when it has no context).
void spg1_080GetNbBytes(u8 vp_Nsapi, u32* pp_Received, u32* pp_Sent);
