// Network application: state that other modules read.
#pragma once

#include "basictypes.h"

// The registration state (0 while the handset is not registered to a network) is the display
// driver's, which shows it in the signal icon (dsc0low.h): the application writes it there.
#include "dsc0low.h"
// 1 after a no-registration indication (the count of consecutive ones).
extern u8 gv_Count_NoRegi_IND;
// 2 while GPRS is available in the cell.
extern u8 gv_GprsAvailability;
// The operator line, a second operator line (empty when unused), the service-provider
// name and the operator name of the SIM's operator-name file (UTF-8, 100 bytes each).
inline constexpr unsigned NET_NAME_SIZE = 100;
extern char ga_PLMNString[NET_NAME_SIZE], ga_PLMNString2[NET_NAME_SIZE], ga_SpName[NET_NAME_SIZE],
    ga_OnsName[NET_NAME_SIZE];
// The automatic network selection's state, roaming and the SIM's display condition for the names.
extern u8 gv_AutomaticSelectStatus, gv_RoamingValue, gv_DispCondition;
// Which names the idle screen shows: 1 the service-provider name alone, 2 the
// operator name alone (no service-provider name, or not registered), 3 both.
u8 net1_12CheckSpnDisplayCondition();
// True when a service-provider name is there to show.
bool net1_11SpnAvailable();
