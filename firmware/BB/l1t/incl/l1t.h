// Layer-1 trace and playback: the playback ring's writers and the recording
// wrappers of the DSP orders layer 1 gives. What other modules call.
#pragma once

#include "basictypes.h"
#include "dsp.h"

// Class mask of the playback records (a class is recorded while its bit is set).
extern u16 v_l1t_SetupTrace;

// A record of `type` with `bytes` bytes of `msg` (none copied when null).
void l1t0_0PlayBack(u8 type, u16 bytes, const void* msg);
// A short record (type, low byte of id), from below the frame interrupt's level.
void l1t0_8PlayBackShort1(u8 type, u16 id);
// The frame record; called by the frame interrupt after its new-frame work.
void l1t0_1PlayBackFi();
// Keeps the count of frames a sleep passed over for the next frame record.
void l1t0_3PlaybackSaveNbSleepFrames();
// The header record; written once by the L1A task at its start.
void l1t0_4InitTrace();
// A defence record (module, file, function, local code) before a report.
void l1t0_10Defense(u8 vp_ModuleNumber, u8 vp_FileNumber, u8 vp_ProcedureNumber, u8 vp_ErrorCode);

// Recording wrappers of the DSP orders (each calls the order, then records it).
void dsp0_1CtxTime(t_dsp_Time* pp_Time);
void dsp0_3Send();
void dsp6_0CtrlStartTch(const t_dsp_StartTch* pp_Tch);
void dsp6_1CtrlStopTch(const t_dsp_StopTch* pp_Tch);
void dsp6_2CtrlChangeChannelMode(const t_dsp_StartTch* pp_Tch);
void dsp6_7CtrlStopPDTCH(u8 vp_ChannelType);
void dsp7_1CtrlUseDtx(bool vp_UseDtx);
void dsp7_2CtrlSetTxPower(const t_dsp_CtrlSetPower* pp_Power);
void dsp7_3CtrlAdjustToi(s16 vp_Delta);
void dsp7_8CtrlCipherInit(const t_dsp_CipherInit* pp_Cipher);
