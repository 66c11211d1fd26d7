// Radio link protocol (process 4, task 3; GSM 04.22 version 0) with the L2R relay (GSM 07.02):
// what other modules call. Defined by the l23rlp module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_rlp_Close[];  // initial state
void rlp0_01Init();                                // creates the process instance

// Requests of the data service manager (bodies behind t_MsgHeader).
inline constexpr u16 RLP_ACTIVATE_REQ = 0x0400, RLP_DEACTIVATE_REQ = 0x0408, RLP_OPEN_REQ = 0x0410,
                     RLP_CLOSE_REQ = 0x0418,
                     RLP_XID_REQ = 0x0420,               // the 8 octets of the XID parameters
    RLP_CONNECT_REQ = 0x0430, RLP_CONNECT_RSP = 0x0434,  // one octet, 1 accepted
    RLP_DISCONNECT_REQ = 0x0438, RLP_RESET_REQ = 0x0440, RLP_RESET_RSP = 0x0444;
// Its indications and confirmations to the data service manager.
inline constexpr u16 RLP_OPEN_CNF = 0x0411,
                     RLP_XID_IND = 0x0423,             // XID parameters; a contention: one octet
    RLP_ERROR_IND = 0x042B, RLP_CONNECT_CNF = 0x0431,  // one octet: 1 UA received, 2 DM received
    RLP_CONNECT_IND = 0x0433, RLP_DISCONNECT_CNF = 0x0439, RLP_DISCONNECT_IND = 0x043B, RLP_RESET_CNF = 0x0441,
                     RLP_RESET_IND = 0x0443,
                     RLP_UI_IND = 0x044B;  // the 25 information octets of a UI frame
// From the downlink step to the process: the 27 octets of a received frame.
inline constexpr u16 RLP_FRAME_IND = 0x0453;
// Timer expiries (the process number in the upper half of the timer identity).
inline constexpr u16 RLP_TXID_TIMER = 0x047E, RLP_T1_TIMER = 0x0466, RLP_TRCVR_TIMER = 0x045E;
inline constexpr u8 RLP_TASK = 3;

struct st_dsm_XidParameters;
// The working parameters of the link (version, windows, T1, N2, T2).
void rlp13_18XidParameters(const st_dsm_XidParameters* pp_Xid);
// Frame steps, called by the data service manager's hooks in the DSP interrupt.
void rlp11_01ReadyInd();
void rlp13_20DownlinkData();
// The relay's uplink step (every 100 ms) and its pause around channel changes.
void l2r0_01Up();
void rlp13_21PauseReq();
void rlp13_22ResumeReq();
