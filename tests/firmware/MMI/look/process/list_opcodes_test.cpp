// The list instructions of the screen scripts: a list built from the script's
// attributes and language texts, shown, and its wait: check lists toggle on a
// choice and stay, radio and numbered lists end on it, the back keys go on, the
// ring-tone list previews the highlighted melody 44 ticks after it rests, the
// volume keys replay it, and a stored screen takes the list with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dsc0low.h"
#include "nffs.h"
#include "tfs.h"
#include "hfd2pro.h"
#include "hfm.h"
#include "hmel.h"
#include "lk1look.h"
#include "lk1mcc.h"
#include "lk2dlist.h"
#include "lk5msg.h"
#include "smpb.h"
#include "spvdiri.h"
#include "upv0fct.h"
#include "lk2key.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk1text.h"
#include "lk8list.h"
#include "lk8llist.h"
#include "lkapps_stub.h"
#include "lkdir.h"
#include "lk8menu.h"
#include "lkapps.h"
#include "settings.h"
#include "key_tones.h"
#include "look_rig.h"
#include "script_ops.h"

namespace {

using namespace script_ops;
using look_rig::g_stages;

constexpr u16 kTextA = 68, kTextB = 72, kTextC = 136;  // three language texts of the table

// A list of three items of the index type in the menu area, shown; then mark 3 and a key wait.
struct ListChain {
  t_mcc ops[10];
  explicit ListChain(u8 type, u8 release = 1)
      : ops{Op(MCC_SET_LIST, 0, 21, 128, 90),
            Op(MCC_CREATE_LIST, type, 3, release),
            Op(MCC_ADD_LIST, 0, LK_LIST_ADD_TEXT, 0, kTextA),
            Op(MCC_ADD_LIST, 1, LK_LIST_ADD_TEXT, 0, kTextB),
            Op(MCC_ADD_LIST, 2, LK_LIST_ADD_TEXT, 0, kTextC),
            Op(MCC_DISP_LIST),
            Mark(3),
            Op(MCC_GETKEY)} {}
};

void Show(const ListChain& c) {
  CurrentList = LK_LIST_NO_POSITION;
  look_rig::Arm(c.ops);
  look_rig::Post(kSomeInd);
}

std::vector<int> Tones() { return KeyTonesAmongRefreshes(); }

// Shows a long list of the type in the menu area (count items, current item cur), then mark 3
// and a key wait.
void ShowLongList(LongList_type_t vp_Type, u16 vp_Count, u16 vp_Cur = 0) {
  lk_PutLongList(&DspLongList, vp_Type, nullptr, vp_Count, vp_Cur, 0);
  const t_Position_t area = lk8_Pos(0, 21, 128, 90);
  lk_SetLongListExtInfo(&DspLongList, &area, KCP_FRAMESTYLE_NONE, KDX_SCROLLBAR_BAR);
  static const t_mcc chain[] = {Op(MCC_LONG_LIST), Mark(3), Op(MCC_GETKEY)};
  look_rig::Arm(chain);
  look_rig::Post(kSomeInd);
}

std::vector<u8> Marks() {
  std::vector<u8> m;
  for (u16 i = 0; i < DspList.NumberOfList; ++i) m.push_back(DspList.pList[i].state);
  return m;
}

TEST(LookListOpcodes, TheScriptBuildsTheListFromItsAttributesAndLanguageTexts) {
  look_rig::Run([] {
    GetMenuColor();
    const ListChain c(KCP_LISTINDEX_NUMBER);
    Show(c);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_LIST_NUMBER);
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 4);
    EXPECT_EQ(DspList.TotalPos.y, 21);
    EXPECT_EQ(DspList.TotalPos.h, 90);
    ASSERT_EQ(DspList.NumberOfList, 3);
    EXPECT_STREQ(DspList.pList[1].pText, reinterpret_cast<const char*>(lk_get_text(kTextB)));
    EXPECT_EQ(gs_look.s_me.v_KbdConfig, 2);
    EXPECT_EQ(lk6_GetRestoreData(RESTORE_LIST, LK_NO_RESTORE_SLOT) != nullptr, true);  // the list element
    // A numbered list takes its item by digit and ends: the script goes on.
    look_rig::PostKey(KBD_KEY_DIGIT, 0, 3);
    EXPECT_TRUE(Marked(3));
    EXPECT_EQ(DspList.CurList, 2);
    look_rig::TakeSent();
  });
}

// Choice table: a check list toggles the mark and stays, a radio list ends on the choice;
// a digit outside a numbered list is refused with the reject tone.
TEST(LookListOpcodes, CheckListsToggleAndStayRadioListsEnd) {
  struct Case {
    u8 type;
    u8 state;  // the wait the list shows in
    bool ends;
  };
  for (const Case k : {Case{KCP_LISTINDEX_CHECK, MCC_NAVIG_LIST_CHECK, false},
                       Case{KCP_LISTINDEX_ALARMDAY, MCC_NAVIG_LIST_CHECK, false},
                       Case{KCP_LISTINDEX_RADIO, MCC_NAVIG_LIST_RADIO, true}}) {
    SCOPED_TRACE(k.type);
    look_rig::Run([k] {
      GetMenuColor();
      const ListChain c(k.type);
      Show(c);
      EXPECT_EQ(gs_look.s_me.v_State, k.state);
      look_rig::TakeSent();
      look_rig::PostKey(KBD_KEY_DIGIT, 0, 2);
      EXPECT_EQ(Tones(), (std::vector<int>{86}));
      look_rig::PostKey(KBD_KEY_DOWN);
      look_rig::PostKey(KBD_KEY_SEND);
      EXPECT_EQ(Tones(), (std::vector<int>{62, 62}));
      EXPECT_EQ(DspList.CurList, 1);
      EXPECT_EQ(Marked(3), k.ends);
      if (!k.ends) {
        EXPECT_EQ(Marks(), (std::vector<u8>{0, 1, 0}));
        EXPECT_EQ(gs_look.s_me.v_State, k.state);
        look_rig::PostKey(KBD_KEY_CLEAR);  // back: the script goes on with the marks
        EXPECT_TRUE(Marked(3));
        EXPECT_EQ(Marks(), (std::vector<u8>{0, 1, 0}));
      }
      look_rig::TakeSent();
    });
  }
}

TEST(LookListOpcodes, TheJumpOnTheCurrentItemAndTheRelease) {
  static const t_mcc chosen[] = {Mark(4), Op(MCC_GETKEY)};
  look_rig::Run([] {
    GetMenuColor();
    ListChain c(KCP_LISTINDEX_RADIO, 0);
    c.ops[6] = Op(MCC_TRANSF_CURLIST, 2, 0, 0, 0, chosen);
    c.ops[7] = Op(MCC_TRANSF_CURLIST, 1, 0, 0, 0, chosen);
    c.ops[8] = Mark(3);
    c.ops[9] = Op(MCC_GETKEY);
    Show(c);
    look_rig::PostKey(KBD_KEY_DOWN);
    look_rig::PostKey(KBD_KEY_SEND);  // item 1: the second jump is taken
    EXPECT_TRUE(Marked(4));
    EXPECT_FALSE(Marked(3));
    const int held = look_rig::HeldBlocks();
    static const t_mcc release[] = {Op(MCC_RELEASE_LIST), Mark(5), Op(MCC_GETKEY)};
    look_rig::Arm(release);
    look_rig::Post(kSomeInd);
    EXPECT_TRUE(Marked(5));
    EXPECT_EQ(DspList.pList, nullptr);
    EXPECT_EQ(DspList.NumberOfList, 0);
    EXPECT_LT(look_rig::HeldBlocks(), held);  // the items and their copies went back
    look_rig::TakeSent();
  });
}

TEST(LookListOpcodes, TheRingToneListPreviewsTheRestingItemAndTheVolumeKeysReplayIt) {
  look_rig::Run([] {
    GetMenuColor();
    // The sound settings' melody level (bits 17 to 19 of block 0x0F01's first word) silent, as in a
    // blank flash (other cases set it in the same flash image).
    if (u8* p = hfd2_30ReadBlockNameInRamImage(0x0F01)) p[1] = static_cast<u8>(p[1] & ~0x0E);
    const ListChain c(KCP_LISTINDEX_RINGTONE);
    Show(c);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_LIST_RADIO);
    EXPECT_EQ(mel_vol, 0);  // the sound settings: silent
    mel_vol = 3;
    look_rig::TakeSent();
    look_rig::Wait(43);
    EXPECT_EQ(Tones(), std::vector<int>{});
    look_rig::Wait(1);
    EXPECT_EQ(Tones(), (std::vector<int>{117}));  // melody 117 + item 0
    look_rig::PostKey(KBD_KEY_DOWN);              // no key tone: the preview takes its place
    EXPECT_EQ(Tones(), std::vector<int>{});
    look_rig::Wait(44);
    EXPECT_EQ(Tones(), (std::vector<int>{118}));
    mel_vol = 4;
    look_rig::PostKey(KBD_KEY_VOLUP);
    EXPECT_EQ(mel_vol, 5);
    EXPECT_EQ(Flag_For_Yamaha_Play_Continue, 0);  // the driver took it as the playing melody's new volume
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_VOLUP);
    EXPECT_EQ(mel_vol, 5);  // the top
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    EXPECT_TRUE(Marked(3));
    EXPECT_EQ(Tones(), (std::vector<int>{62}));
  });
}

// The user melodies of the sound settings as a melody list: item i is the record
// gv_DspMelodyList[i] of UserMelodyList (octet 1 its kind, 1 a built-in melody whose number is
// octet 14 + 9); the preview plays it 44 ticks after the item becomes current, a volume key
// replays it while it plays; an item past gv_NbMelody or a record past the list plays nothing.
struct UserMelodies {
  UserMelodies() {
    gv_NbMelody = 2;
    gv_DspMelodyList[0] = 3;
    gv_DspMelodyList[1] = 12;  // past the ten records
    UserMelodyList[3][1] = 1;
    UserMelodyList[3][14] = 100;  // melody 109 (its own file in the melody driver)
  }
  ~UserMelodies() {
    gv_NbMelody = 0;
    std::memset(gv_DspMelodyList, 0, sizeof gv_DspMelodyList);
    std::memset(UserMelodyList, 0, sizeof UserMelodyList);
  }
};

TEST(LookListOpcodes, AMelodyListPreviewsTheUserMelodiesOfTheSoundSettings) {
  look_rig::Run([] {
    GetMenuColor();
    const UserMelodies melodies;
    const ListChain c(KCP_LISTINDEX_MELODY);
    Show(c);
    mel_vol = 3;
    look_rig::TakeSent();
    look_rig::Wait(44);
    EXPECT_EQ(Tones(), std::vector<int>{109});
    smafplaying2 = 1;
    look_rig::PostKey(KBD_KEY_VOLUP);
    EXPECT_EQ(mel_vol, 4);
    EXPECT_EQ(Flag_For_Yamaha_Play_Continue, 0);  // the driver took the replay as the new volume
    look_rig::TakeSent();
    smafplaying2 = 0;
    for (int item = 1; item <= 2; ++item) {
      SCOPED_TRACE(item);
      look_rig::PostKey(KBD_KEY_DOWN);
      look_rig::Wait(44);
      EXPECT_EQ(Tones(), std::vector<int>{});
    }
    look_rig::TakeSent();
  });
}

// A melody long list (the media box's) previews its user melody the same way.
TEST(LookLongList, AMelodyLongListPreviewsItsUserMelody) {
  look_rig::Run([] {
    GetMenuColor();
    const UserMelodies melodies;
    ShowLongList(LONGLIST_MBOX_MELODY, 3);
    mel_vol = 3;
    look_rig::TakeSent();
    look_rig::Wait(43);
    EXPECT_EQ(Tones(), std::vector<int>{});
    look_rig::Wait(1);
    EXPECT_EQ(Tones(), std::vector<int>{109});
    look_rig::PostKey(KBD_KEY_DOWN);  // a record past the list: nothing
    look_rig::Wait(44);
    EXPECT_EQ(Tones(), std::vector<int>{62});
    look_rig::PostKey(KBD_KEY_CLEAR);
    EXPECT_TRUE(Marked(3));
    look_rig::TakeSent();
  });
}

// Past the user melodies a melody long list previews the multimedia sound its item names: the
// media box's name, at most 36 characters of it, as the sound's file name.
TEST(LookLongList, PastTheUserMelodiesTheItemsSoundFileIsPreviewed) {
  const std::string longName = std::string(40, 'x') + ".mid";
  const struct {
    const char* name;
    std::string item;
    std::string want;
  } cases[] = {{"a named sound", "song.mid", "song.mid"}, {"a long name", longName, longName.substr(0, 36)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      GetMenuColor();
      gv_NbMelody = 0;  // no user melody: every item is the media box's
      lkapps_stub_SetMediaBox(1, {{c.item, 78}});
      std::memset(gv_MMSSoundFileName, 0, sizeof gv_MMSSoundFileName);
      ShowLongList(LONGLIST_MBOX_MELODY, 1);
      look_rig::TakeSent();
      look_rig::Wait(44);
      EXPECT_EQ(std::string(gv_MMSSoundFileName), c.want);
      look_rig::PostKey(KBD_KEY_CLEAR);
      lkapps_stub_SetMediaBox(1, {});
      look_rig::TakeSent();
    });
  }
}

// The pre-read list's six items show the security application's privacy marks: bits 0, 5, 6,
// 7, 3 and 4 of gv_PrivacyAll.
TEST(LookListOpcodes, ThePreReadListShowsThePrivacyMarks) {
  look_rig::Run([] {
    GetMenuColor();
    gv_PrivacyAll = 0xA1;  // bits 0, 5 and 7
    t_mcc ops[] = {Op(MCC_SET_LIST, 0, 21, 128, 90), Op(MCC_CREATE_LIST, KCP_LISTINDEX_PRE_READ_CHECK, 6, 1)};
    std::vector<t_mcc> chain(std::begin(ops), std::end(ops));
    for (u16 i = 0; i < 6; ++i) chain.push_back(Op(MCC_ADD_LIST, static_cast<u8>(i), LK_LIST_ADD_TEXT, 0, kTextA));
    chain.push_back(Op(MCC_DISP_LIST));
    chain.push_back(Op(MCC_GETKEY));
    CurrentList = LK_LIST_NO_POSITION;
    look_rig::Arm(chain.data());
    look_rig::Post(kSomeInd);
    EXPECT_EQ(Marks(), (std::vector<u8>{1, 1, 0, 1, 0, 0}));
    gv_PrivacyAll = 0;
    look_rig::TakeSent();
  });
}

// The current item's text wider than its row slides: 11 ticks after it becomes current the
// strip is in place and pauses 109 ticks, then moves a pixel every 8 ticks; moving away
// stops it.
TEST(LookListOpcodes, ALongCurrentTextSlidesInItsRow) {
  look_rig::Run([] {
    GetMenuColor();
    const ListChain c(KCP_LISTINDEX_CHECK);
    Show(c);
    static const char kLong[] = "A text far too long to be shown whole in one row of the list";
    AddList(&DspList, 1, LK_LIST_ADD_TEXT, kLong, 0);  // the caller's text (release mode 1)
    look_rig::PostKey(KBD_KEY_DOWN);
    ASSERT_GT(DspList.TextSlidingWidth, 0);
    EXPECT_EQ(DspList.TextSlidingPos.y, 21 + 18 + 1);  // the second row's text window
    look_rig::Wait(11);
    EXPECT_EQ(DspList.TextSlidingCount, 0);
    EXPECT_EQ(DspList.TempTextCount, 1);
    look_rig::Wait(108);
    EXPECT_EQ(DspList.TextSlidingCount, 0);
    look_rig::Wait(1);
    EXPECT_EQ(DspList.TextSlidingCount, 1);
    look_rig::Wait(4 * 8);  // about a pixel every 8 ticks
    EXPECT_GE(DspList.TextSlidingCount, 4);
    EXPECT_LE(DspList.TextSlidingCount, 9);
    EXPECT_LT(DspList.TextSlidingCount, static_cast<s16>(DspList.TextSlidingWidth));
    look_rig::PostKey(KBD_KEY_UP);  // the short first item: no slide
    EXPECT_EQ(DspList.TextSlidingWidth, 0);
    ChangeList(&DspList, 0, LK_LIST_ADD_TEXT, kLong, 0);  // the current item's text changed: it slides
    EXPECT_GT(DspList.TextSlidingWidth, 0);
    ChangeList(&DspList, 0, LK_LIST_ADD_TEXT, "Short", 0);
    look_rig::Wait(200);
    EXPECT_EQ(DspList.TextSlidingCount, 0);
    look_rig::TakeSent();
  });
}

// The current item's value wider than its bubble slides there the same way, on its own
// timer and strip: the bubble's text window (x 116 - 86 + 4 for a list of 128 pixels, under
// the row) shows the strip from the slide's offset.
TEST(LookListOpcodes, ALongCurrentValueSlidesInItsBubble) {
  look_rig::Run([] {
    GetMenuColor();
    const ListChain c(KCP_LISTINDEX_CHECK);
    Show(c);
    static const char kLong[] = "A value far too long for the bubble under the row";
    AddList(&DspList, 1, LK_LIST_ADD_VALUE, kLong, 0);
    look_rig::PostKey(KBD_KEY_DOWN);
    ASSERT_GT(DspList.ValueSlidingWidth, 0);
    EXPECT_EQ(DspList.TextSlidingWidth, 0);  // the short text stays
    EXPECT_EQ(gv_CurrentBubbleSliding, 0);   // not the menus' bubble slide
    const t_Position_t& p = DspList.ValueSlidingPos;
    EXPECT_EQ(p.x, 116 - 86 + 4);
    EXPECT_EQ(p.y, 21 + 18 + 1 + 19);
    EXPECT_EQ(p.w, 86);
    look_rig::Wait(11);
    EXPECT_EQ(DspList.ValueSlidingCount, 0);
    EXPECT_EQ(DspList.TempValueCount, 1);
    look_rig::Wait(110);
    ASSERT_EQ(DspList.ValueSlidingCount, 1);
    auto differ = [](int from) {
      const t_Position_t& w = DspList.ValueSlidingPos;
      int n = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < w.w; ++x)
          n +=
              vScreenMem[0][(w.y + y) * LCD_WIDTH + w.x + x] != ListValueSlidingImage[y * DSC_SLIDING_WIDTH + from + x];
      return n;
    };
    EXPECT_EQ(differ(1), 0);
    look_rig::Wait(4 * 8);
    EXPECT_GE(DspList.ValueSlidingCount, 4);
    EXPECT_LE(DspList.ValueSlidingCount, 9);
    EXPECT_EQ(differ(DspList.ValueSlidingCount), 0);
    look_rig::PostKey(KBD_KEY_UP);  // an item without a value: no slide
    EXPECT_EQ(DspList.ValueSlidingWidth, 0);
    look_rig::Wait(200);
    EXPECT_EQ(DspList.ValueSlidingCount, 0);
    look_rig::TakeSent();
  });
}

// The FM radio's channel list: the arrows step the frequency by 50 kHz with wrap at the band's
// ends and ask the FM radio process to tune it (a long press searches); a move takes the
// highlighted channel; the radio's own volume steps 0..10; a locked frequency is taken.
TEST(LookListOpcodes, TheFmRadioListTunesStepsAndTakesTheChannel) {
  struct Tune {
    u16 freq;
    u8 mode, direction;
  };
  auto tunes = [] {
    std::vector<Tune> out;
    for (const look_rig::Sent& m : look_rig::TakeSent())
      if (m.to == PROCESS_HFM_NUMBER && m.op == HFM_CONTROL_REQ) {
        t_hfm_Control_Req r{};
        std::memcpy(reinterpret_cast<u8*>(&r) + sizeof(t_MsgHeader), m.body.data(),
                    std::min(m.body.size(), sizeof r - sizeof(t_MsgHeader)));
        out.push_back({r.v_TunnedFreq, r.v_TunningMode, r.v_TunningDirection});
      }
    return out;
  };
  auto freqs = [](const std::vector<Tune>& t) {
    std::vector<int> f;
    for (const Tune& x : t) f.push_back(x.freq);
    return f;
  };
  look_rig::Run([&] {
    GetMenuColor();
    gv_FmAdd = 0;
    gv_FmPower_onoff = 1;
    gv_FmLastSaveFreq = 0;
    gv_FmVolumeLevel = 9;
    ga_fm_channel[0] = 9100, ga_fm_channel[1] = 9500, ga_fm_channel[2] = 10000;
    const ListChain c(KCP_LISTINDEX_FM_RADIO);
    Show(c);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_LIST_FM_RADIO);
    EXPECT_EQ(gs_look.s_me.v_KbdConfig, 12);
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_RIGHT);  // no frequency yet: from the band's start, one step up
    EXPECT_EQ(gv_FmLastSaveFreq, 8755);
    EXPECT_EQ(freqs(tunes()), (std::vector<int>{8755}));
    gv_FmLastSaveFreq = 10800;
    look_rig::PostKey(KBD_KEY_RIGHT);
    EXPECT_EQ(gv_FmLastSaveFreq, 8750);
    look_rig::PostKey(KBD_KEY_LEFT);
    EXPECT_EQ(gv_FmLastSaveFreq, 10800);
    EXPECT_EQ(freqs(tunes()), (std::vector<int>{8750, 10800}));
    look_rig::PostKey(KBD_KEY_RIGHT, EDP_LONG_PRESS);  // a search upwards
    const std::vector<Tune> search = tunes();
    ASSERT_EQ(search.size(), 1u);
    EXPECT_EQ(search[0].mode, 1);
    EXPECT_EQ(search[0].direction, 1);
    look_rig::PostKey(KBD_KEY_DOWN);  // the second channel
    EXPECT_EQ(gv_FmLastSaveIndex, 1);
    EXPECT_EQ(gv_FmLastSaveFreq, 9500);
    EXPECT_EQ(gv_FmCurTunnedFreq, 9500);
    EXPECT_EQ(freqs(tunes()), (std::vector<int>{9500}));
    look_rig::PostKey(KBD_KEY_VOLUP);
    look_rig::PostKey(KBD_KEY_VOLUP);  // the top stays
    EXPECT_EQ(gv_FmVolumeLevel, 10);
    gv_FmPower_onoff = 0;
    look_rig::PostKey(KBD_KEY_RIGHT);  // the radio off: nothing to tune
    EXPECT_EQ(tunes().size(), 0u);
    t_hfm_FreqTunning_Cnf locked{};
    locked.v_LockedFreq = 9870;
    look_rig::Post(HFM_FREQTUNNING_CNF,
                   look_rig::V(reinterpret_cast<const u8*>(&locked) + sizeof(t_MsgHeader),
                               reinterpret_cast<const u8*>(&locked) + sizeof locked),
                   PROCESS_HFM_NUMBER);
    EXPECT_EQ(gv_FmLastSaveFreq, 9870);
    look_rig::PostKey(KBD_KEY_SOFTKEY2);
    EXPECT_TRUE(Marked(3));
    look_rig::TakeSent();
  });
}

// An indication while the list waits stores the screen as a context: the list goes with it
// (nothing given back) and comes back with its items and current item when it is restored.
TEST(LookListOpcodes, AStoredScreenTakesItsListWithItAndGivesItBack) {
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    GetMenuColor();
    const ListChain c(KCP_LISTINDEX_CHECK);
    Show(c);
    look_rig::PostKey(KBD_KEY_DOWN);
    look_rig::PostKey(KBD_KEY_SEND);
    const List_data_t* items = DspList.pList;
    lk6_0StoreContext(LK_CTX_NOCALL, 1);
    EXPECT_EQ(DspList.pList, nullptr);
    gs_look.s_me.v_State = MCC_ZERO_S;
    lk6_1RestoreContext(LK_CTX_NOCALL, 0);
    ASSERT_EQ(DspList.pList, items);  // the same items, kept meanwhile
    EXPECT_EQ(DspList.CurList, 1);
    EXPECT_EQ(Marks(), (std::vector<u8>{0, 1, 0}));
    EXPECT_STREQ(DspList.pList[2].pText, reinterpret_cast<const char*>(lk_get_text(kTextC)));
    List_Destroy(&DspList);
    look_rig::TakeSent();
  });
}

// ---- Long lists ------------------------------------------------------------------------------------

// A media long list stored and restored slides its current picture's long name again: white on
// the active band, green for a picture the media store keeps as a protected object.
TEST(LookLongList, ARestoredMediaListSlidesAProtectedPictureInGreen) {
  static const std::string kName = "a-picture-whose-name-is-far-too-long-for-its-row.jpg";
  constexpr u16 kMediaImages = 16;  // the media store's picture directory
  constexpr u16 kGreen = 0x07E0;
  for (bool is_protected : {false, true}) {
    SCOPED_TRACE(is_protected);
    lkapps_stub_SetMediaBox(0, {{kName, 77}});
    look_rig::Run([is_protected] {
      g_stages.engine_contexts = true;
      GetMenuColor();
      const int made = TFFS_01CreateFile(kMediaImages, kName.c_str(), "GIF89a", 6);
      const int mode =
          is_protected ? TFFS_12ChangeFileMode(kMediaImages, kName.c_str(), TFFSAttributeConvertTFS2TFFSMode(FM_DRM))
                       : 0;
      ASSERT_EQ(made, 0);
      ASSERT_EQ(mode, 0);
      ShowLongList(LONGLIST_MBOX_IMAGE, 1);
      ASSERT_GT(DspLongList.TextSlidingWidth, 0);
      lk6_0StoreContext(LK_CTX_NOCALL, 1);
      std::fill(std::begin(ListTextSlidingImage), std::end(ListTextSlidingImage), u16{0});
      gs_look.s_me.v_State = MCC_ZERO_S;
      lk6_1RestoreContext(LK_CTX_NOCALL, 0);
      EXPECT_GT(DspLongList.TextSlidingWidth, 0);
      const auto count = [](u16 c) {
        return std::count(std::begin(ListTextSlidingImage), std::end(ListTextSlidingImage), c);
      };
      EXPECT_EQ(count(kGreen) > 0, is_protected);
      EXPECT_EQ(count(DSC_WHITE) > 0, !is_protected);
      TFFS_03RemoveFile(kMediaImages, kName.c_str());
      lk_DestroyLongList(&DspLongList);
      look_rig::TakeSent();
    });
  }
}

TEST(LookLongList, PageWindowsOfTheMessageListsAndTheCap) {
  struct Case {
    u16 total, cur, dsp;
    bool ok;
    u16 start, end;
  };
  for (const Case c : {Case{10, 7, 6, true, 4, 9}, Case{10, 3, 6, true, 0, 5}, Case{4, 2, 6, true, 0, 3},
                       Case{10, 5, 6, true, 0, 5}, Case{10, 6, 6, true, 4, 9}, Case{20, 10, 6, true, 5, 10},
                       Case{10, 10, 6, false, 0, 0}, Case{10, 2, 7, false, 0, 0}}) {
    SCOPED_TRACE(c.cur);
    u16 start = 0, end = 0;
    EXPECT_EQ(lk_GetSmsListSearchIndex(c.total, c.cur, c.dsp, &start, &end), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.start, c.end));
    }
  }
  LongList_t l{};
  lk_PutLongList(&l, LONGLIST_NORMAL_POINTER, nullptr, 5, 9, 7);
  EXPECT_EQ(l.CurList, 4);
  EXPECT_EQ(l.FirstDspList, 4);
}

// The long lists' providers: each kind's names and icons from its application (the media box's
// lists, the directory melodies, the cell-broadcast channels' table), pool copies cut to 242 bytes
// and before a character that does not fit; a channel name filling its 21-byte slot is read no
// further; a missing name, or an item past the list, gives none.
TEST(LookLongList, EachKindsProviderGivesItsApplicationsNamesAndIcons) {
  const std::string longName(300, 'n');
  lkapps_stub_SetMediaBox(0, {{"beach.jpg", 77}, {"", 70}});
  lkapps_stub_SetMediaBox(1, {{"song.mid", 78}});
  lkapps_stub_SetMediaBox(2, {{"ring.mmf", 0}, {longName, 0}});
  lkapps_stub_SetMediaBox(3, {{"memo.amr", 79}});
  lkapps_stub_SetCb(0, 0, {"News", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", std::string(20, 'A') + "\xC3\x89"}, {5, 6});
  struct Case {
    const char* name;
    u8 type;
    u16 count, index;
    const char* text;  // null: none
    u16 icon;
  };
  const std::string cut(242, 'n');
  const std::string twenty(20, 'A');
  const Case cases[] = {
      {"media box image", LONGLIST_MBOX_IMAGE, 2, 0, "beach.jpg", 77},
      {"image without a name", LONGLIST_MBOX_IMAGE, 2, 1, nullptr, 70},
      {"media box melody", LONGLIST_MBOX_MELODY, 1, 0, "song.mid", 78},
      {"media box voice", LONGLIST_MBOX_VOICE, 1, 0, "memo.amr", 79},
      {"directory melody", LONGLIST_DIR_MELODY, 2, 0, "ring.mmf", 78},
      {"downloaded melody cut to 242 bytes", LONGLIST_DIR_MGN_MELODY, 2, 1, cut.c_str(), ICON_LISTINDEX_NONE_16},
      {"channel", LONGLIST_CB_CHANNEL, 3, 0, "News", 5},
      {"channel filling its slot", LONGLIST_CB_CHANNEL, 3, 1, "ABCDEFGHIJKLMNOPQRSTU", 6},
      {"channel cut before a character", LONGLIST_CB_CHANNEL, 3, 2, twenty.c_str(), 0},
      {"past the list", LONGLIST_CB_CHANNEL, 3, 3, nullptr, 0},
  };
  look_rig::Run([&cases] {  // the pools of the look's kernel hold the copies
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      LongList_t l{};
      lk_PutLongList(&l, c.type, nullptr, c.count, 0, 0);
      char* text = lk_GetLongListStrItem(&l, c.index);
      if (c.text == nullptr) {
        EXPECT_EQ(text, nullptr);
      } else {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.text);
        RtkReleaseMemory(text);
      }
      EXPECT_EQ(lk_GetLongListIndexItem(&l, c.index), c.icon);
    }
  });
  for (u8 k = 0; k < 4; ++k) lkapps_stub_SetMediaBox(k, {});
  lkapps_stub_SetCb(0, 0, {}, {});
}

// An inbox of eight messages, three with names already: the list shows the first page; the move
// onto the sixth row needs the new page's names, so it waits while the look-ups run (the SIM's
// phonebook first, then the handset's for a number the SIM does not have) and keys meanwhile are
// dropped; once every row of the page is searched the list moves.
TEST(LookLongList, AMessageListMovesOnceItsNewPageHasItsNames) {
  look_rig::Run([] {
    GetMenuColor();
    gv_SmsListType = 0;
    gv_SmsPhoneInitDone = true;
    std::vector<LkAppsMessage> inbox;
    for (int i = 0; i < 8; ++i)
      inbox.push_back({i < 5 ? "Name " + std::to_string(i) : "", "+4912345" + std::to_string(i), i < 5, 0});
    lkapps_stub_SetMessageList(0, inbox);
    ShowLongList(LONGLIST_SMS_INBOX, 8);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_LONG_LIST_SMS_INBOX_S);
    EXPECT_EQ(DspLongList.nbDspList, 5);
    EXPECT_STREQ(lk_GetCurLongListString(), "Name 0");
    for (int k = 0; k < 4; ++k) look_rig::PostKey(KBD_KEY_DOWN);  // on the first page: moves at once
    EXPECT_EQ(DspLongList.CurList, 4);
    EXPECT_TRUE(lkapps_stub_TakeDirReads().empty());
    look_rig::PostKey(KBD_KEY_DOWN);  // the page of rows 1..5: row 5 has no name yet
    EXPECT_EQ(DspLongList.CurList, 4);
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 0);
    using Read = std::pair<u32, std::string>;
    EXPECT_EQ(lkapps_stub_TakeDirReads(), (std::vector<Read>{{0, "+49123455"}}));
    look_rig::PostKey(KBD_KEY_DOWN);  // dropped while the look-ups run
    EXPECT_EQ(DspLongList.CurList, 4);
    look_rig::Post(APPI_DIR_READ_ERR, {}, 40);  // not in the SIM
    EXPECT_EQ(lkapps_stub_TakeDirReads(), (std::vector<Read>{{1, "+49123455"}}));
    look_rig::Post(MAPI_SMPB_READ_ERR, {}, 81);  // nor in the handset: searched without a name
    EXPECT_TRUE(lkapps_stub_MessageList(0)[5].searched);
    EXPECT_TRUE(lkapps_stub_TakeDirReads().empty());  // the page's other rows have their names
    EXPECT_EQ(DspLongList.CurList, 5);
    EXPECT_EQ(DspLongList.FirstDspList, 1);
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 4);
    EXPECT_EQ(InboxCurrentList, 5);
    // The choice keeps the position and goes on; back clears it.
    look_rig::PostKey(KBD_KEY_SEND);
    EXPECT_TRUE(Marked(3));
    EXPECT_EQ(InboxCurrentList, 5);
    EXPECT_EQ(InboxFirstDspList, 1);
    lk_DestroyLongList(&DspLongList);
    look_rig::TakeSent();
  });
}

// A phonebook answer whose handling puts no name on its row (the phonebook and messaging
// applications' hooks did nothing) still ends that row's look-up: the list never asks for the
// same number for ever.
TEST(LookLongList, AFoundAnswerThatMarksNothingEndsTheRowsLookUp) {
  look_rig::Run([] {
    GetMenuColor();
    gv_SmsListType = 0;
    gv_SmsPhoneInitDone = true;
    std::vector<LkAppsMessage> inbox;
    for (int i = 0; i < 7; ++i) inbox.push_back({"", "+4970000" + std::to_string(i), i < 5, 0});
    lkapps_stub_SetMessageList(0, inbox);
    ShowLongList(LONGLIST_SMS_INBOX, 7, 4);
    using Read = std::pair<u32, std::string>;
    look_rig::PostKey(KBD_KEY_DOWN);  // the page of rows 1..5
    EXPECT_EQ(lkapps_stub_TakeDirReads(), (std::vector<Read>{{0, "+49700005"}}));
    look_rig::Post(APPI_DIR_READ_CNF, {}, 40);  // found in the SIM, but nothing put on the row
    EXPECT_TRUE(lkapps_stub_TakeDirReads().empty());
    EXPECT_TRUE(lkapps_stub_MessageList(0)[5].searched);
    EXPECT_EQ(DspLongList.CurList, 5);
    look_rig::PostKey(KBD_KEY_DOWN);  // rows 2..6
    EXPECT_EQ(lkapps_stub_TakeDirReads(), (std::vector<Read>{{0, "+49700006"}}));
    look_rig::Post(MAPI_SMPB_READ_CNF, {}, 81);
    EXPECT_TRUE(lkapps_stub_TakeDirReads().empty());
    EXPECT_EQ(DspLongList.CurList, 6);
    lk_DestroyLongList(&DspLongList);
    look_rig::TakeSent();
  });
}

// The end of a call that interrupted an inbox: the older stored copy of the inbox screen gives way to
// the shown one, which becomes the stored no-call screen (one copy, not two).
TEST(LookLongList, ACallsEndReplacesTheOlderStoredCopyOfTheInbox) {
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    GetMenuColor();
    gv_SmsListType = 0;
    lkapps_stub_SetMessageList(0, {{"A", "1", true, 0}, {"B", "2", true, 0}});
    const t_Position_t area = lk8_Pos(0, 21, 128, 90);
    static const t_mcc chain[] = {Op(MCC_LONG_LIST), Mark(3), Op(MCC_GETKEY)};
    auto show = [&area] {
      lk_PutLongList(&DspLongList, LONGLIST_SMS_INBOX, nullptr, 2, 0, 0);
      lk_SetLongListExtInfo(&DspLongList, &area, KCP_FRAMESTYLE_NONE, KDX_SCROLLBAR_BAR);
      look_rig::Arm(chain);
      look_rig::Post(kSomeInd);
      ASSERT_EQ(gs_look.s_me.v_State, MCC_LONG_LIST_SMS_INBOX_S);
    };
    show();
    lk6_0StoreContext(LK_CTX_NOCALL, 1);  // the inbox interrupted once
    ASSERT_EQ(gv_IndexContextNoCall, 1);
    show();
    // What the stacks hold when the event passed on reaches the root machine.
    int count = -1, state = -1;
    g_stages.on_root = [&count, &state] {
      count = gv_IndexContextNoCall;
      state = ga_ContextNoCall[0].v_State;
    };
    look_rig::Post(0x2DF3);  // APPI_CALL_ASYNC_DISCONNECT_IND
    EXPECT_EQ(count, 1);
    EXPECT_EQ(state, MCC_LONG_LIST_SMS_INBOX_S);
    look_rig::TakeSent();
  });
}

// The look-up requests the look sent the directory supervisor (42) and the handset phonebook (81)
// since the last call.
std::vector<look_rig::Sent> PhonebookRequests() {
  std::vector<look_rig::Sent> out;
  for (auto& m : look_rig::TakeSent())
    if (m.to == 42 || m.to == 81) out.push_back(std::move(m));
  return out;
}
// The application-interface body of a record (the header's octets past the kernel's first), and
// a record read back from a sent message's body.
constexpr std::size_t kAppiPad = UPV_APPI_HEADER_SIZE - sizeof(t_MsgHeader);
template <class T>
look_rig::V Appi(const T& vp_Record) {
  look_rig::V v(kAppiPad, 0);
  const auto* p = reinterpret_cast<const u8*>(&vp_Record);
  v.insert(v.end(), p, p + sizeof vp_Record);
  return v;
}
template <class T>
bool FromBody(const look_rig::Sent& vp_Sent, T* pp_Record) {
  if (vp_Sent.body.size() < kAppiPad + sizeof *pp_Record) return false;
  std::memcpy(pp_Record, vp_Sent.body.data() + kAppiPad, sizeof *pp_Record);
  return true;
}

// The messaging application's box list, run from the box-list task as the menu's Inbox item runs
// it: the inbox put with its count, the first page's look-ups sent to the directory supervisor
// (ADN by number) and, for a number not on the card, to the handset's phonebook; each name found
// goes on every row with that number, and the current row shows its name once all are answered.
TEST(LookLongList, TheBoxListLooksTheFirstPageUpInTheSimThenTheHandsetPhonebook) {
  look_rig::Run([] {
    GetMenuColor();
    gv_SmsPhoneInitDone = true;
    InboxCurrentList = InboxFirstDspList = 0;
    lkapps_stub_SetMessageList(0, {{"", "1234", false, 0}, {"", "5678", false, 0}, {"", "1234", false, 0}});
    lkapps_stub_SetMessageCounts(3, 0);
    lkapps_stub_TakeDirReads();
    look_rig::TakeSent();
    static const t_mcc chain[] = {{MCC_TASK, SG_SMS, 0, 0, 0, nullptr, 0},  // the inbox
                                  {MCC_TASK, SG_SMS, 21, 0, 0, nullptr, 0},
                                  Op(MCC_LONG_LIST),
                                  Mark(3),
                                  Op(MCC_GETKEY)};
    look_rig::Arm(chain);
    look_rig::Post(kSomeInd);
    ASSERT_EQ(gs_look.s_me.v_State, MCC_LONG_LIST_SMS_INBOX_S);
    EXPECT_EQ(DspLongList.nbList, 3);
    auto sent = PhonebookRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, 42);  // the directory supervisor
    EXPECT_EQ(sent[0].op, APPI_DIR_READ_REQ);
    t_spd_AppiReadReq q{};
    ASSERT_TRUE(FromBody(sent[0], &q));
    EXPECT_EQ(q.v_ListTypeOnAppi, SPD_APPI_ADN);
    EXPECT_EQ(q.v_RecordId, 0xFFFF);
    EXPECT_EQ(q.v_ResearchType, 1);  // by number
    EXPECT_STREQ(q.a_SearchedString, "1234");
    // Found on the card: "Anna" on rows 0 and 2; 5678 asked next.
    t_spd_AppiReadCnf c{};
    c.s_Record.v_Alphabet = 4;
    std::memcpy(c.s_Record.a_Name, "Anna", 4);
    std::strcpy(c.s_Record.s_PhoneNum.a_PhoneNumber, "1234");
    look_rig::Post(APPI_DIR_READ_CNF, Appi(c), 42);
    EXPECT_EQ(lkapps_stub_MessageList(0)[0].name, "Anna");
    EXPECT_EQ(lkapps_stub_MessageList(0)[2].name, "Anna");
    sent = PhonebookRequests();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(FromBody(sent[0], &q));
    EXPECT_STREQ(q.a_SearchedString, "5678");
    // Not on the card: the handset's phonebook is asked, and has "Bob" (UCS-2 with its count).
    look_rig::Post(APPI_DIR_READ_ERR, {0, 0, 0, 0, 16, 77}, 42);
    sent = PhonebookRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, 81);
    EXPECT_EQ(sent[0].op, MAPI_SMPB_READ_REQ);
    t_smb_MapiReadReq r{};
    ASSERT_TRUE(FromBody(sent[0], &r));
    EXPECT_EQ(r.v_ResearchType, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.a_SearchedString), "5678");
    t_smb_MapiReadCnf b{};
    const u8 bob[] = {3, 0, 'B', 0, 'o', 0, 'b'};
    std::memcpy(b.s_Record.a_Name, bob, sizeof bob);
    std::strcpy(b.s_Record.a_Number[2].s_PhoneNum.a_PhoneNumber, "5678");
    look_rig::Post(MAPI_SMPB_READ_CNF, Appi(b), 81);
    EXPECT_EQ(lkapps_stub_MessageList(0)[1].name, "Bob");
    EXPECT_TRUE(PhonebookRequests().empty());  // every row has its name
    // With fixed dialling on, the card's look-up asks the FDN list.
    gv_FdnEnable = 1;
    lkapps_stub_SetMessageList(0, {{"", "4321", false, 0}});
    lkapps_stub_SetMessageCounts(1, 0);
    dir1_6SendReadReqForSms(0, "4321");
    gv_FdnEnable = 0;
    sent = PhonebookRequests();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(FromBody(sent[0], &q));
    EXPECT_EQ(q.v_ListTypeOnAppi, SPD_APPI_FDN);
    EXPECT_STREQ(q.a_SearchedString, "4321");
    ASSERT_NE(lk_GetCurLongListString(), nullptr);
    EXPECT_STREQ(lk_GetCurLongListString(), "Anna");
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 4);  // the keys go to the list again
    lk_DestroyLongList(&DspLongList);
    lkapps_stub_SetMessageList(0, {});
    lkapps_stub_SetMessageCounts(0, 0);
    look_rig::TakeSent();
  });
}

}  // namespace
