// The EMS engine's platform hooks that this handset leaves without behaviour:
// the engine is linked with these defaults. It gets no time, no resource texts,
// no clipboard, no phone book, no predictive text of its own and no persistence
// of its store; the host keeps the messages, sends them and draws soft keys.
#pragma once

#include "basictypes.h"

// No effect.
void DeviceGetCurrentLanguage(u8* language);  // leaves the buffer as it is
void DeviceDisableNumericOnlyEntry();
void DeviceEnableUpperCaseEntry();
void DeviceSetNewMessageIndication(u8 on);
void DeviceReleaseDisplay();
void DeviceRequestDisplay();
void DevicePlayNote(u8 note, u16 duration);
void DeviceCancelNote();
void DeviceGetIMSI(u8* imsi);
void DeviceUpdateLogo(const u8* logo, u16 length);
void DeviceDrawSoftKey(u8 key, const u16* text);
void DeviceSetSoftKeyState(u8 key, u8 state);
void DevicePredTextRelease();
void DeviceNotify(u32 what);
void DL_DrawOldMessageScrollBar();
void DeviceDashRegion(s16 x, s16 y, s16 width, s16 height);
void DeviceFocusChange(u8 focus);

// 0.
u32 DeviceSetTextEntryMode(u8 mode);
u32 DeviceGetKeyTimerInterval();
u32 DeviceGetNextChar(u32 key);
u32 DeviceEnableNumericOnlyEntry();
u32 DeviceUpdateRingToneMelody(const u8* melody, u16 length);
u32 DeviceUpdateRingToneNotes(const u8* notes, u16 length);
u32 DevicePersistMemoryAsync(const void* data, u32 length);
u32 DeviceReadMemoryAsync(void* data, u32 length);
u32 DeviceEraseMemoryAsync();
u32 DeviceGetTime();
u32 DeviceGetGSMVersion();
u32 DeviceGetNextMsgRef();
u32 DevicePredTextInitialise();
u32 DevicePredTextSetMaxCandidatesLength(u16 length);
u32 DevicePredTextSetMaxCandidates(u16 count);
u32 DevicePredTextGetWord(u16* word, u16 length);
u32 DevicePredTextGetNextPrev(u8 next);
u32 DevicePredTextIsRecognisedWord(const u16* word);
u32 DeviceGetGlyph(u16 character);
u32 DevicePhoneBookFindNext(u16* name, u16* number);
u32 DeviceSubmitSmsTpdu(const u8* tpdu, u16 length);
u32 DeviceCopyFromClipboard(u16* text, u16 length);
u32 DeviceQueryClipboard();
u32 DeviceCopyToClipboard(const u16* text, u16 length);

// No text.
const u16* DeviceGetResourceString(u16 id);

// 1.
u32 ReadMemory(void* data, u32 length);
u32 PersistMemory(const void* data, u32 length);
u32 DeviceReadMemory(void* data, u32 length);
u32 DevicePersistMemory(const void* data, u32 length);
u32 EraseMemory();
u32 DeviceEraseMemory();
u32 DevicePhoneBookFindFirstNumber(u16* name, u16* number);
u32 DevicePhoneBookFindFirstName(u16* name, u16* number);
u32 DeviceLaunchPhoneBook();

// 5.
u32 DevicePhoneBook();
