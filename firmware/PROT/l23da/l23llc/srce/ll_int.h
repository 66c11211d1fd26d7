// The link entities' records and what their files share (process 14, task 6).
#pragma once

#include "basictypes.h"
#include "llc_int.h"
#include "llc_xid.h"

inline constexpr u8 LL_UP_I_IDLE = 0, LL_UP_I_READY_TO_SEND = 1, LL_UP_I_SEND = 2, LL_UP_I_WAIT = 3;
inline constexpr u8 LL_CMD_IDLE = 0, LL_CMD_SEND = 1, LL_CMD_WAIT = 2;
inline constexpr u8 LL_L2_INITIATED = 0, LL_L3_INITIATED = 1;
inline constexpr u16 LL_NONE = 0xFFFF;
inline constexpr u16 LL_UCMD_MAX = 2 + LL_XID_ANSWER_MAX + 2 + 255 + LL_FCS_SIZE;
inline constexpr u32 LL_ERR_STATE = 0xD5020101;  // a report or timer that does not fit the state

struct LlSndSlot {
  t_MsgHeader* p_DataReq;  // SNDCP's LL_DATA_REQ, its N-PDU buffer kept for retransmission
  u16 v_L3PDULgth;
  u8 v_State;
  u8 v_Retx;
};
struct LlRcvSlot {
  u8* p_Buffer;  // an I frame held out of order (0: none)
  u32 v_Tlli;
  u16 v_Lgth;
  u8 v_Offset;
  u8 v_Ciphered;
};
struct LlAck {
  LlSndSlot a_Snd[LL_SEQ_MOD];
  LlRcvSlot a_Rcv[LL_SEQ_MOD];
  u32 v_OC_I_Up, v_OC_I_Dn;
  u32 v_UpBufferSize;
  u16 v_VS, v_VD, v_VA, v_FrameWaitingAck, v_FrameWillAskAck, v_VR, v_LastNSReceived, v_VDR;
  bool v_T201Pending, v_WaitPending, v_T201Frozen;
};

struct LlEntity {
  u16 v_VU;
  u32 v_OC_UI_Up;
  t_ll_UIRcvState s_Rcv;
  u32 a_Param[LL_NB_L2_PARAM];  // layer-2 parameters in force (IOV-UI: the global one)
  t_RtkQueue s_Held;            // RLC requests built while suspended
  u8 v_Suspend;
  u8 v_LocalReceiverReady, v_RemoteReceiverReady;
  u8 v_PeakThPut, v_RadioPriority;
  bool v_T200Pending;
  u8 v_Retx;               // retransmissions of the pending U command, or of polls to a busy peer
  u8 a_UCmd[LL_UCMD_MAX];  // the pending U command (address to information) for T200
  u16 v_UCmdLgth;
  u8 a_L2XIDBlock[LL_XID_ANSWER_MAX];
  u8 v_L2XIDBlockLgth;  // 255: an empty block still answered
  u16 v_NewN201UValue;  // LL_NONE: none held
  u8 v_PollExchange, v_XIDCmdState, v_XIDRspState, v_XIDCmdType, v_SABMCmdState, v_SABMCmdType;
  bool v_InvalidXIDRsp, v_DISCReceived;
  bool v_Abm;  // the acknowledged-mode record below is in use
  LlAck s_Ack;
};
extern LlEntity a_ll_Entity[LL_NB_INSTANCES];
extern const u8 a_ll_Sapi[LL_NB_INSTANCES];

inline t_ProcessIdentity ll_Me(u8 vp_I) { return Rtk_Identity(vp_I, PROCESS_LL); }
void ll_ToLlm(u8 vp_I, u16 vp_Op, u8 vp_Status);
// A message to SNDCP with the body given.
void ll_ToSn(u8 vp_I, u16 vp_Op, const void* pp_Body, u16 vp_Size);
void ll_StartTimer(u8 vp_I, u16 vp_Op);
void ll_StopTimer(u8 vp_I, u16 vp_Op);
// Sends a U frame (C/R 0 command, else response); a command is kept for T200.
void ll_SendU(u8 vp_I, bool vp_Command, u8 vp_Ctrl, const u8* pp_Info, u16 vp_Info);
// Re-establishment by LLC (after too many retransmissions, DM F 0, FRMR in ABM).
void ll05_01ReEstablish(u8 vp_I);

// ---- Acknowledged operation (ll04abm.cpp) ------------------------------------------------------
void ll04_14InitABM(u8 vp_I);
void ll04_26ResetABMMode(u8 vp_I);
void ll04_01DataReq(u8 vp_I, t_MsgHeader* pp_Req);  // takes the message
// An I or S frame received in ABM (FCS checked, deciphered, FCS removed from vp_Lgth); false when
// the entity re-established (next state LocalEstablish).
bool ll04_Frame(u8 vp_I, u8 vp_Type, const t_ll_FrameDescription& d, u32 vp_Tlli, u8* pp_Buffer, u8 vp_Offset,
                u16 vp_Lgth, bool vp_Ciphered);
// The OC to decipher the downlink I frame N(S) with; `pp_Store` the value kept once it checks.
u32 ll02_11UpdateOC_I_Dn(u8 vp_I, u16 vp_NS, u32* pp_Store);
bool ll04_05T201Exp(u8 vp_I);  // false: re-established
void ll04_WaitExp(u8 vp_I);
void ll04_SendReport(u8 vp_I, const u8* pp_Ctrl);
void ll04_LocalBusy(u8 vp_I);  // RNR / RR at once in ABM
void ll04_Suspend(u8 vp_I);
void ll04_Resume(u8 vp_I);
