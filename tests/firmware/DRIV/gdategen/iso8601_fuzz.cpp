// Fuzz target: the date library's readers of outside texts (ISO 8601 date-times
// and zones, decimal date fields).
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "gda3date.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitKernelPoolsForTest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;  // a null text is the caller's misuse, reported as blocking
  }
  const u8 n = static_cast<u8>(size > 255 ? 255 : size);
  std::vector<char> text(data, data + n);
  const t_gda_DateBitField ref = gda_MakeDate(2007, 11, 20, 8, 0);
  t_gda_DateBitField result{};
  u8 v_Local = 0;
  const u8 v_Result = gda3_33Iso8601ToDateBitField(text.data(), n, (n & 1) ? &ref : nullptr, &result, &v_Local);
  if (v_Result == GDA_ISO_OK && gda3_08DateBitFieldValidity(result) == 0) {
    __builtin_trap();  // an accepted date is a valid one
  }
  t_gda_TimeZone zone{};
  gda3_35Iso8601ToTimeZone(text.data(), n, &zone);
  // Outside dates that pass the validity check are safe for the arithmetic.
  if (v_Result == GDA_ISO_OK) {
    t_gda_DateBitField moved = result;
    gda3_16DateSubDay(30, &moved);
    gda3_14DateAddPeriod(gda_MakeDate(0, 11, 31, 23, 59), &moved);
    if (result.v_YearBitField >= 1900 && result.v_YearBitField <= 2099) {
      gda3_11DateToDayNumberInWeek(result);
    }
    gda3_22NbDaysInMonth(result);
  }
  t_gda_DateAscii ascii;
  std::memset(&ascii, 0, sizeof ascii);
  std::memcpy(&ascii, data, size < sizeof ascii ? size : sizeof ascii);
  gda3_05DateAsciiToBitField(&ascii, &result);
  gda3_10DateAsciiValidity(&ascii);
  gda3_08DateBitFieldValidity(result);
  return 0;
}
