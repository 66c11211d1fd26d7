// Melody process: state and helpers shared by its source files.
#pragma once

#include "basictypes.h"
#include "hmel.h"
#include "rtkgener.h"

inline constexpr u8 MEL_PROC = 12;
inline constexpr u8 MEL_MMI_PROC = 51;
inline constexpr u8 MEL_STK_PROC = 51;
inline constexpr u8 MEL_FM_PROC = 83;  // the FM radio process (its default-organ request)
inline constexpr u8 MEL_ID_USER = 47;  // the user melody of the parameter store plays as this identifier  // receiver
                                       // of the SIM-toolkit melody confirmation

// ---- Process (hmel0sem) ---------------------------------------------------------------------------
extern u8 v_hm_Instance_id;
extern u8 v_mel_call_state;
extern u8 v_mel_audio_infinit_stop;
t_hmel_melo* hmel_Record(u8 vp_Instance);
// Queues (finite requests oldest first; one endless request).
void hmel0_AppendFinite(t_hmel_melo* pp_Rec, t_hm_StartMelodyReq* pp_Req);
void hmel0_ReplaceEndless(t_hmel_melo* pp_Rec, t_hm_StartMelodyReq* pp_Req);
void hmel0_FlushFinite(t_hmel_melo* pp_Rec);
void hmel0_FlushQueues(t_hmel_melo* pp_Rec);
// Re-posts the next queued request (finite first) to the instance; false when none.
bool hmel0_RepostNext(t_hmel_melo* pp_Rec, u8 vp_Instance);
// Keeps a received request for later (the kernel frees it after the handler otherwise).
t_hm_StartMelodyReq* hmel0_Keep(t_hm_StartMelodyReq* pp_Req);
t_hm_StartMelodyReq* hmel0_NewStart(u8 vp_Id, u8 vp_Level, u8 vp_Priority, u8 vp_Type, u16 vp_FileId);
// State-table entries.
t_RtkState hmel0_1SemMain(t_RtkObject* pp_Obj);
t_RtkState hmel0_6SemTATMelodyReq(t_RtkObject* pp_Obj);
t_RtkState hmel0_CallState(t_RtkObject* pp_Obj);
t_RtkState hmel0_10AudioMelEndingTreatment(t_RtkObject* pp_Obj);
t_RtkState hmel0_4STKTimerTimeOutMng(t_RtkObject* pp_Obj);
t_RtkState Hmel1_60RestartWaitingTone(t_RtkObject* pp_Obj);
t_RtkState hmel0_AcousticShockTimer(t_RtkObject* pp_Obj);
t_RtkState hmel0_AmpOnTimer(t_RtkObject* pp_Obj);
t_RtkState hmel0_AmpOffTimer(t_RtkObject* pp_Obj);
t_RtkState hmel0_Ignore(t_RtkObject* pp_Obj);
t_RtkState hmel0_Unknown(t_RtkObject* pp_Obj);

// ---- Messages and timers ----------------------------------------------------------------------------
void hmel_Send(u8 vp_FromInstance, t_ProcessIdentity vp_To, u16 vp_Type, const void* pp_Body, u16 vp_Length);
void hmel_StartTimer(u8 vp_Instance, u16 vp_Op, u32 vp_Ticks);
void hmel_StopTimer(u8 vp_Instance, u16 vp_Op);
void hmel_Report(u32 vp_Code);
void hmel_SendVolume(u8 vp_Volume);
void hmel_SendAudioSwitch(u8 vp_Command, u8 vp_Priority);

// ---- Player (hmel1proc) --------------------------------------------------------------------------------
void hmel1_2MelodyInitialization(t_hmel_melo* pp_Rec);
void hmel1_7StartMelody(t_hmel_melo* pp_Rec, const t_hm_StartMelodyReq* pp_Req);
void hmel1_8StopMelody(t_hmel_melo* pp_Rec, u8 vp_StopType);
void hmel1_36TreatMelodyRequest(t_hmel_melo* pp_Rec, const t_hm_StartMelodyReq* pp_Req);
void hmel1_74AcousticShockVolume();
void hmel1_AcousticShockTimer();
void hmel1_StkConfirm(u8 vp_Instance);
void hmel1_LM4845_On();
void hmel1_LM4845_Off();
bool hmel1_IsShortTone(u8 vp_Id);
void hmel1_RestoreFmRadio();
t_RtkState hmel0_VibratorStep(t_RtkObject* pp_Obj);  // state-table entry of the vibrator timer
extern u8 v_mel_StartPending;                        // the generator start waits for the end of the previous sequence
extern u8 v_mel_requested_volume;

// ---- Polyphonic player (hmel3midi) ----------------------------------------------------------------------
t_hm_Melody_Detail* hmel3_Detail();
u8 hmel3_Status();
void hmel3_0StartMidiMelody(t_hmel_melo* pp_Rec, const t_hm_StartMelodyReq* pp_Req);
void hmel3_7StopMidiMelody();
void hmel3_16DoCompleteStop();
void hmel3_PauseMidiMelody();
void hmel3_ResumeMidiMelody();
t_RtkState hmel3_HandleDmidiCnf(t_RtkObject* pp_Obj);
t_RtkState hmel3_9HandleMidiStopCnf(t_RtkObject* pp_Obj);
t_RtkState hmel3_HandleEndInd(t_RtkObject* pp_Obj);
t_RtkState hmel3_HandleBufferReady(t_RtkObject* pp_Obj);
t_RtkState hmel3_HandleSetDefault(t_RtkObject* pp_Obj);
t_RtkState hmel3_HandleTatGain(t_RtkObject* pp_Obj);
t_RtkState hmel3_HandleFileSizeCnf(t_RtkObject* pp_Obj);
t_RtkState hmel3_HandleFileReadCnf(t_RtkObject* pp_Obj);
t_RtkState hmel3_HandleErrorInd(t_RtkObject* pp_Obj);
t_RtkState hmel3_HandleFileError(t_RtkObject* pp_Obj);
extern u8 v_select_melody_mode;
