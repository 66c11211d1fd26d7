// The host files the handset keeps: the exclusive lock that keeps a second
// process off them (also across the replacement of a file by its write-back),
// the removal of the temporaries a killed write-back left, and the check that a
// whole write-back still fits.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/host_file.h"

namespace {

namespace fs = std::filesystem;

// A directory of its own for a case, removed at the end.
struct HostDir {
  fs::path dir = fs::temp_directory_path() / ("host_file_" + std::to_string(::getpid()) + "_" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
  HostDir() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~HostDir() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::string host_text(const fs::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Another process, started before the case takes its locks (a process forked
// later would share them): it asks for the lock of a path and answers 0 when
// it got it, 1 when refused as locked by another process, 2 when refused for
// another reason.
class OtherProcess {
 public:
  OtherProcess() {
    int to[2], from[2];
    if (::pipe(to) != 0 || ::pipe(from) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(to[1]);
      ::close(from[0]);
      char path[4096];
      for (;;) {
        std::size_t n = 0;
        if (::read(to[0], &n, sizeof n) != sizeof n || n >= sizeof path) ::_exit(0);
        if (::read(to[0], path, n) != static_cast<ssize_t>(n)) ::_exit(0);
        path[n] = '\0';
        std::string why;
        const char answer = board::lock_host_file(path, &why) ? 0 : why == "is locked by another process" ? 1 : 2;
        if (::write(from[1], &answer, 1) != 1) ::_exit(0);
      }
    }
    ::close(to[0]);
    ::close(from[1]);
    to_ = to[1];
    from_ = from[0];
  }
  ~OtherProcess() {
    ::close(to_);
    ::close(from_);
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
  }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;
  int lock(const fs::path& path) {
    const std::string p = path.string();
    const std::size_t n = p.size();
    char answer = -1;
    if (::write(to_, &n, sizeof n) != sizeof n || ::write(to_, p.data(), n) != static_cast<ssize_t>(n) ||
        ::read(from_, &answer, 1) != 1)
      return -1;
    return answer;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

// Whether a plain flock of another open file description of `path` is refused.
bool flock_refused(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool refused = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return refused;
}

TEST(HostFileLock, ASecondProcessIsRefusedAndTheFirstKeepsItsLock) {
  HostDir d;
  OtherProcess other;
  const fs::path image = d.dir / "flash.img", state = d.dir / "st";
  { std::ofstream(image) << "image"; }
  fs::create_directories(state);
  // Before the lock, anyone may have it.
  EXPECT_FALSE(flock_refused(image));
  EXPECT_FALSE(flock_refused(state));
  std::string why;
  ASSERT_TRUE(board::lock_host_file(image, &why)) << why;
  ASSERT_TRUE(board::lock_host_file(state, &why)) << why;
  EXPECT_TRUE(board::lock_host_file(image, &why)) << "asked again by its holder: " << why;
  EXPECT_EQ(other.lock(image), 1);
  EXPECT_EQ(other.lock(state), 1);
  EXPECT_TRUE(flock_refused(image));
  EXPECT_EQ(host_text(image), "image") << "the lock changes nothing in the file";
  // The other process gets a file nobody holds.
  { std::ofstream(d.dir / "free.img") << "free"; }
  EXPECT_EQ(other.lock(d.dir / "free.img"), 0);
  // A FIFO is never opened to be locked.
  ASSERT_EQ(::mkfifo((d.dir / "fifo").c_str(), 0644), 0);
  EXPECT_FALSE(board::lock_host_file(d.dir / "fifo", &why));
  EXPECT_EQ(why, "is a FIFO, not a file");
}

// The card's write-back renames a new file over the profile: the lock moves
// to it before the rename, so the name never stands unlocked, and the file
// that was replaced is let go.
TEST(HostFileLock, TheLockMovesWithTheReplacementOfTheFile) {
  HostDir d;
  OtherProcess other;
  const fs::path card = d.dir / "sim.txt";
  { std::ofstream(card) << "first"; }
  std::string why;
  ASSERT_TRUE(board::lock_host_file(card, &why)) << why;
  const std::size_t held = board::host_lock_descriptors().size();
  const int before = ::open(card.c_str(), O_RDONLY | O_CLOEXEC);  // the file about to be replaced
  ASSERT_GE(before, 0);
  for (const char* text : {"second", "third"}) {
    ASSERT_TRUE(board::replace_host_file(card, text, &why)) << why;
    EXPECT_EQ(host_text(card), text);
    EXPECT_EQ(other.lock(card), 1) << "after the write-back of " << text;
  }
  EXPECT_EQ(board::host_lock_descriptors().size(), held) << "one descriptor per lock, the old one closed";
  EXPECT_NE(::flock(before, LOCK_EX | LOCK_NB), -1) << "the replaced file is no longer locked";
  ::close(before);
  // A file of another process's own stays free of this process's locks.
  { std::ofstream(d.dir / "other.txt") << "x"; }
  ASSERT_TRUE(board::replace_host_file(d.dir / "other.txt", "y", &why)) << why;
  EXPECT_FALSE(flock_refused(d.dir / "other.txt"));
}

// A restarted program (exec) keeps the locks of its earlier life when it is
// handed their descriptors: taking them over, it is not refused by itself.
TEST(HostFileLock, ARestartedProgramTakesOverTheLocksOfItsEarlierLife) {
  HostDir d;
  const fs::path image = d.dir / "flash.img";
  { std::ofstream(image) << "image"; }
  // The earlier life: a descriptor holding the lock, as an exec hands it on.
  const int earlier = ::open(image.c_str(), O_RDONLY);
  ASSERT_GE(earlier, 0);
  ASSERT_EQ(::flock(earlier, LOCK_EX | LOCK_NB), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::string why;
    // Without the hand-over this process's own earlier lock refuses it.
    if (board::lock_host_file(image, &why)) ::_exit(3);
    board::adopt_host_locks({earlier, 9999});
    if (!board::lock_host_file(image, &why)) ::_exit(4);
    const std::vector<int> held = board::host_lock_descriptors();
    if (std::find(held.begin(), held.end(), earlier) == held.end()) ::_exit(5);
    if ((::fcntl(earlier, F_GETFD) & FD_CLOEXEC) == 0) ::_exit(6);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::close(earlier);
}

// What a write-back killed mid-write leaves beside the file ("NAME.writing-" and
// six letters or digits) is removed; nothing else beside it is touched.
TEST(HostFileLeftovers, OnlyTheTemporariesOfThisFileAreRemoved) {
  HostDir d;
  const fs::path card = d.dir / "sim.txt";
  { std::ofstream(card) << "card"; }
  for (const char* name : {"sim.txt.writing-a1B2c3", "sim.txt.writing-zzzzzz"}) std::ofstream(d.dir / name) << "cut";
  const char* kept[] = {"sim.txt.writing-abc",    "sim.txt.writing-abcdefg", "sim.txt.backup",
                        "sim.txt.writing-ab_c-d", "card.txt.writing-a1B2c3", "xsim.txt.writing-a1B2c3"};
  for (const char* name : kept) std::ofstream(d.dir / name) << "mine";
  fs::create_directories(d.dir / "sim.txt.writing-dir123");
  fs::create_symlink("sim.txt", d.dir / "sim.txt.writing-link12");
  EXPECT_EQ(board::remove_replacement_leftovers(card), 2u);
  EXPECT_FALSE(fs::exists(d.dir / "sim.txt.writing-a1B2c3"));
  EXPECT_FALSE(fs::exists(d.dir / "sim.txt.writing-zzzzzz"));
  for (const char* name : kept) EXPECT_EQ(host_text(d.dir / name), "mine") << name;
  EXPECT_TRUE(fs::is_directory(d.dir / "sim.txt.writing-dir123"));
  EXPECT_TRUE(fs::is_symlink(d.dir / "sim.txt.writing-link12"));
  EXPECT_EQ(host_text(card), "card");
  // Through a link, the temporaries beside its target.
  fs::create_directories(d.dir / "cards");
  { std::ofstream(d.dir / "cards" / "real.txt") << "real"; }
  { std::ofstream(d.dir / "cards" / "real.txt.writing-Q1w2E3") << "cut"; }
  fs::create_symlink("cards/real.txt", d.dir / "linked.txt");
  EXPECT_EQ(board::remove_replacement_leftovers(d.dir / "linked.txt"), 1u);
  EXPECT_FALSE(fs::exists(d.dir / "cards" / "real.txt.writing-Q1w2E3"));
}

// A disk with room for a whole write-back passes the check and keeps nothing
// of it; a full one (a small tmpfs in a private mount namespace) fails it,
// the file untouched. The child process reports by its exit code.
TEST(HostFileMount, TheCheckWritesAWholeReplacementOrFails) {
  if (std::system("unshare -m true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no private mount namespace here (unshare -m)";
  HostDir d;
  EXPECT_EXIT(
      {
        auto fail = [](const char* why) {
          std::fprintf(stderr, "%s\n", why);
          std::_Exit(1);
        };
        if (::unshare(CLONE_NEWNS) != 0) fail("unshare");
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("private /");
        if (::mount("tmpfs", d.dir.c_str(), "tmpfs", 0, "size=64k") != 0) fail("mount tmpfs");
        const fs::path card = d.dir / "sim.txt";
        const std::string text(6000, 'c');
        { std::ofstream(card) << text; }
        std::string why;
        if (!board::check_replacement_fits(card, text, &why)) fail("no room on an empty disk");
        if (std::distance(fs::directory_iterator(d.dir), fs::directory_iterator()) != 1) fail("the check left a file");
        // Fill the disk.
        {
          std::ofstream fill(d.dir / "fill");
          const std::string block(4096, 'f');
          for (int i = 0; i < 64 && fill; ++i) fill << block << std::flush;
        }
        if (board::check_replacement_fits(card, text, &why)) fail("a full disk passed");
        if (why.find("No space left on device") == std::string::npos) fail(why.c_str());
        if (board::replace_host_file(card, std::string(6000, 'd'), &why)) fail("a full disk took a write-back");
        if (host_text(card) != text) fail("the file changed");
        if (std::distance(fs::directory_iterator(d.dir), fs::directory_iterator()) != 2) fail("a temporary stayed");
        std::fprintf(stderr, "checked\n");
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "checked");
}

}  // namespace
