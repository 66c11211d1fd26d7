// NAND translation layer on the chip model: layout, transactions, recovery from
// a cut map write, mapping across the moving areas, and wear levelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "nand_rig.h"
#include "nftl.h"

namespace {

using nand_rig::Rig;

std::array<u8, 512> sector_data(u32 sector, unsigned version) {
  std::array<u8, 512> d{};
  for (unsigned i = 0; i < d.size(); ++i) d[i] = static_cast<u8>(sector * 31 + version * 7 + i);
  return d;
}

class FtlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ftl_format(0), FTL_OK);
    ASSERT_EQ(ftl_open(0), FTL_OK);
  }
  void reopen() {
    rig.power_on();
    ASSERT_EQ(ftl_open(0), FTL_OK);
  }
  bool holds(u32 sector, unsigned version) {
    std::array<u8, 512> b{};
    return ftl_read(0, sector, b.data()) == FTL_OK && b == sector_data(sector, version);
  }
  int put(u32 sector, unsigned version) { return ftl_write(0, sector, sector_data(sector, version).data()); }
  Rig rig;
};

TEST_F(FtlTest, FormatLaysOutMastersMapAreasAndRing) {
  const FTL_CONFIG_T* c = ftl_Config(0);
  EXPECT_EQ(c->MasterBlock, 0);
  EXPECT_EQ(c->MasterBlock2, 1);
  EXPECT_EQ(c->L1MapAreaStart, 2);
  EXPECT_EQ(c->DataAltL2MapAreaStart, 5);
  EXPECT_EQ(c->DataSize, 1968);  // 2,008 blocks
  EXPECT_EQ(c->AltSize, 32);
  EXPECT_EQ(c->L2MapSize, 3);
  EXPECT_EQ(c->DataAltL2MapAreaSize, 1968 + 32 + 3);
  EXPECT_EQ(c->ReservedAreaStart, 2008);
  FTL_STAT st{};
  ASSERT_EQ(ftl_stat(0, &st), FTL_OK);
  EXPECT_EQ(st.NumSector, 62976u);
  EXPECT_EQ(st.Pagesize, 512u);
  EXPECT_EQ(st.Blocksize, 16384u);
  // The configuration page in both masters: flag, magic, completion flags.
  for (unsigned b : {0u, 1u}) {
    const auto p = rig.chip.page(b * 32);
    EXPECT_EQ(p[0] << 8 | p[1], 0x3FFF);
    EXPECT_EQ(static_cast<u32>(p[4] << 24 | p[5] << 16 | p[6] << 8 | p[7]), 0x20031229u);
    EXPECT_EQ(p[515], 0x3F);
    EXPECT_EQ(p[516], 0xFF);
  }
  const MAP_PAGE_T* m = ftl_MapPage(0);
  EXPECT_EQ(m->L2_map_start, 1968 + 32);
  EXPECT_EQ(m->DataFirstHalfSize, 1968);
  EXPECT_EQ(m->AltStart, 1968);
  EXPECT_EQ(ftl_open(0), FTL_ALREADY_OPEN);
}

TEST_F(FtlTest, CommittedWritesSurvivePowerLossUncommittedOnesDoNot) {
  ASSERT_EQ(ftl_begin_tr(0, 2), FTL_OK);
  ASSERT_EQ(put(5, 1), FTL_OK);
  ASSERT_EQ(put(40, 1), FTL_OK);
  EXPECT_TRUE(holds(5, 1));
  ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
  ASSERT_EQ(ftl_begin_tr(0, 1), FTL_OK);
  ASSERT_EQ(put(5, 2), FTL_OK);
  EXPECT_TRUE(holds(5, 2));
  reopen();  // no commit: the old version
  EXPECT_TRUE(holds(5, 1));
  EXPECT_TRUE(holds(40, 1));
  std::array<u8, 512> b{};
  ASSERT_EQ(ftl_read(0, 6, b.data()), FTL_OK);  // never written: erased
  EXPECT_EQ(b[0], 0xFF);
  EXPECT_EQ(ftl_read(0, 62976, b.data()), FTL_RANGE);
  EXPECT_EQ(ftl_write(0, 62976, b.data()), FTL_RANGE);
}

TEST_F(FtlTest, PageRewrittenInOneTransactionReadsNewest) {
  ASSERT_EQ(ftl_begin_tr(0, 1), FTL_OK);
  for (unsigned v = 1; v <= 4; ++v) {
    ASSERT_EQ(put(70, v), FTL_OK);
    ASSERT_EQ(put(71, v), FTL_OK);
    EXPECT_TRUE(holds(70, v));
    EXPECT_TRUE(holds(71, v));
  }
  ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
  reopen();
  EXPECT_TRUE(holds(70, 4));
  EXPECT_TRUE(holds(71, 4));
  // A block rewritten again (it sits in the alternate area): back to its data block.
  ASSERT_EQ(ftl_begin_tr(0, 1), FTL_OK);
  ASSERT_EQ(put(70, 5), FTL_OK);
  ASSERT_EQ(put(70, 6), FTL_OK);
  ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
  reopen();
  EXPECT_TRUE(holds(70, 6));
  EXPECT_TRUE(holds(71, 4));
}

TEST_F(FtlTest, TransactionLimits) {
  EXPECT_EQ(ftl_commit_tr(0), FTL_NO_TR);
  EXPECT_EQ(ftl_begin_tr(0, 32), FTL_TR_SIZE);
  ASSERT_EQ(ftl_begin_tr(0, 0), FTL_OK);
  EXPECT_EQ(ftl_q_max_write(0), 31);
  for (u32 b = 0; b < 31; ++b) ASSERT_EQ(put(b * 32, 1), FTL_OK) << b;  // AltSize - 1 entries
  EXPECT_EQ(ftl_q_max_write(0), 0);
  EXPECT_EQ(put(31 * 32, 1), FTL_TR_FULL);
  EXPECT_EQ(put(0, 2), FTL_OK);  // a block already in the transaction
  ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
  reopen();
  for (u32 b = 1; b < 31; ++b) EXPECT_TRUE(holds(b * 32, 1));
  EXPECT_TRUE(holds(0, 2));
}

// A power loss between the two programs of a map page leaves the page with
// Flag2 0x7F 0xFF: it is ignored and the previous map used.
TEST_F(FtlTest, MapPageCutBetweenItsTwoProgramsIsIgnored) {
  ASSERT_EQ(ftl_begin_tr(0, 1), FTL_OK);
  ASSERT_EQ(put(100, 1), FTL_OK);
  ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
  const auto before = rig.chip.image();
  // Count the operations of the next commit; its last two program the map page.
  const std::uint64_t start = rig.chip.operations();
  ASSERT_EQ(ftl_begin_tr(0, 1), FTL_OK);
  ASSERT_EQ(put(100, 2), FTL_OK);
  ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
  const std::uint64_t n = rig.chip.operations() - start;
  for (const auto effect : {board::NandFlash::CutEffect::kComplete, board::NandFlash::CutEffect::kNone}) {
    // The same state as before that commit, RAM included: format, open, first commit again.
    rig.chip.set_image({});
    rig.power_on();
    ASSERT_EQ(ftl_format(0), FTL_OK);
    ASSERT_EQ(ftl_open(0), FTL_OK);
    ASSERT_EQ(ftl_begin_tr(0, 1), FTL_OK);
    ASSERT_EQ(put(100, 1), FTL_OK);
    ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
    ASSERT_TRUE(rig.chip.image().blocks == before.blocks);
    rig.cut_at(n, effect);
    try {
      ASSERT_EQ(ftl_begin_tr(0, 1), FTL_OK);
      ASSERT_EQ(put(100, 2), FTL_OK);
      ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
      FAIL() << "no cut";
    } catch (const nand_rig::PowerCut&) {
    }
    reopen();
    // Complete second program: the new map; none of it: Flag2 stays 0x7F 0xFF, the old map.
    EXPECT_TRUE(holds(100, effect == board::NandFlash::CutEffect::kComplete ? 2 : 1)) << static_cast<int>(effect);
  }
}

// Rewriting one sector thousands of times: without levelling its block would
// take one erase in two commits; the exchange (triggers 5, 10, 30, 70, 100,
// 250) and the moving areas keep every block near 250 at most, and every
// other sector keeps its contents through the moves.
TEST_F(FtlTest, WearLevellingBoundsEraseCountsAndKeepsTheMapping) {
  const std::vector<u32> cold = {1 * 32, 2 * 32 + 5, 500 * 32 + 31, 1000 * 32, 1967 * 32 + 1, 1966 * 32};
  ASSERT_EQ(ftl_begin_tr(0, 6), FTL_OK);
  for (u32 s : cold) ASSERT_EQ(put(s, 1), FTL_OK);
  ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
  rig.chip.reset_erase_counts();
  constexpr unsigned kRewrites = 4000;
  std::vector<u32> homes;
  for (unsigned v = 1; v <= kRewrites; ++v) {
    ASSERT_EQ(ftl_begin_tr(0, 1), FTL_OK);
    ASSERT_EQ(put(3, v), FTL_OK);
    ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
    if (v % 100 == 0) homes.push_back(ftl_PhysicalOf(0, 0));
  }
  const auto& counts = rig.chip.erase_counts();
  const std::uint32_t max = *std::max_element(counts.begin(), counts.end());
  std::uint64_t total = 0;
  for (auto c : counts) total += c;
  EXPECT_GE(total, kRewrites);  // every commit erased at least one block
  EXPECT_LE(max, 260u);
  std::sort(homes.begin(), homes.end());
  EXPECT_GE(std::unique(homes.begin(), homes.end()) - homes.begin(), 5);  // the hot block moved about
  EXPECT_TRUE(holds(3, kRewrites));
  for (u32 s : cold) EXPECT_TRUE(holds(s, 1)) << s;
  reopen();
  EXPECT_TRUE(holds(3, kRewrites));
  for (u32 s : cold) EXPECT_TRUE(holds(s, 1)) << s;
}

TEST_F(FtlTest, MapDestroyReleasesTheAlternateSlotWithoutCopying) {
  ASSERT_EQ(ftl_begin_tr(0, 1), FTL_OK);
  ASSERT_EQ(put(64, 1), FTL_OK);
  ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
  const MAP_PAGE_T* m = ftl_MapPage(0);
  auto in_alt = [&] { return std::count(m->alt_map_tbl, m->alt_map_tbl + 32, 2) == 1; };
  ASSERT_TRUE(in_alt());  // block 2 entered the alternate area
  ASSERT_EQ(ftl_begin_tr(0, 1), FTL_OK);
  ASSERT_EQ(ftl_mapdestroy(0, 64), FTL_OK);
  ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
  EXPECT_FALSE(in_alt());
  // Direct writing: the block's data block takes each page once in place.
  ASSERT_EQ(ftl_write_inplace(0, 96), FTL_OK);
  ASSERT_EQ(put(96, 1), FTL_OK);
  EXPECT_TRUE(holds(96, 1));
  EXPECT_EQ(ftl_erase(0, 97), FTL_RANGE);  // not on a block boundary
  u32 phys = 0;
  ASSERT_EQ(ftl_query_phyblockno(0, 3, &phys), FTL_OK);
  EXPECT_EQ(phys, 5u + 3u);  // ring start + the block
}

TEST_F(FtlTest, LogWordsReachTheFlashWithTheCommit) {
  ftl_setlog(0, 0, 0x12345678);
  ftl_setlog(0, 1, 7);
  EXPECT_EQ(ftl_getlog(0, 0), 0x12345678u);
  reopen();
  EXPECT_EQ(ftl_getlog(0, 0), 0xFFFFFFFFu);  // not committed
  ftl_setlog(0, 0, 0x12345678);
  ftl_clearlog(0, 1);
  ASSERT_EQ(ftl_begin_tr(0, 0), FTL_OK);
  ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
  reopen();
  EXPECT_EQ(ftl_getlog(0, 0), 0x12345678u);
  EXPECT_EQ(ftl_getlog(0, 1), 0xFFFFFFFFu);
}

TEST(FtlOpen, BlankChipHasNoMap) {
  Rig rig;
  EXPECT_EQ(ftl_open(0), FTL_NO_MAP);
}

}  // namespace

namespace {

// A power cut at every operation of a run of commits that trigger block
// exchanges (the first triggers are 5 and 10 erases) with data in the blocks
// taken as partners: after each, the hot sector holds the version committed
// last or the one being committed, and every other sector its contents.
TEST(FtlPowerCut, CutsDuringExchangesLoseNothing) {
  Rig rig;
  ASSERT_EQ(ftl_format(0), FTL_OK);
  ASSERT_EQ(ftl_open(0), FTL_OK);
  std::vector<u32> cold;
  for (u32 b = 1; b <= 12; ++b) cold.push_back(b * 32 + b);
  auto put = [](u32 sector, unsigned v) { return ftl_write(0, sector, sector_data(sector, v).data()); };
  auto holds = [](u32 sector, unsigned v) {
    std::array<u8, 512> b{};
    return ftl_read(0, sector, b.data()) == FTL_OK && b == sector_data(sector, v);
  };
  // Written twice: the first commit puts the blocks in alternate slots, the
  // second back into their data blocks, where the exchange takes its partners.
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_EQ(ftl_begin_tr(0, 12), FTL_OK);
    for (u32 s : cold) ASSERT_EQ(put(s, 1), FTL_OK);
    ASSERT_EQ(ftl_commit_tr(0), FTL_OK);
  }
  ASSERT_EQ(ftl_close(0), FTL_OK);
  const auto base = rig.chip.image();
  constexpr unsigned kCommits = 30;
  auto run = [&](std::vector<std::uint64_t>* ends) {
    const std::uint64_t start = rig.chip.operations();
    EXPECT_EQ(ftl_open(0), FTL_OK);
    if (ends) ends->push_back(rig.chip.operations() - start);
    for (unsigned v = 1; v <= kCommits; ++v) {
      EXPECT_EQ(ftl_begin_tr(0, 1), FTL_OK);
      EXPECT_EQ(put(0, v), FTL_OK);
      EXPECT_EQ(ftl_commit_tr(0), FTL_OK);
      if (ends) ends->push_back(rig.chip.operations() - start);
    }
  };
  std::vector<std::uint64_t> ends;
  rig.power_on();
  rig.chip.reset_erase_counts();
  run(&ends);
  // The hot block's writes went over to its partner, data block 1 (block 6 after
  // the masters and L1 blocks), which this run would otherwise never erase; the
  // area shift that followed took the pair apart again.
  ASSERT_GE(rig.chip.erase_counts()[6], 3u);
  for (std::uint64_t cut = 1; cut <= ends.back(); ++cut) {
    rig.chip.set_image(base);
    rig.power_on();
    rig.cut_at(cut, cut % 2 ? board::NandFlash::CutEffect::kPartial : board::NandFlash::CutEffect::kComplete);
    try {
      run(nullptr);
      FAIL() << "no cut at " << cut;
    } catch (const nand_rig::PowerCut&) {
    }
    // Commit k was under way (0: the open).
    const unsigned k = static_cast<unsigned>(std::lower_bound(ends.begin(), ends.end(), cut) - ends.begin());
    rig.power_on();
    ASSERT_EQ(ftl_open(0), FTL_OK) << cut;
    if (k > 0) {
      ASSERT_TRUE(holds(0, k) || k == 1 || holds(0, k - 1)) << "cut " << cut << " in commit " << k;
    }
    for (u32 s : cold) ASSERT_TRUE(holds(s, 1)) << "cut " << cut << " in commit " << k << ": sector " << s;
  }
}

}  // namespace
