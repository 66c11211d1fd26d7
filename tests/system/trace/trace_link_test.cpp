// The trace link in a whole-handset run: start-up opens it, the PC's command
// frames reach the trace process through the kernel, refusals come back as
// error records, and the stream decodes cleanly.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include "loopback_client.h"
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/serial_endpoint.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "din1exce.h"
#include "henif.h"
#include "plh.h"
#include "plh_stub.h"
#include "kid.h"
#include "kidtra.h"
#include "look_watch.h"
#include "rtkconf.h"
#include "tra.h"
#include "tracecodec/command.h"
#include "tracecodec/stream.h"
#include "dfd0nor.h"
#include "hfd1fmm.h"
#include "hfd2pro.h"
#include "hfd3sect.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using tracecodec::Kind;

// A blank flash holds the trace switch off: the link is turned on when the start sequence ends
// (the start cause to the access process, then the test access state to EDP, seen as a placeholder's), as a
// stored switch would.
void link_on_at_start_end(std::uint8_t process, t_RtkObject* obj) {
  if (process == PROCESS_EDP && obj->v_TypeOfObj == RTK_OBJ_MESSAGE &&
      obj->u_ReceivedObj.p_Message->v_OperationType == MAT_ACCESS_STATE_IND)
    kidTra00_ParameterStoreRead(0);
}
t_plh_Observer g_link_on{link_on_at_start_end, nullptr};

struct Handset {
  board::Board& b = board::the_board();
  Bytes line;
  std::vector<tracecodec::Record> recs;
  tracecodec::Stats stats;
  std::vector<std::string> lines;

  Handset() {
    b.uart1.add_tx_listener([this](std::uint8_t x) { line.push_back(x); });
    board::sys().power_on({});
    // The parameter store of a blank flash holds the trace switch off, and the
    // environment manager applies it during its start; these runs keep the
    // link on as a handset whose stored switch is on (applied when the start
    // sequence ends at the access process).
    plh_stub_AddObserver(&g_link_on);
    look_watch::attach();  // what the editor process receives, in the placeholders' record
  }
  // Times of these runs count from kLinkUpMs: the start on a blank flash
  // formats the parameter store (its sector erases take their board time) and
  // ends by switching the link on, 0.42 s after power-on.
  static constexpr unsigned kLinkUpMs = 500;
  // PC bytes arriving at `ms`.
  void at(unsigned ms, const Bytes& bytes) {
    b.events.at(board::from_ms(kLinkUpMs + ms), [this, bytes] { b.uart1.feed(bytes); });
  }
  void command(unsigned ms, const std::string& text) {
    std::string err;
    auto m = tracecodec::build_command(text, &err);
    ASSERT_TRUE(m) << err;
    at(ms, tracecodec::command_frame(*m));
  }
  void run(unsigned ms) {
    b.cpu.set_run_limit(b.events.now() + board::from_ms(kLinkUpMs + ms));
    b.frame_timer.start();
    din0_00Startup();  // returns when the run limit halts the processor
    tracecodec::TraceLog log([this](const std::string& l) { lines.push_back(l); });
    log.on_record = [this](const tracecodec::Record& r) { recs.push_back(r); };
    log.feed(line);
    log.finish();
    stats = log.stats();
  }
  std::vector<std::uint32_t> error_codes() const {
    std::vector<std::uint32_t> out;
    for (const auto& r : recs)
      if (r.kind == Kind::Error) out.push_back(r.value);
    return out;
  }
  std::size_t count(Kind k) const {
    std::size_t n = 0;
    for (const auto& r : recs) n += r.kind == k;
    return n;
  }
};

Bytes frame_with_message(std::uint16_t rx, std::uint16_t op, const Bytes& body) {
  return tracecodec::command_frame(tracecodec::kernel_message(op, body, rx));
}

TEST(TraceLink, StartAnnouncesVersionAndConfiguration) {
  Handset r;
  r.run(1000);
  ASSERT_GE(r.recs.size(), 2u);
  EXPECT_EQ(r.recs[0].kind, Kind::Version);
  EXPECT_EQ(r.recs[1].kind, Kind::Config);
  EXPECT_EQ(r.stats.corrupt, 0u);
  EXPECT_EQ(r.stats.seq_gaps, 0u);
}

TEST(TraceLink, CommandFrameFromThePcChangesTheTable) {
  Handset r;
  r.command(300, "sys-on TD_SC 2 2");
  r.command(310, "appl-on ENV 3");
  r.command(320, "select HBAT exclude 0x2360");
  r.command(330, "version");
  r.run(1000);
  EXPECT_EQ(a_tra0_TCTList[59].v_Flags, 0x8A);
  EXPECT_EQ(a_tra0_TCTList[10].v_Flags, 0x90);
  EXPECT_EQ(a_tra0_TCTList[10].v_MaxOutputLengthAppl, 3);
  EXPECT_EQ(a_tra0_TCTList[58].v_Flags, 0x40);
  EXPECT_EQ(a_tra0_TCTList[58].a_SystemEventList[0], 0x2360);
  // With its reception traced, TD_SC's later requests appear as system traces.
  std::vector<std::uint16_t> traced;
  for (const auto& x : r.recs)
    if (x.kind == Kind::Rx) traced.push_back(x.traced_op);
  EXPECT_EQ(traced, (std::vector<std::uint16_t>{0x3B30, 0x3B08, 0x3B90}));
  const auto& cfg = r.recs.back();
  ASSERT_EQ(cfg.kind, Kind::Config);
  EXPECT_EQ(cfg.nibbles[59], 3);
  EXPECT_EQ(cfg.nibbles[10], 4);
  EXPECT_EQ(r.stats.corrupt, 0u);
  EXPECT_EQ(r.stats.seq_gaps, 0u);
}

TEST(TraceLink, BadCommandFramesAreDroppedWithAnErrorRecordAndTheLinkRecovers) {
  Handset r;
  Bytes bad_sum = tracecodec::command_frame(tracecodec::kernel_message(0x3B18, {}));
  bad_sum.back() ^= 0x01;
  Bytes bad_len = tracecodec::command_frame(tracecodec::kernel_message(0x3B18, {}));
  bad_len[5] = 9;  // the kernel message claims 9 bytes in an 8-byte frame
  bad_len.back() = static_cast<std::uint8_t>(bad_len.back() - 1);
  Bytes too_long = {0xAA, 2, 0x23, 0x29, 0x55, 0x55};  // 9001 bytes announced
  struct Case {
    Bytes frame;
    std::uint32_t code;
  } cases[] = {
      {bad_sum, 0x01070702},
      {bad_len, 0x01070703},
      {frame_with_message(100, 0x3B18, {}), 0x01070704},  // a virtual sender cannot receive
      {frame_with_message(35, 0x1234, {}), 0x010707FF},   // normal start: TD_SC only
      {too_long, 0x01070701},
      {frame_with_message(59, 0x3B40, {}), 0x01030300},  // unknown request: refused, no restart
  };
  unsigned t = 300;
  std::vector<std::uint32_t> want;
  for (const auto& c : cases) {
    r.at(t, c.frame);
    r.command(t + 20, "sys-on MMI 1 0");  // a good frame right behind each bad one
    want.push_back(c.code);
    t += 50;
  }
  r.command(t, "version");
  r.run(1000);
  EXPECT_EQ(r.error_codes(), want);
  EXPECT_EQ(a_tra0_TCTList[51].v_Flags, 0x81);
  EXPECT_EQ(r.recs.back().kind, Kind::Config);
  EXPECT_EQ(r.count(Kind::Version), 2u);
  EXPECT_EQ(r.stats.corrupt, 0u);
}

TEST(TraceLink, OnlyTheTraceProcessIsReachableExceptInATestToolStart) {
  Handset r;
  r.at(300, frame_with_message(60, 0x1234, {1, 2}));  // TAT in a normal start: refused
  r.b.events.at(board::from_ms(Handset::kLinkUpMs + 400), [] {
    // As in a test-tool start; the link's DMA interrupts keep reaching the framework.
    s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
    p_din_RxUart1DmaInt = din0_5NullProcedure;
    p_din_TxUart1DmaInt = [] { ICU1_16ExecuteIST(KID_IID_UART1_TX); };
  });
  r.at(500, frame_with_message(60, 0x1235, {3}));  // as in a test-tool start: delivered
  r.run(800);
  EXPECT_EQ(r.error_codes(), (std::vector<std::uint32_t>{0x010707FF}));
  EXPECT_EQ(a_plh_Received[60], 1u);
}

// A command's body reaches its process as the PC wrote it: the PC writes it as
// it must lie in the handset's memory (little-endian), the handset turns
// nothing but the kernel message header.
std::uint16_t g_delivered_u16 = 0;
void record_delivered(std::uint8_t process, t_RtkObject* obj) {
  if (process == 60 && obj->v_TypeOfObj == RTK_OBJ_MESSAGE && obj->u_ReceivedObj.p_Message->v_OperationType == 0x1236)
    std::memcpy(&g_delivered_u16, reinterpret_cast<const std::uint8_t*>(obj->u_ReceivedObj.p_Message) + 8, 2);
}
t_plh_Observer g_delivered{record_delivered, nullptr};

TEST(TraceLink, CommandBodyIsDeliveredInTheHandsetsMemoryOrder) {
  Handset r;
  plh_stub_AddObserver(&g_delivered);
  r.b.events.at(board::from_ms(400), [] {
    s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
    p_din_RxUart1DmaInt = din0_5NullProcedure;
    p_din_TxUart1DmaInt = [] { ICU1_16ExecuteIST(KID_IID_UART1_TX); };
  });
  r.at(500, frame_with_message(60, 0x1236, {0x34, 0x12}));
  r.run(800);
  EXPECT_EQ(g_delivered_u16, 0x1234);
}

TEST(TraceLink, LongestCommandOf9000BytesIsAccepted) {
  Handset r;
  Bytes body(9000 - 8, 0);
  for (unsigned p = 0; p < 123; ++p) body[4 * p] = 0x11;  // input header only, application traces
  r.at(300, frame_with_message(59, 0x3B88, body));
  r.run(1500);  // 9005 bytes take 0.78 s at 115200 baud
  EXPECT_EQ(a_tra0_TCTList[0].v_Flags, 0x91);
  EXPECT_EQ(a_tra0_TCTList[122].v_Flags, 0x91);
  EXPECT_TRUE(r.error_codes().empty());
}

TEST(TraceLink, GarbageOnTheLineIsSkippedUntilTheNextStartByte) {
  Handset r;
  r.at(300, {0x00, 0x13, 0x37, 0x42, 0x99, 0x01});
  r.command(320, "appl-on CLK");
  r.run(800);
  EXPECT_EQ(a_tra0_TCTList[33].v_Flags, 0x90);
}

TEST(TraceLink, CaptureOfARealRunDecodesWithTheReader) {
  Handset r;
  r.command(300, "sys-on TD_SC 3 3 0 2");
  r.command(310, "appl-on TD_SC");
  r.command(320, "proc-start MMI");
  r.command(330, "proc-end");
  r.command(340, "raw 0x3B40");
  r.command(350, "version");
  r.run(1000);
  std::string path = std::string(HANDSET_BINARY_DIR) + "/trace_link_capture.bin";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(r.line.data()), static_cast<std::streamsize>(r.line.size()));
  std::string cmd =
      std::string(HANDSET_BINARY_DIR) + "/tools/tracereader/tracereader --no-color -k error,version " + path;
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0);
  EXPECT_NE(out.find("non-blocking error 0x01030300"), std::string::npos) << out;
  EXPECT_NE(out.find("version \"@(#)"), std::string::npos) << out;
  EXPECT_EQ(out.find(" rx "), std::string::npos) << out;  // filtered out
}

// ---- The trace port as a PC reaches it: a TCP endpoint on UART1 ---------------
// The client's actions run as board events (connections and writes on loopback
// are complete when the calls return), so these runs stay in simulated time.

int connect_port(std::uint16_t port, int sndbuf = 0) { return connect_loopback(port, 0, sndbuf); }

struct PortRig : Handset {
  std::unique_ptr<board::SerialEndpoint> ep;
  PortRig() {
    std::string err;
    ep = board::SerialEndpoint::open("tcp:0", b.uart1, &err);
    EXPECT_TRUE(ep) << err;
  }
  // Runs `action` at `ms` (counted as at()), then lets the endpoint move bytes.
  void client_at(unsigned ms, std::function<void()> action) {
    b.events.at(board::from_ms(kLinkUpMs + ms), [this, action] {
      action();
      ep->pump();
    });
  }
};

Bytes command_bytes(const std::string& text) {
  return tracecodec::command_frame(*tracecodec::build_command(text, nullptr));
}

// The first part of a frame announcing a 100-byte message.
Bytes half_frame() {
  Bytes f = frame_with_message(59, 0x3B88, Bytes(92, 0));
  f.resize(20);
  return f;
}

bool send_all(int fd, const Bytes& b) {
  return ::send(fd, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
}

// A client that leaves half a frame and goes away does not swallow the next
// client's command: the new connection starts the reception afresh.
TEST(TracePort, HalfFrameOfAClientThatLeftDoesNotSwallowTheNextClientsCommand) {
  PortRig r;
  int a = -1, c = -1;
  r.client_at(100, [&] {
    a = connect_port(r.ep->port());
    r.ep->pump();
    EXPECT_TRUE(send_all(a, half_frame()));
  });
  r.client_at(120, [&] {
    ::close(a);
    r.ep->pump();
    c = connect_port(r.ep->port());
    r.ep->pump();
    EXPECT_TRUE(send_all(c, command_bytes("appl-on CLK")));
  });
  r.run(400);
  EXPECT_EQ(a_tra0_TCTList[33].v_Flags, 0x90);
  ::close(c);
}

// A half frame followed by silence: after the inter-character time-out the
// reception starts afresh and the next command is taken.
TEST(TracePort, SilenceAfterAHalfFrameResynchronisesTheReception) {
  PortRig r;
  int a = -1;
  r.client_at(100, [&] {
    a = connect_port(r.ep->port());
    r.ep->pump();
    EXPECT_TRUE(send_all(a, half_frame()));
  });
  r.client_at(300, [&] { EXPECT_TRUE(send_all(a, command_bytes("appl-on CLK"))); });
  r.run(600);
  EXPECT_EQ(a_tra0_TCTList[33].v_Flags, 0x90);
  ::close(a);
}

long resident_kb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A client that floods the port for a second is held back by the socket's flow
// control: the handset takes the bytes at the line's pace and its memory stays
// bounded. The flooding tool is stopped (its connection reset) and the next
// client's command is served.
TEST(TracePort, FloodIsHeldBackWithBoundedMemoryAndTheNextClientIsServed) {
  PortRig r;
  int a = -1, c = -1;
  std::size_t written = 0, max_buffered = 0;
  constexpr std::size_t kCap = 256u << 20;
  const long rss0 = resident_kb();
  r.client_at(100, [&] {
    a = connect_port(r.ep->port(), 64 * 1024);  // its own buffer fixed, not grown by the kernel
    ::fcntl(a, F_SETFL, O_NONBLOCK);
  });
  Bytes garbage(64 * 1024, 0x00);
  for (unsigned ms = 105; ms < 1100; ms += 5) {
    r.client_at(ms, [&] {
      while (written < kCap) {
        ssize_t n = ::send(a, garbage.data(), garbage.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
      }
      max_buffered = std::max(max_buffered, r.ep->buffered_in());
    });
  }
  r.client_at(1200, [&] {
    // The flooding tool is stopped: its connection is reset, its backlog dropped.
    linger l{1, 0};
    ::setsockopt(a, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(a);
  });
  r.client_at(1210, [&] {
    c = connect_port(r.ep->port());
    r.ep->pump();
    EXPECT_TRUE(send_all(c, command_bytes("appl-on CLK")));
  });
  r.run(1500);
  // A second at 115,200 baud is 11.5 KB; the sockets hold a few hundred KB.
  EXPECT_LT(written, 1u << 20);
  EXPECT_LE(max_buffered, board::SerialEndpoint::kInCapacity);
  EXPECT_LT(resident_kb() - rss0, 32 * 1024);
  EXPECT_EQ(a_tra0_TCTList[33].v_Flags, 0x90);
  ::close(c);
}

}  // namespace

namespace {

// A fresh flash image holds the stored trace switch off. In the customer-mode
// start (0xB0) the trace link is open and accepts messages for any process:
// the trace reader pokes the switch into the settings RAM image and has the
// settings section written to flash, so every later start has its traces.
class TraceStore : public ::testing::TestWithParam<bool> {};

TEST_P(TraceStore, TraceReaderWritesTheStoredSwitchThroughTheTestToolAccess) {
  const bool on = GetParam();
  Handset r;
  board::SystemDevices& d = board::sys();
  // The prompt of this case's start is answered once (the listener goes with this case's board).
  d.uart0.add_tx_listener([&d, answered = std::make_shared<bool>(false)](std::uint8_t b) {
    if (b != DIN_HANDSHAKE_PROMPT || *answered) return;
    *answered = true;
    const std::uint8_t customer = 0xB0;
    d.uart0.feed(std::span<const std::uint8_t>(&customer, 1));
  });
  static_assert(tracecodec::kSettingsRamAddress == hfd5_RamAddress(15));
  ASSERT_EQ(hee_Block(0x0F71)->v_BlockOffset, tracecodec::kTraceSwitchOffset);
  r.command(600, on ? "trace-store on" : "trace-store off");
  r.command(700, "tat-update 13");
  r.run(1500);
  EXPECT_EQ(s_din_InitStatus & DIN_TAT_IN_PROGRESS, DIN_TAT_IN_PROGRESS) << "customer-mode start";
  // The switch's first byte: 0 for the trace link on, 1 (the DCD mode of UART1) for off.
  EXPECT_EQ(dfd0_ReadByte(a_AddressValidSection[15] + tracecodec::kTraceSwitchOffset), on ? 0 : 1);
  EXPECT_EQ(hfd2_1GetSectionStatus(15), 0);
}
INSTANTIATE_TEST_SUITE_P(Switch, TraceStore, ::testing::Values(false, true));

}  // namespace
