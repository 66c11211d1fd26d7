// Screen process and LCD driver: what other modules call.
#pragma once

#include "hsc1fsm.h"
#include "lcd.h"
