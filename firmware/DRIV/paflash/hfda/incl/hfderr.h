// Error reporting of the parameter store: the system error handler.
#pragma once
#include "din3def.h"
