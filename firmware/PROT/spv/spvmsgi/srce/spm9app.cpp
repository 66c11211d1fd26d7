// What the SMS supervisor shares with the applications above it: the RAM image of the handset's
// message store (written by the store, read here and by the AT handlers), the browser's push
// acceptance (written by the browser), and the records the messaging application and the data
// call manager register at their start.
#include "spvmsgi.h"

// ---- The handset's message store: its RAM image. Until the user interface's messaging module
// starts, the store is empty and counts as loaded.
u8 ga_sms_MeStatus[SMS_ME_SLOTS];
bool gv_SmsMeLoaded = true;
bool sms3_72InitDone() { return gv_SmsMeLoaded; }
u16 sms2_6GetNumOfMeFreeSlot() {
  u16 n = 0;
  for (u8 v : ga_sms_MeStatus) n = static_cast<u16>(n + (v == 0 ? 1 : 0));
  return n;
}
u8 sms2_20GetTotalNumOfMeUsedRecord() { return static_cast<u8>(SMS_ME_SLOTS - sms2_6GetNumOfMeFreeSlot()); }
bool sms2_5IsMeMemoryFull() { return sms2_6GetNumOfMeFreeSlot() == 0; }
u16 sms3_41SearchMeEmptyEntry(u16 vp_Start) {
  for (u16 i = vp_Start; i < SMS_ME_SLOTS; ++i)
    if (ga_sms_MeStatus[i] == 0) return i;
  return 0xFFFF;
}

// ---- The browser's push acceptance.

// ---- The registered records.
namespace {
const t_spm_MessagingApp* p_MessagingApp = nullptr;
t_spm_GprsAvailable p_GprsAvailable = nullptr;
}  // namespace

void spm9_SetMessagingApp(const t_spm_MessagingApp* pp_Record) { p_MessagingApp = pp_Record; }
void spm9_InitMenuTable(u8 vp_Mode) {
  if (p_MessagingApp != nullptr && p_MessagingApp->p_InitMenuTable != nullptr) p_MessagingApp->p_InitMenuTable(vp_Mode);
}
void spm9_InsertMsgIntoMenuTable(const void* pp_Image, u8 vp_Position, u8 vp_Storage) {
  if (p_MessagingApp != nullptr && p_MessagingApp->p_InsertMsgIntoMenuTable != nullptr)
    p_MessagingApp->p_InsertMsgIntoMenuTable(pp_Image, vp_Position, vp_Storage);
}
void spm9_UpdateLookFlag(u8 vp_Flags) {
  if (p_MessagingApp != nullptr && p_MessagingApp->p_UpdateLookFlag != nullptr)
    p_MessagingApp->p_UpdateLookFlag(vp_Flags);
}
void spm9_CtrlMsgIcon() {
  if (p_MessagingApp != nullptr && p_MessagingApp->p_CtrlMsgIcon != nullptr) p_MessagingApp->p_CtrlMsgIcon();
}

void spm9_SetGprsAvailable(t_spm_GprsAvailable pp_Query) { p_GprsAvailable = pp_Query; }
bool spm9_GprsAvailable() { return p_GprsAvailable != nullptr && p_GprsAvailable(); }
