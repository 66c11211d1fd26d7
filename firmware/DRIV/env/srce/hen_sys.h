#pragma once
#include "env_neighbours.h"
#include "hen_rtk.h"
#include "hfd2pro.h"
// Records that survive a watchdog reset (registered with the board's retained RAM at start).
#define HEN_PROTECTED
