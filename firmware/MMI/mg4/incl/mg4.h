// The messaging editor kit: the engine that holds the text of a message being
// written while the editor process's messaging editor (type 21) hands it every
// text-input step, and the message's packed size.
#pragma once

#include "basictypes.h"
#include "mg4if.h"
#include "t9eng.h"

// The editor process gives the kit its field (the word being typed) at its start.
void mg4_SetFieldCall(T9FieldInfo* (*pp_Field)());

// One text-input step of the messaging editor (Type: 1 text changed, 2 mode changed, 3 clear,
// 4 cursor, 5 case, 6 insert the added word, 8 commit the pending letter, 9 long clear, 11 replace
// the pending letter, 13 no candidate; Event the phone key; KeyPress 0 short, 1 long, 2 repeat;
// PreChar the character the previous word ended with). Returns a key tone to play, or 0.
u16 Mg4InputParser(u16 Type, u16 Event, u8 KeyPress, u16 PreChar);
// The packed size of the message: updates the two flags (input blocked because the message is
// full; the last segment is reached); nonzero while the size is to be shown.
u8 mg4_CalculateMsgSize(bool* pMg4BlockInput, bool* pIsLastTpdu, u8 valid);
// The message being written as UCS-2 (the committed text, then the field's word), at most room
// units; its length.
u16 mg4_MessageText(u16* pp_Out, u16 vp_Room);
void Mg4_ContextActive();
void Mg4_ContextDeactive();
void Mg4_ContextDestroy();

extern bool gv_Mg4BlockInput, gv_isLastTpdu;
// 0 when messages are limited to the GSM default alphabet.
extern u8 gv_SmsMmsCharacterSupportIndex;
