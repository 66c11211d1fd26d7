// Power-on, reset and start-mode options of `handset` (the board's system
// devices, the state directory, the crash log listing).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace app {

// Consumes the option at argv[i] (and its value) when it is one of these;
// returns false when it is not. Sets `error` for a bad value.
bool boot_parse_option(int argc, char** argv, int& i, std::string* error);
void boot_usage(std::FILE* f);
// Powers the board on (state directory, power-on cause, reset action, UART0
// endpoint, start-mode answer). Returns false with a message on failure.
bool boot_power_on(int argc, char** argv);
// UART0 as a PC's modem line: DTR held up from power-on, the boot's start-mode handshake
// answered with the normal start; `line_ready` runs (at task level) once the start-up has run and
// the line is the PC's. Call before boot_start.
void boot_modem_line(std::function<void()> line_ready);
// Runs the reset vector: start-up, handshake, the kernel. Returns when the
// board halts.
void boot_start();
// Follows the environment manager's start sequence (call before boot_start) and
// prints one line saying that it completed or where it stopped.
void boot_watch_start_sequence();
void boot_report_start_sequence();
// `--crash-log`: true when the listing was asked for (it has been printed).
bool boot_list_crash_log_requested();
int boot_list_crash_log(const std::string& image);
// The state directory of --state (empty without it).
std::string boot_state_dir();
// The flash image file: DIR/flash.img with --state DIR unless --flash named one.
// Makes the state directory; false with a message when it cannot be used.
bool boot_flash_image(const char* option_value, bool given, std::string* image);
// One handset at a time on what it keeps: an exclusive lock on the state
// directory and the flash image (when it exists; call again once it is
// attached, so that a new image is locked too), kept across the program's
// restart. False with one line on stderr when another process holds one.
bool boot_lock_kept_files(const std::string& image);
// Notes what the attached flash holds before the start (for the report of a
// damaged parameter store).
void boot_note_flash_content();

}  // namespace app
