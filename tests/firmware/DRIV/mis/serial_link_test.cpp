// The serial medium switch with its link drivers on the board's UART0: SL3
// frames of the test tool, the PC's DTR and the serial data link, escapes,
// long sends and overflow. The kernel runs every task; the PC is the test,
// on the far end of UART0's line.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/renew.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "din2func.h"
#include "dsl.h"
#include "dua.h"
#include "duart.h"
#include "hen.h"
#include "mis.h"
#include "plh.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "sl3.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t ENV = PROCESS_ENV, MIS = PROCESS_MIS, SL3 = PROCESS_SL3, DSL = PROCESS_DSL, AT = PROCESS_ATPCTM,
                       TAT = PROCESS_TAT;

// What the UART0 line carried to the PC.
Bytes g_pc;
void listen_to_pc() {
  // Once per board (a case after another in the process has a new board).
  static unsigned attached = ~0u;
  if (attached != board::board_renewals())
    board::sys().uart0.add_tx_listener([](std::uint8_t b) { g_pc.push_back(b); });
  attached = board::board_renewals();
  g_pc.clear();
}

Bytes data_body(std::uint8_t port, std::uint8_t control, const Bytes& data) {
  Bytes b(4);
  b[0] = port;
  b[1] = control;
  const std::uint16_t n = static_cast<std::uint16_t>(data.size());
  std::memcpy(&b[2], &n, 2);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes status_body(std::uint8_t port, std::uint8_t select, std::uint32_t value) {
  Bytes b(8, 0);
  b[0] = port;
  b[1] = select;
  std::memcpy(&b[4], &value, 4);
  return b;
}

Bytes frame(std::uint8_t type, const Bytes& payload) {
  Bytes f;
  f.push_back(0xAA);
  f.push_back(type);
  f.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
  f.push_back(static_cast<std::uint8_t>(payload.size()));
  for (std::uint8_t b : payload) f.push_back(b);
  f.push_back(sl305_02ComputeChecksum(f.data() + 1, static_cast<std::uint16_t>(f.size() - 1)));
  return f;
}

// Frames found in what the PC received (each checked by its checksum).
std::vector<Bytes> frames_at_pc() {
  std::vector<Bytes> out;
  std::size_t i = 0;
  while (i + 5 <= g_pc.size()) {
    EXPECT_EQ(g_pc[i], 0xAA) << "at byte " << i;
    if (g_pc[i] != 0xAA) break;
    std::size_t n = static_cast<std::size_t>(g_pc[i + 2] << 8 | g_pc[i + 3]) + 5;
    if (i + n > g_pc.size()) break;
    Bytes f(g_pc.begin() + static_cast<long>(i), g_pc.begin() + static_cast<long>(i + n));
    EXPECT_EQ(sl305_01CheckIncomingFrame(f.data(), static_cast<std::uint16_t>(n)), f[1] == 0x03 ? 0 : 2);
    out.push_back(f);
    i += n;
  }
  return out;
}

void feed(const Bytes& b) { board::sys().uart0.feed(b); }

std::vector<std::uint32_t> status_values(const power_rig::Rig& rig, std::uint8_t to, std::uint16_t type,
                                         std::uint8_t from) {
  std::vector<std::uint32_t> v;
  for (const auto& r : rig.received_by(to))
    if (r.type == type && r.from == from) v.push_back(power_rig::u32_at(&r, 4));
  return v;
}

std::vector<std::uint16_t> data_lengths(const power_rig::Rig& rig, std::uint8_t to, std::uint16_t type,
                                        std::uint8_t from) {
  std::vector<std::uint16_t> v;
  for (const auto& r : rig.received_by(to))
    if (r.type == type && r.from == from) v.push_back(power_rig::u16_at(&r, 2));
  return v;
}

// The environment manager starts the switch: the test-tool port on SL3, UART0.
void start_switch(power_rig::Rig& rig) {
  listen_to_pc();
  rig.send(ENV, MIS, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ);
  rig.settle();
  ASSERT_NE(rig.last_to(ENV, MOBI_MIS_MEDIUM_MANAGER_INIT_CNF), nullptr);
  ASSERT_NE(rig.last_to(MIS, MOBI_DRV_CONNECT_CNF), nullptr);
  ASSERT_EQ(a_PortComEnv[0].v_ObjectType, DRV_OBJ_TEST_TOOL);
  ASSERT_EQ(a_PortComEnv[0].v_ConnectionState, MIS_CONNECTION_OPEN);
}

// The PC raises DTR: the AT port opens on the serial data link.
std::uint8_t connect_dsl(power_rig::Rig& rig) {
  rig.call_in(25, [] { dsl0_9ActivatedDriver(); });
  rig.settle();
  board::sys().set_dtr(true);
  rig.settle();
  std::uint8_t p = 0;
  while (p < MIS_NB_PORTS && a_PortComEnv[p].v_ObjectType != DRV_OBJ_AT) ++p;
  EXPECT_LT(p, MIS_NB_PORTS);
  EXPECT_NE(rig.last_to(MIS, MOBI_DRV_CONNECT_CNF), nullptr);
  const power_rig::Received* ind = rig.last_to(AT, MOBI_MIS_CONNECT_IND);
  EXPECT_NE(ind, nullptr);
  if (ind) {
    EXPECT_EQ(ind->body[1], DRV_OBJ_AT_MEDIUM);
    EXPECT_EQ(power_rig::u16_at(ind, 2), 170);
  }
  return p;
}

// ---- SL3 ----------------------------------------------------------------------------------

TEST(SerialLink, TestToolQueueOverflowStartsAtTwentyAndEndsAtTen) {
  power_rig::Rig rig;
  start_switch(rig);
  rig.clear();
  // 21 requests while the first frame is on the line: 20 wait.
  for (int i = 0; i < 21; ++i)
    rig.send(TAT, MIS, MOBI_MIS_DATA_REQ, data_body(0, 0, Bytes(100, static_cast<std::uint8_t>(i))));
  rig.run_for(board::from_ms(60));
  EXPECT_EQ(status_values(rig, MIS, MOBI_DRV_STATUS_IND, SL3), (std::vector<std::uint32_t>{MIS_OVERFLOW_START}));
  EXPECT_TRUE(a_PortComEnv[0].v_Overflow);
  // The switch holds back what arrives during the overflow.
  rig.send(TAT, MIS, MOBI_MIS_DATA_REQ, data_body(0, 0, Bytes(100, 0xEE)));
  rig.settle();
  EXPECT_TRUE(rig.has_report(0x48010704));
  // A frame takes 105 character times (9.1 ms): the count falls to 10 after 10 more.
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(status_values(rig, MIS, MOBI_DRV_STATUS_IND, SL3),
            (std::vector<std::uint32_t>{MIS_OVERFLOW_START, MIS_OVERFLOW_END}));
  EXPECT_FALSE(a_PortComEnv[0].v_Overflow);
  auto frames = frames_at_pc();
  ASSERT_EQ(frames.size(), 21u);
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(frames[i][1], 0x03) << "the test tool's type";
    EXPECT_EQ(frames[i].size(), 105u);
    EXPECT_EQ(frames[i][4], i) << "in the order sent";
  }
}

// Outside bytes never restart the handset: damaged frames, unknown types and
// messages the normal start does not deliver are dropped and counted.
TEST(SerialLink, PcFramesOnTheTestToolPort) {
  power_rig::Rig rig;
  start_switch(rig);
  rig.clear();
  s_sl3_RxStats = {};
  auto kernel_message = [](std::uint16_t rx, std::uint16_t op) {
    return Bytes{0x00,
                 12,
                 0x00,
                 PROCESS_DATA_PC,
                 static_cast<std::uint8_t>(rx >> 8),
                 static_cast<std::uint8_t>(rx),
                 static_cast<std::uint8_t>(op >> 8),
                 static_cast<std::uint8_t>(op),
                 1,
                 2,
                 3,
                 4};
  };
  Bytes bad = frame(3, kernel_message(TAT, 0x3C77));
  bad.back() ^= 0x01;
  Bytes line;
  for (const Bytes& f : {frame(3, kernel_message(TAT, 0x3C77)), bad, frame(0x83, kernel_message(TAT, 0x3C78)),
                         frame(3, kernel_message(ENV, 0x0A01)), frame(3, Bytes{1, 2, 3}), Bytes{0x13, 0x37},
                         frame(3, kernel_message(TAT, 0x3C79))})
    line.insert(line.end(), f.begin(), f.end());
  feed(line);
  rig.run_for(board::from_ms(200));
  // Delivered: the two messages for the test tool, from the PC's process.
  std::vector<std::uint16_t> to_tat;
  for (const auto& r : rig.received_by(TAT)) {
    if (r.from != PROCESS_DATA_PC) continue;
    to_tat.push_back(r.type);
    EXPECT_EQ(r.body[0], 1);
    EXPECT_EQ(r.body[3], 4);
  }
  EXPECT_EQ(to_tat, (std::vector<std::uint16_t>{0x3C77, 0x3C79}));
  EXPECT_TRUE(rig.types_to(ENV).empty()) << "a normal start delivers nothing else from the PC";
  EXPECT_EQ(s_sl3_RxStats.v_BadChecksum, 1u);
  EXPECT_EQ(s_sl3_RxStats.v_BadType, 1u);
  EXPECT_EQ(s_sl3_RxStats.v_SkippedBytes, 2u);
  EXPECT_TRUE(rig.has_report(SL3_ERR_RX_CHECKSUM));
  EXPECT_TRUE(rig.has_report(SL3_ERR_RX_TYPE));
  EXPECT_EQ(v_mis_RefusedPcMessages, 2u) << "one for another process, one too short";
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(SerialLink, LengthBeyondTheBufferIsDroppedAndReceptionGoesOn) {
  power_rig::Rig rig;
  start_switch(rig);
  s_sl3_RxStats = {};
  Bytes line = {0xAA, 0x03, 0xFF, 0xFF};
  Bytes ok = frame(3, Bytes{0x00, 8, 0x00, PROCESS_DATA_PC, 0x00, TAT, 0x3C, 0x70});
  line.insert(line.end(), ok.begin(), ok.end());
  feed(line);
  rig.run_for(board::from_ms(100));
  EXPECT_EQ(s_sl3_RxStats.v_TooLong, 1u);
  EXPECT_TRUE(rig.has_report(SL3_ERR_RX_TOO_LONG));
  EXPECT_NE(rig.last_to(TAT, 0x3C70), nullptr);
}

// ---- DTR and the serial data link -------------------------------------------------------------

TEST(SerialLink, DtrMovesTheTraceAndTheTestToolOnce) {
  power_rig::Rig rig;
  start_switch(rig);
  rig.clear();
  connect_dsl(rig);
  std::vector<std::uint8_t> closed;
  for (const auto& r : rig.received_by(SL3))
    if (r.type == MOBI_DRV_DISCONNECT_REQ) closed.push_back(r.body[0]);
  EXPECT_EQ(closed, Bytes{DRV_OBJ_TEST_TOOL});
  // The table says where the test tool is now: UART1, no SL3 queue behind it.
  EXPECT_EQ(a_PortComEnv[0].v_ObjectType, DRV_OBJ_TEST_TOOL);
  EXPECT_EQ(a_PortComEnv[0].v_Uart, MIS_UART1);
  EXPECT_EQ(a_PortComEnv[0].v_ConnectionState, MIS_CONNECTION_CLOSE);
  EXPECT_EQ(vl_TraChangeUart, 0);
  EXPECT_EQ(v_din_TraceOnUart0, 0);
  // A second DTR cycle moves nothing again.
  board::sys().set_dtr(false);
  rig.run_for(board::from_s(3));
  board::sys().set_dtr(true);
  rig.settle();
  unsigned disconnects = 0;
  for (const auto& r : rig.received_by(SL3)) disconnects += r.type == MOBI_DRV_DISCONNECT_REQ;
  EXPECT_EQ(disconnects, 1u);
  // In a test-tool start a message for the switch that no row handles is not
  // forwarded to the closed queue (which would be a blocking error of SL3).
  v_din_KernelStartMode = DIN_KERNEL_START_TEST;
  rig.send(PROCESS_MMI, MIS, 0x1399);
  rig.settle();
  v_din_KernelStartMode = DIN_KERNEL_START_NORMAL;
  for (const auto& r : rig.received_by(SL3)) EXPECT_NE(r.type, MOBI_DRV_DATA_REQ);
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(SerialLink, ThousandWaitingBytesReachTheSwitchAs496And496And8) {
  power_rig::Rig rig;
  start_switch(rig);
  connect_dsl(rig);
  // Reception paused (control: DCD only), 1000 bytes into the ring from a far end that ignores RTS.
  rig.send(MIS, DSL, MOBI_DRV_DATA_REQ, data_body(DRV_OBJ_AT, MIS_CTRL_DCD, {}));
  rig.settle();
  board::sys().uart0.set_far_end_honours_rts(false);
  Bytes pc(1000);
  for (std::size_t i = 0; i < pc.size(); ++i) pc[i] = static_cast<std::uint8_t>(i * 7);
  feed(pc);
  rig.run_for(board::from_ms(100));  // 1000 characters at 115200 baud take 87 ms
  rig.clear();
  rig.send(MIS, DSL, MOBI_DRV_DATA_REQ, data_body(DRV_OBJ_AT, MIS_CTRL_DCD | MIS_CTRL_RX_ALLOWED, {}));
  rig.run_for(board::from_ms(100));
  EXPECT_EQ(data_lengths(rig, MIS, MOBI_DRV_DATA_IND, DSL), (std::vector<std::uint16_t>{496, 496, 8}));
  // In command mode the bytes go on to the AT interpreter, in order.
  Bytes at;
  for (const auto& r : rig.received_by(AT))
    if (r.type == MOBI_MIS_DATA_IND) at.insert(at.end(), r.full.begin() + 4, r.full.end());
  EXPECT_EQ(at, pc);
}

TEST(SerialLink, DtrDropShorterThanTwoSecondsEscapesLongerDisconnects) {
  power_rig::Rig rig;
  start_switch(rig);
  std::uint8_t p = connect_dsl(rig);
  rig.clear();
  board::sys().set_dtr(false);
  rig.run_for(board::from_s(1));
  board::sys().set_dtr(true);
  rig.settle();
  EXPECT_NE(rig.last_to(MIS, MOBI_DRV_DTR_ESC_IND), nullptr);
  EXPECT_EQ(rig.last_to(MIS, MOBI_DRV_DTR_DESACTIVE_IND), nullptr);
  const power_rig::Received* esc = rig.last_to(AT, MOBI_MIS_STATUS_IND);
  ASSERT_NE(esc, nullptr);
  EXPECT_EQ(esc->body[0], p);
  EXPECT_EQ(esc->body[1], 1);
  EXPECT_EQ(power_rig::u32_at(esc, 4), MIS_ESC_DTR);
  rig.clear();
  board::sys().set_dtr(false);
  rig.run_for(board::from_s(3));
  EXPECT_NE(rig.last_to(MIS, MOBI_DRV_DTR_DESACTIVE_IND), nullptr);
  EXPECT_EQ(rig.last_to(MIS, MOBI_DRV_DTR_ESC_IND), nullptr);
  EXPECT_NE(rig.last_to(AT, MOBI_MIS_DISCONNECT_IND), nullptr);
  EXPECT_NE(rig.last_to(DSL, MOBI_DRV_DISCONNECT_REQ), nullptr);
  EXPECT_EQ(v_mis_ActiveMedium, MIS_NO_PROTOCOL);
}

// The escape: 1 s without data, "+++", 1 s without data.
struct EscapeCase {
  const char* name;
  std::vector<std::pair<unsigned, const char*>> steps;  // wait (ms), then send
  unsigned tail_ms;
  bool escapes;
};
class SerialEscape : public testing::TestWithParam<EscapeCase> {};

TEST_P(SerialEscape, PlusPlusPlusBetweenGuardTimes) {
  const EscapeCase& c = GetParam();
  power_rig::Rig rig;
  start_switch(rig);
  std::uint8_t p = connect_dsl(rig);
  rig.send(AT, MIS, MOBI_MIS_STATUS_REQ, status_body(p, MIS_STATUS_SELECT_MODE, MIS_MODE_PPP));
  rig.settle();
  ASSERT_EQ(a_PortComEnv[p].v_AT_Mode, 2);
  rig.clear();
  for (const auto& [wait, text] : c.steps) {
    rig.run_for(board::from_ms(wait));
    feed(Bytes(text, text + std::strlen(text)));
  }
  rig.run_for(board::from_ms(c.tail_ms));
  bool escaped = false;
  for (const auto& r : rig.received_by(AT))
    if (r.type == MOBI_MIS_STATUS_IND && power_rig::u32_at(&r, 4) == MIS_ESC_PLUS) escaped = true;
  EXPECT_EQ(escaped, c.escapes);
  EXPECT_EQ(a_PortComEnv[p].v_AT_Mode, c.escapes ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Guards, SerialEscape,
                         testing::Values(EscapeCase{"AloneBetweenSilences", {{1200, "+++"}}, 1200, true},
                                         EscapeCase{"InsideALine", {{1200, "AT+++X"}}, 1200, false},
                                         EscapeCase{"DataTooSoonAfter", {{1200, "+++"}, {500, "A"}}, 1200, false},
                                         EscapeCase{"NoSilenceBefore", {{1200, "X"}, {100, "+++"}}, 1200, false},
                                         EscapeCase{"FourPluses", {{1200, "++++"}}, 1200, false},
                                         EscapeCase{"SilenceNotLongEnoughAfter", {{1200, "+++"}}, 600, false}),
                         [](const testing::TestParamInfo<EscapeCase>& i) { return std::string(i.param.name); });

// A long send of 600 bytes in packets of 170, held by an overflow in between.
std::uint16_t g_produced;
std::uint16_t produce(std::uint16_t length, std::uint8_t*, std::uint8_t* buffer) {
  for (std::uint16_t i = 0; i < length; ++i) buffer[i] = static_cast<std::uint8_t>(g_produced++);
  return length;
}

TEST(SerialLink, LongSendGoesOutAsPacketsAndPausesDuringAnOverflow) {
  power_rig::Rig rig;
  start_switch(rig);
  std::uint8_t p = connect_dsl(rig);
  rig.clear();
  g_produced = 0;
  t_mis_DataToSendReq req{};
  req.v_Port = p;
  req.v_Length = 600;
  req.p_ReadFunctionToCall = produce;
  const auto* raw = reinterpret_cast<const std::uint8_t*>(&req) + sizeof(t_MsgHeader);
  rig.send(AT, MIS, MOBI_MIS_DATA_TO_SEND_REQ, Bytes(raw, raw + sizeof req - sizeof(t_MsgHeader)));
  rig.send(DSL, MIS, MOBI_DRV_STATUS_IND, status_body(DRV_OBJ_AT, 0, MIS_OVERFLOW_START));
  rig.settle();
  EXPECT_EQ(data_lengths(rig, DSL, MOBI_DRV_DATA_REQ, MIS), (std::vector<std::uint16_t>{170}));
  EXPECT_EQ(rig.last_to(AT, MOBI_MIS_DATA_TO_SEND_CNF), nullptr);
  rig.send(DSL, MIS, MOBI_DRV_STATUS_IND, status_body(DRV_OBJ_AT, 0, MIS_OVERFLOW_END));
  rig.run_for(board::from_ms(200));
  EXPECT_EQ(data_lengths(rig, DSL, MOBI_DRV_DATA_REQ, MIS), (std::vector<std::uint16_t>{170, 170, 170, 90}));
  const power_rig::Received* cnf = rig.last_to(AT, MOBI_MIS_DATA_TO_SEND_CNF);
  ASSERT_NE(cnf, nullptr);
  EXPECT_EQ(cnf->body[0], p);
  // The PC received the 600 bytes in order.
  ASSERT_EQ(g_pc.size(), 600u);
  for (std::size_t i = 0; i < 600; ++i) ASSERT_EQ(g_pc[i], static_cast<std::uint8_t>(i)) << i;
}

TEST(SerialLink, DataQueueOverflowStartsAtFiveAndEndsAtTwo) {
  power_rig::Rig rig;
  start_switch(rig);
  connect_dsl(rig);
  rig.clear();
  // One request on the line, then six more: the fifth queued starts the overflow.
  for (int i = 0; i < 7; ++i)
    rig.send(MIS, DSL, MOBI_DRV_DATA_REQ, data_body(DRV_OBJ_AT, MIS_CTRL_DCD | MIS_CTRL_RX_ALLOWED, Bytes(100, 1)));
  rig.run_for(board::from_ms(5));  // less than one request's 8.7 ms on the line
  EXPECT_EQ(status_values(rig, MIS, MOBI_DRV_STATUS_IND, DSL), (std::vector<std::uint32_t>{MIS_OVERFLOW_START}));
  rig.run_for(board::from_ms(200));
  EXPECT_EQ(status_values(rig, MIS, MOBI_DRV_STATUS_IND, DSL),
            (std::vector<std::uint32_t>{MIS_OVERFLOW_START, MIS_OVERFLOW_END}));
  EXPECT_EQ(g_pc.size(), 700u);
}

TEST(SerialLink, DcdFollowsTheControlByte) {
  power_rig::Rig rig;
  start_switch(rig);
  connect_dsl(rig);
  EXPECT_FALSE(board::sys().uart0.dcd());
  rig.send(MIS, DSL, MOBI_DRV_DATA_REQ, data_body(DRV_OBJ_AT, MIS_CTRL_DCD | MIS_CTRL_RX_ALLOWED, {}));
  rig.settle();
  EXPECT_TRUE(board::sys().uart0.dcd());
  EXPECT_TRUE(rig.has_report(DSL_ERR_DCD_ON));
  rig.send(MIS, DSL, MOBI_DRV_DATA_REQ, data_body(DRV_OBJ_AT, MIS_CTRL_RX_ALLOWED, {}));
  rig.settle();
  EXPECT_FALSE(board::sys().uart0.dcd());
  EXPECT_TRUE(rig.has_report(DSL_ERR_DCD_OFF));
}

// ---- Dual UART opens ----------------------------------------------------------------------------

TEST(DualUartOpen, RingNotAlignedOnItsSizeIsRefused) {
  power_rig::Rig rig;
  rig.expect_blocking(DUA_ERR_UART0_PARAMS);
  rig.call_in(25, [] {
    t_duart_configuration c{};
    c.v_UartID = UART0;
    c.v_UartConfig = {false, t_duart_NbBits::DataBits8, t_duart_Parity::None, t_duart_Stop::One};
    c.v_Speed = 115200;
    c.v_RxMode.v_Mode = t_duart_Mode::DMA_Ring;
    c.v_RxMode.v_RxModeParameter.s_Ring = {t_duart_BufferSize::Buffer64, DSL_BUFFER_Base + 16};
    c.v_TxMode.v_Mode = t_duart_Mode::Polling;
    (void)dua1Init_1Open(&c);
  });
  rig.settle();
}

TEST(DualUartOpen, Uart1StaysWithTheTraceLinkUntilClosed) {
  power_rig::Rig rig;
  t_duart_services* s = reinterpret_cast<t_duart_services*>(1);
  rig.call_in(25, [&] {
    t_duart_configuration c{};
    c.v_UartID = UART1;
    c.v_UartConfig = {false, t_duart_NbBits::DataBits8, t_duart_Parity::None, t_duart_Stop::One};
    c.v_Speed = 115200;
    c.v_RxMode.v_Mode = t_duart_Mode::Polling;
    c.v_TxMode.v_Mode = t_duart_Mode::Polling;
    s = dua1Init_1Open(&c);
  });
  rig.settle();
  EXPECT_EQ(s, nullptr);
}

}  // namespace
