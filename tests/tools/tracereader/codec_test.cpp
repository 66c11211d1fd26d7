/*
 * Checks the trace codec in both directions: bytes from the handset become frames, records and
 * printed lines, and typed commands become kernel messages. The helpers build frames with the
 * codec's own encoder, and the tests damage, cut or reorder them before feeding a FrameParser or a
 * TraceLog. The log reports through callbacks and keeps counters, so a test feeds first and then
 * looks at the collected lines, records and statistics. The last tests do the same with a captured
 * run read from a fixture file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tracecodec/command.h"
#include "tracecodec/frame.h"
#include "tracecodec/record.h"
#include "tracecodec/stream.h"
#include "real_run_scenario.h"

namespace {

using namespace tracecodec;
using Bytes = std::vector<std::uint8_t>;

// A trace record: header {length, 59, sequence, op} and a body.
Bytes record(std::uint16_t op, std::uint16_t seq, const Bytes& body) {
  // The first two bytes hold the record's length, which is known only once the body is in; they
  // are filled below. A 12-byte body gives 8 + 12 = 20, stored as 00 14.
  Bytes p{0, 0, 0, 59};
  std::uint8_t s[2];
  encode_seq(seq, s);
  p.push_back(s[0]);
  p.push_back(s[1]);
  p.push_back(static_cast<std::uint8_t>(op >> 8));
  p.push_back(static_cast<std::uint8_t>(op));
  p.insert(p.end(), body.begin(), body.end());
  p[0] = static_cast<std::uint8_t>(p.size() >> 8);
  p[1] = static_cast<std::uint8_t>(p.size());
  return encode_frame(kTraceType, p);
}

// The code fills the last four bytes, high byte first. The record is 20 bytes long and its frame
// 25: start byte, type, two length bytes, payload and checksum.
Bytes error_record(std::uint16_t seq, std::uint32_t code) {
  return record(op::kErrSendToPc, seq,
                {0, 0, 0, 7, 10, 0, 2, 0, static_cast<std::uint8_t>(code >> 24), static_cast<std::uint8_t>(code >> 16),
                 static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)});
}

// Keeps what a TraceLog reports, as printed lines and as decoded records. Both callbacks hold this
// object's address, so it must not be copied or moved. The vectors are declared before the log and
// therefore outlive it.
struct Collect {
  std::vector<std::string> lines;
  std::vector<Record> records;
  TraceLog log{[this](const std::string& l) { lines.push_back(l); }};
  Collect() {
    log.on_record = [this](const Record& r) { records.push_back(r); };
  }
  void feed(const Bytes& b) { log.feed(b); }
};

TEST(Frame, LayoutAndChecksum) {
  Bytes f = encode_frame(2, Bytes{0x00, 0x03, 0x10});
  EXPECT_EQ(f, (Bytes{0xAA, 0x02, 0x00, 0x03, 0x00, 0x03, 0x10, 0xE8}));
  unsigned sum = 0;
  // The sum starts at 1 because the start byte is not part of it. Here the bytes add up to 0x18,
  // and 0x100 - 0x18 gives the checksum 0xE8.
  for (std::size_t i = 1; i < f.size(); ++i) sum += f[i];
  EXPECT_EQ(sum % 256, 0u);
}

// A sequence number is written in base 255, so the low byte never reaches 255: 300 is 1 * 255 +
// 45. The largest pair, 255 and 254, is 65279, and 65280 starts again at 0.
TEST(Frame, SequenceSplitAt255) {
  struct Case {
    std::uint16_t s;
    std::uint8_t hi, lo;
  } cases[] = {{0, 0, 0}, {254, 0, 254}, {255, 1, 0}, {300, 1, 45}, {510, 2, 0}, {65279, 255, 254}, {65280, 0, 0}};
  for (auto c : cases) {
    std::uint8_t b[2];
    encode_seq(c.s, b);
    EXPECT_EQ(b[0], c.hi) << c.s;
    EXPECT_EQ(b[1], c.lo) << c.s;
  }
  EXPECT_EQ(decode_seq(1, 45), 300u);
}

TEST(FrameParser, ByteByByteAndResyncAfterCorruption) {
  Bytes stream = {0x13, 0x37};  // noise before the first frame
  Bytes a = error_record(0, 0x01020304), b = error_record(1, 0x0A0B0C0D), c = error_record(2, 0x11223344);
  // Byte 10 is the seventh of the payload, so the start byte and the length stay intact and only
  // the checksum fails.
  b[10] ^= 0x40;  // damage the middle frame
  for (auto* f : {&a, &b, &c}) stream.insert(stream.end(), f->begin(), f->end());
  FrameParser p;
  std::vector<Frame> frames;
  std::vector<Corruption> bad;
  for (auto byte : stream) {
    p.feed(std::span(&byte, 1));
    // Events are drained after each byte; until a frame is complete next() has none to give.
    while (auto ev = p.next()) {
      if (ev->frame) frames.push_back(*ev->frame);
      if (ev->corruption) bad.push_back(*ev->corruption);
    }
  }
  EXPECT_FALSE(p.finish());
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].offset, 2u);
  EXPECT_EQ(frames[1].offset, 2u + a.size() + b.size());
  // The two noise bytes are one corruption and the damaged frame another, reported whole: offset
  // 27, 25 bytes skipped. The good frame after it starts at 52.
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(bad[0].skipped, 2u);
  EXPECT_EQ(bad[1].reason, "bad checksum");
  EXPECT_EQ(bad[1].offset, 2u + a.size());
  EXPECT_EQ(bad[1].skipped, b.size());
}

TEST(FrameParser, OverlongLengthAndTruncatedTail) {
  // The length 0xFFFF is refused at once; a parser that waited for 65535 bytes would swallow the
  // good frame behind it.
  Bytes s = {0xAA, 0x02, 0xFF, 0xFF, 1, 2, 3};
  Bytes ok = error_record(5, 1);
  s.insert(s.end(), ok.begin(), ok.end());
  // This tail announces 32 payload bytes and brings one. More input could still complete it, so
  // next() stays silent and finish() reports its five bytes.
  s.insert(s.end(), {0xAA, 0x02, 0x00, 0x20, 1});
  FrameParser p;
  p.feed(s);
  auto e1 = p.next();
  ASSERT_TRUE(e1 && e1->corruption);
  EXPECT_NE(e1->corruption->reason.find("length 65535"), std::string::npos);
  auto e2 = p.next();
  ASSERT_TRUE(e2 && e2->frame);
  EXPECT_FALSE(p.next());
  auto tail = p.finish();
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->skipped, 5u);
  EXPECT_EQ(tail->reason, "frame cut off");
}

TEST(FrameParser, RecordClosedBeforeBeingFilled) {
  // Reserved 12 payload bytes, filled 10: the checksum counts the fill count as 0.
  Bytes p = {0x00, 0x0A, 0x00, 0x3B, 0x00, 0x01, 0x3B, 0x58, 1, 2, 0, 0};
  Bytes zeroed = p;
  zeroed[0] = zeroed[1] = 0;
  // The checksum is made while the first two payload bytes are 0, and the fill count is put in
  // afterwards. The plain sum is then off by 10, which the parser must accept and mark as
  // short_fill.
  Bytes f = encode_frame(2, zeroed);
  f[4] = p[0];
  f[5] = p[1];
  FrameParser parser;
  parser.feed(f);
  auto ev = parser.next();
  ASSERT_TRUE(ev && ev->frame);
  EXPECT_TRUE(ev->frame->short_fill);
}

TEST(Record, DecodesEachKind) {
  Collect c;
  // The byte after the 32-bit frame number gives the direction, 2 for Rx and 8 for Tx. Processes
  // 45 and 51 print as SPC and MMI, and the bytes after the operation are the data.
  c.feed(record(op::kSysSendToPc, 0, {0, 0, 0, 42, 2, 0, 0, 45, 0, 51, 0x2D, 0x0B, 0xDE, 0xAD}));
  c.feed(record(op::kSysSendToPc, 1, {0, 0, 0, 42, 8, 0, 0, 51, 1, 45, 0x2D, 0x08}));
  c.feed(record(op::kTimeoutSendToPc, 2, {0, 0, 0, 43, 0, 10, 0x0A, 0x16}));
  // The byte 0x04 ends the text: it stays in the record's text but is not printed, and what
  // follows it becomes the data.
  Bytes appl = {0, 0, 0, 44, 255, 10, 0, 0, 'A', 'B', 0x04, 'x', '=', '1'};
  c.feed(record(op::kApplSendToPc, 3, appl));
  c.feed(error_record(4, 0x010707FF));
  // Built by hand, with four big-endian numbers after the header: frame numbers 1 and 2, 3 traces
  // lost, 90 bytes. The record has its own sequence number, so the loss counts in lost_traces and
  // not as a gap.
  Bytes lost = {0, 24, 0, 59, 0, 5, 0x3B, 0x4B, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 90};
  c.feed(encode_frame(2, lost));
  c.feed(record(op::kVersionRsp, 6, {'v', '1', 0}));
  ASSERT_EQ(c.records.size(), 7u);
  EXPECT_EQ(c.records[0].kind, Kind::Rx);
  EXPECT_EQ(c.records[0].traced_op, 0x2D0B);
  EXPECT_EQ(c.records[0].data, (Bytes{0xDE, 0xAD}));
  EXPECT_EQ(c.records[1].kind, Kind::Tx);
  EXPECT_EQ(c.records[2].kind, Kind::Timer);
  EXPECT_EQ(c.records[3].text, (Bytes{'A', 'B', 0x04}));
  EXPECT_EQ(c.records[3].data, (Bytes{'x', '=', '1'}));
  EXPECT_EQ(c.records[3].appl_process, 10);
  EXPECT_EQ(c.records[4].value, 0x010707FFu);
  EXPECT_EQ(c.records[5].kind, Kind::Lost);
  EXPECT_EQ(c.records[5].seq, 5u);
  EXPECT_EQ(c.records[5].lost_count, 3);
  EXPECT_EQ(c.records[5].lost_size, 90);
  EXPECT_EQ(c.log.stats().seq_gaps, 0u);
  EXPECT_EQ(c.log.stats().lost_traces, 3u);
  EXPECT_NE(c.lines[0].find("SPC/0 → MMI/0  0x2D0B APPI_CALL_BC_ACCEPT_IND"), std::string::npos) << c.lines[0];
  EXPECT_NE(c.lines[2].find("ENV/0  0x0A16"), std::string::npos) << c.lines[2];
  EXPECT_NE(c.lines[3].find("ENV/0  code 255  \"AB\" \"x=1\""), std::string::npos) << c.lines[3];
  EXPECT_NE(c.lines[4].find("non-blocking error 0x010707FF"), std::string::npos) << c.lines[4];
  EXPECT_NE(c.lines[5].find("3 traces lost (90 bytes) between fn 1 and fn 2"), std::string::npos) << c.lines[5];
}

TEST(TraceLog, SequenceGapsRestartsAndFilters) {
  std::vector<std::string> lines;
  Filter f;
  f.kinds = {Kind::Error};
  TraceLog log([&](const std::string& l) { lines.push_back(l); }, {}, f);
  // 256 and 257 are left out, which makes one gap with two missing.
  for (std::uint16_t s : {253, 254, 255, 258}) log.feed(error_record(s, s));
  // Sequence 0 with a version record counts as a restart and not as a second gap, and the error
  // numbered 1 then follows on. The filter hides this record from the output, but the counting
  // still sees it.
  log.feed(record(op::kVersionRsp, 0, {'v', 0}));
  log.feed(error_record(1, 1));
  EXPECT_EQ(log.stats().seq_gaps, 1u);
  EXPECT_EQ(log.stats().seq_missing, 2u);
  EXPECT_EQ(log.stats().restarts, 1u);
  EXPECT_EQ(log.stats().shown, 5u);  // the version record is filtered out
  bool gap = false;
  for (auto& l : lines) gap |= l.find("expected 256, got 258") != std::string::npos;
  EXPECT_TRUE(gap);
}

TEST(Names, ProcessesAndOperations) {
  EXPECT_EQ(process_name(0), "L1A");
  EXPECT_EQ(process_name(59), "TD_SC");
  EXPECT_EQ(process_name(83), "HFM");
  EXPECT_EQ(process_name(84), "TW6952");
  EXPECT_EQ(process_name(122), "TATSC_VIRTUAL");
  EXPECT_EQ(process_name(200), "P200");
  // Names are found in lower case, with the PROCESS_ prefix, or as a plain number.
  EXPECT_EQ(process_from_name("mmi"), 51u);
  EXPECT_EQ(process_from_name("PROCESS_ENV"), 10u);
  EXPECT_EQ(process_from_name("35"), 35u);
  EXPECT_FALSE(process_from_name("NOPE"));
  EXPECT_EQ(op_name(0x3B50), "TRA_SYS_SEND_TO_PC");
  // The high byte 0x0A is process 10, ENV; the low byte 0x3F is 7 * 8 + 7.
  EXPECT_EQ(op_name(0x0A3F), "ENV#7.K7");  // no message of a family: provider, index and kind
}

// The process names come from the kernel's one process list: the test tool's
// PMU channel is PROCESS_TAT_PMU there.
TEST(Names, ProcessesFromTheKernelList) {
  EXPECT_EQ(process_name(109), "TAT_PMU");
  EXPECT_EQ(process_from_name("PROCESS_TAT_PMU"), 109u);
  EXPECT_EQ(process_name(0), "L1A");
  EXPECT_EQ(process_name(72), "FSS");
}

// One code of each message family by its name, from the owners' definitions
// (spvmsgi.h, spvgcallif.h, hcl.h, henif.h, atpctm.h), and the value_string
// answer for a code no family has.
TEST(Names, MessageFamilies) {
  EXPECT_EQ(op_name(0x2723), "APPI_SMS_RECEIVE_MSG_IND");
  EXPECT_EQ(op_name(0x2709), "APPI_SMS_SEND_MSG_CNF");
  EXPECT_EQ(op_name(0x2D0B), "APPI_CALL_BC_ACCEPT_IND");
  EXPECT_EQ(op_name(0x211B), "MOBI_CLK_EVENT_IND");
  EXPECT_EQ(op_name(0x0A11), "MOBI_ENV_SWITCHOFF_REQ");
  EXPECT_EQ(op_name(0x3403), "MAPI_ATP_CONNECT_IND");
  ASSERT_NE(message_name(0x2723), nullptr);
  EXPECT_STREQ(message_name(0x2723), "APPI_SMS_RECEIVE_MSG_IND");
  // An unknown code gives null here, so a caller must check before using the pointer; the variant
  // below gives a printable text instead.
  EXPECT_EQ(message_name(0x0A3F), nullptr);
  EXPECT_EQ(message_name_or_unknown(0x0A3F), "unknown 0x0a3f");
  EXPECT_EQ(message_name_or_unknown(0x3403), "MAPI_ATP_CONNECT_IND");
}

TEST(Command, BuildsKernelMessagesForTheTraceProcess) {
  std::string err;
  auto m = build_command("sys-on MMI 2 1 0 5", &err);
  ASSERT_TRUE(m) << err;
  // The header is big-endian: length 14, sender 63, receiver 59 and the operation; the command's
  // body follows.
  EXPECT_EQ(*m, (Bytes{0, 14, 0, 63, 0, 59, 0x3B, 0x00, 51, 0, 1, 0x06, 0, 5}));
  // The select body as t_tra_SelectEventReq lies in the handset's memory:
  // process, instance, all instances, type, reserved, one alignment byte, five
  // u16 little-endian.
  m = build_command("select ENV exclude 0x2360 0x1800", &err);
  ASSERT_TRUE(m) << err;
  // Two operations are given, so the other three of the five places stay 0. The body's 0x2360 is
  // stored as 60 23, unlike the big-endian header.
  EXPECT_EQ(*m, (Bytes{0, 24, 0, 63, 0, 59, 0x3B, 0x08, 10, 0, 1, 1, 0, 0, 0x60, 0x23, 0x00, 0x18, 0, 0, 0, 0, 0, 0}));
  // The bytes after the start byte add up to 343, or 0x57 in the low byte, so the checksum is
  // 0xA9.
  EXPECT_EQ(command_frame(*build_command("version", &err)),
            (Bytes{0xAA, 2, 0, 8, 0, 8, 0, 63, 0, 59, 0x3B, 0x90,
                   static_cast<std::uint8_t>(0x100 - ((2 + 8 + 8 + 63 + 59 + 0x3B + 0x90) & 0xFF))}));
  // A poke into a RAM image for the parameter store (35): TAT_SAVE_REQ 0x2320 with address and size
  // little-endian, target 0 (the RAM image), the bytes.
  m = build_command("tat-save 0x10070018 0a0b", &err);
  ASSERT_TRUE(m) << err;
  // The receiver is 35 here instead of 59, and the length is 8 + 4 + 4 + 1 + 2 = 19.
  EXPECT_EQ(*m, (Bytes{0, 19, 0, 63, 0, 35, 0x23, 0x20, 0x18, 0x00, 0x07, 0x10, 2, 0, 0, 0, 0, 0x0A, 0x0B}));
  for (const char* bad :
       {"tat-save", "tat-save 0x10070018", "tat-save 0x10070018 abc", "tat-save 0x10070018 zz", "tat-save x 00"}) {
    EXPECT_FALSE(build_command(bad, &err)) << bad;
  }
  // Two hex digits make one byte: one byte over the limit is refused, while exactly the limit is
  // accepted.
  EXPECT_FALSE(build_command("tat-save 0 " + std::string(2 * (tracecodec::kTatSaveMax + 1), '0'), &err));
  EXPECT_TRUE(build_command("tat-save 0 " + std::string(2 * tracecodec::kTatSaveMax, '0'), &err)) << err;
  EXPECT_FALSE(build_command("sys-on NOPE 1 1", &err));
  EXPECT_FALSE(build_command("sys-on MMI 4 1", &err));
  EXPECT_FALSE(build_command("jump", &err));
  EXPECT_NE(err.find("unknown command"), std::string::npos);
}

}  // namespace

namespace {

// Gives an empty vector when the file cannot be opened, so each test checks for content first.
std::vector<std::uint8_t> read_fixture(const char* name) {
  std::FILE* f =
      std::fopen((std::string(HANDSET_SOURCE_DIR) + "/tests/tools/tracereader/fixtures/" + name).c_str(), "rb");
  std::vector<std::uint8_t> b;
  if (!f) return b;
  // c is an int so that a data byte 0xFF is not taken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(static_cast<std::uint8_t>(c));
  std::fclose(f);
  return b;
}

// real_run.bin: the trace port of a whole handset run of the scenario in
// real_run_scenario.h (made by regenerate_fixture.sh); the expectations come
// from the scenario's commands.
TEST(RealCapture, DecodesEveryRecordInSequence) {
  auto bytes = read_fixture("real_run.bin");
  ASSERT_FALSE(bytes.empty());
  std::vector<tracecodec::Record> recs;
  std::vector<std::string> lines;
  tracecodec::TraceLog log([&](const std::string& l) { lines.push_back(l); });
  log.on_record = [&](const tracecodec::Record& r) { recs.push_back(r); };
  log.feed(bytes);
  // Closes the input, so that a frame cut off at the end is counted before the statistics are
  // read.
  log.finish();
  real_run::expect_scenario(recs, log.stats());
  // The table after proc-start renders MMI as marked.
  bool marked = false;
  for (const auto& l : lines) marked |= l.find("in+appl+marked: MMI") != std::string::npos;
  EXPECT_TRUE(marked);
}

TEST(RealCapture, CorruptFrameIsReportedAndTheRestDecodes) {
  auto bytes = read_fixture("real_run.bin");
  ASSERT_GT(bytes.size(), 300u);
  // Damage a byte inside the fifth frame.
  tracecodec::FrameParser p;
  p.feed(bytes);
  std::vector<std::uint64_t> starts;
  while (auto ev = p.next())
    if (ev->frame) starts.push_back(ev->frame->offset);
  // At least one frame must follow the damaged fifth, or the hole in the sequence would not show.
  ASSERT_GT(starts.size(), 5u);
  // Offset 6 is the third payload byte, behind the start byte, type and length, so the frame keeps
  // its bounds and only its checksum fails.
  bytes[starts[4] + 6] ^= 0x10;
  std::vector<std::string> lines;
  tracecodec::TraceLog log([&](const std::string& l) { lines.push_back(l); });
  log.feed(bytes);
  log.finish();
  EXPECT_EQ(log.stats().corrupt, 1u);
  EXPECT_EQ(log.stats().frames, starts.size() - 1);
  // The damaged frame's number never arrives, so the next good frame shows a gap of exactly one.
  EXPECT_EQ(log.stats().seq_gaps, 1u);
  EXPECT_EQ(log.stats().seq_missing, 1u);
  bool reported = false;
  for (auto& l : lines) reported |= l.find("bad checksum") != std::string::npos;
  EXPECT_TRUE(reported);
}

}  // namespace
