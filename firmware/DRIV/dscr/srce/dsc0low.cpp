// LCD controller and screen memories: controller writes, command sequences,
// first picture, standby, contrast, the screen memories with the per-task
// working-screen selector, refresh, copies between screens, status icons and
// the display self-test.
#include "dsc0low.h"

#include <cstring>

#include "din3def.h"
#include "dsc0pict.h"
#include "hbat.h"
#include "henif.h"
#include "hw.h"
#include "hsc0msg.h"
#include "kre1draw.h"
#include "lcd.h"
#include "tra.h"
#include "rtkconf.h"
#include "rtkgener.h"

// ---- Command sequences ------------------------------------------------------------------
#define W3 LCD_SEQ_WAIT, 16000, LCD_SEQ_WAIT, 16000, LCD_SEQ_WAIT, 16000
// Runs the LCD controller and owns the screen memories that the drawers fill. Controller traffic
// goes through two register writes, grouped under lcd_Lock so that a command stays together with
// its parameters and a window with its pixels. Drawing is kept apart from this: each task selects
// a working screen, the drawers change that memory, and a refresh request for the rectangle
// follows. Full-screen pictures and fills bypass the memories and go straight to the panel. During
// the display self-test a switch drops controller writes, so the test image stays.
const u32 MainLcdInitSeq[] = {0x2C, W3,   0x02, 0x01, W3,           0x20,  0x01, 0x26,       0x01, W3,   0x26, 0x09,
                              W3,   0x26, 0x0B, W3,   0x26,         0x0F,  W3,   0x28,       0x02, 0x45, 0x00, 0x53,
                              0x00, 0x10, 0x0A, 0x24, 0x00,         0x30,  0x09, 0x32,       0x04, 0x34, 0xCD, 0x36,
                              0x00, 0x40, 0x00, 0x42, 0x02,         0x81,  0x43, 0x02,       0x81, 0x2A, 0x45, 0x55,
                              0x00, W3,   W3,   W3,   LCD_SEQ_WAIT, 16000, 0x51, LCD_SEQ_END};
// The words are 16 bits wide, so each wait time and both markers must fit in 16 bits.
const u16 MainLcdStanbyWakeup[] = {0x2C, W3,   0x26, 0x01, W3, 0x26, 0x09, W3, 0x26, 0x0B,
                                   W3,   0x26, 0x0F, W3,   W3, W3,   W3,   W3, 0x51, LCD_SEQ_END};
#undef W3

// Selects the first picture in lcd_InitScreen.
u8 v_MMI_InitCause;
// While this is 1, the controller writes and lcd_SetFixedIcon do nothing.
u8 MainLcdDisp_sema1_test_sw;
u16 v_dsc0_LcdCtrlStateMain;
u16 v_dsc0_LcdCtrlStateSub;
u8 v_dsc0_Contrast;

// Each screen is stored row by row, LCD_WIDTH pixels to a row, so pixel (x, y) is at y * LCD_WIDTH
// + x.
u16 vScreenMem[DSC_NB_SCREEN][LCD_HEIGHT * LCD_WIDTH];
u16 ListTextSlidingImage[DSC_SLIDING_ROWS * DSC_LIST_TEXT_SLIDING_WIDTH];
u16 ListValueSlidingImage[DSC_SLIDING_ROWS * DSC_SLIDING_WIDTH];
u16 TextSlidingScreenExt[2][DSC_SLIDING_ROWS * DSC_SLIDING_WIDTH];
const u8 dsc0_screen_table[6] = {0, 1, 2, 3, 4, 0};
u8 CurWorkingScreen;
u8 gv_RegState = 0;  // not registered until the network application says so (dsc0low.h)

namespace {

// Working screen of each task (index RTK_NB_TASK: code that runs before the kernel).
u8 a_dsc0_TaskScreen[RTK_NB_TASK + 1];
// Counts nested locks; it is changed only between entering and leaving the region while the kernel
// runs.
u8 v_dsc0_LockDepth;

// Without a current task there is no task number to ask for, so the extra last slot is used.
inline u8 dsc0_TaskSlot() { return p_Rtk_PtrCurrentTask ? RtkCurrentTask() : RTK_NB_TASK; }

}  // namespace

// ---- Controller access ------------------------------------------------------------------
// While the kernel runs, the region keeps another task from slipping its own
// controller writes between a command and its parameters or a window and its
// pixels. Interrupt handlers never write the controller.
void lcd_Lock() {
  // Locks nest: dsc0_FillPanel holds one while lcd_SetPixelArea takes another. Each call therefore
  // needs its own lcd_Unlock.
  if (p_Rtk_PtrCurrentTask) RtkEnterRegion();
  ++v_dsc0_LockDepth;
}

void lcd_Unlock() {
  // The count goes down before the region is left, while no other task can change it.
  if (v_dsc0_LockDepth) --v_dsc0_LockDepth;
  if (p_Rtk_PtrCurrentTask) RtkLeaveRegion();
}

void LCDWriteIndCl(u16 vp_Cmd) {
  // Dropping the write here covers the callers above it, which need no test of their own; the
  // screen memories still change during the self-test.
  if (MainLcdDisp_sema1_test_sw == 1) return;
  hw_write16(LCD_INDEX_REGISTER, vp_Cmd & 0xFF);
}

void LCDWriteDatCl(u16 vp_Pixel) {
  if (MainLcdDisp_sema1_test_sw == 1) return;
  hw_write16(LCD_DATA_REGISTER, vp_Pixel);
}

void LCDWriteCl(u16 vp_Cmd, u16 vp_Data) {
  LCDWriteIndCl(vp_Cmd);
  LCDWriteDatCl(vp_Data);
}

void LCDWrite() {}
void SetMainLcd() {}
void SetLcd() {}
void lcd_displayonly_on() {}
void lcd_displayonly_off() {}
void lcd_powersupply_off() {}
void lcd_Off() {}
void lcd_MainPowerOff() {
  lcd_displayonly_off();
  lcd_powersupply_off();
}

namespace {

template <typename T>
void dsc0_PlaySequence(const T* pp_Seq) {
  lcd_Lock();
  for (u32 i = 0; pp_Seq[i] != LCD_SEQ_END;) {
    // A wait takes two entries, the marker and its time, and so advances by two. The markers are
    // compared at full width before the value is cut to eight bits, so they cannot be mistaken for
    // a command byte. The lock is held through the waits, which keeps other tasks from writing in
    // the middle of the sequence.
    if (pp_Seq[i] == LCD_SEQ_WAIT) {
      hw_busy_wait(static_cast<u32>(pp_Seq[i + 1]));
      i += 2;
    } else {
      LCDWriteIndCl(static_cast<u16>(pp_Seq[i] & 0xFF));
      ++i;
    }
  }
  lcd_Unlock();
}

// Window and pixels of a full-screen picture whose pixels are stored low byte first.
void dsc0_WritePictureLE(const u8* pp_Bytes) {
  lcd_Lock();
  lcd_SetPixelArea(0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1);
  // Exactly one pixel is sent for each position of the window; the array must hold 2 * LCD_WIDTH *
  // LCD_HEIGHT bytes.
  for (u32 i = 0; i < u32{LCD_WIDTH} * LCD_HEIGHT; ++i)
    LCDWriteDatCl(static_cast<u16>(pp_Bytes[2 * i] | pp_Bytes[2 * i + 1] << 8));
  lcd_Unlock();
}

void dsc0_FillPanel(u16 vp_Colour) {
  lcd_Lock();
  lcd_SetPixelArea(0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1);
  for (u32 i = 0; i < u32{LCD_WIDTH} * LCD_HEIGHT; ++i) LCDWriteDatCl(vp_Colour);
  lcd_Unlock();
}

}  // namespace

// Both corners belong to the window, so the full panel is 0..LCD_WIDTH - 1 by 0..LCD_HEIGHT - 1.
// The edges go through the index register like the commands, which leaves the data register for
// pixels alone. Only their low eight bits are sent, after the offset has been added.
void lcd_SetPixelArea(u16 vp_X0, u16 vp_Y0, u16 vp_X1, u16 vp_Y1) {
  lcd_Lock();
  LCDWriteIndCl(LCD_CMD_COLUMN_WINDOW);
  LCDWriteIndCl(static_cast<u16>(vp_X0 + LCD_WINDOW_OFFSET));
  LCDWriteIndCl(static_cast<u16>(vp_X1 + LCD_WINDOW_OFFSET));
  LCDWriteIndCl(LCD_CMD_ROW_WINDOW);
  LCDWriteIndCl(static_cast<u16>(vp_Y0 + LCD_WINDOW_OFFSET));
  LCDWriteIndCl(static_cast<u16>(vp_Y1 + LCD_WINDOW_OFFSET));
  lcd_Unlock();
}

void lcd_MainInit() {
  dsc0_PlaySequence(MainLcdInitSeq);
  // Overwrites whatever the panel memory holds after the start sequence.
  dsc0_FillPanel(DSC_BLACK);
}

void lcd_InitScreen() {
  switch (v_MMI_InitCause) {
    case LCD_CAUSE_WAKEUP:
      // After a wake-up the panel is left as it is, with no first picture.
      return;
    case LCD_CAUSE_CHARGER:
      dsc0_WritePictureLE(PlugIn_128X160);
      return;
    case LCD_CAUSE_TEST:
      dsc0_WritePictureLE(TAT_128X160);  // its first 128 rows
      return;
    default:
      dsc0_WritePictureLE(StartPicture);
      return;
  }
}

void lcd_FastInitScreen() {
  lcd_MainInit();
  dsc0_WritePictureLE(StartPicture);
}

void lcd_StandbyModeEnter() {
  lcd_Lock();
  LCDWriteIndCl(LCD_CMD_DISPLAY_OFF);
  LCDWriteIndCl(LCD_CMD_POWER_SAVE);
  LCDWriteIndCl(LCD_CMD_BOOSTER);
  LCDWriteIndCl(0x00);
  lcd_Unlock();
  // The wait comes after the unlock, so the region is not held during it.
  hw_busy_wait(6000);
}

void lcd_StandbyWakeUp() { dsc0_PlaySequence(MainLcdStanbyWakeup); }

// Control 1 enters standby and 2 wakes the panel up; other values are ignored and not recorded.
// vp_Which does not change what is sent, only which of the two state variables remembers the
// control.
void dsc0_LcdCtrl(u16 vp_Ctrl, u16 vp_Which) {
  if (!henif_MobileOn()) return;
  if (vp_Ctrl == 1)
    lcd_StandbyModeEnter();
  else if (vp_Ctrl == 2)
    lcd_StandbyWakeUp();
  else
    return;
  if (vp_Which)
    v_dsc0_LcdCtrlStateSub = vp_Ctrl;
  else
    v_dsc0_LcdCtrlStateMain = vp_Ctrl;
}

void dsc0_LcdCtrlReq(u8 vp_Ctrl, u8 vp_Which) {
  // The request travels as a message, with the control in v_ctrl and the selector in v_temp, so
  // the panel is not touched in this call.
  auto* p = static_cast<t_LcdCtrlReq*>(RtkGetMemory(sizeof(t_LcdCtrlReq)));
  if (p == nullptr) return;  // refused by the kernel, which has reported it
  p->v_ctrl = vp_Ctrl;
  p->v_temp = vp_Which;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, PROCESS_HSC), MOBI_LCD_CTRL_REQ, &p->s_Header);
}

// ---- Contrast ---------------------------------------------------------------------------
u8 lcd_Temp_Compensation(u8 vp_Level, u8 vp_Base) {
  // The average is divided down to whole degrees, so 47900000 counts as 47 and falls in the 45..48
  // step.
  s32 v_Degrees = v_hbat_TemperatureAverage / 1000000;
  u8 v = vp_Base;
  if (v_Degrees >= 49)
    v = static_cast<u8>(vp_Base + 3);
  else if (v_Degrees >= 45)
    v = static_cast<u8>(vp_Base + 2);
  // The level shifts the value already corrected for temperature: at 47 degrees level 5 gives base
  // + 2 + 7 = base + 9. Level 3 and unknown levels add nothing. The result is kept in eight bits,
  // so the base must be at least 6 for level 1 not to wrap.
  switch (vp_Level) {
    case 1:
      v = static_cast<u8>(v - 6);
      if (IsTraceEnable()) tra1_3trace(1, "lcd contrast level 1: %u", v);
      break;
    case 2:
      v = static_cast<u8>(v - 3);
      break;
    case 4:
      v = static_cast<u8>(v + 3);
      break;
    case 5:
      v = static_cast<u8>(v + 7);
      break;
    default:
      break;
  }
  return v;
}

void lcd_Cont_Control(u8 vp_Level) {
  // The value is stored before it is sent, so v_dsc0_Contrast is updated even while the self-test
  // blocks the controller.
  v_dsc0_Contrast = lcd_Temp_Compensation(vp_Level, LCD_CONTRAST_BASE);
  lcd_Lock();
  LCDWriteIndCl(LCD_CMD_CONTRAST);
  LCDWriteIndCl(v_dsc0_Contrast);
  lcd_Unlock();
}

// ---- Screens ----------------------------------------------------------------------------
void lcd_SetWorkingScreen(u8 vp_Screen) {
  // The selection belongs to the calling task, so another task's choice does not redirect a
  // drawing in progress. CurWorkingScreen merely holds the latest choice of any task. The number
  // is not checked here; the drawers refuse one that is out of range.
  a_dsc0_TaskScreen[dsc0_TaskSlot()] = vp_Screen;
  CurWorkingScreen = vp_Screen;
}

// A task that has made no selection gets screen 0, since the table starts out as zeros.
u8 lcd_GetWorkingScreen() { return a_dsc0_TaskScreen[dsc0_TaskSlot()]; }

// Maps a screen or strip number to its memory and size. An unknown number gives null with 0 by 0,
// so a caller's bounds check against that size fails for a non-empty rectangle. Either size
// pointer may be null.
u16* dsc0_ScreenPixels(u8 vp_Screen, u16* pp_Width, u16* pp_Height) {
  u16 w = DSC_SLIDING_WIDTH, h = DSC_SLIDING_ROWS;
  u16* p = nullptr;
  if (vp_Screen < DSC_NB_SCREEN) {
    w = LCD_WIDTH;
    h = LCD_HEIGHT;
    p = vScreenMem[vp_Screen];
  } else if (vp_Screen == SCREEN_LIST_TEXT_SLIDING) {
    w = DSC_LIST_TEXT_SLIDING_WIDTH;
    p = ListTextSlidingImage;
  } else if (vp_Screen == SCREEN_LIST_VALUE_SLIDING) {
    p = ListValueSlidingImage;
  } else if (vp_Screen == SCREEN_TEXT_SLIDING_EXT1 || vp_Screen == SCREEN_TEXT_SLIDING_EXT2) {
    p = TextSlidingScreenExt[vp_Screen - SCREEN_TEXT_SLIDING_EXT1];
  }
  if (pp_Width) *pp_Width = p ? w : 0;
  if (pp_Height) *pp_Height = p ? h : 0;
  return p;
}

namespace {
// The refresh of a rectangle given with signed edges: edges left of or above
// the panel count from its edge, a rectangle wholly outside sends nothing.
void dsc0_Refresh(s16 x0, s16 y0, s16 x1, s16 y1) {
  // Only the far edges need this test; a negative near edge is moved to 0 below. From -4..10 the
  // refresh covers 0..10. Far edges beyond the panel are passed on unchanged.
  if (x1 < 0 || y1 < 0) return;
  lcd_InvalidateGraphicSub(static_cast<u16>(x0 < 0 ? 0 : x0), static_cast<u16>(y0 < 0 ? 0 : y0), static_cast<u16>(x1),
                           static_cast<u16>(y1));
}
}  // namespace

void lcd_InvalidateGraphic(s16 vp_X0, s16 vp_Y0, s16 vp_X1, s16 vp_Y1) { dsc0_Refresh(vp_X0, vp_Y0, vp_X1, vp_Y1); }
void lcd_InvalidateGraphicColor(s16 vp_X0, s16 vp_Y0, s16 vp_X1, s16 vp_Y1) {
  dsc0_Refresh(vp_X0, vp_Y0, vp_X1, vp_Y1);
}
void lcd_InvalidateBackGraphic(s16 vp_X0, s16 vp_Y0, s16 vp_X1, s16 vp_Y1) { dsc0_Refresh(vp_X0, vp_Y0, vp_X1, vp_Y1); }

void dsc0_CopyScreen(u8 vp_Dst, u16 vp_Dx, u16 vp_Dy, u16 vp_Dw, u16 vp_Dh, u8 vp_Src, u16 vp_Sx, u16 vp_Sy, u16 vp_Sw,
                     u16 vp_Sh) {
  // Strips can be a source but not a destination. The sums are formed as int, so large 16-bit
  // positions cannot wrap past the limits.
  if (vp_Dst >= DSC_NB_SCREEN || vp_Src > SCREEN_TEXT_SLIDING_EXT2 ||
      (vp_Src >= DSC_NB_SCREEN && vp_Src < SCREEN_LIST_TEXT_SLIDING) || vp_Dx + vp_Dw > LCD_WIDTH ||
      vp_Dy + vp_Dh > LCD_HEIGHT) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, DSC_ERR_COPY_ARGUMENTS);
    return;
  }
  // There is no scaling: rectangles of different size copy nothing and raise no error.
  if (vp_Sw != vp_Dw || vp_Sh != vp_Dh) return;
  u16 v_SrcWidth = 0, v_SrcHeight = 0;
  const u16* p_Src = dsc0_ScreenPixels(vp_Src, &v_SrcWidth, &v_SrcHeight);
  // The source rectangle must lie in its memory: a window past a strip's end copies nothing.
  if (vp_Sx + vp_Sw > v_SrcWidth || vp_Sy + vp_Sh > v_SrcHeight) return;
  u16* p_Dst = vScreenMem[vp_Dst];
  for (u16 r = 0; r < vp_Dh; ++r) {
    const u16* s = p_Src + (vp_Sy + r) * v_SrcWidth + vp_Sx;
    u16* d = p_Dst + (vp_Dy + r) * LCD_WIDTH + vp_Dx;
    // Strips are copied whole, transparent colour included; the replacement below applies to full
    // screens only.
    if (vp_Src >= SCREEN_LIST_TEXT_SLIDING) {
      std::memcpy(d, s, vp_Dw * sizeof(u16));
      continue;
    }
    // A transparent source pixel takes the destination row's pixel at dx where
    // the column lies inside the frame of a list line (2..126).
    const u16 v_RowBack = p_Dst[(vp_Dy + r) * LCD_WIDTH + vp_Dx];
    for (u16 c = 0; c < vp_Dw; ++c) {
      if (s[c] != DSC_TRANSPARENT)
        d[c] = s[c];
      else if (vp_Dx + c >= 2 && vp_Dx + c <= 126)
        d[c] = v_RowBack;
    }
  }
}

// ---- Status icons -----------------------------------------------------------------------
const t_LcdIcon MainLcdIcon[LCD_NB_ICON] = {
    {1, 0, 25, 14, 50, BMP_SIZE_BW, BITMAP_BW},
    {110, 0, 16, 14, 32, BMP_SIZE_BW, BITMAP_BW},
    {40, 0, 13, 14, 364, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR},
    {40, 0, 13, 14, 364, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR},
    {96, 0, 12, 14, 336, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR},
    {55, 0, 10, 14, 280, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR},
    {96, 0, 11, 14, 308, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR},
    {28, 0, 10, 14, 280, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR},
    {81, 0, 12, 14, 336, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR},
    {81, 0, 12, 14, 336, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR},
    {28, 0, 10, 14, 280, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR},
    {66, 0, 14, 14, 392, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR},
    {66, 0, 14, 14, 392, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR},
};

namespace {

constexpr u8 ICON_ROP_ON_BACKGROUND = 7, ICON_ROP_TRANSPARENT = 0;  // magenta transparent
const u16 v_dsc0_IconBackground = DSC_WHITE;

struct st_IconImages {
  const u8* p;
  u8 count;
};

// The image of an icon for a state; null when the state only clears the place.
const u8* dsc0_IconImage(u8 vp_Id, u8 vp_State) {
  const t_LcdIcon& ic = MainLcdIcon[vp_Id];
  auto pick = [&](const u8* p, u8 count, u8 index) -> const u8* {
    if (index >= count) index = static_cast<u8>(count - 1);  // a state past the set shows the last image
    return p + static_cast<u32>(index) * ic.image_size;
  };
  // These sets hold the image for a non-zero state first and the one for state 0 second.
  auto two = [&](const u8* p) { return pick(p, 2, vp_State == 0 ? 1 : 0); };
  switch (vp_Id) {
    case LCD_ICON_SIGNAL:
      // Without registration the first image is shown, whatever state was asked for.
      return pick(RSSI, 7, gv_RegState == 0 ? 0 : vp_State);
    case LCD_ICON_BATTERY:
      return pick(BATT, 5, vp_State);
    case LCD_ICON_MESSAGE:
      return two(SMSICON);
    case LCD_ICON_VOICE_MAIL:
      return pick(VOICE_MAIL_ICON, 5, vp_State);
    case LCD_ICON_VIBRATION:
      return two(VIB);
    case LCD_ICON_ALARM:
      return two(ALARMICON);
    case LCD_ICON_SILENT:
      return two(QUIET);
    case LCD_ICON_MISSED_CALL:
      return two(NOCALL);
    case LCD_ICON_GPRS:
      return two(GPRSICON);
    case LCD_ICON_GPRS_AREA:
      // State 0 borrows the second image of the GPRS set, which works only while both icons have
      // the same image size.
      return vp_State != 0 ? GPRSAREAICON : GPRSICON + ic.image_size;
    case LCD_ICON_OFF_HOOK:
      return two(OFFHOOKICON);
    case LCD_ICON_INFRARED:
      // State 0 clears the place, and the set starts at state 1: states 1 and 2 give images 0 and
      // 1, and higher ones stay at image 1.
      return vp_State == 0 ? nullptr : pick(IRDAICON, 2, static_cast<u8>(vp_State - 1));
    case LCD_ICON_DIVERT:
      return pick(DIVERTICON, 5, vp_State);
    default:
      return nullptr;
  }
}

void dsc0_DrawIconOn(u8 vp_Screen, u8 vp_Id, const u8* pp_Image) {
  const t_LcdIcon& ic = MainLcdIcon[vp_Id];
  // Has to come before the drawing, because the drawers find their target through the task's
  // selection. It is not restored here; lcd_SetMainLcdIcon does that after both screens.
  lcd_SetWorkingScreen(vp_Screen);
  Bitmap_t s_Back = {static_cast<s16>(ic.width),
                     static_cast<s16>(ic.height),
                     sizeof v_dsc0_IconBackground,
                     BMP_SIZE_16_COLOR,
                     BITMAP_1COLOR,
                     reinterpret_cast<const u8*>(&v_dsc0_IconBackground)};
  Bitmap_t s_Image = {
      static_cast<s16>(ic.width), static_cast<s16>(ic.height), ic.image_size, ic.bit_size, ic.version, pp_Image};
  const s16 x = static_cast<s16>(ic.x), y = static_cast<s16>(ic.y);
  // A black-and-white icon needs its background painted first. A 16-bit icon brings its own
  // pixels, so the background is used only when there is no image.
  if (ic.version == BITMAP_BW) {
    lcd_DrawBitmap(x, y, s_Back, 0, 0);
    lcd_DrawBitmap(x, y, s_Image, ICON_ROP_ON_BACKGROUND, 0);
  } else if (pp_Image == nullptr) {
    lcd_DrawBitmap(x, y, s_Back, 0, 0);
  } else {
    lcd_DrawBitmap(x, y, s_Image, ICON_ROP_TRANSPARENT, 0);
  }
}

}  // namespace

void lcd_SetMainLcdIcon(u8 vp_Id, u8 vp_State, u8 vp_Flags) {
  if (vp_Id >= LCD_NB_ICON) return;
  const u8* p_Image = dsc0_IconImage(vp_Id, vp_State);
  // The icon goes to the main screen and to its copy; the caller's own
  // selection is given back afterwards so that a drawing it has in progress
  // continues on its screen.
  const u8 v_Slot = dsc0_TaskSlot();
  // Both values are saved separately, since CurWorkingScreen may have been set last by another
  // task and differ from this task's slot.
  const u8 v_Saved = a_dsc0_TaskScreen[v_Slot], v_SavedGlobal = CurWorkingScreen;
  dsc0_DrawIconOn(0, vp_Id, p_Image);
  dsc0_DrawIconOn(4, vp_Id, p_Image);
  a_dsc0_TaskScreen[v_Slot] = v_Saved;
  CurWorkingScreen = v_SavedGlobal;
  if (!(vp_Flags & LCD_ICON_FLAG_NO_REFRESH)) {
    const t_LcdIcon& ic = MainLcdIcon[vp_Id];
    lk4_9LcdInvalidate(static_cast<s16>(ic.x), static_cast<s16>(ic.y), static_cast<s16>(ic.width),
                       static_cast<s16>(ic.height), 0, 0);
  }
}

void lcd_SetFixedIcon(u8 vp_Id, u8 vp_State, u8 vp_Flags) {
  // An icon change during the self-test is dropped altogether, so it does not reach the screen
  // memories either.
  if (MainLcdDisp_sema1_test_sw == 1) return;
  lcd_SetMainLcdIcon(vp_Id, vp_State, vp_Flags);
}

// ---- Display self-test ------------------------------------------------------------------
void MainLcdDisplayTest_DispColor(u16 vp_Colour) {
  // Writes have to be allowed for the test image and are blocked again afterwards, so that
  // ordinary refreshes cannot overwrite it. Colour value 1 stands for the start picture and
  // therefore cannot be shown as a plain fill.
  MainLcdDisp_sema1_test_sw = 0;
  if (vp_Colour == 1)
    dsc0_WritePictureLE(StartPicture);
  else
    dsc0_FillPanel(vp_Colour);
  MainLcdDisp_sema1_test_sw = 1;
}

// Lets controller writes through again but redraws nothing; the test image stays until the next
// write to the panel.
void LcdDisplayTest_Disp_abort() { MainLcdDisp_sema1_test_sw = 0; }
