#include "screen.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "board/board.h"
#include "board/lcd.h"
#include "options.h"

namespace app {

namespace {

std::string g_final;
std::string g_dir;
board::Cycles g_period = 0;
unsigned g_count = 0;

void snapshot() {
  board::Board& b = board::the_board();
  char name[64];
  std::snprintf(name, sizeof name, "screen-%05u-%010llums.png", g_count++,
                static_cast<unsigned long long>(board::to_ms(b.events.now())));
  std::string err;
  if (!board::lcd().save_png((std::filesystem::path(g_dir) / name).string(), &err))
    std::fprintf(stderr, "handset: %s\n", err.c_str());
  b.events.after(g_period, snapshot);
}

}  // namespace

bool screen_parse_option(int argc, char** argv, int& i, std::string* error) {
  const char* a = argv[i];
  if (!std::strcmp(a, "--screenshot")) {
    if (i + 1 >= argc) return *error = "--screenshot needs a file", true;
    g_final = argv[++i];
    return true;
  }
  if (!std::strcmp(a, "--screenshot-every")) {
    if (i + 2 >= argc) return *error = "--screenshot-every needs a duration and a directory", true;
    std::string why;
    if (!parse_duration(argv[i + 1], &g_period, &why)) return *error = "--screenshot-every: " + why, true;
    if (g_period == 0) return *error = "--screenshot-every: the interval must not be zero", true;
    g_dir = argv[i + 2];
    i += 2;
    return true;
  }
  return false;
}

void screen_usage(std::FILE* f) {
  std::fputs(
      "  --screenshot FILE   save the LCD as a 128x128 PNG at the end of the run\n"
      "  --screenshot-every DURATION DIR\n"
      "                      save the LCD every DURATION of simulated time as DIR/screen-NNNNN-TIMEms.png\n",
      f);
}

bool screen_attach() {
  board::lcd();  // the panel is on the bus from power-on
  if (g_dir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(g_dir, ec);
  if (ec) {
    std::fprintf(stderr, "handset: cannot create %s: %s\n", g_dir.c_str(), ec.message().c_str());
    return false;
  }
  board::the_board().events.after(g_period, snapshot);
  return true;
}

void screen_finish() {
  const auto& errors = board::lcd().protocol_errors();
  if (!errors.empty()) {
    std::printf("lcd: %zu protocol errors, the first: %s\n", errors.size(), errors.front().c_str());
  }
  if (g_final.empty()) return;
  std::string err;
  if (!board::lcd().save_png(g_final, &err))
    std::fprintf(stderr, "handset: %s\n", err.c_str());
  else
    std::printf("screen saved to %s\n", g_final.c_str());
}

}  // namespace app
