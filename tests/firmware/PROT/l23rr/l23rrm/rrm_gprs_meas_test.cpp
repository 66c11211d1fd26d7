// Network-controlled and extended measurements and the packet cell change order (GSM 04.60
// 5.6, 8.4, 11.2.4, 11.2.9b): the PACKET MEASUREMENT ORDER collected over PMO_COUNT + 1
// instances, EXT_REPORTING_PERIOD (60 s x 2^n), the extended report of type 1 filtered by
// NCC_PERMITTED, the NC report, the measurement BA list with added and removed frequencies, and
// the order to change cell refused with PACKET CELL CHANGE FAILURE; the uplink blocks are read
// back with tshark's gsm_rlcmac_ul.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "csn1_bits.h"
#include "din3def.h"
#include "error_probe.h"
#include "l1a_prim.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrml1.h"
#include "tshark.h"

using csn1_bits::Bits;

namespace {

std::vector<std::uint8_t> Sent() {
  std::vector<std::uint8_t> b(a_rrm_CtrlBlockArray, a_rrm_CtrlBlockArray + RRM_CTRL_BLOCK_OCTETS);
  b[0] = 0x40;  // the MAC's control-block header
  return b;
}

void Reset() {
  InitKernelPoolsForTest();
  for (T_cell_info& c : a_rrm_CellList) rrm60_23InitCell(&c);
  p_rrm_CampedCellPtr = nullptr;
  s_rrm_PmoInstanceBits = t_GprsPmoBits{};
  s_rrm_PackMeasOrder = t_rrm_PackMeasOrder{};
  v_rrm_PmoRecd = 0;
  v_rrm_PmoValidForNcMeas = 0;
  v_rrm_PmoValidForExtMeas = 0;
  v_rrm_ExtMode = 0;
  v_rrm_ConfigFreqBand = 0x0F;  // 900 and 1800
  v_rrm_MacIsReady = 0;
  v_rrm_GmmState = 1;
  const u8 tlli[4] = {0xC0, 0x01, 0xD0, 0x0D};
  std::memcpy(a_rrm_Tlli, tlli, 4);
  din3ErrorCode = 0;
}

// One PMO instance addressed by TLLI; nc and ext are the optional parts (empty: absent).
std::vector<u8> Pmo(u8 index, u8 count, const Bits& nc = Bits(), const Bits& ext = Bits()) {
  Bits b;
  b.f(csn1_bits::kMtPmo, 6).f(0, 2).s("10").f(0xC001D00D, 32).f(index, 3).f(count, 3);
  if (nc.size() != 0) {
    b.s("1").add(nc);
  } else {
    b.s("0");
  }
  if (ext.size() != 0) {
    b.s("1").add(ext);
  } else {
    b.s("0");
  }
  return b.octets(44);
}

TEST(RrmGprsMeas, PmoCountTwoNeedsInstancesZeroOneAndTwo) {
  Reset();
  EXPECT_FALSE(rrm83_06DecodeStorePackMeasOrder(Pmo(0, 2).data(), 44));
  EXPECT_FALSE(rrm83_06DecodeStorePackMeasOrder(Pmo(2, 2).data(), 44));
  EXPECT_FALSE(rrm83_06DecodeStorePackMeasOrder(Pmo(0, 2).data(), 44));  // a repeat counts once
  EXPECT_EQ(v_rrm_PmoRecd, 0);
  EXPECT_TRUE(rrm83_06DecodeStorePackMeasOrder(Pmo(1, 2).data(), 44));
  EXPECT_EQ(v_rrm_PmoRecd, 1);
  EXPECT_EQ(s_rrm_PackMeasOrder.PmoCount, 2);
  // A different PMO_COUNT restarts the collection.
  Reset();
  EXPECT_FALSE(rrm83_06DecodeStorePackMeasOrder(Pmo(0, 2).data(), 44));
  EXPECT_FALSE(rrm83_06DecodeStorePackMeasOrder(Pmo(1, 2).data(), 44));
  EXPECT_FALSE(rrm83_06DecodeStorePackMeasOrder(Pmo(0, 1).data(), 44));
  EXPECT_TRUE(rrm83_06DecodeStorePackMeasOrder(Pmo(1, 1).data(), 44));
  // An index above the count is ignored with a report.
  Reset();
  EXPECT_FALSE(rrm83_06DecodeStorePackMeasOrder(Pmo(3, 2).data(), 44));
  EXPECT_EQ(din3ErrorCode, RRM_ERR_PMO_INDEX + 3);
  EXPECT_EQ(s_rrm_PmoInstanceBits.PmoNumRcv, 0);
  // A single instance with PMO_COUNT 0 is a whole order.
  EXPECT_TRUE(rrm83_06DecodeStorePackMeasOrder(Pmo(0, 0).data(), 44));
  // Short or empty blocks read no further than given.
  EXPECT_FALSE(rrm83_06DecodeStorePackMeasOrder(Pmo(0, 0).data(), 1));
  EXPECT_FALSE(rrm83_06DecodeStorePackMeasOrder(nullptr, 0));
}

// EXT measurement parameters: order 1 (report), type 1 with NCC_PERMITTED, a period, one list.
Bits Ext(u8 ncc, int period, u16 start, std::vector<u8> diffs) {
  Bits b;
  b.f(1, 2).s("1").f(1, 2).f(ncc, 8);
  if (period >= 0) {
    b.s("1").f(static_cast<u32>(period), 3);
  } else {
    b.s("0");
  }
  b.f(start, 10).f(static_cast<u32>(diffs.size()), 5).f(5, 3);  // differences of 6 bits
  for (u8 d : diffs) b.f(d, 6);
  return b.s("0");
}

TEST(RrmGprsMeas, ExtReportingPeriodAndFrequencyList) {
  const std::vector<std::pair<u8, u32>> periods = {{0, 60},  {1, 120},  {2, 240},  {3, 480},
                                                   {4, 960}, {5, 1920}, {6, 3840}, {7, 7680}};
  for (const auto& [code, seconds] : periods) EXPECT_EQ(rrm83_20InitExtReportTimer(code), seconds) << int(code);
  EXPECT_EQ(rrm83_20InitExtReportTimer(8), 0u);
  for (int period : {0, 7, -1}) {
    Reset();
    ASSERT_TRUE(rrm83_06DecodeStorePackMeasOrder(Pmo(0, 0, Bits(), Ext(0x05, period, 10, {2, 3})).data(), 44));
    EXPECT_EQ(v_rrm_ExtMode, 1);
    EXPECT_EQ(v_rrm_PmoValidForExtMeas, 1);
    // Without a period the default 5 (1920 s) stays.
    EXPECT_EQ(v_rrm_PmoExtReportingPeriod, period < 0 ? 5 : period);
    const t_rrm_ExtParamStruct& e = s_rrm_PackMeasOrder.s_ExtParams;
    EXPECT_EQ(e.NccPermitted, 0x05);
    ASSERT_EQ(e.NumExtFreq, 3);
    EXPECT_EQ(e.ExtFreqList[0], 10);
    EXPECT_EQ(e.ExtFreqList[1], 12);
    EXPECT_EQ(e.ExtFreqList[2], 15);
  }
}

TEST(RrmGprsMeas, ExtendedReportOfType1KeepsPermittedNccOnly) {
  Reset();
  ASSERT_TRUE(rrm83_06DecodeStorePackMeasOrder(Pmo(0, 0, Bits(), Ext(0x05, 3, 20, {1, 1, 1, 1, 1, 1, 1})).data(), 44));
  // Levels of the eight EXT frequencies: the six strongest are synchronised.
  const u8 levels[8] = {10, 40, 35, 30, 25, 20, 15, 50};
  rrm83_16FindSixStrongestCells(levels, 8);
  EXPECT_EQ(v_rrm_ExtMeasFreqRequested, 6);
  const std::vector<u8> strongest = {7, 1, 2, 3, 4, 5};
  for (u8 i = 0; i < 6; ++i) EXPECT_EQ(s_rrm_SyncResult[i], strongest[i]) << int(i);
  // BSICs: NCC 0 (permitted), 1 (not), 2 (permitted), 7 (not), a failure, NCC 2.
  const u16 arfcn[6] = {27, 21, 22, 23, 24, 25};
  const u8 bsic[6] = {0x03, 0x0A, 0x11, 0x3F, 255, 0x14};
  for (u8 i = 0; i < 6; ++i) rrm83_15StoreSyncResults(arfcn[i], bsic[i]);
  rrm83_13FormulateExtReport();
  const t_ExtMeasRepStructType& r = s_rrm_PackExtMeasReport;
  EXPECT_EQ(r.ExtRepType, 1);
  ASSERT_EQ(r.NoOfMeas, 3);
  EXPECT_EQ(r.s_NcMeasList[0].Frequency_N, 7);
  EXPECT_EQ(r.s_NcMeasList[0].Bsic_N, 0x03);
  EXPECT_EQ(r.s_NcMeasList[1].Frequency_N, 2);
  EXPECT_EQ(r.s_NcMeasList[1].Bsic_N, 0x11);
  EXPECT_EQ(r.s_NcMeasList[2].Frequency_N, 5);
  EXPECT_EQ(r.s_NcMeasList[2].RxLev_N, 20);
  // Encoded as PACKET MEASUREMENT REPORT and read back by tshark. tshark 4.0 misreads an EXT
  // report without I_LEVEL, so the block sent to it carries one interference level.
  s_rrm_PackExtMeasReport.TnFlag = 1;
  s_rrm_PackExtMeasReport.TnFlagArray[0] = 1;
  s_rrm_PackExtMeasReport.TnILevelArray[0] = 9;
  v_rrm_Csn1EncodInitFlag = 1;
  ASSERT_GT(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_EXT_REPORT), 0);
  if (!tshark::present()) return;
  const std::string t = tshark::dissect(Sent(), "gsm_rlcmac_ul");
  EXPECT_NE(t.find("PACKET_MEASUREMENT_REPORT"), std::string::npos) << t;
  EXPECT_EQ(tshark::field_values(t, "EXT_REPORTING_TYPE"), (std::vector<std::uint64_t>{1})) << t;
  EXPECT_EQ(tshark::field_values(t, "FREQUENCY_N"), (std::vector<std::uint64_t>{7, 2, 5})) << t;
  EXPECT_EQ(tshark::field_values(t, "BSIC_N"), (std::vector<std::uint64_t>{0x03, 0x11, 0x14})) << t;
  EXPECT_EQ(tshark::field_values(t, "RXLEV_N"), (std::vector<std::uint64_t>{50, 35, 20})) << t;
}

TEST(RrmGprsMeas, NcReportFromTheMeasurementBaList) {
  Reset();
  // Idle BA list 10, 20, 30 (also unfiltered); the camped cell has no PBCCH.
  const u16 ba[] = {10, 20, 30, RRM_NO_ARFCN};
  std::memcpy(s_rrm_IdleBaCells.rf_nei_cell_channels, ba, sizeof ba);
  std::memcpy(s_rrm_UnfilteredIdleBaCells.rf_nei_cell_channels, ba, sizeof ba);
  rrm83_07SetBaList(3);
  EXPECT_EQ(v_rrm_BaLength, 3);
  for (u16 a : {10, 20, 30}) {
    T_cell_info* c = rrm60_30SearchCellInList(a);
    rrm60_23InitCell(c);
    c->bcch_arfcn = a;
    c->bsic = static_cast<u8>(a == 20 ? 0xC5 : 0x15);  // 20 has no BSIC decoded
  }
  s_rrm_NcParamStruct.NcOrder = RRM_NC1;
  t_l1a_Ph_PackNc12MeasInd ind{};
  ind.Serving = {10, 40};
  ind.MeasNear[0] = {30, 33};
  ind.MeasNear[1] = {20, 44};
  ind.MeasNear[2] = {99, 50};  // not in the cell list
  ind.NbMeasNear = 3;
  ind.IntMeas_NC = 255;
  ASSERT_TRUE(rrm83_05CrePackNCMeasReport(reinterpret_cast<const u8*>(&ind), sizeof ind));
  const t_NcMeasRepStructType& r = s_rrm_PackNcMeasReport;
  EXPECT_EQ(r.NcMode, 0);
  EXPECT_EQ(r.RxLevServCell, 40);
  EXPECT_EQ(r.InterferenceFlag, 0);
  ASSERT_EQ(r.NoOfNcMeas, 1);
  EXPECT_EQ(r.s_NcMeasList[0].Frequency_N, 2);
  EXPECT_EQ(r.s_NcMeasList[0].BsicFlag, 1);
  EXPECT_EQ(r.s_NcMeasList[0].Bsic_N, 0x15);
  EXPECT_EQ(r.s_NcMeasList[0].RxLev_N, 33);
  s_rrm_NcParamStruct.NcOrder = RRM_NC0;
  EXPECT_FALSE(rrm83_05CrePackNCMeasReport(reinterpret_cast<const u8*>(&ind), sizeof ind));
  EXPECT_EQ(din3ErrorCode, RRM_ERR_NC_ORDER + 0);
  s_rrm_NcParamStruct.NcOrder = RRM_NC2;
  ASSERT_TRUE(rrm83_05CrePackNCMeasReport(reinterpret_cast<const u8*>(&ind), sizeof ind));
  v_rrm_Csn1EncodInitFlag = 1;
  ASSERT_GT(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_NC_REPORT), 0);
  if (!tshark::present()) return;
  const std::string t = tshark::dissect(Sent(), "gsm_rlcmac_ul");
  EXPECT_EQ(tshark::field_values(t, "NC_MODE"), (std::vector<std::uint64_t>{1})) << t;
  EXPECT_EQ(tshark::field_values(t, "RXLEV_SERVING_CELL"), (std::vector<std::uint64_t>{40})) << t;
  EXPECT_EQ(tshark::field_values(t, "FREQUENCY_N"), (std::vector<std::uint64_t>{2})) << t;
  EXPECT_EQ(tshark::field_values(t, "RXLEV_N"), (std::vector<std::uint64_t>{33})) << t;
}

TEST(RrmGprsMeas, AddedFrequenciesReplaceEveryEarlierEqualEntry) {
  Reset();
  const u16 ba[] = {10, 20, 30, RRM_NO_ARFCN};
  std::memcpy(s_rrm_IdleBaCells.rf_nei_cell_channels, ba, sizeof ba);
  std::memcpy(s_rrm_UnfilteredIdleBaCells.rf_nei_cell_channels, ba, sizeof ba);
  rrm83_07SetBaList(3);
  // The order removes index 0 and adds 30 (the entry just before it), 40, then 40 again.
  t_rrm_NcFreqList& f = s_rrm_PackMeasOrder.s_NcFreqList;
  f = t_rrm_NcFreqList{};
  for (u16& a : f.Freq) a = RRM_NO_ARFCN;
  t_NcFreqListType src{};
  src.NrOfRemFreq = 1;
  src.RemFreqIndex[0] = 0;
  src.AddFreqListLen = 3;
  src.s_AddFreqList[0].Freq = 30;
  src.s_AddFreqList[1].Freq = 40;
  src.s_AddFreqList[2].Freq = 40;
  rrm84_12InitGprsParams(&f, &src);
  EXPECT_EQ(f.NoOfFreq, 3);
  rrm83_07SetBaList(1);
  const std::vector<u16> arfcn = {10, 20, 30, 30, 40, 40};
  const std::vector<u8> valid = {0, 1, 0, 1, 0, 1};
  for (u8 i = 0; i < arfcn.size(); ++i) {
    EXPECT_EQ(s_rrm_BaListForMeas.Arfcn[i], arfcn[i]) << int(i);
    EXPECT_EQ(s_rrm_BaListForMeas.ValidFreq[i], valid[i]) << int(i);
  }
  EXPECT_EQ(s_rrm_BaListForMeas.Arfcn[6], RRM_NO_ARFCN);
  const std::vector<u16> idle = {20, 30, 40, RRM_NO_ARFCN};
  for (u8 i = 0; i < idle.size(); ++i) EXPECT_EQ(s_rrm_IdleBaCells.rf_nei_cell_channels[i], idle[i]) << int(i);
}

// PACKET CELL CHANGE ORDER to a target, addressed by TLLI, without NC parameters.
std::vector<u8> Pcco(u16 arfcn, u8 bsic) {
  Bits b;
  b.f(csn1_bits::kMtPcco, 6).f(0, 2).s("10").f(0xC001D00D, 32).s("0");
  b.f(0, 1).f(arfcn, 10).f(bsic, 6);  // IMMEDIATE_REL 0, the target
  b.f(0, 2).s("0").s("0");            // NC order 0, no periods, no frequency list
  return b.octets(44);
}

TEST(RrmGprsMeas, CellChangeOrderRefusedWithPacketCellChangeFailure) {
  struct Case {
    const char* what;
    u8 gmm;
    u16 arfcn;
    bool refused;
    u8 cause;
  };
  const std::vector<Case> cases = {
      {"GMM standby", 2, 100, true, 5},
      {"GMM forced to standby", 3, 100, true, 6},
      {"GMM READY", 4, 100, false, 0},
      {"a target frequency the handset does not support", 4, 300, true, 0},
  };
  std::vector<std::vector<std::uint8_t>> blocks;
  for (const Case& k : cases) {
    Reset();
    v_rrm_GmmState = k.gmm;
    EXPECT_EQ(rrm84_16RefuseCellChangeOrder(Pcco(k.arfcn, 0x23).data(), 44), k.refused) << k.what;
    EXPECT_EQ(s_rrm_PackCellChOrder.ArfcnTargetCell, k.arfcn) << k.what;
    EXPECT_EQ(s_rrm_PackCellChOrder.BsicTargetCell, 0x23) << k.what;
    if (!k.refused) {
      EXPECT_EQ(v_rrm_PccoRecd, 1) << k.what;
      continue;
    }
    EXPECT_EQ(v_rrm_PccoRecd, 0) << k.what;
    EXPECT_EQ(v_rrm_CauseOfPccoFailure, k.cause) << k.what;
    EXPECT_EQ(v_rrm_CellChangeFailureReportPending, 1) << k.what;  // the MAC is not ready: kept
    blocks.push_back(Sent());
  }
  if (!tshark::present()) return;
  const auto texts = tshark::dissect_each(blocks, "gsm_rlcmac_ul");
  ASSERT_EQ(texts.size(), 3u);
  const std::vector<std::uint64_t> causes = {5, 6, 0}, arfcns = {100, 100, 300};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_NE(texts[i].find("PACKET_CELL_CHANGE_FAILURE"), std::string::npos) << texts[i];
    EXPECT_EQ(tshark::field_values(texts[i], "TLLI"), (std::vector<std::uint64_t>{0xC001D00D}));
    EXPECT_EQ(tshark::field_values(texts[i], "ARFCN"), (std::vector<std::uint64_t>{arfcns[i]}));
    EXPECT_EQ(tshark::field_values(texts[i], "BSIC"), (std::vector<std::uint64_t>{0x23}));
    EXPECT_EQ(tshark::field_values(texts[i], "CAUSE"), (std::vector<std::uint64_t>{causes[i]}));
  }
}

TEST(RrmGprsMeas, NcParametersInForce) {
  t_rrm_NcParamStruct src{0, 255, 255, RRM_NC2, 255};  // NC2 without periods: defaults
  s_rrm_NcParamStruct = {255, 255, 255, 255};
  rrm83_01UpdateNcParamStruct(&src);
  EXPECT_EQ(s_rrm_NcParamStruct.NcOrder, RRM_NC2);
  EXPECT_EQ(s_rrm_NcParamStruct.NcNonDrxPeriod, 2);
  EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerI, 7);
  EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerT, 3);
  EXPECT_EQ(src.NcRepPerValid, 1);
  EXPECT_EQ(rrm83_27GetNcNonDrxValue(), 48);  // 0.48 s
  EXPECT_TRUE(rrm80_11IsNetworkCtrlOrder(RRM_NC2));
  t_rrm_NcParamStruct nc0{1, 1, 1, RRM_NC0, 1};
  rrm83_01UpdateNcParamStruct(&nc0);
  EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerI, 255);
  EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerT, 255);
  EXPECT_EQ(rrm83_27GetNcNonDrxValue(), 0);
  t_rrm_NcParamStruct nc1{1, 4, 5, RRM_NC1, 7};
  rrm83_01UpdateNcParamStruct(&nc1);
  EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerI, 5);
  EXPECT_EQ(rrm83_27GetNcNonDrxValue(), 192);
}

}  // namespace

namespace {

T_cell_info* ListCell(u16 arfcn) {
  T_cell_info* c = rrm60_30SearchCellInList(arfcn);
  rrm60_23InitCell(c);
  c->bcch_arfcn = arfcn;
  c->bsic = 0x11;
  c->bsic_recieved_from_nw = 255;
  return c;
}

// An added frequency with the given cell selection groups (absent when the flag is 0).
t_AddFreqListType Added(u16 arfcn, bool params, bool rx = false, bool penalty = false, bool offset = false,
                        bool hcs = false, bool pbcch = false) {
  t_AddFreqListType a{};
  a.Freq = arfcn;
  a.Bsic = 0x2A;
  a.CellSelFlag = params ? 1 : 0;
  t_CellSelMeasOrdType& s = a.s_CellSelMeasOrd;
  s.SameRaAsServingCell = 1;
  s.GprsRxFlag = rx;
  s.GprsRxLevAccMin = 12;
  s.GprsMsTxPwrMaxCch = 7;
  s.GprsPenaltyFlag = penalty;
  s.GprsTempOffset = 3;
  s.GprsPenaltyTime = 9;
  s.GprsOffsetFlag = offset;
  s.GprsReselOffset = 20;
  s.HcsFlag = hcs;
  s.GprsPrioClass = 6;
  s.GprsHcsThr = 14;
  s.Si13PbcchLocFlag = pbcch;
  s.s_Si13PbcchLoc.Si13LocPresence = 0;
  s.s_Si13PbcchLoc.PbcchLocation = 2;
  s.s_Si13PbcchLoc.Psi1RepeatPeriod = 4;
  return a;
}

}  // namespace

TEST(RrmGprsMeas, AbsentParametersOfACellChangeOrdersFrequenciesFollowTheMeasurementOrderRule) {
  for (bool pcco : {true, false}) {
    Reset();
    T_cell_info* camped = ListCell(10);
    camped->gprs_ms_txpwr_max_cch = 5;
    camped->rxlev_access_min = 8;
    camped->temporary_offset = 1;
    camped->penalty_time = 4;
    p_rrm_CampedCellPtr = camped;
    for (u16 a : {20, 30, 40}) ListCell(a)->priority_class = 1;
    ListCell(50)->priority_class = 3;
    t_NcFreqListType src{};
    // 20 without parameters (before any with: untouched), 30 with its power and penalty groups,
    // 40 with none of the optional groups (inherits 30's), 50 without parameters (copies 40).
    src.AddFreqListLen = 4;
    src.s_AddFreqList[0] = Added(20, false);
    src.s_AddFreqList[1] = Added(30, true, true, true, true, true, true);
    src.s_AddFreqList[2] = Added(40, true);
    src.s_AddFreqList[3] = Added(50, false);
    t_rrm_NcFreqList& list = pcco ? s_rrm_PackCellChOrder.s_NcFreqList : s_rrm_PackMeasOrder.s_NcFreqList;
    list = t_rrm_NcFreqList{};
    for (u16& f : list.Freq) f = RRM_NO_ARFCN;
    rrm84_12InitGprsParams(&list, &src);
    ASSERT_EQ(list.NoOfFreq, 4);
    if (pcco) {
      rrm84_15InitGprsParamRecdinPcco();
    } else {
      rrm83_24InitGprsParamRecdinPmo();
    }
    const T_cell_info* c20 = rrm60_FindCell(20);
    const T_cell_info* c30 = rrm60_FindCell(30);
    const T_cell_info* c40 = rrm60_FindCell(40);
    const T_cell_info* c50 = rrm60_FindCell(50);
    EXPECT_EQ(c20->GprsReselParamRecvFlag, 0);
    EXPECT_EQ(c20->priority_class, 1);
    EXPECT_EQ(c30->gprs_ms_txpwr_max_cch, 7);
    EXPECT_EQ(c30->rxlev_access_min & 0x3F, 12);
    EXPECT_EQ(c30->temporary_offset, 3);
    EXPECT_EQ(c30->penalty_time, 9);
    EXPECT_EQ(c30->cell_reselect_offset, 20);
    EXPECT_EQ(c30->priority_class, 6);
    EXPECT_EQ(c30->hcs_thr, 14);
    EXPECT_EQ(c30->PbcchPresentFlag, 1);
    EXPECT_EQ(c30->pbcch_location, 3);
    EXPECT_EQ(c30->psi1_repeat_period, 4);
    for (const T_cell_info* c : {c40, c50}) {
      EXPECT_EQ(c->GprsReselParamRecvFlag, 1) << c->bcch_arfcn;
      EXPECT_EQ(c->gprs_ms_txpwr_max_cch, 7) << c->bcch_arfcn;
      EXPECT_EQ(c->rxlev_access_min & 0x3F, 12) << c->bcch_arfcn;
      EXPECT_EQ(c->temporary_offset, 3) << c->bcch_arfcn;
      EXPECT_EQ(c->penalty_time, 9) << c->bcch_arfcn;
      EXPECT_EQ(c->cell_reselect_offset, 20) << c->bcch_arfcn;
      EXPECT_EQ(c->hcs_thr, 14) << c->bcch_arfcn;
      EXPECT_EQ(c->PbcchPresentFlag, 1) << c->bcch_arfcn;
      EXPECT_EQ(c->pbcch_location, 3) << c->bcch_arfcn;
    }
    EXPECT_EQ(c40->priority_class, 1);  // the HCS group inherits HCS_THR alone
    EXPECT_EQ(c50->priority_class, 1);  // an entry without parameters copies it from the previous one
    // Only the measurement order gives the network's BSIC.
    EXPECT_EQ(c30->bsic_recieved_from_nw, pcco ? 255 : 0x2A);
    // The first entry with parameters and no optional groups takes the camped cell's.
    list = t_rrm_NcFreqList{};
    for (u16& f : list.Freq) f = RRM_NO_ARFCN;
    t_NcFreqListType one{};
    one.AddFreqListLen = 1;
    one.s_AddFreqList[0] = Added(20, true);
    rrm84_12InitGprsParams(&list, &one);
    if (pcco) {
      rrm84_15InitGprsParamRecdinPcco();
    } else {
      rrm83_24InitGprsParamRecdinPmo();
    }
    EXPECT_EQ(c20->gprs_ms_txpwr_max_cch, 5);
    EXPECT_EQ(c20->rxlev_access_min & 0x3F, 8);
    EXPECT_EQ(c20->temporary_offset, 1);
    EXPECT_EQ(c20->penalty_time, 4);
    EXPECT_EQ(c20->cell_reselect_offset, 16);
    EXPECT_EQ(c20->hcs_thr, 255);
    EXPECT_EQ(c20->PbcchPresentFlag, 0);
  }
}

TEST(RrmGprsMeas, ACellChangeOrdersFrequencyListChangesTheBaList) {
  Reset();
  const u16 ba[] = {10, 20, 30, RRM_NO_ARFCN};
  std::memcpy(s_rrm_IdleBaCells.rf_nei_cell_channels, ba, sizeof ba);
  std::memcpy(s_rrm_UnfilteredIdleBaCells.rf_nei_cell_channels, ba, sizeof ba);
  rrm83_07SetBaList(3);
  // A second order replaces the first one's list instead of adding to it.
  for (u16 first : {50, 60}) {
    Bits b;
    b.f(csn1_bits::kMtPcco, 6).f(0, 2).s("10").f(0xC001D00D, 32).s("0").f(0, 1).f(20, 10).f(0x11, 6);
    b.f(1, 2).s("0").s("1");   // NC1, no periods, a frequency list
    b.s("1").f(0, 5).f(1, 6);  // one removed frequency: index 1
    // One added frequency without parameters (no differences follow), then the end of the list.
    b.s("1").f(first, 10).f(5, 6).s("0").f(0, 5).f(0, 3).s("0");
    rrm84_10DecodeStorePcco(b.octets(44).data(), 44);
    ASSERT_EQ(s_rrm_PackCellChOrder.NcFreqFlag, 1);
    EXPECT_EQ(s_rrm_PackCellChOrder.s_NcFreqList.NoOfFreq, 1);
    EXPECT_EQ(s_rrm_PackCellChOrder.s_NcFreqList.Freq[0], first);
  }
  rrm84_14ModifyBaListDueToPcco();
  const std::vector<u16> idle = {10, 30, 60, RRM_NO_ARFCN};
  for (u8 i = 0; i < idle.size(); ++i) EXPECT_EQ(s_rrm_IdleBaCells.rf_nei_cell_channels[i], idle[i]) << int(i);
}
