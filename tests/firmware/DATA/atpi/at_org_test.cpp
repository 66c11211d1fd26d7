// The PC tool's organiser and call-log commands on the AT line. The user interface's organiser
// and call-log modules are played here: the test reads each request the parser sent to process
// 51 and answers it in the record layouts of atpi.h (status 600 success, another the module's
// error), as a stand-in would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "atpi.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "at_pc.h"

namespace {

using namespace at_pc;

constexpr std::uint16_t k_SyncToUi = 0x7803, k_SyncToEnv = 0x7813;  // the PC changes stored data

struct Org {
  AtLine pc;
  Org() {
    power_rig::record_process(PROCESS_MMI);
    pc.rig.settle();
    run_steps(pc, {{"AT+CMEE=1", OK}});
    pc.rig.clear();
  }
  // The request's body (after the 12-octet header) as the module received it; empty when none.
  Bytes request(std::uint16_t op) {
    const power_rig::Received* r = pc.rig.last_to(PROCESS_MMI, op);
    if (r == nullptr || r->full.size() < 4) return {};
    return Bytes(r->full.begin() + 4, r->full.end());
  }
  // Sends the line, answers its request with the body and returns what the PC got.
  std::string exchange(const std::string& line, std::uint16_t op, const Bytes& answer) {
    pc.rig.clear();
    const std::string echo = line + "\r";
    EXPECT_EQ(pc.line(line), echo) << "nothing before the module answered";
    EXPECT_NE(pc.rig.last_to(PROCESS_MMI, op), nullptr) << line << ": no request";
    g_pc.clear();
    pc.appi_to_atpctm(PROCESS_MMI, static_cast<std::uint16_t>(op + 1), answer);
    pc.rig.run_for(board::from_ms(300));
    return g_pc;
  }
};

Bytes u16le(std::uint16_t v) {
  Bytes b(2);
  std::memcpy(b.data(), &v, 2);
  return b;
}
Bytes text(const std::string& s, std::size_t size) {
  Bytes b(size, 0);
  std::memcpy(b.data(), s.data(), s.size());
  return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A schedule record: 24 December 2026 09:30:00 (a Thursday, day 4), alarm at 09:15:00.
const Bytes k_Schedule = cat({{4, 24, 12}, u16le(2026), {0, 30, 9, 1, 4, 24, 12}, u16le(2026), {0, 15, 9}});

TEST(AtOrg, ScheduleReadPrintsTheRecordOrTheModulesError) {
  Org o;
  EXPECT_EQ(
      o.exchange("AT+SCXR=3", APPI_SCH_EXEC_SCXR_REQ, cat({{3}, k_Schedule, text("Meeting \"A\"", 300), u16le(600)})),
      info("+SCXR: 3,4,24,12,2026,0,30,9,1,4,24,12,2026,0,15,9,\"Meeting 'A'\"") + OK);
  EXPECT_EQ(o.request(APPI_SCH_EXEC_SCXR_REQ).at(0), 3);
  // An empty slot: the module's own error number.
  EXPECT_EQ(o.exchange("AT+SCXR=4", APPI_SCH_EXEC_SCXR_REQ, cat({{4}, Bytes(17, 0), text("", 300), u16le(613)})),
            cme(613));
  // The status: used, maximum, memo size.
  EXPECT_EQ(o.exchange("AT+SCXR?", APPI_SCH_READ_SCXR_REQ, cat({u16le(2), u16le(50), u16le(300), u16le(600)})),
            info("+SCXR: 2,50,300") + OK);
  // An answer shorter than its record is no record.
  EXPECT_EQ(o.exchange("AT+SCXR=5", APPI_SCH_EXEC_SCXR_REQ, {5, 4, 24}), cme(100));
}

TEST(AtOrg, CallReminderWriteWithAnEmptyMemo) {
  Org o;
  const std::string line = "AT+RCXW=4,24,12,2026,0,30,9,1,4,24,12,2026,0,15,9,\"0123456\",\"Bob\",\"\"";
  EXPECT_EQ(o.exchange(line, APPI_SCH_EXEC_RCXW_REQ, cat({{7}, u16le(600)})), info("+RCXW: 7") + OK);
  const Bytes r = o.request(APPI_SCH_EXEC_RCXW_REQ);
  ASSERT_GE(r.size(), 17u + 44 + 132 + 300);
  EXPECT_EQ(Bytes(r.begin(), r.begin() + 17), k_Schedule);
  EXPECT_EQ(Bytes(r.begin() + 17, r.begin() + 17 + 44), text("0123456", 44));
  EXPECT_EQ(Bytes(r.begin() + 61, r.begin() + 61 + 132), text("Bob", 132));
  EXPECT_EQ(Bytes(r.begin() + 193, r.begin() + 193 + 300), Bytes(300, 0)) << "an empty memo";
  // The applications were told before the change.
  const auto types_ui = o.pc.rig.types_to(PROCESS_MMI);
  ASSERT_GE(types_ui.size(), 2u);
  EXPECT_EQ(types_ui[types_ui.size() - 2], k_SyncToUi);
  EXPECT_NE(o.pc.rig.last_to(PROCESS_ENV, k_SyncToEnv), nullptr);
}

// Texts are measured against their fields (terminator included) before anything is sent.
TEST(AtOrg, OverlongTextsAreRefused) {
  Org o;
  // Absent numbers are 0: a line of 349 characters holds the whole memo field.
  const std::string head = "AT+SCXW=,,,,,,,,,,,,,,,\"";
  EXPECT_EQ(o.pc.answer(head + std::string(300, 'm') + "\""), cme(24));
  EXPECT_EQ(o.pc.rig.last_to(PROCESS_MMI, APPI_SCH_EXEC_SCXW_REQ), nullptr);
  EXPECT_EQ(o.exchange(head + std::string(299, 'm') + "\"", APPI_SCH_EXEC_SCXW_REQ, cat({{1}, u16le(600)})),
            info("+SCXW: 1") + OK);
  const std::string name133 =
      "AT+RCXW=4,24,12,2026,0,30,9,1,4,24,12,2026,0,15,9,\"1\",\"" + std::string(132, 'n') + "\"";
  EXPECT_EQ(o.pc.answer(name133), cme(24));
  EXPECT_EQ(o.pc.answer("AT+RCXW=4,24,12,2026,0,30,9,1,4,24,12,2026,0,15,9,\"" + std::string(44, '1') + "\""), cme(24));
}

TEST(AtOrg, DeletionsAndTheOtherFamilies) {
  Org o;
  EXPECT_EQ(o.exchange("AT+SCXD=3", APPI_SCH_EXEC_SCXD_REQ, u16le(600)), OK);
  EXPECT_EQ(o.exchange("AT+TOXD=9", APPI_SCH_EXEC_TOXD_REQ, u16le(605)), cme(605));
  EXPECT_EQ(o.request(APPI_SCH_EXEC_TOXD_REQ).at(0), 9);
  EXPECT_EQ(o.exchange("AT+ANXR=?", APPI_SCH_READ_ANXR_REQ, cat({u16le(0), u16le(20), u16le(300), u16le(600)})),
            info("+ANXR: 0,20,300") + OK);
  EXPECT_EQ(o.exchange("AT+RCXR?", APPI_SCH_READ_RCXR_REQ,
                       cat({u16le(1), u16le(30), u16le(132), u16le(44), u16le(300), u16le(600)})),
            info("+RCXR: 1,30,132,44,300") + OK);
  // A to-do of 26 numbers and its memo.
  std::string todo = "AT+TOXW=";
  for (int i = 1; i <= 26; ++i) todo += std::to_string(i) + ",";
  EXPECT_EQ(o.exchange(todo + "\"buy\"", APPI_SCH_EXEC_TOXW_REQ, cat({{2}, u16le(600)})), info("+TOXW: 2") + OK);
  const Bytes r = o.request(APPI_SCH_EXEC_TOXW_REQ);
  ASSERT_GE(r.size(), 29u + 300);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[8], 9);
  EXPECT_EQ(r[9], 0) << "the alarm's year: two octets";
  EXPECT_EQ(Bytes(r.begin() + 29, r.begin() + 32), text("buy", 3));
  // More fields than the record has: refused as any command with too many parameters.
  EXPECT_EQ(o.pc.answer("AT+ANXW=1,2,3,4,5,6,7,8,9,10,11,12,\"m\",14"), cme(3));
  EXPECT_EQ(o.pc.rig.last_to(PROCESS_MMI, APPI_SCH_EXEC_ANXW_REQ), nullptr);
}

TEST(AtOrg, CallLogs) {
  Org o;
  EXPECT_EQ(o.exchange("AT+LOXE=1", APPI_PB_EXEC_LOXE_REQ, u16le(600)), info("+LOXE: ") + OK);
  EXPECT_EQ(o.request(APPI_PB_EXEC_LOXE_REQ).at(0), 1);
  EXPECT_NE(o.pc.rig.last_to(PROCESS_MMI, k_SyncToUi), nullptr);
  EXPECT_EQ(o.exchange("AT+LOXD=2,5", APPI_PB_EXEC_LOXD_REQ, u16le(600)), info("+LOXD: ") + OK);
  EXPECT_EQ(o.request(APPI_PB_EXEC_LOXD_REQ), (Bytes{2, 5}));
  EXPECT_EQ(o.exchange("AT+LOXR?", APPI_PB_READ_LOXR_REQ, {3, 20, 1, 20, 7, 20}), info("+LOXR: 3,20,1,20,7,20") + OK);
  EXPECT_EQ(
      o.exchange(
          "AT+LOXR=3,1", APPI_PB_EXEC_LOXR_REQ,
          cat({{3, 24, 12}, u16le(2026), {5, 4, 9}, text("+33612345678", 48), {10, 2, 0}, u16le(12), u16le(600)})),
      info("+LOXR: 3,24,12,2026,5,4,9,\"+33612345678\",10,2,0,12,600") + OK);
  Bytes times;
  for (std::uint32_t v : {3600u, 1200u, 2400u, 65u}) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    times.insert(times.end(), b.begin(), b.end());
  }
  EXPECT_EQ(o.exchange("AT+LOXT", APPI_PB_EXEC_LOXT_REQ, cat({times, u16le(600)})),
            info("+LOXT: 3600,1200,2400,65") + OK);
  EXPECT_EQ(
      o.exchange("AT+LOXC", APPI_PB_EXEC_LOXC_REQ, cat({Bytes(12, 0), text("0.25", 20), text("EUR", 5), u16le(600)})),
      info("+LOXC: 0,0,0,\"0.25\",\"EUR\"") + OK);
}

// A request the user interface never answers (its organiser a stand-in that keeps AT+LOXE=1)
// ends at the command's limit (180 s) with +CME ERROR: 100, and does not shut the PC out of
// what the user interface serves: the next organiser request and a file request are sent to it
// and answered; the late answer, if it ever comes, reaches nobody.
TEST(AtOrg, UnansweredRequestEndsAndTheNextOnesAreServed) {
  Org o;
  EXPECT_EQ(o.pc.line("AT+LOXE=1"), "AT+LOXE=1\r");
  ASSERT_NE(o.pc.rig.last_to(PROCESS_MMI, APPI_PB_EXEC_LOXE_REQ), nullptr);
  g_pc.clear();
  o.pc.rig.run_for(board::from_s(179));
  EXPECT_EQ(g_pc, "") << "still waiting";
  o.pc.rig.run_for(board::from_s(2));
  EXPECT_EQ(g_pc, cme(100));
  EXPECT_EQ(o.exchange("AT+SCXR?", APPI_SCH_READ_SCXR_REQ, cat({u16le(2), u16le(50), u16le(300), u16le(600)})),
            info("+SCXR: 2,50,300") + OK);
  EXPECT_EQ(o.exchange("AT+LOXE=1", APPI_PB_EXEC_LOXE_REQ, u16le(600)), info("+LOXE: ") + OK);
  o.pc.rig.clear();
  EXPECT_EQ(o.pc.line("AT+FSIF?"), "AT+FSIF?\r");
  EXPECT_NE(o.pc.rig.last_to(PROCESS_MMI, APPI_IMGMEL_READ_FSIF_REQ), nullptr) << "asked, not refused at once";
}

}  // namespace
