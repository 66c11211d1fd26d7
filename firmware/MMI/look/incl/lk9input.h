// The input popups: the date and time entry, the FM frequency entry and the
// popup entries (the add-word editor's), each the editor's input box moved up
// into a popup with its title, soft keys and frame, and the hints under it.
#pragma once

#include "basictypes.h"

// Which date or time is being entered (the title of the date/time popup): 0 and 6 label 830, 1 823,
// 2 940, 3 824, 4 and 7 831, 5 955; 6 and 7 take the soft keys "Skip" and "Save" (136, 67), the
// others "Exit" and "OK" (68, 72); 6 hints the 12- or 24-hour form.
extern u8 DateTimeInputTitle;
inline constexpr u8 LK_INPUT_DATE = 0, LK_INPUT_TIME = 1;
inline constexpr u16 LK_INPUT_POPUP_DATE_LIFT = 12, LK_INPUT_POPUP_FREQ_LIFT = 15;

// DspMode 0 draws the popup (title, soft keys, the box moved 12 pixels up, the bevelled frame from
// (15, 33) to (113, 61)); then the box, and under it at (16, 65, 96, 16) today's date (type
// LK_INPUT_DATE, in the stored date format) or the current time, with the hint at (16, 81, 96, 12):
// "(" label 873 ")" with the year first, 872 with the day first, the time's label 986 (title 6: 871
// or 870 by the 12- or 24-hour form). The whole screen is refreshed.
void DisplayDateTimeInput(const char* InputStr, u8 type, u8 DspMode);
// The FM frequency entry: the popup titled by the running edit instruction (its a4) with soft key 23,
// the box 15 pixels up in the frame from (15, 44) 34 rows high, the unit (label 3211) at (16, 81, 96, 16).
void DisplayFMFreqInput(const char* InputStr, u8 type, u8 DspMode);
// A popup entry: titled label 585 for the add-word editor (else the running edit instruction's a4),
// the box 12 pixels up and framed, the popup's soft-key band and the box.
void DisplayPopupInput(u8 type, u8 DspMode);

// The FM radio's option list in the screen's list (0, 21, 128, 90), numbered: listen (label 3187),
// edit (3189) or save (3190) the focused channel as it is stored or not, automatic and manual search
// (3191, 3192), the output path (3185 the loudspeaker, 3186 the headset), the volume (3183) with its
// level as the value.
void FmRadioDisplayOptionMenu();
