// A decoded trace stream: frames are parsed, checked (checksum, sequence
// numbers), filtered and rendered one line per record. Used by the trace reader
// and by the handset's own decoded log.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "tracecodec/frame.h"
#include "tracecodec/record.h"

namespace tracecodec {

struct Filter {
  std::set<unsigned> processes;  // empty: every process
  std::set<Kind> kinds;          // empty: every kind
  bool match(const Record& r) const;
};

struct Stats {
  std::uint64_t frames = 0, shown = 0, corrupt = 0, corrupt_bytes = 0;
  std::uint64_t seq_gaps = 0, seq_missing = 0, lost_records = 0, lost_traces = 0, lost_bytes = 0;
  std::uint64_t errors = 0, restarts = 0;
};

class TraceLog {
 public:
  using Sink = std::function<void(const std::string& line)>;
  TraceLog(Sink sink, FormatOptions fmt = {}, Filter filter = {})
      : sink_(std::move(sink)), fmt_(fmt), filter_(std::move(filter)) {}

  void feed(std::span<const std::uint8_t> bytes);
  // End of input: a frame cut off by the end is reported.
  void finish();
  // The reader stops on its own (interrupted, enough frames): a frame still
  // arriving is not corruption and is dropped silently.
  void abandon() { parser_ = FrameParser{}; }
  // The input has been silent for a while: a frame that cannot complete is
  // given up and the bytes behind its start byte are parsed again.
  void idle();
  const Stats& stats() const { return stats_; }
  std::string summary() const;

  // Decoded records as they pass (after checks, before the filter); for tools and tests.
  std::function<void(const Record&)> on_record;

 private:
  void drain();
  void frame(const Frame& f);
  void note(const std::string& text);
  void check_sequence(const Record& r);

  Sink sink_;
  FormatOptions fmt_;
  Filter filter_;
  FrameParser parser_;
  Stats stats_;
  std::optional<std::uint16_t> expected_;
  bool post_mortem_ = false;
};

}  // namespace tracecodec
