// Stand-in for the network application until it is built: not registered, no
// no-registration indication counted, no operator or service-provider names until
// the registration step of the application's stand-in (lookapps) writes them.
#include "basictypes.h"
#include "net.h"

u8 gv_Count_NoRegi_IND = 0;
u8 gv_GprsAvailability = 0;
char ga_PLMNString[NET_NAME_SIZE] = "", ga_PLMNString2[NET_NAME_SIZE] = "", ga_SpName[NET_NAME_SIZE] = "",
     ga_OnsName[NET_NAME_SIZE] = "";
u8 gv_AutomaticSelectStatus = 0, gv_RoamingValue = 0, gv_DispCondition = 0;

u8 net1_12CheckSpnDisplayCondition() {
  if (ga_SpName[0] == '\0' || gv_RegState != 2) return 2;
  // Roaming: the operator is asked for by bit 1; at home the service provider alone unless bit 0.
  if (gv_RoamingValue != 0) return (gv_DispCondition & 2) != 0 ? 2 : 3;
  return (gv_DispCondition & 1) == 0 ? 1 : 3;
}
bool net1_11SpnAvailable() { return ga_SpName[0] != '\0'; }
