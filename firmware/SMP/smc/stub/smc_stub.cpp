// Stand-in for the calendar store until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "smc.h"

#include "plh.h"
#include "rtkconf.h"
