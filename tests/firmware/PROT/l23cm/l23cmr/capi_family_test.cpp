// The CAPI call, supplementary-services and short-message families: every
// member's body built and decoded back through the CAPI format, the addressing
// of each family, the SMS records, cause pairs, the MM cause mapping, the
// checks of requests against GSM 04.80 limits and the data service requests.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "accessi.h"
#include "din3def.h"
#include "dsm.h"
#include "error_probe.h"
#include "l23cmr.h"
#include "rtkconf.h"
#include "sapi.h"

extern "C" {
#include <osmocom/core/msgb.h>
#include <osmocom/gsm/protocol/gsm_04_11.h>
#include <osmocom/gsm/gsm0411_utils.h>
#include <osmocom/gsm/gsm0480.h>
#include <osmocom/gsm/gsm_utils.h>
#include <osmocom/gsm/tlv.h>
}

namespace {

// One family member: operation, supervisor, parameter sizes in order ('1' one
// octet, 'L' length-prefixed), as the families' tables give them.
struct Member {
  u16 op;
  const char* sizes;
};
const Member kMembers[] = {
    // call family
    {CAPI_CALL_ALERT_REQ, "1"},
    {CAPI_CALL_SETUP_REQ, "LLLLLLLLLLL"},
    {CAPI_CALL_SETUP_EMERGENCY_REQ, ""},
    {CAPI_CALL_SETUP_CNF, "111"},
    {CAPI_CALL_SETUP_IND, "1LLLLLLLLLLL"},
    {CAPI_CALL_SETUP_RSP, "111L1"},
    {CAPI_CALL_CONNECT_RSP, "1L"},
    {CAPI_CALL_CONNECT_ACTIVE_IND, "1LL"},
    {CAPI_CALL_DISCONNECT_REQ, "1111LL"},
    {CAPI_CALL_DISCONNECT_CNF, "111"},
    {CAPI_CALL_DISCONNECT_IND, "111"},
    {CAPI_CALL_DTMF_START_REQ, "11"},
    {CAPI_CALL_DTMF_STOP_REQ, "1"},
    {CAPI_CALL_DTMF_SEND_REQ, "1L"},
    {CAPI_CALL_DTMF_FINISH_IND, "111"},
    {CAPI_CALL_HOLD_REQ, "1"},
    {CAPI_CALL_HOLD_CNF, "111"},
    {CAPI_CALL_INFO_REQ, "111L"},
    {CAPI_CALL_INFO_IND, "111L"},
    {CAPI_CALL_LISTEN_REQ, "111111"},
    {CAPI_CALL_RETRIEVE_REQ, "1"},
    {CAPI_CALL_RETRIEVE_CNF, "111"},
    {CAPI_CALL_CDUR_SUSPEND_IND, "1"},
    {CAPI_CALL_CDUR_RESUME_IND, "1"},
    {0x1623, "1LLL"},
    {0x1624, "111L"},
    {0x1628, "1"},
    // supplementary-services family
    {CAPI_SS_CLEAR_REQ, ""},
    {CAPI_SS_FACILITY_REQ, "11LLLLLLL"},
    {CAPI_SS_FACILITY_CNF, "11LLLLLLLLLLLLL"},
    {CAPI_SS_FACILITY_IND, "11LLLLL"},
    {CAPI_SS_FACILITY_RSP, "11LLL"},
    {CAPI_SS_FACILITY_COMPLETE_IND, ""},
    // short-message family
    {CAPI_SMS_TRANSMIT_REQ, "1L"},
    {CAPI_SMS_TRANSMIT_CNF, "111L"},
    {CAPI_SMS_RECEIVE_IND, "1L"},
    {CAPI_SMS_RECEIVE_RSP, "11L"},
    {CAPI_SMS_MEMORY_AVAIL_REQ, "1"},
    {CAPI_SMS_MEMORY_AVAIL_CNF, "111"},
};

u8 SupervisorOfFamily(u16 op) {
  switch (op >> 8) {
    case 0x16:
      return 45;  // call supervisor
    case 0x17:
      return 43;  // supplementary-services supervisor
    default:
      return 39;  // short-message supervisor
  }
}

template <typename T>
T Field(const u8* m, std::size_t at) {
  T v;
  std::memcpy(&v, m + at, sizeof v);
  return v;
}

TEST(CapiFamilies, EveryMemberBuildsAndDecodesBack) {
  // Parameter i carries the value 0x10 + i; a length-prefixed one carries
  // i + 1 octets of that value, every third one absent, and the last
  // length-prefixed parameter of the set-up request 300 octets (L = 255 escape).
  for (const Member& m : kMembers) {
    SCOPED_TRACE(testing::Message() << std::hex << m.op);
    const std::size_t n = std::strlen(m.sizes);
    std::vector<std::vector<u8>> data(n);
    std::vector<t_guf_CapiValue> values(n);
    std::size_t expect_len = GUF_CAPI_HEADER;
    for (std::size_t i = 0; i < n; ++i) {
      const u8 v = static_cast<u8>(0x10 + i);
      if (m.sizes[i] == '1') {
        values[i] = {v, nullptr, 0};
        expect_len += 1;
        continue;
      }
      std::size_t len = i % 3 == 2 ? 0 : i + 1;
      if (m.op == CAPI_CALL_SETUP_REQ && i == 10) len = 300;
      data[i].assign(len, v);
      values[i] = {0, len != 0 ? data[i].data() : nullptr, static_cast<u16>(len)};
      expect_len += len == 0 ? 1 : len < 255 ? 1 + len : 3 + len;
    }
    u8 msg[600] = {};
    const t_ProcessIdentity from = static_cast<t_ProcessIdentity>((3 << 8) | 22);  // CC instance 3
    const u16 built = cmr09_19FillCapiMsg(m.op, from, msg, sizeof msg, values.data(), static_cast<u8>(n));
    ASSERT_EQ(built, expect_len);
    EXPECT_EQ(Field<u16>(msg, offsetof(t_MsgHeader, v_Length)), expect_len);
    EXPECT_EQ(Field<u16>(msg, offsetof(t_MsgHeader, v_OperationType)), m.op);
    EXPECT_EQ(Field<u16>(msg, offsetof(t_MsgHeader, s_Transmitter)), from);
    EXPECT_EQ(Field<u16>(msg, offsetof(t_MsgHeader, s_Receiver)), SupervisorOfFamily(m.op)) << "instance 0";

    T_capi_decode_table t;
    ASSERT_TRUE(guf3_1CapiDecodeMsg(m.op, msg, &t));
    ASSERT_EQ(t.v_MsgDecodeLen, n);
    for (u8 i = 0; i < n; ++i) {
      SCOPED_TRACE(int(i));
      const u8* p = guf3_3CapiGetParameter(i, &t);
      if (m.sizes[i] == '1') {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(*p, 0x10 + i);
        continue;
      }
      if (data[i].empty()) {
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(guf3_4CapiGetParameterLen(i, &t), 0);
        continue;
      }
      ASSERT_NE(p, nullptr);
      const std::size_t len = data[i].size();
      const std::size_t prefix = len < 255 ? 1 : 3;
      EXPECT_EQ(guf3_4CapiGetParameterLen(i, &t), len + prefix);
      EXPECT_EQ(std::vector<u8>(p + prefix, p + prefix + len), data[i]);
    }
  }
  // Any operation outside the three families is not built.
  u8 msg[32];
  EXPECT_EQ(cmr09_19FillCapiMsg(0x1000, 0, msg, sizeof msg, nullptr, 0), 0);
  EXPECT_EQ(cmr09_19FillCapiMsg(0x1699, 0, msg, sizeof msg, nullptr, 0), 0);
}

TEST(CapiFamilies, ShortMessageRecordsMatchTheFormat) {
  // Each record's fields stand where the decoder finds the parameters.
  // Fields in order; the last field of the first three is length-prefixed
  // (here 3 octets), the others one octet.
  struct Rec {
    u16 op;
    std::size_t size;
    std::vector<std::size_t> offsets;
    bool last_is_l;
  };
  const Rec recs[] = {
      {CAPI_SMS_TRANSMIT_REQ,
       sizeof(T_capi_sms_TransmitReq),
       {offsetof(T_capi_sms_TransmitReq, v_BearerService), offsetof(T_capi_sms_TransmitReq, a_CmMessage)},
       true},
      {CAPI_SMS_RECEIVE_IND,
       sizeof(T_capi_sms_ReceiveInd),
       {offsetof(T_capi_sms_ReceiveInd, v_BearerService), offsetof(T_capi_sms_ReceiveInd, a_CmMessage)},
       true},
      {CAPI_SMS_RECEIVE_RSP,
       sizeof(T_capi_sms_ReceiveRsp),
       {offsetof(T_capi_sms_ReceiveRsp, v_CauseSelect), offsetof(T_capi_sms_ReceiveRsp, v_Cause),
        offsetof(T_capi_sms_ReceiveRsp, a_CmMessage)},
       true},
      {CAPI_SMS_MEMORY_AVAIL_REQ,
       sizeof(T_capi_sms_MemoryAvailReq),
       {offsetof(T_capi_sms_MemoryAvailReq, v_BearerService)},
       false},
      {CAPI_SMS_MEMORY_AVAIL_CNF,
       sizeof(T_capi_sms_MemoryAvailCnf),
       {offsetof(T_capi_sms_MemoryAvailCnf, v_BearerService), offsetof(T_capi_sms_MemoryAvailCnf, v_CauseSelect),
        offsetof(T_capi_sms_MemoryAvailCnf, v_Cause)},
       false},
  };
  for (const Rec& r : recs) {
    SCOPED_TRACE(testing::Message() << std::hex << r.op);
    std::vector<u8> m(r.size, 0);
    const std::size_t last = r.offsets.back();
    u16 len = static_cast<u16>(last + 1);
    if (r.last_is_l) {
      m[last] = 3;
      m[last + 1] = 0xA1, m[last + 2] = 0xA2, m[last + 3] = 0xA3;
      len = static_cast<u16>(last + 4);
    }
    std::memcpy(m.data() + offsetof(t_MsgHeader, v_Length), &len, 2);
    T_capi_decode_table t;
    ASSERT_TRUE(guf3_1CapiDecodeMsg(r.op, m.data(), &t));
    ASSERT_EQ(t.v_MsgDecodeLen, r.offsets.size());
    for (u8 i = 0; i < r.offsets.size(); ++i) EXPECT_EQ(guf3_3CapiGetParameter(i, &t), m.data() + r.offsets[i]);
  }
  // The transmit confirmation ends at its cause pair: its fourth parameter reads absent.
  T_capi_sms_TransmitCnf cnf{};
  cnf.s_Header.v_Length = offsetof(T_capi_sms_TransmitCnf, a_CmMessage);
  cnf.v_BearerService = CMR_SMS_BEARER_GPRS;
  cnf.v_CauseSelect = CMR_CLASS_RP;
  cnf.v_Cause = 42;
  T_capi_decode_table t;
  ASSERT_TRUE(guf3_1CapiDecodeMsg(CAPI_SMS_TRANSMIT_CNF, reinterpret_cast<u8*>(&cnf), &t));
  EXPECT_EQ(*guf3_3CapiGetParameter(0, &t), 1);
  EXPECT_EQ(*guf3_3CapiGetParameter(1, &t), 0x45);
  EXPECT_EQ(*guf3_3CapiGetParameter(2, &t), 42);
  EXPECT_EQ(guf3_3CapiGetParameter(3, &t), nullptr);
}

TEST(CapiFamilies, MmCausesMapToLocalCauses) {
  // MM error cause -> local cause for a call and for an SS transaction (the
  // SIM access process records an ordinary card: not type 128).
  struct Row {
    u8 mm, call, ss;
  };
  const Row rows[] = {{1, 33, 33}, {3, 34, 34},  {4, 35, 35},  {6, 36, 36},  {13, 37, 37}, {16, 39, 39},
                      {0, 43, 45}, {14, 43, 45}, {15, 43, 45}, {17, 44, 45}, {2, 32, 32},  {5, 32, 32},
                      {7, 32, 32}, {12, 32, 32}, {18, 32, 32}, {255, 32, 32}};
  ASSERT_NE(upv1_21GetSimConfig(), 128);
  for (const Row& r : rows) {
    EXPECT_EQ(cmr09_10FillWithLocalCause(r.mm, false), r.call) << int(r.mm);
    EXPECT_EQ(cmr09_10FillWithLocalCause(r.mm, true), r.ss) << int(r.mm);
  }
}

// A card the SIM access process records as type 128: MM causes 0, 14 and 15
// give a call local cause 44 instead of 43; SS transactions and the other
// causes are as for an ordinary card.
TEST(CapiFamilies, MmCausesOfACardOfType128) {
  struct Row {
    u8 mm, call, ss;
  };
  const Row rows[] = {{0, 44, 45}, {14, 44, 45}, {15, 44, 45}, {17, 44, 45}, {1, 33, 33}, {255, 32, 32}};
  const u8 kept = v_upv_SimConfig;
  v_upv_SimConfig = 128;
  ASSERT_EQ(upv1_21GetSimConfig(), 128);
  for (const Row& r : rows) {
    EXPECT_EQ(cmr09_10FillWithLocalCause(r.mm, false), r.call) << int(r.mm);
    EXPECT_EQ(cmr09_10FillWithLocalCause(r.mm, true), r.ss) << int(r.mm);
  }
  v_upv_SimConfig = kept;
}

TEST(CapiFamilies, CallConfirmationsCarryTheCausePairOfTheirCode) {
  struct Row {
    u16 op;
    u8 code;
    T_cmr_CauseFacts facts;
    u8 cls, value;
  };
  const T_cmr_CauseFacts none = {0, 255, 255, false};
  const Row rows[] = {
      {CAPI_CALL_DISCONNECT_CNF, 100, none, 0, 0},
      {CAPI_CALL_DISCONNECT_CNF, 111, none, 0, 0},
      {CAPI_CALL_DISCONNECT_CNF, 42, none, 0, 0},  // a code not listed
      {CAPI_CALL_DISCONNECT_CNF, 3, none, 0x41, 2},
      {CAPI_CALL_HOLD_CNF, 4, none, 0x41, 3},
      {CAPI_CALL_DTMF_FINISH_IND, 103, none, 0x41, 6},
      {CAPI_CALL_DISCONNECT_IND, 107, {6, 255, 255, true}, 0x41, 36},
      {CAPI_CALL_DTMF_FINISH_IND, 107, {6, 255, 255, true}, 0x41, 0},
      {CAPI_CALL_HOLD_CNF, 107, {0, 50, 255, false}, 0x43, 50},
      {CAPI_CALL_RETRIEVE_CNF, 107, {0, 255, 255, false}, 0x43, 0},
      {CAPI_CALL_DISCONNECT_IND, 110, none, 0x43, 0},
      {CAPI_CALL_DISCONNECT_IND, 112, {0, 16, 17, true}, 0x43, 17},
      {CAPI_CALL_DISCONNECT_IND, 112, {0, 16, 255, true}, 0x41, 41},
      {CAPI_CALL_DISCONNECT_IND, 112, {0, 16, 255, false}, 0x43, 16},
      {CAPI_CALL_DISCONNECT_IND, 112, none, 0x43, 0},
      {CAPI_CALL_DTMF_FINISH_IND, 189, none, 0x41, 38},
      {CAPI_CALL_DISCONNECT_IND, 199, none, 0x41, 38},
      {CAPI_CALL_DISCONNECT_IND, 193, none, 0x41, 40},
      {CAPI_CALL_HOLD_CNF, 197, none, 0x41, 7},
  };
  for (const Row& r : rows) {
    u8 c = 0xEE, v = 0xEE;
    cmr09_11CallCausePair(r.op, r.code, &r.facts, &c, &v);
    EXPECT_EQ(c, r.cls) << std::hex << r.op << std::dec << " code " << int(r.code);
    EXPECT_EQ(v, r.value) << std::hex << r.op << std::dec << " code " << int(r.code);
  }
}

TEST(CapiFamilies, SsConfirmationsCarryACausePairOrTheComponent) {
  struct Row {
    u8 code, mm, release;
    bool pair;
    u8 cls, value;
  };
  const Row rows[] = {
      {107, 16, 255, true, 0x41, 39}, {107, 17, 255, true, 0x41, 45}, {151, 0, 255, true, 0x41, 19},
      {152, 0, 255, false, 0, 0},     {158, 0, 255, false, 0, 0},     {153, 0, 255, true, 0x41, 5},
      {154, 0, 255, true, 0x41, 1},   {157, 0, 255, true, 0x41, 1},   {159, 0, 255, true, 0x41, 20},
      {183, 0, 255, true, 0x41, 20},  {184, 0, 255, true, 0x41, 20},  {170, 0, 29, true, 0x49, 29},
      {170, 0, 255, true, 0, 0},      {174, 0, 255, true, 0x41, 38},
  };
  for (const Row& r : rows) {
    u8 c = 0, v = 0;
    EXPECT_EQ(cmr09_12SsCausePair(r.code, r.mm, r.release, &c, &v), r.pair) << int(r.code);
    if (r.pair) {
      EXPECT_EQ(c, r.cls) << int(r.code);
      EXPECT_EQ(v, r.value) << int(r.code);
    }
  }
  // A cause IE (GSM 04.08 10.5.4.11) at its length octet: octet 3 with the
  // extension bit, then octet 4; or octet 3a between them.
  const u8 ie_short[] = {0x02, 0xE0, 0x90};
  const u8 ie_3a[] = {0x03, 0x60, 0x80, 0x91};
  const u8 ie_cut[] = {0x02, 0x60, 0x80};
  EXPECT_EQ(cmr09_14CauseIeValue(ie_short), 16);
  EXPECT_EQ(cmr09_14CauseIeValue(ie_3a), 17);
  EXPECT_EQ(cmr09_14CauseIeValue(ie_cut), 0);
}

TEST(CapiFamilies, ShortMessageConfirmationsCarryTheCausePairOfTheirOutcome) {
  struct Row {
    u8 outcome, cause, cls, value;
  };
  // RP cause 42 (congestion) with its extension bit clear and set, CP cause 81.
  const Row rows[] = {{CMR_SMS_OK, 0, 0, 0},
                      {CMR_SMS_RP_ERROR, 42, 0x45, 42},
                      {CMR_SMS_RP_ERROR, 0x80 | 42, 0x45, 42},
                      {CMR_SMS_CP_ERROR, 81, 0x46, 81},
                      {CMR_SMS_TIMEOUT, 0, 0x41, 38},
                      {CMR_SMS_BUSY, 0, 0x41, 4},
                      {CMR_SMS_FAILURE, 0, 0x41, 32}};
  for (const Row& r : rows) {
    u8 c = 0xEE, v = 0xEE;
    cmr09_31SmsCausePair(r.outcome, r.cause, &c, &v);
    EXPECT_EQ(c, r.cls) << int(r.outcome);
    EXPECT_EQ(v, r.value) << int(r.outcome);
  }
}

TEST(CapiFamilies, InformationIndicationHeads) {
  struct Row {
    u8 code;
    bool listed;
    u8 cls, option;
  };
  const u8 mask1 = 0x38 | 0x20, mask2 = 0xE1;  // the listen request's defaults
  const Row rows[] = {{4, true, 0x20, 0},   {5, true, 0x20, 0},   {197, true, 0x20, 0}, {174, true, 0x20, 0},
                      {99, true, 0, 0x01},  {101, true, 0, 0x20}, {102, true, 0, 0x40}, {108, true, 0x10, 0},
                      {119, true, 0, 0x80}, {129, true, 0x20, 0}, {130, true, 0x08, 0}, {7, false, 0, 0}};
  for (const Row& r : rows) {
    u8 c = 0xEE, o = 0xEE;
    EXPECT_EQ(cmr09_15InfoIndHead(r.code, mask1, mask2, &c, &o), r.listed) << int(r.code);
    if (!r.listed) continue;
    EXPECT_EQ(c, r.cls) << int(r.code);
    EXPECT_EQ(o, r.option) << int(r.code);
  }
  // The channel-synchronisation information is sent only while a speech
  // channel mode (1 full rate, 2 half rate) is known, or RR assigns a traffic
  // channel in a speech or data mode (a data call is alerted on it).
  struct Sync {
    u8 saved[3];
    bool sent;
  };
  for (const Sync& sy : {Sync{{1, 0x21, 0x05}, true}, Sync{{2, 0x00, 0x01}, true}, Sync{{255, 255, 255}, false},
                         Sync{{0, 0x00, 0x00}, false}, Sync{{3, 0x00, 0x00}, false},
                         // RR's resource assignment: a speech mode (GSM 04.08 10.5.2.6: 0x01, 0x21, 0x41)
                         // or a data mode (0x03, 0x0B, 0x13, 0x0F) tells the channel is there,
                         // signalling only (0x00) or a reserved value (0x05) does not.
                         Sync{{0, 0x01, 0x01}, true}, Sync{{0, 0x01, 0x41}, true}, Sync{{0, 0x01, 0x00}, false},
                         Sync{{0, 0x01, 0x03}, true}, Sync{{0, 0x01, 0x0B}, true}, Sync{{0, 0x01, 0x13}, true},
                         Sync{{0, 0x01, 0x0F}, true}, Sync{{0, 0x01, 0x05}, false}}) {
    u8 info[CMR_SYNC_INFO_SIZE] = {0xEE, 0xEE, 0xEE};
    EXPECT_EQ(cmr09_29ChannelSyncInfo(sy.saved, info), sy.sent) << int(sy.saved[0]);
    if (sy.sent) {
      EXPECT_EQ(std::vector<u8>(info, info + 3), std::vector<u8>(sy.saved, sy.saved + 3));
    }
  }
  // Information from received IEs (GSM 04.08 10.5.4.20, .21, .25), each at its length octet.
  struct Value {
    u8 code;
    std::vector<u8> ie;
    bool in_disconnect;
    std::vector<u8> info;
  };
  const Value values[] = {
      {99, {0x01, 0x81}, false, {0x01}},                                 // user resumed
      {108, {0x02, 0xE2, 0x88}, false, {0x08}},                          // in-band information available
      {108, {0x02, 0xE2, 0x88}, true, {0x88}},                           // the same in a DISCONNECT
      {130, {0x03, 0x04, 0x68, 0x69}, false, {0x03, 0x04, 0x68, 0x69}},  // IA5 "hi"
      {108, {0x01, 0xE2}, false, {}},                                    // no octet 4
      {101, {0x01, 0x00}, false, {}},                                    // not a code with information
  };
  for (const Value& val : values) {
    u8 info[8] = {};
    const u8 n = cmr09_32InfoIndValue(val.code, val.ie.data(), val.in_disconnect, info, sizeof info);
    EXPECT_EQ(std::vector<u8>(info, info + n), val.info) << int(val.code);
  }
  // Masks cleared by the listen request silence the masked fields.
  u8 c = 0xEE, o = 0xEE;
  ASSERT_TRUE(cmr09_15InfoIndHead(99, 0, 0, &c, &o));
  EXPECT_EQ(o, 0);
  ASSERT_TRUE(cmr09_15InfoIndHead(4, 0, 0, &c, &o));
  EXPECT_EQ(c, 0);
}

// A decoded request with the given length-prefixed values (index -> bytes).
struct Req {
  std::vector<u8> msg;
  T_capi_decode_table t;
};
Req Decode(u16 op, const std::vector<std::pair<u8, std::string>>& params, std::vector<u32> fixed = {}) {
  Req r;
  const char* sizes = op == CAPI_SS_FACILITY_REQ ? "11LLLLLLL" : op == CAPI_SS_FACILITY_RSP ? "11LLL" : "LLLLLLLLLLL";
  std::vector<std::string> store(std::strlen(sizes));
  std::vector<t_guf_CapiValue> v(std::strlen(sizes));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = {i < fixed.size() ? fixed[i] : 0, nullptr, 0};
  for (const auto& [i, s] : params) {
    store[i] = s;
    v[i] = {0, reinterpret_cast<const u8*>(store[i].data()), static_cast<u16>(store[i].size())};
  }
  r.msg.assign(600, 0);
  EXPECT_NE(guf3_5CapiBuildMsg(op, r.msg.data(), 600, v.data(), static_cast<u8>(v.size())), 0);
  EXPECT_TRUE(guf3_1CapiDecodeMsg(op, r.msg.data(), &r.t));
  return r;
}

TEST(CapiFamilies, RequestsBeyondGsm0480LimitsAreRefusedBeforeBuilding) {
  const std::string ussd160(160, 'a'), ussd161(161, 'a'), data200(200, 'a'), data201(201, 'a');
  struct Row {
    const char* name;
    u16 op;
    std::vector<std::pair<u8, std::string>> params;
    std::vector<u32> fixed;
    u8 cause;
  };
  const Row rows[] = {
      {"ussd_160", CAPI_SS_FACILITY_REQ, {{CMR_SSREQ_USSD_DCS, "\x0F"}, {CMR_SSREQ_USSD_STRING, ussd160}}, {0, 59}, 0},
      {"ussd_161", CAPI_SS_FACILITY_REQ, {{CMR_SSREQ_USSD_STRING, ussd161}}, {0, 59}, 96},
      {"ussd_data_200", CAPI_SS_FACILITY_REQ, {{CMR_SSREQ_USSD_STRING, data200}}, {0, 19}, 0},
      {"ussd_data_201", CAPI_SS_FACILITY_REQ, {{CMR_SSREQ_USSD_STRING, data201}}, {0, 19}, 96},
      {"ftn_20",
       CAPI_SS_FACILITY_REQ,
       {{CMR_SSREQ_SS_CODE, "\x21"}, {CMR_SSREQ_FWD_NUMBER, std::string(20, '\x11')}},
       {0, 10},
       0},
      {"ftn_21", CAPI_SS_FACILITY_REQ, {{CMR_SSREQ_FWD_NUMBER, std::string(21, '\x11')}}, {0, 10}, 96},
      {"subaddress_22", CAPI_SS_FACILITY_REQ, {{CMR_SSREQ_FWD_SUBADDRESS, std::string(22, '\x50')}}, {0, 10}, 96},
      {"ss_code_2", CAPI_SS_FACILITY_REQ, {{CMR_SSREQ_SS_CODE, "\x21\x22"}}, {0, 10}, 96},
      {"password", CAPI_SS_FACILITY_RSP, {{CMR_SSRSP_PASSWORD, "1234"}}, {0xA2, 18}, 0},
      {"password_letter", CAPI_SS_FACILITY_RSP, {{CMR_SSRSP_PASSWORD, "12a4"}}, {0xA2, 18}, 96},
      {"password_3", CAPI_SS_FACILITY_RSP, {{CMR_SSRSP_PASSWORD, "123"}}, {0xA2, 18}, 96},
      {"password_5", CAPI_SS_FACILITY_RSP, {{CMR_SSRSP_PASSWORD, "12345"}}, {0xA2, 18}, 96},
      {"rsp_ussd_161", CAPI_SS_FACILITY_RSP, {{CMR_SSRSP_USSD_STRING, ussd161}}, {0xA2, 60}, 96},
      {"rsp_ussd_160", CAPI_SS_FACILITY_RSP, {{CMR_SSRSP_USSD_STRING, ussd160}}, {0xA2, 60}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Req q = Decode(r.op, r.params, r.fixed);
    EXPECT_EQ(cmr09_17CheckSsRequest(r.op, &q.t), r.cause);
  }
  // The closed-user-group parameter of a set-up request: flags, then an index of 0 to 32767.
  struct Cug {
    std::string value;
    u8 cause;
  };
  const Cug cugs[] = {{"", 0},
                      {std::string("\x03", 1), 0},
                      {std::string("\x00\x7F\xFF", 3), 0},
                      {std::string("\x00\x80\x00", 3), 96},
                      {std::string("\x01\x05", 2), 0},
                      {std::string("\x00\x00\x00\x01", 4), 96}};
  for (const Cug& c : cugs) {
    Req q = Decode(CAPI_CALL_SETUP_REQ, {{CMR_SETUP_CUG, c.value}});
    EXPECT_EQ(cmr09_18CheckCugParameter(&q.t), c.cause) << c.value.size();
  }
}

TEST(CapiFamilies, DataServiceRequestsCarryTheTiFirst) {
  // A data bearer capability (GSM 04.08 10.5.4.5) value with its length octet.
  const u8 bc[] = {0x07, 0xA1, 0xB8, 0x81, 0x21, 0x15, 0x63, 0x80};
  u8 body[CMR_DSM_BODY_MAX] = {};
  ASSERT_EQ(cmr09_20BldDsmBody(DSM_CC_OPEN_REQ, 9, 0, bc, body, sizeof body), 3 + sizeof bc);
  const std::vector<u8> open(body, body + 3 + sizeof bc);
  EXPECT_EQ(open, (std::vector<u8>{9, 9, 1, 0x07, 0xA1, 0xB8, 0x81, 0x21, 0x15, 0x63, 0x80}));
  struct Row {
    u16 op;
    u8 value;
  };
  for (const Row r : {Row{DSM_CC_CLOSE_REQ, 1}, Row{DSM_CC_PAUSE_REQ, 0}, Row{DSM_CC_RESUME_REQ, 0}}) {
    std::memset(body, 0xEE, sizeof body);
    ASSERT_EQ(cmr09_20BldDsmBody(r.op, 2, r.value, nullptr, body, sizeof body), 2);
    EXPECT_EQ(body[0], 2);
    EXPECT_EQ(body[1], r.value);
    EXPECT_EQ(body[2], 0xEE);
  }
  // A bearer capability that does not fit the body is not built.
  EXPECT_EQ(cmr09_20BldDsmBody(DSM_CC_OPEN_REQ, 9, 0, bc, body, 5), 0);
  // Any other operation: nothing built, a non-blocking report.
  ErrorProbe probe;
  din3ErrorCode = 0;
  EXPECT_EQ(cmr09_20BldDsmBody(DSM_CC_OPEN_CNF, 9, 0, bc, body, sizeof body), 0);
  EXPECT_EQ(din3ErrorCode, 0x08091401u);
  EXPECT_FALSE(probe.Blocking(0x08091401));
  probe.Reported();
}

TEST(CapiFamilies, EachFamilyGoesToItsSupervisor) {
  EXPECT_EQ(cmr09_16SupervisorOf(CAPI_CALL_SETUP_CNF), PROCESS_SPC);
  EXPECT_EQ(cmr09_16SupervisorOf(CAPI_SS_FACILITY_CNF), PROCESS_SPS);
  EXPECT_EQ(cmr09_16SupervisorOf(CAPI_SMS_TRANSMIT_CNF), PROCESS_SPM);
  EXPECT_EQ(PROCESS_SPC, 45);
  EXPECT_EQ(PROCESS_SPS, 43);
  EXPECT_EQ(PROCESS_SPM, 39);
  EXPECT_EQ(cmr09_16SupervisorOf(0x1010), 0);
  EXPECT_EQ(cmr09_16SupervisorOf(0x0303), 0);
}

TEST(CapiFamilies, ReceivedShortMessagesBecomeReceiveIndications) {
  // An SMS-DELIVER TPDU from +447785016005 with the text "hello" (GSM 03.40).
  const std::vector<u8> tpdu = {0x04, 0x0C, 0x91, 0x44, 0x77, 0x58, 0x10, 0x06, 0x50, 0x00, 0x00, 0x62,
                                0x21, 0x71, 0x80, 0x00, 0x00, 0x40, 0x05, 0xE8, 0x32, 0x9B, 0xFD, 0x06};
  const std::vector<u8> oa = {0x07, 0x91, 0x44, 0x77, 0x58, 0x10, 0x06, 0x50};  // service centre, LV
  // RP-DATA network to MS put together with libosmogsm's GSM 04.11 header helper.
  struct msgb* m = gsm411_msgb_alloc();
  msgb_lv_put(m, oa[0], oa.data() + 1);
  msgb_put_u8(m, 0);  // RP-DA empty
  msgb_lv_put(m, static_cast<std::uint8_t>(tpdu.size()), tpdu.data());
  gsm411_push_rp_header(m, GSM411_MT_RP_DATA_MT, 42);
  // The helper puts the CP user data's length octet in front of the RP message.
  ASSERT_EQ(m->data[0], msgb_length(m) - 1);
  const std::vector<u8> rp(m->data + 1, m->data + msgb_length(m));
  msgb_free(m);

  T_capi_sms_ReceiveInd ind{};
  const t_ProcessIdentity from = (1 << 8) | 24;  // SMS instance 1
  const u16 n = cmr09_28BldSmsReceiveInd(CMR_SMS_BEARER_CS, rp.data(), static_cast<u16>(rp.size()), from,
                                         reinterpret_cast<u8*>(&ind), sizeof ind);
  ASSERT_EQ(n, offsetof(T_capi_sms_ReceiveInd, a_CmMessage) + 1 + oa.size() + tpdu.size());
  EXPECT_EQ(ind.s_Header.v_OperationType, CAPI_SMS_RECEIVE_IND);
  EXPECT_EQ(ind.s_Header.s_Receiver, 39);
  EXPECT_EQ(ind.v_BearerService, 0);
  std::vector<u8> expect = {static_cast<u8>(oa.size() + tpdu.size())};
  expect.insert(expect.end(), oa.begin(), oa.end());
  expect.insert(expect.end(), tpdu.begin(), tpdu.end());
  EXPECT_EQ(std::vector<u8>(ind.a_CmMessage, ind.a_CmMessage + expect.size()), expect);

  // Inconsistent RP-DATA: nothing built.
  struct Bad {
    const char* name;
    std::vector<u8> rp;
  };
  std::vector<u8> ud_past = rp;
  ud_past.pop_back();
  std::vector<u8> no_ud = {0x01, 42, 0x02, 0x91, 0x44, 0x00, 0x00};
  std::vector<u8> oa_12 = {0x01, 42, 12};
  oa_12.resize(3 + 12, 0x11);
  oa_12.insert(oa_12.end(), {0x00, 0x01, 0x04});
  std::vector<u8> oa_past = {0x01, 42, 0x09, 0x91, 0x44};
  std::vector<u8> ms_to_net = rp;
  ms_to_net[0] = 0x00;  // RP-DATA MS to network
  std::vector<u8> ud_234 = {0x01, 42, 0x02, 0x91, 0x44, 0x00, 234};
  ud_234.resize(ud_234.size() + 234, 0x00);
  for (const Bad& b : {Bad{"ud_past_end", ud_past}, Bad{"no_user_data", no_ud}, Bad{"address_12", oa_12},
                       Bad{"address_past_end", oa_past}, Bad{"wrong_direction", ms_to_net}, Bad{"ud_234", ud_234},
                       Bad{"short", {0x01, 42, 0x00}}}) {
    EXPECT_EQ(cmr09_28BldSmsReceiveInd(0, b.rp.data(), static_cast<u16>(b.rp.size()), from, reinterpret_cast<u8*>(&ind),
                                       sizeof ind),
              0)
        << b.name;
  }
}

// A component of libosmogsm's GSM 04.80 encoders as the facility scanner lays
// it out for a supplementary-services message.
std::vector<u8> Scanned(struct msgb* m, u8 msg_type) {
  std::vector<u8> c(m->data, m->data + msgb_length(m));
  msgb_free(m);
  v_cm_facility_length = 0;
  u8 overall = static_cast<u8>(c.size());
  const u8 r = guf1_6Asn1ScanFacilityComponent(c.data(), &overall, msg_type, 1);
  EXPECT_NE(r, GUF_FAC_GRAMMAR_ERROR);
  return std::vector<u8>(a_cm_formatbuf, a_cm_formatbuf + v_cm_facility_length);
}

std::vector<u8> Packed(const char* text) {
  std::uint8_t out[200];
  int octets = 0;
  gsm_7bit_encode_n_ussd(out, sizeof out, text, &octets);
  return std::vector<u8>(out, out + octets);
}

TEST(CapiFamilies, SsConfirmationsAndIndicationsCarryTheScannedComponent) {
  const t_ProcessIdentity from = 23;  // SS instance 0
  u8 capi[300];
  T_capi_decode_table t;
  // The network's processUnstructuredSS-Request result (code 152).
  const std::vector<u8> result = Scanned(gsm0480_gen_ussd_resp_7bit(5, "Balance 10"), 0);
  u16 n = cmr09_30BldSsFacilityMsg(CAPI_SS_FACILITY_CNF, 152, 0, 255, result.data(), static_cast<u8>(result.size()),
                                   from, capi, sizeof capi);
  ASSERT_EQ(n, GUF_CAPI_HEADER + result.size());
  EXPECT_EQ(Field<u16>(capi, offsetof(t_MsgHeader, s_Receiver)), 43);
  ASSERT_TRUE(guf3_1CapiDecodeMsg(CAPI_SS_FACILITY_CNF, capi, &t));
  EXPECT_EQ(*guf3_3CapiGetParameter(CMR_SSFAC_CLASS, &t), CMR_SSFAC_COMPONENT);
  EXPECT_EQ(*guf3_3CapiGetParameter(CMR_SSFAC_VALUE, &t), 0xA2);
  const u8* code = guf3_3CapiGetParameter(CMR_SSFAC_CODE, &t);
  EXPECT_EQ(std::vector<u8>(code, code + 3), (std::vector<u8>{2, 0x02, 59}));
  const u8* dcs = guf3_3CapiGetParameter(CMR_SSFAC_PARAM0, &t);
  EXPECT_EQ(std::vector<u8>(dcs, dcs + 2), (std::vector<u8>{1, 0x0F}));
  const u8* str = guf3_3CapiGetParameter(CMR_SSFAC_PARAM0 + 1, &t);
  EXPECT_EQ(std::vector<u8>(str + 1, str + 1 + str[0]), Packed("Balance 10"));
  for (u8 i = CMR_SSFAC_PARAM0 + 2; i < 15; ++i) EXPECT_EQ(guf3_3CapiGetParameter(i, &t), nullptr) << int(i);

  // The network's unstructuredSS-Request invoke in a REGISTER: the indication.
  struct msgb* inv = gsm0480_create_unstructuredSS_Notify(1, "Menu");
  ASSERT_EQ(gsm0480_wrap_invoke(inv, 60, 0), 0);
  const std::vector<u8> invoke = Scanned(inv, 1);
  n = cmr09_30BldSsFacilityMsg(CAPI_SS_FACILITY_IND, 162, 0, 255, invoke.data(), static_cast<u8>(invoke.size()), from,
                               capi, sizeof capi);
  ASSERT_EQ(n, GUF_CAPI_HEADER + invoke.size());
  ASSERT_TRUE(guf3_1CapiDecodeMsg(CAPI_SS_FACILITY_IND, capi, &t));
  EXPECT_EQ(*guf3_3CapiGetParameter(CMR_SSFAC_VALUE, &t), 0xA1);
  str = guf3_3CapiGetParameter(CMR_SSFAC_PARAM0 + 1, &t);
  EXPECT_EQ(std::vector<u8>(str + 1, str + 1 + str[0]), Packed("Menu"));
  // A list of the other member's count is not sent.
  EXPECT_EQ(cmr09_30BldSsFacilityMsg(CAPI_SS_FACILITY_CNF, 152, 0, 255, invoke.data(), static_cast<u8>(invoke.size()),
                                     from, capi, sizeof capi),
            0);
  EXPECT_EQ(cmr09_30BldSsFacilityMsg(CAPI_SS_FACILITY_IND, 162, 0, 255, result.data(), static_cast<u8>(result.size()),
                                     from, capi, sizeof capi),
            0);
  std::vector<u8> cut = result;
  cut.pop_back();
  EXPECT_EQ(cmr09_30BldSsFacilityMsg(CAPI_SS_FACILITY_CNF, 152, 0, 255, cut.data(), static_cast<u8>(cut.size()), from,
                                     capi, sizeof capi),
            0);

  // A RELEASE COMPLETE with cause 29 and no facility (code 170): the pair and 13 absent parameters.
  n = cmr09_30BldSsFacilityMsg(CAPI_SS_FACILITY_CNF, 170, 0, 29, nullptr, 0, from, capi, sizeof capi);
  ASSERT_EQ(n, GUF_CAPI_HEADER + 2 + 13);
  EXPECT_EQ(std::vector<u8>(capi + GUF_CAPI_HEADER, capi + n),
            (std::vector<u8>{0x49, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
