// The editing wait's other events: the codes the editor process reports in the text (the dialler's
// activations, a test code's error, a password editor's validation), the indications over an editor
// (the screen stored by the kind the editor asks, an add-word entry ended, the in-call scratch pad
// going to the screens outside calls), the AT link's byte count, errors during a supplementary-service
// password entry, the messaging editor's keys that keep its screen, and the phone-book search run
// again as the person types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "edptypes.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lk2edit.h"
#include "lk2ibox.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk6ctx.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "lk6rest.h"
#include "lk9dtext.h"
#include "mg4_steer.h"
#include "mg4if.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "script_ops.h"

namespace {

using look_rig::V;
using script_ops::Mark;
using script_ops::Marked;
using script_ops::Op;

constexpr u16 INIT_EDITOR_CNF = 0x3719, EDITOR_ECHO_IND = 0x370B, END_EDITOR_REQ = 0x3710, CHANGE_STATE_CNF = 0x3721,
              T9_ENTERMENU_RSP = 0x3794;
constexpr u16 ACTIVATION_DBG_STR_IND = 0x3773, DBG_STR_ERR = 0x377A, ACTIVATION_INT_IND = 0x378B;
constexpr u16 ATP_BYTE_COUNT_IND = 0x346B, CB_RECEIVE_MSG_IND = 0x2813, CALL_USER_ALERT_IND = 0x2DDB,
              CALL_ASYNC_DISCONNECT_IND = 0x2DF3, CALL_MO_SETUP_ERR = 0x2D82;
constexpr u32 kSsPasswordEntry = 1u << 18;

void Put16(V& b, u16 v) {
  b.push_back(static_cast<u8>(v));
  b.push_back(static_cast<u8>(v >> 8));
}
// The editor process's confirmation of a resumed editor (slot 0) holding the text.
V ResumedCnf(const std::string& text) {
  V b = {0, 0, 0, 0, 1, static_cast<u8>(text.size()), 1, 0, static_cast<u8>(text.size()), 0, 0, 0};
  Put16(b, 100);
  b.insert(b.end(), 6, 0);
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}

// The operations the look sent the editor process since the last look.
std::vector<u16> ToEditor() {
  std::vector<u16> out;
  for (const look_rig::Sent& m : look_rig::TakeSent())
    if (m.to == PROCESS_EDP) out.push_back(m.op);
  return out;
}
bool Traced(const std::string& what) {
  return std::find(look_rig::g_stages.trace.begin(), look_rig::g_stages.trace.end(), what) !=
         look_rig::g_stages.trace.end();
}

// An editor of the kind opened by a script whose next instruction marks 1, its confirmation in.
void OpenEditor(const t_mcc* chain, const std::string& text = "") {
  lk3_0InitEditBuffer();
  look_rig::Arm(chain);
  look_rig::Post(script_ops::kSomeInd);
  look_rig::Post(INIT_EDITOR_CNF, look_rig::EditorInitCnf(text));
  ASSERT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
  look_rig::TakeSent();
  look_rig::g_stages.trace.clear();
}

TEST(LookEditWait, EventsOverAnEditorStopItStoreItsScreenOrLetTheEntryGoOn) {
  struct Case {
    const char* what;
    u8 kind;
    u16 op;
    V body;
    u32 flags;                        // look flags set while the event comes
    bool ends;                        // the entry went on to the script's next instruction
    bool waits;                       // still in the editing wait
    std::vector<u16> to_editor;       // what the look sent the editor process
    std::vector<std::string> traced;  // the context operations among the rig's notes
  };
  const Case cases[] = {
      {"a test code's error: the screen stored, the editor stopped",
       ED_DIAL_PREP,
       DBG_STR_ERR,
       {0, 0, 0, 0, 2},
       0,
       false,
       false,
       {END_EDITOR_REQ},
       {"store 2 1"}},
      {"a test code: the editor stopped, nothing stored",
       ED_DIAL_PREP,
       ACTIVATION_DBG_STR_IND,
       {0, 0, 0, 0, 3, 0},
       0,
       false,
       false,
       {END_EDITOR_REQ},
       {}},
      {"an activation in the dialler: the editor stopped for its screen",
       ED_DIAL_PREP,
       ACTIVATION_INT_IND,
       {0, 0, 0, 0, 95},
       0,
       false,
       false,
       {END_EDITOR_REQ},
       {}},
      {"a code in a PIN editor validates the entry",
       ED_PWD_PIN1,
       ACTIVATION_INT_IND,
       {0, 0, 0, 0, 13},
       0,
       true,
       false,
       {},
       {}},
      {"code 11 in a PIN editor does not",
       ED_PWD_PIN1,
       ACTIVATION_INT_IND,
       {0, 0, 0, 0, 11},
       0,
       false,
       false,
       {END_EDITOR_REQ},
       {}},
      {"the AT link's byte count: reset, nothing stored",
       ED_T9,
       ATP_BYTE_COUNT_IND,
       {0, 0, 0, 0},
       0,
       false,
       false,
       {},
       {}},
      {"an indication over a letter editor stores its screen by the call state",
       ED_T9,
       CB_RECEIVE_MSG_IND,
       {0, 0, 0, 0},
       0,
       false,
       false,
       {},
       {"store 2 1"}},
      {"over the add-word editor too",
       ED_ADDWORD,
       CB_RECEIVE_MSG_IND,
       {0, 0, 0, 0},
       0,
       false,
       false,
       {},
       {"store 2 1"}},
      {"a call alerting ends an added word unstored",
       ED_ADDWORD,
       CALL_USER_ALERT_IND,
       {0, 0, 0, 0, 1, 0},
       0,
       false,
       false,
       {END_EDITOR_REQ, T9_ENTERMENU_RSP},
       {}},
      {"an error while a service password is entered goes on, the editor kept",
       ED_SS_PWD,
       CALL_MO_SETUP_ERR,
       {0, 0, 0, 0, 16, 1},
       kSsPasswordEntry,
       false,
       true,
       {},
       {}},
      {"another error waits for later", ED_SS_PWD, CALL_MO_SETUP_ERR, {0, 0, 0, 0, 16, 1}, 0, false, true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const t_mcc chain[] = {Op(MCC_EDIT, 1, c.kind, 0, 0), Mark(1), Op(MCC_GETKEY)};
    look_rig::Run([&] {
      OpenEditor(chain);
      gs_look.v_flag |= c.flags;
      look_rig::Post(c.op, c.body);
      EXPECT_EQ(Marked(1), c.ends);
      EXPECT_EQ(gs_look.s_me.v_State == MCC_EDIT_S, c.waits);
      EXPECT_EQ(ToEditor(), c.to_editor);
      for (const std::string& t : c.traced) EXPECT_TRUE(Traced(t)) << t;
      if (c.traced.empty()) {
        EXPECT_FALSE(Traced("store 2 1"));
      }
      gs_look.v_flag &= ~c.flags;
      lk_stop_all_editor();
      look_rig::TakeSent();
    });
  }
}

// A call's asynchronous end over the in-call scratch pad: the stored in-call screen that had opened
// the scratch pad is dropped and the pad's screen goes to the screens outside calls.
TEST(LookEditWait, ACallsEndMovesTheScratchPadToTheScreensOutsideCalls) {
  static const t_mcc pad[] = {Op(MCC_EDIT, 1, ED_SCRATCHPAD_1, 0, 0), Mark(1), Op(MCC_GETKEY)};
  static const t_mcc other[] = {Op(MCC_EDIT, 1, ED_T9, 0, 0), Op(MCC_GETKEY)};
  look_rig::Run([] {
    OpenEditor(pad);
    ga_ContextInCall[0].p_mcc = other;
    ga_ContextInCall[1].p_mcc = pad;
    gv_IndexContextInCall = 2;
    look_rig::Post(CALL_ASYNC_DISCONNECT_IND, {0, 0, 0, 0, 67, 16});
    EXPECT_TRUE(Traced("clear one 0 2")) << "the in-call screen of the scratch pad";
    EXPECT_FALSE(Traced("clear one 0 1"));
    EXPECT_TRUE(Traced("store 1 1"));
    EXPECT_NE(gs_look.s_me.v_State, MCC_EDIT_S);
    gv_IndexContextInCall = 0;
    ga_ContextInCall[0] = ga_ContextInCall[1] = t_me{};
    lk_stop_all_editor();
    look_rig::TakeSent();
  });
}

// SEND, soft key 1, the internal key and END in the messaging editor keep its screen for the
// messaging application and go on to the script's next instruction; the editor stays open.
TEST(LookEditWait, TheMessagingEditorsKeysKeepItsScreen) {
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, ED_MG4, 0xFFFF, 0), Mark(1), Op(MCC_GETKEY)};
  for (u8 key : {KBD_KEY_SEND, KBD_KEY_SOFTKEY1, KBD_KEY_INT, KBD_KEY_END}) {
    SCOPED_TRACE(int(key));
    look_rig::Run([key] {
      OpenEditor(chain);
      fMg4_Invalidate = 0;
      look_rig::PostKey(key);
      EXPECT_TRUE(Marked(1));
      EXPECT_EQ(fMg4_Invalidate, 1);
      EXPECT_TRUE(Traced("store 2 1"));
      EXPECT_TRUE(Traced("init scrmem"));
      EXPECT_TRUE(Traced("register scrmem"));
      EXPECT_EQ(ToEditor(), std::vector<u16>{}) << "the editor stays for the messaging application";
      fMg4_Invalidate = 0;
      lk_stop_all_editor();
      look_rig::TakeSent();
    });
  }
}

// The phone-book search as the person types: a new text runs the search again (the script goes on
// with the text in the edit buffer, the current screen's context dropped, the editor kept), the same
// text again only goes to the edit buffer; in the symbols the text is only kept; a move key runs the
// search again on what the edit buffer holds; a resumed search editor with a text other than the one
// looked up runs it again.
TEST(LookEditWait, ThePhoneBookSearchRunsAgainOnANewText) {
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, ED_PBSEARCH, 0xFFFF, 0), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    gv_Searchbyinitials = 0;
    OpenEditor(chain);
    look_rig::Post(EDITOR_ECHO_IND, look_rig::EditorEcho("Jo"));
    EXPECT_TRUE(Marked(1)) << "a new text: the search runs";
    EXPECT_EQ(std::string(lk3_3ReadEditBuffer()), "Jo");
    EXPECT_EQ(std::string(v_EditSaving), "Jo");
    EXPECT_TRUE(Traced("clear one 3 0"));
    EXPECT_EQ(gs_Editor.v_Started, 1);
    EXPECT_EQ(ToEditor(), std::vector<u16>{}) << "the editor stays open";
    lk_stop_all_editor();
    look_rig::TakeSent();
  });
  look_rig::Run([] {
    gv_Searchbyinitials = 0;
    OpenEditor(chain);
    std::strcpy(v_EditSaving, "Jo");
    look_rig::Post(EDITOR_ECHO_IND, look_rig::EditorEcho("Jo"));
    EXPECT_FALSE(Marked(1)) << "the text looked up already";
    EXPECT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
    EXPECT_EQ(std::string(lk3_3ReadEditBuffer()), "Jo");
    look_rig::Post(EDITOR_ECHO_IND, look_rig::EditorEcho("Jo!", 0, 4));
    EXPECT_FALSE(Marked(1)) << "in the symbols the text is kept only";
    EXPECT_EQ(std::string(v_EditSaving), "Jo!");
    EXPECT_EQ(std::string(lk3_3ReadEditBuffer()), "Jo");
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_DOWN);
    EXPECT_TRUE(Marked(1)) << "a move runs the search again";
    EXPECT_EQ(std::string(lk3_3ReadEditBuffer()), "Jo");
    lk_stop_all_editor();
    look_rig::TakeSent();
  });
  look_rig::Run([] {
    gv_Searchbyinitials = 0;
    OpenEditor(chain);
    std::strcpy(v_EditSaving, "Ann");
    gs_Editor.v_Started = 0;
    look_rig::Post(CHANGE_STATE_CNF, ResumedCnf("Bob"));
    EXPECT_TRUE(Marked(1)) << "resumed on another text";
    EXPECT_EQ(std::string(lk3_3ReadEditBuffer()), "Bob");
    lk_stop_all_editor();
    look_rig::TakeSent();
  });
}

// The kind of each message the look handles comes from the low three bits of its operation type:
// request, confirmation, error, indication, response, reject, and the two values no family uses
// count as confirmations.
TEST(LookMessageRecord, TheKindComesFromTheOperationsLowBits) {
  const u8 kinds[8] = {LK_MSG_REQ, LK_MSG_CNF, LK_MSG_ERR, LK_MSG_IND, LK_MSG_RSP, LK_MSG_RJT, LK_MSG_CNF, LK_MSG_CNF};
  look_rig::Run([&] {
    for (u16 low = 0; low < 8; ++low) {
      look_rig::Post(static_cast<u16>(0x7E40 | low));
      EXPECT_EQ(s_mes.v_MessageType, kinds[low]) << low;
      EXPECT_EQ(s_mes.v_OperationType, 0x7E40 | low);
      EXPECT_FALSE(s_mes.v_IsTimer);
    }
  });
}

// The message destination's number entry shows the messaging application's soft keys when it opens
// and after each echo, the box drawn after them.
TEST(LookEditWait, TheMessageDestinationEntryShowsTheMessagingKeys) {
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, ED_SMS_PHONE_NUMBER, 0, 0), Mark(1), Op(MCC_GETKEY)};
  using K = LkAppsAnimCall;
  const std::vector<K> keys = {{K::kSmsDestinationKeys, 0, 0, 0}};
  look_rig::Run([&] {
    lk3_0InitEditBuffer();
    lkapps_stub_TakeAnimCalls();
    look_rig::Arm(chain);
    look_rig::Post(script_ops::kSomeInd);
    look_rig::Post(INIT_EDITOR_CNF, look_rig::EditorInitCnf(""));
    EXPECT_EQ(lkapps_stub_TakeAnimCalls(), keys);
    look_rig::Post(EDITOR_ECHO_IND, look_rig::EditorEcho("06"));
    EXPECT_EQ(lkapps_stub_TakeAnimCalls(), keys);
    EXPECT_EQ(std::string(lk3_3ReadEditBuffer()), "06");
    lk_stop_all_editor();
    look_rig::TakeSent();
  });
}

// The traces name each event the look handles by its operation (the indications, confirmations and
// errors the look names), an operation of none of them and a timer by nothing.
TEST(LookMessageRecord, AnOperationIsNamedForTheTraces) {
  const struct {
    u16 op;
    const char* name;
  } cases[] = {
      {0x1F09, "MOBI_HKBD_NO_MEANING_KEY_IND"},
      {0x2DDB, "APPI_CALL_USER_ALERT_IND"},
      {0x2709, "APPI_SMS_SEND_MSG_CNF"},
      {0x270A, "APPI_SMS_SEND_MSG_ERR"},
      {0x7E43, nullptr},
  };
  look_rig::Run([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.op);
      look_rig::Post(c.op);
      if (c.name == nullptr) {
        EXPECT_EQ(s_mes.p_DebugString, nullptr);
      } else {
        EXPECT_STREQ(s_mes.p_DebugString, c.name);
      }
    }
    t_mes timer = s_mes;
    timer.v_IsTimer = true;
    EXPECT_EQ(lk2_35GetMsgDebugString(&timer), nullptr);
    EXPECT_EQ(lk2_35GetMsgDebugString(nullptr), nullptr);
  });
}

// The traces name a script state by its instruction; a state past the table has no name.
TEST(LookMessageRecord, AStateIsTracedByItsInstructionsName) {
  EXPECT_STREQ(lk2_100TraceState(MCC_EDIT), "MCC_EDIT");
  EXPECT_STREQ(lk2_100TraceState(MCC_EDIT_S), "MCC_EDIT_S");
  EXPECT_EQ(lk2_100TraceState(NB_MCC_CMD), nullptr);
  EXPECT_EQ(lk2_100TraceState(255), nullptr);
}

// The search by initials needs a predictive-text module other than Thai's (Thai text is not searched
// by its initials).
TEST(LookEditWait, TheInitialsSearchIsOffWithThaiText) {
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, ED_PBSEARCH, 0xFFFF, 0), Mark(1), Op(MCC_GETKEY)};
  struct Case {
    s32 module;
    u8 applies;
  } cases[] = {{8, 1}, {LK_THAI_T9_MODULE, 0}, {33, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    look_rig::Run([&] {
      static s32 s_Module;
      s_Module = c.module;
      lk2_SetEditorModuleCall([]() -> s32 { return s_Module; });
      gv_Searchbyinitials = 1;
      OpenEditor(chain);
      EXPECT_EQ(lk_Check_Search_by_initial_On(3), c.applies);
      EXPECT_EQ(lk_Check_Search_by_initial_On(6), c.applies) << "nothing typed yet";
      gv_Searchbyinitials = 0;
      lk2_SetEditorModuleCall([]() -> s32 { return 8; });
      lk_stop_all_editor();
      look_rig::TakeSent();
    });
  }
}

// The message and memo editors kept aside while their screens were left: MCC_EDIT of their kind
// takes the kept editor back (the editor process resumes it: no new editor is opened) when no stored
// screen holds it, else brings that screen back. The message editor's kit field starts anew on the
// resumption when the messaging application gave the kit a text meanwhile; a newly opened message
// editor clears that mark.
TEST(LookEditWait, AKeptMessageOrMemoEditorComesBackInsteadOfANewOne) {
  static constexpr u16 kChangeStateReq = 0x3720;
  static constexpr u8 kId = 6;
  struct Case {
    u8 kind;
    u8 entry;
    u8 in_ctx;
    unsigned field_resets;  // kit field resets on the resumption, the kit's mark set
  } cases[] = {
      {ED_MG4, INPUT_STORE_MG4, 0, 1},
      {ED_NEWMEMO, INPUT_STORE_MEMO, 0, 0},
      {ED_MG4, INPUT_STORE_MG4, 3, 0},
      {ED_NEWMEMO, INPUT_STORE_MEMO, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.kind) << " ctx " << int(c.in_ctx));
    look_rig::Run([&] {
      const t_mcc chain[] = {Op(MCC_EDIT, 1, c.kind, 0xFFFF, 0), Mark(1), Op(MCC_GETKEY)};
      for (t_UdbEditor& e : gs_StoreInputBuf) e = t_UdbEditor{};
      t_UdbEditor& kept = gs_StoreInputBuf[c.entry];
      kept.v_Editor = c.kind, kept.v_EditorId = kId, kept.v_Started = true, kept.v_InCtx = c.in_ctx;
      kept.v_MaxSize = 160;
      lk3_0InitEditBuffer();
      look_rig::Arm(chain);
      look_rig::Post(script_ops::kSomeInd);
      if (c.in_ctx != 0) {
        EXPECT_TRUE(Traced("restore 1 " + std::to_string(c.in_ctx)));
        EXPECT_EQ(ToEditor(), std::vector<u16>{}) << "the stored screen brings its editor back";
        EXPECT_TRUE(kept.v_Started);
        return;
      }
      std::vector<look_rig::Sent> sent = look_rig::TakeSent();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].op, kChangeStateReq);
      EXPECT_EQ(V(sent[0].body.begin() + 4, sent[0].body.begin() + 6), (V{kId, 1})) << "resumed, not opened";
      EXPECT_EQ(gs_look.s_me.v_State, MCC_EDIT_S);
      EXPECT_FALSE(kept.v_Started);
      EXPECT_EQ(kept.v_Editor, 0);
      EXPECT_EQ(gs_Editor.v_MaxSize, 160);
      EXPECT_NE(lk6_GetRestoreData(RESTORE_EDIT, LK_NO_RESTORE_SLOT), nullptr) << "its screen keeps it again";
      gv_Mg4InitBuffer = 1;
      const unsigned before = mg4_steer_BuffInits();
      look_rig::Post(CHANGE_STATE_CNF, ResumedCnf(""));
      EXPECT_EQ(gs_Editor.v_Started, 1);
      EXPECT_EQ(mg4_steer_BuffInits() - before, c.field_resets);
      EXPECT_EQ(gv_Mg4InitBuffer, c.kind == ED_MG4 ? 0 : 1);
      gv_Mg4InitBuffer = 0;
      lk_stop_all_editor();
      look_rig::TakeSent();
    });
  }
  static const t_mcc fresh[] = {Op(MCC_EDIT, 1, ED_MG4, 0xFFFF, 0), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    gv_Mg4InitBuffer = 1;
    OpenEditor(fresh);
    EXPECT_EQ(gv_Mg4InitBuffer, 0);
    lk_stop_all_editor();
    look_rig::TakeSent();
  });
}

// The organiser and messaging applications leave their editors: a kept editor of no stored screen
// is stopped and its entry emptied, a stored screen holding it is thrown away, nothing happens
// without a started one; the message editor's context number is read back.
TEST(LookEditWait, LeavingAnApplicationClosesItsKeptEditor) {
  static constexpr u16 kEndEditorReq = 0x3710;
  struct Case {
    void (*destroy)();
    u8 kind, entry;
    bool started;
    u8 in_ctx;
    std::vector<u16> to_editor;
    const char* trace;  // the context call, or ""
    bool emptied;
  } cases[] = {
      {lk_DestroyMG4Editor, ED_MG4, INPUT_STORE_MG4, true, 0, {kEndEditorReq}, "", true},
      {lk_DestroyNewMemoEditor, ED_NEWMEMO, INPUT_STORE_MEMO, true, 0, {kEndEditorReq}, "", true},
      {lk_DestroyMG4Editor, ED_MG4, INPUT_STORE_MG4, true, 4, {}, "clear one 1 4", false},
      {lk_DestroyNewMemoEditor, ED_NEWMEMO, INPUT_STORE_MEMO, false, 0, {}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.kind) << " started " << c.started << " ctx " << int(c.in_ctx));
    look_rig::Run([&] {
      for (t_UdbEditor& e : gs_StoreInputBuf) e = t_UdbEditor{};
      t_UdbEditor& kept = gs_StoreInputBuf[c.entry];
      kept.v_Editor = c.kind, kept.v_EditorId = 9, kept.v_Started = c.started, kept.v_InCtx = c.in_ctx;
      EXPECT_EQ(lk_GetTypeMg4Context(), c.entry == INPUT_STORE_MG4 ? c.in_ctx : 0);
      look_rig::g_stages.trace.clear();
      c.destroy();
      std::vector<look_rig::Sent> sent = look_rig::TakeSent();
      std::vector<u16> ops;
      for (const auto& m : sent) ops.push_back(m.op);
      EXPECT_EQ(ops, c.to_editor);
      if (!sent.empty()) {
        EXPECT_EQ(sent[0].body[4], 9) << "the kept editor's id";
      }
      if (c.trace[0] != '\0') {
        EXPECT_TRUE(Traced(c.trace));
      }
      EXPECT_EQ(kept.v_Editor, c.emptied ? 0 : c.kind);
      EXPECT_EQ(kept.v_Started, c.started && !c.emptied && c.in_ctx != 0);
      EXPECT_EQ(gs_Editor.v_Started, 0);
      gs_look.v_flag &= ~(1u << 24);
    });
  }
}

// The SIM toolkit's input: the box of the kind takes the height asked for at the bottom of the 111
// rows above the soft keys, the toolkit prompt's layout the rows above it; another kind sharing the
// same layout keeps its own; a height beyond the rows takes them all; a fresh start gives every kind
// its layout back.
TEST(LookEditWait, TheToolkitInputSharesTheRowsAboveTheSoftKeysWithItsPrompt) {
  auto Pos = [](const t_Position_t& p) { return std::vector<int>{p.x, p.y, p.w, p.h}; };
  using P = std::vector<int>;
  static const t_mcc chain[] = {Op(MCC_EDIT, 1, ED_STK_ALPHANUM, 0xFFFF, 0), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([&] {
    lk2_ChangeEditWindowHeight(ED_STK_ALPHANUM, 40);
    EXPECT_EQ(Pos(ga_EditorExtInfoTable[ED_STK_ALPHANUM]->TotalPos), (P{0, 71, 128, 40}));
    EXPECT_EQ(Pos(ga_EditorExtInfoTable[ED_STK_ALPHANUM]->ClearPos), (P{0, 71, 128, 40}));
    EXPECT_EQ(Pos(ga_EditorExtInfoTable[ED_STK_ALPHANUM2]->TotalPos), (P{0, 70, 128, 70}));
    EXPECT_EQ(ga_DspTextExtInfoTable[DT_EXTINFO_SAT_INPUT_TXT].TotalPos.h, 71);
    lk3_7WriteInteger(INTEGER1, 20);
    lk3_7WriteInteger(INTEGER2, 0);
    OpenEditor(chain);
    EXPECT_EQ(Pos(gs_Editor.s_InputBox.TotalPos), (P{0, 71, 128, 40})) << "the box opened there";
    lk_stop_all_editor();
    look_rig::TakeSent();
    lk2_ChangeEditWindowHeight(ED_STK_NUMBER, 500);
    EXPECT_EQ(Pos(ga_EditorExtInfoTable[ED_STK_NUMBER]->TotalPos), (P{0, 0, 128, 111}));
    EXPECT_EQ(ga_DspTextExtInfoTable[DT_EXTINFO_SAT_INPUT_TXT].TotalPos.h, 0);
    lk2_ChangeEditWindowHeight(5, 40);  // a kind without an editor: nothing
    lk2_ChangeEditWindowHeight(ED_NB_KINDS, 40);
  });
  look_rig::Run([&] {
    EXPECT_EQ(Pos(ga_EditorExtInfoTable[ED_STK_ALPHANUM]->TotalPos), (P{0, 70, 128, 70}));
    EXPECT_EQ(Pos(ga_EditorExtInfoTable[ED_STK_NUMBER]->TotalPos), (P{0, 120, 128, 20}));
  });
}

}  // namespace
