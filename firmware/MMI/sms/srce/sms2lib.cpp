// The messaging application's state other modules read.
#include "sms.h"

bool gv_SmsSosActivate = false;  // no SOS message feature yet
