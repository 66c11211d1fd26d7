// The board's DSP on a packet data channel, driven by records in the layouts
// the driver's packet commands use: the channel start with the mobile's USF
// per position, the allocation of a block period and its answer, the GPRS
// bursts received per position with the decoded block in the named buffer,
// and the uplink blocks with their numbers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "board/memory_map.h"
#include "dsp_port.h"
#include "hw.h"
#include "hw_dspjob.h"

namespace {

using dsp_port::kStatus;
using dsp_port::put;
using dsp_port::take;
using dsp_port::Words;
constexpr std::uint16_t kArfcn = 62;
constexpr std::uint8_t kPdchTs = 2;

// One uplink block as the DSP reads it: number word, coding scheme, the 23 octets.
struct UplinkBlock {
  std::uint16_t number;
  std::uint8_t cs;  // 0-3: CS-1 to CS-4
  std::uint8_t data[54];
};
// A receive buffer: the coding scheme, then the block.
struct RxBuffer {
  std::uint8_t cs;
  std::uint8_t data[54];
};

class DspGprs : public ::testing::Test {
 protected:
  void SetUp() override {
    board::the_board().reset();
    boot();
    ASSERT_TRUE(cell_with_pdch_on(kPdchTs));
    auto& ev = board::the_board().events;
    ev.run_until(ev.now() + 100 * board::kCyclesPerFrame);
  }
  void TearDown() override {
    board::air_board().set_downlink(nullptr);
    board::air_board().set_uplink(nullptr);
    board::air_board().clear();
  }
  // The cell whose PDCH is on timeslot `pdch_ts`, heard at position 0: the cell's frames start
  // `pdch_ts` slots later than the handset's.
  // With `move_boundary` the cell is in step with the handset and the handset's frame boundary
  // is moved onto the timeslot instead, as layer 1 does for a transfer.
  bool cell_with_pdch_on(std::uint8_t pdch_ts, bool move_boundary = false) {
    board::Air& air = board::air_board();
    air.clear();
    const std::int32_t slots = static_cast<std::int32_t>(pdch_ts) * 625;
    if (!air.add_cell(board::AirCell{kArfcn, 7, move_boundary ? 0 : -slots, -70, 0, 5})) return false;
    if (move_boundary)
      put({0x0006, 0x3105, 0x00A7, 0x800C, 0x0001, static_cast<std::uint16_t>(slots - d().toi_shift_qb())});
    air.set_downlink([this, pdch_ts](std::uint16_t, std::uint8_t ts, std::uint32_t fn,
                                     board::AirChannel& kind) -> std::optional<std::vector<std::uint8_t>> {
      asked.emplace_back(ts, fn);
      if (ts < pdch_ts || downlink.empty()) return std::nullopt;
      kind = board::AirChannel::kPdch;
      return downlink;
    });
    air.set_uplink([this](std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, board::AirChannel kind,
                          const std::vector<std::uint8_t>& d) {
      sent.push_back({arfcn, ts, fn, kind, d});
    });
    return true;
  }
  board::Dsp& d() { return board::dsp_board(); }
  void boot() {
    auto block = [](std::uint16_t id, std::size_t n) {
      Words b(n, 0x1234);
      b[0] = id;
      std::uint16_t sum = 0;
      for (std::size_t i = 0; i + 1 < n; ++i) sum = static_cast<std::uint16_t>(sum + b[i]);
      b[n - 1] = static_cast<std::uint16_t>(0x10000u - sum);
      return b;
    };
    put({0x0001, 0xDC00, 77});
    put(block(board::Dsp::kIdLoader, 77));
    put({0x0003, 0xDC00});
    put({0x00FA, 2});
    put(block(board::Dsp::kIdFirmware, 4));
    put({0x0001, 0x0100, 8});
    put(block(board::Dsp::kIdBootStream, 8));
    put({0x0003, 0x0000});
    take();
    ASSERT_EQ(d().phase(), board::Dsp::Phase::kRunning);
  }
  // Hands one command buffer over; it runs in the next frame. Returns the messages of
  // the next three frames, split by their length words.
  std::vector<Words> run(const Words& recs) {
    static std::uint16_t buf[256];
    std::copy(recs.begin(), recs.end(), buf);
    const std::uint32_t a = hw_dsp_bind(buf, sizeof buf);
    put({0x0005, 0x0006, static_cast<std::uint16_t>(recs.size() << 3), static_cast<std::uint16_t>(a >> 16),
         static_cast<std::uint16_t>(a)});
    auto& ev = board::the_board().events;
    ev.run_until((ev.now() / board::kCyclesPerFrame + 3) * board::kCyclesPerFrame);
    Words w = take();
    std::vector<Words> msgs;
    for (std::size_t i = 0; i < w.size();) {
      const std::size_t n = w[i] & 0xFF;
      if (n == 0 || i + n > w.size()) break;
      msgs.emplace_back(w.begin() + static_cast<std::ptrdiff_t>(i), w.begin() + static_cast<std::ptrdiff_t>(i + n));
      i += n;
    }
    return msgs;
  }
  static const Words* in_queue(const std::vector<Words>& msgs, unsigned q, std::size_t nth = 0) {
    for (const Words& m : msgs)
      if ((m[1] & 0x0F) == q && nth-- == 0) return &m;
    return nullptr;
  }
  static std::size_t count_queue(const std::vector<Words>& msgs, unsigned q) {
    std::size_t n = 0;
    for (const Words& m : msgs) n += (m[1] & 0x0F) == q ? 1 : 0;
    return n;
  }
  static void hi_lo(Words& w, std::uint32_t v) {
    w.push_back(static_cast<std::uint16_t>(v >> 16));
    w.push_back(static_cast<std::uint16_t>(v));
  }
  // Packet channel start: mode, TTB 1, granularity, then (USF, position) pairs.
  static Words start(std::uint16_t mode, unsigned granularity, const std::vector<std::pair<unsigned, unsigned>>& usf) {
    Words w{static_cast<std::uint16_t>(0x3100 | (7 + 2 * usf.size())),
            0x01A7,
            0x8018,
            mode,
            1,
            static_cast<std::uint16_t>(3 * granularity + 1),
            static_cast<std::uint16_t>(usf.size())};
    for (auto [v, pos] : usf) {
      w.push_back(static_cast<std::uint16_t>(v));
      w.push_back(static_cast<std::uint16_t>(1u << pos));
    }
    return w;
  }
  struct Entry {
    unsigned index;
    std::uint16_t bits;  // transmit word bits 11..8
    std::uint32_t addr;
  };
  static Words allocation(const std::vector<Entry>& tx, std::uint8_t u = 0) {
    Words w{static_cast<std::uint16_t>(0x3100 | (3 * tx.size() + 4)), 0x0205, HW_DSPJOB_PACKET_UPLINK,
            static_cast<std::uint16_t>(tx.size() | u << 8)};
    for (const Entry& e : tx) {
      w.push_back(static_cast<std::uint16_t>((1u << e.index) | (e.bits & 0x0FFE)));
      hi_lo(w, e.addr);
    }
    return w;
  }
  static std::uint32_t r21() { return static_cast<std::uint32_t>(kArfcn) << 6 | 0x600021u; }
  // Receive header of a burst: with USF decoding the received positions' mask follows the procedure.
  static Words rx_header(bool usf, std::uint16_t mask) {
    Words w{static_cast<std::uint16_t>(0x1100 | (0x12 + (usf ? 1 : 0))), 0x03A7,
            static_cast<std::uint16_t>(HW_DSPJOB_PACKET_RX | (usf ? HW_DSPJOB_FLAG_USF : 0))};
    if (usf) w.push_back(static_cast<std::uint16_t>(mask << 8));
    w.push_back(0x8000);
    hi_lo(w, 0x600005);
    hi_lo(w, r21());
    hi_lo(w, 0x600022 | 0x0E10u << 6);
    hi_lo(w, 0x600020);
    hi_lo(w, 0x04E00000);
    hi_lo(w, 0x04E00000);
    w.push_back(0x0002);
    w.push_back(0x2101);
    return w;
  }
  // A block's last burst (burst 3) decoded: the receive record of the normal-burst reading.
  static Words last_burst_rx() {
    Words w{0x1119,
            0x0500,
            HW_DSPJOB_RX_CMI,
            0xAE8D + 29 * 3,
            0xAE8D,
            0,
            7,
            0x0060,
            0,
            0,
            static_cast<std::uint16_t>(0x0001 | 3 << 3 | 0x20),
            0x9E94,
            0x012A,
            0,
            0x0004};
    hi_lo(w, 0x600005);
    hi_lo(w, r21());
    hi_lo(w, 0x600022 | 0x0E10u << 6);
    hi_lo(w, 0x600020);
    w.push_back(0x0002);
    w.push_back(0x0000);
    return w;
  }
  static Words rx_slot(unsigned pos, unsigned burst, std::uint32_t addr = 0) {
    Words w{static_cast<std::uint16_t>(burst == 3 ? 0x010E : 0x010B),
            static_cast<std::uint16_t>(burst == 3 ? 0x0110 : 0x0100),
            HW_DSPJOB_PACKET_RESULT,
            static_cast<std::uint16_t>((1u << pos) << 8),
            7,
            0x0060,
            0,
            0,
            0x9E94,
            0x012A,
            static_cast<std::uint16_t>(burst)};
    if (burst == 3) {
      hi_lo(w, addr & 0x07FFFFFF);
      w.push_back(static_cast<std::uint16_t>(1u << pos));
    }
    return w;
  }
  // A block period's receptions at `positions` (position, buffer of the decoded block), each
  // burst in a frame of its own behind its receive header, `head` (the allocation) with burst 0.
  // Returns the messages of the fourth burst's frames.
  std::vector<Words> rx_block(const Words& head, bool usf, std::uint16_t mask,
                              const std::vector<std::pair<unsigned, std::uint32_t>>& positions) {
    std::vector<Words> msgs;
    for (unsigned burst = 0; burst < 4; ++burst) {
      Words w = burst == 0 ? head : Words{};
      const Words h = rx_header(usf, mask);
      w.insert(w.end(), h.begin(), h.end());
      for (const auto& [pos, addr] : positions) {
        const Words r = rx_slot(pos, burst, addr);
        w.insert(w.end(), r.begin(), r.end());
      }
      msgs = run(w);
    }
    return msgs;
  }
  static Words tx_burst(bool usf, std::uint16_t tx_alloc, unsigned burst, unsigned ta) {
    Words w{static_cast<std::uint16_t>(0x1100 | (0x19 + (usf ? 1 : 0))),
            static_cast<std::uint16_t>(burst == 0 ? 0x0401 : 0x0407),
            static_cast<std::uint16_t>(HW_DSPJOB_TX_PACKET | (usf ? HW_DSPJOB_FLAG_USF : 0))};
    if (usf) w.push_back(tx_alloc);
    w.push_back(7);
    w.push_back(0x2000);
    w.push_back(static_cast<std::uint16_t>(burst));
    w.push_back(static_cast<std::uint16_t>(0xC000 | (ta & 0x3F)));
    hi_lo(w, r21());
    hi_lo(w, 0x600022 | 0x0E10u << 6);
    hi_lo(w, 0x600023);
    for (std::uint32_t pa : {0x04E00000u, 0x00A301C9u, 0x00A300C9u, 0x04E00000u, 0x04E00000u}) hi_lo(w, pa);
    w.push_back(0x0002);
    w.push_back(0x2101);
    return w;
  }
  static Words cat(std::initializer_list<Words> parts) {
    Words w;
    for (const Words& p : parts) w.insert(w.end(), p.begin(), p.end());
    return w;
  }
  // A downlink RLC/MAC block whose MAC header carries `usf` (payload type 00, GSM 04.60 10.2.1).
  void downlink_with_usf(unsigned usf) {
    downlink.assign(23, 0x2B);
    downlink[0] = static_cast<std::uint8_t>(usf & 7);
    downlink[1] = 0x12;
    downlink[2] = 0x34;
  }
  struct Sent {
    std::uint16_t arfcn;
    std::uint8_t ts;
    std::uint32_t fn;
    board::AirChannel kind;
    std::vector<std::uint8_t> data;
  };
  std::vector<std::uint8_t> downlink;
  std::vector<std::pair<std::uint8_t, std::uint32_t>> asked;
  std::vector<Sent> sent;
};

TEST_F(DspGprs, AllocationAnswerNamesTheReceivedPositionsAndTheAlwaysSentIndexes) {
  static UplinkBlock ub{};
  const std::uint32_t a = hw_dsp_bind(&ub, sizeof ub);
  run(start(1, 0, {}));
  // Receive positions 1 and 2, a fixed-allocation block on transmit index 1.
  auto msgs = run(cat({allocation({{1, 0x0400, a}}, 0x02), rx_header(false, 0), rx_slot(1, 0), rx_slot(2, 0)}));
  const Words* m = in_queue(msgs, 5);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(*m, (Words{0x8104, 0x0005, HW_DSPJOB_PACKET_UPLINK, 0x0602}));
  EXPECT_EQ(d().pdch().allocations, 1u);
}

TEST_F(DspGprs, DynamicEntryGoesOnlyAfterTheOwnUsfWasDecoded) {
  static UplinkBlock ub{};
  static RxBuffer rb{};
  const std::uint32_t a = hw_dsp_bind(&ub, sizeof ub);
  const std::uint32_t rxa = hw_dsp_bind(&rb, sizeof rb);
  run(start(2, 0, {{5, 0}}));
  ASSERT_TRUE(d().pdch().usf);
  ASSERT_EQ(d().pdch().own_usf[0], 5);
  // The USF watched on position 0 with the dynamic entry of index 0, table of the downlink's USF.
  struct Row {
    unsigned usf;
    std::uint8_t next;  // low byte of the next block's answer
  };
  for (const Row& row : {Row{3, 0x00}, Row{5, 0x01}, Row{7, 0x00}}) {
    SCOPED_TRACE(row.usf);
    downlink_with_usf(row.usf);
    auto first = rx_block(allocation({{0, 0x0B00, a}}), true, 0x01, {{0, rxa}});
    auto next = run(allocation({{0, 0x0B00, a}}));
    const Words* m = in_queue(next, 5);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ((*m)[3] & 0xFF, row.next);
  }
}

TEST_F(DspGprs, GranularityFourGrantsFourBlockPeriods) {
  static UplinkBlock ub{};
  const std::uint32_t a = hw_dsp_bind(&ub, sizeof ub);
  run(start(2, 1, {{2, 0}}));
  downlink_with_usf(2);
  rx_block(allocation({{0, 0x0300, a}}), true, 0x01, {{0, 0}});
  downlink.clear();
  std::vector<unsigned> sent_in;
  for (int k = 0; k < 6; ++k) {
    auto msgs = run(allocation({{0, 0x0300, a}}));
    const Words* m = in_queue(msgs, 5);
    ASSERT_NE(m, nullptr);
    sent_in.push_back((*m)[3] & 1u);
  }
  EXPECT_EQ(sent_in, (std::vector<unsigned>{1, 1, 1, 1, 0, 0}));
}

TEST_F(DspGprs, MonitorOnlyEntryNeverSends) {
  static UplinkBlock ub{};
  const std::uint32_t a = hw_dsp_bind(&ub, sizeof ub);
  run(start(2, 0, {{4, 1}}));
  downlink_with_usf(4);
  rx_block(allocation({{1, 0x0800, a}}), true, 0x02, {{1, 0}});
  auto msgs = run(allocation({{1, 0x0800, a}}));
  const Words* m = in_queue(msgs, 5);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ((*m)[3] & 0xFF, 0);
}

TEST_F(DspGprs, DecodedBlockIsWrittenToItsBufferAndSummarised) {
  static RxBuffer r1{}, r2{};
  std::memset(&r1, 0xEE, sizeof r1);
  std::memset(&r2, 0xEE, sizeof r2);
  const std::uint32_t a1 = hw_dsp_bind(&r1, sizeof r1);
  const std::uint32_t a2 = hw_dsp_bind(&r2, sizeof r2);
  run(start(1, 0, {}));
  downlink_with_usf(6);
  // Position 1 (cell timeslot 3) is lost; position 0 (timeslot 2) is decoded.
  d().block_error = [](std::uint16_t, std::uint8_t ts, std::uint32_t) { return ts == kPdchTs + 1; };
  auto msgs = rx_block(allocation({}, 0x03), false, 0, {{0, a1}, {1, a2}});
  d().block_error = nullptr;
  EXPECT_EQ(r1.cs, 0) << "CS-1 is coding scheme 0";
  EXPECT_EQ(0, std::memcmp(r1.data, downlink.data(), 23));
  EXPECT_EQ(r2.cs, 0xEE);  // a bad block leaves the buffer alone
  // Per position the burst information (USF_ret of the decoded block) and the block message.
  ASSERT_EQ(count_queue(msgs, 0), 2u);
  const Words* i0 = in_queue(msgs, 0, 0);
  ASSERT_EQ(i0->size(), 10u);
  EXPECT_EQ((*i0)[2], HW_DSPJOB_PACKET_RESULT);
  EXPECT_EQ((*i0)[8], 6);
  EXPECT_EQ(count_queue(msgs, 4), 2u);
  const Words* s = in_queue(msgs, 3);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->size(), 11u);
  // Entries without a reception are bad blocks too.
  EXPECT_EQ((Words(s->begin() + 3, s->end())), (Words{0, 0, 7, 1, 7, 1, 7, 1}));
  // The summary comes after every position's messages.
  EXPECT_EQ(&msgs.back(), s);
  // The blocks asked were those of timeslots 2 and 3 in the block's first frame.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].first, 2);
  EXPECT_EQ(asked[1].first, 3);
  EXPECT_EQ(asked[0].second, asked[1].second);
}

// A block is decoded from its four bursts of one block period: a position that missed a burst,
// or whose block period began again (a new allocation) before its last burst, reports a bad
// block (BFI 1, RXQUAL 7) and leaves its buffer alone, never a good block of zeros.
TEST_F(DspGprs, OnlyABlockOfFourReceivedBurstsIsReportedGood) {
  struct Row {
    const char* name;
    std::uint8_t bursts;  // bursts received, a bit each
    bool new_period;      // a new allocation before the fourth burst
    bool good;
  };
  for (const Row& row : {Row{"all four", 0x0F, false, true}, Row{"only the last", 0x08, false, false},
                         Row{"burst 1 missed", 0x0D, false, false}, Row{"burst 0 missed", 0x0E, false, false},
                         Row{"new period before the last", 0x0F, true, false}}) {
    SCOPED_TRACE(row.name);
    SetUp();
    static RxBuffer r{};
    std::memset(&r, 0xEE, sizeof r);
    const std::uint32_t a = hw_dsp_bind(&r, sizeof r);
    run(start(1, 0, {}));
    downlink_with_usf(6);
    std::vector<Words> msgs;
    for (unsigned burst = 0; burst < 4; ++burst) {
      Words w;
      if (burst == 0 || (burst == 3 && row.new_period)) w = allocation({}, 0x01);
      if (row.bursts & (1u << burst)) w = cat({w, rx_header(false, 0), rx_slot(0, burst, a)});
      msgs = run(w);
    }
    const Words* s = in_queue(msgs, 3);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->size(), 11u);
    EXPECT_EQ((Words(s->begin() + 3, s->end())),
              (row.good ? Words{0, 0, 7, 1, 7, 1, 7, 1} : Words{7, 1, 7, 1, 7, 1, 7, 1}));
    EXPECT_EQ(r.cs, row.good ? 0 : 0xEE);
    const Words* i0 = in_queue(msgs, 0);
    ASSERT_NE(i0, nullptr);
    EXPECT_EQ((*i0)[8], row.good ? 6 : 0) << "the USF is read from a decoded block only";
    TearDown();
  }
}

// A downlink PDCH block of each coding scheme (GSM 04.60 10.2.1: 23, 34, 40, 54 octets) goes
// into its buffer whole, with its coding scheme numbered as layer 1 and the RLC number it.
TEST_F(DspGprs, DecodedBlockOfEveryCodingSchemeNamesIt) {
  const std::size_t lengths[] = {23, 34, 40, 54};
  for (std::uint8_t cs = 0; cs < 4; ++cs) {
    SCOPED_TRACE(cs);
    SetUp();
    static RxBuffer r{};
    std::memset(&r, 0xEE, sizeof r);
    const std::uint32_t a = hw_dsp_bind(&r, sizeof r);
    run(start(1, 0, {}));
    downlink.assign(lengths[cs], 0x2B);
    for (std::size_t k = 0; k < downlink.size(); ++k) downlink[k] = static_cast<std::uint8_t>(0x80 + k);
    downlink[0] = 6;  // USF
    (void)rx_block(allocation({}, 0x01), false, 0, {{0, a}});
    EXPECT_EQ(r.cs, cs);
    EXPECT_EQ(0, std::memcmp(r.data, downlink.data(), downlink.size()));
    if (downlink.size() < sizeof r.data) {
      EXPECT_EQ(r.data[downlink.size()], 0xEE) << "nothing written past the block";
    }
    TearDown();
  }
}

TEST_F(DspGprs, SentBlocksAreReportedByNumberAndGoOnTheAirWithTheFourthBurst) {
  static UplinkBlock data{}, dummy{};
  data.number = 42;
  data.cs = 0;  // CS-1
  for (std::size_t k = 0; k < 23; ++k) data.data[k] = static_cast<std::uint8_t>(0x40 + k);
  dummy.number = 0xFF00;
  dummy.data[0] = 0x40;
  const std::uint32_t ad = hw_dsp_bind(&data, sizeof data);
  const std::uint32_t am = hw_dsp_bind(&dummy, sizeof dummy);
  run(start(1, 0, {}));
  const Words alloc = allocation({{0, 0x0400, ad}, {1, 0x0400, am}});
  auto b0 = run(cat({alloc, tx_burst(false, 0, 0, 5)}));
  const Words* m = in_queue(b0, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(*m, (Words{0x8107, 0x0001, HW_DSPJOB_TX_PACKET, 42, 0xFF00, 0, 0}));
  EXPECT_TRUE(sent.empty());
  run(tx_burst(false, 0, 1, 5));
  run(tx_burst(false, 0, 2, 5));
  auto b3 = run(tx_burst(false, 0, 3, 5));
  EXPECT_EQ(count_queue(b3, 1), 0u);  // only burst 0 answers
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].kind, board::AirChannel::kPdch);
  EXPECT_EQ(sent[0].ts, kPdchTs);
  EXPECT_EQ(sent[1].ts, kPdchTs + 1);
  EXPECT_EQ(sent[0].data, std::vector<std::uint8_t>(data.data, data.data + 23));
  ASSERT_EQ(d().pdch_sent().size(), 2u);
  EXPECT_EQ(d().pdch_sent()[0].number, 42);
  EXPECT_EQ(d().pdch_sent()[1].number, 0xFF00);
  // The block's frame is that of its first burst.
  EXPECT_EQ(d().pdch_sent()[0].fn, sent[0].fn);
}

// The whole block goes on the air, as long as its coding scheme makes it (GSM 04.60 10.2.1 and
// tshark's block sizes: CS-1 23 octets, CS-2 34, CS-3 40, CS-4 54).
TEST_F(DspGprs, TheUplinkBlockGoesWholeInEveryCodingScheme) {
  const std::size_t octets[4] = {23, 34, 40, 54};
  for (std::uint8_t cs = 0; cs < 4; ++cs) {
    SCOPED_TRACE(cs + 1);
    ASSERT_TRUE(cell_with_pdch_on(kPdchTs, false));
    sent.clear();
    run(start(1, 0, {}));
    static UplinkBlock data{};
    data.number = static_cast<std::uint16_t>(10 + cs);
    data.cs = cs;
    for (std::size_t k = 0; k < sizeof data.data; ++k) data.data[k] = static_cast<std::uint8_t>(k + 1);
    const std::uint32_t ad = hw_dsp_bind(&data, sizeof data);
    run(cat({allocation({{0, 0x0400, ad}}), tx_burst(false, 0, 0, 5)}));
    for (unsigned burst = 1; burst < 4; ++burst) run(tx_burst(false, 0, burst, 5));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, std::vector<std::uint8_t>(data.data, data.data + octets[cs]));
    ASSERT_FALSE(d().pdch_sent().empty());
    EXPECT_EQ(d().pdch_sent().back().data.size(), octets[cs]);
  }
}

// An uplink block keeps the number of the frame whose downlink block it follows (GSM 05.10 6.7:
// the uplink frame lags three timeslots and is numbered alike), so the same order of frames
// gives the same frame numbers on every timeslot: on timeslot 2, where the burst falls into its
// own downlink frame, and on 5 and 7, where it falls into the next one; with the cell's timing
// apart from the handset's and with the frame boundary moved onto the timeslot.
TEST_F(DspGprs, UplinkBlockHasTheFrameNumberOfItsDownlinkBlockOnEveryTimeslot) {
  static UplinkBlock data{};
  static RxBuffer rb{};
  data.number = 9;
  data.cs = 0;
  const std::uint32_t ad = hw_dsp_bind(&data, sizeof data);
  const std::uint32_t ar = hw_dsp_bind(&rb, sizeof rb);
  downlink_with_usf(6);
  for (const bool move_boundary : {false, true}) {
    SCOPED_TRACE(move_boundary ? "frame boundary moved" : "cell timing apart");
    std::vector<std::uint32_t> apart;  // frames from the sent block to the block read after it
    for (const std::uint8_t ts : {std::uint8_t{2}, std::uint8_t{5}, std::uint8_t{7}}) {
      SCOPED_TRACE(static_cast<int>(ts));
      ASSERT_TRUE(cell_with_pdch_on(ts, move_boundary));
      asked.clear();
      sent.clear();
      run(start(1, 0, {}));
      // A block sent on position 0, then one received there.
      run(cat({allocation({{0, 0x0400, ad}}), tx_burst(false, 0, 0, 0)}));
      for (unsigned burst = 1; burst < 4; ++burst) run(tx_burst(false, 0, burst, 0));
      run(cat({allocation({}, 0x01), rx_header(false, 0), rx_slot(0, 0)}));
      for (unsigned burst = 1; burst < 4; ++burst) run(cat({rx_header(false, 0), rx_slot(0, burst, ar)}));
      ASSERT_EQ(sent.size(), 1u);
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(sent[0].ts, ts);
      EXPECT_EQ(asked.back().first, ts);
      apart.push_back((asked.back().second + board::Air::kHyperframe - sent[0].fn) % board::Air::kHyperframe);
    }
    EXPECT_EQ(apart, std::vector<std::uint32_t>(3, apart[0]));
  }
}

TEST_F(DspGprs, TheBlockIsTakenWithTheFirstBurstItsBufferMayBeReusedAfterwards) {
  static UplinkBlock ub{};
  ub.number = 7;
  std::memset(ub.data, 0x11, sizeof ub.data);
  const std::uint32_t a = hw_dsp_bind(&ub, sizeof ub);
  run(start(1, 0, {}));
  run(cat({allocation({{0, 0x0400, a}}), tx_burst(false, 0, 0, 0)}));
  ub.number = 8;  // the next block is prepared in the same buffer
  std::memset(ub.data, 0x22, sizeof ub.data);
  run(tx_burst(false, 0, 1, 0));
  run(tx_burst(false, 0, 2, 0));
  run(tx_burst(false, 0, 3, 0));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].data, std::vector<std::uint8_t>(23, 0x11));
  ASSERT_EQ(d().pdch_sent().size(), 1u);
  EXPECT_EQ(d().pdch_sent()[0].number, 7);
}

TEST_F(DspGprs, NothingSentMeansNoTransmitAnswer) {
  static UplinkBlock ub{};
  const std::uint32_t a = hw_dsp_bind(&ub, sizeof ub);
  run(start(2, 0, {{1, 0}}));
  auto msgs = run(cat({allocation({{0, 0x0300, a}}), tx_burst(true, 0x0001, 0, 0)}));
  const Words* m = in_queue(msgs, 5);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ((*m)[3], 0x0000);
  EXPECT_EQ(count_queue(msgs, 1), 0u);
  EXPECT_TRUE(sent.empty());
}

TEST_F(DspGprs, AccessBurstEntryGoesAsAnAccessBurst) {
  // The access-burst block: 0xFFFF, the format bits, the BSIC bits, the information bits.
  static std::uint16_t rach[4] = {0xFFFF, 0x8000, 0x0000, 0x007E};
  const std::uint32_t a = hw_dsp_bind(rach, sizeof rach);
  run(start(1, 0, {}));
  auto msgs = run(cat({allocation({{1, 0x0400, a}}), tx_burst(false, 0, 0, 0)}));
  EXPECT_EQ((*in_queue(msgs, 5))[3], 0x0002);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, board::AirChannel::kRach);
  EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{0x7E}));
  EXPECT_EQ(sent[0].ts, kPdchTs + 1);
}

TEST_F(DspGprs, StopEndsTheChannelAndItsGrants) {
  static UplinkBlock ub{};
  const std::uint32_t a = hw_dsp_bind(&ub, sizeof ub);
  run(start(2, 1, {{2, 0}}));
  downlink_with_usf(2);
  rx_block(allocation({{0, 0x0300, a}}), true, 0x01, {{0, 0}});
  run({0x4104, 0x0503, 0xB444, 0x0002});
  EXPECT_FALSE(d().pdch().active);
  run(start(2, 1, {{2, 0}}));
  auto msgs = run(allocation({{0, 0x0300, a}}));
  EXPECT_EQ((*in_queue(msgs, 5))[3], 0x0000);
}

// A PTCCH/D block's four bursts lie in four PTCCH frames (frame 12 of each 26, GSM 05.02 clause 7
// table 6): its fourth burst asks the block of the frame 78 earlier, as long as a packet channel runs.
TEST_F(DspGprs, PtcchDownBlockIsAskedAtItsFirstPtcchFrame) {
  auto& ev = board::the_board().events;
  for (bool channel : {true, false}) {
    SCOPED_TRACE(channel);
    if (channel)
      run(start(1, 0, {}));
    else
      run({0x4104, 0x0503, 0xB444, 0x0002});
    // The job runs in the frame after the hand-over: make that a PTCCH frame.
    while ((ev.now() / board::kCyclesPerFrame + 1) % 26 != 12) ev.run_until(ev.now() + board::kCyclesPerFrame);
    const std::uint32_t runs_in = static_cast<std::uint32_t>(ev.now() / board::kCyclesPerFrame) + 1;
    asked.clear();
    run(last_burst_rx());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, kPdchTs);
    EXPECT_EQ(asked[0].second, runs_in - (channel ? 78u : 3u));
  }
}

TEST_F(DspGprs, WithoutAPacketChannelItsJobsAreNotRun) {
  static UplinkBlock ub{};
  const std::uint32_t a = hw_dsp_bind(&ub, sizeof ub);
  downlink_with_usf(0);
  auto msgs =
      run(cat({allocation({{0, 0x0400, a}}, 0x01), rx_header(false, 0), rx_slot(0, 3), tx_burst(false, 0, 0, 0)}));
  EXPECT_TRUE(msgs.empty());
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(d().pdch().allocations, 0u);
}

TEST_F(DspGprs, BadBufferAddressIsAFatalReport) {
  run(start(1, 0, {}));
  downlink_with_usf(0);
  auto msgs = rx_block(allocation({}, 0x01), false, 0, {{0, 0x07FF0000}});
  bool fatal = false;
  for (const Words& m : msgs) fatal = fatal || (m[0] >> 8) == 0xFF;
  EXPECT_TRUE(fatal);
}

}  // namespace

// Full PCCCH reception (mode 0x10): the allocation of each block period has the single entry of
// the dummy block and no reception; its answer sends the entry when the USF of the last PCCCH
// block decoded was USF_FREE (7: the uplink block is a PRACH block, GSM 04.60 10.4.1), nothing
// otherwise, and nothing before any block was decoded.
TEST_F(DspGprs, FullPccchAnswerSendsOnlyAfterAFreeUsf) {
  static std::uint16_t dummy[29] = {};
  const std::uint32_t a = hw_dsp_bind(dummy, sizeof dummy);
  auto full_pccch = [] { return Words{0x3104, 0x01A7, 0x0018, 0x0002}; };
  auto answer = [&] {
    auto msgs = run(allocation({{0, 0x0B00, a}}));
    const Words* m = in_queue(msgs, 5);
    return m != nullptr ? (*m)[3] : 0xFFFF;
  };
  run(full_pccch());
  EXPECT_EQ(d().pdch().mode, 0x10);
  EXPECT_EQ(answer(), 0x0000) << "no PCCCH block decoded yet";
  struct Row {
    unsigned usf;
    std::uint16_t answer;
  };
  for (const Row& row : {Row{7, 0x0001}, Row{3, 0x0000}, Row{0, 0x0000}, Row{7, 0x0001}}) {
    SCOPED_TRACE(row.usf);
    downlink.assign(23, 0x2B);
    downlink[0] = static_cast<std::uint8_t>(0x40 | (row.usf & 7));  // control block, RRBP 0, S/P 0
    downlink[1] = 0x94;                                             // PACKET DOWNLINK DUMMY CONTROL BLOCK
    run(last_burst_rx());
    EXPECT_EQ(answer(), row.answer);
  }
  // Outside full PCCCH reception a free USF on a decoded block sends nothing by itself.
  run(start(1, 0, {}));
  EXPECT_EQ(answer(), 0x0000);
}
