// The idle dialler application in the look: the editor process's indications it
// keeps, the key conditions the scripts test on them, and the screen of a code
// recognised in the dialler — "*#06#" (action 95) shows the handset's IMEI, whose
// 15th digit is the check digit of 3GPP TS 23.003 (Annex B).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "ed0if.h"
#include "hfd2pro.h"
#include "lk0state.h"
#include "hmel.h"
#include "lk1look.h"
#include "lk1mcc.h"
#include "lk2key.h"
#include "lk2rep.h"
#include "lk8wid.h"
#include "lkapps.h"
#include "look_rig.h"
#include "rtkconf.h"

namespace {

constexpr u16 kActivationInd = 0x378B;  // APPI_EDP_ACTIVATION_INT_IND
constexpr std::size_t kImeiAt = 8;      // TAC, FAC, SNR behind the record's header
// The rig's bodies start after the kernel header: the rest of the application header comes first.

// Writes the IMEI record: 14 digits as BCD, first digit in the high half.
void SetImei(const char* digits14) {
  u8* rec = hfd2_30ReadBlockNameInRamImage(0x0100);
  ASSERT_NE(rec, nullptr);
  for (int i = 0; i < 7; ++i)
    rec[kImeiAt + i] = static_cast<u8>((digits14[2 * i] - '0') << 4 | (digits14[2 * i + 1] - '0'));
}

// The melody ids the look started since the last call.
std::vector<int> Melodies() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  std::vector<int> v;
  for (const auto& s : look_rig::TakeSent())
    if (s.to == PROCESS_MEL && s.body[0] == 0) v.push_back(s.body[kFile] | s.body[kFile + 1] << 8);
  return v;
}

TEST(IdleDialler, TheImeiCodeShowsTheHandsetsImeiWithItsCheckDigit) {
  // 23.003 Annex B: 35 209900 176148 has check digit 1; 49 015420 323751 has 8.
  const struct {
    const char* imei14;
    const char* shown;
  } cases[] = {{"35209900176148", "IMEI:\n352099001761481"},
               {"49015420323751", "IMEI:\n490154203237518"},
               {"00000000000000", "IMEI:\n000000000000000"}};
  for (const auto& c : cases) {
    look_rig::Run([&c] {
      SetImei(c.imei14);
      look_rig::Arm(mcc_ed_activation_int_ind);
      look_rig::Post(kActivationInd, {0, 0, 0, 0, ED_ACTION_DISPLAY_IMEI});
      EXPECT_EQ(gv_Action, ED_ACTION_DISPLAY_IMEI);
      EXPECT_EQ(look_rig::EditTexts(1), std::vector<std::string>{c.shown}) << c.imei14;
      // An information report: its tone, and it stays until its time-out or a key.
      EXPECT_EQ(gs_look.s_me.v_State, MCC_REPORT_S);
      EXPECT_EQ(ReportType, REPORTTYPE_INFO);
      EXPECT_EQ(Melodies(), std::vector<int>{133});
      look_rig::PostKey(KBD_KEY_SOFTKEY2);
      EXPECT_NE(gs_look.s_me.v_State, MCC_REPORT_S) << "the right soft key takes the report away";
      look_rig::TakeSent();
    });
  }
}

TEST(IdleDialler, OtherActionsAreKeptButShowNoImei) {
  for (u8 action : {u8{78}, u8{94}, u8{96}}) {
    look_rig::Run([action] {
      look_rig::Arm(mcc_ed_activation_int_ind);
      look_rig::Post(kActivationInd, {0, 0, 0, 0, action});
      EXPECT_EQ(gv_Action, action);
      EXPECT_EQ(gs_look.s_me.v_State, 0) << int(action);
      EXPECT_TRUE(Melodies().empty());
    });
  }
}

// The indications kept by the dialler's IP cases and the conditions on them.
TEST(IdleDialler, KeptIndicationsAndTheirConditions) {
  look_rig::Run([] {
    auto msg = [](std::vector<u8> body) {
      std::vector<u8> m(12 + body.size());
      auto* h = reinterpret_cast<t_MsgHeader*>(m.data());
      h->v_Length = static_cast<u16>(m.size());
      std::memcpy(m.data() + 12, body.data(), body.size());
      return m;
    };
    auto ip = [](u16 what, std::vector<u8>& m) {
      const t_mcc i{MCC_IP, SG_ED, what, 0, 0, nullptr, 0};
      ed0_3ip(m.data(), &i);
    };
    auto cond = [](u16 what, u16 a3) {
      const t_mcc i{MCC_IF, SG_ED, what, a3, 0, nullptr, 0};
      return ed0_4if(nullptr, &i);
    };
    // Key info: key 3 (a digit), long press, digit 7.
    auto info = msg({3, 1, 7});
    ip(ED_IP_KEY_INFO, info);
    EXPECT_TRUE(cond(1, 3));
    EXPECT_TRUE(cond(2, 7));
    EXPECT_FALSE(cond(3, 3));
    EXPECT_TRUE(cond(4, 3));   // long press of key 3
    EXPECT_FALSE(cond(5, 3));  // not a short one
    // A released folder key changes the folder state only.
    const u8 folder_before = FolderCloseId;
    auto folder = msg({255, 240});
    ip(ED_IP_KEY_RELEASED, folder);
    EXPECT_EQ(FolderCloseId, 1);
    EXPECT_TRUE(cond(1, 3));
    folder = msg({255, 241});
    ip(ED_IP_KEY_RELEASED, folder);
    EXPECT_EQ(FolderCloseId, 0);
    FolderCloseId = folder_before;
    // The echo's text: "2" alone is a speed dial (digit kept), "1" the mailbox, "12" neither.
    const struct {
      const char* text;
      bool speed, mailbox;
      u8 digit;
    } echoes[] = {{"2", true, false, 2}, {"1", false, true, 0}, {"12", false, false, 0}};
    for (const auto& e : echoes) {
      std::vector<u8> body(510, 0);
      body[8] = static_cast<u8>(std::strlen(e.text));
      std::memcpy(body.data() + 18, e.text, std::strlen(e.text));
      auto echo = msg(body);
      ip(ED_IP_ECHO, echo);
      EXPECT_STREQ(ga_EditedString, e.text);
      Digit_Value = 0;
      EXPECT_EQ(cond(13, 2), e.speed) << e.text;
      EXPECT_EQ(Digit_Value, e.digit) << e.text;
      EXPECT_EQ(cond(13, 1), e.mailbox) << e.text;
    }
    // The debug cause starts at 2; the "always" condition; an unknown one is never true.
    EXPECT_TRUE(cond(6, 2));
    EXPECT_TRUE(cond(22, 0));
    EXPECT_FALSE(cond(17, 0));
    // An echo shorter than it claims is read within its length.
    std::vector<u8> shortb(20, 0);
    shortb[8] = 200;
    shortb[18] = '5';
    shortb[19] = '6';
    auto shorte = msg(shortb);
    ip(ED_IP_ECHO, shorte);
    EXPECT_STREQ(ga_EditedString, "56");
  });
}

// The dialler's requests (ed0_1bs), each to its process: the editor process's procedure on the
// edited text (APPI_EDP_ACTIVATION_EXT_IND, the procedure at octet 12), whose voice barring or
// forwarding procedures go out as their line-2 variants while the active line (bits 10-12 of the
// network settings' first word) is line 2; the manual test menu's action (0x3D02: the kept debug
// string's command index and its 32 parameter characters, or command 126) and refresh stop
// (0x3D05, the header alone); the SIM toolkit's user activity; the language read of the
// phone-parameter supervisor. Bodies as the rig gives them: behind the kernel header, so the
// application header's last 4 octets first.
TEST(IdleDialler, TheRequestsGoToTheirProcesses) {
  std::vector<u8> param(32);
  for (std::size_t i = 0; i < param.size(); ++i) param[i] = static_cast<u8>('a' + i % 26);
  const u16 index = 152;
  std::vector<u8> action(4, 0);
  action.push_back(static_cast<u8>(index & 0xFF));  // the index as the editor process wrote it
  action.push_back(static_cast<u8>(index >> 8));
  action.insert(action.end(), param.begin(), param.end());
  std::vector<u8> action126(4, 0);
  action126.push_back(126);
  action126.push_back(0);
  action126.insert(action126.end(), param.begin(), param.end());
  const struct {
    const char* name;
    u16 request, a3;
    bool line2;
    u8 to;
    u16 op;
    std::vector<u8> body;
  } cases[] = {
      {"procedure on line 1", 0, 27, false, PROCESS_EDP, 0x3783, {0, 0, 0, 0, 27}},
      {"voice barring on line 2", 0, 27, true, PROCESS_EDP, 0x3783, {0, 0, 0, 0, 30}},
      {"forwarding on line 2", 0, 72, true, PROCESS_EDP, 0x3783, {0, 0, 0, 0, 75}},
      {"cancel all barring on line 2", 0, 76, true, PROCESS_EDP, 0x3783, {0, 0, 0, 0, 77}},
      {"barring for all services on line 2", 0, 26, true, PROCESS_EDP, 0x3783, {0, 0, 0, 0, 26}},
      {"PIN change on line 2", 0, 13, true, PROCESS_EDP, 0x3783, {0, 0, 0, 0, 13}},
      {"test action", 1, 0, false, PROCESS_MAT, 0x3D02, action},
      {"test refresh stop", 2, 0, false, PROCESS_MAT, 0x3D05, {0, 0, 0, 0}},
      {"toolkit user activity", 3, 0, false, PROCESS_STK, 0x33CB, {0, 0, 0, 0}},
      {"test change", 4, 0, false, PROCESS_MAT, 0x3D02, action},
      {"test display not refreshed", 5, 0, false, PROCESS_MAT, 0x3D02, action},
      {"test command 126", 6, 0, false, PROCESS_MAT, 0x3D02, action126},
      {"language read", 7, 0, false, PROCESS_SPP, 0x2930, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c, &param, index] {
      u8* settings = hfd2_30ReadBlockNameInRamImage(0x0F05);
      ASSERT_NE(settings, nullptr);
      settings[2] = static_cast<u8>((settings[2] & ~0x1C) | (c.line2 ? 2 << 2 : 1 << 2));
      std::memcpy(gs_ActivationDbgStr + 12, &index, 2);
      std::memcpy(gs_ActivationDbgStr + 14, param.data(), param.size());
      std::memset(ga_DispParam, 'x', sizeof ga_DispParam);
      look_rig::TakeSent();
      const t_mcc i{MCC_BSRP, SG_ED, c.request, c.a3, 0, nullptr, 0};
      EXPECT_TRUE(ed0_1bs(&i));
      const std::vector<look_rig::Sent> sent = look_rig::TakeSent();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].to, c.to);
      EXPECT_EQ(sent[0].op, c.op);
      EXPECT_EQ(sent[0].body, look_rig::V(c.body.begin(), c.body.end()));
      // The test action starts on empty lines.
      EXPECT_EQ(ga_DispParam[0], c.request == 1 ? 0 : 'x');
      settings[2] = static_cast<u8>(settings[2] & ~0x1C);
    });
  }
  // The change step goes 0, 1, 2 and round.
  look_rig::Run([] {
    const t_mcc change{MCC_BSRP, SG_ED, 4, 0, 0, nullptr, 0};
    std::vector<int> steps;
    for (int k = 0; k < 4; ++k) {
      ed0_1bs(&change);
      steps.push_back(v_ChangeFlag);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 0, 1}));
    look_rig::TakeSent();
  });
}

// The answers the dialler keeps (ed0_2rp): the test menu's lines of an action, and the count of the
// zero-ended lines of a display that is not refreshed (at most seven, none past the 105 octets).
TEST(IdleDialler, TheTestMenusAnswersAreKept) {
  auto msg = [](std::vector<u8> body) {
    std::vector<u8> m(12 + body.size());
    reinterpret_cast<t_MsgHeader*>(m.data())->v_Length = static_cast<u16>(m.size());
    std::memcpy(m.data() + 12, body.data(), body.size());
    return m;
  };
  auto lines = [](std::initializer_list<const char*> texts) {
    std::vector<u8> b;
    for (const char* t : texts) b.insert(b.end(), t, t + std::strlen(t) + 1);
    b.resize(105, 0);
    return b;
  };
  look_rig::Run([&] {
    const t_mcc action{MCC_BSRP, SG_ED, 1, 0, 0, nullptr, 0};
    auto m = msg(lines({"S/W version", "1.02"}));
    EXPECT_TRUE(ed0_2rp(m.data(), 1, &action));
    EXPECT_STREQ(reinterpret_cast<const char*>(ga_DispParam), "S/W version");
    EXPECT_STREQ(reinterpret_cast<const char*>(ga_DispParam) + 12, "1.02");
    const t_mcc nofresh{MCC_BSRP, SG_ED, 5, 0, 0, nullptr, 0};
    const struct {
      std::vector<u8> body;
      int count;
    } cases[] = {
        {lines({"A", "B"}), 2},         {lines({}), 0}, {lines({"1", "2", "3", "4", "5", "6", "7", "8"}), 7},
        {std::vector<u8>(105, 'x'), 1},  // no end in the display: one line
        {std::vector<u8>(300, 'x'), 1},  // longer than the display: still one
    };
    for (const auto& c : cases) {
      auto a = msg(c.body);
      EXPECT_TRUE(ed0_2rp(a.data(), 1, &nofresh));
      EXPECT_EQ(gv_NoFreshLineNum, c.count);
    }
    // Another request's answer keeps nothing.
    const t_mcc language{MCC_BSRP, SG_ED, 7, 0, 0, nullptr, 0};
    EXPECT_FALSE(ed0_2rp(m.data(), 1, &language));
  });
}

}  // namespace
