// The infrared exchange of the PIM-synchronisation application as the look's
// infrared screens use it (the application is a stand-in here): its state,
// the receive and send screens it draws in the box (3, 70, 122, 67), whether
// it waits for an inbox object or for the person's confirmation, and its stop.
#pragma once

#include "basictypes.h"
#include "lk1appdata.h"

// The box of the infrared screens.
inline constexpr u16 IRDA_BOX_X = 3, IRDA_BOX_Y = 70, IRDA_BOX_W = 122, IRDA_BOX_H = 67;

bool smtp0_IsIrdaState(u16 vp_State);
void smtp0_IrdaStateSet(u16 vp_State);
void smtp0_Disp_Irda_Server();
void smtp0_Disp_Irda_Client();
// 1 when the exchange waits for an inbox object of the expected type, else 0.
u8 smtp0_CheckInboxObjectTypeForWaitState();
// Non-zero while the object exchange waits for the person's confirmation.
u8 smtp0_IsIrdaInConfirmState();
// Stops the exchange with the infrared process and resets its variables.
void smtp0_StopIrda();
