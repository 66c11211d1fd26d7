// The indications application's stand-in step (stub/lkpap_stub.cpp): the battery and field
// status the phone-parameter supervisor reports, the input-step case of its chain and the
// conditions its chains test (a3 is the instruction's third attribute).
#pragma once

#include "basictypes.h"
#include "lk1appdata.h"

inline constexpr u16 PAP_IP_STATUS = 0;
enum : u16 {
  PAP_IF_FIELD_BELOW = 0,    // a3 is greater than the field strength
  PAP_IF_LEVEL_IS = 1,       // the battery level is a3
  PAP_IF_LEVEL_BELOW = 2,    // a3 is greater than the battery level
  PAP_IF_LOW_IS = 3,         // the low-battery mark is a3
  PAP_IF_CHARGE_IS = 4,      // the charging state is a3
  PAP_IF_CHARGER_START = 9,  // switched on by the charger
  PAP_IF_FULL_CHARGE = 11,   // a full charge was reported
  PAP_IF_NEW_STATE_IS = 12,  // the new-state mark is a3 and not charging (the mark is taken)
  PAP_IF_REGISTERING = 17,   // a network registration runs
};
