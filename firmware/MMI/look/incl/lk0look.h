// The look process (the user-interface engine's main process, 51 in task 15).
#pragma once

#include "rtkgener.h"

extern const t_OperationDescriptor a_lk_StandbyLook[];  // the only state: every event to lk1_0dispatch
// Starts the engine (display, instance, machines, application modules, timers).
void lk0_0InitLook();
// Registers with the modules below the engine what they ask of it: the keypad's idle-menu and
// alarm-display queries, the melody player's folder state and flag word, the file system's
// idle-menu query, and the editor process's settings, key tones and open-editor tests (the
// start, lk0_0InitLook, does it).
void lk0_RegisterDriverQueries();
// A handset started by the charger is switched on.
void lk0_1PowerOnLook();
