// Until the PPP client is in the stack, a circuit-switched link cannot come up: error 222.
#include "enip_pppc.h"

u16 _bsd_pppc_gsm_up(u8, const t_IPNetDesc*) { return 222; }
void _bsd_pppc_gsm_down(u8) {}
