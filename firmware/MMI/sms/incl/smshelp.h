// Small conversions of the messaging application: stored settings to menu positions, the
// supervisor's list and status codes, and texts trimmed or converted for display.
#pragma once

#include "basictypes.h"
#include "spmcodec.h"

// Validity-period menu positions.
inline constexpr u8 SMS_VAL_PERIOD_1H = 0, SMS_VAL_PERIOD_6H = 1, SMS_VAL_PERIOD_24H = 2, SMS_VAL_PERIOD_1W = 3,
                    SMS_VAL_PERIOD_MAX = 4;
// The position of a profile's validity period: the maximum when the profile's parameter
// indicators are not 0, else by TP-VP in relative form (3GPP TS 23.040 9.2.3.12.1): 11 one hour,
// 71 six hours, 167 a day, 173 a week; any other value the maximum.
u8 sms_ValidityPosition(u8 vp_ParamIndicators, u8 vp_TpVp);
// The relative time of a position: 1 hour, 6 hours, 24 hours, 1 week, else 63 weeks.
void sms2_3GetRelativeTime(u8 vp_Position, t_spm_RelativeTime* pp_Time);
// The message-type position of a TP-PID (3GPP TS 23.040 9.2.3.9): fax 1, voice 2, ERMES 3,
// X.400 4, e-mail 5, anything else 0 (text).
u8 sms_MessageTypePosition(u8 vp_Pid);
// The supervisor's list status of a list: inbox 3, outbox 12, new 1, all 15, other 0.
u8 sms2_2GetListStatus(u8 vp_List);
// 1, 3, 5, 7, 25 and 27 unchanged; any other status 255.
u8 sms2_50ConvStatusSPMtoMMI(u8 vp_Status);
// At most vp_N characters of pp_Src copied into pp_Dst (vp_N + 1 bytes), trailing spaces removed.
void sms2_1CopyAndDeleteSpace(const char* pp_Src, char* pp_Dst, u16 vp_N);
// A file name cut at its last '.' (kept whole when that dot is its first character).
void CopyFileNameExceptType(char* pp_Dst, const char* pp_Name);
// Big-endian UCS-2 over at most vp_N bytes to one byte a character (',' for a character with a
// high byte), stopping at 0x0000 or 0xFFFF; pp_Dst takes vp_N / 2 + 1 bytes.
void sms2_64ExtractTextUcs2Asc(const u8* pp_Src, char* pp_Dst, u16 vp_N);
