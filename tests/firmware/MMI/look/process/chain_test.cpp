// Screen chains run by the interpreter: waits, calls and returns through
// several levels, exits, the call stack's limit, and the control opcodes on
// the flag words, the root state and the current screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "error_probe.h"
#include "lk1hook.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "look_rig.h"

namespace {

using look_rig::g_stages;
using Trace = std::vector<std::string>;
// The tests post this indication just to get the interpreter running; the chains under test do not
// depend on its number or on a body.
constexpr u16 kSomeInd = 0x2C0B;

// Builds one instruction with the unused attributes 0 and the last field always 0. The link is
// untyped because its meaning goes with the opcode: the called chain for MCC_CALL, but a name
// string for MCC_TRACKING_MCC.
constexpr t_mcc Op(u8 op, u8 a1 = 0, u16 a2 = 0, u16 a3 = 0, u16 a4 = 0, const void* link = nullptr) {
  return t_mcc{op, a1, a2, a3, a4, link, 0};
}
// Sets bit n of v_flag2: marks that the chain came this way.
constexpr t_mcc Mark(int n) {
  // The second attribute 1 means set; the third and fourth are the high and low half of the mask.
  // Mark(9) gives 0 and 0x0200, Mark(17) would give 0x0002 and 0. Bits from 32 on do not fit the
  // two halves.
  return n < 16 ? Op(MCC_2ND_FLAG, 0, 1, 0, static_cast<u16>(1u << n))
                : Op(MCC_2ND_FLAG, 0, 1, static_cast<u16>(1u << (n - 16)), 0);
}
bool Marked(int n) { return (gs_look.v_flag2 >> n) & 1u; }

// The root machine starts the chain, as the idle screen's key map would.
void StartFromRoot(const t_mcc* chain) {
  // The hook keeps only the pointer, so the chain must live as long as the hook is set and as long
  // as the machine stands on one of its instructions.
  g_stages.on_root = [chain] { lk2_12start_menu_edit_fsm(chain, nullptr); };
}

TEST(LookChain, AChainThatStartsWithAWaitWaitsForTheNextEvent) {
  constexpr u16 kAnyDigit = 1u << 14;
  static const t_mcc chain[] = {Op(MCC_GETKEY, 0, 0, kAnyDigit), Mark(1), Op(MCC_EXIT)};
  look_rig::Run([] {
    // The chain starts out of the root stage, so the event that starts it must not also end its
    // first wait: after this one event the machine still stands on the MCC_GETKEY.
    StartFromRoot(chain);
    look_rig::Post(kSomeInd);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
    EXPECT_EQ(gs_look.s_me.p_mcc, &chain[0]);  // the instruction that started the wait
    EXPECT_FALSE(Marked(1));
    // With the hook gone and the trace emptied, what is checked below comes from the key alone:
    // the chain cannot be started a second time, and the stages of the first event do not show up
    // in the compare.
    g_stages.on_root = nullptr;
    g_stages.trace.clear();
    look_rig::PostKey(3, 0, 3);  // the wait ends: the chain goes on and exits
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(gs_look.s_me.v_State, 0);
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "stored 0x3f"}));  // consumed: no root
    EXPECT_EQ(look_rig::TakeTones(), (std::vector<int>{62}));            // the accepted key's tone
  });
}

// Three levels: a calls b, b calls c.
struct Levels {
  // The arrays are linked by address, so they are kept in one static object that outlives each
  // pass. The entries behind the last instruction of each chain stay zero and are not reached, as
  // every chain ends in a return or an exit.
  t_mcc c[3];
  t_mcc b[4];
  t_mcc a[4];
};

TEST(LookChain, CallsAndReturnsThroughThreeLevels) {
  struct Case {
    const char* name;
    // Decides which marks appear. With MCC_RETURN the order is c's bit 3, b's bit 2, a's bit 1,
    // then a's own exit; with either exit only bit 3 is set, because b and a are not resumed.
    u8 c_end;  // how the innermost chain ends
    bool a_after, b_after, root;
  } cases[] = {
      {"returns all the way out", MCC_RETURN, true, true, false},
      {"exit ends every level at once", MCC_EXIT, false, false, false},
      {"exit to root also passes the event on", MCC_EXIT_TO_ROOT, false, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    static Levels l;
    l.c[0] = Mark(3);
    l.c[1] = Op(k.c_end);
    l.b[0] = Op(MCC_CALL, 0, 0, 0, 0, l.c);
    l.b[1] = Mark(2);
    l.b[2] = Op(MCC_RETURN);
    l.a[0] = Op(MCC_CALL, 0, 0, 0, 0, l.b);
    l.a[1] = Mark(1);
    l.a[2] = Op(MCC_EXIT);
    look_rig::Run([&] {
      // Cleared first so that the 1 expected below can only come from the exit.
      gv_idle_inout = 0;
      look_rig::Arm(l.a);
      look_rig::Post(kSomeInd);
      EXPECT_TRUE(Marked(3));
      EXPECT_EQ(Marked(2), k.b_after);
      EXPECT_EQ(Marked(1), k.a_after);
      EXPECT_EQ(gs_look.s_me.v_State, 0);
      // Holds for the exits too: leaving from c, two calls deep, must empty the call stack, or the
      // next chain would start with stale return addresses on it.
      EXPECT_EQ(gs_look.s_me.v_CallStackIndex, 0);
      // 63 is the 0x3f that the trace shows as stored.
      EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 63);
      EXPECT_EQ(gv_idle_inout, 1);  // every way out here ends in an exit
      // Even when the chain exits to the root, the root stage runs before the store and the stored
      // value is still 0x3f.
      const Trace expected =
          k.root ? Trace{"rout", "parse", "root", "stored 0x3f"} : Trace{"rout", "parse", "stored 0x3f"};
      EXPECT_EQ(g_stages.trace, expected);
    });
  }
}

TEST(LookChain, TheTwentyFirstNestedCallStopsTheHandset) {
  static t_mcc self[1];
  // One instruction that calls its own chain: each run pushes a return address and arrives at the
  // same call again. Twenty calls fill the stack, the next one raises the error and leaves the
  // index at 20. The link is the array's own address, hence the assignment after the declaration.
  self[0] = Op(MCC_CALL, 0, 0, 0, 0, self);
  look_rig::Run([] {
    ErrorProbe probe;
    look_rig::Arm(self);
    look_rig::Post(kSomeInd);
    EXPECT_TRUE(probe.Blocking(0x86010300));
    EXPECT_EQ(gs_look.s_me.v_CallStackIndex, 20);  // nothing pushed on the full stack
  });
}

TEST(LookChain, ReducingTheCallStackForgetsCallsOnlyWhenThereAreThatMany) {
  // Chain b is reached by one call, so the stack holds exactly one entry when it reduces. Asking
  // for 2 removes nothing and the return resumes a at Mark(5); asking for 1 removes the entry, and
  // the return then has nowhere to go and ends the chain in state 0.
  struct Case {
    u8 levels;
    bool back_in_a;
    u8 depth_at_reduce_end;
  } cases[] = {{2, true, 1}, {1, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.levels);
    static t_mcc b[3], a[3];
    b[0] = Op(MCC_REDUCE_CALL_STACK, k.levels);
    b[1] = Op(MCC_RETURN);
    a[0] = Op(MCC_CALL, 0, 0, 0, 0, b);
    a[1] = Mark(5);
    a[2] = Op(MCC_EXIT);
    look_rig::Run([&] {
      look_rig::Arm(a);
      look_rig::Post(kSomeInd);
      EXPECT_EQ(Marked(5), k.back_in_a);  // with 2 levels on a stack of 1, the return still comes back
      EXPECT_EQ(gs_look.s_me.v_State, 0);
    });
  }
}

TEST(LookChain, ClearingTheInCallFlagAloneDropsTheInCallScreens) {
  // The in-call contexts go only when the instruction clears and its whole mask is 0x0004.
  // Clearing 0x0804 also takes bit 2 away, yet leaves the contexts alone, so it is the mask that
  // counts and not the resulting flag.
  struct Case {
    const char* name;
    u16 set, hi, lo;
    bool dropped;
  } cases[] = {
      {"clear 4", 0, 0, 0x0004, true},
      {"clear 0x0804", 0, 0, 0x0804, false},
      {"clear 4 in the high half", 0, 0x0004, 0, false},
      {"set 4", 1, 0, 0x0004, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const t_mcc chain[] = {Op(MCC_FLAG, 0, k.set, k.hi, k.lo), Op(MCC_EXIT)};
    look_rig::Run([&] {
      // Bit 2 is set in both halves so that each clearing row has something to clear: "clear 4"
      // turns 0x00040804 into 0x00040800, "clear 4 in the high half" into 0x00000804.
      gs_look.v_flag = 0x0804 | (4u << 16);
      g_stages.contexts[0] = 2;
      look_rig::Arm(chain);
      look_rig::Post(kSomeInd);
      const u32 mask = (static_cast<u32>(k.hi) << 16) | k.lo;
      EXPECT_EQ(gs_look.v_flag, k.set == 1 ? (0x0804u | (4u << 16) | mask) : ((0x0804u | (4u << 16)) & ~mask));
      EXPECT_EQ(g_stages.contexts[0], k.dropped ? 0 : 2);
    });
  }
}

TEST(LookChain, TheSecondAndLockFlagWordsSetAndClearTheirMask) {
  // The second flag word goes to 0x00010010 and, by the instruction with 7, to 0x00010000. The
  // lock word goes to 0x0700, then 0x0600. The two words must not touch each other's bits.
  const t_mcc chain[] = {Op(MCC_2ND_FLAG, 0, 1, 0x0001, 0x0010), Op(MCC_LOCK_FLAG, 0, 1, 0, 0x0700),
                         Op(MCC_LOCK_FLAG, 0, 0, 0, 0x0100), Op(MCC_2ND_FLAG, 0, 7, 0, 0x0010), Op(MCC_EXIT)};
  look_rig::Run([&] {
    look_rig::Arm(chain);
    look_rig::Post(kSomeInd);
    EXPECT_EQ(gs_look.v_flag2, 0x00010000u);  // any a2 but 1 clears
    EXPECT_EQ(gs_look.v_LockFlag, 0x0600u);
  });
}

TEST(LookChain, TheRootStateChangeIsTracedWithBothNames) {
  struct Case {
    u8 from, to;
    // Compared character by character, blanks included: the WAP name is followed directly by the
    // arrow, the others have a blank before it. A number without a name, such as 6, is traced as
    // UNKNOWN on either side.
    const char* text;
  } cases[] = {
      {MMI_STATE_WAP, 3, "MMI_STATE_WAP->MMI_STATE_OPERATIONAL"},
      {MMI_STATE_INIT, 6, "MMI_STATE_INIT ->MMI_STATE_UNKNOWN"},
      {6, MMI_STATE_WAIT, "MMI_STATE_UNKNOWN ->MMI_STATE_WAIT"},
      {MMI_STATE_OPERATIONAL, MMI_STATE_FAILURE, "MMI_STATE_OPERATIONAL ->MMI_STATE_FAILURE"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const t_mcc chain[] = {Op(MCC_STATE, k.to), Op(MCC_EXIT)};
    look_rig::Run([&] {
      gs_look.v_State = k.from;
      look_rig::Arm(chain);
      look_rig::Post(kSomeInd);
      EXPECT_STREQ(state_buffer, k.text);
      EXPECT_EQ(gs_look.v_State, k.to);  // stored all the same, unknown or not
    });
  }
}

TEST(LookChain, PreparingABaseScreenRestartsTheNoKeyTimerOnlyOutsideTheStart) {
  struct Case {
    const char* name;
    u8 opcode, root;
    u32 no_key;   // ticks left on TIMER_NO_KEY afterwards (0: not running)
    bool amr_on;  // TIMER_NO_KEY_AMR still runs
  } cases[] = {
      {"init restore, INIT", MCC_INIT_RESTORE, MMI_STATE_INIT, 0, false},
      {"init restore, WAIT", MCC_INIT_RESTORE, MMI_STATE_WAIT, 0, false},
      {"init restore, OPERATIONAL", MCC_INIT_RESTORE, MMI_STATE_OPERATIONAL, 13002, false},
      {"for the clock, OPERATIONAL", MCC_INIT_RESTORE_FOR_CLOCK, MMI_STATE_OPERATIONAL, 13002, true},
      {"for the clock, INIT", MCC_INIT_RESTORE_FOR_CLOCK, MMI_STATE_INIT, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const t_mcc chain[] = {Op(k.opcode), Op(MCC_EXIT)};
    look_rig::Run([&] {
      gs_look.v_State = k.root;
      // The softkeys, the count and the AMR timer get values other than their reset state, so that
      // a reset, an increment or a stop by the opcode can be told from nothing having happened.
      gs_Softkey = t_Softkey{1, 2, 3, 4};
      gv_InitRestoreCount = 4;
      lk_StartTimer(TIMER_NO_KEY_AMR, 500, 0);
      look_rig::Arm(chain);
      look_rig::Post(kSomeInd);
      // Started from full: the kernel counts the tick under way as one more.
      const u32 left = RtkTimerExtractValue(lk_TimerIdentity(TIMER_NO_KEY));
      if (k.no_key == 0) {
        EXPECT_EQ(left, 0u);
      } else {
        EXPECT_TRUE(left == k.no_key || left == k.no_key + 1) << left;
      }
      EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_NO_KEY_AMR)) != 0, k.amr_on);
      EXPECT_EQ(gv_InitRestoreCount, 5);
      EXPECT_EQ(gs_Softkey.v_sg + gs_Softkey.v_left + gs_Softkey.v_right + gs_Softkey.v_ext_left, 0);
      // The current screen's elements go; its pixels will be kept when it is interrupted.
      const Trace expected = {"rout", "parse", "clear one 3 0", "init scrmem", "register scrmem", "stored 0x3f"};
      EXPECT_EQ(g_stages.trace, expected);
      // Both timers are stopped whatever the case started, so none runs on into the next one.
      lk_StopTimer(TIMER_NO_KEY);
      lk_StopTimer(TIMER_NO_KEY_AMR);
    });
  }
}

TEST(LookChain, ContextOpcodesActOnlyOnStoredContexts) {
  struct Case {
    const char* name;
    t_mcc op;
    int stored;  // contexts of the type before
    // The stages the opcode itself must call, between "parse" and the final store. A restore for
    // type 1 first looks up the state, the low octet of the third field given (0x0107 asks for 7),
    // and restores at the place found; type 2 restores place 0 without a lookup. With nothing
    // stored, no stage is called.
    Trace stages;
    bool consumed;
    u8 place = 1;  // where the newest context of that state is (0: none has it)
  } cases[] = {
      {"restore, none stored", Op(MCC_RESTORE_CTX, 1, 7), 0, {}, false},
      {"restore a no-call screen in state 7",
       Op(MCC_RESTORE_CTX, 1, 0x0107),
       1,
       {"state stored 1 7", "restore 1 1"},
       true},
      {"restore the call state's newest", Op(MCC_RESTORE_CTX, 2, 7), 1, {"restore 2 0"}, true},
      {"no screen of that state: the newest",
       Op(MCC_RESTORE_CTX, 1, 9),
       1,
       {"state stored 1 9", "restore 1 0"},
       true,
       0},
      {"clear one at index 2", Op(MCC_CLEAR_CTX, 1, 2), 1, {"clear one 1 2"}, false},
      {"clear one, none stored", Op(MCC_CLEAR_CTX, 1, 2), 0, {}, false},
      {"drop the newest", Op(MCC_INIT_CTX, 1), 1, {"init one 1"}, false},
      {"clear both stacks", Op(MCC_CLEAR_STORED_CONTEXT), 1, {"clear 0", "clear 1"}, false},
      {"clear the in-call stack", Op(MCC_CLEAR_STORED_CONTEXT_INCALL), 1, {"clear 0"}, false},
      {"clear the no-call stack", Op(MCC_CLEAR_STORED_CONTEXT_NOCALL), 1, {"clear 1"}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const t_mcc chain[] = {k.op, Mark(9), Op(MCC_EXIT)};
    look_rig::Run([&] {
      // Opcodes that carry no context type have 0 in this attribute, so their count goes to the
      // first stack; the bound keeps the index within four types.
      g_stages.contexts[k.op.v_attrib1 < 4 ? k.op.v_attrib1 : 0] = k.stored;
      g_stages.state_place = k.place;
      look_rig::Arm(chain);
      look_rig::Post(kSomeInd);
      Trace expected = {"rout", "parse"};
      expected.insert(expected.end(), k.stages.begin(), k.stages.end());
      // A restored screen is the machine now (the rig's stays on the restoring instruction, busy).
      expected.push_back(k.consumed ? "stored 0x200" : "stored 0x3f");
      EXPECT_EQ(g_stages.trace, expected);
      // A restore replaces the running machine, so the rest of this chain must not run; every
      // other row falls through to the mark.
      EXPECT_EQ(Marked(9), !k.consumed);
    });
  }
}

TEST(LookChain, SavingTheContextKeepsTheHotKeyAndItsChain) {
  static const t_mcc jump[] = {Op(MCC_EXIT)};
  // Here the key's high half is in the second attribute and its low half in the third, one place
  // earlier than in the flag opcodes: 0x0012 and 0x0034 make 0x00120034. The count dropping from 3
  // to 0 also shows that the chain went on after the save.
  const t_mcc chain[] = {Op(MCC_SAVE_CTX, 0, 0x0012, 0x0034, 0, jump), Op(MCC_SCEN_BEGIN), Op(MCC_RESET_INIT_RESTORE),
                         Op(MCC_TRACKING_MCC, 0, 0, 0, 0, "mcc_test_chain"), Op(MCC_EXIT)};
  look_rig::Run([&] {
    gv_InitRestoreCount = 3;
    look_rig::Arm(chain);
    look_rig::Post(kSomeInd);
    EXPECT_EQ(gs_look.s_me.v_SaveCtxKey, 0x00120034u);
    EXPECT_EQ(gs_look.s_me.p_JumpMcc, jump);
    EXPECT_EQ(gv_InitRestoreCount, 0);
  });
}

TEST(LookChain, StartingANullChainChangesNothing) {
  look_rig::Run([] {
    const t_me before = gs_look.s_me;
    lk2_12start_menu_edit_fsm(nullptr, "text");
    EXPECT_EQ(std::memcmp(&before, &gs_look.s_me, sizeof before), 0);
    EXPECT_EQ(gs_InterfaceLookSg.s_EditBuffer.a_Entry[0], nullptr);  // the text was not written
  });
}

TEST(LookChain, AStartedChainGetsItsTextAsTheFirstEntry) {
  static const t_mcc chain[] = {Op(MCC_GETKEY), Op(MCC_EXIT)};
  look_rig::Run([] {
    // Leaves an edit position and a text from before, which must not show through: the start puts
    // the new text in the first entry and nothing behind it.
    lk3_1SetEditBufferPosition(2);
    lk3_2WriteEditBuffer("old");
    lk2_12start_menu_edit_fsm(chain, "12345");
    EXPECT_EQ(look_rig::EditTexts(2), (std::vector<std::string>{"12345", "<null>"}));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
  });
}

TEST(LookChain, AnOpcodeBeyondTheTableIsAFaultOfTheScript) {
  // The mark ahead puts the faulty opcode in mid-chain. Its number reappears in the error code's
  // last octet: 225 is 0xE1. Neither chain has an exit, as the fault ends the run.
  const t_mcc chain[] = {Mark(4), {225, 0, 0, 0, 0, nullptr, 0}};
  const t_mcc null_jump[] = {Op(MCC_TRANSF)};
  struct Case {
    const char* name;
    const t_mcc* chain;
    u32 code;
  } cases[] = {{"opcode 225", chain, 0x860102E1}, {"jump to a null chain", null_jump, 0x86010400}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    look_rig::Run([&] {
      ErrorProbe probe;
      look_rig::Arm(k.chain);
      look_rig::Post(kSomeInd);
      EXPECT_TRUE(probe.Blocking(k.code));
    });
  }
}

TEST(LookChain, AnUnknownMessageFromAnotherProcessIsNoFault) {
  look_rig::Run([] {
    look_rig::Post(0xFFEE, {1, 2, 3}, 44);
    look_rig::Post(0x0000);
    // No chain is armed, so both messages fall through to the root and 0x0 is stored, not the 0x3f
    // of a consumed event. The trace is not cleared between them and holds the stages of both.
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "root", "stored 0x0", "rout", "parse", "root", "stored 0x0"}));
  });
}

}  // namespace

namespace {

TEST(LookRequests, AMessageAnswersARequestWhenItIsItsConfirmationOrError) {
  // Indexed by request number, each entry holding the confirmation and then the error. The table
  // is static because the global pointer set below still refers to it after the test body ends.
  static const t_ce table[2] = {{0x2D81, 0x2D82}, {0x2D39, 0x2D3A}};
  struct Case {
    const char* name;
    u8 module;
    u16 request, op;
    bool answers;
  } cases[] = {
      {"the confirmation of request 0", SG_CALL, 0, 0x2D81, true},
      {"the error of request 1", SG_CALL, 1, 0x2D3A, true},
      {"another request's answer", SG_CALL, 1, 0x2D81, false},
      {"a request beyond the table", SG_CALL, 2, 0x2D81, false},
      {"an empty application number", SG_SRG, 0, 0x2D81, false},
      {"an application number beyond the tables", 40, 0, 0x2D81, false},
  };
  look_rig::Run([&] {
    ga_CnfErrTable[SG_CALL] = table;
    // The size is what bounds the request number: with 2 entries, request 2 must be turned down
    // without reading the table.
    ga_CnfErrTableSize[SG_CALL] = 2;
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      const t_mcc request = {MCC_BSRP, k.module, k.request, 0, 0, nullptr, 0};
      t_mes m = look_rig::Stored(k.op);
      EXPECT_EQ(lk_CheckBsrpMsg(&m, &request), k.answers);
    }
  });
}

}  // namespace

namespace {

TEST(LookChain, AnOpcodeNotBuiltYetGoesOnToTheNextInstruction) {
  // One event has to carry the chain over both opcodes to the mark and the exit; neither may leave
  // the machine waiting.
  const t_mcc chain[] = {Op(MCC_DISPLAY, SG_LOOK, 12), Op(MCC_MELODY), Mark(6), Op(MCC_EXIT)};
  look_rig::Run([&] {
    look_rig::Arm(chain);
    look_rig::Post(kSomeInd);
    EXPECT_TRUE(Marked(6));
    EXPECT_EQ(gs_look.s_me.v_State, 0);
  });
}

}  // namespace
