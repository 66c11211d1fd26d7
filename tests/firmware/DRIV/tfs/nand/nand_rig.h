// A NAND chip model mapped on the board's bus at the chip driver's address for
// the length of a test, with the NAND layers' RAM forgotten at the start (as a
// power-on leaves it) and a power cut that ends the firmware's run by throwing.
#pragma once

#include <gtest/gtest.h>

#include "board/board.h"
#include "board/nand_flash.h"
#include "fdm.h"
#include "nffs.h"
#include "nftl.h"

namespace nand_rig {

struct PowerCut {};

class Rig {
 public:
  Rig() {
    board::the_board().bus.map(board::map::kNandBase, board::map::kNandSize, &chip, "nand");
    power_on();
  }
  ~Rig() { board::the_board().bus.unmap(&chip); }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Power back on: the chip keeps its array, the layers forget their RAM.
  void power_on() {
    chip.power_on();
    fdm_PowerOnReset();
    ftl_PowerOnReset();
    nffs_PowerOnReset();
  }
  // The nth program or erase from now is cut (with its effect) and throws PowerCut.
  void cut_at(std::uint64_t nth, board::NandFlash::CutEffect effect) {
    chip.set_power_cut_handler([] { throw PowerCut{}; });
    chip.cut_power_at(nth, effect);
  }

  board::NandFlash chip;
};

}  // namespace nand_rig
