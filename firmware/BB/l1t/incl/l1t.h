// Layer-1 playback trace: a byte ring in the playback area of
// v_dsp_PhysicalTrace holding what layer 1 was given and what it decided (DSP
// command descriptors, DSP results, messages, one record per frame, timer
// expiries, result-handler entries, defences), so that a stretch of operation
// can be played back off-line. The system error handler saves the area to
// data flash after a blocking error.
//
// Record stream: one type byte, then the payload whose length follows from the
// type; the byte after the newest record is always 0. Values the trace writes
// itself (frame numbers, message headers, by-value arguments) are stored most
// significant byte first; descriptors and results are byte copies.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "dsp.h"
#include "rtkgener.h"

// ---- Area and state --------------------------------------------------------------------------
inline constexpr std::size_t L1T_PLAYBACK_SIZE = 32768;
// The playback area: the second member of v_dsp_PhysicalTrace, behind the exchange log.
inline u8* const L1C_PLAYBACK_Base = v_dsp_PhysicalTrace + DSP_PHYSICAL_TRACE_SIZE - L1T_PLAYBACK_SIZE;
// The header record (type byte and 16 bytes) at the start is never overwritten.
inline constexpr std::size_t L1T_HEADER_RECORD_SIZE = 17;

extern u8* p_l1t_playback;               // next write position (initially the area's start)
extern u16 v_l1t_SetupTrace;             // class mask, 0xFFFF: every class on
extern u16 v_l1t_FrameInterruptInSleep;  // frames that passed with the last frame interrupt

// Class bits of v_l1t_SetupTrace.
inline constexpr u16 L1T_CLASS_DSP_CMD = 0x0001;   // DSP command descriptors (wrappers)
inline constexpr u16 L1T_CLASS_DSP_READ = 0x0002;  // DSP read results (wrappers)
inline constexpr u16 L1T_CLASS_MSG_FROM_L1S = 0x0004;
inline constexpr u16 L1T_CLASS_MSG_FIFO = 0x0008;
inline constexpr u16 L1T_CLASS_MSG_OTHER_IN = 0x0010;
inline constexpr u16 L1T_CLASS_MSG_OUT = 0x0020;
inline constexpr u16 L1T_CLASS_FRAME = 0x0080;
inline constexpr u16 L1T_CLASS_TIMER = 0x0200;
inline constexpr u16 L1T_CLASS_RESULT_ENTRY = 0x0400;

// Record types.
inline constexpr u8 L1T_TYPE_MESSAGE = 1;
inline constexpr u8 L1T_TYPE_FRAME_AFTER_SLEEP = 2;
inline constexpr u8 L1T_TYPE_FRAME = 3;
inline constexpr u8 L1T_TYPE_RESULT_ENTRY = 4;
inline constexpr u8 L1T_TYPE_TIMER = 5;
inline constexpr u8 L1T_TYPE_DEFENSE = 6;
inline constexpr u8 L1T_TYPE_HEADER = 7;

// The identifiers of the eight processes whose messages the message records carry.
typedef struct st_l1t_BufferHeader {
  u16 l1a_identifier, l1s_identifier, l2m_identifier, rr_identifier, env_identifier, rlu_identifier, rld_identifier,
      mac_identifier;
} t_l1t_BufferHeader;
// The values the header record holds: the format's own constants.
inline constexpr t_l1t_BufferHeader L1T_BUFFER_HEADER = {0, 89, 1, 3, 9, 6, 7, 2};

// ---- Writers ---------------------------------------------------------------------------------
// Appends a record of `type` with `bytes` bytes of `msg` (none copied when
// `msg` is null). Callable from tasks and interrupts. A message record (type 1)
// is written by l1t0_12PlayBackMessage (its own length, keys masked).
void l1t0_0PlayBack(u8 type, u16 bytes, const void* msg);
// The frame record of frame number vp_Fn (type 3, or type 2 after a sleep);
// every frame, class bit 7.
void l1t0_1PlayBackFi(u32 vp_Fn);
// Two-byte record: type and the low byte of `id`; for callers at or above the
// frame interrupt's level.
void l1t0_2PlayBackShort(u8 type, u16 id);
// Keeps the count of frames the last sleep took (v_dpw_FrameInterruptInSleep).
void l1t0_3PlaybackSaveNbSleepFrames();
// The header record, at the current position; once, at the start of the L1A task.
void l1t0_4InitTrace();
// As l1t0_2PlayBackShort, for callers below the frame interrupt's level.
void l1t0_8PlayBackShort1(u8 type, u16 id);
// The defence record: type 6 and the four bytes of the code.
void l1t0_10Defense(u8 vp_ModuleNumber, u8 vp_FileNumber, u8 vp_ProcedureNumber, u8 vp_ErrorCode);
// Moves the position back behind the header when `vp_Offset` bytes (record
// plus terminator) would reach the end of the area: records are never split.
void l1t0_11CheckTraceCyclic(u32 vp_Offset);
// A message record (type 1) of `pp_Msg`: its first v_Length bytes, the header
// fields most significant byte first. Cipher keys in the messages that carry
// one are written as zero bytes (the area goes to flash after a blocking
// error). Nothing is written for a message whose length does not cover its header.
void l1t0_12PlayBackMessage(const t_MsgHeader* pp_Msg);
// The defence record for `vp_ErrorCode` followed by the system defence of that type.
void l1t0_13Defense(u8 vp_Type, u32 vp_ErrorCode);

// ---- DSP wrappers ----------------------------------------------------------------------------
// Each calls the DSP driver's function of the same name in upper case and then,
// when its class bit is set, records its argument or result.
void dsp0_1CtxTime(t_dsp_Time* pp_time);
void dsp0_3Send();
// The traffic and packet channel orders (types 34 to 40, the decode read 75).
void dsp6_0CtrlStartTch(t_dsp_StartTch* pp_Tch);
void dsp6_1CtrlStopTch(const t_dsp_StopTch* pp_Tch);
void dsp6_2CtrlChangeChannelMode(t_dsp_StartTch* pp_Tch);
void dsp6_4CtrlEncodeFacch(const u8* pp_Block);  // the 24 octets
void dsp6_5ReadDecodeTch(t_dsp_DecodeTch* pp_Result);
void dsp6_6CtrlStartPDTCH(const t_dsp_StartPacketTransfer* pp_Param);
void dsp6_7CtrlStopPDTCH(u8 vp_ChannelType);
void dsp6_8CtrlStartFullPCCCH(const t_dsp_StartPacketTransfer* pp_Param);
void dsp7_0InitAll(u8 vp_Mode);
// Burst and measurement commands (types 16 to 33) and their reads (64 to 74).
void dsp1_0CtrlPowerMeasure(t_dsp_RxParam* pp_Param);
void dsp1_3CtrlOptionalPowerMeasure(t_dsp_RxParam* pp_Param);
void dsp1_4CtrlInterferenceMeasure(t_dsp_InterfParam* pp_Param);
void dsp1_6CtrlInsertDummyPattern(t_dsp_DummyParam* pp_Param);
void dsp1_1ReadPowerMeasure(t_dsp_PwResult* pp_Result);
void dsp1_5ReadInterferenceMeasure(t_dsp_InterfResult* pp_Result);
void dsp2_0CtrlStopSearchFch(t_dsp_RxParam* pp_Param);
void dsp2_1CtrlStartSearchFch(t_dsp_RxParam* pp_Param);
void dsp2_2CtrlContSearchFch(t_dsp_RxParam* pp_Param);
void dsp2_4CtrlMeasureFreq(t_dsp_RxParam* pp_Param);
void dsp2_6CtrlRxSch(t_dsp_RxParam* pp_Param);
void dsp2_3ReadSearchFch(t_dsp_SearchFch* pp_Result);
void dsp2_5ReadRxSchImmediate(t_dsp_RxSchImmediate* pp_Result);
void dsp2_7ReadRxSch(t_dsp_RxSch* pp_Result);  // records 24 of its 26 bytes
// The frequency measurement has no read of its own: the result as the result
// path delivered it is recorded.
void dsp2_10ReadMeasureFreq(const t_dsp_MeasureFreq* pp_Result);
void dsp3_0CtrlTxRach(t_dsp_TxRachParam* pp_Param);
void dsp5_0CtrlEncodeCch(const u8* pp_Block);  // the 23 bytes and a zero byte
void dsp5_1CtrlRxNormalBurst(t_dsp_RxParam* pp_Param);
void dsp5_2CtrlTxNormalBurst(t_dsp_TxParam* pp_Param);
void dsp5_3CtrlAllowDRX(t_dsp_AllowDRX* pp_Param);
void dsp5_7CtrlTrigDecodeRxBlock(u8 vp_SubChannelType);
void dsp5_10CtrlRxNormalBurstIdle52(t_dsp_RxParam* pp_Param);
void dsp5_9CtrlResetCchBuff();  // a lone type byte (32) under the read class
void dsp5_4ReadRx_NB_Info(t_dsp_Rx_NB_Info* pp_Result);
void dsp5_5ReadRx_NB_Decode(t_dsp_Rx_NB_Decode* pp_Result);
bool dsp5_6ReadDtxUsed();  // recorded whatever the class bits (type 41)
void dsp7_1CtrlUseDtx(bool vp_UseDtx);
void dsp7_2CtrlSetTxPower(const t_dsp_CtrlSetPower* pp_Power);
void dsp7_3CtrlAdjustToi(s16 vp_Delta);
void dsp7_4CtrlAdjustFoi(const t_dsp_CtrlAdjustFoi* pp_Foi);
void dsp7_5CtrlDcOffsetMeasure(t_dsp_DcParam* pp_Param);
void dsp7_6ReadDcOffsetMeasure(const t_dsp_DcOffsetMeasure* pp_Result);
// Type 47: the cipher key bytes are recorded as zero.
void dsp7_8CtrlCipherInit(const t_dsp_CipherInit* pp_Cipher);
// GPRS commands (types 49 to 52) and their reads (78 to 82).
void dsp13_1CtrlUpdateTSAllocation(t_dsp_UpdateAllocation* pp_Param);
void dsp13_3CtrlRxGPRSNormalBurst(t_dsp_RxGPRSParam* pp_Param);
void dsp13_6CtrlRxSignaling(t_dsp_RxParam* pp_Param);
void dsp13_7CtrlTxGPRSNormalBurst(t_dsp_TxGPRSParam* pp_Param);
void dsp13_2ReadTSAllocation(t_dsp_ReadAllocation* pp_Result);
void dsp13_4ReadRx_NB_InfoGPRS(t_dsp_Rx_NB_Info_GPRS* pp_Result);
void dsp13_4bisReadRx_NB_InfoGPRS(t_dsp_Rx_NB_InfoBis_GPRS* pp_Result);
void dsp13_5ReadDMA();
void dsp13_8ReadTx(t_dsp_ReadTxGPRS* pp_Result);
