// Audio path manager: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_hau_Idle[];  // initial state
void hau0_0InitProcess();                         // creates the process instance
void LM_Init();
bool hau2_20IsThereAnyActiveSession();
void hau2_22LM4946KeytonePath(std::uint8_t vp_Mode, std::uint8_t vp_Semaphore, std::uint8_t vp_Process);
extern std::uint8_t v_hau_Call_Active;   // 1 while a call's audio is up
extern std::uint8_t v_Hau_Wisper_OnOff;  // 1 while whisper is off: the kept transmit gain applies
extern std::uint32_t v_Hau_Wisper_TxPGA;
// Posts MOBI_HAU_SET_EQUALIZER_REQ {mode} to the audio path manager (after every codec mode change).
void hau3_12PostSetEqualizerReq(std::uint8_t vp_Mode);
