// Supervisor utility library: what other modules call.
#pragma once

#include "rtkgener.h"
#include "upv0fct.h"
#include "upv2tra.h"
#include "upv3bcd.h"
#include "upv5ucs2.h"
