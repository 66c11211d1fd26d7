// The routing stage's own parts, shared by its files: one event's routing
// record and the steps its rules are made of.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

namespace lk_rout {

inline constexpr u8 CONSUMED = 1, PASSED = 2;

// One event's routing: the saved screen, the restore mark and the result.
struct t_Rout {
  t_me s_Saved;
  u8 v_Interrupted;
  bool v_Restore;
  bool v_SavedGone;  // the saved screen was put back (and run on, or reset)
  u8 v_Result;
};

// Bits of the look's flag words the rules read.
inline constexpr u32 FL_LOW_BATTERY = 1u << 7, FL_TONE_PLAYS = 1u << 9, FL_KEYS_IGNORED = 1u << 10,
                     FL_SS_FOR_CALL = 1u << 11, FL_NO_TIMEOUT = 1u << 14, FL_STK_KEEP = 1u << 19,
                     FL_EDITOR_STOP_SENT = 1u << 24, FL_NOTIFICATION_PASS = 1u << 6;
inline constexpr u32 FL2_NO_REG_SEEN = 1u << 7;

// Starts a chain on the scratch machine (a wait it reaches is cut there).
void Start(const t_mcc* pp_Chain);
bool InInitOrWait();
bool InCall();
bool KeyLockOn();
// The body of the received message (past its header) and its length; none for a timer.
const u8* Body(u16* pp_Len);
// The interrupted screen is discarded and the scratch machine stays current.
void TakeOver(t_Rout& r);
// Resets: the interrupted screen is discarded, the machine idle.
void Reset(t_Rout& r);
// The saved screen goes back into the machine with its edit buffer (the stage
// then ends without its end step).
void PutBack(t_Rout& r);
void PutBackAndReset(t_Rout& r);
// The melodies' stop requests (not while bit 31 of v_flag keeps them).
void StopMelodies();
// Both stored-context stacks, the current screen and every editor go.
void ClearAllContexts(t_Rout& r);
// The idle redraw is cancelled when no screen was running.
void CancelIdleWhenIdle(const t_Rout& r);

// The named rules of the messages the other files serve: true when s_mes is one.
bool NamedRule(t_Rout& r, const u8* pp_Body, u16 vp_Len);
// The key rules of the editor process's key report and key presses.
void KeyInfo(t_Rout& r);
void KeyPressed(t_Rout& r);
// The clock's date and time saved when the organiser's date set-up asks for it (status 2).
void SaveDateWhenAsked();
// The vibrator motor (bit 3 of the port register 0xFFFF840A) on or off.
void Vibrator(bool vp_On);
// The look timers served beside the frame's: true when vp_Timer is one.
bool MoreTimers(t_Rout& r, u8 vp_Timer);
// TIMER_ANIMATION with the display light fully off: the idle animation is set
// aside in gs_lk_PausedAnimation and stopped (true), else nothing (false).
bool PauseAnimationInTheDark();
// The key that woke the display brings a paused animation back (not in the
// browser or the test menu, nor over a running screen).
void ResumePausedAnimation(const t_Rout& r);
// The key lock's emergency entry is emptied.
void ClearKeyLockEntry();

}  // namespace lk_rout
