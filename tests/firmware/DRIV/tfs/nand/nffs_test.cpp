// NAND file system engine on the chip model: operations, directory and table
// consistency after a scripted workload, power cuts, and the fixed answers of
// the public operations while the volume is not enabled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "nand_rig.h"
#include "nffs.h"

namespace {

using nand_rig::Rig;

std::string pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + seed * 13 + i / 97) % 26);
  return s;
}

int write_file(const char* path, const std::string& data, const char* mode = "wb") {
  int fid;
  if (int r = nffs_OpenFile(path, mode, &fid)) return r;
  u32 done = 0;
  int r = nffs_WriteFile(fid, data.data(), static_cast<u32>(data.size()), &done);
  int c = nffs_CloseFile(fid);
  if (r) return r;
  if (done != data.size()) return FFS_ERROR;
  return c;
}

std::string read_file(const char* path) {
  int fid;
  if (nffs_OpenFile(path, "rb", &fid) != FFS_SUCCESS) return "<missing>";
  std::string out;
  char buf[700];
  for (;;) {
    u32 got = 0;
    if (nffs_ReadFile(fid, buf, sizeof buf, &got) != FFS_SUCCESS) {
      out = "<error>";
      break;
    }
    if (!got) break;
    out.append(buf, got);
  }
  nffs_CloseFile(fid);
  return out;
}

class NffsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(nffs_FormatVol(0), FFS_SUCCESS);
    ASSERT_EQ(nffs_MountVol(0), FFS_SUCCESS);
  }
  void remount() {
    rig.power_on();
    ASSERT_EQ(nffs_MountVol(0), FFS_SUCCESS);
  }
  u32 check() {
    u32 repairs = 99;
    EXPECT_EQ(nffs_Check(0, &repairs), FFS_SUCCESS);
    return repairs;
  }
  Rig rig;
};

TEST_F(NffsTest, FileWrittenIsReadBackAfterRemount) {
  const std::string data = pattern(40000, 1);  // three clusters of 16,384 bytes
  ASSERT_EQ(write_file("/hello.txt", data), FFS_SUCCESS);
  EXPECT_EQ(read_file("/hello.txt"), data);
  remount();
  EXPECT_EQ(read_file("/hello.txt"), data);
  u32 size = 0;
  EXPECT_EQ(nffs_GetFileSize("/hello.txt", &size), FFS_SUCCESS);
  EXPECT_EQ(size, 40000u);
  EXPECT_EQ(check(), 0u);
}

// Slots in use of a directory ("." size), read from its first sector.
u32 slot_count(const char* parent, const char* name) {
  int h;
  if (nffs_OpenDir(parent, &h) != FFS_SUCCESS) return 0;
  char n[44];
  TFS_FILE_INFO info{};
  u32 cluster = 0;
  while (nffs_ReadDir(h, n, &info) == FFS_SUCCESS)
    if (std::strcmp(n, name) == 0) cluster = info.first_cluster;
  nffs_CloseDir(h);
  if (!cluster) return 0;
  nffs_SyncVol(0);
  u8 sec[512];
  if (ftl_read(0, cluster * 32, sec) != FTL_OK) return 0;
  return static_cast<u32>(sec[64 + 16] << 24 | sec[64 + 17] << 16 | sec[64 + 18] << 8 | sec[64 + 19]);
}

std::vector<std::string> list(const char* path) {
  std::vector<std::string> out;
  int h;
  if (nffs_OpenDir(path, &h) != FFS_SUCCESS) return {"<no dir>"};
  char n[44];
  TFS_FILE_INFO info{};
  while (nffs_ReadDir(h, n, &info) == FFS_SUCCESS) out.push_back(std::string(n) + (info.type == 2 ? "/" : ""));
  nffs_CloseDir(h);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(NffsTest, DirectoriesNamesRenamesAndRemovals) {
  EXPECT_EQ(nffs_CreateDir("/app"), FFS_SUCCESS);
  EXPECT_EQ(nffs_CreateDir("/app"), FFS_FILEEXIST);
  EXPECT_EQ(nffs_CreateDir("/app/sub"), FFS_SUCCESS);
  EXPECT_EQ(nffs_CreateDir("/nothere/sub"), FFS_INVALIDPATH);
  ASSERT_EQ(write_file("/app/sub/x", "xyz"), FFS_SUCCESS);
  EXPECT_EQ(nffs_RemoveDir("/app/sub"), FFS_DIRBUSY);  // not empty
  EXPECT_EQ(nffs_ChangeDir("/app/sub"), FFS_SUCCESS);
  char pwd[64];
  EXPECT_EQ(nffs_Pwd(pwd, sizeof pwd), FFS_SUCCESS);
  EXPECT_STREQ(pwd, "/app/sub");
  EXPECT_EQ(read_file("x"), "xyz");  // relative to the current directory
  EXPECT_EQ(nffs_ChangeDir(" / "), FFS_SUCCESS);
  EXPECT_EQ(nffs_Rename("/app/sub/x", "/app/y"), FFS_SUCCESS);
  EXPECT_EQ(read_file("/app/y"), "xyz");
  EXPECT_EQ(read_file("/app/sub/x"), "<missing>");
  EXPECT_EQ(nffs_Rename("/app/y", "/app/z"), FFS_SUCCESS);  // same directory: a new name
  ASSERT_EQ(write_file("/app/w", "w"), FFS_SUCCESS);
  EXPECT_EQ(nffs_Rename("/app/z", "/app/sub/w"), FFS_SUCCESS);
  EXPECT_EQ(nffs_Rename("/app/w", "/app/sub/w"), FFS_FILEEXIST);    // the name is in the target
  EXPECT_EQ(nffs_Rename("/app", "/app/sub/app"), FFS_INVALIDPATH);  // a directory into itself
  EXPECT_EQ(nffs_Rename("/app/sub", "/moved"), FFS_SUCCESS);
  EXPECT_EQ(read_file("/moved/w"), "xyz");
  EXPECT_EQ(list("/"), (std::vector<std::string>{"app/", "moved/"}));
  EXPECT_EQ(list("/app"), (std::vector<std::string>{"w"}));
  EXPECT_EQ(nffs_RemoveFile("/moved/w"), FFS_SUCCESS);
  EXPECT_EQ(nffs_RemoveFile("/moved/w"), FFS_NOTFOUND);
  EXPECT_EQ(nffs_RemoveDir("/moved"), FFS_SUCCESS);
  EXPECT_EQ(list("/"), (std::vector<std::string>{"app/"}));
  EXPECT_EQ(nffs_OpenFile("/app", "rb", nullptr), FFS_ERROR);
  int fid;
  EXPECT_EQ(nffs_OpenFile("/app", "rb", &fid), FFS_PERMISSIONERR);  // a directory
  EXPECT_EQ(nffs_OpenFile("/app/none", "rb", &fid), FFS_NOTFOUND);
  EXPECT_EQ(nffs_CreateDir(("/" + std::string(44, 'n')).c_str()), FFS_INVALIDPATH);  // 43 characters at most
  EXPECT_EQ(nffs_CreateDir(("/" + std::string(43, 'n')).c_str()), FFS_SUCCESS);
  remount();
  EXPECT_EQ(list("/app"), (std::vector<std::string>{"w"}));
  EXPECT_EQ(check(), 0u);
}

// 62 entries besides "." and ".." fill slots 0 to 64; the next entry comes
// after a new name-sum slot (slot 65), so the count rises by 2.
TEST_F(NffsTest, SixtyThirdEntryTakesANameSumSlot) {
  ASSERT_EQ(nffs_CreateDir("/d"), FFS_SUCCESS);
  for (int i = 0; i < 62; ++i) ASSERT_EQ(write_file(("/d/f" + std::to_string(i)).c_str(), "x"), FFS_SUCCESS);
  EXPECT_EQ(slot_count("/", "d"), 65u);
  ASSERT_EQ(write_file("/d/f62", "y"), FFS_SUCCESS);
  EXPECT_EQ(slot_count("/", "d"), 67u);
  EXPECT_EQ(read_file("/d/f62"), "y");
  EXPECT_EQ(read_file("/d/f0"), "x");
  // Removing it leaves the name-sum slot last, which goes too.
  ASSERT_EQ(nffs_RemoveFile("/d/f62"), FFS_SUCCESS);
  EXPECT_EQ(slot_count("/", "d"), 65u);
  EXPECT_EQ(check(), 0u);
}

// The only entry of a directory's last cluster: its removal frees the cluster.
TEST_F(NffsTest, RemovingTheOnlyEntryOfTheLastClusterFreesIt) {
  ASSERT_EQ(nffs_CreateDir("/d"), FFS_SUCCESS);
  // Slots 0-255 fill the first cluster: name-sum slots 0, 65, 130 and 195, "." and "..", 250 entries.
  for (int i = 0; i < 250; ++i) ASSERT_EQ(write_file(("/d/" + std::to_string(i)).c_str(), ""), FFS_SUCCESS);
  EXPECT_EQ(slot_count("/", "d"), 256u);
  VOL_INFO before{}, after{}, removed{};
  ASSERT_EQ(nffs_GetVolInfo(0, &before), FFS_SUCCESS);
  ASSERT_EQ(write_file("/d/last", ""), FFS_SUCCESS);
  ASSERT_EQ(nffs_GetVolInfo(0, &after), FFS_SUCCESS);
  EXPECT_EQ(after.FreeClusters, before.FreeClusters - 1);
  ASSERT_EQ(nffs_RemoveFile("/d/last"), FFS_SUCCESS);
  ASSERT_EQ(nffs_GetVolInfo(0, &removed), FFS_SUCCESS);
  EXPECT_EQ(removed.FreeClusters, before.FreeClusters);
  EXPECT_EQ(check(), 0u);
}

TEST_F(NffsTest, SeekAndTruncateEdges) {
  ASSERT_EQ(write_file("/f", pattern(3000, 2)), FFS_SUCCESS);
  int fid;
  ASSERT_EQ(nffs_OpenFile("/f", "r+b", &fid), FFS_SUCCESS);
  u32 size = 0, pos = 0;
  EXPECT_EQ(nffs_SeekFile(fid, 0, -10, &size, &pos), FFS_SUCCESS);  // negative: 0
  EXPECT_EQ(pos, 0u);
  EXPECT_EQ(nffs_SeekFile(fid, 2, 500, &size, &pos), FFS_SUCCESS);  // past the end: asked position reported
  EXPECT_EQ(size, 3000u);
  EXPECT_EQ(pos, 3500u);
  EXPECT_EQ(nffs_SeekFile(fid, 1, 0, &size, &pos), FFS_SUCCESS);  // ...and the size stored
  EXPECT_EQ(pos, 3000u);
  EXPECT_EQ(nffs_SeekFile(fid, 3, 0, &size, &pos), FFS_POSITIONERR);
  EXPECT_EQ(nffs_SeekFile(40, 0, 0, &size, &pos), FFS_INVALIDFID);
  EXPECT_EQ(nffs_SeekFile(5, 0, 0, &size, &pos), FFS_NOTOPENED);
  VOL_INFO a{}, b{};
  nffs_GetVolInfo(0, &a);
  EXPECT_EQ(nffs_TruncateFile(fid, 3000), FFS_SUCCESS);  // the current size: nothing changes
  EXPECT_EQ(nffs_TruncateFile(fid, 9000), FFS_SUCCESS);  // larger: nothing changes
  nffs_GetVolInfo(0, &b);
  EXPECT_EQ(a.FreeClusters, b.FreeClusters);
  EXPECT_EQ(nffs_SeekFile(fid, 0, 100, &size, &pos), FFS_SUCCESS);
  u32 done = 0;
  ASSERT_EQ(nffs_WriteFile(fid, "MIDDLE", 6, &done), FFS_SUCCESS);
  EXPECT_EQ(nffs_TruncateFile(fid, 1000), FFS_SUCCESS);
  nffs_CloseFile(fid);
  std::string want = pattern(3000, 2).substr(0, 1000);
  want.replace(100, 6, "MIDDLE");
  EXPECT_EQ(read_file("/f"), want);
  EXPECT_EQ(check(), 0u);
}

TEST_F(NffsTest, FileOpenTwiceSharesItsEntryAndIsRemovedAtLastClose) {
  ASSERT_EQ(write_file("/f", "abc"), FFS_SUCCESS);
  int a, b;
  ASSERT_EQ(nffs_OpenFile("/f", "rb", &a), FFS_SUCCESS);
  ASSERT_EQ(nffs_OpenFile("/f", "ab", &b), FFS_SUCCESS);
  u32 done;
  ASSERT_EQ(nffs_WriteFile(b, "def", 3, &done), FFS_SUCCESS);
  char buf[8] = {};
  ASSERT_EQ(nffs_ReadFile(a, buf, 8, &done), FFS_SUCCESS);
  EXPECT_EQ(std::string(buf, done), "abcdef");
  EXPECT_EQ(nffs_RemoveFile("/f"), FFS_SUCCESS);  // still open: removed at the last close
  EXPECT_EQ(nffs_CloseFile(a), FFS_SUCCESS);
  EXPECT_EQ(read_file("/f"), "abcdef");
  EXPECT_EQ(nffs_CloseFile(b), FFS_SUCCESS);
  EXPECT_EQ(read_file("/f"), "<missing>");
  EXPECT_EQ(nffs_CloseFile(b), FFS_NOTOPENED);
  EXPECT_EQ(check(), 0u);
}

TEST_F(NffsTest, VolumeFillsAndEmptiesAgain) {
  VOL_INFO v{};
  ASSERT_EQ(nffs_GetVolInfo(0, &v), FFS_SUCCESS);
  EXPECT_EQ(v.NumClusters, 1968u - 2u);  // 1,968 data blocks, the first two system clusters
  EXPECT_EQ(v.ClusterSize, 16384u);
  const std::string big = pattern(16384 * 100, 3);
  int n = 0, r = FFS_SUCCESS;
  for (; n < 40 && r == FFS_SUCCESS; ++n) r = write_file(("/big" + std::to_string(n)).c_str(), big);
  EXPECT_EQ(r, FFS_FULL);
  ASSERT_EQ(nffs_GetVolInfo(0, &v), FFS_SUCCESS);
  EXPECT_EQ(v.FreeClusters, 0u);
  EXPECT_EQ(check(), 0u);
  for (int i = 0; i < n; ++i) nffs_RemoveFile(("/big" + std::to_string(i)).c_str());
  ASSERT_EQ(nffs_GetVolInfo(0, &v), FFS_SUCCESS);
  EXPECT_EQ(v.FreeClusters, 1966u - 1u);  // the root keeps its cluster
  remount();
  EXPECT_EQ(read_file("/big0"), "<missing>");
  EXPECT_EQ(check(), 0u);
}

// ---- scripted workload --------------------------------------------------------------------------
// Each step is one engine call with what it does to the files: the expected
// state after every step comes from the step's meaning, not from the engine.
using Files = std::map<std::string, std::string>;
struct Step {
  std::string what;
  std::function<int()> op;
  std::function<void(Files&)> apply;
};

struct Workload {
  int fid = -1;
  std::vector<Step> steps;
  Workload() {
    auto mkdir = [this](std::string p) {
      steps.push_back({"mkdir " + p, [p] { return nffs_CreateDir(p.c_str()); }, [](Files&) {}});
    };
    auto open = [this](std::string p, std::string mode) {
      steps.push_back({"open " + p + " " + mode,
                       [this, p, mode] { return nffs_OpenFile(p.c_str(), mode.c_str(), &fid); },
                       [p, mode](Files& f) {
                         if (mode[0] == 'w') f[p] = "";
                         if (mode[0] == 'a') f[p];
                       }});
    };
    auto write = [this](std::string p, std::string data, bool append, u32 at = 0) {
      steps.push_back({"write " + p + " " + std::to_string(data.size()),
                       [this, data] {
                         u32 done = 0;
                         int r = nffs_WriteFile(fid, data.data(), static_cast<u32>(data.size()), &done);
                         return r ? r : (done == data.size() ? 0 : FFS_ERROR);
                       },
                       [p, data, append, at](Files& f) {
                         std::string& s = f[p];
                         if (append) {
                           s += data;
                         } else {
                           if (s.size() < at + data.size()) s.resize(at + data.size());
                           s.replace(at, data.size(), data);
                         }
                       }});
    };
    auto seek = [this](u32 pos) {
      steps.push_back({"seek " + std::to_string(pos),
                       [this, pos] {
                         u32 size, p;
                         return nffs_SeekFile(fid, 0, static_cast<s32>(pos), &size, &p);
                       },
                       [](Files&) {}});
    };
    auto truncate = [this](std::string p, u32 size) {
      steps.push_back({"truncate " + p, [this, size] { return nffs_TruncateFile(fid, size); },
                       [p, size](Files& f) { f[p].resize(size); }});
    };
    auto close = [this]() { steps.push_back({"close", [this] { return nffs_CloseFile(fid); }, [](Files&) {}}); };
    auto remove = [this](std::string p) {
      steps.push_back({"remove " + p, [p] { return nffs_RemoveFile(p.c_str()); }, [p](Files& f) { f.erase(p); }});
    };
    auto rename = [this](std::string a, std::string b) {
      steps.push_back({"rename " + a + " " + b, [a, b] { return nffs_Rename(a.c_str(), b.c_str()); },
                       [a, b](Files& f) {
                         f[b] = f[a];
                         f.erase(a);
                       }});
    };
    mkdir("/app");
    open("/app/a.txt", "wb");
    write("/app/a.txt", pattern(100, 1), true);
    close();
    open("/app/big.bin", "wb");
    write("/app/big.bin", pattern(40000, 2), true);
    close();
    mkdir("/app/sub");
    open("/app/sub/c.dat", "wb");
    write("/app/sub/c.dat", pattern(600, 3), true);
    close();
    open("/app/a.txt", "wb");
    write("/app/a.txt", pattern(20000, 4), true);
    close();
    open("/app/sub/c.dat", "ab");
    write("/app/sub/c.dat", pattern(1000, 5), true);
    close();
    rename("/app/a.txt", "/app/sub/a2.txt");
    remove("/app/big.bin");
    open("/app/d.txt", "wb");
    write("/app/d.txt", pattern(5000, 6), true);
    close();
    rename("/app/sub/c.dat", "/app/sub/c2.dat");
    open("/app/d.txt", "r+b");
    seek(1200);
    write("/app/d.txt", pattern(700, 7), false, 1200);
    truncate("/app/d.txt", 1500);
    close();
    remove("/app/sub/a2.txt");
    mkdir("/app/sub2");
    open("/app/sub2/e", "wb");
    write("/app/sub2/e", pattern(17000, 8), true);
    close();
  }
};

std::vector<Files> expected_states(const Workload& w) {
  std::vector<Files> states{Files{}};
  for (const auto& s : w.steps) {
    Files next = states.back();
    s.apply(next);
    states.push_back(next);
  }
  return states;
}

TEST_F(NffsTest, ScriptedWorkloadLeavesDirectoriesAndTableConsistent) {
  Workload w;
  const auto states = expected_states(w);
  for (const auto& s : w.steps) ASSERT_EQ(s.op(), FFS_SUCCESS) << s.what;
  // Many files in one directory, some removed, across the name-sum boundary.
  ASSERT_EQ(nffs_CreateDir("/many"), FFS_SUCCESS);
  Files files = states.back();
  for (int i = 0; i < 150; ++i) {
    const std::string p = "/many/file" + std::to_string(i);
    files[p] = pattern(static_cast<std::size_t>(i * 37 % 900), static_cast<unsigned>(i));
    ASSERT_EQ(write_file(p.c_str(), files[p]), FFS_SUCCESS);
  }
  for (int i = 0; i < 150; i += 3) {
    const std::string p = "/many/file" + std::to_string(i);
    ASSERT_EQ(nffs_RemoveFile(p.c_str()), FFS_SUCCESS);
    files.erase(p);
  }
  EXPECT_EQ(check(), 0u);
  remount();
  EXPECT_EQ(check(), 0u);
  for (const auto& [path, content] : files) EXPECT_EQ(read_file(path.c_str()), content) << path;
  EXPECT_EQ(list("/app"), (std::vector<std::string>{"d.txt", "sub/", "sub2/"}));
  EXPECT_EQ(list("/app/sub"), (std::vector<std::string>{"c2.dat"}));
  EXPECT_EQ(list("/many").size(), 100u);
  // The table accounts for every cluster: used = reached by the tree.
  VOL_INFO v{};
  ASSERT_EQ(nffs_GetVolInfo(0, &v), FFS_SUCCESS);
  u32 used = 1 /* root */ + 3 /* app, sub, sub2 */ + 1 /* many */;
  for (const auto& [path, content] : files) used += static_cast<u32>((content.size() + 16383) / 16384);
  EXPECT_EQ(v.UsedClusters, used);
}

// Every operation is cut; a sanitizer build (many times slower) cuts every
// fifth one, which still meets every kind of step and all three effects.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kCutStride = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::uint64_t kCutStride = 5;
#else
constexpr std::uint64_t kCutStride = 1;
#endif
#else
constexpr std::uint64_t kCutStride = 1;
#endif

// A power cut at every program and erase of the workload (effects in turn:
// nothing, half the bits, complete), each followed by a power-on and a mount:
// the volume is consistent and every file is as before or as after the step cut.
TEST_F(NffsTest, PowerCutAtEveryOperationLeavesEveryFileOldOrNew) {
  Workload w;
  const auto states = expected_states(w);
  const auto base = rig.chip.image();
  const std::uint64_t start = rig.chip.operations();
  std::vector<std::uint64_t> ends;
  for (const auto& s : w.steps) {
    ASSERT_EQ(s.op(), FFS_SUCCESS) << s.what;
    ends.push_back(rig.chip.operations() - start);
  }
  const std::uint64_t total = ends.back();
  ASSERT_GT(total, 100u);
  // The cuts fall in area shifts and block exchanges too: the workload moved the
  // alternate area along the ring and left exchanged pairs.
  const MAP_PAGE_T* m = ftl_MapPage(0);
  EXPECT_NE(m->AltStart, ftl_Config(0)->DataSize);
  EXPECT_TRUE(std::any_of(m->swap_table, m->swap_table + FTL_SWAP_PAIRS,
                          [](const SWAP_TBL_T& p) { return p.blkno1 != 0xFFFF; }));
  const board::NandFlash::CutEffect effects[] = {board::NandFlash::CutEffect::kNone,
                                                 board::NandFlash::CutEffect::kPartial,
                                                 board::NandFlash::CutEffect::kComplete};
  for (std::uint64_t cut = 1; cut <= total; cut += kCutStride) {
    rig.chip.set_image(base);
    rig.power_on();
    ASSERT_EQ(nffs_MountVol(0), FFS_SUCCESS);
    Workload run;
    rig.cut_at(cut, effects[cut % 3]);
    std::size_t step = 0;
    try {
      for (; step < run.steps.size(); ++step) run.steps[step].op();
      FAIL() << "no cut at " << cut;
    } catch (const nand_rig::PowerCut&) {
    }
    const std::size_t k = static_cast<std::size_t>(std::lower_bound(ends.begin(), ends.end(), cut) - ends.begin());
    ASSERT_EQ(step, k) << "cut " << cut;
    rig.power_on();
    ASSERT_EQ(nffs_MountVol(0), FFS_SUCCESS) << "cut " << cut << " in " << run.steps[k].what;
    ASSERT_EQ(check(), 0u) << "cut " << cut << " in " << run.steps[k].what;
    const Files& before = states[k];
    const Files& after = states[k + 1];
    std::map<std::string, int> paths;
    for (const auto& f : before) paths[f.first];
    for (const auto& f : after) paths[f.first];
    for (const auto& [path, unused] : paths) {
      const std::string got = read_file(path.c_str());
      const std::string old = before.count(path) ? before.at(path) : "<missing>";
      const std::string now = after.count(path) ? after.at(path) : "<missing>";
      ASSERT_TRUE(got == old || got == now)
          << "cut " << cut << " in " << run.steps[k].what << ": " << path << " holds " << got.size() << " bytes";
    }
    // The recovered volume takes new work.
    ASSERT_EQ(write_file("/after", "fine"), FFS_SUCCESS) << "cut " << cut;
    rig.power_on();
    ASSERT_EQ(nffs_MountVol(0), FFS_SUCCESS);
    ASSERT_EQ(read_file("/after"), "fine") << "cut " << cut;
  }
}

// Blocks that fail under the volume (factory bad ones, programs and erases that
// fail in the data, alternate, map and master areas): each is replaced and its
// data moved, and no written file is lost.
TEST(NffsBadBlocks, FailingBlocksAreReplacedAndNoFileIsLost) {
  Rig rig;
  for (unsigned b : {7u, 9u, 1u}) rig.chip.set_factory_bad(b);  // data blocks 2 and 4, a master candidate
  ASSERT_EQ(nffs_FormatVol(0), FFS_SUCCESS);
  ASSERT_EQ(nffs_MountVol(0), FFS_SUCCESS);
  for (unsigned b : {5u + 2u, 1975u, 1980u, 2006u, 3u, 2005u}) rig.chip.fail_programs_in(b);
  for (unsigned b : {1990u, 1985u, 5u + 3u}) rig.chip.fail_erases_in(b);
  Files files;
  Workload w;
  const auto states = expected_states(w);
  for (const auto& s : w.steps) ASSERT_EQ(s.op(), FFS_SUCCESS) << s.what;
  files = states.back();
  for (int round = 0; round < 40; ++round) {
    const std::string p = "/app/r" + std::to_string(round % 7);
    files[p] = pattern(static_cast<std::size_t>(500 + round * 911 % 20000), static_cast<unsigned>(round));
    ASSERT_EQ(write_file(p.c_str(), files[p]), FFS_SUCCESS) << round;
  }
  EXPECT_GE(GBBM_NumRemaps(), 6u);
  rig.power_on();
  ASSERT_EQ(nffs_MountVol(0), FFS_SUCCESS);
  u32 repairs = 99;
  ASSERT_EQ(nffs_Check(0, &repairs), FFS_SUCCESS);
  EXPECT_EQ(repairs, 0u);
  for (const auto& [path, content] : files) EXPECT_EQ(read_file(path.c_str()), content) << path;
}

// One small file rewritten again and again: the table's cluster and the
// directory's are rewritten at every commit, yet no block's erase count passes
// the last wear-levelling trigger (250) by more than a few erases.
TEST_F(NffsTest, RewritingOneFileSpreadsTheErases) {
  rig.chip.reset_erase_counts();
  for (int i = 0; i < 1500; ++i) ASSERT_EQ(write_file("/hot", pattern(300, static_cast<unsigned>(i))), FFS_SUCCESS);
  const auto& counts = rig.chip.erase_counts();
  EXPECT_LE(*std::max_element(counts.begin(), counts.end()), 260u);
  remount();
  EXPECT_EQ(read_file("/hot"), pattern(300, 1499));
  EXPECT_EQ(check(), 0u);
}

}  // namespace
