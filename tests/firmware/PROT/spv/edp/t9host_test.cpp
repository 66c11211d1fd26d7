// The predictive-text host of the letter editors on the booted handset: the input
// modules key by key (digits, phone numbers, multi-tap letters, case, symbols,
// cursor over combined characters), the host's key path, timer and text
// operations, and the letter editors in the editor process (mode cycle stored in
// the settings, clear in an empty editor, remaining room in the editor's coding).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "edp_rig.h"
#include "edpt9h.h"
#include "hfd2blk.h"
#include "hkbd.h"
#include "key_rig.h"
#include "look_editor.h"
#include "mg4.h"
#include "mg4_steer.h"
#include "mg4send.h"
#include "spvmsgi.h"
#include "rtkconf.h"

namespace {

using Settings = hee_SettingParam::s_hee_PhoneSettings;
using Booted = edp_rig::KeyEditor;

void SetSetting(u16 octet, u8 value) {
  u8 b[Settings::length];
  std::memcpy(b, Settings::ram(), sizeof b);
  b[octet] = value;
  Settings::save(b);
}

// An editor record of the letter editors with its text buffer, as the editor process makes one.
struct Editor {
  t_edp_EditorDef e{};
  std::vector<char> text;
  Editor(u8 type, u16 max, const std::string& init = "", u8 mask = 3, u8 conv = 0) {
    e.v_EditorType = type;
    e.v_MaxLength = max;
    e.v_MaskType = mask;
    e.v_ConvType = conv;
    e.v_TextSize = static_cast<u16>(3 * max + 9);
    text.assign(e.v_TextSize, 0);
    std::memcpy(text.data(), init.data(), init.size());
    e.p_EditResult = text.data();
    EXPECT_EQ(T9Initialize(&e, reinterpret_cast<const u8*>(text.data())) & 0xFFBF, 0);  // 0 or 42
  }
  ~Editor() { T9Destroy(&e); }
};

std::string FieldText() {
  std::string s;
  u8 out[4];
  for (u16 i = 0; i < T9GetBufferLength(); ++i) {
    const u16 n = ConvertUCS2toUTF8(&T9GetBuffer()[i], 1, out);
    s.append(reinterpret_cast<char*>(out), n);
  }
  return s;
}

int KeyOf(const std::string& k) {
  static const std::vector<std::pair<std::string, int>> names = {
      {"1", T9PK_1},     {"2", T9PK_2},    {"3", T9PK_3},     {"4", T9PK_4},  {"5", T9PK_5},    {"6", T9PK_6},
      {"7", T9PK_7},     {"8", T9PK_8},    {"9", T9PK_9},     {"0", T9PK_0},  {"#", T9PK_HASH}, {"*", T9PK_STAR},
      {"C", T9PK_CLEAR}, {"L", T9PK_LEFT}, {"R", T9PK_RIGHT}, {"U", T9PK_UP}, {"D", T9PK_DOWN}, {"S2", T9PK_SOFT2}};
  for (const auto& [n, v] : names)
    if (n == k) return v;
  ADD_FAILURE() << "no key " << k;
  return 0;
}
// Keys through the current module: "x" short, "long:x" held, "tick" the engine's timer fires.
int Keys(const std::vector<std::string>& keys) {
  int r = 0;
  for (const std::string& k : keys) {
    const MODULE* m = CurPhoneState->Module;
    if (k == "tick")
      ActivateTimer(v_edp_T9TimerID);
    else if (k.rfind("long:", 0) == 0)
      r = m->HandlePressHoldButton(KeyOf(k.substr(5)));
    else
      r = m->HandleButtonUp(KeyOf(k));
  }
  return r;
}
// An empty user dictionary in block 0x1972.
void EmptyUserDictionary() {
  T9UdbInfo empty{};
  empty.wDataSize = T9UDB_SIZE;
  empty.wSymbolClass = T9SYMCLASS_UNICODE;
  T9Res_WriteUdbData(&empty);
}
u32 HostTimers() {
  u32 n = 0;
  for (T9Timer_s* t = gpTimer; t != nullptr; t = t->next) ++n;
  return n;
}

TEST(PredictiveHost, ModeTable) {
  struct Row {
    const char* what;
    u8 type;
    u16 max;
    const char* init;
    std::vector<std::string> keys;
    const char* text;
    u16 cursor;
  };
  const Row rows[] = {
      // The digit module overwrites the character under the cursor and keeps the end.
      {"digits overwrite", EDP_T9_DIGIT_MODE, 10, "", {"1", "2", "3", "L", "L", "9"}, "193", 2},
      {"digit at the maximum", EDP_T9_DIGIT_MODE, 2, "", {"1", "2", "3"}, "12", 2},
      // Phone numbers: a long 0 turns the 0 just typed into '+', a long hash '/' and a long star 'P'.
      {"long 0 is +", EDP_T9_PHONENUM_MODE, 20, "", {"0", "long:0", "4", "4"}, "+44", 3},
      {"long star is P, long hash /", EDP_T9_PHONENUM_MODE, 20, "", {"1", "*", "long:*", "#", "long:#"}, "1P/", 3},
      {"inside the number digits are inserted", EDP_T9_PHONENUM_MODE, 20, "", {"1", "2", "L", "5"}, "152", 2},
      // Multi-tap English: a, b, c, 2 and back to a; the timer takes the letter.
      {"key 2 four times", EDP_T9_ABC_MODE, 20, "", {"2", "2", "2", "2"}, "2", 1},
      {"key 2 five times", EDP_T9_ABC_MODE, 20, "", {"2", "2", "2", "2", "2"}, "a", 1},
      {"two letters on one key", EDP_T9_ABC_MODE, 20, "", {"2", "tick", "2", "2"}, "ab", 2},
      // Star: shift makes the next letter a capital.
      {"star then a letter", EDP_T9_ABC_MODE, 20, "", {"*", "4", "tick", "4", "4"}, "Gh", 2},
      {"a capital cycles on", EDP_T9_ABC_MODE, 20, "", {"*", "7", "7", "tick", "9"}, "Qw", 2},
      // The number module inserts digits; a long 0 is '+'.
      {"numbers", EDP_T9_MMS_NUM_MODE, 20, "", {"1", "long:0", "#", "*"}, "1+#*", 4},
      // Predictive letters: 4, 6, 6, 3 give "good", next gives "home".
      {"predictive", EDP_T9_MODE, 20, "", {"S2"}, "", 0},
  };
  Booted r;
  r.in_task([&] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 1);
    SetSetting(EDP_T9_LANG_OCTET, 0);
    for (const Row& row : rows) {
      if (std::string(row.what) == "predictive") continue;
      Editor ed(row.type, row.max, row.init);
      Keys(row.keys);
      EXPECT_EQ(FieldText(), row.text) << row.what;
      EXPECT_EQ(T9GetCursorPos(), row.cursor) << row.what;
    }
    Editor p(EDP_T9_MODE, 20);
    EXPECT_EQ(GetCurModule(), ENGLISH_T9_MODULE);
    Keys({"4", "6", "6", "3"});
    EXPECT_EQ(FieldText(), "good");
    EXPECT_EQ(Keys({"D"}), T9R_TEXT);
    EXPECT_EQ(FieldText(), "home");
  });
}

TEST(PredictiveHost, StarCyclesTheCaseExceptWhereThereIsNone) {
  Booted r;
  r.in_task([] {
    Editor ed(EDP_T9_ABC_MODE, 20);
    const u32 kCase = T9STATESHIFT | T9STATECAPS;
    EXPECT_EQ(T9GetMode() & kCase, 0u);
    const u32 expected[] = {T9STATESHIFT, T9STATECAPS, 0};
    for (u32 want : expected) {
      EXPECT_EQ(Keys({"*"}), T9R_CASE);
      EXPECT_EQ(T9GetMode() & kCase, want);
    }
    // Hebrew and Arabic have no letter case: star only beeps (the refusal tone).
    for (u16 lang : {u16{0x10D}, u16{0x101}}) {
      SetT9Language(lang);
      T9KeyTone = 255;
      EXPECT_EQ(Keys({"*"}), T9R_QUIET);
      EXPECT_EQ(T9KeyTone, 86);
      EXPECT_EQ(T9GetMode() & kCase, 0u);
    }
    // Thai has no letter case: star is a multi-tap key of its own there.
    SetT9Language(0x11E);
    EXPECT_EQ(T9GetMode() & kCase, 0u);
    T9KeyTone = 255;
    Keys({"*"});
    EXPECT_EQ(T9GetMode() & kCase, 0u);
  });
}

TEST(PredictiveHost, MultiTapMapsEnglishAndGsm) {
  // The letters the host answers the engine's symbol request with, first press (0) onwards.
  auto cycle = [](u16 lang, u16 key, int n) {
    T9FieldInfo f{};
    f.nLdbNum = lang;
    std::vector<u16> out;
    T9Request q{};
    q.mType = T9REQSYMBOL;
    q.data.symbol = {key, 0};
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(GetNextSymOnKey(&f, &q), T9STATNONE);
      out.push_back(q.data.symbol.sSymbol);
    }
    return out;
  };
  EXPECT_EQ(cycle(0x109, 2, 5), (std::vector<u16>{'a', 'b', 'c', '2', 'a'}));
  EXPECT_EQ(cycle(0x121, 2, 11), (std::vector<u16>{'a', 'b', 'c', 0xE4, 0xE0, 0xE5, 0xE6, 0xE7, 0x393, '2', 'a'}));
  EXPECT_EQ(cycle(0x121, 7, 9), (std::vector<u16>{'p', 'q', 'r', 's', 0xDF, 0x3A3, 0x39E, '7', 'p'}));
}

// The messaging editor limited to the GSM alphabet takes its letters and symbols from the GSM maps,
// also in another language than English.
TEST(PredictiveHost, TheGsmLimitedMessagingEditorUsesTheGsmMaps) {
  Booted r;
  r.in_task([] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 0);
    SetSetting(EDP_T9_LANG_OCTET, 1);  // Indonesian
    gv_SmsMmsCharacterSupportIndex = 0;
    {
      Editor ed(EDP_T9_MAGIC4, 20, "", 3);
      ASSERT_EQ(GetCurModule(), ENGLISH_SP_MODULE);
      EXPECT_EQ(T9GetLanguage() & 0xFF, 0x21);
      Keys({"2", "2", "2", "2"});
      EXPECT_EQ(FieldText(), "\xC3\xA4");  // ä
      ASSERT_EQ(ChangeT9Mode(SYMBOLS_MODULE), 1);
      Keys({"U"});  // page 5: ¿ ¡ ¤ and no more
      u8 out[4];
      EXPECT_EQ(GetSym(2, out), 0xA4);
      EXPECT_EQ(GetSym(3, out), ' ');
    }
    gv_SmsMmsCharacterSupportIndex = 1;
    SetSetting(EDP_T9_LANG_OCTET, 0);
  });
}

TEST(PredictiveHost, GsmReplacementsOfOtherCharacters) {
  // GSM 03.38's default alphabet keeps its characters; the others lose their accents, small Greek
  // letters become capitals (or the Latin capital of the same shape); CJK has no replacement.
  const std::pair<u16, u16> rows[] = {{'a', 'a'},       {0x393, 0x393}, {0xE9, 0xE9},   {0xC1, 'A'},
                                      {0x107, 'c'},     {0x3B3, 0x393}, {0x3B1, 'A'},   {0xAB, '<'},
                                      {0xF7, '/'},      {'`', '\''},    {0x2019, '\''}, {0x4E00, 0xFFFF},
                                      {0x0301, 0xFFFF}, {0x0159, 'r'},  {0x3C2, 0x3A3}};
  for (const auto& [in, out] : rows) EXPECT_EQ(UnicodeToGSM(in), out) << std::hex << in;
  T9FieldInfo f{};
  u16 c = 0xC1;
  f.wSymbolClass = T9SYMCLASS_UNICODE;
  EXPECT_EQ(T9ConvertChar(&f, &c), T9STATNONE);
  EXPECT_EQ(c, 'A');
  c = 0x4E00;
  EXPECT_EQ(T9ConvertChar(&f, &c), T9STAT_NO_CHAR);
  f.wSymbolClass = T9SYMCLASS_GSM;
  EXPECT_EQ(T9ConvertChar(&f, &c), T9STATNONE);
  EXPECT_EQ(c, 0x4E00);
  f.wSymbolClass = 2;
  EXPECT_EQ(T9ConvertChar(&f, &c), T9STATERROR);
}

TEST(PredictiveHost, SymbolsAndTheirPages) {
  Booted r;
  r.in_task([] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 1);
    Editor ed(EDP_T9_MODE, 3, "ab");
    ASSERT_EQ(ChangeT9Mode(SYMBOLS_MODULE), 1);
    EXPECT_EQ(GetSymCurPage(), 0);
    // Up on the first page shows the fifth.
    EXPECT_EQ(Keys({"U"}), T9R_CURSOR);
    EXPECT_EQ(GetSymCurPage(), 4);
    EXPECT_EQ(Keys({"D", "D", "D", "D"}), T9R_CURSOR);
    EXPECT_EQ(GetSymCurPage(), 3);
    // Page 4 key 1 is the euro sign, 3 octets: one character of room is not enough.
    EXPECT_EQ(Keys({"1"}), 0);
    EXPECT_EQ(FieldText(), "ab");
    EXPECT_EQ(GetIndex(), 255);
    EXPECT_EQ(Keys({"2"}), T9R_TEXT);
    EXPECT_EQ(FieldText(), "ab$");
    EXPECT_EQ(GetIndex(), 1);
    // A long star goes back to the module before the symbols.
    Keys({"long:*"});
    EXPECT_EQ(GetCurModule(), ENGLISH_T9_MODULE);
  });
}

TEST(PredictiveHost, CursorMovesByDisplayCell) {
  Booted r;
  r.in_task([] {
    struct Row {
      const char* text;
      std::vector<u16> cursors;  // after each left from the end
    } rows[] = {
        {"e\xCC\x81x", {2, 0}},                            // e + combining acute, x
        {"\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB8\x82", {2, 0}},  // ก + sara i, ข
        {"ab", {1, 0}},
    };
    for (const Row& row : rows) {
      Editor ed(EDP_T9_ABC_MODE, 20, row.text);
      for (u16 want : row.cursors) {
        EXPECT_EQ(Keys({"L"}), T9R_CURSOR) << row.text;
        EXPECT_EQ(T9GetCursorPos(), want) << row.text;
      }
      Keys({"R"});
      EXPECT_EQ(T9GetCursorPos(), row.cursors.size() == 2 && row.cursors[0] == 2 ? 2 : 1) << row.text;
    }
    EXPECT_TRUE(phonal_IsCompositeChar(0x0301, 'e'));
    EXPECT_FALSE(phonal_IsCompositeChar(0x0301, '.'));
    EXPECT_FALSE(phonal_IsCompositeChar(0x0E34, 'a'));  // a Thai mark never joins a non-Thai leader
    EXPECT_TRUE(phonal_IsDeadChar(0x0E48));
    EXPECT_FALSE(phonal_IsDeadChar(0x0E01));
  });
}

TEST(PredictiveHost, KeyPathTimersAndText) {
  Booted r;
  r.in_task([] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 1);
    {
      // "end." then the space key: the next word starts in upper case without the star key.
      Editor ed(EDP_T9_MODE, 30, "end.");
      EXPECT_EQ(T9GetMode() & T9STATESHIFT, 0u);
      Keys({"#"});
      EXPECT_NE(T9GetMode() & T9STATESHIFT, 0u);
      Keys({"4", "6", "6", "3"});
      EXPECT_EQ(FieldText(), "end. Good");
      EXPECT_EQ(edp4_GetCursorType(&ed.e), 3);  // a word under composition
      // A change to the current module does nothing and runs no handler.
      ResetStateChange();
      EXPECT_EQ(ChangeT9Mode(GetCurModule()), 0);
      EXPECT_EQ(GetStateChange(), 0);
    }
    {
      // A second timer request replaces the first: one engine timer at a time.
      Editor ed(EDP_T9_ABC_MODE, 20);
      const u32 before = HostTimers();
      Keys({"2"});
      EXPECT_EQ(GetT9KeyState(), 1);
      EXPECT_EQ(edp4_GetCursorType(&ed.e), 2);  // a pending letter
      EXPECT_EQ(HostTimers(), before + 1);
      Keys({"3"});
      EXPECT_EQ(HostTimers(), before + 1);
      EXPECT_EQ(FieldText(), "ad");
      RemoveT9Timer();
      EXPECT_EQ(GetT9KeyState(), 0);
      EXPECT_EQ(edp4_GetCursorType(&ed.e), 1);
      t_edp_EditorDef other{};
      EXPECT_EQ(edp4_GetCursorType(&other), 255);
    }
    {
      // Held hash: from the numbers back to the module before them (the letters when there was
      // none), and from any other module to the numbers.
      Editor ed(EDP_T9_MMS_NUM_MODE, 20);
      ASSERT_EQ(GetCurModule(), NUMBER_MODULE);
      const int expected[] = {ENGLISH_SP_MODULE, NUMBER_MODULE, ENGLISH_SP_MODULE};
      for (int want : expected) {
        EXPECT_EQ(Keys({"long:#"}), T9R_MODE);
        EXPECT_EQ(GetCurModule(), want);
      }
    }
    {
      // Insertions stop at the field's maximum; put at the maximum is refused.
      Editor ed(EDP_T9_DIGIT_MODE, 5, "abc");
      const u16 xyz[] = {'x', 'y', 'z', 0};
      EXPECT_EQ(T9InsertText(xyz, 0), 2);
      EXPECT_EQ(FieldText(), "abcxy");
      EXPECT_EQ(T9GetBuffer()[5], ' ');
      EXPECT_EQ(T9GetBuffer()[6], 0);
      EXPECT_EQ(PutT9Char('q'), 0);
      // The field's maximum never grows past its buffers.
      T9SetBufferLengthMax(500);
      EXPECT_EQ(T9GetBufferLengthMax(), 5);
      // A field whose auxiliary language data is attached refuses deallocation.
      T9GetFieldInfo()->uLangData = T9GetFieldInfo();
      EXPECT_EQ(DeallocateT9(), 0);
      T9GetFieldInfo()->uLangData = nullptr;
    }
  });
}

TEST(PredictiveHost, RemainingRoomByConversion) {
  Booted r;
  r.in_task([] {
    struct Row {
      u8 lang_index;
      u8 conv;
      u16 max;
      const char* text;
      s16 remain;
    } rows[] = {
        {2, 1, 30, "\xE0\xB8\x81\xE0\xB8\x82\xE0\xB8\x83\xE0\xB8\x84", 6},  // Thai: 12 octets, 3 a character
        {2, 1, 30, "abcdefghijkl", 6},
        {0, 1, 30, "abcdefghijkl", 18},
        {0, 0, 30, "abc", 27},
    };
    for (const Row& row : rows) {
      SetSetting(EDP_T9_LANG_OCTET, row.lang_index);
      T9Res_SetCurrIndex(row.lang_index);
      Editor ed(EDP_T9_MODE, row.max, row.text, 0, row.conv);
      ConvertT9Info(&ed.e);
      EXPECT_EQ(ed.e.nbRemain, row.remain) << row.text;
      EXPECT_STREQ(ed.e.p_EditResult, row.text);
    }
    SetSetting(EDP_T9_LANG_OCTET, 0);
  });
}

// Octets of the UTF-8 text coded in UCS-2 (big-endian), as the C library's iconv codes it.
std::size_t Ucs2Octets(const std::string& utf8) {
  iconv_t cd = iconv_open("UCS-2BE", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = utf8;
  char out[512];
  char* ip = in.data();
  char* op = out;
  std::size_t il = in.size(), ol = sizeof out;
  EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<std::size_t>(-1)) << utf8;
  iconv_close(cd);
  return sizeof out - ol;
}

// The room left in the card's and the network's codings. The expected values come from the
// codings: a SIM alpha identifier (GSM 11.11 Annex B) takes one octet a septet of the default
// alphabet, else 0x80 and UCS-2 (two octets a character), or 0x81, its length, a base octet and
// one octet a character of one 128-character block; a 7-bit short message packs 8 x max / 7
// septets into max octets (GSM 03.38 6.1.2.1.1), a UCS-2 one two octets a character; in the GSM
// alphabet a character of the extension table takes two septets (escape first).
TEST(PredictiveHost, RemainingRoomInTheCardsAndTheNetworksCodings) {
  Booted r;
  r.in_task([] {
    SetSetting(EDP_T9_LANG_OCTET, 0);
    T9Res_SetCurrIndex(0);
    const std::string zhe_uk = "\xD0\x96\xD1\x83\xD0\xBA";  // Cyrillic, one block of 128
    const std::string zhe_zhong = "\xD0\x96\xE4\xB8\xAD";   // Cyrillic and Han: no common block
    const auto ucs2_chars = [](const std::string& t) { return static_cast<s32>(Ucs2Octets(t) / 2); };
    const struct Row {
      u8 conv;
      u16 max;
      std::string text;
      s32 remain;
    } rows[] = {
        // SIM alpha identifier of 14 octets.
        {2, 14, "Good", 14 - 4},
        {2, 14, "a\xE2\x82\xAC[", 14 - 5},  // a, euro, [: 1 + 2 + 2 septets
        {2, 14, zhe_uk, 14 - (3 + ucs2_chars(zhe_uk))},
        {2, 14, zhe_zhong, (14 - 1 - static_cast<s32>(Ucs2Octets(zhe_zhong))) / 2},
        // Short message of 140 octets.
        {3, 140, "Good home", 140 * 8 / 7 - 9},
        {3, 140, "a\xE2\x82\xAC[", 140 * 8 / 7 - 5},
        {3, 140, zhe_uk, (140 - static_cast<s32>(Ucs2Octets(zhe_uk))) / 2},
        // GSM alphabet of 20 septets.
        {4, 20, "Good", 20 - 4},
        {4, 20, "a\xE2\x82\xAC[", 20 - 5},
    };
    for (const Row& row : rows) {
      Editor ed(EDP_T9_MODE, row.max, row.text, 0, row.conv);
      ConvertT9Info(&ed.e);
      EXPECT_EQ(ed.e.nbRemain, row.remain) << int{row.conv} << " " << row.text;
    }
    // A text emptied in its field (its length 0, its old characters still in the buffer) leaves the
    // whole room: an empty card name of 14 octets 14 characters, a short message 160 septets.
    const struct {
      u8 conv;
      u16 max;
      s32 remain;
    } emptied[] = {{2, 14, 14}, {3, 140, 160}, {4, 20, 20}};
    for (const auto& row : emptied) {
      Editor ed(EDP_T9_MODE, row.max, "Good", 0, row.conv);
      ed.e.t9FieldInfo->nBufLen = 0;
      ed.e.t9FieldInfo->nCursor = 0;
      ed.e.t9FieldInfo->nWordLen = 0;
      ConvertT9Info(&ed.e);
      EXPECT_EQ(ed.e.nbRemain, row.remain) << int{row.conv};
    }
  });
}

// A phone-book search editor types English letters whatever the predictive language; an editor
// of the look whose input format is 10 is lower case whatever its mask.
TEST(PredictiveHost, PhoneBookSearchIsEnglishAndInputFormatTenIsLowerCase) {
  Booted r;
  r.in_task([] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 0);
    const u8 format10 = look_editor::KindWithFormat(10), search = look_editor::PhoneBookSearch();
    ASSERT_NE(format10, look_editor::kNone);
    ASSERT_NE(search, look_editor::kNone);
    constexpr u8 kNone = look_editor::kNone;
    const struct Row {
      const char* what;
      u8 kind;  // the look's open editor
      u8 lang_index;
      u8 type, mask;
      u16 language;      // the field's, low byte
      const char* text;  // after key 2 and the timer (nullptr: a letter of the language)
    } rows[] = {
        {"letters in Thai", kNone, 2, EDP_T9_ABC_MODE, 0, 0x1E, nullptr},
        {"search in Thai", search, 2, EDP_T9_ABC_MODE, 0, 0x09, "a"},
        {"search with caps", search, 0, EDP_T9_ABC_MODE, 2, 0x09, "A"},
        {"caps without the look's editor", kNone, 0, EDP_T9_ABC_MODE, 2, 0x09, "A"},
        {"caps in format 10", format10, 0, EDP_T9_ABC_MODE, 2, 0x09, "a"},
        {"predictive caps in format 10", format10, 0, EDP_T9_MODE, 2, 0x09, "a"},
    };
    for (const Row& row : rows) {
      SetSetting(EDP_T9_LANG_OCTET, row.lang_index);
      T9Res_SetCurrIndex(row.lang_index);
      look_editor::Set(row.kind);
      Editor ed(row.type, 20, "", row.mask);
      EXPECT_EQ(T9GetLanguage() & 0xFF, row.language) << row.what;
      Keys({"2", "tick"});
      if (row.text != nullptr)
        EXPECT_EQ(FieldText(), row.text) << row.what;
      else
        EXPECT_TRUE(T9GetBufferLength() == 1 && T9GetBuffer()[0] >= 0x0E00 && T9GetBuffer()[0] <= 0x0E7F) << row.what;
    }
    look_editor::Set(kNone);
    SetSetting(EDP_T9_LANG_OCTET, 0);
    T9Res_SetCurrIndex(0);
  });
}

// T9PutText replaces the word being composed by the text, as far as the field has room, and leaves
// no word being composed.
TEST(PredictiveHost, PutTextReplacesTheWordBeingComposed) {
  Booted r;
  r.in_task([] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 1);
    SetSetting(EDP_T9_LANG_OCTET, 0);
    const struct Row {
      const char* what;
      u16 max;
      std::vector<std::string> keys;
      std::u16string put;
      const char* text;
      u16 inserted, cursor;
    } rows[] = {
        {"the only word", 20, {"4", "6", "6", "3"}, u"qxz", "qxz", 3, 3},
        {"the second word", 20, {"4", "6", "6", "3", "#", "4", "6"}, u"qxz", "good qxz", 3, 8},
        {"no word being composed", 20, {"4", "6", "6", "3", "#"}, u"qxz", "good qxz", 3, 8},
        {"inside the text",
         20,
         {"4", "6", "6", "3", "#", "4", "6", "6", "3", "L", "L", "L", "L", "L", "4", "6"},
         u"qxz",
         "goodqxz good",
         3,
         7},
        {"more than the room", 6, {"4", "6", "6", "3"}, u"abcdefgh", "abcdef", 6, 6},
    };
    for (const Row& row : rows) {
      Editor ed(EDP_T9_MODE, row.max, "", 3);
      Keys(row.keys);
      const u16 n = T9PutText(reinterpret_cast<const u16*>(row.put.data()), static_cast<u16>(row.put.size()));
      EXPECT_EQ(n, row.inserted) << row.what;
      EXPECT_EQ(FieldText(), row.text) << row.what;
      EXPECT_EQ(T9GetCursorPos(), row.cursor) << row.what;
      EXPECT_EQ(T9GetWordLen(), 0) << row.what;
      EXPECT_LE(T9GetBufferLength(), row.max) << row.what;
    }
  });
}

// Any keys in any letter editor, short or held: the text stays within the field's maximum and the
// buffers, the cursor within the text, with a space and a zero behind the text.
TEST(PredictiveHost, RandomKeysStayInsideTheField) {
  Booted r;
  r.in_task([] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 1);
    const int keys[] = {T9PK_CLEAR, T9PK_1,  T9PK_2,    T9PK_3,     T9PK_4,    T9PK_5,    T9PK_6,
                        T9PK_7,     T9PK_8,  T9PK_9,    T9PK_0,     T9PK_HASH, T9PK_STAR, T9PK_LEFT,
                        T9PK_RIGHT, T9PK_UP, T9PK_DOWN, T9PK_SOFT2, T9PK_OK};
    u32 seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return seed >> 16;
    };
    for (u8 type = EDP_T9_MODE_START; type <= EDP_T9_MODE_END; ++type) {
      Editor ed(type, 4, "ab", 0, static_cast<u8>(type % 5));
      for (int i = 0; i < 400; ++i) {
        const int k = keys[next() % (sizeof keys / sizeof keys[0])];
        const bool held = next() % 4 == 0;
        const MODULE* m = CurPhoneState->Module;
        if (held)
          m->HandlePressHoldButton(k);
        else
          m->HandleButtonUp(k);
        if (next() % 5 == 0) ActivateTimer(v_edp_T9TimerID);
        ConvertT9Info(&ed.e);
        const T9FieldInfo* f = T9GetFieldInfo();
        ASSERT_LE(f->nBufLenMax, 4) << int(type) << " step " << i;
        ASSERT_LE(f->nBufLen, f->nBufLenMax) << int(type) << " step " << i;
        ASSERT_LE(f->nCursor, f->nBufLen) << int(type) << " step " << i;
        ASSERT_EQ(f->psTxtBuf[f->nBufLen], ' ') << int(type) << " step " << i;
        ASSERT_EQ(f->psTxtBuf[f->nBufLen + 1], 0) << int(type) << " step " << i;
        ASSERT_LT(std::strlen(ed.e.p_EditResult), ed.e.v_TextSize);
      }
    }
  });
}

// ---- The letter editors in the editor process ---------------------------------------------------
TEST(LetterEditor, SoftKeyTwoCyclesTheModesAndStoresThem) {
  Booted r;
  r.in_task([] { SetSetting(EDP_T9_INPUTMODE_OCTET, 0); });
  r.open(EDP_T9_MODE, "", 20);
  EXPECT_EQ(GetCurModule(), ENGLISH_SP_MODULE);
  const struct {
    int module;
    u8 stored;
  } steps[] = {{ENGLISH_T9_MODULE, 1}, {SYMBOLS_MODULE, 1}, {NUMBER_MODULE, 1}, {ENGLISH_SP_MODULE, 0}};
  for (const auto& s : steps) {
    r.keys({"SOFT2"});
    EXPECT_EQ(GetCurModule(), s.module);
    EXPECT_EQ(Settings::ram()[EDP_T9_INPUTMODE_OCTET], s.stored);
  }
  // Each change is reported to the user interface.
  int mode_inds = 0;
  for (const auto& m : edp_rig::from_edp(r, edp_rig::MMI))
    if (m.type == APPI_EDP_T9_MODECHANGE_IND) ++mode_inds;
  EXPECT_GE(mode_inds, 4);
}

TEST(LetterEditor, TypedLettersAreEchoedAndClearInAnEmptyEditorLeavesIt) {
  Booted r;
  r.in_task([] { SetSetting(EDP_T9_INPUTMODE_OCTET, 1); });
  r.open(EDP_T9_MODE, "", 20, 3);
  r.clear();
  r.keys({"4", "6", "6", "3"});
  std::vector<std::string> echoes;
  for (const std::string& s : edp_rig::to_look(r))
    if (s.rfind("370B", 0) == 0) echoes.push_back(s);
  ASSERT_FALSE(echoes.empty());
  EXPECT_EQ(echoes.back(), "370B 'good'");
  for (int i = 0; i < 4; ++i) r.keys({"CLEAR"});
  r.clear();
  r.keys({"CLEAR"});
  const std::string cancel = "3753 " + std::to_string(KBD_CANCEL) + " 1 0 0";
  bool left = false;
  for (const std::string& s : edp_rig::to_look(r)) left |= s == cancel;
  EXPECT_TRUE(left);
}

TEST(LetterEditor, AnAddedWordTooLongForTheRoomLeftIsCutAndReported) {
  Booted r;
  r.in_task([] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 1);
    EmptyUserDictionary();
  });
  // The asking editor has room for two more characters; the menu's add-word item starts the dialogue.
  r.open(EDP_T9_MODE, "abcd", 6);
  r.send(edp_rig::MMI, edp_rig::EDP, APPI_EDP_T9_ENTERMENU_RSP, edp_rig::appi({1, EDP_T9_MENU_ADDWORD}));
  r.settle();
  // The word's editor (only letters) holds the new word; the answer adds it.
  r.open(EDP_T9_ONLYABC_MODE, "zqxw", 20);
  r.clear();
  r.send(edp_rig::MMI, edp_rig::EDP, APPI_EDP_T9_ENTERMENU_RSP, edp_rig::appi({3, 1}));
  r.settle();
  const power_rig::Received* ind = r.last_to(edp_rig::MMI, APPI_EDP_T9_ENTERMENU_IND);
  ASSERT_NE(ind, nullptr);
  EXPECT_EQ(edp_rig::body_of(*ind, 1), edp_rig::Bytes{EDP_T9_TOO_LONG_ERR});
  // The dictionary in block 0x1972 has the word; the asking editor got what fitted.
  const auto* udb = reinterpret_cast<const T9UdbInfo*>(hee_OrganizerAlarmEtcParam::a_hee_t9user_database::ram());
  ASSERT_NE(udb, nullptr);
  EXPECT_EQ(udb->wWordCount, 1);
  r.send(edp_rig::MMI, edp_rig::EDP, APPI_EDP_END_EDITOR_REQ, edp_rig::appi({1}));
  r.settle();
  ASSERT_NE(edp1_200GetEditedResult(), nullptr);
  EXPECT_STREQ(edp1_200GetEditedResult(), "abcdzq");
}

TEST(MessagingEditor, EveryEditGoesToTheKitWithThePackedSizeTimer) {
  Booted r;
  r.in_task([] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 1);
    SetSetting(EDP_T9_LANG_OCTET, 0);
  });
  r.open(EDP_T9_MAGIC4, "", 160);
  EXPECT_TRUE(mg4_steer_Active());
  // The first word starts in upper case; the space, then the next word and its next candidate.
  r.keys({"4", "6", "6", "3"});
  EXPECT_EQ(mg4_steer_Text(), "Good");
  const unsigned calls = mg4_steer_Calls();
  EXPECT_GE(calls, 4u);
  r.keys({"HASH", "4", "6", "6", "3"});
  EXPECT_EQ(mg4_steer_Text(), "Good good");
  r.keys({"DOWN"});
  EXPECT_EQ(mg4_steer_Text(), "Good home");
  // The message lives in the kit: the editor's own text stays empty.
  EXPECT_STREQ(edp1_200GetEditedResult(), "");
  // The packed size goes to the user interface every 109 ticks while there is a message, from the
  // editor's activation on.
  r.send(edp_rig::MMI, edp_rig::EDP, APPI_EDP_CHANGE_EDITOR_STATE_REQ, edp_rig::appi({0, EDP_EDITOR_ACTIF}));
  r.settle();
  r.clear();
  r.run_ticks(230);
  int sizes = 0;
  for (const auto& m : edp_rig::from_edp(r, edp_rig::MMI)) sizes += m.type == APPI_EDP_MG4_DISPLAY_PACKEDSIZE_IND;
  EXPECT_GE(sizes, 2);
  EXPECT_LE(sizes, 3);
}

TEST(MessagingEditor, TheSharedBlockingMarkIsReleasedWhenTheEditorEnds) {
  Booted r;
  r.in_task([] { SetSetting(EDP_T9_INPUTMODE_OCTET, 1); });
  r.open(EDP_T9_MAGIC4, "", 160);
  r.in_task([] { setTempT9Buf(0xFFFF); });
  r.keys({"4", "6"});
  EXPECT_EQ(mg4_steer_Text(), "");  // keys are ignored while the kit blocks them
  // The kit never gives the mark back; the editor's end releases it, so later editors take keys.
  r.send(edp_rig::MMI, edp_rig::EDP, APPI_EDP_END_EDITOR_REQ, edp_rig::appi({EDP_END_ALL}));
  r.settle();
  EXPECT_EQ(getTempT9Buf(), 0);
  r.open(EDP_T9_MODE, "", 20, 3);
  r.keys({"4", "6", "6", "3"});
  EXPECT_STREQ(edp1_200GetEditedResult(), "good");
}

// A word added from the messaging editor replaces the word being composed in one piece, reaches the
// message when the messaging editor is active again, and the user dictionary in block 0x1972.
TEST(MessagingEditor, AnAddedWordGoesIntoTheMessageInOnePiece) {
  Booted r;
  r.in_task([] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 1);
    SetSetting(EDP_T9_LANG_OCTET, 0);
    EmptyUserDictionary();
  });
  r.open(EDP_T9_MAGIC4, "", 160);
  // Keys no word of the list matches, then OK: the editor process asks for the add-word dialogue.
  r.keys({"4", "6", "6", "3", "HASH", "7", "9", "9"});
  r.clear();
  r.keys({"SOFT1"});
  const power_rig::Received* ask = r.last_to(edp_rig::MMI, APPI_EDP_T9_ENTERMENU_IND);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(edp_rig::body_of(*ask, 1), edp_rig::Bytes{EDP_T9_ADDWORD_STATE});
  r.clear();
  r.open(EDP_T9_ONLYABC_MODE, "qxz", 32);
  r.send(edp_rig::MMI, edp_rig::EDP, APPI_EDP_T9_ENTERMENU_RSP, edp_rig::appi({3, 1}));
  r.settle();
  r.send(edp_rig::MMI, edp_rig::EDP, APPI_EDP_END_EDITOR_REQ, edp_rig::appi({1}));
  r.send(edp_rig::MMI, edp_rig::EDP, APPI_EDP_CHANGE_EDITOR_STATE_REQ, edp_rig::appi({0, EDP_EDITOR_ACTIF}));
  r.settle();
  EXPECT_EQ(mg4_steer_Text(), "Good qxz");
  EXPECT_EQ(r.last_to(edp_rig::MMI, APPI_EDP_T9_ENTERMENU_IND), nullptr);  // nothing was too long
  const auto* udb = reinterpret_cast<const T9UdbInfo*>(hee_OrganizerAlarmEtcParam::a_hee_t9user_database::ram());
  ASSERT_NE(udb, nullptr);
  EXPECT_EQ(udb->wWordCount, 1);
  // The new word is found by its keys (7 9 9) after the next space.
  r.keys({"HASH", "7", "9", "9"});
  EXPECT_EQ(mg4_steer_Text(), "Good qxz qxz");
}

// The messaging application's stand-in sends the kit's message as one SMS-SUBMIT in the GSM 7-bit
// default alphabet, or nothing: "Good" packs into C7 F7 9B 0C (GSM 03.38 6.1.2.1.1).
TEST(MessagingEditor, TheMessageIsSentAsOneSevenBitSubmitOrNotAtAll) {
  Booted r;
  power_rig::record_process(PROCESS_SPM);
  r.in_task([] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 1);
    SetSetting(EDP_T9_LANG_OCTET, 0);
  });
  r.open(EDP_T9_MAGIC4, "", 160);
  r.keys({"4", "6", "6", "3"});
  ASSERT_EQ(mg4_steer_Text(), "Good");
  const struct {
    const char *to, *centre;
    u8 sent;
  } calls[] = {{"", "+123456", 0}, {"1234", "", 0}, {"123456789012345678901234", "+123456", 0}, {"1234", "+123456", 1}};
  for (const auto& c : calls) {
    r.clear();
    u8 sent = 2;
    r.in_task([&] { sent = mg4_SendMessage(c.to, c.centre); });
    EXPECT_EQ(sent, c.sent) << c.to << " " << c.centre;
    const power_rig::Received* req = r.last_to(PROCESS_SPM, APPI_SMS_SEND_MSG_REQ);
    ASSERT_EQ(req != nullptr, c.sent == 1) << c.to;
    if (req == nullptr) continue;
    t_spm_AppiSendMsgReq m;
    ASSERT_GE(req->full.size(), 4 + sizeof m);
    std::memcpy(&m, req->full.data() + 4, sizeof m);
    EXPECT_STREQ(m.u_MsgTPDU.s_DestAdd.a_PhoneNumber, "1234");
    EXPECT_EQ(m.u_MsgTPDU.s_DestAdd.v_TonNpi, 0x81);
    EXPECT_STREQ(m.s_ServCentAdd.a_PhoneNumber, "+123456");
    EXPECT_EQ(m.s_ServCentAdd.v_TonNpi, 0x91);
    EXPECT_EQ(m.u_MsgTPDU.s_DCS.v_Alphabet, SPM_ALPHABET_7_BIT);
    EXPECT_EQ(edp_rig::Bytes(m.u_MsgTPDU.a_UserData, m.u_MsgTPDU.a_UserData + 5),
              (edp_rig::Bytes{4, 0xC7, 0xF7, 0x9B, 0x0C}));
  }
  // A character outside the default alphabet (Cyrillic Zhe): not one 7-bit message, nothing sent.
  r.clear();
  u8 sent = 2;
  r.in_task([&] {
    const u16 zhe = 0x0416;
    T9InsertText(&zhe, 1);
    sent = mg4_SendMessage("1234", "+123456");
  });
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(r.last_to(PROCESS_SPM, APPI_SMS_SEND_MSG_REQ), nullptr);
}

TEST(LetterEditor, HeldSoftKeyTwoAsksForTheMenuAndALanguageChoiceIsStoredAndUsed) {
  Booted r;
  r.in_task([] {
    SetSetting(EDP_T9_INPUTMODE_OCTET, 1);
    SetSetting(EDP_T9_LANG_OCTET, 0);
  });
  r.open(EDP_T9_MODE, "", 20, 3);
  r.clear();
  r.keys({"long:SOFT2"});
  const power_rig::Received* ind = r.last_to(edp_rig::MMI, APPI_EDP_T9_ENTERMENU_IND);
  ASSERT_NE(ind, nullptr);
  EXPECT_EQ(edp_rig::body_of(*ind, 1), edp_rig::Bytes{1});  // the options menu
  // The look answers with the language list's second entry: Indonesian, stored and predicting.
  r.send(edp_rig::MMI, edp_rig::EDP, APPI_EDP_T9_ENTERMENU_RSP, edp_rig::appi({2, 1}));
  r.settle();
  EXPECT_EQ(Settings::ram()[EDP_T9_LANG_OCTET], 1);
  EXPECT_EQ(GetCurModule(), INDONESIAN_T9_MODULE);
  EXPECT_EQ(T9GetLanguage(), 0x121);
  r.keys({"9", "2", "6", "4"});  // y a n g
  EXPECT_STREQ(edp1_200GetEditedResult(), "yang");
}

}  // namespace
