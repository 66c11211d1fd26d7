// SNDCP's records and internal functions (process SN, task 10).
#pragma once

#include "basictypes.h"
#include "l23sm.h"
#include "l23sndcp.h"
#include "rtkgener.h"
#include "sndcp_xid.h"

inline constexpr u8 SN_FIRST_NSAPI = 5, SN_NB_NSAPI = 11, SN_NB_SAPI = 4;
inline constexpr u8 SN_NO_NSAPI = 255;
inline constexpr u16 SN_MAX_NPDU = 1503;   // largest N-PDU taken in reassembly (44.065 6.7)
inline constexpr u8 SN_MAX_SEGMENTS = 16;  // SN-UNITDATA segment numbers are 4 bits
inline constexpr u8 SN_SEG_POOL = 24, SN_NPDU_POOL = 25;
inline constexpr u8 SN_HEADROOM_ACK = 18, SN_HEADROOM_UNACK = 15;

enum : u8 { SN_DEACTIVATED, SN_DEACTIVATING, SN_ACTIVATED, SN_ACTIVATING, SN_MODIFY, SN_RESET };
enum : u8 { SN_ADM, SN_ABM, SN_SUSPEND };
enum : u8 { SN_RECEIVE_FIRST_SEGMENT, SN_RECEIVE_SUBSEQUENT_SEGMENT, SN_DISCARD };
enum : u8 { NO_RECOVERY, RECOVERY };
enum : u8 { SM_ACT = 0, SM_DEACT = 1, SN_RE_ESTABLISH = 2 };
inline constexpr u8 SN_MODIFY_WAITING_ESTABLISH = 4, SN_MODIFY_WAITING_RELEASE = 8;
enum : u8 { SN_LL_XID_REQ, SN_LL_ESTABLISH_REQ };
enum : u8 { SN_NOT_YET_TRANSMITTED, SN_ALREADY_TRANSMITTED };

// Causes of SNSM_STATUS_REQ.
inline constexpr u8 SN_CAUSE_SEQUENCE = 0xFB, SN_CAUSE_XID = 0xFC, SN_CAUSE_DM = 0xFD, SN_CAUSE_NORMAL = 0xFE,
                    SN_CAUSE_NO_PEER = 0xFF;

// A queued N-PDU of the user.
struct t_sn_Npdu {
  t_sn_Npdu* p_Next;
  u8* p_NpduData;
  u16 v_LastSnPduRef;  // (last segment << 12) | (N-PDU number << 4) | NSAPI, once sent
  u16 v_NpduLgth;
  u16 v_NpduOffset;
  u8 v_SegmentNumberToReceive;  // confirmations still awaited (acknowledged mode)
  u8 v_SegmentCount;            // segments of the last transmission
  u8 v_NpduTransmitState;
  u8 v_HeaderCompType;
  u8 v_DataCompType;
};

// One received segment held for reassembly: its frame block and where its data lies.
struct t_sn_Segment {
  u8* p_Block;
  u16 v_DataOffset;
  u16 v_DataLgth;
  u8 v_Number;
};
struct t_sn_RcvNpdu {
  t_sn_Segment a_Seg[SN_MAX_SEGMENTS];
  u8 v_ReassemblyReceivedSegmentNumber;  // segments held
  u8 v_ReassemblyLastReceiveSegment;     // segment count once the last arrived, else 0
  u16 v_NpduLgth;
  u16 v_NpduOffset;
  u16 v_NpduNumber;
  u8 v_Dcomp_Pcomp;
};

struct t_sn_Nsapi {
  t_sn_RcvNpdu v_RcvNpdu;
  t_sn_Npdu* p_Head;  // transmit queue, oldest first
  t_sn_Npdu* p_Tail;
  t_sn_Npdu* p_WaitingNpdu;
  t_Qos s_Qos;
  u32 v_RxNbBytes;
  u32 v_TxNbBytes;
  u16 v_SendNpduNumber;
  u16 v_ReceivedNpduNumber;
  u8 v_Sapi;
  u8 v_Status;
  u8 v_Recovery;
  u8 v_ReassemblyState;
  u8 v_Rp;
};

struct t_sn_Sapi {
  u8 a_DataCompressionEntityNumberState[8];
  u8 a_ProtocolCompressionEntityNumberState[8];
  u16 v_N201U;
  u16 v_N201I;
  u8 v_State;
  u8 v_XidReqFrom;
  u8 v_XidReqType;
  u8 v_LastReqNsapi;
  u8 v_LastSapiState;
  u8 VjPcomp;
  u8 V42BisDcomp;
  u8 v_NsapiNumberInAckMode;
};

extern t_sn_NsapiCompDesc* a_sn_NsapiCompboxUserDesc[SN_NB_NSAPI];
extern t_sn_Nsapi* a_sn_Nsapi[SN_NB_NSAPI];
extern t_sn_Sapi a_sn_Sapi[SN_NB_SAPI];

// SAPI 3, 5, 9, 11 -> 0..3, other 255.
u8 sn5_01GetSapiIndex(u8 vp_Sapi);
inline t_sn_Nsapi* sn_Nsapi(u8 vp_Nsapi) {
  return vp_Nsapi >= SN_FIRST_NSAPI && vp_Nsapi < SN_FIRST_NSAPI + SN_NB_NSAPI ? a_sn_Nsapi[vp_Nsapi - SN_FIRST_NSAPI]
                                                                               : nullptr;
}
inline bool sn_IsAck(const t_sn_Nsapi& n) { return n.s_Qos.v_ReliabilityClass <= 2; }
void sn_Report(u32 vp_Code);  // non-blocking
void sn_Fatal(u32 vp_Code);   // blocking (internal inconsistency)

// Messages.
t_MsgHeader* sn_NewMsg(u16 vp_BodyLength);
inline u8* sn_Body(t_MsgHeader* m) { return reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader); }
void sn_ToSm(u16 vp_Op, t_MsgHeader* pp_Msg);
void sn_ToLl(u8 vp_Sapi, u16 vp_Op, t_MsgHeader* pp_Msg);
void sn_SmNsapi(u16 vp_Op, u8 vp_Nsapi);  // SNSM_ACT_RSP / DEACT_RSP / MOD_RSP
void sn_SmStatus(u16 vp_NsapiList, u8 vp_CauseSelect, u8 vp_Cause);
void sn_LlL3(u8 vp_Sapi, u16 vp_Op, const u8* pp_Block, u8 vp_Lgth);  // LL_ESTABLISH/XID REQ/RSP
u16 sn_NsapisOfSapi(u8 vp_Sapi, bool vp_AckOnly);

// Data transfer (sn2data.cpp).
void sn4_01DataTx(u8 vp_Nsapi);
// The retry timer ran out: the N-PDUs that found no segment buffers are sent again.
void sn4_02BufferRetry();
// SNDCP's own timer: waiting N-PDUs try again for segment buffers.
inline constexpr t_OperationType SN_BUFFER_RETRY_EXP = 0x1C7F;
void sn_RestartSending(u8 vp_Sapi);
void sn_Recovery(u8 vp_Sapi);
void sn_ResetReassembly(t_sn_Nsapi& n);
void sn_FreeQueue(t_sn_Nsapi& n);
void sn3_02NpduReq(t_MsgHeader* pp_Msg);
void sn2_05DataInd(t_MsgHeader* pp_Msg);
void sn2_06DataCnf(t_MsgHeader* pp_Msg);
void sn2_07UnitDataInd(t_MsgHeader* pp_Msg);

// Error codes: 0xD8 file function case.
inline constexpr u32 SN_ERR_INSTANCE = 0xD8000101, SN_ERR_UNKNOWN_OP = 0xD8051001, SN_ERR_REGISTER_NSAPI = 0xD8030101,
                     SN_ERR_REGISTER_V42 = 0xD8030102, SN_ERR_ACT_RANGE = 0xD8010101, SN_ERR_DEACT_RANGE = 0xD8010201,
                     SN_ERR_MOD_RANGE = 0xD8010301, SN_ERR_NPDU_NSAPI = 0xD8030201, SN_ERR_SAPI_STATE = 0xD8020001,
                     SN_ERR_DATACNF = 0xD8020601, SN_ERR_RX_NSAPI = 0xD8020701, SN_ERR_RX_PDU = 0xD8020702,
                     SN_ERR_NO_MEMORY = 0xD8040101, SN_ERR_N201 = 0xD8040102, SN_ERR_EST_IND = 0xD8020301,
                     SN_ERR_XID_CNF_STATE = 0xD8020501, SN_ERR_SHORT = 0xD8051002;
