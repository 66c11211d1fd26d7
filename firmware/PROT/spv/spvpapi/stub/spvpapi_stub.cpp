// Stand-in for the supervisor data until the module is built: it has no process of its own.
#include "spvpapi.h"
