// Whole-handset runs for the system tests: the handset program on a flash image of its own (or a
// state directory), its output kept whole and by kind, a screenshot at the end read into screen 0,
// pictures at a period of simulated time, and the text lines found on screen 0 by their glyphs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "basictypes.h"
#include "board/lcd.h"
#include "dsc0low.h"
#include "glyph_boxes.h"

// What a run printed: its exit status, the "key ..." and "editor ..." lines, and all of it.
struct HandsetRun {
  int status;
  std::vector<std::string> keys;    // the "key ..." lines
  std::vector<std::string> editor;  // the "editor ..." lines
  std::string all;
};

// A run on a blank flash image of its own, or, with a state directory, on the flash (and kept
// RAM) of the runs before in that directory.
inline HandsetRun run_handset(const std::string& args, const std::filesystem::path& state = {}) {
  auto image = std::filesystem::path(testing::TempDir()) / ("keys-" + std::to_string(::getpid()) + ".img");
  std::filesystem::remove(image);
  const std::string where = state.empty() ? "--flash " + image.string() : "--state " + state.string();
  std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset " + where + " " + args + " 2>&1";
  HandsetRun r{};
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  char line[512];
  while (p && std::fgets(line, sizeof(line), p.get())) {
    std::string s(line);
    r.all += s;
    if (s.rfind("key ", 0) == 0) r.keys.push_back(s.substr(0, s.size() - 1));
    if (s.rfind("editor ", 0) == 0) r.editor.push_back(s.substr(0, s.size() - 1));
  }
  r.status = pclose(p.release());
  std::filesystem::remove(image);
  return r;
}

// Runs the handset with a screenshot at its end, read into px and screen 0 (true when it ran and
// the picture is the 128 x 128 screen).
inline ::testing::AssertionResult Screenshot(const std::string& args, std::vector<std::uint16_t>* px,
                                             HandsetRun* run = nullptr, const std::filesystem::path& state = {}) {
  const auto shot = std::filesystem::path(testing::TempDir()) / ("shot-" + std::to_string(::getpid()) + ".png");
  HandsetRun r = run_handset(args + " --screenshot " + shot.string(), state);
  if (run != nullptr) *run = r;
  if (r.status != 0) return ::testing::AssertionFailure() << r.all;
  int w = 0, h = 0;
  std::string err;
  const bool read = board::read_png_rgb565(shot.string(), &w, &h, px, &err);
  std::filesystem::remove(shot);
  if (!read) return ::testing::AssertionFailure() << err;
  if (w != 128 || h != 128) return ::testing::AssertionFailure() << w << " x " << h;
  std::memcpy(vScreenMem[0], px->data(), sizeof vScreenMem[0]);
  return ::testing::AssertionSuccess();
}

// The lines of screen 0 found at each top from `from` to `to`, in a font, ink and paper.
inline std::set<std::string> LinesAt(u8 font, const std::u16string& chars, int from, int to, u16 ink, u16 paper) {
  std::set<std::string> out;
  for (int top = from; top < to; ++top) {
    std::string line;
    for (const auto& b : look_rig::FindGlyphsInColours(font, chars, {top}, ink, paper))
      line += static_cast<char>(b.code);
    if (!line.empty()) out.insert(line);
  }
  return out;
}

// A run with a picture of the panel every `every` of simulated time: each picture's time, file and
// the panel's count of pixels written up to it (printed by the handset beside each picture).
struct Shot {
  long ms;
  std::filesystem::path file;
  unsigned long long written;
};
inline ::testing::AssertionResult ShotsEvery(const std::string& args, const std::string& every,
                                             std::vector<Shot>* shots, const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  HandsetRun r = run_handset(args + " --screenshot-every " + every + " " + dir.string());
  if (r.status != 0) return ::testing::AssertionFailure() << r.all;
  std::istringstream in(r.all);
  std::string line;
  while (std::getline(in, line)) {
    char name[64];
    unsigned n = 0;
    unsigned long long ms = 0, written = 0;
    if (std::sscanf(line.c_str(), "screenshot screen-%5u-%10llums.png: %llu pixels written", &n, &ms, &written) != 3)
      continue;
    std::snprintf(name, sizeof name, "screen-%05u-%010llums.png", n, ms);
    shots->push_back({static_cast<long>(ms), dir / name, written});
  }
  if (shots->empty()) return ::testing::AssertionFailure() << "no picture reported\n" << r.all;
  return ::testing::AssertionSuccess();
}
