// The playback trace on the booted handset: the L1A task's header record, the
// frame interrupt's frame records and a cipher order from RR recorded without
// its key, read back with the trace reader's decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "l1_rig.h"
#include "l1a_prim.h"
#include "l1t.h"
#include "tracecodec/playback.h"

namespace {

std::vector<tracecodec::PlaybackRecord> records() {
  tracecodec::PlaybackDecode d =
      tracecodec::decode_playback(std::span<const std::uint8_t>(L1C_PLAYBACK_Base, L1T_PLAYBACK_SIZE));
  EXPECT_TRUE(d.header);
  EXPECT_EQ(d.end, tracecodec::PlaybackEnd::kTerminator) << tracecodec::format_playback_end(d);
  return d.records;
}

TEST(PlaybackOnTheHandset, HeaderFramesAndACipherOrderWithoutItsKey) {
  l1_rig::Rig rig;
  rig.at_interrupt([] { l1_rig::layer1_every_frame(); });
  rig.frames(4);
  // PH_CIPHERING_REQ from RR: CiphMode 1, CiphAlgo 0, then the key.
  std::vector<std::uint8_t> body(sizeof(Ph_CipheringReq_t), 0);
  body[0] = 1;
  const std::uint8_t key[8] = {0xC3, 0x5A, 0x96, 0xE1, 0x7B, 0x2D, 0xF4, 0x48};
  for (std::size_t i = 0; i < 8; ++i) body[offsetof(Ph_CipheringReq_t, CiphKey) + i] = key[i];
  rig.primitive(l1_rig::kRr, PH_CIPHERING_REQ, body);
  rig.frames(2);
  auto recs = records();
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs[0].type, 7);
  // Frame records: each frame number is the previous one plus the frames that
  // passed with its interrupt (1 for type 3, the slept count for type 2).
  struct Frame {
    std::uint32_t fn, passed;
  };
  std::vector<Frame> frames;
  for (const auto& r : recs) {
    if (r.type != 2 && r.type != 3) continue;
    std::uint32_t fn =
        static_cast<std::uint32_t>(r.payload[0]) << 24 | r.payload[1] << 16 | r.payload[2] << 8 | r.payload[3];
    frames.push_back({fn, r.type == 3 ? 1u : static_cast<std::uint32_t>(r.payload[4] << 8 | r.payload[5])});
  }
  ASSERT_GE(frames.size(), 2u);
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i].fn, frames[i - 1].fn + frames[i].passed);
  // The order as L1A received it: its header, its mode bytes, zero key bytes.
  bool found = false;
  for (const auto& r : recs) {
    if (r.type != 1 || r.payload.size() < 8 || r.payload[6] != 0 || r.payload[7] != PH_CIPHERING_REQ) continue;
    found = true;
    EXPECT_EQ(r.payload[8], 1);
    for (std::size_t i = 0; i < 8; ++i)
      EXPECT_EQ(r.payload[offsetof(Msg_t, Body) + offsetof(Ph_CipheringReq_t, CiphKey) + i], 0);
  }
  EXPECT_TRUE(found);
}

}  // namespace
