// The radio environment of `handset` when a real network is behind it:
// --air osmo:CELL[;CELL...] bridges the board's air to virtual base stations
// speaking GSMTAP (osmo-bts-virtual's virtual Um on the loopback interface's
// multicast groups), one a cell.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/clock.h"

namespace app {

// Consumes --air and its value; false when argv[i] is not it. Sets `error` for a bad value.
bool air_parse_option(int argc, char** argv, int& i, std::string* error);
void air_usage(std::FILE* f);
// The option's own values: "osmo:" followed by cells separated by ';', each of
// comma-separated items, each key at most once but for timed levels:
//   arfcn=0..1023, bsic=0..63, level=-120..-10 (dBm; defaults 868, 63, -60 for
//   the first cell; a further cell needs its own arfcn),
//   level@TIME=DBM   the level from TIME after the start on (a duration, e.g. 30s),
//   down=ADDR:PORT   where the cell's base station sends its downlink (239.193.23.1:4729),
//   up=ADDR:PORT     where it listens for the uplink (239.193.23.2:4729).
// At most 8 cells, each ARFCN once.
struct OsmoCell {
  unsigned arfcn = 868;
  unsigned bsic = 63;
  int level_dbm = -60;
  struct Step {
    board::Cycles at;
    int level_dbm;
  };
  std::vector<Step> steps;  // in time order, each time once
  std::string down_address = "239.193.23.1";
  std::uint16_t down_port = 4729;
  std::string up_address = "239.193.23.2";
  std::uint16_t up_port = 4729;
};
struct OsmoAir {
  static constexpr std::size_t kMaxCells = 8;
  std::vector<OsmoCell> cells;
};
bool parse_osmo_air(const std::string& text, OsmoAir* out, std::string* error);
// Whether a bridge was asked for (it runs in real time only).
bool air_bridged();
// Opens the bridge and puts the cells on the board's air; false with a message.
bool air_attach();
// Prints what crossed the bridge.
void air_finish();

}  // namespace app
