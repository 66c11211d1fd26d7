// Fuzz target: phonebook records as a card gives them (GSM 11.11 10.5.1: alpha identifier in
// any coding, number length, TON/NPI, digits, capability and extension identifiers; EXT1
// records of 10.5.10 that may chain anywhere) taken into the directory supervisor's image, its
// two views and the application's form: the first octets choose the record length and the
// counts, the rest are the records. Everything is read within the records and the image, the
// numbers stay within 22 BCD octets (41 digits), the views hold every used record once.
#include <cstdint>
#include <cstring>
#include <vector>

#include "../../../../../firmware/PROT/spv/spvdiri/srce/spd_priv.h"
#include "error_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool k_Ready = (InitFuzzTarget(), true);
  (void)k_Ready;
  if (size < 3) return 0;
  const u8 alpha = static_cast<u8>(data[0] % 40), nb_adn = static_cast<u8>(1 + data[1] % 20),
           nb_ext = static_cast<u8>(data[2] % 6);
  const u8 adn_len = static_cast<u8>(alpha + 14);
  for (t_spd_ListConfig& c : a_spd_ListConfig) c = {}, c.v_InitFlag = 'P';
  a_spd_ListConfig[SPD_ADN].v_RealSize = nb_adn;
  a_spd_ListConfig[SPD_ADN].v_SIMNameLength = alpha;
  a_spd_ListConfig[SPD_ADN].v_NameLength = alpha > 20 ? 20 : alpha;
  a_spd_ListConfig[SPD_EXT1].v_RealSize = nb_ext;
  a_spd_ListConfig[SPD_EXT1].v_NameLength = SPD_REC_EXT;
  spd4_01RamSplitAlgo();
  std::memset(a_spd_Phonebook, 0xFF, sizeof a_spd_Phonebook);
  v_spd_NbSortRecord = 0;
  spd4_ResetNumberSearch();
  std::size_t at = 3;
  // The extension records first (the numbers read them), then the phonebook records, each
  // in a buffer of exactly the octets the input still has.
  for (u8 r = 1; r <= nb_ext && at < size; ++r) {
    const std::size_t n = size - at < SPD_REC_EXT ? size - at : SPD_REC_EXT;
    const std::vector<u8> rec(data + at, data + at + n);
    spd4_10CopySimRecordInRam(SPD_EXT1, r, rec.data(), static_cast<u16>(n));
    at += n;
  }
  u16 used = 0;
  for (u8 r = 1; r <= nb_adn && at < size; ++r) {
    const std::size_t n = size - at < adn_len ? size - at : adn_len;
    const std::vector<u8> rec(data + at, data + at + n);
    at += n;
    if (!spd4_SimRecordUsed(SPD_ADN, rec.data(), static_cast<u16>(n))) continue;
    spd4_10CopySimRecordInRam(SPD_ADN, r, rec.data(), static_cast<u16>(n));
    if (!spd4_RamUsed(SPD_ADN, r)) continue;
    spd4_AddSortRecord(SPD_ADN, static_cast<u8>(r - 1));
    ++used;
  }
  if (v_spd_NbSortRecord != used) __builtin_trap();
  for (u8 r = 1; r <= nb_adn; ++r) {
    if (!spd4_RamUsed(SPD_ADN, r)) continue;
    u8 bcd[24];
    std::memset(bcd, 0xA5, sizeof bcd);
    const u8 n = spd4_FullBcd(SPD_ADN, r, bcd);
    if (n > 22 || bcd[22] != 0xA5 || bcd[23] != 0xA5) __builtin_trap();
    char text[44];
    const u8 t = spd4_NumberText(SPD_ADN, r, text, sizeof text);
    if (t >= sizeof text || std::memchr(text, 0, sizeof text) == nullptr) __builtin_trap();
    t_spd_RecordAppi appi;
    std::memset(&appi, 0, sizeof appi);
    spd1_NameToAppi(SPD_ADN, r, &appi);
    if (appi.v_Alphabet != 2 && appi.v_Alphabet != 4) __builtin_trap();
    if (spd4_63GetSortIndex(SPD_ADN, static_cast<u8>(r - 1)) >= v_spd_NbSortRecord) __builtin_trap();
  }
  // Every record leaves the views again.
  spd4_RemoveList(SPD_ADN);
  if (v_spd_NbSortRecord != 0) __builtin_trap();
  return 0;
}
