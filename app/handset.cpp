// The `handset` program: boots the handset software on the simulated board,
// runs it for a given simulated duration and reports what the kernel saw.
#include "handset.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "air.h"
#include "alarm.h"
#include "board/air.h"
#include "board/board.h"
#include "board/dsp_midi.h"
#include "board/sysdev.h"
#include "boot.h"
#include "cm.h"
#include "console.h"
#include "keys.h"
#include "midi_synth.h"
#include "net.h"
#include "power.h"
#include "sim.h"
#include "options.h"
#include "screen.h"
#include "ip_pcap.h"
#include "pdp_tun.h"
#include "stk_auto.h"
#include "csd_test.h"
#include "dcm_test.h"
#include "gprs_traffic.h"
#include "trace.h"
#include "version.h"
#include "din1frame.h"
#include "din3def.h"
#include "lkapps.h"
#include "plh.h"
#include "rtkconf.h"
#include "rtksys.h"
#include "stubs_in_use.h"

namespace {

// Every option's line of help as its group of options writes it: "  --option VALUE  text", the
// text going on in lines that start with spaces.
std::string option_lines() {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  if (f == nullptr) return {};
  std::fputs(
      "  --for DURATION  simulated time to run: a number with unit us, ms, s, min or h (default 10s)\n"
      "  --realtime      pace simulated time by the wall clock (default: as fast as possible)\n"
      "  --report FILE   write the end-of-run report to FILE instead of standard error\n"
      "  --pace N        with --realtime (implied): simulated time runs N times as fast as the wall\n"
      "                  clock (1 to 16; a PC on the AT line sees the radio N times as fast)\n"
      "  --gsmtap FILE   write every radio block, both ways, as GSMTAP in a pcap file\n"
      "  --gsmtap udp:HOST[:PORT]  send them live as GSMTAP datagrams to HOST (default port 4729),\n"
      "                  e.g. to Wireshark on udp:127.0.0.1; beside a file or alone\n"
      "  --flash IMAGE   the NOR flash image file (a regular file of 8 MiB; one of another size is\n"
      "                  kept aside), kept between runs (default handset-flash.img)\n"
      "  --audio-out DIR  write what the earpiece, loudspeaker and headset played (8 kHz PCM) as\n"
      "                  DIR/earpiece.wav, DIR/loudspeaker.wav and DIR/headset.wav at the end, each\n"
      "                  as long as the run (silence where nothing played; at most 12 h of it)\n"
      "  --stubs         list the stand-ins that run: the modules not built yet, the stand-ins inside\n"
      "                  built modules, the screen chains of the user interface that are still\n"
      "                  stand-ins, and what the other options given play or take over; then exit\n"
      "  --version       the commit this program was built from\n"
      "  --help          this text\n",
      f);
  app::boot_usage(f);
  app::power_usage(f);
  app::keys_usage(f);
  app::sim_usage(f);
  app::net_usage(f);
  app::air_usage(f);
  app::cm_usage(f);
  app::trace_usage(f);
  app::ip_pcap_usage(f);
  app::pdp_tun_usage(f);
  app::stk_auto_usage(f);
  app::csd_test_usage(f);
  app::dcm_test_usage(f);
  app::gprs_traffic_usage(f);
  app::alarm_usage(f);
  app::screen_usage(f);
  app::console_usage(f);
  std::fclose(f);
  std::string lines(text, size);
  std::free(text);
  return lines;
}

// The groups of --help, in their order, each with its options in the order shown.
struct HelpGroup {
  const char* title;
  std::vector<std::string_view> options;
};
const HelpGroup kHelpGroups[] = {
    {"Run",
     {"--for", "--realtime", "--pace", "--flash", "--state", "--start-mode", "--power-on", "--battery", "--charger",
      "--alarm", "--audio-out", "--console", "--report", "--stubs", "--crash-log", "--version", "--help"}},
    {"Screen and keys", {"--keys", "--keys-editor", "--screenshot", "--screenshot-every"}},
    {"SIM", {"--sim", "--no-sim", "--pin", "--sim-capture"}},
    {"Network",
     {"--net", "--register", "--gprs", "--gprs-only", "--multislot-class", "--switch-off", "--air", "--gsmtap"}},
    {"Calls and messages",
     {"--call", "--dtmf", "--hangup", "--hold", "--answer", "--ussd", "--ussd-answer", "--sms", "--sms-bearer",
      "--sms-report", "--message-to", "--cb", "--wap-push", "--wap-profile"}},
    {"Data", {"--at", "--uart0", "--uart0-lines", "--iwf", "--pdp-tun", "--ggsn-tun", "--ip-pcap"}},
    {"Trace", {"--trace", "--trace-log", "--trace-capture", "--trace-cmd"}},
    {"Test hooks",
     {"--raise-error", "--stk-auto", "--csd-test", "--dcm-test", "--ppp-test", "--ping", "--udp", "--http-get", "--dns",
      "--stream"}},
};

// One option's help: "--option VALUE" and its text on one line.
struct HelpEntry {
  std::string spec;
  std::string text;
  std::string option() const { return spec.substr(0, spec.find(' ')); }
};

std::vector<HelpEntry> help_entries() {
  std::vector<HelpEntry> entries;
  const std::string all = option_lines();
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    at = end + 1;
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (first == 2 && line.compare(2, 2, "--") == 0) {
      const std::size_t gap = line.find("  ", 2);
      HelpEntry e;
      e.spec = line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2);
      if (gap != std::string::npos) e.text = line.substr(line.find_first_not_of(' ', gap));
      entries.push_back(e);
    } else if (!entries.empty()) {
      std::string& t = entries.back().text;
      t += (t.empty() ? "" : " ") + line.substr(first);
    }
  }
  return entries;
}

// The options in their groups, every text in one column, wrapped at 100 characters.
void usage(std::FILE* f) {
  constexpr std::size_t kColumn = 28, kWidth = 100;
  std::fputs(
      "usage: handset [options]\n"
      "Boots the handset's software on a simulated board and runs it for a simulated time.\n",
      f);
  const std::vector<HelpEntry> entries = help_entries();
  std::vector<bool> shown(entries.size(), false);
  auto print = [&](const HelpEntry& e) {
    std::string out = "  " + e.spec;
    if (out.size() + 2 > kColumn) {
      std::fprintf(f, "%s\n", out.c_str());
      out.clear();
    }
    out.resize(kColumn, ' ');
    std::size_t col = kColumn;
    std::size_t pos = 0;
    bool first_word = true;
    while (pos < e.text.size()) {
      std::size_t next = e.text.find(' ', pos);
      if (next == std::string::npos) next = e.text.size();
      const std::string word = e.text.substr(pos, next - pos);
      pos = next + 1;
      if (word.empty()) continue;
      if (!first_word && col + 1 + word.size() > kWidth) {
        std::fprintf(f, "%s\n", out.c_str());
        out.assign(kColumn, ' ');
        col = kColumn;
        first_word = true;
      }
      if (!first_word) {
        out += ' ';
        ++col;
      }
      out += word;
      col += word.size();
      first_word = false;
    }
    std::fprintf(f, "%s\n", out.c_str());
  };
  auto group = [&](const char* title, const std::vector<std::size_t>& members) {
    if (members.empty()) return;
    std::fprintf(f, "\n%s:\n", title);
    for (std::size_t k : members) {
      print(entries[k]);
      shown[k] = true;
    }
  };
  for (const HelpGroup& g : kHelpGroups) {
    std::vector<std::size_t> members;
    for (std::string_view option : g.options)
      for (std::size_t k = 0; k < entries.size(); ++k)
        if (!shown[k] && entries[k].option() == option) members.push_back(k);
    group(g.title, members);
  }
  std::vector<std::size_t> rest;
  for (std::size_t k = 0; k < entries.size(); ++k)
    if (!shown[k]) rest.push_back(k);
  group("Other", rest);
  std::fputs(
      "\nAn option's value may also be joined to it with '=' (--for=10s).\n"
      "At the end the handset reports whether the start sequence completed (or where it stopped) on\n"
      "standard output, then the ticks elapsed, the time spent in deep sleep and the wake-ups from it,\n"
      "each task's unused stack and the pool peaks on standard error (or in the file of --report).\n",
      f);
}

// The end-of-run report: simulated time, sleep, stacks, mailboxes and pools, register accesses
// outside the board, placeholders that were reached.
void report(std::FILE* out, board::Cycles ran) {
  std::fprintf(out, "simulated time: %.3f s\n", static_cast<double>(ran) / board::kCyclesPerSecond);
  std::fprintf(out, "frames: %u  kernel ticks: %u\n", static_cast<unsigned>(board::the_board().frame_timer.frames()),
               static_cast<unsigned>(v_Rtk_TickCounter));
  const board::SleepTimer& sleep = board::sys().sleep_timer;
  const double asleep = static_cast<double>(sleep.time_asleep()) / board::kCyclesPerSecond;
  std::fprintf(out, "deep sleep: %.3f s asleep (%.1f %%), %llu wake-ups\n", asleep,
               ran != 0 ? 100.0 * static_cast<double>(sleep.time_asleep()) / static_cast<double>(ran) : 0.0,
               static_cast<unsigned long long>(sleep.wake_ups()));
  std::fprintf(out, "\ntask prio  stack(host)  unused  max-mailbox\n");
  for (std::uint8_t t = 0; t < RTK_NB_TASK; ++t) {
    std::fprintf(out, "%4u %4u %12zu %7u %12u\n", t, a_RtkTaskConfig[t].v_Priority, Rtk_TaskStackBytes(t),
                 static_cast<unsigned>(Rtk50_10UnusedStack(t)), Rtk70_11MaxMsgInMailbox(t));
  }
  std::fprintf(out, " irq    - %12zu %7u\n", v_InterruptStackHostBytes,
               static_cast<unsigned>(Rtk50_10UnusedStack(255)));
  std::fprintf(out, "\npool length clusters peak unused min-req max-req\n");
  for (std::uint8_t p = 0; p < RTK_NB_POOL; ++p) {
    const t_RtkPoolDesc& d = a_PoolDescTable[p];
    std::fprintf(out, "%4u %6u %8u %4u %6d %7u %7u\n", p, d.v_ClusterLength, d.v_NbCluster, d.v_MaxNeededClusters,
                 Rtk50_7UnusedCluster(p), Rtk50_8MinSizeUsedClusters(p), Rtk50_9MaxSizeUsedClusters(p));
  }
  std::fprintf(out, "\ndynpool size free peak-used peak-blocks\n");
  for (std::uint8_t p = 0; p < RTK_NB_DYN_POOL; ++p) {
    const t_RtkDynPoolDesc& d = a_DynPoolDescTable[p];
    std::fprintf(out, "%7u %6u %6u %9u %11u\n", RTK_FIRST_DYN_POOL + p, d.v_InitialSize, d.v_CurrentSize,
                 d.s_PoolInfo.v_MaxUsedBytes, d.s_PoolInfo.v_MaxBlocksNb);
  }
  // Register accesses outside every window of the board: the firmware reached
  // for hardware this board does not have.
  const board::UnmappedRecord& unmapped = board::unmapped_record();
  std::fprintf(out, "\nunmapped register accesses: %llu\n", static_cast<unsigned long long>(unmapped.total));
  for (const auto& a : unmapped.accesses) std::fprintf(out, "  %s\n", board::describe(a).c_str());
  if (unmapped.total != 0)
    std::fprintf(stderr, "handset: %llu unmapped register accesses (listed in the report)\n",
                 static_cast<unsigned long long>(unmapped.total));
  bool any = false;
  for (std::uint8_t p = 0; p < RTK_NB_PROCESS; ++p) {
    if (!a_plh_Received[p]) continue;
    if (!any) std::fprintf(out, "\nplaceholder processes that received objects:\n");
    any = true;
    std::fprintf(out, "  %-28s %u\n", a_ProcessNames[p], a_plh_Received[p]);
  }
}

// Options that make no sense together, and options that need another one.
struct OptionRule {
  const char* option;
  const char* other;
  bool conflict;  // true: not with `other`; false: only with `other`
};
constexpr OptionRule kOptionRules[] = {
    {"--no-sim", "--sim", true},
    {"--no-sim", "--pin", true},
    {"--gprs", "--gprs-only", true},
    {"--call", "--answer", true},
    {"--pin", "--register", false},
    {"--call", "--register", false},
    {"--answer", "--register", false},
    {"--ussd", "--register", false},
    {"--sms", "--register", false},
    {"--gprs", "--register", false},
    {"--gprs-only", "--register", false},
    {"--switch-off", "--register", false},
    {"--ussd-answer", "--register", false},
    {"--cb", "--register", false},
    {"--csd-test", "--register", false},
    {"--csd-test", "--at", true},
    {"--csd-test", "--uart0", true},
    {"--csd-test", "--iwf", true},
    {"--dcm-test", "--register", false},
    {"--ppp-test", "--register", false},
    {"--dcm-test", "--csd-test", true},
    {"--ppp-test", "--csd-test", true},
    {"--dcm-test", "--ppp-test", true},
    {"--ping", "--dcm-test", false},
    {"--udp", "--dcm-test", false},
    {"--http-get", "--dcm-test", false},
    {"--dns", "--dcm-test", false},
    {"--stream", "--dcm-test", false},
    {"--ggsn-tun", "--net", false},
};

// The options with a value that may be given more than once: each adds to the others.
constexpr std::string_view kRepeatable[] = {"--keys", "--charger", "--trace-cmd", "--gsmtap"};

// The first rule the given options break, as one line; empty when none.
std::string broken_rule(const std::vector<std::string>& given) {
  auto has = [&](const char* o) { return std::find(given.begin(), given.end(), o) != given.end(); };
  for (const OptionRule& r : kOptionRules) {
    if (!has(r.option)) continue;
    if (r.conflict && has(r.other)) return std::string(r.option) + " and " + r.other + " contradict each other";
    if (!r.conflict && !has(r.other)) return std::string(r.option) + " needs " + r.other;
  }
  return "";
}

}  // namespace

int handset_main(int argc, char** argv) {
  // The DSP model plays the MIDI buffers it is handed through the synthesizer stand-in.
  board::set_midi_renderer([](const std::vector<std::uint8_t>& bytes) -> std::optional<std::vector<std::int16_t>> {
    midi::Rendering r = midi::render_smf(bytes, midi::AudioRate);
    if (r.error != midi::SmfError::kOk || !r.failure.empty()) return std::nullopt;
    return std::move(r.samples);
  });
  board::Cycles duration = board::from_s(10);
  bool realtime = false;
  unsigned pace = 1;  // --pace
  const char* flash_image = "handset-flash.img";
  bool flash_given = false;
  const char* gsmtap = nullptr;
  std::string gsmtap_host;  // --gsmtap udp:HOST[:PORT]
  unsigned gsmtap_port = 4729;
  const char* audio_out = nullptr;
  const char* report_file = nullptr;  // --report FILE (default: standard error)
  // A usage error is one line and a pointer to the help (the GNU form): the whole usage would
  // scroll the line that matters away.
  auto bad_usage = [](const std::string& message) {
    std::fprintf(stderr, "handset: %s\nTry 'handset --help' for more information.\n", message.c_str());
    return 2;
  };
  // What the run prints reaches a reader line by line, also through a pipe or into a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // "--option=value" is "--option value".
  std::vector<std::string> split_args;
  std::vector<char*> split_argv;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    const std::size_t eq = a.find('=');
    if (i > 0 && a.size() > 3 && a.compare(0, 2, "--") == 0 && eq != std::string::npos && eq > 2 &&
        a.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-", 2) == eq) {
      split_args.push_back(a.substr(0, eq));
      split_args.push_back(a.substr(eq + 1));
    } else {
      split_args.push_back(a);
    }
  }
  for (std::string& a : split_args) split_argv.push_back(a.data());
  split_argv.push_back(nullptr);
  argc = static_cast<int>(split_args.size());
  argv = split_argv.data();
  bool list_stubs = false;
  std::vector<std::string> given;   // the options named, for the rules between them
  std::vector<std::string> valued;  // those given with a value, for a second one
  for (int i = 1; i < argc; ++i) {
    given.push_back(argv[i]);
    const int option_at = i;
    const bool has_value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      usage(stdout);
      return 0;
    } else if (!std::strcmp(argv[i], "--version")) {
      std::printf("handset %s\n", app::build_commit());
      return 0;
    } else if (!std::strcmp(argv[i], "--stubs")) {
      list_stubs = true;
    } else if (!std::strcmp(argv[i], "--for")) {
      if (!has_value) return bad_usage("--for needs a duration (e.g. 10s)");
      std::string error;
      if (!app::parse_duration(argv[++i], &duration, &error)) return bad_usage("--for: " + error);
    } else if (!std::strcmp(argv[i], "--flash")) {
      if (!has_value) return bad_usage("--flash needs an image file name");
      flash_image = argv[++i];
      if (!*flash_image) return bad_usage("--flash: empty file name");
      flash_given = true;
    } else if (!std::strcmp(argv[i], "--realtime")) {
      realtime = true;
    } else if (!std::strcmp(argv[i], "--pace")) {
      if (!has_value) return bad_usage("--pace needs a speed from 1 to 16");
      char* end = nullptr;
      const unsigned long v = std::strtoul(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || v < 1 || v > 16) return bad_usage("--pace: a speed from 1 to 16");
      pace = static_cast<unsigned>(v);
      realtime = true;
    } else if (!std::strcmp(argv[i], "--gsmtap")) {
      if (!has_value) return bad_usage("--gsmtap needs a file name or udp:HOST[:PORT]");
      const std::string v = argv[++i];
      if (v.rfind("udp:", 0) == 0) {
        if (!gsmtap_host.empty()) return bad_usage("--gsmtap udp: is given twice");
        std::string host = v.substr(4), port;
        if (const auto colon = host.rfind(':'); colon != std::string::npos) {
          port = host.substr(colon + 1);
          host.erase(colon);
          std::string error;
          if (!app::check_endpoint(("tcp:" + port).c_str(), &error))
            return bad_usage("--gsmtap: port '" + port + "' is not a number from 1 to 65535");
          gsmtap_port = static_cast<unsigned>(std::stoul(port));
        }
        if (host.empty() || host.find_first_of(" /") != std::string::npos)
          return bad_usage("--gsmtap: '" + v + "' names no host (udp:HOST[:PORT])");
        gsmtap_host = host;
      } else {
        if (gsmtap != nullptr) return bad_usage("--gsmtap is given twice with a file");
        gsmtap = argv[i];
        if (!*gsmtap) return bad_usage("--gsmtap: empty file name");
      }
    } else if (!std::strcmp(argv[i], "--report")) {
      if (!has_value) return bad_usage("--report needs a file name");
      report_file = argv[++i];
      if (!*report_file) return bad_usage("--report: empty file name");
    } else if (!std::strcmp(argv[i], "--audio-out")) {
      if (!has_value) return bad_usage("--audio-out needs a directory");
      audio_out = argv[++i];
      if (!*audio_out) return bad_usage("--audio-out: empty directory name");
    } else if (std::string error;
               app::boot_parse_option(argc, argv, i, &error) || app::sim_parse_option(argc, argv, i, &error) ||
               app::net_parse_option(argc, argv, i, &error) || app::air_parse_option(argc, argv, i, &error) ||
               app::trace_parse_option(argc, argv, i, &error) || app::ip_pcap_parse_option(argc, argv, i, &error) ||
               app::pdp_tun_parse_option(argc, argv, i, &error) || app::keys_parse_option(argc, argv, i, &error) ||
               app::screen_parse_option(argc, argv, i, &error) || app::power_parse_option(argc, argv, i, &error) ||
               app::cm_parse_option(argc, argv, i, &error) || app::stk_auto_parse_option(argc, argv, i, &error) ||
               app::csd_test_parse_option(argc, argv, i, &error) || app::dcm_test_parse_option(argc, argv, i, &error) ||
               app::gprs_traffic_parse_option(argc, argv, i, &error) ||
               app::alarm_parse_option(argc, argv, i, &error) || app::console_parse_option(argc, argv, i, &error)) {
      if (!error.empty()) return bad_usage(error);
    } else {
      return bad_usage(std::string("unknown option '") + argv[i] + "'");
    }
    // An option of one value given twice would have the last one win unseen.
    if (i > option_at) {
      const std::string option = argv[option_at];
      const bool repeatable =
          std::find(std::begin(kRepeatable), std::end(kRepeatable), option) != std::end(kRepeatable);
      if (!repeatable && std::find(valued.begin(), valued.end(), option) != valued.end())
        return bad_usage(option + " is given twice (it takes one value)");
      valued.push_back(option);
    }
  }

  // The stand-ins that ship: the modules built as their stub, the stand-ins inside built modules,
  // the screen chains still stand-ins, and what the options given would play or take over.
  if (list_stubs) {
    for (const char* const* s = k_StubsInUse; *s != nullptr; ++s) std::printf("%s\n", *s);
    for (const char* const* s = k_StandInsInBuiltModules; *s != nullptr; ++s) std::printf("%s\n", *s);
    for (const char* const* s = k_lk_StubbedChains; *s != nullptr; ++s) std::printf("%s\n", *s);
    for (const char* r :
         {app::pdp_tun_replacement(), app::dcm_test_stand_in(), app::gprs_traffic_stand_in(), app::csd_test_stand_in(),
          app::net_stand_in(), app::stk_auto_stand_in(), app::alarm_stand_in()})
      if (r != nullptr) std::printf("%s\n", r);
    return 0;
  }

  if (std::string error; !app::keys_check(&error)) return bad_usage("--keys: " + error);
  if (std::string error; !app::cm_check(&error)) return bad_usage(error);
  if (std::string rule = broken_rule(given); !rule.empty()) return bad_usage(rule);
  if (app::air_bridged() && app::net_wanted()) return bad_usage("--air and --net are two networks: give one");
  // A real network runs in real time.
  if (app::air_bridged() && pace != 1) return bad_usage("--pace: a real network's air runs in real time");
  if (app::air_bridged()) realtime = true;
  // Commands typed at the console come in the wall clock's time.
  if (app::console_wanted()) realtime = true;

  // The report's file is opened before the run, so that a run is not spent on a report that
  // cannot be written.
  std::FILE* report_out = stderr;
  if (report_file != nullptr) {
    report_out = std::fopen(report_file, "w");
    if (report_out == nullptr) {
      std::fprintf(stderr, "handset: --report: cannot write '%s': %s\n", report_file, std::strerror(errno));
      return 1;
    }
  }

  // With --state the image lives in the state directory unless --flash names one.
  std::string image;
  if (!app::boot_flash_image(flash_image, flash_given, &image)) return 1;
  if (app::boot_list_crash_log_requested()) return app::boot_list_crash_log(image);
  // Two handsets on one image or state directory would write over each other.
  if (!app::boot_lock_kept_files(image)) return 1;
  board::Board& b = board::the_board();
  // An image that cannot be used is refused: running on a blank flash in
  // memory would lose whatever the handset stores.
  if (!b.flash.attach_image(image)) {
    std::fprintf(stderr, "handset: %s\n", b.flash.image_report().c_str());
    return 1;
  }
  // A new image, or one made in place of an image set aside, is locked too.
  if (!app::boot_lock_kept_files(image)) return 1;
  app::boot_note_flash_content();
  if (gsmtap != nullptr && !board::air_board().open_capture(gsmtap)) {
    std::fprintf(stderr, "handset: --gsmtap: cannot write '%s'\n", gsmtap);
    return 1;
  }
  if (!gsmtap_host.empty() && !board::air_board().open_live(gsmtap_host, static_cast<std::uint16_t>(gsmtap_port))) {
    std::fprintf(stderr, "handset: --gsmtap: cannot send to '%s' port %u\n", gsmtap_host.c_str(), gsmtap_port);
    return 1;
  }
  if (audio_out != nullptr) {
    std::error_code ec;
    std::filesystem::create_directories(audio_out, ec);
    if (ec || !std::filesystem::is_directory(audio_out)) {
      std::fprintf(stderr, "handset: --audio-out: cannot use directory '%s'\n", audio_out);
      return 1;
    }
  }
  b.cpu.set_pacing(realtime ? board::Cpu::Pacing::Realtime : board::Cpu::Pacing::Fast);
  b.cpu.set_pace_speed(pace);
  b.cpu.set_run_limit(b.events.now() + duration);
  // The frame timer runs from power-on on this board until layer 1 drives it.
  b.frame_timer.start();
  if (!app::boot_power_on(argc, argv)) return 1;
  app::power_attach();
  if (!app::sim_insert()) return 1;
  if (!app::net_attach()) return 1;
  if (!app::air_attach()) return 1;
  app::cm_attach();
  app::stk_auto_attach();
  if (!app::csd_test_attach()) return 1;
  if (!app::dcm_test_attach()) return 1;
  if (!app::gprs_traffic_attach()) return 1;
  app::alarm_attach();
  if (!app::trace_attach()) return 1;
  if (!app::ip_pcap_attach()) return 1;
  if (!app::pdp_tun_attach()) return 1;
  if (!app::screen_attach()) return 1;
  if (!app::console_attach()) return 1;
  // The reset vector: start-up, start-mode handshake, then the kernel, which
  // returns when the board halts the processor. A blocking error ends in a
  // watchdog reset, which restarts the program.
  app::boot_watch_start_sequence();
  app::keys_attach(realtime);
  app::boot_start();
  app::keys_restore_terminal();
  app::trace_finish();
  app::ip_pcap_finish();
  app::pdp_tun_finish();
  app::screen_finish();
  app::boot_report_start_sequence();
  app::stk_auto_finish();
  app::csd_test_finish();
  app::dcm_test_finish();
  app::gprs_traffic_finish();
  app::net_finish();
  app::air_finish();
  if (audio_out != nullptr) {
    std::string failure;
    if (!b.audio.write_wavs(audio_out, b.events.now(), &failure))
      std::fprintf(stderr, "handset: --audio-out: %s\n", failure.c_str());
  }
  if (report_out != stderr) {
    report(report_out, b.events.now());
    if (std::fclose(report_out) != 0) {
      std::fprintf(stderr, "handset: --report: cannot write '%s'\n", report_file);
      return 1;
    }
  } else {
    std::fflush(stdout);  // what the run printed comes before the report on a shared terminal
    report(stderr, b.events.now());
  }
  return 0;
}
