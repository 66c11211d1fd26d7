/*
 * Turns the payload of one trace frame into a Record and renders a Record as one line of text.
 * decode_record reads the common 8-byte header, then picks the layout by op and sets `kind`, which
 * tells later code which fields are filled. format_record switches on the same `kind`, and
 * Record::processes uses it to find the processes a record concerns. The big-endian readers give 0
 * past the end of a short payload, and `truncated` is set where a length check fails.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "tracecodec/record.h"

namespace tracecodec {
namespace {

// Returns 0 when the field doesn't lie wholly inside `p`, so a header cut after 3 bytes still
// decodes, with transmitter 0.
std::uint16_t be16(std::span<const std::uint8_t> p, std::size_t at) {
  return at + 2 <= p.size() ? static_cast<std::uint16_t>(p[at] << 8 | p[at + 1]) : 0;
}
std::uint32_t be32(std::span<const std::uint8_t> p, std::size_t at) {
  return at + 4 <= p.size()
             ? std::uint32_t{p[at]} << 24 | std::uint32_t{p[at + 1]} << 16 | std::uint32_t{p[at + 2]} << 8 | p[at + 3]
             : 0;
}

constexpr std::size_t kHdr = 8;

std::string hex(std::span<const std::uint8_t> b, std::size_t max) {
  std::string s;
  char buf[4];
  for (std::size_t i = 0; i < b.size() && i < max; ++i) {
    std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", b[i]);
    s += buf;
  }
  if (b.size() > max) s += " …";
  return s;
}

bool printable(std::span<const std::uint8_t> b) {
  // Empty input counts as not printable so that format_record doesn't print a pair of empty quotes
  // for it.
  if (b.empty()) return false;
  for (auto c : b)
    if (!(c >= 0x20 && c < 0x7F) && c != '\n' && c != '\r' && c != '\t' && c != 0 && c != 0x04) return false;
  return true;
}

// Quoted text with escapes; a trailing NUL or 0x04 terminator is left out.
std::string quoted(std::span<const std::uint8_t> b) {
  while (!b.empty() && (b.back() == 0 || b.back() == 0x04 || b.back() == '\n')) b = b.first(b.size() - 1);
  // Newlines at the end are gone by now too, mixed with terminators in whatever order: 6F 6B 0D 0A
  // 00 gives "ok\r", as the carriage return stops the stripping.
  std::string s = "\"";
  for (auto c : b) {
    if (c == '\n')
      s += "\\n";
    else if (c == '\r')
      s += "\\r";
    else if (c == '\t')
      s += "\\t";
    else if (c == '"')
      s += "\\\"";
    else if (c == 0 || c == 0x04)
      s += "\\x0" + std::string(1, c == 0 ? '0' : '4');
    else
      s += static_cast<char>(c);
  }
  return s + "\"";
}

}  // namespace

// The low byte of an identity is the process and the high byte its instance. Kinds without a case
// give an empty set, so a process filter leaves their records out.
std::set<unsigned> Record::processes() const {
  switch (kind) {
    case Kind::Rx:
    case Kind::Tx:
      return {static_cast<unsigned>(traced_tx & 0xFF), static_cast<unsigned>(traced_rx & 0xFF)};
    case Kind::Timer:
      // The identity is the upper half of the timer id: 0x02031234 gives process 3.
      return {static_cast<unsigned>((timer_id >> 16) & 0xFF)};
    case Kind::ProcTrace:
      return {static_cast<unsigned>(proc_identity & 0xFF)};
    case Kind::Appl:
      return {appl_process};
    default:
      return {};
  }
}

// A payload too short for its op isn't rejected but comes back with `truncated` set. Where the
// length check stands before the assignment of `kind`, that field then keeps its initial value.
Record decode_record(std::span<const std::uint8_t> p, bool short_fill) {
  Record r;
  r.short_fill = short_fill;
  r.msg_length = be16(p, 0);
  r.fill = r.msg_length;
  r.transmitter = be16(p, 2);
  if (p.size() >= 6) {
    r.seq_hi = p[4];
    r.seq_lo = p[5];
  }
  r.op = be16(p, 6);
  r.seq = decode_seq(r.seq_hi, r.seq_lo);
  if (p.size() < kHdr) {
    r.truncated = true;
    return r;
  }
  r.body.assign(p.begin() + kHdr, p.end());
  // Must run before a layout indexes `p` directly or forms p.begin() + n, which aren't
  // bounds-checked as be16 and be32 are.
  auto need = [&](std::size_t n) {
    if (p.size() < n) r.truncated = true;
    return p.size() >= n;
  };
  switch (r.op) {
    case op::kSysSendToPc:
      if (!need(20)) break;
      r.frame_number = be32(p, 8);
      r.out_point_level = p[12];
      // Bit 2 or 3 of the level marks a sent message; with neither set it is a received one.
      // format_record shifts a Tx level down by 2, so 0x08 prints as level 2.
      r.kind = (r.out_point_level & 0x0C) ? Kind::Tx : Kind::Rx;
      r.traced_tx = be16(p, 14);
      r.traced_rx = be16(p, 16);
      r.traced_op = be16(p, 18);
      r.data.assign(p.begin() + 20, p.end());
      break;
    case op::kTimeoutSendToPc:
      if (!need(16)) break;
      r.kind = Kind::Timer;
      r.frame_number = be32(p, 8);
      r.timer_id = be32(p, 12);
      break;
    case op::kApplSendToPc: {
      if (!need(16)) break;
      r.kind = Kind::Appl;
      r.frame_number = be32(p, 8);
      r.code = p[12];
      // The handset puts the tracing process and instance into the first two
      // of the three fill bytes after the code.
      r.appl_process = p[13];
      r.appl_instance = p[14];
      auto rest = p.subspan(16);
      std::size_t cut = rest.size();
      if (r.code == 255)
        for (std::size_t i = 0; i < rest.size(); ++i)
          if (rest[i] == 0 || rest[i] == 0x04) {
            cut = i + 1;
            break;
          }
      // Text is split off just when bytes follow the terminator. "ok" plus NUL with nothing behind
      // it stays whole in `data`; with two more bytes, `text` gets the 3 bytes including the NUL
      // and `data` the other 2.
      if (cut < rest.size()) {
        r.text.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(cut));
        r.data.assign(rest.begin() + static_cast<std::ptrdiff_t>(cut), rest.end());
      } else {
        r.data.assign(rest.begin(), rest.end());
      }
      break;
    }
    case op::kVersionRsp:
      r.kind = Kind::Version;
      r.text.assign(p.begin() + kHdr, p.end());
      break;
    case op::kTargConfig:
      r.kind = Kind::Config;
      // `kind` is already set, so a short table is still shown as Config, with no nibbles and the
      // truncation mark.
      if (!need(kHdr + 104)) break;
      for (unsigned i = 0; i < kProcessCount; ++i) {
        // Two processes share a byte, the even one in the high nibble: process 5 is the low nibble
        // of p[20]. The 112 checked bytes have room for 188 processes.
        std::uint8_t b = p[kHdr + 10 + i / 2];
        r.nibbles.push_back(static_cast<std::uint8_t>(i % 2 ? b & 0x0F : b >> 4));
      }
      break;
    case op::kIsProcTrace:
      if (!need(12)) break;
      r.kind = Kind::ProcTrace;
      r.proc_identity = be16(p, 8);
      // Entries start at byte 12; a remainder of 1 to 3 bytes is dropped, so 22 bytes give two
      // entries.
      for (std::size_t at = 12; at + 4 <= p.size(); at += 4) r.entries.push_back(be32(p, at));
      break;
    case op::kSaturationInd:
      if (!need(24)) break;
      r.kind = Kind::Lost;
      // Replaces the decode_seq result from above; TraceLog::check_sequence compares this value
      // directly for Lost records.
      r.seq = be16(p, 4);  // the reserved number travels as a plain u16
      r.first_fn = be32(p, 8);
      r.last_fn = be32(p, 12);
      r.lost_count = static_cast<std::int32_t>(be32(p, 16));
      r.lost_size = static_cast<std::int32_t>(be32(p, 20));
      break;
    case op::kErrSendToPc:
      if (!need(20)) break;
      r.kind = Kind::Error;
      r.frame_number = be32(p, 8);
      r.error_type = p[14];
      r.value = be32(p, 16);
      break;
    case op::kStartErrorFrame:
    case op::kSeparator77:
    case op::kSeparator75:
    case op::kStartBlockingBufferFrame:
      r.kind = Kind::PostMortem;
      break;
    case op::kProgCntSendToPc:
    case op::kLnkCntSendToPc:
      r.kind = Kind::PostMortem;
      r.value = be32(p, 16);
      break;
    default:
      break;
  }
  return r;
}

std::string format_record(const Record& r, std::uint64_t frame_index, const FormatOptions& o) {
  // Left empty without colour, so the same format strings serve both modes.
  const char* col = "";
  const char* dim = o.color ? "\x1b[2m" : "";
  const char* reset = o.color ? "\x1b[0m" : "";
  if (o.color) {
    switch (r.kind) {
      case Kind::Error:
        col = "\x1b[1;31m";
        break;
      case Kind::Lost:
        col = "\x1b[1;33m";
        break;
      case Kind::Appl:
        col = "\x1b[32m";
        break;
      case Kind::Rx:
        col = "\x1b[36m";
        break;
      case Kind::Tx:
        col = "\x1b[34m";
        break;
      case Kind::Timer:
        col = "\x1b[35m";
        break;
      case Kind::PostMortem:
        col = "\x1b[1;31m";
        break;
      default:
        col = "\x1b[1m";
        break;
    }
  }
  char head[96];
  std::snprintf(head, sizeof head, "%s#%-6llu seq %-5u fn %-7u%s %s%-7s%s ", dim,
                static_cast<unsigned long long>(frame_index), r.seq, r.frame_number, reset, col, kind_name(r.kind),
                reset);
  std::string s = head;
  char buf[256];
  switch (r.kind) {
    case Kind::Rx:
    case Kind::Tx: {
      unsigned tx = r.traced_tx & 0xFF, rx = r.traced_rx & 0xFF;
      std::snprintf(buf, sizeof buf, "%s/%u → %s/%u  0x%04X %s  level %u  %zu body bytes", process_name(tx).c_str(),
                    r.traced_tx >> 8, process_name(rx).c_str(), r.traced_rx >> 8, r.traced_op,
                    op_name(r.traced_op).c_str(), r.kind == Kind::Tx ? (r.out_point_level >> 2) : r.out_point_level,
                    r.data.size());
      s += buf;
      if (!r.data.empty() && o.hex_body) s += std::string("  ") + dim + hex(r.data, o.max_hex) + reset;
      break;
    }
    case Kind::Timer: {
      unsigned ident = r.timer_id >> 16;
      // The low 16 bits of the timer id are the op code; the cast drops the identity above them.
      std::snprintf(buf, sizeof buf, "%s/%u  0x%04X %s expired", process_name(ident & 0xFF).c_str(), ident >> 8,
                    r.timer_id & 0xFFFF, op_name(static_cast<std::uint16_t>(r.timer_id)).c_str());
      s += buf;
      break;
    }
    case Kind::Appl: {
      std::snprintf(buf, sizeof buf, "%s/%u  code %u  ", process_name(r.appl_process).c_str(), r.appl_instance, r.code);
      s += buf;
      if (!r.text.empty()) s += quoted(r.text) + " ";
      // Text in `data` is coloured and printed in full, whereas binary data becomes hex limited to
      // max_hex bytes.
      if (printable(r.data))
        s += col + quoted(r.data) + reset;
      else if (!r.data.empty())
        s += hex(r.data, o.max_hex);
      break;
    }
    case Kind::Error:
      // Splits the value into its bytes: 0x12345678 gives module 0x12, file 0x34, function 0x56,
      // detail 0x78.
      std::snprintf(buf, sizeof buf, "%s%s error 0x%08X%s (module 0x%02X file 0x%02X function 0x%02X detail 0x%02X)",
                    col, r.error_type == 1 ? "BLOCKING" : "non-blocking", r.value, reset, r.value >> 24,
                    (r.value >> 16) & 0xFF, (r.value >> 8) & 0xFF, r.value & 0xFF);
      s += buf;
      break;
    case Kind::Lost:
      std::snprintf(buf, sizeof buf, "%s%d traces lost (%d bytes) between fn %u and fn %u%s", col, r.lost_count,
                    r.lost_size, r.first_fn, r.last_fn, reset);
      s += buf;
      break;
    case Kind::Version:
      s += quoted(r.text);
      break;
    case Kind::Config: {
      // Processes grouped by what is on for them; long groups are counted.
      std::string out;
      // Starts at 1 because 0 means nothing is on. That also guarantees a set bit, so pop_back
      // below has a trailing plus to remove: nibble 5 builds "in+appl+" and shows "in+appl".
      for (unsigned nib = 1; nib < 16; ++nib) {
        std::vector<unsigned> procs;
        for (unsigned i = 0; i < r.nibbles.size(); ++i)
          if (r.nibbles[i] == nib) procs.push_back(i);
        if (procs.empty()) continue;
        std::string what;
        if (nib & 1) what += "in+";
        if (nib & 2) what += "out+";
        if (nib & 4) what += "appl+";
        if (nib & 8) what += "marked+";
        what.pop_back();
        out += out.empty() ? " " : "; ";
        out += what + ": ";
        // The two names are the lowest and highest process of the group; processes between them
        // may belong to another group.
        if (procs.size() > 8) {
          out += std::to_string(procs.size()) + " processes (" + process_name(procs[0]) + " … " +
                 process_name(procs.back()) + ")";
        } else {
          for (std::size_t k = 0; k < procs.size(); ++k) out += (k ? " " : "") + process_name(procs[k]);
        }
      }
      s += "trace table:" + (out.empty() ? std::string(" nothing on") : out);
      break;
    }
    case Kind::ProcTrace:
      std::snprintf(buf, sizeof buf, "%s/%u  %zu entries", process_name(r.proc_identity & 0xFF).c_str(),
                    r.proc_identity >> 8, r.entries.size());
      s += buf;
      // The count printed before is the full number; at most the first 8 values follow.
      for (std::size_t i = 0; i < r.entries.size() && i < 8; ++i) {
        std::snprintf(buf, sizeof buf, " %08X", r.entries[i]);
        s += buf;
      }
      break;
    case Kind::PostMortem:
      std::snprintf(buf, sizeof buf, "%s%s%s", col, op_name(r.op).c_str(), reset);
      s += buf;
      if (r.op == op::kProgCntSendToPc || r.op == op::kLnkCntSendToPc) {
        std::snprintf(buf, sizeof buf, " 0x%08X", r.value);
        s += buf;
      }
      break;
    case Kind::Other:
      std::snprintf(buf, sizeof buf, "from %s  0x%04X %s  %zu bytes", process_name(r.transmitter & 0xFF).c_str(), r.op,
                    op_name(r.op).c_str(), r.body.size());
      s += buf;
      if (!r.body.empty()) s += "  " + hex(r.body, o.max_hex);
      break;
  }
  if (r.truncated) s += "  [truncated record]";
  // `fill` is the length from the message header, while body plus header is the size of the
  // payload, as in "[filled 40 of 64 bytes]".
  if (r.short_fill) {
    std::snprintf(buf, sizeof buf, "  [filled %u of %zu bytes]", r.fill, r.body.size() + kHdr);
    s += buf;
  }
  return s;
}

}  // namespace tracecodec
