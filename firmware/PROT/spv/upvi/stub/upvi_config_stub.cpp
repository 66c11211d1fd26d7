// The stand-in's configuration byte: nothing configured until the user
// interface says it is ready.
#include "upvi.h"

#include "basictypes.h"

u8 v_upv_ConfigMmi = 0;
