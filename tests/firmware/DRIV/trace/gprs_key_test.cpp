// The secrets in system traces: where LLC's key assignment and the Kc-GPRS file carry the GPRS
// ciphering key, and where the code and password requests carry the user's codes, so that the
// trace shows zeros there.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tra.h"

namespace {

struct Case {
  const char* what;
  u16 op;
  std::vector<u8> body;
  u16 length, offset;  // the key's span (length 0: none)
};

TEST(TraceKeySpan, GprsKeyAssignmentAndKcGprsFileAreFound) {
  const std::vector<u8> kc_gprs = {35, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 2};
  const std::vector<u8> loci_gprs = {36, 0, 14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0};
  const Case cases[] = {
      // LLM_ASSIGN_REQ: Kc, TLLI, algorithm.
      {"LLM_ASSIGN_REQ", 0x0F00, std::vector<u8>(16, 0xAA), 8, 0},
      // Kc-GPRS through the SIM access process, read and written.
      {"SAP read of 35", 0x14C9, kc_gprs, 8, 3},
      {"SAP update of 35", 0x14D0, kc_gprs, 8, 3},
      // And through the SIM mirror.
      {"SMM read of 35", 0x2FC9, kc_gprs, 8, 3},
      {"SMM update of 35", 0x2FD0, kc_gprs, 8, 3},
      // LOCI-GPRS holds no key.
      {"SMM read of 36", 0x2FC9, loci_gprs, 0, 0},
      {"SMM update of 36", 0x2FD0, loci_gprs, 0, 0},
      // The codes of the SIM access process's code requests, the algorithm's SRES and Kc.
      {"CHV verify", 0x1428, std::vector<u8>(9, 0x31), 8, 1},
      {"CHV unblock", 0x1430, std::vector<u8>(17, 0x31), 16, 1},
      {"CHV change", 0x1438, std::vector<u8>(17, 0x31), 16, 1},
      {"GSM algorithm answer", 0x14C1, std::vector<u8>(15, 0xAA), 12, 1},
      // The codes and passwords the user interface gives the security and supplementary-service
      // supervisors (behind their requests' 4-octet header).
      {"PIN verify", 0x2610, std::vector<u8>(14, 0x31), 9, 5},
      {"PIN enable", 0x2628, std::vector<u8>(14, 0x31), 9, 5},
      {"PIN disable", 0x2630, std::vector<u8>(14, 0x31), 9, 5},
      {"PUK unblock", 0x2618, std::vector<u8>(32, 0x31), 27, 5},
      {"PIN change", 0x2620, std::vector<u8>(32, 0x31), 27, 5},
      {"barring activation", 0x2B10, std::vector<u8>(12, 0x31), 5, 7},
      {"barring deactivation", 0x2B18, std::vector<u8>(12, 0x31), 5, 7},
      {"barring password change", 0x2B28, std::vector<u8>(21, 0x31), 15, 6},
      {"password asked by the network", 0x2B54, std::vector<u8>(9, 0x31), 5, 4},
      {"PIN status holds no code", 0x2608, std::vector<u8>(11, 0x01), 0, 0},
      // The first text the user interface gives a password editor (APPI_EDP_INIT_EDITOR_REQ, type 7):
      // a code; another editor's text is none.
      {"password editor's text",
       0x3718,
       {0, 0, 0, 0, 7, 0, 8, 0, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0x31, 0x32, 0x33, 0x34, 0},
       5,
       16},
      {"dialler's text", 0x3718, {0, 0, 0, 0, 1, 0, 40, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x31, 0x32, 0}, 0, 0},
      // The card handler's commands (the five octets of the command, three fill octets, its data):
      // the codes of VERIFY, DISABLE, ENABLE, CHANGE and UNBLOCK CHV (GSM 11.11 9.2.9-9.2.13).
      {"VERIFY CHV to the card",
       0x1230,
       {0xA0, 0x20, 0, 1, 8, 0, 0, 0, 0x31, 0x32, 0x33, 0x34, 0xFF, 0xFF, 0xFF, 0xFF},
       8,
       8},
      {"DISABLE CHV to the card",
       0x1230,
       {0xA0, 0x26, 0, 1, 8, 0, 0, 0, 0x31, 0x32, 0x33, 0x34, 0xFF, 0xFF, 0xFF, 0xFF},
       8,
       8},
      {"ENABLE CHV to the card",
       0x1230,
       {0xA0, 0x28, 0, 1, 8, 0, 0, 0, 0x31, 0x32, 0x33, 0x34, 0xFF, 0xFF, 0xFF, 0xFF},
       8,
       8},
      {"CHANGE CHV to the card", 0x1230,
       [] {
         std::vector<u8> v = {0xA0, 0x24, 0, 1, 16, 0, 0, 0};
         v.resize(24, 0x35);
         return v;
       }(),
       16, 8},
      {"UNBLOCK CHV to the card", 0x1230,
       [] {
         std::vector<u8> v = {0xA0, 0x2C, 0, 0, 16, 0, 0, 0};
         v.resize(24, 0x36);
         return v;
       }(),
       16, 8},
      {"UPDATE BINARY to the card holds no code", 0x1230, {0xA0, 0xD6, 0, 0, 2, 0, 0, 0, 0x12, 0x34}, 0, 0},
      // An empty body names no file.
      {"empty SMM read", 0x2FC9, {}, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<u8> m(sizeof(t_MsgHeader) + c.body.size());
    auto* h = reinterpret_cast<t_MsgHeader*>(m.data());
    h->v_Length = static_cast<u16>(m.size());
    h->v_OperationType = c.op;
    if (!c.body.empty()) std::memcpy(m.data() + sizeof(t_MsgHeader), c.body.data(), c.body.size());
    u16 offset = 0xFFFF;
    EXPECT_EQ(tra0_16CipherKeySpan(h, &offset), c.length) << c.what;
    if (c.length != 0) {
      EXPECT_EQ(offset, c.offset) << c.what;
    }
  }
}

}  // namespace

namespace {

// A message to the card handler (or from it) with the body given.
std::vector<u8> card_message(u16 op, const std::vector<u8>& body) {
  std::vector<u8> m(sizeof(t_MsgHeader) + body.size());
  auto* h = reinterpret_cast<t_MsgHeader*>(m.data());
  h->v_Length = static_cast<u16>(m.size());
  h->s_Transmitter = 20;  // the SIM access process
  h->s_Receiver = 18;     // the card handler
  h->v_OperationType = op;
  if (!body.empty()) std::memcpy(m.data() + sizeof(t_MsgHeader), body.data(), body.size());
  return m;
}
// The command as the SIM access process sends it (the sending point notes it).
void send(u16 op, const std::vector<u8>& body) {
  std::vector<u8> m = card_message(op, body);
  tra0_6TraceSysP2(reinterpret_cast<t_MsgHeader*>(m.data()));
}
u16 answer_span(std::size_t data, u16* offset) {
  std::vector<u8> body(data, 0xAA);
  body.push_back(0x90);
  body.push_back(0x00);
  std::vector<u8> m = card_message(0x1239, body);
  return tra0_16CipherKeySpan(reinterpret_cast<t_MsgHeader*>(m.data()), offset);
}

// The card's answers carry Kc where the command before says so (GSM 11.11 9.2.16, 9.2.3, 9.2.4):
// the GET RESPONSE after RUN GSM ALGORITHM (SRES and Kc), READ BINARY of EF Kc or Kc-GPRS (Kc,
// then its sequence number); UPDATE BINARY of those files writes Kc.
TEST(TraceKeySpan, TheCardsAnswersCarryingKcAreFoundByTheCommandBefore) {
  tra0_13ResetTable();  // nothing traced: the sending point only notes the commands
  const std::vector<u8> rand16 = {0xA0, 0x88, 0, 0, 16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  u16 at = 0xFFFF;
  send(0x1230, rand16);
  send(0x1228, {0xA0, 0xC0, 0, 0, 12});
  EXPECT_EQ(answer_span(12, &at), 12u);
  EXPECT_EQ(at, 0u);
  // A GET RESPONSE after a SELECT carries the file's description: nothing secret.
  send(0x1230, {0xA0, 0xA4, 0, 0, 2, 0, 0, 0, 0x6F, 0x07});
  send(0x1228, {0xA0, 0xC0, 0, 0, 15});
  EXPECT_EQ(answer_span(15, &at), 0u);
  send(0x1228, {0xA0, 0xB0, 0, 0, 9});  // EF IMSI read
  EXPECT_EQ(answer_span(9, &at), 0u);
  for (u8 lo : {0x20, 0x52}) {  // EF Kc, EF Kc-GPRS
    SCOPED_TRACE(lo);
    send(0x1230, {0xA0, 0xA4, 0, 0, 2, 0, 0, 0, 0x6F, lo});
    send(0x1228, {0xA0, 0xB0, 0, 0, 9});
    at = 0xFFFF;
    EXPECT_EQ(answer_span(9, &at), 8u);
    EXPECT_EQ(at, 0u);
    std::vector<u8> update = {0xA0, 0xD6, 0, 0, 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0};
    std::vector<u8> m = card_message(0x1230, update);
    at = 0xFFFF;
    EXPECT_EQ(tra0_16CipherKeySpan(reinterpret_cast<t_MsgHeader*>(m.data()), &at), 8u);
    EXPECT_EQ(at, 8u);
  }
  // Another file selected: its contents are no secret of the trace's.
  send(0x1230, {0xA0, 0xA4, 0, 0, 2, 0, 0, 0, 0x6F, 0x7E});
  send(0x1228, {0xA0, 0xB0, 0, 0, 11});
  EXPECT_EQ(answer_span(11, &at), 0u);
  std::vector<u8> m = card_message(0x1230, {0xA0, 0xD6, 0, 0, 2, 0, 0, 0, 1, 2});
  EXPECT_EQ(tra0_16CipherKeySpan(reinterpret_cast<t_MsgHeader*>(m.data()), &at), 0u);
}

}  // namespace
