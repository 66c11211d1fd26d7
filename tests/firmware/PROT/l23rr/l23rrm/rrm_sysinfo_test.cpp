// System information of the camped cell: SI1-SI4, SI2bis/SI2ter and the SACCH SI5 family and
// SI6 laid out with libosmogsm's GSM 04.08 message structures and frequency-list and rest-octet
// encoders; BA lists with their completeness statuses, change detection by octet range, the
// cell allocation, rest octets against libosmogsm's own encodings, and malformed blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "l1a_prim.h"
#include "rrm57sys.h"

extern "C" {
#include <osmocom/gsm/gsm48_arfcn_range_encode.h>
#include <osmocom/gsm/gsm48_rest_octets.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

namespace {

using Block = std::vector<u8>;

// A neighbour cell description / cell channel description of a set, by libosmogsm's range encoder.
Block Ncd(std::vector<int> arfcns, u8 extra_bits = 0) {
  std::sort(arfcns.begin(), arfcns.end());  // the encoder takes an increasing list
  int f0 = 0, f0_included = 0;
  // The range is chosen from the distance between the last and first ARFCN and from the count,
  // which is why the list must be increasing. {3, 4, 5} spans 2 and fits range 128 with f0 = 3;
  // {1, 20, 130, 600, 1000} spans 999 and needs range 1024, for which f0 becomes 0.
  const int range = osmo_gsm48_range_enc_determine_range(arfcns.data(), static_cast<int>(arfcns.size()), &f0);
  // Works in place: f0 is taken out of the list and the others become offsets from f0 + 1. From
  // here on n, not arfcns.size(), is the number of valid entries. {3, 4, 5} with f0 = 3 leaves {0,
  // 1} and n = 2.
  const int n = osmo_gsm48_range_enc_filter_arfcns(arfcns.data(), static_cast<int>(arfcns.size()), f0, &f0_included);
  // Zeroed beforehand, because a W value of 0 stands for "no further frequency" in the range
  // formats.
  std::vector<int> w(OSMO_GSM48_RANGE_ENC_MAX_ARFCNS + 4, 0);
  osmo_gsm48_range_enc_arfcns(static_cast<osmo_gsm48_range>(range), arfcns.data(), n, w.data(), 0);
  Block ie(16, 0);
  switch (range) {
    case OSMO_GSM48_ARFCN_RANGE_128:
      osmo_gsm48_range_enc_128(ie.data(), f0, w.data());
      break;
    case OSMO_GSM48_ARFCN_RANGE_256:
      osmo_gsm48_range_enc_256(ie.data(), f0, w.data());
      break;
    case OSMO_GSM48_ARFCN_RANGE_512:
      osmo_gsm48_range_enc_512(ie.data(), f0, w.data());
      break;
    default:
      // Only this format carries an F0 bit: its origin is ARFCN 0, which may or may not belong to
      // the set. In the other three the origin is itself a member.
      osmo_gsm48_range_enc_1024(ie.data(), f0, f0_included, w.data());
      break;
  }
  // The range formats leave 0x20 and 0x10 of the first octet free, so EXT-IND and BA-IND can be
  // ORed in without disturbing the list. For {20, 30} (range 128, first octet 0x8C) both bits
  // together give 0xBC.
  ie[0] |= extra_bits;
  return ie;
}

// Bits of the first octet of a neighbour cell description, passed to Ncd as extra_bits.
constexpr u8 kExtInd = 0x20, kBaInd = 0x10;

// Lays out what SI2, SI2bis, SI2ter and SI5 share: three header octets, then the 16-octet list at
// offset 3. Only SI2 gets NCC permitted and RACH control after it; the others keep the 0x2B
// padding there, so no RACH values can be expected from an SI2bis made here. ncd must hold at
// least 16 octets.
Block Si2Family(u8 type, const Block& ncd, u8 l2len) {
  Block b(RRM_SI_ROW_LEN, 0x2B);
  auto* h = reinterpret_cast<gsm48_system_information_type_header*>(b.data());
  // The length sits above two fixed low bits 01, so 22 gives 0x59. It counts the octets after this
  // one: for SI2 2 header + 16 list + 1 NCC + 3 RACH = 22, for SI2bis 21 without the NCC octet,
  // for SI2ter 18 with the list alone.
  h->l2_plen = static_cast<u8>((l2len << 2) | 1);
  h->rr_protocol_discriminator = GSM48_PDISC_RR;
  h->skip_indicator = 0;
  h->system_information = type;
  std::memcpy(b.data() + 3, ncd.data(), 16);
  if (type == GSM48_MT_RR_SYSINFO_2) {
    auto* si2 = reinterpret_cast<gsm48_system_information_type_2*>(b.data());
    // The SI2 test reads these values back. The remaining RACH bits are zero, so nothing is
    // barred.
    si2->ncc_permitted = 0xFF;
    si2->rach_control = {};
    si2->rach_control.max_trans = 3;
    si2->rach_control.tx_integer = 12;
  }
  return b;
}
Block Si2(const Block& ncd) { return Si2Family(GSM48_MT_RR_SYSINFO_2, ncd, 22); }
Block Si2bis(const Block& ncd) { return Si2Family(GSM48_MT_RR_SYSINFO_2bis, ncd, 21); }
Block Si2ter(const Block& ncd) { return Si2Family(GSM48_MT_RR_SYSINFO_2ter, ncd, 18); }
// SACCH: the SI5 family (L2 pseudo length 18) and SI6 (11).
Block Si5(u8 type, const Block& ncd, u8 l2len = 18) { return Si2Family(type, ncd, l2len); }

// Field values as coded on the air, not in physical units: crh = 2 is read back as a hysteresis of
// 4. The SI3 tests check these defaults literally, so a change here needs the same change in their
// expected values.
struct Si3Fields {
  u16 cell_id = 0x1234;
  u8 lai[5] = {0x00, 0xF1, 0x10, 0x00, 0x01};
  u8 att = 1, ag = 1, conf = 0, pa = 2, t3212 = 10;
  u8 pwrc = 0, dtx = 2, rlt = 3;
  u8 crh = 2, txpwr = 5, neci = 1, rxlev_min = 10;
  // Value-initialised: the optional rest-octet parts stay absent until a test sets their present
  // flag.
  osmo_gsm48_si_ro_info ro{};
};
// Octet offsets in the result: cell identity 3, LAI 5, control channel description 10, cell
// options 13, cell selection 14, RACH control 16, rest octets 19. RACH control is zeroed, so a
// test that wants barring writes octets 16 and 17 afterwards, and again after each rebuild.
Block Si3(const Si3Fields& f) {
  Block b(RRM_SI_ROW_LEN, 0x2B);
  auto* s = reinterpret_cast<gsm48_system_information_type_3*>(b.data());
  // 18 covers octets 1 to 18; the rest octets from 19 on lie outside the pseudo length.
  s->header.l2_plen = (18 << 2) | 1;
  s->header.rr_protocol_discriminator = GSM48_PDISC_RR;
  s->header.skip_indicator = 0;
  s->header.system_information = GSM48_MT_RR_SYSINFO_3;
  // On a little-endian host 0x1234 turns into 0x3412 and lands in memory as 12 34, the order in
  // which v_rrm_CellIdentity is checked.
  s->cell_identity = static_cast<u16>((f.cell_id >> 8) | (f.cell_id << 8));  // big-endian on the air
  std::memcpy(&s->lai, f.lai, 5);
  s->control_channel_desc = {};
  // The masks cut a value to the width of its bit field, so a test value has to fit: ag = 9 would
  // go out as 1.
  s->control_channel_desc.att = f.att & 1;
  s->control_channel_desc.bs_ag_blks_res = f.ag & 7;
  s->control_channel_desc.ccch_conf = f.conf & 7;
  s->control_channel_desc.bs_pa_mfrms = f.pa & 7;
  s->control_channel_desc.t3212 = f.t3212;
  s->cell_options = {};
  s->cell_options.pwrc = f.pwrc & 1;
  s->cell_options.dtx = f.dtx & 3;
  s->cell_options.radio_link_timeout = f.rlt & 15;
  s->cell_sel_par = {};
  s->cell_sel_par.cell_resel_hyst = f.crh & 7;
  s->cell_sel_par.ms_txpwr_max_ccch = f.txpwr & 31;
  s->cell_sel_par.neci = f.neci & 1;
  s->cell_sel_par.rxlev_acc_min = f.rxlev_min & 63;
  s->rach_control = {};
  u8 rest[4] = {0x2B, 0x2B, 0x2B, 0x2B};
  osmo_gsm48_rest_octets_si3_encode(rest, &f.ro);
  std::memcpy(b.data() + 19, rest, 4);
  return b;
}

// Reads up to the first RRM_NO_ARFCN, or cap entries if the list is full. The set makes the
// comparison independent of order and of repeated entries; Ordered is for tests where those count.
std::set<u16> Entries(const T_radio_freq_no* l, u8 cap) {
  std::set<u16> s;
  for (u8 i = 0; i < cap && l[i] != RRM_NO_ARFCN; ++i) s.insert(l[i]);
  return s;
}
// Same end rule as Entries, but keeps the order and any repetition as stored.
std::vector<u16> Ordered(const T_radio_freq_no* l, u8 cap) {
  std::vector<u16> v;
  for (u8 i = 0; i < cap && l[i] != RRM_NO_ARFCN; ++i) v.push_back(l[i]);
  return v;
}

// Common start: multiband phone, normally camped on a cell record of the fixture. The table tests
// call SetUp again for each case, so a global that a case changes and the next one depends on has
// to be reset there, not in the constructor.
class Sysinfo : public ::testing::Test {
 protected:
  void SetUp() override {
    InitKernelPoolsForTest();
    v_rrm_ConfigFreqBand = 0x0B;  // several bands: E-GSM and DCS 1800
    v_rrm_FreqBandInUse = RRM_BAND_900;
    v_rrm_BandIndicator = 0;
    v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
    cell = T_cell_info{};
    p_rrm_CampedCellPtr = &cell;
    rrm57_ClearCampedSysinfo();
    // The cases compare the reported code exactly, with 0 for no report, so nothing may be left
    // over from before.
    din3ErrorCode = 0;
  }
  T_cell_info cell{};
};

TEST_F(Sysinfo, Si2AloneGivesAValidFilteredBaList) {
  // By ARFCN, 130 falls between 20 and 600, so dropping it must leave no hole: Ordered stops at
  // the first RRM_NO_ARFCN and would lose 600 and 1000.
  EXPECT_TRUE(rrm57_12Sysinfo2Changed(Si2(Ncd({1, 20, 600, 1000, 130})).data(), RRM_MT_SI2));
  EXPECT_EQ(s_rrm_IdleBaCells.v_Validity, 1);
  EXPECT_EQ(s_rrm_IdleBaCells.v_StateSIBis, 2) << "EXT-IND clear: SI2bis not broadcast";
  // 130 (GSM 850) is not supported here: dropped from the list, kept in the unfiltered twin.
  EXPECT_EQ(Ordered(s_rrm_IdleBaCells.rf_nei_cell_channels, 33), (std::vector<u16>{1, 20, 600, 1000}));
  EXPECT_EQ(Entries(s_rrm_UnfilteredIdleBaCells.rf_nei_cell_channels, 33), (std::set<u16>{1, 20, 130, 600, 1000}));
  // Counts the filtered list: five carriers broadcast, one dropped.
  EXPECT_EQ(v_rrm_BaLength, 4);
  EXPECT_EQ(v_rrm_PlmnsPermitted, 0xFF);
  EXPECT_EQ(v_rrm_MaxRetrans, 3);
  EXPECT_EQ(v_rrm_TxInteger, 12);
  // The same SI2 again: nothing rebuilt.
  EXPECT_FALSE(rrm57_12Sysinfo2Changed(Si2(Ncd({1, 20, 600, 1000, 130})).data(), RRM_MT_SI2));
}

// Status values in this and the next tests: 0 awaited, 1 taken, 2 not to be expected. An SI2bis
// with the wrong BA-IND leaves the status at 0 and is reported through din3ErrorCode, while a
// mismatching SI2ter ends at status 2.
TEST_F(Sysinfo, Si2bisCompletesTheListAndItsBaIndMustAgree) {
  struct Case {
    const char* what;
    u8 bis_ba_ind;
    u8 validity, bis_status;
    u32 report;
    std::set<u16> list;
  };
  const std::vector<Case> cases = {
      {"same BA-IND", kBaInd, 1, 1, 0, {1, 20, 30, 600}},
      {"other BA-IND", 0, 0, 0, 0x0C39210A, {}},
  };
  for (const Case& c : cases) {
    // Without this the SI2 of the second case would meet the identical one stored by the first.
    SetUp();
    // False although this SI2 is new: with EXT-IND set there is no valid list until SI2bis has
    // come.
    EXPECT_FALSE(rrm57_12Sysinfo2Changed(Si2(Ncd({1, 20, 600}, kExtInd | kBaInd)).data(), RRM_MT_SI2));
    EXPECT_EQ(s_rrm_IdleBaCells.v_Validity, 0) << "EXT-IND set: SI2bis awaited";
    EXPECT_EQ(s_rrm_IdleBaCells.v_StateSIBis, 0);
    // The same ARFCN (20) in SI2 and SI2bis appears once.
    const bool rebuilt =
        rrm57_12Sysinfo2Changed(Si2bis(Ncd({20, 30}, static_cast<u8>(kExtInd | c.bis_ba_ind))).data(), RRM_MT_SI2BIS);
    EXPECT_EQ(rebuilt, c.validity == 1) << c.what;
    EXPECT_EQ(s_rrm_IdleBaCells.v_Validity, c.validity) << c.what;
    EXPECT_EQ(s_rrm_IdleBaCells.v_StateSIBis, c.bis_status) << c.what;
    EXPECT_EQ(din3ErrorCode, c.report) << c.what;
    // The list contents are compared only where the case ends with a valid list.
    if (c.validity) {
      EXPECT_EQ(Entries(s_rrm_IdleBaCells.rf_nei_cell_channels, 33), c.list) << c.what;
    }
  }
}

TEST_F(Sysinfo, Si2terNeedsMultibandAndTheSameBaInd) {
  // Single band (DCS 1800 alone): SI2ter is ignored.
  v_rrm_ConfigFreqBand = 0x08;
  // 600 and 610 lie in DCS 1800, the one band configured here, so this SI2 is usable by itself.
  rrm57_12Sysinfo2Changed(Si2(Ncd({600, 610})).data(), RRM_MT_SI2);
  EXPECT_FALSE(rrm57_12Sysinfo2Changed(Si2ter(Ncd({700})).data(), RRM_MT_SI2TER));
  // A first octet of 0 marks an empty row. A stored block has its L2 pseudo length there, whose
  // low bits 01 keep it from being 0.
  EXPECT_EQ(a_rrm_CampedSysinfo[RRM_ROW_SI2TER][0], 0);

  // Multiband, SI2ter with the other BA-IND: ter status 2, row cleared, not in the list.
  SetUp();
  // Without extra bits the BA-IND of this SI2 is 0, so the 0x10 in the following SI2ter disagrees.
  // SetUp has put the multiband configuration back.
  rrm57_12Sysinfo2Changed(Si2(Ncd({1, 2})).data(), RRM_MT_SI2);
  rrm57_12Sysinfo2Changed(Si2ter(Ncd({700}, kBaInd)).data(), RRM_MT_SI2TER);
  EXPECT_EQ(s_rrm_IdleBaCells.v_StateSITer, 2);
  EXPECT_EQ(a_rrm_CampedSysinfo[RRM_ROW_SI2TER][0], 0);
  EXPECT_EQ(Entries(s_rrm_IdleBaCells.rf_nei_cell_channels, 33), (std::set<u16>{1, 2}));

  // The same BA-IND: added.
  SetUp();
  rrm57_12Sysinfo2Changed(Si2(Ncd({1, 2})).data(), RRM_MT_SI2);
  EXPECT_TRUE(rrm57_12Sysinfo2Changed(Si2ter(Ncd({700})).data(), RRM_MT_SI2TER));
  EXPECT_EQ(s_rrm_IdleBaCells.v_StateSITer, 1);
  EXPECT_EQ(Entries(s_rrm_IdleBaCells.rf_nei_cell_channels, 33), (std::set<u16>{1, 2, 700}));
}

// The rejected blocks come first, while the rows are still empty, so that a block wrongly taken
// would show. The accepted SI5 and SI6 follow on the same state.
TEST_F(Sysinfo, SacchLengthsAndTheSecondSi5) {
  // A length octet other than 18 (SI5 family) or 11 (SI6) is ignored.
  EXPECT_FALSE(rrm57_15Sysinfo5Changed(Si5(GSM48_MT_RR_SYSINFO_5, Ncd({1, 2}), 17).data()));
  // The row looked at for SI5 is the one that holds SI2 on the BCCH.
  EXPECT_EQ(a_rrm_CampedSysinfo[RRM_ROW_SI2][0], 0);
  Block si6(RRM_SI_ROW_LEN, 0x2B);
  // One more than an SI6 has: 2 header + 2 cell identity + 5 LAI + 1 cell options + 1 NCC
  // permitted = 11.
  si6[0] = (12 << 2) | 1;
  si6[1] = 0x06;
  si6[2] = GSM48_MT_RR_SYSINFO_6;
  EXPECT_FALSE(rrm57_16Sysinfo6Changed(si6.data()));

  // SI5 with EXT-IND and no SI5bis: incomplete; the same SI5 again gives SI5bis/SI5ter up.
  const Block si5 = Si5(GSM48_MT_RR_SYSINFO_5, Ncd({3, 4, 5}, kExtInd));
  // True although the list is not valid, where an SI2 with EXT-IND gave false. For SI5 the return
  // value therefore does not mean that the list is complete.
  EXPECT_TRUE(rrm57_15Sysinfo5Changed(si5.data()));
  EXPECT_EQ(s_rrm_DedicatedBaCells.v_Validity, 0);
  // Identical octets still count as a change here, because the repetition is what makes the list
  // valid.
  EXPECT_TRUE(rrm57_15Sysinfo5Changed(si5.data()));
  EXPECT_EQ(s_rrm_DedicatedBaCells.v_Validity, 1);
  EXPECT_EQ(s_rrm_DedicatedBaCells.v_StateSIBis, 2);
  EXPECT_EQ(s_rrm_DedicatedBaCells.v_StateSITer, 2);
  EXPECT_EQ(Entries(s_rrm_DedicatedBaCells.rf_nei_cell_channels, 33), (std::set<u16>{3, 4, 5}));
  EXPECT_EQ(s_rrm_IdleBaCells.v_Validity, 0) << "the idle list is acquired again after the dedicated phase";

  // SI6 of length 11: NCC permitted, PWRC, DTX, RADIO-LINK-TIMEOUT + 0x80.
  si6[0] = (11 << 2) | 1;
  // The octet is 0xD5. The DTX field is split around PWRC: 0x80 is its top bit and 0x30 its lower
  // two, so 0x80 with 0x10 reads as 5.
  si6[10] = 0x80 | 0x40 | 0x10 | 0x05;  // DTX 0b101, PWRC 1, timeout 5
  si6[11] = 0x0F;
  EXPECT_TRUE(rrm57_16Sysinfo6Changed(si6.data()));
  EXPECT_EQ(v_rrm_PlmnsPermitted, 0x0F);
  EXPECT_EQ(v_rrm_PowerControl, 1);
  EXPECT_EQ(v_rrm_Dtx, 5);
  EXPECT_EQ(v_rrm_RadioLinkTimeOut, 0x85);
  EXPECT_FALSE(rrm57_16Sysinfo6Changed(si6.data()));
}

// ATT, BS_AG_BLKS_RES and CCCH_CONF share octet 10 yet raise three different flags, so that octet
// has to be compared by bits and not as a whole. A change outside the flagged fields, such as the
// cell identity, still makes the function return true but raises none of the three.
TEST_F(Sysinfo, Si3ChangeDetectionByOctetRange) {
  struct Case {
    const char* what;
    void (*change)(Si3Fields&);
    u8 la, paging, ccch;
  };
  const std::vector<Case> cases = {
      {"cell identity", [](Si3Fields& f) { f.cell_id = 0x4321; }, 0, 0, 0},
      {"LAI", [](Si3Fields& f) { f.lai[4] = 2; }, 1, 0, 0},
      {"ATT", [](Si3Fields& f) { f.att = 0; }, 1, 0, 0},
      {"T3212", [](Si3Fields& f) { f.t3212 = 20; }, 1, 0, 0},
      {"CCCH_CONF", [](Si3Fields& f) { f.conf = 1; }, 0, 0, 1},
      {"BS_AG_BLKS_RES", [](Si3Fields& f) { f.ag = 2; }, 0, 1, 0},
      {"BS_PA_MFRMS", [](Si3Fields& f) { f.pa = 5; }, 0, 1, 0},
      {"cell options", [](Si3Fields& f) { f.rlt = 9; }, 0, 0, 0},
      {"rest octets", [](Si3Fields& f) { f.ro.selection_params.present = 1; }, 0, 0, 0},
  };
  // Each case sends the default SI3, the same one again, and then one with a single field changed,
  // so that a raised flag can be traced to that field.
  for (const Case& c : cases) {
    SetUp();
    Si3Fields f;
    EXPECT_TRUE(rrm57_13Sysinfo3Changed(Si3(f).data()));
    EXPECT_EQ(v_rrm_CellIdentity[0], 0x12);
    EXPECT_EQ(v_rrm_CellIdentity[1], 0x34);
    EXPECT_EQ(std::vector<u8>(cell.lai, cell.lai + 5), (std::vector<u8>{0x00, 0xF1, 0x10, 0x00, 0x01}));
    EXPECT_EQ(v_rrm_T3212Value, 10);
    EXPECT_EQ(v_rrm_BaPaMfrms, 2);
    // Coded 2, in steps of 2 dB.
    EXPECT_EQ(v_rrm_CellReselectHysteresis, 4);
    // Only the low five bits belong to the power level, and the low six below to RXLEV; the upper
    // bits are left out of the comparison.
    EXPECT_EQ(cell.ms_txpwr_max_cch & 0x1F, 5);
    EXPECT_EQ(cell.rxlev_access_min & 0x3F, 10);
    EXPECT_EQ(s_rrm_Flags.dtx_on_tch_f, 0) << "DTX 2: shall not use";
    // The first SI3 may itself raise these flags, so they are cleared before the step under test.
    v_rrm_LaParamChanged = v_rrm_PagingParamChanged = v_rrm_CcchConfChanged = 0;
    EXPECT_FALSE(rrm57_13Sysinfo3Changed(Si3(f).data())) << c.what;
    c.change(f);
    EXPECT_TRUE(rrm57_13Sysinfo3Changed(Si3(f).data())) << c.what;
    EXPECT_EQ(v_rrm_LaParamChanged, c.la) << c.what;
    EXPECT_EQ(v_rrm_PagingParamChanged, c.paging) << c.what;
    EXPECT_EQ(v_rrm_CcchConfChanged, c.ccch) << c.what;
    // With argument 0 only a CCCH_CONF change counts, with 1 a paging change as well. BS_PA_MFRMS
    // going from 2 to 5 thus gives false here and true on the next line. The first query must not
    // use up the flags, since the second still needs them.
    EXPECT_EQ(rrm57_03IdleReqParamChanged(0), c.ccch != 0) << c.what;
    EXPECT_EQ(rrm57_03IdleReqParamChanged(1), c.ccch != 0 || c.paging != 0) << c.what;
  }
}

// The rest octets have no fixed positions: a part that is present pushes the later ones back. With
// nothing present the GPRS indicator is bit 5, counted from 0; in the case "all" it is bit 25,
// after 16 selection, 3 power offset, 1 SI2ter, 1 ECSC and 4 scheduling bits. The cases therefore
// mix present and absent parts.
TEST_F(Sysinfo, Si3RestOctetsAsLibosmogsmEncodesThem) {
  struct Case {
    const char* what;
    osmo_gsm48_si_ro_info ro;
  };
  auto ro = [](bool sel, u8 cbq, u8 cro, u8 to, u8 pt, bool po, bool ter, bool ecsc, bool sched, bool gprs, u8 rac,
               u8 pos) {
    osmo_gsm48_si_ro_info r{};
    r.selection_params.present = sel;
    r.selection_params.cbq = cbq & 1;
    r.selection_params.cell_resel_off = cro & 63;
    r.selection_params.temp_offs = to & 7;
    r.selection_params.penalty_time = pt & 31;
    r.power_offset.present = po;
    // Fixed, like the scheduling value below, because the decoded record is not checked for
    // either. They matter only for the bits they take up when present.
    r.power_offset.power_offset = 2;
    r.si2ter_indicator = ter;
    r.early_cm_ctrl = ecsc;
    r.scheduling.present = sched;
    r.scheduling.where = 5;
    r.gprs_ind.present = gprs;
    r.gprs_ind.ra_colour = rac & 7;
    r.gprs_ind.si13_position = pos & 1;
    return r;
  };
  const std::vector<Case> cases = {
      {"nothing", ro(false, 0, 0, 0, 0, false, false, false, false, false, 0, 0)},
      {"selection", ro(true, 1, 45, 6, 31, false, false, false, false, false, 0, 0)},
      {"all", ro(true, 0, 1, 7, 17, true, true, true, true, true, 5, 1)},
      {"GPRS only", ro(false, 0, 0, 0, 0, false, false, true, false, true, 3, 0)},
      {"2ter and power offset", ro(false, 0, 0, 0, 0, true, true, false, true, false, 0, 0)},
  };
  for (const Case& c : cases) {
    u8 rest[4] = {0x2B, 0x2B, 0x2B, 0x2B};
    osmo_gsm48_rest_octets_si3_encode(rest, &c.ro);
    T_cell_info t{};
    t.cell_reselect_offset = 9;  // to be cleared when the parameters are absent
    t.penalty_time = 9;
    // The result says whether selection parameters were found, not whether anything was decoded:
    // "GPRS only" gives false, yet ecsc and the GPRS fields are filled in.
    const bool applied = rrm57_32DecodeSiRestOctets(rest, 4, &t, RRM_MT_SI3);
    const auto& s = c.ro.selection_params;
    EXPECT_EQ(applied, s.present != 0) << c.what;
    EXPECT_EQ(t.cell_bar_qualify, s.present ? s.cbq : 0) << c.what;
    EXPECT_EQ(t.cell_reselect_offset, s.present ? s.cell_resel_off : 0) << c.what;
    EXPECT_EQ(t.temporary_offset, s.present ? s.temp_offs : 0) << c.what;
    EXPECT_EQ(t.penalty_time, s.present ? s.penalty_time : 0) << c.what;
    EXPECT_EQ(t.si2terind, c.ro.si2ter_indicator ? 1 : 0) << c.what;
    EXPECT_EQ(t.ecsc, c.ro.early_cm_ctrl ? 1 : 0) << c.what;
    EXPECT_EQ(t.Si3GprsIndicatorFlag, c.ro.gprs_ind.present) << c.what;
    EXPECT_EQ(t.Si13PositionKnownFlag, c.ro.gprs_ind.present) << c.what;
    // RA colour and SI13 position are sent only behind a set GPRS indicator, so there is nothing
    // to compare without it.
    if (c.ro.gprs_ind.present) {
      EXPECT_EQ(t.ra_colour, c.ro.gprs_ind.ra_colour) << c.what;
      EXPECT_EQ(t.si13_location, c.ro.gprs_ind.si13_position) << c.what;
    }
  }
}

TEST_F(Sysinfo, Si1RestOctetsGiveTheBandIndicator) {
  for (int is1800 : {0, 1}) {
    u8 rest[1] = {0x2B};
    osmo_gsm48_rest_octets_si1_encode(rest, nullptr, is1800);
    // 7 is neither of the expected results, so a decoder that leaves the value alone fails both
    // rounds.
    v_rrm_BandIndicator = 7;
    rrm57_32DecodeSiRestOctets(rest, 1, &cell, RRM_MT_SI1);
    // The sense is reversed against is1800: the band bit is L (0) for DCS 1800 and H (1) for PCS
    // 1900.
    EXPECT_EQ(v_rrm_BandIndicator, is1800 ? 0 : 1);
  }
}

TEST_F(Sysinfo, Si1CellAllocationAndTheCompleteSet) {
  Block si1(RRM_SI_ROW_LEN, 0x2B);
  // 2 header + 16 cell allocation + 3 RACH control octets = 21.
  si1[0] = (21 << 2) | 1;
  si1[1] = 0x06;
  si1[2] = GSM48_MT_RR_SYSINFO_1;
  // The cell allocation uses the same range formats as a neighbour list. EXT-IND and BA-IND belong
  // to neighbour lists only, so no extra bits are given.
  const Block ca = Ncd({5, 9, 17, 1000});
  std::memcpy(si1.data() + 3, ca.data(), 16);
  si1[19] = 0x02;  // RACH: cell barred
  si1[20] = 0x80;  // access class 15 barred
  si1[21] = 0x00;
  EXPECT_TRUE(rrm57_11Sysinfo1Changed(si1.data()));
  EXPECT_EQ(Ordered(s_rrm_CellChannelDesc.rf_cell_channels, 65), (std::vector<u16>{5, 9, 17, 1000}));
  EXPECT_EQ(cell.flags & RRM_CELL_BARRED, RRM_CELL_BARRED);
  EXPECT_EQ(cell.acc15_barred, 1);
  EXPECT_FALSE(rrm57_11Sysinfo1Changed(si1.data()));

  EXPECT_FALSE(rrm57_01CheckBcchData()) << "no SI2, SI3, SI4 yet";
  // Two separate checks: rrm57_01CheckBcchData goes by the stored rows, rrm57_17SysinfoCompleted
  // by v_rrm_ReceivedSysinfoFlags.
  EXPECT_FALSE(rrm57_17SysinfoCompleted());
  rrm57_12Sysinfo2Changed(Si2(Ncd({1, 2}, kExtInd)).data(), RRM_MT_SI2);
  rrm57_13Sysinfo3Changed(Si3(Si3Fields{}).data());
  Block si4(RRM_SI_ROW_LEN, 0x2B);
  si4[0] = (12 << 2) | 1;
  si4[1] = 0x06;
  si4[2] = GSM48_MT_RR_SYSINFO_4;
  rrm57_14Sysinfo4Changed(si4.data());
  // True although the SI2 had EXT-IND set and no SI2bis followed: SI1 to SI4 are enough for the
  // stored rows. The check of the flags below is stricter.
  EXPECT_TRUE(rrm57_01CheckBcchData());
  // Set by hand, so that the expected and received bits can be changed one at a time.
  v_rrm_ReceivedSysinfoFlags =
      RRM_SI1_SETTLED | RRM_SI2_RECEIVED | RRM_SI3_RECEIVED | RRM_SI4_RECEIVED | RRM_SI2BIS_EXPECTED;
  EXPECT_FALSE(rrm57_17SysinfoCompleted()) << "EXT-IND without SI2bis";
  v_rrm_ReceivedSysinfoFlags |= RRM_SI2BIS_RECEIVED;
  EXPECT_TRUE(rrm57_17SysinfoCompleted());
  v_rrm_ReceivedSysinfoFlags |= RRM_SI2TER_EXPECTED;
  EXPECT_FALSE(rrm57_17SysinfoCompleted()) << "SI2ter indicated, not received";
  // A wrong message type in a row makes the stored set unusable.
  a_rrm_CampedSysinfo[RRM_ROW_SI1][2] = GSM48_MT_RR_SYSINFO_2;
  EXPECT_FALSE(rrm57_01CheckBcchData());
}

TEST_F(Sysinfo, Si4RestOctetsFollowTheOptionalCbchElements) {
  osmo_gsm48_si_ro_info ro{};
  ro.selection_params.present = 1;
  ro.selection_params.cell_resel_off = 33;
  ro.gprs_ind.present = 1;
  ro.gprs_ind.ra_colour = 6;
  Block si4(RRM_SI_ROW_LEN, 0x2B);
  // The 12 octets of an SI4 without CBCH elements plus 4 of the channel description. The rest
  // octets thus begin at 17; reading them at 13 would take the CBCH element for rest octets.
  si4[0] = (16 << 2) | 1;
  si4[1] = 0x06;
  si4[2] = GSM48_MT_RR_SYSINFO_4;
  si4[13] = 0x64;  // CBCH channel description, 3 value octets
  si4[14] = 0x41;
  si4[15] = 0x00;
  si4[16] = 0x10;
  osmo_gsm48_rest_octets_si4_encode(si4.data() + 17, &ro, RRM_SI_ROW_LEN - 17);
  EXPECT_TRUE(rrm57_14Sysinfo4Changed(si4.data()));
  EXPECT_EQ(cell.cell_reselect_offset, 33);
  EXPECT_EQ(cell.Si4GprsIndicatorFlag, 1);
  EXPECT_EQ(cell.ra_colour, 6);
  // A CBCH mobile allocation running past the block: no rest octets are read.
  T_cell_info before = cell;
  si4[17] = 0x72;
  // Taken at its word, this length would put the rest octets at 18 + 1 + 200 = 219, far beyond the
  // block.
  si4[18] = 200;
  rrm57_14Sysinfo4Changed(si4.data());
  EXPECT_EQ(cell.cell_reselect_offset, before.cell_reselect_offset);
}

}  // namespace

namespace {

// A PH_CCCH_IND in hand carrying a BCCH block read on a carrier.
struct CcchInd {
  t_MsgHeader h;
  Ph_CcchInd_t b;
};
// At namespace scope because p_rrm_InFsmMsgPtr keeps pointing at it after InHand returns.
CcchInd ind;
// Makes the block the message being handled. A test that wants a damaged message changes ind after
// this call, since the call rewrites it completely. The block must hold at least RRM_SI_ROW_LEN
// octets.
void InHand(const Block& block, u16 arfcn, u8 scn = 3, u8 bfi = 0) {
  std::memset(&ind, 0, sizeof ind);
  ind.h.v_Length = sizeof ind;
  ind.b.ChanType = 2;
  ind.b.Scn = scn;
  std::memcpy(ind.b.Data, block.data(), RRM_SI_ROW_LEN);
  ind.b.Bfi = bfi;
  ind.b.Arfcn = arfcn;
  p_rrm_InFsmMsgPtr = reinterpret_cast<T_FsmMsg*>(&ind);
}

// Adds a cell list with records for carriers 10 and 20, closed by RRM_NO_ARFCN, and puts a message
// in hand.
class StoreSysinfo : public Sysinfo {
 protected:
  void SetUp() override {
    Sysinfo::SetUp();
    for (auto& c : a_rrm_CellList) c = T_cell_info{};
    a_rrm_CellList[0].bcch_arfcn = 10;
    a_rrm_CellList[0].rx_level = 40;
    a_rrm_CellList[0].c1 = 17;
    a_rrm_CellList[1].bcch_arfcn = 20;
    a_rrm_CellList[1].rx_level = 33;
    a_rrm_CellList[1].counters = 0xA5;
    a_rrm_CellList[2].bcch_arfcn = RRM_NO_ARFCN;
    // Overrides the base fixture's camped cell: here the store function itself has to set the
    // pointer, or leave it null when it refuses a block.
    p_rrm_CampedCellPtr = nullptr;
  }
  void TearDown() override { p_rrm_InFsmMsgPtr = nullptr; }
};

TEST_F(StoreSysinfo, CampedAndOtherCells) {
  Si3Fields f;
  f.ro.selection_params.present = 1;
  f.ro.selection_params.cell_resel_off = 12;
  Block si3 = Si3(f);
  si3[16] = 0x02;  // RACH: barred
  si3[17] = 0x80;  // class 15 barred

  // On the camped cell at cycle position 0: SI3 taken, SI1 settled (not broadcast), the cell camped.
  InHand(si3, 10, 0);
  // The block at cycle position 0 is an SI3, which shows that SI1 is not broadcast. SI1 therefore
  // counts as settled without having been received.
  rrm57_09StoreSysinfo(1, 1);
  EXPECT_EQ(p_rrm_CampedCellPtr, &a_rrm_CellList[0]);
  EXPECT_EQ(v_rrm_ReceivedSysinfoFlags, RRM_SI1_SETTLED | RRM_SI3_RECEIVED);
  EXPECT_EQ(a_rrm_CellList[0].cell_reselect_offset, 12);
  // The low six bits take over rx_level, 40 for this record.
  EXPECT_EQ(a_rrm_CellList[0].sync_errs & 0x3F, 40) << "reference level";
  EXPECT_EQ(v_rrm_LastCampedC1, 17);
  EXPECT_EQ(v_rrm_LastCampedLai[4], 0x01);

  // On another cell: LAI, selection parameters, rest octets and barring.
  f.lai[4] = 0x07;
  f.rxlev_min = 22;
  // Built anew with the changed LAI and RXLEV, which resets the RACH octets; barring has to be
  // written again.
  si3 = Si3(f);
  si3[16] = 0x02;
  si3[17] = 0x80;
  InHand(si3, 20);
  rrm57_09StoreSysinfo(0, 0);
  const T_cell_info& o = a_rrm_CellList[1];
  EXPECT_EQ(o.lai[4], 0x07);
  EXPECT_EQ(o.rxlev_access_min & 0x3F, 22);
  EXPECT_EQ(o.cell_reselect_offset, 12);
  EXPECT_EQ(o.flags & RRM_CELL_BARRED, RRM_CELL_BARRED);
  EXPECT_EQ(o.acc15_barred, 1);
  // 0xA5 & 0x0F = 0x05.
  EXPECT_EQ(o.counters, 0x05) << "only the low nibble kept";
  EXPECT_EQ(p_rrm_CampedCellPtr, &a_rrm_CellList[0]) << "another cell does not become the camped cell";
}

// Each refused block must leave no trace: no flag, no row and no camped cell. Reception, protocol
// discriminator, carrier and message length are each made wrong on their own.
TEST_F(StoreSysinfo, BlocksThatFailTheirChecksAreIgnored) {
  const Block si3 = Si3(Si3Fields{});
  Block other_pd = si3;
  other_pd[1] = 0x05;
  struct Case {
    const char* what;
    Block block;
    u16 arfcn;
    u8 bfi;
  };
  const std::vector<Case> cases = {
      {"lost block", si3, 10, 1},
      {"not RR", other_pd, 10, 0},
      {"no cell record", si3, 30, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    InHand(c.block, c.arfcn, 3, c.bfi);
    rrm57_09StoreSysinfo(1, 0);
    EXPECT_EQ(v_rrm_ReceivedSysinfoFlags, 0) << c.what;
    EXPECT_EQ(a_rrm_CampedSysinfo[RRM_ROW_SI3][0], 0) << c.what;
    EXPECT_EQ(p_rrm_CampedCellPtr, nullptr) << c.what;
  }
  // A message too short for the indication's body.
  SetUp();
  InHand(si3, 10);
  // Shortened after InHand, which sets the full length. The block itself is good, so only the
  // length can cause the refusal.
  ind.h.v_Length = sizeof(t_MsgHeader) + 4;
  rrm57_09StoreSysinfo(1, 0);
  EXPECT_EQ(v_rrm_ReceivedSysinfoFlags, 0);
}

}  // namespace
