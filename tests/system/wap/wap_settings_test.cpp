// The WAP settings on the whole handset: --wap-profile and --wap-push write their blocks through
// the settings once the parameter store has loaded, and the kept flash holds exactly them: the
// profile's fields at their offsets, the rest of the profile and the other profiles at their
// defaults; a second run on the same state keeps them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "handset_run.h"
#include "param_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Padded(const std::string& text, std::size_t width) {
  Bytes b(width, 0);
  std::copy(text.begin(), text.end(), b.begin());
  return b;
}
Bytes Slice(const Bytes& b, std::size_t at, std::size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

TEST(WapSettingsHandset, TheCommandLinesProfileAndPushAcceptanceAreInTheKeptFlash) {
  const auto dir = std::filesystem::path(testing::TempDir()) / ("wap-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const HandsetRun r = run_handset(
      "--for 6s --wap-push optional:+123456 "
      "--wap-profile 1:name=Lab,apn=internet.example,gprs-gateway=192.0.2.1,gprs-port=9201,gprs-login=user,"
      "gprs-password=secret,proxy-use=0,bearer=1",
      dir);
  ASSERT_EQ(r.status, 0) << r.all;
  ASSERT_NE(r.all.find("wap: settings written"), std::string::npos) << r.all;
  // The secret is not in what the program printed.
  EXPECT_EQ(r.all.find("secret"), std::string::npos);
  {
    param_image::ParamImage store(dir / "flash.img");
    ASSERT_TRUE(store.ok());
    const Bytes p = store.Read(0x1403);
    ASSERT_EQ(p.size(), 800u);
    EXPECT_EQ(Slice(p, 4, 32), Padded("Lab", 32));
    EXPECT_EQ(Slice(p, 471, 101), Padded("internet.example", 101));
    EXPECT_EQ(Slice(p, 572, 33), Padded("user", 33));
    EXPECT_EQ(Slice(p, 605, 21), Padded("secret", 21));
    EXPECT_EQ(Slice(p, 626, 6), (Bytes{192, 0, 2, 1, 0x23, 0xF1}));
    EXPECT_EQ(p[782], 0);                                 // proxy use
    EXPECT_EQ(Slice(p, 796, 4), (Bytes{0, 0, 0, 0x04}));  // bearer 1 in bits 2-3
    // Untouched fields of the profile keep their defaults; profile 0 is all defaults.
    EXPECT_EQ(Slice(p, 0, 4), (Bytes{0, 120, 0, 180}));
    EXPECT_EQ(Slice(p, 132, 8), Padded("http://", 8));
    const Bytes p0 = store.Read(0x1402);
    EXPECT_EQ(Slice(p0, 4, 32), Bytes(32, 0));
    EXPECT_EQ(Slice(p0, 626, 6), (Bytes{0, 0, 0, 0, 0x1F, 0x90}));
    EXPECT_EQ(store.Read(0x1311), Bytes{2});
    EXPECT_EQ(store.Read(0x1312), Padded("+123456", 21));
  }
  // A run without the options keeps what the first one wrote.
  const HandsetRun again = run_handset("--for 3s", dir);
  ASSERT_EQ(again.status, 0) << again.all;
  EXPECT_EQ(again.all.find("wap: settings written"), std::string::npos);
  {
    param_image::ParamImage store(dir / "flash.img");
    EXPECT_EQ(Slice(store.Read(0x1403), 471, 101), Padded("internet.example", 101));
    EXPECT_EQ(store.Read(0x1311), Bytes{2});
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
