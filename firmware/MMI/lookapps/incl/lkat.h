// The AT application's stand-in step (stub/lkat_stub.cpp): the input-step case of its chain for
// the AT parser's voice call (MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND), and the record of that
// indication as the stand-in reads it.
#pragma once

#include <cstddef>

#include "basictypes.h"

inline constexpr u16 AT_IP_SPEECH_OUTCALL = 0;
// The indication's body: the number text the PC dialled (zero-filled), then the PC link's id.
inline constexpr std::size_t LK_AT_DIAL_TEXT_SIZE = 42;
typedef struct st_lkat_SpeechOutcall {
  char a_PhoneNumber[LK_AT_DIAL_TEXT_SIZE];
  u8 v_Medium;
} t_lkat_SpeechOutcall;

// The called number of the PC's dial text as the call application's dial request takes it: a
// leading '+' makes it international (0x91), else unknown (0x81); the digits, '*' and '#' are
// kept and the CLIR modifiers 'I' and 'i' (V.250, 27.007 6.2) left out; any other character, no
// digit at all or more digits than pp_Digits holds with its terminating zero: false, nothing
// dialled. The text ends at its first zero or after vp_Len characters.
bool lkat_CalledNumber(const char* pp_Text, std::size_t vp_Len, u8* pp_TonNpi, char* pp_Digits, std::size_t vp_Size);
