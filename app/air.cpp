// The GSMTAP bridge of `handset` (see air.h).
#include "air.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/air.h"
#include "board/board.h"
#include "board/gsmtap_bridge.h"
#include "options.h"

namespace app {

namespace {

// These three are filled in order: air_parse_option stores the cells in g_osmo and sets this flag,
// air_attach creates g_bridge, and number_early and air_finish use it. The flag is raised only
// after a value has parsed whole, so air_attach can rely on at least one cell.
bool g_bridged = false;
OsmoAir g_osmo;
std::unique_ptr<board::GsmtapBridge> g_bridge;

// A whole decimal number (optionally negative) within [lo, hi].
bool number(const std::string& v, long lo, long hi, long* out) {
  // Six characters hold every bound used here, sign included ("-120", "65535"), and keep strtol
  // far from overflow.
  if (v.empty() || v.size() > 6) return false;
  char* end = nullptr;
  const long x = std::strtol(v.c_str(), &end, 10);
  // Text left after the digits ("12x") is refused, and *out is written only on success.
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
  // Queues itself one frame ahead until the bridge is numbered; after that nothing more is queued
  // from here.
  b.events.at(b.events.now() + board::kCyclesPerFrame, number_early);
}

}  // namespace

namespace {

// "ADDR:PORT": an IPv4 address and a port 1..65535.
bool endpoint(const std::string& v, std::string* address, std::uint16_t* port) {
  // Splits at the last colon. An address that itself holds a colon then fails the IPv4 check
  // below.
  const std::size_t colon = v.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string a = v.substr(0, colon);
  long p = 0;
  in_addr probe{};
  // inet_pton only checks the address, which is kept as text. Both parts must pass before either
  // output is written.
  if (::inet_pton(AF_INET, a.c_str(), &probe) != 1 || !number(v.substr(colon + 1), 1, 65535, &p)) return false;
  *address = a;
  *port = static_cast<std::uint16_t>(p);
  return true;
}

// One cell's comma-separated items; `first` is whether its ARFCN may be left to the default.
bool parse_cell(const std::string& text, bool first, OsmoCell* out, std::string* error) {
  OsmoCell c;
  // Each key is stored between commas, so a lookup of ",level," does not match an earlier
  // "level@30s".
  std::string seen;  // the keys given so far, each once
  std::size_t at = 0;
  // The bound includes text.size() so that a trailing comma yields one more, empty item, which
  // ends as a bad item. With '<' the loop would stop there and accept it.
  while (at <= text.size()) {
    std::size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(at, comma - at);
    at = comma + 1;
    if (item.empty() && comma == text.size() && text.empty()) break;  // a cell of defaults
    const std::size_t eq = item.find('=');
    // An item without '=' becomes a key with an empty value, which number() and endpoint() both
    // refuse.
    const std::string key = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
    long x = 0;
    // Timed levels are left out of this list because they may repeat; their times are compared
    // further down instead.
    if ((key == "arfcn" || key == "bsic" || key == "level" || key == "down" || key == "up") &&
        seen.find("," + key + ",") != std::string::npos) {
      *error = "--air: '" + key + "' given twice";
      return false;
    }
    seen += "," + key + ",";
    // The range check is part of the condition, so "arfcn=2000" matches no branch and falls
    // through to the bad item message, which lists the ranges.
    if (key == "arfcn" && number(value, 0, 1023, &x)) {
      c.arfcn = static_cast<unsigned>(x);
    } else if (key == "bsic" && number(value, 0, 63, &x)) {
      c.bsic = static_cast<unsigned>(x);
    } else if (key == "level" && number(value, -120, -10, &x)) {
      c.level_dbm = static_cast<int>(x);
    } else if (key.compare(0, 6, "level@") == 0 && number(value, -120, -10, &x)) {
      // The time is part of the key: "level@30s=-90" splits at '=' into "level@30s" and "-90", and
      // the duration starts after the six characters of "level@".
      board::Cycles when = 0;
      std::string why;
      if (!parse_duration(key.c_str() + 6, &when, &why)) {
        *error = "--air: bad item '" + item + "': " + why;
        return false;
      }
      // Times are compared in cycles, so two spellings of the same moment count as duplicates.
      for (const OsmoCell::Step& s : c.steps) {
        if (s.at == when) {
          *error = "--air: two levels at the same time in '" + item + "'";
          return false;
        }
      }
      if (c.steps.size() >= 16) {
        *error = "--air: at most 16 timed levels a cell";
        return false;
      }
      c.steps.push_back({when, static_cast<int>(x)});
    } else if (key == "down" && endpoint(value, &c.down_address, &c.down_port)) {
    } else if (key == "up" && endpoint(value, &c.up_address, &c.up_port)) {
    } else {
      *error = "--air: bad item '" + item +
               "' (arfcn=0..1023, bsic=0..63, level=-120..-10, level@TIME=DBM, down=ADDR:PORT, up=ADDR:PORT)";
      return false;
    }
    if (comma == text.size()) break;
  }
  // Only the first cell may fall back to the default ARFCN; a further cell doing so could collide
  // with it.
  if (!first && seen.find(",arfcn,") == std::string::npos) {
    *error = "--air: a further cell needs its arfcn";
    return false;
  }
  // Items may come in any order, but OsmoCell promises its steps in time order. Equal times were
  // refused above, so the order is unique.
  std::sort(c.steps.begin(), c.steps.end(),
            [](const OsmoCell::Step& a, const OsmoCell::Step& b) { return a.at < b.at; });
  *out = c;
  return true;
}

}  // namespace

bool parse_osmo_air(const std::string& text, OsmoAir* out, std::string* error) {
  static const std::string kPrefix = "osmo:";
  if (text.compare(0, kPrefix.size(), kPrefix) != 0) {
    *error = "--air: only 'osmo:' is known";
    return false;
  }
  // Cells are gathered in a local and copied out at the end, so a refused value leaves *out as it
  // was.
  OsmoAir a;
  std::size_t at = kPrefix.size();
  for (;;) {
    std::size_t semi = text.find(';', at);
    if (semi == std::string::npos) semi = text.size();
    const std::string part = text.substr(at, semi - at);
    // An empty part passes only when it is the whole value: "osmo:" alone gives one cell of
    // defaults. "osmo:arfcn=1;" fails because a cell already exists, and "osmo:;arfcn=1" because a
    // separator follows.
    if (part.empty() && (semi < text.size() || !a.cells.empty())) {
      *error = "--air: an empty cell (cells are separated by ';')";
      return false;
    }
    if (a.cells.size() >= OsmoAir::kMaxCells) {
      *error = "--air: at most " + std::to_string(OsmoAir::kMaxCells) + " cells";
      return false;
    }
    OsmoCell c;
    if (!parse_cell(part, a.cells.empty(), &c, error)) return false;
    // Defaults take part in this comparison: "osmo:bsic=1;arfcn=868" is refused, since the first
    // cell already has 868.
    for (const OsmoCell& o : a.cells) {
      if (o.arfcn == c.arfcn) {
        *error = "--air: ARFCN " + std::to_string(c.arfcn) + " given for two cells";
        return false;
      }
    }
    a.cells.push_back(c);
    if (semi == text.size()) break;
    at = semi + 1;
  }
  *out = a;
  return true;
}

// True means the option was recognised, even when its value is missing or bad, so the caller must
// look at *error as well.
bool air_parse_option(int argc, char** argv, int& i, std::string* error) {
  if (std::strcmp(argv[i], "--air") != 0) return false;
  if (i + 1 >= argc) {
    *error = "--air needs a value (osmo:arfcn=N,bsic=N,level=DBM[;...])";
    return true;
  }
  // Leaves i on the value, not past it; the caller's own step moves to the next argument.
  if (parse_osmo_air(argv[++i], &g_osmo, error)) g_bridged = true;
  return true;
}

void air_usage(std::FILE* f) {
  std::fputs(
      "  --air osmo:arfcn=N,bsic=N,level=DBM[,level@TIME=DBM...][,down=ADDR:PORT][,up=ADDR:PORT][;CELL...]\n"
      "                  bridge the air to virtual base stations (osmo-bts-virtual), one a cell\n"
      "                  (';' between cells, at most 8): downlink GSMTAP on 239.193.23.1:4729, uplink to\n"
      "                  239.193.23.2:4729 over lo unless down=/up= name the cell's own; its blocks are\n"
      "                  told apart by ARFCN, the uplink goes to the cell it is sent on; the cell's\n"
      "                  FCCH/SCH are made from ARFCN, BSIC and level (default 868, 63, -60), and\n"
      "                  level@TIME changes the level at that time of the run; runs in real time\n"
      "                  (implies --realtime)\n",
      f);
}

bool air_bridged() { return g_bridged; }

bool air_attach() {
  // Without --air there is nothing to open, and that counts as success.
  if (!g_bridged) return true;
  g_bridge = std::make_unique<board::GsmtapBridge>();
  std::string error;
  // The first cell's endpoints open the bridge; the loop below then attaches every cell, this one
  // included, with its own link.
  const OsmoCell& first = g_osmo.cells.at(0);
  board::GsmtapBridge::Config config;
  config.downlink_address = first.down_address;
  config.downlink_port = first.down_port;
  config.uplink_address = first.up_address;
  config.uplink_port = first.up_port;
  if (!g_bridge->open(config, &error)) {
    std::fprintf(stderr, "handset: --air: %s\n", error.c_str());
    return false;
  }
  board::Board& b = board::the_board();
  for (const OsmoCell& c : g_osmo.cells) {
    board::AirCell cell;
    // The narrowing casts lose nothing: parse_cell has limited the values to 0..1023, 0..63 and
    // -120..-10.
    cell.arfcn = static_cast<std::uint16_t>(c.arfcn);
    cell.bsic = static_cast<std::uint8_t>(c.bsic);
    cell.level_dbm = static_cast<std::int16_t>(c.level_dbm);
    board::GsmtapBridge::Link link;
    link.downlink_address = c.down_address;
    link.downlink_port = c.down_port;
    link.uplink_address = c.up_address;
    link.uplink_port = c.up_port;
    if (!g_bridge->attach(board::air_board(), cell, link, &error)) {
      std::fprintf(stderr, "handset: --air: cell %u cannot be put on the air: %s\n", c.arfcn, error.c_str());
      return false;
    }
    // The cell's timed levels: the level steps there, as a handset walking away from its base station hears it.
    for (const OsmoCell::Step& s : c.steps) {
      // The event runs long after this loop has ended, so it captures copies of the two values and
      // no reference to cell or s.
      const std::uint16_t arfcn = cell.arfcn;
      const int level = s.level_dbm;
      // Step times count from the moment of attaching, while the printed time is the board clock's
      // own reading.
      b.events.at(b.events.now() + s.at, [arfcn, level] {
        board::air_board().set_level(arfcn, static_cast<std::int16_t>(level));
        board::Board& now = board::the_board();
        std::printf("air: arfcn %u level %d dBm at %.3f s\n", static_cast<unsigned>(arfcn), level,
                    static_cast<double>(now.events.now()) / board::kCyclesPerSecond);
        // Flushed so that the line appears at once even when stdout is a pipe.
        std::fflush(stdout);
      });
    }
  }
  // The first poll comes one frame from now; number_early keeps itself going from there.
  b.events.at(b.events.now() + board::kCyclesPerFrame, number_early);
  return true;
}

// Does nothing when air_attach never created a bridge. The counters are read before the bridge is
// closed.
void air_finish() {
  if (!g_bridge) return;
  std::printf("\nair bridge: %zu datagrams sent, %zu received datagrams refused\n", g_bridge->sent(),
              g_bridge->refused());
  board::air_board().set_capture_tagger(nullptr);
  g_bridge->close();
}

}  // namespace app
