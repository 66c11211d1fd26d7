/*
 * Feeds raw bytes to a parser, checks the running numbers of the records that come out and passes
 * text lines to a sink. feed() and idle() can alternate while data arrives, and finish() closes
 * the stream; all three go through drain(), which hands frames to frame(). There a trace record is
 * decoded, checked for sequence, counted and then filtered, so the counters and `expected_` also
 * cover records that aren't shown.
 */
#include "tracecodec/stream.h"

#include <cstdio>

namespace tracecodec {

// An empty set puts no limit. With processes given, one match is enough, and a record that names
// no process, such as Lost or Error, is left out.
bool Filter::match(const Record& r) const {
  if (!kinds.empty() && !kinds.count(r.kind)) return false;
  if (processes.empty()) return true;
  for (unsigned p : r.processes())
    if (processes.count(p)) return true;
  return false;
}

void TraceLog::note(const std::string& text) { sink_(fmt_.color ? "\x1b[1;31m!! " + text + "\x1b[0m" : "!! " + text); }

void TraceLog::feed(std::span<const std::uint8_t> bytes) {
  // idle() may have told the parser that the stream ended, so resume() comes before new bytes go
  // in.
  parser_.resume();
  parser_.feed(bytes);
  drain();
}

void TraceLog::idle() {
  if (!parser_.pending()) return;
  parser_.end_of_stream();
  drain();
}

void TraceLog::drain() {
  while (auto ev = parser_.next()) {
    // Tested apart from the frame below, so an event that carries both is reported in this order.
    if (ev->corruption) {
      const Corruption& c = *ev->corruption;
      ++stats_.corrupt;
      stats_.corrupt_bytes += c.skipped;
      char buf[160];
      std::snprintf(buf, sizeof buf, "corrupt data at byte %llu: %s (%zu bytes skipped, resynchronised)",
                    static_cast<unsigned long long>(c.offset), c.reason.c_str(), c.skipped);
      note(buf);
    }
    if (ev->frame) frame(*ev->frame);
  }
}

void TraceLog::finish() {
  parser_.end_of_stream();
  drain();
  if (auto c = parser_.finish()) {
    ++stats_.corrupt;
    stats_.corrupt_bytes += c->skipped;
    char buf[160];
    std::snprintf(buf, sizeof buf, "corrupt data at byte %llu: %s (%zu bytes)",
                  static_cast<unsigned long long>(c->offset), c->reason.c_str(), c->skipped);
    note(buf);
  }
}

// `expected_` is the number the next record should carry; while it is empty, the next record is
// accepted whatever its number.
void TraceLog::check_sequence(const Record& r) {
  if (r.kind == Kind::PostMortem) {
    // Records sent by polling after a blocking error carry no running number;
    // neither do the buffered frames flushed behind them.
    post_mortem_ = true;
    expected_.reset();
    return;
  }
  std::uint16_t got;
  bool match;
  if (r.kind == Kind::Lost) {
    got = static_cast<std::uint16_t>(r.seq);
    match = expected_ && got == *expected_;
  } else {
    got = static_cast<std::uint16_t>(r.seq);
    std::uint8_t enc[2] = {0, 0};
    if (expected_) encode_seq(*expected_, enc);
    match = expected_ && enc[0] == r.seq_hi && enc[1] == r.seq_lo;
  }
  // After a post-mortem record the checks stay off until a Version record arrives, and start again
  // with the record behind it.
  if (!expected_ || post_mortem_) {
    post_mortem_ = post_mortem_ && r.kind != Kind::Version;
  } else if (!match) {
    if (r.seq == 0 || (r.kind == Kind::Version && got < *expected_)) {
      ++stats_.restarts;
      note("handset restarted (sequence back to " + std::to_string(got) + ")");
    } else if (static_cast<std::uint16_t>(*expected_ - got) < 0x100) {
      // Two producers closed their records in the other order than they reserved them.
      note("record out of order: sequence " + std::to_string(got) + " after " + std::to_string(*expected_ - 1));
      // A late record leaves `expected_` as it is. The 16-bit difference covers the wrap: expected
      // 3, got 65534 is 5 behind.
      return;
    } else {
      // Wraps as well: expected 65534, got 2 gives 4 missing (65534, 65535, 0, 1).
      std::uint16_t missing = static_cast<std::uint16_t>(got - *expected_);
      ++stats_.seq_gaps;
      stats_.seq_missing += missing;
      char buf[128];
      std::snprintf(buf, sizeof buf, "sequence gap: expected %u, got %u (%u frames missing)", *expected_, got, missing);
      note(buf);
    }
  }
  // After a gap or restart, counting goes on from the number received.
  expected_ = static_cast<std::uint16_t>(got + 1);
}

void TraceLog::frame(const Frame& f) {
  std::uint64_t index = stats_.frames++;
  if (f.type != kTraceType) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "#%-6llu frame of type %u, %zu bytes (not a trace record)",
                  static_cast<unsigned long long>(index), f.type, f.payload.size());
    sink_(buf);
    return;
  }
  Record r = decode_record(f.payload, f.short_fill);
  // Must come before the filter, or hidden records would look like gaps.
  check_sequence(r);
  if (r.kind == Kind::Lost) {
    ++stats_.lost_records;
    stats_.lost_traces += static_cast<std::uint64_t>(r.lost_count);
    stats_.lost_bytes += static_cast<std::uint64_t>(r.lost_size);
  }
  if (r.kind == Kind::Error) ++stats_.errors;
  if (on_record) on_record(r);
  if (!filter_.match(r)) return;
  ++stats_.shown;
  sink_(format_record(r, index, fmt_));
}

// Corruption that the parser reports at the end of the stream is included once finish() has run.
std::string TraceLog::summary() const {
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "%llu frames (%llu shown), %llu corrupt (%llu bytes), %llu sequence gaps (%llu frames missing), "
                "%llu lost-message records (%llu traces, %llu bytes), %llu error records, %llu restarts",
                static_cast<unsigned long long>(stats_.frames), static_cast<unsigned long long>(stats_.shown),
                static_cast<unsigned long long>(stats_.corrupt), static_cast<unsigned long long>(stats_.corrupt_bytes),
                static_cast<unsigned long long>(stats_.seq_gaps), static_cast<unsigned long long>(stats_.seq_missing),
                static_cast<unsigned long long>(stats_.lost_records),
                static_cast<unsigned long long>(stats_.lost_traces), static_cast<unsigned long long>(stats_.lost_bytes),
                static_cast<unsigned long long>(stats_.errors), static_cast<unsigned long long>(stats_.restarts));
  return buf;
}

}  // namespace tracecodec
