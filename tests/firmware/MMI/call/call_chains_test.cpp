// The call screens' chains with the engine's routing in between: the supervisor's messages (process
// 45) posted to the look, the keys pressed on the screens, and what comes out: the requests the
// supervisor receives, the call table, the glyphs on the display and the look's in-call mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cal0if.h"
#include "call.h"
#include "call_rig.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "lk1appdata.h"
#include "lk1chain.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1stage.h"
#include "lk2key.h"
#include "lk4disp.h"
#include "lk5msg.h"
#include "lk7draw.h"
#include "lk9image.h"
#include "look_rig.h"
#include "process_rig.h"
#include "rtkconf.h"
#include "spvgcallif.h"

namespace call_chains {
namespace {

constexpr std::size_t kRest = 12 - sizeof(t_MsgHeader);  // the APPI header's octets in the body
constexpr u32 kTwoSeconds = 434;                         // kernel ticks of 4.615 ms

template <typename T>
T Body(const look_rig::Sent& m) {
  T r = {};
  if (m.body.size() > kRest)
    std::memcpy(&r, m.body.data() + kRest, m.body.size() - kRest < sizeof r ? m.body.size() - kRest : sizeof r);
  return r;
}
// A supervisor's message to the look, as the routing receives it.
template <typename T>
void Spc(u16 op, const T& body) {
  proc_rig::V b(kRest, 0);
  const auto* p = reinterpret_cast<const u8*>(&body);
  b.insert(b.end(), p, p + sizeof body);
  look_rig::Post(op, b, PROCESS_SPC);
}
// The call requests sent since the last look, by operation: (operation, call id, disconnect type).
struct Req {
  u16 op;
  int id, type;
  bool operator==(const Req&) const = default;
};
std::vector<Req> Requests() {
  std::vector<Req> out;
  for (const look_rig::Sent& m : look_rig::TakeCallRequests()) {
    if (m.op == APPI_CALL_DISCONNECT_REQ) {
      const auto d = Body<t_spc_AppiDisconnectReq>(m);
      out.push_back({m.op, d.v_CallId, d.v_DisconnectType});
    } else if (m.op == APPI_CALL_MO_SETUP_REQ) {
      out.push_back({m.op, 0, 0});
    } else {
      out.push_back({m.op, Body<t_spc_AppiCallIdReq>(m).v_CallId, 0});
    }
  }
  return out;
}
void PrintTo(const Req& r, std::ostream* os) {
  *os << std::hex << "{0x" << r.op << std::dec << ", " << r.id << ", " << r.type << "}";
}

// The texts of the lines of glyphs (font 7) on screen 0, top to bottom: each band's commonest
// colour is its paper, the next its ink.
std::vector<std::string> Lines() {
  std::vector<std::string> out;
  for (int y0 = 0; y0 < 128; ++y0) {
    std::map<u16, int> count;
    for (int y = y0; y < std::min(128, y0 + 14); ++y)
      for (int x = 0; x < 128; ++x) ++count[vScreenMem[0][y * 128 + x]];
    std::vector<std::pair<int, u16>> by;
    for (const auto& [c, n] : count) by.push_back({n, c});
    std::sort(by.rbegin(), by.rend());
    for (std::size_t ink = 1; ink < by.size() && ink < 4; ++ink) {
      std::string s;
      for (const auto& g :
           look_rig::FindGlyphsInColours(7, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", {y0},
                                         by[ink].second, by[0].second))
        s += static_cast<char>(g.code);
      if (s.size() >= 3) out.push_back(s);
    }
  }
  return out;
}
bool Shows(const std::string& text) {
  const std::vector<std::string> l = Lines();
  return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; });
}
bool InCall() { return (gs_look.v_flag & FL_INCALL) != 0; }
// The look's own routing, root machine, stored messages and contexts, in the operational state.
void Operational() {
  look_rig::g_stages.engine_rout = true;
  look_rig::g_stages.engine_queue = true;
  look_rig::g_stages.engine_contexts = true;
  look_rig::g_stages.engine_parsers = true;
  look_rig::g_stages.on_root = [] { lk1_3root_fsm(); };
  look_rig::g_stages.on_idle = [] { lk1_4idle_screen(); };
  gs_look.v_State = MMI_STATE_OPERATIONAL;
}

// Dials a number as the idle dialler does once its check passed: the set-up chain.
void Dial(const char* number) {
  ASSERT_EQ(cal4_8MoCheckSetup(number), 1);
  look_rig::Arm(mcc_call_mo_setup);
  look_rig::Post(0x2B43);  // another flow's event runs the chain's first step
}
void MoSetupCnf(u8 id, const char* number) {
  t_spc_AppiMoSetupCnf c = {};
  c.v_CallId = id;
  std::strcpy(c.s_CalledNumber.a_PhoneNumber, number);
  Spc(APPI_CALL_MO_SETUP_CNF, c);
}
void DisconnectCnf(u8 id) {
  t_spc_AppiCallDisconnectCnf c = {};
  c.v_CallId = id;
  Spc(APPI_CALL_DISCONNECT_CNF, c);
}
void Offer(u8 id, const char* number) {
  t_spc_AppiSetupInd ind = {};
  ind.v_CallId = id;
  ind.v_CallType = 1;
  std::strcpy(ind.s_CallingNumber.s_PhoneNumber.a_PhoneNumber, number);
  Spc(APPI_CALL_SETUP_IND, ind);
  Spc(APPI_CALL_USER_ALERT_IND, t_spc_AppiUserAlertInd{id, 1});
}
void Released(u8 id, u8 cause) {
  t_spc_AppiAsyncDisconnectInd d = {};
  d.v_CauseSelect = 67;
  d.v_Cause = cause;
  d.v_CallId = id;
  Spc(APPI_CALL_ASYNC_DISCONNECT_IND, d);
}

// The outgoing call on its main road: the set-up request, the calling screen with the number, the
// alerting and connection into the table, END releases it with normal clearing (GSM 04.08 cause 16,
// the supervisor's type 16), and the confirmation shows "Call ended" before the in-call mark goes.
TEST(CallChains, AnOutgoingCallIsSetUpConnectedAndEndedByTheUser) {
  look_rig::Run([] {
    Operational();
    AnimationTimerId = IDLE_ANIMATION;  // the idle screen's animation runs
    Dial("1234567");
    EXPECT_EQ(Requests(), (std::vector<Req>{{APPI_CALL_MO_SETUP_REQ, 0, 0}}));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_BSRP_S);
    MoSetupCnf(1, "1234567");
    EXPECT_EQ(ga_CallTrack[1].v_State, CALL_MO_SETUP_STATE);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S);
    EXPECT_TRUE(InCall());
    EXPECT_TRUE(Shows("1234567")) << ::testing::PrintToString(Lines());
    EXPECT_NE(AnimationTimerId, IDLE_ANIMATION) << "the calling screen stopped the idle animation";

    t_spc_AppiMoProceedInd proceed = {};
    proceed.v_CallId = 1;
    Spc(APPI_CALL_MO_PROCEED_IND, proceed);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S) << "proceeding: the calling screen stays";
    Spc(APPI_CALL_MO_ALERT_IND, t_spc_AppiUserAlertInd{1, 1});
    EXPECT_TRUE(ga_CallTrack[1].v_MoAlertIndRx);
    EXPECT_TRUE(Requests().empty()) << "no collision: nothing released";
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S) << "alerting: the calling screen stays";
    t_spc_AppiMoConnectInd con = {};
    con.v_CallId = 1;
    Spc(APPI_CALL_MO_CONNECT_IND, con);
    EXPECT_EQ(ga_CallTrack[1].v_State, CALL_ACTIVE_STATE);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S) << "the active call's screen";
    EXPECT_TRUE(Shows("1234567")) << ::testing::PrintToString(Lines());

    look_rig::PostKey(KBD_KEY_END);
    EXPECT_EQ(Requests(), (std::vector<Req>{{APPI_CALL_DISCONNECT_REQ, 1, 16}}));
    DisconnectCnf(1);
    EXPECT_EQ(ga_CallTrack[1].v_State, CALL_IDLE_STATE);
    EXPECT_TRUE(Shows("Callended")) << ::testing::PrintToString(Lines());
    EXPECT_FALSE(InCall()) << "the in-call mark goes with the last call";
    look_rig::Wait(kTwoSeconds + 50);
    EXPECT_NE(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S);
    look_rig::TakeSent();
    for (const t_StoredMsgInfo& m : a_StoredMsgInfoTable) EXPECT_EQ(m.s_mes.v_Inparam, nullptr) << "no message kept";
  });
}

// An incoming call rings with its caller's number, is answered by SEND or the left soft key and
// rejected by END or the right soft key (the supervisor's type 17, user busy); an answered call the
// network releases shows "Call ended"; a rejected one, and one its caller gives up while it rings,
// is a missed call (counted, no "Call ended").
TEST(CallChains, AnIncomingCallIsAnsweredOrRejectedByItsKeys) {
  const struct {
    const char* what;
    u8 key;  // 0: none, the caller gives up
    bool answered;
  } cases[] = {{"SEND answers", KBD_KEY_SEND, true},
               {"the left soft key answers", KBD_KEY_SOFTKEY1, true},
               {"END rejects", KBD_KEY_END, false},
               {"the right soft key rejects", KBD_KEY_SOFTKEY2, false},
               {"the caller gives up", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      Operational();
      int held = -1;
      // Twice: the second call leaves the kernel's pools as the first did (nothing kept per call).
      for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        AnimationTimerId = IDLE_ANIMATION;
        Offer(2, "5551234");
        EXPECT_EQ(ga_CallTrack[2].v_State, CALL_MT_ALERT_STATE);
        EXPECT_TRUE(InCall());
        EXPECT_TRUE(Shows("5551234")) << ::testing::PrintToString(Lines());
        EXPECT_NE(AnimationTimerId, IDLE_ANIMATION) << "the ringing screen stopped the idle animation";
        look_rig::TakeCallRequests();
        const u16 missed = gv_MclCount;
        if (c.key != 0) look_rig::PostKey(c.key);
        if (c.key == 0) {
          Released(2, 16);
          EXPECT_TRUE(Requests().empty());
          EXPECT_EQ(ga_CallTrack[2].v_State, CALL_IDLE_STATE);
          EXPECT_FALSE(Lines().empty());
          EXPECT_FALSE(Shows("Callended")) << ::testing::PrintToString(Lines());
        } else if (c.answered) {
          EXPECT_EQ(Requests(), (std::vector<Req>{{APPI_CALL_ANSWER_REQ, 2, 0}}));
          t_spc_AppiCallCnf a = {};
          a.v_CallId = 2;
          Spc(APPI_CALL_ANSWER_CNF, a);
          EXPECT_EQ(ga_CallTrack[2].v_State, CALL_ACTIVE_STATE);
          EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S);
          EXPECT_TRUE(Shows("5551234")) << ::testing::PrintToString(Lines());
          Released(2, 16);
          EXPECT_EQ(ga_CallTrack[2].v_State, CALL_IDLE_STATE);
          EXPECT_TRUE(Shows("Callended")) << ::testing::PrintToString(Lines());
        } else {
          EXPECT_EQ(Requests(), (std::vector<Req>{{APPI_CALL_DISCONNECT_REQ, 2, 17}}));
          DisconnectCnf(2);
          EXPECT_EQ(ga_CallTrack[2].v_State, CALL_IDLE_STATE);
          EXPECT_FALSE(Lines().empty());
          EXPECT_FALSE(Shows("Callended")) << ::testing::PrintToString(Lines());
        }
        EXPECT_EQ(gv_MclCount - missed, c.answered ? 0 : 1);
        look_rig::Wait(kTwoSeconds + 50);
        EXPECT_FALSE(InCall());
        look_rig::TakeSent();
        for (const t_StoredMsgInfo& m : a_StoredMsgInfoTable)
          EXPECT_EQ(m.s_mes.v_Inparam, nullptr) << "no message kept";
        if (held >= 0) {
          EXPECT_EQ(look_rig::HeldBlocks(), held);
        }
        held = look_rig::HeldBlocks();
      }
    });
  }
}

// A new outgoing call by the calls that exist (call-present code): alone it starts; beside an
// active call that call is held first; beside an active and a held call it is refused with
// "3rd call not allowed" and nothing is asked of the supervisor.
TEST(CallChains, ANewCallByTheCallsThatExist) {
  look_rig::Run([] {
    Operational();
    call_rig::PutCalls(1u << CALL_ACTIVE_STATE);
    look_rig::TakeCallRequests();
    Dial("7654321");
    EXPECT_EQ(Requests(), (std::vector<Req>{{APPI_CALL_HOLD_REQ, 1, 0}}));
    t_spc_AppiCallCnf h = {};
    h.v_CallId = 1;
    Spc(APPI_CALL_HOLD_CNF, h);
    EXPECT_EQ(ga_CallTrack[1].v_State, CALL_ONHOLD_STATE);
    EXPECT_EQ(Requests(), (std::vector<Req>{{APPI_CALL_MO_SETUP_REQ, 0, 0}}));
    look_rig::TakeSent();
  });
  look_rig::Run([] {
    Operational();
    call_rig::PutCalls(1u << CALL_ACTIVE_STATE | 1u << CALL_ONHOLD_STATE);
    look_rig::TakeCallRequests();
    Dial("7654321");
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(Shows("3rdcallnot") && Shows("allowed")) << ::testing::PrintToString(Lines());
    EXPECT_EQ(call_rig::SpeechStates(), 1u << CALL_ACTIVE_STATE | 1u << CALL_ONHOLD_STATE);
    look_rig::TakeSent();
  });
}

// The outgoing call alerts while an incoming call rings: the incoming call wins, the call still in
// set-up is released.
TEST(CallChains, AnOutgoingCallsAlertingWhileAnIncomingCallRingsReleasesTheOutgoingOne) {
  look_rig::Run([] {
    Operational();
    Dial("1234567");
    MoSetupCnf(1, "1234567");
    Offer(2, "5551234");
    look_rig::TakeCallRequests();
    Spc(APPI_CALL_MO_ALERT_IND, t_spc_AppiUserAlertInd{1, 1});
    EXPECT_EQ(Requests(), (std::vector<Req>{{APPI_CALL_DISCONNECT_REQ, 1, 16}}));
    EXPECT_NE(ga_CallTrack[2].v_State, CALL_IDLE_STATE) << "the incoming call stays";
    look_rig::TakeSent();
  });
}

}  // namespace
}  // namespace call_chains

namespace call_chains {
namespace {
// END on the calling screen of a call the table no longer holds (its release crossed the key): no
// request goes out, so nothing is left waiting for an answer that never comes.
TEST(CallChains, EndForACallAlreadyGoneAsksNothingAndWaitsForNothing) {
  look_rig::Run([] {
    Operational();
    Dial("1234567");
    MoSetupCnf(1, "1234567");
    ASSERT_EQ(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S);
    look_rig::TakeCallRequests();
    cal4_0InitCallInfo(1);  // gone from the table behind the screen's back
    look_rig::PostKey(KBD_KEY_END);
    EXPECT_TRUE(Requests().empty());
    EXPECT_NE(gs_look.s_me.v_State, MCC_BSRP_S);
    look_rig::TakeSent();
  });
}
}  // namespace
}  // namespace call_chains
