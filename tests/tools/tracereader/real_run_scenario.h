// The scenario of fixtures/real_run.bin, and what the trace protocol makes the
// handset answer to it. The capture is a whole handset run (reset vector,
// kernel, start sequence, trace link) whose PC sends the commands below;
// real_run_test.cpp makes it (scripts: tests/tools/tracereader/regenerate_fixture.sh)
// and checks the live stream, codec_test.cpp decodes the stored capture. Both
// check it against the expectations derived here from the commands, never
// against a decoder's earlier output.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tracecodec/record.h"
#include "tracecodec/stream.h"

namespace real_run {

using tracecodec::Kind;

struct Command {
  unsigned at_ms;             // when the PC sends it: ms after the start sequence has ended
  const char* text;           // tracereader command syntax
  std::uint16_t op;           // the request's operation type
  bool reception_traced;      // TD_SC's input level is on when it arrives: its reception is an Rx record
  std::vector<Kind> answers;  // what the trace service sends in reply, in order
};

// The link announces itself when the start-up opens it: version, then the table.
inline const std::vector<Kind> kStartAnnouncement = {Kind::Version, Kind::Config};

// all-on 1 0: every process input level 1, output 0, application traces on; it
// is answered by the table. From then on TD_SC's own receptions are traced
// (level 1 = header). sys-on and appl-on change the table without answering;
// an unknown request (0x3B40) is refused with a non-blocking error record;
// proc-start and proc-end answer with the table (MMI receives nothing between
// them, so no process-trace record); version answers version and table.
inline const std::vector<Command> kCommands = {
    {300, "all-on 1 0", 0x3B88, false, {Kind::Config}},
    {310, "sys-on TD_SC 3 3 0 2", 0x3B00, true, {}},
    {320, "appl-on TD_SC", 0x3B30, true, {}},
    {330, "raw 0x3B40", 0x3B40, true, {Kind::Error}},
    {340, "proc-start MMI", 0x3BC8, true, {Kind::Config}},
    {342, "proc-end", 0x3BD0, true, {Kind::Config}},
    {350, "version", 0x3B90, true, {Kind::Version, Kind::Config}},
};
// The run goes on this long after the start sequence has ended: the last
// answers are on the line by then (115200 baud).
inline constexpr unsigned kRunMs = 500;
// The start sequence on a blank flash ends within this time: the parameter
// store writes its default copies, at most its five 64 KB sectors word by
// word (163,840 words x 10 us, under 2 s), besides the start's own steps.
inline constexpr unsigned kStartBoundMs = 3000;
inline constexpr std::uint32_t kUnknownRequestError = 0x01030300;  // TD_SC, unknown request
inline constexpr unsigned kTraceProcess = 59, kMmi = 51;
// Table nibbles (bit 0 input, 1 output, 2 application, 3 marked) after all-on 1 0,
// and of MMI while proc-start has marked it.
inline constexpr std::uint8_t kNibbleAllOn = 0x5, kNibbleMarked = 0xD;

// The records TD_SC's part of the stream must hold, in order: its own traced
// receptions (Rx of the request's operation) and its answers. Records of
// other processes (their receptions of messages and timer expiries, traced
// from all-on on) come between.
struct Expected {
  Kind kind;
  std::uint16_t traced_op = 0;  // Rx: the request
};
inline std::vector<Expected> expected_trace_service_records() {
  std::vector<Expected> out;
  for (Kind k : kStartAnnouncement) out.push_back({k});
  for (const auto& c : kCommands) {
    if (c.reception_traced) out.push_back({Kind::Rx, c.op});
    for (Kind k : c.answers) out.push_back({k});
  }
  return out;
}

// True for the records the trace service itself produces (and its traced receptions).
inline bool from_trace_service(const tracecodec::Record& r) {
  if (r.kind == Kind::Rx) return (r.traced_rx & 0xFF) == kTraceProcess;
  return r.kind == Kind::Version || r.kind == Kind::Config || r.kind == Kind::Error || r.kind == Kind::ProcTrace;
}

// Checks a decoded capture of the scenario.
inline void expect_scenario(const std::vector<tracecodec::Record>& recs, const tracecodec::Stats& stats) {
  EXPECT_EQ(stats.corrupt, 0u);
  EXPECT_EQ(stats.seq_gaps, 0u);
  EXPECT_EQ(stats.frames, recs.size());
  std::vector<const tracecodec::Record*> service;
  for (const auto& r : recs) {
    if (from_trace_service(r))
      service.push_back(&r);
    else
      EXPECT_TRUE(r.kind == Kind::Rx || r.kind == Kind::Timer)
          << "besides the trace service's own records only receptions (messages, timer expiries) are traced";
  }
  auto want = expected_trace_service_records();
  ASSERT_EQ(service.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(service[i]->kind, want[i].kind) << "record " << i;
    if (want[i].kind == Kind::Rx) {
      EXPECT_EQ(service[i]->traced_op, want[i].traced_op) << "record " << i;
    }
    if (want[i].kind == Kind::Error) {
      EXPECT_EQ(service[i]->value, kUnknownRequestError) << "record " << i;
    }
  }
  // The tables: nothing on at start; every process on after all-on; MMI
  // marked between proc-start and proc-end.
  std::vector<const tracecodec::Record*> tables;
  for (const auto* r : service)
    if (r->kind == Kind::Config) tables.push_back(r);
  std::size_t want_tables = 0;
  for (const auto& w : want) want_tables += w.kind == Kind::Config;
  ASSERT_EQ(tables.size(), want_tables);
  ASSERT_EQ(tables.size(), 5u) << "the checks below follow the commands' order";
  for (const auto* t : tables) ASSERT_GT(t->nibbles.size(), kMmi);
  EXPECT_EQ(tables[0]->nibbles[kMmi], 0);
  EXPECT_EQ(tables[1]->nibbles[kMmi], kNibbleAllOn);
  EXPECT_EQ(tables[2]->nibbles[kMmi], kNibbleMarked);
  EXPECT_EQ(tables[3]->nibbles[kMmi], kNibbleAllOn);
  // sys-on TD_SC 3 3: both levels 3 (input and output bits), application on.
  EXPECT_EQ(tables[4]->nibbles[kTraceProcess], 0x7);
}

}  // namespace real_run
