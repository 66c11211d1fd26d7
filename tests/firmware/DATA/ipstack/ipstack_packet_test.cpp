// Packets of the IP stack: the static groups, the data pools with the GPRS uplink flow
// control, reference counts, and the ports, streams and parameters between modules. Every case
// ends with the pools balanced.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dmm.h"
#include "ip_rig.h"
#include "ipstack.h"

namespace {

using ip_rig::TestDriver;

// Calls the packet pools, and the ports, streams and parameters that connect modules, directly and
// without opening a link. Where a module is needed, a TestDriver provides it and records how often
// it ran and which packet kinds it was told are available. A shortage is made by holding packets
// or draining a data pool, and is then checked from both sides: the allocation that fails and
// leaves a report, and the release that wakes those waiting.
constexpr std::uint32_t kNoWriteBuf = 0xDB0106F1, kWriteBufBack = 0xDB0108F0, kNoDmm = 0xDB010601,
                        kTxCongested = 0xDB0106E0, kGprsCongested = 0xDB0100F1, kGprsRelieved = 0xDB0100F0;

// Takes blocks of a data pool straight from the data memory manager until `full` says so.
template <class Full>
std::vector<void*> Drain(std::uint8_t pool, std::uint32_t size, Full full) {
  // The condition is tested before each block, so the block that makes it true is still in the
  // result. An empty pool also ends the loop, which is why a condition that is never true drains
  // everything. The caller owns the blocks and returns them with GiveBack.
  std::vector<void*> v;
  while (!full()) {
    void* b = dmm0_4GetMemoryNoTrap(pool, 40, size);
    if (!b) break;
    v.push_back(b);
  }
  return v;
}
// The list is cleared so that a second call cannot release the same blocks again.
void GiveBack(std::vector<void*>& v) {
  for (void* b : v) dmm0_5ReleaseMemory(b);
  v.clear();
}

TEST(IpStackPackets, TheTenthTcpPacketFailsAndTheNextReleaseTellsTheIpModule) {
  ip_rig::run([] {
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_GPRS);
    std::vector<TPacket*> held;
    for (int i = 0; i < 9; ++i) {
      TPacket* p = enip_packet_allocate(d.module(), 100, ENIP_PKT_TCP);
      ASSERT_NE(p, nullptr) << i;
      // The buffer has the full capacity whatever length was asked for; only the data length
      // reflects the request.
      EXPECT_EQ(p->itsBufferLen, ENIP_PACKET_CAPACITY);
      EXPECT_EQ(p->itsDataLen, 100u);
      EXPECT_EQ(p->itsData, p->itsBuffer);
      held.push_back(p);
    }
    EXPECT_EQ(enip_packet_allocate(d.module(), 100, ENIP_PKT_TCP), nullptr);
    EXPECT_TRUE(gfOutOfWriteBuf);
    EXPECT_TRUE(ip_rig::take_report(kNoWriteBuf));
    // The second group still has its own three.
    TPacket* other = enip_packet_allocate(d.module(), 10, ENIP_PKT_STATIC2);
    ASSERT_NE(other, nullptr);
    // Counted beforehand, as the message caused by the release is recognised by the increase.
    const std::size_t ip_runs = ip_rig::count_sent(IPSTACK_INTERNAL_IND, PROCESS_PPP);
    // One packet is enough to end the shortage; the other eight are still held.
    enip_packet_release(held.back());
    held.pop_back();
    EXPECT_FALSE(gfOutOfWriteBuf);
    EXPECT_TRUE(ip_rig::take_report(kWriteBufBack));
    EXPECT_GT(ip_rig::count_sent(IPSTACK_INTERNAL_IND, PROCESS_PPP), ip_runs) << "the IP module asked to run";
    // The flags name both static groups although only a TCP packet has come back.
    EXPECT_EQ(d.avail_flags.back(), ENIP_PKT_TCP | ENIP_PKT_STATIC2) << "the driver is told as well";
    for (TPacket* p : held) enip_packet_release(p);
    enip_packet_release(other);
    EXPECT_FALSE(ip_rig::take_report(kWriteBufBack)) << "told once";
    ip_rig::expect_pools_balanced("after the TCP packets");
  });
}

TEST(IpStackPackets, SendingWhileGprsIsCongestedTakesPoolTwentyFiveUntilItIsShortToo) {
  ip_rig::run([] {
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_GPRS);
    // Attached to the driver's slot, because the notification checked at the end goes to this
    // application.
    const std::uint8_t app =
        enip_appl_attach(ENIP_NTYPE_GPRS, 5, Rtk_Identity(0, ip_rig::kApp1), Rtk_Identity(0, PROCESS_DCM), d.slot);
    TPacket* tx = enip_packet_allocate(d.module(), 60, ENIP_PKT_TX);
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(Rtk50_16GetPoolIdentifier(tx), ENIP_POOL_GPRS);
    EXPECT_EQ(tx->itsFlags, ENIP_PKT_DMM) << "a data-pool packet is 0x06 whatever was asked";
    enip_packet_release(tx);

    // Stops as soon as the flow-control flag falls, since that flag is the state under test.
    std::vector<void*> gprs = Drain(ENIP_POOL_GPRS, 500, [] { return !IsGprsDmmUplinkAvailable; });
    ASSERT_FALSE(IsGprsDmmUplinkAvailable);
    EXPECT_TRUE(ip_rig::take_report(kGprsCongested));
    tx = enip_packet_allocate(d.module(), 60, ENIP_PKT_TX);
    ASSERT_NE(tx, nullptr) << "pool 25 serves the uplink while 23 is congested";
    EXPECT_EQ(Rtk50_16GetPoolIdentifier(tx), ENIP_POOL_PPP);
    // Received packets come from this pool in any case, so from here on both directions draw on
    // the same blocks.
    TPacket* rx = enip_packet_allocate(d.module(), 60, ENIP_PKT_PPP_RX);
    ASSERT_NE(rx, nullptr);
    EXPECT_EQ(Rtk50_16GetPoolIdentifier(rx), ENIP_POOL_PPP);

    // Takes all that is left of the pool, after which sending and receiving fail alike, each with
    // a report of its own.
    std::vector<void*> ppp = Drain(ENIP_POOL_PPP, 100, [] { return false; });
    EXPECT_EQ(enip_packet_allocate(d.module(), 60, ENIP_PKT_TX), nullptr);
    EXPECT_TRUE(ip_rig::take_report(kTxCongested));
    EXPECT_EQ(enip_packet_allocate(d.module(), 60, ENIP_PKT_PPP_RX), nullptr);
    EXPECT_TRUE(ip_rig::take_report(kNoDmm));

    // The GPRS blocks go back last, so the other pool has room again by the time the uplink flag
    // returns.
    GiveBack(ppp);
    enip_packet_release(tx);
    enip_packet_release(rx);
    GiveBack(gprs);
    EXPECT_TRUE(IsGprsDmmUplinkAvailable);
    EXPECT_TRUE(ip_rig::take_report(kGprsRelieved));
    const auto told = ip_rig::received(IPSTACK_NOTIFICATION_IND, ip_rig::kApp1);
    ASSERT_EQ(told.size(), 1u) << "the application may retry";
    EXPECT_EQ(told[0].Body<t_tcpip_SockNotificationInd>().v_Event, IPSTACK_EV_PACKETS_AVAILABLE);
    EXPECT_EQ(told[0].Body<t_tcpip_SockNotificationInd>().v_AppInstance, app);
    ip_rig::expect_pools_balanced("after the congestion");
  });
}

TEST(IpStackPackets, APacketHeldTwiceIsFreedBySecondReleaseOnly) {
  ip_rig::run([] {
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    for (PacketFlags kind : {ENIP_PKT_PPP_RX, ENIP_PKT_TX, ENIP_PKT_TCP, ENIP_PKT_STATIC2, ENIP_PKT_REAS}) {
      // Works without a module, so a null one is allowed here. The packet starts with one
      // reference, which the hold below raises to two.
      TPacket* p = enip_packet_allocate(nullptr, 20, kind);
      ASSERT_NE(p, nullptr) << int(kind);
      enip_packet_hold(p);
      enip_packet_release(p);
      EXPECT_FALSE(p->itsFlags & ENIP_PKT_FREE) << int(kind);
      EXPECT_EQ(p->itsRefCount, 1) << int(kind);
      enip_packet_release(p);
      // The memory of a data-pool packet is given back by its last release, so `p` must not be
      // read for those kinds.
      if (!(kind & ENIP_PKT_DMM)) {  // the static ones stay readable in their pools
        EXPECT_TRUE(p->itsFlags & ENIP_PKT_FREE) << int(kind);
        enip_packet_release(p);  // already free: nothing
      }
      ip_rig::expect_pools_balanced("after one kind");
    }
  });
}

TEST(IpStackPackets, KindsCapacitiesDuplicateAndConvert) {
  ip_rig::run([] {
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    struct Case {
      PacketFlags kind;
      std::uint32_t capacity;
    };
    // For 0x80, which is no packet kind, the capacity is 0, and the allocation below fails in the
    // same way.
    const Case cases[] = {{ENIP_PKT_PPP_RX, 1509},  {ENIP_PKT_TX, 1509},   {ENIP_PKT_TCP, 1509},
                          {ENIP_PKT_STATIC2, 1509}, {ENIP_PKT_REAS, 8292}, {0x80, 0}};
    for (const Case& c : cases) EXPECT_EQ(enip_packet_maxdatalen(nullptr, c.kind), c.capacity) << int(c.kind);
    EXPECT_EQ(enip_packet_allocate(nullptr, 10, 0x80), nullptr) << "no such kind";
    EXPECT_EQ(enip_packet_allocate(nullptr, 1510, ENIP_PKT_TX), nullptr) << "beyond the capacity";

    // Six reassembly packets, no seventh.
    std::vector<TPacket*> reas;
    for (int i = 0; i < 6; ++i) reas.push_back(enip_packet_allocate(nullptr, 8292, ENIP_PKT_REAS));
    for (TPacket* p : reas) ASSERT_NE(p, nullptr);
    EXPECT_EQ(enip_packet_allocate(nullptr, 10, ENIP_PKT_REAS), nullptr);
    for (TPacket* p : reas) enip_packet_release(p);

    TPacket* seg = enip_packet_allocate(nullptr, 40, ENIP_PKT_TCP);
    ASSERT_NE(seg, nullptr);
    // Fills the whole buffer and not just the 40 data octets, as the copy is compared over its
    // full length.
    for (std::uint32_t i = 0; i < seg->itsBufferLen; ++i) seg->itsBuffer[i] = static_cast<std::uint8_t>(i);
    // Data and marker are moved off the start because the copy has to point into its own buffer at
    // the same distances, 4 and 20. The checks therefore compare offsets, not addresses.
    seg->itsData += 4;
    seg->itsMarker = seg->itsData + 20;
    seg->itsTCPSegment = {1000, 40, 77};
    TPacket* copy = enip_packet_duplicate(nullptr, seg, ENIP_PKT_TX);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->itsData - copy->itsBuffer, 4);
    EXPECT_EQ(copy->itsMarker - copy->itsData, 20);
    EXPECT_EQ(copy->itsDataLen, 40u);
    EXPECT_EQ(copy->itsTCPSegment.itsLastSEQNumber, 1000u);
    EXPECT_EQ(std::memcmp(copy->itsBuffer, seg->itsBuffer, seg->itsBufferLen), 0);
    enip_packet_release(copy);
    enip_packet_release(seg);

    // An N-PDU of pool 23 as a header-only packet: its block goes back through the free procedure.
    auto* npdu = static_cast<std::uint8_t*>(dmm0_4GetMemoryNoTrap(ENIP_POOL_GPRS, 40, 600));
    ASSERT_NE(npdu, nullptr);
    // Block, data length and offset of the data: 12 + 500 = 512 octets, within the 600 allocated.
    const t_enip_Npdu n = {npdu, 500, 12};
    // Static, because a lambda passed as a plain function pointer cannot capture a local; set to 0
    // again because a static keeps its value when the test is repeated.
    static int freed = 0;
    freed = 0;
    TPacket* h = enip_packet_convert(nullptr, &n, [](std::uint8_t* b) {
      ++freed;
      dmm0_5ReleaseMemory(b);
    });
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->itsFlags, ENIP_PKT_HEADER);
    EXPECT_EQ(h->itsData, npdu + 12);
    EXPECT_EQ(h->itsDataLen, 500u);
    EXPECT_EQ(h->itsBufferLen, 512u) << "length + offset";
    // A header-only packet has no fixed capacity, so the packet itself is passed and its own
    // buffer length comes back.
    EXPECT_EQ(enip_packet_maxdatalen(nullptr, ENIP_PKT_HEADER, h), 512u);
    enip_packet_release(h);
    EXPECT_EQ(freed, 1);
    ip_rig::expect_pools_balanced("after the kinds");
  });
}

// A port of a module that is down gives the packet back; one that is up hands it over.
TEST(IpStackPorts, SendToADownModuleReleasesThePacket) {
  ip_rig::run([] {
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    static TModule m;
    static int received = 0;
    received = 0;
    // A module is down after its initialisation, which is what the first send relies on.
    enip_module_init(&m, "PORT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    static TPort port;
    // The receiver owns the packet it is handed and has to release it.
    enip_port_init(&port, &m, [](TPort*, TPacket* p) {
      ++received;
      enip_packet_release(p);
    });
    // Sending gives the packet away whatever happens: to the receiver, or back to its pool when
    // the module is down or there is no port. The sender must not release it as well.
    enip_port_send(&port, enip_packet_allocate(nullptr, 10, ENIP_PKT_TX));
    EXPECT_EQ(received, 0);
    ip_rig::expect_pools_balanced("sent to a down module");
    enip_port_send(nullptr, enip_packet_allocate(nullptr, 10, ENIP_PKT_TCP));
    ip_rig::expect_pools_balanced("sent to no port");
    enip_module_change_state(&m, ENIP_CLASS_UP);
    enip_port_send(&port, enip_packet_allocate(nullptr, 10, ENIP_PKT_TX));
    EXPECT_EQ(received, 1);
    ip_rig::expect_pools_balanced("received");
  });
}

TEST(IpStackPorts, AListPortQueuesAndPostsOnceAndADownModuleGivesItsQueueBack) {
  ip_rig::run([] {
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_GPRS);
    static TListPort lp;
    enip_listport_init(&lp, d.module());
    // Keeps the module from running between the two sends. Otherwise it might run after the first
    // packet, and the second would post another message.
    RtkEnterRegion();
    enip_port_send(&lp, enip_packet_allocate(nullptr, 10, ENIP_PKT_TX));
    enip_port_send(&lp, enip_packet_allocate(nullptr, 10, ENIP_PKT_TCP));
    RtkLeaveRegion();
    ip_rig::wait_ms(10);
    EXPECT_EQ(d.runs, 1);
    EXPECT_EQ(ip_rig::count_sent(IPSTACK_INTERNAL_IND, PROCESS_PPP), 1u);
    TPacket* first = enip_listport_take(&lp);
    ASSERT_NE(first, nullptr);
    // The data-pool packet was sent first, so its flag shows that the queue keeps the order.
    EXPECT_EQ(first->itsFlags, ENIP_PKT_DMM);
    enip_packet_release(first);
    // The module goes down with the second packet still queued.
    d.on_run = [](TestDriver& me) { enip_module_change_state(me.module(), ENIP_CLASS_DOWN); };
    enip_module_post_run(d.module());
    EXPECT_EQ(gPPP[0], nullptr);
    ip_rig::expect_pools_balanced("after the module went down");
  });
}

// Streams: a write procedure that takes nothing leaves the flush pending and the data in place.
std::uint32_t g_accept = 0;
std::vector<std::uint8_t> g_written;
// Accepts at most g_accept octets per call and returns how many; the stream has to offer the rest
// again. With 0 it acts as a link that takes nothing.
std::uint32_t Writer(TStream*, std::uint8_t* b, std::uint32_t n) {
  const std::uint32_t k = n < g_accept ? n : g_accept;
  g_written.insert(g_written.end(), b, b + k);
  return k;
}

TEST(IpStackStreams, FlushWithAWriterTakingNothingKeepsTheDataAndRetries) {
  ip_rig::run([] {
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_CSD);
    static std::uint8_t rbuf[ENIP_STREAM_BUF_LEN], wbuf[ENIP_STREAM_BUF_LEN];
    static TStream s;
    // The buffers are assigned before the initialisation, since the write positions used below are
    // expected to lie in wbuf from then on.
    s.itsReadBuf = rbuf;
    s.itsWriteBuf = wbuf;
    enip_stream_init(&s, nullptr, Writer);
    EXPECT_EQ(s.itsFlags, ENIP_STREAM_NEW);
    s.itsFlags &= static_cast<std::uint8_t>(~ENIP_STREAM_WRITE_PENDING);  // the module is producing
    enip_module_connect_to_stream(d.module(), &s);
    // The module writes straight into the buffer at the end position and then advances it; no call
    // does this for it.
    std::memcpy(s.itsWriteEnd, "0123456789", 10);
    s.itsWriteEnd += 10;
    g_written.clear();
    g_accept = 0;
    enip_stream_flush(&s);
    EXPECT_TRUE(s.itsFlags & ENIP_STREAM_FLUSH_PENDING);
    EXPECT_TRUE(s.itsFlags & ENIP_STREAM_WRITABLE);
    EXPECT_EQ(s.itsWriteStart, wbuf);
    EXPECT_EQ(s.itsWriteEnd, wbuf + 10);
    const int runs = d.runs;
    // Ten octets then need three calls of the writer (4, 4 and 2), all made within the one flush.
    g_accept = 4;  // the link takes four at a time
    enip_stream_do_flush(&s);
    EXPECT_EQ(std::string(g_written.begin(), g_written.end()), "0123456789");
    EXPECT_FALSE(s.itsFlags & ENIP_STREAM_FLUSH_PENDING);
    EXPECT_TRUE(s.itsFlags & ENIP_STREAM_WRITE_PENDING) << "the module may produce again";
    // Once everything is written both positions return to the start, so the whole buffer is free
    // again.
    EXPECT_EQ(s.itsWriteStart, wbuf);
    EXPECT_EQ(s.itsWriteEnd, wbuf);
    EXPECT_EQ(d.runs, runs + 1);
  });
}

TEST(IpStackStreams, NotificationsSetTheirFlagsAndRunTheModule) {
  ip_rig::run([] {
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_CSD);
    static TStream s;
    enip_stream_init(&s, nullptr, nullptr);
    s.itsFlags = ENIP_STREAM_IN_ERROR;
    enip_module_connect_to_stream(d.module(), &s);
    EXPECT_EQ(d.runs, 1) << "connected while in error: run at once";
    // Connecting again with no flag set shows that the run above came from the error and not from
    // the connection.
    s.itsFlags = 0;
    enip_module_connect_to_stream(d.module(), &s);
    EXPECT_EQ(d.runs, 1) << "nothing pending";
    enip_stream_notify_read_available(&s);
    EXPECT_EQ(s.itsFlags, ENIP_STREAM_READABLE | ENIP_STREAM_READ_PENDING);
    EXPECT_EQ(d.runs, 2);
    enip_stream_notify_read_available(&s);
    EXPECT_EQ(d.runs, 2) << "a read was pending already";
    enip_stream_notify_write_available(&s);
    EXPECT_TRUE(s.itsFlags & ENIP_STREAM_WRITABLE);
    EXPECT_EQ(d.runs, 3);
    enip_stream_notify_error(&s);
    // The error replaces the readable and writable flags; it is not added to them.
    EXPECT_EQ(s.itsFlags, ENIP_STREAM_IN_ERROR);
    EXPECT_EQ(d.runs, 4);
  });
}

TEST(IpStackParams, QueryOnceThenKnownOrInErrorRunsTheModule) {
  ip_rig::run([] {
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_CSD);
    static int queries = 0;
    queries = 0;
    static TParam p;
    // The callback only starts the query; the result arrives later through the calls that set the
    // parameter known or in error.
    enip_param_init(&p, d.module(), 3, [](TParam* q) {
      ++queries;
      EXPECT_EQ(q->itsID, 3);
    });
    EXPECT_EQ(enip_param_query(&p), ENIP_PARAM_QUERYING);
    // A query under way is not started again; the caller is just told the state.
    EXPECT_EQ(enip_param_query(&p), ENIP_PARAM_QUERYING);
    EXPECT_EQ(queries, 1);
    enip_param_set_known(&p);
    EXPECT_EQ(p.itsState, ENIP_PARAM_KNOWN);
    EXPECT_EQ(d.runs, 1);
    enip_param_set_known(&p);
    EXPECT_EQ(d.runs, 1) << "known already";
    // A known parameter can still change to the error state, and that change runs the module once
    // more.
    enip_param_set_error(&p);
    EXPECT_EQ(p.itsState, ENIP_PARAM_ERROR);
    EXPECT_EQ(d.runs, 2);
  });
}

}  // namespace
