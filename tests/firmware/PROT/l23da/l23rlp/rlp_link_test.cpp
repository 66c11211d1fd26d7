// The radio link protocol (process 4 in task 3) under the data service manager (process 29 in
// task 11), against the network's RLP peer (board::NetRlp) through 20 ms DSP blocks at interrupt
// level; a test task plays call control's router, the AT side and the data user (the DSM's
// buffers). Frames are checked by a decoder of the test's own, built from a table of GSM 04.22's
// header fields, independent of the peer's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board/net_rlp.h"
#include "dsm_rig.h"
#include "dsp_block.h"
#include "l23rlp.h"
#include "../../../../../firmware/PROT/l23da/l23rlp/srce/rlppriv.h"

namespace {

using namespace dsm_rig;

// 9,600 bit/s, 8N1, non-transparent, UDI (GSM 04.08 10.5.4.5).
const V kNonTransparent9600 = {7, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA0};

t_FsmCtx g_RlpCtx;
const t_ProcessDescriptor kRlpProc[] = {{{.p_Fsm = &g_RlpCtx}, s_rlp_Close, RTK_PROCESS_FSM, PROCESS_RLP}};
const t_TaskDescriptor kRlpTaskDesc = {kRlpProc, RLP_TASK, RLP_TASK, 1};

void RlpBody() {
  rlp0_01Init();
  Rtk05_1RunProcess(&kRlpTaskDesc);
}

// The DSM and the RLP as processes, the scenario in the peers' task.
void RunLink(std::function<void()> scenario) {
  g_scenarioEnded = false;
  proc_rig::Run(std::move(scenario), {{RLP_TASK, 70, RlpBody}, {kDsmTask, 60, DsmBody}, {kPeerTask, 50, PeerBody}}, [] {
    kh::bind(PROCESS_DSM, &kDsmTaskDesc, 0);
    kh::bind(PROCESS_RLP, &kRlpTaskDesc, 0);
    for (u8 p : {PROCESS_CMR, PROCESS_FAX, PROCESS_ATPCTM, PROCESS_DCM, PROCESS_MMI, PROCESS_MIS})
      kh::bind(p, &kPeerTaskDesc, 0);
    g_DsmCtx = t_FsmCtx{};
    g_RlpCtx = t_FsmCtx{};
    g_taken.clear();
    rap1_7Init();
  });
  dsp_block::stop();
  EXPECT_TRUE(g_scenarioEnded) << "the scenario did not end";
}

// ---- The test's own frame decoder: a table of header fields -------------------------------------
struct Field {
  const char* name;
  unsigned shift, width;
};
constexpr Field kFields[] = {{"C/R", 0, 1}, {"S", 1, 2}, {"N(S)", 3, 6}, {"P/F", 9, 1}, {"N(R)", 10, 6}, {"M", 10, 5}};
unsigned Get(unsigned h, const char* name) {
  for (const Field& f : kFields)
    if (std::string(f.name) == name) return (h >> f.shift) & ((1u << f.width) - 1);
  return ~0u;
}
const std::map<unsigned, std::string> kUCodes = {{0, "UI"},  {3, "DM"},    {7, "SABM"}, {8, "DISC"},
                                                 {12, "UA"}, {15, "NULL"}, {23, "XID"}, {28, "TEST"}};
const char* const kSNames[] = {"RR", "RNR", "REJ", "SREJ"};
// The same naming as RlpFrame::name(), built from the table.
std::string TableName(const u8* frame) {
  const unsigned h = frame[0] | (frame[1] << 8);
  const unsigned cr = Get(h, "C/R"), pf = Get(h, "P/F"), ns = Get(h, "N(S)");
  std::string n;
  if (ns == 63) {
    auto it = kUCodes.find(Get(h, "M"));
    n = (it == kUCodes.end() ? "U?" : it->second) + (cr ? " cmd" : " rsp");
  } else {
    if (ns < 62) n = "I " + std::to_string(ns) + " ";
    n += std::string(kSNames[Get(h, "S")]) + (cr ? " cmd" : " rsp") + " N(R)=" + std::to_string(Get(h, "N(R)"));
  }
  if (pf) n += cr ? " P" : " F";
  return n;
}

// N(S) of an I+S frame the handset sent, or -1 for other frames.
int SentNs(const std::array<u8, 27>& f) {
  const unsigned h = f[0] | (f[1] << 8);
  const unsigned ns = Get(h, "N(S)");
  return ns < 62 ? static_cast<int>(ns) : -1;
}

board::RlpFrame U(std::uint8_t code, std::uint8_t cr, std::uint8_t pf) {
  board::RlpFrame f;
  f.code = code;
  f.cr = cr;
  f.pf = pf;
  return f;
}
board::RlpFrame I(int ns, int nr, const char* text) {
  board::RlpFrame f;
  f.kind = board::RlpFrame::kIS;
  f.cr = 1;
  f.ns = static_cast<std::uint8_t>(ns % 62);
  f.nr = static_cast<std::uint8_t>(nr % 62);
  const std::size_t n = std::strlen(text);
  f.info[0] = static_cast<u8>(n);
  std::memcpy(&f.info[1], text, n);
  f.info[1 + n] = 31;
  return f;
}
void SendToRlp(u16 op, const V& body = {}) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_DSM), Rtk_Identity(0, PROCESS_RLP), op,
                          proc_rig::NewMessage(PROCESS_DSM, PROCESS_RLP, op, body));
}

// ---- The network side -----------------------------------------------------------------------------
struct Net {
  board::NetRlp peer;
  std::vector<std::array<u8, 27>> up_frames;  // every frame the handset sent, raw
  std::vector<u8> to_remote;
  std::function<void(const dsp_block::Area&)> watch;
};
Net* g_net = nullptr;

dsp_block::Channel Chan(unsigned loss = 0, unsigned dup = 0, std::uint32_t seed = 5) {
  dsp_block::Channel c;
  c.network_sends = [](dsp_block::Area& rx) { g_net->peer.downlink_block(rx); };
  c.network_receives = [](const dsp_block::Area& tx) {
    if (tx[1] & 1) {
      std::array<u8, 27> f;
      std::memcpy(f.data(), tx.data() + 2, 27);
      g_net->up_frames.push_back(f);
    }
    if (g_net->watch) g_net->watch(tx);
    g_net->peer.uplink_block(tx);
  };
  c.down_loss = c.up_loss = loss;
  c.down_dup = c.up_dup = dup;
  c.seed = seed;
  return c;
}

bool Has(const std::vector<Sent>& sent, u16 op) { return proc_rig::Find(sent, op) != nullptr; }

// Opens the non-transparent call and waits (at most 5 s) for the connection on the AT side.
std::vector<Sent> Open(Net& net, unsigned loss = 0, unsigned dup = 0) {
  net.peer.to_remote = [&net](const std::uint8_t* d, std::size_t n) {
    net.to_remote.insert(net.to_remote.end(), d, d + n);
  };
  dsp_block::start(Chan(loss, dup));
  Send(PROCESS_CMR, DSM_OPEN_REQ, OpenBody(1, kNonTransparent9600));
  std::vector<Sent> all;
  for (int i = 0; i < 50 && !Has(all, DSM_CONNECT_IND); ++i) {
    Wait(11);
    for (auto& s : TakeSent()) all.push_back(s);
  }
  return all;
}

// The characters waiting in the downlink buffer.
std::string Downlink() {
  u8 buf[512];
  const u16 n = dsm3_01ReadData(buf, sizeof buf, DSM_BUFFER_TYPE_DN);
  return std::string(reinterpret_cast<const char*>(buf), n);
}

// Opens the call and lets the first fields pass (the network's lines), the downlink emptied.
bool Connected(Net& net) {
  if (!Has(Open(net), DSM_CONNECT_IND)) return false;
  Wait(11);
  Downlink();
  return true;
}

// Closes the call (everything still sent is dropped).
void Hangup() {
  Send(PROCESS_CMR, DSM_CLOSE_REQ, {1, DSM_CLOSE_ALL});
  Wait(30);
  TakeSent();
}

TEST(RlpLink, CallConnectsThroughXidAndSabmAndTheLinesComeOn) {
  Net net;
  g_net = &net;
  RunLink([&] {
    const auto sent = Open(net);
    const Sent* cnf = proc_rig::Find(sent, DSM_OPEN_CNF);
    ASSERT_NE(cnf, nullptr);
    EXPECT_EQ(cnf->body, (V{1, DSM_RESULT_OK}));
    EXPECT_TRUE(Has(sent, DSM_CONNECT_IND));
    EXPECT_TRUE(net.peer.connected());
    Hangup();
  });
}

// Every frame kind the handset sends, as header octets (with the P/F bit the exchange gives it).
TEST(RlpLink, HeaderOctetsOfTheFramesTheHandsetSends) {
  Net net;
  g_net = &net;
  net.peer.keep_log(true);
  RunLink([&] {
    Open(net);
    net.peer.propose_xid({0, 100, 100, 48, 6, 8});  // answered by an XID response
    Wait(11);
    ASSERT_NE(vp_RlpVar, nullptr);
    EXPECT_EQ(vp_RlpVar->v_RvdW, 61);  // and the link works with 61 both ways
    EXPECT_EQ(vp_RlpVar->v_SndW, 61);
    net.peer.inject(U(28, 1, 1));  // TEST command: a TEST response with F=1
    Wait(11);
    SendToRlp(RLP_DISCONNECT_REQ);  // DISC with P=1, answered by the peer's UA
    Wait(11);
    net.peer.inject(U(8, 1, 1));  // the network's DISC in Adma: UA with F=1
    Wait(11);
    SendToRlp(RLP_DEACTIVATE_REQ);
    Wait(2);
    net.peer.inject(U(7, 1, 1));  // a SABM in Admi: DM with F=1
    Wait(11);
    TakeSent();
    Hangup();
  });
  struct Row {
    const char* frame;
    u8 first, second;
  };
  const Row rows[] = {{"NULL", 0xF8, 0x3D},     {"XID command P=1", 0xF9, 0x5F},
                      {"SABM P=1", 0xF9, 0x1F}, {"XID response F=1", 0xF8, 0x5F},
                      {"UA F=1", 0xF8, 0x33},   {"TEST response F=1", 0xF8, 0x73},
                      {"DISC P=1", 0xF9, 0x23}, {"DM F=1", 0xF8, 0x0F}};
  for (const Row& r : rows) {
    bool seen = false;
    for (const auto& f : net.up_frames) seen = seen || (f[0] == r.first && f[1] == r.second);
    EXPECT_TRUE(seen) << r.frame;
  }
  // The handset's XID answer carries window 61 for the network's 100.
  EXPECT_EQ(net.peer.handset_xid().iwf_to_ms, 61);
  EXPECT_EQ(net.peer.handset_xid().ms_to_iwf, 61);
  // The peer's decoder and the test's table agree on every frame seen.
  for (const auto& f : net.up_frames) {
    board::RlpFrame d;
    ASSERT_TRUE(board::rlp_decode(f.data(), d));
    EXPECT_EQ(d.name(), TableName(f.data()));
  }
  // And on every frame the peer sent (its encoder checked by the table).
  ASSERT_FALSE(net.peer.sent().empty());
  for (const board::RlpFrame& f : net.peer.sent()) {
    u8 octets[27];
    board::rlp_encode(f, octets);
    EXPECT_EQ(TableName(octets), f.name());
  }
}

// After the UA the handset sends RR S frames, no I+S frame, until the network's first RR.
TEST(RlpLink, NoInformationBeforeTheNetworksFirstRr) {
  Net net;
  g_net = &net;
  std::size_t sabm_at = 0;
  RunLink([&] {
    net.watch = [&](const dsp_block::Area& tx) {
      if ((tx[1] & 1) && tx[2] == 0xF9 && tx[3] == 0x1F && sabm_at == 0) {
        sabm_at = net.up_frames.size();
        for (int i = 0; i < 15; ++i) net.peer.inject(U(15, 0, 0));  // NULL frames after the UA
      }
    };
    ASSERT_TRUE(Connected(net));
    Hangup();
  });
  ASSERT_GT(sabm_at, 0u);
  std::size_t first_i = 0;
  for (std::size_t i = sabm_at; i < net.up_frames.size() && first_i == 0; ++i)
    if (SentNs(net.up_frames[i]) >= 0) first_i = i;
  ASSERT_GT(first_i, 0u) << "the handset's status field never went out";
  // UA, 15 NULL frames, then the RR: 16 blocks at least.
  EXPECT_GE(first_i - sabm_at, 16u);
  int rrs = 0;
  for (std::size_t i = sabm_at; i < first_i; ++i) {
    const std::string n = TableName(net.up_frames[i].data());
    EXPECT_TRUE(n == "RR cmd N(R)=0" || n == "NULL rsp") << n;
    rrs += n == "RR cmd N(R)=0";
  }
  EXPECT_GE(rrs, 14);
}

// With N2 = 6 an unanswered SABM goes out 7 times, then the link fails (the open is refused).
TEST(RlpLink, UnansweredSabmIsSentSevenTimes) {
  Net net;
  g_net = &net;
  RunLink([&] {
    net.watch = [&](const dsp_block::Area& tx) {
      if ((tx[1] & 1) && tx[2] == 0xF9 && tx[3] == 0x1F) net.peer.mute(true);
    };
    const auto sent = Open(net);
    const Sent* cnf = proc_rig::Find(sent, DSM_OPEN_CNF);
    ASSERT_NE(cnf, nullptr);
    EXPECT_EQ(cnf->body, (V{1, DSM_RESULT_ERROR}));
    TakeSent();
  });
  int sabms = 0;
  for (const auto& f : net.up_frames) sabms += f[0] == 0xF9 && f[1] == 0x1F;
  EXPECT_EQ(sabms, 7);
}

int Count(const Net& net, std::size_t from, u8 first, u8 second_mask, u8 second) {
  int n = 0;
  for (std::size_t i = from; i < net.up_frames.size(); ++i)
    n += net.up_frames[i][0] == first && (net.up_frames[i][1] & second_mask) == second;
  return n;
}

// A TEST command twice with the same header is passed on once (one response); with another frame
// between them, twice.
TEST(RlpLink, ARepeatedHeaderIsPassedOnOnce) {
  struct Case {
    bool null_between;
    int responses;
  };
  for (const Case c : {Case{false, 1}, Case{true, 2}}) {
    Net net;
    g_net = &net;
    RunLink([&] {
      ASSERT_TRUE(Has(Open(net), DSM_CONNECT_IND));
      const std::size_t from = net.up_frames.size();
      net.peer.inject(U(28, 1, 1));
      if (c.null_between) net.peer.inject(U(15, 0, 0));
      net.peer.inject(U(28, 1, 1));
      Wait(11);
      EXPECT_EQ(Count(net, from, 0xF8, 0xFF, 0x73), c.responses) << "NULL between: " << c.null_between;
      Hangup();
    });
  }
}

// Out-of-sequence frames raise one REJ until TRCVR (53 ticks) expires; an I frame whose N(R)
// acknowledges what was never sent is ignored entirely.
TEST(RlpLink, OutOfSequenceFramesRaiseOneRejUntilTrcvr) {
  Net net;
  g_net = &net;
  RunLink([&] {
    ASSERT_TRUE(Connected(net));
    const std::size_t from = net.up_frames.size();
    // The handset's V(R) is the peer's V(S), its V(S) the peer's V(R).
    const u8 vr = net.peer.vs(), vs = net.peer.vr();
    net.peer.inject(I(vr + 4, vs, "five"));
    net.peer.inject(I(vr + 5, vs, "six"));
    net.peer.inject(I(vr + 6, vs, "seven"));
    Wait(20);
    // REJ as an S command or in an I+S frame (S = 2 in bits 1-2 of the first octet).
    int rejs = 0;
    for (std::size_t i = from; i < net.up_frames.size(); ++i) rejs += ((net.up_frames[i][0] >> 1) & 3) == 2;
    EXPECT_EQ(rejs, 1);
    EXPECT_EQ(Downlink(), "");
    Wait(60);  // TRCVR has run out
    net.peer.inject(I(vr + 8, vs, "nine"));
    Wait(11);
    rejs = 0;
    for (std::size_t i = from; i < net.up_frames.size(); ++i) rejs += ((net.up_frames[i][0] >> 1) & 3) == 2;
    EXPECT_EQ(rejs, 2);
    // In sequence but acknowledging frames the handset never sent: ignored.
    net.peer.inject(I(vr, vs + 20, "bad"));
    Wait(11);
    EXPECT_EQ(Downlink(), "");
    EXPECT_TRUE(proc_rig::g_nonBlocking.size() > 0);
    net.peer.inject(I(vr, vs, "good"));
    Wait(11);
    EXPECT_EQ(Downlink(), "good");
    Hangup();
  });
}

// After the network's SREJ with N(R) = k the handset sends frame k again, before anything else.
TEST(RlpLink, SrejAsksForThatOneFrameNext) {
  Net net;
  g_net = &net;
  RunLink([&] {
    ASSERT_TRUE(Connected(net));
    const u8 first = net.peer.vr();  // the handset's next N(S)
    net.peer.mute(true);             // nothing acknowledged meanwhile
    const std::string text(100, 'x');
    dsm3_02WriteData(reinterpret_cast<const u8*>(text.data()), 100, DSM_BUFFER_TYPE_UP);
    Wait(22);
    int top = -1;
    for (const auto& f : net.up_frames) top = std::max(top, SentNs(f));
    ASSERT_GE(rlp_Distance(first, static_cast<u8>(top)), 3);
    const u8 k = static_cast<u8>((first + 2) % 62);
    net.peer.mute(false);
    board::RlpFrame srej;
    srej.kind = board::RlpFrame::kS;
    srej.s = 3;
    srej.cr = 1;
    srej.nr = k;
    net.peer.inject(srej);
    const std::size_t from = net.up_frames.size();
    Wait(11);
    int next = -1;
    for (std::size_t i = from; i < net.up_frames.size() && next < 0; ++i)
      if (SentNs(net.up_frames[i]) >= 0 &&
          rlp_Distance(first, static_cast<u8>(SentNs(net.up_frames[i]))) <= rlp_Distance(first, static_cast<u8>(top)))
        next = SentNs(net.up_frames[i]);
    EXPECT_EQ(next, k);
    Hangup();
  });
}

// A DM answering the SABM of a reset ends in Error, without a UA; the DSM's second reset fails the
// same way and the AT side is told the link is gone.
TEST(RlpLink, DmInPenResetReqIsAnErrorWithoutUa) {
  Net net;
  g_net = &net;
  RunLink([&] {
    ASSERT_TRUE(Has(Open(net), DSM_CONNECT_IND));
    const std::size_t from = net.up_frames.size();
    net.peer.answer_sabm_with_dm(true);
    SendToRlp(RLP_RESET_REQ);
    std::vector<Sent> sent;
    for (int i = 0; i < 5; ++i) {
      Wait(11);
      for (auto& s : TakeSent()) sent.push_back(s);
    }
    EXPECT_GE(Count(net, from, 0xF9, 0xFF, 0x1F), 1) << "SABM";
    EXPECT_EQ(Count(net, from, 0xF8, 0xFD, 0x31), 0) << "UA";
    EXPECT_TRUE(Has(sent, DSM_DISCONNECT_IND));
    Hangup();
  });
}

// Relay fields: a status change alone is sent; a break from the data user reaches the network as
// address 29; address 30 at the third octet carries the 22 octets after it.
TEST(RlpLink, RelayFieldsCarryDataAndBreaks) {
  Net net;
  g_net = &net;
  RunLink([&] {
    ASSERT_TRUE(Connected(net));
    // A status change alone forces a field: the user's SB off reaches the network as X (and SB) 1.
    EXPECT_EQ(net.peer.handset_x(), 0);
    const t_dsm_StatusParam off{0, 1, 1, 0};
    dsm5_02WriteFlow(&off);
    Wait(22);
    EXPECT_EQ(net.peer.handset_x(), 1);
    const t_dsm_StatusParam brk{0, 0, 0, 1};
    const u8 before[] = {'u', 'p'}, after[] = {'!'};
    dsm3_02WriteData(before, 2, DSM_BUFFER_TYPE_UP);
    dsm5_02WriteFlow(&brk);
    // The buffer reports a break once a read reaches it: it needs data behind it.
    dsm3_02WriteData(after, 1, DSM_BUFFER_TYPE_UP);
    Wait(33);
    EXPECT_EQ(net.peer.breaks_received(), 1u);
    ASSERT_GE(net.to_remote.size(), 3u);
    EXPECT_EQ(std::string(net.to_remote.end() - 3, net.to_remote.end()), "up!");
    // (Injected last: the peer's own numbering does not know of this frame.)
    board::RlpFrame f = I(net.peer.vs(), net.peer.vr(), "");
    f.info.fill(0);
    f.info[2] = 30;
    for (int i = 3; i < 25; ++i) f.info[i] = static_cast<u8>('a' + i - 3);
    net.peer.inject(f);
    Wait(11);
    EXPECT_EQ(Downlink(), "abcdefghijklmnopqrstuv");
    Hangup();
  });
}

// A transfer both ways through the DSM's buffers (the data user's side): every character arrives
// once and in order; answers the simulated seconds the slower direction took.
double Transfer(Net& net, std::size_t size) {
  std::vector<u8> up(size), down(size);
  for (std::size_t i = 0; i < size; ++i) {
    up[i] = static_cast<u8>(i * 7 + i / 251);
    down[i] = static_cast<u8>(i * 13 + i / 241 + 1);
  }
  std::vector<u8> got;
  std::size_t up_at = 0, down_at = 0;
  const std::uint32_t start = dsp_block::blocks();
  std::uint32_t up_done = 0, down_done = 0;
  for (int step = 0; step < 40000 && (up_done == 0 || down_done == 0); ++step) {
    if (up_at < size)
      up_at += dsm3_02WriteData(up.data() + up_at, static_cast<u16>(std::min<std::size_t>(512, size - up_at)),
                                DSM_BUFFER_TYPE_UP);
    {
      const t_RtkStatusWord w = mc_rtk_save_disable_int();
      if (down_at < size) down_at += net.peer.from_remote(down.data() + down_at, size - down_at);
      mc_rtk_restore_int(w);
    }
    u8 buf[512];
    for (u16 n; (n = dsm3_01ReadData(buf, sizeof buf, DSM_BUFFER_TYPE_DN)) > 0;) got.insert(got.end(), buf, buf + n);
    if (up_done == 0 && net.to_remote.size() >= size) up_done = dsp_block::blocks();
    if (down_done == 0 && got.size() >= size) down_done = dsp_block::blocks();
    Wait(2);
    TakeSent();
  }
  EXPECT_EQ(net.to_remote, up) << "uplink: " << net.to_remote.size() << " of " << size;
  EXPECT_EQ(got, down) << "downlink: " << got.size() << " of " << size;
  const std::uint32_t end = std::max(up_done, down_done);
  std::printf("transfer of %zu octets each way: %.1f s uplink, %.1f s downlink (simulated), %zu frames up\n", size,
              (up_done - start) * 0.020, (down_done - start) * 0.020, net.up_frames.size());
  return end == 0 ? 0.0 : (end - start) * 0.020;
}

// 5 % of the blocks lost and 1 % repeated (in place of the next one) both ways.
TEST(RlpLink, HundredKilobytesBothWaysIntactWithFivePercentFrameLoss) {
  Net net;
  g_net = &net;
  RunLink([&] {
    ASSERT_TRUE(Has(Open(net, 50, 10), DSM_CONNECT_IND));
    const double s = Transfer(net, 100'000);
    EXPECT_GT(s, 0.0);
    Hangup();
  });
}

TEST(RlpLink, WithoutLossTheUserRateReachesTheNominal960CharactersPerSecond) {
  Net net;
  g_net = &net;
  RunLink([&] {
    ASSERT_TRUE(Has(Open(net), DSM_CONNECT_IND));
    constexpr std::size_t kSize = 30'000;
    const double s = Transfer(net, kSize);
    ASSERT_GT(s, 0.0);
    EXPECT_GE(kSize / s, 0.95 * 960) << kSize / s << " characters/s";
    Hangup();
  });
}

}  // namespace
