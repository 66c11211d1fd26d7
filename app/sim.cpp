// The SIM card of `handset` (see sim.h).
#include "sim.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "board/sim.h"
#include "board/sim_card.h"
#include "boot.h"

namespace app {

namespace {
struct Options {
  std::string profile;  // --sim FILE
  bool none = false;    // --no-sim
  std::string capture;  // --sim-capture FILE
} g_opt;
std::shared_ptr<board::SimCard> g_card;
}  // namespace

bool sim_parse_option(int argc, char** argv, int& i, std::string* error) {
  auto value = [&]() -> const char* {
    if (i + 1 >= argc) {
      *error = std::string(argv[i]) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  if (!std::strcmp(argv[i], "--sim")) {
    if (const char* v = value()) g_opt.profile = v;
    return true;
  }
  if (!std::strcmp(argv[i], "--no-sim")) {
    g_opt.none = true;
    return true;
  }
  if (!std::strcmp(argv[i], "--sim-capture")) {
    if (const char* v = value()) g_opt.capture = v;
    return true;
  }
  return false;
}

void sim_usage(std::FILE* f) {
  std::fputs(
      "  --sim FILE      the SIM card's profile (text, see README); changes are written back to it;\n"
      "                  a missing file is created with the default test card\n"
      "                  (default: the test card, kept in DIR/sim.txt with --state DIR, else in memory)\n"
      "  --no-sim        start with an empty SIM slot\n"
      "  --sim-capture FILE  write the card's commands and answers as GSMTAP records (pcap)\n",
      f);
}

bool sim_insert() {
  board::SimInterface& sim = board::sim_board();
  if (!g_opt.capture.empty() && !sim.capture(g_opt.capture)) {
    std::fprintf(stderr, "handset: cannot write %s\n", g_opt.capture.c_str());
    return false;
  }
  if (g_opt.none) return true;
  std::string path = g_opt.profile;
  if (path.empty() && !boot_state_dir().empty()) path = (std::filesystem::path(boot_state_dir()) / "sim.txt").string();
  board::SimFiles files;
  std::string error;
  if (path.empty()) {
    if (!files.load_text(board::SimFiles::default_profile(), &error)) {
      std::fprintf(stderr, "handset: default SIM profile: %s\n", error.c_str());
      return false;
    }
  } else {
    if (!std::filesystem::exists(path)) {
      std::ofstream out(path);
      out << board::SimFiles::default_profile();
      if (!out) {
        std::fprintf(stderr, "handset: cannot create the SIM profile %s\n", path.c_str());
        return false;
      }
    }
    if (!files.load_file(path, &error)) {
      std::fprintf(stderr, "handset: SIM profile %s\n", error.c_str());
      return false;
    }
  }
  g_card = std::make_shared<board::SimCard>(std::move(files));
  sim.insert(g_card);
  return true;
}

std::shared_ptr<board::SimCard> sim_card() { return g_card; }

}  // namespace app
