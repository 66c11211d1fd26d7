// LLC's own records and the functions its files share.
#pragma once

#include "basictypes.h"
#include "l23llc.h"
#include "llc_frame.h"
#include "rtkconf.h"
#include "rtkgener.h"

inline constexpr t_ProcessIdentity LLM_ID = Rtk_Identity(0, PROCESS_LLM);

// ---- Error codes: 0xD4 management, 0xD5 link entities (file, function, case) ------------------
inline constexpr u32 LLM_ERR_UNEXPECTED = 0xD4011501;   // an event no state expects
inline constexpr u32 LLM_ERR_SHORT_FRAME = 0xD4020100;  // | SAPI: a frame RLC handed up is unusable
inline constexpr u32 LLM_ERR_TLLI = 0xD4020F01;         // a frame on a TLLI not assigned
inline constexpr u32 LLM_ERR_IS_FRAME = 0xD4010902;     // I or S frame on SAPI 1 or 7
inline constexpr u32 LLM_ERR_UNACK_SAPI = 0xD4010B01;   // SAPI 1 or 7 in unacknowledged RLC mode
inline constexpr u32 LLM_ERR_UI_LENGTH = 0xD4010E01;    // a UI frame longer than N201-U
inline constexpr u32 LLM_ERR_NO_TLLI = 0xD4010501;      // SMS frame without assigned TLLI (released)
inline constexpr u32 LLM_ERR_NO_MEMORY = 0xD4010502;    // no buffer for a frame (request dropped)
inline constexpr u32 LLM_ERR_BAD_REQUEST = 0xD4010503;  // a request without its frame
inline constexpr u32 LLM_ERR_XID_RSP = 0xD4010C01;      // an XID response on SAPI 1 or 7
inline constexpr u32 LL_ERR_UNEXPECTED = 0xD5011901;
inline constexpr u32 LL_ERR_UNACK_TYPE = 0xD5010E01;  // not UI or XID in unacknowledged RLC mode
inline constexpr u32 LL_ERR_ASSIGN = 0xD5010101;      // assignment while assigned (blocking)
inline constexpr u32 LL_ERR_SUSPEND = 0xD5010601;     // second suspension (blocking)

// ---- TLLI contexts ------------------------------------------------------------------------------
inline constexpr u8 LL_TLLI_OLD = 0, LL_TLLI_NEW = 1;
typedef struct st_ll_TLLIContext {
  u32 v_TLLI;
  u8 a_Kc[8];
  u8 v_CipheringAlgo;
} t_ll_TLLIContext;
extern t_ll_TLLIContext a_llm_TLLIContext[2];
extern u8 v_llm_TLLIIndex;
extern u32 v_llm_IOV_UI;
extern u8 v_llm_CipherUIFrame, v_llm_CipherIFrame;
// Which context a downlink TLLI is (LL_TLLI_OLD / LL_TLLI_NEW), or 0xFF for none (reported).
u8 llm02_15CheckTLLIValidity(u32 vp_Tlli);

// ---- Shared helpers -------------------------------------------------------------------------------
void llc_Report(u32 vp_Code);
// A zeroed message of `vp_Size` body octets from `sp_From` to `sp_To`; null when no memory.
t_MsgHeader* llc_NewMsg(t_ProcessIdentity sp_From, t_ProcessIdentity sp_To, u16 vp_Op, u16 vp_Size);
inline void* llc_Body(t_MsgHeader* pp_M) { return pp_M + 1; }
// The body of the message in hand when it has at least `vp_Size` octets (else a report, null).
void* llc_BodyOf(t_RtkObject* pp_Obj, u16 vp_Size);
// Fills the 12-octet buffer header of an uplink frame at `vp_Offset` of `vp_Length` octets.
void llm02_03FillFrameHeader(u8* pp_Buffer, u16 vp_Length, u8 vp_Offset);
// The trace copy of a frame of vp_Length octets (FCS included) written to pp_Out (at most vp_Room
// octets): frames carrying user data (UI, I) give their first 3 octets only, the others are
// copied whole without the FCS, the ciphering inputs of XID parameters zeroed; the octets written.
u16 llc_TraceCopy(u8* pp_Out, u16 vp_Room, const u8* pp_Frame, u16 vp_Length);
// Octets of the trace copy of such a frame while protocol traces are on (0 when off).
u16 llc_TraceLength(const u8* pp_Frame, u16 vp_Length);
// The RLC uplink's request for the frame in `pp_Buffer` (header filled): GRR_DATA_REQ (vp_Ack)
// or GRR_UNITDATA_REQ; null (the buffer released, reported) when there is no memory.
t_MsgHeader* llc_RlcRequest(t_ProcessIdentity sp_From, u8* pp_Buffer, u16 vp_Length, u8 vp_Sapi, u8 vp_Priority,
                            u8 vp_Peak, u8 vp_Cause, u8 vp_PduType, bool vp_Ack);
// Sends that request, or appends it to `pp_Hold` (not null: LLC is suspended).
void llc_SendToRlc(t_ProcessIdentity sp_From, u8* pp_Buffer, u16 vp_Length, u8 vp_Sapi, u8 vp_Priority, u8 vp_Peak,
                   u8 vp_Cause, u8 vp_PduType, bool vp_Ack, t_RtkQueue* pp_Hold);
// The held requests sent in order, or discarded with their frames.
void llc_SendHeld(t_RtkQueue* pp_Held);
void llc_FlushHeld(t_RtkQueue* pp_Held);
// Runs the uplink frame job on a UI frame at `pp_Frame` (3 header octets, `vp_Info` octets, room
// for the FCS), ciphered with the new TLLI's key when vp_E.
void llc_UIUplinkJob(u8* pp_Frame, u8 vp_Sapi, u16 vp_Info, bool vp_E, bool vp_PM, u16 vp_NU, u32 vp_OC);
// Runs the downlink frame job on a received frame (FCS included) with the description of its
// analysis: deciphers a UI or I frame when `vp_Decipher` (I frames with `vp_IovI`); true when its
// FCS is right.
bool llc_DownlinkJob(u8* pp_Frame, u16 vp_Length, u8 vp_Type, const t_ll_FrameDescription& d, bool vp_Decipher,
                     u8 vp_Sapi, u32 vp_OC, u32 vp_IovI = 0);
// Builds and sends a U frame on `vp_Sapi` with `vp_Info` octets: a command (C/R 0) or a response
// (C/R 1); the QoS of the RLC request is the entity's.
void llc_SendUFrame(t_ProcessIdentity sp_From, u8 vp_Sapi, bool vp_Command, u8 vp_Ctrl, const u8* pp_Info, u16 vp_Info,
                    u8 vp_Cause, u8 vp_Priority = 1, u8 vp_Peak = 1);
// A U response (DM, FRMR, UA, XID) of the handset.
inline void llc_SendUResponse(t_ProcessIdentity sp_From, u8 vp_Sapi, u8 vp_Ctrl, const u8* pp_Info, u16 vp_Info,
                              u8 vp_Cause) {
  llc_SendUFrame(sp_From, vp_Sapi, false, vp_Ctrl, pp_Info, vp_Info, vp_Cause);
}
// A frame the analysis refused: true when it is answered with FRMR (F 0; an unknown control field
// only when its FCS is right), after which the caller reports LL_FRMR. UI frames too long are
// reported. The caller releases the frame.
// In acknowledged operation (vp_Abm) the reason carries the ABM flag and V(S), V(R) are the entity's.
bool llc_AnswerMalformed(t_ProcessIdentity sp_From, u8 vp_Sapi, u8* pp_Frame, u16 vp_Length, u8 vp_Error,
                         const t_ll_FrameDescription& d, u8 vp_Cause, bool vp_Abm = false, u16 vp_VS = 0,
                         u16 vp_VR = 0);
// Whether a received frame is deciphered: a UI frame with E 1 on a TLLI whose context has an algorithm.
bool llc_Deciphers(u8 vp_Type, const t_ll_FrameDescription& d, u8 vp_TlliIndex);
// The downlink OC for a UI frame (0 for the others); `pp_Store` gets the value kept once its FCS checks.
u32 llc_DownlinkOC(u8 vp_Type, const t_ll_FrameDescription& d, const t_ll_UIRcvState& s, u32* pp_Store);
