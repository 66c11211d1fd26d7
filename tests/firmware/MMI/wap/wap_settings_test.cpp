// The WAP settings on the parameter store's RAM image (sections 19 and 20 at their defaults),
// in the settings rig's task, which plays the parameter store: the defaults of every block, the bytes each setting
// code writes (offsets and widths as the profile and bookmark records lay them out, read here
// independently), reads back, address and port parsing, index refusals, the push-acceptance
// rule, the escape functions and the WAP interface state word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hfd2pro.h"
#include "process_rig.h"
#include "spvmsgi.h"
#include "wap1eep.h"
#include "wap_settings_rig.h"
#include "wpi.h"

namespace {

using Bytes = std::vector<u8>;

using wap_rig::Block;

void Put16(Bytes& b, std::size_t at, u16 v) {
  b[at] = static_cast<u8>(v >> 8);
  b[at + 1] = static_cast<u8>(v);
}
void Put32(Bytes& b, std::size_t at, u32 v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<u8>(v >> (24 - 8 * k));
}
void PutText(Bytes& b, std::size_t at, const std::string& s) { std::copy(s.begin(), s.end(), b.begin() + at); }

// A profile as its defaults are listed: linger 120/180 s, "http://", port 8080 on both gateways,
// the key area erased, transport and proxy 1, multimedia option 3, features 0x00000008.
Bytes DefaultProfile() {
  Bytes p(800, 0);
  Put16(p, 0, 120);
  Put16(p, 2, 180);
  PutText(p, 132, "http://");
  Put16(p, 273 + 4, 8080);
  std::fill(p.begin() + 428, p.begin() + 428 + 43, 0xFF);
  Put16(p, 626 + 4, 8080);
  p[781] = 1;
  p[782] = 1;
  p[790] = 3;
  Put32(p, 796, 0x00000008);
  return p;
}
Bytes DefaultBookmarks() {
  Bytes b(1800, 0);
  for (int i = 0; i < 10; ++i) PutText(b, 180 * i + 32, "http://");
  return b;
}

// Runs a scenario with sections 19 and 20 at their defaults (the rig puts them back).
void OnDefaults(const std::function<void()>& scenario) {
  wap_rig::Run([&] {
    scenario();
    wap_rig::TakeSaves();
  });
}

// A text field as it is stored: the text, then zeros to the field's width.
Bytes Padded(const std::string& text, std::size_t width) {
  Bytes b(width, 0);
  std::copy(text.begin(), text.end(), b.begin());
  return b;
}

std::string Text(u8 code, u8 index) { return reinterpret_cast<const char*>(wap1_0ReadEeprom(code, index)); }
u8 Byte(u8 code, u8 index = 0) { return *wap1_0ReadEeprom(code, index); }

TEST(WapSettings, TheDefaultsOfBothSections) {
  OnDefaults([] {
    Bytes features(4);
    Put32(features, 0, 0x00500003);
    EXPECT_EQ(Block(0x1301, 4), features);
    EXPECT_EQ(Block(0x1302, 2), (Bytes{0x00, 106}));
    EXPECT_EQ(Block(0x1303, 2), (Bytes{0x07, 0xD0}));  // 2000
    EXPECT_EQ(Block(0x1304, 2), (Bytes{0x05, 0xDC}));  // 1500
    EXPECT_EQ(Block(0x1305, 2), (Bytes{0x03, 0xE8}));  // 1000
    EXPECT_EQ(Block(0x1306, 2), (Bytes{0x00, 120}));
    EXPECT_EQ(Block(0x1307, 15), Bytes(15, 0));
    EXPECT_EQ(Block(0x1309, 1), Bytes{0});
    EXPECT_EQ(Block(0x130A, 1), Bytes{31});
    EXPECT_EQ(Block(0x130B, 1800), DefaultBookmarks());
    EXPECT_EQ(Block(0x1310, 1), Bytes{60});
    EXPECT_EQ(Block(0x1311, 1), Bytes{0});
    EXPECT_EQ(Block(0x1312, 21), Bytes(21, 0));
    EXPECT_EQ(Block(0x1313, 1), Bytes{0});
    Bytes operator_features(4);
    Put32(operator_features, 0, 0x0000021D);
    EXPECT_EQ(Block(0x1401, 4), operator_features);
    for (u16 n = 0; n < 5; ++n) EXPECT_EQ(Block(0x1402 + n, 800), DefaultProfile()) << "profile " << n;
    EXPECT_EQ(Block(0x140C, 1), Bytes{0});
    EXPECT_EQ(Block(0x140D, 8), Bytes({'6', '1', '6', '1', '6', '1', '6', '1'}));
    const std::string ua = Text(TPW_WAP_USER_AGENT_PROFILE, 0);
    EXPECT_EQ(ua.rfind("http://", 0), 0u) << ua;
    EXPECT_NE(ua.find("/uaprof/TLM-K204.xml"), std::string::npos) << ua;
    // Reads of the defaults.
    EXPECT_EQ(Text(TPW_HOMEPAGE_URL, 4), "http://");
    EXPECT_EQ(Text(TPW_IP_ADDRESS, 0), "0.0.0.0");
    EXPECT_EQ(Text(TPW_IP_PORT, 0), "8080");
    EXPECT_EQ(Text(TPW_GPRS_IP_PORT, 2), "8080");
    EXPECT_EQ(Byte(TPW_BEARER_PREF, 1), WAP_GPRS_ONLY_IN_PROFILE);
    EXPECT_EQ(Byte(TPW_WAP_BEARER), WAP_GPRS_ONLY_IN_PROFILE);
    EXPECT_EQ(Byte(TPW_IMAGE_DOWNLOAD), 1);
    EXPECT_EQ(Byte(TPW_MIN_RELIABILITY), 5);
    EXPECT_EQ(Byte(TPW_MIN_MEAN_THROUGHPUT), 31);
    EXPECT_EQ(Byte(TPW_PROXY_USE, 3), 1);
  });
}

TEST(WapSettings, EachCodeWritesItsFieldAndSavesItsBlockWhole) {
  // Each row: the write, then where its bytes land (block, offset) and what they are.
  struct Row {
    u8 code, index;
    std::string value;  // text, or the one byte of a byte code
    u8 minimal;
    u16 block;
    std::size_t at;
    Bytes bytes;
    std::string read;  // what the code reads back ("" for byte codes: the byte itself)
  };
  const std::string apn = std::string("web") + '\x1B' + '(' + "x" + '\x1B' + ')';  // GSM extension "{" "}"
  const std::string login32(40, 'L'), password20(30, 'P');
  const std::vector<Row> rows = {
      {TPW_PROFILE_NAME, 1, "Home WAP", 0, 0x1403, 4, Padded("Home WAP", 32), "Home WAP"},
      {TPW_HOMEPAGE_URL, 2, "http://wap.example/", 0, 0x1404, 132, Padded("http://wap.example/", 141),
       "http://wap.example/"},
      {TPW_IP_ADDRESS, 0, "10.1", 0, 0x1402, 273, Bytes({10, 1, 0, 0, 0x1F, 0x90}), "10.1.0.0"},
      {TPW_IP_ADDRESS, 0, "300.1.2.3", 0, 0x1402, 273, Bytes({0, 1, 2, 3}), "0.1.2.3"},
      {TPW_GPRS_IP_ADDRESS, 4, "1.2.3.4.5", 0, 0x1406, 626, Bytes({1, 2, 3, 4}), "1.2.3.4"},
      {TPW_GPRS_IP_ADDRESS, 4, "a.2.-3.04", 0, 0x1406, 626, Bytes({0, 2, 0, 4}), "0.2.0.4"},
      {TPW_IP_PORT, 0, "", 0, 0x1402, 277, Bytes({0, 0}), "0"},
      {TPW_IP_PORT, 0, "70000", 0, 0x1402, 277, Bytes({0xFF, 0xFF}), "65535"},
      {TPW_GPRS_IP_PORT, 1, "9201", 0, 0x1403, 630, Bytes({0x23, 0xF1}), "9201"},
      {TPW_GPRS_IP_PORT, 1, "92x", 0, 0x1403, 630, Bytes({0, 0}), "0"},
      {TPW_APN, 3, apn, 0, 0x1405, 471, Padded(apn, 101), apn},
      // Cut to the field: an extension escape whose character does not fit goes with it.
      {TPW_PROFILE_NAME, 3, std::string(30, 'n') + '\x1B' + '(', 0, 0x1405, 4, Padded(std::string(30, 'n'), 32),
       std::string(30, 'n')},
      {TPW_GPRS_LOGIN, 0, login32, 0, 0x1402, 572, Padded(std::string(32, 'L'), 33), std::string(32, 'L')},
      {TPW_GPRS_PASSWORD, 0, password20, 0, 0x1402, 605, Padded(std::string(20, 'P'), 21), std::string(20, 'P')},
      {TPW_ISP_PASSWORD, 0, std::string(20, 'p'), 0, 0x1402, 111, Padded(std::string(20, 'p'), 21),
       std::string(20, 'p')},
      {TPW_GSM_DNS1, 1, "192.0.2.53", 0, 0x1403, 420, Bytes({192, 0, 2, 53}), "192.0.2.53"},
      {TPW_GPRS_DNS2, 1, "198.51.100.1", 0, 0x1403, 777, Bytes({198, 51, 100, 1}), "198.51.100.1"},
      // Profile bits: bearer in bits 2-3, data call type in bit 1 of the big-endian word at 796.
      {TPW_BEARER_PREF, 0, std::string(1, '\x03'), 0, 0x1402, 796, Bytes({0, 0, 0, 0x0C}), ""},
      {TPW_DATA_CALL_TYPE, 0, std::string(1, '\x01'), 0, 0x1402, 796, Bytes({0, 0, 0, 0x0E}), ""},
      {TPW_AUTHENTICATION, 2, std::string(1, '\x02'), 0, 0x1404, 787, Bytes{2}, ""},
      {TPW_PROXY_USE, 2, std::string(1, '\x00'), 0, 0x1404, 782, Bytes{0}, ""},
      // Quality of service in block 0x1301 (bit 0 the least significant of its word).
      {TPW_PRECEDENCE, 0, std::string(1, '\x02'), 0, 0x1301, 0, Bytes({0x00, 0x50, 0x00, 0x13}), ""},
      {TPW_PRECEDENCE, 0, std::string(1, '\x03'), 1, 0x1301, 0, Bytes({0x00, 0x51, 0x80, 0x13}), ""},
      {TPW_PEAK_THROUGHPUT, 0, std::string(1, '\x09'), 0, 0x1301, 0, Bytes({0x00, 0x51, 0xC8, 0x13}), ""},
      {TPW_MEAN_THROUGHPUT, 0, std::string(1, '\x12'), 0, 0x1309, 0, Bytes{0x12}, ""},
      {TPW_MEAN_THROUGHPUT, 0, std::string(1, '\x07'), 1, 0x130A, 0, Bytes{0x07}, ""},
      {TPW_IMAGE_DOWNLOAD, 0, std::string(1, '\x00'), 0, 0x1301, 0, Bytes({0x00, 0x51, 0xC8, 0x12}), ""},
      {TPW_PROFILE_SELECTED, 0, std::string(1, '\x03'), 0, 0x140C, 0, Bytes{3}, ""},
      {TPW_WAP_PUSH_MESSAGE, 0, std::string(1, '\x02'), 0, 0x1311, 0, Bytes{2}, ""},
      {TPW_WAP_CURRENT_PROFILE_SETTED, 0, std::string(1, '\x01'), 0, 0x1313, 0, Bytes{1}, ""},
      {TPW_BOOKMARK_NAMES, 3, "News", 0, 0x130B, 540, Padded("News", 32), "News"},
      {TPW_BOOKMARK_URLS, 9, std::string(150, 'u'), 0, 0x130B, 1620 + 32, Padded(std::string(140, 'u'), 141),
       std::string(140, 'u')},
  };
  OnDefaults([&] {
    for (const Row& r : rows) {
      SCOPED_TRACE("code " + std::to_string(r.code) + " index " + std::to_string(r.index) + " " + r.value);
      const std::size_t size = r.block >= 0x1402 && r.block <= 0x1406 ? 800
                               : r.block == 0x130B                    ? 1800
                               : r.block == 0x1301                    ? 4
                                                                      : 1;
      Bytes want = Block(r.block, size);
      std::copy(r.bytes.begin(), r.bytes.end(), want.begin() + r.at);
      wap_rig::TakeSaves();
      wap1_1WriteEeprom(r.code, r.index, reinterpret_cast<const u8*>(r.value.c_str()), r.minimal);
      const Bytes got = Block(r.block, size);
      EXPECT_EQ(got, want);
      if (!r.read.empty()) {
        EXPECT_EQ(Text(r.code, r.index), r.read);
      } else if (r.code != TPW_BOOKMARK_DELETE) {
        const u8 b = static_cast<u8>(r.value[0]);
        const u8 mask = r.code == TPW_PRECEDENCE        ? 3
                        : r.code == TPW_PEAK_THROUGHPUT ? 15
                        : r.code == TPW_BEARER_PREF     ? 3
                                                        : 0xFF;
        if (r.minimal == 0) {
          EXPECT_EQ(Byte(r.code, r.index), b & mask);
        }
      }
      // The block went to the store whole.
      const std::vector<wap_rig::Save> saves = wap_rig::TakeSaves();
      ASSERT_EQ(saves.size(), 1u);
      EXPECT_EQ(saves[0].block, r.block);
      EXPECT_EQ(saves[0].data, want);
    }
    // The minimum class written with "minimal" reads through its own code.
    EXPECT_EQ(Byte(TPW_MIN_PRECEDENCE), 3);
    EXPECT_EQ(Byte(TPW_MIN_MEAN_THROUGHPUT), 7);
    // Codes that only read leave the image as it is.
    const Bytes before = Block(0x1301, 4);
    const u8 five = 5;
    wap1_1WriteEeprom(TPW_MIN_RELIABILITY, 0, &five, 0);
    EXPECT_EQ(Block(0x1301, 4), before);
  });
}

TEST(WapSettings, DeletingABookmarkEmptiesItAlone) {
  OnDefaults([] {
    for (u8 i = 0; i < 10; ++i) {
      const std::string name = "bm" + std::to_string(i), url = "http://h" + std::to_string(i) + "/";
      wap1_1WriteEeprom(TPW_BOOKMARK_NAMES, i, reinterpret_cast<const u8*>(name.c_str()), 0);
      wap1_1WriteEeprom(TPW_BOOKMARK_URLS, i, reinterpret_cast<const u8*>(url.c_str()), 0);
      EXPECT_EQ(wap_rig::TakeSavedBlocks(), (std::vector<u16>{0x130B, 0x130B}));
    }
    const Bytes before = Block(0x130B, 1800);
    const u8 any = 0x55;
    wap1_1WriteEeprom(TPW_BOOKMARK_DELETE, 3, &any, 0);
    const Bytes after = Block(0x130B, 1800);
    EXPECT_EQ(Text(TPW_BOOKMARK_NAMES, 3), "");
    EXPECT_EQ(Text(TPW_BOOKMARK_URLS, 3), "http://");
    EXPECT_EQ(Bytes(after.begin() + 540, after.begin() + 540 + 32), Bytes(32, 0));
    for (std::size_t i = 0; i < 1800; ++i)
      if (i < 540 || i >= 720) {
        EXPECT_EQ(after[i], before[i]) << "byte " << i;
      }
    EXPECT_EQ(Text(TPW_BOOKMARK_NAMES, 4), "bm4");
  });
}

TEST(WapSettings, OnlyProfilesZeroToFourAndBookmarksZeroToNine) {
  OnDefaults([] {
    proc_rig::g_nonBlocking.clear();
    const Bytes before = Block(0x1400, 4156);
    const u8* v = reinterpret_cast<const u8*>("x.example");
    wap1_1WriteEeprom(TPW_HOMEPAGE_URL, 5, v, 0);
    wap1_1WriteEeprom(TPW_BOOKMARK_NAMES, 10, v, 0);
    EXPECT_EQ(Block(0x1400, 4156), before);
    ASSERT_EQ(proc_rig::g_nonBlocking.size(), 2u);
    EXPECT_EQ(proc_rig::g_nonBlocking[0] & 0xFFFF0000u, 0x8E010000u);
    EXPECT_EQ(Text(TPW_HOMEPAGE_URL, 5), "");
    EXPECT_EQ(Text(TPW_BOOKMARK_URLS, 200), "");
    // The bearer of a selected profile that does not exist reads 0.
    const u8 seven = 7;
    wap1_1WriteEeprom(TPW_PROFILE_SELECTED, 0, &seven, 0);
    EXPECT_EQ(Byte(TPW_WAP_BEARER), 0);
    wap1_2SetCurrentProxy();
    EXPECT_EQ(gv_CurrentProfile, 7);
    EXPECT_EQ(wap1_3GetCurrentProxy(), 7);
    // Codes with no stored field: the byte 0, and a write changes nothing.
    EXPECT_EQ(Byte(TPW_BROWSER_STATE), 0);
    EXPECT_EQ(Byte(TPW_WAP_END), 0);
    EXPECT_EQ(Byte(200), 0);
    EXPECT_EQ(Text(TPW_WAP_USER_AGENT, 0), "");
    const Bytes s19 = Block(0x1300, 2316);
    wap1_1WriteEeprom(TPW_WAP_USER_AGENT, 0, v, 0);
    wap1_1WriteEeprom(TPW_NAVIGATION_URL, 0, v, 0);
    EXPECT_EQ(Block(0x1300, 2316), s19);
    gv_CurrentProfile = 0;
  });
}

TEST(WapSettings, ADamagedImageIsReadWithinItsFields) {
  OnDefaults([] {
    u8* p = hfd2_30ReadBlockNameInRamImage(0x1402);
    std::fill(p + 132, p + 132 + 141, 'h');  // the home page without its end
    EXPECT_EQ(Text(TPW_HOMEPAGE_URL, 0), std::string(140, 'h'));
    u8* c = hfd2_30ReadBlockNameInRamImage(0x1312);
    std::fill(c, c + 21, '9');
    EXPECT_EQ(Text(TPW_WAP_PUSH_MESSAGE_OPTIONAL_NUMBER, 0), std::string(20, '9'));
    // An empty home page reads "http://" and is set so in the image.
    p[132] = 0;
    EXPECT_EQ(Text(TPW_HOMEPAGE_URL, 0), "http://");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 132)), "http://");
    // The DNS reads leave the raw addresses.
    wap1_1WriteEeprom(TPW_GPRS_DNS1, 0, reinterpret_cast<const u8*>("10.0.0.1"), 0);
    wap1_1WriteEeprom(TPW_GSM_DNS2, 0, reinterpret_cast<const u8*>("10.0.0.2"), 0);
    Text(TPW_GPRS_DNS1, 0);
    Text(TPW_GSM_DNS2, 0);
    EXPECT_EQ(Bytes(gv_wap_DNSIP1, gv_wap_DNSIP1 + 4), (Bytes{10, 0, 0, 1}));
    EXPECT_EQ(Bytes(gv_wap_DNSIP2, gv_wap_DNSIP2 + 4), (Bytes{10, 0, 0, 2}));
  });
}

TEST(WapSettings, ThePushAcceptanceRule) {
  struct Case {
    u8 mode;
    const char* accepted;  // block 0x1312
    const char* sender;
    bool refused;
  };
  OnDefaults([] {
    for (const Case& c :
         {Case{WAP_PUSH_MESSAGE_ALL, "", "+4912345", false}, Case{WAP_PUSH_MESSAGE_NEVER, "", "+4912345", true},
          Case{WAP_PUSH_MESSAGE_OPTIONAL, "+4912345", "+4912345", false},
          Case{WAP_PUSH_MESSAGE_OPTIONAL, "+4912345", "+491234", true},
          Case{WAP_PUSH_MESSAGE_OPTIONAL, "+4912345", "4912345", true}, Case{7, "", "+1", false}}) {
      SCOPED_TRACE(std::to_string(c.mode) + " " + c.accepted + " " + c.sender);
      wap1_1WriteEeprom(TPW_WAP_PUSH_MESSAGE, 0, &c.mode, 0);
      u8 block[WAP_PUSH_CENTRE_SIZE] = {};
      std::memcpy(block, c.accepted, std::strlen(c.accepted));
      wap1_1WriteEeprom(TPW_WAP_PUSH_MESSAGE_OPTIONAL_NUMBER, 0, block, 0);
      EXPECT_EQ(wap1_60CheckSpamPushMessage(c.sender), c.refused);
      EXPECT_STREQ(wap_34GetOptionalServiceCenterNumber(), c.accepted[0] != 0 ? c.accepted : "");
    }
  });
}

TEST(WapEscapes, PercentDecodingAndFileNames) {
  struct Case {
    std::string in, url, file;
  };
  const std::vector<Case> cases = {
      {"%2541", "A", "A"},
      {"%41%42", "AB", "AB"},
      {"abc%4", "abc%4", "abc%4"},
      {"%zz", "", "download"},
      {"a%2Fb:c", "a/b:c", "a_b_c"},
      {"..", "..", "download"},
      {"%2E%2E", "..", "download"},
      {"", "", "download"},
      {"x%0Ay*\"<>|?\\", "x\ny*\"<>|?\\", "x_y_______"},
      {std::string(200, 'n'), std::string(200, 'n'), std::string(200, 'n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string url = c.in;
    wap1_57EscapeUrlStrConv(url.data());
    EXPECT_EQ(std::string(url.c_str()), c.url);
    std::vector<char> file(std::max<std::size_t>(c.in.size() + 1, 16), 0);
    std::copy(c.in.begin(), c.in.end(), file.begin());
    wap1_56SaveChangeFileName(file.data(), static_cast<u32>(file.size()));
    EXPECT_EQ(std::string(file.data()), c.file);
  }
  // A buffer too small for the default name keeps what fits, ended.
  char tiny[4] = {'.', 0, 0, 0};
  wap1_56SaveChangeFileName(tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "dow");
  EXPECT_EQ(wap1_58EscapeStrToHex("fF"), 0xFF);
  EXPECT_EQ(wap1_58EscapeStrToHex("g1"), 0x01);
  EXPECT_EQ(wap1_58EscapeStrToHex(""), 0);
}

TEST(WapInterfaceState, TheWordAndItsCause) {
  mbl_wap_state = {0, 0};
  // At power-on nothing is in any state.
  for (u16 s : {u16{1}, u16{2}, u16{5}, u16{0x100}, u16{0x102}, u16{0x202}}) EXPECT_EQ(wpi_IsState(s), 0) << s;
  struct Step {
    u16 state, cause;
    u16 word, stored_cause;
  };
  for (const Step& s : {Step{0x1000, 7, 0x000, 7}, Step{0, 6, 0x000, 6}, Step{1, 9, 0x001, 6}, Step{0x203, 0, 0x203, 0},
                        Step{2, 0, 0x202, 0}, Step{0x100, 0, 0x102, 0}, Step{0x200, 8, 0x202, 8}, Step{4, 1, 0x204, 1},
                        Step{0x105, 0, 0x105, 0}}) {
    wpi_SetState(s.state, s.cause);
    EXPECT_EQ(wpi_GetState(), s.word) << std::hex << s.state;
    EXPECT_EQ(wpi_GetCause(), s.stored_cause) << std::hex << s.state;
  }
  mbl_wap_state = {0x102, 0};
  EXPECT_EQ(wpi_IsState(0x102), 1);
  EXPECT_EQ(wpi_IsState(2), 1);  // the user-interface field is not compared
  EXPECT_EQ(wpi_IsState(0x202), 0);
  EXPECT_EQ(wpi_IsState(0), 0);
  EXPECT_EQ(wpi_IsState(0x1000), 0);
  mbl_wap_state = {0x202, 0};
  EXPECT_EQ(wpi_IsState(0x102), 0);
  // The end of a session: the cause from the message's first body byte, then hidden.
  u8 msg[12] = {};
  msg[8] = WSC_END_BY_FOLDER_OFF;
  wpi_EndRes(msg);
  EXPECT_EQ(wpi_GetState(), 0x105);
  EXPECT_EQ(wpi_GetCause(), WSC_NONE);
  EXPECT_EQ(wpi_StartUpReq(WSC_MENU, nullptr), 1);
  EXPECT_EQ(wpi_GetState(), 0x103);
  EXPECT_EQ(wpi_GetCause(), WSC_MENU);
  mbl_wap_state = {0, 0};
}

}  // namespace
