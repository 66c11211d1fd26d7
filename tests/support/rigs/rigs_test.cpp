// The shared rigs fail a test for what it did not see: a scripted step that
// never ran, an error or a stop it did not announce, a message it did not get,
// a damaged trace line. Each case runs the rig and collects the failures it
// reports.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "heci.h"
#include "ip_rig.h"
#include "kernel_harness.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "power_rig.h"
#include "rtkgener.h"
#include "task_rig.h"
#include "trace_rig.h"

namespace {

// The failure messages `body` produces (they do not fail this test).
std::vector<std::string> failures_of(const std::function<void()>& body) {
  // Declared outside the inner block because the reporter keeps a pointer to it and it is read
  // after the reporter is gone.
  testing::TestPartResultArray results;
  {
    // Takes the place of the real result reporter until the block closes, then its destructor
    // restores the real one. Failures raised on another thread would not be caught and would count
    // against the calling test.
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    // A rig declared inside the body is destroyed before this call returns, so what it reports at
    // its end is collected too. An EXPECT that fails inside the body lands in the same list, which
    // is why the callers check the exact count or that the list is empty.
    body();
  }
  std::vector<std::string> out;
  // Successes and skips can be recorded as well, and failed() leaves them out. The order of
  // reporting is kept.
  for (int i = 0; i < results.size(); ++i)
    if (results.GetTestPartResult(i).failed()) out.push_back(results.GetTestPartResult(i).message());
  return out;
}

// Substring match, so callers name just the part of a message that matters; an empty list gives
// false.
bool any_contains(const std::vector<std::string>& v, const std::string& text) {
  for (const auto& s : v)
    if (s.find(text) != std::string::npos) return true;
  return false;
}

// One message per line, streamed into the assertions so that a wrong count shows which failures
// were really collected.
std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + "\n";
  return out;
}

// The answer depends on where it is called: inside a scripted call it names the process whose task
// is running that call.
std::uint8_t running_process() {
  t_ProcessIdentityFields id;
  Rtk05_12GetCurrentProcessIdentity(&id);
  return id.v_ProcessName;
}

// ---- layer-1 rig ----

TEST(L1Rig, BootsLayerOneWithTheFrameInterruptRunning) {
  l1_rig::Rig rig;
  EXPECT_EQ(v_l1a_Mode, 0);
  rig.at_interrupt([] {
    s_l1s_Gl.mode = L1S_MODE_NULL;
    s_l1s_Lo.idle.AwakeCounter = 1000;  // sleep refused: L1S counts every frame
    l1_rig::layer1_every_frame();
  });
  rig.frames(1);
  // Read after one frame has run with the settings above, so the difference below covers just the
  // ten frames that follow. Starting at 5, for example, the counter must end at 15.
  const std::int32_t before = s_l1s_Gl.fn;
  rig.frames(10);
  EXPECT_EQ(s_l1s_Gl.fn - before, 10) << "one frame interrupt per TDMA frame";
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(L1Rig, PrimitiveToRrTheTestNeverLookedAtFailsTheTest) {
  auto f = failures_of([] {
    l1_rig::Rig rig;
    rig.at_interrupt([] { v_l1a_Mode = 4; });
    rig.from_l1s(0x5500, {0, 255, 0, 0, 0, 0, 0, 0, 3, 0});  // MP_error_ind 3: PH_ERROR_IND to RR
    rig.frames(2);
  });
  // Exactly one failure: the unseen primitive is reported once, and the rig finds nothing else
  // wrong with the run.
  EXPECT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "L1A sent primitive 10 to process 3 and the test never looked at it")) << joined(f);
}

TEST(L1Rig, PrimitivesRunInTheSendersTask) {
  l1_rig::Rig rig;
  std::uint8_t sender = 0;
  rig.call_in(l1_rig::kMac, [&] { sender = running_process(); });
  // Nothing in this test moves layer 1 out of the mode 0 it boots in, so the request is refused,
  // and the report of that refusal is what the last check looks for.
  rig.primitive(l1_rig::kMac, MACPH_PACK_STOP_PRACH_REQ);
  rig.frames(2);
  EXPECT_EQ(sender, l1_rig::kMac);
  EXPECT_TRUE(rig.has_report(0x1B070001)) << "refused in null mode, as L1A saw it from the MAC";
}

TEST(L1Rig, SynchroniseFindsTheCellAsRrOrdersIt) {
  l1_rig::Rig rig;
  rig.synchronise();
  // ASSERT rather than EXPECT, since the next lines dereference the pointer; the same goes for
  // Near.
  ASSERT_NE(p_l1a_MainCell, nullptr);
  EXPECT_EQ(p_l1a_MainCell->BcchFreq, l1_rig::kArfcn);
  ASSERT_NE(p_l1a_MainCell->Near, nullptr);
  EXPECT_EQ(p_l1a_MainCell->Near->BSIC, 7) << "the BSIC of the rig's cell, read from its synchronisation burst";
}

// ---- task rig ----

TEST(TaskRig, WhatTheBodySendsReachesTheRecorderBeforeTheSendReturns) {
  // Zero also stands for "not sampled yet". The first send leaves one message recorded, so 1 is
  // stored; after the second send the count is 2, but the value is no longer zero and stays as it
  // was.
  std::size_t after_first = 0;
  task_rig::run_in_task({.recorded = {PROCESS_RR, PROCESS_MAC}}, [&] {
    for (std::uint8_t to : {PROCESS_RR, PROCESS_MAC}) {
      auto* m = static_cast<Msg_t*>(RtkGetMemory(sizeof(t_MsgHeader) + 4));
      ASSERT_NE(m, nullptr);
      // The receiver is added into the word so that the two bodies differ, and a message recorded
      // under the wrong process would show in the checks below.
      const std::uint32_t word = 0xA0B0C000u + to;
      std::memcpy(&m->Body, &word, sizeof word);
      Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_L1A), Rtk_Identity(0, to), 0x0123, &m->Header);
      if (after_first == 0) after_first = task_rig::received().size();
    }
  });
  EXPECT_EQ(after_first, 1u) << "the recorder's task is of higher priority";
  const auto& got = task_rig::received();
  ASSERT_EQ(got.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::uint8_t to = i == 0 ? PROCESS_RR : PROCESS_MAC;
    EXPECT_EQ(got[i].op, 0x0123);
    EXPECT_EQ(got[i].to, to);
    EXPECT_EQ(got[i].transmitter, Rtk_Identity(0, PROCESS_L1A));
    // The recorded bytes include the header, while Body<>() reads the four bytes behind it.
    EXPECT_EQ(got[i].bytes.size(), sizeof(t_MsgHeader) + 4);
    EXPECT_EQ(got[i].Body<std::uint32_t>(), 0xA0B0C000u + to);
  }
  EXPECT_EQ(task_rig::of(0x0123).size(), 2u);
  EXPECT_TRUE(task_rig::of(0x0124).empty());
}

TEST(TaskRig, ABodyThatNeverEndsOrAKernelErrorFailsTheTest) {
  auto f = failures_of([] {
    task_rig::run_in_task({.recorded = {PROCESS_RR}}, [] {
      // The wait sits in an endless loop, so the body cannot end even if the semaphore is
      // produced. run_in_task still has to return and report it.
      for (;;) RtkSemConsume(task_rig::kIdleSem);
    });
  });
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "ran its body to the end")) << joined(f);
  f = failures_of([] { task_rig::run_in_task({.recorded = {PROCESS_RR}}, [] { RtkGetMemory(0); }); });
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "kernel error 0x")) << joined(f);
}

// ---- power rig ----

TEST(PowerRig, QueuedStepsThatNeverRanFailTheTest) {
  auto f = failures_of([] {
    power_rig::Rig rig;
    rig.call_in(60, [] {});
    rig.send(0, 10, 0x0A02);
    rig.at_interrupt([] {});
    // no simulated time is run
  });
  EXPECT_EQ(f.size(), 3u) << joined(f);
  EXPECT_TRUE(any_contains(f, "call in process 60 never ran")) << joined(f);
  // The rig prints the code without leading zeros, so 0x0A02 is looked for as 0xA02.
  EXPECT_TRUE(any_contains(f, "message 0xA02 from process 0 to process 10 never ran")) << joined(f);
  EXPECT_TRUE(any_contains(f, "action at interrupt level never ran")) << joined(f);
}

TEST(PowerRig, CallThatNeverReturnsFailsTheTest) {
  auto f = failures_of([] {
    power_rig::Rig rig;
    rig.call_in(60, [] { RtkSemConsume(55); });  // nobody produces it
    // Time does run here, so the call starts and then hangs on the semaphore. That is why the
    // message says "started but never returned" and not "never ran".
    rig.settle();
  });
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "call in process 60 started but never returned")) << joined(f);
}

TEST(PowerRig, CallsRunInTheProcessTheyNameWhateverTheirTasksOrder) {
  power_rig::Rig rig;
  // Both start at 0, which is neither expected value, so a call that did not run cannot pass.
  std::uint8_t in60 = 0, in34 = 0;
  // Process 60 runs in task 18, placeholder process 34 in task 11 (the higher
  // priority): 34's call is delivered first although it was queued second.
  rig.call_in(60, [&] { in60 = running_process(); });
  rig.call_in(34, [&] { in34 = running_process(); });
  rig.settle();
  EXPECT_EQ(in60, 60);
  EXPECT_EQ(in34, 34);
}

TEST(PowerRig, UnannouncedBlockingErrorFailsAndStopsTheScript) {
  auto f = failures_of([] {
    power_rig::Rig rig;
    rig.call_in(60, [] { din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x3C123456); });
    rig.settle();
    // Queued after the error, and the settle that follows does not deliver it: the script stays
    // stopped, so this step is reported as never run, along with the call that raised the error.
    rig.send(0, 10, 0x0A02);
    rig.settle();
  });
  EXPECT_TRUE(any_contains(f, "unexpected blocking error 0x3C123456")) << joined(f);
  EXPECT_TRUE(any_contains(f, "call in process 60 started but never returned")) << joined(f);
  EXPECT_TRUE(any_contains(f, "message 0xA02 from process 0 to process 10 never ran")) << joined(f);
}

TEST(PowerRig, AnnouncedBlockingErrorPassesAndOneThatNeverCameFails) {
  auto f = failures_of([] {
    power_rig::Rig rig;
    // Must come before the error is raised. Once announced, the error brings no complaint about
    // the unfinished call either, as the empty list below shows.
    rig.expect_blocking(0x3C123456);
    rig.call_in(60, [] { din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x3C123456); });
    rig.settle();
    EXPECT_EQ(rig.blocking, 0x3C123456u);
  });
  EXPECT_TRUE(f.empty()) << joined(f);
  f = failures_of([] {
    power_rig::Rig rig;
    rig.expect_blocking(0x3C123456);
    rig.settle();
  });
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "expected blocking error 0x3C123456 never came")) << joined(f);
}

TEST(PowerRig, UnannouncedPowerOffFails) {
  auto f = failures_of([] {
    power_rig::Rig rig;
    rig.call_in(60, [] { heci1_9ModifyBitRegister(55, 60, 0x03, 0x01, 1); });  // the PMU's power-off bit
    rig.settle();
    // Evaluated inside the captured body, so a PMU still powered would show as a second failure
    // below.
    EXPECT_FALSE(rig.pmu().powered());
  });
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "unexpected power-off")) << joined(f);
}

TEST(PowerRig, LossThatMetNoMessageFails) {
  auto f = failures_of([] {
    power_rig::Rig rig;
    // Announces that a message is to be lost, but none is sent, so the announcement itself is left
    // unmet.
    rig.lose(10, 0x1234);
    rig.settle();
  });
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "no message 0x1234 to process 10 was lost")) << joined(f);
}

TEST(PowerRig, FieldsOfAMissingMessageOrBeyondItsBodyFail) {
  // Lives outside the captured body because the pointer it hands out is used both before and
  // inside that body.
  power_rig::Rig rig;
  rig.send(60, 45, 0x4321, {1, 2, 3, 4});
  rig.settle();
  const power_rig::Received* got = rig.last_to(45, 0x4321);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(power_rig::body(got, 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  auto f = failures_of([&] {
    EXPECT_EQ(power_rig::u32_at(rig.last_to(45, 0x9999), 0), 0u);
    // Offsets count from 0, so an offset equal to the length is already past the end.
    EXPECT_EQ(power_rig::u16_at(got, got->length), 0u);
    EXPECT_TRUE(power_rig::body(got, 13).empty());
  });
  // The three reads give zero or an empty list and report one failure apiece. A wrong return value
  // would add a failure of its own and push the count above 3.
  ASSERT_EQ(f.size(), 3u) << joined(f);
  EXPECT_TRUE(any_contains(f, "no such message was received")) << joined(f);
  EXPECT_TRUE(any_contains(f, "asked of message 0x4321 to process 45")) << joined(f);
}

// ---- kernel harness ----

TEST(KernelHarness, ErrorNobodyLookedAtFailsAtTheNextBootOrTheEnd) {
  // Starts from a fresh boot, so the errors counted below are the ones this test raises.
  kh::init({});
  RtkGetMemory(0);  // refused: a kernel error
  auto f = failures_of([] { kh::init({}); });
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "was never looked at by the test")) << joined(f);
  // Asked about, listed or dropped: nothing to report.
  RtkGetMemory(0);
  // Listing the errors counts as looking at them, which is why the next boot is silent.
  ASSERT_EQ(kh::errors().size(), 1u);
  std::uint32_t word = kh::errors()[0].word;
  f = failures_of([] { kh::init({}); });
  EXPECT_TRUE(f.empty()) << joined(f);
  RtkGetMemory(0);
  EXPECT_TRUE(kh::raised(word));
  // Looking covers the errors raised so far, not later ones: this one comes after raised() and is
  // reported at the next boot.
  RtkGetMemory(0);
  f = failures_of([] { kh::init({}); });
  ASSERT_EQ(f.size(), 1u) << "the second error came after raised() looked: " << joined(f);
  RtkGetMemory(0);
  // Without this the error just raised would still be pending at the end of the test and fail it.
  kh::clear_errors();
}

// ---- error probe ----

TEST(ErrorProbeRig, BlockingReportTheTestNeverAskedAboutFails) {
  auto f = failures_of([] {
    ErrorProbe probe;
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x6E000001);
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x6E000002);
    // Asking for one code settles that code alone, so 0x6E000001 remains as the single failure.
    EXPECT_TRUE(probe.Blocking(0x6E000002));
  });
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "0x6E000001 was reported but the test never asked")) << joined(f);
  f = failures_of([] {
    ErrorProbe probe;
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x6E000001);
    // Asking in general whether something was reported is enough too; the code need not be named.
    EXPECT_TRUE(probe.Reported());
  });
  EXPECT_TRUE(f.empty()) << joined(f);
}

// ---- trace rig ----

TEST(TraceRig, DamagedLineFailsATestThatDoesNotTakeTheStatistics) {
  trace_test::Rig r;
  const std::vector<std::uint8_t> version{0, 8, 0, 59, 0, 0, 0x3B, 0x98};
  r.line = tracecodec::encode_frame(2, version);
  r.line.insert(r.line.end(), {0xAA, 0x02, 0x00});  // a frame cut off
  // The whole frame is still returned although the line is damaged; the damage is a separate
  // failure, raised because no statistics were asked for.
  auto f = failures_of([&] { EXPECT_EQ(r.records().size(), 1u); });
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "1 damaged frame(s)")) << joined(f);
  tracecodec::Stats st;
  // Reads the same line again. With a Stats to fill, the damage is counted there and is the
  // caller's to check, so nothing fails.
  f = failures_of([&] { EXPECT_EQ(r.records(&st).size(), 1u); });
  EXPECT_TRUE(f.empty()) << joined(f);
  EXPECT_EQ(st.corrupt, 1u);
}

// ---- IP stack rig ----

TEST(IpRig, ReportNotTakenOrBlockingFailsTheTestAndTheTakenOnePasses) {
  // DIN_NON_BLOCKING_ERROR appears in the message as type 2.
  auto f = failures_of([] { ip_rig::run([] { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xDB000001); }); });
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "report 0xDB000001 (type 2) was never taken")) << joined(f);
  f = failures_of([] { ip_rig::run([] { din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xDB000002); }); });
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_TRUE(any_contains(f, "0xDB000002 was reported but the test never asked")) << joined(f);
  f = failures_of([] {
    ip_rig::run([] {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xDB000003);
      // Taken inside the run, before ip_rig::run ends and reports what is left over.
      EXPECT_TRUE(ip_rig::take_report(0xDB000003));
    });
  });
  EXPECT_TRUE(f.empty()) << joined(f);
}

TEST(IpRig, TheIpTaskRunsWhatTheBodySendsBeforeTheSendReturns) {
  ip_rig::run([] {
    ip_rig::TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_GPRS);
    PostMessage(PROCESS_PPP, IPSTACK_EV_RUN_DRIVER, d.slot);
    // Checked straight after the post with no wait between, so it holds only if the IP task ran
    // the driver before PostMessage returned.
    EXPECT_EQ(d.runs, 1);
    EXPECT_EQ(ip_rig::count_sent(IPSTACK_INTERNAL_IND, PROCESS_PPP), 1u);
  });
}

}  // namespace
