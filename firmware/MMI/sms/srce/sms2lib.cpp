// The messaging application's state other modules read, and its list and indicator entry
// points (which keep no list until the application is built), handed to the SMS supervisor at
// the messaging module's start (the user interface's messaging module, sms0_0init).
#include "sms.h"

bool gv_SmsSosActivate = false;  // no SOS message feature yet

namespace {
u16 v_sms_Inserted = 0;
t_sms_SimEntryHook gp_sms_SimEntryHook = nullptr;
constexpr u8 kStorageSim = 0;
}  // namespace

void sms3_SetSimEntryHook(t_sms_SimEntryHook pp_Hook) { gp_sms_SimEntryHook = pp_Hook; }
void sms3_67InitMenuTable(u8 vp_Mode) {
  if (vp_Mode == 1) v_sms_Inserted = 0;
  if (gp_sms_SimEntryHook != nullptr) gp_sms_SimEntryHook(nullptr, 0);
}
void sms3_01SmsInsertMsgIntoMenuTable(const void* pp_Image, u8 vp_Position, u8 vp_Storage) {
  ++v_sms_Inserted;
  if (gp_sms_SimEntryHook != nullptr && vp_Storage == kStorageSim && pp_Image != nullptr)
    gp_sms_SimEntryHook(pp_Image, vp_Position);
}

void sms2_54UpdateLookFlag(u8) {}
void sms2_57CtrlMsgIcon() {}
u16 sms3_InsertedCount() { return v_sms_Inserted; }
