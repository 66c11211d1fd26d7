// The PC's packet sessions on the AT line (the PC on UART0, simulated time):
// activation through the data call manager, AT+CGDATA and the GPRS dial with
// CONNECT and the PPP server's session, the online data state (the escape
// with its guard times, ATO, DTR as &D says, NO CARRIER at the session's end).
// The data call manager (49) and the PPP server (65) are recorded and their
// answers played by the test; results as V.250 and 27.007 write them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "at_pc.h"
#include "atpctm.h"
#include "atpi.h"
#include "dcmi.h"
#include "din0init.h"
#include "dsm.h"
#include "l1a_cell.h"
#include "mis.h"
#include "pppsi.h"
#include "rtkconf.h"
#include "spvgcalli.h"
#include "spvmsgi.h"
#include "spvneti.h"

namespace {

using namespace at_pc;

const std::string CONNECT = "\r\nCONNECT\r\n", NO_CARRIER = "\r\nNO CARRIER\r\n";

// Offsets in the recorded bodies: the application header's 4 octets beyond the kernel's (the
// data call manager's and the PPP server's messages carry the kernel header alone).
constexpr std::size_t k_Appi = 4;
constexpr std::size_t k_Kernel = sizeof(t_MsgHeader);

// The data call manager's start confirmation of a context: the address and NSAPI granted.
Bytes start_cnf(std::uint8_t cid, std::vector<std::uint8_t> address, std::uint8_t nsapi) {
  t_dcm_MapiStartTransactionCnf c{};
  c.v_ApplicationId = cid;
  c.v_StackMode = DCM_STACK_BEARER_ONLY;
  c.u_TransactionInfo.s_PdpInfo.s_PdPAddressInfo.v_Length = 4;
  std::memcpy(c.u_TransactionInfo.s_PdpInfo.s_PdPAddressInfo.a_AddressInfo, address.data(), 4);
  c.u_TransactionInfo.s_PdpInfo.v_NSapi = nsapi;
  const auto* b = reinterpret_cast<const std::uint8_t*>(&c);
  return Bytes(b + k_Kernel, b + sizeof c);
}
// The PPP server's open request as recorded.
t_ppp_OpenReq open_req(const power_rig::Received* r) {
  t_ppp_OpenReq o{};
  EXPECT_EQ(r->length, sizeof o - k_Kernel) << "420 octets with the header";
  std::memcpy(reinterpret_cast<std::uint8_t*>(&o) + k_Kernel, r->full.data(), sizeof o - k_Kernel);
  return o;
}
std::string apn(const t_dcm_GprsBearerProfile& p) {
  return std::string(reinterpret_cast<const char*>(p.s_Apn.a_ApnValue), p.s_Apn.v_Length);
}

// A PC line whose handset is attached, the data call manager and the PPP server recorded, the
// contexts 1 and 2 defined.
struct Session {
  AtLine pc;
  Session() {
    power_rig::record_process(PROCESS_DCM);
    power_rig::record_process(PROCESS_PPPS);
    power_rig::record_process(PROCESS_SPN);
    set_class(pc, 2);
    pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_IND, {2});
    run_steps(
        pc, {{"AT+CMEE=1", OK}, {"AT+CGDCONT=1,\"IP\",\"internet\"", OK}, {"AT+CGDCONT=2,\"IP\",\"web.example\"", OK}});
    pc.rig.clear();
  }
  // A message of the data call manager or the PPP server to the parser.
  void answer(std::uint8_t from, std::uint16_t op, Bytes body) {
    g_pc.clear();
    if (from == PROCESS_DCM || from == PROCESS_PPPS)
      pc.rig.send(from, PROCESS_ATPCTM, op, std::move(body));  // the kernel header alone
    else
      pc.appi_to_atpctm(from, op, std::move(body));
    pc.rig.run_for(board::from_ms(200));
  }
  const power_rig::Received* last(std::uint8_t to, std::uint16_t op) { return pc.rig.last_to(to, op); }
  // The PC's octets that reached the PPP server, in order.
  std::string octets_at_server() {
    std::string out;
    for (const power_rig::Received& r : pc.rig.received_by(PROCESS_PPPS)) {
      if (r.type != MOBI_MIS_DATA_IND) continue;
      std::uint16_t n;
      std::memcpy(&n, &r.full[2], 2);
      out.append(reinterpret_cast<const char*>(&r.full[4]), n);
    }
    return out;
  }
};

// The start request's profile as recorded.
t_dcm_Profile profile_of(const power_rig::Received* r) {
  t_dcm_Profile p{};
  const std::size_t at = offsetof(t_dcm_MapiStartTransactionReq, a_ProfileList) - k_Kernel;
  EXPECT_GE(r->full.size(), at + sizeof p);
  if (r->full.size() >= at + sizeof p) std::memcpy(&p, &r->full[at], sizeof p);
  return p;
}

TEST(AtData, ActivationAndDeactivationThroughTheDataCallManager) {
  Session s;
  EXPECT_EQ(s.pc.answer("AT+CGACT=1,1"), "") << "waits for the data call manager";
  const power_rig::Received* r = s.last(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(r->full.begin(), r->full.begin() + 2), (std::vector<std::uint8_t>{1, 1}))
      << "context 1, one profile";
  const t_dcm_Profile p = profile_of(r);
  EXPECT_EQ(p.v_BearerType, DCM_BEARER_GPRS);
  EXPECT_EQ(p.v_StackMode, DCM_STACK_BEARER_ONLY) << "the PC brings its own IP";
  EXPECT_EQ(apn(p.s_GprsBearerProfile), "internet");
  EXPECT_EQ(p.s_GprsBearerProfile.s_PdPType.v_PdpTypeOrg, 1);
  EXPECT_EQ(p.s_GprsBearerProfile.s_PdPType.v_PdpAddressType, 0x21) << "IPv4 (24.008 PDP address)";
  EXPECT_EQ(p.s_GprsBearerProfile.v_GprsBearerProfileMask, 1 << 3 | 1 << 4)
      << "no quality of service, no address requested";
  s.answer(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_CNF, start_cnf(1, {10, 20, 30, 40}, 5));
  EXPECT_EQ(g_pc, OK);
  run_steps(s.pc, {{"AT+CGACT?", "\r\n+CGACT: 1,1\r\n+CGACT: 2,0\r\n" + OK},
                   {"AT+CGPADDR=1", info("+CGPADDR: 1,\"10.20.30.40\"") + OK},
                   // Nothing left to activate.
                   {"AT+CGACT=1,1", OK}});

  // Both contexts in the order given: context 2 refused by the network (24.008 GMM cause 7,
  // GPRS services not allowed: 27.007's +CME ERROR: 107), context 1 still deactivated.
  s.pc.rig.clear();
  EXPECT_EQ(s.pc.answer("AT+CGACT=0"), "");
  r = s.last(PROCESS_DCM, MAPI_DCM_STOP_TRANSACTION_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->full[0], 1);
  s.answer(PROCESS_DCM, MAPI_DCM_STOP_TRANSACTION_CNF, {1});
  EXPECT_EQ(g_pc, OK);
  run_steps(s.pc, {{"AT+CGACT?", "\r\n+CGACT: 1,0\r\n+CGACT: 2,0\r\n" + OK}});
  s.pc.rig.clear();
  EXPECT_EQ(s.pc.answer("AT+CGACT=1,2,1"), "");
  r = s.last(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->full[0], 2) << "the first context given goes first";
  EXPECT_EQ(apn(profile_of(r).s_GprsBearerProfile), "web.example") << "its APN";
  s.pc.rig.clear();
  s.answer(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_ERR, {2, 66, 7});
  EXPECT_EQ(g_pc, "") << "the next context first";
  r = s.last(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->full[0], 1);
  s.answer(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_CNF, start_cnf(1, {10, 0, 0, 1}, 5));
  EXPECT_EQ(g_pc, cme(107));
  run_steps(s.pc, {{"AT+CGACT?", "\r\n+CGACT: 1,1\r\n+CGACT: 2,0\r\n" + OK}});
}

// Activation while detached attaches first (class 2, cause 1), then asks the data call manager.
TEST(AtData, ActivationAttachesFirst) {
  Session s;
  s.pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_IND, {0});
  s.pc.rig.clear();
  EXPECT_EQ(s.pc.answer("AT+CGACT=1,2"), "");
  const power_rig::Received* r = s.last(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->body[4], 2);
  EXPECT_EQ(r->body[5], 1);
  EXPECT_EQ(s.last(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_REQ), nullptr) << "not before the attach";
  s.answer(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_CNF, {2});
  EXPECT_EQ(g_pc, "");
  ASSERT_NE(s.last(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_REQ), nullptr);
  s.answer(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_CNF, start_cnf(2, {10, 0, 0, 2}, 6));
  EXPECT_EQ(g_pc, OK);
  // An attach that does not happen ends the activation.
  s.pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_IND, {0});
  EXPECT_EQ(s.pc.answer("AT+CGACT=1,1"), "");
  s.answer(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_CNF, {0});
  EXPECT_EQ(g_pc, cme(3));
  run_steps(s.pc, {{"AT+CGACT?", "\r\n+CGACT: 1,0\r\n+CGACT: 2,1\r\n" + OK}});
}

// The dial strings of 27.007 (D*99[*[<called_address>][*[<L2P>][*[<cid>]]]]#, D*98[*<cid>]#):
// CONNECT, the line to the PPP server, PPP_OPEN_REQ with the context; the session's end is
// NO CARRIER and command mode.
TEST(AtData, GprsDialConnectsAndTheSessionEndsWithNoCarrier) {
  struct Dial {
    const char* line;
    std::uint8_t cid;
    std::uint16_t end;
  };
  const Dial dials[] = {{"ATD*99#", 1, PPP_CLOSE_IND},       {"ATD*99***2#", 2, PPP_CLOSE_CNF},
                        {"ATD*99**PPP*1#", 1, PPP_OPEN_REJ}, {"ATD*99**1*2#", 2, PPP_CLOSE_IND},
                        {"ATD*98*2#", 2, PPP_CLOSE_IND},     {"ATD*98#", 1, PPP_OPEN_REJ}};
  Session s;
  for (const Dial& d : dials) {
    s.pc.rig.clear();
    EXPECT_EQ(s.pc.answer(d.line), CONNECT) << d.line;
    EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_DATA) << d.line;
    const power_rig::Received* r = s.last(PROCESS_PPPS, PPP_OPEN_REQ);
    ASSERT_NE(r, nullptr) << d.line;
    const t_ppp_OpenReq o = open_req(r);
    EXPECT_EQ(o.v_Cid, d.cid) << d.line;
    EXPECT_EQ(o.v_OpenType, TYPE_IP) << d.line;
    EXPECT_EQ(o.v_Nsapi, 0) << d.line;
    EXPECT_EQ(apn(o.s_GprsBearerProfile), d.cid == 1 ? "internet" : "web.example");
    // The PC's first octets (a PPP frame's start) come before the server's confirmation: they
    // are the server's, in order, and nothing is echoed.
    const std::string frame = "~\xff}#\xc0!}!}!} }4";
    EXPECT_EQ(s.pc.raw(frame), "") << d.line;
    EXPECT_EQ(s.octets_at_server(), frame) << d.line;
    if (d.end != PPP_OPEN_REJ) s.answer(PROCESS_PPPS, PPP_OPEN_CNF, {d.cid});
    s.answer(PROCESS_PPPS, d.end, {d.cid});
    EXPECT_EQ(g_pc, NO_CARRIER) << d.line;
    EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE) << d.line;
    run_steps(s.pc, {{"AT", OK}, {"AT+CGACT?", "\r\n+CGACT: 1,0\r\n+CGACT: 2,0\r\n" + OK}});
  }
  // The dials refused before anything is sent (27.007 +CME numbers).
  s.pc.rig.clear();
  run_steps(s.pc, {{"ATD*99***3#", cme(3)} /* not defined */,
                   {"ATD*99***4#", cme(4)},
                   {"ATD*99***12#", cme(3)},
                   {"ATD*99**2*1#", cme(4)} /* another layer-2 protocol */,
                   {"ATD*99*123#", cme(4)} /* a called address */});
  EXPECT_EQ(s.last(PROCESS_PPPS, PPP_OPEN_REQ), nullptr);
}

// An open session's octet counters are read at once and each second (1.0 s timer) from the data
// call manager, unless the counter type of block 0x0700 (bits 8-7 of its word 5) is 1: the
// call-cost application counts the session's time, no octets are counted.
TEST(AtData, ByteCounterFollowsTheCounterType) {
  Session s;
  auto reads = [&] {
    std::size_t n = 0;
    for (const power_rig::Received& r : s.pc.rig.received_by(PROCESS_DCM))
      if (r.type == MAPI_DCM_READ_COUNTER_REQ) {
        EXPECT_EQ(r.full[0], 1) << "context 1";
        ++n;
      }
    return n;
  };
  for (std::uint8_t type : {0, 1, 2, 3}) {
    s.pc.rig.call_in(PROCESS_STK, [type] {
      u8 b[56];
      std::memcpy(b, hfd2_30ReadBlockNameInRamImage(0x0700), sizeof b);
      b[10] = static_cast<u8>((b[10] & ~1) | (type >> 1));
      b[11] = static_cast<u8>((b[11] & 0x7F) | (type & 1) << 7);
      hfd2_31SaveBlockNameInRamImage(0x0700, b);
    });
    s.pc.rig.settle();
    EXPECT_EQ(s.pc.answer("ATD*99#"), CONNECT);
    s.pc.rig.clear();
    s.answer(PROCESS_PPPS, PPP_OPEN_CNF, {1});
    const bool counted = type != 1;
    EXPECT_EQ(reads(), counted ? 1u : 0u) << "type " << int(type) << ": read once at the opening";
    s.pc.rig.run_for(board::from_ms(2100));
    EXPECT_EQ(reads(), counted ? 3u : 0u) << "type " << int(type) << ": and each second";
    s.answer(PROCESS_PPPS, PPP_CLOSE_IND, {1});
    EXPECT_EQ(g_pc, NO_CARRIER);
    s.pc.rig.clear();
    s.pc.rig.run_for(board::from_ms(1500));
    EXPECT_EQ(reads(), 0u) << "type " << int(type) << ": the counter stops with the session";
  }
}

// +CR=1 reports the service before CONNECT (27.007 +CR: GPRS for a GPRS dial, REL ASYNC for a
// non-transparent data call); +CGDATA has no report.
TEST(AtData, ServiceReportBeforeConnect) {
  Session s;
  power_rig::record_process(PROCESS_SPC);
  power_rig::record_process(PROCESS_DSM);
  run_steps(s.pc, {{"AT+CR=1", OK}, {"ATD*99#", "\r\n+CR: GPRS\r\n" + CONNECT}});
  s.answer(PROCESS_PPPS, PPP_OPEN_REJ, {1});
  EXPECT_EQ(g_pc, NO_CARRIER);
  EXPECT_EQ(s.pc.answer("AT+CGACT=1,2"), "");
  s.answer(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_CNF, start_cnf(2, {10, 0, 0, 1}, 5));
  run_steps(s.pc, {{"AT+CGDATA=\"PPP\",2", CONNECT}});
  s.answer(PROCESS_PPPS, PPP_OPEN_REJ, {2});
  EXPECT_EQ(g_pc, NO_CARRIER);
  run_steps(s.pc, {{"AT+CBST=7,0,1", OK}, {"ATD0123456", ""}});
  s.pc.appi_to_atpctm(PROCESS_SPC, APPI_CALL_MO_SETUP_CNF, {1});
  g_pc.clear();
  s.pc.rig.send(PROCESS_DSM, PROCESS_ATPCTM, DSM_CONNECT_IND, {});
  s.pc.rig.run_for(board::from_ms(200));
  EXPECT_EQ(g_pc, "\r\n+CR: REL ASYNC\r\n\r\nCONNECT 9600\r\n");
}

// A handset started again (a new boot in the same run) finds the serial line free and no call of
// the PC left: the first boot ends with the line taken by the link driver and a data call
// connected; the second answers on the line and gives the line back to the user interface at once.
TEST(AtData, ARestartedHandsetKeepsNoLineOrCallOfTheRunBefore) {
  {
    Session s;
    power_rig::record_process(PROCESS_SPC);
    power_rig::record_process(PROCESS_DSM);
    run_steps(s.pc, {{"AT+CBST=7,0,1", OK}, {"ATD0123456", ""}});
    s.pc.appi_to_atpctm(PROCESS_SPC, APPI_CALL_MO_SETUP_CNF, {1});
    g_pc.clear();
    s.pc.rig.send(PROCESS_DSM, PROCESS_ATPCTM, DSM_CONNECT_IND, {});
    s.pc.rig.run_for(board::from_ms(200));
    ASSERT_EQ(g_pc, "\r\nCONNECT 9600\r\n");
  }
  Session s;
  EXPECT_EQ(s.pc.answer("AT"), OK) << "the serial line of the new start";
  s.pc.appi_to_atpctm(PROCESS_MMI, MAPI_ATP_KILL_COM_REQ, {21, 1});
  const power_rig::Received* r = s.last(PROCESS_MMI, MAPI_ATP_KILL_COM_CNF);
  ASSERT_NE(r, nullptr) << "no call of the earlier start to release first";
  EXPECT_EQ(r->full[k_Appi], 21);
}

// The user interface takes the line back (MAPI_ATP_KILL_COM_REQ): the session closes first, the
// answer comes when nothing of the PC's remains; with nothing open at once.
TEST(AtData, KillFromTheUserInterface) {
  Session s;
  s.pc.appi_to_atpctm(PROCESS_MMI, MAPI_ATP_KILL_COM_REQ, {20, 1});
  const power_rig::Received* r = s.last(PROCESS_MMI, MAPI_ATP_KILL_COM_CNF);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->full[k_Appi], 20);
  ASSERT_EQ(s.pc.answer("ATD*99#"), CONNECT);
  s.answer(PROCESS_PPPS, PPP_OPEN_CNF, {1});
  s.pc.rig.clear();
  s.answer(PROCESS_MMI, MAPI_ATP_KILL_COM_REQ, {21, 1});
  ASSERT_NE(s.last(PROCESS_PPPS, PPP_CLOSE_REQ), nullptr);
  EXPECT_EQ(s.last(PROCESS_MMI, MAPI_ATP_KILL_COM_CNF), nullptr) << "not before the close";
  s.answer(PROCESS_PPPS, PPP_CLOSE_CNF, {1});
  EXPECT_EQ(g_pc, NO_CARRIER);
  r = s.last(PROCESS_MMI, MAPI_ATP_KILL_COM_CNF);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->full[k_Appi], 21);
}

// A dial while detached attaches first; CONNECT follows the attach.
TEST(AtData, GprsDialAttachesFirst) {
  Session s;
  s.pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_IND, {0});
  s.pc.rig.clear();
  EXPECT_EQ(s.pc.answer("ATD*99#"), "");
  ASSERT_NE(s.last(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ), nullptr);
  EXPECT_EQ(s.last(PROCESS_PPPS, PPP_OPEN_REQ), nullptr);
  s.answer(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_CNF, {2});
  EXPECT_EQ(g_pc, CONNECT);
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_DATA);
  ASSERT_NE(s.last(PROCESS_PPPS, PPP_OPEN_REQ), nullptr);
}

// The network supervisor's error for the attach a dial or an activation waited for (a cell
// without GPRS: 16, 50; the change's limit: 16, 52) ends the command with its +CME number and
// leaves nothing pending: the next activation asks for the attach again and goes on.
TEST(AtData, TheSupervisorsErrorForTheAttachEndsTheDialAndTheActivation) {
  Session s;
  s.pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_IND, {0});
  s.pc.rig.clear();
  EXPECT_EQ(s.pc.answer("ATD*99#"), "");
  ASSERT_NE(s.last(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ), nullptr);
  s.answer(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_ERR, {16, 50});
  EXPECT_EQ(g_pc, cme(3));
  EXPECT_NE(atp1_302CurrentState(), ATP_STATE_DATA);
  EXPECT_EQ(s.last(PROCESS_PPPS, PPP_OPEN_REQ), nullptr);
  s.pc.rig.clear();
  EXPECT_EQ(s.pc.answer("AT+CGACT=1,1"), "") << "the attach is asked again";
  ASSERT_NE(s.last(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ), nullptr);
  s.answer(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_ERR, {16, 52});
  EXPECT_EQ(g_pc, cme(100));
  EXPECT_EQ(s.last(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_REQ), nullptr);
  run_steps(s.pc, {{"AT+CGATT?", info("+CGATT: 0") + OK}, {"AT+CGACT?", "\r\n+CGACT: 1,0\r\n+CGACT: 2,0\r\n" + OK}});
  s.pc.rig.clear();
  EXPECT_EQ(s.pc.answer("AT+CGACT=1,1"), "");
  ASSERT_NE(s.last(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ), nullptr);
  s.answer(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_CNF, {2});
  ASSERT_NE(s.last(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_REQ), nullptr) << "the activation goes on";
  s.answer(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_CNF, start_cnf(1, {10, 20, 30, 40}, 5));
  EXPECT_EQ(g_pc, OK);
}

// AT+CGDATA on an active context: open type 3 with the NSAPI the data call manager gave; the
// context stays active after the session.
TEST(AtData, CgdataOnAnActiveContext) {
  Session s;
  run_steps(s.pc, {{"AT+CGDATA=?", info("+CGDATA: (\"PPP\")") + OK},
                   {"AT+CGDATA=\"X25\",1", cme(4)},
                   {"AT+CGDATA=\"PPP\",4", cme(4)},
                   {"AT+CGDATA=\"PPP\",1", cme(3)} /* not active */});
  EXPECT_EQ(s.pc.answer("AT+CGACT=1,1"), "");
  s.answer(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_CNF, start_cnf(1, {10, 0, 0, 9}, 5));
  ASSERT_EQ(g_pc, OK);
  s.pc.rig.clear();
  EXPECT_EQ(s.pc.answer("AT+CGDATA=\"ppp\",1"), CONNECT);
  const power_rig::Received* r = s.last(PROCESS_PPPS, PPP_OPEN_REQ);
  ASSERT_NE(r, nullptr);
  const t_ppp_OpenReq o = open_req(r);
  EXPECT_EQ(o.v_Cid, 1);
  EXPECT_EQ(o.v_OpenType, TYPE_FTA);
  EXPECT_EQ(o.v_Nsapi, 5);
  s.answer(PROCESS_PPPS, PPP_OPEN_CNF, {1});
  EXPECT_EQ(g_pc, "");
  EXPECT_NE(s.last(PROCESS_MMI, MAPI_ATP_PDP_ACT_ICON_ON_IND), nullptr);
  s.answer(PROCESS_PPPS, PPP_CLOSE_IND, {1});
  EXPECT_EQ(g_pc, NO_CARRIER);
  run_steps(s.pc, {{"AT+CGACT?", "\r\n+CGACT: 1,1\r\n+CGACT: 2,0\r\n" + OK},
                   {"AT+CGPADDR=1", info("+CGPADDR: 1,\"10.0.0.9\"") + OK},
                   // Without a context the last activated one is taken.
                   {"AT+CGDATA", CONNECT}});
}

// "+++" between silences returns to command mode with the session kept; ATO goes back to it;
// ATH closes it.
TEST(AtData, EscapeOnlineAgainAndHangUp) {
  Session s;
  ASSERT_EQ(s.pc.answer("ATD*99#"), CONNECT);
  s.answer(PROCESS_PPPS, PPP_OPEN_CNF, {1});
  // "+++" inside the data, without the silence after it, is data.
  EXPECT_EQ(s.pc.raw("a+++b"), "");
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_DATA);
  EXPECT_EQ(s.pc.escape(), OK);
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE);
  run_steps(s.pc, {{"AT+CGACT?", "\r\n+CGACT: 1,1\r\n+CGACT: 2,0\r\n" + OK}, {"ATO", CONNECT}});
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_DATA);
  s.pc.raw("xyz");
  EXPECT_EQ(s.octets_at_server().substr(s.octets_at_server().size() - 3), "xyz") << "the server has the line again";
  EXPECT_EQ(s.pc.escape(), OK);
  s.pc.rig.clear();
  EXPECT_EQ(s.pc.answer("ATH"), "") << "waits for the session's close";
  const power_rig::Received* r = s.last(PROCESS_PPPS, PPP_CLOSE_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->full[0], 1);
  s.answer(PROCESS_PPPS, PPP_CLOSE_CNF, {1});
  EXPECT_EQ(g_pc, OK);
  EXPECT_NE(s.last(PROCESS_MMI, MAPI_ATP_PDP_ACT_ICON_OFF_IND), nullptr);
  run_steps(s.pc, {{"ATO", NO_CARRIER}, {"AT+CGACT?", "\r\n+CGACT: 1,0\r\n+CGACT: 2,0\r\n" + OK}});
}

// The SMS supervisor's PDU indication of a message stored in EF SMS record `pos`: the 27.005
// example DELIVER (its centre's field and TPDU, 30 octets) behind its length.
Bytes new_message_ind(std::uint8_t pos) {
  const std::string hex = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07";
  t_spm_AppiReceiveMsgPduInd r{};
  r.v_PosInSim = pos;
  r.v_MessageStatus = 3;
  r.a_LengthAndMessagePdu[0] = static_cast<u8>(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size() / 2; ++i)
    r.a_LengthAndMessagePdu[1 + i] = static_cast<u8>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  Bytes b(sizeof r);
  std::memcpy(b.data(), &r, sizeof r);
  return b;
}

// New-message reports while the line is in online data (27.005 3.4.1 +CNMI <mode>): mode 2 keeps
// them and prints them after the result that returns the line to command mode ("+++" → OK, the
// session's end → NO CARRIER), in the order they came and once; mode 1 drops them. In command
// mode a report is printed at once.
struct HeldCase {
  const char* name;
  const char* cnmi;
  bool hang_up;  // the session ends instead of the escape
  std::string after;
};
class AtDataHeldReports : public ::testing::TestWithParam<HeldCase> {};

TEST_P(AtDataHeldReports, FollowTheReturnToCommandMode) {
  const HeldCase& c = GetParam();
  {
    Session s;
    run_steps(s.pc, {{c.cnmi, OK}});
    ASSERT_EQ(s.pc.answer("ATD*99#"), CONNECT);
    s.answer(PROCESS_PPPS, PPP_OPEN_CNF, {1});
    g_pc.clear();
    s.pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_RECEIVE_MSG_PDU_IND, new_message_ind(5));
    s.pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_RECEIVE_MSG_PDU_IND, new_message_ind(6));
    s.pc.rig.run_for(board::from_ms(400));
    EXPECT_EQ(g_pc, "") << "nothing is printed into the data";
    if (c.hang_up) {
      s.answer(PROCESS_PPPS, PPP_CLOSE_IND, {1});
      s.pc.rig.run_for(board::from_ms(400));
      EXPECT_EQ(g_pc, c.after);
      EXPECT_EQ(s.pc.answer("AT"), OK) << "nothing more";
      return;
    }
    EXPECT_EQ(s.pc.escape(), c.after);
    // Online again and back: what was printed is not printed again.
    EXPECT_EQ(s.pc.answer("ATO"), CONNECT);
    EXPECT_EQ(s.pc.escape(), OK);
    // In command mode the report comes at once (mode 2 and 1 alike).
    g_pc.clear();
    s.pc.appi_to_atpctm(PROCESS_SPM, APPI_SMS_RECEIVE_MSG_PDU_IND, new_message_ind(7));
    s.pc.rig.run_for(board::from_ms(400));
    EXPECT_EQ(g_pc, "\r\n+CMTI: \"SM\",7\r\n");
  }
}
const std::string k_Cmti5 = "\r\n+CMTI: \"SM\",5\r\n", k_Cmti6 = "\r\n+CMTI: \"SM\",6\r\n";
INSTANTIATE_TEST_SUITE_P(Table, AtDataHeldReports,
                         ::testing::Values(HeldCase{"Mode2Escape", "AT+CNMI=2,1", false, OK + k_Cmti5 + k_Cmti6},
                                           HeldCase{"Mode2SessionEnd", "AT+CNMI=2,1", true,
                                                    NO_CARRIER + k_Cmti5 + k_Cmti6},
                                           HeldCase{"Mode1Escape", "AT+CNMI=1,1", false, OK},
                                           HeldCase{"Mode1SessionEnd", "AT+CNMI=1,1", true, NO_CARRIER}),
                         [](const ::testing::TestParamInfo<HeldCase>& i) { return std::string(i.param.name); });

// A short DTR drop in online data: &D0 ignores it, &D1 returns to command mode (OK, the session
// kept), &D2 closes the session: NO CARRIER when the PPP server confirms.
TEST(AtData, DtrDropFollowsAmpersandD) {
  Session s;
  run_steps(s.pc, {{"AT&D0", OK}, {"ATD*99#", CONNECT}});
  s.answer(PROCESS_PPPS, PPP_OPEN_CNF, {1});
  EXPECT_EQ(s.pc.dtr_blink(), "");
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_DATA);
  s.pc.raw("q");
  EXPECT_EQ(s.octets_at_server().back(), 'q') << "still the server's line";

  EXPECT_EQ(s.pc.escape(), OK);
  run_steps(s.pc, {{"AT&D1", OK}, {"ATO", CONNECT}});
  EXPECT_EQ(s.pc.dtr_blink(), OK);
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE);
  run_steps(s.pc, {{"AT+CGACT?", "\r\n+CGACT: 1,1\r\n+CGACT: 2,0\r\n" + OK}});

  run_steps(s.pc, {{"AT&D2", OK}, {"ATO", CONNECT}});
  s.pc.rig.clear();
  EXPECT_EQ(s.pc.dtr_blink(), "");
  const power_rig::Received* r = s.last(PROCESS_PPPS, PPP_CLOSE_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->full[0], 1);
  s.answer(PROCESS_PPPS, PPP_CLOSE_CNF, {1});
  EXPECT_EQ(g_pc, NO_CARRIER);
  run_steps(s.pc, {{"AT", OK}, {"AT+CGACT?", "\r\n+CGACT: 1,0\r\n+CGACT: 2,0\r\n" + OK}});
}

// The network ends the context of an open session: the session closes first, then the data call
// manager is answered and the PC gets NO CARRIER.
TEST(AtData, NetworkEndOfAnOpenSession) {
  Session s;
  ASSERT_EQ(s.pc.answer("ATD*99***2#"), CONNECT);
  s.answer(PROCESS_PPPS, PPP_OPEN_CNF, {2});
  s.pc.rig.clear();
  s.answer(PROCESS_DCM, MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, {2});
  EXPECT_EQ(g_pc, "");
  ASSERT_NE(s.last(PROCESS_PPPS, PPP_CLOSE_REQ), nullptr);
  EXPECT_EQ(s.last(PROCESS_DCM, MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP), nullptr) << "not before the close";
  s.answer(PROCESS_PPPS, PPP_CLOSE_CNF, {2});
  EXPECT_EQ(g_pc, NO_CARRIER);
  const power_rig::Received* r = s.last(PROCESS_DCM, MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->full[0], 2);
  // An active context without a session answers at once.
  EXPECT_EQ(s.pc.answer("AT+CGACT=1,1"), "");
  s.answer(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_CNF, start_cnf(1, {10, 0, 0, 3}, 5));
  s.pc.rig.clear();
  s.answer(PROCESS_DCM, MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, {1});
  EXPECT_EQ(g_pc, "");
  ASSERT_NE(s.last(PROCESS_DCM, MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP), nullptr);
  run_steps(s.pc, {{"AT+CGACT?", "\r\n+CGACT: 1,0\r\n+CGACT: 2,0\r\n" + OK}});
  // Answers naming no context of the parser change nothing.
  s.answer(PROCESS_PPPS, PPP_CLOSE_IND, {0});
  s.answer(PROCESS_PPPS, PPP_OPEN_CNF, {});
  s.answer(PROCESS_DCM, MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, {9});
  EXPECT_EQ(g_pc, "");
  EXPECT_EQ(s.pc.answer("AT"), OK);
}

// A data call manager that never answers: after the command's 180 s the activation ends with
// +CME ERROR: 100 (unknown) and the context is as it was, so it can be activated again.
TEST(AtData, UnansweredActivationLeavesTheContextInactive) {
  Session s;
  EXPECT_EQ(s.pc.answer("AT+CGACT=1,1"), "");
  g_pc.clear();
  s.pc.rig.run_for(board::from_s(181));
  EXPECT_EQ(g_pc, cme(100));
  run_steps(s.pc, {{"AT+CGACT?", "\r\n+CGACT: 1,0\r\n+CGACT: 2,0\r\n" + OK}});
  s.pc.rig.clear();
  EXPECT_EQ(s.pc.answer("AT+CGACT=1,1"), "");
  ASSERT_NE(s.last(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_REQ), nullptr);
  s.answer(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_CNF, start_cnf(1, {10, 0, 0, 1}, 5));
  EXPECT_EQ(g_pc, OK);
}

// The layer-1 cell lock is a factory setting: only a test-tool start offers it.
TEST(AtData, GprsCellOnlyInTheTestToolStart) {
  AtLine pc;
  run_steps(pc, {{"AT+CMEE=1", OK}, {"AT+GPRSCELL=12", cme(4)}, {"AT+GPRSCELL?", cme(4)}});
  EXPECT_EQ(v_l1a_LockedCell, 0);
  const u8 saved = v_din_KernelStartMode;
  v_din_KernelStartMode = DIN_KERNEL_START_TEST;
  run_steps(pc, {{"AT+GPRSCELL=12", OK}, {"AT+GPRSCELL?", info("+GPRSCELL: 12") + OK}, {"AT+GPRSCELL=65536", cme(3)}});
  EXPECT_EQ(v_l1a_LockedCell, 12);
  run_steps(pc, {{"AT+GPRSCELL=0", OK}});
  v_din_KernelStartMode = saved;
}

// ---- Circuit-switched data calls ----------------------------------------------------------------
// A PC line with the call supervisor and the data service manager recorded: the test plays them.
struct DataCall {
  AtLine pc;
  DataCall() {
    power_rig::record_process(PROCESS_SPC);
    power_rig::record_process(PROCESS_DSM);
    pc.rig.clear();
  }
  void from_spc(std::uint16_t op, Bytes body) {
    g_pc.clear();
    pc.appi_to_atpctm(PROCESS_SPC, op, std::move(body));
    pc.rig.run_for(board::from_ms(200));
  }
  // The data service manager's indications carry the kernel header only.
  void from_dsm(std::uint16_t op, Bytes body = {}) {
    g_pc.clear();
    pc.rig.send(PROCESS_DSM, PROCESS_ATPCTM, op, std::move(body));
    pc.rig.run_for(board::from_ms(200));
  }
  // ATD of a data number confirmed by the call supervisor (call id 1) and put through by the
  // data service manager.
  std::string connect(const std::string& dial = "ATD0123456") {
    EXPECT_EQ(pc.answer(dial), "") << "waits for the call";
    from_spc(APPI_CALL_MO_SETUP_CNF, {1});
    EXPECT_EQ(g_pc, "");
    from_dsm(DSM_CONNECT_IND);
    return g_pc;
  }
  // The network's release {cause select, cause, call-id list, call id}.
  void released(std::uint8_t cause, std::uint8_t id = 1) {
    from_spc(APPI_CALL_ASYNC_DISCONNECT_IND, {67, cause, 1, 0, 0, 0, 0, 0, 0, id});
  }
  // The release the parser asked for: call id 1, normal clearing; then its confirmation.
  void expect_release_and_confirm() {
    const power_rig::Received* r = pc.rig.last_to(PROCESS_SPC, APPI_CALL_DISCONNECT_REQ);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->full[k_Appi], 1);
    EXPECT_EQ(r->full[k_Appi + 1], 16);
    from_spc(APPI_CALL_DISCONNECT_CNF, {0, 0, 0, 0, 0, 0, 0, 1});
  }
};

// The bearer capability of a data call follows +CBST (3GPP TS 24.008 10.5.4.5: octet 3 full rate
// only and the transfer capability, 4 duplex and structure, 5 rate adaption, 6 V.110 layer 1 and
// asynchronous, 6a 8 data bits, 1 stop bit and the user rate, 6b intermediate rate and no parity,
// 6c connection element and modem type); the link's CONNECT gives the rate.
TEST(AtData, DataCallBearerFromCbstAndConnectWithTheRate) {
  struct Case {
    const char* cbst;
    std::vector<std::uint8_t> bc;
    std::uint8_t llc_length;
  };
  const Case cases[] = {// Autobauding (3.1 kHz audio with modem type 8), non-transparent.
                        {"AT+CBST=0,0,1", {0xA2, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA8}, 6},
                        // 9600 bit/s V.32, non-transparent.
                        {"AT+CBST=7,0,1", {0xA2, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA6}, 0},
                        // 9600 bit/s unrestricted digital (V.110 rate adaption, no modem).
                        {"AT+CBST=71,0,1", {0xA1, 0x88, 0x89, 0x21, 0x15, 0x63, 0xA0}, 6}};
  DataCall d;
  for (const Case& c : cases) {
    run_steps(d.pc, {{c.cbst, OK}});
    d.pc.rig.clear();
    EXPECT_EQ(d.pc.answer("ATD+4930123"), "") << c.cbst;
    const power_rig::Received* r = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ);
    ASSERT_NE(r, nullptr) << c.cbst;
    ASSERT_GE(r->full.size(), k_Appi + sizeof(t_spc_AppiMoSetupReq));
    t_spc_AppiMoSetupReq q;
    std::memcpy(&q, &r->full[k_Appi], sizeof q);
    EXPECT_EQ(q.v_CallType, 3);
    EXPECT_EQ(std::string(q.s_CalledNumber.a_PhoneNumber), "+4930123");
    EXPECT_EQ(q.s_CalledNumber.v_TonNpi, 145) << "international, ISDN numbering plan";
    EXPECT_EQ(q.s_BcList.v_RepeatIndicator, 0);
    ASSERT_EQ(q.s_BcList.s_BcList1.v_Length, 7) << c.cbst;
    EXPECT_EQ(std::vector<std::uint8_t>(q.s_BcList.s_BcList1.a_Contents, q.s_BcList.s_BcList1.a_Contents + 7), c.bc)
        << c.cbst;
    EXPECT_EQ(q.s_LlcList.v_Llc1Length, c.llc_length) << c.cbst;
    d.from_spc(APPI_CALL_MO_SETUP_CNF, {1});
    EXPECT_EQ(g_pc, "");
    d.from_dsm(DSM_CONNECT_IND);
    EXPECT_EQ(g_pc, "\r\nCONNECT 9600\r\n") << c.cbst;
    EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_DATA);
    d.released(16);
    EXPECT_EQ(g_pc, NO_CARRIER) << c.cbst;
    EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE);
    EXPECT_EQ(d.pc.answer("AT"), OK);
  }
}

// The dial string's digits after its first pause go as DTMF when the call is connected.
TEST(AtData, DtmfAfterTheDataCallConnects) {
  DataCall d;
  EXPECT_EQ(d.pc.answer("ATD0123456P12#"), "");
  const power_rig::Received* r = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ);
  ASSERT_NE(r, nullptr);
  t_spc_AppiMoSetupReq q;
  std::memcpy(&q, &r->full[k_Appi], sizeof q);
  EXPECT_EQ(std::string(q.s_CalledNumber.a_PhoneNumber), "0123456");
  d.from_spc(APPI_CALL_MO_SETUP_CNF, {1});
  EXPECT_EQ(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_DTMF_SEND_REQ), nullptr) << "not before the connection";
  t_spc_AppiMoConnectInd c{};
  c.v_CallId = 1;
  Bytes b(sizeof c);
  std::memcpy(b.data(), &c, sizeof c);
  d.from_spc(APPI_CALL_MO_CONNECT_IND, b);
  r = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_DTMF_SEND_REQ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r->full[k_Appi])), "12#");
  d.from_dsm(DSM_CONNECT_IND);
  EXPECT_EQ(g_pc, "\r\nCONNECT 9600\r\n");
}

// How a data call ends before its link is through, each as V.250 and 27.007 report it.
TEST(AtData, DataCallRefusedOrReleasedBeforeTheLink) {
  DataCall d;
  // Refused by the call supervisor: NO CARRIER; a number the fixed dialling list bars
  // (selection 16, cause 8) +CME ERROR: 27.
  run_steps(d.pc, {{"AT+CMEE=1", OK}, {"ATD0123456", ""}});
  d.from_spc(APPI_CALL_MO_SETUP_ERR, {16, 9});
  EXPECT_EQ(g_pc, NO_CARRIER);
  EXPECT_EQ(d.pc.answer("ATD0123456"), "");
  d.from_spc(APPI_CALL_MO_SETUP_ERR, {16, 8});
  EXPECT_EQ(g_pc, cme(27));
  // The network releases before the link is through: user busy (24.008 cause 17) BUSY, no
  // answer (19) NO ANSWER; the cause is +CEER's.
  EXPECT_EQ(d.pc.answer("ATD0123456"), "");
  d.from_spc(APPI_CALL_MO_SETUP_CNF, {1});
  d.released(17);
  EXPECT_EQ(g_pc, "\r\nBUSY\r\n");
  EXPECT_EQ(d.pc.answer("AT+CEER"), info("+CEER: \"Cause Select:67 Cause:17\"") + OK);
  EXPECT_EQ(d.pc.answer("ATD0123456"), "");
  d.from_spc(APPI_CALL_MO_SETUP_CNF, {1});
  d.released(19);
  EXPECT_EQ(g_pc, "\r\nNO ANSWER\r\n");
  // The link is not through within S7 seconds: the call is released, NO CARRIER.
  run_steps(d.pc, {{"ATS7=10", OK}, {"ATD0123456", ""}});
  d.from_spc(APPI_CALL_MO_SETUP_CNF, {1});
  d.pc.rig.clear();
  g_pc.clear();
  d.pc.rig.run_for(board::from_s(11));
  EXPECT_EQ(g_pc, "");
  d.expect_release_and_confirm();
  EXPECT_EQ(g_pc, NO_CARRIER);
  EXPECT_EQ(d.pc.answer("AT"), OK);
}

// A dial the call supervisor leaves unconfirmed for 180 s ends with a result, and while the
// supervisor stays silent the next dial fails at once; its confirmation coming after that is
// released at once (the call would connect with nobody behind it), nothing reaches the PC, and
// the supervisor, having answered, takes the next dial.
TEST(AtData, SetUpConfirmedAfterTheDialGaveUpIsReleased) {
  DataCall d;
  run_steps(d.pc, {{"AT+CMEE=1", OK}, {"ATD0123456", ""}});
  g_pc.clear();
  d.pc.rig.run_for(board::from_s(181));
  EXPECT_NE(g_pc, "") << "the dial ended";
  EXPECT_EQ(d.pc.answer("ATD0123456"), cme(100)) << "the supervisor has not answered yet";
  d.pc.rig.clear();
  d.from_spc(APPI_CALL_MO_SETUP_CNF, {3});
  EXPECT_EQ(g_pc, "");
  const power_rig::Received* r = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_DISCONNECT_REQ);
  ASSERT_NE(r, nullptr) << "the late call is released";
  EXPECT_EQ(r->full[k_Appi], 3);
  EXPECT_EQ(r->full[k_Appi + 1], 16) << "normal clearing";
  d.pc.rig.clear();
  EXPECT_EQ(d.pc.answer("ATD0123456"), "") << "waits for the call";
  EXPECT_NE(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ), nullptr);
}

// The card's type from the access process: a type-approval card (128) is the data service
// manager's test card, any other type is not.
TEST(AtData, TypeApprovalCardIsTheDataServiceManagersTestCard) {
  AtLine pc;
  for (const auto& [type, test] : {std::pair<std::uint8_t, bool>{128, true}, {0, false}, {253, false}, {128, true}}) {
    pc.appi_to_atpctm(PROCESS_ACC, 0x222B /* APPI_ACC_SIM_CONFIG_IND */, {type});
    EXPECT_EQ(v_dsm_TestSimCard, test) << int(type);
  }
  pc.appi_to_atpctm(PROCESS_ACC, 0x222B, {});
  EXPECT_TRUE(v_dsm_TestSimCard) << "an empty indication changes nothing";
  v_dsm_TestSimCard = false;
}

// The data service manager's link ends (a radio link protocol error): the call is released.
TEST(AtData, DataServiceManagerEndReleasesTheCall) {
  DataCall d;
  EXPECT_EQ(d.connect(), "\r\nCONNECT 9600\r\n");
  d.pc.rig.clear();
  d.from_dsm(DSM_DISCONNECT_IND, {0});
  EXPECT_EQ(g_pc, "");
  d.expect_release_and_confirm();
  EXPECT_EQ(g_pc, NO_CARRIER);
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE);
}

// "+++", ATO back to the call, DTR with &D2 releases it.
TEST(AtData, EscapeOnlineAndDtrWithADataCall) {
  DataCall d;
  run_steps(d.pc, {{"AT&D2", OK}});
  EXPECT_EQ(d.connect(), "\r\nCONNECT 9600\r\n");
  EXPECT_EQ(d.pc.escape(), OK);
  EXPECT_EQ(d.pc.answer("ATO"), CONNECT);
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_DATA);
  d.pc.rig.clear();
  EXPECT_EQ(d.pc.dtr_blink(), "");
  d.expect_release_and_confirm();
  EXPECT_EQ(g_pc, NO_CARRIER);
  EXPECT_EQ(d.pc.answer("ATO"), NO_CARRIER);
}

// ATH in online command mode releases the call: OK.
TEST(AtData, HangUpADataCall) {
  DataCall d;
  EXPECT_EQ(d.connect(), "\r\nCONNECT 9600\r\n");
  EXPECT_EQ(d.pc.escape(), OK);
  d.pc.rig.clear();
  EXPECT_EQ(d.pc.answer("ATH"), "");
  d.expect_release_and_confirm();
  EXPECT_EQ(g_pc, OK);
  // One call at a time: a second dial while one is up is refused.
  EXPECT_EQ(d.connect(), "\r\nCONNECT 9600\r\n");
  EXPECT_EQ(d.pc.escape(), OK);
  EXPECT_EQ(d.pc.answer("ATD0123456"), ERROR);
}

// A hang-up the call supervisor refuses for the call's state (cause 6) leaves the call going:
// ERROR, never OK (V.250 H, 27.007 +CHUP). A call already gone (unknown call id, 25) is ended.
TEST(AtData, HangUpRefusedByTheSupervisorAnswersError) {
  struct Case {
    const char* command;
    std::uint8_t cause;
    std::string result;
  };
  for (const Case& c : {Case{"ATH", SPC_CAUSE_STATE, ERROR}, Case{"AT+CHUP", SPC_CAUSE_STATE, ERROR},
                        Case{"ATH", SPC_CAUSE_UNKNOWN_ID, OK}}) {
    SCOPED_TRACE(c.command);
    DataCall d;
    EXPECT_EQ(d.connect(), "\r\nCONNECT 9600\r\n");
    EXPECT_EQ(d.pc.escape(), OK);
    d.pc.rig.clear();
    EXPECT_EQ(d.pc.answer(c.command), "");
    ASSERT_NE(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_DISCONNECT_REQ), nullptr);
    d.from_spc(APPI_CALL_DISCONNECT_ERR, {SPC_SELECT_SPV, c.cause, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(g_pc, c.result);
  }
}

// ---- Calls offered to the PC ----------------------------------------------------------------------
// The call supervisor's set-up indication of call `id` with one bearer (GSM 04.08 contents).
Bytes setup_ind(std::uint8_t id, const std::vector<std::uint8_t>& bc) {
  t_spc_AppiSetupInd r{};
  r.v_CallId = id;
  r.v_CallType = 1;
  r.s_BcList.s_BcList1.v_Length = static_cast<u8>(bc.size());
  std::memcpy(r.s_BcList.s_BcList1.a_Contents, bc.data(), bc.size());
  Bytes b(sizeof r);
  std::memcpy(b.data(), &r, sizeof r);
  return b;
}

// The bearer of an offered call as the handset takes it (3GPP TS 24.008 10.5.4.5 octets 3 to 6c):
// data non-transparent at 9600 bit/s (a lower rate raised, with its 16 kbit/s intermediate rate),
// a fax transparent; the others refused with cause 26, a second call while one is offered with 2.
TEST(AtData, OfferedCallBearerNegotiation) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> offered, accepted;  // accepted empty: refused
  };
  const Case cases[] = {{"2400 bit/s V.22 bis, non-transparent",
                         {0xA2, 0x88, 0x81, 0x21, 0x13, 0x43, 0xA3},
                         {0xA2, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA6}},
                        {"9600 bit/s V.32, 2 stop bits and even parity",
                         {0xA2, 0x88, 0x81, 0x21, 0x55, 0x60, 0xA6},
                         {0xA2, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA6}},
                        {"9600 bit/s unrestricted digital",
                         {0xA1, 0x88, 0x89, 0x21, 0x15, 0x63, 0xA0},
                         {0xA1, 0x88, 0x89, 0x21, 0x15, 0x63, 0xA0}},
                        {"fax group 3, transparent",
                         {0xA3, 0xB8, 0x81, 0x20, 0x15, 0x63, 0x80},
                         {0xA3, 0xB8, 0x81, 0x20, 0x15, 0x63, 0x80}},
                        {"fax group 3, non-transparent", {0xA3, 0x88, 0x81, 0x20, 0x15, 0x63, 0xA0}, {}},
                        {"transparent data", {0xA1, 0xB8, 0x89, 0x21, 0x15, 0x63, 0x80}, {}},
                        {"synchronous data", {0xA1, 0x88, 0x89, 0x20, 0x15, 0x63, 0xA0}, {}},
                        {"a data bearer without its octets 6a-6c", {0xA2, 0x88, 0x81, 0x21}, {}}};
  DataCall d;
  std::uint8_t id = 1;
  for (const Case& c : cases) {
    d.pc.rig.clear();
    d.from_spc(APPI_CALL_SETUP_IND, setup_ind(id, c.offered));
    EXPECT_EQ(g_pc, "") << c.what;
    if (c.accepted.empty()) {
      const power_rig::Received* r = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RJT);
      ASSERT_NE(r, nullptr) << c.what;
      EXPECT_EQ(power_rig::body(r, k_Appi + 3), (Bytes{0, 0, 0, 0, 18, 26, id})) << c.what;
      EXPECT_EQ(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RSP), nullptr) << c.what;
      continue;
    }
    const power_rig::Received* r = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RSP);
    ASSERT_NE(r, nullptr) << c.what;
    t_spc_AppiSetupRsp a;
    std::memcpy(&a, &r->full[k_Appi], sizeof a);
    EXPECT_EQ(a.v_CallId, id);
    EXPECT_EQ(a.s_BcList.v_RepeatIndicator, 0);
    ASSERT_EQ(a.s_BcList.s_BcList1.v_Length, 7) << c.what;
    EXPECT_EQ(std::vector<std::uint8_t>(a.s_BcList.s_BcList1.a_Contents, a.s_BcList.s_BcList1.a_Contents + 7),
              c.accepted)
        << c.what;
    // While it is offered a second call is refused as busy (cause 2).
    d.pc.rig.clear();
    d.from_spc(APPI_CALL_SETUP_IND, setup_ind(static_cast<std::uint8_t>(id + 1), c.offered));
    const power_rig::Received* j = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RJT);
    ASSERT_NE(j, nullptr) << c.what;
    EXPECT_EQ(power_rig::body(j, k_Appi + 3), (Bytes{0, 0, 0, 0, 18, 2, static_cast<std::uint8_t>(id + 1)}));
    // The caller gave up.
    d.released(16, id);
    EXPECT_EQ(g_pc, NO_CARRIER);
    ++id;
  }
  // A speech call is the handset's: the PC's parser refuses it for the PC (cause select 18, cause
  // 26), so that the call supervisor, waiting for every application's answer, can alert the user.
  d.pc.rig.clear();
  d.from_spc(APPI_CALL_SETUP_IND, setup_ind(7, {0xA0}));
  const power_rig::Received* speech = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RJT);
  ASSERT_NE(speech, nullptr);
  EXPECT_EQ(power_rig::body(speech, k_Appi + 3), (Bytes{0, 0, 0, 0, 18, 26, 7}));
  EXPECT_EQ(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RSP), nullptr);
}

// ATS0=2: RING on the alert, again after 5 s, and the second ring answers; the link's CONNECT
// gives the negotiated rate. S1 counts the rings and is reset 8 s after the answer.
TEST(AtData, OfferedCallAnsweredOnTheS0thRing) {
  DataCall d;
  run_steps(d.pc, {{"ATS0=2", OK}});
  d.from_spc(APPI_CALL_SETUP_IND, setup_ind(3, {0xA2, 0x88, 0x81, 0x21, 0x13, 0x43, 0xA3}));
  d.pc.rig.clear();
  d.from_spc(APPI_CALL_USER_ALERT_IND, {3, 1});
  EXPECT_EQ(g_pc, "\r\nRING\r\n");
  g_pc.clear();
  d.pc.rig.run_for(board::from_ms(4500));
  EXPECT_EQ(g_pc, "") << "the ring timer is 5 s";
  EXPECT_EQ(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_ANSWER_REQ), nullptr);
  d.pc.rig.run_for(board::from_ms(1000));
  EXPECT_EQ(g_pc, "\r\nRING\r\n");
  const power_rig::Received* r = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_ANSWER_REQ);
  ASSERT_NE(r, nullptr) << "answered on the second ring";
  EXPECT_EQ(r->full[k_Appi], 3);
  d.from_spc(APPI_CALL_ANSWER_CNF, {0, 0, 1, 0, 0, 0, 0, 3});
  EXPECT_EQ(g_pc, "");
  d.from_dsm(DSM_CONNECT_IND);
  EXPECT_EQ(g_pc, "\r\nCONNECT 9600\r\n") << "2400 bit/s offered, 9600 taken";
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_DATA);
  d.released(16, 3);
  EXPECT_EQ(g_pc, NO_CARRIER);
  EXPECT_EQ(d.pc.answer("ATS1?"), "\r\n002\r\n" + OK);
  d.pc.rig.run_for(board::from_s(8));
  EXPECT_EQ(d.pc.answer("ATS1?"), "\r\n000\r\n" + OK);
}

// +CRC=1 reports the ring with its type; with S0=0 ATA answers; a refused answer is NO CARRIER.
TEST(AtData, OfferedCallWithCringAndAta) {
  DataCall d;
  run_steps(d.pc, {{"AT+CRC=1", OK}, {"ATA", ERROR} /* nothing offered */});
  d.from_spc(APPI_CALL_SETUP_IND, setup_ind(2, {0xA2, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA6}));
  d.from_spc(APPI_CALL_USER_ALERT_IND, {2, 1});
  EXPECT_EQ(g_pc, "\r\n+CRING: REL ASYNC\r\n");
  d.pc.rig.run_for(board::from_s(12));
  EXPECT_EQ(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_ANSWER_REQ), nullptr) << "S0=0: no auto-answer";
  d.pc.rig.clear();
  EXPECT_EQ(d.pc.answer("ATA"), "");
  ASSERT_NE(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_ANSWER_REQ), nullptr);
  d.from_spc(APPI_CALL_ANSWER_ERR, {16, 6});
  EXPECT_EQ(g_pc, NO_CARRIER);
  EXPECT_EQ(d.pc.answer("ATA"), ERROR) << "the call is gone";
}

// A call the negotiation takes is offered only once the user interface allows it (permission
// event 1): an inhibit value of 1 refuses it with cause 26, another takes it; a second call while
// the answer is awaited is refused as busy (2); a call released before the answer is not taken.
TEST(AtData, OfferedCallWaitsForTheUserInterfacesPermission) {
  DataCall d;
  plh_stub_SetSilent(PROCESS_MMI, true);  // the test plays the user interface
  power_rig::record_process(PROCESS_MMI);
  d.pc.rig.settle();
  const std::vector<std::uint8_t> bc = {0xA2, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA6};
  auto asked = [&](std::uint8_t id) {
    d.pc.rig.clear();
    d.from_spc(APPI_CALL_SETUP_IND, setup_ind(id, bc));
    const power_rig::Received* r = d.pc.rig.last_to(PROCESS_MMI, MAPI_ATP_GET_PERMISSION_IND);
    EXPECT_NE(r, nullptr) << "permission asked for call " << int(id);
    if (r != nullptr) {
      EXPECT_EQ(power_rig::body(r, k_Appi + 1), (Bytes{0, 0, 0, 0, ATP_PERMISSION_INCOMING_CALL}));
    }
    EXPECT_EQ(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RSP), nullptr) << "not before the answer";
    EXPECT_EQ(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RJT), nullptr);
  };
  auto permit = [&](std::uint8_t inhibit) {
    d.pc.rig.clear();
    d.pc.appi_to_atpctm(PROCESS_MMI, MAPI_ATP_GET_PERMISSION_RSP, {inhibit});
    d.pc.rig.run_for(board::from_ms(200));
  };
  // Refused by the user interface.
  asked(4);
  d.pc.rig.clear();
  d.from_spc(APPI_CALL_SETUP_IND, setup_ind(5, bc));
  const power_rig::Received* busy = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RJT);
  ASSERT_NE(busy, nullptr) << "a second call while the first waits";
  EXPECT_EQ(power_rig::body(busy, k_Appi + 3), (Bytes{0, 0, 0, 0, 18, 2, 5}));
  permit(1);
  const power_rig::Received* j = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RJT);
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(power_rig::body(j, k_Appi + 3), (Bytes{0, 0, 0, 0, 18, 26, 4}));
  EXPECT_EQ(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RSP), nullptr);
  // The caller gives up before the answer: nothing is taken.
  asked(6);
  d.released(16, 6);
  EXPECT_EQ(g_pc, "") << "not the PC's call yet";
  permit(0);
  EXPECT_EQ(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RSP), nullptr);
  // Allowed: the call is taken and rings.
  asked(7);
  permit(0);
  const power_rig::Received* a = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_SETUP_RSP);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->full[k_Appi], 7);
  plh_stub_SetSilent(PROCESS_MMI, false);
  d.from_spc(APPI_CALL_USER_ALERT_IND, {7, 1});
  EXPECT_EQ(g_pc, "\r\nRING\r\n");
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE);
}

// The call supervisor's error with cause select 71, cause 4 (the bearer not taken) echoes the
// bearer that would go: one of the transfer capability the PC asked for that the handset supports
// is dialled again once, with the same number and DTMF digits; a speech bearer makes it the
// handset's voice call (OK, the line to the user interface); any other ends the dial.
TEST(AtData, BearerRefusalRedialsOrHandsTheCallOver) {
  DataCall d;
  power_rig::record_process(PROCESS_MMI);
  d.pc.rig.settle();
  auto error = [&](std::uint8_t select, std::uint8_t cause, std::uint8_t further, const Bytes& bc) {
    t_spc_AppiMoSetupErr e{};
    e.v_CauseSelect = select;
    e.v_Cause = cause;
    e.v_CallType = 3;
    e.v_RestrictionType = further;
    std::memcpy(e.u_RestrictionData.s_CalledNumber.a_PhoneNumber, "0123456", 7);
    e.u_RestrictionData.s_BcList.s_BcList1.v_Length = static_cast<u8>(bc.size());
    std::memcpy(e.u_RestrictionData.s_BcList.s_BcList1.a_Contents, bc.data(), bc.size());
    Bytes b(sizeof e);
    std::memcpy(b.data(), &e, sizeof e);
    d.pc.rig.clear();
    d.from_spc(APPI_CALL_MO_SETUP_ERR, b);
  };
  auto setup_bc = [&]() {
    const power_rig::Received* r = d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ);
    t_spc_AppiMoSetupReq q{};
    if (r == nullptr || r->full.size() < k_Appi + sizeof q) return Bytes{};
    std::memcpy(&q, &r->full[k_Appi], sizeof q);
    EXPECT_EQ(std::string(q.s_CalledNumber.a_PhoneNumber), "0123456");
    EXPECT_EQ(std::string(q.a_DtmfBuffer), "") << "DTMF digits kept for after the connection";
    return Bytes(q.s_BcList.s_BcList1.a_Contents, q.s_BcList.s_BcList1.a_Contents + q.s_BcList.s_BcList1.v_Length);
  };
  const Bytes autobaud = {0xA2, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA8}, v32 = {0xA2, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA6};
  run_steps(d.pc, {{"AT+CBST=0,0,1", OK}});
  struct Case {
    const char* what;
    std::uint8_t select, cause, further;
    Bytes echoed;
  };
  // Each ends the dial with NO CARRIER.
  const Case ends[] = {
      {"unrestricted digital for a 3.1 kHz audio call", 71, 4, 0, {0xA1, 0x88, 0x89, 0x21, 0x15, 0x63, 0xA0}},
      {"transparent data", 71, 4, 0, {0xA2, 0xB8, 0x81, 0x21, 0x15, 0x63, 0x86}},
      {"a further reason given", 71, 4, 1, v32},
      {"another cause", 71, 5, 0, v32}};
  for (const Case& c : ends) {
    d.pc.rig.clear();
    EXPECT_EQ(d.pc.answer("ATD0123456"), "") << c.what;
    error(c.select, c.cause, c.further, c.echoed);
    EXPECT_EQ(g_pc, NO_CARRIER) << c.what;
    EXPECT_EQ(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ), nullptr) << c.what;
  }
  // 9600 bit/s V.32 for the autobauding call: dialled again, and only once.
  d.pc.rig.clear();
  EXPECT_EQ(d.pc.answer("ATD0123456"), "");
  EXPECT_EQ(setup_bc(), autobaud);
  error(71, 4, 0, v32);
  EXPECT_EQ(g_pc, "");
  EXPECT_EQ(setup_bc(), v32);
  error(71, 4, 0, v32);
  EXPECT_EQ(g_pc, NO_CARRIER) << "the redial is refused too";
  EXPECT_EQ(d.pc.rig.last_to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ), nullptr);
  // Redialled and put through.
  EXPECT_EQ(d.pc.answer("ATD0123456"), "");
  error(71, 4, 0, v32);
  d.from_spc(APPI_CALL_MO_SETUP_CNF, {1});
  d.from_dsm(DSM_CONNECT_IND);
  EXPECT_EQ(g_pc, "\r\nCONNECT 9600\r\n");
  d.released(16);
  EXPECT_EQ(g_pc, NO_CARRIER);
  // Speech: the handset places the call.
  EXPECT_EQ(d.pc.answer("ATD0123456"), "");
  error(71, 4, 0, {0xA0});
  EXPECT_EQ(g_pc, OK);
  const power_rig::Received* r = d.pc.rig.last_to(PROCESS_MMI, MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r->full[k_Appi])), "0123456");
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_BLOCKED);
}

}  // namespace
