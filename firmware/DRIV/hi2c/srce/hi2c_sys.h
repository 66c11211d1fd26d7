#pragma once
#include "env_neighbours.h"
#include "hen_rtk.h"
