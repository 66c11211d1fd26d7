// A melody held in memory played for the user interface: the MIDI or SMAF
// data's length kept for the melody driver, the in-memory melody file asked
// of the melody process at the preview volume, nothing in quiet mode or for
// another transmitter.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "hmel.h"
#include "lk8menu.h"
#include "lk9util.h"
#include "look_rig.h"
#include "rtkconf.h"

namespace {

// The file ids and volumes of the melody starts sent since the last call.
struct Start {
  int file, level;
  bool operator==(const Start&) const = default;
};
std::vector<Start> Starts() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  constexpr std::size_t kLevel = offsetof(t_hm_StartMelodyReq, v_VolumeLevel) - sizeof(t_MsgHeader);
  std::vector<Start> v;
  for (const auto& m : look_rig::TakeSent())
    if (m.to == PROCESS_MEL && m.body.size() > kFile + 1 && m.body[0] == 0)
      v.push_back({m.body[kFile] | m.body[kFile + 1] << 8, m.body[kLevel]});
  return v;
}

TEST(LookMemoryMelody, TheDataInMemoryPlaysAtThePreviewVolume) {
  constexpr int kInMemoryFile = 41;
  struct Case {
    const char* what;
    u8 transmitter, midi, quiet;
    bool plays;
    u32 midi_size, smaf_size;
  };
  const Case cases[] = {
      {"MIDI data", PROCESS_MMI, 1, 0, true, 300, 0},
      {"SMAF data", PROCESS_MMI, 0, 0, true, 0, 300},
      {"quiet mode", PROCESS_MMI, 1, 1, false, 0, 0},
      {"another transmitter", 9, 1, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      static u8 data[300] = {1, 2, 3};
      Sizeof_MIDI = Sizeof_SMAP = 0;
      mmi_quiet_mode_onoff = c.quiet;
      mel_vol = 3;
      look_rig::TakeSent();
      lk_PlaySmafMelody(c.transmitter, data, sizeof data, c.midi);
      const std::vector<Start> expected = c.plays ? std::vector<Start>{{kInMemoryFile, 3}} : std::vector<Start>{};
      EXPECT_EQ(Starts(), expected);
      EXPECT_EQ(Sizeof_MIDI, c.midi_size);
      EXPECT_EQ(Sizeof_SMAP, c.smaf_size);
      mmi_quiet_mode_onoff = 0;
      Sizeof_MIDI = Sizeof_SMAP = 0;
    });
  }
}

}  // namespace
