#include "str_intern.h"

u16 str81_CvtCharLenToQuoPrint(u8 vp_Byte)
{
    const bool v_Escape = (vp_Byte < 0x20 && vp_Byte != '\t') || (vp_Byte >= 0x7F && vp_Byte <= 0xA0) || vp_Byte == '=';
    return v_Escape ? 3 : 1;
}
