// Callbacks of the MIDI synthesizer engine: each only posts a message to MEL
// instance 0 (the engine relies on them being quick).
#include <cstring>

#include "hauif.h"
#include "hmel_priv.h"
#include "rtkconf.h"

namespace {
void hmel4_Post(u16 vp_Type, const void* pp_Body, u16 vp_Length) {
  hmel_Send(0, Rtk_Identity(0, MEL_PROC), vp_Type, pp_Body, vp_Length);
}
void hmel4_Cnf(u8 vp_Type) { hmel4_Post(MOBI_MEL_DIMIDI_CNF, &vp_Type, 1); }
}  // namespace

void hmel4_1CallBackStartSMCnf() { hmel4_Cnf(0); }

void hmel4_2CallBack200msBufferReadyInd(u16 vp_Index, u16 vp_DspStatus) {
  u16 v_Body[2] = {vp_Index, vp_DspStatus};
  hmel4_Post(MOBI_MEL_DIMIDI_BUFFER_READY_IND, v_Body, sizeof v_Body);
}

void hmel4_3CallBackStopSMInd() {
  v_hmel_midiplay = 0;
  hmel_SendAudioSwitch(1, 0);
  hmel4_Post(MOBI_MEL_DIMIDI_END_IND, nullptr, 0);
}

void hmel4_4CallBackLoopSMInd() { hmel4_Post(MOBI_MEL_DIMIDI_CRESCENDO_LOOP_IND, nullptr, 0); }

void hmel4_5CallBackErrorSMInd(u8 vp_Error) { hmel4_Post(MOBI_MEL_DIMIDI_ERROR_IND, &vp_Error, 1); }

void hmel4_6CallBackStopSMCnf() {
  smafplaying2 = 0;
  hmel4_Cnf(1);
}

void hmel4_7CallBackPauseSMCnf() { hmel4_Cnf(2); }

void hmel4_8CallBackResumeSMCnf() { hmel4_Cnf(3); }
