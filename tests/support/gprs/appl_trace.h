// The application traces of one process of the booted handset: the trace buffer as the start-up
// leaves it, the trace link enabled (as the parameter block 0x0F71 can ask) and the process's
// application traces switched on in the trace control table (as the trace reader's
// TRA_APPL_ON_REQ does). The elements the handset closed in the trace buffer since then are
// framed as the link sends them and decoded with the trace reader's codec. Nothing passes
// silently: a damaged element or a sequence gap fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kidtra.h"
#include "tra.h"
#include "tracecodec/frame.h"
#include "tracecodec/record.h"
#include "tracecodec/stream.h"

namespace appl_trace {

class Traces {
 public:
  explicit Traces(std::uint8_t process) : process_(process) {
    kidTra02_InitMgmtEntity();
    kidTraceEnable = 1;
    a_tra0_TCTList[process].v_Flags |= TRA_FLAG_APPL;
    vIorbBusy = 1;  // the link sends nothing: every element stays in the buffer for the test
    TraceWriteIndex = TraceReadIndex = 0;
  }
  // The process's application traces closed so far, in order (the buffer must not have wrapped).
  std::vector<tracecodec::Record> records() const {
    std::vector<tracecodec::Record> out;
    tracecodec::TraceLog log([](const std::string&) {});
    log.on_record = [this, &out](const tracecodec::Record& r) {
      if (r.kind == tracecodec::Kind::Appl && r.appl_process == process_) out.push_back(r);
    };
    EXPECT_EQ(v_kidTra_WrapCount, wraps_) << "the trace buffer wrapped: records lost for the test";
    const std::uint8_t* base = tra7_GetBufferBase();
    for (std::uint32_t at = 0; at + 4 < TraceWriteIndex;) {
      const std::uint8_t* e = base + at;
      const std::uint16_t len = static_cast<std::uint16_t>(e[2] << 8 | e[3]);
      EXPECT_EQ(e[0], KIDTRA_START) << "an element never closed at " << at;
      log.feed(tracecodec::encode_frame(e[1], std::span<const std::uint8_t>(e + 4, len)));
      at += len + KIDTRA_OVERHEAD;
    }
    log.finish();
    EXPECT_EQ(log.stats().corrupt, 0u) << "damaged trace elements";
    EXPECT_EQ(log.stats().seq_gaps, 0u) << "trace records lost";
    return out;
  }

 private:
  std::uint8_t process_;
  std::uint32_t wraps_ = v_kidTra_WrapCount;
};

}  // namespace appl_trace
