// Cost of the display paths against a plain copy of one 32 KB frame in the same
// run: a full-screen refresh (window and 16,384 pixel writes through the
// controller's data register on the board) and a screen of text (eight lines of
// 20 characters drawn into a screen memory, in Latin and in shaped Thai), and a
// full-screen run-length picture decoded and drawn.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/lcd.h"
#include "dsc0low.h"
#include "kre1draw.h"

namespace {

void BM_CopyFrame(benchmark::State& s) {
  static u16 out[128 * 128];
  for (auto _ : s) {
    std::memcpy(out, vScreenMem[0], sizeof out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_CopyFrame);

void BM_FullScreenRefresh(benchmark::State& s) {
  board::lcd();
  lcd_SetWorkingScreen(0);
  for (auto _ : s) lcd_InvalidateGraphic(0, 0, 128, 128);
}
BENCHMARK(BM_FullScreenRefresh);

void BM_ScreenOfText(benchmark::State& s) {
  static const u16 line[] = {'T', 'h', 'e', ' ', 'q', 'u', 'i', 'c', 'k', ' ', 'b',
                             'r', 'o', 'w', 'n', ' ', 'f', 'o', 'x', '.', 0};
  lcd_SetWorkingScreen(0);
  lcd_SetFont(DSC_DEFAULT_FONT, 0xFF);
  for (auto _ : s)
    for (s16 y = 0; y < 128; y += 16) dsc0_DrawString(0, y, line, DSC_BLACK, 0, 0);
}
BENCHMARK(BM_ScreenOfText);

// The same screen in Thai: each line shaped into presentation forms and drawn
// cell by cell (combined glyphs built on the stack).
void BM_ScreenOfThaiText(benchmark::State& s) {
  static const u16 line[] = {0x0E01, 0x0E35, 0x0E49, 0x0E01, 0x0E48, 0x0E33, 0x0E1B, 0x0E34, 0x0E20, 0x0E32, 0x0E29,
                             0x0E32, 0x0E44, 0x0E17, 0x0E22, 0x0E01, 0x0E38, 0x0E48, 0x0E0D, 0x0E38, 0};
  lcd_SetWorkingScreen(0);
  lcd_SetFont(DSC_DEFAULT_FONT, 0xFF);
  for (auto _ : s)
    for (s16 y = 0; y < 128; y += 16) dsc0_DrawString(0, y, line, DSC_BLACK, 0, 0);
}
BENCHMARK(BM_ScreenOfThaiText);

// A full-screen run-length picture (format 11): runs of 16 pixels in four colours.
void BM_RunLengthPicture(benchmark::State& s) {
  static std::vector<u8> pic = [] {
    std::vector<u8> v = {0, 0, 0, 0x40, 0x34, 0x12};
    const u16 colours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int i = 0; i < 128 * 128 / 16; ++i)
      for (u16 u : {u16{0x1234}, u16{16}, colours[i % 4]}) {
        v.push_back(static_cast<u8>(u));
        v.push_back(static_cast<u8>(u >> 8));
      }
    const std::size_t n = v.size() - 6;
    v[0] = static_cast<u8>(n);
    v[1] = static_cast<u8>(n >> 8);
    return v;
  }();
  lcd_SetWorkingScreen(0);
  for (auto _ : s)
    lcd_DrawBitmap(0, 0, Bitmap_t{128, 128, static_cast<u32>(pic.size()), 3, BITMAP_COMPRESS, pic.data()}, 0, 0);
}
BENCHMARK(BM_RunLengthPicture);

}  // namespace

// A page of the engine's text: eight lines of UTF-8, Latin and Thai in turn,
// measured, fitted and drawn by the engine's string writer, then the whole
// screen refreshed; compare with BM_CopyFrame of the same run.
void BM_TextPageDrawnAndRefreshed(benchmark::State& s) {
  static const char* const lines[2] = {
      "Meeting at 10:30 today", "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB8\x99\xE0\xB8\x82\xE0\xB9\x89\xE0\xB8\xB2\xE0\xB8\xA7"};
  board::lcd();
  lcd_SetWorkingScreen(0);
  t_kdxTextStyle_t st{};
  st.fontsize = 3;
  for (auto _ : s) {
    for (u16 k = 0; k < 8; ++k) {
      t_Position_t a{};
      a.y = static_cast<u16>(16 * k), a.w = 128, a.h = 16;
      kdx_DisplayString(&a, &st, reinterpret_cast<const u8*>(lines[k % 2]), 0, 0, DSC_BLACK, 0);
    }
    lcd_InvalidateGraphic(0, 0, 128, 128);
  }
}
BENCHMARK(BM_TextPageDrawnAndRefreshed);

BENCHMARK_MAIN();
