// What the display driver level and the primitives ask of the other
// processes, as the messages taken from the peers' mailbox: the refresh
// requests of the plain-named primitives (none from the Invalid ones), the
// audio requests. Bodies as the message tables give them (little-endian fields).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hauif.h"
#include "hsc1fsm.h"
#include "look_rig.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "rtkconf.h"

namespace {

using look_rig::V;

// MOBI_LCD_INVALID_REQ: x, y, width, height (s16), format 0 (u16), back, main/sub.
V Invalid(int x, int y, int w, int h, u8 back = 0, u8 mainsub = 0) {
  V v;
  for (int f : {x, y, w, h, 0}) {
    v.push_back(static_cast<u8>(f));
    v.push_back(static_cast<u8>(f >> 8));
  }
  v.push_back(back);
  v.push_back(mainsub);
  return v;
}

TEST(DisplayLevel, RequestsToTheDisplayAndAudioProcesses) {
  look_rig::Run([] {
    static const u8 pic[2] = {0xFF, 0xFF};
    const struct {
      const char* what;
      void (*call)();
      std::vector<look_rig::Sent> want;
    } cases[] = {
        {"FillBoxColor refreshes its rectangle",
         [] { FillBoxColor(3, 4, 10, 20, 0x1234); },
         {{PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(3, 4, 10, 20)}}},
        {"FillBoxColorInvalid does not", [] { FillBoxColorInvalid(3, 4, 10, 20, 0x1234); }, {}},
        {"ClearAllScreen refreshes the screen",
         [] { ClearAllScreen(); },
         {{PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(0, 0, 128, 128)}}},
        {"ClearAllScreenInvalid does not", [] { ClearAllScreenInvalid(); }, {}},
        {"DrawBoxColor",
         [] { DrawBoxColor(1, 2, 30, 40, 1, 0); },
         {{PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(1, 2, 30, 40)}}},
        {"Foggy", [] { Foggy(0, 14, 128, 97, 0); }, {{PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(0, 14, 128, 97)}}},
        {"FillBox", [] { FillBox(5, 6, 7, 8, 0xFF, 0); }, {{PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(5, 6, 7, 8)}}},
        {"DrawBoxValid: each side",
         [] { DrawBoxValid(0, 0, 20, 10, 2, 0xFF, 0); },
         {{PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(0, 0, 20, 2)},
          {PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(0, 8, 20, 2)},
          {PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(0, 0, 2, 10)},
          {PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(18, 0, 2, 10)}}},
        {"a picture with refresh",
         [] { lk4_8GraphicWindow(0, 8, 9, 1, 1, 2, 3, 6, pic, 0, 1); },
         {{PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(8, 9, 1, 1)}}},
        {"a null picture: nothing", [] { lk4_8GraphicWindow(0, 8, 9, 1, 1, 2, 3, 6, nullptr, 0, 1); }, {}},
        {"the background refresh",
         [] { lk4_14BackLcdInvalidate(1, 2, 3, 4, 1); },
         {{PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(1, 2, 3, 4, 1, 0)}}},
        {"mute on", [] { lk4_4Mute(1); }, {{PROCESS_HAU, MOBI_HAU_SET_USER_MICRO_REQ, V{1}}}},
        {"mute: any other value is off", [] { lk4_4Mute(7); }, {{PROCESS_HAU, MOBI_HAU_SET_USER_MICRO_REQ, V{0}}}},
        {"organ", [] { lk4_9ChangeOrgan(2, 5); }, {{PROCESS_HAU, MOBI_HAU_CHANGE_ORGAN_REQ, V{2, 5}}}},
        {"LEDs and the display control: nothing",
         [] {
           lk4_5ActivateLed(1, 2, 3);
           lk4_6DeactivateLed();
           lk4_LcdCtrlReq(1, 2);
         },
         {}},
    };
    for (const auto& c : cases) {
      c.call();
      const auto sent = look_rig::TakeSent();
      ASSERT_EQ(sent.size(), c.want.size()) << c.what;
      for (std::size_t k = 0; k < sent.size(); ++k) {
        EXPECT_EQ(sent[k].to, c.want[k].to) << c.what;
        EXPECT_EQ(sent[k].op, c.want[k].op) << c.what;
        EXPECT_EQ(sent[k].body, c.want[k].body) << c.what;
      }
    }
  });
}

// Whisper: the audio driver's mark (0 for whisper on) and the audio process's
// whisper timer, restarted by each call, expiring 44 ticks after the last.
TEST(DisplayLevel, WhisperMarkAndTheAudioTimer) {
  look_rig::Run([] {
    lk4_Whisper(1);
    EXPECT_EQ(v_Hau_Wisper_OnOff, 0);
    look_rig::Wait(30);
    EXPECT_TRUE(look_rig::TakeExpired().empty());
    lk4_Whisper(7);
    EXPECT_EQ(v_Hau_Wisper_OnOff, 1);
    look_rig::Wait(43);
    EXPECT_TRUE(look_rig::TakeExpired().empty());
    look_rig::Wait(2);
    EXPECT_EQ(look_rig::TakeExpired(), std::vector<t_TimerID>{0x000D0D56});
    EXPECT_TRUE(look_rig::TakeSent().empty());
  });
}

}  // namespace
