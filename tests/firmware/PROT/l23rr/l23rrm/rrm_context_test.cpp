// Measurement contexts: for scripted cell lists, the exact PH_MULTI_CTX_REQ layer 1 receives
// (deletions, near cells made far, near cells strongest first, new far cells; length 4 + 4n),
// no request when nothing changes, the swaps of measurement updates (dedicated mode after two
// stronger measurements, idle and packet modes by 6 dB) and the refusals of wrong operations.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "l1a_prim.h"
#include "power_rig.h"
#include "rrm.h"
#include "rrm63ctx.h"

namespace {

constexpr std::uint8_t kL1 = 0, kGmm = 17;

struct Cell {
  u16 arfcn;
  u8 level;
  u8 state;
  u16 delay = 0;  // delay counter, seconds
};

class Rig : public power_rig::Rig {
 public:
  Rig() { settle(); }
  void in_task(std::function<void()> fn) {
    call_in(kGmm, std::move(fn));
    settle();
  }
  // The context requests layer 1 received: (ARFCN, CtxParam) pairs, with the length checked.
  std::vector<std::vector<std::pair<u16, u8>>> requests() const {
    std::vector<std::vector<std::pair<u16, u8>>> out;
    for (const auto& r : received()) {
      if (r.process != kL1 || r.type != PH_MULTI_CTX_REQ) continue;
      Ph_MultiCtxReq_t req;
      std::memset(&req, 0, sizeof req);
      std::memcpy(&req, r.full.data(), std::min(sizeof req, r.full.size()));
      EXPECT_EQ(r.length, 4u + 4u * req.NbOfCtx);
      EXPECT_EQ(req.NewCtx, 0);
      std::vector<std::pair<u16, u8>> v;
      for (u8 i = 0; i < req.NbOfCtx && i < L1_CTX_MAX; ++i)
        v.emplace_back(req.CtxInfo[i].Arfcn, req.CtxInfo[i].CtxParam);
      out.push_back(v);
    }
    return out;
  }
};

// The cell list: the camped cell (serving, level 40) first, then the given cells.
void SetCells(const std::vector<Cell>& cells, u8 camped_status = RRM_CAMPED_NORMAL) {
  for (T_cell_info& c : a_rrm_CellList) c = T_cell_info{};
  a_rrm_CellList[0].bcch_arfcn = 10;
  a_rrm_CellList[0].rx_level = 40;
  rrm_SetCellState(&a_rrm_CellList[0], RRM_STATE_SERVING);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    T_cell_info& c = a_rrm_CellList[i + 1];
    c.bcch_arfcn = cells[i].arfcn;
    c.rx_level = cells[i].level;
    c.timer_counters = cells[i].delay;
    rrm_SetCellState(&c, cells[i].state);
  }
  a_rrm_CellList[cells.size() + 1].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  v_rrm_CampedStatus = camped_status;
  v_rrm_MaxNearCellsCurrentPlmn = 6;
  v_rrm_ConfigFreqBand = 0x3B;
}

T_cell_info* Of(u16 arfcn) {
  for (T_cell_info& c : a_rrm_CellList) {
    if (c.bcch_arfcn == arfcn) return &c;
  }
  return nullptr;
}

using Req = std::vector<std::pair<u16, u8>>;

TEST(RrContexts, OneRequestInItsOrder) {
  Rig rig;
  SetCells({{20, 30, RRM_STATE_FAR},
            {21, 25, RRM_STATE_NEAR},
            {22, 20, RRM_STATE_FAR},
            {23, 45, RRM_STATE_NONE},
            {24, 35, RRM_STATE_FAR},
            {25, 12, RRM_STATE_NONE},
            {26, 5, RRM_STATE_NEAR}});
  rig.in_task([] {
    t_rrm_Context ctx;
    rrm63_65InitContext(&ctx);
    rrm63_35CreateFarCell(&ctx, Of(25), 1);   // new far
    rrm63_34CreateNearCell(&ctx, Of(22), 1);  // far made near, level 20
    rrm63_36RemoveFromContext(&ctx, Of(26));  // deleted
    rrm63_34CreateNearCell(&ctx, Of(23), 1);  // new near, level 45
    rrm63_35CreateFarCell(&ctx, Of(21), 1);   // near made far
    rrm63_34CreateNearCell(&ctx, Of(24), 1);  // far made near, level 35
    rrm63_30CreMultiCtxReq(&ctx);
  });
  const auto reqs = rig.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0], (Req{{26, RRM_CTX_DELETED},
                          {21, RRM_CTX_NEAR_TO_FAR},
                          {23, RRM_CTX_NEW_NEAR},
                          {24, RRM_CTX_FAR_TO_NEAR},
                          {22, RRM_CTX_FAR_TO_NEAR},
                          {25, RRM_CTX_NEW_FAR}}));
  EXPECT_EQ(rrm_CellState(Of(26)), RRM_STATE_NONE);
  EXPECT_EQ(rrm_CellState(Of(21)), RRM_STATE_FAR);
  EXPECT_EQ(rrm_BsicState(Of(21)), RRM_BSIC_DROPPED);
  EXPECT_EQ(rrm_CellState(Of(23)), RRM_STATE_NEAR);
  EXPECT_EQ(rrm_BsicState(Of(23)), RRM_BSIC_NEVER_SYNCHRONISED);
  EXPECT_EQ(Of(23)->sync_errs & 0x3F, 45);  // reference level raised to the level
  EXPECT_EQ(rrm_CellState(Of(25)), RRM_STATE_FAR);
  EXPECT_EQ(Of(25)->pcco_valid_timer, 10);
}

TEST(RrContexts, WrongOperationsAreRefusedAndAnEmptyRequestIsNotSent) {
  Rig rig;
  SetCells({{20, 30, RRM_STATE_FAR}, {21, 30, RRM_STATE_NONE}, {22, 30, RRM_STATE_NEAR}});
  rig.in_task([] {
    t_rrm_Context ctx;
    rrm63_65InitContext(&ctx);
    EXPECT_FALSE(rrm63_35CreateFarCell(&ctx, Of(20), 1));   // already far
    EXPECT_FALSE(rrm63_36RemoveFromContext(&ctx, Of(21)));  // in no context
    EXPECT_FALSE(rrm63_34CreateNearCell(&ctx, Of(22), 1));  // already an idle near cell
    rrm63_30CreMultiCtxReq(&ctx);
  });
  EXPECT_TRUE(rig.requests().empty());
  EXPECT_TRUE(rig.has_report(0x0C3F2300));
  EXPECT_TRUE(rig.has_report(0x0C3F2400));
  EXPECT_TRUE(rig.has_report(0x0C3F2200 + RRM_CTX_TYPE_NEAR));
  EXPECT_EQ(rrm_CellState(Of(20)), RRM_STATE_FAR);
  EXPECT_EQ(rrm_CellState(Of(21)), RRM_STATE_NONE);
}

// Six near cells at 30..35 and far cells; one measurement update of the given mode.
std::vector<Cell> SixNear(std::vector<Cell> far) {
  std::vector<Cell> v = {{20, 30, RRM_STATE_NEAR}, {21, 31, RRM_STATE_NEAR}, {22, 32, RRM_STATE_NEAR},
                         {23, 33, RRM_STATE_NEAR}, {24, 34, RRM_STATE_NEAR}, {25, 35, RRM_STATE_NEAR}};
  v.insert(v.end(), far.begin(), far.end());
  return v;
}

TEST(RrContexts, IdleAndPacketSwapsNeedSixDb) {
  const struct {
    u8 mode, camped_status, far_level;
    Req want;
  } cases[] = {
      {1, RRM_CAMPED_NORMAL, 35, {}},
      {1, RRM_CAMPED_NORMAL, 36, {{20, RRM_CTX_NEAR_TO_FAR}, {40, RRM_CTX_FAR_TO_NEAR}}},
      {2, RRM_CAMPED_PACKET_52, 36, {{20, RRM_CTX_NEAR_TO_FAR}, {40, RRM_CTX_FAR_TO_PACKET}}},
      {2, RRM_CAMPED_PACKET_52, 35, {}},
  };
  for (const auto& c : cases) {
    Rig rig;
    SetCells(SixNear({{40, c.far_level, RRM_STATE_FAR}, {41, 50, RRM_STATE_FAR, 10}}), c.camped_status);
    const u8 mode = c.mode;
    rig.in_task([mode] { rrm63_13UpdCtxMeasureInd(mode); });
    const auto reqs = rig.requests();
    if (c.want.empty()) {
      EXPECT_TRUE(reqs.empty()) << int(c.mode) << " " << int(c.far_level);  // no change, no request
    } else {
      ASSERT_EQ(reqs.size(), 1u) << int(c.mode) << " " << int(c.far_level);
      EXPECT_EQ(reqs[0], c.want);
      EXPECT_EQ(rrm_BsicState(Of(20)), RRM_BSIC_DROPPED);
      EXPECT_EQ(Of(20)->sync_errs & 0x3F, 15);  // reference raised by ceil(30 / 2)
    }
    EXPECT_EQ(rrm_CellState(Of(41)), RRM_STATE_FAR);  // delayed: never made near
  }
}

TEST(RrContexts, DedicatedSwapAfterTwoStrongerMeasurements) {
  Rig rig;
  SetCells(SixNear({{40, 31, RRM_STATE_FAR}}), RRM_DEDICATED_CONFIRMED);
  rig.in_task([] { rrm63_13UpdCtxMeasureInd(0); });
  EXPECT_TRUE(rig.requests().empty());
  rig.in_task([] { rrm63_13UpdCtxMeasureInd(0); });
  const auto reqs = rig.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0], (Req{{20, RRM_CTX_NEAR_TO_FAR}, {40, RRM_CTX_FAR_TO_NEAR}}));
  // The cell now far is not stronger than the weakest near cell (31): nothing more.
  rig.in_task([] { rrm63_13UpdCtxMeasureInd(0); });
  EXPECT_EQ(rig.requests().size(), 1u);
}

TEST(RrContexts, WeakNearCellsGiveWayToTheStrongestFarCells) {
  Rig rig;
  SetCells({{20, 1, RRM_STATE_NEAR},
            {21, 30, RRM_STATE_NEAR},
            {22, 0, RRM_STATE_NEAR},
            {30, 20, RRM_STATE_FAR},
            {31, 25, RRM_STATE_FAR},
            {32, 1, RRM_STATE_FAR},
            {33, 40, RRM_STATE_FAR, 30}});
  rig.in_task([] { rrm63_13UpdCtxMeasureInd(1); });
  const auto reqs = rig.requests();
  ASSERT_EQ(reqs.size(), 1u);
  // Both weak near cells become far; the free far cells of level 2 or more become near,
  // strongest first; the delayed and the too weak far cells stay far.
  EXPECT_EQ(
      reqs[0],
      (Req{
          {20, RRM_CTX_NEAR_TO_FAR}, {22, RRM_CTX_NEAR_TO_FAR}, {31, RRM_CTX_FAR_TO_NEAR}, {30, RRM_CTX_FAR_TO_NEAR}}));
  EXPECT_EQ(Of(20)->sync_errs & 0x3F, 2);  // reference 2 for a cell that became too weak
  EXPECT_EQ(rrm63_70NoOfNearCells(), 3);
  EXPECT_EQ(rrm63_52GetContextSize(), 7);
}

TEST(RrContexts, AtMostSixNearCells) {
  Rig rig;
  std::vector<Cell> far;
  for (u16 i = 0; i < 8; ++i) far.push_back({static_cast<u16>(30 + i), static_cast<u8>(10 + i), RRM_STATE_FAR});
  SetCells(far);
  rig.in_task([] { rrm63_13UpdCtxMeasureInd(1); });
  const auto reqs = rig.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0], (Req{{37, RRM_CTX_FAR_TO_NEAR},
                          {36, RRM_CTX_FAR_TO_NEAR},
                          {35, RRM_CTX_FAR_TO_NEAR},
                          {34, RRM_CTX_FAR_TO_NEAR},
                          {33, RRM_CTX_FAR_TO_NEAR},
                          {32, RRM_CTX_FAR_TO_NEAR}}));
  EXPECT_EQ(rrm63_70NoOfNearCells(), 6);
}

TEST(RrContexts, BadNearCellIsReplacedByTheStrongestFreeFarCell) {
  Rig rig;
  SetCells(SixNear({{40, 20, RRM_STATE_FAR}, {41, 25, RRM_STATE_FAR}, {42, 50, RRM_STATE_FAR, 60}}));
  rig.in_task([] { rrm63_07UpdCtxBadNearCell(23); });
  const auto reqs = rig.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0], (Req{{23, RRM_CTX_NEAR_TO_FAR}, {41, RRM_CTX_FAR_TO_NEAR}}));
  EXPECT_EQ(rrm_BsicState(Of(23)), RRM_BSIC_DROPPED);
  rig.in_task([] { rrm63_07UpdCtxBadNearCell(99); });  // not listed: reported, nothing sent
  EXPECT_TRUE(rig.has_report(0x0C3F0701));
  EXPECT_EQ(rig.requests().size(), 1u);
}

TEST(RrContexts, HandoverAndCellChangeTargets) {
  {
    // A far cell as the new serving cell with six near cells: the last near cell makes room.
    Rig rig;
    SetCells(SixNear({{40, 20, RRM_STATE_FAR}}), RRM_DEDICATED_CONFIRMED);
    rig.in_task([] { rrm63_03UpdCtxHandoOnNewServCell(Of(40)); });
    const auto reqs = rig.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0], (Req{{25, RRM_CTX_NEAR_TO_FAR}}));
    EXPECT_EQ(rrm_CellState(Of(40)), RRM_STATE_NEAR);
  }
  {
    Rig rig;
    SetCells({{20, 30, RRM_STATE_NEAR}, {40, 20, RRM_STATE_FAR}, {41, 20, RRM_STATE_NONE}, {42, 20, RRM_STATE_NONE}});
    Of(42)->rxlev_access_min = RRM_PLMN_SEARCH_CELL;
    u8 far = 9, near = 9, none = 9, plmn = 9;
    rig.in_task([&] {
      far = rrm63_14UpdCtxSynchCellChangeTargetCell(Of(40));
      near = rrm63_14UpdCtxSynchCellChangeTargetCell(Of(20));
      none = rrm63_14UpdCtxSynchCellChangeTargetCell(Of(41));
      plmn = rrm63_14UpdCtxSynchCellChangeTargetCell(Of(42));
    });
    EXPECT_EQ(far, 1);
    EXPECT_EQ(near, 1);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(plmn, 0);
    const auto reqs = rig.requests();
    ASSERT_EQ(reqs.size(), 1u);  // only the far target changed anything
    EXPECT_EQ(reqs[0], (Req{{40, RRM_CTX_FAR_TO_NEAR}}));
  }
}

}  // namespace

namespace {

// Limited service (the list in C2 order): a listed cell with its PLMN (decoded or not), C2 (the `c1` field) and BSIC
// state.
struct EmiCell {
  u16 arfcn;
  u8 level;
  u8 state;
  bool plmn_known;
  s16 c2;
  u16 delay = 0;
  u8 delay_level = 0;
};

void SetEmiCells(const std::vector<EmiCell>& cells) {
  std::vector<Cell> plain;
  for (const auto& c : cells) plain.push_back({c.arfcn, c.level, c.state, c.delay});
  SetCells(plain, RRM_CAMPED_LIMITED);
  for (const auto& c : cells) {
    T_cell_info* r = Of(c.arfcn);
    if (c.plmn_known) {
      const u8 lai[5] = {0x00, 0xF2, 0x10, 0x00, 0x01};  // 002-01
      std::memcpy(r->lai, lai, 5);
    }
    r->c1 = c.c2;
    r->ms_txpwr_max_cch = static_cast<u8>(c.delay_level << 5);
    rrm_SetBsicState(r, RRM_BSIC_SYNCHRONISED);
  }
  v_rrm_LastIdleCampedArfcn = RRM_NO_ARFCN;
}

// A measurement in limited service (mode 3) is served, never refused as an unknown mode: the
// delays of clearly better cells (C2 above the second synchronised near cell's C1 + 5) are reset,
// the two strongest free cells outside the near set become near, and beyond the first two near
// cells only those of a known PLMN stay (one of an unknown PLMN is deleted and forgotten).
TEST(RrContexts, LimitedServiceMeasurementKeepsTheStrongestCellsNear) {
  const struct {
    const char* name;
    std::vector<EmiCell> cells;
    Req want;
    std::vector<u16> gone;  // carriers no longer listed
  } cases[] = {
      {"delayed cell 6 dB better than the second near cell is freed and made near",
       {{20, 30, RRM_STATE_NEAR, true, 20},
        {30, 35, RRM_STATE_FAR, true, 21, 60, 0},
        {21, 25, RRM_STATE_NEAR, true, 15}},
       {{30, RRM_CTX_FAR_TO_NEAR}},
       {}},
      {"5 dB better is not enough: the delay stays, nothing changes",
       {{20, 30, RRM_STATE_NEAR, true, 20},
        {30, 35, RRM_STATE_FAR, true, 20, 60, 0},
        {21, 25, RRM_STATE_NEAR, true, 15}},
       {},
       {}},
      {"third near cell of an unknown PLMN is deleted and forgotten; a known one stays",
       {{20, 30, RRM_STATE_NEAR, true, 20},
        {21, 25, RRM_STATE_NEAR, true, 15},
        {22, 20, RRM_STATE_NEAR, true, 10},
        {23, 15, RRM_STATE_NEAR, false, 5}},
       {{23, RRM_CTX_DELETED}},
       {23}},
      {"an unknown-PLMN cell among the two strongest is kept",
       {{20, 30, RRM_STATE_NEAR, false, 20}, {21, 25, RRM_STATE_NEAR, true, 15}},
       {},
       {}},
      {"free cells outside the near set: only the two strongest are tried, weak ones stay far",
       {{30, 40, RRM_STATE_NONE, false, 0}, {31, 1, RRM_STATE_FAR, true, 0}, {32, 30, RRM_STATE_FAR, true, 0}},
       {{30, RRM_CTX_NEW_NEAR}, {32, RRM_CTX_FAR_TO_NEAR}},
       {}},
      {"a cell of another PLMN held for 1200 s is not made near",
       {{20, 30, RRM_STATE_NEAR, true, 20},
        {21, 25, RRM_STATE_NEAR, true, 15},
        {30, 35, RRM_STATE_FAR, true, 0, 1200, 4}},
       {},
       {}},
  };
  for (const auto& c : cases) {
    Rig rig;
    SetEmiCells(c.cells);
    rig.in_task([] { rrm63_13UpdCtxMeasureInd(3); });
    EXPECT_FALSE(rig.has_report(0x0C3F3B03)) << c.name;
    const auto reqs = rig.requests();
    if (c.want.empty()) {
      EXPECT_TRUE(reqs.empty()) << c.name;
    } else {
      ASSERT_EQ(reqs.size(), 1u) << c.name;
      EXPECT_EQ(reqs[0], c.want) << c.name;
    }
    for (u16 a : c.gone) EXPECT_EQ(Of(a), nullptr) << c.name;
    for (const auto& w : c.want) {
      if (w.second == RRM_CTX_DELETED) continue;
      ASSERT_NE(Of(w.first), nullptr) << c.name;
      EXPECT_EQ(rrm_CellState(Of(w.first)), RRM_STATE_NEAR) << c.name;
    }
  }
}

}  // namespace

namespace {

void IdleBa(std::initializer_list<u16> arfcns) {
  std::memset(&s_rrm_IdleBaCells, 0, sizeof s_rrm_IdleBaCells);
  s_rrm_IdleBaCells.v_Validity = 1;
  u8 i = 0;
  for (u16 a : arfcns) s_rrm_IdleBaCells.rf_nei_cell_channels[i++] = a;
  s_rrm_IdleBaCells.rf_nei_cell_channels[i] = RRM_NO_ARFCN;
}

// Carriers of the last power scan with their levels (none searched yet).
void PowerScan(const std::vector<std::pair<u16, u8>>& levels) {
  std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
  v_rrm_searched_cells_850 = v_rrm_searched_cells_900 = v_rrm_searched_cells_1800 = v_rrm_searched_cells_1900 = 0;
  for (const auto& [a, l] : levels) rrm51_34PutRxlevInLevelList(a, l, 4);
}

// A PLMN search while camped takes up to four carriers of the power scan that are not listed as
// PLMN-search near cells (strongest first), and the current PLMN keeps 6 - p near cells: those
// beyond become far cells. No candidate: no request, six near cells.
TEST(RrContexts, PlmnSearchCellsLeaveSixMinusPNearCells) {
  const struct {
    std::vector<std::pair<u16, u8>> candidates;
    u8 result, max_near;
    Req want;
  } cases[] = {
      {{}, 0, 6, {}},
      {{{60, 20}}, 1, 5, {{25, RRM_CTX_NEAR_TO_FAR}, {60, RRM_CTX_PLMN_SEARCH_NEAR}}},
      {{{60, 20}, {61, 25}, {62, 15}},
       1,
       3,
       {{23, RRM_CTX_NEAR_TO_FAR},
        {24, RRM_CTX_NEAR_TO_FAR},
        {25, RRM_CTX_NEAR_TO_FAR},
        {61, RRM_CTX_PLMN_SEARCH_NEAR},
        {60, RRM_CTX_PLMN_SEARCH_NEAR},
        {62, RRM_CTX_PLMN_SEARCH_NEAR}}},
      {{{60, 20}, {61, 25}, {62, 15}, {63, 30}, {64, 10}},  // at most four; the weakest stays
       1,
       2,
       {{22, RRM_CTX_NEAR_TO_FAR},
        {23, RRM_CTX_NEAR_TO_FAR},
        {24, RRM_CTX_NEAR_TO_FAR},
        {25, RRM_CTX_NEAR_TO_FAR},
        {63, RRM_CTX_PLMN_SEARCH_NEAR},
        {61, RRM_CTX_PLMN_SEARCH_NEAR},
        {60, RRM_CTX_PLMN_SEARCH_NEAR},
        {62, RRM_CTX_PLMN_SEARCH_NEAR}}},
  };
  for (const auto& c : cases) {
    Rig rig;
    SetCells(SixNear({}));
    IdleBa({20, 21, 22, 23, 24, 25});
    std::vector<std::pair<u16, u8>> scan = {{10, 40}, {20, 30}, {21, 31}, {22, 32}, {23, 33}, {24, 34}, {25, 35}};
    scan.insert(scan.end(), c.candidates.begin(), c.candidates.end());
    u8 result = 9;
    rig.in_task([&] {
      s_rrm_Flags.all_plmns_search = 1;
      PowerScan(scan);
      result = rrm63_02CreMultiCtxReq(14);
    });
    EXPECT_EQ(result, c.result) << c.candidates.size();
    EXPECT_EQ(v_rrm_MaxNearCellsCurrentPlmn, c.max_near) << c.candidates.size();
    const auto reqs = rig.requests();
    if (c.want.empty()) {
      EXPECT_TRUE(reqs.empty());
      continue;
    }
    ASSERT_EQ(reqs.size(), 1u) << c.candidates.size();
    EXPECT_EQ(reqs[0], c.want) << c.candidates.size();
    EXPECT_EQ(rrm63_70NoOfNearCells(), c.max_near);
    EXPECT_FALSE(rig.has_report(0x0C3F4200 + 20));  // the listed carriers are no candidates
  }
}

// The two ends of a search: event 16 drops every PLMN-search cell; event 17 keeps those of the
// idle BA list as near cells and drops the others (they leave the list); both give back six near
// cells.
TEST(RrContexts, SearchEndsDropOrKeepTheSearchCells) {
  for (const u8 event : {16, 17}) {
    Rig rig;
    SetCells({{20, 30, RRM_STATE_NEAR}, {21, 31, RRM_STATE_NEAR}});
    IdleBa({20, 21, 60});
    rig.in_task([] {
      s_rrm_Flags.all_plmns_search = 1;
      PowerScan({{60, 20}, {61, 25}});
      EXPECT_EQ(rrm63_02CreMultiCtxReq(14), 1);
      s_rrm_Flags.all_plmns_search = 0;
    });
    EXPECT_EQ(v_rrm_MaxNearCellsCurrentPlmn, 4);
    const u8 ev = event;
    rig.in_task([ev] { rrm63_02CreMultiCtxReq(ev); });
    const auto reqs = rig.requests();
    ASSERT_EQ(reqs.size(), 2u);
    if (event == 16) {
      EXPECT_EQ(reqs[1], (Req{{61, RRM_CTX_DELETED}, {60, RRM_CTX_DELETED}})) << "list order: 61 first by level";
      EXPECT_EQ(rrm_CellState(Of(60)), RRM_STATE_NONE);
    } else {
      EXPECT_EQ(reqs[1], (Req{{61, RRM_CTX_DELETED}}));
      EXPECT_EQ(rrm_CellState(Of(60)), RRM_STATE_NEAR);
      EXPECT_EQ(Of(61), nullptr);
    }
    EXPECT_FALSE(rrm63_41IsPlmnSearchCell(Of(60)));
    EXPECT_EQ(v_rrm_MaxNearCellsCurrentPlmn, 6);
  }
}

// A full cell list gives a record for a new carrier only from a victim outside every context: in
// limited service the last cell of an unknown PLMN or lower C2; camped normally only during a
// PLMN search (the weakest); not camped the first low-priority cell, else the weakest.
TEST(RrContexts, FullCellListVictims) {
  const struct {
    const char* name;
    u8 status;
    bool search;
    u16 victim;  // 0xFFFF: refused
  } cases[] = {
      {"limited service: the unknown PLMN's cell", RRM_CAMPED_LIMITED, false, 57},
      {"camped normally, no search: refused", RRM_CAMPED_NORMAL, false, RRM_NO_ARFCN},
      {"camped normally, searching: the weakest uncontexted cell", RRM_CAMPED_NORMAL, true, 55},
      {"not camped: the low-priority cell", RRM_NOT_CAMPED, false, 40},
  };
  for (const auto& c : cases) {
    Rig rig;
    std::vector<Cell> cells;
    for (u16 i = 0; i < 36; ++i) {
      // 20..25 near, the rest in no context; levels fall with the ARFCN, 55 the weakest of all.
      const u16 a = static_cast<u16>(20 + i);
      const u8 level = a == 55 ? 3 : static_cast<u8>(60 - i);
      cells.push_back({a, level, a <= 25 ? RRM_STATE_NEAR : RRM_STATE_NONE});
    }
    SetCells(cells, c.status);
    for (u16 i = 0; i < 36; ++i) {
      T_cell_info* r = Of(static_cast<u16>(20 + i));
      const u8 lai[5] = {0x00, 0xF2, 0x10, 0x00, 0x01};
      if (r->bcch_arfcn != 57) std::memcpy(r->lai, lai, 5);
      r->c1 = 30;
    }
    Of(40)->cell_bar_qualify = 1;
    if (c.status == RRM_NOT_CAMPED) p_rrm_CampedCellPtr = nullptr;
    T_cell_info* rec = nullptr;
    const bool search = c.search;
    const u16 victim_level_ref = c.victim;
    rig.in_task([&] {
      s_rrm_Flags.all_plmns_search = search ? 1 : 0;
      v_rrm_LastIdleCampedArfcn = RRM_NO_ARFCN;
      rec = rrm63_67InitCellListPointer(900);
    });
    if (victim_level_ref == RRM_NO_ARFCN) {
      EXPECT_EQ(rec, nullptr) << c.name;
      EXPECT_TRUE(rig.has_report(0x0C3F4300)) << c.name;
      continue;
    }
    ASSERT_NE(rec, nullptr) << c.name;
    EXPECT_EQ(rec->bcch_arfcn, 900) << c.name;
    EXPECT_EQ(Of(c.victim), nullptr) << c.name;  // its record now holds the new carrier
    EXPECT_EQ(rrm63_70NoOfNearCells(), 6) << c.name;
  }
}

}  // namespace

namespace {

// Limited service, a near cell's PLMN has become known (event 10): the two best synchronised near
// cells stay; a cell that is not among them gives way to a clearly better cell outside the near
// set (freed from its delay), a top cell beyond two synchronised ones makes the weakest give way, a
// barred top cell (CELL_BAR_QUALIFY 0) gives way to a free cell of an unknown PLMN. The cell that
// gives way is deleted and held back 1200 s (another PLMN) with delay level 4.
TEST(RrContexts, LimitedServiceNearCellChangeKeepsTheTwoBestCells) {
  const struct {
    const char* name;
    std::vector<EmiCell> cells;
    u16 indication;
    u16 unsynchronised;  // a near cell whose BSIC is not decoded yet (0: none)
    u16 barred;          // a near cell barred with CELL_BAR_QUALIFY 0 (0: none)
    u16 candidate;       // a far cell of an unknown PLMN marked as candidate (0: none)
    Req want;
    u16 dropped;
  } cases[] = {
      {"one synchronised near cell: the undecoded one gives way to the better free cell",
       {{30, 35, RRM_STATE_FAR, true, 30, 60, 0},
        {25, 28, RRM_STATE_NEAR, true, 10},
        {20, 30, RRM_STATE_NEAR, true, 20}},
       25,
       25,
       0,
       0,
       {{25, RRM_CTX_DELETED}, {30, RRM_CTX_FAR_TO_NEAR}},
       25},
      {"three synchronised near cells: a top cell makes the weakest give way",
       {{20, 30, RRM_STATE_NEAR, true, 30}, {21, 25, RRM_STATE_NEAR, true, 25}, {22, 10, RRM_STATE_NEAR, true, 20}},
       20,
       0,
       0,
       0,
       {{22, RRM_CTX_DELETED}},
       22},
      {"a suitable top cell among two is kept: no request",
       {{20, 30, RRM_STATE_NEAR, true, 30}, {21, 25, RRM_STATE_NEAR, true, 25}},
       20,
       0,
       0,
       0,
       {},
       0},
      {"a barred top cell gives way to the free candidate of an unknown PLMN",
       {{20, 30, RRM_STATE_NEAR, true, 30}, {21, 25, RRM_STATE_NEAR, true, 25}, {40, 20, RRM_STATE_FAR, false, 5}},
       20,
       0,
       20,
       40,
       {{20, RRM_CTX_DELETED}, {40, RRM_CTX_FAR_TO_NEAR}},
       20},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.in_task([&c] {
      SetEmiCells(c.cells);
      std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
      if (c.unsynchronised != 0) rrm_SetBsicState(Of(c.unsynchronised), RRM_BSIC_NEVER_SYNCHRONISED);
      if (c.barred != 0) Of(c.barred)->flags |= RRM_CELL_BARRED;
      if (c.candidate != 0) Of(c.candidate)->flags |= RRM_FLAG_FAR_CANDIDATE;
      rrm63_12UpdCtxEmiChangeNearCell(c.indication);
    });
    const auto reqs = rig.requests();
    if (c.want.empty()) {
      EXPECT_TRUE(reqs.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(reqs.size(), 1u) << c.name;
    EXPECT_EQ(reqs[0], c.want) << c.name;
    const T_cell_info* d = Of(c.dropped);
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_EQ(rrm_BsicState(d), RRM_BSIC_DROPPED) << c.name;
    EXPECT_EQ(d->timer_counters, 1200) << c.name;
    EXPECT_EQ(d->ms_txpwr_max_cch >> 5, 4) << c.name;
  }
}

}  // namespace

namespace {

// Dedicated mode (measurement mode 0) on a multiband handset: MULTIBAND_REPORTING of the stored
// SI5ter asks for that many near cells in the other bands. With MBR 1 and six 900 near cells the
// weakest 900 cell gives way to the strongest eligible DCS far cell, though weaker; with MBR 0
// nothing changes.
TEST(RrContexts, MultibandReportingKeepsNearCellsInTheOtherBand) {
  const struct {
    const char* name;
    u8 mbr;
    u8 dcs_state;
    Req want;
  } cases[] = {
      {"MBR 1: one near cell in the other band",
       1,
       RRM_STATE_FAR,
       {{70, RRM_CTX_NEAR_TO_FAR}, {600, RRM_CTX_FAR_TO_NEAR}}},
      {"MBR 0: the strongest cells", 0, RRM_STATE_FAR, {}},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.in_task([&c] {
      SetCells({{20, 40, RRM_STATE_NEAR},
                {30, 38, RRM_STATE_NEAR},
                {40, 36, RRM_STATE_NEAR},
                {50, 34, RRM_STATE_NEAR},
                {60, 32, RRM_STATE_NEAR},
                {70, 30, RRM_STATE_NEAR},
                {600, 20, c.dcs_state}},
               RRM_DEDICATED_CONFIRMED);
      for (T_cell_info& cell : a_rrm_CellList) {
        if (cell.bcch_arfcn == RRM_NO_ARFCN) break;
        if (rrm_CellState(&cell) == RRM_STATE_NEAR) rrm_SetBsicState(&cell, RRM_BSIC_SYNCHRONISED);
      }
      v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;
      std::memset(&s_rrm_DedicatedBaCells, 0, sizeof s_rrm_DedicatedBaCells);
      s_rrm_DedicatedBaCells.v_Validity = 1;
      s_rrm_DedicatedBaCells.v_StateSI = 1;
      s_rrm_DedicatedBaCells.v_StateSITer = 1;
      u8* ter = a_rrm_CampedSysinfo[RRM_ROW_SI2TER];
      std::memset(ter, 0, RRM_SI_ROW_LEN);
      ter[0] = 0x49;
      ter[1] = 0x06;
      ter[2] = RRM_MT_SI5TER;
      ter[3] = static_cast<u8>(0x8E | c.mbr << 5);  // neighbour cell description 2, MULTIBAND_REPORTING
      rrm63_13UpdCtxMeasureInd(0);
    });
    const auto reqs = rig.requests();
    if (c.want.empty()) {
      EXPECT_TRUE(reqs.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(reqs.size(), 1u) << c.name;
    EXPECT_EQ(reqs[0], c.want) << c.name;
    EXPECT_EQ(rrm_CellState(Of(600)), RRM_STATE_NEAR) << c.name;
    EXPECT_EQ(rrm_CellState(Of(70)), RRM_STATE_FAR) << c.name;
  }
}

}  // namespace
