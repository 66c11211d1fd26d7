// The predictive-text host's resources on the booted handset (languages and their
// databases, the user dictionary in parameter block 0x1972, the language index
// of block 0x0F09, key maps, the engine's kernel timers, a field's initial text),
// the browser's predictive text field on the engine, and the bidirectional classes
// against Python's Unicode database.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "edpt9.h"
#include "hfd2blk.h"
#include "hkbd.h"
#include "key_rig.h"
#include "rtkconf.h"

namespace {

constexpr u8 kCaller = PROCESS_WCTR;  // a placeholder process calls the host's functions

using Udb = hee_OrganizerAlarmEtcParam::a_hee_t9user_database;
using Settings = hee_SettingParam::s_hee_PhoneSettings;

struct Booted : key_rig::Rig {
  // Runs fn in a task of the handset and waits for it.
  void in_task(std::function<void()> fn) {
    bool done = false;
    call_in(kCaller, [&] {
      fn();
      done = true;
    });
    settle();
    ASSERT_TRUE(done);
  }
};

u16 Timeout(u32 user) { return static_cast<u16>(user + 1); }
u16 Other(u32) { return 0; }

TEST(PredictiveResources, LanguagesAndTheirDatabases) {
  Booted r;
  r.in_task([] {
    T9ResInit();
    ASSERT_EQ(T9Res_GetNbLangs(), 3);
    u8 utf8[64];
    const u32 codes[] = {0x109, 0x121, 0x11E};
    const char* names[] = {"English", "Indonesian", "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22"};
    const char* shorts[] = {"Eng", "Ind", "Tha"};
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(T9Res_GetLangCode(i), codes[i]);
      ASSERT_NE(T9Res_GetLangName(i, utf8), nullptr);
      EXPECT_STREQ(reinterpret_cast<char*>(utf8), names[i]);
      T9Res_GetShortName(i, utf8);
      EXPECT_STREQ(reinterpret_cast<char*>(utf8), shorts[i]);
      EXPECT_EQ(LangFile[i].TotalSize, LangFile[i].DataSize + 132);
    }
    EXPECT_EQ(T9Res_GetLangName(3, utf8), nullptr);
    EXPECT_EQ(T9Res_GetLangCode(3), 0u);
    EXPECT_EQ(T9Res_GetFileIndex(0x21), 1u);
    EXPECT_EQ(T9Res_GetFileIndex(0x1E), 2u);
    EXPECT_EQ(T9Res_GetFileIndex(0x55), 0u);
    EXPECT_EQ(T9Res_CurrLang, 0x109u);

    // Reads: the tail of a database is cut at its end; a code not in the list reads English.
    u8 buf[64];
    const u32 ind = LangFile[1].DataSize;
    EXPECT_EQ(T9Res_ReadData(0x121, ind - 10, 64, buf), 10u);
    EXPECT_EQ(std::memcmp(buf, LangFile[1].data + ind - 10, 10), 0);
    EXPECT_EQ(T9Res_CurrIndex, 1u);
    EXPECT_EQ(T9Res_ReadData(0x121, ind, 64, buf), 0u);
    EXPECT_EQ(T9Res_ReadData(0x155, 0, 8, buf), 8u);
    EXPECT_EQ(T9Res_CurrIndex, 0u);
    EXPECT_EQ(T9Res_CurrLang, 0x109u);
    EXPECT_EQ(std::memcmp(buf, "PTWL", 4), 0);

    // The default language is the record whose index octet 68 of block 0x0F09 holds.
    u8* s = Settings::ram();
    ASSERT_NE(s, nullptr);
    for (auto [index, code] : std::vector<std::pair<u8, u32>>{{0, 0x109}, {1, 0x121}, {2, 0x11E}, {9, 0x109}}) {
      s[68] = index;
      EXPECT_EQ(T9Res_GetT9DefaultLanguage(), code) << int(index);
    }
    s[68] = 0;
  });
}

TEST(PredictiveResources, UserDictionaryInItsFlashBlock) {
  Booted r;
  static T9UdbInfo u;
  r.in_task([] {
    u8* b = Udb::ram();
    ASSERT_NE(b, nullptr);
    // A block of all 0xFF (never written) is an empty valid dictionary.
    std::vector<u8> ff(T9UDB_SIZE, 0xFF);
    Udb::save(ff.data());
    EXPECT_EQ(T9Res_ReadUdbData(&u), 0);
    EXPECT_EQ(u.wDataSize, T9UDB_SIZE);
    EXPECT_EQ(u.wSymbolClass, T9SYMCLASS_UNICODE);
    EXPECT_EQ(u.wWordCount, 0);
    EXPECT_EQ(u.wDataCheck, 0);
    EXPECT_EQ(u.wUpdateCounter, 0);
    EXPECT_EQ(u.aData[0], 0);
    // Written and read back whole.
    u.wWordCount = 1;
    u.wUpdateCounter = 0x5A3C;
    for (unsigned i = 0; i < sizeof u.aData; ++i) u.aData[i] = static_cast<u8>(i * 7 + 3);
    EXPECT_EQ(T9Res_WriteUdbData(&u), 1);
    EXPECT_EQ(std::memcmp(b, &u, T9UDB_SIZE), 0);
    T9UdbInfo back;
    T9Res_ReadUdbData(&back);
    EXPECT_EQ(std::memcmp(&back, &u, T9UDB_SIZE), 0);
  });
}

TEST(PredictiveResources, KeyMaps) {
  struct Case {
    int phone;
    int t9;     // 0: none
    int multi;  // multi-tap map, 0: none
  };
  const std::vector<Case> cases = {{5, 1, 19},   {7, 2, 2},    {31, 9, 9},   {37, 10, 10}, {41, 19, 12},
                                   {43, 16, 11}, {47, 21, 21}, {53, 22, 22}, {61, 17, 17}, {59, 18, 18},
                                   {2, 20, 20},  {3, 0, 0},    {65, 0, 0},   {0, 0, 0}};
  for (const auto& c : cases) {
    u16 k = 0xFFFF;
    EXPECT_EQ(PhoneKey2T9Key(c.phone, &k), c.t9 != 0) << c.phone;
    if (c.t9 != 0) {
      EXPECT_EQ(k, c.t9) << c.phone;
    }
    EXPECT_EQ(PhoneKey2T9MultiTapKey(c.phone, &k), c.multi != 0) << c.phone;
    if (c.multi != 0) {
      EXPECT_EQ(k, c.multi) << c.phone;
    }
  }
  struct Target {
    u8 key, digit;
    int phone;  // 0: none
  };
  const std::vector<Target> targets = {
      {KBD_DIGIT, 1, 5},     {KBD_DIGIT, 9, 31}, {KBD_DIGIT, 10, 37}, {KBD_DIGIT, 11, 0}, {KBD_HASH, 0, 41},
      {KBD_STAR, 0, 43},     {KBD_CANCEL, 0, 2}, {KBD_CLEAR, 0, 2},   {KBD_UP, 0, 59},    {KBD_SOFTKEY2, 0, 65},
      {KBD_SOFTKEY1, 0, 83}, {KBD_SEND, 0, 83},  {KBD_INT, 0, 83},    {KBD_NO_KEY, 0, 0}};
  for (const auto& t : targets) {
    int p = -1;
    EXPECT_EQ(TargetToT9Key(t.key, t.digit, &p), t.phone != 0) << int(t.key) << "/" << int(t.digit);
    if (t.phone != 0) {
      EXPECT_EQ(p, t.phone);
    }
  }
}

TEST(PredictiveResources, EngineTimersOnTheKernel) {
  Booted r;
  r.in_task([] {
    const t_TimerID id = RequestTimer(0, 1000, Timeout, 41);
    EXPECT_EQ(id, Rtk_TimerId(Rtk_Identity(0, PROCESS_EDP), 0x37FF));
    // ((1,000 × 1,000) ÷ 4,615) ÷ 2 + 1 ticks; the kernel counts the tick under way on top.
    static_assert(Edp_T9Ticks(1000) == 109 && Edp_T9Ticks(100) == 11);
    EXPECT_EQ(RtkTimerExtractValue(id), 109u + 1);
    EXPECT_EQ(FindTimerID(Timeout), id);
    EXPECT_EQ(FindTimer(Other), nullptr);
    EXPECT_EQ(ActivateTimer(id), 42);  // the handler with its user value; a one-shot record goes
    EXPECT_EQ(FindTimer(Timeout), nullptr);
    EXPECT_EQ(ActivateTimer(id), 0);
    RequestTimer(0, 100, Timeout, 0);
    EXPECT_EQ(RtkTimerExtractValue(id), 11u + 1);
    T9Timer_s stray{};
    EXPECT_EQ(RemoveTimer(&stray), 0);
    EXPECT_EQ(RemoveTimer(FindTimer(Timeout)), 1);
    EXPECT_EQ(gpTimer, nullptr);
    EXPECT_EQ(RtkTimerExtractValue(id), 0u);  // stopped
  });
}

u32 v_Fired = 0;
u16 Fired(u32 user) {
  v_Fired = user;
  return 0;
}

TEST(PredictiveResources, EditorProcessStartsTheResourcesAndRunsTheEngineTimer) {
  Booted r;
  EXPECT_EQ(T9Res_GetNbLangs(), 3);  // read at the editor process's start
  EXPECT_EQ(HostUdb.wDataSize, T9UDB_SIZE);
  EXPECT_EQ(HostUdb.wSymbolClass, T9SYMCLASS_UNICODE);
  r.call_in(kCaller, [] { RequestTimer(0, 1000, Fired, 7); });
  r.run_ticks(105);
  EXPECT_EQ(v_Fired, 0u);
  r.run_ticks(10);  // the editor process got the timer message and ran the record's handler
  EXPECT_EQ(v_Fired, 7u);
  EXPECT_EQ(gpTimer, nullptr);
}

TEST(PredictiveResources, InitialTextIsCutToTheFieldsMaximum) {
  struct Case {
    const char* text;
    u16 max;
    std::u16string kept;
  };
  const std::vector<Case> cases = {{"hello world", 5, u"hello"},
                                   {"h\xC3\xA9llo", 10, u"h\u00E9llo"},
                                   {"\xE0\xB8\x81\xE0\xB8\x82x", 2, u"\u0E01\u0E02"},
                                   {"a\xE0\xB8", 4, u"a??"},           // a cut sequence: one '?' per octet
                                   {"\xF0\x9F\x98\x80", 8, u"????"}};  // beyond UCS-2
  for (const auto& c : cases) {
    u16 text[32] = {};
    T9FieldInfo f{};
    f.psTxtBuf = text;
    f.nBufLenMax = c.max;
    CurFieldInfo = &f;
    EXPECT_EQ(T9PutInitText(reinterpret_cast<const u8*>(c.text)), 1);
    EXPECT_EQ(f.nBufLen, c.kept.size());
    EXPECT_EQ(f.nCursor, c.kept.size());
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text), f.nBufLen), c.kept);
    EXPECT_EQ(text[f.nBufLen], u' ');
    EXPECT_EQ(text[f.nBufLen + 1], 0);
    CurFieldInfo = nullptr;
  }
}

// ---- The browser's field ---------------------------------------------------------------------
std::string Word(u16 (*get)(u8*)) {
  u8 out[3 * T9_WORD_MAX + 1] = {};
  const u16 n = get(out);
  return std::string(reinterpret_cast<char*>(out), n);
}

TEST(BrowserTextField, WordsFromKeys) {
  Booted r;
  r.in_task([] {
    EXPECT_EQ(T9AddKey(2), T9W_NOT_READY);
    T9ResInit();
    ASSERT_EQ(T9Init(0x09, nullptr, 0), 1);
    EXPECT_EQ(T9GetFirstWord(nullptr), 0);  // no key typed
    struct Case {
      u16 key;
      u16 result;
    };
    for (const Case& c : std::vector<Case>{{0, 16}, {11, 16}, {21, 16}, {0x8B, 16}, {4, 0}, {6, 0}, {6, 2}, {3, 0}})
      EXPECT_EQ(T9AddKey(c.key), c.result) << c.key;
    EXPECT_EQ(Word(T9GetFirstWord), "good");
    EXPECT_EQ(Word(T9GetNextWord), "home");
    std::vector<std::string> seen = {"good", "home"};
    for (std::string w; !(w = Word(T9GetNextWord)).empty();) seen.push_back(w);
    EXPECT_EQ(seen.size(), T9_gsFieldInfo.nTotObjCnt);  // 0 once the candidates wrapped
    EXPECT_EQ(Word(T9GetFirstWord), "good");
    // Clear takes a key back; 127 empties the word.
    EXPECT_EQ(T9AddKey(20), T9W_NO_WORD);  // 466 is no word of the list
    EXPECT_EQ(T9AddKey(127), 0);
    EXPECT_EQ(T9_gsFieldInfo.nBufLen, 0);
    EXPECT_EQ(T9AddKey(20), T9W_NOTHING);
    // Bit 7: shift and the key.
    EXPECT_EQ(T9AddKey(0x84), 0);
    for (u16 k : {6, 6, 3}) T9AddKey(k);
    EXPECT_EQ(Word(T9GetFirstWord), "Good");
    // UCS-2 output: characters.
    EXPECT_EQ(T9CharOutMode(3), 0);
    EXPECT_EQ(T9CharOutMode(1), 1);
    u16 ucs[T9_WORD_MAX];
    EXPECT_EQ(T9GetFirstWord(reinterpret_cast<u8*>(ucs)), 4);
    EXPECT_EQ(ucs[0], u'G');
    EXPECT_EQ(T9GetAmbigKey('h'), 4);
    EXPECT_EQ(T9GetAmbigKey('#'), 127);
    EXPECT_EQ(T9AddWords(reinterpret_cast<const u8*>("abc"), 3), 0);  // no user dictionary
    EXPECT_EQ(T9Terminate(), 1);
    EXPECT_EQ(T9AddKey(2), T9W_NOT_READY);
  });
}

TEST(BrowserTextField, AddWordsSplitsRunsOf32Letters) {
  Booted r;
  r.in_task([] {
    T9ResInit();
    static T9UdbInfo udb;
    std::memset(&udb, 0, sizeof udb);
    udb.wSymbolClass = T9SYMCLASS_UNICODE;
    ASSERT_EQ(T9Init(0x09, &udb, T9UDB_SIZE), 1);
    EXPECT_EQ(udb.wDataSize, T9UDB_SIZE);
    const std::string text = std::string(40, 'a') + " zq#x";
    EXPECT_EQ(T9AddWords(reinterpret_cast<const u8*>(text.data()), static_cast<u16>(text.size())), 1);
    // Words of 32 and 8 letters, then "zq" and "x" (the space and '#' are on no key).
    std::vector<unsigned> lengths;
    for (u32 pos = 0, w = 0; w < udb.wWordCount; ++w) {
      lengths.push_back(udb.aData[pos]);
      pos += 1 + 3u * udb.aData[pos];
    }
    EXPECT_EQ(lengths, (std::vector<unsigned>{32, 8, 2, 1}));
    EXPECT_EQ(T9_gsFieldInfo.nBufLen, 0);
    // The learnt word comes back by its keys.
    for (u16 k : {9, 7}) T9AddKey(k);
    EXPECT_EQ(Word(T9GetFirstWord), "zq");
    T9Terminate();
  });
}

// ---- Bidirectional classes -------------------------------------------------------------------
// The classes Python's Unicode database gives (current version, or the 3.2.0 one) for each code.
std::map<u16, std::string> PythonClasses(const std::vector<u16>& codes, bool v3_2) {
  std::ostringstream py;
  py << "import unicodedata as u\nd=u.ucd_3_2_0 if " << (v3_2 ? "True" : "False") << " else u\n";
  py << "for c in [";
  for (u16 c : codes) py << c << ",";
  py << "]: print(c, d.bidirectional(chr(c)) or '-')\n";
  const std::string path = ::testing::TempDir() + "/bidi_peer_" + std::to_string(getpid()) + ".py";
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(py.str().c_str(), f);
  std::fclose(f);
  std::map<u16, std::string> out;
  FILE* p = popen(("python3 " + path).c_str(), "r");
  if (p == nullptr) return out;
  unsigned c;
  char name[8];
  while (std::fscanf(p, "%u %7s", &c, name) == 2) out[static_cast<u16>(c)] = name;
  pclose(p);
  return out;
}

const std::map<std::string, u8> kNames = {{"ON", 0},   {"L", 1},  {"R", 2},    {"AN", 3},   {"EN", 4},   {"AL", 5},
                                          {"NSM", 6},  {"CS", 7}, {"ES", 8},   {"ET", 9},   {"BN", 10},  {"S", 11},
                                          {"WS", 12},  {"B", 13}, {"RLO", 14}, {"RLE", 15}, {"LRO", 16}, {"LRE", 17},
                                          {"PDF", 18}, {"-", 1}};  // unassigned: L

// The table's own classes where it differs from the databases: the marks of class 18, and the
// Mongolian variation selectors (BN before 3.2).
int Exception(u16 c) {
  for (u16 m : {0x0300, 0x0301, 0x0303, 0x0309, 0x0323, 0x0340, 0x0341, 0x0E3A})
    if (c == m) return 18;
  if (c >= 0x0E47 && c <= 0x0E4E) return 18;
  if (c >= 0x180B && c <= 0x180D) return BIDI_CT_BN;
  return -1;
}

TEST(BidiClasses, SamplesAgainstPython) {
  const std::vector<u16> samples = {0x05D0, 0x0627, 0x0660, 0x06F0, 0x200F, 0xFEFF, 0x202A, 0x0301,
                                    0x0302, 0x0378, 0x0041, 0x0031, 0x0020, 0x000A, 0x0E01, 0x0E47};
  const auto py = PythonClasses(samples, false);
  ASSERT_EQ(py.size(), samples.size()) << "python3 with unicodedata is needed";
  const std::map<u16, u8> want = {
      {0x05D0, BIDI_CT_R},  {0x0627, BIDI_CT_AL},  {0x0660, BIDI_CT_AN}, {0x06F0, BIDI_CT_EN},  {0x200F, BIDI_CT_R},
      {0xFEFF, BIDI_CT_BN}, {0x202A, BIDI_CT_LRE}, {0x0301, 18},         {0x0302, BIDI_CT_NSM}, {0x0378, BIDI_CT_L}};
  for (u16 c : samples) {
    const int e = Exception(c);
    const u8 expected = e >= 0 ? static_cast<u8>(e) : kNames.at(py.at(c));
    EXPECT_EQ(GetBidiCharType(c, 0), expected) << std::hex << c << " " << py.at(c);
    if (want.count(c)) {
      EXPECT_EQ(expected, want.at(c)) << std::hex << c;
    }
  }
}

TEST(BidiClasses, WholePlaneAgainstTheUnicode32Database) {
  std::vector<u16> all(0x10000);
  for (u32 c = 0; c < 0x10000; ++c) all[c] = static_cast<u16>(c);
  const auto py = PythonClasses(all, true);
  ASSERT_EQ(py.size(), all.size()) << "python3 with unicodedata is needed";
  unsigned wrong = 0;
  for (u32 c = 0; c < 0x10000; ++c) {
    const int e = Exception(static_cast<u16>(c));
    const u8 expected = e >= 0 ? static_cast<u8>(e) : kNames.at(py.at(static_cast<u16>(c)));
    if (GetBidiCharType(static_cast<u16>(c), 0) != expected && ++wrong < 10)
      ADD_FAILURE() << std::hex << c << " " << py.at(static_cast<u16>(c));
  }
  EXPECT_EQ(wrong, 0u);
  // The values the older database held that the Unicode 3.2 one changed are among them.
  for (auto [c, t] : std::vector<std::pair<u16, u8>>{{0x002F, BIDI_CT_ES},
                                                     {0x002B, BIDI_CT_ET},
                                                     {0x00A0, BIDI_CT_CS},
                                                     {0x00AD, BIDI_CT_ON},
                                                     {0x202F, BIDI_CT_WS},
                                                     {0x2460, BIDI_CT_EN},
                                                     {0x24EA, BIDI_CT_EN},
                                                     {0x070F, BIDI_CT_BN}})
    EXPECT_EQ(GetBidiCharType(c, 0), t) << std::hex << c;
}

TEST(BidiClasses, BufferOperationsAndTestValues) {
  EXPECT_EQ(GetBidiCharType('a', 1), BIDI_CT_L);
  EXPECT_EQ(GetBidiCharType('B', 1), BIDI_CT_AL);
  EXPECT_EQ(GetBidiCharType('Q', 1), BIDI_CT_R);
  EXPECT_EQ(GetBidiCharType('7', 1), BIDI_CT_AN);
  EXPECT_EQ(GetBidiCharType('~', 1), BIDI_CT_PDF);
  EXPECT_EQ(GetBidiCharType('B', 0), BIDI_CT_L);
  EXPECT_EQ(TypesFromChar[0x3C] /* '<' */, BIDI_CT_RLM);
  EXPECT_EQ(StrongestBidiType(BIDI_CT_EN, BIDI_CT_R), BIDI_CT_R);
  EXPECT_EQ(StrongestBidiType(BIDI_CT_LRE, BIDI_CT_R), BIDI_CT_LRE);
  EXPECT_EQ(StrongestBidiType(BIDI_CT_EN, BIDI_CT_CS), BIDI_CT_EN);
  const u16 text[] = {'1', ' ', 0x05D0, 'a'};
  EXPECT_EQ(GetBidiBuffType(text, 4, 0, BIDI_CT_ON), BIDI_CT_R);
  EXPECT_EQ(GetBidiBuffType(text, 2, 0, BIDI_CT_ON), BIDI_CT_ON);
  u8 types[4];
  BuffToBidiTypes(types, text, 4, 0);
  EXPECT_EQ(std::vector<u8>(types, types + 4), (std::vector<u8>{BIDI_CT_EN, BIDI_CT_WS, BIDI_CT_R, BIDI_CT_L}));
  EXPECT_EQ(GetLineBreakCharType(0x05D0), LBRK_CT_AL);
}

}  // namespace
