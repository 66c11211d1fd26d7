// Definitions of the layer-1 task that its asynchronous-task code takes over:
// until then its process records what it receives and its values are neutral.
#include "basictypes.h"
#include "l1a.h"

#include "plh.h"
#include "rtkconf.h"

void l1a0_2AsynchTask() { plh_ReceiveForever(1, PROCESS_L1A); }
u8 v_l1a_Mode = 0;                  // null mode: layer 1 does not run
t_OperationType v_l1a_WaitMsg = 0;  // no confirmation awaited
u16 v_l1a_RefTime = 0;
u16 l1a_MainCellFnDiv42432() { return 0; }  // no main cell
