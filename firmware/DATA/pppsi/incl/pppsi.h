// PPP server (process 65): the messages of the PC's packet sessions, between the
// AT parser and the server (bodies behind the 12-octet application header).
#pragma once

#include "basictypes.h"
#include "dcmi.h"

// Open a session for a context (PPP_OPEN_REQ); its answers and the close name the context
// in their first octet: open, refused, closed on request, closed from the PC's side.
inline constexpr u16 PPP_OPEN_REQ = 0x4100, PPP_OPEN_CNF = 0x4101, PPP_OPEN_REJ = 0x4105, PPP_CLOSE_REQ = 0x4108,
                     PPP_CLOSE_CNF = 0x4109, PPP_CLOSE_IND = 0x410B;
// How the session was asked for: a dial (the server activates the context) or AT+CGDATA on an
// active context.
inline constexpr u8 PPP_OPEN_DIAL = 2, PPP_OPEN_CGDATA = 3;

// PPP_OPEN_REQ: 420 octets with its header.
inline constexpr u16 PPP_OPEN_REQ_SIZE = 420;
typedef struct st_ppp_OpenReq {
  t_dcm_BearerProfile s_Profile;
  u16 v_RemotePacketSize;  // of the PC's link
  u8 v_LinkId;
  u8 v_OpenType;  // PPP_OPEN_*
  u8 v_Nsapi;     // AT+CGDATA only (0 for a dial)
  u8 v_Cid;
  u8 a_Spare[PPP_OPEN_REQ_SIZE - 12 - sizeof(t_dcm_BearerProfile) - 6];
} t_ppp_OpenReq;
static_assert(12 + sizeof(t_ppp_OpenReq) == PPP_OPEN_REQ_SIZE, "the open request is 420 octets");
