// RLC uplink (process 6, task 4): what other modules call. LLC hands it frames for the air
// (GRR_DATA_REQ acknowledged, GRR_UNITDATA_REQ unacknowledged RLC mode), RR the TLLI, the RLC
// downlink the Packet Uplink Ack/Nack messages addressed to the uplink TBF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_rlu_UplinkIdle[];  // initial state
void rlu00_00Init();                                    // creates the process instance

// Request of the radio resource management to the RLC uplink (process 6): the TLLI to use.
inline constexpr u16 RLM_UP_UPDATE_CONFIG_REQ = 0x0630;

// Body of RLM_UP_UPDATE_CONFIG_REQ.
typedef struct {
  u8 a_Tlli[4];
} t_rlu_RlmUpUpdateConfigReq;

// ---- Primitives of the RLC uplink (operation types 0x06xx) -----------------------------------
inline constexpr u16 RLL_WAKE_UP_IND = 0x0603;         // to itself: 1 continue sending, 0 ack analysed
inline constexpr u16 GRR_DATA_REQ = 0x0608;            // LLC: a frame in acknowledged RLC mode
inline constexpr u16 GRR_UNITDATA_REQ = 0x0610;        // LLC: a frame in unacknowledged RLC mode
inline constexpr u16 GRR_FLUSH_BUFFER_REQ = 0x0618;    // LLC management: drop queued frames
inline constexpr u16 GRR_STATUS_IND = 0x0623;          // to LLC management (process 15)
inline constexpr u16 GRR_RA_UPDATE_PROC_REQ = 0x0628;  // declared; dropped with a report
// Timers of the uplink TBF (kind 6 of the process's interface).
inline constexpr u16 RLU_T3164 = 0x0606;
inline constexpr u16 RLU_T3166 = 0x060E;
inline constexpr u16 RLU_T3182 = 0x061E;
inline constexpr u16 RLU_T3184 = 0x0626;
inline constexpr u16 RLU_T3188 = 0x062E;
inline constexpr u32 RLU_TIMER_TICKS = 542;  // 5 s in ticks of two TDMA frames

// Data-path frame buffer: the 12-octet header LLC writes at the start of every frame buffer; the
// frame's octets follow at v_Offset. Multi-octet fields are big-endian.
typedef struct {
  u8 a_NPdu[4];    // reference of an N-PDU buffer released with the frame; 0 none
  u8 a_Size[2];    // LLC frame length in octets
  u8 a_Fields[2];  // EstabCause 2 bits, LlPduType 1, Sapi 4, PeakThPut 4, RadioPriority 3, fill 2
  u8 v_Offset;     // offset of the frame's first octet from the buffer start
  u8 v_TI;         // GMM/SM message of a SAPI 1 frame: transaction identifier,
  u8 v_PD;         //   protocol discriminator
  u8 v_MsgType;    //   and message type
} t_rlu_LlcFrameHeader;
inline constexpr u8 RLU_FRAME_HEADER_SIZE = 12;
// Application trace codes of the RLC uplink (process 6): the fields of each block handed to
// layer 1, one octet each, from 91 (a counter of the blocks sent) to 100 (E): counter, coding
// scheme, payload type, CV, SI, R, TFI, TI, BSN, E. Code 99 also carries the BSN of each block
// the RLC downlink loops back in test mode B.
inline constexpr u8 RLU_TRACE_BLOCK_COUNTER = 91, RLU_TRACE_BSN = 99;
static_assert(sizeof(t_rlu_LlcFrameHeader) == RLU_FRAME_HEADER_SIZE);

typedef struct {
  u8* p_LlcFramePtr;  // a data-path pool block (12-octet header, then the frame); RLU's from then on
  u16 v_PduLength;
  u8 v_Sapi;
  u8 v_RadioPriority;
  u8 v_PeakThPut;
  u8 v_EstabCause;
  u8 v_LlPduType;
  u8 a_NonRlcParameter[5];
  u8 v_FrameTrace;
} t_rlu_GrrDataReq;
typedef struct {
  u8* p_LlcFramePtr;
  u16 v_PduLength;
  u8 v_Sapi;
  u8 v_RadioPriority;
  u8 v_PeakThPut;
  u8 a_NonRlcParameter[7];
  u8 v_FrameTrace;
} t_rlu_GrrUnitDataReq;
typedef struct {
  u8 v_FrameBufferToFlushed;  // 0 both queues, 1 acknowledged mode, 2 unacknowledged mode
} t_rlu_GrrFlushBufferReq;
typedef struct {
  u8 v_Status;  // 1 establishment refused with a reject class 0, 0 every other failure
} t_rlu_GrrStatusInd;
typedef struct {
  u8 v_Cause;
} t_rlu_WakeUpInd;

// An uplink RLC data block as built, one of 80 records: layer 1 gets a pointer to it with each
// block queued (MP_pack_tx_PDCH_req, queue 6) and reads the coding scheme (0-3 for CS-1 to CS-4)
// and the block from MacHeader on: 23, 33, 39 or 53 octets, then one octet 0.
typedef struct {
  u16 BlockCpt;
  u8 CodingScheme;
  u8 MacHeader;
  u8 RlcHeader1;
  u8 RlcHeader2;
  u8 RlcData[51];
  u8 DspByte;
  u8 a_FillOctets[3];
  u8* p_LastBoundaryFrame;
} t_rlu_UplinkRlcDataBlock;

// ---- Direct calls (task 4) ----------------------------------------------------------------------
// The RLC downlink hands over a PACKET UPLINK ACK/NACK addressed to the uplink TFI: its octets
// from the one holding MESSAGE_TYPE and PAGE_MODE (vp_Length octets, at most 22 are read) and the
// frame of the block that carried it. pp_Message null: layer 1 has sent the control
// acknowledgement that answered a final acknowledgement, the uplink TBF may end.
void rlu26_00AnalysePacketUplinkAckNack(const u8* pp_Message, u32 vp_Frame, u16 vp_Length);
// Statistics since the start: the PACKET UPLINK ACK/NACKs the RLC downlink handed over, and the
// uplink completions it reported (readable by other modules; the RLC uplink only counts).
extern u16 v_rlu_NbPuanHanded, v_rlu_NbCompletions;
// Whether contention resolution is over for this PACKET UPLINK ACK/NACK (22 octets from
// MESSAGE_TYPE): 0 no TBF, 1 resolved or the message carries the handset's TLLI. Null: the
// resolved flag while a TBF runs, else 1.
u8 rlu26_08TlliContentionSolved(const u8* pp_Message);
// LLC management: 1 when no frame waits in the RLC uplink (queued, being sent or kept).
u8 rlu21_36IsBufferEmpty();
// GPRS test mode A: queues one more 150-octet test PDU in unacknowledged queue 1.
void rlu01_03AddPduForTestModeA();
