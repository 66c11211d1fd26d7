// Stand-in for the domain name resolver until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "dnr.h"

#include "plh.h"
#include "rtkconf.h"

PLH_PLAIN(dnr0_1TreatEvent)
void dnr0_0Init() {}
