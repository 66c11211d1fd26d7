// The whole handset on the scripted network with a card whose message records are all used: a
// message from 1234 goes into the handset's own store, the file "/app/sms.dat" of the flash kept
// in the state directory, and shows in the inbox that the keys open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/sim_card.h"
#include "dsc0low.h"
#include "ffs/volume.h"
#include "handset_run.h"
#include "peer_tool.h"

namespace sms_store_system_test {

const std::u16string kLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789:";

// The most frequent colour of a band of screen 0 right of a list's icons that is not the paper.
std::uint16_t InkOf(int top, int h, std::uint16_t paper) {
  std::map<std::uint16_t, int> n;
  for (int y = top; y < top + h; ++y)
    for (int x = 18; x < 100; ++x)
      if (vScreenMem[0][y * 128 + x] != paper) ++n[vScreenMem[0][y * 128 + x]];
  std::uint16_t best = paper;
  int most = 0;
  for (const auto& [c, k] : n)
    if (k > most) best = c, most = k;
  return best;
}

// A file of the "app" volume of a whole flash image; empty when it is not there.
std::vector<std::uint8_t> VolumeFile(const std::filesystem::path& image, const std::string& path) {
  std::ifstream in(image, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  norfs::Geometry g;
  norfs::RamFlash flash(g);
  if (bytes.size() != 0x800000) return {};
  std::copy(bytes.begin() + g.base, bytes.begin() + g.base + g.size(), flash.image().begin());
  norfs::Volume vol(flash, g);
  if (vol.mount() != 0) return {};
  const int fd = vol.open(1, path, 0, 0);
  if (fd < 0) return {};
  std::vector<std::uint8_t> out(20000);
  const int n = vol.read(fd, out.data(), static_cast<std::uint32_t>(out.size()));
  vol.close(fd);
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

std::string Hex(const std::uint8_t* p, std::size_t n) {
  std::string s;
  char x[3];
  for (std::size_t i = 0; i < n; ++i) std::snprintf(x, sizeof x, "%02x", p[i]), s += x;
  return s;
}

std::string GammuText(const std::string& pdu_hex) {
  std::string out;
  FILE* f = popen(("/usr/bin/python3 -c \"import gammu; d = gammu.DecodePDU(bytes.fromhex('" + pdu_hex +
                   "')); print(d['Number']); print(d['Text'])\" 2>/dev/null")
                      .c_str(),
                  "r");
  if (f == nullptr) return out;
  char line[512];
  while (std::fgets(line, sizeof line, f) != nullptr) out += line;
  pclose(f);
  return out;
}

TEST(SmsStoreSystem, AMessageTheCardHasNoRoomForIsKeptInTheHandsetAndListedInTheInbox) {
  if (std::system("/usr/bin/python3 -c 'import gammu' >/dev/null 2>&1") != 0)
    SKIP_WITHOUT_PEER_TOOL("python3-gammu not installed");
  const auto dir = std::filesystem::path(testing::TempDir()) / ("sms-store-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Every EF SMS record (3GPP TS 51.011 10.5.3) holds a read message: 3GPP TS 27.005's
  // "How are you?" from +31641600986.
  std::string profile = board::SimFiles::default_profile();
  const std::string ef = "6f3c linear 176 ";
  const auto line = profile.find(ef);
  ASSERT_NE(line, std::string::npos);
  const auto data = profile.find("data=", line) + 5;
  std::string record =
      "01"
      "07911326040000f0"
      "040b911346610089f60000208062917314080cc8f71d14969741f977fd07";
  record.resize(352, 'f');
  std::string records;
  for (int i = 0; i < 10; ++i) records += record;
  profile.replace(data, records.size(), records);
  std::ofstream(dir / "card.txt") << profile;
  std::ofstream(dir / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n"
                                    "rand 00112233445566778899aabbccddeeff\ntmsi 0badcafe\n"
                                    "mt-sms at=30 from=1234 text=See you at 8\nmt-sms-resend 1\n";
  std::vector<std::uint16_t> px;
  HandsetRun run;
  // The display woken (its light is off by then), the main menu, Messages, Text messages, down to
  // the inbox, opened.
  ASSERT_TRUE(
      Screenshot("--sim " + (dir / "card.txt").string() + " --net " + (dir / "net.txt").string() +
                     " --register --pin 1234 --for 50s --keys \"wait:38s UP wait:1s SOFT1 wait:1s SOFT1 wait:1s SOFT1"
                     " wait:1s SOFT1 wait:1s DOWN wait:1s SOFT1 wait:2s\"",
                 &px, &run, dir / "st"));
  // The network's message acknowledged only once it was kept.
  ASSERT_NE(run.all.find("CP-DATA RP-ACK ref=1"), std::string::npos) << run.all;
  // The inbox's first row: the new message, from a number in no phonebook.
  const int top = 21;
  const std::uint16_t paper = px[(top + 2) * 128 + 110];
  const std::set<std::string> row = LinesAt(7, kLetters, top, top + 18, InkOf(top + 2, 13, paper), paper);
  EXPECT_TRUE(row.count("1234")) << ::testing::PrintToString(row) << run.all;
  // The handset's store: slot 0 holds the message, read back by python3-gammu.
  const std::vector<std::uint8_t> file = VolumeFile(dir / "st" / "flash.img", "/sms.dat");
  std::filesystem::remove_all(dir);
  ASSERT_EQ(file.size(), 19800u);
  const std::uint8_t* s = file.data();
  EXPECT_EQ(s[1], 3) << "unread";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s + 190), 8), "DEADBEEF");
  // The centre field, first octet, originator, PID, DCS, time stamp, UDL and user data.
  std::string pdu = Hex(s + 2, 1u + s[2]) + Hex(s + 14, 1) + Hex(s + 16, 2u + (s[16] + 1u) / 2u) + Hex(s + 28, 10) +
                    Hex(s + 38, (s[37] * 7u + 7u) / 8u);
  EXPECT_EQ(GammuText(pdu), "1234\nSee you at 8\n") << pdu;
}

}  // namespace sms_store_system_test
