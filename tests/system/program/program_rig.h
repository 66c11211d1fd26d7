// Runs the `handset` program (or the trace reader) as a user does, in a fresh
// working directory, and collects its exit code, standard output and error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace program_test {

struct Result {
  int code = -1;  // exit code; -1 when ended by a signal (an abort is a signal)
  std::string out, err;
};

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A directory of its own for each test case, removed with its images when
// the case ends.
class WorkDir {
 public:
  WorkDir()
      : dir_(std::filesystem::path(testing::TempDir()) /
             ("program-" + std::to_string(::getpid()) + "-" +
              testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  operator const std::filesystem::path&() const { return dir_; }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

 private:
  std::filesystem::path dir_;
};

// A run that does not end within this wall time is killed (a hang fails the
// case); a sanitizer build runs the handset many times slower.
#ifdef HANDSET_ASAN
inline constexpr const char* kRunWallLimit = "600";
#else
inline constexpr const char* kRunWallLimit = "60";
#endif

// `tool` is "app/handset" or "tools/tracereader/tracereader".
inline Result run(const std::filesystem::path& dir, const std::string& tool, const std::vector<std::string>& args) {
  std::string cmd = "cd " + quote(dir.string()) + " && timeout " + kRunWallLimit + " " +
                    quote(std::string(HANDSET_BINARY_DIR) + "/" + tool);
  for (const auto& a : args) cmd += " " + quote(a);
  cmd += " >" + quote((dir / "stdout.txt").string()) + " 2>" + quote((dir / "stderr.txt").string());
  int status = std::system(cmd.c_str());
  Result r;
  // The shell reports a child killed by a signal as 128 + signal.
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status) >= 128 ? -1 : WEXITSTATUS(status);
  r.out = read_file(dir / "stdout.txt");
  r.err = read_file(dir / "stderr.txt");
  return r;
}

}  // namespace program_test
