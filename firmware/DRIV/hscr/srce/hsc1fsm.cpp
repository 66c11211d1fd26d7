// Screen process (process 32, task 11): one state, s_lcd_IDLE. It refreshes
// rectangles of the screen memories on the panel, runs the message forms of
// the drawing operations and the standby control, and keeps the legacy area
// model (areas, a page-organised shadow memory whose panel output is empty,
// flashing status icons).
#include "hsc1fsm.h"

#include <cstring>

#include "din3def.h"
#include "dsc0low.h"
#include "kre_text.h"
#include "rtkconf.h"

AreaDescriptor ScrnObj[HSC_NB_AREA];
RowOfShdRAM shadowRAM[HSC_NB_SHADOW_ROW];
u8 a_FlashIconId[HSC_NB_FLASH_ICON];
u32 v_IconState, v_BlockState;
u8 gv_VoiceMailIconStatus = 0, gv_DivertIconFlag = 0;  // hsc1fsm.h
u32 v_hsc_ShadowRowsOut;

namespace {

constexpr u8 HSC_TASK = 11;
constexpr u8 HSC_INIT_SEMAPHORE = 7;
constexpr u8 ICON_FLASHING = 1, ICON_STEADY = 2;
constexpr u8 AREA_GRAPHIC = 0, AREA_ICONS = 10, AREA_TEXT_8X16 = 32, AREA_GRAPHIC_2 = 33;
constexpr u8 BATTERY_ANIMATION_ENTRY = 4;

u8 v_lcd_Flash;  // number of flashing icons
u8 v_FlashPhase;

template <typename T>
const T* Body(t_RtkObject* o) {
  return reinterpret_cast<const T*>(o->u_ReceivedObj.p_Message);
}

void hsc1_DefineArea(u8 id, s16 top, s16 bottom, s16 left, s16 right, u8 type) {
  AreaDescriptor& a = ScrnObj[id];
  a = AreaDescriptor{};
  a.top = top;
  a.bottom = bottom;
  a.left = left;
  a.right = right;
  a.type = type;
  const s32 w = right - left;
  switch (type) {
    case AREA_ICONS:
      a.icon = &Icon8x7;
      a.numOfChar = static_cast<u32>((w + 6) / 7);
      break;
    case 13:
    case 21:
      a.font = &GSM0_Font;
      a.numOfChar = static_cast<u32>((w + 6) / 7);
      break;
    case 30:
    case 31:
      a.font = &ASCII_Font;
      a.numOfChar = static_cast<u32>((w + 6) / 7);
      break;
    case AREA_TEXT_8X16:
      a.font = &FONT_8X16;
      a.numOfChar = static_cast<u32>((w + 7) / 8);
      break;
    default:
      break;
  }
}

void hsc1_DefineAreas() {
  for (u8 i = 0; i < 10; ++i)
    hsc1_DefineArea(i, static_cast<s16>(16 * i), static_cast<s16>(16 * i + 15), 0, 127, AREA_TEXT_8X16);
  static constexpr struct {
    u8 id;
    s16 left, right;
  } a_Icons[] = {{10, 7, 13},  {11, 14, 20}, {12, 21, 27}, {15, 42, 48}, {16, 49, 55},
                 {17, 56, 62}, {18, 63, 69}, {19, 70, 76}, {22, 77, 83}, {29, 0, 6}};
  for (const auto& a : a_Icons) hsc1_DefineArea(a.id, 0, 7, a.left, a.right, AREA_ICONS);
  hsc1_DefineArea(20, 14, 159, 0, 127, AREA_GRAPHIC);
  hsc1_DefineArea(21, 14, 159, 0, 127, AREA_GRAPHIC);
  hsc1_DefineArea(23, 0, -1, 0, -1, AREA_TEXT_8X16);
  hsc1_DefineArea(24, 0, -1, 0, -1, AREA_TEXT_8X16);
  hsc1_DefineArea(25, 14, 139, 0, 127, AREA_TEXT_8X16);
  hsc1_DefineArea(26, 140, 159, 0, 55, AREA_TEXT_8X16);
  hsc1_DefineArea(27, 140, 159, 56, 71, AREA_TEXT_8X16);
  hsc1_DefineArea(28, 140, 159, 72, 127, AREA_TEXT_8X16);
  hsc1_DefineArea(30, 16, 47, 0, 127, AREA_GRAPHIC_2);
}

void hsc1_InitShadow() {
  for (u8 r = 0; r < HSC_NB_SHADOW_ROW; ++r) {
    const u8 h[7] = {0x80, 0x11, 0x80, 0x0B, 0x80, static_cast<u8>(0xB0 + r), 0x40};
    std::memcpy(shadowRAM[r].HeaderI2C, h, sizeof h);
    std::memset(shadowRAM[r].pixelInfo, 0, sizeof shadowRAM[r].pixelInfo);
    shadowRAM[r].dirtyFlag = 1;
  }
}

void hsc1_ResetFlash() {
  std::memset(a_FlashIconId, ICON_STEADY, sizeof a_FlashIconId);
  a_FlashIconId[BATTERY_ANIMATION_ENTRY] = 0;
  v_lcd_Flash = 0;
  v_IconState = 0;
  RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_HSC), HSC_TIMER_FLASH));
}

void hsc1_StartFlashTimer() {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_HSC), HSC_TIMER_FLASH), HSC_TASK, HSC_FLASH_TICKS,
                RTK_TIMER_PERIODIC, 6);
}

const t_OperationDescriptor* hsc1_01SemInit(t_RtkObject*) {
  v_lcd_Flash = 0;
  RtkSemConsume(HSC_INIT_SEMAPHORE);
  hsc1_ResetFlash();
  hsc1_DefineAreas();
  hsc1_InitShadow();
  hsc1_11RedrawScreen();
  RtkSemProduce(HSC_INIT_SEMAPHORE);
  return s_lcd_IDLE;
}

const t_OperationDescriptor* hsc1_Nothing(t_RtkObject*) { return nullptr; }

const t_OperationDescriptor* hsc1_RedrawOnly(t_RtkObject*) {
  hsc1_11RedrawScreen();
  return nullptr;
}

const t_OperationDescriptor* hsc1_03SemWriteString(t_RtkObject* o) {
  const auto* m = Body<t_LcdWrite>(o);
  u8 a_Text[sizeof m->a_String + 1] = {};
  std::memcpy(a_Text, m->a_String, sizeof m->a_String);  // always ended, whatever the sender put there
  dsc0_02DisplayString1(a_Text, m->v_AreaId, static_cast<s16>(m->v_StartPos), m->v_LcdId, m->v_format);
  return nullptr;
}

const t_OperationDescriptor* hsc1_12SemUnBlock(t_RtkObject*) {
  v_BlockState = 0;
  hsc1_11RedrawScreen();
  return nullptr;
}

const t_OperationDescriptor* hsc1_49DisplayGraphic(t_RtkObject* o) {
  const auto* m = Body<t_LcdGraphic>(o);
  dsc0_05DisplayGraphic(m->v_x_pos, m->v_y_pos, m->v_width, m->v_height, m->v_size, m->v_bit_size, m->v_version,
                        m->v_rop, m->v_Graphic, static_cast<u8>(m->v_AreaId));
  return nullptr;
}

const t_OperationDescriptor* hsc1_46ClearWholeScreen(t_RtkObject* o) {
  const u8 v_Style = Body<t_LcdClrScrn>(o)->v_Style;
  for (auto& r : shadowRAM) {
    std::memset(r.pixelInfo, v_Style, sizeof r.pixelInfo);
    r.dirtyFlag = 1;
  }
  hsc1_11RedrawScreen();
  hsc1_ResetFlash();
  return nullptr;
}

const t_OperationDescriptor* hsc1_48ClearPartOfArea(t_RtkObject* o) {
  const auto* m = Body<t_LcdClrPrtArea>(o);
  if (m->v_AreaId < HSC_NB_AREA) {
    const AreaDescriptor& a = ScrnObj[m->v_AreaId];
    // The rectangle is relative to the area and clipped to it and to the shadow's 128 x 128 pixels.
    for (u32 y = 0; y < m->v_height; ++y) {
      const s32 py = a.top + static_cast<s32>(m->v_y_pos + y);
      if (py < a.top || py > a.bottom || py < 0 || py >= 8 * HSC_NB_SHADOW_ROW) continue;
      for (u32 x = 0; x < m->v_width; ++x) {
        const s32 px = a.left + static_cast<s32>(m->v_x_pos + x);
        if (px < a.left || px > a.right || px < 0 || px >= 128) continue;
        RowOfShdRAM& r = shadowRAM[py / 8];
        const u8 bit = static_cast<u8>(1u << (py % 8));
        r.pixelInfo[px] = m->v_Style ? static_cast<u8>(r.pixelInfo[px] | bit) : static_cast<u8>(r.pixelInfo[px] & ~bit);
        r.dirtyFlag = 1;
      }
    }
  }
  hsc1_11RedrawScreen();
  return nullptr;
}

const t_OperationDescriptor* hsc1_50Invalidate(t_RtkObject* o) {
  const auto* m = Body<t_LcdInvalid>(o);
  // The refresh reads the working screen of this task: the screen named by the
  // request, or the screen last selected by the task that drew.
  if (m->v_mainsub == 4 || m->v_back == 0)
    lcd_SetWorkingScreen(m->v_mainsub);
  else
    lcd_SetWorkingScreen(CurWorkingScreen);
  const s16 r = static_cast<s16>(m->v_x_pos + m->v_width), b = static_cast<s16>(m->v_y_pos + m->v_height);
  if (m->v_back == 0 || m->v_mainsub == 4)
    lcd_InvalidateGraphic(m->v_x_pos, m->v_y_pos, r, b);
  else
    lcd_InvalidateBackGraphic(m->v_x_pos, m->v_y_pos, r, b);
  return nullptr;
}

const t_OperationDescriptor* hsc1_51Fmtwrite(t_RtkObject* o) {
  const auto* m = Body<t_LcdFmtWrite>(o);
  u8 a_Text[sizeof m->fa_String + 1] = {};
  std::memcpy(a_Text, m->fa_String, sizeof m->fa_String);
  dsc0_021FmtDisplayString(a_Text, m->fv_x_pos, m->fv_y_pos, m->fv_width, m->fv_height, m->fv_font, m->fv_LcdId,
                           m->fv_format);
  return nullptr;
}

const t_OperationDescriptor* hsc1_52CtrlReq(t_RtkObject* o) {
  const auto* m = Body<t_LcdCtrlReq>(o);
  dsc0_LcdCtrl(m->v_ctrl, m->v_temp);
  return nullptr;
}

const t_OperationDescriptor* hsc1_60FillBoxReq(t_RtkObject* o) {
  const auto* m = Body<t_LcdFillBoxReq>(o);
  dsc0_FillBox(static_cast<u16>(m->v_Pos_x), static_cast<u16>(m->v_Pos_y), static_cast<u16>(m->v_Pos_w),
               static_cast<u16>(m->v_Pos_h), m->v_color, m->v_rop, m->v_ScreenId);
  return nullptr;
}

const t_OperationDescriptor* hsc1_61DisplayStringReq(t_RtkObject* o) {
  const auto* m = Body<t_LcdDisplayStringReq>(o);
  u8 a_Text[sizeof m->va_String + 1] = {};
  std::memcpy(a_Text, m->va_String, sizeof m->va_String);
  kdx_DisplayString(&m->vs_Pos, &m->vs_Style, a_Text, m->v_StartPos, m->v_Length, DSC_BLACK, 0);
  return nullptr;
}

const t_OperationDescriptor* hsc1_62SlidingTextReq(t_RtkObject* o) {
  const auto* m = Body<t_LcdSlidingTextReq>(o);
  u8 a_Text[sizeof m->va_String + 1] = {};
  std::memcpy(a_Text, m->va_String, sizeof m->va_String);
  const u16 n = m->v_StrLength < sizeof m->va_String ? m->v_StrLength : static_cast<u16>(sizeof m->va_String);
  dsc0_DisplaySlidingText(a_Text, n, m->v_FontStyle, m->v_ScreenId, m->v_BackColor, m->v_TextColor);
  return nullptr;
}

const t_OperationDescriptor* hsc1_63CopyScreenReq(t_RtkObject* o) {
  const auto* m = Body<t_LcdCopyScreenReq>(o);
  dsc0_CopyScreen(m->v_DstScreenId, m->v_DstPos_x, m->v_DstPos_y, m->v_DstPos_w, m->v_DstPos_h, m->v_SrcScreenId,
                  m->v_SrcPos_x, m->v_SrcPos_y, m->v_SrcPos_w, m->v_SrcPos_h);
  return nullptr;
}

const t_OperationDescriptor* hsc1_06SemSwitch(t_RtkObject*) { return nullptr; }

const t_OperationDescriptor* hsc1_02SemError(t_RtkObject* o) {
  const t_OperationType v_Op = o->v_TypeOfObj == RTK_OBJ_MESSAGE
                                   ? o->u_ReceivedObj.p_Message->v_OperationType
                                   : static_cast<t_OperationType>(o->u_ReceivedObj.v_TimerID & 0xFFFF);
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, HSC_ERR_UNEXPECTED | v_Op);
  return nullptr;
}

}  // namespace

extern const t_OperationDescriptor s_lcd_IDLE[] = {
    RTK_ROW(MOBI_LCD_INIT_REQ, hsc1_01SemInit, nullptr),
    RTK_ROW(MOBI_LCD_WRITE_REQ, hsc1_03SemWriteString, nullptr),
    RTK_ROW(MOBI_LCD_STATIC_ICON_REQ, hsc1_Nothing, nullptr),
    RTK_ROW(MOBI_LCD_CONTRAST_REQ, hsc1_Nothing, nullptr),
    RTK_ROW(HSC_TIMER_FLASH, hsc1_06SemSwitch, nullptr),
    RTK_ROW(HSC_TIMER_UNBLOCK, hsc1_12SemUnBlock, nullptr),
    RTK_ROW(MOBI_LCD_GRAPHIC_REQ, hsc1_49DisplayGraphic, nullptr),
    RTK_ROW(MOBI_LCD_EX_WRITE_REQ, hsc1_RedrawOnly, nullptr),
    RTK_ROW(MOBI_LCD_CURSOR_REQ, hsc1_RedrawOnly, nullptr),
    RTK_ROW(MOBI_LCD_EX_CURSOR_REQ, hsc1_RedrawOnly, nullptr),
    RTK_ROW(MOBI_LCD_CLEAR_AREA_REQ, hsc1_RedrawOnly, nullptr),
    RTK_ROW(MOBI_LCD_CLEAR_REQ, hsc1_46ClearWholeScreen, nullptr),
    RTK_ROW(MOBI_LCD_CLEAR_PART_REQ, hsc1_48ClearPartOfArea, nullptr),
    RTK_ROW(MOBI_LCD_INVALID_REQ, hsc1_50Invalidate, nullptr),
    RTK_ROW(MOBI_LCD_FMTWRITE_REQ, hsc1_51Fmtwrite, nullptr),
    RTK_ROW(MOBI_LCD_CTRL_REQ, hsc1_52CtrlReq, nullptr),
    RTK_ROW(MOBI_LCD_FILL_BOX_REQ, hsc1_60FillBoxReq, nullptr),
    RTK_ROW(MOBI_LCD_DISPLAY_STRING_REQ, hsc1_61DisplayStringReq, nullptr),
    RTK_ROW(MOBI_LCD_SLIDING_TEXT_REQ, hsc1_62SlidingTextReq, nullptr),
    RTK_ROW(MOBI_LCD_COPY_SCREEN_REQ, hsc1_63CopyScreenReq, nullptr),
    RTK_DEFAULT_ROW(hsc1_02SemError, nullptr),
};

void hsc1_11RedrawScreen() {
  for (auto& r : shadowRAM) {
    if (!r.dirtyFlag) continue;
    r.dirtyFlag = 0;
    ++v_hsc_ShadowRowsOut;  // the panel output of the shadow memory is empty on this handset
  }
}

void hsc1_07SemDisplay(u8 vp_Icon, u8 vp_Mode) {
  const bool v_On = (vp_Mode & 3) != 0;
  switch (vp_Icon) {
    case 0:
    case 1:
    case 2:
    case 3:
      lcd_SetFixedIcon(LCD_ICON_BATTERY, v_On ? static_cast<u8>(vp_Icon + 1) : 0, vp_Mode);
      break;
    case 5:
      lcd_SetFixedIcon(LCD_ICON_SIGNAL, 0, vp_Mode);
      break;
    case 6:
      lcd_SetFixedIcon(LCD_ICON_SIGNAL, v_On ? 1 : 0, v_On ? vp_Mode : static_cast<u8>(vp_Mode | 1));
      break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
      lcd_SetFixedIcon(LCD_ICON_SIGNAL, v_On ? static_cast<u8>(vp_Icon - 5) : 0, vp_Mode);
      break;
    case 13:
      lcd_SetFixedIcon(LCD_ICON_OFF_HOOK, v_On, vp_Mode);
      break;
    case 16:
      lcd_SetFixedIcon(LCD_ICON_MESSAGE, v_On, vp_Mode);
      break;
    case 17:
      lcd_SetFixedIcon(LCD_ICON_VOICE_MAIL, v_On ? gv_VoiceMailIconStatus : 0, vp_Mode);
      break;
    case 18:
      lcd_SetFixedIcon(LCD_ICON_GPRS_AREA, v_On, vp_Mode);
      break;
    case 19:
      lcd_SetFixedIcon(LCD_ICON_GPRS, v_On, vp_Mode);
      break;
    case 20:
      lcd_SetFixedIcon(LCD_ICON_ALARM, v_On, vp_Mode);
      break;
    case 21:
      lcd_SetFixedIcon(LCD_ICON_VIBRATION, v_On, vp_Mode);
      break;
    case 22:
      lcd_SetFixedIcon(LCD_ICON_SILENT, v_On, vp_Mode);
      break;
    case 23:
      lcd_SetFixedIcon(LCD_ICON_DIVERT, v_On ? gv_DivertIconFlag : 0, vp_Mode);
      break;
    case 26:
      lcd_SetFixedIcon(LCD_ICON_MISSED_CALL, v_On, vp_Mode);
      break;
    default:
      break;
  }
}

void hsc1_04SemStaticIconDisplayNoMsg(u8 vp_Icon, u8 vp_Mode) {
  if (vp_Icon >= HSC_NB_FLASH_ICON) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HSC_ERR_ICON);
    return;
  }
  if (vp_Icon <= BATTERY_ANIMATION_ENTRY) {
    u8& a = a_FlashIconId[BATTERY_ANIMATION_ENTRY];
    if (vp_Mode != 2) {
      a = 0;
      hsc1_07SemDisplay(vp_Icon, vp_Mode);
      return;
    }
    if (a == 0) {
      a = 0x80;
      hsc1_07SemDisplay(3, 1);
      hsc1_StartFlashTimer();
      return;
    }
    if (vp_Icon != BATTERY_ANIMATION_ENTRY) ++a;
    if ((a & 0x7F) > 3) a = 0x80;
    hsc1_07SemDisplay(static_cast<u8>(a & 3), 1);
    return;
  }
  if (vp_Mode == 2) {
    if (a_FlashIconId[vp_Icon] != ICON_FLASHING) {
      a_FlashIconId[vp_Icon] = ICON_FLASHING;
      if (v_lcd_Flash++ == 0) hsc1_StartFlashTimer();
    }
    hsc1_07SemDisplay(vp_Icon, v_FlashPhase ? 1 : 0);
    return;
  }
  if (a_FlashIconId[vp_Icon] == ICON_FLASHING) {
    a_FlashIconId[vp_Icon] = ICON_STEADY;
    if (v_lcd_Flash) --v_lcd_Flash;
  }
  hsc1_07SemDisplay(vp_Icon, vp_Mode);
}
