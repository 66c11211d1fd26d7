// The SIM card of `handset` (see sim.h).
#include "sim.h"

#include <cstring>
#include <filesystem>
#include <memory>

#include "board/host_file.h"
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
    if (error->empty() && g_opt.profile.empty()) *error = "--sim: empty file name";
    return true;
  }
  if (!std::strcmp(argv[i], "--no-sim")) {
    g_opt.none = true;
    return true;
  }
  if (!std::strcmp(argv[i], "--sim-capture")) {
    if (const char* v = value()) g_opt.capture = v;
    if (error->empty() && g_opt.capture.empty()) *error = "--sim-capture: empty file name";
    return true;
  }
  return false;
}

void sim_usage(std::FILE* f) {
  std::fputs(
      "  --sim FILE      the SIM card's profile (text, see README, a regular file of at most 4 MiB\n"
      "                  that may be written; a link is followed); changes are written back to it;\n"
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
    std::error_code ec;
    // A missing profile (or the missing target of a link) is made with the test card.
    const std::filesystem::path target = board::host_file_target(path);
    if (!std::filesystem::exists(target, ec) && !std::filesystem::is_symlink(target, ec)) {
      std::string why;
      std::FILE* out = board::open_host_output(target, false, &why);
      const std::string text = board::SimFiles::default_profile();
      bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
      if (out && std::fclose(out) != 0) ok = false;
      if (!ok) {
        std::fprintf(stderr, "handset: SIM profile %s: cannot be created%s%s\n", path.c_str(), why.empty() ? "" : ": ",
                     why.c_str());
        return false;
      }
    }
    // One handset at a time on a card: a second one would count attempts the
    // first overwrites.
    if (std::string why; !board::lock_host_file(path, &why)) {
      std::fprintf(stderr, "handset: SIM profile %s: %s; one handset at a time uses it\n", path.c_str(), why.c_str());
      return false;
    }
    // Temporaries of write-backs cut by a kill: no process writes this profile
    // now (the lock is ours), so they are leftovers.
    if (std::size_t n = board::remove_replacement_leftovers(path); n != 0)
      std::fprintf(stderr, "handset: SIM profile %s: removed %zu unfinished write-back%s beside it\n", path.c_str(), n,
                   n == 1 ? "" : "s");
    // Each PIN and PUK attempt is written back: a profile that cannot take it
    // is refused before the card is in the slot (and left as it is). The
    // check writes a whole write-back beside it, so a full disk fails here,
    // not at the first code; with room for the most the text can grow by (an
    // unblock counter's second digit, "disabled" after CHV1).
    if (!files.load_file(path, &error)) {
      std::fprintf(stderr, "handset: SIM profile %s\n", error.c_str());
      return false;
    }
    constexpr std::size_t kGrowth = 64;
    if (std::string why; !board::check_replaceable(path, &why) ||
                         !board::check_replacement_fits(path, files.save_text() + std::string(kGrowth, '\n'), &why)) {
      std::fprintf(stderr, "handset: SIM profile %s: %s: the card's changes could not be kept\n", path.c_str(),
                   why.c_str());
      return false;
    }
  }
  g_card = std::make_shared<board::SimCard>(std::move(files));
  sim.insert(g_card);
  return true;
}

std::shared_ptr<board::SimCard> sim_card() { return g_card; }

}  // namespace app
