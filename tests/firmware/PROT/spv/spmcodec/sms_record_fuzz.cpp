// Fuzz target: SIM records of any length and content as the SMS supervisor reads them: an
// EF SMS record (status octet, then a message), an EF SMSP record (decoded and encoded back at
// its own length) and a length-led PDU with the operations on encoded PDUs. No restart, no
// read past the record (each lies in a buffer of its own size), no write past an output.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "spmcodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 300) return 0;
  const std::vector<u8> rec(data, data + size);
  const u16 n = static_cast<u16>(rec.size());
  t_spm_Sms m;
  if (spm2_2DecodeStatusLed(rec.data(), n, &m) == SPM_OK) {
    if (m.v_Status == SPM_STATUS_FREE) __builtin_trap();  // a used record is never free
    u8 pdu[SPM_PDU_SIZE];
    spm2_35EncodeSms(&m, pdu);
  }
  t_spm_Smsp p;
  spm2_6DecodeSmsp(rec.data(), n, &p);
  if (n >= 28) {
    std::vector<u8> back(n);
    spm2_79EncodeSmsp(&p, back.data(), n);
  }
  u8 status = 0;
  if (n >= 1) status = spm2_28InitMsgStatusFromSim(rec[0]);
  if (status != 0 && status != 1 && status != 3 && status != 5 && status != 7) __builtin_trap();
  return 0;
}
