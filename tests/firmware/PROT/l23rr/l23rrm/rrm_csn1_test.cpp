// CSN.1 packet messages: decodes of bit strings built by hand from the GSM 04.60 / 04.18
// descriptions (PSI1-5, PSI3bis, PSI13, SI13 rest octets, PRACH parameters, PMO, PCCO), the bit
// limit, list ends and record capacities; PACKET MEASUREMENT REPORT and PACKET CELL CHANGE
// FAILURE blocks compared bit for bit with the layout of GSM 04.60 11.2.3 and 11.2.9.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "csn1_bits.h"
#include "din3def.h"
#include "error_probe.h"
#include "l23rrm.h"
#include "rrm.h"
#include "rrmcsn1.h"

using csn1_bits::Bits;

namespace {

// Shared fixture for both directions. Decode packs a hand-built bit string and runs the decoder on
// it, and the tests then read the result through m. The encoder fixture further down extends this
// one, so what SetUp resets holds for the report tests as well.
class Csn1 : public ::testing::Test {
 protected:
  // Puts the globals the decoder uses back to known values before every test. One PSI3 test
  // switches the band in use to 1900 and the PSI1 test ends with the band indicator at 1, so
  // neither value may leak into the next test.
  void SetUp() override {
    InitKernelPoolsForTest();
    din3ErrorCode = 0;
    v_rrm_ConfigFreqBand = 0x3B;
    v_rrm_FreqBandInUse = RRM_BAND_900;
    v_rrm_BandIndicator = 0;
  }
  // Decodes the octets of a hand-built message (octets as many as the kind's limit holds).
  static s16 Decode(u32 kind, const Bits& b, std::size_t octets = 23) {
    // The packed octets go into the static buffer_ so that the pointer handed to the decoder stays
    // valid after this function returns. The default of 23 octets is 184 bits; PMO and PCCO are
    // passed 44 octets, which is 352 bits.
    buffer_ = b.octets(octets);
    return rrm85_01Csn1InitMsgDecode(kind, buffer_.data());
  }
  static inline std::vector<u8> buffer_;
  // A reference to the global record, not a copy, so it shows whatever the latest decode left
  // there. After two decodes in one test the first result can no longer be relied on.
  const t_PakDLinkMessageType& m = s_rrm_PakDLinkMsg;
};

// The Cell Selection struct: CELL_BAR_ACCESS_2 1, EXC_ACC 0, SAME_RA 1, RXLEV 20 / TXPWR 5,
// no temporary offset, RESELECT_OFFSET 3, no HCS, no SI13/PBCCH location.
Bits CellSel() { return Bits().s("1 0 1").s("1").f(20, 6).f(5, 5).s("0").s("1").f(3, 5).s("0").s("0"); }
// Mirror of CellSel, which is 24 bits long: 3 flag bits, 1+6+5 for the receive level and power, 1
// for the penalty, 1+5 for the offset and 2 closing flags. A value changed there has to be changed
// here too, since several message tests share the pair.
void ExpectCellSel(const t_CellSelMeasOrdType& s) {
  EXPECT_EQ(s.CellBarAccess_2, 1);
  EXPECT_EQ(s.ExcAcc, 0);
  EXPECT_EQ(s.SameRaAsServingCell, 1);
  EXPECT_EQ(s.GprsRxFlag, 1);
  EXPECT_EQ(s.GprsRxLevAccMin, 20);
  EXPECT_EQ(s.GprsMsTxPwrMaxCch, 5);
  EXPECT_EQ(s.GprsPenaltyFlag, 0);
  EXPECT_EQ(s.GprsOffsetFlag, 1);
  EXPECT_EQ(s.GprsReselOffset, 3);
  EXPECT_EQ(s.HcsFlag, 0);
  EXPECT_EQ(s.Si13PbcchLocFlag, 0);
}

// PSI3 head: PAGE_MODE 0, CHANGE_MARK 2, BIS_COUNT 0, serving cell, general cell selection.
Bits Psi3Head() {
  // Yields 41 bits and stops just before the neighbour list, so the caller has to append the
  // repetition bit: 1 followed by a group, or 0 for no group. In the pair "0 1" the second bit is
  // the one read back as ExcAcc.
  return Bits()
      .f(csn1_bits::kMtPsi3, 6)
      .f(0, 2)
      .f(2, 2)
      .f(0, 4)
      .s("0 1")
      .f(10, 6)
      .f(7, 5)
      .s("0")
      .f(2, 2)
      .f(3, 3)
      .s("1 0 1")
      .s("1")
      .f(4, 3)
      .s("0");
}

// Nearly every field gets a value different from its neighbours, so a field read one bit early or
// late shows up as a wrong number further on. The whole message takes 157 bits and stays below the
// 184-bit limit.
TEST_F(Csn1, Psi1AllFieldsAndTheRelease99BandIndicator) {
  Bits b;
  b.f(csn1_bits::kMtPsi1, 6).f(1, 2).f(5, 3).f(9, 4).f(3, 4).f(17, 6).s("1").f(6, 4).f(1, 1);
  // The cell options end with an extension: flag 1, a 6-bit length of 2, then three content bits,
  // because the length field holds the bit count minus one. Skipping two or four bits here would
  // shift the 0xA5C3 that follows.
  b.f(1, 2).f(2, 3).f(3, 3).f(4, 3).f(1, 1).f(0, 1).f(10, 4).s("1").f(1, 3).f(2, 3).f(3, 3).s("1").f(2, 6).f(0x5, 3);
  b.f(0xA5C3, 16).f(1, 2).f(2, 2).f(3, 2).f(0, 2).f(7, 4).f(9, 4).s("1").f(1, 4).f(2, 4).f(3, 4).f(4, 4);
  b.f(0, 1).f(1, 2).f(5, 4).f(6, 4);
  b.f(11, 4).f(20, 5).f(21, 5).f(12, 4).f(1, 1).f(1, 1).f(13, 4).f(1, 1);
  // Flag 1 announces the later-release addition. Two bits come before the band indicator, which is
  // the final 1.
  b.s("1").s("0 0").s("1");
  ASSERT_EQ(Decode(RRM_CSN_PSI1, b), 0);
  const t_Psi1MsgType& p = m.s_Psi1Msg;
  EXPECT_EQ(p.PageMode, 1);
  EXPECT_EQ(p.PbcchChangeMark, 5);
  EXPECT_EQ(p.PsiChangeField, 9);
  EXPECT_EQ(p.Psi1RepeatPeriod, 3);
  EXPECT_EQ(p.PsiCountLr, 17);
  EXPECT_EQ(p.PsiCountHrFlag, 1);
  EXPECT_EQ(p.PsiCountHr, 6);
  EXPECT_EQ(p.MeasurementOrder, 1);
  const t_GprsCellOptionsType& o = p.s_GprsCellOptions;
  EXPECT_EQ(o.NMO, 1);
  EXPECT_EQ(o.T3168, 2);
  EXPECT_EQ(o.T3192, 3);
  EXPECT_EQ(o.DrxTimerMax, 4);
  EXPECT_EQ(o.AccessBurstType, 1);
  EXPECT_EQ(o.ControlAckType, 0);
  EXPECT_EQ(o.BsCvMax, 10);
  EXPECT_EQ(o.PanTimerFlag, 1);
  EXPECT_EQ(o.PanDec, 1);
  EXPECT_EQ(o.PanInc, 2);
  EXPECT_EQ(o.PanMax, 3);
  const t_PrachControlParamsType& r = p.s_PrachControlParams;
  EXPECT_EQ(r.AccControlClass, 0xA5C3);
  // Four 2-bit values in order of arrival; all of them differ, so swapped or repeated entries
  // would be noticed.
  EXPECT_EQ(std::vector<u8>(r.MaxRetrans, r.MaxRetrans + 4), (std::vector<u8>{1, 2, 3, 0}));
  EXPECT_EQ(r.S, 7);
  EXPECT_EQ(r.TxInt, 9);
  EXPECT_EQ(r.PersistenceLevelFlag, 1);
  EXPECT_EQ(std::vector<u8>(r.PersistenceLevel, r.PersistenceLevel + 4), (std::vector<u8>{1, 2, 3, 4}));
  EXPECT_EQ(p.s_PccchOrgParams.BsPccRel, 0);
  EXPECT_EQ(p.s_PccchOrgParams.BsPbCchBlks, 1);
  EXPECT_EQ(p.s_PccchOrgParams.BsPagBlksRes, 5);
  EXPECT_EQ(p.s_PccchOrgParams.BsPrachBlks, 6);
  const t_GlobalPowerControlParamsType& g = p.s_GlobalPowerControlParams;
  EXPECT_EQ(g.Alpha, 11);
  EXPECT_EQ(g.TAvgW, 20);
  EXPECT_EQ(g.TAvgT, 21);
  EXPECT_EQ(g.Pb, 12);
  EXPECT_EQ(g.PcMeasChan, 1);
  EXPECT_EQ(g.IntMeasChanListAvail, 1);
  EXPECT_EQ(g.NAvgI, 13);
  EXPECT_EQ(p.PsiStatusInd, 1);
  // The band indicator is kept in a global and not in the PSI1 record. SetUp cleared it to 0, so
  // the 1 can only come from this message.
  EXPECT_EQ(v_rrm_BandIndicator, 1);
}

TEST_F(Csn1, PrachParametersGoIntoThePsi1Record) {
  Bits b;
  b.f(csn1_bits::kMtPrach, 6).f(2, 2).f(0x1234, 16).f(3, 2).f(2, 2).f(1, 2).f(0, 2).f(15, 4).f(4, 4).s("0");
  ASSERT_EQ(Decode(RRM_CSN_PRACH, b), 0);
  // A PRACH message has its page mode and access parameters stored where PSI1 stores its own, so a
  // reader of this record sees those of whichever message was decoded last.
  EXPECT_EQ(m.s_Psi1Msg.PageMode, 2);
  EXPECT_EQ(m.s_Psi1Msg.s_PrachControlParams.AccControlClass, 0x1234);
  EXPECT_EQ(m.s_Psi1Msg.s_PrachControlParams.MaxRetrans[0], 3);
  EXPECT_EQ(m.s_Psi1Msg.s_PrachControlParams.S, 15);
  EXPECT_EQ(m.s_Psi1Msg.s_PrachControlParams.TxInt, 4);
  EXPECT_EQ(m.s_Psi1Msg.s_PrachControlParams.PersistenceLevelFlag, 0);
}

TEST_F(Csn1, Psi3NeighbourGroupWithTwoRemainingCells) {
  Bits b = Psi3Head();
  // One group: start frequency 100 with BSIC 33, then 2 remaining cells. The 3-bit difference
  // length holds the width minus one, so 3 means the differences 5 and 9 take 4 bits each. Every
  // cell carries its own BSIC and cell selection struct.
  b.s("1").f(100, 10).f(33, 6).add(CellSel()).f(2, 4).f(3, 3).f(5, 4).f(34, 6).add(CellSel()).f(9, 4).f(35, 6).add(
      CellSel());
  b.s("0");
  ASSERT_EQ(Decode(RRM_CSN_PSI3, b), 0);
  const t_Psi3MsgType& p = m.s_Psi3Msg;
  EXPECT_EQ(p.Psi3ChangeMark, 2);
  EXPECT_EQ(p.s_ServingCellParams.ExcAcc, 1);
  EXPECT_EQ(p.s_ServingCellParams.GprsRxlevAccMin, 10);
  EXPECT_EQ(p.s_ServingCellParams.GprsMsTxpwrMaxCch, 7);
  EXPECT_EQ(p.s_ServingCellParams.MultiBand, 2);
  EXPECT_EQ(p.s_GenCellSel.GprsCellReselHyst, 3);
  EXPECT_EQ(p.s_GenCellSel.TReselFlag, 1);
  EXPECT_EQ(p.s_GenCellSel.TResel, 4);
  EXPECT_EQ(p.s_GenCellSel.RaReselHystFlag, 0);
  ASSERT_EQ(p.NeiCellParamsLen, 3);
  // Each difference is added to the previous frequency and not to the start: 100, 100 + 5 = 105,
  // 105 + 9 = 114. Adding to the start would give 109 for the last one.
  const u16 freqs[3] = {100, 105, 114};
  const u8 bsics[3] = {33, 34, 35};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.s_NeiCellParams[i].Frequency, freqs[i]) << i;
    EXPECT_EQ(p.s_NeiCellParams[i].Bsic, bsics[i]) << i;
    ExpectCellSel(p.s_NeiCellParams[i].s_CellSelectParams);
  }
  // Three cells fit into the record, so the list error of the fifteen-cell test must not appear
  // here.
  EXPECT_EQ(din3ErrorCode, 0u);
}

TEST_F(Csn1, Psi3WithoutGroupsAndAPcsStartFrequency) {
  ASSERT_EQ(Decode(RRM_CSN_PSI3, Psi3Head().s("0")), 0);
  EXPECT_EQ(m.s_Psi3Msg.NeiCellParamsLen, 0);
  // Camped on PCS 1900: a start frequency in 512-810 carries the mark, and so do its differences.
  v_rrm_FreqBandInUse = RRM_BAND_1900;
  Bits b = Psi3Head();
  // A difference length of 1 gives 2-bit differences. The single remaining cell has difference 2,
  // hence channel 602 once the start of 600 is added.
  b.s("1").f(600, 10).f(1, 6).add(CellSel()).f(1, 4).f(1, 3).f(2, 2).f(2, 6).add(CellSel()).s("0");
  ASSERT_EQ(Decode(RRM_CSN_PSI3, b), 0);
  ASSERT_EQ(m.s_Psi3Msg.NeiCellParamsLen, 2);
  EXPECT_EQ(m.s_Psi3Msg.s_NeiCellParams[0].Frequency, 600 | RRM_PCS_BIT);
  EXPECT_EQ(m.s_Psi3Msg.s_NeiCellParams[1].Frequency, 602 | RRM_PCS_BIT);
}

TEST_F(Csn1, Psi3FifteenRemainingCellsKeepFiveAndEndAtTheLimit) {
  // NR_OF_REMAINING_CELLS 15 with 1-bit differences and minimal cell selection structs: more
  // than the record holds; the rest is read and dropped and decoding ends within the block.
  Bits b = Psi3Head();
  // The shortest cell selection struct is 8 bits: three access bits and five flags at 0 that leave
  // out every optional part.
  const Bits cs = Bits().s("000 0 0 0 0 0");
  b.s("1").f(20, 10).f(1, 6).add(cs).f(15, 4).f(0, 3);
  // Each remaining cell takes 1+6+8 = 15 bits after 73 bits of head and first cell, so the full
  // message would be about 300 bits. The 184-bit limit falls inside the eighth remaining cell,
  // well after the five records are full.
  for (int i = 0; i < 15; ++i) b.f(1, 1).f(static_cast<u32>(i + 2), 6).add(cs);
  b.s("0");
  ASSERT_EQ(Decode(RRM_CSN_PSI3, b), 0);
  EXPECT_EQ(m.s_Psi3Msg.NeiCellParamsLen, RRM_CSN_PSI3_NEIGHBOURS);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.s_Psi3Msg.s_NeiCellParams[i].Frequency, 20 + i);
  // Dropping surplus cells sets the error code but does not fail the decode, which still returned
  // 0. A caller that looks at the return value alone will not notice the loss.
  EXPECT_EQ(din3ErrorCode, RRM_ERR_CSN_LIST);
}

TEST_F(Csn1, EndlessListsOfOnesEndAtTheBitLimit) {
  // Every bit 1 after the message type: every list and repetition bit says "more".
  std::vector<u8> ones(44, 0xFF);
  // A read past the limit returns all ones, which a repetition bit would take for "more". The
  // lists therefore cannot depend on the bit value to end, and this loop would hang or run on if
  // one of them did.
  for (u32 kind : {RRM_CSN_PSI1, RRM_CSN_PSI2, RRM_CSN_PSI3, RRM_CSN_PSI4, RRM_CSN_PSI5, RRM_CSN_PSI3BIS, RRM_CSN_PMO,
                   RRM_CSN_PCCO, RRM_CSN_SI13, RRM_CSN_PRACH, RRM_CSN_PSI13}) {
    // The six message type bits are ones here too and the result is still 0: the kind argument
    // selects the decoder, and the type in the block is not compared with it.
    ASSERT_EQ(rrm85_01Csn1InitMsgDecode(kind, ones.data()), 0) << kind;
    // v_rrm_Offset is the bit cursor after the decode. It may reach 44 * 8 = 352 for PMO and PCCO
    // and 23 * 8 = 184 for the other kinds, but not pass it.
    EXPECT_LE(v_rrm_Offset, kind == RRM_CSN_PMO || kind == RRM_CSN_PCCO ? 352u : 184u) << kind;
  }
  // A PSI3 neighbour list of ones holds its five records, nothing beyond.
  ASSERT_EQ(rrm85_01Csn1InitMsgDecode(RRM_CSN_PSI3, ones.data()), 0);
  EXPECT_EQ(m.s_Psi3Msg.NeiCellParamsLen, 5);
  ASSERT_EQ(rrm85_01Csn1InitMsgDecode(RRM_CSN_PSI4, ones.data()), 0);
  EXPECT_EQ(m.s_Psi4Msg.ChannelListLen, RRM_CSN_PSI4_CHANNELS);
}

TEST_F(Csn1, AFieldAcrossTheLimitReadsAllOnesAndTheCursorStays) {
  // An 8-bit field at bit 180 would pass bit 184: all ones, the cursor stays; 4 bits fit.
  std::vector<u8> buffer(23, 0);
  // 180 + 8 = 188 exceeds 184, while 180 + 4 = 184 is just allowed. The failed read must leave the
  // cursor alone, or the 4-bit read after it would fail too.
  u32 cursor = 180;
  EXPECT_EQ(rrm87_51GetBitsAndCheckOverflow(buffer.data(), &cursor, 8, 184), 0xFFFFFFFFu);
  EXPECT_EQ(cursor, 180u);
  EXPECT_EQ(rrm87_51GetBitsAndCheckOverflow(buffer.data(), &cursor, 4, 184), 0u);
  EXPECT_EQ(cursor, 184u);
  // Within a message: a PSI2 cut short by its buffer length (8 octets, limit 64): RAC would end
  // at bit 65 and reads 0xFF, the cell identity 0xFFFF, and the next fields read from bit 57.
  Bits b;
  b.f(csn1_bits::kMtPsi2, 6).f(0, 2).f(1, 2).f(2, 3).f(3, 3).s("1");  // cell identification from bit 17
  // The location area takes five octets from bit 17 to bit 56. The last eight bits start at bit
  // 57, but only seven of them lie below the limit of 64.
  b.f(0x00, 8).f(0xF1, 8).f(0x10, 8).f(0x12, 8).f(0x34, 8).s("1000 0000");
  buffer = b.octets(23);
  // This entry point takes the message length in octets, so the limit becomes 8 * 8 = 64 bits
  // although the buffer itself is 23 octets long.
  ASSERT_EQ(rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_PSI2, buffer.data(), 8), 0);
  const t_Psi2MsgType& p = m.s_Psi2Msg;
  EXPECT_EQ(p.s_CellIdentity.LocAreaIdentity[1], 0xF1);
  EXPECT_EQ(p.s_CellIdentity.LocAreaIdentity[4], 0x34);
  // The all-ones result is cut to the width of the member that stores it: 0xFF in an 8-bit field,
  // 0xFFFF in a 16-bit one. Once stored it looks like a received value, so the overflow can no
  // longer be told apart.
  EXPECT_EQ(p.s_CellIdentity.Rac, 0xFF);
  EXPECT_EQ(p.s_CellIdentity.CellIdentity, 0xFFFF);
  EXPECT_EQ(p.NonGprsCellOptionsFlag, 1);                    // bit 57
  EXPECT_EQ(p.s_NonGprsCellOptions.Att, 0);                  // bit 58
  EXPECT_EQ(p.s_NonGprsCellOptions.Dtx, 0);                  // bits 62-63
  EXPECT_EQ(p.s_NonGprsCellOptions.RadioLinkTimeout, 0xFF);  // bits 64-67: past the limit
  EXPECT_LE(v_rrm_Offset, 64u);
  // A field ending exactly at bit 184 is read; one bit more is not.
  std::vector<u8> ones(23, 0xFF);
  cursor = 176;
  // A full read of eight ones gives 0xFF and a refused read gives 0xFFFFFFFF, so the two differ as
  // long as the result is kept in 32 bits.
  EXPECT_EQ(rrm87_51GetBitsAndCheckOverflow(ones.data(), &cursor, 8, 184), 0xFFu);
  EXPECT_EQ(cursor, 184u);
  EXPECT_EQ(rrm87_51GetBitsAndCheckOverflow(ones.data(), &cursor, 1, 184), 0xFFFFFFFFu);
}

TEST_F(Csn1, UnknownKindsFailAndKeepTheStoredResult) {
  ASSERT_EQ(Decode(RRM_CSN_PSI3, Psi3Head().s("0")), 0);
  const u8 mark = m.s_Psi3Msg.Psi3ChangeMark;
  std::vector<u8> block(44, 0);
  // Values between and outside the known kinds, including 0 and the largest u32. Each has to be
  // refused with -1 before the stored records are touched.
  for (u32 kind : {0u, 10u, 11u, 12u, 14u, 15u, 16u, 17u, 18u, 20u, 0xFFFFFFFFu}) {
    EXPECT_EQ(rrm85_01Csn1InitMsgDecode(kind, block.data()), -1) << kind;
  }
  EXPECT_EQ(rrm85_01Csn1InitMsgDecode(RRM_CSN_PSI1, nullptr), -1);
  // The stored change mark is 2 from Psi3Head, not 0, so a record cleared by one of the failed
  // calls would be noticed.
  EXPECT_EQ(m.s_Psi3Msg.Psi3ChangeMark, mark);
}

// SI13 rest octets and PSI13: the mobile allocation, both codings of the PBCCH carrier.
Bits MaLength9() {
  // HSN 17, RFL numbers 3 and 4, MA_LENGTH 9, bitmap 1011001101.
  return Bits().f(17, 6).s("1").f(3, 4).s("1").f(4, 4).s("0").s("0").f(9, 6).s("1011001101");
}

TEST_F(Csn1, Si13RestOctetsWithTheLBitAreEmpty) {
  // Seven ones follow the leading 0. A decoder that read on would report a change mark of 7
  // instead of 0, and the cursor would move past 1.
  ASSERT_EQ(Decode(RRM_CSN_SI13, Bits().s("0").f(0x7F, 7)), 0);
  EXPECT_EQ(m.s_SI13RestOctetMsg.Si13RestOctetsFlag, 0);
  EXPECT_EQ(m.s_SI13RestOctetMsg.BcchChangeMark, 0);
  EXPECT_EQ(v_rrm_Offset, 1u);
}

TEST_F(Csn1, Si13RestOctetsWithoutPbcch) {
  Bits b;
  // After the change mark and change field, flag 1 brings the SI13 change mark 2 and the mobile
  // allocation. The 0 after the allocation selects the form without PBCCH, whose first field is
  // the RAC 0x9A.
  b.s("1").f(5, 3).f(3, 4).s("1").f(2, 2).add(MaLength9()).s("0").f(0x9A, 8).f(1, 1).f(6, 3).f(2, 2);
  b.f(1, 2).f(2, 3).f(3, 3).f(4, 3).f(1, 1).f(0, 1).f(10, 4).s("0").s("0");
  b.f(7, 4).f(8, 5).f(9, 5).f(1, 1).f(10, 4);
  ASSERT_EQ(Decode(RRM_CSN_SI13, b), 0);
  const t_SI13RestOctetMsgType& s = m.s_SI13RestOctetMsg;
  EXPECT_EQ(s.Si13RestOctetsFlag, 1);
  EXPECT_EQ(s.BcchChangeMark, 5);
  EXPECT_EQ(s.SiChangeField, 3);
  EXPECT_EQ(s.Si13ChangeFlag, 1);
  const t_GprsMobileAllocationType& ma = s.s_ChgMarkGprsMAStructType.s_GprsMobileAllocation;
  EXPECT_EQ(s.s_ChgMarkGprsMAStructType.Si13ChangeMark, 2);
  EXPECT_EQ(ma.Hsn, 17);
  EXPECT_EQ(ma.RflNumberLen, 2);
  EXPECT_EQ(ma.RflNumber[0], 3);
  EXPECT_EQ(ma.RflNumber[1], 4);
  EXPECT_EQ(ma.ArfcnIndexPresentFlag, 0);
  // MaLength keeps the received 9, which stands for 9 + 1 = 10 bitmap bits. They fill one whole
  // octet and two bits of the next, so code walking the bitmap has to treat the last octet as
  // partly filled.
  EXPECT_EQ(ma.u_ArfcnIndex.s_MaDescription.MaLength, 9);
  EXPECT_EQ(ma.u_ArfcnIndex.s_MaDescription.MaBitmap[0], 0xB3);  // 10110011
  EXPECT_EQ(ma.u_ArfcnIndex.s_MaDescription.MaBitmap[1], 0x01);  // 01, right-aligned
  EXPECT_EQ(s.PbcchPresentFlag, 0);
  const t_PbcchNotPresentType& n = s.u_PbcchPresence.s_PbcchNotPresent;
  EXPECT_EQ(n.Rac, 0x9A);
  EXPECT_EQ(n.SpgcCcchSup, 1);
  EXPECT_EQ(n.PriorityAccessThr, 6);
  EXPECT_EQ(n.NetworkControlOrder, 2);
  EXPECT_EQ(n.s_GprsCellOptions.BsCvMax, 10);
  EXPECT_EQ(n.s_GprsPowerControlParams.Alpha, 7);
  EXPECT_EQ(n.s_GprsPowerControlParams.TAvgW, 8);
  EXPECT_EQ(n.s_GprsPowerControlParams.TAvgT, 9);
  EXPECT_EQ(n.s_GprsPowerControlParams.PcMeasChan, 1);
  EXPECT_EQ(n.s_GprsPowerControlParams.NAvgI, 10);
}

TEST_F(Csn1, PbcchCarrierCodingsOfSi13AndPsi13) {
  // Both messages can name a MAIO, an ARFCN or no carrier at all, but the prefixes differ: SI13
  // uses 1, 01 and 00 where PSI13 uses 11, 10 and 0. The values are the same in both: 010101 is 21
  // and 1010111100 is 700.
  struct Case {
    u32 kind;
    const char* carrier;
    u8 flag;
    u16 value;
  } cases[] = {
      {RRM_CSN_SI13, "1 010101", RRM_CSN_MAIO, 21},
      {RRM_CSN_SI13, "01 1010111100", RRM_CSN_ARFCN, 700},
      {RRM_CSN_SI13, "00", 0, 0},
      {RRM_CSN_PSI13, "11 010101", RRM_CSN_MAIO, 21},
      {RRM_CSN_PSI13, "10 1010111100", RRM_CSN_ARFCN, 700},
      {RRM_CSN_PSI13, "0", 0, 0},
  };
  for (const Case& c : cases) {
    Bits b;
    if (c.kind == RRM_CSN_SI13) {
      b.s("1");
    } else {
      // PSI13 is a message of its own, with message type and page mode in front, while the SI13
      // rest octets start with a single presence bit. From the change mark on, the two are built
      // alike.
      b.f(csn1_bits::kMtPsi13, 6).f(1, 2);
    }
    b.f(5, 3).f(3, 4).s("0").s("1").f(6, 4).f(7, 4).f(5, 3).f(2, 3).s(c.carrier).s("0");
    ASSERT_EQ(Decode(c.kind, b), 0);
    // PSI13 results are read through the SI13 record here, and through s_Psi13Msg in the index
    // list test. Both ways have to give the same content, so a change to the layout or storage of
    // one affects the other.
    const t_SI13RestOctetMsgType& s = m.s_SI13RestOctetMsg;
    EXPECT_EQ(s.PbcchPresentFlag, 1);
    const t_PbcchDescriptionType& d = s.u_PbcchPresence.s_PbcchPresent.s_PbcchDescription;
    EXPECT_EQ(s.u_PbcchPresence.s_PbcchPresent.PsiRepeatPeriod, 6);
    EXPECT_EQ(d.Pb, 7);
    EXPECT_EQ(d.Tsc, 5);
    EXPECT_EQ(d.Tn, 2);
    EXPECT_EQ(d.ArfcnFlag, c.flag) << c.kind << " " << c.carrier;
    if (c.flag == RRM_CSN_MAIO) {
      EXPECT_EQ(d.u_ArfcnVal.Maio, c.value);
    } else if (c.flag == RRM_CSN_ARFCN) {
      EXPECT_EQ(d.u_ArfcnVal.Arfcn, c.value);
    }
  }
}

TEST_F(Csn1, ArfcnIndexLists) {
  // PSI13 with an ARFCN index list of 21 entries, then the PBCCH description after it.
  Bits b;
  b.f(csn1_bits::kMtPsi13, 6).f(0, 2).f(1, 3).f(2, 4).s("1").f(1, 2).f(9, 6).s("0").s("1").s("1");
  // Each entry is a 6-bit index plus a repetition bit, which is 1 for the first twenty and 0 after
  // the last. With 27 bits before the list and 9 behind it the message comes to 183 bits, one
  // short of the limit.
  for (int i = 0; i < 21; ++i) b.f(static_cast<u32>(40 + i), 6).s(i < 20 ? "1" : "0");
  // The 0 says there is no PBCCH, and the RAC follows. Reading 0x55 back shows that the list ended
  // on the right bit.
  b.s("0").f(0x55, 8);
  ASSERT_EQ(Decode(RRM_CSN_PSI13, b), 0);
  const t_GprsMobileAllocationType& ma = m.s_Psi13Msg.s_ChgMarkGprsMAStructType.s_GprsMobileAllocation;
  EXPECT_EQ(ma.Hsn, 9);
  EXPECT_EQ(ma.ArfcnIndexPresentFlag, 1);
  ASSERT_EQ(ma.u_ArfcnIndex.s_ArfcnIndexListType.ArfcnIndexLen, 21);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(ma.u_ArfcnIndex.s_ArfcnIndexListType.ArfcnIndex[i], 40 + i);
  EXPECT_EQ(m.s_Psi13Msg.PbcchPresentFlag, 0);
  EXPECT_EQ(m.s_Psi13Msg.u_PbcchPresence.s_PbcchNotPresent.Rac, 0x55);
  // "1" then "0": an index list announced absent leaves the flag and the bitmap 0.
  Bits e;
  // The first bit of "1 0" picks the index list coding and the second says that no entry follows.
  // The final 0 again means no PBCCH.
  e.f(csn1_bits::kMtPsi13, 6).f(0, 2).f(1, 3).f(2, 4).s("1").f(1, 2).f(9, 6).s("0").s("1 0").s("0");
  ASSERT_EQ(Decode(RRM_CSN_PSI13, e), 0);
  EXPECT_EQ(m.s_Psi13Msg.s_ChgMarkGprsMAStructType.s_GprsMobileAllocation.ArfcnIndexPresentFlag, 0);
  EXPECT_EQ(m.s_Psi13Msg.s_ChgMarkGprsMAStructType.s_GprsMobileAllocation.u_ArfcnIndex.s_MaDescription.MaLength, 0);
}

TEST_F(Csn1, Psi3bisFrequencyGroupsPointersAndParameterSets) {
  Bits b;
  b.f(csn1_bits::kMtPsi3bis, 6).f(0, 2).f(1, 2).f(3, 4).f(5, 4).s("0");  // no neighbour cell params
  // This opens one structure of the second neighbour form. GENERATION 0 is the value for which
  // frequency groups and parameter sets follow.
  b.s("1").f(0, 2);                                                      // neighbour cell params 2, GENERATION 0
  // Group 1: one cell with NR_OF_REMAINING_CELLS 0, then directly the pointer 2.
  b.s("1").s("1").f(30, 10).s("1 0").f(5, 3).f(0, 4).f(2, 2);
  // Group 2: 40 + one difference of 3 (2 bits), then the end of the inner list and pointer 1.
  b.s("1").s("1").f(40, 10).s("0 1").f(6, 3).f(1, 4).f(1, 3).f(3, 2).s("1 1").f(7, 3).s("0").f(1, 2);
  b.s("0");
  // Three parameter sets (largest pointer 2): the third with an SI13 location coded 0 then 1.
  const Bits plain = Bits().s("0").s("1").s("0").s("0").s("0").s("0").s("0").f(1, 3).f(2, 5).f(3, 5);
  // No set count is sent: the number of sets is the largest pointer plus one, here 2 + 1 = 3. Set
  // 0 is present although no cell points to it, and leaving it out would shift the other two. Each
  // set ends with the same 3+5+5 bits of offset and penalty values.
  b.add(Bits().s("1").f(4, 3).s("0").s("1").f(22, 6).s("0 0 0 0").f(4, 3).f(5, 5).f(6, 5)).add(plain);
  b.add(Bits().s("0 1 0 0 0 0").s("1").s("0 1").f(7, 3).f(8, 5).f(9, 5));
  b.s("0");
  ASSERT_EQ(Decode(RRM_CSN_PSI3BIS, b), 0);
  const t_Psi3BisMsgType& p = m.s_Psi3bisMsg;
  EXPECT_EQ(p.Psi3BisIndex, 3);
  EXPECT_EQ(p.Psi3BisCount, 5);
  EXPECT_EQ(p.NeiCellLen, 0);
  ASSERT_EQ(p.NeiCell2Len, 1);
  const t_NeiCellParams2Type& n = p.s_NeiCellParams2[0];
  // The cells of both groups end up in one flat list. The group borders are lost, so the pointer
  // is copied to each cell: 40 and 43 both get pointer 1, which was sent once after the second
  // group.
  ASSERT_EQ(n.NumFreq, 3);
  const u16 arfcn[3] = {30, 40, 43};
  const u8 bcc[3] = {5, 6, 7}, pointer[3] = {2, 1, 1}, bar[3] = {0, 1, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(n.s_params[i].Arfcn, arfcn[i]) << i;
    EXPECT_EQ(n.s_params[i].Bcc, bcc[i]) << i;
    EXPECT_EQ(n.s_params[i].CellParamPointer, pointer[i]) << i;
    EXPECT_EQ(n.s_params[i].CellBarAccess_2, bar[i]) << i;
  }
  EXPECT_EQ(n.s_NeiParamSet[0].NccFlag, 1);
  EXPECT_EQ(n.s_NeiParamSet[0].Ncc, 4);
  EXPECT_EQ(n.s_NeiParamSet[0].GprsRxFlag, 1);
  EXPECT_EQ(n.s_NeiParamSet[0].GprsRxLevAccMin, 22);
  EXPECT_EQ(n.s_NeiParamSet[0].GprsReselOffset, 6);
  EXPECT_EQ(n.s_NeiParamSet[1].ExcAcc, 1);
  EXPECT_EQ(n.s_NeiParamSet[1].GprsPenaltyTime, 2);
  EXPECT_EQ(n.s_NeiParamSet[2].Si13PbcchLocFlag, 1);
  // The bit sent was 0, yet the stored presence is 1. The member records that the SI13 location
  // form was chosen and is not a copy of the received bit; the location itself is the second bit.
  EXPECT_EQ(n.s_NeiParamSet[2].s_Si13PbcchLoc.Si13LocPresence, 1);
  EXPECT_EQ(n.s_NeiParamSet[2].s_Si13PbcchLoc.Si13Location, 1);
  EXPECT_EQ(n.s_NeiParamSet[2].GprsTempOffset, 7);
  EXPECT_EQ(n.s_NeiParamSet[2].GprsReselOffset, 9);
}

TEST_F(Csn1, Psi3bisGenerationOtherThanZeroEndsTheStructure) {
  Bits b;
  b.f(csn1_bits::kMtPsi3bis, 6).f(0, 2).f(1, 2).f(0, 4).f(0, 4).s("0");
  // After GENERATION 2 the next bit is already the repetition bit of the following structure,
  // which has GENERATION 1. Both are counted and keep their generation value but hold no
  // frequencies, so users of the list have to check NumFreq.
  b.s("1").f(2, 2).s("1").f(1, 2).s("0").s("0 0 0 0 0 0 0").f(0, 13).s("0");
  ASSERT_EQ(Decode(RRM_CSN_PSI3BIS, b), 0);
  EXPECT_EQ(m.s_Psi3bisMsg.NeiCell2Len, 2);
  EXPECT_EQ(m.s_Psi3bisMsg.s_NeiCellParams2[0].GenerationBit, 2);
  EXPECT_EQ(m.s_Psi3bisMsg.s_NeiCellParams2[1].GenerationBit, 1);
  EXPECT_EQ(m.s_Psi3bisMsg.s_NeiCellParams2[1].NumFreq, 0);
}

TEST_F(Csn1, Psi2ListsAndPccchDescriptions) {
  Bits b;
  b.f(csn1_bits::kMtPsi2, 6).f(0, 2).f(1, 2).f(2, 3).f(3, 3);
  b.s("0");
  b.s("1").f(1, 1).s("0").f(1, 1).f(0, 1).f(2, 2).f(4, 4).f(1, 3).f(2, 3).f(3, 3).f(1, 2).f(5, 4).f(0, 1);
  b.f(7, 5).s("0");
  // The 4-bit length of 0 stands for three content octets, and RflContLen holds the converted
  // count of 3 and not the raw field.
  b.s("1").f(6, 4).f(0, 4).f(0xAA, 8).f(0xBB, 8).f(0xCC, 8).s("0");      // one reference frequency list, 3 octets
  b.s("1").f(6, 4).s("0");                                               // cell allocation
  b.s("1").f(2, 4).f(9, 6).s("0").s("1").s("1").f(11, 6).s("0").s("0");  // MA 2: ARFCN index 11
  b.s("1").f(3, 3).s("0").s("1").f(80, 10).f(0x03, 8).s("0");            // PCCCH: non-hopping
  // The hopping form names mobile allocation 2, the one defined earlier in this message, followed
  // by two carriers of a 6-bit MAIO and an 8-bit timeslot mask.
  b.s("1").f(4, 3).s("1").f(2, 4).s("1").f(5, 6).f(0x0C, 8).s("1").f(6, 6).f(0x30, 8).s("0").s("0");
  ASSERT_EQ(Decode(RRM_CSN_PSI2, b), 0);
  const t_Psi2MsgType& p = m.s_Psi2Msg;
  EXPECT_EQ(p.Psi2ChangeMark, 1);
  EXPECT_EQ(p.Psi2Index, 2);
  EXPECT_EQ(p.Psi2Count, 3);
  EXPECT_EQ(p.CellIdentificationFlag, 0);
  EXPECT_EQ(p.s_NonGprsCellOptions.Att, 1);
  EXPECT_EQ(p.s_NonGprsCellOptions.T3212Flag, 0);
  EXPECT_EQ(p.s_NonGprsCellOptions.RadioLinkTimeout, 4);
  EXPECT_EQ(p.s_NonGprsCellOptions.TxInteger, 5);
  EXPECT_EQ(p.s_NonGprsCellOptions.MsTxPwrMaxCcch, 7);
  ASSERT_EQ(p.RefFreqLen, 1);
  EXPECT_EQ(p.s_ReferenceFrequencyList[0].RflNumber, 6);
  EXPECT_EQ(p.s_ReferenceFrequencyList[0].RflContLen, 3);
  EXPECT_EQ(p.s_ReferenceFrequencyList[0].RflContents[2], 0xCC);
  EXPECT_EQ(p.CellAllocLen, 1);
  EXPECT_EQ(p.CellAllocListRflNumber[0], 6);
  ASSERT_EQ(p.GprsMALen, 1);
  EXPECT_EQ(p.s_GprsMobileAllocationList[0].MaNumber, 2);
  EXPECT_EQ(p.s_GprsMobileAllocationList[0].s_GprsMobileAllocation.u_ArfcnIndex.s_ArfcnIndexListType.ArfcnIndex[0], 11);
  ASSERT_EQ(p.PccchDescLen, 2);
  // The stored flag is the inverse of the bit sent: 0 in the message means non-hopping and gives 1
  // here. It also decides which member of u_PccchCarrierList is filled.
  EXPECT_EQ(p.s_PccchDescriptionList[0].NonHoppingCarriersFlag, 1);
  EXPECT_EQ(p.s_PccchDescriptionList[0].HCarrierLen, 1);
  EXPECT_EQ(p.s_PccchDescriptionList[0].u_PccchCarrierList.s_NonHoppingCarriersStruct[0].Arfcn, 80);
  EXPECT_EQ(p.s_PccchDescriptionList[1].NonHoppingCarriersFlag, 0);
  EXPECT_EQ(p.s_PccchDescriptionList[1].HCarrierLen, 2);
  const t_HoppingCarriersType& h = p.s_PccchDescriptionList[1].u_PccchCarrierList.s_HoppingCarriersStruct;
  EXPECT_EQ(h.MA_Number, 2);
  // The hopping carriers are stored as plain bytes in pairs of MAIO and timeslots, so HCarrierLen
  // 2 covers four bytes.
  EXPECT_EQ(std::vector<u8>(h.s_HoppingCarrierList, h.s_HoppingCarrierList + 4), (std::vector<u8>{5, 0x0C, 6, 0x30}));
}

TEST_F(Csn1, Psi4ChannelGroups) {
  Bits b;
  b.f(csn1_bits::kMtPsi4, 6).f(0, 2).f(1, 2).f(2, 3).f(3, 3);
  // The first channel has no repetition bit in front of it, so a PSI4 list has at least one entry;
  // the 1 after 0x81 announces the second. Each channel opens with a bit that is 0 for an ARFCN
  // and 1 for a mobile allocation number with MAIO.
  b.s("0").f(100, 10).f(0x81, 8).s("1").s("1").f(3, 4).f(9, 6).f(0x0F, 8).s("0");
  ASSERT_EQ(Decode(RRM_CSN_PSI4, b), 0);
  const t_Psi4MsgType& p = m.s_Psi4Msg;
  ASSERT_EQ(p.ChannelListLen, 2);
  EXPECT_EQ(p.s_Psi4ChannelList[0].ArfcnMaioFlag, RRM_CSN_ARFCN);
  EXPECT_EQ(p.s_Psi4ChannelList[0].u_ArfcnMaioDesc.Arfcn, 100);
  EXPECT_EQ(p.s_Psi4ChannelList[0].TimeSlotAllocation, 0x81);
  EXPECT_EQ(p.s_Psi4ChannelList[1].ArfcnMaioFlag, RRM_CSN_MAIO);
  EXPECT_EQ(p.s_Psi4ChannelList[1].u_ArfcnMaioDesc.s_MaioDesc.MaNumber, 3);
  EXPECT_EQ(p.s_Psi4ChannelList[1].u_ArfcnMaioDesc.s_MaioDesc.Maio, 9);
  EXPECT_EQ(p.s_Psi4ChannelList[1].TimeSlotAllocation, 0x0F);
}

// EXT measurement parameters of GSM 04.60 R97: order 1, type 2 with INT_FREQUENCY 9,
// period 5, two frequency lists.
Bits ExtParams() {
  // 57 bits in all. Here too the first frequency list comes without a repetition bit, and
  // difference length 1 makes its two differences 2 bits wide. The second list has a start
  // frequency and no differences.
  return Bits()
      .f(1, 2)
      .s("1")
      .f(2, 2)
      .s("1")
      .f(9, 5)
      .s("1")
      .f(5, 3)
      .f(600, 10)
      .f(2, 5)
      .f(1, 3)
      .f(3, 2)
      .f(1, 2)
      .s("1")
      .f(30, 10)
      .f(0, 5)
      .f(0, 3)
      .s("0");
}
// Shared by the PSI5 and PMO tests, since both messages fill the same structure. Unlike the PSI3
// neighbours and the added NC frequencies, these lists keep raw differences, so the user has to
// add them up: 600, 603, 604.
void ExpectExtParams(const t_ExtMeasParamsStructType& e) {
  EXPECT_EQ(e.ExtMeasOrder, 1);
  EXPECT_EQ(e.s_Em1Info.ExtRepTypeFlag, 1);
  EXPECT_EQ(e.s_Em1Info.ExtRepType, 2);
  EXPECT_EQ(e.s_Em1Info.u_NccIntFreq.s_IntFreq.IntFreqFlag, 1);
  EXPECT_EQ(e.s_Em1Info.u_NccIntFreq.s_IntFreq.IntFreq, 9);
  EXPECT_EQ(e.s_Em1Info.ExtRepPeriodFlag, 1);
  EXPECT_EQ(e.s_Em1Info.ExtRepPeriod, 5);
  ASSERT_EQ(e.s_Em1Info.ExtFreqListLen, 2);
  const t_ExtFreqListType& l = e.s_Em1Info.s_ExtFreqList[0];
  EXPECT_EQ(l.StartFreq, 600);
  EXPECT_EQ(l.NrOfFreq, 2);
  EXPECT_EQ(l.FreqDiffLen, 1);
  EXPECT_EQ(l.FreqDiff[0], 3);  // as received, not accumulated
  EXPECT_EQ(l.FreqDiff[1], 1);
  EXPECT_EQ(e.s_Em1Info.s_ExtFreqList[1].StartFreq, 30);
  EXPECT_EQ(e.s_Em1Info.s_ExtFreqList[1].NrOfFreq, 0);
}

TEST_F(Csn1, Psi5NcAndExtParameters) {
  Bits b;
  b.f(csn1_bits::kMtPsi5, 6).f(0, 2).f(3, 2).f(1, 3).f(2, 3).s("1").f(2, 2).s("1").f(1, 3).f(2, 3).f(3, 3);
  b.s("1").add(ExtParams());
  ASSERT_EQ(Decode(RRM_CSN_PSI5, b), 0);
  const t_Psi5MsgType& p = m.s_Psi5Msg;
  EXPECT_EQ(p.Psi5ChangeMark, 3);
  EXPECT_EQ(p.Psi5Index, 1);
  EXPECT_EQ(p.Psi5Count, 2);
  EXPECT_EQ(p.NcMeasFlag, 1);
  EXPECT_EQ(p.s_NcMeasParams.NetworkCtlOrder, 2);
  EXPECT_EQ(p.s_NcMeasParams.DrxFlag, 1);
  EXPECT_EQ(p.s_NcMeasParams.s_NcParamsStruct.NcNonDrxPeriod, 1);
  EXPECT_EQ(p.s_NcMeasParams.s_NcParamsStruct.NcRepPerI, 2);
  EXPECT_EQ(p.s_NcMeasParams.s_NcParamsStruct.NcRepPerT, 3);
  EXPECT_EQ(p.ExtMeasFlag, 1);
  ExpectExtParams(p.s_ExtMeasParams);
}

TEST_F(Csn1, PmoAddressingNcListAndExtParameters) {
  Bits b;
  b.f(csn1_bits::kMtPmo, 6).f(0, 2).s("10").f(0xC0FFEE01, 32).f(1, 3).f(2, 3);
  b.s("1").f(1, 2).s("0").s("1");    // NC: order 1, no periods, a frequency list
  // The 5-bit count holds the number of removed frequencies minus one: 1 is sent, two indexes
  // follow and NrOfRemFreq reads 2.
  b.s("1").f(1, 5).f(3, 6).f(4, 6);  // removed indexes 3, 4
  // Frequency 700 carries a cell selection struct. One further cell follows with a 3-bit
  // difference of 5, giving 705, and no struct of its own.
  b.s("1").f(700, 10).f(5, 6).s("1").add(CellSel()).f(1, 5).f(2, 3).f(5, 3).f(6, 6).s("0").s("0");
  b.s("1").add(ExtParams());
  // The fields add up to 190 bits, more than the 184 of a single block, so the call has to pass
  // all 44 octets.
  ASSERT_EQ(Decode(RRM_CSN_PMO, b, 44), 0);
  const t_PakMeasOrdType& p = m.s_PakMeasOrd;
  EXPECT_EQ(p.TfiFlag, RRM_CSN_TLLI);
  EXPECT_EQ(p.Tlli, 0xC0FFEE01u);
  EXPECT_EQ(p.PmoIndex, 1);
  EXPECT_EQ(p.PmoCount, 2);
  EXPECT_EQ(p.NcMeasFlag, 1);
  const t_NcMeasParamsStructType& nc = p.s_NcMeasParams;
  EXPECT_EQ(nc.NetworkCtlOrd, 1);
  EXPECT_EQ(nc.DrxFlag, 0);
  EXPECT_EQ(nc.NcFreqListFlag, 1);
  EXPECT_EQ(nc.s_NcFreqList.NrOfRemFreq, 2);
  EXPECT_EQ(nc.s_NcFreqList.RemFreqIndex[0], 3);
  EXPECT_EQ(nc.s_NcFreqList.RemFreqIndex[1], 4);
  ASSERT_EQ(nc.s_NcFreqList.AddFreqListLen, 2);
  EXPECT_EQ(nc.s_NcFreqList.s_AddFreqList[0].Freq, 700);
  EXPECT_EQ(nc.s_NcFreqList.s_AddFreqList[0].Bsic, 5);
  EXPECT_EQ(nc.s_NcFreqList.s_AddFreqList[0].CellSelFlag, 1);
  ExpectCellSel(nc.s_NcFreqList.s_AddFreqList[0].s_CellSelMeasOrd);
  EXPECT_EQ(nc.s_NcFreqList.s_AddFreqList[1].Freq, 705);
  EXPECT_EQ(nc.s_NcFreqList.s_AddFreqList[1].Bsic, 6);
  EXPECT_EQ(nc.s_NcFreqList.s_AddFreqList[1].CellSelFlag, 0);
  EXPECT_EQ(p.ExtMeasFlag, 1);
  ExpectExtParams(p.s_ExtMeasParamsStruct);
  EXPECT_GT(v_rrm_Offset, 184u);  // read on into the second block
}

TEST_F(Csn1, PmoAndPccoAddedFrequenciesStopAtSeventeen) {
  // Two groups of 12 entries each (start + 11 differences): 17 kept.
  Bits b;
  // "0 1" is a global TFI for the downlink, here 9. The target cell is ARFCN 100 with BSIC 1, and
  // the NC part skips the periods and the removed frequencies and goes straight to the added ones.
  b.f(csn1_bits::kMtPcco, 6).f(0, 2).s("0 1").f(9, 5).s("0").s("0").f(100, 10).f(1, 6).f(0, 2).s("0").s("1").s("0");
  for (int g = 0; g < 2; ++g) {
    b.s("1").f(static_cast<u32>(200 + 100 * g), 10).f(1, 6).s("0").f(11, 5).f(0, 3);
    for (int i = 0; i < 11; ++i) b.f(1, 1).f(2, 6).s("0");
  }
  b.s("0");
  ASSERT_EQ(Decode(RRM_CSN_PCCO, b, 44), 0);
  const t_PakCellChgOrdType& p = m.s_PakCellChgOrd;
  EXPECT_EQ(p.TfiFlag, RRM_CSN_GLOBAL_TFI);
  EXPECT_EQ(p.u_TfiTlli.s_GlobalTfi.UpLinkFlag, 0);
  EXPECT_EQ(p.u_TfiTlli.s_GlobalTfi.DownLinkTfi, 9);
  EXPECT_EQ(p.s_CellChgParams.Arfcn, 100);
  EXPECT_EQ(p.s_NcMeasParamsStruct.s_NcFreqList.AddFreqListLen, RRM_CSN_ADDED_FREQ);
  // Entries 0 to 11 come from the first group, 200 to 211. The five places left take 300 to 304
  // from the second. The message is only 267 of 352 bits long, so the record size ends the list
  // and not the bit limit.
  EXPECT_EQ(p.s_NcMeasParamsStruct.s_NcFreqList.s_AddFreqList[11].Freq, 211);
  EXPECT_EQ(p.s_NcMeasParamsStruct.s_NcFreqList.s_AddFreqList[16].Freq, 304);
  EXPECT_EQ(din3ErrorCode, RRM_ERR_CSN_LIST);
}

TEST_F(Csn1, PccoAddressingAndTheMessageEscape) {
  struct Case {
    const char* bits;
    u8 tfi_flag;
  } cases[] = {{"11", RRM_CSN_NO_ADDRESS}, {"0 0 10101", RRM_CSN_GLOBAL_TFI}};
  for (const Case& c : cases) {
    Bits b;
    // After the escape bit nothing more may be read as content. The stray bits are ones, so an
    // ARFCN or BSIC taken from them would not be 0.
    b.f(csn1_bits::kMtPcco, 6).f(3, 2).s(c.bits).s("1").f(1, 1).f(0x3FF, 10);  // escape, then stray bits
    ASSERT_EQ(Decode(RRM_CSN_PCCO, b, 44), 0);
    const t_PakCellChgOrdType& p = m.s_PakCellChgOrd;
    EXPECT_EQ(p.PageMode, 3);
    EXPECT_EQ(p.TfiFlag, c.tfi_flag);
    EXPECT_EQ(p.s_CellChgParams.Arfcn, 0);
    EXPECT_EQ(p.s_CellChgParams.Bsic, 0);
    EXPECT_EQ(p.s_NcMeasParamsStruct.NetworkCtlOrd, 0);
  }
  // These checks read what the last loop pass left behind, so the TFI case has to stay last in the
  // array. The direction bit sent is 0 for uplink while the stored UpLinkFlag is 1; 10101 is TFI
  // 21.
  EXPECT_EQ(m.s_PakCellChgOrd.u_TfiTlli.s_GlobalTfi.UpLinkFlag, 1);
  EXPECT_EQ(m.s_PakCellChgOrd.u_TfiTlli.s_GlobalTfi.UpLinkTfi, 21);
}

// ---- Encoders ---------------------------------------------------------------------------------------

class Csn1Enc : public Csn1 {
 protected:
  // The encoders take their input from globals. The PMO and PSI5 variables decide whether a change
  // mark goes into a report, so they are cleared here and set again by the tests that want one.
  // The TLLI octets show up in every expected block as 0x12345678.
  void SetUp() override {
    Csn1::SetUp();
    const u8 tlli[4] = {0x12, 0x34, 0x56, 0x78};
    std::memcpy(a_rrm_Tlli, tlli, 4);
    v_rrm_PmoValidForNcMeas = 0;
    v_rrm_PmoValidForExtMeas = 0;
    v_rrm_PsiRcvFlags = 0;
    v_rrm_Psi5ChangeMark = 0;
    s_rrm_PackNcMeasReport = {};
    s_rrm_PackExtMeasReport = {};
  }
  // Copies the 23 octets, so a block can be compared as a whole with a hand-built one, padding
  // included.
  static std::vector<u8> Block() { return std::vector<u8>(a_rrm_CtrlBlockArray, a_rrm_CtrlBlockArray + 23); }
};

TEST_F(Csn1Enc, PacketCellChangeFailureIs66BitsThenPadding) {
  s_rrm_PackCellChFailureRep = {0, static_cast<u16>(100 | RRM_PCS_BIT), 0x23, 1};
  ASSERT_EQ(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PCCF, 0), 66);
  Bits want;
  // Header octet 8, message type 6, TLLI 32, ARFCN 10, BSIC 6 and cause 4 make 66 bits. The PCS
  // mark set in the stored frequency must not reach the air: just the channel number 100 is sent.
  want.f(0, 8).f(0, 6).f(0x12345678, 32).f(100, 10).f(0x23, 6).f(1, 4);
  EXPECT_EQ(Block(), want.octets(23));
  EXPECT_EQ(a_rrm_CtrlBlockArray[0], 0);
  EXPECT_EQ(a_rrm_CtrlBlockArray[8], 0x40 | 0x2B);  // CAUSE bits 01, then 101011
  for (int i = 9; i < 23; ++i) EXPECT_EQ(a_rrm_CtrlBlockArray[i], 0x2B) << i;
}

TEST_F(Csn1Enc, OtherKindsBuildNothing) {
  // The block is filled with a pattern first, so that any octet written for an unsupported kind
  // would show.
  std::memset(a_rrm_CtrlBlockArray, 0x5A, sizeof a_rrm_CtrlBlockArray);
  EXPECT_EQ(rrm86_10Csn1EncodMain(12, 0), 0);
  EXPECT_EQ(Block(), std::vector<u8>(23, 0x5A));
  // A report kind other than NC and EXT: the header only, padded, and the error.
  v_rrm_Csn1EncodInitFlag = 1;
  // 46 is the part common to all measurement reports: 8 + 6 + 32 bits for header, message type 4
  // and TLLI.
  EXPECT_EQ(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, 2), 46);
  EXPECT_EQ(din3ErrorCode, RRM_ERR_CSN_REPORT_KIND);
  Bits want;
  want.f(0, 8).f(4, 6).f(0x12345678, 32);
  EXPECT_EQ(Block(), want.octets(23));
}

// Builds one measurement: frequency index, BSIC flag, BSIC and level. The BSIC is the index plus
// 10, so entries stay distinguishable. On the air an entry takes 19 bits with BSIC and 13 without.
t_NcMeasListType Entry(u8 f, bool bsic, u8 level) {
  return t_NcMeasListType{f, static_cast<u8>(bsic ? 1 : 0), static_cast<u8>(bsic ? f + 10 : 0), level};
}

TEST_F(Csn1Enc, NcReportOfSixEntriesFitsOneBlockIn181Bits) {
  v_rrm_PsiRcvFlags = RRM_PSI5_TO_BE_RCV | RRM_PSI5_RCV;
  v_rrm_Psi5ChangeMark = 2;
  t_NcMeasRepStructType& r = s_rrm_PackNcMeasReport;
  r = {1, 40, 1, 17, 6, {}};
  for (u8 i = 0; i < 6; ++i) r.s_NcMeasList[i] = Entry(i, true, static_cast<u8>(30 + i));
  v_rrm_Csn1EncodInitFlag = 1;
  ASSERT_EQ(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_NC_REPORT), 181);
  EXPECT_EQ(v_rrm_EntireNcReportSent, 1);
  Bits want;
  // The 1 and the 2 bits after it are the PSI5 change mark, sent because PSI5 has been received
  // and no PMO is in force. That makes 49 bits; the report head brings it to 67, and six entries
  // of 19 bits give 181. A seventh would need 200.
  want.f(0, 8).f(4, 6).f(0x12345678, 32).s("1").f(2, 2).s("0").f(1, 1).f(40, 6).s("1").f(17, 6).f(6, 3);
  for (u8 i = 0; i < 6; ++i) want.f(i, 6).s("1").f(i + 10u, 6).f(30u + i, 6);
  ASSERT_EQ(want.size(), 181u);
  EXPECT_EQ(Block(), want.octets(23));
}

TEST_F(Csn1Enc, NcReportOfNoEntries) {
  s_rrm_PackNcMeasReport = {0, 63, 0, 0, 0, {}};
  v_rrm_Csn1EncodInitFlag = 1;
  v_rrm_PmoValidForNcMeas = 1;
  v_rrm_PsiRcvFlags = RRM_PSI5_TO_BE_RCV | RRM_PSI5_RCV;  // the PMO in force: no change mark
  // 46 bits of common part, 1 for the absent change mark, 1 for the report choice, 7 for the BSIC
  // bit and serving level, 1 for the absent interference level and 3 for the count of 0. An empty
  // report is still a complete one.
  ASSERT_EQ(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_NC_REPORT), 46 + 1 + 1 + 7 + 1 + 3);
  EXPECT_EQ(v_rrm_EntireNcReportSent, 1);
  Bits want;
  want.f(0, 8).f(4, 6).f(0x12345678, 32).s("0").s("0").f(0, 1).f(63, 6).s("0").f(0, 3);
  EXPECT_EQ(Block(), want.octets(23));
}

TEST_F(Csn1Enc, ExtReportOfTwentyGoesOutInNineNineAndTwo) {
  t_ExtMeasRepStructType& r = s_rrm_PackExtMeasReport;
  r.ExtRepType = 2;
  r.TnFlag = 0;
  r.NoOfMeas = 20;
  for (u8 i = 0; i < 20; ++i) r.s_NcMeasList[i] = Entry(i, false, static_cast<u8>(i + 1));
  // Without BSIC an entry takes 13 bits, and 56 bits come before the list. Nine entries end at 173
  // and a tenth would need 186, so 20 entries split into 9, 9 and 2.
  const struct { u8 first, count, pending; } blocks[] = {{0, 9, 1}, {9, 9, 1}, {18, 2, 0}};
  for (int k = 0; k < 3; ++k) {
    // The init flag starts a new report. With 0 the encoder goes on from the progress kept in
    // s_rrm_NcExtMeasTrack, so setting it again between blocks would send the first nine entries
    // once more.
    v_rrm_Csn1EncodInitFlag = k == 0 ? 1 : 0;
    const s32 bits = rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_EXT_REPORT);
    Bits want;
    want.f(0, 8).f(4, 6).f(0x12345678, 32).s("0").s("1").f(2, 2).s("0").f(blocks[k].count, 5);
    for (u8 i = blocks[k].first; i < blocks[k].first + blocks[k].count; ++i) want.f(i, 6).s("0").f(i + 1u, 6);
    EXPECT_EQ(bits, static_cast<s32>(want.size())) << k;
    EXPECT_EQ(Block(), want.octets(23)) << k;
    EXPECT_EQ(v_rrm_ExtReportPending, blocks[k].pending) << k;
    // Despite its name this counts the entries placed in the current block and not those still
    // waiting.
    EXPECT_EQ(s_rrm_NcExtMeasTrack.NoOfNcExtMeasToBeSent, blocks[k].count) << k;
  }
  EXPECT_EQ(s_rrm_NcExtMeasTrack.TotNoOfNcExtMeas, 20);
  EXPECT_EQ(s_rrm_NcExtMeasTrack.NoOfNcExtMeasSent, 20);
}

TEST_F(Csn1Enc, FirstNcBlockCarriesInterferenceAndContinuationsDoNot) {
  // Seven entries with BSIC, interference and I-level: 6 fit (181 bits), the 7th goes in a
  // continuation block whose interference bit is 0.
  v_rrm_PsiRcvFlags = RRM_PSI5_TO_BE_RCV | RRM_PSI5_RCV;
  t_NcMeasRepStructType& r = s_rrm_PackNcMeasReport;
  r = {0, 20, 1, 5, 7, {}};
  for (u8 i = 0; i < 7; ++i) r.s_NcMeasList[i] = Entry(i, true, 9);
  v_rrm_Csn1EncodInitFlag = 1;
  EXPECT_EQ(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_NC_REPORT), 181);
  // A 0 tells the caller that entries are left and that the encoder must be called again, with the
  // init flag cleared.
  EXPECT_EQ(v_rrm_EntireNcReportSent, 0);
  v_rrm_Csn1EncodInitFlag = 0;
  EXPECT_EQ(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_NC_REPORT), 49 + 1 + 7 + 1 + 3 + 19);
  EXPECT_EQ(v_rrm_EntireNcReportSent, 1);
  Bits want;
  // The continuation repeats the change mark and the serving level 20 but sends a 0 for
  // interference. It holds one entry, number 6 with BSIC 16, so the block ends at 80 bits.
  want.f(0, 8).f(4, 6).f(0x12345678, 32).s("1").f(0, 2).s("0").f(0, 1).f(20, 6).s("0").f(1, 3);
  want.f(6, 6).s("1").f(16, 6).f(9, 6);
  EXPECT_EQ(Block(), want.octets(23));
}

TEST_F(Csn1Enc, ExtInterferenceLevelsPerTimeslot) {
  t_ExtMeasRepStructType& r = s_rrm_PackExtMeasReport;
  r.ExtRepType = 1;
  r.TnFlag = 1;
  r.TnFlagArray[2] = 1;
  r.TnILevelArray[2] = 33;
  r.TnFlagArray[7] = 1;
  r.TnILevelArray[7] = 5;
  r.NoOfMeas = 1;
  r.s_NcMeasList[0] = Entry(4, true, 50);
  v_rrm_Csn1EncodInitFlag = 1;
  Bits want;
  // After the flag 1 come eight timeslots in order, each a single 0 or a 1 followed by a 6-bit
  // level. Slots 0 and 1 are empty, slot 2 has level 33, slots 3 to 6 are empty and slot 7 has
  // level 5.
  want.f(0, 8).f(4, 6).f(0x12345678, 32).s("0").s("1").f(1, 2).s("1").s("0 0 1").f(33, 6).s("0 0 0 0 1").f(5, 6);
  want.f(1, 5).f(4, 6).s("1").f(14, 6).f(50, 6);
  EXPECT_EQ(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_EXT_REPORT), static_cast<s32>(want.size()));
  EXPECT_EQ(Block(), want.octets(23));
  EXPECT_EQ(v_rrm_ExtReportPending, 0);
}

}  // namespace
