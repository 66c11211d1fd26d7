// Stand-in for the screen process and lcd driver until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "hscr.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_lcd_IDLE)
void lcd_MainInit() {}
void lcd_InitScreen() {}
void lcd_StandbyWakeUp() {}
void lcd_StandbyModeEnter() {}
void lcd_Cont_Control(std::uint8_t) {}
void dsc0_LcdCtrlReq(std::uint8_t, std::uint8_t) {}
std::uint8_t v_dsc0_LcdCtrlStateMain = 0;
