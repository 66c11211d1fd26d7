// Stand-in for the audio path manager until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "hau.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_hau_Idle)
void hau0_0InitProcess() { plh_CreateInstance(PROCESS_HAU); }
void LM_Init() {}
// Neutral answer: no audio session is active.
bool hau2_20IsThereAnyActiveSession() { return false; }
void hau2_22LM4946KeytonePath(u8, u8, u8) {}
// Neutral: no call audio, whisper off, no kept gain; the equaliser request has no receiver yet.
u8 v_hau_Call_Active = 0;
u8 v_Hau_Wisper_OnOff = 0;
u32 v_Hau_Wisper_TxPGA = 0;
void hau3_12PostSetEqualizerReq(u8) {}
// Neutral: no polyphonic melody path; the earpiece is the current, previous and default organ.
u8 destinct_Melody = 0;
u8 v_hau_CurrentOrgan = 2, v_hau_PreviousOrgan = 2, v_hau_DefaultOrgan = 2;
