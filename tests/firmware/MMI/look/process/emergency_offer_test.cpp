// The key lock's emergency offer at the user interface: the access application's confirmation
// "Emergency call" waits for Yes, SEND, the internal key, No or END (other keys refused); the
// first three have the call supervisor check the number the key lock took
// (APPI_CALL_CHECK_EMERGENCY_REQ) and its answer decides: an emergency number is dialled (the call
// application's dial request, the supervisor making it an emergency set-up), anything else, a
// short answer among them, gets the report "Emergency calls only" and no call. No and END leave
// the offer without a request and with the key lock on.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "call.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk8wid.h"
#include "lk9ind.h"
#include "lkapps.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "upv3bcd.h"

namespace {

using look_rig::V;

constexpr u16 kSomeInd = 0x2C0B;  // an indication from the network supervisor: starts the armed chain
constexpr u16 APPI_CALL_CHECK_EMERGENCY_CNF = 0x6F01;
constexpr std::size_t kNumberField = sizeof(t_upv_PhoneNumber);

// The check's confirmation after the application-interface header: the number checked, then the
// status (1: an emergency number).
V CheckCnf(u8 status, std::size_t cut = 0) {
  V b(4, 0);
  V number(kNumberField, 0);
  std::memcpy(&number[offsetof(t_upv_PhoneNumber, a_PhoneNumber)], "112", 3);
  b.insert(b.end(), number.begin(), number.end());
  b.push_back(status);
  if (cut != 0) b.resize(b.size() - cut);
  return b;
}

TEST(LookEmergencyOffer, YesChecksTheNumberAndDialsAnEmergencyNumberOnly) {
  const struct {
    const char* what;
    u8 key;
    V answer;  // the supervisor's confirmation (none: no check asked for)
    bool dialled;
  } cases[] = {
      {"Yes, an emergency number", KBD_KEY_SOFTKEY1, CheckCnf(1), true},
      {"SEND, an emergency number", KBD_KEY_SEND, CheckCnf(1), true},
      {"the internal key, an emergency number", KBD_KEY_INT, CheckCnf(1), true},
      {"Yes, the supervisor says no", KBD_KEY_SOFTKEY1, CheckCnf(0), false},
      {"Yes, an answer without its status", KBD_KEY_SOFTKEY1, CheckCnf(1, 1), false},
      {"No", KBD_KEY_SOFTKEY2, {}, false},
      {"END", KBD_KEY_END, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      gs_look.v_State = MMI_STATE_OPERATIONAL;
      gs_look.v_flag |= FL_KEYLOCK;
      std::strcpy(ga_EmergencyNumber, "112");
      look_rig::TakeDials();
      look_rig::Arm(mcc_acc_sos_keylock);
      look_rig::Post(kSomeInd);
      ASSERT_EQ(gs_look.s_me.v_State, MCC_CONFIRM_S);
      // A digit is refused and the offer stays.
      look_rig::TakeSent();
      look_rig::PostKey(KBD_KEY_DIGIT, 0, 5);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_CONFIRM_S);
      EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{86});

      look_rig::PostKey(c.key);
      if (c.answer.empty()) {
        EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
      } else {
        // The check is asked for and its answer awaited.
        EXPECT_EQ(gs_look.s_me.v_State, MCC_BSRP_S);
        look_rig::Post(APPI_CALL_CHECK_EMERGENCY_CNF, c.answer, PROCESS_SPC);
        if (c.dialled) {
          // The set-up is sent and its answer awaited.
          EXPECT_EQ(gs_look.s_me.v_State, MCC_BSRP_S);
        } else {
          EXPECT_EQ(gs_look.s_me.v_State, MCC_REPORT_S);
          EXPECT_EQ(ReportType, REPORTTYPE_WARNING);
        }
      }
      const std::vector<std::pair<int, std::string>> dials = look_rig::TakeDials();
      using Dials = std::vector<std::pair<int, std::string>>;
      const Dials want = c.dialled ? Dials{{0x81, "112"}} : Dials{};
      EXPECT_EQ(dials, want);
      EXPECT_TRUE(gs_look.v_flag & FL_KEYLOCK);
      look_rig::TakeSent();
      gs_look.v_flag &= ~FL_KEYLOCK;
      std::memset(ga_EmergencyNumber, 0, sizeof ga_EmergencyNumber);
    });
  }
}

}  // namespace
