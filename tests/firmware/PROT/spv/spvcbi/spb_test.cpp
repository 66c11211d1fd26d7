// Cell broadcast supervisor: EF CBMI and EF CBMID from the card, the filter requests, the pages
// RR hands over (GSM 03.41 9.4.1.2) and the zone message the access process waits for.
#include <gtest/gtest.h>

#include "../accessi/acc_boot.h"
#include "hfd2pro.h"
#include "l23guf.h"
#include "spvcbi.h"
#include "spvdiri.h"
#include "upv0fct.h"

namespace {

using namespace acc_test;
constexpr std::uint8_t SPB = PROCESS_SPB, RR = PROCESS_RR, STK = PROCESS_STK;

std::string hex(const Bytes& b) {
  std::string s;
  char x[3];
  for (std::uint8_t v : b) std::snprintf(x, sizeof x, "%02x", v), s += x;
  return s;
}
// Identifiers two octets each, big-endian, then 0xFF to the file's size (GSM 11.11 10.3.13).
std::string ids(const std::vector<std::uint16_t>& v, std::size_t octets) {
  Bytes b(octets, 0xFF);
  for (std::size_t i = 0; i < v.size(); ++i)
    b[2 * i] = static_cast<std::uint8_t>(v[i] >> 8), b[2 * i + 1] = v[i] & 0xFF;
  return hex(b);
}
// The GSM default alphabet packed as GSM 03.38 6.1.2.1 says: septet i at bit 7i, low bits first
// (the text here is plain ASCII letters, digits, spaces and CR, whose codes are the same).
Bytes pack7(const std::string& text, std::size_t octets) {
  std::string t = text;
  while (t.size() < octets * 8 / 7) t += '\r';  // the padding of a cell broadcast page
  Bytes b(octets, 0);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const unsigned bit = static_cast<unsigned>(7 * i), c = static_cast<unsigned char>(t[i]) & 0x7F;
    b[bit / 8] = static_cast<std::uint8_t>(b[bit / 8] | c << (bit % 8));
    if (bit % 8 > 1 && bit / 8 + 1 < octets)
      b[bit / 8 + 1] = static_cast<std::uint8_t>(b[bit / 8 + 1] | c >> (8 - bit % 8));
  }
  return b;
}
// A page: serial number (scope 3, code 1, update 0), identifier, coding scheme, page 1 of 1.
Bytes page(std::uint16_t id, std::uint8_t dcs, const Bytes& content) {
  Bytes p = {0xC0, 0x10, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), dcs, 0x11};
  p.insert(p.end(), content.begin(), content.end());
  p.resize(88, 0);
  return p;
}

struct CbRig {
  explicit CbRig(const std::string& cbmi, const std::string& cbmid)
      : b(with_data(with_data(pin_off(), "3f00/7f20/6f45", cbmi), "3f00/7f20/6f48", cbmid), 0, "", [] {
          // No local code saved yet (0xFFFF), no cell broadcast shown (filter 0).
          const u8 none[2] = {0xFF, 0xFF}, off[1] = {SPB_FILTER_NONE};
          hfd2_31SaveBlockNameInRamImage(SPB_LOCAL_CODE_BLOCK, none);
          hfd2_31SaveBlockNameInRamImage(SPB_ACTIVE_FILTER_BLOCK, off);
        }) {
    EXPECT_TRUE(b.ended());
    b.rig().clear();
  }
  power_rig::Rig& rig() { return b.rig(); }
  std::vector<Received> to(std::uint8_t p, std::uint16_t op) { return b.to(p, op); }
  void ui(std::uint16_t op, const Bytes& body) {
    rig().clear();
    b.appi_send(MMI, SPB, op, body);
    rig().run_for(board::from_s(2));
  }
  template <class T>
  void ui(std::uint16_t op, const T& t) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&t);
    ui(op, Bytes(p, p + sizeof t));
  }
  // RR's page indication: one length-prefixed parameter with the 88 octets.
  void air(const Bytes& p) {
    const t_guf_CapiValue v[1] = {{0, p.data(), static_cast<u16>(p.size())}};
    u8 buf[128] = {};
    const u16 len = guf3_5CapiBuildMsg(0x031B, buf, sizeof buf, v, 1);
    ASSERT_GT(len, GUF_CAPI_HEADER);
    rig().clear();
    rig().send(RR, SPB, 0x031B, Bytes(buf + GUF_CAPI_HEADER, buf + len));
    rig().run_for(board::from_s(2));
  }
  t_spb_DecodedSmsCb decoded() {
    t_spb_DecodedSmsCb d = {};
    const auto v = to(MMI, APPI_CB_RECEIVE_MSG_IND);
    EXPECT_EQ(v.size(), 1u);
    if (!v.empty()) {
      const Bytes a = appi(v[0], sizeof d);
      std::memcpy(&d, a.data(), std::min(a.size(), sizeof d));
    }
    return d;
  }
  Boot b;
};

TEST(SpbInit, TheListsOfTheCard) {
  // EF CBMI of 40 octets (20 identifiers' room, 15 kept), EF CBMID of 24 (12, 10 kept).
  CbRig s(ids({0x0032, 0x1111}, 40), ids({0x1001, 0x1002}, 24));
  s.ui(APPI_CB_READ_FILTER_REQ, Bytes{SPB_FILTER_CBMI});
  const auto v = s.to(MMI, APPI_CB_READ_FILTER_CNF);
  ASSERT_EQ(v.size(), 1u);
  t_spb_AppiFilter f = {};
  const Bytes a = appi(v[0], sizeof f);
  std::memcpy(&f, a.data(), std::min(a.size(), sizeof f));
  EXPECT_EQ(f.v_NbMaxMsgId, 15);
  EXPECT_EQ(f.s_MsgIdList.v_NbMsgId, 2);
  EXPECT_EQ(f.s_MsgIdList.a_MsgId[0], 0x0032);
  EXPECT_EQ(f.s_MsgIdList.a_MsgId[1], 0x1111);
  EXPECT_EQ(f.s_MsgIdList.a_MsgId[2], 0xFFFF);
}

// The messaging application's own list of subjects (a stand-in for it, registered as the
// application does): a new card empties it, the same card inserted again loads it back.
std::vector<std::uint16_t> g_app_list;
int g_resets = 0, g_reloads = 0;

TEST(SpbInit, ANewCardEmptiesTheApplicationsCellBroadcastList) {
  static const t_spb_AppCbList hooks = {[] { ++g_resets, g_app_list.clear(); }, [] { ++g_reloads; }};
  spb0_1RegisterAppCbList(&hooks);
  g_app_list = {0x0032, 0x1111};
  g_resets = g_reloads = 0;
  {
    // A first card in this handset: another IMSI than the one kept.
    CbRig s(ids({0x0032}, 40), ids({}, 24));
  }
  EXPECT_EQ(g_resets, 1);
  EXPECT_EQ(g_reloads, 0);
  EXPECT_TRUE(g_app_list.empty());
  EXPECT_EQ(gv_FlagNewSIM, 0) << "the new card is taken";
  // The same card again (the parameter store keeps its IMSI): the list is loaded, not emptied.
  g_app_list = {0x0045};
  { CbRig s(ids({0x0032}, 40), ids({}, 24)); }
  EXPECT_EQ(g_resets, 1);
  EXPECT_EQ(g_reloads, 1);
  EXPECT_EQ(g_app_list, std::vector<std::uint16_t>{0x0045});
  spb0_1RegisterAppCbList(nullptr);
}

TEST(SpbFilter, RequestsAndRefusals) {
  CbRig s(ids({0x0032}, 30), ids({}, 10));
  struct Case {
    const char* what;
    std::uint16_t op;
    Bytes body;
    std::uint16_t answer;
    std::uint8_t cause;  // 0: the confirmation
  };
  t_spb_AppiFilter sixteen = {};
  sixteen.v_FilterList = SPB_FILTER_CBMI, sixteen.s_MsgIdList.v_NbMsgId = 16;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&sixteen);
  t_spb_AppiFilter local = {};
  local.v_FilterList = SPB_FILTER_LOCAL, local.v_LocalCode = 0x0123;
  const auto* l = reinterpret_cast<const std::uint8_t*>(&local);
  const std::vector<Case> cases = {
      {"the local code before one is saved",
       APPI_CB_ACTIVE_FILTER_REQ,
       {SPB_FILTER_LOCAL},
       APPI_CB_ACTIVE_FILTER_ERR,
       SPB_ERR_NOT_READY},
      {"an unknown filter", APPI_CB_ACTIVE_FILTER_REQ, {7}, APPI_CB_ACTIVE_FILTER_ERR, SPB_ERR_VALUE},
      {"sixteen identifiers", APPI_CB_SAVE_FILTER_REQ, Bytes(p, p + sizeof sixteen), APPI_CB_SAVE_FILTER_ERR,
       SPB_ERR_VALUE},
      {"a local code saved", APPI_CB_SAVE_FILTER_REQ, Bytes(l, l + sizeof local), APPI_CB_SAVE_FILTER_CNF, 0},
      {"then chosen", APPI_CB_ACTIVE_FILTER_REQ, {SPB_FILTER_LOCAL}, APPI_CB_ACTIVE_FILTER_CNF, 0},
      {"every message", APPI_CB_ACTIVE_FILTER_REQ, {SPB_FILTER_ALL}, APPI_CB_ACTIVE_FILTER_CNF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.ui(c.op, c.body);
    const auto v = s.to(MMI, c.answer);
    ASSERT_EQ(v.size(), 1u);
    if (c.cause != 0) {
      EXPECT_EQ(appi(v[0], 2), (Bytes{SPB_CAUSE_SELECT, c.cause}));
    }
  }
  // The listen request for every message: mode 255.
  s.ui(APPI_CB_ACTIVE_FILTER_REQ, Bytes{SPB_FILTER_ALL});
  const auto listen = s.to(RR, 0x0308);
  ASSERT_EQ(listen.size(), 1u);
  EXPECT_EQ(listen[0].full.at(0), 255);
}

TEST(SpbPages, DeliveryDownloadAndDrops) {
  CbRig s(ids({0x0032, 0x1001}, 30), ids({0x1001}, 10));
  s.ui(APPI_CB_ACTIVE_FILTER_REQ, Bytes{SPB_FILTER_CBMI});
  ASSERT_EQ(s.to(MMI, APPI_CB_ACTIVE_FILTER_CNF).size(), 1u);
  // 7-bit, German (GSM 03.38 5: coding group 0000, language 0).
  s.air(page(0x0032, 0x00, pack7("Hello world", 82)));
  auto d = s.decoded();
  EXPECT_STREQ(d.a_Data, "Hello world") << "the padding carriage returns cut";
  EXPECT_EQ(d.v_MsgId, 0x0032);
  EXPECT_EQ(d.s_SerialNumber.v_GeoScope, 3);
  EXPECT_EQ(d.s_SerialNumber.v_MsgCode, 1);
  EXPECT_EQ(d.s_Page.v_PageNumber, 1);
  EXPECT_EQ(s.to(MMI, APPI_CB_RECEIVE_MSG_PDU_IND).size(), 1u);
  // The same page as tshark's cell broadcast dissector reads it: the text and the identifier.
  if (tshark::present()) {
    const std::string t = tshark::dissect(page(0x0032, 0x00, pack7("Hello world", 82)), "gsm_cbs");
    EXPECT_NE(t.find("CBS Message Content: " + std::string(d.a_Data) + "\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Message Code: " + std::to_string(d.s_SerialNumber.v_MsgCode) + ","), std::string::npos) << t;
    EXPECT_NE(t.find("(" + std::to_string(d.v_MsgId) + ")"), std::string::npos) << t;
  }
  // Coding group 0001 0000: the language in the first three characters of the text.
  s.air(page(0x0032, 0x10, pack7("EN\rWeather", 82)));
  d = s.decoded();
  EXPECT_STREQ(d.a_Data, "Weather");
  EXPECT_EQ(d.v_Language, 255);
  // UCS-2 (coding group 0100, alphabet 10): "Жук".
  s.air(page(0x0032, 0x48, {0x04, 0x16, 0x04, 0x43, 0x04, 0x3A, 0x00, 0x0D}));
  d = s.decoded();
  EXPECT_EQ(d.v_Alphabet, 2);
  // An identifier of both lists: to the toolkit only (GSM 11.14 7.1).
  s.air(page(0x1001, 0x00, pack7("data", 82)));
  EXPECT_EQ(s.to(STK, APPI_CB_DOWNLOAD_IND).size(), 1u);
  EXPECT_TRUE(s.to(MMI, APPI_CB_RECEIVE_MSG_IND).empty());
  // 0x1000-0x10FF outside the download list: dropped; an identifier outside the filter: not shown.
  for (std::uint16_t id : {std::uint16_t{0x1050}, std::uint16_t{0x0040}}) {
    SCOPED_TRACE(id);
    s.air(page(id, 0x00, pack7("x", 82)));
    EXPECT_TRUE(s.to(MMI, APPI_CB_RECEIVE_MSG_IND).empty());
    EXPECT_TRUE(s.to(STK, APPI_CB_DOWNLOAD_IND).empty());
  }
}

// The terminal profile's first octet (GSM 11.14 5.2) says whether the handset downloads cell
// broadcast pages to the card: bit 2 (0x04) "cell broadcast data download", not bit 1 (0x02,
// SMS-PP data download). 0xDD has the first and not the second: the page goes to the toolkit;
// 0xDB has the second and not the first: it does not.
TEST(SpbPages, DataDownloadFollowsTheCellBroadcastBitOfTheProfile) {
  CbRig s(ids({0x0032}, 30), ids({0x1001}, 10));
  const u8 kept = a_upv_TerminalProfile[0];
  struct Case {
    u8 octet1;
    std::size_t downloads;
  } cases[] = {{0xDD, 1}, {0xDB, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.octet1));
    a_upv_TerminalProfile[0] = c.octet1;  // between the steps of simulated time
    s.air(page(0x1001, 0x00, pack7("data", 82)));
    EXPECT_EQ(s.to(STK, APPI_CB_DOWNLOAD_IND).size(), c.downloads);
    EXPECT_TRUE(s.to(MMI, APPI_CB_RECEIVE_MSG_IND).empty());
  }
  a_upv_TerminalProfile[0] = kept;
}

TEST(SpbZone, AZoneRequestWithoutAPageGetsOneEmptyAnswer) {
  CbRig s(ids({}, 30), ids({}, 10));
  // The zone message's header: serial number, identifier 221, coding scheme, page parameter.
  const Bytes header = {0xC0, 0x10, 0x00, 0xDD, 0x01, 0x11};
  s.rig().clear();
  s.b.appi_send(ACC, SPB, SPV_CB_LISTEN_FILTER_REQ, header);
  s.rig().run_for(board::from_s(59));
  EXPECT_TRUE(s.to(ACC, SPV_CB_SMSCB_DATA_IND).empty());
  s.rig().run_for(board::from_s(3));
  const auto v = s.to(ACC, SPV_CB_SMSCB_DATA_IND);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(appi(v[0], 7), (Bytes{0xC0, 0x10, 0x00, 0xDD, 0x01, 0x11, 0x00})) << "the header and no text";
  // Asked again, the page comes: its text (at most 12 characters) goes to the access process.
  s.rig().clear();
  s.b.appi_send(ACC, SPB, SPV_CB_LISTEN_FILTER_REQ, header);
  s.rig().run_for(board::from_s(1));
  s.air(page(0x00DD, 0x01, pack7("Zone 1 Home and more", 82)));
  const auto w = s.to(ACC, SPV_CB_SMSCB_DATA_IND);
  ASSERT_EQ(w.size(), 1u);
  const Bytes text = appi(w[0], 19);
  EXPECT_EQ(std::string(text.begin() + 6, text.begin() + 18), "Zone 1 Home ");
  EXPECT_EQ(text[18], 0);
}

}  // namespace
