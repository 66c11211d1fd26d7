// RAM test of the start-up and the manual test's display hooks.
#include "basictypes.h"
#include "tatd1ram.h"

#include <array>

namespace {

// Test area: the first words of external RAM. Patterns: each address line
// alone (1 << n, 16 lines), then walking ones and zeros over a word.
constexpr std::size_t TAT_RAM_TEST_WORDS = 47;
std::array<u32, TAT_RAM_TEST_WORDS> a_tat_RamTestArea;
std::array<u32, TAT_RAM_TEST_WORDS> a_tat_RamTestResult;

constexpr std::array<u32, TAT_RAM_TEST_WORDS> tat_MakePatterns() {
  std::array<u32, TAT_RAM_TEST_WORDS> p{};
  std::size_t i = 0;
  for (unsigned n = 0; n < 16; ++n) p[i++] = 1u << n;
  for (unsigned n = 0; n < 16; ++n) p[i++] = ~(1u << (2 * n));
  for (unsigned n = 0; i < TAT_RAM_TEST_WORDS; ++n) p[i++] = 0x01010101u << (n % 8);
  return p;
}

void tat_NullWrite(const char*) {}
void tat_NullClear(u8) {}

}  // namespace

const std::array<u32, TAT_RAM_TEST_WORDS> v_tat_RamPattern = tat_MakePatterns();
void (*p_mat_DisplayWrite)(const char*) = tat_NullWrite;
void (*p_mat_DisplayClearZone)(u8) = tat_NullClear;

void tatd1_00RamTest() {
  volatile u32* area = a_tat_RamTestArea.data();
  for (std::size_t i = 0; i < TAT_RAM_TEST_WORDS; ++i) area[i] = v_tat_RamPattern[i];
  for (std::size_t i = 0; i < TAT_RAM_TEST_WORDS; ++i) a_tat_RamTestResult[i] = area[i];
}

bool tatd1_03RamTestChecking() {
  for (std::size_t i = 0; i < TAT_RAM_TEST_WORDS; ++i)
    if (a_tat_RamTestResult[i] != v_tat_RamPattern[i]) return true;
  return false;
}

void mat73_03InitLCD() {
  p_mat_DisplayWrite = tat_NullWrite;
  p_mat_DisplayClearZone = tat_NullClear;
}

// The test tool's loop for the customer-mode start belongs to the test tool's
// own task; until the test tool is built it has nothing to serve.
void tat10_12BackGroundLoopInCustomerMode() {}
