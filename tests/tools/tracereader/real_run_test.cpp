// The real-run capture: a whole handset, booted from its reset vector, whose
// PC sends the scenario's trace commands. The live stream is checked against
// the scenario; with HANDSET_WRITE_FIXTURE naming a file the capture is also
// written there (regenerate_fixture.sh writes fixtures/real_run.bin so).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "henif.h"
#include "kidtra.h"
#include "look_watch.h"
#include "plh_stub.h"
#include "real_run_scenario.h"
#include "rtkconf.h"
#include "tracecodec/command.h"

namespace {

// The PC's commands, each sent its time after the start sequence has ended.
std::vector<std::pair<board::Cycles, std::vector<std::uint8_t>>> g_frames;
board::Cycles g_start_ended = 0;
bool g_ended = false;

void on_start_end(std::uint8_t process, t_RtkObject* obj) {
  // The start sequence's last message: the test access state to EDP (seen as a placeholder's), right
  // after the start cause to the access process.
  if (g_ended || process != PROCESS_EDP || obj->v_TypeOfObj != RTK_OBJ_MESSAGE ||
      obj->u_ReceivedObj.p_Message->v_OperationType != MAT_ACCESS_STATE_IND)
    return;
  g_ended = true;
  kidTra00_ParameterStoreRead(0);
  board::Board& b = board::the_board();
  g_start_ended = b.events.now();
  for (const auto& [after, frame] : g_frames) b.events.at(g_start_ended + after, [&b, f = frame] { b.uart1.feed(f); });
  b.cpu.set_run_limit(g_start_ended + board::from_ms(real_run::kRunMs));
}
t_plh_Observer g_start_watch{on_start_end, nullptr};

TEST(RealRun, HandsetAnswersTheScenario) {
  board::Board& b = board::the_board();
  std::vector<std::uint8_t> line;
  b.uart1.add_tx_listener([&line](std::uint8_t x) { line.push_back(x); });
  board::sys().power_on({});
  for (const auto& c : real_run::kCommands) {
    std::string err;
    auto m = tracecodec::build_command(c.text, &err);
    ASSERT_TRUE(m) << c.text << ": " << err;
    g_frames.emplace_back(board::from_ms(c.at_ms), tracecodec::command_frame(*m));
  }
  // A handset whose stored trace switch is on: the parameter store of a blank
  // flash holds it off, and the environment manager applies what is stored
  // during its start; here the stored value "on" is applied when the start
  // sequence ends at the access process (start cause sent, MOBI_ENV_START_IND). The PC
  // starts its commands from then on.
  plh_stub_AddObserver(&g_start_watch);
  look_watch::attach();  // what the editor process receives, in the placeholders' record
  b.cpu.set_run_limit(board::from_ms(real_run::kStartBoundMs));
  b.frame_timer.start();
  din0_00Startup();  // returns when the run limit halts the processor
  plh_stub_RemoveObserver(&g_start_watch);
  ASSERT_TRUE(g_ended) << "the start sequence did not end within " << real_run::kStartBoundMs << " ms";
  EXPECT_EQ(b.events.now(), g_start_ended + board::from_ms(real_run::kRunMs));
  // The limit may halt the processor while a frame is on the line: the UART and
  // its DMA finish sending it (the processor stays halted, nothing new is queued).
  b.events.run_until(b.events.now() + board::from_ms(20));

  std::vector<tracecodec::Record> recs;
  tracecodec::TraceLog log([](const std::string&) {});
  log.on_record = [&recs](const tracecodec::Record& r) { recs.push_back(r); };
  log.feed(line);
  log.finish();
  real_run::expect_scenario(recs, log.stats());

  if (const char* out = std::getenv("HANDSET_WRITE_FIXTURE")) {
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(line.data()), static_cast<std::streamsize>(line.size()));
    ASSERT_TRUE(f.good()) << "cannot write " << out;
  }
}

}  // namespace
