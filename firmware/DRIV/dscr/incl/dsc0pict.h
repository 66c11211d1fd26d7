// Constant pictures of the display driver (16-bit pixels low byte first; the
// 1-bit icons in bands of 8 rows, one byte per column). Made at build time
// from the PNG files in pictures/ by tools/pictool.
#pragma once

#include "basictypes.h"

extern const u8 StartPicture[128 * 128 * 2];
extern const u8 PlugIn_128X160[128 * 128 * 2];  // the charging picture, 128 x 128
extern const u8 TAT_128X160[128 * 160 * 2];     // the test picture; its first 128 rows are shown
extern const u8 RSSI[7 * 50];
extern const u8 BATT[5 * 32];
extern const u8 SMSICON[2 * 364];
extern const u8 VOICE_MAIL_ICON[5 * 364];
extern const u8 VIB[2 * 336];
extern const u8 ALARMICON[2 * 280];
extern const u8 QUIET[2 * 308];
extern const u8 NOCALL[2 * 280];
extern const u8 GPRSICON[2 * 336];
extern const u8 GPRSAREAICON[336];
extern const u8 OFFHOOKICON[2 * 280];
extern const u8 IRDAICON[2 * 392];
extern const u8 DIVERTICON[5 * 392];
