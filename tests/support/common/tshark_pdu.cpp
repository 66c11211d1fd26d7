#include "tshark_pdu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tshark_pdu {

bool available() {
  return std::system("command -v tshark > /dev/null 2>&1 && command -v text2pcap > /dev/null 2>&1") == 0;
}

std::string dissect_all(const std::vector<std::vector<std::uint8_t>>& pdus, const std::string& dissector) {
  const auto dir = std::filesystem::temp_directory_path() / ("tshark_pdu_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // text2pcap's hex dump: one packet a line, offset 0000 then the octets.
    std::ofstream in(dir / "in.txt");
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
  const std::string cmd = "text2pcap -q -P " + dissector + " '" + (dir / "in.txt").string() + "' '" +
                          (dir / "o.pcapng").string() + "' > '" + (dir / "t2p.txt").string() + "' 2>&1 && tshark -r '" +
                          (dir / "o.pcapng").string() + "' -V > '" + (dir / "out.txt").string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::stringstream ss;
  ss << std::ifstream(dir / "out.txt").rdbuf();
  std::filesystem::remove_all(dir);
  EXPECT_EQ(rc, 0) << "text2pcap/tshark failed";
  return ss.str();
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

}  // namespace tshark_pdu
