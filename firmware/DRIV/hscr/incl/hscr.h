// Screen process and LCD driver: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_lcd_IDLE[];  // initial state
void lcd_MainInit();
void lcd_InitScreen();
void lcd_StandbyWakeUp();
void lcd_StandbyModeEnter();
void lcd_Cont_Control(std::uint8_t vp_Contrast);
void dsc0_LcdCtrlReq(std::uint8_t vp_State, std::uint8_t vp_Arg);
extern std::uint8_t v_dsc0_LcdCtrlStateMain;
