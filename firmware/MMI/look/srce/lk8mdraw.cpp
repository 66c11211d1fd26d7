// The drawing of the menu levels: the five-row lists (text, icon and radio
// presentations) with their number icons, the highlighted row sliding when its
// text does not fit, the scroll bars, the value bubble of the setting under the
// highlighted item, the level titles and the 3 x 3 main-menu screen. All of it
// goes into screen memory; the callers refresh what they drew.
#include <cstdio>
#include <cstring>

#include "basictypes.h"
#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "din3def.h"
#include "hfd2blk.h"
#include "hfd2pro.h"
#include "hmelif.h"
#include "kre1draw.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk4disp.h"
#include "lk6recs.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lk9image.h"
#include "lk9util.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

char v_DispText[LK_MENU_TEXT_SIZE];
s16 y_Choice;
t_Position_t D_SwingPos;
u16 D_SwingWidth, D_SwingCount;
u8 D_SwingDirection;
u8 gv_CurrentTextSliding, gv_TextSlidingStopandStart;
char v_DefaultDispText[LK_VALUE_TEXT_SIZE];
s16 Dfy_Choice;
t_Position_t Df_SwingPos;
u16 Df_SwingWidth, Df_SwingCount;
u8 Df_SwingDirection;
u8 gv_CurrentBubbleSliding;
u8 mel_vol = 3;

namespace {
constexpr u8 kFont = 7;
constexpr u16 kFmtRow = 0x1001, kFmtRowDark = 0x1011, kFmtChoice = 0x91, kFmtValue = 0x81;
constexpr s16 kListTop = 21, kRowPitch = 18, kTextX = 20, kTextW = 108, kChoiceW = 104;
constexpr u32 kSlideTicks = 11;
constexpr u16 kMainBand = 0xCE79;
constexpr s16 kValueWidth = 84;

u8 Set() { return lk_MenuSet(); }
u8 Level() { return CurrentMenu < LK_MENU_LEVELS ? CurrentMenu : 0; }
u16 Flags() { return MenuAttrib4[Set()][Level()]; }
bool Light() { return LcdPattern != 0; }

u16 Len(const char* s) { return static_cast<u16>(strnlen(s, LK_MENU_TEXT_SIZE)); }
u16 Width(const char* s) {
  const u16 n = Len(s);
  return n == 0 ? 0 : CountImagLength(reinterpret_cast<const u8*>(s), n, kFont);
}
void Write(s16 x, s16 y, s16 w, s16 h, const char* s, u16 fmt) {
  lk4_10WriteWindow1(x, y, w, h, kFont, reinterpret_cast<const u8*>(s), Len(s), fmt, 0, 0, 0, 0);
}
void Icon(u16 id, s16 x, s16 y, u8 rop) {
  if (id >= NB_ICON_INDEX) return;
  lk_GetIconInfo(id);
  Ix_pos = x;
  Iy_pos = y;
  Irop = rop;
  lk7_DrawCurrentIcon(0);
}

// Copies at most n bytes of a text into a slot of `size` bytes, terminated.
void CopyCut(char* dst, std::size_t size, const char* src, std::size_t n) {
  if (src == nullptr) src = "";
  const std::size_t max = n < size ? n : size - 1;
  const std::size_t k = strnlen(src, max);
  std::memcpy(dst, src, k);
  dst[k] = '\0';
}

// The number icon of item `item` in a list of `count` items: none beyond 30
// items (the plain backing), item 9 of a list of at most ten shows 0.
u16 NumberIcon(u8 item, u8 count) {
  if (count > LK_NUMBERED_ITEMS_MAX) return ICON_LISTINDEX_NONE_16;
  if (item == 9 && count <= 10) return ICON_LISTINDEX_NUMBER_00;
  const u32 id = u32{NumberCtrl[Set()][Level()]} + item + ICON_LISTINDEX_NUMBER_01;
  return id <= ICON_LISTINDEX_NUMBER_30 ? static_cast<u16>(id) : static_cast<u16>(NB_ICON_INDEX);
}

t_Position_t Pos(s16 x, s16 y, s16 w, s16 h) { return lk8_Pos(x, y, w, h); }

enum class Kind : u8 { Text, Image, Radio };

// The visible text of an item: the item text, past its two-byte prefix in
// radio and static icon lists, or the dynamic list's item name.
const char* ItemText(u8 item, Kind kind) {
  if (kind == Kind::Image && gp_CurMenuList != nullptr && item < gp_CurMenuList->v_NumberOfItems &&
      gp_CurMenuList->v_ListItems != nullptr && gp_CurMenuList->v_ListItems[item].v_ItemName != nullptr)
    return gp_CurMenuList->v_ListItems[item].v_ItemName;
  const char* s = MenuString[item];
  if (kind == Kind::Text || s[0] == '\0') return s;
  return s[1] == '\0' ? s + 1 : s + 2;
}
u16 ItemIcon(u8 item) {
  if (gp_CurMenuList != nullptr && item < gp_CurMenuList->v_NumberOfItems && gp_CurMenuList->v_ListItems != nullptr)
    return gp_CurMenuList->v_ListItems[item].v_Marked;
  return static_cast<u8>(MenuString[item][0]);
}

// The frame and the rows shared by the three list presentations.
void DrawList(Kind kind) {
  const u8 s = Set(), l = Level();
  const u8 count = MaxItemMenu, first = MenuId[s][l], row = ScrollDspIndex[s][l];
  const u16 flags = Flags();
  FillBoxColorInvalid(0, kListTop, LCD_WIDTH, 90, ListNormalColor);
  for (s16 k = 0; k <= LK_LIST_ROWS; ++k)
    FillBoxColorInvalid(0, static_cast<s16>(20 + kRowPitch * k), LCD_WIDTH, 1, ListOneLineColor);
  for (u8 r = 0; r < LK_LIST_ROWS && r < count; ++r) {
    const u8 item = static_cast<u8>((first + r) % count);
    const s16 y = static_cast<s16>(22 + kRowPitch * r);
    const s16 top = static_cast<s16>(kListTop + kRowPitch * r);
    const bool lit = r == row;
    if (lit) {
      FillBoxColorInvalid(0, top, LCD_WIDTH, 17, ListActiveColor);
      FillBoxColorInvalid(0, static_cast<s16>(top + 17), 124, 1, ListActiveBottomColor);
    }
    if (kind != Kind::Image) Icon(lit ? ListNumBackActiveIcon : ListNumBackIcon, 1, y, lit ? 6 : 7);
    if (kind == Kind::Text) {
      const u16 id = NumberIcon(item, count);
      if (id == ICON_LISTINDEX_NONE_16) {
        Icon(id, 0, y, lit ? KRE_ROP_INK_WHITE : KRE_ROP_SET_ONLY);
      } else {
        Icon(id, 1, y, KRE_ROP_SET_ONLY);
      }
    } else if (kind == Kind::Radio) {
      const bool on = MenuString[item][0] == '*';
      if (!lit && (flags & LK_MENU_RADIO_MARKS) != 0) Icon(ICON_LISTINDEX_RADIO_OFF_16, 0, y, KRE_ROP_SET_ONLY);
      Icon(on ? ICON_LISTINDEX_RADIO_ON_16 : ICON_LISTINDEX_RADIO_OFF_16, 0, y, KRE_ROP_SET_ONLY);
    } else {
      // Icon 0 (the menu background) is no item's icon: it means none.
      const u16 icon = ItemIcon(item);
      if (icon != 0) Icon(icon, 0, static_cast<s16>(y - 1), KRE_ROP_SET_ONLY);
    }
    const char* text = ItemText(item, kind);
    if (lit) {
      CopyCut(v_DispText, sizeof v_DispText, text, LK_MENU_TEXT_SIZE - 1);
      fx_pos = kTextX;
      fy_pos = y;
      f_width = kChoiceW;
      f_height = 16;
      DisplayChoice(y, kChoiceW);
    } else {
      Write(kTextX, y, kTextW, 16, text, kind == Kind::Image && !Light() ? kFmtRowDark : kFmtRow);
    }
    if (!lk_MenuItemShown(item)) {
      const t_Position_t fog = Pos(0, top, 124, 17);
      kdxFoggy(&fog, POS_INSIDE, FOGGYTYPE_GREY);
      if (lit) lk_StopTimer(TIMER_DISP);
    }
  }
  const t_Position_t pos = Pos(124, kListTop, 4, 89);
  kdxScrollbar_t bar{KDX_SCROLLBAR_BAR, count, LK_LIST_ROWS, 0, first};
  DisplayScrollbar(&pos, &bar);
}

// One step of a slide: the window shows the strip from the count on; the
// direction turns at both ends.
void SlideStep(const t_Position_t& pos, u16 width, u16& count, u8& dir, u8 strip) {
  if (dir == 0) {
    if (count < width)
      ++count;
    else
      dir = 1;
  } else {
    if (count > 0)
      --count;
    else
      dir = 0;
  }
  lk4_CopyScreen(0, pos.x, pos.y, pos.w, pos.h, strip, count, 0, pos.w, pos.h);
  lk4_9LcdInvalidate(static_cast<s16>(pos.x), static_cast<s16>(pos.y), static_cast<s16>(pos.w), static_cast<s16>(pos.h),
                     0, 0);
}
}  // namespace

void SaveCurListTextImage(const char* Text, u8, u8 Type) {
  const u8* t = reinterpret_cast<const u8*>(Text);
  const u16 n = static_cast<u16>(strnlen(Text, LK_SLIDING_TEXT_MAX));
  switch (Type) {
    case 2:
      lk4_SlidingText(t, n, kFont, TEXT_SLIDING_SCREEN, ListActiveColor, DSC_WHITE);
      break;
    case 3:
      lk4_SlidingText(t, n, kFont, VALUE_SLIDING_SCREEN, ValueMainColor, DSC_BLACK);
      break;
    case 5:
      lk4_SlidingText(t, n, kFont, TEXT_SLIDING_SCREEN, ListActiveColor, 0x07E0);
      break;
    case 6:
      lk4_SlidingText(t, n, kFont, TEXT_SLIDING_SCREEN, ListNormalColor, DSC_BLACK);
      break;
    default:
      break;
  }
}

void DisplayChoice(s16 y_pos, s16 validwidth) {
  y_Choice = y_pos;
  lk_StopTimer(TIMER_DISP);
  const u16 width = Width(v_DispText);
  if (width > static_cast<u16>(validwidth)) {
    D_SwingPos = Pos(fx_pos, y_pos, validwidth, f_height);
    D_SwingWidth = static_cast<u16>(width - validwidth);
    D_SwingDirection = 0;
    D_SwingCount = 0;
    gv_CurrentTextSliding = gv_TextSlidingStopandStart = 1;
    SaveCurListTextImage(v_DispText, kFont, 2);
    lk_StartTimer(TIMER_DISP, kSlideTicks, 1);
  } else {
    gv_CurrentTextSliding = gv_TextSlidingStopandStart = 0;
  }
  Write(fx_pos, y_pos, static_cast<s16>(validwidth + 3), 16, v_DispText, kFmtChoice);
}

void lk8_ChoiceSlidingExpiry() {
  if (gv_CurrentTextSliding == 0) return;
  SlideStep(D_SwingPos, D_SwingWidth, D_SwingCount, D_SwingDirection, SCREEN_LIST_TEXT_SLIDING);
  lk_StartTimer(TIMER_DISP, kSlideTicks, 1);
}

void lk8_BubbleSlidingExpiry() {
  if (gv_CurrentBubbleSliding == 0) return;
  SlideStep(Df_SwingPos, Df_SwingWidth, Df_SwingCount, Df_SwingDirection, SCREEN_LIST_VALUE_SLIDING);
  lk_StartTimer(TIMER_DEFAULT, kSlideTicks, 1);
}

void DisplayScrollbar(const t_Position_t* pos, kdxScrollbar_t* obj) {
  if (pos == nullptr || obj == nullptr || pos->w == 0 || pos->h == 0) return;
  if (obj->nbDsp > obj->Total) obj->nbDsp = obj->Total;
  const u8 type = obj->Type;
  if (type != KDX_SCROLLBAR_BAR && type != KDX_SCROLLBAR_BAR_SYM && type != KDX_SCROLLBAR_BAR_LONG) return;
  if (obj->Total == 0) obj->Total = obj->nbDsp = 1;
  const u32 total = obj->Total, shown = obj->nbDsp, h = pos->h;
  u32 height = total > shown ? shown * h / total : h;
  if (height < 6) height = 5;
  if (height > h) height = h;
  const u32 y =
      obj->FirstDsp + shown >= total ? pos->y + h - height : pos->y + obj->FirstDsp * (h - height) / (total - shown);
  const s16 tx = static_cast<s16>(pos->x + 1), tw = static_cast<s16>(pos->w >= 2 ? pos->w - 2 : 0);
  const s16 px = static_cast<s16>(pos->x), py = static_cast<s16>(pos->y), pw = static_cast<s16>(pos->w),
            ph = static_cast<s16>(pos->h);
  if (type == KDX_SCROLLBAR_BAR_LONG) {
    lk_GetIconInfo(ICON_SCROLL_BG_LONG);
    lk4_8GraphicWindow(0, px, py, pw, Iheight < ph ? Iheight : ph, Isize, Ibit_size, Iversion, IGraphic, 0, 1);
    FillBoxColorInvalid(tx, static_cast<s16>(y), tw, static_cast<s16>(height), ScrollBarMainColor);
    DrawBoxInvalidColor(tx, static_cast<s16>(y), tw, static_cast<s16>(height), 1, ScrollBarBoxColor);
    FillBoxColorInvalid(static_cast<s16>(tx + 1), static_cast<s16>(y + 1), static_cast<s16>(tw - 2), 1,
                        ScrollBarShadowColor);
    FillBoxColorInvalid(static_cast<s16>(tx + 1), static_cast<s16>(y + 1), 1, static_cast<s16>(height - 2),
                        ScrollBarShadowColor);
    lk4_9LcdInvalidate(px, py, pw, ph, 0, 0);
    return;
  }
  if (type == KDX_SCROLLBAR_BAR) {
    lk_GetIconInfo(ICON_SCROLL_BG_02);
    lk4_8GraphicWindow(0, px, py, pw, Iheight < ph ? Iheight : ph, Isize, Ibit_size, Iversion, IGraphic, 0, 0);
  } else {
    FillBoxColorInvalid(px, py, pw, ph, LK_SKIN_NEUTRAL);
    DrawBoxInvalidColor(px, py, pw, ph, 1, DSC_BLACK);
    FillBoxColorInvalid(static_cast<s16>(px + 1), static_cast<s16>(py + 1), static_cast<s16>(pw - 2), 1, 0x630C);
    FillBoxColorInvalid(static_cast<s16>(px + 1), static_cast<s16>(py + 1), 1, static_cast<s16>(ph - 2), 0x630C);
  }
  FillBoxColorInvalid(tx, static_cast<s16>(y), tw, static_cast<s16>(height), ScrollBarMainColor);
  FillBoxColorInvalid(tx, py, 1, ph, ScrollBarShadowColor);
}

void DispScrollBar(u16 Selected, u16 Total, u16 MaxItem, u16 StartY, u16 Height) {
  lk_GetIconInfo(ICON_SCROLL_BG_02);
  lk4_8GraphicWindow(0, 124, static_cast<s16>(StartY), 4, static_cast<s16>(Iheight < Height ? Iheight : Height), Isize,
                     Ibit_size, Iversion, IGraphic, 0, 0);
  if (Total == 0) Total = Selected = 1;
  u16 shown = MaxItem;
  if (gv_Dir_Graphic_Id_List_View != 0) {
    gv_Dir_Graphic_Id_List_View = 0;
    shown = MaxItem > 0 ? static_cast<u16>(MaxItem - 1) : 0;
  }
  u32 top = StartY, height = Height;
  if (Total > shown) {
    height = u32{Height} * (MaxItem > 0 ? MaxItem - 1u : 0u) / Total;
    if (height < 4) height = 4;
    top = Selected > shown ? StartY + u32{Height} * (Selected - shown) / Total : StartY;
    if (Selected == Total) top = StartY + Height - height;
  }
  FillBoxColorInvalid(124, static_cast<s16>(top), 4, static_cast<s16>(height), ScrollBarMainColor);
}

void DispPBScrollBar(u16 Selected, u16 Total, u16 MaxItem, u16 StartY, u16 Height) {
  DispScrollBar(Selected, Total, MaxItem, StartY, Height);
}

u8 gv_Dir_Graphic_Id_List_View;

void TitleAndLineMode() { DrawList(Kind::Text); }
void ImageMenu() { DrawList(Kind::Image); }

void RadioMenu(u8 MelStart) {
  const u8 s = Set(), l = Level();
  const bool chooser = (MenuAttrib5[s][l] & LK_MENU_SKIN_CHOOSER) != 0;
  // The skin chooser shows the skin of the highlighted row at once.
  if (chooser) {
    LcdPattern = ScrollDspIndex[s][l];
    GetMenuColor();
  }
  DrawList(Kind::Radio);
  if (chooser) {
    DrawTitle(lk_get_text(LK_LABEL_SKIN), TITLE_FILLBOX1, 0);
    SoftkeyDisplayInvalid(22, 65, 44);
    lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
  }
  lk8_RadioPreview(MelStart);
}

void DisplaySubMenu() {
  const u16 flags = Flags();
  if ((flags & LK_MENU_RADIO) != 0) {
    RadioMenu(0);
  } else if (flags < LK_MENU_ICONS) {
    TitleAndLineMode();
  } else {
    ImageMenu();
  }
}

void SubMenuTitle() {
  const u8 s = Set(), l = Level();
  if ((Flags() & LK_MENU_TITLE_TEXT) != 0 || l == 0) {
    DrawTitle(reinterpret_cast<const u8*>(TitleText[s][l]), TITLE_FILLBOX1, 0);
    return;
  }
  const u8 p = static_cast<u8>(l - 1);
  const u16 label = static_cast<u16>(MenuAttrib2[s][p] + MenuId[s][p] + (p == 0 ? 0 : ScrollDspIndex[s][p]));
  DrawTitle(lk_get_text(label), TITLE_FILLBOX1, 0);
}

void MainMenuTitle() {
  const u8 n = AnimationTimerId;
  if (n == 0 || n > 9) return;
  char title[LK_MENU_TEXT_SIZE + 4];
  std::snprintf(title, sizeof title, "%d %s", n, MenuString[n - 1]);
  lk_StopTimer(TIMER_TITLE_SLIDING);
  FillBoxColorInvalid(0, 0, LCD_WIDTH, 21, kMainBand);
  if (Width(title) < 119) {
    Write(5, 3, 118, 16, title, Light() ? 0x485 : 0x491);
    return;
  }
  // A title of 119 pixels or more slides up through its word-wrapped lines as
  // the long titles do: the lines are written on screen 1's band-coloured
  // strip from row 17, the first line shows at once, and the title timer
  // copies the strip into the title window one row a step (the first line
  // rests at each turn).
  t_kdxTextStyle_t style{};
  style.fontsize = KRE_FONTSIZE_16;
  style.align = KDX_ALIGN_CENTER | KDX_ALIGN_TOP;
  style.wrap = KDX_TEXTWRAP_WORDWRAP;
  const auto* t = reinterpret_cast<const u8*>(title);
  const u16 lines = lk_GetNbTextLines(118, &style, t);
  const u16 fmt = Light() ? 0x486 : 0x492;
  DrawFillBoxTempScreen(1, Pos(0, 0, LCD_WIDTH, static_cast<s16>(16 * lines + 34)), kMainBand, 0);
  lk4_10WriteWindow1(5, 17, 118, static_cast<s16>(16 * lines), kFont, t, Len(title), fmt, 0, 0, 0, 1);
  lcd_SetWorkingScreen(0);
  Write(5, 3, 118, 16, title, fmt);
  Title_SwingPos = Pos(4, 3, 120, 17);
  Title_SwingCount = LK_TITLE_SWING_START;
  Title_SwingLines = lines;
  lk_StartTimer(TIMER_TITLE_SLIDING, LK_TITLE_SLIDE_TICKS, 0);
}

void lk8_DrawMainMenu() {
  const u8 item = MenuId[Set()][0];
  FillBoxColorInvalid(0, 0, LCD_WIDTH, 21, kMainBand);
  const u16 bg = Light() ? ICON_MENU_BACKGROUND2 : ICON_MENU_BACKGROUND;
  lk_GetIconInfo(bg);
  lk7_DrawCurrentIcon(0);
  AnimationTimerId = static_cast<u8>(MENU1_ANIMATION + item);
  AnimationTimerV = 0;
  if (DisplayAnimation(0)) {
    lk9_DrawAnimationFrame(arop, 0);
    lk9_StartFrameTimer(TIMER_ANIMATION, aduration);
  }
  MainMenuTitle();
  FillBoxColorInvalid(0, 111, LCD_WIDTH, 17, SoftColor);
  SoftkeyDisplayInvalid(22, 87, 44);
  lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
}

// ---- Numbers as text -------------------------------------------------------------------------
char* dtoa(double value, char* buffer, int radix) {
  constexpr double kIntegerMax = 9.0e18;  // what a u64 holds, with room to round
  constexpr u32 kDecimals = 1000000;      // six decimals in base 10
  if (buffer == nullptr) return nullptr;
  if (radix < 2 || radix > 36) radix = 10;
  char* p = buffer;
  if (value < 0) {
    *p++ = '-';
    value = -value;
  }
  if (!(value < kIntegerMax)) value = value > 0 ? kIntegerMax : 0;  // too large, or not a number
  u64 whole = static_cast<u64>(value);
  u32 fraction = 0;
  if (radix == 10) {
    fraction = static_cast<u32>((value - static_cast<double>(whole)) * kDecimals + 0.5);
    if (fraction >= kDecimals) {
      ++whole;
      fraction = 0;
    }
  }
  char digits[LK_DTOA_SIZE];
  u8 n = 0;
  do {
    const u8 d = static_cast<u8>(whole % static_cast<u64>(radix));
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    whole /= static_cast<u64>(radix);
  } while (whole != 0 && n < sizeof digits);
  while (n > 0) *p++ = digits[--n];
  if (fraction != 0) {
    *p++ = '.';
    for (u32 scale = kDecimals / 10; scale != 0 && fraction != 0; scale /= 10) {
      *p++ = static_cast<char>('0' + fraction / scale);
      fraction %= scale;
    }
  }
  *p = '\0';
  return buffer;
}

// ---- The value of the setting under the highlighted item --------------------------------------
namespace {
// The settings shown under an item, by the path of highlighted items (main
// item, then each level's item, all from 1). Each value is read where the
// setting is kept: the parameter blocks, the messaging application's counts.
struct ValueRow {
  u8 path[5];
  u8 depth;
  void (*value)(char* out, u16 size);
};
constexpr u16 kPhoneSettingsBlock = 0x0F09, kSoundSettingsBlock = 0x0F01, kQuietBlock = 0x0F05, kRingBlock = 0x0F06;
constexpr u16 kLabelOff = 1307, kLabelOn = 1308, kLabelAlertsOnCall = 1270;
constexpr u32 kQuietModeBit = 1u << 13;
void Label(char* out, u16 size, u16 label) {
  CopyCut(out, size, reinterpret_cast<const char*>(lk_get_text(label)), size - 1u);
}
void Number(char* out, u16 size, u32 v) { std::snprintf(out, size, "%u", static_cast<unsigned>(v)); }
void LanguageName(char* out, u16 size) {
  // The block's language as the look indexes it: a value out of range is none.
  const u8* b = hfd2_30ReadBlockNameInRamImage(kPhoneSettingsBlock);
  const char* name = b != nullptr ? lk_GetTextLangName(b[HEE_TEXT_LANGUAGE_IN_BLOCK], nullptr) : nullptr;
  if (name != nullptr) CopyCut(out, size, name, size - 1u);
}
void WallpaperName(char* out, u16 size) {
  constexpr u16 kNameBlock = 0x0F74, kNameMax = 45;
  const u8* name = hfd2_30ReadBlockNameInRamImage(kNameBlock);
  if (name == nullptr) return;
  CopyCut(out, size, reinterpret_cast<const char*>(name), kNameMax < size - 1 ? kNameMax : size - 1);
}
// The sound settings' first word: the melody level in bits 19 to 17, the key tones' in 7 to 5.
void MelodyLevel(char* out, u16 size) { Number(out, size, (lk_SettingsFirstWord(kSoundSettingsBlock) >> 17) & 7); }
void KeyToneLevel(char* out, u16 size) { Number(out, size, (lk_SettingsFirstWord(kSoundSettingsBlock) >> 5) & 7); }
// The alerts during a call (bits 3 to 6 of the ring block's first word) by their labels.
void AlertsOnCall(char* out, u16 size) {
  Label(out, size, static_cast<u16>(kLabelAlertsOnCall + ((lk_SettingsFirstWord(kRingBlock) >> 3) & 0x0F)));
}
void QuietMode(char* out, u16 size) {
  Label(out, size, (lk_SettingsFirstWord(kQuietBlock) & kQuietModeBit) != 0 ? kLabelOn : kLabelOff);
}
// The predictive-text language the settings keep (setting 18: 0 English, 1 Indonesian, 2 Thai)
// by the name of that text language; another value shows nothing.
void PredictiveLanguage(char* out, u16 size) {
  constexpr u32 kPredictiveLanguageSetting = 18;
  constexpr u8 kTextLanguageOf[] = {0, 1, 3};  // English, Indonesian, Thai among the text languages
  const u8* v = lka_set1_0read_eeprom(kPredictiveLanguageSetting);
  if (v == nullptr || *v >= sizeof kTextLanguageOf) return;
  const char* name = lk_GetTextLangName(kTextLanguageOf[*v], nullptr);
  if (name != nullptr) CopyCut(out, size, name, size - 1u);
}
// The messaging application's message settings: the service centre number (its text cut to the
// bubble), the validity period and message type as the labels from 1451 and 1456 by their
// index, reply path and delivery report "Off"/"On".
constexpr u16 kLabelValidity = 1451, kLabelMessageType = 1456;
void ServiceCentre(char* out, u16 size) {
  const char* c = lka_sms2_52GetSericeCenter();
  if (c != nullptr) CopyCut(out, size, c, size - 1u);
}
void ValidityPeriod(char* out, u16 size) {
  Label(out, size, static_cast<u16>(kLabelValidity + lka_sms2_52GetValidityPeriod()));
}
void MessageType(char* out, u16 size) {
  Label(out, size, static_cast<u16>(kLabelMessageType + lka_sms2_52GetMessageType()));
}
void ReplyPath(char* out, u16 size) { Label(out, size, lka_sms2_53GetReplyPath() > 0 ? kLabelOn : kLabelOff); }
void DeliveryReport(char* out, u16 size) {
  Label(out, size, lka_sms2_54GetDeliveryReport() > 0 ? kLabelOn : kLabelOff);
}
void InboxCount(char* out, u16 size) { Number(out, size, lka_sms2_40GetTotalNumMsgInbox()); }
void OutboxCount(char* out, u16 size) { Number(out, size, lka_sms2_40GetTotalNumMsgOutbox()); }
// The cell-broadcast application: reception "Off"/"On" (its first setting) and the messages it keeps.
void CbReception(char* out, u16 size) {
  const u8* v = lka_cb1_2read_eeprom(LK_CB_SETTING_RECEPTION);
  Label(out, size, v != nullptr && *v != 0 ? kLabelOn : kLabelOff);
}
void CbMessages(char* out, u16 size) {
  Number(out, size, lka_cb2_104CbMsgList_get_nb_total(nullptr, LK_CB_MESSAGES_MAX));
}
void PushCount(char* out, u16 size) { Number(out, size, lka_wap_15GetTotalNumPushMsgInbox()); }
// The call costs: the accumulated cost as the call-cost application writes it with its currency
// (while a price per unit is set; else the units), the cost limit's units.
void Units(char* out, u16 size, u32 v) {
  char b[LK_DTOA_SIZE];
  CopyCut(out, size, dtoa(static_cast<double>(v), b, 10), size - 1u);
}
void TotalCost(char* out, u16 size) {
  char b[LK_COST_TEXT_SIZE] = {};
  if (lka_aoc1_21PuctValid() && lka_aoc1_19ConvCostToStrWithUnit(gv_AcmTotalCost, b)) {
    b[sizeof b - 1] = '\0';
    CopyCut(out, size, b, size - 1u);
  } else {
    Units(out, size, gv_AcmTotalCost);
  }
}
void CostLimit(char* out, u16 size) { Units(out, size, gv_AcmMaxCost); }
// The call times the settings keep (seconds, line 1), as the call-cost application writes a time.
template <typename Block>
void CallTime(char* out, u16 size) {
  char b[LK_CALL_TIME_TEXT_SIZE] = {};
  lka_aoc1_12Int2TimeDisplayFormat(b, Block::get());
  b[sizeof b - 1] = '\0';
  CopyCut(out, size, b, size - 1u);
}
// The security locks by their bits of the lock level: PIN check, phone lock, SIM lock.
template <u8 Bit>
void Lock(char* out, u16 size) {
  Label(out, size, (lka_Sec_GetLockLevel() & (1u << Bit)) != 0 ? kLabelOn : kLabelOff);
}
// The messaging application's writing style: the size by the size menu's two names (small,
// large; the normal size has none), the mode from label 1538 (none, underline, strikethrough;
// the reverse mode is not offered), bold and italic "Off"/"On", the alignment from label 1541
// (left as the language's default, centre, right). Thai text has no italic: its place shows the
// alignment and the alignment's place nothing.
constexpr u16 kLabelSmall = 1536, kLabelLarge = 1537, kLabelStyleMode = 1538, kLabelAlignment = 1541;
constexpr u8 kSizeSmall = 0, kSizeLarge = 2, kStyleModes = 3, kAlignments = 3;
void StyleSize(char* out, u16 size) {
  if (gv_Mg4WriteStyleSize == kSizeSmall) Label(out, size, kLabelSmall);
  if (gv_Mg4WriteStyleSize == kSizeLarge) Label(out, size, kLabelLarge);
}
void StyleMode(char* out, u16 size) {
  if (gv_Mg4WriteStyleMode < kStyleModes) Label(out, size, static_cast<u16>(kLabelStyleMode + gv_Mg4WriteStyleMode));
}
void StyleBold(char* out, u16 size) { Label(out, size, gv_Mg4WriteStyleBold != 0 ? kLabelOn : kLabelOff); }
void AlignmentName(char* out, u16 size) {
  if (gv_Mg4WriteStyleAlignment < kAlignments)
    Label(out, size, static_cast<u16>(kLabelAlignment + gv_Mg4WriteStyleAlignment));
}
void StyleItalic(char* out, u16 size) {
  if (lk2_ThaiTextInput()) {
    AlignmentName(out, size);
    return;
  }
  Label(out, size, gv_Mg4WriteStyleItalic != 0 ? kLabelOn : kLabelOff);
}
void StyleAlignment(char* out, u16 size) {
  if (!lk2_ThaiTextInput()) AlignmentName(out, size);
}
// The phonebook application's settings as it keeps them in its blocks: the handset's own number
// (block 0x092E, 42 characters from octet 0), the speed-dial keys set (blocks 0x0904 + k, the
// number from octet 51), whether a caller group has a melody file (blocks 0x0910 + g, its name
// from octet 105), the SIM's service numbers and the search by initials (block 0x092F, octet 0
// 1 on).
constexpr u16 kOwnNumberBlock = 0x092E, kSpeedDialBlock = 0x0904, kCallerGroupBlock = 0x0910, kInitialsBlock = 0x092F;
constexpr u16 kOwnNumberMax = 42, kSpeedDialNumberAt = 51, kCallerGroupMelodyFileAt = 105;
constexpr u8 kSpeedDialKeys = 8, kCallerGroups = 5;
void OwnNumber(char* out, u16 size) {
  const u8* b = hfd2_30ReadBlockNameInRamImage(kOwnNumberBlock);
  if (b == nullptr) return;
  CopyCut(out, size, reinterpret_cast<const char*>(b), kOwnNumberMax < size - 1 ? kOwnNumberMax : size - 1);
}
void SpeedDialsSet(char* out, u16 size) {
  u32 n = 0;
  for (u8 k = 0; k < kSpeedDialKeys; ++k) {
    const u8* b = hfd2_30ReadBlockNameInRamImage(static_cast<u16>(kSpeedDialBlock + k));
    if (b != nullptr && b[kSpeedDialNumberAt] != '\0' && b[kSpeedDialNumberAt] != 0xFF) ++n;
  }
  Number(out, size, n);
}
void GroupMelodyFiles(char* out, u16 size) {
  bool any = false;
  for (u8 g = 0; g < kCallerGroups; ++g) {
    const u8* b = hfd2_30ReadBlockNameInRamImage(static_cast<u16>(kCallerGroupBlock + g));
    any = any || (b != nullptr && b[kCallerGroupMelodyFileAt] != '\0' && b[kCallerGroupMelodyFileAt] != 0xFF);
  }
  Label(out, size, any ? kLabelOn : kLabelOff);
}
void ServiceNumbers(char* out, u16 size) { Number(out, size, gv_NbSdnRecords); }
void SearchByInitials(char* out, u16 size) {
  const u8* b = hfd2_30ReadBlockNameInRamImage(kInitialsBlock);
  Label(out, size, b != nullptr && b[0] == 1 ? kLabelOn : kLabelOff);
}
// Main item 1 the phonebook's settings, 3 the call log (its item 4 the call times, 5 the call costs), 5 the
// messages (1 text messages, 5 cell broadcast, 6 the message settings with the text messages' settings in 1, the
// writing style their item 6), 6 the browser's push inbox (its browser settings below, the browser's own values),
// 9 the settings (1 sound, 2 display, 3 phone, 4 security).
constexpr ValueRow kValues[] = {
    {{1, 1, 0, 0, 0}, 2, OwnNumber},
    {{1, 2, 0, 0, 0}, 2, SpeedDialsSet},
    {{1, 3, 0, 0, 0}, 2, GroupMelodyFiles},
    {{1, 4, 0, 0, 0}, 2, ServiceNumbers},
    {{1, 5, 0, 0, 0}, 2, SearchByInitials},
    {{5, 6, 1, 6, 1}, 5, StyleSize},
    {{5, 6, 1, 6, 2}, 5, StyleMode},
    {{5, 6, 1, 6, 3}, 5, StyleBold},
    {{5, 6, 1, 6, 4}, 5, StyleItalic},
    {{5, 6, 1, 6, 5}, 5, StyleAlignment},
    {{3, 4, 1, 0}, 3, CallTime<hee_SettingParam::v_hee_LastCallTimeL1>},
    {{3, 4, 2, 0}, 3, CallTime<hee_SettingParam::v_hee_TotalIcomTimerL1>},
    {{3, 4, 3, 0}, 3, CallTime<hee_SettingParam::v_hee_TotalOutgTimerL1>},
    {{3, 5, 1, 0}, 3, TotalCost},
    {{3, 5, 2, 0}, 3, CostLimit},
    {{5, 1, 2, 0}, 3, InboxCount},
    {{5, 1, 3, 0}, 3, OutboxCount},
    {{5, 5, 1, 0}, 3, CbReception},
    {{5, 5, 2, 0}, 3, CbMessages},
    {{5, 6, 1, 1}, 4, ServiceCentre},
    {{5, 6, 1, 2}, 4, ValidityPeriod},
    {{5, 6, 1, 3}, 4, MessageType},
    {{5, 6, 1, 4}, 4, ReplyPath},
    {{5, 6, 1, 5}, 4, DeliveryReport},
    {{6, 1, 0, 0}, 2, PushCount},
    {{9, 1, 1, 0}, 3, MelodyLevel},
    {{9, 1, 2, 0}, 3, KeyToneLevel},
    {{9, 1, 3, 0}, 3, AlertsOnCall},
    {{9, 1, 4, 0}, 3, QuietMode},
    {{9, 2, 1, 0}, 3, WallpaperName},
    {{9, 3, 1, 0}, 3, LanguageName},
    {{9, 3, 2, 0}, 3, PredictiveLanguage},
    {{9, 4, 1, 0}, 3, Lock<0>},
    {{9, 4, 2, 0}, 3, Lock<1>},
    {{9, 4, 3, 0}, 3, Lock<2>},
};
}  // namespace

void GetDefaultMenuValue(u8 vp_MainItem, const u8* pp_Path, u8 vp_Depth) {
  v_DefaultDispText[0] = '\0';
  // Under the internet item's browser settings (item 2) the browser writes its own values, by
  // the items of depths 3 to 8 (the path's depth 1 is the main item).
  constexpr u8 kInternetItem = 6, kBrowserSettingsItem = 2, kBrowserDepths = 6;
  if (vp_MainItem == kInternetItem && vp_Depth >= 2 && pp_Path[0] == kBrowserSettingsItem) {
    u8 d[kBrowserDepths] = {};
    for (u8 k = 0; k < kBrowserDepths && k + 1u < vp_Depth && k + 1u < LK_MENU_LEVELS; ++k) d[k] = pp_Path[k + 1];
    lka_wap_ShowTotalContents(d[0], d[1], d[2], d[3], d[4], d[5], v_DefaultDispText, LK_VALUE_TEXT_SIZE);
  }
  for (const ValueRow& r : kValues) {
    if (r.depth != vp_Depth + 1 || r.path[0] != vp_MainItem) continue;
    bool same = true;
    for (u8 k = 1; k < r.depth; ++k) same = same && r.path[k] == pp_Path[k - 1];
    if (!same) continue;
    r.value(v_DefaultDispText, LK_VALUE_TEXT_SIZE);
    break;
  }
  v_DefaultDispText[LK_VALUE_TEXT_SIZE - 1] = '\0';
  // At most 256 pixels of it are kept.
  u16 n = static_cast<u16>(std::strlen(v_DefaultDispText));
  while (n > 0 && CountImagLength(reinterpret_cast<const u8*>(v_DefaultDispText), n, kFont) > 256)
    v_DefaultDispText[--n] = '\0';
}

void DisplayDefault(s16 y_pos, s16 validwidth) {
  lk8_DrawValueBubble(static_cast<s16>(y_pos > 93 ? y_pos - 18 : y_pos + 19), validwidth);
}

void lk8_DrawValueBubble(s16 row, s16 validwidth, t_Position_t* pp_Window) {
  lk_StopTimer(TIMER_DEFAULT);
  gv_CurrentBubbleSliding = 0;
  if (v_DefaultDispText[0] == '\0') return;
  const u16 width = Width(v_DefaultDispText);
  const s16 shown = static_cast<s16>(width < validwidth ? width : validwidth);
  const s16 x = static_cast<s16>(116 - shown);
  Dfy_Choice = row;
  Icon(ListValueLeftIcon, x, static_cast<s16>(row - 3), KRE_ROP_SET_ONLY);
  Icon(ListValueRightIcon, static_cast<s16>(x + shown + 6), static_cast<s16>(row - 3), KRE_ROP_SET_ONLY);
  FillBoxColorInvalid(x, static_cast<s16>(row - 3), static_cast<s16>(shown + 8), 1, ValueLineColor);
  FillBoxColorInvalid(x, static_cast<s16>(row + 16), static_cast<s16>(shown + 8), 1, ValueLineColor);
  FillBoxColorInvalid(static_cast<s16>(x + 2), static_cast<s16>(row - 2), static_cast<s16>(shown + 4), 18,
                      ValueMainColor);
  Write(static_cast<s16>(x + 4), row, shown, 16, v_DefaultDispText, kFmtValue);
  if (pp_Window != nullptr) {
    *pp_Window = Pos(static_cast<s16>(x + 4), row, shown, 16);
    return;
  }
  if (width > static_cast<u16>(validwidth)) {
    Df_SwingPos = Pos(static_cast<s16>(x + 4), row, shown, 16);
    Df_SwingWidth = static_cast<u16>(width - validwidth);
    Df_SwingDirection = 0;
    Df_SwingCount = 0;
    gv_CurrentBubbleSliding = 1;
    SaveCurListTextImage(v_DefaultDispText, kFont, 3);
    lk_StartTimer(TIMER_DEFAULT, kSlideTicks, 1);
  }
}

void DisplayMenuNumberAndValue(u8) {
  const u8 s = Set(), l = Level();
  if (l == 0) {
    v_DefaultDispText[0] = '\0';
    return;
  }
  u8 path[LK_MENU_LEVELS] = {};
  for (u8 k = 1; k <= l && k <= 10; ++k) path[k - 1] = static_cast<u8>(MenuId[s][k] + ScrollDspIndex[s][k] + 1);
  GetDefaultMenuValue(static_cast<u8>(MenuId[s][0] + 1), path, l);
  DisplayDefault(static_cast<s16>(22 + kRowPitch * ScrollDspIndex[s][l]), kValueWidth);
}

// ---- Previews -------------------------------------------------------------------------------
namespace {
constexpr u32 kPreviewDelayTicks = 44;
constexpr u8 kPreviewPriority = 4;
constexpr u16 kSoundBlock = 0x0F01;
}  // namespace

u8 lk8_PreviewVolume() {
  const u8* b = hfd2_30ReadBlockNameInRamImage(kSoundBlock);
  if (b == nullptr) return 0;
  const u32 word = (u32{b[0]} << 24) | (u32{b[1]} << 16) | (u32{b[2]} << 8) | b[3];
  return static_cast<u8>((word >> 17) & 7);
}

void lk8_RadioPreview(u8 MelStart) {
  const u8 s = Set(), l = Level();
  const u16 flags = Flags();
  const u8 row = ScrollDspIndex[s][l];
  const u8 item = MaxItemMenu == 0 ? 0 : static_cast<u8>((MenuId[s][l] + row) % MaxItemMenu);
  u8 melody = 0;
  if ((flags & LK_MENU_RING_PREVIEW) != 0) {
    melody = static_cast<u8>(MaxItemMenu < LK_LIST_ROWS + 1 ? row + 1 : item + 1);
  } else if ((flags & LK_MENU_PREVIEW_A) != 0) {
    melody = static_cast<u8>(112 + item);
  } else if ((flags & LK_MENU_PREVIEW_B) != 0) {
    melody = static_cast<u8>(118 + item);
  } else if ((flags & LK_MENU_PREVIEW_C) != 0) {
    melody = static_cast<u8>(128 + item);
  } else {
    return;
  }
  if (MelStart == 0) {
    // The preview plays once the highlight has rested for the delay.
    if (MenuStartId[s][l] != LK_LEVEL_RETURNED_LIST) lk_StartTimer(TIMER_USER_DELAY, kPreviewDelayTicks, 1);
    return;
  }
  if (MelStart == 1) {
    hmel1_21SendStopMessage(0, 3);
    hmel1_21SendStopMessage(0, 1);
  }
  hmel1_20SendStartMessageExt(melody, lk8_PreviewVolume(), kPreviewPriority, 0, 0, 0, nullptr);
}

// ---- The phone-book main menu's body ------------------------------------------------------
namespace {
constexpr s16 kStripY = 81, kPbTop = 86, kPbPitch = 18;
constexpr u16 kTabCurrent = 0xF800, kTabOther = 0x8410;
u8 PbTab() {
  const u8 t = MenuId[Set()][0];
  return t < LK_PB_TABS ? t : 0;
}
}  // namespace

void MainScreen() {
  const u8 s = Set();
  lk_StopTimer(TIMER_ICON);
  lk_StopTimer(TIMER_DISP);
  const u8 tabs = MaxItemMenu < LK_PB_TABS ? MaxItemMenu : LK_PB_TABS;
  const u8 tab = PbTab();
  FillBoxColorInvalid(0, kStripY, LCD_WIDTH, 5, LK_SKIN_NEUTRAL);
  lk_GetIconInfo(ICON_PROGRESS_LEFT);
  lk7_DrawCurrentIcon(0);
  lk_GetIconInfo(ICON_PROGRESS_RIGHT);
  lk7_DrawCurrentIcon(0);
  if (tabs == 0) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_PB_NO_TABS);
    return;
  }
  const s16 seg = static_cast<s16>(118 / tabs);
  for (u8 i = 0; i < tabs; ++i)
    FillBoxColorInvalid(static_cast<s16>(seg * i + (118 % seg) / 2 + 6), 82, static_cast<s16>(seg - 2), 3,
                        i == tab ? kTabCurrent : kTabOther);
  FillBoxColorInvalid(0, kPbTop, 124, 54, ListNormalColor);
  for (s16 k = 0; k < LK_PB_ROWS; ++k)
    FillBoxColorInvalid(0, static_cast<s16>(103 + kPbPitch * k), 124, 1, ListOneLineColor);
  const u8 count = MaxItemMainSub[s][tab] < LK_PB_ENTRIES ? MaxItemMainSub[s][tab] : LK_PB_ENTRIES;
  const u8 first = MainSubMenuId[s][tab], row = MainSubScrollDspIndex[s][tab];
  for (u8 r = 0; r < LK_PB_ROWS && r < count; ++r) {
    const u8 entry = static_cast<u8>((first + r) % count);
    const s16 y = static_cast<s16>(87 + kPbPitch * r);
    const s16 top = static_cast<s16>(kPbTop + kPbPitch * r);
    if (y >= LCD_HEIGHT) break;  // the screen memory ends at row 127
    const bool lit = r == row;
    const char* text = SubMenu[s][tab][entry];
    if (lit) {
      FillBoxColorInvalid(0, top, LCD_WIDTH, 17, ListActiveColor);
      Icon(ListNumBackActiveIcon, 2, y, KRE_ROP_FIRST_KEY);
      CopyCut(v_DispText, sizeof v_DispText, text, LK_MENU_TEXT_SIZE - 1);
      fx_pos = 18;
      fy_pos = y;
      f_width = 106;
      f_height = 16;
      DisplayChoice(y, 106);
    } else {
      Icon(ListNumBackIcon, 2, y, KRE_ROP_FIRST_KEY);
      Write(18, y, 110, 16, text, kFmtRow);
    }
    if (count > LK_NUMBERED_ITEMS_MAX) {
      Icon(ICON_LISTINDEX_NONE_16, 0, y, KRE_ROP_INK_WHITE);
    } else {
      const u32 id = u32{NumberCtrl[s][0]} + entry + ICON_LISTINDEX_NUMBER_01;
      if (id <= ICON_LISTINDEX_NUMBER_30) Icon(static_cast<u16>(id), 1, y, lit ? 0x25 : KRE_ROP_SET_ONLY);
    }
    if (lk2_menu_CSPcheck(static_cast<u8>(entry + 1)) == 0) {
      const t_Position_t fog = Pos(0, top, 124, 17);
      kdxFoggy(&fog, POS_INSIDE, FOGGYTYPE_GREY);
      lk_StopTimer(TIMER_DISP);
    }
  }
  const t_Position_t pos = Pos(124, kPbTop, 4, 54);
  kdxScrollbar_t bar{KDX_SCROLLBAR_BAR, count, LK_PB_ROWS, 0, first};
  DisplayScrollbar(&pos, &bar);
}

void DisplayInitialProgressBar(u8 Index) {
  FillBoxColorInvalid(0, kStripY, LCD_WIDTH, LK_PB_STRIP_HEIGHT, LK_SKIN_NEUTRAL);
  const u8 items = MaxItemMenu;
  if (items == 0) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_PB_NO_SEGMENTS);
    return;
  }
  const s16 seg = static_cast<s16>(LCD_WIDTH / items);
  for (u8 i = 0; i < items; ++i)
    FillBoxColorInvalid(static_cast<s16>(seg * i + (LCD_WIDTH % seg) / 2 + 1), 82,
                        static_cast<s16>(seg >= 2 ? seg - 2 : 0), 3, (i % 2) == (Index % 2) ? kTabCurrent : kTabOther);
}

namespace {
// The direct-choice steps of the page strip shown so far.
u8 gv_DMenuStep;

// The body and the soft keys over its bottom: the body reaches under the
// soft-key bar, so the bar is drawn again over it after every redraw.
void PhonebookBody() {
  MainScreen();
  SoftkeyDisplayInvalid(22, gv_SmsPresetMode != 0 ? 48 : 45, 44);
}
}  // namespace

// The whole phone-book main menu: the tab's name as the title, the body, the soft keys.
void lk8_DrawPhonebookMenu(bool vp_Full) {
  if (vp_Full) DrawTitle(reinterpret_cast<const u8*>(MenuString[PbTab()]), TITLE_FILLBOX1, 0);
  PhonebookBody();
  if (vp_Full) {
    lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
  } else {
    lk4_9LcdInvalidate(0, kStripY, LCD_WIDTH, LCD_HEIGHT - kStripY, 0, 0);
  }
  // Digits pick a tab until the direct-choice time is over.
  gv_DMenuStep = 0;
  lk_StartTimer(LK_TIMER_DMENU, LK_DMENU_TICKS, 1);
}

void lk8_DirectMenuExpiry(u8 vp_MenuType) {
  if (vp_MenuType != MENU_PHONEBOOK || DirectMenuActiveId != 1) return;
  if (gv_DMenuStep < LK_DMENU_STEPS) {
    DisplayInitialProgressBar(gv_DMenuStep++);
    lk4_9LcdInvalidate(0, kStripY, LCD_WIDTH, LK_PB_STRIP_HEIGHT, 0, 0);
    lk_StartTimer(LK_TIMER_DMENU, LK_DMENU_TICKS, 1);
    return;
  }
  // The direct choice is over: the strip shows the tabs again.
  gv_DMenuStep = 0;
  DirectMenuActiveId = 0;
  PhonebookBody();
  lk4_9LcdInvalidate(0, kStripY, LCD_WIDTH, LCD_HEIGHT - kStripY, 0, 0);
}

u8 gv_SmsPresetMode;
