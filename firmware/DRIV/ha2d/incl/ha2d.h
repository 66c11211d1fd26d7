// Analog-to-digital request handler: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_ha2d_Idle[];  // initial state
void ha2d1_0Init();                                // creates the process instance

inline constexpr u8 PROCESS_HA2D_NUMBER = 8;
inline constexpr u16 MOBI_HA2D_READ_REQ = 0x0800, MOBI_HA2D_READ_CNF = 0x0809, MOBI_HA2D_READ_ERR = 0x0812,
                     MOBI_HA2D_CONVERT_TO_ADC_REQ = 0x0818, MOBI_HA2D_CONVERT_TO_ADC_CNF = 0x0821,
                     MOBI_HA2D_ADC_MEAS_IND = 0x0833;
// Channels: battery voltage, accessory input, temperature, battery type or
// charge current, battery voltage during a transmit burst (asked as 0, mode 2).
inline constexpr u32 HA2D_CH_BATTERY = 0, HA2D_CH_AUDIO = 1, HA2D_CH_TEMPERATURE = 2, HA2D_CH_CURRENT = 3,
                     HA2D_CH_BURST = 4;
inline constexpr u32 HA2D_CAUSE_INVALID_CHANNEL = 3, HA2D_CAUSE_NO_RESULT = 4;
// A conversion the codec does not end within this many ticks is started once more,
// then answered with an error (cause 4) so that the queue goes on.
inline constexpr u16 HA2D_TIM_CONVERSION = 0x083E;
inline constexpr u32 HA2D_CONVERSION_TICKS = 22;
inline constexpr u8 HA2D_QUEUE_MAX = 11;

// Request body (after the message header).
typedef struct st_ha2d_ReadReq {
  u32 v_Channel;
  u16 v_RequestId;
  u8 v_Requester;
  u8 v_Conversion;  // 0 raw, 1 physical units
  u8 v_Mode;        // 0, 1 or 2 (2 on channel 0: during a transmit burst)
} t_ha2d_ReadReq;
inline constexpr u16 HA2D_READ_REQ_LENGTH = 9;  // the fields above, without the tail padding

typedef struct st_ha2d_ReadCnf {
  u32 v_Channel;  // 4 is answered as 0
  s32 v_Value;
  u16 v_RequestId;
  u8 v_Mode;
} t_ha2d_ReadCnf;

typedef struct st_ha2d_ReadErr {
  u32 v_Channel;
  u32 v_Cause;
  u16 v_RequestId;
} t_ha2d_ReadErr;

// Error codes (non-blocking).
inline constexpr u32 HA2D_ERR_REQUEST = 0x4F010100, HA2D_ERR_UNEXPECTED = 0x4F010A00,
                     HA2D_ERR_CONVERSION_FLAG = 0x4F011500, HA2D_ERR_NEXT_START = 0x4F011600,
                     HA2D_ERR_CHANNEL = 0x4F016400, HA2D_ERR_NO_RESULT = 0x4F011700;

// Called by the codec at the end of a conversion (interrupt level): the 12-bit
// two's-complement result is sign-extended and posted to the handler.
void ha2d1_20HwlAdcReadCnf(u16 v_Raw, u8 v_Channel);
// Conversions into physical units (microvolts, millionths of a degree Celsius).
s32 ha2d1_100AdcParamConvert(s32 v_Raw, u32 v_Channel);
s32 ha2d1_101AdcBatVoltConvert(s32 v_Raw, u8 v_MeasurementTime);

extern u8 v_ha2d_QueueCount;
extern u8 v_ha2d_RequestCheck;     // 0 idle, 1 converting, 2 between two conversions
extern u16 v_hbat_TemperatureADC;  // raw value of the last temperature conversion
