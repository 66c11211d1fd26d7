// A soak of the trace port against a real-time handset (the only setting in
// which a PC tool's bytes reach the handset at the tool's own pace, deep sleep
// included): 20 loopback clients send random bytes, at most 1 MB/s together,
// each reconnecting when it is turned away. Each client's second is a flood
// (its share every 50 ms), a sparse second (64 bytes once: the handset sleeps
// between them) or a silent one, and a client leaves the port after 3 s on it,
// so that the line sees floods, bursts into deep sleep, silences, half frames
// and new clients. The handset must run its whole time without a restart and
// its memory must stay below a fixed bound.
//
// The run is bounded in count and time: TRACE_SOAK_SECONDS (default 10, at
// most 600) of sending, 20 clients, one handset.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 20;
constexpr std::size_t kBytesPerSecond = 1'000'000;  // all clients together
// The handset alone takes about 21 MB; under AddressSanitizer its shadow memory and the
// quarantine of freed blocks add some 60 MB more, the same for a run that does not grow.
#if defined(HANDSET_ASAN)
constexpr long kRssBoundKb = 160 * 1024;
#else
constexpr long kRssBoundKb = 64 * 1024;
#endif

int soak_seconds() {
  const char* s = std::getenv("TRACE_SOAK_SECONDS");
  int n = s ? std::atoi(s) : 10;
  return n < 1 ? 1 : n > 600 ? 600 : n;
}

// A port nobody listens on now (the handset binds it a moment later).
std::uint16_t free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

int connect_nonblocking(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  return fd;
}

long rss_kb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

TEST(TracePortSoak, RandomBytesFromTwentyClientsNeitherRestartNorGrowTheHandset) {
  const int seconds = soak_seconds();
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("trace-soak-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::uint16_t port = free_port();
  const std::string handset = std::string(HANDSET_BINARY_DIR) + "/app/handset";
  const std::string flash = (dir / "flash.img").string(), err = (dir / "stderr.txt").string();
  const std::string run_for = std::to_string(seconds + 3) + "s", endpoint = "tcp:" + std::to_string(port);
  std::vector<const char*> args = {handset.c_str(), "--realtime", "--for",          run_for.c_str(), "--flash",
                                   flash.c_str(),   "--trace",    endpoint.c_str(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, handset.c_str(), &fa, nullptr, const_cast<char* const*>(args.data()), environ), 0);
  posix_spawn_file_actions_destroy(&fa);

  const auto start = Clock::now(), stop = start + std::chrono::seconds(seconds);
  std::atomic<std::uint64_t> sent{0}, connections{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      std::mt19937 rng(96 + c);
      std::vector<std::uint8_t> chunk(kBytesPerSecond / kClients / 20);  // every 50 ms
      std::uint8_t sink[4096];
      int fd = -1;
      unsigned step = 0, on_port = 0;  // 50 ms steps: of the run, on this connection
      for (auto next = Clock::now(); Clock::now() < stop; next += std::chrono::milliseconds(50), ++step) {
        if (fd < 0 && (fd = connect_nonblocking(port)) >= 0) {
          ++connections;
          on_port = 0;
        }
        if (fd >= 0) {
          const unsigned phase = (step / 20 + static_cast<unsigned>(c)) % 3;  // flood, sparse, silent
          const std::size_t n_bytes = phase == 0 ? chunk.size() : phase == 1 && step % 20 == 0 ? 64 : 0;
          for (auto& b : chunk) b = static_cast<std::uint8_t>(rng());
          ssize_t n = n_bytes ? ::send(fd, chunk.data(), n_bytes, MSG_NOSIGNAL) : 0;
          if (n > 0) sent += static_cast<std::uint64_t>(n);
          if (++on_port == 60) {  // 3 s on the port: another client's turn
            ::close(fd);
            fd = -1;
            continue;
          }
          while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
          }
          // Turned away (the port has one client) or closed: connect again.
          if ((n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINPROGRESS && errno != ENOTCONN) ||
              ::recv(fd, sink, 1, MSG_DONTWAIT | MSG_PEEK) == 0) {
            ::close(fd);
            fd = -1;
          }
        }
        // The pace of the clients: a wait on nothing until the next 50 ms step.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        if (left > 0) ::poll(nullptr, 0, static_cast<int>(left));
      }
      if (fd >= 0) ::close(fd);
    });
  }
  long peak_kb = 0;
  while (Clock::now() < stop) {
    peak_kb = std::max(peak_kb, rss_kb(pid));
    ::poll(nullptr, 0, 200);
  }
  for (auto& t : clients) t.join();
  // The handset ends its run 3 s after the clients stop; a hang is killed.
  int status = 0;
  for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
    peak_kb = std::max(peak_kb, rss_kb(pid));
    ::poll(nullptr, 0, 100);
  }
  const bool ended = ::waitpid(pid, &status, WNOHANG) != 0;
  if (!ended) {
    ::kill(pid, SIGKILL);  // a restarted handset runs its time again
    ::waitpid(pid, &status, 0);
  }
  std::ifstream f(err);
  const std::string said(std::istreambuf_iterator<char>(f), {});
  EXPECT_EQ(said.find("watchdog reset"), std::string::npos) << said;
  ASSERT_TRUE(ended) << "the handset did not end its run: " << said;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_GT(connections.load(), static_cast<std::uint64_t>(kClients)) << "clients were turned away and came back";
  EXPECT_GT(sent.load(), 0u);
  EXPECT_GT(peak_kb, 0) << "the handset's memory was never seen";
  EXPECT_LT(peak_kb, kRssBoundKb) << "peak RSS in KB";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
