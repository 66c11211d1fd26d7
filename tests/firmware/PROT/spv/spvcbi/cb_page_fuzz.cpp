// Fuzz target: a cell broadcast page from the air as the cell broadcast supervisor decodes it
// (GSM 03.41 9.4.1.2), in a buffer of exactly its size, and the same octets read as EF CBMI
// (at most 40 octets) and EF CBMID (at most 24): nothing is read beyond them, the header fields
// are the octets' own, the text ends inside its 94 octets and the lists keep their maxima.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "spvcbi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool k_Ready = (InitFuzzTarget(), true);
  (void)k_Ready;
  const std::vector<u8> page(data, data + size);
  const u16 len = static_cast<u16>(size > SPB_PAGE ? SPB_PAGE : size);
  t_spb_DecodedSmsCb d;
  spb2_7DecodeSmsCb(page.empty() ? nullptr : page.data(), len, &d);
  auto at = [&](std::size_t i) -> u8 { return i < len ? page[i] : 0; };
  if (d.s_SerialNumber.v_GeoScope != at(0) >> 6) __builtin_trap();
  if (d.s_SerialNumber.v_MsgCode != ((at(0) & 0x3F) << 4 | at(1) >> 4)) __builtin_trap();
  if (d.s_SerialNumber.v_UpdateNumber != (at(1) & 0x0F)) __builtin_trap();
  if (d.v_MsgId != (at(2) << 8 | at(3))) __builtin_trap();
  if (d.s_Page.v_PageNumber < 1 || d.s_Page.v_PageNumber > 15 || d.s_Page.v_MaxPages < 1 || d.s_Page.v_MaxPages > 15)
    __builtin_trap();
  if (d.v_Alphabet == 1) {
    if (d.a_Data[0] != 0 || static_cast<u8>(d.a_Data[1]) != 82) __builtin_trap();
  } else if (d.v_Alphabet == 0 && std::memchr(d.a_Data, 0, sizeof d.a_Data) == nullptr) {
    __builtin_trap();  // the text of at most 93 characters ends inside its field
  }
  const u16 cbmi = static_cast<u16>(size > 40 ? 40 : size), cbmid = static_cast<u16>(size > 24 ? 24 : size);
  const std::vector<u8> f1(data, data + cbmi), f2(data, data + cbmid);
  u16 ids[SPB_MAX_MSG_ID + 1];
  ids[SPB_MAX_MSG_ID] = 0xA5A5;
  const u8 n1 = spb2_ReadIdentifiers(f1.empty() ? nullptr : f1.data(), cbmi, ids, SPB_MAX_MSG_ID);
  if (n1 > SPB_MAX_MSG_ID || n1 > cbmi / 2 || ids[SPB_MAX_MSG_ID] != 0xA5A5) __builtin_trap();
  for (u8 i = 0; i < SPB_MAX_MSG_ID; ++i)
    if ((i < n1) != (ids[i] != 0xFFFF) || (i < n1 && ids[i] != (f1[2 * i] << 8 | f1[2 * i + 1]))) __builtin_trap();
  u16 dl[SPB_MAX_DOWNLOAD_ID];
  const u8 n2 = spb2_ReadIdentifiers(f2.empty() ? nullptr : f2.data(), cbmid, dl, SPB_MAX_DOWNLOAD_ID);
  if (n2 > SPB_MAX_DOWNLOAD_ID || n2 > cbmid / 2) __builtin_trap();
  return 0;
}
