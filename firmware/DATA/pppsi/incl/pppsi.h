// PPP server (process 65): the messages other processes exchange with it. The AT side
// (ATPCTM, 53) opens a session on a serial link with PPP_OPEN_REQ and closes it with
// PPP_CLOSE_REQ; every answer names the AT side's context identifier. All carry the kernel
// header (t_MsgHeader) in front of their bodies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "dcmi.h"
#include "rtkgener.h"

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
