// What the handset keeps between runs (the flash image, the state directory,
// the card's profile) is one handset's at a time: a second run on any of them
// is refused with exit 1 and one line while the first runs on unharmed. A
// write-back of the card killed mid-write leaves its temporary beside the
// profile; the next start removes those of its profile.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/sim_card.h"
#include "program_rig.h"

namespace {

using program_test::Result;
namespace fs = std::filesystem;

// A handset started in the background: its standard error comes through a
// pipe (read as it is written), its standard output goes to a file.
class RunningHandset {
 public:
  RunningHandset(const fs::path& dir, const std::vector<std::string>& args) {
    int p[2];
    if (::pipe(p) != 0) return;
    const std::string program = std::string(HANDSET_BINARY_DIR) + "/app/handset";
    const std::string out = (dir / "first-out.txt").string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(p[1], 2) < 0) ::_exit(126);
      ::close(p[0]);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(p[1]);
    err_ = p[0];
  }
  ~RunningHandset() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (err_ >= 0) ::close(err_);
  }
  RunningHandset(const RunningHandset&) = delete;
  RunningHandset& operator=(const RunningHandset&) = delete;
  // Reads its standard error until `text` has come (true) or it ended (false).
  bool wait_for(const std::string& text) {
    while (err_text_.find(text) == std::string::npos) {
      char b[512];
      const ssize_t n = ::read(err_, b, sizeof b);
      if (n <= 0) return false;
      err_text_.append(b, static_cast<std::size_t>(n));
    }
    return true;
  }
  // Waits for its end: the exit code, -1 for a signal.
  int wait() {
    for (char b[512];;) {  // its standard error to the end
      const ssize_t n = ::read(err_, b, sizeof b);
      if (n <= 0) break;
      err_text_.append(b, static_cast<std::size_t>(n));
    }
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return code_;
  }
  const std::string& err() const { return err_text_; }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  int code_ = -1;
  std::string err_text_;
};

std::size_t lines(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// A handset runs (in real time, the AT line's path on its standard error once
// its start-up has run) on an image, a state directory and a card profile; a
// second handset on any one of them is refused at start with exit 1 and one
// line naming the file, and the first ends as a run alone does: no restart,
// no damaged parameter store, its start sequence completed.
TEST(KeptFiles, ASecondHandsetOnAnyKeptFileIsRefusedAndTheFirstRunsOn) {
  program_test::WorkDir dir;
  std::ofstream(dir / "card.txt") << board::SimFiles::default_profile();
  // The image exists before: the first run locks it before it attaches it.
  ASSERT_EQ(program_test::run(dir, "app/handset", {"--flash", "f.img", "--for", "1ms"}).code, 0);
  RunningHandset first(
      dir, {"--flash", "f.img", "--state", "st", "--sim", "card.txt", "--realtime", "--for", "5s", "--at", "pty"});
  ASSERT_TRUE(first.wait_for("handset: AT commands on ")) << first.err();
  struct Second {
    std::vector<std::string> args;
    std::string line;
  };
  const Second seconds[] = {
      {{"--flash", "f.img", "--for", "1s"},
       "handset: flash image f.img: is locked by another process; one handset at a time uses it\n"},
      {{"--state", "st", "--flash", "other.img", "--for", "1s"},
       "handset: --state st: is locked by another process; one handset at a time uses it\n"},
      {{"--sim", "card.txt", "--flash", "third.img", "--for", "1s"},
       "handset: SIM profile card.txt: is locked by another process; one handset at a time uses it\n"},
  };
  for (const Second& s : seconds) {
    Result r = program_test::run(dir, "app/handset", s.args);
    EXPECT_EQ(r.code, 1) << s.line << r.err;
    EXPECT_EQ(r.err, s.line);
    EXPECT_EQ(lines(r.err), 1u);
    EXPECT_EQ(r.out, "") << "refused before the start";
  }
  EXPECT_EQ(first.wait(), 0) << first.err();
  EXPECT_EQ(first.err().find("watchdog reset"), std::string::npos) << first.err();
  EXPECT_EQ(first.err().find("damaged"), std::string::npos) << first.err();
  EXPECT_NE(program_test::read_file(dir / "first-out.txt").find("start sequence: completed"), std::string::npos);
  // Once the first has ended, the same files take a run again.
  Result again =
      program_test::run(dir, "app/handset", {"--flash", "f.img", "--state", "st", "--sim", "card.txt", "--for", "1s"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.err.find("damaged"), std::string::npos) << again.err;
}

// Two runs from one folder share its default image: the second is refused.
TEST(KeptFiles, TwoRunsFromOneFolderShareTheDefaultImageOnlyOneAtATime) {
  program_test::WorkDir dir;
  ASSERT_EQ(program_test::run(dir, "app/handset", {"--for", "1ms"}).code, 0);
  RunningHandset first(dir, {"--realtime", "--for", "4s", "--at", "pty"});
  ASSERT_TRUE(first.wait_for("handset: AT commands on ")) << first.err();
  Result r = program_test::run(dir, "app/handset", {"--for", "1s"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.err,
            "handset: flash image handset-flash.img: is locked by another process; one handset at a time uses "
            "it\n");
  EXPECT_EQ(first.wait(), 0) << first.err();
  EXPECT_EQ(first.err().find("watchdog reset"), std::string::npos) << first.err();
}

// The temporaries beside the profile: any name the profile's own begins
// ("sim.txt.") but the profile itself.
std::vector<std::string> temporaries_of(const fs::path& dir, const std::string& profile) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(profile + ".", 0) == 0) out.push_back(name);
  }
  return out;
}

// 50 card write-backs killed mid-write (a process of the card writing its
// profile of 1.4 MB back, killed the moment a temporary stands beside it) leave
// their temporaries; the next start of the handset on the profile removes
// them, says so, and the profile is whole throughout.
TEST(KeptFiles, WriteBacksKilledMidWriteLeaveNoTemporaryAfterTheNextStart) {
  program_test::WorkDir dir;
  // A large profile (twelve EFs of 60,000 octets besides the test card's):
  // each write-back takes a while, so a kill lands inside one.
  std::string profile = board::SimFiles::default_profile();
  const std::string octets(120000, 'a');
  for (const char fid : std::string("0123456789ab"))
    profile += std::string("ef 3f00/7f10/6fa") + fid +
               " transparent read=always update=always increase=never invalidate=adm rehabilitate=adm data=" + octets +
               "\n";
  std::ofstream(dir / "sim.txt") << profile;
  const fs::path path = dir / "sim.txt";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int k = 0; k < 50 && std::chrono::steady_clock::now() < deadline; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The card: UPDATE BINARY of EF BCCH (update always) again and again, each written back.
      board::SimFiles f;
      std::string err;
      if (!f.load_file(path, &err)) ::_exit(1);
      auto apdu = [&](std::vector<std::uint8_t> header, std::vector<std::uint8_t> body) {
        f.execute({header[0], header[1], header[2], header[3], header[4], std::move(body)});
      };
      apdu({0xA0, 0xA4, 0x00, 0x00, 0x02}, {0x7F, 0x20});
      apdu({0xA0, 0xA4, 0x00, 0x00, 0x02}, {0x6F, 0x74});
      for (std::uint8_t n = 0;; ++n) apdu({0xA0, 0xD6, 0x00, 0x00, 0x01}, {n});
    }
    ASSERT_GT(pid, 0);
    // Killed the moment a new temporary stands beside the profile.
    const std::size_t before = temporaries_of(dir, "sim.txt").size();
    while (temporaries_of(dir, "sim.txt").size() == before && std::chrono::steady_clock::now() < deadline) {
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  const std::size_t left = temporaries_of(dir, "sim.txt").size();
  ASSERT_GE(left, 25u) << "the kills cut write-backs, which left their temporaries";
  board::SimFiles whole;
  std::string err;
  EXPECT_TRUE(whole.load_file(path, &err)) << "the profile is whole: " << err;
  // The next start.
  Result r = program_test::run(dir, "app/handset", {"--sim", "sim.txt", "--for", "1ms"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("handset: SIM profile sim.txt: removed " + std::to_string(left) +
                       " unfinished write-backs beside it\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(temporaries_of(dir, "sim.txt").empty()) << temporaries_of(dir, "sim.txt").front();
  EXPECT_TRUE(whole.load_file(path, &err)) << err;
}

}  // namespace
