// The engine's default platform hooks: each answers its constant.
#include "emsdevice.h"

// Parameters are unnamed because no body reads them, but their types must match emsdevice.h: a
// changed type would define a separate overload and leave the declared one unresolved at link
// time.
void DeviceGetCurrentLanguage(u8*) {}
void DeviceDisableNumericOnlyEntry() {}
void DeviceEnableUpperCaseEntry() {}
void DeviceSetNewMessageIndication(u8) {}
void DeviceReleaseDisplay() {}
void DeviceRequestDisplay() {}
void DevicePlayNote(u8, u16) {}
void DeviceCancelNote() {}
void DeviceGetIMSI(u8*) {}
void DeviceUpdateLogo(const u8*, u16) {}
void DeviceDrawSoftKey(u8, const u16*) {}
void DeviceSetSoftKeyState(u8, u8) {}
void DevicePredTextRelease() {}
void DeviceNotify(u32) {}
void DL_DrawOldMessageScrollBar() {}
void DeviceDashRegion(s16, s16, s16, s16) {}
void DeviceFocusChange(u8) {}

u32 DeviceSetTextEntryMode(u8) { return 0; }
u32 DeviceGetKeyTimerInterval() { return 0; }
u32 DeviceGetNextChar(u32) { return 0; }
u32 DeviceEnableNumericOnlyEntry() { return 0; }
u32 DeviceUpdateRingToneMelody(const u8*, u16) { return 0; }
u32 DeviceUpdateRingToneNotes(const u8*, u16) { return 0; }
u32 DevicePersistMemoryAsync(const void*, u32) { return 0; }
u32 DeviceReadMemoryAsync(void*, u32) { return 0; }
u32 DeviceEraseMemoryAsync() { return 0; }
// The clock stands still: two readings differ by 0, so an interval measured with it never grows.
u32 DeviceGetTime() { return 0; }
u32 DeviceGetGSMVersion() { return 0; }
u32 DeviceGetNextMsgRef() { return 0; }
u32 DevicePredTextInitialise() { return 0; }
u32 DevicePredTextSetMaxCandidatesLength(u16) { return 0; }
u32 DevicePredTextSetMaxCandidates(u16) { return 0; }
u32 DevicePredTextGetWord(u16*, u16) { return 0; }
u32 DevicePredTextGetNextPrev(u8) { return 0; }
u32 DevicePredTextIsRecognisedWord(const u16*) { return 0; }
u32 DeviceGetGlyph(u16) { return 0; }
u32 DevicePhoneBookFindNext(u16*, u16*) { return 0; }
u32 DeviceSubmitSmsTpdu(const u8*, u16) { return 0; }
// No terminator is written either, so the buffer reads as a string only if the caller ended it
// beforehand.
u32 DeviceCopyFromClipboard(u16*, u16) { return 0; }
u32 DeviceQueryClipboard() { return 0; }
u32 DeviceCopyToClipboard(const u16*, u16) { return 0; }

// Null whatever the id, not an empty string, so a result has to be tested before it is
// dereferenced.
const u16* DeviceGetResourceString(u16) { return nullptr; }

// The 1 comes back with the buffer untouched, so it does not show that data was loaded.
u32 ReadMemory(void*, u32) { return 1; }
u32 PersistMemory(const void*, u32) { return 1; }
u32 DeviceReadMemory(void*, u32) { return 1; }
u32 DevicePersistMemory(const void*, u32) { return 1; }
u32 EraseMemory() { return 1; }
u32 DeviceEraseMemory() { return 1; }
// Name and number stay unwritten despite the 1; DevicePhoneBookFindNext then answers 0, which ends
// a loop that runs while the result is nonzero.
u32 DevicePhoneBookFindFirstNumber(u16*, u16*) { return 1; }
u32 DevicePhoneBookFindFirstName(u16*, u16*) { return 1; }
u32 DeviceLaunchPhoneBook() { return 1; }

u32 DevicePhoneBook() { return 5; }
