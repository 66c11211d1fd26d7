// GMM's views for testers: the field-test getters, the application trace record
// (its layout, the key never in it), the message history numbered with MM's,
// and the frame trace in LLC's unit-data primitives.
#include <cstddef>
#include <cstring>

#include "din0init.h"
#include "gmm_mm.h"
#include "gmm_process_rig.h"
#include "l23lint.h"
#include "l23mm.h"

using namespace gmm_proc;

namespace {

V Bytes(const u8* p, std::size_t n) { return V(p, p + n); }

// The next message the peers' task receives (GMM's sends reach it at once).
t_MsgHeader* NextToPeers() {
  for (;;) {
    t_RtkObject o{};
    RtkReceive(kPeerTask, &o);
    if (o.v_TypeOfObj == RTK_OBJ_MESSAGE) return o.u_ReceivedObj.p_Message;
  }
}

struct TraceSwitch {
  explicit TraceSwitch(bool on) { v_lint_Trace = on; }
  ~TraceSwitch() { v_lint_Trace = true; }
};

// An uplink frame holding the layer-3 message from octet 15, as GMM's builders leave it.
u8* Frame(const V& l3) {
  auto* f = static_cast<u8*>(RtkGetMemory(static_cast<u16>(GMM_L3_OFFSET + l3.size())));
  std::memset(f, 0x77, GMM_L3_OFFSET);
  std::memcpy(f + GMM_L3_OFFSET, l3.data(), l3.size());
  return f;
}

}  // namespace

// ---- Getters ------------------------------------------------------------------------------------

TEST(GmmFieldTest, InfoCodesGiveTheValuesTheDisplayShows) {
  RunGmm([] {
    gmm45_01ContextInit();
    const u8 ptmsi[5] = {0xF4, 0xC0, 0x01, 0x02, 0x03};
    std::memcpy(s_gmm_Ptmsi.a_Value, ptmsi, 5);
    v_gmm_Cause = 7, v_gmm_AttachType = 3, v_gmm_GprsAttachAttemptCounter = 2, v_gmm_T3310ExpiredCounter = 4;
    v_gmm_Periodic = 1, v_gmm_RAUWithIMSIAttach = 1, v_gmm_GprsRAUpdateAttemptCounter = 5;
    v_gmm_T3330ExpiredCounter = 3, v_gmm_DetachType = 2, v_gmm_GprsDetachAttemptCounter = 1, v_gmm_CauseSelect = 2;
    const struct {
      u8 code;
      u32 want;
    } rows[] = {
        {0, 0xC0010203}, {1, 255}, {2, 0},  {3, 7},  {4, 3},  {5, 2},  {6, 4},    {7, 3},    {8, 5},
        {9, 3},          {10, 2},  {11, 1}, {12, 1}, {13, 1}, {14, 2}, {15, 255}, {99, 255}, {255, 255},
    };
    for (const auto& r : rows) EXPECT_EQ(gmm99_01GetGMMInfo(r.code), r.want) << int(r.code);
    // No P-TMSI: all ones.
    s_gmm_Ptmsi = s_gmm_PtmsiUnsignificant;
    EXPECT_EQ(gmm99_01GetGMMInfo(0), 0xFFFFFFFFu);
    // The running flags as bits: T3302 0, T3310 1, T3311 2, T3312 3, T3321 4, T3330 5, T3314 6.
    u8* const flags[] = {&v_gmm_T3302Running, &v_gmm_T3310Running, &v_gmm_T3311Running, &v_gmm_T3312Running,
                         &v_gmm_T3321Running, &v_gmm_T3330Running, &v_gmm_T3314Running};
    for (u8 i = 0; i < 7; ++i) {
      *flags[i] = 1;
      EXPECT_EQ(gmm99_01GetGMMInfo(2), 1u << i) << int(i);
      *flags[i] = 0;
    }
    // T3312 (0x49: 9 decihours, 349,921 ticks) and the READY timer (22 x 2 s: 4,768 ticks) on
    // the kernel: ticks x 9 / 60000 + 1 minutes and ticks x 9 / 1000 + 1 seconds.
    v_gmm_T3312Timeout = 0x49;
    v_gmm_T3314Timeout = 22;
    gmm41_01StartTimer(GMM_T3312);
    gmm41_01StartTimer(GMM_T3314);
    EXPECT_EQ(gmm99_01GetGMMInfo(2), 0x48u);
    EXPECT_EQ(gmm99_01GetGMMInfo(12), 349921u * 9 / 60000 + 1);
    EXPECT_EQ(gmm99_01GetGMMInfo(13), 4768u * 9 / 1000 + 1);
    Wait(1000);
    EXPECT_EQ(gmm99_01GetGMMInfo(13), 3768u * 9 / 1000 + 1);
    gmm41_03StopTimer(GMM_T3312);
    gmm41_03StopTimer(GMM_T3314);
    EXPECT_EQ(gmm99_01GetGMMInfo(12), 1u);
    EXPECT_EQ(gmm99_01GetGMMInfo(13), 1u);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

TEST(GmmFieldTest, TextsAndAuthenticationInfo) {
  RunGmm([] {
    gmm45_01ContextInit();
    EXPECT_EQ(gmm99_04GetGMMDetachInitiator(), '-');
    const struct {
      t_RtkState state;
      const char* text;
    } states[] = {{s_gmm_Null, "Null"},
                  {s_gmm_DeregAttemptingToAttach, "Data"},
                  {s_gmm_RegNormalService, "Rnml"},
                  {s_gmm_RegSuspended, "Rsus"},
                  {s_gmm_RoutingAreaUpdatingInitiated, "Raui"}};
    for (const auto& s : states) {
      SetState(s.state);
      EXPECT_STREQ(gmm99_02GetGMMState(), s.text);
    }
    const struct {
      u8 value;
      const char* text;
    } functional[] = {{0, "---"}, {1, "Idl"}, {2, "Sby"}, {3, "Fby"}, {4, "Rdy"}, {5, "---"}, {255, "---"}};
    for (const auto& f : functional) {
      v_gmm_GmmState = f.value;
      EXPECT_STREQ(gmm99_03GetGMMFunctionalState(), f.text) << int(f.value);
    }
    const struct {
      u8 initiator;
      char c;
    } initiators[] = {{0, '-'}, {1, 'm'}, {2, 'n'}, {3, '-'}};
    for (const auto& i : initiators) {
      v_gmm_Initiator = i.initiator;
      EXPECT_EQ(gmm99_04GetGMMDetachInitiator(), i.c);
    }
    v_gmm_CipherAlgo = 1, v_gmm_ImeisvReq = 1, v_gmm_AcNumber = 9;
    v_mma_tat_Gmm_Rand_Requested = 1, v_mma_tat_gmm_SentAcRefNumber = 8, v_mma_AuthRejectSide = 2;
    const struct {
      u8 code, want;
    } auth[] = {{19, 255}, {20, 1}, {21, 1}, {22, 9}, {23, 1}, {24, 8}, {25, 2}, {26, 255}, {0, 255}};
    for (const auto& a : auth) EXPECT_EQ(gmm99_GetGMMAuthInfo(a.code), a.want) << int(a.code);
    v_mma_tat_Gmm_Rand_Requested = v_mma_tat_gmm_SentAcRefNumber = v_mma_AuthRejectSide = 0;
  });
}

TEST(GmmFieldTest, RandAndSresAreGivenOnlyInATestStart) {
  const u8 saved = v_din_KernelStartMode;
  v_din_KernelStartMode = DIN_KERNEL_START_NORMAL;
  EXPECT_EQ(gmm99_GetGMMRAND(), nullptr);
  EXPECT_EQ(gmm99_GetGMMSRES(), nullptr);
  v_din_KernelStartMode = DIN_KERNEL_START_TEST;
  EXPECT_EQ(gmm99_GetGMMRAND(), s_gmm_Rand.a_Value);
  EXPECT_EQ(gmm99_GetGMMSRES(), a_gmm_SresGprs);
  v_din_KernelStartMode = saved;
}

// ---- Application trace record -------------------------------------------------------------------

TEST(GmmTraceRecord, LayoutOfTheSnapshotWithoutTheKey) {
  RunGmm([] {
    gmm45_01ContextInit();
    SetState(s_gmm_RegAttemptingToUpdate);
    v_gmm_AcNumber = 0x11;                // octet 1
    v_gmm_CellIdentity = 0x1234;          // octet 7, low octet
    v_gmm_CiphKeySeqGprs = 3;             // octet 10
    v_gmm_GmmState = 4;                   // octet 18
    v_gmm_LastRandom = 0xCAFEBABE;        // octet 28, low octet
    v_gmm_SapReq = 2;                     // octet 44
    v_gmm_StoredFsmState = 0x01020304;    // octet 50
    v_gmm_SuspendReference = 0xA0B0C0D0;  // octet 54
    v_gmm_TExtinctionTimeout = 5000;      // octet 70: 0x88
    v_gmm_Tlli = 0xC1234567;              // octet 71
    v_gmm_TmsiLen = 4;                    // octet 72
    // A key is held: it never appears.
    const u8 kc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(a_gmm_CiphKeyGprs, kc, 8);
    a_gmm_ForbiddenPlmnList[0] = {1, {0x00, 0xF1, 0x10}};
    a_gmm_ForbiddenPlmnList[7] = {1, {0x32, 0xF4, 0x51}};
    const u8 sres[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    std::memcpy(a_gmm_SresGprs, sres, 4);
    gmm03_19SendGmmAppliModeMsg();
    const u8* r = reinterpret_cast<const u8*>(&v_mma_t_tra_gmm_appli);
    EXPECT_EQ(sizeof v_mma_t_tra_gmm_appli, 125u);
    EXPECT_EQ(r[0], 16);  // s_gmm_RegAttemptingToUpdate
    const struct {
      u8 at, want;
    } octets[] = {{1, 0x11}, {7, 0x34}, {8, 1},     {10, 3},    {18, 4},    {28, 0xBE}, {40, 7},
                  {44, 2},   {50, 4},   {54, 0xD0}, {70, 0x88}, {71, 0x67}, {72, 4}};
    for (const auto& o : octets) EXPECT_EQ(r[o.at], o.want) << int(o.at);
    EXPECT_EQ(Bytes(r + 73, 8), V(8, 0));
    EXPECT_EQ(Bytes(r + 81, 8), V(8, 0xFF));
    EXPECT_EQ(Bytes(r + 89, 4), (V{1, 0x00, 0xF1, 0x10}));
    EXPECT_EQ(Bytes(r + 93, 4), (V{0, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(r + 117, 4), (V{1, 0x32, 0xF4, 0x51}));
    EXPECT_EQ(Bytes(r + 121, 4), (V{0xDE, 0xAD, 0xBE, 0xEF}));
    // Another state than GMM's: 0.
    SetState(nullptr);
    gmm03_17Get_GMM_APPLI_DATA();
    EXPECT_EQ(r[0], 0);
    SetState(s_gmm_Null);
    a_gmm_ForbiddenPlmnList[0] = {0, {0xFF, 0xFF, 0xFF}};
    a_gmm_ForbiddenPlmnList[7] = {0, {0xFF, 0xFF, 0xFF}};
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

// ---- Message history ----------------------------------------------------------------------------

TEST(GmmHistory, EntriesWrapAfter20AndKeep99Octets) {
  v_mma_gmm_msg_index = 0;
  v_cmm_gmm_msg_history_index = 10;
  V big(150);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<u8>(i + 1);
  const V small = {0x08, 0x03};
  for (u8 i = 0; i < 18; ++i) gmm03_16MmMessageDump(2, small.data());
  gmm03_16MmMessageDump(150, big.data());  // entry 18
  gmm03_16MmMessageDump(2, small.data());  // entry 19
  EXPECT_EQ(a_mma_gmm_msg_octet[18][0], 28);
  EXPECT_EQ(Bytes(a_mma_gmm_msg_octet[18] + 1, 99), V(big.begin(), big.begin() + 99));
  EXPECT_EQ(Bytes(a_mma_gmm_msg_octet[19], 4), (V{29, 0x08, 0x03, 0}));
  // The 21st overwrites entry 0, cleared first.
  gmm03_16MmMessageDump(150, big.data());
  gmm03_16MmMessageDump(2, small.data());
  EXPECT_EQ(a_mma_gmm_msg_octet[0][0], 30);
  V entry(100, 0);
  entry[0] = 31, entry[1] = 0x08, entry[2] = 0x03;
  EXPECT_EQ(Bytes(a_mma_gmm_msg_octet[1], 100), entry);
  EXPECT_EQ(v_mma_gmm_msg_index, 2);
}

TEST(GmmHistory, OneSequenceWithMmsHistory) {
  v_mma_gmm_msg_index = 0;
  v_mma_cmm_msg_index = 0;
  v_cmm_gmm_msg_history_index = 252;
  const V gmm = {0x08, 0x01}, mm = {0x05, 0x08};
  // Events in order: MM, GMM, GMM, MM, GMM.
  mma3_48MmMessageDump(mm.data(), 2);
  gmm03_16MmMessageDump(2, gmm.data());
  gmm03_16MmMessageDump(2, gmm.data());  // 254, GMM's last number
  mma3_48MmMessageDump(mm.data(), 2);    // MM counts on to 255
  gmm03_16MmMessageDump(2, gmm.data());
  EXPECT_EQ(a_mma_cmm_msg_octet[0][0], 252);
  EXPECT_EQ(a_mma_gmm_msg_octet[0][0], 253);
  EXPECT_EQ(a_mma_gmm_msg_octet[1][0], 254);
  EXPECT_EQ(a_mma_cmm_msg_octet[1][0], 255);
  EXPECT_EQ(a_mma_gmm_msg_octet[2][0], 0);
  // After GMM's 254 GMM's next number is 0.
  v_cmm_gmm_msg_history_index = 254;
  gmm03_16MmMessageDump(2, gmm.data());
  gmm03_16MmMessageDump(2, gmm.data());
  EXPECT_EQ(a_mma_gmm_msg_octet[3][0], 254);
  EXPECT_EQ(a_mma_gmm_msg_octet[4][0], 0);
  EXPECT_EQ(v_cmm_gmm_msg_history_index, 1);
}

TEST(GmmHistory, DecoderRecordsTheMainMessagesReceived) {
  const struct {
    V msg;
    bool recorded;
  } rows[] = {
      {{0x08, 0x15, 0x01}, true},   // IDENTITY REQUEST
      {{0x08, 0x06, 0x00}, true},   // DETACH ACCEPT
      {{0x08, 0x04, 0x07}, true},   // ATTACH REJECT
      {{0x08, 0x14}, true},         // AUTHENTICATION AND CIPHERING REJECT
      {{0x08, 0x20, 0x60}, false},  // GMM STATUS
      {{0x08, 0x21}, false},        // GMM INFORMATION
      {{0x0A, 0x42, 0x05}, false},  // an SM message
      {{0x08}, false},              // too short
  };
  for (const auto& r : rows) {
    v_mma_gmm_msg_index = 5;
    std::memset(a_mma_gmm_msg_octet[5], 0xEE, 100);
    t_gmm_Decoded d;
    gmm34_99DecodeLlmUnitDataInd(r.msg.data(), static_cast<u16>(r.msg.size()), &d);
    EXPECT_EQ(v_mma_gmm_msg_index, r.recorded ? 6 : 5) << int(r.msg.size() > 1 ? r.msg[1] : 0);
    if (r.recorded) {
      EXPECT_EQ(Bytes(a_mma_gmm_msg_octet[5] + 1, r.msg.size()), r.msg);
    }
  }
}

// ---- Frame trace --------------------------------------------------------------------------------

TEST(GmmFrameTrace, TraceLengthsByOperationAndSwitch) {
  RunGmm([] {
    {
      TraceSwitch off(false);
      EXPECT_EQ(gmm44_04GetTraceLength(LLM_UNITDATA_REQ, 10), 0);
      EXPECT_EQ(gmm44_04GetTraceLength(LLM_UNITDATA_IND, 10), 0);
      EXPECT_EQ(gmm44_04GetTraceLength(0x0F00, 10), 0);
    }
    EXPECT_TRUE(g_nonBlocking.empty());
    EXPECT_EQ(gmm44_04GetTraceLength(LLM_UNITDATA_REQ, 10), 13);
    EXPECT_EQ(gmm44_04GetTraceLength(LLM_UNITDATA_IND, 10), 10);
    EXPECT_EQ(gmm44_04GetTraceLength(LLM_UNITDATA_IND, 0), 0);
    EXPECT_EQ(gmm44_04GetTraceLength(0x0F00, 10), 0);
    gmm44_05Trace(0x0F19, nullptr, 4);
    EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0xD32C0400, 0xD32C0519}));
  });
}

TEST(GmmFrameTrace, WithTracingOffTheRequestIs28OctetsAndCarriesNoCopy) {
  RunGmm([] {
    TraceSwitch off(false);
    const V l3 = {0x08, 0x03};  // ATTACH COMPLETE
    gmm34_14SendLlmUnitDataReq(Frame(l3), 2, 1);
    t_MsgHeader* m = NextToPeers();
    EXPECT_EQ(m->v_OperationType, LLM_UNITDATA_REQ);
    EXPECT_EQ(m->v_Length, 28);
    EXPECT_EQ(gmm34_18UnitDataReqFixedLength(), 28);
    const auto* r = reinterpret_cast<const t_llm_UnitDataReq*>(m + 1);
    EXPECT_EQ(r->v_L3PDULgth, 2);
    EXPECT_EQ(r->v_SAPI, 1);
    EXPECT_EQ(r->v_RadioPriority, 0);
    EXPECT_EQ(r->v_PeakThPut, 8);
    EXPECT_EQ(r->v_TriggerCause, 2);
    EXPECT_EQ(r->v_LLPDUType, 0xFF);
    EXPECT_EQ(r->v_Ciphering, 1);  // no key: in clear
    // The frame's header as LLC management takes it.
    EXPECT_EQ(Bytes(r->p_FramePtr, 4), V(4, 0));
    EXPECT_EQ(r->p_FramePtr[8], 15);
    RtkReleaseMemory(r->p_FramePtr);
    RtkReleaseMemory(m);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

TEST(GmmFrameTrace, WithTracingOnTheFrameFollowsTheFixedFieldsAndIsRecorded) {
  RunGmm([] {
    v_mma_gmm_msg_index = 0;
    const V l3 = {0x08, 0x13, 0x25, 0x21, 0xDE, 0xAD, 0xBE, 0xEF};  // AUTH & CIPH RESPONSE
    // Ciphering asked with a key and an algorithm in force.
    const u8 kc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(a_gmm_CiphKeyGprs, kc, 8);
    std::memset(a_gmm_CiphKeyGprsUnsignificant, 0xFF, 8);
    v_gmm_CipherAlgo = 1;
    gmm34_14SendLlmUnitDataReq(Frame(l3), static_cast<u16>(l3.size()), 1);
    t_MsgHeader* m = NextToPeers();
    ASSERT_EQ(m->v_OperationType, LLM_UNITDATA_REQ);
    EXPECT_EQ(m->v_Length, 28 + l3.size() + 3);
    const auto* r = reinterpret_cast<const t_llm_UnitDataReq*>(m + 1);
    EXPECT_EQ(r->v_Ciphering, 0);
    // From the frame's octet 12: the LLC header's room (zeroed by GMM: octets 12-14 are
    // the reference's last octet and two spare), then the message.
    const u8* trace = reinterpret_cast<const u8*>(m) + 28;
    EXPECT_EQ(Bytes(trace, 3), Bytes(r->p_FramePtr + 12, 3));
    EXPECT_EQ(Bytes(trace + 3, l3.size()), l3);
    EXPECT_EQ(Bytes(a_mma_gmm_msg_octet[0] + 1, l3.size()), l3);
    EXPECT_EQ(v_mma_gmm_msg_index, 1);
    RtkReleaseMemory(r->p_FramePtr);
    RtkReleaseMemory(m);
    // Not asked: in clear even with a key.
    gmm34_14SendLlmUnitDataReq(Frame(l3), static_cast<u16>(l3.size()), 0);
    m = NextToPeers();
    r = reinterpret_cast<const t_llm_UnitDataReq*>(m + 1);
    EXPECT_EQ(r->v_Ciphering, 1);
    RtkReleaseMemory(r->p_FramePtr);
    RtkReleaseMemory(m);
    gmm45_01ContextInit();
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

TEST(GmmFrameTrace, DownlinkCopyTakesTheLlcHeadersLastOctetsAndTheMessage) {
  RunGmm([] {
    // A received frame: LLC header (address, control 3 octets), then the message at offset 4.
    const V frame = {0x41, 0xC0, 0x01, 0x02, 0x08, 0x15, 0x02, 0x99};
    auto* f = static_cast<u8*>(RtkGetMemory(static_cast<u16>(frame.size())));
    std::memcpy(f, frame.data(), frame.size());
    const u16 at = sizeof(t_MsgHeader) + offsetof(t_llm_UnitDataInd, v_FrameTrace);
    struct {
      bool on;
      u8 offset;
      u16 l3, asked;
      V want;
    } const rows[] = {
        {true, 4, 3, 3, {0xC0, 0x01, 0x02, 0x08, 0x15, 0x02}},
        {true, 4, 3, 2, {0xC0, 0x01, 0x02, 0x08, 0x15}},
        {true, 4, 3, 9, {0xC0, 0x01, 0x02, 0x08, 0x15, 0x02}},  // never past the message
        {true, 2, 3, 3, {}},                                    // no room for the header's octets
        {false, 4, 3, 3, {}},
        {true, 4, 3, 0, {}},
    };
    for (const auto& row : rows) {
      TraceSwitch sw(row.on);
      auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(at + 16)));
      std::memset(m, 0xEE, at + 16);
      m->v_Length = static_cast<u16>(at + 16);
      auto* d = reinterpret_cast<t_llm_UnitDataInd*>(m + 1);
      d->p_FramePtr = f;
      d->v_PDUOffset = row.offset;
      d->v_L3PDULgth = row.l3;
      gmm44_05Trace(LLM_UNITDATA_IND, m, row.asked);
      const u8* t = reinterpret_cast<const u8*>(m) + at;
      EXPECT_EQ(Bytes(t, row.want.size()), row.want);
      EXPECT_EQ(t[row.want.size()], 0xEE);
      RtkReleaseMemory(m);
    }
    RtkReleaseMemory(f);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}
