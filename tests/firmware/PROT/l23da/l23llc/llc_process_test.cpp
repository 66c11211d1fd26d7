// LLC management on the booted handset with layer 1 and the DSP running (l1_rig): GMM (17) and
// the CM router (21) recorded and played by the test, the RLC processes recorded as l1_rig does.
// Uplink UI frames are read by tshark's LLC dissector (which computes the FCS of 3GPP TS 44.064
// 5.5a itself) and deciphered with libosmogsm's GEA/3; downlink frames are handed to LLC
// management's entry function in the RLC downlink's task, as the RLC downlink does.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/net_sgsn.h"
#include "dmm.h"
#include "gmm_proc.h"
#include "l1_rig.h"
#include "l23llc.h"
#include "l23rlcup.h"
#include "llc_frame.h"
#include "llcif.h"
#include "power_rig.h"
#include "tshark.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kGmm = 17, kLlm = 15, kCmr = 21, kRlu = 6, kRld = 7;
constexpr std::uint32_t kTlli = 0xC0A1B2C3, kOldTlli = 0xC0001111;
const std::uint8_t kKc[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

// libosmogsm's GEA core, loaded at run time as the oracle.
using CipherRun = int (*)(std::uint8_t*, std::uint16_t, int, std::uint8_t*, std::uint32_t, int);
CipherRun Gea() {
  static void* h = [] {
    void* p = dlopen("libosmogsm.so", RTLD_NOW | RTLD_LOCAL);
    if (p == nullptr) p = dlopen("libosmogsm.so.18", RTLD_NOW | RTLD_LOCAL);
    return p;
  }();
  return h == nullptr ? nullptr : reinterpret_cast<CipherRun>(dlsym(h, "gprs_cipher_run"));
}

class Rig : public l1_rig::Rig {
 public:
  Rig() {
    power_rig::record_process(kGmm);
    power_rig::record_process(kCmr);
    settle();
    seen_ = log_end();
  }

  void assign(std::uint32_t tlli, const std::uint8_t* kc, std::uint8_t algo) {
    t_llm_AssignReq a{};
    if (kc != nullptr) std::memcpy(a.a_Kc, kc, 8);
    a.v_TLLI = tlli;
    a.v_CipheringAlgo = algo;
    send(kGmm, kLlm, LLM_ASSIGN_REQ, l1_rig::body_of(a));
    settle();
  }
  // A layer-3 message from `from` (GMM or the CM router) as LLM_UNITDATA_REQ.
  void unitdata(const Bytes& l3, bool cipher, bool protected_mode = true, std::uint8_t from = kGmm) {
    auto* b = static_cast<u8*>(RtkGetMemory(static_cast<u16>(l3.size() + LLM_FRAME_EXTRA)));
    ASSERT_NE(b, nullptr);
    std::memset(b, 0, l3.size() + LLM_FRAME_EXTRA);
    b[8] = LLM_FRAME_PDU_OFFSET;
    b[9] = 0, b[10] = 8, b[11] = 0x01;
    std::memcpy(b + LLM_FRAME_PDU_OFFSET, l3.data(), l3.size());
    t_llm_UnitDataReq r{};
    r.p_FramePtr = b;
    r.v_L3PDULgth = static_cast<u16>(l3.size());
    r.v_SAPI = from == kGmm ? LLM_SAPI_GMM : LLM_SAPI_SMS;
    r.v_Ciphering = cipher ? 0 : 1;
    r.v_ProtectedMode = protected_mode ? 0 : 1;
    send(from, kLlm, LLM_UNITDATA_REQ, l1_rig::body_of(r));
    settle();
  }
  // The frames LLC handed the RLC uplink since the last look (buffers given back).
  std::vector<Bytes> uplink() {
    std::vector<Bytes> out;
    const auto log = log_since(seen_);
    for (const power_rig::Received& r : log) {
      if (r.process != kRlu || r.type != GRR_DATA_REQ) continue;
      t_rlu_GrrDataReq q{};
      std::memcpy(&q, r.full.data(), std::min(sizeof q, r.full.size()));
      const u8* b = q.p_LlcFramePtr;
      const std::size_t n = static_cast<std::size_t>(b[4] << 8 | b[5]);
      EXPECT_EQ(n, q.v_PduLength);
      out.emplace_back(b + b[8], b + b[8] + n);
      RtkReleaseMemory(q.p_LlcFramePtr);
    }
    seen_ = log_end();
    return out;
  }
  // A downlink frame (FCS included) handed up as the RLC downlink does in acknowledged mode.
  void downlink(const Bytes& frame, std::uint32_t tlli = kTlli) {
    call_in(kRld, [frame, tlli] {
      constexpr u8 kOffset = 53;
      auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(25, 255, frame.size() + kOffset + 1));
      ASSERT_NE(b, nullptr);
      std::memcpy(b + kOffset, frame.data(), frame.size());
      llm01_01DataInd(tlli, b, static_cast<u16>(frame.size()), kOffset);
    });
    settle();
  }
  // The layer-3 messages LLC management gave GMM since the last look (LLM_UNITDATA_IND), and the
  // statuses (LLM_STATUS_IND).
  std::vector<Bytes> to_gmm(std::vector<std::uint8_t>* statuses = nullptr) {
    std::vector<Bytes> out;
    for (const power_rig::Received& r : log_since(gmm_seen_)) {
      if (r.process != kGmm) continue;
      if (r.type == LLM_STATUS_IND && statuses != nullptr) statuses->push_back(r.full.at(0));
      if (r.type != LLM_UNITDATA_IND) continue;
      t_llm_UnitDataInd d{};
      std::memcpy(&d, r.full.data(), std::min(sizeof d, r.full.size()));
      out.emplace_back(d.p_FramePtr + d.v_PDUOffset, d.p_FramePtr + d.v_PDUOffset + d.v_L3PDULgth);
      dmm0_5ReleaseMemory(d.p_FramePtr);
    }
    gmm_seen_ = log_end();
    return out;
  }

 private:
  std::size_t seen_ = 0, gmm_seen_ = 0;
};

// A downlink UI frame of SAPI `sapi` (C/R 1: from the network) with its FCS (the network model's).
Bytes DownUi(std::uint8_t sapi, std::uint16_t nu, const Bytes& l3) {
  Bytes f{static_cast<std::uint8_t>(sapi), static_cast<std::uint8_t>(0xC0 | (nu >> 6)),
          static_cast<std::uint8_t>((nu & 0x3F) << 2 | 1)};
  f.insert(f.end(), l3.begin(), l3.end());
  const std::uint32_t fcs = board::llc::fcs(f.data(), f.size());
  f.push_back(static_cast<std::uint8_t>(fcs));
  f.push_back(static_cast<std::uint8_t>(fcs >> 8));
  f.push_back(static_cast<std::uint8_t>(fcs >> 16));
  return f;
}
Bytes DownU(std::uint8_t sapi, std::uint8_t ctrl) {
  Bytes f{static_cast<std::uint8_t>(0x40 | sapi), ctrl};
  const std::uint32_t fcs = board::llc::fcs(f.data(), f.size());
  f.push_back(static_cast<std::uint8_t>(fcs));
  f.push_back(static_cast<std::uint8_t>(fcs >> 8));
  f.push_back(static_cast<std::uint8_t>(fcs >> 16));
  return f;
}

TEST(LlcManagement, UplinkUiFramesAsTheLlcDissectorReadsThem) {
  if (!tshark::present()) return;
  Rig rig;
  rig.assign(kTlli, kKc, 0);
  const Bytes attach{0x08, 0x01, 0x02, 0xE5, 0xE0};
  rig.unitdata(attach, false);
  rig.unitdata(Bytes{0x08, 0x03}, false);
  rig.unitdata(Bytes{0x08, 0x0C, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, false, false);  // unprotected
  rig.unitdata(Bytes{0x09, 0x01, 0x02}, false, true, kCmr);
  const std::vector<Bytes> f = rig.uplink();
  ASSERT_EQ(f.size(), 4u);
  const std::vector<std::string> t = tshark::dissect_each(f, "llcgprs");
  ASSERT_EQ(t.size(), 4u);
  struct Want {
    const char* sapi;
    const char* nu;
    const char* pm;
  };
  const Want want[] = {
      {"SAPI: GPRS Mobility Management (1)", "N(U): 0", "PM bit: FCS covers the frame header and information fields"},
      {"SAPI: GPRS Mobility Management (1)", "N(U): 1", "PM bit: FCS covers the frame header and information fields"},
      {"SAPI: GPRS Mobility Management (1)", "N(U): 2",
       "PM bit: FCS covers only the frame header and first N202 octets of the information field"},
      {"SAPI: SMS (7)", "N(U): 0", "PM bit: FCS covers the frame header and information fields"}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(t[i].find(want[i].sapi), std::string::npos) << t[i];
    EXPECT_NE(t[i].find(want[i].nu), std::string::npos) << t[i];
    EXPECT_NE(t[i].find(want[i].pm), std::string::npos) << t[i];
    EXPECT_NE(t[i].find("(correct)"), std::string::npos) << t[i];
    EXPECT_NE(t[i].find("Command/Response bit: DownLink/UpLink = Response/Command"), std::string::npos);
  }
  EXPECT_EQ(Bytes(f[0].begin() + 3, f[0].end() - 3), attach);
}

TEST(LlcManagement, CipheredFramesDecipherWithGea3AndTheComputedInput) {
  if (!tshark::present()) return;
  const CipherRun gea = Gea();
  ASSERT_NE(gea, nullptr) << "libosmogsm has no gprs_cipher_run";
  Rig rig;
  rig.assign(kTlli, kKc, 1);
  const Bytes l3{0x08, 0x0A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  rig.unitdata(l3, true);
  rig.unitdata(l3, true);
  rig.unitdata(l3, false);  // ciphering not asked: E 0
  std::vector<Bytes> f = rig.uplink();
  ASSERT_EQ(f.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f[i][2] & 0x02, 0x02);                         // E
    EXPECT_NE(Bytes(f[i].begin() + 3, f[i].end() - 3), l3);  // ciphered
    // 44.064 A.2: input = (IOV-UI xor SX) + LFN + OC, SX = 2^27 SAPI + 2^31; IOV-UI 0, OC 0.
    const std::uint32_t input = ((1u << 27) + 0x80000000u) + static_cast<std::uint32_t>(i);
    Bytes ks(f[i].size() - 3);
    std::uint8_t kc[8];
    std::memcpy(kc, kKc, 8);
    ASSERT_EQ(gea(ks.data(), static_cast<std::uint16_t>(ks.size()), 3, kc, input, 0), 0);
    for (std::size_t k = 0; k < ks.size(); ++k) f[i][3 + k] ^= ks[k];
    EXPECT_EQ(Bytes(f[i].begin() + 3, f[i].end() - 3), l3);
  }
  EXPECT_EQ(f[2][2] & 0x02, 0);
  // The deciphered frames carry an FCS that checks.
  for (const std::string& t : tshark::dissect_each(f, "llcgprs"))
    EXPECT_NE(t.find("(correct)"), std::string::npos) << t;
}

TEST(LlcManagement, DownlinkFramesReachGmmOnceAndMalformedOnesAreDropped) {
  Rig rig;
  rig.assign(kOldTlli, kKc, 0);
  rig.assign(kTlli, kKc, 0);  // the first TLLI stays as old TLLI
  const Bytes accept{0x08, 0x02, 0x01, 0x02};
  rig.downlink(DownUi(1, 0, accept));
  rig.downlink(DownUi(1, 0, accept));  // duplicate
  Bytes bad = DownUi(1, 1, accept);
  bad.back() ^= 0x01;
  rig.downlink(bad);                                          // wrong FCS
  rig.downlink(DownUi(1, 2, Bytes{0x08, 0x05}), kOldTlli);    // the old TLLI is taken
  rig.downlink(DownUi(1, 3, Bytes{0x08, 0x06}), 0xC0FFFFFF);  // another TLLI is not
  EXPECT_TRUE(rig.has_report(0xD4020F01));
  const std::vector<Bytes> got = rig.to_gmm();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], accept);
  EXPECT_EQ(got[1], (Bytes{0x08, 0x05}));
  struct Bad {
    const char* name;
    Bytes frame;
    std::uint32_t report;
  };
  std::vector<Bad> drops = {
      {"4 octets", {0x01, 0xC0, 0x01, 0x00}, 0xD4020100},
      {"PD 1", {0x81, 0xC0, 0x01, 0x08, 0x00, 0x00, 0x00}, 0xD4020101},
      {"PD 1 on SAPI 3", {0x83, 0xC0, 0x01, 0x08, 0x00, 0x00, 0x00}, 0xD4020103},
  };
  // The SAPIs 44.064 6.2.3 reserves (a SABM on each: an entity would answer it).
  for (std::uint8_t sapi : {0, 2, 4, 6, 8, 10, 12, 13, 14, 15})
    drops.push_back({"reserved SAPI", DownU(sapi, 0xF7), 0xD4020100u | sapi});
  for (const Bad& d : drops) {
    SCOPED_TRACE(d.name);
    SCOPED_TRACE(d.report);
    rig.downlink(d.frame);
    EXPECT_TRUE(rig.has_report(d.report));
  }
  EXPECT_TRUE(rig.to_gmm().empty());
  EXPECT_TRUE(rig.uplink().empty());
  EXPECT_EQ(rig.blocking, 0u);
}

// 3GPP TS 44.064 6.2 and 6.3.3: the longest frame the network may send once the handset's N201-I
// (760, what its XID proposes) is agreed is an I+S frame with a selective acknowledgement of the
// longest bitmap (K 31: 32 octets) and a full information field: address, three control octets,
// the K octet, the bitmap, 760 octets and the FCS. LLC management configures the RLC downlink to
// deliver it whole, and LLC's frame analysis takes it (one octet more is a wrong length).
TEST(LlcManagement, TheRlcDownlinkDeliversAnIFrameWithTheFullBitmapAndN201I) {
  constexpr std::size_t kN201I = 760, kBitmap = 32;
  Bytes frame{0x03, 0x00, 0x50, 0x08 | 0x03, 0x1F};  // SAPI 3; N(S) 5, N(R) 2, SACK (S1 S2 11); K 31
  frame.insert(frame.end(), kBitmap, 0xA5);
  frame.insert(frame.end(), kN201I, 0x5A);
  frame.insert(frame.end(), 3, 0x00);  // FCS (not read by the analysis)
  ASSERT_EQ(frame.size(), 1u + 3 + 1 + kBitmap + kN201I + 3);
  EXPECT_GE(LLM_RLD_PDU_LENGTH_MAX, frame.size()) << "the RLC downlink would cut the frame";
  t_ll_FrameDescription d{};
  EXPECT_EQ(int(llm01_14AnalyseDownlinkFrameType(frame.data(), static_cast<u16>(frame.size()), kN201I, 500, &d)),
            int(LL_SACKI_FRAME));
  EXPECT_EQ(d.v_SACKBitmapLgth, kBitmap);
  frame.push_back(0);
  EXPECT_EQ(int(llm01_14AnalyseDownlinkFrameType(frame.data(), static_cast<u16>(frame.size()), kN201I, 500, &d)),
            int(LL_INVALID_I_FRAME_LGTH));
}

TEST(LlcManagement, UFramesOnSapi1AreAnsweredAsAnEntityWithoutAcknowledgedOperation) {
  if (!tshark::present()) return;
  Rig rig;
  rig.assign(kTlli, kKc, 0);
  struct Case {
    const char* name;
    Bytes frame;
    Bytes answer_head;    // address and control of the answer; empty: none
    std::uint8_t status;  // LLM_STATUS_IND to GMM (0xFF: none)
  };
  const Case cases[] = {
      {"SABM", DownU(1, 0xF7), {0x41, 0xF1}, 0xFF},      // DM F 1
      {"DISC P 1", DownU(1, 0xF4), {0x41, 0xF1}, 0xFF},  // DM F = P
      {"DISC P 0", DownU(1, 0xE4), {0x41, 0xE1}, 0xFF},
      {"unknown control field", DownU(1, 0xE2), {0x41, 0xE8}, LL_FRMR},
      {"unsolicited UA", DownU(1, 0xE6), {}, LL_UNSOLICITED_UA},
      {"DM", DownU(1, 0xE1), {}, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.downlink(c.frame);
    const std::vector<Bytes> up = rig.uplink();
    std::vector<std::uint8_t> statuses;
    EXPECT_TRUE(rig.to_gmm(&statuses).empty());
    if (c.status == 0xFF) {
      EXPECT_TRUE(statuses.empty());
    } else {
      EXPECT_EQ(statuses, (std::vector<std::uint8_t>{c.status}));
    }
    if (c.answer_head.empty()) {
      EXPECT_TRUE(up.empty());
      continue;
    }
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(Bytes(up[0].begin(), up[0].begin() + 2), c.answer_head);
    const std::string t = tshark::dissect(up[0], "llcgprs");
    EXPECT_NE(t.find("(correct)"), std::string::npos) << t;
    if (c.status == LL_FRMR) {
      // 44.064 6.4.1.7: the rejected control field, V(S) V(R) 0, C/R 0 for a command, W1 (reason 4).
      ASSERT_EQ(up[0].size(), 2u + 10u + 3u);
      EXPECT_EQ(Bytes(up[0].begin() + 2, up[0].begin() + 12), (Bytes{0xE2, 0, 0, 0, 0, 0, 0, 0, 0, 0x04}));
    }
  }
}

TEST(LlcManagement, SuspensionHoldsShortMessagesOnlyAndFlushesEachTime) {
  Rig rig;
  rig.assign(kTlli, kKc, 0);
  const std::size_t start = rig.log_end();
  for (std::uint32_t ref : {7u, 8u}) {
    t_llm_SuspendReq r{ref};
    rig.send(kGmm, kLlm, LLM_SUSPEND_REQ, l1_rig::body_of(r));
    rig.settle();
  }
  EXPECT_EQ(rig.blocking, 0u);  // the link entities were suspended once
  rig.unitdata(Bytes{0x09, 0x01, 0xA1}, false, true, kCmr);
  rig.unitdata(Bytes{0x08, 0x0C}, false);
  rig.unitdata(Bytes{0x09, 0x01, 0xA2}, false, true, kCmr);
  std::vector<Bytes> f = rig.uplink();
  ASSERT_EQ(f.size(), 1u);  // GMM's frame goes at once
  EXPECT_EQ(f[0][0], LLM_SAPI_GMM);
  unsigned flushes = 0;
  std::vector<std::uint32_t> refs;
  for (const power_rig::Received& r : rig.log_since(start)) {
    if (r.process == kRlu && r.type == GRR_FLUSH_BUFFER_REQ) ++flushes;
    if (r.process == kGmm && r.type == LLM_SUSPEND_CNF) refs.push_back(power_rig::u32_at(&r, 0));
  }
  EXPECT_EQ(flushes, 2u);
  EXPECT_EQ(refs, (std::vector<std::uint32_t>{7, 8}));
  rig.send(kGmm, kLlm, LLM_RESUME_REQ);
  rig.settle();
  f = rig.uplink();
  ASSERT_EQ(f.size(), 2u);  // in the order asked, with the N(U) they were built with
  EXPECT_EQ(Bytes(f[0].begin(), f[0].end() - 3), (Bytes{0x07, 0xC0, 0x01, 0x09, 0x01, 0xA1}));
  EXPECT_EQ(Bytes(f[1].begin(), f[1].end() - 3), (Bytes{0x07, 0xC0, 0x05, 0x09, 0x01, 0xA2}));
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(LlcManagement, TriggerFrameIsAnEmptyUiFrameOnSapi1) {
  if (!tshark::present()) return;
  Rig rig;
  rig.assign(kTlli, kKc, 0);
  rig.unitdata(Bytes{0x08, 0x0C}, false);  // N(U) 0
  t_llm_TriggerReq t{1};
  rig.send(kGmm, kLlm, LLM_TRIGGER_REQ, l1_rig::body_of(t));
  rig.settle();
  const std::vector<Bytes> f = rig.uplink();
  ASSERT_EQ(f.size(), 2u);
  ASSERT_EQ(f[1].size(), 6u);                                                   // header and FCS only
  EXPECT_EQ(Bytes(f[1].begin(), f[1].begin() + 3), (Bytes{0x01, 0xC0, 0x05}));  // N(U) 1, PM 1
  const std::string text = tshark::dissect(f[1], "llcgprs");
  EXPECT_NE(text.find("(correct)"), std::string::npos) << text;
}

TEST(LlcEntity, Sapi3UnitDataByRlcModeAndIFramesRefusedInAdm) {
  if (!tshark::present()) return;
  constexpr std::uint8_t kSn = 28, kLl = 14;
  Rig rig;
  rig.assign(kTlli, kKc, 0);
  const std::size_t start = rig.log_end();
  for (std::uint8_t mode : {LL_RLC_ACK_MODE, LL_RLC_UNACK_MODE}) {
    const Bytes npdu{0x45, 0x00, 0x00, 0x14};
    auto* b = static_cast<u8*>(RtkGetMemory(static_cast<u16>(npdu.size() + 18)));
    ASSERT_NE(b, nullptr);
    std::memset(b, 0, npdu.size() + 18);
    b[8] = 15;
    std::memcpy(b + 15, npdu.data(), npdu.size());
    t_ll_UnitDataReq r{};
    r.p_FramePtr = b;
    r.v_L3PDULgth = static_cast<u16>(npdu.size());
    r.v_SAPI = 3;
    r.v_RadioPriority = 2;
    r.v_PeakThPut = 3;
    r.v_Ciphering = LL_CIPHER_NOT_USED;
    r.v_RLCMode = mode;
    r.v_ProtectedMode = LL_PROTECTED_UI;
    rig.send(kSn, kLl, LL_UNITDATA_REQ, l1_rig::body_of(r));
    rig.settle();
  }
  std::vector<std::uint16_t> ops;
  std::vector<Bytes> frames;
  for (const power_rig::Received& r : rig.log_since(start)) {
    if (r.process != kRlu) continue;
    ops.push_back(r.type);
    t_rlu_GrrDataReq q{};
    std::memcpy(&q, r.full.data(), std::min(sizeof q, r.full.size()));
    EXPECT_EQ(q.v_Sapi, 3);
    EXPECT_EQ(q.v_RadioPriority, 2);
    const u8* b = q.p_LlcFramePtr;
    frames.emplace_back(b + b[8], b + b[8] + q.v_PduLength);
    if (r.type == GRR_UNITDATA_REQ) RtkReleaseMemory(q.p_LlcFramePtr);
  }
  EXPECT_EQ(rig.uplink().size(), 1u);  // the acknowledged-mode one, given back
  EXPECT_EQ(ops, (std::vector<std::uint16_t>{GRR_DATA_REQ, GRR_UNITDATA_REQ}));
  ASSERT_EQ(frames.size(), 2u);
  const std::vector<std::string> t = tshark::dissect_each(frames, "llcgprs");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NE(t[0].find("N(U): 0"), std::string::npos) << t[0];
  EXPECT_NE(t[1].find("N(U): 1"), std::string::npos) << t[1];
  for (const std::string& x : t) {
    EXPECT_NE(x.find("SAPI: User data 3 (3)"), std::string::npos) << x;
    EXPECT_NE(x.find("(correct)"), std::string::npos) << x;
  }
  // An I frame in ADM: DM F 0 (44.064 8.5.1: no acknowledged operation established).
  Bytes i{0x43, 0x00, 0x00, 0x00, 'x'};
  const std::uint32_t fcs = board::llc::fcs(i.data(), i.size());
  for (int k = 0; k < 3; ++k) i.push_back(static_cast<std::uint8_t>(fcs >> (8 * k)));
  rig.downlink(i);
  const std::vector<Bytes> up = rig.uplink();
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(Bytes(up[0].begin(), up[0].begin() + 2), (Bytes{0x43, 0xE1}));
}

}  // namespace
