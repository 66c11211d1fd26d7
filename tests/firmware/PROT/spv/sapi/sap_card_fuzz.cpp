// Fuzz target: what the card answers to the SIM access process's session
// reading (GET RESPONSE of DF GSM and of each file, EF SST, EF AD). Each
// record is read within its length; the verdicts stay 0, 1 or 2, and a file
// no header was recorded for is never granted.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "accessi.h"
#include "sapi.h"
#include "upvi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sap1_06ForgetCard();
  // The input cut into records: a kind octet, a length octet, the record.
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::uint8_t kind = data[at];
    std::size_t len = data[at + 1];
    at += 2;
    if (len > size - at) len = size - at;
    const u8* rec = data + at;
    switch (kind % 4) {
      case 0:
        sap1_03RecordDfGsmResponse(rec, static_cast<u16>(len));
        break;
      case 1:
        sap1_04RecordServiceTable(rec, static_cast<u16>(len));
        break;
      case 2:
        sap1_05RecordAdministrativeData(rec, static_cast<u16>(len));
        break;
      default:
        sap1_02RecordEfResponse(static_cast<u8>(kind >> 2), rec, static_cast<u16>(len));
        break;
    }
    at += len;
  }
  for (u16 index = 0; index < 0x120; ++index) {
    for (u16 flag : {u16{0}, u16{0x8000}}) {
      const u8 v = upv1_13TestAllAccessFiles(static_cast<u16>(index | flag));
      if (v > 2) __builtin_trap();
      const u16* path = nullptr;
      if (sap1_01FilePath(static_cast<u8>(index), &path) == 0 && v != 0) __builtin_trap();
    }
  }
  for (u8 s = 0; s < 255; ++s) (void)sap1_08ServiceAvailable(s);
  (void)acc3_20GetSimConfig();
  return 0;
}
