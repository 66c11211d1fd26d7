// Stand-in for the messaging application until it is built: no voice mail.
#include "sms.h"

std::uint8_t gv_VoiceMailIconStatus = 0;
