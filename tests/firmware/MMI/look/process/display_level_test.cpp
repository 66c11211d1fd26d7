// What the display driver level and the primitives ask of the other
// processes, as the messages taken from the peers' mailbox: the refresh
// requests of the plain-named primitives (none from the Invalid ones), the
// audio requests. Bodies as the message tables give them (little-endian fields).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_rig.h"
#include "din0init.h"
#include "dsc0low.h"
#include "hau.h"
#include "hauif.h"
#include "henif.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "hsc1fsm.h"
#include "look_rig.h"
#include "lk4disp.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk2edit.h"
#include "lk7draw.h"
#include "lk1text.h"
#include "lkapps.h"
#include "org.h"
#include "settings.h"
#include "call.h"
#include "sms.h"
#include "spvmsgi.h"
#include "rtkconf.h"

namespace {

using look_rig::V;

// MOBI_LCD_INVALID_REQ: x, y, width, height (s16), format 0 (u16), back, main/sub.
V Invalid(int x, int y, int w, int h, u8 back = 0, u8 mainsub = 0) {
  // Builds twelve bytes: five values of two bytes, low byte first, then the two single bytes. A
  // width of 128 becomes 0x80 0x00. The fifth value in the list is the format, fixed at 0.
  V v;
  for (int f : {x, y, w, h, 0}) {
    v.push_back(static_cast<u8>(f));
    v.push_back(static_cast<u8>(f >> 8));
  }
  // These two go in as single bytes; pushing them through the loop above would make the body
  // fourteen bytes long and no comparison would match.
  v.push_back(back);
  v.push_back(mainsub);
  return v;
}

// What was sent equals the table's messages, in order.
void ExpectSent(const std::vector<look_rig::Sent>& sent, const std::vector<look_rig::Sent>& want, const char* what) {
  // The sizes must agree before the loop indexes both lists. A failed ASSERT returns from this
  // helper only, so the calling test goes on with its next case; the text in what tells which case
  // failed.
  ASSERT_EQ(sent.size(), want.size()) << what;
  for (std::size_t k = 0; k < sent.size(); ++k) {
    EXPECT_EQ(sent[k].to, want[k].to) << what;
    EXPECT_EQ(sent[k].op, want[k].op) << what;
    EXPECT_EQ(sent[k].body, want[k].body) << what;
  }
}

// Makes each request on its own and compares everything the look sent with the list of that case,
// so a surplus or missing message fails as much as a wrong one.
TEST(DisplayLevel, RequestsToTheDisplayAndAudioProcesses) {
  look_rig::Run([] {
    // Static because the calls in the table are lambdas without captures, which can name a static
    // object but not an ordinary local one. The two bytes are one 16-bit pixel.
    static const u8 pic[2] = {0xFF, 0xFF};
    const struct {
      const char* what;
      // A plain function pointer: only a lambda that captures nothing converts to it, so the
      // arguments of a new case must be constants or statics.
      void (*call)();
      // Messages in the order they must arrive; an empty list demands silence. For the box of 20
      // by 10 with sides 2 thick, the order is top, bottom, left, right: the bottom strip starts
      // at y 10 - 2 = 8 and the right one at x 20 - 2 = 18.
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
           // Three calls share this case and its empty list, so a message from any one of them
           // fails it.
           lk4_5ActivateLed(1, 2, 3);
           lk4_6DeactivateLed();
           lk4_LcdCtrlReq(1, 2);
         },
         {}},
    };
    for (const auto& c : cases) {
      c.call();
      // The messages are taken after every call; left in the mailbox, they would be counted for
      // the next case.
      ExpectSent(look_rig::TakeSent(), c.want, c.what);
    }
  });
}

// Whisper: the audio driver's mark (0 for whisper on) and the audio process's
// whisper timer, restarted by each call, expiring 44 ticks after the last.
TEST(DisplayLevel, WhisperMarkAndTheAudioTimer) {
  // The waits add up around the second call: 30 ticks after the first, then 43 and 2 after the
  // second. The timer may show up only in the last stretch.
  look_rig::Run([] {
    lk4_Whisper(1);
    EXPECT_EQ(v_Hau_Wisper_OnOff, 0);
    look_rig::Wait(30);
    EXPECT_TRUE(look_rig::TakeExpired().empty());
    // Any argument other than the 1 used above could stand here; 7 shows that the mark becomes a
    // plain 1 and not a copy of the argument.
    lk4_Whisper(7);
    EXPECT_EQ(v_Hau_Wisper_OnOff, 1);
    // Had the second call not restarted the timer, the first would run out 14 ticks into this wait
    // (30 + 14 = 44), and the check below would find it.
    look_rig::Wait(43);
    EXPECT_TRUE(look_rig::TakeExpired().empty());
    // Now 45 ticks have gone by since the second call, one past the 44, so exactly one expiry must
    // be there, with none left over from the first call.
    look_rig::Wait(2);
    EXPECT_EQ(look_rig::TakeExpired(), std::vector<t_TimerID>{0x000D0D56});
    // Whisper works through the mark and the timer alone; no request goes to another process.
    EXPECT_TRUE(look_rig::TakeSent().empty());
  });
}

// The light requests to the cyclic process: the main light {active ms u32,
// dim ms u32} as the cyclic process reads it, the key light {active ms u32,
// passive u16, loop u16}, the deactivations without a body.
V Main(u32 active, u32 dim) {
  // Eight bytes, each time with its lowest byte first: 5000 is 0x1388 and goes in as 88 13 00 00.
  V v;
  for (u32 f : {active, dim})
    for (int k = 0; k < 4; ++k) v.push_back(static_cast<u8>(f >> (8 * k)));
  return v;
}
// Eight bytes as well, but with the passive time always 0: Key(5000, 1) is 88 13 00 00, 00 00, 01
// 00.
V Key(u32 active, u16 loop) {
  return V{static_cast<u8>(active),
           static_cast<u8>(active >> 8),
           static_cast<u8>(active >> 16),
           static_cast<u8>(active >> 24),
           0,
           0,
           static_cast<u8>(loop),
           static_cast<u8>(loop >> 8)};
}

// The handset's state a light request looks at; every case starts from the neutral one.
struct LightState {
  // The defaults are the neutral state: folder open, light and dim settings 0. A case names only
  // the members it changes, and designated initializers must keep the order of declaration.
  u8 folder_closed = 0, flip = 0, light = 0, dim = 0, ext_mode = 3;
  bool editor = false, stopwatch = false, download = false, keylock = false, lcd_on_call = false, sos = false;
  // Writes every one of these globals, including those a case leaves at their defaults, so nothing
  // set for one case reaches the next.
  void Apply() const {
    FolderCloseId = folder_closed;
    Flip_On_Off_Flag = flip;
    gv_backlight = light, gv_dim = dim, gv_SetExtBacklightMode = ext_mode;
    // The editor state keeps a pointer to this object after Apply has returned, so it must be
    // static.
    static const t_editor_spec spec{};
    // The whole editor is reset first; otherwise an editor started by an earlier case would still
    // lengthen the dim time.
    gs_Editor = t_editor{};
    if (editor) gs_Editor.p_EditorSpec = &spec, gs_Editor.v_Started = 1;
    stopwatch_flag = stopwatch, java_download_flag = download;
    // Assigned, not or-ed: a key lock or call flag from an earlier case must not survive, since
    // the lock alone changes the times to 3 s and 5 s.
    gs_look.v_flag = keylock ? FL_KEYLOCK : 0;
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    // Calls of the previous case go first, because a call in the alerting state keeps the display
    // lit without limit here.
    call_rig::Clear();
    if (lcd_on_call) call_rig::PutCalls(1u << CALL_MT_ALERT_STATE);
    gv_SmsSosActivate = sos, gv_SmsSosExecute = sos ? 1 : 0;
  }
};

// Each case sets the handset's state, makes one light request and checks the message, the marks of
// the stopwatch and the download, and the alarm mark.
TEST(DisplayLevel, LightRequests) {
  look_rig::Run([] {
    // The settings' light times and external-light mode as the test found them, put back at its end.
    const u8 light = gv_backlight, dim = gv_dim, ext_mode = gv_SetExtBacklightMode;
    // With stored false the request carries its own seconds: 5 becomes 5000 ms. With stored true
    // the settings choose: light 0, 1, 2 and 4 give 10, 30, 60 and 600 s, and dim 0, 3 and 4 give
    // 0, 60 and 180 s. Light 9 with dim 200 ends at the same times as 4 and 4.
    const struct {
      const char* what;
      // The state can override the times asked for: the key lock, a call that keeps the display
      // lit or an SOS message wins over both the seconds and the settings.
      LightState st;
      // 0 asks for the display light, 1 for the key light.
      u8 id;
      // In seconds, while the expected bodies are in milliseconds; 0 without stored switches the
      // light off. A stored request can use it too: with a download running, 7 gives 7000 ms.
      u16 on_sec;
      bool stored;
      std::vector<look_rig::Sent> want;
    } cases[] = {
        {"display light off", {}, 0, 0, false, {{PROCESS_CYC, MOBI_CYC_DEACTIVE_MAINLIGHT_REQ, V{}}}},
        {"display light for 5 s", {}, 0, 5, false, {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(5000, 0)}}},
        {"display light, folder closed: nothing", {.folder_closed = 1}, 0, 5, false, {}},
        {"display light under the key lock",
         {.keylock = true},
         0,
         5,
         false,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(3000, 5000)}}},
        {"display light in a call that keeps it lit",
         {.lcd_on_call = true},
         0,
         5,
         false,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(0xFFFFFFFF, 0)}}},
        {"key light for 5 s, folder open: nothing", {}, 1, 5, false, {}},
        {"key light for 5 s, folder closed",
         {.folder_closed = 1},
         1,
         5,
         false,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_BACKLIGHT_REQ, Key(5000, 1)}}},
        {"key light off", {}, 1, 0, false, {{PROCESS_CYC, MOBI_CYC_DEACTIVE_BACKLIGHT_REQ, V{}}}},
        {"stored, folder closed: key light only",
         {.folder_closed = 1},
         0,
         0,
         true,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_BACKLIGHT_REQ, Key(2000, 3)}}},
        {"stored, folder closed with the flip mark: 5 s",
         {.folder_closed = 1, .flip = 1, .dim = 1},
         0,
         0,
         true,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(5000, 5000)}}},
        {"stored settings 0 and 0", {}, 0, 0, true, {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(10000, 0)}}},
        {"stored settings 2 and 3",
         {.light = 2, .dim = 3},
         0,
         0,
         true,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(60000, 60000)}}},
        {"stored settings 4 and 4",
         {.light = 4, .dim = 4},
         0,
         0,
         true,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(600000, 180000)}}},
        {"stored settings out of range: the nearest listed",
         {.light = 9, .dim = 200},
         0,
         0,
         true,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(600000, 180000)}}},
        {"stored, an editor started",
         {.light = 1, .editor = true},
         0,
         0,
         true,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(30000, 60000)}}},
        {"stored, the stopwatch keeps the light",
         {.stopwatch = true},
         0,
         0,
         true,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(10000, 0xFFFFFC18)}}},
        {"stored, a download keeps the light",
         {.download = true},
         0,
         7,
         true,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(7000, 0)}}},
        {"stored, key lock",
         {.keylock = true},
         0,
         0,
         true,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(3000, 5000)}}},
        {"stored, a call keeps the display lit",
         {.dim = 2, .lcd_on_call = true},
         0,
         0,
         true,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(0xFFFFFFFF, 0)}}},
        {"stored, an SOS message is sent",
         {.sos = true},
         0,
         0,
         true,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(0, 0xFFFFFC18)}}},
        {"an SOS message with the display light on request",
         {.sos = true},
         0,
         5,
         false,
         {{PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, Main(0, 0xFFFFFC18)}}},
    };
    for (const auto& c : cases) {
      c.st.Apply();
      // Set before each request so that the check below can tell a request that clears the mark
      // from one that leaves it alone.
      gv_alarming = 1;
      lk4_BackLight(c.id, c.on_sec, c.stored);
      ExpectSent(look_rig::TakeSent(), c.want, c.what);
      // Only stored requests use up the marks of the stopwatch and the download, so a second
      // stored request would no longer be held lit by them.
      if (c.stored) {
        EXPECT_FALSE(stopwatch_flag || java_download_flag) << c.what << ": the marks are cleared";
      }
      // The alarm mark is cleared only by a direct request that switches the display light on with
      // the folder open. The key light, a light-off, a closed folder and every stored request
      // leave it at 1; the direct SOS case counts as lit although its active time is 0.
      const bool lit = !c.stored && c.id == 0 && c.on_sec != 0 && !c.st.folder_closed;
      EXPECT_EQ(gv_alarming, lit ? 0 : 1) << c.what;
    }
    // Apply overwrites the light settings too, so the saved values must be put back after it and
    // not before.
    LightState{}.Apply();
    gv_backlight = light, gv_dim = dim, gv_SetExtBacklightMode = ext_mode;
    // The neutral state has the folder open (0), so this mark is set separately once Apply is
    // done.
    FolderCloseId = 1;
    gs_look.v_flag = 0;
  });
}

// Key tones as the melody requests that reach the melody process
// (MOBI_MEL_MELODY_REQ: command 0, melody, level, priority, ..., file). The
// tone is the request's file; a polyphonic one (priority bit 2, the melody
// mode's digit tones) the melody driver turns into its polyphonic player
// (MEL_ID_POLY) in its class 3 for the tones 138 to 149.
struct ToneState {
  // The neutral state plays a tone at level 3: tone mode, radio off, ringing stopped, DTMF on, no
  // redial. Each case departs from it in the members it names.
  u8 mode = KEY_TONE_TONE, level = 3, fm = 0, stop_ring = 1, dtmf = 1, redial = 0, digit_in_idle = 0;
  u32 calls = 0;  // bit n: a call in state n
  // 0xFF means no editor: Apply then leaves the editor state empty, without a specification.
  u8 editor = 0xFF;
  void Apply() const {
    call_rig::Clear();  // before the call module's values below, which its start resets
    call_rig::PutCalls(calls);
    gv_keytone_alert = mode, keytone_volume = level, gv_FmRadioStatus = fm;
    gv_CallStopRingtone = stop_ring, gv_DtmfSet = dtmf, gv_AutoRedialInProgress = redial;
    gv_DigitKeyInIdle = digit_in_idle;
    static const t_editor_spec spec{};
    gs_Editor = t_editor{};
    if (editor != 0xFF) gs_Editor.p_EditorSpec = &spec, gs_Editor.v_Editor = editor;
    // Cleared for each case, so that a mark found afterwards comes from this case's tone.
    gv_Xylophone = 0;
  }
};

// For each state, asks for one tone and checks the melody request field by field, or that none was
// sent, and then the xylophone mark.
TEST(DisplayLevel, KeyTones) {
  look_rig::Run([] {
    // The in-call key-tone level: bits 2 to 4 of the sound settings' first word (read high byte first).
    u8* block = hfd2_30ReadBlockNameInRamImage(0x0F01);
    // Stops here if the settings block is not found, as the next line writes through the pointer.
    ASSERT_NE(block, nullptr);
    // The word is read high byte first, so its low bits sit in the last of the four bytes. 0x1C
    // covers bits 2 to 4 and 4 << 2 is 0x10; the other bits of the byte are kept. Level 4 differs
    // from the key-tone level 3, so the cases can tell which of the two was used.
    block[3] = static_cast<u8>((block[3] & ~0x1C) | (4 << 2));  // 4: the melody driver refuses level 5 at ring volume 0
    // Bit masks for PutCalls, one bit for each call state. An alerting or active call takes the
    // in-call level, while a call still being set up keeps the key-tone level.
    constexpr u32 kActive = 1u << 3, kAlert = 1u << CALL_MT_ALERT_STATE, kSetup = 1u << CALL_MT_SETUP_STATE;
    // What one request must carry. With poly set, id is expected in the file field only and the
    // melody field names the polyphonic player.
    struct Tone {
      u8 id, level, priority;
      bool poly = false;
    };
    // The tone changes only when three things meet: melody mode, a digit typed from idle, and the
    // dialling editor. Then 100 becomes 138 and 102 becomes 149, and the xylophone mark is set;
    // the last three cases each take one condition away and get the tone they asked for.
    const struct {
      const char* what;
      ToneState st;
      u8 id;
      std::vector<Tone> want;
      bool xylophone;
    } cases[] = {
        {"tones: the accept tone", {}, 62, {{62, 3, 2}}, false},
        {"beeps: a digit", {.mode = KEY_TONE_BEEP}, 95, {{95, 3, 2}}, false},
        {"key tones off: 62 nothing", {.mode = KEY_TONE_OFF}, 62, {}, false},
        {"key tones off: 109 plays", {.mode = KEY_TONE_OFF}, 109, {{109, 3, 2}}, false},
        {"key tones off: 110 plays", {.mode = KEY_TONE_OFF}, 110, {{110, 3, 2}}, false},
        {"another mode: nothing", {.mode = 7}, 62, {}, false},
        {"the FM radio on: nothing", {.fm = 3}, 109, {}, false},
        {"an alerting call still ringing: nothing", {.stop_ring = 0, .calls = kAlert}, 62, {}, false},
        {"an alerting call, ring stopped: the in-call level", {.calls = kAlert}, 62, {{62, 4, 2}}, false},
        {"a digit with DTMF off in a call: nothing", {.dtmf = 0, .calls = kActive}, 93, {}, false},
        {"another tone with DTMF off in a call", {.dtmf = 0, .calls = kActive}, 62, {{62, 4, 2}}, false},
        {"a call being set up: the key-tone level", {.calls = kSetup}, 62, {{62, 3, 2}}, false},
        {"automatic redial: level 1", {.redial = 1}, 62, {{62, 1, 2}}, false},
        {"melody mode: a digit dialled from idle",
         {.mode = KEY_TONE_MEL1, .digit_in_idle = 1, .editor = ED_DIAL_PREP},
         100,
         {{138, 3, 3, true}},
         true},
        {"melody mode: hash",
         {.mode = KEY_TONE_MEL1, .digit_in_idle = 1, .editor = ED_DIAL_PREP},
         102,
         {{149, 3, 3, true}},
         true},
        {"melody mode: not from idle", {.mode = KEY_TONE_MEL1, .editor = ED_DIAL_PREP}, 100, {{100, 3, 2}}, false},
        {"melody mode: another editor",
         {.mode = KEY_TONE_MEL1, .digit_in_idle = 1, .editor = ED_PBSEARCH},
         100,
         {{100, 3, 2}},
         false},
        {"melody mode: not a digit",
         {.mode = KEY_TONE_MEL1, .digit_in_idle = 1, .editor = ED_DIAL_PREP},
         62,
         {{62, 3, 2}},
         false},
    };
    for (const auto& c : cases) {
      c.st.Apply();
      generate_key_tone(c.id);
      const auto sent = look_rig::TakeSent();
      ASSERT_EQ(sent.size(), c.want.size()) << c.what;
      for (std::size_t k = 0; k < sent.size(); ++k) {
        EXPECT_EQ(sent[k].to, PROCESS_MEL) << c.what;
        // Guards the reads of bytes 0 to 3 below; the file field lies elsewhere and gets its own
        // guard.
        ASSERT_GE(sent[k].body.size(), 4u) << c.what;
        EXPECT_EQ(sent[k].body[0], 0) << c.what;  // start
        // The body taken from the mailbox starts after the message header, while offsetof counts
        // from the start of the whole structure, so the header's size is taken off.
        constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
        ASSERT_GE(sent[k].body.size(), kFile + 2) << c.what;
        // Two bytes, low one first; the shift binds tighter than the or, so 0x8A and 0x00 give
        // 138.
        EXPECT_EQ(sent[k].body[kFile] | sent[k].body[kFile + 1] << 8, c.want[k].id) << c.what;
        EXPECT_EQ(sent[k].body[1], c.want[k].poly ? MEL_ID_POLY : c.want[k].id) << c.what;
        EXPECT_EQ(sent[k].body[2], c.want[k].level) << c.what;
        // Only the low three bits are the priority compared here; the rest of the byte is not
        // checked.
        EXPECT_EQ(sent[k].body[3] & 0x07, c.want[k].priority) << c.what;
      }
      EXPECT_EQ(gv_Xylophone, c.xylophone ? 1 : 0) << c.what;
    }
    ToneState{}.Apply();
  });
}

// The environment manager's test program starts melodies through the look's check.
TEST(DisplayLevel, MelodiesTheStateAllows) {
  // Runs the check that decides whether a melody may start: one request if the state allows it,
  // otherwise none.
  look_rig::Run([] {
    // Indicative tones switched off silence 133 and 134 but not 135. The play-tone command 0x20
    // lifts that only while a toolkit session is active; the command without the session, or 0x21
    // within one, does not. While switching off, 50 is held back and 130 still starts.
    const struct {
      const char* what;
      u32 flags;
      u8 indicative, command;
      u8 id;
      bool plays;
    } cases[] = {
        {"another melody", 0, 0, 0, 50, true},
        {"switching off: not another melody", FL_SWITCH_OFF, 1, 0, 50, false},
        {"switching off: 130 starts", FL_SWITCH_OFF, 1, 0, 130, true},
        {"indicative tones off: no 133", 0, 0, 0, 133, false},
        {"indicative tones off: no 134", 0, 0, 0, 134, false},
        {"indicative tones off: other melodies", 0, 0, 0, 135, true},
        {"indicative tones on: 133", 0, 1, 0, 133, true},
        {"off, a toolkit play-tone command in a session", FL_STK_SESSION_ACTIVE, 0, 0x20, 134, true},
        {"off, another toolkit command", FL_STK_SESSION_ACTIVE, 0, 0x21, 134, false},
        {"off, a play-tone command outside a session", 0, 0, 0x20, 133, false},
    };
    for (const auto& c : cases) {
      gs_look.v_flag = c.flags;
      gv_indicative_tones = c.indicative;
      gv_TypeofCommand = c.command;
      // Priority 4: the polyphonic player, which plays every file id (the melody's id in the file field).
      hmel1_20SendStartMessage_chk(c.id, 3, 4, 5000, 1);
      const auto sent = look_rig::TakeSent();
      ASSERT_EQ(sent.size(), c.plays ? 1u : 0u) << c.what;
      // A refused melody sent nothing, so there is no first message to look at.
      if (!c.plays) continue;
      EXPECT_EQ(sent[0].to, PROCESS_MEL) << c.what;
      constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
      ASSERT_GE(sent[0].body.size(), kFile + 2) << c.what;
      EXPECT_EQ(sent[0].body[kFile] | sent[0].body[kFile + 1] << 8, c.id) << c.what;
      EXPECT_EQ(sent[0].body[1], MEL_ID_POLY) << c.what;
      EXPECT_EQ(sent[0].body[2], 3) << c.what;
    }
    // Flags, tones setting and command go back to 0, since each of them changes which melodies may
    // start.
    gs_look.v_flag = 0;
    gv_indicative_tones = 0;
    gv_TypeofCommand = 0;
  });
}

// While the low-battery switch-off animation runs, a picture drawn with refresh gets the
// "Recharge battery" label over the top rows (y 15, 15 rows); only the picture is refreshed.
TEST(DisplayLevel, RechargeBatteryOverTheSwitchOffAnimation) {
  // The label needs both the low-battery animation and the switch-off mark; the second and third
  // cases each lack one of them.
  look_rig::Run([] {
    static const u8 pic[2] = {0x00, 0x00};  // one black pixel
    const struct {
      u8 animation, off;
      bool label;
    } cases[] = {{LK_ANIM_LOW_BATTERY_OFF, 1, true}, {LK_ANIM_LOW_BATTERY_OFF, 0, false}, {12, 1, false}};
    EXPECT_STREQ(reinterpret_cast<const char*>(GetString(22, LK_LABEL_RECHARGE_BATTERY)), "Recharge battery");
    for (const auto& c : cases) {
      // On an all-white screen, every pixel that is no longer white must have been drawn by the
      // call below.
      for (auto& p : vScreenMem[0]) p = DSC_WHITE;
      AnimationTimerId = c.animation;
      gv_Lowbattery_off = c.off;
      // The picture's single pixel lands at 60, 100, well below the label's rows 15 to 29, so the
      // count can leave it out by its position alone.
      lk4_8GraphicWindow(0, 60, 100, 1, 1, 2, 3, 6, pic, 0, 1);
      int drawn = 0;
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
          if (vScreenMem[0][y * 128 + x] != DSC_WHITE && !(x == 60 && y == 100)) {
            // Counts label pixels only; one outside rows 15 to 29 is reported with its x and y.
            ++drawn;
            EXPECT_TRUE(y >= 15 && y < 30) << x << "," << y;
          }
      EXPECT_EQ(drawn > 0, c.label) << int(c.animation) << " " << int(c.off);
      // Exactly one refresh, of 1 by 1 at the picture's place, even in the case where the label
      // changed pixels further up.
      ExpectSent(look_rig::TakeSent(), {{PROCESS_HSC, MOBI_LCD_INVALID_REQ, Invalid(60, 100, 1, 1)}}, "picture");
    }
    // Both marks are cleared, or later pictures would get the label too.
    AnimationTimerId = 0;
    gv_Lowbattery_off = 0;
  });
}

// The drawing mutex: while another task holds it, the look waits with its drawing until it is given back.
TEST(DisplayLevel, DrawingWaitsForTheMutex) {
  look_rig::Run([] {
    // White stands for not yet drawn; the colour 0x1234 appearing later shows that the look has
    // drawn.
    for (auto& p : vScreenMem[0]) p = DSC_WHITE;
    // The hook draws from within the root stage, so the drawing happens while the look handles an
    // event and it is the look that has to wait, not the test.
    look_rig::g_stages.on_root = [] { FillBoxColorInvalid(0, 0, 2, 2, 0x1234); };
    ASSERT_EQ(RtkSemConsume(LK_DRAW_SEMAPHORE), 10);  // the browser's task, say, is drawing
    // This returns although the look is stuck in the middle of the event, so the test can inspect
    // the screen and the semaphore meanwhile.
    look_rig::Post(0x2C0B);
    EXPECT_EQ(vScreenMem[0][0], DSC_WHITE) << "the look waits";
    // Proves that the look is really waiting on the semaphore; a white pixel alone could also mean
    // that it never tried to draw.
    EXPECT_EQ(RtkSemTest(LK_DRAW_SEMAPHORE), RTK_SEM_WAITERS);
    // Giving the semaphore back lets the look run at once: the pixel is checked on the next line
    // without a wait in between.
    RtkSemProduce(LK_DRAW_SEMAPHORE);
    EXPECT_EQ(vScreenMem[0][0], 0x1234) << "and draws once the mutex is free";
    // Removed only after the look has drawn; left in place, it would draw again at every later
    // event that reaches the root stage.
    look_rig::g_stages.on_root = nullptr;
    // The look gave it back.
    EXPECT_EQ(a_SemDescTable[LK_DRAW_SEMAPHORE].v_CurrentValue, 1);
  });
}

}  // namespace
