// CSN.1 packet messages as a real peer reads them: the PACKET MEASUREMENT REPORT and PACKET CELL
// CHANGE FAILURE blocks RR builds are dissected by tshark's gsm_rlcmac_ul, and downlink blocks
// built by hand from GSM 04.60 are dissected by gsm_rlcmac_dl and decoded by RR; every field
// compared must be what tshark shows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "csn1_bits.h"
#include "error_probe.h"
#include "l23rrm.h"
#include "rrm.h"
#include "rrmcsn1.h"
#include "tshark.h"

using csn1_bits::Bits;

namespace {

// No error in the fields RR wrote. The uplink blocks are padded with 0x2B from the first free
// bit, so a padding bit 1 there reads to tshark as the start of later-release additions, which
// it then finds cut short: what follows "Exist_AdditionsR99" is not ours.
void ExpectClean(const std::string& text) {
  // When the marker is absent, find returns npos and substr then keeps the whole text, so a block
  // without additions is checked to its end.
  const std::string ours = text.substr(0, text.find("Exist_AdditionsR99"));
  // Both searches look at the cut text only, but a failure prints the full dissection, so the part
  // after the marker can still be read when a block is diagnosed.
  EXPECT_EQ(ours.find("Malformed"), std::string::npos) << text;
  EXPECT_EQ(ours.find("FIXED value does not match"), std::string::npos) << text;
}

// Fixture for all tests here. It gives RR a fixed identity and band setup before each test and
// hands out copies of the block RR last encoded.
class Csn1Peer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tshark::present()) return;
    InitKernelPoolsForTest();
    v_rrm_ConfigFreqBand = 0x3B;
    v_rrm_FreqBandInUse = RRM_BAND_900;
    // Most significant octet first: the four octets must come back from tshark as the single value
    // 0xC001D00D, which both uplink tests compare with.
    const u8 tlli[4] = {0xC0, 0x01, 0xD0, 0x0D};
    std::memcpy(a_rrm_Tlli, tlli, 4);
  }
  // The block as the MAC sends it: its control-block header (payload type 01) in octet 0.
  static std::vector<std::uint8_t> Sent() {
    // A copy is taken because the tests collect several blocks before dissecting them, and RR
    // builds each one in the same global array.
    std::vector<std::uint8_t> b(a_rrm_CtrlBlockArray, a_rrm_CtrlBlockArray + RRM_CTRL_BLOCK_OCTETS);
    // 0x40 is binary 01 000000, the payload type in the top two bits and zeros below. It is
    // written to the copy, so RR's own array stays as the encoder left it.
    b[0] = 0x40;
    return b;
  }
};

// Encodes every case first and then dissects all blocks in one call, so texts[i] belongs to
// cases[i]. Each comparison is with a one-element vector, which also fails if tshark shows the
// field twice or not at all.
TEST_F(Csn1Peer, PacketCellChangeFailureFields) {
  const struct {
    u16 arfcn;
    // The second case sets every bit of the 10-bit ARFCN, the 6-bit BSIC and the 4-bit cause, so a
    // field cut short or spilling into its neighbour shows up. The third adds RR's internal PCS
    // mark to ARFCN 512 and sets the other two fields to zero.
    u8 bsic, cause;
  } cases[] = {{100, 35, 1}, {1023, 63, 15}, {static_cast<u16>(512 | RRM_PCS_BIT), 0, 0}};
  std::vector<std::vector<std::uint8_t>> blocks;
  for (const auto& c : cases) {
    s_rrm_PackCellChFailureRep = {0, c.arfcn, c.bsic, c.cause};
    // The result has to be the same for all three cases, because the message's length does not
    // depend on the values in its fields.
    ASSERT_EQ(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PCCF, 0), 66);
    blocks.push_back(Sent());
  }
  const auto texts = tshark::dissect_each(blocks, "gsm_rlcmac_ul");
  // Must hold before the loop, which indexes texts by block number.
  ASSERT_EQ(texts.size(), blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::string& t = texts[i];
    EXPECT_NE(t.find("PACKET_CELL_CHANGE_FAILURE"), std::string::npos) << t;
    EXPECT_EQ(tshark::field_values(t, "TLLI"), (std::vector<std::uint64_t>{0xC001D00D}));
    // Only the ten bits that go on air are expected. For the third case RR's internal value is 512
    // with the PCS mark, and the mask gives the number tshark should show.
    EXPECT_EQ(tshark::field_values(t, "ARFCN"), (std::vector<std::uint64_t>{cases[i].arfcn & 0x3FFu}));
    EXPECT_EQ(tshark::field_values(t, "BSIC"), (std::vector<std::uint64_t>{cases[i].bsic}));
    EXPECT_EQ(tshark::field_values(t, "CAUSE"), (std::vector<std::uint64_t>{cases[i].cause}));
  }
}

// Random reports, encoded block after block until complete; tshark must find every entry once,
// in order, with the report's header values in every block. tshark 4.0 misreads an EXT report
// whose I_LEVEL part is absent (it reads the timeslot fields all the same), so EXT reports carry
// interference levels and only their first block, the one carrying them, goes to tshark.
TEST_F(Csn1Peer, MeasurementReportsOverSeveralBlocks) {
  // The fixed seed makes each run draw the same reports, so the round number printed by a failure
  // is enough to reproduce it. Adding, removing or reordering a draw changes all reports after it.
  std::mt19937 rng(4711);
  for (int round = 0; round < 8; ++round) {
    // Even rounds send NC reports and odd rounds EXT reports, four of each in the eight rounds.
    const bool ext = round % 2 == 1;
    // Rounds 0, 3 and 6 have both PSI5 flags set. Rounds 0 and 6 are NC and round 3 is EXT, so
    // each report type is tested with and without the change mark.
    v_rrm_PsiRcvFlags = (round % 3 == 0) ? static_cast<u8>(RRM_PSI5_TO_BE_RCV | RRM_PSI5_RCV) : 0;
    v_rrm_Psi5ChangeMark = static_cast<u8>(rng() % 4);
    // Both PMO flags stay off in every round. The change mark expected further down is therefore
    // decided by v_rrm_PsiRcvFlags alone.
    v_rrm_PmoValidForNcMeas = 0;
    v_rrm_PmoValidForExtMeas = 0;
    // EXT reports get 1 to 32 entries and NC reports 0 to 7, so an NC report with an empty list is
    // a possible draw.
    std::vector<t_NcMeasListType> entries(ext ? 1 + rng() % 32 : rng() % 8);
    for (auto& e : entries) {
      const bool bsic = rng() % 2 == 0;
      // An entry without a BSIC holds 0 there. That value must not appear in the dissection, and
      // the expected list built at the end of the round leaves it out.
      e = {static_cast<u8>(rng() % 64), static_cast<u8>(bsic ? 1 : 0), static_cast<u8>(bsic ? rng() % 64 : 0),
           static_cast<u8>(rng() % 64)};
    }
    const u8 mode = static_cast<u8>(rng() % 2), serving = static_cast<u8>(rng() % 64);
    u8 ilevel[8] = {}, iflag[8] = {};
    if (ext) {
      t_ExtMeasRepStructType& r = s_rrm_PackExtMeasReport;
      // Clears what the previous EXT round left in the global report before the new values go in.
      r = {};
      r.ExtRepType = static_cast<u8>(rng() % 4);
      r.TnFlag = 1;
      for (int tn = 0; tn < 8; ++tn) {
        // Each flag and level is also kept in a local array, so the later comparison uses what was
        // put in and not what the encoder may have left in the report.
        iflag[tn] = r.TnFlagArray[tn] = static_cast<u8>(rng() % 2);
        // A level is drawn for every timeslot, including those whose flag is 0. Only flagged slots
        // have their level compared.
        ilevel[tn] = r.TnILevelArray[tn] = static_cast<u8>(rng() % 64);
      }
      r.NoOfMeas = static_cast<u8>(entries.size());
      std::copy(entries.begin(), entries.end(), r.s_NcMeasList);
    } else {
      // Later releases of GSM 04.60 keep the interference bit 0, so tshark checks reports without it.
      s_rrm_PackNcMeasReport = {mode, serving, 0, 0, static_cast<u8>(entries.size()), {}};
      std::copy(entries.begin(), entries.end(), s_rrm_PackNcMeasReport.s_NcMeasList);
    }
    std::vector<std::vector<std::uint8_t>> blocks;
    std::size_t checked_entries = 0;
    // Eight blocks are an upper limit that keeps an encoder which never completes from looping
    // forever. Leaving the loop that way is caught by the assertion on the completion flags after
    // it.
    for (int k = 0; k < 8; ++k) {
      // 1 starts a new report and 0 continues the one in progress. Passing 1 again would not test
      // continuation, and passing 0 first would carry on from the previous round's state.
      v_rrm_Csn1EncodInitFlag = k == 0 ? 1 : 0;
      ASSERT_GT(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, ext ? RRM_CSN_EXT_REPORT : RRM_CSN_NC_REPORT), 0);
      if (!ext || k == 0) {
        blocks.push_back(Sent());
        // The tracker is read straight after each encoding, while its count still describes the
        // block just built. The sum is the number of entries tshark should find in the collected
        // blocks.
        checked_entries += s_rrm_NcExtMeasTrack.NoOfNcExtMeasToBeSent;
      }
      // The two report types signal completion with opposite values: the EXT flag falls to 0 when
      // nothing is pending, the NC flag rises to 1 when all is sent.
      if (ext ? v_rrm_ExtReportPending == 0 : v_rrm_EntireNcReportSent == 1) break;
    }
    // Turns both conventions into 0 for a finished report. An NC flag of 1 gives 1 - 1 = 0, and an
    // unfinished one gives 1.
    ASSERT_EQ(ext ? v_rrm_ExtReportPending : static_cast<u8>(1 - v_rrm_EntireNcReportSent), 0) << round;
    ASSERT_EQ(s_rrm_NcExtMeasTrack.NoOfNcExtMeasSent, entries.size()) << round;
    if (!ext) {
      // For NC reports every block goes to tshark, so the per-block counts have to add up to the
      // full list. An EXT report may have entries in later blocks that are not dissected.
      ASSERT_EQ(checked_entries, entries.size()) << round;
    }
    // Cuts the expected list down to what the dissected blocks carry. If an EXT report of 20
    // entries put 8 in its first block, the first 8 would remain; an NC list keeps its length
    // because of the assertion above.
    entries.resize(checked_entries);
    const auto texts = tshark::dissect_each(blocks, "gsm_rlcmac_ul");
    ASSERT_EQ(texts.size(), blocks.size());
    // Filled across all blocks of the report and compared once at the end, so an entry lost,
    // repeated or reordered at a block boundary is found as well.
    std::vector<std::uint64_t> freq, bsic_flag, bsic, level;
    for (std::size_t k = 0; k < texts.size(); ++k) {
      const std::string& t = texts[k];
      ExpectClean(t);
      EXPECT_EQ(tshark::field_values(t, "MESSAGE_TYPE (UL)"), (std::vector<std::uint64_t>{4}));
      EXPECT_EQ(tshark::field_values(t, "TLLI"), (std::vector<std::uint64_t>{0xC001D00D}));
      // Evaluated for every block: the change mark belongs to the header that is repeated in each
      // one, not only in the first.
      const bool cm = v_rrm_PsiRcvFlags != 0;
      EXPECT_EQ(tshark::field_values(t, "Exist_PSI5_CHANGE_MARK"), (std::vector<std::uint64_t>{cm ? 1u : 0u}));
      if (cm) {
        EXPECT_EQ(tshark::field_values(t, "PSI5_CHANGE_MARK"), (std::vector<std::uint64_t>{v_rrm_Psi5ChangeMark}));
      }
      if (ext) {
        EXPECT_EQ(tshark::field_values(t, "EXT_REPORTING_TYPE"),
                  (std::vector<std::uint64_t>{s_rrm_PackExtMeasReport.ExtRepType}));
        // An EXT round has collected just its first block, so k is 0 whenever this matters.
        const bool levels = k == 0 && s_rrm_PackExtMeasReport.TnFlag == 1;
        EXPECT_EQ(tshark::field_values(t, "Exist_I_LEVEL"), (std::vector<std::uint64_t>{levels ? 1u : 0u}));
        for (int tn = 0; levels && tn < 8; ++tn) {
          // tshark's names for the timeslot fields carry the slot as a prefix, as in
          // "Slot[3].Exist", so each slot is looked up separately and a level in the wrong slot is
          // noticed.
          const std::string slot = "Slot[" + std::to_string(tn) + "].";
          EXPECT_EQ(tshark::field_values(t, slot + "Exist"), (std::vector<std::uint64_t>{iflag[tn]}));
          if (iflag[tn]) {
            EXPECT_EQ(tshark::field_values(t, slot + "I_LEVEL"), (std::vector<std::uint64_t>{ilevel[tn]}));
          }
        }
      } else {
        EXPECT_EQ(tshark::field_values(t, "NC_MODE"), (std::vector<std::uint64_t>{mode}));
        EXPECT_EQ(tshark::field_values(t, "RXLEV_SERVING_CELL"), (std::vector<std::uint64_t>{serving}));
      }
      for (auto v : tshark::field_values(t, "FREQUENCY_N")) freq.push_back(v);
      for (auto v : tshark::field_values(t, "Exist_BSIC_N")) bsic_flag.push_back(v);
      // Holds fewer values than the other three lists when some entries have no BSIC. Entries
      // flagged 1, 0, 1 give three flags but two BSICs.
      for (auto v : tshark::field_values(t, "BSIC_N")) bsic.push_back(v);
      for (auto v : tshark::field_values(t, "RXLEV_N")) level.push_back(v);
    }
    std::vector<std::uint64_t> want_freq, want_flag, want_bsic, want_level;
    for (const auto& e : entries) {
      want_freq.push_back(e.Frequency_N);
      want_flag.push_back(e.BsicFlag);
      // Follows the same rule as the dissection, so the two BSIC lists line up. Which entry each
      // BSIC belongs to is settled by the flag list.
      if (e.BsicFlag) want_bsic.push_back(e.Bsic_N);
      want_level.push_back(e.RxLev_N);
    }
    EXPECT_EQ(freq, want_freq) << round;
    EXPECT_EQ(bsic_flag, want_flag) << round;
    EXPECT_EQ(bsic, want_bsic) << round;
    EXPECT_EQ(level, want_level) << round;
  }
}

// ---- Downlink messages -------------------------------------------------------------------------------

struct Check {
  const char* field;  // tshark's name
  // Counts from 0 among the values tshark shows under that name in the whole message. A name used
  // for several cells or list entries needs it to pick the right one.
  std::size_t occurrence;
  // Called after the message has been decoded, so it reads the fresh result. The checks are built
  // long before that, which is why they hold functions and not values.
  std::function<std::uint64_t(const t_PakDLinkMessageType&)> ours;
};
struct Message {
  const char* name;
  // Tells RR's decoder which message to expect and also decides how many octets the test hands to
  // it.
  u32 kind;
  Bits bits;  // from the message type on
  std::vector<Check> checks;
};

// One cell's selection parameters, 32 bits long: the first three optional groups are present and
// the last two absent. The caller varies the bar bit and the access level so that neighbouring
// cells differ and a mix-up between them fails a check.
Bits CellSel(u32 bar, u32 rxlev) {
  return Bits().f(bar, 1).s("0 1").s("1").f(rxlev, 6).f(5, 5).s("1").f(3, 3).f(9, 5).s("1").f(3, 5).s("0").s("0");
}

// Builds each message field by field in the order of transmission, value first and width second,
// and pairs it with the fields to compare. Neighbouring fields mostly get different values, so
// that a decoder off by a bit or a field is unlikely to pass. A changed value needs no change in
// the checks, since both sides are read from the same bits.
std::vector<Message> DownlinkMessages() {
  std::vector<Message> out;
  using M = const t_PakDLinkMessageType&;
  {
    Bits b;
    b.f(csn1_bits::kMtPsi1, 6).f(1, 2).f(5, 3).f(9, 4).f(3, 4).f(17, 6).s("1").f(6, 4).f(1, 1);
    b.f(1, 2).f(2, 3).f(3, 3).f(4, 3).f(1, 1).f(0, 1).f(10, 4).s("1").f(1, 3).f(2, 3).f(3, 3).s("0");
    // tshark shows the 16-bit access class field as two octets, so 0xA5C3 is compared in halves:
    // 0xA5 with the upper octet of RR's value and 0xC3 with the lower.
    b.f(0xA5C3, 16).f(1, 2).f(2, 2).f(3, 2).f(0, 2).f(7, 4).f(9, 4).s("1").f(1, 4).f(2, 4).f(3, 4).f(4, 4);
    b.f(0, 1).f(1, 2).f(5, 4).f(6, 4).f(11, 4).f(20, 5).f(21, 5).f(12, 4).f(1, 1).f(1, 1).f(13, 4).f(1, 1);
    // These bits lie beyond the first-release fields. They bring in the band indicator, which RR
    // keeps in a global of its own and not in the message structure, so its check ignores the
    // argument.
    b.s("1").s("0 0").s("1").s("0");
    out.push_back({"PSI1",
                   RRM_CSN_PSI1,
                   b,
                   {{"PAGE_MODE", 0, [](M m) { return m.s_Psi1Msg.PageMode; }},
                    {"PBCCH_CHANGE_MARK", 0, [](M m) { return m.s_Psi1Msg.PbcchChangeMark; }},
                    {"PSI_CHANGE_FIELD", 0, [](M m) { return m.s_Psi1Msg.PsiChangeField; }},
                    {"PSI1_REPEAT_PERIOD", 0, [](M m) { return m.s_Psi1Msg.Psi1RepeatPeriod; }},
                    {"PSI_COUNT_LR", 0, [](M m) { return m.s_Psi1Msg.PsiCountLr; }},
                    {"PSI_COUNT_HR", 0, [](M m) { return m.s_Psi1Msg.PsiCountHr; }},
                    {"NMO", 0, [](M m) { return m.s_Psi1Msg.s_GprsCellOptions.NMO; }},
                    {"T3168", 0, [](M m) { return m.s_Psi1Msg.s_GprsCellOptions.T3168; }},
                    {"T3192", 0, [](M m) { return m.s_Psi1Msg.s_GprsCellOptions.T3192; }},
                    {"DRX_TIMER_MAX", 0, [](M m) { return m.s_Psi1Msg.s_GprsCellOptions.DrxTimerMax; }},
                    {"BS_CV_MAX", 0, [](M m) { return m.s_Psi1Msg.s_GprsCellOptions.BsCvMax; }},
                    {"PAN_MAX", 0, [](M m) { return m.s_Psi1Msg.s_GprsCellOptions.PanMax; }},
                    {"ACC_CONTR_CLASS", 0, [](M m) { return m.s_Psi1Msg.s_PrachControlParams.AccControlClass >> 8; }},
                    {"ACC_CONTR_CLASS", 1, [](M m) { return m.s_Psi1Msg.s_PrachControlParams.AccControlClass & 0xFF; }},
                    {"MAX_RETRANS", 2, [](M m) { return m.s_Psi1Msg.s_PrachControlParams.MaxRetrans[2]; }},
                    {"S", 0, [](M m) { return m.s_Psi1Msg.s_PrachControlParams.S; }},
                    {"TX_INT", 0, [](M m) { return m.s_Psi1Msg.s_PrachControlParams.TxInt; }},
                    {"PERSISTENCE_LEVEL", 3, [](M m) { return m.s_Psi1Msg.s_PrachControlParams.PersistenceLevel[3]; }},
                    {"PAG_BLKS_RES", 0, [](M m) { return m.s_Psi1Msg.s_PccchOrgParams.BsPagBlksRes; }},
                    {"PRACH_BLKS", 0, [](M m) { return m.s_Psi1Msg.s_PccchOrgParams.BsPrachBlks; }},
                    {"ALPHA", 0, [](M m) { return m.s_Psi1Msg.s_GlobalPowerControlParams.Alpha; }},
                    {"T_AVG_T", 0, [](M m) { return m.s_Psi1Msg.s_GlobalPowerControlParams.TAvgT; }},
                    {"Pb", 0, [](M m) { return m.s_Psi1Msg.s_GlobalPowerControlParams.Pb; }},
                    {"N_AVG_I", 0, [](M m) { return m.s_Psi1Msg.s_GlobalPowerControlParams.NAvgI; }},
                    {"PSI_STATUS_IND", 0, [](M m) { return m.s_Psi1Msg.PsiStatusInd; }},
                    {"BAND_INDICATOR", 0, [](M) { return v_rrm_BandIndicator; }}}});
  }
  {
    Bits b;
    // RR decodes this message into the PSI1 structure, so the checks read s_Psi1Msg. The final 0
    // leaves out the persistence levels, the opposite of the PSI1 case above, and the presence
    // flag is compared instead.
    b.f(csn1_bits::kMtPrach, 6).f(1, 2).f(0x1234, 16).f(1, 2).f(2, 2).f(3, 2).f(0, 2).f(7, 4).f(9, 4).s("0");
    out.push_back(
        {"PRACH",
         RRM_CSN_PRACH,
         b,
         {{"PAGE_MODE", 0, [](M m) { return m.s_Psi1Msg.PageMode; }},
          {"ACC_CONTR_CLASS", 1, [](M m) { return m.s_Psi1Msg.s_PrachControlParams.AccControlClass & 0xFF; }},
          {"MAX_RETRANS", 1, [](M m) { return m.s_Psi1Msg.s_PrachControlParams.MaxRetrans[1]; }},
          {"TX_INT", 0, [](M m) { return m.s_Psi1Msg.s_PrachControlParams.TxInt; }},
          {"Exist_PERSISTENCE_LEVEL", 0, [](M m) { return m.s_Psi1Msg.s_PrachControlParams.PersistenceLevelFlag; }}}});
  }
  {
    Bits b;
    b.f(csn1_bits::kMtPsi2, 6).f(0, 2).f(1, 2).f(2, 3).f(3, 3).s("0");
    b.s("1").f(1, 1).s("0").f(1, 1).f(0, 1).f(2, 2).f(4, 4).f(1, 3).f(2, 3).f(3, 3).f(1, 2).f(5, 4).f(0, 1).f(7, 5);
    // The length field of the reference frequency list is 0 and three content octets follow, so
    // the list is three octets longer than the field says. The check on the third octet, 0xCC,
    // depends on that.
    b.s("0").s("1").f(6, 4).f(0, 4).f(0xAA, 8).f(0xBB, 8).f(0xCC, 8).s("0").s("1").f(6, 4).s("0");
    // The numbers refer to each other as in a real cell: list 6 is named by the cell allocation,
    // and mobile allocation 2 defined here is the one the PCCCH description below hops over.
    b.s("1").f(2, 4).f(9, 6).s("0").s("1").s("1").f(11, 6).s("0").s("0");
    b.s("1").f(4, 3).s("1").f(2, 4).s("1").f(5, 6).f(0x0C, 8).s("0").s("0");
    out.push_back(
        {"PSI2",
         RRM_CSN_PSI2,
         b,
         {{"PSI2_INDEX", 0, [](M m) { return m.s_Psi2Msg.Psi2Index; }},
          {"PSI2_COUNT", 0, [](M m) { return m.s_Psi2Msg.Psi2Count; }},
          {"RADIO_LINK_TIMEOUT", 0, [](M m) { return m.s_Psi2Msg.s_NonGprsCellOptions.RadioLinkTimeout; }},
          {"CCCH_CONF", 0, [](M m) { return m.s_Psi2Msg.s_NonGprsCellOptions.CcchConf; }},
          {"MS_TXPWR_MAX_CCCH", 0, [](M m) { return m.s_Psi2Msg.s_NonGprsCellOptions.MsTxPwrMaxCcch; }},
          {"Contents", 2, [](M m) { return m.s_Psi2Msg.s_ReferenceFrequencyList[0].RflContents[2]; }},
          {"RFL_Number", 0, [](M m) { return m.s_Psi2Msg.CellAllocListRflNumber[0]; }},
          {"MA_NUMBER", 0, [](M m) { return m.s_Psi2Msg.s_GprsMobileAllocationList[0].MaNumber; }},
          {"HSN", 0, [](M m) { return m.s_Psi2Msg.s_GprsMobileAllocationList[0].s_GprsMobileAllocation.Hsn; }},
          {"ARFCN_INDEX", 0,
           [](M m) {
             // The index list is the alternative the message selected with the 1 bit after the RFL
             // numbers, so this is the union member to read.
             return m.s_Psi2Msg.s_GprsMobileAllocationList[0]
                 .s_GprsMobileAllocation.u_ArfcnIndex.s_ArfcnIndexListType.ArfcnIndex[0];
           }},
          {"TSC", 0, [](M m) { return m.s_Psi2Msg.s_PccchDescriptionList[0].Tsc; }},
          {"MAIO", 0, [](M m) {
             // The PCCCH was sent as hopping, so its carriers are in the hopping member of the
             // union.
             return m.s_Psi2Msg.s_PccchDescriptionList[0]
                 .u_PccchCarrierList.s_HoppingCarriersStruct.s_HoppingCarrierList[0];
           }}}});
  }
  {
    Bits b;
    b.f(csn1_bits::kMtPsi3, 6).f(0, 2).f(2, 2).f(0, 4).s("0 1").f(10, 6).f(7, 5).s("0").f(2, 2).f(3, 3).s("1 0 1");
    b.s("1").f(4, 3).s("0");
    // The count after the first cell covers only the cells that follow: 2 here, while RR's length
    // is 3, hence the minus 1 in its check. The length field 3 announces frequency differences of
    // 4 bits, one more than its value.
    b.s("1").f(100, 10).f(33, 6).add(CellSel(1, 20)).f(2, 4).f(3, 3).f(5, 4).f(34, 6).add(CellSel(0, 21));
    // The third cell is written out in a short form of 19 bits. The message then takes 170 of the
    // 176 bits in a block, where a full CellSel of 32 bits would make it 183. It also gives the
    // reselect offset check a cell in which the group is absent.
    b.f(9, 4).f(35, 6).add(Bits().f(1, 1).s("0 1").s("1").f(22, 6).f(5, 5).s("0 0 0 0")).s("0").s("0");
    // Occurrences do not start at the same cell for every name. CELL_BAR_ACCESS_2 also appears for
    // the serving cell, so occurrence 2 is neighbour 1, while GPRS_RXLEV_ACCESS_MIN starts with
    // the neighbours and occurrence 2 is neighbour 2.
    out.push_back({"PSI3",
                   RRM_CSN_PSI3,
                   b,
                   {{"PSI3_CHANGE_MARK", 0, [](M m) { return m.s_Psi3Msg.Psi3ChangeMark; }},
                    {"RXLEV_ACCESS_MIN", 0, [](M m) { return m.s_Psi3Msg.s_ServingCellParams.GprsRxlevAccMin; }},
                    {"MULTIBAND_REPORTING", 0, [](M m) { return m.s_Psi3Msg.s_ServingCellParams.MultiBand; }},
                    {"T_RESEL", 0, [](M m) { return m.s_Psi3Msg.s_GenCellSel.TResel; }},
                    {"START_FREQUENCY", 0, [](M m) { return m.s_Psi3Msg.s_NeiCellParams[0].Frequency; }},
                    {"NR_OF_REMAINING_CELLS", 0, [](M m) { return m.s_Psi3Msg.NeiCellParamsLen - 1u; }},
                    {"BSIC", 0, [](M m) { return m.s_Psi3Msg.s_NeiCellParams[0].Bsic; }},
                    {"BSIC", 2, [](M m) { return m.s_Psi3Msg.s_NeiCellParams[2].Bsic; }},
                    {"CELL_BAR_ACCESS_2", 2,
                     [](M m) { return m.s_Psi3Msg.s_NeiCellParams[1].s_CellSelectParams.CellBarAccess_2; }},
                    {"GPRS_RXLEV_ACCESS_MIN", 2,
                     [](M m) { return m.s_Psi3Msg.s_NeiCellParams[2].s_CellSelectParams.GprsRxLevAccMin; }},
                    {"GPRS_TEMPORARY_OFFSET", 1,
                     [](M m) { return m.s_Psi3Msg.s_NeiCellParams[1].s_CellSelectParams.GprsTempOffset; }},
                    {"GPRS_PENALTY_TIME", 0,
                     [](M m) { return m.s_Psi3Msg.s_NeiCellParams[0].s_CellSelectParams.GprsPenaltyTime; }},
                    {"GPRS_RESELECT_OFFSET", 1,
                     [](M m) { return m.s_Psi3Msg.s_NeiCellParams[1].s_CellSelectParams.GprsReselOffset; }},
                    {"Exist_GPRS_RESELECT_OFFSET", 2,
                     [](M m) { return m.s_Psi3Msg.s_NeiCellParams[2].s_CellSelectParams.GprsOffsetFlag; }}}});
  }
  {
    Bits b;
    b.f(csn1_bits::kMtPsi13, 6).f(0, 2).f(5, 3).f(3, 4).s("1").f(2, 2).f(17, 6).s("1").f(3, 4).s("1").f(4, 4).s("0");
    // The length field 9 is followed by ten bitmap bits, one more than its value. Changing the
    // bitmap means changing the length too, or all later fields shift.
    b.s("0").f(9, 6).s("1011001101").s("0").f(0x9A, 8).f(1, 1).f(6, 3).f(2, 2);
    b.f(1, 2).f(2, 3).f(3, 3).f(4, 3).f(1, 1).f(0, 1).f(10, 4).s("0").s("0").f(7, 4).f(8, 5).f(9, 5).f(1, 1).f(10, 4);
    b.s("0");
    // The explicit return type makes this yield a reference into the decoded message and not a
    // copy. The checks capture it by value because they run after this scope has ended.
    const auto ma = [](M m) -> const t_GprsMobileAllocationType& {
      return m.s_Psi13Msg.s_ChgMarkGprsMAStructType.s_GprsMobileAllocation;
    };
    out.push_back({"PSI13",
                   RRM_CSN_PSI13,
                   b,
                   {{"BCCH_CHANGE_MARK", 0, [](M m) { return m.s_Psi13Msg.BcchChangeMark; }},
                    {"SI_CHANGE_FIELD", 0, [](M m) { return m.s_Psi13Msg.SiChangeField; }},
                    {"SI13_CHANGE_MARK", 0, [](M m) { return m.s_Psi13Msg.s_ChgMarkGprsMAStructType.Si13ChangeMark; }},
                    {"HSN", 0, [ma](M m) { return ma(m).Hsn; }},
                    {"RFL_NUMBER", 1, [ma](M m) { return ma(m).RflNumber[1]; }},
                    {"Bit length", 0, [ma](M m) { return ma(m).u_ArfcnIndex.s_MaDescription.MaLength; }},
                    {"RAC", 0, [](M m) { return m.s_Psi13Msg.u_PbcchPresence.s_PbcchNotPresent.Rac; }},
                    {"PRIORITY_ACCESS_THR", 0,
                     [](M m) { return m.s_Psi13Msg.u_PbcchPresence.s_PbcchNotPresent.PriorityAccessThr; }},
                    {"NETWORK_CONTROL_ORDER", 0,
                     [](M m) { return m.s_Psi13Msg.u_PbcchPresence.s_PbcchNotPresent.NetworkControlOrder; }},
                    {"BS_CV_MAX", 0,
                     [](M m) { return m.s_Psi13Msg.u_PbcchPresence.s_PbcchNotPresent.s_GprsCellOptions.BsCvMax; }},
                    {"T_AVG_W", 0,
                     [](M m) { return m.s_Psi13Msg.u_PbcchPresence.s_PbcchNotPresent.s_GprsPowerControlParams.TAvgW; }},
                    {"N_AVG_I", 0, [](M m) {
                       return m.s_Psi13Msg.u_PbcchPresence.s_PbcchNotPresent.s_GprsPowerControlParams.NAvgI;
                     }}}});
  }
  {
    Bits b;
    b.f(csn1_bits::kMtPcco, 6).f(0, 2).s("10").f(0x12345678, 32).s("0").f(1, 1).f(520, 10).f(0x2A, 6);
    // The removed-frequency count is also sent as one less than the number of entries: 1 stands
    // for the two indices 3 and 4, and RR's own count is reduced by one before comparing.
    b.f(2, 2).s("1").f(1, 3).f(2, 3).f(3, 3).s("1").s("1").f(1, 5).f(3, 6).f(4, 6);
    // The difference length 2 gives a difference of 3 bits. Only the second added frequency has
    // selection parameters, so tshark's first occurrence of those fields is compared with RR's
    // entry 1.
    b.s("1").f(700, 10).f(5, 6).s("0").f(1, 5).f(2, 3).f(5, 3).f(6, 6).s("1").add(CellSel(1, 30)).s("0").s("0");
    const auto nc = [](M m) -> const t_NcMeasParamsStructType& { return m.s_PakCellChgOrd.s_NcMeasParamsStruct; };
    // BSIC occurrence 0 is the target cell's, so the two added frequencies are occurrences 1 and
    // 2.
    out.push_back(
        {"PCCO",
         RRM_CSN_PCCO,
         b,
         {{"TLLI", 0, [](M m) { return m.s_PakCellChgOrd.u_TfiTlli.Tlli; }},
          {"IMMEDIATE_REL", 0, [](M m) { return m.s_PakCellChgOrd.s_CellChgParams.ImmediateRel; }},
          {"ARFCN", 0, [](M m) { return m.s_PakCellChgOrd.s_CellChgParams.Arfcn; }},
          {"BSIC", 0, [](M m) { return m.s_PakCellChgOrd.s_CellChgParams.Bsic; }},
          {"NETWORK_CONTROL_ORDER", 0, [nc](M m) { return nc(m).NetworkCtlOrd; }},
          {"NC_REPORTING_PERIOD_T", 0, [nc](M m) { return nc(m).s_NcParamsStruct.NcRepPerT; }},
          {"NR_OF_REMOVED_FREQ", 0, [nc](M m) { return nc(m).s_NcFreqList.NrOfRemFreq - 1u; }},
          {"REMOVED FREQUENCIES", 1, [nc](M m) { return nc(m).s_NcFreqList.RemFreqIndex[1]; }},
          {"START_FREQUENCY", 0, [nc](M m) { return nc(m).s_NcFreqList.s_AddFreqList[0].Freq; }},
          {"BSIC", 1, [nc](M m) { return nc(m).s_NcFreqList.s_AddFreqList[0].Bsic; }},
          {"BSIC", 2, [nc](M m) { return nc(m).s_NcFreqList.s_AddFreqList[1].Bsic; }},
          {"Exist_CellSelectionParams", 0, [nc](M m) { return nc(m).s_NcFreqList.s_AddFreqList[1].CellSelFlag; }},
          {"GPRS_RXLEV_ACCESS_MIN", 0,
           [nc](M m) { return nc(m).s_NcFreqList.s_AddFreqList[1].s_CellSelMeasOrd.GprsRxLevAccMin; }}}});
  }
  {
    Bits b;
    b.f(csn1_bits::kMtPmo, 6).f(2, 2).s("0 0").f(13, 5).f(3, 3).f(4, 3).s("1").f(3, 2).s("1").f(4, 3).f(5, 3).f(6, 3);
    // No further frequencies follow the start frequency, so both the count and the difference
    // length are 0 and no difference field is sent.
    b.s("1").s("0").s("1").f(1000, 10).f(44, 6).s("0").f(0, 5).f(0, 3).s("0").s("0");
    out.push_back(
        {"PMO",
         RRM_CSN_PMO,
         b,
         {{"PAGE_MODE", 0, [](M m) { return m.s_PakMeasOrd.PageMode; }},
          {"UL TFI", 0, [](M m) { return m.s_PakMeasOrd.s_GlobalTfi.UpLinkTfi; }},
          {"PMO_INDEX", 0, [](M m) { return m.s_PakMeasOrd.PmoIndex; }},
          {"PMO_COUNT", 0, [](M m) { return m.s_PakMeasOrd.PmoCount; }},
          {"NETWORK_CONTROL_ORDER", 0, [](M m) { return m.s_PakMeasOrd.s_NcMeasParams.NetworkCtlOrd; }},
          {"NC_NON_DRX_PERIOD", 0, [](M m) { return m.s_PakMeasOrd.s_NcMeasParams.s_NcParamsStruct.NcNonDrxPeriod; }},
          {"START_FREQUENCY", 0, [](M m) { return m.s_PakMeasOrd.s_NcMeasParams.s_NcFreqList.s_AddFreqList[0].Freq; }},
          {"BSIC", 0, [](M m) { return m.s_PakMeasOrd.s_NcMeasParams.s_NcFreqList.s_AddFreqList[0].Bsic; }},
          {"Exist_EXT_Measurement_Parameters", 0, [](M m) { return m.s_PakMeasOrd.ExtMeasFlag; }}}});
  }
  {
    Bits b;
    b.f(csn1_bits::kMtPsi5, 6).f(0, 2).f(3, 2).f(1, 3).f(2, 3).s("1").f(2, 2).s("1").f(1, 3).f(2, 3).f(3, 3).s("0");
    b.s("0");
    out.push_back(
        {"PSI5",
         RRM_CSN_PSI5,
         b,
         {{"PSI5_CHANGE_MARK", 0, [](M m) { return m.s_Psi5Msg.Psi5ChangeMark; }},
          {"PSI5_INDEX", 0, [](M m) { return m.s_Psi5Msg.Psi5Index; }},
          {"PSI5_COUNT", 0, [](M m) { return m.s_Psi5Msg.Psi5Count; }},
          {"NETWORK_CONTROL_ORDER", 0, [](M m) { return m.s_Psi5Msg.s_NcMeasParams.NetworkCtlOrder; }},
          {"NC_REPORTING_PERIOD_I", 0, [](M m) { return m.s_Psi5Msg.s_NcMeasParams.s_NcParamsStruct.NcRepPerI; }}}});
  }
  return out;
}

// Feeds the same bits to both readers. tshark gets all messages in one batch, then RR decodes them
// one at a time into its global structure, so each message's checks must run before the next
// decode.
TEST_F(Csn1Peer, DownlinkMessagesDecodeAsTsharkReadsThem) {
  const std::vector<Message> messages = DownlinkMessages();
  std::vector<std::vector<std::uint8_t>> blocks;
  for (const Message& msg : messages) {
    // Keeps a message from outgrowing the 22 octets taken from it below.
    ASSERT_LE(msg.bits.size(), 176u) << msg.name;  // one radio block behind its header
    std::vector<std::uint8_t> block{0x40};
    const auto body = msg.bits.octets(22);
    block.insert(block.end(), body.begin(), body.end());
    blocks.push_back(block);
  }
  const auto texts = tshark::dissect_each(blocks, "gsm_rlcmac_dl");
  ASSERT_EQ(texts.size(), messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const Message& msg = messages[i];
    const std::string& t = texts[i];
    ExpectClean(t);
    // Reset before each decode, so the PSI1 check can pass only on a value that this decode has
    // written.
    v_rrm_BandIndicator = 0;
    // RR starts at the message type, without the header octet tshark needs. This decoder call
    // takes no length, so the buffer itself has to cover whatever is read for the kind: 44 octets,
    // two block bodies, for PMO and PCCO and 23 for the others.
    const std::vector<u8> octets = msg.bits.octets(msg.kind == RRM_CSN_PMO || msg.kind == RRM_CSN_PCCO ? 44 : 23);
    ASSERT_EQ(rrm85_01Csn1InitMsgDecode(msg.kind, octets.data()), 0) << msg.name;
    for (const Check& c : msg.checks) {
      const auto shown = tshark::field_values(t, c.field);
      // Guards the index on the next line and prints the dissection, which shows whether the name
      // or the message was wrong.
      ASSERT_GT(shown.size(), c.occurrence) << msg.name << " " << c.field << "\n" << t;
      EXPECT_EQ(c.ours(s_rrm_PakDLinkMsg), shown[c.occurrence]) << msg.name << " " << c.field;
    }
  }
}

// SI13 on the BCCH (L2 pseudo length, RR protocol discriminator, message type 0, 20 rest octets) as
// tshark's gsm_a_ccch reads its rest octets, and RR's decoding of the same rest octets.
TEST_F(Csn1Peer, Si13RestOctetsAsTsharkReadsThem) {
  Bits rest;
  // Carries the same field values as the PSI13 message above, here in the SI13 layout that starts
  // with a presence bit.
  rest.s("1").f(5, 3).f(3, 4).s("1").f(2, 2).f(17, 6).s("1").f(3, 4).s("1").f(4, 4).s("0").s("0").f(9, 6);
  rest.s("1011001101").s("0").f(0x9A, 8).f(1, 1).f(6, 3).f(2, 2);
  rest.f(1, 2).f(2, 3).f(3, 3).f(4, 3).f(1, 1).f(0, 1).f(10, 4).s("0").s("0").f(7, 4).f(8, 5).f(9, 5).f(1, 1).f(10, 4);
  rest.s("0");
  // The fields take 99 of the 160 bits; asking for 20 octets fills up the rest.
  const std::vector<std::uint8_t> octets = rest.octets(20);
  std::vector<std::uint8_t> block{0x01, 0x06, 0x00};
  block.insert(block.end(), octets.begin(), octets.end());
  const std::string t = tshark::dissect(block, "gsm_a_ccch");
  // Makes sure tshark took the block for an SI13 before any field is searched, so a wrong header
  // is not reported as a missing field.
  ASSERT_NE(t.find("SI 13 Rest Octets"), std::string::npos) << t;
  // The variant with a length is used here, as the buffer holds just the 20 rest octets.
  ASSERT_EQ(rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_SI13, octets.data(), 20), 0);
  // Refers to RR's global result, which stays valid as no other message is decoded in this test.
  const t_SI13RestOctetMsgType& m = s_rrm_PakDLinkMsg.s_SI13RestOctetMsg;
  const t_GprsMobileAllocationType& ma = m.s_ChgMarkGprsMAStructType.s_GprsMobileAllocation;
  const t_PbcchNotPresentType& n = m.u_PbcchPresence.s_PbcchNotPresent;
  // Plain values are enough here because the message is already decoded when the table is built.
  // "SI13 Change Mark" takes the second value tshark shows under that name.
  const struct {
    const char* field;
    std::size_t occurrence;
    std::uint64_t ours;
  } checks[] = {
      {"BCCH Change Mark", 0, m.BcchChangeMark},
      {"SI Change Field", 0, m.SiChangeField},
      {"SI13 Change Mark", 1, m.s_ChgMarkGprsMAStructType.Si13ChangeMark},
      {"HSN", 0, ma.Hsn},
      {"RFL Number", 0, ma.RflNumber[0]},
      {"RFL Number", 1, ma.RflNumber[1]},
      {"MA Length", 0, ma.u_ArfcnIndex.s_MaDescription.MaLength},
      {"RAC", 0, n.Rac},
      {"Priority Access Thr", 0, n.PriorityAccessThr},
      {"Network Control Order", 0, n.NetworkControlOrder},
      {"T3168", 0, n.s_GprsCellOptions.T3168},
      {"BS CV Max", 0, n.s_GprsCellOptions.BsCvMax},
      {"Alpha", 0, n.s_GprsPowerControlParams.Alpha},
      {"T Avg W", 0, n.s_GprsPowerControlParams.TAvgW},
      {"N Avg I", 0, n.s_GprsPowerControlParams.NAvgI},
  };
  // These two flags have to be right before the table means anything: they say that the rest
  // octets were present and that the member for a cell without PBCCH is the one in use.
  EXPECT_EQ(m.Si13RestOctetsFlag, 1);
  EXPECT_EQ(m.PbcchPresentFlag, 0);
  for (const auto& c : checks) {
    const auto shown = tshark::field_values(t, c.field);
    ASSERT_GT(shown.size(), c.occurrence) << c.field << "\n" << t;
    EXPECT_EQ(c.ours, shown[c.occurrence]) << c.field;
  }
}

}  // namespace
