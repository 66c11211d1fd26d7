// Test rig for the trace link: UART1 on the board, the device framework and the
// transport started as the start-up does, the interrupt sources of UART1 routed
// straight to the framework's service routines, and what leaves the line
// decoded with the trace reader's codec.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "kid.h"
#include "kidtra.h"
#include "tra.h"
#include "tracecodec/record.h"
#include "tracecodec/stream.h"

namespace trace_test {

inline void route_uart1(unsigned source) {
  switch (source) {
    case 5:
      ICU1_16ExecuteIST(KID_IID_UART1_STAT);
      break;
    case 22:
      ICU1_16ExecuteIST(KID_IID_UART1_TX);
      break;
    case 23:
      ICU1_16ExecuteIST(KID_IID_UART1_RX);
      break;
    default:
      break;
  }
}

struct Rig {
  board::Board& b = board::the_board();
  std::vector<std::uint8_t> line;

  explicit Rig(bool start_link = true) {
    b.uart1.set_irq_sink(route_uart1);
    b.uart1.add_tx_listener([this](std::uint8_t x) { line.push_back(x); });
    if (start_link) {
      tra7_0ConnectTransport();  // as the start-up: the trace service's part, then the link
      kidTra00_Init();
    }
    tra0_13ResetTable();
  }
  void run(board::Cycles c) { b.events.run_until(b.events.now() + c); }
  void drain() {
    while (!b.events.empty()) b.events.advance();
  }
  // The records on the line. A test that does not take the statistics gets a
  // failure when the line held damaged frames or sequence gaps (the records
  // would otherwise be missing without a word); one that takes them checks them.
  std::vector<tracecodec::Record> records(tracecodec::Stats* stats = nullptr) const {
    std::vector<tracecodec::Record> out;
    std::vector<std::string> problems;
    tracecodec::TraceLog log([&problems](const std::string& l) {
      if (l.rfind("!!", 0) == 0) problems.push_back(l);
    });
    log.on_record = [&out](const tracecodec::Record& r) { out.push_back(r); };
    log.feed(line);
    log.finish();
    if (stats) {
      *stats = log.stats();
    } else if (log.stats().corrupt || log.stats().seq_gaps) {
      ADD_FAILURE() << "the trace line held " << log.stats().corrupt << " damaged frame(s) and " << log.stats().seq_gaps
                    << " sequence gap(s)" << (problems.empty() ? "" : ": ")
                    << (problems.empty() ? "" : problems.front());
    }
    return out;
  }
  // Raw frames as they left the line.
  std::vector<std::vector<std::uint8_t>> frames() const {
    std::vector<std::vector<std::uint8_t>> out;
    tracecodec::FrameParser p;
    p.feed(line);
    while (auto ev = p.next())
      if (ev->frame) out.push_back(tracecodec::encode_frame(ev->frame->type, ev->frame->payload));
    return out;
  }
};

// A plain record of `body` bytes with the given operation.
inline std::uint8_t* record(std::uint16_t op, std::uint16_t body, std::uint8_t fill = 0x5A) {
  std::uint8_t* e = tra7_1StartRecord(op, body);
  if (!e) return nullptr;
  std::vector<std::uint8_t> b(body, fill);
  kidTra01_FillBuffer(e, b.data(), body);
  kidTra01_ExecuteBuffer(e);
  return e;
}

}  // namespace trace_test
