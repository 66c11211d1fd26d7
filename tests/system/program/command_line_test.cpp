// The command lines of `handset` and the trace reader: every bad value gets a
// message of its own and a non-zero exit, never a run on something else, a
// hang, an abort or undefined behaviour; every path that is not a usable image
// or state directory is refused and left as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "board/sim_card.h"
#include "program_rig.h"

namespace {

using program_test::Result;
using program_test::run;
namespace fs = std::filesystem;

constexpr int kUsage = 2;    // a bad command line
constexpr int kRefused = 1;  // a path that cannot be used

struct Case {
  const char* name;
  const char* tool;  // "app/handset" or the trace reader
  std::vector<std::string> args;
  int code;
  const char* message;                        // part of standard error
  std::function<void(const fs::path&)> make;  // files the case needs, in its directory
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const char* const H = "app/handset";
const char* const R = "tools/tracereader/tracereader";

// The test card's profile with the statement beginning `word` replaced by `line`, as d/sim.txt.
std::function<void(const fs::path&)> profile(const std::string& word, const std::string& line) {
  return [word, line](const fs::path& d) {
    std::string text = board::SimFiles::default_profile();
    const auto at = text.find("\n" + word) + 1;
    text.replace(at, text.find('\n', at) - at, line);
    std::ofstream(d / "sim.txt") << text;
  };
}
void fifo(const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }
// A sparse file of `bytes`: costs no disk.
void sparse(const fs::path& p, std::uintmax_t bytes) {
  std::ofstream(p) << "";
  fs::resize_file(p, bytes);
}

const Case kCases[] = {
    // Durations: finite, non-negative, representable.
    {"for_inf", H, {"--for", "inf"}, kUsage, "handset: --for: duration 'inf' is not a finite number", {}},
    {"for_nan", H, {"--for", "nan"}, kUsage, "handset: --for: duration 'nan' is not a finite number", {}},
    {"for_1e99h", H, {"--for", "1e99h"}, kUsage, "handset: --for: duration '1e99h' is too long", {}},
    {"for_1e300", H, {"--for", "1e300"}, kUsage, "handset: --for: duration '1e300' is too long", {}},
    // 2^64 microseconds.
    {"for_2e64us", H, {"--for", "18446744073709551616us"}, kUsage, "is too long", {}},
    {"for_negative", H, {"--for", "-1s"}, kUsage, "handset: --for: duration '-1s' is negative", {}},
    {"for_unknown_unit", H, {"--for", "5days"}, kUsage, "has an unknown unit", {}},
    {"for_empty", H, {"--for", ""}, kUsage, "handset: --for: duration '' does not start with a number", {}},
    {"for_missing", H, {"--for"}, kUsage, "handset: --for needs a duration", {}},
    // A value joined with '=' is the same value.
    {"for_joined_1e99h", H, {"--for=1e99h"}, kUsage, "handset: --for: duration '1e99h' is too long", {}},
    {"for_joined_empty", H, {"--for="}, kUsage, "handset: --for: duration '' does not start with a number", {}},
    {"for_joined_twice", H, {"--for=1s", "--for", "2s"}, kUsage, "handset: --for is given twice", {}},
    // Endpoints: tcp:PORT with a whole port number, or pty.
    {"trace_tcp_abc",
     H,
     {"--trace", "tcp:abc"},
     kUsage,
     "handset: --trace: endpoint 'tcp:abc': port 'abc' is not a number",
     {}},
    {"trace_tcp_empty", H, {"--trace", "tcp:"}, kUsage, "handset: --trace: endpoint 'tcp:' has no port number", {}},
    {"trace_tcp_junk", H, {"--trace", "tcp:21777junk"}, kUsage, "port '21777junk' is not a number", {}},
    {"trace_tcp_zero", H, {"--trace", "tcp:0"}, kUsage, "port 0 is not from 1 to 65535", {}},
    {"trace_tcp_65536", H, {"--trace", "tcp:65536"}, kUsage, "port 65536 is not from 1 to 65535", {}},
    {"trace_empty", H, {"--trace", ""}, kUsage, "handset: --trace: empty endpoint", {}},
    {"trace_unknown", H, {"--trace", "udp:5000"}, kUsage, "handset: --trace: unknown endpoint 'udp:5000'", {}},
    {"trace_missing", H, {"--trace"}, kUsage, "handset: --trace needs an endpoint", {}},
    {"uart0_tcp_abc", H, {"--uart0", "tcp:abc"}, kUsage, "handset: --uart0: endpoint 'tcp:abc'", {}},
    {"uart0_missing", H, {"--uart0"}, kUsage, "handset: --uart0 needs an endpoint", {}},
    // Other missing or bad values.
    {"flash_missing", H, {"--flash"}, kUsage, "handset: --flash needs an image file name", {}},
    {"gsmtap_missing", H, {"--gsmtap"}, kUsage, "handset: --gsmtap needs a file name", {}},
    {"gsmtap_empty", H, {"--gsmtap", ""}, kUsage, "handset: --gsmtap: empty file name", {}},
    {"audio_out_missing", H, {"--audio-out"}, kUsage, "handset: --audio-out needs a directory", {}},
    {"audio_out_empty", H, {"--audio-out", ""}, kUsage, "handset: --audio-out: empty directory name", {}},
    {"audio_out_file",
     H,
     {"--audio-out", "file"},
     kRefused,
     "handset: --audio-out: cannot use directory 'file'",
     [](const fs::path& d) { std::ofstream(d / "file") << "x"; }},
    {"flash_empty", H, {"--flash", ""}, kUsage, "handset: --flash: empty file name", {}},
    {"state_missing", H, {"--state"}, kUsage, "handset: --state needs a directory", {}},
    {"state_empty", H, {"--state", ""}, kUsage, "handset: --state: empty directory name", {}},
    {"start_mode_missing", H, {"--start-mode"}, kUsage, "handset: --start-mode needs a mode", {}},
    {"start_mode_unknown", H, {"--start-mode", "fast"}, kUsage, "handset: --start-mode: unknown mode 'fast'", {}},
    {"power_on_missing", H, {"--power-on"}, kUsage, "handset: --power-on needs a cause", {}},
    {"power_on_unknown", H, {"--power-on", "solar"}, kUsage, "handset: --power-on: unknown cause 'solar'", {}},
    {"battery_missing", H, {"--battery"}, kUsage, "handset: --battery needs a voltage", {}},
    {"battery_high", H, {"--battery", "9V"}, kUsage, "handset: --battery: 9V is outside 2.5-5 V", {}},
    {"battery_nan", H, {"--battery", "nanV"}, kUsage, "handset: --battery: nanV is outside 2.5-5 V", {}},
    {"battery_unit", H, {"--battery", "3.7"}, kUsage, "handset: --battery: '3.7' is not a voltage", {}},
    {"charger_missing", H, {"--charger"}, kUsage, "handset: --charger needs on@TIME or off@TIME", {}},
    {"charger_bad", H, {"--charger", "maybe@1s"}, kUsage, "handset: --charger: 'maybe@1s' is not on@TIME", {}},
    {"charger_no_time", H, {"--charger", "on"}, kUsage, "handset: --charger: 'on' is not on@TIME", {}},
    {"trace_log_missing", H, {"--trace-log"}, kUsage, "handset: --trace-log needs a file name", {}},
    {"trace_capture_empty", H, {"--trace-capture", ""}, kUsage, "handset: --trace-capture: empty file name", {}},
    {"trace_cmd_missing", H, {"--trace-cmd"}, kUsage, "handset: --trace-cmd needs a command", {}},
    {"trace_cmd_huge_process",
     H,
     {"--trace-cmd", "sys-on 99999999999999999999 2 2"},
     kUsage,
     "handset: --trace-cmd:",
     {}},
    {"raise_error_missing", H, {"--raise-error"}, kUsage, "handset: --raise-error needs CODE@TIME", {}},
    {"raise_error_bad_code",
     H,
     {"--raise-error", "0x123456789@1s"},
     kUsage,
     "code '0x123456789' is not a 32-bit number",
     {}},
    {"raise_error_bad_time", H, {"--raise-error", "0x11@nan"}, kUsage, "handset: --raise-error: duration 'nan'", {}},
    {"unknown_option", H, {"--fast"}, kUsage, "handset: unknown option '--fast'", {}},
    // Flash image paths: only a regular file (or a new one in an existing directory).
    {"flash_directory",
     H,
     {"--flash", ".", "--for", "1ms"},
     kRefused,
     "handset: flash image .: is a directory, not an image file",
     {}},
    // A device, reached through a link of the case's own: a regression renames the link, never /dev/null.
    {"flash_device",
     H,
     {"--flash", "null", "--for", "1ms"},
     kRefused,
     "handset: flash image null: is a device",
     [](const fs::path& d) { fs::create_symlink("/dev/null", d / "null"); }},
    {"flash_fifo",
     H,
     {"--flash", "fifo", "--for", "1ms"},
     kRefused,
     "handset: flash image fifo: is a FIFO",
     [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0644), 0); }},
    {"flash_missing_directory",
     H,
     {"--flash", "nodir/flash.img", "--for", "1ms"},
     kRefused,
     "handset: flash image nodir/flash.img: directory nodir does not exist",
     {}},
    {"state_is_a_file",
     H,
     {"--state", "file", "--for", "1ms"},
     kRefused,
     "handset: --state file: not a directory",
     [](const fs::path& d) { std::ofstream(d / "file") << "x"; }},
    {"state_below_a_file",
     H,
     {"--state", "file/state", "--for", "1ms"},
     kRefused,
     "handset: --state file/state: cannot create the directory",
     [](const fs::path& d) { std::ofstream(d / "file") << "x"; }},
    {"state_flash_is_a_directory",
     H,
     {"--state", "st", "--for", "1ms"},
     kRefused,
     "handset: flash image st/flash.img: is a directory",
     [](const fs::path& d) { fs::create_directories(d / "st" / "flash.img"); }},
    {"crash_log_of_a_directory",
     H,
     {"--crash-log", "--flash", "."},
     kRefused,
     "handset: flash image .: not an image file",
     {}},
    // The trace reader's frame count.
    {"reader_quit_after_abc",
     R,
     {"--quit-after", "abc", "x.bin"},
     kUsage,
     "tracereader: --quit-after: 'abc' is not a number",
     {}},
    {"reader_quit_after_huge",
     R,
     {"--quit-after", "99999999999999999999", "x.bin"},
     kUsage,
     "tracereader: --quit-after: '99999999999999999999' is not a number",
     {}},
    {"reader_quit_after_zero", R, {"--quit-after", "0", "x.bin"}, kUsage, "tracereader: --quit-after: '0'", {}},
    {"reader_quit_after_negative", R, {"--quit-after", "-5", "x.bin"}, kUsage, "tracereader: --quit-after: '-5'", {}},
    {"reader_process_huge",
     R,
     {"-p", "99999999999999999999", "x.bin"},
     kUsage,
     "tracereader: unknown process '99999999999999999999'",
     {}},
    // Options that contradict each other or need another: one line naming both.
    {"no_sim_with_sim",
     H,
     {"--no-sim", "--sim", "x.txt"},
     kUsage,
     "handset: --no-sim and --sim contradict each other",
     {}},
    {"no_sim_with_pin",
     H,
     {"--no-sim", "--register", "--pin", "1234"},
     kUsage,
     "handset: --no-sim and --pin contradict",
     {}},
    {"pin_alone", H, {"--pin", "1234"}, kUsage, "handset: --pin needs --register", {}},
    {"call_alone", H, {"--call", "1002"}, kUsage, "handset: --call needs --register", {}},
    {"gprs_alone", H, {"--gprs"}, kUsage, "handset: --gprs needs --register", {}},
    {"switch_off_alone", H, {"--switch-off", "5s"}, kUsage, "handset: --switch-off needs --register", {}},
    {"gprs_and_gprs_only",
     H,
     {"--register", "--gprs", "--gprs-only"},
     kUsage,
     "handset: --gprs and --gprs-only contradict",
     {}},
    {"call_and_answer",
     H,
     {"--register", "--call", "1002", "--answer"},
     kUsage,
     "handset: --call and --answer contradict",
     {}},
    {"csd_test_alone", H, {"--csd-test", "1234"}, kUsage, "handset: --csd-test needs --register", {}},
    {"csd_test_with_at",
     H,
     {"--register", "--csd-test", "1234", "--at", "pty"},
     kUsage,
     "handset: --csd-test and --at contradict",
     {}},
    {"csd_test_letters", H, {"--csd-test", "12a4"}, kUsage, "handset: --csd-test: '12a4' is not a number to dial", {}},
    {"csd_test_zero_bytes", H, {"--csd-test", "1234,bytes=0"}, kUsage, "handset: --csd-test: bytes 1..16777216", {}},
    {"csd_test_unknown_item", H, {"--csd-test", "1234,end=now"}, kUsage, "unknown item 'end=now'", {}},
    {"air_key_twice", H, {"--air", "osmo:arfcn=1,arfcn=2"}, kUsage, "handset: --air: 'arfcn' given twice", {}},
    // The handset's own IP traffic rides a data call manager transaction.
    {"ping_alone", H, {"--ping", "3,100"}, kUsage, "handset: --ping needs --dcm-test", {}},
    {"ping_no_size", H, {"--ping", "3"}, kUsage, "handset: --ping COUNT,SIZE (COUNT 0..10000, SIZE 28..1500)", {}},
    {"udp_too_long", H, {"--udp", "1,1501"}, kUsage, "handset: --udp COUNT,SIZE (COUNT 0..10000, SIZE 28..1500)", {}},
    {"stream_sideways", H, {"--stream", "left,1,100"}, kUsage, "handset: --stream up|down,COUNT,SIZE", {}},
    {"http_get_no_path",
     H,
     {"--http-get", "10.0.0.1:80=page"},
     kUsage,
     "handset: --http-get A.B.C.D:PORT/PATH=FILE",
     {}},
    {"ggsn_tun_alone", H, {"--ggsn-tun", "gg0"}, kUsage, "handset: --ggsn-tun needs --net", {}},
    {"ggsn_tun_long_name",
     H,
     {"--ggsn-tun", "a-name-of-sixteen"},
     kUsage,
     "handset: --ggsn-tun: an interface name of 1 to 15 characters",
     {}},
    {"multislot_class_13", H, {"--multislot-class", "13"}, kUsage, "handset: --multislot-class 1..12", {}},
    // Numbers are decimal and whole.
    {"for_hex", H, {"--for", "0x10s"}, kUsage, "handset: --for: duration '0x10s' has an unknown unit", {}},
    {"for_leading_space", H, {"--for", " 5s"}, kUsage, "duration ' 5s' does not start with a number", {}},
    {"for_plus", H, {"--for", "+5s"}, kUsage, "duration '+5s' does not start with a number", {}},
    {"for_trailing_junk", H, {"--for", "5s "}, kUsage, "has an unknown unit", {}},
    {"sim_count_junk",
     H,
     {"--sim", "sim.txt", "--for", "1ms"},
     kRefused,
     "attempt count '3abc' is not a decimal number",
     profile("chv1 ", "chv1 1234 3abc")},
    {"sim_record_length_junk",
     H,
     {"--sim", "sim.txt", "--for", "1ms"},
     kRefused,
     "record length '28xyz' is not a decimal number",
     profile("ef 3f00/7f10/6f3a", "ef 3f00/7f10/6f3a linear 28xyz data=00")},
    // Answers to reset against ISO 7816-3.
    {"sim_atr_ts_0",
     H,
     {"--sim", "sim.txt", "--for", "1ms"},
     kRefused,
     "atr: TS must be 3b",
     profile("atr ", "atr 0000")},
    {"sim_atr_inverse_3b",
     H,
     {"--sim", "sim.txt", "--for", "1ms"},
     kRefused,
     "atr: TS does not match the convention",
     profile("convention ", "convention inverse")},
    {"sim_binary_line",
     H,
     {"--sim", "sim.txt", "--for", "1ms"},
     kRefused,
     "unknown statement '\\x01\\xfe'",
     profile("supply ", "\x01\xfe")},
    // Files the handset reads: regular files of bounded size, never waited on.
    {"sim_directory",
     H,
     {"--sim", ".", "--for", "1ms"},
     kRefused,
     "handset: SIM profile .: is a directory, not a file",
     {}},
    {"sim_device",
     H,
     {"--sim", "zero", "--for", "1ms"},
     kRefused,
     "handset: SIM profile zero: is a device, not a file",
     [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "zero"); }},
    {"sim_fifo",
     H,
     {"--sim", "fifo", "--for", "1ms"},
     kRefused,
     "handset: SIM profile fifo: is a FIFO",
     [](const fs::path& d) { fifo(d / "fifo"); }},
    {"sim_too_large",
     H,
     {"--sim", "big.txt", "--for", "1ms"},
     kRefused,
     "handset: SIM profile big.txt: is larger than 4 MiB",
     [](const fs::path& d) { sparse(d / "big.txt", (4u << 20) + 1); }},
    {"net_fifo",
     H,
     {"--net", "fifo", "--for", "1ms"},
     kRefused,
     "handset: --net fifo: is a FIFO",
     [](const fs::path& d) { fifo(d / "fifo"); }},
    {"net_too_large",
     H,
     {"--net", "big.txt", "--for", "1ms"},
     kRefused,
     "handset: --net big.txt: is larger than 1 MiB",
     [](const fs::path& d) { sparse(d / "big.txt", (1u << 20) + 1); }},
    {"state_blob_too_large",
     H,
     {"--state", "st", "--for", "1ms"},
     0,
     "board: state: st/pmu not used: is larger than 261 bytes",
     [](const fs::path& d) {
       fs::create_directories(d / "st");
       sparse(d / "st" / "pmu", 1u << 30);
     }},
    // Files the handset writes: refused up front when they cannot be made.
    {"gsmtap_fifo",
     H,
     {"--gsmtap", "fifo", "--for", "1ms"},
     kRefused,
     "handset: --gsmtap: cannot write 'fifo'",
     [](const fs::path& d) { fifo(d / "fifo"); }},
    {"trace_capture_fifo",
     H,
     {"--trace-capture", "fifo", "--for", "1ms"},
     kRefused,
     "handset: --trace-capture fifo: is a FIFO",
     [](const fs::path& d) { fifo(d / "fifo"); }},
    {"trace_log_fifo",
     H,
     {"--trace-log", "fifo", "--for", "1ms"},
     kRefused,
     "handset: --trace-log fifo: is a FIFO",
     [](const fs::path& d) { fifo(d / "fifo"); }},
    {"screenshot_directory",
     H,
     {"--screenshot", ".", "--for", "1ms"},
     kRefused,
     "handset: --screenshot .: not a file",
     {}},
    {"screenshot_missing_folder",
     H,
     {"--screenshot", "nodir/s.png", "--for", "1ms"},
     kRefused,
     "handset: --screenshot nodir/s.png: its directory does not exist",
     {}},
    {"screenshot_every_1us",
     H,
     {"--screenshot-every", "1us", "shots"},
     kUsage,
     "handset: --screenshot-every: the interval is at least 100ms",
     {}},
    {"screenshot_every_file",
     H,
     {"--screenshot-every", "1s", "file", "--for", "1ms"},
     kRefused,
     "handset: --screenshot-every file: cannot write pictures there",
     [](const fs::path& d) { std::ofstream(d / "file") << "x"; }},
    // Good command lines still run.
    {"good_run", H, {"--for", "1ms"}, 0, "", {}},
    {"good_run_new_state_directory", H, {"--for", "0.5ms", "--state", "new/dir"}, 0, "", {}},
    // An option of one value given twice: refused, never the last one winning unseen.
    {"for_twice", H, {"--for", "1s", "--for", "2s"}, kUsage, "handset: --for is given twice (it takes one value)", {}},
    {"flash_twice", H, {"--flash", "a.img", "--flash", "b.img"}, kUsage, "handset: --flash is given twice", {}},
    {"sim_twice", H, {"--sim", "a.txt", "--sim", "b.txt"}, kUsage, "handset: --sim is given twice", {}},
    {"trace_twice", H, {"--trace", "pty", "--trace", "tcp:5000"}, kUsage, "handset: --trace is given twice", {}},
    {"screenshot_every_twice",
     H,
     {"--screenshot-every", "1s", "a", "--screenshot-every", "2s", "b"},
     kUsage,
     "handset: --screenshot-every is given twice",
     {}},
    // The options that add up stay repeatable.
    {"keys_twice", H, {"--keys", "1", "--keys", "2", "--for", "1ms"}, 0, "", {}},
    {"charger_twice", H, {"--charger", "on@1ms", "--charger", "off@2ms", "--for", "3ms"}, 0, "", {}},
    {"trace_cmd_twice", H, {"--trace-cmd", "all-on 2 2", "--trace-cmd", "off", "--for", "1ms"}, 0, "", {}},
    // A port has one spelling: no leading zero.
    {"trace_tcp_leading_zeros",
     H,
     {"--trace", "tcp:00080"},
     kUsage,
     "handset: --trace: endpoint 'tcp:00080': port '00080' has a leading zero",
     {}},
    {"at_tcp_leading_zero", H, {"--at", "tcp:05000"}, kUsage, "handset: --at: endpoint 'tcp:05000': port '05000'", {}},
    {"iwf_tcp_leading_zero",
     H,
     {"--iwf", "tcp:0080"},
     kUsage,
     "handset: --iwf: endpoint 'tcp:0080': port '0080' has a leading zero",
     {}},
    {"iwf_tcp_zero", H, {"--iwf", "tcp:0"}, kUsage, "handset: --iwf: endpoint 'tcp:0': port 0 is not from 1", {}},
    {"report_missing", H, {"--report"}, kUsage, "handset: --report needs a file name", {}},
    {"report_empty", H, {"--report", ""}, kUsage, "handset: --report: empty file name", {}},
    {"report_directory",
     H,
     {"--report", "dir", "--for", "1ms"},
     kRefused,
     "handset: --report: cannot write 'dir'",
     [](const fs::path& d) { fs::create_directory(d / "dir"); }},
    {"console_missing", H, {"--console"}, kUsage, "handset: --console needs tcp:PORT", {}},
    {"console_pty", H, {"--console", "pty"}, kUsage, "handset: --console: 'pty' is not tcp:PORT", {}},
    {"console_tcp_zero", H, {"--console", "tcp:0"}, kUsage, "handset: --console: endpoint 'tcp:0': port 0", {}},
};

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, ExitCodeAndMessage) {
  const Case& c = GetParam();
  program_test::WorkDir dir;
  if (c.make) c.make(dir);
  Result r = run(dir, c.tool, c.args);
  EXPECT_EQ(r.code, c.code) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << "stderr: " << r.err;
  // A usage error of the handset is its line and the pointer to the help, nothing more.
  if (c.code == kUsage && std::string(c.tool) == H) {
    const std::size_t first = r.err.find('\n');
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(first + 1), "Try 'handset --help' for more information.\n") << r.err;
    EXPECT_EQ(r.err.compare(0, 9, "handset: "), 0) << r.err;
  }
  if (c.code != 0) {
    // Nothing was set aside or made in place of what was refused.
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".bad"), std::string::npos) << e.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLine, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// --version names the commit the program was built from (git describe's abbreviated hash, or
// "unknown" outside a clone) and runs nothing.
TEST(CommandLineVersion, NamesTheBuildsCommitAndRunsNothing) {
  program_test::WorkDir dir;
  Result r = run(dir, H, {"--version"});
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.out.rfind("handset ", 0), 0u) << r.out;
  const std::string id = r.out.substr(8);
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(id.back(), '\n');
  EXPECT_TRUE(id == "unknown\n" || id.find_first_not_of("0123456789abcdefgv.-dirty\n") == std::string::npos) << id;
  EXPECT_FALSE(fs::exists(dir / "handset-flash.img")) << "no run: no image made";
}

// --help: the options in the groups a user looks for, in this order, every option's text in one
// column (28) and no line wider than 100 characters; every option is in a group.
TEST(CommandLineHelp, OptionsInGroupsWithTheirTextsInOneColumn) {
  program_test::WorkDir dir;
  Result r = run(dir, H, {"--help"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.out.rfind("usage: handset [options]\n", 0), 0u) << r.out;
  // Each group with options the users name for it.
  const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
      {"Run:", {"--for", "--realtime", "--flash", "--report", "--version", "--help"}},
      {"Screen and keys:", {"--keys", "--screenshot"}},
      {"SIM:", {"--sim", "--no-sim"}},
      {"Network:", {"--net", "--register", "--gsmtap"}},
      {"Calls and messages:", {"--call", "--answer", "--sms", "--cb"}},
      {"Data:", {"--at", "--pdp-tun"}},
      {"Trace:", {"--trace", "--trace-log"}},
      {"Test hooks:", {"--csd-test", "--dcm-test", "--ppp-test", "--raise-error", "--stk-auto"}},
  };
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < r.out.size();) {
    const std::size_t end = r.out.find('\n', at);
    lines.push_back(r.out.substr(at, end - at));
    at = end + 1;
  }
  std::size_t g = 0;
  std::string group;
  std::vector<std::string> options_seen;
  for (const std::string& l : lines) {
    EXPECT_LE(l.size(), 100u) << l;
    if (!l.empty() && l.back() == ':' && l[0] != ' ') {
      ASSERT_LT(g, groups.size()) << "a group after the last one: " << l;
      EXPECT_EQ(l, groups[g].first) << "groups out of order";
      group = l;
      ++g;
      continue;
    }
    if (l.rfind("  --", 0) == 0) {
      ASSERT_FALSE(group.empty()) << "an option before the first group: " << l;
      const std::string option = l.substr(2, l.find(' ', 2) - 2);
      options_seen.push_back(group + option);
      // The text at column 28, or on the next lines when the option and its value are longer.
      const std::size_t gap = l.find("  ", 2);
      if (gap != std::string::npos) {
        EXPECT_EQ(l.find_first_not_of(' ', gap), 28u) << l;
      }
    } else if (!l.empty() && l[0] == ' ') {
      EXPECT_EQ(l.find_first_not_of(' '), 28u) << "a continuation line off the column: " << l;
    }
  }
  EXPECT_EQ(g, groups.size()) << "groups missing";
  for (const auto& [title, options] : groups)
    for (const std::string& o : options)
      EXPECT_NE(std::find(options_seen.begin(), options_seen.end(), title + o), options_seen.end())
          << o << " is not in " << title;
  EXPECT_EQ(r.out.find("\nOther:"), std::string::npos) << "an option in no group";
  EXPECT_TRUE(r.err.empty()) << r.err;
}

// The end-of-run report goes to standard error, or to --report's file; what the run says stays on
// standard output (a redirected run reads there as it goes: the output is line-buffered).
TEST(CommandLineReport, OnStandardErrorOrInItsFile) {
  program_test::WorkDir dir;
  Result r = run(dir, H, {"--for", "100ms"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("start sequence: "), std::string::npos) << r.out;
  for (const char* line : {"simulated time: ", "deep sleep: ", "task prio  stack(host)", "pool length clusters"}) {
    EXPECT_NE(r.err.find(line), std::string::npos) << line << " in: " << r.err;
    EXPECT_EQ(r.out.find(line), std::string::npos) << line << " in: " << r.out;
  }

  program_test::WorkDir dir2;
  Result f = run(dir2, H, {"--for", "100ms", "--report", "report.txt"});
  ASSERT_EQ(f.code, 0) << f.err;
  std::ifstream in(dir2 / "report.txt");
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file.rfind("simulated time: ", 0), 0u) << file;
  EXPECT_NE(file.find("task prio  stack(host)"), std::string::npos) << file;
  EXPECT_NE(f.out.find("start sequence: "), std::string::npos) << f.out;
  EXPECT_EQ(f.err.find("simulated time:"), std::string::npos) << f.err;
  EXPECT_EQ(f.out.find("simulated time:"), std::string::npos) << f.out;
}

// A refused FIFO, directory or device is left exactly as it was.
TEST(CommandLineFlash, RefusedPathsAreLeftAsTheyWere) {
  program_test::WorkDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  fs::create_directories(dir / "img");
  for (const char* p : {"fifo", "img"}) {
    auto before = fs::status(dir / p).type();
    Result r = run(dir, H, {"--flash", p, "--for", "1ms"});
    EXPECT_EQ(r.code, kRefused) << r.err;
    EXPECT_EQ(fs::status(dir / p).type(), before) << p;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// An image of the wrong size is set aside beside every earlier one.
TEST(CommandLineFlash, WrongSizeImagesAreSetAsideNumbered) {
  program_test::WorkDir dir;
  std::ofstream(dir / "flash.img.bad") << "earlier";
  std::ofstream(dir / "flash.img") << "short";
  Result r = run(dir, H, {"--flash", "flash.img", "--for", "1ms"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("kept as flash.img.bad.2"), std::string::npos) << r.err;
  EXPECT_EQ(program_test::read_file(dir / "flash.img.bad"), "earlier");
  EXPECT_EQ(program_test::read_file(dir / "flash.img.bad.2"), "short");
  EXPECT_EQ(fs::file_size(dir / "flash.img"), 0x800000u);
}

// Files the program may not write (meaningless for root, who may write anything).
TEST(CommandLineFlash, ReadOnlyImageAndStateDirectoryAreRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  program_test::WorkDir dir;
  ASSERT_EQ(run(dir, H, {"--flash", "ro.img", "--for", "1ms"}).code, 0);
  fs::permissions(dir / "ro.img", fs::perms::owner_read);
  Result r = run(dir, H, {"--flash", "ro.img", "--for", "1ms"});
  EXPECT_EQ(r.code, kRefused);
  EXPECT_NE(r.err.find("handset: flash image ro.img: cannot open for reading and writing"), std::string::npos) << r.err;
  fs::create_directories(dir / "ro");
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  r = run(dir, H, {"--state", "ro", "--for", "1ms"});
  EXPECT_EQ(r.code, kRefused);
  EXPECT_NE(r.err.find("handset: --state ro: cannot write there"), std::string::npos) << r.err;
}

// --state DIR keeps the image there, and the run after uses it.
TEST(CommandLineState, DirectoryKeepsTheImage) {
  program_test::WorkDir dir;
  Result r = run(dir, H, {"--state", "st", "--for", "200ms"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(fs::file_size(dir / "st" / "flash.img"), 0x800000u);
  EXPECT_FALSE(fs::exists(dir / "handset-flash.img")) << "no image beside the state directory";
}

}  // namespace

namespace {

// The normal start with the user interface's own process: the start sequence
// still reaches its end, the picture is written, and the look is no
// placeholder any more.
TEST(CommandLineStartMode, TheStartEndsWithTheLookRunningAsItself) {
  program_test::WorkDir dir;
  Result r = run(dir, H, {"--for", "5s", "--screenshot", "s.png"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("start sequence: completed"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("watchdog reset"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("PROCESS_MMI"), std::string::npos) << "the look is no placeholder any more";
  const std::string png = program_test::read_file(dir / "s.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // IHDR: the 128 x 128 display.
  EXPECT_EQ(static_cast<unsigned char>(png[19]), 128);
  EXPECT_EQ(static_cast<unsigned char>(png[23]), 128);
}

// The customer-mode start: the switch opens its test-tool port on UART0 and
// the start sequence runs to its end, once, without a restart.
TEST(CommandLineStartMode, CustomerStartReachesTheIdleState) {
  program_test::WorkDir dir;
  Result r = run(dir, H, {"--start-mode", "customer", "--for", "3s"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("start sequence: completed"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("watchdog reset"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("PROCESS_MIS"), std::string::npos) << "the switch is no placeholder any more";
}

}  // namespace

namespace {

// A wrong PIN costs an attempt that outlives the run, whatever stands beside
// the profile (here a directory at "sim.txt.new", which once stopped the
// write-back without a word).
TEST(CommandLineSim, AWrongPinIsCountedInTheProfile) {
  program_test::WorkDir dir;
  std::ofstream(dir / "sim.txt") << board::SimFiles::default_profile();
  fs::create_directories(dir / "sim.txt.new");
  Result r = run(dir, H, {"--sim", "sim.txt", "--register", "--pin", "0000", "--for", "5s"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("registration: PIN1 refused (cause 10, 2 attempts left)"), std::string::npos) << r.out;
  EXPECT_NE(program_test::read_file(dir / "sim.txt").find("\nchv1 1234 2\n"), std::string::npos);
}

// Runs `script` (sh) in a private mount namespace, in the case's directory, with
// $HANDSET naming the program; its exit code. -1 when no private namespace can be had.
int in_private_mount(const fs::path& dir, const std::string& script) {
  if (std::system("unshare -m --propagation private true >/dev/null 2>&1") != 0) return -1;
  std::string cmd = "cd " + program_test::quote(dir.string()) +
                    " && HANDSET=" + program_test::quote(std::string(HANDSET_BINARY_DIR) + "/app/handset") +
                    " unshare -m --propagation private sh -c " + program_test::quote(script) + " >script.out 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// A profile on a read-only mount cannot record a PIN attempt: it is refused at
// start (exit 1, a message naming the reason) and left as it was.
TEST(CommandLineSimMount, AProfileOnAReadOnlyMountIsRefusedAtStart) {
  program_test::WorkDir dir;
  std::ofstream(dir / "sim.txt") << board::SimFiles::default_profile();
  fs::create_directories(dir / "m");
  const int rc = in_private_mount(dir,
                                  "mount -t tmpfs -o size=4m none m && cp sim.txt m/ && mount -o remount,ro m && "
                                  "timeout 60 \"$HANDSET\" --sim m/sim.txt --register --pin 0000 --for 1s >out.txt "
                                  "2>err.txt; echo $? >rc.txt; cmp -s sim.txt m/sim.txt && echo same >same.txt");
  if (rc == -1) GTEST_SKIP() << "no private mount namespace here (unshare -m)";
  ASSERT_EQ(rc, 0) << program_test::read_file(dir / "script.out");
  EXPECT_EQ(program_test::read_file(dir / "rc.txt"), "1\n");
  const std::string err = program_test::read_file(dir / "err.txt");
  EXPECT_NE(err.find("handset: SIM profile m/sim.txt: cannot be written (Read-only file system)"), std::string::npos)
      << err;
  EXPECT_EQ(program_test::read_file(dir / "same.txt"), "same\n") << "the profile was left as it was";
}

// A profile reached through a symbolic link (to a private mount): the link
// stays, its target records the attempt.
TEST(CommandLineSimMount, ALinkedProfileIsUpdatedInPlace) {
  program_test::WorkDir dir;
  std::ofstream(dir / "card.txt") << board::SimFiles::default_profile();
  fs::create_directories(dir / "m");
  const int rc = in_private_mount(dir,
                                  "mount -t tmpfs -o size=4m none m && cp card.txt m/real.txt && ln -s m/real.txt "
                                  "sim.txt && timeout 60 \"$HANDSET\" --sim sim.txt --register --pin 0000 --for 5s "
                                  ">out.txt 2>err.txt; echo $? >rc.txt; cp m/real.txt after.txt; "
                                  "test -L sim.txt && echo link >link.txt; ls m >list.txt");
  if (rc == -1) GTEST_SKIP() << "no private mount namespace here (unshare -m)";
  ASSERT_EQ(rc, 0) << program_test::read_file(dir / "script.out");
  EXPECT_EQ(program_test::read_file(dir / "rc.txt"), "0\n") << program_test::read_file(dir / "err.txt");
  EXPECT_EQ(program_test::read_file(dir / "link.txt"), "link\n") << "the link is still a link";
  EXPECT_NE(program_test::read_file(dir / "after.txt").find("\nchv1 1234 2\n"), std::string::npos);
  EXPECT_EQ(program_test::read_file(dir / "list.txt"), "real.txt\n") << "no temporary file left beside the target";
}

// The card's counter lines of a profile, one per statement.
std::string chv1_line(const std::string& profile) {
  const auto at = profile.find("\nchv1 ");
  return at == std::string::npos ? "" : profile.substr(at + 1, profile.find('\n', at + 1) - at - 1);
}

// A profile on a full disk (a 64 KiB tmpfs filled before the start, in a
// private mount namespace) cannot keep an attempt: the start check writes a
// whole write-back beside it, so every run is refused at start (exit 1, the
// reason named) and no code is tried, the right one neither, the profile left
// as it was. With room for a write-back, each wrong code costs its attempt:
// six runs with wrong codes block CHV1, and the right code then fails.
TEST(CommandLineSimMount, AProfileOnAFullDiskTakesNoCodeWithoutCountingIt) {
  program_test::WorkDir dir;
  std::ofstream(dir / "sim.txt") << board::SimFiles::default_profile();
  std::ofstream(dir / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n";
  fs::create_directories(dir / "m");
  const std::string run_with = "timeout 60 \"$HANDSET\" --sim m/sim.txt --net net.txt --register --for 5s --pin ";
  std::string script =
      "mount -t tmpfs -o size=64k none m && cp sim.txt m/ && { cat /dev/zero >m/fill 2>/dev/null; "
      "true; } && df -B1 --output=avail m | tail -1 | tr -d ' ' >full-free.txt && ";
  for (int k = 1; k <= 6; ++k)
    script += run_with + "0000 >full-out" + std::to_string(k) + ".txt 2>full-err" + std::to_string(k) +
              ".txt; echo $? >>full-rc.txt; ";
  script +=
      run_with + "1234 >full-right.txt 2>full-right-err.txt; echo $? >>full-rc.txt; cp m/sim.txt full-after.txt; ";
  // Room for one write-back beside the profile (it takes two pages).
  script += "truncate -s -8192 m/fill && ";
  for (int k = 1; k <= 6; ++k)
    script += run_with + "0000 >room-out" + std::to_string(k) + ".txt 2>room-err" + std::to_string(k) +
              ".txt; echo $? >>room-rc.txt; grep '^chv1 ' m/sim.txt >>room-chv1.txt; ";
  script += run_with + "1234 >room-right.txt 2>room-right-err.txt; echo $? >>room-rc.txt; cp m/sim.txt room-after.txt";
  const int rc = in_private_mount(dir, script);
  if (rc == -1) GTEST_SKIP() << "no private mount namespace here (unshare -m)";
  ASSERT_EQ(rc, 0) << program_test::read_file(dir / "script.out");
  auto text = [&](const std::string& name) { return program_test::read_file(dir / name); };
  ASSERT_EQ(text("full-free.txt"), "0\n") << "the disk was full";
  // The full disk: every run refused at start, nothing tried, nothing changed.
  EXPECT_EQ(text("full-rc.txt"), "1\n1\n1\n1\n1\n1\n1\n");
  for (int k = 1; k <= 6; ++k) {
    const std::string err = text("full-err" + std::to_string(k) + ".txt");
    EXPECT_EQ(err,
              "handset: SIM profile m/sim.txt: cannot write (No space left on device): the card's changes could not "
              "be kept\n")
        << k;
    EXPECT_EQ(text("full-out" + std::to_string(k) + ".txt").find("PIN1"), std::string::npos) << k;
  }
  EXPECT_EQ(text("full-right.txt").find("PIN1 verified"), std::string::npos) << text("full-right.txt");
  EXPECT_EQ(text("full-after.txt"), board::SimFiles::default_profile()) << "the profile was left as it was";
  // Room for a write-back: the attempts are kept, CHV1 blocks after three.
  EXPECT_EQ(text("room-rc.txt"), "0\n0\n0\n0\n0\n0\n0\n") << text("room-err1.txt");
  EXPECT_EQ(text("room-chv1.txt"), "chv1 1234 2\nchv1 1234 1\nchv1 1234 0\nchv1 1234 0\nchv1 1234 0\nchv1 1234 0\n");
  EXPECT_NE(text("room-out1.txt").find("registration: PIN1 refused (cause 10, 2 attempts left)"), std::string::npos)
      << text("room-out1.txt");
  EXPECT_NE(text("room-out3.txt").find("registration: PIN1 refused (cause 10, 0 attempts left)"), std::string::npos)
      << text("room-out3.txt");
  EXPECT_EQ(text("room-right.txt").find("PIN1 verified"), std::string::npos) << text("room-right.txt");
  EXPECT_EQ(chv1_line(text("room-after.txt")), "chv1 1234 0");
}

}  // namespace
