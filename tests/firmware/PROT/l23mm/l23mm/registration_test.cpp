// MM's registration interface towards the network supervisor and its SIM
// requests: the supervisor's requests decoded into MM's data, the
// confirmations and indications read back through the CAPI format, the current
// service and the registration management tables, and the SIM file requests
// with the GSM 11.11 contents of the files MM writes. MM runs as the only
// process of a test task; the peers it sends to are routed to the same task,
// whose mailbox the test reads.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "accessi.h"
#include "din3def.h"
#include "error_probe.h"
#include "kernel_harness.h"
#include "l23gmm.h"
#include "l23guf.h"
#include "l23mm.h"
#include "l23rrm.h"
#include "mm_rig.h"
#include "rtkconf.h"

namespace {

using V = std::vector<u8>;
constexpr u16 kHeader = sizeof(t_MsgHeader);
constexpr std::uint8_t kMmTask = 7;
constexpr std::uint8_t kIdleSem = 3;

t_FsmCtx g_MmCtx;
const t_ProcessDescriptor kMmProc[] = {{{.p_Fsm = &g_MmCtx}, s_mm_Initial, RTK_PROCESS_FSM, PROCESS_MM}};
const t_TaskDescriptor kMmTaskDesc = {kMmProc, kMmTask, kMmTask, 1};

std::vector<u32> g_nonBlocking;
void RecordReport(u8 type, u32 code) {
  if (type == DIN_NON_BLOCKING_ERROR) g_nonBlocking.push_back(code);
}

std::function<void()> g_scenario;
void MmTaskBody() {
  g_scenario();
  kh::finish();
  for (;;) RtkSemConsume(kIdleSem);
}

// Runs the scenario in MM's task with the supervisor, RR, GMM and the SIM
// access process routed to MM's mailbox.
void RunInMm(std::function<void()> scenario) {
  g_nonBlocking.clear();
  const t_din3_ReportHook saved = p_din3_ReportHook;
  p_din3_ReportHook = RecordReport;
  g_scenario = [&] {
    for (u8 p : {PROCESS_SPN, PROCESS_RR, PROCESS_GMM, PROCESS_SAP}) kh::bind(p, &kMmTaskDesc, 0);
    mma3_04InternalInit();
    mm_rig::SetImsi();
    scenario();
    if (p_mma_InFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_InFsmMsgPtr);
    p_mma_InFsmMsgPtr = nullptr;
    if (p_mma_OutFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_OutFsmMsgPtr);
    p_mma_OutFsmMsgPtr = nullptr;
  };
  kh::init({{kMmTask, 60, MmTaskBody}});
  kh::bind(PROCESS_MM, &kMmTaskDesc, 0);
  RtkInitSem(kIdleSem, 0, 1);
  g_MmCtx = t_FsmCtx{};
  g_MmCtx.p_ActiveState = s_mm_Initial;
  kh::run(board::from_s(1));
  p_din3_ReportHook = saved;
}

struct Sent {
  u8 to;
  u16 op;
  V body;
};

std::vector<Sent> TakeSent() {
  std::vector<Sent> out;
  while (RtkNumberMsgInMailBox(kMmTask, 1) > 0) {
    t_RtkObject o{};
    RtkReceive(kMmTask, &o);
    t_MsgHeader* m = o.u_ReceivedObj.p_Message;
    EXPECT_EQ(m->s_Transmitter, Rtk_Identity(0, PROCESS_MM));
    const u8* b = reinterpret_cast<const u8*>(m) + kHeader;
    out.push_back({static_cast<u8>(m->s_Receiver & 0xFF), m->v_OperationType, V(b, b + (m->v_Length - kHeader))});
    RtkReleaseMemory(m);
  }
  return out;
}

// Sets the message being handled: a CAPI request built in the CAPI format.
void SetCapiIn(u16 op, std::initializer_list<t_guf_CapiValue> values) {
  u8 buf[512] = {};
  const u16 len = guf3_5CapiBuildMsg(op, buf, sizeof buf, values.begin(), static_cast<u8>(values.size()));
  ASSERT_GE(len, kHeader);
  if (p_mma_InFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_InFsmMsgPtr);
  p_mma_InFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(len));
  std::memcpy(reinterpret_cast<u8*>(p_mma_InFsmMsgPtr) + kHeader, buf + kHeader, len - kHeader);
  p_mma_InFsmMsgPtr->v_Length = len;
  p_mma_InFsmMsgPtr->v_OperationType = op;
}

// Sets the message being handled: any primitive with its body.
void SetIn(u16 op, const V& body) {
  if (p_mma_InFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_InFsmMsgPtr);
  p_mma_InFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(kHeader + body.size())));
  if (!body.empty()) std::memcpy(reinterpret_cast<u8*>(p_mma_InFsmMsgPtr) + kHeader, body.data(), body.size());
  p_mma_InFsmMsgPtr->v_Length = static_cast<u16>(kHeader + body.size());
  p_mma_InFsmMsgPtr->v_OperationType = op;
}

// The parameters of a registration-family body decoded with the CAPI format:
// fixed ones as their octets, length-prefixed ones with their length octet.
struct Decoded {
  std::vector<V> lv;
};
// Parameter sizes of the layouts read back ('L' length-prefixed).
const char* Sizes(u16 layout) {
  switch (layout) {
    case CAPI_REG_STATE_IND:
      return "11112L";
    case CAPI_REG_AVAIL_PLMN_CNF:
      return "11L";
    default:
      return "11";
  }
}
Decoded DecodeCapi(u16 layout, const V& body) {
  std::vector<u8> msg(kHeader + body.size());
  const u16 len = static_cast<u16>(msg.size());
  std::memcpy(msg.data(), &len, 2);
  std::memcpy(msg.data() + kHeader, body.data(), body.size());
  T_capi_decode_table t;
  EXPECT_TRUE(guf3_1CapiDecodeMsg(layout, msg.data(), &t));
  Decoded d;
  for (u8 i = 0; i < t.v_MsgDecodeLen; ++i) {
    const u8* p = guf3_3CapiGetParameter(i, &t);
    const char size = Sizes(layout)[i];
    const u16 l = size == 'L' ? guf3_4CapiGetParameterLen(i, &t) : static_cast<u16>(size - '0');
    d.lv.push_back(p == nullptr ? V{} : V(p, p + l));
  }
  return d;
}

// Takes MM's current outgoing message body.
V TakeOut() {
  t_MsgHeader* m = p_mma_OutFsmMsgPtr;
  EXPECT_NE(m, nullptr);
  if (m == nullptr) return {};
  const u8* b = reinterpret_cast<const u8*>(m) + kHeader;
  V out(b, b + (m->v_Length - kHeader));
  RtkReleaseMemory(m);
  p_mma_OutFsmMsgPtr = nullptr;
  return out;
}

const V kImsiLv = {0x29, 0x26, 0x10, 0x21, 0x43, 0x65, 0x87, 0x09};

// ---- Decoding the supervisor's requests ------------------------------------------------------

TEST(MmRegistration, RegistrationRequestSetsModeTypeImsiAndManualPlmn) {
  struct Case {
    u8 selection;
    bool with_imsi;
    u8 mode, type;
    V manual;
  };
  const V manual = {0x62, 0xF2, 0x20};
  for (const Case& c : {Case{0, true, 0, 2, {0, 0, 0}}, Case{1, true, 1, 1, manual}, Case{2, true, 1, 1, {0, 0, 0}},
                        Case{0, false, 0, 2, {0, 0, 0}}}) {
    SCOPED_TRACE(std::to_string(c.selection) + (c.with_imsi ? " with IMSI" : " without IMSI"));
    RunInMm([&] {
      SetCapiIn(CAPI_REG_REGISTRATION_REQ,
                {{4, nullptr, 0},
                 {c.selection, nullptr, 0},
                 {2, nullptr, 0},
                 {1, nullptr, 0},
                 {1, nullptr, 0},
                 {0, c.with_imsi ? kImsiLv.data() : nullptr, static_cast<u16>(kImsiLv.size())},
                 {0, manual.data(), 3}});
      v_mma_ImsiLen = 0;
      EXPECT_TRUE(mma3_34DecodeCapiMsg());
      EXPECT_EQ(v_mma_RegAllowedState, 4);
      EXPECT_EQ(v_mma_RegMode, c.mode);
      EXPECT_EQ(v_mma_LastRegMode, c.mode);
      EXPECT_EQ(v_mma_RegistrationType, c.type);
      EXPECT_EQ(mm_rig::Plmn(s_mma_ManualPlmn), c.manual);
      EXPECT_EQ(v_mma_SimPhase, 2);
      EXPECT_EQ(v_mma_SimConfig, 1);
      EXPECT_EQ(v_mma_Reconf, 1);
      if (c.with_imsi) {
        EXPECT_EQ(v_mma_ImsiLen, 8);
        EXPECT_EQ(mm_rig::Bytes(a_mma_Imsi, 8), kImsiLv);
        EXPECT_EQ(mm_rig::Plmn(s_mma_HomePlmn), mm_rig::Plmn(mm_rig::kHome));
      } else {
        EXPECT_EQ(v_mma_ImsiLen, 0);
        EXPECT_EQ(mm_rig::Bytes(a_mma_Imsi, 8), V(8, 0));
        EXPECT_EQ(mm_rig::Plmn(s_mma_HomePlmn), V(3, 0));
      }
      EXPECT_TRUE(TakeSent().empty());
    });
  }
}

TEST(MmRegistration, OtherRequestsStoreTheirParameters) {
  RunInMm([] {
    const V list = {0x62, 0xF2, 0x10, 0x62, 0xF2, 0x20, 0x11, 0x22};
    SetCapiIn(CAPI_REG_UPD_SEL_PLMN_REQ, {{0, list.data(), 8}});
    EXPECT_TRUE(mma3_34DecodeCapiMsg());
    EXPECT_EQ(v_mma_RegUpdatePlmnListLen, 2);
    ASSERT_NE(p_mma_RegUpdatePlmnList, nullptr);
    EXPECT_EQ(mm_rig::Bytes(p_mma_RegUpdatePlmnList, 6), V(list.begin(), list.begin() + 6));

    SetCapiIn(CAPI_REG_DEREGISTRATION_REQ, {{2, nullptr, 0}, {1, nullptr, 0}});
    EXPECT_TRUE(mma3_34DecodeCapiMsg());
    EXPECT_EQ(v_mma_RegAllowedState, 2);
    EXPECT_EQ(v_mma_ChkImsidet, 1);
    EXPECT_EQ(v_mma_ChkPdnOrReset, 1);
    EXPECT_EQ(v_mma_ChkSimPresent, 1);

    v_mma_RegMode = 0;
    const V plmn = {0x13, 0xF0, 0x40};
    SetCapiIn(CAPI_REG_SET_PLMN_MODE_REQ, {{1, nullptr, 0}, {0, plmn.data(), 3}});
    EXPECT_TRUE(mma3_34DecodeCapiMsg());
    EXPECT_EQ(v_mma_RegPlmnModeRequested, 1);
    EXPECT_EQ(v_mma_LastRegMode, 0);
    EXPECT_EQ(mm_rig::Plmn(s_mma_ManualPlmn), plmn);

    // An operation the registration family does not have: refused by the
    // decoder, nothing of MM's changes.
    SetIn(0x10FF, {4, 0});
    EXPECT_FALSE(mma3_34DecodeCapiMsg());
    EXPECT_EQ(v_mma_RegAllowedState, 2);
    EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0x2C030101}));
  });
}

// Requested registrations the supervisor may not send: refused with the
// not-registered indication cause 254 (cause select 65, cause 49, state 0),
// reported without a restart, nothing stored.
TEST(MmRegistration, RequestedRegistrationOutsideItsRangeGetsCause254) {
  for (u16 op : {CAPI_REG_REGISTRATION_REQ, CAPI_REG_SIM_REFRESH_REQ, CAPI_REG_DEREGISTRATION_REQ}) {
    for (u8 req : {6, 200, 255}) {
      SCOPED_TRACE(std::to_string(op) + " requested " + std::to_string(req));
      RunInMm([&] {
        v_mma_RegAllowedState = 1;
        SetCapiIn(op, {{req, nullptr, 0}, {0, nullptr, 0}});
        EXPECT_FALSE(mma3_34DecodeCapiMsg());
        EXPECT_EQ(v_mma_RegAllowedState, 1);
        const auto sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].to, PROCESS_SPN);
        EXPECT_EQ(sent[0].op, CAPI_REG_STATE_IND);
        const Decoded d = DecodeCapi(CAPI_REG_STATE_IND, sent[0].body);
        ASSERT_EQ(d.lv.size(), 6u);
        EXPECT_EQ(d.lv[0], V{65});
        EXPECT_EQ(d.lv[1], V{49});
        EXPECT_EQ(d.lv[2], V{0});
        EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0x0D090308}));
      });
    }
  }
}

// A SIM toolkit REFRESH naming an unknown PLMN mode or files beyond the known
// ones: reported without a restart, the known part served.
TEST(MmRegistration, PartialRefreshServesTheKnownPart) {
  struct Case {
    u8 mask, mode;
    u8 files, reg_mode, reg_type;
    std::vector<u32> reports;
  };
  for (const Case& c : {Case{0x03, 0, 0x03, 0, 0, {}}, Case{0x01, 1, 0x01, 1, 1, {}}, Case{0x02, 2, 0x02, 1, 1, {}},
                        Case{0x03, 3, 0x03, 7, 7, {0x0D032204}}, Case{0x0B, 0, 0x03, 0, 0, {0x0D03220B}}}) {
    RunInMm([&] {
      v_mma_RegMode = 7;
      v_mma_RegistrationType = 7;
      const V plmn = {0x62, 0xF2, 0x30};
      SetCapiIn(CAPI_REG_SIM_REFRESH_PARTIAL_REQ, {{c.mask, nullptr, 0}, {c.mode, nullptr, 0}, {0, plmn.data(), 3}});
      EXPECT_TRUE(mma3_34DecodeCapiMsg());
      EXPECT_EQ(v_mma_SimFilesChange, c.files);
      EXPECT_EQ(v_mma_RegMode, c.reg_mode);
      EXPECT_EQ(v_mma_RegistrationType, c.reg_type);
      if (c.mode == 1) {
        EXPECT_EQ(mm_rig::Plmn(s_mma_ManualPlmn), plmn);
      }
      EXPECT_EQ(g_nonBlocking, c.reports);
    });
  }
}

// ---- Service ---------------------------------------------------------------------------------

TEST(MmRegistration, CurrentServiceAndMsModeFromTheRequestedRegistration) {
  struct Case {
    u8 req;
    u8 service_nmo1, service_nmo3, ms_mode;
  };
  for (const Case& c : {Case{0, 0, 0, 255}, Case{1, 2, 2, 1}, Case{2, 6, 6, 255}, Case{3, 1, 1, 2}, Case{4, 4, 2, 3},
                        Case{5, 5, 1, 3}}) {
    RunInMm([&] {
      v_mma_RegAllowedState = c.req;
      v_mma_Nmo = 0;
      mma9_03StCapiServiceRequested();
      EXPECT_EQ(v_mma_CurrentService, c.service_nmo1) << int(c.req);
      v_mma_Nmo = 2;
      mma9_03StCapiServiceRequested();
      EXPECT_EQ(v_mma_CurrentService, c.service_nmo3) << int(c.req);
      EXPECT_EQ(mma9_04MsModeRequested(), c.ms_mode);
    });
  }
}

// Registration management: (current service, requested, NMO) -> messages and next state.
TEST(MmRegistration, RegistrationManagementTable) {
  struct Row {
    u8 service, req, nmo;
    std::vector<std::pair<u8, u16>> sent;
    const t_OperationDescriptor* next;
    u8 service_after;
    u16 gmm_detach_type;  // 0: none expected
  };
  const std::pair<u8, u16> detach{PROCESS_GMM, MMGM_DETACH_REQ}, attach{PROCESS_GMM, MMGM_ATTACH_REQ},
      act{PROCESS_RR, RR_ACT_REQ}, est{PROCESS_RR, RR_ESTABLISH_REQ}, force{PROCESS_GMM, MMGM_FORCE_TO_UPDATE_IND},
      suspend{PROCESS_GMM, MMGM_SUSPEND_REQ};
  const std::vector<Row> rows = {
      {1, 1, 0, {detach}, s_mm_IdleNoService, 2, 1},
      {1, 4, 0, {attach, act}, s_mm_WaitRrActiveReg, 4, 0},
      {1, 4, 1, {attach, act}, s_mm_WaitRrActiveReg, 4, 0},
      {1, 4, 2, {detach}, s_mm_IdleNoService, 2, 1},
      {1, 5, 2, {}, nullptr, 1, 0},  // GPRS only asking for class B in mode III: nothing
      {2, 3, 1, {est}, s_mm_WaitRrConImsiDet, 1, 0},
      {2, 4, 0, {act}, s_mm_WaitRrActiveReg, 4, 0},
      {2, 4, 2, {}, nullptr, 2, 0},
      {2, 5, 2, {est}, s_mm_WaitRrConImsiDet, 1, 0},
      {4, 1, 1, {detach}, s_mm_IdleUpdated, 2, 1},
      {4, 3, 0, {detach}, s_mm_IdleNoService, 1, 2},  // class B in mode I asking for GPRS only
      {4, 3, 2, {est}, s_mm_WaitRrConImsiDet, 1, 0},
      {4, 5, 1, {force}, nullptr, 4, 0},
      {4, 5, 2, {est}, s_mm_WaitRrConImsiDet, 1, 0},
      {5, 1, 2, {detach}, s_mm_IdleNoService, 2, 1},
      {5, 3, 0, {detach}, s_mm_IdleNoService, 1, 2},
      {5, 4, 2, {detach}, s_mm_IdleNoService, 2, 1},
      {5, 5, 0, {force}, nullptr, 5, 0},
      {0, 4, 0, {}, nullptr, 0, 0},
      {6, 1, 0, {}, nullptr, 6, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("service " + std::to_string(r.service) + " requested " + std::to_string(r.req) + " NMO " +
                 std::to_string(r.nmo));
    RunInMm([&] {
      v_mma_GmmActivated = 1;
      v_mma_CurrentService = r.service;
      v_mma_RegAllowedState = r.req;
      v_mma_Nmo = r.nmo;
      v_mma_ChkAttOrPeriodicLocUpdDone = 1;
      EXPECT_EQ(mma9_05Capi_RegManagement(), r.next);
      EXPECT_EQ(v_mma_CurrentService, r.service_after);
      const auto sent = TakeSent();
      std::vector<std::pair<u8, u16>> got;
      for (const Sent& s : sent) got.push_back({s.to, s.op});
      EXPECT_EQ(got, r.sent);
      for (const Sent& s : sent) {
        if (s.op == MMGM_DETACH_REQ) {
          EXPECT_EQ(s.body, (V{static_cast<u8>(r.gmm_detach_type), 0, 0}));
        }
        if (s.op == RR_ACT_REQ) {
          EXPECT_EQ(v_mma_LastRegReason, 6);
        }
        if (s.op == RR_ESTABLISH_REQ) {
          ASSERT_GE(s.body.size(), 5u);
          EXPECT_EQ(s.body[3] & 0x0F, 5);  // MM protocol discriminator
          EXPECT_EQ(s.body[4] & 0x3F, MMA_IMSI_DETACH_INDICATION);
          EXPECT_EQ(v_mma_ChkT3220Running, 1);
        }
      }
      if (r.next == s_mm_IdleNoService && r.gmm_detach_type == 1) {
        EXPECT_EQ(v_mma_ChkAttOrPeriodicLocUpdDone, 0);
      }
    });
  }
  (void)suspend;
}

// Class B in mode II asking for GPRS only: within the last accepted LA with
// attach allowed, GMM is suspended and the IMSI detached; else GMM detaches (type 6).
TEST(MmRegistration, GprsOnlyInModeIIDetachesImsiOnlyInTheAcceptedArea) {
  for (bool same : {true, false}) {
    RunInMm([&] {
      v_mma_GmmActivated = 1;
      v_mma_CurrentService = 4;
      v_mma_RegAllowedState = 3;
      v_mma_Nmo = 1;
      v_mma_ChkAtt = 1;
      const u8 lai[5] = {0x62, 0xF2, 0x10, 0x12, 0x34};
      std::memcpy(a_mma_Lai, lai, 5);
      std::memcpy(a_mma_LaiLastLuAccepted, lai, 5);
      if (!same) a_mma_LaiLastLuAccepted[4] = 0x35;
      const t_OperationDescriptor* next = mma9_05Capi_RegManagement();
      EXPECT_EQ(v_mma_CurrentService, 1);
      const auto sent = TakeSent();
      if (same) {
        EXPECT_EQ(next, s_mm_WaitRrConImsiDet);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].op, MMGM_SUSPEND_REQ);
        EXPECT_EQ(sent[1].op, RR_ESTABLISH_REQ);
      } else {
        EXPECT_EQ(next, s_mm_IdleNoService);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].op, MMGM_DETACH_REQ);
        EXPECT_EQ(sent[0].body, (V{6, 0, 0}));
      }
    });
  }
}

TEST(MmRegistration, ServiceTwoWithoutARegistrationToManageGetsCause254) {
  for (u8 req : {0, 2}) {
    RunInMm([&] {
      v_mma_CurrentService = 2;
      v_mma_RegAllowedState = req;
      EXPECT_EQ(mma9_05Capi_RegManagement(), nullptr);
      const auto sent = TakeSent();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].op, CAPI_REG_STATE_IND);
      const Decoded d = DecodeCapi(CAPI_REG_STATE_IND, sent[0].body);
      EXPECT_EQ(d.lv[1], V{49});
      EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0x0D090508}));
    });
  }
}

// ---- Confirmations and indications ---------------------------------------------------------------

TEST(MmRegistration, AvailablePlmnConfirmationListsThePlmnsFound) {
  RunInMm([] {
    // Nine PLMNs found (the third forbidden), one more in the list not found.
    v_mma_NbOfElementsInPlmnList = 10;
    for (u8 i = 0; i < 10; ++i) {
      a_mma_PlmnList[i] =
          T_plmn_list{{0x62, 0xF2}, static_cast<u8>(0x10 + i), static_cast<u8>(i < 9 ? MMA_PLMN_PRESENT : 0)};
      a_mma_LacList[i] = static_cast<u16>(0x1000 + i);
    }
    a_mma_PlmnList[2].flags |= 1 << MMA_PLMN_FORB_SHIFT;
    SetIn(RR_GET_PLMN_CNF, {});
    mma6_02CreateCapiAvailPlmnCnf(0);
    Decoded d = DecodeCapi(CAPI_REG_AVAIL_PLMN_CNF, TakeOut());
    ASSERT_EQ(d.lv.size(), 3u);
    EXPECT_EQ(d.lv[0], V{0});
    EXPECT_EQ(d.lv[1], V{0});
    ASSERT_EQ(d.lv[2].size(), 1u + 54u);
    EXPECT_EQ(d.lv[2][0], 54);
    EXPECT_EQ(V(d.lv[2].begin() + 1, d.lv[2].begin() + 7), (V{1, 0x62, 0xF2, 0x10, 0x10, 0x00}));
    EXPECT_EQ(V(d.lv[2].begin() + 13, d.lv[2].begin() + 19), (V{0, 0x62, 0xF2, 0x12, 0x10, 0x02}));
    // Answered from another message: no LACs.
    SetIn(RR_ACT_CNF, {});
    mma6_02CreateCapiAvailPlmnCnf(0);
    d = DecodeCapi(CAPI_REG_AVAIL_PLMN_CNF, TakeOut());
    EXPECT_EQ(V(d.lv[2].begin() + 1, d.lv[2].begin() + 7), (V{1, 0x62, 0xF2, 0x10, 0xFF, 0xFE}));

    // None found.
    for (u8 i = 0; i < 10; ++i) a_mma_PlmnList[i].flags = 0;
    mma6_02CreateCapiAvailPlmnCnf(0);
    d = DecodeCapi(CAPI_REG_AVAIL_PLMN_CNF, TakeOut());
    EXPECT_EQ(d.lv[0], V{65});
    EXPECT_EQ(d.lv[1], V{17});
    EXPECT_TRUE(d.lv[2].empty());

    // Refusals: 32 when no search was made, else 19.
    for (auto [in, cause] :
         {std::pair<u16, u8>{RR_GET_PLMN_REJ, 32}, {CAPI_REG_AVAIL_PLMN_REQ, 32}, {RR_ACT_IND, 19}}) {
      SetIn(in, {});
      mma6_02CreateCapiAvailPlmnCnf(2);
      d = DecodeCapi(CAPI_REG_AVAIL_PLMN_CNF, TakeOut());
      EXPECT_EQ(d.lv[0], V{65});
      EXPECT_EQ(d.lv[1], V{cause});
      EXPECT_TRUE(d.lv[2].empty());
    }
  });
}

TEST(MmRegistration, StateIndicationsCarryCauseStateCellAndLocation) {
  RunInMm([] {
    const u8 lai[5] = {0x62, 0xF2, 0x10, 0x12, 0x34};
    std::memcpy(a_mma_Lai, lai, 5);
    v_mma_cell_identity = 0x0ABC;
    // Not registered: cause -> (select, cause, state).
    struct N {
      u8 cause, select, reported, state;
    };
    for (const N& n : {N{255, 65, 17, 0}, N{254, 65, 49, 0}, N{0, 0, 0, 1}, N{11, 66, 11, 1}}) {
      v_mma_ChkRegReqPend = 1;
      mma6_03CreateCapiStateIndNreg(n.cause);
      const Decoded d = DecodeCapi(CAPI_REG_STATE_IND, TakeOut());
      EXPECT_EQ(d.lv[0], V{n.select});
      EXPECT_EQ(d.lv[1], V{n.reported});
      EXPECT_EQ(d.lv[2], V{n.state});
      EXPECT_EQ(d.lv[4], (V{0, 0}));
      EXPECT_TRUE(d.lv[5].empty());
      EXPECT_EQ(v_mma_ChkRegReqPend, 0);
    }
    // Registered: update status -> registration state.
    for (auto [status, state] : {std::pair<u8, u8>{0, 2}, {1, 3}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {8, 0}}) {
      v_mma_UpdateStatus = status;
      mma6_05CreateCapiStateIndReg(1);
      const Decoded d = DecodeCapi(CAPI_REG_STATE_IND, TakeOut());
      EXPECT_EQ(d.lv[0], V{0});
      EXPECT_EQ(d.lv[2], V{state}) << int(status);
      EXPECT_EQ(d.lv[4], (V{0x0A, 0xBC}));
      EXPECT_EQ(d.lv[5], (V{6, 1, 0x62, 0xF2, 0x10, 0x12, 0x34}));
    }
    EXPECT_EQ(mm_rig::Plmn(s_mma_Plmn), (V{0x62, 0xF2, 0x10}));
    EXPECT_TRUE(g_nonBlocking.empty());
    v_mma_UpdateStatus = 9;
    mma6_05CreateCapiStateIndReg(0);
    EXPECT_EQ(DecodeCapi(CAPI_REG_STATE_IND, TakeOut()).lv[2], V{0});
    EXPECT_EQ(g_nonBlocking, (std::vector<u32>{1}));
    // No change, and the refusal of a PLMN mode request.
    mma6_31CreateCapiStateIndNoChange(0);
    EXPECT_EQ(DecodeCapi(CAPI_REG_STATE_IND, TakeOut()).lv[2], V{255});
    mma6_01CreateCapiSetPlmnMode();
    const Decoded r = DecodeCapi(CAPI_REG_STATE_IND, TakeOut());
    EXPECT_EQ(r.lv[0], V{65});
    EXPECT_EQ(r.lv[1], V{22});
    EXPECT_EQ(r.lv[2], V{255});
    EXPECT_EQ(r.lv[4], (V{0x0A, 0xBC}));
    EXPECT_TRUE(r.lv[5].empty());
    // Registration start: accepted, or a refresh refused (41, 42 within a connection).
    mma6_06CreateCapiRegStartInd(0);
    EXPECT_EQ(DecodeCapi(CAPI_REG_START_REGISTRATION_IND, TakeOut()).lv, (std::vector<V>{{0}, {0}}));
    mma6_06CreateCapiRegStartInd(1);
    EXPECT_EQ(DecodeCapi(CAPI_REG_START_REGISTRATION_IND, TakeOut()).lv, (std::vector<V>{{65}, {41}}));
    g_MmCtx.p_ActiveState = s_mm_MmConActive;
    mma6_06CreateCapiRegStartInd(1);
    EXPECT_EQ(DecodeCapi(CAPI_REG_START_REGISTRATION_IND, TakeOut()).lv, (std::vector<V>{{65}, {42}}));
  });
}

TEST(MmRegistration, CampedCellOfANewActivationRejectionIsReportedOnce) {
  RunInMm([] {
    T_rr_act_rej rej{};
    rej.possible_plmn[0] = {{0x62, 0xF2}, 0x20, 1};
    const u8 lai[5] = {0x62, 0xF2, 0x20, 0x00, 0x77};
    std::memcpy(rej.lai, lai, 5);
    rej.cell_identity[0] = 0x01, rej.cell_identity[1] = 0x02;
    V body(reinterpret_cast<u8*>(&rej), reinterpret_cast<u8*>(&rej) + sizeof rej);
    body.resize(52, 0);
    SetIn(RR_ACT_REJ, body);
    EXPECT_TRUE(mma6_12PlmnFound());
    mma6_34StoreCellInfo();
    mma6_03CreateCapiStateIndNreg(255);
    Decoded d = DecodeCapi(CAPI_REG_STATE_IND, TakeOut());
    EXPECT_EQ(d.lv[4], (V{0x01, 0x02}));
    EXPECT_EQ(d.lv[5], (V{6, 0, 0x62, 0xF2, 0x20, 0x00, 0x77}));
    mma6_03CreateCapiStateIndNreg(255);
    d = DecodeCapi(CAPI_REG_STATE_IND, TakeOut());
    EXPECT_TRUE(d.lv[5].empty());
    // The same cell again: not changed.
    EXPECT_EQ(mma6_32CheckCellInfoChanged(&rej), 0);
    rej.possible_plmn[3] = {{0x13, 0xF0}, 0x40, 1};
    EXPECT_EQ(mma6_32CheckCellInfoChanged(&rej), 1);
    mma6_33ResetCellInfo();
    EXPECT_EQ(s_mma_CurrentCampedCell.v_Changed, 0);
    SetIn(RR_ACT_REJ, V(52, 0));
    EXPECT_FALSE(mma6_12PlmnFound());
  });
}

// ---- SIM requests ----------------------------------------------------------------------------------

// EF LOCI written with T3212's remaining periods (GSM 11.11 10.3.17 layout:
// TMSI, LAI, time value, update status).
TEST(MmSimRequests, LociUpdateCarriesTheTimeValueAndTheSimUpdateStatus) {
  RunInMm([] {
    const u8 tmsi[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    std::memcpy(a_mma_Tmsi, tmsi, 4);
    v_mma_TmsiLen = 4;
    const u8 lai[5] = {0x62, 0xF2, 0x10, 0x12, 0x34};
    std::memcpy(a_mma_LaiForSim, lai, 5);
    v_mma_LocupdTime = 10;
    struct Case {
      u32 ticks;  // 0: T3212 stopped
      u8 status, time, sim_status;
    };
    for (const Case& c : {Case{38881 * 3 + 5, 0, 4, 0}, Case{0, 4, 10, 1}, Case{38881 * 10 + 5, 6, 10, 0},
                          Case{38881 * 12, 8, 12, 3}, Case{100, 5, 1, 1}, Case{100, 7, 1, 1}}) {
      mma2_06StopTimer(MMA_T3212);
      if (c.ticks != 0) {
        RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_MM), MMA_T3212), kMmTask, c.ticks, RTK_TIMER_ONE_SHOT, 1);
        v_mma_ChkT3212Running = 1;
      }
      v_mma_UpdateStatus = c.status;
      mma6_19SendBinaryUpdateReq(MMA_FILE_LOCI);
      const auto sent = TakeSent();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].to, PROCESS_SAP);
      EXPECT_EQ(sent[0].op, MOBI_SAP_BINARY_UPDATE_REQ);
      EXPECT_EQ(sent[0].body.size(), 260u);
      EXPECT_EQ(V(sent[0].body.begin(), sent[0].body.begin() + 14),
                (V{57, 0, 11, 0xDE, 0xAD, 0xBE, 0xEF, 0x62, 0xF2, 0x10, 0x12, 0x34, c.time, c.sim_status}))
          << c.ticks;
      EXPECT_TRUE(mma6_14LociOnSim());
    }
    v_mma_LocupdTime = 0;
    EXPECT_FALSE(mma6_14LociOnSim());
    mma2_06StopTimer(MMA_T3212);
  });
}

TEST(MmSimRequests, KcBcchAndForbiddenPlmnUpdates) {
  RunInMm([] {
    const u8 kc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(a_mma_CiphKey, kc, 8);
    v_mma_CiphKeySeq = 5;
    EXPECT_FALSE(mma6_16KcOnSim());
    mma6_09CreateBinaryUpdateReq(MMA_FILE_KC);
    V b = TakeOut();
    EXPECT_EQ(V(b.begin(), b.begin() + 12), (V{51, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 5}));
    EXPECT_TRUE(mma6_16KcOnSim());

    for (u8 i = 0; i < 16; ++i) a_mma_BaListForSim[i] = static_cast<u8>(0xA0 + i);
    EXPECT_FALSE(mma6_15BcchOnSim());
    mma6_09CreateBinaryUpdateReq(MMA_FILE_BCCH);
    b = TakeOut();
    EXPECT_EQ(V(b.begin(), b.begin() + 4), (V{54, 0, 16, 0xA0}));
    EXPECT_EQ(b[18], 0xAF);
    EXPECT_TRUE(mma6_15BcchOnSim());

    // Six forbidden PLMNs: the SIM gets the last four.
    v_mma_ForbPlmnNb = 6;
    for (u8 i = 0; i < 6; ++i) a_mma_ForbPlmn[i] = T_plmn_selected{{0x62, 0xF2}, static_cast<u8>(0x10 + i)};
    mma6_09CreateBinaryUpdateReq(MMA_FILE_FPLMN);
    b = TakeOut();
    EXPECT_EQ(V(b.begin(), b.begin() + 15),
              (V{56, 0, 12, 0x62, 0xF2, 0x12, 0x62, 0xF2, 0x13, 0x62, 0xF2, 0x14, 0x62, 0xF2, 0x15}));

    // A file MM does not write: an internal fault, nothing built.
    ErrorProbe probe;
    mma6_09CreateBinaryUpdateReq(MMA_FILE_ACC);
    EXPECT_TRUE(probe.Blocking(0x0D060900 + 55));
    EXPECT_EQ(p_mma_OutFsmMsgPtr, nullptr);
    // During a SIM toolkit refresh nothing is written.
    v_mma_ChkStkRefreshStart = 1;
    mma6_19SendBinaryUpdateReq(MMA_FILE_KC);
    EXPECT_TRUE(TakeSent().empty());
  });
}

TEST(MmSimRequests, ReadingSequenceAskesTheSimAccessProcessAtTheHeadOfItsMailbox) {
  RunInMm([] {
    for (u8 f : {54, 55, 69, 57, 51, 56, 27, 52}) {
      EXPECT_EQ(mma6_18NextMobiSapBinaryReadReq(f), s_mm_UpdinfReading);
      const auto sent = TakeSent();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].to, PROCESS_SAP);
      EXPECT_EQ(sent[0].op, MOBI_SAP_BINARY_READ_REQ);
      EXPECT_EQ(sent[0].body, (V{f, 0, 0, 0}));
      SetIn(MOBI_SAP_BINARY_READ_CNF, {f, 0, 0});
      EXPECT_EQ(mma3_07DataId(), f);
    }
    ErrorProbe probe;
    EXPECT_EQ(mma6_18NextMobiSapBinaryReadReq(35), nullptr);
    EXPECT_TRUE(probe.Blocking(0x0D061200 + 35));
    EXPECT_TRUE(TakeSent().empty());
  });
}

TEST(MmSimRequests, AuthenticationAsksForTheGsmAlgorithmWithTheRand) {
  RunInMm([] {
    // AUTHENTICATION REQUEST: PD 5, type 0x12, CKSN 2, RAND 0x10..0x1F.
    V l3 = {0x05, 0x12, 0x02};
    for (u8 i = 0; i < 16; ++i) l3.push_back(static_cast<u8>(0x10 + i));
    V body = {0, static_cast<u8>(l3.size())};
    body.insert(body.end(), l3.begin(), l3.end());
    SetIn(RR_DATA_IND, body);
    mma6_07CreateRunGsmAlgReq();
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, PROCESS_SAP);
    EXPECT_EQ(sent[0].op, MOBI_SAP_RUN_GSM_ALGO_REQ);
    ASSERT_EQ(sent[0].body.size(), 20u);
    EXPECT_EQ(sent[0].body[0], 3);
    EXPECT_EQ(V(sent[0].body.begin() + 1, sent[0].body.begin() + 17), V(l3.begin() + 3, l3.end()));
    EXPECT_EQ(mm_rig::Bytes(s_mma_tat_mm_Rand, 16), V(l3.begin() + 3, l3.end()));
    // A request cut before the end of RAND asks for nothing.
    body.erase(body.end() - 4, body.end());
    body[1] = static_cast<u8>(l3.size() - 4);
    SetIn(RR_DATA_IND, body);
    mma6_07CreateRunGsmAlgReq();
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0x0D060700}));
  });
}

}  // namespace
