// The link entity of SAPI 3 on the booted handset with layer 1 and the DSP running (l1_rig):
// SNDCP (28), GMM (17) and the CM router (21) recorded and played by the test, the RLC uplink
// recorded as l1_rig does and its send reports given in its own task, the network's frames
// handed to LLC management's entry function in the RLC downlink's task. XID negotiation,
// establishment and release, and acknowledged transfer (3GPP TS 44.064 8.5-8.9); every frame the
// handset builds is read by tshark's LLC dissector, which checks its FCS.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/net_sgsn.h"
#include "dmm.h"
#include "gmm_proc.h"
#include "l1_rig.h"
#include "l23lint.h"
#include "l23llc.h"
#include "l23rlcup.h"
#include "llc_sapi3.h"
#include "llcif.h"
#include "power_rig.h"
#include "tshark.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kGmm = 17, kLlm = 15, kCmr = 21, kRlu = 6, kRld = 7, kSn = 28, kLl = 14;
constexpr std::uint32_t kTlli = 0xC0A1B2C3;
// Long enough for the DSP to run the frame jobs a received frame causes (one per frame sent).
constexpr unsigned kJobs = 250;
const std::uint8_t kKc[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

// A network frame (address first) with its FCS.
Bytes Fcs(Bytes f) {
  const std::uint32_t fcs = board::llc::fcs(f.data(), f.size());
  for (int k = 0; k < 3; ++k) f.push_back(static_cast<std::uint8_t>(fcs >> (8 * k)));
  return f;
}
// Network frames on SAPI 3. Commands of the network carry C/R 1, its responses C/R 0.
Bytes U(std::uint8_t ctrl, bool command, Bytes info = {}) {
  Bytes f{static_cast<std::uint8_t>((command ? 0x40 : 0) | 3), ctrl};
  f.insert(f.end(), info.begin(), info.end());
  return Fcs(f);
}
Bytes I(std::uint16_t ns, std::uint16_t nr, bool a, const Bytes& l3) {
  Bytes f{0x43, static_cast<std::uint8_t>((a ? 0x40 : 0) | (ns >> 4)),
          static_cast<std::uint8_t>((ns & 0x0F) << 4 | (nr >> 6)), static_cast<std::uint8_t>((nr & 0x3F) << 2)};
  f.insert(f.end(), l3.begin(), l3.end());
  return Fcs(f);
}
// S frame: function 0 RR, 1 ACK, 2 RNR, 3 SACK (with its bitmap).
Bytes S(std::uint16_t nr, std::uint8_t fn, bool a = false, Bytes bitmap = {}) {
  Bytes f{static_cast<std::uint8_t>(0x80 | (a ? 0x20 : 0) | (nr >> 6)),
          static_cast<std::uint8_t>((nr & 0x3F) << 2 | fn)};
  f.insert(f.begin(), 0x03);
  f.insert(f.end(), bitmap.begin(), bitmap.end());
  return Fcs(f);
}

// libosmogsm's GEA core and its I-frame input function, loaded at run time as the oracle.
void* Osmo(const char* name) {
  static void* h = [] {
    void* p = dlopen("libosmogsm.so", RTLD_NOW | RTLD_LOCAL);
    if (p == nullptr) p = dlopen("libosmogsm.so.18", RTLD_NOW | RTLD_LOCAL);
    return p;
  }();
  return h == nullptr ? nullptr : dlsym(h, name);
}
using CipherRun = int (*)(std::uint8_t*, std::uint16_t, int, std::uint8_t*, std::uint32_t, int);
using InputI = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);
// XORs GEA/3's keystream (the card's Kc, `input`, direction 0 up / 1 down) into f from octet `from`.
void Gea3(Bytes& f, std::size_t from, std::uint32_t input, int direction) {
  const auto gea = reinterpret_cast<CipherRun>(Osmo("gprs_cipher_run"));
  ASSERT_NE(gea, nullptr) << "libosmogsm has no gprs_cipher_run";
  Bytes ks(f.size() - from);
  std::uint8_t kc[8];
  std::memcpy(kc, kKc, 8);
  ASSERT_EQ(gea(ks.data(), static_cast<std::uint16_t>(ks.size()), 3, kc, input, direction), 0);
  for (std::size_t k = 0; k < ks.size(); ++k) f[from + k] ^= ks[k];
}

struct ToSn {
  std::uint16_t type;
  Bytes body;  // for LL_DATA_IND / LL_UNITDATA_IND: the layer-3 octets
};

class Rig : public l1_rig::Rig {
 public:
  // `sim_mode`: the card's operation mode of EF AD (51.011 10.3.18; 0 normal operation).
  explicit Rig(std::uint8_t algo = 0, std::uint8_t sim_mode = 0) {
    power_rig::record_process(kGmm);
    power_rig::record_process(kCmr);
    power_rig::record_process(kSn);
    settle();
    call_in(kRlu, [sim_mode] { lint04_01SetSimMode(sim_mode); });
    seen_ = sn_seen_ = log_end();
    t_llm_AssignReq a{};
    std::memcpy(a.a_Kc, kKc, 8);
    a.v_TLLI = kTlli;
    a.v_CipheringAlgo = algo;
    send(kGmm, kLlm, LLM_ASSIGN_REQ, l1_rig::body_of(a));
    settle();
  }
  void from_sn(std::uint16_t type, const std::vector<std::uint8_t>& body = {}) {
    send(kSn, kLl, type, body);
    settle();
  }
  // SNDCP's layer-3 block message (LL_ESTABLISH_REQ/_RSP, LL_XID_REQ/_RSP).
  void l3(std::uint16_t type, std::uint8_t lgth, const Bytes& block = {}) {
    Bytes b{lgth, 0, 0};
    b.insert(b.end(), block.begin(), block.end());
    if (b.size() < 4) b.resize(4);
    from_sn(type, b);
  }
  // An N-PDU of SNDCP for acknowledged (LL_DATA_REQ) or unacknowledged operation.
  void npdu(const Bytes& l3, std::uint16_t ref, std::uint16_t type = LL_DATA_REQ) {
    const Bytes body = llc_sapi3::DataReq(l3, ref);
    ASSERT_FALSE(body.empty());
    send(kSn, kLl, type, body);
    run_for(board::from_ms(kJobs));
  }
  // The frames handed to the RLC uplink since the last look; each is reported sent from the
  // RLC uplink's task (`report` false: left unreported; `hold`: reported by report_held() later)
  // and its buffer released as the RLC would.
  std::vector<Bytes> sent(bool report = true, bool hold = false) {
    auto [out, buffers] = llc_sapi3::UplinkFrames(log_since(seen_));
    seen_ = log_end();
    for (std::size_t i = 0; i < out.size(); ++i)  // the buffer's own length
      EXPECT_EQ(static_cast<std::size_t>(buffers[i][4] << 8 | buffers[i][5]), out[i].size());
    if (hold) {
      held_.insert(held_.end(), buffers.begin(), buffers.end());
      return out;
    }
    for (u8* b : buffers) {
      if (report) {
        call_in(kRlu, [b] { llc_sapi3::ReportSent(b); });
      } else {
        RtkReleaseMemory(b);
      }
    }
    settle();
    return out;
  }
  void report_held() {
    for (u8* b : held_) call_in(kRlu, [b] { llc_sapi3::ReportSent(b); });
    held_.clear();
    settle();
  }
  void downlink(const Bytes& frame) {
    call_in(kRld, [frame] { ASSERT_TRUE(llc_sapi3::Deliver(kTlli, frame)); });
    run_for(board::from_ms(kJobs));
  }
  // What the entity told SNDCP since the last look (buffers of indications released).
  std::vector<ToSn> to_sn() {
    std::vector<ToSn> out;
    for (const power_rig::Received& r : log_since(sn_seen_)) {
      if (r.process != kSn) continue;
      if (r.type == LL_DATA_IND || r.type == LL_UNITDATA_IND) {
        t_ll_DataInd d{};
        std::memcpy(&d, r.full.data(), std::min(sizeof d, r.full.size()));
        out.push_back({r.type, Bytes(d.p_FramePtr + d.v_PDUOffset, d.p_FramePtr + d.v_PDUOffset + d.v_L3PDULgth)});
        dmm0_5ReleaseMemory(d.p_FramePtr);
      } else {
        out.push_back({r.type, r.full});
      }
    }
    sn_seen_ = log_end();
    return out;
  }
  std::vector<std::uint16_t> sn_types() {
    std::vector<std::uint16_t> t;
    for (const ToSn& s : to_sn()) t.push_back(s.type);
    return t;
  }
  // Statuses LLC management forwarded to GMM since `from`.
  std::vector<std::uint8_t> statuses(std::size_t from) {
    std::vector<std::uint8_t> s;
    for (const power_rig::Received& r : log_since(from))
      if (r.process == kGmm && r.type == LLM_STATUS_IND) s.push_back(r.full.at(0));
    return s;
  }
  // Establishes acknowledged operation for SNDCP with the UA's parameters `ua` (after an empty
  // Layer-3 Parameters field).
  void establish(const Bytes& ua = {}) {
    l3(LL_ESTABLISH_REQ, 0);
    const std::vector<Bytes> f = sent();
    ASSERT_EQ(f.size(), 1u);
    ASSERT_EQ(f[0][1], 0xF7);  // SABM P 1
    Bytes info{0x2C};
    info.insert(info.end(), ua.begin(), ua.end());
    downlink(U(0xF6, false, info));
    const std::vector<std::uint16_t> t = sn_types();
    ASSERT_EQ(t, (std::vector<std::uint16_t>{LL_ESTABLISH_CNF}));
  }

 private:
  std::size_t seen_ = 0, sn_seen_ = 0;
  std::vector<u8*> held_;
};

// Control octets of handset frames.
std::uint16_t NS(const Bytes& f) { return static_cast<std::uint16_t>((f[1] & 0x1F) << 4 | f[2] >> 4); }
bool A(const Bytes& f) { return (f[1] & 0x40) != 0; }

void ExpectDissected(const std::vector<Bytes>& frames, const std::vector<std::string>& want = {}) {
  if (!tshark::present()) return;
  const std::vector<std::string> t = tshark::dissect_each(frames, "llcgprs");
  ASSERT_EQ(t.size(), frames.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(t[i].find("(correct)"), std::string::npos) << t[i];
    if (i < want.size()) {
      EXPECT_NE(t[i].find(want[i]), std::string::npos) << t[i];
    }
  }
}

TEST(LlcAbm, EstablishmentNegotiatesAndTheWindowHoldsTheThirdFrame) {
  Rig rig;
  // The network takes kU 2 and mU 0 (no octet limit).
  rig.establish({0x29, 0x02, 0x22, 0x00, 0x00});
  for (std::uint16_t ref : {100, 101, 102}) rig.npdu({0x45, 0x00, static_cast<std::uint8_t>(ref)}, ref);
  std::vector<Bytes> f = rig.sent();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(NS(f[0]), 0);
  EXPECT_FALSE(A(f[0]));
  EXPECT_EQ(NS(f[1]), 1);
  EXPECT_TRUE(A(f[1]));  // the window closes behind it
  ExpectDissected(f, {"Information format: RR: N(S) = 0,  N(R) = 0", "Information format: RR: N(S) = 1,  N(R) = 0"});
  EXPECT_EQ(Bytes(f[0].begin() + 4, f[0].end() - 3), (Bytes{0x45, 0x00, 100}));
  rig.downlink(S(1, 0));  // RR N(R) 1: frame 0 acknowledged, the third may go
  f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(NS(f[0]), 2);
  const std::vector<ToSn> sn = rig.to_sn();
  ASSERT_EQ(sn.size(), 1u);
  EXPECT_EQ(sn[0].type, LL_DATA_CNF);
  EXPECT_EQ(sn[0].body[0], 3);  // SAPI
  EXPECT_EQ(sn[0].body[1], 1);  // one reference
  std::uint16_t ref = 0;
  std::memcpy(&ref, sn[0].body.data() + 2, 2);
  EXPECT_EQ(ref, 100);
  EXPECT_EQ(rig.blocking, 0u);
}

// The card's operation mode: in normal operation an I frame that leaves the window open goes
// with A 0 and the wait for further N-PDUs (1 s) then polls with an RR command (A 1); with a test
// card (type approval, cell test) every I frame asks for the acknowledgement and nothing waits.
TEST(LlcAbm, TestCardsAskForAnAcknowledgementOnEveryIFrame) {
  struct Case {
    std::uint8_t mode;
    bool a_on_every_frame;
  };
  for (const Case c : {Case{0, false}, Case{0x80, true}, Case{0x04, true}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rig rig(0, c.mode);
    rig.establish({0x22, 0x00, 0x00});  // kU 4, mU 0
    rig.npdu({0x45, 0x00, 1}, 1);
    rig.npdu({0x45, 0x00, 2}, 2);
    std::vector<Bytes> f = rig.sent();
    ASSERT_EQ(f.size(), 2u);
    for (const Bytes& i : f) EXPECT_EQ(A(i), c.a_on_every_frame);
    // Past the wait (and well within T201): the poll only in normal operation.
    rig.run_for(board::from_ms(1500));
    f = rig.sent();
    if (c.a_on_every_frame) {
      EXPECT_TRUE(f.empty());
    } else {
      ASSERT_EQ(f.size(), 1u);
      EXPECT_EQ(f[0].size(), 6u);       // address, 2 control octets, FCS
      EXPECT_EQ(f[0][1] & 0xE0, 0xA0);  // S format with A 1
      ExpectDissected(f);
    }
    EXPECT_EQ(rig.blocking, 0u);
  }
}

TEST(LlcAbm, SelectiveAcknowledgementResendsTheMissingFrames) {
  Rig rig;
  rig.establish({0x22, 0x00, 0x00});  // kU 4 (the handset's proposal), mU 0
  for (std::uint16_t ref = 0; ref < 9; ++ref) rig.npdu({static_cast<std::uint8_t>(ref)}, ref);
  EXPECT_EQ(rig.sent().size(), 4u);  // 0..3
  rig.downlink(S(4, 0));
  EXPECT_EQ(rig.sent().size(), 4u);  // 4..7
  rig.downlink(S(5, 0));
  std::vector<Bytes> f = rig.sent();  // 8: V(A) 5, V(S) 9
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(NS(f[0]), 8);
  rig.to_sn();
  // SACK N(R) 5, bitmap 0x40: 6 missing, 7 received, 8 missing.
  rig.downlink(S(5, 3, false, {0x40}));
  f = rig.sent();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(NS(f[0]), 5);
  EXPECT_EQ(NS(f[1]), 6);
  EXPECT_EQ(NS(f[2]), 8);
  EXPECT_FALSE(A(f[0]));
  EXPECT_FALSE(A(f[1]));
  EXPECT_TRUE(A(f[2]));  // the window is closed: the last one asks
  ExpectDissected(f, {"N(S) = 5,", "N(S) = 6,", "N(S) = 8,"});
  EXPECT_EQ(f[0][4], 5);  // the N-PDU as first sent
  // RR N(R) 9: 5, 6, 7, 8 reported to SNDCP.
  rig.downlink(S(9, 0));
  const std::vector<ToSn> sn = rig.to_sn();
  ASSERT_EQ(sn.size(), 1u);
  EXPECT_EQ(sn[0].body[1], 4);
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(LlcAbm, ReceptionReordersAndReportsGaps) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> order;
    Bytes report;  // the S frame after the second frame (address, control, bitmap)
    const char* dissected;
  };
  const Case cases[] = {
      {"0, 2", {0, 2, 1}, {0x03, 0x80, 0x05}, "Supervisory function bits: ACK"},  // N(R) 1: V(DR) = V(R) + 2
      {"0, 3", {0, 3, 1, 2}, {0x03, 0x80, 0x07, 0x40}, "R Bitmap Bits: 0x40"},    // SACK N(R) 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.establish();
    rig.sent();
    std::vector<Bytes> reports;
    for (std::size_t k = 0; k < c.order.size(); ++k) {
      rig.downlink(I(c.order[k], 0, false, {static_cast<std::uint8_t>(0xA0 + c.order[k])}));
      for (const Bytes& f : rig.sent()) reports.push_back(f);
    }
    ASSERT_GE(reports.size(), 1u);
    EXPECT_EQ(Bytes(reports[0].begin(), reports[0].end() - 3), c.report);
    ExpectDissected({reports[0]}, {c.dissected});
    std::vector<std::uint8_t> got;
    for (const ToSn& s : rig.to_sn())
      if (s.type == LL_DATA_IND) got.push_back(s.body.at(0));
    std::vector<std::uint8_t> want;
    for (std::size_t k = 0; k < c.order.size(); ++k) want.push_back(static_cast<std::uint8_t>(0xA0 + k));
    EXPECT_EQ(got, want);  // in sequence, the held ones behind the missing
    // N(S) = V(R) + kD (4) lies outside the window: dropped.
    const std::uint16_t vr = static_cast<std::uint16_t>(c.order.size());
    rig.downlink(I(static_cast<std::uint16_t>(vr + 4), 0, false, {0xEE}));
    EXPECT_TRUE(rig.to_sn().empty());
    EXPECT_EQ(rig.blocking, 0u);
  }
}

// A frame taken before comes again (the network missed the acknowledgement): outside the
// receive window, so its information field goes, but its A bit is answered with V(R) (RR N(R)
// 2), else the network would send it for ever and the link stall; without A, nothing is sent.
TEST(LlcAbm, AFrameReceivedBeforeIsAnsweredWithTheReceiveState) {
  Rig rig;
  rig.establish();
  rig.sent();
  rig.downlink(I(0, 0, false, {0xA0}));
  rig.downlink(I(1, 0, false, {0xA1}));
  EXPECT_EQ(rig.to_sn().size(), 2u);
  EXPECT_TRUE(rig.sent().empty());
  rig.downlink(I(0, 0, false, {0xA0}));
  EXPECT_TRUE(rig.sent().empty());
  rig.downlink(I(1, 0, true, {0xA1}));
  const std::vector<Bytes> f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(Bytes(f[0].begin(), f[0].end() - 3), (Bytes{0x03, 0x80, 0x08}));  // RR, N(R) 2, A 0
  ExpectDissected(f, {"Supervisory function bits: RR"});
  EXPECT_TRUE(rig.to_sn().empty());  // nothing delivered twice
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(LlcAbm, IFramesCipheredWithGea3BothWays) {
  const auto input_i = reinterpret_cast<InputI>(Osmo("gprs_cipher_gen_input_i"));
  ASSERT_NE(input_i, nullptr);
  Rig rig(1);
  rig.establish();
  const Bytes l3{0x45, 0x00, 0x00, 0x1C, 0x11, 0x22, 0x33, 0x44, 0x55};
  rig.npdu(l3, 1);
  rig.npdu(l3, 2);
  std::vector<Bytes> f = rig.sent();
  ASSERT_EQ(f.size(), 2u);
  const std::uint32_t iov_i = 3u << 27;  // SAPI 3's default IOV-I (44.064 table 9)
  for (std::uint16_t ns = 0; ns < 2; ++ns) {
    SCOPED_TRACE(ns);
    EXPECT_NE(Bytes(f[ns].begin() + 4, f[ns].end() - 3), l3);
    Gea3(f[ns], 4, input_i(iov_i, ns, 0), 0);
    EXPECT_EQ(Bytes(f[ns].begin() + 4, f[ns].end() - 3), l3);
  }
  ExpectDissected(f);  // the FCS of the deciphered frames checks
  // A downlink I frame ciphered as the network does: delivered deciphered.
  Bytes down = I(0, 2, false, {0xDE, 0xAD, 0xBE, 0xEF, 0x01});
  Gea3(down, 4, input_i(iov_i, 0, 0), 1);
  rig.downlink(down);
  std::vector<ToSn> sn = rig.to_sn();
  Bytes got;
  for (const ToSn& s : sn)
    if (s.type == LL_DATA_IND) got = s.body;
  EXPECT_EQ(got, (Bytes{0xDE, 0xAD, 0xBE, 0xEF, 0x01}));
}

TEST(LlcAbm, T201ExpiringPastN200ReEstablishes) {
  Rig rig;
  rig.establish();
  rig.npdu({0x01}, 1);
  std::vector<Bytes> f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_FALSE(A(f[0]));
  const std::size_t start = rig.log_end();
  // The wait timer (1 s) polls with an S frame; T201 (t 50: 5 s) then guards frame 0.
  rig.run_for(board::from_ms(1100));
  f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(Bytes(f[0].begin(), f[0].begin() + 3), (Bytes{0x03, 0xA0, 0x00}));  // RR A 1
  unsigned resent = 0;
  for (int k = 0; k < 3; ++k) {
    rig.run_for(board::from_ms(4950));
    EXPECT_TRUE(rig.sent().empty());
    rig.run_for(board::from_ms(100));
    f = rig.sent();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(NS(f[0]), 0);
    EXPECT_TRUE(A(f[0]));
    ++resent;
  }
  EXPECT_EQ(resent, 3u);
  rig.run_for(board::from_ms(5050));  // the fourth expiry: past N200 3
  f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0][1], 0xF7);  // SABM
  ExpectDissected(f);
  EXPECT_EQ(rig.statuses(start), (std::vector<std::uint8_t>{LL_REESTABLISH}));
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(LlcAbm, TraceCopiesOfUplinkFramesCarryNoUserData) {
  Rig rig;
  const std::size_t start = rig.log_end();
  rig.establish();
  rig.npdu({0x45, 0x00, 0x00, 0x1C, 0x99}, 1);
  std::vector<Bytes> traces;
  for (const power_rig::Received& r : rig.log_since(start))
    if (r.process == kRlu && r.type == GRR_DATA_REQ)
      traces.emplace_back(r.full.begin() + offsetof(t_rlu_GrrDataReq, v_FrameTrace), r.full.end());
  rig.sent();
  ASSERT_EQ(traces.size(), 2u);
  // The SABM whole without its FCS (its length rounded up to the pool's 4 octets), the I frame's
  // first 3 octets only.
  EXPECT_EQ(Bytes(traces[0].begin(), traces[0].begin() + 2), (Bytes{0x03, 0xF7}));
  EXPECT_GE(traces[0].size(), 2u + 3u * 4u + 2u * 2u + 1u);
  EXPECT_EQ(Bytes(traces[1].begin(), traces[1].begin() + 3), (Bytes{0x03, 0x00, 0x00}));
  for (std::size_t k = 3; k < traces[1].size(); ++k) EXPECT_NE(traces[1][k], 0x99);
}

TEST(LlcAbm, SuspensionHoldsIFramesAndFreezesT201) {
  Rig rig;
  rig.establish({0x29, 0x01});  // kU 1: every frame asks for acknowledgement
  rig.npdu({0x01}, 1);
  std::vector<Bytes> f = rig.sent();  // reported sent: T201 runs
  ASSERT_EQ(f.size(), 1u);
  EXPECT_TRUE(A(f[0]));
  rig.send(kGmm, kLlm, LLM_SUSPEND_REQ, l1_rig::body_of(t_llm_SuspendReq{1}));
  rig.settle();
  rig.downlink(S(1, 0));  // frame 0 acknowledged while suspended
  rig.npdu({0x02}, 2);
  rig.run_for(board::from_s(12));
  EXPECT_TRUE(rig.sent().empty());  // no I frame leaves, T201 frozen
  rig.send(kGmm, kLlm, LLM_RESUME_REQ);
  rig.run_for(board::from_ms(kJobs));
  f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(NS(f[0]), 1);
  rig.run_for(board::from_ms(5100));  // T201 guards it again
  f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(NS(f[0]), 1);
  EXPECT_TRUE(A(f[0]));
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(LlcAbm, LocalBusySendsRnrAndDropsUiFrames) {
  Rig rig;
  rig.establish();
  rig.send(kLlm, kLl, LLE_SEND_RNR_REQ);
  rig.run_for(board::from_ms(kJobs));
  std::vector<Bytes> f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(Bytes(f[0].begin(), f[0].end() - 3), (Bytes{0x03, 0x80, 0x02}));  // RNR N(R) 0
  ExpectDissected(f, {"Supervisory function bits: RNR"});
  rig.downlink(Fcs({0x03, 0xC0, 0x01, 0x45}));  // a UI frame while busy: dropped
  rig.downlink(I(0, 0, false, {0x46}));         // an I frame is still taken, answered RNR
  std::vector<std::uint16_t> t = rig.sn_types();
  EXPECT_EQ(t, (std::vector<std::uint16_t>{LL_DATA_IND}));
  rig.sent();
  rig.send(kLlm, kLl, LLE_SEND_RR_REQ);
  rig.run_for(board::from_ms(kJobs));
  f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(Bytes(f[0].begin(), f[0].end() - 3), (Bytes{0x03, 0x80, 0x04}));  // RR N(R) 1
}

TEST(LlcEstablishment, T200RunsTheNegotiatedTimeAndGivesUpAfterN200) {
  Rig rig;
  rig.l3(LL_ESTABLISH_REQ, 2, {0x01, 0x02});
  std::vector<Bytes> f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  // SABM P 1: the Layer-3 Parameters field, then the handset's proposal for SAPI 3.
  EXPECT_EQ(Bytes(f[0].begin(), f[0].end() - 3),
            (Bytes{0x03, 0xF7, 0x2E, 0x01, 0x02, 0x16, 0x02, 0xF8, 0x1A, 0x02, 0xF8,
                   0x1E, 0x00, 0xBE, 0x22, 0x00, 0xBE, 0x25, 0x04, 0x29, 0x04}));
  ExpectDissected(f, {"SABM"});
  for (int k = 0; k < 3; ++k) {
    rig.run_for(board::from_ms(4900));
    EXPECT_TRUE(rig.sent().empty());
    rig.run_for(board::from_ms(200));  // t 50: 5 s
    f = rig.sent();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0][1], 0xF7);
  }
  rig.to_sn();
  rig.run_for(board::from_ms(5100));
  EXPECT_TRUE(rig.sent().empty());
  const std::vector<ToSn> sn = rig.to_sn();
  ASSERT_EQ(sn.size(), 1u);
  EXPECT_EQ(sn[0].type, LL_RELEASE_IND);
  EXPECT_EQ(sn[0].body.at(1), LL_NO_PEER_RSP);
}

TEST(LlcEstablishment, CollisionsDiscAndDm) {
  struct Step {
    Bytes frame;
    Bytes answer;  // address and control of the handset's frame; empty: none
    std::vector<std::uint16_t> sn;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"both SABM with layer-3 parameters: the own one holds",
       {{U(0xF7, true, {0x2C}), {}, {}}, {U(0xF6, false, {0x2C}), {}, {LL_ESTABLISH_CNF}}}},
      {"UA F 0 is unsolicited, the SABM is retried", {{U(0xE6, false, {0x2C}), {}, {}}}},
      {"DISC while the SABM waits: DM F 1, then DM F 1 releases normally",
       {{U(0xF4, true), {0x43, 0xF1}, {}}, {U(0xF1, false), {}, {LL_RELEASE_IND}}}},
      {"DM F 1 refuses", {{U(0xF1, false), {}, {LL_RELEASE_IND}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.l3(LL_ESTABLISH_REQ, 0);
    ASSERT_EQ(rig.sent().size(), 1u);
    for (const Step& s : c.steps) {
      rig.downlink(s.frame);
      const std::vector<Bytes> up = rig.sent();
      if (s.answer.empty()) {
        EXPECT_TRUE(up.empty());
      } else {
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(Bytes(up[0].begin(), up[0].begin() + 2), s.answer);
        ExpectDissected(up);
      }
      EXPECT_EQ(rig.sn_types(), s.sn);
    }
    EXPECT_EQ(rig.blocking, 0u);
  }
  // The release causes: normal after the DISC, DM received otherwise.
  Rig rig;
  rig.l3(LL_ESTABLISH_REQ, 0);
  rig.sent();
  const std::size_t start = rig.log_end();
  rig.downlink(U(0xE6, false, {0x2C}));
  EXPECT_EQ(rig.statuses(start), (std::vector<std::uint8_t>{LL_UNSOLICITED_UA}));
  rig.run_for(board::from_ms(5100));
  const std::vector<Bytes> again = rig.sent();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0][1], 0xF7);
  rig.downlink(U(0xF4, true));
  rig.sent();
  rig.downlink(U(0xF1, false));
  const std::vector<ToSn> sn = rig.to_sn();
  ASSERT_EQ(sn.size(), 1u);
  EXPECT_EQ(sn[0].body.at(1), LL_NORMAL_RELEASE);
}

TEST(LlcEstablishment, DmInAbmAndReEstablishmentWaitForSndcp) {
  Rig rig;
  rig.establish();
  rig.downlink(U(0xF1, false));  // DM F 1 in ABM: ignored
  EXPECT_TRUE(rig.sent().empty());
  const std::size_t start = rig.log_end();
  rig.downlink(U(0xE1, false));  // DM F 0: re-establishment by LLC
  std::vector<Bytes> f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0][1], 0xF7);
  // No Layer-3 Parameters field, and nothing to propose: the UA took the handset's maxima.
  EXPECT_EQ(f[0].size(), 5u);
  EXPECT_EQ(rig.statuses(start), (std::vector<std::uint8_t>{LL_REESTABLISH}));
  rig.downlink(U(0xF6, false));  // UA F 1 without layer-3 parameters
  EXPECT_EQ(rig.sn_types(), (std::vector<std::uint16_t>{LL_ESTABLISH_IND}));
  rig.npdu({0x01}, 1);  // not yet in ABM: the N-PDU goes
  EXPECT_TRUE(rig.sent().empty());
  rig.l3(LL_ESTABLISH_RSP, LL_NO_L3_XID);
  rig.npdu({0x02}, 2);
  f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(NS(f[0]), 0);
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(LlcEstablishment, NetworkSabmAnsweredWithUaAfterSndcp) {
  Rig rig;
  // SABM with IOV-I (accepted in a SABM), N201-I 400 and a layer-3 block.
  rig.downlink(U(0xF7, true, {0x88, 0x10, 0x00, 0x00, 0x00, 0x07, 0x1A, 0x01, 0x90, 0x2D, 0x42}));
  const std::vector<ToSn> sn = rig.to_sn();
  ASSERT_EQ(sn.size(), 1u);
  EXPECT_EQ(sn[0].type, LL_ESTABLISH_IND);
  rig.l3(LL_ESTABLISH_RSP, 1, {0x43});
  const std::vector<Bytes> f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  // UA F 1 (response, C/R 1): N201-I as offered, the absent ones the handset caps, then its block.
  EXPECT_EQ(Bytes(f[0].begin(), f[0].end() - 3), (Bytes{0x43, 0xF6, 0x1A, 0x01, 0x90, 0x1E, 0x00, 0xBE, 0x22, 0x00,
                                                        0xBE, 0x25, 0x04, 0x29, 0x04, 0x2D, 0x43}));
  ExpectDissected(f, {"UA"});
}

TEST(LlcXidProcess, ResetAndNegotiationThroughTheEntities) {
  struct Case {
    const char* name;
    std::uint8_t sapi;
    Bytes command;
    Bytes response;  // the XID response's information; none: no answer
    bool answered;
    const char* dissected;  // a parameter as tshark reads it
  };
  const Case cases[] = {
      {"Reset on SAPI 3",
       3,
       {0x30},
       {0x1A, 0x02, 0xF8, 0x1E, 0x00, 0xBE, 0x22, 0x00, 0xBE, 0x25, 0x04, 0x29, 0x04},
       true,
       "kU (window size in the UL direction) - Value: 4"},
      {"Reset on SAPI 11",
       11,
       {0x30},
       {0x1A, 0x02, 0xF8},
       true,
       "N201-I (max info field length for I frames) - Value: 760"},
      {"Reset not first", 3, {0x25, 0x04, 0x30}, {}, false, ""},
      {"N201-U 1000 and kD 8",
       11,
       {0x16, 0x03, 0xE8, 0x25, 0x08},
       {0x16, 0x02, 0xF8, 0x25, 0x04, 0x1A, 0x02, 0xF8},
       true,
       "kD (window size in the DL direction) - Value: 4"},
      {"IOV-I in an XID", 3, {0x88, 0x10, 0x00, 0x00, 0x00, 0x01}, {}, false, ""},
      {"Reset on SAPI 1: an empty response", 1, {0x30}, {}, true, "XID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    Bytes f{static_cast<std::uint8_t>(0x40 | c.sapi), 0xFB};
    f.insert(f.end(), c.command.begin(), c.command.end());
    rig.downlink(Fcs(f));
    const std::vector<Bytes> up = rig.sent();
    if (!c.answered) {
      EXPECT_TRUE(up.empty());
      continue;
    }
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0][0], 0x40 | c.sapi);
    EXPECT_EQ(up[0][1], 0xFB);  // XID F 1
    EXPECT_EQ(Bytes(up[0].begin() + 2, up[0].end() - 3), c.response);
    ExpectDissected(up, {c.dissected});
    EXPECT_EQ(rig.blocking, 0u);
  }
}

TEST(LlcXidProcess, LoweredN201UHoldsUntilTheResponseIsSent) {
  Rig rig;
  rig.downlink(U(0xFB, true, {0x16, 0x02, 0xF8}));  // N201-U 760: larger at once
  std::vector<Bytes> f = rig.sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(rig.sn_types(), (std::vector<std::uint16_t>{LL_XID_IND}));
  rig.downlink(U(0xFB, true, {0x16, 0x01, 0xF4}));  // 500: SNDCP answers first
  EXPECT_TRUE(rig.sent().empty());
  EXPECT_EQ(rig.sn_types(), (std::vector<std::uint16_t>{LL_XID_IND}));
  rig.l3(LL_XID_RSP, LL_NO_L3_XID);
  f = rig.sent(false);  // handed to the RLC, not yet sent
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(Bytes(f[0].begin(), f[0].end() - 3), (Bytes{0x43, 0xFB, 0x16, 0x01, 0xF4}));
  const Bytes big(600, 0x11);
  rig.npdu(big, 1, LL_UNITDATA_REQ);  // 600 octets still within N201-U 760
  EXPECT_EQ(rig.sent(false).size(), 1u);
  // Once the response is reported sent, 500 holds.
  t_lle_SendReportInd r{};
  r.v_Sent = 1;
  r.v_Addr = 0x43;
  r.a_Ctrl[0] = 0xFB;
  rig.send(kRlu, kLl, 0x0E8B, l1_rig::body_of(r));
  rig.settle();
  rig.npdu(big, 2, LL_UNITDATA_REQ);
  EXPECT_TRUE(rig.sent(false).empty());
  EXPECT_TRUE(rig.has_report(0xD4010503));
}

TEST(LlcAbm, MalformedFramesAnsweredWithFrmr) {
  for (bool abm : {false, true}) {
    SCOPED_TRACE(abm);
    Rig rig;
    if (abm) {
      rig.establish();
      rig.sent();
    }
    rig.downlink(Fcs({0x43, 0xF4, 0x00}));  // a DISC of 6 octets
    const std::vector<Bytes> f = rig.sent();
    ASSERT_EQ(f.size(), abm ? 2u : 1u);  // in ABM the entity re-establishes as well
    EXPECT_EQ(f[0][1], 0xE8);            // FRMR F 0
    EXPECT_EQ(f[0][11], abm ? 13 : 5);
    if (abm) {
      EXPECT_EQ(f[1][1], 0xF7);
    }
    ExpectDissected(f);
  }
}

TEST(LlcAbm, ThousandFramesWithSendReportsInTheRlcTask) {
  Rig rig;
  rig.establish();
  std::uint16_t next = 0;
  std::vector<std::uint16_t> acked;
  std::uint16_t nr = 0;
  unsigned frames = 0, round = 0;
  while (acked.size() < 1000) {
    while (next < 1000 && next < acked.size() + 8) {
      rig.npdu({static_cast<std::uint8_t>(next), static_cast<std::uint8_t>(next >> 8)}, next);
      ++next;
    }
    // Every other round the acknowledgement overtakes the send reports of the frames it covers.
    const bool late = (round++ & 1) != 0;
    const std::vector<Bytes> f = rig.sent(true, late);
    for (const Bytes& x : f) {
      if ((x[1] & 0x80) != 0) continue;  // a poll
      EXPECT_EQ(NS(x), nr);              // in sequence
      ++frames;
      nr = static_cast<std::uint16_t>((NS(x) + 1) % 512);
    }
    rig.downlink(S(nr, 0));
    if (late) rig.report_held();
    for (const ToSn& s : rig.to_sn()) {
      if (s.type != LL_DATA_CNF) continue;
      for (std::uint8_t k = 0; k < s.body[1]; ++k) {
        std::uint16_t ref = 0;
        std::memcpy(&ref, s.body.data() + 2 + 2 * k, 2);
        acked.push_back(ref);
      }
    }
    ASSERT_LT(frames, 1100u);
  }
  for (std::uint16_t k = 0; k < 1000; ++k) ASSERT_EQ(acked[k], k);
  EXPECT_EQ(frames, 1000u);  // none sent twice
  EXPECT_EQ(rig.blocking, 0u);
}

}  // namespace
