// A shell command's output for the system tests, and its non-empty lines.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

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

// The non-empty lines of s.
inline std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> v;
  std::stringstream ss(s);
  for (std::string l; std::getline(ss, l);)
    if (!l.empty()) v.push_back(l);
  return v;
}

}  // namespace system_shell
