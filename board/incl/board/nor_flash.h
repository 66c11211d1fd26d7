// NOR flash device model: 8 MB, 16 bits wide, big-endian byte order on the bus.
//
// Two command sets are decoded, as on the handset's dual-command-set part:
//  - JEDEC (AMD style): unlock cycles 0xAA @ word 0x555, 0x55 @ word 0x2AA, then
//    0xA0 + value (word program), 0x80 0xAA 0x55 + 0x30 @ sector (sector erase),
//    0x90 (autoselect: word 0 manufacturer, word 1 device), 0xF0 (reset).
//    While busy, reads of the busy bank return the status word: DQ7 = inverted
//    data bit 7 (program) or 0 (erase), DQ6 toggles on every read, DQ5 = time-out
//    (set when the operation failed; stays until 0xF0), DQ3 = erase running.
//    The sector-unprotect sequence 0x60, 0x60, 0x60 is accepted (no sector is
//    ever protected on this board).
//  - Intel style (trace/crash block writers): 0x70 read status, 0x50 clear
//    status, 0x60 + 0xD0/0x01 unlock/lock (no effect), 0x20 + 0xD0 block erase,
//    0x40 or 0x10 + value program, 0xFF read array. Status: bit 7 ready,
//    bit 5 erase error, bit 4 program error. After a program or erase the
//    device answers status until 0xFF.
//
// Programming only clears bits; erasing sets a whole sector to 0xFF. Operation
// times are board-clock cycles (board::EventQueue): an operation ends when the
// board clock reaches its end, whoever moves the clock. A status read costs no
// time of its own; code that spins on the status spends board time per poll
// (hw_busy_wait), so a long erase delays frames, timers and the watchdog as on
// the handset.
//
// Two banks (the data-flash bank from 0x780000 up, the rest below): while one
// operation runs, reads of the other bank return array data, so the file
// volume stays readable while a parameter sector erases and vice versa. Only
// one program or erase runs at a time in the whole device.
//
// The content persists in one image file (mapped shared, so every program and
// erase is in the file at once, also when the process dies at a power cut).
// Without an image the content lives in memory that is given page by page on
// first write: a page never written reads erased (0xFF) without being touched,
// so a board that boots and writes a few sectors never fills all 8 MB (first
// touches of fresh memory are what a boot would otherwise spend its time on).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/bus.h"
#include "board/clock.h"

namespace board {

struct FlashSector {
  std::uint32_t start;
  std::uint32_t size;
};

class NorFlash : public Device {
 public:
  static constexpr std::uint32_t kSize = 0x00800000;
  static constexpr std::uint32_t kDataBankStart = 0x00780000;
  static constexpr std::uint16_t kManufacturerId = 0x0001;
  static constexpr std::uint16_t kDeviceId = 0x227E;

  struct Timing {
    Cycles word_program = from_us(10);
    Cycles sector_erase = from_ms(700);  // per sector, whatever its size
  };

  // What an operation cut by a power loss leaves behind.
  enum class CutEffect {
    kNone,     // nothing changed
    kPartial,  // program: half of the bits to clear are cleared; erase: first half of the sector erased
    kComplete  // the operation finished just before the power went
  };

  struct Stats {
    std::uint64_t program_ops = 0;       // word program commands accepted
    std::uint64_t erase_ops = 0;         // sector erase commands accepted
    std::uint64_t bytes_programmed = 0;  // 2 per word program
    std::uint64_t bytes_erased = 0;
    Cycles busy_cycles = 0;  // sum of the nominal operation times
  };

  explicit NorFlash(EventQueue& events, Bus* bus = nullptr, std::uint32_t base = 0);
  ~NorFlash() override;
  NorFlash(const NorFlash&) = delete;
  NorFlash& operator=(const NorFlash&) = delete;

  // Device (bus side). Offsets are from the flash base.
  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, std::uint32_t value, unsigned width) override;
  void reset() override;  // back to read-array mode; a running operation is abandoned

  // ---- Geometry ----
  static const std::vector<FlashSector>& sectors();
  static FlashSector sector_of(std::uint32_t offset);

  // ---- Image file ----
  // Maps `path` as the flash content; a missing file is created erased (its
  // directory must exist). A regular file of the wrong size is kept aside as
  // `path.bad` (or `path.bad.2`, `.3`... : an earlier one is never replaced)
  // and a fresh image is made from the bytes that fit (the rest erased).
  // Anything else is refused, never renamed or replaced: a directory, device,
  // FIFO or socket, a file that cannot be read and written, a missing
  // directory. Returns false then, with the reason in image_report(); the
  // model keeps its in-memory content.
  bool attach_image(const std::string& path);
  void detach_image();
  // Human-readable note of the last attach (empty when the image was fine).
  const std::string& image_report() const { return image_report_; }

  // ---- Direct access for tests and tools (no command cycles, no timing) ----
  // The whole content as one array (every page is given memory first, so the
  // pointer stays good for any offset).
  std::uint8_t* data();
  const std::uint8_t* data() const { return const_cast<NorFlash*>(this)->data(); }
  // True when every byte of [start, end) reads erased (touches only written pages).
  bool erased(std::uint32_t start, std::uint32_t end) const;
  std::uint16_t peek16(std::uint32_t offset) const;
  void poke16(std::uint32_t offset, std::uint16_t value);  // raw store, may set bits
  void erase_all();                                        // whole device to 0xFF

  // ---- Timing and state ----
  void set_timing(Timing t) { timing_ = t; }
  const Timing& timing() const { return timing_; }
  bool busy() const;
  const Stats& stats() const { return stats_; }
  void clear_stats() { stats_ = {}; }
  std::uint64_t operations() const { return ops_; }  // program + erase commands since construction

  // ---- Fault injection (operation counts are 1-based from the time of the call) ----
  // The nth program or erase operation from now fails (program: one bit stays set;
  // erase: the sector's first word keeps its old value); the device reports the
  // failure through DQ5 (JEDEC) or status bits 4/5 (Intel).
  void inject_failure_at(std::uint64_t nth);
  // Every program of the word at this offset fails (a worn cell) until cleared.
  void inject_stuck_word(std::uint32_t offset) { stuck_words_.push_back(offset & ~1u); }
  void clear_stuck_words() { stuck_words_.clear(); }
  // The power fails at the nth operation from now: the operation is cut with
  // `effect`, the device is unpowered (later commands ignored, reads give the
  // array) and `on_cut` runs (a test unwinds from there to its restart).
  void inject_power_cut_at(std::uint64_t nth, CutEffect effect = CutEffect::kPartial);
  void set_power_cut_handler(std::function<void()> on_cut) { on_cut_ = std::move(on_cut); }
  bool powered() const { return powered_; }
  void power_on();  // a new power-on: device powered, read-array mode, injections cleared
  void clear_injections();

 private:
  enum class Mode {
    kRead,
    kJ1,        // got 0xAA @ 0x555
    kJ2,        // got 0x55 @ 0x2AA
    kJProgram,  // next write is the value
    kJErase1,   // got 0x80
    kJErase2,   // got 0xAA
    kJErase3,   // got 0x55: next 0x30 @ sector
    kAutoselect,
    kIntelStatus,
    kIntelProgram,
    kIntelErase,
    kIntelLock,
    kIntelId,
  };
  enum class Op { kNone, kProgram, kErase };

  static constexpr std::uint32_t kPageSize = 4096;
  static constexpr std::uint32_t kPages = kSize / kPageSize;

  std::uint8_t byte(std::uint32_t offset) const { return real_[offset / kPageSize] ? mem_[offset] : 0xFF; }
  std::uint8_t* writable(std::uint32_t offset, std::uint32_t size);  // gives the pages memory
  void fill_erased(std::uint32_t offset, std::uint32_t size);        // 0xFF over the range
  void release_image(bool keep_content);
  std::uint16_t array16(std::uint32_t offset) const;
  std::uint32_t read_array(std::uint32_t offset, unsigned width) const;
  bool in_busy_bank(std::uint32_t offset) const;
  void settle();  // completes a finished operation
  void start_program(std::uint32_t offset, std::uint16_t value, bool intel);
  void start_erase(std::uint32_t offset, bool intel);
  bool begin_operation(Op kind, std::uint32_t offset, bool intel);  // false: power cut consumed it
  void apply_program(std::uint32_t offset, std::uint16_t value, bool fail);
  void apply_erase(std::uint32_t offset, bool fail);
  std::uint16_t jedec_status();
  void command(std::uint32_t offset, std::uint16_t value);

  EventQueue& events_;
  Bus* bus_;
  // The in-memory content (mapped anonymous, pages untouched until written)
  // and, per page, whether `mem_` holds it (else the page reads erased). With
  // an image attached `mem_` is the image's mapping and every page is held.
  std::uint8_t* ram_ = nullptr;
  std::uint8_t* mem_ = nullptr;
  std::vector<std::uint8_t> real_;  // a byte per page: read at every access
  int fd_ = -1;
  void* map_ = nullptr;
  std::string image_report_;

  Timing timing_;
  Mode mode_ = Mode::kRead;

  // Running operation.
  Op op_ = Op::kNone;
  bool op_intel_ = false;
  bool op_fail_ = false;
  bool op_failed_reported_ = false;  // JEDEC: DQ5 raised, waiting for 0xF0
  std::uint32_t op_offset_ = 0;
  std::uint16_t op_value_ = 0;
  Cycles op_start_ = 0;
  Cycles op_done_ = 0;
  bool toggle_ = false;
  std::uint8_t intel_status_ = 0x80;

  Stats stats_;
  std::uint64_t ops_ = 0;
  std::uint64_t fail_at_ = 0;  // absolute operation number, 0 = none
  std::uint64_t cut_at_ = 0;
  CutEffect cut_effect_ = CutEffect::kPartial;
  std::vector<std::uint32_t> stuck_words_;
  std::function<void()> on_cut_;
  bool powered_ = true;
};

}  // namespace board
