// Stand-in for the supplementary-services application until it is built: no divert.
#include "ss.h"

std::uint8_t gv_DivertIconFlag = 0;
