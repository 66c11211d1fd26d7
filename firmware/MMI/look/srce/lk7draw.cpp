// Drawing primitives, colours and skins (see lk7draw.h).
#include "lk7draw.h"

#include <cstring>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "kre1draw.h"
#include "lk4disp.h"
#include "rtkgener.h"

namespace {

// Casting to u16 keeps the bit pattern, so a negative coordinate wraps: an x of -1 is stored as
// 65535.
t_Position_t Pos(s16 x, s16 y, s16 w, s16 h) {
  t_Position_t p{};
  p.x = static_cast<u16>(x), p.y = static_cast<u16>(y), p.w = static_cast<u16>(w), p.h = static_cast<u16>(h);
  return p;
}

void Refresh(s16 x, s16 y, s16 w, s16 h) { lk4_9LcdInvalidate(x, y, w, h, 0, 0); }

}  // namespace

// LK_SKIN_NEUTRAL is a marker, not a colour to paint. It is resolved at each draw from LcdPattern,
// so a change of that flag affects later drawing without the callers changing; other values pass
// through untouched.
u16 lk7_SkinColour(u16 c) {
  if (c != LK_SKIN_NEUTRAL) return c;
  return LcdPattern ? LK_SKIN_LIGHT : LK_SKIN_DARK;
}

void DrawFillBox(t_Position_t p, u16 c, u8 rop) { lk4_20DrawFillBox(p, lk7_SkinColour(c), rop, 0); }

void FillBoxColorInvalid(s16 x, s16 y, s16 w, s16 h, u16 c) { DrawFillBox(Pos(x, y, w, h), c, 0); }
void FillScreenInvalid(s16 x, s16 y, s16 w, s16 h, u16 c) { FillBoxColorInvalid(x, y, w, h, c); }
// Paints first and invalidates the same rectangle afterwards, whereas FillBoxColorInvalid leaves
// the refresh to its caller, which can then group several drawings into one update.
void FillBoxColor(s16 x, s16 y, s16 w, s16 h, u16 c) {
  FillBoxColorInvalid(x, y, w, h, c);
  Refresh(x, y, w, h);
}
void FillScreen(s16 x, s16 y, s16 w, s16 h, u16 c) { FillBoxColor(x, y, w, h, c); }
void ClearAllScreen() { FillBoxColor(0, 0, LCD_WIDTH, LCD_HEIGHT, LK_SKIN_NEUTRAL); }
void ClearAllScreenInvalid() { FillBoxColorInvalid(0, 0, LCD_WIDTH, LCD_HEIGHT, LK_SKIN_NEUTRAL); }
// Only repaints the area in the neutral colour; the caller has to invalidate it. A null area is
// ignored.
void ClearScreen(const t_Position_t* p) {
  if (p) DrawFillBox(*p, LK_SKIN_NEUTRAL, 0);
}
void ClearScreen_bw(const t_Position_t* p) {
  if (p) DrawFillBox(*p, LcdPattern ? LK_SKIN_NEUTRAL : DSC_BLACK, 0);
}

void FillBoxColorInvalidArea(u8 area, s16 x, s16 y, s16 w, s16 h, u16 c) {
  // Areas 1 to 3 select a temporary screen; 0 and anything above 3 fall back to screen 0.
  if (area >= 1 && area <= 3)
    DrawFillBoxTempScreen(area, Pos(x, y, w, h), c, 0);
  else
    DrawFillBox(Pos(x, y, w, h), c, 0);
}
// The colour goes through unchanged, without the lk7_SkinColour step of DrawFillBox, so
// LK_SKIN_NEUTRAL is not resolved on this path.
void DrawFillBoxTempScreen(u8 screen, t_Position_t p, u16 c, u8 rop) { lk4_20DrawFillBox(p, c, rop, screen); }

void DrawHLine(u16 x, u16 y, u16 len, u16 lwi, u16 c, u16) {
  DrawFillBox(Pos(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(len), static_cast<s16>(lwi)), c, 0);
}
// Same argument order as DrawHLine, but the length becomes the height and the line width the
// width. The last argument is ignored in both.
void DrawVLine(u16 x, u16 y, u16 len, u16 lwi, u16 c, u16) {
  DrawFillBox(Pos(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(lwi), static_cast<s16>(len)), c, 0);
}

// The flags u, b, l and r each switch one edge on. The edges lie inside the rectangle, so the
// frame never grows beyond it.
void Draw_Box(const t_Position_t* to, u8 w, u16 c, u16 rop, u8 u, u8 b, u8 l, u8 r) {
  if (!to) return;
  if (u) DrawHLine(to->x, to->y, to->w, w, c, rop);
  // With y 10, h 20 and w 2 the bottom edge starts at row 28 and covers rows 28 and 29, the last
  // two of the box.
  if (b) DrawHLine(to->x, static_cast<u16>(to->y + to->h - w), to->w, w, c, rop);
  if (l) DrawVLine(to->x, to->y, to->h, w, c, rop);
  if (r) DrawVLine(static_cast<u16>(to->x + to->w - w), to->y, to->h, w, c, rop);
}
void DrawBoxInvalidColor(s16 x, s16 y, s16 w, s16 h, u8 lw, u16 c) {
  const t_Position_t p = Pos(x, y, w, h);
  Draw_Box(&p, lw, c, 0, 1, 1, 1, 1);
}
void DrawBoxColor(s16 x, s16 y, s16 w, s16 h, u8 lw, u16 c) {
  DrawBoxInvalidColor(x, y, w, h, lw, c);
  Refresh(x, y, w, h);
}

// ---- Two-colour generated bands ----------------------------------------------------------
u16 TotalByte;

namespace {
constexpr u8 MaskImage[8] = {0xFF, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F};
constexpr u16 kGreyLevel[4] = {DSC_WHITE, 0xC618, 0x8410, DSC_BLACK};  // (A, B) = (0,0) (0,1) (1,0) (1,1)

// The bands of TempImage at (x, y) on screen 0, clipped to the screen.
void DrawBands(s16 x, s16 y, s16 w, s16 h, u8 rop) {
  // The same size limit as in FillImage: when that refused to generate the bands, TempImage holds
  // nothing for this size and must not be drawn.
  if (w <= 0 || h <= 0 || CountTotalByte(w, h) > KRE_TEMP_IMAGE_SIZE) return;
  u16* scr = vScreenMem[0];
  for (s32 r = 0; r < h; ++r) {
    const s32 sy = y + r;
    if (sy < 0 || sy >= LCD_HEIGHT) continue;
    // A band packs eight rows, one per bit with the lowest bit on top, and takes three octets per
    // column. Row 10 is therefore bit 2 of band 1, which for a width of 20 starts at octet 60.
    const u8 bit = static_cast<u8>(1u << (r % 8));
    const u8* band = TempImage + static_cast<u32>(r / 8) * static_cast<u32>(w) * 3;
    for (s32 c = 0; c < w; ++c) {
      const s32 sx = x + c;
      if (sx < 0 || sx >= LCD_WIDTH) continue;
      const u8* e = band + c * 3;
      // The third octet is the mask: rows whose bit is clear lie below the picture in the last
      // band and are skipped.
      if (!(e[2] & bit)) continue;
      const u8 level = static_cast<u8>(((e[0] & bit) ? 2 : 0) | ((e[1] & bit) ? 1 : 0));
      // Level 0 is transparent, so the first entry of kGreyLevel is never written, not even with
      // KRE_ROP_COPY.
      if (level == 0) continue;
      u16& p = scr[sy * LCD_WIDTH + sx];
      p = rop == KRE_ROP_OR ? static_cast<u16>(p | kGreyLevel[level]) : kGreyLevel[level];
    }
  }
}

void BandPicture(s16 x, s16 y, s16 w, s16 h, u8 c1, u8 c2, u8 rop, bool refresh) {
  // Held until the function returns, because TempImage is shared: the bands must still be the ones
  // just generated when DrawBands reads them.
  const LkDrawGuard lock;
  FillImage(w, h, c1, c2);
  DrawBands(x, y, w, h, rop);
  if (refresh) Refresh(x, y, w, h);
}
}  // namespace

u16 CountTotalByte(s16 w, s16 h) {
  if (w <= 0 || h <= 0) return 0;
  // The height is rounded up to whole bands: 20 by 11 pixels need 20 * 2 * 3 = 120 octets. A
  // larger count than u16 can hold is capped at 0xFFFF instead of wrapping to a small, plausible
  // one.
  const u32 n = static_cast<u32>(w) * ((static_cast<u32>(h) + 7) / 8) * 3;
  return n > 0xFFFF ? 0xFFFF : static_cast<u16>(n);
}

u16 FillImage(s16 w, s16 h, u8 c1, u8 c2) {
  const u16 n = CountTotalByte(w, h);
  // An empty or oversized picture leaves TempImage untouched, and both TotalByte and the result
  // become 0.
  if (n == 0 || n > KRE_TEMP_IMAGE_SIZE) return TotalByte = 0;
  // All bands but the last get a full mask. For h = 11 there are two bands, and the last takes
  // MaskImage[3] = 0x07, its three upper rows; a multiple of 8 picks entry 0, the full mask.
  const s32 bands = (h + 7) / 8;
  u8* p = TempImage;
  for (s32 b = 0; b < bands; ++b)
    for (s32 c = 0; c < w; ++c) {
      *p++ = c1;
      *p++ = c2;
      *p++ = b + 1 < bands ? 0xFF : MaskImage[h % 8];
    }
  return TotalByte = n;
}

u16 FillImageColor(s16 w, s16 h, u16 colour) {
  if (w <= 0 || h <= 0) return 0;
  const u32 n = static_cast<u32>(w) * static_cast<u32>(h) * 2;
  if (n > KRE_TEMP_IMAGE_SIZE) return 0;
  // Plain 16-bit pixels, low octet first: 0xF360 is stored as 0x60, 0xF3. This layout is not the
  // band format that DrawBands reads, and TotalByte is not updated.
  for (u32 i = 0; i < n; i += 2) {
    TempImage[i] = static_cast<u8>(colour);
    TempImage[i + 1] = static_cast<u8>(colour >> 8);
  }
  return static_cast<u16>(n);
}

// Each strip generates its own bands, so the c1/c2 pattern restarts at the top of every strip. The
// strips overlap in the corners, where the OR combines their pixels.
void DrawBox(s16 x, s16 y, s16 w, s16 h, u8 lw, u8 c1, u8 c2) {
  BandPicture(x, y, w, lw, c1, c2, KRE_ROP_OR, false);
  BandPicture(x, static_cast<s16>(y + h - lw), w, lw, c1, c2, KRE_ROP_OR, false);
  BandPicture(x, y, lw, h, c1, c2, KRE_ROP_OR, false);
  BandPicture(static_cast<s16>(x + w - lw), y, lw, h, c1, c2, KRE_ROP_OR, false);
}
// The same four strips as DrawBox, but each is invalidated by itself, so the inside of the box is
// not refreshed.
void DrawBoxValid(s16 x, s16 y, s16 w, s16 h, u8 lw, u8 c1, u8 c2) {
  BandPicture(x, y, w, lw, c1, c2, KRE_ROP_OR, true);
  BandPicture(x, static_cast<s16>(y + h - lw), w, lw, c1, c2, KRE_ROP_OR, true);
  BandPicture(x, y, lw, h, c1, c2, KRE_ROP_OR, true);
  BandPicture(static_cast<s16>(x + w - lw), y, lw, h, c1, c2, KRE_ROP_OR, true);
}
void FillBox(s16 x, s16 y, s16 w, s16 h, u8 c1, u8 c2) { BandPicture(x, y, w, h, c1, c2, KRE_ROP_COPY, true); }

namespace {
const u8 kInverseDummy = 0;
}
void FillBoxColorInverseInvalid(s16 x, s16 y, s16 w, s16 h) {
  lk4_8GraphicWindow(0, x, y, w, h, 0, BMP_SIZE_BW, BITMAP_INVERSE, &kInverseDummy, 0, 0);
}
void FillBoxColorInverse(s16 x, s16 y, s16 w, s16 h) { FillBoxColorInverseInvalid(x, y, w, h); }

// ---- Rounded boxes and frames -------------------------------------------------------------
namespace {
// Top-left corner cells, rows from the top, bit 4 the leftmost column.
constexpr u8 kArc[5] = {0b00001, 0b00111, 0b01100, 0b01000, 0b11000};
constexpr u8 kDisc[5] = {0b00001, 0b00111, 0b01111, 0b01111, 0b11111};

// Clears the 5 by 5 cell to the neutral colour first, which removes the square corner already
// drawn there, then sets the pixels of the cell pattern. The body or frame must therefore be drawn
// before its corners.
void Corner(const u8* cell, s32 x0, s32 y0, bool mirror_x, bool mirror_y, u16 colour) {
  const t_Position_t p = Pos(static_cast<s16>(x0), static_cast<s16>(y0), 5, 5);
  ClearScreen(&p);
  for (s32 r = 0; r < 5; ++r)
    for (s32 c = 0; c < 5; ++c) {
      // One top-left pattern serves all four corners by reading it backwards: with mirror_x,
      // screen column 0 takes pattern column 4, mask 0x01.
      const s32 sr = mirror_y ? 4 - r : r, sc = mirror_x ? 4 - c : c;
      if (cell[sr] & (0x10 >> sc)) {
        const s32 x = x0 + c, y = y0 + r;
        // Writes straight to screen memory, so it has to clip by itself and needs a colour already
        // resolved for the skin.
        if (x >= 0 && x < LCD_WIDTH && y >= 0 && y < LCD_HEIGHT) vScreenMem[0][y * LCD_WIDTH + x] = colour;
      }
    }
}

void Corners(const t_Position_t* p, u8 type, const u8* cell, u16 colour) {
  // The type names the side that stays square: BOX_UP rounds only the bottom corners, BOX_LEFT
  // only the right ones. A type that is none of the four sides rounds all corners.
  const bool tl = type != BOX_UP && type != BOX_LEFT, tr = type != BOX_UP && type != BOX_RIGHT,
             bl = type != BOX_DOWN && type != BOX_LEFT, br = type != BOX_DOWN && type != BOX_RIGHT;
  // The 5 is the cell size: with x 10 and w 30 the right cells start at 35 and end at 39, the last
  // column of the box.
  const s32 x = p->x, y = p->y, r = p->x + p->w - 5, b = p->y + p->h - 5;
  if (tl) Corner(cell, x, y, false, false, colour);
  if (tr) Corner(cell, r, y, true, false, colour);
  if (bl) Corner(cell, x, b, false, true, colour);
  if (br) Corner(cell, r, b, true, true, colour);
}
}  // namespace

void DrawRoundBox(const t_Position_t* p, u8 type, u8 fill, u16 colour, u16) {
  const LkDrawGuard lock;
  if (!p || type > BOX_RIGHT) return;
  // Two cells of 5 must fit side by side in each direction. A smaller filled box stays a plain
  // rectangle, and a smaller empty one is not drawn at all.
  const bool big = p->w >= 10 && p->h >= 10;
  if (fill == BOX_FILL) {
    DrawHLine(p->x, p->y, p->w, p->h, colour, 0);
    // DrawHLine resolves the neutral marker on its own, but Corner does not, hence the explicit
    // lk7_SkinColour here.
    if (big) Corners(p, type, kDisc, lk7_SkinColour(colour));
  } else if (fill == BOX_EMPTY && big) {
    Draw_Box(p, 1, DSC_BLACK, 0, 1, 1, 1, 1);
    Corners(p, type, kArc, lk7_SkinColour(colour));
  }
}

void DspFrame(t_Position_t p, u8 type) {
  const LkDrawGuard lock;
  if (type != KCP_FRAMESTYLE_BOX) return;
  // A grey ring two pixels wide comes first; the lines after it recolour its inner pixel, black at
  // the top and left, light at the bottom and right. Drawn earlier, they would be covered by the
  // ring.
  Draw_Box(&p, 2, 0x8410, 0, 1, 1, 1, 1);
  DrawHLine(static_cast<u16>(p.x + 1), static_cast<u16>(p.y + 1), static_cast<u16>(p.w - 3), 1, DSC_BLACK, 0);
  DrawVLine(static_cast<u16>(p.x + 1), static_cast<u16>(p.y + 1), static_cast<u16>(p.h - 3), 1, DSC_BLACK, 0);
  DrawHLine(static_cast<u16>(p.x + 2), static_cast<u16>(p.y + p.h - 2), static_cast<u16>(p.w - 3), 1, 0xC618, 0);
  DrawVLine(static_cast<u16>(p.x + p.w - 2), static_cast<u16>(p.y + 2), static_cast<u16>(p.h - 3), 1, 0xC618, 0);
}

// ---- Fog ----------------------------------------------------------------------------------
u16 MakeFoggyPixel(const u16* pixel, u8 type) {
  // The shift quarters all three 5-6-5 channels at once but lets bits spill into the neighbouring
  // channel. 0x39E7 clears the top two bits of each channel, where the spill lands, and 0xC618
  // sets them instead: white darkens to 0x39E7, black lightens to 0xC618.
  const u16 v = static_cast<u16>(*pixel >> 2);
  return type == FOGGYTYPE_LIGHT ? static_cast<u16>(v | 0xC618) : static_cast<u16>(v & 0x39E7);
}

// Works on screen 0 in place, without a refresh. The dark fog is cumulative, since it starts from
// the current pixel: a second pass turns 0x39E7 into 0x0861.
void kdxFoggy(const t_Position_t* to, u8 pos, u8 type) {
  const LkDrawGuard lock;
  if (!to) return;
  const s32 x0 = to->x, y0 = to->y, x1 = to->x + to->w, y1 = to->y + to->h;
  u16* scr = vScreenMem[0];
  for (s32 y = 0; y < LCD_HEIGHT; ++y)
    for (s32 x = 0; x < LCD_WIDTH; ++x) {
      const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
      u16& p = scr[y * LCD_WIDTH + x];
      if (type == FOGGYTYPE_GREY) {
        // Grey ignores pos and paints every second pixel inside the area. The chequer follows
        // screen coordinates, so neighbouring areas join without a seam and a repeated call
        // changes nothing.
        if (inside && ((x + y) & 1)) p = 0xE79A;
      } else if (inside == (pos == POS_INSIDE)) {
        p = MakeFoggyPixel(&p, type);
      }
    }
}

void FoggyInvalid(s16 x, s16 y, s16 w, s16 h, u16) {
  const t_Position_t p = Pos(x, y, w, h);
  kdxFoggy(&p, POS_INSIDE, FOGGYTYPE_GREY);
}
void FoggyMainMenuInvalid(s16 x, s16 y, s16 w, s16 h, u16) {
  const t_Position_t p = Pos(x, y, w, h);
  kdxFoggy(&p, POS_INSIDE, FOGGYTYPE_LIGHT);
}
// Applies the light fog, not the grey chequer of FoggyInvalid. The colour argument has no effect.
void Foggy(s16 x, s16 y, s16 w, s16 h, u16 c) {
  FoggyMainMenuInvalid(x, y, w, h, c);
  Refresh(x, y, w, h);
}

// ---- Colours and skins --------------------------------------------------------------------
u16 MainBackgroundColor, TitleColor, TitleBottomLineColor, PopupSoftColor, ListNormalColor, ListActiveColor,
    ListActiveBottomColor, ListOneLineColor, ValueLineColor, ValueMainColor, ValueShadowColor, SmsInboxTitleColor,
    SmsInboxMainColor, OrgMemoMainColor, OrgMemo2LineColor, ScrollBarBoxColor, ScrollBarMainColor, ScrollBarShadowColor,
    ReportColor, ReportTitleColor, PB_BackColor, PB_Shadow1Color, PB_Shadow2Color, PB_HighlightColor, PB_NumDispColor,
    PB_NumDispBottomColor, PB_SearchOutLineColorExt, PB_SearchOutLineColor, PB_FlashRocordColor1, OrgMemoLineColor,
    OrgMemoMlineColor;
u16 OrgColor1, OrgColor3, OrgColor8, OrgColor9, OrgColor10, OrgColor11, OrgColor12, OrgColor13, OrgColor14, OrgColor15,
    OrgColor17, OrgColor19, OrgColor20, TextBlackWhite;
// These hold icon numbers rather than colours, but are set by the same table in GetMenuColor.
u16 PopupIcon, PopupTitleIcon, PopupSoftIcon, ListTitleBarIcon, ListMainTitleBarIcon, ListNumBackIcon,
    ListNumBackActiveIcon, ListValueLeftIcon, ListValueRightIcon, SmsInboxLeftArrowIcon, SmsInboxRightArrowIcon,
    SmsInboxLeftNoArrowIcon, SmsInboxRightNoArrowIcon, SmsInboxLineIcon, GreetingMsgIcon;

// Until this has run, the variables defined above are all 0. A new colour or icon variable needs a
// row in the table to get its value.
void GetMenuColor() {
  struct {
    u16* v;
    u16 c;
  } const set[] = {
      {&MainBackgroundColor, 0xFFFF},
      {&TitleColor, 0x0529},
      {&TitleBottomLineColor, 0x8C51},
      {&SoftColor, 0xD69A},
      {&PopupSoftColor, 0x8E00},
      {&ListNormalColor, 0xFFFF},
      {&ListActiveColor, 0xF360},
      {&ListActiveBottomColor, 0x99E0},
      {&ListOneLineColor, 0x8C51},
      {&ValueLineColor, 0x99E0},
      {&ValueMainColor, 0xFCE7},
      {&ValueShadowColor, 0x9300},
      {&SmsInboxTitleColor, 0x5ACB},
      {&SmsInboxMainColor, 0xA534},
      {&OrgMemoMainColor, 0xFDEA},
      {&OrgMemo2LineColor, 0x4228},
      {&ScrollBarBoxColor, 0x8C51},
      {&ScrollBarMainColor, 0x632C},
      {&ScrollBarShadowColor, 0x8C51},
      {&ReportColor, 0xFFFF},
      {&ReportTitleColor, 0xE2C7},
      {&PB_BackColor, 0xEFFD},
      {&PB_Shadow1Color, 0xD670},
      {&PB_Shadow2Color, 0xACCA},
      {&PB_HighlightColor, 0xFFFB},
      {&PB_NumDispColor, 0xC638},
      {&PB_NumDispBottomColor, 0xA5E2},
      {&PB_SearchOutLineColorExt, 0xFFFF},
      {&PB_SearchOutLineColor, 0x7860},
      {&PB_FlashRocordColor1, 0xFFFF},
      {&OrgMemoLineColor, 0x9300},
      {&OrgMemoMlineColor, 0x49E0},
      {&OrgColor1, 0x0000},
      {&OrgColor3, 0x526D},
      {&OrgColor8, 0xF360},
      {&OrgColor9, 0x8C51},
      {&OrgColor10, 0xC638},
      {&OrgColor11, 0xF79E},
      {&OrgColor12, 0xC638},
      {&OrgColor13, 0x769D},
      {&OrgColor14, 0x2CB4},
      {&OrgColor15, 0xFE53},
      {&OrgColor17, 0xAD55},
      {&OrgColor19, 0x5ACB},
      {&OrgColor20, 0xFF5F},
      {&TextBlackWhite, 0x0000},
      {&PopupIcon, 68},
      {&PopupTitleIcon, 69},
      {&PopupSoftIcon, 70},
      {&ListTitleBarIcon, 91},
      {&ListMainTitleBarIcon, 90},
      {&ListNumBackIcon, 35},
      {&ListNumBackActiveIcon, 36},
      {&ListValueLeftIcon, 85},
      {&ListValueRightIcon, 86},
      {&SmsInboxLeftArrowIcon, 123},
      {&SmsInboxRightArrowIcon, 124},
      {&SmsInboxLeftNoArrowIcon, 125},
      {&SmsInboxRightNoArrowIcon, 126},
      {&SmsInboxLineIcon, 127},
      {&GreetingMsgIcon, 24},
  };
  for (const auto& e : set) *e.v = e.c;
}

u8 Get_Skin_type(u16 type) {
  // With LcdPattern clear every type gives 0; otherwise 0, 1 and 2 map to 7, 1 and 6, and other
  // types to 0.
  if (!LcdPattern) return 0;
  return type == 0 ? 7 : type == 1 ? 1 : type == 2 ? 6 : 0;
}

u32 ConvImage16To24(u16 c) {
  // Each channel moves to the top of its octet and the low bits stay 0, so 0xFFFF becomes
  // 0xF8FCF8, not full white.
  return (static_cast<u32>(c & 0xF800) << 8) | (static_cast<u32>(c & 0x07E0) << 5) |
         (static_cast<u32>(c & 0x001F) << 3);
}

// ---- One-shot texts -----------------------------------------------------------------------
u16 f_color;

namespace {
// A text object of a pool copy of the text; false when there is nothing to make.
bool MakeObject(const t_Position_t* a, const t_kdxTextStyle_t* st, const u8* text, kdxText_t* t) {
  *t = kdxText_t{};
  if (!a || !st || !text || text[0] == 0) return false;
  const std::size_t n = std::strlen(reinterpret_cast<const char*>(text));
  // The length plus its terminator must fit the u16 size of the allocation; 0xFFFF + 1 would wrap
  // to 0.
  if (n >= 0xFFFF) return false;
  // The object works on its own copy, so the caller's text is not tied to it. After a true result
  // the caller must end with kcp_ReleaseTextObj.
  t->textinfo.data = static_cast<u8*>(RtkGetMemory(static_cast<u16>(n + 1)));
  if (!t->textinfo.data) return false;
  std::memcpy(t->textinfo.data, text, n + 1);
  kcp_MakeTextObj(a, st, t);
  return true;
}
}  // namespace

void lk_DisplayText(const t_Position_t* a, const t_kdxTextStyle_t* st, const u8* text) {
  kdxText_t t;
  if (!MakeObject(a, st, text, &t)) return;
  // The colour comes from the global f_color, which the caller sets beforehand.
  kdxDisplayText(a, st, &t, f_color, 0);
  kcp_ReleaseTextObj(&t);
}

u16 lk_GetNbTextLines(u16 w, const t_kdxTextStyle_t* st, const u8* text) {
  t_Position_t a{};
  // Lays the text out in an area of the given width and full screen height without drawing it. A
  // result of 0 also covers empty text and a failed allocation.
  a.w = w, a.h = LCD_HEIGHT;
  kdxText_t t;
  if (!MakeObject(&a, st, text, &t)) return 0;
  // Read before the release, which ends the use of the object.
  const u16 n = t.textinfo.nb_lines;
  kcp_ReleaseTextObj(&t);
  return n;
}

// ---- Character-width conversions ----------------------------------------------------------
void ConvAsc2Ucs(const u8* in, u8* out, u16 max) {
  // max counts characters, so out needs twice as many octets. The high octet comes first ('A'
  // gives 0x00, 0x41), and no terminator is written.
  for (u16 i = 0; in && out && i < max && in[i] != 0 && in[i] != 0xFF; ++i) {
    out[2 * i] = 0;
    out[2 * i + 1] = in[i];
  }
}

void ConvUcs2Asc(const u8* in, u8* out, u16 max) {
  // Here max counts input octets, and an odd last one is ignored. Characters above 0xFF become
  // 0xFF, and out gets no terminator.
  for (u16 i = 0; in && out && i + 1 < max; i += 2) {
    const u16 c = static_cast<u16>(in[i] << 8 | in[i + 1]);
    if (c == 0x0000 || c == 0xFFFF) break;
    out[i / 2] = in[i] == 0 ? in[i + 1] : 0xFF;
  }
}

void ConvUcs2AscT9(const u16* in, u8* out, u16 max) {
  // max counts characters, and only the low octet is kept: 0x0141 becomes 0x41, where ConvUcs2Asc
  // would give 0xFF.
  for (u16 i = 0; in && out && i < max && in[i] != 0x0000 && in[i] != 0xFFFF; ++i) out[i] = static_cast<u8>(in[i]);
}
void ConvT9(const u16* in, u8* out, u16 max) { ConvUcs2AscT9(in, out, max); }
