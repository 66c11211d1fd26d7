// The text tables of the four text languages: label and soft-key lookup with
// their limits, the SIM toolkit's run-time labels, the language names and the
// language taken from the stored phone settings; and the assertion screen,
// which waits for a key in the look's task and returns at once elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/sysdev.h"
#include "dsc0low.h"
#include "hfd2pro.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk7trace.h"
#include "lkapps.h"
#include "look_rig.h"
#include "tra.h"

namespace {

using look_rig::g_stages;

std::string S(const u8* p) { return p ? reinterpret_cast<const char*>(p) : "<null>"; }

// Runs the body in each text language and puts English back.
template <typename F>
void InEveryLanguage(F f) {
  for (u8 l = 0; l < LK_NB_TEXT_LANG; ++l) {
    SCOPED_TRACE(testing::Message() << "language " << int(l));
    gv_TextLanguage = l;
    f(l);
  }
  gv_TextLanguage = 0;
}

TEST(LookText, LabelsEndAtTheTableAndAnswerTheErrorTextBeyond) {
  const struct {
    u16 label;
    const char* text;
  } cases[] = {
      {0, ""},           {548, "On"},         {549, "Off"}, {686, "Unknown error"}, {3188, "Power off"},
      {3358, "L3358"},  // the last label; no product text yet
      {3359, "*ERROR*"}, {0xFFFF, "*ERROR*"},
  };
  InEveryLanguage([&](u8) {
    for (const auto& c : cases) EXPECT_EQ(S(lk_get_text(c.label)), c.text) << c.label;
  });
  EXPECT_EQ(sizeof lk_Text[0] / sizeof lk_Text[0][0], 3359u);
  EXPECT_EQ(sizeof lk_SoftKey[0] / sizeof lk_SoftKey[0][0], 184u);
}

TEST(LookText, TheToolkitLabelsReadTheToolkitBuffersInEveryLanguage) {
  std::strcpy(ga_StPromptLabel, "Enter code");
  std::strcpy(ga_StSubPromptLabel, "Sub");
  std::strcpy(ga_StPromptText, "Prompt text");
  std::strcpy(ga_StpopupText, "Popup text");
  InEveryLanguage([](u8 l) {
    EXPECT_EQ(S(lk_get_text(1867)), "Enter code");
    EXPECT_EQ(S(lk_get_text(1872)), "Sub");
    EXPECT_EQ(S(lk_get_text(1870)), "Prompt text");
    EXPECT_EQ(S(lk_get_text(1869)), "Popup text");
    for (u16 label : {1867, 1869, 1870, 1872}) EXPECT_STREQ(lk_Text[l][label], "") << label;
  });
  ga_StPromptLabel[0] = ga_StSubPromptLabel[0] = ga_StPromptText[0] = ga_StpopupText[0] = 0;
}

TEST(LookText, SoftKeysEndAtNumber183) {
  const struct {
    u16 id;
    const char* text;
  } cases[] = {{0, ""},       {1, "Reset"},    {3, ""},    {14, "Back"}, {47, ""},         {130, "EXIT"},
               {132, "NEXT"}, {155, "P.Book"}, {168, "1"}, {177, "10"},  {178, "Spkr on"}, {183, "Phonebook"}};
  InEveryLanguage([&](u8) {
    for (const auto& c : cases) EXPECT_EQ(S(lk_get_sofk(c.id)), c.text) << c.id;
    EXPECT_EQ(lk_get_sofk(184), nullptr);
    EXPECT_EQ(lk_get_sofk(0xFFFF), nullptr);
  });
}

TEST(LookText, LanguageNames) {
  EXPECT_EQ(lk_GetNbTextLang(), 4);
  const char* expected[] = {"English", "Indonesia", "Tiếng Việt", "ภาษาไทย"};
  for (u8 l = 0; l < 4; ++l) {
    char buf[LK_LANG_NAME_SIZE];
    std::memset(buf, 'x', sizeof buf);
    const char* name = lk_GetTextLangName(l, buf);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, expected[l]);
    const std::size_t n = std::strlen(expected[l]);
    EXPECT_EQ(std::string(buf, n), expected[l]);
    EXPECT_EQ(buf[n], 'x');  // no terminator written: the callers clear their buffer first
    gv_TextLanguage = l;
    EXPECT_STREQ(TextLang[lk_GetTextLangIndex()], expected[l]);
  }
  gv_TextLanguage = 0;
  char buf[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(lk_GetTextLangName(4, buf), nullptr);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(lk_GetTextLangName(3, nullptr), std::string("ภาษาไทย"));
  EXPECT_STREQ(TextLang[0], "Deutsch");
  EXPECT_STREQ(TextLang[29], "Tagalog (Philippines)");
  EXPECT_STREQ(TextLang[35], "Chinese (Kwangdong)");
  for (int i = 36; i < 50; ++i) EXPECT_STREQ(TextLang[i], "") << i;
}

TEST(LookText, TheLanguageComesFromThePhoneSettings) {
  look_rig::Run([] {
    const struct {
      u8 stored, language;
      const char* name;
    } cases[] = {{2, 2, "Tiếng Việt"}, {3, 3, "ภาษาไทย"}, {0, 0, "English"}, {9, 0, "English"}};
    // The block as it was, given back at the end (the stored settings outlive this look).
    u8 before[78];
    const u8* stored = hfd2_30ReadBlockNameInRamImage(0x0F09);
    ASSERT_NE(stored, nullptr);
    std::memcpy(before, stored, sizeof before);
    for (const auto& c : cases) {
      SCOPED_TRACE(int(c.stored));
      u8 block[78];
      const u8* p = hfd2_30ReadBlockNameInRamImage(0x0F09);
      ASSERT_NE(p, nullptr);
      std::memcpy(block, p, sizeof block);
      block[HEE_TEXT_LANGUAGE_IN_BLOCK] = c.stored;
      hfd2_31SaveBlockNameInRamImage(0x0F09, block);
      lk_LoadTextLanguage();
      EXPECT_EQ(gv_TextLanguage, c.language);
      EXPECT_STREQ(TextLang[lk_GetTextLangIndex()], c.name);
    }
    hfd2_31SaveBlockNameInRamImage(0x0F09, before);
    gv_TextLanguage = 0;
  });
}

TEST(LookText, TheTraceDumpIsClearedAndHandedBack) {
  std::memset(BuffDump, 0x5A, sizeof BuffDump);
  EXPECT_EQ(lk7_4trace_dump(nullptr, 0), BuffDump);
  for (u8 b : BuffDump) ASSERT_EQ(b, 0);
}

// Text pixels (white on the dark skin's cleared screen) in the top rows.
int LitPixels() {
  int n = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 128; ++x) n += vScreenMem[0][y * LCD_WIDTH + x] == DSC_WHITE;
  return n;
}

constexpr u16 kSomeInd = 0x2C0B;

// The whole-screen refresh the assertion screen asks the display process for.
bool AskedRefresh() {
  bool refresh = false;
  for (const auto& m : look_rig::TakeSent()) refresh |= m.to == 32;
  return refresh;
}

TEST(LookAssert, InTheLooksTaskTheTextStaysUntilAKeyAndOtherEventsAreLost) {
  look_rig::Run([] {
    // A condition hook that fails an assertion inside the look's task.
    int asserted = 0;
    look_rig::FakeModule(SG_SMS, {{0, 0}}, [&asserted](const t_mcc*) {
      ++asserted;
      tra1_assert("file.cpp", 42, "x != 0", "value %d", 7);
      return true;
    });
    static const t_mcc branch[] = {{MCC_2ND_FLAG, 0, 1, 0, 1u << 11, nullptr, 0}, {MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
    static const t_mcc chain[] = {{MCC_IF, SG_SMS, 1, 0, 1, branch, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
    const auto kicks = board::sys().reset_power.kicks();
    look_rig::Arm(chain);
    look_rig::Post(kSomeInd);
    EXPECT_EQ(asserted, 1);
    EXPECT_STREQ(tra1_trace_buffer, "ASSERTION failed\n(x != 0)\n:File:file.cpp[42]\nvalue 7");
    EXPECT_GT(LitPixels(), 0);
    EXPECT_TRUE(AskedRefresh());
    EXPECT_EQ(gs_look.v_flag2 & (1u << 11), 0u);  // the hook has not returned yet
    g_stages.trace.clear();
    // Indications and timer expiries meanwhile are taken and dropped.
    look_rig::Post(kSomeInd);
    look_rig::Post(kSomeInd);
    EXPECT_TRUE(g_stages.trace.empty());
    EXPECT_GE(board::sys().reset_power.kicks(), kicks + 2);
    EXPECT_EQ(gs_look.v_flag2 & (1u << 11), 0u);
    // A key report ends the display: the chain goes on where it stopped.
    look_rig::PostKey(1);
    EXPECT_NE(gs_look.v_flag2 & (1u << 11), 0u);
    EXPECT_EQ(gs_look.s_me.v_State, 0);
    g_stages.trace.clear();
    look_rig::Post(kSomeInd);  // the look dispatches again
    EXPECT_FALSE(g_stages.trace.empty());
  });
}

TEST(LookAssert, InAnotherTaskTheTextIsShownAndTheCallReturns) {
  look_rig::Run([] {
    tra1_assert("ip.cpp", 7, "len > 0", "%s", "short packet");
    EXPECT_STREQ(tra1_trace_buffer, "ASSERTION failed\n(len > 0)\n:File:ip.cpp[7]\nshort packet");
    EXPECT_GT(LitPixels(), 0);
    EXPECT_TRUE(AskedRefresh());
    // The look still dispatches its events.
    g_stages.trace.clear();
    look_rig::Post(kSomeInd);
    EXPECT_FALSE(g_stages.trace.empty());
  });
}

}  // namespace
