// Parameter store core: virgin flash, save and restart, compaction, defaults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "din3def.h"
#include "store_rig.h"

namespace {

using namespace rig;

TEST(Store, VirginFlashIsFormattedWithDefaults) {
  boot();
  for (int n = 0; n < 4; ++n) EXPECT_NE(a_DefineSector[n].v_AddressBeginSector, HFD_NONE);
  EXPECT_NE(a_EraseSector[0], HFD_NONE);
  // Telling defaults.
  const std::uint8_t* mcc = hfd2_30ReadBlockNameInRamImage(0x0F3C);
  ASSERT_NE(mcc, nullptr);
  EXPECT_EQ(mcc[0], 0xFF);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F4D)[0], 0x11);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0A0B)[0], 0x7F);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x1608)[0], 63);
  // Call-list default in flash: header {0xDD, 1, 2648, "1234"} then erased bytes.
  std::uint32_t cl = hfd2_15ConversionSection(12);
  EXPECT_EQ(dfd0_ReadWord(cl), 0xDD010A58u);
  EXPECT_EQ(dfd0_ReadWord(cl + 4), HEE_SIGNATURE);
  EXPECT_EQ(hfd3_6FlashChecksum(cl, 2648), 0xDD);
  // A second start finds every section valid and writes nothing.
  auto ops = flash().operations();
  boot();
  EXPECT_EQ(flash().operations(), ops);
  for (std::uint8_t s = 1; s < 29; ++s) {
    if (s != 8) {
      EXPECT_EQ(hee0_43ReadStatus(s), HEE_STATUS_VALID) << int(s);
    }
  }
}

TEST(Store, SaveReadBackAndRestart) {
  boot();
  const std::uint8_t cost[4] = {1, 2, 3, 4};
  save(0x0F0D, cost);  // a u32 counter
  const char ext[13] = "ABCDEFGHIJKL";
  save(0x0F2B, ext);  // 13-byte record: neighbours untouched
  const std::uint8_t whole_before = hfd2_30ReadBlockNameInRamImage(0x0F2C)[0];
  const std::uint8_t alarm[24] = {9, 9, 9};
  save(0x1905, alarm);
  flush();
  EXPECT_FALSE(hfd1_42AnyDirty());
  std::memset(a_hee_RamSection[15], 0, hee_SectionSize(15));  // forget RAM
  boot();
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x0F0D), cost, 4), 0);
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x0F2B), ext, 13), 0);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F2C)[0], whole_before);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x1905)[0], 9);
}

TEST(Store, TenSavesGiveOneCopy) {
  boot();
  std::uint32_t free_before = hfd3_FreeSize(2);
  for (std::uint8_t i = 0; i < 10; ++i) {
    std::uint8_t v[4] = {0, 0, 0, i};
    save(0x1503, v);
  }
  flush();
  EXPECT_EQ(free_before - hfd3_FreeSize(2), hee_SectionSize(21) + 4u);
}

TEST(Store, CompactionKeepsNewestOfEveryBlock) {
  boot();
  std::uint8_t imei[24] = {};
  for (int i = 0; i < 24; ++i) imei[i] = static_cast<std::uint8_t>(i);
  // A whole-section save carries its own header: version 1, size 24, "1234".
  const std::uint8_t header[8] = {0, 1, 0, 24, '1', '2', '3', '4'};
  std::memcpy(imei, header, sizeof header);
  // The whole IMEI section saved once, then section 5's block over and over
  // until the sector has been compacted.
  std::uint8_t pa = 0;
  save(0x0100, imei);
  flush();
  std::uint32_t begin = a_DefineSector[1].v_AddressBeginSector;
  int saves = 0;
  while (a_DefineSector[1].v_AddressBeginSector == begin && saves < 1000) {
    pa = static_cast<std::uint8_t>(pa + 1);
    save(0x0501, &pa);
    flush();
    ++saves;
  }
  ASSERT_NE(a_DefineSector[1].v_AddressBeginSector, begin);
  // One base copy per section afterwards.
  std::uint32_t used = 4;
  for (int i = 0; a_SectionInSector[1][i] != 0xFF; ++i) used += hee_SectionSize(a_SectionInSector[1][i]) + 4u;
  EXPECT_EQ(hfd3_FreeSize(1), 0x10000u - used);
  boot();
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0501)[0], pa);
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x0100) + 8, imei + 8, 16), 0);
  EXPECT_EQ(dfd0_ReadHalf(a_DefineSector[1].v_AddressBeginSector), 0x0001);
}

}  // namespace

namespace {

using namespace rig;

// Copies of a section in its chain, oldest first.
std::vector<std::uint32_t> chain(std::uint8_t s) {
  std::vector<std::uint32_t> c;
  std::uint16_t size = hee_SectionSize(s);
  std::uint32_t base = a_DefineSector[a_SectionToSector[s]].v_AddressBeginSector + 4;
  for (int i = 0; a_SectionInSector[a_SectionToSector[s]][i] != s; ++i)
    base += hee_SectionSize(a_SectionInSector[a_SectionToSector[s]][i]) + 4u;
  for (std::uint32_t a = base;;) {
    c.push_back(a);
    std::uint32_t link = dfd0_ReadWord(a + size);
    if (link == 0xFFFFFFFF || (link & 0x1FFFFFFF) == 0x1FFFFFFF) break;
    a = link;
  }
  return c;
}

TEST(StoreFailure, ProgramFailureOnAppendIsRecoveredByCompaction) {
  boot();
  const std::uint8_t keep[4] = {7, 7, 7, 7};
  save(0x1504, keep);
  flush();
  std::uint32_t begin = a_DefineSector[2].v_AddressBeginSector;
  const std::uint8_t v[4] = {1, 2, 3, 4};
  save(0x1503, v);
  flash().inject_failure_at(3);  // link marked (2 halfwords), then the first halfword of the copy fails
  flush();
  EXPECT_NE(a_DefineSector[2].v_AddressBeginSector, begin);  // compacted into the spare
  EXPECT_EQ(a_EraseSector[0], begin);                        // the old sector is the spare now
  EXPECT_TRUE(dfd0_ReadWord(begin) == 0xFFFFFFFF);           // and erased
  boot();
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1503), v, 4), 0);
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1504), keep, 4), 0);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0A0B)[1], 0xFF);  // other sections of the sector unchanged
}

TEST(StoreFailure, FailureDuringRecoveryRestartsWithTheOldContent) {
  boot();
  const std::uint8_t old[4] = {9, 9, 9, 9};
  save(0x1503, old);
  flush();
  const std::uint8_t v[4] = {1, 2, 3, 4};
  save(0x1503, v);
  // The append fails, and so does the compaction that recovers it: broken flash.
  flash().inject_stuck_word(a_DefineSector[2].v_AddressFreeSector);
  flash().inject_stuck_word(a_EraseSector[0]);
  EXPECT_THROW(flush(), Blocking);
  EXPECT_EQ(v_din_ErrorCode, HFD_ERR_MANAGE);
  flash().clear_stuck_words();
  boot();
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1503), old, 4), 0);
}

TEST(StoreFailure, BlockSpliceAtOddOffsetKeepsTheChecksumRight) {
  boot();
  // Block 0x0A03 (13 bytes at offset 240) and 0x0A04 (1 byte at 253).
  const std::uint8_t name[13] = {'O', 'P', 'E', 'R', 'A', 'T', 'O', 'R', 'N', 'A', 'M', 'E', '!'};
  std::uint32_t old = hfd4_0SaveError(2, 0x0A03, name);
  ASSERT_NE(old, HFD_NONE);
  dfd0_4StartAndCheckEraseBlock(old);
  ASSERT_EQ(hfd3_4PromoteSector(2), DFD_OK);
  std::uint32_t v = a_AddressValidSection[10];
  EXPECT_EQ(hfd3_6FlashChecksum(v, 544), dfd0_ReadByte(v));
  for (int i = 0; i < 13; ++i) EXPECT_EQ(dfd0_ReadByte(v + 240 + i), name[i]);
  boot();
  EXPECT_EQ(hee0_43ReadStatus(10), HEE_STATUS_VALID);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0A03)[12], '!');
}

// ---- Bad input -----------------------------------------------------------------

TEST(StoreBadInput, CorruptSectorHeaderKeepsTheData) {
  boot();
  const std::uint8_t v[4] = {4, 3, 2, 1};
  save(0x1503, v);
  flush();
  std::uint32_t begin = a_DefineSector[2].v_AddressBeginSector;
  flash().poke16(begin, 0x5A02);  // state word damaged
  boot();
  EXPECT_EQ(din3ErrorCode, HFD_ERR_SECTOR_ADOPTED + 2);
  EXPECT_NE(a_DefineSector[2].v_AddressBeginSector, begin);  // rebuilt with a sound header
  EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1503), v, 4), 0);
  EXPECT_EQ(dfd0_ReadHalf(a_DefineSector[2].v_AddressBeginSector), 0x0002);
}

TEST(StoreBadInput, DamagedNewestCopyFallsBackToTheOlderOne) {
  struct Case {
    const char* what;
    std::uint32_t offset;  // byte of the newest copy to damage
    std::uint32_t report;
  };
  const Case cases[] = {
      {"checksum", 20, HFD_ERR_OLDER_COPY_KEPT + 21},  // a data byte changed
      {"length", 3, HFD_ERR_OLDER_COPY_KEPT + 21},     // size field changed
  };
  for (const Case& c : cases) {
    flash().erase_all();
    boot();
    const std::uint8_t a[4] = {1, 1, 1, 1}, b[4] = {2, 2, 2, 2};
    save(0x1503, a);
    flush();
    save(0x1503, b);
    flush();
    std::uint32_t newest = chain(21).back();
    std::uint32_t half = (newest + c.offset) & ~1u;
    flash().poke16(half, flash().peek16(half) ^ 0x0404);
    boot();
    EXPECT_EQ(din3ErrorCode, c.report) << c.what;
    EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1503), a, 4), 0) << c.what;
    EXPECT_EQ(hee0_43ReadStatus(21), HEE_STATUS_VALID) << c.what;
    EXPECT_TRUE(hfd1_42AnyDirty()) << c.what;  // the kept copy is written again as the newest
    flush();
    boot();
    EXPECT_EQ(din3ErrorCode, c.report) << c.what;  // unchanged: nothing new reported
    EXPECT_FALSE(hfd1_42AnyDirty()) << c.what;
  }
}

TEST(StoreBadInput, OnlyCopyDamagedGivesReportedDefaults) {
  boot();
  std::uint32_t v = a_AddressValidSection[21];
  flash().poke16(v + 20, 0x5555);
  boot();
  EXPECT_EQ(hee0_43ReadStatus(21), HEE_STATUS_CHECKSUM);
  EXPECT_EQ(din3ErrorCode, HFD_ERR_CHECKSUM + 21);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x1505)[3], 2);  // default v_hee_DetachTimer
}

TEST(StoreBadInput, UnknownBlockNamesAreRefused) {
  boot();
  const std::uint16_t names[] = {0x0706, 0x0FC0, 0x1407, 0x140B, 0x1DFF, 0x3000};
  const std::uint8_t junk[800] = {};
  for (std::uint16_t n : names) {
    din3ErrorCode = 0;
    EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(n), nullptr) << std::hex << n;
    EXPECT_NE(din3ErrorCode, 0u) << std::hex << n;
    EXPECT_EQ(hfd2_31SaveBlockNameInRamImage_2(n, junk), nullptr) << std::hex << n;
  }
  // Not in the RAM image: refused without a restart.
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0C01), nullptr);
  EXPECT_EQ(din3ErrorCode, HFD_ERR_READ_NOT_IN_IMAGE);
  // Section 0 has no flash copy: an internal misuse, blocking.
  EXPECT_THROW(hfd2_30ReadBlockNameInRamImage(0x0001), Blocking);
  // Zero-length blocks change nothing.
  auto before = ram(7);
  EXPECT_NE(hfd2_31SaveBlockNameInRamImage_2(0x0704, junk), nullptr);
  EXPECT_EQ(ram(7), before);
}

TEST(StoreBadInput, WrongSizeImageFileIsSetAsideAndTheStoreStarts) {
  std::string path = std::string(HANDSET_BINARY_DIR) + "/bad_size_flash_" + std::to_string(::getpid()) + ".img";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("not a flash image", f);
    std::fclose(f);
  }
  ASSERT_TRUE(flash().attach_image(path));
  EXPECT_FALSE(flash().image_report().empty());
  boot();
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F4D)[0], 0x11);
  flash().detach_image();
  std::remove(path.c_str());
  std::remove((path + ".bad").c_str());
}

}  // namespace

namespace {

using namespace rig;

// The reader's chain walk on an image in memory: a link so high that the
// copy's end wraps around 2^32 ends the chain like any other link that does
// not fit, and no read leaves the sector (on the handset a read up there
// reaches peripheral registers).
TEST(StoreBadInput, ChainWalkNeverReadsOutsideItsSector) {
  static std::vector<std::uint8_t> sector;
  static std::vector<std::uint32_t> strays;
  constexpr std::uint32_t kBegin = 0x7A0000, kSize = 0x10000;
  sector.assign(kSize, 0xFF);
  strays.clear();
  auto at = [](std::uint32_t a) -> const std::uint8_t* {
    if (a < kBegin || a - kBegin > kSize - 4) {
      strays.push_back(a);
      return nullptr;
    }
    return sector.data() + (a - kBegin);
  };
  static decltype(at) s_at = at;
  const t_hfd_View view = {
      [](std::uint32_t a) -> std::uint16_t {
        const std::uint8_t* p = s_at(a);
        return p ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : 0;
      },
      [](std::uint32_t a) -> std::uint32_t {
        const std::uint8_t* p = s_at(a);
        return p ? static_cast<std::uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]) : HEE_SIGNATURE;
      },
      [](std::uint32_t, std::uint32_t) { return false; },
  };
  const std::uint16_t size = 24;
  const std::uint32_t base = kBegin + 4;
  sector[4 + 2] = 0;  // the copy's own size field: its link word lies behind it
  sector[4 + 3] = size;
  for (std::uint32_t link : {0xFFFFFF00u, 0xFFFFFFF0u, 0xFFFFFFE4u, kBegin + kSize - 4, kBegin + kSize}) {
    strays.clear();
    for (int i = 0; i < 4; ++i) sector[4 + size + i] = static_cast<std::uint8_t>(link >> (24 - 8 * i));
    EXPECT_EQ(hfd3_22ChainTail(view, base, size, kBegin, kBegin + kSize), base) << std::hex << link;
    EXPECT_TRUE(strays.empty()) << std::hex << "link 0x" << link << " read 0x" << strays.front();
  }
}

TEST(StoreBadInput, BadChainLinksAreIgnored) {
  struct Case {
    const char* what;
    std::uint32_t link;  // relative to the sector start when below 0x10000
  };
  const Case cases[] = {
      {"outside the sector", 0x007F0000},
      {"to erased space", 0xFF00},
      {"not aligned", 0x0102},
      {"backwards", 0x0004},
  };
  for (const Case& c : cases) {
    flash().erase_all();
    boot();
    const std::uint8_t a[4] = {5, 6, 7, 8};
    save(0x1503, a);
    flush();
    std::uint32_t begin = a_DefineSector[2].v_AddressBeginSector;
    std::uint32_t link_at = a_AddressValidSection[21] + hee_SectionSize(21);
    std::uint32_t link = c.link < 0x10000 ? begin + c.link : c.link;
    flash().poke16(link_at, static_cast<std::uint16_t>(link >> 16));
    flash().poke16(link_at + 2, static_cast<std::uint16_t>(link));
    boot();
    EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1503), a, 4), 0) << c.what;
    EXPECT_EQ(hee0_43ReadStatus(21), HEE_STATUS_VALID) << c.what;
    // The next save cannot link behind the damaged word: the sector is compacted.
    const std::uint8_t b[4] = {1, 2, 3, 4};
    save(0x1503, b);
    flush();
    boot();
    EXPECT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1503), b, 4), 0) << c.what;
  }
}

// The fuzz target checks the start-up reader's parsing alone; each input of
// its seed corpus also goes through the whole start-up here, repairs and all:
// no blocking error, every section readable, and the store settles: a later
// start finds nothing to repair. (A base copy whose size field is damaged is
// copied as it is by the first repair's compaction and replaced by the
// second start's: the store settles at the third.)
TEST(StoreBadInput, SeedCorpusThroughTheWholeStart) {
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(HANDSET_SOURCE_DIR) / "tests/firmware/DRIV/paflash/hfda/store_fuzz_corpus";
  std::vector<fs::path> inputs;
  for (const auto& e : fs::directory_iterator(corpus)) inputs.push_back(e.path());
  ASSERT_GE(inputs.size(), 10u) << corpus;
  boot();
  const std::vector<std::uint8_t> formatted(flash().data() + 0x7A0000, flash().data() + 0x7F0000);
  for (const auto& path : inputs) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> input(std::istreambuf_iterator<char>(f), {});
    flash().power_on();
    std::memcpy(flash().data() + 0x7A0000, formatted.data(), formatted.size());
    // As the fuzz target lays it: over the five sectors' first 4096 bytes.
    for (std::size_t i = 0; i < input.size(); ++i)
      flash().data()[0x7A0000 + (i / 4096) % 5 * 0x10000 + i % 4096] = input[i];
    ASSERT_NO_THROW(boot());
    for (std::uint8_t sec = 1; sec < HEE_NB_SECTIONS; ++sec) {
      if (sec == 8 || sec == 12 || sec == 14 || sec == 18) continue;  // no block 0 in the RAM image
      EXPECT_NE(hfd2_30ReadBlockNameInRamImage(static_cast<std::uint16_t>(sec << 8)), nullptr) << int(sec);
    }
    ASSERT_NO_THROW(boot());
    const std::vector<std::uint8_t> repaired(flash().data() + 0x7A0000, flash().data() + 0x7F0000);
    clear_errors();
    ASSERT_NO_THROW(boot());
    EXPECT_TRUE(g_errors.empty()) << "a third start still reported 0x" << std::hex << g_errors.front().second;
    EXPECT_TRUE(std::equal(repaired.begin(), repaired.end(), flash().data() + 0x7A0000)) << "a third start wrote";
  }
}

TEST(Store, CompleteSectorBesideTheValidOneReplacesIt) {
  boot();
  // Fill logical sector 1 so that the next battery save compacts it, and cut the
  // power when the old sector's erase starts (nothing erased yet).
  std::uint8_t pa = 0;
  while (hfd3_FreeSize(1) >= hee_SectionSize(3) + 4u) {
    ++pa;
    save(0x0501, &pa);
    flush();
  }
  std::uint32_t old = a_DefineSector[1].v_AddressBeginSector;
  std::uint8_t bat[320];
  std::memcpy(bat, hfd2_30ReadBlockNameInRamImage(0x0300), sizeof bat);
  bat[100] = 0x42;
  save(0x0300, bat);
  std::uint64_t ops = flash().operations();
  flash().set_power_cut_handler([] { throw PowerCut{}; });
  // Programs of the compaction: header, copies, state word; then the erase.
  std::uint64_t programs = 2 + 1;
  for (int i = 0; a_SectionInSector[1][i] != 0xFF; ++i) programs += hee_SectionSize(a_SectionInSector[1][i]) / 2u;
  flash().inject_power_cut_at(programs + 1, board::NorFlash::CutEffect::kNone);
  EXPECT_THROW(flush(), PowerCut);
  flash().set_power_cut_handler(nullptr);
  EXPECT_EQ(flash().operations() - ops, programs + 1);
  EXPECT_EQ(dfd0_ReadHalf(old), 0x0001);  // still valid
  flash().power_on();
  boot();
  EXPECT_NE(a_DefineSector[1].v_AddressBeginSector, old);
  EXPECT_EQ(dfd0_ReadHalf(a_DefineSector[1].v_AddressBeginSector), 0x0001);  // promoted
  EXPECT_EQ(dfd0_ReadWord(old), 0xFFFFFFFF);                                 // the old one erased
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0300)[100], 0x42);
  EXPECT_EQ(*hfd2_30ReadBlockNameInRamImage(0x0501), pa);
}

}  // namespace
