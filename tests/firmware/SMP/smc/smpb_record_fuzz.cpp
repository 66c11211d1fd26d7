// Fuzz target: phonebook record files as the flash gives them back, decoded within the file into
// a record, classified, summarised into a table line, and an accepted record encoded again: no
// restart, no read past the input, and a decoded record always encodes into 20 to 366 octets that
// decode to the same record.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "smbfile.h"
#include "smbidx.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const u16 n = static_cast<u16>(size > 600 ? 600 : size);
  const std::vector<u8> in(data, data + n);  // exactly the file: a read past it is caught
  t_smb_RecordSmartMapi r;
  std::memset(&r, 0x5A, sizeof r);
  (void)smb4_250TestData("7.vcf", in.data(), n);
  (void)smb4_250TestData("SMPBMT", in.data(), n);
  t_smc_TableLine line;
  u8 zoom = 0;
  (void)smb2_19EncodingFmmToSPCT(in.data(), n, &line, &zoom);
  if (smb2_13EncodingFmmToMapi(in.data(), n, &r) != SMB_WRITTEN) return 0;
  u8 buffer[SMB_ENCODE_BUFFER_SIZE];
  u16 out = 0;
  t_smb_RecordSmartMapi copy = r;
  if (smb2_14EncodingMapiToFmm(&copy, &out, buffer, 0) != SMB_WRITTEN) return 0;
  if (out < SMB_FILE_MIN_SIZE || out > SMB_FILE_MAX_SIZE) __builtin_trap();
  t_smb_RecordSmartMapi again;
  if (smb2_13EncodingFmmToMapi(buffer, out, &again) != SMB_WRITTEN) __builtin_trap();
  if (again.v_LUID != r.v_LUID || std::memcmp(again.a_Name, r.a_Name, sizeof r.a_Name) != 0 ||
      std::memcmp(again.a_Note, r.a_Note, sizeof r.a_Note) != 0 ||
      std::strcmp(again.a_EmailAdress, r.a_EmailAdress) != 0)
    __builtin_trap();
  return 0;
}
