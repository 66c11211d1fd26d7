#pragma once
#include "hen.h"
#include "hen_rtk.h"
