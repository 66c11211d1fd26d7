// PPP server (process 65, task 19): what other modules call and send.
//
// The server lets a PC dial up GPRS through the handset. The AT side (its interception
// process ATPCTM, 53) opens one connection per serial link with PPP_OPEN_REQ:
//   TYPE_IP   the handset terminates PPP (LCP, PAP or CHAP as authenticator, IPCP with the
//             DNS/NBNS options of RFC 1877), activates a PDP context through the data call
//             manager on the PC's first IPCP Configure-Request and relays IP datagrams between
//             the link and SNDCP;
//   TYPE_FTA  frames pass unchanged between the link and SNDCP on the NSAPI the request names;
//   TYPE_PPP  frames pass unchanged between the link and a context activated at once.
// Every answer goes to ATPCTM with the request's context identifier.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "dcmi.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_ppp_LinkDead[];  // initial state
extern const t_OperationDescriptor s_ppp_Establish[], s_ppp_Authenticate[], s_ppp_PdpActivation[], s_ppp_Network[],
    s_ppp_Terminate[], s_ppp_Fta[], s_ppp_PppOverGprs[];
void ppp0_0PppInit();  // creates the process instance
// The application identity under which the server's data-call transactions run (always 65).
void ppp4_20GetPPPId(u8 vp_Cid, u8* pp_Id);

// ---- Messages (operation types 0x41xx) -----------------------------------------------------------
inline constexpr t_OperationType PPP_OPEN_REQ = 0x4100, PPP_OPEN_CNF = 0x4101, PPP_OPEN_REJ = 0x4105,
                                 PPP_CLOSE_REQ = 0x4108, PPP_CLOSE_CNF = 0x4109, PPP_CLOSE_IND = 0x410B;
// The server's timers (receiver 65 instance 0, these operation types).
inline constexpr t_OperationType PPP_TIMER_LCP = 0x4106, PPP_TIMER_IPCP = 0x410E, PPP_TIMER_PAP = 0x4116,
                                 PPP_TIMER_CHAP = 0x411E, PPP_TIMER_OPEN = 0x4126;

typedef enum : u8 { TYPE_PPP = 1, TYPE_IP = 2, TYPE_FTA = 3 } t_ppp_type;

// PPP_OPEN_REQ (420 octets).
typedef struct st_ppp_OpenReq {
  t_MsgHeader s_Header;
  t_dcm_GprsBearerProfile s_GprsBearerProfile;
  u16 v_RemotePacketSize;  // not used by the server
  u8 v_ManTransactionId;   // the serial link (MIS port)
  u8 v_OpenType;           // t_ppp_type
  u8 v_Nsapi;              // TYPE_FTA only
  u8 v_Cid;
  u8 a_Pad1[2];
} t_ppp_OpenReq;
static_assert(sizeof(t_ppp_OpenReq) == 420);

// PPP_OPEN_CNF, PPP_OPEN_REJ, PPP_CLOSE_REQ, PPP_CLOSE_CNF, PPP_CLOSE_IND (12 octets).
typedef struct st_ppp_OpenCnf {
  t_MsgHeader s_Header;
  u8 v_Cid;
  u8 a_Pad[3];
} t_ppp_OpenCnf, t_ppp_CloseReq;
static_assert(sizeof(t_ppp_OpenCnf) == 12);
