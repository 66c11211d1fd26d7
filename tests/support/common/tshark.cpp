#include "tshark.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tshark {

namespace {

// The executable `name` in the first directory of the PATH holding one, or "".
std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::string file = dir + "/" + name;
    if (::access(file.c_str(), X_OK) == 0 && !std::filesystem::is_directory(file)) return file;
  }
  return "";
}

bool under_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// A folder of this process's own for one run's files, removed with the object.
class RunDir {
 public:
  RunDir() {
    static unsigned runs = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("tshark_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
    std::filesystem::create_directories(dir_);
  }
  ~RunDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  RunDir(const RunDir&) = delete;
  RunDir& operator=(const RunDir&) = delete;
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

std::string contents(const std::string& file) {
  std::stringstream ss;
  ss << std::ifstream(file).rdbuf();
  return ss.str();
}

// Runs a shell command line with its standard output and error in files of `dir`;
// the output, or a failure of the test with the command and its error text.
std::string run(const RunDir& dir, const std::string& cmd) {
  const std::string out = dir.file("out.txt"), err = dir.file("err.txt");
  const int status = std::system((cmd + " > " + quoted(out) + " 2> " + quoted(err)).c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ADD_FAILURE() << "failed (status " << status << "): " << cmd << "\n" << contents(err);
  return contents(out);
}

// A fatal failure of the running test (so a fixture's SetUp that asked stops its test body too).
void fail_missing() {
  FAIL() << "tshark or text2pcap not found on the PATH, and CI=true: a CI machine must have them "
            "(scripts/setup.sh installs tshark)";
}

// Marks the running test skipped (GTEST_SKIP returns from a function without a value).
void skip_missing() { GTEST_SKIP() << "tshark or text2pcap not found on the PATH (scripts/setup.sh installs tshark)"; }

}  // namespace

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool found() { return !on_path("tshark").empty() && !on_path("text2pcap").empty(); }

bool present() {
  if (found()) return true;
  if (under_ci())
    fail_missing();
  else
    skip_missing();
  return false;
}

std::string read(const std::string& capture, const std::string& options) {
  if (!present()) return "";
  RunDir dir;
  return run(dir, quoted(on_path("tshark")) + " -r " + quoted(capture) + " " + options);
}

std::string verbose(const std::string& capture, const std::string& filter) {
  return read(capture, (filter.empty() ? std::string() : "-Y " + quoted(filter) + " ") + "-V");
}

std::vector<std::string> fields(const std::string& capture, const std::string& filter,
                                const std::string& field_options) {
  std::vector<std::string> lines;
  std::stringstream text(read(capture, "-Y " + quoted(filter) + " -T fields " + field_options));
  for (std::string l; std::getline(text, l);)
    if (!l.empty()) lines.push_back(l);
  return lines;
}

std::size_t count(const std::string& capture, const std::string& filter) {
  return fields(capture, filter, "-e frame.number").size();
}

std::string read_pdus(const std::vector<std::vector<std::uint8_t>>& pdus, const std::string& dissector,
                      const std::string& options) {
  if (!present()) return "";
  RunDir dir;
  {
    // text2pcap's hex dump: one packet a line, offset 0000 then the octets.
    std::ofstream in(dir.file("in.txt"));
    for (const auto& p : pdus) {
      in << "0000";
      char b[4];
      for (std::uint8_t x : p) {
        std::snprintf(b, sizeof b, " %02x", x);
        in << b;
      }
      in << "\n";
    }
  }
  const std::string pcap = dir.file("o.pcapng");
  (void)run(dir, quoted(on_path("text2pcap")) + " -q -P " + quoted(dissector) + " " + quoted(dir.file("in.txt")) + " " +
                     quoted(pcap));
  return run(dir, quoted(on_path("tshark")) + " -r " + quoted(pcap) + " " + options);
}

std::string dissect_all(const std::vector<std::vector<std::uint8_t>>& pdus, const std::string& dissector) {
  return read_pdus(pdus, dissector, "-V");
}

std::vector<std::string> dissect_each(const std::vector<std::vector<std::uint8_t>>& pdus,
                                      const std::string& dissector) {
  const std::string text = dissect_all(pdus, dissector);
  std::vector<std::string> frames;
  std::size_t at = text.find("Frame 1:");
  for (std::size_t i = 2; at != std::string::npos; ++i) {
    const std::size_t next = text.find("Frame " + std::to_string(i) + ":", at);
    frames.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return frames;
}

std::string dissect(const std::vector<std::uint8_t>& pdu, const std::string& dissector) {
  return dissect_all({pdu}, dissector);
}

std::vector<std::uint64_t> field_values(const std::string& text, const std::string& name) {
  std::vector<std::uint64_t> values;
  std::istringstream lines(text);
  std::string line;
  const std::string key = " = " + name + ":";
  while (std::getline(lines, line)) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) continue;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < at; ++i) {
      if (line[i] == '0' || line[i] == '1') v = (v << 1) | static_cast<std::uint64_t>(line[i] - '0');
    }
    values.push_back(v);
  }
  return values;
}

}  // namespace tshark
