// The register bus: windows route accesses, and an access outside every window
// is recorded by address so that it fails the test that made it.
#include "board/bus.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace board;

struct Latch : Device {
  std::uint32_t value = 0;
  std::uint32_t read(std::uint32_t, unsigned) override { return value; }
  void write(std::uint32_t, std::uint32_t v, unsigned) override { value = v; }
};

TEST(Bus, AccessesOutsideEveryWindowAreRecordedByAddress) {
  Bus bus;
  Latch dev;
  bus.map(0x1000, 0x10, &dev, "latch");
  bus.write(0x1004, 7, 2);
  EXPECT_EQ(bus.read(0x100E, 2), 7u);
  EXPECT_EQ(bus.unmapped_accesses(), 0u);
  EXPECT_EQ(unmapped_record().total, 0u);

  EXPECT_EQ(bus.read(0x1010, 2), 0u);  // just past the window
  bus.write(0xFFFF0F00, 1, 1);
  bus.write(0xFFFF0F00, 2, 1);
  EXPECT_EQ(bus.unmapped_accesses(), 3u);
  const UnmappedRecord& r = unmapped_record();
  EXPECT_EQ(r.total, 3u);
  ASSERT_EQ(r.accesses.size(), 2u);
  EXPECT_EQ(describe(r.accesses[0]), "read16 0x00001010 x1");
  EXPECT_EQ(describe(r.accesses[1]), "write8 0xFFFF0F00 x2");
  clear_unmapped_record();  // seen and checked: not a failure of this test
}

// Run only by the test below, in a child process of this program.
TEST(Bus, DISABLED_AccessOutsideEveryWindow) {
  Bus bus;
  (void)bus.read(0xFFFF0F00, 4);
}

TEST(Bus, AnUnmappedAccessFailsTheTestNamingTheAddress) {
  std::string cmd = std::filesystem::read_symlink("/proc/self/exe").string() +
                    " --gtest_also_run_disabled_tests --gtest_filter=Bus.DISABLED_AccessOutsideEveryWindow 2>&1";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 512> buf;
  while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  int status = ::pclose(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("1 unmapped register access:\n  read32 0xFFFF0F00 x1"), std::string::npos) << out;
  EXPECT_NE(out.find("[  FAILED  ] Bus.DISABLED_AccessOutsideEveryWindow"), std::string::npos) << out;
}

}  // namespace
