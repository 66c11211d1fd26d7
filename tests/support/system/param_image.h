// Parameter blocks of a kept flash image, for whole-handset tests that prepare a store before a
// run or check it after one: the image (a `--state` directory's flash.img, or a `--flash` file)
// is attached to this process's board as its NOR flash, the parameter store's own start-up reader
// loads its RAM image from it, blocks are read in place (hfd2_30ReadBlockNameInRamImage) and
// saved through the store's save path (hfd2_31SaveBlockNameInRamImage_2 into the RAM image and
// the working copy, then the writer's passes), so the next run starts from what was written.
// A blocking report of the store (a damaged image it would restart over) fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "din3def.h"
#include "hfd1wri.h"
#include "hfd2pro.h"
#include "hfd3sect.h"

namespace param_image {

class ParamImage {
 public:
  // Attaches the image (created blank when missing) and loads the store from it: settings
  // section first, then every other, as the store's start does.
  explicit ParamImage(const std::filesystem::path& image) {
    if (!board::the_board().flash.attach_image(image.string())) {
      ADD_FAILURE() << "cannot use the flash image " << image << ": " << board::the_board().flash.image_report();
      return;
    }
    attached_ = true;
    saved_stop_ = p_din3_BlockingStop;
    saved_report_ = p_din3_ReportHook;
    p_din3_BlockingStop = [](std::uint32_t code) { ADD_FAILURE() << "the store stopped with 0x" << std::hex << code; };
    p_din3_ReportHook = nullptr;
    s_FMM_Global = {};
    v_hfd_SyncSections = 0;
    v_hfd_SemToProduce = 0;
    v_hfd_PendingErase = HFD_NONE;
    hfd3_0ReadLayout();
    hfd2_0CheckValidityData(15);
    for (std::uint8_t s = 0; s < HEE_NB_SECTIONS; ++s)
      if (s != 15) hfd2_0CheckValidityData(s);
    hfd1_41RefreshWorkingCopies();
    Flush();  // sections that fell back to their defaults are written as a start writes them
  }
  ~ParamImage() {
    if (!attached_) return;
    Flush();
    board::the_board().flash.detach_image();
    p_din3_BlockingStop = saved_stop_;
    p_din3_ReportHook = saved_report_;
  }
  ParamImage(const ParamImage&) = delete;
  ParamImage& operator=(const ParamImage&) = delete;

  bool ok() const { return attached_; }
  // The block's bytes in the RAM image (empty for a block the store does not know).
  std::vector<std::uint8_t> Read(std::uint16_t block) const {
    const std::uint8_t* p = hfd2_30ReadBlockNameInRamImage(block);
    const std::uint32_t n = Length(block);
    return p != nullptr ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>{};
  }
  // Saves the whole block (data of the block's length) and writes it to the flash.
  void Write(std::uint16_t block, const std::vector<std::uint8_t>& data) {
    if (data.size() != Length(block)) {
      ADD_FAILURE() << "block 0x" << std::hex << block << ": " << std::dec << data.size() << " bytes for "
                    << Length(block);
      return;
    }
    std::uint8_t* p = hfd2_31SaveBlockNameInRamImage_2(block, data.data());
    if (p != nullptr) hfd1_40SaveIntoWorkingCopy(block, p, 0, HFD_ERR_SAVE_RAM_SIZE);
    Flush();
  }
  // The block's length from the store's block table.
  static std::uint32_t Length(std::uint16_t block) {
    const t_hee_BlockName* b = hee_Block(block);
    return b != nullptr ? b->v_BlockLength : 0;
  }

 private:
  // Runs the writer and its erase polls to the end, in the board's simulated time.
  static void Flush() {
    auto& ev = board::the_board().events;
    constexpr int kMaxPasses = 64, kMaxPolls = 1000;
    constexpr std::uint32_t kTick = 120000u;  // the store's timer tick in board cycles
    for (int pass = 0; pass < kMaxPasses && hfd1_42AnyDirty(); ++pass) {
      std::uint8_t st = hfd1_5SaveBlockNameRam();
      std::uint32_t wait = 109;
      for (int polls = 0; st == HFD_W_OLD_POLL || st == HFD_W_SPARE_POLL; ++polls) {
        if (polls == kMaxPolls) {
          ADD_FAILURE() << "the store's erase never ended";
          return;
        }
        ev.run_until(ev.now() + wait * kTick);
        const std::uint8_t r = st == HFD_W_OLD_POLL ? hfd1_22PollOldSector() : hfd1_19PollSpare();
        if (r == HFD_W_RUNNING) {
          wait = 22;
          continue;
        }
        st = r;
        wait = 109;
      }
    }
    if (hfd1_42AnyDirty()) ADD_FAILURE() << "the store's writer left data unwritten";
  }

  bool attached_ = false;
  t_din3_StopHook saved_stop_ = nullptr;
  t_din3_ReportHook saved_report_ = nullptr;
};

}  // namespace param_image
