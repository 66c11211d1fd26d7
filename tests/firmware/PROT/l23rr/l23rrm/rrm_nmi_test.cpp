// Network measurement information and RR's field-test getters in RR's task, the
// phone-parameters supervisor (process 41) recorded: the measurement results kept in the
// GSM 04.08 10.5.2.20 layout (checked by tshark's Measurement Report dissector), the GSM
// 11.14 BCCH channel list (10-bit ARFCNs, most significant bit first), the timing-advance
// answer by state, and the getters of the field-test screens and the SIM toolkit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "l23guf.h"
#include "rr_rig.h"
#include "rrm45nmi.h"
#include "rrm99ftm.h"
#include "rrm_celldb.h"
#include "rrml1.h"
#include "rtkconf.h"
#include "tshark.h"

// RR's data initialisation of an activation (rrhdl.h, RR's own header).
void rrm60_22Init();

namespace {

using rr_rig::kGmm;
using rr_rig::kPhoneParam;
using Bytes = std::vector<std::uint8_t>;

// Goes through the process table to RR's descriptor and returns the FSM's top instance context. It
// is the live kernel object, not a copy, so a write through it changes what RR does with its next
// message.
t_InstanceCtx* RrInstance() {
  const t_ProcessTaskSpecification& where = s_ProcessImplementationTable[rr_rig::kRr];
  const t_ProcessDescriptor& d = where.p_TaskDescriptors->p_AllProcessDescriptors[where.v_ProcessNumberInTask];
  return d.u_PtrProcess.p_Fsm->p_InstanceCtxTop;
}

class Rig : public rr_rig::Rig {
 public:
  Rig() : rr_rig::Rig(rr_rig::Layer1::Peer) {}
  // Runs fn through call_in on the GMM process, then settles, so the work and whatever it provoked
  // is finished on return. The tests rely on this when their lambdas capture locals by reference
  // and the results are read afterwards.
  void in_task(std::function<void()> fn) {
    call_in(kGmm, std::move(fn));
    settle();
  }
  // Overwrites the active state directly. No message leads RR there, so a test has to set up for
  // itself the data it expects in that state.
  void state(t_RtkState s) {
    in_task([s] { RrInstance()->p_ActiveState = s; });
  }
};

// The cell list: camped cell 62, then neighbours {ARFCN, level, BSIC, synchronised, near}.
struct Cell {
  u16 arfcn;
  u8 level;
  u8 bsic;
  bool sync;
  bool near;
};
// Entry 0 is the camped cell and the neighbours follow from entry 1 in the given order. Each entry
// is initialised before its fields and states are set, because initialising later would discard
// them.
void Cells(const std::vector<Cell>& cells) {
  rrm60_23InitCell(&a_rrm_CellList[0]);
  a_rrm_CellList[0].bcch_arfcn = 62;
  a_rrm_CellList[0].rx_level = 33;
  // Digits are nibble-swapped BCD: 00 F1 10 is MCC 001, MNC 01 with F as the filler digit, and 00
  // 01 is LAC 1. The field-test getters and the LAI field are checked against these octets.
  const u8 lai[5] = {0x00, 0xF1, 0x10, 0x00, 0x01};
  std::memcpy(a_rrm_CellList[0].lai, lai, 5);
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  u8 i = 1;
  for (const Cell& c : cells) {
    T_cell_info& r = a_rrm_CellList[i++];
    rrm60_23InitCell(&r);
    r.bcch_arfcn = c.arfcn;
    r.rx_level = c.level;
    r.bsic = c.bsic;
    rrm60_SetBsicState(&r, c.sync ? RRM_BSIC_SYNC : RRM_BSIC_NEVER);
    rrm60_SetCellState(&r, c.near ? RRM_CS_NEAR : RRM_CS_FAR);
  }
  // Ends the list after the last neighbour. Entries beyond it are not cleared and may hold cells
  // of an earlier call.
  a_rrm_CellList[i].bcch_arfcn = RRM_NO_ARFCN;
}

// Gives the filtered and the unfiltered idle list the same content. Unused places need
// RRM_NO_ARFCN, since the zero left by memset is itself an ARFCN. Channels beyond the capacity are
// dropped.
void IdleBa(const std::vector<u16>& arfcns, bool valid) {
  for (T_neighbor_cell_data* l : {&s_rrm_IdleBaCells, &s_rrm_UnfilteredIdleBaCells}) {
    std::memset(l, 0, sizeof *l);
    for (auto& a : l->rf_nei_cell_channels) a = RRM_NO_ARFCN;
    for (std::size_t i = 0; i < arfcns.size() && i < RRM_BA_CAPACITY; ++i) l->rf_nei_cell_channels[i] = arfcns[i];
    l->v_Validity = valid ? 1 : 0;
    l->ba_ind = 1;
  }
}

// The 10-bit ARFCNs of a GSM 11.14 BCCH channel list, read most significant bit first.
std::vector<u16> ReadBcchList(const u8* pp_List, u8 vp_Octets) {
  std::vector<u16> out;
  // Stops when fewer than 10 bits remain, so padding is not read as a channel: 4 octets are 32
  // bits, giving three ARFCNs and 2 spare bits. The second ARFCN starts at bit 10, which is octet
  // 1 shifted right by 5.
  for (unsigned bit = 0; bit + 10 <= 8u * vp_Octets; bit += 10) {
    u16 v = 0;
    for (unsigned k = 0; k < 10; ++k)
      v = static_cast<u16>(v << 1 | ((pp_List[(bit + k) / 8] >> (7 - (bit + k) % 8)) & 1));
    out.push_back(v);
  }
  return out;
}

TEST(RrNetMeasure, ResultsCarryTheSynchronisedNearCellsInBaOrder) {
  Rig rig;
  t_Measures nmr{};
  rig.in_task([&] {
    v_rrm_Dtx = 1;
    // Only 10 and 30 qualify: 20 has no synchronised BSIC and 40 is not near.
    Cells({{10, 40, 21, true, true}, {20, 50, 9, false, true}, {30, 25, 7, true, true}, {40, 45, 3, true, false}});
    IdleBa({10, 20, 30, 40}, true);
    rrm65_06CreMeasReport(&s_rrm_IdleBaCells, 0, 33, 0, 0);
    nmr = s_rrm_NMR;
  });
  EXPECT_EQ(nmr.v_Length, 16);
  // Without tshark only the length above is checked.
  if (!tshark::present()) return;
  Bytes report(18);  // MEASUREMENT REPORT: protocol discriminator, message type, the 16 value octets
  report[0] = 0x06;
  report[1] = 0x15;
  std::memcpy(report.data() + 2, nmr.a_Value, 16);
  const std::string text = tshark::dissect(report, "gsm_a_dtap");
  // BCCH-FREQ-NCELL is the position in the BA list, not the ARFCN: 10 is at position 0 and 30 at
  // position 2. The unreported 20 still counts as position 1.
  for (const char* want :
       {"BA-USED: 1", "DTX-USED: DTX was used", "RXLEV-FULL-SERVING-CELL: -78 <= x < -77 dBm (33)",
        "RXLEV-SUB-SERVING-CELL: < -110 dBm (0)", "NO-NCELL-M: 2 neighbour cell measurement result (2)",
        "RXLEV-NCELL: 40", "BCCH-FREQ-NCELL: 0", "BSIC-NCELL: 21", "RXLEV-NCELL: 25", "BCCH-FREQ-NCELL: 2",
        "BSIC-NCELL: 7"}) {
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  }
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
}

TEST(RrNetMeasure, NoNeighbourGivesNoNcellMZeroAndBadInputKeepsTheResults) {
  Rig rig;
  rig.in_task([] {
    Cells({{10, 40, 21, true, true}, {30, 25, 7, true, true}});
    IdleBa({10, 30}, true);
    rrm65_06CreMeasReport(&s_rrm_IdleBaCells, 0, 33, 0, 0);
    // NO-NCELL-M is split over two octets: 2 is binary 010, so its top bit in octet 2 is 0 and its
    // low bits make 0x80 here. A non-zero start shows that the later zeros were really written.
    ASSERT_NE(s_rrm_NMR.a_Value[3] & 0xC0, 0);  // two neighbours
    // The neighbours lose their synchronisation: none is reportable.
    for (u8 i = 1; i <= 2; ++i) rrm60_SetBsicState(&a_rrm_CellList[i], RRM_BSIC_FAILED);
    // The level 20 differs from the camped cell's 33, which shows that the serving level comes
    // from the argument and not from the cell list.
    rrm65_06CreMeasReport(&s_rrm_IdleBaCells, 0, 20, 0, 0);
    EXPECT_EQ(s_rrm_NMR.a_Value[0] & 0x3F, 20);
    EXPECT_EQ(s_rrm_NMR.a_Value[2] & 0x01, 0);  // NO-NCELL-M top bit
    EXPECT_EQ(s_rrm_NMR.a_Value[3] & 0xC0, 0);  // and its two low bits
    // The first report's neighbour levels and BSICs must not survive in the octets after the
    // count.
    for (u8 i = 3; i < 16; ++i) EXPECT_EQ(s_rrm_NMR.a_Value[i], 0) << int(i);
    const t_Measures before = s_rrm_NMR;
    rrm65_06CreMeasReport(&s_rrm_IdleBaCells, 255, 255, 255, 255);  // nothing measured
    EXPECT_EQ(std::memcmp(&before, &s_rrm_NMR, sizeof before), 0);
    IdleBa({10, 30}, false);
    // Level 40 would be a usable measurement, so only the cleared validity can keep the old report
    // with its 20.
    rrm65_06CreMeasReport(&s_rrm_IdleBaCells, 0, 40, 0, 0);  // list not valid
    EXPECT_EQ(std::memcmp(&before, &s_rrm_NMR, sizeof before), 0);
  });
}

TEST(RrNetMeasure, AnswerCarriesTheResultsAndTheBcchList) {
  struct Case {
    std::vector<u16> ba;
    bool valid;
    u8 octets;
  };
  // Ten bits per channel, rounded up to octets: 3 channels are 30 bits in 4 octets, 4 fill 5
  // exactly, and 5 are 50 bits in 7. A list that is not valid gives length 0 although it holds
  // channels.
  const std::vector<Case> cases = {
      {{10, 20, 30}, true, 4}, {{1, 2, 3, 4}, true, 5}, {{1, 124, 512, 885, 975}, true, 7}, {{10, 20}, false, 0}};
  for (const Case& c : cases) {
    Rig rig;
    rig.state(s_rrm_Idl);
    rig.in_task([&] {
      Cells({});
      IdleBa(c.ba, c.valid);
      // Plants a recognisable stored result, so the answer can be seen to carry s_rrm_NMR as it
      // stands.
      std::memset(&s_rrm_NMR, 0, sizeof s_rrm_NMR);
      s_rrm_NMR.v_Length = 16;
      s_rrm_NMR.a_Value[0] = 0x21;
    });
    rig.to_rr(kPhoneParam, CAPI_RMI_NET_MEASURE_INF_REQ);
    rig.settle();
    const auto got = rig.take(kPhoneParam);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, CAPI_RMI_NET_MEASURE_INF_CNF);
    // The size is fixed whatever the list length: 1 length octet, 16 result octets, 1 list length
    // octet at 17 and room for 40 list octets from 18.
    ASSERT_EQ(got[0].full.size(), 58u);
    EXPECT_EQ(got[0].full[0], 16);
    EXPECT_EQ(got[0].full[1], 0x21);
    EXPECT_EQ(got[0].full[17], c.octets);
    if (c.valid) {
      EXPECT_EQ(ReadBcchList(got[0].full.data() + 18, c.octets), c.ba);
    }
  }
}

TEST(RrNetMeasure, ThirtyThreeArfcnsAreListedWithTheFirstThirtyTwo) {
  Rig rig;
  rig.in_task([] {
    T_neighbor_cell_data ba{};
    ba.v_Validity = 1;
    // With every place filled there is no RRM_NO_ARFCN to stop at, so the count has to end the
    // walk.
    for (u8 i = 0; i < RRM_BA_CAPACITY; ++i) ba.rf_nei_cell_channels[i] = static_cast<u16>(i + 1);  // no end mark
    t_BcchList out;
    rrm65_04CreBcchChannelListPar(&out, &ba);
    // 32 channels of 10 bits are 320 bits, exactly 40 octets.
    ASSERT_EQ(out.v_Length, 40);
    std::vector<u16> want;
    for (u16 a = 1; a <= 32; ++a) want.push_back(a);
    EXPECT_EQ(ReadBcchList(out.a_List, 40), want);
  });
}

TEST(RrNetMeasure, TimingAdvanceAnswerByState) {
  struct Case {
    t_RtkState state;
    u8 dedicated;
  };
  // The second value is the answer's first octet: 1 for the states with a dedicated connection, 0
  // for the others.
  const std::vector<Case> cases = {{s_rrm_Idl, 0},  {s_rrm_Emi, 0}, {s_rrm_Cch, 0}, {s_rrm_Sel, 0}, {s_rrm_Gap, 0},
                                   {s_rrm_Null, 0}, {s_rrm_Psa, 0}, {s_rrm_I51, 0}, {s_rrm_I52, 0}, {s_rrm_Ptr, 0},
                                   {s_rrm_Es0, 1},  {s_rrm_Wae, 1}, {s_rrm_Ass, 1}, {s_rrm_Hof, 1}};
  for (const Case& c : cases) {
    Rig rig;
    rig.state(c.state);
    rig.in_task([] { rrm60_22Init(); });  // the timing advance after initialisation
    rig.to_rr(kPhoneParam, CAPI_RMI_TIMING_ADVANCE_REQ);
    rig.settle();
    const auto got = rig.take(kPhoneParam);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, CAPI_RMI_TIMING_ADVANCE_CNF);
    ASSERT_EQ(got[0].full.size(), 2u);
    EXPECT_EQ(got[0].full[0], c.dedicated);
    // 255 is the value initialisation leaves, and it is expected in both groups of states.
    EXPECT_EQ(got[0].full[1], 255);
  }
  Rig rig;
  rig.state(s_rrm_Es0);
  // A set value must replace the 255, which shows that the second octet is read from the
  // assignment data.
  rig.in_task([] { s_rrm_Assign.timing_advance = 12; });
  rig.to_rr(kPhoneParam, CAPI_RMI_TIMING_ADVANCE_REQ);
  rig.settle();
  const auto got = rig.take(kPhoneParam);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].full.size(), 2u);
  EXPECT_EQ(got[0].full[0], 1);
  EXPECT_EQ(got[0].full[1], 12);
}

TEST(RrFieldTest, UnsignedAndSignedValues) {
  Rig rig;
  rig.state(s_rrm_Idl);
  rig.in_task([] {
    Cells({{10, 40, 21, true, true}, {20, 50, 9, false, true}, {30, 25, 7, true, false}});
    a_rrm_CellList[0].FtmC1 = -5;
    a_rrm_CellList[0].FtmC2 = -12;
    a_rrm_CellList[0].Si3GprsIndicatorFlag = 1;
    s_rrm_SelectedPlmn = T_plmn_selected{{0x62, 0xF2}, 0x10};  // 262-01
    v_rrm_Attach = 1;
    v_rrm_Rac = 7;
    s_rrm_Assign.starting_time = T_starting_time{1, 0, 0, 25};  // T1' 0, T3 0, T2 25
    v_rrm_ftm_TypeOfAssignment = 1;
  });
  struct Case {
    u8 nmo;
    u32 value66;
  };
  // Value 66 is NMO + 1 for the modes 0 and 2, while 255 reads as 0 and 254 as 9.
  for (const Case& c : {Case{255, 0}, Case{254, 9}, Case{0, 1}, Case{2, 3}}) {
    rig.in_task([&] {
      v_rrm_NMO = c.nmo;
      EXPECT_EQ(rrm99_00ReturnUnsignedValue(66, 0), c.value66) << int(c.nmo);
    });
  }
  rig.in_task([] {
    v_rrm_NMO = 255;
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(2, 0), 2u);       // near cells among the first six entries
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(10, 0), 62u);     // camped ARFCN outside selection
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(11, 0), 33u);     // its level
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(25, 0), 51u);     // 51 x ((0 - 25 + 26) mod 26) + 0 + 0
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(23, 0), 255u);    // no handover
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(22, 0), 62u);     // no handover: the camped ARFCN
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(26, 0), 255u);    // RXQUAL outside Es0
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(49, 0), 1u);      // ATT
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(50, 0), 1u);      // LAC
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(52, 0), 0x001u);  // MCC 001
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(51, 0), 0x01Fu);  // MNC 01 and the filler
    // 53 and 54 show the selected PLMN, whereas 52 and 51 show the camped cell's. The BCD digits
    // are returned as hex digits, so MCC 262 reads 0x262.
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(53, 0), 0x262u);
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(54, 0), 0x01Fu);
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(65, 0), 7u);
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(67, 0), 1u);
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(99, 0), 0xFFFFu);
    EXPECT_EQ(rrm99_01ReturnSignedValue(5, 0), -5);
    EXPECT_EQ(rrm99_01ReturnSignedValue(6, 0), -12);
    EXPECT_EQ(rrm99_01ReturnSignedValue(7, 0), 0);
    // The other starting-time fields keep their values, so the presence flag alone turns 51 into
    // 0xFFFF.
    s_rrm_Assign.starting_time.start_time_present = 0;
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(25, 0), 0xFFFFu);
    // During a handover 22 turns from the camped ARFCN 62 to the old BCCH carrier, and 23 from 255
    // to the handover's ARFCN.
    v_rrm_ftm_TypeOfAssignment = RRM_FTM_HANDOVER;
    v_rrm_ftm_OldBcchArfcn = 70;
    v_rrm_HandoverArfcn = 80;
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(22, 0), 70u);
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(23, 0), 80u);
  });
  // In selection the camped cell's PLMN is not shown.
  rig.state(s_rrm_Sel);
  // The cell list still holds the LAI set above, so the zeros come from the state alone.
  rig.in_task([] {
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(51, 0), 0u);
    EXPECT_EQ(rrm99_00ReturnUnsignedValue(52, 0), 0u);
  });
}

TEST(RrFieldTest, CellRowsStateNamesAndLocalInformation) {
  Rig rig;
  rig.state(s_rrm_Idl);
  rig.in_task([] {
    Cells({{10, 40, 21, false, true}, {20, 50, 9, true, true}, {30, 25, 7, true, true}, {40, 45, 3, true, true}});
    a_rrm_CellList[2].FtmC1 = 300;  // shown within the row's octet
    rrm_FtmCellInfo_t rows[6] = {};
    // Synchronised cells come first, in list order, so 20 and 30 take both rows although the
    // unsynchronised 10 stands before them. The return value is the number of rows filled, not of
    // cells found.
    ASSERT_EQ(rrm99_02FtmCellInfo(rows, 2), 2);  // room for two of three synchronised cells
    EXPECT_EQ(rows[0].BcchFreq, 20);
    EXPECT_EQ(rows[0].Sync, 1);
    // C1 300 does not fit the row's signed octet and is limited to 127 instead of wrapping.
    EXPECT_EQ(rows[0].C1, 127);
    EXPECT_EQ(rows[1].BcchFreq, 30);
    ASSERT_EQ(rrm99_02FtmCellInfo(rows, 6), 4);  // then the one without BSIC
    EXPECT_EQ(rows[3].BcchFreq, 10);
    EXPECT_EQ(rows[3].Sync, 0);
    EXPECT_EQ(rows[3].RxLev, 40);
    const u8 ci[2] = {0xAB, 0xCD};  // the camped cell's, from its SI3
    rrm57_TakeCellIdentity(ci);
    u8 field[7] = {};
    // The field is the camped cell's 5 LAI octets followed by the 2 of the cell identity, which
    // therefore has to be taken in first.
    rrm99_02SetLaiAndCellId(field);
    const u8 want[7] = {0x00, 0xF1, 0x10, 0x00, 0x01, 0xAB, 0xCD};
    EXPECT_EQ(std::memcmp(field, want, 7), 0);
  });
  struct Case {
    t_RtkState state;
    const char* name;
  };
  // The names are compared as whole strings. s_rrm_PtrTestMode reads "R---", unlike s_rrm_Ptr with
  // its own name.
  for (const Case& c :
       {Case{s_rrm_Null, "RNul"}, Case{s_rrm_Idl, "RIdl"}, Case{s_rrm_Aht, "RAht"}, Case{s_rrm_Emi, "REmi"},
        Case{s_rrm_Wl3, "RWl3"}, Case{s_rrm_Psa, "RPsa"}, Case{s_rrm_Ptr, "RPtr"}, Case{s_rrm_PtrTestMode, "R---"}}) {
    rig.state(c.state);
    rig.in_task([&] { EXPECT_STREQ(rrm99_03FtmStateString(), c.name); });
  }
}

}  // namespace
