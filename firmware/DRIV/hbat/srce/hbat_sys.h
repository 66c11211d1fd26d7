#pragma once
#include <algorithm>
#include <initializer_list>

#include "din2func.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "hee.h"
#include "ha2d.h"
#include "henif.h"
#include "henseq.h"
#include "kidtra.h"
#include "mis.h"
#include "hen_rtk.h"
