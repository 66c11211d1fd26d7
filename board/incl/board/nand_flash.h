// Small-page NAND flash chip on a 16-bit memory-mapped bus (not wired to the
// default board: a board with NAND maps it at map::kNandBase).
//
// Geometry: pages of 512 data bytes and 16 spare bytes (528), 32 pages per
// block, 2,048 blocks. Registers (16-bit accesses): data at +0, command at +4,
// address at +8. Each data access moves two bytes of the page, the lower
// column in the high half (big-endian); the column counts bytes.
//
// Commands: 0x00 / 0x01 / 0x50 set the area (column base 0, 256, 512) for the
// next read or program; read = area, column, row low, row high, then data;
// program = area, 0x80, column, row low, row high, data, 0x10 (programming only
// clears bits); erase = 0x60, row low, row high, 0xD0; 0x70 status (bit 7 not
// write-protected, bit 6 ready, bit 0 the last program or erase failed); 0x90
// and address 0: maker and device code; 0x30, 0x65, 0x00 and three address
// bytes: the unique-identifier area (8 copies of 16 identifier bytes and their
// complements, then 8 bytes holding 0x55 0xAA); 0xFF reset.
//
// Operations complete at once (status is ready on the first poll); each one's
// busy time is counted in stats() for the time a driver would spend.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "board/bus.h"

namespace board {

namespace map {
inline constexpr std::uint32_t kNandBase = 0x04000000, kNandSize = 0x10;
}

class NandFlash : public Device {
 public:
  static constexpr unsigned kDataBytes = 512, kSpareBytes = 16, kPageBytes = 528;
  static constexpr unsigned kPagesPerBlock = 32, kBlocks = 2048;
  static constexpr unsigned kPages = kPagesPerBlock * kBlocks;
  static constexpr std::uint8_t kMaker = 0xEC, kDevice = 0xA5;
  static constexpr unsigned kBadMarkByte = 512 + 5;  // factory mark in the spare area

  // Effect of an operation cut by a power loss: nothing happened, half of the
  // bits it was changing changed, or it completed just before the loss.
  enum class CutEffect { kNone, kPartial, kComplete };

  NandFlash();

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, std::uint32_t value, unsigned width) override;

  // ---- contents ----------------------------------------------------------------------
  // The chip's array (pages of erased blocks read 0xFF); copies are cheap for a
  // mostly erased chip (erased blocks hold no storage).
  struct Image {
    std::vector<std::vector<std::uint8_t>> blocks;  // empty: erased
  };
  const Image& image() const { return image_; }
  void set_image(const Image& image);
  std::array<std::uint8_t, kPageBytes> page(unsigned page) const;
  // Writes a page as it is (test set-up; no bit rule).
  void poke_page(unsigned page, const std::uint8_t* bytes528);
  // Flips one stored bit (a retention error the ECC must correct).
  void flip_bit(unsigned page, unsigned byte, unsigned bit);

  // ---- faults ------------------------------------------------------------------------
  // A factory bad block: its first page carries the mark (spare byte 5 = 0);
  // programs and erases in it fail and the mark survives an erase.
  void set_factory_bad(unsigned block);
  // Every later program (or erase) in the block fails (status bit 0); a failed
  // program leaves half the bits it meant to clear.
  void fail_programs_in(unsigned block) { failing_program_.insert(block); }
  void fail_erases_in(unsigned block) { failing_erase_.insert(block); }
  // The nth program or erase from now (1 = the next) is cut by a power loss:
  // it takes `effect`, the chip loses power (every later access reads 0xFFFF,
  // writes are ignored) and the handler runs (a test throws from it to end the run).
  void cut_power_at(std::uint64_t nth, CutEffect effect);
  void set_power_cut_handler(std::function<void()> handler) { on_cut_ = std::move(handler); }
  bool powered() const { return powered_; }
  // Power back on (array kept, command state cleared).
  void power_on();
  // Corrupts the unique-identifier area (so the chip identity is not accepted).
  void corrupt_unique_id() { unique_id_ok_ = false; }
  // Another chip's maker and device codes.
  void set_identity(std::uint8_t maker, std::uint8_t device) {
    maker_ = maker;
    device_ = device;
  }

  // ---- statistics --------------------------------------------------------------------
  struct Stats {
    std::uint64_t reads = 0, programs = 0, erases = 0, failed = 0;
    std::uint64_t busy_us = 0;  // 25 us per page read, 200 us per program, 2 ms per erase
  };
  const Stats& stats() const { return stats_; }
  // Erases done in each block since the chip was made.
  const std::vector<std::uint32_t>& erase_counts() const { return erase_counts_; }
  void reset_erase_counts() { erase_counts_.assign(kBlocks, 0); }
  // Program and erase operations done so far (the counter cut_power_at counts).
  std::uint64_t operations() const { return ops_; }

 private:
  enum class Mode { kIdle, kReadAddr, kRead, kProgAddr, kProgData, kEraseAddr, kStatus, kId, kUniqueId };
  std::uint8_t* page_ptr(unsigned page);  // allocates the block
  std::uint8_t byte_at(unsigned page, unsigned column) const;
  void do_program();
  void do_erase();
  bool cut_now();  // counts an operation; true when it is the one cut
  void apply_partial(std::uint8_t* dst, const std::uint8_t* want, unsigned n);

  Image image_;
  std::set<unsigned> factory_bad_, failing_program_, failing_erase_;
  std::vector<std::uint32_t> erase_counts_;
  Stats stats_;
  Mode mode_ = Mode::kIdle;
  unsigned area_ = 0;  // column base of the next read or program
  std::vector<std::uint8_t> addr_;
  unsigned column_ = 0, row_ = 0;
  std::array<std::uint8_t, kPageBytes> prog_buf_{};
  std::uint8_t last_cmd_ = 0;
  std::uint8_t status_ = 0xC0;
  unsigned id_pos_ = 0;
  std::vector<std::uint8_t> uid_;
  bool unique_id_ok_ = true;
  std::uint8_t maker_ = kMaker, device_ = kDevice;
  std::uint64_t ops_ = 0, cut_at_ = 0;
  CutEffect cut_effect_ = CutEffect::kNone;
  bool powered_ = true;
  std::function<void()> on_cut_;
};

}  // namespace board
