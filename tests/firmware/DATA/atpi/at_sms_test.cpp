// The 27.005 short-message settings on the AT line (the PC on UART0,
// simulated time): answers and error numbers as 27.005 gives them, the
// validity period as 3GPP TS 23.040 codes it (relative 167 = 24 hours).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "at_pc.h"
#include "spmcodec.h"
#include "spvmsgi.h"

namespace {

using namespace at_pc;
const std::string CMS303 = "\r\n+CMS ERROR: 303\r\n";

TEST(AtSms, ServiceModeAndHeaders) {
  AtLine pc;
  run_steps(pc, {{"AT+CMGF=?", info("+CMGF: (0,1)") + OK},
                 {"AT+CMGF?", info("+CMGF: 1") + OK} /* the handset's default: text mode */,
                 {"AT+CMGF=0", OK},
                 {"AT+CMGF?", info("+CMGF: 0") + OK},
                 {"AT+CMGF=1", OK},
                 {"AT+CMGF?", info("+CMGF: 1") + OK},
                 {"AT+CMGF=2", ERROR},
                 {"AT+CMEE=1", OK},
                 {"AT+CMGF=2", "\r\n+CME ERROR: 4\r\n"},
                 {"AT+CMGF?", info("+CMGF: 1") + OK},
                 {"AT+CSMS=?", info("+CSMS: (0)") + OK},
                 {"AT+CSMS=0", info("+CSMS: 1,1,1") + OK},
                 {"AT+CSMS?", info("+CSMS: 0,1,1,1") + OK},
                 {"AT+CSMS=1", CMS303},
                 {"AT+CSMS=2", ERROR} /* a message row: plain ERROR */,
                 {"AT+CSDH=?", info("+CSDH: (0,1)") + OK},
                 {"AT+CSDH=1", OK},
                 {"AT+CSDH?", info("+CSDH: 1") + OK},
                 {"AT+CSDH=2", ERROR}});
}

TEST(AtSms, NewMessageIndications) {
  AtLine pc;
  run_steps(pc, {{"AT+CNMI=?", info("+CNMI: (0,1,2),(0,1,2),(0,2),(0,1,2),(0,1)") + OK},
                 {"AT+CNMI?", info("+CNMI: 0,0,0,0,0") + OK},
                 {"AT+CNMI=2,1", OK},
                 {"AT+CNMI?", info("+CNMI: 2,1,0,0,0") + OK},
                 {"AT+CNMI=1,2,2,0,1", OK},
                 {"AT+CNMI?", info("+CNMI: 1,2,2,0,1") + OK},
                 // Not offered: +CMS ERROR: 303; out of range: ERROR; nothing stored either way.
                 {"AT+CNMI=3", CMS303},
                 {"AT+CNMI=1,4", ERROR},
                 {"AT+CNMI=1,1,1", CMS303},
                 {"AT+CNMI=1,1,0,3", CMS303},
                 {"AT+CNMI=1,1,0,4", ERROR},
                 {"AT+CNMI=1,1,0,0,2", ERROR},
                 {"AT+CNMI?", info("+CNMI: 1,2,2,0,1") + OK},
                 // Status reports: 1 the report itself, 2 its record.
                 {"AT+CNMI=2,1,0,2", OK},
                 {"AT+CNMI?", info("+CNMI: 2,1,0,2,0") + OK}});
}

TEST(AtSms, TextModeParameters) {
  AtLine pc;
  run_steps(pc, {{"AT+CSMP?", info("+CSMP: 17,167,0,0") + OK},
                 {"AT+CSMP=17,143,0,8", OK},
                 {"AT+CSMP?", info("+CSMP: 17,143,0,8") + OK},
                 {"AT+CSMP=17,167,0,0", OK},
                 {"AT+CSMP?", info("+CSMP: 17,167,0,0") + OK},
                 // No validity period (format 0) and the enhanced format are not offered.
                 {"AT+CSMP=1,167", CMS303},
                 {"AT+CSMP=9,167", CMS303},
                 {"AT+CSMP=17,256", CMS303},
                 {"AT+CSMP=17,\"167\"", CMS303},
                 {"AT+CSMP=17,167,256", CMS303},
                 {"AT+CSMP=17,167,0,300", CMS303},
                 {"AT+CSMP=256,167", CMS303},
                 // An absolute period: a quoted time.
                 {"AT+CSMP=25,\"04/04/31,12:00:00+04\"", CMS303},
                 {"AT+CSMP=25,\"23/02/29,12:00:00+04\"", CMS303},
                 {"AT+CSMP=25,\"24/02/29,24:00:00+04\"", CMS303},
                 {"AT+CSMP=25,\"24/02/29,12:00:00+49\"", CMS303},
                 {"AT+CSMP=25,167", CMS303},
                 {"AT+CSMP=25", ERROR} /* the format changes: a period is needed */,
                 {"AT+CSMP=25,\"24/02/29,12:30:45-47\"", OK},
                 {"AT+CSMP?", info("+CSMP: 25,\"24/02/29,12:30:45-47\",0,0") + OK},
                 {"AT+CSMP=,,127", OK},
                 {"AT+CSMP?", info("+CSMP: 25,\"24/02/29,12:30:45-47\",127,0") + OK}});
}

TEST(AtSms, ServiceCentreAndSavedSettings) {
  AtLine pc;
  run_steps(pc, {{"AT+CSCA=\"+491710760000\",145", OK},
                 {"AT+CSCA?", info("+CSCA: \"+491710760000\",145") + OK},
                 {"AT+CSCA=\"01710760000\",129", OK},
                 {"AT+CSCA?", info("+CSCA: \"01710760000\",129") + OK},
                 {"AT+CSCA=\"12a4\"", ERROR},
                 {"AT+CSCA=\"1+24\"", ERROR},
                 {"AT+CSCA=\"0171\",128", ERROR},
                 {"AT+CSCA=\"12345678901234567890123\"", ERROR},
                 {"AT+CSCA?", info("+CSCA: \"01710760000\",129") + OK},
                 // Profile 1 keeps the centre and the text-mode parameters.
                 {"AT+CSMP=17,100", OK},
                 {"AT+CSAS=1", OK},
                 {"AT+CSMP=17,167", OK},
                 {"AT+CSCA=\"+4412\",145", OK},
                 {"AT+CRES=1", OK},
                 {"AT+CSMP?", info("+CSMP: 17,100,0,0") + OK},
                 {"AT+CSCA?", info("+CSCA: \"01710760000\",129") + OK},
                 {"AT+CSAS=?", info("+CSAS: (0,1)") + OK},
                 {"AT+CRES=?", info("+CRES: (0,1)") + OK},
                 {"AT+CSAS=2", CMS303},
                 {"AT+CRES=256", ERROR}});
}

// The card's message parameters, asked when a card comes: their service centre becomes the one
// +CSCA shows; a record without a centre, an alphanumeric centre or a short answer leave the one
// in force.
TEST(AtSms, CardsServiceCentreBecomesTheOneInForce) {
  AtLine pc;
  run_steps(pc, {{"AT+CSCA=\"01710760000\",129", OK}});
  const auto param = [](std::uint8_t indicators, std::uint8_t config, const char* number) {
    t_spm_AppiSaveParamReqReadParamCnf c{};
    c.v_PosInSim = 1;
    c.s_Smsp.s_ParamIndicators = indicators;  // bit 1 clear: the centre is present
    c.s_Smsp.s_ServCentAdd.v_TonNpi = 0x91;   // international, ISDN plan (145)
    c.s_Smsp.s_ServCentAdd.v_Config = config;
    std::strncpy(c.s_Smsp.s_ServCentAdd.a_PhoneNumber, number, sizeof c.s_Smsp.s_ServCentAdd.a_PhoneNumber - 1);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&c);
    return Bytes(b, b + sizeof c);
  };
  const std::string kept = info("+CSCA: \"01710760000\",129") + OK;
  pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_READ_PARAM_CNF, param(0xFF, 0, "+447785016005"));
  EXPECT_EQ(pc.answer("AT+CSCA?"), kept) << "no centre in the record";
  pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_READ_PARAM_CNF, param(0xFD, 0xFF, "Operator"));
  EXPECT_EQ(pc.answer("AT+CSCA?"), kept) << "an alphanumeric centre";
  Bytes shorter = param(0xFD, 0, "+447785016005");
  shorter.resize(10);
  pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_READ_PARAM_CNF, shorter);
  EXPECT_EQ(pc.answer("AT+CSCA?"), kept) << "a short answer";
  pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_READ_PARAM_CNF, param(0xFD, 0, "+447785016005"));
  EXPECT_EQ(pc.answer("AT+CSCA?"), info("+CSCA: \"+447785016005\",145") + OK);
}

// The handset's message store: the user interface's part played here (its request and answer
// layouts: {list, status} -> {list, status, count}); the total first, then the messages stored.
TEST(AtSms, HandsetStoreCounts) {
  AtLine pc;
  power_rig::record_process(PROCESS_MMI);
  pc.rig.settle();
  pc.rig.clear();
  // Until the store has loaded its file the PC is told it is not ready, and nothing is asked of it.
  gv_SmsMeLoaded = false;
  EXPECT_EQ(pc.line("AT+CPMS=\"ME\",\"me\""), "AT+CPMS=\"ME\",\"me\"\r\r\n+CMS ERROR: 314\r\n");
  EXPECT_EQ(pc.rig.last_to(PROCESS_MMI, 0x7558), nullptr);
  gv_SmsMeLoaded = true;  // the store the test plays has loaded its file
  g_pc.clear();
  auto answer = [&](std::uint8_t asked, std::uint8_t status, std::uint8_t count) {
    const power_rig::Received* r = pc.rig.last_to(PROCESS_MMI, 0x7558);  // APPI_SMS_MESTATUS_MSG_LIST_REQ
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->full.size(), 6u);
    EXPECT_EQ(r->full[5], asked) << "the status asked";
    pc.rig.clear();
    pc.appi_to_atpctm(PROCESS_MMI, 0x7559, {r->full[4], status, count});
  };
  EXPECT_EQ(pc.line("AT+CPMS=\"ME\",\"me\""), "AT+CPMS=\"ME\",\"me\"\r");
  g_pc.clear();
  answer(0x1F, 0x1F, 100);  // the store's capacity
  EXPECT_EQ(g_pc, "") << "the messages stored still to come";
  answer(15, 15, 7);
  EXPECT_EQ(g_pc, info("+CPMS: 7,100,7,100,7,100") + OK);
  pc.line("AT+CPMS?");
  g_pc.clear();
  answer(0x1F, 0x1F, 100);
  answer(15, 15, 0);
  EXPECT_EQ(g_pc, info("+CPMS: \"ME\",0,100,\"ME\",0,100,\"ME\",0,100") + OK);
  // An answer for another status than the one asked ends the command with ERROR.
  pc.line("AT+CPMS?");
  g_pc.clear();
  answer(0x1F, 15, 3);
  EXPECT_EQ(g_pc, ERROR);
}

// The card's store: the SMS supervisor's part played here (its request and answer layouts).
TEST(AtSms, StorageCountsAndDeletion) {
  AtLine pc;
  power_rig::record_process(PROCESS_SPM);
  auto list_answer = [&](std::uint8_t status, std::uint8_t count) {
    const power_rig::Received* r = pc.rig.last_to(PROCESS_SPM, APPI_SMS_STATUS_MSG_LIST_REQ);
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->full.size(), 6u);
    EXPECT_EQ(r->full[5], status) << "the list status asked";
    pc.rig.clear();
    pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_STATUS_MSG_LIST_CNF, {r->full[4], status, count});
  };
  run_steps(pc, {{"AT+CPMS=?", info("+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")") + OK},
                 {"AT+CPMS=\"MT\"", CMS303},
                 {"AT+CPMS=\"SM\",\"SM\",\"BM\"", CMS303}});
  pc.rig.clear();
  EXPECT_EQ(pc.line("AT+CPMS=\"sm\",\"SM\""), "AT+CPMS=\"sm\",\"SM\"\r");
  g_pc.clear();
  list_answer(15, 3);  // three messages stored
  EXPECT_EQ(g_pc, "") << "the total still to come";
  list_answer(0x1F, 10);  // ten records
  EXPECT_EQ(g_pc, info("+CPMS: 3,10,3,10,3,10") + OK);
  pc.rig.clear();
  pc.line("AT+CPMS?");
  list_answer(15, 0);
  g_pc.clear();
  list_answer(0x1F, 10);
  EXPECT_EQ(g_pc, info("+CPMS: \"SM\",0,10,\"SM\",0,10,\"SM\",0,10") + OK);
  // Deletion: 1-255, one message at a time.
  run_steps(
      pc,
      {{"AT+CMGD=0", "\r\n+CMS ERROR: 321\r\n"}, {"AT+CMGD=256", "\r\n+CMS ERROR: 321\r\n"}, {"AT+CMGD=1,4", CMS303}});
  pc.rig.clear();
  pc.line("AT+CMGD=7");
  const power_rig::Received* r = pc.rig.last_to(PROCESS_SPM, APPI_SMS_DELETE_MSG_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->full[4], 7);
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_DELETE_MSG_CNF, {7});
  EXPECT_EQ(g_pc, OK);
  // An empty or invalid record: the supervisor's cause as 27.005's invalid memory index.
  pc.line("AT+CMGD=9");
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_DELETE_MSG_ERR, {16, 6, 9});
  EXPECT_EQ(g_pc, "\r\n+CMS ERROR: 321\r\n");
}

// A DELIVER from a service centre +31624000000, originator +31641600986, "How are you?" (the
// 3GPP TS 23.040 / 27.005 PDU-mode example): 8 octets of centre address, 30 of TPDU.
const std::string k_Deliver = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07";

// A read answer of the SMS supervisor: its record (status, then centre and TPDU, 0xFF after).
Bytes read_answer(std::uint8_t pos, std::uint8_t status, const std::string& hex) {
  Bytes b{0, 15, 0x1F, pos, status};
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  b.resize(4 + SPM_RECORD_SIZE, 0xFF);
  return b;
}

TEST(AtSms, PduModeReadAndList) {
  AtLine pc;
  power_rig::record_process(PROCESS_SPM);
  run_steps(pc, {{"AT+CMGF=0", OK},
                 {"AT+CMGL=?", info("+CMGL: (0,1,2,3,4)") + OK},
                 {"AT+CMGL=5", ERROR},
                 {"AT+CMGR=0", "\r\n+CMS ERROR: 321\r\n"}});
  auto asked = [&] {
    const power_rig::Received* r = pc.rig.last_to(PROCESS_SPM, APPI_SMS_READ_MSG_PDU_REQ);
    EXPECT_NE(r, nullptr);
    return r != nullptr && r->full.size() >= 10 ? r->full[9] : 0;  // the position asked
  };
  pc.rig.clear();
  pc.line("AT+CMGR=3");
  EXPECT_EQ(asked(), 3);
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_READ_MSG_PDU_CNF, read_answer(3, 1, k_Deliver));
  EXPECT_EQ(g_pc, info("+CMGR: 1,,30") + k_Deliver + "\r\n" + OK);
  // A free record.
  pc.line("AT+CMGR=4");
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_READ_MSG_PDU_CNF, read_answer(4, 0, ""));
  EXPECT_EQ(g_pc, "\r\n+CMS ERROR: 321\r\n");
  // The listing: every position until the file ends; CMGL=4 all, CMGL (0) the unread ones.
  for (const auto& [line, want] : std::vector<std::pair<std::string, std::string>>{
           {"AT+CMGL=4",
            info("+CMGL: 1,0,,30") + k_Deliver + "\r\n" + info("+CMGL: 3,1,,30") + k_Deliver + "\r\n" + OK},
           {"AT+CMGL", info("+CMGL: 1,0,,30") + k_Deliver + "\r\n" + OK}}) {
    pc.rig.clear();
    pc.line(line);
    g_pc.clear();
    const std::uint8_t statuses[3] = {3, 0, 1};
    for (std::uint8_t pos = 1; pos <= 3; ++pos) {
      EXPECT_EQ(asked(), pos) << line;
      pc.rig.clear();
      pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_READ_MSG_PDU_CNF, read_answer(pos, statuses[pos - 1], k_Deliver));
    }
    EXPECT_EQ(asked(), 4);
    pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_READ_MSG_PDU_ERR, {16, 6, 4});
    EXPECT_EQ(g_pc, want) << line;
  }
  // An empty store lists nothing but OK.
  pc.line("AT+CMGL=4");
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_READ_MSG_PDU_ERR, {16, 6, 1});
  EXPECT_EQ(g_pc, OK);
}

}  // namespace
