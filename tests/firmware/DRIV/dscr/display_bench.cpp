// Cost of the display paths against a plain copy of one 32 KB frame in the same
// run: a full-screen refresh (window and 16,384 pixel writes through the
// controller's data register on the board) and a screen of text (eight lines of
// 20 characters drawn into a screen memory).
#include <benchmark/benchmark.h>

#include <cstring>

#include "board/board.h"
#include "board/lcd.h"
#include "dsc0low.h"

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

}  // namespace

BENCHMARK_MAIN();
