// What `handset` says on its standard error about restarts, switch-offs and
// a damaged parameter store: the user learns why without the trace port.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "program_rig.h"
#include "rtkgener.h"

namespace {

using program_test::Result;
using program_test::run;
namespace fs = std::filesystem;

const char* const H = "app/handset";

std::vector<std::string> lines_with(const std::string& text, const std::string& part) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.find(part) != std::string::npos) out.push_back(line);
    at = end + 1;
  }
  return out;
}

// How long one life lasts at most when a blocking error ends it, from the
// flash timings (word program 10 us, sector erase 700 ms) and the handler's
// own waits; each life's clock starts at 0 at its reset vector, and `--for`
// is per life.
// - A start after a watchdog reset rewrites the crash log before the kernel
//   runs: the scratch sector erased and the 32 KB log copied into it (16,384
//   words), the log sector erased and its records written (648 bytes each, at
//   most 21 in a run): 2 x 0.7 s + about 23,000 x 10 us, under 1.7 s.
// - The blocking handler: its pause of 4,000,000 polling rounds (1.23 s), the
//   dump: two sector erases (1.4 s) and 86,016 bytes of dump regions plus the
//   message history (about 43,500 words, 0.44 s), then the watchdog at its
//   shortest (0x200 / 2048 s = 0.25 s): under 3.4 s.
// Polls see an operation's end slightly late (a fraction of the time spun),
// so the sums get a second of slack.
constexpr const char* kRestartStartUpBound = "3s";  // the start-up after a reset, with its start sequence
constexpr const char* kLifeBound = "10s";           // start-up, the error at kRestartStartUpBound, its handling

// A restart caused by a blocking error names the code, the task and the
// process, with the trace switch off (a blank flash holds it off).
TEST(Reports, RestartNamesCodeTaskAndProcess) {
  program_test::WorkDir dir;
  Result r = run(dir, H, {"--for", kLifeBound, "--raise-error", "0x11223344@50ms"});
  // Every life meets the error: the run stops after its 20 restarts.
  EXPECT_EQ(r.code, 3) << r.err;
  auto resets = lines_with(r.err, "handset: watchdog reset");
  ASSERT_EQ(resets.size(), 21u) << r.err;
  std::smatch m;
  const std::regex form(
      R"(handset: watchdog reset: blocking error 0x11223344 in task (\d+), process (\S+) \((\d+)\) instance (\d+))");
  ASSERT_TRUE(std::regex_match(resets[0], m, form)) << resets[0];
  // The names agree with the kernel's configuration: the process lives in that task.
  unsigned task = std::stoul(m[1]), process = std::stoul(m[3]);
  ASSERT_LT(process, RTK_NB_PROCESS);
  EXPECT_EQ(m[2].str(), a_ProcessNames[process]);
  ASSERT_NE(s_ProcessImplementationTable_const[process].p_TaskDescriptors, nullptr);
  EXPECT_EQ(s_ProcessImplementationTable_const[process].p_TaskDescriptors->s_TaskNumber, task);
  EXPECT_NE(r.err.find("handset: 20 restarts in this run, stopping"), std::string::npos) << r.err;
}

// Three blocking errors in a row: the environment manager switches the
// handset off at the next start, and the switch-off says why. The error
// comes after the environment manager's check of the count in every life,
// so after the restart's crash-log rewrite.
TEST(Reports, SwitchOffAfterBlockingErrorsNamesTheLast) {
  program_test::WorkDir dir;
  Result r =
      run(dir, H,
          {"--state", "st", "--for", kLifeBound, "--raise-error", std::string("0x11223344@") + kRestartStartUpBound});
  EXPECT_EQ(r.code, 3) << "a switch-off by blocking errors is no success: " << r.err;
  auto resets = lines_with(r.err, "handset: watchdog reset: blocking error 0x11223344");
  EXPECT_EQ(resets.size(), 3u) << r.err;
  auto off =
      lines_with(r.err, "handset: switched off after 3 blocking errors in a row; the last: blocking error 0x11223344");
  ASSERT_EQ(off.size(), 1u) << r.err;
  ASSERT_FALSE(resets.empty());
  // The last one's place, as its restart said it.
  EXPECT_NE(off[0].find(resets.back().substr(std::string("handset: watchdog reset: ").size())), std::string::npos)
      << off[0];
}

// A plain watchdog expiry says so too.
TEST(Reports, QuietRunSaysNothingAboutRestarts) {
  program_test::WorkDir dir;
  Result r = run(dir, H, {"--for", "2s"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("watchdog"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("parameter store"), std::string::npos) << "a new store is no damage: " << r.err;
}

// ---- the parameter store ----------------------------------------------------

// The store's sectors (0x7A0000-0x7EFFFF, 64 KB each) and the first section of
// a sector: its record starts 4 bytes into the sector (after the sector
// header), with a halfword size field at +2; a 32-bit link after the record
// leads to the next copy of the section.
constexpr std::uint32_t kStoreBase = 0x7A0000, kSectorBytes = 0x10000;

std::uint32_t be32(const std::string& m, std::uint32_t a) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(m[a]) << 24 | static_cast<std::uint8_t>(m[a + 1]) << 16 |
                                    static_cast<std::uint8_t>(m[a + 2]) << 8 | static_cast<std::uint8_t>(m[a + 3]));
}
std::uint16_t be16(const std::string& m, std::uint32_t a) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(m[a]) << 8 | static_cast<std::uint8_t>(m[a + 1]));
}

// The newest copy of the first section of the store sector at `sector`.
std::uint32_t newest_first_copy(const std::string& m, std::uint32_t sector) {
  std::uint32_t c = sector + 4;
  std::uint16_t size = be16(m, c + 2);
  for (int guard = 0; guard < 1000; ++guard) {
    std::uint32_t link = be32(m, c + size);
    if (link == 0xFFFFFFFF || link <= c || link >= sector + kSectorBytes) break;
    c = link;
  }
  return c;
}

struct Damage {
  const char* name;
  void (*spoil)(std::string& image);
  std::vector<const char*> says;  // lines expected on stderr, in this order
};
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class StoreDamage : public testing::TestWithParam<Damage> {};

TEST_P(StoreDamage, IsReportedAtStart) {
  const Damage& c = GetParam();
  program_test::WorkDir dir;
  // A store made by a first run, then damaged as the case says.
  Result first = run(dir, H, {"--state", "st", "--for", "1s"});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.err.find("parameter store"), std::string::npos) << first.err;
  std::string image = program_test::read_file(dir / "st" / "flash.img");
  ASSERT_EQ(image.size(), 0x800000u);
  c.spoil(image);
  std::ofstream(dir / "st" / "flash.img", std::ios::binary) << image;

  // A damaged sector is erased (700 ms of board time) before the start goes on.
  Result r = run(dir, H, {"--state", "st", "--for", "2s"});
  EXPECT_EQ(r.code, 0) << r.err;
  std::size_t at = r.err.find("handset: parameter store damaged at start:");
  ASSERT_NE(at, std::string::npos) << r.err;
  for (const char* line : c.says) {
    std::size_t next = r.err.find(line, at);
    EXPECT_NE(next, std::string::npos) << "missing: " << line << "\n" << r.err;
    if (next != std::string::npos) at = next;
  }
  // The store was repaired: the next start has nothing to say.
  Result again = run(dir, H, {"--state", "st", "--for", "1s"});
  EXPECT_EQ(again.err.find("parameter store"), std::string::npos) << again.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreDamage,
                         testing::Values(
                             // One byte of a section's newest copy changed: its checksum no longer holds.
                             Damage{"checksum",
                                    [](std::string& m) {
                                      std::uint32_t c = newest_first_copy(m, kStoreBase);
                                      m[c + 12] = static_cast<char>(m[c + 12] ^ 0x5A);
                                    },
                                    {"section 12 (blocks 0x0Cxx): checksum wrong: defaults"}},
                             // A sector header and its first record's signature destroyed: the sector goes.
                             Damage{"sector",
                                    [](std::string& m) {
                                      std::uint32_t s = kStoreBase + kSectorBytes;
                                      for (std::uint32_t i = 0; i < 12; ++i) m[s + i] = static_cast<char>(0x5A);
                                    },
                                    {"flash sector 0x7B0000: header damaged, sector erased",
                                     "section 1 (blocks 0x01xx):"}}),
                         [](const testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

}  // namespace
