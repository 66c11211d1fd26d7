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
#include "pppsi.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_ppp_LinkDead[];  // initial state
extern const t_OperationDescriptor s_ppp_Establish[], s_ppp_Authenticate[], s_ppp_PdpActivation[], s_ppp_Network[],
    s_ppp_Terminate[], s_ppp_Fta[], s_ppp_PppOverGprs[];
void ppp0_0PppInit();  // creates the process instance
// The application identity under which the server's data-call transactions run (always 65).
void ppp4_20GetPPPId(u8 vp_Cid, u8* pp_Id);
