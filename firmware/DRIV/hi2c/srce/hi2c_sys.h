#pragma once
#include "dpw0sleep.h"
#include "hen_rtk.h"
