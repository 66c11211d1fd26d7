// The playback-area decoder of the trace reader, against areas built byte by
// byte from the record format (type byte, payload of the type's length or of
// the message's own length field, 0 after the newest record), and against the
// handset's writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "l1s.h"
#include "l1t.h"
#include "tracecodec/playback.h"

namespace {

using namespace tracecodec;
using Bytes = std::vector<std::uint8_t>;

// A type byte 7 and eight big-endian halfwords, 17 bytes in all, so the record after it starts at
// offset 17. The distinct values show up a swapped field: 0, 89 is l1s 89 and the last pair 0, 2
// is mac 2.
const Bytes kHeader = {7, 0, 0, 0, 89, 0, 1, 0, 3, 0, 9, 0, 6, 0, 7, 0, 2};

// Joins the parts in order without padding, so a record's offset is the sum of the lengths before
// it.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Offsets grow by one type byte plus the payload: 17 for the header, then 5, 7, 2, 2, 5, 3, 11, 1
// and 25 bytes put the terminator at 78. The message's length field, 10, counts itself and the
// data but not the type byte, hence 11.
TEST(PlaybackDecoder, RecordsOfEveryKindUpToTheTerminator) {
  Bytes rx_sch(24);
  // Counting bytes make a shifted or shortened payload visible. The first is 0, which must be
  // taken as payload and not as the terminator.
  for (std::size_t i = 0; i < rx_sch.size(); ++i) rx_sch[i] = static_cast<std::uint8_t>(i);
  Bytes area = cat({kHeader,
                    {3, 0x00, 0x00, 0xA5, 0xB0},                                      // frame 42416
                    {2, 0x00, 0x00, 0xA5, 0xB6, 0x00, 0x05},                          // after 5 frames
                    {4, 0x03},                                                        // result queue 3
                    {5, 0x02},                                                        // timer 2
                    {6, 0x13, 0x0B, 0x19, 0x03},                                      // defence
                    {44, 0xFF, 0xFD},                                                 // TOI -3
                    {1, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x55, 0x55, 0x09, 0xAB, 0xCD},  // 10-byte message
                    {32},                                                             // CCH buffer reset
                    {68},
                    rx_sch,
                    {0, 0xEE, 0xEE}});
  PlaybackDecode d = decode_playback(area);
  EXPECT_TRUE(d.header);
  ASSERT_EQ(d.end, PlaybackEnd::kTerminator);
  // Fatal on a mismatch, because the lines below index the records.
  ASSERT_EQ(d.records.size(), 10u);
  std::vector<std::string> lines;
  for (const auto& r : d.records) lines.push_back(format_playback_record(r));
  EXPECT_EQ(lines[0], "    0  header l1a 0 l1s 89 l2m 1 rr 3 env 9 rlu 6 rld 7 mac 2");
  EXPECT_EQ(lines[1], "   17  frame 42416");
  EXPECT_EQ(lines[2], "   22  frame 42422 after 5 frames");
  EXPECT_EQ(lines[3], "   29  result queue 3");
  EXPECT_EQ(lines[4], "   31  timer 2 expired");
  EXPECT_EQ(lines[5], "   33  defence 0x130B1903");
  EXPECT_EQ(lines[6], "   38  dsp7_3CtrlAdjustToi -3 qb");
  EXPECT_EQ(lines[7], "   41  message op 0x5509 from 0x0000 to 0x0055, 10 bytes: AB CD");
  EXPECT_EQ(lines[8], "   52  dsp5_9CtrlResetCchBuff");
  EXPECT_EQ(d.records[9].type, 68);
  EXPECT_EQ(d.records[9].payload, rx_sch) << "24 bytes of the SCH read";
  // The offset is that of the terminator itself; the two 0xEE bytes behind it yield no record.
  EXPECT_EQ(d.end_offset, 78u);
  EXPECT_EQ(format_playback_end(d), "10 records; newest ends at 78");
}

TEST(PlaybackDecoder, WrappedAreaEndsAtTheNewestRecordAndStaleBytesStayBehind) {
  // After a wrap the newest records start behind the header; behind their
  // terminator the cut remains of older records.
  Bytes area = cat({kHeader, {3, 0, 0, 0, 9}, {4, 0}, {0}, {0x55, 0x66, 0x77, 1, 0, 9}});
  // Fills the area to its full size with bytes that are not zero, so the early 0 has to be what
  // stops the decoder: 17 + 5 + 2 = 24.
  area.resize(kPlaybackAreaSize, 0x33);
  PlaybackDecode d = decode_playback(area);
  ASSERT_EQ(d.end, PlaybackEnd::kTerminator);
  EXPECT_EQ(d.records.size(), 3u);
  EXPECT_EQ(d.end_offset, 24u);
}

TEST(PlaybackDecoder, EndMarkerOfABlockingError) {
  // The marker stands where a type byte would, at 17 + 2 = 19. It ends the decode without counting
  // as a record.
  Bytes area = cat({kHeader, {4, 1}, {0xAA, 0xAA, 0xBB, 0xBB, 0xCC, 0xCC, 0xDD, 0xDD}});
  PlaybackDecode d = decode_playback(area);
  EXPECT_EQ(d.end, PlaybackEnd::kCrashMarker);
  EXPECT_EQ(d.end_offset, 19u);
  EXPECT_EQ(d.records.size(), 2u);
}

TEST(PlaybackDecoder, DamagedAreasStopWithTheirReason) {
  struct Case {
    Bytes tail;
    std::string error;
  };
  // The length 4 fits the four bytes present, so that case fails on the length alone: length, two
  // addresses and operation already take 8. In the two cases after it, first the length field is
  // cut, then the 32 bytes it announces.
  const Case cases[] = {
      {{25, 1, 2}, "unknown record type 25"},
      {{1, 0x00, 0x04, 0, 0}, "message length 4 below its header"},
      {{1, 0x00}, "message record cut by the end of the area"},
      {{1, 0x00, 0x20, 1, 2, 3}, "message record cut by the end of the area"},
      {{28, 1, 2, 3}, "dsp5_1CtrlRxNormalBurst record cut by the end of the area"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    PlaybackDecode d = decode_playback(cat({kHeader, {5, 1}, c.tail}));
    EXPECT_EQ(d.end, PlaybackEnd::kCorrupt);
    EXPECT_EQ(d.error, c.error);
    // The offset of the damaged record's type byte, not of the byte where reading failed.
    EXPECT_EQ(d.end_offset, 19u);
    EXPECT_EQ(d.records.size(), 2u) << "the records before are kept";
  }
  // A decode may start with another record; the flag then stays false.
  EXPECT_FALSE(decode_playback(Bytes{3, 0, 0, 0, 1, 0}).header);
  EXPECT_EQ(decode_playback(Bytes{}).end, PlaybackEnd::kAreaEnd);
}

TEST(PlaybackDecoder, ReadsWhatTheHandsetWrites) {
  // The writer works on global state, so the area is cleared and its write pointer set to the base
  // before anything is recorded. The zeros also give the decoder its terminator.
  std::memset(L1C_PLAYBACK_Base, 0, L1T_PLAYBACK_SIZE);
  p_l1t_playback = L1C_PLAYBACK_Base;
  l1t0_4InitTrace();
  // The header has to come from here: the frame record is expected second, at offset 17.
  l1t0_1PlayBackFi(2715647);
  l1t0_8PlayBackShort1(5, 3);
  PlaybackDecode d = decode_playback(std::span<const std::uint8_t>(L1C_PLAYBACK_Base, L1T_PLAYBACK_SIZE));
  ASSERT_EQ(d.end, PlaybackEnd::kTerminator);
  ASSERT_EQ(d.records.size(), 3u);
  EXPECT_EQ(format_playback_record(d.records[1]), "   17  frame 2715647");
  EXPECT_EQ(format_playback_record(d.records[2]), "   22  timer 3 expired");
}

// Runs the reader as its own process and returns its exit code on the first line, then stdout and
// stderr together. The process id in the file name keeps test processes running at once apart.
std::string run_reader(const std::string& args) {
  std::string out =
      (std::filesystem::temp_directory_path() / ("playback_reader_" + std::to_string(::getpid()) + ".out")).string();
  std::string cmd = std::string(HANDSET_BINARY_DIR) + "/tools/tracereader/tracereader " + args + " > " + out + " 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(out);
  return std::to_string(WEXITSTATUS(rc)) + "\n" + text;
}

TEST(PlaybackDecoder, ReaderPrintsACaptureAndACrashDumpOfAnImage) {
  auto dir = std::filesystem::temp_directory_path() / ("playback_reader_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Bytes area = cat({kHeader, {6, 0x1B, 0x00, 0x01, 0x02}, {0}});
  {
    // The inner block closes both streams before the reader opens the files; otherwise buffered
    // bytes could be missing.
    std::ofstream f(dir / "area.bin", std::ios::binary);
    f.write(reinterpret_cast<const char*>(area.data()), static_cast<std::streamsize>(area.size()));
    // A flash image holding the same area in its dump region.
    std::ofstream img(dir / "flash.img", std::ios::binary);
    Bytes image(kPlaybackDumpOffset + kPlaybackAreaSize, 0xFF);
    std::copy(area.begin(), area.end(), image.begin() + static_cast<std::ptrdiff_t>(kPlaybackDumpOffset));
    img.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  // The leading 0 is the exit code. Both ways of reading must print the same, with offsets counted
  // from the area's start and not the image's.
  const std::string expected =
      "0\n    0  header l1a 0 l1s 89 l2m 1 rr 3 env 9 rlu 6 rld 7 mac 2\n   17  defence 0x1B000102\n"
      "2 records; newest ends at 22\n";
  EXPECT_EQ(run_reader("--playback " + (dir / "area.bin").string()), expected);
  EXPECT_EQ(run_reader("--playback-image " + (dir / "flash.img").string()), expected);
  // An image too short for the dump region, a file longer than an area.
  EXPECT_EQ(run_reader("--playback-image " + (dir / "area.bin").string()).substr(0, 2), "1\n");
  // Just the exit code is compared, so the wording of the message stays free. The 23-byte area.bin
  // above shows that a file shorter than an area is accepted.
  EXPECT_EQ(run_reader("--playback " + (dir / "flash.img").string()).substr(0, 2), "1\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
