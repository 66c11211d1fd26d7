// The screen process's requests (process 32): their operation types and message
// bodies, header only. The display driver, which stands below the screen
// process, sends its control request with them; the screen process (hscr)
// handles them.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// ---- Operation types -------------------------------------------------------------------
inline constexpr t_OperationType MOBI_LCD_CONTRAST_REQ = 0x2000;
inline constexpr t_OperationType MOBI_LCD_INIT_REQ = 0x2008;
inline constexpr t_OperationType MOBI_LCD_STATIC_ICON_REQ = 0x2010;
inline constexpr t_OperationType MOBI_LCD_WRITE_REQ = 0x2018;
inline constexpr t_OperationType MOBI_LCD_CURSOR_REQ = 0x2020;
inline constexpr t_OperationType MOBI_LCD_EX_CURSOR_REQ = 0x2028;
inline constexpr t_OperationType MOBI_LCD_CLEAR_REQ = 0x2030;
inline constexpr t_OperationType MOBI_LCD_GRAPHIC_REQ = 0x2038;
inline constexpr t_OperationType MOBI_LCD_CLEAR_AREA_REQ = 0x2040;
inline constexpr t_OperationType MOBI_LCD_CLEAR_PART_REQ = 0x2048;
inline constexpr t_OperationType MOBI_LCD_EX_WRITE_REQ = 0x2050;
inline constexpr t_OperationType MOBI_LCD_FMTWRITE_REQ = 0x2058;
inline constexpr t_OperationType MOBI_LCD_INVALID_REQ = 0x2060;
inline constexpr t_OperationType MOBI_LCD_CTRL_REQ = 0x2068;
inline constexpr t_OperationType MOBI_LCD_FILL_BOX_REQ = 0x2080;
inline constexpr t_OperationType MOBI_LCD_DISPLAY_STRING_REQ = 0x2088;
inline constexpr t_OperationType MOBI_LCD_SLIDING_TEXT_REQ = 0x2090;
inline constexpr t_OperationType MOBI_LCD_COPY_SCREEN_REQ = 0x2098;

// ---- Message bodies --------------------------------------------------------------------
// Position and text style of the engine's display records (each declared with a
// message header in front of its fields, as the screen process's request carries them).
typedef struct st_Position {
  t_MsgHeader s_Header;
  u16 x, y, w, h;
} t_Position_t;
typedef struct st_kdxTextStyle {
  t_MsgHeader s_Header;
  u16 fontsize, fontstyle, fontmode, align, wrap, Weight;
} t_kdxTextStyle_t;
typedef struct st_LcdContrast {
  t_MsgHeader s_Header;
  u8 v_Level;
} t_LcdContrast;
typedef struct st_LcdInit {
  t_MsgHeader s_Header;
} t_LcdInit;
typedef struct st_LcdStaticIcon {
  t_MsgHeader s_Header;
  u8 v_Icon;
  u8 v_Mode;
} t_LcdStaticIcon;
typedef struct st_LcdWrite {
  t_MsgHeader s_Header;
  u8 a_String[37];
  u8 v_AreaId;
  u16 v_StartPos;
  u16 v_Width;
  u8 v_Invalid;
  u8 v_LcdId;
  u16 v_format;
} t_LcdWrite;
typedef struct st_LcdClrScrn {
  t_MsgHeader s_Header;
  u8 v_Style;
} t_LcdClrScrn;
typedef struct st_LcdGraphic {
  t_MsgHeader s_Header;
  u32 v_AreaId;
  s16 v_x_pos, v_y_pos, v_width, v_height;
  u16 v_size;
  u8 v_bit_size;
  u8 v_version;
  const u8* v_Graphic;
  u8 v_rop;
  u8 v_invalid;
} t_LcdGraphic;
typedef struct st_LcdClrPrtArea {
  t_MsgHeader s_Header;
  u32 v_AreaId, v_x_pos, v_y_pos, v_width, v_height;
  u8 v_Style;
} t_LcdClrPrtArea;
typedef struct st_LcdFmtWrite {
  t_MsgHeader s_Header;
  u8 fa_String[37];
  s16 fv_x_pos, fv_y_pos, fv_width, fv_height;
  u8 fv_font;
  u8 fv_Invalid;
  u8 fv_LcdId;
  u16 fv_format;
  u8 fv_back;
} t_LcdFmtWrite;
typedef struct st_LcdInvalid {
  t_MsgHeader s_Header;
  s16 v_x_pos, v_y_pos, v_width, v_height;
  u16 v_format;
  u8 v_back;
  u8 v_mainsub;
} t_LcdInvalid;
typedef struct st_LcdCtrlReq {
  t_MsgHeader s_Header;
  u16 v_ctrl;
  u16 v_temp;
} t_LcdCtrlReq;
typedef struct st_LcdFillBoxReq {
  t_MsgHeader s_Header;
  u16 v_Pos_x, v_Pos_y, v_Pos_w, v_Pos_h, v_color, v_rop;
  u8 v_ScreenId;
} t_LcdFillBoxReq;
typedef struct st_LcdDisplayStringReq {
  t_MsgHeader s_Header;
  t_Position_t vs_Pos;
  t_kdxTextStyle_t vs_Style;
  char va_String[37];
  u16 v_StartPos;
  u16 v_Length;
} t_LcdDisplayStringReq;
typedef struct st_LcdSlidingTextReq {
  t_MsgHeader s_Header;
  char va_String[73];
  u16 v_StrLength;
  u8 v_FontStyle;
  u8 v_ScreenId;
  u16 v_BackColor;
  u16 v_TextColor;
} t_LcdSlidingTextReq;
typedef struct st_LcdCopyScreenReq {
  t_MsgHeader s_Header;
  u8 v_DstScreenId;
  u16 v_DstPos_x, v_DstPos_y, v_DstPos_w, v_DstPos_h;
  u8 v_SrcScreenId;
  u16 v_SrcPos_x, v_SrcPos_y, v_SrcPos_w, v_SrcPos_h;
} t_LcdCopyScreenReq;
