// Fuzz target: UTF-8 text from outside (messages, the browser, the AT link)
// through the engine's decoding, composition, measurement, wrapping and
// drawing (one line, a text object of every wrap into an area of screen
// memory, its cursor line), and the in-place encoding back. The first byte chooses the width and the font
// size; the rest is the text, in a buffer of exactly its length plus the NUL.
// Nothing may be read or written outside the buffers.
#include <cstdint>
#include <vector>

#include "kre0comb.h"
#include "kre1draw.h"
#include "dsc0low.h"
#include "error_probe.h"
#include "kre1text.h"
#include "lk4disp.h"
#include "rtkgener.h"

// The kernel's pools for the text objects and the drawing mutex, as the start configuration makes
// it; a blocking report stops the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  RtkInitSem(LK_DRAW_SEMAPHORE, 1, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 2000) return 0;
  const u16 w = static_cast<u16>(data[0] & 0x7F);
  const u8 font_size = static_cast<u8>((data[0] >> 4) % 14);
  std::vector<u8> text(data + 1, data + size);
  text.push_back(0);
  const u8* s = text.data();
  const u16 len = static_cast<u16>(text.size() - 1);
  u16 a_Units[KRE_UTF8_MAX_CHARS + 1];
  u16 n = UTF8Decode(s, a_Units, len, KRE_UTF8_MAX_CHARS + 1);
  u16 a_Shaped[200];
  u16 v_Shaped = n;
  kreGlyphRendering(a_Shaped, sizeof a_Shaped / sizeof a_Shaped[0], a_Units, &v_Shaped);
  u8 last = 0;
  kreNbLastThaiCombinedChar(a_Units, n, &last);
  for (u16 i = 0; i < len;) {
    u16 c = 0;
    const int used = UTF8DecodeOneChar(s + i, &c, static_cast<u16>(len - i));
    i = static_cast<u16>(i + (used > 0 ? used : 1));
  }
  strlenutf8(s, len);
  kreGetTextWidth(font_size, 0, s, static_cast<u16>(data[0] % 8), 0);
  kreGetEnableNbChar(w, font_size, 0, s);
  u16 ww = 0;
  kreGetWordLength(font_size, 0, s, &ww);
  kdxTextLineInfo_t lines[64];
  kcp_libTextWrap(w, font_size, 0, s, lines, 64, data[0] & 1);
  kcp_libTextWordWrap(w, font_size, 0, s, lines, 64);
  // Drawing into screen 0: the area from the input (inside the screen), every style bit.
  t_Position_t area{};
  area.x = static_cast<u16>(data[0] % 100), area.y = static_cast<u16>(data[size - 1] % 100);
  area.w = static_cast<u16>(LCD_WIDTH - area.x), area.h = static_cast<u16>(LCD_HEIGHT - area.y);
  t_kdxTextStyle_t st{};
  st.fontsize = font_size;
  st.fontstyle = static_cast<u16>(data[size - 1] >> 6);
  st.fontmode = static_cast<u16>((data[size - 1] & 0x33) | ((data[size - 1] & 0x0C) << 6));
  st.align = static_cast<u16>((data[0] & 3) | ((data[0] & 0x0C) << 6));
  kdxDisplayStr(&area, &st, s, static_cast<u16>(data[0] % 8), 0, 0, 0);
  static const u16 wraps[] = {KDX_TEXTWRAP_NONE,
                              KDX_TEXTWRAP_WRAP,
                              KDX_TEXTWRAP_WORDWRAP,
                              KDX_TEXTWRAP_WRAP | KDX_TEXTWRAP_ABBREV,
                              KDX_TEXTWRAP_WRAP | KDX_TEXTWRAP_SHIFT,
                              KDX_TEXTWRAP_WRAP | KDX_TEXTWRAP_TOGGLE,
                              KDX_TEXTWRAP_WRAP | KDX_TEXTWRAP_SLIDING};
  st.wrap = wraps[data[size - 1] % 7];
  st.Weight = data[0] & 1;
  kdxText_t obj{};
  obj.textinfo.data = static_cast<u8*>(RtkGetMemory(static_cast<u16>(len + 1)));
  if (obj.textinfo.data) {
    for (u16 k = 0; k <= len; ++k) obj.textinfo.data[k] = s[k];
    kcp_MakeTextObj(&area, &st, &obj);
    obj.scrollinfo.slidingpos = static_cast<s16>(-(data[0] % 200));
    kdxGetDisplayStartLine(&obj, static_cast<u16>(data[size - 1] * 3));
    kdxDisplayText(&area, &st, &obj, 0, 0);
    kcp_ReleaseTextObj(&obj);
  }
  // The units back to UTF-8 in place, in a buffer of the units' bytes only.
  std::vector<u8> be(2 * n + 1);
  for (u16 k = 0; k < n; ++k) {
    be[2 * k] = static_cast<u8>(a_Units[k] >> 8);
    be[2 * k + 1] = static_cast<u8>(a_Units[k]);
  }
  ConvUCS2UTF8(be.data(), static_cast<u16>(2 * n), static_cast<u16>(be.size()));
  return 0;
}
