// LCD controller interface: the index and data registers of the panel's
// controller, the start and standby command sequences, contrast with
// temperature compensation, the pixel window and the first picture.
#pragma once

#include "basictypes.h"

// Controller registers on the external bus.
inline constexpr u32 LCD_INDEX_REGISTER = 0x02000000;
inline constexpr u32 LCD_DATA_REGISTER = 0x02000002;

// Command bytes.
inline constexpr u8 LCD_CMD_CONTRAST = 0x2A;
inline constexpr u8 LCD_CMD_ROW_WINDOW = 0x42;
inline constexpr u8 LCD_CMD_COLUMN_WINDOW = 0x43;
inline constexpr u8 LCD_CMD_DISPLAY_OFF = 0x50;
inline constexpr u8 LCD_CMD_DISPLAY_ON = 0x51;
inline constexpr u8 LCD_CMD_POWER_SAVE = 0x2D;
inline constexpr u8 LCD_CMD_BOOSTER = 0x26;
inline constexpr u8 LCD_WINDOW_OFFSET = 2;  // controller address = panel row/column + 2

// Markers of the command sequences.
inline constexpr u16 LCD_SEQ_END = 0xFFF1;
inline constexpr u16 LCD_SEQ_WAIT = 0xFFF2;

inline constexpr u16 LCD_WIDTH = 128;
inline constexpr u16 LCD_HEIGHT = 128;

// The power-on cause as the user interface knows it: the start-up copies it
// from its own cause, the environment manager writes the wake-up and charger
// causes and the test mode; it chooses the first picture.
extern u8 v_MMI_InitCause;
// Power-on causes of v_MMI_InitCause that choose the first picture.
inline constexpr u8 LCD_CAUSE_WAKEUP = 2;
inline constexpr u8 LCD_CAUSE_CHARGER = 4;
inline constexpr u8 LCD_CAUSE_TEST = 7;

extern const u32 MainLcdInitSeq[];
extern const u16 MainLcdStanbyWakeup[];

// Self-test lock: while 1 every write to the controller is suppressed.
extern u8 MainLcdDisp_sema1_test_sw;
extern u16 v_dsc0_LcdCtrlStateMain;
extern u16 v_dsc0_LcdCtrlStateSub;
extern u8 v_dsc0_Contrast;  // last contrast value written

void LCDWriteIndCl(u16 vp_Cmd);
void LCDWriteDatCl(u16 vp_Pixel);
void LCDWriteCl(u16 vp_Cmd, u16 vp_Data);
// Hooks for a second panel and separate supplies: empty on this handset.
void LCDWrite();
void SetMainLcd();
void SetLcd();
void lcd_displayonly_on();
void lcd_displayonly_off();
void lcd_powersupply_off();
void lcd_Off();
void lcd_MainPowerOff();

void lcd_SetPixelArea(u16 vp_X0, u16 vp_Y0, u16 vp_X1, u16 vp_Y1);
void lcd_MainInit();
void lcd_InitScreen();
void lcd_FastInitScreen();
void lcd_StandbyModeEnter();
void lcd_StandbyWakeUp();
void dsc0_LcdCtrl(u16 vp_Ctrl, u16 vp_Which);
// Sends MOBI_LCD_CTRL_REQ to the screen process so the control runs in its task.
void dsc0_LcdCtrlReq(u8 vp_Ctrl, u8 vp_Which);
u8 lcd_Temp_Compensation(u8 vp_Level, u8 vp_Base);
// Writes the contrast for the level (base 73, compensated for the temperature).
void lcd_Cont_Control(u8 vp_Level);
inline constexpr u8 LCD_CONTRAST_BASE = 73;

// Display self-test: the full panel in one colour, or the start picture for 1;
// afterwards nothing else reaches the panel until LcdDisplayTest_Disp_abort.
void MainLcdDisplayTest_DispColor(u16 vp_Colour);
void LcdDisplayTest_Disp_abort();

// The controller exclusion: a command with its parameters, or a window with
// its pixels, is written as one piece (kernel region while the kernel runs).
void lcd_Lock();
void lcd_Unlock();
