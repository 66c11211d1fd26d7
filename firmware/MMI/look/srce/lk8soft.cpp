// The soft-key bar and the title band (lk8wid.h).
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "basictypes.h"
#include "lk1appvar.h"
#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "dpcpmu.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk4disp.h"
#include "lk6rest.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8wid.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

// Draws the soft-key bar in the bottom 17 rows and the title band at the top. Soft-key ids are
// turned into labels, which DrawSoftkey then shortens until both sides and a middle element share
// the width. A title too wide for its band is written wrapped to screen 1, and
// lk8_TitleSlidingExpiry copies it row by row into the band. The Title_Swing variables link these
// two, so they are valid only from DrawTitle's long branch on, while TIMER_TITLE_SLIDING runs.
u8 gv_Loud_Spk_flag2;
// The window on screen 0 into which the sliding title is copied.
t_Position_t Title_SwingPos;
// The row of screen 1 copied next, and the number of wrapped lines, which sets where the count
// starts over.
u16 Title_SwingCount, Title_SwingLines;

namespace {
constexpr u8 kFontSide = 7, kFontMiddle = 4;
constexpr s16 kBarY = 111, kBarH = 17, kTextX = 2, kTextY = 112, kTextW = 124, kTextH = 16;
// Added by Skin on the dark skin: 0x81 becomes 0x91, while the light skin keeps 0x81.
constexpr u16 kFmtWhite = 0x10;

u16 Len(const u8* s) { return s ? static_cast<u16>(std::strlen(reinterpret_cast<const char*>(s))) : 0; }
u16 Width(const u8* s, u8 font) { return s && s[0] ? CountImagLength(s, Len(s), font) : 0; }
// The dark skin's white texts.
u16 Skin(u16 fmt) { return LcdPattern ? fmt : static_cast<u16>(fmt | kFmtWhite); }

// At most n bytes of the text, ended.
void Copy(u8* dst, const u8* src, u16 n) {
  // dst needs n + 1 bytes; a null source gives an empty text.
  u16 i = 0;
  for (; src && i < n && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}

void Write(s16 x, s16 y, s16 w, s16 h, u8 font, const u8* text, u16 fmt, u8 screen = 0) {
  lk4_10WriteWindow1(x, y, w, h, font, text, Len(text), fmt, 0, 0, 0, screen);
}

// The icon at x, vertically centred in the 16 rows from 112.
void Icon(u8 id, s16 x, u8 rop) {
  // Has to come first, since the centring uses the Iheight it loads: an icon 10 high is placed at
  // 112 + 3 = 115.
  lk_GetIconInfo(id);
  Ix_pos = x;
  Iy_pos = static_cast<s16>(kTextY + (16 - Iheight) / 2);
  Irop = rop;
  lk7_DrawCurrentIcon(0);
}

// Width 0 stands for no icon, which is also the answer for id 0 and for ids beyond the table.
s16 IconWidth(u16 id) { return id && id < NB_ICON_INDEX ? IconTable[id].width : 0; }

// Cuts a label that takes more than half the room to 35 pixels and a ".".
void Shorten(u8* s) {
  // The buffer must have room for the "." and a terminator after the cut text.
  lk_PackedString(s, 35, kFontSide);
  const u16 n = Len(s);
  s[n] = '.';
  s[n + 1] = 0;
}
}  // namespace

u16 lk_PackedString(u8* text, u16 width, u8 font) {
  if (!text || !text[0]) return 0;
  const u16 n = Len(text);
  // A text that fits is left untouched, even when it takes exactly the given width.
  if (CountImagLength(text, n, font) <= width) return n;
  u16 sum = 0;
  for (u16 i = 0; i < n;) {
    u16 step = 1;
    while (i + step < n && (text[i + step] & 0xC0) == 0x80) ++step;  // the bytes of one UTF-8 character
    sum = static_cast<u16>(sum + CountImagLength(text + i, step, font));
    // A character that reaches the width is cut as well, so the result stays below it. With
    // characters 7 wide and width 35, six of them (42) are cut to four (28), because the fifth
    // would make 35. The return value is the new length in bytes.
    if (sum >= width) {
      text[i] = 0;
      return i;
    }
    i = static_cast<u16>(i + step);
  }
  // Reached when the characters measured singly stay below the width although the whole text did
  // not; the text is then kept as it is.
  return n;
}

void DrawSoftkey(const u8* S_skl, u8 I_skl, const u8* S_skr, u8 I_skr, const u8* S_sketc, u16 I_sketc, u8 invalid) {
  const LkDrawGuard lock;
  gv_Loud_Spk_flag2 = 0;
  // In the bar an exit becomes "Back" on either side whatever the other label says, unlike in a
  // popup.
  if (I_skr == SK_EXIT) I_skr = 0, S_skr = lk_get_sofk(LK_SOFK_BACK);
  if (I_skl == SK_EXIT) I_skl = 0, S_skl = lk_get_sofk(LK_SOFK_BACK);
  // Room for a cut label and its ".".
  u8 L[LK_SOFTKEY_LABEL_MAX + 2], R[LK_SOFTKEY_LABEL_MAX + 2], M[LK_SOFTKEY_LABEL_MAX + 2];
  Copy(L, S_skl, LK_SOFTKEY_LABEL_MAX);
  Copy(R, S_skr, LK_SOFTKEY_LABEL_MAX);
  Copy(M, S_sketc, LK_SOFTKEY_LABEL_MAX);
  // The bar is filled except in the idle state without a soft-key background, where the picture
  // behind the keys has to remain.
  const bool idle = Chk_Idle_state(), background = Chk_SoftBack_state() || !idle;
  if (background) FillBoxColorInvalid(0, kBarY, LCD_WIDTH, kBarH, SoftColor);
  if (L[0] || I_skl || R[0] || I_skr || M[0] || I_sketc) {
    const bool speaker = I_sketc == ICON_MUTE || I_sketc == ICON_MUTE_BLACK;
    // A label takes precedence over an icon on the same side, in measuring as in drawing.
    s16 left = L[0] ? static_cast<s16>(Width(L, kFontSide)) : IconWidth(I_skl);
    s16 right = R[0] ? static_cast<s16>(Width(R, kFontSide)) : IconWidth(I_skr);
    const s16 middle = M[0] ? static_cast<s16>(Width(M, kFontMiddle)) : IconWidth(I_sketc);
    if (!speaker) {
      // The middle element is served first and the sides share the rest. With a middle of 20 there
      // are 100 left: labels of 70 and 40 do not fit, so the left one, above half, is shortened
      // and the right one stays.
      const s16 avail = static_cast<s16>(120 - middle), half = static_cast<s16>(avail / 2);
      if (left + right > avail) {
        if (left > half && L[0]) Shorten(L);
        if (right > half && R[0]) Shorten(R);
        // Measured again, because the room for the middle element depends on the shortened widths.
        left = L[0] ? static_cast<s16>(Width(L, kFontSide)) : IconWidth(I_skl);
        right = R[0] ? static_cast<s16>(Width(R, kFontSide)) : IconWidth(I_skr);
      }
      const bool plain = idle && !background;  // over the idle picture
      if (L[0])
        Write(kTextX, kTextY, kTextW, kTextH, kFontSide, L,
              plain ? static_cast<u16>(lkv_gv_text_style() | 0x01) : Skin(0x81));
      else if (I_skl)
        Icon(I_skl, 4, KRE_ROP_INK_WHITE);
      if (R[0])
        Write(kTextX, kTextY, kTextW, kTextH, kFontSide, R,
              plain ? static_cast<u16>(lkv_gv_text_style() | 0x101) : Skin(0x181));
      else if (I_skr)
        Icon(I_skr, static_cast<s16>(124 - IconWidth(I_skr)), KRE_ROP_INK_WHITE);
      // What remains between the sides. With sides of 30 each it is 60, and an icon 14 wide is
      // centred at 30 + 4 + 23 = 57.
      const s16 room = static_cast<s16>(120 - (left + right));
      // Side icons are never cut: a middle element without room is left out.
      if (room > 0 && M[0])
        Write(static_cast<s16>(left + 4), kTextY, room, 14, kFontMiddle, M, Skin(0x85));
      else if (room > 0 && I_sketc)
        Icon(static_cast<u8>(I_sketc), static_cast<s16>(left + 4 + (room - middle) / 2), KRE_ROP_SET_ONLY);
    } else {
      // The wider of the two speaker labels is reserved whichever is shown, so the icon and the
      // left label do not move when the right label changes.
      const s16 wide = static_cast<s16>(
          std::max(Width(lk_get_sofk(LK_SOFK_SPKR_ON), kFontSide), Width(lk_get_sofk(LK_SOFK_SPKR_OFF), kFontSide)));
      // The lower bound of 0 keeps a negative rest from turning into a huge unsigned width. The
      // comparison below takes L as a prefix, so a whole label matches just as a cut one does.
      lk_PackedString(L, static_cast<u16>(std::max(0, 112 - wide - middle)), kFontSide);
      // A cut "Options" becomes "Opt." (an empty label stays empty).
      for (u16 id : {LK_SOFK_OPTIONS, LK_SOFK_OPTIONS2})
        if (L[0] &&
            std::strncmp(reinterpret_cast<const char*>(L), reinterpret_cast<const char*>(lk_get_sofk(id)), Len(L)) == 0)
          Copy(L, lk_get_sofk(LK_SOFK_OPT), LK_SOFTKEY_LABEL_MAX);
      Write(kTextX, kTextY, kTextW, kTextH, kFontSide, L, Skin(0x81));
      Write(kTextX, kTextY, kTextW, kTextH, kFontSide, R, Skin(0x181));
      // With 40 reserved and an icon 14 wide, the left label ends before column 60 and the icon
      // begins at 65.
      Icon(static_cast<u8>(I_sketc), static_cast<s16>(119 - wide - middle), KRE_ROP_SET_ONLY);
    }
  }
  if (invalid == 1) lk4_9LcdInvalidate(0, kBarY, LCD_WIDTH, kBarH, 0, 0);
}

void Reg_Draw_Softkey(const u8* S_skl, u8 I_skl, const u8* S_skr, u8 I_skr, const u8* S_sketc, u16 I_sketc,
                      u8 invalid) {
  DrawSoftkey(S_skl, I_skl, S_skr, I_skr, S_sketc, I_sketc, invalid);
}

namespace {
constexpr u8 kAppToolkit = 22, kAppCalls = 0;
constexpr u16 kToolkitExit = 44;

void FromIds(u8 app, u16 l, u16 r, u16 middle, u8 invalid) {
  const u8 *L = nullptr, *R = nullptr;
  u8 Il = 0, Ir = 0;
  // Outside kAppToolkit only the right id can mean exit, decided by lk_IsExitSofk; in kAppToolkit
  // id 44 means exit on both sides.
  if (app != kAppToolkit) {
    L = lk_get_sofk(l);
    if (lk_IsExitSofk(r))
      Ir = SK_EXIT;
    else
      R = lk_get_sofk(r);
  } else {
    if (l == kToolkitExit)
      Il = SK_EXIT;
    else
      L = lk_get_sofk(l);
    if (r == kToolkitExit)
      Ir = SK_EXIT;
    else
      R = lk_get_sofk(r);
  }
  DrawSoftkey(L, Il, R, Ir, nullptr, middle, invalid);
}
}  // namespace

// Shows the bar at once and without a middle icon, while SoftkeyDisplayInvalid may add one and
// leaves invalidating to the caller.
void SoftkeyDisplay(u8 app, u16 l, u16 r) { FromIds(app, l, r, 0, 1); }

void SoftkeyDisplayInvalid(u8 app, u16 l, u16 r) {
  u16 middle = 0;
  // The mute icon makes DrawSoftkey use its speaker layout; the help icon set below goes through
  // the normal one.
  if (app == kAppCalls && lkv_gv_Mute() && !lkv_gv_waitstate_flag()) middle = LcdPattern ? ICON_MUTE_BLACK : ICON_MUTE;
  if (app == kAppToolkit && (gv_StFlag & 0x1000) && gv_HelpInfo == 1) middle = ICON_HELPINFO;
  FromIds(app, l, r, middle, 0);
}

void DspOkExitSoftkey() { SoftkeyDisplay(kAppToolkit, LK_SOFK_SELECT, kToolkitExit); }

// ---- Titles -------------------------------------------------------------------------------
namespace {
constexpr s16 kTitleH = 21;
struct Window {
  s16 x, y, w, h;
  s16 slide_x, slide_w;  // the sliding strip on screen 1
};

// Not a plain lookup: for some types it also paints the line or background of the band, so it must
// run before the title text is written.
Window TitleBand(u8 type) {
  switch (type) {
    case TITLE_POPUP:
      return {10, 12, 108, 16, 8, 112};
    case TITLE_FILLBOX_TWOLINE:
      return {2, 2, 124, 32, 0, 128};
    case TITLE_FILLBOX_ARROW:
      DrawHLine(0, 19, LCD_WIDTH, 1, TitleBottomLineColor, 0);
      return {12, 2, 104, 16, 10, 108};
    case TITLE_FILLBOX_ARROW_WITH_ATTACHMENT:
      DrawHLine(10, 20, 108, 1, TitleBottomLineColor, 0);
      return {25, 2, 91, 16, 10, 108};
    default:
      FillBoxColorInvalid(0, 0, LCD_WIDTH, kTitleH, 0xCE79);
      DrawHLine(0, 20, LCD_WIDTH, 1, ListOneLineColor, 0);
      return {2, 2, 124, 16, 0, 128};
  }
}
}  // namespace

void DrawTitle(const u8* S_Title, u8 Type, u8 Invalid) {
  const LkDrawGuard lock;
  u8 text[LK_TITLE_MAX + 2];
  Copy(text, S_Title, LK_TITLE_MAX);
  // Stopped before the title changes, since an expiry would otherwise copy the old title over the
  // new one.
  lk_StopTimer(TIMER_TITLE_SLIDING);
  const Window win = TitleBand(Type);
  const bool dark = LcdPattern == 0;
  // A two-line title is written directly whatever its width and does not slide.
  if (Width(text, kFontSide) <= static_cast<u16>(win.w) || Type == TITLE_FILLBOX_TWOLINE) {
    Write(win.x, win.y, win.w, win.h, kFontSide, text, Type == TITLE_POPUP || dark ? 0x495 : 0x485);
  } else {
    t_kdxTextStyle_t style{};
    style.fontsize = KRE_FONTSIZE_16;
    style.align = KDX_ALIGN_CENTER | KDX_ALIGN_TOP;
    style.wrap = KDX_TEXTWRAP_WORDWRAP;
    const u16 lines = lk_GetNbTextLines(static_cast<u16>(win.w), &style, text);
    const u16 fmt = Type == TITLE_NO_WRAP ? (dark ? 0x491 : 0x485) : Type == TITLE_POPUP ? 0x496 : dark ? 0x496 : 0x486;
    t_Position_t strip{};
    strip.x = static_cast<u16>(win.slide_x), strip.w = static_cast<u16>(win.slide_w);
    // The strip has 17 blank rows above the text and 17 below. Three lines give 48 + 34 = 82 rows,
    // with the text in rows 17 to 64.
    strip.h = static_cast<u16>(16 * lines + 34);
    DrawFillBoxTempScreen(1, strip, KRE_COLOUR_TRANSPARENT, 0);
    Write(win.x, 17, win.w, static_cast<s16>(16 * lines), kFontSide, text, fmt, 1);
    // Back to the visible screen before the title is written there; the band shows it until the
    // first slide step.
    lcd_SetWorkingScreen(0);
    Write(win.x, win.y, win.w, win.h, kFontSide, text, fmt);
    Title_SwingPos = t_Position_t{};
    // One pixel wider than the text window on each side, with the left edge kept from going below
    // 0.
    Title_SwingPos.x = static_cast<u16>(win.x ? win.x - 1 : 0);
    Title_SwingPos.y = static_cast<u16>(win.y);
    Title_SwingPos.w = static_cast<u16>(win.w + 2);
    Title_SwingPos.h = 17;
    // Row 17 is where the first line lies on screen 1, so sliding begins with what the band
    // already shows.
    Title_SwingCount = 17;
    Title_SwingLines = lines;
    lk_StartTimer(TIMER_TITLE_SLIDING, LK_TITLE_SLIDE_TICKS, 0);
  }
  if (Invalid == 1) lk4_9LcdInvalidate(0, 0, LCD_WIDTH, kTitleH, 0, 0);
}

void lk8_TitleSlidingExpiry() {
  const t_Position_t& p = Title_SwingPos;
  // The first line stays a while before the title moves on.
  const bool first = Title_SwingCount == 17;
  // Restarted before the early return below, so that sliding can go on once the light is back.
  lk_StartTimer(TIMER_TITLE_SLIDING, first ? LK_TITLE_PAUSE_TICKS : LK_TITLE_SLIDE_TICKS, 0);
  // With the display light off the title waits where it is; over the editor's
  // start the strip moves on without being drawn.
  if (v_din_LcdlightOn == LK_DISPLAY_LIGHT_OFF) return;
  if (Vstate_of_SavedContext != MCC_EDIT_START_S) {
    lk4_CopyScreen(0, p.x, p.y, p.w, p.h, 1, p.x, Title_SwingCount, p.w, p.h);
    lk4_9LcdInvalidate(static_cast<s16>(p.x), static_cast<s16>(p.y), static_cast<s16>(p.w), static_cast<s16>(p.h), 0,
                       0);
  }
  // With three lines the count runs to 64 and then returns to 0, the blank rows, from which the
  // first line moves in again until the pause at 17.
  if (++Title_SwingCount >= 16 * Title_SwingLines + 17) Title_SwingCount = 0;
}

// The first argument is not used; the index alone selects the text.
void DisplayTitle(u16, u16 Index, u8 Type, u8 Invalid) { DrawTitle(lk_get_text(Index), Type, Invalid); }

void Reg_Draw_Title(const u8* s_Title, u8 Type, u8 Invalid) {
  // Drawn from the registered record, so that a restore of the screen draws the same title; a
  // screen without a free slot still shows it.
  const u8 slot = lk6_look_title_register(reinterpret_cast<const char*>(s_Title), Type);
  const auto* r =
      slot == LK_NO_RESTORE_SLOT ? nullptr : static_cast<const t_DspTitle*>(lk6_GetRestoreData(RESTORE_TITLE, slot));
  if (r == nullptr) {
    DrawTitle(s_Title, Type, Invalid);
    return;
  }
  // The type is taken from the record as well, so drawing now and restoring later work from the
  // same data.
  DrawTitle(reinterpret_cast<const u8*>(r->str_Title), r->Type, Invalid);
}

void DrawTitleBG() {
  lk_GetIconInfo(ListTitleBarIcon);
  // Places the picture at the screen corner, whatever position lk_GetIconInfo loaded.
  Ix_pos = 0, Iy_pos = 0;
  lk7_DrawCurrentIcon(0);
}
