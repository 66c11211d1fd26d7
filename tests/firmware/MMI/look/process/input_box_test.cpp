// The editor's input box and the editing instructions: the text as the kind
// shows it (masked codes, the dial fonts by length), the cursor's moves by
// character column and its blink in the drawn screen, opening the dialler from
// a script, the dialler's long-press shortcuts, digits typed while it opens,
// the end of an entry and the digit strings of the scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "dpcpmu.h"
#include "hmel.h"
#include "edptypes.h"
#include "kre1text.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk2ibox.h"
#include "lk2key.h"
#include "lk1stage.h"
#include "lk3ebuf.h"
#include "lk7draw.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "look_rig.h"
#include "screen_region.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "script_ops.h"

namespace {

using look_rig::EditorEcho;
using look_rig::EditorInitCnf;

using look_rig::V;
using script_ops::Mark;
using script_ops::Marked;
using script_ops::Op;

constexpr u16 INIT_EDITOR_REQ = 0x3718, INIT_EDITOR_CNF = 0x3719, EDITOR_ECHO_IND = 0x370B, END_EDITOR_REQ = 0x3710;
constexpr u8 kLong = 1;

std::string Shown(const InputBox_t& b) {
  return b.DspData.textinfo.data ? reinterpret_cast<const char*>(b.DspData.textinfo.data) : "<none>";
}

// The look's record as an open editor of the kind with the text leaves it.
void Open(u8 kind, const std::string& text) {
  gs_Editor = t_editor{};
  gs_Editor.v_Editor = kind;
  lk2_PutEditorParam(&gs_Editor);
  gs_Editor.v_EditorMode = gs_Editor.p_EditorSpec->v_EditorType;
  std::memcpy(gs_Editor.v_EditedString, text.c_str(), text.size() + 1);
}

void Put16(V& b, u16 v) {
  b.push_back(static_cast<u8>(v));
  b.push_back(static_cast<u8>(v >> 8));
}

// What the look sent since the last look: the key tones, and the operations sent to the editor
// process (the screen refreshes of the drawing left aside).
struct Mail {
  std::vector<std::pair<int, std::string>> dials;  // the set-up requests to the call supervisor
  std::vector<int> tones;
  std::vector<u16> to_editor;
};
Mail TakeMail() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  Mail out;
  out.dials = look_rig::TakeDials();
  for (const look_rig::Sent& m : look_rig::TakeSent()) {
    if (m.to == PROCESS_MEL && m.body.size() >= kFile + 2 && m.body[0] == 0)
      out.tones.push_back(m.body[kFile] | m.body[kFile + 1] << 8);
    else if (m.to == PROCESS_EDP)
      out.to_editor.push_back(m.op);
  }
  return out;
}

// Runs the chain's first instruction on an event of its own.
void Start(const t_mcc* chain) {
  look_rig::Arm(chain);
  look_rig::Post(script_ops::kSomeInd);
}

// The screen memory's pixels.
std::vector<u16> Screen() {
  u16 w = 0, h = 0;
  const u16* p = dsc0_ScreenPixels(0, &w, &h);
  return std::vector<u16>(p, p + w * h);
}

TEST(LookInputBox, EachKindShowsItsText) {
  struct Case {
    const char* what;
    u8 kind;
    std::string text, shown;
    u16 font, x, w;
    bool ussd;
  };
  const std::string puk1 = "**05*12345678*1234*1234#", puk2 = "**052*12345678*1234*1234#";
  const Case cases[] = {
      {"a PIN is masked per digit", ED_PWD_PIN1, "1234", "**** ", KRE_FONTSIZE_16, 11, 106, false},
      {"a PUK service string is masked too, and remembered", ED_PWD_PUK1, puk1, std::string(puk1.size(), '*') + " ",
       KRE_FONTSIZE_16, 11, 106, true},
      {"the PUK2 service string likewise", ED_PWD_PUK2, puk2, std::string(puk2.size(), '*') + " ", KRE_FONTSIZE_16, 11,
       106, true},
      {"the PUK2 prefix is no service string of PUK1", ED_PWD_PUK1, "**052*1#", "******** ", KRE_FONTSIZE_16, 11, 106,
       false},
      {"eight digits dial large", ED_DIAL_PREP, "01234567", "01234567 ", KRE_FONTSIZE_DIAL_LARGE, 2, 124, false},
      {"nine dial medium", ED_DIAL_PREP, "012345678", "012345678 ", KRE_FONTSIZE_DIAL_MEDIUM, 1, 126, false},
      {"eighteen still medium", ED_DIAL_PREP, std::string(18, '5'), std::string(18, '5') + " ",
       KRE_FONTSIZE_DIAL_MEDIUM, 1, 126, false},
      {"nineteen dial small", ED_DIAL_PREP, std::string(19, '5'), std::string(19, '5') + " ", KRE_FONTSIZE_DIAL_SMALL,
       4, 120, false},
      {"a name is shown as typed", 21, "Anna", "Anna ", KRE_FONTSIZE_24, 0, 128, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      gv_USSD_Check = 0;
      Open(c.kind, c.text);
      InputBox_t& b = gs_Editor.s_InputBox;
      lk_InitInputBox(&b, &gs_Editor);
      EXPECT_EQ(Shown(b), c.shown);
      EXPECT_EQ(b.TextStyle.fontsize, c.font);
      EXPECT_EQ(b.TextPos.x, c.x);
      EXPECT_EQ(b.TextPos.w, c.w);
      EXPECT_EQ(gv_USSD_Check, c.ussd ? 1 : 0);
      InputBox_Destroy(&b);
    });
  }
}

TEST(LookInputBox, TheLetterMaskShowsOnlyTheCharacterJustTyped) {
  struct Case {
    const char* text;
    u16 cursor;
    const char* out;
  };
  const Case cases[] = {
      {"abc", 3, "**c"},
      {"abc", 1, "a**"},
      {"abc", 0, "***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::to_string(c.cursor));
    char out[16];
    kcp_MakeAbcPasswordFormat(out, c.text, static_cast<u16>(std::strlen(c.text)), c.cursor);
    EXPECT_STREQ(out, c.out);
  }
  // One star per character, whatever its bytes.
  char out[16];
  const char* utf8 = "a\xC3\xA9\xE2\x82\xAC";  // a, e-acute, euro sign
  EXPECT_EQ(kcp_MakePasswordFormat(out, utf8, static_cast<u16>(std::strlen(utf8))), 3);
  EXPECT_STREQ(out, "***");
}

TEST(LookInputBox, UpAndDownKeepTheColumnInCharacters) {
  struct Case {
    const char* what;
    std::vector<std::pair<u16, u16>> lines;  // offset, length
    u8 key;
    u16 from;
    bool moved;
    u16 to;
  };
  // Line 0 "h\xC3\xA9llo " (7 bytes, 6 characters), line 1 "world" (5 bytes), then the cursor cell.
  const std::string text = "h\xC3\xA9llo world ";
  const std::vector<std::pair<u16, u16>> two = {{0, 7}, {7, 5}};
  const Case cases[] = {
      {"down from after 'h\xC3\xA9' (3 bytes, 2 characters) lands after 'wo'", two, KBD_KEY_DOWN, 3, true, 9},
      {"up from after 'wo' lands after 'h\xC3\xA9', past its 2-byte letter", two, KBD_KEY_UP, 9, true, 3},
      {"up on the first line goes to its start", two, KBD_KEY_UP, 5, true, 0},
      {"up at the very start is no move", two, KBD_KEY_UP, 0, false, 0},
      {"down on the last line goes to its end (the cursor cell at most)", two, KBD_KEY_DOWN, 8, true, 12},
      {"down at the end of the text is no move", two, KBD_KEY_DOWN, 12, false, 12},
      {"down to a line shorter in bytes than the column lands on its last character", two, KBD_KEY_DOWN, 6, true, 11},
      {"another key moves nothing", two, KBD_KEY_LEFT, 3, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&] {
      InputBox_t b{};
      b.DspData.textinfo.data = static_cast<u8*>(RtkGetMemory(static_cast<u16>(text.size() + 1)));
      std::memcpy(b.DspData.textinfo.data, text.c_str(), text.size() + 1);
      b.DspData.textinfo.lines =
          static_cast<kdxTextLineInfo_t*>(RtkGetMemory(static_cast<u16>(sizeof(kdxTextLineInfo_t) * c.lines.size())));
      for (std::size_t i = 0; i < c.lines.size(); ++i)
        b.DspData.textinfo.lines[i] = {c.lines[i].first, c.lines[i].second};
      b.DspData.textinfo.nb_lines = static_cast<u16>(c.lines.size());
      b.cursor.index = c.from;
      EXPECT_EQ(kcp_CursorMoveAt(&b, c.key, c.from), c.moved ? 1 : 0);
      EXPECT_EQ(b.cursor.index, c.to);
      kcp_ReleaseTextObj(&b.DspData);
    });
  }
}

TEST(LookInputBox, TheBarStaysOnTheScreenAtEitherEdge) {
  struct Case {
    const char* what;
    u16 x, size;
    int drawn_at;
  };
  const Case cases[] = {
      {"x 0 is drawn at 1", 0, KRE_FONTSIZE_16, 1},
      {"past the right edge at 126", 140, KRE_FONTSIZE_16, 126},
      {"the medium dial font may use column 127", 140, KRE_FONTSIZE_DIAL_MEDIUM, 127},
      {"inside, where it is", 60, KRE_FONTSIZE_16, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      const std::vector<u16> before = Screen();
      kdxCursor_t cur{};
      cur.style = KDX_CURSORSTYLE_BAR;
      cur.state = KDX_CURSORSTATE_HIDE;
      cur.Op = KDX_CURSOROP_SHOW;
      cur.area.x = c.x, cur.area.y = 30, cur.area.w = 1, cur.area.h = 16;
      t_kdxTextStyle_t st{};
      st.fontsize = c.size;
      kdxDisplayCursor(&cur.area, &cur, &st);
      const std::vector<u16> after = Screen();
      std::set<int> xs;
      for (int i = 0; i < 128 * 128; ++i)
        if (before[i] != after[i]) xs.insert(i % 128);
      EXPECT_EQ(xs, std::set<int>{c.drawn_at});
      EXPECT_EQ(cur.state, KDX_CURSORSTATE_SHOW);
      lk_StopTimer(TIMER_DISPLAY_CURSOR);
    });
  }
}

TEST(LookInputBox, TheDiallerOpensFromAScriptAndItsCursorBlinksEvery55Ticks) {
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, 0x8C, 0xFFFF, 0), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    lk3_0InitEditBuffer();
    Start(chain);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_EDIT_START_S);
    EXPECT_EQ(gv_accept_long_key, 1);
    const std::vector<look_rig::Sent> sent = look_rig::TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, 55);
    EXPECT_EQ(sent[0].op, INIT_EDITOR_REQ);
    ASSERT_GE(sent[0].body.size(), 16u);
    EXPECT_EQ(sent[0].body[4], EDP_DIAL_PREP_EDIT);
    EXPECT_EQ(sent[0].body[6] | sent[0].body[7] << 8, 128);  // the dialler's maximum
    EXPECT_EQ(sent[0].body[10], 6);                          // left and right keys as the editor's moves
    EXPECT_EQ(sent[0].body[11], 7);

    look_rig::Post(INIT_EDITOR_CNF, EditorInitCnf("0123"));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
    EXPECT_EQ(look_rig::EditTexts(1), std::vector<std::string>{"0123"});
    const std::vector<u16> a = Screen();
    // With the display light off the blink only waits.
    v_din_LcdlightOn = 4;
    look_rig::Wait(55);
    EXPECT_EQ(Screen(), a);
    v_din_LcdlightOn = 1;
    look_rig::Wait(55);
    const std::vector<u16> b = Screen();
    look_rig::Wait(55);
    const std::vector<u16> c = Screen();
    EXPECT_EQ(a, c) << "two blinks bring the screen back";
    // What changed between the two screenshots is the bar: one column behind the text.
    std::set<int> xs, ys;
    for (int i = 0; i < 128 * 128; ++i)
      if (a[i] != b[i]) xs.insert(i % 128), ys.insert(i / 128);
    ASSERT_EQ(xs.size(), 1u) << "the bar is one pixel wide";
    const int text_w = kreGetTextWidth(KRE_FONTSIZE_DIAL_LARGE, 0, reinterpret_cast<const u8*>("0123"), 0, 4);
    EXPECT_EQ(*xs.begin(), 2 + text_w);
    // In the dial fonts the bar is the line's height less 2 rows at the top and the bottom.
    const int h = kreGetFontHeight(KRE_FONTSIZE_DIAL_LARGE);
    EXPECT_EQ(*ys.begin(), 21 + 2);
    EXPECT_EQ(*ys.rbegin(), 21 + h - 3);
    EXPECT_TRUE(TakeMail().to_editor.empty());
  });
}

// The cursor keys the editor process leaves to the look in a one-line name: Up goes to the line's
// start (the accepted tone 62), Up at the start is refused (tone 86); Down goes to the end of the
// text, Down at the end is refused.
TEST(LookInputBox, CursorKeysAtTheEdgesOfTheTextAreRefusedWithTheTone) {
  look_rig::Run([] {
    Open(21, "Anna");
    InputBox_t& b = gs_Editor.s_InputBox;
    lk_InitInputBox(&b, &gs_Editor);
    b.cursor.index = 2;
    TakeMail();
    const struct {
      u8 key;
      u16 at;
      int tone;
    } steps[] = {{KBD_KEY_UP, 0, 62}, {KBD_KEY_UP, 0, 86}, {KBD_KEY_DOWN, 4, 62}, {KBD_KEY_DOWN, 4, 86}};
    for (const auto& st : steps) {
      SCOPED_TRACE(static_cast<int>(st.key));
      t_mes m{};
      m.v_OperationType = APPI_EDP_KEY_INFO_IND;
      m.v_KeyInfo = st.key;
      lk_DisplayEditor(&m);
      EXPECT_EQ(b.cursor.index, st.at);
      EXPECT_EQ(TakeMail().tones, std::vector<int>{st.tone});
    }
    InputBox_Destroy(&b);
  });
}

// The multi-entry open (a5 1): the edit buffer's first entry is the initial text, the entries behind
// it (five at most) are kept while the editor opens and put back behind the confirmed text; a refusal
// or the editor's end releases the copies (no block outlives the editor).
TEST(LookInputBox, TheMultiEntryOpenKeepsTheEntriesBehindTheText) {
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, 21, 0xFFFF, 0, nullptr, 1), Mark(1), Op(MCC_GETKEY)};
  auto fill = [](std::initializer_list<const char*> texts) {
    lk3_0InitEditBuffer();
    bool first = true;
    for (const char* t : texts) {
      lk3_1SetEditBufferPosition(first ? LK3_FIRST : LK3_NEXT);
      lk3_2WriteEditBuffer(t);
      first = false;
    }
    lk3_1SetEditBufferPosition(LK3_FIRST);
  };
  look_rig::Run([&fill] {
    const int held = look_rig::HeldBlocks();
    fill({"Anna", "one", "two", "three", "four", "five", "six"});
    Start(chain);
    const std::vector<look_rig::Sent> sent = look_rig::TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_GE(sent[0].body.size(), 20u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].body.data()) + 16, 4), "Anna");
    EXPECT_EQ(gs_Editor.v_Restore_Num, 5);
    // The buffer is emptied meanwhile (another screen's texts); the confirmation puts the kept ones back.
    lk3_0InitEditBuffer();
    look_rig::Post(INIT_EDITOR_CNF, EditorInitCnf("Anna"));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
    EXPECT_EQ(look_rig::EditTexts(6), (std::vector<std::string>{"Anna", "one", "two", "three", "four", "five"}));
    EXPECT_EQ(gs_Editor.v_Restore_Num, 0);
    EXPECT_EQ(gs_Editor.v_Restore_str[0], nullptr);
    // A refused open releases its copies.
    fill({"Bob", "x", "y"});
    Start(chain);
    EXPECT_EQ(gs_Editor.v_Restore_Num, 2);
    look_rig::Post(0x371A /* APPI_EDP_INIT_EDITOR_ERR */, {0, 0, 0, 0});
    EXPECT_EQ(gs_Editor.v_Restore_Num, 0);
    lk_destroy_editor();
    lk3_0InitEditBuffer();
    look_rig::TakeSent();
    TakeMail();
    EXPECT_EQ(look_rig::HeldBlocks(), held);
  });
}

TEST(LookInputBox, TheDiallersLongPressesStartTheirChains) {
  struct Case {
    const char* what;
    std::string text;
    u32 flags;
    const t_mcc* chain;  // null: the entry goes on
    u8 digit;
  };
  const Case cases[] = {
      // The phonebook's chains wait for their read after its preparation (their second instruction).
      {"a long '1' calls the voice mail", "1", 0, lkapp_dir_check_vms_dial + 1, 0},
      {"a long '2' is speed dial 2", "2", 0, lkapp_dir_check_speed_dial + 1, 2},
      {"a long '9' is speed dial 9", "9", 0, lkapp_dir_check_speed_dial + 1, 9},
      {"a long press on the fourth digit calls the number", "0123", 0, mcc_ed_idle_call, 0},
      {"not with a star in the number", "01*3", 0, nullptr, 0},
      {"not below four digits", "012", 0, nullptr, 0},
      {"nothing with the key lock on", "1", FL_KEYLOCK, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static const t_mcc chain[] = {Op(MCC_EDIT, 1, 0x8C, 0xFFFF, 0), Mark(1), Op(MCC_GETKEY)};
    look_rig::Run([&c] {
      lk3_0InitEditBuffer();
      Digit_Value = 0;
      Start(chain);
      look_rig::Post(INIT_EDITOR_CNF, EditorInitCnf(""));
      look_rig::TakeSent();
      gs_look.v_flag |= c.flags;
      look_rig::Post(EDITOR_ECHO_IND, EditorEcho(c.text, kLong));
      const Mail mail = TakeMail();
      const std::vector<u16> sent = mail.to_editor;
      if (c.chain == mcc_ed_idle_call) {
        // The dialling chain runs on to the call application's set-up: the number goes to the call
        // supervisor.
        using Dials = std::vector<std::pair<int, std::string>>;
        EXPECT_EQ(mail.dials, (Dials{{0x81, "0123"}}));
      } else if (c.chain != nullptr) {
        EXPECT_EQ(gs_look.s_me.p_mcc, c.chain);
      }
      if (c.chain != nullptr) {
        EXPECT_EQ(sent, std::vector<u16>{END_EDITOR_REQ}) << "the editor stops first";
        EXPECT_EQ(gv_accept_long_key, 0);
        EXPECT_EQ(Digit_Value, c.digit);
        EXPECT_EQ(gs_Editor.v_Started, 0);
      } else {
        EXPECT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
        EXPECT_EQ(gs_Editor.v_Started, 1);
        EXPECT_TRUE(sent.empty());
      }
      if (c.chain == mcc_ed_idle_call) {
        EXPECT_EQ(look_rig::EditTexts(1), std::vector<std::string>{"0123"}) << "the number to call";
      }
    });
  }
}

TEST(LookInputBox, DigitsTypedWhileTheDiallerOpensArriveInOrderUpToItsMaximum) {
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, 0x8C, 0, 0), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    lk3_0InitEditBuffer();
    Start(chain);
    look_rig::TakeSent();
    // 130 digits before the editor process answers: the dialler holds 128, the last two are refused.
    for (int i = 0; i < 130; ++i) look_rig::PostKey(KBD_KEY_DIGIT, 0, static_cast<u8>(1 + i % 9));
    std::vector<int> tones(128, 62);
    tones.insert(tones.end(), {86, 86});
    EXPECT_EQ(TakeMail().tones, tones);
    EXPECT_EQ(SavedPhoneNumLnegth, 128);
    std::string typed;
    for (int i = 0; i < 128; ++i) typed += static_cast<char>('1' + i % 9);
    EXPECT_EQ(std::string(EditString), typed);
    // The editor opens: the digits follow its text, in order, and the entry ends with them.
    look_rig::Post(INIT_EDITOR_CNF, EditorInitCnf(""));
    EXPECT_EQ(SavedPhoneNumLnegth, 0);
    EXPECT_EQ(std::string(EditString), typed);
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(TakeMail().to_editor, std::vector<u16>{END_EDITOR_REQ});
  });
}

TEST(LookInputBox, AnAcceptedKeyEndsTheEntryAndWipesACode) {
  constexpr u16 kSoftkey1 = 1u << 8;
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, ED_PWD_PIN1, kSoftkey1, 0), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    lk3_0InitEditBuffer();
    Start(chain);
    look_rig::Post(INIT_EDITOR_CNF, EditorInitCnf("1234"));
    EXPECT_EQ(Shown(gs_Editor.s_InputBox), "**** ");
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    EXPECT_TRUE(Marked(1)) << "the entry ended and the script went on";
    const Mail m = TakeMail();
    EXPECT_EQ(m.to_editor, std::vector<u16>{END_EDITOR_REQ});
    EXPECT_EQ(std::string(gs_Editor.v_EditedString), "") << "the look keeps no copy of the code";
    EXPECT_EQ(m.tones, std::vector<int>{62});
  });
}

TEST(LookInputBox, KeypadConfigurationsGoToTheEditorProcess) {
  using Msgs = std::vector<V>;  // each: key mode, number of keys, the keys
  enum : u8 {
    SK1 = 14,
    SK2 = 15,
    L = 6,
    R = 7,
    U = 4,
    D = 5,
    DIG = 3,
    STAR = 11,
    HASH = 12,
    CLR = 2,
    VUP = 16,
    VDN = 19
  };
  struct Case {
    const char* what;
    u8 kind;  // the open editor's kind
    u32 flags;
    u8 before, type;
    Msgs msgs;
    u8 recorded;
  };
  const Case cases[] = {
      {"the menu keys", ED_DIAL_PREP, 0, KBD_NORMAL, KBD_NORMAL_MENU,
       Msgs{{0, 7, SK1, SK2, L, R, DIG, STAR, HASH}, {2, 2, U, D}, {3, 1, CLR}}, KBD_NORMAL_MENU},
      {"the phone-book search", ED_PBSEARCH, 0, KBD_NORMAL, KBD_PB_SEARCH, Msgs{{2, 2, U, D}}, KBD_PB_SEARCH},
      {"the incoming call", ED_DIAL_PREP, 0, KBD_NORMAL, KBD_GETKEY_ACCEPT_REJECT,
       Msgs{{1, 3, DIG, STAR, HASH}, {3, 2, VUP, VDN}}, KBD_GETKEY_ACCEPT_REJECT},
      {"a type not listed is the normal one", ED_DIAL_PREP, 0, KBD_MAIN_MENU, 20,
       Msgs{{0, 9, SK1, SK2, L, R, U, D, DIG, STAR, HASH}}, KBD_NORMAL},
      {"input in the scratch pad is the call's", ED_SCRATCHPAD_1, 0, KBD_NORMAL, KBD_INPUT,
       Msgs{{1, 3, DIG, STAR, HASH}}, KBD_GETKEY_INCALL},
      {"input elsewhere is the editor's own", ED_DIAL_PREP, 0, KBD_NORMAL, KBD_INPUT, Msgs{}, KBD_NORMAL},
      {"the same again sends nothing", ED_DIAL_PREP, 0, KBD_CALENDAR, KBD_CALENDAR, Msgs{}, KBD_CALENDAR},
      {"the normal keys wait while a call keeps its own", ED_DIAL_PREP, FL_INCALL, KBD_GETKEY_INCALL, KBD_NORMAL,
       Msgs{}, KBD_GETKEY_INCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      Open(c.kind, "");
      gs_look.v_flag |= c.flags;
      gv_KbdConfig = gs_look.s_me.v_KbdConfig = c.before;
      look_rig::TakeKbdConfigs();
      lk2_set_keyboard(c.type);
      Msgs got;
      for (const look_rig::Sent& m : look_rig::TakeKbdConfigs()) {
        EXPECT_EQ(m.to, PROCESS_EDP);
        got.emplace_back(m.body.begin() + 4, m.body.end());  // past the application header's last 4 octets
      }
      EXPECT_EQ(got, c.msgs);
      EXPECT_EQ(gv_KbdConfig, c.recorded);
      EXPECT_EQ(gs_look.s_me.v_KbdConfig, c.recorded);
    });
  }
}

TEST(LookInputBox, AStoredScreenSuspendsItsEditorAndGetsItBack) {
  static constexpr u16 CHANGE_STATE_REQ = 0x3720, CHANGE_STATE_CNF = 0x3721;
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, ED_PWD_PIN1, 0, 0), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    look_rig::g_stages.engine_contexts = true;
    lk3_0InitEditBuffer();
    Start(chain);
    look_rig::Post(INIT_EDITOR_CNF, EditorInitCnf("12", 2));
    TakeMail();
    lk6_0StoreContext(LK_CTX_NOCALL, 0);
    std::vector<look_rig::Sent> sent = look_rig::TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].op, CHANGE_STATE_REQ);
    EXPECT_EQ(V(sent[0].body.begin() + 4, sent[0].body.begin() + 6), (V{2, 0})) << "slot 2 suspended";
    lk2_11init_menu_edit_fsm();
    lk6_1RestoreContext(LK_CTX_NOCALL, 0);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
    EXPECT_EQ(TakeMail().to_editor, std::vector<u16>{CHANGE_STATE_REQ});
    // The editor process answers with the editor as it was: the box comes back.
    V cnf = {0, 0, 0, 0, 1, 2, 1, 0, 2, 0, 2, 0};  // state, cursor, bar, word, length, status, slot
    Put16(cnf, 100);
    cnf.insert(cnf.end(), 6, 0);
    cnf.insert(cnf.end(), {'1', '2', 0});
    look_rig::Post(CHANGE_STATE_CNF, cnf);
    EXPECT_EQ(gs_Editor.v_Started, 1);
    EXPECT_EQ(gs_Editor.v_EditorId, 2);
    EXPECT_EQ(Shown(gs_Editor.s_InputBox), "** ");
    TakeMail();
  });
}

// The glyphs drawn in the soft-key band in a font of the display driver (the band's colour the paper,
// the first other colour in it the ink).
std::string BandGlyphs(u8 font, const std::u16string& candidates, int top) {
  const u16 paper = vScreenMem[0][111 * 128];
  u16 ink = paper;
  for (int i = 111 * 128; i < 128 * 128 && ink == paper; ++i) ink = vScreenMem[0][i];
  return look_rig::Describe(look_rig::FindGlyphsInColours(font, candidates, {top}, ink, paper));
}

TEST(LookInputBox, TheSoftKeyBandShowsTheCharactersLeftOrTheExitAsBack) {
  look_rig::Run([] {
    // A letter editor: the characters left in the small font, two rows into the band.
    Open(ED_T9, "abc");
    gs_Editor.v_nbRemain = 42;
    InputSoftkey_Display(&gs_Editor, 0);
    const std::string count = BandGlyphs(1, u"0123456789", 113);
    EXPECT_EQ(count.substr(0, 2), "4@") << count;
    EXPECT_NE(count.find(" 2@"), std::string::npos) << count;
    // Another editor: its "Exit" key reads "Back", no count.
    Open(ED_PHONE_NUMBER, "0123");
    gs_Editor.s_Softkey.v_right = 85;
    InputSoftkey_Display(&gs_Editor, 0);
    std::string keys = BandGlyphs(7, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 111);
    std::string letters;
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (i == 0 || keys[i - 1] == ' ') letters += keys[i];
    EXPECT_EQ(letters, "Back") << keys;
    TakeMail();
  });
}

// The call number entry's band holds the call application's keys: "Phonebook" while the edit
// buffer's first entry is empty, "OK" once it holds a number, and "Exit".
TEST(LookInputBox, TheCallNumberEntryOffersThePhonebookUntilANumberIsThere) {
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, ED_CALL_PHONE_NUMBER, 0, 0), Mark(1), Op(MCC_GETKEY)};
  for (const char* number : {"", "0123"}) {
    SCOPED_TRACE(number);
    look_rig::Run([number] {
      lk3_0InitEditBuffer();
      lk3_2WriteEditBuffer(number);
      Start(chain);
      look_rig::Post(INIT_EDITOR_CNF, EditorInitCnf(number));
      // The left key's text in the soft-key font, white on the band, one row into it.
      const u16 paper = vScreenMem[0][111 * 128];
      std::string left;
      for (const auto& g : look_rig::FindGlyphsInColours(7, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                                                         {112}, 0xFFFF, paper))
        if (g.x < 64) left += static_cast<char>(g.code);
      EXPECT_EQ(left, std::string(number).empty() ? "Phonebook" : "OK");
      lk_stop_all_editor();
      TakeMail();
    });
  }
}

// The letter editors' band, right to left: the input mode's icon 16 pixels in from the right edge's
// 4, then the shift icon of the letter modes; the icons are the drawn pictures (t9_abc ...), where no
// icon goes the band keeps its colour.
TEST(LookInputBox, TheLetterBandShowsTheModeAndShiftIcons) {
  // Without a language name the mode icon takes x 108-123, the shift icon 92-107 (97-112 in the
  // letters-only mode), both from the band's top (y 111); the characters left end 1 pixel left of the
  // last of them (before 92, or before 97 without a shift icon). In the letters-only mode "Back" takes
  // the right edge and the rest moves left by its width.
  const struct {
    u8 mode, shift;
    const char *mode_icon, *shift_icon;
    int shift_x;
  } cases[] = {
      {0, 0, "t9_abc", nullptr, 0},
      {0, 1, "t9_abc", "t9_shift", 92},
      {0, 2, "t9_abc", "t9_caps", 92},
      {2, 1, "t9_quick", "t9_shift", 92},
      {2, 0, "t9_quick", nullptr, 0},
      {3, 1, "t9_number", nullptr, 0},
      {4, 0, "t9_symbol", nullptr, 0},
      {5, 0, nullptr, nullptr, 0},
      // Letters only: no mode icon; the shift icon 11 pixels further left, over the blank box by 5.
      {1, 1, nullptr, "t9_shift", 97},
      {1, 0, nullptr, nullptr, 0},
  };
  look_rig::Run([&] {
    const u8 skin = LcdPattern;
    LcdPattern = 1;  // the light skin: icons drawn as they are
    for (const auto& c : cases) {
      Open(ED_T9, "abc");
      gs_Editor.s_InputBox.T9Mode = c.mode;
      gs_Editor.s_InputBox.fShift = c.shift;
      InputSoftkey_Display(&gs_Editor, 0);
      const u16 ground = vScreenMem[0][112 * 128 + 126];
      const int sx = c.mode == 1 ? kreGetTextWidth(KRE_FONTSIZE_16, 0, lk_get_sofk(14), 0, 0) : 0;
      auto at = [sx](int x) { return vScreenMem[0][115 * 128 + x - sx]; };
      SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " shift " << int(c.shift));
      if (c.mode_icon != nullptr) {
        EXPECT_TRUE(look_rig::ShowsArt(c.mode_icon, 108, 111));
      } else {
        EXPECT_EQ(at(115), ground);
        EXPECT_EQ(at(110), c.shift_icon != nullptr ? at(110) : ground);
      }
      if (sx == 0) {
        EXPECT_EQ(at(124), ground);
      }
      if (c.shift_icon != nullptr) {
        EXPECT_TRUE(look_rig::ShowsArt(c.shift_icon, c.shift_x - sx, 111));
      } else {
        EXPECT_EQ(at(100), ground);
      }
      if (sx != 0) {
        bool ink = false;  // "Back" is written between the icons and the edge
        for (int y = 111; y < 128; ++y)
          for (int x = 124 - sx; x < 124; ++x) ink = ink || vScreenMem[0][y * 128 + x] != ground;
        EXPECT_TRUE(ink);
      }
    }
    LcdPattern = skin;
    TakeMail();
  });
}

// The phone-book search by initials: "First" under the left box while nothing is typed, "Last" under
// the right one until a second initial is typed, in the box's text font at y 93; not in the symbols
// mode, not without the search by initials, not in another editor.
TEST(LookInputBox, TheInitialsSearchShowsItsPrompts) {
  const struct {
    const char* what;
    u8 kind;
    std::string text;
    u8 initials, mode;
    bool first, last;
  } cases[] = {
      {"nothing typed", ED_PBSEARCH, "", 1, 0, true, true},
      {"one initial", ED_PBSEARCH, "A", 1, 0, false, true},
      {"two initials", ED_PBSEARCH, "AB", 1, 0, false, false},
      {"the search by initials off", ED_PBSEARCH, "", 0, 0, false, false},
      {"the symbols mode", ED_PBSEARCH, "", 1, 4, false, false},
      {"another editor", ED_PHONE_NUMBER, "", 1, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      Open(c.kind, c.text);
      InputBox_t& b = gs_Editor.s_InputBox;
      lk_InitInputBox(&b, &gs_Editor);
      gs_Editor.v_InputLength = static_cast<u16>(c.text.size());
      b.T9Mode = c.mode;
      // The box drawn without the prompts, then with them (when they apply): what the second drawing
      // added, black on white, holds the prompts' glyphs.
      auto draw = [](u8 initials) {
        gv_Searchbyinitials = initials;
        for (auto& p : vScreenMem[0]) p = DSC_WHITE;
        InputBox_t& box = gs_Editor.s_InputBox;
        for (u8& o : box.stObj) o = 0;
        InputBox_Display(&box);
        return std::vector<u16>(vScreenMem[0], vScreenMem[0] + 128 * 128);
      };
      const std::vector<u16> without = draw(0), with = draw(c.initials);
      for (int i = 0; i < 128 * 128; ++i) vScreenMem[0][i] = with[i] != without[i] ? DSC_BLACK : DSC_WHITE;
      const u8 font = kreFontIdTable[b.TextStyle.fontsize * DSC_NB_FONT_STYLE];
      std::set<std::string> words;
      for (int top = 93; top < 109; ++top) {
        std::string w;
        int last_x = -100;
        for (const auto& g : look_rig::FindGlyphsInFont(font, u"FirstLa", {top})) {
          if (g.x - last_x > 12 && !w.empty()) words.insert(w), w.clear();
          w += static_cast<char>(g.code);
          last_x = g.x;
        }
        if (!w.empty()) words.insert(w);
      }
      EXPECT_EQ(words.count("First") == 1, c.first) << ::testing::PrintToString(words);
      EXPECT_EQ(words.count("Last") == 1, c.last) << ::testing::PrintToString(words);
      gv_Searchbyinitials = 0;
      InputBox_Destroy(&b);
    });
  }
}

// How the editor is redrawn by kind: an echo in the organiser's field editors (date, time, timer,
// frequency) and the converter redraws the box only, not the soft-key band; a key their editor did not
// take is refused with tone 86, while the calculator takes it itself (Send evaluates, tone 62).
TEST(LookInputBox, FieldEditorsRedrawTheirBoxAndRefuseKeysTheEditorLeft) {
  constexpr u16 kMark = 0x1234;  // painted over the band before the redraw
  const struct {
    const char* what;
    u8 kind;
    bool band_redrawn;
  } echoes[] = {
      {"date", ED_DATE, false},      {"time", ED_MANUAL_TIME, false},     {"timer", ED_ORGANIZER_TIMER, false},
      {"frequency", ED_FREQ, false}, {"converter", ED_CONVERSION, false}, {"a name", 21, true}};
  look_rig::Run([&echoes] {
    for (const auto& c : echoes) {
      SCOPED_TRACE(c.what);
      Open(c.kind, "12");
      lk_InitInputBox(&gs_Editor.s_InputBox, &gs_Editor);
      for (int i = 111 * 128; i < 128 * 128; ++i) vScreenMem[0][i] = kMark;
      t_mes m{};
      m.v_OperationType = EDITOR_ECHO_IND;
      lk_DisplayEditor(&m);
      EXPECT_EQ(vScreenMem[0][120 * 128 + 2] != kMark, c.band_redrawn);
      InputBox_Destroy(&gs_Editor.s_InputBox);
      TakeMail();
    }
    const struct {
      const char* what;
      u8 kind, key;
      int tone;
    } keys[] = {{"date", ED_DATE, KBD_KEY_DOWN, 86},
                {"frequency", ED_FREQ, KBD_KEY_DOWN, 86},
                {"timer", ED_ORGANIZER_TIMER, KBD_KEY_SEND, 86},
                {"calculator, Send", ED_CALCULATOR, KBD_KEY_SEND, 62},
                {"calculator, Down moves the expression's cursor", ED_CALCULATOR, KBD_KEY_DOWN, 62},
                {"calculator, Left is no cursor move", ED_CALCULATOR, KBD_KEY_LEFT, 86}};
    for (const auto& c : keys) {
      SCOPED_TRACE(c.what);
      Open(c.kind, "12");
      lk_InitInputBox(&gs_Editor.s_InputBox, &gs_Editor);
      lk3_0InitEditBuffer();
      lk3_2WriteEditBuffer("1+2");
      t_mes m{};
      m.v_OperationType = APPI_EDP_KEY_INFO_IND;
      m.v_KeyInfo = c.key;
      lk_DisplayEditor(&m);
      EXPECT_EQ(TakeMail().tones, std::vector<int>{c.tone});
      InputBox_Destroy(&gs_Editor.s_InputBox);
    }
  });
}

TEST(LookInputBox, DigitStrings) {
  EXPECT_STREQ(lk2_40DigitToString(10), "0");
  EXPECT_STREQ(lk2_40DigitToString(12), "#");
  EXPECT_STREQ(lk2_40DigitToString(11), "*");
  EXPECT_STREQ(lk2_40DigitToString(1), "1");
  EXPECT_STREQ(lk2_40DigitToString(17), "");
}

}  // namespace

// The symbol choice of a letter editor: entering the symbols mode keeps the screen and draws the
// editor's text over the grid of the page's nine symbols (cells of 20 x 16 at x 20, 54, 88 and y 41,
// 64, 88, the selected one on the list's active colour), with "OK" and "Back"; a move in the symbols
// redraws the grid; an echo shows the chosen symbol in the text; leaving the mode puts the screen back.
namespace symbols {
const char16_t kPage[2][10] = {u"ABCDEFGHJ", u"KLMNOPRST"};
u8 g_Page = 0, g_Index = 255;
u16 GetSym(u8 i, u8* out) {
  if (i >= 9) return 0;
  const u16 c = kPage[g_Page][i];
  if (out != nullptr) out[0] = static_cast<u8>(c), out[1] = 0;
  return c;
}
u8 GetIndex() { return g_Index; }
u8 GetCurPage() { return g_Page; }
u8 GetTotalPage() { return 2; }
void Name(u8* out) { std::strcpy(reinterpret_cast<char*>(out), "EN"); }
// Line tops from y to y + 7 (a text window centres its line).
std::vector<int> Tops(int y) {
  std::vector<int> t;
  for (int i = 0; i < 8; ++i) t.push_back(y + i);
  return t;
}
// The text found in font 7 from the candidates, in ink on the skin's background, in a band of rows.
std::string TextAt(const std::u16string& candidates, int y, u16 ink) {
  std::string s;
  for (const auto& g : look_rig::FindGlyphsInColours(7, candidates, Tops(y), ink, 0xF79F))
    s += static_cast<char>(g.code);
  return s;
}
// The glyphs of the grid, as symbol and the cell (0..8) they lie in (-1 outside all).
std::vector<std::pair<char, int>> GridGlyphs() {
  std::vector<std::pair<char, int>> out;
  std::vector<int> tops;
  for (u16 y : LK_SYM_CELL_Y)
    for (int t : Tops(y)) tops.push_back(t);
  for (const auto& g : look_rig::FindGlyphsInColours(7, u"ABCDEFGHJKLMNOPRST", tops, DSC_WHITE, 0xF79F)) {
    int cell = -1;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k)
        if (g.y >= LK_SYM_CELL_Y[r] && g.y < LK_SYM_CELL_Y[r] + LK_SYM_CELL_H && g.x >= LK_SYM_CELL_X[k] &&
            g.x < LK_SYM_CELL_X[k] + LK_SYM_CELL_W)
          cell = r * 3 + k;
    out.push_back({static_cast<char>(g.code), cell});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}
std::vector<std::pair<char, int>> Expected(u8 page) {
  std::vector<std::pair<char, int>> v;
  for (int i = 0; i < 9; ++i) v.push_back({static_cast<char>(kPage[page][i]), i});
  return v;
}
// A mode change of the editor process: type, then mode, shift, predictive state and characters left.
V ModeChange(u8 type, u8 mode, u16 left) {
  V b = {0, 0, 0, 0, type, 0, mode, 0, 0, 0};
  Put16(b, left);
  return b;
}
}  // namespace symbols

TEST(LookInputBox, TheSymbolChoiceShowsThePageAndLeavesTheScreenAsItWas) {
  using namespace symbols;
  constexpr u16 kModeChangeInd = 0x379B;
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, ED_T9, 0, 0), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    const u8 skin = LcdPattern;
    LcdPattern = 1;
    GetMenuColor();
    g_Page = 0, g_Index = 255;
    lk2_SetEditorSymbolCalls({GetSym, GetIndex, GetCurPage, GetTotalPage, Name});
    lk3_0InitEditBuffer();
    Start(chain);
    look_rig::Post(INIT_EDITOR_CNF, EditorInitCnf("Hi"));
    ASSERT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
    const std::vector<u16> letters = Screen();
    EXPECT_FALSE(InputSym_Exists(&gs_SymInput));

    // Into the symbols: the page's nine symbols, one per cell in order, none selected yet.
    look_rig::Post(kModeChangeInd, ModeChange(0, 4, 100));
    ASSERT_TRUE(InputSym_Exists(&gs_SymInput));
    EXPECT_EQ(GridGlyphs(), Expected(0));
    for (int i = 0; i < 9; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NE(vScreenMem[0][LK_SYM_CELL_Y[i / 3] * 128 + LK_SYM_CELL_X[i % 3]], ListActiveColor);
    }
    // The soft keys "OK" on the left and "Back" ending at x 119.
    EXPECT_EQ(TextAt(u"OKBack", 106, DSC_BLACK), "OKBack");
    // The editor's text above the grid.
    EXPECT_EQ(TextAt(u"Hi", 21, DSC_BLACK), "Hi");

    // A move to the next page with the fifth symbol selected: the grid is drawn again.
    g_Page = 1, g_Index = 4;
    look_rig::Post(kModeChangeInd, ModeChange(2, 4, 99));
    std::vector<std::pair<char, int>> others = Expected(1);
    others.erase(others.begin() + 4);
    EXPECT_EQ(GridGlyphs(), others);
    // The selected one on the list's active colour, in the other ink that its cell holds.
    const int cx = LK_SYM_CELL_X[1], cy = LK_SYM_CELL_Y[1];
    EXPECT_EQ(vScreenMem[0][cy * 128 + cx], ListActiveColor);
    u16 ink = ListActiveColor;
    for (int y = cy; y < cy + LK_SYM_CELL_H; ++y)
      for (int x = cx; x < cx + LK_SYM_CELL_W; ++x)
        if (vScreenMem[0][y * 128 + x] != ListActiveColor) ink = vScreenMem[0][y * 128 + x];
    const auto sel = look_rig::FindGlyphsInColours(7, u"O", Tops(cy), ink, ListActiveColor);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_TRUE(sel[0].x >= cx && sel[0].x < cx + LK_SYM_CELL_W);
    EXPECT_NE(vScreenMem[0][LK_SYM_CELL_Y[0] * 128 + LK_SYM_CELL_X[0]], ListActiveColor);

    // The editor took the symbol: its echo shows it in the text, the choice stays.
    V echo = EditorEcho("HiO", 0);
    echo[16] = 4;  // the symbols mode (octet 12 of the message)
    look_rig::Post(EDITOR_ECHO_IND, echo);
    EXPECT_TRUE(InputSym_Exists(&gs_SymInput));
    EXPECT_EQ(TextAt(u"HiO", 21, DSC_BLACK), "HiO");
    EXPECT_EQ(look_rig::EditTexts(1), std::vector<std::string>{"HiO"});

    // The choice cancelled: the editor process echoes the text it kept (still in the symbols), then
    // announces the letters; the choice goes and the screen is the letters' screen again.
    V back = EditorEcho("Hi", 0);
    back[16] = 4;
    look_rig::Post(EDITOR_ECHO_IND, back);
    EXPECT_TRUE(InputSym_Exists(&gs_SymInput));
    look_rig::Post(kModeChangeInd, ModeChange(0, 0, 100));
    EXPECT_FALSE(InputSym_Exists(&gs_SymInput));
    EXPECT_EQ(GridGlyphs(), (std::vector<std::pair<char, int>>{}));
    EXPECT_EQ(Screen(), letters) << "the letters' screen as before the choice";
    EXPECT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
    lk2_SetEditorSymbolCalls({});
    lk2_21_stop_editor();
    LcdPattern = skin;
    look_rig::TakeSent();
    TakeMail();
  });
}

// The editor process's other requests in the editing wait: its menu (the "too long" report as a
// chain, the options menu through the root machine with the menu type kept), the messaging editor's
// size in the band and its drawing on a mode change (the engine's window and packed size unless in
// the symbols).
TEST(LookInputBox, TheEditorProcessesMenusAndMessageSizeReachTheirScreens) {
  using K = LkAppsAnimCall;
  constexpr u16 kEnterMenuInd = 0x3793, kModeChangeInd = 0x379B, kPackedSizeInd = 0x37A3;
  struct Case {
    const char* what;
    u8 kind;
    u16 op;
    V body;
    const t_mcc* chain;  // the chain started (null: none)
    u8 editor_state;     // the menu type kept
    bool waits;          // still in the editing wait
    std::vector<K> calls;
  };
  const V none = {0, 0, 0, 0};
  auto menu = [](u8 m) { return V{0, 0, 0, 0, m, 0}; };
  const Case cases[] = {
      {"a text too long for the message: its report", ED_T9, kEnterMenuInd, menu(4), mcc_ed_msg_too_long, 0, false, {}},
      {"the options menu: the menu type is kept", ED_T9, kEnterMenuInd, menu(1), nullptr, 1, false, {}},
      {"the message size in the messaging editor",
       ED_MG4,
       kPackedSizeInd,
       none,
       nullptr,
       0,
       true,
       {{K::kMg4MsgSize, 1, 0, 0}}},
      {"no message size in another editor", ED_T9, kPackedSizeInd, none, nullptr, 0, true, {}},
      {"a mode change in the messaging editor: the engine's size and window",
       ED_MG4,
       kModeChangeInd,
       symbols::ModeChange(0, 0, 100),
       nullptr,
       0,
       true,
       {{K::kMg4PackedSize, 1, 0, 0}, {K::kMg4Window, 0, 0, 0}}},
      {"into its symbols: the choice, not the engine",
       ED_MG4,
       kModeChangeInd,
       symbols::ModeChange(0, 4, 100),
       nullptr,
       0,
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const t_mcc chain[] = {Op(MCC_EDIT, 1, c.kind, 0, 0), Mark(1), Op(MCC_GETKEY)};
    look_rig::Run([&] {
      lk3_0InitEditBuffer();
      look_rig::Arm(chain);
      look_rig::Post(script_ops::kSomeInd);
      look_rig::Post(INIT_EDITOR_CNF, EditorInitCnf(""));
      ASSERT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
      lkapps_stub_TakeAnimCalls();
      look_rig::Post(c.op, c.body);
      EXPECT_EQ(lkapps_stub_TakeAnimCalls(), c.calls);
      EXPECT_EQ(gs_look.s_me.v_State == MCC_EDIT_S, c.waits);
      if (c.chain == mcc_ed_idle_call) {
        // The dialling chain runs on to the call application's set-up: the number goes to the call
        // supervisor.
        using Dials = std::vector<std::pair<int, std::string>>;
        EXPECT_EQ(look_rig::TakeDials(), (Dials{{0x81, "0123"}}));
      } else if (c.chain != nullptr) {
        EXPECT_EQ(gs_look.s_me.p_mcc, c.chain);
      }
      if (c.chain != nullptr) {
      }
      EXPECT_EQ(gs_Editor.v_EditorState, c.editor_state);
      lk_stop_all_editor();
      look_rig::TakeSent();
      TakeMail();
    });
  }
}

// The letter editors' band shows the input language's short name at its right edge (the editor
// process's), the mode icon left of it.
TEST(LookInputBox, TheLetterBandShowsTheLanguageName) {
  look_rig::Run([] {
    const u8 skin = LcdPattern;
    LcdPattern = 1;
    lk2_SetEditorSymbolCalls(
        {symbols::GetSym, symbols::GetIndex, symbols::GetCurPage, symbols::GetTotalPage, symbols::Name});
    Open(ED_T9, "abc");
    gs_Editor.s_InputBox.T9Mode = 0;
    InputSoftkey_Display(&gs_Editor, 0);
    const u16 ground = vScreenMem[0][112 * 128 + 126];
    const auto name = look_rig::FindGlyphsInColours(7, u"EN", symbols::Tops(111), DSC_BLACK, ground);
    ASSERT_EQ(name.size(), 2u);
    const int w = kreGetTextWidth(KRE_FONTSIZE_16, 0, reinterpret_cast<const u8*>("EN"), 0, 0);
    EXPECT_GE(name[0].x, 124 - w);  // ends 4 pixels in from the edge
    // The letters' icon in the 16 columns left of the name.
    EXPECT_TRUE(look_rig::ShowsArt("t9_abc", 124 - w - 16, 111));
    lk2_SetEditorSymbolCalls({});
    LcdPattern = skin;
    TakeMail();
  });
}

// With two initials typed in the phone-book search by initials, the bar cursor is drawn in the second
// box: one column at 71 + the width of the second initial (the first box's cursor column is not drawn).
TEST(LookInputBox, TheSecondInitialsBoxHoldsTheCursor) {
  look_rig::Run([] {
    Open(ED_PBSEARCH, "AW");
    InputBox_t& b = gs_Editor.s_InputBox;
    b.cursor.index = 2;
    lk_InitInputBox(&b, &gs_Editor);
    gs_Editor.v_InputLength = 2;
    gv_Searchbyinitials = 1;
    b.cursor.style = KDX_CURSORSTYLE_BAR;
    kdxGetTextCursorPos(&b.TextPos, &b.TextStyle, &b.DspData, &b.cursor);
    ASSERT_EQ(b.cursor.area.w, 1);
    for (u8& o : b.stObj) o = 1;
    b.stObj[INPUTBOX_CURSOR_OBJ] = 0;
    InputBox_Display(&b);  // the text, which counts the two initials
    ASSERT_EQ(b.Pb_search_len, 2);
    const std::vector<u16> before = Screen();
    b.cursor.state = KDX_CURSORSTATE_HIDE;
    b.cursor.Op = KDX_CURSOROP_SHOW;
    b.stObj[INPUTBOX_CURSOR_OBJ] = 1;
    InputBox_Display(&b);
    const std::vector<u16> after = Screen();
    std::set<int> xs;
    for (int i = 0; i < 128 * 128; ++i)
      if (before[i] != after[i]) xs.insert(i % 128);
    const int w = kreGetTextWidth(static_cast<u8>(b.TextStyle.fontsize), static_cast<u8>(b.TextStyle.fontstyle),
                                  reinterpret_cast<const u8*>("W"), 0, 1);
    EXPECT_EQ(xs, std::set<int>{71 + w});
    gv_Searchbyinitials = 0;
    InputBox_Destroy(&b);
  });
}
