// The data path of a call: the two ring buffers with their breaks, the status lines with their
// watermarks and filters, and RA0's framing of the 20 ms blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "din3def.h"
#include "dsm_call.h"
#include "task_rig.h"

namespace {

using V = std::vector<u8>;
using dsm_call::Call;
using dsm_call::Transparent;

// Codes the report hook received since the latest WithCall began; they outlive the call, so a test
// must look at them before it opens another.
std::vector<u32> g_reports;
void Keep(u8, u32 code) { g_reports.push_back(code); }

// Runs `body` in a task of the real kernel with a call of `service` open.
void WithCall(const t_dsm_Service& service, const std::function<void(Call&)>& body) {
  g_reports.clear();
  // The hook is global, so the previous one is kept and put back after the task ends. A failing
  // ASSERT in the lambda returns only from the lambda, so the restore still runs.
  const t_din3_ReportHook saved = p_din3_ReportHook;
  p_din3_ReportHook = Keep;
  task_rig::run_in_task({.limit = board::from_s(5)}, [&] {
    Call call(service);
    ASSERT_TRUE(call.ok());
    body(call);
  });
  p_din3_ReportHook = saved;
}

// The same seed gives the same octets, and a longer pattern begins with the shorter one.
V Pattern(std::size_t n, u32 seed) {
  std::mt19937 r(seed);
  V v(n);
  for (u8& b : v) b = static_cast<u8>(r());
  return v;
}

// Returns how many octets the ring took, which is less than the size when it fills. The cast
// limits a vector to 65,535 octets.
u16 Write(u8 type, const V& v) { return dsm3_02WriteData(v.data(), static_cast<u16>(v.size()), type); }
// The result is cut to what the ring delivered, so a short or empty vector means that the data ran
// out or a break was reached.
V Read(u8 type, u16 n) {
  V v(n);
  v.resize(dsm3_01ReadData(v.data(), n, type));
  return v;
}

TEST(DsmBuffer, ClusterCountsGiveTheCapacityLessOneOctet) {
  struct Row {
    t_dsm_Service service;
    u16 up, dn;
  };
  // The direction of a fax call decides which ring is large: 25 clusters up and 1 down when mobile
  // originated, the reverse when mobile terminated.
  t_dsm_Service fax_moc = Transparent();
  fax_moc.v_ITC = DSM_ITC_FAX;
  t_dsm_Service fax_mtc = fax_moc;
  fax_mtc.v_Origination = DSM_MTC;
  for (const Row& r : {Row{Transparent(), 20 * 512 - 1, 6 * 512 - 1}, Row{fax_moc, 25 * 512 - 1, 511},
                       Row{fax_mtc, 511, 25 * 512 - 1}}) {
    WithCall(r.service, [&](Call&) {
      // 13,000 octets exceed the largest ring, 25 * 512 - 1 = 12,799, so the first write in each
      // direction is cut at the capacity.
      const V big = Pattern(13000, 1);
      EXPECT_EQ(Write(DSM_BUFFER_TYPE_UP, big), r.up);
      EXPECT_EQ(Write(DSM_BUFFER_TYPE_UP, big), 0) << "full";
      EXPECT_EQ(dsm3_08ReadDataSize(DSM_BUFFER_TYPE_UP), r.up);
      EXPECT_EQ(Write(DSM_BUFFER_TYPE_DN, big), r.dn);
      EXPECT_EQ(Read(DSM_BUFFER_TYPE_UP, 13000), V(big.begin(), big.begin() + r.up));
      EXPECT_EQ(dsm3_08ReadDataSize(DSM_BUFFER_TYPE_UP), 0);
    });
  }
}

TEST(DsmBuffer, OddChunksRoundTheRingArriveWholeAndInOrder) {
  WithCall(Transparent(), [](Call&) {
    const V data = Pattern(100000, 7);
    V got;
    std::mt19937 r(3);
    std::size_t at = 0;
    while (got.size() < data.size()) {
      // Writes average about 750 octets and reads about 650, so the ring fills and partial writes
      // occur. Lengths of zero occur too, and once all is written every further write is empty.
      const std::size_t w = std::min<std::size_t>(r() % 1500, data.size() - at);
      // Only the accepted octets advance the position; what a full ring refused is offered again
      // in the next round. 100,000 octets take the 3,071-octet ring round more than 30 times.
      at += dsm3_02WriteData(data.data() + at, static_cast<u16>(w), DSM_BUFFER_TYPE_DN);
      const V chunk = Read(DSM_BUFFER_TYPE_DN, static_cast<u16>(r() % 1300));
      got.insert(got.end(), chunk.begin(), chunk.end());
      ASSERT_LE(dsm3_08ReadDataSize(DSM_BUFFER_TYPE_DN), 6 * 512 - 1);
    }
    EXPECT_EQ(got, data);
  });
}

// A break is marked at the place in the ring where it was written. For the uplink dsm5_02WriteFlow
// sets it and dsm5_03RdFlow takes it; for the downlink the pair is dsm5_04WrFlow and
// dsm5_01ReadFlow.
TEST(DsmBuffer, AReadStopsAtABreakUntilTheOtherSideReadsTheStatus) {
  WithCall(Transparent(), [](Call&) {
    const V a = Pattern(10, 1), b = Pattern(5, 2);
    Write(DSM_BUFFER_TYPE_UP, a);
    const t_dsm_StatusParam brk{0, 0, 0, 7};
    dsm5_02WriteFlow(&brk);
    Write(DSM_BUFFER_TYPE_UP, b);
    EXPECT_EQ(Read(DSM_BUFFER_TYPE_UP, 100), a);
    EXPECT_TRUE(Read(DSM_BUFFER_TYPE_UP, 100).empty());
    EXPECT_TRUE(Read(DSM_BUFFER_TYPE_UP, 100).empty()) << "still at the break";
    // This status read both reports the length and lets the reader past the mark; without it the
    // five octets of b would stay behind the break.
    EXPECT_EQ(dsm5_03RdFlow()->v_BreakLen, 7);
    EXPECT_EQ(dsm5_03RdFlow()->v_BreakLen, 0) << "reported once";
    EXPECT_EQ(Read(DSM_BUFFER_TYPE_UP, 100), b);
  });
}

// A ring holds five breaks at a time. The sixth raises one report and leaves no mark, while the
// three octets written before it stay readable.
TEST(DsmBuffer, ASixthBreakIsDroppedAndTheDataAroundItKept) {
  WithCall(Transparent(), [](Call&) {
    V all;
    for (u8 k = 1; k <= 6; ++k) {
      const V d = Pattern(3, k);
      Write(DSM_BUFFER_TYPE_DN, d);
      all.insert(all.end(), d.begin(), d.end());
      const t_dsm_StatusParam brk{0, 0, 0, k};
      dsm5_04WrFlow(&brk);
    }
    EXPECT_EQ(g_reports, (std::vector<u32>{0x77030D01}));
    V got;
    std::vector<u8> breaks;
    // Each round reads up to a break and then takes its length, so five rounds clear the breaks
    // and the sixth gets the last three octets. The remaining rounds show that nothing is
    // repeated.
    for (int i = 0; i < 20; ++i) {
      const V p = Read(DSM_BUFFER_TYPE_DN, 100);
      got.insert(got.end(), p.begin(), p.end());
      if (const u8 len = dsm5_01ReadFlow()->v_BreakLen) breaks.push_back(len);
    }
    EXPECT_EQ(got, all);
    EXPECT_EQ(breaks, (std::vector<u8>{1, 2, 3, 4, 5}));
  });
}

// The X line towards the data user follows the uplink buffer's watermarks with hysteresis.
TEST(DsmFlow, XHoldsTheUserOffFromTheHighWatermarkDownToTheLowOne) {
  WithCall(Transparent(), [](Call& c) {
    // The filter starts at 1, off, and needs 50 zeros to fall. Until then the user's X would read
    // 1 even with an empty buffer and hide the watermarks.
    for (int i = 0; i < 50; ++i) dsm5_05Filter(0, c.record().p_XFilter);  // the network's X on
    ASSERT_EQ(c.record().p_XFilter->v_Output, 0);
    EXPECT_EQ(Write(DSM_BUFFER_TYPE_UP, Pattern(5119, 1)), 5119);
    EXPECT_EQ(dsm5_01ReadFlow()->v_X, 0);
    Write(DSM_BUFFER_TYPE_UP, V{1});
    EXPECT_EQ(dsm5_01ReadFlow()->v_X, 1) << "5,120 held";
    // Reads 2,559 octets and leaves 2,561, one above the low watermark, so X must stay off.
    Read(DSM_BUFFER_TYPE_UP, 5120 - 2561);
    EXPECT_EQ(dsm5_01ReadFlow()->v_X, 1) << "2,561 held";
    Read(DSM_BUFFER_TYPE_UP, 1);
    EXPECT_EQ(dsm5_01ReadFlow()->v_X, 0) << "2,560 held";
    // 2,560 + 2,559 = 5,119, one below the high watermark: after a release, only reaching 5,120
    // turns X off again.
    Write(DSM_BUFFER_TYPE_UP, Pattern(2559, 2));
    EXPECT_EQ(dsm5_01ReadFlow()->v_X, 0) << "below the high watermark again";
  });
}

TEST(DsmFlow, TheNetworkIsHeldOffWhileTheDownlinkBufferIsAboveItsWatermark) {
  WithCall(Transparent(), [](Call&) {
    const t_dsm_StatusParam user{0, 0, 0, 0};
    dsm5_02WriteFlow(&user);
    t_dsm_StatusParam* out = dsm5_03RdFlow();
    EXPECT_EQ((V{out->v_SA, out->v_SB, out->v_X}), (V{0, 0, 0}));
    Write(DSM_BUFFER_TYPE_DN, Pattern(3000, 1));  // 6 clusters hold 3,071
    EXPECT_EQ(dsm5_03RdFlow()->v_X, 0) << "3,000 held, below 5,120";
  });
  // The transparent call's downlink ring ends at 3,071 octets and can't reach the 5,120 watermark,
  // so the hold-off needs the larger fax ring.
  t_dsm_Service big = Transparent();
  big.v_ITC = DSM_ITC_FAX;
  big.v_Origination = DSM_MTC;  // 25 downlink clusters
  WithCall(big, [](Call&) {
    const t_dsm_StatusParam user{0, 0, 0, 0};
    dsm5_02WriteFlow(&user);
    Write(DSM_BUFFER_TYPE_DN, Pattern(5120, 1));
    t_dsm_StatusParam* out = dsm5_03RdFlow();
    // During the overflow the user's SA isn't passed on: the user wrote 0, but the output keeps
    // its opening 1.
    EXPECT_EQ((V{out->v_SA, out->v_SB, out->v_X}), (V{1, 1, 1})) << "SA as it was at the open";
    Read(DSM_BUFFER_TYPE_DN, 5120 - 2560);
    out = dsm5_03RdFlow();
    // The reading that finds 2,560 octets still reports the lines off and only then ends the hold;
    // the user's lines pass from the next reading on.
    EXPECT_EQ((V{out->v_SB, out->v_X}), (V{1, 1})) << "the overflow ends with this reading";
    out = dsm5_03RdFlow();
    EXPECT_EQ((V{out->v_SA, out->v_SB, out->v_X}), (V{0, 0, 0}));
  });
}

// SB: 10 blocks of 0 to fall, a net 250 of 1 to rise; X: 50 and 50.
TEST(DsmFlow, FiltersSmoothTheNetworksLines) {
  WithCall(Transparent(), [](Call& c) {
    t_dsm_Filter& sb = *c.record().p_SBFilter;
    t_dsm_Filter& x = *c.record().p_XFilter;
    EXPECT_EQ(sb.v_Output, 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(dsm5_05Filter(0, &sb), 1);
    // Ones cancel the nine zeros but earn no credit beyond that, so a fall afterwards still takes
    // ten zeros, not more.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(dsm5_05Filter(1, &sb), 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(dsm5_05Filter(0, &sb), 1);
    EXPECT_EQ(dsm5_05Filter(0, &sb), 0) << "the tenth";
    for (int i = 0; i < 100; ++i) EXPECT_EQ(dsm5_05Filter(1, &sb), 0);
    // Opposite samples subtract from the count rather than clear it: 100 - 5 + 154 = 249, and one
    // more makes the 250 that raises SB.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dsm5_05Filter(0, &sb), 0);  // the net count goes back
    for (int i = 0; i < 154; ++i) EXPECT_EQ(dsm5_05Filter(1, &sb), 0);
    EXPECT_EQ(dsm5_05Filter(1, &sb), 1) << "net 250";
    for (int i = 0; i < 49; ++i) EXPECT_EQ(dsm5_05Filter(0, &x), 1);
    EXPECT_EQ(dsm5_05Filter(0, &x), 0);
    for (int i = 0; i < 49; ++i) EXPECT_EQ(dsm5_05Filter(1, &x), 0);
    EXPECT_EQ(dsm5_05Filter(1, &x), 1);
  });
}

TEST(DsmFlow, TheUserSeesAChangeOnceAndItsValueOnTheNextRead) {
  WithCall(Transparent(), [](Call& c) {
    EXPECT_TRUE(dsm5_08ReadFlowPending()) << "from the open values 255";
    t_dsm_StatusParam* s = dsm5_01ReadFlow();
    EXPECT_EQ((V{s->v_SA, s->v_SB, s->v_X, s->v_BreakLen}), (V{1, 1, 1, 0}));
    EXPECT_FALSE(dsm5_08ReadFlowPending());
    // Changing the connection state alone turns the user's SA on, with no status written by either
    // side.
    c.record().v_Connect = DSM_CARRIER;
    EXPECT_TRUE(dsm5_08ReadFlowPending());
    // Asking whether a change is pending doesn't consume it; only dsm5_01ReadFlow does.
    EXPECT_TRUE(dsm5_08ReadFlowPending());
    EXPECT_EQ(dsm5_01ReadFlow()->v_SA, 0);
    EXPECT_FALSE(dsm5_08ReadFlowPending());
  });
}

TEST(DsmFlow, WithoutACallThereIsNothing) {
  task_rig::run_in_task({}, [] {
    u8 b[4] = {1, 2, 3, 4};
    EXPECT_EQ(dsm3_02WriteData(b, 4, DSM_BUFFER_TYPE_UP), 0);
    EXPECT_EQ(dsm3_01ReadData(b, 4, DSM_BUFFER_TYPE_DN), 0);
    EXPECT_EQ(dsm5_01ReadFlow(), nullptr);
    EXPECT_EQ(dsm5_03RdFlow(), nullptr);
    EXPECT_FALSE(dsm5_08ReadFlowPending());
    // Both frame hooks must simply return when no call is open.
    dsm4_01UplinkData();
    dsm4_02DownlinkData();
  });
}

// ---- RA0 ----------------------------------------------------------------------------------------

// Characters per block with a busy uplink buffer.
std::vector<int> Counts(int blocks) {
  std::vector<int> n;
  u8 tx[DSM_AREA_SIZE];
  for (int i = 0; i < blocks; ++i) {
    // 40 characters exceed the 20 that the fastest row needs in a block, so the line rate alone
    // limits the count. At slow rates the ring fills and refuses the surplus, which doesn't matter
    // as only lengths are checked.
    Write(DSM_BUFFER_TYPE_UP, Pattern(40, static_cast<u32>(i)));
    std::memset(tx, 0xEE, sizeof tx);
    dsm6_10UplinkBlock(tx);
    // The length octet counts the status octet as well as the characters.
    n.push_back(tx[0] - 1);
  }
  return n;
}

TEST(DsmRa0, BlocksCarryTheCharactersOfTheUserRate) {
  struct Row {
    u8 rate, ndb, nsb, parity;
    std::vector<int> first;  // the first blocks
    // Start bit, data bits (8 for ndb 1, 7 for 0), parity bit if any, and stop bits (2 for nsb 1,
    // 1 for 0); the last row gives 1 + 8 + 1 + 2 = 12.
    int bits;                // bits per character
  };
  // The running total is rounded up. 9,600 bit/s gives 192 bits or 19.2 characters a block, so the
  // totals are 20, 39, 58, 77, 96 and 116. 300 bit/s gives 0.6 a block and totals of 1, 2, 2, 3, 3
  // and 4.
  const Row rows[] = {
      {DSM_UR_9600_BPS, 1, 0, DSM_NO_PARITY, {20, 19, 19, 19, 19, 20}, 10},
      {DSM_UR_300_BPS, 1, 0, DSM_NO_PARITY, {1, 1, 0, 1, 0, 1}, 10},
      {DSM_UR_2400_BPS, 1, 0, DSM_NO_PARITY, {5, 5, 5, 5, 4}, 10},
      {DSM_UR_1200_BPS, 1, 1, DSM_NO_PARITY, {}, 11},
      {DSM_UR_4800_BPS, 0, 0, DSM_EVEN_PARITY, {}, 10},
      {DSM_UR_9600_BPS, 1, 1, DSM_ODD_PARITY, {}, 12},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.rate) << " " << r.bits);
    t_dsm_Service s = Transparent(r.rate);
    s.v_NDB = r.ndb;
    s.v_NSB = r.nsb;
    s.v_Parity = r.parity;
    WithCall(s, [&](Call& c) {
      ASSERT_TRUE(dsm6_01RA0Open(c.record().p_Service));
      // Over 11 s (550 blocks) the line carries exactly rate × 11 / bits characters.
      const std::vector<int> n = Counts(550);
      // The rate code is the index, so the table must keep the order of the codes.
      const int rate = std::vector<int>{0, 300, 1200, 2400, 4800, 9600}[r.rate];
      // The division is exact in every row, for example 9,600 * 11 / 12 = 8,800, so no rounding
      // tolerance is needed.
      EXPECT_EQ(std::accumulate(n.begin(), n.end(), 0), rate * 11 / r.bits);
      if (!r.first.empty()) {
        EXPECT_EQ(std::vector<int>(n.begin(), n.begin() + r.first.size()), r.first);
      }
    });
  }
}

TEST(DsmRa0, AnEmptyBufferStillSendsTheStatusAndRestartsThePattern) {
  WithCall(Transparent(DSM_UR_300_BPS), [](Call& c) {
    ASSERT_TRUE(dsm6_01RA0Open(c.record().p_Service));
    const t_dsm_StatusParam user{0, 1, 0, 0};  // SA on, SB off
    dsm5_02WriteFlow(&user);
    u8 tx[DSM_AREA_SIZE] = {};
    dsm6_10UplinkBlock(tx);
    EXPECT_EQ(tx[0], 1) << "no character";
    // SA is bit 7, SB bit 6 and X bit 5 of the status octet. X follows SB here although the user
    // wrote X as 0.
    EXPECT_EQ(tx[1], 0x60) << "SA 0, SB 1, X = SB";
    Write(DSM_BUFFER_TYPE_UP, V{'a', 'b', 'c'});
    std::vector<int> n;
    for (int i = 0; i < 5; ++i) {
      dsm6_10UplinkBlock(tx);
      n.push_back(tx[0] - 1);
    }
    // Had the pattern run on from the empty block, these would be 1, 0, 1, 0, 1.
    EXPECT_EQ(n, (std::vector<int>{1, 1, 0, 1, 0})) << "the missing character reset the pattern";
  });
}

TEST(DsmRa0, ABreakGoesOutInBreakBlocksOfTheBlocksCharacterTimes) {
  WithCall(Transparent(), [](Call& c) {
    ASSERT_TRUE(dsm6_01RA0Open(c.record().p_Service));
    Write(DSM_BUFFER_TYPE_UP, V{'x', 'y'});
    const t_dsm_StatusParam brk{0, 0, 0, 30};
    dsm5_02WriteFlow(&brk);
    Write(DSM_BUFFER_TYPE_UP, V{'z'});
    u8 tx[DSM_AREA_SIZE] = {};
    dsm6_10UplinkBlock(tx);  // 20 character times: the two before the break
    // Stopping at the break leaves 18 character times unused and, like an empty buffer, restarts
    // the pattern, so the next block has 20 times and not 19.
    EXPECT_EQ(V(tx, tx + 4), (V{3, 0x00, 'x', 'y'}));
    dsm6_10UplinkBlock(tx);  // 20 (the pattern restarted): the break begins, 10 left
    // The low bits of the status octet give the break's position, 1 being the first octet after
    // the status, and that octet holds the break's length instead of a character.
    EXPECT_EQ(V(tx, tx + 3), (V{2, 0x01, 20}));
    dsm6_10UplinkBlock(tx);  // 19: the last 10
    // The nine character times left in this block stay empty; 'z' waits for the next one.
    EXPECT_EQ(V(tx, tx + 3), (V{2, 0x01, 10}));
    dsm6_10UplinkBlock(tx);  // the character after the break
    EXPECT_EQ(V(tx, tx + 3), (V{2, 0x00, 'z'}));
  });
}

TEST(DsmRa0, ReceivedBlocksFillTheDownlinkBufferAndTheNetworksLines) {
  WithCall(Transparent(), [](Call& c) {
    u8 rx[DSM_AREA_SIZE] = {};
    // Length 0 and lengths with bit 7 set are ignored, status included.
    for (u8 len : {0, 128, 200}) {
      rx[0] = len;
      rx[1] = 0x00;
      rx[2] = 'q';
      dsm6_11DownlinkBlock(rx);
    }
    EXPECT_EQ(dsm3_08ReadDataSize(DSM_BUFFER_TYPE_DN), 0);
    // The ignored blocks carried SB as 0, so the opening value 1 shows that their status wasn't
    // taken.
    EXPECT_EQ(c.record().p_DnStatusIn->v_SB, 1);
    const u8 plain[] = {4, 0x40, 'a', 'b', 'c'};  // SB off, SA and X on
    std::memcpy(rx, plain, sizeof plain);
    dsm6_11DownlinkBlock(rx);
    const t_dsm_StatusParam& in = *c.record().p_DnStatusIn;
    EXPECT_EQ((V{in.v_SA, in.v_SB, in.v_X, in.v_BreakLen}), (V{0, 1, 0, 0}));
    // A break at position 3: two characters, the break length, then the rest.
    const u8 broken[] = {6, 0x03, 'd', 'e', 9, 'f', 'g'};
    std::memcpy(rx, broken, sizeof broken);
    dsm6_11DownlinkBlock(rx);
    // The read joins the earlier block's characters to those before the break and stops there; the
    // status read that follows releases 'f' and 'g'.
    EXPECT_EQ(Read(DSM_BUFFER_TYPE_DN, 100), (V{'a', 'b', 'c', 'd', 'e'}));
    EXPECT_EQ(dsm5_01ReadFlow()->v_BreakLen, 9);
    EXPECT_EQ(Read(DSM_BUFFER_TYPE_DN, 100), (V{'f', 'g'}));
    // A break position not below the length counts as none.
    const u8 late[] = {3, 0x05, 'h', 'i'};
    std::memcpy(rx, late, sizeof late);
    dsm6_11DownlinkBlock(rx);
    EXPECT_EQ(Read(DSM_BUFFER_TYPE_DN, 100), (V{'h', 'i'}));
    // A length beyond the exchange area is cut at its end.
    std::memset(rx, 'z', sizeof rx);
    // 127 is the largest length with bit 7 clear, so the block is accepted and only the end of the
    // area limits it.
    rx[0] = 127;
    rx[1] = 0;
    dsm6_11DownlinkBlock(rx);
    // The earlier reads emptied the ring, so this count is the last block's alone: the area less
    // its length and status octets.
    EXPECT_EQ(dsm3_08ReadDataSize(DSM_BUFFER_TYPE_DN), DSM_AREA_SIZE - 2);
  });
}

TEST(DsmRa0, ANetworkFloodWithoutAReaderFillsTheBufferAndCountsTheRest) {
  WithCall(Transparent(), [](Call&) {
    // The counter isn't reset for a call, so the test compares it with its value at the start.
    const u32 before = v_dsm_DnDropped;
    u8 rx[DSM_AREA_SIZE];
    for (int i = 0; i < 200; ++i) {
      std::memset(rx, static_cast<u8>(i), sizeof rx);
      rx[0] = 49;  // 48 characters
      rx[1] = 0;
      dsm6_11DownlinkBlock(rx);
    }
    EXPECT_EQ(dsm3_08ReadDataSize(DSM_BUFFER_TYPE_DN), 6 * 512 - 1);
    // 200 blocks bring 9,600 characters; 3,071 fit and 6,529 are counted as dropped.
    EXPECT_EQ(v_dsm_DnDropped - before, 200u * 48 - (6 * 512 - 1));
    const V got = Read(DSM_BUFFER_TYPE_DN, 4000);
    ASSERT_EQ(got.size(), 6u * 512 - 1);
    EXPECT_EQ(got.front(), 0);
    // A full ring keeps the oldest data and a block that fits in part is stored in part: the last
    // kept octet has index 3,070, and 3,070 / 48 = 63, so block 63 has 47 of its 48 characters
    // stored.
    EXPECT_EQ(got.back(), static_cast<u8>((6 * 512 - 2) / 48));
  });
}

}  // namespace
