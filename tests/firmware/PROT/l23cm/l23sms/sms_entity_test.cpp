// The short-message entity on the booted handset, at the MM, GMM, LLC and
// supervisor boundaries (cm_rig.h). Expected PDUs come from GSM 04.11 (CP-DATA,
// CP-ACK, CP-ERROR 7.2; RP-DATA, RP-ACK, RP-ERROR, RP-SMMA 7.3; timers TC1M,
// TR1M, TR2M 10; the RP-SMMA retry of 8.2.5.4) and GSM 03.40 TPDUs; the
// handset's CP-DATA is also read by tshark (gsm_a_dtap, gsm_a_rp, gsm_sms) and
// the text of a received TPDU by libosmogsm's GSM 7-bit decoder.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/core/msgb.h>
#include <osmocom/gsm/gsm0411_smc.h>
#include <osmocom/gsm/gsm0411_smr.h>
#include <osmocom/gsm/gsm0411_utils.h>
#include <osmocom/gsm/gsm_utils.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cm_rig.h"
#include "l23sms.h"
#include "tshark.h"

namespace {

using namespace cm_rig;
constexpr u8 kMm = PROCESS_MM, kGmm = PROCESS_GMM, kLlm = PROCESS_LLM, kSpm = PROCESS_SPM;

// Service centre +123456 (length octet, international ISDN, digits).
const Bytes kSc = {0x04, 0x91, 0x21, 0x43, 0x65};
// SMS-SUBMIT to 1234, PID 0, DCS 0 (GSM 7-bit), "hello" (GSM 03.40 9.2.2.2).
const Bytes kSubmit = {0x01, 0x00, 0x04, 0x81, 0x21, 0x43, 0x00, 0x00, 0x05, 0xE8, 0x32, 0x9B, 0xFD, 0x06};
// SMS-DELIVER from 1234, time stamp 26-12-17 21:00:00 +0, "hello".
const Bytes kDeliver = {0x04, 0x04, 0x81, 0x21, 0x43, 0x00, 0x00, 0x62, 0x21, 0x71,
                        0x12, 0x00, 0x00, 0x00, 0x05, 0xE8, 0x32, 0x9B, 0xFD, 0x06};

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes TransmitReq(u8 bearer) {
  const Bytes m = Cat({kSc, kSubmit});
  return CapiBody(CAPI_SMS_TRANSMIT_REQ, {{bearer, nullptr, 0}, {0, m.data(), static_cast<u16>(m.size())}});
}

// The handset's CP-DATA with RP-DATA (MS to network) for the request above.
Bytes CpDataSubmit(u8 tipd, u8 ref) {
  const u8 n = static_cast<u8>(kSc.size() + kSubmit.size());
  return Cat({{tipd, 0x01, static_cast<u8>(n + 4), 0x00, ref, 0x00}, kSc, {static_cast<u8>(kSubmit.size())}, kSubmit});
}

// The network's CP-DATA with an RP-DATA (network to MS) carrying the DELIVER.
Bytes NetRpData(u8 tipd, u8 ref, const Bytes& ud) {
  const Bytes rp = Cat({{0x01, ref}, kSc, {0x00, static_cast<u8>(ud.size())}, ud});
  return Cat({{tipd, 0x01, static_cast<u8>(rp.size())}, rp});
}

const Bytes kTransmitTimeout = {0, 0x41, 38};

// A mobile-originated transfer over an MM connection up to the CP-DATA on
// the TI/PD octet tipd (TI 0 for the first transfer); its RP message reference.
u8 MoStart(Rig& r, u32* sent_tick = nullptr, u8 tipd = 0x09) {
  r.from(kSpm, CAPI_SMS_TRANSMIT_REQ, TransmitReq(0));
  Expect(r.take(), {{kMm, MMCM_EST_REQ, {tipd, 0x00}}});
  r.mm(MMCM_EST_CNF, {tipd, 0xFF});
  auto got = r.take();
  EXPECT_EQ(got.size(), 1u) << Describe(got);
  if (got.size() != 1 || got[0].body.size() < 5) return 0;
  const u8 ref = got[0].body[4];
  EXPECT_EQ(got[0].body, CpDataSubmit(tipd, ref));
  if (sent_tick != nullptr) *sent_tick = got[0].tick;
  return ref;
}

// ---- Mobile-originated ----------------------------------------------------------------------------

TEST(SmsEntity, MobileOriginatedHelloIsAcknowledgedAndReadByTshark) {
  Rig r;
  const u8 ref = MoStart(r);
  r.net({0x89, 0x04});  // CP-ACK
  EXPECT_TRUE(r.take().empty());
  r.net({0x89, 0x01, 0x02, 0x03, ref});  // RP-ACK
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x09, 0x04}},
                    {kSpm, CAPI_SMS_TRANSMIT_CNF, {0, 0, 0}},
                    {kMm, MMCM_REL_REQ, {0x09, 0x05}}});
  EXPECT_EQ(v_cm_sms_send_ti, CMR_FREE_TI);
  if (tshark::present()) {
    const std::string d = tshark::dissect(CpDataSubmit(0x09, ref), "gsm_a_dtap");
    for (const char* w : {"CP-DATA", "RP-DATA (MS to Network)", "SMS-SUBMIT", "hello"})
      EXPECT_NE(d.find(w), std::string::npos) << w << "\n" << d;
    EXPECT_EQ(d.find("Malformed"), std::string::npos) << d;
  }
  // The next transfer takes the other TI and the next reference.
  r.from(kSpm, CAPI_SMS_TRANSMIT_REQ, TransmitReq(0));
  Expect(r.take(), {{kMm, MMCM_EST_REQ, {0x19, 0x00}}});
  r.mm(MMCM_EST_CNF, {0x19, 0xFF});
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, CpDataSubmit(0x19, static_cast<u8>(ref + 1))}});
  r.from(kSpm, CAPI_SMS_TRANSMIT_REQ, TransmitReq(0));  // one transfer at a time
  Expect(r.take(), {{kSpm, CAPI_SMS_TRANSMIT_CNF, {0, 0x41, 4}}});
  r.mm(MMCM_REL_IND, {0x19, 0xFF, 17, 0xFF});
  Expect(r.take(), {{kSpm, CAPI_SMS_TRANSMIT_CNF, {0, 0x41, 32}}, {kMm, MMCM_REL_REQ, {0x19, 0x05}}});
}

TEST(SmsEntity, RpAckWithAnotherReferenceGetsRpError81AndTheTransferWaits42s) {
  Rig r;
  const u8 ref = MoStart(r);
  r.net({0x89, 0x04});
  const u8 other = static_cast<u8>(ref + 7);
  r.net({0x89, 0x01, 0x02, 0x03, other});
  auto got = r.take();
  // CP-ACK, then RP-ERROR on the received reference, cause 81 (invalid short
  // message transfer reference value).
  Expect(got, {{kMm, MMCM_DATA_REQ, {0x09, 0x04}}, {kMm, MMCM_DATA_REQ, {0x09, 0x01, 0x04, 0x04, other, 0x01, 81}}});
  const u32 at = got[1].tick;
  r.ms(41800);
  EXPECT_TRUE(r.take().empty());
  r.ms(400);
  got = r.take();
  Expect(got, {{kSpm, CAPI_SMS_TRANSMIT_CNF, kTransmitTimeout}, {kMm, MMCM_REL_REQ, {0x09, 0x05}}});
  EXPECT_NEAR((got[0].tick - at) * kTickMs, 42000.0, 20);
}

TEST(SmsEntity, LostCpAckGivesOneRetransmissionAfter20sThenATimeout) {
  Rig r;
  u32 t0 = 0;
  const u8 ref = MoStart(r, &t0);
  r.ms(19800);
  EXPECT_TRUE(r.take().empty());
  r.ms(400);
  auto got = r.take();
  Expect(got, {{kMm, MMCM_DATA_REQ, CpDataSubmit(0x09, ref)}});
  EXPECT_NEAR((got[0].tick - t0) * kTickMs, 20000.0, 20);
  r.ms(20000);
  got = r.take();
  Expect(got, {{kSpm, CAPI_SMS_TRANSMIT_CNF, kTransmitTimeout}, {kMm, MMCM_REL_REQ, {0x09, 0x05}}});
  EXPECT_NEAR((got[0].tick - t0) * kTickMs, 40000.0, 30);  // two timer runs, a tick each
  r.ms(5000);
  EXPECT_TRUE(r.take().empty());  // TR1M went with the transfer
}

TEST(SmsEntity, SmmaAnsweredWithCause42IsRetriedOnceAfter32s) {
  Rig r;
  r.from(kSpm, CAPI_SMS_MEMORY_AVAIL_REQ, CapiBody(CAPI_SMS_MEMORY_AVAIL_REQ, {{0, nullptr, 0}}));
  Expect(r.take(), {{kMm, MMCM_EST_REQ, {0x09, 0x00}}});
  r.mm(MMCM_EST_CNF, {0x09, 0xFF});
  auto got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  const u8 ref = got[0].body.size() == 5 ? got[0].body[4] : 0;
  EXPECT_EQ(got[0].body, (Bytes{0x09, 0x01, 0x02, 0x06, ref}));  // RP-SMMA
  r.net({0x89, 0x04});
  r.net({0x89, 0x01, 0x04, 0x05, ref, 0x01, 42});  // RP-ERROR, congestion
  got = r.take();
  // Acknowledged and released, no confirmation yet.
  Expect(got, {{kMm, MMCM_DATA_REQ, {0x09, 0x04}}, {kMm, MMCM_REL_REQ, {0x09, 0x05}}});
  const u32 at = got[1].tick;
  // Meanwhile a short message is refused.
  r.from(kSpm, CAPI_SMS_TRANSMIT_REQ, TransmitReq(0));
  Expect(r.take(), {{kSpm, CAPI_SMS_TRANSMIT_CNF, {0, 0x41, 4}}});
  r.ms(31700);
  EXPECT_TRUE(r.take().empty());
  r.ms(400);
  got = r.take();
  Expect(got, {{kMm, MMCM_EST_REQ, {0x09, 0x00}}});
  EXPECT_NEAR((got[0].tick - at) * kTickMs, 32000.0, 20);
  r.mm(MMCM_EST_CNF, {0x09, 0xFF});
  got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  const u8 ref2 = got[0].body.size() == 5 ? got[0].body[4] : 0;
  EXPECT_EQ(got[0].body, (Bytes{0x09, 0x01, 0x02, 0x06, ref2}));
  r.net({0x89, 0x01, 0x04, 0x05, ref2, 0x01, 42});  // the retry fails the same way: no third try
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x09, 0x04}},
                    {kSpm, CAPI_SMS_MEMORY_AVAIL_CNF, {0, 0x45, 42}},
                    {kMm, MMCM_REL_REQ, {0x09, 0x05}}});
}

TEST(SmsEntity, InconsistentAnswersAreRefusedWithCause96) {
  const struct {
    const char* name;
    Bytes (*pdu)(u8 ref);
    bool rp_level;
  } cases[] = {
      // CP user-data length 16 with two octets behind it: CP-ERROR 96, the transfer fails.
      {"CP length beyond the message",
       [](u8 ref) {
         return Bytes{0x89, 0x01, 0x10, 0x03, ref};
       },
       false},
      // RP-ACK whose RP user data passes the CP user data: RP-ERROR 96, the transfer waits.
      {"RP user data beyond the CP user data", [](u8 ref) { return Bytes{0x89, 0x01, 0x04, 0x03, ref, 0x41, 0x05}; },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    const u8 ref = MoStart(r);
    r.net(c.pdu(ref));
    if (c.rp_level) {
      Expect(r.take(),
             {{kMm, MMCM_DATA_REQ, {0x09, 0x04}}, {kMm, MMCM_DATA_REQ, {0x09, 0x01, 0x04, 0x04, ref, 0x01, 96}}});
      r.net({0x89, 0x01, 0x02, 0x03, ref});
      Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x09, 0x04}},
                        {kSpm, CAPI_SMS_TRANSMIT_CNF, {0, 0, 0}},
                        {kMm, MMCM_REL_REQ, {0x09, 0x05}}});
    } else {
      Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x09, 0x10, 96}},
                        {kSpm, CAPI_SMS_TRANSMIT_CNF, {0, 0x41, 32}},
                        {kMm, MMCM_REL_REQ, {0x09, 0x05}}});
    }
  }
}

// ---- Mobile-terminated ------------------------------------------------------------------------

// ---- Against libosmogsm's network side --------------------------------------------------------------

// The network's half of GSM 04.11 as libosmogsm's connection sublayer (SMC) and
// relay layer (SMR) machines run it in network mode: what they hand to MM (the
// CP messages for the handset, establishment and release) and to the relay
// user (the RP messages they took from the handset's CP-DATA).
struct OsmoNet {
  gsm411_smc_inst smc{};
  gsm411_smr_inst smr{};
  u8 ti = 0;                  // the network's TI (flag and value) on this transaction
  std::vector<Bytes> down;    // layer-3 messages to the handset, TI/PD octet first
  std::vector<int> mm;        // the MMSMS primitives asked of MM
  std::vector<int> rl_types;  // SM-RL indications
  std::vector<Bytes> rl;      // their RP messages (type, reference, contents)
};
OsmoNet* g_net = nullptr;

int OsmoMmSend(gsm411_smc_inst*, int msg_type, msgb* msg, int cp_msg_type) {
  g_net->mm.push_back(msg_type);
  if (msg_type == GSM411_MMSMS_DATA_REQ && msg != nullptr) {
    gsm411_push_cp_header(msg, GSM48_PDISC_SMS, g_net->ti, static_cast<uint8_t>(cp_msg_type));
    g_net->down.emplace_back(msg->data, msg->data + msg->len);
  }
  if (msg != nullptr) msgb_free(msg);
  return 0;
}
int OsmoMnRecv(gsm411_smc_inst*, int msg_type, msgb* msg) { return gsm411_smr_recv(&g_net->smr, msg_type, msg); }
int OsmoRlRecv(gsm411_smr_inst*, int msg_type, msgb* msg) {
  g_net->rl_types.push_back(msg_type);
  const auto* gh = reinterpret_cast<const gsm48_hdr*>(msgb_l3(msg));
  const auto* rp = reinterpret_cast<const gsm411_rp_hdr*>(&gh->data);
  g_net->rl.emplace_back(&rp->msg_type, &rp->msg_type + rp->len);
  return 0;
}
int OsmoMnSend(gsm411_smr_inst*, int msg_type, msgb* msg) { return gsm411_smc_send(&g_net->smc, msg_type, msg); }

// A message of the handset to the network's SMC.
void ToOsmo(OsmoNet& n, int mm_type, const Bytes& l3) {
  msgb* m = gsm411_msgb_alloc();
  std::memcpy(msgb_put(m, static_cast<unsigned>(l3.size())), l3.data(), l3.size());
  m->l3h = m->data;
  gsm411_smc_recv(&n.smc, mm_type, m, l3.at(1));
  msgb_free(m);
}

class OsmoNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    g_net = &net_;
    gsm411_smc_init(&net_.smc, 1, 1, OsmoMnRecv, OsmoMmSend);
    gsm411_smr_init(&net_.smr, 1, 1, OsmoRlRecv, OsmoMnSend);
  }
  void TearDown() override {
    gsm411_smr_clear(&net_.smr);
    gsm411_smc_clear(&net_.smc);
    g_net = nullptr;
  }
  OsmoNet net_;
};

// GSM 04.11 5.2 and 6.2: the handset's RP-DATA reaches libosmogsm's relay
// layer; its RP-ACK and CP-ACK come back through the same machines.
TEST_F(OsmoNetwork, MobileOriginatedMessageIsRelayedAndAcknowledged) {
  Rig r;
  net_.ti = 0x8;  // answering the handset's TI 0
  const u8 ref = MoStart(r);
  ToOsmo(net_, GSM411_MMSMS_EST_IND, CpDataSubmit(0x09, ref));
  ASSERT_EQ(net_.rl_types, std::vector<int>{GSM411_SM_RL_DATA_IND});
  // RP-DATA (MS to network) as the relay layer got it: type 0, the reference, the SC address, the SUBMIT.
  EXPECT_EQ(net_.rl[0], Cat({{0x00, ref, 0x00}, kSc, {static_cast<u8>(kSubmit.size())}, kSubmit}));
  msgb* ack = gsm411_msgb_alloc();
  gsm411_push_rp_header(ack, GSM411_MT_RP_ACK_MT, ref);
  gsm411_smr_send(&net_.smr, GSM411_SM_RL_REPORT_REQ, ack);
  ASSERT_EQ(net_.down.size(), 2u);
  EXPECT_EQ(net_.down[0], (Bytes{0x89, 0x04}));                   // CP-ACK
  EXPECT_EQ(net_.down[1], (Bytes{0x89, 0x01, 0x02, 0x03, ref}));  // CP-DATA with RP-ACK
  r.net(net_.down[0]);
  EXPECT_TRUE(r.take().empty());
  r.net(net_.down[1]);
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x09, 0x04}},
                    {kSpm, CAPI_SMS_TRANSMIT_CNF, {0, 0, 0}},
                    {kMm, MMCM_REL_REQ, {0x09, 0x05}}});
  // The handset's CP-ACK lets the network's SMC release the connection.
  EXPECT_EQ(std::count(net_.mm.begin(), net_.mm.end(), GSM411_MMSMS_REL_REQ), 0);
  ToOsmo(net_, GSM411_MMSMS_DATA_IND, {0x09, 0x04});
  EXPECT_EQ(std::count(net_.mm.begin(), net_.mm.end(), GSM411_MMSMS_REL_REQ), 1);
}

// GSM 04.11 5.3 and 6.3: libosmogsm's RP-DATA with a DELIVER reaches the
// supervisor; the handset's RP-ACK ends the transfer at the network's relay layer.
TEST_F(OsmoNetwork, MobileTerminatedMessageIsDeliveredAndAcknowledged) {
  Rig r;
  net_.ti = 0x0;  // the network's own TI 0
  msgb* m = gsm411_msgb_alloc();
  const Bytes rp_body = Cat({kSc, {0x00, static_cast<u8>(kDeliver.size())}, kDeliver});
  std::memcpy(msgb_put(m, static_cast<unsigned>(rp_body.size())), rp_body.data(), rp_body.size());
  gsm411_push_rp_header(m, GSM411_MT_RP_DATA_MT, 0x2A);
  gsm411_smr_send(&net_.smr, GSM411_SM_RL_DATA_REQ, m);
  ASSERT_EQ(net_.mm, std::vector<int>{GSM411_MMSMS_EST_REQ});
  gsm411_smc_recv(&net_.smc, GSM411_MMSMS_EST_CNF, nullptr, 0);
  ASSERT_EQ(net_.down.size(), 1u);
  EXPECT_EQ(net_.down[0], NetRpData(0x09, 0x2A, kDeliver)) << "libosmogsm builds what the handset's tests send";
  r.mm(MMCM_EST_IND, net_.down[0]);
  auto got = r.take();
  ASSERT_EQ(got.size(), 2u) << Describe(got);
  Expect({got[0]}, {{kMm, MMCM_DATA_REQ, {0x89, 0x04}}});
  Expect({got[1]},
         {{kSpm, CAPI_SMS_RECEIVE_IND, Cat({{0x00, static_cast<u8>(kSc.size() + kDeliver.size())}, kSc, kDeliver})}});
  ToOsmo(net_, GSM411_MMSMS_DATA_IND, got[0].body);
  r.from(kSpm, CAPI_SMS_RECEIVE_RSP, CapiBody(CAPI_SMS_RECEIVE_RSP, {{0, nullptr, 0}, {0, nullptr, 0}, {}}));
  got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  ToOsmo(net_, GSM411_MMSMS_DATA_IND, got[0].body);
  // The relay layer takes the RP-ACK (MS to network) of reference 0x2A; the SMC acknowledges and releases.
  ASSERT_EQ(net_.rl_types, std::vector<int>{GSM411_SM_RL_REPORT_IND});
  EXPECT_EQ(net_.rl[0], (Bytes{0x02, 0x2A}));
  ASSERT_EQ(net_.down.size(), 2u);
  EXPECT_EQ(net_.down[1], (Bytes{0x09, 0x04}));
  EXPECT_EQ(std::count(net_.mm.begin(), net_.mm.end(), GSM411_MMSMS_REL_REQ), 1);
  r.net(net_.down[1]);
  Expect(r.take(), {{kMm, MMCM_REL_REQ, {0x89, 0x05}}});
}

TEST(SmsEntity, MobileTerminatedDeliverReachesTheSupervisorAndIsAcknowledged) {
  Rig r;
  r.mm(MMCM_EST_IND, NetRpData(0x09, 0x2A, kDeliver));
  auto got = r.take();
  ASSERT_EQ(got.size(), 2u) << Describe(got);
  Expect({got[0]}, {{kMm, MMCM_DATA_REQ, {0x89, 0x04}}});
  // Bearer 0, then the originator address with its length and the TPDU.
  const Bytes want = Cat({{0x00, static_cast<u8>(kSc.size() + kDeliver.size())}, kSc, kDeliver});
  Expect({got[1]}, {{kSpm, CAPI_SMS_RECEIVE_IND, want}});
  // The TPDU's text, read by libosmogsm's GSM 7-bit decoder: user data
  // length 5 after the 14 octets of the DELIVER's header fields.
  const Bytes tpdu(got[1].body.begin() + 2 + static_cast<long>(kSc.size()), got[1].body.end());
  ASSERT_EQ(tpdu.size(), kDeliver.size());
  EXPECT_EQ(tpdu[0] & 0x03, 0x00);  // SMS-DELIVER
  char text[16] = {};
  gsm_7bit_decode_n(text, sizeof text, tpdu.data() + 15, tpdu[14]);
  EXPECT_STREQ(text, "hello");
  // The supervisor acknowledges: RP-ACK in a CP-DATA, then the CP-ACK ends it.
  r.from(kSpm, CAPI_SMS_RECEIVE_RSP, CapiBody(CAPI_SMS_RECEIVE_RSP, {{0, nullptr, 0}, {0, nullptr, 0}, {}}));
  got = r.take();
  Expect(got, {{kMm, MMCM_DATA_REQ, {0x89, 0x01, 0x02, 0x02, 0x2A}}});
  r.net({0x09, 0x04});
  Expect(r.take(), {{kMm, MMCM_REL_REQ, {0x89, 0x05}}});
  EXPECT_EQ(v_cm_sms_rec_ti, CMR_FREE_TI);
  if (tshark::present()) {
    const std::string d = tshark::dissect(got[0].body, "gsm_a_dtap");
    EXPECT_NE(d.find("RP-ACK (MS to Network)"), std::string::npos) << d;
    EXPECT_EQ(d.find("Malformed"), std::string::npos) << d;
  }
}

TEST(SmsEntity, RpDataWithoutUserDataGetsRpError96AndOneRetransmission) {
  Rig r;
  r.mm(MMCM_EST_IND, NetRpData(0x09, 0x2A, {}));
  auto got = r.take();
  // RP-ERROR cause 96 (invalid mandatory information) on the received reference.
  const Bytes rp_error = {0x89, 0x01, 0x04, 0x04, 0x2A, 0x01, 96};
  Expect(got, {{kMm, MMCM_DATA_REQ, {0x89, 0x04}}, {kMm, MMCM_DATA_REQ, rp_error}});
  const u32 at = got[1].tick;
  r.ms(19800);
  EXPECT_TRUE(r.take().empty());
  r.ms(400);
  got = r.take();
  Expect(got, {{kMm, MMCM_DATA_REQ, rp_error}});
  EXPECT_NEAR((got[0].tick - at) * kTickMs, 20000.0, 20);
  r.ms(20000);
  Expect(r.take(), {{kMm, MMCM_REL_REQ, {0x89, 0x05}}});
  EXPECT_EQ(v_cm_sms_rec_ti, CMR_FREE_TI);
  EXPECT_EQ(v_sms_mtwtack_flag, 0);
  // The same with the network's CP-ACK arriving: the transfer ends at once.
  r.mm(MMCM_EST_IND, NetRpData(0x19, 0x2B, {}));
  r.take();
  r.net({0x19, 0x04});
  Expect(r.take(), {{kMm, MMCM_REL_REQ, {0x99, 0x05}}});
  r.ms(41000);
  EXPECT_TRUE(r.take().empty());
}

// The router's checks on a network-opened SMS connection: a new RP-DATA while
// the last transfer waits for the CP-ACK of its RP-ACK releases the old MM
// connection and takes instance 1; with the receive TI busy and no such wait,
// the new connection is released; a message of another type never takes a busy
// receive TI.
TEST(SmsEntity, RouterTakesANewIncomingMessageOnlyWhenTheLastWaitsForItsAcknowledgement) {
  Rig r;
  r.mm(MMCM_EST_IND, NetRpData(0x09, 0x2A, kDeliver));
  r.take();
  // Receive TI busy, no acknowledgement awaited: the second connection is released on its own TI.
  r.mm(MMCM_EST_IND, NetRpData(0x19, 0x2B, kDeliver));
  Expect(r.take(), {{kMm, MMCM_REL_REQ, {0x99, 0x05}}});
  r.from(kSpm, CAPI_SMS_RECEIVE_RSP, CapiBody(CAPI_SMS_RECEIVE_RSP, {{0, nullptr, 0}, {0, nullptr, 0}, {}}));
  Expect(r.take(), {{kMm, MMCM_DATA_REQ, {0x89, 0x01, 0x02, 0x02, 0x2A}}});
  ASSERT_EQ(v_sms_mtwtack_flag, 1);
  // A CP-ACK on a new connection does not take the busy receive TI.
  r.mm(MMCM_EST_IND, {0x29, 0x04});
  Expect(r.take(), {{kMm, MMCM_REL_REQ, {0x89, 0x05}}});
  // The next RP-DATA: the old connection is released, the new transfer runs on TI 1.
  r.mm(MMCM_EST_IND, NetRpData(0x19, 0x2C, kDeliver));
  auto got = r.take();
  ASSERT_EQ(got.size(), 3u) << Describe(got);
  Expect({got[0], got[1]}, {{kMm, MMCM_REL_REQ, {0x89, 0x05}}, {kMm, MMCM_DATA_REQ, {0x99, 0x04}}});
  EXPECT_EQ(got[2].op, CAPI_SMS_RECEIVE_IND);
  EXPECT_EQ(v_cm_sms_rec_ti, 9);
}

// Random CP and RP PDUs to a sending transfer (started again whenever one
// ends) and as new incoming transfers: nothing stops the handset, nothing is
// reported, and whatever the handset sends is a message of the transaction
// the PDU came on.
TEST(SmsEntity, RandomNetworkPdusKeepTheEntityConsistent) {
  Rig r;
  u32 seed = 0x5EED1234u;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<u8>(seed >> 16);
  };
  const u8 cp_types[] = {0x01, 0x01, 0x01, 0x04, 0x10, 0x00, 0x3F};
  const u8 rp_types[] = {0x01, 0x03, 0x05, 0x06, 0x07};
  auto random_pdu = [&](u8 tipd, u8 ref) {
    Bytes m = {tipd, cp_types[next() % sizeof cp_types]};
    if (m[1] == 0x01) {
      Bytes rp = {rp_types[next() % sizeof rp_types], next() % 2 ? ref : next()};
      const u8 n = next() % 16;
      for (u8 k = 0; k < n; ++k) rp.push_back(next() % 3 == 0 ? static_cast<u8>(next() % 6) : next());
      // The CP length is right most of the time, else anything.
      m.push_back(next() % 4 != 0 ? static_cast<u8>(rp.size()) : next());
      m.insert(m.end(), rp.begin(), rp.end());
    } else if (next() % 2) {
      m.push_back(next());
    }
    return m;
  };
  u8 ref = MoStart(r);
  int transfers = 1, answers = 0;
  for (int i = 0; i < 200; ++i) {
    if (v_cm_sms_send_ti == CMR_FREE_TI) {
      ++transfers;
      r.ms(33000);  // a pending RP-SMMA retry never applies here, but timers end
      r.take();
      const u8 ti = v_cm_sms_send_old_ti == CMR_FREE_TI ? 0 : static_cast<u8>(v_cm_sms_send_old_ti ^ 1);
      ref = MoStart(r, nullptr, static_cast<u8>((ti << 4) | 0x09));
    }
    const u8 tipd = static_cast<u8>(0x80 | (v_cm_sms_send_ti << 4) | 0x09);
    r.net(random_pdu(tipd, ref));
    for (const Msg& out : r.take()) {
      if (out.to == kMm) {
        EXPECT_EQ(out.body[0], tipd & 0x7F) << i << " " << Describe({out});
        ++answers;
      }
    }
    if (i % 10 == 0) {
      // A new incoming transfer on TI 2 with a random PDU.
      Bytes mt = random_pdu(0x29, next());
      r.mm(MMCM_EST_IND, mt);
      for (const Msg& out : r.take()) {
        if (out.to == kMm && out.body[0] != (tipd & 0x7F)) {
          EXPECT_EQ(out.body[0], 0xA9) << i << " " << Describe({out});
        }
      }
      r.ms(41000);
      r.take();
    }
  }
  r.ms(100000);
  r.take();
  // The transfers did end and start again, and the handset answered.
  EXPECT_GT(transfers, 20);
  EXPECT_GT(answers, 100);
}

// ---- GPRS --------------------------------------------------------------------------------------

// The frame of an LLM_UNITDATA_REQ: checked, then returned to its pool as
// LLC management would.
Bytes TakeFrame(Rig& r, const Msg& m, u8 prio) {
  t_llm_UnitDataReq req{};
  EXPECT_GE(m.body.size(), sizeof req);
  if (m.body.size() < sizeof req) return {};
  std::memcpy(&req, m.body.data(), sizeof req);
  EXPECT_EQ(req.v_SAPI, LLM_SAPI_SMS);
  EXPECT_EQ(req.v_RadioPriority, prio);
  EXPECT_EQ(req.v_PeakThPut, 0);
  const u8* f = req.p_FramePtr;
  EXPECT_EQ(f[8], LLM_FRAME_PDU_OFFSET);
  const Bytes pdu(f + LLM_FRAME_PDU_OFFSET, f + LLM_FRAME_PDU_OFFSET + req.v_L3PDULgth);
  EXPECT_EQ(Bytes(m.body.begin() + sizeof req, m.body.end()), pdu);  // the trace copy
  r.call_in(kLlm, [f] { RtkReleaseMemory(const_cast<u8*>(f)); });
  r.settle_a_bit();
  return pdu;
}

// A PDU from the network in an LLC frame (SAPI 7).
void FromLlc(Rig& r, const Bytes& pdu) {
  r.call_in(kLlm, [pdu] {
    auto* frame = static_cast<u8*>(RtkGetMemory(static_cast<u16>(pdu.size() + LLM_FRAME_PDU_OFFSET)));
    std::memcpy(frame + LLM_FRAME_PDU_OFFSET, pdu.data(), pdu.size());
    t_llm_UnitDataInd ind{0x12345678, frame, static_cast<u16>(pdu.size()), LLM_FRAME_PDU_OFFSET, LLM_SAPI_SMS, 1, 0};
    Bytes body(sizeof ind);
    std::memcpy(body.data(), &ind, sizeof ind);
    power_rig::send_now(kLlm, PROCESS_CMR, LLM_UNITDATA_IND, body);
  });
  r.settle_a_bit();
}

TEST(SmsEntity, GprsTransferGoesOnSapi7OnlyWithARadioPriority) {
  Rig r;
  // Attached, but GMM gave no radio priority yet: the transfer fails.
  r.from(kSpm, CAPI_SMS_TRANSMIT_REQ, TransmitReq(1));
  Expect(r.take(), {{kGmm, CMR_MMCM_REG_STATE_REQ, {0x09}}});
  r.from(kGmm, CMR_MMCM_REG_STATE_CNF, {0x09, 0, 1});
  Expect(r.take(), {{kSpm, CAPI_SMS_TRANSMIT_CNF, {1, 0x41, 32}}});
  // The attach gives radio priority 3 for short messages.
  r.from(kGmm, CMR_MMCM_RADIO_PRIORITY_IND, {0xF9, 3});
  EXPECT_TRUE(r.take().empty());
  r.from(kSpm, CAPI_SMS_TRANSMIT_REQ, TransmitReq(1));
  Expect(r.take(), {{kGmm, CMR_MMCM_REG_STATE_REQ, {0x19}}});
  r.from(kGmm, CMR_MMCM_REG_STATE_CNF, {0x19, 0, 1});
  auto got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  EXPECT_EQ(got[0].to, kLlm);
  EXPECT_EQ(got[0].op, LLM_UNITDATA_REQ);
  const Bytes pdu = TakeFrame(r, got[0], 3);
  ASSERT_GE(pdu.size(), 5u);
  const u8 ref = pdu[4];
  EXPECT_EQ(pdu, CpDataSubmit(0x19, ref));
  // A CP message on the circuit side for this transfer is not taken.
  r.net({0x99, 0x04});
  r.expect_report(0x0B08016B);
  EXPECT_TRUE(r.take().empty());
  FromLlc(r, {0x99, 0x04});
  EXPECT_TRUE(r.take().empty());
  FromLlc(r, {0x99, 0x01, 0x02, 0x03, ref});
  got = r.take();
  ASSERT_EQ(got.size(), 2u) << Describe(got);
  EXPECT_EQ(TakeFrame(r, got[0], 3), (Bytes{0x19, 0x04}));
  Expect({got[1]}, {{kSpm, CAPI_SMS_TRANSMIT_CNF, {1, 0, 0}}});
  EXPECT_EQ(v_cm_sms_send_ti, CMR_FREE_TI);
}

TEST(SmsEntity, GprsDeliverIsAcknowledgedOverLlc) {
  Rig r;
  // Without a radio priority nothing can be answered over GPRS: the transfer
  // is not taken.
  FromLlc(r, NetRpData(0x09, 0x32, kDeliver));
  r.expect_report(0x0B080201);
  EXPECT_TRUE(r.take().empty());
  EXPECT_EQ(v_cm_sms_rec_ti, CMR_FREE_TI);
  r.from(kGmm, CMR_MMCM_RADIO_PRIORITY_IND, {0xF9, 1});
  FromLlc(r, NetRpData(0x09, 0x33, kDeliver));
  auto got = r.take();
  ASSERT_EQ(got.size(), 2u) << Describe(got);
  EXPECT_EQ(TakeFrame(r, got[0], 1), (Bytes{0x89, 0x04}));
  EXPECT_EQ(got[1].op, CAPI_SMS_RECEIVE_IND);
  ASSERT_FALSE(got[1].body.empty());
  EXPECT_EQ(got[1].body[0], 1);  // over GPRS
  r.from(kSpm, CAPI_SMS_RECEIVE_RSP, CapiBody(CAPI_SMS_RECEIVE_RSP, {{0, nullptr, 0}, {0, nullptr, 0}, {}}));
  got = r.take();
  ASSERT_EQ(got.size(), 1u) << Describe(got);
  EXPECT_EQ(TakeFrame(r, got[0], 1), (Bytes{0x89, 0x01, 0x02, 0x02, 0x33}));
  FromLlc(r, {0x09, 0x04});
  EXPECT_TRUE(r.take().empty());
  EXPECT_EQ(v_cm_sms_rec_ti, CMR_FREE_TI);
}

// ---- The PDU reader ---------------------------------------------------------------------------

TEST(SmsPdu, ReaderKeepsEveryFieldWithinTheMessage) {
  const struct {
    const char* name;
    Bytes pdu;
    bool cp_ok, rp_ok, has_ud;
  } cases[] = {
      {"RP-DATA with address and user data", NetRpData(0x09, 1, kDeliver), true, true, true},
      {"RP-DATA without user data", NetRpData(0x09, 1, {}), true, true, false},
      {"RP-DATA user data beyond the CP length",
       {0x09, 0x01, 0x06, 0x01, 0x01, 0x01, 0x91, 0x00, 0x09},
       true,
       false,
       false},
      {"CP length 0", {0x09, 0x01, 0x00}, false, false, false},
      {"CP length beyond the message", {0x09, 0x01, 0x20, 0x03, 0x01}, false, false, false},
      {"RP-ERROR with its cause", {0x09, 0x01, 0x04, 0x05, 0x01, 0x01, 0xAA}, true, true, false},
      {"RP-ERROR with a cause length of 3", {0x09, 0x01, 0x06, 0x05, 0x01, 0x03, 0x2A, 0x00, 0x00}, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    T_sms_RcvPdu r{};
    ASSERT_TRUE(sm03_20ReadPdu(c.pdu.data(), static_cast<u16>(c.pdu.size()), &r));
    EXPECT_EQ(r.v_CpOk, c.cp_ok);
    EXPECT_EQ(r.v_RpOk, c.rp_ok);
    EXPECT_EQ(r.v_RpHasUd, c.has_ud);
  }
  T_sms_RcvPdu r{};
  const Bytes err = {0x09, 0x01, 0x04, 0x05, 0x01, 0x01, 0xAA};
  ASSERT_TRUE(sm03_20ReadPdu(err.data(), static_cast<u16>(err.size()), &r));
  EXPECT_EQ(r.v_RpCause, 0x2A);  // the extension bit is not part of the cause
  const Bytes other = {0x0B, 0x3B};
  EXPECT_FALSE(sm03_20ReadPdu(other.data(), 2, &r));
}

}  // namespace
