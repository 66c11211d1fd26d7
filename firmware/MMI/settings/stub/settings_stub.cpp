// Stand-in for the phone settings until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "settings.h"

#include "plh.h"
#include "rtkconf.h"

std::uint8_t gv_MainContrastLevel = 0;
std::uint8_t gv_MainUfbContrastLevel = 0;
std::uint8_t gv_Lm4946_receiver_ear = 0;
std::uint8_t gv_Lowbattery_off = 0;
