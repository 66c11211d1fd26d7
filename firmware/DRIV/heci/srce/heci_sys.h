#pragma once
#include "din0init.h"
#include "henif.h"
#include "hen_rtk.h"
