// Small-page NAND flash chip model (see nand_flash.h).
#include "board/nand_flash.h"

#include <algorithm>
#include <cstring>

namespace board {

namespace {
// Offsets from the chip's base: read() returns chip output at kData alone, while write() uses all
// three.
constexpr std::uint32_t kData = 0, kCommand = 4, kAddress = 8;
constexpr unsigned kBlockBytes = NandFlash::kPageBytes * NandFlash::kPagesPerBlock;
}  // namespace

NandFlash::NandFlash() : erase_counts_(kBlocks, 0) {
  image_.blocks.resize(kBlocks);
  // Unique identifier: 8 copies of 16 bytes and their complements, then the
  // signature 0x55 0xAA at an even position of the last 8 bytes.
  std::array<std::uint8_t, 16> id{};
  // The cast wraps modulo 256: i = 11 gives 0xF7, and i = 12 gives 0x08.
  for (unsigned i = 0; i < 16; ++i) id[i] = static_cast<std::uint8_t>(0x3C + 17 * i);
  for (unsigned c = 0; c < 8; ++c) {
    for (unsigned i = 0; i < 16; ++i) uid_.push_back(id[i]);
    for (unsigned i = 0; i < 16; ++i) uid_.push_back(static_cast<std::uint8_t>(0xFF - id[i]));
  }
  const std::uint8_t tail[8] = {0x55, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uid_.insert(uid_.end(), tail, tail + 8);
}

void NandFlash::set_image(const Image& image) {
  image_ = image;
  // page_ptr() and byte_at() index blocks without checking the vector's size, so it must hold
  // kBlocks entries even after a shorter image is loaded. The added entries are empty, which means
  // erased.
  image_.blocks.resize(kBlocks);
}

// An empty block stands for all 0xFF and gets its storage here, on first access for writing. The
// caller must have checked page against kPages.
std::uint8_t* NandFlash::page_ptr(unsigned page) {
  auto& b = image_.blocks[page / kPagesPerBlock];
  if (b.empty()) b.assign(kBlockBytes, 0xFF);
  return b.data() + (page % kPagesPerBlock) * kPageBytes;
}

std::uint8_t NandFlash::byte_at(unsigned page, unsigned column) const {
  if (page >= kPages || column >= kPageBytes) return 0xFF;
  const auto& b = image_.blocks[page / kPagesPerBlock];
  if (b.empty()) return 0xFF;
  return b[(page % kPagesPerBlock) * kPageBytes + column];
}

std::array<std::uint8_t, NandFlash::kPageBytes> NandFlash::page(unsigned page) const {
  std::array<std::uint8_t, kPageBytes> out{};
  for (unsigned i = 0; i < kPageBytes; ++i) out[i] = byte_at(page, i);
  return out;
}

// Overwrites the page directly, so bits can go from 0 to 1, and neither the statistics nor the
// power-cut count moves.
void NandFlash::poke_page(unsigned page, const std::uint8_t* bytes528) {
  if (page >= kPages) return;
  std::memcpy(page_ptr(page), bytes528, kPageBytes);
}

void NandFlash::flip_bit(unsigned page, unsigned byte, unsigned bit) {
  if (page >= kPages || byte >= kPageBytes) return;
  page_ptr(page)[byte] ^= static_cast<std::uint8_t>(1u << (bit & 7));
}

void NandFlash::set_factory_bad(unsigned block) {
  if (block >= kBlocks) return;
  factory_bad_.insert(block);
  page_ptr(block * kPagesPerBlock)[kBadMarkByte] = 0x00;
}

// nth counts from now: with ops_ at 5, nth = 2 stores 7, and the second program or erase from here
// is cut.
void NandFlash::cut_power_at(std::uint64_t nth, CutEffect effect) {
  cut_at_ = ops_ + nth;
  cut_effect_ = effect;
}

void NandFlash::power_on() {
  powered_ = true;
  // Zero means no cut is armed, so a cut that has fired must be armed again.
  cut_at_ = 0;
  mode_ = Mode::kIdle;
  addr_.clear();
  status_ = 0xC0;
}

// Call once per in-range program or erase, before its effect, because each call advances the count
// that cut_power_at() relies on.
bool NandFlash::cut_now() {
  ++ops_;
  return cut_at_ != 0 && ops_ == cut_at_;
}

void NandFlash::apply_partial(std::uint8_t* dst, const std::uint8_t* want, unsigned n) {
  // Half of the bits that were to change (every other one, counted over the range).
  unsigned k = 0;
  for (unsigned i = 0; i < n; ++i)
    for (unsigned bit = 0; bit < 8; ++bit) {
      const std::uint8_t m = static_cast<std::uint8_t>(1u << bit);
      // k advances only on differing bits and carries over from byte to byte. From 0xFF towards
      // 0xF0, bits 0 to 3 differ and bits 0 and 2 flip, leaving 0xFA.
      if ((dst[i] & m) != (want[i] & m) && (k++ & 1) == 0) dst[i] ^= m;
    }
}

void NandFlash::do_program() {
  const unsigned block = row_ / kPagesPerBlock;
  if (row_ >= kPages) {
    status_ = 0xC1;
    return;
  }
  const bool cut = cut_now();
  ++stats_.programs;
  stats_.busy_us += 200;
  std::uint8_t* p = page_ptr(row_);
  std::array<std::uint8_t, kPageBytes> want{};
  // Programming can only clear bits: 0xF0 in the page and 0x3C in the buffer give 0x30. Setting
  // bits back takes an erase.
  for (unsigned i = 0; i < kPageBytes; ++i) want[i] = static_cast<std::uint8_t>(p[i] & prog_buf_[i]);
  if (cut) {
    if (cut_effect_ == CutEffect::kComplete)
      std::memcpy(p, want.data(), kPageBytes);
    else if (cut_effect_ == CutEffect::kPartial)
      apply_partial(p, want.data(), kPageBytes);
    powered_ = false;
    // Called last, when the page and the power flag already show the cut. status_ keeps its
    // earlier value.
    if (on_cut_) on_cut_();
    return;
  }
  if (factory_bad_.count(block) || failing_program_.count(block)) {
    apply_partial(p, want.data(), kPageBytes);
    status_ = 0xC1;
    ++stats_.failed;
    return;
  }
  std::memcpy(p, want.data(), kPageBytes);
  status_ = 0xC0;
}

void NandFlash::do_erase() {
  const unsigned block = row_ / kPagesPerBlock;
  if (block >= kBlocks) {
    status_ = 0xC1;
    return;
  }
  const bool cut = cut_now();
  ++stats_.erases;
  stats_.busy_us += 2000;
  auto& b = image_.blocks[block];
  if (cut) {
    if (cut_effect_ == CutEffect::kComplete) {
      b.clear();
      // Only an erase that completes counts as wear; partial and failed ones leave erase_counts_
      // alone.
      ++erase_counts_[block];
    } else if (cut_effect_ == CutEffect::kPartial && !b.empty()) {
      // An interrupted erase: the first half of the block erased, the rest as it was.
      std::fill(b.begin(), b.begin() + kBlockBytes / 2, 0xFF);
    }
    powered_ = false;
    if (on_cut_) on_cut_();
    return;
  }
  // A failed erase leaves the contents as they were, so a factory-bad block keeps its marker byte.
  if (factory_bad_.count(block) || failing_erase_.count(block)) {
    status_ = 0xC1;
    ++stats_.failed;
    return;
  }
  b.clear();
  ++erase_counts_[block];
  status_ = 0xC0;
}

std::uint32_t NandFlash::read(std::uint32_t offset, unsigned /*width*/) {
  if (!powered_) return 0xFFFF;
  if (offset != kData) return 0;
  switch (mode_) {
    case Mode::kStatus:
      return status_;
    case Mode::kId: {
      const std::uint8_t v = id_pos_ == 0 ? maker_ : id_pos_ == 1 ? device_ : 0xFF;
      ++id_pos_;
      return v;
    }
    case Mode::kUniqueId: {
      std::uint32_t v = 0;
      for (unsigned k = 0; k < 2; ++k) {
        std::uint8_t b = id_pos_ < uid_.size() ? uid_[id_pos_] : 0xFF;
        // Spoils the 256 bytes of copies but not the tail: the signature still reads correctly,
        // while no copy matches its complement.
        if (!unique_id_ok_ && id_pos_ < 256) b = 0x00;
        // The earlier byte goes in the high half, so the first read gives 0x3C4D.
        v = v << 8 | b;
        ++id_pos_;
      }
      return v;
    }
    case Mode::kRead: {
      // Past the end of the page byte_at() supplies 0xFF; reading does not run on into the next
      // page.
      const std::uint32_t v = static_cast<std::uint32_t>(byte_at(row_, column_)) << 8 | byte_at(row_, column_ + 1);
      column_ += 2;
      return v;
    }
    default:
      return 0xFFFF;
  }
}

void NandFlash::write(std::uint32_t offset, std::uint32_t value, unsigned /*width*/) {
  if (!powered_) return;
  const std::uint8_t v = static_cast<std::uint8_t>(value);
  if (offset == kCommand) {
    // Saved before being overwritten, since the identifier sequence 0x30, 0x65, 0x00 is recognised
    // by the command that came before.
    const std::uint8_t prev = last_cmd_;
    last_cmd_ = v;
    switch (v) {
      case 0x00:
      case 0x01:
      case 0x50:
        if (mode_ == Mode::kUniqueId && prev == 0x65) return;  // third command of the identifier sequence
        // The area is the base of the column: 0x50 followed by address byte 5 selects column 517.
        area_ = v == 0x00 ? 0 : v == 0x01 ? 256 : 512;
        mode_ = Mode::kReadAddr;
        addr_.clear();
        return;
      // area_ is left alone, so a preceding read command chooses where loading starts: 0x50, then
      // 0x80 with address byte 0, begins at column 512.
      case 0x80:
        mode_ = Mode::kProgAddr;
        addr_.clear();
        // Bytes that are never loaded stay 0xFF, which the AND in do_program() turns into no
        // change.
        prog_buf_.fill(0xFF);
        return;
      case 0x10:
        // Without a complete address and the data phase it opens, the command programs nothing.
        if (mode_ == Mode::kProgData) do_program();
        area_ = 0;
        mode_ = Mode::kIdle;
        return;
      case 0x60:
        mode_ = Mode::kEraseAddr;
        addr_.clear();
        return;
      case 0xD0:
        if (mode_ == Mode::kEraseAddr && addr_.size() >= 2) {
          // Row bytes arrive low first: 0x25, 0x01 is page 0x125. An erase takes no column byte,
          // so two are enough.
          row_ = addr_[0] | addr_[1] << 8;
          row_ -= row_ % kPagesPerBlock;
          do_erase();
        }
        mode_ = Mode::kIdle;
        return;
      case 0x70:
        mode_ = Mode::kStatus;
        return;
      case 0x90:
        mode_ = Mode::kId;
        id_pos_ = 0;
        return;
      case 0x30:
        mode_ = Mode::kIdle;
        return;
      case 0x65:
        if (prev == 0x30) {
          mode_ = Mode::kUniqueId;
          id_pos_ = 0;
        }
        return;
      case 0xFF:
        mode_ = Mode::kIdle;
        area_ = 0;
        status_ = 0xC0;
        return;
      default:
        mode_ = Mode::kIdle;
        return;
    }
  }
  if (offset == kAddress) {
    switch (mode_) {
      case Mode::kReadAddr:
        addr_.push_back(v);
        if (addr_.size() == 3) {
          column_ = area_ + addr_[0];
          row_ = addr_[1] | addr_[2] << 8;
          mode_ = Mode::kRead;
          // A read is counted when its address is complete, however many data words follow.
          ++stats_.reads;
          stats_.busy_us += 25;
        }
        return;
      case Mode::kProgAddr:
        addr_.push_back(v);
        if (addr_.size() == 3) {
          column_ = area_ + addr_[0];
          row_ = addr_[1] | addr_[2] << 8;
          mode_ = Mode::kProgData;
        }
        return;
      case Mode::kEraseAddr:
        addr_.push_back(v);
        return;
      default:
        return;  // identity and identifier addresses
    }
  }
  if (offset == kData && mode_ == Mode::kProgData) {
    for (unsigned k = 0; k < 2; ++k) {
      // High byte first, matching the order in read(), so a word written to erased cells reads
      // back unchanged.
      const std::uint8_t b = static_cast<std::uint8_t>(k == 0 ? value >> 8 : value);
      // Data beyond the page is dropped rather than wrapped to its start.
      if (column_ < kPageBytes) prog_buf_[column_] = b;
      ++column_;
    }
  }
}

}  // namespace board
