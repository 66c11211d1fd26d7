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

}  // namespace
