// The downlink RLC/MAC control messages of GSM 04.60 that concern TBFs, decoded by the MAC: each
// vector is written field by field from 04.60 11.2, read by tshark's gsm_rlcmac_dl (which must
// show the intended fields and nothing malformed) and then decoded by the MAC.
#include <gtest/gtest.h>

#include <vector>

#include "l23lint.h"
#include "mac_vectors.h"
#include "maccodec.h"
#include "tshark.h"

using mac_vectors::Bits;
using mac_vectors::Cell;
using mac_vectors::DlBlock;
using mac_vectors::ExpectClean;
using mac_vectors::Field;
using mac_vectors::Message;

namespace {

constexpr u32 kMtAccessReject = 0x21, kMtPdchRelease = 0x23, kMtDownlinkAssignment = 0x02, kMtPowerCtrlTa = 0x05,
              kMtQueuing = 0x06, kMtTimeslotReconfigure = 0x07, kMtTbfRelease = 0x08, kMtUplinkAssignment = 0x0A;

Bits Start(u32 vp_MessageType) { return Bits().f(vp_MessageType, 6).f(0, 2); }  // PAGE_MODE normal

// tshark's text of a downlink block, checked clean. tshark dissects no fixed allocation (removed
// from later releases of the protocol): for such a vector (`fixed`) only the text before the
// allocation is given and checked, and tshark must have stopped exactly there.
std::string Dissected(const std::vector<std::uint8_t>& block, bool fixed = false) {
  if (!fixed) return mac_vectors::Dissect(block, "gsm_rlcmac_dl");
  const std::string t = tshark::dissect(block, "gsm_rlcmac_dl");
  const std::size_t at = t.find("ERROR IN SCRIPT (");
  EXPECT_NE(at, std::string::npos) << t;
  EXPECT_NE(t.find("Fixed Allocation", at), std::string::npos) << t;
  ExpectClean(t.substr(0, at));
  return t.substr(0, at);
}

// ---- PACKET ACCESS REJECT ------------------------------------------------------------------------------

// One Reject struct: addressed by TLLI (kind 0), packet request reference (1) or global TFI (2),
// with or without a wait indication.
Bits RejectStruct(int kind, u32 address, bool wait, u32 waitValue, u32 sizeBit) {
  Bits b;
  if (kind == 0) b.s("0").f(address, 32);
  if (kind == 1) b.s("10").f(address >> 16, 11).f(address & 0xFFFF, 16);
  if (kind == 2) b.s("11").f(address, 6);
  if (wait) {
    b.s("1").f(waitValue, 8).f(sizeBit, 1);
  } else {
    b.s("0");
  }
  return b;
}

TEST(MacCtrlDecode, PacketAccessRejectTakesTheStructAddressedToThisHandset) {
  if (!tshark::present()) return;
  const u32 tlli = 0xC0010203, other = 0xC0FFEE01;
  const u32 ref = (0x3Au << 16) | 0x1234;  // RA information 0x3A, frame number field 0x1234
  const struct {
    const char* name;
    Bits structs;
    std::size_t waits;  // wait indications tshark shows
    bool ownTlli, ownRef;
    u8 result;
    u32 t3172;
  } cases[] = {
      {"size bit 1: units of 20 ms", RejectStruct(0, tlli, true, 5, 1), 1, true, false, MAC_DEC_OK, 100},
      {"size bit 0: seconds", RejectStruct(0, tlli, true, 5, 0), 1, true, false, MAC_DEC_OK, 5000},
      {"no wait indication", RejectStruct(0, tlli, false, 0, 0), 0, true, false, MAC_DEC_OK, 0},
      {"no address known: the first struct", RejectStruct(0, other, true, 9, 0), 1, false, false, MAC_DEC_OK, 9000},
      {"second struct ours", RejectStruct(0, other, true, 9, 0).s("1").add(RejectStruct(1, ref, true, 7, 0)), 2, false,
       true, MAC_DEC_OK, 7000},
      {"none ours: nothing taken", RejectStruct(0, other, true, 9, 0).s("1").add(RejectStruct(2, 5, true, 3, 1)), 2,
       true, false, MAC_DEC_NOT_DECODABLE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cell cell;
    if (c.ownTlli) cell.env.s_Own.v_Tlli = tlli;
    if (c.ownRef) {
      cell.env.s_Own.v_NbReqRef = 1;
      cell.env.s_Own.a_ReqRefRa[0] = 0x3A;
      cell.env.s_Own.a_ReqRefFn[0] = 0x1234;
    }
    const auto block = DlBlock(Start(kMtAccessReject).add(c.structs).s("0"));
    const std::string t = Dissected(block);
    EXPECT_EQ(tshark::field_values(t, "WAIT_INDICATION").size(), c.waits);
    const auto m = Message(block);
    t_mac_PacketAccessReject out;
    EXPECT_EQ(mac08_00DecodePacketAccessReject(m.data(), m.size(), &out, &cell.env), c.result);
    if (c.result == MAC_DEC_OK) {
      EXPECT_EQ(out.v_T3172Value, c.t3172);
    }
  }
}

// ---- PACKET PDCH RELEASE, PACKET TBF RELEASE, PACKET QUEUING NOTIFICATION ----------------------------------

TEST(MacCtrlDecode, PacketPdchReleaseAvailableTimeslots) {
  if (!tshark::present()) return;
  const struct {
    const char* name;
    Bits body;
    u8 carryingTn, available;
  } cases[] = {
      {"absent, carried on TS 3: all but TS 3", Bits().s("0"), 3, 0xEF},
      {"absent, carried on TS 0", Bits().s("0"), 0, 0x7F},
      {"given", Bits().s("1").f(0x3C, 8), 3, 0x3C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cell cell;
    cell.env.v_ReceivedCtrlBlockTn = c.carryingTn;
    const auto block = DlBlock(Start(kMtPdchRelease).add(c.body));
    if (c.body.size() > 1) {
      EXPECT_EQ(Field(Dissected(block), "TIMESLOTS_AVAILABLE"), c.available);
    } else {
      // The absent form (04.60) was withdrawn from later releases, which tshark follows: it
      // warns of the fixed 1 it expects there, and of nothing else.
      const std::string t = tshark::dissect(block, "gsm_rlcmac_dl");
      EXPECT_NE(t.find("PACKET_PDCH_RELEASE"), std::string::npos) << t;
      EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
      const std::size_t at = t.find("[Expert Info (Warning/Protocol): FIXED value does not match (0x01)]");
      EXPECT_NE(at, std::string::npos) << t;
      EXPECT_EQ(t.find("Expert Info", at + 12), std::string::npos) << t;
    }
    const auto m = Message(block);
    t_mac_PacketPdchRelease out;
    EXPECT_EQ(mac08_02DecodePacketPdchRelease(m.data(), m.size(), &out, &cell.env), MAC_DEC_OK);
    EXPECT_EQ(out.v_TimeslotAvailable, c.available);
  }
}

TEST(MacCtrlDecode, PacketTbfReleaseAndQueuingNotification) {
  if (!tshark::present()) return;
  Cell cell;
  {
    // Global TFI (uplink TFI 9), UPLINK_RELEASE 1, DOWNLINK_RELEASE 0, cause 2 (abnormal).
    const auto block = DlBlock(Start(kMtTbfRelease).s("0").s("0").f(9, 5).s("1").s("0").f(2, 4));
    const std::string t = Dissected(block);
    EXPECT_EQ(Field(t, "TBF_RELEASE_CAUSE"), 2u);
    const auto m = Message(block);
    t_mac_PacketTbfRelease out;
    ASSERT_EQ(mac08_10DecodePacketTbfRelease(m.data(), m.size(), &out, &cell.env), MAC_DEC_OK);
    EXPECT_EQ(out.v_UplinkRelease, 1);
    EXPECT_EQ(out.v_DownlinkRelease, 0);
    EXPECT_EQ(out.v_RelCause, 2);
  }
  {
    const auto block = DlBlock(Start(kMtQueuing).s("111").f(0x3A, 11).f(0x1234, 16).f(0xBEEF, 16));
    const std::string t = Dissected(block);
    EXPECT_EQ(Field(t, "TQI"), 0xBEEFu);
    const auto m = Message(block);
    t_mac_PacketQueuingNotification out{0x1111};
    ASSERT_EQ(mac08_04DecodePacketQueuingNotification(m.data(), m.size(), &out, &cell.env), MAC_DEC_OK);
    EXPECT_EQ(out.v_Tqi, 0xBEEF);
  }
}

// ---- PACKET POWER CONTROL / TIMING ADVANCE ----------------------------------------------------------------

TEST(MacCtrlDecode, PacketPowerControlTimingAdvance) {
  if (!tshark::present()) return;
  // Global Power Control Parameters: ALPHA, T_AVG_W 30 (kept at 25), T_AVG_T 3, Pb 2, PC_MEAS_CHAN 1,
  // INT_MEAS_CHANNEL_LIST_AVAIL 0, N_AVG_I 6.
  const auto globalPc = [](u32 alpha) { return Bits().f(alpha, 4).f(30, 5).f(3, 5).f(2, 4).s("1").s("0").f(6, 4); };
  // Power Control Parameters: ALPHA, gammas on TS 1 (7) and TS 4 (12).
  const auto pc = [](u32 alpha) {
    return Bits().f(alpha, 4).s("0").s("1").f(7, 5).s("0").s("0").s("1").f(12, 5).s("0").s("0").s("0");
  };
  const Bits gta = Bits().s("1").f(33, 6).s("1").f(4, 4).f(2, 3).s("0");  // TA 33, uplink index 4 on TS 2
  const struct {
    const char* name;
    Bits body;
    u8 result, alpha, gamma1, ta;
    bool globalPc;
  } cases[] = {
      {"both, same alpha", Bits().s("0").f(4, 6).s("0").s("1").add(globalPc(5)).s("0").add(gta).add(pc(5)), MAC_DEC_OK,
       5, 7, 33, true},
      {"timing advance only", Bits().s("0").f(4, 6).s("0").s("0").s("10").add(gta), MAC_DEC_OK, 0xFF, 0xFF, 33, false},
      {"power control only, by TQI", Bits().s("111").f(0x0102, 16).s("0").s("0").s("11").add(pc(9)), MAC_DEC_OK, 9, 7,
       0xFF, false},
      {"two different alphas", Bits().s("0").f(4, 6).s("0").s("1").add(globalPc(5)).s("0").add(gta).add(pc(6)),
       MAC_DEC_NOT_DECODABLE, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cell cell;
    const auto block = DlBlock(Start(kMtPowerCtrlTa).add(c.body));
    const std::string t = Dissected(block);
    const auto m = Message(block);
    t_mac_PacketPwrCtrlTimingAdv out;
    ASSERT_EQ(mac08_03DecodePacketPowerControlTimingAdvance(m.data(), m.size(), &out, &cell.env), c.result);
    if (c.result != MAC_DEC_OK) continue;
    EXPECT_EQ(out.v_Alpha, c.alpha);
    EXPECT_EQ(out.a_Gamma[1], c.gamma1);
    EXPECT_EQ(out.s_GlobalPacketTimingAdv.v_TimingAdvValue, c.ta);
    if (c.ta != 0xFF) {
      EXPECT_EQ(Field(t, "TIMING_ADVANCE_VALUE"), 33u);
      EXPECT_EQ(out.s_GlobalPacketTimingAdv.v_UplinkTAIndex, 4);
      EXPECT_EQ(out.s_GlobalPacketTimingAdv.v_UplinkTATimeslotNumber, 2);
    }
    if (c.globalPc) {
      EXPECT_EQ(out.s_GlobalPowCtrlParam.v_TAvgW, 25);  // 30 is above the 04.60 range
      EXPECT_EQ(out.s_GlobalPowCtrlParam.v_NAvgI, 6);
    }
  }
}

// ---- Starting time --------------------------------------------------------------------------------------------

TEST(MacCtrlDecode, StartingTimeRelativeAndAbsolute) {
  // GSM 04.60 12.21 with the carrying block's frame N; the relative result skips idle frames.
  const struct {
    const char* name;
    Bits ie;
    u16 n, frame;
  } cases[] = {
      {"k 2 (k mod 3 = 2)", Bits().s("1").f(2, 13), 100, 113},
      {"k 1", Bits().s("1").f(1, 13), 100, 108},
      {"k 0 lands on frame 12 mod 13: next frame", Bits().s("1").f(0, 13), 8, 13},
      {"late N, largest k: modulo 42432", Bits().s("1").f(8191, 13), 42431, 35497},
      {"unknown N", Bits().s("1").f(5, 13), 0xFFFF, 0xFFFF},
      {"absolute, T3 below T2", Bits().s("0").f(1, 5).f(5, 6).f(20, 5), 100, 1892},
      {"absolute, T3 above T2", Bits().s("0").f(0, 5).f(30, 6).f(2, 5), 100, 51 * 2 + 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto octets = c.ie.octets(3);
    t_mac_CsnReader r;
    mac08_40InitReader(&r, octets.data(), octets.size(), 0);
    EXPECT_EQ(mac08_21GetStartingTime(&r, c.n), c.frame);
    EXPECT_FALSE(r.v_Overrun);
  }
}

// ---- PACKET UPLINK ASSIGNMENT ------------------------------------------------------------------------------

// The common head: no persistence, addressed by TLLI, CHANNEL_CODING_COMMAND 1 (CS-2), TLLI block
// coding 0, timing advance 12.
Bits UplinkHead() {
  return Start(kMtUplinkAssignment).s("0").s("10").f(0xC0010203, 32).s("0").f(1, 2).s("0").s("1").f(12, 6).s("0");
}

TEST(MacCtrlDecode, PacketUplinkAssignmentAllocations) {
  if (!tshark::present()) return;
  // Dynamic allocation: extended 0, no P0, granularity 1, TFI 17, 10 blocks (+9), starting time
  // k 2, with ALPHA 6: USF 5 gamma 3 on TS 2, USF 6 gamma 4 on TS 3.
  const Bits dynamic = Bits(UplinkHead())
                           .s("0")
                           .s("01")
                           .s("0")
                           .s("0")
                           .s("1")
                           .s("1")
                           .f(17, 5)
                           .s("1")
                           .f(1, 8)
                           .s("1")
                           .s("1")
                           .f(2, 13)
                           .s("1")
                           .f(6, 4)
                           .s("0")
                           .s("0")
                           .s("1")
                           .f(5, 3)
                           .f(3, 5)
                           .s("1")
                           .f(6, 3)
                           .f(4, 5)
                           .s("0000");
  // Single block on TS 4, ALPHA 2 gamma 9, P0 3 mode 1 PR_MODE 0, absolute starting time.
  const Bits single = Bits(UplinkHead())
                          .s("0")
                          .s("10")
                          .f(4, 3)
                          .s("1")
                          .f(2, 4)
                          .f(9, 5)
                          .s("1")
                          .f(3, 4)
                          .s("1")
                          .s("0")
                          .s("0")
                          .f(0, 5)
                          .f(30, 6)
                          .f(2, 5);
  {
    Cell cell;
    const auto block = DlBlock(dynamic);
    const std::string t = Dissected(block);
    EXPECT_EQ(Field(t, "UL TFI"), 17u);
    EXPECT_EQ(tshark::field_values(t, "USF"), (std::vector<std::uint64_t>{0, 5, 6}));  // the header's, then TS 2, 3
    EXPECT_EQ(Field(t, "RLC_DATA_BLOCKS_GRANTED"), 1u);
    const auto m = Message(block);
    t_mac_PacketUplinkAssignment out;
    ASSERT_EQ(mac08_12DecodePacketUplinkAssignment(m.data(), m.size(), &out, &cell.env), MAC_DEC_OK);
    EXPECT_EQ(out.v_AllocType, MAC_ALLOC_DYNAMIC);
    EXPECT_EQ(out.v_DataCs, 1);
    EXPECT_EQ(out.s_PacketTimingAdvance.v_Value, 12);
    const t_mac_DynAlloc& d = out.u_UpAlloc.s_DynAlloc;
    EXPECT_EQ(d.v_Tfi, 17);
    EXPECT_EQ(d.v_UsfGranularity, 1);
    EXPECT_EQ(d.v_NbBlocksGranted, 10);
    EXPECT_EQ(out.v_StartingTime, 113);
    EXPECT_EQ(d.v_TimeslotAllocation, 0x30);
    EXPECT_EQ(d.a_Usf[2], 5);
    EXPECT_EQ(d.a_Usf[3], 6);
    EXPECT_EQ(out.a_Gamma[3], 4);
    EXPECT_EQ(out.v_Alpha, 6);
  }
  {
    Cell cell;
    const auto block = DlBlock(single);
    const std::string t = Dissected(block);
    EXPECT_EQ(Field(t, "TIMESLOT_NUMBER"), 4u);
    const auto m = Message(block);
    t_mac_PacketUplinkAssignment out;
    ASSERT_EQ(mac08_12DecodePacketUplinkAssignment(m.data(), m.size(), &out, &cell.env), MAC_DEC_OK);
    EXPECT_EQ(out.v_AllocType, MAC_ALLOC_SINGLE);
    EXPECT_EQ(out.u_UpAlloc.s_SingleAlloc.v_Timeslot, 4);
    EXPECT_EQ(out.a_Gamma[4], 9);
    EXPECT_EQ(out.s_BtsDownPowerControl.v_P0, 3);
    EXPECT_EQ(out.s_BtsDownPowerControl.v_BtsPwrCtrlMode, 1);
    EXPECT_EQ(out.v_StartingTime, 51 * 2 + 30);
  }
}

// A fixed allocation whose bitmap takes the rest of the message: TFI 3, final 1, downlink control
// TS 2, no P0, TIMESLOT_ALLOCATION 0x30, half duplex 0, absolute starting time, bitmap 1010...
Bits FixedRestOfMessage(std::size_t* pp_BitmapStart) {
  Bits b = Bits(UplinkHead()).s("0").s("11").s("1").f(3, 5).s("1").f(2, 3).s("0").s("0").f(0x30, 8).s("0");
  b.s("0").f(0, 5).f(10, 6).f(10, 5).s("0").s("1");
  *pp_BitmapStart = b.size();
  while (b.size() < 22 * 8) b.s(b.size() % 2 == 0 ? "1" : "0");
  return b;
}

TEST(MacCtrlDecode, PacketUplinkAssignmentFixedBitmapFillsTheMessage) {
  if (!tshark::present()) return;
  std::size_t bitmapStart = 0;
  const Bits b = FixedRestOfMessage(&bitmapStart);
  const auto block = DlBlock(b);
  const std::string t = Dissected(block, true);
  EXPECT_EQ(Field(t, "TIMING_ADVANCE_VALUE"), 12u);
  Cell cell;
  {
    const auto m = Message(block);
    t_mac_PacketUplinkAssignment out;
    ASSERT_EQ(mac08_12DecodePacketUplinkAssignment(m.data(), m.size(), &out, &cell.env), MAC_DEC_OK);
    const t_mac_FixedAlloc& f = out.u_UpAlloc.s_FixedAlloc;
    EXPECT_EQ(out.v_AllocType, MAC_ALLOC_FIXED);
    EXPECT_EQ(f.v_Tfi, 3);
    EXPECT_EQ(f.v_FinalAlloc, 1);
    EXPECT_EQ(f.v_DwCtrlTimeslot, 2);
    EXPECT_EQ(f.v_TimeslotAllocation, 0x30);
    EXPECT_EQ(f.v_BBP, 0);
    EXPECT_EQ(f.v_BitmapLength, 22 * 8 - bitmapStart);  // below the cap in one block
    const u8 first = bitmapStart % 2 == 0 ? 0xAA : 0x55;
    EXPECT_EQ(f.a_AllocBitmap[0], first);
  }
  {
    // The same message in a two-block buffer (42 octets): the bitmap keeps at most 127 bits.
    std::vector<std::uint8_t> m = b.octets(42);
    t_mac_PacketUplinkAssignment out;
    ASSERT_EQ(mac08_12DecodePacketUplinkAssignment(m.data(), m.size(), &out, &cell.env), MAC_DEC_OK);
    EXPECT_EQ(out.u_UpAlloc.s_FixedAlloc.v_BitmapLength, 127);
  }
}

TEST(MacCtrlDecode, PacketUplinkAssignmentRefusals) {
  if (!tshark::present()) return;
  // Frequency parameters by MA_NUMBER 3 (stored; PSI2 change mark 2) with change marks.
  const auto indirect = [](const char* marks) {
    return Bits(UplinkHead())
        .s("1")
        .f(5, 3)
        .s("01")
        .f(1, 6)
        .f(3, 4)
        .s(marks)
        .s("10")
        .f(4, 3)
        .s("0")
        .s("0")
        .s("0")
        .f(0, 5)
        .f(10, 6)
        .f(10, 5);
  };
  const struct {
    const char* name;
    Bits message;
    bool tsharkClean;
    u8 result;
  } cases[] = {
      {"stale CHANGE_MARK_1, no CHANGE_MARK_2", indirect("1 01 0"), true, MAC_DEC_FREQ_UNUSABLE},
      {"stale CHANGE_MARK_1, CHANGE_MARK_2 current", indirect("1 01 1 10"), true, MAC_DEC_OK},
      {"CHANGE_MARK_1 current", indirect("1 10 0"), true, MAC_DEC_OK},
      {"no change mark", indirect("0"), true, MAC_DEC_OK},
      {"message escape", Start(kMtUplinkAssignment).s("0").s("0").f(1, 6).s("1"), false, MAC_DEC_NOT_DECODABLE},
      {"allocation 00", Bits(UplinkHead()).s("0").s("00"), false, MAC_DEC_NOT_DECODABLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cell cell;
    const auto block = DlBlock(c.message);
    if (c.tsharkClean) {
      const std::string t = Dissected(block);
      EXPECT_EQ(Field(t, "MA_NUMBER"), 3u);
    }
    const auto m = Message(block);
    t_mac_PacketUplinkAssignment out;
    EXPECT_EQ(mac08_12DecodePacketUplinkAssignment(m.data(), m.size(), &out, &cell.env), c.result);
    if (c.result == MAC_DEC_OK) {
      EXPECT_EQ(out.s_MobileAllocationAT.v_Maio, 1);
      EXPECT_EQ(out.s_MobileAllocationAT.a_Freq[1], 6);
      EXPECT_EQ(out.v_Tsc, 5);
    }
  }
}

// ---- PACKET TIMESLOT RECONFIGURE ----------------------------------------------------------------------------

TEST(MacCtrlDecode, PacketTimeslotReconfigureFixedBitmapKeepsAtMost64Bits) {
  if (!tshark::present()) return;
  // Global TFI, CS-1, timing advance 7, RLC mode 0, CONTROL_ACK 1, downlink TFI 4, uplink TFI 6,
  // downlink TS 0x18; fixed: UPLINK_TIMESLOT_ALLOCATION 0x08, final 0, control TS 4, no P0, no
  // measurement mapping, starting time k 1, bitmap to the end.
  Bits b = Start(kMtTimeslotReconfigure).s("0").s("0").f(1, 5).s("0").f(0, 2);
  b.s("1").f(7, 6).s("0").s("0").s("0").s("1").s("1").f(4, 5).s("1").f(6, 5).f(0x18, 8).s("0");
  b.s("1").s("0").f(0x08, 8).s("0").f(4, 3).s("0").s("0").s("1").f(1, 13).s("0").s("1");
  while (b.size() < 22 * 8) b.s("1");
  const auto block = DlBlock(b);
  const std::string t = Dissected(block, true);
  EXPECT_EQ(Field(t, "TIMESLOT_ALLOCATION"), 0x18u);
  EXPECT_EQ(Field(t, "DL TFI"), 4u);
  Cell cell;
  const auto m = Message(block);
  t_mac_PacketTimeslotReconfigure out;
  ASSERT_EQ(mac08_11DecodePacketTimeslotReconfigure(m.data(), m.size(), &out, &cell.env), MAC_DEC_OK);
  EXPECT_EQ(out.v_AllocType, MAC_ALLOC_FIXED);
  EXPECT_EQ(out.v_CtrlAck, 1);
  EXPECT_EQ(out.v_DwTfi, 4);
  EXPECT_EQ(out.v_TimeslotAllocDw, 0x18);
  EXPECT_EQ(out.s_TimingAdvance.v_TimingAdvValue, 7);
  const t_mac_FixedAlloc& f = out.u_UpAlloc.s_FixedAlloc;
  EXPECT_EQ(f.v_Tfi, 6);
  EXPECT_EQ(f.v_TimeslotAllocation, 0x08);
  EXPECT_EQ(f.v_DwCtrlTimeslot, 4);
  EXPECT_EQ(out.v_StartingTime, 108);
  EXPECT_EQ(f.v_BitmapLength, 64);
  EXPECT_EQ(f.a_AllocBitmap[7], 0xFF);
  EXPECT_EQ(f.a_AllocBitmap[8], 0x00);
}

// ---- PACKET DOWNLINK ASSIGNMENT -----------------------------------------------------------------------------

TEST(MacCtrlDecode, PacketDownlinkAssignmentFields) {
  if (!tshark::present()) return;
  // TLLI address, MAC_MODE 1 (extended dynamic), RLC_MODE 1, CONTROL_ACK 0, TS 0x0C, TA 20, no P0, frequency
  // parameters TSC 6 ARFCN 60, downlink TFI 11, no power control, starting time k 1, measurement
  // mapping (k 2, interval 3, bitmap 0x81).
  const Bits b = Start(kMtDownlinkAssignment)
                     .s("0")
                     .s("10")
                     .f(0xC0A0B0C0, 32)
                     .s("0")
                     .f(1, 2)
                     .s("1")
                     .s("0")
                     .f(0x0C, 8)
                     .s("1")
                     .f(20, 6)
                     .s("0")
                     .s("0")
                     .s("1")
                     .f(6, 3)
                     .s("00")
                     .f(60, 10)
                     .s("1")
                     .f(11, 5)
                     .s("0")
                     .s("1")
                     .s("1")
                     .f(1, 13)
                     .s("1")
                     .s("1")
                     .f(2, 13)
                     .f(3, 5)
                     .f(0x81, 8);
  const auto block = DlBlock(b);
  const std::string t = Dissected(block);
  EXPECT_EQ(Field(t, "DL TFI"), 11u);
  EXPECT_EQ(Field(t, "MAC_MODE"), 1u);
  EXPECT_EQ(Field(t, "ARFCN"), 60u);
  Cell cell;
  const auto m = Message(block);
  t_mac_PacketDownlinkAssignment out;
  ASSERT_EQ(mac08_01DecodePacketDownlinkAssignment(m.data(), m.size(), &out, &cell.env), MAC_DEC_OK);
  EXPECT_EQ(out.v_Tlli, 0xC0A0B0C0u);
  EXPECT_EQ(out.v_MacMode, MAC_ALLOC_EXT_DYNAMIC);
  EXPECT_EQ(out.v_RlcMode, 1);
  EXPECT_EQ(out.v_TimeslotAllocation, 0x0C);
  EXPECT_EQ(out.s_PacketTimingAdvance.v_Value, 20);
  EXPECT_EQ(out.v_Tsc, 6);
  EXPECT_EQ(out.v_FIType, MAC_FI_FREQ_PARAMS);
  EXPECT_EQ(out.v_DwTfi, 11);
  EXPECT_EQ(out.v_StartingTime, 108);
  EXPECT_EQ(out.s_MeasurementMapping.v_MeasStartingTime, 113);
  EXPECT_EQ(out.s_MeasurementMapping.v_MeasInterval, 3);
  EXPECT_EQ(out.s_MeasurementMapping.v_MeasBitmap, 0x81);
  EXPECT_EQ(out.v_PDAInIdle52, 0);
  // The frequency parameters were kept raw; decoded later they give the one ARFCN.
  t_mac_CsnReader r;
  mac08_40InitReader(&r, out.a_FrequencyInfoAT, sizeof out.a_FrequencyInfoAT, 0);
  t_mac_MobileAllocation ma;
  ASSERT_EQ(mac08_27DecodeFrequencyParametersIe(&r, &ma, &cell.env), MAC_DEC_OK);
  EXPECT_EQ(ma.v_NbFreq, 1);
  EXPECT_EQ(ma.a_Freq[0], 60);
  EXPECT_EQ(ma.v_MaNumber, MAC_MA_DIRECT);
  EXPECT_EQ(ma.v_FreqBand, MAC_BAND_900);
}

// ---- Bounded reading -----------------------------------------------------------------------------------------

TEST(MacCtrlDecode, MessagesCutShortAreNotDecodable) {
  // The dynamic uplink assignment of the allocation test, given fewer octets than it needs.
  Cell cell;
  const Bits b = Bits(UplinkHead()).s("0").s("01").s("0").s("0").s("1").s("1").f(17, 5).s("1").f(1, 8);
  const auto whole = b.octets(22);
  for (u32 len : {0u, 1u, 5u, 9u}) {
    SCOPED_TRACE(len);
    t_mac_PacketUplinkAssignment ua;
    EXPECT_EQ(mac08_12DecodePacketUplinkAssignment(whole.data(), len, &ua, &cell.env), MAC_DEC_NOT_DECODABLE);
    t_mac_PacketDownlinkAssignment da;
    EXPECT_EQ(mac08_01DecodePacketDownlinkAssignment(whole.data(), len, &da, &cell.env), MAC_DEC_NOT_DECODABLE);
  }
}

}  // namespace
