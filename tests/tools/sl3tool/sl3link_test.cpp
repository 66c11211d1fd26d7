// The SL3 tool's codec against the link's definition: frames, checksum and
// the test-tool object's kernel messages.
#include <gtest/gtest.h>

#include "sl3link/sl3link.h"

namespace {

using sl3link::Bytes;

TEST(Sl3Link, FrameOfTheTestToolWithItsChecksum) {
  EXPECT_EQ(sl3link::encode_frame(0x03, {0x12, 0x34}), (Bytes{0xAA, 0x03, 0x00, 0x02, 0x12, 0x34, 0xB5}));
}

TEST(Sl3Link, ParserSkipsNoiseAndDamagedFrames) {
  sl3link::Parser p;
  Bytes line = {0x00, 0x55, 0xAA, 0x03, 0x00, 0x01, 0x07, 0x00};  // noise, then a damaged frame
  Bytes good = sl3link::encode_frame(0x03, {1, 2, 3});
  line.insert(line.end(), good.begin(), good.end());
  p.feed(line.data(), line.size());
  auto f = p.next();
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->type, 0x03);
  EXPECT_EQ(f->payload, (Bytes{1, 2, 3}));
  EXPECT_FALSE(p.next().has_value());
  EXPECT_EQ(p.bad_checksums(), 1u);
  EXPECT_EQ(p.skipped(), 7u);  // two of noise, then the damaged frame's five after its start byte
}

TEST(Sl3Link, KernelMessageHeaderIsBigEndian) {
  sl3link::Message m{87, 60, 0x3C07, {0x11, 0x3C, 0x01}};
  Bytes b = sl3link::encode_message(m);
  EXPECT_EQ(b, (Bytes{0x00, 11, 0x00, 87, 0x00, 60, 0x3C, 0x07, 0x11, 0x3C, 0x01}));
  auto back = sl3link::decode_message(b);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->operation, 0x3C07);
  EXPECT_EQ(back->body, m.body);
  EXPECT_EQ(sl3link::describe(*back), "op 0x3C07 from 87 to 60: 11 3c 01");
  b[1] = 12;  // the length disagrees
  EXPECT_FALSE(sl3link::decode_message(b).has_value());
}

}  // namespace
