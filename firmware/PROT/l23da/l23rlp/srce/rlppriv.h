// The radio link protocol's own records: the link context shared by the process (task 3), the
// frame steps (DSP result interrupt) and the relay's uplink step (the data service manager's task).
#pragma once

#include "dsm.h"
#include "l23rlp.h"

inline constexpr u8 RLP_MODULO = 62, RLP_INFO_SIZE = 25, RLP_FRAME_SIZE = 27, RLP_MAX_WINDOW = 61;
inline constexpr u8 RLP_NS_S_FRAME = 62, RLP_NS_U_FRAME = 63;

// Slot, due-frame and poll states.
inline constexpr u8 RLP_IDLE = 0, RLP_SEND = 1, RLP_RCVD = 2, RLP_WAIT = 4, RLP_RESEND = 5, RLP_WAITACKSEQ = 6;

// Frame types as decoded (an odd value from Rr on is the I+S form).
enum t_TypFrame : u8 {
  RLP_SABM = 0,
  RLP_UA = 1,
  RLP_DISC = 2,
  RLP_DM = 3,
  RLP_UI = 4,
  RLP_NUL = 5,
  RLP_XID = 6,
  RLP_TEST = 7,
  RLP_RR = 8,
  RLP_RR_I = 9,
  RLP_RNR = 10,
  RLP_RNR_I = 11,
  RLP_REJ = 12,
  RLP_REJ_I = 13,
  RLP_SREJ = 14,
  RLP_SREJ_I = 15
};
enum t_TypTimer : u8 { RLP_TIMER_TXID = 0, RLP_TIMER_T1 = 1, RLP_TIMER_TRCVR = 2 };

// Unnumbered codes (bits 10-14 of the header).
inline constexpr u8 RLP_U_UI = 0, RLP_U_DM = 3, RLP_U_SABM = 7, RLP_U_DISC = 8, RLP_U_UA = 12, RLP_U_NULL = 15,
                    RLP_U_XID = 23, RLP_U_TEST = 28;
// S field values.
inline constexpr u8 RLP_S_RR = 0, RLP_S_RNR = 1, RLP_S_REJ = 2, RLP_S_SREJ = 3;

typedef struct st_RlpContext {
  u8* a_Snd[RLP_MODULO];
  u8* a_Rvd[RLP_MODULO];
  u8* a_XidCData;
  u8* a_TestRData;
  u16 v_TimerDuration;
  u8 v_UaState, v_UaFBit;
  u8 a_SndFlag[RLP_MODULO];
  u8 a_RvdFlag[RLP_MODULO];
  u8 v_DmState, v_DmFBit;
  u8 v_XidCState, v_XidRState;
  u8 v_XidCPBit, v_XidRFBit, v_XidCount;
  u8 v_TestRState, v_TestRFBit;
  u8 v_TestCState;
  u8 v_SabmState, v_SabmCount;
  u8 v_RejState;
  u8 v_DiscState, v_DiscCount, v_DiscPBit;
  u8 v_CRBit, v_PFBit, v_NS, v_NR, v_SF;
  u8 v_VS, v_VR, v_VD, v_VA;
  u8 v_AcknState, v_AcknFBit;
  u8 v_Version, v_N2, v_RvdW, v_SndW, v_T2;
  u8 v_TXidFlag, v_T1Flag, v_TRcvrFlag;
  u8 v_PollXchg;
  u8 v_PollCount, v_PollState;
  u8 v_SeqRetransCount;
  u8 v_RRPoll, v_RRR, v_LRR;
  u8 v_L2rPause;
} t_RlpContext;

extern t_RlpContext* vp_RlpVar;
// The process's current state table, for the uplink step that runs outside the process.
extern t_RtkState volatile v_ActiveState;
// The header of the last frame passed to the process (first octet × 256 + second).
extern u16 v_rlp_LastHeader;

extern const t_OperationDescriptor s_rlp_Admi[], s_rlp_Adma[], s_rlp_PenConReq[], s_rlp_PenConInd[], s_rlp_Abm[],
    s_rlp_Disconnect[], s_rlp_PenResetReq[], s_rlp_PenResetInd[], s_rlp_Error[], s_rlp_Common[];

// Sequence arithmetic modulo 62.
inline u8 rlp_Next(u8 v) { return static_cast<u8>(v + 1 == RLP_MODULO ? 0 : v + 1); }
inline u8 rlp_Distance(u8 from, u8 to) { return static_cast<u8>((to + RLP_MODULO - from) % RLP_MODULO); }

// Timers: start (restart) and stop, keeping the running flags.
void rlp_StartTimer(t_RlpContext& c, u8 vp_Timer);
void rlp_StopTimer(t_RlpContext& c, u8 vp_Timer);

// The relay's downlink step: every received field in sequence from V(R) on goes to the data
// service manager's downlink buffer, V(R) advancing past it.
void l2r0_02Down(t_RlpContext& c);
// After a link set-up or reset the peer knows none of our lines: the next field carries them.
void l2r0_04ForgetStatus();
// Unpacks one 25-octet field into the downlink buffer and the network's status.
void l2r0_03Unpack(const u8* pp_Field);

// Error codes (non-blocking).
inline constexpr u32 RLP_ERR_UNEXPECTED_ADMI = 0x78010302, RLP_ERR_UA_PENCONREQ = 0x78030101,
                     RLP_ERR_DM_PENCONREQ = 0x78030102, RLP_ERR_STRAY_TIMER = 0x78050404,
                     RLP_ERR_UA_DISCONNECT = 0x78060101, RLP_ERR_UA_PENRESETREQ = 0x78070101,
                     RLP_ERR_XID_RESPONSE = 0x780D0701, RLP_ERR_UNKNOWN_U = 0x78110101, RLP_ERR_NR_OUTSIDE = 0x78110102,
                     RLP_ERR_BAD_XID = 0x78110103, RLP_ERR_SHORT = 0x78110104, RLP_ERR_NO_MEMORY = 0x78110105,
                     RLP_ERR_L2R_ADDRESS = 0x78F10201, RLP_ERR_L2R_RUNS_OUT = 0x78F10200;
