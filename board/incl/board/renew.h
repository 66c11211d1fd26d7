// A new board in place of this process's one (test programs run many cases in one process).
#pragma once

namespace board {

// Puts a new board in place of this process's one, as a new process has it: every device at its
// power-up state, the clock at zero, the flash and the EEPROM blank, nothing bound to the host.
// Nothing may run on the board meanwhile (the processor halted, no host endpoint delivering);
// references to the board and its parts stay valid and name the new parts.
void renew_board();

// The number of renewals so far: what was attached to a part of the board (a listener on a
// line) went with the board it was attached to, so code that attaches once per board compares
// this number with the one it attached at.
unsigned board_renewals();

}  // namespace board
