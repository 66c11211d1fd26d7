// The call-control entity on the booted handset: the CM router and call
// control run in their task, MM (16) is put in a recording state and the call
// supervisor (45) and the data service manager (29) are their placeholders.
// The test plays MM's and the supervisor's part; every message the router or
// call control sends them is recorded with the kernel tick it was sent at, so
// the call timers are checked in simulated time. Expected messages come from
// GSM 04.08 (5.2 - 5.5, 9.3) and the CAPI call family; the layer-3 messages are
// also dissected by tshark (gsm_a_dtap).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dsm.h"
#include "hfd2blk.h"
#include "l23cc.h"
#include "l23cmr.h"
#include "l23mm.h"
#include "plh.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "cm_rig.h"
#include "tshark.h"

namespace {

using namespace cm_rig;
constexpr u8 kMm = PROCESS_MM, kSpc = PROCESS_SPC, kDsm = PROCESS_DSM;

class Rig : public cm_rig::Rig {
 public:
  void spc(u16 op, Bytes body) { from(kSpc, op, std::move(body)); }
};

// The layer-3 messages of a log.
std::vector<Bytes> Dtap(const std::vector<Msg>& got) {
  std::vector<Bytes> out;
  for (const Msg& m : got)
    if (m.to == kMm && m.op == MMCM_DATA_REQ) out.push_back(m.body);
  return out;
}

// Speech set-up request: bearer capability from the handset's codec list,
// called number 1234567 (unknown type, ISDN plan).
const Bytes kCalled = {0x05, 0x81, 0x21, 0x43, 0x65, 0xF7};
Bytes SetupReq() {
  std::vector<t_guf_CapiValue> v(11);
  v[CMR_SETUP_CALLED_NUMBER] = {0, kCalled.data(), static_cast<u16>(kCalled.size())};
  return CapiBody(CAPI_CALL_SETUP_REQ, v);
}
// Data set-up request: 9600 bit/s transparent (GSM 04.08 10.5.4.5, ITC 1).
const Bytes kDataBearer = {1, 0x07, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA0};
Bytes DataSetupReq() {
  std::vector<t_guf_CapiValue> v(11);
  v[CMR_SETUP_BEARER] = {0, kDataBearer.data(), static_cast<u16>(kDataBearer.size())};
  v[CMR_SETUP_CALLED_NUMBER] = {0, kCalled.data(), static_cast<u16>(kCalled.size())};
  return CapiBody(CAPI_CALL_SETUP_REQ, v);
}
Bytes DisconnectReq(u8 ti, u8 cause) {
  return CapiBody(CAPI_CALL_DISCONNECT_REQ,
                  {{ti, nullptr, 0}, {0x43, nullptr, 0}, {cause, nullptr, 0}, {0, nullptr, 0}, {}, {}});
}

// The handset's SETUP with the default codec list (full rate version 1 only):
// bearer capability (GSM 04.08 10.5.4.5) octet 3 "full rate support only",
// speech, octet 3a follows; octet 3a speech version 1 with its extension bit.
const Bytes kSetup = {0x03, 0x05, 0x04, 0x02, 0x20, 0x80, 0x5E, 0x05, 0x81, 0x21, 0x43, 0x65, 0xF7};

// Messages from the network on the handset's transaction 0 (TI flag set).
const Bytes kCallProceeding = {0x83, 0x02};
const Bytes kAlerting = {0x83, 0x01};
const Bytes kConnect = {0x83, 0x07};
Bytes NetDisconnect(u8 cause, Bytes extra = {}) {
  Bytes b = {0x83, 0x25, 0x02, 0xE0, static_cast<u8>(0x80 | cause)};
  for (u8 x : extra) b.push_back(x);
  return b;
}
Bytes NetRelease(u8 cause) { return {0x83, 0x2D, 0x08, 0x02, 0xE0, static_cast<u8>(0x80 | cause)}; }

// The cause IE the handset builds: location user, GSM coding.
Bytes Cause(u8 v) { return {0x02, 0xE0, static_cast<u8>(0x80 | v)}; }
Bytes Disconnect(u8 ti, u8 v) {
  Bytes b = {static_cast<u8>((ti << 4) | 3), 0x25};
  for (u8 x : Cause(v)) b.push_back(x);
  return b;
}
Bytes Release(u8 ti, u8 v) {
  Bytes b = {static_cast<u8>((ti << 4) | 3), 0x2D, 0x08};
  for (u8 x : Cause(v)) b.push_back(x);
  return b;
}
Bytes ReleaseComplete(u8 ti, u8 v) {
  Bytes b = {static_cast<u8>((ti << 4) | 3), 0x2A, 0x08};
  for (u8 x : Cause(v)) b.push_back(x);
  return b;
}

// Drives a mobile-originated call to the active state.
void MoActive(Rig& r) {
  r.spc(CAPI_CALL_SETUP_REQ, SetupReq());
  r.mm(MMCM_EST_CNF, {0x03, 0xFF});
  r.net(kCallProceeding);
  r.net(kConnect);
  r.take();
}

// ---- Mobile-originated call ------------------------------------------------------------------

TEST(CcEntity, MobileOriginatedCallRunsFromSetupToRelease) {
  Rig r;
  r.spc(CAPI_CALL_SETUP_REQ, SetupReq());
  // TI 0; speech call type 0; the SETUP waits for the MM connection.
  Expect(r.take(), {{kSpc, CAPI_CALL_SETUP_CNF, {0, 0, 0}}, {kMm, MMCM_EST_REQ, {0x03, 0x00}}});
  r.mm(MMCM_EST_CNF, {0x03, 0xFF});
  auto got = r.take();
  Expect(got, {{kMm, MMCM_DATA_REQ, kSetup}});
  r.net(kCallProceeding);
  // Information indication 102 (mask 2 bit 6 set by default): class 0, option 0x40, no information.
  Expect(r.take(), {{kSpc, CAPI_CALL_INFO_IND, {0, 0, 0x40, 0}}});
  r.net(kAlerting);
  Expect(r.take(), {{kSpc, CAPI_CALL_INFO_IND, {0, 0, 0x20, 0}}});
  r.net({0x83, 0x07, 0x4C, 0x03, 0x81, 0x21, 0xF3});  // CONNECT with the connected number
  got = r.take();
  Expect(got,
         {{kMm, MMCM_DATA_REQ, {0x03, 0x0F}}, {kSpc, CAPI_CALL_CONNECT_ACTIVE_IND, {0, 4, 0x03, 0x81, 0x21, 0xF3, 0}}});
  // No call timer runs in the active state.
  r.ms(40000);
  EXPECT_TRUE(r.take().empty());
  r.spc(CAPI_CALL_DISCONNECT_REQ, DisconnectReq(0, 16));
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, Disconnect(0, 16)}});
  r.net(NetRelease(16));
  Expect(r.take(), {{kSpc, CAPI_CALL_DISCONNECT_CNF, {0, 0x43, 16}},
                    {kMm, MMCM_DATA_REQ, ReleaseComplete(0, 16)},
                    {kMm, MMCM_REL_REQ, {0x03, 0xFF}}});
  EXPECT_EQ(a_cm_process_trans_id[0], CMR_FREE_TI);
  EXPECT_EQ(s_cm_inst_list.act, 0);
}

TEST(CcEntity, TheHandsetsMessagesAreWhatTsharkReads) {
  if (!tshark::present()) return;
  const std::vector<Bytes> msgs = {kSetup,          {0x03, 0x0F},           Disconnect(0, 16),
                                   Release(0, 102), ReleaseComplete(0, 16), {0x03, 0x35, 0x2C, '1'},
                                   {0x03, 0x31},    {0x03, 0x18},           {0x83, 0x08}};
  const auto texts = tshark::dissect_each(msgs, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), msgs.size());
  const char* want[] = {"Setup",      "Connect Acknowledge", "Disconnect", "Release",       "Release Complete",
                        "Start DTMF", "Stop DTMF",           "Hold",       "Call Confirmed"};
  for (std::size_t i = 0; i < msgs.size(); ++i) {
    SCOPED_TRACE(want[i]);
    EXPECT_NE(texts[i].find(std::string("Message Type: ") + want[i]), std::string::npos) << texts[i];
    EXPECT_EQ(texts[i].find("Malformed"), std::string::npos) << texts[i];
  }
  EXPECT_NE(
      texts[0].find(
          "Radio channel requirement: MS supports at least full rate speech version 1 but does not support half rate"),
      std::string::npos)
      << texts[0];
  EXPECT_NE(texts[0].find("GSM full rate speech version 1"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("Called Party BCD Number: 1234567"), std::string::npos) << texts[0];
  EXPECT_NE(texts[2].find("(16) Normal call clearing"), std::string::npos) << texts[2];
  EXPECT_NE(texts[3].find("(102) Recovery on timer expiry"), std::string::npos) << texts[3];
  EXPECT_NE(texts[5].find("Keypad information: '1'"), std::string::npos) << texts[5];
}

// The speech versions the handset offers come from the codec priorities of the set-up block
// 0x0700 (octets 24-27, in the order of the block; 9 ends the list). The SETUP's bearer
// capability (GSM 04.08 10.5.4.5) as tshark reads it: octet 3 dual rate only when both half and
// full rate version 1 are listed, one speech version indication per codec.
TEST(CcEntity, SetupOffersTheSpeechVersionsOfTheSetupBlock) {
  if (!tshark::present()) return;
  const struct {
    const char* name;
    Bytes codecs;
    Bytes bearer;  // the bearer capability IE of the SETUP
    std::vector<std::string> versions;
    std::string radio;
  } cases[] = {
      {"AMR and half rate on: half rate AMR, full rate AMR, EFR, full rate",
       {5, 4, 2, 0},
       {0x04, 0x05, 0x20, 0x05, 0x04, 0x02, 0x80},
       {"GSM half rate speech version 3", "GSM full rate speech version 3", "GSM full rate speech version 2",
        "GSM full rate speech version 1"},
       "MS supports at least full rate speech version 1 but does not support half rate speech version 1"},
      {"half rate first",
       {1, 0, 9, 9},
       {0x04, 0x03, 0x40, 0x01, 0x80},
       {"GSM half rate speech version 1", "GSM full rate speech version 1"},
       "MS supports at least full rate speech version 1 and half rate speech version 1. MS has a greater preference "
       "for half rate speech version 1 than for full rate speech version 1"},
      {"off: full rate version 1 only",
       {0, 9, 9, 9},
       {0x04, 0x02, 0x20, 0x80},
       {"GSM full rate speech version 1"},
       "MS supports at least full rate speech version 1 but does not support half rate speech version 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    u8* setup = hee_SetupParam::whole::ram();
    ASSERT_NE(setup, nullptr);
    const u8 signed_record[4] = {'1', '2', '3', '4'};  // as the store's start leaves the record
    std::memcpy(setup + 4, signed_record, 4);
    std::memcpy(setup + 24, c.codecs.data(), 4);
    r.spc(CAPI_CALL_SETUP_REQ, SetupReq());
    r.take();
    r.mm(MMCM_EST_CNF, {0x03, 0xFF});
    const auto got = r.take();
    ASSERT_EQ(got.size(), 1u) << Describe(got);
    const Bytes& l3 = got[0].body;
    ASSERT_GE(l3.size(), 2 + c.bearer.size());
    EXPECT_EQ(Bytes(l3.begin() + 2, l3.begin() + 2 + static_cast<long>(c.bearer.size())), c.bearer);
    const std::string text = tshark::dissect_each({l3}, "gsm_a_dtap").at(0);
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
    EXPECT_NE(text.find("Radio channel requirement: " + c.radio), std::string::npos) << text;
    std::size_t at = 0;
    for (const std::string& v : c.versions) {
      const std::size_t next = text.find("Speech version indication: " + v, at);
      EXPECT_NE(next, std::string::npos) << v << " in its place\n" << text;
      if (next != std::string::npos) at = next + 1;
    }
  }
}

// The messages the entity sent in a whole call, dissected together.
TEST(CcEntity, AWholeCallsMessagesHaveNoMalformedItem) {
  if (!tshark::present()) return;
  Rig r;
  std::vector<Msg> all;
  auto keep = [&] {
    auto got = r.take();
    all.insert(all.end(), got.begin(), got.end());
  };
  r.spc(CAPI_CALL_SETUP_REQ, SetupReq());
  r.mm(MMCM_EST_CNF, {0x03, 0xFF});
  r.net(kCallProceeding);
  r.net(kConnect);
  keep();
  r.spc(CAPI_CALL_DTMF_SEND_REQ, {0, 1, '5'});
  r.net({0x83, 0x36, 0x2C, '5'});
  r.ms(200);
  r.net({0x83, 0x32});
  r.ms(200);
  r.spc(CAPI_CALL_HOLD_REQ, {0});
  r.net({0x83, 0x19});
  r.net({0x83, 0x34});  // STATUS ENQUIRY
  r.net(NetDisconnect(17));
  r.net({0x83, 0x2A});
  keep();
  const auto dtap = Dtap(all);
  ASSERT_EQ(dtap.size(), 7u) << Describe(all);
  const std::string text = tshark::dissect_all(dtap, "gsm_a_dtap");
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  for (const char* t : {"Setup", "Connect Acknowledge", "Start DTMF", "Stop DTMF", "Hold", "Status", "Release"}) {
    EXPECT_NE(text.find(std::string("Message Type: ") + t), std::string::npos) << t;
  }
  // STATUS: cause 30, call state active (10), auxiliary states: call held.
  EXPECT_NE(text.find("(30) Response to STATUS ENQUIRY"), std::string::npos) << text;
  EXPECT_NE(text.find("Call state: U10/N10 - active (10)"), std::string::npos) << text;
  EXPECT_NE(text.find("Hold auxiliary state: Call held (2)"), std::string::npos) << text;
}

// ---- Call timers -------------------------------------------------------------------------------

struct TimerCase {
  const char* name;
  std::vector<Bytes> network;  // after the MM connection
  Bytes first;                 // what the handset sends when the timer expires
};

TEST(CcEntity, EstablishmentTimersClearTheCallAfterThirtySeconds) {
  const TimerCase cases[] = {
      {"T303 without answer", {}, Disconnect(0, 18)},
      {"T310 after CALL PROCEEDING", {kCallProceeding}, Disconnect(0, 18)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.spc(CAPI_CALL_SETUP_REQ, SetupReq());
    r.mm(MMCM_EST_CNF, {0x03, 0xFF});
    for (const auto& m : c.network) r.net(m);
    r.take();
    const u32 t0 = r.tick();
    r.ms(29500);
    EXPECT_TRUE(r.take().empty());
    r.ms(1000);
    auto got = r.take();
    Expect(got, {{kMm, MMCM_DATA_REQ, c.first}});
    if (!got.empty()) {
      EXPECT_NEAR((got[0].tick - t0) * kTickMs, 30000, 20);
    }
    // T305: RELEASE 16; T308 twice: RELEASE 102, then the call is released locally.
    r.ms(30100);
    Expect(r.take(), {{kMm, MMCM_DATA_REQ, Release(0, 16)}});
    r.ms(30100);
    Expect(r.take(), {{kMm, MMCM_DATA_REQ, Release(0, 102)}});
    r.ms(30100);
    Expect(r.take(), {{kSpc, CAPI_CALL_DISCONNECT_IND, {0, 0x43, 102}}, {kMm, MMCM_REL_REQ, {0x03, 0xFF}}});
    EXPECT_EQ(s_cm_inst_list.act, 0);
  }
}

TEST(CcEntity, T303WithoutMmConnectionReleasesLocally) {
  Rig r;
  r.spc(CAPI_CALL_SETUP_REQ, SetupReq());
  r.take();
  r.ms(30100);
  Expect(r.take(), {{kSpc, CAPI_CALL_DISCONNECT_IND, {0, 0x41, 32}}, {kMm, MMCM_REL_REQ, {0x03, 0xFF}}});
}

// ---- Mobile-terminated call --------------------------------------------------------------------

// A network SETUP on its TI 0 (the handset's TI 8): speech, signal, calling number.
const Bytes kNetSetup = {0x03, 0x05, 0x04, 0x01, 0xA0, 0x34, 0x01, 0x5C, 0x03, 0x21, 0x81, 0xF5};

TEST(CcEntity, MobileTerminatedCallIsPresentedConfirmedAlertedAndConnected) {
  Rig r;
  r.mm(MMCM_EST_IND, kNetSetup);
  auto got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  EXPECT_EQ(got[0].op, CAPI_CALL_SETUP_IND);
  EXPECT_EQ(got[0].body[0], 8);  // the handset's TI
  r.spc(CAPI_CALL_SETUP_RSP,
        CapiBody(CAPI_CALL_SETUP_RSP, {{8, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}, {}, {0, nullptr, 0}}));
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x83, 0x08}}});
  r.spc(CAPI_CALL_ALERT_REQ, {8});
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x83, 0x01}}});
  r.spc(CAPI_CALL_CONNECT_RSP, CapiBody(CAPI_CALL_CONNECT_RSP, {{8, nullptr, 0}, {}}));
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x83, 0x07}}});
  r.net({0x03, 0x0F});  // CONNECT ACKNOWLEDGE
  Expect(r.take(), {{kSpc, CAPI_CALL_CONNECT_ACTIVE_IND, {8, 0, 0}}});
}

// A second call while one is active (call waiting: the network's SETUP on its TI 1): the CALL
// CONFIRMED carries the cause IE with #17 user busy (3GPP TS 24.008 5.2.2.3.1; 10.5.4.11: 08 02 e0
// 91), as tshark reads it; a single call's CALL CONFIRMED above has no cause.
TEST(CcEntity, ASecondCallIsConfirmedWithCauseUserBusy) {
  Rig r;
  MoActive(r);
  Bytes setup = kNetSetup;
  setup[0] = 0x13;
  r.mm(MMCM_EST_IND, setup);
  auto got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  EXPECT_EQ(got[0].op, CAPI_CALL_SETUP_IND);
  EXPECT_EQ(got[0].body[0], 9);  // the handset's TI of the second call
  r.spc(CAPI_CALL_SETUP_RSP,
        CapiBody(CAPI_CALL_SETUP_RSP, {{9, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}, {}, {0, nullptr, 0}}));
  const Bytes confirmed = {0x93, 0x08, 0x08, 0x02, 0xE0, 0x91};
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, confirmed}});
  t_RtkState first = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_CC, 0, &first);
  EXPECT_EQ(first, s_cc_Active) << "the first call goes on";
  if (!tshark::present()) return;
  const auto texts = tshark::dissect_each({confirmed}, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("Message Type: Call Confirmed"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("(17) User busy"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[0].find("Malformed"), std::string::npos) << texts[0];
}

TEST(CcEntity, T313WithoutConnectAcknowledgeDisconnectsWithCause102) {
  Rig r;
  r.mm(MMCM_EST_IND, kNetSetup);
  r.spc(CAPI_CALL_SETUP_RSP,
        CapiBody(CAPI_CALL_SETUP_RSP, {{8, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}, {}, {0, nullptr, 0}}));
  r.spc(CAPI_CALL_CONNECT_RSP, CapiBody(CAPI_CALL_CONNECT_RSP, {{8, nullptr, 0}, {}}));
  r.take();
  r.ms(29500);
  EXPECT_TRUE(r.take().empty());
  r.ms(1000);
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, Disconnect(8, 102)}});
}

TEST(CcEntity, ARejectedOrIncompatibleSetupIsReleasedComplete) {
  const struct {
    const char* name;
    Bytes setup;
    Bytes rsp;  // the supervisor's answer (empty: none asked)
    Bytes rel_comp;
  } cases[] = {
      // Facsimile group 3 (ITC 3): incompatible destination.
      {"fax", {0x03, 0x05, 0x04, 0x07, 0xA3, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA0}, {}, ReleaseComplete(8, 88)},
      // The supervisor rejects with user busy (17).
      {"user busy", kNetSetup,
       CapiBody(CAPI_CALL_SETUP_RSP, {{8, nullptr, 0}, {0x43, nullptr, 0}, {17, nullptr, 0}, {}, {0, nullptr, 0}}),
       ReleaseComplete(8, 17)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.mm(MMCM_EST_IND, c.setup);
    if (!c.rsp.empty()) {
      r.take();
      r.spc(CAPI_CALL_SETUP_RSP, c.rsp);
    }
    Expect(r.take(), {{kMm, MMCM_DATA_REQ, c.rel_comp}, {kMm, MMCM_REL_REQ, {0x83, 0xFF}}});
    EXPECT_EQ(s_cm_inst_list.act, 0);
  }
}

// ---- Clearing ----------------------------------------------------------------------------------

TEST(CcEntity, NetworkDisconnectIsAnsweredByReleaseUnlessTonesAreInBand) {
  // Progress indicator: in-band information now available (description 8).
  const Bytes inband = {0x1E, 0x02, 0xE2, 0x88};
  {
    Rig r;
    MoActive(r);
    r.net(NetDisconnect(17));
    Expect(r.take(), {{kMm, MMCM_DATA_REQ, Release(0, 16)}});
    r.net({0x83, 0x2A});  // RELEASE COMPLETE
    Expect(r.take(), {{kSpc, CAPI_CALL_DISCONNECT_IND, {0, 0x43, 17}}, {kMm, MMCM_REL_REQ, {0x03, 0xFF}}});
  }
  {
    Rig r;
    MoActive(r);
    r.mm(MMCM_SYNC_IND, {0x03, 0x01, 0x00, 0x01});  // speech channel
    r.take();
    r.net(NetDisconnect(17, inband));
    // Only the progress is told (information 108); nothing goes to the network.
    auto got = r.take();
    ASSERT_EQ(got.size(), 1u) << Describe(got);
    EXPECT_EQ(got[0].op, CAPI_CALL_INFO_IND);
    r.ms(10000);
    EXPECT_TRUE(r.take().empty());
    r.spc(CAPI_CALL_DISCONNECT_REQ, DisconnectReq(0, 16));
    Expect(r.take(), {{kMm, MMCM_DATA_REQ, Release(0, 16)}});
  }
}

TEST(CcEntity, CrossingDisconnectsAreAnsweredWithRelease) {
  Rig r;
  MoActive(r);
  r.spc(CAPI_CALL_DISCONNECT_REQ, DisconnectReq(0, 16));
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, Disconnect(0, 16)}});
  r.net(NetDisconnect(16));
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, Release(0, 16)}});
  r.net({0x83, 0x2A, 0x08, 0x02, 0xE0, 0x90});
  Expect(r.take(), {{kSpc, CAPI_CALL_DISCONNECT_IND, {0, 0x43, 16}}, {kMm, MMCM_REL_REQ, {0x03, 0xFF}}});
}

TEST(CcEntity, MmReleaseEndsTheCallWithTheMappedCause) {
  Rig r;
  MoActive(r);
  r.mm(MMCM_REL_IND, {0x03, 0xFF, 0x11, 0xFF});
  auto got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  EXPECT_EQ(got[0].op, CAPI_CALL_DISCONNECT_IND);
  EXPECT_EQ(got[0].body[1], CMR_CLASS_LOCAL);
  EXPECT_EQ(got[0].body[2], cmr09_10FillWithLocalCause(0x11, false));
  EXPECT_EQ(s_cm_inst_list.act, 0);
}

// ---- Messages the state does not take, STATUS --------------------------------------------------

TEST(CcEntity, StatusAnswersFollowTheStateAndTheMessage) {
  const struct {
    const char* name;
    Bytes in;
    Bytes cause_and_state;  // of the STATUS sent
  } cases[] = {
      {"STATUS ENQUIRY", {0x83, 0x34}, {0x02, 0xE0, 0x9E, 0xCA}},
      {"ALERTING in the active state", {0x83, 0x01}, {0x02, 0xE0, 0xE2, 0xCA}},
      {"unknown message type", {0x83, 0x0B}, {0x02, 0xE0, 0xE1, 0xCA}},
      // HOLD ACKNOWLEDGE is accepted but a HOLD REJECT without its cause is not usable.
      {"START DTMF REJECT without cause", {0x83, 0x37}, {0x02, 0xE0, 0xE0, 0xCA}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    MoActive(r);
    r.net(c.in);
    auto got = r.take();
    ASSERT_EQ(got.size(), 1u) << Describe(got);
    EXPECT_EQ(got[0].op, MMCM_DATA_REQ);
    // Cause value (after any diagnostic) and call state U10.
    ASSERT_GE(got[0].body.size(), 5u);
    EXPECT_EQ(got[0].body[1], 0x3D);
    EXPECT_EQ(got[0].body[4], c.cause_and_state[2]) << Describe(got);
    EXPECT_EQ(got[0].body.back(), 0xCA) << Describe(got);
  }
}

// A STATUS reaching a call in the null state (3GPP TS 24.008 5.5.3.2.2): a peer that reports any
// state but the null state gets RELEASE COMPLETE with cause 101 (message not compatible with call
// state); one that reports the null state gets nothing. The standard states this for every STATUS,
// so the cause it carries (30 answers a STATUS ENQUIRY) changes nothing. (The router answers a
// STATUS on a transaction it does not know itself, cause 81: the test gives the call its
// transaction as the router does for a SETUP and hands the STATUS to it.)
TEST(CcEntity, StatusInTheNullStateRefusesOnlyACallThePeerStillHolds) {
  const struct {
    const char* name;
    u8 cause;
    u8 call_state;  // octet of the call state IE: GSM coding, state value
    std::vector<Want> answer;
  } cases[] = {
      {"peer active, cause 30", 30, 0xCA, {{kMm, MMCM_DATA_REQ, ReleaseComplete(8, 101)}}},
      {"peer call delivered, cause 30", 30, 0xC4, {{kMm, MMCM_DATA_REQ, ReleaseComplete(8, 101)}}},
      {"peer active, cause 98", 98, 0xCA, {{kMm, MMCM_DATA_REQ, ReleaseComplete(8, 101)}}},
      {"peer null, cause 30", 30, 0xC0, {}},
      {"peer null, cause 97", 97, 0xC0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    const Bytes status = {0x03, 0x3D, 0x02, 0xE0, static_cast<u8>(0x80 | c.cause), c.call_state};
    r.call_in(PROCESS_MM, [&status] {
      ASSERT_TRUE(cmr06_25AllocMtCall(8));
      power_rig::send_now(PROCESS_MM, PROCESS_CC, MMCM_EST_IND, status);
    });
    r.settle_a_bit();
    Expect(r.take(), c.answer);
    EXPECT_EQ(s_cm_inst_list.act, 0) << "the instance is free again";
  }
}

TEST(CcEntity, EventsAStateDoesNotListAreReportedNotActedOn) {
  Rig r;
  MoActive(r);
  r.spc(CAPI_CALL_ALERT_REQ, {0});  // only a terminating call alerts
  r.expect_report(0x098A1600);
  EXPECT_TRUE(r.take().empty());
}

// ---- DTMF ----------------------------------------------------------------------------------------

TEST(CcEntity, DtmfStringWithPausePlaysTonesGapsAndWaits) {
  Rig r;
  MoActive(r);
  const u32 t0 = r.tick();
  r.spc(CAPI_CALL_DTMF_SEND_REQ, {0, 4, '1', '2', 'p', '3'});
  std::vector<Msg> tones;
  auto ack_all = [&](u32 ms) {
    // The network acknowledges each START/STOP DTMF at once.
    for (u32 t = 0; t < ms; t += 5) {
      auto got = r.take();
      for (const Msg& m : got) {
        tones.push_back(m);
        if (m.op == MMCM_DATA_REQ && m.body[1] == 0x35) r.net({0x83, 0x36, 0x2C, m.body[3]});
        if (m.op == MMCM_DATA_REQ && m.body[1] == 0x31) r.net({0x83, 0x32});
      }
      r.ms(5);
    }
  };
  ack_all(4000);
  // START '1', STOP, START '2', STOP, START '3', STOP, then the finish indication.
  std::vector<std::pair<u16, u8>> kinds;
  for (const Msg& m : tones) kinds.push_back({m.op, m.op == MMCM_DATA_REQ ? m.body[1] : 0});
  const std::vector<std::pair<u16, u8>> want_kinds = {{MMCM_DATA_REQ, 0x35},
                                                      {MMCM_DATA_REQ, 0x31},
                                                      {MMCM_DATA_REQ, 0x35},
                                                      {MMCM_DATA_REQ, 0x31},
                                                      {MMCM_DATA_REQ, 0x35},
                                                      {MMCM_DATA_REQ, 0x31},
                                                      {kSpc, CAPI_CALL_DTMF_FINISH_IND}};
  ASSERT_EQ(tones.size(), want_kinds.size()) << Describe(tones);
  for (std::size_t i = 0; i + 1 < tones.size(); ++i) EXPECT_EQ(kinds[i], want_kinds[i]) << i;
  EXPECT_EQ(tones[0].body[3], '1');
  EXPECT_EQ(tones[2].body[3], '2');
  EXPECT_EQ(tones[4].body[3], '3');
  EXPECT_EQ(tones.back().body, (Bytes{0, 0, 0}));
  auto ms = [&](std::size_t i) { return (tones[i].tick - t0) * kTickMs; };
  // Tones of at least 90 ms, gaps of at least 90 ms, the pause of 2.5 s before the '3'.
  EXPECT_GE(ms(1) - ms(0), 90);
  EXPECT_LT(ms(1) - ms(0), 130);
  EXPECT_GE(ms(2) - ms(1), 90);
  EXPECT_LT(ms(2) - ms(1), 130);
  EXPECT_GE(ms(4) - ms(3), 90 + 2500);
  EXPECT_LT(ms(4) - ms(3), 90 + 2500 + 60);
}

TEST(CcEntity, AnUnansweredDtmfToneEndsTheSequenceAfterSixSeconds) {
  Rig r;
  MoActive(r);
  r.spc(CAPI_CALL_DTMF_SEND_REQ, {0, 2, '1', '2'});
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x03, 0x35, 0x2C, '1'}}});
  r.ms(5900);
  EXPECT_TRUE(r.take().empty());
  r.ms(200);
  Expect(r.take(), {{kSpc, CAPI_CALL_DTMF_FINISH_IND, {0, 0x41, 38}}});
  // The call goes on: a new digit is played.
  r.spc(CAPI_CALL_DTMF_START_REQ, {0, '7'});
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x03, 0x35, 0x2C, '7'}}});
}

// ---- Hold and retrieve, re-establishment -------------------------------------------------------

TEST(CcEntity, HoldAndRetrieveAreConfirmedOrTimeOutAfterFifteenSeconds) {
  Rig r;
  MoActive(r);
  r.spc(CAPI_CALL_HOLD_REQ, {0});
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x03, 0x18}}});
  r.ms(14800);
  EXPECT_TRUE(r.take().empty());
  r.ms(400);
  Expect(r.take(), {{kSpc, CAPI_CALL_HOLD_CNF, {0, 0x41, 38}}});
  r.spc(CAPI_CALL_HOLD_REQ, {0});
  r.net({0x83, 0x19});  // HOLD ACKNOWLEDGE
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x03, 0x18}}, {kSpc, CAPI_CALL_HOLD_CNF, {0, 0, 0}}});
  EXPECT_EQ(s_cm_inst_list.hold_aux_state[0], 2);
  r.spc(CAPI_CALL_RETRIEVE_REQ, {0});
  r.net({0x83, 0x1E, 0x02, 0xE0, 0xA2});  // RETRIEVE REJECT, cause 34
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x03, 0x1C}}, {kSpc, CAPI_CALL_RETRIEVE_CNF, {0, 0x43, 34}}});
  r.spc(CAPI_CALL_RETRIEVE_REQ, {0});
  r.net({0x83, 0x1D});
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x03, 0x1C}}, {kSpc, CAPI_CALL_RETRIEVE_CNF, {0, 0, 0}}});
  EXPECT_EQ(s_cm_inst_list.hold_aux_state[0], 0);
  // While the call clears, a hold request is refused at once.
  r.spc(CAPI_CALL_DISCONNECT_REQ, DisconnectReq(0, 16));
  r.spc(CAPI_CALL_HOLD_REQ, {0});
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, Disconnect(0, 16)}, {kSpc, CAPI_CALL_HOLD_CNF, {0, 0x41, 7}}});
}

TEST(CcEntity, ReestablishmentKeepsTheRemainingHoldTime) {
  Rig r;
  MoActive(r);
  r.spc(CAPI_CALL_HOLD_REQ, {0});
  r.take();
  const u32 t0 = r.tick();
  r.ms(5000);
  r.mm(MMCM_ERR_IND, {0x03, 0xFF, 0x03, 0xFF});
  Expect(r.take(), {{kSpc, CAPI_CALL_CDUR_SUSPEND_IND, {0}}, {kMm, MMCM_REEST_REQ, {0x03, 0xFF}}});
  // Requests wait while the connection is re-established; the hold timer is stopped.
  r.spc(CAPI_CALL_DTMF_START_REQ, {0, '9'});
  r.ms(20000);
  EXPECT_TRUE(r.take().empty());
  const u32 t1 = r.tick();
  r.mm(MMCM_REEST_CNF, {0x03, 0xFF});
  auto got = r.take();
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(got[0].op, CAPI_CALL_CDUR_RESUME_IND);
  // The saved DTMF request: the call is being held, so the digit is only buffered.
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  r.ms(10500);
  got = r.take();
  Expect(got, {{kSpc, CAPI_CALL_HOLD_CNF, {0, 0x41, 38}}});
  if (!got.empty()) {
    // 15 s in all: 5 s before the failure, 10 s after the re-establishment.
    EXPECT_NEAR((t1 - t0) * kTickMs, 25000, 30);
    EXPECT_NEAR((got[0].tick - t1) * kTickMs, 10000, 30);
  }
}

// ---- Events by state -----------------------------------------------------------------------------

t_RtkState StateOf(u8 instance) {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_CC, instance, &s);
  return s;
}

// Drives a call to a state: MO set-up, MT set-up or clearing steps.
enum class To { Initiated, Present, CallCnf, DiscReq, RelReq };
void Reach(Rig& r, To to) {
  switch (to) {
    case To::Initiated:
      r.spc(CAPI_CALL_SETUP_REQ, SetupReq());
      r.mm(MMCM_EST_CNF, {0x03, 0xFF});
      break;
    case To::Present:
    case To::CallCnf:
      r.mm(MMCM_EST_IND, kNetSetup);
      if (to == To::CallCnf)
        r.spc(CAPI_CALL_SETUP_RSP,
              CapiBody(CAPI_CALL_SETUP_RSP, {{8, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}, {}, {0, nullptr, 0}}));
      break;
    case To::DiscReq:
    case To::RelReq:
      MoActive(r);
      r.spc(CAPI_CALL_DISCONNECT_REQ, DisconnectReq(0, 16));
      if (to == To::RelReq) r.net(NetDisconnect(16));
      break;
  }
  r.take();
}

TEST(CcEntity, EventsByStateTable) {
  const struct {
    const char* name;
    To state;
    u16 op;
    Bytes body;
    std::vector<Want> want;
    const t_OperationDescriptor* after;
    u32 report;  // non-blocking report expected (0 none)
  } cases[] = {
      // DTMF before the call is connected and without in-band tones: ignored.
      {"DTMF start while initiated", To::Initiated, CAPI_CALL_DTMF_START_REQ, {0, '1'}, {}, s_cc_Initiated, 0},
      // Hold is no request of an establishing call: reported with the state (U1) and type.
      {"hold while initiated", To::Initiated, CAPI_CALL_HOLD_REQ, {0}, {}, s_cc_Initiated, 0x09811668},
      {"DTMF while presented", To::Present, CAPI_CALL_DTMF_START_REQ, {8, '1'}, {}, s_cc_Present, 0},
      {"alert request", To::CallCnf, CAPI_CALL_ALERT_REQ, {8}, {{kMm, MMCM_DATA_REQ, {0x83, 0x01}}}, s_cc_Received, 0},
      {"second disconnect request while disconnecting",
       To::DiscReq,
       CAPI_CALL_DISCONNECT_REQ,
       DisconnectReq(0, 16),
       {},
       s_cc_DiscReq,
       0},
      {"retrieve while releasing",
       To::RelReq,
       CAPI_CALL_RETRIEVE_REQ,
       {0},
       {{kSpc, CAPI_CALL_RETRIEVE_CNF, {0, 0x41, 7}}},
       s_cc_RelReq,
       0},
      {"connect response while releasing",
       To::RelReq,
       CAPI_CALL_CONNECT_RSP,
       CapiBody(CAPI_CALL_CONNECT_RSP, {{0, nullptr, 0}, {}}),
       {},
       s_cc_RelReq,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    Reach(r, c.state);
    r.spc(c.op, c.body);
    Expect(r.take(), c.want);
    EXPECT_EQ(StateOf(0), c.after);
    if (c.report != 0) r.expect_report(c.report);
  }
}

TEST(CcEntity, NetworkMessagesOutOfPlaceOrMalformedNeverStopTheCall) {
  // Each message is answered (STATUS or a clearing step) or ignored; no
  // blocking error, and the call still answers STATUS ENQUIRY afterwards
  // unless the message cleared it.
  const std::vector<Bytes> inputs = {
      {0x83},                                      // no message type
      {0x83, 0x25},                                // DISCONNECT without its cause
      {0x83, 0x25, 0x09, 0xE0},                    // cause length past the message
      {0x83, 0x3A, 0xFF, 0xA1},                    // FACILITY whose IE passes the end
      {0x83, 0x3A, 0x04, 0xA1, 0x82, 0x02, 0x01},  // component with a long-form length
      {0x83, 0x05, 0x04, 0x01, 0xA0},              // SETUP on an existing call
      {0x83, 0x3D, 0x02, 0xE0, 0x9E},              // STATUS without the call state
      {0x83, 0x17, 0x03, 0xA1, 0x88, 0x81},        // MODIFY to a data bearer
      {0x83, 0x39, 0x00},                          // CONGESTION CONTROL
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    Rig r;
    MoActive(r);
    r.net(inputs[i]);
    r.take();
    if (s_cm_inst_list.act == 0) continue;  // cleared
    r.net({0x83, 0x34});
    auto got = r.take();
    ASSERT_EQ(got.size(), 1u) << Describe(got);
    EXPECT_EQ(got[0].body[1], 0x3D);
  }
}

TEST(CcEntity, ModifyToADataBearerIsRejectedWithCause58) {
  Rig r;
  MoActive(r);
  r.net({0x83, 0x17, 0x07, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA0});
  auto got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  // MODIFY REJECT: bearer capability (speech), cause 58 with diagnostic.
  EXPECT_EQ(got[0].body[1], 0x13);
  EXPECT_EQ(Bytes(got[0].body.begin() + 2, got[0].body.begin() + 4), (Bytes{0x01, 0xA0}));
  ASSERT_GE(got[0].body.size(), 7u);
  EXPECT_EQ(got[0].body[6], 0x80 | 58);
  if (tshark::present()) {
    const std::string t = tshark::dissect(got[0].body, "gsm_a_dtap");
    EXPECT_NE(t.find("Message Type: Modify Reject"), std::string::npos) << t;
    EXPECT_NE(t.find("(58) Bearer capability not presently available"), std::string::npos) << t;
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  }
}

TEST(CcEntity, AToneOnOneCallHoldsBackTheDigitsOfTheHeldCall) {
  Rig r;
  MoActive(r);
  r.spc(CAPI_CALL_HOLD_REQ, {0});
  r.net({0x83, 0x19});
  // A second call on TI 1.
  r.spc(CAPI_CALL_SETUP_REQ, SetupReq());
  r.mm(MMCM_EST_CNF, {0x13, 0xFF});
  r.net({0x93, 0x02});
  r.net({0x93, 0x07});
  r.take();
  ASSERT_EQ(a_cm_process_trans_id[1], 1);
  EXPECT_EQ(StateOf(1), s_cc_Active);
  r.spc(CAPI_CALL_DTMF_START_REQ, {1, '4'});
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x13, 0x35, 0x2C, '4'}}});
  EXPECT_EQ(StateOf(1), s_cc_ActiveDTMFCurrent);
  EXPECT_EQ(StateOf(0), s_cc_ActiveDTMFPreempted);
  // The held call's digit waits in its buffer.
  r.spc(CAPI_CALL_DTMF_START_REQ, {0, '8'});
  EXPECT_TRUE(r.take().empty());
  r.net({0x93, 0x36, 0x2C, '4'});
  r.spc(CAPI_CALL_DTMF_STOP_REQ, {1});
  r.ms(100);
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x13, 0x31}}, {kSpc, CAPI_CALL_DTMF_FINISH_IND, {1, 0, 0}}});
  r.net({0x93, 0x32});
  r.ms(100);
  EXPECT_EQ(StateOf(1), s_cc_Active);
  EXPECT_EQ(StateOf(0), s_cc_Active);
  EXPECT_TRUE(r.take().empty());  // the held call does not play while held
}

// Random messages of every call-control type, with random IE octets, to a call
// that is set up again whenever one clears it: no blocking error, no report,
// never more than one instance, and whatever the handset sends is a message
// of its own transaction.
TEST(CcEntity, RandomNetworkMessagesKeepTheEntityConsistent) {
  Rig r;
  const u8 types[] = {0x05, 0x07, 0x0F, 0x02, 0x03, 0x01, 0x3E, 0x25, 0x2D, 0x2A, 0x3A, 0x36, 0x37,
                      0x32, 0x17, 0x1F, 0x13, 0x19, 0x1A, 0x1D, 0x1E, 0x3D, 0x34, 0x39, 0x0B, 0x3F};
  u32 seed = 0x1234567u;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<u8>(seed >> 16);
  };
  MoActive(r);
  for (int i = 0; i < 300; ++i) {
    Bytes m = {0x83, types[next() % sizeof types]};
    const u8 n = next() % 12;
    for (u8 k = 0; k < n; ++k) m.push_back(next() % 3 == 0 ? 0x08 : next());
    r.net(m);
    for (const Msg& out : r.take()) {
      if (out.to == kMm && out.op == MMCM_DATA_REQ) {
        ASSERT_GE(out.body.size(), 2u);
        EXPECT_EQ(out.body[0], 0x03) << i;
      }
    }
    ASSERT_LE(s_cm_inst_list.act, 1) << i;
    if (s_cm_inst_list.act == 0) MoActive(r);
  }
  r.ms(100000);  // whatever timers run end their clearing
  r.take();
}

TEST(CcEntity, EmergencyCallSendsEmergencySetupWithTheSpeechBearer) {
  Rig r;
  r.spc(CAPI_CALL_SETUP_EMERGENCY_REQ, {});
  Expect(r.take(), {{kSpc, CAPI_CALL_SETUP_CNF, {0, 0, 0}}, {kMm, MMCM_EST_EM_REQ, {0x03, 0xFF}}});
  r.mm(MMCM_EST_CNF, {0x03, 0xFF});
  auto got = r.take();
  Expect(got, {{kMm, MMCM_DATA_REQ, {0x03, 0x0E, 0x04, 0x02, 0x20, 0x80}}});
  if (tshark::present() && !got.empty()) {
    const std::string t = tshark::dissect(got[0].body, "gsm_a_dtap");
    EXPECT_NE(t.find("Message Type: Emergency Setup"), std::string::npos) << t;
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  }
}

TEST(CcEntity, MmFailuresBeforeTheCallIsActiveEndIt) {
  const struct {
    const char* name;
    bool connected;  // MM connection confirmed before the failure
    u16 op;
    bool rel_req;  // the handset releases the MM connection itself
  } cases[] = {
      {"refused MM connection", false, MMCM_REL_IND, false},
      {"release while initiated", true, MMCM_REL_IND, false},
      {"error while initiated", true, MMCM_ERR_IND, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.spc(CAPI_CALL_SETUP_REQ, SetupReq());
    if (c.connected) r.mm(MMCM_EST_CNF, {0x03, 0xFF});
    r.take();
    r.mm(c.op, {0x03, 0xFF, 0x11, 0xFF});
    std::vector<Want> want = {
        {kSpc, CAPI_CALL_DISCONNECT_IND, {0, CMR_CLASS_LOCAL, cmr09_10FillWithLocalCause(0x11, false)}}};
    if (c.rel_req) want.push_back({kMm, MMCM_REL_REQ, {0x03, 0xFF}});
    Expect(r.take(), want);
    EXPECT_EQ(s_cm_inst_list.act, 0);
    // No call timer is left: nothing happens any more.
    r.ms(40000);
    EXPECT_TRUE(r.take().empty());
  }
}

// ---- Data calls ----------------------------------------------------------------------------------

TEST(CcEntity, DataCallOpensTheDataPathOrDisconnectsWhenItIsRefused) {
  for (u8 result : {0, 1}) {
    SCOPED_TRACE(result);
    Rig r;
    r.spc(CAPI_CALL_SETUP_REQ, DataSetupReq());
    Expect(r.take(), {{kSpc, CAPI_CALL_SETUP_CNF, {0, 0, 0}}, {kMm, MMCM_EST_REQ, {0x03, 0x01}}});
    r.mm(MMCM_EST_CNF, {0x03, 0xFF});
    r.net(kCallProceeding);
    r.take();
    r.net(kConnect);
    const Bytes open = {0, 9, 1, 0x07, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA0};
    Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x03, 0x0F}}, {kDsm, DSM_CC_OPEN_REQ, open}});
    r.from(kDsm, DSM_CC_OPEN_CNF, {0, result});  // the data service manager's answer
    if (result == 1) {
      Expect(r.take(), {{kSpc, CAPI_CALL_CONNECT_ACTIVE_IND, {0, 0, 0}}});
      // Clearing by the user closes the data path first.
      r.spc(CAPI_CALL_DISCONNECT_REQ, DisconnectReq(0, 16));
      Expect(r.take(), {{kDsm, DSM_CC_CLOSE_REQ, {0, 0}}});
      r.from(kDsm, DSM_CC_CLOSE_CNF, {0, 1});
      Expect(r.take(), {{kMm, MMCM_DATA_REQ, Disconnect(0, 16)}});
    } else {
      Expect(r.take(), {{kSpc, CAPI_CALL_DISCONNECT_IND, {0, 0x41, 40}},
                        {kDsm, DSM_CC_CLOSE_REQ, {0, 1}},
                        {kMm, MMCM_DATA_REQ, Disconnect(0, 16)}});
    }
  }
}

}  // namespace
