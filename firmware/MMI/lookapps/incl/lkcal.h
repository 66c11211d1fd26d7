// Today's call screens (stub/lkcal_stub.cpp) on the call application's hooks: the cases they
// name are the call application's (cal0if.h).
#pragma once

#include "cal0if.h"
