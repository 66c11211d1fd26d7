// The console: one client at a time on 127.0.0.1:PORT sends command lines; each runs on the
// board's thread (posted to the processor, as the PC keyboard's keys are) and is answered once
// it has been applied.
#include "console.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "board/board.h"
#include "board/i2c_devices.h"
#include "board/lcd.h"
#include "board/net_msc.h"
#include "keys.h"
#include "net.h"
#include "options.h"
#include "power.h"

namespace app {

namespace {

int g_port = 0;

double now_s() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

bool digits(const std::string& s, std::size_t max) {
  return !s.empty() && s.size() <= max && s.find_first_not_of("0123456789") == std::string::npos;
}

// The command's effect, on the board's thread: "" when done, else what went wrong.
std::string apply(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  std::string rest;
  std::getline(in >> std::ws, rest);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
  board::NetNetwork* net = net_network();
  if (word == "call" || word == "sms") {
    if (net == nullptr) return "no built-in network (--net)";
    std::istringstream args(rest);
    std::string from, text;
    args >> from;
    std::getline(args >> std::ws, text);
    if (!digits(from, 20)) return word + " needs the caller's number (1..20 digits)";
    if (word == "call") {
      if (!text.empty()) return "call takes one number";
      board::NetScript::MtCall c;
      c.at = now_s();
      c.from = from;
      net->msc().add_mt_call(c);
      return "";
    }
    if (text.empty() || text.size() > 160) return "sms needs a text of 1..160 characters";
    for (char ch : text)
      if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) return "sms text: ASCII only";
    board::NetScript::MtSms m;
    m.at = now_s();
    m.from = from;
    m.text = text;
    net->msc().add_mt_sms(m);
    return "";
  }
  if (word == "cb") {
    if (net == nullptr) return "no built-in network (--net)";
    if (rest.empty() || rest.size() > 93) return "cb needs a text of 1..93 characters";
    for (char ch : rest)
      if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) return "cb text: ASCII only";
    // Channel 50 (the channel of the cell's area name in many networks), a new message code each.
    static std::uint16_t code = 0;
    const auto page = board::NetCell::cb_page(rest, 50, ++code);
    if (!net->cells().broadcast(static_cast<std::uint16_t>(net_first_arfcn()), {page}))
      return "the first cell has no CBCH (cbch=1 on a combination 5 cell)";
    return "";
  }
  if (word == "key") {
    if (rest.empty() || !keys_tap(rest.c_str())) return "unknown key '" + rest + "'";
    return "";
  }
  if (word == "charger") {
    if (rest != "on" && rest != "off") return "charger on|off";
    board::i2c_board().pmu.plug_charger(rest == "on");
    return "";
  }
  if (word == "battery") {
    std::uint32_t uv = 0;
    std::string error;
    if (!parse_voltage(rest.c_str(), &uv, &error)) return error.substr(error.find(' ') + 1);
    board::i2c_board().pmu.set_battery_uv(uv);
    return "";
  }
  if (word == "signal") {
    if (net == nullptr) return "no built-in network (--net)";
    char* end = nullptr;
    const long dbm = std::strtol(rest.c_str(), &end, 10);
    if (rest.empty() || *end != '\0' || dbm < -120 || dbm > -10) return "signal needs a level of -120..-10 dBm";
    const auto frame = board::the_board().events.now() / board::kCyclesPerFrame;
    if (!net->cells().level_step(static_cast<std::uint16_t>(net_first_arfcn()), frame, static_cast<std::int16_t>(dbm)))
      return "the first cell takes no level";
    return "";
  }
  if (word == "screenshot") {
    if (rest.empty()) return "screenshot needs a file name";
    std::string error;
    if (!board::lcd().save_png(rest, &error)) return error;
    return "";
  }
  if (word == "quit") {
    board::the_board().cpu.set_run_limit(board::the_board().events.now());
    return "";
  }
  return word.empty() ? "empty command" : "unknown command '" + word + "'";
}

void serve(int client) {
  std::string pending;
  char buf[512];
  for (ssize_t n; (n = ::read(client, buf, sizeof buf)) > 0;) {
    pending.append(buf, static_cast<std::size_t>(n));
    if (pending.size() > 4096 && pending.find('\n') == std::string::npos) {
      const char* too_long = "ERROR: line too long\n";
      (void)::write(client, too_long, std::strlen(too_long));
      pending.clear();
    }
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      const std::string answer = console_command(line) + "\n";
      (void)::write(client, answer.data(), answer.size());
      if (line == "quit") return;
    }
  }
}

}  // namespace

std::string console_command(const std::string& line) {
  auto done = std::make_shared<std::promise<std::string>>();
  std::future<std::string> answer = done->get_future();
  board::the_board().cpu.post([done, line] { done->set_value(apply(line)); });
  // A handset that stopped runs no more posted work.
  if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return "ERROR: the handset is not running";
  const std::string error = answer.get();
  return error.empty() ? "OK" : "ERROR: " + error;
}

bool console_parse_option(int argc, char** argv, int& i, std::string* error) {
  if (std::strcmp(argv[i], "--console") != 0) return false;
  if (i + 1 >= argc) return *error = "--console needs tcp:PORT", true;
  const char* v = argv[++i];
  if (std::strncmp(v, "tcp:", 4) != 0) return *error = std::string("--console: '") + v + "' is not tcp:PORT", true;
  std::string why;
  if (!check_endpoint(v, &why)) return *error = "--console: " + why, true;
  g_port = std::atoi(v + 4);
  return true;
}

void console_usage(std::FILE* f) {
  std::fputs(
      "  --console tcp:PORT  take line commands on 127.0.0.1:PORT while the handset runs (implies\n"
      "                  --realtime), each answered OK or ERROR: ...: call FROM, sms FROM TEXT, cb TEXT\n"
      "                  (from the --net network), key NAME, charger on|off, battery VOLTAGE, signal DBM\n"
      "                  (the first cell), screenshot FILE, quit\n",
      f);
}

bool console_wanted() { return g_port != 0; }

bool console_attach() {
  if (g_port == 0) return true;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(g_port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
    std::fprintf(stderr, "handset: --console: cannot listen on 127.0.0.1:%d: %s\n", g_port, std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return false;
  }
  std::fprintf(stderr, "handset: console on tcp:127.0.0.1:%d\n", g_port);
  std::thread([fd] {
    for (;;) {
      const int client = ::accept(fd, nullptr, nullptr);
      if (client < 0) return;
      serve(client);
      ::close(client);
    }
  }).detach();
  return true;
}

}  // namespace app
