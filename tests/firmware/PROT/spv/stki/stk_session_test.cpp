// The toolkit process on the booted handset with a card that runs a toolkit script: the
// terminal profile, proactive commands fetched on 91 xx, the user interface's answers (the
// test plays process 51) and the terminal responses the card records, hand-encoded from
// GSM 11.14 (6.8, 12) and decoded by tshark's etsi_cat.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "../accessi/acc_boot.h"
#include "stk_hex.h"
#include "hcl.h"
#include "hfd2pro.h"
#include "spvcbi.h"
#include "spvcomi.h"
#include "spvgcalli.h"
#include "spvmsgi.h"
#include "stki.h"
#include "upv0fct.h"
#include "upvsap.h"

// The call supervisor's call-id status list (its module's own record): a call is set up here
// without the network.
extern u8 a_spc_CallIdListStatus[7];

namespace {

using namespace acc_test;
using stk_test::hex;
using stk_test::nospace;
constexpr std::uint8_t STK = PROCESS_STK;

// The service table of the toolkit cards (GSM 11.11 10.3.7): the supervisor card's services and
// menu selection (27).
constexpr const char* k_ToolkitSst = "ff3fff0c3f0033f0300c0000f0";

// A PIN-free card whose script offers the given steps ("profile|response|envelope hex").
std::string scripted(const std::vector<std::string>& steps, const std::string& sst = k_ToolkitSst) {
  std::string p = with_data(pin_off(), "6f38", sst);
  for (const auto& s : steps)
    p += "toolkit " + nospace(s.substr(0, s.find(' '))) + " " + nospace(s.substr(s.find(' ') + 1)) + "\n";
  return p;
}

struct Session : Boot {
  // `card`: more lines of the card's profile (files).
  explicit Session(const std::vector<std::string>& steps, const std::string& pcap = "",
                   const std::function<void()>& before_start = {}, const std::string& card = "",
                   const std::string& sst = k_ToolkitSst)
      : Boot(scripted(steps, sst) + card, 0, pcap, before_start) {
    EXPECT_TRUE(ended());
  }
  board::SimFiles& sim() { return card->card->files(); }
  // The user interface's answer to the toolkit.
  void ui(std::uint16_t type, Bytes body) {
    appi_send(MMI, STK, type, std::move(body));
    rig().run_for(board::from_s(2));
  }
  std::vector<Received> to_ui(std::uint16_t type) { return to(MMI, type); }
};

// The APPI record a message carries (after its header), zeros beyond what came.
template <typename T>
T record_of(const Received& r) {
  T t{};
  if (r.full.size() > 4) std::memcpy(&t, r.full.data() + 4, std::min(sizeof t, r.full.size() - 4));
  return t;
}

// Terminal responses as the handset writes them: command details, device identities terminal
// -> SIM, result (GSM 11.14 6.8); the comprehension-required flag stays clear unless the
// configuration (block 0x0700) asks for it.
std::string tr(const std::string& details, const std::string& result, const std::string& extra = "") {
  return nospace("01 03 " + details + " 02 02 82 81 03 " + result + " " + extra);
}

TEST(StkSession, TerminalProfileThenDisplayTextAnsweredByTheUser) {
  const std::string pcap = ::testing::TempDir() + std::to_string(::getpid()) + "_stk_display.pcap";
  Session s({"profile D0 11 81 03 01 21 80 82 02 81 02 8D 06 04 48 65 6C 6C 6F"}, pcap);
  // The profile the card got (GSM 11.14 5.2): the toolkit's record.
  EXPECT_EQ(Bytes(a_upv_TerminalProfile, a_upv_TerminalProfile + 16),
            hex("DF FF FF FF 3F 03 00 CC 7E 00 02 00 00 08 09 26"));
  const auto ind = s.to_ui(APPI_STK_DISPLAY_TEXT_IND);
  ASSERT_EQ(ind.size(), 1u);
  const auto d = record_of<t_stk_AppiDisplayTextInd>(ind[0]);
  EXPECT_EQ(d.v_CommandNumber, 1);
  EXPECT_EQ(d.v_Clear, 1);  // qualifier bit 7: wait for the user to clear
  EXPECT_EQ(d.v_Priority, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.s_Text.a_Text), d.s_Text.v_Length), "Hello");
  EXPECT_EQ(d.s_Text.v_Alphabet, 4);
  EXPECT_TRUE(s.sim().terminal_responses().empty());  // the user has not answered yet
  s.ui(APPI_STK_DISPLAY_TEXT_RSP, {1, 0});
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 21 80", "01 00")));
  // 90 00 after the response: the session ends.
  EXPECT_EQ(s.to_ui(APPI_STK_END_SESSION_IND).size(), 1u);
  if (!tshark::present()) return;
  const std::string bad = "_ws.malformed || _ws.expert.severity == error";
  EXPECT_EQ(tshark::count(pcap, bad), 0u) << tshark::verbose(pcap, bad);
  EXPECT_EQ(tshark::count(pcap, "etsi_cat.comp_tlv.result == 0x00 && etsi_cat.comp_tlv.cmd_type == 0x21"), 1u)
      << tshark::verbose(pcap, "etsi_cat");
}

TEST(StkSession, CommandsAnsweredByTheHandsetItself) {
  struct Case {
    const char* what;
    std::string command;
    std::string response;  // the terminal response (hex)
  } cases[] = {
      // The profile has no sustained display text: an immediate response cannot be kept.
      {"DISPLAY TEXT with immediate response", "D0 13 81 03 01 21 80 82 02 81 02 8D 06 04 48 65 6C 6C 6F AB 00",
       tr("01 21 80", "01 32")},
      {"MORE TIME", "D0 09 81 03 01 02 00 82 02 81 82", tr("01 02 00", "01 00")},
      // 2 s: the handset polls no faster than every 3.4 s and says so (unit tenths, 34).
      {"POLL INTERVAL 2 s", "D0 0D 81 03 01 03 00 82 02 81 82 84 02 01 02", tr("01 03 00", "01 00", "04 02 02 22")},
      {"POLLING OFF", "D0 09 81 03 01 04 00 82 02 81 82", tr("01 04 00", "01 00")},
      // No registration in this rig: no service (additional information 4).
      {"PROVIDE LOCAL INFORMATION, location", "D0 09 81 03 01 26 00 82 02 81 82", tr("01 26 00", "02 20 04")},
      {"unknown command type", "D0 09 81 03 01 70 00 82 02 81 82", tr("01 70 00", "01 31")},
      {"command number 0", "D0 09 81 03 00 02 00 82 02 81 82", tr("00 00 00", "01 33")},
      {"missing text", "D0 09 81 03 01 21 00 82 02 81 02", tr("01 21 00", "01 36")},
      // Nor SET UP IDLE MODE TEXT (octet 8 bit 4).
      {"SET UP IDLE MODE TEXT", "D0 0E 81 03 01 28 00 82 02 81 82 8D 03 04 48 69", tr("01 28 00", "01 30")},
      // "en" is handset language 1; a specific language must be named.
      {"LANGUAGE NOTIFICATION en", "D0 0D 81 03 01 35 01 82 02 81 82 AD 02 65 6E", tr("01 35 01", "01 00")},
      {"LANGUAGE NOTIFICATION without the language", "D0 09 81 03 01 35 01 82 02 81 82", tr("01 35 01", "01 36")},
      // The handset does not carry out TIMER MANAGEMENT with its profile (octet 8 bits 0, 1).
      {"TIMER MANAGEMENT", "D0 11 81 03 01 27 00 82 02 81 82 A4 01 01 A5 03 00 10 03", tr("01 27 00", "01 30")},
  };
  for (const auto& c : cases) {
    Session s({"profile " + c.command});
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u) << c.what;
    EXPECT_EQ(s.sim().terminal_responses()[0], hex(c.response)) << c.what;
    if (std::string(c.what) == "LANGUAGE NOTIFICATION en") {
      const auto ind = s.to_ui(APPI_STK_LANGUAGE_NOTIFICATION_IND);
      ASSERT_EQ(ind.size(), 1u);
      EXPECT_EQ(appi(ind[0], 3), (Bytes{1, 1, 1}));
    }
    if (std::string(c.what) == "POLL INTERVAL 2 s") {
      // The SIM access process is busy when these come and serves them later: still one each.
      EXPECT_EQ(s.to(SAP, MOBI_SAP_TERMINAL_RESPONSE_REQ).size(), 1u);
      const auto poll = s.to(SAP, MOBI_SAP_PROACTIVE_POLLING_REQ);
      ASSERT_EQ(poll.size(), 1u);
      std::uint32_t ticks = 0;
      std::memcpy(&ticks, poll[0].full.data(), 4);
      EXPECT_EQ(ticks, 239u);
    }
  }
  if (!tshark::present()) return;
  std::vector<Bytes> rsp;
  for (const auto& c : cases) rsp.push_back(hex(c.response));
  const std::string out = tshark::read_pdus(rsp, "etsi_cat", "-T fields -e etsi_cat.comp_tlv.result -e _ws.malformed");
  EXPECT_EQ(out.find("\t1"), std::string::npos) << out;
}

TEST(StkSession, SetUpMenuThenSelectionEnvelope) {
  // SET UP MENU "Menu" with items 1 "One" and 2 "Two"; the selection of item 2.
  Session s({"profile D0 1B 81 03 01 25 00 82 02 81 82 85 04 4D 65 6E 75 8F 04 01 4F 6E 65 8F 04 02 54 77 6F"});
  const auto ind = s.to_ui(APPI_STK_SETUP_MENU_IND);
  ASSERT_EQ(ind.size(), 1u);
  const auto m = record_of<t_stk_AppiSelectItemInd>(ind[0]);
  EXPECT_EQ(m.v_NumberOfItem, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.s_Title.a_AlphaId), m.s_Title.v_Length), "Menu");
  std::vector<std::pair<int, std::string>> items;
  for (const t_stk_ItemObjects* i = p_stk_ItemObjects; i != nullptr; i = i->p_Next)
    items.emplace_back(i->v_ItemIdentifier, std::string(reinterpret_cast<const char*>(i->p_Text), i->v_TextLength));
  EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{1, "One"}, {2, "Two"}}));
  s.ui(APPI_STK_SETUP_MENU_RSP, {1, 0, 0});
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 25 00", "01 00")));
  // Menu selection (GSM 11.14 7.3): D3, device identities keypad -> SIM, item identifier.
  s.ui(APPI_STK_MENU_SELECTION_REQ, {2, 0});
  ASSERT_EQ(s.sim().envelopes().size(), 1u);
  EXPECT_EQ(s.sim().envelopes()[0], hex("D3 07 02 02 01 81 10 01 02"));
  EXPECT_EQ(s.to_ui(APPI_STK_MENU_SELECTION_CNF).size(), 1u);
}

// Text strings (GSM 11.14 12.15) go to the user interface as its texts: the default alphabet,
// 8-bit or packed (GSM 03.38 6.1.2.1.1), in the handset's characters ('@' 00 is the handset's
// 0x80, the euro sign 1B 65 its 0xE5); UCS-2 ("Жук" 04 16 04 43 04 3A) in the applications'
// UCS-2 form {80, character count, the characters}. The user's UCS-2 answer in that form goes to
// the card as its UCS-2 characters (coding scheme 08).
TEST(StkSession, TextStringsAsTheUserInterfacesTextsAndBack) {
  struct Case {
    const char* what;
    std::string text;  // the text string object
    std::uint8_t alphabet;
    Bytes shown;
  } cases[] = {
      {"8-bit default alphabet", "8D 05 04 31 00 1B 65", 4, {0x31, 0x80, 0xE5}},
      {"packed default alphabet", "8D 03 00 80 18", 1, {0x80, 0x31}},
      {"UCS-2", "8D 07 08 04 16 04 43 04 3A", 2, {0x80, 0x03, 0x04, 0x16, 0x04, 0x43, 0x04, 0x3A}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes text = hex(c.text);
    Bytes cmd = hex("D0 00 81 03 01 21 80 82 02 81 02");
    cmd.insert(cmd.end(), text.begin(), text.end());
    cmd[1] = static_cast<std::uint8_t>(cmd.size() - 2);
    std::string h;
    for (std::uint8_t b : cmd) h += "0123456789ABCDEF"[b >> 4], h += "0123456789ABCDEF"[b & 15];
    Session s({"profile " + h});
    const auto ind = s.to_ui(APPI_STK_DISPLAY_TEXT_IND);
    ASSERT_EQ(ind.size(), 1u);
    const auto d = record_of<t_stk_AppiDisplayTextInd>(ind[0]);
    EXPECT_EQ(d.s_Text.v_Alphabet, c.alphabet);
    EXPECT_EQ(Bytes(d.s_Text.a_Text, d.s_Text.a_Text + d.s_Text.v_Length), c.shown);
  }
  // GET INPUT of UCS-2 characters (qualifier 03), answered "Жук".
  Session s({"profile D0 12 81 03 01 23 03 82 02 81 82 8D 03 04 48 69 91 02 01 05"});
  ASSERT_EQ(s.to_ui(APPI_STK_GET_INPUT_IND).size(), 1u);
  t_stk_AppiGetInputRsp r{};
  r.s_Text.v_Alphabet = 2;
  const Bytes appi = {0x80, 0x03, 0x04, 0x16, 0x04, 0x43, 0x04, 0x3A};
  r.s_Text.v_Length = static_cast<std::uint16_t>(appi.size());
  std::memcpy(r.s_Text.a_Text, appi.data(), appi.size());
  r.v_CommandNumber = 1;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  s.ui(APPI_STK_GET_INPUT_RSP, Bytes(p, p + sizeof r));
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 23 03", "01 00", "0D 07 08 04 16 04 43 04 3A")));
}

// The card taken out while DISPLAY TEXT waits for the user: the command's terminal response, when
// the user answers or when the wait for the user ends (300 s), finds no card; the access process
// refuses it and the toolkit ends the session towards the user interface. The toolkit is free
// again: a menu selection afterwards is answered (refused: no card) at once.
TEST(StkSession, TheCardTakenOutWhileACommandWaitsEndsTheSession) {
  struct Case {
    const char* what;
    bool answered;
  } cases[] = {{"the user answers", true}, {"the user never answers", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s({"profile D0 11 81 03 01 21 80 82 02 81 02 8D 06 04 48 65 6C 6C 6F"});
    ASSERT_EQ(s.to_ui(APPI_STK_DISPLAY_TEXT_IND).size(), 1u);
    board::sim_board().remove();
    s.rig().run_for(board::from_s(2));
    EXPECT_TRUE(s.to_ui(APPI_STK_END_SESSION_IND).empty());
    if (c.answered)
      s.ui(APPI_STK_DISPLAY_TEXT_RSP, {1, 0});
    else
      s.rig().run_for(board::from_s(301));
    EXPECT_EQ(s.to(SAP, MOBI_SAP_TERMINAL_RESPONSE_REQ).size(), 1u);
    EXPECT_EQ(s.to(STK, 0x148A).size(), 1u);  // MOBI_SAP_TERMINAL_RESPONSE_ERR
    EXPECT_EQ(s.to_ui(APPI_STK_END_SESSION_IND).size(), 1u);
    EXPECT_TRUE(s.sim().terminal_responses().empty());
    s.ui(APPI_STK_MENU_SELECTION_REQ, {1, 0});
    EXPECT_EQ(s.to_ui(APPI_STK_MENU_SELECTION_ERR).size(), 1u);
  }
}

// A card whose service table does not offer menu selection (service 27 not allocated and
// activated, GSM 11.11 10.3.7) gets no menu selection envelope: the user interface is refused.
TEST(StkSession, NoMenuSelectionWithoutTheCardsService) {
  Session s({"profile D0 15 81 03 01 25 00 82 02 81 82 85 04 4D 65 6E 75 8F 04 01 4F 6E 65"}, "", {}, "",
            "ff3fff0c3f0003f0300c0000f0");
  ASSERT_EQ(s.to_ui(APPI_STK_SETUP_MENU_IND).size(), 1u);
  s.ui(APPI_STK_SETUP_MENU_RSP, {1, 0, 0});
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  s.ui(APPI_STK_MENU_SELECTION_REQ, {1, 0});
  EXPECT_TRUE(s.sim().envelopes().empty());
  EXPECT_EQ(s.to_ui(APPI_STK_MENU_SELECTION_ERR).size(), 1u);
  EXPECT_TRUE(s.to_ui(APPI_STK_MENU_SELECTION_CNF).empty());
}

// Alpha identifiers go to the user interface as its texts (GSM 11.11 annex B): a UCS-2 title
// (coding 80, "Жук" 04 16 04 43 04 3A) in the applications' UCS-2 form {80, character count,
// the characters}; a title in the SIM's default alphabet in the handset's characters: its '@'
// (GSM 03.38 6.2.1: 00) is the handset's 0x80, which no longer ends the text.
TEST(StkSession, MenuTitlesAsTheUserInterfacesTexts) {
  struct Case {
    const char* what;
    std::string title;
    std::uint8_t alphabet;
    Bytes shown;
  } cases[] = {
      {"UCS-2", "80 04 16 04 43 04 3A", 2, {0x80, 3, 0x04, 0x16, 0x04, 0x43, 0x04, 0x3A}},
      {"default alphabet", "41 00 42", 1, {'A', 0x80, 'B'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes t = hex(c.title);
    char head[96];
    std::snprintf(head, sizeof head, "profile D0 %02X 81 03 01 25 00 82 02 81 82 85 %02X ",
                  static_cast<unsigned>(9 + 2 + t.size() + 6), static_cast<unsigned>(t.size()));
    Session s({head + c.title + " 8F 04 01 4F 6E 65"});
    const auto ind = s.to_ui(APPI_STK_SETUP_MENU_IND);
    ASSERT_EQ(ind.size(), 1u);
    const auto m = record_of<t_stk_AppiSelectItemInd>(ind[0]);
    EXPECT_EQ(m.s_Title.v_Presence, 1);
    EXPECT_EQ(m.s_Title.v_Alphabet, c.alphabet);
    EXPECT_EQ(Bytes(m.s_Title.a_AlphaId, m.s_Title.a_AlphaId + m.s_Title.v_Length), c.shown);
    ASSERT_NE(p_stk_ItemObjects, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p_stk_ItemObjects->p_Text), p_stk_ItemObjects->v_TextLength),
              "One");
  }
  // An item's text is an alpha identifier too (GSM 11.14 12.9): the same forms.
  Session s({"profile D0 1B 81 03 01 25 00 82 02 81 82 85 01 4D 8F 04 01 41 00 42 8F 07 02 80 04 16 04 43 FF"});
  ASSERT_EQ(s.to_ui(APPI_STK_SETUP_MENU_IND).size(), 1u);
  std::vector<std::pair<int, Bytes>> items;
  for (const t_stk_ItemObjects* i = p_stk_ItemObjects; i != nullptr; i = i->p_Next)
    items.emplace_back(i->v_Alphabet, Bytes(i->p_Text, i->p_Text + i->v_TextLength));
  EXPECT_EQ(items, (std::vector<std::pair<int, Bytes>>{{1, {'A', 0x80, 'B'}}, {2, {0x80, 2, 0x04, 0x16, 0x04, 0x43}}}));
}

TEST(StkSession, SetUpMenuWithAnEmptyItemRemovesTheMenu) {
  Session s({"profile D0 11 81 03 01 25 00 82 02 81 82 85 04 4D 65 6E 75 8F 00"});
  const auto ind = s.to_ui(APPI_STK_REMOVE_MENU_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(spv_at(ind[0], 0), 1);  // the command number
  EXPECT_TRUE(s.to_ui(APPI_STK_SETUP_MENU_IND).empty());
  EXPECT_TRUE(s.sim().terminal_responses().empty());
  s.ui(APPI_STK_REMOVE_MENU_RSP, {1, 0});
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 25 00", "01 00")));
}

TEST(StkSession, RefreshOfAFileGoesToTheAccessProcess) {
  // REFRESH file change notification (qualifier 1) of EF SMS 3F00/7F10/6F3C.
  Session s({"profile D0 12 81 03 01 01 01 82 02 81 82 92 07 01 3F 00 7F 10 6F 3C"});
  s.rig().run_for(board::from_s(10));  // the access process reads the file again
  const auto req = s.to(PROCESS_ACC, APPI_ACC_REFRESH_REQ);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(spv_at(req[0], 0), 1);  // type
  EXPECT_EQ(spv_at(req[0], 1), 1);  // one file
  EXPECT_EQ(s.to_ui(APPI_STK_REFRESH_IND).size(), 1u);
  // The user interface is told what is read again: {type, file count, the files' indexes}.
  const auto start = s.to_ui(APPI_STK_REFRESH_START_IND);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(spv_at(start[0], 0), 1);
  EXPECT_EQ(spv_at(start[0], 1), 1);
  EXPECT_EQ(spv_at(start[0], 2), spv_at(req[0], 2));
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 01 01", "01 00")));
}

// A file change of EF IMSI (3F00/7F20/6F07): the handset reads the whole start-up set of files
// again, more than the list named: "REFRESH performed with additional EFs read" (GSM 11.14
// 12.12: 03).
TEST(StkSession, RefreshOfTheImsiReadsMoreFiles) {
  Session s({"profile D0 12 81 03 01 01 01 82 02 81 82 92 07 01 3F 00 7F 20 6F 07"});
  s.rig().run_for(board::from_s(10));
  const auto req = s.to(PROCESS_ACC, APPI_ACC_REFRESH_REQ);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(spv_at(req[0], 2), UPV_EF_IMSI);
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 01 01", "01 03")));
}

}  // namespace

namespace {

TEST(StkSession, SelectItemAnswers) {
  // SELECT ITEM with help available (qualifier bit 7), items 1 "A" and 2 "B".
  const std::string cmd = "profile D0 11 81 03 01 24 80 82 02 81 82 8F 02 01 41 8F 02 02 42";
  struct Case {
    const char* what;
    Bytes rsp;  // command number, item, icon display, help request
    std::string response;
  } cases[] = {
      {"item 2 chosen", {1, 2, 0, 0}, tr("01 24 80", "01 00", "10 01 02")},
      {"help asked", {1, 1, 0, 1}, tr("01 24 80", "01 13")},
      {"icon not shown", {1, 1, 2, 0}, tr("01 24 80", "01 04", "10 01 01")},
  };
  for (const auto& c : cases) {
    Session s({cmd});
    const auto ind = s.to_ui(APPI_STK_SELECT_ITEM_IND);
    ASSERT_EQ(ind.size(), 1u) << c.what;
    const auto m = record_of<t_stk_AppiSelectItemInd>(ind[0]);
    EXPECT_EQ(m.v_HelpInfo, 1);
    EXPECT_EQ(m.v_NumberOfItem, 2);
    EXPECT_EQ(m.s_Title.v_Presence, 0);
    s.ui(APPI_STK_SELECT_ITEM_RSP, c.rsp);
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u) << c.what;
    EXPECT_EQ(s.sim().terminal_responses()[0], hex(c.response)) << c.what;
  }
}

TEST(StkSession, SwitchOffWhileTheUserIsAskedAnswersTheCommandAndTheAccessProcess) {
  Session s({"profile D0 11 81 03 01 21 80 82 02 81 02 8D 06 04 48 65 6C 6C 6F"});
  ASSERT_EQ(s.to_ui(APPI_STK_DISPLAY_TEXT_IND).size(), 1u);
  s.appi_send(MMI, PROCESS_ACC, APPI_ACC_SWITCH_OFF_REQ, {});
  s.rig().run_for(board::from_s(8));
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 21 80", "02 20 00")));
  EXPECT_EQ(s.to(PROCESS_ACC, APPI_ACC_DEACTIVATE_CARD_RSP).size(), 1u);
  EXPECT_EQ(s.to(MMI, APPI_ACC_SWITCH_OFF_CNF).size(), 1u);
}

TEST(StkSession, SmsPpDownloadAnsweredWithAnError) {
  Session s({});
  // The card answers the download with 9E 02 and two octets of its own (GSM 11.14 7.1.1).
  s.sim().envelope_answer = board::SimResponse{{0xAB, 0xCD}, 0x9E, 0x02};
  // Service centre +12, TPDU 04 02 ... (an SMS-DELIVER of 6 octets).
  s.appi_send(PROCESS_SPM, STK, APPI_SMS_PP_DATA_DOWNLOAD_IND, {2, 0x91, 0x21, 6, 0x04, 0x02, 0x81, 0x21, 0x7F, 0xF6});
  s.rig().run_for(board::from_s(2));
  ASSERT_EQ(s.sim().envelopes().size(), 1u);
  // D1: device identities network -> SIM, address, SMS TPDU.
  EXPECT_EQ(s.sim().envelopes()[0], hex("D1 10 02 02 83 81 06 02 91 21 0B 06 04 02 81 21 7F F6"));
  const auto rjt = s.to(PROCESS_SPM, APPI_SMS_PP_DATA_DOWNLOAD_RJT);
  ASSERT_EQ(rjt.size(), 1u);
  EXPECT_EQ(appi(rjt[0], 5), (Bytes{71, 17, 2, 0xAB, 0xCD}));
}

// The card refuses the download with an error (6F 00, technical problem, GSM 11.11 9.4.6): the
// SMS supervisor gets the card's status word 1 first, then the cause.
TEST(StkSession, SmsPpDownloadRefusedByTheCard) {
  Session s({});
  s.sim().envelope_answer = board::SimResponse{{}, 0x6F, 0x00};
  s.appi_send(PROCESS_SPM, STK, APPI_SMS_PP_DATA_DOWNLOAD_IND, {2, 0x91, 0x21, 6, 0x04, 0x02, 0x81, 0x21, 0x7F, 0xF6});
  s.rig().run_for(board::from_s(2));
  ASSERT_EQ(s.sim().envelopes().size(), 1u);
  const auto rjt = s.to(PROCESS_SPM, APPI_SMS_PP_DATA_DOWNLOAD_RJT);
  ASSERT_EQ(rjt.size(), 1u);
  EXPECT_EQ(spv_at(rjt[0], 0), 0x6F);
}

// Cell broadcast data download (GSM 11.14 7.1.2): the cell broadcast supervisor's page (88
// octets, GSM 03.41 9.3) goes to the card as envelope D2: device identities network -> SIM and
// the cell broadcast page object 0C of length 58; the card's 90 00 ends it with nothing sent.
TEST(StkSession, CellBroadcastPageDownloadedToTheCard) {
  Session s({});
  Bytes page(88, 0x0D);
  const Bytes head = {0x40, 0x10, 0x10, 0x01, 0xF6, 0x11};  // serial, identifier 0x1001, DCS, page 1 of 1
  std::copy(head.begin(), head.end(), page.begin());
  Bytes body = {88};
  body.insert(body.end(), page.begin(), page.end());
  s.appi_send(PROCESS_SPB, STK, APPI_CB_DOWNLOAD_IND, body);
  s.rig().run_for(board::from_s(2));
  ASSERT_EQ(s.sim().envelopes().size(), 1u);
  Bytes want = hex("D2 5E 02 02 83 81 0C 58");
  want.insert(want.end(), page.begin(), page.end());
  EXPECT_EQ(s.sim().envelopes()[0], want);
  // A page said longer than the message carries is cut to what came.
  s.appi_send(PROCESS_SPB, STK, APPI_CB_DOWNLOAD_IND, {200, 0x40, 0x10, 0x10, 0x01, 0xF6, 0x11});
  s.rig().run_for(board::from_s(2));
  ASSERT_EQ(s.sim().envelopes().size(), 2u);
  EXPECT_EQ(s.sim().envelopes()[1], hex("D2 0C 02 02 83 81 0C 06 40 10 10 01 F6 11"));
}

TEST(StkSession, EventListsAndTheUserActivityEvent) {
  struct Case {
    const char* what;
    std::string events;
    std::string response;
    bool activity_sent;  // a user-activity event then goes to the card
  } cases[] = {
      {"user activity", "04", tr("01 05 00", "01 00"), true},
      // Event 9 (data available) is not in the profile: nothing registered.
      {"call connected and data available", "01 09", tr("01 05 00", "01 30"), false},
      {"an unknown event", "04 0B", tr("01 05 00", "01 32"), false},
      {"an empty list", "", tr("01 05 00", "01 00"), false},
  };
  for (const auto& c : cases) {
    const std::string ev = nospace(c.events);
    const std::size_t n = ev.size() / 2;
    char head[96];
    std::snprintf(head, sizeof head, "profile D0 %02X 81 03 01 05 00 82 02 81 82 99 %02X ",
                  static_cast<unsigned>(11 + n) & 0xFF, static_cast<unsigned>(n) & 0xFF);
    Session s({head + ev});
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u) << c.what;
    EXPECT_EQ(s.sim().terminal_responses()[0], hex(c.response)) << c.what;
    s.ui(APPI_STK_USER_ACTIVITY_IND, {});
    s.ui(APPI_STK_USER_ACTIVITY_IND, {});  // one-shot: the second is not sent
    EXPECT_EQ(s.sim().envelopes().size(), c.activity_sent ? 1u : 0u) << c.what;
  }
}

// A SIM reset asked by REFRESH during a call: busy on a call, no reset.
TEST(StkSession, RefreshResetDuringACallIsRefused) {
  Session s({}, "", [] { a_spc_CallIdListStatus[0] = 2; });  // call 1 active
  s.sim().queue_proactive(hex("D0 09 81 03 01 01 04 82 02 81 82"));
  // The card offers it on its next command's 90 00 (another process's read).
  s.rig().send(PROCESS_SPP, SAP, MOBI_SAP_BINARY_READ_REQ, {UPV_EF_IMSI});
  s.rig().run_for(board::from_s(3));
  a_spc_CallIdListStatus[0] = 0;
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 01 04", "02 20 02")));
  EXPECT_TRUE(s.to(PROCESS_ACC, APPI_ACC_RESET_REQ).empty());
  EXPECT_TRUE(s.to_ui(APPI_STK_REFRESH_IND).empty());
}

// Bit 0 of block 0x0F07's first word: the test profile (no events: octets 5 and 6 zero).
TEST(StkSession, TheTestProfileOffersNoEvents) {
  Session s({"profile D0 0C 81 03 01 05 00 82 02 81 82 99 01 04"}, "", [] {
    u8* b = hfd2_30ReadBlockNameInRamImage(0x0F07);
    ASSERT_NE(b, nullptr);
    b[0] |= 1;
  });
  EXPECT_EQ(Bytes(a_upv_TerminalProfile, a_upv_TerminalProfile + 16),
            hex("DF FF FF FF 00 00 1F CC 50 00 00 00 00 00 00 00"));
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 05 00", "01 30")));
  // The parameter stays in the program's flash image: the next test gets the usual profile.
  hfd2_30ReadBlockNameInRamImage(0x0F07)[0] &= 0xFE;
}

TEST(StkSession, AnEventRefusedAsBusyWaitsForTheCard) {
  Session s({"profile D0 0C 81 03 01 05 00 82 02 81 82 99 01 04"});
  s.sim().envelope_answer = board::SimResponse{{}, 0x93, 0x00};
  s.ui(APPI_STK_USER_ACTIVITY_IND, {});
  EXPECT_EQ(s.to(SAP, MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ).size(), 1u);
  // A menu selection meanwhile waits; the next command the card ends with 90 00 (another
  // process's read) tells the toolkit the card is free: the event goes, then the selection.
  s.ui(APPI_STK_MENU_SELECTION_REQ, {1, 0});
  EXPECT_EQ(s.sim().envelopes().size(), 1u);
  s.rig().send(PROCESS_SPP, SAP, MOBI_SAP_BINARY_READ_REQ, {UPV_EF_IMSI});
  s.rig().run_for(board::from_s(3));
  const Bytes activity = hex("D6 07 19 01 04 02 02 82 81");
  ASSERT_EQ(s.sim().envelopes().size(), 3u);
  EXPECT_EQ(s.sim().envelopes()[0], activity);
  EXPECT_EQ(s.sim().envelopes()[1], activity);
  EXPECT_EQ(s.sim().envelopes()[2], hex("D3 07 02 02 01 81 10 01 01"));
  EXPECT_EQ(s.to_ui(APPI_STK_MENU_SELECTION_CNF).size(), 1u);
}

}  // namespace

namespace {

template <typename T>
Bytes record(const T& r) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  return Bytes(p, p + sizeof r);
}
Bytes input(const std::string& text, std::uint8_t help = 0) {
  t_stk_AppiGetInputRsp r{};
  r.s_Text.v_Alphabet = 4;
  r.s_Text.v_Length = static_cast<u16>(text.size());
  std::memcpy(r.s_Text.a_Text, text.data(), text.size());
  r.v_CommandNumber = 1;
  r.v_HelpRequest = help;
  return record(r);
}
Bytes key(std::uint8_t alphabet, std::uint8_t c, std::uint8_t help = 0) {
  return record(t_stk_AppiGetInkeyRsp{alphabet, {c, 0}, 1, 0, help});
}

TEST(StkSession, PlayToneAnsweredByTheUser) {
  // PLAY TONE: alpha "Ring", tone 0x10 (general beep), 5 seconds.
  Session s({"profile D0 16 81 03 01 20 00 82 02 81 03 85 04 52 69 6E 67 8E 01 10 84 02 01 05"});
  const auto ind = s.to_ui(APPI_STK_PLAY_TONE_IND);
  ASSERT_EQ(ind.size(), 1u);
  const auto t = record_of<t_stk_AppiPlayToneInd>(ind[0]);
  EXPECT_EQ(t.v_Tone, 0x10);
  EXPECT_EQ(t.v_Duration, 50u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.s_AlphaId.a_AlphaId), t.s_AlphaId.v_Length), "Ring");
  s.ui(APPI_STK_PLAY_TONE_RSP, {1, 0});
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 20 00", "01 00")));
}

TEST(StkSession, GetInkeyAndGetInput) {
  const std::string yesno = "profile D0 0F 81 03 01 22 04 82 02 81 82 8D 04 04 4F 6B 3F";
  const std::string digit = "profile D0 0F 81 03 01 22 00 82 02 81 82 8D 04 04 4E 72 3F";
  const std::string packed = "profile D0 12 81 03 01 23 09 82 02 81 82 8D 03 04 48 69 91 02 01 05";
  const std::string octets = "profile D0 12 81 03 01 23 01 82 02 81 82 8D 03 04 48 69 91 02 01 05";
  struct Case {
    const char* what;
    std::string command;
    std::uint16_t ind;       // to the user interface (0: none)
    std::uint8_t alphabet;   // the indication's response alphabet
    std::uint16_t rsp_type;  // the user's answer
    Bytes rsp;
    std::string response;
  } cases[] = {
      {"yes/no answered yes", yesno, APPI_STK_GET_INKEY_IND, 255, APPI_STK_GET_INKEY_RSP, key(255, 1),
       tr("01 22 04", "01 00", "0D 02 04 01")},
      {"a digit", digit, APPI_STK_GET_INKEY_IND, 4, APPI_STK_GET_INKEY_RSP, key(4, '5'),
       tr("01 22 00", "01 00", "0D 02 04 35")},
      {"help on a key", digit, APPI_STK_GET_INKEY_IND, 4, APPI_STK_GET_INKEY_RSP, key(4, 0, 1),
       tr("01 22 00", "01 13")},
      // "Hello" packed (GSM 03.38 6.1.2.1.1).
      {"packed input", packed, APPI_STK_GET_INPUT_IND, 4, APPI_STK_GET_INPUT_RSP, input("Hello"),
       tr("01 23 09", "01 00", "0D 06 00 C8 32 9B FD 06")},
      {"8-bit input", octets, APPI_STK_GET_INPUT_IND, 4, APPI_STK_GET_INPUT_RSP, input("12"),
       tr("01 23 01", "01 00", "0D 03 04 31 32")},
      // The handset's '@' (0x80) is the default alphabet's 00 (GSM 03.38 6.2.1).
      {"8-bit input of an at sign", octets, APPI_STK_GET_INPUT_IND, 4, APPI_STK_GET_INPUT_RSP, input("1\x80"),
       tr("01 23 01", "01 00", "0D 03 04 31 00")},
      {"help on input", octets, APPI_STK_GET_INPUT_IND, 4, APPI_STK_GET_INPUT_RSP, input("", 1),
       tr("01 23 01", "01 13")},
      {"input of no length",
       "profile D0 12 81 03 01 23 01 82 02 81 82 8D 03 04 48 69 91 02 00 00",
       0,
       0,
       0,
       {},
       tr("01 23 01", "02 20 00")},
      {"hidden characters",
       "profile D0 12 81 03 01 23 05 82 02 81 82 8D 03 04 48 69 91 02 01 05",
       0,
       0,
       0,
       {},
       tr("01 23 05", "01 30")},
  };
  for (const auto& c : cases) {
    Session s({c.command});
    if (c.ind != 0) {
      const auto ind = s.to_ui(c.ind);
      ASSERT_EQ(ind.size(), 1u) << c.what;
      EXPECT_EQ(spv_at(ind[0], 2), c.alphabet) << c.what;
      EXPECT_TRUE(s.sim().terminal_responses().empty()) << c.what;
      s.ui(c.rsp_type, c.rsp);
    }
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u) << c.what;
    EXPECT_EQ(s.sim().terminal_responses()[0], hex(c.response)) << c.what;
  }
}

}  // namespace

namespace {

// LAUNCH BROWSER (GSM 11.14 6.4.26) "Web": URL "http://x.y/", bearer GPRS (03), after a SET UP
// EVENT LIST of browser termination (event 8). The browser (the user interface's) opens it or
// is unavailable (cause select 178: launch browser generic error, additional information 2,
// GSM 11.14 12.12.13); its end goes to the card as the browser termination event (GSM 11.14
// 11.10: event list 08, device identities terminal -> SIM, browser termination cause).
TEST(StkSession, LaunchBrowserAndTheBrowsersEnd) {
  const std::string events = "profile D0 0C 81 03 01 05 00 82 02 81 82 99 01 08";
  const std::string browser =
      "response D0 1E 81 03 02 15 00 82 02 81 82 B1 0B 68 74 74 70 3A 2F 2F 78 2E 79 2F B2 01 03 85 03 57 65 62";
  struct Case {
    const char* what;
    std::uint16_t answer;
    Bytes body;
    std::string response;
  } cases[] = {
      {"opened", APPI_STK_LAUNCH_BROWSER_RSP, {2, 0, 0}, tr("02 15 00", "01 00")},
      {"browser unavailable", APPI_STK_COMMAND_RJT, {2, 178, 2}, tr("02 15 00", "02 26 02")},
  };
  for (const auto& c : cases) {
    Session s({events, browser});
    const auto ind = s.to_ui(APPI_STK_LAUNCH_BROWSER_IND);
    ASSERT_EQ(ind.size(), 1u) << c.what;
    const auto b = record_of<t_stk_AppiLaunchBrowserInd>(ind[0]);
    EXPECT_EQ(b.v_CommandNumber, 2);
    EXPECT_EQ(b.v_LaunchCondition, 0);  // launch if not already running
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.s_URL.a_Text), b.s_URL.v_Length), "http://x.y/");
    EXPECT_EQ(Bytes(b.p_Bearer, b.p_Bearer + 4), (Bytes{0x03, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.s_AlphaId.a_AlphaId), b.s_AlphaId.v_Length), "Web");
    EXPECT_EQ(b.s_GatewayIdentity.v_Alphabet, 255);  // no gateway given
    s.ui(c.answer, c.body);
    ASSERT_EQ(s.sim().terminal_responses().size(), 2u) << c.what;
    EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 05 00", "01 00"))) << c.what;
    EXPECT_EQ(s.sim().terminal_responses()[1], hex(c.response)) << c.what;
    s.ui(APPI_STK_WAP_BROWSER_DEACTIVATED_IND, {0});  // ended by the user
    ASSERT_EQ(s.sim().envelopes().size(), 1u) << c.what;
    EXPECT_EQ(s.sim().envelopes()[0], hex("D6 0A 19 01 08 02 02 82 81 34 01 00")) << c.what;
    if (!tshark::present()) continue;
    // etsi_cat reads the objects inside the command's BER-TLV (D0, length).
    const Bytes cmd = hex(nospace(browser.substr(9)));
    const std::string out = tshark::read_pdus({Bytes(cmd.begin() + 2, cmd.end()), hex(c.response)}, "etsi_cat",
                                              "-T fields -e etsi_cat.comp_tlv.cmd_type -e _ws.malformed");
    EXPECT_EQ(out, "0x15\t\n0x15\t\n") << c.what;
  }
}

// PROVIDE LOCAL INFORMATION through the phone-parameters supervisor: the language in use (the
// card's EF LP names German first, GSM 03.38 language code 0) as its ISO 639 letters "de"
// (GSM 11.14 12.45); network measurements without a registration: terminal currently unable,
// no service (0x20/4).
TEST(StkSession, LocalInformationFromThePhoneParameters) {
  const std::string lp =
      "ef 3f00/7f20/6f05 transparent read=always update=chv1 increase=never invalidate=adm rehabilitate=adm "
      "data=0001ff\n";
  struct Case {
    const char* what;
    std::string command;
    std::string response;
  } cases[] = {
      {"language", "profile D0 09 81 03 01 26 04 82 02 81 82", tr("01 26 04", "01 00", "2D 02 64 65")},
      {"measurements", "profile D0 09 81 03 01 26 02 82 02 81 82", tr("01 26 02", "02 20 04")},
      // Timing advance (GSM 11.14 12.46, 0-63) before any channel: RR knows none, terminal currently unable.
      {"timing advance unknown", "profile D0 09 81 03 01 26 05 82 02 81 82", tr("01 26 05", "02 20 00")},
  };
  for (const auto& c : cases) {
    Session s({c.command}, "", {}, lp);
    s.rig().run_for(board::from_s(3));
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u) << c.what;
    EXPECT_EQ(s.sim().terminal_responses()[0], hex(c.response)) << c.what;
  }
}

// PROVIDE LOCAL INFORMATION of date, time and time zone (qualifier 3) from the clock process:
// the clock set to 2026-12-20 07:30 answers, and the date-time object (GSM 11.14 12.39) holds
// year, month, day, hour, minute and second as the service centre time stamp's semi-octets
// (GSM 03.40 9.2.3.11, the first digit low): 62 21 02 70 03 00, the time zone unknown (FF).
TEST(StkSession, LocalInformationDateAndTimeFromTheClock) {
  // The PMU's counter (seconds from 2007-01-01 00:00 UTC) holds the time before the handset starts.
  std::tm t{}, e{};
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 20, t.tm_hour = 7, t.tm_min = 30;
  e.tm_year = 107, e.tm_mday = 1;
  const auto counter = static_cast<std::uint32_t>(timegm(&t) - timegm(&e));
  Session s({"profile D0 09 81 03 01 26 03 82 02 81 82"}, "",
            [counter] { board::i2c_board().pmu.set_rtc_seconds(counter); });
  // The clock keeps requests until the environment manager has started it (this rig has no
  // environment manager of its own): the toolkit's request is answered then.
  EXPECT_TRUE(s.sim().terminal_responses().empty());
  s.rig().send(ENV, PROCESS_CLK, HCL_CLK_INIT_REQ, {1});
  s.rig().run_for(board::from_s(3));
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 26 03", "01 00", "26 07 62 21 02 70 03 00 FF")));
}

// SET UP EVENT LIST of language selection (event 7): the language in use is asked from the
// phone-parameters supervisor (the card's EF LP: German first); a report of another language
// (English, GSM 03.38 code 1) is the event (GSM 11.14 11.8: event list 07, device identities
// terminal -> SIM, language "en"), the same language again is none.
TEST(StkSession, LanguageSelectionEvent) {
  const std::string lp =
      "ef 3f00/7f20/6f05 transparent read=always update=chv1 increase=never invalidate=adm rehabilitate=adm "
      "data=0001ff\n";
  Session s({"profile D0 0C 81 03 01 05 00 82 02 81 82 99 01 07"}, "", {}, lp);
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 05 00", "01 00")));
  EXPECT_EQ(s.to(PROCESS_SPP, APPI_PAP_READ_LANGUAGE_REQ).size(), 1u);
  s.appi_send(PROCESS_SPP, STK, APPI_PAP_SAVE_LANGUAGE_IND, {1, 0});  // still German
  s.rig().run_for(board::from_s(2));
  EXPECT_TRUE(s.sim().envelopes().empty());
  s.appi_send(PROCESS_SPP, STK, APPI_PAP_SAVE_LANGUAGE_IND, {1, 1});
  s.rig().run_for(board::from_s(2));
  s.appi_send(PROCESS_SPP, STK, APPI_PAP_READ_LANGUAGE_IND, {1, 1});
  s.rig().run_for(board::from_s(2));
  ASSERT_EQ(s.sim().envelopes().size(), 1u);
  EXPECT_EQ(s.sim().envelopes()[0], hex("D6 0B 19 01 07 02 02 82 81 2D 02 65 6E"));
}

}  // namespace

namespace {

// DISPLAY TEXT "Hello" as command `number` (hex), cleared by the user (GSM 11.14 6.6.1).
std::string display(const std::string& number) {
  return "D0 11 81 03 " + number + " 21 80 82 02 81 02 8D 06 04 48 65 6C 6C 6F";
}

// An event envelope that goes while DISPLAY TEXT waits for the user: the user's answer comes
// while the card still has the envelope, and the command gets its one terminal response
// whatever the card answers the envelope (90 00, or 6F 00 technical problem: an error).
// User activity (GSM 11.14 11.5): event list 04, device identities terminal -> SIM; call connected
// (11.2) of the handset's own call (transaction identifier 0): network -> SIM, TI flag set (80).
TEST(StkSession, AnEventWhileDisplayTextWaitsLosesNoAnswer) {
  struct Case {
    const char* what;
    std::string event;
    std::uint8_t from;
    std::uint16_t ind;
    Bytes body;
    std::uint8_t sw1;
    std::string envelope;
  } cases[] = {
      {"user activity, accepted", "04", MMI, APPI_STK_USER_ACTIVITY_IND, {}, 0x90, "D6 07 19 01 04 02 02 82 81"},
      {"user activity, an error", "04", MMI, APPI_STK_USER_ACTIVITY_IND, {}, 0x6F, "D6 07 19 01 04 02 02 82 81"},
      {"call connected, accepted",
       "01",
       PROCESS_SPC,
       APPI_CALL_CONNECT_NOTIFICATION_IND,
       {0},
       0x90,
       "D6 0A 19 01 01 02 02 83 81 1C 01 80"},
      {"call connected, an error",
       "01",
       PROCESS_SPC,
       APPI_CALL_CONNECT_NOTIFICATION_IND,
       {0},
       0x6F,
       "D6 0A 19 01 01 02 02 83 81 1C 01 80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s({"profile D0 0C 81 03 01 05 00 82 02 81 82 99 01 " + c.event, "response " + display("02")});
    ASSERT_EQ(s.to_ui(APPI_STK_DISPLAY_TEXT_IND).size(), 1u);
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    s.sim().envelope_answer = board::SimResponse{{}, c.sw1, 0x00};
    // Both in the toolkit's mailbox at once: the answer is taken while the envelope is at the card.
    s.appi_send(c.from, STK, c.ind, c.body);
    s.appi_send(MMI, STK, APPI_STK_DISPLAY_TEXT_RSP, {2, 0});
    s.rig().run_for(board::from_s(5));
    ASSERT_EQ(s.sim().envelopes().size(), 1u);
    EXPECT_EQ(s.sim().envelopes()[0], hex(c.envelope));
    ASSERT_EQ(s.sim().terminal_responses().size(), 2u);
    EXPECT_EQ(s.sim().terminal_responses()[1], hex(tr("02 21 80", "01 00")));
  }
}

// Five location status events (GSM 11.14 11.4, limited service each time) while the card
// answers the first 93 00 (toolkit busy): all five wait and go, in order, once the card is free.
TEST(StkSession, FiveQueuedEventsAllReachTheCard) {
  Session s({"profile D0 0C 81 03 01 05 00 82 02 81 82 99 01 03"});
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 05 00", "01 00")));
  s.sim().envelope_answer = board::SimResponse{{}, 0x93, 0x00};
  // APPI_NET_LOCAL_INFO_IND: MCC, MNC, LAC, cell identity, registration state 1 (limited).
  for (int i = 0; i < 5; ++i) {
    s.appi_send(PROCESS_SPN, STK, 0x2C53, {0x62, 0x02, 0x01, 0x00, 0x12, 0x34, static_cast<std::uint8_t>(i), 0, 1});
    s.rig().run_for(board::from_s(1));
  }
  ASSERT_EQ(s.sim().envelopes().size(), 1u);  // the first, refused; the others wait behind it
  EXPECT_EQ(s.to(SAP, MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ).size(), 1u);
  // The next command the card ends with 90 00 (another process's read): the card is free.
  s.rig().send(PROCESS_SPP, SAP, MOBI_SAP_BINARY_READ_REQ, {UPV_EF_IMSI});
  s.rig().run_for(board::from_s(5));
  const Bytes limited = hex("D6 0A 19 01 03 02 02 82 81 1B 01 01");
  ASSERT_EQ(s.sim().envelopes().size(), 6u);
  for (const Bytes& e : s.sim().envelopes()) EXPECT_EQ(e, limited);
}

// GET INPUT of 0 to 5 characters answered with nothing: the text string object is empty
// (GSM 11.14 12.15: "0D 00", no coding scheme) unless the configuration (block 0x0700) asks
// for the coding scheme octet alone.
TEST(StkSession, AnEmptyInputIsAnEmptyTextString) {
  Session s({"profile D0 12 81 03 01 23 01 82 02 81 82 8D 03 04 48 69 91 02 00 05"});
  ASSERT_EQ(s.to_ui(APPI_STK_GET_INPUT_IND).size(), 1u);
  t_stk_AppiGetInputRsp r{};
  r.s_Text.v_Alphabet = 4;
  r.v_CommandNumber = 1;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  s.ui(APPI_STK_GET_INPUT_RSP, Bytes(p, p + sizeof r));
  ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
  EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 23 01", "01 00", "0D 00")));
}

// REFRESH (GSM 11.14 6.4.7) of each qualifier between two DISPLAY TEXT: the access process reads
// the card again (for 2 and 3 it runs the toolkit's start-up again while the toolkit waits for
// it), the REFRESH gets its one terminal response (none for a SIM reset, which the card sees as
// its reset) and the card's next command is fetched and shown.
TEST(StkSession, RefreshOfEachQualifierThenTheNextCommand) {
  const std::string files = " 92 07 01 3F 00 7F 10 6F 3C";  // EF SMS
  struct Case {
    const char* what;
    std::string refresh;
    std::string response;  // empty: none (SIM reset)
  } cases[] = {
      {"SIM initialization and full file change", "D0 09 81 03 02 01 00 82 02 81 82", tr("02 01 00", "01 00")},
      {"file change", "D0 12 81 03 02 01 01 82 02 81 82" + files, tr("02 01 01", "01 00")},
      {"SIM initialization and file change", "D0 12 81 03 02 01 02 82 02 81 82" + files, tr("02 01 02", "01 00")},
      {"SIM initialization", "D0 09 81 03 02 01 03 82 02 81 82", tr("02 01 03", "01 00")},
      {"SIM reset", "D0 09 81 03 02 01 04 82 02 81 82", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool reset = c.response.empty();
    Session s(
        {"profile " + display("01"), "response " + c.refresh, (reset ? "profile " : "response ") + display("03")});
    ASSERT_EQ(s.to_ui(APPI_STK_DISPLAY_TEXT_IND).size(), 1u);
    s.ui(APPI_STK_DISPLAY_TEXT_RSP, {1, 0});
    s.rig().run_for(board::from_s(30));
    EXPECT_EQ(s.to(PROCESS_ACC, reset ? APPI_ACC_RESET_REQ : APPI_ACC_REFRESH_REQ).size(), 1u);
    EXPECT_EQ(s.to(STK, reset ? APPI_ACC_RESET_CNF : APPI_ACC_REFRESH_CNF).size(), 1u);
    EXPECT_EQ(s.to_ui(APPI_STK_REFRESH_CNF).size(), 1u);
    const auto& rsp = s.sim().terminal_responses();
    ASSERT_EQ(rsp.size(), reset ? 1u : 2u);
    EXPECT_EQ(rsp[0], hex(tr("01 21 80", "01 00")));
    if (!reset) {
      EXPECT_EQ(rsp[1], hex(c.response));
    }
    const auto shown = s.to_ui(APPI_STK_DISPLAY_TEXT_IND);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(spv_at(shown[1], 0), 3);  // the command number
    s.ui(APPI_STK_DISPLAY_TEXT_RSP, {3, 0});
    ASSERT_EQ(rsp.size(), reset ? 2u : 3u);
    EXPECT_EQ(rsp.back(), hex(tr("03 21 80", "01 00")));
  }
}

// A command whose wait never ends gets its terminal response within 300 s: DISPLAY TEXT the user
// interface never answers, PROVIDE LOCAL INFORMATION of the date from a clock that is never
// started (it keeps the request): terminal currently unable, no specific cause (GSM 11.14 12.12:
// 20 00). A late answer then answers nothing; the card's next command is fetched.
TEST(StkSession, AWaitThatNeverEndsIsAnswered) {
  struct Case {
    const char* what;
    std::string command;
    std::string details;
  } cases[] = {
      {"the user interface", display("01"), "01 21 80"},
      {"the clock", "D0 09 81 03 01 26 03 82 02 81 82", "01 26 03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s({"profile " + c.command, "response " + display("02")});
    s.rig().run_for(board::from_s(200));
    EXPECT_TRUE(s.sim().terminal_responses().empty());
    s.rig().run_for(board::from_s(110));
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr(c.details, "02 20 00")));
    s.ui(APPI_STK_DISPLAY_TEXT_RSP, {1, 0});  // late: for no command
    const auto shown = s.to_ui(APPI_STK_DISPLAY_TEXT_IND);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(spv_at(shown.back(), 0), 2);  // the next command
    EXPECT_EQ(s.sim().terminal_responses().size(), 1u);
  }
}

// A file list that does not hold together (GSM 11.14 12.18): more files announced than paths
// given, or a path cut short: command data not understood (0x32), nothing read again.
TEST(StkSession, AMalformedRefreshIsRefused) {
  struct Case {
    const char* what;
    std::string command;
  } cases[] = {
      {"255 files announced, one path", "D0 12 81 03 01 01 01 82 02 81 82 92 07 FF 3F 00 7F 10 6F 3C"},
      {"a path cut short", "D0 10 81 03 01 01 01 82 02 81 82 92 05 01 3F 00 7F 10"},
      {"a path not from the MF", "D0 0E 81 03 01 01 01 82 02 81 82 92 03 01 6F 3C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s({"profile " + c.command});
    ASSERT_EQ(s.sim().terminal_responses().size(), 1u);
    EXPECT_EQ(s.sim().terminal_responses()[0], hex(tr("01 01 01", "01 32")));
    EXPECT_TRUE(s.to(PROCESS_ACC, APPI_ACC_REFRESH_REQ).empty());
  }
}

}  // namespace
