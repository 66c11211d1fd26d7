#include "board/board.h"

namespace board {

Board& the_board() {
  static Board b;
  return b;
}

}  // namespace board
