// NOR flash device model: both command sets, bit rules, timing, geometry,
// image file and fault injection.
#include "board/nor_flash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using board::NorFlash;

struct Rig {
  board::EventQueue ev;
  board::Bus bus;
  NorFlash flash{ev, &bus, 0};

  std::uint16_t rd(std::uint32_t a) { return static_cast<std::uint16_t>(bus.read(a, 2)); }
  // A poll loop spends time between its status reads (1 us here).
  void spin() { ev.run_until(ev.now() + board::from_us(1)); }
  void wr(std::uint32_t a, std::uint16_t v) { bus.write(a, v, 2); }
  void unprotect(std::uint32_t a) {
    wr(0xAAA, 0x60);
    wr(0xAAA, 0x60);
    wr((a & ~0xFFu) + 0x84, 0x60);
  }
  // The driver's word program: unlock, program, toggle poll; returns 1 ok / 2 failed.
  int program(std::uint32_t a, std::uint16_t v) {
    unprotect(a);
    wr(0xAAA, 0xAA);
    wr(0x554, 0x55);
    wr(0xAAA, 0xA0);
    wr(a, v);
    for (int i = 0; i < 100000; ++i) {
      spin();
      std::uint16_t x = rd(a), y = rd(a);
      if (((x ^ y) & 0x40) == 0) return rd(a) == v ? 1 : 2;
      if (y & 0x20) {
        x = rd(a);
        y = rd(a);
        if ((x ^ y) & 0x40) {
          wr(a, 0xF0);
          return 2;
        }
      }
    }
    return 0;
  }
  void start_erase(std::uint32_t a) {
    wr(0xAAA, 0xAA);
    wr(0x554, 0x55);
    wr(0xAAA, 0x80);
    wr(0xAAA, 0xAA);
    wr(0x554, 0x55);
    wr(a, 0x30);
  }
  // Erase and wait by toggle polling; true when the sector reads blank.
  bool erase(std::uint32_t a) {
    start_erase(a);
    for (int i = 0; i < 1000000; ++i) {
      spin();
      std::uint16_t x = rd(a), y = rd(a);
      if (((x ^ y) & 0x40) == 0) return rd(a) == 0xFFFF;
      if (y & 0x20) {
        wr(a, 0xF0);
        return false;
      }
    }
    return false;
  }
  void fill(std::uint32_t a, std::uint32_t n, std::uint8_t v) { std::memset(flash.data() + a, v, n); }
};

TEST(NorFlash, ProgramOnlyClearsBitsAndReadsBigEndian) {
  Rig r;
  EXPECT_EQ(r.program(0x7A0000, 0x1234), 1);
  EXPECT_EQ(r.flash.data()[0x7A0000], 0x12);
  EXPECT_EQ(r.flash.data()[0x7A0001], 0x34);
  EXPECT_EQ(r.bus.read(0x7A0000, 1), 0x12u);
  EXPECT_EQ(r.program(0x7A0002, 0x5678), 1);
  EXPECT_EQ(r.bus.read(0x7A0000, 4), 0x12345678u);
  // Clearing more bits works; setting one back fails through DQ5 and leaves the word.
  EXPECT_EQ(r.program(0x7A0000, 0x1230), 1);
  EXPECT_EQ(r.program(0x7A0000, 0x1234), 2);
  EXPECT_EQ(r.rd(0x7A0000), 0x1230);
  EXPECT_FALSE(r.flash.busy());
}

TEST(NorFlash, ProgramTakesSimulatedTimeAndTogglesWhileBusy) {
  Rig r;
  r.wr(0xAAA, 0xAA);
  r.wr(0x554, 0x55);
  r.wr(0xAAA, 0xA0);
  r.wr(0x6A0010, 0x0F0F);
  EXPECT_TRUE(r.flash.busy());
  std::uint16_t a = r.rd(0x6A0010), b = r.rd(0x6A0010);
  EXPECT_EQ((a ^ b) & 0x40, 0x40);
  EXPECT_EQ(a & 0x80, 0x80);  // DQ7: inverted bit 7 of 0x0F0F
  // The other bank reads array data meanwhile.
  r.fill(0x7A0000, 2, 0xAB);
  EXPECT_EQ(r.rd(0x7A0000), 0xABAB);
  // Status reads alone take no time: the operation waits for the board clock.
  for (int i = 0; i < 100000; ++i) r.rd(0x6A0010);
  EXPECT_TRUE(r.flash.busy());
  EXPECT_EQ(r.ev.now(), 0u);
  r.ev.run_until(r.flash.timing().word_program - 1);
  EXPECT_NE(r.rd(0x6A0010), 0x0F0F);
  r.ev.run_until(r.flash.timing().word_program);
  EXPECT_EQ(r.rd(0x6A0010), 0x0F0F);
  EXPECT_FALSE(r.flash.busy());
  // A driver's poll loop spends the time itself: it ends with the clock at the
  // end of the program (to within one poll step).
  board::Cycles t0 = r.ev.now();
  EXPECT_EQ(r.program(0x6A0012, 0x1234), 1);
  EXPECT_GE(r.ev.now() - t0, r.flash.timing().word_program);
  EXPECT_LE(r.ev.now() - t0, r.flash.timing().word_program + board::from_us(1));
}

struct EraseCase {
  std::uint32_t addr, start, size;
};

TEST(NorFlash, EveryEraseClearsExactlyItsArea) {
  const EraseCase cases[] = {
      {0x6A0000, 0x6A0000, 0x10000},                                // file volume block
      {0x770000, 0x770000, 0x10000},                                // last file volume block
      {0x780000, 0x780000, 0x18000},                                // dump: DSP image + both trace blocks
      {0x798000, 0x798000, 0x8000},                                 // message and frame-interrupt history
      {0x7A0000, 0x7A0000, 0x10000},                                // parameter sectors
      {0x7E0000, 0x7E0000, 0x10000}, {0x7F0000, 0x7F0000, 0x8000},  // crash log scratch copy
      {0x7F8000, 0x7F8000, 0x8000},                                 // crash log
      {0x7AFFFE, 0x7A0000, 0x10000},                                // any address inside the sector
  };
  for (const auto& c : cases) {
    Rig r;
    r.fill(0x600000, 0x200000, 0x00);
    EXPECT_TRUE(r.erase(c.addr)) << std::hex << c.addr;
    for (std::uint32_t a = 0x600000; a < 0x800000; a += 0x400) {
      bool inside = a >= c.start && a < c.start + c.size;
      EXPECT_EQ(r.flash.data()[a], inside ? 0xFF : 0x00) << std::hex << c.addr << " at " << a;
    }
    EXPECT_EQ(r.flash.data()[c.start + c.size - 1], 0xFF);
    EXPECT_EQ(r.flash.data()[c.start - 1], 0x00);
    if (c.start + c.size < 0x800000) {
      EXPECT_EQ(r.flash.data()[c.start + c.size], 0x00);
    }
  }
  // The dump regions up to the end of the written message history are cleared by
  // the erases at 0x780000 and 0x798000.
  EXPECT_EQ(NorFlash::sector_of(0x790000).start, 0x780000u);
  EXPECT_EQ(NorFlash::sector_of(0x7983FF).start, 0x798000u);
}

TEST(NorFlash, AsynchronousEraseEndsWithTheClock) {
  Rig r;
  r.fill(0x7B0000, 0x10000, 0x00);
  r.start_erase(0x7B0000);
  std::uint16_t s = r.rd(0x7B0000);
  EXPECT_EQ(s & 0x80, 0);  // DQ7 0 while erasing
  EXPECT_EQ(s & 0x08, 0x08);
  EXPECT_EQ(s & 0x20, 0);
  r.ev.run_until(r.flash.timing().sector_erase - board::from_us(20));
  EXPECT_TRUE(r.flash.busy());
  EXPECT_EQ(r.rd(0x7B0000) & 0x80, 0);
  r.ev.run_until(r.flash.timing().sector_erase);
  EXPECT_EQ(r.rd(0x7B0000), 0xFFFF);
  EXPECT_FALSE(r.flash.busy());
  EXPECT_EQ(r.flash.stats().erase_ops, 1u);
  EXPECT_EQ(r.flash.stats().bytes_erased, 0x10000u);
}

TEST(NorFlash, CommandsWhileBusyAreIgnored) {
  Rig r;
  r.start_erase(0x7B0000);
  r.program(0x7C0000, 0x0000);  // a second operation cannot start
  EXPECT_EQ(r.flash.stats().program_ops, 0u);
}

TEST(NorFlash, AutoselectGivesIdentification) {
  Rig r;
  r.wr(0xAAA, 0xAA);
  r.wr(0x554, 0x55);
  r.wr(0xAAA, 0x90);
  EXPECT_EQ(r.rd(0x000000), NorFlash::kManufacturerId);
  EXPECT_EQ(r.rd(0x000002), NorFlash::kDeviceId);
  r.wr(0x000000, 0xF0);
  r.wr(0x6A0000, 0xFF);
  EXPECT_EQ(r.rd(0x000000), 0xFFFF);
}

TEST(NorFlash, IntelCommandSetEraseAndProgram) {
  Rig r;
  r.fill(0x790000, 0x100, 0x00);
  r.wr(0x790000, 0x60);
  r.wr(0x790000, 0xD0);  // unlock
  r.wr(0x790000, 0x20);
  r.wr(0x790000, 0xD0);  // block erase
  int polls = 0;
  while ((r.bus.read(0x790000, 2) & 0x80) == 0 && polls < 1000000) {
    r.spin();
    ++polls;
  }
  EXPECT_GT(polls, 0);
  EXPECT_EQ(r.bus.read(0x790000, 2) & 0x30, 0u);
  r.wr(0x790000, 0xFF);
  EXPECT_EQ(r.rd(0x790000), 0xFFFF);
  EXPECT_EQ(r.rd(0x780000), 0xFFFF);  // the same 96 KB sector
  r.wr(0x790000, 0x40);
  r.wr(0x790000, 0xBEEF);
  while ((r.bus.read(0x790000, 2) & 0x80) == 0) r.spin();
  r.wr(0x790000, 0xFF);
  EXPECT_EQ(r.rd(0x790000), 0xBEEF);
}

TEST(NorFlash, InjectedFailuresAreReported) {
  Rig r;
  r.flash.inject_failure_at(2);
  EXPECT_EQ(r.program(0x7A0000, 0x0000), 1);
  EXPECT_EQ(r.program(0x7A0002, 0x0000), 2);  // DQ5, toggling goes on until reset
  EXPECT_NE(r.rd(0x7A0002), 0x0000);
  EXPECT_FALSE(r.flash.busy());
  r.flash.inject_failure_at(1);
  EXPECT_FALSE(r.erase(0x7A0000));
  EXPECT_NE(r.rd(0x7A0000), 0xFFFF);
  EXPECT_TRUE(r.erase(0x7A0000));
  // Intel program failure sets status bit 4.
  r.flash.inject_failure_at(1);
  r.wr(0x780000, 0x40);
  r.wr(0x780000, 0x0000);
  std::uint32_t st;
  while (((st = r.bus.read(0x780000, 2)) & 0x80) == 0) r.spin();
  EXPECT_EQ(st & 0x10, 0x10u);
  r.wr(0x780000, 0x50);
  r.wr(0x780000, 0xFF);
  // A worn word fails every time.
  r.flash.inject_stuck_word(0x7A0010);
  EXPECT_EQ(r.program(0x7A0010, 0x1234), 2);
  EXPECT_EQ(r.program(0x7A0010, 0x1234), 2);
  r.flash.clear_stuck_words();
  EXPECT_EQ(r.program(0x7A0012, 0x1234), 1);
}

TEST(NorFlash, PowerCutAtNthOperation) {
  struct Cut {};
  Rig r;
  int cuts = 0;
  r.flash.set_power_cut_handler([&] {
    ++cuts;
    throw Cut{};
  });
  r.flash.inject_power_cut_at(3, NorFlash::CutEffect::kPartial);
  EXPECT_EQ(r.program(0x7A0000, 0x0000), 1);
  EXPECT_EQ(r.program(0x7A0002, 0x0000), 1);
  EXPECT_THROW(r.program(0x7A0004, 0x0000), Cut);
  EXPECT_EQ(cuts, 1);
  EXPECT_FALSE(r.flash.powered());
  EXPECT_EQ(r.rd(0x7A0004), 0xFF00);  // half of the bits went
  r.flash.set_power_cut_handler(nullptr);
  EXPECT_EQ(r.program(0x7A0006, 0x0000), 2);  // unpowered: nothing happens
  EXPECT_EQ(r.rd(0x7A0006), 0xFFFF);
  r.flash.power_on();
  r.flash.inject_power_cut_at(1, NorFlash::CutEffect::kPartial);
  r.start_erase(0x7A0000);
  EXPECT_EQ(r.rd(0x7A0000), 0xFFFF);  // first half erased
  r.flash.power_on();
  r.fill(0x7B0000, 0x10000, 0);
  r.flash.inject_power_cut_at(1, NorFlash::CutEffect::kNone);
  r.start_erase(0x7B0000);
  EXPECT_EQ(r.rd(0x7B0000), 0x0000);
  EXPECT_EQ(r.rd(0x7BFFFE), 0x0000);
}

TEST(NorFlash, ImageFilePersistsAndWrongSizeIsSetAside) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("norflash_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string path = (dir / "flash.img").string();
  {
    Rig r;
    ASSERT_TRUE(r.flash.attach_image(path));
    EXPECT_EQ(r.rd(0x7A0000), 0xFFFF);
    EXPECT_EQ(r.program(0x7A0000, 0x0102), 1);
  }
  EXPECT_EQ(fs::file_size(path), NorFlash::kSize);
  {
    Rig r;
    ASSERT_TRUE(r.flash.attach_image(path));
    EXPECT_TRUE(r.flash.image_report().empty());
    EXPECT_EQ(r.rd(0x7A0000), 0x0102);
  }
  // A short file: kept aside, its bytes taken over, the rest erased.
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write("\x12\x34", 2);
  }
  {
    Rig r;
    ASSERT_TRUE(r.flash.attach_image(path));
    EXPECT_FALSE(r.flash.image_report().empty());
    EXPECT_EQ(r.rd(0), 0x1234);
    EXPECT_EQ(r.rd(0x7A0000), 0xFFFF);
  }
  EXPECT_EQ(fs::file_size(path + ".bad"), 2u);
  EXPECT_EQ(fs::file_size(path), NorFlash::kSize);
  fs::remove_all(dir);
}

// Without an image the content is kept page by page; every access below goes
// through the bus (or the raw word access), never through data(), so pages
// that were never written stay implied erased while the test runs.
TEST(NorFlash, WordsAcrossPageBoundariesAndErasesWithoutAnImage) {
  Rig r;
  EXPECT_TRUE(r.flash.erased(0, NorFlash::kSize));
  EXPECT_EQ(r.bus.read(0x123456, 4), 0xFFFFFFFFu);
  // The last word of one 4 KB page and the first of the next.
  EXPECT_EQ(r.program(0x7A0FFE, 0x1234), 1);
  EXPECT_EQ(r.program(0x7A1000, 0x5678), 1);
  EXPECT_EQ(r.bus.read(0x7A0FFE, 4), 0x12345678u);
  EXPECT_EQ(r.bus.read(0x7A0FFC, 4), 0xFFFF1234u);
  EXPECT_EQ(r.bus.read(0x7A1001, 1), 0x78u);
  EXPECT_EQ(r.bus.read(0x7A1002, 2), 0xFFFFu);
  // Program clears bits of what is there, also in a page that has memory.
  EXPECT_EQ(r.program(0x7A0FFE, 0x1030), 1);
  EXPECT_EQ(r.rd(0x7A0FFE), 0x1030);
  EXPECT_FALSE(r.flash.erased(0x7A0000, 0x7B0000));
  EXPECT_TRUE(r.flash.erased(0x7A1002, 0x7B0000));
  EXPECT_FALSE(r.flash.erased(0x7A1000, 0x7A1002));
  // A raw store that sets bits, then an erase of the sector: all of it reads erased again.
  r.flash.poke16(0x7AFFFE, 0x0000);
  EXPECT_EQ(r.flash.peek16(0x7AFFFE), 0x0000);
  EXPECT_TRUE(r.erase(0x7A8000));
  for (std::uint32_t a : {0x7A0000u, 0x7A0FFEu, 0x7A1000u, 0x7AFFFEu}) EXPECT_EQ(r.rd(a), 0xFFFF) << std::hex << a;
  EXPECT_TRUE(r.flash.erased(0, NorFlash::kSize));
  // A power cut in an erase: the first half of the sector erased, the second keeps its words.
  EXPECT_EQ(r.program(0x7B0000, 0x0000), 1);
  EXPECT_EQ(r.program(0x7BFFFE, 0x0000), 1);
  r.flash.inject_power_cut_at(1, NorFlash::CutEffect::kPartial);
  r.start_erase(0x7B0000);
  EXPECT_EQ(r.rd(0x7B0000), 0xFFFF);
  EXPECT_EQ(r.rd(0x7BFFFE), 0x0000);
  r.flash.power_on();
  // The whole device erased at once.
  r.flash.erase_all();
  EXPECT_EQ(r.rd(0x7BFFFE), 0xFFFF);
  EXPECT_TRUE(r.flash.erased(0, NorFlash::kSize));
}

// The image file holds exactly the device's bytes: erased bytes are 0xFF on
// disk from the start, and a detach keeps the content in memory.
TEST(NorFlash, ImageFileIsByteExactAndDetachKeepsTheContent) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("norflash_exact_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "flash.img").string();
  auto file = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  auto expect_only = [](const std::string& bytes, std::uint32_t at, const std::string& want) {
    ASSERT_EQ(bytes.size(), NorFlash::kSize);
    EXPECT_EQ(bytes.substr(at, want.size()), want);
    std::size_t other = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if ((i < at || i >= at + want.size()) && bytes[i] != '\xFF') ++other;
    EXPECT_EQ(other, 0u) << "bytes other than the written ones are not erased";
  };
  {
    Rig r;
    r.program(0x7A1000, 0x5678);  // written into the device's memory, then dropped by the attach
    ASSERT_TRUE(r.flash.attach_image(path));
    // On disk before anything is written: all erased.
    expect_only(file(path), 0, "");
    EXPECT_EQ(r.rd(0x7A1000), 0xFFFF);
    EXPECT_EQ(r.program(0x123456, 0xA55A), 1);
    expect_only(file(path), 0x123456, "\xA5\x5A");  // in the file at once (mapped shared)
    r.flash.detach_image();
    EXPECT_EQ(r.rd(0x123456), 0xA55A);
    EXPECT_EQ(r.rd(0x7A1000), 0xFFFF);
    EXPECT_FALSE(r.flash.erased(0x123456, 0x123458));
    // Written after the detach: the memory only, never the file.
    EXPECT_EQ(r.program(0x200000, 0x0000), 1);
    EXPECT_EQ(r.rd(0x200000), 0x0000);
  }
  expect_only(file(path), 0x123456, "\xA5\x5A");
  // A short file: its bytes at the start of a fresh image, erased bytes after them.
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write("\x12\x34\x56", 3);
  }
  {
    Rig r;
    ASSERT_TRUE(r.flash.attach_image(path));
    EXPECT_EQ(r.bus.read(0, 4), 0x123456FFu);
  }
  expect_only(file(path), 0, "\x12\x34\x56");
  EXPECT_EQ(file(path + ".bad"), "\x12\x34\x56");
  fs::remove_all(dir);
}

// Every image set aside is kept: the next ones are numbered.
TEST(NorFlash, SetAsideImagesAreNumberedNeverOverwritten) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("norflash_aside_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string path = (dir / "flash.img").string();
  for (int n = 1; n <= 3; ++n) {
    {
      std::ofstream f(path, std::ios::binary | std::ios::trunc);
      f << std::string(static_cast<std::size_t>(n), static_cast<char>('0' + n));
    }
    Rig r;
    ASSERT_TRUE(r.flash.attach_image(path));
    EXPECT_NE(r.flash.image_report().find("kept as"), std::string::npos) << r.flash.image_report();
  }
  auto content = [](const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  EXPECT_EQ(content(path + ".bad"), "1");
  EXPECT_EQ(content(path + ".bad.2"), "22");
  EXPECT_EQ(content(path + ".bad.3"), "333");
  EXPECT_EQ(fs::file_size(path), NorFlash::kSize);
  fs::remove_all(dir);
}

// What is not a regular image file (or cannot become one) is refused, and left
// exactly as it was: never renamed, never replaced, never opened for a FIFO's reader.
struct RefusedImage {
  const char* name;
  std::function<std::string(const std::filesystem::path& dir)> make;  // returns the path to give
  const char* reason;
};
void PrintTo(const RefusedImage& c, std::ostream* os) { *os << c.name; }

class FlashImageRefused : public testing::TestWithParam<RefusedImage> {};

TEST_P(FlashImageRefused, IsLeftAloneWithAReason) {
  namespace fs = std::filesystem;
  const RefusedImage& c = GetParam();
  fs::path dir = fs::temp_directory_path() / ("norflash_refused_" + std::to_string(::getpid()) + "_" + c.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string path = c.make(dir);
  std::error_code ec;
  auto before = fs::symlink_status(path, ec).type();
  {
    Rig r;
    EXPECT_FALSE(r.flash.attach_image(path));
    EXPECT_NE(r.flash.image_report().find(c.reason), std::string::npos) << r.flash.image_report();
    // The model runs on: its own memory, erased.
    EXPECT_EQ(r.rd(0x7A0000), 0xFFFF);
  }
  EXPECT_EQ(fs::symlink_status(path, ec).type(), before);
  EXPECT_FALSE(fs::exists(path + ".bad"));
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FlashImageRefused,
    testing::Values(
        RefusedImage{"directory", [](const std::filesystem::path& d) { return d.string(); }, "is a directory"},
        // Through a link of the test's own: a regression would rename the link, never /dev/null.
        RefusedImage{"device",
                     [](const std::filesystem::path& d) {
                       std::filesystem::create_symlink("/dev/null", d / "null");
                       return (d / "null").string();
                     },
                     "is a device"},
        RefusedImage{"fifo",
                     [](const std::filesystem::path& d) {
                       std::string p = (d / "fifo").string();
                       EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0);
                       return p;
                     },
                     "is a FIFO"},
        RefusedImage{"missing_directory",
                     [](const std::filesystem::path& d) { return (d / "no" / "flash.img").string(); },
                     "does not exist"},
        RefusedImage{"link_to_short_file",
                     [](const std::filesystem::path& d) {
                       std::ofstream(d / "short.img") << "xy";
                       std::filesystem::create_symlink(d / "short.img", d / "flash.img");
                       return (d / "flash.img").string();
                     },
                     "not a regular file that could be set aside"},
        RefusedImage{"empty_name", [](const std::filesystem::path&) { return std::string(); }, "empty file name"}),
    [](const testing::TestParamInfo<RefusedImage>& i) { return std::string(i.param.name); });

// A file the program may not read and write (meaningless for root, who may).
TEST(NorFlash, ReadOnlyImageIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("norflash_ro_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string path = (dir / "flash.img").string();
  {
    Rig r;
    ASSERT_TRUE(r.flash.attach_image(path));
  }
  fs::permissions(path, fs::perms::owner_read);
  Rig r;
  EXPECT_FALSE(r.flash.attach_image(path));
  EXPECT_NE(r.flash.image_report().find("cannot open for reading and writing"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
