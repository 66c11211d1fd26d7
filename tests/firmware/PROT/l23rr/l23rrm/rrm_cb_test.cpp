// Cell broadcast in RR's task with layer 1 as a scripted peer and the cell-broadcast
// supervisor (process 40) recorded: the listen request (GSM 03.41 message identifiers in the
// supervisor's parameter list), the CBCH read request built from the SI4 CBCH description
// (GSM 04.08 10.5.2.5, built with libosmogsm's channel-number coding), the assembly of a page
// from its four GSM 04.12 blocks, the pages already received, the schedule message (04.12
// 3.5) and the geographical scope of remembered pages across cell and location-area changes.
// The pages RR hands up are checked against tshark's gsm_cbch/gsm_cbs dissectors.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/protocol/gsm_04_08.h>
#include <osmocom/gsm/rsl.h>
}

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "l1a_prim.h"
#include "l23guf.h"
#include "rr_rig.h"
#include "rrm_task_rig.h"
#include "rrm44cb.h"
#include "rrm_celldb.h"
#include "rrml1.h"
#include "rtkconf.h"
#include "tshark.h"

namespace {

using rrm_task_rig::Record;
using rrm_task_rig::RrInstance;

using rr_rig::kCellBroadcast;
using rr_rig::kGmm;
using rr_rig::kL1;
using Bytes = std::vector<std::uint8_t>;

constexpr u16 kCamped = 62;
constexpr u16 kId = 50, kOtherId = 4370;

// The camped cell (ARFCN 62, LAI 001-01 LAC 1) with an SI4 carrying a CBCH on SDCCH/4
// sub-channel 2, timeslot 0, TSC 5, not hopping, on the camped carrier.
void CampWithCbch(const u8 (&lai)[5], u16 arfcn) {
  v_rrm_ConfigFreqBand = 0x04;  // P-GSM 900 only
  rrm60_23InitCell(&a_rrm_CellList[0]);
  a_rrm_CellList[0].bcch_arfcn = arfcn;
  std::memcpy(a_rrm_CellList[0].lai, lai, 5);
  a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
  v_rrm_PageMode = 0;
  u8* si4 = a_rrm_CampedSysinfo[RRM_ROW_SI4];
  std::memset(si4, 0x2B, RRM_SI_ROW_LEN);
  si4[0] = (16 << 2) | 1;
  si4[1] = GSM48_PDISC_RR;
  si4[2] = GSM48_MT_RR_SYSINFO_4;
  std::memcpy(si4 + 3, lai, 5);
  si4[8] = si4[9] = 0;
  si4[10] = si4[11] = si4[12] = 0;
  si4[13] = 0x64;  // CBCH channel description
  gsm48_chan_desc cd{};
  cd.chan_nr = RSL_CHAN_SDCCH4_ACCH | (2 << 3) | 0;
  cd.h0.tsc = 5;
  cd.h0.h = 0;
  cd.h0.arfcn_high = static_cast<u8>(arfcn >> 8);
  cd.h0.arfcn_low = static_cast<u8>(arfcn & 0xFF);
  std::memcpy(si4 + 14, &cd, 3);
  s_rrm_CbchChDesc = T_channel_desc{};
  v_rrm_RequestSmscb = t_request_smscb{};
  v_rrm_SmscbListenAll = 0;
  s_rrm_SmscbControl = t_control_smscb{};
  s_rrm_SmscbControl.last_freq = RRM_NO_ARFCN;
  p_rrm_CurrentSmscb = nullptr;
}
constexpr u8 kLai[5] = {0x00, 0xF1, 0x10, 0x00, 0x01};

// CAPI_RMI_SMSCB_LISTEN_REQ (parameters 1, L, L): all identifiers, or the list after a leading octet.
Bytes ListenReq(bool all, const std::vector<u16>& ids) {
  Bytes list = {0};
  for (u16 id : ids) {
    list.push_back(static_cast<u8>(id >> 8));
    list.push_back(static_cast<u8>(id));
  }
  t_guf_CapiValue v[3] = {
      {all ? 255u : 0u, nullptr, 0}, {0, list.data(), static_cast<u16>(list.size())}, {0, nullptr, 0}};
  u8 buf[256] = {};
  const u16 len = guf3_5CapiBuildMsg(CAPI_RMI_SMSCB_LISTEN_REQ, buf, sizeof buf, v, 3);
  EXPECT_GT(len, GUF_CAPI_HEADER);
  return Bytes(buf + GUF_CAPI_HEADER, buf + len);
}

// CAPI_RMI_SMSCB_RESEND_PAGES_REQ (one L parameter): a page header.
Bytes ResendReq(const Bytes& header) {
  t_guf_CapiValue v[1] = {{0, header.data(), static_cast<u16>(header.size())}};
  u8 buf[64] = {};
  const u16 len = guf3_5CapiBuildMsg(CAPI_RMI_SMSCB_RESEND_PAGES_REQ, buf, sizeof buf, v, 1);
  EXPECT_GT(len, GUF_CAPI_HEADER);
  return Bytes(buf + GUF_CAPI_HEADER, buf + len);
}

// GSM 03.41 9.4.1.2: serial number (scope 2 bits, message code 10 bits, update 4 bits),
// message identifier, coding scheme, page parameter; the rest of the 88 octets is text.
Bytes Page(u8 scope, u16 code, u8 update, u16 id, u8 page, u8 pages, u8 fill = 0x2B) {
  const u16 serial = static_cast<u16>(scope << 14 | (code & 0x3FF) << 4 | (update & 0x0F));
  Bytes p = {
      static_cast<u8>(serial >> 8),      static_cast<u8>(serial), static_cast<u8>(id >> 8), static_cast<u8>(id), 0x0F,
      static_cast<u8>(page << 4 | pages)};
  p.resize(88, fill);
  return p;
}

// One CBCH block of a PH_SMSCB_DATA_IND: block type (04.12 3.3.1: LPD 01, last-block bit,
// sequence number) and 22 octets.
Bytes Block(u8 seq, bool last, const u8* octets, u8 slot, u8 scn, u8 bfi = 0, u8 lpd = 1) {
  Ph_SmscbDataInd_t d{};
  d.Data[0] = static_cast<u8>(lpd << 5 | (last ? 0x10 : 0) | seq);
  std::memcpy(d.Data + 1, octets, 22);
  d.Bfi = bfi;
  d.Arfcn = kCamped;
  d.SmscbSlotNumber = slot;
  d.Scn = scn;
  return rr_rig::bytes_of(d);
}

class CbRig : public rr_rig::Rig {
 public:
  CbRig() : rr_rig::Rig(rr_rig::Layer1::Peer) {
    call_in(kGmm, [] {
      RrInstance()->p_ActiveState = s_rrm_Idl;
      CampWithCbch(kLai, kCamped);
    });
    settle();
  }
  std::vector<std::uint16_t> l1_types() {
    std::vector<std::uint16_t> v;
    for (const auto& r : take(kL1)) v.push_back(r.type);
    return v;
  }
  // The four blocks of a page in slot `slot` (Scn 0..3); the pages the supervisor got.
  void page(const Bytes& p, u8 slot) {
    for (u8 b = 0; b < 4; ++b) rr(kL1, PH_SMSCB_DATA_IND, Block(b, b == 3, p.data() + 22 * b, slot, b));
  }
  void listen(const std::vector<u16>& ids) {
    rr(kCellBroadcast, CAPI_RMI_SMSCB_LISTEN_REQ, ListenReq(false, ids));
    const auto l1 = take(kL1);
    ASSERT_EQ(l1.size(), 1u);
    ASSERT_EQ(l1[0].type, PH_SMSCB_READ_REQ);
  }
  std::vector<Bytes> pages() {
    std::vector<Bytes> v;
    for (const auto& r : take(kCellBroadcast)) {
      EXPECT_EQ(r.type, CAPI_RMI_SMSCB_DATA_IND);
      v.push_back(r.full);
    }
    return v;
  }
};

TEST(RrCellBroadcast, ListenRequestReadsTheCbchOfSi4Continuously) {
  CbRig rig;
  rig.rr(kCellBroadcast, CAPI_RMI_SMSCB_LISTEN_REQ, ListenReq(false, {kId, kOtherId}));
  const auto l1 = rig.take(kL1);
  ASSERT_EQ(l1.size(), 1u);
  ASSERT_EQ(l1[0].type, PH_SMSCB_READ_REQ);
  const auto r = Record<Ph_SmscbReadReq_t>(l1[0]);
  EXPECT_EQ(r.MapConf, 2);  // SDCCH/4
  EXPECT_EQ(r.TimeSlot, 0);
  EXPECT_EQ(r.Scn, 2);
  EXPECT_EQ(r.Tsc, 5);
  EXPECT_EQ(r.NbFreq, 1);  // not hopping: one frequency, in its band
  EXPECT_EQ(r.Ma[0], kCamped);
  EXPECT_EQ(r.FreqBand, 1);  // P-GSM 900
  EXPECT_EQ(r.NbSmscbSlot, 255);
  rig.in_task([] {
    EXPECT_EQ(v_rrm_RequestSmscb.type_number, 2);
    EXPECT_EQ(v_rrm_RequestSmscb.list_smscb[0].type_list, kId);
    EXPECT_EQ(v_rrm_RequestSmscb.list_smscb[1].type_list, kOtherId);
  });
}

// The serving cell's SI4 on the BCCH, with or without a CBCH on timeslot `tn`.
Bytes Si4Ind(bool cbch, u8 tn) {
  Ph_CcchInd_t ind{};
  ind.ChanType = 2;
  ind.Arfcn = kCamped;
  std::memcpy(ind.Data, a_rrm_CampedSysinfo[RRM_ROW_SI4], 23);
  if (cbch) {
    ind.Data[14] = static_cast<u8>((ind.Data[14] & 0xF8) | tn);
  } else {
    std::memset(ind.Data + 13, 0x2B, 10);
  }
  return rr_rig::bytes_of(ind);
}

TEST(RrCellBroadcast, AChangedCbchInSi4RestartsOrStopsTheReading) {
  CbRig rig;
  rig.listen({kId});
  Bytes moved, gone;
  rig.in_task([&] {
    moved = Si4Ind(true, 1);
    gone = Si4Ind(false, 0);
  });
  rig.rr(kL1, PH_CCCH_IND, moved);
  const auto l1 = rig.take(kL1);
  ASSERT_EQ(l1.size(), 1u);
  ASSERT_EQ(l1[0].type, PH_SMSCB_READ_REQ);
  EXPECT_EQ(Record<Ph_SmscbReadReq_t>(l1[0]).TimeSlot, 1);
  rig.rr(kL1, PH_CCCH_IND, moved);  // the same again: nothing
  EXPECT_TRUE(rig.l1_types().empty());
  rig.rr(kL1, PH_CCCH_IND, gone);
  EXPECT_EQ(rig.l1_types(), std::vector<std::uint16_t>{PH_SMSCB_STOP_REQ});
}

TEST(RrCellBroadcast, TooManyIdentifiersEmptyTheListAndStopReading) {
  struct Case {
    std::size_t ids;
    std::uint16_t l1;
    u8 kept;
  };
  for (const Case c : {Case{26, PH_SMSCB_READ_REQ, 26}, Case{27, PH_SMSCB_STOP_REQ, 0}}) {
    CbRig rig;
    std::vector<u16> ids;
    for (std::size_t i = 0; i < c.ids; ++i) ids.push_back(static_cast<u16>(100 + i));
    rig.rr(kCellBroadcast, CAPI_RMI_SMSCB_LISTEN_REQ, ListenReq(false, ids));
    EXPECT_EQ(rig.l1_types(), std::vector<std::uint16_t>{c.l1}) << c.ids;
    rig.in_task([&] { EXPECT_EQ(v_rrm_RequestSmscb.type_number, c.kept); });
    EXPECT_EQ(rig.has_report(RRM_ERR_SMSCB_TOO_MANY_IDS), c.ids > 26);
  }
}

TEST(RrCellBroadcast, AWholePageReachesTheSupervisorAsTsharkReadsIt) {
  CbRig rig;
  rig.listen({kId});
  const Bytes p = Page(1, 1, 2, kId, 1, 1, 0x55);
  rig.page(p, 5);
  EXPECT_TRUE(rig.l1_types().empty());  // the slot's last block: nothing left to skip
  const auto got = rig.pages();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 89u);
  EXPECT_EQ(got[0][0], 88);
  EXPECT_EQ(Bytes(got[0].begin() + 1, got[0].end()), p);
  if (!tshark::present()) return;
  std::vector<Bytes> blocks;
  for (u8 b = 0; b < 4; ++b) {
    Bytes blk = {static_cast<u8>(0x20 | (b == 3 ? 0x10 : 0) | b)};
    blk.insert(blk.end(), got[0].begin() + 1 + 22 * b, got[0].begin() + 1 + 22 * (b + 1));
    blocks.push_back(blk);
  }
  const std::string text = tshark::dissect_all(blocks, "gsm_cbch");
  EXPECT_NE(text.find("Update Number: 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Geographic Scope: PLMN-wide (1)"), std::string::npos) << text;
  EXPECT_NE(text.find("(50)"), std::string::npos) << text;
  EXPECT_NE(text.find("Current Page: 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Total Pages: 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
}

TEST(RrCellBroadcast, AKnownPageIsNotReadAgainAndAnUpdateWithinEightReplacesIt) {
  struct Case {
    u8 update;
    bool delivered;
  };
  // Received first with update number 2; (new - old) mod 16 below 9 is newer.
  const std::vector<Case> cases = {{2, false}, {3, true}, {10, true}, {11, false}, {1, false}};
  for (const Case& c : cases) {
    CbRig rig;
    rig.listen({kId});
    rig.page(Page(1, 7, 2, kId, 1, 1), 3);
    ASSERT_EQ(rig.pages().size(), 1u);
    rig.page(Page(1, 7, c.update, kId, 1, 1), 7);
    EXPECT_EQ(rig.pages().size(), c.delivered ? 1u : 0u) << int(c.update);
    // A page not read has its first block skipped and the later ones skipped too.
    const auto l1 = rig.l1_types();
    if (!c.delivered) {
      EXPECT_FALSE(l1.empty()) << int(c.update);
    }
    for (auto t : l1) EXPECT_EQ(t, PH_SMSCB_SKIP_REQ);
  }
}

TEST(RrCellBroadcast, PagesOfOtherIdentifiersAreSkipped) {
  CbRig rig;
  rig.listen({kId});
  rig.page(Page(1, 7, 2, kOtherId, 1, 1), 3);
  EXPECT_TRUE(rig.pages().empty());
  EXPECT_FALSE(rig.l1_types().empty());
}

TEST(RrCellBroadcast, BadOrForeignBlocksAreSkippedNeverStored) {
  CbRig rig;
  rig.listen({kId});
  const Bytes p = Page(1, 7, 2, kId, 1, 1);
  // Block 0 lost: the page cannot complete; a block of another protocol (LPD 00) and a null
  // message (sequence 15) are ignored.
  rig.rr(kL1, PH_SMSCB_DATA_IND, Block(0, false, p.data(), 4, 0, 1));
  rig.rr(kL1, PH_SMSCB_DATA_IND, Block(1, false, p.data() + 22, 4, 1));
  rig.rr(kL1, PH_SMSCB_DATA_IND, Block(0, false, p.data(), 5, 0, 0, 0));
  rig.rr(kL1, PH_SMSCB_DATA_IND, Block(15, false, p.data(), 6, 0));
  EXPECT_TRUE(rig.pages().empty());
  for (auto t : rig.l1_types()) EXPECT_EQ(t, PH_SMSCB_SKIP_REQ);
  // The page read whole afterwards still arrives.
  rig.page(p, 9);
  EXPECT_EQ(rig.pages().size(), 1u);
}

// A schedule message (04.12 3.5): begin and end slot, the new-message bitmap, then one
// description per new slot (a 2-octet identifier), in slot order.
Bytes Schedule(u8 begin, u8 end, const std::vector<std::pair<u8, u16>>& news) {
  Bytes s(88, 0x2B);
  s[0] = begin & 0x3F;
  s[1] = end & 0x3F;
  for (u8 i = 2; i < 8; ++i) s[i] = 0;
  std::size_t pos = 8;
  for (const auto& [slot, id] : news) {
    s[2 + (slot - 1) / 8] |= static_cast<u8>(0x80 >> ((slot - 1) % 8));
    s[pos++] = static_cast<u8>(0x80 | (id >> 8));
    s[pos++] = static_cast<u8>(id);
  }
  return s;
}

TEST(RrCellBroadcast, ScheduleReadsTheAnnouncedSlotsAndAnInvertedOneIsIgnored) {
  CbRig rig;
  rig.listen({kId});
  // End below begin: not taken.
  const Bytes bad = Schedule(9, 3, {{4, kId}});
  rig.rr(kL1, PH_SMSCB_DATA_IND, Block(8, false, bad.data(), 1, 0));
  EXPECT_EQ(rig.l1_types(), std::vector<std::uint16_t>{PH_SMSCB_SKIP_REQ});
  rig.in_task([] { EXPECT_EQ(s_rrm_SmscbControl.smscb_mode & 0x03, 0); });

  const Bytes s = Schedule(1, 8, {{2, kId}, {5, kOtherId}});
  for (u8 b = 0; b < 4; ++b) {
    const u8 seq = b == 0 ? 8 : b;
    rig.rr(kL1, PH_SMSCB_DATA_IND, Block(seq, b == 3, s.data() + 22 * b, 9, b));
  }
  const auto l1 = rig.take(kL1);
  ASSERT_EQ(l1.size(), 1u);  // the fourth block ends the slot: the schedule read request only
  ASSERT_EQ(l1[0].type, PH_SMSCB_READ_REQ);
  const auto r = Record<Ph_SmscbReadReq_t>(l1[0]);
  ASSERT_EQ(r.NbSmscbSlot, 2);
  EXPECT_EQ(r.SmscbSlotTable[0], 2);  // the listed identifier's new slot
  EXPECT_EQ(r.SmscbSlotTable[1], 9);  // then the next schedule
  EXPECT_EQ(r.SmscbNextSlotIndex, 1);
  rig.in_task([] { EXPECT_EQ(s_rrm_SmscbControl.smscb_mode & 0x03, 1); });

  if (!tshark::present()) return;
  std::vector<Bytes> blocks;
  for (u8 b = 0; b < 4; ++b) {
    Bytes blk = {static_cast<u8>(0x20 | (b == 3 ? 0x10 : 0) | (b == 0 ? 8 : b))};
    blk.insert(blk.end(), s.begin() + 22 * b, s.begin() + 22 * (b + 1));
    blocks.push_back(blk);
  }
  const std::string text = tshark::dissect_all(blocks, "gsm_cbch");
  // tshark reads the fixture's descriptions against the same slots as RR does.
  EXPECT_NE(text.find("Schedule End Slot: 8"), std::string::npos) << text;
  EXPECT_NE(text.find("Slot: 2, Message ID: 50,"), std::string::npos) << text;
  EXPECT_NE(text.find("Slot: 5, Message ID: 4370,"), std::string::npos) << text;
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
}

TEST(RrCellBroadcast, RememberedPagesFollowTheirScopeAcrossCellAndAreaChanges) {
  CbRig rig;
  rig.listen({kId});
  // Scope 0 cell-wide immediate, 1 PLMN-wide, 2 location-area-wide, 3 cell-wide.
  for (u8 scope = 0; scope < 4; ++scope) rig.page(Page(scope, 20 + scope, 1, kId, 1, 1), 3 + scope);
  EXPECT_EQ(rig.pages().size(), 4u);
  rig.l1_types();
  auto scopes = [&rig] {
    std::vector<u8> v;
    rig.in_task([&v] {
      for (u8 i = 0; i < s_rrm_SmscbControl.nb_smscb_store; ++i) v.push_back(a_rrm_SmscbSent[i].header[0] >> 6);
    });
    return v;
  };
  // Another cell of the same location area: the cell-wide pages are forgotten.
  rig.in_task([] { a_rrm_CellList[0].bcch_arfcn = 70; });
  rig.in_task([] { rr02_10SmscbToListen(); });
  EXPECT_EQ(rig.l1_types(), std::vector<std::uint16_t>{PH_SMSCB_READ_REQ});
  EXPECT_EQ(scopes(), (std::vector<u8>{1, 2}));
  // Another location area of the same PLMN: the area-wide page goes too.
  rig.in_task([] {
    const u8 other_la[5] = {0x00, 0xF1, 0x10, 0x00, 0x02};
    std::memcpy(a_rrm_CellList[0].lai, other_la, 5);
    a_rrm_CellList[0].bcch_arfcn = 80;
    v_rrm_RequestSmscb.list_smscb[0].received_msg_list = 255;
    rr02_10SmscbToListen();
  });
  EXPECT_EQ(rig.l1_types(), std::vector<std::uint16_t>{PH_SMSCB_READ_REQ});
  EXPECT_EQ(scopes(), (std::vector<u8>{1}));
  // The forgotten identifier is wanted again.
  rig.in_task([] { EXPECT_EQ(v_rrm_RequestSmscb.list_smscb[0].received_msg_list, 0); });
}

TEST(RrCellBroadcast, ResendOfPageTwoOfThreeKeepsPageThree) {
  CbRig rig;
  rig.listen({kId});
  for (u8 page = 1; page <= 3; ++page) rig.page(Page(1, 9, 4, kId, page, 3), static_cast<u8>(2 + page));
  EXPECT_EQ(rig.pages().size(), 3u);
  rig.l1_types();
  rig.in_task([] {
    ASSERT_EQ(s_rrm_SmscbControl.nb_smscb_store, 1);
    EXPECT_EQ(a_rrm_SmscbSent[0].pages, 0x7);
  });
  const Bytes p2 = Page(1, 9, 4, kId, 2, 3);
  rig.rr(kCellBroadcast, CAPI_RMI_SMSCB_RESEND_PAGES_REQ, ResendReq(Bytes(p2.begin(), p2.begin() + 6)));
  rig.in_task([] {
    ASSERT_EQ(s_rrm_SmscbControl.nb_smscb_store, 1);
    EXPECT_EQ(a_rrm_SmscbSent[0].pages, 0x4);  // page 3 kept, pages 1 and 2 wanted again
  });
  // Page 1 is read again, page 3 is not.
  rig.page(Page(1, 9, 4, kId, 1, 3), 8);
  rig.page(Page(1, 9, 4, kId, 3, 3), 9);
  EXPECT_EQ(rig.pages().size(), 1u);
  rig.l1_types();
  // Identifier 0xFFFF forgets every page.
  const Bytes all = Page(0, 0, 0, 0xFFFF, 0, 0);
  rig.rr(kCellBroadcast, CAPI_RMI_SMSCB_RESEND_PAGES_REQ, ResendReq(Bytes(all.begin(), all.begin() + 6)));
  rig.in_task([] { EXPECT_EQ(s_rrm_SmscbControl.nb_smscb_store, 0); });
}

TEST(RrCellBroadcast, RandomBlocksNeverRestartNorOverrunTheStores) {
  CbRig rig;
  rig.listen({kId, kOtherId});
  std::mt19937 gen(7);
  for (int i = 0; i < 400; ++i) {
    Ph_SmscbDataInd_t d{};
    for (u8& o : d.Data) o = static_cast<u8>(gen());
    // Mostly cell-broadcast blocks with any sequence number, so that every path is taken.
    if (gen() % 4 != 0) d.Data[0] = static_cast<u8>(0x20 | (d.Data[0] & 0x1F));
    d.Bfi = gen() % 8 == 0;
    d.Arfcn = kCamped;
    d.SmscbSlotNumber = static_cast<u8>(gen());
    d.Scn = static_cast<u8>(gen());
    rig.rr(kL1, PH_SMSCB_DATA_IND, rr_rig::bytes_of(d));
  }
  rig.in_task([] {
    EXPECT_LE(s_rrm_SmscbControl.nb_smscb_store, RRM_SMSCB_MAX_STORE);
    EXPECT_LE(v_rrm_RequestSmscb.type_number, RRM_SMSCB_MAX_IDS);
  });
  rig.take(kL1);
  rig.take(kCellBroadcast);
}

}  // namespace
