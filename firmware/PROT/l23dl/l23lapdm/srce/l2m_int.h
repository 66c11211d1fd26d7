// LAPDm's own data and library: the instance context, the frame kinds and the
// functions shared by the frame, queue and state-machine files.
#pragma once

#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l23guf.h"
#include "l23lapdm.h"
#include "rtkgener.h"

inline constexpr u8 L2M_PROCESS = 1;
inline constexpr u8 L2M_RR_PROCESS = 3;
inline constexpr u8 L2M_L1S_PROCESS = 85;
inline constexpr u8 L2M_FRAME_LENGTH = 23;
inline constexpr u8 L2M_MAX_INFO = 20;    // information field of SABM/UA and l2m_info
inline constexpr u8 L2M_QUEUE_SIZE = 20;  // DL_DATA_REQ messages that may wait
inline constexpr u8 L2M_REASSEMBLY_MAX = 251;
inline constexpr u8 L2M_FILL = 0x2B;
inline constexpr u8 L2M_GEN_FIRST = 240;  // T200 generations 240-243
inline constexpr u8 L2M_NO_TIMER = 255;
inline constexpr u16 L2M_NO_T200_VAL = 0xABCD;
inline constexpr u8 L2M_EST_RETRIES = 5;  // SABM and DISC retransmissions
inline constexpr u16 L2M_UPLINK_LENGTH = 40;

// Fifo numbers.
inline constexpr u8 L2M_FIFO_MAIN = 0, L2M_FIFO_SACCH = 1, L2M_FIFO_SAPI3 = 2;

// Frame types of a received frame, and of a frame to send (the _EXP values name retransmissions).
typedef enum : u8 {
  SABM = 0,
  DISC = 1,
  DISC_REL = 2,
  SABM_EXP = 3,
  DISC_EXP = 4,
  I_COMMAND_EXP = 5,
  SABM_OR_DISC_EXP = 6,
  UA = 7,
  DM = 8,
  RR_C = 9,
  RR_R = 10,
  REJ_C = 11,
  REJ_R = 12,
  I_COMMAND = 13,
  UI = 14,
  FRAME_ERROR = 15,
  IGNORE = 16,
} t_l2_frame_type;

typedef enum : u8 {
  WRONG_CR_BIT = 0,
  EA_BIT_EQ_0 = 1,
  CONTROL_FIELD_ERROR = 2,
  EL_BIT_EQ_0 = 3,
  I_FRAME_LENGTH = 4,
  INCORRECT_M_BIT = 5,
  S_FRAME_ERROR = 6,
  U_FRAME_ERROR = 7,
  NO_ERROR_CODE_MATCH = 8,
} t_l2m_frame_error;

typedef struct {
  u8 read_index;
  u8 write_index;
  u8 num_of_entries;
  T_l3_message* l3_msg_ptr[L2M_QUEUE_SIZE];  // the DL_DATA_REQ bodies (their messages linked)
  t_MsgHeader* l3_msg_hdr[L2M_QUEUE_SIZE];   // the messages themselves, freed when acknowledged
} T_l3_queue;

typedef struct {
  u8 l2m_sapi;
  u8 l2m_fifo_id;
  bool l2m_rr_piggy;
  u8 channel_type;
  u8 l2m_n201;
  u8 l2m_length;
  u8 l2m_info[L2M_MAX_INFO];
  u8 l2m_m_bit, l2m_p_bit, l2m_f_bit;
  u8 l2m_va, l2m_vr, l2m_vs;
  Msg_t* LastAllocMsgPtr;
  u8 l2m_retranscount[4];
  bool l2m_timer_recovery[4];
  bool l2m_reject_cond;
  u8 l2m_timer_count;
  u8 l2m_last_timer_count;
  bool l2m_t200_started;
  bool l2m_channel_just_suspended, l2m_iframe_res_rec_just_sent, l2m_suspended_channel, l2m_msg_buff_alloc_flag;
  bool l2m_reassembly_discard;  // a message grew too long: drop its segments up to M = 0
  T_l3_queue l3_queue;
  u8 l3_segment_index;
  t_MsgHeader* l2m_l3_msg_ptr;
  T_l3_message* l2m_l3_info_ptr;
  u8* v_l2m_RetrIfPtr;
} T_l2m_based_data;

extern T_l2m_based_data v_l2m_based_data[2];
extern T_l2m_based_data* v_l2m_BasedInstDataPtr;
extern t_MsgHeader* v_l2m_FsmMsgPtr;
extern t_MsgHeader* v_l2m_DownlinkFsmMsgPtr;
extern Ph_DataInd_t* v_l2m_PhDataIndPtr;
extern u8* v_l2m_LAPDmFramePtr;
extern Msg_t *v_l2m_AllocSfPtr, *v_l2m_AllocIfPtr, *v_l2m_AllocUiPtr, *v_l2m_AllocMsgPtr;
extern u8* v_l2m_DcchFramePtr;
extern u8 v_l2m_sapi, v_l2m_dest_instance, v_l2m_error_cause;
extern bool vl_l2m_RejSentFb0;
extern u8 v_l2m_timer_count_occured;
extern u16 v_l2m_MemResRecReq;
extern t_RtkQueueEnv l2_fifo_sapi0, l2_fifo_sapi3;
extern t_RtkQueueEnv *v_l2_save_MainSapi0Queue, *v_l2_save_Sapi3Queue;
extern u8 v_l2m_TraceUplinkMsgFifo[L2M_UPLINK_LENGTH];

// Error reports (LAPDm's module octet 0x0F).
void l2m_Report(u32 vp_Code);    // non-blocking
void l2m_Blocking(u32 vp_Code);  // blocking: internal inconsistencies only

// The instance of the running handler.
inline u8 l2m_Instance() { return v_l2m_BasedInstDataPtr == &v_l2m_based_data[1] ? 1 : 0; }
u8 l2m_N201(u8 vp_ChannelType);
u8 l2m_N200(u8 vp_ChannelType);
u16 l2m_T200Frames(u8 vp_ChannelType, u8 vp_Sapi);

// Frames.
t_l2_frame_type l2m09_12FrameType(const Ph_DataInd_t* pp_Ind);
u8* l2m_FrameOf(Ph_DataInd_t* pp_Ind);
void l2m12_01CheckFrameError();
u8 l2m_MapFrameError(u8 vp_Error);  // MDL-ERROR cause, 0 none

// Uplink.
bool l2m10_28SendUplinkMsg(t_l2_frame_type vp_Kind, Msg_t* pp_Frame, u8 vp_DataChanType);
void l2m_SendSabm(bool vp_Retrans, bool vp_WithInfo);
void l2m_SendDisc(bool vp_Retrans);
void l2m_SendUa(u8 vp_F, u8 vp_DataChanType);
void l2m_SendDm(u8 vp_F, u8 vp_DataChanType);
void l2m_SendRrResponse(u8 vp_F);
void l2m_SendRejResponse(u8 vp_F, u8 vp_DataChanType);
void l2m_SendRrCommand();
void l2m_SendUi(const T_l3_message* pp_Msg);
bool l2m_SendNextIframe();  // false when nothing waits
void l2m_RetransmitIframe();
void l2m_SendResumeIframe();
void l2m10_31SubstituteIframeForAck();

// Queues.
u8 l2m11_07PutFifo(u8 vp_Fifo, Msg_t* pp_Msg);
void l2m11_08OverwriteFifo(u8 vp_Fifo, Msg_t* pp_New, Msg_t* pp_Old);
void l2m11_06InitFifo(u8 vp_Fifo);
u8 l2m10_02ClearQueueAndTransBuffer(u8 vp_Fifo);
void l2m_ClearInstanceQueues();
void l2m10_16PutInL3queue(t_MsgHeader* pp_Msg);
void l2m10_17DeallocBuffer();
void l2m_FreeHead();  // the head message of the send queue
void l2m_DiscardL3Queue();
bool l2m_L3MessageWaiting();
void l2m10_15ConcatenateMsg(const u8* pp_Info, u8 vp_Length, u8 vp_M);
void l2m_ClearReassembly();

// State variables and N(R).
bool l2m10_10VaLeNrLeVs(u8 vp_Nr);
void l2m_SetVa(u8 vp_Nr);

// T200.
void l2m_StopT200();
void l2m_StopAllT200();
bool l2m_InRecovery();
u8& l2m_RetransCount();
void l2m_SetRecovery(bool vp_On);

// To the radio resource management.
u8* l2m_NewDownlink(u16 vp_BodyLength);
void l2m11_09PutMsgMbxP0(u16 vp_Op);
void l2m_SendSapiOnly(u16 vp_Op);
void l2m_SendMdlError(u8 vp_Cause);
