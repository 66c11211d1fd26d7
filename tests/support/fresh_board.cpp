// Compiled into every test program: each case starts on a new board and a new firmware image, as
// it does when CTest runs it in a process of its own, so a case run after others in one process
// (the program run whole, or repeated) sees no device state, simulated time, flash content or
// firmware variable that an earlier case left.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "board/renew.h"

// The firmware's and the platform components' variables, gathered by the test programs' linker
// script (support/firmware_image.ld) into two output sections of their own: initialised ones and
// zero-initialised ones.
extern "C" {
extern unsigned char handset_fw_data_begin[];
extern unsigned char handset_fw_data_end[];
extern unsigned char handset_fw_bss_begin[];
extern unsigned char handset_fw_bss_end[];
// The start-up's own RAM sections (state kept across a watchdog reset, read before RAM is set up),
// which the firmware finds by these bounds: they keep their own sections.
extern unsigned char __start_din_protected_ram[];
extern unsigned char __stop_din_protected_ram[];
extern unsigned char __start_din_reset_ram[];
extern unsigned char __stop_din_reset_ram[];
}

namespace {

// Copies a section. Under the address sanitizer byte by byte without its checks: the sections
// hold its red zones between the variables, which are copied back as they were, not read as
// variables.
#if defined(__SANITIZE_ADDRESS__)
#define HANDSET_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HANDSET_ASAN 1
#endif
#endif
#ifdef HANDSET_ASAN
__attribute__((no_sanitize("address"))) void copy_bytes(volatile unsigned char* to, const volatile unsigned char* from,
                                                        std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}
#else
void copy_bytes(unsigned char* to, const unsigned char* from, std::size_t n) { std::memcpy(to, from, n); }
#endif

// The firmware's variables: the bounds of each section and, once saved, their contents.
class Image {
 public:
  void save() {
    for (std::size_t k = 0; k < kSections; ++k) {
      saved_[k].resize(size(k));
      copy_bytes(saved_[k].data(), kBounds[k].begin, size(k));
    }
    held_ = true;
  }
  void restore() const {
    if (!held_) return;
    for (std::size_t k = 0; k < kSections; ++k) copy_bytes(kBounds[k].begin, saved_[k].data(), size(k));
  }
  bool held() const { return held_; }

 private:
  struct Bounds {
    unsigned char* begin;
    unsigned char* end;
  };
  static constexpr std::size_t kSections = 4;
  static inline const Bounds kBounds[kSections] = {{handset_fw_data_begin, handset_fw_data_end},
                                                   {handset_fw_bss_begin, handset_fw_bss_end},
                                                   {__start_din_protected_ram, __stop_din_protected_ram},
                                                   {__start_din_reset_ram, __stop_din_reset_ram}};
  static std::size_t size(std::size_t k) {
    const Bounds& b = kBounds[k];
    return b.begin && b.end > b.begin ? static_cast<std::size_t>(b.end - b.begin) : 0;
  }
  std::vector<unsigned char> saved_[kSections];
  bool held_ = false;
};

class FreshBoard : public testing::EmptyTestEventListener {
  // The program's image is saved once the global test environments are set up (memory pools,
  // tables), as every case finds them. A process that runs one case (as CTest runs them) saves
  // nothing: nothing comes after it.
  void OnEnvironmentsSetUpEnd(const testing::UnitTest& unit) override {
    if (!program_.held() && (unit.test_to_run_count() > 1 || GTEST_FLAG_GET(repeat) != 1)) program_.save();
  }
  // A suite's own set-up (SetUpTestSuite, run after this) starts on the program's image; its
  // cases start on the image as that set-up left it, as a case run alone does.
  void OnTestSuiteStart(const testing::TestSuite&) override {
    if (started_) program_.restore();
    suite_started_ = false;
  }
  void OnTestStart(const testing::TestInfo&) override {
    if (started_) board::renew_board();
    if (!suite_started_) {
      if (program_.held()) suite_.save();
    } else {
      suite_.restore();
    }
    started_ = suite_started_ = true;
  }
  // The variables as they were at the start again, so that the static destructors at the exit
  // see the objects the static constructors made (not those of a case's run, which the
  // restorations before them may have left behind).
  void OnTestProgramEnd(const testing::UnitTest&) override { program_.restore(); }
  bool started_ = false;
  bool suite_started_ = false;
  Image program_;
  Image suite_;
};

const bool g_installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshBoard);
  return true;
}();

}  // namespace
