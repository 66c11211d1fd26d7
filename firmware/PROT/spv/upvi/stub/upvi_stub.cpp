// Stand-in for the supervisor utility library until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "upvi.h"

#include "plh.h"
#include "rtkconf.h"

void upv5_11InitUCSHashTable() {}
