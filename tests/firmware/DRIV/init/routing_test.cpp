// Interrupt routing: unclaimed sources, exchangeable second-level handlers,
// nesting by level with the deferred task switch, and the masking forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/dsp.h"
#include "din1exce.h"
#include "din_harness.h"
#include "dinhw.h"
#include "kernel_harness.h"
#include "task_rig.h"

namespace {

using namespace din_test;

// ---- Unclaimed sources and exceptions: blocking errors through the reset ----------------------
struct UnclaimedCase {
  const char* name;
  std::uint8_t source;
  bool fiq;
  std::uint32_t code;
};
void PrintTo(const UnclaimedCase& c, std::ostream* os) { *os << c.name; }

const UnclaimedCase kUnclaimed[] = {
    {"irq_source_17", 17, false, 0xFB100011}, {"irq_source_11_sim_is_fiq_only", 11, false, 0xFB10000B},
    {"irq_source_27", 27, false, 0xFB10001B}, {"fiq_source_3", 3, true, 0x00FBF003},
    {"fiq_source_14", 14, true, 0x00FBF00E},
};

class Unclaimed : public testing::TestWithParam<UnclaimedCase> {};

TEST_P(Unclaimed, ReportsItsSource) {
  const UnclaimedCase& c = GetParam();
  auto dir = fresh_dir("unclaimed");
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              start_up_without_kernel();
              board::SystemDevices& d = board::sys();
              // DMA sources (27) follow their peripheral's enable (11).
              hw_write32(DIN_INTC_IER, (1u << c.source) | (c.source == 27 ? 1u << 11 : 0u));
              hw_write32(DIN_INTC_ICR, c.fiq ? 1u << c.source : 0u);
              d.intc.pulse(c.source);
              if (c.fiq)
                InterruptHandler_FIQ();
              else
                InterruptHandler_IRQ();
            }),
            kExitWatchdog);
  power_on(dir);
  start_up_without_kernel();
  EXPECT_EQ(v_din_ErrorCode, c.code);
  EXPECT_EQ(crash_codes(), std::vector<std::uint32_t>{c.code});
}

INSTANTIATE_TEST_SUITE_P(Sources, Unclaimed, testing::ValuesIn(kUnclaimed),
                         [](const testing::TestParamInfo<UnclaimedCase>& i) { return std::string(i.param.name); });

// A spurious request (nothing signalled any more) is ignored.
TEST(Routing, SpuriousRequestIsIgnored) {
  auto dir = fresh_dir("spurious");
  power_on(dir);
  start_up_without_kernel();
  InterruptHandler_IRQ();
  InterruptHandler_FIQ();
  EXPECT_EQ(v_din_ErrorCode, 0u);
}

// An unclaimed slot reports the interrupt as an exception of the interrupt mode
// (here the final result of a job in queue 7 reaches the slot).
TEST(Routing, UnclaimedDspResultSlotIsAnExceptionInIrqMode) {
  auto dir = fresh_dir("slot");
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              auto action = [](board::ResetKind k) {
                std::_Exit(k == board::ResetKind::kWatchdog ? kExitWatchdog : 1);
              };
              kh::init({});
              din0_10DeclareRetainedRam();
              board::sys().reset_power.set_action(action);
              hw_write32(DIN_INTC_IER, (1u << 13) | (1u << 14));
              board::dsp_board().send({0x8104, 0x0007, 0x0040, 0x0000});
              kh::run(board::from_s(5));  // the dump erases two sectors before the reset
            }),
            kExitWatchdog);
  power_on(dir);
  start_up_without_kernel();
  EXPECT_EQ(v_din_ErrorCode, DIN_CODE_EXCEPTION + DIN_MODE_IRQ);
  EXPECT_EQ(v_din_IllegalExceptionInfo, 0u);
}

// An unclaimed slot reached through the FIQ routing (a receive-DMA FIQ slot, or
// the autobauding fast path of the FIQ vector) reports the FIQ mode, 0x11;
// through the IRQ routing the IRQ mode, 0x12 (above).
struct FiqSlotCase {
  const char* name;
  std::uint8_t source;
  std::uint32_t enable, fiq_type;
};
void PrintTo(const FiqSlotCase& c, std::ostream* os) { *os << c.name; }

class UnclaimedFiqSlot : public testing::TestWithParam<FiqSlotCase> {};

TEST_P(UnclaimedFiqSlot, IsAnExceptionInFiqMode) {
  const FiqSlotCase& c = GetParam();
  auto dir = fresh_dir("fiqslot");
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              auto action = [](board::ResetKind k) {
                std::_Exit(k == board::ResetKind::kWatchdog ? kExitWatchdog : 1);
              };
              kh::init({});
              din0_10DeclareRetainedRam();
              board::sys().reset_power.set_action(action);
              hw_write32(DIN_INTC_ICR, c.fiq_type);
              hw_write32(DIN_INTC_IER, c.enable | (1u << 14));
              board::sys().intc.pulse(c.source);
              kh::run(board::from_s(5));  // the error path erases the crash-log blocks first
            }),
            kExitWatchdog);
  power_on(dir);
  start_up_without_kernel();
  EXPECT_EQ(v_din_ErrorCode, 0x3D010011u);
}

INSTANTIATE_TEST_SUITE_P(Slots, UnclaimedFiqSlot,
                         testing::Values(FiqSlotCase{"uart0_rx_dma", 26, (1u << 26) | (1u << 10),
                                                     (1u << 26) | (1u << 10)},
                                         FiqSlotCase{"autobauding", 1, 1u << 1, 1u << 1}),
                         [](const testing::TestParamInfo<FiqSlotCase>& i) { return std::string(i.param.name); });

// The SIM status entry follows the first-level pattern with FIQ in place of
// IRQ: an IRQ of a higher level pending meanwhile waits until the FIQ handler
// has returned, instead of nesting inside it.
std::uint8_t g_fiq_level_seen = 0xFF;
bool g_irq_ran = false;
void RecordExt1() {
  g_irq_ran = true;
  g_fiq_level_seen = v_Rtk_FiqLevel;
}

TEST(FiqEntries, SimStatusKeepsIrqMaskedWhileItRuns) {
  power_on(fresh_dir("simfiq"));
  kh::init({{3, 50, [] {
               din2_48ResetExt1IntTo(RecordExt1);
               // Source 1 (external line 1) IRQ at level 6, source 11 (SIM) FIQ at level 2.
               hw_write16(a_din_IntcLevelReg[0], static_cast<std::uint16_t>(6u << 4));
               hw_write16(a_din_IntcLevelReg[2], static_cast<std::uint16_t>(2u << 12));
               hw_write32(DIN_INTC_ICR, 1u << 11);
               hw_write32(DIN_INTC_IER, (1u << 1) | (1u << 11));
               const std::uint32_t old = hw_psr_mask(HW_PSR_IRQ_DISABLE, HW_PSR_IRQ_DISABLE);
               board::sys().intc.pulse(1);
               board::sys().intc.pulse(11);  // FIQ taken at once, IRQ held back by the mask
               (void)hw_psr_mask(HW_PSR_IRQ_DISABLE, old);
               kh::finish();
               for (;;) hw_wait_for_interrupt();
             }}});
  kh::run(board::from_ms(20));
  EXPECT_TRUE(g_irq_ran);
  EXPECT_EQ(g_fiq_level_seen, 0) << "the IRQ ran inside the FIQ handler";
}

// ---- Set / Restore / ResetTo ------------------------------------------------------------------
void HandlerA() {}
void HandlerB() {}

struct SlotCase {
  const char* name;
  void (*steps)();
  std::uint32_t code;
};
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }

const SlotCase kSlots[] = {
    {"frame_set_twice",
     [] {
       din2_6SetFrameInt(HandlerA);
       din2_6SetFrameInt(HandlerB);
     },
     0x3D020600},
    {"frame_restore_without_set", [] { din2_7RestoreFrameInt(); }, 0x3D020700},
    {"frame_reset_to_then_restore",
     [] {
       din2_6SetFrameInt(HandlerA);
       din2_8ResetFrameIntTo(HandlerB);
       din2_7RestoreFrameInt();
     },
     0x3D020700},
    {"dsp_restore_without_set", [] { din2_10RestoreDspResultInt(); }, 0x3D020A00},
    {"ext1_set_twice",
     [] {
       din2_46SetExt1Int(HandlerA);
       din2_46SetExt1Int(HandlerB);
     },
     0x3D022E00},
    {"uart0_rx_restore_twice",
     [] {
       din2_15SetRxUart0Int(HandlerA);
       din2_16RestoreRxUart0Int();
       din2_16RestoreRxUart0Int();
     },
     0x3D021000},
    {"bad_interrupt_type", [] { din2_55ModifyInterruptType(0x0001, 2); }, DIN_CODE_BAD_INT_TYPE},
};

class Slots : public testing::TestWithParam<SlotCase> {};

TEST_P(Slots, MisuseIsABlockingError) {
  auto dir = fresh_dir("slots");
  ASSERT_EQ(blocking_error_in_child(dir, 0,
                                    [] {
                                      GetParam().steps();
                                      std::_Exit(1);  // not reached: the misuse ends in the reset
                                    }),
            kExitWatchdog);
  power_on(dir);
  start_up_without_kernel();
  EXPECT_EQ(v_din_ErrorCode, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Misuse, Slots, testing::ValuesIn(kSlots),
                         [](const testing::TestParamInfo<SlotCase>& i) { return std::string(i.param.name); });

TEST(Slots, SecondSetKeepsTheFirstHandler) {
  auto dir = fresh_dir("keep");
  // The reset instant shows the slot as the error left it.
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              start_up_without_kernel();
              board::sys().reset_power.set_action([](board::ResetKind) {
                std::_Exit(p_din_AddressFrameInt == HandlerA && p_din_AddressFrameIntSaved == din0_5NullProcedure
                               ? kExitWatchdog
                               : 1);
              });
              din2_6SetFrameInt(HandlerA);
              din2_6SetFrameInt(HandlerB);
            }),
            kExitWatchdog);
}

TEST(Slots, SetRestoreResetToRoundTrip) {
  power_on(fresh_dir("roundtrip"));
  start_up_without_kernel();
  din2_61SetTimer_1Channel_1Interrupt(HandlerA);
  EXPECT_EQ(p_din_AddressTimer_1Channel_1Int, HandlerA);
  EXPECT_EQ(p_din_AddressTimer_1Channel_1IntSaved, din0_5NullProcedure);
  din2_62RestoreTimer_1Channel_1Interrupt();
  EXPECT_EQ(p_din_AddressTimer_1Channel_1Int, din0_5NullProcedure);
  EXPECT_EQ(p_din_AddressTimer_1Channel_1IntSaved, nullptr);
  din2_63ResetTimer_1Channel_1InterruptTo(HandlerB);
  EXPECT_EQ(p_din_AddressTimer_1Channel_1Int, HandlerB);
  din2_61SetTimer_1Channel_1Interrupt(HandlerA);  // one level again after a ResetTo
  EXPECT_EQ(p_din_AddressTimer_1Channel_1IntSaved, HandlerB);
  EXPECT_EQ(v_din_ErrorCode, 0u);
}

// ---- Controller operations ------------------------------------------------------------------------
TEST(Controller, EnableClearsPendingOfExactlyItsSourcesAndLevelFieldsStayApart) {
  power_on(fresh_dir("ctrl"));
  start_up_without_kernel();
  board::SystemDevices& d = board::sys();
  d.intc.pulse(3);
  d.intc.pulse(5);
  din2_2EnableInterrupt(0x0008);
  EXPECT_EQ(d.intc.pir() & 0x28, 0x20u);                                    // 3 cleared, 5 still pending
  EXPECT_EQ(d.intc.ier() & 0xFFFF, 0x1700u | 0x00E0u | 0x4000u | 0x0008u);  // groups of the start, frame
  din2_11DisableInterrupt(0x0008);
  EXPECT_EQ(d.intc.ier() & 0x0008, 0u);
  din2_64ModifyInterruptLevel(13, 4);
  din2_64ModifyInterruptLevel(14, 2);
  EXPECT_EQ(d.intc.level(13), 4u);
  EXPECT_EQ(d.intc.level(14), 2u);
  EXPECT_EQ(d.intc.level(12), 3u);  // its neighbours keep theirs
  EXPECT_EQ(d.intc.level(15), 7u);
  din2_55ModifyInterruptType(0x0010, 1);
  EXPECT_TRUE(d.intc.icr() & 0x0010);
  EXPECT_EQ(hw_psr_read() & HW_PSR_FIQ_DISABLE, 0u);  // FIQ unmasked at the end
  din2_55ModifyInterruptType(0x0010, 0);
  EXPECT_FALSE(d.intc.icr() & 0x0010);
}

// ---- Nesting by level and the deferred task switch ---------------------------------------------------
constexpr std::uint8_t kRecvProc = PROCESS_CYC;

std::string State(const char* what) {
  return std::string(what) + " imr=" + std::to_string(hw_read8(DIN_INTC_IMR)) +
         " depth=" + std::to_string(v_Rtk_InterruptLevel);
}

TEST(Nesting, HigherLevelsNestAndTheSwitchWaitsForTheOutermostExit) {
  // A recorder stands in for the receiving process and notes each message.
  kh::init({task_rig::recorder_task({kRecvProc}, [](t_MsgHeader*, task_rig::Received&) { kh::note("recv"); })});
  task_rig::bind_recorder();
  // Frame at level 2, Ext1 (outer) and OOL at level 3, the Ext2 pad at level 5.
  din2_64ModifyInterruptLevel(14, 2);
  din2_64ModifyInterruptLevel(1, 3);
  din2_64ModifyInterruptLevel(2, 3);
  din2_64ModifyInterruptLevel(0, 5);
  din2_2EnableInterrupt(0x0007);
  din2_46SetExt1Int([] {
    kh::note(State("outer"));
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_LL), Rtk_Identity(0, kRecvProc), 0x0200,
                            static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader))));
    kh::note("sent");
    board::sys().intc.pulse(2);  // same level: waits
    board::sys().pad_edge(1);    // higher level: nests at once
    kh::note(State("outer-end"));
  });
  din2_49SetExt2Int([] { kh::note(State("inner")); });
  din2_33SetOOLCInt([] { kh::note(State("same")); });
  // The outer interrupt arrives during the first frame: it waits for the
  // frame's handler (level 2 served, IMR 3) and then runs.
  kh::on_frame([] {
    static bool once = false;
    if (once) return;
    once = true;
    kh::note(State("frame"));
    board::sys().intc.pulse(1);
    kh::note("frame-end");
  });
  kh::run(board::from_ms(30));

  const auto& log = kh::log();
  auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  std::string all;
  for (const auto& s : log) all += s + "; ";
  EXPECT_LT(at("frame-end"), at("outer imr=4 depth=1")) << all;
  EXPECT_EQ(at("sent") + 1, at("inner imr=6 depth=2")) << all;
  EXPECT_EQ(at("inner imr=6 depth=2") + 1, at("outer-end imr=4 depth=1")) << all;
  EXPECT_LT(at("outer-end imr=4 depth=1"), at("same imr=4 depth=1")) << all;
  EXPECT_LT(at("outer-end imr=4 depth=1"), at("recv")) << all;
  EXPECT_LT(at("recv"), static_cast<long>(log.size())) << all;
  EXPECT_EQ(hw_read8(DIN_INTC_IMR), 0);
  EXPECT_TRUE(kh::errors().empty());
}

// ---- Masking forms restore only the bits they touch ----------------------------------------------------
struct MaskCase {
  const char* name;
  t_RtkStatusWord (*save)();
  void (*restore)(t_RtkStatusWord);
  std::uint32_t touched;
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
const MaskCase kMasks[] = {
    {"int", mc_rtk_save_disable_int, mc_rtk_restore_int, HW_PSR_IRQ_DISABLE},
    {"all_int", mc_rtk_save_disable_all_int, mc_rtk_restore_all_int, HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE},
    {"fiq", mc_rtk_save_disable_fiq, mc_rtk_restore_fiq, HW_PSR_FIQ_DISABLE},
    {"irq", mc_rtk_save_disable_irq, mc_rtk_restore_irq, HW_PSR_IRQ_DISABLE},
};

class Masking : public testing::TestWithParam<MaskCase> {};

TEST_P(Masking, RestoresOnlyItsBits) {
  const MaskCase& c = GetParam();
  constexpr std::uint32_t both = HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE;
  for (std::uint32_t start : {0u, HW_PSR_IRQ_DISABLE, HW_PSR_FIQ_DISABLE, both}) {
    for (std::uint32_t meanwhile : {0u, HW_PSR_IRQ_DISABLE, HW_PSR_FIQ_DISABLE, both}) {
      hw_psr_mask(both, start);
      t_RtkStatusWord prev = c.save();
      EXPECT_EQ(hw_psr_read() & c.touched, c.touched);
      EXPECT_EQ(hw_psr_read() & both & ~c.touched, start & ~c.touched);
      hw_psr_mask(both, meanwhile);  // the other bits change inside the section
      c.restore(prev);
      EXPECT_EQ(hw_psr_read() & c.touched, start & c.touched) << start << " " << meanwhile;
      EXPECT_EQ(hw_psr_read() & both & ~c.touched, meanwhile & ~c.touched) << start << " " << meanwhile;
    }
  }
  hw_psr_mask(both, both);
}

INSTANTIATE_TEST_SUITE_P(Forms, Masking, testing::ValuesIn(kMasks),
                         [](const testing::TestParamInfo<MaskCase>& i) { return std::string(i.param.name); });

}  // namespace
