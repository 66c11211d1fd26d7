// System information as a real peer reads it: SI2 and SI3 blocks built with libosmogsm's GSM 04.08
// message structures, range encoder and rest-octet encoder are dissected by tshark's gsm_a_ccch;
// RR's BA list and stored values must be what tshark shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "error_probe.h"
#include "rrm57sys.h"
#include "tshark.h"

extern "C" {
#include <osmocom/gsm/gsm48_arfcn_range_encode.h>
#include <osmocom/gsm/gsm48_rest_octets.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

namespace {

// tshark's text of each block (one packet each), in order.
std::vector<std::string> Dissect(const std::vector<std::vector<u8>>& blocks) {
  return tshark::dissect_each(blocks, "gsm_a_ccch");
}

// The ARFCNs of tshark's "List of ARFCNs = ..." line.
std::set<u16> TsharkList(const std::string& frame) {
  std::set<u16> s;
  const std::size_t at = frame.find("List of ARFCNs =");
  if (at == std::string::npos) return s;
  std::istringstream line(frame.substr(at + 16, frame.find('\n', at) - at - 16));
  int a = 0;
  while (line >> a) s.insert(static_cast<u16>(a));
  return s;
}

std::vector<u8> Ncd(std::vector<int> arfcns) {
  std::sort(arfcns.begin(), arfcns.end());
  int f0 = 0, f0_included = 0;
  const int range = osmo_gsm48_range_enc_determine_range(arfcns.data(), static_cast<int>(arfcns.size()), &f0);
  if (range == OSMO_GSM48_ARFCN_RANGE_INVALID) return {};
  const int n = osmo_gsm48_range_enc_filter_arfcns(arfcns.data(), static_cast<int>(arfcns.size()), f0, &f0_included);
  std::vector<int> w(OSMO_GSM48_RANGE_ENC_MAX_ARFCNS + 4, 0);
  osmo_gsm48_range_enc_arfcns(static_cast<osmo_gsm48_range>(range), arfcns.data(), n, w.data(), 0);
  std::vector<u8> ie(16, 0);
  int rc = 0;
  switch (range) {
    case OSMO_GSM48_ARFCN_RANGE_128:
      rc = osmo_gsm48_range_enc_128(ie.data(), f0, w.data());
      break;
    case OSMO_GSM48_ARFCN_RANGE_256:
      rc = osmo_gsm48_range_enc_256(ie.data(), f0, w.data());
      break;
    case OSMO_GSM48_ARFCN_RANGE_512:
      rc = osmo_gsm48_range_enc_512(ie.data(), f0, w.data());
      break;
    default:
      rc = osmo_gsm48_range_enc_1024(ie.data(), f0, f0_included, w.data());
      break;
  }
  return rc == 0 ? ie : std::vector<u8>{};
}

class SysinfoPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    InitKernelPoolsForTest();
    v_rrm_ConfigFreqBand = 0x3B;  // every band but P-GSM alone: nothing filtered below 1024
    v_rrm_FreqBandInUse = RRM_BAND_900;
    v_rrm_BandIndicator = 0;
    v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
    cell = T_cell_info{};
    p_rrm_CampedCellPtr = &cell;
    rrm57_ClearCampedSysinfo();
  }
  T_cell_info cell{};
};

TEST_F(SysinfoPeer, Si2NeighbourListsAsTsharkReadsThem) {
  if (!tshark::present()) return;
  std::mt19937 rng(2026);
  std::vector<std::vector<u8>> blocks;
  const int spans[] = {100, 250, 500, 1024};
  while (blocks.size() < 24) {
    const int span = spans[blocks.size() % 4];
    const int base = static_cast<int>(rng() % 1024);
    std::set<int> chosen;
    const int count = 1 + static_cast<int>(rng() % 14);
    for (int tries = 0; tries < 2000 && static_cast<int>(chosen.size()) < count; ++tries) {
      const int a = (base + static_cast<int>(rng() % span)) % 1024;
      if ((a >= 1 && a <= 124) || (a >= 128 && a <= 251) || (a >= 512 && a <= 885) || a >= 975) chosen.insert(a);
    }
    if (chosen.empty()) continue;  // no channel of a band in that window
    const std::vector<u8> ncd = Ncd(std::vector<int>(chosen.begin(), chosen.end()));
    if (ncd.empty()) continue;
    std::vector<u8> b(RRM_SI_ROW_LEN, 0x2B);
    b[0] = (22 << 2) | 1;
    b[1] = 0x06;
    b[2] = GSM48_MT_RR_SYSINFO_2;
    std::memcpy(b.data() + 3, ncd.data(), 16);
    b[19] = 0xFF;
    b[20] = b[21] = b[22] = 0;
    blocks.push_back(b);
  }
  const std::vector<std::string> frames = Dissect(blocks);
  ASSERT_EQ(frames.size(), blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SetUp();
    EXPECT_TRUE(rrm57_12Sysinfo2Changed(blocks[i].data(), RRM_MT_SI2));
    std::set<u16> rr;
    for (u8 k = 0; k < RRM_BA_CAPACITY && s_rrm_IdleBaCells.rf_nei_cell_channels[k] != RRM_NO_ARFCN; ++k) {
      rr.insert(s_rrm_IdleBaCells.rf_nei_cell_channels[k]);
    }
    const std::set<u16> ts = TsharkList(frames[i]);
    EXPECT_FALSE(ts.empty()) << frames[i];
    EXPECT_EQ(rr, ts) << frames[i];
  }
}

TEST_F(SysinfoPeer, Si3FieldsAsTsharkReadsThem) {
  if (!tshark::present()) return;
  struct Fields {
    u16 ci;
    u16 lac;
    u8 att, ag, conf, pa, t3212, rlt, crh, txpwr, rxmin;
    bool sel;
    u8 cro, to, pt;
  };
  const std::vector<Fields> cases = {
      {0x1234, 0x0001, 1, 1, 1, 2, 10, 3, 2, 5, 10, true, 0, 1, 11},
      {0xFFFE, 0xABCD, 0, 7, 0, 5, 255, 15, 7, 31, 63, true, 63, 7, 31},  // tshark shows code 7 (9) as 1
      {0x0001, 0x2000, 1, 0, 2, 0, 0, 0, 0, 0, 0, false, 0, 0, 0},
  };
  std::vector<std::vector<u8>> blocks;
  for (const Fields& f : cases) {
    std::vector<u8> b(RRM_SI_ROW_LEN, 0x2B);
    auto* s = reinterpret_cast<gsm48_system_information_type_3*>(b.data());
    s->header.l2_plen = (18 << 2) | 1;
    s->header.rr_protocol_discriminator = GSM48_PDISC_RR;
    s->header.skip_indicator = 0;
    s->header.system_information = GSM48_MT_RR_SYSINFO_3;
    s->cell_identity = static_cast<u16>((f.ci >> 8) | (f.ci << 8));
    const u8 lai[5] = {0x00, 0xF1, 0x10, static_cast<u8>(f.lac >> 8), static_cast<u8>(f.lac)};
    std::memcpy(&s->lai, lai, 5);
    s->control_channel_desc = {};
    s->control_channel_desc.att = f.att;
    s->control_channel_desc.bs_ag_blks_res = f.ag;
    s->control_channel_desc.ccch_conf = f.conf;
    s->control_channel_desc.bs_pa_mfrms = f.pa;
    s->control_channel_desc.t3212 = f.t3212;
    s->cell_options = {};
    s->cell_options.dtx = 2;
    s->cell_options.radio_link_timeout = f.rlt;
    s->cell_sel_par = {};
    s->cell_sel_par.cell_resel_hyst = f.crh;
    s->cell_sel_par.ms_txpwr_max_ccch = f.txpwr;
    s->cell_sel_par.rxlev_acc_min = f.rxmin;
    s->rach_control = {};
    osmo_gsm48_si_ro_info ro{};
    ro.selection_params.present = f.sel;
    ro.selection_params.cell_resel_off = f.cro;
    ro.selection_params.temp_offs = f.to;
    ro.selection_params.penalty_time = f.pt;
    osmo_gsm48_rest_octets_si3_encode(b.data() + 19, &ro);
    blocks.push_back(b);
  }
  const std::vector<std::string> frames = Dissect(blocks);
  ASSERT_EQ(frames.size(), blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SetUp();
    ASSERT_TRUE(rrm57_13Sysinfo3Changed(blocks[i].data()));
    const std::string& t = frames[i];
    char want[96];
    auto has = [&t](const char* s) { return t.find(s) != std::string::npos; };
    std::snprintf(want, sizeof want, "Cell CI: 0x%02x%02x", v_rrm_CellIdentity[0], v_rrm_CellIdentity[1]);
    EXPECT_TRUE(has(want)) << want << "\n" << t;
    std::snprintf(want, sizeof want, "Location Area Code (LAC): 0x%02x%02x", cell.lai[3], cell.lai[4]);
    EXPECT_TRUE(has(want)) << want << "\n" << t;
    std::snprintf(want, sizeof want, "BS_AG_BLKS_RES: %d", v_rrm_BsAgBlksRes);
    EXPECT_TRUE(has(want)) << want;
    std::snprintf(want, sizeof want, "BS-PA-MFRMS: %d", v_rrm_BaPaMfrms + 2);  // GSM 05.02: code + 2
    EXPECT_TRUE(has(want)) << want;
    std::snprintf(want, sizeof want, "T3212: %d", v_rrm_T3212Value);
    EXPECT_TRUE(has(want)) << want;
    std::snprintf(want, sizeof want, "(%d)\n", v_rrm_CcchConf);
    EXPECT_NE(t.find(want, t.find("CCCH-CONF:")), std::string::npos) << want;
    std::snprintf(want, sizeof want, "(%d)\n", v_rrm_RadioLinkTimeOut);
    EXPECT_NE(t.find(want, t.find("Radio Link Timeout:")), std::string::npos) << want;
    std::snprintf(want, sizeof want, "Cell Reselection Hysteresis: %d", v_rrm_CellReselectHysteresis / 2);
    EXPECT_TRUE(has(want)) << want;
    std::snprintf(want, sizeof want, "MS TXPWR MAX CCH: %d", cell.ms_txpwr_max_cch & 0x1F);
    EXPECT_TRUE(has(want)) << want;
    std::snprintf(want, sizeof want, "(%d)\n", cell.rxlev_access_min & 0x3F);
    EXPECT_NE(t.find(want, t.find("RXLEV-ACCESS-MIN:")), std::string::npos) << want;
    EXPECT_EQ(v_rrm_Attach == 1, has("ATT: MSs in the cell shall apply")) << t;
    if (has("Selection Parameters: Present")) {
      std::snprintf(want, sizeof want, "(%d)\n", cell.cell_reselect_offset);
      EXPECT_NE(t.find(want, t.find("Cell Reselect Offset:")), std::string::npos) << want;
      std::snprintf(want, sizeof want, "(%d)\n", cell.temporary_offset);
      EXPECT_NE(t.find(want, t.find("Temporary Offset:")), std::string::npos) << want;
      std::snprintf(want, sizeof want, "(%d)\n", cell.penalty_time);
      EXPECT_NE(t.find(want, t.find("Penalty Time:")), std::string::npos) << want;
    } else {
      EXPECT_EQ(cell.cell_reselect_offset, 0);
      EXPECT_EQ(cell.penalty_time, 0);
    }
  }
}

}  // namespace
