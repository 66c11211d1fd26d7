/*
 * Models a NOR flash chip that understands both JEDEC and Intel command sequences. Bus writes pass
 * through a mode-driven command decoder, which starts a program or erase; the array changes only
 * when a later access finds that the operation's time has passed. Reads give array words, status
 * or identification, depending on the mode and the running operation. Content lives in private
 * memory or in a mapped image file, with a per-page flag marking the pages that hold bytes; the
 * rest read as 0xFF. Failures and power cuts can be armed by operation count.
 */
#include "board/nor_flash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

namespace board {

namespace {

// Sector map. Every erase the firmware issues clears exactly the area it means:
// the file volume and the parameter store erase 64 KB blocks; the dump writer
// erases 0x780000 (DSP image and both trace blocks, up to 0x797FFF); the
// history (0x798000), the crash log's scratch copy (0x7F0000) and the crash log
// (0x7F8000) are 32 KB sectors of their own.
std::vector<FlashSector> make_sectors() {
  // The entries must stay in ascending order and without gaps, because sector_of() finds a sector
  // by its start alone. Around the dump area, 0x780000 + 0x18000 = 0x798000 and 0x798000 + 0x8000
  // = 0x7A0000, where the 64 KB run resumes.
  std::vector<FlashSector> s;
  for (std::uint32_t a = 0; a < 0x780000; a += 0x10000) s.push_back({a, 0x10000});
  s.push_back({0x780000, 0x18000});
  s.push_back({0x798000, 0x8000});
  for (std::uint32_t a = 0x7A0000; a < 0x7F0000; a += 0x10000) s.push_back({a, 0x10000});
  s.push_back({0x7F0000, 0x8000});
  s.push_back({0x7F8000, 0x8000});
  return s;
}

constexpr std::uint32_t kUnlock1 = 0x555;  // word addresses, low 11 bits compared
constexpr std::uint32_t kUnlock2 = 0x2AA;

// Takes a byte offset and compares the word address: 0xAAA gives 0x555, and so does 0x1AAA, since
// the higher address bits are dropped.
bool is_unlock(std::uint32_t offset, std::uint32_t word) { return ((offset >> 1) & 0x7FF) == word; }

}  // namespace

const std::vector<FlashSector>& NorFlash::sectors() {
  static const std::vector<FlashSector> s = make_sectors();
  return s;
}

FlashSector NorFlash::sector_of(std::uint32_t offset) {
  const auto& s = sectors();
  // Finds the first sector that starts after the offset; the one before it holds the offset. For
  // 0x79A000 the search stops at 0x7A0000, so the result is the sector at 0x798000. An offset past
  // the end gives the last sector.
  auto it =
      std::upper_bound(s.begin(), s.end(), offset, [](std::uint32_t a, const FlashSector& f) { return a < f.start; });
  if (it == s.begin()) return s.front();
  return *(it - 1);
}

NorFlash::NorFlash(EventQueue& events, Bus* bus, std::uint32_t base) : events_(events), bus_(bus), real_(kPages, 0) {
  // Reserved, not filled: a page gets memory when it is first written.
  void* m = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  ram_ = static_cast<std::uint8_t*>(m);
  // All content access goes through mem_, which points at ram_ or at the mapped image; ram_ itself
  // stays allocated for the object's whole life.
  mem_ = ram_;
  if (bus_) bus_->map(base, kSize, this, "nor-flash");
}

NorFlash::~NorFlash() {
  if (bus_) bus_->unmap(this);
  // No content is copied back, since ram_ is unmapped right after. An attached image is still
  // synced to its file.
  release_image(false);
  ::munmap(ram_, kSize);
}

// ---------------------------------------------------------------------------
// Content pages

std::uint8_t* NorFlash::writable(std::uint32_t offset, std::uint32_t size) {
  // Without this, offset + size - 1 would wrap around for an empty range at offset 0.
  if (size == 0) return mem_ + offset;
  for (std::uint32_t p = offset / kPageSize; p <= (offset + size - 1) / kPageSize; ++p) {
    if (real_[p]) continue;
    // The fill is needed even though the page counts as erased: fresh anonymous memory reads 0x00,
    // and after an image is detached ram_ can still hold bytes from before it was attached.
    std::memset(mem_ + p * kPageSize, 0xFF, kPageSize);
    real_[p] = 1;
  }
  return mem_ + offset;
}

void NorFlash::fill_erased(std::uint32_t offset, std::uint32_t size) {
  // A page without memory already reads erased.
  for (std::uint32_t a = offset; a < offset + size;) {
    std::uint32_t p = a / kPageSize;
    // Each step stops at the page end or the range end, whichever comes first, so one page flag
    // decides for the whole step.
    std::uint32_t n = std::min((p + 1) * kPageSize, offset + size) - a;
    if (real_[p]) std::memset(mem_ + a, 0xFF, n);
    a += n;
  }
}

// Gives every page memory first, because the caller can reach any byte through the pointer without
// passing writable(). Attaching or detaching an image moves the content, so a pointer taken
// earlier no longer refers to it.
std::uint8_t* NorFlash::data() { return writable(0, kSize); }

// The end is exclusive and cut to the chip size; an empty range counts as erased.
bool NorFlash::erased(std::uint32_t start, std::uint32_t end) const {
  end = std::min(end, kSize);
  for (std::uint32_t a = start; a < end;) {
    std::uint32_t p = a / kPageSize;
    std::uint32_t n = std::min((p + 1) * kPageSize, end) - a;
    if (real_[p] && !std::all_of(mem_ + a, mem_ + a + n, [](std::uint8_t b) { return b == 0xFF; })) return false;
    a += n;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Image file

namespace {

std::string errno_text() { return std::strerror(errno); }

// The first name `path.bad`, `path.bad.2`, `path.bad.3`... that is free: an
// image set aside never replaces one set aside before.
bool set_aside(const std::string& path, std::string* aside, std::string* why) {
  for (unsigned n = 1; n < 10000; ++n) {
    std::string name = path + ".bad" + (n == 1 ? "" : "." + std::to_string(n));
    // The kernel checks for the target and renames in one step, so a file that appears under this
    // name in the meantime is not replaced.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
      *aside = name;
      return true;
    }
    if (errno == EEXIST) continue;
    // EINVAL and ENOSYS mean that the no-replace rename is not supported here; other errors would
    // meet the next name as well, so the search ends.
    if (errno != EINVAL && errno != ENOSYS) return *why = errno_text(), false;
    // A file system without the no-replace rename: a hard link never replaces either.
    if (::link(path.c_str(), name.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) return *why = errno_text(), false;
      *aside = name;
      return true;
    }
    if (errno == EEXIST) continue;
    return *why = errno_text(), false;
  }
  return *why = "too many images set aside already", false;
}

// The wording completes the refusal "is ..., not an image file".
const char* kind_of(mode_t m) {
  if (S_ISDIR(m)) return "a directory";
  if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
  if (S_ISFIFO(m)) return "a FIFO";
  if (S_ISSOCK(m)) return "a socket";
  return "not a regular file";
}

}  // namespace

// The old image is let go first, so after a refusal the flash runs on from memory with the content
// it had. On success the file's bytes become the content and nothing from memory is copied into
// it. image_report_ holds the reason for a refusal, but it is also filled on success when a file
// of the wrong size was replaced.
bool NorFlash::attach_image(const std::string& path) {
  detach_image();
  image_report_.clear();
  auto refuse = [this, &path](const std::string& why) {
    image_report_ = "flash image " + path + ": " + why;
    return false;
  };
  // Maps the open, sized image; the descriptor is closed when that fails.
  auto map_image = [this, &refuse](int fd) {
    // MAP_SHARED carries every later change of the array into the file.
    void* m = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (m == MAP_FAILED) {
      ::close(fd);
      return refuse("cannot map (" + errno_text() + ")");
    }
    // From here on the object owns the descriptor and the mapping; release_image() gives both
    // back.
    fd_ = fd;
    map_ = m;
    mem_ = static_cast<std::uint8_t*>(m);
    // Every page counts as present, since the file supplies all bytes, including those that are
    // 0xFF.
    real_.assign(kPages, 1);
    return true;
  };
  // Writes erased bytes over the whole image by the descriptor: the file gets
  // its content without the mapping touching every page.
  auto write_erased = [](int fd) {
    static const std::vector<std::uint8_t> blank(0x10000, 0xFF);
    for (std::uint32_t at = 0; at < kSize;) {
      ssize_t n = ::pwrite(fd, blank.data(), std::min<std::size_t>(blank.size(), kSize - at), static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      // A short write only moves the position forward, and the next round writes the rest.
      at += static_cast<std::uint32_t>(n);
    }
    return true;
  };
  if (path.empty()) return refuse("empty file name");
  // Only a regular file is opened (opening a device can act on it); the kind
  // is checked again on the open descriptor, and O_NONBLOCK keeps a FIFO put
  // there meanwhile from blocking the open.
  struct stat before {};
  // A failing stat is not reported here: the open below meets the same path and its errno tells a
  // missing file from other errors.
  if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode))
    return refuse(std::string("is ") + kind_of(before.st_mode) + ", not an image file");
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  bool fresh = false;
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL refuses a name that came into being since the first open. It also refuses a dangling
    // symbolic link, which the first open reports as ENOENT.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::string dir = std::filesystem::path(path).parent_path().string();
      // ENOENT despite O_CREAT means that part of the directory path is missing. A bare file name
      // has an empty parent, shown as ".".
      if (errno == ENOENT) return refuse("directory " + (dir.empty() ? std::string(".") : dir) + " does not exist");
      return refuse("cannot create (" + errno_text() + ")");
    }
    fresh = true;
  } else if (fd < 0) {
    return refuse("cannot open for reading and writing (" + errno_text() + ")");
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(std::string("is ") + kind_of(st.st_mode) + ", not an image file");
  }
  if (!fresh && static_cast<std::uint64_t>(st.st_size) != kSize) {
    // A regular file of the wrong size: the bytes that fit are taken over into
    // a fresh image, the file itself is kept aside (never overwritten).
    std::vector<std::uint8_t> carry(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), kSize));
    std::size_t got = 0;
    while (got < carry.size()) {
      ssize_t n = ::pread(fd, carry.data() + got, carry.size() - got, static_cast<off_t>(got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    carry.resize(got);
    std::string aside, why;
    struct stat link {};
    // lstat looks at the name itself. stat and open followed a symbolic link, but the rename would
    // move the link and leave the file behind it in place.
    if (::lstat(path.c_str(), &link) != 0 || !S_ISREG(link.st_mode))
      return refuse("has the wrong size and is not a regular file that could be set aside");
    if (!set_aside(path, &aside, &why)) return refuse("has the wrong size and cannot be set aside (" + why + ")");
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return refuse("set aside as " + aside + ", but a new image cannot be created (" + errno_text() + ")");
    if (::ftruncate(fd, kSize) != 0 || !write_erased(fd)) {
      ::close(fd);
      return refuse("cannot size a new image (" + errno_text() + ")");
    }
    if (!map_image(fd)) return false;
    // Laid over the erased image, so that everything past the carried bytes reads 0xFF.
    std::memcpy(mem_, carry.data(), carry.size());
    image_report_ = "flash image " + path + " had " + std::to_string(st.st_size) + " bytes instead of " +
                    std::to_string(kSize) + "; kept as " + aside + ", the bytes that fit were taken over";
    std::fprintf(stderr, "board: %s\n", image_report_.c_str());
    return true;
  }
  if (fresh && (::ftruncate(fd, kSize) != 0 || !write_erased(fd))) {
    // The text is taken before close and unlink, which can change errno. The file is removed
    // because a sized but partly written image would pass the size check next time, with 0x00
    // where erased bytes belong.
    std::string why = errno_text();
    ::close(fd);
    ::unlink(path.c_str());
    return refuse("cannot size a new image (" + why + ")");
  }
  return map_image(fd);
}

void NorFlash::detach_image() { release_image(true); }

// With keep_content the image's bytes move to ram_ before the mapping goes; without it every page
// falls back to erased. When no image is attached, the content and the page flags stay as they
// are.
void NorFlash::release_image(bool keep_content) {
  if (map_) {
    if (keep_content) {
      // The content stays in memory; pages that read erased need none.
      real_.assign(kPages, 0);
      for (std::uint32_t p = 0; p < kPages; ++p) {
        const std::uint8_t* page = mem_ + p * kPageSize;
        // A blank page is not copied, so ram_ may keep older bytes there; its cleared flag hides
        // them until writable() fills the page.
        if (std::all_of(page, page + kPageSize, [](std::uint8_t b) { return b == 0xFF; })) continue;
        std::memcpy(ram_ + p * kPageSize, page, kPageSize);
        real_[p] = 1;
      }
    }
    ::msync(map_, kSize, MS_SYNC);
    ::munmap(map_, kSize);
    ::close(fd_);
    if (!keep_content) real_.assign(kPages, 0);
  }
  map_ = nullptr;
  fd_ = -1;
  mem_ = ram_;
}

// ---------------------------------------------------------------------------
// Raw access

std::uint16_t NorFlash::peek16(std::uint32_t offset) const {
  // Wraps the offset at the chip size and clears bit 0: 0x1003 reads the word at 0x1002. The mask
  // needs kSize to be a power of two.
  offset &= (kSize - 1) & ~1u;
  // Both bytes lie in one page.
  if (!real_[offset / kPageSize]) return 0xFFFF;
  // Words are stored high byte first: bytes 0x12, 0x34 read as 0x1234.
  return static_cast<std::uint16_t>(mem_[offset] << 8 | mem_[offset + 1]);
}

// Stores the word as given and can turn 0 bits back into 1. The rule that programming only clears
// bits is kept by apply_program(), not here.
void NorFlash::poke16(std::uint32_t offset, std::uint16_t value) {
  offset &= (kSize - 1) & ~1u;
  std::uint8_t* w = writable(offset, 2);
  w[0] = static_cast<std::uint8_t>(value >> 8);
  w[1] = static_cast<std::uint8_t>(value);
}

// Acts at once, without an operation, its time or its count; with an image attached the file is
// erased too.
void NorFlash::erase_all() { fill_erased(0, kSize); }

std::uint16_t NorFlash::array16(std::uint32_t offset) const { return peek16(offset); }

std::uint32_t NorFlash::read_array(std::uint32_t offset, unsigned width) const {
  offset &= kSize - 1;
  switch (width) {
    case 1:
      return byte(offset);
    case 2:
      return array16(offset);
    default:
      // The lower address supplies the upper half. At the end of the chip the second word wraps to
      // offset 0 through the mask in peek16().
      return static_cast<std::uint32_t>(array16(offset)) << 16 | array16(offset + 2);
  }
}

// ---------------------------------------------------------------------------
// Operations

bool NorFlash::busy() const { return op_ != Op::kNone; }

// The chip has two banks that meet at kDataBankStart. While a JEDEC operation runs in one, the
// other still delivers array data. The answer means something only while an operation is pending.
bool NorFlash::in_busy_bank(std::uint32_t offset) const {
  return (offset >= kDataBankStart) == (op_offset_ >= kDataBankStart);
}

// No event marks the end of an operation; read() and write() call this first and it applies the
// result once the time has passed. Until then peek16() still shows the old content.
void NorFlash::settle() {
  // A failed JEDEC operation stays in op_ after its result was applied, so this check keeps it
  // from being applied again.
  if (op_ == Op::kNone || op_failed_reported_) return;
  if (events_.now() < op_done_) return;
  if (op_ == Op::kProgram)
    apply_program(op_offset_, op_value_, op_fail_);
  else
    apply_erase(op_offset_, op_fail_);
  if (op_intel_) {
    // Bit 7 reports ready, and a failure adds its own bit: 0x90 after a program, 0xA0 after an
    // erase. Unlike the JEDEC case the chip is free again at once.
    intel_status_ = 0x80;
    if (op_fail_) intel_status_ |= op_ == Op::kProgram ? 0x10 : 0x20;
    op_ = Op::kNone;
    return;
  }
  if (op_fail_) {
    op_failed_reported_ = true;  // DQ5 until reset
    return;
  }
  op_ = Op::kNone;
  mode_ = Mode::kRead;
}

void NorFlash::apply_program(std::uint32_t offset, std::uint16_t value, bool fail) {
  std::uint16_t old = array16(offset);
  // Programming can only clear bits: 0x1234 written over 0xFF0F leaves 0x1204.
  std::uint16_t target = old & value;
  if (fail) {
    std::uint16_t clear = old & static_cast<std::uint16_t>(~value);
    // Keeps the highest bit that should have been cleared: 0x1234 over 0xFFFF ends as 0x9234. When
    // no bit had to be cleared, the failure leaves the word unchanged.
    if (clear) target |= static_cast<std::uint16_t>(1u << (15 - std::countl_zero(clear)));  // top bit stays set
  }
  poke16(offset, target);
}

void NorFlash::apply_erase(std::uint32_t offset, bool fail) {
  FlashSector s = sector_of(offset);
  // Must be read before the fill, which would turn it into 0xFFFF.
  std::uint16_t first = array16(s.start);
  fill_erased(s.start, s.size);
  if (fail) poke16(s.start, first & 0x7FFF);  // a cell that would not erase: never reads blank
}

// Counts the operation, then either carries out an armed power cut or records the operation for
// settle(). False means that the power went: the caller must leave mode and statistics alone. For
// a program op_value_ has to be set beforehand.
bool NorFlash::begin_operation(Op kind, std::uint32_t offset, bool intel) {
  ++ops_;
  if (cut_at_ != 0 && ops_ == cut_at_) {
    // The cut fires once. It happens at the start of the operation, and the effect decides what
    // the array shows: the full result, part of it, or no change.
    cut_at_ = 0;
    if (cut_effect_ == CutEffect::kComplete) {
      if (kind == Op::kProgram)
        apply_program(offset, op_value_, false);
      else
        apply_erase(offset, false);
    } else if (cut_effect_ == CutEffect::kPartial) {
      if (kind == Op::kProgram) {
        std::uint16_t old = array16(offset);
        std::uint16_t clear = old & static_cast<std::uint16_t>(~op_value_);
        // Half of the bits to be cleared go, lowest first: 0xFFF0 over 0xFFFF has four, so bits 0
        // and 1 are cleared and 0xFFFC remains. With a single bit the half rounds down to none.
        int n = std::popcount(clear) / 2;
        std::uint16_t done = 0;
        for (int bit = 0; bit < 16 && n > 0; ++bit)
          if (clear & (1u << bit)) {
            done |= static_cast<std::uint16_t>(1u << bit);
            --n;
          }
        poke16(offset, old & static_cast<std::uint16_t>(~done));
      } else {
        FlashSector s = sector_of(offset);
        // Only the first half of the sector is erased; the second half keeps its old content.
        fill_erased(s.start, s.size / 2);
      }
    }
    // Set before the callback runs, so the callback already sees the chip without power; write()
    // ignores commands until power_on().
    powered_ = false;
    op_ = Op::kNone;
    mode_ = Mode::kRead;
    if (on_cut_) on_cut_();
    return false;
  }
  op_fail_ = fail_at_ != 0 && ops_ == fail_at_;
  if (op_fail_) fail_at_ = 0;
  // A stuck word fails on each program, unlike the armed failure above, which is used up.
  if (kind == Op::kProgram && std::find(stuck_words_.begin(), stuck_words_.end(), offset & ~1u) != stuck_words_.end())
    op_fail_ = true;
  op_ = kind;
  op_intel_ = intel;
  op_offset_ = offset;
  op_failed_reported_ = false;
  op_start_ = events_.now();
  Cycles t = kind == Op::kProgram ? timing_.word_program : timing_.sector_erase;
  op_done_ = op_start_ + t;
  // The full time is booked at the start, even if a reset ends the operation early.
  stats_.busy_cycles += t;
  return true;
}

void NorFlash::start_program(std::uint32_t offset, std::uint16_t value, bool intel) {
  offset &= ~1u;
  op_value_ = value;
  // JEDEC: a 0 that would have to become 1 makes the algorithm time out.
  bool impossible = !intel && (value & static_cast<std::uint16_t>(~array16(offset))) != 0;
  if (!begin_operation(Op::kProgram, offset, intel)) return;
  // Has to follow begin_operation(), which assigns op_fail_ anew. For example, writing 0x0100 over
  // 0x00FF needs bit 8 to rise and so times out.
  if (impossible) op_fail_ = true;
  ++stats_.program_ops;
  stats_.bytes_programmed += 2;
  // JEDEC needs no status mode: while the operation is pending, read() answers with status inside
  // the busy bank.
  mode_ = intel ? Mode::kIntelStatus : Mode::kRead;
  if (intel) intel_status_ = 0x00;
}

void NorFlash::start_erase(std::uint32_t offset, bool intel) {
  FlashSector s = sector_of(offset);
  // The sector's start becomes the operation's offset, so any address within the sector names the
  // same erase.
  if (!begin_operation(Op::kErase, s.start, intel)) return;
  ++stats_.erase_ops;
  stats_.bytes_erased += s.size;
  mode_ = intel ? Mode::kIntelStatus : Mode::kRead;
  if (intel) intel_status_ = 0x00;
}

std::uint16_t NorFlash::jedec_status() {
  // Bit 6 flips on each status read, which lets software see a running operation by reading twice.
  // The call therefore changes state.
  toggle_ = !toggle_;
  std::uint16_t st = toggle_ ? 0x40 : 0x00;
  // Bit 7 shows the inverse of the data's bit 7 while programming: 0x80 for a value of 0x0000, 0
  // for 0x0080. During an erase it stays 0.
  if (op_ == Op::kProgram) st |= static_cast<std::uint16_t>(~op_value_ & 0x80);
  if (op_ == Op::kErase) st |= 0x08;
  if (op_failed_reported_) st |= 0x20;
  return st;
}

std::uint32_t NorFlash::read(std::uint32_t offset, unsigned width) {
  offset &= kSize - 1;
  // The common path: with nothing pending and plain read mode, the clock need not be consulted.
  if (op_ == Op::kNone && mode_ == Mode::kRead) return read_array(offset, width);  // nothing to settle
  settle();
  if (op_ != Op::kNone && !op_intel_ && in_busy_bank(offset)) {
    std::uint16_t st = jedec_status();
    // A 32-bit read shows the same status in both halves and counts as one toggle.
    return width == 4 ? (static_cast<std::uint32_t>(st) << 16 | st) : st;
  }
  // In this mode the status appears at every offset, in both banks, and reads 0x00 while the
  // operation is still running.
  if (mode_ == Mode::kIntelStatus) {
    std::uint8_t st = intel_status_;
    if (op_ != Op::kNone) {
      st = 0x00;
      if (op_ == Op::kNone) st = intel_status_;
    }
    return st;
  }
  if (mode_ == Mode::kAutoselect || mode_ == Mode::kIntelId) {
    // Byte offset 0 gives the manufacturer and 2 the device; the pattern repeats every 0x200
    // bytes.
    std::uint32_t w = (offset >> 1) & 0xFF;
    if (w == 0) return kManufacturerId;
    if (w == 1) return kDeviceId;
    return 0;
  }
  return read_array(offset, width);
}

void NorFlash::write(std::uint32_t offset, std::uint32_t value, unsigned width) {
  if (width != 2) return;  // the flash decodes 16-bit cycles only
  offset &= kSize - 1;
  if (!powered_) return;
  // Finishes an operation whose time is up, so that this write is decoded as a new command rather
  // than dropped as sent to a busy chip.
  settle();
  command(offset, static_cast<std::uint16_t>(value));
}

// Each mode stands for the part of a sequence already seen. A JEDEC program is 0xAA at 0x555, 0x55
// at 0x2AA, 0xA0 at 0x555, then the data. A write that breaks the unlock sequence is swallowed and
// returns the chip to reading.
void NorFlash::command(std::uint32_t offset, std::uint16_t value) {
  std::uint8_t cmd = static_cast<std::uint8_t>(value);
  if (op_ != Op::kNone) {
    // Busy: only a reset after a failed JEDEC operation is heard.
    if (op_failed_reported_ && cmd == 0xF0) {
      op_ = Op::kNone;
      op_failed_reported_ = false;
      mode_ = Mode::kRead;
    }
    return;
  }
  switch (mode_) {
    case Mode::kJ1:
      mode_ = (cmd == 0x55 && is_unlock(offset, kUnlock2)) ? Mode::kJ2 : Mode::kRead;
      return;
    case Mode::kJ2:
      if (!is_unlock(offset, kUnlock1)) {
        mode_ = Mode::kRead;
        return;
      }
      mode_ = cmd == 0xA0   ? Mode::kJProgram
              : cmd == 0x80 ? Mode::kJErase1
              : cmd == 0x90 ? Mode::kAutoselect
                            : Mode::kRead;
      return;
    case Mode::kJProgram:
      mode_ = Mode::kRead;
      // This cycle carries data: all 16 bits are programmed at the given offset, whatever command
      // the low byte would be.
      start_program(offset, value, false);
      return;
    case Mode::kJErase1:
      mode_ = (cmd == 0xAA && is_unlock(offset, kUnlock1)) ? Mode::kJErase2 : Mode::kRead;
      return;
    case Mode::kJErase2:
      mode_ = (cmd == 0x55 && is_unlock(offset, kUnlock2)) ? Mode::kJErase3 : Mode::kRead;
      return;
    case Mode::kJErase3:
      mode_ = Mode::kRead;
      if (cmd == 0x30) start_erase(offset, false);
      return;
    case Mode::kIntelProgram:
      // The mode is not set here: start_program() switches to status, or a power cut has already
      // put the chip back to reading.
      start_program(offset, value, true);
      return;
    case Mode::kIntelErase:
      if (cmd == 0xD0) {
        start_erase(offset, true);
      } else {
        intel_status_ = 0x80 | 0x30;  // command sequence error
        mode_ = Mode::kIntelStatus;
      }
      return;
    case Mode::kIntelLock:
      if (cmd == 0x60) return;  // the repeated 0x60 of the JEDEC unprotect sequence
      // These lock commands only report ready; no lock state is kept, so they do not affect later
      // programs or erases.
      if (cmd == 0xD0 || cmd == 0x01 || cmd == 0x2F) {
        intel_status_ = 0x80;
        mode_ = Mode::kIntelStatus;
        return;
      }
      mode_ = Mode::kRead;
      break;  // anything else starts a new command
    default:
      break;
  }
  // Read-array, autoselect and status modes: a new command.
  switch (cmd) {
    case 0xAA:
      mode_ = is_unlock(offset, kUnlock1) ? Mode::kJ1 : Mode::kRead;
      break;
    case 0xF0:
    case 0xFF:
      mode_ = Mode::kRead;
      break;
    case 0x70:
      mode_ = Mode::kIntelStatus;
      break;
    case 0x50:
      // Clears the error bits but leaves the mode, so a chip showing status goes on showing it.
      intel_status_ = 0x80;
      break;
    case 0x60:
      mode_ = Mode::kIntelLock;
      break;
    case 0x20:
      mode_ = Mode::kIntelErase;
      break;
    case 0x40:
    case 0x10:
      mode_ = Mode::kIntelProgram;
      break;
    case 0x90:
      mode_ = Mode::kIntelId;
      break;
    // An unknown command is ignored and the current mode stays.
    default:
      break;
  }
}

// A pending operation is dropped before its result reaches the array. Power state, injections and
// statistics are not touched.
void NorFlash::reset() {
  op_ = Op::kNone;
  op_failed_reported_ = false;
  mode_ = Mode::kRead;
  intel_status_ = 0x80;
}

// Counts from now: with ten operations done, nth = 1 arms the eleventh, the very next one. Zero
// disarms.
void NorFlash::inject_failure_at(std::uint64_t nth) { fail_at_ = nth == 0 ? 0 : ops_ + nth; }

void NorFlash::inject_power_cut_at(std::uint64_t nth, CutEffect effect) {
  cut_at_ = nth == 0 ? 0 : ops_ + nth;
  cut_effect_ = effect;
}

// An operation that is already running keeps the outcome it was given at its start.
void NorFlash::clear_injections() {
  fail_at_ = 0;
  cut_at_ = 0;
  stuck_words_.clear();
}

// Ends the powered-off state left by a cut. The array keeps what the cut left in it, but armed
// injections and stuck words are gone and must be set again.
void NorFlash::power_on() {
  powered_ = true;
  clear_injections();
  reset();
}

}  // namespace board
