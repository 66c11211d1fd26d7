// The look's open editor as the editor process reads it, set by the tests (the look's headers
// and the editor process's name some messages alike, so they stay apart from the tests).
#pragma once

#include "basictypes.h"

namespace look_editor {

inline constexpr u8 kNone = 0xFF;
// The look's editor becomes the kind (kNone: no editor open).
void Set(u8 kind);
// The phone-book search kind; the first kind whose input format is the value (kNone: none).
u8 PhoneBookSearch();
u8 KindWithFormat(u8 format);
// The look's phone-book search by initials: switched on or off, the initials typed (the text as
// long), or a text of `length` bytes with `typed` initials counted.
void SetInitials(bool on, u16 typed, u16 length);

}  // namespace look_editor
