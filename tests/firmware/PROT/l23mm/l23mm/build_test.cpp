// The MM messages MM builds into RR_ESTABLISH_REQ and RR_DATA_REQ, decoded by
// tshark's GSM 04.08 DTAP dissector (gsm_a_dtap) with the fields they must carry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "error_probe.h"
#include "kernel_harness.h"
#include "l23mm.h"
#include "mm_rig.h"
#include "rtkconf.h"
#include "version.h"
#include "tshark.h"

namespace {

using V = std::vector<u8>;
constexpr u16 kHeader = sizeof(t_MsgHeader);

// One line of fields per message: the values tshark shows (the TMSI in decimal), "|" between them.
const std::vector<std::string> kFields = {"gsm_a.dtap.msg_mm_type",
                                          "gsm_a.dtap.updating_type",
                                          "gsm_a.dtap.ciphering_key_sequence_number",
                                          "e212.lai.mcc",
                                          "e212.lai.mnc",
                                          "gsm_a.lac",
                                          "3gpp.tmsi",
                                          "e212.imsi",
                                          "gsm_a.imei",
                                          "gsm_a.imeisv",
                                          "gsm_a.dtap.service_type",
                                          "gsm_a.dtap.sres",
                                          "gsm_a.dtap.rej_cause",
                                          "gsm_a.RF_power_capability",
                                          "_ws.malformed",
                                          "_ws.expert.message"};

// Runs tshark once over the whole batch and returns one row per output line, with one column per
// entry of kFields in the same order. The option occurrence=f prints just the first value of a
// repeated field, so a column holds one value at most.
std::vector<std::vector<std::string>> Dissect(const std::vector<V>& msgs) {
  std::string options = "-T fields -E separator='|' -E occurrence=f";
  for (const std::string& f : kFields) options += " -e " + f;
  std::istringstream out(
      tshark::read_pdus(std::vector<std::vector<std::uint8_t>>(msgs.begin(), msgs.end()), "gsm_a_dtap", options));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(out, line)) {
    std::vector<std::string> cols;
    std::size_t at = 0;
    // Cuts the line at each bar. An empty field stays as an empty column, so "a||b" gives "a", ""
    // and "b", and a column's number still matches its index in kFields. The last piece has no bar
    // after it and ends the loop.
    for (;;) {
      const std::size_t bar = line.find('|', at);
      cols.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    // Pads a short line with empty columns, because Col indexes the row by the position in kFields
    // without a bounds check.
    cols.resize(kFields.size());
    rows.push_back(cols);
  }
  return rows;
}

// The row must come from Dissect, which gives it kFields.size() columns. A name that kFields lacks
// returns a marker text, so a misspelt field fails its comparison even where the expected value is
// "".
std::string Col(const std::vector<std::string>& row, const std::string& field) {
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i] == field) return row[i];
  return "<no such field>";
}

// Fixture that calls MM's message builders directly. They take most of their input from MM's
// global variables and leave the result in p_mma_OutFsmMsgPtr. SetUp gives the globals known
// values; a test then calls a builder and takes the message out, which frees it and clears the
// pointer, before it calls the next one.
class MmBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    kh::init({});  // kernel objects (pools, timers), no task runs
    mma3_04InternalInit();
    mm_rig::SetImsi();
    mm_rig::SetImei();
    // Each octet holds two digits, low half first: 0x62 is 2 and 6, 0xF2 is 2 and a filler for the
    // third MNC digit, 0x10 is 0 and 1. tshark shows the MNC 01 as the number 1.
    const u8 lai[5] = {0x62, 0xF2, 0x10, 0x12, 0x34};  // 262-01, LAC 0x1234
    // The three areas start equal, so the subscriber is in the PLMN that accepted the last update.
    // A test that needs another PLMN changes a_mma_Lai alone.
    for (u8* l : {a_mma_Lai, a_mma_LaiLastLuAccepted, a_mma_LaiForLu}) std::memcpy(l, lai, 5);
    const u8 tmsi[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    // Read as one number this is 0xDEADBEEF, which the decoded rows show as 3735928559.
    std::memcpy(a_mma_Tmsi, tmsi, 4);
    v_mma_CiphKeySeq = 3;
    v_mma_UpdateStatus = MMA_UPDATED;
    const u8 sres[4] = {0x01, 0x02, 0x03, 0x04};
    std::memcpy(a_mma_Sres, sres, 4);
  }
  void TearDown() override {
    // Frees what a test left behind, such as the last message made by Handling. Code that frees
    // one of these two buffers earlier must also set its pointer to null, or the buffer would be
    // released twice.
    if (p_mma_OutFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_OutFsmMsgPtr);
    p_mma_OutFsmMsgPtr = nullptr;
    if (p_mma_InFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_InFsmMsgPtr);
    p_mma_InFsmMsgPtr = nullptr;
  }

  // Takes the built message out of MM's outgoing buffer: the layer-3 octets,
  // after checking the header and the primitive's own fields.
  V TakeEst(u8 calltype = 255) {
    t_MsgHeader* m = p_mma_OutFsmMsgPtr;
    EXPECT_NE(m, nullptr);
    // EXPECT_NE lets the function go on, and ASSERT_NE can't be used in a function that returns a
    // value, so this return keeps the null pointer from being read.
    if (m == nullptr) return {};
    EXPECT_EQ(m->v_OperationType, 0x7260);
    EXPECT_EQ(m->s_Receiver, Rtk_Identity(0, PROCESS_RR));
    EXPECT_EQ(m->s_Transmitter, Rtk_Identity(0, PROCESS_MM));
    const auto* req = reinterpret_cast<const T_rr_establish_req*>(reinterpret_cast<u8*>(m) + kHeader);
    EXPECT_EQ(req->sapi, 0);
    EXPECT_EQ(req->calltype, calltype);
    // The octets are copied before the release because req points into the buffer that is freed
    // next.
    V out(req->msg, req->msg + req->length);
    RtkReleaseMemory(m);
    p_mma_OutFsmMsgPtr = nullptr;
    return out;
  }
  V TakeData(u8 sapi = 0) {
    t_MsgHeader* m = p_mma_OutFsmMsgPtr;
    EXPECT_NE(m, nullptr);
    if (m == nullptr) return {};
    EXPECT_EQ(m->v_OperationType, 0x7258);
    EXPECT_EQ(m->s_Receiver, Rtk_Identity(0, PROCESS_RR));
    const auto* req = reinterpret_cast<const T_rr_data_req*>(reinterpret_cast<u8*>(m) + kHeader);
    EXPECT_EQ(req->sapi, sapi);
    V out(req->msg, req->msg + req->length);
    RtkReleaseMemory(m);
    p_mma_OutFsmMsgPtr = nullptr;
    return out;
  }
  // Makes an RR_DATA_IND holding this message the message being handled.
  void Handling(const V& l3) {
    // Frees the message of an earlier call first, so a test can call this in a loop. The last
    // message stays for TearDown.
    if (p_mma_InFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_InFsmMsgPtr);
    p_mma_InFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(kHeader + sizeof(T_rr_data_ind)));
    ASSERT_NE(p_mma_InFsmMsgPtr, nullptr);
    auto* ind = reinterpret_cast<T_rr_data_ind*>(reinterpret_cast<u8*>(p_mma_InFsmMsgPtr) + kHeader);
    ind->sapi = 0;
    // The buffer has the full size of T_rr_data_ind whatever the message's size; this count tells
    // how many octets of msg are valid.
    ind->length = static_cast<u8>(l3.size());
    std::memcpy(ind->msg, l3.data(), l3.size());
    p_mma_InFsmMsgPtr->v_Length = kHeader + sizeof(T_rr_data_ind);
  }
};

// One built message with the values it must decode to. Fields not listed here aren't compared,
// apart from tshark's two error fields, which must be empty for each message.
struct Expect {
  const char* name;
  V msg;
  std::vector<std::pair<std::string, std::string>> fields;
};

TEST_F(MmBuild, EveryBuiltMessageDecodesWithItsIntendedFields) {
  // Without tshark the test ends here as passed, before it builds a message.
  if (!tshark::present()) return;
  std::vector<Expect> ex;
  const std::string imsi = "262011234567890", imei = "352099001761480";
  const struct {
    u8 type;
    const char* code;
  } lu_types[] = {{MMA_LU_IMSI_ATTACH, "2"}, {MMA_LU_NORMAL, "0"}, {MMA_LU_PERIODIC, "1"}};
  for (const auto& t : lu_types) {
    // The updating type isn't an argument of the builder, so this global must be set before each
    // call.
    v_mma_LocUpdType = t.type;
    mma4_09CreateRrEstMsg(MMA_BUILD_LU_REQUEST);
    ex.push_back({"lu_request",
                  TakeEst(),
                  {{"gsm_a.dtap.msg_mm_type", "0x08"},
                   {"gsm_a.dtap.updating_type", t.code},
                   {"gsm_a.dtap.ciphering_key_sequence_number", "3"},
                   {"e212.lai.mcc", "262"},
                   {"e212.lai.mnc", "1"},
                   {"gsm_a.lac", "0x1234"},
                   {"3gpp.tmsi", "3735928559"},
                   {"gsm_a.RF_power_capability", "3"}}});
  }
  const struct {
    u8 kind;
    const char* service;
  } services[] = {{MMA_BUILD_CM_SERV_EMERGENCY, "2"},
                  {MMA_BUILD_CM_SERV_CALL, "1"},
                  {MMA_BUILD_CM_SERV_SS, "8"},
                  {MMA_BUILD_CM_SERV_SMS, "4"}};
  for (const auto& s : services) {
    mma4_09CreateRrEstMsg(s.kind);
    ex.push_back({"cm_service_request",
                  TakeEst(),
                  {{"gsm_a.dtap.msg_mm_type", "0x24"},
                   {"gsm_a.dtap.service_type", s.service},
                   {"gsm_a.dtap.ciphering_key_sequence_number", "3"},
                   {"3gpp.tmsi", "3735928559"},
                   {"gsm_a.RF_power_capability", "3"}}});
  }
  mma4_09CreateRrEstMsg(MMA_BUILD_CM_REEST);
  ex.push_back({"cm_reestablishment",
                TakeEst(),
                {{"gsm_a.dtap.msg_mm_type", "0x28"},
                 {"gsm_a.dtap.ciphering_key_sequence_number", "3"},
                 {"3gpp.tmsi", "3735928559"},
                 {"e212.lai.mcc", "262"},
                 {"gsm_a.lac", "0x1234"}}});
  // In another PLMN than the last accepted one the IMSI is sent.
  a_mma_Lai[0] = 0x02, a_mma_Lai[1] = 0xF8, a_mma_Lai[2] = 0x01;
  // The current PLMN is now 208-10 while the last accepted one is still 262-01. From here on the
  // messages are built for RR_DATA_REQ and taken out with TakeData.
  mma4_05CreateRrDataMsg(MMA_BUILD_IMSI_DETACH);
  ex.push_back({"imsi_detach",
                TakeData(),
                {{"gsm_a.dtap.msg_mm_type", "0x01"}, {"e212.imsi", imsi}, {"gsm_a.RF_power_capability", "3"}}});
  // Back in the accepted area, so the change made for the detach doesn't reach the messages built
  // below.
  std::memcpy(a_mma_Lai, a_mma_LaiLastLuAccepted, 5);
  mma4_05CreateRrDataMsg(MMA_BUILD_AUTH_RESPONSE);
  ex.push_back({"auth_response", TakeData(), {{"gsm_a.dtap.msg_mm_type", "0x14"}, {"gsm_a.dtap.sres", "01020304"}}});
  // Types 1 to 4 ask for the IMSI, IMEI, IMEISV and TMSI. Type 5 is none of these, and the
  // expected answer is the IMEI, as for type 2.
  const struct {
    u8 asked;
    const char* field;
    std::string value;
  } ids[] = {{1, "e212.imsi", imsi},
             {2, "gsm_a.imei", imei},
             {3, "gsm_a.imeisv", "3520990017614823"},
             {4, "3gpp.tmsi", "3735928559"},
             {5, "gsm_a.imei", imei}};
  const u32 sv_saved = v_hm_FtaSoftwareVersion;
  // The IMEISV is the IMEI's first 14 digits followed by these two: 35209900176148 and 23 give
  // 3520990017614823. The IMEI's fifteenth digit drops out.
  v_hm_FtaSoftwareVersion = 0x23;  // software version number 23
  for (const auto& id : ids) {
    // The identity asked for is the third octet of the IDENTITY REQUEST being handled, so this
    // message must be in place before the response is built.
    Handling({0x05, 0x18, id.asked});
    mma4_05CreateRrDataMsg(MMA_BUILD_IDENTITY_RESPONSE);
    ex.push_back({"identity_response", TakeData(), {{"gsm_a.dtap.msg_mm_type", "0x19"}, {id.field, id.value}}});
  }
  v_hm_FtaSoftwareVersion = sv_saved;
  mma4_05CreateRrDataMsg(MMA_BUILD_TMSI_REALLOC_COMPLETE);
  ex.push_back({"tmsi_realloc_complete", TakeData(), {{"gsm_a.dtap.msg_mm_type", "0x1b"}}});
  v_mma_MmStatus = 97;
  mma4_05CreateRrDataMsg(MMA_BUILD_MM_STATUS);
  ex.push_back({"mm_status", TakeData(), {{"gsm_a.dtap.msg_mm_type", "0x31"}, {"gsm_a.dtap.rej_cause", "97"}}});

  std::vector<V> msgs;
  for (const Expect& e : ex) msgs.push_back(e.msg);
  const auto rows = Dissect(msgs);
  // Rows are matched to messages by index, so a different count must end the test before the loop
  // reads past the rows or compares the wrong ones.
  ASSERT_EQ(rows.size(), ex.size());
  for (std::size_t i = 0; i < ex.size(); ++i) {
    SCOPED_TRACE(std::string(ex[i].name) + " #" + std::to_string(i));
    EXPECT_EQ(Col(rows[i], "_ws.malformed"), "");
    EXPECT_EQ(Col(rows[i], "_ws.expert.message"), "");
    for (const auto& [field, value] : ex[i].fields) EXPECT_EQ(Col(rows[i], field), value) << field;
  }
}

TEST_F(MmBuild, ReestablishmentWithoutTmsiCarriesNoLai) {
  // Four octets of 0xFF mean that there is no TMSI. The request must then identify the subscriber
  // by the IMSI.
  std::memset(a_mma_Tmsi, 0xFF, 4);
  mma4_09CreateRrEstMsg(MMA_BUILD_CM_REEST);
  const V msg = TakeEst();
  // Discriminator and type, key sequence 3, the classmark's length 3 and its three octets, then
  // the identity's length 8. An added LAI would make the message longer and fail the size check.
  V want = {0x05, 0x28, 0x03, 0x03, 0x33, 0x58, 0x80, 0x08};
  want.insert(want.end(), mm_rig::kImsi.begin(), mm_rig::kImsi.end());
  // Classmark 2 octets come from the parameter store: compare around them.
  ASSERT_EQ(msg.size(), want.size());
  EXPECT_EQ(V(msg.begin(), msg.begin() + 4), V(want.begin(), want.begin() + 4));
  EXPECT_EQ(V(msg.begin() + 7, msg.end()), V(want.begin() + 7, want.end()));
}

TEST_F(MmBuild, RelayCopiesTheCmMessageAndShortMessagesGoOnSapi3) {
  const V cp_data = {0x09, 0x01, 0x03, 0x00, 0x01, 0x00};
  const V cc_setup = {0x03, 0x05, 0x04, 0x01, 0xA0};
  // The low half of the first octet is the protocol discriminator: 9 for short messages, 3 for
  // call control. So cp_data is expected on SAPI 3 and cc_setup on SAPI 0.
  for (const V& cm : {cp_data, cc_setup}) {
    p_mma_InFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(kHeader + cm.size())));
    ASSERT_NE(p_mma_InFsmMsgPtr, nullptr);
    std::memcpy(reinterpret_cast<u8*>(p_mma_InFsmMsgPtr) + kHeader, cm.data(), cm.size());
    // The relayed body has no length octet: its size is v_Length less the header, 6 octets for
    // cp_data and 5 for cc_setup.
    p_mma_InFsmMsgPtr->v_Length = static_cast<u16>(kHeader + cm.size());
    const u8 index = v_mma_cmm_msg_index;
    mma4_05CreateRrDataMsg(MMA_BUILD_CM_RELAY);
    EXPECT_EQ(TakeData(cm[0] == 0x09 ? 3 : 0), cm);
    EXPECT_EQ(v_mma_cmm_msg_index, index);  // relayed messages stay out of the history
    RtkReleaseMemory(p_mma_InFsmMsgPtr);
    p_mma_InFsmMsgPtr = nullptr;
  }
}

TEST_F(MmBuild, CallRequestCarriesTheSavedCallTypeAndMarksTheConnectionRelease) {
  p_mma_SavedEstMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(kHeader + 2));
  ASSERT_NE(p_mma_SavedEstMsgPtr, nullptr);
  u8* body = reinterpret_cast<u8*>(p_mma_SavedEstMsgPtr) + kHeader;
  body[0] = 0x03, body[1] = 0x02;  // TI 0 call control, call type 2
  p_mma_SavedEstMsgPtr->v_Length = kHeader + 2;
  // The three variables start at values other than those expected after the build (0 becomes 1, 1
  // becomes 0, 27 becomes 0), so a builder that left one alone would fail.
  v_mma_SendMmCmCsConnectionRelInd = 0;
  v_mma_RrEstabCnfReceived = 1;
  v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 27;
  mma4_09CreateRrEstMsg(MMA_BUILD_CM_SERV_CALL);
  TakeEst(2);
  EXPECT_EQ(v_mma_SendMmCmCsConnectionRelInd, 1);
  EXPECT_EQ(v_mma_RrEstabCnfReceived, 0);
  EXPECT_EQ(v_mma_HPLMNOrHigherPriorityPLMN_OnGoing, 0);
  mma4_09CreateRrEstMsg(MMA_BUILD_CM_SERV_SMS);
  // The saved request is still there, but a request for a short message doesn't take its call
  // type.
  TakeEst(255);
  // TearDown doesn't free this buffer, so the test must.
  RtkReleaseMemory(p_mma_SavedEstMsgPtr);
  p_mma_SavedEstMsgPtr = nullptr;
}

TEST_F(MmBuild, LocationUpdatingTypeOutsideItsValuesIsABlockingError) {
  ErrorProbe probe;
  v_mma_LocUpdType = 2;
  mma4_09CreateRrEstMsg(MMA_BUILD_LU_REQUEST);
  EXPECT_TRUE(probe.Blocking(0x0D040902));
  EXPECT_EQ(p_mma_OutFsmMsgPtr, nullptr);
  // The builder for RR_DATA_REQ must refuse this kind too, with its own error number and no
  // message left behind.
  mma4_05CreateRrDataMsg(MMA_BUILD_LU_REQUEST);
  EXPECT_TRUE(probe.Blocking(0x0D040502));
  EXPECT_EQ(p_mma_OutFsmMsgPtr, nullptr);
}

}  // namespace

namespace {

using mm_rig::Plmn;

// ---- Requests to RR ---------------------------------------------------------------------------

class MmRrRequests : public MmBuild {
 protected:
  // The body of the request built, after checking its header.
  template <typename T>
  T Take(u16 op) {
    // The body is copied into a value of the request's own type, so the caller can keep it after
    // the message is freed. On a null pointer the zeroed value is returned after the failed check.
    T out{};
    t_MsgHeader* m = p_mma_OutFsmMsgPtr;
    EXPECT_NE(m, nullptr);
    if (m == nullptr) return out;
    EXPECT_EQ(m->v_OperationType, op);
    EXPECT_EQ(m->s_Receiver, Rtk_Identity(0, PROCESS_RR));
    EXPECT_EQ(m->v_Length, kHeader + sizeof(T));
    std::memcpy(&out, reinterpret_cast<u8*>(m) + kHeader, sizeof(T));
    RtkReleaseMemory(m);
    p_mma_OutFsmMsgPtr = nullptr;
    return out;
  }
};

V Sel(const T_rr_act_req& r) { return V(r.sel_plmn, r.sel_plmn + 3); }

TEST_F(MmRrRequests, ActivationSelectsThePlmnByReason) {
  const T_plmn_selected fr = {{0x02, 0xF8}, 0x01}, be = {{0x06, 0xF2}, 0x01}, de2 = {{0x62, 0xF2}, 0x20};
  // Preferred: home, fr, be; the last search found fr and be suitable, fr forbidden.
  const V sel = {0x02, 0xF8, 0x01, 0x06, 0xF2, 0x01};
  mma3_36MakePlmnListByPrefered(sel.data(), 6);
  // Four octets an entry, the PLMN and its mark, so 8 octets describe two entries. The list must
  // have been built before its entries can be marked.
  const V found = {0x02, 0xF8, 0x01, 1, 0x06, 0xF2, 0x01, 1};
  mma3_35UpdatePlmnListByPossible(found.data(), 8, false);
  // mma0_24UpdateForbPlmn is not given a PLMN, so the one to forbid is put in s_mma_Plmn first.
  s_mma_Plmn = fr;
  mma0_24UpdateForbPlmn(0);
  s_mma_ManualPlmn = de2;
  s_mma_FirstPlmn_4LAURej = be;
  const struct {
    u8 reason;
    T_plmn_selected want;
  } cases[] = {
      {1, mm_rig::kHome},
      {3, de2},
      {4, {{0x62, 0xF2}, 0x10}},  // the last accepted LAI's PLMN
      {8, be},
      {2, be},             // first suitable and allowed entry (fr is forbidden)
      {7, mm_rig::kHome},  // the first entry not forbidden is the home PLMN
      {5, mm_rig::kHome},  // the previous activation's PLMN
  };
  // The order of the cases matters. Each activation leaves its PLMN in s_mma_Plmn, and reason 5
  // expects the one that reason 7 chose just before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.reason));
    mma4_03CreateRrActMsg(c.reason);
    const auto req = Take<T_rr_act_req>(0x7248);
    EXPECT_EQ(Sel(req), Plmn(c.want));
    EXPECT_EQ(Plmn(s_mma_Plmn), Plmn(c.want));
    EXPECT_EQ(v_mma_LastRegReason, c.reason);
    EXPECT_EQ(req.imsi.length, 8);
    EXPECT_EQ(V(req.imsi.imsi_con, req.imsi.imsi_con + 8), mm_rig::kImsi);
  }
  // Reason 6: the current PLMN, which stays as it is.
  s_mma_Plmn = be;
  mma4_03CreateRrActMsg(6);
  EXPECT_EQ(Sel(Take<T_rr_act_req>(0x7248)), Plmn(be));
  // Every entry forbidden: reason 7 asks for the home PLMN.
  for (const T_plmn_selected& p : {mm_rig::kHome, be}) {
    // fr is already forbidden, so adding the home PLMN and be leaves no allowed entry in the list.
    s_mma_Plmn = p;
    mma0_24UpdateForbPlmn(0);
  }
  mma4_03CreateRrActMsg(7);
  EXPECT_EQ(Sel(Take<T_rr_act_req>(0x7248)), Plmn(mm_rig::kHome));
  // Automatic selection on the home PLMN with nothing suitable: the selected PLMN.
  s_mma_Plmn = mm_rig::kHome;
  mma4_03CreateRrActMsg(2);
  EXPECT_EQ(Sel(Take<T_rr_act_req>(0x7248)), Plmn(mm_rig::kHome));
  // No SIM: nothing of the subscriber.
  const u8 acc[2] = {0x02, 0x00};
  // This isn't zero, so the zeros expected in the request show that the stored class was withheld.
  std::memcpy(a_mma_AccessCtrl, acc, 2);
  mma4_03CreateRrActMsg(0);
  const auto none = Take<T_rr_act_req>(0x7248);
  EXPECT_EQ(none.imsi.length, 0);
  EXPECT_EQ(Sel(none), V(3, 0));
  EXPECT_EQ(V(none.ms_access_control_class, none.ms_access_control_class + 2), V(2, 0));
  EXPECT_EQ(Plmn(s_mma_Plmn), V(3, 0));
}

TEST_F(MmRrRequests, ActivationModeAndCarrierListByService) {
  V ba(16);
  // Sixteen different octets, 0x40 to 0x4F, so a shifted or partly copied list would show. The
  // list filled with 0x99 can't be mistaken for it.
  for (u8 i = 0; i < 16; ++i) ba[i] = static_cast<u8>(0x40 + i);
  V last(16, 0x99);
  const struct {
    u8 service;
    bool emergency;  // emergency cell known, CM request pending, service type 0
    u8 ms_mode, rr_class;
  } modes[] = {{1, false, 2, 2}, {1, true, 1, 1},  {2, false, 1, 1},  {3, false, 1, 1},
               {4, false, 3, 0}, {5, false, 3, 0}, {6, false, 1, 255}};
  for (const auto& m : modes) {
    v_mma_CurrentService = m.service;
    // With service 1 a pending emergency call turns mode 2 and class 2 into 1 and 1. The other
    // rows leave both flags at 0.
    v_mma_ChkEcCellPresent = m.emergency ? 1 : 0;
    v_mma_ChkCmPend = m.emergency ? 1 : 0;
    v_mma_ServType = 0;
    std::memcpy(a_mma_NeighbourCell, ba.data(), 16);
    mma4_03CreateRrActMsg(4);  // the current LAI's PLMN: the carrier list goes along
    const auto req = Take<T_rr_act_req>(0x7248);
    EXPECT_EQ(req.ms_mode, m.ms_mode) << int(m.service);
    EXPECT_EQ(v_mma_RrClass, m.rr_class) << int(m.service);
    EXPECT_EQ(V(req.neighbor_cell, req.neighbor_cell + 16), ba);
  }
  // Another PLMN than the current LAI's: no carrier list.
  s_mma_HomePlmn = {{0x02, 0xF8}, 0x01};
  // Reason 1 selects the home PLMN, now 208-10, while the current LAI is still 262-01.
  mma4_03CreateRrActMsg(1);
  auto req = Take<T_rr_act_req>(0x7248);
  EXPECT_EQ(V(req.neighbor_cell, req.neighbor_cell + 16), V(16, 0));
  // Manual registration back to the last accepted LAI's PLMN: the last list.
  std::memcpy(a_mma_LastNeighbourCell, last.data(), 16);
  // The reason is 4 as in the loop, but manual registration makes the request take
  // a_mma_LastNeighbourCell instead of a_mma_NeighbourCell.
  v_mma_ManualRegistration = 1;
  mma4_03CreateRrActMsg(4);
  req = Take<T_rr_act_req>(0x7248);
  EXPECT_EQ(V(req.neighbor_cell, req.neighbor_cell + 16), last);
}

TEST_F(MmRrRequests, ActivationReasonOutsideItsValuesIsABlockingError) {
  ErrorProbe probe;
  // The tests above use the reasons 0 to 8, so 9 is the first value beyond them.
  mma4_03CreateRrActMsg(9);
  EXPECT_TRUE(probe.Blocking(0x0D040309));
  EXPECT_EQ(p_mma_OutFsmMsgPtr, nullptr);
}

TEST_F(MmRrRequests, AbortGetPlmnAndNewLocationAreaParameters) {
  // Argument 1 puts a two-octet CM SERVICE ABORT (0x05, 0x23) into the request; argument 0 sends
  // it with no message.
  mma4_08CreateRrAbortMsg(1);
  auto abort = Take<T_rr_abort_req>(0x7240);
  EXPECT_EQ(abort.sapi, 0);
  EXPECT_EQ(abort.length, 2);
  EXPECT_EQ(V(abort.msg, abort.msg + 2), (V{0x05, 0x23}));
  mma4_08CreateRrAbortMsg(0);
  EXPECT_EQ(Take<T_rr_abort_req>(0x7240).length, 0);

  v_mma_UserPlmnSearchOnGoing = 1;
  mma4_10CreateRrGetPlmnMsg();
  EXPECT_EQ(Take<u8>(0x7278), 1);

  const V kc = {1, 2, 3, 4, 5, 6, 7, 8, 3};
  // Nine octets go in, the eight of the key and then the key sequence 3; the request carries the
  // two in separate fields.
  mma3_10StKc(kc.data(), 9);
  mma4_07CreateRrParaMsg(0);
  auto para = Take<T_rr_new_la_param_req>(0x7280);
  EXPECT_TRUE(para.tmsi_valid);
  EXPECT_EQ(V(para.tmsi, para.tmsi + 4), (V{0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_EQ(para.enc_key_sequence, 3);
  EXPECT_EQ(V(para.encr_key, para.encr_key + 8), V(kc.begin(), kc.begin() + 8));
  EXPECT_EQ(V(para.forb_lai_for_national_raom, para.forb_lai_for_national_raom + 5), V(5, 0));
  mma4_07CreateRrParaMsg(1);  // TMSI suppressed
  EXPECT_FALSE(Take<T_rr_new_la_param_req>(0x7280).tmsi_valid);
  // GMM's last cause 13 on MMGM_LAU_REJ: the current LAI is forbidden for national roaming.
  v_mma_GprsRejCause = 13;
  p_mma_InFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(kHeader + 2));
  p_mma_InFsmMsgPtr->v_Length = kHeader + 2;
  // The forbidden area depends on the stored cause and on the message being handled. The first
  // request of this kind, built without them, carried five zero octets.
  p_mma_InFsmMsgPtr->v_OperationType = 0x1155;
  mma4_07CreateRrParaMsg(0);
  para = Take<T_rr_new_la_param_req>(0x7280);
  EXPECT_EQ(V(para.forb_lai_for_national_raom, para.forb_lai_for_national_raom + 5), mm_rig::Bytes(a_mma_Lai, 5));
}

}  // namespace
