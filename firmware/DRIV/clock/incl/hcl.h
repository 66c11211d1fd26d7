// Real-time clock and alarms: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_clk_INIT_CLK[];  // initial state
void hcl_31SendRtccAlarmInterruptInd();
void hcl_32RTCMinuteInterrupt();

// The clock's date and time (two-digit year).
typedef struct st_ClkDateTime {
  u8 v_Year;  // year - 2000
  u8 v_Month;
  u8 v_Date;
  u8 v_Day;  // weekday, 0 Sunday
  u8 v_Hour;
  u8 v_Minute;
  u16 v_dummy;  // seconds
} t_ClkDateTime;
u8 hcl_06GetCurrentTimeAndDate(t_ClkDateTime* pp_DateTime);
