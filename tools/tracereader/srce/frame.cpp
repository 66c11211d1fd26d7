#include "tracecodec/frame.h"

namespace tracecodec {

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (auto b : bytes) sum += b;
  return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

std::vector<std::uint8_t> encode_frame(std::uint8_t type, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> f;
  f.reserve(payload.size() + kFrameOverhead);
  f.push_back(kStartByte);
  f.push_back(type);
  f.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
  f.push_back(static_cast<std::uint8_t>(payload.size()));
  f.insert(f.end(), payload.begin(), payload.end());
  f.push_back(checksum(std::span(f).subspan(1)));
  return f;
}

void FrameParser::feed(std::span<const std::uint8_t> bytes) {
  if (pos_ > 65536 && pos_ * 2 > buf_.size()) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ = 0;
  }
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

void FrameParser::drop(std::size_t n) {
  pos_ += n;
  base_ += n;
}

std::optional<FrameParser::Event> FrameParser::next() {
  for (;;) {
    // Skip to a start byte; bytes outside frames are counted as one corruption.
    while (pos_ < buf_.size() && buf_[pos_] != kStartByte) {
      if (garbage_ == 0) {
        garbage_at_ = base_;
        if (garbage_reason_.empty()) garbage_reason_ = "bytes outside any frame";
      }
      ++garbage_;
      drop(1);
    }
    if (pos_ >= buf_.size()) return std::nullopt;
    std::size_t avail = buf_.size() - pos_;
    const std::uint8_t* p = buf_.data() + pos_;
    std::size_t len = avail >= 4 ? (std::size_t{p[2]} << 8 | p[3]) : 0;
    std::string bad;
    if (avail < 4 || (len <= kMaxPayload && avail < len + kFrameOverhead)) {
      if (!eof_) return std::nullopt;
      bad = "frame cut off";
    } else if (len > kMaxPayload) {
      bad = "length " + std::to_string(len) + " beyond " + std::to_string(kMaxPayload);
    } else {
      unsigned sum = 0;
      for (std::size_t i = 1; i < len + kFrameOverhead; ++i) sum += p[i];
      bool ok = (sum & 0xFF) == 0;
      bool short_fill = false;
      if (!ok && len >= 2) {
        // A record closed before it was completely filled: its checksum counts
        // the fill count (payload bytes 0-1) as zero.
        unsigned fill = unsigned{p[4]} << 8 | p[5];
        if (fill < len && ((sum - p[4] - p[5]) & 0xFF) == 0) ok = short_fill = true;
      }
      if (ok) {
        Event ev;
        if (garbage_) {
          // Report the skipped bytes first; the frame follows on the next call.
          ev.corruption = Corruption{garbage_at_, garbage_, garbage_reason_};
          garbage_ = 0;
          garbage_reason_.clear();
          return ev;
        }
        Frame f;
        f.offset = base_;
        f.type = p[1];
        f.payload.assign(p + 4, p + 4 + len);
        f.short_fill = short_fill;
        drop(len + kFrameOverhead);
        ev.frame = std::move(f);
        return ev;
      }
      bad = "bad checksum";
    }
    // Damaged: give up this start byte and look for the next one.
    if (garbage_ == 0) {
      garbage_at_ = base_;
      garbage_reason_ = bad;
    } else if (garbage_reason_ == "bytes outside any frame") {
      garbage_reason_ = bad;
    }
    ++garbage_;
    drop(1);
  }
}

std::optional<Corruption> FrameParser::finish() {
  eof_ = true;
  while (pos_ < buf_.size()) {
    // next() would hand out frames here; callers drain it first, so what is
    // left can only be skipped.
    if (garbage_ == 0) {
      garbage_at_ = base_;
      garbage_reason_ = "frame cut off";
    }
    ++garbage_;
    drop(1);
  }
  if (garbage_ == 0) return std::nullopt;
  Corruption c{garbage_at_, garbage_, garbage_reason_};
  garbage_ = 0;
  garbage_reason_.clear();
  return c;
}

}  // namespace tracecodec
