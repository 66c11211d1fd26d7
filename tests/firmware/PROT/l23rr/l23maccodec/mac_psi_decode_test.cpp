// The packet system information (GSM 04.60 PSI1, PSI2, PSI3, PSI13), the SI13 rest octets and
// the packet assignments of the CCCH and the dedicated channel (GSM 04.08 IMMEDIATE ASSIGNMENT,
// PDCH ASSIGNMENT COMMAND) decoded by the MAC. Each vector is written field by field from the
// standards and read by tshark (gsm_rlcmac_dl, gsm_a_ccch, gsm_a_dtap) first.
#include <gtest/gtest.h>

#include <vector>

#include "mac_vectors.h"
#include "maccodec.h"
#include "tshark.h"

using mac_vectors::Bits;
using mac_vectors::Cell;
using mac_vectors::Dissect;
using mac_vectors::DlBlock;
using mac_vectors::Field;
using mac_vectors::Message;
using mac_vectors::Reports;

namespace {

// GPRS Cell Options: NMO 1, T3168 2 (1.5 s), T3192 3, DRX_TIMER_MAX 7, 11-bit bursts, control
// acknowledgement as normal bursts, BS_CV_MAX 10, PAN_DEC 1, PAN_INC 2, PAN_MAX 4, no extension.
Bits CellOptions() {
  return Bits().f(1, 2).f(2, 3).f(3, 3).f(7, 3).s("1 1").f(10, 4).s("1").f(1, 3).f(2, 3).f(4, 3).s("0");
}
void ExpectCellOptions(u8 t3168, u8 t3192, u8 abt, u8 cat, const t_mac_RlcUpParam& r) {
  EXPECT_EQ(t3168, 3);  // code 2 + 1, in 500 ms
  EXPECT_EQ(t3192, 3);
  EXPECT_EQ(abt, 1);
  EXPECT_EQ(cat, 1);
  EXPECT_EQ(r.v_BsCvMax, 10);
  EXPECT_EQ(r.v_PanDec, 1);
  EXPECT_EQ(r.v_PanInc, 2);
  EXPECT_EQ(r.v_PanMax, 4);
}
// GPRS Power Control Parameters: ALPHA 8, T_AVG_W 10, T_AVG_T 12, PC_MEAS_CHAN 1, N_AVG_I 6.
Bits GprsPowerControl() { return Bits().f(8, 4).f(10, 5).f(12, 5).s("1").f(6, 4); }

// GPRS Mobile Allocation IEs, HSN 9.
Bits MaBitmap1010() { return Bits().f(9, 6).s("0").s("0").f(3, 6).s("1010"); }  // no RFL, 4-bit bitmap
Bits MaRflIndices(std::vector<u32> rfls, std::vector<u32> indices) {
  Bits b = Bits().f(9, 6);
  for (u32 r : rfls) b.s("1").f(r, 4);
  b.s("0").s("1");
  for (u32 i : indices) b.s("1").f(i, 6);
  return b.s("0");
}

// ---- SI13 rest octets and PSI13 ----------------------------------------------------------------------------

TEST(MacPsiDecode, Si13RestOctets) {
  if (!tshark::present()) return;
  // SI13 as RR holds it: L2 pseudo length, RR protocol discriminator, message type 0, rest octets:
  // H, BCCH_CHANGE_MARK 3, SI_CHANGE_FIELD 5, SI13_CHANGE_MARK 2 with the MA, then the body.
  const auto head = [] {
    return Bits().f(0x01, 8).f(0x06, 8).f(0x00, 8).lh(true).f(3, 3).f(5, 4).s("1").f(2, 2).add(MaBitmap1010());
  };
  const Bits noPbcch =
      head().s("0").f(0x55, 8).s("0").f(3, 3).f(1, 2).add(CellOptions()).add(GprsPowerControl()).lh(false);
  const Bits pbcch = head().s("1").f(6, 4).f(5, 4).f(2, 3).f(4, 3).s("0").lh(false);
  {
    SCOPED_TRACE("L: nothing");
    const auto m = Bits().f(0x01, 8).f(0x06, 8).f(0x00, 8).lh(false).octets(23);
    Dissect(m, "gsm_a_ccch");
    t_mac_DecodedSi13 out;
    ASSERT_EQ(mac08_13DecodeBcchSystemInformation13(m.data(), m.size(), &out), MAC_DEC_OK);
    const std::vector<std::uint8_t> raw(reinterpret_cast<const u8*>(&out),
                                        reinterpret_cast<const u8*>(&out) + sizeof out);
    EXPECT_EQ(raw, std::vector<std::uint8_t>(sizeof out, 0xFF));
  }
  {
    SCOPED_TRACE("no PBCCH");
    const auto m = noPbcch.octets(23);
    const std::string t = Dissect(m, "gsm_a_ccch");
    EXPECT_NE(t.find("SI13 Change Mark: 2"), std::string::npos) << t;
    EXPECT_NE(t.find("MA Bitmap: 1010"), std::string::npos) << t;
    t_mac_DecodedSi13 out;
    ASSERT_EQ(mac08_13DecodeBcchSystemInformation13(m.data(), m.size(), &out), MAC_DEC_OK);
    EXPECT_EQ(out.v_ChangeMark, 2);
    EXPECT_EQ(out.s_GprsMa.v_MaNumber, MAC_MA_SI13);
    // The GPRS MA kept raw from its first bit: HSN 9 (001001), 0, 0, length 3 (000011), 1010: 0010 0100, 0000 1110, 10.
    EXPECT_EQ(out.s_GprsMa.a_GprsMobileAllocation[0], 0x24);
    EXPECT_EQ(out.s_GprsMa.a_GprsMobileAllocation[1], 0x0E);
    EXPECT_EQ(out.s_GprsMa.a_GprsMobileAllocation[2], 0x80);
    EXPECT_EQ(out.s_GprsMa.a_GprsMobileAllocation[3], 0x00);
    ExpectCellOptions(out.v_T3168Value, out.v_T3192Value, out.v_AccBurstType, out.v_CtrlAckType, out.s_RlcUpParam);
    EXPECT_EQ(out.s_GlobalPowCtrlParam.v_Alpha, 8);
    EXPECT_EQ(out.s_GlobalPowCtrlParam.v_TAvgT, 12);
    EXPECT_EQ(out.s_GlobalPowCtrlParam.v_NAvgI, 6);
    EXPECT_EQ(out.s_GlobalPowCtrlParam.v_Pb, 0xFF);  // not in this form
  }
  {
    SCOPED_TRACE("PBCCH present: change mark and MA only");
    const auto m = pbcch.octets(23);
    const std::string t = Dissect(m, "gsm_a_ccch");
    EXPECT_NE(t.find("PBCCH: Present In Cell"), std::string::npos) << t;
    t_mac_DecodedSi13 out;
    ASSERT_EQ(mac08_13DecodeBcchSystemInformation13(m.data(), m.size(), &out), MAC_DEC_OK);
    EXPECT_EQ(out.v_ChangeMark, 2);
    EXPECT_EQ(out.s_GprsMa.v_MaNumber, MAC_MA_SI13);
    EXPECT_EQ(out.v_T3168Value, 0xFF);
    EXPECT_EQ(out.s_RlcUpParam.v_BsCvMax, 0xFF);
    EXPECT_EQ(out.s_GlobalPowCtrlParam.v_Alpha, 0xFF);
  }
}

// PSI13 on the PBCCH/PACCH: MESSAGE_TYPE 110111, PAGE_MODE, BCCH_CHANGE_MARK 3, SI_CHANGE_FIELD 5,
// then the SI13 body; the GPRS MA is decoded over the cell's lists.
Bits Psi13(const Bits& ma, bool pbcch) {
  Bits b = Bits().f(0x37, 6).f(0, 2).f(3, 3).f(5, 4).s("1").f(1, 2).add(ma);
  if (pbcch) return b.s("1").f(6, 4).f(5, 4).f(2, 3).f(4, 3).s("0").s("0");
  return b.s("0").f(0x55, 8).s("0").f(3, 3).f(1, 2).add(CellOptions()).add(GprsPowerControl()).s("0");
}

TEST(MacPsiDecode, Psi13AndTheGprsMobileAllocation) {
  if (!tshark::present()) return;
  const struct {
    const char* name;
    Bits ma;
    bool pbcch;
    std::vector<u16> freqs;  // empty: no usable set (HSN marked absent)
    bool emptySetReported;
  } cases[] = {
      {"bitmap over the cell allocation (first frequency at the last bit)", MaBitmap1010(), false, {2, 4}, false},
      {"RFLs 1 and 2 merged, positions 1 and 4 removed", MaRflIndices({1, 2}, {1, 4}), true, {10, 30, 40, 60}, false},
      {"index list out of order", MaRflIndices({2, 1}, {4, 1}), true, {10, 30, 40, 60}, false},
      {"cell allocation, no index", MaRflIndices({}, {}), true, {1, 2, 3, 4, 5, 6, 7, 8}, false},
      {"an RFL not stored: nothing to select from", MaRflIndices({7}, {}), true, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cell cell;
    Reports reports;
    const auto block = DlBlock(Psi13(c.ma, c.pbcch));
    const std::string t = Dissect(block, "gsm_rlcmac_dl");
    EXPECT_EQ(Field(t, "HSN"), 9u);
    const auto m = Message(block);
    t_mac_DecodedPsi13 out;
    ASSERT_EQ(mac08_09DecodePacketSystemInformation13(m.data(), m.size(), &out, &cell.env), MAC_DEC_OK);
    EXPECT_EQ(out.v_ChangeMark, 1);
    EXPECT_EQ(out.s_GprsMa.v_MaNumber, MAC_MA_SI13);
    EXPECT_EQ(out.s_GprsMobileAllocation.v_MaNumber, MAC_MA_SI13);
    if (c.pbcch) {
      EXPECT_EQ(out.v_T3168Value, 0xFF);
      EXPECT_EQ(out.s_GlobalPowCtrlParam.v_Alpha, 0xFF);
    } else {
      ExpectCellOptions(out.v_T3168Value, out.v_T3192Value, out.v_AccBurstType, out.v_CtrlAckType, out.s_RlcUpParam);
      EXPECT_EQ(out.s_GlobalPowCtrlParam.v_Alpha, 8);
    }
    const t_mac_MobileAllocation& a = out.s_GprsMobileAllocation;
    EXPECT_EQ(reports.Has(0xD0081909), c.emptySetReported);
    if (c.freqs.empty()) {
      EXPECT_EQ(a.v_Hsn, 0xFF);
      EXPECT_EQ(a.v_NbFreq, 0xFF);
      continue;
    }
    EXPECT_EQ(a.v_Hsn, 9);
    ASSERT_EQ(a.v_NbFreq, c.freqs.size());
    EXPECT_EQ(std::vector<u16>(a.a_Freq, a.a_Freq + a.v_NbFreq), c.freqs);
    EXPECT_EQ(a.a_Freq[a.v_NbFreq], 0xFFFF);
    EXPECT_EQ(a.v_FreqBand, MAC_BAND_900);
  }
}

TEST(MacPsiDecode, GprsMobileAllocationKeepsAtMost64Indices) {
  // 65 indices do not fit a block: read from a longer buffer.
  Cell cell;
  Reports reports;
  Bits b = Bits().f(9, 6).s("0").s("1");
  for (u32 i = 0; i < 65; ++i) b.s("1").f(i == 64 ? 2 : 63, 6);  // the 65th would remove position 2
  b.s("0");
  const auto octets = b.octets(64);
  t_mac_CsnReader r;
  mac08_40InitReader(&r, octets.data(), octets.size(), 0);
  t_mac_MobileAllocation a;
  ASSERT_EQ(mac08_25DecodeGprsMAIe(&r, &a, &cell.env), MAC_DEC_OK);
  EXPECT_EQ(r.v_Cursor, b.size());
  EXPECT_TRUE(reports.Has(0xD008190A));
  ASSERT_EQ(a.v_NbFreq, 8);  // position 63 is past the set; position 2 stays
  EXPECT_EQ(a.a_Freq[2], 3);
}

// ---- PSI1, PSI2, PSI3 --------------------------------------------------------------------------------------

TEST(MacPsiDecode, Psi1) {
  if (!tshark::present()) return;
  // PBCCH_CHANGE_MARK, PSI_CHANGE_FIELD, PSI1_REPEAT_PERIOD, PSI_COUNT_LR, PSI_COUNT_HR 3,
  // MEASUREMENT_ORDER, cell options, PRACH control with persistence levels 1 2 3 4, PCCCH
  // organisation, Global Power Control (ALPHA 7, T_AVG_W 5, T_AVG_T 6, Pb 2, PC_MEAS 0, N_AVG_I 9).
  const Bits b = Bits()
                     .f(0x31, 6)
                     .f(0, 2)
                     .f(1, 3)
                     .f(0, 4)
                     .f(3, 4)
                     .f(4, 6)
                     .s("1")
                     .f(3, 4)
                     .s("0")
                     .add(CellOptions())
                     .f(0x1234, 16)
                     .f(0xE4, 8)
                     .f(5, 4)
                     .f(3, 4)
                     .s("1")
                     .f(1, 4)
                     .f(2, 4)
                     .f(3, 4)
                     .f(4, 4)
                     .s("0")
                     .f(1, 2)
                     .f(2, 4)
                     .f(3, 4)
                     .f(7, 4)
                     .f(5, 5)
                     .f(6, 5)
                     .f(2, 4)
                     .s("0 0")
                     .f(9, 4)
                     .s("0 0");
  const auto block = DlBlock(b);
  const std::string t = Dissect(block, "gsm_rlcmac_dl");
  EXPECT_EQ(Field(t, "N_AVG_I"), 9u);
  Cell cell;
  cell.env.v_RadioPrio = 2;
  const auto m = Message(block);
  t_mac_DecodedPsi1 out;
  ASSERT_EQ(mac08_05DecodePacketSystemInformation1(m.data(), m.size(), &out, &cell.env), MAC_DEC_OK);
  ExpectCellOptions(out.v_T3168Value, out.v_T3192Value, out.v_AccBurstType, out.v_CtrlAckType, out.s_RlcUpParam);
  EXPECT_EQ(out.v_PersLevel, 3);  // the level at index 2
  EXPECT_EQ(out.s_GlobalPowCtrlParam.v_Alpha, 7);
  EXPECT_EQ(out.s_GlobalPowCtrlParam.v_Pb, 2);
  EXPECT_EQ(out.s_GlobalPowCtrlParam.v_NAvgI, 9);
}

// PSI2 instance: change mark, index, count, no cell identification or options, the given RFLs,
// cell allocation RFL numbers and GPRS MAs.
Bits Psi2(u32 changeMark, u32 index, std::vector<std::pair<u32, std::vector<u32>>> rfls, std::vector<u32> ca,
          std::vector<std::pair<u32, Bits>> mas) {
  Bits b = Bits().f(0x32, 6).f(0, 2).f(changeMark, 2).f(index, 3).f(1, 3).s("0").s("0");
  for (const auto& r : rfls) {
    b.s("1").f(r.first, 4).f(static_cast<u32>(r.second.size() - 3), 4);
    for (u32 o : r.second) b.f(o, 8);
  }
  b.s("0");
  for (u32 n : ca) b.s("1").f(n, 4);
  b.s("0");
  for (const auto& m : mas) b.s("1").f(m.first, 4).add(m.second);
  return b.s("0").s("0").s("0");  // no MA more, no PCCCH description, no additions
}

TEST(MacPsiDecode, Psi2InstancesMerge) {
  if (!tshark::present()) return;
  // A 04.08 variable bit map list (format 1000 111), ORIG-ARFCN 10, then bits for 11 and 13.
  const std::vector<u32> rflA = {0x8E, 0x05, 0x50}, rflB = {0x8E, 0x0A, 0x28, 0x00};
  const Bits i0 = Psi2(1, 0, {{4, rflA}}, {4, 5}, {{3, MaBitmap1010()}});
  const Bits i1 = Psi2(2, 1, {{5, rflB}}, {}, {{6, MaRflIndices({4}, {})}});
  std::vector<std::vector<std::uint8_t>> blocks = {DlBlock(i0), DlBlock(i1)};
  for (const auto& blk : blocks) {
    const std::string t = Dissect(blk, "gsm_rlcmac_dl");
    EXPECT_NE(t.find("PSI2"), std::string::npos) << t;
  }
  const auto m0 = Message(blocks[0]), m1 = Message(blocks[1]);
  t_mac_DecodedPsi2 one;
  ASSERT_EQ(mac08_07DecodePacketSystemInformation2(m0.data(), m0.size(), &one), MAC_DEC_OK);
  EXPECT_EQ(one.v_ChangeMark, 1);
  EXPECT_EQ(one.a_RefFreqList[0].v_RflNumber, 4);
  EXPECT_EQ(one.a_RefFreqList[0].v_LengthRflContents, 3);
  EXPECT_EQ(std::vector<u8>(one.a_RefFreqList[0].a_RflContents, one.a_RefFreqList[0].a_RflContents + 3),
            (std::vector<u8>{0x8E, 0x05, 0x50}));
  EXPECT_EQ(one.a_RefFreqList[1].v_RflNumber, 0xFF);
  EXPECT_EQ(one.a_CellAllocation[0], 4);
  EXPECT_EQ(one.a_CellAllocation[1], 5);
  EXPECT_EQ(one.a_CellAllocation[2], 0xFF);
  EXPECT_EQ(one.a_MaList[0].v_MaNumber, 3);
  EXPECT_EQ(one.a_MaList[0].a_GprsMobileAllocation[0], 0x24);

  // Both instances (and one garbled third one, reported) into one record.
  std::vector<std::uint8_t> bad = m1;
  bad.resize(2);  // cut short: not decodable
  std::vector<std::uint8_t> padded(MAC_CTRL_BLOCK, 0x2B);
  std::copy(m1.begin(), m1.end(), padded.begin());
  const u8 junk[MAC_CTRL_BLOCK] = {0x32, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const u8* const instances[8] = {m0.data(), junk, padded.data(), nullptr, m0.data()};
  Reports reports;
  t_mac_DecodedPsi2 all;
  ASSERT_EQ(mac08_06DecodeSeveralInstancePsi2(instances, &all), MAC_DEC_OK);
  EXPECT_TRUE(reports.Has(0xD0080601));  // the second pointer's instance
  EXPECT_EQ(all.a_RefFreqList[0].v_RflNumber, 4);
  EXPECT_EQ(all.a_RefFreqList[1].v_RflNumber, 5);
  EXPECT_EQ(all.a_RefFreqList[1].v_LengthRflContents, 4);
  EXPECT_EQ(all.a_CellAllocation[0], 4);  // the first instance that has one
  EXPECT_EQ(all.a_MaList[0].v_MaNumber, 3);
  EXPECT_EQ(all.a_MaList[1].v_MaNumber, 6);
  EXPECT_EQ(all.a_MaList[2].v_MaNumber, 0xFF);  // decoding stopped at the null pointer
  EXPECT_EQ(all.v_ChangeMark, 2);               // of the last decoded instance
}

TEST(MacPsiDecode, Psi3MaximumPower) {
  if (!tshark::present()) return;
  // PSI3_CHANGE_MARK, PSI3_BIS_COUNT, serving cell (CELL_BAR_ACCESS_2, EXC_ACC,
  // GPRS_RXLEV_ACCESS_MIN 20, GPRS_MS_TXPWR_MAX_CCH 19, no HCS, MULTIBAND_REPORTING), general cell
  // selection (hysteresis 2, C31_HYST, C32_QUAL, RANDOM_ACCESS_RETRY 1, no T_RESEL, no RA hysteresis),
  // no neighbour cells, no additions.
  const Bits b = Bits()
                     .f(0x33, 6)
                     .f(0, 2)
                     .f(1, 2)
                     .f(0, 4)
                     .s("0 0")
                     .f(20, 6)
                     .f(19, 5)
                     .s("0")
                     .f(0, 2)
                     .f(2, 3)
                     .s("0 0 1")
                     .s("0 0")
                     .s("0")
                     .s("0")
                     .s("0");
  const auto block = DlBlock(b);
  const std::string t = Dissect(block, "gsm_rlcmac_dl");
  EXPECT_EQ(Field(t, "MS_TXPWR_MAX_CCH"), 19u);
  const auto m = Message(block);
  t_mac_DecodedPsi3 out{0xFF};
  ASSERT_EQ(mac08_08DecodePacketSystemInformation3(m.data(), m.size(), &out), MAC_DEC_OK);
  EXPECT_EQ(out.v_Pmax, 19);
}

}  // namespace
