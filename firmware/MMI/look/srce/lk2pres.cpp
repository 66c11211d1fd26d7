// The text presentation instructions of the screen scripts (see lk2pres.h):
// plain writes into a text window or at a position, titles, clears, the
// whole-screen capture, the key-paged and the self-paging presentations and
// the timed text report, with their waits.
#include "lk2pres.h"

#include <cstring>

#include "basictypes.h"
#include "lk2wstate.h"
#include "dsc0low.h"
#include "kre1draw.h"
#include "kre_text.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1mcfn.h"
#include "lk1ops.h"
#include "lk1text.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "lk6ctx.h"
#include "lk7draw.h"
#include "lk8wid.h"
#include "rtkgener.h"

char* p_PresentString;
char* p_ConvBuffer;
u32 v_Duration;
u8 CapImage[LK_CAP_IMAGE_SIZE];
const t_Position_t MainScreenPos = {{}, 0, 0, LCD_WIDTH, LCD_HEIGHT};

namespace {
constexpr u16 LK_NPRESENT_CLASS0 = 64;  // a3: a class-0 message shown
using lk2w::Is;
using lk2w::IsInd;
using lk2w::IsKey;
using lk2w::KeepForLater;
using lk2w::Next;
using lk2w::ResetStoring;
using lk2w::ResetWithoutStore;
constexpr u16 LK_PAGE = 18;  // characters of a presentation line
constexpr u8 LK_WINDOW_SEVEN_ROWS = 0x27;
constexpr u16 LK_PAGE_SEVEN_ROWS = 7 * LK_PAGE;
constexpr u16 LK_NPRESENT_REPLAY = 4, LK_AUTO_REPLAY = 128;
constexpr u16 LK_WORD_LAYOUT = 2, LK_WRAP_AROUND = 8;
constexpr u16 LK_UNTIL_KEY = 0xFFFE, LK_FROM_VARIABLE = 0xFFFF;
constexpr u32 LK_PAGE_TICKS = 217;  // about 2 s per page
constexpr u8 LK_STAR_DIGIT = 11;
constexpr std::size_t LK_TITLE_SIZE = 552;

bool IsDisplayTimer() { return lk2w::IsTimer(TIMER_DISPLAY); }
bool KeyPasses(const t_me* pp_Me) {
  return lk2_33key_in_filter(s_mes.v_KeyInfo, s_mes.v_DigitValue, pp_Me->v_KeyFilter, 0, s_mes.v_TypeOfPress);
}

int Length(const char* pp_Text) { return pp_Text != nullptr ? static_cast<int>(std::strlen(pp_Text)) : 0; }
const u8* Bytes(const char* pp_Text) { return reinterpret_cast<const u8*>(pp_Text); }

void ReleaseConvBuffer() {
  if (p_ConvBuffer == nullptr) return;
  RtkReleaseMemory(p_ConvBuffer);
  p_ConvBuffer = nullptr;
}
// The text to present: the edit buffer's, or its re-flowed copy when the
// instruction asks for word layout.
char* PresentationText(u16 vp_Layout) {
  char* text = lk3_3ReadEditBuffer();
  if (text == nullptr || vp_Layout != LK_WORD_LAYOUT) return text;
  if (p_ConvBuffer == nullptr) p_ConvBuffer = static_cast<char*>(RtkGetMemory(LK_CONV_BUFFER_SIZE));
  lk2_41ConvertToWordBuffer(text, p_ConvBuffer, LK_CONV_BUFFER_SIZE);
  return p_ConvBuffer;
}

// The rest of the text from the page shown.
int Remaining(const t_me* pp_Me) { return Length(pp_Me->p_String); }
void DrawPage(const t_me* pp_Me, u16 vp_Format) {
  lk4_7WriteWindow(pp_Me->p_mcc->v_attrib1, Bytes(pp_Me->p_String), Remaining(pp_Me), vp_Format, 1, 0);
}

// ---- The key-paged presentation --------------------------------------------------------------
u16 NStep(const t_me* pp_Me) { return static_cast<u16>((pp_Me->p_mcc->v_attrib1 & 0x0F) * LK_PAGE); }
// A page, with the class-0 message's view over it when a3 asks for it.
void NDraw(const t_me* pp_Me) {
  DrawPage(pp_Me, 1);
  if (pp_Me->p_mcc->v_attrib3 == LK_NPRESENT_CLASS0) lka_sms_DrawClass0View();
}
// Forward step by step while more than a step remains.
void NLastPage(t_me* pp_Me) {
  const u16 step = NStep(pp_Me);
  while (step > 0 && Remaining(pp_Me) > step) pp_Me->p_String += step;
}

// ---- The automatic presentation --------------------------------------------------------------
u16 APage(const t_me* pp_Me) { return pp_Me->p_mcc->v_attrib1 == LK_WINDOW_SEVEN_ROWS ? LK_PAGE_SEVEN_ROWS : LK_PAGE; }
void ADraw(const t_me* pp_Me) { DrawPage(pp_Me, pp_Me->p_mcc->v_attrib2); }
// The one-shot of vp_Ms milliseconds on the display timer, in its own tick formula.
void StartDisplayMs(u32 vp_Ms) {
  lk_StartTimer(TIMER_DISPLAY, vp_Ms * 1000 / 9230 + 1, ((vp_Ms / 100) * 1000) / 9230 + 1);
}
u16 AEnd(t_me* pp_Me) {
  lk_StopTimer(TIMER_DISPLAY);
  ReleaseConvBuffer();
  return Next(pp_Me);
}
// The presentation starts again from its first page by running its instruction again.
u16 AAgain() { return LK_GO_ON; }
// The call and battery indications that end an automatic presentation.
bool AInterrupts() {
  return Is(APPI_CALL_USER_ALERT_IND) || Is(APPI_CALL_MO_SETUP_IND) || Is(APPI_PAP_BAT_FIELD_STATUS_IND);
}
u16 AInterrupt(bool vp_Store) {
  lk_StopTimer(TIMER_DISPLAY);
  ReleaseConvBuffer();
  return vp_Store ? ResetStoring() : ResetWithoutStore();
}
// The indications of the two final waits of the automatic presentation.
u16 AFinalInd() {
  if (Is(APPI_CALL_ASYNC_DISCONNECT_IND)) return AInterrupt(true);
  if (AInterrupts()) return AInterrupt((gs_look.v_flag & FL_STK_SESSION_ACTIVE) != 0);
  return LK_CONSUMED;
}
}  // namespace

void lk2_41ConvertToWordBuffer(const char* pp_Text, char* pp_Out, std::size_t vp_Capacity) {
  if (pp_Out == nullptr || vp_Capacity == 0) return;
  std::size_t at = 0;
  const std::size_t end = vp_Capacity - 1;  // room for the terminating zero
  auto put = [&](const char* s, std::size_t n, std::size_t pad) {
    for (std::size_t k = 0; k < n && at < end; ++k) pp_Out[at++] = s[k];
    for (std::size_t k = n; k < pad && at < end; ++k) pp_Out[at++] = ' ';
  };
  const char* t = pp_Text != nullptr ? pp_Text : "";
  std::size_t left = std::strlen(t);
  while (left > 0 && at < end) {
    const std::size_t look = left < LK_PAGE + 1 ? left : LK_PAGE + 1;
    std::size_t brk = 0;
    while (brk < look && t[brk] != '\n' && t[brk] != '\r') ++brk;
    if (brk < look) {
      put(t, brk, LK_PAGE);
      while (brk < left && (t[brk] == '\n' || t[brk] == '\r')) ++brk;
      t += brk, left -= brk;
      continue;
    }
    if (left <= LK_PAGE) {
      put(t, left, 0);
      break;
    }
    std::size_t blank = look;
    while (blank > 0 && t[blank - 1] != ' ') --blank;
    if (blank > 0) {
      // The line ends before the last blank of the first 19 characters.
      put(t, blank - 1, LK_PAGE);
      while (blank < left && t[blank] == ' ') ++blank;
      t += blank, left -= blank;
    } else {
      put(t, LK_PAGE, LK_PAGE);
      t += LK_PAGE, left -= LK_PAGE;
    }
  }
  // A multi-byte character cut by the capacity is dropped whole.
  std::size_t lead = at;
  while (lead > 0 && (static_cast<u8>(pp_Out[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    const u8 c = static_cast<u8>(pp_Out[lead - 1]);
    const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (at - (lead - 1) < need) at = lead - 1;
  }
  pp_Out[at] = 0;
}

void lk2_InitPresentation() {
  p_ConvBuffer = nullptr;
  p_PresentString = nullptr;
  v_Duration = 0;
}

// ---- Immediate presentations -----------------------------------------------------------------
namespace {
u16 Present(t_me* pp_Me, u8 vp_Invalid) {
  const t_mcc& m = *pp_Me->p_mcc;
  const char* text = lk3_3ReadEditBuffer();
  if (text != nullptr) lk4_7WriteWindow(m.v_attrib1, Bytes(text), Length(text), m.v_attrib2, vp_Invalid, 0);
  return Next(pp_Me);
}
// The format window at (a1, a2), as wide as the screen less a1 on both sides
// (on the right only from 64 on), one line of font a5.
void PositionWindow(const t_mcc& m) {
  fx_pos = static_cast<s16>(m.v_attrib1);
  fy_pos = static_cast<s16>(m.v_attrib2);
  f_width = static_cast<s16>(m.v_attrib1 < 64 ? LCD_WIDTH - 2 * m.v_attrib1 : LCD_WIDTH - m.v_attrib1);
  const u8 font = static_cast<u8>(m.v_attrib5);
  f_height = font <= DSC_NB_FONT ? aFontHeight[font] : 0;
  f_font = font;
}
u16 PresentAt(t_me* pp_Me, bool vp_Centred) {
  const t_mcc& m = *pp_Me->p_mcc;
  const char* text = lk3_3ReadEditBuffer();
  if (text != nullptr) {
    PositionWindow(m);
    const int n = Length(text);
    u16 format = vp_Centred ? 0x1005 : static_cast<u16>(m.v_attrib3 & 0xFF);
    if (!vp_Centred && static_cast<int>(CountImagLength(Bytes(text), static_cast<u16>(n), f_font)) > f_width)
      format = static_cast<u16>(format & ~0x04);
    lk4_10WriteWindow1(fx_pos, fy_pos, f_width, f_height, f_font, Bytes(text), n, format, static_cast<u8>(m.v_attrib4),
                       0, 0, 0);
  }
  return Next(pp_Me);
}
u16 PresentInBox(t_me* pp_Me, s16 vp_Height, u8 vp_Invalid) {
  const t_mcc& m = *pp_Me->p_mcc;
  const char* text = lk3_3ReadEditBuffer();
  if (text != nullptr)
    lk4_10WriteWindow1(static_cast<s16>(m.v_attrib1), static_cast<s16>(m.v_attrib2),
                       static_cast<s16>(LCD_WIDTH - m.v_attrib1), vp_Height, static_cast<u8>(m.v_attrib5), Bytes(text),
                       Length(text), m.v_attrib3, vp_Invalid, 0, 0, 0);
  return Next(pp_Me);
}
}  // namespace

u16 MCFN_MCC_PRESENT(t_me* pp_Me) { return Present(pp_Me, 1); }
u16 MCFN_MCC_PRESENTINVALID(t_me* pp_Me) { return Present(pp_Me, 0); }
u16 MCFN_MCC_PRESENTPOS(t_me* pp_Me) { return PresentAt(pp_Me, false); }
u16 MCFN_MCC_PRESENTPOS1(t_me* pp_Me) { return PresentAt(pp_Me, true); }
u16 MCFN_MCC_INVALID_PRESENTPOS(t_me* pp_Me) {
  return PresentInBox(pp_Me, static_cast<s16>(pp_Me->p_mcc->v_attrib4), 0);
}
u16 MCFN_MCC_PRESENTPOS_WAP(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  return PresentInBox(pp_Me, static_cast<s16>(88 - m.v_attrib2), static_cast<u8>(m.v_attrib4));
}

u16 MCFN_MCC_DISP_TITLE(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  static u8 title[LK_TITLE_SIZE];
  const u8* label = lk_get_text(m.v_attrib2);
  std::size_t n = label != nullptr ? std::strlen(reinterpret_cast<const char*>(label)) : 0;
  if (n >= LK_TITLE_SIZE) {
    // Cut at a character boundary.
    n = LK_TITLE_SIZE - 1;
    while (n > 0 && (label[n] & 0xC0) == 0x80) --n;
  }
  if (n > 0) std::memcpy(title, label, n);
  title[n] = 0;
  Reg_Draw_Title(title, static_cast<u8>(m.v_attrib3 & 0xFF), static_cast<u8>(m.v_attrib4 & 0xFF));
  return Next(pp_Me);
}

u16 MCFN_MCC_CLEAR_SCREEN(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  const t_Position_t pos = {{}, m.v_attrib1, m.v_attrib2, m.v_attrib3, m.v_attrib4};
  ClearScreen(&pos);
  return Next(pp_Me);
}

void CaptureImage(const t_Position_t* pp_Pos, u8* pp_Image) {
  if (pp_Pos == nullptr || pp_Image == nullptr) return;
  const u16 w = pp_Pos->w, h = pp_Pos->h;
  std::size_t at = 0;
  for (u16 y = pp_Pos->y; y < pp_Pos->y + h && y < LCD_HEIGHT; ++y)
    for (u16 x = pp_Pos->x; x < pp_Pos->x + w && x < LCD_WIDTH && at + 2 <= LK_CAP_IMAGE_SIZE; ++x, at += 2)
      std::memcpy(pp_Image + at, &vScreenMem[0][y * LCD_WIDTH + x], 2);
}
void FillCapImage(const t_Position_t* pp_Pos, const u8* pp_Image) {
  if (pp_Pos == nullptr || pp_Image == nullptr) return;
  const u16 w = pp_Pos->w, h = pp_Pos->h;
  std::size_t at = 0;
  for (u16 y = pp_Pos->y; y < pp_Pos->y + h && y < LCD_HEIGHT; ++y)
    for (u16 x = pp_Pos->x; x < pp_Pos->x + w && x < LCD_WIDTH && at + 2 <= LK_CAP_IMAGE_SIZE; ++x, at += 2)
      std::memcpy(&vScreenMem[0][y * LCD_WIDTH + x], pp_Image + at, 2);
}

void ChangeColor(const t_Position_t* pp_Pos, u16 vp_Before, u16 vp_After) {
  if (pp_Pos == nullptr) return;
  for (u16 y = pp_Pos->y; y < pp_Pos->y + pp_Pos->h && y < LCD_HEIGHT; ++y)
    for (u16 x = pp_Pos->x; x < pp_Pos->x + pp_Pos->w && x < LCD_WIDTH; ++x)
      if (vScreenMem[0][y * LCD_WIDTH + x] == vp_Before) vScreenMem[0][y * LCD_WIDTH + x] = vp_After;
}

u16 MCFN_MCC_STORE_CURSCREEN(t_me* pp_Me) {
  CaptureImage(&MainScreenPos, CapImage);
  return Next(pp_Me);
}
u16 MCFN_MCC_RESTORE_CURSCREEN(t_me* pp_Me) {
  FillCapImage(&MainScreenPos, CapImage);
  if (pp_Me->p_mcc->v_attrib1 == 1) lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
  return Next(pp_Me);
}

u16 MCFN_MCC_PRESENT_NOP(t_me*) { return LK_CONSUMED; }

// ---- The key-paged presentation --------------------------------------------------------------
u16 MCFN_MCC_NPRESENT(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  char* text = PresentationText(m.v_attrib2);
  if (text == nullptr) return Next(pp_Me);
  pp_Me->p_BeginOfString = pp_Me->p_String = p_PresentString = text;
  NDraw(pp_Me);
  pp_Me->v_KeyFilter = m.v_attrib4;
  pp_Me->v_State = MCC_NPRESENT_S;
  pp_Me->v_MsgToBeRestored = LK_NPRESENT_REPLAY;
  return LK_CONSUMED;
}

u16 MCFN_MCC_NPRESENT_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return LK_CONSUMED;  // a timer is no event of this wait
  const t_mcc& m = *pp_Me->p_mcc;
  const u16 step = NStep(pp_Me);
  const bool wraps = m.v_attrib3 == LK_WRAP_AROUND;
  if (IsKey()) {
    if (s_mes.v_TypeOfPress == 0 && s_mes.v_KeyInfo == KBD_KEY_UP) {
      if (pp_Me->p_String - pp_Me->p_BeginOfString >= step && step > 0) {
        pp_Me->p_String -= step;
        NDraw(pp_Me);
        return LK_CONSUMED;
      }
      if (wraps) {
        NLastPage(pp_Me);
        NDraw(pp_Me);
        return LK_CONSUMED;
      }
    } else if (s_mes.v_TypeOfPress == 0 && s_mes.v_KeyInfo == KBD_KEY_DOWN) {
      if (step > 0 && Remaining(pp_Me) > step) {
        pp_Me->p_String += step;
        NDraw(pp_Me);
        return LK_CONSUMED;
      }
      if (wraps) {
        pp_Me->p_String = pp_Me->p_BeginOfString;
        NDraw(pp_Me);
        return LK_CONSUMED;
      }
    }
    if (!KeyPasses(pp_Me)) return LK_CONSUMED;
    ReleaseConvBuffer();
    return Next(pp_Me);
  }
  if (IsInd()) {
    ReleaseConvBuffer();
    return ResetStoring();
  }
  return KeepForLater();
}

// ---- The automatic presentation --------------------------------------------------------------
u16 MCFN_MCC_ASTPRESENT(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  char* text = PresentationText(m.v_attrib2);
  if (text == nullptr || *text == 0) return Next(pp_Me);
  pp_Me->v_State = MCC_ASTPRESENT_S;
  pp_Me->p_BeginOfString = pp_Me->p_String = p_PresentString = text;
  ADraw(pp_Me);
  v_Duration = m.v_attrib3 == LK_FROM_VARIABLE ? static_cast<u32>(lk3_6ReadVariable()) : u32{m.v_attrib3} * 1000;
  pp_Me->v_MsgToBeRestored = LK_AUTO_REPLAY;
  pp_Me->v_KeyFilter = m.v_attrib4;
  if (Remaining(pp_Me) > APage(pp_Me)) {
    lk_StartPeriodicTimer(TIMER_DISPLAY, LK_PAGE_TICKS, 1);
  } else {
    lk_StartTimer(TIMER_DISPLAY, 2, 1);
    v_Duration = v_Duration > 10 ? v_Duration - 10 : 0;
  }
  return LK_CONSUMED;
}

u16 MCFN_MCC_ASTPRESENT_S(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  if (s_mes.v_IsTimer) {
    if (!IsDisplayTimer()) return AAgain();
    const u16 page = APage(pp_Me);
    if (Remaining(pp_Me) > page) {
      pp_Me->p_String += page;
      ADraw(pp_Me);
      return LK_CONSUMED;
    }
    lk_StopTimer(TIMER_DISPLAY);
    pp_Me->p_String += Remaining(pp_Me);
    if (m.v_attrib3 == LK_UNTIL_KEY) {
      pp_Me->v_State = MCC_ASTPRESENT_ENDKEY_S;
      return LK_CONSUMED;
    }
    if (v_Duration != 0) {
      pp_Me->v_State = MCC_ASTPRESENT_ENDTIMER_S;
      StartDisplayMs(v_Duration);
      return LK_CONSUMED;
    }
    ReleaseConvBuffer();
    return Next(pp_Me);
  }
  if (IsKey()) {
    if (!KeyPasses(pp_Me)) return LK_CONSUMED;
    if (s_mes.v_DigitValue == LK_STAR_DIGIT) return AAgain();
    return AEnd(pp_Me);
  }
  if (IsInd()) {
    if (Is(APPI_CALL_ASYNC_DISCONNECT_IND) || AInterrupts()) return AInterrupt(true);
    return LK_CONSUMED;
  }
  return KeepForLater();
}

u16 MCFN_MCC_ASTPRESENT_ENDTIMER_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) {
    if (!IsDisplayTimer()) return AAgain();
    ReleaseConvBuffer();
    return Next(pp_Me);
  }
  if (IsKey()) {
    if (!KeyPasses(pp_Me)) return LK_CONSUMED;
    if (s_mes.v_DigitValue == LK_STAR_DIGIT) {
      pp_Me->p_String = pp_Me->p_BeginOfString;
      ADraw(pp_Me);
      lk_StartPeriodicTimer(TIMER_DISPLAY, LK_PAGE_TICKS, 1);
      pp_Me->v_State = MCC_ASTPRESENT_S;
      return LK_CONSUMED;
    }
    return AEnd(pp_Me);
  }
  if (IsInd()) return AFinalInd();
  return KeepForLater();
}

u16 MCFN_MCC_ASTPRESENT_ENDKEY_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return LK_CONSUMED;  // a timer is no event of this wait
  if (IsKey()) {
    if (!KeyPasses(pp_Me)) return LK_CONSUMED;
    if (s_mes.v_DigitValue == LK_STAR_DIGIT) return AAgain();
    ReleaseConvBuffer();
    return Next(pp_Me);
  }
  if (IsInd()) return AFinalInd();
  return KeepForLater();
}

// ---- The timed text report -------------------------------------------------------------------
u16 MCFN_MCC_TDISPLAY(t_me* pp_Me) {
  const t_mcc& m = *pp_Me->p_mcc;
  DspTimeReport(lk_get_text(m.v_attrib3), static_cast<u8>(m.v_attrib4 & 0xFF), 0);
  const u32 s = m.v_attrib2;
  lk_StartTimer(TIMER_DISPLAY, s * 1000000 / 9230 + 1, ((s * 1000 / 100) * 1000) / 9230 + 1);
  pp_Me->v_State = MCC_TDISPLAY_S;
  pp_Me->v_MsgToBeRestored = LK_AUTO_REPLAY;
  return LK_CONSUMED;
}

u16 MCFN_MCC_TDISPLAY_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return IsDisplayTimer() ? Next(pp_Me) : LK_GO_ON;
  if (!IsInd()) return KeepForLater();
  static constexpr t_OperationType kIgnored[] = {
      APPI_CALL_NOTIFICATION_IND,     APPI_PAP_BAT_FIELD_STATUS_IND, APPI_CALL_MO_ALERT_IND, APPI_CALL_MO_CONNECT_IND,
      APPI_CALL_ASYNC_DISCONNECT_IND, MAPI_ATP_BYTE_COUNT_IND,       APPI_EDP_KEY_INFO_IND};
  for (t_OperationType op : kIgnored)
    if (Is(op)) return LK_CONSUMED;
  lk_StopTimer(TIMER_DISPLAY);
  return ResetStoring();
}
