// Fuzz target: a file "/app/sms.dat" of any content (any length up to one file and a little
// more) loaded into the store's image, every slot it takes for a message converted to the
// card-record form and decoded, and read as a packet and classified. No restart, no read past a
// slot, no write past a record.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "smsstore.h"
#include "smsudh.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > SMS_ME_FILE_SIZE + 64u) return 0;
  // A short input stands for a file of its slots repeated: every slot of the file is reached.
  std::vector<u8> file(SMS_ME_FILE_SIZE, 0xFF);
  for (std::size_t i = 0; i < file.size() && size > 0; ++i) file[i] = data[i % size];
  sms_me_LoadImage(file.data(), static_cast<u32>(size < SMS_ME_SLOT_SIZE ? file.size() : size));
  for (u16 i = 0; i < SMS_ME_SLOTS; ++i) {
    const u8* slot = file.data() + static_cast<std::size_t>(i) * SMS_ME_SLOT_SIZE;
    if (ga_sms_MeStatus[i] == 0) continue;
    std::vector<u8> rec(SPM_PDU_SIZE);
    if (sms_me_SlotToRecord(slot, rec.data())) {
      t_spm_Sms m;
      spm2_2DecodeStatusLed(rec.data(), static_cast<u16>(rec.size()), &m);
    }
    SMS_PACKET p;
    std::memcpy(&p, slot + SMS_ME_SCA_AT, sizeof p);
    sms2_36CheckCompatibleMessage(&p);
    sms2_33DecodeMessageCheckSOS(&p);
  }
  return 0;
}
