// Field-test getters of layer 1: numbers and texts by mode, the channel texts,
// the ordered timing advance kept by the TA handling, and the AFC line within
// its 22 characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_ftm.h"
#include "l1a_task.h"
#include "l1s.h"

namespace {

// Checks the field-test getters by writing layer 1's globals directly and reading back what each
// getter makes of them. The fixture saves the mode and the main cell and context pointers, then
// hands each test zeroed contexts of its own. Most getters look at the mode first, so a test sets
// v_l1a_Mode before it reads, and a value that does not apply comes back as 255, 65535 or an NA
// text. Tests may change the mode freely, because the saved one returns afterwards.
class L1aFtm : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_mode_ = v_l1a_Mode;
    saved_cell_ = p_l1a_MainCell;
    saved_ctx_ = p_l1a_MainCtx;
    cell_ = t_l1a_CtxCell{};
    ctx_ = t_l1a_CtxMain{};
    s_l1s_Ftm = t_l1s_Ftm{};
    s_l1a_Dbg = {255, 0, 255, 255};
  }
  // The pointers may aim at cell_ and ctx_, which die with the fixture, so they must be put back
  // here. The debug and field-test records are not restored; the next SetUp resets them.
  void TearDown() override {
    v_l1a_Mode = saved_mode_;
    p_l1a_MainCell = saved_cell_;
    p_l1a_MainCtx = saved_ctx_;
  }
  void dedicated_on(std::uint16_t arfcn, std::uint8_t nb_alloc) {
    v_l1a_Mode = 4;
    p_l1a_MainCtx = &ctx_;
    ctx_.NbAlloc = nb_alloc;
    ctx_.Ma[0] = arfcn;
    ctx_.CipheringFlag = 1;
  }
  std::uint8_t saved_mode_ = 0;
  t_l1a_CtxCell* saved_cell_ = nullptr;
  t_l1a_CtxMain* saved_ctx_ = nullptr;
  t_l1a_CtxCell cell_{};
  t_l1a_CtxMain ctx_{};
};

TEST_F(L1aFtm, ServingArfcnIsNoneInModeZeroWhateverTheCellPointerHolds) {
  cell_.BcchFreq = 62;
  p_l1a_MainCell = &cell_;
  v_l1a_Mode = 0;
  EXPECT_EQ(l1a14_3ServArfcn(), 65535);
  v_l1a_Mode = 2;
  EXPECT_EQ(l1a14_3ServArfcn(), 62);
  p_l1a_MainCell = nullptr;
  EXPECT_EQ(l1a14_3ServArfcn(), 65535);
}

TEST_F(L1aFtm, HoppingAndAllocationOnTheTrafficChannel) {
  // One allocated carrier shows its ARFCN, 62, with hopping 0; three show their number, 3, with
  // hopping 1. In mode 2 the context is still filled, yet none of it shows.
  const struct {
    std::uint8_t mode, nb;
    std::uint16_t ma;
    std::uint8_t hopping, cipher;
  } rows[] = {{4, 1, 62, 0, 1}, {4, 3, 3, 1, 1}, {2, 1, 65535, 255, 255}};
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.mode) * 10 + row.nb);
    dedicated_on(62, row.nb);
    // Overrides the mode 4 that dedicated_on has just set, so it must come after that call.
    v_l1a_Mode = row.mode;
    EXPECT_EQ(l1a14_8MaLength(), row.ma);
    EXPECT_EQ(l1a14_7HoppingFlag(), row.hopping);
    EXPECT_EQ(l1a14_6CipheringFlag(), row.cipher);
  }
  v_l1a_Mode = 4;
  p_l1a_MainCtx = nullptr;
  EXPECT_EQ(l1a14_8MaLength(), 65535);
  EXPECT_EQ(l1a14_7HoppingFlag(), 255);
}

TEST_F(L1aFtm, OrderedTimingAdvanceAsTheTaHandlingLeftIt) {
  const struct { std::uint8_t ordered, shown; } rows[] = {{127, 255}, {0, 0}, {63, 63}, {100, 100}};
  for (const auto& row : rows) {
    // The getter reads what the handling leaves, so the handling has to run between the write and
    // the check. 127 turns into 255, while 100 passes unchanged although it lies above 63.
    s_l1s_Lo.ded.ta_ordered = row.ordered;
    l1s6_1TaHandling();
    EXPECT_EQ(l1s20_2OrderedTa(), row.shown) << static_cast<int>(row.ordered);
  }
}

TEST_F(L1aFtm, RadioLinkCounterPowerQualityAndCarrierByMode) {
  s_l1s_Ftm.RLTC_DBG = 12;
  s_l1s_Ftm.TxPower_DBG = 5;
  s_l1s_Ftm.TchFreq_DBG = 70;
  s_l1a_Dbg.RxQual = 3;
  v_l1a_Mode = 7;
  EXPECT_EQ(l1s20_1RLTC(), 65535);
  EXPECT_EQ(l1s20_0TxPower(), 255);
  EXPECT_EQ(l1s20_3TCHFreq(), 65535);
  EXPECT_EQ(l1a14_5ServRxqual(), 255);
  v_l1a_Mode = 4;
  EXPECT_EQ(l1s20_1RLTC(), 12);
  EXPECT_EQ(l1s20_0TxPower(), 5);
  EXPECT_EQ(l1s20_3TCHFreq(), 70);
  EXPECT_EQ(l1a14_5ServRxqual(), 3);
}

TEST_F(L1aFtm, ModeEventAndChannelTexts) {
  const char* modes[] = {" W", " S", " I", " F", " D", "PI", "PF", "PT", "NA"};
  for (std::uint8_t m = 0; m < 9; ++m) {
    v_l1a_Mode = m;
    EXPECT_STREQ(l1a14_9State01(), modes[m]);
  }
  const char* events[] = {"AS ", "NSH", "PSH", "SH ", "SSH", "MSI", "MCH", "MA ", "REE", "TST", "PWC", "NA "};
  for (std::uint8_t e = 0; e < 12; ++e) {
    s_l1a_Dbg.LastEvent = e;
    EXPECT_STREQ(l1a14_12LastEvent(), events[e]);
  }
  s_l1a_Dbg.LastEvent = 255;
  EXPECT_STREQ(l1a14_12LastEvent(), "NA ");
  // Types 1 and 2 are told apart by mode: mode 3 gives AMR on type 1 and AHR on type 2. Pairs
  // without a text, such as 2/2, give NA.
  const struct {
    std::uint8_t type, mode;
    const char* text;
  } rows[] = {{1, 0, "SIO"}, {1, 1, " FR"}, {1, 2, "EFR"}, {1, 3, "AMR"}, {2, 1, " HR"}, {2, 3, "AHR"},  {2, 2, " NA"},
              {3, 1, " NA"}, {1, 4, "D24"}, {1, 5, "D48"}, {2, 6, "D96"}, {5, 0, "SD4"}, {12, 0, "SD8"}, {0, 0, " NA"}};
  v_l1a_Mode = 4;
  for (const auto& row : rows) {
    s_l1s_Ftm.ChannelType_DBG = row.type;
    s_l1s_Ftm.ChannelMode_DBG = row.mode;
    EXPECT_STREQ(l1a14_10spchmode(), row.text) << static_cast<int>(row.type) << "/" << static_cast<int>(row.mode);
  }
  v_l1a_Mode = 2;
  s_l1s_Ftm.ChannelType_DBG = 1;
  EXPECT_STREQ(l1a14_10spchmode(), " NA");
}

TEST_F(L1aFtm, AfcLineFitsItsTwentyTwoCharacters) {
  const t_l1s_AfcDisplay saved = s_l1s_AfcDisplay;
  // The fields are 5, 6, 5 and 6 characters wide. 30000 in DeltaF stars out the adjust field too,
  // although that holds 5; 100000 does not fit five characters and becomes stars.
  const struct {
    std::int16_t delta, adjust;
    std::int32_t cum;
    std::uint16_t nb;
    const char* line;
  } rows[] = {
      {30000, 5, -12, 3, " ****  ****  -12     3"},
      {-32768, 7, 100000, 65535, "*****     7***** 65535"},
      {-250, -9999, 0, 0, " -250 -9999    0     0"},
  };
  for (const auto& row : rows) {
    s_l1s_AfcDisplay.DeltaF = row.delta;
    s_l1s_AfcDisplay.AdjustFoi = row.adjust;
    s_l1s_AfcDisplay.CumFoi = row.cum;
    s_l1s_AfcDisplay.NbAfcCorr = row.nb;
    // 22 characters, the terminating zero and one guard byte, which must still be '#' after the
    // call.
    char text[L1A_AFC_LINE_CHARS + 2];
    std::memset(text, '#', sizeof text);
    l1a2_30DisplayAFC(reinterpret_cast<char(&)[L1A_AFC_LINE_CHARS + 1]>(text));
    EXPECT_EQ(text[L1A_AFC_LINE_CHARS + 1], '#') << "nothing written past the line";
    EXPECT_EQ(std::string(text), row.line);
  }
  s_l1s_AfcDisplay = saved;
}

}  // namespace
