// The GSMTAP bridge of `handset` (see air.h).
#include "air.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/air.h"
#include "board/board.h"
#include "board/gsmtap_bridge.h"

namespace app {

namespace {

bool g_bridged = false;
OsmoAir g_osmo;
std::unique_ptr<board::GsmtapBridge> g_bridge;

// A whole decimal number (optionally negative) within [lo, hi].
bool number(const std::string& v, long lo, long hi, long* out) {
  if (v.empty() || v.size() > 6) return false;
  char* end = nullptr;
  const long x = std::strtol(v.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || x < lo || x > hi) return false;
  *out = x;
  return true;
}

// Takes what the network sent once a frame until its first block numbers the
// cell's frames. This runs in the first frames of the paced run, long before
// layer 1 reads the cell's synchronisation burst, so the frame number it
// synthesises is already the network's.
void number_early() {
  if (!g_bridge) return;
  g_bridge->poll();
  if (g_bridge->numbered()) return;
  board::Board& b = board::the_board();
  b.events.at(b.events.now() + board::kCyclesPerFrame, number_early);
}

}  // namespace

bool parse_osmo_air(const std::string& text, OsmoAir* out, std::string* error) {
  static const std::string kPrefix = "osmo:";
  if (text.compare(0, kPrefix.size(), kPrefix) != 0) {
    *error = "--air: only 'osmo:' is known";
    return false;
  }
  OsmoAir a;
  std::string seen;  // the keys given so far, each once
  std::size_t at = kPrefix.size();
  while (at < text.size()) {
    std::size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(at, comma - at);
    at = comma + 1;
    const std::size_t eq = item.find('=');
    const std::string key = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
    long x = 0;
    if ((key == "arfcn" || key == "bsic" || key == "level") && seen.find("," + key + ",") != std::string::npos) {
      *error = "--air: '" + key + "' given twice";
      return false;
    }
    seen += "," + key + ",";
    if (key == "arfcn" && number(value, 0, 1023, &x)) {
      a.arfcn = static_cast<unsigned>(x);
    } else if (key == "bsic" && number(value, 0, 63, &x)) {
      a.bsic = static_cast<unsigned>(x);
    } else if (key == "level" && number(value, -120, -10, &x)) {
      a.level_dbm = static_cast<int>(x);
    } else {
      *error = "--air: bad item '" + item + "' (arfcn=0..1023, bsic=0..63, level=-120..-10)";
      return false;
    }
  }
  *out = a;
  return true;
}

bool air_parse_option(int argc, char** argv, int& i, std::string* error) {
  if (std::strcmp(argv[i], "--air") != 0) return false;
  if (i + 1 >= argc) {
    *error = "--air needs a value (osmo:arfcn=N,bsic=N,level=DBM)";
    return true;
  }
  if (parse_osmo_air(argv[++i], &g_osmo, error)) g_bridged = true;
  return true;
}

void air_usage(std::FILE* f) {
  std::fputs(
      "  --air osmo:arfcn=N,bsic=N,level=DBM\n"
      "                  bridge the air to a virtual base station (osmo-bts-virtual): downlink\n"
      "                  GSMTAP on 239.193.23.1:4729, uplink to 239.193.23.2:4729 over lo; the cell's\n"
      "                  FCCH/SCH are made from ARFCN, BSIC and level (default 868, 63, -60); runs in\n"
      "                  real time (implies --realtime)\n",
      f);
}

bool air_bridged() { return g_bridged; }

bool air_attach() {
  if (!g_bridged) return true;
  g_bridge = std::make_unique<board::GsmtapBridge>();
  std::string error;
  if (!g_bridge->open(board::GsmtapBridge::Config{}, &error)) {
    std::fprintf(stderr, "handset: --air: %s\n", error.c_str());
    return false;
  }
  board::AirCell cell;
  cell.arfcn = static_cast<std::uint16_t>(g_osmo.arfcn);
  cell.bsic = static_cast<std::uint8_t>(g_osmo.bsic);
  cell.level_dbm = static_cast<std::int16_t>(g_osmo.level_dbm);
  if (!g_bridge->attach(board::air_board(), cell)) {
    std::fprintf(stderr, "handset: --air: the cell cannot be put on the air\n");
    return false;
  }
  board::Board& b = board::the_board();
  b.events.at(b.events.now() + board::kCyclesPerFrame, number_early);
  return true;
}

void air_finish() {
  if (!g_bridge) return;
  std::printf("\nair bridge: %zu datagrams sent, %zu received datagrams refused\n", g_bridge->sent(),
              g_bridge->refused());
  board::air_board().set_capture_tagger(nullptr);
  g_bridge->close();
}

}  // namespace app
