// The settings store on the parameter store's RAM image, in the user-interface task of the look's
// rig: every id against the bit ranges of its block (read back from the big-endian words here),
// unknown ids, a store not loaded yet, the identity and version texts, and the language resets
// with their save-language request taken in the phone-parameter supervisor's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hfd2pro.h"
#include "lk1text.h"
#include "look_rig.h"
#include "net_stub.h"
#include "process_rig.h"
#include "rap.h"
#include "rtkconf.h"
#include "settings.h"
#include "spvcomi.h"
#include "ss_stub.h"
#include "version.h"

namespace {

// Where each id lives, as the settings' data model gives it: a bit range (from bit 31 of the
// big-endian word at byte `word`) or a whole byte; readable and writable.
struct Place {
  u32 id;
  u16 block;
  int word;  // byte offset of the word, or of the byte
  int high, low;
  bool byte;
  bool readable;
};
constexpr u16 kSound = 0x0F01, kSettings = 0x0F05, kCallOptions = 0x0F06, kPhone = 0x0F09, kAccessories = 0x0F0B,
              kLcd = 0x0F69, kGprs = 0x1501;
const std::vector<Place> kPlaces = {
    {0, kSound, 0, 19, 17, false, true},      {1, kSound, 0, 4, 2, false, true},
    {2, kSound, 0, 31, 26, false, true},      {7, kSound, 0, 11, 10, false, true},
    {8, kSound, 0, 7, 5, false, false},       {9, kSound, 0, 16, 15, false, true},
    {12, kSettings, 0, 28, 28, false, true},  {13, kGprs, 0, 2, 2, false, true},
    {14, kSettings, 4, 3, 1, false, true},    {15, kSettings, 8, 31, 28, false, true},
    {16, kSettings, 0, 9, 6, false, true},    {17, kPhone, 76, 7, 0, true, true},
    {18, kPhone, 68, 7, 0, true, true},       {19, kPhone, 69, 7, 0, true, true},
    {20, kPhone, 70, 7, 0, true, true},       {21, kPhone, 71, 7, 0, true, true},
    {22, kSettings, 0, 23, 21, false, true},  {24, kSettings, 0, 18, 16, false, true},
    {25, kAccessories, 0, 2, 0, false, true}, {26, kSettings, 0, 20, 20, false, true},
    {28, kCallOptions, 0, 9, 9, false, true}, {31, kSound, 0, 14, 13, false, true},
    {32, kSound, 0, 12, 12, false, true},     {33, kSound, 0, 9, 9, false, true},
    {34, kSound, 0, 1, 1, false, true},       {35, kSound, 0, 8, 8, false, true},
    {36, kSettings, 0, 13, 13, false, true},  {37, kSettings, 0, 31, 30, false, true},
    {38, kPhone, 73, 7, 0, true, true},       {39, kPhone, 75, 7, 0, true, true},
    {41, kLcd, 1, 7, 0, true, false},         {42, kLcd, 2, 7, 0, true, false},
};
const std::vector<std::pair<u16, int>> kBlocks = {{kSound, 92},      {kSettings, 12}, {kCallOptions, 4}, {kPhone, 78},
                                                  {kAccessories, 4}, {kLcd, 12},      {kGprs, 4}};

std::vector<u8> Image(u16 block, int size) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(block);
  return p != nullptr ? std::vector<u8>(p, p + size) : std::vector<u8>{};
}
std::vector<std::vector<u8>> Images() {
  std::vector<std::vector<u8>> out;
  for (const auto& [block, size] : kBlocks) out.push_back(Image(block, size));
  return out;
}
// Fills every block with a pattern of set and clear bits (so a write that clears or sets a bit
// next to its field shows).
void Pattern() {
  for (const auto& [block, size] : kBlocks) {
    u8* p = hfd2_30ReadBlockNameInRamImage(block);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < size; ++i) p[i] = static_cast<u8>(0xA5 ^ (i * 7));
  }
}
u32 Field(const Place& p) {
  const u8* b = hfd2_30ReadBlockNameInRamImage(p.block);
  if (p.byte) return b[p.word];
  const u32 w = u32{b[p.word]} << 24 | u32{b[p.word + 1]} << 16 | u32{b[p.word + 2]} << 8 | b[p.word + 3];
  return (w >> p.low) & ((1u << (p.high - p.low + 1)) - 1u);
}
u32 Largest(const Place& p) { return (1u << (p.high - p.low + 1)) - 1u; }

std::vector<u8> ReadAll() {
  std::vector<u8> out;
  for (u32 id = 0; id < SET_NB_SETTINGS; ++id)
    if (id < 3 || id > 6) out.push_back(*set1_0read_eeprom(id));
  return out;
}
std::size_t SlotOf(u32 id) { return id < 3 ? id : id - 4; }

// Runs a scenario on a loaded settings image (the rig signs the sections) that starts from the
// pattern; what the scenario sends the supervisors is its own to take.
void OnImage(const std::function<void()>& scenario) {
  look_rig::Run([&] {
    auto saved = Images();
    Pattern();
    gv_selected_line = 0;
    scenario();
    for (std::size_t i = 0; i < kBlocks.size(); ++i)
      std::copy(saved[i].begin(), saved[i].end(), hfd2_30ReadBlockNameInRamImage(kBlocks[i].first));
    gv_selected_line = 0;
  });
}

bool Reported(u32 code) {
  return std::find(proc_rig::g_nonBlocking.begin(), proc_rig::g_nonBlocking.end(), code) !=
         proc_rig::g_nonBlocking.end();
}

TEST(SettingsStore, EveryIdWritesOnlyItsOwnFieldAndReadsBack) {
  OnImage([] {
    for (const Place& p : kPlaces) {
      SCOPED_TRACE("id " + std::to_string(p.id));
      Pattern();
      const auto before = Images();
      const std::vector<u8> reads = ReadAll();
      u8 v = 0xFF;  // wider than every field: cut to the field's width
      set1_1write_eeprom(p.id, &v);
      EXPECT_EQ(Field(p), Largest(p));
      // Every other bit of every block is as it was.
      const auto after = Images();
      for (std::size_t b = 0; b < kBlocks.size(); ++b) {
        ASSERT_EQ(after[b].size(), before[b].size());
        for (std::size_t i = 0; i < after[b].size(); ++i) {
          u8 field_bits = 0;
          if (kBlocks[b].first == p.block) {
            for (int bit = p.low; bit <= p.high; ++bit) {
              const int byte = p.byte ? p.word : p.word + 3 - bit / 8;
              if (static_cast<std::size_t>(byte) == i) field_bits |= static_cast<u8>(1u << (p.byte ? bit : bit % 8));
            }
          }
          EXPECT_EQ(after[b][i] & ~field_bits, before[b][i] & ~field_bits)
              << "block 0x" << std::hex << kBlocks[b].first << " byte " << std::dec << i;
        }
      }
      // Read back: only this id changed, and it reads the largest value when it is readable.
      std::vector<u8> want = reads;
      if (p.readable) want[SlotOf(p.id)] = static_cast<u8>(Largest(p));
      EXPECT_EQ(ReadAll(), want);
    }
    look_rig::TakeSent();
  });
}

TEST(SettingsStore, ValuesAreCutToTheFieldAndTheLineChoosesTheMelody) {
  OnImage([] {
    struct Case {
      const char* name;
      u32 id;
      u8 write, read;
    } cases[] = {
        {"speaker volume 7 in three bits", 1, 7, 7},
        {"speaker volume 9 in three bits", 1, 9, 1},
        {"key lock 1 (automatic)", 39, 1, 1},
        {"quiet mode kind 3 in one bit", 35, 3, 1},
        {"text language 2", 19, 2, 2},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      u8 v = c.write;
      set1_1write_eeprom(c.id, &v);
      EXPECT_EQ(*set1_0read_eeprom(c.id), c.read);
    }
    EXPECT_EQ(gv_quiet_mode_vib_mute, 1);
    u8 v = 1;
    set1_1write_eeprom(36, &v);
    EXPECT_EQ(gv_ExtraTone, 1);
    // Id 2: line 1's melody (bits 31-26) unless line 2 is selected (bits 25-20).
    u8* sound = hfd2_30ReadBlockNameInRamImage(kSound);
    sound[0] = 5 << 2;                    // line 1: 5
    sound[1] = (sound[1] & 0x0F) | 0x90;  // line 2: bits 25-20 = 9
    EXPECT_EQ(*set1_0read_eeprom(2), 5);
    gv_selected_line = 2;
    EXPECT_EQ(*set1_0read_eeprom(2), 9);
    v = 33;
    set1_1write_eeprom(2, &v);
    EXPECT_EQ(sound[0] >> 2, 5) << "line 1 kept";
    EXPECT_EQ(((sound[0] & 3) << 4) | (sound[1] >> 4), 33);
    // The predictive-text mode accessors are id 21.
    v = 3;
    set1_1write_eepromT9(&v);
    EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(kPhone)[71], 3);
    EXPECT_EQ(set1_0read_eepromT9(), 3);
  });
}

TEST(SettingsStore, UnknownIdsAnswerZeroAndWriteNothing) {
  OnImage([] {
    const auto before = Images();
    for (u32 id : {10u, 11u, 23u, 27u, 29u, 30u, 43u, 200u}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(*set1_0read_eeprom(id), 0);
      EXPECT_TRUE(Reported(SET_ERR_READ_UNKNOWN_ID | id));
    }
    for (u32 id : {3u, 4u, 5u, 6u, 10u, 11u, 23u, 27u, 29u, 30u, 43u}) {
      SCOPED_TRACE(id);
      u8 v = 1;
      set1_1write_eeprom(id, &v);
      EXPECT_TRUE(Reported(SET_ERR_WRITE_UNKNOWN_ID | id));
    }
    // Id 40 reads 0 and takes a write without a report.
    proc_rig::g_nonBlocking.clear();
    u8 v = 1;
    set1_1write_eeprom(40, &v);
    EXPECT_EQ(*set1_0read_eeprom(40), 0);
    EXPECT_TRUE(proc_rig::g_nonBlocking.empty());
    // Written-only ids read 0.
    EXPECT_EQ(*set1_0read_eeprom(8), 0);
    EXPECT_EQ(Images(), before);
  });
}

TEST(SettingsStore, BeforeTheStoreIsLoadedReadsGiveTheFactoryValuesAndWritesAreRefused) {
  OnImage([] {
    u8* section = hfd2_30ReadBlockNameInRamImage(0x0F00);
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(section + 4), 4), "1234");
    std::memset(section + 4, 0, 4);  // as at the start, before the store read the flash
    struct Case {
      u32 id;
      u8 factory;
    } cases[] = {{0, 4},  {1, 4},  {2, 1},  {7, 1},  {9, 0},  {12, 1}, {14, 1}, {15, 1}, {16, 1},
                 {18, 0}, {19, 0}, {22, 0}, {24, 3}, {31, 1}, {32, 1}, {38, 1}, {39, 1}};
    for (const Case& c : cases) EXPECT_EQ(*set1_0read_eeprom(c.id), c.factory) << "id " << c.id;
    const auto before = Images();
    u8 v = 2;
    set1_1write_eeprom(0, &v);
    EXPECT_TRUE(Reported(SET_ERR_WRITE_NOT_LOADED | 0));
    EXPECT_EQ(Images(), before);
    std::memcpy(section + 4, "1234", 4);
  });
}

// ---- Texts ------------------------------------------------------------------------------------
TEST(SettingsStore, IdentityTextIsTwentyTwoCharactersWithTheVersionDigitsAfterALineFeed) {
  OnImage([] {
    u8* imei = hfd2_30ReadBlockNameInRamImage(0x0100);
    ASSERT_NE(imei, nullptr);
    const std::vector<u8> saved(imei + 8, imei + 16);
    const u8 tac[] = {0x35, 0x12, 0x34}, snr[] = {0x78, 0x90, 0x12};
    std::memcpy(imei + 8, tac, 3);
    imei[11] = 0x56;
    std::memcpy(imei + 12, snr, 3);
    imei[15] = 0x03;
    const std::string text(reinterpret_cast<const char*>(set1_0read_eeprom(3)));
    char version[3];
    std::snprintf(version, sizeof version, "%02x", static_cast<unsigned>(v_hm_FtaSoftwareVersion & 0xFF));
    EXPECT_EQ(text, std::string("351234 56 789012 /3\n") + version);
    EXPECT_EQ(text.size(), 22u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    std::copy(saved.begin(), saved.end(), imei + 8);
  });
}

TEST(SettingsStore, VersionTextsAreTheBuildIdentitysTexts) {
  OnImage([] {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(set1_0read_eeprom(4))), " S/W Version  GK204.05");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(set1_0read_eeprom(5))), " Dev. Version K204WFPTN5 ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(set1_0read_eeprom(6))), " H/W Version REV 0.6");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(set1_0read_eeprom(6))),
              std::string(" ") + a_MAT_FTATestApprovalVersion[2] + " " + a_MAT_FTATestApprovalVersion[3]);
  });
}

TEST(SettingsStore, StrtokKeepsItsOwnPlace) {
  char date[] = "//12/05//2026/";
  std::vector<std::string> got;
  for (char* t = set1_2strtok(date, "/"); t != nullptr; t = set1_2strtok(nullptr, "/")) got.emplace_back(t);
  EXPECT_EQ(got, (std::vector<std::string>{"12", "05", "2026"}));
  EXPECT_EQ(set1_2strtok(nullptr, "/"), nullptr);
  char time[] = "09:41";
  EXPECT_STREQ(set1_2strtok(time, ":"), "09");
  EXPECT_STREQ(set1_2strtok(nullptr, ":"), "41");
  char spaces[] = ":::";
  EXPECT_EQ(set1_2strtok(spaces, ":"), nullptr);
}

// ---- Languages --------------------------------------------------------------------------------
// The save-language request the supervisor got: its body's count and first language.
std::vector<std::pair<int, int>> SavedLanguages() {
  std::vector<std::pair<int, int>> out;
  for (const look_rig::Sent& s : look_rig::TakeSent()) {
    EXPECT_EQ(s.to, PROCESS_SPP);
    EXPECT_EQ(s.op, APPI_PAP_SAVE_LANGUAGE_REQ);
    EXPECT_EQ(s.body.size() + proc_rig::kHeader, 46u);
    // The body behind the application-interface header.
    const std::size_t at = RAP_APPI_HEADER - proc_rig::kHeader;
    if (s.body.size() >= at + 2) out.emplace_back(s.body[at], s.body[at + 1]);
  }
  return out;
}

TEST(SettingsStore, SaveLanguageRequestSendsADisplayLanguageOrEnglish) {
  OnImage([] {
    struct Case {
      u8 code, sent;
    } cases[] = {{5, 1}, {33, 33}, {27, 27}, {26, 26}, {1, 1}, {0, 1}, {255, 1}};
    for (const Case& c : cases) {
      set1_13SendSaveLpReq(c.code);
      EXPECT_EQ(SavedLanguages(), (std::vector<std::pair<int, int>>{{1, c.sent}})) << "code " << int{c.code};
    }
  });
}

// The network-name table's rows of the countries the cases use (dialling code, first language,
// second language), as the table gives them.
void TableRows() {
  net_stub_ClearLanguageRows();
  net_stub_AddLanguageRow({0x62F2, 49, 0, 0});     // 262 Germany
  net_stub_AddLanguageRow({0x32F4, 44, 255, 1});   // 234 United Kingdom
  net_stub_AddLanguageRow({0x25F0, 66, 246, 33});  // 520 Thailand
  net_stub_AddLanguageRow({0x54F2, 84, 255, 26});  // 452 Vietnam
}

TEST(SettingsStore, LanguageResetsChooseTheLanguageAndSaveIt) {
  OnImage([] {
    TableRows();
    u8* imsi = hfd2_30ReadBlockNameInRamImage(0x0F4C);
    u8* phone = hfd2_30ReadBlockNameInRamImage(kPhone);
    ASSERT_NE(imsi, nullptr);
    const std::vector<u8> saved(imsi, imsi + 8);
    const u8 text_language = gv_TextLanguage;
    struct Case {
      const char* name;
      std::function<void()> reset;
      u8 index, code;  // English 0 (1), Malay 1 (27), Vietnamese 2 (26), Thai 3 (33)
    };
    // The IMSI copy starts with the MCC: digit 1 in byte 0's high nibble, digits 2 and 3 in byte 1.
    auto automatic = [imsi](u8 b0, u8 b1) {
      return [imsi, b0, b1] {
        imsi[0] = b0, imsi[1] = b1;
        set1_10AutomaticLanguageReset();
      };
    };
    auto manual = [](u16 code) {
      return [code] {
        ss_stub_SetIntDialCodeForLangReset(code);
        set1_12ManualLanguageReset();
      };
    };
    auto deflt = [](u8 second, u8 first) { return [second, first] { set1_11LangDefault(second, first); }; };
    const Case cases[] = {
        {"default: first code Thai", deflt(1, 33), 3, 33},
        {"default: first code unknown, second Vietnamese", deflt(26, 99), 2, 26},
        {"default: no first code, second Malay", deflt(27, 255), 1, 27},
        {"default: neither", deflt(98, 99), 0, 1},
        {"automatic: 262 (German, not shown)", automatic(0x20, 0x26), 0, 1},
        {"automatic: 234 (second language English)", automatic(0x20, 0x43), 0, 1},
        {"automatic: 520 (Thai as second language)", automatic(0x50, 0x02), 3, 33},
        {"automatic: 452 (Vietnamese)", automatic(0x40, 0x25), 2, 26},
        {"automatic: 901 not in the table", automatic(0x90, 0x10), 0, 1},
        {"manual: 66", manual(66), 3, 33},
        {"manual: 84", manual(84), 2, 26},
        {"manual: 999 not in the table", manual(999), 0, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      gv_TextLanguage = 1;  // Malay before each reset
      phone[69] = 1;
      c.reset();
      EXPECT_EQ(gv_TextLanguage, c.index);
      EXPECT_EQ(phone[69], c.index) << "stored as id 19";
      EXPECT_EQ(SavedLanguages(), (std::vector<std::pair<int, int>>{{1, c.code}}));
    }
    std::copy(saved.begin(), saved.end(), imsi);
    gv_TextLanguage = text_language;
    net_stub_ClearLanguageRows();
    ss_stub_SetIntDialCodeForLangReset(0xFFFF);
  });
}

}  // namespace
