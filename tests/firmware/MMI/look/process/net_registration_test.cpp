// The network supervisor's registration indication as the network application's stand-in keeps
// it: the registration state, roaming, the SIM's display condition and service-provider name,
// and the idle screen's operator line (the SIM's network name, at home the operator name string,
// otherwise the network's digits; a name of 17 characters or more on two lines). A body too
// short for the state changes nothing; the no-registration indication clears the names.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "lk1look.h"
#include "lk1root.h"
#include "lknet.h"
#include "look_rig.h"
#include "upv0fct.h"
#include "net.h"
#include "spvneti.h"

namespace {

using look_rig::g_stages;
using look_rig::V;

constexpr u8 kSupervisor = 44;
constexpr u8 kGsm = 4, kPnnGsm = 0, kNone = 255;

// The stand-in's view of the record is the supervisor's layout.
#define SAME_FIELD(f) static_assert(offsetof(t_lknet_Registration, f) == offsetof(t_spn_AppiRegistrationCnf, f), #f)
SAME_FIELD(v_MccValue);
SAME_FIELD(v_MncValue);
SAME_FIELD(v_RegState);
SAME_FIELD(v_DisplayCondition);
SAME_FIELD(a_SpName);
SAME_FIELD(v_AlphabetSpName);
SAME_FIELD(v_AlphabetOperatorName);
SAME_FIELD(a_OperatorName);
SAME_FIELD(v_RoamingValue);
SAME_FIELD(a_PnnName);
SAME_FIELD(v_PnnAlphabet);
#undef SAME_FIELD
static_assert(sizeof(t_lknet_Registration) == sizeof(t_spn_AppiRegistrationCnf));

V BodyOf(const t_spn_AppiRegistrationCnf& r, std::size_t n = sizeof(t_spn_AppiRegistrationCnf)) {
  const auto* p = reinterpret_cast<const u8*>(&r);
  // After the kernel header, the rest of the application-interface header.
  V b(UPV_APPI_HEADER_SIZE - sizeof(t_MsgHeader), 0);
  b.insert(b.end(), p, p + n);
  return b;
}

t_spn_AppiRegistrationCnf Registration(u16 mcc, u16 mnc, const char* pnn, const char* spn, const char* ons,
                                       u8 roaming = 0) {
  t_spn_AppiRegistrationCnf r;
  std::memset(&r, 0, sizeof r);
  r.v_MccValue = mcc;
  r.v_MncValue = mnc;
  r.v_LacIdentity = 1;
  r.v_RegState = SPN_STATE_FULL_SERVICE;
  r.v_DisplayCondition = 1;
  std::strncpy(r.a_PnnName, pnn, sizeof r.a_PnnName);
  r.v_PnnAlphabet = pnn[0] != '\0' ? kPnnGsm : kNone;
  std::strncpy(r.a_SpName, spn, sizeof r.a_SpName);
  r.v_AlphabetSpName = spn[0] != '\0' ? kGsm : kNone;
  std::strncpy(r.a_OperatorName, ons, sizeof r.a_OperatorName);
  r.v_AlphabetOperatorName = ons[0] != '\0' ? kGsm : kNone;
  r.v_RoamingValue = roaming;
  return r;
}

void Operational() {
  g_stages.engine_rout = true;
  g_stages.on_root = [] { lk1_3root_fsm(); };
  gs_look.v_State = MMI_STATE_OPERATIONAL;
  gv_RegState = 0;
  ga_PLMNString[0] = ga_PLMNString2[0] = ga_SpName[0] = ga_OnsName[0] = '\0';
}

TEST(NetRegistration, TheIndicationMakesTheIdleNames) {
  struct Row {
    const char* what;
    t_spn_AppiRegistrationCnf r;
    const char* line1;
    const char* line2;
    const char* spn;
  };
  const Row rows[] = {
      {"the SIM's network name", Registration(0x00F1, 0x0010, "Test", "Test SIM", "Test Net"), "Test", "", "Test SIM"},
      {"at home the operator name string", Registration(0x00F1, 0x0010, "", "", "Test Net"), "Test Net", "", ""},
      // MCC 262, MNC 07: digits 2 6 2 and 0 7 (network word layouts of the supervisor).
      {"roaming: the network's digits", Registration(0x62F2, 0x0070, "", "", "Home Net", 1), "262 07", "", ""},
      // MCC 310, three-digit MNC 150.
      {"a three-digit network code", Registration(0x13F0, 0x51F0, "", "", ""), "310 150", "", ""},
      {"no network", Registration(SPN_NONE, 0x00FF, "", "", ""), " ", "", ""},
      // 20 characters: the last space at positions 8 to 15 is at 8.
      {"a long name on two lines", Registration(0x00F1, 0x0010, "Operator Network Two", "", ""), "Operator",
       "Network Two", ""},
      // 18 characters and no space at 8 to 15: cut after the first half.
      {"a long name without a space", Registration(0x00F1, 0x0010, "ABCDEFGHIJKLMNOPQR", "", ""), "ABCDEFGHI",
       "JKLMNOPQR", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    look_rig::Run([&row] {
      Operational();
      look_rig::Post(0x2C0B, BodyOf(row.r), kSupervisor);
      EXPECT_EQ(gv_RegState, SPN_STATE_FULL_SERVICE);
      EXPECT_EQ(std::string(ga_PLMNString), row.line1);
      EXPECT_EQ(std::string(ga_PLMNString2), row.line2);
      EXPECT_EQ(std::string(ga_SpName), row.spn);
      EXPECT_EQ(gv_RoamingValue, row.r.v_RoamingValue);
      look_rig::TakeSent();
    });
  }
}

TEST(NetRegistration, AShortBodyChangesNothingAndNoRegistrationClears) {
  look_rig::Run([] {
    Operational();
    const t_spn_AppiRegistrationCnf r = Registration(0x00F1, 0x0010, "Test", "Test SIM", "");
    // Too short to hold the state: nothing is taken.
    look_rig::Post(0x2C0B, BodyOf(r, offsetof(t_spn_AppiRegistrationCnf, v_RegState)), kSupervisor);
    EXPECT_EQ(gv_RegState, 0);
    EXPECT_STREQ(ga_PLMNString, "");
    // Up to the display condition only: the names count as none, the digits are shown.
    look_rig::Post(0x2C0B, BodyOf(r, offsetof(t_spn_AppiRegistrationCnf, a_SpName)), kSupervisor);
    EXPECT_EQ(gv_RegState, SPN_STATE_FULL_SERVICE);
    EXPECT_STREQ(ga_PLMNString, "001 01");
    EXPECT_STREQ(ga_SpName, "");
    look_rig::Post(0x2C0B, BodyOf(r), kSupervisor);
    EXPECT_STREQ(ga_PLMNString, "Test");
    // Lost: cause select, cause, state 0 (not registered).
    look_rig::Post(0x2C13, V{0, 0, 0, 0, 'D', 0, 0}, kSupervisor);  // after the header's rest
    EXPECT_EQ(gv_RegState, 0);
    EXPECT_STREQ(ga_PLMNString, "");
    EXPECT_STREQ(ga_SpName, "");
    look_rig::TakeSent();
  });
}

}  // namespace
