// The IP task and its module framework: posted runs, module timers as kernel timers, driver
// slots and their notifications to the data call manager, the clean-up, and the
// circuit-switched link over the data service manager.
#include <gtest/gtest.h>

#include <cstring>

#include "dmm.h"
#include "dsm.h"
#include "dsm_call.h"
#include "ip_rig.h"
#include "ipstack.h"
#include "l23sndcp.h"

namespace {

using ip_rig::TestDriver;

// Events about a link rather than one socket carry this value in v_SocketId, as the checks on the
// driver notifications below expect.
constexpr std::uint32_t kNoSocket = 0xFFFFFFFF;

t_tcpip_SockNotificationInd Notification(const task_rig::Received& r) { return r.Body<t_tcpip_SockNotificationInd>(); }

TEST(IpStackTask, TwoPostsBeforeTheRunLeadToOneRun) {
  ip_rig::run([] {
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_GPRS);
    RtkEnterRegion();  // the IP task cannot run between the two posts
    enip_module_post_run(d.module());
    enip_module_post_run(d.module());
    RtkLeaveRegion();
    ip_rig::wait_ms(20);
    // Both checks come before the third post, so the single run and the single request account for
    // the first two posts together.
    EXPECT_EQ(d.runs, 1);
    EXPECT_EQ(ip_rig::count_sent(IPSTACK_INTERNAL_IND, PROCESS_PPP), 1u) << "one run request";
    enip_module_post_run(d.module());  // after the run a post asks again
    ip_rig::wait_ms(20);
    EXPECT_EQ(d.runs, 2);
  });
}

TEST(IpStackTask, RunRequestsForSlotTwoOrAnEmptySlotDoNothing) {
  ip_rig::run([] {
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_GPRS);
    // The driver has to sit in slot 0 for the posts below to mean what they should: slot 1 is then
    // the empty one and slot 2 lies outside the table.
    ASSERT_EQ(d.slot, 0);
    PostMessage(PROCESS_PPP, IPSTACK_EV_RUN_DRIVER, 2);
    PostMessage(PROCESS_PPP, IPSTACK_EV_RUN_DRIVER, 1);
    PostMessage(PROCESS_PPP, 5, 0);  // an event the task does not know
    ip_rig::wait_ms(20);
    EXPECT_EQ(d.runs, 0);
    EXPECT_EQ(gPPP[1], nullptr);
    PostMessage(PROCESS_PPP, IPSTACK_EV_RUN_DRIVER, 0);
    // No wait is needed after the post: the IP task has already handled the message when
    // PostMessage returns to the test. Other tests here rely on the same order.
    EXPECT_EQ(d.runs, 1);
  });
}

// ((ms x 1000) / 4615) / 2 + 1 in integer arithmetic: a tick is two frames of 4.615 ms.
TEST(IpStackTask, MillisecondsBecomeKernelTicks) {
  struct Case {
    std::uint32_t ms, ticks;
  };
  // 9 ms gives 9000 / 4615 = 1, halved 0, plus 1 = 1 tick; 10 ms gives 10000 / 4615 = 2, halved 1,
  // plus 1 = 2. The last case multiplies out to 3,600,000,000, which still fits 32 unsigned bits
  // but not 32 signed ones.
  const Case cases[] = {{0, 1}, {1, 1}, {9, 1}, {10, 2}, {1000, 109}, {5000, 542}, {3600000, 390033}};
  for (const Case& c : cases) EXPECT_EQ(enip_ms_to_ticks(c.ms), c.ticks) << c.ms << " ms";
}

TEST(IpStackTask, AModuleTimerOfOneMillisecondWaitsAtLeastOneTickAndRunsTheDriverAgain) {
  ip_rig::run([] {
    // Static, so that the run handler below can use it without a capture.
    static TTimer timer;
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_GPRS);
    // The first run arms the timer. A later run cancels it only once its count-down is used up, so
    // a run that comes before the expiry leaves it waiting.
    d.on_run = [](TestDriver& me) {
      if (me.runs == 1) {
        enip_timer_init(&timer, me.module());
        enip_timer_start(&timer, 1);
      } else if (count_down_remaining(&timer.itsCountDown) == 0) {
        enip_timer_cancel(&timer);  // handled: no timer left
      }
    };
    // Each driver slot has a kernel timer of its own, numbered from IPSTACK_TIMER_DRIVER by the
    // slot.
    const t_TimerID id = Rtk_TimerId(Rtk_Identity(0, PROCESS_PPP), IPSTACK_TIMER_DRIVER + d.slot);
    enip_module_post_run(d.module());
    EXPECT_EQ(d.runs, 1);
    // 1 ms converts to (1000 / 4615) / 2 + 1 = 1 tick; without the added one the kernel timer
    // would be started with zero.
    EXPECT_GE(RtkTimerExtractValue(id), 1u) << "the slot's kernel timer waits";
    ip_rig::wait_ms(30);
    EXPECT_GE(d.runs, 2) << "the expiry ran the driver";
    EXPECT_EQ(timer.itsfStarted, false);
    EXPECT_EQ(RtkTimerExtractValue(id), 0u);
  });
}

TEST(IpStackTask, CountDownIsZeroOnceUsedUpAlsoLongAfter) {
  ip_rig::run([] {
    TCountDown c;
    count_down_start(&c, 50);
    EXPECT_GT(count_down_remaining(&c), 0u);
    EXPECT_LE(count_down_remaining(&c), 50u);
    ip_rig::wait_ms(60);
    EXPECT_EQ(count_down_remaining(&c), 0u);
    // Waiting far past the end shows that the remainder stays at zero and does not come back as a
    // large value when elapsed time exceeds the 50 ms.
    ip_rig::wait_ms(2000);
    EXPECT_EQ(count_down_remaining(&c), 0u);
  });
}

// The driver of slot 0 comes up; every application on it hears of it from the stack through
// its data call manager, the application on slot 1 hears nothing.
struct UpCase {
  const char* name;
  bool interfaces_full;  // the IP module has no interface left for the driver
  // The event that both applications of slot 0 must receive in this case.
  std::uint8_t event;
};
class DriverUp : public ::testing::TestWithParam<UpCase> {};

TEST_P(DriverUp, ReachesEveryApplicationOfTheDriver) {
  const UpCase c = GetParam();
  ip_rig::run([&c] {
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    static TIPDriverInfo others[ENIP_NB_INTERFACES];
    // With all ENIP_NB_INTERFACES places taken beforehand, registering the driver of slot 0 fails
    // when it comes up, and its applications are told of a link failure instead.
    if (c.interfaces_full) {
      for (TIPDriverInfo& i : others) ASSERT_TRUE(enip_ip_register_driver(&i));
    }
    TestDriver& d0 = ip_rig::attach_driver(ENIP_NTYPE_GPRS, ENIP_CLASS_STARTING);
    TestDriver& d1 = ip_rig::attach_driver(ENIP_NTYPE_CSD, ENIP_CLASS_STARTING);
    // Set before the run because the failure case copies it into the application's entry; when the
    // interface registers it plays no part in the checks.
    d0.driver->itsFailureCause = PPP_FC_NO_ANSWER;
    // The data call manager identities differ (1, 2 and 3) so that the receiver of a notification
    // tells which application it was meant for.
    const std::uint8_t a =
        enip_appl_attach(ENIP_NTYPE_GPRS, 5, Rtk_Identity(0, ip_rig::kApp1), Rtk_Identity(1, PROCESS_DCM), d0.slot);
    const std::uint8_t b =
        enip_appl_attach(ENIP_NTYPE_GPRS, 5, Rtk_Identity(0, ip_rig::kApp2), Rtk_Identity(2, PROCESS_DCM), d0.slot);
    const std::uint8_t other =
        enip_appl_attach(ENIP_NTYPE_CSD, 0, Rtk_Identity(3, ip_rig::kApp1), Rtk_Identity(3, PROCESS_DCM), d1.slot);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    ASSERT_EQ(other, 2);
    d0.on_run = [](TestDriver& me) { enip_module_change_state(me.module(), ENIP_CLASS_UP); };
    enip_module_post_run(d0.module());
    const auto got = ip_rig::received(IPSTACK_NOTIFICATION_IND, PROCESS_DCM);
    // Two and not three: the application on the other driver gets none.
    ASSERT_EQ(got.size(), 2u);
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Entry 0 was attached with identity 1 and entry 1 with identity 2, so the notifications
      // must come in the order of the application table.
      EXPECT_EQ(got[i].receiver, Rtk_Identity(static_cast<std::uint8_t>(i + 1), PROCESS_DCM));
      EXPECT_EQ(got[i].transmitter, Rtk_Identity(0, PROCESS_PPP));
      EXPECT_EQ(Notification(got[i]).v_Event, c.event);
      EXPECT_EQ(Notification(got[i]).v_SocketId, kNoSocket);
      EXPECT_EQ(Notification(got[i]).v_AppInstance, i);
    }
    if (c.interfaces_full) {
      EXPECT_EQ(gStackTaskId[a].ipa_fcause, PPP_FC_NO_ANSWER);
      // The socket error derived from the failure cause; FailureCausesBecomeSocketErrors lists 216
      // for cause 5.
      EXPECT_EQ(gStackTaskId[a].ipa_bsd_errno, 216);
      // Still the full count: the driver that failed to register has not pushed out any of the
      // others.
      EXPECT_EQ(enip_ip_registered_count(), ENIP_NB_INTERFACES);
    } else {
      EXPECT_EQ(gStackTaskId[a].ipa_if_id, 0);
      EXPECT_EQ(enip_ip_registered_count(), 1);
    }
    EXPECT_EQ(gStackTaskId[other].ipa_bsd_errno, 0) << "the other driver's application is untouched";
  });
}
// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DriverUp,
                         ::testing::Values(UpCase{"Registered", false, IPSTACK_EV_LINK_UP},
                                           UpCase{"NoInterfaceLeft", true, IPSTACK_EV_LINK_FAILURE}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(IpStackTask, FailureCausesBecomeSocketErrors) {
  struct Case {
    std::uint16_t cause;
    std::int32_t errno_;
  };
  // Causes 2 to 6 and 8 have errors of their own or share 217; the others listed, among them 0 and
  // the out-of-the-way 255, give 212.
  const Case cases[] = {{0, 212}, {1, 212}, {2, 211}, {3, 217}, {4, 217},  {5, 216},
                        {6, 219}, {7, 212}, {8, 217}, {9, 212}, {10, 212}, {255, 212}};
  for (const Case& c : cases) {
    t_IPApplTaskDB e{};
    e.ipa_fcause = c.cause;
    enip_set_bsderrno(&e);
    EXPECT_EQ(e.ipa_bsd_errno, c.errno_) << "cause " << c.cause;
  }
}

TEST(IpStackTask, CleanUpWaitsForTheLastDriverThenFreesPoolsAndStopsTheIpModule) {
  ip_rig::run([] {
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_GPRS);
    d.driver->itsFailureCause = PPP_FC_LOCAL_CLOSE;
    const std::uint8_t a =
        enip_appl_attach(ENIP_NTYPE_GPRS, 5, Rtk_Identity(0, ip_rig::kApp1), Rtk_Identity(0, PROCESS_DCM), d.slot);
    // This request cannot be met yet, but it is not lost: the test posts no second one, and the
    // clean-up still follows when the slot empties.
    PostMessage(PROCESS_PPP, IPSTACK_EV_CLEANUP, 0);
    EXPECT_TRUE(gfPacketInit) << "a slot in use keeps the pools";
    EXPECT_EQ(enip_module_class(&gIP.itsModule), ENIP_CLASS_UP);
    // The driver ends: the slot is dismantled in its next run, and the clean-up goes through.
    d.on_run = [](TestDriver& me) { enip_module_change_state(me.module(), ENIP_CLASS_DOWN); };
    PostMessage(PROCESS_PPP, IPSTACK_EV_RUN_DRIVER, d.slot);
    // One run covers the whole chain: the driver goes down, its application is notified, the slot
    // is emptied and the waiting clean-up frees the packet pools and stops the IP module.
    EXPECT_EQ(gPPP[0], nullptr);
    EXPECT_FALSE(gfPacketInit);
    EXPECT_EQ(enip_module_class(&gIP.itsModule), ENIP_CLASS_DOWN);
    const auto got = ip_rig::received(IPSTACK_NOTIFICATION_IND, PROCESS_DCM);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Notification(got[0]).v_Event, IPSTACK_EV_LINK_DOWN);
    EXPECT_EQ(gStackTaskId[a].ipa_pid, ENIP_NO_PID) << "entry freed";
    EXPECT_EQ(gStackTaskId[a].ipa_fcause, PPP_FC_NONE) << "a local close is no failure";
    ip_rig::expect_pools_balanced("after the clean-up");
  });
}

// An N-PDU from SNDCP: the block is the stack's; it reaches the IP module's input over the GPRS
// driver's interface and goes back to pool 23 from there, or at once without a GPRS driver.
void SendNpdu(std::uint16_t length) {
  // The block must hold the offset plus the datagram: the longest one used here ends at 16 + 500 =
  // 516 of 600 octets.
  auto* block = static_cast<std::uint8_t*>(dmm0_4GetMemoryNoTrap(ENIP_POOL_GPRS, 40, 600));
  // A failed assertion here leaves only this helper; the calling test goes on without an N-PDU
  // sent.
  ASSERT_NE(block, nullptr);
  auto* m = static_cast<t_sn_NpduInd*>(RtkGetMemory(sizeof(t_sn_NpduInd)));
  m->s_Header.v_Length = sizeof(t_sn_NpduInd);
  m->p_NpduPtr = block;
  m->v_NpduLength = length;
  m->v_NpduOffset = 16;
  m->v_Nsapi = 5;
  m->v_HeaderCompType = m->v_DataCompType = 0;
  // IPv4 with a header of five 32-bit words. The remaining octets are left unset, as the tests
  // follow the block's way through the stack and not the datagram's contents.
  block[16] = 0x45;
  // The message and the block belong to the receiving side from here on, so neither may be touched
  // after the send.
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SN), Rtk_Identity(0, PROCESS_PPP), SN_NPDU_IND, &m->s_Header);
}

TEST(IpStackTask, ReceivedNpduReachesTheIpModuleAndItsBlockGoesBack) {
  ip_rig::run([] {
    SendNpdu(40);  // no stack, no driver
    ip_rig::expect_pools_balanced("without a driver");
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_GPRS, ENIP_CLASS_STARTING);
    d.on_run = [](TestDriver& me) { enip_module_change_state(me.module(), ENIP_CLASS_UP); };
    enip_module_post_run(d.module());  // up: its interface is registered
    // Coming up has tied the slot's interface to the IP module's input port, which is where
    // received datagrams are queued.
    ASSERT_EQ(gIPDriverInfo[d.slot].itsIPPort, &gIP.itsInPort);
    // The region keeps the IP task from running, so the free size is read while the block is still
    // out. Without it the block could be back already and the later comparison would find no gain.
    RtkEnterRegion();
    SendNpdu(500);
    const std::uint32_t before = Rtk50_13AvailableDynPoolSize(ENIP_POOL_GPRS);
    RtkLeaveRegion();
    ip_rig::wait_ms(10);
    EXPECT_GT(Rtk50_13AvailableDynPoolSize(ENIP_POOL_GPRS), before);
    std::size_t ip_runs = 0;
    // The first body octet of an internal message is its event; the test for an empty body must
    // come before it is read.
    for (const ip_rig::Sent& m : ip_rig::sent())
      ip_runs += m.op == IPSTACK_INTERNAL_IND && !m.body.empty() && m.body[0] == IPSTACK_EV_RUN_IP;
    EXPECT_EQ(ip_runs, 1u) << "the datagram queued on the IP module's input ran it";
    EXPECT_GE(d.avail_flags.size(), 1u) << "the driver heard of the freed header";
    ip_rig::expect_pools_balanced("after the IP module's run");
  });
}

TEST(IpStackTask, NotificationForAnInstanceOutsideTheTableIsRefused) {
  ip_rig::run([] {
    // ENIP_NB_APPLICATIONS is one past the last valid index, the smallest value that must be
    // refused.
    PostMessageToApp(IPSTACK_EV_LINK_UP, kNoSocket, ENIP_NB_APPLICATIONS, false);
    EXPECT_TRUE(ip_rig::take_report(0xDB0300BD));
    PostMessageToApp(IPSTACK_EV_LINK_UP, kNoSocket, 0, false);  // a free entry: nobody to tell
    // Covers both calls: neither the refused index nor the free entry led to a message.
    EXPECT_TRUE(task_rig::received().empty());
  });
}

TEST(IpStackTask, StopEndsTheLoopAndLaterMessagesAreOnlyGivenBack) {
  ip_rig::run([] {
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_GPRS);
    PostMessage(PROCESS_PPP, IPSTACK_EV_STOP, 0);
    // The slot has a driver, so this message would have run it before the stop; the run count
    // staying at 0 shows that the loop has ended.
    PostMessage(PROCESS_PPP, IPSTACK_EV_RUN_DRIVER, d.slot);
    EXPECT_EQ(d.runs, 0);
  });
}

// The circuit-switched link on a call of the data service manager: opening registers with it
// for event 8; the event makes the stream readable and, unless the network holds the flow off
// (its X line, as the data service manager's filter gives it), writable, with a pending flush
// written into the uplink buffer.
TEST(IpStackTask, CircuitSwitchedLinkRunsOnTheDataServiceManagersEvent) {
  ip_rig::run([] {
    dsm_call::Call call(dsm_call::Transparent());
    ASSERT_TRUE(call.ok());
    const std::uint8_t from_network[] = {'~', '}', '#'};
    // Written to the downlink buffer before the link opens, so that the stream has three octets to
    // read once it is up.
    ASSERT_EQ(dsm3_02WriteData(from_network, 3, DSM_BUFFER_TYPE_DN), 3);
    TOSHelpConfig cfg;
    ASSERT_TRUE(os_load_config("csd", &cfg));
    EXPECT_STREQ(cfg.itsInitStr[1], "ATE0M1L1&H0&K1&M0&R1\r\n");
    EXPECT_EQ(cfg.itsLinkType, OS_LINK_DEFAULT);
    EXPECT_EQ(os_link_up(0, &cfg, false), ENIP_ERR_INVALID) << "only the DSM link is known";
    t_IPNetDesc net{};
    std::memcpy(net.username, "web", 3);
    std::memcpy(net.password, "pass1", 5);
    net.username_len = 3;
    // The length is cut to the field's 32 octets. As net starts zeroed, the copied text is still
    // followed by zeros and compares as a plain string.
    net.password_len = 200;  // longer than the field
    EXPECT_TRUE(os_set_config(&net, &cfg));
    EXPECT_STREQ(cfg.itsUserName, "web");
    EXPECT_STREQ(cfg.itsPassword, "pass1");
    EXPECT_EQ(cfg.itsUserNameReturn, 3);
    EXPECT_EQ(cfg.itsPasswordReturn, 32);
    EXPECT_FALSE(os_set_config(nullptr, &cfg));
    TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_CSD);
    // The loaded configuration names the default link, which was refused above; the type has to be
    // changed before the copy goes into the slot's entry.
    cfg.itsLinkType = OS_LINK_CSD;
    gPPPLinkConfig[d.slot] = cfg;
    TStream& s = gPPPStream[d.slot];
    enip_stream_init(&s, PPP_StreamReadProc, PPP_StreamWriteProc);
    ASSERT_EQ(os_link_up(d.slot, &gPPPLinkConfig[d.slot], false), ENIP_OK);
    const auto reg = ip_rig::received(DSM_REGISTER_REQ, PROCESS_DSM);
    ASSERT_EQ(reg.size(), 1u);
    const auto r = reg[0].As<t_dsm_RegisterReq>();
    EXPECT_EQ(r.v_TimeOut, 100);
    EXPECT_EQ(r.v_RegisterType, DSM_REGISTER_EVENT);
    EXPECT_EQ(r.v_TaskId, PROCESS_PPP);
    EXPECT_EQ(r.v_EventNumber, 8);
    EXPECT_EQ(reg[0].transmitter, Rtk_Identity(0, PROCESS_PPP));
    EXPECT_TRUE(gfPPPLinkOpened[d.slot]);

    std::uint8_t in[8] = {};
    // A read returns what is there, 3 octets, and does not wait to fill the 8 asked for.
    EXPECT_EQ(PPP_StreamReadProc(&s, in, sizeof in), 3u);
    EXPECT_EQ(std::memcmp(in, "~}#", 3), 0);

    // Output waiting (an earlier flush was refused) while the network holds the flow off (X = 1);
    // the module has read all there was.
    enip_module_connect_to_stream(d.module(), &s);
    // The octets go straight in at the write end, which is then moved past them, leaving four
    // octets of unsent output.
    std::memcpy(s.itsWriteEnd, "ABCD", 4);
    s.itsWriteEnd += 4;
    // Both read flags are cleared so that finding them set later proves the event did it; the
    // pending flush is set by hand.
    s.itsFlags = static_cast<std::uint8_t>((s.itsFlags & ~(ENIP_STREAM_READ_PENDING | ENIP_STREAM_READABLE)) |
                                           ENIP_STREAM_FLUSH_PENDING);
    call.record().p_XFilter->v_Output = 1;
    // Only the increase counts, since earlier steps may have run the driver.
    const int runs = d.runs;
    // Raised directly on the IP task, in place of the data service manager.
    RtkSetEvent(ip_rig::kIpTask, IPSTACK_LINK_EVENT);
    EXPECT_TRUE(s.itsFlags & ENIP_STREAM_FLOW_OFF);
    EXPECT_TRUE(s.itsFlags & ENIP_STREAM_READABLE);
    EXPECT_TRUE(s.itsFlags & ENIP_STREAM_READ_PENDING);
    EXPECT_EQ(dsm3_08ReadDataSize(DSM_BUFFER_TYPE_UP), 0) << "held off";
    ip_rig::wait_ms(10);
    EXPECT_EQ(d.runs, runs + 1) << "the readable stream ran its module";

    // Lifting the hold changes nothing in the stream by itself; the next event makes the task look
    // at the X line again and write out the waiting flush.
    call.record().p_XFilter->v_Output = 0;
    RtkSetEvent(ip_rig::kIpTask, IPSTACK_LINK_EVENT);

    EXPECT_FALSE(s.itsFlags & ENIP_STREAM_FLOW_OFF);
    EXPECT_FALSE(s.itsFlags & ENIP_STREAM_FLUSH_PENDING);
    EXPECT_TRUE(s.itsFlags & ENIP_STREAM_WRITABLE);
    std::uint8_t up[8] = {};
    ASSERT_EQ(dsm3_01ReadData(up, sizeof up, DSM_BUFFER_TYPE_UP), 4);
    EXPECT_EQ(std::string(up, up + 4), "ABCD");

    EXPECT_EQ(os_link_down(d.slot, &gPPPLinkConfig[d.slot]), ENIP_OK);
    EXPECT_FALSE(gfPPPLinkOpened[d.slot]);
    // Closing the link also takes the read buffer away from the stream.
    EXPECT_EQ(s.itsReadBuf, nullptr);
  });
}

TEST(IpStackOs, MutexesAreTwentyOneSemaphoresAndAllocationsOfSixtyFourKiBAreRefused) {
  ip_rig::run([] {
    std::vector<os_mutex> taken;
    // A result of 0 means that no mutex is left, so valid ones start at 1. With three held by the
    // stack, the loop collects 21 - 3 = 18.
    for (os_mutex m = os_create_mutex(); m != 0; m = os_create_mutex()) taken.push_back(m);
    // The stack's own (the application table's, the IP module's two) are among the 21.
    EXPECT_EQ(taken.size() + 3, OS_NB_MUTEX);
    os_get_mutex(taken.back());
    // Since mutexes count from 1, the 1 is taken off: mutex 1 is the semaphore at
    // OS_FIRST_MUTEX_SEM.
    EXPECT_EQ(a_SemDescTable[OS_FIRST_MUTEX_SEM - 1 + taken.back()].v_CurrentValue, 0) << "its semaphore is taken";
    os_release_mutex(taken.back());
    for (os_mutex m : taken) os_destroy_mutex(m);
    // Succeeds only because destroying the mutexes gave their semaphores back.
    EXPECT_NE(os_create_mutex(), 0);

    // The smallest size refused, the first that does not fit 16 bits. Each refusal makes its own
    // report, taken before the next attempt.
    EXPECT_EQ(os_malloc(65536), nullptr);
    EXPECT_TRUE(ip_rig::take_report(0xDB010101));
    EXPECT_EQ(os_malloc(70000), nullptr);
    EXPECT_TRUE(ip_rig::take_report(0xDB010101));
    void* b = os_malloc(100);
    EXPECT_NE(b, nullptr);
    os_free(b);
  });
}

TEST(IpStackOs, ByteOrderAndRandomRange) {
  const std::uint8_t o[4] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(c_read_u16(o), 0x1234);
  EXPECT_EQ(c_read_u32(o), 0x12345678u);
  EXPECT_EQ(c_read_le_u16(o), 0x3412);
  EXPECT_EQ(c_read_le_u32(o), 0x78563412u);
  EXPECT_EQ(c_swap_u16(0x1234), 0x3412);
  EXPECT_EQ(c_swap_u32(0x12345678u), 0x78563412u);
  // The limit itself is excluded: with 1 the only possible result is 0.
  for (std::uint32_t max : {1u, 2u, 7u, 300u, 70000u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 200; ++i) EXPECT_LT(c_xrand_imp(max), max);
  }
  // Above one octet's range the values reach beyond what a single draw gives.
  std::uint32_t high = 0;
  for (int i = 0; i < 200; ++i) high = std::max(high, c_xrand_imp(70000));
  EXPECT_GT(high, 256u);
}

TEST(IpStackOs, RemovedElementKeepsItsLinksSoAWalkGoesOn) {
  TDLList l;
  DLL_Init(&l);
  TDLListElem e[3];
  for (TDLListElem& x : e) DLL_InsTail(&l, &x);
  DLL_RemElem(&l, &e[1]);
  // A loop may therefore remove the element it stands on and still step to the next one, while the
  // neighbours already point past it.
  EXPECT_EQ(e[1].itsNext, &e[2]);
  EXPECT_EQ(e[0].itsNext, &e[2]);
  EXPECT_EQ(e[2].itsPrev, &e[0]);
  TDLListElem* h = DLL_RemHead(&l);
  EXPECT_EQ(h, &e[0]);
  // Unlike DLL_RemElem, taking the head clears the element's link, so a walk must not continue
  // from it.
  EXPECT_EQ(h->itsNext, nullptr);
  // Only the last element remains, so removing the tail empties the list and the next removal
  // returns null.
  EXPECT_EQ(DLL_RemTail(&l), &e[2]);
  EXPECT_EQ(DLL_RemHead(&l), nullptr);
}

}  // namespace
