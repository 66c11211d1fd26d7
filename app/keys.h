// Keys for `handset`: a key script timed in simulated time (--keys) and, with
// --realtime, the PC keyboard in the terminal. Presses go to the board's key
// matrix; END is the power-management unit's on-key. The key events the editor
// process receives are printed as they arrive.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace app {

// Consumes --keys SCRIPT (may be given several times: the scripts run one
// after the other); returns false when argv[i] is not a key option.
bool keys_parse_option(int argc, char** argv, int& i, std::string* error);
void keys_usage(std::FILE* f);
// Checks the script; false with `error` set for an unknown key or step.
bool keys_check(std::string* error);
// Schedules the script on the board and, when `keyboard` is set and stdin is
// a terminal, starts reading the PC keyboard (prints the key map).
void keys_attach(bool keyboard);
// Gives the terminal back (also called before the program ends on its own).
void keys_restore_terminal();
// A short press of the key named `name` (board::find_key's names), from any thread; false for an
// unknown name.
bool keys_tap(const char* name);

// One step of a key script, exposed for tests.
struct KeyStep {
  enum class Kind { kPress, kLong, kDown, kUp, kWait } kind;
  std::string key;     // board key name (not for kWait)
  double seconds = 0;  // kWait: the pause
};
// Parses "1 2 3 SEND wait:2s END long:CLEAR down:UP wait:500ms up:UP".
bool keys_parse_script(const std::string& script, std::vector<KeyStep>* steps, std::string* error);

}  // namespace app
