// What the process under test of a GPRS rig sent, read from the power rig's message log: each
// message taken once by the test, the ones never taken listed at the end; and the check of the
// process's reports against those the test announced.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "din3def.h"
#include "power_rig.h"
#include "source_line.h"

namespace gprs_rig {

class SentLog {
 public:
  SentLog(const power_rig::Rig& rig, std::uint8_t sender, std::string name) : rig_(rig), sender_(sender), name_(name) {}
  // Takes only what is sent from now on.
  void restart() {
    start_ = rig_.log_end();
    taken_.clear();
  }

  // The next message of type op the process sent `to` not taken yet (fails when none).
  power_rig::Received take(std::uint8_t to, std::uint16_t op, test_support::SourceLine where) {
    const auto log = rig_.log_since(start_);
    if (taken_.size() < log.size()) taken_.resize(log.size(), false);
    for (std::size_t i = 0; i < log.size(); ++i) {
      const power_rig::Received& r = log[i];
      if (taken_[i] || r.from != sender_ || r.process != to || r.type != op) continue;
      taken_[i] = true;
      return r;
    }
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << name_ << " sent no (further) 0x" << std::hex << op << std::dec << " to process " << int(to);
    return power_rig::Received{to, op, sender_, 0, std::vector<std::uint8_t>(12, 0), std::vector<std::uint8_t>(64, 0)};
  }
  // Every message the process sent `to` not taken yet whose type `wanted` accepts, in order (taken now).
  std::vector<power_rig::Received> take_if(std::uint8_t to, const std::function<bool(std::uint16_t)>& wanted) {
    return take_where([&](const power_rig::Received& r) { return r.process == to && wanted(r.type); });
  }
  // Every message the process sent not taken yet that `wanted` accepts, in order (taken now).
  std::vector<power_rig::Received> take_where(const std::function<bool(const power_rig::Received&)>& wanted) {
    const auto log = rig_.log_since(start_);
    if (taken_.size() < log.size()) taken_.resize(log.size(), false);
    std::vector<power_rig::Received> v;
    for (std::size_t i = 0; i < log.size(); ++i) {
      const power_rig::Received& r = log[i];
      if (taken_[i] || r.from != sender_ || !wanted(r)) continue;
      taken_[i] = true;
      v.push_back(r);
    }
    return v;
  }
  // The types of every message the process sent `to` not taken yet, in order (all taken now).
  std::vector<std::uint16_t> take_all(std::uint8_t to) {
    std::vector<std::uint16_t> v;
    for (const power_rig::Received& r : take_if(to, [](std::uint16_t) { return true; })) v.push_back(r.type);
    return v;
  }
  // Fails the test for every message the process sent another process that was never taken.
  void check_all_taken() const {
    const auto log = rig_.log_since(start_);
    for (std::size_t i = 0; i < log.size(); ++i) {
      const power_rig::Received& r = log[i];
      if (r.from != sender_ || r.process == sender_) continue;
      if (i < taken_.size() && taken_[i]) continue;
      ADD_FAILURE() << name_ << " sent 0x" << std::hex << r.type << std::dec << " to process " << int(r.process)
                    << " and the test never took it";
    }
  }

 private:
  const power_rig::Rig& rig_;
  std::uint8_t sender_;
  std::string name_;
  std::size_t start_ = 0;
  std::vector<bool> taken_;
};

// Fails the test for each report `ours` selects that was not announced in `expected` (each
// announced one is used once), and for each announced one that never came. Blocking reports
// the power rig checks itself are left out by `ours`; with free_run the non-blocking ones pass.
inline void check_reports(const std::vector<power_rig::Report>& reports, std::vector<std::uint32_t> expected,
                          bool free_run, const std::string& name,
                          const std::function<bool(const power_rig::Report&)>& ours) {
  for (const power_rig::Report& rep : reports) {
    if (!ours(rep)) continue;
    if (free_run && rep.type == DIN_NON_BLOCKING_ERROR) continue;
    auto it = std::find(expected.begin(), expected.end(), rep.code);
    if (it != expected.end()) {
      expected.erase(it);
      continue;
    }
    ADD_FAILURE() << name << " reported 0x" << std::hex << rep.code << " (type " << int(rep.type)
                  << ") and the test did not expect it";
  }
  for (std::uint32_t c : expected) ADD_FAILURE() << name << " never reported 0x" << std::hex << c;
}

}  // namespace gprs_rig
