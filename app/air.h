// The radio environment of `handset` when a real network is behind it:
// --air osmo:arfcn=N,bsic=N,level=DBM bridges the board's air to a virtual base
// station speaking GSMTAP (osmo-bts-virtual's virtual Um on the loopback
// interface's multicast groups).
#pragma once

#include <cstdio>
#include <string>

namespace app {

// Consumes --air and its value; false when argv[i] is not it. Sets `error` for a bad value.
bool air_parse_option(int argc, char** argv, int& i, std::string* error);
void air_usage(std::FILE* f);
// The option's own values: "osmo:" followed by comma-separated arfcn=0..1023,
// bsic=0..63 and level=-120..-10 (dBm), each optional (defaults 868, 63, -60).
struct OsmoAir {
  unsigned arfcn = 868;
  unsigned bsic = 63;
  int level_dbm = -60;
};
bool parse_osmo_air(const std::string& text, OsmoAir* out, std::string* error);
// Whether a bridge was asked for (it runs in real time only).
bool air_bridged();
// Opens the bridge and puts the cell on the board's air; false with a message.
bool air_attach();
// Prints what crossed the bridge.
void air_finish();

}  // namespace app
