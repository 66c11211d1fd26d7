// Melody process: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_mel_INIT[];  // initial state
void hmel1_22InstanceMelody();                    // creates the process instance
// The audio buffer the melody being played uses, and the DSP's reports on it:
// the tone or melody has ended, a note was played.
extern std::uint8_t v_mel_buffer_audio;
void hmel1_38MelodyEndingTreatment(std::uint8_t vp_Buffer, std::uint8_t vp_Ended);
void hmel1_34AckNotePlayed(std::uint8_t vp_Buffer);
