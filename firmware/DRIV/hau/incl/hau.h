// Audio path manager: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_hau_Idle[];  // initial state
void hau0_0InitProcess();                         // creates the process instance
void LM_Init();
bool hau2_20IsThereAnyActiveSession();
void hau2_22LM4946KeytonePath(u8 vp_Mode, u8 vp_Semaphore, u8 vp_Process);
extern u8 v_hau_Call_Active;   // 1 while a call's audio is up
extern u8 v_Hau_Wisper_OnOff;  // 1 while whisper is off: the kept transmit gain applies
extern u32 v_Hau_Wisper_TxPGA;
// Posts MOBI_HAU_SET_EQUALIZER_REQ {mode} to the audio path manager (after every codec mode change).
void hau3_12PostSetEqualizerReq(u8 vp_Mode);
// The codec's switching sequence has ended (the DSP's reply to requester 5).
void hau4_6SendHwlReadyInd();
