// The trace options of `handset` on a blank flash image, whose stored trace switch is off:
// each reader of the trace port (`--trace-log`, `--trace-capture`, a client of `--trace`)
// switches the trace link on at the end of the start, so that the records the PC's commands ask
// for are there, not only the version and configuration the start announces.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "system_shell.h"
#include "loopback_client.h"
#include "program_rig.h"
#include "tracecodec/command.h"
#include "tracecodec/stream.h"

extern char** environ;

namespace {

using program_test::read_file;
using program_test::Result;
using program_test::run;
using tracecodec::Kind;

// The records of a stream of the trace port.
std::vector<tracecodec::Record> trace_records(const std::string& bytes) {
  std::vector<tracecodec::Record> out;
  tracecodec::TraceLog log([](const std::string&) {});
  log.on_record = [&out](const tracecodec::Record& r) { out.push_back(r); };
  log.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  log.finish();
  return out;
}
std::size_t message_records(const std::vector<tracecodec::Record>& records) {
  std::size_t n = 0;
  for (const auto& r : records) n += r.kind == Kind::Rx || r.kind == Kind::Tx;
  return n;
}
// The message records of the log's text: its "rx" and "tx" lines.
std::size_t logged_messages(const std::string& text) {
  std::size_t n = 0, from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string line = text.substr(from, end - from);
    n += line.find(" rx ") != std::string::npos || line.find(" tx ") != std::string::npos;
  }
  return n;
}

TEST(TraceOptions, TheTraceLogOfABlankImageHoldsTheMessagesItsCommandsAskFor) {
  program_test::WorkDir dir;
  Result r = run(dir, "app/handset",
                 {"--flash", "flash.img", "--for", "5s", "--trace-log", "t.log", "--trace-cmd", "all-on 2 2"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string text = read_file(dir / "t.log");
  EXPECT_NE(text.find("version \"@(#)"), std::string::npos) << text;
  EXPECT_GE(logged_messages(text), 100u) << text;
  // A second run of the same image: its stored switch is still off, and the log holds them again.
  r = run(dir, "app/handset",
          {"--flash", "flash.img", "--for", "5s", "--trace-log", "t2.log", "--trace-cmd", "all-on 2 2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_GE(logged_messages(read_file(dir / "t2.log")), 100u);
}

TEST(TraceOptions, TheTraceCaptureOfABlankImageHoldsTheMessagesItsCommandsAskFor) {
  program_test::WorkDir dir;
  Result r = run(dir, "app/handset",
                 {"--flash", "flash.img", "--for", "5s", "--trace-capture", "t.bin", "--trace-cmd", "all-on 2 2"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto records = trace_records(read_file(dir / "t.bin"));
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[0].kind, Kind::Version);
  EXPECT_GE(message_records(records), 100u) << records.size() << " records";
}

// The registration's authentication with the system traces of the SIM access process and the card
// handler on: the card's RUN GSM ALGORITHM (GSM 11.11 9.2.16: A0 88 00 00 10, RAND), the GET
// RESPONSE of its 12 octets (A0 C0 00 00 0C) and EF Kc written back (UPDATE BINARY of 9 octets: Kc,
// then its sequence number) are in the log, each as it is sent and as it is received; the answer's
// SRES and Kc and the written Kc are zeros there.
TEST(TraceOptions, TheCardsSresAndKcAreZerosInTheCardHandlersTraces) {
  program_test::WorkDir dir;
  std::ofstream(dir / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n";
  Result r = run(dir, "app/handset",
                 {"--flash", "flash.img", "--net", "net.txt", "--register", "--pin", "1234", "--for", "15s",
                  "--trace-log", "t.log", "--trace-cmd", "sys-on SAP 2 2", "--trace-cmd", "sys-on HSMC 2 2"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string text = read_file(dir / "t.log");
  const std::string to_card = "SAP/0 \xE2\x86\x92 HSMC/0  ", from_card = "HSMC/0 \xE2\x86\x92 SAP/0  0x1239";
  EXPECT_EQ(system_shell::lines_holding(text, {to_card + "0x1230", " A0 88 00 00 10 00 00 00 "}), 2u) << text;
  EXPECT_EQ(system_shell::lines_holding(text, {to_card + "0x1228", " A0 C0 00 00 0C"}), 2u) << text;
  EXPECT_EQ(system_shell::lines_holding(text, {from_card, "14 body bytes  00 00 00 00 00 00 00 00 00 00 00 00 90 00"}),
            2u)
      << text;
  EXPECT_EQ(
      system_shell::lines_holding(text, {to_card + "0x1230", " A0 D6 00 00 09 00 00 00 00 00 00 00 00 00 00 00 "}), 2u)
      << text;
  EXPECT_EQ(system_shell::lines_holding(text, {to_card + "0x1230", " A0 D6 00 00 09 "}), 2u) << text;
}

// A client of the live trace port (the trace reader's part: connect, send "all-on 2 2", read):
// a real-time run of 4 s, as a PC tool meets the handset.
TEST(TraceOptions, AClientOfTheTracePortGetsTheMessagesItAsksFor) {
  program_test::WorkDir dir;
  // A port nobody listens on now (the handset binds it a moment later).
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(probe);
  const std::string port = std::to_string(ntohs(a.sin_port));
  const std::string handset = std::string(HANDSET_BINARY_DIR) + "/app/handset";
  const std::string flash = (dir / "flash.img").string(), err = (dir / "stderr.txt").string();
  const std::string endpoint = "tcp:" + port;
  std::vector<const char*> args = {handset.c_str(), "--realtime", "--for",          "4s",   "--flash",
                                   flash.c_str(),   "--trace",    endpoint.c_str(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, handset.c_str(), &fa, nullptr, const_cast<char* const*>(args.data()), environ), 0);
  posix_spawn_file_actions_destroy(&fa);

  using Clock = std::chrono::steady_clock;
  const auto give_up = Clock::now() + std::chrono::seconds(30);
  int fd = -1;
  while (fd < 0 && Clock::now() < give_up) {
    fd = connect_loopback(static_cast<std::uint16_t>(std::stoi(port)));
    if (fd < 0) ::poll(nullptr, 0, 20);  // the handset has not bound its port yet
  }
  ASSERT_GE(fd, 0) << "no trace port on " << port;
  const auto frame = tracecodec::command_frame(*tracecodec::build_command("all-on 2 2", nullptr));
  ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
  // Everything the port sends until the handset ends its run and closes it.
  std::string got;
  char b[4096];
  for (pollfd p{fd, POLLIN, 0}; Clock::now() < give_up && ::poll(&p, 1, 1000) >= 0;) {
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    const ssize_t n = ::recv(fd, b, sizeof b, 0);
    if (n <= 0) break;
    got.append(b, static_cast<std::size_t>(n));
  }
  ::close(fd);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(err);
  EXPECT_GE(message_records(trace_records(got)), 100u) << got.size() << " bytes from the port";
}

}  // namespace
