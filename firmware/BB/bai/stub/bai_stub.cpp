// Stand-in for the baseband analog interface until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "bai.h"

#include "plh.h"
#include "rtkconf.h"

void BAI2_0ReadADCLevel(std::uint8_t) {}
