// A PIN change typed at idle (GSM 02.30 **04*OLD*NEW*NEW#) on the `handset` program with the
// editor process's and the key handler's system traces on, whole bodies, both ways: the trace
// capture holds the key reports of every key and the editor's echo of the dialled text after
// each, and neither the codes as typed nor a digit key's value is in them.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "program_rig.h"
#include "tracecodec/record.h"
#include "tracecodec/stream.h"

namespace {

using program_test::read_file;
using program_test::Result;
using program_test::run;
using tracecodec::Kind;

// Codes found nowhere else in the handset's data; the card's PIN is another.
const std::string kOld = "7391", kNew = "6482";

std::vector<tracecodec::Record> captured_records(const std::string& bytes) {
  std::vector<tracecodec::Record> out;
  tracecodec::TraceLog log([](const std::string&) {});
  log.on_record = [&out](const tracecodec::Record& r) { out.push_back(r); };
  log.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  log.finish();
  return out;
}

bool holds_text(const std::vector<std::uint8_t>& data, const std::string& what) {
  return std::string(data.begin(), data.end()).find(what) != std::string::npos;
}

TEST(TypedCodeTrace, APinChangeTypedAtIdleLeavesNoCodeInTheEchoesOrTheKeyReports) {
  program_test::WorkDir dir;
  std::string keys = "END";  // wakes the display (that key goes nowhere)
  for (char c : "**04*" + kOld + "*" + kNew + "*" + kNew + "#") keys += std::string(" ") + c;
  Result r = run(dir, "app/handset",
                 {"--flash", "flash.img", "--for", "14s", "--trace-capture", "t.bin", "--trace-cmd", "sys-on EDP 2 2",
                  "--trace-cmd", "sys-on HKBD 2 2", "--keys", keys});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string capture = read_file(dir / "t.bin");
  const std::vector<tracecodec::Record> records = captured_records(capture);
  std::size_t echoes = 0, dialled = 0, digit_keys = 0, star_keys = 0;
  for (const tracecodec::Record& rec : records) {
    if (rec.kind != Kind::Rx && rec.kind != Kind::Tx) continue;
    if (rec.traced_op == 0x370B) {  // APPI_EDP_EDITOR_ECHO_IND: the text from octet 22 of the body
      ++echoes;
      dialled += holds_text(rec.data, "**04*");
      EXPECT_FALSE(holds_text(rec.data, kOld)) << "old code in an echo";
      EXPECT_FALSE(holds_text(rec.data, kNew)) << "new code in an echo";
    }
    // The key handler's reports to the editor process: {key, digit} and {key, press, digit}.
    if ((rec.traced_op == 0x1F02 || rec.traced_op == 0x1F03) && rec.data.size() >= 2) {
      const std::size_t digit_at = rec.traced_op == 0x1F02 ? 1 : 2;
      ASSERT_GT(rec.data.size(), digit_at);
      if (rec.data[0] == 3) {  // a digit key
        ++digit_keys;
        EXPECT_EQ(rec.data[digit_at], 0) << "a digit key's value";
      }
      star_keys += rec.data[0] == 11;
    }
  }
  // The editor opened on the first star (the look passed it on): each of the other 19
  // characters was echoed (traced as the editor process sends it), the 16 from "**04*" on with
  // the text so far; the 14 digit keys and 5 stars were reported pressed and as key information,
  // each traced as sent and as received.
  EXPECT_GE(echoes, 19u) << records.size() << " records";
  EXPECT_GE(dialled, 16u);
  EXPECT_GE(digit_keys, 4u * 14);
  EXPECT_GE(star_keys, 4u * 5);
  // Nor anywhere else in the capture, as the characters typed.
  EXPECT_EQ(capture.find(kOld), std::string::npos);
  EXPECT_EQ(capture.find(kNew), std::string::npos);
}

}  // namespace
