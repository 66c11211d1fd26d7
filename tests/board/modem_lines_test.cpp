// UART0's modem lines as a text side channel: DTR from the PC reaches the pad
// input and external interrupt 1, DCD and RI go back as lines of text.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/modem_lines.h"
#include "board/sysdev.h"

namespace {

using board::ModemLines;

// The client's text is cut into lines of at most 64 bytes: a longer line comes
// out once as "too long" and is skipped to its newline, so what waits for a
// newline stays bounded; a line that is no command is answered with its
// unprintable bytes escaped.
TEST(ModemLines, LinesAreBoundedAndErrorsEscaped) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  const std::string l64(64, 'a'), l65(65, 'b');
  const Case cases[] = {
      {"DTR 1\n?\r\n\n", {"DTR 1", "?"}},
      {l64 + "\r\n", {l64}},
      {l65 + "\nDTR 0\n", {board::ModemLineSplitter::kTooLong, "DTR 0"}},
      {std::string(100000, 'x') + "\n?\n", {board::ModemLineSplitter::kTooLong, "?"}},
      {"DTR", {}},  // waits for its newline
  };
  for (const Case& c : cases) {
    board::ModemLineSplitter split;
    std::vector<std::string> got;
    // One byte at a time and whole: the same lines.
    for (char ch : c.input) split.feed(&ch, 1, &got);
    EXPECT_EQ(got, c.lines) << c.input.substr(0, 20);
    board::ModemLineSplitter whole;
    got.clear();
    whole.feed(c.input.data(), c.input.size(), &got);
    EXPECT_EQ(got, c.lines) << c.input.substr(0, 20);
  }
  EXPECT_EQ(board::ModemLines::error_answer("DTR\x01\xff"), "ERROR DTR\\x01\\xff\n");
  EXPECT_EQ(board::ModemLines::error_answer(board::ModemLineSplitter::kTooLong), "ERROR line too long\n");
}

TEST(ModemLines, CommandsDriveDtrAndTheStateLineReadsEveryLine) {
  board::SystemDevices& d = board::sys();
  std::string err;
  auto lines = ModemLines::open(
      "tcp:0", d, [](std::function<void()> fn) { fn(); }, &err);
  ASSERT_NE(lines, nullptr) << err;
  EXPECT_EQ(lines->state(), "DTR 0 DCD 0 RI 0 RTS 1 CTS 1\n");
  EXPECT_EQ(lines->command("DTR 1"), "");
  EXPECT_TRUE(d.dtr());
  EXPECT_EQ(lines->command("?"), "DTR 1 DCD 0 RI 0 RTS 1 CTS 1\n");
  EXPECT_EQ(lines->command("DTR 0"), "");
  EXPECT_FALSE(d.dtr());
  EXPECT_EQ(lines->command("RING"), "ERROR RING\n");
  EXPECT_EQ(ModemLines::open("pty", d, nullptr, &err), nullptr);
}

TEST(ModemLines, DtrChangesRaiseExternalInterruptOne) {
  board::SystemDevices& d = board::sys();
  d.intc.reset();
  d.intc.write(0x00, 1u << board::src::kExt1, 4);  // enabled, normal interrupt
  d.set_dtr(true);
  EXPECT_EQ(d.intc.read(0x24, 4) & (1u << board::src::kExt1), 1u << board::src::kExt1);
  d.intc.write(0x24, ~(1u << board::src::kExt1), 4);
  d.set_dtr(true);  // no change, no edge
  EXPECT_EQ(d.intc.read(0x24, 4) & (1u << board::src::kExt1), 0u);
  d.set_dtr(false);
  EXPECT_NE(d.intc.read(0x24, 4) & (1u << board::src::kExt1), 0u);
}

// Over the socket: the state line on connection, DTR from the client, DCD to it.
TEST(ModemLines, ClientDrivesDtrAndHearsDcd) {
  board::SystemDevices& d = board::sys();
  std::mutex mu;
  std::deque<std::function<void()>> posted;  // the board's side runs them here
  std::string err;
  auto lines = ModemLines::open(
      "tcp:0", d,
      [&](std::function<void()> fn) {
        std::lock_guard<std::mutex> l(mu);
        posted.push_back(std::move(fn));
      },
      &err);
  ASSERT_NE(lines, nullptr) << err;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(lines->port());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  std::string got;
  // Runs what the I/O thread posted and collects what the client received,
  // until `want` arrived (bounded: the I/O thread needs wall time).
  auto until = [&](const std::string& want) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < end) {
      std::deque<std::function<void()>> run;
      {
        std::lock_guard<std::mutex> l(mu);
        run.swap(posted);
      }
      for (auto& f : run) f();
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        char buf[256];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
      }
    }
    return got.find(want) != std::string::npos;
  };
  EXPECT_TRUE(until("DTR 0 DCD 0 RI 0 RTS 1 CTS 1\n"));
  ASSERT_EQ(::send(fd, "DTR 1\n?\n", 8, 0), 8);
  EXPECT_TRUE(until("DTR 1 DCD 0"));
  EXPECT_TRUE(d.dtr());
  d.uart0.write(board::uart::kUmodem, board::uart::kModemDcd, 1);  // the handset raises DCD
  EXPECT_TRUE(until("DCD 1\n"));
  ::close(fd);
  d.set_dtr(false);
}

}  // namespace
