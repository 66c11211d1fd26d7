// Screen process (process 32, task 11): refresh of the LCD from the screen
// memories, message forms of the drawing operations, standby control, and the
// legacy area model with its page-organised shadow memory and icon flashing.
#pragma once

#include "basictypes.h"
#include "hsc0msg.h"  // operation types and message bodies
#include "kre_text.h"
#include "rtkgener.h"

// The images of the voice-mail and call-divert icons (0..4), kept here: the messaging and the
// supplementary-services applications write them, the fixed icons show them (0 until written).
extern u8 gv_VoiceMailIconStatus, gv_DivertIconFlag;

// Timers.
inline constexpr u16 HSC_TIMER_FLASH = 0x0076;  // icon flash period, 109 ticks
inline constexpr u16 HSC_TIMER_UNBLOCK = 0x007E;
inline constexpr u16 HSC_FLASH_TICKS = 109;

// Errors.
inline constexpr u32 HSC_ERR_UNEXPECTED = 0x44010200;  // OR the operation type
inline constexpr u32 HSC_ERR_ICON = 0x44010000;

// ---- Legacy area model -------------------------------------------------------------------
inline constexpr u8 HSC_NB_AREA = 33, HSC_NB_FLASH_ICON = 37, HSC_NB_SHADOW_ROW = 16;
typedef struct st_AreaDescriptor {
  s16 top, bottom, left, right;
  u32 numOfChar;
  u32 type;
  s16 objectWidth, objectHeight;
  const struct st_FontDescriptor* font;
  const struct st_GraphicDescriptor* icon;
  const void* graph;
} AreaDescriptor;
typedef struct st_RowOfShdRAM {
  u8 dirtyFlag;
  u8 HeaderI2C[7];
  u8 pixelInfo[128];
} RowOfShdRAM;
extern AreaDescriptor ScrnObj[HSC_NB_AREA];
extern RowOfShdRAM shadowRAM[HSC_NB_SHADOW_ROW];
extern u8 a_FlashIconId[HSC_NB_FLASH_ICON];
extern u32 v_IconState, v_BlockState;
// Shadow rows passed to the panel output by the last redraws (the output itself is empty).
extern u32 v_hsc_ShadowRowsOut;

extern const t_OperationDescriptor s_lcd_IDLE[];

// Status icons driven by icon number and mode (bit 2 of the mode: no refresh).
void hsc1_07SemDisplay(u8 vp_Icon, u8 vp_Mode);
void hsc1_04SemStaticIconDisplayNoMsg(u8 vp_Icon, u8 vp_Mode);
void hsc1_11RedrawScreen();
