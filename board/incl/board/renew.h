// A new board in place of this process's one (test programs run many cases in one process).
#pragma once

namespace board {

// Puts a new board in place of this process's one, as a new process has it: every device at its
// power-up state, the clock at zero, the flash and the EEPROM blank, nothing bound to the host.
// Nothing may run on the board meanwhile (the processor halted, no host endpoint delivering);
// references to the board and its parts stay valid and name the new parts.
void renew_board();

}  // namespace board
