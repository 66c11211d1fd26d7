// The flash file system stand-in on a RAM NOR image: operations, persistence,
// a full volume, cleaning, and a power cut at every flash operation of a
// scripted workload followed by a restart and the check.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ffs/volume.h"

namespace {

using norfs::Geometry;
using norfs::RamFlash;
using norfs::Volume;

// In a run of 256 bytes the factor 131, being odd, gives every value once, and i >> 8 shifts the
// next run by one, so data read from a wrong place or another seed does not compare equal. With
// seed 1, byte 0 is 17 and byte 256 is 18.
std::vector<std::uint8_t> bytes(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
  return v;
}

// Returns 0 or the negative error of the open or the write; a byte count becomes 0, so callers
// need only compare with 0. Empty data makes no write call: the file is opened with its flags and
// closed, which is how the workload below creates files.
int put(Volume& v, const std::string& path, const std::vector<std::uint8_t>& data, unsigned flags) {
  int fd = v.open(norfs::layout::kRootIno, path, flags, 0644);
  if (fd < 0) return fd;
  int w = data.empty() ? 0 : v.write(fd, data.data(), static_cast<std::uint32_t>(data.size()));
  v.close(fd);
  return w < 0 ? w : 0;
}

// An open error comes back as text, such as "<error 2>", so that a comparison with the wanted
// content fails and shows the reason.
std::string get(Volume& v, const std::string& path) {
  int fd = v.open(norfs::layout::kRootIno, path, 0, 0);
  if (fd < 0) return "<error " + std::to_string(-fd) + ">";
  std::string out;
  std::uint8_t buf[700];
  for (;;) {
    int r = v.read(fd, buf, sizeof buf);
    if (r <= 0) break;
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(r));
  }
  v.close(fd);
  return out;
}

// Every node of the volume with its content ("<dir>" for directories).
std::map<std::string, std::string> snapshot(Volume& v) {
  std::map<std::string, std::string> m;
  for (const std::string& line : v.list()) {
    if (line.back() == '/') {
      m[line.substr(0, line.size() - 1)] = "<dir>";
      continue;
    }
    // A file's line carries one more field after its path. Cutting at the last space, not the
    // first, keeps spaces inside a path.
    std::string path = line.substr(0, line.rfind(' '));
    m[path] = get(v, path);
  }
  return m;
}

// Only findings marked as errors count, and the first one ends the search. The failure is recorded
// here without stopping the test; the caller's ASSERT or EXPECT decides whether it goes on.
bool consistent(Volume& v) {
  for (const auto& f : v.check())
    if (f.error) {
      ADD_FAILURE() << f.text;
      return false;
    }
  return true;
}

TEST(FlashFileSystem, BlankVolumeDoesNotMountUntilFormatted) {
  RamFlash flash;
  Volume v(flash);
  EXPECT_EQ(v.mount(), -norfs::kENXIO);
  ASSERT_EQ(v.format(), 0);
  EXPECT_EQ(flash.stats.erases, 0u) << "a blank flash needs no erase";
  ASSERT_EQ(v.mount(), 0);
  EXPECT_TRUE(v.list().empty());
  EXPECT_TRUE(consistent(v));
}

// EIO must stay distinct from ENXIO: a caller that formats whenever it sees ENXIO would otherwise
// lose a good volume to a passing read error.
TEST(FlashFileSystem, TransientReadFailureIsNotABlankVolume) {
  RamFlash flash;
  Volume v(flash);
  ASSERT_EQ(v.format(), 0);
  flash.fail_reads(true);
  EXPECT_EQ(v.mount(), -norfs::kEIO);
  flash.fail_reads(false);
  EXPECT_EQ(v.mount(), 0);
}

// The inner block destroys the first volume, so the second one can know only what reached the
// flash.
TEST(FlashFileSystem, FilesAndDirectoriesSurviveARemount) {
  RamFlash flash;
  {
    Volume v(flash);
    ASSERT_EQ(v.format(), 0);
    ASSERT_EQ(v.mount(), 0);
    ASSERT_EQ(v.mkdir(1, "/sms", 0777), 0);
    // No leading slash: the path is resolved from the directory given as the first argument, here
    // the root.
    ASSERT_EQ(v.mkdir(1, "sms/sub", 0777), 0);
    EXPECT_EQ(v.mkdir(1, "/sms", 0777), -norfs::kEEXIST);
    ASSERT_EQ(put(v, "/sms/one", bytes(40000, 1), norfs::kOWrOnly | norfs::kOCreat), 0);
    ASSERT_EQ(put(v, "/sms/one", bytes(100, 2), norfs::kOWrOnly | norfs::kOAppend), 0);
    ASSERT_EQ(put(v, "/top", bytes(10, 3), norfs::kOWrOnly | norfs::kOCreat), 0);
    ASSERT_EQ(v.rename(1, "/top", "/sms/sub/moved"), 0);
    ASSERT_EQ(v.unmount(), 0);
  }
  Volume v(flash);
  ASSERT_EQ(v.mount(), 0);
  auto one = bytes(40000, 1);
  auto tail = bytes(100, 2);
  one.insert(one.end(), tail.begin(), tail.end());
  EXPECT_EQ(get(v, "/sms/one"), std::string(one.begin(), one.end()));
  auto moved = bytes(10, 3);
  EXPECT_EQ(get(v, "/sms/sub/moved"), std::string(moved.begin(), moved.end()));
  norfs::Stat st;
  EXPECT_EQ(v.stat(1, "/top", &st), -norfs::kENOENT);
  ASSERT_EQ(v.stat(1, "/sms/one", &st), 0);
  EXPECT_EQ(st.size, 40100u);
  ASSERT_EQ(v.stat(1, "/sms", &st), 0);
  EXPECT_TRUE(st.mode & norfs::kModeDir);
  // "/sms" still holds "one" and "sub", so rmdir must refuse it, while unlink refuses it for being
  // a directory.
  EXPECT_EQ(v.rmdir(1, "/sms"), -norfs::kENOTEMPTY);
  EXPECT_EQ(v.unlink(1, "/sms"), -norfs::kEISDIR);
  EXPECT_TRUE(consistent(v));
}

// Each entry is removed while the directory is still open, so the read position must not depend on
// how many entries remain. A position counted in live entries would step over the one that moves
// up, and fewer than 10 files would be removed.
TEST(FlashFileSystem, ListingWhileRemovingSkipsNothing) {
  RamFlash flash;
  Volume v(flash);
  ASSERT_EQ(v.format(), 0);
  ASSERT_EQ(v.mount(), 0);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(put(v, "/f" + std::to_string(i), bytes(5, i), norfs::kOCreat | 1), 0);
  int dh = v.opendir(1, "/");
  ASSERT_GE(dh, 0);
  std::string name;
  int removed = 0;
  while (v.readdir(dh, &name))
    if (name != "." && name != "..") removed += v.unlink(1, "/" + name) == 0;
  v.closedir(dh);
  EXPECT_EQ(removed, 10);
  EXPECT_TRUE(v.list().empty());
}

TEST(FlashFileSystem, OverwriteSeekTruncateAndHoles) {
  RamFlash flash;
  Volume v(flash);
  ASSERT_EQ(v.format(), 0);
  ASSERT_EQ(v.mount(), 0);
  int fd = v.open(1, "/x", norfs::kORdWr | norfs::kOCreat, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(v.write(fd, reinterpret_cast<const std::uint8_t*>("abcdef"), 6), 6);
  ASSERT_EQ(v.lseek(fd, 2, 0), 2);
  ASSERT_EQ(v.write(fd, reinterpret_cast<const std::uint8_t*>("XY"), 2), 2);
  // Two past the end of six bytes is 8, so the "Z" leaves a hole at 6 and 7 that must read as
  // zeros. The expected strings below give their length because they contain zero bytes.
  ASSERT_EQ(v.lseek(fd, 2, 2), 8);
  ASSERT_EQ(v.write(fd, reinterpret_cast<const std::uint8_t*>("Z"), 1), 1);
  EXPECT_EQ(v.lseek(fd, 0, 7), -norfs::kEINVAL);
  v.close(fd);
  EXPECT_EQ(get(v, "/x"), std::string("abXYef\0\0Z", 9));
  ASSERT_EQ(v.truncate(1, "/x", 3), 0);
  EXPECT_EQ(get(v, "/x"), "abX");
  // Growing from 3 to 5 must show zeros at 3 and 4, not the "Ye" that stood there before the cut.
  ASSERT_EQ(v.truncate(1, "/x", 5), 0);
  EXPECT_EQ(get(v, "/x"), std::string("abX\0\0", 5));
  Volume again(flash);
  ASSERT_EQ(again.mount(), 0);
  EXPECT_EQ(get(again, "/x"), std::string("abX\0\0", 5));
}

TEST(FlashFileSystem, FullVolumeRefusesThenCleansToMakeRoom) {
  RamFlash flash;
  Volume v(flash);
  ASSERT_EQ(v.format(), 0);
  ASSERT_EQ(v.mount(), 0);
  const auto chunk = bytes(30000, 9);
  int n = 0;
  int r = 0;
  while ((r = put(v, "/big" + std::to_string(n), chunk, norfs::kOCreat | 1)) == 0) ++n;
  EXPECT_EQ(r, -norfs::kENOSPC);
  // 13 blocks of 65,536 bytes would hold 28 files of 30,000 bytes with nothing else stored; the
  // bound of 25 leaves the rest to the volume's own records.
  EXPECT_GE(n, 25) << "13 usable blocks of 64 KB hold at least 25 files of 30 KB";
  EXPECT_TRUE(consistent(v));
  // Removing files makes room again: the writer cleans blocks by itself.
  for (int i = 0; i < n; i += 2) ASSERT_EQ(v.unlink(1, "/big" + std::to_string(i)), 0);
  // One file fewer than n / 2, so the volume is not filled to the last byte: with n = 28, 14 files
  // go and 13 come.
  for (int i = 0; i < n / 2 - 1; ++i) ASSERT_EQ(put(v, "/new" + std::to_string(i), chunk, norfs::kOCreat | 1), 0) << i;
  EXPECT_GT(flash.stats.erases, 0u);
  Volume again(flash);
  ASSERT_EQ(again.mount(), 0);
  EXPECT_TRUE(consistent(again));
  // The odd-numbered files were never touched, so they show that cleaning kept live data intact.
  for (int i = 1; i < n; i += 2)
    EXPECT_EQ(get(again, "/big" + std::to_string(i)), std::string(chunk.begin(), chunk.end()));
}

TEST(FlashFileSystem, IdleCleaningStepsUntilNothingIsWorthIt) {
  RamFlash flash;
  Volume v(flash);
  ASSERT_EQ(v.format(), 0);
  ASSERT_EQ(v.mount(), 0);
  // Each round truncates and rewrites the same file, so 300,000 of the 360,000 bytes written are
  // dead at the end and only seed 5 is live.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(put(v, "/f", bytes(60000, i), norfs::kOCreat | norfs::kOTrunc | 1), 0);
  EXPECT_EQ(v.need_recycle(), 1);
  // vclean returns 1 while it has done a step and more may follow, 0 when it is finished and a
  // negative value on error; the check after the loop tells the last two apart.
  int steps = 0, r;
  while ((r = v.vclean()) == 1) ++steps;
  EXPECT_EQ(r, 0);
  EXPECT_EQ(v.need_recycle(), 0);
  EXPECT_EQ(get(v, "/f"), [] {
    auto b = bytes(60000, 5);
    return std::string(b.begin(), b.end());
  }());
}

// ---- power cut at every flash operation ----

struct Step {
  // Names the step in failure messages.
  std::string what;
  // Returns 0 on success. A step must be one indivisible change, since the power cut test accepts
  // only the state before it or after it.
  std::function<int(Volume&)> run;
};

// Creating a file and filling it are separate steps because a cut between the two would leave an
// empty file, a third state. "clean" changes nothing visible, so its states before and after are
// equal.
std::vector<Step> workload() {
  auto create = [](std::string p) {
    // The path is captured by value, as the steps outlive this call.
    return Step{"create " + p, [p](Volume& v) { return put(v, p, {}, norfs::kOCreat | norfs::kOExcl | 1); }};
  };
  auto append = [](std::string p, std::size_t n, unsigned seed) {
    return Step{"append " + p, [=](Volume& v) { return put(v, p, bytes(n, seed), norfs::kOAppend | 1); }};
  };
  return {
      create("/a"),
      append("/a", 1500, 1),
      append("/a", 2500, 2),  // several records: one transaction
      Step{"mkdir /d", [](Volume& v) { return v.mkdir(1, "/d", 0777); }},
      create("/d/b"),
      append("/d/b", 700, 3),
      // Replace /a: the new content is written first, then renamed over the old.
      create("/a.new"),
      append("/a.new", 1800, 4),
      Step{"replace /a", [](Volume& v) { return v.rename(1, "/a.new", "/a"); }},
      Step{"rename /d/b", [](Volume& v) { return v.rename(1, "/d/b", "/c"); }},
      append("/c", 3000, 5),
      Step{"delete /a", [](Volume& v) { return v.unlink(1, "/a"); }},
      Step{"clean",
           [](Volume& v) {
             int r;
             while ((r = v.vclean()) == 1) {
             }
             return r;
           }},
      create("/e"),
      append("/e", 2600, 6),
      Step{"truncate /c", [](Volume& v) { return v.truncate(1, "/c", 100); }},
      Step{"rmdir /d", [](Volume& v) { return v.rmdir(1, "/d"); }},
  };
}

// Small blocks so that the workload fills the volume and the writer cleans.
constexpr Geometry kSmall{0, 4096, 256, 6};

// A first run without a cut records the states and counts the flash operations; then the workload
// is repeated from the same formatted image once per operation, losing power at that one.
TEST(FlashFileSystemPowerCut, EveryOperationOfTheWorkloadLeavesOldOrNewState) {
  const auto steps = workload();
  // States after each step, and the number of flash operations of the whole run.
  std::vector<std::map<std::string, std::string>> states;
  std::uint64_t total = 0;
  std::vector<std::uint8_t> formatted;
  {
    RamFlash flash(kSmall);
    Volume v(flash, kSmall);
    ASSERT_EQ(v.format(), 0);
    // Taken before the mount, so each later run starts from the same bytes.
    formatted = flash.image();
    ASSERT_EQ(v.mount(), 0);
    // Counted from after the mount, as cut_at is set after the mount below; the two numberings
    // must agree. The snapshots and extra mounts of this run must add no operations either, or the
    // last cuts would never be reached.
    const std::uint64_t start = flash.ops();
    // states[i] is the state before step i and states[i + 1] the one after it, so there is one
    // state more than steps.
    states.push_back(snapshot(v));
    for (const auto& s : steps) {
      ASSERT_EQ(s.run(v), 0) << s.what;
      states.push_back(snapshot(v));
      Volume fresh(flash, kSmall);
      ASSERT_EQ(fresh.mount(), 0);
      EXPECT_EQ(snapshot(fresh), states.back()) << "a restart after '" << s.what << "' finds another state";
    }
    total = flash.ops() - start;
    ASSERT_GT(flash.stats.erases, 0u) << "the workload must make the writer clean";
  }
  // Without a real count the loop below would pass having tried little or nothing.
  ASSERT_GT(total, 50u);
  for (std::uint64_t cut = 1; cut <= total; ++cut) {
    SCOPED_TRACE("cut at flash operation " + std::to_string(cut));
    RamFlash flash(kSmall);
    flash.image() = formatted;
    std::size_t step = 0;
    {
      Volume v(flash, kSmall);
      ASSERT_EQ(v.mount(), 0);
      flash.cut_at(cut);
      // Leaves `step` at the step the cut fell in. The power is tested too, because a step may
      // return 0 although the power went off during it.
      for (; step < steps.size(); ++step)
        if (steps[step].run(v) != 0 || !flash.powered()) break;
      // Also guards the index below: the loop runs past the last step only with the power still
      // on, and states[step + 1] would then lie outside the vector.
      ASSERT_FALSE(flash.powered());
    }
    // Restart: mount, check, and find the state before or after the cut step.
    flash.power_on();
    Volume v(flash, kSmall);
    ASSERT_EQ(v.mount(), 0);
    ASSERT_TRUE(consistent(v));
    const auto now = snapshot(v);
    EXPECT_TRUE(now == states[step] || now == states[step + 1])
        << "step '" << steps[step].what << "' left a state that is neither before nor after" << [&] {
             // Evaluated only when the check fails: sizes of all nodes in the three states, and
             // the first byte that differs from the state before.
             std::string d;
             for (const auto& [k, c] : now) {
               d += " now:" + k + "=" + std::to_string(c.size());
               auto it = states[step].find(k);
               // Only equal sizes are compared, so the index stays inside both strings.
               if (it != states[step].end() && it->second.size() == c.size())
                 for (std::size_t i = 0; i < c.size(); ++i)
                   if (c[i] != it->second[i]) {
                     d += "@diff" + std::to_string(i);
                     break;
                   }
             }
             for (const auto& [k, c] : states[step]) d += " before:" + k + "=" + std::to_string(c.size());
             for (const auto& [k, c] : states[step + 1]) d += " after:" + k + "=" + std::to_string(c.size());
             return d;
           }();
    // The volume goes on working after the restart.
    ASSERT_EQ(put(v, "/after", bytes(900, 7), norfs::kOCreat | norfs::kOTrunc | 1), 0);
    // The restarted volume must leave a flash that can be mounted once more, not merely answer
    // from its own memory.
    Volume again(flash, kSmall);
    ASSERT_EQ(again.mount(), 0);
    ASSERT_TRUE(consistent(again));
    auto want = bytes(900, 7);
    EXPECT_EQ(get(again, "/after"), std::string(want.begin(), want.end()));
  }
}

}  // namespace
