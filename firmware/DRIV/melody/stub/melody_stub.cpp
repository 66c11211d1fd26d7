// Stand-in for the melody process until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "hmel.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_mel_INIT)
void hmel1_22InstanceMelody() { plh_CreateInstance(PROCESS_MEL); }
// No melody plays yet: no buffer, nothing to end or acknowledge.
std::uint8_t v_mel_buffer_audio = 0;
void hmel1_38MelodyEndingTreatment(std::uint8_t, std::uint8_t) {}
void hmel1_34AckNotePlayed(std::uint8_t) {}
