// The restore procedures of a screen's elements: a stored screen comes back
// with its title, soft keys and what was left of its time-out; a full screen
// refuses a seventh element without touching the others; the parsers see only
// the events meant for elements; overlapping images and display texts redraw
// in the order they were drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dpcpmu.h"
#include "dsc0low.h"
#include "error_probe.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lk2edit.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk8wid.h"
#include "lkapps.h"
#include "look_rig.h"

namespace {

using look_rig::g_stages;
using Trace = std::vector<std::string>;

constexpr t_mcc Op(u8 op, u8 a1 = 0, u16 a2 = 0, u16 a3 = 0, u16 a4 = 0) {
  return t_mcc{op, a1, a2, a3, a4, nullptr, 0};
}
constexpr t_mcc Mark(int n) { return Op(MCC_2ND_FLAG, 0, 1, 0, static_cast<u16>(1u << n)); }
bool Marked(int n) { return (gs_look.v_flag2 >> n) & 1u; }
const u8* Text(const char* s) { return reinterpret_cast<const u8*>(s); }
t_Position_t Pos(u16 x, u16 y, u16 w, u16 h) {
  t_Position_t p{};
  p.x = x, p.y = y, p.w = w, p.h = h;
  return p;
}

// Rows [y0, y1) of the shown screen.
std::vector<u16> Rows(int y0, int y1) {
  return std::vector<u16>(&vScreenMem[0][y0 * LCD_WIDTH], &vScreenMem[0][y1 * LCD_WIDTH]);
}

TEST(LookRestore, AStoredScreenComesBackWithTitleSoftKeysAndTheRestOfItsTimeOut) {
  // A 10 s timed wait: the wait's time-out is the screen's time-out element.
  static const t_mcc chain[] = {Op(MCC_TGETKEY, 0, 0, 1, 10), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    look_rig::Arm(chain);
    look_rig::Post(0x2C0B);
    Reg_Draw_Title(Text("Messages"), TITLE_FILLBOX1, 0);
    lk6_look_softkey_register("Select", 0, "Back", 0, nullptr, 0);
    DrawSoftkey(Text("Select"), 0, Text("Back"), 0, nullptr, 0, 0);
    const std::vector<u16> title = Rows(0, 21), keys = Rows(111, 128);
    look_rig::Wait(433);  // 4 s of 9.23 ms ticks
    lk6_0StoreContext(LK_CTX_NOCALL, 1);
    ASSERT_EQ(gv_IndexContextNoCall, 1);
    const t_RestoreProc* procs = ga_ContextNoCall[0].a_RestoreProc;
    EXPECT_EQ(procs[0].v_RestoreType, RESTORE_TIMEOUT);
    EXPECT_EQ(procs[1].v_RestoreType, RESTORE_TITLE);
    EXPECT_EQ(procs[2].v_RestoreType, RESTORE_SOFTKEY);
    const u32 left = procs[0].s_RestoreData.s_TimeOut.v_RemainTick;
    EXPECT_NEAR(static_cast<double>(left), 6000.0 / 9.23, 1.0);  // 6 s of two TDMA frames (4.615 ms) each
    for (const t_RestoreProc& p : gs_look.s_me.a_RestoreProc) EXPECT_EQ(p.v_RestoreType, RESTORE_NONE);

    // Meanwhile another screen: the stored time-out does not run.
    gs_look.s_me.v_State = MCC_ZERO_S;
    std::memset(vScreenMem[0], 0, sizeof vScreenMem[0]);
    g_stages.trace.clear();
    look_rig::Wait(1000);
    EXPECT_EQ(g_stages.trace, Trace{});

    lk6_1RestoreContext(LK_CTX_NOCALL, 0);
    look_rig::TakeSent();  // the whole display's refresh
    EXPECT_EQ(Rows(0, 21), title);
    EXPECT_EQ(Rows(111, 128), keys);
    look_rig::Wait(left - 1);
    EXPECT_FALSE(Marked(1));
    look_rig::Wait(1);
    EXPECT_TRUE(Marked(1));
  });
}

// The screen is stored, wiped and restored; what the restore procedures drew again.
void StoreWipeRestore() {
  lk6_0StoreContext(LK_CTX_NOCALL, 1);
  gs_look.s_me.v_State = MCC_ZERO_S;
  std::memset(vScreenMem[0], 0, sizeof vScreenMem[0]);
  lk6_1RestoreContext(LK_CTX_NOCALL, 0);
  look_rig::TakeSent();  // the whole display's refresh
}

TEST(LookRestore, ASlidingTitleComesBackWhereItHadSlidTo) {
  const u8* text = Text("A title far too long for the one line of the title band");
  constexpr u32 kSlid = 217 + 3 * 11;  // the pause on the first line, then three rows
  // Uninterrupted, one row further on: the band shows the row the slide had reached.
  std::vector<u16> ahead;
  u16 slid = 0;
  look_rig::Run([&] {
    v_din_LcdlightOn = 1;  // the display lit: a title swings only then
    std::memset(vScreenMem, 0, sizeof vScreenMem);
    Reg_Draw_Title(text, TITLE_FILLBOX1, 0);
    look_rig::Wait(kSlid);
    slid = Title_SwingCount;
    look_rig::Wait(11);
    look_rig::TakeSent();  // the refreshes of the slide
    ahead = Rows(0, 21);
  });
  ASSERT_NE(slid, LK_TITLE_SWING_START);
  look_rig::Run([&] {
    g_stages.engine_contexts = true;
    std::memset(vScreenMem, 0, sizeof vScreenMem);
    Reg_Draw_Title(text, TITLE_FILLBOX1, 0);
    look_rig::Wait(kSlid);
    look_rig::TakeSent();
    StoreWipeRestore();
    EXPECT_EQ(Title_SwingCount, slid);
    EXPECT_EQ(Rows(0, 21), ahead);
    lk6_ClearOneContext(LK_CTX_CURRENT, 0);
  });
}

TEST(LookRestore, AConfirmationComesBackWhole) {
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    std::memset(vScreenMem[0], 0, sizeof vScreenMem[0]);
    // Drawing the popup registers its title; the confirmation element comes after it.
    DrawConfirm(REPORTTYPE_CONFIRM, Text("Delete?"), Text("Yes"), 0, Text("No"), 0, Text("Delete this message?"), 0);
    ASSERT_EQ(lk6_look_confirm_register(REPORTTYPE_CONFIRM, "Delete?", "Yes", 0, "No", 0, "Delete this message?"), 1);
    const std::vector<u16> screen = Rows(0, 128);
    StoreWipeRestore();
    // The popup's title is one of the screen's elements, and stays one.
    EXPECT_EQ(gs_look.s_me.a_RestoreProc[0].v_RestoreType, RESTORE_TITLE);
    EXPECT_EQ(gs_look.s_me.a_RestoreProc[1].v_RestoreType, RESTORE_CONFIRM);
    EXPECT_EQ(gs_look.s_me.a_RestoreProc[2].v_RestoreType, RESTORE_NONE);
    EXPECT_EQ(Rows(0, 128), screen);
  });
}

TEST(LookRestore, ATimeOutRegisteredTwiceKeepsOneSlotAndTheLaterDuration) {
  look_rig::Run([] {
    const t_TimerID id = lk_TimerIdentity(TIMER_DISPLAY);
    lk6_look_title_register("T", TITLE_FILLBOX1);
    EXPECT_EQ(lk6_look_timeout_register(id, 10000), 1);
    EXPECT_EQ(lk6_look_timeout_register(id, 1000), 1);
    EXPECT_EQ(gs_look.s_me.a_RestoreProc[2].v_RestoreType, RESTORE_NONE);
    lk_StartTimer(TIMER_ICON, 109, 0);  // 1000 ms are 109 ticks
    EXPECT_EQ(RtkTimerExtractValue(id), RtkTimerExtractValue(lk_TimerIdentity(TIMER_ICON)));
    lk_StopTimer(TIMER_ICON);
    lk6_InitRestoreProc();
    EXPECT_EQ(RtkTimerExtractValue(id), 0u);  // the element's end stops it
  });
}

TEST(LookRestore, ASeventhElementFindsNoSlotAndChangesNothing) {
  look_rig::Run([] {
    lk6_look_title_register("First title", TITLE_FILLBOX1);
    for (u16 type : {RESTORE_MENU, RESTORE_FILLBOX, RESTORE_GAME, RESTORE_MAGIC4, RESTORE_LIST})
      ASSERT_NE(lk6_RegisterRestoreProc(type, nullptr, nullptr, nullptr, nullptr), LK_NO_RESTORE_SLOT);
    u8 before[sizeof gs_look.s_me.a_RestoreProc];
    std::memcpy(before, gs_look.s_me.a_RestoreProc, sizeof before);
    ErrorProbe probe;
    EXPECT_EQ(lk6_look_title_register("Second title", TITLE_FILLBOX1), LK_NO_RESTORE_SLOT);
    EXPECT_EQ(lk6_GetRestoreProc(RESTORE_SOFTKEY), LK_NO_RESTORE_SLOT);
    EXPECT_TRUE(probe.Reported());  // non-blocking: the screen goes on without restore support
    EXPECT_EQ(std::memcmp(before, gs_look.s_me.a_RestoreProc, sizeof before), 0);
    EXPECT_STREQ(static_cast<const t_DspTitle*>(lk6_GetRestoreData(RESTORE_TITLE, 0))->str_Title, "First title");
  });
}

// Parsers that note what they were offered.
std::vector<std::string> g_offered;
u16 ParserA(void*, u16 event, t_mes*) {
  g_offered.push_back("a " + std::to_string(event));
  return 1;
}
u16 ParserB(void*, u16 event, t_mes*) {
  g_offered.push_back("b " + std::to_string(event));
  return 1;
}

TEST(LookRestore, OnlyUserTimersKeysAndInternalEventsReachTheParsers) {
  look_rig::Run([] {
    g_stages.engine_parsers = true;
    lk6_RegisterRestoreProcedure(RESTORE_GAME, nullptr, nullptr, nullptr, ParserA, nullptr);
    lk6_RegisterRestoreProcedure(RESTORE_MAGIC4, nullptr, nullptr, nullptr, ParserB, nullptr);
    struct Case {
      const char* what;
      bool timer;
      u8 look_timer;
      u16 op;
      std::vector<std::string> offered;
    } cases[] = {
        {"user timer TIMER_00", true, 45, 0, {"a 1", "b 1"}},
        {"user timer TIMER_06", true, 51, 0, {"a 7", "b 7"}},
        {"key report", false, 0, 0x3753, {"a 8", "b 8"}},
        {"internal event", false, 0, 0x331B, {"a 9", "b 9"}},
        {"another look timer", true, 44, 0, {}},
        {"the key release", false, 0, 0x3763, {}},
        {"an indication", false, 0, 0x2C0B, {}},
    };
    for (const Case& c : cases) {
      g_offered.clear();
      if (c.timer) {
        lk_StartTimer(c.look_timer, 1, 0);
        look_rig::Wait(1);
      } else {
        look_rig::Post(c.op, {0, 0, 0, 0, 0, 0, 0, 0});
      }
      EXPECT_EQ(g_offered, c.offered) << c.what;
      // Both answered: the sum tells the dispatcher the event was handled.
      t_mes m{};
      m.v_IsTimer = c.timer;
      m.v_TimerID = c.timer ? lk_TimerIdentity(c.look_timer) : 0;
      m.v_OperationType = c.op;
      EXPECT_EQ(lk6_context_event_parser(&m), c.offered.empty() ? 0 : 2) << c.what;
    }
    look_rig::TakeSent();
  });
}

// Draws note the x of each image or text drawn.
std::vector<int> g_drawn;
void NoteDraw(u16 type, void* record) {
  g_drawn.push_back(type == RESTORE_IMAGE ? static_cast<t_DspImage*>(record)->s_Pos.x
                                          : static_cast<t_DspText*>(record)->DspTextExtInfo.TotalPos.x);
}
u8 Image(u16 x, u16 y, u16 w, u16 h, u8 target = 0) {
  t_DspImage r{};
  r.v_Target = target;
  r.s_Pos = Pos(x, y, w, h);
  return lk6_RegisterRestoreProc(RESTORE_IMAGE, &r, nullptr, nullptr, nullptr);
}
u8 DspText(u16 x, u16 y, u16 w, u16 h) {
  t_DspText r{};
  r.DspTextExtInfo.TotalPos = Pos(x, y, w, h);
  return lk6_RegisterRestoreProc(RESTORE_DSPTEXT, &r, nullptr, nullptr, nullptr);
}
std::vector<u8> List(const u8* l) {
  std::vector<u8> v;
  for (int i = 0; i < LK_NB_RESTORE_PROC && l[i] != LK_NO_RESTORE_SLOT; ++i) v.push_back(l[i]);
  return v;
}

TEST(LookRestore, OverlappingImagesAndTextsRedrawInTheirDrawingOrder) {
  look_rig::Run([] {
    gs_lk_Stages.p_ElementDisplay = NoteDraw;
    EXPECT_EQ(Image(0, 0, 50, 50), 0);
    EXPECT_EQ(DspText(40, 40, 30, 30), 1);  // over the first image
    EXPECT_EQ(Image(100, 100, 10, 10), 2);  // alone
    EXPECT_EQ(Image(45, 45, 5, 5, 1), 3);   // on another target: no relation
    EXPECT_EQ(Image(1, 2, 126, 126), 4);    // over all three shown
    EXPECT_EQ(DspText(70, 70, 10, 10), 5);  // touches the text's corner (70, 70) and the last image
    const t_RestoreProc* a = gs_look.s_me.a_RestoreProc;
    const t_DspImage& i0 = a[0].s_RestoreData.s_Image;
    const t_DspText& t1 = a[1].s_RestoreData.s_DspText;
    const t_DspImage& i3 = a[3].s_RestoreData.s_Image;
    const t_DspImage& i4 = a[4].s_RestoreData.s_Image;
    EXPECT_EQ(List(i0.nbChild), (std::vector<u8>{1, 4}));
    EXPECT_EQ(List(t1.nbParent), (std::vector<u8>{0}));
    EXPECT_EQ(List(t1.nbChild), (std::vector<u8>{4, 5}));
    EXPECT_EQ(List(i3.nbParent), std::vector<u8>{});
    EXPECT_EQ(List(i3.nbChild), std::vector<u8>{});
    EXPECT_EQ(List(i4.nbParent), (std::vector<u8>{0, 1, 2}));
    // Redrawing the text: its parent, the text, its children.
    lk6_common_redraw(1);
    EXPECT_EQ(g_drawn, (std::vector<int>{0, 40, 1, 70}));
    g_drawn.clear();
    lk6_common_redraw(3);
    EXPECT_EQ(g_drawn, (std::vector<int>{45}));
  });
}

TEST(LookRestore, RectanglesOverlapWithBothCornersInclusive) {
  const struct {
    t_Position_t a, b;
    bool overlap;
  } cases[] = {
      {Pos(0, 0, 10, 10), Pos(10, 10, 5, 5), true},  // the corner (10, 10) is shared
      {Pos(0, 0, 10, 10), Pos(11, 0, 5, 5), false}, {Pos(0, 0, 10, 10), Pos(0, 11, 5, 5), false},
      {Pos(20, 20, 0, 0), Pos(20, 20, 0, 0), true},  // one point each, the same
      {Pos(5, 5, 2, 2), Pos(0, 0, 20, 20), true},    // inside
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsOverrapRect(&c.a, &c.b), c.overlap);
    EXPECT_EQ(IsOverrapRect(&c.b, &c.a), c.overlap);
  }
}

// The editor element. Storing the screen suspends a running editor (the editor process
// told, slot 5 state 0) and keeps a message or memo editor's state aside; restoring asks for
// its resumption. Throwing a stored screen away stops its editor, except a message or memo
// editor whose text was saved meanwhile, whose kept state then belongs to no context; the
// current screen's clearing stops its running editor.
TEST(LookRestore, AStoredEditorIsSuspendedResumedAndStoppedUnlessItsTextWasSaved) {
  static constexpr u16 kChangeState = 0x3720, kEndEditor = 0x3710;
  static constexpr u8 kId = 5, kStoredClear = 1;
  struct Case {
    const char* what;
    u8 kind;
    u8 saved;
    u8 clear_type;
    bool stop_sent;
    int kept_entry;  // the gs_StoreInputBuf entry still holding the kind afterwards (-1 none)
  } cases[] = {
      {"message editor, not saved", ED_MG4, 0, kStoredClear, true, -1},
      {"message editor, saved", ED_MG4, 1, kStoredClear, false, INPUT_STORE_MG4},
      {"memo editor, not saved", ED_NEWMEMO, 0, kStoredClear, true, -1},
      {"memo editor, saved", ED_NEWMEMO, 1, kStoredClear, false, INPUT_STORE_MEMO},
      {"another editor, saved mark set", ED_TEXT_SMS, 1, kStoredClear, true, -1},
      {"another editor, current screen", ED_TEXT_SMS, 0, LK_CLEAR_TYPE_CURRENT, true, -1},
  };
  auto ops = [](const std::vector<look_rig::Sent>& sent) {
    std::vector<std::pair<u16, u8>> out;
    for (const auto& m : sent) out.emplace_back(m.op, m.body.size() > 4 ? m.body[4] : 0xFF);
    return out;
  };
  using Ops = std::vector<std::pair<u16, u8>>;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&] {
      for (t_UdbEditor& e : gs_StoreInputBuf) e = t_UdbEditor{};
      gv_CheckMg4EditSaved = c.saved;
      gs_Editor.v_Editor = c.kind;
      gs_Editor.v_EditorId = kId;
      gs_Editor.v_Started = 1;
      gs_Editor.v_MaxSize = 160;
      ASSERT_NE(lk6_look_editor_register(), LK_NO_RESTORE_SLOT);
      look_rig::TakeSent();
      const int entry = c.kind == ED_MG4 ? INPUT_STORE_MG4 : c.kind == ED_NEWMEMO ? INPUT_STORE_MEMO : -1;
      if (c.clear_type == kStoredClear) {
        fMg4_Invalidate = 1;
        lk6_RunStoreProc();
        // The messaging display's invalidate mark goes with a stored message editor only.
        EXPECT_EQ(fMg4_Invalidate, c.kind == ED_MG4 ? 0 : 1);
        EXPECT_EQ(ops(look_rig::TakeSent()), (Ops{{kChangeState, kId}}));  // suspended
        EXPECT_EQ(gs_Editor.v_Started, 0);                                 // the look's box given back
        if (entry >= 0) {
          EXPECT_EQ(gs_StoreInputBuf[entry].v_Editor, c.kind);
          EXPECT_EQ(gs_StoreInputBuf[entry].v_MaxSize, 160);
        }
        if (entry >= 0) gs_StoreInputBuf[entry].v_InCtx = 2;  // the context store names its context
      }
      lk6_ClearRestoreProc(&gs_look.s_me, c.clear_type);
      const Ops sent = ops(look_rig::TakeSent());
      EXPECT_EQ(sent, c.stop_sent ? (Ops{{kEndEditor, kId}}) : Ops{});
      for (int i = 0; i < LK_NB_INPUT_STORE; ++i) {
        EXPECT_EQ(gs_StoreInputBuf[i].v_Editor, i == c.kept_entry ? c.kind : 0) << i;
        EXPECT_EQ(gs_StoreInputBuf[i].v_InCtx, 0) << i;
      }
      gv_CheckMg4EditSaved = 0;
      gs_Editor.v_Started = 0;
      gs_look.v_flag &= ~(1u << 24);
    });
  }
  // Stored and restored: the editor's state comes back, its resumption asked for, the kept entry emptied.
  look_rig::Run([&ops] {
    gs_Editor.v_Editor = ED_MG4, gs_Editor.v_EditorId = kId, gs_Editor.v_Started = 1, gs_Editor.v_MaxSize = 999;
    lk6_look_editor_register();
    lk6_RunStoreProc();
    gs_Editor.v_Editor = ED_TEXT_SMS, gs_Editor.v_EditorId = 7, gs_Editor.v_MaxSize = 10;  // another screen's
    look_rig::TakeSent();
    fMg4_Invalidate = 1;  // the messaging application drew meanwhile
    lk6_RunRestoreProc();
    EXPECT_EQ(fMg4_Invalidate, 0);
    EXPECT_EQ(ops(look_rig::TakeSent()), (Ops{{kChangeState, kId}}));
    EXPECT_EQ(gs_Editor.v_Editor, ED_MG4);
    EXPECT_EQ(gs_Editor.v_EditorId, kId);
    EXPECT_EQ(gs_Editor.v_MaxSize, 999);
    EXPECT_EQ(gs_Editor.v_Started, 0);  // until the editor process confirms
    EXPECT_EQ(gs_StoreInputBuf[INPUT_STORE_MG4].v_Editor, 0);
    lk6_InitRestoreProc();
  });
}

}  // namespace
