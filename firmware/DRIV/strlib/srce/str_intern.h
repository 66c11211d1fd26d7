// Shared helpers of the string library's source files.
#pragma once

#include "basictypes.h"

#include "rtk05pma.h"
#include "strlib.h"

typedef u64 u64;

// Applies the transfer encodings to the bytes of one character: quoted-printable
// escapes with soft line breaks, then Versit escapes.
u8 str_EncodeBytes(const u8* pp_Bytes, u16 vp_Count, bool vp_QuoPrint, bool vp_Versit, u8* pp_Out, u16* pp_OutLength,
                   t_str_EncodeState* pp_State);
// UTF-8 bytes of a 16-bit value (1 to 3).
u16 str_Utf8Bytes(u16 vp_Char, u8* pp_Out);
// Hexadecimal digit value, or -1.
int str_HexValue(u8 vp_Char);
// Drops one leading backslash, then runs the inner decoder.
t_str_DecodeChar str_DecoderFor(u8 vp_Encoding, bool vp_TwoBytes);
t_str_EncodeChar str_EncoderFor(u8 vp_Encoding, bool vp_TwoBytes);
u8 str_DecodeAfterBackslash(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used, t_str_DecodeChar pp_Inner);
