// The editing side of the look as far as it is built: the screen's keypad
// configuration is kept with the machine (the requests to the keypad driver
// come with the editor control), and no DTMF digit waits in a scratch pad yet.
#include "lk2edit.h"

#include "basictypes.h"
#include "lk1look.h"

void lk2_set_keyboard(u8 vp_Config) { gs_look.s_me.v_KbdConfig = vp_Config; }
void lk2_ChaeckStartDTMF() {}
