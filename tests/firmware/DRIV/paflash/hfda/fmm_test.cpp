// The parameter-store process under the kernel, in simulated time: save
// coalescing, synchronous callers, switch-off flush, unexpected messages.
//
// The tests drive FMM from the tasks of placeholder processes: the kernel's
// before-handler trace point runs a test step in the task of the process that
// receives an object (the environment manager's task for most steps).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "board/board.h"
#include "dfd0nor.h"
#include "din0init.h"
#include "din1frame.h"
#include "din3def.h"
#include "hfd1fmm.h"
#include "hfd1wri.h"
#include "hfd12fac.h"
#include "hfd2pro.h"
#include "hfd2rst.h"
#include "hw.h"
#include "hfd3sect.h"
#include "rtkconf.h"

namespace {

constexpr t_ProcessIdentity kEnv = Rtk_Identity(0, PROCESS_ENV);
// A client of the store: a placeholder process in a task of low priority.
constexpr u8 kClientProcess = PROCESS_ADD_PROC_CUST1;
constexpr t_ProcessIdentity kClient = Rtk_Identity(0, kClientProcess);
constexpr t_ProcessIdentity kFmm = Rtk_Identity(0, PROCESS_FMM);
constexpr t_OperationType kKick = 0x0A0B;  // a step for a placeholder process to run

// Test steps run in the receiving process's task: (process, operation type).
std::function<void(std::uint8_t, t_OperationType)> g_step;
const t_MsgHeader* g_msg = nullptr;  // the message the step runs for
bool g_started = false;
std::uint8_t g_start_mode = 0;  // 0 normal start, 1 test-tool start

void trace_point(t_RtkObject* o) {
  if (!g_step) return;
  if (o->v_TypeOfObj == RTK_OBJ_TIMER) {  // a test timer: (process, operation type) from its identity
    t_TimerID id = o->u_ReceivedObj.v_TimerID;
    g_msg = nullptr;
    g_step(Rtk_IdentityProcess(static_cast<t_ProcessIdentity>(id >> 16)), static_cast<t_OperationType>(id));
    return;
  }
  if (o->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  const t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  g_msg = m;
  g_step(Rtk_IdentityProcess(m->s_Receiver), m->v_OperationType);
}

void send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, const void* whole = nullptr,
          std::size_t size = sizeof(t_MsgHeader)) {
  auto* m = static_cast<std::uint8_t*>(RtkGetMemory(static_cast<std::uint16_t>(size)));
  std::memset(m, 0, size);
  if (whole) std::memcpy(m, whole, size);
  auto* h = reinterpret_cast<t_MsgHeader*>(m);
  h->v_Length = static_cast<std::uint16_t>(size);
  Rtk05_2SendMsgToProcess(from, to, op, h);
}

// The environment manager's part of the start: start mode, settings section,
// every other section.
bool g_hook_sent = false;
void frame_hook() {
  if (g_hook_sent) return;
  g_hook_sent = true;
  p_RtkProcessTracePoint1 = trace_point;  // the kernel start installs its own first
  t_fmm_InitStartModeInd ind{};
  ind.v_StartMode = g_start_mode;
  send(kEnv, kFmm, MOBI_FMM_INIT_START_MODE_IND, &ind, sizeof ind);
  t_fmm_InitParamReq m1{}, m2{};
  m1.v_SectionTable = 0x00008000;
  m2.v_SectionTable = 0x1FFF7FFF;
  send(kEnv, kFmm, MOBI_FMM_INIT_PARAM_REQ, &m1, sizeof m1);
  send(kEnv, kFmm, MOBI_FMM_INIT_PARAM_REQ, &m2, sizeof m2);
}

void run_for(board::Cycles c) {
  auto& b = board::the_board();
  b.cpu.set_run_limit(b.events.now() + c);
  if (!g_started) {
    g_started = true;
    p_din_AddressFrameInt = frame_hook;
    v_din_EnvTypeMsg = 0;  // the test plays the environment manager's part itself
    b.frame_timer.start();
    Rtk00Go();
  } else {
    b.cpu.resume();
  }
  ASSERT_FALSE(v_din3_Stopped) << std::hex << v_din_ErrorCode;
}

bool in_flash(std::uint16_t block, const void* data) {
  const t_hee_BlockName* b = hee_Block(block);
  std::uint32_t v = a_AddressValidSection[block >> 8];
  for (std::uint16_t i = 0; i < b->v_BlockLength; ++i)
    if (dfd0_ReadByte(v + b->v_BlockOffset + i) != static_cast<const std::uint8_t*>(data)[i]) return false;
  return true;
}

int g_init_cnfs = 0;

// Every case starts with this file's steering as a new process has it: no step, a kernel not yet
// started, the start messages not yet sent (the board and the firmware are new for each case).
struct FreshSteering : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    g_step = nullptr;
    g_msg = nullptr;
    g_started = false;
    g_start_mode = 0;
    g_hook_sent = false;
    g_init_cnfs = 0;
  }
};
const bool g_fresh_steering = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshSteering);
  return true;
}();
// Runs `script` in the environment manager's task once the store is loaded.
void when_loaded(std::function<void()> script) {
  g_step = [script](std::uint8_t p, t_OperationType op) {
    if (p == PROCESS_ENV && op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) script();
  };
}

// Formats the flash with the store's own start-up before the kernel runs.
void format_before_start() {
  hfd3_0ReadLayout();
  for (std::uint8_t s = 0; s < HEE_NB_SECTIONS; ++s) hfd2_0CheckValidityData(s);
  hfd1_41RefreshWorkingCopies();
  while (hfd1_42AnyDirty()) ASSERT_EQ(hfd1_5SaveBlockNameRam(), HFD_W_NORMAL);
}

// A formatted store whose logical sector 1 is so full that the battery section
// (3) no longer fits, prepared with the store's own writer on the board's flash.
void format_with_sector_1_full() {
  ASSERT_NO_FATAL_FAILURE(format_before_start());
  std::uint8_t pa = 0;
  while (hfd3_FreeSize(1) >= hee_SectionSize(3) + 4u) {
    ++pa;
    std::uint8_t* p = hfd2_31SaveBlockNameInRamImage_2(0x0501, &pa);
    hfd1_40SaveIntoWorkingCopy(0x0501, p, 0, 0);
    ASSERT_EQ(hfd1_5SaveBlockNameRam(), HFD_W_NORMAL);
  }
}

TEST(Fmm, TenSavesWithin100msGiveOneFlashPass) {
  format_before_start();
  constexpr t_OperationType kNextSave = 0x0A0C;
  // Ten saves spread over about 100 ms: one at once, then one every kernel tick (120/13 ms).
  std::uint32_t free_before = 0;
  std::uint64_t passes_before = 0;
  board::Cycles first_save = 0, last_save = 0;
  std::uint8_t saves = 0;
  const std::uint8_t last[4] = {0, 0, 0, 9};
  auto save_next = [&] {
    std::uint8_t v[4] = {0, 0, 0, saves};
    hfd2_31SaveBlockNameInRamImage(0x1503, v);
    last_save = board::the_board().events.now();
    ++saves;
  };
  g_step = [&](std::uint8_t p, t_OperationType op) {
    if (p != PROCESS_ENV) return;
    if (op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) {
      free_before = hfd3_FreeSize(2);
      passes_before = board::the_board().flash.stats().program_ops;
      first_save = board::the_board().events.now();
      save_next();
      RtkStartTimer(Rtk_TimerId(kEnv, kNextSave), Rtk06_3DetermineTaskNumber(PROCESS_ENV), 1, RTK_TIMER_PERIODIC, 0);
    } else if (op == kNextSave) {
      save_next();
      if (saves == 10) RtkStopTimer(Rtk_TimerId(kEnv, kNextSave));
    }
  };
  run_for(board::from_s(3));
  EXPECT_EQ(g_init_cnfs, 2);
  ASSERT_EQ(saves, 10);
  EXPECT_GE(last_save - first_save, board::from_ms(70));  // nine ticks, the first one partial
  EXPECT_LE(last_save - first_save, board::from_ms(100));
  EXPECT_EQ(free_before - hfd3_FreeSize(2), hee_SectionSize(21) + 4u);  // one appended copy
  EXPECT_EQ(board::the_board().flash.stats().program_ops - passes_before, (hee_SectionSize(21) + 8u) / 2);
  EXPECT_TRUE(in_flash(0x1503, last));
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1503), last, 4), 0);
}

TEST(Fmm, TwoSynchronousCallersReturnOnlyWithTheirOwnDataInFlash) {
  const std::uint8_t a[4] = {0xAA, 0xAA, 0xAA, 0xAA};  // section 21, written after section 15
  const std::uint8_t b[4] = {0xBB, 0xBB, 0xBB, 0xBB};  // section 15
  int returned = 0;
  bool a_ok = false, b_ok = false;
  g_step = [&](std::uint8_t p, t_OperationType op) {
    if (p == PROCESS_ENV && op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) {
      send(kEnv, kClient, kKick);  // the second caller, in a lower-priority task
      hfd2_33SaveBlockNameInRamImageSemaphore(0x1503, a);
      a_ok = in_flash(0x1503, a);
      ++returned;
    } else if (p == kClientProcess && op == kKick) {
      hfd2_33SaveBlockNameInRamImageSemaphore(0x0F0D, b);
      b_ok = in_flash(0x0F0D, b);
      ++returned;
    }
  };
  run_for(board::from_s(3));
  EXPECT_EQ(returned, 2);
  EXPECT_TRUE(a_ok);
  EXPECT_TRUE(b_ok);
}

TEST(Fmm, FileSystemEraseAnsweredAfterTheThirdPoll) {
  // The erase ends between the second and the third poll (131 + 11 + 11 ticks).
  auto& f = board::the_board().flash;
  f.set_timing({f.timing().word_program, 150u * 120000u});
  std::int32_t result = 1;
  std::uint32_t ticks = 0;
  when_loaded([&] {
    std::uint32_t t0 = v_Rtk_TickCounter;
    result = htf0_Request(MOBI_TFFS_ERASE_BLOCK_REQ, nullptr, 0x6A0000, 0);
    ticks = v_Rtk_TickCounter - t0;
  });
  run_for(board::from_s(5));
  EXPECT_EQ(result, 0);
  EXPECT_GE(ticks, 131u + 2 * 11u);
  EXPECT_LE(ticks, 131u + 2 * 11u + 4);
  t_RtkState st = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_FMM, 0, &st);
  EXPECT_EQ(st, s_FMM_Idle);  // back in the state the request found
}

TEST(Fmm, SaveDuringAnErasePollReachesFlashAfterThePoll) {
  ASSERT_NO_FATAL_FAILURE(format_with_sector_1_full());
  constexpr t_OperationType kLater = 0x0A0E;
  std::uint8_t bat[320];
  const std::uint8_t counter[4] = {4, 4, 4, 4};
  bool busy_when_saved = false, counter_in_flash_at_save = true;
  g_step = [&](std::uint8_t p, t_OperationType op) {
    if (p != PROCESS_ENV) return;
    if (op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) {
      std::memcpy(bat, hfd2_30ReadBlockNameInRamImage(0x0300), sizeof bat);
      bat[50] = 0x77;
      hfd2_31SaveBlockNameInRamImage(0x0300, bat);  // compaction: FMM polls the old sector's erase
      RtkStartTimer(Rtk_TimerId(kEnv, kLater), Rtk06_3DetermineTaskNumber(PROCESS_ENV), 60, RTK_TIMER_ONE_SHOT, 0);
    } else if (op == kLater) {
      t_RtkState st = nullptr;
      Rtk05_13GetCurrentInstanceState(PROCESS_FMM, 0, &st);
      busy_when_saved = st == s_FMM_Busy;
      hfd2_31SaveBlockNameInRamImage(0x1503, counter);
      counter_in_flash_at_save = in_flash(0x1503, counter);
    }
  };
  run_for(board::from_s(4));
  EXPECT_TRUE(busy_when_saved);
  EXPECT_FALSE(counter_in_flash_at_save);
  EXPECT_TRUE(in_flash(0x1503, counter));
  EXPECT_EQ(dfd0_ReadByte(a_AddressValidSection[3] + 50), 0x77);
  EXPECT_EQ(dfd0_ReadHalf(a_DefineSector[1].v_AddressBeginSector), 0x0001);
}

// A save survives the end of the process (a restart) and a power cut that kills
// the process in the middle of a later save: the image file holds the flash.
TEST(FmmImage, SavesSurviveARestartAndAPowerCut) {
  std::string path = std::string(HANDSET_BINARY_DIR) + "/fmm_image_" + std::to_string(::getpid()) + ".img";
  std::remove(path.c_str());
  const std::uint8_t first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8};
  auto run_child = [&](const std::uint8_t* value, bool cut) {
    pid_t pid = ::fork();
    if (pid == 0) {
      auto& f = board::the_board().flash;
      if (!f.attach_image(path)) ::_exit(10);
      if (cut) {
        f.inject_power_cut_at(4);  // inside the append of the second save
        f.set_power_cut_handler([] { ::_exit(0); });
      }
      when_loaded([value] { hfd2_31SaveBlockNameInRamImage(0x1503, value); });
      run_for(board::from_s(2));
      // The parent sees only the code: a failure in the child must not end in 0.
      if (testing::Test::HasFailure()) ::_exit(13);
      ::_exit(cut ? 11 : (in_flash(0x1503, value) ? 0 : 12));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(run_child(first, false), 0);  // first start formats the image, then saves
  ASSERT_EQ(run_child(second, true), 0);  // dies at the power cut
  auto& f = board::the_board().flash;
  ASSERT_TRUE(f.attach_image(path));
  const std::uint8_t* seen = nullptr;
  when_loaded([&] { seen = hfd2_30ReadBlockNameInRamImage(0x1503); });
  run_for(board::from_s(1));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(std::memcmp(seen, first, 4), 0);  // the interrupted save is lost, the earlier one kept
  f.detach_image();
  std::remove(path.c_str());
}

class FmmSwitchOff : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(FmmSwitchOff, FlushesPendingSavesIncludingACompaction) {
  g_start_mode = GetParam();
  // Before the start: logical sector 1 so full that the battery section no
  // longer fits (prepared with the store's own writer on the board's flash).
  ASSERT_NO_FATAL_FAILURE(format_with_sector_1_full());
  std::uint8_t bat[320];
  const std::uint8_t counter[4] = {1, 2, 3, 4};
  std::uint32_t old_begin = 0;
  bool confirmed = false, all_in_flash = false;
  std::uint64_t ops_at_cnf = 0;
  const std::uint8_t late[4] = {9, 9, 9, 9};
  g_step = [&](std::uint8_t p, t_OperationType op) {
    if (p != PROCESS_ENV) return;
    if (op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) {
      old_begin = a_DefineSector[1].v_AddressBeginSector;
      std::memcpy(bat, hfd2_30ReadBlockNameInRamImage(0x0300), sizeof bat);
      for (int i = 8; i < 320; ++i) bat[i] = static_cast<std::uint8_t>(i);
      hfd2_31SaveBlockNameInRamImage(0x0300, bat);
      hfd2_31SaveBlockNameInRamImage(0x1503, counter);
      send(kEnv, kFmm, MOBI_FMM_SWITCH_OFF_REQ);
    } else if (op == MOBI_FMM_SWITCH_OFF_CNF) {
      confirmed = true;
      std::uint32_t begin = a_DefineSector[1].v_AddressBeginSector;
      all_in_flash = begin != old_begin && dfd0_ReadHalf(begin) == 0x0001 && dfd0_ReadWord(old_begin) == 0xFFFFFFFF &&
                     in_flash(0x1503, counter);
      const t_hee_BlockName* b = hee_Block(0x0300);
      for (int i = 8; i < b->v_BlockLength; ++i)
        all_in_flash = all_in_flash && dfd0_ReadByte(a_AddressValidSection[3] + i) == bat[i];
      ops_at_cnf = board::the_board().flash.operations();
      hfd2_31SaveBlockNameInRamImage(0x1503, late);  // after switch-off: RAM only
    }
  };
  run_for(board::from_s(5));
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(all_in_flash);
  EXPECT_EQ(board::the_board().flash.operations(), ops_at_cnf);
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1503), late, 4), 0);
  EXPECT_TRUE(in_flash(0x1503, counter));
}

INSTANTIATE_TEST_SUITE_P(StartModes, FmmSwitchOff, ::testing::Values(0, 1));

TEST(Fmm, UnexpectedMessageIsRefusedWithoutRestart) {
  when_loaded([] { send(kEnv, kFmm, 0x7777); });
  run_for(board::from_s(1));
  EXPECT_FALSE(v_din3_Stopped);
  EXPECT_EQ(din3ErrorCode, 0x416E7777u);
}

TEST(Fmm, DfrgReportsWhatItReceives) {
  when_loaded([] { send(kEnv, Rtk_Identity(0, PROCESS_DFRG), 0x1111); });
  run_for(board::from_s(1));
  EXPECT_FALSE(v_din3_Stopped);
  EXPECT_EQ(din3ErrorCode, 0x416E1111u);
}

TEST(Fmm, MessageReadAndFreeSpace) {
  format_before_start();
  std::uint8_t got[40] = {};
  std::uint16_t got_block = 0;
  std::uint32_t free_words = 0;
  g_step = [&](std::uint8_t p, t_OperationType op) {
    if (p != PROCESS_ENV) return;
    if (op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) {
      t_fmm_ReadBlockNameReq rd{};
      rd.v_BlockName = 0x0C3D;  // last call-list entry, outside the RAM image
      send(kEnv, kFmm, MOBI_FMM_READ_BLOCKNAME_REQ, &rd, sizeof rd);
      t_fmm_FreeSpaceReq fs{};
      fs.v_SectorNumber = 3;
      send(kEnv, kFmm, MOBI_FMM_FREE_SPACE_REQ, &fs, sizeof fs);
    } else if (op == MOBI_FMM_READ_BLOCKNAME_CNF) {
      auto* c = reinterpret_cast<const t_fmm_ReadBlockNameCnf*>(g_msg);
      got_block = c->v_BlockName;
      std::memcpy(got, c->a_Data, sizeof got);
    } else if (op == MOBI_FMM_FREE_SPACE_CNF) {
      free_words = reinterpret_cast<const t_fmm_FreeSpaceCnf*>(g_msg)->v_FreeSize;
    }
  };
  run_for(board::from_s(1));
  EXPECT_EQ(got_block, 0x0C3D);
  for (std::uint8_t b : got) EXPECT_EQ(b, 0xFF);  // the call-list default is erased bytes
  EXPECT_EQ(free_words, hfd3_FreeSize(3) / 2);
}

}  // namespace

namespace {

std::vector<std::uint32_t> g_reports;
void record_report(std::uint8_t, std::uint32_t code) { g_reports.push_back(code); }

// A read from the valid flash copy (test-tool state) checks the copy's address
// first; the answer carries the block's bytes from the fifth body byte.
struct FlashReadCase {
  const char* name;
  int damage;  // 0 none, 1 outside the sector, 2 not aligned, 3 no signature
  std::uint32_t report;
};

class FmmFlashRead : public ::testing::TestWithParam<FlashReadCase> {};

TEST_P(FmmFlashRead, ChecksTheValidCopyBeforeReading) {
  const FlashReadCase& c = GetParam();
  g_start_mode = 1;
  format_before_start();
  bool answered = false;
  std::uint8_t got[4] = {};
  std::uint16_t got_name = 0;
  g_step = [&](std::uint8_t p, t_OperationType op) {
    if (p != PROCESS_ENV) return;
    if (op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) {
      std::uint32_t& v = a_AddressValidSection[21];
      if (c.damage == 1) v = a_DefineSector[2].v_AddressBeginSector - 0x100;
      if (c.damage == 2) v += 2;
      if (c.damage == 3) v = a_DefineSector[2].v_AddressFreeSector;  // erased space
      t_fmm_ReadBlockNameReq rd{};
      rd.v_BlockName = 0x1505;  // GPRS stack timers: bytes 3.. of the default are known
      send(kEnv, kFmm, MOBI_FMM_READ_BLOCKNAME_REQ, &rd, sizeof rd);
    } else if (op == MOBI_FMM_READ_BLOCKNAME_CNF) {
      answered = true;
      const auto* body = reinterpret_cast<const std::uint8_t*>(g_msg) + sizeof(t_MsgHeader);
      std::memcpy(&got_name, body, 2);
      std::memcpy(got, body + 4, sizeof got);
    }
  };
  g_reports.clear();
  p_din3_ReportHook = record_report;
  run_for(board::from_s(1));
  p_din3_ReportHook = nullptr;
  EXPECT_EQ(answered, c.report == 0);
  for (std::uint32_t code : {0x4101031Au, 0x4101031Cu, 0x4101031Du})
    EXPECT_EQ(std::count(g_reports.begin(), g_reports.end(), code), code == c.report ? 1 : 0) << std::hex << code;
  if (c.report == 0) {
    EXPECT_EQ(got_name, 0x1505);
    EXPECT_EQ(got[3], 2);  // default v_hee_DetachTimer
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, FmmFlashRead,
                         ::testing::Values(FlashReadCase{"Intact", 0, 0},
                                           FlashReadCase{"OutsideTheSector", 1, 0x4101031A},
                                           FlashReadCase{"NotAligned", 2, 0x4101031C},
                                           FlashReadCase{"NoSignature", 3, 0x4101031D}),
                         [](const ::testing::TestParamInfo<FlashReadCase>& i) { return std::string(i.param.name); });

// A save pass that compacts a sector restarts the save timer right after the
// sector swap: the sections still dirty follow 28 ticks later, which lies
// inside the old sector's erase, so they reach flash as soon as the first poll
// (109 ticks) ends the erase, not 28 ticks after it. The compaction itself
// programs the spare sector word by word before the swap, and the ticks go on
// meanwhile.
TEST(Fmm, SaveTimerRestartsAtTheSectorSwap) {
  ASSERT_NO_FATAL_FAILURE(format_with_sector_1_full());
  constexpr t_OperationType kWatch = 0x0A0F;
  std::uint8_t bat[320];
  const std::uint8_t counter[4] = {7, 7, 7, 7};
  std::uint32_t t_saved = 0, t_in_flash = 0;
  g_step = [&](std::uint8_t p, t_OperationType op) {
    if (p != PROCESS_ENV) return;
    if (op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) {
      std::memcpy(bat, hfd2_30ReadBlockNameInRamImage(0x0300), sizeof bat);
      bat[60] = 0x66;
      // Section 3 first (it no longer fits: compaction), section 21 in the same pass.
      hfd2_31SaveBlockNameInRamImage(0x0300, bat);
      hfd2_31SaveBlockNameInRamImage(0x1503, counter);
      t_saved = v_Rtk_TickCounter;
      RtkStartTimer(Rtk_TimerId(kEnv, kWatch), Rtk06_3DetermineTaskNumber(PROCESS_ENV), 1, RTK_TIMER_PERIODIC, 0);
    } else if (op == kWatch && t_in_flash == 0 && in_flash(0x1503, counter)) {
      t_in_flash = v_Rtk_TickCounter;
      RtkStopTimer(Rtk_TimerId(kEnv, kWatch));
    }
  };
  run_for(board::from_s(4));
  ASSERT_NE(t_in_flash, 0u);
  // The compaction's programming: the spare sector's two header halfwords,
  // every section of the sector at its block-table size, the status halfword
  // that completes it. Each word takes the device's program time; its status
  // poll sees the end at most one poll pause (two status reads) late.
  const std::uint8_t sector = a_SectionToSector[3];
  std::uint32_t words = 2 + 1;
  for (int i = 0; a_SectionInSector[sector][i] != 0xFF; ++i)
    words += hee_SectionSize(a_SectionInSector[sector][i]) / 2u;
  const board::Cycles program = board::the_board().flash.timing().word_program;
  const board::Cycles poll = DFD_POLL_MIN_ROUNDS * 4;  // a polling-loop round is 4 cycles
  constexpr board::Cycles kTick = 120'000;             // two TDMA frames
  const auto build_min = static_cast<std::uint32_t>(words * program / kTick);
  const auto build_max = static_cast<std::uint32_t>((words * (program + poll) + kTick - 1) / kTick);
  // Save timer 28 ticks, the compaction, then the first erase poll 109 ticks on.
  EXPECT_GE(t_in_flash - t_saved, 28u + build_min + 109u);
  EXPECT_LE(t_in_flash - t_saved, 28u + build_max + 109u + 3u);
  EXPECT_EQ(dfd0_ReadByte(a_AddressValidSection[3] + 60), 0x66);
}

}  // namespace

namespace {

// ---- Test-tool access to parameter sections -------------------------------------------------
//
// The requests come from a supervisor placeholder (process 38); its task
// receives the answers. `tat` marks a test start (the test flag of start-up)
// and FMM's test-tool state.
struct TatRun {
  std::vector<std::vector<std::uint8_t>> answers;  // whole messages received by process 38
  std::vector<t_OperationType> ops;
  std::vector<std::uint32_t> reports;
};
TatRun* g_tat = nullptr;

void tat_record_report(std::uint8_t, std::uint32_t code) { g_tat->reports.push_back(code); }

template <class T>
void tat_send(t_OperationType op, T body, std::size_t size = sizeof(T)) {
  send(kClient, kFmm, op, &body, size);
}

t_fmm_TatSectionReq section_req(std::uint16_t index, std::uint8_t target = 0) {
  t_fmm_TatSectionReq r{};
  r.v_BlockNameSection = index;
  r.v_Target = target;
  return r;
}

// Runs `script` once the store is loaded (in the test-tool start when `tat`), then
// collects what process 38 receives for a second of simulated time.
TatRun tat_run(bool tat, std::function<void()> script, unsigned seconds = 1) {
  static TatRun run;
  run = {};
  g_tat = &run;
  g_start_mode = tat ? 1 : 0;
  if (tat) s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
  format_before_start();
  g_step = [script](std::uint8_t p, t_OperationType op) {
    if (p == PROCESS_ENV && op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) script();
    if (p == kClientProcess && g_msg != nullptr && (op & 0xFF00) == 0x2300) {
      const auto* b = reinterpret_cast<const std::uint8_t*>(g_msg);
      g_tat->answers.emplace_back(b, b + g_msg->v_Length);
      g_tat->ops.push_back(op);
    }
  };
  p_din3_ReportHook = tat_record_report;
  run_for(board::from_s(seconds));
  p_din3_ReportHook = nullptr;
  return run;
}

template <class T>
T as(const std::vector<std::uint8_t>& m) {
  T t{};
  std::memcpy(&t, m.data(), std::min(sizeof(T), m.size()));
  return t;
}

TEST(FmmTestTool, StatusOfTheAddressMapIndexIsAbsentWithZeroFields) {
  TatRun r = tat_run(true, [] { tat_send(MOBI_FMM_TAT_STATUS_SECTION_REQ, section_req(14)); });
  ASSERT_EQ(r.ops, std::vector<t_OperationType>{MOBI_FMM_TAT_STATUS_SECTION_CNF});
  auto c = as<t_fmm_TatStatusSectionCnf>(r.answers[0]);
  EXPECT_EQ(c.v_BlockNameSection, 14);
  EXPECT_EQ(c.v_StatusSection, 1);
  EXPECT_EQ(c.v_SizeOfSection, 0);
  EXPECT_EQ(c.v_RamAddressOfsection, 0u);
  EXPECT_EQ(c.v_FlashAddressOfsection, 0u);
  EXPECT_EQ(c.v_AddressOfDefaultSection, 0u);
  EXPECT_EQ(c.v_Checksum, 0);
  EXPECT_EQ(c.v_Version, 0);
  EXPECT_EQ(c.v_InRamImage, 1);
}

TEST(FmmTestTool, StatusOfTheSettingsSection) {
  TatRun r = tat_run(false, [] { tat_send(MOBI_FMM_TAT_STATUS_SECTION_REQ, section_req(13)); });
  ASSERT_EQ(r.ops.size(), 1u);
  auto c = as<t_fmm_TatStatusSectionCnf>(r.answers[0]);
  EXPECT_EQ(c.v_BlockNameSection, 13);
  EXPECT_EQ(c.v_SizeOfSection, 5732);
  EXPECT_EQ(c.v_RamAddressOfsection, hfd5_RamAddress(15));
  EXPECT_EQ(c.v_FlashAddressOfsection, a_AddressValidSection[15]);
  EXPECT_EQ(c.v_StatusSection, 0);
  EXPECT_EQ(c.v_Version, 50);
  EXPECT_EQ(c.v_Checksum, dfd0_ReadByte(a_AddressValidSection[15]));
  EXPECT_EQ(c.v_InRamImage, 1);
}

// An index from the PC outside 0-39 is outside input: reported, answered as no
// section, never a restart.
TEST(FmmTestTool, StatusOfAnIndexOutOfRangeIsReportedNotFatal) {
  TatRun r = tat_run(true, [] { tat_send(MOBI_FMM_TAT_STATUS_SECTION_REQ, section_req(50)); });
  ASSERT_EQ(r.ops.size(), 1u);
  EXPECT_EQ(as<t_fmm_TatStatusSectionCnf>(r.answers[0]).v_StatusSection, 1);
  EXPECT_EQ(std::count(r.reports.begin(), r.reports.end(), 0x41050032u), 1);
}

struct PeekCase {
  const char* name;
  bool tat;
  std::uint32_t address;
  std::uint32_t size;
  bool served;
};
class FmmTestToolPeek : public ::testing::TestWithParam<PeekCase> {};

// A peek is served only in the test starts, inside flash, a RAM image or the
// defaults, and for at most 1,024 bytes; otherwise the answer carries no byte.
TEST_P(FmmTestToolPeek, ServedOnlyInsideTheRanges) {
  const PeekCase& c = GetParam();
  TatRun r = tat_run(c.tat, [&c] {
    t_fmm_TatReadReq q{};
    q.v_AddressOfData = c.address;
    q.v_SizeOfData = c.size;
    tat_send(MOBI_FMM_TAT_READ_REQ, q);
  });
  ASSERT_EQ(r.ops, std::vector<t_OperationType>{MOBI_FMM_TAT_READ_CNF});
  auto size = as<t_fmm_TatReadReq>(r.answers[0]).v_AddressOfData;  // the first body word: v_SizeOfData
  EXPECT_EQ(size, c.served ? c.size : 0u);
  EXPECT_EQ(r.answers[0].size(), sizeof(t_MsgHeader) + 4 + (c.served ? c.size : 0));
  if (c.served && c.address == hfd5_RamAddress(15)) {
    // The settings record's header: version 50, size 5732, "1234".
    const std::uint8_t* d = r.answers[0].data() + sizeof(t_MsgHeader) + 4;
    EXPECT_EQ(d[1], 50);
    EXPECT_EQ(d[2], 0x16);
    EXPECT_EQ(d[3], 0x64);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 4), 4), "1234");
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, FmmTestToolPeek,
                         ::testing::Values(PeekCase{"SettingsRamImage", true, hfd5_RamAddress(15), 8, true},
                                           PeekCase{"FlashStart", true, 0, 16, true},
                                           PeekCase{"FlashEnd", true, 0x7FFFF0, 16, true},
                                           PeekCase{"PastTheFlash", true, 0x7FFFF0, 17, false},
                                           PeekCase{"PastTheSection", true, hfd5_RamAddress(15, 5730), 4, false},
                                           PeekCase{"SectionWithoutRamImage", true, hfd5_RamAddress(12), 4, false},
                                           PeekCase{"Unmapped", true, 0x20000000, 4, false},
                                           PeekCase{"TooLong", true, 0x100000, 1025, false},
                                           PeekCase{"Empty", true, 0x100000, 0, false},
                                           PeekCase{"NormalStart", false, hfd5_RamAddress(15), 8, false}),
                         [](const ::testing::TestParamInfo<PeekCase>& i) { return std::string(i.param.name); });

// A poke into the RAM image, then the section written from RAM to flash: the
// trace switch (block 0x0F71) set this way is in flash for the next start.
TEST(FmmTestTool, RamSaveThenUpdateSectionToFlash) {
  TatRun r = tat_run(true, [] {
    std::uint8_t m[sizeof(t_fmm_TatSaveReq)] = {};
    t_fmm_TatSaveReq q{};
    q.v_AddressOfData = hfd5_RamAddress(15, hee_Block(0x0F71)->v_BlockOffset);
    q.v_SizeOfData = 1;
    q.v_Target = 0;
    q.a_Data[0] = 0x5C;
    std::memcpy(m, &q, sizeof q);
    send(kClient, kFmm, MOBI_FMM_TAT_SAVE_REQ, m, offsetof(t_fmm_TatSaveReq, a_Data) + 1);
    tat_send(MOBI_FMM_TAT_UPDATE_SECTION_REQ, section_req(13, 1));
  });
  ASSERT_EQ(r.ops, (std::vector<t_OperationType>{MOBI_FMM_TAT_SAVE_CNF, MOBI_FMM_TAT_UPDATE_SECTION_CNF}));
  EXPECT_EQ(as<t_fmm_TatSectionCnf>(r.answers[1]).v_BlockNameSection, 0x0F00);
  const std::uint8_t want = 0x5C;
  EXPECT_TRUE(in_flash(0x0F71, &want));
  EXPECT_EQ(hfd2_1GetSectionStatus(15), 0) << "the written copy is valid";
}

// A save whose size claims more bytes than the message carries is refused.
TEST(FmmTestTool, SaveLongerThanItsMessageIsRefused) {
  TatRun r = tat_run(true, [] {
    t_fmm_TatSaveReq q{};
    q.v_AddressOfData = hfd5_RamAddress(15, 8);
    q.v_SizeOfData = 200;
    tat_send(MOBI_FMM_TAT_SAVE_REQ, q, offsetof(t_fmm_TatSaveReq, a_Data) + 1);
  });
  EXPECT_EQ(r.ops, std::vector<t_OperationType>{MOBI_FMM_TAT_SAVE_ERR});
}

struct FlashSaveCase {
  const char* name;
  std::uint32_t offset;  // from the free space of logical sector 2
  std::uint32_t size;
  bool ok;
};
class FmmTestToolFlashSave : public ::testing::TestWithParam<FlashSaveCase> {};

// A flash save of size 2 writes one byte (the first data byte) and keeps its
// neighbour in the halfword; odd sizes, odd addresses of other sizes and
// addresses outside the writable flash are refused.
TEST_P(FmmTestToolFlashSave, OneByteOnly) {
  const FlashSaveCase& c = GetParam();
  static std::uint32_t at;
  at = c.offset == 0xFFFFFFFF ? 0x100001 : 0;
  TatRun r = tat_run(true, [&c] {
    if (at == 0) at = a_DefineSector[2].v_AddressFreeSector + c.offset;
    t_fmm_TatSaveReq q{};
    q.v_AddressOfData = at;
    q.v_SizeOfData = c.size;
    q.v_Target = 1;
    q.a_Data[0] = 0x5A;
    q.a_Data[1] = 0x00;
    q.a_Data[2] = 0x00;
    tat_send(MOBI_FMM_TAT_SAVE_REQ, q, offsetof(t_fmm_TatSaveReq, a_Data) + c.size);
  });
  ASSERT_EQ(r.ops, std::vector<t_OperationType>{c.ok ? MOBI_FMM_TAT_SAVE_CNF : MOBI_FMM_TAT_SAVE_ERR});
  if (c.ok) {
    EXPECT_EQ(dfd0_ReadByte(at), 0x5A);
    EXPECT_EQ(dfd0_ReadByte(at ^ 1), 0xFF) << "the other byte of the halfword is kept";
    EXPECT_EQ(dfd0_ReadByte((at | 1) + 1), 0xFF);
  } else if (c.offset != 0xFFFFFFFF) {
    EXPECT_EQ(dfd0_ReadByte(at), 0xFF);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FmmTestToolFlashSave,
                         ::testing::Values(FlashSaveCase{"OddAddress", 101, 2, true},
                                           FlashSaveCase{"EvenAddress", 100, 2, true},
                                           FlashSaveCase{"OddSize", 100, 3, false},
                                           FlashSaveCase{"OddAddressOtherSize", 101, 1, false},
                                           FlashSaveCase{"OutsideTheWritableFlash", 0xFFFFFFFF, 2, false}),
                         [](const ::testing::TestParamInfo<FlashSaveCase>& i) { return std::string(i.param.name); });

// A reset of the settings section (index 13) answers at once when the sector
// has room; the store's next start finds the defaults.
TEST(FmmTestTool, ResetOfTheSettingsSectionGivesDefaultsAfterTheRestart) {
  const std::uint8_t changed = 3;
  TatRun r = tat_run(
      true,
      [&] {
        hfd2_31SaveBlockNameInRamImage(0x0F50, &changed);  // v_hee_DefaultLanguage, default 1
        tat_send(MOBI_FMM_TAT_UPDATE_SECTION_REQ, section_req(13, 1));
        tat_send(MOBI_FMM_TAT_RESET_SECTION_REQ, section_req(13));
      },
      2);
  ASSERT_EQ(r.ops, (std::vector<t_OperationType>{MOBI_FMM_TAT_UPDATE_SECTION_CNF, MOBI_FMM_TAT_RESET_SECTION_CNF}));
  EXPECT_EQ(as<t_fmm_TatSectionCnf>(r.answers[1]).v_BlockNameSection, 13);
  // The next start: the layout and the settings section read again from flash.
  std::uint8_t* ram = hfd2_30ReadBlockNameInRamImage(0x0F50);
  *ram = 0xEE;
  hfd3_0ReadLayout();
  hfd2_0CheckValidityData(15);
  EXPECT_EQ(hee0_43ReadStatus(15), 0);
  EXPECT_EQ(*hfd2_30ReadBlockNameInRamImage(0x0F50), 1);
}

TEST(FmmTestTool, UpdateAndResetOfAnIndexWithoutSectionAreReported) {
  TatRun r = tat_run(true, [] {
    tat_send(MOBI_FMM_TAT_UPDATE_SECTION_REQ, section_req(4, 1));  // index 4 names no section
    tat_send(MOBI_FMM_TAT_RESET_SECTION_REQ, section_req(45));
    tat_send(MOBI_FMM_TAT_READ_BLOCKNAME_REQ, section_req(0));
  });
  EXPECT_TRUE(r.ops.empty());
  for (std::uint32_t code : {0x41050504u, 0x4105072Du, 0x41050320u})
    EXPECT_EQ(std::count(r.reports.begin(), r.reports.end(), code), 1) << std::hex << code;
}

}  // namespace

namespace {

// ---- Parameter resets --------------------------------------------------------------------------
//
// Every completed reset ends in a blocking error that restarts the handset; the
// tests record it (the processor halts there) and then read the store again as
// the next start does.
std::vector<std::uint32_t> g_blocking;
std::vector<std::uint32_t> g_nonblocking;
void reset_stop_hook(std::uint32_t code) {
  g_blocking.push_back(code);
  v_din3_Stopped = false;  // expected: the test looks at the code
  for (;;) hw_halt();
}
void reset_report_hook(std::uint8_t type, std::uint32_t code) {
  if (type != DIN_BLOCKING_ERROR) g_nonblocking.push_back(code);
}

void run_reset(std::function<void()> in_env_task, unsigned seconds = 3) {
  g_blocking.clear();
  g_nonblocking.clear();
  format_before_start();
  p_din3_BlockingStop = reset_stop_hook;
  p_din3_ReportHook = reset_report_hook;
  when_loaded(in_env_task);
  run_for(board::from_s(seconds));
  p_din3_ReportHook = nullptr;
}

// The next start: the layout and every section read again from flash.
void restart_store() {
  gv_SaveLanguage = 0;
  hfd3_0ReadLayout();
  for (std::uint8_t s = 0; s < HEE_NB_SECTIONS; ++s) hfd2_0CheckValidityData(s);
}

const std::uint8_t* settings_default(std::uint16_t block) {
  return v_hee_SectionInformation[15].p_DefaultSectionAddress + hee_Block(block)->v_BlockOffset;
}

void save_bytes(std::uint16_t block, std::vector<std::uint8_t> bytes) {
  std::vector<std::uint8_t> b(hfd2_30ReadBlockNameInRamImage(block),
                              hfd2_30ReadBlockNameInRamImage(block) + hee_Block(block)->v_BlockLength);
  std::copy(bytes.begin(), bytes.end(), b.begin());
  hfd2_31SaveBlockNameInRamImage(block, b.data());
}

TEST(FmmReset, FullResetKeepsTheTextLanguage) {
  run_reset([] {
    std::vector<std::uint8_t> phone(70, 0);
    phone[69] = 2;  // v_hee_TextLanguage
    phone[68] = 4;  // v_hee_Language: not kept
    save_bytes(0x0F09, phone);
    save_bytes(0x0F50, {3});  // default language, default 1
    save_bytes(0x0F58, {'H', 'i'});
    hfd2_730MCE2pSectionResetInFlash(HFD_RESET_FULL);
  });
  ASSERT_EQ(g_blocking, std::vector<std::uint32_t>{0x410249A9});
  restart_store();
  EXPECT_EQ(hee0_43ReadStatus(15), 0);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F09)[69], 2) << "the text language survives the reset";
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F09)[68], settings_default(0x0F09)[68]);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F50)[0], 1);
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x0F58), settings_default(0x0F58), 23), 0);
}

TEST(FmmReset, AfterSalesResetKeepsWelcomeGoodbyeAndEmergencyNumbers) {
  run_reset([] {
    save_bytes(0x0F58, {'W', 'E', 'L', 'C'});
    save_bytes(0x0F59, {'B', 'Y', 'E'});
    save_bytes(0x0F4D, {0x99, 0xF9, 0xFF});
    save_bytes(0x0F57, {0x42});  // equalizer: not kept
    hfd2_710MCResetFlashSettingsForSAV();
  });
  ASSERT_EQ(g_blocking, std::vector<std::uint32_t>{0x410105A8}) << "restart once the sections are in flash";
  restart_store();
  EXPECT_EQ(hee0_43ReadStatus(15), 0);
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x0F58), "WELC", 4), 0);
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x0F59), "BYE", 3), 0);
  const std::uint8_t emergency[] = {0x99, 0xF9, 0xFF};
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x0F4D), emergency, 3), 0);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F57)[0], settings_default(0x0F57)[0]);
}

struct ResetCase {
  const char* name;
  std::uint8_t type;
  std::uint32_t code;
};
class FmmResetType : public ::testing::TestWithParam<ResetCase> {};

// Each reset type ends with the restart code of its region; reset type 8
// rewrites the WAP region.
TEST_P(FmmResetType, EndsWithItsRestartCode) {
  const ResetCase& c = GetParam();
  run_reset([&c] { hfd2_730MCE2pSectionResetInFlash(c.type); });
  ASSERT_EQ(g_blocking, std::vector<std::uint32_t>{c.code});
  restart_store();
  for (std::uint8_t s : {19, 20, 21, 22}) EXPECT_EQ(hee0_43ReadStatus(s), 0) << int(s);
}

INSTANTIATE_TEST_SUITE_P(Types, FmmResetType,
                         ::testing::Values(ResetCase{"Full", 1, 0x410249A9}, ResetCase{"Customer", 2, 0x410249AE},
                                           ResetCase{"Wap", 3, 0x410249AF}, ResetCase{"Mvt", 4, 0x410249B0},
                                           ResetCase{"WapRegion", 8, 0x410249B3}, ResetCase{"Service", 9, 0x410249B4},
                                           ResetCase{"Mass", 12, 0x410249A9}, ResetCase{"Unknown", 77, 0x410249FF}),
                         [](const ::testing::TestParamInfo<ResetCase>& i) { return std::string(i.param.name); });

// A WAP reset restores the WAP blocks before the sections are rewritten: a
// changed profile is back at its default after the restart.
TEST(FmmReset, WapResetRestoresTheProfiles) {
  run_reset([] {
    save_bytes(0x1402, {'X', 'Y'});
    hfd2_730MCE2pSectionResetInFlash(HFD_RESET_WAP);
  });
  ASSERT_EQ(g_blocking, std::vector<std::uint32_t>{0x410249AF});
  restart_store();
  const std::uint8_t* d = v_hee_SectionInformation[20].p_DefaultSectionAddress + hee_Block(0x1402)->v_BlockOffset;
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1402), d, 2), 0);
}

// A reset whose defaults never come (the multimedia settings) gives up after
// its bound with a report, without restarting.
TEST(FmmReset, WaitForDefaultsThatNeverComeEndsWithAnError) {
  run_reset([] { hfd2_730MCE2pSectionResetInFlash(HFD_RESET_MULTIMEDIA); }, 45);
  EXPECT_TRUE(g_blocking.empty());
  EXPECT_EQ(std::count(g_nonblocking.begin(), g_nonblocking.end(), HFD_ERR_RESET_WAIT_GAVE_UP + 11), 1);
}

// The phone-lock reset changes nothing and posts nothing.
TEST(FmmReset, PhoneLockResetDoesNothing) {
  run_reset([] { hfd2_730MCE2pSectionResetInFlash(HFD_RESET_PHONE_LOCK); }, 2);
  EXPECT_TRUE(g_blocking.empty());
}

}  // namespace

namespace {

// ---- Factory section service ------------------------------------------------------------------
struct FacAnswer {
  t_OperationType op;
  std::vector<std::uint8_t> msg;
};
std::vector<FacAnswer> g_fac;

std::vector<FacAnswer> fac_run(bool tat, std::function<void()> script) {
  g_fac.clear();
  g_start_mode = tat ? 1 : 0;
  if (tat) s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
  format_before_start();
  g_step = [script](std::uint8_t p, t_OperationType op) {
    if (p == PROCESS_ENV && op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) script();
    if (p == kClientProcess && g_msg != nullptr && (op & 0xFF00) == 0x6E00) {
      const auto* b = reinterpret_cast<const std::uint8_t*>(g_msg);
      g_fac.push_back({op, std::vector<std::uint8_t>(b, b + g_msg->v_Length)});
    }
  };
  run_for(board::from_s(1));
  return g_fac;
}

void fac_send(t_OperationType op, std::uint16_t group, std::array<std::uint8_t, 4> p,
              std::vector<std::uint8_t> payload = {}) {
  t_fmm_ImeiProgramReq q{};
  q.v_GroupId = group;
  std::memcpy(q.a_Param, p.data(), 4);
  std::copy(payload.begin(), payload.end(), q.a_Payload);
  send(kClient, kFmm, op, &q, offsetof(t_fmm_ImeiProgramReq, a_Payload) + payload.size());
}

std::uint16_t err_code(const FacAnswer& a) {
  t_fmm_ImeiProgramErr e{};
  std::memcpy(&e, a.msg.data(), std::min(sizeof e, a.msg.size()));
  return e.v_Result;
}

constexpr t_OperationType kModify = MOBI_FMM_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ;
constexpr t_OperationType kRead = MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_REQ;
constexpr t_OperationType kReset = MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_REQ;

TEST(FmmFactory, FavouriteModifiedAndReadBack) {
  std::vector<std::uint8_t> fav(176, 0);
  std::memcpy(fav.data(), "Quorvel", 7);
  std::memcpy(fav.data() + 32, "http://wap.example/", 19);
  auto a = fac_run(true, [&] {
    fac_send(kModify, 5, {3, 2, 0, 0}, fav);
    fac_send(kRead, 5, {3, 2, 0, 0});
  });
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].op, MOBI_FMM_TAT_IMEI_PROGRAM_MODIFY_SECTION_CNF);
  ASSERT_EQ(a[1].op, MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_CNF);
  std::size_t head = offsetof(t_fmm_ImeiProgramCnf, a_Payload);
  ASSERT_EQ(a[1].msg.size(), head + 176);
  EXPECT_EQ(std::memcmp(a[1].msg.data() + head, fav.data(), 173), 0);
  // The favourite is the second 180-byte bookmark of block 0x130B.
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x130B) + 180, "Quorvel", 7), 0);
}

struct FacErrCase {
  const char* name;
  bool tat;
  t_OperationType op;
  std::uint16_t group;
  std::array<std::uint8_t, 4> p;
  std::size_t payload;
  t_OperationType answer;
  std::uint16_t code;
};
class FmmFactoryAnswer : public ::testing::TestWithParam<FacErrCase> {};

TEST_P(FmmFactoryAnswer, Code) {
  const FacErrCase& c = GetParam();
  auto a = fac_run(c.tat, [&c] { fac_send(c.op, c.group, c.p, std::vector<std::uint8_t>(c.payload, 0x31)); });
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].op, c.answer);
  if (c.answer == c.op + 2) {
    EXPECT_EQ(err_code(a[0]), c.code);
  }
}

constexpr t_OperationType kModErr = MOBI_FMM_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR;
constexpr t_OperationType kModCnf = MOBI_FMM_TAT_IMEI_PROGRAM_MODIFY_SECTION_CNF;
constexpr t_OperationType kReadErr = MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_ERR;
constexpr t_OperationType kReadCnf = MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_CNF;

INSTANTIATE_TEST_SUITE_P(
    Groups, FmmFactoryAnswer,
    ::testing::Values(FacErrCase{"Favourite11", true, kModify, 5, {3, 11, 0, 0}, 176, kModErr, 2},
                      FacErrCase{"Group5OtherP0", true, kModify, 5, {7, 1, 0, 0}, 176, kModErr, 1},
                      FacErrCase{"ShortPayload", true, kModify, 5, {3, 1, 0, 0}, 100, kModErr, 1},
                      FacErrCase{"Preset3", false, kModify, 11, {0, 3, 0, 0}, 142, kModCnf, 0},
                      FacErrCase{"Preset0", false, kModify, 11, {0, 0, 0, 0}, 142, kModErr, 255},
                      FacErrCase{"GprsBit", false, kModify, 10, {0, 0, 0, 0}, 4, kModCnf, 0},
                      FacErrCase{"Group8Modify", false, kModify, 8, {0, 0, 0, 0}, 0, kModErr, 170},
                      FacErrCase{"Group7Modify", false, kModify, 7, {0, 0, 0, 0}, 0, kModCnf, 0},
                      FacErrCase{"Group13Read", true, kRead, 13, {0, 0, 0, 0}, 0, kReadErr, 170},
                      FacErrCase{"Group12Read", true, kRead, 12, {0, 0, 0, 0}, 0, kReadErr, 2},
                      FacErrCase{"Group2OtherP0", false, kModify, 2, {3, 0, 0, 0}, 8, kModErr, 1},
                      FacErrCase{"ShortSettings", false, kModify, 2, {0, 0, 0, 0}, 231, kModErr, 1},
                      FacErrCase{"Profile0Read", false, kRead, 4, {1, 0, 1, 0}, 0, kReadErr, 2},
                      FacErrCase{"Group4OtherP0", false, kModify, 4, {3, 1, 0, 0}, 184, kModErr, 1},
                      FacErrCase{"Group100OtherP0", false, kRead, 100, {0, 0, 0, 0}, 0, kReadErr, 1},
                      FacErrCase{"IspPassword", true, kRead, 4, {1, 1, 0, 0}, 0, kReadErr, 1},
                      FacErrCase{"GprsPassword", true, kRead, 4, {2, 1, 0, 0}, 0, kReadErr, 1},
                      FacErrCase{"ImeiNormalStart", false, kRead, 6, {0, 0, 0, 0}, 0, kReadErr, 1},
                      FacErrCase{"ImeiTestStart", true, kRead, 6, {0, 0, 0, 0}, 0, kReadCnf, 0}),
    [](const ::testing::TestParamInfo<FacErrCase>& i) { return std::string(i.param.name); });

TEST(FmmFactory, VersionReadCarriesTheVersionTag) {
  auto a = fac_run(false, [] { fac_send(kRead, 7, {0, 0, 0, 0}); });
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(a[0].op, kReadCnf);
  std::size_t head = offsetof(t_fmm_ImeiProgramCnf, a_Payload);
  ASSERT_EQ(a[0].msg.size(), head + 28);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a[0].msg.data() + head)), "K204WFPTN5");
}

std::vector<std::uint8_t> payload_of(const FacAnswer& a) {
  const std::size_t head = offsetof(t_fmm_ImeiProgramCnf, a_Payload);
  return a.msg.size() > head ? std::vector<std::uint8_t>(a.msg.begin() + head, a.msg.end())
                             : std::vector<std::uint8_t>{};
}

std::uint32_t word_at(std::uint16_t block, std::uint16_t off = 0) {
  const std::uint8_t* p = hfd2_30ReadBlockNameInRamImage(block) + off;
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// A modify of the settings payload that repeats what a read gave answers the
// confirmation and changes nothing in the settings record.
TEST(FmmFactory, SettingsPayloadRepeatingTheStoredValuesChangesNothing) {
  static std::vector<std::uint8_t> before;
  g_fac.clear();
  g_start_mode = 0;
  format_before_start();
  // The read is sent once the store is loaded; its answer, received in the
  // supervisor placeholder's task, is sent back as the modify.
  g_step = [](std::uint8_t p, t_OperationType op) {
    if (p == PROCESS_ENV && op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) {
      // Sound word: line-1 and line-2 melodies 1 (bits 31-26, 25-20), ring
      // volume 4 (19-17), key-tone volume 3 (7-5), speaker volume 4 (4-2).
      save_bytes(0x0F01, {0x04, 0x18, 0x00, 0x70});
      std::vector<std::uint8_t> phone(hfd2_30ReadBlockNameInRamImage(0x0F09),
                                      hfd2_30ReadBlockNameInRamImage(0x0F09) + 78);
      phone[73] = 1;  // side key
      phone[75] = 1;  // key lock
      hfd2_31SaveBlockNameInRamImage(0x0F09, phone.data());
      const std::uint8_t* ram = hfd2_30ReadBlockNameInRamImage(0x0F00);
      before.assign(ram, ram + hee_SectionSize(15));
      fac_send(kRead, 2, {0, 0, 0, 0});
    }
    if (p == kClientProcess && g_msg != nullptr && (op & 0xFF00) == 0x6E00) {
      const auto* b = reinterpret_cast<const std::uint8_t*>(g_msg);
      g_fac.push_back({op, std::vector<std::uint8_t>(b, b + g_msg->v_Length)});
      if (op == kReadCnf) fac_send(kModify, 2, {0, 0, 0, 0}, payload_of(g_fac.back()));
    }
  };
  run_for(board::from_s(1));
  ASSERT_EQ(g_fac.size(), 2u);
  ASSERT_EQ(g_fac[0].op, kReadCnf);
  EXPECT_EQ(g_fac[1].op, kModCnf);
  const std::vector<std::uint8_t> settings = payload_of(g_fac[0]);
  ASSERT_EQ(settings.size(), 232u);
  const std::uint8_t sound[11] = {1, 1, 4, 0, 0, 0, 0, 0, 0, 3, 4};
  EXPECT_EQ(std::memcmp(settings.data(), sound, 11), 0);
  EXPECT_EQ(settings[87], 1) << "side key";
  EXPECT_EQ(settings[143], 1) << "key lock";
  const std::uint8_t* ram = hfd2_30ReadBlockNameInRamImage(0x0F00);
  for (std::size_t i = 1; i < before.size(); ++i)  // byte 0, the checksum, follows the save pass
    ASSERT_EQ(ram[i], before[i]) << "byte " << i << " of the settings record";
}

// New values land in the fields the payload names: bit fields of the sound
// and settings words at their bit positions, bytes of the phone settings.
TEST(FmmFactory, SettingsPayloadWritesItsFields) {
  static std::vector<std::uint8_t> pay(232, 0);
  pay[0] = 0x2A;  // line-1 melody, 6 bits
  pay[2] = 5;     // ring volume, 3 bits
  pay[10] = 7;    // speaker volume
  pay[84] = 3;    // language
  pay[88] = 1;    // auto redial
  pay[91] = 4;    // backlight
  pay[92] = 1;    // any-key answer
  pay[143] = 0;   // key lock
  std::memcpy(pay.data() + 100, "\x12\x34", 2);
  pay[224] = 2;  // input mode
  auto a = fac_run(false, [] {
    fac_send(kModify, 2, {0, 0, 0, 0}, pay);
    fac_send(kRead, 2, {0, 0, 0, 0});
  });
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].op, kModCnf);
  ASSERT_EQ(a[1].op, kReadCnf);
  const std::vector<std::uint8_t> back = payload_of(a[1]);
  ASSERT_EQ(back.size(), 232u);
  for (std::size_t i : {0u, 2u, 10u, 84u, 88u, 91u, 92u, 143u, 100u, 101u, 224u}) EXPECT_EQ(back[i], pay[i]) << i;
  const std::uint32_t sound = word_at(0x0F01);
  EXPECT_EQ(sound >> 26, 0x2Au);
  EXPECT_EQ((sound >> 17) & 7u, 5u);
  EXPECT_EQ((sound >> 2) & 7u, 7u);
  EXPECT_EQ((word_at(0x0F05) >> 21) & 7u, 4u);
  EXPECT_EQ((word_at(0x0F05) >> 20) & 1u, 1u);
  EXPECT_EQ((word_at(0x0F06) >> 9) & 1u, 1u);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F09)[68], 3);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F09)[71], 2);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F6C)[0], 0x12);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F6D)[1], 0x34);
}

// The organiser's alarm tones and world time, a WAP profile's gateway
// variant and the factory flags are modified and read back.
TEST(FmmFactory, OrganiserProfileAndFactoryFlagsReadBack) {
  static std::vector<std::uint8_t> org(29, 0), gw(164, 0), flags(8, 0);
  org[0] = 7;
  org[1] = 8;
  org[2] = 9;
  org[4] = 21;
  org[5] = 1;
  org[27] = 1;
  std::memcpy(gw.data(), "http://home.example/", 20);
  gw[144] = 10;
  gw[149] = 0x50;
  gw[160] = 0;
  for (std::uint8_t i = 0; i < 8; ++i) flags[i] = static_cast<std::uint8_t>(0xA0 + i);
  auto a = fac_run(false, [] {
    fac_send(kModify, 3, {0, 0, 0, 0}, org);
    fac_send(kRead, 3, {0, 0, 0, 0});
    fac_send(kModify, 4, {1, 3, 1, 0}, gw);
    fac_send(kRead, 4, {1, 3, 1, 0});
    fac_send(kModify, 9, {0, 0, 0, 0}, flags);
    fac_send(kRead, 9, {0, 0, 0, 0});
  });
  ASSERT_EQ(a.size(), 6u);
  for (int i : {0, 2, 4}) EXPECT_EQ(a[i].op, kModCnf) << i;
  for (int i : {1, 3, 5}) ASSERT_EQ(a[i].op, kReadCnf) << i;
  std::vector<std::uint8_t> org_back = payload_of(a[1]);
  org[3] = 0;  // unused
  EXPECT_EQ(org_back, org);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x1903)[12], 8) << "alarm 1's tone";
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x1901)[0], 21) << "home city";
  std::vector<std::uint8_t> gw_back = payload_of(a[3]);
  ASSERT_EQ(gw_back.size(), 164u);
  EXPECT_EQ(std::memcmp(gw_back.data(), gw.data(), 141), 0);
  EXPECT_EQ(gw_back[144], 10);
  EXPECT_EQ(gw_back[149], 0x50);
  EXPECT_EQ(gw_back[160], 0);
  // Profile 3 is block 0x1404: home page at 132, gateway at 273, proxy use at 782.
  const std::uint8_t* prof = hfd2_30ReadBlockNameInRamImage(0x1404);
  EXPECT_EQ(std::memcmp(prof + 132, "http://home.example/", 20), 0);
  EXPECT_EQ(prof[273], 10);
  EXPECT_EQ(prof[782], 0);
  EXPECT_EQ(payload_of(a[5]), flags);
}

// The profile variants with a password are written but never read back; a
// profile number outside 1-5 is refused with 2.
TEST(FmmFactory, PasswordVariantsAreWrittenNotReadAndProfileSixIsRefused) {
  static std::vector<std::uint8_t> dial(128, 0), gprs(184, 0);
  std::memcpy(dial.data(), "Office", 6);
  std::memcpy(dial.data() + 107, "s3cret", 6);
  std::memcpy(gprs.data(), "internet.example", 16);
  std::memcpy(gprs.data() + 140, "pw", 2);
  gprs[172] = 2;
  gprs[173] = 1;
  auto a = fac_run(true, [] {
    fac_send(kModify, 4, {1, 1, 0, 0}, dial);
    fac_send(kRead, 4, {1, 1, 0, 0});
    fac_send(kModify, 4, {2, 5, 0, 0}, gprs);
    fac_send(kRead, 4, {2, 5, 0, 0});
    fac_send(kModify, 4, {2, 6, 0, 0}, gprs);
  });
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[0].op, kModCnf);
  EXPECT_EQ(a[1].op, kReadErr);
  EXPECT_EQ(err_code(a[1]), 1);
  EXPECT_EQ(a[2].op, kModCnf);
  EXPECT_EQ(a[3].op, kReadErr);
  EXPECT_EQ(a[4].op, kModErr);
  EXPECT_EQ(err_code(a[4]), 2);
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1402) + 111, "s3cret", 6), 0);
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1406) + 471, "internet.example", 16), 0);
  // Bits 3-2 and 1 of the operator features word (default 0x00000008).
  EXPECT_EQ(word_at(0x1406, 796), 0x0000000Au);
}

// The reset status names the call timers that are not zero; the
// multimedia-directory read answers its counts, or 0xFFFF for an unknown one.
TEST(FmmFactory, ResetStatusAndDirectoryCounts) {
  auto a = fac_run(false, [] {
    const std::uint8_t timer[4] = {0, 0, 1, 0};
    hfd2_31SaveBlockNameInRamImage(0x0F0F, timer);  // the outgoing-call timer of line 1
    fac_send(kRead, 100, {1, 0, 0, 0});
    fac_send(kRead, 100, {2, 9, 0, 0});
    fac_send(kRead, 100, {3, 0, 0, 0});
    fac_send(kRead, 8, {0, 0, 0, 0});
    fac_send(kModify, 8, {0, 0, 0, 0});
  });
  ASSERT_EQ(a.size(), 5u);
  ASSERT_EQ(a[0].op, kReadCnf);
  std::vector<std::uint8_t> st = payload_of(a[0]);
  ASSERT_EQ(st.size(), 4u);
  std::uint32_t status = 0;
  std::memcpy(&status, st.data(), 4);
  EXPECT_EQ(status, 0x00200000u);
  ASSERT_EQ(a[1].op, kReadCnf);
  std::vector<std::uint8_t> dir = payload_of(a[1]);
  ASSERT_EQ(dir.size(), 8u);
  EXPECT_EQ(dir[0], 0xFF);
  EXPECT_EQ(dir[1], 0xFF);
  EXPECT_EQ(a[2].op, kReadErr);
  EXPECT_EQ(err_code(a[2]), 1);
  EXPECT_EQ(a[3].op, kReadCnf);
  EXPECT_EQ(payload_of(a[3]).size(), 8u);
  EXPECT_EQ(a[4].op, kModErr);
  EXPECT_EQ(err_code(a[4]), 170);
}

// Destructive resets only in the test-tool starts.
TEST(FmmFactory, WapResetRefusedInANormalStartDoneInATestStart) {
  for (bool tat : {false, true}) {
    if (::fork() == 0) {
      auto a = fac_run(tat, [] { fac_send(kReset, 8, {0, 0, 0, 0}); });
      t_fmm_ImeiProgramResetAnswer r{};
      if (a.size() == 1) std::memcpy(&r, a[0].msg.data(), sizeof r);
      bool ok = a.size() == 1 && r.v_ResetId == 8 &&
                (tat ? a[0].op == MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_CNF && r.v_Status == 0
                     : a[0].op == MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_ERR && r.v_Status == HFD_FAC_RESET_REFUSED);
      ::_exit(ok && !testing::Test::HasFailure() ? 0 : 1);
    }
    int status = 0;
    ::wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << (tat ? "test start" : "normal start");
  }
}

}  // namespace

namespace {

// Whatever the PC sends to the test-tool and factory requests (any length up
// to 64 body bytes, any content), one request after the other as the test tool
// sends them, the store answers or refuses: it never stops the handset.
TEST(FmmTestTool, RandomRequestsNeverStopTheHandset) {
  g_start_mode = 1;
  s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
  format_before_start();
  static std::uint32_t x;
  static int sent;
  x = 0x12345678;
  sent = 0;
  g_step = [](std::uint8_t p, t_OperationType op) {
    if (p == PROCESS_ENV && op == MOBI_FMM_INIT_PARAM_CNF && ++g_init_cnfs == 2) send(kEnv, kClient, kKick);
    if (p != kClientProcess || op != kKick || sent++ >= 400) return;
    auto next = [] {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      return x;
    };
    const t_OperationType ops[] = {0x2300, 0x2310, 0x2318, 0x2320, 0x2328, 0x2330, 0x2338, 0x6E68, 0x6E70, 0x6E78};
    t_OperationType rop = ops[next() % std::size(ops)];
    std::size_t len = sizeof(t_MsgHeader) + next() % 64;
    std::vector<std::uint8_t> m(len);
    for (auto& b : m) b = static_cast<std::uint8_t>(next());
    // Small indices and groups now and then, so that the served paths run too.
    if (len >= sizeof(t_MsgHeader) + 2 && (next() & 1)) {
      m[sizeof(t_MsgHeader)] = static_cast<std::uint8_t>(next() % 48);
      m[sizeof(t_MsgHeader) + 1] = 0;
    }
    send(kClient, kFmm, rop, m.data(), m.size());
    send(kClient, kClient, kKick);
  };
  // Writes among the requests take their flash time (programs and erases).
  run_for(board::from_s(30));
  EXPECT_GE(sent, 400);
  EXPECT_FALSE(v_din3_Stopped) << std::hex << v_din_ErrorCode;
}

}  // namespace
