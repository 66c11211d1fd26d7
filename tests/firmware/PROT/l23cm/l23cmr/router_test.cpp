// The connection-management router: allocation of call instances and their
// transaction identifiers, and the router running as the kernel process it
// is, fed by a sender task, with the call-control, SS, SMS, MM and supervisor
// processes replaced by recorders. Expected messages are those GSM 04.08
// 5.6.1 / 8.3 and GSM 04.80 ask for.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "error_probe.h"
#include "kernel_harness.h"
#include "l23cc.h"
#include "l23cmr.h"
#include "l23mm.h"

namespace {

using Bytes = std::vector<u8>;

// ---- Allocation ----------------------------------------------------------------------------

void FreeAll() {
  cmr_init_local_data();
  InitKernelPoolsForTest();
}

TEST(CmrAlloc, TransactionIdentifiersAreTakenSmallestFirst) {
  FreeAll();
  for (u8 i = 0; i < 3; ++i) ASSERT_TRUE(cmr06_27AllocMoCall(CAPI_CALL_SETUP_EMERGENCY_REQ, nullptr));
  EXPECT_EQ(Bytes(a_cm_process_trans_id, a_cm_process_trans_id + 3), (Bytes{0, 1, 2}));
  cmr06_04DeallocEntityNr(1);  // the call on TI 1 ends
  EXPECT_EQ(s_cm_inst_list.act, 2);
  ASSERT_TRUE(cmr06_27AllocMoCall(CAPI_CALL_SETUP_EMERGENCY_REQ, nullptr));
  EXPECT_EQ(v_cm_entity_counter, 1);
  EXPECT_EQ(v_cm_msg_header_ti_value, 1);
  // A network call takes the first free instance with the network's TI (flag set).
  ASSERT_TRUE(cmr06_25AllocMtCall(8 | 4));
  EXPECT_EQ(v_cm_entity_counter, 3);
  EXPECT_EQ(a_cm_process_trans_id[3], 12);
  // Seven calls exist after three more: an eighth is refused with pending cause 44.
  for (u8 i = 0; i < 3; ++i) ASSERT_TRUE(cmr06_27AllocMoCall(CAPI_CALL_SETUP_EMERGENCY_REQ, nullptr));
  EXPECT_EQ(s_cm_inst_list.act, 7);
  const Bytes before(a_cm_process_trans_id, a_cm_process_trans_id + CMR_NB_CC);
  EXPECT_FALSE(cmr06_27AllocMoCall(CAPI_CALL_SETUP_EMERGENCY_REQ, nullptr));
  EXPECT_FALSE(cmr06_25AllocMtCall(8 | 5));
  EXPECT_EQ(v_cm_pending_cause, 44);
  EXPECT_EQ(Bytes(a_cm_process_trans_id, a_cm_process_trans_id + CMR_NB_CC), before);
}

// A decoded set-up request with one bearer capability.
struct Req {
  Bytes msg = Bytes(300, 0);
  T_capi_decode_table t{};
};
void SetupReq(Req& r, const Bytes& bearer) {
  t_guf_CapiValue v[11] = {};
  v[CMR_SETUP_BEARER] = {0, bearer.data(), static_cast<u16>(bearer.size())};
  ASSERT_NE(guf3_5CapiBuildMsg(CAPI_CALL_SETUP_REQ, r.msg.data(), 300, v, 11), 0);
  ASSERT_TRUE(guf3_1CapiDecodeMsg(CAPI_CALL_SETUP_REQ, r.msg.data(), &r.t));
}

TEST(CmrAlloc, DataCallsExcludeOtherCallsWhenTheListenRequestAsks) {
  const Bytes speech = {1, 0x01, 0xA0};                                    // ITC 0
  const Bytes data = {1, 0x07, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA0};  // ITC 1
  Req sp, da;
  SetupReq(sp, speech);
  SetupReq(da, data);
  const struct {
    const char* name;
    u8 mask;
    const Req* first;
    const Req* second;
    bool second_allowed;
  } cases[] = {
      {"data after speech, exclusive", 0x80, &sp, &da, false},
      {"speech after data, exclusive", 0x80, &da, &sp, false},
      {"data after speech, not exclusive", 0x00, &sp, &da, true},
      {"speech after speech, exclusive", 0x80, &sp, &sp, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreeAll();
    v_cm_cip_mask_1_clr = c.mask;
    ASSERT_TRUE(cmr06_27AllocMoCall(CAPI_CALL_SETUP_REQ, &c.first->t));
    EXPECT_EQ(s_cm_inst_list.bearer_type[0], c.first == &da ? 1 : 0);
    EXPECT_EQ(cmr06_27AllocMoCall(CAPI_CALL_SETUP_REQ, &c.second->t), c.second_allowed);
    EXPECT_EQ(s_cm_inst_list.act, c.second_allowed ? 2 : 1);
  }
}

TEST(CmrAlloc, OperationsTheInstanceChoiceDoesNotListAreReportedNotRouted) {
  FreeAll();
  u8 body[4] = {0x1B, 0x3A, 0, 0};
  for (bool sms : {false, true}) {
    ErrorProbe probe;
    EXPECT_FALSE(sms ? cmr06_17SMSInstActive(CAPI_SS_FACILITY_REQ, body, 4)
                     : cmr06_16SSInstActive(CAPI_SMS_TRANSMIT_REQ, body, 4));
    EXPECT_TRUE(probe.Reported());
  }
}

TEST(CmrTimers, UnitsBecomeKernelTicks) {
  // One tick is two TDMA frames of 4615 us.
  EXPECT_EQ(cmr07_10TimerTicks(0, 7), 7u);
  EXPECT_EQ(cmr07_10TimerTicks(1, 90), 10u);    // 90 ms: 19 frames, 9 ticks + 1
  EXPECT_EQ(cmr07_10TimerTicks(2, 30), 3251u);  // 30 s: 6500 frames
  EXPECT_EQ(cmr07_10TimerTicks(3, 1), 6481u);   // 1 min: 12960 frames
  EXPECT_EQ(cmr07_10TimerTicks(4, 1), 0u);
}

// ---- The router as a kernel process ----------------------------------------------------------

constexpr std::uint8_t kCmTask = 9, kRecTask = 12, kSendTask = 20, kIdleSem = 3;

struct Got {
  u8 process, instance;
  u16 op;
  Bytes body;
};
std::vector<Got> g_got;
void Record(t_RtkObject* o) {
  if (o->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  const t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  const u8* b = reinterpret_cast<const u8*>(m + 1);
  g_got.push_back({Rtk_IdentityProcess(m->s_Receiver), Rtk_IdentityInstance(m->s_Receiver), m->v_OperationType,
                   Bytes(b, b + (m->v_Length > 8 ? m->v_Length - 8 : 0))});
}
const u8 kPeers[] = {PROCESS_MM, PROCESS_CC, PROCESS_SS, PROCESS_SMS, PROCESS_SPC, PROCESS_SPS, PROCESS_SPM};
const t_ProcessDescriptor kRecProcs[] = {
    {{.p_Function = Record}, nullptr, RTK_PROCESS_PLAIN, PROCESS_MM},
    {{.p_Function = Record}, nullptr, RTK_PROCESS_PLAIN, PROCESS_CC},
    {{.p_Function = Record}, nullptr, RTK_PROCESS_PLAIN, PROCESS_SS},
    {{.p_Function = Record}, nullptr, RTK_PROCESS_PLAIN, PROCESS_SMS},
    {{.p_Function = Record}, nullptr, RTK_PROCESS_PLAIN, PROCESS_SPC},
    {{.p_Function = Record}, nullptr, RTK_PROCESS_PLAIN, PROCESS_SPS},
    {{.p_Function = Record}, nullptr, RTK_PROCESS_PLAIN, PROCESS_SPM},
};
const t_TaskDescriptor kRecTaskDesc = {kRecProcs, kRecTask, kRecTask, 7};
t_FsmCtx g_CmrCtx;
const t_ProcessDescriptor kCmrProc[] = {{{.p_Fsm = &g_CmrCtx}, s_cmr_Idle, RTK_PROCESS_FSM, PROCESS_CMR}};
const t_TaskDescriptor kCmTaskDesc = {kCmrProc, kCmTask, kCmTask, 1};

struct In {
  u16 op;
  u8 from;
  Bytes body;
};
std::vector<In> g_script;
void CmBody() { Rtk05_1RunProcess(&kCmTaskDesc); }
void RecBody() { Rtk05_1RunProcess(&kRecTaskDesc); }
void SendBody() {
  for (const In& i : g_script) {
    auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(8 + i.body.size())));
    if (!i.body.empty()) std::memcpy(m + 1, i.body.data(), i.body.size());
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, i.from), Rtk_Identity(0, PROCESS_CMR), i.op, m);
  }
  for (;;) RtkSemConsume(kIdleSem);
}

// Runs the router on the script; returns what the peers received.
std::vector<Got> RunRouter(std::vector<In> script) {
  g_script = std::move(script);
  g_got.clear();
  kh::init({{kCmTask, 100, CmBody}, {kRecTask, 110, RecBody}, {kSendTask, 150, SendBody}});
  kh::bind(PROCESS_CMR, &kCmTaskDesc, 0);
  for (u8 i = 0; i < sizeof kPeers; ++i) kh::bind(kPeers[i], &kRecTaskDesc, i);
  RtkInitSem(kIdleSem, 0, 1);
  g_CmrCtx = t_FsmCtx{};
  cmr_InitTask();
  kh::run(board::from_ms(200));
  return g_got;
}

Bytes CapiBody(u16 op, std::initializer_list<t_guf_CapiValue> values) {
  u8 buf[300];
  const u16 n = guf3_5CapiBuildMsg(op, buf, sizeof buf, values.begin(), static_cast<u8>(values.size()));
  EXPECT_NE(n, 0);
  return Bytes(buf + 8, buf + n);
}

TEST(CmrProcess, SevenCallsAreForwardedAndTheEighthIsRefused) {
  std::vector<In> script(8, In{CAPI_CALL_SETUP_EMERGENCY_REQ, PROCESS_SPC, {}});
  const auto got = RunRouter(script);
  ASSERT_EQ(got.size(), 8u);
  for (u8 i = 0; i < 7; ++i) {
    EXPECT_EQ(got[i].process, PROCESS_CC);
    EXPECT_EQ(got[i].instance, i);
    EXPECT_EQ(got[i].op, CAPI_CALL_SETUP_EMERGENCY_REQ);
  }
  EXPECT_EQ(got[7].process, PROCESS_SPC);
  EXPECT_EQ(got[7].op, CAPI_CALL_SETUP_CNF);
  EXPECT_EQ(got[7].body, (Bytes{255, 0x41, 2}));
}

TEST(CmrProcess, UnknownTransactionsAreAnsweredByTheRouter) {
  const struct {
    const char* name;
    In in;
    std::vector<std::pair<u16, Bytes>> want;  // to MM
  } cases[] = {
      // DISCONNECT on TI 3 that no call holds: RELEASE COMPLETE cause 81, then release.
      {"CC message on an unknown TI",
       {MMCM_DATA_IND, PROCESS_MM, {0xB3, 0x25, 0x02, 0xE0, 0x90}},
       {{MMCM_DATA_REQ, {0x33, 0x2A, 0x08, 0x02, 0xE0, 0xD1}}, {MMCM_REL_REQ, {0x33, 0xFF}}}},
      // RELEASE COMPLETE on an unknown TI: release only.
      {"RELEASE COMPLETE on an unknown TI", {MMCM_DATA_IND, PROCESS_MM, {0xB3, 0x2A}}, {{MMCM_REL_REQ, {0x33, 0xFF}}}},
      // A network SETUP with the reserved TI value 7.
      {"SETUP with TI 7", {MMCM_EST_IND, PROCESS_MM, {0x73, 0x05, 0x04, 0x01, 0xA0}}, {{MMCM_REL_REQ, {0xF3, 0xFF}}}},
      // FACILITY first in a network SS transaction: RELEASE COMPLETE cause 81.
      {"SS FACILITY first",
       {MMCM_EST_IND, PROCESS_MM, {0x0B, 0x3A, 0x03, 0xA1, 0x01, 0x00}},
       {{MMCM_DATA_REQ, {0x8B, 0x2A, 0x08, 0x02, 0xE0, 0xD1}}, {MMCM_REL_REQ, {0x8B, 0x05}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = RunRouter({c.in});
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].process, PROCESS_MM);
      EXPECT_EQ(got[i].op, c.want[i].first);
      EXPECT_EQ(got[i].body, c.want[i].second);
    }
  }
}

TEST(CmrProcess, ANetworkSetupTakesAnInstanceWithTheNetworksTransaction) {
  // SETUP from the network on its TI 2 (flag 0): our side of it is TI 10.
  const Bytes setup = {0x23, 0x05, 0x04, 0x01, 0xA0};
  auto got = RunRouter({{MMCM_EST_IND, PROCESS_MM, setup}});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].process, PROCESS_CC);
  EXPECT_EQ(got[0].instance, 0);
  EXPECT_EQ(got[0].op, MMCM_EST_IND);
  EXPECT_EQ(got[0].body[0], 0xA3);  // TI flag inverted for call control
  EXPECT_EQ(a_cm_process_trans_id[0], 10);
  // A SETUP whose TI flag claims our own transaction: released, nothing created.
  got = RunRouter({{MMCM_EST_IND, PROCESS_MM, {0xA3, 0x05, 0x04, 0x01, 0xA0}}});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].op, MMCM_REL_REQ);
  EXPECT_EQ(s_cm_inst_list.act, 0);
}

TEST(CmrProcess, ASecondNetworkUssdIsAnsweredUssdBusy) {
  // REGISTER with an invoke of unstructuredSS-Request (60), invoke ID 7, TI 0 then TI 1.
  const Bytes reg0 = {0x0B, 0x3B, 0x1C, 0x0B, 0xA1, 0x09, 0x02, 0x01, 0x07, 0x02, 0x01, 0x3C, 0x30, 0x01, 0x00};
  Bytes reg1 = reg0;
  reg1[0] = 0x1B;
  const auto got = RunRouter({{MMCM_EST_IND, PROCESS_MM, reg0}, {MMCM_EST_IND, PROCESS_MM, reg1}});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].process, PROCESS_SS);
  EXPECT_EQ(got[0].instance, 1);
  EXPECT_EQ(got[1].process, PROCESS_MM);
  EXPECT_EQ(got[1].op, MMCM_DATA_REQ);
  // RELEASE COMPLETE (TI 1, flag 1) with a return error ussd-Busy (72) to invoke 7.
  EXPECT_EQ(got[1].body, (Bytes{0x9B, 0x2A, 0x1C, 0x08, 0xA3, 0x06, 0x02, 0x01, 0x07, 0x02, 0x01, 0x48}));
  EXPECT_EQ(got[2].op, MMCM_REL_REQ);
  EXPECT_EQ(v_cm_ss_rec_ti, 8);
}

TEST(CmrProcess, RequestsForAnAbsentCallAreAnsweredByTheRouter) {
  const auto got =
      RunRouter({{CAPI_CALL_DISCONNECT_REQ, PROCESS_SPC,
                  CapiBody(CAPI_CALL_DISCONNECT_REQ,
                           {{5, nullptr, 0}, {0x43, nullptr, 0}, {16, nullptr, 0}, {0, nullptr, 0}, {}, {}})},
                 {CAPI_CALL_HOLD_REQ, PROCESS_SPC, {5}},
                 {CAPI_CALL_DTMF_START_REQ, PROCESS_SPC, {5, '1'}}});
  ASSERT_EQ(got.size(), 2u);  // DTMF without a call: dropped
  EXPECT_EQ(got[0].op, CAPI_CALL_DISCONNECT_CNF);
  EXPECT_EQ(got[0].body, (Bytes{5, 0x41, 3}));
  EXPECT_EQ(got[1].op, CAPI_CALL_HOLD_CNF);
  EXPECT_EQ(got[1].body, (Bytes{5, 0x41, 3}));
}

}  // namespace
