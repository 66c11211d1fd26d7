// Handlers of the primitives (GPRS handlers) until each is
// built: the request is consumed (nothing is scheduled for it), the result is
// dropped.
#include "basictypes.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_task.h"

void l1a2_28InitBestPoolNumbers() {}
