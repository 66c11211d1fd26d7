// A shell command's output for the system tests, its non-empty lines, and a test's own folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "board/sim_card.h"
#include "tshark.h"

namespace system_shell {

// What cmd printed on its standard output (empty when it could not be started).
inline std::string output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// What cmd wrote on its standard output and error (the error dropped unless `with_stderr`),
// through a file of the test's process; the test fails when cmd does not exit with status 0.
inline std::string checked_output(const std::string& cmd, bool with_stderr = true) {
  const auto out = std::filesystem::temp_directory_path() / ("shell_cmd_" + std::to_string(::getpid()));
  const std::string redirect = with_stderr ? "' 2>&1" : "' 2>/dev/null";
  EXPECT_EQ(std::system((cmd + " > '" + out.string() + redirect).c_str()), 0) << cmd;
  std::stringstream ss;
  ss << std::ifstream(out).rdbuf();
  std::filesystem::remove(out);
  return ss.str();
}

// The non-empty lines of s.
inline std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> v;
  std::stringstream ss(s);
  for (std::string l; std::getline(ss, l);)
    if (!l.empty()) v.push_back(l);
  return v;
}

// How many lines of `text` hold every one of `parts` (a trace log's records of one kind).
inline std::size_t lines_holding(const std::string& text, std::initializer_list<std::string> parts) {
  std::size_t n = 0, from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string line = text.substr(from, end - from);
    bool all = true;
    for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
    n += all;
  }
  return n;
}

// A test with its own folder (the prefix, the process and the test's name) holding the default card
// profile as sim.txt; the folder is left behind when the test failed.
class CardDirTest : public ::testing::Test {
 protected:
  explicit CardDirTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "sim.txt") << board::SimFiles::default_profile();
  }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;

 private:
  std::string prefix_;
};

// A test with its own folder whose run writes a GSMTAP capture there (air.pcap), and what
// tshark reads of it.
class CaptureDirTest : public CardDirTest {
 protected:
  using CardDirTest::CardDirTest;
  std::string pcap() const { return (dir_ / "air.pcap").string(); }
  // tshark's fields of the capture's packets matching a filter, one line a packet.
  std::vector<std::string> Fields(const std::string& filter, const std::string& fields) {
    return tshark::fields(pcap(), filter, fields);
  }
  std::size_t Count(const std::string& filter) { return tshark::count(pcap(), filter); }
};

}  // namespace system_shell
