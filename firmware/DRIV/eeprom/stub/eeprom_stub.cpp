// Stand-in for the serial eeprom sections until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "hee.h"

#include "plh.h"
#include "rtkconf.h"

std::uint16_t v_hee_PulseDuration = 50;  // the default charge pulse
