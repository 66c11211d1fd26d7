// The message stores' counts, the memory status and what it drives: the look flags the idle
// screen and the screen scripts read, and the message indicator of the status bar.
#include <cstdint>

#include "lk1look.h"
#include "lk9ind.h"
#include "lk9util.h"
#include "sms.h"
#include "smsbox.h"
#include "spvmsgi.h"

namespace {
// The look flags (the main word, MCC_FLAG, and the second word).
constexpr u8 kMainFlags = 59, kSecondFlags = 0;
constexpr u32 kFlagClass0Shown = 1u << 22, kFlagUnread = 0x40000000u;
constexpr u32 kFlag2MemExhaustedSent = 0x4, kFlag2StoresFull = 0x8;
constexpr u8 kMessageIndicator = 16;

void Flag(u8 vp_Word, u32 vp_Bit, bool vp_Set) {
  if (vp_Set)
    SetLookFlag(vp_Word, vp_Bit);
  else
    ResetLookFlag(vp_Word, vp_Bit);
}
}  // namespace

u8 sms2_45GetNumOfSimFreeSlot() {
  u8 n = 0;
  for (u8 r = 0; r < v_spm_NbSmsRecords && r < SPM_MAX_RECORDS; ++r)
    n += a_spm_RecordImage[r].v_Status == SPM_STATUS_FREE;
  return n;
}
u8 sms2_21GetTotalNumOfSimUsedRecord() {
  u8 n = 0;
  for (u8 r = 0; r < v_spm_NbSmsRecords && r < SPM_MAX_RECORDS; ++r)
    n += a_spm_RecordImage[r].v_Status != SPM_STATUS_FREE;
  return n;
}

u8 sms3_54CheckMemoryStatus() {
  u8 m = 0;
  const bool simFull = sms2_45GetNumOfSimFreeSlot() == 0;
  if (simFull && sms2_6GetNumOfMeFreeSlot() == 0) m |= SMS_MEM_BOTH_FULL;
  if (simFull && (gs_look.v_flag2 & kFlag2MemExhaustedSent) != 0) m |= SMS_MEM_SIM_FULL_SENT;
  if (sms_BoxToReadCount() != 0) m |= SMS_MEM_UNREAD;
  return m;
}

void sms2_54UpdateLookFlag(u8 vp_Status) {
  const u8 m = sms3_54CheckMemoryStatus();
  Flag(kSecondFlags, kFlag2StoresFull, (m & SMS_MEM_BOTH_FULL) != 0);
  Flag(kSecondFlags, kFlag2MemExhaustedSent, (vp_Status & SMS_MEM_SIM_FULL_SENT) != 0);
  Flag(kMainFlags, kFlagUnread, (m & SMS_MEM_UNREAD) != 0);
}

u8 sms_MessageIndicatorState() {
  const u8 m = sms3_54CheckMemoryStatus();
  if ((m & SMS_MEM_BOTH_FULL) != 0) return 2;
  if ((m & SMS_MEM_UNREAD) != 0) return 1;
  return (gs_look.v_flag & kFlagClass0Shown) != 0 ? 1 : 0;
}
void sms2_57CtrlMsgIcon() { lk_ConvertIndicator(kMessageIndicator, sms_MessageIndicatorState()); }
