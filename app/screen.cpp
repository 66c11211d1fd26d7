#include "screen.h"

#include <unistd.h>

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

// A run of hours at a short interval must not fill the disk: the interval has
// a lower bound and the pictures a cap.
constexpr board::Cycles kMinPeriod = board::from_ms(100);
constexpr unsigned kMaxPictures = 10'000;

void snapshot() {
  board::Board& b = board::the_board();
  if (g_count >= kMaxPictures) {
    std::fprintf(stderr, "handset: --screenshot-every: %u pictures saved, no more are taken\n", kMaxPictures);
    return;
  }
  char name[64];
  std::snprintf(name, sizeof name, "screen-%05u-%010llums.png", g_count++,
                static_cast<unsigned long long>(board::to_ms(b.events.now())));
  std::string err;
  if (!board::lcd().save_png((std::filesystem::path(g_dir) / name).string(), &err))
    std::fprintf(stderr, "handset: %s\n", err.c_str());
  // The panel's write counter beside each picture: a screen drawn again shows as more pixels
  // written, also when it looks the same.
  std::printf("screenshot %s: %llu pixels written\n", name,
              static_cast<unsigned long long>(board::lcd().pixels_written()));
  b.events.after(g_period, snapshot);
}

}  // namespace

bool screen_parse_option(int argc, char** argv, int& i, std::string* error) {
  const char* a = argv[i];
  if (!std::strcmp(a, "--screenshot")) {
    if (i + 1 >= argc) return *error = "--screenshot needs a file", true;
    g_final = argv[++i];
    if (g_final.empty()) return *error = "--screenshot: empty file name", true;
    return true;
  }
  if (!std::strcmp(a, "--screenshot-every")) {
    if (i + 2 >= argc) return *error = "--screenshot-every needs a duration and a directory", true;
    std::string why;
    if (!parse_duration(argv[i + 1], &g_period, &why)) return *error = "--screenshot-every: " + why, true;
    if (g_period < kMinPeriod) return *error = "--screenshot-every: the interval is at least 100ms", true;
    g_dir = argv[i + 2];
    if (g_dir.empty()) return *error = "--screenshot-every: empty directory name", true;
    i += 2;
    return true;
  }
  return false;
}

void screen_usage(std::FILE* f) {
  std::fputs(
      "  --screenshot FILE   save the LCD as a 128x128 PNG at the end of the run\n"
      "  --screenshot-every DURATION DIR\n"
      "                      save the LCD every DURATION (at least 100ms) of simulated time as\n"
      "                      DIR/screen-NNNNN-TIMEms.png, at most 10,000 pictures; prints for each\n"
      "                      the count of pixels written to the panel since power-on\n",
      f);
}

bool screen_attach() {
  board::lcd();  // the panel is on the bus from power-on
  // What is written at the end is checked now: a run is not simulated whole to
  // end in "cannot open".
  if (!g_final.empty()) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(g_final);
    const fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    auto st = fs::status(p, ec);
    const char* why = nullptr;
    if (fs::exists(st) && !fs::is_regular_file(st))
      why = "not a file";
    else if (fs::exists(st) ? ::access(g_final.c_str(), W_OK) != 0 : !fs::is_directory(dir, ec))
      why = fs::exists(st) ? "cannot be written" : "its directory does not exist";
    else if (!fs::exists(st) && ::access(dir.c_str(), W_OK | X_OK) != 0)
      why = "its directory cannot be written";
    if (why) {
      std::fprintf(stderr, "handset: --screenshot %s: %s\n", g_final.c_str(), why);
      return false;
    }
  }
  if (g_dir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(g_dir, ec);
  if (ec || !std::filesystem::is_directory(g_dir, ec) || ::access(g_dir.c_str(), W_OK | X_OK) != 0) {
    std::fprintf(stderr, "handset: --screenshot-every %s: cannot write pictures there\n", g_dir.c_str());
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
