// MM as a process: its state tables run by the kernel's dispatcher in task 7,
// a test task playing the peers (network supervisor, RR, GMM and the SIM
// access process). The SIM access process's part is played against the card
// model: each read of an MM file index becomes the GSM 11.11 commands (VERIFY
// CHV, SELECT of MF, DF GSM and the EF, GET RESPONSE, READ BINARY) on the
// default test card, so MM reads what the card holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "accessi.h"
#include "board/sim_card.h"
#include "din3def.h"
#include "error_probe.h"
#include "gsm_auth_peer.h"
#include "kernel_harness.h"
#include "mm_process_rig.h"
#include "l23gmm.h"
#include "l23guf.h"
#include "l23mm.h"
#include "mma_proc.h"
#include "l23rrm.h"
#include "rtkconf.h"
#include "tshark.h"

extern "C" {
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

namespace {

using namespace mm_proc;

// Sends the registration request with its seven values in the order the message takes them; each
// is a bare {number, pointer, length} triple, so a swapped pair still compiles and changes the
// meaning. Only the first value varies. The tests below show its effect: 1 starts the reading of
// the SIM files, while 0 and 2 lead straight to RR_ACT_REQ with an empty IMSI. The IMSI goes in as
// kCardImsi because the RR_ACT_REQ check later compares against the same bytes.
void Register(u8 requested) {
  const V manual = {0, 0, 0};
  SendCapi(CAPI_REG_REGISTRATION_REQ, {{requested, nullptr, 0},
                                       {0, nullptr, 0},
                                       {2, nullptr, 0},
                                       {0, nullptr, 0},
                                       {0, nullptr, 0},
                                       {0, kCardImsi.data(), static_cast<u16>(kCardImsi.size())},
                                       {0, manual.data(), 3}});
}

// ---- The SIM access process's part, on the card model ------------------------------------------

// MM's file indexes and their elementary files in DF GSM (GSM 11.11 10.3).
const std::map<u8, u16> kEfOfIndex = {
    {MMA_FILE_PLMNSEL, 0x6F30}, {MMA_FILE_KC, 0x6F20},    {MMA_FILE_HPLMN, 0x6F31}, {MMA_FILE_BCCH, 0x6F74},
    {MMA_FILE_ACC, 0x6F78},     {MMA_FILE_FPLMN, 0x6F7B}, {MMA_FILE_LOCI, 0x6F7E},
};

// One test card and a log of the files asked of it. The card keeps its selected directory, its CHV
// status and whatever UPDATE BINARY wrote, so the tests build a new Card inside each run rather
// than sharing one between cases.
struct Card {
  board::SimFiles files;
  std::vector<u16> selected;  // EF identifiers selected, in order
  explicit Card(const std::string& profile) {
    // EXPECT and not ASSERT: GoogleTest's fatal checks need a function returning void and cannot
    // be used in a constructor. A profile that does not load is therefore reported here, and the
    // test runs on with the card as it is.
    EXPECT_TRUE(files.load_text(profile, nullptr));
    // The reset has to come before VERIFY CHV, since in GSM 11.11 a reset ends the rights a
    // verified CHV has given.
    files.reset();
    // VERIFY CHV1 "1234" (GSM 11.11 9.2.9), as the SIM's PIN was entered at start.
    board::SimApdu verify{0xA0, 0x20, 0x00, 0x01, 0x08, {'1', '2', '3', '4', 0xFF, 0xFF, 0xFF, 0xFF}};
    // 0x90 is the normal ending. Without it the files with read condition chv1 would be refused,
    // and the courses below would show "!" after indexes that are meant to be answered.
    EXPECT_EQ(files.execute(verify).sw1, 0x90);
  }
  // SELECT takes the two-octet identifier high octet first, for example 0x6F7E as 6F 7E. Success
  // is 9F xx and not 90 00: xx is the number of octets that GET RESPONSE can then fetch, which is
  // why the callers test sw1 for 0x9F and Read passes sw2 on.
  board::SimResponse Select(u16 fid) {
    return files.execute({0xA0, 0xA4, 0x00, 0x00, 0x02, {static_cast<u8>(fid >> 8), static_cast<u8>(fid)}});
  }
  // The file's contents by GSM 11.11 commands, or nothing when the card refuses.
  std::optional<V> Read(u16 fid) {
    // Logged before any command is sent, so a file the card refuses is in the list as well. An
    // index without an entry in kEfOfIndex never gets here and leaves no trace in the log.
    selected.push_back(fid);
    // The path starts at the MF each time, so the result does not depend on which directory or
    // file the previous read left selected.
    if (Select(0x3F00).sw1 != 0x9F || Select(0x7F20).sw1 != 0x9F) return std::nullopt;
    const board::SimResponse sel = Select(fid);
    if (sel.sw1 != 0x9F) return std::nullopt;
    // SELECT has only announced the file's header; its sw2 is the length to ask for. The file size
    // stands in octets 3 and 4 of that header, hence the check for at least four octets before
    // they are used.
    const board::SimResponse rsp = files.execute({0xA0, 0xC0, 0x00, 0x00, sel.sw2, {}});
    if (rsp.sw1 != 0x90 || rsp.data.size() < 4) return std::nullopt;
    // READ BINARY has a single length octet, so only the low octet of the size is kept. EF LOCI
    // with the size octets 00 0B gives 11. A size of 256 would give 0, which GSM 11.11 defines as
    // a request for 256 octets.
    const u8 size = static_cast<u8>(((rsp.data[2] << 8) | rsp.data[3]) & 0xFF);
    const board::SimResponse data = files.execute({0xA0, 0xB0, 0x00, 0x00, size, {}});
    // This is where a read condition such as adm takes effect: SELECT and GET RESPONSE still
    // succeed on such a file, and the refusal comes as another status word to READ BINARY. The
    // caller sees the same empty result as for a missing file.
    if (data.sw1 != 0x90) return std::nullopt;
    return V(data.data.begin(), data.data.end());
  }
};

// Answers MM's SIM reads from the card until MM asks no more; returns the
// course: each answered index ("!" after a refused one) followed by what else
// MM sent in answer to it.
std::string Serve(Card& card, std::vector<Sent>* others) {
  // The words are put together per batch: first what MM sent besides the read, then the index
  // being answered. In " 57 ACT 51" the RR_ACT_REQ was in the batch that followed the answer for
  // 57 and also held the read of 51. The order of a read and the other messages within one batch
  // is not visible in the course.
  std::string course;
  for (;;) {
    auto sent = TakeSent();
    // -1 stands for no read in this batch. It is an int because every value of the index octet, 0
    // included, could be an index.
    int read = -1;
    for (const Sent& s : sent) {
      if (s.to == PROCESS_SAP && s.op == MOBI_SAP_BINARY_READ_REQ) {
        // MM is expected to wait for each answer before the next read. With two reads in a batch
        // only the later would be answered, so the expectation reports that instead of letting the
        // course look merely short.
        EXPECT_EQ(read, -1) << "one read at a time";
        read = s.body.at(0);
        continue;
      }
      // Operations without a word of their own appear as "op" and their decimal number, so an
      // unforeseen message makes the course differ instead of going unnoticed. The refresh tests
      // use this on purpose, with op4147 and with the number of RR_DEACT_REQ.
      course += s.op == RR_ACT_REQ                        ? " ACT"
                : s.op == CAPI_REG_START_REGISTRATION_IND ? " START"
                : s.op == CAPI_REG_SIM_ERROR_IND          ? " SIMERR"
                                                          : " op" + std::to_string(s.op);
      if (others != nullptr) others->push_back(s);
    }
    // A batch without a read ends the service. Its other messages have already been added, so the
    // course includes what MM sent after the last answer, such as the closing " START".
    if (read < 0) return course;
    const u8 index = static_cast<u8>(read);
    std::optional<V> data;
    // An index with no entry in the table leaves data empty and is answered like a refused file.
    // Index 69 takes this way and shows as "69!".
    if (auto ef = kEfOfIndex.find(index); ef != kEfOfIndex.end()) data = card.Read(ef->second);
    course += " " + std::to_string(index);
    if (data) {
      // The confirmation is the index, the length in two octets with the high one first, then the
      // contents. LOCI with its 11 octets gives 57, 0, 11 and the data, 14 octets in all.
      V body(3 + data->size());
      body[0] = index;
      body[1] = static_cast<u8>(data->size() >> 8);
      body[2] = static_cast<u8>(data->size());
      for (std::size_t i = 0; i < data->size(); ++i) body[3 + i] = (*data)[i];
      Send(PROCESS_SAP, MOBI_SAP_BINARY_READ_CNF, body);
    } else {
      course += "!";
      // The error carries the index and three zero octets. The access class test relies on exactly
      // these four, because MM hands them on to the supervisor unchanged.
      Send(PROCESS_SAP, MOBI_SAP_BINARY_READ_ERR, {index, 0, 0, 0});
    }
  }
}

// The default card with one file's statement changed.
std::string Profile(const std::string& ef, const std::string& replacement) {
  std::string p = board::SimFiles::default_profile();
  // The key ends in a space so that it matches the whole file name and not the beginning of a
  // longer one. Names are written as in the profile text, with lower-case hex digits.
  const std::string key = "3f00/7f20/" + ef + " ";
  const auto at = p.find(key);
  EXPECT_NE(at, std::string::npos);
  const auto end = p.find('\n', at);
  // When the statement is in the first line, rfind finds no line break and returns npos; adding 1
  // wraps that to 0, the start of the text.
  const auto line_start = p.rfind('\n', at) + 1;
  // The count stops before the line break, so the other statements keep their lines. An empty
  // replacement leaves an empty line, and the card then has no statement for that file.
  p.replace(line_start, end - line_start, replacement.empty() ? "" : "ef 3f00/7f20/" + ef + " " + replacement);
  return p;
}

// Reads the body in place as the request structure. The caller must have made sure that the
// operation is RR_ACT_REQ, and the reference lasts only as long as the Sent object it was taken
// from.
const T_rr_act_req& ActReq(const Sent& s) { return *reinterpret_cast<const T_rr_act_req*>(s.body.data()); }

// ---- Start and SIM reading -------------------------------------------------------------------

TEST(MmStart, RegistrationReadsTheCardsFilesInOrderThenAsksRrAndTellsTheSupervisor) {
  // The course and the list of EFs check two sides of the same reading: the course shows what MM
  // asked and how it went on, the list shows which files the card was really asked to select.
  struct Case {
    const char* name;
    std::string profile;
    std::string course;
    std::vector<u16> efs;  // GSM 11.11 EF identifiers read
    u8 hplmn_period;
    V access;
  };
  // One list serves all the cases because refused files are logged too. It lines up with the
  // course as 54, 55, 57, 51, 56, 27 and 52; index 69 has no file on this card and is missing from
  // it.
  const std::vector<u16> all = {0x6F74, 0x6F78, 0x6F7E, 0x6F20, 0x6F7B, 0x6F30, 0x6F31};
  // ACT follows 57 in each course: MM asks RR as soon as LOCI is answered or refused and reads the
  // remaining files while RR searches. In the first three cases 6F31 is left as the default card
  // has it, holding 05, so the period is 5; the last case puts 0a there and expects 10.
  const Case cases[] = {
      // The default card has no acting HPLMN: MM's read of 69 is refused and skipped.
      {"default card", board::SimFiles::default_profile(), " 54 55 69! 57 ACT 51 56 27 52 START", all, 5, {0x00, 0x02}},
      // LOCI that may not be read: its default, and RR is asked at once.
      {"LOCI refused",
       Profile("6f7e",
               "transparent read=adm update=adm increase=never invalidate=adm rehabilitate=adm "
               "data=ffffffff00f110fffeff01"),
       " 54 55 69! 57! ACT 51 56 27 52 START",
       all,
       5,
       {0x00, 0x02}},
      // Without the search period file the period is 5; BCCH refused takes its default.
      {"no HPLMN period, BCCH refused",
       Profile("6f74", "transparent read=never update=always increase=never invalidate=adm rehabilitate=adm data=" +
                           std::string(32, '0')) +
           "",
       " 54! 55 69! 57 ACT 51 56 27 52 START",
       all,
       5,
       {0x00, 0x02}},
      {"period 10 on the card",
       Profile("6f31", "transparent read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm data=0a"),
       " 54 55 69! 57 ACT 51 56 27 52 START",
       all,
       10,
       {0x00, 0x02}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      Card card(c.profile);
      Register(1);  // circuit-switched registration
      // MM is in the reading state at once, with its first read request still waiting in the
      // peers' mailbox. Serve picks that request up; taking the messages here would lose it.
      EXPECT_EQ(State(), s_mm_UpdinfReading);
      std::vector<Sent> others;
      EXPECT_EQ(Serve(card, &others), c.course);
      EXPECT_EQ(card.selected, c.efs);
      // The reading is over but RR has not answered yet, so MM rests in the state that waits for
      // the activation of a registration.
      EXPECT_EQ(State(), s_mm_WaitRrActiveReg);
      EXPECT_EQ(v_mma_TimerHplmn, c.hplmn_period);
      for (const Sent& s : others) {
        if (s.op == RR_ACT_REQ) {
          ASSERT_EQ(s.to, PROCESS_RR);
          const T_rr_act_req& r = ActReq(s);
          EXPECT_EQ(V(r.imsi.imsi_con, r.imsi.imsi_con + r.imsi.length), kCardImsi);
          // LOCI's LAC FFFE (deleted) leaves the home PLMN's LAI: RR looks there.
          EXPECT_EQ(V(r.sel_plmn, r.sel_plmn + 3), kCardHome);
          EXPECT_EQ(V(r.ms_access_control_class, r.ms_access_control_class + 2), c.access);
        }
        if (s.op == CAPI_REG_START_REGISTRATION_IND) {
          EXPECT_EQ(s.to, PROCESS_SPN);
          EXPECT_EQ(s.body.at(0), 0) << "registration started, not refused";
        }
      }
      // Refused files are an expected outcome at the start: MM takes its defaults and must not
      // file an error report for them.
      EXPECT_TRUE(g_nonBlocking.empty());
    });
  }
}

// Unlike BCCH, LOCI and index 69, whose refusal is bridged by a default or skipped, the access
// class file is needed. MM forwards the error and asks for nothing more, so Serve ends after "
// 55!" and no RR_ACT_REQ appears. The state stays at the reading.
TEST(MmStart, RefusedAccessClassesGoToTheSupervisorAndEndTheReading) {
  RunMm([] {
    Card card(
        Profile("6f78", "transparent read=adm update=adm increase=never invalidate=adm rehabilitate=adm data=0002"));
    Register(1);
    std::vector<Sent> others;
    EXPECT_EQ(Serve(card, &others), " 54 55! SIMERR");
    // Fatal, because the next lines index the first element and would read past an empty vector.
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].to, PROCESS_SPN);
    EXPECT_EQ(others[0].body, (V{MMA_FILE_ACC, 0, 0, 0})) << "the SIM error as MM received it";
    EXPECT_EQ(State(), s_mm_UpdinfReading);
  });
}

TEST(MmStart, EmergencyOnlyRegistrationReadsNoFile) {
  for (u8 requested : {0, 2}) {
    SCOPED_TRACE(requested);
    RunMm([&] {
      Register(requested);
      const auto sent = TakeSent();
      // Comparing the whole list also proves that no SIM read was asked for. The state reached is
      // s_mm_WaitRrActiv, the wait without registration, and not s_mm_WaitRrActiveReg.
      ASSERT_EQ(Ops(sent), std::vector<u16>{RR_ACT_REQ});
      const T_rr_act_req& r = ActReq(sent[0]);
      EXPECT_EQ(r.imsi.length, 0);
      EXPECT_EQ(V(r.sel_plmn, r.sel_plmn + 3), V(3, 0)) << "limited service: no PLMN";
      EXPECT_EQ(State(), s_mm_WaitRrActiv);
    });
  }
}

// Sends SIM answers that match no outstanding request, first while the reading is waiting for BCCH
// and then after it has ended. Neither kind may be stored, move the reading on or change the
// state.
TEST(MmStart, AnswersMmDoesNotAwaitAreReportedAndDropped) {
  RunMm([] {
    Card card(board::SimFiles::default_profile());
    Register(1);
    // A late answer during the reading (LOCI while BCCH is awaited) and after it.
    Send(PROCESS_SAP, MOBI_SAP_BINARY_READ_CNF, {MMA_FILE_LOCI, 0, 1, 0x00});
    // 99 is no index MM reads. The error must neither count as the refusal of BCCH nor start the
    // next read.
    Send(PROCESS_SAP, MOBI_SAP_BINARY_READ_ERR, {99, 0, 0, 0});
    EXPECT_EQ(State(), s_mm_UpdinfReading);
    // Serve still finds the first read request unanswered and takes the reading to its end, which
    // shows that the two stray answers did not use it up.
    Serve(card, nullptr);
    EXPECT_EQ(State(), s_mm_WaitRrActiveReg);
    // The search period 0x07 differs from the card's 05, so if MM stored this late answer the
    // check of v_mma_TimerHplmn below would find 7.
    Send(PROCESS_SAP, MOBI_SAP_BINARY_READ_CNF, {MMA_FILE_HPLMN, 0, 1, 0x07});
    Send(PROCESS_SAP, MOBI_SAP_BINARY_READ_ERR, {MMA_FILE_KC});
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(v_mma_TimerHplmn, 5);
    EXPECT_EQ(State(), s_mm_WaitRrActiveReg);
  });
  // Four stray answers, four reports in order. Both errors use the same code with the index in the
  // low octet: 0x0D0A0D00 + 99 is 0x0D0A0D63. The confirmation during the reading has a code of
  // its own, while the one after it is an unexpected event of state index 15: 0x0D800000 +
  // 0x000F0000 + the operation.
  EXPECT_EQ(g_nonBlocking,
            (std::vector<u32>{0x0D1F0500u + MMA_FILE_LOCI, 0x0D0A0D00u + 99,
                              0x0D800000u + (15u << 16) + MOBI_SAP_BINARY_READ_CNF, 0x0D0A0D00u + MMA_FILE_KC}));
}

// ---- The process frame --------------------------------------------------------------------------

TEST(MmFrame, InitialStateAnswersIgnoresSavesAndReports) {
  // Covers the three ways the initial state treats an event it does not act on: dropped without a
  // report, reported as unexpected, or saved for a later state.
  RunMm([] {
    // A deregistration before any registration is answered at once.
    SendCapi(CAPI_REG_DEREGISTRATION_REQ, {{0, nullptr, 0}, {1, nullptr, 0}});
    auto sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{CAPI_REG_DEREGISTRATION_CNF});
    EXPECT_EQ(sent[0].to, PROCESS_SPN);
    EXPECT_TRUE(sent[0].body.empty());
    // RR's and the SIM's late answers are ignored without a report.
    Send(PROCESS_RR, RR_ACT_IND, V(32, 0));
    Send(PROCESS_SAP, MOBI_SAP_BINARY_UPDATE_CNF, {MMA_FILE_LOCI});
    EXPECT_TRUE(g_nonBlocking.empty());
    // A CM request is unexpected before the start: index 11.
    Send(PROCESS_CMR, MMCM_EST_REQ, {0x03, 0x00});
    // State index 11 shifted by 16 bits is 0x000B0000; added to 0x0D800000 it gives 0x0D8B0000,
    // and the low half holds the operation. The two late answers before it have left nothing in
    // the list.
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{0x0D8B0000u + MMCM_EST_REQ});
    // An HPLMN reject is kept until registration has moved MM on: then RR's
    // reject restarts the HPLMN timer for 38,881 ticks.
    Send(PROCESS_RR, RR_GET_HPLMN_REJ, {});
    // The mark staying 0 tells saving from handling: had the reject been acted on here, the HPLMN
    // timer would be running already.
    EXPECT_EQ(v_mma_ChkTmmaHplmnRunning, 0);
    EXPECT_EQ(State(), s_mm_Initial);
    Card card(board::SimFiles::default_profile());
    Register(1);
    Serve(card, nullptr);
    EXPECT_EQ(State(), s_mm_WaitRrActiveReg);
    EXPECT_EQ(v_mma_ChkTmmaHplmnRunning, 1);
    // In ticks of 120/13 ms, 38,881 is about 359 s, close to six minutes.
    EXPECT_NEAR(mma2_07TimerRemaining(MMA_TMMA_HPLMN), 38881.0, 1);
    EXPECT_STREQ(mma99_02GetMMState(), "MWrg");
  });
}

// Gives each state an operation no row knows and an expired timer it does not await. Both must be
// dropped without a message or a change of state, and the report must name the state by its index
// and the event by its low half.
TEST(MmFrame, UnexpectedEventsCarryTheStateIndexAndTheOperation) {
  struct Case {
    t_RtkState state;
    u8 index;
    const char* code;
    u16 timer;  // one the state has no row for (WaitNetCmd answers T3240: the link of a packet access)
  };
  const Case cases[] = {{s_mm_WaitNetCmd, 5, "MWnc", MMA_T3220},        {s_mm_RandAccFailled, 1, "MRaf", MMA_T3240},
                        {s_mm_IdleNoService, 20, "MIns", MMA_T3240},    {s_mm_LocUpdPending, 22, "MLup", MMA_T3240},
                        {s_mm_UpdinfReading, 19, "MUir", MMA_T3240},    {s_mm_WaitRrConImsiDet, 2, "MDwr", MMA_T3240},
                        {s_mm_ImsiDetachPending, 21, "MDpn", MMA_T3240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    RunMm([&] {
      SetState(c.state);
      // 0x7F33 is a number the tables have no row for, so the dispatcher takes the way for
      // unexpected events in each state. The two body octets are not looked at.
      Send(PROCESS_RR, 0x7F33, {1, 2});
      // An MM timer's expiry without a row: the timer's low identity half.
      Expire(c.timer, 1);
      // The timer was set for 1 tick; three ticks let it run out and its event reach MM before the
      // messages are checked.
      Wait(3);
      EXPECT_TRUE(TakeSent().empty());
      EXPECT_EQ(State(), c.state);
      EXPECT_STREQ(mma99_02GetMMState(), c.code);
    });
    // For s_mm_WaitNetCmd with index 5 the first code is 0x0D857F33; for s_mm_IdleNoService with
    // index 20, or 0x14, it is 0x0D947F33. The operation comes first because it was sent before
    // the timer ran out.
    EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0x0D800000u + (u32{c.index} << 16) + 0x7F33,
                                               0x0D800000u + (u32{c.index} << 16) + c.timer}));
  }
}

TEST(MmFrame, CommonRowsActInEveryStateButSavedOnesWait) {
  // Each case is one event in one state, and the state must be the same afterwards. The empty
  // report list is what tells a saved or ignored event from an unexpected one, since neither sends
  // anything and an unexpected one would add a 0x0D80.... code.
  struct Case {
    const char* name;
    t_RtkState state;
    u8 from;
    u16 op;
    V body;
    std::vector<u16> sent;
    std::vector<u32> reports;
  };
  // The octets after the index must reach the supervisor as they came from the SIM, so values
  // other than zero are used to make a lost or rebuilt body visible.
  const V updErrLoci = {MMA_FILE_LOCI, 0x98, 0x04, 0};
  const Case cases[] = {
      {"SIM write error of LOCI forwarded",
       s_mm_IdleUpdated,
       PROCESS_SAP,
       MOBI_SAP_BINARY_UPDATE_ERR,
       updErrLoci,
       {CAPI_REG_SIM_ERROR_IND},
       {}},
      {"GSM algorithm error forwarded",
       s_mm_WaitNetCmd,
       PROCESS_SAP,
       MOBI_SAP_RUN_GSM_ALGO_ERR,
       {3, 0, 0, 0},
       {CAPI_REG_SIM_ERROR_IND},
       {}},
      {"write error of a file MM never writes",
       s_mm_IdleUpdated,
       PROCESS_SAP,
       MOBI_SAP_BINARY_UPDATE_ERR,
       {0x63, 0, 0, 0},
       {},
       {0x0D0A1663}},
      {"PLMN search abort",
       s_mm_IdleNotUpdated,
       PROCESS_SPN,
       CAPI_REG_GET_PLMN_ABORT_REQ,
       {},
       {RR_GET_PLMN_ABORT_REQ},
       {}},
      {"update confirmation", s_mm_IdleUpdated, PROCESS_SAP, MOBI_SAP_BINARY_UPDATE_CNF, {MMA_FILE_KC}, {}, {}},
      {"read error outside the reading",
       s_mm_IdleUpdated,
       PROCESS_SAP,
       MOBI_SAP_BINARY_READ_ERR,
       {MMA_FILE_KC},
       {},
       {0x0D0A0D00u + MMA_FILE_KC}},
      // Saved: no answer, no report while the state lasts.
      {"registration in WaitRrActiveReg", s_mm_WaitRrActiveReg, PROCESS_SPN, CAPI_REG_REGISTRATION_REQ, {1, 0}, {}, {}},
      {"PLMN list in LocUpdRejected", s_mm_LocUpdRejected, PROCESS_RR, RR_GET_PLMN_CNF, V(60, 0), {}, {}},
      {"sync in WaitNetCmd", s_mm_WaitNetCmd, PROCESS_RR, RR_SYNC_IND, {1, 0}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      SetState(c.state);
      Send(c.from, c.op, c.body);
      const auto sent = TakeSent();
      EXPECT_EQ(Ops(sent), c.sent);
      // A body is compared only where a write error was forwarded. The unknown file 0x63 sends
      // nothing; its index appears in the report instead, 0x0D0A1600 + 0x63.
      if (c.op == MOBI_SAP_BINARY_UPDATE_ERR && !sent.empty()) {
        EXPECT_EQ(sent[0].body, c.body);
      }
      EXPECT_EQ(State(), c.state);
    });
    EXPECT_EQ(g_nonBlocking, c.reports);
  }
}

TEST(MmFrame, HplmnRejectRestartsTheSearchTimerForSixMinutesWhateverThePeriod) {
  RunMm([] {
    SetState(s_mm_IdleUpdated);
    // With period 10 the timer runs 10 * 38880 + 760 = 389,560 ticks, nearly an hour. The reject
    // must replace that by 38,881 ticks, about six minutes, so the two values cannot be mistaken
    // for each other.
    v_mma_TimerHplmn = 10;
    mma2_05StartTimer(MMA_TMMA_HPLMN);
    EXPECT_NEAR(mma2_07TimerRemaining(MMA_TMMA_HPLMN), 10 * 38880 + 760, 1);
    Send(PROCESS_RR, RR_GET_HPLMN_REJ, {});
    EXPECT_NEAR(mma2_07TimerRemaining(MMA_TMMA_HPLMN), 38881, 1);
    // IdleNoImsi keeps the reject for a later state: no report, no timer.
    SetState(s_mm_IdleNoImsi);
    // The timer still runs from the step before. It is stopped so that the mark below can be 1
    // only if the reject started it again.
    mma2_06StopTimer(MMA_TMMA_HPLMN);
    Send(PROCESS_RR, RR_GET_HPLMN_REJ, {});
    EXPECT_EQ(v_mma_ChkTmmaHplmnRunning, 0);
    EXPECT_TRUE(TakeSent().empty());
    // Called where a state hands it on, the reject is reported with the state's index.
    Call(mma11_10RrgetHPlmnRej, PROCESS_RR, RR_GET_HPLMN_REJ, {});
    EXPECT_EQ(v_mma_ChkTmmaHplmnRunning, 0);
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{0x0D0B0A07});
    // The expected report is taken out so that the check at the end covers the rest of the run.
    g_nonBlocking.clear();
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

// One search at RR can serve two askers. The expiry starts the background search, a user's request
// joins it without a second RR_GET_PLMN_REQ, and the single answer ends both. The last part checks
// the opposite case, an expiry on the home PLMN.
TEST(MmFrame, HplmnTimerExpirySearchesOnAVisitedPlmnAndAUserSearchSharesIt) {
  RunMm([] {
    SetState(s_mm_IdleUpdated);
    v_mma_RegMode = 0;
    // Home is MCC 001, MNC 01, with the digits swapped within each octet: 00 F1 10, where F fills
    // the place of a third MNC digit. The serving PLMN must differ from it, or the expiry would
    // not start a search.
    s_mma_HomePlmn = T_plmn_selected{{0x00, 0xF1}, 0x10};
    s_mma_Plmn = T_plmn_selected{{0x62, 0xF2}, 0x10};  // visited: 262-01
    v_mma_TimerHplmn = 1;
    Expire(MMA_TMMA_HPLMN, 2);
    v_mma_ChkTmmaHplmnRunning = 1;
    Wait(4);
    EXPECT_EQ(Ops(TakeSent()), std::vector<u16>{RR_GET_PLMN_REQ});
    EXPECT_EQ(v_mma_HPLMNOrHigherPriorityPLMN_OnGoing, 27);
    // Period 1 gives 38880 + 760 = 39,640 ticks. The tolerance is 3 because part of the Wait has
    // already run off the restarted timer.
    EXPECT_NEAR(mma2_07TimerRemaining(MMA_TMMA_HPLMN), 38880 + 760, 3) << "restarted with the SIM's period";
    // The user asks meanwhile: no second request to RR.
    Call(mma10_20AccCapiRegAvailPlmnReq, PROCESS_SPN, CAPI_REG_AVAIL_PLMN_REQ, {});
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(v_mma_UserPlmnSearchOnGoing, 1);
    // RR's answer serves both: the user gets the list, no better PLMN is found.
    Send(PROCESS_RR, RR_GET_PLMN_CNF, V(60, 0));
    const auto sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{CAPI_REG_AVAIL_PLMN_CNF});
    EXPECT_EQ(v_mma_HPLMNOrHigherPriorityPLMN_OnGoing, 0);
    EXPECT_EQ(State(), s_mm_IdleUpdated);
    // On the home PLMN the expiry asks nothing and the timer is not restarted.
    s_mma_Plmn = s_mma_HomePlmn;
    Expire(MMA_TMMA_HPLMN, 2);
    v_mma_ChkTmmaHplmnRunning = 1;
    Wait(4);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(v_mma_ChkTmmaHplmnRunning, 0);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

TEST(MmFrame, ForbiddenLaiTimerExpiryErasesTheListAndRestarts) {
  RunMm([] {
    SetState(s_mm_IdleUpdated);
    // 0x21 is a filler for recognising old entries. It is enough to look at the first octet of
    // each entry afterwards to see that none was left.
    std::memset(a_mma_LaiNotAllowed, 0x21, sizeof a_mma_LaiNotAllowed);
    Expire(MMA_TMMA_FORB_LAI, 2);
    Wait(4);
    for (const auto& lai : a_mma_LaiNotAllowed) EXPECT_NE(lai[0], 0x21);
    EXPECT_EQ(v_mma_ChkTmmaForbLaiRunning, 1);
    // 4,666,360 is 120 * 38880 + 760 ticks, a little under 12 hours: the same formula as for the
    // HPLMN period, with 120 units of about six minutes.
    EXPECT_NEAR(mma2_07TimerRemaining(MMA_TMMA_FORB_LAI), 4666360.0, 2);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

// ---- Registration state indications -------------------------------------------------------------

TEST(MmIndications, NotRegisteredReportsAreSuppressedByCause) {
  // Each step gives the cause and whether an indication must go out. Repeating 11, 12 or 255 is
  // silent, 3 and 254 are sent each time, and a change between no PLMN and another cause is sent
  // again. The supervisor thus learns each change without being flooded in one cell.
  struct Step {
    u8 cause;
    bool sent;
  };
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"cause 11 twice in a cell: once", {{11, true}, {11, false}}},
      {"cause 3 always", {{3, true}, {3, true}}},
      {"cause 254 always", {{254, true}, {254, true}, {11, true}}},
      {"no PLMN twice: once", {{255, true}, {255, false}, {254, true}}},
      {"a cause after no PLMN", {{255, true}, {12, true}, {12, false}}},
  };
  for (const auto& [name, steps_of] : cases) {
    SCOPED_TRACE(name);
    const auto& steps = steps_of;  // clang 14 captures no structured binding
    RunMm([&] {
      SetState(s_mm_IdleUpdated);
      // 0 means that nothing has been reported yet, so the first step is sent in each case.
      v_mma_ChkRegSent = 0;
      for (const Step& s : steps) {
        SCOPED_TRACE(s.cause);
        // The routine MM's handlers call when a procedure ends without registration.
        mma10_03SendNreg(s.cause);
        const auto sent = TakeSent();
        EXPECT_EQ(Ops(sent), s.sent ? std::vector<u16>{CAPI_REG_STATE_IND} : std::vector<u16>{});
        // The mark records which kind was reported last, 3 for causes 254 and 255 and 4 for the
        // others, and it has to hold after a suppressed step too. In "a cause after no PLMN" it
        // goes 3, 4, 4.
        EXPECT_EQ(v_mma_ChkRegSent, (s.cause == 254 || s.cause == 255) ? 3 : 4);
      }
    });
  }
}

// A handler that saves the CM request in hand as a request of the given kind (0 normal, 2 emergency).
template <u8 kKind>
t_RtkState SaveCmRequest(t_RtkObject* o) {
  // The saving function takes no message argument and works on the message this pointer names, so
  // it has to be set first. The tests set it back to nullptr once the handler has run.
  p_mma_InFsmMsgPtr = o->u_ReceivedObj.p_Message;
  mma10_23SaveMmCmEstReq(kKind);
  return nullptr;
}

}  // namespace

// ---- Camping after an activation -------------------------------------------------------------------

TEST(MmCamping, TheRegistrationDecisionByStatusServiceModeAndLai) {
  // How the cell relates to the last accepted update: the same area, one with another LAC, or an
  // area in MM's list of forbidden ones. The forbidden case keeps the last accepted LAI equal to
  // the cell's, so the list alone makes the difference.
  enum Lai { kSame, kOther, kForbidden };
  // The first fields are MM's variables before RR's answer: update status, registration requested,
  // current service and pending update type. nmo, att and new_cell come with the answer itself.
  // lu_type is MM's own number and not the one on the air: a pending 3 goes out as type 1,
  // periodic, in the third case.
  struct Case {
    const char* name;
    u8 status, requested, service, nmo;
    bool gmm;
    Lai lai;
    bool att, done;
    u8 lu_type, new_cell;
    std::vector<u16> sent;
    t_RtkState next;
    int lu_code;  // GSM 04.08 10.5.3.5 location updating type sent, -1 none
  };
  // Read the cases as an order of decisions. The first two differ only in done: with ATT and no
  // attach made yet an IMSI attach follows, otherwise nothing. A changed LAI leads to a normal
  // update even at status 0. A forbidden LAI stops the update although status 1 calls for one.
  // Status 4 stops it too, with the LAI unchanged.
  const Case cases[] = {
      {"updated in the same LAI: no update",
       0,
       1,
       2,
       255,
       false,
       kSame,
       true,
       true,
       0,
       1,
       {RR_NEW_LA_PARAM_REQ, CAPI_REG_STATE_IND},
       s_mm_IdleUpdated,
       -1},
      {"ATT without an attach yet: IMSI attach",
       0,
       1,
       2,
       255,
       false,
       kSame,
       true,
       false,
       0,
       1,
       {RR_NEW_LA_PARAM_REQ, CAPI_REG_STATE_IND, RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd,
       2},
      {"periodic update pending",
       0,
       1,
       2,
       255,
       false,
       kSame,
       false,
       false,
       3,
       1,
       {RR_NEW_LA_PARAM_REQ, CAPI_REG_STATE_IND, RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd,
       1},
      {"updated elsewhere: normal update",
       0,
       1,
       2,
       255,
       false,
       kOther,
       true,
       true,
       0,
       1,
       {RR_NEW_LA_PARAM_REQ, CAPI_REG_STATE_IND, RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd,
       0},
      {"not updated: normal update",
       1,
       1,
       2,
       255,
       false,
       kSame,
       true,
       false,
       0,
       1,
       {RR_NEW_LA_PARAM_REQ, RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd,
       0},
      {"forbidden LAI: cause 12, no update",
       1,
       1,
       2,
       255,
       false,
       kForbidden,
       true,
       false,
       0,
       1,
       {CAPI_REG_STATE_IND},
       s_mm_IdleLaNotAllow,
       -1},
      {"mode I, class B, GMM active: GMM updates",
       1,
       4,
       4,
       0,
       true,
       kOther,
       true,
       false,
       0,
       1,
       {MMGM_CELL_IND, RR_NEW_LA_PARAM_REQ, MMGM_LAU_REQ},
       s_mm_LocUpdPending,
       -1},
      {"mode III, class B, service 4, same LAI: GPRS left, no service",
       0,
       4,
       4,
       2,
       true,
       kSame,
       true,
       false,
       0,
       1,
       {MMGM_CELL_IND, MMGM_DETACH_REQ},
       s_mm_IdleNoService,
       -1},
      {"mode III, class B, service 4, other LAI: normal update",
       1,
       4,
       4,
       2,
       true,
       kOther,
       true,
       false,
       0,
       1,
       {MMGM_SUSPEND_REQ, RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd,
       0},
      {"IMSI invalid: cause 3",
       4,
       1,
       2,
       255,
       false,
       kSame,
       true,
       false,
       0,
       1,
       {RR_NEW_LA_PARAM_REQ, CAPI_REG_STATE_IND},
       s_mm_IdleNoImsi,
       -1},
      {"class B, cell mode not known yet: wait",
       1,
       4,
       4,
       0,
       true,
       kOther,
       true,
       false,
       0,
       5,
       {},
       s_mm_WaitRrActiveReg,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      Subscriber(2);
      SetState(s_mm_WaitRrActiveReg);
      v_mma_UpdateStatus = c.status;
      v_mma_RegAllowedState = c.requested;
      v_mma_CurrentService = c.service;
      v_mma_GmmActivated = c.gmm ? 1 : 0;
      v_mma_ChkAttOrPeriodicLocUpdDone = c.done ? 1 : 0;
      v_mma_LocUpdType = c.lu_type;
      // Starts from the cell's own LAI and then changes the low octet of the LAC, 01 to 02, so
      // that "other" means another area of the same PLMN.
      std::memcpy(a_mma_LaiLastLuAccepted, kCellLai.data(), 5);
      if (c.lai == kOther) a_mma_LaiLastLuAccepted[4] = 0x02;
      if (c.lai == kForbidden) std::memcpy(a_mma_LaiNotAllowed[0], kCellLai.data(), 5);
      // The whole decision is taken on this one message, so everything it depends on has to be set
      // before it is sent.
      Send(PROCESS_RR, RR_ACT_CNF, ActCnf(c.att, c.new_cell, c.nmo));
      const auto sent = TakeSent();
      EXPECT_EQ(Ops(sent), c.sent);
      EXPECT_EQ(State(), c.next);
      for (const Sent& s : sent) {
        if (s.op == CAPI_REG_STATE_IND && c.next == s_mm_IdleLaNotAllow) {
          EXPECT_EQ(s.body.at(1), 12) << "cause LA not allowed";
        }
        if (s.op == CAPI_REG_STATE_IND && c.next == s_mm_IdleNoImsi) {
          EXPECT_EQ(s.body.at(1), 3) << "cause illegal MS";
        }
        if (s.op == RR_ESTABLISH_REQ) {
          const auto* e = reinterpret_cast<const T_rr_establish_req*>(s.body.data());
          // Fatal, since the next lines read octets 0 to 2 of the message.
          ASSERT_GE(e->length, 3);
          EXPECT_EQ(e->msg[0] & 0x0F, 0x05) << "mobility management";
          EXPECT_EQ(e->msg[1], MMA_LOCATION_UPDATING_REQUEST);
          // The low two bits hold the updating type: 0 normal, 1 periodic, 2 IMSI attach. The rest
          // of the octet, with the key sequence number in its upper half, is masked out.
          EXPECT_EQ(e->msg[2] & 0x03, c.lu_code);
        }
      }
      if (c.next == s_mm_IdleUpdated) {
        EXPECT_EQ(v_mma_ChkT3212Running, 1);
        // T3212 counts in tenths of an hour. The value 10 is one hour, here 10 * 38880 + 760 =
        // 389,560 ticks.
        EXPECT_NEAR(mma2_07TimerRemaining(MMA_T3212), 10 * 38880 + 760, 1);
      }
    });
    EXPECT_TRUE(g_nonBlocking.empty());
  }
}

TEST(MmCamping, NoPlmnAnswers) {
  // found puts PLMN 262-01 into RR's reject as one that could be tried, and forbidden also puts it
  // into MM's forbidden list. The cause 255 stands for no PLMN and is translated to 17 before the
  // comparison with the indication.
  struct Case {
    const char* name;
    t_RtkState state;
    bool found, forbidden;
    std::vector<u16> sent;
    t_RtkState next;
    u8 cause;  // of the state indication
  };
  const Case cases[] = {
      {"without registration, PLMNs around: emergency calls only",
       s_mm_WaitRrActiv,
       true,
       false,
       {CAPI_REG_STATE_IND},
       s_mm_RegOrEmCall,
       0},
      {"without registration, nothing around",
       s_mm_WaitRrActiv,
       false,
       false,
       {CAPI_REG_STATE_IND},
       s_mm_WaitRrActiv,
       255},
      {"registration, another PLMN to try",
       s_mm_WaitRrActiveReg,
       true,
       false,
       {CAPI_REG_STATE_IND, RR_ACT_REQ},
       s_mm_WaitRrActiveReg,
       11},
      {"registration, only a forbidden PLMN: not allowed",
       s_mm_WaitRrActiveReg,
       true,
       true,
       {CAPI_REG_STATE_IND},
       s_mm_IdlePlmnNotAllow,
       11},
      {"updated, PLMNs around: RR looks for the next PLMN",
       s_mm_IdleUpdated,
       true,
       false,
       {CAPI_REG_STATE_IND, RR_ACT_REQ},
       s_mm_WaitRrActiveReg,
       11},
      {"not updated, nothing around (the cell data unchanged): RR looks again",
       s_mm_IdleNotUpdated,
       false,
       false,
       {RR_ACT_REQ},
       s_mm_WaitRrActiveReg,
       255},
      {"LA not allowed, PLMNs around",
       s_mm_IdleLaNotAllow,
       true,
       false,
       {CAPI_REG_STATE_IND, RR_ACT_REQ},
       s_mm_WaitRrActiveReg,
       11},
      {"PLMN not allowed, nothing around: the status back, RR looks again",
       s_mm_IdlePlmnNotAllow,
       false,
       false,
       {RR_ACT_REQ},
       s_mm_WaitRrActiveReg,
       255},
      {"no IMSI: the indication only", s_mm_IdleNoImsi, true, false, {CAPI_REG_STATE_IND}, s_mm_IdleNoImsi, 11},
      // The second indication of the same cause in the cell is suppressed.
      {"registration, nothing around",
       s_mm_WaitRrActiveReg,
       false,
       false,
       {CAPI_REG_STATE_IND},
       s_mm_WaitRrActiveReg,
       255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      Subscriber(2);
      SetState(c.state);
      // 7 is the status MM keeps while the forbidden PLMN status is set aside during a search. For
      // this state the test begins there and checks that the next search leaves MMA_NOT_UPDATED
      // behind.
      v_mma_UpdateStatus = c.state == s_mm_IdlePlmnNotAllow ? 7 : MMA_NOT_UPDATED;
      v_mma_ChkT3211Running = 0;
      if (c.forbidden) {
        // The same three octets as in possible_plmn below. MM has to recognise the offered PLMN as
        // forbidden and send no RR_ACT_REQ for it.
        a_mma_ForbPlmn[0] = T_plmn_selected{{0x62, 0xF2}, 0x10};
        v_mma_ForbPlmnNb = 1;
      }
      // Cleared throughout, so without found the list of possible PLMNs is empty and MM sees that
      // nothing is around.
      T_rr_act_rej r{};
      if (c.found) r.possible_plmn[0] = {{0x62, 0xF2}, 0x10, 1};
      std::memcpy(r.lai, kCellLai.data(), 5);
      r.cell_identity[0] = 0x12;
      const u8* p = reinterpret_cast<const u8*>(&r);
      Send(PROCESS_RR, RR_ACT_REJ, V(p, p + sizeof r));
      const auto sent = TakeSent();
      EXPECT_EQ(Ops(sent), c.sent);
      EXPECT_EQ(State(), c.next);
      // The cause is compared only where an indication is the first message. In the two cases that
      // send RR_ACT_REQ alone, the 255 in the table is not checked.
      if (!sent.empty() && sent.front().op == CAPI_REG_STATE_IND) {
        // Internal causes 0 (PLMN available, no registration), 17 (no PLMN) or the network's cause.
        const u8 want = c.cause == 255 ? 17 : c.cause;
        EXPECT_EQ(sent.front().body.at(1), want);
      }
      if (c.next == s_mm_IdlePlmnNotAllow) {
        EXPECT_EQ(v_mma_UpdateStatus, 7) << "kept aside during the search";
      }
      if (c.state == s_mm_IdlePlmnNotAllow) {
        EXPECT_EQ(v_mma_UpdateStatus, MMA_NOT_UPDATED) << "put back for the next PLMN";
      }
      for (const Sent& s : sent) {
        if (s.op != RR_ACT_REQ) continue;
        // Automatic mode, off the home PLMN: registration type 2.
        EXPECT_EQ(v_mma_RegistrationType, 2);
      }
    });
    EXPECT_TRUE(g_nonBlocking.empty());
  }
}

// RR_ESTABLISH_IND in the idle states: a paging (cause 1) sets the incoming-call mark and stops
// T3211 in the registered states; another establishment marks a GPRS dedicated mode, except in a
// forbidden LA where every establishment counts as paging. MM then waits for the network.
TEST(MmIdle, NetworkEstablishmentsInTheIdleStates) {
  const struct {
    const char* name;
    t_RtkState state;
    u8 cause;
    bool incoming;
  } cases[] = {
      {"updated, paging", s_mm_IdleUpdated, 1, true},
      {"not updated, paging", s_mm_IdleNotUpdated, 1, true},
      {"updated, another cause", s_mm_IdleUpdated, 0, false},
      {"LA not allowed, another cause counts as paging", s_mm_IdleLaNotAllow, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      Subscriber(2);
      SetState(c.state);
      // Both marks start at 0, so whichever is 1 afterwards was set by this establishment. Exactly
      // one of them is expected in each case.
      v_mma_ChkIncomingCall = 0;
      v_mma_ChkGprsDedicatedMode = 0;
      if (c.state != s_mm_IdleLaNotAllow) mma2_05StartTimer(MMA_T3211);
      Send(PROCESS_RR, RR_ESTABLISH_IND, V{0, c.cause});
      EXPECT_EQ(State(), s_mm_WaitNetCmd);
      EXPECT_EQ(v_mma_ChkIncomingCall, c.incoming ? 1 : 0);
      EXPECT_EQ(v_mma_ChkGprsDedicatedMode, c.incoming ? 0 : 1);
      // Only a paging in the registered states is checked for stopping T3211. In the forbidden
      // area the timer was never started, so a check there would prove nothing.
      if (c.cause == 1 && c.state != s_mm_IdleLaNotAllow) {
        EXPECT_EQ(v_mma_ChkT3211Running, 0);
      }
      TakeSent();
    });
    EXPECT_TRUE(g_nonBlocking.empty());
  }
}

// The link RR established for a packet access (RR_ESTABLISH_IND kind 2) carries nothing of MM's:
// MM waits for the network with T3240 (GSM 04.08 11.2.1, 10 s) and, when nothing comes, aborts
// the RR connection and goes back to its idle state on RR's answer. A paging's link (kind 1)
// starts no T3240.
TEST(MmIdle, PacketAccessLinkIsAbortedWhenTheNetworkLeavesItUnused) {
  // The two waits enclose the end of T3240 at 1112 ticks: after 1100 nothing may have happened,
  // after 1120 the abort must have gone out. MM stays in s_mm_WaitNetCmd until RR confirms the
  // abort, because the link exists until then, and the GPRS mark is cleared on the way back to
  // idle.
  RunMm([&] {
    Subscriber(2);
    SetState(s_mm_IdleUpdated);
    v_mma_UpdateStatus = MMA_UPDATED;
    v_mma_ChkGprsDedicatedMode = 0;
    Send(PROCESS_RR, RR_ESTABLISH_IND, V{0, 2});
    EXPECT_EQ(State(), s_mm_WaitNetCmd);
    EXPECT_EQ(v_mma_ChkT3240Running, 1);
    EXPECT_NEAR(mma2_07TimerRemaining(MMA_T3240), 1112.0, 2);  // ticks of 120/13 ms: 10.3 s
    EXPECT_TRUE(TakeSent().empty());
    Wait(1100);
    EXPECT_TRUE(TakeSent().empty()) << "T3240 still runs";
    Wait(20);
    EXPECT_EQ(Ops(TakeSent()), std::vector<u16>{RR_ABORT_REQ});
    EXPECT_EQ(v_mma_ChkT3240Running, 0);
    EXPECT_EQ(State(), s_mm_WaitNetCmd);
    Send(PROCESS_RR, RR_ABORT_CNF, {});
    TakeSent();
    EXPECT_EQ(State(), s_mm_IdleUpdated);
    EXPECT_EQ(v_mma_ChkGprsDedicatedMode, 0);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
  RunMm([&] {
    Subscriber(2);
    SetState(s_mm_IdleUpdated);
    Send(PROCESS_RR, RR_ESTABLISH_IND, V{0, 1});
    EXPECT_EQ(State(), s_mm_WaitNetCmd);
    EXPECT_EQ(v_mma_ChkT3240Running, 0);
    TakeSent();
  });
}

// ---- SIM refreshes ------------------------------------------------------------------------------------

TEST(MmRefresh, PartialRefreshRereadsTheChangedFileThenReportsAndReturns) {
  // In the course START and op4147 follow the read, so MM reports after it has the new value. The
  // period starts at 7 and the card holds 5, which shows whether 6F31 was read: 5 when bit 0 is
  // set, 7 otherwise.
  struct Case {
    const char* name;
    u8 files;  // bit 0 HPLMN search period, bit 1 acting HPLMN
    std::string course;
    u8 period;
  };
  const Case cases[] = {
      {"no file named", 0, " START op4147", 7},
      {"search period changed", 1, " 52 START op4147", 5},  // the card's 6F31 holds 05
      {"acting HPLMN changed", 2, " 69! START op4147", 7},  // not on the default card: kept as it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      Card card(board::SimFiles::default_profile());
      Subscriber(2);
      SetState(s_mm_IdleUpdated);
      v_mma_UpdateStatus = MMA_UPDATED;
      v_mma_TimerHplmn = 7;
      const V plmn = {0, 0, 0};
      SendCapi(CAPI_REG_SIM_REFRESH_PARTIAL_REQ, {{c.files, nullptr, 0}, {0, nullptr, 0}, {0, plmn.data(), 3}});
      // With no file named MM finishes within the request and is back in idle already. Only the
      // other cases pass through the reading state, where an event can be saved.
      if (c.files != 0) {
        EXPECT_EQ(State(), s_mm_WaitSimPartialRead);
        // Meanwhile RR's HPLMN answer waits: it is handled once MM is back.
        Send(PROCESS_RR, RR_GET_HPLMN_REJ, {});
        EXPECT_EQ(v_mma_ChkTmmaHplmnRunning, 0);
      }
      EXPECT_EQ(Serve(card, nullptr), c.course);
      EXPECT_EQ(State(), s_mm_IdleUpdated);
      EXPECT_EQ(v_mma_TimerHplmn, c.period);
      EXPECT_EQ(v_mma_ChkTmmaHplmnRunning, 1);
      // Where files were read, the reject saved meanwhile is handled after the return and leaves
      // 38,881 ticks. With no file there was no reject, and the timer has its normal length from
      // the period: 7 * 38880 + 760 = 272,920 ticks.
      const double want = c.files != 0 ? 38881.0 : c.period * 38880.0 + 760;
      EXPECT_NEAR(mma2_07TimerRemaining(MMA_TMMA_HPLMN), want, 1);
    });
    EXPECT_TRUE(g_nonBlocking.empty());
  }
}

// Follows one refresh request through three attempts: refused and kept during a call, kept again
// with a report while a detach is waiting for RR, and served in idle. Putting it back a fourth
// time must find nothing, so the request is used up by being served.
TEST(MmRefresh, ARefreshDuringACallIsRefusedKeptAndServedLater) {
  RunMm([] {
    Subscriber(2);
    SetState(s_mm_MmConActive);
    const V plmn = {0, 0, 0};
    u8 buf[64] = {};
    const t_guf_CapiValue v[] = {{0, nullptr, 0}, {0, nullptr, 0}, {0, plmn.data(), 3}};
    const u16 len = guf3_5CapiBuildMsg(CAPI_REG_SIM_REFRESH_PARTIAL_REQ, buf, sizeof buf, v, 3);
    // The builder writes a message with its header, but Call takes the body alone. The length must
    // exceed the header so that the range passed below is not empty or reversed.
    ASSERT_GT(len, kHeader);
    // In a call the connection states keep the request; the refusal names the call (cause 42).
    Call(mma10_27CapiRejectSimRefreshReq, PROCESS_SPN, CAPI_REG_SIM_REFRESH_PARTIAL_REQ, V(buf + kHeader, buf + len));
    auto sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{CAPI_REG_START_REGISTRATION_IND});
    EXPECT_EQ(sent[0].body, (V{MMA_CAUSE_SELECT_INTERNAL, 42}));
    // Put back while MM still cannot serve it: kept again, reported, not refused twice.
    SetState(s_mm_WaitRrConImsiDet);
    mma11_17RepostKeptRefresh();
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{0x0D0A1B00});
    // Back in idle it is served as MM's own: no second start indication to the supervisor.
    SetState(s_mm_IdleUpdated);
    v_mma_UpdateStatus = MMA_UPDATED;
    mma11_17RepostKeptRefresh();
    sent = TakeSent();
    // The state indication comes without CAPI_REG_START_REGISTRATION_IND: the supervisor was
    // already answered once with the refusal and must not receive a start for a request it no
    // longer awaits.
    EXPECT_EQ(Ops(sent), std::vector<u16>{CAPI_REG_STATE_IND});
    EXPECT_EQ(State(), s_mm_IdleUpdated);
    mma11_17RepostKeptRefresh();  // nothing kept any more
    EXPECT_TRUE(TakeSent().empty());
  });
}

// ---- The registered idle states: cell changes and timers ------------------------------------------

TEST(MmIdle, CellChangesAndTimersWithoutClassB) {
  enum Event { kActInd, kHplmnCnf, kT3212, kT3211 };
  // other_lai makes the last accepted area differ from the cell's, forbidden lists the cell's area
  // as not allowed, and reported_here says that the last state indication was for this very cell.
  // lu_code is the type on the air, -1 where no update may be sent.
  struct Case {
    const char* name;
    t_RtkState state;
    Event event;
    u8 new_cell;
    bool other_lai, forbidden, reported_here;
    std::vector<u16> sent;
    t_RtkState next;
    int lu_code;
  };
  const Case cases[] = {
      {"updated, same cell already reported",
       s_mm_IdleUpdated,
       kActInd,
       0,
       false,
       false,
       true,
       {},
       s_mm_IdleUpdated,
       -1},
      {"updated, a new cell is reported",
       s_mm_IdleUpdated,
       kActInd,
       1,
       false,
       false,
       false,
       {CAPI_REG_STATE_IND},
       s_mm_IdleUpdated,
       -1},
      {"updated, HPLMN answer: reported again",
       s_mm_IdleUpdated,
       kHplmnCnf,
       0,
       false,
       false,
       true,
       {CAPI_REG_STATE_IND},
       s_mm_IdleUpdated,
       -1},
      {"updated, another LAI: normal update",
       s_mm_IdleUpdated,
       kActInd,
       1,
       true,
       false,
       true,
       {RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd,
       0},
      {"updated, forbidden LAI",
       s_mm_IdleUpdated,
       kActInd,
       1,
       true,
       true,
       true,
       {CAPI_REG_STATE_IND},
       s_mm_IdleLaNotAllow,
       -1},
      {"not updated, new cell: normal update",
       s_mm_IdleNotUpdated,
       kActInd,
       1,
       false,
       false,
       true,
       {RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd,
       0},
      {"not updated, same cell", s_mm_IdleNotUpdated, kActInd, 0, false, false, true, {}, s_mm_IdleNotUpdated, -1},
      {"not updated, forbidden LAI",
       s_mm_IdleNotUpdated,
       kActInd,
       1,
       false,
       true,
       true,
       {CAPI_REG_STATE_IND},
       s_mm_IdleLaNotAllow,
       -1},
      {"T3212 expiry: periodic update",
       s_mm_IdleUpdated,
       kT3212,
       0,
       false,
       false,
       true,
       {RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd,
       1},
      {"T3211 expiry: the update again, type kept",
       s_mm_IdleNotUpdated,
       kT3211,
       0,
       false,
       false,
       true,
       {RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd,
       2},
      {"LA not allowed, new cell in an allowed LA: normal update",
       s_mm_IdleLaNotAllow,
       kActInd,
       1,
       false,
       false,
       true,
       {RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd,
       0},
      {"LA not allowed, new cell still in the forbidden LA",
       s_mm_IdleLaNotAllow,
       kActInd,
       1,
       false,
       true,
       true,
       {},
       s_mm_IdleLaNotAllow,
       -1},
      {"LA not allowed, same cell", s_mm_IdleLaNotAllow, kActInd, 0, false, false, true, {}, s_mm_IdleLaNotAllow, -1},
      {"no IMSI: the cell data only", s_mm_IdleNoImsi, kActInd, 1, true, false, true, {}, s_mm_IdleNoImsi, -1},
      {"T3212 expiry while waiting for RR: prepared only",
       s_mm_WaitRrActiveReg,
       kT3212,
       0,
       false,
       false,
       true,
       {},
       s_mm_WaitRrActiveReg,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      Subscriber(2);
      SetState(c.state);
      v_mma_RegAllowedState = 1;
      v_mma_CurrentService = 2;
      v_mma_UpdateStatus = c.state == s_mm_IdleUpdated ? MMA_UPDATED : MMA_NOT_UPDATED;
      v_mma_LocupdTime = 10;
      // IMSI attach is set beforehand so that each event shows what it does with the type. A cell
      // change must replace it by normal (0) and T3212 by periodic (1), while the retry on T3211
      // must keep it and send 2.
      v_mma_LocUpdType = MMA_LU_IMSI_ATTACH;
      v_mma_AttemptCounter = 2;
      // MM is in the cell's LAI and has reported it (cell 0x1234) unless the case says otherwise.
      std::memcpy(a_mma_Lai, kCellLai.data(), 5);
      std::memcpy(a_mma_LaiLastLuAccepted, kCellLai.data(), 5);
      if (c.other_lai) a_mma_LaiLastLuAccepted[4] = 0x02;
      if (c.forbidden) std::memcpy(a_mma_LaiNotAllowed[0], kCellLai.data(), 5);
      // MM compares area and cell with its last indication. With the area equal in each case, only
      // the cell number decides: 0x1234 means already reported, 0x0001 means a new cell.
      std::memcpy(a_mma_LaiOfRegStateInd, kCellLai.data(), 5);
      v_mma_CellOfRegStateInd = c.reported_here ? 0x1234 : 0x0001;
      v_mma_ChkRegSent = 1;
      switch (c.event) {
        case kActInd:
        case kHplmnCnf:
          // Both events carry the same cell data, so a difference in the result comes from the
          // operation alone: RR_ACT_IND in a reported cell is silent, RR_GET_HPLMN_CNF makes MM
          // report again.
          Send(PROCESS_RR, c.event == kActInd ? RR_ACT_IND : RR_GET_HPLMN_CNF, ActCnf(false, c.new_cell, 255));
          break;
        case kT3212:
          Expire(MMA_T3212, 1);
          Wait(3);
          break;
        case kT3211:
          Expire(MMA_T3211, 1);
          Wait(3);
          break;
      }
      const auto sent = TakeSent();
      EXPECT_EQ(Ops(sent), c.sent);
      EXPECT_EQ(State(), c.next);
      for (const Sent& s : sent) {
        if (s.op == CAPI_REG_STATE_IND && c.next == s_mm_IdleLaNotAllow) {
          EXPECT_EQ(s.body.at(1), 12);
        }
        if (s.op == RR_ESTABLISH_REQ) {
          const auto* e = reinterpret_cast<const T_rr_establish_req*>(s.body.data());
          EXPECT_EQ(e->msg[1], MMA_LOCATION_UPDATING_REQUEST);
          EXPECT_EQ(e->msg[2] & 0x03, c.lu_code);
        }
      }
      if (c.state == s_mm_WaitRrActiveReg) {
        // No update can start before RR has a cell. The expiry is not lost, though: the type is
        // set to periodic, and the decision after RR's answer uses it.
        EXPECT_EQ(v_mma_LocUpdType, MMA_LU_PERIODIC);
      }
    });
    EXPECT_TRUE(g_nonBlocking.empty());
  }
}

TEST(MmIdle, TheIdleStateAfterAProcedureFollowsTheUpdateStatus) {
  // The flags are what a procedure can leave behind: a detach asked for meanwhile, the cell's ATT
  // flag, an active GMM, a T3211 that ran out unseen and a saved call. A pending detach comes
  // before the return to idle, as the last three cases show.
  struct Case {
    const char* name;
    u8 status;
    bool imsi_detach, att, gmm, t3211_ran_out, saved_call;
    std::vector<u16> sent;
    t_RtkState next;
  };
  const Case cases[] = {
      {"updated", 0, false, false, false, false, false, {CAPI_REG_STATE_IND}, s_mm_IdleUpdated},
      {"updated, T3211 ran out: the update again",
       0,
       false,
       false,
       false,
       true,
       false,
       {RR_ESTABLISH_REQ},
       s_mm_WaitRrConLocUpd},
      {"not updated, a saved call is released",
       1,
       false,
       false,
       false,
       false,
       true,
       {MMCM_REL_IND, CAPI_REG_STATE_IND},
       s_mm_IdleNotUpdated},
      {"PLMN not allowed", 2, false, false, false, false, false, {}, s_mm_IdlePlmnNotAllow},
      {"kept-aside status", 7, false, false, false, false, false, {}, s_mm_IdlePlmnNotAllow},
      {"LA not allowed", 3, false, false, false, false, false, {}, s_mm_IdleLaNotAllow},
      {"IMSI invalid without GMM: limited service",
       4,
       false,
       false,
       false,
       false,
       false,
       {RR_ACT_REQ},
       s_mm_IdleNoImsi},
      {"not registered", 5, false, false, false, false, false, {}, s_mm_RegOrEmCall},
      {"updated, detach wanted, ATT: IMSI DETACH INDICATION",
       0,
       true,
       true,
       false,
       false,
       false,
       {RR_ESTABLISH_REQ},
       s_mm_WaitRrConImsiDet},
      {"updated, detach wanted, no ATT: local detach",
       0,
       true,
       false,
       false,
       false,
       false,
       {RR_ACT_REQ, CAPI_REG_DEREGISTRATION_CNF},
       s_mm_WaitRrActiv},
      {"not updated, detach wanted, GMM active: GMM detaches",
       1,
       true,
       false,
       true,
       false,
       false,
       {MMGM_DETACH_REQ},
       s_mm_ImsiDetachPending},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      Subscriber(2);
      SetState(s_mm_WaitNetRelease);
      v_mma_UpdateStatus = c.status;
      v_mma_RegAllowedState = 1;
      v_mma_CurrentService = 2;
      v_mma_Nmo = 255;
      v_mma_ChkImsidet = c.imsi_detach ? 1 : 0;
      v_mma_ChkAtt = c.att ? 1 : 0;
      v_mma_GmmActivated = c.gmm ? 1 : 0;
      v_mma_LocupdTime = 10;
      v_mma_ChkSimPresent = 0;
      std::memcpy(a_mma_Lai, kCellLai.data(), 5);
      v_mma_LocUpdType = MMA_LU_NORMAL;                // the type of the update that just ended
      if (c.t3211_ran_out) v_mma_ChkT3211Running = 1;  // marked, but the kernel has no such timer running
      if (c.saved_call) {
        Call(SaveCmRequest<0>, PROCESS_CMR, MMCM_EST_REQ, {0x03, 0x01});
      }
      // No message is in hand: the function has to decide from MM's variables alone.
      p_mma_InFsmMsgPtr = nullptr;
      // Called directly and not through an event, so the next state is the value returned; the
      // process itself does not change state and State() would tell nothing here.
      EXPECT_EQ(mma11_01ContinueOnUpdateStatus(1), c.next);
      const auto sent = TakeSent();
      EXPECT_EQ(Ops(sent), c.sent);
      for (const Sent& s : sent) {
        if (s.op == MMCM_REL_IND) {
          EXPECT_EQ(s.body.at(0), 0x03) << "the saved call's TI and PD";
        }
        if (s.op == RR_ACT_REQ) {
          EXPECT_EQ(ActReq(s).imsi.length, 0) << "limited service";
        }
        if (s.op == RR_ESTABLISH_REQ && c.imsi_detach) {
          const auto* e = reinterpret_cast<const T_rr_establish_req*>(s.body.data());
          EXPECT_EQ(e->msg[1], MMA_IMSI_DETACH_INDICATION);
          // T3220 limits the time MM waits for the detach to go through, so it has to be running
          // as soon as the connection is asked for.
          EXPECT_EQ(v_mma_ChkT3220Running, 1);
        }
      }
      if (c.next == s_mm_IdleUpdated) {
        EXPECT_EQ(v_mma_ChkT3212Running, 1);
      }
      if (c.status == 4) {
        EXPECT_EQ(v_mma_CurrentService, 0);
      }
    });
    EXPECT_TRUE(g_nonBlocking.empty());
  }
}

// With GMM active MM must first have GMM's detach confirmed and may not read the SIM before that.
// Without GMM the deactivation of RR and the first read follow at once. From then on both ways
// give the same course as a first start.
TEST(MmRefresh, AFullRefreshReadsTheSimAgainAfterGmmHasDetached) {
  for (bool gmm : {false, true}) {
    SCOPED_TRACE(gmm ? "GMM active" : "without GMM");
    RunMm([&] {
      Card card(board::SimFiles::default_profile());
      Subscriber(2);
      SetState(s_mm_IdleUpdated);
      v_mma_UpdateStatus = MMA_UPDATED;
      v_mma_GmmActivated = gmm ? 1 : 0;
      const V manual = {0, 0, 0};
      SendCapi(CAPI_REG_SIM_REFRESH_REQ, {{1, nullptr, 0},
                                          {0, nullptr, 0},
                                          {2, nullptr, 0},
                                          {0, nullptr, 0},
                                          {0, nullptr, 0},
                                          {0, kCardImsi.data(), static_cast<u16>(kCardImsi.size())},
                                          {0, manual.data(), 3}});
      std::string course;
      if (gmm) {
        // Taking the messages here removes RR_DEACT_REQ from what Serve will see. The list also
        // shows that no read was asked for yet.
        EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RR_DEACT_REQ, MMGM_DETACH_REQ}));
        EXPECT_EQ(State(), s_mm_ImsiDetachPending);
        Send(PROCESS_GMM, MMGM_DETACH_CNF, {5});
      } else {
        // In this branch RR_DEACT_REQ is in the same batch as the first read, so Serve puts it at
        // the head of the course as an operation number.
        course = " op" + std::to_string(RR_DEACT_REQ);
      }
      std::vector<Sent> others;
      EXPECT_EQ(Serve(card, &others), course + " 54 55 69! 57 ACT 51 56 27 52 START");
      EXPECT_EQ(State(), s_mm_WaitRrActiveReg);
      for (const Sent& s : others) {
        if (s.op == RR_ACT_REQ) {
          EXPECT_EQ(V(ActReq(s).sel_plmn, ActReq(s).sel_plmn + 3), kCardHome) << "after a refresh: the home PLMN";
        }
      }
    });
    EXPECT_TRUE(g_nonBlocking.empty());
  }
}

// ---- Location updating, authentication and the network release ----------------------------------

namespace {

// An RR_DATA_IND carrying a downlink DTAP message on SAPI 0.
V DataInd(const V& dtap) {
  // The first octet is the SAPI, the second the length, then the message. The length has one
  // octet, which limits a message to 255 octets.
  V b = {0, static_cast<u8>(dtap.size())};
  b.insert(b.end(), dtap.begin(), dtap.end());
  return b;
}
// The layer-3 message of an RR_DATA_REQ or RR_ESTABLISH_REQ MM sent.
V Dtap(const Sent& s) {
  // The two requests place the message differently, so the operation decides the structure.
  // Anything but RR_ESTABLISH_REQ is read as a plain layer-3 message, so the caller must pass only
  // the two operations named above.
  if (s.op == RR_ESTABLISH_REQ) {
    const auto* e = reinterpret_cast<const T_rr_establish_req*>(s.body.data());
    return V(e->msg, e->msg + e->length);
  }
  const auto* d = reinterpret_cast<const T_l3_message*>(s.body.data());
  return V(d->msg, d->msg + d->length);
}

// The cell of a location area other than the card's LOCI (LAC 0001) with the ATT flag.
constexpr bool kAtt = true;

// From the start on the card to the LOCATION UPDATING REQUEST in RR_ESTABLISH_REQ.
V StartToLocationUpdate(Card& card) {
  Register(1);
  Serve(card, nullptr);
  Send(PROCESS_RR, RR_ACT_CNF, ActCnf(kAtt, 1, 255));
  const auto sent = TakeSent();
  const Sent* est = Find(sent, RR_ESTABLISH_REQ);
  EXPECT_NE(est, nullptr);
  EXPECT_EQ(State(), s_mm_WaitRrConLocUpd);
  // Returns an empty message after a failure, since a fatal check is not possible in a function
  // with a result. The main test then stops at its size check before it decodes the request.
  return est != nullptr ? Dtap(*est) : V{};
}

}  // namespace

TEST(MmLocationUpdate, MainRoadAuthenticatesWithTheCardStoresTheTmsiAndRegisters) {
  const std::string rand = "00112233445566778899aabbccddeeff", ki = "000102030405060708090a0b0c0d0e0f";
  // The expected SRES and Kc are computed by a separate program from the same Ki and RAND, so the
  // card model is not checked against itself. 24 hex digits are 4 octets of SRES followed by 8 of
  // Kc, which is how substr(0, 8) and substr(8) divide them below.
  const std::string peer = auth_peer::OsmoSresKc(ki, rand);
  ASSERT_EQ(peer.size(), 24u) << "osmo-auc-gen gives SRES and Kc";
  std::vector<V> uplink, downlink;
  RunMm([&] {
    Card card(board::SimFiles::default_profile());
    uplink.push_back(StartToLocationUpdate(card));
    EXPECT_EQ(v_mma_ChkT3210Running, 1);
    Send(PROCESS_RR, RR_ESTABLISH_CNF, {0});
    EXPECT_EQ(State(), s_mm_WaitNetCmd);

    // AUTHENTICATION REQUEST, CKSN 2: the SIM runs the algorithm on RAND.
    downlink.push_back(Hex("051202" + rand));
    Send(PROCESS_RR, RR_DATA_IND, DataInd(downlink.back()));
    auto sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{MOBI_SAP_RUN_GSM_ALGO_REQ});
    EXPECT_EQ(sent[0].to, PROCESS_SAP);
    EXPECT_EQ(HexOf(V(sent[0].body.begin(), sent[0].body.begin() + 17)), "03" + rand);
    // The confirmation begins with the same octet 3 as the request, followed by SRES and Kc as the
    // card calculated them.
    V cnf = {3};
    const V sres_kc = auth_peer::CardSresKc(card.files, Hex(rand));
    cnf.insert(cnf.end(), sres_kc.begin(), sres_kc.end());
    Send(PROCESS_SAP, MOBI_SAP_RUN_GSM_ALGO_CNF, cnf);
    sent = TakeSent();
    // The key to the card (EF Kc with CKSN 2, at the head of the SIM's mailbox),
    // the response, the key to RR.
    ASSERT_EQ(Ops(sent), (std::vector<u16>{MOBI_SAP_BINARY_UPDATE_REQ, RR_DATA_REQ, RR_NEW_LA_PARAM_REQ}));
    // 33 is the index of EF Kc (51), 0009 the length, then 8 octets of Kc and the sequence number
    // 02: 12 octets in all.
    EXPECT_EQ(HexOf(V(sent[0].body.begin(), sent[0].body.begin() + 12)), "330009" + peer.substr(8) + "02");
    uplink.push_back(Dtap(sent[1]));
    EXPECT_EQ(HexOf(uplink.back()), "0514" + peer.substr(0, 8)) << "AUTHENTICATION RESPONSE with the SIM's SRES";
    const auto& para = *reinterpret_cast<const T_rr_new_la_param_req*>(sent[2].body.data());
    EXPECT_EQ(HexOf(V(para.encr_key, para.encr_key + 8)), peer.substr(8));
    EXPECT_EQ(para.enc_key_sequence, 2);

    // LOCATION UPDATING ACCEPT: LAI 001 01 LAC 0001, TMSI 0x12345678.
    downlink.push_back(Hex("0502" + HexOf(kCellLai) + "1705f412345678"));
    Send(PROCESS_RR, RR_DATA_IND, DataInd(downlink.back()));
    sent = TakeSent();
    // The SIM's requests go to the head of its mailbox, so they are taken first.
    ASSERT_EQ(Ops(sent), (std::vector<u16>{MOBI_SAP_BINARY_UPDATE_REQ, RR_DATA_REQ, RR_NEW_LA_PARAM_REQ}));
    uplink.push_back(Dtap(sent[1]));
    EXPECT_EQ(HexOf(uplink.back()), "051b") << "TMSI REALLOCATION COMPLETE";
    const auto& para2 = *reinterpret_cast<const T_rr_new_la_param_req*>(sent[2].body.data());
    EXPECT_TRUE(para2.tmsi_valid);
    EXPECT_EQ(HexOf(V(para2.tmsi, para2.tmsi + 4)), "12345678");
    // EF LOCI: TMSI, LAI, TMSI time, status 0 (updated), written to the card.
    const V& loci = sent[0].body;
    ASSERT_GE(loci.size(), 14u);
    EXPECT_EQ(loci[0], MMA_FILE_LOCI);
    // The length octets give 11: TMSI 4, LAI 5, TMSI time 1 and status 1. The mailbox body may be
    // longer than the data, so the end is calculated from the length.
    const V data(loci.begin() + 3, loci.begin() + 3 + ((loci[1] << 8) | loci[2]));
    EXPECT_EQ(HexOf(V(data.begin(), data.begin() + 9)), "12345678" + HexOf(kCellLai));
    EXPECT_EQ(data.back(), 0);
    // Nothing plays the SIM process in this test, so the test itself carries out MM's write on the
    // card. The selection restarts at the MF because the algorithm run before may have left
    // another file or directory selected.
    card.Select(0x3F00);
    card.Select(0x7F20);
    card.Select(0x6F7E);
    board::SimApdu update{0xA0, 0xD6, 0x00, 0x00, static_cast<u8>(data.size()), data};
    EXPECT_EQ(card.files.execute(update).sw1, 0x90);
    EXPECT_EQ(State(), s_mm_WaitNetRelease);
    EXPECT_EQ(v_mma_ChkT3240Running, 1);

    // The network releases; RR camps again: registered, idle.
    Send(PROCESS_RR, RR_RELEASE_IND, {0, 0, 255});
    // The release alone sends nothing. MM reports the registration only when RR_ACT_IND says that
    // the handset camps on a cell again.
    EXPECT_TRUE(TakeSent().empty());
    Send(PROCESS_RR, RR_ACT_IND, ActCnf(kAtt, 0, 255));
    sent = TakeSent();
    const Sent* ind = Find(sent, CAPI_REG_STATE_IND);
    ASSERT_NE(ind, nullptr);
    EXPECT_EQ(ind->body.at(0), MMA_CAUSE_SELECT_NONE);
    EXPECT_EQ(ind->body.at(2), 2) << "registration state: registered (update status 0)";
    EXPECT_EQ(State(), s_mm_IdleUpdated);
    EXPECT_EQ(v_mma_ChkT3240Running, 0);
    // Reads the card model's own data to show that the write arrived: TMSI, LAI, the TMSI time MM
    // chose and status 00.
    EXPECT_EQ(HexOf(V(card.files.ef(0x7F20, 0x6F7E)->data)), "12345678" + HexOf(kCellLai) + HexOf(V{data[9]}) + "00");
  });
  EXPECT_TRUE(g_nonBlocking.empty());
  // libosmogsm reads the LOCATION UPDATING REQUEST: normal updating, no key yet,
  // LAC 0xFFFE (LOCI holds no valid LAI) in the home PLMN as MM derives it from
  // the IMSI (MCC 001, three-digit MNC 010), and the card's IMSI.
  ASSERT_GE(uplink[0].size(), sizeof(gsm48_hdr) + sizeof(gsm48_loc_upd_req));
  const auto* lu = reinterpret_cast<const gsm48_loc_upd_req*>(uplink[0].data() + sizeof(gsm48_hdr));
  EXPECT_EQ(lu->type & 0x03, GSM48_LUPD_NORMAL);
  EXPECT_EQ(lu->key_seq, 7) << "no key yet";
  osmo_location_area_id lai{};
  gsm48_decode_lai2(&lu->lai, &lai);
  EXPECT_EQ(lai.plmn.mcc, 1);
  EXPECT_EQ(lai.plmn.mnc, 10);
  EXPECT_TRUE(lai.plmn.mnc_3_digits);
  EXPECT_EQ(lai.lac, 0xFFFE);
  osmo_mobile_identity mi{};
  ASSERT_EQ(osmo_mobile_identity_decode(&mi, lu->mi, lu->mi_len, false), 0);
  EXPECT_EQ(mi.type, GSM_MI_TYPE_IMSI);
  EXPECT_STREQ(mi.imsi, "001010000000001");
  // Without the dissector the test ends here with the checks above still valid. What follows is a
  // second opinion on the same messages.
  if (!tshark::present()) return;
  const auto up = tshark::dissect_each(uplink, "gsm_a_dtap");
  ASSERT_EQ(up.size(), 3u);
  EXPECT_NE(up[0].find("Location Updating Request"), std::string::npos) << up[0];
  EXPECT_NE(up[0].find("Updating Type: Normal"), std::string::npos) << up[0];
  EXPECT_NE(up[0].find("IMSI: 001010000000001"), std::string::npos) << up[0];
  EXPECT_NE(up[0].find("LAC 65534"), std::string::npos) << "the LAI of the card's LOCI";
  EXPECT_NE(up[1].find("Authentication Response"), std::string::npos) << up[1];
  EXPECT_NE(up[2].find("TMSI Reallocation Complete"), std::string::npos) << up[2];
  const auto down = tshark::dissect_each(downlink, "gsm_a_dtap");
  ASSERT_EQ(down.size(), 2u);
  EXPECT_NE(down[1].find("Mobile Identity - TMSI/P-TMSI (0x12345678)"), std::string::npos) << down[1];
  for (const auto& t : up) EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  for (const auto& t : down) EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
}

namespace {

// A location update under way in s_mm_WaitNetCmd on the cell of `lai`, not
// updated, a TMSI held, the card present; the home PLMN is the card's.
void InLocationUpdate(const V& lai) {
  // Sets up by hand what the way from the start would lead to, so that a test can choose area,
  // status and counters freely. Tests that need other values must overwrite them after this call.
  Subscriber(2);
  SetState(s_mm_WaitNetCmd);
  std::memcpy(a_mma_Lai, lai.data(), 5);
  // The first three octets of a LAI are the PLMN, in the same coding as T_plmn_selected.
  std::memcpy(&s_mma_Plmn, lai.data(), 3);
  std::memcpy(a_mma_LaiLastLuAccepted, kCellLai.data(), 5);
  a_mma_LaiLastLuAccepted[4] = 0x09;  // another LA was the last accepted
  const u8 tmsi[4] = {0xAA, 0xBB, 0xCC, 0xDD};
  std::memcpy(a_mma_Tmsi, tmsi, 4);
  v_mma_TmsiLen = 4;
  v_mma_UpdateStatus = MMA_NOT_UPDATED;
  v_mma_ChkSimPresent = 1;
  v_mma_ChkSpecProc = 1;
  v_mma_RegAllowedState = 1;
  v_mma_CurrentService = 2;
  const u8 kc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(a_mma_CiphKey, kc, 8);
  v_mma_CiphKeySeq = 1;
  std::memcpy(a_mma_LaiForSim, lai.data(), 5);
  // The card holds what MM holds: what the procedure writes afterwards is its own doing.
  mma10_05UpdSimIfPresent();
  // Throws away the writes just caused. The order matters: taking the messages before the update
  // would leave these writes to be counted among those of the procedure under test.
  TakeSent();
  mma2_05StartTimer(MMA_T3210);
}

// The files written, in index order.
std::vector<u8> SimWrites(const std::vector<Sent>& sent) {
  // Sorted so that the tests do not depend on the order in which MM writes. Repeated indexes are
  // kept, so a file written twice makes the comparison fail.
  std::vector<u8> files;
  for (const Sent& s : sent)
    if (s.op == MOBI_SAP_BINARY_UPDATE_REQ) files.push_back(s.body.at(0));
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(MmLocationUpdate, RejectCausesTakeEffectAtTheReleaseAndTheNextCell) {
  const V visited = {0x62, 0xF2, 0x10, 0x00, 0x01};  // 262 01, LAC 0001
  // The effects are split by the moment they appear: status, at_release and the two forbidden
  // flags after RR_RELEASE_IND, the rest after the next RR_ACT_IND. Cause 13 sets neither flag
  // although the status is MMA_LA_NOT_ALLOWED, because the flags look at the first entry of
  // a_mma_LaiNotAllowed and at the forbidden PLMNs.
  struct Case {
    const char* name;
    u8 cause;
    V lai;
    u8 status;                   // update status after the release
    std::vector<u8> at_release;  // files written at the release
    bool forbidden_la, forbidden_plmn;
    t_RtkState next;       // after the next RR_ACT_IND
    int indication_cause;  // cause of the not-registered indication, -1 none
    bool activation;       // RR_ACT_REQ sent
  };
  const Case cases[] = {
      {"2 IMSI unknown in HLR",
       2,
       kCellLai,
       MMA_IMSI_INVALID,
       {MMA_FILE_KC, MMA_FILE_LOCI},
       false,
       false,
       s_mm_IdleNoImsi,
       2,
       true},
      {"3 illegal MS",
       3,
       kCellLai,
       MMA_IMSI_INVALID,
       {MMA_FILE_KC, MMA_FILE_LOCI},
       false,
       false,
       s_mm_IdleNoImsi,
       3,
       true},
      {"6 illegal ME",
       6,
       kCellLai,
       MMA_IMSI_INVALID,
       {MMA_FILE_KC, MMA_FILE_LOCI},
       false,
       false,
       s_mm_IdleNoImsi,
       6,
       true},
      // The home PLMN is never forbidden: the location area is.
      {"11 on the home PLMN",
       11,
       kCellLai,
       MMA_LA_NOT_ALLOWED,
       {MMA_FILE_KC, MMA_FILE_LOCI},
       true,
       false,
       s_mm_IdleLaNotAllow,
       12,
       false},
      {"11 on a visited PLMN",
       11,
       visited,
       MMA_PLMN_NOT_ALLOWED,
       {MMA_FILE_KC, MMA_FILE_FPLMN, MMA_FILE_LOCI},
       false,
       true,
       s_mm_WaitRrActiveReg,
       11,
       true},
      {"12 location area not allowed",
       12,
       kCellLai,
       MMA_LA_NOT_ALLOWED,
       {MMA_FILE_KC, MMA_FILE_LOCI},
       true,
       false,
       s_mm_IdleLaNotAllow,
       12,
       false},
      {"13 roaming not allowed in this LA",
       13,
       visited,
       MMA_LA_NOT_ALLOWED,
       {MMA_FILE_KC, MMA_FILE_LOCI},
       false,
       false,
       s_mm_WaitRrActiveReg,
       13,
       true},
      // Network failure: nothing at the release, a failed attempt at the next cell.
      {"17 network failure", 17, kCellLai, MMA_NOT_UPDATED, {}, false, false, s_mm_IdleNotUpdated, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      InLocationUpdate(c.lai);
      Send(PROCESS_RR, RR_DATA_IND, DataInd({0x05, 0x04, c.cause}));
      // MM only notes the cause, stops T3210 and starts T3240 to limit the wait for the release.
      // Status, keys and files must be untouched until the connection has gone.
      EXPECT_TRUE(TakeSent().empty());
      EXPECT_EQ(State(), s_mm_LocUpdRejected);
      EXPECT_EQ(v_mma_ChkT3210Running, 0);
      EXPECT_EQ(v_mma_ChkT3240Running, 1);
      Send(PROCESS_RR, RR_RELEASE_IND, {0, 0, 255});
      auto sent = TakeSent();
      EXPECT_EQ(v_mma_UpdateStatus, c.status);
      EXPECT_EQ(SimWrites(sent), c.at_release);
      if (!c.at_release.empty()) {
        EXPECT_EQ(HexOf(V(a_mma_Tmsi, a_mma_Tmsi + 4)), "ffffffff") << "TMSI deleted";
        EXPECT_EQ(HexOf(V(a_mma_CiphKey, a_mma_CiphKey + 8)), "ffffffffffffffff") << "Kc deleted";
        const Sent* para = Find(sent, RR_NEW_LA_PARAM_REQ);
        ASSERT_NE(para, nullptr);
        // RR must be told that the TMSI no longer counts, since it holds a copy of its own from
        // the earlier parameters.
        EXPECT_FALSE(reinterpret_cast<const T_rr_new_la_param_req*>(para->body.data())->tmsi_valid);
      }
      EXPECT_EQ(std::memcmp(a_mma_LaiNotAllowed[0], c.lai.data(), 5) == 0, c.forbidden_la);
      bool in_fplmn = false;
      for (u8 i = 0; i < v_mma_ForbPlmnNb; ++i) in_fplmn |= std::memcmp(&a_mma_ForbPlmn[i], c.lai.data(), 3) == 0;
      EXPECT_EQ(in_fplmn, c.forbidden_plmn);
      EXPECT_EQ(State(), s_mm_LocUpdRejected);
      EXPECT_EQ(v_mma_ChkT3240Running, 0);
      // The next cell lies in the rejected area itself, so the result shows whether the reject is
      // respected: MM must not send another update there.
      T_rr_act_cnf cell{};
      std::memcpy(cell.rai.lai, c.lai.data(), 5);
      cell.network_mode = 255;
      cell.t3212 = 10;
      const u8* p = reinterpret_cast<const u8*>(&cell);
      Send(PROCESS_RR, RR_ACT_IND, V(p, p + sizeof cell));
      sent = TakeSent();
      EXPECT_EQ(State(), c.next);
      const Sent* ind = Find(sent, CAPI_REG_STATE_IND);
      if (c.indication_cause >= 0) {
        ASSERT_NE(ind, nullptr);
        EXPECT_EQ(ind->body.at(0), MMA_CAUSE_SELECT_NETWORK);
        EXPECT_EQ(ind->body.at(1), c.indication_cause);
      }
      EXPECT_EQ(Find(sent, RR_ACT_REQ) != nullptr, c.activation);
      if (c.cause == 17) {
        // Cause 17 is treated as a failed attempt and not as a refusal: one attempt is counted,
        // and T3211 brings the update back later.
        EXPECT_EQ(v_mma_AttemptCounter, 1);
        EXPECT_EQ(v_mma_ChkT3211Running, 1) << "retried after T3211";
      }
    });
    EXPECT_TRUE(g_nonBlocking.empty());
  }
}

TEST(MmLocationUpdate, FailuresCountAttemptsInTheSameAreaAndForbidTheFourth) {
  // In the last accepted area an updated handset may fail three times and keep status and TMSI;
  // the fourth failure takes both away and T3211 is not started again. In another area the first
  // failure is enough to lose them, but the retry timer runs.
  struct Case {
    const char* name;
    bool same_la;
    u8 status, counter;  // before
    u8 status_after, counter_after;
    bool t3211, tmsi_kept;
    t_RtkState next;
  };
  const Case cases[] = {
      {"third failure in the last accepted LA keeps the update", true, MMA_UPDATED, 2, MMA_UPDATED, 3, true, true,
       s_mm_IdleUpdated},
      // Automatic mode, normal SIM, no other PLMN: temporarily forbidden, RR asked again.
      {"fourth failure: not updated, data deleted", true, MMA_UPDATED, 3, MMA_NOT_UPDATED, 4, false, false,
       s_mm_WaitRrActiveReg},
      {"first failure in another LA: not updated at once", false, MMA_UPDATED, 0, MMA_NOT_UPDATED, 1, true, false,
       s_mm_IdleNotUpdated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      InLocationUpdate(kCellLai);
      // The set-up leaves another area as the last accepted one; these cases need the cell's own.
      if (c.same_la) std::memcpy(a_mma_LaiLastLuAccepted, kCellLai.data(), 5);
      v_mma_UpdateStatus = c.status;
      v_mma_AttemptCounter = c.counter;
      v_mma_SimConfig = 0;
      // T3210 runs out: RR aborts, the failure follows RR's confirmation.
      Expire(MMA_T3210, 1);
      Wait(3);
      // The expiry only asks RR to abort. The attempt is counted after RR_ABORT_CNF, so status and
      // state are looked at after that message.
      EXPECT_EQ(Ops(TakeSent()), std::vector<u16>{RR_ABORT_REQ});
      EXPECT_EQ(State(), s_mm_WaitNetCmd);
      Send(PROCESS_RR, RR_ABORT_CNF, {});
      const auto sent = TakeSent();
      EXPECT_EQ(State(), c.next);
      EXPECT_EQ(v_mma_UpdateStatus, c.status_after);
      EXPECT_EQ(v_mma_AttemptCounter, c.counter_after);
      EXPECT_EQ(v_mma_ChkT3211Running, c.t3211 ? 1 : 0);
      EXPECT_EQ(HexOf(V(a_mma_Tmsi, a_mma_Tmsi + 4)), c.tmsi_kept ? "aabbccdd" : "ffffffff");
      EXPECT_NE(Find(sent, CAPI_REG_STATE_IND), nullptr);
      if (c.next == s_mm_WaitRrActiveReg) {
        EXPECT_NE(Find(sent, RR_ACT_REQ), nullptr);
        EXPECT_EQ(v_mma_TmpForbPlmnNb, 1) << "the PLMN temporarily forbidden";
      }
    });
    EXPECT_TRUE(g_nonBlocking.empty());
  }
}

TEST(MmLocationUpdate, TwoRandomAccessFailuresRetryOnceThenFail) {
  RunMm([] {
    InLocationUpdate(kCellLai);
    SetState(s_mm_WaitRrConLocUpd);
    v_mma_LocUpdType = MMA_LU_NORMAL;
    // The counter must start at 0, since its value decides whether the end of T3213 means another
    // try or the end of the update.
    mma0_15ResetT3213Counter();
    // RR's random access got no answer (release reason 6): T3213.
    Send(PROCESS_RR, RR_RELEASE_IND, {0, 6, 255});
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(State(), s_mm_RandAccFailled);
    EXPECT_EQ(v_mma_ChkT3213Running, 1);
    EXPECT_NEAR(mma2_07TimerRemaining(MMA_T3213), 462, 1) << "4.3 s";
    // 462 ticks are about 4.3 s; 470 go a little past that, so the retry has been sent when the
    // messages are taken.
    Wait(470);
    auto sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{RR_ESTABLISH_REQ});
    EXPECT_EQ(Dtap(sent[0]).at(1), MMA_LOCATION_UPDATING_REQUEST) << "tried again";
    EXPECT_EQ(State(), s_mm_WaitRrConLocUpd);
    Send(PROCESS_RR, RR_RELEASE_IND, {0, 6, 255});
    EXPECT_EQ(State(), s_mm_RandAccFailled);
    Wait(470);
    sent = TakeSent();
    EXPECT_EQ(Find(sent, RR_ESTABLISH_REQ), nullptr) << "the second wait ends the update";
    EXPECT_EQ(State(), s_mm_IdleNotUpdated);
    // One retry was used, and the two random access failures together count as one attempt of the
    // location update.
    EXPECT_EQ(v_mma_T3213Counter, 1);
    EXPECT_EQ(v_mma_AttemptCounter, 1);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

// The rejection (05 11) changes the connection's timers at once, but the SIM counts as invalid
// only after the release: status, files and the indication are checked then, and s_mm_IdleNoImsi
// is reached only with the next RR_ACT_IND.
TEST(MmLocationUpdate, AuthenticationRejectInvalidatesTheSimAtTheRelease) {
  RunMm([] {
    InLocationUpdate(kCellLai);
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x05, 0x11}));
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(State(), s_mm_WaitNetRelease);
    EXPECT_EQ(v_mma_ChkT3210Running, 0);
    EXPECT_EQ(v_mma_ChkT3240Running, 1);
    Send(PROCESS_RR, RR_RELEASE_IND, {0, 0, 255});
    auto sent = TakeSent();
    EXPECT_EQ(v_mma_UpdateStatus, MMA_IMSI_INVALID);
    EXPECT_EQ(SimWrites(sent), (std::vector<u8>{MMA_FILE_KC, MMA_FILE_LOCI}));
    const Sent* ind = Find(sent, CAPI_REG_STATE_IND);
    ASSERT_NE(ind, nullptr);
    EXPECT_EQ(ind->body.at(1), 1) << "cause 1: authentication failure";
    Send(PROCESS_RR, RR_ACT_IND, ActCnf(kAtt, 0, 255));
    TakeSent();
    EXPECT_EQ(State(), s_mm_IdleNoImsi);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{0x0D100288});
}

// A call asked for while the handset was not updated waits for the update
// (saved). When RR camps again after the accept's release, the saved call
// starts only in the location area of the last accepted update and only while
// updated; an emergency call starts whatever the update status, but not in
// another area (which takes a new update). Refused requests get MMCM_REL_IND
// cause 10.
TEST(MmLocationUpdate, ACallSavedDuringTheUpdateStartsAfterTheAcceptOnlyInTheSameArea) {
  struct Case {
    const char* name;
    u8 status;
    bool emergency, same_area;
    u8 service;  // CM SERVICE REQUEST type (1 call, 2 emergency), 0: refused with cause 10
  };
  const Case cases[] = {
      {"updated, same area: the call starts", 0, false, true, 1},
      {"updated, another area: refused", 0, false, false, 0},
      {"not updated: refused", 1, false, true, 0},
      {"not updated, emergency: starts", 1, true, true, 2},
      {"emergency in another area: refused", 0, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMm([&] {
      Subscriber(2);
      SetState(s_mm_WaitNetRelease);
      v_mma_UpdateStatus = c.status;
      v_mma_RegAllowedState = 1;
      v_mma_CurrentService = 2;
      v_mma_Nmo = 255;
      v_mma_ChkEcCellPresent = 1;
      std::memcpy(a_mma_Lai, kCellLai.data(), 5);
      V last = kCellLai;
      // Changes the low octet of the LAC, so the area differs while the PLMN stays the same.
      if (!c.same_area) last[4] = 0x02;  // LAC 0x0002
      std::memcpy(a_mma_LaiLastLuAccepted, last.data(), 5);
      // Saved as the state's row saves it: a call (kind 0) or an emergency call (kind 2).
      Call(c.emergency ? SaveCmRequest<2> : SaveCmRequest<0>, PROCESS_CMR, c.emergency ? MMCM_EST_EM_REQ : MMCM_EST_REQ,
           {0x03, 0x01});
      p_mma_InFsmMsgPtr = nullptr;
      // Fatal, because without a saved request the rest of the case would pass or fail for the
      // wrong reason.
      ASSERT_NE(p_mma_SavedEstMsgPtr, nullptr);
      Send(PROCESS_RR, RR_ACT_IND, ActCnf(false, 0, 255));
      const auto sent = TakeSent();
      const Sent* est = Find(sent, RR_ESTABLISH_REQ);
      const Sent* rel = Find(sent, MMCM_REL_IND);
      if (c.service != 0) {
        ASSERT_NE(est, nullptr);
        const V dtap = Dtap(*est);
        ASSERT_GE(dtap.size(), 3u);
        EXPECT_EQ(dtap[1], 0x24) << "CM SERVICE REQUEST";
        // The low half of the octet is the service type, 1 for a call and 2 for an emergency call;
        // the upper half with the key sequence number is left out.
        EXPECT_EQ(dtap[2] & 0x0F, c.service);
        EXPECT_EQ(rel, nullptr);
        EXPECT_EQ(State(), s_mm_WaitRrConMmCon);
      } else {
        // In another area the update status leads to a new location update: never the CM request.
        if (est != nullptr) {
          const V dtap = Dtap(*est);
          ASSERT_GE(dtap.size(), 2u);
          EXPECT_EQ(dtap[1], 0x08) << "LOCATION UPDATING REQUEST";
        }
        // A connection request is expected here exactly when the area differs. In the same area
        // and not updated, the call is refused and no update is sent either.
        EXPECT_EQ(est != nullptr, !c.same_area);
        ASSERT_NE(rel, nullptr);
        ASSERT_GE(rel->body.size(), 3u);
        EXPECT_EQ(rel->body[0], 0x03) << "the saved call's TI and PD";
        EXPECT_EQ(rel->body[2], 10);
        EXPECT_NE(State(), s_mm_WaitRrConMmCon);
      }
      // Gives back a request MM may still hold, so that no kept message outlives the case.
      mma1_08RelSavedEstMes();
    });
  }
}

// The TMSI stays valid, so there is nothing to acknowledge and nothing new for RR. LOCI is still
// written, because the update status in it has changed; the Kc file is left alone since no new key
// came. The attempt counter goes back to 0.
TEST(MmLocationUpdate, AcceptWithoutIdentityKeepsTheTmsiAndSendsNoCompletion) {
  RunMm([] {
    InLocationUpdate(kCellLai);
    Send(PROCESS_RR, RR_DATA_IND, DataInd(Hex("0502" + HexOf(kCellLai))));
    const auto sent = TakeSent();
    EXPECT_EQ(Find(sent, RR_DATA_REQ), nullptr);
    EXPECT_EQ(Find(sent, RR_NEW_LA_PARAM_REQ), nullptr);
    EXPECT_EQ(SimWrites(sent), std::vector<u8>{MMA_FILE_LOCI});
    EXPECT_EQ(HexOf(V(a_mma_Tmsi, a_mma_Tmsi + 4)), "aabbccdd");
    EXPECT_EQ(v_mma_UpdateStatus, MMA_UPDATED);
    EXPECT_EQ(HexOf(V(a_mma_LaiLastLuAccepted, a_mma_LaiLastLuAccepted + 5)), HexOf(kCellLai));
    EXPECT_EQ(v_mma_AttemptCounter, 0);
    EXPECT_EQ(State(), s_mm_WaitNetRelease);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

TEST(MmLocationUpdate, UnknownProtocolsAndMisplacedMessagesOnTheConnection) {
  RunMm([] {
    InLocationUpdate(kCellLai);
    // Protocol discriminator 0 (group call control): ignored (GSM 04.08 8.2).
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x00, 0x01, 0x02}));
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(State(), s_mm_WaitNetCmd);
    // A primitive too short to hold its message: reported, dropped.
    Send(PROCESS_RR, RR_DATA_IND, {0, 40, 0x05});
    EXPECT_TRUE(TakeSent().empty());
    // LOCATION UPDATING ACCEPT after the update: MM STATUS 98.
    SetState(s_mm_WaitNetRelease);
    Send(PROCESS_RR, RR_DATA_IND, DataInd(Hex("0502" + HexOf(kCellLai))));
    const auto sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{RR_DATA_REQ});
    // 05 is mobility management, 31 MM STATUS and 62 the cause: 0x62 is 98, message type not
    // compatible with the protocol state.
    EXPECT_EQ(HexOf(Dtap(sent[0])), "053162");
  });
  EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0x0D100203, 0x0D100201}));
}

namespace {

// Plays RR and GMM until MM rests: connections confirmed, released and RR
// camped again, GMM's detach confirmed. Returns the deregistration
// confirmations MM sent meanwhile.
int DriveToRest() {
  int cnf = 0;
  // Makes a connection end in two steps, as RR does it: first the release, in the next round the
  // new camping. Then it is ready for another connection, in case MM starts one.
  bool released = false;
  // The bound of 16 rounds turns an endless exchange into a failed check instead of a hanging
  // test.
  for (int step = 0; step < 16; ++step) {
    const auto sent = TakeSent();
    for (const Sent& s : sent) cnf += s.op == CAPI_REG_DEREGISTRATION_CNF ? 1 : 0;
    const t_RtkState st = State();
    // An answer to a request in hand comes before the answer that the state suggests: a connection
    // just asked for has to be confirmed before it can be released.
    if (Find(sent, RR_ESTABLISH_REQ) != nullptr) {
      Send(PROCESS_RR, RR_ESTABLISH_CNF, {0});
    } else if (Find(sent, MMGM_DETACH_REQ) != nullptr && v_mma_GmmActivated != 0) {
      Send(PROCESS_GMM, MMGM_DETACH_CNF, {});
    } else if (st == s_mm_ImsiDetachPending) {
      Send(PROCESS_GMM, MMGM_DETACH_CNF, {});
    } else if (st == s_mm_WaitRrConLocUpd || st == s_mm_WaitNetCmd || st == s_mm_LocUpdRejected ||
               st == s_mm_WaitNetRelease || st == s_mm_WaitRrConImsiDet) {
      if (!released) {
        Send(PROCESS_RR, RR_RELEASE_IND, {0, 0, 255});
        released = true;
      } else {
        Send(PROCESS_RR, RR_ACT_IND, ActCnf(kAtt, 0, 1));
        released = false;
      }
    } else {
      // In the remaining states nothing is outstanding at RR or GMM, so the loop ends once a round
      // brings no message. Messages of the last round were counted before this point.
      if (sent.empty()) break;
    }
  }
  return cnf;
}

}  // namespace

TEST(MmDetach, EveryDeregistrationRequestIsConfirmedOnceInEveryState) {
  // gmm is set only for the two states in which MM waits for GMM, since they are reached with GMM
  // active.
  struct Case {
    t_RtkState state;
    const char* code;
    bool gmm;
  };
  const Case cases[] = {
      {s_mm_Initial, "MIni", false},          {s_mm_UpdinfReading, "MUir", false},
      {s_mm_WaitRrActiv, "MWra", false},      {s_mm_WaitRrActiveReg, "MWrg", false},
      {s_mm_RegOrEmCall, "MRec", false},      {s_mm_IdleUpdated, "MIdl", false},
      {s_mm_IdleNotUpdated, "MInu", false},   {s_mm_IdleNoImsi, "MIno", false},
      {s_mm_IdleLaNotAllow, "MIla", false},   {s_mm_IdlePlmnNotAllow, "MIpn", false},
      {s_mm_IdleNoService, "MIns", false},    {s_mm_WaitRrConLocUpd, "MWrl", false},
      {s_mm_WaitNetCmd, "MWnc", false},       {s_mm_LocUpdRejected, "MLur", false},
      {s_mm_WaitNetRelease, "MWnr", false},   {s_mm_RandAccFailled, "MRaf", false},
      {s_mm_MmConActive, "MAct", false},      {s_mm_WaitForReest, "MWre", false},
      {s_mm_WaitRrConImsiDet, "MDwr", false}, {s_mm_ImsiDetachPending, "MDpn", true},
      {s_mm_LocUpdPending, "MLup", true},
  };
  // Requested registration 2: power-down (ends in s_mm_Initial); 0: the
  // registration ends (limited service or, before any, s_mm_Initial).
  for (u8 requested : {2, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.code) + (requested == 2 ? " power-down" : " deregistration"));
      RunMm([&] {
        // The common set-up puts MM into s_mm_WaitNetCmd. The variables are then changed to an
        // updated handset, and the state of the case is set last, after everything that belongs to
        // it.
        InLocationUpdate(kCellLai);
        std::memcpy(a_mma_LaiLastLuAccepted, kCellLai.data(), 5);
        v_mma_UpdateStatus = MMA_UPDATED;
        v_mma_ChkAtt = 1;
        v_mma_Nmo = 1;
        v_mma_LuRejCause = 17;
        // The mark for a running location update has to agree with the state, or the request would
        // meet a combination that the process itself does not produce.
        v_mma_ChkSpecProc = c.state == s_mm_WaitRrConLocUpd || c.state == s_mm_WaitNetCmd ? 1 : 0;
        v_mma_GmmActivated = c.gmm ? 1 : 0;
        SetState(c.state);
        SendCapi(CAPI_REG_DEREGISTRATION_REQ, {{requested, nullptr, 0}, {1, nullptr, 0}});
        // Exactly one: with none the supervisor would wait for ever, and a second would answer a
        // request it has not made.
        EXPECT_EQ(DriveToRest(), 1);
        if (requested == 2) {
          EXPECT_EQ(State(), s_mm_Initial);
        } else {
          EXPECT_TRUE(State() == s_mm_WaitRrActiv || State() == s_mm_Initial);
        }
      });
    }
  }
}

// The network never releases the connection, so T3220 has to end the detach. Whether RR had
// confirmed it or not, its expiry leads to RR_ABORT_REQ and at last to the confirmation, so a
// power-down cannot hang on the radio side.
TEST(MmDetach, PowerDownWithAttSendsImsiDetachBoundedByT3220) {
  for (bool confirmed : {true, false}) {
    SCOPED_TRACE(confirmed ? "RR confirms, the network does not release" : "RR never confirms");
    RunMm([&] {
      InLocationUpdate(kCellLai);
      std::memcpy(a_mma_LaiLastLuAccepted, kCellLai.data(), 5);
      v_mma_UpdateStatus = MMA_UPDATED;
      v_mma_ChkAtt = 1;
      v_mma_Nmo = 1;
      v_mma_ChkSpecProc = 0;
      SetState(s_mm_IdleUpdated);
      SendCapi(CAPI_REG_DEREGISTRATION_REQ, {{2, nullptr, 0}, {1, nullptr, 0}});
      auto sent = TakeSent();
      const Sent* est = Find(sent, RR_ESTABLISH_REQ);
      ASSERT_NE(est, nullptr);
      EXPECT_EQ(HexOf(Dtap(*est)).substr(0, 4), "0501") << "IMSI DETACH INDICATION";
      EXPECT_EQ(State(), s_mm_WaitRrConImsiDet);
      EXPECT_NEAR(mma2_07TimerRemaining(MMA_T3220), 570, 1) << "5.3 s";
      if (confirmed) Send(PROCESS_RR, RR_ESTABLISH_CNF, {0});
      // T3220 runs for 570 ticks, about 5.3 s; 580 go just beyond its end.
      Wait(580);
      EXPECT_EQ(Ops(TakeSent()), std::vector<u16>{RR_ABORT_REQ});
      EXPECT_EQ(State(), s_mm_WaitNetRelease);
      Send(PROCESS_RR, RR_ABORT_CNF, {});
      // A connection that had been confirmed is followed by RR camping again, and MM completes the
      // power-down after that. When it was never confirmed, RR's answer to the abort is enough.
      if (confirmed) {
        TakeSent();
        Send(PROCESS_RR, RR_ACT_IND, ActCnf(kAtt, 0, 1));
      }
      sent = TakeSent();
      EXPECT_NE(Find(sent, RR_DEACT_REQ), nullptr);
      EXPECT_NE(Find(sent, CAPI_REG_DEREGISTRATION_CNF), nullptr);
      EXPECT_EQ(State(), s_mm_Initial);
    });
  }
}
