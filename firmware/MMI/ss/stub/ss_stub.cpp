// Stand-in for the supplementary-services application until it is built: no divert.
#include "basictypes.h"
#include "ss.h"

char UssdNotify[SS_USSD_NOTIFY_MAX];
