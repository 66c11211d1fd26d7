// Trace service: system traces, levels, event selection, history, application
// traces, the target configuration and the requests of TD_SC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "din3def.h"
#include "hen.h"
#include "trace_rig.h"

namespace {

using namespace trace_test;
using Bytes = std::vector<std::uint8_t>;
using tracecodec::Kind;

// A kernel message in host order: header then body.
struct Msg {
  alignas(8) std::uint8_t buf[256] = {};
  t_MsgHeader* h() { return reinterpret_cast<t_MsgHeader*>(buf); }
  Msg(std::uint16_t tx, std::uint16_t rx, std::uint16_t op, const Bytes& body) {
    h()->v_Length = static_cast<std::uint16_t>(8 + body.size());
    h()->s_Transmitter = tx;
    h()->s_Receiver = rx;
    h()->v_OperationType = op;
    if (!body.empty()) std::memcpy(buf + 8, body.data(), body.size());
  }
};

void receive(Msg& m) {
  t_RtkObject o{};
  o.u_ReceivedObj.p_Message = m.h();
  o.v_TypeOfObj = RTK_OBJ_MESSAGE;
  tra0_7TraceSysP1(&o);
}

void expire(t_TimerID id) {
  t_RtkObject o{};
  o.u_ReceivedObj.v_TimerID = id;
  o.v_TypeOfObj = RTK_OBJ_TIMER;
  tra0_7TraceSysP1(&o);
}

// Runs TD_SC's state table for a request (what the dispatcher does).
void request(std::uint16_t op, const Bytes& body) {
  Msg m(TRA_PC_PROCESS, TRA_PROCESS, op, body);
  t_RtkObject o{};
  o.u_ReceivedObj.p_Message = m.h();
  o.v_TypeOfObj = RTK_OBJ_MESSAGE;
  const t_OperationDescriptor* row = s_tra_INIT;
  while (row->s_OperationType != op && row->s_OperationType != RTK_OP_DEFAULT) ++row;
  row->u_FsmPtr.p_Handler(&o);
}

Bytes body20() {
  Bytes b(20);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0xB0 + i);
  return b;
}

TEST(TraceService, SystemTraceAtReceptionByteForByte) {
  Rig r;
  a_tra0_TCTList[51].v_Flags = 0x80 | 2;  // MMI: whole body at reception
  Msg m(0x012D, 0x0033, 0x2D0B, {0xDE, 0xAD, 0xBE});
  receive(m);
  r.drain();
  Bytes rec = {0, 23, 0, 59, 0, 0, 0x3B, 0x50, 0, 0, 0, 0, 2, 0, 0x01, 0x2D, 0x00, 0x33, 0x2D, 0x0B, 0xDE, 0xAD, 0xBE};
  EXPECT_EQ(r.line, tracecodec::encode_frame(2, rec));
}

TEST(TraceService, LevelsHeaderOnlyWholeBodyAndTruncated) {
  struct Case {
    std::uint8_t flags, max_out;
    std::size_t body;
  } cases[] = {{0x81, 0, 0}, {0x82, 0, 20}, {0x83, 5, 20}, {0x83, 2, 8}, {0x80, 0, 99}};
  Rig r;
  for (auto c : cases) {
    a_tra0_TCTList[10].v_Flags = c.flags;
    a_tra0_TCTList[10].v_MaxOutputLengthSys = c.max_out;
    Msg m(51, 10, 0x0A11, body20());
    receive(m);
  }
  r.drain();
  auto recs = r.records();
  ASSERT_EQ(recs.size(), 4u);  // level 0 traces nothing
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(recs[i].kind, Kind::Rx);
    EXPECT_EQ(recs[i].data.size(), cases[i].body) << i;
    EXPECT_EQ(recs[i].out_point_level, cases[i].flags & 3) << i;
  }
  EXPECT_EQ(recs[2].data, body20());
}

TEST(TraceService, TraceAtSendingCarriesTheOutputLevelInBits3To2) {
  Rig r;
  a_tra0_TCTList[51].v_Flags = 0x80 | 0x08;  // MMI: whole body when sending
  Msg m(51, 45, 0x2D08, {1, 2});
  tra0_6TraceSysP2(m.h());
  a_tra0_TCTList[51].v_Flags = 0x80 | 0x04;  // header only
  tra0_6TraceSysP2(m.h());
  r.drain();
  auto recs = r.records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].kind, Kind::Tx);
  EXPECT_EQ(recs[0].out_point_level, 8);
  EXPECT_EQ(recs[0].data, (Bytes{1, 2}));
  EXPECT_EQ(recs[1].out_point_level, 4);
  EXPECT_TRUE(recs[1].data.empty());
}

TEST(TraceService, CipheringKeyNeverLeavesInASystemTrace) {
  Rig r;
  const Bytes kc = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  auto with_key = [&](Bytes head, const Bytes& tail) {
    head.insert(head.end(), kc.begin(), kc.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const Bytes zeros(8, 0);
  struct {
    std::uint16_t tx, rx, op;
    Bytes body, want;
  } cases[] = {
      // RR_NEW_LA_PARAM_REQ from MM: TMSI valid, TMSI, CKSN 3, Kc, forbidden LAI.
      {16, 3, 0x7280, with_key({1, 0xDE, 0xAD, 0xBE, 0xEF, 3}, {0, 0, 0, 0, 0}), {}},
      // RUN GSM ALGORITHM answer: index 3, SRES, Kc, reference and CKSN.
      {20, 16, 0x14C1, with_key({3, 0xA1, 0xA2, 0xA3, 0xA4}, {0, 2}), {}},
      // EF Kc (index 51) read and written: index, length 9, Kc, CKSN.
      {20, 16, 0x14C9, with_key({51, 9, 0}, {2}), {}},
      {16, 20, 0x14D0, with_key({51, 9, 0}, {2}), {}},
      // Another file's answer keeps its octets.
      {20, 16, 0x14C9, with_key({57, 9, 0}, {2}), with_key({57, 9, 0}, {2})},
  };
  cases[0].want = Bytes{1, 0xDE, 0xAD, 0xBE, 0xEF, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  cases[1].want = Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};  // SRES is secret too
  cases[2].want = Bytes{51, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  cases[3].want = cases[2].want;
  for (auto& c : cases) {
    for (std::uint16_t p : {c.tx, c.rx}) a_tra0_TCTList[p].v_Flags = 0x80 | 0x08 | 0x02;  // whole bodies both ways
    Msg m(c.tx, c.rx, c.op, c.body);
    receive(m);
    tra0_6TraceSysP2(m.h());
    EXPECT_EQ(Bytes(m.buf + 8, m.buf + 8 + c.body.size()), c.body);  // the message itself is untouched
  }
  r.drain();
  auto recs = r.records();
  ASSERT_EQ(recs.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < recs.size(); ++i) EXPECT_EQ(recs[i].data, cases[i / 2].want) << i;
  // Only part of the body traced: what is shown of the key is zero as well.
  a_tra0_TCTList[3].v_Flags = 0x80 | 0x03;  // level 3: at most 4 x v_MaxOutputLengthSys octets
  a_tra0_TCTList[3].v_MaxOutputLengthSys = 2;
  Msg m(16, 3, 0x7280, cases[0].body);
  receive(m);
  r.drain();
  recs = r.records();  // the whole line again
  ASSERT_EQ(recs.size(), 2 * std::size(cases) + 1);
  EXPECT_EQ(recs.back().data, (Bytes{1, 0xDE, 0xAD, 0xBE, 0xEF, 3, 0, 0}));
}

// The codes of a supplementary-service string typed in a dialling editor (GSM 02.30: the PIN and
// PUK procedures' fields, the barring password's change, a barring service's password) are zeros
// in the editor process's echo and confirmations; other texts show as typed. The digit keys' values
// are zeros in every key report, star and hash stay.
TEST(TraceService, TypedCodesAndDigitKeysNeverLeaveInASystemTrace) {
  Rig r;
  constexpr std::uint16_t kEdp = 55, kLook = 51, kKeys = 31;
  // A message of the editor process: its 4-octet header, `before` octets of the editor part, the text.
  auto editor = [](std::size_t before, const std::string& text) {
    Bytes b(4 + before, 0);
    b[4] = 9;  // some editor-part octet, kept
    b.insert(b.end(), text.begin(), text.end());
    b.resize(b.size() + 6, 0);  // the text's end and the rest of the field
    return b;
  };
  struct Case {
    std::uint16_t tx, rx, op;
    Bytes body, want;
  };
  std::vector<Case> cases;
  struct Text {
    const char *typed, *shown;  // '0' octets of `shown` that are '_' are zeros
  } texts[] = {
      {"**04*1234*5678*5678#", "**04*_______________"},
      {"**042*1111*2222*2222#", "**042*_______________"},
      {"**05*12345678*4321*4321#", "**05*___________________"},
      {"**052*87654321*1357*1357#", "**052*___________________"},
      {"**03*330*1111*2222*2222#", "**03*___________________"},
      {"**04*12", "**04*__"},  // as it is being typed
      {"*33*1357#", "*33*____#"},
      {"#330*2468*11#", "#330*____*11#"},
      {"**04", "**04"},                  // no field yet
      {"*21*0123456#", "*21*0123456#"},  // call forwarding: a number, no code
      {"*#06#", "*#06#"},
      {"0123456789", "0123456789"},
  };
  auto shown = [](const char* s) {
    std::string t = s;
    for (char& c : t)
      if (c == '_') c = 0;
    return t;
  };
  for (const Text& t : texts) {
    cases.push_back({kEdp, kLook, 0x370B, editor(18, t.typed), editor(18, shown(t.shown))});  // the echo
    cases.push_back({kEdp, kLook, 0x3719, editor(14, t.typed), editor(14, shown(t.shown))});  // opened
    cases.push_back({kEdp, kLook, 0x3721, editor(16, t.typed), editor(16, shown(t.shown))});  // state changed
  }
  // A dialling editor opened with a first text (type 2, not a password editor).
  Bytes open = editor(12, "**04*1234*5678*5678#"), open_want = editor(12, shown("**04*_______________"));
  open[4] = open_want[4] = 2;
  cases.push_back({kLook, kEdp, 0x3718, open, open_want});
  // The key reports: digit 7, key 0 (10), star, SEND; held; to the AT parser; the editor's to the look.
  cases.push_back({kKeys, kEdp, 0x1F02, {3, 7}, {3, 0}});
  cases.push_back({kKeys, kEdp, 0x1F02, {3, 10}, {3, 0}});
  cases.push_back({kKeys, kEdp, 0x1F02, {11, 0}, {11, 0}});
  cases.push_back({kKeys, kEdp, 0x1F02, {8, 0}, {8, 0}});
  cases.push_back({kKeys, kEdp, 0x1F03, {3, 1, 5}, {3, 1, 0}});
  cases.push_back({kKeys, kEdp, 0x1F04, {3, 2}, {3, 0}});
  cases.push_back({kKeys, 52, 0x1F0A, {3, 9, 0}, {3, 0, 0}});
  cases.push_back({kEdp, kLook, 0x375B, {0, 0, 0, 0, 3, 4}, {0, 0, 0, 0, 3, 0}});
  cases.push_back({kEdp, kLook, 0x375B, {0, 0, 0, 0, 3, 11}, {0, 0, 0, 0, 3, 11}});  // star, as digit 11
  cases.push_back({kEdp, kLook, 0x3763, {0, 0, 0, 0, 3, 6}, {0, 0, 0, 0, 3, 0}});
  cases.push_back({kEdp, kLook, 0x3753, {0, 0, 0, 0, 3, 0, 9, 1}, {0, 0, 0, 0, 3, 0, 0, 1}});
  cases.push_back({kEdp, kLook, 0x3753, {0, 0, 0, 0, 3, 0, 12, 1}, {0, 0, 0, 0, 3, 0, 12, 1}});  // hash
  for (auto& c : cases) {
    for (std::uint16_t p : {c.tx, c.rx}) a_tra0_TCTList[p].v_Flags = 0x80 | 0x08 | 0x02;  // whole bodies both ways
    Msg m(c.tx, c.rx, c.op, c.body);
    receive(m);
    tra0_6TraceSysP2(m.h());
    EXPECT_EQ(Bytes(m.buf + 8, m.buf + 8 + c.body.size()), c.body);  // the message itself is untouched
    r.drain();
  }
  const auto recs = r.records();
  ASSERT_EQ(recs.size(), 2 * cases.size());
  for (std::size_t i = 0; i < recs.size(); ++i)
    EXPECT_EQ(recs[i].data, cases[i / 2].want) << i << " op " << std::hex << cases[i / 2].op;
}

TEST(TraceService, EventSelectionAndExclusion) {
  t_TCTEntry e{};
  e.v_Flags = 0x40;
  e.a_SystemEventList[0] = 0x2360;
  EXPECT_FALSE(tra0_11IsTraceRequired(&e, 0x2360));
  EXPECT_TRUE(tra0_11IsTraceRequired(&e, 0x2361));
  e.v_Flags = 0x00;  // select
  EXPECT_TRUE(tra0_11IsTraceRequired(&e, 0x2360));
  EXPECT_FALSE(tra0_11IsTraceRequired(&e, 0x2361));
  e.v_Flags = 0x80;
  EXPECT_TRUE(tra0_11IsTraceRequired(&e, 0x1234));
  // Through the request, as the PC sets it.
  Rig r;
  request(TRA_SYS_ON_REQ, {24, 0, 1, 0x01, 0, 0});
  // t_tra_SelectEventReq in the handset's memory order: the list at body offset 6, u16 little-endian.
  request(TRA_SELECT_EVENT_REQ, {24, 0, 1, 1, 0, 0, 0x60, 0x23, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(a_tra0_TCTList[24].v_Flags & 0xC0, 0x40);
  for (std::uint16_t op : {0x2360, 0x2361, 0x2360, 0x1800}) {
    Msg m(21, 24, op, {});
    receive(m);
  }
  r.drain();
  auto recs = r.records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].traced_op, 0x2361);
  EXPECT_EQ(recs[1].traced_op, 0x1800);
}

TEST(TraceService, TimerExpiryRecordAndHistoryEntry) {
  Rig r;
  a_tra0_TCTList[10].v_Flags = 0x81;
  expire(0x000A0A16);
  r.drain();
  Bytes rec = {0, 16, 0, 59, 0, 0, 0x3B, 0x68, 0, 0, 0, 0, 0x00, 0x0A, 0x0A, 0x16};
  EXPECT_EQ(r.line, tracecodec::encode_frame(2, rec));
  EXPECT_EQ(tra0_15HistoryWord(v_HistoryTxRx, 0), 0xFFFF000Au);
  EXPECT_EQ(tra0_15HistoryWord(v_HistoryTypeLen, 0), 0x000A0A16u);
  EXPECT_EQ(tra0_15HistoryWord(v_HistoryMsgPtr, 0), 0u);
  // Task events leave neither a record nor a history entry.
  t_RtkObject ev{};
  ev.v_TypeOfObj = RTK_OBJ_EVENTS;
  tra0_7TraceSysP1(&ev);
  EXPECT_EQ(v_HistoryMsgIdx, 1u);
}

TEST(TraceService, SixtyFifthMessageOverwritesHistoryEntry0) {
  Rig r;
  for (std::uint16_t i = 0; i < 65; ++i) {
    Msg m(51, 45, static_cast<std::uint16_t>(0x2D00 + i), {});
    receive(m);
  }
  EXPECT_EQ(v_HistoryMsgIdx, 1u);
  EXPECT_EQ(tra0_15HistoryWord(v_HistoryTypeLen, 0), (0x2D00u + 64) << 16 | 8);
  EXPECT_EQ(tra0_15HistoryWord(v_HistoryTypeLen, 1), (0x2D00u + 1) << 16 | 8);
  EXPECT_EQ(tra0_15HistoryWord(v_HistoryTxRx, 0), 51u << 16 | 45);
  // Stored big-endian, as the dump to flash keeps it.
  EXPECT_EQ(v_HistoryTypeLen[0], 0x2D);
  EXPECT_EQ(v_HistoryTypeLen[1], 0x40);
}

TEST(TraceService, ApplicationTraceTextPartDataPartAndLimit) {
  Rig r;
  const std::uint8_t text[] = {'A', 'B', 0x04, 'C', 0};
  tra1_2TraceApplOutput(10, 0, 255, text, 3, "xyz");  // application traces off: nothing
  request(TRA_APPL_ON_REQ, {10, 0, 1, 1, 1});         // on, at most 4 data bytes
  tra1_2TraceApplOutput(10, 2, 255, text, 6, "123456");
  tra1_2TraceApplOutput(10, 0, 7, text, 2, "hi");  // code other than 255: no text part
  r.drain();
  auto recs = r.records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].text, (Bytes{'A', 'B', 0x04}));
  EXPECT_EQ(recs[0].data, (Bytes{'1', '2', '3', '4'}));
  EXPECT_EQ(recs[0].appl_process, 10);
  EXPECT_EQ(recs[0].appl_instance, 2);
  EXPECT_EQ(recs[1].code, 7);
  EXPECT_TRUE(recs[1].text.empty());
  auto f = r.frames();
  // Header, frame number 0, code 255, process 10, instance 2, 0, then the parts.
  Bytes want = {0, 23, 0, 59, 0, 0, 0x3B, 0x58, 0, 0, 0, 0, 255, 10, 2, 0, 'A', 'B', 4, '1', '2', '3', '4'};
  EXPECT_EQ(f[0], tracecodec::encode_frame(2, want));
}

TEST(TraceService, PrintfTraceIsFormattedAndCut) {
  Rig r;
  request(TRA_APPL_ON_REQ, {33, 0, 1, 0, 0});
  tra1_3trace(33, "battery %d mV, %s", 3800, "ok");
  std::string longer(1500, 'x');
  tra1_3trace(33, "%s", longer.c_str());
  r.drain();
  auto recs = r.records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(std::string(recs[0].data.begin(), recs[0].data.end()), "battery 3800 mV, ok");
  EXPECT_EQ(recs[1].data.size(), 999u);
}

TEST(TraceService, TargetConfigurationPacksTheTableTwoEntriesAByte) {
  Rig r;
  request(TRA_SYS_ON_REQ, {2, 0, 1, 0x05, 0, 0});  // MAC in and out
  request(TRA_APPL_ON_REQ, {3, 0, 1, 0, 0});       // RR application traces
  request(TRA_START_PROC_TRACE, {3, 122});
  r.drain();
  auto recs = r.records();
  ASSERT_EQ(recs.back().kind, Kind::Config);
  auto f = r.frames().back();
  const std::uint8_t* tct = f.data() + 4 + 8 + 10;
  EXPECT_EQ(tct[1], 0x3C);   // entries 2 (in+out) and 3 (appl + marked)
  EXPECT_EQ(tct[61], 0x80);  // entry 122 marked, high nibble; low nibble of byte 61 is 0
  EXPECT_EQ(f.size(), 5u + 8 + 104);
  EXPECT_EQ(recs.back().nibbles[2], 3);
  EXPECT_EQ(recs.back().nibbles[3], 0xC);
}

TEST(TraceService, RequestsChangeTheTable) {
  Rig r;
  request(TRA_SYS_ON_REQ, {45, 0, 1, 0x0B, 7, 9});
  EXPECT_EQ(a_tra0_TCTList[45].v_Flags, 0x8B);
  EXPECT_EQ(a_tra0_TCTList[45].v_MaxInputLengthSys, 7);
  EXPECT_EQ(a_tra0_TCTList[45].v_MaxOutputLengthSys, 9);
  request(TRA_APPL_ON_REQ, {45, 0, 1, 1, 6});
  EXPECT_EQ(a_tra0_TCTList[45].v_Flags, 0x9B);
  request(TRA_SYS_OFF_REQ, {45, 0, 1});
  EXPECT_EQ(a_tra0_TCTList[45].v_Flags, 0x90);
  request(TRA_APPL_OFF_REQ, {45, 0, 1});
  EXPECT_EQ(a_tra0_TCTList[45].v_Flags, 0x80);
  EXPECT_EQ(a_tra0_TCTList[45].v_MaxOutputLengthAppl, 0);
  Bytes all;
  for (int p = 0; p < 3; ++p) all.insert(all.end(), {0x15, 1, 2, 3});
  request(TRA_SYS_APPL_ON_REQ, all);
  EXPECT_EQ(a_tra0_TCTList[1].v_Flags, 0x95);
  EXPECT_EQ(a_tra0_TCTList[1].v_MaxOutputLengthAppl, 3);
  EXPECT_EQ(a_tra0_TCTList[3].v_Flags, 0x80);
  request(TRA_GLOBALVAR_CFG, {});
  request(TRA_OFF_REQ, {});
  for (const auto& e : a_tra0_TCTList) EXPECT_EQ(e.v_Flags, 0x80);
}

TEST(TraceService, VersionRecordThenConfiguration) {
  Rig r;
  request(TRA_VERSION_REQ, {});
  r.drain();
  auto recs = r.records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].kind, Kind::Version);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(recs[0].text.data())),
            "@(#) |  |  |  | F840000000118000 | HW1.0 | dspVxxxx");
  EXPECT_EQ(recs[1].kind, Kind::Config);
}

TEST(TraceService, ProcessTraceRecordWithOverflowMark) {
  Rig r;
  request(TRA_START_PROC_TRACE, {51});
  tra5_1PrepareProcTrace(0x0133);
  for (std::uint32_t i = 0; i < 35; ++i) tra5_3AddEntry(0xA0000000u + i);
  tra5_1PrepareProcTrace(0x002D);  // the next process runs: the record goes out
  tra5_3AddEntry(7);
  request(TRA_END_PROC_TRACE, {});
  r.drain();
  auto recs = r.records();
  std::vector<tracecodec::Record> procs;
  for (auto& x : recs)
    if (x.kind == Kind::ProcTrace) procs.push_back(x);
  ASSERT_EQ(procs.size(), 2u);
  EXPECT_EQ(procs[0].proc_identity, 0x0133);
  ASSERT_EQ(procs[0].entries.size(), 31u);
  EXPECT_EQ(procs[0].entries[29], 0xA000001Du);
  EXPECT_EQ(procs[0].entries[30], 0xFFFFFFFFu);
  EXPECT_EQ(procs[0].msg_length, 136);
  EXPECT_EQ(procs[1].entries, (std::vector<std::uint32_t>{7}));
  EXPECT_EQ(a_tra0_TCTList[51].v_Flags & TRA_FLAG_PROC_MARK, 0);
}

TEST(TraceService, MalformedAndUnknownRequestsAreRefusedWithoutRestart) {
  Rig r;
  request(0x3B40, {});  // no such request
  EXPECT_EQ(din3ErrorCode, TRA_ERR_UNKNOWN_REQUEST);
  request(TRA_SYS_ON_REQ, {45, 0});  // too short
  EXPECT_EQ(din3ErrorCode, 0x01030301u);
  EXPECT_EQ(a_tra0_TCTList[45].v_Flags, 0x80);
  request(TRA_SYS_ON_REQ, {200, 0, 1, 3, 0, 0});  // no such process
  EXPECT_EQ(din3ErrorCode, 0x01030302u);
  // Each refusal is a non-blocking error record on the trace link.
  r.drain();
  std::vector<std::uint32_t> codes;
  for (const auto& x : r.records())
    if (x.kind == Kind::Error && x.error_type == 2) codes.push_back(x.value);
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{0x01030300, 0x01030301, 0x01030302}));
}

// The data-cable answer is bit 4 of the environment manager's device status
// (charger, ear jack, jig, data, car kit, hand strap, cradle from bit 7 down).
TEST(TraceService, DataCableIsTheDeviceStatusDataBit) {
  const t_env_DeviceStatus kept = s_env_DeviceStatus;
  s_env_DeviceStatus.v_Flags = 0x10;
  EXPECT_TRUE(GetDT_Cable());
  s_env_DeviceStatus.v_Flags = static_cast<std::uint8_t>(~0x10);
  EXPECT_FALSE(GetDT_Cable());
  s_env_DeviceStatus.v_Flags = 0;
  EXPECT_FALSE(GetDT_Cable());
  s_env_DeviceStatus = kept;
}

// Bodies cross the link in the handset's memory order (little-endian) in both
// directions; the fields the trace service composes are big-endian.
TEST(TraceService, BodiesGoAsTheyLieInMemoryRecordFieldsBigEndian) {
  Rig r;
  // A select request: the list read at body offset 6, little-endian; a short body is refused.
  request(TRA_SYS_ON_REQ, {30, 0, 1, 0x02, 0, 0});
  request(TRA_SELECT_EVENT_REQ, {30, 0, 1, 0, 0, 0, 0x34, 0x12, 0x00, 0x18, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(a_tra0_TCTList[30].a_SystemEventList[0], 0x1234);
  EXPECT_EQ(a_tra0_TCTList[30].a_SystemEventList[1], 0x1800);
  din3ErrorCode = 0;
  request(TRA_SELECT_EVENT_REQ, {30, 0, 1, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0});  // 15 bytes
  EXPECT_EQ(din3ErrorCode, 0x01030301u);
  EXPECT_EQ(a_tra0_TCTList[30].a_SystemEventList[0], 0x1234);
  // A traced message whose body holds the u16 0x1234 and the u32 0x11223344.
  const std::uint16_t u16 = 0x1234;
  const std::uint32_t u32 = 0x11223344;
  Bytes b(6);
  std::memcpy(b.data(), &u16, 2);
  std::memcpy(b.data() + 2, &u32, 4);
  Msg m(21, 30, 0x1234, b);
  receive(m);
  // An application trace with a u32 as its data part.
  request(TRA_APPL_ON_REQ, {30, 0, 1, 0, 0});
  tra1_2TraceApplOutput(30, 1, 9, nullptr, 4, &u32);
  r.drain();
  auto f = r.frames();
  ASSERT_EQ(f.size(), 3u);  // the refusal's error record first
  // System trace: header, frame number, level 2, reserved, transmitter 21, receiver 30,
  // operation 0x1234 (big-endian), then the body as it lay in memory.
  Bytes sys = {0, 26, 0,  59, 0,  1,    0x3B, 0x50, 0,    0,    0,    0,    2,
               0, 0,  21, 0,  30, 0x12, 0x34, 0x34, 0x12, 0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(f[1], tracecodec::encode_frame(2, sys));
  // Application trace: code 9, fill bytes process 30, instance 1, 0, then the data as it lay in memory.
  Bytes appl = {0, 20, 0, 59, 0, 2, 0x3B, 0x58, 0, 0, 0, 0, 9, 30, 1, 0, 0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(f[2], tracecodec::encode_frame(2, appl));
  auto recs = r.records();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(tracecodec::body_u16(recs[1].data, 0), 0x1234);
  EXPECT_EQ(tracecodec::body_u32(recs[1].data, 2), 0x11223344u);
  EXPECT_EQ(tracecodec::body_u32(recs[2].data, 0), 0x11223344u);
}

}  // namespace
