#include "board/board.h"

#include "board/i2c_devices.h"

namespace board {

Board& the_board() {
  static Board b;
  // Device models that live as long as the board attach themselves once.
  static bool attached = false;
  if (!attached) {
    attached = true;
    i2c_board();
  }
  return b;
}

}  // namespace board
