// The supplementary-services entity on the booted handset, at the MM and
// supervisor boundaries (cm_rig.h). Expected messages come from GSM 04.80
// (REGISTER, FACILITY, RELEASE COMPLETE, components of 3.6) and the CAPI SS
// family; the handset's messages are also read by tshark (gsm_a_dtap with
// gsm_ss) and the USSD REGISTER by libosmogsm.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm0480.h>
}

#include <string>
#include <vector>

#include "cm_rig.h"
#include "l23ss.h"
#include "tshark.h"

namespace {

using namespace cm_rig;
constexpr u8 kMm = PROCESS_MM, kSps = PROCESS_SPS;

// CAPI_SS_FACILITY_REQ: unread octet, operation, SS code, basic service,
// forwarded-to number, subaddress, no-reply time, USSD dcs, USSD string.
Bytes FacilityReq(u8 op, const Bytes& code, const Bytes& num, const Bytes& dcs, const Bytes& str) {
  auto L = [](const Bytes& b) {
    return t_guf_CapiValue{0, b.empty() ? nullptr : b.data(), static_cast<u16>(b.size())};
  };
  return CapiBody(CAPI_SS_FACILITY_REQ,
                  {{0, nullptr, 0}, {op, nullptr, 0}, L(code), {}, L(num), {}, {}, L(dcs), L(str)});
}
// "*100#" in the GSM 7-bit default alphabet, packed (GSM 03.38), dcs 0x0F.
const Bytes kUssd100 = {0xAA, 0x18, 0x0C, 0x36, 0x02};
Bytes UssdReq() { return FacilityReq(59, {}, {}, {0x0F}, kUssd100); }

// A confirmation with a cause pair: the pair, then 13 absent parameters.
Bytes CausePair(u8 cls, u8 value) {
  Bytes b = {cls, value};
  b.insert(b.end(), 13, 0);
  return b;
}

// RELEASE COMPLETE of the handset on transaction octet tipd with a cause IE
// (coding GSM, location user).
Bytes RelComp(u8 tipd, u8 cause) { return {tipd, 0x2A, 0x08, 0x02, 0xE0, static_cast<u8>(0x80 | cause)}; }

// The REGISTER the handset sends once MM stands.
Bytes RegisterSent(Rig& r) {
  r.mm(MMCM_EST_CNF, {0x1B, 0xFF});
  const auto got = r.take();
  EXPECT_EQ(got.size(), 1u) << Describe(got);
  if (got.size() != 1 || got[0].op != MMCM_DATA_REQ) return {};
  return got[0].body;
}

// ---- The handset's operation --------------------------------------------------------------------

TEST(SsEntity, ResponseTimerIs60sForUssdAnd30sForAnInterrogation) {
  const struct {
    const char* name;
    Bytes req;
    u32 seconds;
  } cases[] = {
      {"processUnstructuredSS-Request", UssdReq(), 60},
      {"interrogateSS clip", FacilityReq(14, {0x11}, {}, {}, {}), 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.from(kSps, CAPI_SS_FACILITY_REQ, c.req);
    // TI 1 (flag 0), PD 11; the REGISTER waits for the MM connection.
    auto got = r.take();
    Expect(got, {{kMm, MMCM_EST_REQ, {0x1B, 0x00}}});
    const u32 start = got[0].tick;
    ASSERT_FALSE(RegisterSent(r).empty());
    r.ms(c.seconds * 1000 - 200);
    EXPECT_TRUE(r.take().empty());
    r.ms(400);
    got = r.take();
    // GSM 04.80: the transaction is cleared with cause 127 (interworking).
    Expect(got, {{kMm, MMCM_DATA_REQ, RelComp(0x1B, 127)},
                 {kMm, MMCM_REL_REQ, {0x1B, 0x05}},
                 {kSps, CAPI_SS_FACILITY_CNF, CausePair(0x41, 38)}});
    EXPECT_NEAR((got[0].tick - start) * kTickMs, c.seconds * 1000.0, 20);
    EXPECT_EQ(v_cm_ss_send_ti, CMR_FREE_TI);
  }
}

TEST(SsEntity, UssdRegisterIsReadByLibosmogsmAndTshark) {
  Rig r;
  r.from(kSps, CAPI_SS_FACILITY_REQ, UssdReq());
  r.take();
  Bytes reg = RegisterSent(r);
  // GSM 04.80 2.4: REGISTER, facility (invoke ID 1, operation 59, dcs and
  // string), SS version indicator phase 2.
  const Bytes want = {0x1B, 0x3B, 0x1C, 0x14, 0xA1, 0x12, 0x02, 0x01, 0x01, 0x02, 0x01, 0x3B, 0x30, 0x0A,
                      0x04, 0x01, 0x0F, 0x04, 0x05, 0xAA, 0x18, 0x0C, 0x36, 0x02, 0x7F, 0x01, 0x00};
  EXPECT_EQ(reg, want);
  ss_request req{};
  ASSERT_EQ(gsm0480_decode_ss_request(reinterpret_cast<gsm48_hdr*>(reg.data()), reg.size(), &req), 1);
  EXPECT_EQ(req.opcode, 59);
  EXPECT_EQ(req.invoke_id, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(req.ussd_text), "*100#");
  // The network's answer: RELEASE COMPLETE with a return result (invoke ID 1,
  // processUnstructuredSS-Request, dcs 0x0F, "OK" packed).
  r.net({0x9B, 0x2A, 0x1C, 0x13, 0xA2, 0x11, 0x02, 0x01, 0x01, 0x30, 0x0C, 0x02,
         0x01, 0x3B, 0x30, 0x07, 0x04, 0x01, 0x0F, 0x04, 0x02, 0xCF, 0x25});
  auto got = r.take();
  ASSERT_EQ(got.size(), 2u) << Describe(got);
  EXPECT_EQ(got[0].to, kSps);
  EXPECT_EQ(got[0].op, CAPI_SS_FACILITY_CNF);
  // The scanned return result: 01 A2, the code 02 02 3B, then the result's
  // parameters, the data coding scheme first and the string next.
  ASSERT_GE(got[0].body.size(), 10u);
  EXPECT_EQ(Bytes(got[0].body.begin(), got[0].body.begin() + 5), (Bytes{0x01, 0xA2, 0x02, 0x02, 0x3B}));
  EXPECT_EQ(Bytes(got[0].body.begin() + 5, got[0].body.begin() + 10), (Bytes{0x01, 0x0F, 0x02, 0xCF, 0x25}));
  Expect({got[1]}, {{kMm, MMCM_REL_REQ, {0x1B, 0x05}}});
  if (tshark::present()) {
    const std::string d = tshark::dissect(reg, "gsm_a_dtap");
    for (const char* w : {"Register", "processUnstructuredSS-Request", "USSD String: *100#"})
      EXPECT_NE(d.find(w), std::string::npos) << w << "\n" << d;
    EXPECT_EQ(d.find("Malformed"), std::string::npos) << d;
  }
}

TEST(SsEntity, ReleaseCompleteWithoutFacilityConfirmsWithClass49AndTheCause) {
  const struct {
    Bytes rel;
    Bytes cnf;
  } cases[] = {
      {{0x9B, 0x2A, 0x08, 0x02, 0xE0, 0x95}, CausePair(0x49, 21)},  // call rejected
      {{0x9B, 0x2A}, CausePair(0, 0)},                              // no cause IE
  };
  for (const auto& c : cases) {
    Rig r;
    r.from(kSps, CAPI_SS_FACILITY_REQ, FacilityReq(14, {0x21}, {}, {}, {}));
    r.take();
    RegisterSent(r);
    r.net(c.rel);
    Expect(r.take(), {{kSps, CAPI_SS_FACILITY_CNF, c.cnf}, {kMm, MMCM_REL_REQ, {0x1B, 0x05}}});
    EXPECT_EQ(v_cm_ss_send_ti, CMR_FREE_TI);
    // No timer left behind.
    r.ms(31000);
    EXPECT_TRUE(r.take().empty());
  }
}

TEST(SsEntity, FacilityWithoutComponentLeavesTheResponseTimerRunning) {
  Rig r;
  r.from(kSps, CAPI_SS_FACILITY_REQ, UssdReq());
  const u32 start = r.take()[0].tick;
  RegisterSent(r);
  r.ms(10000);
  r.net({0x9B, 0x3A});  // FACILITY, its facility missing
  EXPECT_TRUE(r.take().empty());
  r.ms(50200);
  auto got = r.take();
  ASSERT_EQ(got.size(), 3u) << Describe(got);
  EXPECT_EQ(got[0].body, RelComp(0x1B, 127));
  EXPECT_NEAR((got[0].tick - start) * kTickMs, 60000.0, 20);
  r.take();
}

TEST(SsEntity, RequestsBeyondGsm0480AreRefusedBeforeAnythingIsSent) {
  const Bytes long_string(161, 0x41);
  const Bytes long_number(21, 0x11);
  const struct {
    const char* name;
    Bytes req;
  } cases[] = {
      {"USSD string of 161 octets", FacilityReq(59, {}, {}, {0x0F}, long_string)},
      {"forwarded-to number of 21 octets", FacilityReq(10, {0x21}, long_number, {}, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.from(kSps, CAPI_SS_FACILITY_REQ, c.req);
    Expect(r.take(), {{kSps, CAPI_SS_FACILITY_CNF, CausePair(0x41, CMR_LOCAL_BAD_REQUEST)}});
    EXPECT_EQ(v_cm_ss_send_ti, CMR_FREE_TI);
  }
}

TEST(SsEntity, ASecondOperationOfTheHandsetIsRefusedWhileOneRuns) {
  Rig r;
  r.from(kSps, CAPI_SS_FACILITY_REQ, UssdReq());
  r.take();
  r.from(kSps, CAPI_SS_FACILITY_REQ, FacilityReq(14, {0x11}, {}, {}, {}));
  Expect(r.take(), {{kSps, CAPI_SS_FACILITY_CNF, CausePair(0x41, 5)}});
  r.from(kSps, CAPI_SS_CLEAR_REQ, {});
  Expect(r.take(), {{kMm, MMCM_REL_REQ, {0x1B, 0x05}}});
  EXPECT_EQ(v_cm_ss_send_ti, CMR_FREE_TI);
}

// registerPassword: the network asks for the passwords with getPassword
// invokes in FACILITY; the supervisor answers each with four digits.
TEST(SsEntity, GetPasswordIsAnsweredWithTheSupervisorsDigits) {
  Rig r;
  r.from(kSps, CAPI_SS_FACILITY_REQ, FacilityReq(17, {0x92}, {}, {}, {}));  // barring services
  r.take();
  const Bytes reg = RegisterSent(r);
  // FACILITY, invoke ID 2, getPassword (18), guidance info enterPW (0).
  r.net({0x9B, 0x3A, 0x0B, 0xA1, 0x09, 0x02, 0x01, 0x02, 0x02, 0x01, 0x12, 0x0A, 0x01, 0x00});
  auto got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  EXPECT_EQ(got[0].op, CAPI_SS_FACILITY_IND);
  ASSERT_GE(got[0].body.size(), 5u);
  EXPECT_EQ(Bytes(got[0].body.begin(), got[0].body.begin() + 5), (Bytes{0x01, 0xA1, 0x02, 0x02, 0x12}));
  const Bytes pw = {'1', '2', '3', '4'};
  r.from(kSps, CAPI_SS_FACILITY_RSP,
         CapiBody(CAPI_SS_FACILITY_RSP, {{0xA2, nullptr, 0}, {18, nullptr, 0}, {}, {}, {0, pw.data(), 4}}));
  got = r.take();
  // FACILITY: return result to invoke 2, getPassword, Password "1234".
  const Bytes fac = {0x1B, 0x3A, 0x10, 0xA2, 0x0E, 0x02, 0x01, 0x02, 0x30, 0x09,
                     0x02, 0x01, 0x12, 0x12, 0x04, '1',  '2',  '3',  '4'};
  Expect(got, {{kMm, MMCM_DATA_REQ, fac}});
  // A password that is not four digits is never sent: the operation ends.
  r.net({0x9B, 0x3A, 0x0B, 0xA1, 0x09, 0x02, 0x01, 0x03, 0x02, 0x01, 0x12, 0x0A, 0x01, 0x01});
  r.take();
  const Bytes bad = {'1', '2', 'x'};
  r.from(kSps, CAPI_SS_FACILITY_RSP,
         CapiBody(CAPI_SS_FACILITY_RSP, {{0xA2, nullptr, 0}, {18, nullptr, 0}, {}, {}, {0, bad.data(), 3}}));
  r.expect_report(0x0A060201);
  got = r.take();
  ASSERT_EQ(got.size(), 3u) << Describe(got);
  // RELEASE COMPLETE, cause 29, return error systemFailure (34) to invoke 3.
  EXPECT_EQ(got[0].body,
            (Bytes{0x1B, 0x2A, 0x08, 0x02, 0xE0, 0x9D, 0x1C, 0x08, 0xA3, 0x06, 0x02, 0x01, 0x03, 0x02, 0x01, 0x22}));
  EXPECT_EQ(got[1].body, CausePair(0x41, 19));
  EXPECT_EQ(got[2].op, MMCM_REL_REQ);
  if (tshark::present()) {
    const auto texts = tshark::dissect_each({reg, fac, got[0].body}, "gsm_a_dtap");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("registerPassword"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("getPassword"), std::string::npos) << texts[1];
    EXPECT_NE(texts[1].find("1234"), std::string::npos) << texts[1];
    EXPECT_NE(texts[2].find("systemFailure"), std::string::npos) << texts[2];
    for (const auto& t : texts) EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  }
}

TEST(SsEntity, RegisterAndInterrogateAreDissectedByTshark) {
  if (!tshark::present()) return;
  const Bytes number = {0x91, 0x21, 0x43, 0x65};  // international, 123456
  const struct {
    const char* name;
    Bytes req;
    std::vector<const char*> want;
  } cases[] = {
      {"registerSS", FacilityReq(10, {0x21}, number, {}, {}), {"registerSS (10)", "ss-Code: cfu", "forwardedToNumber"}},
      {"interrogateSS", FacilityReq(14, {0x11}, {}, {}, {}), {"interrogateSS (14)", "ss-Code: clip"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.from(kSps, CAPI_SS_FACILITY_REQ, c.req);
    r.take();
    const Bytes reg = RegisterSent(r);
    const std::string d = tshark::dissect(reg, "gsm_a_dtap");
    EXPECT_NE(d.find("Message Type: Register"), std::string::npos) << d;
    for (const char* w : c.want) EXPECT_NE(d.find(w), std::string::npos) << w << "\n" << d;
    EXPECT_EQ(d.find("Malformed"), std::string::npos) << d;
    r.from(kSps, CAPI_SS_CLEAR_REQ, {});
    r.take();
  }
}

// Random SS messages with component-like facilities to the handset's running
// operation (started again whenever one ends) and as network REGISTERs:
// nothing stops the handset, nothing is reported, and whatever the handset
// sends is on the transaction the message came on.
TEST(SsEntity, RandomNetworkMessagesKeepTheEntityConsistent) {
  Rig r;
  u32 seed = 0xC0FFEEu;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<u8>(seed >> 16);
  };
  const u8 types[] = {0x2A, 0x3A, 0x3A, 0x3B, 0x2A, 0x10};
  const u8 tags[] = {0xA1, 0xA2, 0xA3, 0xA4, 0x30, 0x02};
  const u8 codes[] = {0x01, 0x12, 0x3B, 0x3C, 0x3D, 0x26, 0x0E, 0x48, 0x22};
  auto random_msg = [&](u8 tipd) {
    Bytes comp = {tags[next() % sizeof tags], 0};
    const u8 n = next() % 14;
    for (u8 k = 0; k < n; ++k) {
      const u8 pick = next() % 4;
      comp.push_back(pick == 0 ? 0x02 : pick == 1 ? 0x01 : pick == 2 ? codes[next() % sizeof codes] : next());
    }
    comp[1] = next() % 5 != 0 ? static_cast<u8>(comp.size() - 2) : next();
    Bytes m = {tipd, types[next() % sizeof types]};
    if (m[1] == 0x3A) {
      m.push_back(static_cast<u8>(comp.size()));
    } else {
      m.push_back(0x1C);
      m.push_back(static_cast<u8>(comp.size()));
    }
    m.insert(m.end(), comp.begin(), comp.end());
    if (next() % 3 == 0) m.resize(next() % m.size());
    return m;
  };
  auto start = [&r] {
    r.from(kSps, CAPI_SS_FACILITY_REQ, UssdReq());
    r.take();
    RegisterSent(r);
  };
  start();
  int operations = 1, answers = 0;
  for (int i = 0; i < 200; ++i) {
    if (v_cm_ss_send_ti == CMR_FREE_TI) {
      ++operations;
      start();
    }
    r.net(random_msg(0x9B));
    for (const Msg& out : r.take()) {
      if (out.to == kMm) {
        EXPECT_EQ(out.body[0], 0x1B) << i << " " << Describe({out});
        ++answers;
      }
    }
    if (i % 10 == 0) {
      Bytes reg = random_msg(0x2B);  // a REGISTER on the network's TI 2
      if (reg.size() < 2) reg = {0x2B, 0x3B};
      reg[1] = 0x3B;
      r.mm(MMCM_EST_IND, reg);
      for (const Msg& out : r.take()) {
        if (out.to == kMm && out.body[0] != 0x1B) {
          EXPECT_EQ(out.body[0], 0xAB) << i << " " << Describe({out});
        }
      }
      r.ms(61000);
      r.take();
    }
  }
  r.ms(61000);
  r.take();
  EXPECT_GT(operations, 20);
  EXPECT_GT(answers, 50);
}

// ---- The network's operation ----------------------------------------------------------------

// REGISTER from the network (TI 0, flag 0): unstructuredSS-Request, invoke
// ID 5, dcs 0x0F, "Menu" packed.
const Bytes kNetUssd = {0x0B, 0x3B, 0x1C, 0x13, 0xA1, 0x11, 0x02, 0x01, 0x05, 0x02, 0x01, 0x3C, 0x30,
                        0x09, 0x04, 0x01, 0x0F, 0x04, 0x04, 0xCD, 0xB2, 0xBB, 0x0E, 0x7F, 0x01, 0x00};

TEST(SsEntity, NetworkRegisterWithoutFacilityIsRefusedAndFreesInstance1) {
  Rig r;
  r.mm(MMCM_EST_IND, {0x0B, 0x3B, 0x7F, 0x01, 0x00});
  // Answered on the network's transaction (flag set): cause 96, invalid
  // mandatory information; the MM connection goes.
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, RelComp(0x8B, 96)}, {kMm, MMCM_REL_REQ, {0x8B, 0x05}}});
  EXPECT_EQ(v_cm_ss_rec_ti, CMR_FREE_TI);
  // Instance 1 takes the next transaction.
  r.mm(MMCM_EST_IND, kNetUssd);
  auto got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  EXPECT_EQ(got[0].op, CAPI_SS_FACILITY_IND);
  EXPECT_EQ(v_cm_ss_rec_ti, 8);
  r.from(kSps, CAPI_SS_CLEAR_REQ, {});
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, RelComp(0x8B, 16)}, {kMm, MMCM_REL_REQ, {0x8B, 0x05}}});
}

TEST(SsEntity, NetworkUssdRequestIsAnsweredAndCompleted) {
  Rig r;
  r.mm(MMCM_EST_IND, kNetUssd);
  auto got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  // The invoke as the supervisor reads it: 01 A1, code 02 02 3C, dcs, string.
  const Bytes head = {0x01, 0xA1, 0x02, 0x02, 0x3C, 0x01, 0x0F, 0x04, 0xCD, 0xB2, 0xBB, 0x0E};
  ASSERT_GE(got[0].body.size(), head.size());
  EXPECT_EQ(Bytes(got[0].body.begin(), got[0].body.begin() + head.size()), head);
  const Bytes dcs = {0x0F}, one = {0x31};  // "1" packed
  r.from(kSps, CAPI_SS_FACILITY_RSP,
         CapiBody(CAPI_SS_FACILITY_RSP,
                  {{0xA2, nullptr, 0}, {60, nullptr, 0}, {0, dcs.data(), 1}, {0, one.data(), 1}, {}}));
  got = r.take();
  // FACILITY with the return result: invoke ID 5, unstructuredSS-Request,
  // dcs 0x0F, string "1".
  const Bytes fac = {0x8B, 0x3A, 0x12, 0xA2, 0x10, 0x02, 0x01, 0x05, 0x30, 0x0B, 0x02,
                     0x01, 0x3C, 0x30, 0x06, 0x04, 0x01, 0x0F, 0x04, 0x01, 0x31};
  Expect(got, {{kMm, MMCM_DATA_REQ, fac}});
  r.net({0x0B, 0x2A});  // RELEASE COMPLETE on the network's TI 0
  Expect(r.take(), {{kSps, CAPI_SS_FACILITY_COMPLETE_IND, {}}, {kMm, MMCM_REL_REQ, {0x8B, 0x05}}});
  EXPECT_EQ(v_cm_ss_rec_ti, CMR_FREE_TI);
  if (tshark::present()) {
    const std::string d = tshark::dissect(got[0].body, "gsm_a_dtap");
    for (const char* w : {"Facility", "unstructuredSS-Request", "returnResult"})
      EXPECT_NE(d.find(w), std::string::npos) << w << "\n" << d;
    EXPECT_EQ(d.find("Malformed"), std::string::npos) << d;
  }
}

TEST(SsEntity, NetworkFacilityAsFirstMessageGetsCause81) {
  Rig r;
  r.mm(MMCM_EST_IND, {0x0B, 0x3A, 0x02, 0xA4, 0x00});
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, RelComp(0x8B, 81)}, {kMm, MMCM_REL_REQ, {0x8B, 0x05}}});
}

}  // namespace
