// The MAC's layer-1 requests and TBF parameter library: the MACPH_PACK_* bodies as layer 1
// receives them, the multislot compliance test against 3GPP TS 45.002 annex B, mobile
// allocation slots and timeslot sets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "l1a_prim.h"
#include "l23lint.h"
#include "mac_proc.h"
#include "mac_rig.h"

namespace {

using mac_rig::as;
using mac_rig::kL1;
using mac_rig::Rig;

t_mac_MobileAllocation Ma(u8 vp_Number, std::initializer_list<u16> vp_Arfcns) {
  t_mac_MobileAllocation m;
  std::memset(&m, 0xFF, sizeof m);
  m.v_MaNumber = vp_Number;
  m.v_Maio = 3;
  m.v_Hsn = 9;
  m.v_FreqBand = 2;
  u8 n = 0;
  for (u16 a : vp_Arfcns) m.a_Freq[n++] = a;
  m.v_NbFreq = n;
  return m;
}

// ---- MACPH_PACK_TRANSFER_REQ -------------------------------------------------------------------

TEST(MacLayer1Requests, TransferRequestOfADynamicUplinkTbf) {
  Rig rig;
  t_l1a_Macph_PackTransferReq r;
  rig.in_rr([] {
    mac05_25ResetTbfInfo(3);
    t_mac_UplinkTbf& up = s_mac_UplinkTbf;
    t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
    const u8 usf[8] = {0xFF, 0xFF, 4, 5, 0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(up.a_Usf, usf, 8);
    up.v_UsfGranularity = 0;
    up.v_UpTfi = 5;
    up.v_TimeslotAllocUp = 0x30;  // timeslots 2 and 3
    v_mac_Tlli = 0xC0010203;
    both.v_MacMode = MAC_MODE_DYNAMIC;
    both.s_TimingAdvance = {7, 2, 3, 0xFF, 0xFF};
    both.s_BtsDownPowerControl = {4, 1, 0};
    std::memset(both.a_Gamma, 0xFF, 8);
    both.a_Gamma[2] = 10;
    both.a_Gamma[3] = 11;
    both.a_Gamma[6] = 12;  // not in either set: not given
    both.s_GlobalPowCtrlParam.v_Alpha = 8;
    both.v_Tsc = 5;
    both.v_StartingTime = 1234;
    both.v_PollingExecTime = MAC_NO_POLL;
    both.v_ReceivedCtrlBlockFn = 999;
    // A hopping list sorted upwards that ends with ARFCN 0.
    both.s_CurrentMa = Ma(MAC_MA_DIRECT, {10, 20, 124, 0});
    s_mac_CellInfo.v_PMax = 19;
    s_mac_CellInfo.v_AccessBurstType = 1;
    s_mac_DownAssignment.v_PDAInIdle52 = 0xFF;
    mac04_06SendMacphPackTransferReq(3, 0);
  });
  r = as<t_l1a_Macph_PackTransferReq>(rig.take(kL1, MACPH_PACK_TRANSFER_REQ));
  EXPECT_EQ(r.TBF_Mode.DL_Action, 3);
  EXPECT_EQ(r.TBF_Mode.UL_Action, 0);
  EXPECT_EQ(r.TBF_Mode.MAC_Mode, 2);
  EXPECT_EQ(r.DL_Allocation.DL_TFI, 0xFF);  // no downlink TBF: left absent
  EXPECT_EQ(r.DL_Allocation.DL_TimeslotAllocation, 0xFF);
  EXPECT_EQ(r.UL_Allocation.UL_DynamicAllocation.UL_USF[2], 4);
  EXPECT_EQ(r.UL_Allocation.UL_DynamicAllocation.UL_USF[3], 5);
  EXPECT_EQ(r.UL_Allocation.UL_DynamicAllocation.UL_USF_Granularity, 0);
  EXPECT_EQ(r.UL_Allocation.UL_FixedAllocation.UL_BlocksOrBlockPeriods, 0xFF);  // dynamic: no bitmap
  EXPECT_EQ(r.UL_Allocation.TLLI, 0xC0010203u);
  EXPECT_EQ(r.UL_Allocation.UL_TFI, 5);
  EXPECT_EQ(r.UL_Allocation.UL_TimeslotAllocation, 0x30);
  EXPECT_EQ(r.Packet_TA.TA, 7);
  EXPECT_EQ(r.Packet_TA.UL_TA_Index, 2);
  EXPECT_EQ(r.Packet_TA.UL_TA_TN, 3);
  EXPECT_EQ(r.BTS_DownPwrControl.P0, 4);
  const u8 gamma[8] = {0xFF, 0xFF, 10, 11, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(r.Gamma, gamma, 8), 0);
  EXPECT_EQ(r.Alpha, 8);
  EXPECT_EQ(r.PMAX, 19);
  EXPECT_EQ(r.AccessBurstType, 1);
  EXPECT_EQ(r.Tsc, 5);
  EXPECT_EQ(r.StartTime, 1234);
  EXPECT_EQ(r.IntChanId, 255);  // a list given directly
  EXPECT_EQ(r.FreqAlloc.Maio, 3);
  EXPECT_EQ(r.FreqAlloc.Hsn, 9);
  EXPECT_EQ(r.FreqAlloc.NbFreq, 4);
  // ARFCN 0 goes first, the others keep their order.
  EXPECT_EQ(std::vector<u16>(r.FreqAlloc.MA, r.FreqAlloc.MA + 5), (std::vector<u16>{0, 10, 20, 124, 0xFFFF}));
  EXPECT_EQ(r.FreqAllocBefore.NbFreq, 0xFF);  // none before the starting time
  EXPECT_EQ(r.FN_Modulo42432, 999);
  // A timing advance and a starting time reach layer 1 once.
  EXPECT_EQ(s_mac_UpAndDwTbf.s_TimingAdvance.v_TimingAdvValue, 0xFF);
  EXPECT_EQ(s_mac_UpAndDwTbf.v_StartingTime, 0xFFFF);
  EXPECT_EQ(s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn, 0xFFFF);
}

TEST(MacLayer1Requests, TransferRequestOfAFixedAllocationWithAnAllocationBeforeTheStartingTime) {
  Rig rig;
  rig.in_rr([] {
    mac05_25ResetTbfInfo(3);
    t_mac_UplinkTbf& up = s_mac_UplinkTbf;
    t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
    up.v_DwCtrlTimeslot = 1;
    up.s_UplinkFixedAllocForRlc.v_BBP = 0;
    up.s_UplinkFixedAllocForRlc.v_BitmapLength = 12;
    std::memset(up.s_UplinkFixedAllocForRlc.a_AllocBitmap, 0, 16);
    up.s_UplinkFixedAllocForRlc.a_AllocBitmap[0] = 0xA5;
    up.v_UpTfi = 9;
    up.v_TimeslotAllocUp = 0x40;
    s_mac_DownlinkTbf.v_DwTfi = 3;
    s_mac_DownlinkTbf.v_TimeslotAllocDw = 0x60;
    s_mac_DownlinkTbf.s_MeasMapping = {0xFFFF, 0xFF, 0xFF};
    both.v_MacMode = MAC_MODE_FIXED;
    both.s_CurrentMa = Ma(3, {512, 600});
    both.s_MaBeforeTime = Ma(4, {700});
    s_mac_DownAssignment.v_PDAInIdle52 = 0;
    mac04_06SendMacphPackTransferReq(2, 2);
  });
  const auto r = as<t_l1a_Macph_PackTransferReq>(rig.take(kL1, MACPH_PACK_TRANSFER_REQ));
  EXPECT_EQ(r.TBF_Mode.MAC_Mode, 1);
  EXPECT_EQ(r.DL_Allocation.DL_TFI, 3);
  EXPECT_EQ(r.DL_Allocation.DL_TimeslotAllocation, 0x60);
  EXPECT_EQ(r.UL_Allocation.UL_FixedAllocation.UL_DownlinkControlTimeslot, 1);
  EXPECT_EQ(r.UL_Allocation.UL_FixedAllocation.UL_BlocksOrBlockPeriods, 0);
  EXPECT_EQ(r.UL_Allocation.UL_FixedAllocation.UL_AllocationBitmapLength, 12);
  EXPECT_EQ(r.UL_Allocation.UL_FixedAllocation.UL_AllocationBitmap[0], 0xA5);
  EXPECT_EQ(r.UL_Allocation.UL_DynamicAllocation.UL_USF_Granularity, 0xFF);  // fixed: no USFs
  EXPECT_EQ(r.IntChanId, 3);                                                 // a numbered allocation
  EXPECT_EQ(r.FreqAllocBefore.NbFreq, 1);
  EXPECT_EQ(r.FreqAllocBefore.MA[0], 700);
  EXPECT_EQ(s_mac_UpAndDwTbf.s_MaBeforeTime.v_NbFreq, 0xFF);  // used once
}

// ---- Access bursts, control acknowledgement, single blocks ---------------------------------------------

TEST(MacLayer1Requests, PrachContentsOfEveryAccessType) {
  struct Case {
    u8 type, burst, data, size;
  };
  // Class 10, radio priority 2, 40 octets (3 blocks), per 3GPP TS 44.060 11.2.5 and the PRACH
  // types of the access: even types for a cell with 11-bit bursts, odd ones for 8-bit bursts.
  const Case cases[] = {
      {0, 1, 0x26, 3},  {1, 0, 0xA4, 2},  {2, 1, 0x8A, 3},  {3, 0, 0x10, 3},  {4, 1, 0xC2, 3},
      {5, 0, 0x40, 3},  {6, 1, 0xC4, 5},  {7, 0, 0x48, 3},  {8, 1, 0xC8, 5},  {9, 0, 0x50, 3},
      {10, 1, 0xCC, 5}, {11, 0, 0x58, 3}, {12, 1, 0xD0, 5}, {13, 0, 0x60, 3},
  };
  Rig rig;
  for (const Case& c : cases) {
    rig.in_rr([&] {
      v_lint_MultiSlotClass = 10;
      s_mac_UplinkTbf.s_ChannelReqDesc.v_RadioPrio = 2;
      s_mac_UplinkTbf.s_ChannelReqDesc.v_NbOctetCount = 40;
      s_mac_CellInfo.v_AccessBurstType = c.burst;
      s_mac_CellInfo.v_PMax = 7;
      const t_mac_PrachParam p = {2, 5, 9, 4};
      mac04_03SendMacphPackFullPccchReq(&p, c.type);
    });
    const auto r = as<t_l1a_Macph_PackFullPccchReq>(rig.take(kL1, MACPH_PACK_FULL_PCCCH_REQ));
    EXPECT_EQ(r.PRACH_Data, c.data) << "type " << int(c.type);
    EXPECT_EQ(r.PRACH_RandomSize, c.size) << "type " << int(c.type);
    EXPECT_EQ(r.AccessBurstType, c.burst) << "type " << int(c.type);
    EXPECT_EQ(r.PRACH_ControlParam.MaxRetrans, 2);
    EXPECT_EQ(r.PRACH_ControlParam.PersistenceLevel, 4);
    EXPECT_EQ(r.PMAX, 7);
  }
}

TEST(MacLayer1Requests, AnUnknownPrachTypeIsABlockingError) {
  Rig rig;
  rig.expect_blocking(MAC_ERR_PRACH_TYPE);
  rig.expect_report(MAC_ERR_PRACH_TYPE);
  rig.in_rr([] {
    const t_mac_PrachParam p = {2, 5, 9, 4};
    mac04_03SendMacphPackFullPccchReq(&p, 14);
  });
}

TEST(MacLayer1Requests, ControlAcknowledgementAndSingleBlocks) {
  Rig rig;
  rig.in_rr([] {
    mac05_25ResetTbfInfo(3);
    s_mac_CellInfo.v_PMax = 5;
    s_mac_CellInfo.v_AccessBurstType = 0;
    s_mac_UpAndDwTbf.v_PollingExecTime = (1000u << 16) | 1875;  // timeslot 3 of frame 1000
    s_mac_DownAssignment.v_Tsc = 6;
    s_mac_DownAssignment.s_MobileAllocationAT = Ma(MAC_MA_DIRECT, {30});
    mac04_13SendMacphPackCtrlAckReq(0xFF);  // cell without PBCCH: the assignment's frequency
    mac04_13SendMacphPackCtrlAckReq(2);
  });
  const auto ack1 = as<t_l1a_Macph_PackCtrlAckReq>(rig.take(kL1, MACPH_PACK_CTRL_ACK_REQ));
  EXPECT_EQ(ack1.TimeSlot, 3);
  EXPECT_EQ(ack1.Tsc, 6);
  EXPECT_EQ(ack1.PMAX, 5);
  EXPECT_EQ(ack1.FreqAlloc.MA[0], 30);
  const auto ack2 = as<t_l1a_Macph_PackCtrlAckReq>(rig.take(kL1, MACPH_PACK_CTRL_ACK_REQ));
  EXPECT_EQ(ack2.FreqAlloc.NbFreq, 0xFF);  // on the PBCCH cell layer 1 knows the channel

  // An empty uplink set: no timeslot (0xFF), no gamma.
  rig.in_rr([] {
    s_mac_UplinkTbf.v_TimeslotAllocUp = 0;
    std::memset(a_mac_RrmCtrlBlock, 0x2B, 23);
    a_mac_RrmCtrlBlock[1] = 0x10;
    mac04_07SendMacphPackUlSingleBlockReq();
  });
  const auto ul = as<t_l1a_Macph_PackUlSingleBlockReq>(rig.take(kL1, MACPH_PACK_UL_SINGLE_BLOCK_REQ));
  EXPECT_EQ(ul.TimeSlot, 0xFF);
  EXPECT_EQ(ul.Gamma_TN, 0xFF);
  EXPECT_EQ(ul.Data[1], 0x10);
  EXPECT_EQ(ul.Data[22], 0x2B);
  EXPECT_EQ(mac05_30TimeslotBitmapToTimeslotNumber(0), 0xFF);
  EXPECT_EQ(mac05_30TimeslotBitmapToTimeslotNumber(0x11), 3);
  EXPECT_EQ(mac05_27ComputeNbOfTimeslot(0xB1), 4);
}

TEST(MacLayer1Requests, ControlAcknowledgementPositionOfAnEmptySet) {
  struct Case {
    u8 set;
    u16 qb;
  };
  // 625 quarter bits per timeslot; no timeslot: no position.
  const Case cases[] = {{0x00, 0xFFFF}, {0x80, 0}, {0x14, 3 * 625}, {0x01, 7 * 625}};
  Rig rig;
  rig.set_state(s_mac_DwTbfEstablished);  // where layer 1's answers to the queue are served
  for (const Case& c : cases) {
    rig.in_rr([&] {
      s_mac_CellInfo.v_CtrlAckType = 0;
      s_mac_CellInfo.v_AccessBurstType = 0;
      mac05_22SendCtrlAck(c.set, 2000);
    });
    EXPECT_EQ(s_mac_MpPackTxPdchReq.exec_time.qb, c.qb) << int(c.set);
    EXPECT_EQ(s_mac_MpPackTxPdchReq.exec_time.tdma_frame, 2000);
    EXPECT_EQ(s_mac_MpPackTxPdchReq.s_MsgHeader.v_queue_id, L1_PQ_DL_CTRL_ACK);
    EXPECT_EQ(s_mac_MpPackTxPdchReq.pdu_up.pacch_ab.type, 1);  // access bursts
  }
}

// ---- Mobile allocations --------------------------------------------------------------------------

TEST(MacTbfLibrary, AnEighthMobileAllocationNumberFreesTheSlotsAndTakesTheFirst) {
  Rig rig;
  rig.in_rr([] {
    for (t_mac_MobileAllocation& m : s_mac_CellInfo.a_MobileAllocations) mac05_60InvalidateMa(&m);
    for (u8 n = 0; n < 7; ++n) {
      const t_mac_MobileAllocation m = Ma(n, {static_cast<u16>(10 + n)});
      mac05_13AddNewMaInMaArray(&m);
    }
    const t_mac_MobileAllocation again = Ma(4, {40});  // a known number takes its own slot
    mac05_13AddNewMaInMaArray(&again);
    const t_mac_MobileAllocation si13 = Ma(MAC_MA_SI13, {50});
    mac05_13AddNewMaInMaArray(&si13);
  });
  const t_mac_MobileAllocation* s = s_mac_CellInfo.a_MobileAllocations;
  for (u8 n = 0; n < 7; ++n) EXPECT_EQ(s[n].v_MaNumber, n);
  EXPECT_EQ(s[4].a_Freq[0], 40);
  EXPECT_EQ(s[7].v_MaNumber, MAC_MA_SI13);
  rig.in_rr([] {
    const t_mac_MobileAllocation eighth = Ma(9, {60});
    mac05_13AddNewMaInMaArray(&eighth);
  });
  EXPECT_EQ(s[0].v_MaNumber, 9);
  EXPECT_EQ(s[0].a_Freq[0], 60);
  for (u8 n = 1; n < 7; ++n) EXPECT_EQ(s[n].v_MaNumber, 0xFF) << int(n);
  EXPECT_EQ(s[7].v_MaNumber, MAC_MA_SI13);  // slot 7 is not numbered
  EXPECT_NE(mac05_12GetMobileAllocFromMaNumber(nullptr, 9), nullptr);
  EXPECT_EQ(mac05_12GetMobileAllocFromMaNumber(nullptr, 3), nullptr);
}

TEST(MacTbfLibrary, AnAllocationOverTwoBandsIsNotStored) {
  Rig rig;
  rig.expect_report(MAC_ERR_ADD_MA);
  rig.in_rr([] {
    for (t_mac_MobileAllocation& m : s_mac_CellInfo.a_MobileAllocations) mac05_60InvalidateMa(&m);
    const t_mac_MobileAllocation two = Ma(2, {10, 600});  // GSM 900 and DCS 1800
    mac05_13AddNewMaInMaArray(&two);
  });
  EXPECT_EQ(mac05_12GetMobileAllocFromMaNumber(nullptr, 2), nullptr);
}

// ---- Multislot compliance (3GPP TS 45.002 annex B) ------------------------------------------------

struct Compliance {
  u8 cls;
  u16 tests;
  u8 rx, tx, dw_ctrl;
  u16 failed;
};

// Downlink timeslot n is received at position n of the frame, uplink timeslot n is sent three
// timeslots later; between a reception and the next transmission the class needs Ttb free
// timeslots, between a transmission and the next reception Tra (45.002 annex B).
const Compliance kCompliance[] = {
    // The most each class takes in both directions: receive timeslots 0.., transmit inside them.
    {1, 0x03, 0x80, 0x80, 0xFF, 0},   // 1+1, Ttb 2, Tra 4
    {2, 0x03, 0xC0, 0x40, 0xFF, 0},   // 2+1
    {3, 0x03, 0xC0, 0x40, 0xFF, 0},   // 2+1 (Sum 3)
    {4, 0x03, 0xE0, 0x40, 0xFF, 0},   // 3+1, Ttb 1, Tra 3
    {5, 0x03, 0xC0, 0xC0, 0xFF, 0},   // 2+2
    {6, 0x03, 0xE0, 0x40, 0xFF, 0},   // 3+1 (Sum 4)
    {7, 0x03, 0xC0, 0xC0, 0xFF, 0},   // 2+2 (Sum 4)
    {8, 0x03, 0xF0, 0x20, 0xFF, 0},   // 4+1, Ttb 1, Tra 2
    {9, 0x03, 0xE0, 0x60, 0xFF, 0},   // 3+2
    {10, 0x03, 0xF0, 0x20, 0xFF, 0},  // 4+1 (Sum 5)
    {11, 0x03, 0xE0, 0x60, 0xFF, 0},  // 3+2 (Sum 5)
    {12, 0x03, 0xE0, 0x60, 0xFF, 0},  // 3+2 (Sum 5)
    // Over the Sum, with too little time to turn from reception to transmission (Ttb).
    {3, 0x03, 0xC0, 0xC0, 0xFF, 0x203},
    {7, 0x03, 0xE0, 0xC0, 0xFF, 0x203},
    // Class 14: no Sum applies; Ttb 0 and Tra 3 do.
    {14, 0x03, 0xE0, 0xC0, 0xFF, 0},
    {14, 0x03, 0xE0, 0x60, 0xFF, 0x400},
    // One receive timeslot more than the class has.
    {1, 0x02, 0xC0, 0, 0xFF, 0x02},
    {2, 0x02, 0xE0, 0, 0xFF, 0x02},
    {3, 0x02, 0xE0, 0, 0xFF, 0x02},
    {4, 0x02, 0xF0, 0, 0xFF, 0x02},
    {5, 0x02, 0xE0, 0, 0xFF, 0x02},
    {6, 0x02, 0xF0, 0, 0xFF, 0x02},
    {7, 0x02, 0xF0, 0, 0xFF, 0x02},
    {8, 0x02, 0xF8, 0, 0xFF, 0x02},
    {9, 0x02, 0xF0, 0, 0xFF, 0x02},
    {10, 0x02, 0xF8, 0, 0xFF, 0x02},
    {11, 0x02, 0xF8, 0, 0xFF, 0x02},
    {12, 0x02, 0xF8, 0, 0xFF, 0x02},
    // One transmit timeslot more than the class has.
    {1, 0x01, 0, 0xC0, 0xFF, 0x01},
    {2, 0x01, 0, 0xC0, 0xFF, 0x01},
    {3, 0x01, 0, 0xE0, 0xFF, 0x01},
    {4, 0x01, 0, 0xC0, 0xFF, 0x01},
    {5, 0x01, 0, 0xE0, 0xFF, 0x01},
    {6, 0x01, 0, 0xE0, 0xFF, 0x01},
    {7, 0x01, 0, 0xF0, 0xFF, 0x01},
    {8, 0x01, 0, 0xC0, 0xFF, 0x01},
    {9, 0x01, 0, 0xE0, 0xFF, 0x01},
    {10, 0x01, 0, 0xE0, 0xFF, 0x01},
    {11, 0x01, 0, 0xF0, 0xFF, 0x01},
    {12, 0x01, 0, 0xF8, 0xFF, 0x01},
    // No timeslot at all.
    {10, 0x01, 0, 0, 0xFF, 0x01},
    // The downlink control timeslot of a fixed allocation must be one of the uplink timeslots.
    {10, 0x01, 0, 0x60, 5, 0x01},
    {10, 0x01, 0, 0x60, 1, 0},
};

TEST(MacTbfLibrary, MultislotComplianceOfTheClasses) {
  Rig rig;
  for (const Compliance& c : kCompliance) {
    if (c.failed != 0) {
      if (c.failed >> 8) rig.expect_report(MAC_ERR_COMPLIANCE | (c.failed >> 8));
      if ((c.failed >> 8) == 0) rig.expect_report(MAC_ERR_COMPLIANCE);
      rig.expect_report(MAC_ERR_COMPLIANCE | (c.failed & 0xFF));
    }
    u16 failed = 0;
    rig.in_rr([&] {
      mac05_25ResetTbfInfo(3);
      v_lint_MultiSlotClass = c.cls;
      failed = mac05_08TestIfAllocIsCompliant(c.tests, c.tx, c.rx, nullptr, 0, 0, c.dw_ctrl, nullptr);
    });
    EXPECT_EQ(failed, c.failed) << "class " << int(c.cls) << " rx 0x" << std::hex << int(c.rx) << " tx 0x" << int(c.tx);
  }
}

TEST(MacTbfLibrary, BandModeGammaAndAllocationTests) {
  Rig rig;
  rig.expect_report(MAC_ERR_COMPLIANCE);         // 0xA0 >> 8
  rig.expect_report(MAC_ERR_COMPLIANCE | 0xA0);  // band and gamma
  rig.expect_report(MAC_ERR_COMPLIANCE);         // 0x1C >> 8
  rig.expect_report(MAC_ERR_COMPLIANCE | 0x1C);  // allocation, RLC mode, MAC mode
  u16 first = 0, second = 0, third = 0;
  rig.in_rr([&] {
    mac05_25ResetTbfInfo(3);
    v_lint_MultiSlotClass = 10;
    const t_mac_MobileAllocation two_bands = Ma(15, {20, 700});
    u8 gamma[8];
    std::memset(gamma, 0xFF, 8);
    gamma[1] = 3;
    // Band: two bands; gamma: timeslot 2 of the uplink set has none; downlink timeslot 1 has one.
    first = mac05_08TestIfAllocIsCompliant(0x1A0, 0x60, 0x40, &two_bands, 0, 0, 0xFF, gamma);
    // Against the current TBF: another list, another RLC mode, another MAC mode.
    s_mac_UpAndDwTbf.s_CurrentMa = Ma(3, {20, 30});
    s_mac_DownlinkTbf.v_RlcMode = 0;
    s_mac_UpAndDwTbf.v_MacMode = MAC_MODE_DYNAMIC;
    const t_mac_MobileAllocation other = Ma(3, {20, 30, 40});
    second = mac05_08TestIfAllocIsCompliant(0x1C, 0, 0, &other, 1, MAC_MODE_FIXED, 0xFF, nullptr);
    const t_mac_MobileAllocation same = Ma(3, {20, 30});
    third = mac05_08TestIfAllocIsCompliant(0x1C, 0, 0, &same, 0, MAC_MODE_DYNAMIC, 0xFF, nullptr);
  });
  EXPECT_EQ(first, 0xA0);
  EXPECT_EQ(second, 0x1C);
  EXPECT_EQ(third, 0);
}

TEST(MacTbfLibrary, StartingTimeWithAPoll) {
  struct Case {
    u16 start;
    u32 poll;
    u16 expected;
  };
  const Case cases[] = {
      {500, MAC_NO_POLL, 500},         // no poll: the message's
      {500, (100u << 16) | 625, 500},  // the poll comes first
      {500, (600u << 16), 608},        // the poll after it: 8 frames after the poll
      {0xFFFF, (42430u << 16), 6},     // none given: modulo 42432
  };
  for (const Case& c : cases) EXPECT_EQ(mac05_26ComputeStartingTime(c.start, c.poll), c.expected);
}

}  // namespace

namespace {

t_mac_PacketUplinkAssignment DynamicAssignment(u8 vp_Tfi, u8 vp_Timeslots, u8 vp_MaNumber) {
  t_mac_PacketUplinkAssignment a;
  std::memset(&a, 0xFF, sizeof a);
  a.v_AllocType = MAC_MODE_DYNAMIC;
  a.u_UpAlloc.s_DynAlloc.v_Tfi = vp_Tfi;
  a.u_UpAlloc.s_DynAlloc.v_TimeslotAllocation = vp_Timeslots;
  a.u_UpAlloc.s_DynAlloc.v_UsfGranularity = 0;
  a.u_UpAlloc.s_DynAlloc.a_Usf[2] = 1;
  a.u_UpAlloc.s_DynAlloc.v_NbBlocksGranted = 0;
  a.v_DataCs = 0;
  a.v_TlliCs = 0;
  a.v_Tsc = 4;
  a.s_PacketTimingAdvance = {9, 2, 3};
  a.a_Gamma[2] = 5;
  a.v_Alpha = 6;
  a.s_MobileAllocationAT.v_MaNumber = vp_MaNumber;
  a.s_MobileAllocationAT.v_Maio = 5;
  return a;
}

TEST(MacTbfLibrary, SavingAnUplinkAssignment) {
  Rig rig;
  u8 first = 0, second = 0, unknown = 0;
  rig.in_rr([&] {
    mac05_25ResetTbfInfo(3);
    for (t_mac_MobileAllocation& m : s_mac_CellInfo.a_MobileAllocations) mac05_60InvalidateMa(&m);
    const t_mac_MobileAllocation three = Ma(3, {10, 20});
    mac05_13AddNewMaInMaArray(&three);
    s_mac_UpAndDwTbf.v_PollingExecTime = MAC_NO_POLL;
    const t_mac_PacketUplinkAssignment a = DynamicAssignment(4, 0x30, 3);
    first = mac05_09SaveUplinkTbfInfo(&a);
  });
  EXPECT_EQ(first, 1);
  const t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  const t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
  EXPECT_EQ(up.v_UpTfi, 4);
  EXPECT_EQ(up.v_UpTfiChangeFlag, 0);  // none known before
  EXPECT_EQ(up.v_TimeslotAllocUp, 0x30);
  EXPECT_EQ(up.a_Usf[2], 1);
  EXPECT_EQ(up.v_TbfType, 0);  // no blocks granted: open-ended
  EXPECT_EQ(both.v_MacMode, MAC_MODE_DYNAMIC);
  EXPECT_EQ(both.v_Tsc, 4);
  EXPECT_EQ(both.s_TimingAdvance.v_TimingAdvValue, 9);
  EXPECT_EQ(both.s_TimingAdvance.v_UplinkTAIndex, 2);
  EXPECT_EQ(both.s_TimingAdvance.v_UplinkTATimeslotNumber, 3);
  EXPECT_EQ(both.a_Gamma[2], 5);
  EXPECT_EQ(both.s_GlobalPowCtrlParam.v_Alpha, 6);
  EXPECT_EQ(both.s_CurrentMa.a_Freq[1], 20);  // the stored allocation number 3
  EXPECT_EQ(both.s_CurrentMa.v_Maio, 5);      // with the message's MAIO
  rig.in_rr([&] {
    const t_mac_PacketUplinkAssignment b = DynamicAssignment(6, 0x20, 3);
    second = mac05_09SaveUplinkTbfInfo(&b);
    const t_mac_PacketUplinkAssignment c = DynamicAssignment(6, 0x20, 9);  // no such allocation
    unknown = mac05_09SaveUplinkTbfInfo(&c);
  });
  EXPECT_EQ(second, 1);
  EXPECT_EQ(up.v_UpTfiChangeFlag, 1);
  EXPECT_EQ(up.v_UpTimeslotAllocChangeFlag, 1);
  EXPECT_EQ(unknown, MAC_DEC_FREQ_UNUSABLE);
}

}  // namespace
