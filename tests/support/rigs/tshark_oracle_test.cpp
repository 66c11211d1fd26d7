// The tshark oracle itself: it finds tshark only where it is, a missing tshark
// fails a CI run instead of skipping it, and its answers are tshark's reading of
// the capture it was given.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/gsmtap_pcap.h"
#include "gsmtap_fixture.h"
#include "tshark.h"

namespace {

namespace fs = std::filesystem;

// An environment variable set (or removed) for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A folder of this test's own, removed at its end.
class TempDir {
 public:
  explicit TempDir(const std::string& name)
      : dir_(fs::temp_directory_path() / ("tshark_oracle_" + std::to_string(::getpid()) + "_" + name)) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~TempDir() { fs::remove_all(dir_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return dir_; }
  // A shell script `name` there that exits 0, executable or not.
  void program(const std::string& name, bool executable = true) const {
    std::ofstream(dir_ / name) << "#!/bin/sh\nexit 0\n";
    ::chmod((dir_ / name).c_str(), executable ? 0755 : 0644);
  }

 private:
  fs::path dir_;
};

// What `f` reported to the test (failures and skips), kept from the test's own result.
std::vector<testing::TestPartResult> reported(const std::function<void()>& f) {
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter intercept(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    f();
  }
  std::vector<testing::TestPartResult> out;
  for (int i = 0; i < results.size(); ++i) out.push_back(results.GetTestPartResult(i));
  return out;
}

TEST(TsharkOracle, FindsTsharkAndText2pcapOnlyAsExecutablesOnThePath) {
  const struct {
    const char* name;
    std::vector<const char*> executables;  // in the one folder on the PATH
    const char* plain_file;                // a file there that is not executable, or ""
    bool found;
  } cases[] = {
      {"both", {"tshark", "text2pcap"}, "", true},
      {"tshark only", {"tshark"}, "", false},
      {"text2pcap only", {"text2pcap"}, "", false},
      {"tshark not executable", {"text2pcap"}, "tshark", false},
      {"neither", {}, "", false},
  };
  for (const auto& c : cases) {
    TempDir dir("path");
    for (const char* p : c.executables) dir.program(p);
    if (*c.plain_file) dir.program(c.plain_file, false);
    ScopedEnv path("PATH", dir.path().string());
    EXPECT_EQ(tshark::found(), c.found) << c.name;
  }
  // A folder named tshark is no program; the next folder of the PATH still counts.
  TempDir first("first"), second("second");
  fs::create_directories(first.path() / "tshark");
  second.program("tshark");
  second.program("text2pcap");
  ScopedEnv path("PATH", first.path().string() + "::" + second.path().string());
  EXPECT_TRUE(tshark::found());
}

// With tshark hidden (the PATH one empty folder), a test that needs it fails
// when CI is "true" and is skipped otherwise; either way it is told to stop.
TEST(TsharkOracle, AMissingTsharkFailsUnderCiAndSkipsElsewhere) {
  TempDir empty("empty");
  ScopedEnv path("PATH", empty.path().string());
  const struct {
    std::optional<std::string> ci;
    testing::TestPartResult::Type expected;
  } cases[] = {
      {"true", testing::TestPartResult::kFatalFailure},
      {std::nullopt, testing::TestPartResult::kSkip},
      {"false", testing::TestPartResult::kSkip},
      {"1", testing::TestPartResult::kSkip},
  };
  for (const auto& c : cases) {
    ScopedEnv ci("CI", c.ci);
    const std::string name = c.ci ? "CI=" + *c.ci : "CI unset";
    bool present = true;
    const auto r = reported([&] { present = tshark::present(); });
    EXPECT_FALSE(present) << name;
    ASSERT_EQ(r.size(), 1u) << name;
    EXPECT_EQ(r[0].type(), c.expected) << name << ": " << r[0].message();
    EXPECT_NE(std::string(r[0].message()).find("tshark"), std::string::npos) << r[0].message();
    // Reading a capture without tshark reports the same way and runs nothing.
    std::string text = "unchanged";
    const auto rr = reported([&] { text = tshark::verbose("/nonexistent.pcap"); });
    EXPECT_EQ(text, "") << name;
    ASSERT_EQ(rr.size(), 1u) << name;
    EXPECT_EQ(rr[0].type(), c.expected) << name;
  }
}

// A capture of two GSMTAP packets written here (an SI3 on the BCCH of ARFCN 62 in
// frame 2, an access burst with RA 0x23 on its RACH in frame 112): tshark's
// fields, counts and text through the oracle are those packets'.
TEST(TsharkOracle, ReadsTheFieldsOfTheCapturePacketsTheFilterSelects) {
  if (!tshark::present()) return;
  TempDir dir("capture");
  const std::string cap = (dir.path() / "air.pcap").string();
  {
    board::GsmtapPcap pcap;
    ASSERT_TRUE(pcap.open(cap));
    const board::GsmtapPcap::Ip ip{1, 0x4000, 64, 0x7F000001, 0x7F000001};
    const std::vector<std::uint8_t> si3 = {0x49, 0x06, 0x1B, 0x00, 0x01, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x49, 0x03,
                                           0x05, 0x27, 0x47, 0x40, 0xE5, 0x04, 0x00, 0x2B, 0x2B, 0x2B, 0x2B};
    pcap.write(ip, GsmtapFixture::downlink(62, 0, 2, 1, si3), 0);
    pcap.write(ip, GsmtapFixture::downlink(62 | 0x4000, 0, 112, 3, {0x23}), 1000);
  }
  EXPECT_EQ(tshark::fields(cap, "gsmtap.uplink == 1", "-e gsmtap.arfcn -e gsmtap.frame_nr -e gsmtap.chan_type"),
            (std::vector<std::string>{"62\t112\t3"}));
  EXPECT_EQ(tshark::fields(cap, "gsmtap", "-E separator=, -e gsmtap.frame_nr -e gsmtap.uplink"),
            (std::vector<std::string>{"2,0", "112,1"}));
  EXPECT_EQ(tshark::count(cap, "gsm_a.dtap.msg_rr_type == 0x1b"), 1u);
  EXPECT_EQ(tshark::count(cap, "gsmtap.arfcn == 63"), 0u);
  const std::string si3 = tshark::verbose(cap, "gsmtap.uplink == 0");
  EXPECT_NE(si3.find("System Information Type 3"), std::string::npos) << si3;
  EXPECT_NE(si3.find("Location Area Code (LAC): 0x0001"), std::string::npos) << si3;
  EXPECT_EQ(si3.find("Frame 2:"), std::string::npos) << "the uplink packet filtered out\n" << si3;
  // A run tshark refuses (a filter it cannot read) fails the test with tshark's complaint.
  const auto r = reported([&] { (void)tshark::fields(cap, "gsmtap.no_such_field == 1", "-e frame.number"); });
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].type(), testing::TestPartResult::kNonFatalFailure);
  EXPECT_NE(std::string(r[0].message()).find("no_such_field"), std::string::npos) << r[0].message();
}

// A PDU handed to a dissector comes back as tshark reads it (TS 24.008 9.2.15:
// LOCATION UPDATING REQUEST, MM message type 0x08).
TEST(TsharkOracle, DissectsAPduHandedToADissector) {
  if (!tshark::present()) return;
  const std::vector<std::uint8_t> lu = {0x05, 0x08, 0x70, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x33,
                                        0x08, 0x29, 0x26, 0x24, 0x10, 0x32, 0x54, 0x76, 0x98};
  const std::vector<std::string> each = tshark::dissect_each({lu, lu}, "gsm_a_dtap");
  ASSERT_EQ(each.size(), 2u);
  EXPECT_NE(each[1].find("Location Updating Request"), std::string::npos) << each[1];
  EXPECT_EQ(tshark::read_pdus({lu}, "gsm_a_dtap", "-T fields -e gsm_a.dtap.msg_mm_type"), "0x08\n");
}

}  // namespace
