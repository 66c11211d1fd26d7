// SL3 and the serial data link: what their source files share.
#pragma once

#include "din3def.h"
#include "dpw0sleep.h"
#include "dua.h"
#include "mis.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "sl3.h"

inline constexpr u8 DUART_TASK = 20;
// A message from vp_From to vp_To with a zeroed body of vp_Body bytes.
t_MsgHeader* duart_NewMsg(u16 vp_Body);
void duart_Send(u8 vp_From, u8 vp_To, u16 vp_Op, t_MsgHeader* pp_Msg);
void duart_SleepForbid(u32 vp_Bit, bool vp_Set);
void duart_Report(u32 vp_Code);

// SL3's UART0 glue.
void sl304_01OpenUart0();
void sl304_02CloseUart0();
void sl304_03WriteFrame(u8* pp_Frame, u16 vp_Length);
extern t_duart_services* p_sl3_Uart0ConnexionId;
