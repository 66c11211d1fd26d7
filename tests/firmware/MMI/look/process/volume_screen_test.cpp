// The volume screens: each kind's level range at both ends, the gauge
// pictures per skin, every step saved at once (the sound settings' bits, the FM
// radio's store), the time-out, and the incoming melody's level 1 switching
// quiet mode (bit 13 of block 0x0F05) and the vibrator on, level 2 off again
// with a preview at volume 1.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "hw.h"
#include "lk1look.h"
#include "lk2key.h"
#include "lk2vol.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk9mcfn.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "look_rig.h"
#include "script_ops.h"
#include "settings.h"

namespace {

using namespace script_ops;

// Melody requests since the last call: started ids with their levels ("62@3").
std::vector<std::string> Melodies() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  constexpr std::size_t kLevel = offsetof(t_hm_StartMelodyReq, v_VolumeLevel) - sizeof(t_MsgHeader);
  std::vector<std::string> v;
  for (const auto& s : look_rig::TakeSent())
    if (s.to == PROCESS_MEL && s.body[0] == 0)
      v.push_back(std::to_string(s.body[kFile] | s.body[kFile + 1] << 8) + "@" + std::to_string(s.body[kLevel]));
  return v;
}
u32 FirstWord(u16 block) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(block);
  return p == nullptr ? 0 : (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3];
}

TEST(LookVolume, EachKindStaysInItsRangeAndSavesEveryStep) {
  struct Case {
    const char* what;
    u8 kind;
    u8* level;
    u8 lo, hi;
    int shift;  // the level's bits in the sound settings' first word (-1: the FM radio's store)
  };
  const Case cases[] = {
      {"key tones", LK_VOLUME_KEYTONE, &keytone_volume, 0, 5, 5},
      {"speaker", 1, &speaker_volume, 1, 5, 2},
      {"ring", LK_VOLUME_RING, &Ringtone_volume, 0, 5, -2},
      {"FM radio", LK_VOLUME_FM, &gv_FmVolumeLevel, 0, 10, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const u8 saved = *c.level;
    look_rig::Run([&c] {
      static t_mcc chain[3];
      chain[0] = Op(MCC_DISPLAY_VOLUME, 0, 1072, c.kind, 3);
      chain[1] = Mark(1);
      chain[2] = Op(MCC_GETKEY);
      *c.level = static_cast<u8>(c.hi - 1);
      if (c.kind == LK_VOLUME_KEYTONE)
        // (The melody driver drops level-5 tones while the melody volume, bits 17-19, is 0.)
        if (u8* p = hfd2_30ReadBlockNameInRamImage(LK_SOUND_BLOCK)) p[1] = static_cast<u8>(p[1] | (3 << 1));
      look_rig::Arm(chain);
      look_rig::Post(kSomeInd);
      ASSERT_EQ(gs_look.s_me.v_State, MCC_DISPLAY_VOLUME_S);
      lkapps_stub_TakeFmVolumeWrites();
      // Up to the top, and once more: it stays there.
      look_rig::PostKey(KBD_KEY_UP);
      look_rig::PostKey(KBD_KEY_VOLUP);
      EXPECT_EQ(*c.level, c.hi);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_DISPLAY_VOLUME_S);
      if (c.shift >= 0) {
        EXPECT_EQ((FirstWord(LK_SOUND_BLOCK) >> c.shift) & 7, c.hi);
      }
      if (c.kind == LK_VOLUME_FM) {
        EXPECT_EQ(lkapps_stub_TakeFmVolumeWrites(), (std::vector<u8>{10, 10}));
        EXPECT_EQ(IconTimerId, ICON_FM_SET_VOL_IDLE_0W + 10);
      }
      const std::vector<std::string> m = Melodies();
      if (c.kind == LK_VOLUME_KEYTONE) {
        EXPECT_EQ(m, (std::vector<std::string>{"62@5", "62@5"}));  // tone 62 on each step, at the top too
      }
      // A long press steps nothing; down to the bottom and once more.
      look_rig::PostKey(KBD_KEY_DOWN, 1);
      EXPECT_EQ(*c.level, c.hi);
      for (int i = c.hi; i >= c.lo; --i) look_rig::PostKey(KBD_KEY_VOLDOWN);
      EXPECT_EQ(*c.level, c.lo);
      if (c.shift >= 0) {
        EXPECT_EQ((FirstWord(LK_SOUND_BLOCK) >> c.shift) & 7, c.lo);
      }
      if (c.kind == LK_VOLUME_FM) {
        EXPECT_EQ(IconTimerId, ICON_FM_SET_VOL_IDLE_0W);
      }
      // Three seconds without a key: 3,000,000 / 9230 + 1 = 326 ticks.
      look_rig::Wait(325);
      EXPECT_FALSE(Marked(1));
      look_rig::Wait(1);
      EXPECT_TRUE(Marked(1));
      look_rig::TakeSent();
      lkapps_stub_TakeFmVolumeWrites();
    });
    *c.level = saved;
  }
}

TEST(LookVolume, TheGaugePicturesOfTheSkins) {
  look_rig::Run([] {
    LcdPattern = 0;
    EXPECT_EQ(lk_VolumeGaugeIcon(LK_VOLUME_KEYTONE, 0), 100);
    EXPECT_EQ(lk_VolumeGaugeIcon(1, 5), 105);
    LcdPattern = 1;
    EXPECT_EQ(lk_VolumeGaugeIcon(LK_VOLUME_KEYTONE, 0), 106);
    EXPECT_EQ(lk_VolumeGaugeIcon(LK_VOLUME_RING, 5), 111);
    EXPECT_EQ(lk_VolumeGaugeIcon(LK_VOLUME_FM, 10), 183);
    LcdPattern = 0;
    gv_quiet_mode_vib_mute = 1;
    EXPECT_EQ(lk_MelodyGaugeIcon(1), 100);
    gv_quiet_mode_vib_mute = 0;
    EXPECT_EQ(lk_MelodyGaugeIcon(1), 101);
    EXPECT_EQ(lk_MelodyGaugeIcon(6), 106);
  });
}

TEST(LookVolume, MelodyLevelOneIsQuietModeWithTheVibrator) {
  static const t_mcc chain[] = {Op(MCC_DISPLAY_INCOMINGMEL_VOLUME, 0, 0, 0, 5), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    gv_quiet_mode_vib_mute = 0;  // vibrate
    g_TempMelody_level = 2;
    g_melody = 7;
    mmi_quiet_mode_onoff = 0;
    look_rig::Arm(chain);
    look_rig::Post(kSomeInd);
    ASSERT_EQ(gs_look.s_me.v_State, MCC_DISPLAY_INCOMINGMEL_VOLUME_S);
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_DOWN);
    EXPECT_EQ(g_TempMelody_level, 1);
    EXPECT_EQ(mmi_quiet_mode_onoff, 1);
    EXPECT_EQ(gv_eep_quiet_mode_onoff, 1);
    EXPECT_NE(FirstWord(LK_QUIET_BLOCK) & (1u << 13), 0u);
    EXPECT_EQ(mmi_vib_on_flag, 1);
    EXPECT_NE(hw_read16(LK_VIBRATOR_PORT) & LK_VIBRATOR_BIT, 0);
    EXPECT_EQ(IconTimerId, 101);
    look_rig::TakeSent();
    // Up again: level 2, the vibrator and quiet mode off, the melody at volume 1.
    look_rig::PostKey(KBD_KEY_UP);
    EXPECT_EQ(g_TempMelody_level, 2);
    EXPECT_EQ(mmi_quiet_mode_onoff, 0);
    EXPECT_EQ(FirstWord(LK_QUIET_BLOCK) & (1u << 13), 0u);
    EXPECT_EQ(mmi_vib_on_flag, 0);
    EXPECT_EQ(hw_read16(LK_VIBRATOR_PORT) & LK_VIBRATOR_BIT, 0);
    EXPECT_EQ((FirstWord(LK_SOUND_BLOCK) >> 17) & 7, 1u);  // the melody volume saved
    EXPECT_EQ(Melodies(), std::vector<std::string>{"7@1"});
    // At 6 it stays; the right soft key ends the screen.
    g_TempMelody_level = 6;
    look_rig::PostKey(KBD_KEY_VOLUP);
    EXPECT_EQ(g_TempMelody_level, 6);
    look_rig::PostKey(KBD_KEY_SOFTKEY2);
    EXPECT_TRUE(Marked(1));
    look_rig::TakeSent();
  });
}

}  // namespace
